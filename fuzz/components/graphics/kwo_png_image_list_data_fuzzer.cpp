// The PNG image list's form data ("Bitmap") on arbitrary bytes: the mark, the count and the
// pictures. What reads is written back and read again to the same pictures.
#include "components/graphics/KWOPNGImageListData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Pictures beyond this size are read (the codec caps memory) but not written back.
constexpr std::int64_t kWrittenPixels = std::int64_t{1} << 18;

std::string saved(TKWOPNGObject* png) {
  TMemoryStream out;
  png->SaveToStream(&out);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TStringStream stream{AnsiString(std::string(reinterpret_cast<const char*>(data), size))};
  std::vector<std::unique_ptr<TKWOPNGObject>> pictures;
  try {
    if (!KWOPNGReadImageListData(&stream, pictures)) {
      if (stream.Position() > 4) __builtin_trap();
      return 0;
    }
  } catch (const Exception&) {
    return 0;
  }
  std::vector<TKWOPNGObject*> raw;
  for (auto& png : pictures) {
    if (std::int64_t{png->Width()} * png->Height() > kWrittenPixels) return 0;
    raw.push_back(png.get());
  }
  TMemoryStream out;
  KWOPNGWriteImageListData(&out, raw);
  out.SetPosition(0);
  std::vector<std::unique_ptr<TKWOPNGObject>> back;
  if (!KWOPNGReadImageListData(&out, back) || back.size() != pictures.size()) __builtin_trap();
  for (std::size_t i = 0; i < back.size(); ++i)
    if (saved(back[i].get()) != saved(raw[i])) __builtin_trap();
  return 0;
}
