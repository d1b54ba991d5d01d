// The two collection stores: named pictures and references to class-library image lists
// (KWOCustomImageListWindows.h).
#include "components/graphics/KWOCustomImageListWindows.h"

#include "classlib/core/WinApi.h"
#include "components/graphics/KWOGraphUtilsWindows.h"

namespace {

// A graphic as a bitmap: a bitmap is copied; any other graphic is drawn at (0, 0) on white.
void bitmapOfGraphic(TGraphic* graphic, TBitmap* bitmap) {
  // With no graphic the target is left untouched, so a caller's fresh TBitmap stays empty.
  if (!graphic || !bitmap) return;
  if (auto* own = dynamic_cast<TBitmap*>(graphic)) {
    bitmap->Assign(own);
    return;
  }
  // The size must be set before the fill, and the fill must precede the drawing: pixels the
  // graphic does not cover then stay white in the copy.
  bitmap->SetSize(graphic->Width(), graphic->Height());
  bitmap->Canvas()->Brush()->SetColor(static_cast<TColor>(0xFFFFFF));
  bitmap->Canvas()->FillRect(TRect(0, 0, bitmap->Width(), bitmap->Height()));
  bitmap->Canvas()->Draw(0, 0, graphic);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKWOGraphicList
// ---------------------------------------------------------------------------------------------

TKWOGraphicListItem::TKWOGraphicListItem(TCollection* collection)
    : TCollectionItem(collection), picture_(std::make_unique<TPicture>()) {
  // The item listens to its own picture, so a change made directly through Picture() is noticed as
  // well as one made through SetPicture.
  picture_->OnChange = TNotifyEvent(this, &TKWOGraphicListItem::pictureChanged);
}

// The handler is detached first, so that the picture cannot call back into an item that is being
// destroyed.
TKWOGraphicListItem::~TKWOGraphicListItem() { picture_->OnChange = TNotifyEvent(); }

// The name goes straight into the field without Changed; the picture's content is assigned into
// the existing picture_ object, which keeps its OnChange handler.
void TKWOGraphicListItem::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TKWOGraphicListItem*>(source)) {
    name_ = other->name_;
    picture_->Assign(other->picture_.get());
    return;
  }
  TCollectionItem::Assign(source);
}

void TKWOGraphicListItem::SetName(const AnsiString& name) {
  // Setting the same name again raises no change, so the owning list is not told needlessly.
  if (name == name_) return;
  name_ = name;
  Changed(false);
}

// Assigns into picture_ and does not keep the pointer, so the item's own picture object and its
// handler remain.
void TKWOGraphicListItem::SetPicture(TPicture* picture) { picture_->Assign(picture); }

TKWOGraphicListItems::TKWOGraphicListItems(TPersistent* owner)
    : TOwnedCollection(owner, TCollection::ItemClass<TKWOGraphicListItem>()) {}

// A changed item arrives here through its collection and is passed on as a change of the whole
// list; which item it was is not looked at.
void TKWOGraphicListItems::Update(TCollectionItem*) {
  if (auto* list = dynamic_cast<TKWOGraphicList*>(GetOwner())) list->Change();
}

void TKWOGraphicList::Publish(TPublisher<TKWOGraphicList>& p) { p.Property("OnChange", &TKWOGraphicList::OnChange); }

TKWOGraphicList::TKWOGraphicList(TComponent* owner)
    : TKWOCustomImageList(owner),
      graphics_(std::make_unique<TKWOGraphicListItems>(this)),
      item_(std::make_unique<TKWOListItem>(nullptr)) {}

TKWOGraphicList::~TKWOGraphicList() = default;

// Every valid index returns the same item_ object with its description rewritten. After GetItem(0)
// and GetItem(1), both pointers show the name of picture 1, so read the result before the next
// call and do not free it.
TKWOListItem* TKWOGraphicList::GetItem(int index) {
  if (index < 0 || index >= graphics_->Count()) return nullptr;
  item_->SetDescription(graphics_->Items(index)->Name());
  return item_.get();
}

// Null both for an index out of range and for an item whose picture is still empty; the callers
// treat the two alike.
TGraphic* TKWOGraphicList::graphicOf(int listIndex) {
  if (listIndex < 0 || listIndex >= graphics_->Count()) return nullptr;
  return graphics_->Items(listIndex)->Picture()->Graphic();
}

TCanvas* TKWOGraphicList::BmpCanvas(int) { return nullptr; }

// The list index selects the picture; the item index plays no part, because each entry holds one
// picture.
TRect TKWOGraphicList::ItemRect(int listIndex, int) {
  if (listIndex < 0 || listIndex >= graphics_->Count()) return TRect();
  const TPicture* picture = graphics_->Items(listIndex)->Picture();
  return TRect(0, 0, picture->Width(), picture->Height());
}

int TKWOGraphicList::Dimensions(int listIndex, std::uint8_t kind) {
  const TRect r = ItemRect(listIndex, 0);
  // For a 32 x 16 picture, kind 0 gives 32, kind 1 gives 16 and any other kind gives 0.
  return kind == 0 ? r.Width() : kind == 1 ? r.Height() : 0;
}

// An entry counts as one image once it has a graphic; an empty picture or a bad index gives 0,
// where the connector gives -1 for a missing list.
int TKWOGraphicList::ItemCount(int listIndex) { return IsValidItem(listIndex, 0) ? 1 : 0; }

bool TKWOGraphicList::IsValidItem(int listIndex, int) { return graphicOf(listIndex) != nullptr; }

void TKWOGraphicList::GetBitmapItem(int listIndex, int, TBitmap* bitmap) { bitmapOfGraphic(graphicOf(listIndex), bitmap); }

bool TKWOGraphicList::Masked(int) { return false; }

HPALETTE TKWOGraphicList::Palette(int listIndex) {
  // Only a bitmap graphic supplies a palette; other kinds of graphic, and no graphic, give null.
  auto* bitmap = dynamic_cast<TBitmap*>(graphicOf(listIndex));
  return bitmap ? bitmap->Palette() : nullptr;
}

TColor TKWOGraphicList::TransparentColor(int listIndex, int) {
  TGraphic* graphic = graphicOf(listIndex);
  if (!graphic) return clNone;
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) return bitmap->TransparentColor();
  // A graphic that is not a bitmap is first rendered on white, so the colour reported belongs to
  // that rendering and matches the one DrawExt and ClipDraw use.
  TBitmap copy;
  bitmapOfGraphic(graphic, &copy);
  return copy.TransparentColor();
}

// Constant white: neither the point nor the indices are looked at.
TColor TKWOGraphicList::GetColorAtPoint(TPoint, int, int) { return 0xFFFFFF; }

void TKWOGraphicList::Draw(TCanvas* canvas, int x, int y, int listIndex, int) {
  // Draws the graphic itself, not the white-backed copy that DrawExt and ClipDraw make.
  if (TGraphic* graphic = graphicOf(listIndex); canvas && graphic) canvas->Draw(x, y, graphic);
}

TRect TKWOGraphicList::DrawExt(TCanvas* canvas, const TRect& rect, unsigned mode, int listIndex, int) {
  TRect drawn;
  TGraphic* graphic = graphicOf(listIndex);
  if (!canvas || !graphic) return drawn;
  // KWOBmpDraw needs a bitmap, so any graphic is turned into one here; the stored picture itself
  // is only read.
  TBitmap copy;
  bitmapOfGraphic(graphic, &copy);
  KWOBmpDraw(canvas, rect, &copy, mode, copy.TransparentColor(), drawn);
  return drawn;
}

void TKWOGraphicList::ClipDraw(TCanvas* canvas, const TRect& rect, unsigned mode, std::uint32_t offset, TColor,
                               int listIndex, int) {
  TGraphic* graphic = graphicOf(listIndex);
  if (!canvas || !graphic) return;
  TBitmap copy;
  bitmapOfGraphic(graphic, &copy);
  // The colour parameter is unnamed and unused: the copy's own transparent colour decides what is
  // left out.
  KWOBmpClipDraw(canvas, rect, &copy, mode, offset, copy.TransparentColor());
}

// ---------------------------------------------------------------------------------------------
// TKWOImageListConnector
// ---------------------------------------------------------------------------------------------

TKWOBorImageListItem::TKWOBorImageListItem(TCollection* collection) : TCollectionItem(collection) {}

// Goes through the setter so that the change link is unregistered from the list before the link is
// freed.
TKWOBorImageListItem::~TKWOBorImageListItem() { SetImageList(nullptr); }

void TKWOBorImageListItem::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TKWOBorImageListItem*>(source)) {
    name_ = other->name_;
    // Only the reference is taken: both items then point at the same image list, each with its own
    // change link.
    SetImageList(other->imageList_);
    return;
  }
  TCollectionItem::Assign(source);
}

void TKWOBorImageListItem::SetName(const AnsiString& name) {
  if (name == name_) return;
  name_ = name;
  Changed(false);
}

// Moves the item from one list to another: it leaves the old list, registers a new link with the
// new one and then reports the change. The item refers to the list without owning it, so the list
// must either outlive the item or announce its removal through the connector's Notification.
void TKWOBorImageListItem::SetImageList(TCustomImageList* list) {
  if (list == imageList_) return;
  // Null when the item has no collection or the collection belongs to something else; the list is
  // then still linked, but no removal notice is requested.
  auto* connector = dynamic_cast<TKWOImageListConnector*>(Collection() ? Collection()->GetOwner() : nullptr);
  // The old list holds a pointer to the link, so unregistering has to come before the reset below.
  if (imageList_ && link_) imageList_->UnRegisterChanges(link_.get());
  link_.reset();
  imageList_ = list;
  if (list) {
    link_ = std::make_unique<TChangeLink>();
    link_->OnChange = TNotifyEvent(this, &TKWOBorImageListItem::listChanged);
    list->RegisterChanges(link_.get());
    // Asks the list to tell the connector when it is destroyed. The old list's request is not
    // withdrawn; a later notice from it changes nothing, because Notification only clears items
    // that still point at that list.
    if (connector) list->FreeNotification(connector);
  }
  Changed(false);
}

TKWOBorImageListItems::TKWOBorImageListItems(TPersistent* owner)
    : TOwnedCollection(owner, TCollection::ItemClass<TKWOBorImageListItem>()) {}

// Passes any change in the collection on to the connector as one change, as TKWOGraphicListItems
// does for its list.
void TKWOBorImageListItems::Update(TCollectionItem*) {
  if (auto* connector = dynamic_cast<TKWOImageListConnector*>(GetOwner())) connector->Change();
}

void TKWOImageListConnector::Publish(TPublisher<TKWOImageListConnector>& p) {
  p.Property("OnChange", &TKWOImageListConnector::OnChange);
}

TKWOImageListConnector::TKWOImageListConnector(TComponent* owner)
    : TKWOCustomImageList(owner),
      imageLists_(std::make_unique<TKWOBorImageListItems>(this)),
      item_(std::make_unique<TKWOListItem>(nullptr)) {}

TKWOImageListConnector::~TKWOImageListConnector() {
  // The items let go of their lists before the collection is gone.
  imageLists_->Clear();
}

// Hands out the one shared item_, rewritten on each call, as TKWOGraphicList::GetItem does.
TKWOListItem* TKWOImageListConnector::GetItem(int index) {
  if (index < 0 || index >= imageLists_->Count()) return nullptr;
  item_->SetDescription(imageLists_->Items(index)->Name());
  return item_.get();
}

void TKWOImageListConnector::Notification(TComponent* component, TOperation operation) {
  TKWOCustomImageList::Notification(component, operation);
  if (operation != opRemove || !imageLists_) return;
  // The loop does not stop at the first match, since several items may refer to the same list.
  for (int i = 0; i < imageLists_->Count(); ++i) {
    TKWOBorImageListItem* item = imageLists_->Items(i);
    if (item->imageList_ == component) {
      // The list is on its way out: its links are not touched any more.
      item->link_.reset();
      // The field is cleared directly, not through SetImageList, which would call
      // UnRegisterChanges on the dying list; Changed is therefore not called either.
      item->imageList_ = nullptr;
    }
  }
}

// Null for an index out of range and for an item with no list assigned; the methods below turn
// that into their neutral results.
TCustomImageList* TKWOImageListConnector::listOf(int listIndex) {
  if (listIndex < 0 || listIndex >= imageLists_->Count()) return nullptr;
  return imageLists_->Items(listIndex)->ImageList();
}

TCanvas* TKWOImageListConnector::BmpCanvas(int) { return nullptr; }

// All images of a list share one size, so the item index is not checked: a bad one still gives the
// list's size.
TRect TKWOImageListConnector::ItemRect(int listIndex, int) {
  TCustomImageList* list = listOf(listIndex);
  return list ? TRect(0, 0, list->Width(), list->Height()) : TRect();
}

// In a list of 16 x 24 images, kind 0 gives 16 and kind 1 gives 24; a larger kind or a missing
// list gives 0.
int TKWOImageListConnector::Dimensions(int listIndex, std::uint8_t kind) {
  TCustomImageList* list = listOf(listIndex);
  if (!list || kind > 1) return 0;
  return kind == 0 ? list->Width() : list->Height();
}

int TKWOImageListConnector::ItemCount(int listIndex) {
  TCustomImageList* list = listOf(listIndex);
  // -1 tells a missing list from an empty one, which gives 0. KWOIMLCount passes the -1 on, so its
  // callers can see a negative count.
  return list ? list->Count() : -1;
}

bool TKWOImageListConnector::IsValidItem(int listIndex, int itemIndex) {
  TCustomImageList* list = listOf(listIndex);
  return list && itemIndex >= 0 && itemIndex < list->Count();
}

void TKWOImageListConnector::GetBitmapItem(int listIndex, int itemIndex, TBitmap* bitmap) {
  // Without a list the bitmap is left as it was. The item index is not checked here; DrawExt and
  // ClipDraw check it with IsValidItem first.
  if (TCustomImageList* list = listOf(listIndex); list && bitmap) list->GetBitmap(itemIndex, bitmap);
}

bool TKWOImageListConnector::Masked(int listIndex) {
  TCustomImageList* list = listOf(listIndex);
  return list && list->Masked();
}

HPALETTE TKWOImageListConnector::Palette(int) { return nullptr; }

TColor TKWOImageListConnector::TransparentColor(int listIndex, int itemIndex) {
  TBitmap copy;
  GetBitmapItem(listIndex, itemIndex, &copy);
  // A copy still empty after the call means there was no image to ask, hence clNone.
  return copy.Empty() ? clNone : copy.TransparentColor();
}

TColor TKWOImageListConnector::GetColorAtPoint(TPoint, int, int) { return 0xFFFFFF; }

void TKWOImageListConnector::Draw(TCanvas* canvas, int x, int y, int listIndex, int itemIndex) {
  // The referenced list draws its own image; the last argument asks for the enabled look.
  if (TCustomImageList* list = listOf(listIndex); canvas && list) list->Draw(canvas, x, y, itemIndex, true);
}

TRect TKWOImageListConnector::DrawExt(TCanvas* canvas, const TRect& rect, unsigned mode, int listIndex, int itemIndex) {
  TRect drawn;
  // The validity check covers the list and the item index together, so the copy below is made only
  // for an image that exists; otherwise the returned rectangle stays empty.
  if (!canvas || !IsValidItem(listIndex, itemIndex)) return drawn;
  TBitmap copy;
  GetBitmapItem(listIndex, itemIndex, &copy);
  KWOBmpDraw(canvas, rect, &copy, mode, copy.TransparentColor(), drawn);
  return drawn;
}

void TKWOImageListConnector::ClipDraw(TCanvas* canvas, const TRect& rect, unsigned mode, std::uint32_t offset, TColor,
                                      int listIndex, int itemIndex) {
  if (!canvas || !IsValidItem(listIndex, itemIndex)) return;
  TBitmap copy;
  GetBitmapItem(listIndex, itemIndex, &copy);
  // As in the graphic list, the caller's colour is ignored in favour of the copy's own transparent
  // colour.
  KWOBmpClipDraw(canvas, rect, &copy, mode, offset, copy.TransparentColor());
}
