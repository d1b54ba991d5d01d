// The form reader on arbitrary text, with the test classes that have every kind of property.
// A text it refuses must raise EReadError (or the error of a Loaded that raises), leave no
// component behind and leak nothing; a form it reads is written, and the written text must read
// back to a form that writes the same text again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "classlib/core/Streaming.h"
#include "tests/classlib/core/FormClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (formtest::RegisterFormClasses(), true);
  (void)registered;
  formtest::LoadedLog.clear();  // the test controls' log would grow over a long run
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<TComponent> form;
  try {
    form.reset(ReadComponentText(text, nullptr));
  } catch (const EReadError&) {
    if (formtest::LiveControls != 0) __builtin_trap();  // a refused form leaves nothing behind
    return 0;
  } catch (const EInvalidOperation&) {
    // A test control whose Loaded raises (Caption = 'fail when loaded'): freed all the same.
    if (formtest::LiveControls != 0) __builtin_trap();
    return 0;
  }
  const std::string written = WriteComponentText(form.get());
  form.reset();
  std::unique_ptr<TComponent> again(ReadComponentText(written, nullptr));  // must not raise
  if (WriteComponentText(again.get()) != written) __builtin_trap();
  return 0;
}
