// The Windows side of KWOUnicode: the platform family and the keyboard layout's code page.
#include "components/runtime/KWOUnicode.h"

#include "classlib/core/WinApi.h"

#include <cwchar>

bool KWOIsUnicodePlatform() {
  static const bool unicode = [] {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&info)) return true;
#pragma GCC diagnostic pop
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  }();
  return unicode;
}

namespace {

// The default ANSI code page of the current keyboard layout's language (the system's when the
// language names none).
UINT keyboardCodePage() {
  const LANGID language = LOWORD(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0)));
  wchar_t text[8] = {};
  if (GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_IDEFAULTANSICODEPAGE, text, 8) > 0) {
    const unsigned long page = std::wcstoul(text, nullptr, 10);
    if (page > 0) return static_cast<UINT>(page);
  }
  return GetACP();
}

}  // namespace

char16_t KWOWMCharToUnicode(char c) {
  wchar_t w = 0;
  if (MultiByteToWideChar(keyboardCodePage(), MB_USEGLYPHCHARS, &c, 1, &w, 1) != 1) return static_cast<unsigned char>(c);
  return static_cast<char16_t>(w);
}

UnicodeString KWOKeyToUnicode(const AnsiString& text) {
  if (text.IsEmpty()) return UnicodeString();
  const UINT page = keyboardCodePage();
  const DWORD flags = MB_PRECOMPOSED | MB_USEGLYPHCHARS;
  const int n = MultiByteToWideChar(page, flags, text.data(), text.Length(), nullptr, 0);
  if (n <= 0) return UnicodeString(text);
  std::u16string out(static_cast<std::size_t>(n), 0);
  MultiByteToWideChar(page, flags, text.data(), text.Length(), reinterpret_cast<wchar_t*>(out.data()), n);
  return UnicodeString(std::move(out));
}
