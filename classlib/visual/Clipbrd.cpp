// TClipboard over the Windows clipboard.
#include "classlib/visual/Clipbrd.h"

#include "classlib/core/WinApi.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr wchar_t kOwnerClass[] = L"KestrumClipboardOwner";

// Keeps the clipboard open for one operation.
class OpenScope {
public:
  // If Open raises here, the object was never constructed, so the destructor does not run and no
  // unmatched Close follows.
  explicit OpenScope(TClipboard& clipboard) : clipboard_(clipboard) { clipboard_.Open(); }
  ~OpenScope() { clipboard_.Close(); }
  OpenScope(const OpenScope&) = delete;
  OpenScope& operator=(const OpenScope&) = delete;

private:
  TClipboard& clipboard_;
};

}  // namespace

TClipboard::TClipboard() = default;

// Opens left without their Close are wound down first, so the clipboard is closed before its owner
// window is destroyed.
TClipboard::~TClipboard() {
  while (openCount_ > 0) Close();
  if (window_) DestroyWindow(window_);
}

HWND TClipboard::Handle() {
  if (!window_) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW cls{};
    // The class belongs to the process, so a second TClipboard finds it registered and goes
    // straight to making its window.
    if (!GetClassInfoW(instance, kOwnerClass, &cls)) {
      cls.lpfnWndProc = DefWindowProcW;
      cls.hInstance = instance;
      cls.lpszClassName = kOwnerClass;
      RegisterClassW(&cls);
    }
    window_ = CreateWindowExW(0, kOwnerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window_) throw EClipboardException("Cannot create the clipboard window. " + SysErrorMessage(LastOSError()));
  }
  return window_;
}

void TClipboard::Open() {
  if (openCount_ == 0) {
    const HWND owner = Handle();
    // Another program may hold the clipboard for a moment.
    bool opened = false;
    // A refused open is tried 20 times with 10 ms between, so the caller waits about 200 ms before
    // the exception.
    for (int attempt = 0; attempt < 20 && !opened; ++attempt) {
      opened = OpenClipboard(owner) != 0;
      if (!opened) Sleep(10);
    }
    // openCount_ is still 0 here: a failed Open must not be paired with a Close.
    if (!opened) throw EClipboardException("Cannot open clipboard. " + SysErrorMessage(LastOSError()));
    emptied_ = false;
  }
  ++openCount_;
}

void TClipboard::Close() {
  if (openCount_ == 0) return;
  if (--openCount_ == 0) CloseClipboard();
}

void TClipboard::Clear() {
  OpenScope scope(*this);
  EmptyClipboard();
  emptied_ = true;
}

// Runs inside an open scope. The first set after the outermost Open empties the clipboard, later
// ones find emptied_ true and add their format beside it.
void TClipboard::adding() {
  if (emptied_) return;
  EmptyClipboard();
  emptied_ = true;
}

bool TClipboard::HasFormat(unsigned format) { return IsClipboardFormatAvailable(format) != 0; }

int TClipboard::FormatCount() { return CountClipboardFormats(); }

unsigned TClipboard::Formats(int index) {
  OpenScope scope(*this);
  UINT format = 0;
  // EnumClipboardFormats(0) gives the first format and each result asks for the next, 0 ending the
  // list. A negative index skips the loop and raises.
  for (int i = 0; index >= 0 && (format = EnumClipboardFormats(format)) != 0; ++i) {
    if (i == index) return format;
  }
  throw EListError(Format("List index out of bounds (%d)", index));
}

TClipboardHandle TClipboard::GetAsHandle(unsigned format) {
  OpenScope scope(*this);
  return GetClipboardData(format);
}

void TClipboard::SetAsHandle(unsigned format, TClipboardHandle handle) {
  OpenScope scope(*this);
  adding();
  if (!SetClipboardData(format, handle)) {
    // The error code is read before GlobalFree can overwrite it. The refused block still belongs
    // to this side, so it is freed here.
    const int error = LastOSError();
    GlobalFree(handle);
    throw EClipboardException(Format("Cannot put format %u on the clipboard. %s", format, SysErrorMessage(error)));
  }
}

void TClipboard::SetBuffer(unsigned format, const void* buffer, int size) {
  // At least one byte is asked for, because a moveable block of size 0 is created discarded and
  // has no memory.
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size > 0 ? static_cast<SIZE_T>(size) : 1);
  if (!block) throw EOutOfMemory("Out of memory for the clipboard");
  if (size > 0) {
    void* p = GlobalLock(block);
    std::memcpy(p, buffer, static_cast<std::size_t>(size));
    GlobalUnlock(block);
  }
  SetAsHandle(format, block);
}

UnicodeString TClipboard::AsWideText() {
  OpenScope scope(*this);
  const HANDLE block = GetClipboardData(CF_UNICODETEXT);
  if (!block) return {};
  const auto* p = static_cast<const char16_t*>(GlobalLock(block));
  if (!p) return {};
  // GlobalSize may be larger than what was asked for, so the zero is still searched for. The
  // division drops an odd last byte: 7 bytes give 3 units.
  const std::size_t units = GlobalSize(block) / sizeof(char16_t);
  std::size_t length = 0;
  while (length < units && p[length] != u'\0') ++length;
  UnicodeString text(p, static_cast<int>(length));
  GlobalUnlock(block);
  return text;
}

void TClipboard::SetAsWideText(const UnicodeString& text) {
  // The terminating zero is copied too: "ab" takes (2 + 1) * 2 = 6 bytes.
  SetBuffer(CF_UNICODETEXT, text.c_str(), (text.Length() + 1) * static_cast<int>(sizeof(char16_t)));
}

AnsiString TClipboard::AsText() { return AnsiString(AsWideText()); }

void TClipboard::SetAsText(const AnsiString& text) { SetAsWideText(UnicodeString(text)); }

TClipboard* Clipboard() {
  static const std::unique_ptr<TClipboard> clipboard = std::make_unique<TClipboard>();
  return clipboard.get();
}
