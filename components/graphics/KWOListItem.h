// The list item model shared by the library's lists (image lists, bitmap lists, wave lists,
// string lists and the generic kind): TKWOListItem with its common stored header, the kinds of
// list with their file headers, suffixes and type names, and the sources an item's data may come
// from.
//
// The common item header, the first bytes of every item in list files and list streams:
//
//   1 byte   flags: 0x01 compressed, 0x02 a description follows, 0x04 an ident follows,
//            0x08 the item's value follows (items that have one), 0x10/0x20/0x40/0x80 the pixel
//            format (mono, 4, 8, 16 bits; none: the image's own)
//   1 byte   description length L (with 0x02), then L 8-bit characters
//   4 bytes  ident, little-endian (with 0x04); the item keeps its low 16 bits
//
// A description longer than 255 characters is stored cut to its first 255. A header that ends
// early raises EReadError.
//
// An item lives in a list that owns it (a container or an image store): the owner implements
// IKWOListItemOwner, through which an item knows its index, joins the list when a form file
// reads it, and tells the list of its changes.
#pragma once

#include "components/runtime/KWOObject.h"

#include <cstdint>

KESTRUM_ENUM(TKWOListItemClassType, icImageList, icBitmap, icWave, icStringList, icGeneric, icImageListItem, icInvalid)
KESTRUM_ENUM(TKWOContainerSource, sdComponent, sdFile, sdAppResource, sdLibResource, sdPath)
KESTRUM_ENUM(TKWOSavePixelFormat, spfDefault, spfMono, spf4bit, spf8bit, spf16bit)

// Per kind (icImageList .. icImageListItem): the 8-character header of its list files, the
// suffix of its list files, the suffix of one item's file and the name of its list class.
inline constexpr int kKWOListKinds = 6;
extern const char* const KWO_ICInfo[kKWOListKinds];
extern const char* const KWOICEXTENSION[kKWOListKinds];
extern const char* const KWOICItemExtension[kKWOListKinds];
extern const char* const KWOListTypeNames[kKWOListKinds];
// The header length byte that starts every list file.
inline constexpr std::uint8_t kKWOListHeaderLength = 8;

// The suffixes, with a leading "." when withDot and the suffix is not empty; icInvalid gives "".
AnsiString KWOICGetSuffix(TKWOListItemClassType kind, bool withDot);
AnsiString KWOICGetItemSuffix(TKWOListItemClassType kind, bool withDot);
// The list class's name ("TKWOImageList"); icInvalid gives "".
AnsiString KWOListGetTypeName(TKWOListItemClassType kind);

// The colour count a pixel format is stored with: -1 (keep the image's own), 2, 16, 256, 65536.
int KWOPixelFormatColors(TKWOSavePixelFormat format);

// Flags of the common item header.
inline constexpr std::uint8_t kKWOItemCompressed = 0x01;
inline constexpr std::uint8_t kKWOItemDescription = 0x02;
inline constexpr std::uint8_t kKWOItemIdent = 0x04;
inline constexpr std::uint8_t kKWOItemData = 0x08;
// The pixel-format bits of a format (0 for spfDefault), and the format of a flags byte: the
// first bit found in the order 0x10, 0x20, 0x40, 0x80.
std::uint8_t KWOPixelFormatFlags(TKWOSavePixelFormat format);
TKWOSavePixelFormat KWOPixelFormatOfFlags(std::uint8_t flags);

class TKWOListItem;

// The common header as read, before it is applied to an item.
struct TKWOListItemHeader {
  std::uint8_t Flags = 0;
  AnsiString Description;
  std::uint16_t Ident = 0;
};
// Reads a common header; one that ends early raises EReadError.
TKWOListItemHeader KWOReadListItemHeader(TStream* stream);

// What a list that owns items answers them.
class IKWOListItemOwner {
public:
  // The item's position in the list, or -1.
  virtual int IndexOfListItem(TKWOListItem* item) = 0;
  // A form file has read an item into this list (owned by it): it joins the list at its end.
  virtual void AddListItem(TKWOListItem* item) = 0;
  // The item changed: the list fires its change event with the item as the sender.
  virtual void UpdateListItem(TKWOListItem* item) = 0;

protected:
  ~IKWOListItemOwner() = default;
};

class TKWOListItem : public TKWOCustomComponent {
  KESTRUM_CLASS(TKWOListItem, TKWOCustomComponent)

public:
  explicit TKWOListItem(TComponent* owner);

  // Reads the item's properties and data from a form file; then, when the reader is filling a
  // list (IKWOListItemOwner), the item joins it.
  void ReadState(TReader* reader) override;
  // Whether the item holds no value; the base item never does.
  virtual bool GetEmpty();
  // The item's stored form (the base has none; the derived items start with the common header).
  virtual void ReadData(TStream* stream);
  virtual void WriteData(TStream* stream);
  // The flags byte of the common header: compressed, description, ident (derived items add their
  // own bits).
  virtual std::uint8_t WriteFlag();
  // Empties the item's value (the base has none).
  virtual void FreeData();

  void LoadFromStream(TStream* stream) { ReadData(stream); }
  void SaveToStream(TStream* stream) { WriteData(stream); }

  // The common header: WriteStd writes flags (WriteFlag), description and ident; ReadStd reads
  // them into the item and returns the flags byte. An item whose value may fail to read reads
  // the header with KWOReadListItemHeader and applies it (ApplyStd) once the value is read, so
  // that a bad item is left as it was.
  void WriteStd(TStream* stream);
  std::uint8_t ReadStd(TStream* stream);
  void ApplyStd(const TKWOListItemHeader& header);

  // The component change notification, then the owning list's UpdateListItem.
  void Change() override;
  // The item's index in the list that owns it, -1 when none does.
  int GetIndex();
  // Copies Compressed, Description and Ident.
  void AssignStd(TKWOListItem* source);
  // The owning list, or null.
  IKWOListItemOwner* ListOwner() const;

  const AnsiString& Description() const { return description_; }
  void SetDescription(const AnsiString& description);
  std::uint16_t Ident() const { return ident_; }
  void SetIdent(std::uint16_t ident);
  bool Compressed() const { return compressed_; }
  void SetCompressed(bool compressed);

private:
  AnsiString description_;
  std::uint16_t ident_ = 0;
  bool compressed_ = false;
};
