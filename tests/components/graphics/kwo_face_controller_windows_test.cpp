// The face controller over real windows: a windowed control stops drawing (WM_SETREDRAW, which hides
// it) while a changed style is written into it, and draws again afterwards, also when a value of the
// style does not convert; fonts are setting objects of the windows build.
#include "components/graphics/KWOFaceController.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/Graphics.h"
#include "components/graphics/KWOBitmapEffectObjectWindows.h"
#include "components/graphics/KWOStyleManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A windowed control with a face; Probe records whether its window is visible when a style writes it.
class TFaceWindow : public TCustomControl, public IKWOFaceController {
  // Publish is defined below without a declaration in the class body, so the macro has to supply
  // it.
  KESTRUM_CLASS(TFaceWindow, TCustomControl)

public:
  using TCustomControl::TCustomControl;
  bool MouseAbove = false;
  // Gets one entry per SetProbe call, in order, so comparing it with a one-element vector checks
  // the number of writes as well as the visibility.
  std::vector<bool> VisibleWhenWritten;

  int Probe() const { return probe_; }
  void SetProbe(int value) {
    probe_ = value;
    VisibleWhenWritten.push_back((GetWindowLongW(Handle(), GWL_STYLE) & WS_VISIBLE) != 0);
  }
  // Tests the window's own style bit, the one WM_SETREDRAW clears and sets; IsWindowVisible would
  // also depend on the parent windows.
  bool WindowVisible() { return (GetWindowLongW(Handle(), GWL_STYLE) & WS_VISIBLE) != 0; }

  // The cast must stay explicit: object is an untyped pointer, and the interface base lies at
  // another address than the start of the control, so storing plain this would give callers the
  // wrong virtual table.
  bool GetInterface(const TGUID& iid, void*& object) override {
    if (iid == IInterface::IID || iid == IKWOFaceController::IID) {
      object = static_cast<IKWOFaceController*>(this);
      return true;
    }
    return TCustomControl::GetInterface(iid, object);
  }
  // Goes through GetInterface so that both ways of asking give the same pointer; on failure
  // *object is left unwritten.
  HResult QueryInterface(const TGUID& iid, void** object) override {
    void* p = nullptr;
    if (!GetInterface(iid, p)) return KWO_E_NOINTERFACE;
    *object = p;
    return KWO_S_OK;
  }
  // No reference counting: the control lives as long as its owner or its scope, whatever interface
  // references are held.
  int _AddRef() override { return -1; }
  int _Release() override { return -1; }
  bool fcGetFocused() override { return false; }
  bool fcGetMouseAbove() override { return MouseAbove; }
  bool fcGetTransparent() override { return false; }
  bool fcGetCtlXP() override { return false; }
  bool fcGetBorderCtl3D() override { return false; }
  bool fcGetEnabled() override { return Enabled(); }
  TColor fcGetBackColor() override { return Color(); }
  // A null controller registers nothing and leaves no trace, as this control keeps no pointer to
  // its controller.
  void fcSetFaceController(TKWOFaceController* controller) override {
    if (controller) controller->RegisterControl(this);
  }

private:
  int probe_ = 0;
};

// A style finds its target by this name: WritePropValue("S", "Probe", ...) ends in SetProbe, which
// takes the visibility sample.
void TFaceWindow::Publish(TPublisher<TFaceWindow>& p) { p.Property("Probe", &TFaceWindow::Probe, &TFaceWindow::SetProbe); }

TEST(FaceControllerWindows, AStyleChangeIsWrittenWhileTheWindowDoesNotDraw) {
  auto* form = new TForm(nullptr);
  form->SetBounds(40, 40, 200, 120);
  auto* box = new TFaceWindow(form);
  box->SetBounds(10, 10, 50, 30);
  box->SetParent(form);
  auto* manager = new TKWOStyleManager(form);
  auto* controller = new TKWOFaceController(form);
  controller->SetStyleManager(manager);
  controller->SetStyleName("S");
  // Runs once the box has its owner and parent; nothing else in the test registers it, so the
  // count of 1 comes from this call.
  controller->FillControlList();
  ASSERT_EQ(controller->ControlCount(), 1);
  // The window must be visible before the write, otherwise a false sample would prove nothing
  // about drawing being switched off.
  form->Show();
  ASSERT_TRUE(box->WindowVisible());

  // Outside an update the value reaches the box during the call, so it can be checked at once.
  manager->WritePropValue("S", "Probe", "Integer", 7);
  EXPECT_EQ(box->Probe(), 7);
  EXPECT_EQ(box->VisibleWhenWritten, std::vector<bool>{false});
  EXPECT_TRUE(box->WindowVisible());

  // A value that does not convert: the error reaches the writer, the window draws again.
  manager->BeginUpdate();
  manager->WritePropValue("S", "Probe", "Integer", 8);
  // The bad name is accepted here, since the value is only converted when the update ends; the
  // exception therefore comes from EndUpdate.
  manager->WritePropValue("S", "Color", "TColor", AnsiString("clNoSuchColour"));
  EXPECT_THROW(manager->EndUpdate(), EConvertError);
  // The failing colour does not roll back the property written with it: Probe goes from 7 to 8 and
  // stays there.
  EXPECT_EQ(box->Probe(), 8);
  EXPECT_TRUE(box->WindowVisible());
  form->Free();
}

TEST(FaceControllerWindows, FontsAreSettingObjectsOfTheWindowsBuild) {
  EXPECT_EQ(KWOCFCGetSettingsClass(cfcFont), TFont::StaticClass());
  TKWOFaceController controller(nullptr);
  // AddSettingObject returns the index of the new object in the pool, and Items turns it into the
  // pointer; the cast relies on cfcFont creating a TFont, as checked above.
  auto* font = static_cast<TFont*>(controller.Objects()->Items(controller.AddSettingObject(cfcFont)));
  font->SetColor(clRed);
  font->SetStyle(TFontStyles{fsBold});
  TKWOCFCStateObject* hot = controller.States()->Add();
  hot->setKind(KWOCFCGetStateByDescription("Hot"));
  hot->Add(font, false);

  // Has no parent and is never registered: the getters work from the answers the box gives when
  // asked, so setting MouseAbove is enough to change the result.
  TFaceWindow box(nullptr);
  // Only the Hot state has an entry, so a box without the mouse over it gets null rather than some
  // default font.
  EXPECT_EQ(controller.GetFont(&box), nullptr);
  box.MouseAbove = true;
  EXPECT_EQ(controller.GetFont(&box), font);

  // The fill and the effect of a state, and in the pool's text with their sub-objects.
  auto* fill = static_cast<TKWOFillObject*>(controller.Objects()->Items(controller.AddSettingObject(cfcFillObject)));
  fill->SetStyle(sfGradient);
  fill->Gradient()->SetColor(clLime);
  auto* fx = static_cast<TKWOBitmapEffectObject*>(controller.Objects()->Items(controller.AddSettingObject(cfcBitmapEffect)));
  // Switch 2 is the one read back as GrayScale at the end of the test.
  fx->SetSwitch(2, true);
  // A quarter is exact in binary floating point, which lets the value read back be compared with
  // == after its trip through text.
  fx->AlphaBlend()->SetStrength(0.25f);
  hot->Add(fill, false);
  hot->Add(fx, false);
  EXPECT_EQ(controller.GetFillObject(&box), fill);
  EXPECT_EQ(controller.GetBackFX(&box), fx);
  box.MouseAbove = false;
  EXPECT_EQ(controller.GetFillObject(&box), nullptr);

  // Starts with an empty pool, so whatever is found in it came from the text; the indexes 0, 1 and
  // 2 follow the order in which font, fill and effect were added.
  TKWOCFCSettingObjects read(nullptr);
  read.LoadFromText(controller.Objects()->SaveToText());
  auto* back = dynamic_cast<TFont*>(read.Items(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(read.ObjName(0), "TFont0");
  EXPECT_EQ(back->Color(), clRed);
  EXPECT_EQ(back->Style(), TFontStyles{fsBold});
  auto* fillBack = dynamic_cast<TKWOFillObject*>(read.Items(1));
  ASSERT_NE(fillBack, nullptr);
  EXPECT_EQ(fillBack->Style(), sfGradient);
  EXPECT_EQ(fillBack->Gradient()->Color(), clLime);
  auto* fxBack = dynamic_cast<TKWOBitmapEffectObject*>(read.Items(2));
  ASSERT_NE(fxBack, nullptr);
  EXPECT_TRUE(fxBack->GrayScale());
  EXPECT_EQ(fxBack->AlphaBlend()->Strength(), 0.25f);
}

}  // namespace
