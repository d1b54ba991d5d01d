// Deterministic sample data for the codec tests: word-like text and random bytes.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Builds repeatable input for the compression tests: sampleText joins words picked from a fixed
// table, sampleRandom fills raw bytes. std::mt19937 yields the same numbers for the same seed on
// every platform, so expected results hold between runs. Text is cut at exactly size, possibly
// inside a word.
inline std::vector<std::uint8_t> sampleText(std::size_t size, unsigned seed = 1) {
  static const char* const words[] = {"channel", "range",  "value", "the",    "module", "rate", "frequency",
                                      "of",      "signal", "block", "sample", "and",    "to",   "measure"};
  std::mt19937 random(seed);
  std::vector<std::uint8_t> text;
  while (text.size() < size) {
    const std::string word = words[random() % (sizeof words / sizeof *words)];
    text.insert(text.end(), word.begin(), word.end());
    text.push_back(random() % 9 == 0 ? '\n' : ' ');
  }
  text.resize(size);
  return text;
}

inline std::vector<std::uint8_t> sampleRandom(std::size_t size, unsigned seed = 2) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> data(size);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  return data;
}
