// The runtime's platform services under Windows (Wine): real windows, timers, the registry, the
// clipboard, GDI and a second process.
#include "classlib/core/WinApi.h"
#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/StdCtrls.h"
#include "classlib/visual/Timers.h"
#include "components/runtime/KWOApplicationWindows.h"
#include "components/runtime/KWOFileStream.h"
#include "components/runtime/KWOIniCtrlWindows.h"
#include "components/runtime/KWOShellWindows.h"
#include "components/runtime/KWOSysInfo.h"
#include "components/runtime/KWOUnicode.h"
#include "components/runtime/KWOUnits.h"
#include "components/runtime/KWOUtilsWindows.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Holds one use of the runtime for the whole test run. The tests below rely on it, as
// KWOApplication exists only between these two calls.
class RuntimeEnvironment : public ::testing::Environment {
public:
  void SetUp() override { KWOStartRuntime(); }
  void TearDown() override { KWOEndRuntime(); }
};
// Registered while globals are initialised, before the tests run. GoogleTest takes ownership of
// the object, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

// The process number in the name keeps two processes apart, and later calls in the same process
// give the same folder, created again if a test has removed it.
std::filesystem::path tempFolder() {
  wchar_t path[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, path);
  auto folder = std::filesystem::path(path) / ("kestrum-rt-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  return folder;
}

// On Windows wchar_t is a 16-bit unit like char16_t, which the cast relies on. The text is copied
// up to its terminating zero and then converted to the 8-bit string type.
AnsiString ansiPath(const std::filesystem::path& p) {
  return AnsiString(UnicodeString(std::u16string(reinterpret_cast<const char16_t*>(p.wstring().c_str()))));
}

// KWOWait must go on handling window messages while it waits: the timers below tick through
// messages and would stand still in a plain sleep.
void pump(int milliseconds) { KWOWait(static_cast<unsigned>(milliseconds)); }

// ---- start and end ----

TEST(Units, TheRuntimeStartsInItsOrderAndEndsInReverse) {
  std::vector<std::string> names;
  for (const TKWOUnit& unit : KWORuntimeUnits()) names.push_back(unit.Name);
  // The order matters in both directions, since units are started from the front of this list and
  // ended from its back.
  EXPECT_EQ(names, (std::vector<std::string>{"Kwosysin", "Kwoutils", "Kwoshutils", "Kwoclass"}));
  ASSERT_NE(KWOApplication, nullptr);
  EXPECT_TRUE(KWOMsimg32Bound());
  EXPECT_TRUE(KWOSIWindowsNT);
  KWOStartRuntime();  // a second user: nothing new
  TKWOApplication* first = KWOApplication;
  // Drops only the use added above. The one held by the test environment remains, so the
  // application object must still be the same.
  KWOEndRuntime();
  EXPECT_EQ(KWOApplication, first);
}

// ---- the classification and what the queries answer ----

TEST(SysInfo, TheFlagsFollowWhatTheSystemReports) {
  // Wine reports 6.1.7601 "Service Pack 1": Windows 7, or its server twin 2008 R2 when it gives the
  // server product type (the prefix has shown both). Every other version is the table test's.
  TKWOOSVersion v;
  ASSERT_TRUE(KWOGetOSVersionInfoEx(v));
  EXPECT_EQ(v.PlatformId, 2u);
  EXPECT_EQ(v.Major, 6u);
  EXPECT_EQ(v.Minor, 1u);
  EXPECT_EQ(v.Build, 7601u);
  EXPECT_EQ(v.ServicePack, "Service Pack 1");
  // Product type 1 is a workstation; the same version number with another type is the server twin.
  EXPECT_EQ(KWOSysPlatform, v.ProductType == 1 ? pfWin7 : pfWin2008R2Server);
  EXPECT_TRUE(KWOSIWindowsNT && KWOSIWindows7 && KWOSIWindowsXPUp && KWOSIWindowsVistaUp && KWOSIWindowsWindows7Up);
  EXPECT_FALSE(KWOSIWindowsXP || KWOSIWindowsVista || KWOSIWindows8 || KWOSIWindowsWindows8Up);
  EXPECT_EQ(KWOSIVersionStr(), "6.1");
  EXPECT_EQ(KWOSIVersionNr(), 6.1);
  EXPECT_GT(KWOSIColorDepth(), 0);
  EXPECT_GT(KWOSIMemTotal(), 0);
  EXPECT_LE(KWOSIMemFree(), KWOSIMemTotal());
  EXPECT_GT(KWOSIProcessorCount(), 0);
  EXPECT_EQ(KWOSIFreeSysRes(), 100);
  EXPECT_FALSE(KWOSIUserName().IsEmpty());
  EXPECT_EQ(GetSystemInfoString(itDOSVersion, 1, ""), "Win32");
  EXPECT_EQ(GetSystemInfoString(itMemSize, 0, ""), IntToStr(KWOSIMemTotal()));
  // These values depend on the machine, so they are printed for the reader and not compared.
  for (TKWOInfoType kind : {itUser, itComputerName32, itVersion, itBuildNr32, itColorDepth, itMemSize, itMemLoaded32,
                            itProcessorCont32, itProcessor32, itTempPath32, itReg_Owner32, itReg_Company32,
                            itPlatform32, itCPUSpeed, itTimeElapsedSinceBoot})
    std::printf("%-28s %s\n", KWOSIInfoToString(kind).c_str(), GetSystemInfoString(kind, 1, "").c_str());
  std::printf("font smoothing %d, ppi %d, icons %dx%d / %dx%d, check box %dx%d, elevated %d, language %s\n",
              KWOSIFontSmoothing(), KWOSILogPixelsX(), KWOSIIconWidth(), KWOSIIconHeight(), KWOSISmallIconWidth(),
              KWOSISmallIconHeight(), KWOApplication->CheckWidth(), KWOApplication->CheckHeight(), KWOIsElevated(),
              KWOSISystemDefaultLanguageName().c_str());
}

// ---- previous instance: a second process ----

TEST(PrevInstanceChild, Report) {
  // The second process's half of the test below. The variable carries the report's path because
  // the temporary folder is named after the process, and the child would work out a different one.
  char report[MAX_PATH] = {};
  // The call returns 0 when the variable does not exist, so an ordinary run skips this test.
  if (!GetEnvironmentVariableA("KESTRUM_PREV_REPORT", report, MAX_PATH)) GTEST_SKIP() << "runs as the second process";
  FILE* out = std::fopen(report, "w");
  ASSERT_NE(out, nullptr);
  // Two numbers with a blank between them, the form in which the first process reads them back.
  std::fprintf(out, "%d %llu", KWOApplication->PrevInstance() ? 1 : 0,
               static_cast<unsigned long long>(KWOApplication->PrevInstanceHandle()));
  std::fclose(out);
}

TEST(PrevInstance, ASecondProcessSeesTheFirstAndItsWindow) {
  // Must hold before the child starts: this process is the first and finds none before it.
  EXPECT_FALSE(KWOApplication->PrevInstance());
  const auto report = tempFolder() / "prev.txt";
  // Without this a report left by an earlier run could pass for the child's answer.
  std::filesystem::remove(report);
  // Set in this process because the child is created without an environment block of its own and
  // inherits this one.
  SetEnvironmentVariableW(L"KESTRUM_PREV_REPORT", report.wstring().c_str());
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // The quotes keep a path with blanks together as one argument, and the filter limits the child
  // to the reporting test.
  std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=PrevInstanceChild.Report";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to the command line it is given, so it gets the string's own buffer
  // and not a constant.
  ASSERT_TRUE(CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  // The child already has its copy. Removing the variable keeps PrevInstanceChild a skipped test
  // in this process.
  SetEnvironmentVariableW(L"KESTRUM_PREV_REPORT", nullptr);
  // The report is read only after the child has ended, when the file is written and closed. This
  // process stays alive meanwhile, so its window is there to be found.
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::ifstream in(report);
  // Both start at 0, so a report that is absent or empty fails the expectations below.
  int prev = 0;
  unsigned long long handle = 0;
  in >> prev >> handle;
  EXPECT_EQ(prev, 1);
  // The child must have found the very window of this process's Application, not just some earlier
  // instance.
  EXPECT_EQ(handle, static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(Application->Handle())));
}

// ---- timers ----

TEST(Timers, GlobalTimersTickThroughWindowTimerMessages) {
  // Declared before the timers whose handlers refer to them, so they are destroyed after the
  // timers.
  int global = 0, local = 0;
  TKWOTimer a(50, TNotifyEvent::FromFunction([&](TObject*) { ++global; }), true, tmGlobalTimer);
  TKWOTimer b(30, TNotifyEvent::FromFunction([&](TObject*) { ++local; }), true, tmNormal);
  // The pool has to be running as soon as one enabled global timer exists.
  EXPECT_TRUE(KWOApplication->TimerPool()->Active());
  // The loop ends at three ticks of both timers or after 60 seconds, so a slow machine delays the
  // test but does not fail it.
  const ULONGLONG start = GetTickCount64();
  while ((global < 3 || local < 3) && GetTickCount64() - start < 60000) pump(20);
  EXPECT_GE(global, 3);
  EXPECT_GE(local, 3);
  a.SetEnabled(false);
  const int stopped = global;
  // Four intervals of the 50 ms timer pass with messages being handled; a tick still waiting in
  // the queue must not reach the disabled timer either.
  pump(200);
  EXPECT_EQ(global, stopped);
}

TEST(Timers, AUtilityWindowGetsNoMessageAfterItGoes) {
  int messages = 0;
  bool destroyedSeen = false;
  HWND window = KWOAllocateHWND(TKWOWndMethod::FromFunction([&](TMessage& m) {
    ++messages;
    if (m.Msg == WM_DESTROY || m.Msg == WM_NCDESTROY) destroyedSeen = true;
    m.Result = 0;
  }));
  ASSERT_NE(window, nullptr);
  // The tool window style keeps such a window off the taskbar.
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
  // SendMessageW returns after the window has handled the message, so the count can be read at
  // once.
  SendMessageW(window, WM_USER + 1, 0, 0);
  // Taken right before the window goes, so whatever its destruction delivers would show as a
  // difference.
  const int before = messages;
  EXPECT_GE(before, 1);
  // The method has to be detached before the window is destroyed. Otherwise WM_DESTROY and
  // WM_NCDESTROY would still call it, possibly when the object behind it is already going away.
  KWODeallocateHWND(window);
  EXPECT_FALSE(destroyedSeen);
  EXPECT_EQ(messages, before);
  EXPECT_FALSE(IsWindow(window));

  // A method that raises: the exception stops at the window and goes to the application.
  AnsiString reported;
  // The thrown type is a standard exception, yet the handler receives an Exception with the same
  // text, so foreign exceptions are wrapped on the way.
  Application->OnException = TExceptionEvent::FromFunction([&](TObject*, Exception* e) { reported = e->Message(); });
  window = KWOAllocateHWND(TKWOWndMethod::FromFunction([](TMessage& m) {
    if (m.Msg == WM_USER + 2) throw std::runtime_error("from the method");
  }));
  // Returns normally: an exception must not travel through the system's frames between the window
  // procedure and this call.
  SendMessageW(window, WM_USER + 2, 0, 0);
  // Cleared because the handler refers to a local of this test.
  Application->OnException = nullptr;
  EXPECT_EQ(reported, "from the method");
  KWODeallocateHWND(window);
}

// ---- settings store ----

TEST(IniCtrl, IniFileWithCyrillicSectionsRoundTrips) {
  const auto folder = tempFolder();
  TKWOIniCtrl ini(nullptr);
  ini.SetTarget(itIniFile);
  ini.IniPrefix = ppFixed;
  ini.SetIniFile(ansiPath(folder / "store.ini"));
  // With Common off the user name becomes part of the section name, here "Модуль Z83.оператор",
  // which is the section the profile calls below ask for.
  ini.Common = false;
  ini.User = "оператор"_a;
  ini.WriteString("Модуль Z83"_a, "Имя"_a, "Значение ё"_a);
  ini.WriteInteger("Модуль Z83"_a, "N", 42);
  // Section and key are written here in other letter case than when they were stored; the lookup
  // must fold Cyrillic letters as well as Latin ones.
  EXPECT_EQ(ini.ReadString("МОДУЛЬ z83"_a, "имя"_a, ""), "Значение ё"_a);
  // The profile API of Windows reads the same file, byte for byte in 1251.
  char value[64] = {};
  // The full path is needed, since the profile functions look for a bare file name in the Windows
  // folder.
  GetPrivateProfileStringA(Utf8ToCp1251("Модуль Z83.оператор").c_str(), Utf8ToCp1251("Имя").c_str(), "", value,
                           sizeof value, (folder / "store.ini").string().c_str());
  EXPECT_EQ(std::string(value), Utf8ToCp1251("Значение ё"));
  EXPECT_EQ(GetPrivateProfileIntA(Utf8ToCp1251("Модуль Z83.оператор").c_str(), "N", 0,
                                  (folder / "store.ini").string().c_str()),
            42u);
  std::filesystem::remove_all(folder);
}

// Opens the key for reading and closes it again. RegOpenKeyExW does not create a missing key, so
// asking leaves the registry as it was.
bool keyExists(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST(IniCtrl, RegistryReadsCreateNoKeyAndWritesRoundTrip) {
  // The process number keeps the key of one run apart from that of another.
  const std::wstring base = L"Software\\KestrumTest" + std::to_wstring(GetCurrentProcessId());
  TKWOIniCtrl ini(nullptr);
  ini.RegPath = AnsiString(UnicodeString(std::u16string(base.begin(), base.end())));
  EXPECT_EQ(ini.ReadString("Grid", "Width", "none"), "none");
  EXPECT_FALSE(ini.SectionExists("Grid"));
  EXPECT_FALSE(ini.ValueExists("Grid", "Width"));
  TStringList sections;
  ini.ReadSections(&sections);
  // None of the queries above may have created the key: reading a setting that was never written
  // gives the default and leaves no trace.
  EXPECT_FALSE(keyExists(base));

  ini.WriteString("Grid", "Width", "сто"_a);
  ini.WriteInteger("Grid", "Count", 7);
  ini.WriteString("#ROOT", "Top", "t");
  EXPECT_TRUE(keyExists(base + L"\\Grid"));
  EXPECT_EQ(ini.ReadString("Grid", "Width", ""), "сто"_a);
  EXPECT_EQ(ini.ReadInteger("Grid", "Count", 0), 7);
  EXPECT_EQ(ini.ReadString("#ROOT", "Top", ""), "t");
  EXPECT_TRUE(ini.ValueExists("Grid", "Width"));
  EXPECT_FALSE(ini.ValueExists("Other", "Width"));
  // Asking for a value in an unknown section must not create that section, even though the base
  // key exists by now.
  EXPECT_FALSE(keyExists(base + L"\\Other"));
  // A hand-edited value of the wrong kind raises a conversion error when read.
  ini.WriteString("Grid", "Scale", "1,5");
  // The default of 0 stands in for a missing value, not for a text that is no number.
  EXPECT_THROW(ini.ReadFloat("Grid", "Scale", 0), EConvertError);
  // RegDeleteKeyW refuses a key that still has subkeys, so the tree is emptied first.
  RegDeleteTreeW(HKEY_CURRENT_USER, base.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, base.c_str());
}

TEST(IniCtrl, TheDefaultRegistryPathIsSoftwareAndTheTitle) {
  // The title belongs to the whole process and feeds the default path, so it is kept and set again
  // at the end.
  const AnsiString title = Application->Title();
  Application->SetTitle("Q717_Tolv");
  TKWOIniCtrl ini(nullptr);
  // With no RegPath assigned the path is built from the title and ends with a backslash.
  EXPECT_EQ(ini.GetRegPath(), "Software\\Q717_Tolv\\");
  EXPECT_EQ(ini.ActiveTarget(), itRegistry);
  Application->SetTitle(title);
}

// ---- drawing ----

// The pixels of a w x h bitmap that are not white, as rows of '#' and '.'.
std::vector<std::string> inkRows(TBitmap& bitmap, int w, int h, TColor ink) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x) {
      const TColor c = bitmap.Canvas()->Pixels(x, y) & 0xFFFFFF;
      // A third colour shows as '?', so a stray pixel fails the comparison and cannot pass for
      // background. The masks cut both values down to their three colour bytes.
      row += c == (ink & 0xFFFFFF) ? '#' : c == 0xFFFFFF ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(Drawing, TriangleMasks) {
  struct Row {
    int size;
    TKWOTriangleKind kind;
    std::vector<std::string> mask;
  } rows[] = {
      {2, TKWOTriangleKind::Down, {"...", ".##", "..#"}},
      {3, TKWOTriangleKind::Down, {".....", ".#####", "..###.", "...#.."}},
      {3, TKWOTriangleKind::Up, {"......", "...#..", "..###.", ".#####"}},
  };
  for (const Row& r : rows) {
    // The second line of the mask gives the bitmap's width. For size 2 that is 3, so the widest
    // line, three pixels from column 1, is clipped to the two that show.
    const int w = static_cast<int>(r.mask[1].size()), h = static_cast<int>(r.mask.size());
    TBitmap bitmap;
    bitmap.SetSize(w, h);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(TRect(0, 0, w, h));
    // An upward triangle starts its widest line one pixel left of the given x, so it is drawn at 2
    // to begin at column 1 like the downward one.
    KWODrawTriangle(bitmap.Canvas(), r.kind == TKWOTriangleKind::Up ? 2 : 1, 1, r.size, clRed, r.kind,
                    TKWOTriangleState::Enabled);
    std::vector<std::string> want = r.mask;
    // The lines in the table differ in length; filling them with background to the bitmap's width
    // makes them comparable.
    for (std::string& line : want) line.resize(static_cast<std::size_t>(w), '.');
    EXPECT_EQ(inkRows(bitmap, w, h, clRed), want) << r.size;
  }
  // Sizes outside 2..15 draw nothing; 15 down covers the sum of its lines.
  for (int size : {1, 16, 15}) {
    TBitmap bitmap;
    bitmap.SetSize(40, 20);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(TRect(0, 0, 40, 20));
    KWODrawTriangle(bitmap.Canvas(), 0, 0, size, clBlue, TKWOTriangleKind::Down, TKWOTriangleState::Enabled);
    int ink = 0;
    for (const std::string& row : inkRows(bitmap, 40, 20, clBlue)) ink += static_cast<int>(std::count(row.begin(), row.end(), '#'));
    // The widths run 29, 27 and so on down to 1, and the first 15 odd numbers add up to 15 * 15 =
    // 225.
    EXPECT_EQ(ink, size == 15 ? 15 * 15 : 0) << size;
  }
  // Disabled: the etched copy one pixel right and down, then grey text on top.
  TBitmap bitmap;
  bitmap.SetSize(8, 6);
  bitmap.Canvas()->Brush()->SetColor(clWhite);
  bitmap.Canvas()->FillRect(TRect(0, 0, 8, 6));
  KWODrawTriangle(bitmap.Canvas(), 0, 0, 3, clRed, TKWOTriangleKind::Down, TKWOTriangleState::Disabled);
  // Red appears nowhere here: the disabled state replaces the given colour with system colours,
  // which ColorToRGB resolves because a pixel is read back as plain RGB.
  EXPECT_EQ(bitmap.Canvas()->Pixels(0, 0) & 0xFFFFFF, ColorToRGB(clGrayText) & 0xFFFFFF);
  // The etched copy, moved by one, fills columns 1 to 5 of row 1, and the grey triangle covers
  // just 1 to 3 there. Column 5 therefore shows the highlight.
  EXPECT_EQ(bitmap.Canvas()->Pixels(5, 1) & 0xFFFFFF, ColorToRGB(clBtnHighlight) & 0xFFFFFF);
}

TEST(Drawing, MaskBlitMatchesTransparentBltAndAlphaBlendFallsBackToACopy) {
  const int w = 16, h = 12;
  TBitmap source, viaSystem, viaMask;
  for (TBitmap* b : {&source, &viaSystem, &viaMask}) {
    // 24 bits per pixel store the colours without rounding, which the comparison by exact value
    // needs.
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Every third diagonal is transparent. The other pixels have a blue of 99, so none of them
      // can equal fuchsia, whose blue is 255. The largest factors give 15 * 15 = 225 and 11 * 20 =
      // 220, both within a byte.
      source.Canvas()->SetPixels(x, y, (x + y) % 3 == 0 ? clFuchsia : static_cast<TColor>(RGB(x * 15, y * 20, 99)));
      const TColor back = static_cast<TColor>(RGB(200, x * 10, y * 10));
      // Both targets start from the same varied background, so a pixel wrongly left out or wrongly
      // copied shows up as a difference.
      viaSystem.Canvas()->SetPixels(x, y, back);
      viaMask.Canvas()->SetPixels(x, y, back);
    }
  // Without the library KWOTransparentBlt uses the mask blit itself, and the comparison would set
  // that method against itself.
  ASSERT_TRUE(KWOMsimg32Bound());
  EXPECT_TRUE(KWOTransparentBlt(viaSystem.Canvas()->Handle(), 0, 0, w, h, source.Canvas()->Handle(), 0, 0, w, h,
                                ColorToRGB(clFuchsia)));
  EXPECT_TRUE(KWOMaskBlit(viaMask.Canvas()->Handle(), 0, 0, source.Canvas()->Handle(), 0, 0, w, h, ColorToRGB(clFuchsia)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(viaSystem.Canvas()->Pixels(x, y) & 0xFFFFFF, viaMask.Canvas()->Pixels(x, y) & 0xFFFFFF) << x << "," << y;

  // Takes the library away from the whole process, which forces the fallbacks; it has to be bound
  // again before the test ends.
  KWOUnbindMsimg32();
  TBitmap copy;
  copy.SetPixelFormat(pf24bit);
  copy.SetSize(w, h);
  TKWOBlendFunction half;
  half.SourceConstantAlpha = 128;
  EXPECT_TRUE(KWOAlphaBlend(copy.Canvas()->Handle(), 0, 0, w, h, source.Canvas()->Handle(), 0, 0, w, h, half));
  // Pixel (1, 0) is not transparent and holds RGB(15, 0, 99). Blending at 128 of 255 would change
  // it, so an equal value shows a plain copy.
  EXPECT_EQ(copy.Canvas()->Pixels(1, 0) & 0xFFFFFF, source.Canvas()->Pixels(1, 0) & 0xFFFFFF);
  // Unbound, the transparent copy is the mask blit.
  EXPECT_TRUE(KWOTransparentBlt(copy.Canvas()->Handle(), 0, 0, w, h, viaMask.Canvas()->Handle(), 0, 0, w, h, 0));
  KWOBindMsimg32();
  EXPECT_TRUE(KWOMsimg32Bound());
}

TEST(Drawing, BrushBitmapIsCachedPerColour) {
  TBitmap* red = KWOApplication->GetBrushBitmap(clRed);
  ASSERT_NE(red, nullptr);
  // The same pointer comes back, so callers share the bitmap and must not delete it.
  EXPECT_EQ(KWOApplication->GetBrushBitmap(clRed), red);
  // The pattern alternates white and the given colour: (0, 0) is white, while (1, 0) and, in the
  // black one below, (0, 1) are coloured.
  EXPECT_EQ(red->Canvas()->Pixels(0, 0) & 0xFFFFFF, 0xFFFFFF);
  EXPECT_EQ(red->Canvas()->Pixels(1, 0) & 0xFFFFFF, clRed);
  TBitmap* black = KWOApplication->GetBitmap();
  EXPECT_EQ(black->Canvas()->Pixels(0, 1) & 0xFFFFFF, clBlack);
}

TEST(Drawing, FontTests) {
  TFont font;
  font.SetName("Tahoma");
  // A negative height asks for the height of the characters, without the leading that a positive
  // cell height includes.
  font.SetHeight(-13);
  EXPECT_GT(KWOGetFontHeight(&font), 10);
  // Which fonts are installed differs between systems, so the TrueType answer is printed and not
  // checked.
  std::printf("Tahoma TrueType %d, \"Wq\" height %d\n", KWOIsTrueTypeFont(&font), KWOGetFontHeight(&font));
}

// ---- clipboard ----

TEST(Clipboard, UnicodeTextRoundTripsAndForeignBlocksAreBounded) {
  KWOCopyTextToClipboard(UnicodeString(u"Привет"));
  EXPECT_EQ(KWOGetTextFromClipBoard(), UnicodeString(u"Привет"));
  // Windows converts between its text formats on request, so Unicode text on the clipboard is
  // offered as CF_TEXT too.
  EXPECT_TRUE(KWOHasClipboardFormat(nullptr, CF_TEXT));
  EXPECT_TRUE(KWOHasClipboardFormat(nullptr, CF_UNICODETEXT));

  // Another program's text without a terminator: read up to the end of its block only.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
  // The block may be larger than the 6 bytes asked for. Filling all that GlobalSize reports leaves
  // no zero inside it that could end the text early.
  const SIZE_T size = GlobalSize(block);
  auto* units = static_cast<char16_t*>(GlobalLock(block));
  for (SIZE_T i = 0; i < size / 2; ++i) units[i] = u'a' + static_cast<char16_t>(i % 26);
  GlobalUnlock(block);
  // Once this succeeds the block belongs to the system and must not be freed here.
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  // (The system may end the block with a zero of its own; nothing past the block is read.)
  const UnicodeString text = KWOGetTextFromClipBoard();
  EXPECT_GE(text.Length(), 2);
  // The size is in bytes and a unit takes two, so half of it is the most that can be read.
  EXPECT_LE(text.Length(), static_cast<int>(size / 2));
  EXPECT_EQ(text.SubString(1, 2), UnicodeString(u"ab"));

  EXPECT_EQ(KWOGetClipboardFormatIndex("unicodetext"), 13u);
  const unsigned custom = KWOGetClipboardFormatIndex("Kestrum Test Format");
  // Windows gives registered formats numbers from 0xC000 up, which sets them apart from the
  // predefined ones such as 13.
  EXPECT_GE(custom, 0xC000u);
  // The name was given in mixed case and comes back in capitals.
  EXPECT_EQ(KWOGetClipboardFormatName(custom), "KESTRUM TEST FORMAT");
  EXPECT_EQ(KWOGetClipboardFormatName(15), "HDROP");
}

// ---- files and the shell ----

TEST(Files, ExistenceAgeAndOpenModes) {
  const auto folder = tempFolder();
  const auto file = folder / "old.txt";
  std::ofstream(file) << "x";
  // A file dated 1970, outside the DOS date range.
  HANDLE h = CreateFileW(file.wstring().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The fields run year, month, weekday, day, hour: noon on 2 January 1970. SystemTimeToFileTime
  // ignores the weekday.
  SYSTEMTIME st{1970, 1, 4, 2, 12, 0, 0, 0};
  FILETIME ft{};
  SystemTimeToFileTime(&st, &ft);
  SetFileTime(h, nullptr, nullptr, &ft);
  CloseHandle(h);
  const UnicodeString name(std::u16string(reinterpret_cast<const char16_t*>(file.wstring().c_str())));
  const UnicodeString dir(std::u16string(reinterpret_cast<const char16_t*>(folder.wstring().c_str())));
  EXPECT_TRUE(KWOFileExists(name));
  // DOS dates begin in 1980, so the age cannot be expressed and -1 comes back although the file
  // exists. -1 therefore does not prove that a file is missing.
  EXPECT_EQ(KWOFileAge(name), -1);
  EXPECT_FALSE(KWOFileExists(dir));
  // A pattern is no file name, even though old.txt in this folder would match it.
  EXPECT_FALSE(KWOFileExists(dir + u"\\*.txt"));
  EXPECT_EQ(KWOGetFileSize(ansiPath(folder)), -1);
  EXPECT_EQ(KWOGetFileSize(ansiPath(file)), 1);

  {
    // 65535 is the create mode 0xFFFF. The inner block closes the stream, so the file can be
    // opened again below.
    TKWOFileStream out(dir + u"\\new.bin", 65535);
    EXPECT_EQ(out.Write("abc", 3), 3);
  }
  {
    TKWOFileStream in(dir + u"\\new.bin", 0x20);  // read, deny write
    char buffer[4] = {};
    // Asks for four bytes from a file of three: a short read returns the number it got and is no
    // error.
    EXPECT_EQ(in.Read(buffer, 4), 3);
  }
  EXPECT_THROW(TKWOFileStream(dir + u"\\missing.bin", 0), EFOpenError);
  EXPECT_THROW(TKWOFileStream(dir + u"\\new.bin", 0x50), EFOpenError);  // sharing 5: not in the table
  // The function reports a bad mode through its result, while the stream class above raises
  // EFOpenError.
  EXPECT_EQ(KWOFileOpen(dir + u"\\new.bin", 3), InvalidHandle);
  std::filesystem::remove_all(folder);
}

TEST(Shell, FoldersElevationAndShiftState) {
  const AnsiString appData = KWOGetSpecialFolderPath(sfAppData);
  EXPECT_FALSE(appData.IsEmpty());
  // This entry has no shell folder number to look up, so its path is empty.
  EXPECT_EQ(KWOGetSpecialFolderPath(sfCustomFolder), "");
  EXPECT_EQ(KWOCreatePathPrefix(ppWindows, false), KWOWindowsDirectory());
  std::printf("app data %s, windows %s, system %s, program %s\n", appData.c_str(), KWOWindowsDirectory().c_str(),
              KWOSystemDirectory().c_str(), KWOAppPath().c_str());
  // Both answers depend on the account and the system, so they are printed and not compared.
  std::printf("elevated %d, message filter %d\n", KWOIsElevated(),
              KWOChangeWindowMessageFilter(WM_USER + 7, TKWOMessageFilter::Allow));
  EXPECT_EQ(KWOShiftStateToString(TShiftState{ssShift, ssCtrl}), UnicodeString(u"[ssShift, ssCtrl]"));
  EXPECT_EQ(KWOShiftStateToString(TShiftState{}), UnicodeString(u"[]"));
}

TEST(Application, OneInstancePerFormAndThemeBroadcast) {
  TForm form(nullptr);
  EXPECT_FALSE(KWOCheckForSameClass(&form, TTimer::StaticClass(), false));
  new TTimer(&form);
  // A single instance is allowed; the check turns true with the second one on the same form.
  EXPECT_FALSE(KWOCheckForSameClass(&form, TTimer::StaticClass(), false));
  new TTimer(&form);
  EXPECT_TRUE(KWOCheckForSameClass(&form, TTimer::StaticClass(), false));
  EXPECT_FALSE(KWOCheckForSameClass(&form, nullptr, false));
  // A visible form with a child window takes the theme broadcast (no theme layer yet: classic).
  auto* child = new TPanel(&form);
  child->SetParent(&form);
  form.Show();
  EXPECT_FALSE(KWOApplication->GetThemeModeSupported(ttmPlatform));
  // Set to none first, so that the following platform mode is a real change whatever was set
  // before.
  KWOApplication->SetGlobalThemeMode(ttmNone);
  KWOApplication->SetGlobalThemeMode(ttmPlatform);
  EXPECT_EQ(KWOApplication->GlobalThemeMode(), ttmPlatform);
  form.Hide();
}

TEST(Controls, EnablingReachesNestedContainersAndChildTests) {
  TForm form(nullptr);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  auto* inner = new TPanel(&form);
  inner->SetParent(panel);
  auto* label = new TLabel(&form);
  label->SetParent(inner);
  KWOSetEnabledState(&form, false);
  EXPECT_FALSE(panel->Enabled());
  EXPECT_FALSE(inner->Enabled());
  EXPECT_FALSE(label->Enabled());
  // The form passed in is the starting point and keeps its own state; the controls inside it are
  // switched, down to the label two panels deep.
  EXPECT_TRUE(form.Enabled());
  KWOSetEnabledState(&form, true);
  EXPECT_TRUE(label->Enabled());
  EXPECT_TRUE(KWOIsChild(label, &form));
  // A control counts as a child of itself, and the relation runs one way: the outer panel is no
  // child of the inner one.
  EXPECT_TRUE(KWOIsChild(panel, panel));
  EXPECT_FALSE(KWOIsChild(panel, inner));
  EXPECT_FALSE(KWOIsChild(nullptr, &form));
  EXPECT_EQ(KWOGetOwnerForm(label), &form);
  EXPECT_EQ(KWOGetOwnerForm(nullptr), nullptr);
}

TEST(Hints, AHintShowCarriesTheWideHintInTheEightBitLayout) {
  const UnicodeString wide(u"Кратко|Длинно");
  // "Short" equals the short part of the 8-bit hint "Short|Long", so it stays the 8-bit text.
  // "Other" does not match it, and the whole wide hint, converted to 8 bits, takes its place.
  struct Row {
    const char* shown;  // the hint text of the message before the call
    const char* ansiPart;
  } rows[] = {{"Short", "Short"}, {"Other", nullptr}};
  for (const Row& r : rows) {
    THintInfo info;
    info.HintStr = r.shown;
    KWOConvertPlatformHintShow("Short|Long", wide, info);
    // Read back, it is the short part of the wide hint; before it stands the 8-bit text.
    EXPECT_EQ(KWOConvertUnicodeHint(info.HintStr), UnicodeString(u"Кратко")) << r.shown;
    const std::string bytes = info.HintStr.Bytes();
    // The 8-bit text ends at the first zero byte, so code that knows nothing of the wide part
    // reads just this much of the string.
    EXPECT_EQ(bytes.substr(0, bytes.find('\0')), r.ansiPart ? std::string(r.ansiPart) : AnsiString(wide).Bytes());
  }
  THintInfo untouched;
  untouched.HintStr = "Short";
  // Without a wide hint there is nothing to carry, and the message keeps its text.
  KWOConvertPlatformHintShow("Short|Long", UnicodeString(), untouched);
  EXPECT_EQ(untouched.HintStr, "Short");
}

TEST(Application, ShutdownGoesThroughTheSystemCallOnlyWhenAsked) {
  // Static, so the replacement below can use it without a capture. It starts at a value other than
  // the expected 0, so a call that never came would be noticed.
  static unsigned seen = 0xFFFF;
  auto* app = dynamic_cast<TKWOWinApplication*>(KWOApplication);
  ASSERT_NE(app, nullptr);
  // Stands in for the system's shutdown call, so the test does not end the session. Its false must
  // come back as the result of QuitWindows.
  const auto previous = TKWOWinApplication::SetShutdownCall([](unsigned flags) {
    seen = flags;
    return false;
  });
  EXPECT_FALSE(app->QuitWindows(ecRestart));
  EXPECT_EQ(seen, 0u);
  TKWOWinApplication::SetShutdownCall(previous);
  EXPECT_EQ(app->GetUnicodeTitle(), UnicodeString(Application->Title()));
}

}  // namespace
