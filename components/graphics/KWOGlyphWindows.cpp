// Button glyphs and the glyph cache (KWOGlyphWindows.h).
#include "components/graphics/KWOGlyphWindows.h"

#include "classlib/core/WinApi.h"
#include "components/graphics/KWOGraphUtilsWindows.h"

#include <algorithm>

// Keeps the per-state images of button glyphs in image lists shared across the process, and draws
// a button's glyph and caption from them. Painting goes through GetButtonGlyph, which looks up the
// state's slot and calls makeImage on a miss; that cuts or derives one cell from the strip and
// stores it masked in a list from the cache. A change to the strip, cell count or style calls
// Init, which returns the slots and the list so the next paint builds fresh images. List lifetime
// rests on the hold count: GetList adds a hold and FreeList drops it.
TKWOXGlyphCache* KWOGlyphCache = nullptr;

void KWOFreeGlyphCache() {
  delete KWOGlyphCache;
  KWOGlyphCache = nullptr;
}

namespace {

// How many images a list of a cell width can hold: the strip grows AllocBy images at a time up to
// its limit, so only whole steps count.
int maxImagesOf(int width, int allocBy) {
  // A 16-pixel cell with steps of 4 grows 64 pixels at a time. Dividing before multiplying drops a
  // partial last step, and a width of 0 gives a capacity of 0 instead of a division by zero.
  const int step = width * allocBy;
  return step > 0 ? kKWOMaxStripWidth / step * allocBy : 0;
}

}  // namespace

// ---- TKWOXGlyphList ----

TKWOXGlyphList::TKWOXGlyphList(int width, int height)
    : TKWOImageListItem(nullptr, width, height), slots_(maxImagesOf(width, 4)) {
  SetMaskedState(true);
}

int TKWOXGlyphList::AllocateIndex() {
  bool append = false;
  const int index = slots_.Allocate(append);
  // The slot table only hands out numbers, so a slot beyond the existing images needs a blank
  // image appended before Replace can write to that index.
  if (index >= 0 && append) TKWOImageListItem::Add(nullptr, nullptr);
  return index;
}

int TKWOXGlyphList::Add(TBitmap* image, TBitmap* mask) {
  const int index = AllocateIndex();
  if (index >= 0) Replace(index, image, mask);
  return index;
}

int TKWOXGlyphList::AddMasked(TBitmap* image, TColor transparentColor) {
  const int index = AllocateIndex();
  if (index >= 0) ReplaceMasked(index, image, transparentColor);
  return index;
}

void TKWOXGlyphList::Delete(int index) { slots_.Release(index); }

// ---- TKWOXGlyphCache ----

TKWOXGlyphList* TKWOXGlyphCache::GetList(int width, int height) {
  // A full list is passed over, so several lists of one cell size can exist side by side. The
  // returned pointer survives growth of the vector, because only the unique_ptrs move.
  for (const auto& list : lists_)
    if (list->Width() == width && list->Height() == height && !list->Slots().Full()) {
      list->Slots().Hold();
      return list.get();
    }
  lists_.push_back(std::make_unique<TKWOXGlyphList>(width, height));
  lists_.back()->Slots().Hold();
  return lists_.back().get();
}

void TKWOXGlyphCache::FreeList(TKWOXGlyphList* list) {
  // Unhold tells whether the last holder has gone; until then the list stays for the other glyphs.
  if (!list || !list->Slots().Unhold()) return;
  // Nobody holds it: its slots are free too.
  std::erase_if(lists_, [list](const std::unique_ptr<TKWOXGlyphList>& l) { return l.get() == list; });
}

// ---- TKWOGlyph ----

TKWOGlyph::TKWOGlyph() : glyph_(std::make_unique<TBitmap>()) {
  indexes_.fill(-1);
  glyph_->OnChange = TNotifyEvent(this, &TKWOGlyph::glyphChanged);
  if (!KWOGlyphCache) KWOGlyphCache = new TKWOXGlyphCache;
}

TKWOGlyph::~TKWOGlyph() {
  // Unhooked first, so that tearing down the bitmap cannot call back into a half-destroyed glyph.
  // Init has to come before the Empty test, since giving back the list is what can empty the
  // cache.
  glyph_->OnChange = TNotifyEvent();
  Init();
  if (KWOGlyphCache && KWOGlyphCache->Empty()) KWOFreeGlyphCache();
}

// Slots are released before the list, because FreeList may destroy the list when this glyph was
// its last holder. Calling it again is harmless: the indexes are -1 and list_ is null by then.
void TKWOGlyph::Init() {
  for (int& index : indexes_) {
    if (index != -1 && list_) list_->Delete(index);
    index = -1;
  }
  if (KWOGlyphCache) KWOGlyphCache->FreeList(list_);
  list_ = nullptr;
}

// Handles edits made directly on the strip bitmap. Unlike SetGlyph it keeps the cell count as it
// is.
void TKWOGlyph::glyphChanged(TObject* sender) {
  if (sender != glyph_.get()) return;
  transparentColor_ = glyph_->TransparentColor();
  Init();
  if (OnChange) OnChange(this);
}

void TKWOGlyph::SetGlyph(TBitmap* bitmap) {
  Init();
  // The handler is off during Assign so that glyphChanged does not run as well and fire OnChange a
  // second time.
  glyph_->OnChange = TNotifyEvent();
  glyph_->Assign(bitmap);
  glyph_->OnChange = TNotifyEvent(this, &TKWOGlyph::glyphChanged);
  if (bitmap && bitmap->Height() > 0) {
    transparentColor_ = glyph_->TransparentColor();
    numGlyphs_ = KWOGlyphCount(bitmap->Width(), bitmap->Height(), numGlyphs_);
  }
  if (OnChange) OnChange(this);
}

void TKWOGlyph::SetNumGlyphs(int value) {
  // Negative values clamp to 0 and are then ignored like 0, which keeps the divisor in makeImage
  // from becoming 0 here; 9 becomes 5. No OnChange is fired.
  const auto count = static_cast<TKWONumGlyphs>(std::clamp(value, 0, 5));
  if (count == 0 || count == numGlyphs_) return;
  Init();
  numGlyphs_ = count;
}

void TKWOGlyph::SetStyle(TKWOGlyphStyle value) {
  if (value == style_) return;
  // The style takes part in choosing both the shown state and the image source, so images made
  // under the old style no longer apply.
  Init();
  style_ = value;
}

int TKWOGlyph::GetButtonGlyph(TKWOButtonState state) {
  const TKWOButtonState shown = KWOGlyphState(state, numGlyphs_, style_);
  // A reference into the table, so the assignment below caches the result. A failure stays -1, the
  // same as not yet made, and is tried again at the next call.
  int& index = indexes_[static_cast<std::size_t>(shown)];
  if (index != -1 || glyph_->Empty()) return index;
  // Painting never raises: an image that cannot be made leaves the state without a glyph.
  try {
    index = makeImage(shown);
  } catch (const EInvalidGraphicOperation&) {
    index = -1;
  }
  return index;
}

int TKWOGlyph::makeImage(TKWOButtonState shown) {
  // A 64 x 16 strip with 4 cells gives cells of 16 x 16, and the state with ordinal 2 is copied
  // from x = 32. Pixels left over by the division, at the right end, are not used.
  const int cellWidth = glyph_->Width() / numGlyphs_, cellHeight = glyph_->Height();
  if (cellWidth <= 0 || cellHeight <= 0) return -1;
  const TKWOGlyphSource source = KWOGlyphSourceOf(shown, numGlyphs_, style_);
  if (source == TKWOGlyphSource::None) return -1;
  // Taken only once an image is really needed, so a state without a source holds no list. The
  // glyph then stays with this list: if it fills up later, further states get -1 rather than a
  // second list.
  if (!list_) list_ = KWOGlyphCache ? KWOGlyphCache->GetList(cellWidth, cellHeight) : nullptr;
  if (!list_) return -1;
  TBitmap cell;
  cell.SetSize(cellWidth, cellHeight);
  // Grayscale and disabled images are derived from the first cell, whatever the state.
  const int column = source == TKWOGlyphSource::Cell ? static_cast<int>(shown) : 0;
  BitBlt(cell.Canvas()->Handle(), 0, 0, cellWidth, cellHeight, glyph_->Canvas()->Handle(), column * cellWidth, 0,
         SRCCOPY);
  switch (source) {
    case TKWOGlyphSource::Grayscale: {
      TBitmap gray;
      KWOBmpCreateGrayscale(&gray, &cell);
      return list_->AddMasked(&gray, transparentColor_);
    }
    case TKWOGlyphSource::Disabled: {
      TBitmap disabled;
      disabled.SetSize(cellWidth, cellHeight);
      cell.SetTransparentColor(transparentColor_);
      KWOBmpDrawDisabledState(&cell, &disabled, 0, 0);
      return list_->AddMasked(&disabled, transparentColor_);
    }
    default: return list_->AddMasked(&cell, transparentColor_);
  }
}

void TKWOGlyph::GetStateBitmap(TKWOButtonState state, TBitmap* bitmap) {
  const int index = GetButtonGlyph(state);
  if (index < 0 || !list_ || !bitmap) return;
  list_->GetBitmap(index, bitmap);
}

void TKWOGlyph::DrawButtonGlyphAndText(TCanvas* canvas, const AnsiString& caption, TKWO3DCaption* font3D,
                                       const TRect& rect, TKWOButtonState state, TKWOGlyphTextLayout* layout,
                                       TKWODrawTextStyles flags, bool wordWrap, std::uint32_t textFormat) {
  const int index = GetButtonGlyph(state);
  TCanvas* glyphCanvas = nullptr;
  TCanvas* maskCanvas = nullptr;
  TColor transparent = transparentColor_;
  // Carries the image's cell within the shared list bitmap into the drawing call. Without an image
  // it stays empty and both canvases stay null, and the caption is still drawn.
  FocusRect = TRect();
  if (index >= 0 && list_) {
    FocusRect = list_->GetImageRect(index);
    glyphCanvas = list_->GetImageBitmap()->Canvas();
    maskCanvas = list_->GetImageMaskBitmap()->Canvas();
    transparent = list_->TransparentColor(index);
  }
  TKWOTextGlyphRects result;
  KWODrawTextAndGlyphExt(canvas, UnicodeString(caption), font3D, rect, glyphCanvas, FocusRect, maskCanvas, transparent,
                         layout, wordWrap, true, true, flags, textFormat, result);
  TextRect = result.Rects[1];
  GlyphRect = result.Rects[2];
}
