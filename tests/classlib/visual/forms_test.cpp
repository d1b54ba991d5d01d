// Forms and frames read from their form resources, scroll boxes, timers, hints and the work of
// worker threads on the user-interface thread.
#include "ControlsTestUtil.h"

#include "classlib/core/Streaming.h"
#include "classlib/core/Threads.h"
#include "classlib/visual/Menus.h"
#include "classlib/visual/Timers.h"

#include <gtest/gtest.h>

#include <atomic>

// A panel that paints its caption (a control class the form files name).
class TResPanel : public TCustomControl {
  KESTRUM_CLASS(TResPanel, TCustomControl)
public:
  explicit TResPanel(TComponent* owner) : TCustomControl(owner) {
    // The flag is added to the inherited set rather than replacing it, so whatever the base class
    // put there stays.
    SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
    SetColor(clBtnFace);
  }

protected:
  // The fill comes first because it covers the whole client area and would wipe out text drawn
  // before it. The canvas has a font of its own, so the control's font is copied to it before the
  // caption is drawn.
  void Paint() override {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
    Canvas()->Font()->Assign(Font());
    Canvas()->TextOut(2, 2, Caption());
  }
};

// Publishing the getter with its setter lets a caption be both written to form text and read back.
// The round-trip test below relies on this for Inner.
void TResPanel::Publish(TPublisher<TResPanel>& p) { p.Property("Caption", &TResPanel::Caption, &TResPanel::SetCaption); }

class TResFrame : public TFrame {
  KESTRUM_CLASS(TResFrame, TFrame)
public:
  // The resource is read in the constructor body, after the member initialisers have run. Were it
  // read by the base constructor, "Cell = nullptr" would then wipe the pointer the reader had just
  // stored.
  explicit TResFrame(TComponent* owner) : TFrame(owner) { InitInheritedComponent(this, TFrame::StaticClass()); }
  TResPanel* Cell = nullptr;
  int CellClicks = 0;
  void CellClick(TObject*) { ++CellClicks; }
};

// The strings are what a form file refers to, so they must match it even if the C++ member is
// renamed. A handler is found by its name, and a field receives the component of the same name.
void TResFrame::Publish(TPublisher<TResFrame>& p) {
  p.Handler("CellClick", &TResFrame::CellClick);
  p.Field("Cell", &TResFrame::Cell);
}

class TResForm : public TForm {
  KESTRUM_CLASS(TResForm, TForm)
public:
  explicit TResForm(TComponent* owner) : TForm(owner) {
    // Reading happens here, when the pointers below already hold their nullptr initialisers, so
    // the components found are not overwritten. "constructed" is logged after it, so an event
    // fired during reading would stand before that entry and fail the first check of the test.
    InitInheritedComponent(this, TForm::StaticClass());
    Events.push_back("constructed");
  }
  TResPanel* Header = nullptr;
  TScrollBox* Box = nullptr;
  TResPanel* Inner = nullptr;
  TResFrame* Row = nullptr;
  TTimer* Clock = nullptr;
  TPopupMenu* Popup = nullptr;
  TMenuItem* Save = nullptr;
  TMenuItem* Quit = nullptr;
  std::vector<std::string> Events;
  // The answer FormClose gives to the next Close. A test changes it between calls to try both a
  // refused and an accepted close.
  TCloseAction CloseWith = caHide;

  void FormCreate(TObject*) { Events.push_back("create"); }
  void FormShow(TObject*) { Events.push_back("show"); }
  // The action is passed by reference: what is stored here decides what Close does with the form.
  void FormClose(TObject*, TCloseAction& action) {
    Events.push_back("close");
    action = CloseWith;
  }
  void FormKeyDown(TObject*, std::uint16_t& key, TShiftState) { Events.push_back("key:" + std::to_string(key)); }
  void PanelClick(TObject* sender) { Events.push_back("click:" + NameOf(sender)); }
  // The timer stops itself on its first tick. That keeps a single "tick" in Events and gives the
  // test a condition to wait for.
  void ClockTimer(TObject*) {
    Events.push_back("tick");
    Clock->SetEnabled(false);
  }
  void MenuPopup(TObject*) { Events.push_back("popup"); }
  void MenuClick(TObject* sender) { Events.push_back("menu:" + NameOf(sender)); }
};

// Each name that the form file uses for an event handler or a component must appear here. The
// handlers append to Events, so the order of that list is the order in which the events arrived.
void TResForm::Publish(TPublisher<TResForm>& p) {
  p.Handler("FormCreate", &TResForm::FormCreate);
  p.Handler("FormShow", &TResForm::FormShow);
  p.Handler("FormClose", &TResForm::FormClose);
  p.Handler("FormKeyDown", &TResForm::FormKeyDown);
  p.Handler("PanelClick", &TResForm::PanelClick);
  p.Handler("ClockTimer", &TResForm::ClockTimer);
  p.Handler("MenuPopup", &TResForm::MenuPopup);
  p.Handler("MenuClick", &TResForm::MenuClick);
  p.Field("Header", &TResForm::Header);
  p.Field("Box", &TResForm::Box);
  p.Field("Inner", &TResForm::Inner);
  p.Field("Row", &TResForm::Row);
  p.Field("Clock", &TResForm::Clock);
  p.Field("Popup", &TResForm::Popup);
  p.Field("Save", &TResForm::Save);
  p.Field("Quit", &TResForm::Quit);
}

namespace {

// The reader creates components from the class names in the text, so these classes must be
// registered before a TResForm is constructed. Each test that needs them calls this itself and can
// therefore run alone; in a full run the classes are registered more than once.
void registerClasses() {
  RegisterClasses({TResForm::StaticClass(), TResFrame::StaticClass(), TResPanel::StaticClass(),
                   TScrollBox::StaticClass(), TTimer::StaticClass(), TPopupMenu::StaticClass(),
                   TMenuItem::StaticClass()});
}

TEST(Forms, AFormIsReadFromItsResourceWithEventsBoundByName) {
  registerClasses();
  auto* form = new TResForm(nullptr);
  // OnCreate comes once the form is wholly made.
  EXPECT_EQ(form->Events, std::vector<std::string>{"constructed"});
  // A plain new does not make this call, so the test does. The second call must not raise OnCreate
  // again: the log holds a single "create".
  form->AfterConstruction();
  form->AfterConstruction();
  EXPECT_EQ(form->Events, (std::vector<std::string>{"constructed", "create"}));

  // These are fatal checks because the lines below dereference the pointers. A component whose
  // name is not matched by a published field would leave a null here.
  ASSERT_TRUE(form->Header && form->Box && form->Inner && form->Row && form->Clock && form->Popup);
  ASSERT_TRUE(form->Save && form->Quit);
  EXPECT_EQ(form->Caption(), AnsiString(u8"Проверка формы"));
  EXPECT_EQ(form->ClientWidth(), 320);
  EXPECT_EQ(form->ClientHeight(), 200);
  EXPECT_EQ(form->BorderStyle(), bsSingle);
  EXPECT_EQ(form->Font()->Height(), -13);
  EXPECT_EQ(form->Header->Font()->Height(), -13);  // ParentFont
  EXPECT_EQ(form->Inner->Font()->Height(), -20);
  EXPECT_EQ(form->Header->BoundsRect(), Bounds(0, 0, 320, 30));
  EXPECT_EQ(form->Box->Anchors(), (TAnchors{akLeft, akTop, akRight, akBottom}));
  EXPECT_EQ(form->Inner->Parent(), form->Box);
  EXPECT_EQ(form->Inner->Hint(), AnsiString(u8"Внутри|Длинная подсказка"));
  EXPECT_EQ(form->Inner->ImeMode(), imClose);  // input-method settings are kept, not applied
  EXPECT_EQ(form->Inner->ImeName(), AnsiString(u8"Русская"));
  EXPECT_EQ(form->Box->ImeMode(), imDontCare);
  EXPECT_EQ(form->PopupMenu(), form->Popup);
  EXPECT_EQ(form->Popup->Items()->Count(), 3);
  EXPECT_TRUE(form->Popup->Items()->Items(1)->IsLine());
  EXPECT_EQ(ShortCutToText(form->Quit->ShortCut()), "Ctrl+Q");
  EXPECT_EQ(form->Clock->Interval(), 20u);
  // The frame: its own layout, changed by the form; its events bound to itself.
  EXPECT_EQ(form->Row->Owner(), form);
  EXPECT_EQ(form->Row->Parent(), form);
  ASSERT_TRUE(form->Row->Cell);
  EXPECT_EQ(form->Row->Cell->Owner(), form->Row);
  EXPECT_EQ(form->Row->Cell->Caption(), AnsiString(u8"Ячейка формы"));
  // Tab orders given before their siblings were read settle as the file says.
  EXPECT_EQ(form->Row->TabOrder(), 0);
  EXPECT_EQ(form->Box->TabOrder(), 1);
  EXPECT_EQ(form->Header->TabOrder(), 2);
  // The click must reach the frame's own CellClick. The form's log further down has no
  // "click:Cell" entry, which shows that the form's handlers were not bound to it.
  form->Row->Cell->Click();
  EXPECT_EQ(form->Row->CellClicks, 1);

  // Events reach the handlers named in the form file.
  form->Header->Click();
  form->Popup->Items()->Items(2)->Click();
  // The clock runs from here, but its tick is delivered only when messages are pumped. "show" is
  // logged inside Show, so it comes before "tick" even though the timer was enabled first.
  form->Clock->SetEnabled(true);
  form->Show();
  EXPECT_TRUE(PumpUntil([&] { return !form->Clock->Enabled(); }));
  // The key goes to the window of Inner, yet the form's handler logs it. VK_F5 is 0x74, hence
  // "key:116" in the list below.
  SendMessageW(form->Inner->Handle(), WM_KEYDOWN, VK_F5, 1);  // KeyPreview
  EXPECT_EQ(form->Events, (std::vector<std::string>{"constructed", "create", "click:Header", "menu:Quit", "show",
                                                    "tick", "key:116"}));
  // poScreenCenter, and the client size the file gave.
  const TRect work = Screen->WorkAreaRect();
  // The tolerance of 1 covers the integer halving: an odd width or an odd work area loses half a
  // pixel.
  EXPECT_NEAR(form->Left() + form->Width() / 2, work.Left + work.Width() / 2, 1);
  EXPECT_EQ(form->ClientWidth(), 320);
  // Anchored to all sides: the box grows with the form.
  form->SetClientSize(420, 250);
  // The client area went from 320 by 200 to 420 by 250, so the box gains 100 in width and 50 in
  // height: 200 by 100 becomes 300 by 150. Its left and top stay at 10 and 40.
  EXPECT_EQ(form->Box->BoundsRect(), Bounds(10, 40, 300, 150));
  // Close: OnClose decides.
  form->CloseWith = caNone;
  // caNone refuses the close, so the form stays visible.
  form->Close();
  EXPECT_TRUE(form->Visible());
  form->CloseWith = caHide;
  // caHide only hides the form. The object still exists, which is why Free is needed at the end.
  form->Close();
  EXPECT_FALSE(form->Visible());
  form->Free();
}

TEST(Forms, AFormVisibleInItsFileShowsOnceItIsMade) {
  // Declared before the form so that it outlives it: the handlers below hold a reference to this
  // list.
  std::vector<std::string> events;
  TestForm form;
  form->OnCreate = TNotifyEvent::FromFunction([&](TObject*) { events.push_back("create"); });
  form->OnShow = TNotifyEvent::FromFunction([&](TObject*) { events.push_back("show"); });
  // The text is read into a form that already exists. Visible = True is only noted at this stage;
  // the window appears in AfterConstruction, after OnCreate, so a handler can still prepare the
  // form before it is seen.
  ReadComponentText("object Shown: TForm\r\n  Visible = True\r\n  Caption = 'x'\r\nend\r\n", form);
  EXPECT_TRUE(form->Visible());
  EXPECT_FALSE(form->HandleAllocated());  // nothing was made while the file was read
  form->AfterConstruction();
  EXPECT_TRUE(form->Showing());
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_EQ(events, (std::vector<std::string>{"create", "show"}));
}

TEST(Forms, WritingAFormReadsBackTheSame) {
  registerClasses();
  auto* form = new TResForm(nullptr);
  // A change made in code, not present in the resource, so the second form can get this caption
  // only from the written text.
  form->Inner->SetCaption(u8"Изменено");
  const std::string text = WriteComponentText(form);
  // The two leading spaces skip the form's own first line and stop at the first nested component.
  // If no such line were found, head would be the whole text and the checks on it would also see
  // the lines of child components.
  const std::string head = text.substr(0, text.find("  inherited "));  // the form's own lines
  EXPECT_NE(head.find("ClientWidth = 320"), std::string::npos);
  // The line break and indent are part of the search, because "Width = " alone would also match
  // inside "ClientWidth = 320".
  EXPECT_EQ(head.find("\n  Width = "), std::string::npos);  // no plain Width for a form
  auto* again = new TResForm(nullptr);
  // This form has already been filled from the resource, so the text is applied to components that
  // exist. The menu count of 3 below shows that they are updated and not added a second time.
  ReadComponentText(text, again);
  EXPECT_EQ(again->Inner->Caption(), AnsiString(u8"Изменено"));
  EXPECT_EQ(again->Inner->ImeMode(), imClose);
  EXPECT_EQ(again->Inner->ImeName(), AnsiString(u8"Русская"));
  EXPECT_EQ(head.find("ImeMode"), std::string::npos);  // the default is not written
  EXPECT_EQ(again->Header->BoundsRect(), form->Header->BoundsRect());
  EXPECT_EQ(again->Popup->Items()->Count(), 3);
  form->Free();
  again->Free();
}

TEST(Forms, OnDestroyRunsBeforeTheFormGoes) {
  std::vector<std::string> events;
  // Logs its destructor and its OnDestroy handler in one list, so their order can be compared. The
  // list belongs to the test and is still there after the object has gone.
  struct TNoted : TForm {
    std::vector<std::string>* events;
    TNoted(std::vector<std::string>* e) : TForm(nullptr), events(e) {}
    // A derived destructor body runs before those of its bases. An OnDestroy raised from the base
    // destructor would therefore be logged after this entry, and its handler would run on a TNoted
    // that no longer exists.
    ~TNoted() override { events->push_back("destructor"); }
    void Destroyed(TObject*) { events->push_back("destroy"); }
  };
  auto* form = new TNoted(&events);
  form->OnDestroy = TNotifyEvent(form, &TNoted::Destroyed);
  // Owned by the form, so nobody frees it here. It must go after the owner's OnDestroy, while the
  // owner's handler could still use it, and before the owner's destructor body.
  auto* owned = new TForm(form);
  owned->OnDestroy = TNotifyEvent::FromFunction([&](TObject*) { events.push_back("owned destroy"); });
  form->Free();
  EXPECT_EQ(events, (std::vector<std::string>{"destroy", "owned destroy", "destructor"}));
  // Released: freed once the messages being handled are done.
  events.clear();
  form = new TNoted(&events);
  form->OnDestroy = TNotifyEvent(form, &TNoted::Destroyed);
  // Release returns with the form still alive, so code running inside one of its handlers can
  // finish. The list stays empty until Pump handles the messages.
  form->Release();
  EXPECT_TRUE(events.empty());
  Pump();
  EXPECT_EQ(events, (std::vector<std::string>{"destroy", "destructor"}));
}

TEST(Forms, ScrollBoxShowsItsBarsAndScrollsItsChildren) {
  TestForm form;
  auto* box = new TScrollBox(form);
  box->SetParent(form);
  box->SetBounds(0, 0, 200, 100);
  // The child is 300 high in a box of 100, so a vertical bar is needed. Its width of 100 still
  // fits beside that bar in a box 200 wide, so no horizontal bar appears.
  auto* child = Place<TTestBox>(box, "Child", Bounds(0, 0, 100, 300));
  form->Show();
  Pump();
  // Measured instead of written as 100, since borders may take part of the box. The end positions
  // below are computed from it.
  const int clientHeight = box->ClientHeight();
  EXPECT_TRUE(GetWindowLongW(box->Handle(), GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongW(box->Handle(), GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(box->VertScrollBar()->Range(), 300);
  EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
  // Scrolling moves the children the opposite way: position 50 puts a child with top 0 at -50.
  box->VertScrollBar()->SetPosition(50);
  EXPECT_EQ(child->Top(), -50);
  EXPECT_EQ(GetScrollPos(box->Handle(), SB_VERT), 50);
  SendMessageW(box->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  // One line is 8 pixels, so 50 becomes 58.
  EXPECT_EQ(box->VertScrollBar()->Position(), 58);
  SendMessageW(box->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  // The last position is the range less the visible height, so the end of the child meets the
  // bottom of the box and no empty space is scrolled in.
  EXPECT_EQ(box->VertScrollBar()->Position(), 300 - clientHeight);
  EXPECT_EQ(child->Top(), clientHeight - 300);
  // An explicit range replaces the automatic one.
  box->VertScrollBar()->SetRange(1000);
  EXPECT_FALSE(box->AutoScroll());
  // A position past the end is cut to the last valid one: 2000 becomes 1000 less the client
  // height.
  box->VertScrollBar()->SetPosition(2000);
  EXPECT_EQ(box->VertScrollBar()->Position(), 1000 - clientHeight);
  // Children that fit: no bar, back to the top.
  box->SetAutoScroll(true);
  child->SetHeight(50);
  EXPECT_FALSE(GetWindowLongW(box->Handle(), GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(child->Top(), 0);
}

TEST(Forms, TimersTickAndMayStopOrFreeThemselves) {
  // Counts are compared with this starting value, because timers made elsewhere in the program may
  // be running.
  const int running = TTimer::RunningCount();
  int ticks = 0;
  auto* repeating = new TTimer(nullptr);
  repeating->SetInterval(10);
  repeating->OnTimer = TNotifyEvent::FromFunction([&](TObject*) { ++ticks; });
  auto* once = new TTimer(nullptr);
  once->SetInterval(10);
  int onceTicks = 0;
  once->OnTimer = TNotifyEvent::FromFunction([&](TObject* sender) {
    ++onceTicks;
    static_cast<TTimer*>(sender)->SetEnabled(false);
  });
  auto* freed = new TTimer(nullptr);
  freed->SetInterval(10);
  int freedTicks = 0;
  freed->OnTimer = TNotifyEvent::FromFunction([&](TObject* sender) {
    ++freedTicks;
    // The timer is deleted inside its own handler, so the code that calls OnTimer must not touch
    // the timer once the handler returns.
    delete sender;
  });
  EXPECT_EQ(TTimer::RunningCount(), running + 3);
  // Waiting for three ticks of the repeating timer gives the other two, with the same interval,
  // time to tick again if stopping or deleting had not worked.
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }));
  EXPECT_EQ(onceTicks, 1);
  EXPECT_EQ(freedTicks, 1);
  // Of the three timers only the repeating one is left: one was disabled and one deleted.
  EXPECT_EQ(TTimer::RunningCount(), running + 1);
  delete repeating;
  delete once;
  EXPECT_EQ(TTimer::RunningCount(), running);
  // An exception of a handler goes to the application, and the timer keeps ticking.
  int raised = 0;
  std::vector<std::string> caught;
  Application->OnException =
      TExceptionEvent::FromFunction([&](TObject*, Exception* e) { caught.push_back(e->Message().c_str()); });
  TTimer failing(nullptr);
  failing.SetInterval(10);
  failing.OnTimer = TNotifyEvent::FromFunction([&](TObject*) {
    ++raised;
    throw EConvertError("tick failed");
  });
  // raised counts the throws and caught the deliveries to the application. A second throw can come
  // only from a timer that survived the first.
  EXPECT_TRUE(PumpUntil([&] { return raised >= 2; }));
  // The handler refers to a local list, and Application outlives this test.
  Application->OnException = nullptr;
  EXPECT_GE(caught.size(), 2u);
  EXPECT_EQ(caught[0], "tick failed");
}

TEST(Forms, HintsShowAfterThePauseAndCanBeChangedOrRefused) {
  SetCursorPos(0, 0);  // the real mouse stays away from the test's windows
  TestForm form;
  auto* box = Place<TTestBox>(form, "Box", Bounds(10, 10, 100, 50));
  // The part before the bar is the text shown in the hint window; the part after it is the long
  // text that OnHint reports.
  box->SetHint(u8"Подсказка|Длинная подсказка");
  box->SetShowHint(true);
  form->Show();
  Pump();
  Application->Initialize();
  // A short pause keeps the wait small, while the long hide pause keeps the hint up until the
  // checks are done.
  Application->SetHintPause(10);
  Application->SetHintHidePause(5000);
  THintWindow* window = nullptr;
  // The hint window is a component of Application, so it is found by type. If there were several,
  // the last one would be taken.
  for (int i = 0; i < Application->ComponentCount(); ++i)
    if (auto* w = dynamic_cast<THintWindow*>(Application->Components(i))) window = w;
  ASSERT_NE(window, nullptr);
  std::vector<std::string> hints;
  Application->OnHint = TNotifyEvent::FromFunction([&](TObject*) { hints.push_back(Application->Hint().c_str()); });
  SendMouse(box, WM_MOUSEMOVE, 5, 5);
  EXPECT_TRUE(PumpUntil([&] { return window->HintVisible(); }));
  EXPECT_EQ(window->Caption(), AnsiString(u8"Подсказка"));
  EXPECT_EQ(hints, std::vector<std::string>{AnsiString(u8"Длинная подсказка").c_str()});
  // The hint is below the mouse and wide enough for its text.
  const TPoint mouse = box->ClientToScreen(TPoint(5, 5));
  EXPECT_GT(window->Top(), mouse.y);
  EXPECT_GE(window->Width(), window->CalcHintRect(1000, window->Caption(), nullptr).Width());
  // A press hides it.
  PostMessageW(box->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // Both button messages are posted, not sent: a sent message goes straight to the window
  // procedure and would bypass the application's message loop.
  PostMessageW(box->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  Pump();
  EXPECT_FALSE(window->HintVisible());

  // OnShowHint changes the text; CM_HINTSHOW may refuse.
  Application->OnShowHint = TShowHintEvent::FromFunction([](AnsiString& text, bool&, THintInfo& info) {
    // Text and info are references, so the changes reach the caller. The bool is left alone, and
    // the hint is shown as usual.
    text = u8"Изменена";
    info.HideTimeout = 3000;
  });
  auto* other = Place<TTestBox>(form, "Other", Bounds(120, 10, 60, 50));
  other->SetHint("x");
  other->SetShowHint(true);
  SendMouse(other, WM_MOUSEMOVE, 5, 5);
  EXPECT_TRUE(PumpUntil([&] { return window->HintVisible(); }));
  EXPECT_EQ(window->Caption(), AnsiString(u8"Изменена"));
  Application->OnShowHint = nullptr;
  Application->OnHint = nullptr;
  Application->CancelHint();
  // A result of 1 refuses the hint for this control; other messages go on unchanged. They are
  // passed to WndProc because calling WindowProc here would enter this function again without end.
  other->WindowProc = TWndMethod::FromFunction([&](TMessage& m) {
    if (m.Msg == CM_HINTSHOW && reinterpret_cast<TCMHintShow&>(m).HintInfo->HintControl == other) m.Result = 1;
    else other->WndProc(m);
  });
  // The mouse goes to the other box first, so that the next move enters this control afresh.
  SendMouse(box, WM_MOUSEMOVE, 5, 5);
  SendMouse(other, WM_MOUSEMOVE, 6, 6);
  Pump(60);
  EXPECT_FALSE(window->HintVisible());
  // The replacement refers to the local variable "other", which goes out of scope before the form
  // destroys its controls. Messages sent during that destruction must not reach it.
  other->ResetWindowProc();
}

// A hint is zero-terminated text: bytes after its first 0 (where the component library keeps the
// wide form of a hint) are neither measured nor shown.
TEST(Forms, AHintEndsAtItsFirstZeroByte) {
  Application->Initialize();
  THintWindow* window = nullptr;
  for (int i = 0; i < Application->ComponentCount(); ++i)
    if (auto* w = dynamic_cast<THintWindow*>(Application->Components(i))) window = w;
  ASSERT_NE(window, nullptr);
  const AnsiString plain(u8"Подсказка");
  // The explicit length of 9 is needed: without it the string would be built only up to the first
  // zero, which is the first byte, and nothing would be appended.
  const AnsiString carried(std::string(plain.c_str()) + std::string("\0\x1F\x04\x3E\x04\0\0\xFE\xFF", 9));
  const TRect expected = window->CalcHintRect(1000, plain, nullptr);
  const TRect measured = window->CalcHintRect(1000, carried, nullptr);
  EXPECT_EQ(measured.Width(), expected.Width());
  EXPECT_EQ(measured.Height(), expected.Height());
  window->ActivateHint(Bounds(0, 0, expected.Width(), expected.Height()), carried);
  EXPECT_EQ(window->Caption(), plain);
  // The window is shared by the whole program, so the hint is not left showing for later tests.
  Application->HideHint();
}

// ---- threads ----

class TSyncWorker : public TThread {
public:
  // The thread is created suspended because work_ is initialised after the base class. A thread
  // started by the base constructor could reach Execute before work_ exists.
  TSyncWorker(std::function<void()> work) : TThread(true), work_(std::move(work)) {}
  // Atomic because the worker writes it while the test's thread reads it in a loop.
  std::atomic<int> Done{0};

protected:
  void Execute() override {
    // Synchronize returns only after the work has run, so Done = 1 also means that the call is
    // complete.
    Synchronize(TThreadMethod::FromFunction(work_));
    Done = 1;
  }

private:
  std::function<void()> work_;
};

TEST(Forms, SynchronizeRunsOnTheUserInterfaceThread) {
  TestForm form;
  auto* box = Place<TTestBox>(form, "Box", Bounds(0, 0, 50, 20));
  form->Show();
  Pump();
  const DWORD uiThread = GetCurrentThreadId();
  // While the user-interface thread waits for the worker.
  DWORD ranOn = 0;
  {
    TSyncWorker worker([&] {
      ranOn = GetCurrentThreadId();
      box->SetCaption(u8"от потока");
    });
    worker.Start();
    // The waiting thread has to carry out the worker's call while it waits. If it merely blocked,
    // the worker would wait for it in Synchronize and neither would go on.
    worker.WaitFor();
  }
  EXPECT_EQ(ranOn, uiThread);
  EXPECT_EQ(box->Caption(), AnsiString(u8"от потока"));
  // While it runs the message loop: the worker's call wakes it.
  {
    int calls = 0;
    TSyncWorker worker([&] { ++calls; });
    worker.Start();
    EXPECT_TRUE(PumpUntil([&] { return worker.Done.load() == 1; }));
    EXPECT_EQ(calls, 1);
    // The thread must have ended before the worker and the variables its work refers to go out of
    // scope.
    worker.WaitFor();
  }
  // While a system modal loop runs (a message box): the call closes the box.
  {
    TSyncWorker worker([&] {
      // #32770 is the system's window class for dialogs, message boxes included. The title must
      // equal the one passed to MessageBox below.
      HWND box = FindWindowW(L"#32770", L"Synchronize");
      if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    // MessageBox does not return until the box is closed, so the worker has to be started from
    // inside its modal loop, by a timer tick.
    TTimer start(nullptr);
    start.SetInterval(20);
    start.OnTimer = TNotifyEvent::FromFunction([&](TObject*) {
      // Disabled before the start, so that another tick cannot start the same thread twice.
      start.SetEnabled(false);
      worker.Start();
    });
    const int answer = Application->MessageBox(u8"Ждём поток", "Synchronize", MB_OK);
    EXPECT_EQ(answer, IDOK);
    worker.WaitFor();
  }
}

}  // namespace

namespace {

TEST(Forms, MainMenuBarAndItsCommands) {
  TestForm form;
  auto* menu = new TMainMenu(form);
  auto* file = new TMenuItem(form);
  file->SetCaption(u8"&Файл");
  menu->Items()->Add(file);
  auto* open = new TMenuItem(form);
  open->SetCaption(u8"&Открыть");
  open->SetShortCut(TextToShortCut("Ctrl+O"));
  file->Add(open);
  int opened = 0;
  open->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++opened; });
  form->SetClientSize(200, 100);
  form->SetMenu(menu);
  form->Show();
  Pump();
  EXPECT_EQ(GetMenu(form->Handle()), menu->Handle());
  // The client size was set before the menu was attached, so the bar is taken out of the 100
  // pixels and the window does not grow.
  EXPECT_EQ(form->ClientHeight(), 100 - GetSystemMetrics(SM_CYMENU));  // the bar takes its room
  // This is the message Windows sends when a menu item is chosen, so the item is found by its
  // command number, as with a real click.
  SendMessageW(form->Handle(), WM_COMMAND, static_cast<WPARAM>(open->Command()), 0);
  EXPECT_EQ(opened, 1);
  // The bar is made again when an item changes; its text shows the shortcut.
  open->SetCaption(u8"&Загрузить");
  wchar_t text[64];
  // The menu handles are fetched anew from the window, because those of the earlier bar may no
  // longer be valid.
  GetMenuStringW(GetSubMenu(GetMenu(form->Handle()), 0), 0, text, 64, MF_BYPOSITION);
  // A tab separates the caption from the shortcut, which Windows then draws in a column of its
  // own.
  EXPECT_EQ(std::wstring(text), std::wstring(L"&\u0417\u0430\u0433\u0440\u0443\u0437\u0438\u0442\u044c\tCtrl+O"));
  delete menu;  // the form lets go of it
  EXPECT_EQ(form->Menu(), nullptr);
  EXPECT_EQ(GetMenu(form->Handle()), nullptr);
}

TEST(Forms, AMenuBarOutlivesTheFormThatShowedIt) {
  // It has no owner and is declared before the form, so the form's end must not affect it.
  TMainMenu menu(nullptr);
  auto* item = new TMenuItem(&menu);
  item->SetCaption(u8"&Файл");
  menu.Items()->Add(item);
  auto* form = new TForm(nullptr);
  form->SetMenu(&menu);
  form->Show();
  Pump();
  const HMENU bar = menu.Handle();
  ASSERT_EQ(GetMenu(form->Handle()), bar);
  form->Free();
  // Windows destroys the menu attached to a window together with that window. The handle can
  // survive only if the form detaches the bar first.
  EXPECT_TRUE(IsMenu(bar));  // the menu's handle is the menu's, not the window's
  EXPECT_EQ(menu.Handle(), bar);
}

TEST(Forms, ShortCutTexts) {
  const struct {
    TShortCut shortCut;
    const char* text;
  } cases[] = {
      {static_cast<TShortCut>('Q' | scCtrl), "Ctrl+Q"},
      {static_cast<TShortCut>(VK_F10 | scShift), "Shift+F10"},
      {static_cast<TShortCut>(VK_DELETE | scCtrl | scAlt), "Ctrl+Alt+Del"},
      {static_cast<TShortCut>('5'), "5"},
      {static_cast<TShortCut>(VK_ESCAPE), "Esc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortCutToText(c.shortCut), c.text);
    // Each row is checked both ways, so the texts are also the exact spelling that the parser
    // accepts.
    EXPECT_EQ(TextToShortCut(c.text), c.shortCut) << c.text;
  }
  // An unknown key name gives 0 for the whole text; the Ctrl part is not kept by itself.
  EXPECT_EQ(TextToShortCut("Ctrl+Nothing"), 0);
  // A single ampersand marks the hotkey and is dropped, while a doubled one stands for a real
  // ampersand and becomes one.
  EXPECT_EQ(StripHotkey(u8"&Сохранить && выйти"), AnsiString(u8"Сохранить & выйти"));
}

TEST(Forms, ScreenApplicationAndWindowState) {
  EXPECT_EQ(Screen->Width(), GetSystemMetrics(SM_CXSCREEN));
  // Holds only where the screen is reported at 96 pixels per inch, so display scaling can make
  // this check fail.
  EXPECT_EQ(Screen->PixelsPerInch(), 96);
  EXPECT_FALSE(Screen->WorkAreaRect().IsEmpty());
  EXPECT_GE(Screen->Fonts()->IndexOf("Tahoma"), 0);
  EXPECT_EQ(Screen->Cursors(crDefault), LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(Screen->Cursors(crIBeam), LoadCursorW(nullptr, IDC_IBEAM));
  const int forms = Screen->FormCount();
  TestForm form;
  auto* edit = Place<TTestEdit>(form, "Edit", Bounds(10, 20, 60, 20));
  EXPECT_EQ(Screen->FormCount(), forms + 1);
  form->Show();
  Pump();
  EXPECT_EQ(Screen->ActiveForm(), form.form);
  EXPECT_EQ(Screen->ActiveControl(), edit);
  EXPECT_TRUE(form->Active());
  // Client and screen coordinates.
  EXPECT_EQ(edit->ClientToScreen(TPoint(0, 0)), form->ClientToScreen(TPoint(10, 20)));
  EXPECT_EQ(edit->ScreenToClient(edit->ClientToScreen(TPoint(3, 4))), TPoint(3, 4));
  // The edit stands at (10, 20) in its parent, so (1, 2) becomes (11, 22).
  EXPECT_EQ(edit->ClientToParent(TPoint(1, 2)), TPoint(11, 22));
  // Window state and style.
  form->SetWindowState(wsMaximized);
  Pump();
  EXPECT_TRUE(IsZoomed(form->Handle()));
  form->SetWindowState(wsNormal);
  Pump();
  EXPECT_FALSE(IsZoomed(form->Handle()));
  form->SetFormStyle(fsStayOnTop);
  EXPECT_TRUE(GetWindowLongW(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  // OnMessage sees the posted messages first and may take them.
  int seen = 0;
  Application->OnMessage = TMessageEvent::FromFunction([&](tagMSG& m, bool& handled) {
    // Other messages pass with handled untouched, so the form keeps working while the hook is set.
    if (m.message == WM_USER + 5) {
      ++seen;
      handled = true;
    }
  });
  PostMessageW(edit->Handle(), WM_USER + 5, 0, 0);
  Pump();
  Application->OnMessage = nullptr;
  EXPECT_EQ(seen, 1);
}

// A program's own hint window class.
class TOwnHint : public THintWindow {
  KESTRUM_CLASS(TOwnHint, THintWindow)
public:
  explicit TOwnHint(TComponent* owner) : THintWindow(owner) {}
};
void TOwnHint::Publish(TPublisher<TOwnHint>&) {}

TEST(Forms, TheHintWindowClassIsTheProgramsChoice) {
  TestForm form;
  auto* box = Place<TTestBox>(form, "Box", Bounds(0, 0, 50, 30));
  box->SetHint("hint");
  box->SetShowHint(true);
  form->Show();
  Pump();
  Application->SetHintWindowClass(TOwnHint::StaticClass());
  // Called directly, so there is no hint pause to wait for.
  Application->ActivateHint(box->ClientToScreen(TPoint(5, 5)));
  TOwnHint* own = nullptr;
  for (int i = 0; i < Application->ComponentCount(); ++i)
    if (auto* h = dynamic_cast<TOwnHint*>(Application->Components(i))) own = h;
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->HintVisible());
  // The font a program gives the hint window's canvas is the one measured and drawn.
  const int height = own->CalcHintRect(500, "Hint", nullptr).Height();
  own->Canvas()->Font()->SetSize(24);
  EXPECT_GT(own->CalcHintRect(500, "Hint", nullptr).Height(), height);
  // A second activation must leave the program's font alone and not put a default back.
  Application->ActivateHint(box->ClientToScreen(TPoint(6, 6)));
  EXPECT_EQ(own->Canvas()->Font()->Size(), 24);
  // Application is shared between tests, so the standard class is restored. A class that is not a
  // hint window is refused with an exception.
  Application->SetHintWindowClass(THintWindow::StaticClass());
  EXPECT_THROW(Application->SetHintWindowClass(TForm::StaticClass()), EInvalidOperation);
}

}  // namespace
