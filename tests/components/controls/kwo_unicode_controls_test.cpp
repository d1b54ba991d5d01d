// Unicode support: the Unicode window class registered once and reused (and taken back from another
// procedure), wide texts across RecreateWnd and on windowless controls, characters of key messages,
// the UTF-7 companions of wide properties in form data, the hint window on the desktop, and an MDI
// child opened in the main form's client.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "components/controls/KWOUnicodeControls.h"
#include "components/runtime/KWOUnicode.h"

#include <string>
#include <vector>

namespace {

// A windowed control of the Unicode class that records its characters and text notifications.
class TUnicodeBox : public TCustomControl {
  KESTRUM_CLASS(TUnicodeBox, TCustomControl)

public:
  explicit TUnicodeBox(TComponent* owner) : TCustomControl(owner) {}
  std::vector<char16_t> Chars;
  int TextChanges = 0;

protected:
  void CreateWindowHandle(const TCreateParams& params) override { KWOCreateControlHandle(this, params, {}); }
  void WMChar(TWMKey& message) override { Chars.push_back(KWOGetCharFromMsg(message)); }
  void CMTextChanged(TMessage& message) override {
    ++TextChanges;
    TCustomControl::CMTextChanged(message);
  }
};
void TUnicodeBox::Publish(TPublisher<TUnicodeBox>&) {}

class TWindowlessText : public TGraphicControl {
public:
  explicit TWindowlessText(TComponent* owner) : TGraphicControl(owner) {}
  int TextChanges = 0;

protected:
  void CMTextChanged(TMessage& message) override {
    ++TextChanges;
    TGraphicControl::CMTextChanged(message);
  }
};

// A component with published wide texts and their UTF-7 companions.
class TWideHolder : public TComponent {
  KESTRUM_CLASS(TWideHolder, TComponent)

public:
  explicit TWideHolder(TComponent* owner) : TComponent(owner) {}
  UnicodeString Title, Note;

protected:
  void DefineProperties(TFiler* filer) override {
    TComponent::DefineProperties(filer);
    KWODefineUnicodeProperties(filer, this);
  }
};
void TWideHolder::Publish(TPublisher<TWideHolder>& p) {
  p.Property("Title", &TWideHolder::Title);
  p.Property("Note", &TWideHolder::Note);
}

class UnicodeControlsTest : public ControlsTest {
protected:
  TUnicodeBox* place() {
    auto* box = new TUnicodeBox(form_);
    box->SetParent(form_);
    box->SetBounds(10, 10, 120, 40);
    return box;
  }
};

ATOM ClassAtom(HWND window) { return static_cast<ATOM>(GetClassLongPtrW(window, GCW_ATOM)); }

TEST_F(UnicodeControlsTest, TheUnicodeClassIsRegisteredOnceAndTakenBackFromAnotherProcedure) {
  // A class of that name left by someone else with another procedure is registered again.
  const UnicodeString name = KWOUnicodeClassName(u"TUnicodeBox");
  const auto* className = reinterpret_cast<const wchar_t*>(name.c_str());
  UnregisterClassW(className, GetModuleHandleW(nullptr));
  WNDCLASSW foreign{};
  foreign.lpfnWndProc = DefWindowProcW;
  foreign.hInstance = GetModuleHandleW(nullptr);
  foreign.lpszClassName = className;
  ASSERT_NE(RegisterClassW(&foreign), 0);

  TUnicodeBox* a = place();
  TUnicodeBox* b = place();
  Show();
  wchar_t actual[128] = {};
  GetClassNameW(a->Handle(), actual, 128);
  EXPECT_EQ(UnicodeString(reinterpret_cast<const char16_t*>(actual)), name);
  EXPECT_EQ(ClassAtom(a->Handle()), ClassAtom(b->Handle())) << "the second window reuses the class";
  EXPECT_EQ(TWinControl::FindControl(a->Handle()), a) << "the window belongs to its control";
  EXPECT_NE(GetClassLongPtrW(a->Handle(), GCLP_WNDPROC), reinterpret_cast<LONG_PTR>(&DefWindowProcW));
  EXPECT_NE(GetWindowLongPtrW(a->Handle(), GWLP_ID), 0);
  // The window answers through its control.
  a->SetWideText(u"x");
  EXPECT_EQ(a->WideText(), UnicodeString(u"x"));
}

TEST_F(UnicodeControlsTest, WideTextSurvivesRecreationAndTellsTheControlOnce) {
  TUnicodeBox* box = place();
  Show();
  const UnicodeString text(u"Канал ✓ ÿ");
  const int before = box->TextChanges;
  KWOSetControlText(box, text);
  EXPECT_EQ(box->TextChanges, before + 1);
  const HWND old = box->Handle();
  box->RecreateWnd();
  Pump();
  EXPECT_NE(box->Handle(), old);
  EXPECT_EQ(KWOGetControlText(box), text);

  // A control without a window keeps the text itself.
  auto* label = new TWindowlessText(form_);
  label->SetParent(form_);
  KWOSetControlText(label, text);
  EXPECT_EQ(label->TextChanges, 1);
  EXPECT_EQ(KWOGetControlText(label), text);
}

TEST_F(UnicodeControlsTest, KeyMessagesKeepEveryCharacter) {
  TUnicodeBox* box = place();
  Show();
  // 'Ж', U+00FF (whose old ANSI form collided with the marker 255) and 'я', the byte 0xFF of code
  // page 1251.
  for (char16_t c : {u'Ж', u'\u00FF', u'я', u'A'}) SendMessageW(box->Handle(), WM_CHAR, c, 1);
  EXPECT_EQ(box->Chars, (std::vector<char16_t>{u'Ж', u'\u00FF', u'я', u'A'}));
}

TEST_F(UnicodeControlsTest, CompanionsRoundTripAndAloneRestoreTheProperties) {
  RegisterClasses({TWideHolder::StaticClass()});
  TWideHolder holder(nullptr);
  holder.SetName("Holder");
  holder.Title = u"Жалел +1";
  const std::string text = WriteComponentText(&holder);
  EXPECT_NE(text.find("TitleUTF7 = '+BBYEMAQ7BDUEOw- +-1'"), std::string::npos) << text;
  EXPECT_NE(text.find("NoteUTF7 = ''"), std::string::npos) << "written when empty too:\n" << text;

  TWideHolder back(nullptr);
  ReadComponentText(text, &back);
  EXPECT_EQ(back.Title, holder.Title);

  // Form data with only the companions (and a byte-order mark in one).
  TWideHolder only(nullptr);
  ReadComponentText("object Holder: TWideHolder\n  TitleUTF7 = '+BBYEMAQ7BDUEOw-'\n  NoteUTF7 = '+/v8-ok'\nend\n",
                    &only);
  EXPECT_EQ(only.Title, UnicodeString(u"Жалел"));
  EXPECT_EQ(only.Note, UnicodeString(u"ok"));

  // A companion that is not a string.
  for (const char* bad : {"  TitleUTF7 = 12\n", "  TitleUTF7 = True\n", "  NoteUTF7 = (\n  'a')\n"}) {
    TWideHolder target(nullptr);
    const std::string form = std::string("object Holder: TWideHolder\n") + bad + "end\n";
    EXPECT_THROW(ReadComponentText(form, &target), EReadError) << bad;
  }
}

TEST_F(UnicodeControlsTest, HintsStayOnTheDesktopAndLetTheMouseThrough) {
  Show();
  auto* hint = new TKWOHintWindow(form_);
  const TRect desktop = Screen->DesktopRect();
  for (const TRect asked : {TRect(100, 100, 220, 120), TRect(desktop.Right - 50, 200, desktop.Right + 70, 220),
                            TRect(300, desktop.Bottom - 5, 420, desktop.Bottom + 15), TRect(-40, 10, 80, 30),
                            TRect(desktop.Right - 10, desktop.Bottom - 10, desktop.Right + 110, desktop.Bottom + 10)}) {
    hint->ActivateHint(asked, UnicodeString(u"Подсказка"));
    RECT r;
    GetWindowRect(hint->Handle(), &r);
    EXPECT_GE(r.left, desktop.Left);
    EXPECT_LE(r.right, desktop.Right);
    EXPECT_LE(r.bottom, desktop.Bottom);
    EXPECT_EQ(r.bottom - r.top, asked.Height() + 4);
    EXPECT_TRUE(IsWindowVisible(hint->Handle()));
    EXPECT_EQ(hint->Caption(), UnicodeString(u"Подсказка"));
  }
  EXPECT_EQ(SendMessageW(hint->Handle(), WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  EXPECT_EQ(GetForegroundWindow(), form_->Handle()) << "the hint never takes the activation";

  // The 8-bit hint of a library control carries its wide text after a 0 byte: that text is measured
  // and shown, characters outside Windows-1251 included.
  const UnicodeString wide(u"Готово ✓");
  const AnsiString carried = KWOConvertPlatformHint(wide);
  const TRect expected = hint->CalcHintRect(400, wide);
  const TRect measured = hint->CalcHintRect(400, carried, nullptr);
  EXPECT_EQ(measured.Width(), expected.Width());
  EXPECT_EQ(measured.Height(), expected.Height());
  hint->ActivateHintData(TRect(100, 100, 100 + expected.Width(), 100 + expected.Height()), carried, nullptr);
  EXPECT_EQ(hint->Caption(), wide);

  // Long hints wrap at the width asked for.
  const TRect one = hint->CalcHintRect(400, UnicodeString(u"Строка"));
  const TRect wrapped = hint->CalcHintRect(60, UnicodeString(u"Строка строка строка строка"));
  EXPECT_LE(wrapped.Width(), 66);
  EXPECT_GT(wrapped.Height(), one.Height());
  hint->ReleaseHandle();
}

// An MDI child form made through the Unicode routine.
class TUnicodeMDIChild : public TForm {
public:
  explicit TUnicodeMDIChild(TComponent* owner) : TForm(owner) { SetFormStyle(fsMDIChild); }

protected:
  void CreateWindowHandle(const TCreateParams& params) override { KWOCreateMDIWindowHandle(this, params, {}); }
};

TEST_F(UnicodeControlsTest, AnMDIChildOpensInTheMainFormsClient) {
  ASSERT_EQ(Application->MainForm(), nullptr) << "the test makes the main form";
  // Without an MDI main form there is nowhere to open it.
  {
    TUnicodeMDIChild orphan(nullptr);
    EXPECT_THROW(orphan.HandleNeeded(), EInvalidOperation);
  }
  TForm* frame = nullptr;
  Application->CreateForm(frame);
  const TScopeExit freeFrame([&] { delete frame; });
  ASSERT_EQ(Application->MainForm(), frame);
  frame->SetFormStyle(fsMDIForm);
  frame->SetBounds(40, 40, 500, 400);
  frame->Show();
  Pump();
  ASSERT_NE(frame->ClientHandle(), nullptr);
  EXPECT_EQ(GetParent(frame->ClientHandle()), frame->Handle());

  auto* child = new TUnicodeMDIChild(frame);
  child->SetCaption(u8"Окно");
  child->SetBounds(10, 10, 200, 150);
  child->Show();
  Pump();
  HWND window = child->Handle();
  EXPECT_EQ(GetParent(window), frame->ClientHandle());
  EXPECT_EQ(KWOUnicodeClassName(u"TUnicodeMDIChild"), UnicodeString(u"TUnicodeMDIChild_K_W_O_UNICODECLS"));
  wchar_t className[128] = {};
  GetClassNameW(window, className, 128);
  EXPECT_EQ(std::wstring(className).find(L"_K_W_O_UNICODECLS"), std::wstring(className).size() - 17);
  wchar_t text[32] = {};
  GetWindowTextW(window, text, 32);
  EXPECT_EQ(std::wstring(text), L"\u041e\u043a\u043d\u043e");
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(frame->ClientHandle(), WM_MDIGETACTIVE, 0, 0)), window);
  // The frame's client follows its size; the child leaves through the client.
  frame->SetBounds(40, 40, 600, 450);
  RECT client{};
  GetClientRect(frame->ClientHandle(), &client);
  EXPECT_GT(client.right, 500);
  delete child;
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(SendMessageW(frame->ClientHandle(), WM_MDIGETACTIVE, 0, 0), 0);
}

TEST_F(UnicodeControlsTest, TextRectFillsAndClipsToItsRectangle) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(60, 24);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Brush()->SetColor(clRed);
  canvas->FillRect(TRect(0, 0, 60, 24));
  canvas->Brush()->SetColor(clWhite);
  canvas->Font()->SetColor(clBlack);
  const TRect r(10, 4, 40, 18);
  KWOTextRect(canvas, r, 0, 0, UnicodeString(u"ЖЖЖЖЖЖЖЖ ✓"));
  int outsideChanged = 0, insideRed = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 60; ++x) {
      const bool red = canvas->Pixels(x, y) == clRed;
      if (r.Contains(TPoint(x, y))) insideRed += red;
      else outsideChanged += !red;
    }
  }
  EXPECT_EQ(outsideChanged, 0) << "clipped";
  EXPECT_EQ(insideRed, 0) << "opaque with a solid brush";
}

}  // namespace
