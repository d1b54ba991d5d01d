// The settings file: key texts, reading with its checks, and the default, save and reset writes.
#include "app/Settings.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string_view>

#include "classlib/core/ScopeExit.h"

namespace {

AnsiString text(const char8_t* utf8) { return AnsiString(utf8); }

// The module section's reads and writes, with its name spelled once.
class TModuleKeys {
public:
  explicit TModuleKeys(TCustomIniFile& ini) : ini_(ini), section_(ModuleSection) {}

  AnsiString String(const AnsiString& key, const char* fallback) { return ini_.ReadString(section_, key, fallback); }
  double Float(const AnsiString& key, double fallback) { return ini_.ReadFloat(section_, key, fallback); }
  int Integer(const AnsiString& key, int fallback) { return ini_.ReadInteger(section_, key, fallback); }
  bool Bool(const AnsiString& key, bool fallback) { return ini_.ReadBool(section_, key, fallback); }
  // An item index of a table of `count` entries: the fallback for anything outside it (and for
  // -1 unless allowed).
  int Index(const AnsiString& key, int fallback, int count, bool noneAllowed) {
    const int value = Integer(key, fallback);
    if (value == -1 && noneAllowed) return value;
    return value >= 0 && value < count ? value : fallback;
  }

  void Write(const AnsiString& key, const AnsiString& value) { ini_.WriteString(section_, key, value); }
  void Write(const AnsiString& key, double value) { ini_.WriteFloat(section_, key, value); }
  void Write(const AnsiString& key, int value) { ini_.WriteInteger(section_, key, value); }
  void Write(const AnsiString& key, bool value) { ini_.WriteBool(section_, key, value); }

private:
  TCustomIniFile& ini_;
  AnsiString section_;
};

std::uint16_t precisionOf(int value) { return static_cast<std::uint16_t>(std::clamp(value, 0, MaxPrecision)); }

// The keys that both a fresh file and a save write, from the connection mode to the last row's
// measurement, in the file's order.
void writeChannelKeys(TModuleKeys& keys, const TModuleSettings& m) {
  keys.Write(text(ConnectionModeKey), m.ConnectionMode);
  keys.Write(text(AllChannelsKey), m.AllChannels);
  for (int n = 1; n <= ChannelRows; ++n) keys.Write(ChannelEnableKey(n), m.ChannelEnabled[n - 1]);
  keys.Write(text(CommonRangeKey), m.CommonRange);
  for (int n = 1; n <= ChannelRows; ++n) keys.Write(ChannelRangeKey(n), m.ChannelRange[n - 1]);
  keys.Write(text(CommonMethodKey), m.CommonMethod);
  for (int n = 1; n <= ChannelRows; ++n) keys.Write(ChannelMethodKey(n), m.ChannelMethod[n - 1]);
}

// Runs a group of writes; a failing write (the class library's exceptions: a file that cannot be
// replaced or read) makes it false.
template <class Writes>
bool tryWrites(Writes writes) {
  try {
    writes();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Runs a group of writes (WriteDefaultAppSettings, SaveModuleSettings, ...) on the file's text
// held in memory, which the group's UpdateFile writes to the file: the text that writing each key
// through a TIniFile gives, with one replacement of the file instead of one per key (a fresh file
// takes over a hundred); a file an editor saved as UTF-8 is written back in Windows-1251. A file
// that exists but cannot be read is not replaced.
template <class Group>
bool writeGroup(const AnsiString& fileName, Group group) {
  std::unique_ptr<TMemIniFile> file;
  try {
    file = LoadSettingsFile(fileName);
  } catch (const Exception&) {
    return false;
  }
  return group(file.get());
}

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Every byte ASCII or in a well-formed UTF-8 sequence: no overlong form, no surrogate, nothing
// above U+10FFFF.
bool wellFormedUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;   // overlong below U+0800
      if (b == 0xED) high = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;   // overlong below U+10000
      if (b == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      return false;  // a continuation byte, or a lead byte no sequence may start with
    }
    if (s.size() - i < length) return false;
    const auto second = static_cast<unsigned char>(s[i + 1]);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k)
      if (!isContinuation(static_cast<unsigned char>(s[i + k]))) return false;
    i += length;
  }
  return true;
}

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// ---- keys ----------------------------------------------------------------------------------------

AnsiString ChannelEnableKey(int n) { return "АЦП. Управление каналом "_a + IntToStr(n); }
AnsiString ChannelRangeKey(int n) { return "АЦП. Управление входным диапазоном канала "_a + IntToStr(n); }
AnsiString ChannelMethodKey(int n) {
  return "АЦП. Управление типом измеряемого параметра для канала "_a + IntToStr(n);
}

AnsiString RangeKeyText(double volts) { return Format(volts < 7.0 ? "%4.3f" : "%4.2f", volts); }

AnsiString PrecisionKey(int range, TPrecisionKind kind) {
  static constexpr const char* kinds[] = {" DC precision", " AC precision", " FR precision"};
  const double volts = AdcRangeValues[static_cast<std::size_t>(std::clamp(range, 0, InputRangeCount - 1))];
  return "АЦП. Диапазон "_a + RangeKeyText(volts) + " В."_a + kinds[static_cast<int>(kind)];
}

AnsiString DacKey(int n) { return "ЦАП. Амплитуда постоянного сигнала для канала "_a + IntToStr(n) + ", мВ"_a; }

AnsiString DisplayFormat(int precision) {
  return AnsiString("0.") + AnsiString::StringOfChar('0', std::clamp(precision, 0, MaxPrecision));
}

// ---- the file's text -----------------------------------------------------------------------------

bool SettingsLinesFromUtf8(TStrings* Lines) {
  const int count = Lines->Count();
  if (count == 0) return false;
  const bool marked = Lines->Get(0).View().starts_with(Utf8Mark);
  if (!marked) {
    bool beyondAscii = false;
    for (int i = 0; i < count; ++i) {
      const AnsiString line = Lines->Get(i);
      if (!wellFormedUtf8(line.View())) return false;
      beyondAscii = beyondAscii || !isAscii(line.View());
    }
    if (!beyondAscii) return false;
  }
  Lines->BeginUpdate();
  const TScopeExit endUpdate([&] { Lines->EndUpdate(); });
  for (int i = 0; i < count; ++i) {
    const AnsiString line = Lines->Get(i);
    std::string text(i == 0 && marked ? line.View().substr(Utf8Mark.size()) : line.View());
    if (wellFormedUtf8(text)) text = Utf8ToCp1251(text);
    Lines->Put(i, AnsiString(std::move(text)));
  }
  return true;
}

std::unique_ptr<TMemIniFile> LoadSettingsFile(const AnsiString& FileName) {
  auto file = std::make_unique<TMemIniFile>(FileName);
  TStringList lines;
  file->GetStrings(&lines);
  if (SettingsLinesFromUtf8(&lines)) file->SetStrings(&lines);
  return file;
}

std::unique_ptr<TCustomIniFile> OpenSettingsToRead(const AnsiString& FileName) {
  try {
    return LoadSettingsFile(FileName);
  } catch (const EFOpenError&) {
    return std::make_unique<TIniFile>(FileName);
  }
}

// ---- reading -------------------------------------------------------------------------------------

TAppSettings LoadAppSettings(TCustomIniFile& Ini) {
  TAppSettings app;
  const AnsiString section(AppSection);
  app.AutoSave = Ini.ReadBool(section, text(AutoSaveKey), false);
  app.Top = Ini.ReadInteger(section, text(TopKey), -1);
  app.Left = Ini.ReadInteger(section, text(LeftKey), -1);
  app.Serial = Ini.ReadString(text(DetectionSection), text(SerialKey), "");
  return app;
}

TModuleSettings LoadModuleSettings(TCustomIniFile& Ini) {
  TModuleKeys keys(Ini);
  TModuleSettings m;
  m.ComputationMode = keys.String(text(ComputationModeKey), "sum");
  m.AmplitudeType = keys.String(text(AmplitudeTypeKey), "rms");
  m.AmplitudeKind = keys.String(text(AmplitudeKindKey), "volt");

  // A time that is not a positive number would make an empty or endless block.
  m.MaxAcquisitionTime = keys.Float(text(AcquisitionTimeKey), ReadDefaultAcquisitionTime);
  if (!std::isfinite(m.MaxAcquisitionTime) || m.MaxAcquisitionTime <= 0.0)
    m.MaxAcquisitionTime = ReadDefaultAcquisitionTime;

  // Negative precisions would make a pattern of thousands of zeros once taken as u16.
  for (int r = 0; r < InputRangeCount; ++r) {
    const auto i = static_cast<std::size_t>(r);
    m.DcPrecision[i] = precisionOf(keys.Integer(PrecisionKey(r, TPrecisionKind::Dc), 2));
    m.AcPrecision[i] = precisionOf(keys.Integer(PrecisionKey(r, TPrecisionKind::Ac), 2));
    m.FrPrecision[i] = precisionOf(keys.Integer(PrecisionKey(r, TPrecisionKind::Fr), 5));
  }

  // Limited on both sides: a rate above the module's fastest would ask for a divider below its
  // smallest (0 for a huge or infinite rate).
  m.AdcRateKHz = keys.Float(text(AdcRateKey), MaxAdcRateKHz);
  m.AdcRateKHz = std::isfinite(m.AdcRateKHz) ? std::clamp(m.AdcRateKHz, MinAdcRateKHz, MaxAdcRateKHz) : MaxAdcRateKHz;

  m.ConnectionMode = keys.Index(text(ConnectionModeKey), cnDifferential, 2, false);
  m.AllChannels = keys.Bool(text(AllChannelsKey), true);
  m.CommonRange = keys.Index(text(CommonRangeKey), 0, InputRangeCount, true);
  m.CommonMethod = keys.Index(text(CommonMethodKey), 2, ComputationMethodCount, true);

  const int taking = TakingRows(m.ConnectionMode);
  for (int i = 0; i < ChannelRows; ++i) {
    const auto row = static_cast<std::size_t>(i);
    const int n = i + 1;
    m.ChannelEnabled[row] = m.AllChannels && i < taking ? true : keys.Bool(ChannelEnableKey(n), false);
    m.ChannelRange[row] =
        m.CommonRange == -1 ? keys.Index(ChannelRangeKey(n), 0, InputRangeCount, false) : m.CommonRange;
    m.ChannelMethod[row] =
        m.CommonMethod == -1 ? keys.Index(ChannelMethodKey(n), 2, ComputationMethodCount, false) : m.CommonMethod;
  }

  for (int n = 1; n <= 2; ++n) {
    double& mv = m.DacMillivolts[static_cast<std::size_t>(n - 1)];
    mv = keys.Float(DacKey(n), 1000.0);
    if (!std::isfinite(mv)) mv = 1000.0;
  }
  return m;
}

// ---- writing -------------------------------------------------------------------------------------

bool WriteDefaultAppSettings(TCustomIniFile* Ini) {
  if (Ini == nullptr) return false;
  return tryWrites([&] {
    const AnsiString section(AppSection);
    Ini->WriteBool(section, text(AutoSaveKey), false);
    Ini->WriteInteger(section, text(TopKey), -1);
    Ini->WriteInteger(section, text(LeftKey), -1);
    Ini->WriteString(text(DetectionSection), text(SerialKey), "");
    Ini->UpdateFile();
  });
}

bool WriteDefaultModuleSettings(TCustomIniFile* Ini) {
  if (Ini == nullptr) return false;
  return tryWrites([&] {
    const TModuleSettings fresh;
    TModuleKeys keys(*Ini);
    keys.Write(text(ComputationModeKey), fresh.ComputationMode);
    keys.Write(text(AmplitudeTypeKey), fresh.AmplitudeType);
    keys.Write(text(AmplitudeKindKey), fresh.AmplitudeKind);
    keys.Write(text(AcquisitionTimeKey), fresh.MaxAcquisitionTime);
    keys.Write(text(AdcRateKey), fresh.AdcRateKHz);
    writeChannelKeys(keys, fresh);
    for (int r = 0; r < InputRangeCount; ++r) {
      const auto i = static_cast<std::size_t>(r);
      keys.Write(PrecisionKey(r, TPrecisionKind::Dc), static_cast<int>(fresh.DcPrecision[i]));
      keys.Write(PrecisionKey(r, TPrecisionKind::Ac), static_cast<int>(fresh.AcPrecision[i]));
      keys.Write(PrecisionKey(r, TPrecisionKind::Fr), static_cast<int>(fresh.FrPrecision[i]));
    }
    for (int n = 1; n <= 2; ++n) keys.Write(DacKey(n), fresh.DacMillivolts[static_cast<std::size_t>(n - 1)]);
    Ini->UpdateFile();
  });
}

bool CreateDefaultIniFile(std::unique_ptr<TIniFile>& IniFile, const AnsiString& FileName, const TReportProc& Report) {
  IniFile.reset();
  const AnsiString caption(CreateDefaultIniFileCaption);
  if (FileName.IsEmpty()) {
    Report("Неправильное название файла штатных настроек!"_a, caption);
    return false;
  }
  try {
    IniFile = std::make_unique<TIniFile>(FileName);
  } catch (const std::bad_alloc&) {
    Report("Не могу создать файл штатных настроек '"_a + FileName + "'!", caption);
    return false;
  }
  if (!writeGroup(FileName, WriteDefaultAppSettings)) {
    Report("Не могу создать файл обычных настроек для приложения!"_a, caption);
    return false;
  }
  if (!writeGroup(FileName, WriteDefaultModuleSettings)) {
    Report("Не могу создать файл обычных настроек для модуля!"_a, caption);
    return false;
  }
  return true;
}

bool SaveAppSettings(TCustomIniFile* Ini, const TAppSettings& App) {
  if (Ini == nullptr) return false;
  return tryWrites([&] {
    const AnsiString section(AppSection);
    Ini->WriteBool(section, text(AutoSaveKey), App.AutoSave);
    Ini->WriteInteger(section, text(TopKey), App.Top);
    Ini->WriteInteger(section, text(LeftKey), App.Left);
    if (App.Serial) Ini->WriteString(text(DetectionSection), text(SerialKey), *App.Serial);
    Ini->UpdateFile();
  });
}

bool SaveModuleSettings(TCustomIniFile* Ini, const TModuleSettings& Module, TModuleSaveFields Fields) {
  if (Ini == nullptr) return false;
  return tryWrites([&] {
    TModuleKeys keys(*Ini);
    if (Fields.Rate) keys.Write(text(AdcRateKey), Module.AdcRateKHz);
    writeChannelKeys(keys, Module);
    for (int n = 1; n <= 2; ++n) {
      const auto i = static_cast<std::size_t>(n - 1);
      if (Fields.Dac[i]) keys.Write(DacKey(n), Module.DacMillivolts[i]);
    }
    Ini->UpdateFile();
  });
}

bool SaveIniFile(std::unique_ptr<TIniFile>& IniFile, const AnsiString& FileName, const TAppSettings& App,
                 const TModuleSettings& Module, TModuleSaveFields Fields, const TReportProc& Report) {
  IniFile.reset();
  IniFile = std::make_unique<TIniFile>(FileName);
  const AnsiString caption(SaveIniFileCaption);
  if (!writeGroup(FileName, [&](TCustomIniFile* ini) { return SaveAppSettings(ini, App); })) {
    Report("Не могу сохранить файл настроек приложения!"_a, caption);
    return false;
  }
  if (!writeGroup(FileName, [&](TCustomIniFile* ini) { return SaveModuleSettings(ini, Module, Fields); })) {
    Report("Не могу сохранить файл настроек модуля!"_a, caption);
    return false;
  }
  return true;
}

// ---- group controls -------------------------------------------------------------------------------

TGroupCheckState AllChannelsState(int ConnectionMode, const std::array<bool, ChannelRows>& Enabled) {
  const auto taking = Enabled.begin() + TakingRows(ConnectionMode);
  if (std::all_of(Enabled.begin(), taking, [](bool on) { return on; })) return TGroupCheckState::Checked;
  if (std::none_of(Enabled.begin(), taking, [](bool on) { return on; })) return TGroupCheckState::Unchecked;
  return TGroupCheckState::Grayed;
}

int CommonItemIndex(int ConnectionMode, const std::array<int, ChannelRows>& ItemIndices) {
  const auto taking = ItemIndices.begin() + TakingRows(ConnectionMode);
  const int first = ItemIndices[0];
  return std::all_of(ItemIndices.begin(), taking, [&](int index) { return index == first; }) ? first : -1;
}
