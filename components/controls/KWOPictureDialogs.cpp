// The library's picture dialogs: the preview area, its template and icon, and the preview window.
#include "components/controls/KWOPictureDialogs.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/SysUtils.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/StdCtrls.h"
#include "components/runtime/KWOFileStream.h"

#include <commdlg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The template's controls: the standard controls' area (the dialog's own id for it) and the
// area reserved for the preview at its right.
constexpr WORD kStandardArea = 0x045F;
constexpr WORD kPreviewArea = 1500;

// The preview area's size before it is placed (its parts keep to its edges), the margin inside
// it and the preview button's size, in pixels.
constexpr int kAreaWidth = 165;
constexpr int kAreaHeight = 200;
constexpr int kGap = 4;
constexpr int kButtonSize = 23;

// "PICTUREDIALOGTEMPLATE": a child dialog template (in dialog units) holding the standard
// controls' area and, right of it, the preview area; the dialog grows both to fit its controls.
// Returned in fixed global memory, as the dialog takes a template by handle.
HGLOBAL makeTemplate() {
  std::vector<WORD> words;
  const auto dword = [&](DWORD v) {
    words.push_back(LOWORD(v));
    words.push_back(HIWORD(v));
  };
  const auto rect = [&](short x, short y, short cx, short cy) {
    for (short v : {x, y, cx, cy}) words.push_back(static_cast<WORD>(v));
  };
  dword(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | DS_3DLOOK | DS_CONTROL);
  dword(0);
  words.push_back(2);  // controls
  rect(0, 0, 126, 8);
  words.insert(words.end(), {0, 0, 0});  // no menu, the default class, no title
  const auto item = [&](DWORD style, short x, short y, short cx, short cy, WORD id) {
    if (words.size() % 2) words.push_back(0);  // items start on a DWORD boundary
    dword(style);
    dword(0);
    rect(x, y, cx, cy);
    words.push_back(id);
    words.insert(words.end(), {0xFFFF, 0x0082, 0, 0});  // a static, no text, no creation data
  };
  item(WS_CHILD, 0, 0, 8, 8, kStandardArea);
  item(WS_CHILD, 12, 2, 110, 4, kPreviewArea);
  const std::size_t bytes = words.size() * sizeof(WORD);
  HGLOBAL memory = GlobalAlloc(GMEM_FIXED, bytes);
  if (memory) std::memcpy(memory, words.data(), bytes);
  return memory;
}

// "PREVIEWICON": a magnifying glass, 16 x 16, with its own alpha.
HICON makePreviewIcon() {
  constexpr int kSize = 16;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kSize;
  info.bmiHeader.biHeight = -kSize;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!color) return nullptr;
  auto* pixel = static_cast<std::uint32_t*>(bits);
  std::vector<BYTE> mask(kSize * 2, 0);  // 1 bit a pixel, rows of 16 bits: 1 = transparent
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double d = std::hypot(x - 6.0, y - 6.0);
      std::uint32_t argb = 0;
      if (d <= 3.6) argb = 0xFFBFE6F5;                        // the glass
      else if (d <= 5.6) argb = 0xFF1F3F7F;                   // the rim
      else if (x >= 9 && y >= 9 && std::abs(x - y) <= 1) argb = 0xFF6B4A2B;  // the handle
      pixel[y * kSize + x] = argb;
      if (!argb) mask[y * 2 + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  HBITMAP monochrome = CreateBitmap(kSize, kSize, 1, 1, mask.data());
  ICONINFO icon{TRUE, 0, 0, monochrome, color};
  HICON result = CreateIconIndirect(&icon);
  DeleteObject(monochrome);
  DeleteObject(color);
  return result;
}

// The name of a path without its folder (either slash ends a folder).
std::u16string nameOf(const UnicodeString& path) {
  const std::u16string& s = path.Units();
  const std::size_t slash = s.find_last_of(u"\\/");
  return slash == std::u16string::npos ? s : s.substr(slash + 1);
}

// The extension of a path's name, with its dot; empty without one.
AnsiString extensionOf(const UnicodeString& path) {
  const std::u16string name = nameOf(path);
  const std::size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? AnsiString() : AnsiString(UnicodeString(name.substr(dot)));
}

}  // namespace

// The preview button: a push button showing the preview icon.
class TKWOOpenPictureDialog::TPreviewButton : public TButton {
public:
  TPreviewButton(TComponent* owner, HICON icon) : TButton(owner), icon_(icon) {}

protected:
  void CreateParams(TCreateParams& params) override {
    TButton::CreateParams(params);
    params.Style |= BS_ICON;
  }
  void CreateWnd() override {
    TButton::CreateWnd();
    SendMessageW(Handle(), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon_));
  }

private:
  HICON icon_;
};

void TKWOOpenPictureDialog::Publish(TPublisher<TKWOOpenPictureDialog>& p) {
  p.Property("OnCustomPictureLoad", &TKWOOpenPictureDialog::OnCustomPictureLoad);
}

void TKWOSavePictureDialog::Publish(TPublisher<TKWOSavePictureDialog>&) {}

TKWOOpenPictureDialog::TKWOOpenPictureDialog(TComponent* owner)
    : TKWOOpenDialog(owner), previewIcon_(makePreviewIcon()) {
  picturePanel_ = std::make_unique<TPanel>(nullptr);
  picturePanel_->SetBevelOuter(TBevelCut::bvNone);
  picturePanel_->SetBounds(0, 0, kAreaWidth, kAreaHeight);
  pictureLabel_ = std::make_unique<TLabel>(nullptr);
  pictureLabel_->SetParent(picturePanel_.get());
  pictureLabel_->SetBounds(0, kGap, 120, 15);
  previewButton_ = std::make_unique<TPreviewButton>(nullptr, previewIcon_);
  previewButton_->SetParent(picturePanel_.get());
  previewButton_->SetBounds(kAreaWidth - kButtonSize, 0, kButtonSize, kButtonSize);
  previewButton_->SetAnchors({akTop, akRight});
  previewButton_->OnClick = TNotifyEvent(this, &TKWOOpenPictureDialog::previewClick);
  imagePanel_ = std::make_unique<TPanel>(nullptr);
  imagePanel_->SetParent(picturePanel_.get());
  imagePanel_->SetBevelOuter(TBevelCut::bvLowered);
  imagePanel_->SetBounds(0, kButtonSize + kGap, kAreaWidth, kAreaHeight - kButtonSize - kGap);
  imagePanel_->SetAnchors({akLeft, akTop, akRight, akBottom});
  imageCtrl_ = std::make_unique<TImage>(nullptr);
  imageCtrl_->SetParent(imagePanel_.get());
  imageCtrl_->SetAlign(alClient);
  imageCtrl_->SetCenter(true);
  imageCtrl_->SetStretch(true);
  imageCtrl_->SetProportional(true);
  showDetail(false);
}

// The members go in reverse order: the children before the panels that hold them.
TKWOOpenPictureDialog::~TKWOOpenPictureDialog() {
  imageCtrl_.reset();
  imagePanel_.reset();
  previewButton_.reset();
  pictureLabel_.reset();
  picturePanel_.reset();
  if (template_) GlobalFree(static_cast<HGLOBAL>(template_));
  if (previewIcon_) DestroyIcon(previewIcon_);
}

TButton* TKWOOpenPictureDialog::PreviewButton() const { return previewButton_.get(); }

void TKWOOpenPictureDialog::showDetail(bool shown) {
  pictureLabel_->SetWideText(shown ? UnicodeString(Format("Picture: (%dx%d)", Picture()->Width(), Picture()->Height()))
                                   : UnicodeString(u"Picture: (None)"));
  previewButton_->SetEnabled(shown);
}

bool TKWOOpenPictureDialog::Execute(HWND parent) {
  return ExecuteWithPreview([](tagOFNW* ofn) -> int { return GetOpenFileNameW(ofn); }, parent);
}

bool TKWOSavePictureDialog::Execute(HWND parent) {
  return ExecuteWithPreview([](tagOFNW* ofn) -> int { return GetSaveFileNameW(ofn); }, parent);
}

bool TKWOOpenPictureDialog::ExecuteWithPreview(int (*dialogFunction)(tagOFNW*), HWND parent) {
  // The dialog's own template, unless the program gave one.
  const bool own = Template().IsEmpty();
  if (own) SetTemplate(kTemplateName);
  const TScopeExit restore([&] {
    if (own) SetTemplate(AnsiString());
  });
  return DoExecuteUnicode(dialogFunction, parent);
}

void TKWOOpenPictureDialog::PrepareRecord(tagOFNW& record) {
  OPENFILENAMEW& ofn = record;
  if (Template() != kTemplateName) return;
  ofn.Flags &= ~static_cast<DWORD>(OFN_ENABLETEMPLATE);
  ofn.lpTemplateName = nullptr;
  // An old-style dialog takes a whole dialog as its template: it shows no preview.
  if (Options().Contains(ofOldStyleDialog)) return;
  if (!template_) template_ = makeTemplate();
  if (!template_) return;
  ofn.Flags |= OFN_ENABLETEMPLATEHANDLE;
  ofn.hInstance = static_cast<HINSTANCE>(template_);
}

void TKWOOpenPictureDialog::DoShow() {
  const HWND dialog = Handle();
  const HWND area = dialog ? GetDlgItem(dialog, kPreviewArea) : nullptr;
  if (area) {
    // The reserved area's left and top, down to the bottom of the standard controls.
    RECT r{}, client{};
    GetWindowRect(area, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    GetClientRect(dialog, &client);
    picturePanel_->SetParentWindow(dialog);
    picturePanel_->SetBounds(r.left, r.top, r.right - r.left, std::max<int>(client.bottom - r.top - kGap * 2, 50));
    picturePanel_->Show();
  }
  TKWOOpenDialog::DoShow();
}

std::intptr_t TKWOOpenPictureDialog::HookMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (msg == WM_DESTROY) leaveDialog();
  return TKWOOpenDialog::HookMessage(msg, wParam, lParam);
}

void TKWOOpenPictureDialog::leaveDialog() {
  picturePanel_->SetParentWindow(nullptr);
  if (template_) {
    GlobalFree(static_cast<HGLOBAL>(template_));
    template_ = nullptr;
  }
}

void TKWOOpenPictureDialog::DoSelectionChange() {
  TKWOOpenDialog::DoSelectionChange();
  const UnicodeString name = FileName();
  bool shown = false;
  if (KWOFileExists(name)) {
    if (OnCustomPictureLoad) {
      OnCustomPictureLoad(this, Picture(), name);
      shown = Picture()->Graphic() != nullptr;
    } else {
      // Only a file a picture format reads shows: any other file selected while browsing (a text
      // file under "All files") shows none and keeps the dialog open.
      try {
        const TGraphicClass format = TPicture::FileFormatClass(extensionOf(name));
        if (format) {
          std::unique_ptr<TGraphic> graphic(format());
          TKWOFileStream stream(name, fmOpenRead | fmShareDenyWrite);
          graphic->LoadFromStream(&stream);
          Picture()->SetGraphic(graphic.get());
          shown = true;
        }
      } catch (const Exception&) {
        shown = false;
      }
    }
  }
  if (!shown) Picture()->SetGraphic(nullptr);
  pictureFile_ = shown ? name : UnicodeString();
  showDetail(shown);
}

void TKWOOpenPictureDialog::Preview() {
  if (!Picture()->Graphic()) return;
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBorderStyle(bsDialog);
  form->SetPosition(poScreenCenter);
  form->SetWideText(UnicodeString(nameOf(pictureFile_)));
  form->SetClientWidth(Picture()->Width() + 10);
  form->SetClientHeight(Picture()->Height() + 10);
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  panel->SetAlign(alClient);
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetBorderWidth(5);
  auto* image = new TImage(form.get());
  image->SetParent(panel);
  image->SetAlign(alClient);
  image->SetStretch(true);
  image->SetCenter(true);
  image->SetProportional(true);
  image->SetPicture(Picture());
  form->ShowModal();
}

void TKWOOpenPictureDialog::previewClick(TObject*) { Preview(); }
