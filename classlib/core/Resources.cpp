// Resources registered by the program (the native build's stand-in for a resource section).
#include "classlib/core/Resources.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

// The program's own Windows resources (ResourcesWindows.cpp); none natively.
bool FindModuleResource(TResourceType type, const AnsiString& name, std::string_view& bytes);
bool LoadModuleString(int ident, UnicodeString& text);

namespace {

// One mutex guards both maps. The byte map holds views, not copies, so an entry is good as long as
// the registered data is.
struct Table {
  std::mutex mutex;
  std::map<std::pair<int, std::string>, std::string_view> bytes;
  std::map<int, UnicodeString> strings;
};

// Built on the first call, so a TResourceRegistrar that runs during another source file's static
// initialisation finds a constructed table, whatever the order.
Table& table() {
  static Table* t = new Table;  // registered resources live as long as the program
  return *t;
}

}  // namespace

void RegisterResource(TResourceType type, const AnsiString& name, std::string_view bytes) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  // Registering the same type and upper-cased name again replaces the earlier view.
  t.bytes[{static_cast<int>(type), UpperCase(name).Bytes()}] = bytes;
}

bool FindResourceBytes(TResourceType type, const AnsiString& name, std::string_view& bytes) {
  {
    // This block ends the lock before the module lookup, which does not use the table.
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.bytes.find({static_cast<int>(type), UpperCase(name).Bytes()});
    if (it != t.bytes.end()) {
      bytes = it->second;
      return true;
    }
  }
  return FindModuleResource(type, name, bytes);
}

void RegisterResourceString(int ident, std::u16string_view text) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.strings[ident] = UnicodeString(std::u16string(text));
}

UnicodeString LoadWideStr(int ident) {
  {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.strings.find(ident);
    if (it != t.strings.end()) return it->second;
  }
  // LoadModuleString leaves text alone when it finds nothing, so an unknown number gives an empty
  // string.
  UnicodeString text;
  LoadModuleString(ident, text);
  return text;
}

AnsiString LoadStr(int ident) { return AnsiString(LoadWideStr(ident)); }

#if !defined(_WIN32)
bool FindModuleResource(TResourceType, const AnsiString&, std::string_view&) { return false; }
bool LoadModuleString(int, UnicodeString&) { return false; }
#endif
