// List files and list streams, and the reading of single items.
#include "components/graphics/KWOListFile.h"

#include "components/graphics/KWOStreamUtils.h"

#include <cstring>

// Stores lists of items as streams and files, and fetches single items through an offset table.
// Saving builds header, count, table and items in memory and then replaces the file in one step.
// Loading checks the header first, then bounds the count and the offsets before any item is
// created. Offsets are stream positions, so they fit a file only when the list was written from
// position 0. The file routines run their reading through namingFile, which puts the file name in
// front of read errors.
AnsiString KWOListOpenErrorText(const AnsiString& what) { return AnsiString(SFOpenError) + ": " + what; }

namespace {

// A position past the end counts as nothing left instead of a negative number; probe relies on
// this for short files.
std::int64_t bytesLeft(TStream* stream) { return std::max<std::int64_t>(0, stream->Size() - stream->Position()); }

// Runs body; an EReadError comes out with the file's name in front.
template <class F>
auto namingFile(const AnsiString& fileName, F body) -> decltype(body()) {
  try {
    return body();
  } catch (const EReadError& e) {
    // Other exceptions pass through unchanged, among them the plain Exception for a file of
    // another kind, whose text already says what could not be opened.
    throw EReadError(fileName + ": " + e.Message());
  }
}

// Reads count offsets and checks each against the stream: after the table, inside the stream.
TKWOListOffsets readOffsets(TStream* stream, std::uint32_t count) {
  // The product is taken in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
  // pass. The check also comes before the table is allocated.
  if (static_cast<std::uint64_t>(count) * 4 > static_cast<std::uint64_t>(bytesLeft(stream)))
    throw EReadError(Format("The list claims %u items; its offset table is not there", count));
  // One read for the whole table.
  std::vector<std::uint8_t> table(std::size_t{4} * count);
  if (count > 0) stream->ReadBuffer(table.data(), static_cast<int>(table.size()));
  TKWOListOffsets offsets(count);
  const std::int64_t tableEnd = stream->Position();
  const std::int64_t size = stream->Size();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = table.data() + std::size_t{4} * i;
    // Little-endian: the bytes 17, 0, 0, 0 give 17. The top byte is made unsigned before the
    // shift, so that it cannot run into the sign bit of an int.
    const std::uint32_t offset = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    // Only the range is checked; offsets may repeat or come in any order. In a file with one item
    // the table ends at 9 + 4 + 4 = 17, the smallest offset accepted.
    if (offset < tableEnd || offset >= size) throw EReadError(Format("Item offset %u lies outside the items", offset));
    offsets[i] = offset;
  }
  return offsets;
}

}  // namespace

void KWOWriteListHeader(TStream* stream, TKWOListItemClassType kind) {
  stWriteByte(stream, kKWOListHeaderLength);
  stream->WriteBuffer(KWO_ICInfo[kind], kKWOListHeaderLength);
}

TKWOListItemClassType KWOReadListHeader(TStream* stream) {
  char header[1 + kKWOListHeaderLength];
  // A short or foreign header is reported by the result, not by an exception, and the stream stays
  // wherever the read ended.
  if (stream->Read(header, sizeof header) != static_cast<int>(sizeof header) || header[0] != kKWOListHeaderLength)
    return icInvalid;
  for (int kind = 0; kind < kKWOListKinds; ++kind)
    if (std::memcmp(header + 1, KWO_ICInfo[kind], kKWOListHeaderLength) == 0)
      return static_cast<TKWOListItemClassType>(kind);
  return icInvalid;
}

// The header texts are compared, not the kinds. KWOReadListHeader reports a single-item file as
// icImageList, so comparing kinds would refuse it for icImageListItem.
void KWOCheckListHeader(TStream* stream, TKWOListItemClassType kind, const AnsiString& what) {
  const TKWOListItemClassType found = KWOReadListHeader(stream);
  // The image-list item's header is the image list's.
  if (found == icInvalid || std::memcmp(KWO_ICInfo[found], KWO_ICInfo[kind], kKWOListHeaderLength) != 0)
    throw Exception(KWOListOpenErrorText(what));
}

void KWOWriteListItems(TStream* stream, const std::vector<TKWOListItem*>& items, bool withIndex) {
  const auto count = static_cast<std::uint32_t>(items.size());
  stWriteInteger(stream, static_cast<std::int32_t>(count));
  // An empty list gets no table even with withIndex; KWOReadListItems makes the same exception.
  if (!withIndex || count == 0) {
    for (TKWOListItem* item : items) item->WriteData(stream);
    return;
  }
  const std::int64_t table = stream->Position();
  // The positions are not known until the items are written, so zeros hold the table's place and
  // are overwritten afterwards.
  const std::string hole(std::size_t{4} * count, '\0');
  stream->WriteBuffer(hole.data(), static_cast<int>(hole.size()));
  TKWOListOffsets offsets;
  offsets.reserve(count);
  for (TKWOListItem* item : items) {
    offsets.push_back(static_cast<std::uint32_t>(stream->Position()));
    item->WriteData(stream);
  }
  const std::int64_t end = stream->Position();
  stream->SetPosition(table);
  for (std::uint32_t offset : offsets) stWriteInteger(stream, static_cast<std::int32_t>(offset));
  // The stream is left behind the last item, not behind the table, so that a caller can go on
  // writing.
  stream->SetPosition(end);
}

std::vector<std::unique_ptr<TKWOListItem>> KWOReadListItems(TStream* stream, bool withIndex,
                                                            const std::function<TKWOListItem*()>& newItem) {
  // A negative stored count turns into a very large unsigned one and meets the same bounds.
  const auto count = static_cast<std::uint32_t>(stReadInteger(stream));
  if (withIndex && count > 0) {
    // The offsets are checked and then dropped. The call also moves the stream past the table, and
    // the items are read one after another from there.
    readOffsets(stream, count);
  } else if (count > kKWOMaxListCountUnbounded && count > bytesLeft(stream)) {
    throw EReadError(Format("The list claims %u items in %d bytes", count, static_cast<int>(bytesLeft(stream))));
  }
  std::vector<std::unique_ptr<TKWOListItem>> items;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The vector owns the new item before it reads, so an exception from ReadData frees it with
    // the others.
    items.emplace_back(newItem());
    items.back()->ReadData(stream);
  }
  return items;
}

void KWOLoadListFile(const AnsiString& fileName, TKWOListItemClassType kind, const AnsiString& what,
                     const std::function<void(TStream*)>& readBody) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  KWOCheckListHeader(&file, kind, what);
  namingFile(fileName, [&] { readBody(&file); });
}

void KWOSaveListFile(const AnsiString& fileName, TKWOListItemClassType kind, const std::vector<TKWOListItem*>& items) {
  // The memory stream starts at 0, which makes its positions valid file offsets: with two items
  // the first lies at 9 + 4 + 8 = 21.
  TMemoryStream file;
  KWOWriteListHeader(&file, kind);
  KWOWriteListItems(&file, items, true);
  WriteFileAtomically(fileName,
                      std::string_view(static_cast<const char*>(file.Memory()), static_cast<std::size_t>(file.Size())));
}

namespace {

TKWOListItemClassType probe(TStream* file, std::uint32_t& count, TKWOListOffsets* offsets) {
  const TKWOListItemClassType kind = KWOReadListHeader(file);
  // The position is set outright because a failed header read may have stopped anywhere. In a file
  // shorter than this, bytesLeft gives 0 and so does count.
  file->SetPosition(1 + kKWOListHeaderLength);
  count = bytesLeft(file) >= 4 ? static_cast<std::uint32_t>(stReadInteger(file)) : 0;
  // For an unknown kind the caller's offsets stay as they were, although count has been set.
  if (kind != icInvalid && offsets) *offsets = readOffsets(file, count);
  return kind;
}

}  // namespace

TKWOListItemClassType KWOListGetFileType(const AnsiString& fileName, std::uint32_t& count, TKWOListOffsets* offsets) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  return namingFile(fileName, [&] { return probe(&file, count, offsets); });
}

bool KWOListGetItemFromStream(TStream* stream, const TKWOListOffsets* offsets, int index, TKWOListItem* item) {
  if (!offsets || index < 0 || static_cast<std::size_t>(index) >= offsets->size()) return false;
  const std::uint32_t offset = (*offsets)[static_cast<std::size_t>(index)];
  // The offsets may come from the caller and need not belong to this stream, so they are checked
  // again.
  if (offset >= stream->Size()) throw EReadError(Format("Item offset %u lies outside the list", offset));
  stream->SetPosition(offset);
  item->ReadData(stream);
  return true;
}

bool KWOListGetItemFromFile(const AnsiString& fileName, TKWOListItemClassType kind, const TKWOListOffsets* offsets,
                            int index, TKWOListItem* item) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  return namingFile(fileName, [&] {
    TKWOListOffsets read;
    if (!offsets) {
      std::uint32_t count = 0;
      // Here the kinds themselves are compared. A single-item file is probed as icImageList, so it
      // has to be asked for under that kind.
      if (probe(&file, count, &read) != kind) throw Exception(KWOListOpenErrorText(fileName));
      offsets = &read;
    }
    return KWOListGetItemFromStream(&file, offsets, index, item);
  });
}

bool KWOIMLGetItem(const AnsiString& fileName, int index, TKWOListItem* item) {
  return KWOListGetItemFromFile(fileName, icImageList, nullptr, index, item);
}

void KWOSaveSingleItemFile(const AnsiString& fileName, TKWOListItem* item) { KWOSaveListFile(fileName, icImageListItem, {item}); }

void KWOLoadSingleItemFile(const AnsiString& fileName, TKWOListItem* item) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  KWOCheckListHeader(&file, icImageListItem, fileName);
  namingFile(fileName, [&] {
    // 9 header bytes, the count and one offset: the item is taken from position 17, whatever the
    // stored offset says.
    file.SetPosition(1 + kKWOListHeaderLength + 4 + 4);
    item->ReadData(&file);
  });
}

AnsiString KWOContainerSourceFileName(TKWOContainerSource source, TKWOPathPrefix prefix, const AnsiString& fileName,
                                      std::uint16_t ident, TKWOListItemClassType kind) {
  const auto itemPath = [&] {
    // For ppFixed the folder of fileName, ended by a backslash as on Windows.
    AnsiString folder = KWOCreatePathPrefix(prefix, true);
    if (prefix == ppFixed) {
      folder = ExtractFileDir(fileName);
      // An empty folder gets no backslash, which would turn a relative name into one at the root.
      // A folder that already ends in a delimiter, such as "C:\", is not given a second one.
      if (!folder.IsEmpty() && !IsPathDelimiter(folder, folder.Length())) folder += "\\";
    }
    // For ppFixed, "C:\art\icons.iml", ident 12 and icImageListItem this gives "C:\art\ico12.bmp".
    return folder + ExtractFileName(fileName).SubString(1, 3) + IntToStr(ident) + KWOICGetItemSuffix(kind, true);
  };
  switch (source) {
    case sdFile: return KWOCreatePathPrefix(prefix, true) + fileName;
    case sdPath: return itemPath();
    case sdLibResource: return prefix == ppProgram || prefix == ppFixed ? itemPath() : fileName;
    default: return AnsiString();
  }
}
