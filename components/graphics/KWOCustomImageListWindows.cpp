// The image stores' common part and the two stores of list items: the image list and the bitmap list
// (KWOCustomImageListWindows.h).
#include "components/graphics/KWOCustomImageListWindows.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "components/graphics/KWOCustomContainer.h"
#include "components/graphics/KWOGraphUtilsWindows.h"

#include <algorithm>

namespace {

// Marked noreturn so that the image operations below that return a value can consist of this call
// alone, with no return statement after it.
[[noreturn]] void abstractCall() { throw EAbstractError("Abstract Error"); }

// The items an image or bitmap list makes for Add(null): with the list's default compression and
// pixel format, set before the item joins the list, so that they are no changes of the list. Items
// read aside from a stream have no owner until the whole stream has been read.
template <class Item, class List>
TKWOCustomImageList::TItemClass itemsWithDefaults(List* list) {
  // The lambda keeps the list pointer, not the defaults, so each new item takes the values in
  // force when it is made. The pointer stays good because the list itself stores the lambda
  // through setItemClass.
  return [list](TComponent* owner) -> TKWOListItem* {
    // Created without an owner so that the two setters run on an item that no list knows yet;
    // ownership is given only afterwards, and only if the caller passed an owner.
    auto* item = new Item(nullptr);
    item->SetCompressed(list->DefaultCompressed());
    item->SetPixelFormat(list->DefaultPixelFormat());
    if (owner) owner->InsertComponent(item);
    return item;
  };
}

// Assign of an image or bitmap list from another of its class: the items, DefaultCompressed and
// DefaultPixelFormat in one update.
template <class List>
bool assignList(List* list, TPersistent* source) {
  // A null source or a store of another class gives false before anything has changed, and the
  // caller then chooses its own fallback.
  auto* other = dynamic_cast<List*>(source);
  if (!other) return false;
  list->BeginUpdate();
  // Runs on every way out, including an exception, so the list cannot stay stuck in the updating
  // state.
  const TScopeExit done([&] { list->EndUpdate(true); });
  // The qualified name bypasses the virtual call; a plain Assign would come back to the derived
  // Assign that called this function and recurse without end. Its own BeginUpdate and EndUpdate
  // nest inside this one (count 1, 2, 1), so the notification waits for the outer EndUpdate.
  list->TKWOCustomImageList::Assign(source);
  list->SetDefaultPixelFormat(other->DefaultPixelFormat());
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKWOCustomImageList
// ---------------------------------------------------------------------------------------------

void TKWOCustomImageList::Publish(TPublisher<TKWOCustomImageList>&) {}

TKWOCustomImageList::TKWOCustomImageList(TComponent* owner) : TCustomImageList(owner) {}

// Deletes the items directly instead of through Clear, so no change notification is sent from a
// list that is being destroyed.
TKWOCustomImageList::~TKWOCustomImageList() {
  for (TKWOListItem* item : items_) delete item;
  items_.clear();
}

void TKWOCustomImageList::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOCustomImageList*>(source);
  // The classes must lie on one line of inheritance, in either direction. Two sibling stores, such
  // as an image list and a bitmap list, are unrelated in this sense and go to the class library's
  // assignment.
  const TClass mine = ClassOf(this), theirs = other ? ClassOf(other) : nullptr;
  if (!other || !mine || !theirs || !(theirs->InheritsFrom(mine) || mine->InheritsFrom(theirs))) {
    TCustomImageList::Assign(source);
    return;
  }
  BeginUpdate();
  const TScopeExit done([&] { EndUpdate(true); });
  // Clear and AddList each end in a change, but the count raised above keeps both silent;
  // listeners get one notification, once the list is complete.
  Clear();
  // Set before AddList, because the item factory reads the list's default compression for each
  // item it makes.
  defaultCompressed_ = other->defaultCompressed_;
  AddList(other);
}

void TKWOCustomImageList::DefineProperties(TFiler* filer) {
  TCustomImageList::DefineProperties(filer);
  // The last argument says whether there is anything to store, so a position of 0 is left out of
  // the form file and reads back as the initial 0.
  filer->DefineProperty("Left", TReaderProc(this, &TKWOCustomImageList::readLeft),
                        TWriterProc(this, &TKWOCustomImageList::writeLeft), left_ != 0);
  filer->DefineProperty("Top", TReaderProc(this, &TKWOCustomImageList::readTop),
                        TWriterProc(this, &TKWOCustomImageList::writeTop), top_ != 0);
}

// Only 16 bits are kept, so a stored 40000 would come back as -25536.
void TKWOCustomImageList::readLeft(TReader* reader) { left_ = static_cast<std::int16_t>(reader->ReadInteger()); }
void TKWOCustomImageList::writeLeft(TWriter* writer) { writer->WriteInteger(left_); }
void TKWOCustomImageList::readTop(TReader* reader) { top_ = static_cast<std::int16_t>(reader->ReadInteger()); }
void TKWOCustomImageList::writeTop(TWriter* writer) { writer->WriteInteger(top_); }

// Hands the items to the streaming system as children of this component; together with
// GetChildOwner, which returns the list, this is how items are saved in a form and owned by the
// list when read back.
void TKWOCustomImageList::GetChildren(const TGetChildProc& proc, TComponent*) {
  for (TKWOListItem* item : items_) proc(item);
}

// Being virtual and giving null for a bad index, this is the single range check that Delete, Move
// and the typed GetArrayItem methods rely on.
TKWOListItem* TKWOCustomImageList::GetItem(int index) {
  return index >= 0 && index < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(index)] : nullptr;
}

// An item passed in belongs to the list from here on and is deleted by it. Nothing checks for
// duplicates, so the item must not already be in the list: each entry is deleted on its own.
// AddListItem is the entry that makes this check.
int TKWOCustomImageList::Add(TKWOListItem* item) {
  // The plain TKWOListItem is the fallback for a store that never called setItemClass.
  if (!item) item = itemClass_ ? itemClass_(this) : new TKWOListItem(this);
  items_.push_back(item);
  Change();
  return static_cast<int>(items_.size()) - 1;
}

void TKWOCustomImageList::Insert(int index, TKWOListItem* item) {
  if (!item) item = itemClass_ ? itemClass_(this) : new TKWOListItem(this);
  // Out-of-range positions are moved to the nearest end: with 3 items, -2 inserts at 0 and 9
  // appends at 3.
  index = std::clamp(index, 0, static_cast<int>(items_.size()));
  items_.insert(items_.begin() + index, item);
  Change();
}

void TKWOCustomImageList::Delete(int index) {
  TKWOListItem* item = GetItem(index);
  if (!item) return;
  // Taken out of the vector before it is freed, so that code reached from the item's destructor
  // does not find a dying item in the list.
  items_.erase(items_.begin() + index);
  delete item;
  Change();
}

// The items are swapped into a local vector first, so the list is already empty while they are
// being deleted. Change runs even if there was nothing to clear, and Index keeps its value.
void TKWOCustomImageList::Clear() {
  std::vector<TKWOListItem*> items;
  items.swap(items_);
  for (TKWOListItem* item : items) delete item;
  Change();
}

void TKWOCustomImageList::Move(int from, int to) {
  TKWOListItem* item = GetItem(from);
  if (!item || from == to || to < 0) return;
  items_.erase(items_.begin() + from);
  // The target is a position in the list after the removal, which is one shorter. With items A, B,
  // C, Move(0, 2) gives B, C, A, and Move(0, 9) is cut down to 2 and gives the same.
  to = std::min(to, static_cast<int>(items_.size()));
  items_.insert(items_.begin() + to, item);
  Change();
}

void TKWOCustomImageList::AddList(TKWOCustomImageList* other) {
  if (!other) return;
  BeginUpdate();
  const TScopeExit done([&] { EndUpdate(true); });
  // Reads the source through the virtual GetCount and GetItem, so a store that keeps its entries
  // in a collection instead of items_ can be copied from as well.
  for (int i = 0; i < other->GetCount(); ++i) {
    TKWOListItem* item = itemClass_ ? itemClass_(this) : new TKWOListItem(this);
    // The new item joins the list before it is assigned; the changes this may report are held back
    // by the open update.
    items_.push_back(item);
    item->Assign(other->GetItem(i));
  }
}

int TKWOCustomImageList::IndexOf(TKWOListItem* item) const {
  const auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TKWOListItem* TKWOCustomImageList::GetItemByName(const AnsiString& name) {
  // Uses the virtual accessors, not items_, so the search also works in stores that override them.
  // The item found still belongs to the store.
  for (int i = 0; i < GetCount(); ++i)
    if (TKWOListItem* item = GetItem(i); item && item->Description() == name) return item;
  return nullptr;
}

// Setting the current value again returns before the range check, which is why 0 is accepted on an
// empty list while any other value raises. No change notification is sent.
void TKWOCustomImageList::SetIndex(int value) {
  if (value == index_) return;
  // A negative index is as far out of range as one past the end; the text is the class library's,
  // left unformatted.
  if (value < 0 || value >= GetCount()) throw EInvalidGraphicOperation("List index out of bounds (%d)");
  index_ = value;
}

void TKWOCustomImageList::SetSource(TKWOContainerSource value) {
  if (value == source_) return;
  // While a form is loading the items keep their data, since the source is then only being read in
  // along with them. Otherwise the data is freed before source_ takes the new value.
  if (!Loading())
    for (TKWOListItem* item : items_) item->FreeData();
  source_ = value;
  Change();
}

// Unlike SetSource, this leaves data that the items have already loaded in place.
void TKWOCustomImageList::SetPrefix(TKWOPathPrefix value) {
  if (value == prefix_) return;
  prefix_ = value;
  Change();
}

void TKWOCustomImageList::EndUpdate(bool notify) {
  // The guard keeps an unmatched EndUpdate from driving the count below 0. With notify false,
  // changes made during the update are not reported later, as nothing records that they happened.
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0 && notify) Change();
}

// Every change of the list passes through here, so this one test is enough to silence nested
// updates and form loading.
void TKWOCustomImageList::Change() {
  if (IsUpdating() || Loading()) return;
  TCustomImageList::Change();
}

// Ignores an item that is already in the list, so an item may announce itself to its owner more
// than once without gaining a second entry.
void TKWOCustomImageList::AddListItem(TKWOListItem* item) {
  if (IndexOf(item) < 0) Add(item);
}

void TKWOCustomImageList::UpdateListItem(TKWOListItem*) { Change(); }

// From here to ClipDraw each operation raises EAbstractError; a store has to override all of them
// that its users may call.
TCanvas* TKWOCustomImageList::BmpCanvas(int) { abstractCall(); }
TRect TKWOCustomImageList::ItemRect(int, int) { abstractCall(); }
int TKWOCustomImageList::Dimensions(int, std::uint8_t) { abstractCall(); }
int TKWOCustomImageList::ItemCount(int) { abstractCall(); }
bool TKWOCustomImageList::IsValidItem(int, int) { abstractCall(); }
void TKWOCustomImageList::GetBitmapItem(int, int, TBitmap*) { abstractCall(); }
bool TKWOCustomImageList::Masked(int) { abstractCall(); }
HPALETTE TKWOCustomImageList::Palette(int) { abstractCall(); }
TColor TKWOCustomImageList::TransparentColor(int, int) { abstractCall(); }
TColor TKWOCustomImageList::GetColorAtPoint(TPoint, int, int) { abstractCall(); }
void TKWOCustomImageList::Draw(TCanvas*, int, int, int, int) { abstractCall(); }
TRect TKWOCustomImageList::DrawExt(TCanvas*, const TRect&, unsigned, int, int) { abstractCall(); }
void TKWOCustomImageList::ClipDraw(TCanvas*, const TRect&, unsigned, std::uint32_t, TColor, int, int) {
  abstractCall();
}

// ---------------------------------------------------------------------------------------------
// TKWOImageList
// ---------------------------------------------------------------------------------------------

void TKWOImageList::Publish(TPublisher<TKWOImageList>& p) {
  p.Property("DefaultCompressed", &TKWOImageList::DefaultCompressed, &TKWOImageList::SetDefaultCompressed)
      .Default(false);
  p.Property("DefaultPixelFormat", &TKWOImageList::DefaultPixelFormat, &TKWOImageList::SetDefaultPixelFormat)
      .Default(spfDefault);
  p.Property("OnChange", &TKWOImageList::OnChange);
}

TKWOImageList::TKWOImageList(TComponent* owner) : TKWOCustomImageList(owner) {
  // The factory is set in the constructor body, after the base is built, and only stores the
  // pointer to this list; the defaults are not read until the first item is made.
  setItemClass(itemsWithDefaults<TKWOImageListItem>(this), icImageList);
  KWORegisterListItemClass(icImageList, TKWOImageListItem::StaticClass());
}

void TKWOImageList::Assign(TPersistent* source) {
  if (!assignList(this, source)) {
    TKWOCustomImageList::Assign(source);
    return;
  }
  // The items were replaced, so the old index may lie past the end. SetIndex(0) would raise on an
  // empty list, hence the count test: after assigning an empty list the old index stays, and
  // GetList gives null.
  if (Index() != 0 && GetCount() > 0) SetIndex(0);
}

// Null for a bad index and also for an item of another class; the operations below test for this
// one null to give their neutral values.
TKWOImageListItem* TKWOImageList::GetArrayItem(int index) { return dynamic_cast<TKWOImageListItem*>(GetItem(index)); }
TKWOImageListItem* TKWOImageList::GetList() { return GetArrayItem(Index()); }
TKWOImageListItem* TKWOImageList::GetArrayNameItem(const AnsiString& name) {
  return dynamic_cast<TKWOImageListItem*>(GetItemByName(name));
}

TCanvas* TKWOImageList::BmpCanvas(int listIndex) {
  TKWOImageListItem* item = GetArrayItem(listIndex);
  return item ? item->GetImageBitmap()->Canvas() : nullptr;
}

TRect TKWOImageList::ItemRect(int listIndex, int itemIndex) {
  TKWOImageListItem* item = GetArrayItem(listIndex);
  // The strip checks the item index before the rectangle is computed; an index it rejects gives an
  // empty rectangle.
  return item && item->Strip().Valid(itemIndex) ? item->GetImageRect(itemIndex) : TRect();
}

int TKWOImageList::Dimensions(int listIndex, std::uint8_t kind) {
  TKWOImageListItem* item = GetArrayItem(listIndex);
  if (!item || kind > 1) return 0;
  return kind == 0 ? item->Width() : item->Height();
}

int TKWOImageList::ItemCount(int listIndex) {
  TKWOImageListItem* item = GetArrayItem(listIndex);
  // A bad list index gives -1, which tells it apart from an item that holds no images; the bitmap
  // list gives 0 in both cases.
  return item ? item->GetCount() : -1;
}

bool TKWOImageList::IsValidItem(int listIndex, int itemIndex) {
  TKWOImageListItem* item = GetArrayItem(listIndex);
  return item && itemIndex >= 0 && itemIndex < item->GetCount();
}

void TKWOImageList::GetBitmapItem(int listIndex, int itemIndex, TBitmap* bitmap) {
  if (TKWOImageListItem* item = GetArrayItem(listIndex)) item->GetBitmap(itemIndex, bitmap);
}

bool TKWOImageList::Masked(int listIndex) {
  TKWOImageListItem* item = GetArrayItem(listIndex);
  return item && item->Masked();
}

HPALETTE TKWOImageList::Palette(int listIndex) {
  TKWOImageListItem* item = GetArrayItem(listIndex);
  return item ? item->GetImageBitmap()->Palette() : nullptr;
}

TColor TKWOImageList::TransparentColor(int listIndex, int itemIndex) {
  TKWOImageListItem* item = GetArrayItem(listIndex);
  // White is the neutral colour for a bad list index, so a caller cannot tell it from a real
  // white; IsValidItem answers that question.
  return item ? item->TransparentColor(itemIndex) : 0xFFFFFF;
}

TColor TKWOImageList::GetColorAtPoint(TPoint point, int listIndex, int itemIndex) {
  TKWOImageListItem* item = GetArrayItem(listIndex);
  return item ? item->GetColorAtPoint(point, itemIndex) : 0xFFFFFF;
}

void TKWOImageList::Draw(TCanvas* canvas, int x, int y, int listIndex, int itemIndex) {
  if (TKWOImageListItem* item = GetArrayItem(listIndex)) item->Draw(canvas, x, y, itemIndex);
}

TRect TKWOImageList::DrawExt(TCanvas* canvas, const TRect& rect, unsigned mode, int listIndex, int itemIndex) {
  TKWOImageListItem* item = GetArrayItem(listIndex);
  return item ? item->DrawExt(canvas, rect, mode, itemIndex) : TRect();
}

void TKWOImageList::ClipDraw(TCanvas* canvas, const TRect& rect, unsigned mode, std::uint32_t offset, TColor color,
                             int listIndex, int itemIndex) {
  if (TKWOImageListItem* item = GetArrayItem(listIndex)) item->ClipDraw(canvas, rect, mode, offset, color, itemIndex);
}

// ---------------------------------------------------------------------------------------------
// TKWOBitmapList
// ---------------------------------------------------------------------------------------------

void TKWOBitmapList::Publish(TPublisher<TKWOBitmapList>& p) {
  p.Property("DefaultCompressed", &TKWOBitmapList::DefaultCompressed, &TKWOBitmapList::SetDefaultCompressed)
      .Default(false);
  p.Property("DefaultPixelFormat", &TKWOBitmapList::DefaultPixelFormat, &TKWOBitmapList::SetDefaultPixelFormat)
      .Default(spfDefault);
  p.Property("OnChange", &TKWOBitmapList::OnChange);
}

TKWOBitmapList::TKWOBitmapList(TComponent* owner) : TKWOCustomImageList(owner) {
  setItemClass(itemsWithDefaults<TKWOBitmapListItem>(this), icBitmap);
  KWORegisterListItemClass(icBitmap, TKWOBitmapListItem::StaticClass());
}

void TKWOBitmapList::Assign(TPersistent* source) {
  // A source that is not a bitmap list goes to the base, which still accepts a related store or
  // hands over to the class library.
  if (!assignList(this, source)) TKWOCustomImageList::Assign(source);
}

TKWOBitmapListItem* TKWOBitmapList::GetArrayItem(int index) {
  return dynamic_cast<TKWOBitmapListItem*>(GetItem(index));
}

TBitmap* TKWOBitmapList::GetBitmap() {
  TKWOBitmapListItem* item = GetArrayItem(Index());
  return item ? item->Bitmap() : nullptr;
}

// Common lookup of the operations below. Asking for the bitmap may load it from the item's file or
// resource, so even a size query can cause loading.
TBitmap* TKWOBitmapList::bitmapOf(int listIndex) {
  TKWOBitmapListItem* item = GetArrayItem(listIndex);
  return item ? item->Bitmap() : nullptr;
}

TCanvas* TKWOBitmapList::BmpCanvas(int listIndex) {
  TBitmap* bitmap = bitmapOf(listIndex);
  return bitmap ? bitmap->Canvas() : nullptr;
}

TRect TKWOBitmapList::ItemRect(int listIndex, int) {
  TBitmap* bitmap = bitmapOf(listIndex);
  return bitmap ? TRect(0, 0, bitmap->Width(), bitmap->Height()) : TRect();
}

int TKWOBitmapList::Dimensions(int listIndex, std::uint8_t kind) {
  TBitmap* bitmap = bitmapOf(listIndex);
  if (!bitmap || kind > 1) return 0;
  return kind == 0 ? bitmap->Width() : bitmap->Height();
}

int TKWOBitmapList::ItemCount(int listIndex) {
  TBitmap* bitmap = bitmapOf(listIndex);
  // One bitmap counts as one image, so the result is 1 or 0; a bad index and an empty bitmap look
  // the same.
  return bitmap && !bitmap->Empty() ? 1 : 0;
}

// The item index is not looked at: what counts is whether the list index leads to a bitmap with
// content.
bool TKWOBitmapList::IsValidItem(int listIndex, int) {
  TBitmap* bitmap = bitmapOf(listIndex);
  return bitmap && !bitmap->Empty();
}

void TKWOBitmapList::GetBitmapItem(int listIndex, int, TBitmap* bitmap) {
  TBitmap* own = bitmapOf(listIndex);
  // Copies into the caller's bitmap, so the caller never holds the one owned by the item.
  if (own && bitmap) bitmap->Assign(own);
}

bool TKWOBitmapList::Masked(int) { return false; }

HPALETTE TKWOBitmapList::Palette(int listIndex) {
  TBitmap* bitmap = bitmapOf(listIndex);
  return bitmap ? bitmap->Palette() : nullptr;
}

TColor TKWOBitmapList::TransparentColor(int listIndex, int) {
  TBitmap* bitmap = bitmapOf(listIndex);
  return bitmap && !bitmap->Empty() ? bitmap->TransparentColor() : 0xFFFFFF;
}

TColor TKWOBitmapList::GetColorAtPoint(TPoint point, int listIndex, int) {
  TBitmap* bitmap = bitmapOf(listIndex);
  // Width and height are exclusive bounds: in a 16 by 16 bitmap x = 15 is the last column, and x =
  // 16 gives the neutral white without reading a pixel.
  if (!bitmap || point.x < 0 || point.y < 0 || point.x >= bitmap->Width() || point.y >= bitmap->Height())
    return 0xFFFFFF;
  return KWOPixelColor(bitmap, point.x, point.y);
}

// Paints at natural size: a 32 by 20 bitmap at (10, 5) fills the rectangle (10, 5, 42, 25). Mode 0
// and clNone are fixed here; DrawExt takes a mode and uses the bitmap's transparent colour.
void TKWOBitmapList::Draw(TCanvas* canvas, int x, int y, int listIndex, int) {
  TBitmap* bitmap = bitmapOf(listIndex);
  if (canvas && bitmap && !bitmap->Empty())
    KWOBmpDraw(canvas, TRect(x, y, x + bitmap->Width(), y + bitmap->Height()), bitmap, 0, clNone);
}

TRect TKWOBitmapList::DrawExt(TCanvas* canvas, const TRect& rect, unsigned mode, int listIndex, int) {
  // Stays empty unless KWOBmpDraw fills it in, so a missing canvas or bitmap reports that nothing
  // was painted.
  TRect drawn;
  TBitmap* bitmap = bitmapOf(listIndex);
  if (canvas && bitmap) KWOBmpDraw(canvas, rect, bitmap, mode, bitmap->TransparentColor(), drawn);
  return drawn;
}

// The colour argument is ignored; the bitmap's own transparent colour is used, whereas the image
// list passes the caller's colour on to its item.
void TKWOBitmapList::ClipDraw(TCanvas* canvas, const TRect& rect, unsigned mode, std::uint32_t offset, TColor,
                              int listIndex, int) {
  TBitmap* bitmap = bitmapOf(listIndex);
  if (canvas && bitmap) KWOBmpClipDraw(canvas, rect, bitmap, mode, offset, bitmap->TransparentColor());
}
