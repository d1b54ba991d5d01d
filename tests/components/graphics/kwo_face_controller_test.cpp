// The face controller over stub controls: states and getters with their fallbacks, the styles it
// writes through a recording style manager, the controls of its owner, and its state files and form
// text.
#include "components/graphics/KWOFaceController.h"

#include "classlib/core/Streaming.h"
#include "tests/components/graphics/StyleStubs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace stylestub;

namespace {

const TKWOCFCStateKey kHot = KWOCFCGetStateByDescription("Hot");
const TKWOCFCStateKey kFocused = KWOCFCGetStateByDescription("Focused");
const TKWOCFCStateKey kPressed = KWOCFCGetStateByDescription("Pressed");

class FaceControllerTest : public ::testing::Test {
protected:
  // An entry for state holding the pool's objects.
  TKWOCFCStateObject* entry(const TKWOCFCStateKey& state, std::initializer_list<TPersistent*> objects) {
    TKWOCFCStateObject* e = controller.States()->Add();
    e->setKind(state);
    for (TPersistent* object : objects) {
      controller.AddSettingObject(object);
      e->Add(object, false);
    }
    return e;
  }

  TComponent form{nullptr};  // owns the controller, the controls and the style managers
  TKWOFaceController& controller = *new TKWOFaceController(&form);
  TFaceStub* control = new TFaceStub(&form);
};

TEST_F(FaceControllerTest, GettersTakeTheStatesObjectsElseTheControlsOwn) {
  auto* transparent = new TKWOCtlSettings(nullptr);
  transparent->SetBoolean(0, true);
  transparent->SetBoolean(1, false);
  auto* color = new TKWOColorObject(nullptr);
  color->SetColor(clRed);
  entry(kHot, {transparent, color});
  control->CtlXP = true;
  control->Ctl3D = true;

  // Normal: no entry, the control's own.
  EXPECT_EQ(controller.findState(control), nullptr);
  EXPECT_FALSE(controller.GetTransparent(control));
  EXPECT_TRUE(controller.GetBorderCtlXP(control));
  EXPECT_EQ(controller.GetBackColor(control), clWindow);
  EXPECT_FALSE(controller.Paint(control));

  control->MouseAbove = true;  // Hot
  EXPECT_NE(controller.findState(control), nullptr);
  EXPECT_TRUE(controller.GetTransparent(control));
  EXPECT_FALSE(controller.GetBorderCtlXP(control));
  EXPECT_EQ(controller.GetBackColor(control), clRed);
  EXPECT_TRUE(controller.GetBackCtlXP(control));   // always the control's
  EXPECT_TRUE(controller.GetBorderCtl3D(control));
  EXPECT_EQ(controller.GetStateObject(control, TKWOColorObject::StaticClass()), color);
  EXPECT_EQ(controller.GetStateObject(control, TKWOStyleObject::StaticClass()), nullptr);
  EXPECT_FALSE(controller.Paint(control));

  // Down under the mouse is Pressed, which has no entry: the control's own again.
  control->Pressed = true;
  EXPECT_EQ(controller.StateOf(control), kPressed);
  EXPECT_EQ(controller.GetBackColor(control), clWindow);

  // A component that answers nothing: false, and clBackground for its colour.
  TStubControl plain(nullptr);
  EXPECT_EQ(controller.StateOf(&plain), KWOCFCNormalState);
  EXPECT_FALSE(controller.GetBackCtlXP(&plain));
  EXPECT_EQ(controller.GetBackColor(&plain), clBackground);
}

TEST_F(FaceControllerTest, StatesOfAControlFollowItsAnswers) {
  const struct {
    void (*set)(TFaceStub&);
    const char* state;
  } cases[] = {
      {[](TFaceStub& c) { c.Focused = c.MouseAbove = true; }, "Focused"},
      {[](TFaceStub& c) { c.MouseAbove = true; }, "Hot"},
      {[](TFaceStub& c) { c.MouseAbove = c.ReadOnly = true; }, "ReadOnly"},
      {[](TFaceStub& c) { c.Enabled = false, c.InvalidData = true; }, "Disabled"},
      {[](TFaceStub& c) { c.InvalidData = c.Focused = true; }, "Error"},
      {[](TFaceStub& c) { c.Modified = true; }, "Modified"},
      {[](TFaceStub& c) { c.Modified = c.Pressed = true; }, "Pressed"},
  };
  for (const auto& c : cases) {
    TFaceStub stub(nullptr);
    c.set(stub);
    EXPECT_EQ(KWOCFCGetStateDescription(controller.StateOf(&stub)), c.state);
  }
}

TEST_F(FaceControllerTest, StateStylesGoThroughTheStyleManager) {
  TRecordingStyleManager& manager = *new TRecordingStyleManager(&form);
  control->Caption = "c";
  controller.ApplyStateStyle(control, kHot);  // no manager: nothing
  controller.SetStyleManager(&manager);
  controller.SetStyleName("Blue");
  EXPECT_TRUE(manager.Calls.empty());  // no control registered yet

  auto* hotStyle = new TKWOStyleObject(nullptr);
  hotStyle->SetStyleName("HotBlue");
  entry(kHot, {hotStyle});
  entry(kFocused, {new TKWOColorObject(nullptr)});

  controller.ApplyStateStyle(control, KWOCFCNormalState);
  controller.ApplyStateStyle(control, kHot);
  controller.ApplyStateStyle(control, kPressed);  // no entry: the controller's style
  controller.ApplyStateStyle(control, kFocused);  // an entry without a style: nothing
  control->MouseAbove = true;
  controller.StateChanged(control);
  EXPECT_EQ(manager.Calls, (std::vector<std::string>{"c Blue 1 ", "c Blue 1 HotBlue", "c Blue 1 ", "c Blue 1 HotBlue"}));
}

TEST_F(FaceControllerTest, RegisteredControlsTakeTheStyleWhenItOrTheStylesChange) {
  TRecordingStyleManager& manager = *new TRecordingStyleManager(&form);
  auto* second = new TFaceStub(&form);
  control->Caption = "first";
  second->Caption = "second";
  controller.RegisterControl(control);
  controller.RegisterControl(control);
  controller.RegisterControl(second);
  EXPECT_EQ(controller.ControlCount(), 2);

  controller.SetStyleManager(&manager);
  EXPECT_EQ(manager.Calls, (std::vector<std::string>{"first  1 ", "second  1 "}));
  manager.Calls.clear();
  second->Loading();  // a control being loaded is left alone
  controller.SetStyleName("Red");
  EXPECT_EQ(manager.Calls, (std::vector<std::string>{"first Red 1 "}));
  manager.Calls.clear();
  manager.WritePropValue("Red", "Width", "Integer", 5);  // the styles change: the link
  EXPECT_EQ(manager.Calls, (std::vector<std::string>{"first Red 1 "}));
  EXPECT_EQ(control->Width, 5);

  controller.UnregisterControl(second);
  EXPECT_EQ(controller.ControlCount(), 1);
  delete &manager;  // it leaves: the controller lets go of it
  EXPECT_EQ(controller.StyleManager(), nullptr);
}

TEST_F(FaceControllerTest, FillControlListHandsItselfToTheOwnersControlsThatAccept) {
#if defined(_WIN32)
  GTEST_SKIP() << "the stubs are no TControl; kwo_face_controller_windows_test.cpp fills a list of real controls";
#endif
  auto* refused = new TFaceStub(&form);
  refused->SetName("Refused");
  new TStubControl(&form);  // no face: not asked
  std::vector<TComponent*> asked;
  controller.OnSetFaceController =
      TKWOSetFaceControllerEvent::FromFunction([&](TObject* sender, TComponent* c, bool& accept) {
        EXPECT_EQ(sender, &controller);
        asked.push_back(c);
        accept = c != refused;
      });
  controller.FillControlList();
  EXPECT_EQ(asked, (std::vector<TComponent*>{control, refused}));
  EXPECT_EQ(control->Controller, &controller);
  EXPECT_EQ(refused->Controller, nullptr);
  EXPECT_EQ(controller.ControlCount(), 1);
}

TEST_F(FaceControllerTest, StateFilesAndFormTextKeepThePoolAndTheEntries) {
  auto* color = new TKWOColorObject(nullptr);
  color->SetColor(clLime);
  auto* style = new TKWOStyleObject(nullptr);
  style->SetStyleName("HotBlue");
  entry(kHot, {color, style});
  entry(kFocused, {color});

  const AnsiString file = "kwo_face_controller_test.states";
  controller.SaveToFile(file);
  TKWOFaceController loaded(nullptr);
  loaded.LoadFromFile(file);
  ASSERT_EQ(loaded.Objects()->Count(), 2);
  ASSERT_EQ(loaded.States()->Count(), 2);
  EXPECT_EQ(loaded.States()->Items(0)->getKind(), kHot);
  TObject* held = loaded.States()->Items(1)->Settings()->GetObject(0);
  EXPECT_EQ(held, loaded.Objects()->Items(0));  // the loaded pool's own object
  EXPECT_EQ(static_cast<TKWOColorObject*>(held)->Color(), clLime);

  // A file that does not read leaves the controller as it was.
  for (const std::string& bad : {std::string("object TKWOCFCSettingObjects\r\nend\r\n<item Kind = (1) end"),
                                 std::string("object TKWOCFCSettingObjects\r\nend\r\n(1 2)\r\n"),
                                 std::string("object TKWOCFCSettingObjects\r\n  Contents = ((1))\r\n")}) {
    WriteFileAtomically(file, bad);
    EXPECT_THROW(loaded.LoadFromFile(file), EReadError) << bad;
    EXPECT_EQ(loaded.Objects()->Count(), 2);
    EXPECT_EQ(loaded.States()->Count(), 2);
  }
  DeleteFile(file);
  EXPECT_THROW(loaded.LoadFromFile(file), EFOpenError);

  // In form text the pool is the binary property "Settings"; Loaded ties the entries to it.
  const std::string text = WriteComponentText(&controller);
  EXPECT_NE(text.find("Settings = {"), std::string::npos);
  TKWOFaceController read(nullptr);
  ReadComponentText(text, &read);
  ASSERT_EQ(read.States()->Count(), 2);
  EXPECT_EQ(read.States()->Items(0)->Settings()->GetObject(1), read.Objects()->Items(1));
  TKWOFaceController empty(nullptr);
  EXPECT_EQ(WriteComponentText(&empty).find("Settings"), std::string::npos);

  TKWOFaceController copy(nullptr);
  copy.Assign(&controller);
  ASSERT_EQ(copy.States()->Count(), 2);
  EXPECT_EQ(copy.States()->Items(0)->Settings()->GetObject(0), copy.Objects()->Items(0));
  EXPECT_NE(copy.Objects()->Items(0), controller.Objects()->Items(0));
}

}  // namespace
