// The string list and its items.
#include "components/graphics/KWOStringList.h"

#include "classlib/core/Streaming.h"
#include "components/graphics/KWOStreamUtils.h"

// Keeps a list of strings as a list item that reports edits of its strings as its own change. Its
// stored form is the common header, whose flags say whether strings follow and whether they are
// compressed, and then the strings; reading relies on those flags alone.
void TKWOStringListItem::Publish(TPublisher<TKWOStringListItem>&) {}

TKWOStringListItem::TKWOStringListItem(TComponent* owner)
    : TKWOListItem(owner), list_(std::make_unique<TStringList>()) {
  list_->OnChange = TNotifyEvent(this, &TKWOStringListItem::listChanged);
}

// Unhooked first, so that nothing the list does while being destroyed calls back into a
// half-destroyed item.
TKWOStringListItem::~TKWOStringListItem() { list_->OnChange = nullptr; }

void TKWOStringListItem::Assign(TPersistent* source) {
  if (auto* strings = dynamic_cast<TStrings*>(source)) {
    list_->Assign(strings);
    return;
  }
  if (auto* item = dynamic_cast<TKWOStringListItem*>(source)) {
    AssignStd(item);
    list_->Assign(item->list_.get());
    return;
  }
  TKWOListItem::Assign(source);
}

void TKWOStringListItem::DefineProperties(TFiler* filer) {
  TKWOListItem::DefineProperties(filer);
  filer->DefineBinaryProperty("Internal", TStreamProc(this, &TKWOStringListItem::ReadData),
                              TStreamProc(this, &TKWOStringListItem::WriteData), true);
}

std::uint8_t TKWOStringListItem::WriteFlag() { return TKWOListItem::WriteFlag() | (GetEmpty() ? 0 : kKWOItemData); }

void TKWOStringListItem::WriteData(TStream* stream) {
  WriteStd(stream);
  if (!GetEmpty()) stWriteStringList(stream, list_.get(), Compressed());
}

void TKWOStringListItem::ReadData(TStream* stream) {
  const TKWOListItemHeader header = KWOReadListItemHeader(stream);
  // Read into a temporary list: if the stream raises, the item keeps its fields and strings.
  // Without the data flag the list stays empty, and assigning it clears the old strings.
  TStringList list;
  if (header.Flags & kKWOItemData) stReadStringList(stream, &list, (header.Flags & kKWOItemCompressed) != 0);
  ApplyStd(header);
  list_->Assign(&list);
}

void TKWOStringList::Publish(TPublisher<TKWOStringList>&) {}

TKWOStringList::TKWOStringList(TComponent* owner) : TKWOCustomContainer(owner) {
  SetItemClass(TKWOStringListItem::StaticClass(), icStringList);
  KWORegisterListItemClass(icStringList, TKWOStringListItem::StaticClass());
}
