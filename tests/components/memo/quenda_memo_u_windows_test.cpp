// The memo control's window under Wine: initial values, border and scroll-bar styles, a Unicode
// window with no text of its own, the format thread with the window, the component check and the
// class read from a form file.
#include "components/memo/QuendaMemoU.h"

#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/Graphics.h"
#include "components/memo/QuendaMemoUnitWindows.h"
#include "tests/classlib/visual/ControlsTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TQuendaMemoU* PlaceMemo(TForm* form) {
  auto* memo = new TQuendaMemoU(form);
  memo->SetParent(form);
  return memo;
}

TEST(QuendaMemoU, InitialValues) {
  TestForm form;
  TQuendaMemoU* memo = PlaceMemo(form);
  EXPECT_EQ(memo->Width(), 100);
  EXPECT_EQ(memo->Height(), 60);
  EXPECT_TRUE(memo->TabStop());
  EXPECT_EQ(memo->Cursor(), crIBeam);
  EXPECT_EQ(memo->Color(), clWindow);
  EXPECT_FALSE(memo->ParentColor());
  EXPECT_FALSE(memo->ParentFont());
  EXPECT_EQ(memo->Font()->Name(), "Arial");
  EXPECT_EQ(memo->BorderStyle(), bsSingle);
  EXPECT_EQ(memo->ScrollBars(), ssVertical);
  EXPECT_EQ(memo->UpdateMode(), umBackground);
  EXPECT_EQ(memo->ControlStyle(), (TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csReplicatable}));
  EXPECT_NE(Screen->Cursors(crQdRightArrow), LoadCursorW(nullptr, IDC_ARROW));  // loaded by the first memo
  EXPECT_EQ(memo->EndOfTextMark()->Color(), clRed);
  EXPECT_EQ(memo->RightLinePen()->Color(), clGray);
  EXPECT_EQ(memo->RightLinePen()->Style(), psDot);
  EXPECT_EQ(memo->SpecUnderline()->Color(), clRed);
  EXPECT_EQ(memo->AltFont()->Name(), TFont().Name());
  EXPECT_EQ(memo->BackgroundBmp()->Graphic(), nullptr);
}

// A change of a drawing object repaints the memo: the pens and the picture leave the window to
// repaint; the alternate font refreshes the view, which paints before the change returns.
TEST(QuendaMemoU, AChangeOfADrawingObjectRepaints) {
  struct TPaints : IqdsNotify {
    TQuendaMemoU* Memo = nullptr;
    int Count = 0;
    void Notify(TObject*, TqdEvents events) override {
      if (events.Contains(qdeMessage) && Memo->CurrentMessage().Msg == WM_PAINT) ++Count;
    }
  };
  TestForm form;
  TQuendaMemoU* memo = PlaceMemo(form);
  form->Show();  // a hidden window has nothing to repaint
  HWND window = memo->Handle();
  TPaints paints;
  paints.Memo = memo;
  memo->SubscribeMessages(&paints);
  TBitmap tile;
  tile.SetWidth(4);
  tile.SetHeight(4);
  const std::function<void()> changes[] = {
      [&] { memo->EndOfTextMark()->SetColor(clBlue); },  [&] { memo->RightLinePen()->SetWidth(2); },
      [&] { memo->SpecUnderline()->SetStyle(psDash); },  [&] { memo->AltFont()->SetName("Tahoma"); },
      [&] { memo->BackgroundBmp()->SetGraphic(&tile); },
  };
  for (const auto& change : changes) {
    const int index = static_cast<int>(&change - changes);
    SCOPED_TRACE(index);
    ValidateRect(window, nullptr);
    paints.Count = 0;
    change();
    if (index == 3) EXPECT_GT(paints.Count, 0);
    else EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE));
  }
  memo->UnsubscribeMessages(&paints);
}

TEST(QuendaMemoU, WindowStylesFollowTheBorderAndTheBars) {
  struct Case {
    TBorderStyle border;
    bool ctl3D;
    TScrollStyle bars;
    bool hscroll, vscroll, borderLine, clientEdge;
  } cases[] = {
      {bsSingle, true, ssVertical, false, true, false, true},
      {bsSingle, false, ssHorizontal, true, false, true, false},
      {bsNone, true, ssBoth, true, true, false, false},
      {bsNone, false, ssNone, false, false, false, false},
  };
  TestForm form;
  TQuendaMemoU* memo = PlaceMemo(form);
  // Without automatic bars a bar in use stays on the window, disabled, while the text fits.
  TQuendaMemoOptions options = memo->Options();
  options >> qdoAutoScrollBars;
  memo->SetOptions(options);
  memo->HandleNeeded();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(&c - cases));
    memo->SetCtl3D(c.ctl3D);
    memo->SetBorderStyle(c.border);
    memo->SetScrollBars(c.bars);  // each change makes the window again
    memo->HandleNeeded();
    const LONG style = GetWindowLongW(memo->Handle(), GWL_STYLE);
    const LONG exStyle = GetWindowLongW(memo->Handle(), GWL_EXSTYLE);
    EXPECT_EQ((style & WS_HSCROLL) != 0, c.hscroll);
    EXPECT_EQ((style & WS_VSCROLL) != 0, c.vscroll);
    EXPECT_EQ((style & WS_BORDER) != 0, c.borderLine);
    EXPECT_EQ((exStyle & WS_EX_CLIENTEDGE) != 0, c.clientEdge);
    EXPECT_EQ(memo->HorzBar(), c.hscroll);
    EXPECT_EQ(memo->VertBar(), c.vscroll);
  }
}

TEST(QuendaMemoU, TheWindowIsUnicodeAndHasNoTextOfItsOwn) {
  TestForm form;
  TQuendaMemoU* memo = PlaceMemo(form);
  HWND window = memo->Handle();
  EXPECT_TRUE(IsWindowUnicode(window));
  EXPECT_TRUE(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Текст")));
  wchar_t buffer[16] = L"xxxxxxxx";
  EXPECT_EQ(SendMessageW(window, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_EQ(GetWindowTextLengthW(window), 0);
}

TEST(QuendaMemoU, TheFormatThreadLivesWithTheWindowInBackgroundMode) {
  TestForm form;
  TQuendaMemoU* memo = PlaceMemo(form);
  EXPECT_EQ(memo->FormatThread(), nullptr);
  memo->HandleNeeded();
  EXPECT_NE(memo->FormatThread(), nullptr);
  memo->SetUpdateMode(umImmediate);
  EXPECT_EQ(memo->FormatThread(), nullptr);
  memo->SetUpdateMode(umBackground);
  EXPECT_NE(memo->FormatThread(), nullptr);
  delete memo;
  EXPECT_TRUE(PumpUntil([] { return TqdFormatThread::LiveCount() == 0; }));
}

TEST(QuendaMemoU, CheckMemo) {
  TestForm form;
  TQuendaMemoU* memo = PlaceMemo(form);
  EXPECT_EQ(TQuendaMemoU::CheckMemo(nullptr), nullptr);
  EXPECT_EQ(TQuendaMemoU::CheckMemo(memo), memo);
  try {
    TQuendaMemoU::CheckMemo(form.form);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Internal error: component is not a TQuendaMemoU");
  }
}

// A message subscriber that records the messages it is told of and may act on them.
class TMessageWatcher : public IqdsNotify {
public:
  TMessageWatcher(TQuendaMemoU* memo, const char* name) : memo_(memo), name_(name) {}
  void Notify(TObject* sender, TqdEvents events) override {
    EXPECT_EQ(sender, memo_);
    const bool before = events.Contains(qdeMessage);
    Log.push_back(name_ + (before ? " before " : " after ") + std::to_string(memo_->CurrentMessage().Msg));
    if (Act) Act(before);
  }
  std::vector<std::string> Log;
  std::function<void(bool before)> Act;

private:
  TQuendaMemoU* memo_;
  std::string name_;
};

TEST(QuendaMemoU, MessageSubscribersSeeEachMessageAndMayKeepIt) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    TestForm form;
    TQuendaMemoU* memo = PlaceMemo(form);
    HWND window = memo->Handle();
    int keyDowns = 0;
    memo->OnKeyDown = TKeyEvent::FromFunction([&](TObject*, std::uint16_t&, TShiftState) { ++keyDowns; });
    TMessageWatcher watcher(memo, "w");
    memo->SubscribeMessages(&watcher);
    memo->SubscribeMessages(&watcher);  // once only
    watcher.Act = [&](bool before) {
      if (before && keep) memo->CurrentMessage().Result = TQuendaMemoU::qdKeepMessage;
    };
    SendMessageW(window, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(keyDowns, keep ? 0 : 1);
    const std::string down = std::to_string(WM_KEYDOWN);
    std::vector<std::string> expected{"w before " + down};
    if (!keep) expected.push_back("w after " + down);
    EXPECT_EQ(watcher.Log, expected);
    memo->UnsubscribeMessages(&watcher);
  }
}

TEST(QuendaMemoU, ASubscriberMayLeaveWhileTheyAreTold) {
  TestForm form;
  TQuendaMemoU* memo = PlaceMemo(form);
  HWND window = memo->Handle();
  TMessageWatcher first(memo, "first"), second(memo, "second");
  memo->SubscribeMessages(&first);
  memo->SubscribeMessages(&second);
  first.Act = [&](bool) { memo->UnsubscribeMessages(&first); };
  const UINT kPing = WM_USER + 60;
  SendMessageW(window, kPing, 0, 0);
  SendMessageW(window, kPing, 0, 0);
  const std::string ping = std::to_string(kPing);
  EXPECT_EQ(first.Log, std::vector<std::string>{"first before " + ping});
  EXPECT_EQ(second.Log, (std::vector<std::string>{"second before " + ping, "second after " + ping,
                                                  "second before " + ping, "second after " + ping}));
  memo->UnsubscribeMessages(&second);
}

TEST(QuendaMemoU, AMemoDestroyedInsideItsOwnMessagesIsNotTouchedAgain) {
  // A subscriber sends the memo a second message while it is told of the first, and frees the
  // memo while it is told of the second: both message frames end without the memo, and the
  // subscriber after it is not told.
  TestForm form;
  TQuendaMemoU* memo = PlaceMemo(form);
  HWND window = memo->Handle();
  const UINT kOuter = WM_USER + 61, kInner = WM_USER + 62;
  TMessageWatcher freeing(memo, "freeing"), later(memo, "later");
  memo->SubscribeMessages(&freeing);
  memo->SubscribeMessages(&later);
  freeing.Act = [&](bool before) {
    if (!before) return;
    if (memo->CurrentMessage().Msg == kOuter) SendMessageW(window, kInner, 0, 0);
    else delete memo;
  };
  SendMessageW(window, kOuter, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(freeing.Log, (std::vector<std::string>{"freeing before " + std::to_string(kOuter),
                                                   "freeing before " + std::to_string(kInner)}));
  EXPECT_TRUE(later.Log.empty());
  EXPECT_EQ(form->ControlCount(), 0);
}

TEST(QuendaMemoU, ACollapseHandlerIsAttachedDetachedAndForgotten) {
  TestForm form;
  TQuendaMemoU* memo = PlaceMemo(form);
  auto* first = new TqdsCollapseHandlerU(form);
  auto* second = new TqdsCollapseHandlerU(form);
  memo->SetCollapseHandler(first);
  EXPECT_EQ(first->Memo(), memo);
  memo->SetCollapseHandler(second);  // the first one is let go
  EXPECT_EQ(first->Memo(), nullptr);
  EXPECT_EQ(second->Memo(), memo);
  delete second;  // the memo forgets a handler that goes
  EXPECT_EQ(memo->CollapseHandler(), nullptr);
  memo->SetCollapseHandler(first);
  delete memo;  // a memo that goes detaches its handler
  EXPECT_EQ(first->Memo(), nullptr);
}

TEST(QuendaMemoU, AFormFileMakesTheMemoAsTheProgramPlacesIt) {
  QdStartMemoUnit();
  TestForm form;
  ReadComponentText(
      "object Page: TForm\r\n"
      "  object Memo: TQuendaMemoU\r\n"
      "    Left = 4\r\n"
      "    Top = 8\r\n"
      "    Width = 200\r\n"
      "    Height = 120\r\n"
      "    ScrollBars = ssBoth\r\n"
      "    UpdateMode = umImmediate\r\n"
      "    ImeMode = imClose\r\n"
      "    EndOfTextMark.Color = clBlue\r\n"
      "    AltFont.Name = 'Tahoma'\r\n"
      "  end\r\n"
      "end\r\n",
      form);
  auto* memo = dynamic_cast<TQuendaMemoU*>(form->FindComponent("Memo"));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Parent(), form.form);
  EXPECT_EQ(memo->BoundsRect(), Bounds(4, 8, 200, 120));
  EXPECT_EQ(memo->ScrollBars(), ssBoth);
  EXPECT_EQ(memo->ImeMode(), imClose);
  EXPECT_EQ(memo->EndOfTextMark()->Color(), clBlue);
  EXPECT_EQ(memo->AltFont()->Name(), "Tahoma");
  memo->HandleNeeded();
  EXPECT_EQ(memo->FormatThread(), nullptr);  // umImmediate: never a thread
}

// The memo's own events are published, so that a form file can bind handlers to them.
TEST(QuendaMemoU, ItsEventsArePublished) {
  TestForm form;
  TQuendaMemoU* memo = PlaceMemo(form);
  for (const char* name : {"OnChange", "OnSelMove", "OnContext", "OnAfterMouseDown", "OnInternalPopup"})
    EXPECT_NE(GetPropInfo(memo, name), nullptr) << name;
}

}  // namespace
