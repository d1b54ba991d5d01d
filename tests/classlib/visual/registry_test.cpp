// TRegistry, TRegIniFile and TRegistryIniFile over the real registry (a test key under
// HKEY_CURRENT_USER, removed afterwards).
#include "classlib/visual/Registry.h"

#include "classlib/core/WinApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Gives each test a key of its own under the current user. The process id in its name keeps test
// programs running at the same time apart, and the key is removed before and after each test.
class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    base_ = "Software\\KestrumTests\\Registry" + IntToStr(static_cast<int>(GetCurrentProcessId()));
    // Clears what an interrupted run with the same process id may have left. The result is ignored
    // because the key is normally absent.
    RegDeleteTreeW(HKEY_CURRENT_USER, path(base_).c_str());
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, path(base_).c_str()); }

  static std::wstring path(const AnsiString& key) {
    const UnicodeString w(key);
    // The cast relies on wchar_t being 16 bits wide on Windows, like char16_t.
    return std::wstring(reinterpret_cast<const wchar_t*>(w.c_str()));
  }
  // Asked of the registry directly, not through the class under test.
  static bool keyExists(const AnsiString& key) {
    HKEY h;
    // RegOpenKeyExW never creates a key, so asking cannot disturb the tests that check for
    // absence. Any failure to open counts as absent.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
  }
  static DWORD rawType(const AnsiString& key, const AnsiString& value) {
    DWORD type = 0;
    // RRF_NOEXPAND is needed for an expandable string to be reported as REG_EXPAND_SZ. Without a
    // data buffer, only the type is fetched; a failed query gives 0xFFFFFFFF, which matches none
    // of the expected types.
    if (RegGetValueW(HKEY_CURRENT_USER, path(key).c_str(), path(value).c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                     nullptr, nullptr) != ERROR_SUCCESS)
      return 0xFFFFFFFF;
    return type;
  }

  AnsiString base_;
};

TEST_F(RegistryTest, TypedValuesRoundTripAsTheirRegistryTypes) {
  const AnsiString key = base_ + u8"\\Настройки";
  {
    // The writer lives in its own block, so it is gone before the checks and the values must come
    // from the registry, not from the object.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(u8"Имя", u8"Канал 1: Вольтметр");
    reg.WriteExpandString("Path", "%TEMP%\\k");
    reg.WriteInteger("Count", -17);
    reg.WriteBool("On", true);
    reg.WriteFloat("Gain", 2.5e-3);
    // The zero byte and the bytes above 0x7F would show any treatment of the data as text.
    const unsigned char bytes[] = {0, 1, 0xFE, 0xFF};
    reg.WriteBinaryData("Blob", bytes, sizeof bytes);
    reg.WriteWideString("Wide", UnicodeString(u"\u20ac\u0416"));
  }
  // The text is stored as UTF-16 Cyrillic, not as its 1251 bytes.
  wchar_t text[64] = {};
  // The size is in bytes, not characters: 64 characters are 128 bytes.
  DWORD size = sizeof text;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, path(key).c_str(), path(u8"Имя").c_str(), RRF_RT_REG_SZ, nullptr, text,
                         &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(text), std::wstring(L"\u041a\u0430\u043d\u0430\u043b 1: \u0412\u043e\u043b\u044c\u0442\u043c\u0435\u0442\u0440"));
  EXPECT_EQ(rawType(key, "Count"), static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(rawType(key, "Gain"), static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(rawType(key, "Path"), static_cast<DWORD>(REG_EXPAND_SZ));

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  EXPECT_EQ(reg.ReadString(u8"Имя"), AnsiString(u8"Канал 1: Вольтметр"));
  EXPECT_EQ(reg.ReadString("Path"), AnsiString("%TEMP%\\k"));
  EXPECT_EQ(reg.ReadInteger("Count"), -17);
  EXPECT_TRUE(reg.ReadBool("On"));
  EXPECT_EQ(reg.ReadFloat("Gain"), 2.5e-3);
  unsigned char back[8] = {};
  // The result is the number of bytes stored, 4, not the 8 the buffer offers.
  EXPECT_EQ(reg.ReadBinaryData("Blob", back, sizeof back), 4);
  EXPECT_EQ(back[2], 0xFE);
  EXPECT_EQ(reg.ReadWideString("Wide"), UnicodeString(u"\u20ac\u0416"));
  EXPECT_EQ(reg.GetDataType("Count"), rdInteger);
  EXPECT_EQ(reg.GetDataType("Path"), rdExpandString);
  EXPECT_EQ(reg.GetDataSize("Count"), 4);
  // A missing value gives -1, which keeps it apart from one that exists and is empty.
  EXPECT_EQ(reg.GetDataSize("Missing"), -1);

  TStringList names;
  reg.GetValueNames(&names);
  // The registry promises no order of value names, so they are sorted before comparing.
  names.Sort();
  EXPECT_EQ(names.CommaText(), AnsiString(u8"Blob,Count,Gain,On,Path,Wide,Имя"));

  // Reading never changed anything; a read-only key refuses writes.
  EXPECT_THROW(reg.WriteInteger("Count", 1), ERegistryException);
  // The same object is reopened with write access; the refused write above must have left Count in
  // place for the deletion to succeed. The second deletion then reports false instead of raising.
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey(key, false));
  EXPECT_TRUE(reg.DeleteValue("Count"));
  EXPECT_FALSE(reg.ValueExists("Count"));
  EXPECT_FALSE(reg.DeleteValue("Count"));
}

// Fixes the wording of the errors as well as their type: each message names the value, and a type
// mismatch also tells what is stored and what was asked for.
TEST_F(RegistryTest, WrongTypesAndMissingValuesRaiseClearErrors) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(base_, true));
  reg.WriteString("Text", "12");
  reg.WriteInteger("Number", 12);
  const unsigned char three[3] = {1, 2, 3};
  reg.WriteBinaryData("Three", three, 3);

  struct Case {
    const char* what;
    // The calls are stored here and run in the loop below. They capture `reg` and `small` by
    // reference, so the key must stay open until the loop ends.
    std::function<void()> read;
    const char* message;
  };
  // One byte too short for the value "Three", so the read must raise rather than cut the data.
  unsigned char small[2];
  const Case cases[] = {
      {"integer from a string", [&] { reg.ReadInteger("Text"); }, "Invalid data type for 'Text': the registry holds a string, not an integer"},
      {"string from an integer", [&] { reg.ReadString("Number"); }, "Invalid data type for 'Number': the registry holds an integer, not a string"},
      {"float from an integer", [&] { reg.ReadFloat("Number"); }, "Invalid data type for 'Number': the registry holds an integer, not a float"},
      {"float from 3 bytes", [&] { reg.ReadFloat("Three"); }, "Invalid data type for 'Three': the registry holds binary data, not a float"},
      {"binary from a string", [&] { reg.ReadBinaryData("Text", small, 2); }, "Invalid data type for 'Text': the registry holds a string, not binary data"},
      {"binary into a short buffer", [&] { reg.ReadBinaryData("Three", small, 2); }, "Registry value 'Three' holds 3 bytes, more than the 2 bytes given"},
      {"missing integer", [&] { reg.ReadInteger("None"); }, "Registry value 'None' does not exist"},
      {"missing bool", [&] { reg.ReadBool("None"); }, "Registry value 'None' does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.read();
      // Records the failure without leaving the loop, so the remaining cases still run. An
      // exception of another type is not caught here and fails the whole test.
      ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // A missing string reads as empty; without an open key every access raises.
  EXPECT_EQ(reg.ReadString("None"), AnsiString());
  reg.CloseKey();
  EXPECT_THROW(reg.ReadString("Text"), ERegistryException);
  EXPECT_THROW(reg.WriteString("Text", "x"), ERegistryException);
}

// Runs the reading calls against keys that do not exist, then asks the registry directly whether
// any of them came into being.
TEST_F(RegistryTest, ReadsNeverCreateKeys) {
  const AnsiString missing = base_ + "\\Missing";
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKeyReadOnly(missing));
  EXPECT_FALSE(reg.OpenKey(missing, false));
  EXPECT_FALSE(reg.KeyExists(missing));

  // Opening a missing file key for reading does not raise. Every read gives the caller's default,
  // and only the write fails.
  TRegIniFile readOnly(missing, kRegKeyRead);
  EXPECT_EQ(readOnly.ReadString("Grid", "Width", "dflt"), AnsiString("dflt"));
  EXPECT_EQ(readOnly.ReadInteger("Grid", "Width", 7), 7);
  // An empty section name means the file's own key. The default is true, so a plain false for a
  // missing value would be noticed.
  EXPECT_TRUE(readOnly.ReadBool("", "On", true));
  EXPECT_FALSE(readOnly.ValueExists("Grid", "Width"));
  EXPECT_FALSE(readOnly.SectionExists("Grid"));
  TStringList list;
  readOnly.ReadSections(&list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_THROW(readOnly.WriteString("Grid", "Width", "1"), ERegistryException);

  // An existing file key: reading a missing section leaves it missing.
  TRegIniFile file(base_);
  EXPECT_EQ(file.ReadString("Absent", "X", "d"), AnsiString("d"));
  file.ReadSectionValues("Absent", &list);
  EXPECT_FALSE(file.ValueExists("Absent", "X"));

  // These come last, so a key created by any of the calls above would be found. The base key must
  // exist, because the writable TRegIniFile makes it.
  EXPECT_FALSE(keyExists(missing));
  EXPECT_FALSE(keyExists(base_ + "\\Absent"));
  EXPECT_TRUE(keyExists(base_));
}

TEST_F(RegistryTest, KeysOpenRelativeOrFromTheRoot) {
  TRegistry reg;
  // A leading backslash starts from the root key instead of the open one, and the trailing
  // backslash does not appear in CurrentPath.
  ASSERT_TRUE(reg.OpenKey("\\" + base_ + "\\A\\", true));
  EXPECT_EQ(reg.CurrentPath(), base_ + "\\A");
  ASSERT_TRUE(reg.OpenKey(u8"B\\Ц", true));  // below the open key
  EXPECT_EQ(reg.CurrentPath(), base_ + u8"\\A\\B\\Ц");
  EXPECT_FALSE(reg.OpenKey("Nothing", false));  // a failed open keeps the open key
  EXPECT_EQ(reg.CurrentPath(), base_ + u8"\\A\\B\\Ц");
  ASSERT_TRUE(reg.OpenKey("\\" + base_ + "\\A", false));
  EXPECT_TRUE(reg.HasSubKeys());
  TStringList names;
  reg.GetKeyNames(&names);
  // Only direct children are listed: B, but not the key below it.
  EXPECT_EQ(names.CommaText(), AnsiString("B"));
  EXPECT_TRUE(reg.KeyExists(u8"B\\Ц"));
  EXPECT_TRUE(reg.DeleteKey("B"));  // with everything below it
  EXPECT_FALSE(keyExists(base_ + "\\A\\B"));
  EXPECT_FALSE(reg.HasSubKeys());
  // An empty name is refused, so a blank argument cannot delete the open key.
  EXPECT_FALSE(reg.DeleteKey(""));
}

// Looks at the same values from both sides: the ini class writes and a plain TRegistry shows the
// stored form, then TRegistry plants values of other types and the ini class reads them.
TEST_F(RegistryTest, RegIniFileKeepsValuesAsText) {
  {
    TRegIniFile ini(base_);
    ini.WriteString(u8"Сетка", u8"Заголовок", u8"Значения");
    ini.WriteInteger("Grid", "Width", -120);
    ini.WriteBool("Grid", "Visible", true);
    ini.WriteString("", "Top", "root value");
  }
  TRegistry raw;
  // Opened for writing but without creating, so this also proves that the section became a subkey.
  ASSERT_TRUE(raw.OpenKey(base_ + "\\Grid", false));
  EXPECT_EQ(raw.GetDataType("Width"), rdString);
  EXPECT_EQ(raw.ReadString("Width"), AnsiString("-120"));
  EXPECT_EQ(raw.ReadString("Visible"), AnsiString("1"));
  raw.WriteInteger("Dword", 42);  // a value another program stored as a number
  raw.WriteString("Junk", "abc");
  // Exactly one byte is written, without the literal's terminator.
  raw.WriteBinaryData("Bytes", "x", 1);

  TRegIniFile ini(base_, kRegKeyRead);
  EXPECT_EQ(ini.ReadString(u8"Сетка", u8"Заголовок", ""), AnsiString(u8"Значения"));
  EXPECT_EQ(ini.ReadInteger("Grid", "Width", 0), -120);
  EXPECT_TRUE(ini.ReadBool("Grid", "Visible", false));
  EXPECT_EQ(ini.ReadInteger("Grid", "Dword", 0), 42);
  EXPECT_EQ(ini.ReadString("Grid", "Dword", ""), AnsiString("42"));
  // Text that is not a number gives the default, and a stored number is accepted, also as text.
  // Binary data, however, raises instead of falling back to the default.
  EXPECT_EQ(ini.ReadInteger("Grid", "Junk", 5), 5);
  EXPECT_THROW(ini.ReadString("Grid", "Bytes", ""), ERegistryException);
  EXPECT_EQ(ini.ReadString("", "Top", ""), AnsiString("root value"));

  TStringList list;
  ini.ReadSections(&list);
  list.Sort();
  // "Top" was written with an empty section name, so it is a value of the base key and is not
  // listed as a section.
  EXPECT_EQ(list.CommaText(), AnsiString(u8"Grid,Сетка"));
  ini.ReadSectionValues(u8"Сетка", &list);
  EXPECT_EQ(list.Text(), AnsiString(u8"Заголовок=Значения\r\n"));

  TRegIniFile writer(base_);
  // Here DeleteKey takes a section and a name and removes that one value, unlike TRegistry's,
  // which removes a key with everything below it.
  writer.DeleteKey("Grid", "Width");
  EXPECT_FALSE(writer.ValueExists("Grid", "Width"));
  writer.EraseSection(u8"Сетка");
  EXPECT_FALSE(writer.SectionExists(u8"Сетка"));
  // The section still holds Visible and the planted values, and erasing the other section must not
  // touch it.
  EXPECT_TRUE(writer.SectionExists("Grid"));
}

TEST_F(RegistryTest, RegistryIniFileServesTheIniFileInterface) {
  TRegistryIniFile file(base_);
  // Calls go through the base class reference, as in code that knows only the interface. 0.125 is
  // exact in binary, so the value can be compared for equality after the round trip.
  TCustomIniFile& ini = file;
  ini.WriteFloat("Scale", "Gain", 0.125);
  ini.WriteBool("Scale", "Auto", true);
  EXPECT_EQ(ini.ReadFloat("Scale", "Gain", 0), 0.125);
  EXPECT_TRUE(ini.ReadBool("Scale", "Auto", false));
  EXPECT_TRUE(ini.ValueExists("Scale", "Gain"));
  EXPECT_EQ(ini.ReadInteger("Scale", "Missing", 3), 3);
  ini.EraseSection("Scale");
  EXPECT_FALSE(ini.SectionExists("Scale"));
}

}  // namespace
