// The INI document on arbitrary bytes: it keeps them byte for byte; every entry it lists reads
// back, and writing it back changes nothing; a new value reads back as written; erased sections
// and deleted keys are gone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/core/IniFiles.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TIniDocument document(text);
  check(document.Text() == text);

  TStringList sections, values;
  document.Sections(&sections);
  for (int s = 0; s < sections.Count(); ++s) {
    const AnsiString section = sections.Strings(s);
    check(document.HasSection(section));
    document.Values(section, &values);
    for (int i = 0; i < values.Count(); ++i) {
      const AnsiString key = values.Names(i), value = values.ValueFromIndex(i);
      AnsiString read;
      check(document.Read(section, key, read) && read == value);
      try {
        check(!document.Write(section, key, value));
      } catch (const EIniFileException&) {
        // Only what cannot be written at all: an empty section name, a zero byte.
        const AnsiString zero("\0", 1);
        check(section.IsEmpty() || section.Pos(zero) > 0 || key.Pos(zero) > 0 || value.Pos(zero) > 0);
      }
    }
  }
  check(document.Text() == text);

  const AnsiString zero("\0", 1);
  AnsiString section = "New";
  if (sections.Count() > 0 && !sections.Strings(0).IsEmpty() && sections.Strings(0).Pos(zero) == 0)
    section = sections.Strings(0);
  document.Write(section, "fuzz key", " written value ");
  AnsiString read;
  check(TIniDocument(document.Text()).Read(section, "FUZZ KEY", read) && read == " written value ");
  check(document.DeleteKey(section, "fuzz key") && !document.HasKey(section, "fuzz key"));
  document.EraseSection(section);
  check(!document.HasSection(section));
  return 0;
}
