// List files and list streams: the stored form of a whole list of items, and the routines that
// read one item of a list file without reading the others.
//
// List file (integers 32-bit little-endian):
//   1 byte      header length, always 8
//   8 bytes     the list kind's header ("KWOIML30", "KWOBML30", "KWOWVL30", "KWOSLL30", "KWOGLL50")
//   4 bytes     item count N
//   4 x N       the absolute file position of each item's first byte (only when N >= 1)
//   ...         the N items, each in its item format
// A list stream is the same without the 9 header bytes, with or without the offset table; without
// it the count is followed directly by the items (the form of LoadFromStream and form files).
//
// Hostile files are refused with EReadError before anything is built from them: a count is bounded
// by the bytes that follow it (an offset table of 4 x N bytes must be there; without one, a count
// beyond the bytes left is refused unless it is at most kKWOMaxListCountUnbounded, since items
// that store nothing take no bytes); offsets must lie inside the file after the table; a requested
// index must be one of the file's items. The routines that name a file name it in their messages.
#pragma once

#include "components/graphics/KWOListItem.h"
#include "components/runtime/KWOShell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The class library's text for a file that cannot be opened; the list routines raise it
// unformatted, followed by ": " and what they could not open ("Cannot open file %s: TKWOImageList").
inline constexpr const char* SFOpenError = "Cannot open file %s";
// The message of a list file of another kind.
AnsiString KWOListOpenErrorText(const AnsiString& what);

// The largest count a list stream may claim beyond its bytes left (items that store nothing).
inline constexpr std::uint32_t kKWOMaxListCountUnbounded = 65536;

// An item offset table.
using TKWOListOffsets = std::vector<std::uint32_t>;

// Writes the 9 header bytes of the kind.
void KWOWriteListHeader(TStream* stream, TKWOListItemClassType kind);
// The kind of the 9 header bytes at the stream's position (rows icImageList .. icImageListItem in
// that order, so "KWOIML30" is icImageList), or icInvalid; a stream shorter than 9 bytes is
// icInvalid too.
TKWOListItemClassType KWOReadListHeader(TStream* stream);
// Reads the header and requires the kind's; another raises Exception KWOListOpenErrorText(what).
void KWOCheckListHeader(TStream* stream, TKWOListItemClassType kind, const AnsiString& what);

// The list body: the count, the offsets when withIndex, the items. The offsets are positions in
// the stream (absolute for a file written from its start).
void KWOWriteListItems(TStream* stream, const std::vector<TKWOListItem*>& items, bool withIndex);
// Reads a list body into new items made by newItem (not owned by anyone); a bad body raises
// EReadError and frees the items made so far.
std::vector<std::unique_ptr<TKWOListItem>> KWOReadListItems(TStream* stream, bool withIndex,
                                                            const std::function<TKWOListItem*()>& newItem);

// Opens a list file, requires the kind's header (another raises Exception KWOListOpenErrorText(what))
// and lets readBody read the rest; an EReadError comes out with the file's name.
void KWOLoadListFile(const AnsiString& fileName, TKWOListItemClassType kind, const AnsiString& what,
                     const std::function<void(TStream*)>& readBody);
// A whole list file, written to a new file that replaces fileName in one step.
void KWOSaveListFile(const AnsiString& fileName, TKWOListItemClassType kind, const std::vector<TKWOListItem*>& items);

// The kind of a list file and its count (0 when the file is too short to hold one); when the kind
// is known and offsets is given, the offsets too (checked). A file that cannot be opened raises
// EFOpenError; a bad count or offset EReadError.
TKWOListItemClassType KWOListGetFileType(const AnsiString& fileName, std::uint32_t& count, TKWOListOffsets* offsets);
// Reads item index of the offsets into item: false when offsets is null or index is not one of
// them (nothing read); true once the item has read itself. An offset outside the stream raises
// EReadError.
bool KWOListGetItemFromStream(TStream* stream, const TKWOListOffsets* offsets, int index, TKWOListItem* item);
// The same from a file: without offsets they are read from the file first, and a file of another
// kind raises Exception KWOListOpenErrorText(fileName).
bool KWOListGetItemFromFile(const AnsiString& fileName, TKWOListItemClassType kind, const TKWOListOffsets* offsets,
                            int index, TKWOListItem* item);
// Item index of an image-list file.
bool KWOIMLGetItem(const AnsiString& fileName, int index, TKWOListItem* item);

// A file of one image-list item: the header "KWOIML30", count 1, one offset (17, right after it),
// then the item; written to a new file that replaces fileName in one step.
void KWOSaveSingleItemFile(const AnsiString& fileName, TKWOListItem* item);
// Reads such a file into item: another header raises Exception KWOListOpenErrorText(fileName); the
// count and offset are skipped.
void KWOLoadSingleItemFile(const AnsiString& fileName, TKWOListItem* item);

// The file an item of a container with a file source is loaded from (Ident is the item's):
//   sdFile   the list file: the prefix's folder and fileName
//   sdPath   the folder (for ppFixed, fileName's folder with a backslash; otherwise the prefix's),
//            then the first three characters of fileName without folder, the ident in decimal and
//            the kind's item suffix ("bmp")
//   sdLibResource  for ppProgram and ppFixed the module named as for sdPath, otherwise fileName
// and "" for the other sources.
AnsiString KWOContainerSourceFileName(TKWOContainerSource source, TKWOPathPrefix prefix, const AnsiString& fileName,
                                      std::uint16_t ident, TKWOListItemClassType kind);
