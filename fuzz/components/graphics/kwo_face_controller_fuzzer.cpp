// Face-controller state files: the pool's form text and the States collection, read by LoadFromFile
// with the portable setting classes. A file that does not read raises EReadError or EConvertError and
// leaves the controller as it was; one that reads is saved and read again to the same text, with every
// entry tied to objects of the pool.
//
// Input: the file's bytes.
#include "components/graphics/KWOFaceController.h"

#include "classlib/core/Streaming.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

const AnsiString& fileName() {
  static const AnsiString name = AnsiString("/tmp/kwo_face_controller_fuzzer." + std::to_string(getpid()));
  return name;
}

std::string fileText(TKWOFaceController& controller) {
  controller.SaveToFile(fileName());
  TStringList lines;
  lines.LoadFromFile(fileName());
  return lines.Text().Bytes();
}

// A controller with something in it, to see that a bad file leaves it alone.
void fill(TKWOFaceController& controller) {
  const int index = controller.AddSettingObject(cfcColor);
  TKWOCFCStateObject* entry = controller.States()->Add();
  entry->setKind(KWOCFCGetAvailableState(4));
  entry->Add(controller.Objects()->Items(index), false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TKWOFaceController controller(nullptr);
  fill(controller);
  const std::string before = fileText(controller);
  WriteFileAtomically(fileName(), std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    controller.LoadFromFile(fileName());
  } catch (const EReadError&) {
    check(fileText(controller) == before);
    return 0;
  } catch (const EConvertError&) {
    check(fileText(controller) == before);
    return 0;
  }
  TKWOCFCStateObjects* states = controller.States();
  for (int i = 0; i < states->Count(); ++i) {
    TStringList* settings = states->Items(i)->Settings();
    for (int j = 0; j < settings->Count(); ++j)
      check(controller.Objects()->IndexOfObject(settings->GetObject(j)) >= 0);
    check(!KWOCFCGetStateDescription(states->Items(i)->getKind()).IsEmpty());
  }
  const std::string saved = fileText(controller);
  TKWOFaceController again(nullptr);
  again.LoadFromFile(fileName());
  check(fileText(again) == saved);
  return 0;
}
