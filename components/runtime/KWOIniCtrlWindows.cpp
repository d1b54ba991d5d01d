// The registry back end of the settings store.
#include "components/runtime/KWOIniCtrlWindows.h"

namespace {

std::unique_ptr<TCustomIniFile> openRegistry(TKWORegRootKey root, const AnsiString& path, bool forWriting) {
  AnsiString key = path;
  while (!key.IsEmpty() && key[key.Length()] == '\\') key.SetLength(key.Length() - 1);
  while (!key.IsEmpty() && key[1] == '\\') key.Delete(1, 1);
  auto* handle = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(KWOGetRootKey(root)));
  // Reads and existence queries open with read access only: nothing is created by asking.
  return std::make_unique<TKWORegIniFile>(key, forWriting ? kRegKeyAllAccess : kRegKeyRead, handle);
}

}  // namespace

void KWOInstallRegistryBackEnd() { KWOSetRegistryFactory(&openRegistry); }
