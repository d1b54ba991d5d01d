// The settings file "Z83_Tolv.ini" beside the program: its sections and keys, their defaults and
// clamps, and the routines that read, save and reset it through the class library's TIniFile
// (Windows-1251 text, each write replacing the file in one step).
//
// The values travel as plain records: the window fills a TAppSettings and a TModuleSettings from
// its controls to save them, and applies the records that the load routines return to its
// controls. The routines keep the names by which the window knows them; its methods call these.
//
// Sections and keys are the file's own texts, byte for byte (they are compared with the blanks
// inside them and case-insensitively, as TIniFile does):
//   [Приложение. Общие]        Сохранение настроек, "Top    основной панели" (four blanks),
//                              "Left   основной панели" (three)
//   [Приложение. Обнаружение]  Серийный номер модуля
//   [Модуль Z83]               the measurement settings; "Mаксимальное" and the final "c" of the
//                              acquisition-time key are Latin letters; channel keys end in the
//                              channel number 1-32; range keys carry the range's volts as
//                              10.00, 2.500, 0.625 and 0.156.
//
// A fresh file holds an acquisition time of 1.0 s, but a missing key reads as 0.75 s.
//
// The file is Windows-1251, but an editor may have saved it as UTF-8: the program reads such a
// file as UTF-8 (SettingsLinesFromUtf8), and the next write puts it back in Windows-1251 with CR LF
// line ends.
//
// Reading checks every value: a value out of its range or not a number gives the key's read
// default (or its clamp), so that a damaged or hand-edited file never puts an index outside a
// table or a rate, time or precision the program cannot use into the window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/ModuleTypes.h"
#include "app/Report.h"
#include "classlib/core/IniFiles.h"

// ---------------------------------------------------------------------------------------------
// Sections and keys
// ---------------------------------------------------------------------------------------------

inline constexpr char SettingsFileName[] = "Z83_Tolv.ini";

inline constexpr char8_t AppSection[] = u8"Приложение. Общие";
inline constexpr char8_t DetectionSection[] = u8"Приложение. Обнаружение";
inline constexpr char8_t ModuleSection[] = u8"Модуль Z83";

inline constexpr char8_t AutoSaveKey[] = u8"Сохранение настроек";
inline constexpr char8_t TopKey[] = u8"Top    основной панели";
inline constexpr char8_t LeftKey[] = u8"Left   основной панели";
inline constexpr char8_t SerialKey[] = u8"Серийный номер модуля";

inline constexpr char8_t ComputationModeKey[] = u8"АЦП. Метод расчёта измеряемых величин: 'sum' или 'fft'";
inline constexpr char8_t AmplitudeTypeKey[] = u8"АЦП. Тип амплитуды: 'rms' или 'amp'";
inline constexpr char8_t AmplitudeKindKey[] = u8"АЦП. Вид амплитуды: 'volt' или 'code'";
// The file's spelling: a Latin "M" and a Latin final "c".
inline constexpr char8_t AcquisitionTimeKey[] = u8"АЦП. " "M" u8"аксимальное время сбора данных, " "c";
inline constexpr char8_t AdcRateKey[] = u8"АЦП. Частота работы, кГц";
inline constexpr char8_t ConnectionModeKey[] = u8"АЦП. Управление режимом подключения каналов";
inline constexpr char8_t AllChannelsKey[] = u8"АЦП. Групповое управление каналами";
inline constexpr char8_t CommonRangeKey[] = u8"АЦП. Групповое управление входным диапазоном";
inline constexpr char8_t CommonMethodKey[] = u8"АЦП. Групповое управление типом измеряемого параметра";

// Channel n = 1 to 32.
AnsiString ChannelEnableKey(int n);
AnsiString ChannelRangeKey(int n);
AnsiString ChannelMethodKey(int n);
// The precision keys of input range r = 0 to 3: "АЦП. Диапазон " + R + " В. DC precision" (AC, FR).
enum class TPrecisionKind { Dc, Ac, Fr };
AnsiString PrecisionKey(int range, TPrecisionKind kind);
// The volts of a range as the keys write them: "%4.3f" below 7.0, else "%4.2f".
AnsiString RangeKeyText(double volts);
// DAC output n = 1, 2.
AnsiString DacKey(int n);

// ---------------------------------------------------------------------------------------------
// The values
// ---------------------------------------------------------------------------------------------

// Section "Приложение. Общие" and the module's serial.
struct TAppSettings {
  bool AutoSave = false;
  int Top = -1;   // -1: the window keeps its position
  int Left = -1;
  // Read: the saved serial ("" when none). Saved only when set: with no module selected the key
  // keeps what the file holds.
  std::optional<AnsiString> Serial = AnsiString();
};

inline constexpr int MaxPrecision = 10;
inline constexpr double ReadDefaultAcquisitionTime = 0.75;  // a fresh file holds 1.0
inline constexpr double MinAdcRateKHz = 1.0;
inline constexpr double MaxAdcRateKHz = 500.0;

// Section "Модуль Z83", as the window's fields and controls hold it. The initial values are those
// of a fresh file.
struct TModuleSettings {
  AnsiString ComputationMode{"sum"};  // "sum" or "fft": the field and its information label
  AnsiString AmplitudeType{"rms"};    // "rms" or "amp": likewise
  AnsiString AmplitudeKind{"volt"};   // "volt" or "code": likewise
  double MaxAcquisitionTime = 1.0;    // seconds
  double AdcRateKHz = 500.0;          // AdcRate = x 1000 Hz
  int ConnectionMode = cnDifferential;  // the connection-mode combo's item index
  bool AllChannels = true;              // the group check box (its state: AllChannelsState)
  int CommonRange = 0;                  // the common range combo; -1: the rows differ
  int CommonMethod = 2;                 // the common measurement combo; -1: the rows differ
  std::array<bool, ChannelRows> ChannelEnabled = FreshChannelEnables();  // the rows' check boxes
  std::array<int, ChannelRows> ChannelRange{};             // the rows' range combos (TInputRange)
  std::array<int, ChannelRows> ChannelMethod = Filled(2);  // the rows' measurement combos
  // Per input range; the display patterns are DisplayFormat of each.
  std::array<std::uint16_t, InputRangeCount> DcPrecision = {2, 2, 2, 2};
  std::array<std::uint16_t, InputRangeCount> AcPrecision = {2, 2, 2, 2};
  std::array<std::uint16_t, InputRangeCount> FrPrecision = {5, 5, 5, 5};
  std::array<double, 2> DacMillivolts = {1000.0, 1000.0};  // the DAC fields (NumericEntry.h)

  // Channels 1 to 16 on, 17 to 32 off.
  static constexpr std::array<bool, ChannelRows> FreshChannelEnables() {
    std::array<bool, ChannelRows> enables{};
    for (int i = 0; i < RowsPerColumn; ++i) enables[static_cast<std::size_t>(i)] = true;
    return enables;
  }
  static constexpr std::array<int, ChannelRows> Filled(int value) {
    std::array<int, ChannelRows> values{};
    values.fill(value);
    return values;
  }
};

// The display pattern of a precision: "0." followed by that many zeros ("0." for 0).
AnsiString DisplayFormat(int precision);

// Which keys a save writes besides those it always writes: the rate only while the rate field is
// enabled, each DAC key only while its field is enabled.
struct TModuleSaveFields {
  bool Rate = true;
  std::array<bool, 2> Dac = {true, true};
};

// ---------------------------------------------------------------------------------------------
// The routines
// ---------------------------------------------------------------------------------------------

// Decodes the lines of a settings file (as TMemIniFile::GetStrings gives them) that an editor
// saved as UTF-8 into Windows-1251, in place, and returns true; returns false and leaves them as
// they are when the file is Windows-1251. A file is UTF-8:
// - when it starts with the byte-order mark EF BB BF (dropped); a line of it that is not
//   well-formed UTF-8 is kept as it stands (Windows-1251 that a program added to the file);
// - without the mark, when every line is well-formed UTF-8 and one holds a byte above 127.
//   Windows-1251 text is almost never well-formed UTF-8: each Cyrillic letter (C0-FF) would have
//   to be followed by one to three of the bytes 80-BF, which are punctuation and a few rare
//   letters, never by a letter, a blank or a line end; and the file's section names are Cyrillic
//   words. ASCII reads the same either way.
// A character that Windows-1251 lacks becomes '?'.
bool SettingsLinesFromUtf8(TStrings* Lines);
// The settings file in memory, as the program reads and writes it: the class library's TMemIniFile
// (EFOpenError when the file exists but cannot be read; UpdateFile writes it), its text decoded by
// SettingsLinesFromUtf8.
std::unique_ptr<TMemIniFile> LoadSettingsFile(const AnsiString& FileName);
// The settings file to read: LoadSettingsFile's; a file that cannot be read reads as empty (the
// class library's TIniFile over it).
std::unique_ptr<TCustomIniFile> OpenSettingsToRead(const AnsiString& FileName);

// Captions of the routines' reports.
inline constexpr char8_t CreateDefaultIniFileCaption[] = u8"ОШИБКА CreateDefaultIniFile()!";
inline constexpr char8_t SaveIniFileCaption[] = u8"ОШИБКА SaveIniFile()!!!";

// The two application sections. Missing or malformed values read as their defaults.
TAppSettings LoadAppSettings(TCustomIniFile& Ini);

// The module section as the window takes it in, in the order the file is read:
// - methods, amplitude type and kind as they stand; the time (default 0.75 s; not a number
//   above 0: 0.75); precisions (default 2, 2, 5) limited to 0-10; the rate in kHz (default 500)
//   limited to 1-500 (not a number: 500);
// - the connection mode (default 1; outside 0-1: 1), the group check box (default on), the
//   common range (default 0) and measurement (default 2); -1 is kept (the rows differ), any
//   other index outside its table gives the default;
// - each row: enabled from its key (default off) when the group check box is off; with it on,
//   every row taking part (the first 16 in differential mode) is enabled and the others keep
//   their keys; its range and measurement are the common ones, or its own keys (defaults 0 and
//   2; outside the table: the default) when the common one is -1;
// - the DAC outputs in millivolts (default 1000; not a number: 1000).
// The group check box then shows AllChannelsState of the rows.
TModuleSettings LoadModuleSettings(TCustomIniFile& Ini);

// Writes the application sections with their defaults, and the module section with every key
// of a fresh file, in the file's order; then flushes the file. False (nothing more written) when
// Ini is null or a write fails.
bool WriteDefaultAppSettings(TCustomIniFile* Ini);
bool WriteDefaultModuleSettings(TCustomIniFile* Ini);

// Frees an open IniFile, opens FileName into it and writes every default. A failed step is
// reported ("Неправильное название файла штатных настроек!" for an empty name, the file that
// cannot be made, or the section that cannot be written) and gives false; what was written
// before stays in the file. IniFile stays open after success and after a failed write.
bool CreateDefaultIniFile(std::unique_ptr<TIniFile>& IniFile, const AnsiString& FileName, const TReportProc& Report);

// Writes the auto-save setting, the window position and (when set) the serial; then flushes.
bool SaveAppSettings(TCustomIniFile* Ini, const TAppSettings& App);
// Writes what the controls hold, in the file's order: the rate (kHz) when fields.Rate, the
// connection mode, the group check box, the rows' enables, the common and row ranges, the common
// and row measurements, each DAC key n when fields.Dac[n - 1]; then flushes. Methods, amplitude
// type and kind, the time and the precisions keep what the file holds.
bool SaveModuleSettings(TCustomIniFile* Ini, const TModuleSettings& Module, TModuleSaveFields Fields);
// Frees an open IniFile, opens FileName into it and saves both; each failed part is reported
// ("Не могу сохранить файл настроек приложения!" / "...модуля!"; the module is not saved after
// the application part failed). IniFile stays open.
bool SaveIniFile(std::unique_ptr<TIniFile>& IniFile, const AnsiString& FileName, const TAppSettings& App,
                 const TModuleSettings& Module, TModuleSaveFields Fields, const TReportProc& Report);

// ---------------------------------------------------------------------------------------------
// The group controls over the rows
// ---------------------------------------------------------------------------------------------

// The group check box's state: checked when every taking row (16 or 32 by the connection mode)
// is enabled, unchecked when none is, greyed when they differ.
enum class TGroupCheckState { Unchecked = 0, Checked = 1, Grayed = 2 };
TGroupCheckState AllChannelsState(int ConnectionMode, const std::array<bool, ChannelRows>& Enabled);
// The item index the taking rows share, -1 when they differ (the common range and measurement).
int CommonItemIndex(int ConnectionMode, const std::array<int, ChannelRows>& ItemIndices);
