// The stream utilities' readers on arbitrary bytes: simple values, short strings, string lists
// and bitmaps (BMP data, or LZRW streams of it), plain and compressed, and the common item header.
// What reads must be written and read back the same; nothing may read outside its value.
#include "components/graphics/KWOListItem.h"
#include "components/graphics/KWOStreamUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string bytesOf(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int what = data[0] % 5;
  TStringStream stream{AnsiString(std::string(reinterpret_cast<const char*>(data + 1), size - 1))};
  try {
    switch (what) {
      case 0: {  // the simple values in a row
        stReadByte(&stream);
        stReadWord(&stream);
        stReadInteger(&stream);
        const AnsiString s = stReadString(&stream);
        TMemoryStream out;
        stWriteString(&out, s);
        out.SetPosition(0);
        if (stReadString(&out) != s) __builtin_trap();
        break;
      }
      case 1:
      case 2: {  // a string list, plain or compressed
        const bool compressed = what == 2;
        TStringList list;
        stReadStringList(&stream, &list, compressed);
        TMemoryStream out;
        stWriteStringList(&out, &list, compressed);
        out.SetPosition(0);
        TStringList back;
        stReadStringList(&out, &back, compressed);
        if (!back.Equals(&list)) __builtin_trap();
        break;
      }
      case 3: {  // a bitmap, plain or compressed (the next byte chooses), written back at its depth
        const bool compressed = stReadByte(&stream) & 1;
        TDibImage image;
        stReadBitmap(&stream, image, compressed);
        TMemoryStream out;
        stWriteBitmap(&out, image, compressed, -1);
        out.SetPosition(0);
        TDibImage back;
        stReadBitmap(&out, back, compressed);
        if (back.Bits != image.Bits || back.Colors != image.Colors) __builtin_trap();
        // The DIB file at 24 bits takes every image.
        const std::string dib = KWODIBFileOf(image, 0);
        if (dib.size() < 54) __builtin_trap();
        break;
      }
      default: {  // the common item header
        const TKWOListItemHeader header = KWOReadListItemHeader(&stream);
        TKWOListItem item(nullptr);
        item.ApplyStd(header);
        TMemoryStream out;
        item.WriteStd(&out);
        out.SetPosition(0);
        const TKWOListItemHeader back = KWOReadListItemHeader(&out);
        if (back.Description != header.Description || back.Ident != header.Ident ||
            (back.Flags & 1) != (header.Flags & 1))
          __builtin_trap();
        (void)bytesOf(out);
        break;
      }
    }
  } catch (const Exception&) {}
  return 0;
}
