/*
 * Tests a settings store that can keep its values in an INI file, in an INI held in memory, or in
 * the registry. The fixture gives each test a temporary folder and swaps the registry factory for
 * one backed by in-memory documents, so nothing reaches the real registry. Calls on the store go
 * through section naming and the chosen target, and the results are checked by reading back, by
 * looking at the file's bytes or by counting registry opens. Later cases cover saving an object's
 * published properties and streaming the store itself as a form component.
 */
#include "components/runtime/KWOIniCtrl.h"

#include "classlib/core/Streaming.h"

#include "tests/classlib/core/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace {

// A registry stand-in: one memory INI per (root, path), counting how often it was opened to write.
struct FakeRegistry {
  static inline int writes = 0;
  // A view borrows its document and does not own it. Edits go straight into that document, so
  // `UpdateFile` and `Changed` have nothing to do, and the values outlive the short-lived view.
  // The pointer stays good while other paths are added, because a `std::map` does not move its
  // elements.
  struct View : TTextIniFile {
    TIniDocument* doc;
    View(TIniDocument* d) : TTextIniFile("reg"), doc(d) {}
    void UpdateFile() override {}
    TIniDocument& Document(bool) override { return *doc; }
    void Changed() override {}
  };
  // Keyed by the numeric root, a colon and the path, so equal paths under different roots stay
  // apart.
  static inline std::map<std::string, TIniDocument> docs;
  static inline TIniDocument missing;  // what a key that does not exist reads as
  static std::unique_ptr<TCustomIniFile> open(TKWORegRootKey root, const AnsiString& path, bool forWriting) {
    const std::string name = std::to_string(KWOGetRootKey(root)) + ":" + path.Bytes();
    // The lookup for reads must come before `docs[name]`, which would create the entry. Reads of
    // an absent key get the shared empty document, and a test relies on `docs` staying empty after
    // them.
    if (forWriting) ++writes;
    else if (!docs.count(name)) return std::make_unique<View>(&missing);
    return std::make_unique<View>(&docs[name]);
  }
};

class IniFixture : public ::testing::Test {
protected:
  TempDir dir;
  TKWOIniCtrl ini{nullptr};
  void SetUp() override {
    // The documents and the counter are static and would otherwise carry over from the test
    // before.
    FakeRegistry::docs.clear();
    FakeRegistry::writes = 0;
    // The replaced factory is kept so that `TearDown` can put it back; without that, later tests
    // in the same program would still use the fake one.
    previous_ = KWOSetRegistryFactory(&FakeRegistry::open);
    ini.IniPrefix = ppFixed;
    ini.SetIniFile(dir.File("store"));
  }
  void TearDown() override { KWOSetRegistryFactory(previous_); }

private:
  TKWORegistryFactory previous_ = nullptr;
};

// For the INI targets, a store that is not common appends the user to the section, as in
// `Grid.u1`. For the registry the section stays `Grid`. `#ROOT` becomes the empty section for the
// registry and for `itAuto`, but is an ordinary name in an INI file.
TEST_F(IniFixture, SectionNamesByTargetCommonAndUser) {
  struct Row {
    TKWOIniTarget target;
    bool common;
    const char *user, *section, *expected;
  } rows[] = {
      {itIniFile, true, "u1", "Grid", "Grid"},        {itIniFile, false, "u1", "Grid", "Grid.u1"},
      {itMemIniFile, false, "u1", "Grid", "Grid.u1"}, {itRegistry, false, "u1", "Grid", "Grid"},
      {itRegistry, true, "", "#ROOT", ""},            {itIniFile, true, "", "#ROOT", "#ROOT"},
      {itAuto, false, "u1", "#ROOT", ""},
  };
  for (const Row& r : rows) {
    // A new store for each row, because `GetSectionName` remembers the last section it was given.
    TKWOIniCtrl c(nullptr);
    c.SetTarget(r.target);
    c.Common = r.common;
    c.User = r.user;
    EXPECT_EQ(c.GetSectionName(r.section), r.expected) << r.section;
  }
  TKWOIniCtrl c(nullptr);
  // An empty section means the last one used, or `Common` when there has been none.
  EXPECT_EQ(c.GetSectionName(""), "Common");
  c.GetSectionName("Grid");
  EXPECT_EQ(c.GetSectionName(""), "Grid");
  // `Target` keeps reporting the automatic setting, while `ActiveTarget` tells what it resolves
  // to.
  EXPECT_EQ(c.Target(), itAuto);
  EXPECT_EQ(c.ActiveTarget(), itRegistry);
  EXPECT_EQ(KWOGetRootKey(rpCurrentConfig), 0x80000005u);
  EXPECT_EQ(KWOGetRootKey(rpDynData), 0x80000006u);
}

TEST_F(IniFixture, IniFileNameRules) {
  // A name without an extension gets `.INI`, whereas `other.cfg` below keeps its own. With
  // `ppFixed` the name is used as it stands; `ppProgram` puts the program's prefix in front.
  EXPECT_EQ(ini.IniFile(), dir.File("store.INI"));
  EXPECT_EQ(ini.GetIniName(), dir.File("store.INI"));
  ini.SetIniFile("other.cfg");
  ini.IniPrefix = ppProgram;
  EXPECT_EQ(ini.GetIniName(), KWOCreatePathPrefix(ppProgram, true) + "other.cfg");
  ini.RegPath = "Software\\X";
  // The path is returned with a closing backslash, although `RegPath` was set without one.
  EXPECT_EQ(ini.GetRegPath(), "Software\\X\\");
}

TEST_F(IniFixture, ListsInTheIniFileReplaceTheSectionInOneWrite) {
  ini.SetTarget(itIniFile);
  // Writes that change nothing make no file.
  ini.EraseSection("L");
  ini.DeleteKey("L", "K");
  EXPECT_FALSE(std::filesystem::exists(dir.FilePath("store.INI")));
  TStringList list;
  list.SetText("a\r\nb\r\nc\r\n");
  ini.WriteString("L", "Old", "gone");
  ini.WriteString("Other", "K", "kept");
  ini.WriteStrings("L", "Item", &list);
  // `L` was written first but now follows `Other`: the list write erased the whole section, `Old`
  // included, and added it again at the end.
  EXPECT_EQ(FileContents(dir.FilePath("store.INI")), "[Other]\r\nK=kept\r\n[L]\r\nItem0=a\r\nItem1=b\r\nItem2=c\r\n");
  TStringList back;
  ini.ReadStrings("L", "Item", &back);
  EXPECT_EQ(back.Text(), list.Text());
}

TEST_F(IniFixture, ListsEraseTheSectionAndStopAtTheFirstEmptyValue) {
  ini.SetTarget(itMemIniFile);
  TStringList list;
  for (int i = 0; i < 20; ++i) list.Add("v" + IntToStr(i));
  ini.WriteString("L", "Old", "gone");
  ini.WriteStrings("L", "Item", &list);
  TStringList keys;
  ini.ReadSection("L", &keys);
  // Twenty strings were offered, but the default limit is 16 entries, numbered 0 to 15. `Old`
  // would have made it 17.
  ASSERT_EQ(keys.Count(), 16);
  EXPECT_EQ(keys.Get(0), "Item0");
  EXPECT_EQ(keys.Get(15), "Item15");
  // Reading takes an empty value as the end of the list, so a gap at index 5 gives back only `v0`
  // to `v4`, although more strings follow it.
  list.Put(5, "");
  ini.WriteStrings("L", "Item", &list);
  TStringList back;
  ini.ReadStrings("L", "Item", &back);
  EXPECT_EQ(back.Count(), 5);

  // Letter counters run from A to Z, so 30 is cut to 26. The limit holds in either order: here it
  // is lowered when letters are switched on, and below 27 is cut while they are on.
  ini.SetMaxEntries(30);
  ini.SetAlphaCounter(true);
  EXPECT_EQ(ini.MaxEntries(), 26);
  // Fills the gap again, since it would end the later read after five entries.
  list.Put(5, "v5");
  for (int i = 0; i < 10; ++i) list.Add("w");
  ini.WriteStrings("L", "Item", &list);
  ini.ReadSection("L", &keys);
  ASSERT_EQ(keys.Count(), 26);
  EXPECT_EQ(keys.Get(25), "ItemZ");
  ini.SetMaxEntries(27);
  EXPECT_EQ(ini.MaxEntries(), 26);
  // A longer list asked for by hand still ends at Z (no "[", "\\" ... keys).
  for (int i = 0; i < 20; ++i) list.Add("x");
  ini.WriteStringsExt("L", "Item", &list, 40);
  ini.ReadSection("L", &keys);
  ASSERT_EQ(keys.Count(), 26);
  EXPECT_EQ(keys.Get(25), "ItemZ");
  // `back` still holds five strings from the earlier read, so a count of 26 also shows that
  // reading replaces the list's contents.
  ini.ReadStringsExt("L", "Item", &back, 40);
  EXPECT_EQ(back.Count(), 26);
}

TEST_F(IniFixture, ScrambledValuesRoundTripOrAreRefused) {
  // The keyed scrambler's bytes, worked out by hand: "abc" with 48213 gives DD 43 20.
  EXPECT_EQ(KWOAnsiEncode("abc", 48213), AnsiString("\xDD\x43\x20", 3));
  for (TKWOIniTarget target : {itIniFile, itMemIniFile, itRegistry}) {
    // The same store settings run against each target, so scrambling has to behave alike in a
    // file, in memory and in the registry.
    TKWOIniCtrl c(nullptr);
    c.IniPrefix = ppFixed;
    c.SetIniFile(dir.File("scrambled"));
    c.SetTarget(target);
    c.Encoded = true;
    // Every byte value round-trips as 6-bit text.
    c.CryptMode = icmTextKey;
    std::string all;
    // The string starts at byte 1, so it holds 255 characters and no zero.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    c.WriteString("S", "All", AnsiString(all));
    EXPECT_EQ(c.ReadString("S", "All", "").Bytes(), all) << target;
    // The default comes back as given. Were it unscrambled like a stored value, `abc` would turn
    // into other bytes.
    EXPECT_EQ(c.ReadString("S", "Missing", "abc"), "abc");
    // "abc" scrambles to bytes with a blank at the end: kept (written in quotes).
    c.CryptMode = icmKey;
    c.WriteString("S", "Abc", "abc");
    EXPECT_EQ(c.ReadString("S", "Abc", ""), "abc") << target;
    EXPECT_EQ(c.ReadString("S", "Missing", "abc"), "abc");
    // A value whose scrambled bytes hold a line break or a zero cannot be stored as it is.
    for (int b = 0; b < 256; ++b) {
      const AnsiString one(static_cast<char>(b));
      const AnsiString stored = KWOAnsiEncode(one, 48213);
      // `AnsiString` is indexed from 1, so this is the first and only byte. The scrambled byte
      // decides, not the plain one: a plain line break may be storable while some harmless letter
      // is not.
      if (stored[1] == '\n' || stored[1] == '\r' || stored[1] == '\0') {
        EXPECT_THROW(c.WriteString("S", "Bad", one), EIniFileException) << b;
      } else {
        c.WriteString("S", "One", one);
        EXPECT_EQ(c.ReadString("S", "One", ""), one) << b;
      }
    }
  }
}

// Each kind of value is written as text and read back, then texts that do not parse are tried. A
// missing key gives the default, but a key with malformed text raises `EConvertError` and does not
// fall back to it.
TEST_F(IniFixture, TypedValuesRoundTripAndMalformedTextRaises) {
  ini.SetTarget(itIniFile);
  ini.WriteFloat("T", "F", 2.5);
  EXPECT_EQ(ini.ReadFloat("T", "F", 0), 2.5);
  EXPECT_EQ(ini.ReadFloat("T", "Missing", 1.25), 1.25);
  ini.WriteColor("T", "C", clRed);
  EXPECT_EQ(ini.ReadColor("T", "C", clBlack), clRed);
  ini.WritePoint("T", "P", TPoint{3, -4});
  EXPECT_EQ(ini.ReadPoint("T", "P", {}), (TPoint{3, -4}));
  ini.WriteRect("T", "R", TRect(1, 2, 3, 4));
  EXPECT_EQ(ini.ReadRect("T", "R", {}), TRect(1, 2, 3, 4));
  // The four flags alternate, so a mix-up of two neighbours would make the comparison fail.
  TKWOFontText font{"Tahoma", 9, clNavy, true, false, true, false};
  ini.WriteFont("T", "Font", font);
  TKWOFontText back;
  EXPECT_TRUE(ini.ReadFont("T", "Font", back));
  EXPECT_EQ(back, font);
  EXPECT_FALSE(ini.ReadFont("T", "NoFont", back));
  ini.WriteDateTime("T", "DT", EncodeDate(2025, 3, 7) + EncodeTime(9, 5, 4, 0));
  EXPECT_DOUBLE_EQ(ini.ReadDateTime("T", "DT", 0), EncodeDate(2025, 3, 7) + EncodeTime(9, 5, 4, 0));
  // Written as text to show that `ReadDate` accepts dashes and takes the day first: 24 is the day
  // and 12 the month.
  ini.WriteString("T", "D", "24-12-2025");
  EXPECT_EQ(ini.ReadDate("T", "D", 0), EncodeDate(2025, 12, 24));
  ini.WriteInteger("T", "I", -7);
  ini.WriteBool("T", "B", true);
  EXPECT_EQ(ini.ReadInteger("T", "I", 0), -7);
  EXPECT_TRUE(ini.ReadBool("T", "B", false));

  // Hand-edited values.
  struct Bad {
    const char* text;
    // Each reader looks at the same key `X`, which the loop fills with the row's text just before
    // the call.
    std::function<void()> read;
  } bad[] = {
      {"1,5", [&] { ini.ReadFloat("T", "X", 0); }},       {"31.02.2025", [&] { ini.ReadDate("T", "X", 0); }},
      {"clNoSuch", [&] { ini.ReadColor("T", "X", 0); }},   {"1;2;3", [&] { ini.ReadPoint("T", "X", {}); }},
      {"a,b,c,d", [&] { ini.ReadRect("T", "X", {}); }},    {"25:61", [&] { ini.ReadTime("T", "X", 0); }},
  };
  for (const Bad& b : bad) {
    ini.WriteString("T", "X", b.text);
    EXPECT_THROW(b.read(), EConvertError) << b.text;
  }
  // The file holds the values as text.
  EXPECT_NE(FileContents(dir.FilePath("store.INI")).find("[T]\r\nF=2.5\r\n"), std::string::npos);
}

TEST_F(IniFixture, MemoryTargetIsLostUnlessSaved) {
  ini.SetTarget(itMemIniFile);
  ini.WriteString("M", "K", "v");
  EXPECT_EQ(ini.ReadString("M", "K", ""), "v");
  // Leaving the memory target neither writes the file nor hands the values over, so the INI target
  // starts without the key.
  ini.SetTarget(itIniFile);
  EXPECT_FALSE(std::filesystem::exists(dir.FilePath("store.INI")));
  EXPECT_EQ(ini.ReadString("M", "K", "none"), "none");
  ini.SetTarget(itMemIniFile);
  ini.WriteString("M", "K", "kept");
  ini.Save();
  // `Clear` empties only the memory copy. The saved file is untouched, and `Load` brings `kept`
  // back from it.
  ini.Clear();
  EXPECT_EQ(ini.ReadString("M", "K", "none"), "none");
  ini.Load();
  EXPECT_EQ(ini.ReadString("M", "K", ""), "kept");
}

TEST_F(IniFixture, AnUnreadableFileLeavesTheMemoryTargetAsItWas) {
  // A folder where the file should be: it cannot be read.
  std::filesystem::create_directory(dir.FilePath("store.INI"));
  // A failed switch must change nothing: the old target stays and no memory file is left behind.
  EXPECT_THROW(ini.SetTarget(itMemIniFile), EFOpenError);
  EXPECT_EQ(ini.Target(), itAuto);
  EXPECT_EQ(ini.MemIniFile(), nullptr);
  std::filesystem::remove(dir.FilePath("store.INI"));
  ini.SetTarget(itMemIniFile);
  ini.WriteString("M", "K", "unsaved");
  std::filesystem::create_directory(dir.FilePath("store.INI"));
  // The values held in memory may be replaced only after the file has been read, otherwise a
  // failing `Load` would lose the unsaved ones.
  EXPECT_THROW(ini.Load(), EFOpenError);
  EXPECT_EQ(ini.ReadString("M", "K", ""), "unsaved");
}

TEST(MemIniFile, NormalizeAndRenameSection) {
  TKWOMemIniFile mem("unused.ini");
  TStringList lines;
  lines.SetText("[A] ; note\r\n  key = value ; c \r\nplain ;x\r\n[B]\r\n");
  mem.SetStrings(&lines);
  // Text from the semicolon on is cut, and blanks around section names, key names and plain lines
  // are trimmed. With `false` the value keeps its own blanks: `  key = value ; c ` becomes `key=
  // value ` with one on each side. The later call with `true` trims those too.
  mem.Normalize(";", false);
  mem.GetStrings(&lines);
  EXPECT_EQ(lines.Get(0), "[A]");
  EXPECT_EQ(lines.Get(1), "key= value ");
  EXPECT_EQ(lines.Get(2), "plain");
  mem.Normalize(";", true);
  mem.GetStrings(&lines);
  EXPECT_EQ(lines.Get(1), "key=value");
  // The old name is matched without regard to case, so `b` finds `[B]`. Renaming a section that
  // does not exist adds none.
  mem.RenameSection("b", "C");
  EXPECT_TRUE(mem.SectionExists("C"));
  EXPECT_FALSE(mem.SectionExists("B"));
  mem.RenameSection("missing", "D");
  EXPECT_FALSE(mem.SectionExists("D"));
}

TEST_F(IniFixture, RegistryReadsAndQueriesOpenReadOnly) {
  // No target is set, so the automatic one applies and these calls go to the registry. None of
  // them may open it for writing or create a key.
  ini.ReadString("S", "K", "");
  ini.SectionExists("S");
  ini.ValueExists("S", "K");
  TStringList list;
  ini.ReadSections(&list);
  EXPECT_EQ(FakeRegistry::writes, 0);
  EXPECT_TRUE(FakeRegistry::docs.empty());
  ini.WriteString("S", "K", "v");
  EXPECT_EQ(FakeRegistry::writes, 1);
  EXPECT_EQ(ini.ReadString("S", "K", ""), "v");
}

KESTRUM_ENUM(TShade, shLight, shDark)

// An object with published properties of each kind.
class Settings : public TComponent {
  KESTRUM_CLASS(Settings, TComponent)
public:
  explicit Settings(TComponent* owner) : TComponent(owner) {}
  // Equal to the default declared in `Publish`, so a fresh object has nothing to save for it.
  int Count = 5;
  double Scale = 0;
  AnsiString Label;
  int Hidden = 1;
  TShade Shade = shLight;
  TSet<TShade> Shades;
};

// Declares what is saved, in the order it is written. A property equal to its `Default` is
// skipped, and `Stored(false)` keeps `Hidden` out. `Scale` and `Label` declare no default, yet
// zero and the empty string are skipped for them as well.
void Settings::Publish(TPublisher<Settings>& p) {
  p.Property("Count", &Settings::Count).Default(5);
  p.Property("Scale", &Settings::Scale);
  p.Property("Label", &Settings::Label);
  p.Property("Hidden", &Settings::Hidden).Stored(false);
  p.Property("Shade", &Settings::Shade).Default(shLight);
  p.Property("Shades", &Settings::Shades).Default(TSet<TShade>{});
}

TEST_F(IniFixture, ObjectPropertiesSkipDefaultsAndDeleteKeysSetBackToThem) {
  TMemIniFile mem(dir.File("objects.ini"));
  Settings s(nullptr);
  s.Count = 9;
  s.Scale = 1.5;
  s.Label = "x";
  KWOSaveObjectProperties(&mem, "O", &s);
  TStringList values;
  mem.ReadSectionValues("O", &values);
  EXPECT_EQ(values.Text(), "Count=9\r\nScale=1.5\r\nLabel=x\r\n");
  // Setting a value back to its default must delete the key. If `Count=9` stayed in the section,
  // the next load would bring the old number back.
  s.Count = 5;
  s.Scale = 0;
  s.Label = "";
  KWOSaveObjectProperties(&mem, "O", &s);
  mem.ReadSectionValues("O", &values);
  EXPECT_EQ(values.Count(), 0);
  mem.WriteString("O", "Count", "12");
  mem.WriteString("O", "Label", "y");
  KWOLoadObjectProperties(&mem, "O", &s);
  EXPECT_EQ(s.Count, 12);
  EXPECT_EQ(s.Label, "y");
  // Hand-edited numbers that are no value of the property's type leave it as it is.
  struct Row {
    const char *shade, *shades;
    TShade wantShade;
    unsigned wantShades;
  } rows[] = {{"1", "3", shDark, 3}, {"2", "4", shDark, 3}, {"-1", "-1", shDark, 3}, {"0", "1", shLight, 1}};
  for (const Row& r : rows) {
    mem.WriteString("O", "Shade", r.shade);
    mem.WriteString("O", "Shades", r.shades);
    KWOLoadObjectProperties(&mem, "O", &s);
    EXPECT_EQ(s.Shade, r.wantShade) << r.shade;
    EXPECT_EQ(s.Shades.Bits(), r.wantShades) << r.shades;
  }
  // Through the store: always the registry.
  ini.WriteObject("Obj", &s);
  Settings t(nullptr);
  ini.ReadObject("Obj", &t);
  EXPECT_EQ(t.Count, 12);
}

// A form file places a store and sets its published settings; what keeps its default is not written.
TEST(IniCtrlForm, PublishesItsSettings) {
  // The reader finds the class by the name in the text, so it has to be registered first.
  RegisterClass(TKWOIniCtrl::StaticClass());
  // The properties stand in the order in which the store writes them, because the whole text is
  // compared again after writing. `MaxEntries` is below 26, so `AlphaCounter` does not cut it.
  const char* text =
      "object Store: TKWOIniCtrl\r\n"
      "  Common = False\r\n"
      "  IniFile = 'settings.ini'\r\n"
      "  User = 'anna'\r\n"
      "  IniPrefix = ppProgram\r\n"
      "  RegRoot = rpLocalMachine\r\n"
      "  RegPath = 'Software\\Kestrum'\r\n"
      "  AlphaCounter = True\r\n"
      "  MaxEntries = 20\r\n"
      "  Target = itIniFile\r\n"
      "  EncKey = 7\r\n"
      "  Encoded = True\r\n"
      "  CryptMode = icmTextKey\r\n"
      "end\r\n";
  std::unique_ptr<TComponent> root(ReadComponentText(text, nullptr));
  auto* ini = dynamic_cast<TKWOIniCtrl*>(root.get());
  ASSERT_NE(ini, nullptr);
  EXPECT_FALSE(ini->Common);
  // `IniFile` gives the name as it was set; the program prefix is not part of it.
  EXPECT_EQ(ini->IniFile(), "settings.ini");
  EXPECT_EQ(ini->User, "anna");
  EXPECT_EQ(ini->IniPrefix, ppProgram);
  EXPECT_EQ(ini->RegRoot, rpLocalMachine);
  EXPECT_EQ(ini->RegPath, "Software\\Kestrum");
  EXPECT_TRUE(ini->AlphaCounter());
  EXPECT_EQ(ini->MaxEntries(), 20);
  EXPECT_EQ(ini->Target(), itIniFile);
  EXPECT_EQ(ini->EncKey, 7);
  EXPECT_TRUE(ini->Encoded);
  EXPECT_EQ(ini->CryptMode, icmTextKey);
  EXPECT_EQ(WriteComponentText(ini), text);
  TKWOIniCtrl plain(nullptr);
  plain.SetName("Plain");
  EXPECT_EQ(WriteComponentText(&plain), "object Plain: TKWOIniCtrl\r\nend\r\n");
  // The events are published although the plain store's text shows none of them.
  for (const char* event : {"OnEncodeString", "OnDecodeString"})
    EXPECT_NE(TKWOIniCtrl::StaticClass()->FindProperty(event), nullptr) << event;
  EXPECT_EQ(TKWOIniCtrl::StaticClass()->FindProperty("Section"), nullptr);
}

}  // namespace
