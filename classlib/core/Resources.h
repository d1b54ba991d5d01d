// Resources the programs carry: form files, bitmaps and string tables, found by name or number.
//
// In the windows build they are the program's own Windows resources, compiled in by
// kestrum_resources() (cmake/Kestrum.cmake): a form file is RCDATA named by its form class in
// upper case (TMAINFORM), a bitmap BITMAP by its name, strings a STRINGTABLE. The native build has
// no resource section: kestrum_resources() compiles the same files into the program as data that
// registers itself here at start-up, so that both builds find them through the same calls.
// Registered resources are looked up first, then (windows) the program's own.
#pragma once

#include "classlib/core/SysUtils.h"

#include <cstddef>
#include <string_view>

KESTRUM_EXCEPTION_CLASS(EResNotFound, Exception);

enum class TResourceType {
  RCData,  // raw bytes (form files)
  Bitmap   // a device-independent bitmap without its file header (BITMAPINFOHEADER first)
};

// Registers bytes (which must outlive the program) as a resource of this program.
void RegisterResource(TResourceType type, const AnsiString& name, std::string_view bytes);
// Finds a resource by type and name (case-insensitive); bytes stay valid as long as the program.
bool FindResourceBytes(TResourceType type, const AnsiString& name, std::string_view& bytes);

// String tables: the text of a string number, empty when there is none.
void RegisterResourceString(int ident, std::u16string_view text);
UnicodeString LoadWideStr(int ident);
AnsiString LoadStr(int ident);

// What the generated sources of kestrum_resources() use to register their data at start-up.
struct TResourceRegistrar {
  TResourceRegistrar(TResourceType type, const char* name, const unsigned char* data, std::size_t size) {
    RegisterResource(type, name, std::string_view(reinterpret_cast<const char*>(data), size));
  }
  TResourceRegistrar(int ident, const char* utf8) { RegisterResourceString(ident, Utf8ToUtf16(utf8)); }
};
