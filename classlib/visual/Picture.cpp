// TGraphic, TIcon and TPicture with its registry of graphic classes.
#include "classlib/visual/GraphicsInternal.h"

#include "classlib/core/Streaming.h"

#include <memory>
#include <vector>

using namespace graphics_detail;

// ---- TGraphic -----------------------------------------------------------------------------------

void TGraphic::Publish(TPublisher<TGraphic>&) {}
void TIcon::Publish(TPublisher<TIcon>&) {}
void TPicture::Publish(TPublisher<TPicture>&) {}

// The graphic streams its content as one binary "Data" property; an empty graphic is not written,
// so a form file holds no block for it.
void TGraphic::DefineProperties(TFiler* filer) {
  TPersistent::DefineProperties(filer);
  filer->DefineBinaryProperty("Data", TStreamProc(this, &TGraphic::ReadData), TStreamProc(this, &TGraphic::WriteData),
                              !Empty());
}

// The picture's "Data" differs from a graphic's: ReadData and WriteData put the class name before
// the graphic's bytes, because a picture can hold graphics of different classes and must know
// which to create when read.
void TPicture::DefineProperties(TFiler* filer) {
  TPersistent::DefineProperties(filer);
  filer->DefineBinaryProperty("Data", TStreamProc(this, &TPicture::ReadData), TStreamProc(this, &TPicture::WriteData),
                              graphic_ != nullptr && !graphic_->Empty());
}

// Setting the flag goes through Changed, so OnChange fires even if the graphic was already
// modified; clearing it is silent.
void TGraphic::SetModified(bool modified) {
  if (modified) {
    Changed(this);
  } else {
    modified_ = false;
  }
}

void TGraphic::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Changed(this);
}

void TGraphic::Changed(TObject*) {
  modified_ = true;
  if (OnChange) OnChange(this);
}

// Converts any graphic to a bitmap by drawing it. The bitmap is emptied and sized first, so the
// transparent parts of an icon show the white background, and an empty graphic leaves a bitmap
// with nothing drawn on it. Destinations other than a bitmap are left to the base class.
void TGraphic::AssignTo(TPersistent* dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    bitmap->Assign(nullptr);
    bitmap->SetSize(Width(), Height());  // white
    if (!Empty()) Draw(bitmap->Canvas(), TRect(0, 0, Width(), Height()));
    return;
  }
  TPersistent::AssignTo(dest);
}

void TGraphic::LoadFromClipboardFormat(unsigned, THandle, HPALETTE) {
  throw EInvalidGraphic("Unsupported clipboard format");
}

void TGraphic::SaveToClipboardFormat(unsigned&, THandle&, HPALETTE&) {
  throw EInvalidGraphic("Unsupported clipboard format");
}

// Other programs may read the file while it is open here, but not write to it.
void TGraphic::LoadFromFile(const AnsiString& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

// The bytes are produced in memory before the file is touched, so an exception from SaveToStream
// leaves an existing file as it was.
void TGraphic::SaveToFile(const AnsiString& fileName) {
  TStringStream bytes;
  SaveToStream(&bytes);
  WriteFileAtomically(fileName, bytes.DataString().View());
}

// ---- TIcon --------------------------------------------------------------------------------------

namespace {

// A monochrome device bitmap holding a 1-bit DIB (black for 0, white for 1).
HBITMAP monochromeFromDib(const TDibImage& dib) {
  // The caller owns the returned bitmap and deletes it, as iconFromImage does.
  HBITMAP bitmap = CreateBitmap(dib.Width, dib.Height, 1, 1, nullptr);
  if (!bitmap) throw EOutOfResources("Out of system resources");
  // BITMAPINFO declares room for one colour, but a 1-bit DIB needs two, so the header and both
  // entries are laid out here and cast below. The initialiser zeroes the struct, which already
  // makes colors[0] black.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = dib.Width;
  info.header.biHeight = dib.Height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  info.colors[1] = RGBQUAD{255, 255, 255, 0};
  SetDIBits(ScreenDC(), bitmap, 0, static_cast<UINT>(dib.Height), dib.Bits.data(),
            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  return bitmap;
}

// Builds a system icon from a colour image and its AND mask. The caller owns the result.
HICON iconFromImage(const TIconImage& image) {
  TBitmap color;
  color.FromDib(image.Color);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color.Handle();
  info.hbmMask = monochromeFromDib(image.Mask);
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so the mask is deleted here whether or not the icon
  // was made, and the colour bitmap goes with its TBitmap.
  DeleteObject(info.hbmMask);
  if (!icon) throw EInvalidGraphic("Icon image is not valid");
  return icon;
}

}  // namespace

TIcon::TIcon() { TGraphic::SetTransparent(true); }

TIcon::~TIcon() {
  if (handle_) DestroyIcon(handle_);
}

// Takes ownership of the icon and destroys the previous one. The comparison matters when the same
// handle is set again: without it the icon being kept would be destroyed.
void TIcon::setImage(HICON icon, int width, int height) {
  if (handle_ && handle_ != icon) DestroyIcon(handle_);
  handle_ = icon;
  width_ = width;
  height_ = height;
  Changed(this);
}

// Null empties the icon. Another icon is duplicated with CopyIcon, since each TIcon destroys its
// own handle and two objects must not share one. Sources of other classes go to the base class.
void TIcon::Assign(TPersistent* source) {
  if (!source) {
    setImage(nullptr, 0, 0);
    return;
  }
  if (auto* icon = dynamic_cast<TIcon*>(source)) {
    if (icon == this) return;
    setImage(icon->handle_ ? CopyIcon(icon->handle_) : nullptr, icon->width_, icon->height_);
    return;
  }
  TGraphic::Assign(source);
}

bool TIcon::GetEmpty() { return handle_ == nullptr; }
int TIcon::GetWidth() { return width_; }
int TIcon::GetHeight() { return height_; }
void TIcon::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }
void TIcon::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

// Stretches the icon to the rectangle; DI_NORMAL applies mask and image together, so the canvas
// shows through the transparent parts.
void TIcon::Draw(TCanvas* canvas, const TRect& rect) {
  if (!handle_) return;
  DrawIconEx(canvas->Handle(), rect.Left, rect.Top, handle_, rect.Width(), rect.Height(), 0, nullptr, DI_NORMAL);
}

// Reads all the images of the stream but keeps one, so saving the icon afterwards writes a single
// image.
void TIcon::LoadFromStream(TStream* stream) {
  const std::vector<TIconImage> images = ReadIco(stream);
  // The size nearest the system's icon size, then the most colours.
  const int wanted = GetSystemMetrics(SM_CXICON);
  const TIconImage* best = &images.front();
  auto distance = [&](const TIconImage& i) { return std::abs(i.Color.Width - wanted); };
  for (const TIconImage& image : images) {
    // With a wanted width of 32 and images of 16 pixels/32 bits, 32 pixels/4 bits and 32 pixels/32
    // bits, the distances are 16, 0 and 0: the second replaces the first by distance, and the
    // third replaces the second by its bit count. On a full tie the earlier image stays.
    if (distance(image) < distance(*best) ||
        (distance(image) == distance(*best) && image.Color.BitCount > best->Color.BitCount)) {
      best = &image;
    }
  }
  setImage(iconFromImage(*best), best->Color.Width, best->Color.Height);
}

// Rebuilds the colour image and mask from the system icon and writes them as a one-image icon
// file. An empty icon writes nothing.
void TIcon::SaveToStream(TStream* stream) {
  if (!handle_) return;
  ICONINFO info{};
  if (!GetIconInfo(handle_, &info)) throw EInvalidGraphic("Icon image is not valid");
  TBitmap color, mask;  // they own and delete the bitmaps GetIconInfo made
  mask.SetHandle(info.hbmMask);
  TIconImage image;
  if (info.hbmColor) {
    color.SetHandle(info.hbmColor);
    image.Color = color.ToDib();
    image.Mask = mask.ToDib();
  } else {
    // A monochrome icon: the AND mask above the XOR image in one bitmap of double height.
    TDibImage both = mask.ToDib();
    const int h = both.Height / 2;
    // DIB rows run from the bottom up, so the upper picture half (the mask) is the second half of
    // the bytes. For a 32x32 icon with a stride of 4 the bitmap is 64 rows high and half is 4 * 32
    // = 128: bytes 0 to 127 are the XOR image, 128 to 255 the mask.
    const std::size_t half = static_cast<std::size_t>(both.Stride()) * h;
    image.Mask = both;
    image.Mask.Height = h;
    image.Mask.Bits.assign(both.Bits.begin() + static_cast<std::ptrdiff_t>(half), both.Bits.end());
    image.Color = both;
    image.Color.Height = h;
    image.Color.Bits.resize(half);
  }
  WriteIco(stream, {image});
}

HICON TIcon::Handle() { return handle_; }

// Takes ownership of the icon, and measures it before replacing the old one, so a handle that
// GetIconInfo rejects raises and leaves the current icon in place. Null empties the icon.
void TIcon::SetHandle(HICON icon) {
  int width = 0, height = 0;
  if (icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) throw EInvalidGraphic("Icon image is not valid");
    BITMAP bm{};
    GetObjectW(info.hbmMask, sizeof bm, &bm);
    width = bm.bmWidth;
    // Without a colour bitmap the mask holds two images, one above the other, so a 32x64 mask
    // means an icon 32 high.
    height = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    // GetIconInfo creates new bitmaps for its caller, which must be deleted here or each call
    // would leak them.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
  setImage(icon, width, height);
}

// Hands the icon to the caller, who must destroy it from now on. The object becomes empty without
// calling Changed.
HICON TIcon::ReleaseHandle() {
  HICON icon = handle_;
  handle_ = nullptr;
  width_ = height_ = 0;
  return icon;
}

// ---- TPicture -----------------------------------------------------------------------------------

namespace {

// One registered extension. The class name is stored beside the creating function so that a
// streamed picture can find its class by name.
struct FileFormat {
  AnsiString extension;
  AnsiString description;
  AnsiString className;
  TGraphicClass graphicClass;
};

// Allocated once and not freed, so that it can still be locked while static objects are being
// destroyed at exit. Hold it during any use of formats().
std::mutex& formatsMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

std::vector<FileFormat>& formats() {
  static auto* list = [] {
    auto* l = new std::vector<FileFormat>();
    l->push_back({"bmp", "Bitmaps", "TBitmap", &GraphicClassOf<TBitmap>});
    l->push_back({"ico", "Icons", "TIcon", &GraphicClassOf<TIcon>});
    return l;
  }();
  return *list;
}

// Strings are indexed from 1: ".ico" gives SubString(2, 3), which is "ico", and "ico" comes back
// as it is.
AnsiString withoutDot(const AnsiString& extension) {
  return extension.Length() > 0 && extension[1] == '.' ? extension.SubString(2, extension.Length() - 1) : extension;
}

TGraphicClass classByName(const AnsiString& name) {
  std::lock_guard<std::mutex> guard(formatsMutex());
  for (const FileFormat& f : formats()) {
    if (f.className == name) return f.graphicClass;
  }
  return nullptr;
}

// A new, empty graphic of the same class as graphic.
TGraphic* newLike(TGraphic* graphic) {
  // The registry is asked first, so a registered descendant keeps its class. The casts below also
  // cover an unregistered descendant of TBitmap or TIcon, which is copied into a plain bitmap or
  // icon.
  if (TGraphicClass cls = classByName(graphic->ClassName())) return cls();
  if (dynamic_cast<TBitmap*>(graphic)) return new TBitmap;
  if (dynamic_cast<TIcon*>(graphic)) return new TIcon;
  throw EInvalidGraphic("Unknown graphic class " + graphic->ClassName());
}

}  // namespace

// Creates a sample graphic just to learn its class name, before taking the lock, so the class's
// constructor does not run with the mutex held.
void TPicture::RegisterFileFormat(const AnsiString& extension, const AnsiString& description,
                                  TGraphicClass graphicClass) {
  std::unique_ptr<TGraphic> sample(graphicClass());
  const AnsiString className = sample->ClassName();
  std::lock_guard<std::mutex> guard(formatsMutex());
  // The newest registration comes first, so that it wins.
  formats().insert(formats().begin(), FileFormat{withoutDot(extension), description, className, graphicClass});
}

// Removes every entry of the class, whatever number of extensions it was registered for.
void TPicture::UnregisterGraphicClass(TGraphicClass graphicClass) {
  std::lock_guard<std::mutex> guard(formatsMutex());
  std::erase_if(formats(), [&](const FileFormat& f) { return f.graphicClass == graphicClass; });
}

// Accepts the extension with or without its dot and in either letter case; null when none is
// registered.
TGraphicClass TPicture::FileFormatClass(const AnsiString& extension) {
  const AnsiString ext = withoutDot(extension);
  std::lock_guard<std::mutex> guard(formatsMutex());
  for (const FileFormat& f : formats()) {
    if (SameText(f.extension, ext)) return f.graphicClass;
  }
  return nullptr;
}

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

// Every replacement of the graphic passes through here. The picture takes ownership and destroys
// the old graphic, so pointers obtained earlier from Bitmap() or Icon() become invalid. Clearing a
// picture that is already empty fires no OnChange.
void TPicture::setNew(std::unique_ptr<TGraphic> graphic) {
  if (!graphic && !graphic_) return;
  graphic_ = std::move(graphic);
  // The picture occupies the graphic's OnChange to pass its changes on to its own OnChange; a
  // handler set on the graphic by others would cut that link.
  if (graphic_) graphic_->OnChange = TNotifyEvent(this, &TPicture::Changed);
  Changed(this);
}

void TPicture::Changed(TObject*) {
  if (OnChange) OnChange(this);
}

// Stores a copy, so the caller keeps its own graphic. Passing the picture's current graphic does
// nothing, which also avoids copying from an object about to be replaced.
void TPicture::SetGraphic(TGraphic* graphic) {
  if (!graphic) {
    setNew(nullptr);
    return;
  }
  if (graphic == graphic_.get()) return;
  std::unique_ptr<TGraphic> copy(newLike(graphic));
  copy->Assign(graphic);
  setNew(std::move(copy));
}

// Reading this can change the picture: a graphic of another class, or none, is replaced by a new
// empty bitmap, and OnChange fires. Icon() works the same way.
TBitmap* TPicture::Bitmap() {
  if (!dynamic_cast<TBitmap*>(graphic_.get())) setNew(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(graphic_.get());
}

TIcon* TPicture::Icon() {
  if (!dynamic_cast<TIcon*>(graphic_.get())) setNew(std::make_unique<TIcon>());
  return static_cast<TIcon*>(graphic_.get());
}

int TPicture::Width() const { return graphic_ ? graphic_->Width() : 0; }
int TPicture::Height() const { return graphic_ ? graphic_->Height() : 0; }

// The extension chooses the class. The file is loaded into a separate graphic first, so an
// exception while loading leaves the present picture untouched.
void TPicture::LoadFromFile(const AnsiString& fileName) {
  const AnsiString ext = ExtractFileExt(fileName);
  TGraphicClass cls = FileFormatClass(ext);
  if (!cls) throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
  std::unique_ptr<TGraphic> graphic(cls());
  graphic->LoadFromFile(fileName);
  setNew(std::move(graphic));
}

void TPicture::SaveToFile(const AnsiString& fileName) {
  if (graphic_) graphic_->SaveToFile(fileName);
}

// A picture or graphic source is copied through SetGraphic; a source picture without a graphic
// empties this one.
void TPicture::Assign(TPersistent* source) {
  if (!source) {
    setNew(nullptr);
  } else if (auto* picture = dynamic_cast<TPicture*>(source)) {
    SetGraphic(picture->graphic_.get());
  } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
    SetGraphic(graphic);
  } else {
    TPersistent::Assign(source);
  }
}

void TPicture::AssignTo(TPersistent* dest) {
  if (graphic_ && dynamic_cast<TGraphic*>(dest)) {
    dest->Assign(graphic_.get());
    return;
  }
  TPersistent::AssignTo(dest);
}

// Reads the layout of WriteData: a length byte, the class name, then the graphic's own data. For a
// bitmap that is 7, "TBitmap" and the bitmap's bytes. The name must be registered, and the current
// graphic is replaced only after everything was read.
void TPicture::ReadData(TStream* stream) {
  std::uint8_t length = 0;
  stream->ReadBuffer(&length, 1);
  std::string name(length, '\0');
  if (length) stream->ReadBuffer(name.data(), length);
  TGraphicClass cls = classByName(AnsiString(name));
  if (!cls) throw EReadError("Unknown graphic class " + AnsiString(name));
  std::unique_ptr<TGraphic> graphic(cls());
  graphic->ReadData(stream);
  setNew(std::move(graphic));
}

void TPicture::WriteData(TStream* stream) {
  if (!graphic_) return;
  const AnsiString name = graphic_->ClassName();
  // The length has to fit in one byte, so a longer name is cut to 255 characters.
  const std::uint8_t length = static_cast<std::uint8_t>(std::min(name.Length(), 255));
  stream->WriteBuffer(&length, 1);
  stream->WriteBuffer(name.data(), length);
  graphic_->WriteData(stream);
}
