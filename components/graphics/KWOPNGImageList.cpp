// The PNG image list.
#include "components/graphics/KWOPNGImageList.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"

// Keeps two parallel stores: owned PNG pictures in pngs_, which are drawn and saved, and the base
// class's native images, derived from them. The two masking functions here turn a bitmap plus a
// mask or key colour into a picture with its own transparency. Add, Insert and Replace build such
// a picture and pass it to AddPng, insertPng or replacePng, which update the native list first,
// then pngs_, then call Change. An index must mean the same image in both stores, so a new
// operation has to alter both. Form data passes through ReadImg and WriteImg.
TKWOPNGObject* MaskedPNG(TBitmap* image, TBitmap* mask) {
  auto png = std::make_unique<TKWOPNGObject>();
  png->Assign(image);
  png->CreateAlpha();
  if (mask && !mask->Empty() && png->HeaderPresent()) {
    // Only the area covered by both picture and mask is masked; pixels beyond a smaller mask keep
    // the alpha CreateAlpha gave them.
    const int w = std::min(png->Width(), mask->Width()), h = std::min(png->Height(), mask->Height());
    TBitmap copy;  // read through a canvas, whatever the mask's format
    copy.Assign(mask);
    for (int y = 0; y < h; ++y) {
      std::uint8_t* alpha = png->AlphaScanline(y);
      if (!alpha) break;
      // A TColor holds red in its lowest byte, so & 0xFF picks red: white (255) gives alpha 0,
      // black gives 255, and a grey of 128 gives 127, partly transparent.
      for (int x = 0; x < w; ++x) alpha[x] = static_cast<std::uint8_t>(255 - (copy.Canvas()->Pixels(x, y) & 0xFF));
    }
  }
  return png.release();
}

TKWOPNGObject* MaskedColorPNG(TBitmap* image, TColor color) {
  auto png = std::make_unique<TKWOPNGObject>();
  png->Assign(image);
  if (!png->HeaderPresent()) return png.release();
  // ColorToRGB resolves system colours to real ones, and the mask drops the top byte, so the key
  // can be compared with plain 24-bit pixel values.
  const TColor key = ColorToRGB(color) & 0xFFFFFF;
  if (png->Header()->IHDRData.ColorType == COLOR_PALETTE) {
    png->SetTransparentColor(key);
    return png.release();
  }
  // The picture has no palette, so transparency is decided pixel by pixel on an exact match; a
  // colour one step away from the key stays fully opaque.
  png->CreateAlpha();
  for (int y = 0; y < png->Height(); ++y) {
    std::uint8_t* alpha = png->AlphaScanline(y);
    for (int x = 0; x < png->Width(); ++x) alpha[x] = png->GetPixels(x, y) == key ? 0 : 255;
  }
  return png.release();
}

namespace {

// The picture Add, Insert and Replace make of an image: masked by mask when there is one, the image
// as it is otherwise.
std::unique_ptr<TKWOPNGObject> pictureOf(TBitmap* image, TBitmap* mask) {
  if (mask) return std::unique_ptr<TKWOPNGObject>(MaskedPNG(image, mask));
  auto png = std::make_unique<TKWOPNGObject>();
  png->Assign(image);
  return png;
}

}  // namespace

void TKWOPNGImageList::Publish(TPublisher<TKWOPNGImageList>&) {}

TKWOPNGImageList::TKWOPNGImageList(TComponent* owner)
    : TCustomImageList(owner), pngs_(std::make_unique<TKWOObjectList>()) {
  // The list frees its pictures, so the pointers GetPNGs hands out die with Delete, Clear or the
  // list itself.
  pngs_->OwnObjects = true;
}

TKWOPNGImageList::~TKWOPNGImageList() = default;

void TKWOPNGImageList::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TKWOPNGImageList*>(source)) {
    // Without this check, Clear below would empty the source before anything was copied.
    if (other == this) return;
    BeginUpdate();
    const TScopeExit done([this] { EndUpdate(); });
    Clear();
    // The size must be set before the pictures are added, because nativeBitmap cuts each native
    // image to the list's current Width and Height.
    SetSize(other->Width(), other->Height());
    for (int i = 0; i < other->PngCount(); ++i) {
      auto copy = std::make_unique<TKWOPNGObject>();
      // Each picture is copied, since AddPng takes ownership and the other list still owns its
      // own.
      copy->AssignPNG(other->GetPNGs(i));
      AddPng(copy.release());
    }
    return;
  }
  if (auto* other = dynamic_cast<TCustomImageList*>(source)) {
    // Another image list: its settings, then its images as pictures, so that PNGs and the
    // native list stay in step.
    BeginUpdate();
    const TScopeExit done([this] { EndUpdate(); });
    Clear();
    SetSize(other->Width(), other->Height());
    for (int i = 0; i < other->Count(); ++i) AddImage(other, i);
    return;
  }
  TCustomImageList::Assign(source);
}

void TKWOPNGImageList::DefineProperties(TFiler* filer) {
  // Not the base list's "Bitmap": this list stores its pictures.
  TComponent::DefineProperties(filer);
  filer->DefineProperty("Left", TReaderProc(this, &TKWOPNGImageList::readLeft),
                        TWriterProc(this, &TKWOPNGImageList::writeLeft), true);
  filer->DefineProperty("Top", TReaderProc(this, &TKWOPNGImageList::readTop),
                        TWriterProc(this, &TKWOPNGImageList::writeTop), true);
  // The third argument decides whether the property is written at all: an empty list stores no
  // "Bitmap", while "Left" and "Top" are stored every time.
  filer->DefineBinaryProperty("Bitmap", TStreamProc(this, &TKWOPNGImageList::ReadImg),
                              TStreamProc(this, &TKWOPNGImageList::WriteImg), pngs_->Count() > 0);
}

void TKWOPNGImageList::readLeft(TReader* reader) {
  // Only the low half is replaced, so "Left" and "Top" may arrive in either order. A left of -1 is
  // kept as 0xFFFF, and DesignLeft's 16-bit cast turns it back into -1.
  designInfo_ = static_cast<std::int32_t>((designInfo_ & 0xFFFF0000u) | (reader->ReadInteger() & 0xFFFF));
}
void TKWOPNGImageList::readTop(TReader* reader) {
  // The shift is done unsigned so that a negative top lands in the high half with its bits intact;
  // the low half, the left, is kept.
  designInfo_ =
      static_cast<std::int32_t>((designInfo_ & 0xFFFFu) | (static_cast<std::uint32_t>(reader->ReadInteger()) << 16));
}
void TKWOPNGImageList::writeLeft(TWriter* writer) { writer->WriteInteger(DesignLeft()); }
void TKWOPNGImageList::writeTop(TWriter* writer) { writer->WriteInteger(DesignTop()); }

void TKWOPNGImageList::ReadImg(TStream* stream) {
  std::vector<std::unique_ptr<TKWOPNGObject>> pictures;
  // The pictures are parsed into a local vector, so an exception from a damaged stream leaves the
  // list as it was.
  if (!KWOPNGReadImageListData(stream, pictures)) return;
  const int count = static_cast<int>(pictures.size());
  BeginUpdate();
  const TScopeExit done([this] { EndUpdate(); });
  if (count > 0) {
    Clear();
    // Ownership moves one picture at a time; those not yet added are still freed by the vector if
    // AddPng throws.
    for (auto& png : pictures) AddPng(png.release());
  }
  if (PngCount() != count) throw EReadError(Format("The image list holds %d of its %d pictures", PngCount(), count));
}

void TKWOPNGImageList::WriteImg(TStream* stream) {
  std::vector<TKWOPNGObject*> pictures;
  for (int i = 0; i < pngs_->Count(); ++i) pictures.push_back(GetPNGs(i));
  KWOPNGWriteImageListData(stream, pictures);
}

// The resizing touches only this temporary bitmap; the picture in pngs_ keeps its own dimensions,
// which DrawExt relies on.
std::unique_ptr<TBitmap> TKWOPNGImageList::nativeBitmap(TKWOPNGObject* png) const {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Assign(png);
  bitmap->SetSize(Width(), Height());
  return bitmap;
}

void TKWOPNGImageList::insertPng(int index, TKWOPNGObject* png) {
  // Owned from the start, so the picture is freed if making the bitmap or the native add throws.
  std::unique_ptr<TKWOPNGObject> owned(png);
  index = std::min(index, PngCount());
  // The native image goes to the same place (the base's Insert would come back through Add).
  const std::unique_ptr<TBitmap> bitmap = nativeBitmap(png);
  // The native image is appended and then moved into place. With three images and index 1, Add
  // answers 3 and Move(3, 1) follows; at index 3 it is already in place and no move is needed.
  const int added = TCustomImageList::Add(bitmap.get(), nullptr);
  if (added >= 0 && added != index) TCustomImageList::Move(added, index);
  pngs_->Insert(index, owned.release());
  Change();
}

// Takes ownership at once, so the caller must not free or reuse png even when this throws. A null
// picture changes nothing and fires no change.
int TKWOPNGImageList::AddPng(TKWOPNGObject* png) {
  if (!png) return -1;
  std::unique_ptr<TKWOPNGObject> owned(png);
  const std::unique_ptr<TBitmap> bitmap = nativeBitmap(png);
  TCustomImageList::Add(bitmap.get(), nullptr);
  pngs_->Add(owned.release());
  Change();
  return pngs_->Count() - 1;
}

int TKWOPNGImageList::Add(TBitmap* image, TBitmap* mask) {
  return image ? AddPng(pictureOf(image, mask).release()) : -1;
}

int TKWOPNGImageList::AddMasked(TBitmap* image, TColor maskColor) {
  return image ? AddPng(MaskedColorPNG(image, maskColor)) : -1;
}

int TKWOPNGImageList::AddIcon(TIcon*) { return 0; }
void TKWOPNGImageList::InsertIcon(int, TIcon*) {}
void TKWOPNGImageList::ReplaceIcon(int, TIcon*) {}

int TKWOPNGImageList::AddImage(TCustomImageList* list, int index) {
  if (!list) return -1;
  const int before = PngCount();
  if (auto* pngList = dynamic_cast<TKWOPNGImageList*>(list)) {
    if (TKWOPNGObject* source = pngList->GetPNGs(index)) {
      auto copy = std::make_unique<TKWOPNGObject>();
      copy->AssignPNG(source);
      AddPng(copy.release());
    }
  } else {
    TBitmap bitmap;
    if (list->GetBitmap(index, &bitmap)) Add(&bitmap, nullptr);
  }
  return before;
}

void TKWOPNGImageList::Insert(int index, TBitmap* image, TBitmap* mask) {
  if (image && index >= 0) insertPng(index, pictureOf(image, mask).release());
}

void TKWOPNGImageList::InsertMasked(int index, TBitmap* image, TColor maskColor) {
  if (image && index >= 0) insertPng(index, MaskedColorPNG(image, maskColor));
}

void TKWOPNGImageList::Replace(int index, TBitmap* image, TBitmap* mask) {
  // The temporary picture lives until the end of this statement, which is enough because
  // replacePng copies it and does not keep the pointer.
  if (image && validIndex(index)) replacePng(index, pictureOf(image, mask).get());
}

void TKWOPNGImageList::ReplaceMasked(int index, TBitmap* newImage, TColor maskColor) {
  if (!newImage || !validIndex(index)) return;
  const std::unique_ptr<TKWOPNGObject> png(MaskedColorPNG(newImage, maskColor));
  replacePng(index, png.get());
}

void TKWOPNGImageList::replacePng(int index, TKWOPNGObject* png) {
  const std::unique_ptr<TBitmap> bitmap = nativeBitmap(png);
  TCustomImageList::Replace(index, bitmap.get(), nullptr);
  // The contents are copied into the existing object, so pointers obtained earlier from GetPNGs
  // stay valid and show the new picture.
  GetPNGs(index)->AssignPNG(png);
  Change();
}

void TKWOPNGImageList::Delete(int index) {
  if (!validIndex(index)) return;
  TCustomImageList::Delete(index);
  pngs_->Delete(index);
  Change();
}

void TKWOPNGImageList::Clear() {
  pngs_->Clear();
  TCustomImageList::Clear();
}

void TKWOPNGImageList::Move(int curIndex, int newIndex) {
  // Both positions must exist, so moving to PngCount() does nothing instead of appending. An equal
  // pair is dropped before it can fire Change.
  if (curIndex == newIndex || !validIndex(curIndex) || !validIndex(newIndex)) return;
  TCustomImageList::Move(curIndex, newIndex);
  pngs_->Move(curIndex, newIndex);
  Change();
}

int TKWOPNGImageList::IndexOf(TKWOPNGObject* png) const { return png ? pngs_->IndexOf(png) : -1; }

TKWOPNGObject* TKWOPNGImageList::GetPNGs(int index) const {
  return validIndex(index) ? static_cast<TKWOPNGObject*>(pngs_->Get(index)) : nullptr;
}

bool TKWOPNGImageList::GetPNG(int index, TKWOPNGObject* png) const {
  if (!png || !validIndex(index)) return false;
  png->AssignPNG(GetPNGs(index));
  return true;
}

bool TKWOPNGImageList::GetBitmap(int index, TBitmap* bitmap) const {
  if (!bitmap || !validIndex(index)) return false;
  bitmap->Assign(GetPNGs(index));
  return true;
}

AnsiString TKWOPNGImageList::GetPngFileNameByIndex(int index) const {
  const TKWOPNGObject* png = GetPNGs(index);
  if (!png) return AnsiString();
  const auto* text = png->Chunks().FindChunk<TKWOPNGChunkzTXT>();
  return text ? text->Text : AnsiString();
}

TKWOPNGObject* TKWOPNGImageList::GetPngsByName(const AnsiString& name) const {
  // Searching from the end makes the last of several equal names win. Pictures without a text
  // chunk count as named "", so an empty name finds the last of those.
  for (int i = PngCount() - 1; i >= 0; --i)
    if (GetPngFileNameByIndex(i) == name) return GetPNGs(i);
  return nullptr;
}

bool TKWOPNGImageList::Equal(TKWOPNGImageList*) const { return false; }

void TKWOPNGImageList::DoDraw(int index, TCanvas* canvas, int x, int y, unsigned, bool) {
  if (TKWOPNGObject* png = GetPNGs(index)) png->Draw(canvas, TRect(x, y, x + Width(), y + Height()));
}

TRect TKWOPNGImageList::DrawExt(TCanvas* canvas, const TRect& rect, int index, unsigned mode) {
  TKWOPNGObject* png = GetPNGs(index);
  if (!png || !canvas) return TRect();
  const TRect drawn = KWOPNGDrawExtRect(rect, png->Width(), png->Height(), mode);
  // Also protects the tile loops: a picture of zero width or height gives an empty rectangle here,
  // and its step of 0 would otherwise never end them.
  if (drawn.Right <= drawn.Left || drawn.Bottom <= drawn.Top) return TRect();
  // Has to follow the precedence in KWOPNGDrawExtRect, where centring and stretching win over
  // tiling.
  const bool tiled = !(mode & (kKWODrawExtCenter | kKWODrawExtStretch)) && (mode & kKWODrawExtTile);
  if (!tiled) {
    png->Draw(canvas, drawn);
    return drawn;
  }
  const HDC dc = canvas->Handle();
  const int saved = SaveDC(dc);
  // Undoes the clipping on every way out, including an exception from Draw, so the caller's canvas
  // keeps its own clip region.
  const TScopeExit restore([dc, saved] { RestoreDC(dc, saved); });
  IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
  // Tiles start at the top-left corner and may overrun the far edges: a 30-pixel picture in a
  // rectangle 100 wide starts at 0, 30, 60 and 90, and the clip cuts the last one at 100.
  for (int y = rect.Top; y < rect.Bottom; y += png->Height())
    for (int x = rect.Left; x < rect.Right; x += png->Width())
      png->Draw(canvas, TRect(x, y, x + png->Width(), y + png->Height()));
  return rect;
}
