// The settings file: a fresh file byte for byte against one written by hand, loading with its
// checks (a table of cases and damaged files), a file an editor saved as UTF-8, what a save writes
// and leaves alone, and the reports of writes that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Settings.h"
#include "tests/app/RecordedReports.h"
#include "tests/classlib/core/TempDir.h"

namespace {

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file,
// so a TIniFile opened next reads all the bytes. Binary mode keeps Windows from turning LF into CR
// LF a second time.
void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// UTF-8 text of the test as the file's Windows-1251 bytes, with CR LF line ends.
std::string cp1251Lines(std::string_view utf8) {
  std::string text;
  // The text is converted first, so the loop runs over single Windows-1251 bytes. "a\nb\n" gives
  // "a\r\nb\r\n"; the input must hold bare LF, as a CR already there would be doubled.
  for (const char c : Utf8ToCp1251(utf8)) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

std::string fixture(const char* name) { return FileContents(std::string(KESTRUM_TOP) + "/tests/app/fixtures/" + name); }

// getline splits at LF and drops it, so the CR stays at the end of each line; expected lines
// compared with the result therefore end in "\r". A missing LF at the very end of the file goes
// unnoticed here.
std::vector<std::string> lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class SettingsTest : public ::testing::Test {
protected:
  // Rewrites the whole file with just the given lines, so nothing of the preceding case is left
  // and keys that a case does not name are read as missing. The settings are returned by value and
  // do not need the TIniFile, which ends here.
  TModuleSettings load(std::string_view utf8) {
    writeBytes(path, cp1251Lines(utf8));
    TIniFile ini(name);
    return LoadModuleSettings(ini);
  }

  // Must stay ahead of name and path: members are initialised in the order of declaration, and
  // both are built from it. Being destroyed after them, it also outlives them.
  TempDir dir;
  // The same file as path below: this form goes to the settings routines, the other to the
  // standard library calls that write and compare bytes.
  AnsiString name = dir.File("Z83_Tolv.ini");
  std::filesystem::path path = dir.FilePath("Z83_Tolv.ini");
  // Collects the texts that the routines hand to proc(). Tests of successful calls expect it to
  // stay empty, and the failing ones compare the whole list, which also shows that nothing was
  // reported twice.
  TRecordedReports reports;
};

TEST_F(SettingsTest, AFreshFileIsTheFileWrittenByHandFromTheTables) {
  std::unique_ptr<TIniFile> ini;
  ASSERT_TRUE(CreateDefaultIniFile(ini, name, reports.proc()));
  EXPECT_TRUE(reports.texts.empty());
  ASSERT_NE(ini, nullptr);  // stays open
  const std::string expected = fixture("default.ini");
  // Stops the test if the expected file gave no bytes, before two whole-file comparisons print
  // their differences.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(lines(FileContents(path)), lines(expected));  // a line-by-line difference first
  // The comparison by lines cannot see whether the last line ends in LF; this one does.
  EXPECT_EQ(FileContents(path), expected);

  // And it reads as a fresh file, but for the time that a file without the key reads.
  const TModuleSettings read = LoadModuleSettings(*ini);
  // The fresh file writes 1 under this key, while a file without it reads 0.75, as the case "no
  // module section" below expects.
  EXPECT_EQ(read.MaxAcquisitionTime, 1.0);
  EXPECT_EQ(read.ChannelEnabled, TModuleSettings().ChannelEnabled);
  const TAppSettings app = LoadAppSettings(*ini);
  EXPECT_FALSE(app.AutoSave);
  EXPECT_EQ(app.Top, -1);
  EXPECT_EQ(app.Left, -1);
  EXPECT_EQ(app.Serial, AnsiString());
}

TEST_F(SettingsTest, ResettingAnEditedFileRestoresTheDefaultsAndKeepsForeignLines) {
  writeBytes(path, cp1251Lines("; заметка\n[Модуль Z83]\nАЦП. Частота работы, кГц=125\nчужой ключ=1\n[Прочее]\nx=y\n"));
  std::unique_ptr<TIniFile> ini;
  ASSERT_TRUE(CreateDefaultIniFile(ini, name, reports.proc()));
  const std::string bytes = FileContents(path);
  // Position 0 means that the comment is still the first line and that the rate went from 125 to
  // 500 in its own place, between the header and the foreign key, instead of being added at the
  // end of the section.
  EXPECT_EQ(bytes.find(cp1251Lines("; заметка\n[Модуль Z83]\nАЦП. Частота работы, кГц=500\nчужой ключ=1\n")), 0u);
  // Only the presence of the foreign section is required, not its place.
  EXPECT_NE(bytes.find(cp1251Lines("[Прочее]\nx=y\n")), std::string::npos);
  EXPECT_EQ(LoadModuleSettings(*ini).AdcRateKHz, 500.0);
}

// PrecisionKey takes the range's index from 0, while ChannelEnableKey and DacKey take the
// channel's number from 1, as it stands in the file. Changing any of these texts would make values
// in existing files read as missing.
TEST_F(SettingsTest, KeyTextsCarryTheRangesAsTheFileWritesThem) {
  EXPECT_EQ(PrecisionKey(0, TPrecisionKind::Dc), "АЦП. Диапазон 10.00 В. DC precision"_a);
  EXPECT_EQ(PrecisionKey(1, TPrecisionKind::Ac), "АЦП. Диапазон 2.500 В. AC precision"_a);
  EXPECT_EQ(PrecisionKey(2, TPrecisionKind::Fr), "АЦП. Диапазон 0.625 В. FR precision"_a);
  EXPECT_EQ(PrecisionKey(3, TPrecisionKind::Dc), "АЦП. Диапазон 0.156 В. DC precision"_a);  // the tie 0.15625
  EXPECT_EQ(ChannelEnableKey(1), "АЦП. Управление каналом 1"_a);
  EXPECT_EQ(DacKey(2), "ЦАП. Амплитуда постоянного сигнала для канала 2, мВ"_a);
  // The decimal point stays even with no digits after it.
  EXPECT_EQ(DisplayFormat(0), "0.");
  EXPECT_EQ(DisplayFormat(3), "0.000");
}

TEST_F(SettingsTest, ValuesAreCheckedAsTheyAreRead) {
  struct Case {
    const char* name;
    const char* module;  // lines of section "Модуль Z83"
    std::function<void(const TModuleSettings&)> check;
  };
  const std::string section = "[Модуль Z83]\n";
  // Each case is a file of its own holding only the lines shown, so a check also relies on what
  // the missing keys default to: differential connection (1) and the group check box on.
  const Case cases[] = {
      {"no module section", nullptr,
       [](const TModuleSettings& m) {
         EXPECT_EQ(m.ComputationMode, "sum");
         EXPECT_EQ(m.AmplitudeType, "rms");
         EXPECT_EQ(m.AmplitudeKind, "volt");
         EXPECT_EQ(m.MaxAcquisitionTime, 0.75);
         EXPECT_EQ(m.AdcRateKHz, 500.0);
         EXPECT_EQ(m.ConnectionMode, 1);
         EXPECT_TRUE(m.AllChannels);
         EXPECT_EQ(m.ChannelEnabled, TModuleSettings::FreshChannelEnables());
         EXPECT_EQ(m.ChannelRange, TModuleSettings::Filled(0));
         EXPECT_EQ(m.ChannelMethod, TModuleSettings::Filled(2));
         EXPECT_EQ(m.DcPrecision, (std::array<std::uint16_t, 4>{2, 2, 2, 2}));
         EXPECT_EQ(m.FrPrecision, (std::array<std::uint16_t, 4>{5, 5, 5, 5}));
         EXPECT_EQ(m.DacMillivolts, (std::array<double, 2>{1000.0, 1000.0}));
       }},
      {"strings as they stand", "АЦП. Метод расчёта измеряемых величин: 'sum' или 'fft'=fft\n"
                                "АЦП. Вид амплитуды: 'volt' или 'code'=code\n",
       [](const TModuleSettings& m) {
         // These two are taken as written, without the checks that the numbers below go through.
         EXPECT_EQ(m.ComputationMode, "fft");
         EXPECT_EQ(m.AmplitudeKind, "code");
       }},
      {"precisions limited to 0-10", "АЦП. Диапазон 10.00 В. DC precision=12\nАЦП. Диапазон 0.156 В. AC precision=-3\n",
       [](const TModuleSettings& m) {
         // 12 is cut to the upper limit 10 and -3 raised to the lower limit 0. Index 0 is the
         // 10.00 V range and index 3 the 0.156 V range.
         EXPECT_EQ(m.DcPrecision[0], 10);
         EXPECT_EQ(DisplayFormat(m.DcPrecision[0]), "0.0000000000");
         EXPECT_EQ(m.AcPrecision[3], 0);
       }},
      {"a slow rate becomes 1 kHz", "АЦП. Частота работы, кГц=0.2\n",
       [](const TModuleSettings& m) { EXPECT_EQ(m.AdcRateKHz, 1.0); }},
      {"a fast rate becomes 500 kHz", "АЦП. Частота работы, кГц=600\n",
       [](const TModuleSettings& m) { EXPECT_EQ(m.AdcRateKHz, 500.0); }},
      {"an endless rate becomes 500 kHz", "АЦП. Частота работы, кГц=1e400\n",
       [](const TModuleSettings& m) { EXPECT_EQ(m.AdcRateKHz, 500.0); }},
      {"a rate that is no number", "АЦП. Частота работы, кГц=nan\n",
       [](const TModuleSettings& m) { EXPECT_EQ(m.AdcRateKHz, 500.0); }},
      {"a zero time", "АЦП. Mаксимальное время сбора данных, c=0\n",
       [](const TModuleSettings& m) { EXPECT_EQ(m.MaxAcquisitionTime, 0.75); }},
      {"a negative time", "АЦП. Mаксимальное время сбора данных, c=-2\n",
       [](const TModuleSettings& m) { EXPECT_EQ(m.MaxAcquisitionTime, 0.75); }},
      {"a time", "АЦП. Mаксимальное время сбора данных, c=2.5\n",
       [](const TModuleSettings& m) { EXPECT_EQ(m.MaxAcquisitionTime, 2.5); }},
      {"a Cyrillic M is another key", "АЦП. Максимальное время сбора данных, c=2.5\n",
       [](const TModuleSettings& m) { EXPECT_EQ(m.MaxAcquisitionTime, 0.75); }},
      {"an unknown connection mode is differential", "АЦП. Управление режимом подключения каналов=5\n",
       [](const TModuleSettings& m) { EXPECT_EQ(m.ConnectionMode, 1); }},
      {"no connection mode is differential", "АЦП. Управление режимом подключения каналов=-1\n",
       [](const TModuleSettings& m) { EXPECT_EQ(m.ConnectionMode, 1); }},
      {"common ground with the group check box: 32 rows", "АЦП. Управление режимом подключения каналов=0\n",
       [](const TModuleSettings& m) {
         // The file has no key for the group check box, which then reads as on. With mode 0 it
         // switches on all 32 rows, although none has a key of its own.
         EXPECT_EQ(m.ConnectionMode, 0);
         std::array<bool, 32> all;
         all.fill(true);
         EXPECT_EQ(m.ChannelEnabled, all);
       }},
      {"the group check box off: the rows' own keys",
       "АЦП. Групповое управление каналами=0\nАЦП. Управление каналом 3=1\nАЦП. Управление каналом 20=1\n",
       [](const TModuleSettings& m) {
         // The braces start all rows as false. Keys count channels from 1, so channel 3 is index 2
         // and channel 20 is index 19. With the group check box off, a row without a key reads as
         // off, and row 20 keeps its key although the mode is differential.
         std::array<bool, 32> expected{};
         expected[2] = expected[19] = true;
         EXPECT_EQ(m.ChannelEnabled, expected);
       }},
      {"differential with the group check box: rows 17-32 keep their keys", "АЦП. Управление каналом 32=1\n",
       [](const TModuleSettings& m) {
         // Channel 32 is index 31. Its own key is honoured even though the group check box reads
         // as on, because in differential mode that box does not govern this row.
         auto expected = TModuleSettings::FreshChannelEnables();
         expected[31] = true;
         EXPECT_EQ(m.ChannelEnabled, expected);
       }},
      {"a common range outside the table", "АЦП. Групповое управление входным диапазоном=7\n",
       [](const TModuleSettings& m) {
         // The table has indices 0 to 3, so 7 falls back to 0, and the corrected value, not the
         // one read, is what every row gets.
         EXPECT_EQ(m.CommonRange, 0);
         EXPECT_EQ(m.ChannelRange, TModuleSettings::Filled(0));
       }},
      {"a common range applies to every row", "АЦП. Групповое управление входным диапазоном=3\n"
                                              "АЦП. Управление входным диапазоном канала 1=1\n",
       [](const TModuleSettings& m) { EXPECT_EQ(m.ChannelRange, TModuleSettings::Filled(3)); }},
      {"rows that differ keep their ranges, checked", "АЦП. Групповое управление входным диапазоном=-1\n"
                                                      "АЦП. Управление входным диапазоном канала 1=2\n"
                                                      "АЦП. Управление входным диапазоном канала 2=9\n"
                                                      "АЦП. Управление входным диапазоном канала 3=-1\n",
       [](const TModuleSettings& m) {
         // -1 is a valid common value and means that the rows differ, so their own keys count. Row
         // 1 keeps 2; row 2 falls back from 9 to 0; row 3 does too, as -1 is no valid range for a
         // single row.
         EXPECT_EQ(m.CommonRange, -1);
         EXPECT_EQ(m.ChannelRange[0], 2);
         EXPECT_EQ(m.ChannelRange[1], 0);
         EXPECT_EQ(m.ChannelRange[2], 0);
       }},
      {"rows that differ keep their measurements, checked",
       "АЦП. Групповое управление типом измеряемого параметра=-1\n"
       "АЦП. Управление типом измеряемого параметра для канала 1=0\n"
       "АЦП. Управление типом измеряемого параметра для канала 2=3\n",
       [](const TModuleSettings& m) {
         // As with the ranges, -1 hands over to the rows, but the fallback is 2: row 1 keeps 0,
         // row 2 goes from 3 to 2, and row 3, which has no key, reads 2.
         EXPECT_EQ(m.CommonMethod, -1);
         EXPECT_EQ(m.ChannelMethod[0], 0);
         EXPECT_EQ(m.ChannelMethod[1], 2);
         EXPECT_EQ(m.ChannelMethod[2], 2);
       }},
      {"a common measurement outside the table", "АЦП. Групповое управление типом измеряемого параметра=-2\n",
       [](const TModuleSettings& m) { EXPECT_EQ(m.CommonMethod, 2); }},
      {"DAC outputs", "ЦАП. Амплитуда постоянного сигнала для канала 1, мВ=-250.5\n"
                      "ЦАП. Амплитуда постоянного сигнала для канала 2, мВ=x\n",
       [](const TModuleSettings& m) { EXPECT_EQ(m.DacMillivolts, (std::array<double, 2>{-250.5, 1000.0})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null module gives a file that has another section but not the module's. The test for null
    // must come first, since adding a null pointer to a std::string is undefined.
    c.check(load(c.module == nullptr ? "[Приложение. Общие]\n" : section + c.module));
  }
}

TEST_F(SettingsTest, DamagedFilesReadAsDefaultsAndLoseNothingOnSave) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string kept;  // what the save must leave as it is
  };
  std::string binary;
  // 131 is odd, so the formula passes through all 256 byte values before it repeats, eight times
  // in 2048 bytes: 7, 138, 13, 144 and so on. NUL, CR and LF are thus among them, and every run of
  // the test gets the same bytes.
  for (int i = 0; i < 2048; ++i) binary += static_cast<char>((i * 131 + 7) % 256);
  // The first module section holds only mode 7, which is invalid and reads as 1; the second holds
  // a valid 0. Reading 1 therefore shows that the first entry was used. The part to be kept runs
  // from the last module header to the end, so it is the second section.
  const std::string duplicates = cp1251Lines("[Модуль Z83]\nАЦП. Управление режимом подключения каналов=7\n"
                                             "[Приложение. Общие]\nTop    основной панели=12\n"
                                             "[Модуль Z83]\nАЦП. Управление режимом подключения каналов=0\n"
                                             "АЦП. Частота работы, кГц=100\n");
  const Case cases[] = {
      {"binary bytes", binary + cp1251Lines("\n[Модуль Z83]\nАЦП. Частота работы, кГц=\x01\x02\n") + binary, binary},
      {"duplicate sections", duplicates, duplicates.substr(duplicates.rfind(cp1251Lines("[Модуль")))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path, c.bytes);
    auto ini = std::make_unique<TIniFile>(name);
    const TModuleSettings m = LoadModuleSettings(*ini);
    EXPECT_EQ(m.ConnectionMode, 1);  // the first entry wins where a section appears twice
    // Either value passes: the rate 100 stands only in the second of the duplicate sections, and
    // the test leaves open whether a key found only there is read. In the binary case the value is
    // no number, which gives 500.
    EXPECT_TRUE(m.AdcRateKHz == 500.0 || m.AdcRateKHz == 100.0);
    EXPECT_EQ(m.ChannelEnabled, TModuleSettings::FreshChannelEnables());
    EXPECT_EQ(m.MaxAcquisitionTime, 0.75);

    // Saves just what was loaded, so the file's changes come from the save itself and not from a
    // setting altered by the test.
    ASSERT_TRUE(SaveIniFile(ini, name, LoadAppSettings(*ini), m, {}, reports.proc()));
    // Saving adds or changes the program's keys; the damaged part is still there.
    EXPECT_NE(FileContents(path).find(c.kept), std::string::npos);
    EXPECT_EQ(LoadModuleSettings(*ini).ConnectionMode, 1);
  }
  EXPECT_TRUE(reports.texts.empty());
}

// How the lines of a file are told to be UTF-8, and what they become.
TEST(SettingsTextTest, AFileIsReadAsUtf8WhenItsMarkOrItsBytesSaySo) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // the file's bytes
    std::vector<std::string> read;   // as Windows-1251 (UTF-8 in the test); empty: as they stand
  };
  // With the mark even pure ASCII lines count as converted, because the mark has to be taken off
  // the first line.
  const std::string mark = "\xEF\xBB\xBF";
  const std::string section = "[Модуль Z83]", key = "АЦП. Частота работы, кГц=125";
  // Without the mark the whole file is judged at once: a single line that is not valid UTF-8
  // leaves all lines as they stand. With the mark such a line is kept and the others are
  // converted. C0 AF would be an overlong "/", ED A0 80 the surrogate U+D800, and D0 90 the letter
  // "А", here split over two lines so that neither half is valid.
  const Case cases[] = {
      {"UTF-8 without the mark", {section, key}, {section, key}},
      {"UTF-8 with the mark", {mark + section, key}, {section, key}},
      {"ASCII with the mark: the mark goes", {mark + "[x]", "a=1"}, {"[x]", "a=1"}},
      {"ASCII alone reads the same either way", {"[x]", "a=1"}, {}},
      {"Windows-1251", {Utf8ToCp1251(section), Utf8ToCp1251(key)}, {}},
      {"Windows-1251 with one line of UTF-8", {Utf8ToCp1251(section), key}, {}},
      {"an overlong form is no UTF-8", {"[x]", "a=\xC0\xAF"}, {}},
      {"an encoded surrogate is no UTF-8", {"[x]", "a=\xED\xA0\x80"}, {}},
      {"a sequence cut at the line end is no UTF-8", {"[x]", "a=\xD0", "\x90"}, {}},
      {"with the mark, a line of Windows-1251 added by an earlier save stays",
       {mark + section, key, Utf8ToCp1251(section)},
       {section, key, section}},
      {"a character Windows-1251 lacks becomes '?'", {"; ✓ готово", section}, {"; ? готово", section}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hides the helper function of the same name inside this loop.
    TStringList lines;
    for (const std::string& line : c.lines) lines.Add(AnsiString(line));
    // The result must be true exactly when the lines were changed; an empty read in the table
    // stands for false and untouched lines.
    EXPECT_EQ(SettingsLinesFromUtf8(&lines), !c.read.empty());
    std::vector<std::string> read;
    for (int i = 0; i < lines.Count(); ++i) read.push_back(lines.Get(i).Bytes());
    std::vector<std::string> expected;
    // The table gives the expected lines in UTF-8 for legibility; the function leaves Windows-1251
    // bytes, so they are converted before comparing.
    for (const std::string& line : c.read) expected.push_back(Utf8ToCp1251(line));
    EXPECT_EQ(read, c.read.empty() ? c.lines : expected);
  }
}

// A file an editor saved as UTF-8, with the byte-order mark or without, LF or CR LF: what the user
// wrote is read, and a save writes the file back in Windows-1251 with CR LF, each section once
// and the user's own lines kept.
TEST_F(SettingsTest, AFileSavedAsUtf8IsReadAndWrittenBackInWindows1251) {
  const std::string text =
      "; мои настройки\n[Приложение. Общие]\nСохранение настроек=1\nTop    основной панели=120\n"
      "Left   основной панели=80\n[Приложение. Обнаружение]\nСерийный номер модуля=Z83-000117\n[Модуль Z83]\n"
      "АЦП. Метод расчёта измеряемых величин: 'sum' или 'fft'=fft\nАЦП. Частота работы, кГц=125\n"
      "АЦП. Управление режимом подключения каналов=0\nЦАП. Амплитуда постоянного сигнала для канала 1, мВ=-250\n";
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The same text in four forms, with LF or CR LF and with or without the mark; the values read
  // and the file saved must not depend on the form.
  for (const std::string& bytes : {text, "\xEF\xBB\xBF" + text, crlf, "\xEF\xBB\xBF" + crlf}) {
    SCOPED_TRACE(bytes.starts_with("\xEF") ? "with the mark" : "without the mark");
    SCOPED_TRACE(bytes.ends_with("\r\n") ? "CR LF" : "LF");
    writeBytes(path, bytes);
    // The bytes are still UTF-8 at this point, hence OpenSettingsToRead; a plain TIniFile reads
    // the file only after the save has rewritten it.
    std::unique_ptr<TCustomIniFile> read = OpenSettingsToRead(name);
    const TAppSettings app = LoadAppSettings(*read);
    EXPECT_TRUE(app.AutoSave);
    EXPECT_EQ(app.Top, 120);
    EXPECT_EQ(app.Left, 80);
    EXPECT_EQ(app.Serial, AnsiString("Z83-000117"));
    TModuleSettings m = LoadModuleSettings(*read);
    EXPECT_EQ(m.ComputationMode, "fft");
    EXPECT_EQ(m.AdcRateKHz, 125.0);
    EXPECT_EQ(m.ConnectionMode, 0);
    EXPECT_EQ(m.DacMillivolts[0], -250.0);

    m.AdcRateKHz = 250.0;
    // Empty on purpose: SaveIniFile opens the file itself when it is given no open one, and must
    // then carry over the user's UTF-8 lines.
    std::unique_ptr<TIniFile> ini;
    ASSERT_TRUE(SaveIniFile(ini, name, app, m, {}, reports.proc()));
    const std::string saved = FileContents(path);
    const std::string expected = cp1251Lines(text);
    // The user's lines and values as they were, in Windows-1251; the rate saved in its place.
    EXPECT_EQ(saved.substr(0, saved.find(Utf8ToCp1251("АЦП. Частота"))),
              expected.substr(0, expected.find(Utf8ToCp1251("АЦП. Частота"))));
    EXPECT_NE(saved.find(cp1251Lines("АЦП. Частота работы, кГц=250\n")), std::string::npos);
    for (const char* header : {"[Приложение. Общие]", "[Приложение. Обнаружение]", "[Модуль Z83]"}) {
      const std::string h = Utf8ToCp1251(header);
      // Equal first and last positions mean that the header does not appear twice. They would also
      // be equal if it were absent, but the comparison of the text before the rate covers that,
      // since all three headers stand there.
      EXPECT_EQ(saved.find(h), saved.rfind(h)) << header;
    }
    for (std::size_t at = saved.find('\n'); at != std::string::npos; at = saved.find('\n', at + 1))
      ASSERT_EQ(saved[at - 1], '\r') << "a line without CR at " << at;
    // It now reads as Windows-1251, by the class library's TIniFile too.
    TIniFile again(name);
    EXPECT_EQ(LoadModuleSettings(again).ComputationMode, "fft");
    EXPECT_EQ(LoadModuleSettings(again).AdcRateKHz, 250.0);
    EXPECT_EQ(LoadAppSettings(again).Top, 120);
  }
  EXPECT_TRUE(reports.texts.empty());
}

TEST_F(SettingsTest, ASaveWritesItsKeysOnlyAndLeavesTheRestAsTheFileHasIt) {
  // A file that the user edited: the method, a precision, the time and the serial.
  std::string edited = fixture("default.ini");
  // Changes the first match only, so the text searched for must be specific enough. A failed
  // ASSERT_NE leaves the lambda, not the test, with edited as it was.
  const auto replace = [&](std::string_view from, std::string_view to) {
    const std::string f = Utf8ToCp1251(from), t = Utf8ToCp1251(to);
    const std::size_t at = edited.find(f);
    ASSERT_NE(at, std::string::npos) << from;
    edited.replace(at, f.size(), t);
  };
  replace("'fft'=sum", "'fft'=fft");
  replace("АЦП. Диапазон 2.500 В. DC precision=2", "АЦП. Диапазон 2.500 В. DC precision=4");
  replace("данных, c=1", "данных, c=3");
  replace("Серийный номер модуля=", "Серийный номер модуля=Z83-000117");
  // CR LF is written out here because replace converts characters only and, unlike cp1251Lines,
  // does not touch line ends.
  replace("[Модуль Z83]\r\n", "[Модуль Z83]\r\n; свой комментарий\r\n");
  writeBytes(path, edited);

  auto ini = std::make_unique<TIniFile>(name);
  // Starting from the file's own values matters: the user's method, precision and time are then
  // equal in m and in the file, and only the fields set below can differ.
  TModuleSettings m = LoadModuleSettings(*ini);
  m.AdcRateKHz = 250.0;
  m.ConnectionMode = 0;
  m.ChannelEnabled[20] = true;
  m.CommonRange = -1;
  // Index 5 is channel 6. The other rows keep the range they were loaded with, so theirs are not
  // among the changed lines.
  m.ChannelRange[5] = 2;
  // Both outputs change, but the save below names only the first one, so -500 is written and 2500
  // must not appear in the file.
  m.DacMillivolts = {-500.0, 2500.0};
  TAppSettings app;  // auto-save off, position, no module selected
  app.Top = 40;
  app.Left = 30;
  // No value at all, unlike an empty string: the save then leaves the serial line alone, and the
  // Z83-000117 put in above stays.
  app.Serial.reset();
  ASSERT_TRUE(SaveIniFile(ini, name, app, m, {.Rate = true, .Dac = {true, false}}, reports.proc()));

  std::vector<std::string> before = lines(edited), after = lines(FileContents(path));
  // Equal counts show that no line was added or dropped, which is also what makes the comparison
  // by index below valid.
  ASSERT_EQ(before.size(), after.size());
  std::vector<std::string> changed;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) changed.push_back(Cp1251ToUtf8(after[i]));
  EXPECT_EQ(changed, (std::vector<std::string>{"Top    основной панели=40\r", "Left   основной панели=30\r",
                                               "АЦП. Частота работы, кГц=250\r",
                                               "АЦП. Управление режимом подключения каналов=0\r",
                                               "АЦП. Управление каналом 21=1\r",
                                               "АЦП. Групповое управление входным диапазоном=-1\r",
                                               "АЦП. Управление входным диапазоном канала 6=2\r",
                                               "ЦАП. Амплитуда постоянного сигнала для канала 1, мВ=-500\r"}));
  EXPECT_TRUE(reports.texts.empty());

  // Without the rate field the rate stays; auto-save on is written as 1, a selected serial too.
  m.AdcRateKHz = 100.0;
  app.AutoSave = true;
  app.Serial = AnsiString("Z83-000200");
  ASSERT_TRUE(SaveIniFile(ini, name, app, m, {.Rate = false, .Dac = {false, false}}, reports.proc()));
  const TAppSettings read = LoadAppSettings(*ini);
  EXPECT_TRUE(read.AutoSave);
  EXPECT_EQ(read.Serial, AnsiString("Z83-000200"));
  // Still the 250 of the first save: m holds 100, but Rate was false.
  EXPECT_EQ(LoadModuleSettings(*ini).AdcRateKHz, 250.0);
}

TEST_F(SettingsTest, AWriteThatFailsIsReportedOnceAndLosesNothing) {
  std::unique_ptr<TIniFile> ini;
  // An empty name is refused before any file object is made, so ini stays null; the unwritable
  // path below does leave an object in it.
  EXPECT_FALSE(CreateDefaultIniFile(ini, "", reports.proc()));
  EXPECT_EQ(ini, nullptr);

  // A settings file whose folder is a file: nothing can be written there.
  writeBytes(dir.FilePath("folder"), "not a folder");
  // The path runs through an ordinary file as if it were a directory, so creating the settings
  // file fails whatever rights the process has, unlike a mere read-only flag.
  const AnsiString unwritable = dir.File("folder") + PathDelim + "Z83_Tolv.ini";
  EXPECT_FALSE(CreateDefaultIniFile(ini, unwritable, reports.proc()));
  EXPECT_NE(ini, nullptr);
  EXPECT_FALSE(SaveIniFile(ini, unwritable, TAppSettings(), TModuleSettings(), {}, reports.proc()));
  // One text for each of the three failed calls, in the order of the calls.
  EXPECT_EQ(reports.texts, (std::vector<std::string>{
                               "ОШИБКА CreateDefaultIniFile()!: Неправильное название файла штатных настроек!",
                               "ОШИБКА CreateDefaultIniFile()!: Не могу создать файл обычных настроек для приложения!",
                               "ОШИБКА SaveIniFile()!!!: Не могу сохранить файл настроек приложения!"}));
  EXPECT_EQ(FileContents(dir.FilePath("folder")), "not a folder");
}

TEST_F(SettingsTest, AReadOnlyFileIsEitherSavedOrReportedButNeverLost) {
  const std::string original = fixture("default.ini");
  writeBytes(path, original);
  namespace fs = std::filesystem;
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  std::unique_ptr<TIniFile> ini;
  TModuleSettings m;
  m.AdcRateKHz = 200.0;
  // The empty braces leave the field choices at their defaults, which include the rate; otherwise
  // the 200 expected below would not reach the file.
  const bool saved = SaveIniFile(ini, name, TAppSettings(), m, {}, reports.proc());
  // Write permission comes back before any check, so that the temporary directory can be cleared
  // on systems that refuse to delete read-only files.
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  if (saved) {
    // The system lets this process replace a read-only file (root on Linux).
    EXPECT_TRUE(reports.texts.empty());
    EXPECT_EQ(LoadModuleSettings(*ini).AdcRateKHz, 200.0);
  } else {
    EXPECT_EQ(reports.texts.size(), 1u);
    // A failed save must leave the old file byte for byte, neither emptied nor half written.
    EXPECT_EQ(FileContents(path), original);
  }
}

TEST(GroupControlsTest, TheGroupCheckBoxAndTheCommonCombosFollowTheTakingRows) {
  std::array<bool, 32> enabled{};
  EXPECT_EQ(AllChannelsState(0, enabled), TGroupCheckState::Unchecked);
  enabled.fill(true);
  EXPECT_EQ(AllChannelsState(0, enabled), TGroupCheckState::Checked);
  // Index 20 is row 21: it counts in mode 0, where all 32 rows take part, and so makes the state
  // mixed, but not in mode 1, where only the first 16 do.
  enabled[20] = false;
  EXPECT_EQ(AllChannelsState(0, enabled), TGroupCheckState::Grayed);
  EXPECT_EQ(AllChannelsState(1, enabled), TGroupCheckState::Checked);   // rows 17-32 take no part
  EXPECT_EQ(AllChannelsState(-1, enabled), TGroupCheckState::Checked);  // nor with no mode chosen
  // Row 1 takes part in mode 1 as well, so that state now becomes mixed too.
  enabled[0] = false;
  EXPECT_EQ(AllChannelsState(1, enabled), TGroupCheckState::Grayed);

  std::array<int, 32> ranges = TModuleSettings::Filled(2);
  // Only the last row differs. Mode 1 does not look at it and finds 2 in common; mode 0 does, and
  // gives -1, the same value that CommonRange uses for rows that differ.
  ranges[31] = 1;
  EXPECT_EQ(CommonItemIndex(1, ranges), 2);
  EXPECT_EQ(CommonItemIndex(0, ranges), -1);
}

}  // namespace
