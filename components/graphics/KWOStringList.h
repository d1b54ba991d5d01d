// The string list: a list container (KWOCustomContainer.h) of string-list items, kept in
// "KWOSLL30" list files; the source list of the library's auto-completion.
//
// A string-list item's stored form: the common item header (KWOListItem.h) with 0x08 when the item
// has strings, then, with 0x08, the strings (stWriteStringList, compressed as the item is). Form
// files keep it as the binary property "Internal".
#pragma once

#include "components/graphics/KWOCustomContainer.h"

#include <memory>

class TKWOStringListItem : public TKWOListItem {
  KESTRUM_CLASS(TKWOStringListItem, TKWOListItem)

public:
  explicit TKWOStringListItem(TComponent* owner);
  ~TKWOStringListItem() override;

  // From a string list: its strings; from another string-list item: the common fields and the
  // strings.
  void Assign(TPersistent* source) override;
  void DefineProperties(TFiler* filer) override;
  bool GetEmpty() override { return list_->Count() == 0; }
  void ReadData(TStream* stream) override;
  void WriteData(TStream* stream) override;
  std::uint8_t WriteFlag() override;
  void FreeData() override { list_->Clear(); }

  TStringList* List() const { return list_.get(); }
  // Copies the strings.
  void SetList(TStrings* strings) { list_->Assign(strings); }

private:
  void listChanged(TObject*) { Change(); }

  std::unique_ptr<TStringList> list_;
};

class TKWOStringList : public TKWOCustomContainer {
  KESTRUM_CLASS(TKWOStringList, TKWOCustomContainer)

public:
  // Items of class TKWOStringListItem, kind icStringList.
  explicit TKWOStringList(TComponent* owner);

  TKWOStringListItem* GetArrayItem(int index) { return static_cast<TKWOStringListItem*>(GetItem(index)); }
  TKWOStringListItem* GetArrayNameItem(const AnsiString& name) {
    return static_cast<TKWOStringListItem*>(GetItemByName(name));
  }
};
