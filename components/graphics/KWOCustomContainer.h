// TKWOCustomContainer: the generic list container, a controller that owns an ordered list of list
// items of one class and keeps them in list files and list streams (KWOListFile.h). The wave list
// and the string list derive from it.
//
// Items are components owned by the container; form files store them as its children. Every
// change of the list (and of an item, with the item as the sender) ends in the container's change
// notification, which is silent while the container is updating or loading.
//
// Items of a container whose source is not sdComponent have their data in a file or a resource,
// loaded when first asked for (TKWOBitmapListItem::Bitmap); changing the source frees every
// item's data so that the next access loads it from the new source.
#pragma once

#include "components/graphics/KWOBaseController.h"
#include "components/graphics/KWOListFile.h"
#include "components/graphics/KWOListItem.h"
#include "components/runtime/KWOShell.h"

#include <vector>

class TKWOCustomContainer : public TKWOBaseController, public IKWOListItemOwner {
  KESTRUM_CLASS(TKWOCustomContainer, TKWOBaseController)

public:
  // Items of class TKWOListItem, kind icGeneric, source sdComponent, prefix ppProgram.
  explicit TKWOCustomContainer(TComponent* owner);
  ~TKWOCustomContainer() override;

  // From another container: DefaultCompressed and a copy of each item (made of this list's item
  // class, assigned from the source's).
  void Assign(TPersistent* source) override;

  virtual int GetCount();
  virtual bool GetEmpty();
  // The item at index; a bad index raises EListError.
  virtual TKWOListItem* GetItem(int index);
  // The list body (KWOListFile.h) read into the container (its items replaced; a bad body raises
  // EReadError and leaves the container as it was), and written.
  virtual void ReadData(TStream* stream, bool withIndex);
  virtual void WriteData(TStream* stream, bool withIndex);

  // Appends item (null: a new item of the item class); the container owns it from then on.
  // Returns its index.
  int Add(TKWOListItem* item = nullptr);
  // At index (clamped to 0..Count).
  void Insert(int index, TKWOListItem* item = nullptr);
  // Frees the item at index (nothing for a bad index).
  void Delete(int index);
  void Clear();
  // Nothing when the two are equal or either is bad.
  void Move(int curIndex, int newIndex);
  // A new item of this list's class for each of other's, assigned from it.
  void AddList(TKWOCustomContainer* other);
  int IndexOf(TKWOListItem* item) const;
  // The first item whose Description is name, or null.
  TKWOListItem* GetItemByName(const AnsiString& name);

  // The list stream without offsets.
  void LoadFromStream(TStream* stream) { ReadData(stream, false); }
  void SaveToStream(TStream* stream) { WriteData(stream, false); }
  // A list file of the container's kind; another kind raises Exception
  // "Cannot open file %s: <class name>".
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName);

  // Fires the change notification with the item as the sender.
  void Update(TKWOListItem* item);

  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildOwner() override { return this; }
  void Notification(TComponent* component, TOperation operation) override;

  bool DefaultCompressed() const { return defaultCompressed_; }
  void SetDefaultCompressed(bool compressed);
  TKWOPathPrefix Prefix() const { return prefix_; }
  void SetPrefix(TKWOPathPrefix prefix);
  TKWOContainerSource Source() const { return source_; }
  void SetSource(TKWOContainerSource source);
  const AnsiString& FileName() const { return fileName_; }
  void SetFileName(const AnsiString& fileName);
  TClass ItemClass() const { return itemClass_; }
  TKWOListItemClassType ListKind() const { return listKind_; }

  // IKWOListItemOwner
  int IndexOfListItem(TKWOListItem* item) override { return IndexOf(item); }
  void AddListItem(TKWOListItem* item) override { Add(item); }
  void UpdateListItem(TKWOListItem* item) override { Update(item); }

protected:
  // The class of the items Add makes (a TKWOListItem class) and the list kind; derived lists set
  // them in their constructors.
  void SetItemClass(TClass itemClass, TKWOListItemClassType kind);
  // A new item of the item class, owned by owner.
  TKWOListItem* NewItem(TComponent* owner);
  const std::vector<TKWOListItem*>& Items() const { return items_; }

private:
  void adopt(TKWOListItem* item);

  std::vector<TKWOListItem*> items_;
  TClass itemClass_;
  TKWOListItemClassType listKind_ = icGeneric;
  TKWOContainerSource source_ = sdComponent;
  TKWOPathPrefix prefix_ = ppProgram;
  AnsiString fileName_;
  bool defaultCompressed_ = false;
};

// Registers a list kind's item class with the class library's streaming, once per kind.
void KWORegisterListItemClass(TKWOListItemClassType kind, TClass itemClass);
