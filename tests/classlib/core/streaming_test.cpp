/*
 * Drives the form text reader and writer from end to end: text becomes a tree of components, whose
 * properties, references and events are checked, and which is often written back and compared as
 * text. A read creates components and sets their properties first, resolves references next and
 * calls Loaded last; several tests depend on that order. The form classes come from formtest and
 * are registered before each test. LoadedLog records which controls finished loading and with
 * which Buddy, and LiveControls must be back at zero when a test ends, so even tests of failed
 * reads detect leaks.
 */
#include "classlib/core/Streaming.h"

#include "classlib/core/Resources.h"
#include "tests/classlib/core/FormClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace formtest;

namespace {

// Form text written with LF for readability; the writer's lines end with CR LF.
std::string crlf(std::string_view text) {
  // Each LF gets a CR in front, so "a\n" becomes "a\r\n". The input must hold LF only, since an
  // existing CR LF would end up with two CRs.
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class StreamingTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The reader looks classes up by the name in the text, so they have to be registered before
    // any test reads a form.
    RegisterFormClasses();
    // The log is shared by all tests, so entries of an earlier one would spoil the exact
    // comparisons.
    LoadedLog.clear();
  }
  // Runs after the locals of the test body are gone, so forms held in a unique_ptr or on the stack
  // are already freed and a nonzero count means a leak.
  void TearDown() override { EXPECT_EQ(LiveControls, 0); }

  static std::unique_ptr<TForm> read(std::string_view text) {
    // With null as the instance the reader creates the root itself, and the caller then owns it. A
    // root that is not a TForm gives a null pointer.
    return std::unique_ptr<TForm>(dynamic_cast<TForm*>(ReadComponentText(text, nullptr)));
  }
  static TControl* control(TComponent* owner, const char* name) {
    // Looks only among the components of the given owner: for a control inside a frame, pass the
    // frame and not the form. The result is null when the name is absent or belongs to another
    // class.
    return dynamic_cast<TControl*>(owner->FindComponent(name));
  }
};

// Every kind of value, nested parents, a collection, binary data, references and events, in the
// writer's own layout.
const std::string kForm = crlf(R"(object MainForm: TForm
  object Panel: TControl
    Left = 8
    Caption = 'Panel '#1050#1072#1085#1072#1083' ''1'''
    Hint = 'x'#9731
    Alignment = taCenter
    Sides = [sdLeft, sdRight]
    Ratio = 0.1
    Visible = False
    Accel = 'K'
    Big = 12345678901234
    Color = clRed
    Font.Height = -13
    Font.Name = 'Courier New'
    Items.Strings = (
      'one'
      #1044#1074#1072)
    Columns = <
      item
        Width = 80
        Title = 'A'
      end
      item
      end>
    Buddy = Edit
    OnClick = ButtonClick
    OnChanged = ValueChanged
    Data = {
      000102FF}
    Points = (
      1
      -2
      3)
    object Edit: TControl
      Color = 255000
      Font.Name = 'Tahoma'
      OnClick = ButtonClick
    end
  end
end
)");

TEST_F(StreamingTest, FormReadsEveryKindOfValueAndWritesBackTheSameText) {
  auto form = read(kForm);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Name(), "MainForm");
  TControl* panel = control(form.get(), "Panel");
  TControl* edit = control(form.get(), "Edit");
  ASSERT_TRUE(panel && edit);
  EXPECT_EQ(form->Panel, panel);  // the form's field of that name
  // Edit is found through the form, its owner, although its parent is Panel: nesting in the text
  // sets the parent, while ownership stays with the form.
  EXPECT_EQ(edit->GetParentComponent(), panel);
  EXPECT_EQ(panel->GetParentComponent(), form.get());
  EXPECT_EQ(panel->Left, 8);
  // The character codes spell "Канал", and the doubled quotes inside the literal give one quote
  // each.
  EXPECT_EQ(panel->Caption, "Panel Канал '1'"_a);
  // 9731 is 0x2603, a character that Windows-1251 does not have, so Hint has to keep it as
  // Unicode.
  EXPECT_EQ(panel->Hint, UnicodeString(u"x\u2603"));
  EXPECT_EQ(panel->Alignment, taCenter);
  EXPECT_EQ(panel->Sides, (TSides{sdLeft, sdRight}));
  EXPECT_EQ(panel->Ratio, 0.1);
  EXPECT_FALSE(panel->Visible);
  EXPECT_EQ(panel->Accel, 'K');
  EXPECT_EQ(panel->Big, 12345678901234);
  EXPECT_EQ(panel->Color, clRed);
  EXPECT_EQ(panel->Font()->Height(), -13);
  EXPECT_EQ(panel->Font()->Name(), "Courier New");
  ASSERT_EQ(panel->Items()->Count(), 2);
  EXPECT_EQ(panel->Items()->Get(1), "Два"_a);
  ASSERT_EQ(panel->Columns()->Count(), 2);
  EXPECT_EQ(dynamic_cast<TColumn*>(panel->Columns()->Items(0))->Width, 80);
  // The second item sets nothing in the text and keeps the default width of 50.
  EXPECT_EQ(dynamic_cast<TColumn*>(panel->Columns()->Items(1))->Width, 50);
  EXPECT_EQ(panel->Buddy, edit);
  // The length is given because the first byte is zero and would end a plain C string at once.
  EXPECT_EQ(panel->Data, std::string("\x00\x01\x02\xFF", 4));
  EXPECT_EQ(panel->Points, (std::vector<int>{1, -2, 3}));
  EXPECT_EQ(edit->Color, 255000);

  // Events call the form's handlers.
  panel->OnClick(panel);
  edit->OnClick(edit);
  panel->OnChanged(panel, 7);
  // The handlers record their sender, which shows that both controls were bound to the same method
  // of this form instance.
  EXPECT_EQ(form->Clicks, (std::vector<TObject*>{panel, edit}));
  EXPECT_EQ(form->Changes, std::vector<int>{7});

  // The comparison is exact, so kForm has to follow the writer's property order, indentation and
  // number format. A change to any of these in the writer needs the same change there.
  EXPECT_EQ(WriteComponentText(form.get()), kForm);
}

TEST_F(StreamingTest, LoadedComesAfterTheWholeFormWithReferencesResolved) {
  // Panel refers to Later, which the text creates after it.
  auto form = read("object F: TForm\n"
                   "  object Panel: TControl\n"
                   "    Caption = 'x'\n"
                   "    Buddy = Later\n"
                   "  end\n"
                   "  object Later: TControl\n"
                   "  end\n"
                   "end\n");
  // Each entry is the control's name and the name of its Buddy at the time of Loaded.
  // "Panel:Later" proves that the forward reference was already set, and the order of the entries
  // is the order in the text.
  EXPECT_EQ(LoadedLog, (std::vector<std::string>{"Panel:Later", "Later:"}));
  TControl* panel = control(form.get(), "Panel");
  // The setter ran while the form was still being read; the loading and reading states are cleared
  // by the time the read returns.
  EXPECT_TRUE(panel->CaptionSetWhileReading);
  EXPECT_FALSE(panel->ComponentState().Contains(csLoading));
  EXPECT_FALSE(panel->ComponentState().Contains(csReading));
  EXPECT_FALSE(form->ComponentState().Contains(csLoading));
}

TEST_F(StreamingTest, ValueSyntax) {
  // Joined strings, codes in decimal and hexadecimal, hexadecimal integers, exponents, nil.
  auto form = read("object F: TForm\n"
                   "  object A: TControl\n"
                   "    Caption = 'ab' +\n"
                   "      'c'#13#10 + #$41'''' \n"
                   "    Left = $10\n"
                   "    Color = $FFFFFFFF\n"
                   "    Ratio = -1.5E-3\n"
                   "    Big = -9223372036854775808\n"
                   "    Buddy = nil\n"
                   "    OldStyle = nbsWin31\n"
                   "    Items.Strings = ()\n"
                   "    Columns = <>\n"
                   "  end\n"
                   "  object B: TControl\n"
                   "    Big = -$8000000000000000\n"
                   "    Ratio = 25E-1\n"
                   "  end\n"
                   "end\n");
  TControl* a = control(form.get(), "A");
  // The plus sign joins strings across lines, #13#10 gives CR LF, #$41 is "A", and '''' is a
  // string of one quote.
  EXPECT_EQ(a->Caption, "abc\r\nA'");
  EXPECT_EQ(a->Left, 16);
  // $FFFFFFFF is 4294967295, too large for a signed 32-bit value, but it is accepted as a bit
  // pattern and becomes -1. The decimal 9999999999 for Left is refused in the error cases below.
  EXPECT_EQ(a->Color, -1);
  EXPECT_EQ(a->Ratio, -1.5E-3);
  // The magnitude, 2^63, is one more than INT64_MAX, so the sign has to be taken into account
  // before the range check. B has the same limit in hexadecimal.
  EXPECT_EQ(a->Big, INT64_MIN);
  // OldStyle holds the identifier as text, with no enumeration to look it up in.
  EXPECT_EQ(a->OldStyle, "nbsWin31");
  EXPECT_EQ(control(form.get(), "B")->Big, INT64_MIN);
  // An exponent is enough to make a number a float; no decimal point is needed.
  EXPECT_EQ(control(form.get(), "B")->Ratio, 2.5);
}

TEST_F(StreamingTest, RawTextIsWindows1251OrUtf8) {
  const std::string utf8 = "object F: TForm\n  object A: TControl\n    Caption = '" + std::string("Канал") +
                           "'\n  end\nend\n";
  const std::string cp1251 = "object F: TForm\n  object A: TControl\n    Caption = '" +
                             Utf8ToCp1251("Канал") + "'\n  end\nend\n";
  // The bytes alone must decide the encoding. In Windows-1251 the word "Канал" starts with 0xCA
  // 0xE0, which is not valid UTF-8, so the third text cannot be taken for the first. In the
  // second, the byte order mark must be skipped before "object".
  for (const std::string& text : {utf8, "\xEF\xBB\xBF" + utf8, cp1251}) {
    auto form = read(text);
    EXPECT_EQ(control(form.get(), "A")->Caption, "Канал"_a);
  }
}

// One broken form text and the complete message its reading must raise.
struct ErrorCase {
  const char* text;
  const char* message;
};

TEST_F(StreamingTest, ErrorsNameTheFormComponentPropertyAndLineAndFreeWhatWasMade) {
  const ErrorCase cases[] = {
      {"object F: TForm\n  object A: TNope\n  end\nend", "Error reading F.A (line 2): Class TNope not found"},
      {"object F: TForm\n  object A: TFixedControl\n  end\nend",
       "Error reading F.A (line 2): Class TFixedControl cannot be created"},
      {"object F: TForm\n  object A: TControl\n    Colr = 1\n  end\nend",
       "Error reading F.A.Colr (line 3): Property Colr does not exist"},
      {"object F: TForm\n  object A: TControl\n    Font.Size = 1\n  end\nend",
       "Error reading F.A.Font.Size (line 3): Property Size does not exist"},
      {"object F: TForm\n  object A: TControl\n    Left = 'x'\n  end\nend",
       "Error reading F.A.Left (line 3): Integer expected"},
      {"object F: TForm\n  object A: TControl\n    Left = 9999999999\n  end\nend",
       "Error reading F.A.Left (line 3): Integer out of range"},
      {"object F: TForm\n  object A: TControl\n    Big = 99999999999999999999\n  end\nend",
       "Error reading F.A.Big (line 3): Number out of range"},
      {"object F: TForm\n  object A: TControl\n    Alignment = taNowhere\n  end\nend",
       "Error reading F.A.Alignment (line 3): Invalid property value taNowhere"},
      {"object F: TForm\n  object A: TControl\n    Sides = [sdLeft, sdUp]\n  end\nend",
       "Error reading F.A.Sides (line 3): Invalid set element sdUp"},
      {"object F: TForm\n  object A: TControl\n    Font = 1\n  end\nend",
       "Error reading F.A.Font (line 3): Invalid property value"},
      {"object F: TForm\n  object A: TControl\n    Caption = 'abc\n  end\nend",
       "Error reading F.A.Caption (line 3): Unterminated string"},
      {"object F: TForm\n  object A: TControl\n    Caption = 'raise'\n  end\nend",
       "Error reading F.A.Caption (line 3): Caption refused"},
      {"object F: TForm\n  object A: TControl\n    Data = {ABC}\n  end\nend",
       "Error reading F.A.Data (line 3): Odd number of hexadecimal digits in binary value"},
      {"object F: TForm\n  object A: TControl\n    Data = {ABCG}\n  end\nend",
       "Error reading F.A.Data (line 3): Invalid binary value"},
      {"object F: TForm\n  object A: TControl\n    Points = (1 'x')\n  end\nend",
       "Error reading F.A.Points (line 3): Integer expected"},
      {"object F: TForm\n  object A: TControl\n    Buddy = Nobody\n  end\nend",
       "Error reading F.A.Buddy (line 3): Component Nobody not found"},
      {"object F: TForm\n  object A: TControl\n    Buddy = A.Nobody\n  end\nend",
       "Error reading F.A.Buddy (line 3): Component A.Nobody not found"},
      {"object F: TForm\n  object A: TControl\n    Buddy = F.Nobody\n  end\nend",
       "Error reading F.A.Buddy (line 3): Component F.Nobody not found"},
      {"object F: TForm\n  object A: TControl\n    Buddy = F\n  end\nend",
       "Error reading F.A.Buddy (line 3): Invalid property value F: a TControl is expected"},
      {"object F: TForm\n  object A: TControl\n    OnClick = Nothing\n  end\nend",
       "Error reading F.A.OnClick (line 3): Method Nothing not found in TForm"},
      {"object F: TForm\n  object A: TControl\n    OnClick = ValueChanged\n  end\nend",
       "Error reading F.A.OnClick (line 3): Method ValueChanged does not match the event OnClick"},
      {"object F: TForm\n  object A: TControl\n  end\n  object A: TControl\n  end\nend",
       "Error reading F.A (line 4): A component named A already exists"},
      {"object F: TForm\n  inherited X: TControl\n  end\nend", "Error reading F.X (line 2): Ancestor for 'X' not found"},
      {"object F: TForm\n  object Sub: TControl\n  end\nend",
       "Error reading F.Sub (line 2): Field Sub of TForm cannot hold a TControl"},
      {"object F: TFrameRow\n  inherited Value: TForm\n  end\nend",
       "Error reading F.Value (line 2): Class TForm does not match the class of Value"},
      {"object F: TFrameRow\n  inherited Value: TControl\n    inherited Value: TControl\n    end\n  end\nend",
       "Error reading F.Value (line 3): Component Value cannot be placed in itself"},
      {"object F: TForm\n  object A: TControl\n    Left = 1\n", "Error reading F.A (line 4): 'end' expected"},
      {"object F: TForm\nend\nend", "Error reading F (line 3): End of text expected"},
      {"object F: TNope\nend", "Error reading (line 1): Class TNope not found"},
      {"", "Error reading (line 1): 'object' expected"},
  };
  for (const ErrorCase& c : cases) {
    // Adds the text of the case to any failure, since all cases share the same checks.
    SCOPED_TRACE(c.text);
    try {
      ReadComponentText(c.text, nullptr);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Checked after each case rather than only in TearDown, so a control left behind by a failed
    // read is reported with the text that caused it.
    EXPECT_EQ(LiveControls, 0);
  }
}

TEST_F(StreamingTest, ErrorMessagesNameTheResource) {
  try {
    // The second argument names the source of the text, and the message puts it before the line
    // number. ReadComponentText passes no such name, so the messages above have only the line.
    TReader reader("object F: TForm\n  Tag = x\nend", "TMAINFORM");
    reader.ReadRootComponent(nullptr);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Error reading F.Tag (TMAINFORM, line 2): Invalid property value x");
  }
}

TEST_F(StreamingTest, FailedReadIntoAnExistingFormFreesOnlyWhatItMade) {
  TForm form(nullptr);
  // Owned by the form before the read starts, so a cleanup that freed all of the form's components
  // would destroy it too.
  auto* kept = new TControl(&form);
  kept->SetName("Kept");
  // Panel is created and B then fails on its unknown class, so the reader has one finished
  // component to take back.
  EXPECT_THROW(ReadComponentText("object F: TForm\n  object Panel: TControl\n  end\n  object B: TNope\n  end\nend", &form),
               EReadError);
  EXPECT_EQ(form.ComponentCount(), 1);
  EXPECT_EQ(form.Components(0), kept);
  // The form's field was bound to the new Panel during the read. It must be null again, or it
  // would point to a freed control.
  EXPECT_EQ(form.Panel, nullptr);
  EXPECT_FALSE(form.ComponentState().Contains(csLoading));
}

TEST_F(StreamingTest, LoadedThatRaisesFreesTheForm) {
  // The exception from Loaded arrives with its own type, not as EReadError. No form is returned,
  // so it is the live count in TearDown that shows everything was freed.
  EXPECT_THROW(ReadComponentText("object F: TForm\n  object A: TControl\n  end\n"
                                 "  object B: TControl\n    Caption = 'fail when loaded'\n  end\nend\n",
                                 nullptr),
               EInvalidOperation);
}

TEST_F(StreamingTest, EveryComponentFinishesLoadingWhenOneLoadedRaises) {
  TFrameRow frame(nullptr);  // Check and Value laid out by its own form file
  // Building the frame has already loaded its two controls and logged them; only the second read
  // is of interest here.
  LoadedLog.clear();
  EXPECT_THROW(ReadComponentText("object FrameRow: TFrameRow\n"
                                 "  inherited Check: TControl\n    Caption = 'fail when loaded'\n  end\n"
                                 "  inherited Value: TControl\n    Left = 1\n  end\n"
                                 "end\n",
                                 &frame),
               EInvalidOperation);
  // Check raises and leaves no entry, but Value, which comes after it, still gets its Loaded call.
  // Its Buddy was set by the frame's own form file.
  EXPECT_EQ(LoadedLog, std::vector<std::string>{"Value:Check"});
  // A control left in the loading state would go on behaving as if its form were unfinished, so
  // the flags must be cleared despite the exception.
  EXPECT_FALSE(control(&frame, "Value")->ComponentState().Contains(csLoading));
  EXPECT_FALSE(frame.ComponentState().Contains(csLoading));
}

TEST_F(StreamingTest, ReferencesOfCollectionItemsResolveAndGoWithTheirItems) {
  // The first two lists are replaced by the third before the references are resolved: only
  // the third's reference is set, and nothing is set on the items the others had made.
  const std::string text = crlf(R"(object F: TForm
  object A: TControl
    Columns = <
      item
        Link = B
      end>
    Columns = <
      item
        Link = A
      end>
    Columns = <
      item
      end
      item
        Link = B
      end>
  end
  object B: TControl
  end
end
)");
  auto form = read(text);
  TCollection* columns = control(form.get(), "A")->Columns();
  ASSERT_EQ(columns->Count(), 2);
  // This item has no Link in the text, so a reference left over from a replaced list would show up
  // here.
  EXPECT_EQ(dynamic_cast<TColumn*>(columns->Items(0))->Link, nullptr);
  EXPECT_EQ(dynamic_cast<TColumn*>(columns->Items(1))->Link, control(form.get(), "B"));
  // The searched text runs up to "end>", which ties Link to the last item of the list.
  EXPECT_NE(WriteComponentText(form.get()).find("      item\r\n        Link = B\r\n      end>"), std::string::npos);
}

namespace {

// A frame whose form file places the same frame inside it.
class TNestedFrame : public TForm {
  KESTRUM_CLASS(TNestedFrame, TForm)
public:
  // Loads the form resource named after the class. That resource places another TNestedFrame,
  // whose constructor comes back here, so without a limit in the reader the construction would not
  // end.
  explicit TNestedFrame(TComponent* owner) : TForm(owner) { InitInheritedComponent(this, TForm::StaticClass()); }
  // Makes the frame the owner of the components its form file creates.
  TComponent* GetChildOwner() override { return this; }
};

void TNestedFrame::Publish(TPublisher<TNestedFrame>&) {}

}  // namespace

TEST_F(StreamingTest, FormResourceThatPlacesItsFrameInItselfIsRefused) {
  RegisterClass(TNestedFrame::StaticClass());
  // The resource name is the class name in capitals, which is what the lookup by class finds.
  RegisterResource(TResourceType::RCData, "TNESTEDFRAME", "object Nested: TNestedFrame\n  inline Inner: TNestedFrame\n  end\nend\n");
  try {
    // The constructor itself raises, so the frames built at the deeper levels have to be freed on
    // the way out.
    TNestedFrame frame(nullptr);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().Pos("form resources nest too deeply"), 0) << e.what();
  }
}

TEST_F(StreamingTest, HostileNestingIsRefused) {
  std::string deep = "object F: TForm\n";
  // The objects are left open on purpose: if the depth were not checked while reading, the error
  // would be the missing 'end' instead.
  for (int i = 0; i < 1000; ++i) deep += "object A" + std::to_string(i) + ": TControl\n";
  try {
    ReadComponentText(deep, nullptr);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().Pos("Nesting too deep"), 0) << e.what();
  }
  // A value parser that recursed for each bracket would exhaust the stack. Only the exception type
  // is checked, as the list may be refused for its contents before any depth limit.
  std::string lists = "object F: TForm\n object A: TControl\n Points = " + std::string(100000, '(');
  EXPECT_THROW(ReadComponentText(lists, nullptr), EReadError);
}

TEST_F(StreamingTest, FramePlacedTwiceKeepsItsOwnComponentsUnderEachName) {
  const std::string text = crlf(R"(object Host: TForm
  inline RowA: TFrameRow
    inherited Check: TControl
      Caption = 'A'
      OnClick = ButtonClick
    end
  end
  inline RowB: TFrameRow
    Tag = 2
    inherited Value: TControl
      Left = 5
    end
  end
end
)");
  auto form = read(text);
  auto* rowA = dynamic_cast<TFrameRow*>(form->FindComponent("RowA"));
  auto* rowB = dynamic_cast<TFrameRow*>(form->FindComponent("RowB"));
  ASSERT_TRUE(rowA && rowB);
  // The form owns just the two frames. Each frame owns its own Check and Value, which is why the
  // same names can occur twice.
  EXPECT_EQ(form->ComponentCount(), 2);
  EXPECT_TRUE(rowA->ComponentState().Contains(csInline));
  EXPECT_EQ(rowB->Tag(), 2);
  TControl* checkA = control(rowA, "Check");
  TControl* checkB = control(rowB, "Check");
  EXPECT_EQ(checkA->Caption, "A");
  // RowB does not change Check, so the caption comes from the frame's own form file.
  EXPECT_EQ(checkB->Caption, "Канал"_a);
  EXPECT_EQ(control(rowB, "Value")->Left, 5);
  // References stay inside each frame; events bind to the frame or to the form as written.
  EXPECT_EQ(control(rowA, "Value")->Buddy, checkA);
  EXPECT_EQ(control(rowB, "Value")->Buddy, checkB);
  checkA->OnClick(checkA);
  EXPECT_EQ(form->Clicks, std::vector<TObject*>{checkA});
  // Two events are equal when they have the same object and method; RowB's Check keeps the frame's
  // handler, bound to its own frame instance.
  EXPECT_EQ(checkB->OnClick, TNotifyEvent(rowB, &TFrameRow::RowClick));

  // Written back, each frame's components appear as inherited, and read again the same.
  const std::string written = WriteComponentText(form.get());
  // The source text does not mention Check under RowB, but the writer lists it. The output
  // therefore differs from the source, and the round trip compares two written texts instead.
  EXPECT_NE(written.find("  inline RowB: TFrameRow\r\n    Tag = 2\r\n    inherited Check: TControl\r\n"),
            std::string::npos)
      << written;
  auto again = read(written);
  EXPECT_EQ(WriteComponentText(again.get()), written);
}

TEST_F(StreamingTest, FrameCreatedByCodeTwiceGetsUniqueNames) {
  TForm form(nullptr);
  auto* first = new TFrameRow(&form);
  auto* second = new TFrameRow(&form);
  EXPECT_EQ(first->Name(), "FrameRow");
  // The form file gives both frames the name FrameRow. The second would clash within the same
  // owner, so it gets a suffix instead of the error that a duplicate name in a form text raises.
  EXPECT_EQ(second->Name(), "FrameRow_1");
  // Both frames contain a Check, and the reference has to find the one in its own frame.
  EXPECT_EQ(control(second, "Value")->Buddy, control(second, "Check"));
}

TEST_F(StreamingTest, ReferencesAcrossFormsWaitForTheOtherForm) {
  // Second does not exist yet, so the reference stays pending and the read succeeds. A missing
  // name inside the form being read is an error instead.
  auto first = read("object First: TForm\n  object A: TControl\n    Buddy = Second.B\n  end\nend\n");
  TControl* a = control(first.get(), "A");
  EXPECT_EQ(a->Buddy, nullptr);
  auto second = read("object Second: TForm\n  object B: TControl\n  end\nend\n");
  // Reading Second completes the reference held by First, without any call on First.
  EXPECT_EQ(a->Buddy, control(second.get(), "B"));
  // The target belongs to another form, so it is written with the form's name in front.
  EXPECT_EQ(WriteComponentText(first.get()),
            crlf("object First: TForm\n  object A: TControl\n    Font.Name = 'Tahoma'\n    Buddy = Second.B\n  end\nend\n"));
  // Now that Second exists, a new reference to it resolves at once.
  auto third = read("object Third: TForm\n  object C: TControl\n    Buddy = Second.B\n  end\nend\n");
  EXPECT_EQ(control(third.get(), "C")->Buddy, control(second.get(), "B"));
}

TEST_F(StreamingTest, ReadersOfDefinedPropertiesUseTheValueCalls) {
  // A defined property that reads a property list into an existing object, and every value call.
  class TBox : public TComponent {
  public:
    using TComponent::TComponent;
    // Owned by the box and created with it, so the reader fills an existing control and creates
    // none.
    TControl* Inner = new TControl(this);
    std::vector<std::string> Seen;
    void DefineProperties(TFiler* filer) override {
      // Inner is written as a list with one item that holds the control's properties. The final
      // true says there is data to write; Mixed passes false and no writer, so it can be read but
      // is absent from the output.
      filer->DefineProperty(
          "Inner", TReaderProc::FromFunction([this](TReader* r) { r->ReadPropertyList(Inner); }),
          TWriterProc::FromFunction([this](TWriter* w) { w->WritePropertyList(Inner); }), true);
      filer->DefineProperty("Mixed", TReaderProc::FromFunction([this](TReader* r) {
                              r->ReadListBegin();
                              while (!r->EndOfList()) {
                                // NextValue only looks at the kind of the next value. Each branch
                                // must consume exactly one value, or the loop would meet the same
                                // one again.
                                switch (r->NextValue()) {
                                  case vaTrue:
                                  case vaFalse: Seen.push_back(r->ReadBoolean() ? "T" : "F"); break;
                                  case vaInt8: Seen.push_back(std::to_string(r->ReadInteger())); break;
                                  case vaExtended: Seen.push_back(std::to_string(r->ReadFloat())); break;
                                  case vaWString: Seen.push_back(r->ReadWideString().ToUtf8()); break;
                                  case vaString: Seen.push_back(r->ReadString().ToUtf8()); break;
                                  case vaIdent: Seen.push_back(r->ReadIdent().c_str()); break;
                                  // Takes the whole value, however long: the set, the binary block
                                  // and the empty collection each leave a single "?".
                                  default: Seen.push_back("?"); r->SkipValue(); break;
                                }
                              }
                              r->ReadListEnd();
                            }),
                            nullptr, false);
    }
  };
  TBox box(nullptr);
  box.SetName("Box");
  ReadComponentText("object Box: TComponent\n"
                    "  Inner = <\n    item\n      Left = 3\n      Caption = 'in'\n    end>\n"
                    "  Mixed = (True 7 2.5 'a' #1078 'b' +\n    #20013 ident [x] {00} <>)\n"
                    "end\n",
                    &box);
  EXPECT_EQ(box.Inner->Left, 3);
  EXPECT_EQ(box.Inner->Caption, "in");
  // Strings separated only by a space are separate values, while the plus sign joins 'b' and
  // #20013 into one. 7 fits in a byte and arrives as vaInt8, and std::to_string prints 2.5 with
  // six decimals.
  EXPECT_EQ(box.Seen, (std::vector<std::string>{"T", "7", "2.500000", "a", "ж", "b中", "ident", "?", "?", "?"}));
  EXPECT_EQ(WriteComponentText(&box), crlf("object Box: TComponent\n  Inner = <\n    item\n      Left = 3\n"
                                           "      Caption = 'in'\n      Font.Name = 'Tahoma'\n    end>\nend\n"));
}

TEST_F(StreamingTest, WriterRefusesAComponentListedInsideItself) {
  class TLoop : public TComponent {
  public:
    using TComponent::TComponent;
    // Names itself as its own child, so a writer that followed children without a check would
    // recurse forever.
    void GetChildren(const TGetChildProc& proc, TComponent*) override { proc(this); }
  };
  TLoop loop(nullptr);
  EXPECT_THROW(WriteComponentText(&loop), EWriteError);
}

TEST_F(StreamingTest, FormResourcesAreFoundByTheClassName) {
  RegisterResource(TResourceType::RCData, "TFORM", "object Res: TForm\n  Tag = 4\nend\n");
  TForm form(nullptr);
  // The lookup goes by the class of the form, TForm, and finds TFORM; true reports that a resource
  // was read into it.
  EXPECT_TRUE(InitInheritedComponent(&form, ClassInfo<TComponent>()));
  EXPECT_EQ(form.Tag(), 4);
  EXPECT_EQ(form.Name(), "Res");
  TComponent plain(nullptr);
  // Asking for a resource by name raises when there is none.
  EXPECT_THROW(ReadComponentRes("TMISSING", &plain), EResNotFound);
}

}  // namespace
