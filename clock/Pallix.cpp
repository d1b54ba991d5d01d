// Pallix: routes the ADC conversion clock of a Z83 module to line INT (pin 19) of its digital
// connector, so that an outside instrument can measure it.
//
// Lists the modules the device libraries find, opens the one chosen by the first argument
// (1-based; used only when there are several), checks that it is a Z83, configures three
// logical channels at 500 kHz and streams, showing a progress line, until Esc. Stops, closes
// and returns the device library's code as the exit code:
//      0  no module found, or a clean run
//  -1000  the program's own version block cannot be read
//     -4  the opened module is not a Z83
//  -1001  no device descriptor could be created
//  -1002  the argument is not a number
//  -1003  a device library or one of its calls is missing
//  other  the code of the first failing device call (a failed open included)
//
// The device libraries are loaded at run time and their calls taken by ordinal.
// This file is compiled with Windows-1251 as its execution character set: the texts below are
// in the programs' Windows code page, as are the library's code texts.
#include "classlib/core/WinApi.h"
#include "devices/q717api/q717api.h"
#include "devices/r717api/r717api.h"

#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int32_t kVersionUnreadable = -1000;
constexpr int32_t kNotZ83 = -4;
constexpr int32_t kCreateFailed = -1001;
constexpr int32_t kBadArgument = -1002;
constexpr int32_t kLibraryMissing = -1003;

constexpr UINT kWindowsCodePage = 1251;
constexpr int kEsc = 27;

// ---------------------------------------------------------------------------------------
// The console: output converted to its code page, keys read as they arrive.

class Console {
 public:
  Console() {
    out_ = GetStdHandle(STD_OUTPUT_HANDLE);
    in_ = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    outIsConsole_ = out_ != nullptr && out_ != INVALID_HANDLE_VALUE && GetConsoleMode(out_, &mode);
    inIsConsole_ = in_ != nullptr && in_ != INVALID_HANDLE_VALUE && GetConsoleMode(in_, &mode);
    if (!inIsConsole_ && (in_ == nullptr || in_ == INVALID_HANDLE_VALUE)) endOfInput_ = true;
  }

  // Blanks in the current attribute, cursor to the top left. Nothing without a console.
  void clear() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!outIsConsole_ || !GetConsoleScreenBufferInfo(out_, &info)) return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD written = 0;
    FillConsoleOutputCharacterW(out_, L' ', cells, COORD{0, 0}, &written);
    FillConsoleOutputAttribute(out_, info.wAttributes, cells, COORD{0, 0}, &written);
    SetConsoleCursorPosition(out_, COORD{0, 0});
  }

  // Formats a message (cut to 255 characters) in the Windows code page and writes it: as
  // Unicode to a console, so that it shows correctly whatever the console's code page, and in
  // the OEM code page to a file or pipe, as a console would show it. Nothing is buffered: each
  // text is written at once, so there is nothing to flush (flushing a pipe would wait for its
  // reader).
  void print(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    write(buffer);
  }

  void write(const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    if (length == 0 || out_ == nullptr || out_ == INVALID_HANDLE_VALUE) return;
    wchar_t wide[256];
    const int n = MultiByteToWideChar(kWindowsCodePage, 0, text, length, wide, 256);
    DWORD written = 0;
    if (outIsConsole_) {
      WriteConsoleW(out_, wide, static_cast<DWORD>(n), &written, nullptr);
      return;
    }
    char oem[1024];
    const int m = WideCharToMultiByte(GetOEMCP(), 0, wide, n, oem, sizeof oem, nullptr, nullptr);
    WriteFile(out_, oem, static_cast<DWORD>(m), &written, nullptr);
  }

  // True when a key is waiting. The end of a non-console input counts as an Esc that is
  // always waiting, so that a run with no keyboard still ends.
  bool keyWaiting() {
    if (keys_.empty()) poll();
    return !keys_.empty() || endOfInput_;
  }

  // The next key without echo: a character, or 0 followed by the code of an extended key.
  int readKey() {
    while (keys_.empty() && !endOfInput_) {
      if (inIsConsole_) WaitForSingleObject(in_, INFINITE);
      poll();
    }
    if (keys_.empty()) return kEsc;
    const int key = keys_.front();
    keys_.pop_front();
    return key;
  }

  void discardKeys() {
    while (!endOfInput_ && keyWaiting()) readKey();
  }

 private:
  // Takes every input event that has arrived. Keys reach a console program here only while
  // its input handle is waited on or read, so the handle is waited on with no time-out.
  void poll() {
    if (endOfInput_) return;
    if (!inIsConsole_) {
      pollStream();
      return;
    }
    while (WaitForSingleObject(in_, 0) == WAIT_OBJECT_0) {
      INPUT_RECORD records[16];
      DWORD count = 0;
      if (!ReadConsoleInputW(in_, records, 16, &count) || count == 0) break;
      for (DWORD i = 0; i < count; ++i) {
        if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        for (WORD r = 0; r < key.wRepeatCount; ++r) addKey(key);
      }
    }
  }

  void addKey(const KEY_EVENT_RECORD& key) {
    switch (key.wVirtualKeyCode) {
      case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
      case VK_LWIN: case VK_RWIN:
        return;  // a modifier alone is no key
      case VK_ESCAPE:
        keys_.push_back(kEsc);  // the character may come as 0: the key code tells
        return;
      default:
        break;
    }
    const wchar_t c = key.uChar.UnicodeChar;
    if (c != 0) {
      char narrow = '?';
      WideCharToMultiByte(kWindowsCodePage, 0, &c, 1, &narrow, 1, nullptr, nullptr);
      keys_.push_back(static_cast<unsigned char>(narrow));
    } else {
      keys_.push_back(0);
      keys_.push_back(key.wVirtualScanCode);
    }
  }

  // A pipe or file as input: its bytes are the keys, its end counts as Esc.
  void pollStream() {
    DWORD available = 1;
    if (GetFileType(in_) == FILE_TYPE_PIPE && !PeekNamedPipe(in_, nullptr, 0, nullptr, &available, nullptr)) {
      endOfInput_ = true;
      return;
    }
    if (available == 0) return;
    char c = 0;
    DWORD got = 0;
    if (!ReadFile(in_, &c, 1, &got, nullptr) || got == 0) {
      endOfInput_ = true;
      return;
    }
    keys_.push_back(static_cast<unsigned char>(c));
  }

  HANDLE out_ = nullptr;
  HANDLE in_ = nullptr;
  bool outIsConsole_ = false;
  bool inIsConsole_ = false;
  bool endOfInput_ = false;
  std::deque<int> keys_;
};

// ---------------------------------------------------------------------------------------
// The device libraries' calls, by ordinal.

struct DeviceApi {
  using Handle = Q717HANDLE;
  int32_t(Q717_CALL* close)(Handle) = nullptr;                                         // 17
  int32_t(Q717_CALL* configure)(Handle, uint32_t) = nullptr;                           // 18
  Handle(Q717_CALL* create)() = nullptr;                                               // 19
  int32_t(Q717_CALL* free)(Handle) = nullptr;                                          // 29
  int32_t(Q717_CALL* releaseList)(TDeviceRecord*, uint32_t) = nullptr;                 // 30
  int32_t(Q717_CALL* getDevInfo)(Handle, TDeviceInfo*) = nullptr;                      // 34
  const char*(Q717_CALL* errorText)(int32_t) = nullptr;                                // 36
  uint32_t(Q717_CALL* version)() = nullptr;                                            // 38
  int32_t(Q717_CALL* recvStatus)(Handle, uint32_t*) = nullptr;                         // 40
  int32_t(Q717_CALL* openDevice)(Handle, const TDeviceRecord*) = nullptr;              // 51
  int32_t(Q717_CALL* processData)(Handle, const uint32_t*, uint32_t, uint32_t, double*, uint32_t*, uint32_t*,
                                  uint32_t*) = nullptr;                                // 60
  int32_t(Q717_CALL* recv)(Handle, uint32_t*, uint32_t, uint32_t) = nullptr;           // 62
  int32_t(Q717_CALL* setAdcFreq)(Handle, double*, double*) = nullptr;                  // 66
  int32_t(Q717_CALL* setIntLine)(Handle, uint32_t) = nullptr;                          // 71
  int32_t(Q717_CALL* setLChannel)(Handle, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;  // 75
  int32_t(Q717_CALL* setLChannelCount)(Handle, uint32_t) = nullptr;                    // 76
  int32_t(Q717_CALL* setRefFreq)(Handle, uint32_t) = nullptr;                          // 80
  int32_t(Q717_CALL* setSyncMode)(Handle, uint32_t) = nullptr;                         // 83
  int32_t(Q717_CALL* setSyncStartMode)(Handle, uint32_t) = nullptr;                    // 84
  int32_t(Q717_CALL* streamsEnable)(Handle, uint32_t) = nullptr;                       // 86
  int32_t(Q717_CALL* streamsStart)(Handle) = nullptr;                                  // 87
  int32_t(Q717_CALL* streamsStop)(Handle) = nullptr;                                   // 88
  int32_t(Q717_CALL* getDeviceList)(TDeviceRecord*, uint32_t, uint32_t, uint32_t*) = nullptr;  // r717api 3

  // Loads both libraries; on failure `missing` names what is missing.
  bool load(std::string& missing) {
    HMODULE q = LoadLibraryW(L"q717api.dll");
    HMODULE r = LoadLibraryW(L"r717api.dll");
    if (q == nullptr) { missing = "q717api.dll"; return false; }
    if (r == nullptr) { missing = "r717api.dll"; return false; }
    bool ok = true;
    const auto take = [&](auto& fn, HMODULE module, WORD ordinal, const char* library) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
          reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
      if (fn == nullptr && ok) {
        missing = std::string(library) + " #" + std::to_string(ordinal);
        ok = false;
      }
    };
    take(close, q, 17, "q717api.dll");
    take(configure, q, 18, "q717api.dll");
    take(create, q, 19, "q717api.dll");
    take(free, q, 29, "q717api.dll");
    take(releaseList, q, 30, "q717api.dll");
    take(getDevInfo, q, 34, "q717api.dll");
    take(errorText, q, 36, "q717api.dll");
    take(version, q, 38, "q717api.dll");
    take(recvStatus, q, 40, "q717api.dll");
    take(openDevice, q, 51, "q717api.dll");
    take(processData, q, 60, "q717api.dll");
    take(recv, q, 62, "q717api.dll");
    take(setAdcFreq, q, 66, "q717api.dll");
    take(setIntLine, q, 71, "q717api.dll");
    take(setLChannel, q, 75, "q717api.dll");
    take(setLChannelCount, q, 76, "q717api.dll");
    take(setRefFreq, q, 80, "q717api.dll");
    take(setSyncMode, q, 83, "q717api.dll");
    take(setSyncStartMode, q, 84, "q717api.dll");
    take(streamsEnable, q, 86, "q717api.dll");
    take(streamsStart, q, 87, "q717api.dll");
    take(streamsStop, q, 88, "q717api.dll");
    take(getDeviceList, r, 3, "r717api.dll");
    return ok;
  }
};

// ---------------------------------------------------------------------------------------
// The program

constexpr uint32_t kBufferWords = 204800;
constexpr uint32_t kRecvTimeoutMs = 2000;

// Static: about 3.2 MB, reused for every block.
uint32_t rawWords[kBufferWords];
double adcValues[kBufferWords];
uint32_t dinWords[kBufferWords];

constexpr const char* kProgress[16] = {
    ".", "..", "...", "....", ".....", "......", ".......", "........", ".........", "..........",
    "...........", "............", ".............", "..............", "...............", "               "};

// Bounded: the fields hold at most 31 characters and need not be terminated.
std::string fieldText(const char (&field)[32]) {
  return std::string(field, strnlen(field, sizeof field));
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
  return lstrcmpiA(a.c_str(), b) == 0;
}

struct VersionParts {
  bool ok = false;
  unsigned part[4] = {};
};

VersionParts ownVersion() {
  VersionParts v;
  char path[MAX_PATH * 2] = {};
  if (GetModuleFileNameA(nullptr, path, sizeof path) == 0) return v;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) return v;
  std::vector<char> block(size);
  GetFileVersionInfoA(path, 0, size, block.data());
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length) || info == nullptr) return v;
  v.part[0] = HIWORD(info->dwFileVersionMS);
  v.part[1] = LOWORD(info->dwFileVersionMS);
  v.part[2] = HIWORD(info->dwFileVersionLS);
  v.part[3] = LOWORD(info->dwFileVersionLS);
  v.ok = true;
  return v;
}

// The 0-based index chosen by the first argument: a decimal number, 1-based; none or a value
// below 1 chooses the first module, one beyond the list the last. False when it is no number.
bool chooseIndex(const char* argument, uint32_t count, uint32_t& index) {
  index = 0;
  if (argument == nullptr) return true;
  const char* begin = argument;
  const char* end = argument + std::strlen(argument);
  if (begin != end && *begin == '+') ++begin;
  long long value = 0;
  const auto [stop, ec] = std::from_chars(begin, end, value);
  if (begin == end || stop != end) return false;
  if (ec == std::errc::result_out_of_range) value = *begin == '-' ? -1 : static_cast<long long>(count);
  else if (ec != std::errc()) return false;
  if (value >= static_cast<long long>(count)) index = count - 1;
  else if (value > 0) index = static_cast<uint32_t>(value - 1);
  return true;
}

class Pallix {
 public:
  Pallix(Console& console, DeviceApi& api) : con_(console), api_(api) {}

  int32_t run(const char* argument) {
    stop_ = false;
    con_.clear();
    const VersionParts version = ownVersion();
    if (!version.ok) return kVersionUnreadable;
    banner(version);

    int32_t result = 0;
    Q717HANDLE h = nullptr;
    result = selectAndOpenDevice(argument, h);
    if (h != nullptr) {
      TDeviceInfo info;
      std::memset(&info, 0, sizeof info);
      if (const int32_t c = api_.getDevInfo(h, &info)) {
        con_.print(" Ошибка получения служебной информации об устройстве: %s!", codeText(c));
        result = c;
      } else if (!equalsIgnoringCase(fieldText(info.DeviceName), "Z83")) {
        con_.print("   Модуль:                ???????\n");
        con_.print("   Серийный номер:        ???????\n");
        con_.print("   Версия микропрограммы: ???????\n");
        result = kNotZ83;
      } else {
        con_.print("   Модуль:                %s\n", fieldText(info.DeviceName).c_str());
        con_.print("   Серийный номер:        %s\n", fieldText(info.Serial).c_str());
        con_.print("   Версия микропрограммы: %u.%u.%u\n", (info.FirmwareVersion >> 24) & 0xFF,
                   (info.FirmwareVersion >> 16) & 0xFF, (info.FirmwareVersion >> 8) & 0xFF);
      }
      if (result == 0) {
        if (const int32_t c = configureDevice(h)) {
          con_.print("\n Ошибка настройки устройства %d: %s!", c, codeText(c));
          result = c;
        }
      }
      if (result == 0) {
        if (const int32_t c = api_.streamsStart(h)) {
          con_.print("\n Ошибка запуска сбора данных %d: %s!\n", c, codeText(c));
          result = c;
        }
      }
      if (result == 0) {
        con_.print("\n Сбор данных запущен.");
        con_.print("\n Тактовые импульсы АЦП транслируются на линию INT (пин 19) цифрового разъёма "
                   "преобразователя %s.", fieldText(info.DeviceName).c_str());
        con_.print("\n Для выхода из программы нажмите клавишу 'ESCAPE' ...\n\n");
        result = stream(h);
        if (const int32_t c = api_.streamsStop(h)) {
          con_.print("\n Ошибка останова сбора данных %d: %s\n", c, codeText(c));
          if (result == 0) result = c;
        } else {
          con_.print("\n Сбор данных остановлен успешно\n");
        }
      }
      api_.close(h);
      api_.free(h);
    }
    con_.discardKeys();
    return result;
  }

 private:
  // The library's text of a code; a missing text prints as nothing.
  const char* codeText(int32_t code) const {
    const char* text = api_.errorText(code);
    return text != nullptr ? text : "";
  }

  void banner(const VersionParts& v) {
    con_.print("*******************************************************************\n");
    con_.print("* Pallix (версия %u.%u)                                          *\n", v.part[0], v.part[1]);
    con_.print("* Консольная утилита для контроля частоты                         *\n");
    con_.print("* тактовых импульсов АЦП на внешнем разъёме преобразователя Z83   *\n");
    con_.print("*******************************************************************\n\n");
    const uint32_t lib = api_.version();
    con_.print(" Версия библиотеки Q717Api: %u.%u.%u\n", (lib >> 24) & 0xFF, (lib >> 16) & 0xFF, (lib >> 8) & 0xFF);
    con_.print("\n");
  }

  // Yields the opened descriptor in h, or none. The result is 0 for "no module", else the
  // code of the failure; the record array is released and freed on every path.
  int32_t selectAndOpenDevice(const char* argument, Q717HANDLE& h) {
    h = nullptr;
    uint32_t count = 0;
    if (api_.getDeviceList(nullptr, 0, 0, &count) < 0) count = 0;
    std::vector<TDeviceRecord> records;
    if (count > 0) {
      try {
        records.resize(count);
      } catch (const std::exception&) {
        count = 0;  // no memory for the records: as good as an empty list
      }
    }
    if (count > 0) {
      const int32_t filled = api_.getDeviceList(records.data(), count, 0, nullptr);
      if (filled < 0) {
        records.clear();  // nothing was filled: report it as an empty list
      } else {
        records.resize(static_cast<uint32_t>(filled) < count ? static_cast<uint32_t>(filled) : count);
        if (records.empty()) api_.releaseList(nullptr, 0);
      }
    }
    if (records.empty()) {
      con_.print(" Не найдено ни одного устройства типа Z83!!!\n");
      return 0;
    }
    const auto n = static_cast<uint32_t>(records.size());
    struct Release {  // ordinal 30 on every path from here on
      DeviceApi& api;
      std::vector<TDeviceRecord>& records;
      ~Release() { api.releaseList(records.data(), static_cast<uint32_t>(records.size())); }
    } release{api_, records};

    uint32_t index = 0;
    if (n > 1) {
      con_.print(" Список обнаруженных устройств типа Z83:\n");
      for (uint32_t i = 0; i < n; ++i) {
        const bool board = equalsIgnoringCase(fieldText(records[i].DeviceName), "P717");
        con_.print(board ? "  %1u. Плата  P-717 (%s)\n" : "  %1u. Модуль R-717 (%s)\n", i + 1,
                   fieldText(records[i].Serial).c_str());
      }
      if (!chooseIndex(argument, n, index)) {
        con_.print("\n Неверный номер устройства \"%.32s\": ожидается число от 1 до %u!\n", argument, n);
        return kBadArgument;
      }
    }
    con_.print("\n");
    Q717HANDLE created = api_.create();
    if (created == nullptr) {
      con_.print(" Ошибка создания описателя устройства!!!\n");
      return kCreateFailed;
    }
    if (const int32_t c = api_.openDevice(created, &records[index])) {
      con_.print("\n Ошибка установления связи с устройством %d: %s!", c, codeText(c));
      api_.free(created);
      return c;
    }
    if (n == 1) con_.print(" Текущее устройство:\n");
    else con_.print(" Текущее устройство [%u]:\n", index + 1);
    h = created;
    return 0;
  }

  int32_t configureDevice(Q717HANDLE h) {
    if (int32_t c = api_.streamsStop(h)) return c;
    if (int32_t c = api_.setRefFreq(h, 48000000)) return c;
    if (int32_t c = api_.setSyncMode(h, 0)) return c;
    if (int32_t c = api_.setSyncStartMode(h, 0)) return c;
    if (int32_t c = api_.setIntLine(h, 8)) return c;
    if (int32_t c = api_.setLChannelCount(h, 3)) return c;
    static constexpr uint32_t kPhysical[3] = {0, 4, 6};
    for (uint32_t lch = 0; lch < 3; ++lch)
      if (int32_t c = api_.setLChannel(h, lch, kPhysical[lch], 1, 0, 0)) return c;
    double adcHz = 500000.0, frameHz = 166666.0;
    if (int32_t c = api_.setAdcFreq(h, &adcHz, &frameHz)) return c;
    if (int32_t c = api_.configure(h, 0)) return c;
    return api_.streamsEnable(h, 1);
  }

  int32_t stream(Q717HANDLE h) {
    int32_t result = 0;
    uint32_t block = 0;
    while (result == 0 && !stop_) {
      const int32_t n = api_.recv(h, rawWords, kBufferWords, kRecvTimeoutMs);
      if (n < 0) {
        result = n;
        con_.print("\n Ошибка приема данных %d: %s\n", n, codeText(n));
      } else if (n > 0) {
        uint32_t status = 0;
        api_.recvStatus(h, &status);
        uint32_t adcCount = kBufferWords, dinCount = kBufferWords;
        if (const int32_t c = api_.processData(h, rawWords, static_cast<uint32_t>(n), 1, adcValues, &adcCount,
                                               dinWords, &dinCount)) {
          result = c;
          con_.print("\n Ошибка обработки данных %d: %s\n", c, codeText(c));
        } else {
          con_.write(" ");
          con_.write(kProgress[block % 16]);
          con_.write("\r");
        }
      }
      if (result == 0 && con_.keyWaiting()) {
        int key = con_.readKey();
        if (key == 0) key = 256 + con_.readKey();
        if (key == kEsc) {
          stop_ = true;
          con_.print("\n");
        }
      }
      ++block;
    }
    return result;
  }

  Console& con_;
  DeviceApi& api_;
  bool stop_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  Console console;
  DeviceApi api;
  std::string missing;
  if (!api.load(missing)) {
    console.print(" Не найдена библиотека устройства или её функция: %s!\n", missing.c_str());
    return kLibraryMissing;
  }
  Pallix pallix(console, api);
  return pallix.run(argc > 1 ? argv[1] : nullptr);
}
