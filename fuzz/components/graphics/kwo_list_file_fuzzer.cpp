// List files and list streams on arbitrary bytes: the probe of a list file with its offsets, every
// item of it read alone, the whole file and the list stream read into each kind of portable list
// (wave and string lists, and image-list and bitmap records with their BMP or LZRW data), and what
// loaded written back and read again the same.
//
// The first byte chooses the list kind of the items; the rest is the file.
#include "components/graphics/KWOImageListItemData.h"
#include "components/graphics/KWOStreamUtils.h"
#include "components/graphics/KWOStringList.h"
#include "components/graphics/KWOWaveList.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A bitmap-list item as the Windows build stores it, with its image in memory: the common header,
// then with 0x08 the bitmap (BMP or LZRW data).
class TDibListItem : public TKWOListItem {
public:
  explicit TDibListItem(TComponent* owner) : TKWOListItem(owner) {}
  void ReadData(TStream* stream) override {
    const TKWOListItemHeader header = KWOReadListItemHeader(stream);
    TDibImage image;
    if (header.Flags & kKWOItemData) stReadBitmap(stream, image, (header.Flags & kKWOItemCompressed) != 0);
    ApplyStd(header);
    image_ = std::move(image);
    format_ = KWOPixelFormatOfFlags(header.Flags);
  }
  void WriteData(TStream* stream) override {
    WriteStd(stream);
    if (image_.Width > 0 && image_.Height > 0) stWriteBitmap(stream, image_, Compressed(), -1);
  }
  std::uint8_t WriteFlag() override {
    return TKWOListItem::WriteFlag() | KWOPixelFormatFlags(format_) |
           (image_.Width > 0 && image_.Height > 0 ? kKWOItemData : 0);
  }

private:
  TDibImage image_;
  TKWOSavePixelFormat format_ = spfDefault;
};

// An image-list item as the Windows build stores it, its strips in memory.
class TImageListRecordItem : public TKWOListItem {
public:
  explicit TImageListRecordItem(TComponent* owner) : TKWOListItem(owner) {}
  void ReadData(TStream* stream) override { data_ = KWOReadImageListItemData(stream); }
  void WriteData(TStream* stream) override { KWOWriteImageListItemData(stream, data_); }

private:
  TKWOImageListItemData data_;
};

std::unique_ptr<TKWOListItem> newItem(TKWOListItemClassType kind) {
  switch (kind) {
    case icImageList: return std::make_unique<TImageListRecordItem>(nullptr);
    case icWave: return std::make_unique<TKWOWaveListItem>(nullptr);
    case icStringList: return std::make_unique<TKWOStringListItem>(nullptr);
    default: return std::make_unique<TDibListItem>(nullptr);
  }
}

std::string bytesOf(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

// The list body read into new items, written back (with or without offsets), read again and
// written again: the same bytes.
void roundTrip(TStream* stream, bool withIndex, TKWOListItemClassType kind) {
  std::vector<std::unique_ptr<TKWOListItem>> items;
  try {
    items = KWOReadListItems(stream, withIndex, [kind] { return newItem(kind).release(); });
  } catch (const Exception&) {
    return;
  }
  std::vector<TKWOListItem*> raw;
  for (auto& item : items) raw.push_back(item.get());
  TMemoryStream written;
  KWOWriteListItems(&written, raw, withIndex);
  written.SetPosition(0);
  auto again = KWOReadListItems(&written, withIndex, [kind] { return newItem(kind).release(); });
  std::vector<TKWOListItem*> rawAgain;
  for (auto& item : again) rawAgain.push_back(item.get());
  TMemoryStream rewritten;
  KWOWriteListItems(&rewritten, rawAgain, withIndex);
  if (bytesOf(rewritten) != bytesOf(written)) __builtin_trap();
}

const std::string& scratchFile() {
  static const std::string name = "/tmp/kwo_list_file_fuzzer." + std::to_string(getpid()) + ".lst";
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const TKWOListItemClassType kinds[] = {icBitmap, icWave, icStringList, icImageList};
  const TKWOListItemClassType kind = kinds[data[0] % 4];
  const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);

  // The list stream, with and without its offset table.
  for (bool withIndex : {false, true}) {
    TStringStream stream{AnsiString(file)};
    roundTrip(&stream, withIndex, kind);
  }

  // The list file: its probe, each item read alone through the offsets, and the whole file.
  std::FILE* out = std::fopen(scratchFile().c_str(), "wb");
  if (!out) return 0;
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  const AnsiString name(scratchFile().c_str());
  try {
    std::uint32_t count = 0;
    TKWOListOffsets offsets;
    const TKWOListItemClassType found = KWOListGetFileType(name, count, &offsets);
    if (found != icInvalid && offsets.size() != count) __builtin_trap();
    for (int i = -1; i <= static_cast<int>(offsets.size()); ++i) {
      std::unique_ptr<TKWOListItem> item = newItem(kind);
      try {
        const bool read = KWOListGetItemFromFile(name, found, &offsets, i, item.get());
        if (read != (i >= 0 && i < static_cast<int>(offsets.size()))) __builtin_trap();
      } catch (const Exception&) {}
    }
  } catch (const Exception&) {}
  try {
    if (kind == icWave) {
      TKWOWaveList list(nullptr);
      list.LoadFromFile(name);
    } else if (kind == icStringList) {
      TKWOStringList list(nullptr);
      list.LoadFromFile(name);
    }
  } catch (const Exception&) {}
  TStringStream whole{AnsiString(file)};
  if (KWOReadListHeader(&whole) != icInvalid) roundTrip(&whole, true, kind);
  return 0;
}
