// The version block that kestrum_resources() compiles into this test program (windows build):
// the project's version in the fixed part and the strings, and a Russian string block.
#include "classlib/core/WinApi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads the version resource of the running program before the test body. The pointers that value
// returns lie inside block_, so they hold only while the fixture lives and block_ is not resized.
class VersionBlockTest : public ::testing::Test {
protected:
  void SetUp() override {
    wchar_t path[MAX_PATH] = {};
    // A null module means the running executable itself. A failed assertion in SetUp keeps the
    // test body from running.
    ASSERT_NE(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u);
    block_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block_.data()));
  }
  const void* value(const wchar_t* name, UINT& length) {
    void* data = nullptr;
    length = 0;
    return VerQueryValueW(block_.data(), name, &data, &length) ? data : nullptr;
  }
  std::wstring text(const wchar_t* name) {
    UINT length = 0;
    const auto* data = static_cast<const wchar_t*>(value(name, length));
    // For strings the length counts characters with the closing zero, which is dropped here; the
    // check for 0 keeps the unsigned subtraction from wrapping.
    return data && length > 0 ? std::wstring(data, length - 1) : std::wstring();
  }

private:
  std::vector<char> block_;
};

TEST_F(VersionBlockTest, CarriesTheProjectVersionAndARussianStringBlock) {
  UINT length = 0;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value(L"\\", length));
  ASSERT_NE(fixed, nullptr);
  const std::string version = KESTRUM_VERSION;  // major.minor.patch
  // Version 2.5.1 would be held as 0x00020005 in the MS half and 1 in the high word of the LS
  // half; the low word there is not compared.
  const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(numbers, version);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  const auto* translation = static_cast<const WORD*>(value(L"\\VarFileInfo\\Translation", length));
  ASSERT_NE(translation, nullptr);
  // Here the length is in bytes: 4 is exactly one pair of language and code page.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0419);
  EXPECT_EQ(translation[1], 1251);

  const std::wstring wideVersion(version.begin(), version.end());
  // The block's name is that pair in hexadecimal: 0419 for the language, then 04E3, which is 1251.
  EXPECT_EQ(text(L"\\StringFileInfo\\041904E3\\FileVersion"), wideVersion);
  EXPECT_EQ(text(L"\\StringFileInfo\\041904E3\\ProductVersion"), wideVersion);
  EXPECT_EQ(text(L"\\StringFileInfo\\041904E3\\FileDescription"), L"Тесты ядра библиотеки классов");
  EXPECT_EQ(text(L"\\StringFileInfo\\041904E3\\OriginalFilename"), L"classlib_core_test.exe");
}

}  // namespace
