// The generated text of the memo's benchmark and timed report: lines of 20 to 60 characters of
// Latin and Cyrillic words joined by CR LF, a word found nowhere else closing the last line; and the
// same with C comments through it, for start/stop keys.
#pragma once

#include "classlib/core/SysUtils.h"

#include <map>
#include <random>
#include <string>
#include <vector>

namespace memobench {

inline constexpr char16_t kNeedle[] = u"Quixotry";  // only at the very end of the text

// 2,000 words of one to four syllables, a fifth of them capitalised, a third Cyrillic.
inline const std::vector<std::u16string>& Vocabulary() {
  static const std::vector<std::u16string> words = [] {
    const std::u16string latin = u"bcdfghklmnprstvz", vowels = u"aeiou";
    const std::u16string cyr = u"бвгдклмнпрстфх", cyrVowels = u"аеиоуя";
    std::mt19937 rng(3);
    std::vector<std::u16string> out;
    for (int i = 0; i < 2000; ++i) {
      const bool cyrillic = i % 3 == 0;
      const std::u16string& c = cyrillic ? cyr : latin;
      const std::u16string& v = cyrillic ? cyrVowels : vowels;
      std::u16string w;
      const int syllables = 1 + static_cast<int>(rng() % 4);
      for (int s = 0; s < syllables; ++s) {
        w += c[rng() % c.size()];
        w += v[rng() % v.size()];
      }
      if (rng() % 5 == 0) w[0] = Utf16Upper(w[0]);
      out.push_back(w);
    }
    return out;
  }();
  return words;
}

// The text of that many lines (made once).
inline const std::u16string& Text(int lines) {
  static std::map<int, std::u16string> texts;
  std::u16string& text = texts[lines];
  if (!text.empty()) return text;
  std::mt19937 rng(1);
  const auto& words = Vocabulary();
  for (int i = 0; i < lines; ++i) {
    const std::size_t target = 20 + rng() % 41;
    std::u16string line;
    while (line.size() < target) {
      if (!line.empty()) line += u' ';
      line += words[rng() % words.size()];
    }
    line.resize(target);
    if (i + 1 == lines) line += std::u16string(u" ") + kNeedle;
    text += line;
    if (i + 1 < lines) text += u"\r\n";
  }
  return text;
}

// The text of that many lines with C comments through it: in every ten lines, "/*" in the middle
// of the fourth opens one and "*/" in the middle of the seventh closes it (made once).
inline const std::u16string& CommentedText(int lines) {
  static std::map<int, std::u16string> texts;
  std::u16string& out = texts[lines];
  if (!out.empty()) return out;
  const std::u16string& body = Text(lines);
  std::size_t from = 0;
  for (int i = 0; i < lines; ++i) {
    std::size_t to = body.find(u"\r\n", from);
    if (to == std::u16string::npos) to = body.size();
    std::u16string line = body.substr(from, to - from);
    if (i % 10 == 3) line.insert(line.size() / 2, u" /* ");
    if (i % 10 == 6) line.insert(line.size() / 2, u" */ ");
    if (i) out += u"\r\n";
    out += line;
    from = to + 2;
  }
  return out;
}

inline double Megabytes(int lines) { return static_cast<double>(Text(lines).size()) * 2 / (1024.0 * 1024.0); }

}  // namespace memobench
