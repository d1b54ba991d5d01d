// The style manager: chains, class styles, keys that fit or are skipped, conversions, names, renames and
// erasures, brackets and notifications, streams and the "Style" property.
#include "components/graphics/KWOStyleManager.h"

#include "classlib/core/Streaming.h"
#include "tests/components/graphics/StyleStubs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace stylestub;

namespace {

// A manager loaded from INI text (lines separated by '\n').
std::unique_ptr<TKWOStyleManager> managerWith(const std::string& text) {
  auto manager = std::make_unique<TKWOStyleManager>(nullptr);
  TStringStream stream{AnsiString(text)};
  manager->LoadFromStream(&stream);
  return manager;
}

// Returns the exact text the manager would store, so comparisons also cover key order, spelling
// and line ends.
std::string saved(TKWOStyleManager& manager) {
  TStringStream stream;
  manager.SaveToStream(&stream);
  return stream.DataString().Bytes();
}

// Keeps the list's order, so the comparisons check the order as well as the members.
std::vector<std::string> names(const TStrings* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->Count(); ++i) out.push_back(list->Get(i).Bytes());
  return out;
}

TEST(StyleManagerTest, AChainIsWrittenFromDefaultDownToTheStyle) {
  auto manager = managerWith(
      "[(Default)]\nCaption:AnsiString=default\nWidth:Integer=1\nRatio:Double=0.5\n"
      "[A]\nCaption:AnsiString=A\nColor:TColor=clRed\n"
      "[A|B]\nCaption:AnsiString=A|B\nWidth:Integer=2\n"
      "[A|B|C]\nCaption:AnsiString=A|B|C\n_StyleKind:integer=3\n"
      "[B]\nCaption:AnsiString=B, not in the chain\nShape:TStubShape=2\n");
  TStubControl control(nullptr);
  // The chain is (Default), A, A|B, A|B|C, and each later style overwrites the earlier ones.
  // Caption is written four times and ends as A|B|C, Width goes from 1 to 2, Color comes from A
  // alone and Ratio from (Default) alone.
  manager->ApplyStyle(&control, "A|B|C", true, "");
  EXPECT_EQ(control.Caption, "A|B|C");
  EXPECT_EQ(control.Width, 2);
  EXPECT_EQ(control.Color, clRed);
  EXPECT_EQ(control.Ratio, 0.5);
  // [B] sets Shape to 2, but B is no part of the chain: the parents of A|B|C are found by cutting
  // parts off its end. Shape therefore keeps the control's initial value.
  EXPECT_EQ(control.Shape, shRound);

  // Without inherit only the style's own values; an unknown style brings (Default) only.
  TStubControl own(nullptr);
  manager->ApplyStyle(&own, "A|B", false, "");
  EXPECT_EQ(own.Caption, "A|B");
  // Color is set in [A] and Ratio in (Default), so without inheritance both keep the control's
  // initial values.
  EXPECT_EQ(own.Color, clBtnFace);
  EXPECT_EQ(own.Ratio, 0);
  TStubControl unknown(nullptr);
  manager->ApplyStyle(&unknown, "Nothing", true, "");
  EXPECT_EQ(unknown.Caption, "default");
  manager->ApplyStyle(&unknown, "Nothing", false, "");
  EXPECT_EQ(unknown.Caption, "default");

  // A prefix becomes the parent: B|A|B, whose chain is (Default), B, B|A (none), B|A|B (none).
  TStubControl prefixed(nullptr);
  manager->ApplyStyle(&prefixed, "A|B", true, "B");
  EXPECT_EQ(prefixed.Caption, "B, not in the chain");
  // The 2 in the text is the ordinal of shFlat: enumeration values are stored as numbers.
  EXPECT_EQ(prefixed.Shape, shFlat);
}

TEST(StyleManagerTest, KeysThatDoNotFitAreSkippedAndTheOthersWritten) {
  // A key is a property path, a colon and the type name the property must have. When the path or
  // the type doesn't fit, or the value is out of range, that key alone is passed over and the
  // control keeps what it had.
  auto manager = managerWith(
      "[S]\n"
      "Font.Color:TFont=clRed\n"          // the wrong type name
      "font.size:integer=12\n"           // names and type names without regard to case
      "Font.Name=Arial\n"                // no type name: no check
      "Buddy.Tag:Integer=5\n"            // a sub-component is not walked into
      "Nope:Integer=1\n"                 // no such property
      "Font.Nope.Color:TColor=clRed\n"   // nor on the way
      "Width.X:Integer=1\n"              // an integer holds no properties
      "Shape:TStubShape=7\n"             // no value of the enumeration
      "Flat:Boolean=-1\n"
      "Accel:Char=ab\n"                  // two characters for one
      "Frame.Color:tcolor=clBlue\n"
      "Frame.Width:Integer=4\n");
  TStubControl buddy(nullptr);
  TStubControl control(nullptr);
  // Buddy is set so that the path Buddy.Tag leads to a real object. The key must still be skipped,
  // because a style applied to one component may not change another.
  control.Buddy = &buddy;
  manager->ApplyStyle(&control, "S", false, "");
  EXPECT_EQ(control.Font()->Color, clBlack);
  EXPECT_EQ(control.Font()->Size, 12);
  EXPECT_EQ(control.Font()->Name, "Arial");
  EXPECT_EQ(buddy.Tag(), 0);
  EXPECT_EQ(control.Shape, shRound);
  // -1 is not read as true for a Boolean; the key is skipped like the out-of-range 7 for Shape.
  EXPECT_FALSE(control.Flat);
  EXPECT_EQ(control.Accel, 0);
  // The Frame keys come last in the section, so their values show that the skipped keys before
  // them did not end the run.
  EXPECT_EQ(control.Frame()->Color, clBlue);
  EXPECT_EQ(control.Frame()->Width(), 4);
}

TEST(StyleManagerTest, ValuesConvertByTheirPropertysKind) {
  TKWOStyleManager manager(nullptr);
  const TDateTime when = EncodeDate(2024, 2, 29) + EncodeTime(13, 14, 15, 0);
  // One bracket around the writes, so the names are refreshed and listeners told once and not
  // after each value.
  manager.BeginUpdate();
  manager.WritePropValue("S", "Color", "TColor", clTeal);
  manager.WritePropValue("S", "Width", "Integer", -7);
  manager.WritePropValue("S", "Shape", "TStubShape", static_cast<int>(shSquare));
  manager.WritePropValue("S", "Flat", "Boolean", 1);
  manager.WritePropValue("S", "Ratio", "Double", 2.25);
  manager.WritePropValue("S", "When", "TDateTime", when);
  manager.WritePropValue("S", "Caption", "AnsiString", AnsiString(u8"Ж 'q'"));
  manager.WritePropValue("S", "Hint", "UnicodeString", AnsiString(u8"Подсказка"));
  // A set is passed as text with its element names in brackets, unlike the enumeration above,
  // which goes in as a number.
  manager.WritePropValue("S", "Sides", "TStubSides", AnsiString("[ssTop,ssBottom]"));
  manager.WritePropValue("S", "Accel", "Char", AnsiString("&"));
  // This value doesn't fit in 32 bits, so it shows that the Int64 path doesn't pass through an
  // int.
  manager.WritePropValue("S", "Big", "Int64", AnsiString("-5000000000"));
  manager.EndUpdate();

  TStubControl control(nullptr);
  // Starts with an element the style lacks: the result must be top and bottom only, so the set is
  // replaced and not merged.
  control.Sides = TStubSides{ssLeft};
  manager.ApplyStyle(&control, "S", false, "");
  EXPECT_EQ(control.Color, clTeal);
  EXPECT_EQ(control.Width, -7);
  EXPECT_EQ(control.Shape, shSquare);
  EXPECT_TRUE(control.Flat);
  EXPECT_EQ(control.Ratio, 2.25);
  // A TDateTime counts days, so 1e-6 allows a difference of about 0.09 seconds.
  EXPECT_NEAR(control.When, when, 1e-6);
  EXPECT_EQ(control.Caption, AnsiString(u8"Ж 'q'"));
  EXPECT_EQ(control.Hint, UnicodeString(u"Подсказка"));
  EXPECT_EQ(control.Sides, (TStubSides{ssTop, ssBottom}));
  EXPECT_EQ(control.Accel, '&');
  EXPECT_EQ(control.Big, -5000000000LL);

  // An empty set text is the empty set; a malformed integer is 0, as the store reads it.
  manager.WritePropValue("S", "Sides", "TStubSides", AnsiString(""));
  // A malformed integer is tolerated, while a malformed colour, set or floating-point value raises
  // EConvertError, as the next test shows.
  manager.WritePropValue("S", "Width", "Integer", AnsiString("twelve"));
  manager.ApplyStyle(&control, "S", false, "");
  EXPECT_EQ(control.Sides, TStubSides{});
  EXPECT_EQ(control.Width, 0);
}

TEST(StyleManagerTest, AConversionErrorReachesTheCallerWithTheBracketsClosed) {
  // The keys are applied in their stored order: Width is in before the bad colour raises, and
  // Caption after it is never reached. Nothing is rolled back.
  auto manager = managerWith("[S]\nWidth:Integer=3\nColor:TColor=clNoSuchColour\nCaption:AnsiString=after\n");
  TStubControl control(nullptr);
  EXPECT_THROW(manager->ApplyStyle(&control, "S", false, ""), EConvertError);
  EXPECT_EQ(control.Width, 3);  // the values before the bad one are in
  EXPECT_EQ(control.Caption, "");
  // The control is bracketed during the apply. Zero open brackets and one closing show that the
  // exception passed through without leaving the control locked.
  EXPECT_EQ(control.Updates, 0);
  EXPECT_EQ(control.Closed, 1);
  // Again from the kept plan, and into a sub-object whose own bracket closes as well.
  EXPECT_THROW(manager->ApplyStyle(&control, "S", false, ""), EConvertError);
  EXPECT_EQ(control.Updates, 0);
  auto frameStyle = managerWith("[F]\nWidth:Integer=9\nColor:TColor=#bad\n");
  int changes = 0;
  // Hooked up only now, so the count covers just the apply to the frame below.
  control.Frame()->OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
  EXPECT_THROW(frameStyle->ApplyStyle(control.Frame(), "F", false, ""), EConvertError);
  EXPECT_FALSE(control.Frame()->IsUpdating());
  EXPECT_EQ(control.Frame()->Width(), 9);
  EXPECT_EQ(changes, 1);  // the one notification of the bracket's end

  // An element name the set doesn't have, and a number with trailing text.
  for (const char* bad : {"[S]\nSides:TStubSides=[ssUp]\n", "[S]\nRatio:Double=1,5x\n"}) {
    auto m = managerWith(bad);
    EXPECT_THROW(m->ApplyStyle(&control, "S", false, ""), EConvertError) << bad;
    EXPECT_EQ(control.Updates, 0);
  }
}

// Which style ApplyStyle writes for a class, among class styles.
TEST(StyleManagerTest, ClassStylesAreChosenByWholeClassNames) {
  // Each caption repeats its section's name, so the caption found on a control tells which style
  // was written last. Several names are near misses: Bluegreen begins with Blue, MyTStubButton
  // ends with TStubButton and TStubButtonEx begins with it. Matching by substring instead of by
  // whole "|" parts would pick them wrongly.
  auto manager = managerWith(
      "[Blue]\nCaption:AnsiString=Blue\n"
      "[Blue|TStubControl]\nCaption:AnsiString=Blue|TStubControl\n"
      "[Blue|TStubButton]\nCaption:AnsiString=Blue|TStubButton\n"
      "[Bluegreen|TStubButton]\nCaption:AnsiString=Bluegreen|TStubButton\n"
      "[Red]\nCaption:AnsiString=Red\n"
      "[Red|MyTStubButton]\nCaption:AnsiString=Red|MyTStubButton\n"
      "[Red|TStubButtonEx]\nCaption:AnsiString=Red|TStubButtonEx\n"
      "[TStubButton]\nCaption:AnsiString=TStubButton\n"
      "[TStubButton|Flat]\nCaption:AnsiString=TStubButton|Flat\n"
      "[TStubButton|MyFlat]\nCaption:AnsiString=TStubButton|MyFlat\n"
      "[TStubButtonEx|Flat]\nCaption:AnsiString=TStubButtonEx|Flat\n"
      "[Flat]\nCaption:AnsiString=Flat\n");
  // When only ancestors have a class style, sorted order decides and not the nearest ancestor. For
  // "Blue" on a TStubButtonEx, Blue|TStubButton stands later in the text above, but
  // Blue|TStubControl is later in the sorted names and wins.
  const struct {
    const char* style;
    int cls;  // 0 TStubControl, 1 TStubButton, 2 TStubButtonEx
    const char* written;
  } cases[] = {
      {"Blue", 1, "Blue|TStubButton"},      // the class's own
      {"Blue", 2, "Blue|TStubControl"},     // an ancestor's: the last one in the names
      {"Blue", 0, "Blue|TStubControl"},
      {"Red", 1, "Red"},                    // neither MyTStubButton nor TStubButtonEx is a TStubButton
      {"Red", 2, "Red|TStubButtonEx"},
      {"", 1, "TStubButton"},               // an exact class name is a class style
      {"", 0, "Blue|TStubControl"},        // the last class style of the class

      {"Flat", 1, "Flat"},                  // known: a class style below Flat is none
      {"Unknown", 1, "default"},
      {"Flat2", 2, "default"},
  };
  // Returns the base type, yet ApplyStyle has to choose by the object's actual class, as the
  // different results for the same style name show.
  auto control = [](int cls) -> std::unique_ptr<TStubControl> {
    if (cls == 1) return std::make_unique<TStubButton>(nullptr);
    if (cls == 2) return std::make_unique<TStubButtonEx>(nullptr);
    return std::make_unique<TStubControl>(nullptr);
  };
  // Gives the fallback a visible value: a control that ends with "default" got nothing from a
  // named style or a class style.
  manager->WritePropValue("(Default)", "Caption", "AnsiString", AnsiString("default"));
  for (const auto& c : cases) {
    auto target = control(c.cls);
    target->Caption = "";
    manager->ApplyStyle(target.get(), c.style, true, "");
    EXPECT_EQ(target->Caption, c.written) << c.style << " on " << target->ClassName().Bytes();
  }

  // A style below an unknown name's class style: its last "|" part equals the name.
  manager->EraseStyle("Flat");
  // With [Flat] gone the name is unknown, so styles whose last part is exactly Flat are
  // considered. TStubButton|Flat fits and TStubButton|MyFlat does not. Erasing Flat left
  // TStubButton|Flat in place because it does not hang below Flat.
  auto button = control(1);
  manager->ApplyStyle(button.get(), "Flat", true, "");
  EXPECT_EQ(button->Caption, "TStubButton|Flat");
  // TStubButtonEx|Flat names no class: the class style under Flat is its ancestor's.
  auto ex = control(2);
  manager->ApplyStyle(ex.get(), "Flat", true, "");
  EXPECT_EQ(ex->Caption, "TStubButton|Flat");
}

TEST(StyleManagerTest, NamesListLeavesStateStylesOut) {
  auto manager = managerWith(
      "[Blue]\n[Blue.hot]\n[Blue.Pressed|Flat]\n[Photo.hotel]\n[(Default)]\n[x.disabled]\n[Green]\n");
  // Of the seven sections, Blue.hot, Blue.Pressed|Flat and x.disabled are state styles and drop
  // out. The remaining four come sorted, not in text order, with the parenthesis ahead of the
  // letters.
  EXPECT_EQ(names(manager->StyleNames()), (std::vector<std::string>{"(Default)", "Blue", "Green", "Photo.hotel"}));
  TStringList all;
  // GetStyleNames is the unfiltered counterpart and includes the state styles.
  manager->GetStyleNames(&all);
  EXPECT_EQ(all.Count(), 7);

  // A state is a dot and a known word, in either case, that ends at the end of the name or at a
  // "|". The part before the dot may be empty, as in ".modified".
  for (const char* state : {"Blue.hot", "BLUE.HOT", "a.focused", "a.wrongdata|b", "a|b.readonly", ".modified"})
    EXPECT_TRUE(TKWOStyleManager::IsStateStyle(state)) << state;
  // "hot" has no dot, while "hotel", "hot2" and "pressedb" run on past the state word, so none of
  // these counts as a state.
  for (const char* plain : {"Blue", "Photo.hotel", "a.hot2", "hot", "a.pressedb|c"})
    EXPECT_FALSE(TKWOStyleManager::IsStateStyle(plain)) << plain;
  for (const char* valid : {"Blue", "a.b", "(Default)", " "}) EXPECT_TRUE(TKWOStyleManager::IsValidStyleName(valid));
  // "|" separates the parts of a chain, so a single name can't contain it. A dot is allowed inside
  // a name, but not as the whole name.
  for (const char* invalid : {"", ".", "A|B", "|"}) EXPECT_FALSE(TKWOStyleManager::IsValidStyleName(invalid));
}

TEST(StyleManagerTest, RenameAndEraseTakeTheStyleAndWhatHangsBelowIt) {
  const std::string data =
      "[(Default)]\nWidth:Integer=1\n[Blue]\nWidth:Integer=2\n[Blue.hot]\nWidth:Integer=3\n"
      "[Blue|Flat]\nWidth:Integer=4\n[Bluegreen]\nWidth:Integer=5\n";
  auto manager = managerWith(data);
  manager->RenameStyle("Blue", "Red");
  TStringList all;
  manager->GetStyleNames(&all);
  // Renaming happens in place and keeps the order. Names go along when Blue is followed by the
  // end, a dot or a "|"; Bluegreen merely shares the letters and stays.
  EXPECT_EQ(names(&all), (std::vector<std::string>{"(Default)", "Red", "Red.hot", "Red|Flat", "Bluegreen"}));
  TStubControl control(nullptr);
  manager->ApplyStyle(&control, "Red|Flat", true, "");
  EXPECT_EQ(control.Width, 4);
  // (Default) is the root of each inherited chain, so renaming it is ignored without an error;
  // erasing it below is ignored too.
  manager->RenameStyle("(Default)", "Root");
  manager->GetStyleNames(&all);
  EXPECT_EQ(all.Get(0), "(Default)");

  auto erased = managerWith(data);
  erased->EraseStyle("Blue");
  // The list is reused with the earlier names still in it, so the exact comparison below also
  // shows that GetStyleNames clears it first.
  erased->GetStyleNames(&all);
  EXPECT_EQ(names(&all), (std::vector<std::string>{"(Default)", "Bluegreen"}));
  erased->EraseStyle("(Default)");
  erased->GetStyleNames(&all);
  EXPECT_EQ(all.Count(), 2);
}

TEST(StyleManagerTest, ValuesReadBackAndKeysCanBeErased) {
  TKWOStyleManager manager(nullptr);
  // The type name steers the stored form: as TColor this number is written as clBtnFace, not as
  // digits.
  manager.WritePropValue("S", "Font.Color", "TColor", clBtnFace);
  manager.WritePropValue("S", "Ratio", "Double", 0.125);
  manager.WritePropValue("S", "Caption", "AnsiString", AnsiString("text"));
  TMemoryStream bytes;
  bytes.WriteBuffer("\x01\xFE", 2);
  // The stream's position stands at its end after the write above, yet both bytes are stored, as
  // the hex digits 01FE. The value is the whole stream and not the rest after the position.
  manager.WritePropValue("S", "Glyph", "TBitmap", &bytes);
  EXPECT_EQ(saved(manager),
            "[S]\r\nFont.Color:TColor=clBtnFace\r\nRatio:Double=0.125\r\nCaption:AnsiString=text\r\n"
            "Glyph:TBitmap=01FE\r\n");

  // The variable passed selects the conversion on reading, so each has the type that its value was
  // written from.
  int color = 0;
  double ratio = 0;
  AnsiString caption;
  TMemoryStream back;
  manager.ReadPropValue("S", "Font.Color", "TColor", color);
  manager.ReadPropValue("S", "Ratio", "Double", ratio);
  manager.ReadPropValue("S", "Caption", "AnsiString", caption);
  manager.ReadPropValue("S", "Glyph", "TBitmap", &back);
  EXPECT_EQ(color, clBtnFace);
  EXPECT_EQ(ratio, 0.125);
  EXPECT_EQ(caption, "text");
  EXPECT_EQ(back.Size(), 2);
  // A missing key is not left alone: color held clBtnFace and is set to 0. Callers who need to
  // tell the two apart have PropValueExists.
  manager.ReadPropValue("S", "Missing", "Integer", color);
  EXPECT_EQ(color, 0);

  // Property and type names are matched without regard to case.
  EXPECT_TRUE(manager.PropValueExists("S", "ratio", "double"));
  manager.EraseProperty("S", "Ratio", "Double");
  EXPECT_FALSE(manager.PropValueExists("S", "Ratio", "Double"));
  TStringList keys;
  manager.GetProperties("S", &keys);
  EXPECT_EQ(names(&keys), (std::vector<std::string>{"Font.Color:TColor", "Caption:AnsiString", "Glyph:TBitmap"}));
}

// Inside a bracket writes only mark the change; the last EndUpdate refreshes the names and tells once.
TEST(StyleManagerTest, WritesNotifyAtOnceOutsideBracketsAndOnceAtTheLastEndUpdate) {
  TKWOStyleManager manager(nullptr);
  int told = 0;
  int namesWhenTold = -1;
  TKWOChangeLink link;
  // Records the size of the names list at the moment of the call, which shows whether the refresh
  // came before the notification.
  link.OnChange = TNotifyEvent::FromFunction([&](TObject*) {
    ++told;
    namesWhenTold = manager.StyleNames()->Count();
  });
  manager.RegisterChanges(&link);

  manager.WritePropValue("A", "Width", "Integer", 1);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(namesWhenTold, 1);  // the names are new when the links hear of them

  manager.BeginUpdate();
  manager.BeginUpdate();
  for (int i = 0; i < 10; ++i) manager.WritePropValue("B" + IntToStr(i), "Width", "Integer", i);
  // Closes only the inner bracket, so nothing is announced and the names list still has the single
  // entry A.
  manager.EndUpdate();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(manager.StyleNames()->Count(), 1);
  // Reads and applies see the writes at once.
  TStubControl control(nullptr);
  manager.ApplyStyle(&control, "B7", false, "");
  EXPECT_EQ(control.Width, 7);
  manager.EndUpdate();
  EXPECT_EQ(told, 2);
  // A from the first write plus B0 to B9.
  EXPECT_EQ(manager.StyleNames()->Count(), 11);
  manager.EndUpdate();  // unmatched: nothing
  EXPECT_EQ(told, 2);

  // Outside a bracket Clear announces itself at once, like a single write; the unmatched EndUpdate
  // above left no bracket count behind to disturb this.
  manager.Clear();
  EXPECT_EQ(told, 3);
  EXPECT_EQ(manager.StyleNames()->Count(), 0);
}

TEST(StyleManagerTest, AppliedValuesFollowChangesOfTheStyles) {
  TKWOStyleManager manager(nullptr);
  manager.WritePropValue("S", "Font.Size", "Integer", 10);
  TStubControl control(nullptr);
  manager.ApplyStyle(&control, "S", true, "");
  EXPECT_EQ(control.Font()->Size, 10);
  // ApplyStyle keeps what it resolved for a style and class. A changed value has to invalidate
  // that, or the second apply would write 10 again.
  manager.WritePropValue("S", "Font.Size", "Integer", 11);
  manager.ApplyStyle(&control, "S", true, "");
  EXPECT_EQ(control.Font()->Size, 11);

  // A target of the same class whose sub-object is of another class: resolved on its own.
  manager.WritePropValue("S", "Font.Weight", "Integer", 700);
  TStubControl plain(nullptr);
  // The second argument gives this control a TStubBigFont, so the outer class is the same while
  // the object behind Font differs. A resolution kept by the outer class alone would miss Weight
  // here, or write it into a plain font that has none.
  TStubControl big(nullptr, true);
  manager.ApplyStyle(&plain, "S", true, "");
  manager.ApplyStyle(&big, "S", true, "");
  EXPECT_EQ(big.Font()->Size, 11);
  EXPECT_EQ(static_cast<TStubBigFont*>(big.Font())->Weight, 700);
  // Repeats the two kinds in the opposite order, now with earlier resolutions already kept, so
  // neither may be applied to the other kind's font.
  TStubControl big2(nullptr, true);
  manager.ApplyStyle(&big2, "S", true, "");
  manager.ApplyStyle(&plain, "S", true, "");
  EXPECT_EQ(static_cast<TStubBigFont*>(big2.Font())->Weight, 700);
  EXPECT_EQ(plain.Font()->Size, 11);
}

TEST(StyleManagerTest, StreamsFilesStylePropertyAndAssignKeepTheText) {
  // The comment line is there to show that saving returns the text as loaded, down to comments and
  // line ends, and not just its keys and values.
  const std::string text = "[(Default)]\r\nColor:TColor=clRed\r\n; a comment\r\n[Blue]\r\nWidth:Integer=3\r\n";
  auto manager = managerWith(text);
  EXPECT_EQ(saved(*manager), text);

  const std::string form = WriteComponentText(manager.get());
  // The braces mark binary data in form text, so the styles travel as one block and not as
  // separate properties.
  EXPECT_NE(form.find("Style = {"), std::string::npos);
  TKWOStyleManager read(nullptr);
  ReadComponentText(form, &read);
  EXPECT_EQ(saved(read), text);
  EXPECT_EQ(names(read.StyleNames()), (std::vector<std::string>{"(Default)", "Blue"}));
  TKWOStyleManager empty(nullptr);
  // A manager without styles leaves the property out of the form altogether.
  EXPECT_EQ(WriteComponentText(&empty).find("Style ="), std::string::npos);

  TKWOStyleManager copy(nullptr);
  int told = 0;
  copy.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++told; });
  copy.Assign(manager.get());
  EXPECT_EQ(saved(copy), text);
  // Assign replaces all the styles but counts as a single change.
  EXPECT_EQ(told, 1);

  const AnsiString file = "kwo_style_manager_test.styles";
  manager->SaveToFile(file);
  TKWOStyleManager loaded(nullptr);
  loaded.LoadFromFile(file);
  EXPECT_EQ(saved(loaded), text);
  DeleteFile(file);
  EXPECT_THROW(loaded.LoadFromFile("no such file.styles"), EFOpenError);
  // A load that fails to open its file must leave the present styles alone, so the file has to be
  // opened before anything is cleared.
  EXPECT_EQ(saved(loaded), text);
}

}  // namespace
