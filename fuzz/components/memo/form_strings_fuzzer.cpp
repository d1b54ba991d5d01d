// The memo's form property "Strings" from form text: a read either raises a clear exception or
// gives a sound store, and what is written back reads back as the same text.
#include "tests/components/memo/RecordingServices.h"

#include "components/memo/QuendaMemoUStrings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TTestModel t;
  TQuendaParaStrings strings(&t.Memo);
  try {
    TReader reader(text);
    strings.ReadData(&reader);
  } catch (const Exception&) {
    if (!StoreFault(*t.List()).empty()) __builtin_trap();
    return 0;
  }
  if (!StoreFault(*t.List()).empty()) __builtin_trap();
  if (StringsRoundTrip(t.Memo) != t.Text()) __builtin_trap();
  return 0;
}
