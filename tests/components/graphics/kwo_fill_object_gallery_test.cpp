// The reviewed gallery of the appearance objects, in one window: a bitmap fill in the six tile modes,
// the other fill styles, the same fills at alpha level 128 over stripes, the bitmap effects one by one
// and chained, and a row of controls in each of the eight states, styled by a face controller (a fill
// per state) and a style manager (a font colour per state). Its pixels must match
// tests/components/graphics/kwo_fill_object_gallery.png within the reviewed-image tolerance
// (ScreenshotPng.h); the image taken is written beside the test program.
#include "classlib/visual/Forms.h"
#include "components/graphics/KWOBitmapEffectObjectWindows.h"
#include "components/graphics/KWOFaceController.h"
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "components/graphics/KWOGraphicsUnits.h"
#include "components/graphics/KWOStyleManager.h"
#include "tests/classlib/visual/ControlsTestUtil.h"
#include "tests/classlib/visual/ScreenshotPng.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Six columns end at x = 8 + 5 * 92 + 84 = 552, and four rows of fills take y from 8 to 256.
// Changing any of these moves the picture and calls for a new reference image.
constexpr int kCell = 84, kCellH = 56, kGap = 8;

// A 20 x 14 picture: a yellow sun and a white cloud on blue over green, with a red mark at its top
// left.
void MakePicture(TBitmap& b) {
  b.SetPixelFormat(pf32bit);
  b.SetSize(20, 14);
  HDC dc = b.Canvas()->Handle();
  // The two grounds go first, as the other rectangles are painted over them. Right and bottom
  // edges are exclusive: blue covers rows 0 to 8, green rows 9 to 13. With the red mark in one
  // corner only, a flip in either direction can be seen.
  KWOFillSolidRect(dc, TRect(0, 0, 20, 9), clBlue);
  KWOFillSolidRect(dc, TRect(0, 9, 20, 14), clGreen);
  KWOFillSolidRect(dc, TRect(12, 2, 17, 7), clYellow);
  KWOFillSolidRect(dc, TRect(0, 0, 4, 3), clRed);
  KWOFillSolidRect(dc, TRect(5, 4, 11, 7), clWhite);
}

// A control whose answers to the face controller are fixed, painting with what the controller gives.
class TStateBox : public TCustomControl,
                  public IKWOFaceController,
                  public IKWOFaceControllerPressable,
                  public IKWOFaceControllerEditable {
  KESTRUM_CLASS(TStateBox, TCustomControl)

public:
  using TCustomControl::TCustomControl;
  // Not owned. Paint uses it without a check, so the control must have been given its controller
  // before the form is shown.
  TKWOFaceController* Controller = nullptr;
  // Plain fields that notify nobody; after changing one, StateChanged has to be called for the
  // controller to take notice.
  bool Focused = false, MouseAbove = false, Down = false, IsModified = false, IsReadOnly = false, Wrong = false,
       Disabled = false;

  // Each interface is a base at its own address, so each identifier needs its own cast before the
  // pointer is stored untyped. IInterface is answered with the IKWOFaceController base, and
  // unknown identifiers go to TCustomControl.
  bool GetInterface(const TGUID& iid, void*& object) override {
    if (iid == IInterface::IID || iid == IKWOFaceController::IID) object = static_cast<IKWOFaceController*>(this);
    else if (iid == IKWOFaceControllerPressable::IID) object = static_cast<IKWOFaceControllerPressable*>(this);
    else if (iid == IKWOFaceControllerEditable::IID) object = static_cast<IKWOFaceControllerEditable*>(this);
    else return TCustomControl::GetInterface(iid, object);
    return true;
  }
  HResult QueryInterface(const TGUID& iid, void** object) override {
    void* p = nullptr;
    if (!GetInterface(iid, p)) return KWO_E_NOINTERFACE;
    *object = p;
    return KWO_S_OK;
  }
  // The form owns the boxes, so interface references do not affect their lifetime.
  int _AddRef() override { return -1; }
  int _Release() override { return -1; }
  bool fcGetFocused() override { return Focused; }
  bool fcGetMouseAbove() override { return MouseAbove; }
  bool fcGetTransparent() override { return false; }
  bool fcGetCtlXP() override { return false; }
  bool fcGetBorderCtl3D() override { return true; }
  // Answers from the test's flag and not from Enabled(), so the window itself stays enabled when
  // the box shows the disabled state.
  bool fcGetEnabled() override { return !Disabled; }
  TColor fcGetBackColor() override { return clBtnFace; }
  // Stores null too, so a detached box does not keep an old pointer; registration happens only
  // with a real controller.
  void fcSetFaceController(TKWOFaceController* controller) override {
    Controller = controller;
    if (controller) controller->RegisterControl(this);
  }
  bool fcGetPressed() override { return Down; }
  bool fcGetModified() override { return IsModified; }
  bool fcGetReadOnly() override { return IsReadOnly; }
  bool fcGetInvalidData() override { return Wrong; }

protected:
  void Paint() override {
    TCanvas* canvas = Canvas();
    const TRect r = ClientRect();
    TKWOFillObject* fill = Controller->GetFillObject(this);
    // States that were given a colour object have no fill, and a fill may also report that it
    // painted nothing; both cases end in a plain rectangle of the state's back colour.
    if (!fill || !fill->FillCanvas(canvas, r, Controller->GetBackColor(this))) {
      canvas->Brush()->SetColor(Controller->GetBackColor(this));
      canvas->FillRect(r);
    }
    // A clear brush keeps TextOut from painting a box behind the letters, which would hide part of
    // a gradient.
    canvas->Brush()->SetStyle(bsClear);
    // The control's own font carries the colour written by the style manager, so the caption shows
    // whether the state's style arrived.
    canvas->Font()->Assign(Font());
    canvas->TextOut(4, 4, KWOCFCGetStateDescription(Controller->StateOf(this)));
  }
};

// Nothing is published here; the styles in this test write only Font.Color.
void TStateBox::Publish(TPublisher<TStateBox>&) {}

// The gallery's appearance objects, made once.
struct Gallery {
  TBitmap picture, tile;
  // Held by pointer so that the references handed out by the lambdas in the constructor stay valid
  // when the vector grows.
  std::vector<std::unique_ptr<TKWOFillObject>> fills;
  std::vector<std::unique_ptr<TKWOBitmapEffectObject>> effects;

  Gallery() {
    MakePicture(picture);
    tile.SetPixelFormat(pf32bit);
    tile.SetSize(8, 8);
    KWOFillSolidRect(tile.Canvas()->Handle(), TRect(0, 0, 8, 8), clWhite);
    // Navy fills the top left quarter and maroon the bottom right one; the other two stay white,
    // so a shifted or mirrored pattern shows.
    KWOFillSolidRect(tile.Canvas()->Handle(), TRect(0, 0, 4, 4), clNavy);
    KWOFillSolidRect(tile.Canvas()->Handle(), TRect(4, 4, 8, 8), clMaroon);
    // Counts through the enumeration, so the tile modes must stay consecutive from tmNone to
    // tmHorizontalTile; their order decides the cells of the first row.
    for (int mode = tmNone; mode <= tmHorizontalTile; ++mode) {
      auto& f = *fills.emplace_back(std::make_unique<TKWOFillObject>(nullptr));
      f.SetStyle(sfBitmap);
      f.SetBitmap(&picture);
      f.SetTileMode(static_cast<TKWOTileMode>(mode));
      f.SetAlignment(agCenter);
    }
    auto add = [&](TKWOFillStyle style) -> TKWOFillObject& {
      auto& f = *fills.emplace_back(std::make_unique<TKWOFillObject>(nullptr));
      f.SetStyle(style);
      return f;
    };
    // With the six tile modes before them, these five fills bring the total to 11: indexes 6 to 10
    // land in the second row, whose last cell stays empty.
    add(sfBrushBitmap).SetBitmap(&tile);
    add(sfBrush).Brush()->SetColor(clTeal);
    TKWOFillObject& hatch = add(sfBrush);
    hatch.Brush()->SetColor(clPurple);
    hatch.Brush()->SetStyle(bsDiagCross);
    for (const TKWOGradientStyle style : {gstHorizontal, gstElliptic}) {
      TKWOFillObject& g = add(sfGradient);
      g.Gradient()->SetStyle(style);
      g.Gradient()->SetColorCount(32);
      g.Gradient()->SetColor(clYellow);
      g.Gradient()->SetEndColor(clRed);
    }

    // An index of -1 turns no switch on, for objects that show only a brightness or an overlay.
    auto effect = [&](int index) -> TKWOBitmapEffectObject& {
      auto& e = *effects.emplace_back(std::make_unique<TKWOBitmapEffectObject>(nullptr));
      if (index >= 0) e.SetSwitch(index, true);
      return e;
    };
    // Switch 4 is left out because it buffers the result and has no look of its own, which leaves
    // five single effects here.
    for (int index = 0; index <= 5; ++index)
      if (index != 4) effect(index);
    effect(-1).SetBrightness(96);
    TKWOBitmapEffectObject& overlay = effect(-1);
    overlay.AlphaBlend()->FillObject()->SetStyle(sfGradient);
    overlay.AlphaBlend()->FillObject()->Gradient()->SetColor(clWhite);
    overlay.AlphaBlend()->FillObject()->Gradient()->SetEndColor(clFuchsia);
    overlay.AlphaBlend()->SetStrength(0.5f);
    // The eighth and last effect: both flips, the inversion and a darkening together, without the
    // grey scale of switch 2, so the colours remain to be compared.
    TKWOBitmapEffectObject& chain = effect(0);
    chain.SetSwitch(1, true);
    chain.SetSwitch(3, true);
    chain.SetBrightness(-40);
  }

  void Paint(TCanvas* canvas) {
    HDC dc = canvas->Handle();
    // Fills: as they are, then at alpha 128 over stripes.
    for (int pass = 0; pass < 2; ++pass) {
      const int top = kGap + pass * 2 * (kCellH + kGap);
      // Stripes 6 pixels wide, one every 12, drawn before the fills so that they show through
      // them. The height of 2 * 56 + 8 = 120 covers both rows and the gap between them.
      if (pass == 1)
        for (int x = 0; x < 7 * (kCell + kGap); x += 12) KWOFillSolidRect(dc, TRect(x, top, x + 6, top + 2 * kCellH + kGap), clBlack);
      for (std::size_t i = 0; i < fills.size(); ++i) {
        const int column = static_cast<int>(i % 6), row = static_cast<int>(i / 6);
        // For example, fill 7 in the first pass has column 1 and row 1, so its cell starts at x =
        // 8 + 92 = 100 and y = 8 + 64 = 72.
        const TRect cell(kGap + column * (kCell + kGap), top + row * (kCellH + kGap),
                         kGap + column * (kCell + kGap) + kCell, top + row * (kCellH + kGap) + kCellH);
        // Set in both passes because the objects are kept between paints: a second paint would
        // otherwise start with the 128 left by the one before.
        fills[i]->SetAlphaLevel(pass == 1 ? 128 : 255);
        fills[i]->FillCanvas(canvas, cell, clSilver);
      }
    }
    // Effects: the picture, then each effect.
    const int top = kGap + 4 * (kCellH + kGap);
    canvas->StretchDraw(TRect(kGap, top, kGap + 52, top + 42), &picture);
    for (std::size_t i = 0; i < effects.size(); ++i) {
      TBitmap copy;
      // Works into a copy because the picture is shared: the bitmap fills hold it and each later
      // effect must start from the unchanged original.
      effects[i]->DrawCopy(&picture, &copy);
      // Slot 0 holds the untouched picture, hence i + 1; the last effect, i = 7, starts at x = 8 +
      // 8 * 60 = 488.
      const int left = kGap + static_cast<int>(i + 1) * (52 + kGap);
      canvas->StretchDraw(TRect(left, top, left + 52, top + 42), &copy);
    }
  }
};

TEST(KWOFillObjectGalleryTest, MatchesTheReviewedImage) {
  KWOStartGraphics();
  auto* form = new TForm(nullptr);
  form->SetBorderStyle(bsDialog);
  form->SetCaption(u8"Заливки, эффекты, состояния");
  form->SetBounds(30, 30, 560, 460);
  Gallery gallery;
  // The handler refers to the local gallery and form, so the form has to be gone before the
  // gallery is destroyed; it is deleted further down, inside this scope.
  form->OnPaint = TNotifyEvent::FromFunction([&](TObject*) { gallery.Paint(form->Canvas()); });

  // The face controller: a fill or a colour per state, a style per state for the font's colour.
  auto* manager = new TKWOStyleManager(form);
  // The section names must equal the texts of KWOCFCGetStateDescription, which are used as style
  // names below. Two of the eight states, read-only and modified, have no section.
  TStringStream styles{AnsiString(
      "[(Default)]\r\nFont.Color:TColor=clBlack\r\n[Disabled]\r\nFont.Color:TColor=clGray\r\n"
      "[Error]\r\nFont.Color:TColor=clYellow\r\n[Focused]\r\nFont.Color:TColor=clNavy\r\n"
      "[Hot]\r\nFont.Color:TColor=clMaroon\r\n[Pressed]\r\nFont.Color:TColor=clWhite\r\n")};
  manager->LoadFromStream(&styles);
  auto* controller = new TKWOFaceController(form);
  controller->SetStyleManager(manager);
  // Indexed by state. States 4 and 5 get gradients instead, so their entries only keep the later
  // colours in place.
  const TColor backs[] = {clSilver, clRed, clSkyBlue, clCream, clMoneyGreen, clNavy, clAqua, clBtnFace};
  for (int state = 0; state < 8; ++state) {
    TKWOCFCStateObject* entry = controller->States()->Add();
    entry->setKind(KWOCFCGetAvailableState(state));
    auto* style = new TKWOStyleObject(nullptr);
    style->SetStyleName(KWOCFCGetStateDescription(state));
    // The object goes into the controller's pool first and is then attached to the state entry.
    controller->AddSettingObject(style);
    entry->Add(style, false);
    if (state == 4 || state == 5) {  // a gradient for Hot and Pressed
      auto* fill = new TKWOFillObject(nullptr);
      fill->SetStyle(sfGradient);
      fill->Gradient()->SetColor(state == 4 ? clWhite : clNavy);
      fill->Gradient()->SetEndColor(state == 4 ? clMaroon : clBlue);
      controller->AddSettingObject(fill);
      entry->Add(fill, false);
    } else {
      auto* color = new TKWOColorObject(nullptr);
      color->SetColor(backs[state]);
      controller->AddSettingObject(color);
      entry->Add(color, false);
    }
  }
  std::vector<TStateBox*> boxes;
  for (int state = 0; state < 8; ++state) {
    auto* box = new TStateBox(form);
    // The boxes stand 66 apart and are 62 wide, so the last runs from x = 470 to 532; y = 352 lies
    // below the effects, which end at 264 + 42 = 306.
    box->SetBounds(kGap + state * 66, 352, 62, 40);
    box->SetParent(form);
    box->Disabled = state == 0;
    box->Wrong = state == 1;
    box->Focused = state == 2;
    box->IsReadOnly = state == 3;
    // Box 5 has two flags set and must still come out as pressed, so this also covers the
    // precedence of pressed over hot. Box 7 gets no flag and shows the default state.
    box->MouseAbove = state == 4 || state == 5;  // pressed under the mouse
    box->Down = state == 5;
    box->IsModified = state == 6;
    boxes.push_back(box);
  }
  controller->FillControlList();
  // The flags were set as bare fields, so each box is reported once for the style of its state to
  // be applied.
  for (TStateBox* box : boxes) controller->StateChanged(box);

  form->Show();
  SetForegroundWindow(form->Handle());
  // Form and boxes paint in answer to messages, which have to be handled before the window is
  // captured.
  Pump(200);
  const RgbImage actual = CaptureClientOnceShown(form->Handle());
  delete form;
  KWOEndGraphics();

  // An empty result means a match; otherwise the returned text appears in the failure message.
  EXPECT_EQ(CompareWithReviewedImage(actual,
                                     std::string(KESTRUM_TOP) + "/tests/components/graphics/kwo_fill_object_gallery.png",
                                     BesideTheProgram("kwo_fill_object_gallery.actual.png")),
            "");
}

}  // namespace
