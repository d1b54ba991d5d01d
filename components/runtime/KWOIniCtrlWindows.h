// The registry back end of the settings store.
#pragma once

#include "classlib/visual/Registry.h"
#include "components/runtime/KWOIniCtrl.h"

// The registry as the store's INI object: a key per section below the store's path.
class TKWORegIniFile : public TRegistryIniFile {
public:
  using TRegistryIniFile::TRegistryIniFile;
};

// Installs the registry back end of every TKWOIniCtrl.
void KWOInstallRegistryBackEnd();
