// Colours and the graphic objects (TFont, TPen, TBrush) with their shared-handle cache.
#include "classlib/visual/GraphicsInternal.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>

using namespace graphics_detail;

// Keeps each font, pen and brush as a counted reference to a shared description whose GDI handle
// is made when it is first asked for. A setter copies the current description, edits the copy and
// moves the object to the cached resource that matches it, and Changed then tells the owner. The
// cache, the list of spare resources and the counts are touched under one mutex, while the handle
// itself is atomic and is made outside it. A handle taken from outside gets a resource that stays
// out of the cache and is deleted with its last reference.
TColor ColorToRGB(TColor color) {
  if (IsSystemColor(color)) return static_cast<TColor>(GetSysColor(color & 0xFF));
  return color;
}

// Read once, on the first call, so a later change of the screen's resolution does not show here.
int ScreenPixelsPerInch() {
  static const int ppi = GetDeviceCaps(ScreenDC(), LOGPIXELSY);
  return ppi;
}

namespace graphics_detail {

// One context is fetched on the first call and kept for the whole process, so callers must not
// release it.
HDC ScreenDC() {
  static const HDC dc = GetDC(nullptr);
  return dc;
}

void ToWide(const AnsiString& text, std::u16string& buffer) {
  // Windows-1251 is a single-byte code page, so the length in bytes is also the length in units
  // and no separate size query is needed. Empty text skips the call, because MultiByteToWideChar
  // treats a zero length as an error.
  buffer.resize(static_cast<std::size_t>(text.Length()));
  if (text.Length() > 0) {
    MultiByteToWideChar(1251, 0, text.data(), text.Length(), reinterpret_cast<wchar_t*>(buffer.data()),
                        text.Length());
  }
}

MemoryDC::MemoryDC(HBITMAP bitmap, HPALETTE palette) : dc_(CreateCompatibleDC(nullptr)) {
  // Throwing here leaves nothing to undo: the destructor does not run for an object whose
  // constructor failed, and nothing has been selected yet.
  if (!dc_) throw EOutOfResources("Out of system resources");
  oldBitmap_ = SelectObject(dc_, bitmap);
  if (palette) {
    // TRUE selects it as a background palette, so realizing it does not take the system palette
    // over from the foreground window.
    oldPalette_ = SelectPalette(dc_, palette, TRUE);
    RealizePalette(dc_);
  }
}

// The old objects go back before the context is deleted. The bitmap still belongs to the caller,
// who cannot delete it or select it elsewhere while a context holds it.
MemoryDC::~MemoryDC() {
  if (oldPalette_) SelectPalette(dc_, oldPalette_, TRUE);
  SelectObject(dc_, oldBitmap_);
  DeleteDC(dc_);
}

namespace {

// The seed is shifted into the mix, so the order of the values matters: a pen with width and
// colour exchanged normally lands on another hash.
std::size_t combine(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}

// Must use no more than sameFont compares, or two equal fonts could get different hashes and miss
// each other in the cache. The name is therefore hashed only up to its terminator; what lies
// behind it in the array does not count.
std::size_t hashOf(const LOGFONTW& f) {
  std::size_t h = std::hash<std::u16string_view>()(
      std::u16string_view(reinterpret_cast<const char16_t*>(f.lfFaceName), wcsnlen(f.lfFaceName, LF_FACESIZE)));
  for (long v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight}) h = combine(h, std::size_t(v));
  for (BYTE v : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                 f.lfQuality, f.lfPitchAndFamily}) {
    h = combine(h, v);
  }
  // Fonts end with 1 while pens start from 2 and brushes from 3, which keeps the kinds apart in
  // the one map they share. A collision costs only an extra comparison.
  return combine(h, 1);
}
std::size_t hashOf(const PenData& p) {
  return combine(combine(combine(2, std::size_t(p.style)), std::size_t(p.width)), std::size_t(p.color));
}
// The bitmap counts by its handle value, not by its pixels, so two bitmaps with the same picture
// give two brushes.
std::size_t hashOf(const BrushData& b) {
  return combine(combine(combine(3, std::size_t(b.style)), std::size_t(b.color)), std::size_t(b.bitmap));
}

// Compared field by field instead of as raw bytes, so leftovers behind the terminator of the name
// make no difference. The name is compared with case: the same face spelled in another case gets a
// resource of its own.
bool sameFont(const LOGFONTW& a, const LOGFONTW& b) {
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
         a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
         a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
         a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
         a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
         wcsncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

// The kind is tested first because all kinds live in the same map, and the data of the other kinds
// in a resource is only their default value.
bool sameDescription(const Resource& r, const LOGFONTW& f) { return r.kind == Kind::Font && sameFont(r.font, f); }
bool sameDescription(const Resource& r, const PenData& p) { return r.kind == Kind::Pen && r.pen == p; }
bool sameDescription(const Resource& r, const BrushData& b) { return r.kind == Kind::Brush && r.brush == b; }
void store(Resource& r, const LOGFONTW& f) { r.kind = Kind::Font; r.font = f; }
void store(Resource& r, const PenData& p) { r.kind = Kind::Pen; r.pen = p; }
void store(Resource& r, const BrushData& b) { r.kind = Kind::Brush; r.brush = b; }

// Leaked on purpose, like the cache: objects destroyed at exit still find them.
std::mutex& cacheMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}
std::unordered_multimap<std::size_t, Resource*>& cache() {
  // A multimap, because two different descriptions may have the same hash.
  static auto* map = new std::unordered_multimap<std::size_t, Resource*>();
  return *map;
}
// Resources nobody holds, the most recently released first.
std::list<Resource*>& spares() {
  static auto* list = new std::list<Resource*>();
  return *list;
}

// The caller holds the mutex. The entry is found by pointer among those with the same hash;
// erasing by key would also drop unrelated resources that happen to collide.
void removeFromCache(Resource* resource) {
  auto [first, last] = cache().equal_range(resource->hash);
  for (auto it = first; it != last; ++it) {
    if (it->second == resource) {
      cache().erase(it);
      return;
    }
  }
}

// Called for a resource that has no references left and cannot be found in the cache any more. The
// handle is still null when nobody ever asked for it.
void destroy(Resource* resource) {
  if (HGDIOBJ h = resource->handle.load()) DeleteObject(h);  // stock objects ignore it
  delete resource;
}

template <class Data>
Resource* acquire(const Data& data) {
  // Hashing needs only the caller's data, so it is done before the mutex is taken.
  const std::size_t hash = hashOf(data);
  std::lock_guard<std::mutex> guard(cacheMutex());
  auto [first, last] = cache().equal_range(hash);
  for (auto it = first; it != last; ++it) {
    if (sameDescription(*it->second, data)) {
      // A count of 0 means that the resource is waiting among the spare ones. It has to leave that
      // list when it is taken up again, otherwise a later Release could evict and delete it while
      // it is in use. The stored iterator removes it without a search.
      if (it->second->refs++ == 0) spares().erase(it->second->spare);
      return it->second;
    }
  }
  // The count starts at 1 and that reference belongs to the caller. The handle stays null until
  // HandleOf is called.
  auto* resource = new Resource;
  store(*resource, data);
  resource->hash = hash;
  cache().emplace(hash, resource);
  return resource;
}

HGDIOBJ createHandle(const Resource& r) {
  switch (r.kind) {
    case Kind::Font:
      return CreateFontIndirectW(&r.font);
    case Kind::Pen:
      // The pen styles are the PS_ codes in order (PS_SOLID .. PS_INSIDEFRAME).
      return CreatePen(static_cast<int>(r.pen.style), r.pen.width, GdiColor(r.pen.color));
    case Kind::Brush:
      // The bitmap is looked at before the style, so a brush that has one paints its pattern
      // whatever style is stored with it.
      if (r.brush.bitmap) return CreatePatternBrush(r.brush.bitmap);
      switch (r.brush.style) {
        case bsSolid:
          return CreateSolidBrush(GdiColor(r.brush.color));
        case bsClear:
          return GetStockObject(NULL_BRUSH);
        default:
          // The hatch styles are the HS_ codes in order (HS_HORIZONTAL .. HS_DIAGCROSS).
          return CreateHatchBrush(static_cast<int>(r.brush.style) - bsHorizontal, GdiColor(r.brush.color));
      }
  }
  return nullptr;
}

}  // namespace

Resource* Acquire(const LOGFONTW& font) { return acquire(font); }
Resource* Acquire(const PenData& pen) { return acquire(pen); }
Resource* Acquire(const BrushData& brush) { return acquire(brush); }

// Takes over ownership of the handle: the last Release deletes it. Since the resource is not in
// the cache, acquire never finds it and it never becomes a spare one. The description is still the
// default here and has to be filled in by the caller.
Resource* Adopt(Kind kind, HGDIOBJ handle) {
  auto* resource = new Resource;
  resource->kind = kind;
  resource->cached = false;
  resource->handle = handle;
  return resource;
}

// The resource must already have a reference. Unlike acquire, this does not take a spare resource
// off the list, so raising a count from 0 here would leave it open to eviction.
void AddRef(Resource* resource) {
  std::lock_guard<std::mutex> guard(cacheMutex());
  ++resource->refs;
}

void Release(Resource* resource) {
  if (!resource) return;
  // Stays set for an adopted resource, which is destroyed at once. For a cached one it is cleared
  // below and may then name an older spare instead.
  Resource* doomed = resource;
  {
    std::lock_guard<std::mutex> guard(cacheMutex());
    if (--resource->refs > 0) return;
    if (resource->cached) {
      spares().push_front(resource);
      resource->spare = spares().begin();
      doomed = nullptr;
      // With 32 spares already waiting, the one just added makes 33 and the last in the list,
      // released longest ago, has to go. It cannot be the one just added, which is at the front.
      if (spares().size() > kSpareResources) {
        doomed = spares().back();
        spares().pop_back();
        // Done under the same lock as the choice, so no acquire can pick the resource up between
        // here and its deletion.
        removeFromCache(doomed);
      }
    }
  }
  // Deleted after the lock is released, so other threads do not wait for the GDI call. Nobody can
  // reach the resource any more.
  if (doomed) destroy(doomed);
}

// The caller's reference keeps the resource alive, so no lock is taken. Two threads may both find
// no handle and each make one; the exchange lets a single one in, and the loser deletes its own
// and returns the winner's, which the failed exchange has put in expected.
HGDIOBJ HandleOf(Resource* resource) {
  HGDIOBJ h = resource->handle.load(std::memory_order_acquire);
  if (h) return h;
  HGDIOBJ made = createHandle(*resource);
  if (!made) throw EOutOfResources("Out of system resources");
  HGDIOBJ expected = nullptr;
  if (!resource->handle.compare_exchange_strong(expected, made)) {
    DeleteObject(made);  // another thread made it first
    return expected;
  }
  return made;
}

}  // namespace graphics_detail

// ---- TGraphicsObject ----------------------------------------------------------------------------

TGraphicsObject::~TGraphicsObject() { Release(resource_); }

// False until the handle is first asked for, unless another object sharing the description has
// already had it made or it was taken from outside.
bool TGraphicsObject::HandleAllocated() const { return resource_ && resource_->handle.load() != nullptr; }

void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

namespace {

// Moves obj to the resource of the description that change makes from its current one; fires
// OnChange only when the description really changed.
template <class Data, class Change>
bool changeDescription(Resource*& resource, Data current, Change change) {
  Data next = current;
  change(next);
  // An object with an adopted handle moves on even when the values are equal: it gives up the
  // outside handle for a cached resource, and the caller reports a change.
  if (std::memcmp(&next, &current, sizeof(Data)) == 0 && resource->cached) return false;
  // The new resource is acquired before the old one is released, so if acquiring throws, the
  // object still holds its old one.
  Resource* old = resource;
  resource = Acquire(next);
  Release(old);
  return true;
}

// Makes resource the one of other (Assign); whether it was another one.
bool share(Resource*& resource, Resource* other) {
  // Shares the resource itself instead of copying the description, so an adopted handle is shared
  // as well. A later setter on either object moves only that object and leaves the other as it
  // was.
  if (other == resource) return false;
  AddRef(other);
  Release(resource);
  resource = other;
  return true;
}

// Makes resource one of its own over a handle taken from outside.
Resource* adopt(Resource*& resource, Kind kind, HGDIOBJ handle) {
  // The new resource is returned so that the caller can write its description. No other object
  // refers to it yet, so this needs no lock.
  Resource* old = resource;
  resource = Adopt(kind, handle);
  Release(old);
  return resource;
}

LOGFONTW defaultFont() {
  LOGFONTW f{};
  // Eight points in pixels, negative because GDI then takes it as character height without
  // internal leading. At 96 pixels per inch 8 * 96 / 72 = 10.67, which MulDiv rounds to 11, giving
  // -11.
  f.lfHeight = -MulDiv(8, ScreenPixelsPerInch(), 72);
  f.lfWeight = FW_NORMAL;
  f.lfCharSet = DEFAULT_CHARSET;
  f.lfOutPrecision = OUT_DEFAULT_PRECIS;
  f.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  f.lfQuality = DEFAULT_QUALITY;
  f.lfPitchAndFamily = DEFAULT_PITCH;
  wcscpy(f.lfFaceName, L"MS Sans Serif");
  return f;
}

}  // namespace

// ---- TFont --------------------------------------------------------------------------------------

TFont::TFont() : pixelsPerInch_(ScreenPixelsPerInch()) { resource_ = Acquire(defaultFont()); }

// The body edits f, a copy of the current description, and may hold several statements separated
// by semicolons. A comma outside parentheses would split the macro argument. All edits of one body
// lead to at most one Changed.
#define KESTRUM_CHANGE_FONT(body)                                                    \
  do {                                                                                \
    if (changeDescription(resource_, resource_->font, [&](LOGFONTW& f) { body; })) { \
      Changed();                                                                      \
    }                                                                                 \
  } while (0)

void TFont::Assign(TPersistent* source) {
  if (auto* font = dynamic_cast<TFont*>(source)) {
    if (font == this) return;
    // share has to stand first: after a true operand the others are skipped, and a skipped share
    // would leave the old resource in place. The colour and the resolution are compared separately
    // because they are not part of the shared description.
    const bool changed =
        share(resource_, font->resource_) || font->color_ != color_ || font->pixelsPerInch_ != pixelsPerInch_;
    color_ = font->color_;
    pixelsPerInch_ = font->pixelsPerInch_;
    if (changed) Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

// The handle belongs to the shared resource, so the caller must not delete it. Fetch it again
// after changing the font, since a setter moves the font to another resource.
HFONT TFont::Handle() { return static_cast<HFONT>(HandleOf(resource_)); }

void TFont::SetHandle(HFONT handle) {
  LOGFONTW f{};
  // The handle is checked and read before it is adopted, so a bad one throws and leaves the font
  // as it was. After that the font owns it.
  if (!handle || GetObjectW(handle, sizeof f, &f) == 0) throw EInvalidOperation("Invalid font handle");
  adopt(resource_, Kind::Font, handle)->font = f;
  Changed();
}

AnsiString TFont::Name() const {
  const LOGFONTW& f = resource_->font;
  // The bounded length also copes with a name that fills the whole array without a terminator.
  return UnicodeString(reinterpret_cast<const char16_t*>(f.lfFaceName),
                       static_cast<int>(wcsnlen(f.lfFaceName, LF_FACESIZE)));
}

void TFont::SetName(const AnsiString& name) {
  std::u16string wide;
  ToWide(name, wide);
  // Leaves room for the terminator: LF_FACESIZE is 32, so a name of 40 characters keeps its first
  // 31.
  if (wide.size() >= LF_FACESIZE) wide.resize(LF_FACESIZE - 1);
  // The whole array is cleared first. changeDescription compares raw bytes, and remains of a
  // longer name behind the terminator would make the same name look like a change.
  KESTRUM_CHANGE_FONT(std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
                      std::memcpy(f.lfFaceName, wide.data(), wide.size() * sizeof(char16_t)));
}

int TFont::Height() const { return resource_->font.lfHeight; }
void TFont::SetHeight(int height) { KESTRUM_CHANGE_FONT(f.lfHeight = height); }
// The inverse of SetSize, with rounding both ways. At 96 pixels per inch size 10 is stored as
// height -13 (13.33 rounded), and 13 * 72 / 96 = 9.75 reads back as 10. A positive height reads as
// a negative size.
int TFont::Size() const { return -MulDiv(resource_->font.lfHeight, 72, pixelsPerInch_); }
void TFont::SetSize(int size) { SetHeight(-MulDiv(size, pixelsPerInch_, 72)); }

TFontStyles TFont::Style() const {
  const LOGFONTW& f = resource_->font;
  TFontStyles s;
  // The style knows only bold or not: a weight of 600 reads as not bold, since FW_BOLD is 700.
  if (f.lfWeight >= FW_BOLD) s << fsBold;
  if (f.lfItalic) s << fsItalic;
  if (f.lfUnderline) s << fsUnderline;
  if (f.lfStrikeOut) s << fsStrikeOut;
  return s;
}

void TFont::SetStyle(TFontStyles style) {
  // Each call writes a weight of 400 or 700, so any other weight, for example from an adopted
  // handle, is lost even when only the italics change.
  KESTRUM_CHANGE_FONT(f.lfWeight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
                      f.lfItalic = style.Contains(fsItalic); f.lfUnderline = style.Contains(fsUnderline);
                      f.lfStrikeOut = style.Contains(fsStrikeOut));
}

TFontCharset TFont::Charset() const { return resource_->font.lfCharSet; }
void TFont::SetCharset(TFontCharset charset) { KESTRUM_CHANGE_FONT(f.lfCharSet = charset); }

TFontPitch TFont::Pitch() const {
  // The two low bits hold the pitch; the family in the upper bits is masked off.
  switch (resource_->font.lfPitchAndFamily & 3) {
    case FIXED_PITCH: return fpFixed;
    case VARIABLE_PITCH: return fpVariable;
    default: return fpDefault;
  }
}

void TFont::SetPitch(TFontPitch pitch) {
  const BYTE bits = pitch == fpFixed ? FIXED_PITCH : pitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
  // Only the pitch bits are replaced, the family bits stay.
  KESTRUM_CHANGE_FONT(f.lfPitchAndFamily = static_cast<BYTE>((f.lfPitchAndFamily & ~3) | bits));
}

int TFont::Orientation() const { return resource_->font.lfEscapement; }
void TFont::SetOrientation(int orientation) {
  // Both angles, in tenths of a degree, are kept equal, because GDI's compatible graphics mode
  // expects one angle for the line and its characters. The getter can therefore read either.
  KESTRUM_CHANGE_FONT(f.lfEscapement = orientation; f.lfOrientation = orientation);
}

// The qualities are the LOGFONT codes in order (DEFAULT_QUALITY .. CLEARTYPE_NATURAL_QUALITY).
TFontQuality TFont::Quality() const { return static_cast<TFontQuality>(resource_->font.lfQuality); }
void TFont::SetQuality(TFontQuality quality) { KESTRUM_CHANGE_FONT(f.lfQuality = static_cast<BYTE>(quality)); }

// The colour is not part of a LOGFONT, so the font keeps its resource and handle.
void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

#undef KESTRUM_CHANGE_FONT

// ---- TPen ---------------------------------------------------------------------------------------

TPen::TPen() { resource_ = Acquire(PenData{psSolid, 1, clBlack}); }

void TPen::Assign(TPersistent* source) {
  if (auto* pen = dynamic_cast<TPen*>(source)) {
    if (pen == this) return;
    // As for fonts, share runs first so that it is never skipped. The mode belongs to the object
    // and not to the shared description.
    const bool changed = share(resource_, pen->resource_) || pen->mode_ != mode_;
    mode_ = pen->mode_;
    if (changed) Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

HPEN TPen::Handle() { return static_cast<HPEN>(HandleOf(resource_)); }

void TPen::SetHandle(HPEN handle) {
  LOGPEN p{};
  if (!handle || GetObjectW(handle, sizeof p, &p) == 0) throw EInvalidOperation("Invalid pen handle");
  // The width is the x of a POINT. The description is read from the handle so that the getters
  // answer for it.
  adopt(resource_, Kind::Pen, handle)->pen =
      PenData{static_cast<TPenStyle>(p.lopnStyle & 7), static_cast<int>(p.lopnWidth.x), static_cast<TColor>(p.lopnColor)};
  Changed();
}

TColor TPen::Color() const { return resource_->pen.color; }
TPenStyle TPen::Style() const { return resource_->pen.style; }
int TPen::Width() const { return resource_->pen.width; }

void TPen::SetColor(TColor color) {
  if (changeDescription(resource_, resource_->pen, [&](PenData& p) { p.color = color; })) Changed();
}
void TPen::SetStyle(TPenStyle style) {
  if (changeDescription(resource_, resource_->pen, [&](PenData& p) { p.style = style; })) Changed();
}
void TPen::SetWidth(int width) {
  // Widths of 0 and below are stored as 1, so they share the resource of the ordinary one-pixel
  // pen.
  if (width < 1) width = 1;
  if (changeDescription(resource_, resource_->pen, [&](PenData& p) { p.width = width; })) Changed();
}
void TPen::SetMode(TPenMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  Changed();
}

// ---- TBrush -------------------------------------------------------------------------------------

TBrush::TBrush() { resource_ = Acquire(BrushData{bsSolid, clWhite, nullptr}); }

void TBrush::Assign(TPersistent* source) {
  if (auto* brush = dynamic_cast<TBrush*>(source)) {
    if (brush == this) return;
    // Only the pointer to the bitmap is copied, so both brushes then refer to the same TBitmap.
    const bool changed = share(resource_, brush->resource_) || brush->bitmap_ != bitmap_;
    bitmap_ = brush->bitmap_;
    if (changed) Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

HBRUSH TBrush::Handle() { return static_cast<HBRUSH>(HandleOf(resource_)); }

void TBrush::SetHandle(HBRUSH handle) {
  LOGBRUSH b{};
  if (!handle || GetObjectW(handle, sizeof b, &b) == 0) throw EInvalidOperation("Invalid brush handle");
  // Any style other than null or hatched reads as solid, a pattern brush included, while the
  // adopted handle goes on painting its pattern. A hatch code counts from bsHorizontal:
  // HS_VERTICAL, which is 1, gives bsHorizontal + 1.
  TBrushStyle style = bsSolid;
  if (b.lbStyle == BS_NULL) style = bsClear;
  if (b.lbStyle == BS_HATCHED) style = static_cast<TBrushStyle>(bsHorizontal + b.lbHatch);
  adopt(resource_, Kind::Brush, handle)->brush = BrushData{style, static_cast<TColor>(b.lbColor), nullptr};
  bitmap_ = nullptr;
  Changed();
}

TColor TBrush::Color() const { return resource_->brush.color; }
TBrushStyle TBrush::Style() const { return resource_->brush.style; }

void TBrush::SetColor(TColor color) {
  // A colour makes a bitmap brush an ordinary one again, and a clear brush solid.
  if (changeDescription(resource_, resource_->brush, [&](BrushData& b) {
        b.color = color;
        // Dropping the bitmap is itself a change, so setting the colour the brush already has
        // still turns a pattern brush into a plain one and fires OnChange.
        b.bitmap = nullptr;
        if (b.style == bsClear) b.style = bsSolid;
      })) {
    bitmap_ = nullptr;
    Changed();
  }
}

void TBrush::SetStyle(TBrushStyle style) {
  if (changeDescription(resource_, resource_->brush, [&](BrushData& b) {
        b.style = style;
        // Other styles leave the bitmap alone. It wins in createHandle, so the new style is stored
        // but shows only once the bitmap is gone.
        if (style == bsClear) b.bitmap = nullptr;
      })) {
    if (style == bsClear) bitmap_ = nullptr;
    Changed();
  }
}

void TBrush::SetBitmap(TBitmap* bitmap) {
  // A null or empty bitmap takes the pattern off. The pattern brush is made only when the brush's
  // handle is first asked for, so the bitmap's handle must still be valid then.
  HBITMAP handle = bitmap && !bitmap->Empty() ? bitmap->Handle() : nullptr;
  bitmap_ = handle ? bitmap : nullptr;
  if (changeDescription(resource_, resource_->brush, [&](BrushData& b) {
        b.bitmap = handle;
        // A clear brush becomes solid, so Style does not report clear while a pattern is painted.
        // Taking the bitmap off later does not bring bsClear back.
        if (handle && b.style == bsClear) b.style = bsSolid;
      })) {
    Changed();
  }
}

// ---- published properties -----------------------------------------------------------------------

const TIdentMapEntry CharsetIdents[19] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},       {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"},   {MAC_CHARSET, "MAC_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"}, {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
    {JOHAB_CHARSET, "JOHAB_CHARSET"},     {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"}, {GREEK_CHARSET, "GREEK_CHARSET"},
    {TURKISH_CHARSET, "TURKISH_CHARSET"}, {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, "HEBREW_CHARSET"},   {ARABIC_CHARSET, "ARABIC_CHARSET"},
    {BALTIC_CHARSET, "BALTIC_CHARSET"},   {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
    {THAI_CHARSET, "THAI_CHARSET"},       {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
    {OEM_CHARSET, "OEM_CHARSET"},
};

void TGraphicsObject::Publish(TPublisher<TGraphicsObject>&) {}

// Form files keep the height in pixels; the size in points follows from it.
void TFont::Publish(TPublisher<TFont>& p) {
  p.Property("Charset", &TFont::Charset, &TFont::SetCharset).Default(DEFAULT_CHARSET).Idents(CharsetIdents);
  p.Property("Color", &TFont::Color, &TFont::SetColor).Default(clWindowText).Idents(ColorIdents).TypeName("TColor");
  p.Property("Height", &TFont::Height, &TFont::SetHeight);
  p.Property("Name", &TFont::Name, &TFont::SetName);
  p.Property("Orientation", &TFont::Orientation, &TFont::SetOrientation).Default(0);
  p.Property("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
  p.Property("Quality", &TFont::Quality, &TFont::SetQuality).Default(fqDefault);
  // Setting the size goes through SetHeight, so storing it as well would only write the height a
  // second time, rounded.
  p.Property("Size", &TFont::Size, &TFont::SetSize).Stored(false);
  p.Property("Style", &TFont::Style, &TFont::SetStyle).Default(TFontStyles{}).TypeName("TFontStyles");
}

void TPen::Publish(TPublisher<TPen>& p) {
  // Keep the defaults for colour, style and width equal to what the constructor sets.
  p.Property("Color", &TPen::Color, &TPen::SetColor).Default(clBlack).Idents(ColorIdents).TypeName("TColor");
  p.Property("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
  p.Property("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
  p.Property("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

void TBrush::Publish(TPublisher<TBrush>& p) {
  // These match the constructor too. The bitmap is not published.
  p.Property("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite).Idents(ColorIdents).TypeName("TColor");
  p.Property("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}
