// Button glyphs: TKWOGlyph, a strip of up to five cells (one per button state, KWOGlyph.h) whose
// per-state images are made on first use and kept in the process-wide glyph cache, KWOGlyphCache: a
// list of glyph lists (TKWOXGlyphList, image-list items with masks), one cell size each, shared by all
// glyphs of that size.
//
// The cache lives from the first glyph until the last glyph is destroyed (or the graphics units end).
// A glyph list lives while a glyph holds it; a glyph holds one list at a time and gives it back when
// its strip, cell count or style change. Painting never raises: a state that cannot get an image
// (a full list, a cell of no width) draws without a glyph.
#pragma once

#include "classlib/visual/Graphics.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/graphics/KWOGlyph.h"
#include "components/graphics/KWOImageListItemWindows.h"

#include <array>
#include <memory>
#include <vector>

// A glyph list: images of one cell size with their masks, and the slots that say which are used.
class TKWOXGlyphList : public TKWOImageListItem {
public:
  // Cells of width x height; AllocBy 4.
  TKWOXGlyphList(int width, int height);

  // A free slot (a blank image is appended when none is free): its index, or -1 when the list is full.
  int AllocateIndex();
  // An image (and mask) in a new slot; the index, or -1 when the list is full.
  int Add(TBitmap* image, TBitmap* mask);
  // An image with a mask made from its pixels of the colour; the index, or -1 when the list is full.
  int AddMasked(TBitmap* image, TColor transparentColor);
  // Frees a used slot; its pixels stay until the slot is taken again.
  void Delete(int index);
  int UsedCount() const { return slots_.UsedCount(); }
  TKWOGlyphSlots& Slots() { return slots_; }

private:
  TKWOGlyphSlots slots_;
};

class TKWOXGlyphCache {
public:
  TKWOXGlyphCache() = default;
  TKWOXGlyphCache(const TKWOXGlyphCache&) = delete;
  TKWOXGlyphCache& operator=(const TKWOXGlyphCache&) = delete;

  // The first list of that cell size that can take one more glyph, held by the caller; a new one
  // when none can.
  TKWOXGlyphList* GetList(int width, int height);
  // The caller lets go of a list; a list no glyph holds is freed.
  void FreeList(TKWOXGlyphList* list);
  bool Empty() const { return lists_.empty(); }
  int Count() const { return static_cast<int>(lists_.size()); }

private:
  std::vector<std::unique_ptr<TKWOXGlyphList>> lists_;
};

// The process-wide cache (null while no glyph exists).
extern TKWOXGlyphCache* KWOGlyphCache;
// Frees the cache (the graphics units' end step).
void KWOFreeGlyphCache();

class TKWOGlyph : public TObject {
public:
  // An empty strip, one cell, gsStandard; makes KWOGlyphCache when there is none.
  TKWOGlyph();
  // Gives back its images; frees KWOGlyphCache when it is left empty.
  ~TKWOGlyph() override;

  // The strip as assigned.
  TBitmap* Glyph() const { return glyph_.get(); }
  // Copies the bitmap (null empties the strip); the transparent colour is the bitmap's, and a strip
  // of a whole number (up to five) of square cells sets NumGlyphs (KWOGlyphCount). Fires OnChange.
  void SetGlyph(TBitmap* bitmap);
  TKWONumGlyphs NumGlyphs() const { return numGlyphs_; }
  // 0 and the current count are ignored; values above 5 are taken as 5.
  void SetNumGlyphs(int value);
  TKWOGlyphStyle Style() const { return style_; }
  void SetStyle(TKWOGlyphStyle value);
  TColor TransparentColor() const { return transparentColor_; }
  // The list the glyph holds (null before its first image).
  TKWOXGlyphList* GlyphList() const { return list_; }

  // Gives back every image and the list.
  void Init();
  // The index in GlyphList of the image state shows, made on first use; -1 when the state shows no
  // glyph.
  int GetButtonGlyph(TKWOButtonState state);
  // The image of a state into bitmap (sized to a cell); nothing when the state has none.
  void GetStateBitmap(TKWOButtonState state, TBitmap* bitmap);
  // The state's image and the caption by KWODrawTextAndGlyphExt (accelerators and a transparent
  // glyph through its mask); FocusRect, TextRect and GlyphRect receive what it reports.
  void DrawButtonGlyphAndText(TCanvas* canvas, const AnsiString& caption, TKWO3DCaption* font3D, const TRect& rect,
                              TKWOButtonState state, TKWOGlyphTextLayout* layout, TKWODrawTextStyles flags,
                              bool wordWrap, std::uint32_t textFormat);

  TRect FocusRect;
  TRect TextRect;
  TRect GlyphRect;
  TNotifyEvent OnChange;

private:
  void glyphChanged(TObject* sender);
  int makeImage(TKWOButtonState shown);

  std::unique_ptr<TBitmap> glyph_;
  std::array<int, 9> indexes_;
  TKWOXGlyphList* list_ = nullptr;
  TKWONumGlyphs numGlyphs_ = 1;
  TKWOGlyphStyle style_ = gsStandard;
  TColor transparentColor_ = clDefault;
};
