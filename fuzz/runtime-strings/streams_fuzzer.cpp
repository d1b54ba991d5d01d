// Counted strings and string-array streams: a count the stream cannot hold is refused before
// anything is allocated; what loads saves back to the same bytes.
#include "components/runtime/KWOStrings.h"
#include "components/runtime/KWOWideStrings.h"

#include <cstddef>
#include <cstdint>

// Feeds the same bytes to three readers in turn: counted ANSI strings, counted wide strings, then
// a whole string array. The first two passes compare nothing and end at the first exception or at
// the end of the stream. The array pass also checks which exception comes out and what a save
// writes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const AnsiString bytes(std::string(reinterpret_cast<const char*>(data), size));
  for (int kind = 0; kind < 2; ++kind) {
    TStringStream in(bytes);
    try {
      while (in.Position() < in.Size()) {
        if (kind == 0) {
          AnsiString s;
          KWOAnsiReadStringFromStream(&in, s);
        } else {
          UnicodeString s;
          KWOWideReadStringFromStream(&in, s);
        }
      }
    } catch (const Exception&) {
    }
  }
  TStringStream in(bytes);
  TKWOWideStringArray array;
  try {
    array.LoadFromBinaryStream(&in);
  } catch (const EReadError&) {
    return 0;
  } catch (const Exception& e) {
    if (e.Message() != AnsiString("Invalid AnsiString header read from the stream")) __builtin_trap();
    return 0;
  }
  TMemoryStream out;
  array.SaveToBinaryStream(&out);
  // Position() tells how many bytes the load took, so input after the array is ignored: when 12 of
  // 20 bytes were read, the save must give exactly those first 12.
  if (out.Size() != in.Position() ||
      std::string_view(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.Size())) !=
          bytes.View().substr(0, static_cast<std::size_t>(out.Size())))
    __builtin_trap();
  return 0;
}
