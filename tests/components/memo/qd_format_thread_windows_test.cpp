// The format thread with a real window and the application's message loop: slices arrive as the
// control's format message after the messages already waiting, the thread lives with the window,
// and a slice's exception reaches the application's handler.
#include "components/memo/QdFormatThreadWindows.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Controls.h"
#include "classlib/visual/Forms.h"
#include "tests/classlib/visual/ControlsTestUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr UINT kMarker = WM_USER + 50;

// A control that formats a number of slices in the background, one per format message.
class TSlicingControl : public TCustomControl, public TqdControlFormatClient {
  KESTRUM_MESSAGE_MAP(TSlicingControl, TCustomControl, {WM_QDUPDATEBKG, &TSlicingControl::QDUpdateBkg},
                      {kMarker, &TSlicingControl::Marker})

public:
  explicit TSlicingControl(TComponent* owner) : TCustomControl(owner), TqdControlFormatClient(this), scheduler(*this) {}
  ~TSlicingControl() override { scheduler.EndThread(); }

  TqdUpdateMode UpdateMode() const override { return mode; }
  void StoreUpdateMode(TqdUpdateMode value) override { mode = value; }
  bool FormatPending() const override { return slicesLeft > 0; }
  void FormatPendingNow() override { slicesLeft = 0; }

  TqdFormatScheduler scheduler;
  TqdUpdateMode mode = umBackground;
  int slicesLeft = 0;
  bool throwOnce = false;
  std::vector<std::string> log;

protected:
  void CreateHandle() override {
    TCustomControl::CreateHandle();
    scheduler.WindowCreated();
  }
  void DestroyWindowHandle() override {
    scheduler.EndThread();
    TCustomControl::DestroyWindowHandle();
  }
  virtual void QDUpdateBkg(TMessage&) {
    log.push_back("slice");
    if (throwOnce) {
      throwOnce = false;
      throw Exception("slice failed");
    }
    if (slicesLeft > 0 && --slicesLeft > 0) scheduler.Wake();
  }
  virtual void Marker(TMessage&) { log.push_back("marker"); }
};

TSlicingControl* PlaceSlicing(TForm* form) {
  auto* control = new TSlicingControl(form);
  control->SetParent(form);
  control->SetBounds(10, 10, 100, 60);
  return control;
}

bool ThreadsGone() {
  return PumpUntil([] { return TqdFormatThread::LiveCount() == 0; });
}

TEST(FormatThreadWindows, SlicesComeAfterTheWaitingMessages) {
  TestForm form;
  TSlicingControl* control = PlaceSlicing(form);
  control->HandleNeeded();
  ASSERT_NE(control->scheduler.Thread(), nullptr);
  // One message waits before the edit; another comes in while the thread's call for a slice is
  // on its way (posted when the application's window gets that call): both go first.
  PostMessageW(control->Handle(), kMarker, 0, 0);
  bool armed = false;
  Application->OnMessage = TMessageEvent::FromFunction([&](tagMSG& msg, bool&) {
    if (!armed || msg.hwnd != Application->Handle()) return;
    armed = false;
    PostMessageW(control->Handle(), kMarker, 0, 0);
  });
  control->slicesLeft = 2;
  armed = true;
  control->scheduler.Wake();
  EXPECT_TRUE(PumpUntil([&] { return control->slicesLeft == 0; }));
  Application->OnMessage = nullptr;
  EXPECT_EQ(control->log, (std::vector<std::string>{"marker", "marker", "slice", "slice"}));
  delete control;
  EXPECT_TRUE(ThreadsGone());
}

TEST(FormatThreadWindows, TheThreadLivesWithTheWindow) {
  TestForm form;
  TSlicingControl* control = PlaceSlicing(form);
  EXPECT_EQ(control->scheduler.Thread(), nullptr);  // no window yet
  control->slicesLeft = 2;                          // loaded before the window was made
  control->HandleNeeded();
  EXPECT_TRUE(PumpUntil([&] { return control->slicesLeft == 0; }));
  control->RecreateWnd();
  control->HandleNeeded();
  EXPECT_NE(control->scheduler.Thread(), nullptr);
  EXPECT_TRUE(PumpUntil([] { return TqdFormatThread::LiveCount() == 1; }));  // the old one has ended
  control->scheduler.SetMode(umImmediate);
  EXPECT_EQ(control->scheduler.Thread(), nullptr);
  EXPECT_TRUE(ThreadsGone());
  delete control;
}

TEST(FormatThreadWindows, AControlFreedByAWaitingMessageGetsNoSlice) {
  TestForm form;
  TSlicingControl* control = PlaceSlicing(form);
  control->HandleNeeded();
  const UINT kFree = WM_USER + 51;
  Application->OnMessage = TMessageEvent::FromFunction([&](tagMSG& msg, bool& handled) {
    if (msg.message != kFree) return;
    delete control;
    control = nullptr;
    handled = true;
  });
  PostMessageW(control->Handle(), kFree, 0, 0);
  control->slicesLeft = 3;
  control->scheduler.Wake();
  EXPECT_TRUE(PumpUntil([&] { return control == nullptr; }));
  EXPECT_TRUE(ThreadsGone());
  Application->OnMessage = nullptr;
}

TEST(FormatThreadWindows, ASlicesExceptionGoesToTheApplicationAndTheThreadGoesOn) {
  TestForm form;
  TSlicingControl* control = PlaceSlicing(form);
  control->HandleNeeded();
  std::vector<std::string> reported;
  Application->OnException = TExceptionEvent::FromFunction([&](TObject* sender, Exception* e) {
    reported.push_back((sender == control ? "control: " : "other: ") + e->Message().ToUtf8());
  });
  control->throwOnce = true;
  control->slicesLeft = 2;
  control->scheduler.Wake();
  EXPECT_TRUE(PumpUntil([&] { return !reported.empty(); }));
  control->scheduler.Wake();
  EXPECT_TRUE(PumpUntil([&] { return control->slicesLeft == 0; }));
  EXPECT_EQ(reported, std::vector<std::string>{"control: slice failed"});
  EXPECT_EQ(control->log.size(), 3u);
  Application->OnException = nullptr;
  delete control;
  EXPECT_TRUE(ThreadsGone());
}

}  // namespace
