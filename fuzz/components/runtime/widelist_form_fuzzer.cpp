// The "Strings" property of wide lists in form text: a form is read or refused with EReadError;
// one that reads writes a text that reads back to the same lists.
#include "tests/components/runtime/StringsHolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (RegisterClass(TKWOStringsHolder::StaticClass()), true);
  (void)registered;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<TComponent> form;
  try {
    form.reset(ReadComponentText(text, nullptr));
  } catch (const EReadError&) {
    return 0;
  }
  auto* holder = dynamic_cast<TKWOStringsHolder*>(form.get());
  if (!holder) return 0;
  const std::string written = WriteComponentText(holder);
  std::unique_ptr<TComponent> again(ReadComponentText(written, nullptr));
  auto* back = static_cast<TKWOStringsHolder*>(again.get());
  if (!back->Lines()->Equals(holder->Lines()) || !back->Items()->Equals(holder->Items())) __builtin_trap();
  return 0;
}
