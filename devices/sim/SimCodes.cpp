/*
 * Maps result codes to Russian texts held as UTF-8 literals, and re-encodes UTF-8 as Windows-1251
 * with one output byte per decoded character.
 */
#include "devices/sim/SimCodes.h"

namespace kestrum::sim {

const char* codeText(std::int32_t code) {
  switch (code) {
    case kOk: return "успешно";
    case kInvalidHandle: return "неверный описатель устройства";
    case kNotOpen: return "нет связи с устройством";
    case kInvalidArgument: return "неверный параметр";
    case kNotFound: return "устройство не найдено";
    case kBusy: return "устройство занято другим описателем";
    case kNotConfigured: return "настройки не записаны в устройство";
    case kTableIncomplete: return "таблица логических каналов заполнена не полностью";
    case kMisaligned: return "нарушен порядок отсчётов в кадре";
    case kOverflow: return "переполнение буфера приёма, данные потеряны";
    case kNotSupported: return "функция не поддерживается устройством";
    case kSettingsError: return "ошибка в файле настроек имитатора";
    case kNotStarted: return "сбор данных не запущен";
    case kOutOfMemory: return "недостаточно памяти";
    default: return "неизвестная ошибка";
  }
}

std::string toCp1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    std::uint32_t cp = 0;
    std::size_t len = 0;
    if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else { out.push_back('?'); ++i; continue; }
    // A sequence cut off by the end of the text becomes one '?' and ends the loop, so no byte
    // beyond the view is read.
    if (i + len > utf8.size()) { out.push_back('?'); break; }
    // Each continuation byte adds six bits: D0 96 gives 0x10, then 0x10 << 6 | 0x16 = 0x416.
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    // The block U+0410 to U+044F is contiguous in both encodings, so 0x416 becomes 0xC0 + 6 =
    // 0xC6. The letters at 0x401 and 0x451 lie outside it and need their own cases.
    if (cp >= 0x410 && cp <= 0x44F) out.push_back(static_cast<char>(0xC0 + (cp - 0x410)));
    else if (cp == 0x401) out.push_back(static_cast<char>(0xA8));
    else if (cp == 0x451) out.push_back(static_cast<char>(0xB8));
    else out.push_back('?');
  }
  return out;
}

}  // namespace kestrum::sim
