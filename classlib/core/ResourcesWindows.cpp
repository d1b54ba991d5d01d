// The program's own Windows resources.
#include "classlib/core/Resources.h"
#include "classlib/core/WinApi.h"

bool FindModuleResource(TResourceType type, const AnsiString& name, std::string_view& bytes) {
  const std::u16string wide = Cp1251ToUtf16(UpperCase(name).View());
  // wchar_t is 16 bits on Windows, so the UTF-16 units carry over one for one.
  const std::wstring wname(wide.begin(), wide.end());
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, wname.c_str(), type == TResourceType::Bitmap ? RT_BITMAP : RT_RCDATA);
  if (!info) return false;
  HGLOBAL handle = LoadResource(module, info);
  const void* data = handle ? LockResource(handle) : nullptr;
  if (!data) return false;
  // The view points into the loaded module and nothing is copied; the length has to come from
  // SizeofResource.
  bytes = std::string_view(static_cast<const char*>(data), SizeofResource(module, info));
  return true;
}

bool LoadModuleString(int ident, UnicodeString& text) {
  // With a zero length LoadStringW gives a pointer to the string in the resource itself.
  const wchar_t* data = nullptr;
  const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(ident),
                                 reinterpret_cast<LPWSTR>(&data), 0);
  if (length <= 0 || !data) return false;
  // Strings in a STRINGTABLE are stored with a length and need no terminator, so the count from
  // LoadStringW bounds this copy.
  text = UnicodeString(std::u16string(reinterpret_cast<const char16_t*>(data), static_cast<std::size_t>(length)));
  return true;
}
