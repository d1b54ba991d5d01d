// Style data from files, streams and the "Style" property, applied: any text loaded as the styles,
// then applied to stub components (integer, enumeration, set, float, string, colour and sub-object
// properties, a sub-component, an update bracket) under a few names, with and without inherit and a
// prefix. Only conversion errors may come out, the brackets must be closed, and the text saved must
// read back to itself.
//
// Input: one byte of choices (bits 0-2: the style name, 3: inherit, 4: a prefix, 5-6: the target),
// then the style text.
#include "components/graphics/KWOStyleManager.h"

#include "tests/components/graphics/StyleStubs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace stylestub;

namespace {

const char* const kNames[] = {"", "A", "A|B", "Blue", "TStubButton", "Blue.hot", "(Default)", "x|y|z"};

void check(bool condition) {
  if (!condition) std::abort();
}

std::string saved(TKWOStyleManager& manager) {
  TStringStream stream;
  manager.SaveToStream(&stream);
  return stream.DataString().Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  TKWOStyleManager manager(nullptr);
  TStringStream input{AnsiString(std::string(reinterpret_cast<const char*>(data + 1), size - 1))};
  manager.LoadFromStream(&input);

  TStubControl buddy(nullptr);
  TStubControl control(nullptr, (choice & 0x20) != 0);
  TStubButtonEx button(nullptr);
  control.Buddy = &buddy;
  TPersistent* targets[] = {&control, &button, control.Frame(), control.Font()};
  TPersistent* target = targets[choice >> 5 & 3];
  const AnsiString name = kNames[choice & 7];
  const AnsiString prefix = choice & 0x10 ? "Blue" : "";
  for (int round = 0; round < 2; ++round) {  // the second one from the kept plan
    try {
      manager.ApplyStyle(target, name, (choice & 8) != 0, prefix);
    } catch (const EConvertError&) {
    }
    check(control.Updates == 0 && button.Updates == 0 && !control.Frame()->IsUpdating());
  }
  // Every name the data holds, as the face controller would apply it.
  for (int i = 0; i < manager.StyleNames()->Count() && i < 8; ++i) {
    try {
      manager.ApplyStyle(&button, manager.StyleNames()->Get(i), true, "");
    } catch (const EConvertError&) {
    }
    check(button.Updates == 0);
  }

  const std::string text = saved(manager);
  TKWOStyleManager copy(nullptr);
  copy.Assign(&manager);
  check(saved(copy) == text);
  manager.EraseStyle(name);
  return 0;
}
