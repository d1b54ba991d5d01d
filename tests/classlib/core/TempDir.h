// A fresh folder for a test's files, removed with everything in it at the end; and a file's bytes.
#pragma once

#include "classlib/core/SysUtils.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

class TempDir {
public:
  TempDir() {
    static std::atomic<int> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("kestrum-core-" + std::to_string(stamp) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder as a class-library file name (1251), with a trailing delimiter.
  AnsiString Name() const {
    const std::u8string u8 = path_.u8string();
    return IncludeTrailingPathDelimiter(AnsiString::FromUtf8(std::string(u8.begin(), u8.end())));
  }
  // A file name in the folder; name is UTF-8 text.
  AnsiString File(const char* utf8Name) const { return Name() + AnsiString::FromUtf8(utf8Name); }
  std::filesystem::path FilePath(const char* utf8Name) const {
    return path_ / std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8Name)));
  }

private:
  std::filesystem::path path_;
};

// Every byte of a file ("" if it cannot be read).
inline std::string FileContents(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
