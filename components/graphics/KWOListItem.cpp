// The list item base, its common stored header and the tables of list kinds.
#include "components/graphics/KWOListItem.h"

#include "classlib/core/Streaming.h"
#include "components/graphics/KWOStreamUtils.h"

// Holds the tables that describe the list kinds and the behaviour shared by list items. The tables
// are indexed by kind, so their rows must stay in the same order. An item's stored form opens with
// a flag byte that says which optional fields follow; WriteStd writes it and KWOReadListItemHeader
// reads it back in the same order. The property setters report through Change to the owning list,
// while ApplyStd and AssignStd set the fields silently and leave any notification to their caller.
const char* const KWO_ICInfo[kKWOListKinds] = {"KWOIML30", "KWOBML30", "KWOWVL30", "KWOSLL30", "KWOGLL50", "KWOIML30"};
const char* const KWOICEXTENSION[kKWOListKinds] = {"iml", "bml", "wvl", "sll", "gll", "iml"};
// These are the suffixes of single items, not of list files: a bitmap list is stored as "bml", one
// of its items as "bmp".
const char* const KWOICItemExtension[kKWOListKinds] = {"iml", "bmp", "wav", "txt", "*", "bmp"};
const char* const KWOListTypeNames[kKWOListKinds] = {"TKWOImageList",  "TKWOBitmapList",  "TKWOWaveList",
                                                     "TKWOStringList", "TKWOGenericList", "TKWOImageListItem"};

namespace {

// A kind outside the tables gives an empty string instead of reading past their end.
AnsiString tableEntry(const char* const* table, TKWOListItemClassType kind) {
  return kind >= 0 && kind < kKWOListKinds ? AnsiString(table[kind]) : AnsiString();
}

// An empty suffix stays empty, so an unknown kind does not end up as a lone dot.
AnsiString withDot(const AnsiString& suffix, bool dot) { return dot && !suffix.IsEmpty() ? "." + suffix : suffix; }

}  // namespace

AnsiString KWOICGetSuffix(TKWOListItemClassType kind, bool dot) {
  return withDot(tableEntry(KWOICEXTENSION, kind), dot);
}

AnsiString KWOICGetItemSuffix(TKWOListItemClassType kind, bool dot) {
  return withDot(tableEntry(KWOICItemExtension, kind), dot);
}

AnsiString KWOListGetTypeName(TKWOListItemClassType kind) { return tableEntry(KWOListTypeNames, kind); }

// The result is the colour count that the image-list item hands to stWriteBitmap; formats without
// a fixed count here give -1.
int KWOPixelFormatColors(TKWOSavePixelFormat format) {
  switch (format) {
    case spfMono: return 2;
    case spf4bit: return 16;
    case spf8bit: return 256;
    case spf16bit: return 65536;
    default: return -1;
  }
}

// One bit per format, so the result can be combined with the item flags. Formats without a bit
// give 0 and therefore read back as spfDefault.
std::uint8_t KWOPixelFormatFlags(TKWOSavePixelFormat format) {
  switch (format) {
    case spfMono: return 0x10;
    case spf4bit: return 0x20;
    case spf8bit: return 0x40;
    case spf16bit: return 0x80;
    default: return 0;
  }
}

// The lowest format bit wins when several are set: 0x30 is read as spfMono.
TKWOSavePixelFormat KWOPixelFormatOfFlags(std::uint8_t flags) {
  if (flags & 0x10) return spfMono;
  if (flags & 0x20) return spf4bit;
  if (flags & 0x40) return spf8bit;
  if (flags & 0x80) return spf16bit;
  return spfDefault;
}

// ---------------------------------------------------------------------------------------------
// TKWOListItem
// ---------------------------------------------------------------------------------------------

void TKWOListItem::Publish(TPublisher<TKWOListItem>& p) {
  p.Property("Compressed", &TKWOListItem::Compressed, &TKWOListItem::SetCompressed).Default(false);
  p.Property("Description", &TKWOListItem::Description, &TKWOListItem::SetDescription);
  p.Property("Ident", &TKWOListItem::Ident, &TKWOListItem::SetIdent).Default(0);
}

TKWOListItem::TKWOListItem(TComponent* owner) : TKWOCustomComponent(owner) {}

void TKWOListItem::ReadState(TReader* reader) {
  TKWOCustomComponent::ReadState(reader);
  // An item read as a child of a list adds itself to that list. With any other parent, or none,
  // the cast gives null and the item stays on its own.
  if (auto* list = dynamic_cast<IKWOListItemOwner*>(reader->Parent())) list->AddListItem(this);
}

bool TKWOListItem::GetEmpty() { return false; }
void TKWOListItem::ReadData(TStream*) {}
// The base item stores nothing, not even the flag byte; derived classes call WriteStd themselves.
void TKWOListItem::WriteData(TStream*) {}
void TKWOListItem::FreeData() {}

std::uint8_t TKWOListItem::WriteFlag() {
  std::uint8_t flags = 0;
  if (compressed_) flags |= kKWOItemCompressed;
  if (!description_.IsEmpty()) flags |= kKWOItemDescription;
  if (ident_ != 0) flags |= kKWOItemIdent;
  return flags;
}

void TKWOListItem::WriteStd(TStream* stream) {
  // The flags are fetched once, so the byte written and the fields that follow it cannot disagree.
  const std::uint8_t flags = WriteFlag();
  stWriteByte(stream, flags);
  if (flags & kKWOItemDescription) stWriteString(stream, description_);
  if (flags & kKWOItemIdent) stWriteInteger(stream, ident_);
}

// Fields are read strictly by the flags, description before ident. The ident loses its upper bits:
// a stored 65537 comes back as 1.
TKWOListItemHeader KWOReadListItemHeader(TStream* stream) {
  TKWOListItemHeader header;
  header.Flags = stReadByte(stream);
  if (header.Flags & kKWOItemDescription) header.Description = stReadString(stream);
  // Stored in 4 bytes, kept in 16 bits.
  if (header.Flags & kKWOItemIdent) header.Ident = static_cast<std::uint16_t>(stReadInteger(stream));
  return header;
}

// Returns the whole flag byte so that a caller can also evaluate bits that ApplyStd ignores, such
// as the pixel format.
std::uint8_t TKWOListItem::ReadStd(TStream* stream) {
  const TKWOListItemHeader header = KWOReadListItemHeader(stream);
  ApplyStd(header);
  return header.Flags;
}

void TKWOListItem::ApplyStd(const TKWOListItemHeader& header) {
  compressed_ = (header.Flags & kKWOItemCompressed) != 0;
  description_ = header.Description;
  ident_ = header.Ident;
}

IKWOListItemOwner* TKWOListItem::ListOwner() const { return dynamic_cast<IKWOListItemOwner*>(Owner()); }

void TKWOListItem::Change() {
  TKWOCustomComponent::Change();
  // The owner is looked up at every change. An item without an owner, or whose owner is not a
  // list, skips this step.
  if (IKWOListItemOwner* list = ListOwner()) list->UpdateListItem(this);
}

int TKWOListItem::GetIndex() {
  IKWOListItemOwner* list = ListOwner();
  // -1 stands for an item that belongs to no list.
  return list ? list->IndexOfListItem(this) : -1;
}

void TKWOListItem::AssignStd(TKWOListItem* source) {
  compressed_ = source->compressed_;
  description_ = source->description_;
  ident_ = source->ident_;
}

void TKWOListItem::SetDescription(const AnsiString& description) {
  // Setting the same value again returns early, so the list is not told of a change that did not
  // happen; the other setters do the same.
  if (description == description_) return;
  description_ = description;
  Change();
}

void TKWOListItem::SetIdent(std::uint16_t ident) {
  if (ident == ident_) return;
  ident_ = ident;
  Change();
}

void TKWOListItem::SetCompressed(bool compressed) {
  if (compressed == compressed_) return;
  compressed_ = compressed;
  Change();
}
