// The version-information component on a 1.2.3.4 block with three translations, on a block
// without a translation table, on a file without a block, and on this program's own block (the
// one Kestrum carries: "версия 1.0").
#include <gtest/gtest.h>

#include "app/VxVersionInfo.h"
#include "classlib/core/WinApi.h"

namespace {

AnsiString besideThisProgram(const char* name) {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const AnsiString program(UnicodeString(std::u16string(reinterpret_cast<const char16_t*>(path), n)));
  return ExtractFilePath(program) + name;
}

TEST(VxVersionInfoTest, ABlockGivesItsVersionsTranslationsAndStrings) {
  TVxVersionInfo info(nullptr);
  info.SetFileName(besideThisProgram(VERSION_FIXTURE));
  ASSERT_TRUE(info.HaveInfo());
  const TVxVersionNumber file = info.GetFileVersionNumber(), product = info.GetProductVersionNumber();
  EXPECT_EQ((std::array<int, 4>{file.V1, file.V2, file.V3, file.V4}), (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ((std::array<int, 4>{product.V1, product.V2, product.V3, product.V4}), (std::array<int, 4>{5, 6, 7, 8}));
  EXPECT_EQ(info.GetFixedFileInfoItemByIdx(0), static_cast<std::uint32_t>(VOS_NT_WINDOWS32));
  EXPECT_EQ(info.GetFixedFileInfoItemByIdx(1), static_cast<std::uint32_t>(VFT_DLL));
  EXPECT_EQ(info.GetFixedFileInfoItemByIdx(3), 0x3Fu);
  EXPECT_EQ(info.GetFixedFileInfoItemByIdx(4), static_cast<std::uint32_t>(VS_FF_PRERELEASE));
  EXPECT_EQ(info.GetFixedFileInfoItemByIdx(5), 0u);

  ASSERT_EQ(info.NumTranslations(), 3);
  EXPECT_EQ(info.GetCurrentTranslation(), 0);
  EXPECT_EQ(info.GetLanguageCode(), 0x419);
  EXPECT_EQ(info.GetCharSetCode(), 1251);
  EXPECT_EQ(info.GetCharSet(), "Windows, Cyrillic");
  EXPECT_FALSE(info.GetLanguage().IsEmpty());
  EXPECT_EQ(info.GetTransStr(), "041904e3");
  EXPECT_EQ(info.GetStringFileInfo("FileDescription"), "Проверочный блок версии"_a);
  EXPECT_EQ(info.GetStringFileInfoByIdx(1), "Кестрел"_a);
  EXPECT_EQ(info.GetStringFileInfoByIdx(3), "1.2.3.4");
  EXPECT_EQ(info.GetStringFileInfoByIdx(0), "");  // no comments
  EXPECT_EQ(info.GetStringFileInfoByIdx(12), "");

  info.SetCurrentTranslation(1);
  EXPECT_EQ(info.GetCharSet(), "Unicode");
  EXPECT_EQ(info.GetStringFileInfo("FileDescription"), "Version fixture");
  info.SetCurrentTranslation(2);
  EXPECT_EQ(info.GetTransStr(), "040904b1");
  EXPECT_EQ(info.GetCharSet(), "");                          // 1201 is not in the table
  EXPECT_EQ(info.GetStringFileInfo("FileDescription"), "");  // and has no strings
  info.SetCurrentTranslation(3);
  EXPECT_EQ(info.GetCurrentTranslation(), -1);
  EXPECT_EQ(info.GetLanguageCode(), 0);
  EXPECT_EQ(info.GetTransStr(), "");
}

// A block without a translation table: its versions are read, but there is no current
// translation, so no string is found (the block's own strings included), also for a component
// that read a block with translations before.
TEST(VxVersionInfoTest, ABlockWithoutATranslationTableGivesVersionsButNoStrings) {
  TVxVersionInfo info(nullptr);
  info.SetFileName(besideThisProgram(VERSION_FIXTURE));
  ASSERT_EQ(info.NumTranslations(), 3);
  info.SetFileName(besideThisProgram(VERSION_UNTRANSLATED_FIXTURE));
  ASSERT_TRUE(info.HaveInfo());
  const TVxVersionNumber file = info.GetFileVersionNumber();
  EXPECT_EQ((std::array<int, 4>{file.V1, file.V2, file.V3, file.V4}), (std::array<int, 4>{2, 0, 0, 1}));
  EXPECT_EQ(info.NumTranslations(), 0);
  EXPECT_EQ(info.GetCurrentTranslation(), -1);
  info.SetCurrentTranslation(0);
  EXPECT_EQ(info.GetCurrentTranslation(), -1);
  EXPECT_EQ(info.GetLanguageCode(), 0);
  EXPECT_EQ(info.GetCharSetCode(), 0);
  EXPECT_EQ(info.GetTransStr(), "");
  EXPECT_EQ(info.GetStringFileInfo("FileDescription"), "");
  EXPECT_EQ(info.GetStringFileInfoByIdx(3), "");
}

TEST(VxVersionInfoTest, AFileWithoutABlockGivesNothing) {
  for (const char* name : {"no such file.dll", "CTestTestfile.cmake"}) {
    SCOPED_TRACE(name);
    TVxVersionInfo info(nullptr);
    info.SetFileName(besideThisProgram(name));
    EXPECT_FALSE(info.HaveInfo());
    EXPECT_EQ(info.GetFileVersionNumber().V1, 0);
    EXPECT_EQ(info.NumTranslations(), 0);
    EXPECT_EQ(info.GetCurrentTranslation(), -1);
    EXPECT_EQ(info.GetCharSetCode(), 0);
    EXPECT_EQ(info.GetLanguage(), "");
    EXPECT_EQ(info.GetCharSet(), "");
    EXPECT_EQ(info.GetStringFileInfoByIdx(2), "");
  }
}

TEST(VxVersionInfoTest, AnEmptyNameExaminesTheProgramsOwnBlock) {
  TVxVersionInfo info(nullptr);  // as the start-up thread: SetFileName("")
  EXPECT_EQ(info.FileName(), besideThisProgram("app_core_test.exe"));
  ASSERT_TRUE(info.HaveInfo());
  const TVxVersionNumber v = info.GetFileVersionNumber();
  EXPECT_EQ("версия "_a + IntToStr(v.V1) + "." + IntToStr(v.V2), "версия 1.0"_a);
  EXPECT_EQ(info.GetStringFileInfo("OriginalFilename"), "Kestrum.exe");
}

}  // namespace
