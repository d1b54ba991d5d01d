// The memo's form property "Strings" from form text: a read either raises a clear exception or
// gives a sound store, and what is written back reads back as the same text.
#include "tests/components/memo/RecordingServices.h"

#include "components/memo/QuendaMemoUStrings.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class TFuzzStrings : public TQuendaParaStrings {
public:
  using TQuendaParaStrings::TQuendaParaStrings;
  void Read(TReader* reader) { ReadData(reader); }
  void Write(TWriter* writer) { WriteData(writer); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TTestModel t;
  TFuzzStrings strings(&t.Memo);
  try {
    TReader reader(text);
    strings.Read(&reader);
  } catch (const Exception&) {
    if (!StoreFault(*t.List()).empty()) __builtin_trap();
    return 0;
  }
  if (!StoreFault(*t.List()).empty()) __builtin_trap();
  TWriter writer;
  strings.Write(&writer);
  TTestModel u;
  TFuzzStrings read(&u.Memo);
  TReader reader(writer.Text());
  read.Read(&reader);
  if (u.Text() != t.Text()) __builtin_trap();
  return 0;
}
