// A settings text as a user may have edited it: loaded into the memory store, normalised, and
// every value read with each typed reader and each scrambling. A reader either converts or raises
// EConvertError; nothing else may happen.
#include "components/runtime/KWOIniCtrl.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TKWOIniCtrl ini(nullptr);
  ini.IniPrefix = ppFixed;
  ini.SetIniFile("/nonexistent/kestrum-fuzz/settings.ini");
  ini.SetTarget(itMemIniFile);
  TMemoryStream stream;
  stream.Write(text.data(), static_cast<int>(text.size()));
  stream.SetPosition(0);
  ini.MemIniFile()->LoadFromStream(&stream);
  ini.MemIniFile()->Normalize(";", size % 2 == 0);

  TStringList sections, keys, list;
  ini.ReadSections(&sections);
  for (int s = 0; s < sections.Count() && s < 8; ++s) {
    const AnsiString section = sections.Get(s);
    ini.ReadSection(section, &keys);
    for (int k = 0; k < keys.Count() && k < 16; ++k) {
      const AnsiString key = keys.Get(k);
      auto attempt = [](auto read) {
        try {
          read();
        } catch (const EConvertError&) {
        }
      };
      attempt([&] { ini.ReadFloat(section, key, 0); });
      attempt([&] { ini.ReadDate(section, key, 0); });
      attempt([&] { ini.ReadTime(section, key, 0); });
      attempt([&] { ini.ReadDateTime(section, key, 0); });
      attempt([&] { ini.ReadColor(section, key, 0); });
      attempt([&] { ini.ReadPoint(section, key, {}); });
      attempt([&] { ini.ReadRect(section, key, {}); });
      attempt([&] {
        TKWOFontText font;
        ini.ReadFont(section, key, font);
      });
      ini.ReadInteger(section, key, 0);
      ini.ReadBool(section, key, false);
      ini.Encoded = true;
      for (TKWOIniCryptMode mode : {icmKey, icmTextKey}) {
        ini.CryptMode = mode;
        ini.ReadString(section, key, "default");
      }
      ini.Encoded = false;
    }
    ini.ReadStrings(section, "Item", &list);
  }
  return 0;
}
