// Text files as LoadFromFileAuto reads them (16-bit after either signature, else 8-bit), over a
// memory stream: the store is sound, and the text written with its signature reads back the same.
#include "tests/components/memo/RecordingServices.h"

#include "components/memo/QuendaMemoUStrings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TTestModel t;
  TQuendaParaStrings strings(&t.Memo);
  TStringStream in{AnsiString(std::string(reinterpret_cast<const char*>(data), size))};
  strings.LoadFromStreamAuto(&in);
  if (!StoreFault(*t.List()).empty()) __builtin_trap();
  TMemoryStream out;
  const unsigned char signature[2] = {0xFF, 0xFE};
  out.WriteBuffer(signature, 2);
  strings.SaveToStreamW(&out);
  out.SetPosition(0);
  TTestModel u;
  TQuendaParaStrings read(&u.Memo);
  read.LoadFromStreamAuto(&out);
  if (u.Text() != t.Text()) __builtin_trap();
  return 0;
}
