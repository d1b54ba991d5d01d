// UTF-8 <-> UTF-16 on mixed Cyrillic and Latin text against glibc's iconv in the same run (goal:
// at least 1 GB/s of UTF-8 each way), and a case-insensitive sort of 100,000 wide strings with
// no allocation per comparison. The ratios are printed at the end.
// GCC 12 at -O3 reports false uninitialised uses inside std::u16string, and free() in the
// counting operator delete below as a mismatch with operator new.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>

#include "components/runtime/KWOUnicode.h"
#include "components/runtime/KWOWideStrings.h"

#include <iconv.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

// Allocations are counted, so that the sort can show it allocates nothing per comparison.
namespace {
std::atomic<long> gAllocations{0};
}
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// About 1 MiB of the kind of text the program shows: Russian words, Latin names and numbers.
const std::string& mixedText() {
  static const std::string text = [] {
    const char* words[] = {"Измерение", "напряжения", "канал", "channel", "частота", "Hz", "модуль", "Z83",
                           "режим", "AC+DC", "диапазон", "10.0", "В", "mV", "ошибка", "serial", "значение",
                           "Ёмкость", "kHz", "опорной", "RMS", "амплитуда", "0.156", "settings.ini"};
    std::mt19937 rng(1);
    std::string s;
    while (s.size() < (1u << 20)) {
      s += words[rng() % std::size(words)];
      s += (rng() % 8 == 0) ? ", " : " ";
    }
    return s;
  }();
  return text;
}

const std::u16string& mixedUtf16() {
  static const std::u16string text = [] {
    std::u16string out;
    KWOConvertUTF8toUTF16(mixedText().data(), mixedText().size(), out, strictConversion, false);
    return out;
  }();
  return text;
}

void BM_Utf8Decode_ours(benchmark::State& state) {
  const std::string& in = mixedText();
  std::u16string out;
  for (auto _ : state) {
    KWOConvertUTF8toUTF16(in.data(), in.size(), out, strictConversion, false);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(in.size()) * state.iterations());
}
BENCHMARK(BM_Utf8Decode_ours);

void iconvRun(benchmark::State& state, const char* to, const char* from, const char* in, std::size_t size,
              std::size_t outSize, std::size_t bytesCounted) {
  iconv_t cd = iconv_open(to, from);
  std::string out(outSize, '\0');
  for (auto _ : state) {
    char* src = const_cast<char*>(in);
    std::size_t left = size;
    char* dst = out.data();
    std::size_t room = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1)) state.SkipWithError("iconv failed");
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytesCounted) * state.iterations());
}

void BM_Utf8Decode_iconv(benchmark::State& state) {
  const std::string& in = mixedText();
  iconvRun(state, "UTF-16LE", "UTF-8", in.data(), in.size(), in.size() * 2 + 16, in.size());
}
BENCHMARK(BM_Utf8Decode_iconv);

// Bytes per second count the UTF-8 side in both directions.
void BM_Utf8Encode_ours(benchmark::State& state) {
  const std::u16string& in = mixedUtf16();
  std::string out;
  for (auto _ : state) {
    KWOConvertUTF16toUTF8(in.data(), in.size(), out, strictConversion, false);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(mixedText().size()) * state.iterations());
}
BENCHMARK(BM_Utf8Encode_ours);

void BM_Utf8Encode_iconv(benchmark::State& state) {
  const std::u16string& in = mixedUtf16();
  iconvRun(state, "UTF-8", "UTF-16LE", reinterpret_cast<const char*>(in.data()), in.size() * 2, in.size() * 3 + 16,
           mixedText().size());
}
BENCHMARK(BM_Utf8Encode_iconv);

std::vector<UnicodeString> sortInput(int n) {
  std::mt19937 rng(2);
  const char16_t letters[] = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯabcdefXYZ";
  std::vector<UnicodeString> out;
  for (int i = 0; i < n; ++i) {
    std::u16string s;
    const int len = 4 + static_cast<int>(rng() % 12);
    for (int k = 0; k < len; ++k) s += letters[rng() % (std::size(letters) - 1)];
    out.emplace_back(std::move(s));
  }
  return out;
}

// TKWOWideStringList::Sort with CaseSensitive false; the counter is allocations per comparison.
void BM_CaseInsensitiveSort_ours(benchmark::State& state) {
  const std::vector<UnicodeString> input = sortInput(static_cast<int>(state.range(0)));
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TKWOWideStringList list;
    list.SetCapacity(static_cast<int>(input.size()));
    for (const UnicodeString& s : input) list.Add(s);
    state.ResumeTiming();
    const long before = gAllocations;
    list.Sort();
    allocations += gAllocations - before;
    benchmark::DoNotOptimize(list.Count());
  }
  state.counters["allocs_per_sort"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.range(0) * state.iterations());
}
BENCHMARK(BM_CaseInsensitiveSort_ours)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same order through std::sort, upper-casing both texts per comparison as a plain reading
// of the comparison would.
void BM_CaseInsensitiveSort_std(benchmark::State& state) {
  const std::vector<UnicodeString> input = sortInput(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<UnicodeString> v = input;
    state.ResumeTiming();
    std::sort(v.begin(), v.end(),
              [](const UnicodeString& a, const UnicodeString& b) { return KWOUnicodeUpper(a) < KWOUnicodeUpper(b); });
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.range(0) * state.iterations());
}
BENCHMARK(BM_CaseInsensitiveSort_std)->Arg(100000)->Unit(benchmark::kMillisecond);

// Keeps each case's rate, to print ours / reference at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      const double seconds = run.GetAdjustedCPUTime();
      rates_[name] = seconds > 0 ? 1.0 / seconds : 0;
    }
  }
  // BM_<Case>_ours/<args> against every BM_<Case>_<impl>/<args>.
  void PrintRatios() const {
    for (const auto& [name, rate] : rates_) {
      const std::size_t at = name.find("_ours");
      if (at == std::string::npos) continue;
      const std::string prefix = name.substr(0, at + 1), args = name.substr(at + 5);
      for (const auto& [other, otherRate] : rates_) {
        if (other == name || other.rfind(prefix, 0) != 0 || other.size() < args.size() ||
            other.compare(other.size() - args.size(), args.size(), args) != 0 ||
            other.find('_', prefix.size()) != std::string::npos)
          continue;
        std::printf("ratio %s / %s: %.2f (ours is %.2fx as fast)\n", name.c_str(), other.c_str(), rate / otherRate,
                    rate / otherRate);
      }
    }
  }

private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
