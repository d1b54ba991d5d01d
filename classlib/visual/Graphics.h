// Colours, graphic objects, the canvas and the graphic classes of the class library, over GDI.
//
// Graphic objects. TFont, TPen and TBrush describe a GDI object; the handle is made when it is
// first asked for and is shared by every object with the same description: a process-wide cache
// keyed by the whole logical description (for a font, every LOGFONT field) holds one handle per
// description with a reference count, so that thousands of controls with one font hold one HFONT.
// Changing an object moves it to the entry of its new description and fires its OnChange; the
// other objects that shared the old entry keep it. The colour of a font is not part of its
// handle. A description that nothing holds any more keeps its handle among the last few such
// ones (code that switches between a few colours reuses them), then the handle is deleted.
// Handles given from outside (SetHandle) are owned by the object from then on, not shared by
// description, and deleted with the last holder.
//
// Canvas. A TCanvas draws on a device context (its Handle; a derived canvas makes one on demand
// through CreateHandle). Its pen, brush and font are selected into the context only when an
// operation needs them and only when they changed since they were last selected; the context's
// original objects are put back when the canvas lets go of it (SetHandle, Refresh, destruction).
// Selecting the brush also sets the context's background: a solid brush makes it opaque in the
// brush colour (the background of texts); any other brush (clear, hatched, bitmap) transparent, so
// that texts and hatches draw over what is there. Selecting the pen sets its raster mode
// (SetROP2); selecting the font sets the text colour. Texts go through the
// wide (W) functions: AnsiString texts are converted from Windows-1251 first.
//
// GDI behaviour the callers rely on (checked under Wine): LineTo does not paint its end point;
// FillRect paints Left..Right-1 (the canvas normalises inverted rectangles before GDI sees them);
// Rectangle with psClear covers one pixel less in width and height; Pixels outside the surface
// reads CLR_INVALID (-1) and writes nothing; colour to monochrome blits give 1 where a pixel equals
// the source's background colour; palette-relative colours (0x02RRGGBB) draw as their RGB colour.
//
// Bitmaps. A TBitmap holds a device-dependent bitmap (pfDevice, HandleType bmDDB) or a DIB section
// (any other pixel format, HandleType bmDIB). Its canvas's device context is made on demand; the
// class library keeps at most kMaxBitmapCanvasContexts of them and frees those of unlocked
// canvases beyond that, oldest first. TBitmap::Handle hands the bitmap out to be selected
// elsewhere (a bitmap can be in one context only), so it frees its canvas's context too. A caller
// that keeps a bitmap canvas's Handle across other bitmap work locks the canvas. New pixels of a bitmap (a new bitmap, or the part
// added by enlarging one) are white. In TransparentMode tmAuto the transparent colour is the
// bottom-left pixel of the image.
#pragma once

#include "classlib/core/BmpFormat.h"
#include "classlib/core/Classes.h"
#include "classlib/core/Colors.h"
#include "classlib/core/Types.h"
#include "classlib/core/UITypes.h"
#include "classlib/visual/WinTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class TBitmap;
class TCanvas;
class TGraphic;
class TIcon;

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------

// The RGB value of a colour: system colours (top bit set) resolved through GetSysColor; every
// other value as it stands (clNone and clDefault included).
TColor ColorToRGB(TColor color);

// The pixels per inch of the screen (96 under Wine), asked once.
int ScreenPixelsPerInch();

// ---------------------------------------------------------------------------------------------
// Graphic objects
// ---------------------------------------------------------------------------------------------

namespace graphics_detail {
struct Resource;  // a shared handle with its description (Graphics.cpp)
}

// The base of TFont, TPen and TBrush: a description, a shared handle, and OnChange.
class TGraphicsObject : public TPersistent {
  KESTRUM_CLASS(TGraphicsObject, TPersistent)

public:
  ~TGraphicsObject() override;

  // Whether a handle has been made for the current description.
  bool HandleAllocated() const;

  TNotifyEvent OnChange;

protected:
  friend class TCanvas;
  TGraphicsObject() = default;
  // Fires OnChange.
  virtual void Changed();

  graphics_detail::Resource* resource_ = nullptr;
};

// TFontStyle and TFontStyles: classlib/core/UITypes.h.
KESTRUM_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
KESTRUM_ENUM(TFontQuality, fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType,
             fqClearTypeNatural)
using TFontCharset = std::uint8_t;  // the LOGFONT charsets (DEFAULT_CHARSET 1, RUSSIAN_CHARSET 204)
// The charsets' names in form files (DEFAULT_CHARSET, RUSSIAN_CHARSET, ...).
extern const TIdentMapEntry CharsetIdents[19];

// A logical font. The default is "MS Sans Serif", 8 points, DEFAULT_CHARSET, clWindowText.
// Height is in pixels (negative: the character height without internal leading, as LOGFONT);
// Size is in points: Size = -MulDiv(Height, 72, PixelsPerInch) and the reverse. PixelsPerInch
// starts as the screen's.
class TFont : public TGraphicsObject {
  KESTRUM_CLASS(TFont, TGraphicsObject)

public:
  TFont();

  void Assign(TPersistent* source) override;

  HFONT Handle();
  // Takes over a font handle: the description becomes the handle's LOGFONT, and the font owns
  // (and in the end deletes) the handle.
  void SetHandle(HFONT handle);

  AnsiString Name() const;
  void SetName(const AnsiString& name);
  int Height() const;
  void SetHeight(int height);
  int Size() const;
  void SetSize(int size);
  TFontStyles Style() const;
  void SetStyle(TFontStyles style);
  TFontCharset Charset() const;
  void SetCharset(TFontCharset charset);
  TFontPitch Pitch() const;
  void SetPitch(TFontPitch pitch);
  // Tenths of a degree, counter-clockwise (the LOGFONT escapement and orientation).
  int Orientation() const;
  void SetOrientation(int orientation);
  TFontQuality Quality() const;
  void SetQuality(TFontQuality quality);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }

private:
  TColor color_ = clWindowText;
  int pixelsPerInch_;
};

KESTRUM_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
// Raster modes of the pen (SetROP2): pmCopy is R2_COPYPEN, pmXor R2_XORPEN, and so on.
KESTRUM_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
             pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)

// A pen: clBlack, psSolid, width 1, pmCopy. The mode is not part of the handle: the canvas sets
// it when it selects the pen.
class TPen : public TGraphicsObject {
  KESTRUM_CLASS(TPen, TGraphicsObject)

public:
  TPen();

  void Assign(TPersistent* source) override;

  HPEN Handle();
  void SetHandle(HPEN handle);

  TColor Color() const;
  void SetColor(TColor color);
  TPenStyle Style() const;
  void SetStyle(TPenStyle style);
  int Width() const;
  void SetWidth(int width);  // values below 1 become 1
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode mode);

private:
  TPenMode mode_ = pmCopy;
};

KESTRUM_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
             bsDiagCross)

// A brush: clWhite, bsSolid. With a Bitmap (not owned; null to drop it) the brush is a pattern
// brush of the bitmap, which tiles from the device's origin (a monochrome bitmap paints its 1 bits
// in the background colour and its 0 bits in the text colour).
class TBrush : public TGraphicsObject {
  KESTRUM_CLASS(TBrush, TGraphicsObject)

public:
  TBrush();

  void Assign(TPersistent* source) override;

  HBRUSH Handle();
  void SetHandle(HBRUSH handle);

  TColor Color() const;
  void SetColor(TColor color);
  TBrushStyle Style() const;
  void SetStyle(TBrushStyle style);
  TBitmap* Bitmap() const { return bitmap_; }
  void SetBitmap(TBitmap* bitmap);

private:
  TBitmap* bitmap_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// TCanvas
// ---------------------------------------------------------------------------------------------

// Raster operations of CopyRect and Draw (the ROP3 codes of BitBlt).
using TCopyMode = std::int32_t;
inline constexpr TCopyMode cmBlackness = 0x00000042;
inline constexpr TCopyMode cmDstInvert = 0x00550009;
inline constexpr TCopyMode cmMergeCopy = 0x00C000CA;
inline constexpr TCopyMode cmMergePaint = 0x00BB0226;
inline constexpr TCopyMode cmNotSrcCopy = 0x00330008;
inline constexpr TCopyMode cmNotSrcErase = 0x001100A6;
inline constexpr TCopyMode cmPatCopy = 0x00F00021;
inline constexpr TCopyMode cmPatInvert = 0x005A0049;
inline constexpr TCopyMode cmPatPaint = 0x00FB0A09;
inline constexpr TCopyMode cmSrcAnd = 0x008800C6;
inline constexpr TCopyMode cmSrcCopy = 0x00CC0020;
inline constexpr TCopyMode cmSrcErase = 0x00440328;
inline constexpr TCopyMode cmSrcInvert = 0x00660046;
inline constexpr TCopyMode cmSrcPaint = 0x00EE0086;
inline constexpr TCopyMode cmWhiteness = 0x00FF0062;

// What FloodFill fills: the surface of one colour around the point, or the area up to a border
// of one colour.
enum TFillStyle { fsSurface, fsBorder };

// Flags of TextRect's DrawText form; each is one DT_ flag (tfLeft and tfTop are the zero
// defaults and only name them).
enum TTextFormats {
  tfBottom, tfCalcRect, tfCenter, tfEditControl, tfEndEllipsis, tfPathEllipsis, tfExpandTabs,
  tfExternalLeading, tfLeft, tfModifyString, tfNoClip, tfNoPrefix, tfRight, tfRtlReading,
  tfSingleLine, tfTop, tfVerticalCenter, tfWordBreak, tfHidePrefix, tfNoFullWidthCharBreak,
  tfPrefixOnly, tfTabStop, tfWordEllipsis
};
using TTextFormat = TSet<TTextFormats>;
// The DT_ flags of a text format.
unsigned TextFormatToDrawTextFlags(TTextFormat format);

enum TCanvasStates { csHandleValid, csFontValid, csPenValid, csBrushValid };
using TCanvasState = TSet<TCanvasStates>;

class TCanvas : public TPersistent {
public:
  TCanvas();
  ~TCanvas() override;

  // The device context; a canvas without one makes it through CreateHandle, and raises
  // EInvalidOperation ("Canvas does not allow drawing") when it still has none.
  HDC Handle();
  // Uses dc from now on (null: none). The objects selected into the previous context are
  // replaced by the context's original ones.
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return handle_ != nullptr; }

  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* font) { font_->Assign(font); }
  TPen* Pen() const { return pen_.get(); }
  void SetPen(TPen* pen) { pen_->Assign(pen); }
  TBrush* Brush() const { return brush_.get(); }
  void SetBrush(TBrush* brush) { brush_->Assign(brush); }

  TCopyMode CopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }
  // ETO_ options of TextOut and TextRect (ETO_OPAQUE, ETO_CLIPPED, ETO_RTLREADING ...).
  int TextFlags() const { return textFlags_; }
  void SetTextFlags(int flags) { textFlags_ = flags; }

  TPoint PenPos();
  void SetPenPos(TPoint point) { MoveTo(point.x, point.y); }
  // The pixel's colour, or -1 (CLR_INVALID) outside the surface or the clip region.
  TColor Pixels(int x, int y);
  void SetPixels(int x, int y, TColor color);
  // The bounds of the drawable area (GetClipBox). The canvas of an empty bitmap gives
  // (-1, -1, -1, -1).
  TRect ClipRect();

  // Lines: the pen; LineTo paints up to, not including, the end point and moves the pen there.
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Polyline(const TPoint* points, int count);
  // Shapes: outlined with the pen, filled with the brush.
  void Polygon(const TPoint* points, int count);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
  void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
  void Ellipse(int x1, int y1, int x2, int y2);
  void Ellipse(const TRect& rect) { Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom); }
  // Brush only: the rectangle is normalised first.
  void FillRect(const TRect& rect);
  // A one-pixel ring in the brush.
  void FrameRect(const TRect& rect);
  // XORs the dotted focus ring (twice restores the pixels).
  void DrawFocusRect(const TRect& rect);

  // Text at (x, y) = the top-left of the text, with the font, the brush's background and
  // TextFlags; the pen moves to the end of the text.
  void TextOut(int x, int y, const AnsiString& text);
  void TextOut(int x, int y, const UnicodeString& text);
  // Text clipped to rect (ETO_CLIPPED, and ETO_OPAQUE unless the brush is bsClear).
  void TextRect(const TRect& rect, int x, int y, const AnsiString& text);
  void TextRect(const TRect& rect, int x, int y, const UnicodeString& text);
  // Text laid out in rect by DrawText with format. tfCalcRect measures into rect and draws
  // nothing; tfModifyString writes back the text as shown (with its ellipsis).
  void TextRect(TRect& rect, AnsiString& text, TTextFormat format = {});
  void TextRect(TRect& rect, UnicodeString& text, TTextFormat format = {});
  TSize TextExtent(const AnsiString& text);
  TSize TextExtent(const UnicodeString& text);
  int TextWidth(const AnsiString& text) { return TextExtent(text).cx; }
  int TextWidth(const UnicodeString& text) { return TextExtent(text).cx; }
  int TextHeight(const AnsiString& text) { return TextExtent(text).cy; }
  int TextHeight(const UnicodeString& text) { return TextExtent(text).cy; }

  // Graphics: at their own size with the top-left at (x, y), or stretched into rect. Nothing for
  // a null or empty graphic.
  void Draw(int x, int y, TGraphic* graphic);
  void StretchDraw(const TRect& rect, TGraphic* graphic);
  // Copies source of canvas into dest with CopyMode, stretching when the sizes differ.
  void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);
  // Copies source of bitmap into dest, with the pixels of colour replaced by the brush.
  void BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color);
  // Fills with the brush from (x, y): fsSurface the pixels of colour connected to it (nothing when
  // the point has another colour), fsBorder those connected to it up to pixels of colour.
  void FloodFill(int x, int y, TColor color, TFillStyle fillStyle);

  // Drops the selected objects: the next operation selects them again.
  void Refresh();
  // Makes sure the context and the named objects are selected: for routines that draw on Handle()
  // with the canvas's font, pen or brush.
  void RequiredState(TCanvasState state);

  // Serialises drawing from several threads on one canvas (a bitmap's canvas keeps its device
  // context while locked).
  void Lock();
  void Unlock();
  bool TryLock();
  int LockCount() const { return lockCount_; }

  // Around every drawing operation.
  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;

protected:
  // Makes the device context of a canvas that has none (the base makes none).
  virtual void CreateHandle();
  virtual void Changing();
  virtual void Changed();
  // The clip box; the bitmap canvas answers for an empty bitmap.
  virtual TRect GetClipRect();
  TCanvasState State() const { return state_; }

private:
  void fontChanged(TObject* sender);
  void penChanged(TObject* sender);
  void brushChanged(TObject* sender);
  void selectFont();
  void selectPen();
  void selectBrush();
  void deselectHandles();
  void settlePenPos();
  void textOut(int x, int y, const char16_t* text, int length);
  void textRect(const TRect& rect, int x, int y, const char16_t* text, int length);
  TSize textExtent(const char16_t* text, int length);

  HDC handle_ = nullptr;
  TCanvasState state_;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  // The shared handles selected into handle_ (kept alive while selected).
  graphics_detail::Resource* selectedFont_ = nullptr;
  graphics_detail::Resource* selectedPen_ = nullptr;
  graphics_detail::Resource* selectedBrush_ = nullptr;
  // The context's own objects, put back when the canvas lets go of it (HGDIOBJ).
  void* originalFont_ = nullptr;
  void* originalPen_ = nullptr;
  void* originalBrush_ = nullptr;
  TCopyMode copyMode_ = cmSrcCopy;
  int textFlags_ = 0;
  TPoint penPos_;
  // After TextOut the pen moves to the end of the text; the text is measured only when the pen
  // position is next needed.
  bool penPosPending_ = false;
  std::u16string pendingText_;
  std::u16string wide_;  // conversion buffer of the AnsiString forms
  std::recursive_mutex lock_;
  int lockCount_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Graphics
// ---------------------------------------------------------------------------------------------

// The base of the picture classes (bitmap, icon, and the image formats added later). In form
// files a graphic keeps its data in the binary property "Data" (ReadData/WriteData).
class TGraphic : public TPersistent {
  KESTRUM_CLASS(TGraphic, TPersistent)

public:
  bool Empty() { return GetEmpty(); }
  int Width() { return GetWidth(); }
  int Height() { return GetHeight(); }
  bool Transparent() { return GetTransparent(); }
  HPALETTE Palette() { return GetPalette(); }
  bool Modified() const { return modified_; }
  void SetModified(bool modified);

  virtual bool GetEmpty() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;
  virtual bool GetTransparent() { return transparent_; }
  virtual void SetTransparent(bool transparent);
  virtual HPALETTE GetPalette() { return nullptr; }
  virtual void SetPalette(HPALETTE) {}

  // Draws the graphic stretched into rect (TCanvas::Draw and StretchDraw come here).
  virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;

  // The file form of the graphic (BMP for bitmaps, ICO for icons).
  virtual void LoadFromStream(TStream* stream) = 0;
  virtual void SaveToStream(TStream* stream) = 0;
  // A file that cannot be opened raises EFOpenError; saving replaces the file in one step.
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName);

  // The graphic as clipboard data: a clipboard format (CF_...), a handle of its data and a
  // palette. Saving hands new handles to the caller (normally for the clipboard, which then owns
  // them); loading copies what it is given. The base knows no format and raises EInvalidGraphic
  // ("Unsupported clipboard format").
  virtual void LoadFromClipboardFormat(unsigned format, THandle data, HPALETTE palette);
  virtual void SaveToClipboardFormat(unsigned& format, THandle& data, HPALETTE& palette);

  // The graphic's data as form files store it: the file form (a bitmap: its size first).
  virtual void ReadData(TStream* stream) { LoadFromStream(stream); }
  virtual void WriteData(TStream* stream) { SaveToStream(stream); }
  void DefineProperties(TFiler* filer) override;

  TNotifyEvent OnChange;

protected:
  TGraphic() = default;
  // Sets Modified and fires OnChange.
  virtual void Changed(TObject* sender);
  // A bitmap receives the graphic drawn on white at the graphic's size (what TBitmap::Assign of
  // another graphic comes to); a class that converts itself better overrides this.
  void AssignTo(TPersistent* dest) override;

private:
  bool modified_ = false;
  bool transparent_ = false;
};

// Makes a graphic of a registered class (TPicture's registry).
using TGraphicClass = TGraphic* (*)();
template <class T>
TGraphic* GraphicClassOf() {
  return new T;
}

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
// The bits per pixel of a format's DIB: 1, 4, 8, 16 (pf15bit too), 24, 32; 0 for pfDevice and pfCustom.
int PixelFormatBits(TPixelFormat format);
enum TBitmapHandleType { bmDIB, bmDDB };
enum TTransparentMode { tmAuto, tmFixed };

inline constexpr int kMaxBitmapCanvasContexts = 64;

class TBitmapCanvas;
namespace graphics_detail {
struct BitmapImage;
}

class TBitmap : public TGraphic {
  KESTRUM_CLASS(TBitmap, TGraphic)

public:
  TBitmap();
  ~TBitmap() override;

  // From another TBitmap: a copy of its image and its transparency settings; from another
  // graphic: what its AssignTo makes of the bitmap (by default the graphic drawn on a white bitmap
  // of its size); null: empty.
  void Assign(TPersistent* source) override;

  bool GetEmpty() override;
  int GetWidth() override;
  int GetHeight() override;
  // Resizing keeps the pixels that stay inside; the new ones are white.
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  void SetSize(int width, int height);
  HPALETTE GetPalette() override;
  // Takes over the palette (the bitmap deletes it).
  void SetPalette(HPALETTE palette) override;

  void Draw(TCanvas* canvas, const TRect& rect) override;

  // BMP files: every form ReadBmp takes. Bad data raises EInvalidGraphic and leaves the bitmap
  // as it was. Saving writes the pixel format as it is (pfDevice as 32 bits, monochrome device
  // bitmaps as 1 bit).
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  // A bitmap resource: of the program (null instance, or the program's), found as
  // FindResourceBytes finds it, or of another module (RT_BITMAP). A missing one raises
  // EResNotFound.
  void LoadFromResourceName(HINSTANCE instance, const AnsiString& name);
  void LoadFromResourceID(HINSTANCE instance, int id);
  // CF_BITMAP (a device bitmap, with the bitmap's palette when it has one); loading also takes
  // CF_DIB.
  void LoadFromClipboardFormat(unsigned format, THandle data, HPALETTE palette) override;
  void SaveToClipboardFormat(unsigned& format, THandle& data, HPALETTE& palette) override;
  // Form data: the BMP's size (32 bits, little-endian), then the BMP.
  void ReadData(TStream* stream) override;
  void WriteData(TStream* stream) override;

  TCanvas* Canvas();
  // The bitmap handle (null for an empty bitmap). The bitmap keeps owning it.
  HBITMAP Handle();
  // Takes over a bitmap handle (a DIB section is kept as bmDIB, anything else as bmDDB).
  void SetHandle(HBITMAP handle);
  bool HandleAllocated() const;
  TBitmapHandleType HandleType();
  void SetHandleType(TBitmapHandleType type);
  // The monochrome transparency mask: 1 (white) where the image has the transparent colour.
  HBITMAP MaskHandle();
  void SetMaskHandle(HBITMAP mask);
  bool Monochrome();
  void SetMonochrome(bool monochrome);
  // Changing the format converts the pixels (to the nearest colour of the new colour table when
  // it has one). pfDevice is a device bitmap of the screen's format.
  TPixelFormat PixelFormat();
  void SetPixelFormat(TPixelFormat format);
  // Row y (0 at the top) of the pixels; makes the bitmap a DIB. Raises EInvalidGraphicOperation
  // ("Scan line index out of range") for a bad row.
  void* ScanLine(int row);

  TColor TransparentColor();
  void SetTransparentColor(TColor color);  // also sets TransparentMode tmFixed
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode mode);
  // Turns the bitmap into its monochrome mask for the colour (white where the colour was).
  void Mask(TColor transparentColor);

  // Keeps the image as a BMP in memory and frees the GDI bitmap; it is made again when needed.
  void Dormant();
  // Frees the in-memory copy kept by Dormant: the bitmap has its handle again.
  void FreeImage();
  // The handle, which the caller owns from then on; the bitmap becomes empty.
  HBITMAP ReleaseHandle();
  HBITMAP ReleaseMaskHandle();
  HPALETTE ReleasePalette();

  // The image as a DIB in memory (a copy).
  TDibImage ToDib();
  // Replaces the image by a DIB section holding image.
  void FromDib(const TDibImage& image);

protected:
  void Changed(TObject* sender) override;

private:
  friend class TBitmapCanvas;
  void changing();
  void freeContext();
  void newImage(graphics_detail::BitmapImage* image);
  graphics_detail::BitmapImage* image();

  std::unique_ptr<graphics_detail::BitmapImage> image_;
  std::unique_ptr<TBitmapCanvas> canvas_;  // made on first use
  TColor transparentColor_ = clDefault;
  TTransparentMode transparentMode_ = tmAuto;
};

// An icon (HICON). ICO files: the image whose size is nearest the system icon size (32 x 32),
// deepest colour first. Icons are always transparent; Draw stretches with DrawIconEx.
class TIcon : public TGraphic {
  KESTRUM_CLASS(TIcon, TGraphic)

public:
  TIcon();
  ~TIcon() override;

  void Assign(TPersistent* source) override;
  bool GetEmpty() override;
  int GetWidth() override;
  int GetHeight() override;
  // Raises EInvalidGraphicOperation ("Cannot change the size of an icon").
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  void Draw(TCanvas* canvas, const TRect& rect) override;
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;

  HICON Handle();
  // Takes over the icon handle.
  void SetHandle(HICON icon);
  HICON ReleaseHandle();
  bool HandleAllocated() const { return handle_ != nullptr; }

private:
  void setImage(HICON icon, int width, int height);

  HICON handle_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// Holds one graphic of any registered class. The graphic classes are registered by file
// extension (bmp and ico are; later graphic classes add theirs).
class TPicture : public TPersistent {
  KESTRUM_CLASS(TPicture, TPersistent)

public:
  TPicture();
  ~TPicture() override;

  // Null when empty.
  TGraphic* Graphic() const { return graphic_.get(); }
  // Holds a copy of graphic (a new graphic of its class, assigned from it); null empties.
  void SetGraphic(TGraphic* graphic);
  // The graphic as a bitmap: when the picture holds something else, it is replaced by an empty
  // bitmap.
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* bitmap) { SetGraphic(bitmap); }
  TIcon* Icon();
  void SetIcon(TIcon* icon) { SetGraphic(icon); }
  int Width() const;
  int Height() const;

  // The class is chosen by the file's extension; an unknown one raises EInvalidGraphic
  // ("Unknown picture file extension (.xyz)").
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName);

  void Assign(TPersistent* source) override;

  // Form data ("Data"): the class name as a short string (length byte, then the name), then the
  // graphic's WriteData. An empty picture writes nothing.
  void ReadData(TStream* stream);
  void WriteData(TStream* stream);
  void DefineProperties(TFiler* filer) override;

  // extension without the dot, compared case-insensitively; a later registration of the same
  // extension wins.
  static void RegisterFileFormat(const AnsiString& extension, const AnsiString& description,
                                 TGraphicClass graphicClass);
  static void UnregisterGraphicClass(TGraphicClass graphicClass);
  // The registered class of a file extension (with or without the dot), or null.
  static TGraphicClass FileFormatClass(const AnsiString& extension);

  TNotifyEvent OnChange;

protected:
  void AssignTo(TPersistent* dest) override;
  virtual void Changed(TObject* sender);

private:
  // Holds graphic (null: empty) in place of the current one.
  void setNew(std::unique_ptr<TGraphic> graphic);

  std::unique_ptr<TGraphic> graphic_;
};
