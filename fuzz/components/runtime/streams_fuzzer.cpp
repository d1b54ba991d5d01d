// Counted strings and string-array streams: a count the stream cannot hold is refused before
// anything is allocated; what loads saves to a stream that loads the same items.
#include "components/runtime/KWOStrings.h"
#include "components/runtime/KWOWideStrings.h"

#include <cstddef>
#include <cstdint>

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
  // Saved and loaded again, the items stay (a string is kept up to its first unit 0).
  TMemoryStream out;
  array.SaveToBinaryStream(&out);
  out.SetPosition(0);
  TKWOWideStringArray back;
  back.LoadFromBinaryStream(&out);
  if (!back.Equals(&array) || out.Position() != out.Size()) __builtin_trap();
  return 0;
}
