// The library's image stores: TKWOCustomImageList, a class-library image list (so that any image-list
// property accepts it) that owns list items and answers thirteen image operations by list index and
// item index, and its four stores:
//   TKWOImageList           items of TKWOImageListItem (strips of equally sized images);
//   TKWOBitmapList          items of TKWOBitmapListItem (one bitmap each);
//   TKWOGraphicList         a collection of named pictures of any graphic class;
//   TKWOImageListConnector  a collection of references to class-library image lists.
// The KWOIML bridge routines at the end let controls use a library store or a plain class-library
// image list through one call.
//
// A list index out of range gives each operation's neutral value (see each store); SetIndex beyond
// the items raises EInvalidGraphicOperation "List index out of bounds (%d)". The change notification
// (OnChange and the change links) runs after every structural change, unless updating or loading.
#pragma once

#include "classlib/visual/Graphics.h"
#include "classlib/visual/ImgList.h"
#include "components/graphics/KWOBitmapListItem.h"
#include "components/graphics/KWOImageListItemWindows.h"
#include "components/graphics/KWOListItem.h"
#include "components/runtime/KWOShell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TKWOCustomImageList : public TCustomImageList, public IKWOListItemOwner {
  KESTRUM_CLASS(TKWOCustomImageList, TCustomImageList)

public:
  using TItemClass = std::function<TKWOListItem*(TComponent* owner)>;

  explicit TKWOCustomImageList(TComponent* owner);
  ~TKWOCustomImageList() override;

  // From a store of this class or of a class related to it by inheritance: Clear, DefaultCompressed,
  // the items (AddList), in one update; otherwise the class library's assignment.
  void Assign(TPersistent* source) override;
  // "Left" and "Top": the 16-bit design position of the non-visual component.
  void DefineProperties(TFiler* filer) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildOwner() override { return this; }

  // ---- List operations ----
  virtual int GetCount() { return static_cast<int>(items_.size()); }
  virtual bool GetEmpty() { return items_.empty(); }
  // The item at index, or null.
  virtual TKWOListItem* GetItem(int index);
  // A null item becomes a new one of the item class, owned by the list; returns its index.
  int Add(TKWOListItem* item);
  void Insert(int index, TKWOListItem* item);
  // The class library's Add and Insert of a bitmap and mask stay callable beside them.
  using TCustomImageList::Add;
  using TCustomImageList::Insert;
  // Frees the item (nothing for a bad index).
  void Delete(int index) override;
  void Clear() override;
  void Move(int from, int to) override;
  // A new item of this list's class for each of other's, assigned from it.
  void AddList(TKWOCustomImageList* other);
  int IndexOf(TKWOListItem* item) const;
  // The first item whose Description is name, or null.
  TKWOListItem* GetItemByName(const AnsiString& name);

  // ---- List streams and files (KWOImageListStreamsWindows.cpp; the bytes of KWOListFile.h) ----

  // The list body read into the list (its items replaced; a bad body raises EReadError and leaves
  // the list as it was), and written.
  virtual void ReadStream(TStream* stream, bool withIndex);
  virtual void WriteStream(TStream* stream, bool withIndex);
  void LoadFromStream(TStream* stream) { ReadStream(stream, false); }
  void SaveToStream(TStream* stream) { WriteStream(stream, false); }
  // A list file of the list's kind; another kind raises Exception "Cannot open file %s: <class name>".
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName);

  int Index() const { return index_; }
  void SetIndex(int value);
  bool DefaultCompressed() const { return defaultCompressed_; }
  void SetDefaultCompressed(bool value) { defaultCompressed_ = value; }
  TKWOContainerSource Source() const { return source_; }
  // A new source frees the items' data (unless loading), so that it is loaded again from it.
  void SetSource(TKWOContainerSource value);
  TKWOPathPrefix Prefix() const { return prefix_; }
  void SetPrefix(TKWOPathPrefix value);
  const AnsiString& FileName() const { return fileName_; }
  void SetFileName(const AnsiString& value) { fileName_ = value; }
  TKWOListItemClassType ListKind() const { return listKind_; }

  // Nesting updates; at 0 with notify, the change notification.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate(bool notify);
  bool IsUpdating() const { return updateCount_ > 0; }

  // ---- Image operations (abstract here: EAbstractError) ----
  virtual TCanvas* BmpCanvas(int listIndex);
  virtual TRect ItemRect(int listIndex, int itemIndex);
  // kind 0: width, 1: height; 0 for any other kind or a bad list index.
  virtual int Dimensions(int listIndex, std::uint8_t kind);
  virtual int ItemCount(int listIndex);
  virtual bool IsValidItem(int listIndex, int itemIndex);
  // Copies the image into bitmap (nothing for a null bitmap).
  virtual void GetBitmapItem(int listIndex, int itemIndex, TBitmap* bitmap);
  virtual bool Masked(int listIndex);
  virtual HPALETTE Palette(int listIndex);
  virtual TColor TransparentColor(int listIndex, int itemIndex);
  virtual TColor GetColorAtPoint(TPoint point, int listIndex, int itemIndex);
  virtual void Draw(TCanvas* canvas, int x, int y, int listIndex, int itemIndex);
  // Returns what was painted (empty when nothing was).
  virtual TRect DrawExt(TCanvas* canvas, const TRect& rect, unsigned mode, int listIndex, int itemIndex);
  virtual void ClipDraw(TCanvas* canvas, const TRect& rect, unsigned mode, std::uint32_t offset, TColor color,
                        int listIndex, int itemIndex);
  using TCustomImageList::Draw;
  using TCustomImageList::Masked;

  // IKWOListItemOwner
  int IndexOfListItem(TKWOListItem* item) override { return IndexOf(item); }
  void AddListItem(TKWOListItem* item) override;
  void UpdateListItem(TKWOListItem* item) override;

protected:
  // OnChange and the change links, unless updating or loading.
  void Change() override;
  bool Loading() const { return ComponentState().Contains(csLoading); }
  void setItemClass(TItemClass itemClass, TKWOListItemClassType kind) {
    itemClass_ = std::move(itemClass);
    listKind_ = kind;
  }

  std::vector<TKWOListItem*> items_;  // owned

private:
  void readLeft(TReader* reader);
  void writeLeft(TWriter* writer);
  void readTop(TReader* reader);
  void writeTop(TWriter* writer);

  std::int16_t updateCount_ = 0;
  bool defaultCompressed_ = false;
  TKWOPathPrefix prefix_ = ppProgram;
  TKWOContainerSource source_ = sdComponent;
  AnsiString fileName_;
  TItemClass itemClass_;
  TKWOListItemClassType listKind_ = icInvalid;
  int index_ = 0;
  std::int16_t left_ = 0;
  std::int16_t top_ = 0;
};

// Image-list items; the operations answer for the item at the list index.
class TKWOImageList : public TKWOCustomImageList {
  KESTRUM_CLASS(TKWOImageList, TKWOCustomImageList)

public:
  explicit TKWOImageList(TComponent* owner);

  // From another image list: the items, DefaultCompressed and DefaultPixelFormat in one update;
  // the index becomes 0.
  void Assign(TPersistent* source) override;
  TKWOSavePixelFormat DefaultPixelFormat() const { return defaultPixelFormat_; }
  void SetDefaultPixelFormat(TKWOSavePixelFormat value) { defaultPixelFormat_ = value; }
  // The item at Index, by position, by description (null when none).
  TKWOImageListItem* GetList();
  TKWOImageListItem* GetArrayItem(int index);
  TKWOImageListItem* GetArrayNameItem(const AnsiString& name);

  TCanvas* BmpCanvas(int listIndex) override;
  TRect ItemRect(int listIndex, int itemIndex) override;
  int Dimensions(int listIndex, std::uint8_t kind) override;
  int ItemCount(int listIndex) override;
  bool IsValidItem(int listIndex, int itemIndex) override;
  void GetBitmapItem(int listIndex, int itemIndex, TBitmap* bitmap) override;
  bool Masked(int listIndex) override;
  HPALETTE Palette(int listIndex) override;
  TColor TransparentColor(int listIndex, int itemIndex) override;
  TColor GetColorAtPoint(TPoint point, int listIndex, int itemIndex) override;
  void Draw(TCanvas* canvas, int x, int y, int listIndex, int itemIndex) override;
  TRect DrawExt(TCanvas* canvas, const TRect& rect, unsigned mode, int listIndex, int itemIndex) override;
  void ClipDraw(TCanvas* canvas, const TRect& rect, unsigned mode, std::uint32_t offset, TColor color, int listIndex,
                int itemIndex) override;
  using TCustomImageList::Draw;
  using TCustomImageList::Masked;

private:
  TKWOSavePixelFormat defaultPixelFormat_ = spfDefault;
};

// Bitmap items; an item's one image is the whole bitmap.
class TKWOBitmapList : public TKWOCustomImageList {
  KESTRUM_CLASS(TKWOBitmapList, TKWOCustomImageList)

public:
  explicit TKWOBitmapList(TComponent* owner);

  // From another bitmap list: the items, DefaultCompressed and DefaultPixelFormat in one update.
  void Assign(TPersistent* source) override;
  TKWOSavePixelFormat DefaultPixelFormat() const { return defaultPixelFormat_; }
  void SetDefaultPixelFormat(TKWOSavePixelFormat value) { defaultPixelFormat_ = value; }
  // The bitmap of the item at Index (null when none).
  TBitmap* GetBitmap();
  TKWOBitmapListItem* GetArrayItem(int index);

  TCanvas* BmpCanvas(int listIndex) override;
  TRect ItemRect(int listIndex, int itemIndex) override;
  int Dimensions(int listIndex, std::uint8_t kind) override;
  int ItemCount(int listIndex) override;
  bool IsValidItem(int listIndex, int itemIndex) override;
  void GetBitmapItem(int listIndex, int itemIndex, TBitmap* bitmap) override;
  bool Masked(int listIndex) override;
  HPALETTE Palette(int listIndex) override;
  TColor TransparentColor(int listIndex, int itemIndex) override;
  TColor GetColorAtPoint(TPoint point, int listIndex, int itemIndex) override;
  void Draw(TCanvas* canvas, int x, int y, int listIndex, int itemIndex) override;
  TRect DrawExt(TCanvas* canvas, const TRect& rect, unsigned mode, int listIndex, int itemIndex) override;
  void ClipDraw(TCanvas* canvas, const TRect& rect, unsigned mode, std::uint32_t offset, TColor color, int listIndex,
                int itemIndex) override;
  using TCustomImageList::Draw;
  using TCustomImageList::Masked;

private:
  TBitmap* bitmapOf(int listIndex);
  TKWOSavePixelFormat defaultPixelFormat_ = spfDefault;
};

// ---- The collection stores ----

class TKWOGraphicListItem : public TCollectionItem {
public:
  explicit TKWOGraphicListItem(TCollection* collection);
  ~TKWOGraphicListItem() override;
  void Assign(TPersistent* source) override;
  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& name);
  TPicture* Picture() const { return picture_.get(); }
  void SetPicture(TPicture* picture);

private:
  void pictureChanged(TObject*) { Changed(false); }
  AnsiString name_;
  std::unique_ptr<TPicture> picture_;
};

class TKWOGraphicListItems : public TOwnedCollection {
public:
  explicit TKWOGraphicListItems(TPersistent* owner);
  TKWOGraphicListItem* Items(int index) const { return static_cast<TKWOGraphicListItem*>(TCollection::Items(index)); }

protected:
  void Update(TCollectionItem* item) override;
};

// Named pictures; the list index selects a picture.
class TKWOGraphicList : public TKWOCustomImageList {
  KESTRUM_CLASS(TKWOGraphicList, TKWOCustomImageList)

public:
  explicit TKWOGraphicList(TComponent* owner);
  ~TKWOGraphicList() override;

  TKWOGraphicListItems* Graphics() const { return graphics_.get(); }
  int GetCount() override { return graphics_->Count(); }
  bool GetEmpty() override { return graphics_->Count() == 0; }
  // One stand-alone item, its Description the picture's name (null for a bad index).
  TKWOListItem* GetItem(int index) override;

  TCanvas* BmpCanvas(int listIndex) override;
  TRect ItemRect(int listIndex, int itemIndex) override;
  int Dimensions(int listIndex, std::uint8_t kind) override;
  int ItemCount(int listIndex) override;
  bool IsValidItem(int listIndex, int itemIndex) override;
  void GetBitmapItem(int listIndex, int itemIndex, TBitmap* bitmap) override;
  bool Masked(int listIndex) override;
  HPALETTE Palette(int listIndex) override;
  TColor TransparentColor(int listIndex, int itemIndex) override;
  TColor GetColorAtPoint(TPoint point, int listIndex, int itemIndex) override;
  void Draw(TCanvas* canvas, int x, int y, int listIndex, int itemIndex) override;
  TRect DrawExt(TCanvas* canvas, const TRect& rect, unsigned mode, int listIndex, int itemIndex) override;
  void ClipDraw(TCanvas* canvas, const TRect& rect, unsigned mode, std::uint32_t offset, TColor color, int listIndex,
                int itemIndex) override;
  using TCustomImageList::Draw;
  using TCustomImageList::Masked;

private:
  friend class TKWOGraphicListItems;
  TGraphic* graphicOf(int listIndex);
  std::unique_ptr<TKWOGraphicListItems> graphics_;
  std::unique_ptr<TKWOListItem> item_;
};

class TKWOBorImageListItem : public TCollectionItem {
public:
  explicit TKWOBorImageListItem(TCollection* collection);
  ~TKWOBorImageListItem() override;
  void Assign(TPersistent* source) override;
  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& name);
  TCustomImageList* ImageList() const { return imageList_; }
  // Refers to a class-library image list; its changes are this item's.
  void SetImageList(TCustomImageList* list);

private:
  friend class TKWOImageListConnector;
  void listChanged(TObject*) { Changed(false); }
  AnsiString name_;
  TCustomImageList* imageList_ = nullptr;
  std::unique_ptr<TChangeLink> link_;
};

class TKWOBorImageListItems : public TOwnedCollection {
public:
  explicit TKWOBorImageListItems(TPersistent* owner);
  TKWOBorImageListItem* Items(int index) const { return static_cast<TKWOBorImageListItem*>(TCollection::Items(index)); }

protected:
  void Update(TCollectionItem* item) override;
};

// References to class-library image lists; the list index selects a list.
class TKWOImageListConnector : public TKWOCustomImageList {
  KESTRUM_CLASS(TKWOImageListConnector, TKWOCustomImageList)

public:
  explicit TKWOImageListConnector(TComponent* owner);
  ~TKWOImageListConnector() override;

  TKWOBorImageListItems* ImageLists() const { return imageLists_.get(); }
  int GetCount() override { return imageLists_->Count(); }
  bool GetEmpty() override { return imageLists_->Count() == 0; }
  TKWOListItem* GetItem(int index) override;
  // A removed image list is forgotten by the items that refer to it.
  void Notification(TComponent* component, TOperation operation) override;

  TCanvas* BmpCanvas(int listIndex) override;
  TRect ItemRect(int listIndex, int itemIndex) override;
  int Dimensions(int listIndex, std::uint8_t kind) override;
  int ItemCount(int listIndex) override;
  bool IsValidItem(int listIndex, int itemIndex) override;
  void GetBitmapItem(int listIndex, int itemIndex, TBitmap* bitmap) override;
  bool Masked(int listIndex) override;
  HPALETTE Palette(int listIndex) override;
  TColor TransparentColor(int listIndex, int itemIndex) override;
  TColor GetColorAtPoint(TPoint point, int listIndex, int itemIndex) override;
  void Draw(TCanvas* canvas, int x, int y, int listIndex, int itemIndex) override;
  TRect DrawExt(TCanvas* canvas, const TRect& rect, unsigned mode, int listIndex, int itemIndex) override;
  void ClipDraw(TCanvas* canvas, const TRect& rect, unsigned mode, std::uint32_t offset, TColor color, int listIndex,
                int itemIndex) override;
  using TCustomImageList::Draw;
  using TCustomImageList::Masked;

private:
  friend class TKWOBorImageListItems;
  friend class TKWOBorImageListItem;
  TCustomImageList* listOf(int listIndex);
  std::unique_ptr<TKWOBorImageListItems> imageLists_;
  std::unique_ptr<TKWOListItem> item_;
};

// ---- Bridges: any class-library image list or library store ----

// True for a list that is neither a TKWOImageList nor a TKWOImageListConnector (null: false).
bool KWOIsSingleItemImageList(TCustomImageList* list);
bool KWOIsCollectionImageList(TCustomImageList* list);

TColor KWOIMLGetColorAtPoint(TCustomImageList* list, TPoint point, int listIndex, int itemIndex);
void KWOIMLClipDraw(TCanvas* canvas, const TRect& rect, unsigned mode, std::uint32_t offset, TColor color,
                    TCustomImageList* list, int listIndex, int itemIndex);
TRect KWOIMLDrawExt(TCanvas* canvas, const TRect& rect, unsigned mode, TCustomImageList* list, int listIndex,
                    int itemIndex);
TColor KWOIMLTransparentColor(TCustomImageList* list, int listIndex, int itemIndex);
HPALETTE KWOIMLPalette(TCustomImageList* list, int listIndex);
// Whether the item exists: a store's IsValidItem; for a class-library list, 0 <= itemIndex < its count
// (its one list, whatever listIndex says); false for no list.
bool KWOIMLIsValidItem(TCustomImageList* list, int listIndex, int itemIndex);
void KWOIMLItemBitmap(TCustomImageList* list, int listIndex, int itemIndex, TBitmap* bitmap);
void KWOIMLItemIcon(TCustomImageList* list, int listIndex, int itemIndex, TIcon* icon);
int KWOIMLItemWidth(TCustomImageList* list, int listIndex);
int KWOIMLItemHeight(TCustomImageList* list, int listIndex);
TRect KWOIMLItemRect(TCustomImageList* list, int listIndex, int itemIndex);
int KWOIMLCount(TCustomImageList* list, int listIndex);
bool KWOIMLMasked(TCustomImageList* list, int listIndex);
