/*
 * Tests the application's log file and its default registry path. A subclass fixes the clock, the
 * title and the program name and counts message pumping, so that whole log files can be compared
 * byte for byte in a temporary folder. Each `LogWrite` first deals with a log over its size limit,
 * by clearing it, backing it up or dropping the entry, then writes a header where one is due and
 * appends the formatted entry. The cases change options, handlers and existing files to steer that
 * path.
 */
#include "components/runtime/KWOApplication.h"

#include "tests/classlib/core/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// An application with a fixed clock, title and program file in a temporary folder.
class FixedApp : public TKWOApplication {
public:
  explicit FixedApp(const AnsiString& exe) : TKWOApplication(nullptr), exe_(exe) {}
  int pumps = 0;

protected:
  AnsiString ApplicationTitle() override { return "Q717_Tolv"; }
  AnsiString ProgramFileName() override { return exe_; }
  TDateTime CurrentTime() override { return EncodeDate(2025, 3, 7) + EncodeTime(9, 5, 4, 0); }
  // Only counts the calls; the backup test expects exactly one.
  void ProcessMessages() override { ++pumps; }

private:
  AnsiString exe_;
};

// Stops before the program's path, which depends on the temporary folder and is added by the test.
const std::string kHeader =
    "\r\nLogFile started: 07.03.2025 09:05:04\r\nApplication    : Q717_Tolv\r\nPath/ExeName   : ";

class LogFixture : public ::testing::Test {
protected:
  TempDir dir;
  FixedApp app{dir.File("prog.exe")};
  void SetUp() override {
    app.SetLogPrefix(ppFixed);
    // Given without an extension, so the name becomes `prog.LOG`.
    app.SetLogName(dir.File("prog"));
  }
  std::string log() { return FileContents(dir.FilePath("prog.LOG")); }
};

TEST_F(LogFixture, DefaultsWriteAHeaderThenNumberedEntries) {
  EXPECT_EQ(app.LogName(), dir.File("prog.LOG"));
  app.LogWrite("a");
  app.LogWrite("b");
  const std::string expected = kHeader + dir.File("prog.exe").Bytes() + "\r\n" + std::string(80, '*') +
                               "\r\n\r\nEntries:\r\n00001: a\r\n00002: b\r\n";
  EXPECT_EQ(log(), expected);
  EXPECT_TRUE(app.LogStarted());
}

TEST_F(LogFixture, FormatOptionsAndSpecialTexts) {
  struct Row {
    // The format is read letter by letter: `#` is the number, `t` the time, `d` the date and `l`
    // the text. A part whose option is off leaves nothing behind, and neither does the unknown
    // `?`. So `l#` with numbering on gives the text first, `x00001: `.
    const char* format;
    TKWOApplicationOptions options;
    const char* line;
  } rows[] = {
      {"#tdl", {aoLogNr, aoLogTime, aoLogDate}, "00001:  [09:05:04] [07.03.2025]x"},
      {"l#", {aoLogNr}, "x00001: "},
      {"#tdl", {}, "x"},
      {"dl?", {aoLogDate}, " [07.03.2025]x"},
  };
  for (const Row& r : rows) {
    // A new application for each row starts again at number 1, and removing the file afterwards
    // keeps the rows apart.
    FixedApp fresh(dir.File("prog.exe"));
    fresh.SetLogPrefix(ppFixed);
    fresh.SetLogName(dir.File("rows.log"));
    fresh.LogFormat = r.format;
    fresh.Options = r.options;
    fresh.LogWrite("x");
    EXPECT_EQ(FileContents(dir.FilePath("rows.log")), std::string(r.line) + "\r\n") << r.format;
    std::filesystem::remove(dir.FilePath("rows.log"));
  }
  app.Options = {aoLogNr};
  // These two texts write an empty line and a row of 80 stars. They take no number, so the entry
  // after them is still 00001.
  app.LogWrite("#CR");
  app.LogWrite("#Line");
  app.LogWrite("e");
  EXPECT_EQ(log(), "\r\n" + std::string(80, '*') + "\r\n00001: e\r\n");
}

TEST_F(LogFixture, ALimitOf100OrLessNeverTruncates) {
  app.Options = {aoLogNr};
  app.MaxLogSize = 100;
  app.LogAction = laClearLog;
  for (int i = 0; i < 20; ++i) app.LogWrite("entry");
  // An entry is 14 bytes: 7 for the number part, 5 for the word and 2 for the line end. The 280
  // bytes are far over the limit of 100, yet nothing was cut; at 101 the next write clears the
  // log.
  EXPECT_EQ(log().size(), 20u * 14u);
  app.MaxLogSize = 101;
  app.LogWrite("after");
  // Cleared, and a cleared log starts with a header.
  EXPECT_EQ(log().rfind("\r\nLogFile started", 0), 0u);
}

TEST_F(LogFixture, BackupMovesTheLogToTheFirstFreeName) {
  app.Options = {aoLogNr};
  app.MaxLogSize = 101;
  app.LogAction = laBackupLog;
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the log looks for a free name. With `l0` and `l1` taken, the backup must go to `l2`.
  std::ofstream(dir.FilePath("prog.l0")) << "old0";
  std::ofstream(dir.FilePath("prog.l1")) << "old1";
  for (int i = 0; i < 8; ++i) app.LogWrite("entry");  // 112 bytes: over the limit
  const std::string before = log();
  // The size is checked before the entry is written, so the backup holds exactly the eight old
  // entries. Numbering carries on into the new file with 9.
  app.LogWrite("next");
  EXPECT_EQ(FileContents(dir.FilePath("prog.l2")), before);
  EXPECT_EQ(FileContents(dir.FilePath("prog.l0")), "old0");
  EXPECT_EQ(log().rfind("\r\nLogFile started", 0), 0u);
  EXPECT_NE(log().find("00009: next\r\n"), std::string::npos);
  EXPECT_EQ(app.pumps, 1);
}

TEST_F(LogFixture, AFailedBackupKeepsTheLogAndAppends) {
  app.Options = {aoLogNr};
  app.MaxLogSize = 101;
  app.LogAction = laBackupLog;
  for (int i = 0; i < 8; ++i) app.LogWrite("entry");
  const std::string before = log();
  // A folder of the backup's name: the name looks free to a file test, and the rename fails.
  std::filesystem::create_directory(dir.FilePath("prog.l0"));
  app.LogWrite("next");
  // The entry goes after the old ones without a new header, since the log was not started afresh.
  EXPECT_EQ(log(), before + "00009: next\r\n");
}

TEST_F(LogFixture, HeaderHandlerAndCancel) {
  app.OnHeaderWrite = TKWOOnHeaderWrite::FromFunction([](TObject*, TStrings* lines) { lines->Add("extra line"); });
  app.AppVersion = "1.2";
  app.LogWrite("a");
  // The handler's lines go into the header after the version and before the row of stars.
  EXPECT_NE(log().find("Version        : 1.2\r\nextra line\r\n****"), std::string::npos);
  app.MaxLogSize = 101;
  app.LogAction = laClearLog;
  // The header alone already exceeds 101 bytes, so the next write asks this handler. Cancelling
  // drops the entry and also prevents the clearing that `laClearLog` would do.
  app.OnMaxLogSize = TKWOMaxLogSizeEvent::FromFunction([](TObject*, const AnsiString&, bool& cancel) { cancel = true; });
  const std::string before = log();
  app.LogWrite("dropped");
  EXPECT_EQ(log(), before);
}

TEST_F(LogFixture, AHeaderHandlerThatRaisesLosesOnlyItsEntry) {
  app.OnHeaderWrite = TKWOOnHeaderWrite::FromFunction([](TObject*, TStrings*) { throw EConvertError("handler"); });
  EXPECT_THROW(app.LogWrite("lost"), EConvertError);
  // No file was left open (Windows would refuse the next write) and no number was used.
  app.OnHeaderWrite = nullptr;
  app.LogWrite("a");
  EXPECT_NE(log().find("Entries:\r\n00001: a\r\n"), std::string::npos);
  EXPECT_EQ(log().find("lost"), std::string::npos);
}

TEST_F(LogFixture, ExceptionEntriesNameTheSender) {
  app.Options = {aoLogNr, aoLogException};
  TComponent sender(nullptr);
  sender.SetName("Grid");
  bool shown = false;
  try {
    // Thrown for real because the log entry is made from inside a catch block; the last call of
    // this test shows that outside one nothing is written.
    throw EConvertError("bad");
  } catch (Exception& e) {
    app.OnException = TKWOExceptionEvent::FromFunction([&](TObject*, Exception*, bool&) { shown = true; });
    app.HandleException(&sender, &e);
  }
  EXPECT_TRUE(shown);
  // Only the start is compared, since the address after it can differ from build to build.
  EXPECT_EQ(log().rfind("00001: TComponent (Name: Grid): bad, Address: ", 0), 0u);
  app.LogException(nullptr);  // outside a catch: nothing
  EXPECT_EQ(log().find("00002"), std::string::npos);
}

TEST(DefaultRegPath, PartsGetOneBackslashEach) {
  struct App : TKWOApplication {
    AnsiString title;
    App() : TKWOApplication(nullptr) {}
    AnsiString ApplicationTitle() override { return title; }
    AnsiString ProgramFileName() override { return "C:\\p\\prog.exe"; }
  } app;
  // Company, title and version are joined after `Software`, and empty parts are skipped without
  // leaving a double backslash. A part that already ends in one gets no second: `Firm`, `Title\`
  // and `1.0` give `Software\Firm\Title\1.0\`. With no title, the program's file name takes its
  // place.
  struct Row {
    const char *company, *title, *version, *path;
  } rows[] = {
      {"", "Q717_Tolv", "", "Software\\Q717_Tolv\\"},
      {"Firm", "Title\\", "1.0", "Software\\Firm\\Title\\1.0\\"},
      {"Firm\\", "", "", "Software\\Firm\\C:\\p\\prog.exe\\"},
  };
  for (const Row& r : rows) {
    app.RegCompany = r.company;
    app.title = r.title;
    app.AppVersion = r.version;
    EXPECT_EQ(app.GetDefaultRegPath(), r.path);
  }
}

}  // namespace
