// The LZRW1 block codec against zlib level 1 and LZ4 on the same 32781-byte slices of text
// (C++ headers), an image (24-bit pixels) and random bytes, in both directions; and hash-table
// lookups against std::unordered_map with the same keys. At the end, the time ratios
// ours / reference are printed.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "components/runtime/KWOCompress.h"
#include "components/runtime/KWOHashTable.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- Data --------------------------------------------------------------------------------------

// About 4 MB of the compiler's C++ headers in name order, or generated words when absent.
Bytes textData() {
  Bytes data;
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // With an error_code, a missing directory yields an end iterator instead of an exception, so the
  // loop body doesn't run and the word generator below fills the whole buffer.
  for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/include/c++", error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // Directory iteration order is unspecified, so sorting keeps the choice of files stable from run
  // to run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    data.insert(data.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (data.size() >= 4u << 20) break;
  }
  // The fixed seed makes the filler repeatable. It also tops up a header set that comes to less
  // than 4 MiB.
  std::mt19937 random(1);
  static const char* const words[] = {"template", "class", "return", "const", "typename", "void", "std::", "(", ");\n"};
  while (data.size() < 4u << 20) {
    const std::string w = words[random() % 9];
    data.insert(data.end(), w.begin(), w.end());
    data.push_back(' ');
  }
  // At least 4 MiB is present by now, so this only cuts the tail of the last file or word.
  data.resize(4u << 20);
  return data;
}

// A 1024 x 768 picture of 24-bit pixels: gradients, a few flat shapes, and noise in one corner.
Bytes imageData() {
  const int w = 1024, h = 768;
  Bytes data(static_cast<std::size_t>(w) * h * 3);
  std::mt19937 random(3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &data[(static_cast<std::size_t>(y) * w + x) * 3];
      int r = x * 255 / w, g = y * 255 / h, b = 128 + static_cast<int>(60 * std::sin((x + y) / 40.0));
      // Tiles are 128 x 96, and those whose column plus row is 0, 5 or 10 turn grey. For example,
      // x = 640, y = 0 gives 5 + 0, a flat tile.
      if ((x / 128 + y / 96) % 5 == 0) r = g = b = 200;                    // flat tiles
      if ((x - 600) * (x - 600) + (y - 300) * (y - 300) < 150 * 150) r = 220, g = 40, b = 40;  // a disc
      // Noise runs from -2 to 2 in the top left quarter, and one draw shifts all three channels
      // alike. Elsewhere no random number is drawn.
      const int noise = x < w / 2 && y < h / 2 ? static_cast<int>(random() % 5) - 2 : 0;  // a photo-like corner
      // Bytes are stored blue, green, red. The clamp matters at the edges: r = 0 with noise -2
      // would otherwise wrap to 254.
      p[0] = static_cast<std::uint8_t>(std::clamp(b + noise, 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp(g + noise, 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp(r + noise, 0, 255));
    }
  }
  return data;
}

Bytes randomData() {
  Bytes data(2u << 20);
  std::mt19937 random(5);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  return data;
}

// The first call builds all three sets, whichever is asked for, and later calls return references
// to the same buffers. Both bench functions call this before their timed loop, so generation isn't
// measured.
const Bytes& dataSet(int which) {
  static const Bytes text = textData();
  static const Bytes image = imageData();
  static const Bytes noise = randomData();
  return which == 0 ? text : which == 1 ? image : noise;
}

// ---- One codec per implementation, slice by slice ----------------------------------------------

enum Impl { kOurs, kZlib, kLz4 };

// Returns the compressed size. Failure is -1 from zlib but 0 from LZ4. Our codec takes no output
// limit, so the caller's buffer must be large enough for whatever it writes.
int compressSlice(Impl impl, const std::uint8_t* in, int n, std::uint8_t* out, int room) {
  switch (impl) {
    case kOurs:
      return KWOLZRWCompress(in, out, n);
    case kZlib: {
      // zlib reads size as the buffer's capacity and overwrites it with the number of bytes
      // produced.
      uLongf size = static_cast<uLongf>(room);
      if (compress2(out, &size, in, static_cast<uLong>(n), 1) != Z_OK) return -1;
      return static_cast<int>(size);
    }
    case kLz4:
      return LZ4_compress_default(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out), n, room);
  }
  return -1;
}

// Here n is the compressed length and room the capacity for decoded bytes. The result is the
// decoded length; zlib and LZ4 report bad input as a negative number.
int decompressSlice(Impl impl, const std::uint8_t* in, int n, std::uint8_t* out, int room) {
  switch (impl) {
    case kOurs:
      return KWOLZRWDecompress(in, out, n, room);
    case kZlib: {
      uLongf size = static_cast<uLongf>(room);
      if (uncompress(out, &size, in, static_cast<uLong>(n)) != Z_OK) return -1;
      return static_cast<int>(size);
    }
    case kLz4:
      return LZ4_decompress_safe(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out), n, room);
  }
  return -1;
}

constexpr int kSlice = KWOLZRWSliceSize;
// Incompressible slices can grow, so the output needs slack. For 32781 bytes, LZ4's worst case is
// 32781 + 128 + 16 = 32925, well within 33805.
constexpr int kRoom = kSlice + 1024;

struct Compressed {
  std::vector<Bytes> blocks;
  std::size_t total = 0;
};

// Compresses each slice on its own, so any block can be decoded without the others. 4194304 bytes
// of text make 127 full slices and a last one of 31117 bytes.
Compressed compressAll(Impl impl, const Bytes& data) {
  Compressed c;
  Bytes out(kRoom);
  for (std::size_t at = 0; at < data.size(); at += kSlice) {
    const int n = static_cast<int>(std::min<std::size_t>(kSlice, data.size() - at));
    const int m = compressSlice(impl, data.data() + at, n, out.data(), kRoom);
    // The scratch buffer is reused for the next slice, so the m bytes produced are copied out
    // here.
    c.blocks.emplace_back(out.begin(), out.begin() + m);
    c.total += static_cast<std::size_t>(m);
  }
  return c;
}

// One iteration compresses the whole data set, so the reported time is per set, not per slice.
void compressBench(benchmark::State& state, Impl impl, int which) {
  const Bytes& data = dataSet(which);
  Bytes out(kRoom);
  for (auto _ : state) {
    for (std::size_t at = 0; at < data.size(); at += kSlice) {
      const int n = static_cast<int>(std::min<std::size_t>(kSlice, data.size() - at));
      benchmark::DoNotOptimize(compressSlice(impl, data.data() + at, n, out.data(), kRoom));
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(data.size()) * state.iterations());
  // Computed after the timed loop, so this extra compression pass doesn't count. A value above 1
  // means the data grew.
  state.counters["out/in"] = static_cast<double>(compressAll(impl, data).total) / static_cast<double>(data.size());
}

void decompressBench(benchmark::State& state, Impl impl, int which) {
  const Bytes& data = dataSet(which);
  const Compressed c = compressAll(impl, data);
  Bytes out(kRoom);
  // Check the round trip once.
  std::size_t at = 0;
  for (const Bytes& b : c.blocks) {
    const int n = decompressSlice(impl, b.data(), static_cast<int>(b.size()), out.data(), kSlice);
    // Decoded blocks are compared in order with the original, at being the sum of the lengths
    // decoded so far. A mismatch marks the run as failed, and RatioReporter then leaves it out of
    // the ratios.
    if (n < 0 || !std::equal(out.begin(), out.begin() + n, data.begin() + static_cast<std::ptrdiff_t>(at))) {
      state.SkipWithError("round trip failed");
      return;
    }
    at += static_cast<std::size_t>(n);
  }
  for (auto _ : state) {
    for (const Bytes& b : c.blocks)
      benchmark::DoNotOptimize(decompressSlice(impl, b.data(), static_cast<int>(b.size()), out.data(), kSlice));
    benchmark::ClobberMemory();
  }
  // Counts decoded bytes, not compressed ones, so throughput is comparable between codecs with
  // different ratios.
  state.SetBytesProcessed(static_cast<std::int64_t>(data.size()) * state.iterations());
}

// printRatios pairs results by swapping the suffix after the last underscore here, so the
// functions of one group must have names that differ only in _ours, _zlib or _lz4.
void BM_LzrwCompress_ours(benchmark::State& s, int data) { compressBench(s, kOurs, data); }
void BM_LzrwCompress_zlib(benchmark::State& s, int data) { compressBench(s, kZlib, data); }
void BM_LzrwCompress_lz4(benchmark::State& s, int data) { compressBench(s, kLz4, data); }
void BM_LzrwDecompress_ours(benchmark::State& s, int data) { decompressBench(s, kOurs, data); }
void BM_LzrwDecompress_zlib(benchmark::State& s, int data) { decompressBench(s, kZlib, data); }
void BM_LzrwDecompress_lz4(benchmark::State& s, int data) { decompressBench(s, kLz4, data); }

// Data sets by name: text, image, random.
#define KWO_DATA_SETS(name)         \
  BENCHMARK_CAPTURE(name, text, 0); \
  BENCHMARK_CAPTURE(name, image, 1); \
  BENCHMARK_CAPTURE(name, random, 2)

KWO_DATA_SETS(BM_LzrwCompress_ours);
KWO_DATA_SETS(BM_LzrwCompress_zlib);
KWO_DATA_SETS(BM_LzrwCompress_lz4);
KWO_DATA_SETS(BM_LzrwDecompress_ours);
KWO_DATA_SETS(BM_LzrwDecompress_zlib);
KWO_DATA_SETS(BM_LzrwDecompress_lz4);

// ---- Hash table lookups ------------------------------------------------------------------------

// Items are objects holding an integer key; the traits hash with IntHash.
struct Keyed : TObject {
  explicit Keyed(std::uint32_t k) : key(k) {}
  std::uint32_t key;
};

struct KeyTraits : TKWOHashTableTraits {
  // Must give the same hash as MakeHashK for equal keys, or a lookup would search for an item
  // under a different hash than it was added with.
  std::uint32_t MakeHashI(void* item) const override { return TKWOHashTable::IntHash(static_cast<Keyed*>(item)->key); }
  std::uint32_t MakeHashK(const void* key) const override { return TKWOHashTable::IntHash(*static_cast<const std::uint32_t*>(key)); }
  bool Compare(const void* key, void* item) const override { return *static_cast<const std::uint32_t*>(key) == static_cast<Keyed*>(item)->key; }
};
const KeyTraits keyTraits;

// The fixed seed gives both hash benchmarks the same keys in the same order. Values aren't checked
// for repeats.
std::vector<std::uint32_t> keys(std::size_t n) {
  std::mt19937 random(11);
  std::vector<std::uint32_t> k(n);
  for (auto& v : k) v = static_cast<std::uint32_t>(random());
  return k;
}

void BM_HashFind_ours(benchmark::State& state) {
  const auto k = keys(static_cast<std::size_t>(state.range(0)));
  TKWOHashTable table(keyTraits, true);
  for (std::uint32_t v : k) table.Add(new Keyed(v));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.Find(&k[i]));
    // Walks the keys in insertion order and wraps by comparison, which keeps a division out of the
    // timed loop. Every key looked up was added before.
    if (++i == k.size()) i = 0;
  }
}

void BM_HashFind_std(benchmark::State& state) {
  const auto k = keys(static_cast<std::size_t>(state.range(0)));
  std::unordered_map<std::uint32_t, Keyed*> map;
  // Owns the objects while the map holds plain pointers. Growth of the vector moves only the
  // owners, so those pointers stay valid.
  std::vector<std::unique_ptr<Keyed>> items;
  for (std::uint32_t v : k) {
    items.push_back(std::make_unique<Keyed>(v));
    map.emplace(v, items.back().get());
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(k[i]));
    if (++i == k.size()) i = 0;
  }
}

BENCHMARK(BM_HashFind_ours)->Arg(1000)->Arg(100000);
BENCHMARK(BM_HashFind_std)->Arg(1000)->Arg(100000);

// ---- Ratios ------------------------------------------------------------------------------------

// Keeps each benchmark's CPU time per iteration (the median when repeated: the machine may be
// shared, and CPU time suffers less from that than wall time), for the ratios printed
// at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Iteration) samples_[r.run_name.str()].push_back(r.GetAdjustedCPUTime());
      // run_name carries no aggregate suffix, so a median is stored under the same name as the
      // samples it came from.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") medians_[r.run_name.str()] = r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Times() const {
    std::map<std::string, double> times = medians_;
    // Each entry is copied, so sorting leaves the stored samples untouched.
    for (auto [name, v] : samples_) {
      std::sort(v.begin(), v.end());
      // emplace doesn't replace an existing entry, so a median reported by the library wins.
      // Otherwise the middle sample is taken: the only one of one, the third smallest of four.
      times.emplace(name, v[v.size() / 2]);
    }
    return times;
  }

private:
  std::map<std::string, std::vector<double>> samples_;
  std::map<std::string, double> medians_;
};

void printRatios(const std::map<std::string, double>& times) {
  std::printf("\nCPU time ratios, ours / reference (below 1: ours is faster):\n");
  for (const auto& [name, t] : times) {
    const std::size_t ours = name.find("_ours");
    if (ours == std::string::npos) continue;
    for (const char* impl : {"_zlib", "_lz4", "_std"}) {
      std::string other = name;
      // Replaces the five characters of _ours, turning BM_LzrwCompress_ours/text into
      // BM_LzrwCompress_zlib/text. Names that didn't run, such as a _std codec or a filtered
      // benchmark, aren't found and print nothing.
      other.replace(ours, 5, impl);
      const auto it = times.find(other);
      if (it != times.end() && it->second > 0) std::printf("  %-36s / %-6s %6.2f\n", name.c_str(), impl + 1, t / it->second);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so anything left over is reported and ends the
  // program before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printRatios(reporter.Times());
  return 0;
}
