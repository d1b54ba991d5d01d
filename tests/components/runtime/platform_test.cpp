/*
 * Compares the runtime's rules with tables of fixed inputs: system classification, path
 * shortening, URL completion, window placement, file open modes and the start and end order of
 * units. Where a rule depends on what the system reports, the test builds that report as a plain
 * value, so one machine can cover many systems. Some tests change state shared by the whole
 * process, namely the classification flags and the function that opens URLs, and put it back when
 * they finish.
 */
#include "components/runtime/KWOFileStream.h"
#include "components/runtime/KWOShell.h"
#include "components/runtime/KWOSysInfo.h"
#include "components/runtime/KWOUnits.h"
#include "components/runtime/KWOUtils.h"

#include "tests/classlib/core/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ---- the classification ----

TEST(SysInfo, ClassificationTable) {
  struct Row {
    TKWOOSVersion v;
    TKWOSysPlatform platform;
    const char* flags;  // the flags set, by their letters below
  };
  // Letters: N NT, 2 2000, A advanced server, X XP, H home, P prof, S XP server, E .NET server,
  // T tablet, M media center, 3 SP3, 2' -> 'q' SP2, V Vista, 7, 8, x extension, n NTUp, w 2000Up,
  // u XPUp, s 2003Up, p XPSP2Up, v VistaUp, 9 7Up, 0 8Up, a 95, b 98, c ME.
  auto flagText = [](const TKWOSysFlags& f) {
    std::string s;
    // The letters come out in the order of this table, while the rows list theirs freely; both
    // strings are sorted before they are compared.
    const std::pair<bool, char> all[] = {
        {f.WindowsNT, 'N'},     {f.Windows2000, '2'},   {f.Windows2000AdvancedServer, 'A'},
        {f.WindowsXP, 'X'},     {f.WindowsXPHome, 'H'}, {f.WindowsXPProf, 'P'},
        {f.WindowsXPServer, 'S'}, {f.NETServer, 'E'},   {f.WindowsXPTabletEdition, 'T'},
        {f.WindowXPMediaCenterEdition, 'M'}, {f.WindowsXPSP3, '3'}, {f.WindowsXPSP2, 'q'},
        {f.WindowsVista, 'V'},  {f.Windows7, '7'},      {f.Windows8, '8'},
        {f.WindowsExtension, 'x'}, {f.WindowsNTUp, 'n'}, {f.Windows2000Up, 'w'},
        {f.WindowsXPUp, 'u'},   {f.Windows2003Up, 's'}, {f.WindowsXPSP2Up, 'p'},
        {f.WindowsVistaUp, 'v'}, {f.WindowsWindows7Up, '9'}, {f.WindowsWindows8Up, '0'},
        {f.Windows95, 'a'},     {f.Windows98, 'b'},     {f.WindowsME, 'c'}};
    for (auto [on, c] : all)
      if (on) s += c;
    return s;
  };
  // PlatformId is left at its default, which the rows expect to be classified as NT. Product type
  // 1 stands for a workstation; the server rows pass 3.
  auto nt = [](std::uint32_t major, std::uint32_t minor, const char* sp = "", std::uint16_t suite = 0,
               std::uint8_t product = 1) {
    TKWOOSVersion v;
    v.Major = major;
    v.Minor = minor;
    v.ServicePack = sp;
    v.SuiteMask = suite;
    v.ProductType = product;
    return v;
  };
  auto nine = [](std::uint32_t minor, bool ext) {
    TKWOOSVersion v;
    v.PlatformId = 1;
    v.Major = 4;
    v.Minor = minor;
    v.Extension9x = ext;
    return v;
  };
  TKWOOSVersion tablet = nt(5, 1);
  tablet.TabletPC = true;
  TKWOOSVersion media = nt(5, 1);
  // Both marks are set here, and the expected letters hold M without T: the media center mark wins
  // over the tablet mark.
  media.MediaCenter = true;
  media.TabletPC = true;
  // The "Up" flags add up with the version: 5.0 sets n and w, 6.2 sets them all. They follow the
  // version and not the service pack text, so 5.2 with an empty text has p but no q. For 0x0300
  // against 0x0100 the bit 0x0200 decides between H and P. Version 10.0 matches no named system,
  // so it keeps the platform pfWinNT and yet has the full row of "Up" flags.
  const Row rows[] = {
      {nine(0, false), pfWin95, "a"},
      {nine(10, true), pfWin98, "bx"},
      {nine(90, false), pfWinME, "c"},
      {nt(3, 51), pfWinNT, "Nxn"},
      {nt(4, 0), pfWinNT, "Nxn"},
      {nt(5, 0, "", kKWOSuiteEnterprise, 3), pfWin2K, "N2Axnw"},
      {nt(5, 1, "Service Pack 2"), pfWinXP, "NXPqxnwup"},
      {nt(5, 1, "Service Pack 3", kKWOSuitePersonal), pfWinXP, "NXH3qxnwup"},
      // The suite masks XP Home and Professional report; 3 (small business, enterprise) is no Home.
      {nt(5, 1, "", 0x0300), pfWinXP, "NXHxnwu"},
      {nt(5, 1, "", 0x0100), pfWinXP, "NXPxnwu"},
      {nt(5, 1, "", 3), pfWinXP, "NXPxnwu"},
      {tablet, pfWinXP, "NXTxnwu"},
      {media, pfWinXP, "NXMxnwu"},
      {nt(5, 2, "", kKWOSuiteEnterprise, 3), pfWin2003Server, "NXSExnwusp"},
      {nt(6, 0), pfWinVista, "NVxnwusvp"},
      {nt(6, 0, "", 0, 3), pfWin2008server, "NVxnwusvp"},
      {nt(6, 1, "Service Pack 1"), pfWin7, "N7xnwuspv9"},
      {nt(6, 1, "", 0, 3), pfWin2008R2Server, "N7xnwuspv9"},
      {nt(6, 2), pfWin8, "N8xnwuspv90"},
      {nt(6, 3, "", 0, 3), pfWin2012Server, "N8xnwuspv90"},
      {nt(10, 0), pfWinNT, "Nxnwuspv90"},
  };
  for (const Row& r : rows) {
    const TKWOSysFlags f = KWOClassifySystem(r.v);
    EXPECT_EQ(f.Platform, r.platform) << r.v.Major << "." << r.v.Minor;
    std::string want = r.flags, got = flagText(f);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << r.v.Major << "." << r.v.Minor << " " << r.v.ServicePack.Bytes();
  }
  // Applying a classification copies it into the process-wide KWOSI flags that the following calls
  // read.
  KWOSIApplyClassification(KWOClassifySystem(nt(6, 1)));
  EXPECT_EQ(KWOSIPlatformStr(), "Windows 7");
  EXPECT_TRUE(KWOSIWindowsVistaUp);
  EXPECT_FALSE(KWOSIWindowsWindows8Up);
  // Back to empty flags, so that later tests do not run as if on Windows 7.
  KWOSIApplyClassification(TKWOSysFlags{});
}

TEST(SysInfo, TablesAndNumbers) {
  // The sizes go in steps and not by plain scaling: at 120 ppi the large icon stays 32, where 32 *
  // 120 / 96 would give 40, and the small one stops at 24 from 144 ppi on.
  struct Dpi {
    int ppi, large, small;
  } dpis[] = {{96, 32, 16}, {120, 32, 20}, {144, 48, 24}, {192, 64, 24}};
  for (const Dpi& d : dpis) {
    EXPECT_EQ(KWOSIDPIAwareIconSizeAt(d.ppi), d.large) << d.ppi;
    EXPECT_EQ(KWOSIDPIAwareSmallIconSizeAt(d.ppi), d.small) << d.ppi;
  }
  // The digits of the minor number go behind the decimal point, so 51 is divided by 100 and 1 by
  // 10; dividing 51 by 10 would turn 3.51 into 8.1.
  EXPECT_DOUBLE_EQ(KWOSIVersionNrOf(5, 1), 5.1);
  EXPECT_DOUBLE_EQ(KWOSIVersionNrOf(6, 2), 6.2);
  EXPECT_DOUBLE_EQ(KWOSIVersionNrOf(3, 51), 3.51);
  EXPECT_DOUBLE_EQ(KWOSIVersionNrOf(10, 0), 10.0);
  EXPECT_EQ(KWOSIProcessorTypeName(586), "Intel Pentium");
  EXPECT_EQ(KWOSIProcessorTypeName(3000), "Mips R3000");
  // A processor number without a name comes back as its own digits, while an unknown drive type
  // below gets a fixed text.
  EXPECT_EQ(KWOSIProcessorTypeName(8664), "8664");
  EXPECT_EQ(KWOSIDriveTypeName(3), "fixed drive");
  EXPECT_EQ(KWOSIDriveTypeName(9), "(Unknown)");
  EXPECT_EQ(KWOSIInfoToString(itUser), "Username");
  EXPECT_EQ(KWOSIInfoToString(itPlatform32), "Platform");
  EXPECT_EQ(KWOSIInfoToString(itCPUSpeed), "CPU Speed");
  EXPECT_EQ(KWOSIInfoToString(itLastBootTime), "");
  EXPECT_EQ(KWOSIIntegerText(4096, 1024), "4");
  // A divisor of 0 means no division, so the number is written as it is.
  EXPECT_EQ(KWOSIIntegerText(4096, 0), "4096");
  EXPECT_THROW(KWOPlatformNotImplemented(), EKWOPlatformNotImplemented);
}

// ---- paths and URLs ----

TEST(Shell, ShrunkFileNames) {
  // The full path of the second row has 20 characters and fits 20. At 19 the leading folders give
  // way to "...", which leaves 18; at 16 "cc" goes too, leaving 15; at 12 the drive goes as well.
  // The file name itself is not cut, so a result can be longer than the limit, as in the rows with
  // 5.
  struct Row {
    const char* name;
    int max;
    const char* shrunk;
  } rows[] = {
      {"C:\\a\\b\\file.txt", 100, "C:\\a\\b\\file.txt"},
      {"C:\\aa\\bb\\cc\\file.txt", 20, "C:\\aa\\bb\\cc\\file.txt"},
      {"C:\\aa\\bb\\cc\\file.txt", 19, "C:\\...\\cc\\file.txt"},
      {"C:\\aa\\bb\\cc\\file.txt", 16, "C:\\...\\file.txt"},
      {"C:\\aa\\bb\\cc\\file.txt", 12, "...\\file.txt"},
      {"\\\\srv\\share\\dir\\f.txt", 14, "\\...\\dir\\f.txt"},
      {"C:\\dir\\a-very-long-file-name.txt", 5, "...\\a-very-long-file-name.txt"},  // ends
      {"a-very-long-file-name.txt", 5, "a-very-long-file-name.txt"},
      {"C:a-long-name.txt", 5, "a-long-name.txt"},
  };
  for (const Row& r : rows) EXPECT_EQ(KWOShrunkFileName(r.name, r.max).Bytes(), r.shrunk) << r.name;
}

TEST(Shell, UrlsAreCompletedAndProgramsRefused) {
  // Static, so that the opener below can use it without a capture.
  static std::vector<UnicodeString> opened;
  // The replacement records the text and starts nothing. The call returns the opener it replaces,
  // which is set again at the end.
  const TKWOShellOpen previous = KWOSetShellOpen([](const UnicodeString& t) {
    opened.push_back(t);
    return true;
  });
  // A missing scheme is filled in from the start of the text or from an "@", and noHttp turns off
  // the http prefix. The program check goes by the ending of a local path or file: URL, whatever
  // its case and despite trailing blanks; a web address ending in .exe is still opened.
  struct Row {
    const char16_t* url;
    bool noHttp;
    const char16_t* opens;  // null: refused
  } rows[] = {
      {u"www.example.org", false, u"http://www.example.org"},
      {u"www.example.org", true, u"www.example.org"},
      {u"ftp.example.org", false, u"ftp://ftp.example.org"},
      {u"me@example.org", false, u"mailto:me@example.org"},
      {u"https://example.org/a.exe", false, u"https://example.org/a.exe"},
      {u"C:\\docs\\report.pdf", false, u"C:\\docs\\report.pdf"},
      {u"C:\\Windows\\system32\\calc.exe", false, nullptr},
      {u"C:\\x\\run.BAT  ", false, nullptr},
      {u"file:///C:/x/setup.msi", false, nullptr},
      {u"shell:startup", false, nullptr},
      {u"", false, nullptr},
  };
  for (const Row& r : rows) {
    opened.clear();
    const bool ok = KWOFireURL(UnicodeString(r.url), r.noHttp);
    EXPECT_EQ(ok, r.opens != nullptr) << UnicodeString(r.url).ToUtf8();
    if (r.opens) {
      // Stops the test before opened[0] is read from an empty list.
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], UnicodeString(r.opens));
    }
  }
  opened.clear();
  EXPECT_TRUE(KWOMailTo(u"me@example.org", u"hi"));
  EXPECT_EQ(opened.at(0), UnicodeString(u"mailto:me@example.org?subject=hi"));
  // KWOExecute runs what its caller names, a program included.
  opened.clear();
  EXPECT_TRUE(KWOExecute(u"D:\\tool.exe"));
  EXPECT_EQ(opened.at(0), UnicodeString(u"D:\\tool.exe"));
  EXPECT_FALSE(KWOExecute(u""));
  KWOSetShellOpen(previous);
}

TEST(Shell, FoldersAndPrefixes) {
  // The results are the shell's own folder numbers (CSIDL), such as 0x14 for the fonts folder. -1
  // marks a folder that has none.
  EXPECT_EQ(KWOSystemFolderID(sfDesktop), 0x00);
  EXPECT_EQ(KWOSystemFolderID(sfInternet), 0x01);
  EXPECT_EQ(KWOSystemFolderID(sfFonts), 0x14);
  EXPECT_EQ(KWOSystemFolderID(sfSystem), 0x25);
  EXPECT_EQ(KWOSystemFolderID(sfCustomFolder), -1);
  // The enumerator's position is not its folder number: sfCustomFolder stands at 46 and maps to
  // -1.
  EXPECT_EQ(static_cast<int>(sfCustomFolder), 46);
  TKWORootFolder folder = sfDesktop;
  EXPECT_TRUE(KWORootFolderByName("sfAppData", folder));
  EXPECT_EQ(folder, sfAppData);
  // The custom folder cannot be reached by name, and a name that is merely part of a longer text
  // does not match either.
  EXPECT_FALSE(KWORootFolderByName("sfCustomFolder", folder));
  EXPECT_FALSE(KWORootFolderByName("C:\\sfDesktop", folder));
  // A fixed path has no prefix, and asking for a delimiter does not add a lone one.
  EXPECT_EQ(KWOCreatePathPrefix(ppFixed, true), "");
  const AnsiString program = KWOCreatePathPrefix(ppProgram, false);
  EXPECT_FALSE(program.IsEmpty());
  // AnsiString counts from 1, so the index Length() is the last character.
  EXPECT_NE(program[program.Length()], PathDelim);
  EXPECT_EQ(KWOCreatePathPrefix(ppProgram, true), program + PathDelim);
  EXPECT_EQ(KWOExtractFileName("C:\\dir\\prog.exe"), "prog");
}

// ---- utilities ----

TEST(Utils, ClipboardFormatNames) {
  EXPECT_EQ(KWOStandardClipboardFormatName(15), "HDROP");
  EXPECT_EQ(KWOStandardClipboardFormatName(17), "");
  // Names are matched without regard to case; 0 means that no format has the name.
  EXPECT_EQ(KWOStandardClipboardFormat("unicodetext"), 13u);
  EXPECT_EQ(KWOStandardClipboardFormat("TEXT"), 1u);
  // Names that only a part of the lookup text holds name no format.
  EXPECT_EQ(KWOStandardClipboardFormat("TEXT:BITMAP"), 0u);
  EXPECT_EQ(KWOStandardClipboardFormat("EXT"), 0u);
  EXPECT_EQ(KWOStandardClipboardFormat(""), 0u);
}

TEST(Utils, TriangleLines) {
  using L = std::vector<TRect>;
  // Line i of a downward triangle runs from x + i to x + 2 * size - 1 - i with the right end
  // excluded, so size 3 gives widths of 5, 3 and 1.
  EXPECT_EQ(KWOTriangleLines(0, 0, 3, TKWOTriangleKind::Down), (L{{0, 0, 5, 0}, {1, 1, 4, 1}, {2, 2, 3, 2}}));
  // Pointing up, the tip lies at x + 1 and the widest line starts at x - 1, so the given x is not
  // the left edge of the shape.
  EXPECT_EQ(KWOTriangleLines(10, 20, 3, TKWOTriangleKind::Up), (L{{11, 20, 12, 20}, {10, 21, 13, 21}, {9, 22, 14, 22}}));
  // Sizes below 2 or above 15 give no lines.
  EXPECT_TRUE(KWOTriangleLines(0, 0, 1, TKWOTriangleKind::Down).empty());
  EXPECT_TRUE(KWOTriangleLines(0, 0, 16, TKWOTriangleKind::Up).empty());
  EXPECT_EQ(KWOTriangleLines(0, 0, 15, TKWOTriangleKind::Down).size(), 15u);
}

TEST(Utils, Placement) {
  const TRect monitor(0, 0, 1280, 768);
  // The free height is 768 - 100 = 668 and is divided by 2 plus the last argument: 668 / 2 = 334,
  // and with 1 it is 668 / 3 = 222. For -2 the divisor would be 0, and the plain centre is used
  // instead.
  EXPECT_EQ(KWOCenterWindowPos(monitor, 200, 100, 0), (TPoint{540, 334}));
  EXPECT_EQ(KWOCenterWindowPos(monitor, 200, 100, 1), (TPoint{540, 222}));
  EXPECT_EQ(KWOCenterWindowPos(monitor, 200, 100, -2), (TPoint{540, 334}));  // no division by zero
  // A window larger than the monitor would start at negative coordinates; both are raised to 0 so
  // its top left corner stays in view.
  EXPECT_EQ(KWOCenterWindowPos(monitor, 2000, 1000, 0), (TPoint{0, 0}));
  // Centred on the parent the child would start at 1050, 500 and end at 1350, 800. It is moved
  // back to 1280 - 300 = 980 and 768 - 300 = 468.
  EXPECT_EQ(KWOCenterChildPos(TRect(1100, 600, 1300, 700), 300, 300, monitor), (TPoint{980, 468}));
  // The top is raised from -450 to 0, while the left of -350 is kept although the monitor begins
  // at 0.
  EXPECT_EQ(KWOCenterChildPos(TRect(-500, -500, -100, -300), 100, 100, monitor), (TPoint{-350, 0}));
  // A 100 x 50 box in an area of 400 x 200 leaves 300 and 150 free. Centring adds half of that to
  // 100, giving 250 and 175; bpCustom leaves the box at the top left corner of the area.
  struct Row {
    TKWODlgPosition pos;
    TRect placed;
  } rows[] = {{bpCustom, {100, 100, 200, 150}},      {bpTopCenter, {250, 100, 350, 150}},
              {bpCenter, {250, 175, 350, 225}},      {bpBottomRight, {400, 250, 500, 300}},
              {bpCenterLeft, {100, 175, 200, 225}},  {bpBottomCenter, {250, 250, 350, 300}}};
  for (const Row& r : rows)
    EXPECT_EQ(KWOPlaceRect(100, 50, TRect(100, 100, 500, 300), r.pos, monitor), r.placed) << r.pos;
  // The corner of the area would put the box at 1300, 850; it is pulled back to 1280 - 100 and 768
  // - 50.
  EXPECT_EQ(KWOPlaceRect(100, 50, TRect(1250, 750, 1400, 900), bpBottomRight, monitor), TRect(1180, 718, 1280, 768));
  // For a box wider than the monitor the left limit has to win over the right one, which alone
  // would give 1280 - 2000 = -720.
  EXPECT_EQ(KWOPlaceRect(2000, 50, TRect(0, 0, 10, 10), bpCenter, monitor).Left, 0);
}

TEST(Utils, BreaksAndMargins) {
  // A lone line feed, a lone carriage return and a pair each become one pair; an existing pair is
  // not doubled.
  EXPECT_EQ(KWOConvertBreaksFormat(u"a\nb\rc\r\nd"), UnicodeString(u"a\r\nb\r\nc\r\nd"));
  TKWOMargins m(1, 2, 3, 4);
  int changes = 0;
  m.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
  // Index 0 already holds 1, so this raises no OnChange; the next call changes index 2, the right
  // margin, from 3 to 7 and raises the one that is counted.
  m.SetMargins(0, 1);
  m.SetMargins(2, 7);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(m.AsRect(), TRect(1, 2, 7, 4));
  TKWOMargins copy;
  copy.Assign(&m);
  EXPECT_EQ(copy.AsRect(), m.AsRect());
}

TEST(Utils, CustomColourListsKeepNameValueLines) {
  TempDir dir;
  TMemIniFile ini(dir.File("colours.ini"));  // saving writes the file
  TStringList list;
  // The line without an equals sign is dropped on the way through the INI file.
  list.SetText("Sky=$00FF8000\r\nno equals sign\r\nSea=clNavy\r\n");
  KWOSaveCustomColorList(&ini, "Colors", &list);
  TStringList back;
  // Loading has to clear the list first, or this entry would remain in front of the loaded ones.
  back.Add("stale");
  KWOLoadCustomColorList(&ini, "Colors", &back);
  EXPECT_EQ(back.Text(), "Sky=$00FF8000\r\nSea=clNavy\r\n");
  KWOLoadCustomColorList(nullptr, "Colors", &back);  // no INI object: nothing happens
  EXPECT_EQ(back.Count(), 2);
}

// ---- files ----

TEST(Files, OpenModes) {
  // The values of GENERIC_READ and GENERIC_WRITE in the Windows API.
  constexpr std::uint32_t R = 0x80000000u, W = 0x40000000u;
  // The low hex digit picks the access, 0 to 2, and the next one the sharing, 0 to 4. In 0x31 the
  // 1 means write and the 3 gives share 2. A digit beyond its range makes the mode invalid with
  // access and share 0, while 0xFFFF is taken as a whole and means create.
  struct Row {
    std::uint16_t mode;
    bool valid, create;
    std::uint32_t access, share;
  } rows[] = {
      {0x00, true, false, R, 0},      {0x01, true, false, W, 0},      {0x02, true, false, R | W, 0},
      {0x03, false, false, 0, 0},     {0x10, true, false, R, 0},      {0x20, true, false, R, 1},
      {0x31, true, false, W, 2},      {0x42, true, false, R | W, 3},  {0x50, false, false, 0, 0},
      {0xFFFF, true, true, R | W, 0},
  };
  for (const Row& r : rows) {
    const TKWOOpenMode m = KWOOpenModeOf(r.mode);
    EXPECT_EQ(m.Valid, r.valid) << r.mode;
    EXPECT_EQ(m.Create, r.create) << r.mode;
    EXPECT_EQ(m.Access, r.access) << r.mode;
    EXPECT_EQ(m.Share, r.share) << r.mode;
  }
}

// ---- start and end order ----

std::vector<std::string> steps;
// Starts and ends are logged to one shared list with + and -, so a single comparison covers both
// which functions ran and in what order.
void startA() { steps.push_back("+a"); }
void endA() { steps.push_back("-a"); }
void startB() { steps.push_back("+b"); }
void endB() { steps.push_back("-b"); }
// Throws before it logs anything, so a failed start leaves no trace of its own in the list.
void failC() { throw EInvalidOperation("c"); }

TEST(Units, StartInOrderEndInReverseOnce) {
  static const TKWOUnit units[] = {{"a", startA, endA}, {"b", startB, endB}};
  TKWOUnitList list(units);
  steps.clear();
  list.Start();
  // Starts are counted: the second runs no unit again, and the first End only lowers the count.
  // The units end when the count comes back to 0.
  list.Start();
  list.End();
  EXPECT_EQ(steps, (std::vector<std::string>{"+a", "+b"}));
  list.End();
  EXPECT_EQ(steps, (std::vector<std::string>{"+a", "+b", "-b", "-a"}));
  // One End too many has no effect; the count does not go below 0.
  list.End();
  EXPECT_EQ(list.UseCount(), 0);

  // The failing unit is paired with endA, so ending it by mistake would show as a second "-a" in
  // the list.
  static const TKWOUnit failing[] = {{"a", startA, endA}, {"b", startB, endB}, {"c", failC, endA}};
  TKWOUnitList broken(failing);
  steps.clear();
  // The units already started are ended in reverse before the exception reaches the caller, and
  // the use count returns to 0, so the failed start needs no matching End.
  EXPECT_THROW(broken.Start(), EInvalidOperation);
  EXPECT_EQ(steps, (std::vector<std::string>{"+a", "+b", "-b", "-a"}));
  EXPECT_EQ(broken.UseCount(), 0);
}

}  // namespace
