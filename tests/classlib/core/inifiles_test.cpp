/*
 * Checks settings files from the parsing of their text to the bytes on disk. TIniDocument edits a
 * text in memory and keeps what it does not touch; TIniFile brings each write to the file at once
 * and notices changes made by others; TMemIniFile holds its edits until UpdateFile. The fixture
 * puts a Windows-1251 sample into a temporary folder before its tests, which mostly compare the
 * whole file, so that a lost comment, blank or line end shows up. Further tests cover refused
 * values, binary values and a write that fails.
 */
#include "classlib/core/IniFiles.h"

#include "tests/classlib/core/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// Lines of UTF-8 text as Windows-1251 bytes, each ended by CR LF.
std::string crlf(const std::vector<const char*>& lines) {
  std::string bytes;
  for (const char* line : lines) bytes += Utf8ToCp1251(line) + "\r\n";
  return bytes;
}

void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
  // Binary mode keeps Windows from turning LF into CR LF, which would spoil the byte comparisons.
  // The temporary stream is closed at the end of the statement, so the file is complete on return.
  std::ofstream(p, std::ios::binary) << bytes;
}

std::size_t filesIn(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

AnsiString a(const char* utf8) { return AnsiString::FromUtf8(utf8); }

// A settings file as the program keeps it, with what hand editing adds: a comment, blank lines,
// blanks around '=', a quoted value, a line that is no entry.
const std::string kSettings = crlf({
    "; Настройки модуля",
    "[Приложение. Общие]",
    "Сохранение настроек=1",
    "Top    основной панели=120",
    "Left   основной панели=-1",
    "",
    "[Приложение. Обнаружение]",
    "Серийный номер модуля=  A5B6C7  ",
    "[Модуль Z83]",
    "АЦП. Метод расчёта измеряемых величин: 'sum' или 'fft'=fft",
    "АЦП. Mаксимальное время сбора данных, c=1.5",
    "АЦП. Частота работы, кГц = 250.5",
    "строка без знака равенства",
    "АЦП. Управление каналом 17=0",
    "Комментарий=\"  текст с пробелами  \"",
});

class SettingsFile : public ::testing::Test {
protected:
  void SetUp() override { writeBytes(path, kSettings); }
  // Must be declared before name and path: members are initialised in the order of declaration,
  // and both initialisers use the folder.
  TempDir dir;
  const AnsiString name = dir.File("Z83_Tolv.ini");
  const std::filesystem::path path = dir.FilePath("Z83_Tolv.ini");
};

TEST_F(SettingsFile, ReadsSectionsAndKeysCaseInsensitivelyInCyrillic) {
  TIniFile ini(name);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;  // null: missing
  } cases[] = {
      {"приложение. общие", "СОХРАНЕНИЕ НАСТРОЕК", "1"},
      {"Приложение. Общие", "top    ОСНОВНОЙ панели", "120"},
      {"Приложение. Общие", "Top основной панели", nullptr},  // the run of blanks counts
      {"Приложение. Обнаружение", "Серийный номер модуля", "A5B6C7"},
      {" модуль z83 ", "АЦП. Частота работы, кГц", "250.5"},
      {"Модуль Z83", "АЦП. Mаксимальное время сбора данных, c", "1.5"},   // Latin M
      {"Модуль Z83", "АЦП. Максимальное время сбора данных, c", nullptr},  // Cyrillic М
      {"Модуль Z83", "Комментарий", "  текст с пробелами  "},
      {"Модуль Z83", "строка без знака равенства", nullptr},
      {"Модуль Z83", "Сохранение настроек", nullptr},
      {"Нет такой", "Сохранение настроек", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " / " + c.key);
    EXPECT_EQ(ini.ReadString(a(c.section), a(c.key), "<none>"), c.expected ? a(c.expected) : AnsiString("<none>"));
    EXPECT_EQ(ini.ValueExists(a(c.section), a(c.key)), c.expected != nullptr);
  }

  const AnsiString general = a("Приложение. Общие"), module = a("Модуль Z83");
  EXPECT_EQ(ini.ReadInteger(general, a("Left   основной панели"), 0), -1);
  // In this call and the next the default is the opposite of the stored value, so falling back to
  // it would fail. The third asks for channel 1, which must not be found as the start of the
  // stored key for channel 17.
  EXPECT_TRUE(ini.ReadBool(general, a("Сохранение настроек"), false));
  EXPECT_FALSE(ini.ReadBool(module, a("АЦП. Управление каналом 17"), true));
  EXPECT_TRUE(ini.ReadBool(module, a("АЦП. Управление каналом 1"), true));  // missing
  EXPECT_DOUBLE_EQ(ini.ReadFloat(module, a("АЦП. Частота работы, кГц"), 500), 250.5);
  // Malformed numbers give the default.
  EXPECT_DOUBLE_EQ(ini.ReadFloat(module, a("АЦП. Метод расчёта измеряемых величин: 'sum' или 'fft'"), 0.75), 0.75);
  // A fraction counts as malformed for an integer: the stored 1.5 gives 7 and is not cut to 1.
  EXPECT_EQ(ini.ReadInteger(module, a("АЦП. Mаксимальное время сбора данных, c"), 7), 7);

  TStringList list;
  // Each of the list calls below replaces what the list held before, so one list serves them all.
  ini.ReadSections(&list);
  EXPECT_EQ(list.CommaText(), a("\"Приложение. Общие\",\"Приложение. Обнаружение\",\"Модуль Z83\""));
  ini.ReadSection(general, &list);
  EXPECT_EQ(list.CommaText(), a("\"Сохранение настроек\",\"Top    основной панели\",\"Left   основной панели\""));
  ini.ReadSectionValues(a("ПРИЛОЖЕНИЕ. ОБНАРУЖЕНИЕ"), &list);
  EXPECT_EQ(list.Text(), a("Серийный номер модуля=A5B6C7\r\n"));
  EXPECT_TRUE(ini.SectionExists(a("модуль Z83")));
  EXPECT_FALSE(ini.SectionExists(a("Модуль")));
}

// A value equal to the stored one must leave its line alone. Reading strips the blanks around '='
// and the quotes, so a line rebuilt from the key and value alone would lose them.
TEST_F(SettingsFile, WritingBackWhatWasReadLeavesEveryByte) {
  TIniFile ini(name);
  TStringList sections, values;
  ini.ReadSections(&sections);
  for (int s = 0; s < sections.Count(); ++s) {
    ini.ReadSectionValues(sections.Strings(s), &values);
    for (int i = 0; i < values.Count(); ++i)
      ini.WriteString(sections.Strings(s), values.Names(i), values.ValueFromIndex(i));
  }
  // The typed writers must produce the very text in the file, 120, 1 and 250.5; a form such as
  // 250.50 would change the bytes.
  ini.WriteInteger(a("Приложение. Общие"), a("Top    основной панели"), 120);
  ini.WriteBool(a("Приложение. Общие"), a("Сохранение настроек"), true);
  ini.WriteFloat(a("Модуль Z83"), a("АЦП. Частота работы, кГц"), 250.5);
  ini.UpdateFile();
  EXPECT_EQ(FileContents(path), kSettings);
}

TEST_F(SettingsFile, WritesChangeOnlyTheirLinesAndKeepTheOrder) {
  {
    // The block ends this object before the file is compared. UpdateFile is not called, so the
    // writes must reach the file without it.
    TIniFile ini(name);
    ini.WriteFloat(a("модуль z83"), a("АЦП. Частота работы, кГц"), 500);
    ini.WriteBool(a("Приложение. Общие"), a("Сохранение настроек"), false);
    ini.WriteString(a("Приложение. Общие"), a("Новый ключ"), a("да"));        // after the last line
    ini.WriteString(a("Приложение. Обнаружение"), a("Серийный номер модуля"), "A1");
    ini.WriteString(a("Новая секция"), "Padded", " v ");                           // at the end, quoted
    // Reading takes off one matching pair of quotes, so a value that has its own is stored inside
    // a second pair; otherwise it would come back bare.
    ini.WriteString(a("Модуль Z83"), a("Комментарий"), "\"quoted\"");
  }
  // The new key goes after the last entry of its section and ahead of the blank line. A changed
  // line keeps its key and the blanks after '=', but not those at its end: "=  A5B6C7  " becomes
  // "=  A1".
  std::vector<const char*> expected = {
      "; Настройки модуля",
      "[Приложение. Общие]",
      "Сохранение настроек=0",
      "Top    основной панели=120",
      "Left   основной панели=-1",
      "Новый ключ=да",
      "",
      "[Приложение. Обнаружение]",
      "Серийный номер модуля=  A1",
      "[Модуль Z83]",
      "АЦП. Метод расчёта измеряемых величин: 'sum' или 'fft'=fft",
      "АЦП. Mаксимальное время сбора данных, c=1.5",
      "АЦП. Частота работы, кГц = 500",
      "строка без знака равенства",
      "АЦП. Управление каналом 17=0",
      "Комментарий=\"\"quoted\"\"",
      "[Новая секция]",
      "Padded=\" v \"",
  };
  EXPECT_EQ(FileContents(path), crlf(expected));
  TIniFile ini(name);
  EXPECT_EQ(ini.ReadString(a("Новая секция"), "padded", ""), " v ");
  EXPECT_EQ(ini.ReadString(a("Модуль Z83"), a("Комментарий"), ""), "\"quoted\"");

  ini.DeleteKey(a("Модуль Z83"), a("строка без знака равенства"));  // no entry: nothing happens
  ini.DeleteKey(a("Модуль Z83"), a("АЦП. Управление каналом 17"));
  ini.EraseSection(a("Приложение. Обнаружение"));
  ini.EraseSection(a("Новая секция"));
  // The same file without those lines.
  std::erase_if(expected, [](std::string_view line) {
    // Erasing a section takes its header and its entries. The blank line above the header belongs
    // to the section before it and stays.
    return line == "[Приложение. Обнаружение]" || line == "Серийный номер модуля=  A1" ||
           line == "АЦП. Управление каналом 17=0" || line == "[Новая секция]" || line == "Padded=\" v \"";
  });
  EXPECT_EQ(FileContents(path), crlf(expected));
}

TEST_F(SettingsFile, EachObjectSeesTheOthersWrites) {
  // The window and the start-up thread each open the settings file.
  TIniFile window(name), thread(name);
  // This read makes the second object load the file, so the read after the write would show a copy
  // that had gone stale.
  EXPECT_EQ(thread.ReadInteger(a("Приложение. Общие"), a("Top    основной панели"), 0), 120);
  window.WriteInteger(a("Приложение. Общие"), a("Top    основной панели"), 7);
  EXPECT_EQ(thread.ReadInteger(a("Приложение. Общие"), a("Top    основной панели"), 0), 7);
  writeBytes(path, crlf({"[Other]", "k=v"}));  // another program
  EXPECT_FALSE(window.SectionExists(a("Приложение. Общие")));
  EXPECT_EQ(window.ReadString("other", "K", ""), "v");
}

TEST_F(SettingsFile, MemIniFileWritesOnlyOnUpdateFile) {
  TMemIniFile ini(name);
  EXPECT_EQ(ini.ReadString(a("Приложение. Обнаружение"), a("серийный номер модуля"), ""), "A5B6C7");
  // Saving without changes must not tidy the text, so the sample has to come out byte for byte.
  ini.UpdateFile();
  EXPECT_EQ(FileContents(path), kSettings);

  ini.WriteInteger(a("Приложение. Общие"), a("Top    основной панели"), 5);
  ini.DeleteKey(a("Модуль Z83"), a("Комментарий"));
  EXPECT_EQ(FileContents(path), kSettings);
  ini.UpdateFile();
  std::string expected = kSettings;
  // Builds the expected bytes from the sample: only one entry has the value 120, and the deleted
  // key stands on the last line, so cutting from its name to the end removes just that line with
  // its CR LF.
  expected.replace(expected.find("=120"), 4, "=5");
  expected.erase(expected.find(Utf8ToCp1251("Комментарий")));
  EXPECT_EQ(FileContents(path), expected);

  // The content as lines, and replaced by lines (CR LF at each end).
  TStringList lines;
  ini.GetStrings(&lines);
  EXPECT_EQ(lines.Text(), AnsiString(expected));
  lines.Clear();
  lines.Add("[a]");
  lines.Add("x = 1");
  ini.SetStrings(&lines);
  EXPECT_EQ(ini.ReadInteger("A", "X", 0), 1);
  // With false, Rename keeps the content and changes only the file it will be written to. With
  // true, it drops the content and loads the named file, which is why the 5 saved earlier is found
  // again below.
  ini.Rename(dir.File("copy.ini"), false);
  ini.UpdateFile();
  EXPECT_EQ(FileContents(dir.FilePath("copy.ini")), "[a]\r\nx = 1\r\n");
  ini.Rename(name, true);
  EXPECT_EQ(ini.ReadInteger(a("Приложение. Общие"), a("Top    основной панели"), 0), 5);
  ini.Clear();
  EXPECT_FALSE(ini.SectionExists("a"));
}

TEST(IniFileTest, MissingFileReadsAsEmptyAndIsCreatedByTheFirstWrite) {
  TempDir dir;
  const AnsiString name = dir.File("нет.ini");
  TIniFile ini(name);
  TStringList list;
  // A leftover entry shows that the list is emptied even when there is no file to read.
  list.Add("stale");
  ini.ReadSections(&list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
  EXPECT_FALSE(ini.SectionExists("S"));
  // There is nothing to erase, and the call must not create an empty file.
  ini.EraseSection("S");
  EXPECT_FALSE(FileExists(name));
  ini.WriteString(a("Секция"), "k", "v");
  // An empty value is still an entry: it is stored as "k2=" and ValueExists reports it.
  ini.WriteString(a("Секция"), "k2", "");
  EXPECT_EQ(FileContents(dir.FilePath("нет.ini")), crlf({"[Секция]", "k=v", "k2="}));
  EXPECT_TRUE(ini.ValueExists(a("СЕКЦИЯ"), "k2"));

  TMemIniFile mem(dir.File("нет и этого.ini"));
  EXPECT_FALSE(mem.SectionExists("S"));
  EXPECT_THROW(TMemIniFile(dir.Name()), EFOpenError);  // a folder is no file
}

// Blanks around section names, keys and values are trimmed, and text after the ']' is ignored. One
// pair of matching quotes, single or double, is taken off a value; a mixed pair belongs to the
// value.
TEST(IniFileTest, ParsingRules) {
  struct Case {
    const char* text;  // lines end with LF here; "|" stands for CR
    const char* section;
    const char* key;
    const char* expected;  // null: missing
  } cases[] = {
      {"[S]\nk = v ", "S", "k", "v"},
      {"  [ S ] trailing\n\tk\t=\t'v'\n", "s", "K", "v"},
      {"[S]\nk=\"v'", "S", "k", "\"v'"},            // quotes that do not match stay
      {"[S]\nk=\"\"", "S", "k", ""},
      {"[S]\nk=a=b", "S", "k", "a=b"},              // the first '=' splits
      {"k=v\n[S]", "S", "k", nullptr},              // before the first section
      {"[S]\n;k=v", "S", ";k", nullptr},            // comment
      {"[S]\n=v\n[T", "S", "", nullptr},            // empty key, '[' without ']'
      {"[S\nk=v", "S", "k", nullptr},
      {"[S]\nk=1\n[T]\nk=2\n[s]\nk=3\nj=4", "S", "k", "1"},  // a section twice reads as one
      {"[S]\nk=1\n[T]\nk=2\n[s]\nk=3\nj=4", "S", "j", "4"},
      {"[S]\nK=1\nk=2", "S", "k", "1"},             // the first entry wins
      {"[S]|k=cr|[T]|k=x", "S", "k", "cr"},          // lone CR ends lines too
      {"[S]\r\nk=v\r\n\r\n", "S", "k", "v"},
      {"[\xC0\xE1\xE2]\n\xB8=1", "\xE0\xC1\xC2", "\xA8", "1"},  // 1251: "Абв" as "аБВ", "ё" as "Ё"
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    std::replace(text.begin(), text.end(), '|', '\r');
    SCOPED_TRACE(text);
    const TIniDocument document(text);
    EXPECT_EQ(document.Text(), text);  // kept byte for byte
    // Read reports a missing key through its result and leaves the variable alone, so the preset
    // text must survive.
    AnsiString value("<none>");
    EXPECT_EQ(document.Read(c.section, c.key, value), c.expected != nullptr);
    EXPECT_EQ(value, c.expected ? AnsiString(c.expected) : AnsiString("<none>"));
  }
  // Section S comes in two blocks with T between them. Keys lists k once although both blocks have
  // it, DeleteKey removes both lines, and EraseSection both blocks. If only the first k went, the
  // key would seem to return with the value 3.
  TIniDocument twice("[S]\nk=1\n[T]\nk=2\n[s]\nk=3\nj=4\n");
  TStringList list;
  twice.Keys("S", &list);
  EXPECT_EQ(list.CommaText(), "k,j");
  twice.Sections(&list);
  EXPECT_EQ(list.CommaText(), "S,T");
  EXPECT_TRUE(twice.DeleteKey("S", "K"));
  EXPECT_EQ(twice.Text(), "[S]\n[T]\nk=2\n[s]\nj=4\n");
  EXPECT_TRUE(twice.EraseSection("s"));
  EXPECT_EQ(twice.Text(), "[T]\nk=2\n");
}

TEST(IniFileTest, ValuesReadBackAsWrittenOrAreRefused) {
  TIniDocument document("[S]\nend=no line end");
  // Blanks and quotes at the ends are the hard cases, because reading trims the former and removes
  // a matching pair of the latter.
  for (const char* value : {"", " lead", "trail ", "'q'", "\"q\"", "\"", "'mixed\"", "a=b;c", "\xFF\x98"}) {
    SCOPED_TRACE(value);
    document.Write("S", "k", value);
    AnsiString back;
    // Reads from a newly parsed document, so the value has to survive in the text and not just in
    // the object that wrote it.
    ASSERT_TRUE(TIniDocument(document.Text()).Read("S", "k", back));
    EXPECT_EQ(back, value);
  }
  // The first write had to end the open last line before adding its own. It uses CR LF, while the
  // LF already in the text stays. Later writes replaced the value in place, so a single k line is
  // left.
  EXPECT_EQ(document.Text(), "[S]\nend=no line end\r\nk=\xFF\x98\r\n");

  // What cannot be kept on one line, or would read as something else, changes nothing.
  struct Refused {
    const char* section;
    const char* key;
    // An AnsiString and not a C string, because one value contains a NUL; its explicit length of 4
    // keeps that byte.
    AnsiString value;
  } refused[] = {
      {"S", "k", "two\r\nlines"}, {"S", "k", "cr\r"},      {"S", "k", AnsiString("nul\0", 4)},
      {"S", "a=b", "v"},          {"S", ";k", "v"},        {"S", "[k", "v"},
      {"S", " ", "v"},            {"S]", "k", "v"},        {"", "k", "v"},
      {"S\nT", "k", "v"},
  };
  const std::string before = document.Text();
  // Written out, "a=b" would split at its '=' into key a and value "b=v", ";k" would turn into a
  // comment, and "[k" would begin like a section header.
  for (const Refused& r : refused) {
    SCOPED_TRACE(std::string(r.section) + "/" + r.key);
    EXPECT_THROW(document.Write(r.section, r.key, r.value), EIniFileException);
  }
  EXPECT_EQ(document.Text(), before);
}

TEST(IniFileTest, BinaryValuesAreHexadecimalPairs) {
  TMemIniFile ini("");
  TMemoryStream bytes;
  bytes.WriteBuffer("\x00\x7F\xFFz", 4);
  bytes.SetPosition(1);  // from the position on
  ini.WriteBinaryStream("S", "b", &bytes);
  EXPECT_EQ(ini.ReadString("S", "b", ""), "7FFF7A");
  // The first write left the stream at its end, so this one stores an empty value, but the key
  // must exist all the same.
  ini.WriteBinaryStream("S", "none", &bytes);  // at the end: nothing left
  EXPECT_TRUE(ini.ValueExists("S", "none"));

  TMemoryStream back;
  back.WriteBuffer("ab", 2);  // read at the position, after what is there
  // The result is the number of bytes decoded: six digits give 3. They land behind "ab", which
  // makes 5 bytes in the stream.
  EXPECT_EQ(ini.ReadBinaryStream("S", "b", &back), 3);
  EXPECT_EQ(std::string(static_cast<const char*>(back.Memory()), 5), "ab\x7F\xFFz");
  ini.WriteString("S", "lower", "0aff");
  EXPECT_EQ(ini.ReadBinaryStream("S", "lower", &back), 2);
  EXPECT_EQ(back.Size(), 7);
  EXPECT_EQ(ini.ReadBinaryStream("S", "none", &back), 0);
  EXPECT_EQ(ini.ReadBinaryStream("S", "missing", &back), 0);

  for (const char* bad : {"ABC", "0G", "12 34", "-1"}) {
    ini.WriteString("S", "bad", bad);
    // A refused value must add nothing, not even the pairs ahead of the bad character, as in "12
    // 34". The size therefore stays at 2 + 3 + 2 = 7. "ABC" fails because its digits do not form
    // pairs.
    EXPECT_THROW(ini.ReadBinaryStream("S", "bad", &back), EConvertError) << bad;
    EXPECT_EQ(back.Size(), 7) << bad;
  }
}

// Makes a folder unwritable for this process: a read-only folder, and for a process that may
// write anyway (root), the immutable flag. Undone when it goes.
class UnwritableFolder {
public:
  explicit UnwritableFolder(const std::filesystem::path& dir) : dir_(dir) {
    namespace fs = std::filesystem;
    fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
#if defined(__linux__)
    if (writable()) setImmutable(true);
#endif
  }
  ~UnwritableFolder() {
#if defined(__linux__)
    // The flag has to go first, because an immutable folder also refuses a change of its
    // permissions.
    if (immutable_) setImmutable(false);
#endif
    // Gives the owner full rights again without having saved the former mode; write rights taken
    // from the group and others stay off.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
  }
  bool writable() const {
    const auto probe = dir_ / "probe";
    // Permission bits say little about a process such as root, so a file is actually created. The
    // stream is a temporary and already closed when the probe is removed, and no extra file is
    // left to disturb filesIn.
    if (!std::ofstream(probe)) return false;
    std::filesystem::remove(probe);
    return true;
  }

private:
#if defined(__linux__)
  void setImmutable(bool on) {
    const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    // Reads the present flags first, so that changing one bit leaves the others as they are.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      // Becomes true only if the flag was really set. If the file system or missing rights prevent
      // that, it stays false, the destructor has nothing to undo, and the folder may still be
      // writable, which the test checks for itself.
      immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && on;
    }
    ::close(fd);
  }
  bool immutable_ = false;
#endif
  std::filesystem::path dir_;
};

TEST_F(SettingsFile, FailedWriteLeavesTheOldFileAndSaysWhichFile) {
  TIniFile ini(name);
  TMemIniFile mem(name);
  // Done while the folder still takes files, though this edit stays in memory until UpdateFile
  // runs below.
  mem.WriteString("S", "k", "v");
  {
#if defined(_WIN32)
    // Another program holds the file open without sharing it.
    TFileStream holder(name, fmOpenRead | fmShareExclusive);
#else
    // Lives to the end of the inner block, so the folder is writable again before the last write
    // of the test.
    UnwritableFolder folder(dir.Path());
    // The skip returns from the test function, and the destructor of folder still runs on the way
    // out.
    if (folder.writable()) GTEST_SKIP() << "this process can write into a read-only folder";
#endif
    // Sends both ways of saving through the same checks: TIniFile fails in the write itself,
    // TMemIniFile only in UpdateFile.
    for (const auto& write : {std::function<void()>([&] { ini.WriteString("S", "k", "v"); }),
                              std::function<void()>([&] { mem.UpdateFile(); })}) {
      try {
        write();
        ADD_FAILURE() << "no exception";
      } catch (const EIniFileException& e) {
        // Pos counts from 1 and gives 0 for text that is not found, so a positive result means
        // that the message names the file.
        EXPECT_GT(e.Message().Pos(name), 0) << e.what();
      }
    }
  }
  EXPECT_EQ(FileContents(path), kSettings);
  EXPECT_EQ(filesIn(dir.Path()), 1u);  // no temporary file left behind
  // The failed entry must not linger in the object either, or it would report a section that the
  // file does not have.
  EXPECT_FALSE(ini.SectionExists("S"));
  ini.WriteString("S", "k", "v");  // and works again once it can
  EXPECT_EQ(FileContents(path), kSettings + "[S]\r\nk=v\r\n");
}

}  // namespace
