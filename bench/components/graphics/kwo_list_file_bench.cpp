// List files against their bare contents, and the PNG picture's blend core against pixman.
//
//   BM_ListFileLoad_<impl>/<form>  a "KWOIML30" file of 64 image-list items, each 32 masked 16 x 16
//                                  images (a 512 x 16 24-bit strip and its 1-bit mask), read whole;
//                                  form: plain, lzrw. impl: ours (the list file through its framing:
//                                  header, count, offsets, item headers and fields, the strips
//                                  checked), raw (the same bytes: the 128 BMP files, or their LZRW
//                                  streams, decoded by ReadBmp and the LZRW reader alone, from
//                                  positions known beforehand).
//   BM_ListFileItem_ours/<form>    item 63 of the file on disk, read through the offsets (the probe and
//                                  the one item), beside BM_ListFileLoad_ours/<form>/file, the whole file
//                                  on disk.
//   BM_PngBlend_<impl>             a 256 x 256 RGB-alpha picture over a 256 x 256 32-bit buffer:
//                                  ours (BlendPartial), pixman (OVER of the same image premultiplied).
// The ratios are printed at the end.
#include "bench/components/graphics/RatioReporter.h"
#include "components/graphics/KWOImageListItemData.h"
#include "components/graphics/KWOListFile.h"
#include "components/graphics/KWOStreamUtils.h"
#include "components/graphics/Png.h"
#include "components/runtime/KWOCompress.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ---- The list file ----

TDibImage makeStrip(int width, int height, int bits, unsigned seed) {
  TDibImage d;
  d.Width = width;
  d.Height = height;
  d.BitCount = bits;
  if (bits == 1) d.Colors = {0x000000, 0xFFFFFF};
  if (bits == 24) d.RedMask = 0xFF0000, d.GreenMask = 0xFF00, d.BlueMask = 0xFF;
  d.Bits.resize(static_cast<std::size_t>(d.Stride()) * height);
  for (std::size_t i = 0; i < d.Bits.size(); ++i) d.Bits[i] = static_cast<std::uint8_t>((i * 2654435761u + seed) >> 13);
  return d;
}

// An image-list item read through the library's record reader.
class TRecordItem : public TKWOListItem {
public:
  TRecordItem() : TKWOListItem(nullptr) {}
  void ReadData(TStream* stream) override { data = KWOReadImageListItemData(stream); }
  TKWOImageListItemData data;
};

struct TListFile {
  std::string bytes;
  std::unique_ptr<TMemoryStream> stream;  // the bytes, read in place by every run
  // Where each item's BMP data (plain) or LZRW stream (lzrw) starts.
  std::vector<std::int64_t> blocks;
  std::string path;
};

const TListFile& listFile(bool compressed) {
  static std::map<bool, TListFile> files;
  TListFile& file = files[compressed];
  if (!file.bytes.empty()) return file;
  TMemoryStream s;
  KWOWriteListHeader(&s, icImageList);
  stWriteInteger(&s, 64);
  const std::int64_t table = s.Position();
  for (int i = 0; i < 64; ++i) stWriteInteger(&s, 0);
  std::vector<std::int64_t> offsets;
  for (int i = 0; i < 64; ++i) {
    offsets.push_back(s.Position());
    TKWOImageListItemData data;
    data.Header.Flags = compressed ? kKWOItemCompressed : 0;
    data.Masked = true;
    data.Count = 32;
    data.Strip = makeStrip(512, 16, 24, static_cast<unsigned>(i));
    data.Mask = makeStrip(512, 16, 1, static_cast<unsigned>(i) * 7);
    TMemoryStream item;
    KWOWriteImageListItemData(&item, data);
    // The two blocks follow the 1-byte header and the 17 bytes of fields: plain, each BMP after its
    // 4-byte length; compressed, each LZRW stream, whose first 4 bytes count the bytes after them.
    const std::int64_t at = s.Position() + 18;
    item.SetPosition(18);
    const std::int64_t first = static_cast<std::uint32_t>(stReadInteger(&item));
    if (compressed) {
      file.blocks.push_back(at);
      file.blocks.push_back(at + 4 + first);
    } else {
      file.blocks.push_back(at + 4);
      file.blocks.push_back(at + 4 + first + 4);
    }
    s.WriteBuffer(item.Memory(), static_cast<int>(item.Size()));
  }
  s.SetPosition(table);
  for (std::int64_t o : offsets) stWriteInteger(&s, static_cast<std::int32_t>(o));
  file.bytes.assign(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
  file.stream = std::make_unique<TMemoryStream>();
  file.stream->WriteBuffer(file.bytes.data(), static_cast<int>(file.bytes.size()));
  file.path = (std::filesystem::temp_directory_path() /
               ("kwo_list_file_bench." + std::to_string(getpid()) + (compressed ? ".lzrw" : ".plain") + ".iml"))
                  .string();
  std::ofstream(file.path, std::ios::binary) << file.bytes;
  return file;
}

void BM_ListFileLoad_ours(benchmark::State& state) {
  const TListFile& file = listFile(state.range(0) != 0);
  for (auto _ : state) {
    TMemoryStream& stream = *file.stream;
    stream.SetPosition(0);
    KWOCheckListHeader(&stream, icImageList, "bench");
    auto items = KWOReadListItems(&stream, true, [] { return new TRecordItem; });
    benchmark::DoNotOptimize(items.back().get());
  }
}

void BM_ListFileLoad_raw(benchmark::State& state) {
  const bool compressed = state.range(0) != 0;
  const TListFile& file = listFile(compressed);
  for (auto _ : state) {
    TMemoryStream& stream = *file.stream;
    std::vector<TDibImage> images;
    images.reserve(file.blocks.size());
    for (std::int64_t at : file.blocks) {
      stream.SetPosition(at);
      if (compressed) {
        TMemoryStream bmp;
        KWOLoadCompressedStream(&stream, &bmp, ctLZRW);
        bmp.SetPosition(0);
        images.push_back(ReadBmp(&bmp));
      } else {
        images.push_back(ReadBmp(&stream));
      }
    }
    benchmark::DoNotOptimize(images.back().Bits.data());
  }
}

void BM_ListFileLoadFile_ours(benchmark::State& state) {
  const TListFile& file = listFile(state.range(0) != 0);
  for (auto _ : state) {
    TFileStream stream(file.path.c_str(), fmOpenRead | fmShareDenyWrite);
    KWOCheckListHeader(&stream, icImageList, "bench");
    auto items = KWOReadListItems(&stream, true, [] { return new TRecordItem; });
    benchmark::DoNotOptimize(items.back().get());
  }
}

void BM_ListFileItem_ours(benchmark::State& state) {
  const TListFile& file = listFile(state.range(0) != 0);
  for (auto _ : state) {
    TRecordItem item;
    if (!KWOIMLGetItem(file.path.c_str(), 63, &item)) state.SkipWithError("item 63 not read");
    benchmark::DoNotOptimize(item.data.Strip.Bits.data());
  }
}

// ---- The blend ----

struct TBlendCase {
  TKWOPNGObject png{COLOR_RGBALPHA, 8, 256, 256};
  std::vector<std::uint32_t> premultiplied;  // the same image, a8r8g8b8 premultiplied, for pixman
  std::vector<std::uint32_t> background;
  TBlendCase() {
    premultiplied.resize(256 * 256);
    background.resize(256 * 256);
    for (int y = 0; y < 256; ++y) {
      std::uint8_t* row = png.Scanline(y);
      std::uint8_t* alpha = png.AlphaScanline(y);
      for (int x = 0; x < 256; ++x) {
        const std::uint8_t r = static_cast<std::uint8_t>(x), g = static_cast<std::uint8_t>(y),
                           b = static_cast<std::uint8_t>(x ^ y), a = static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF);
        row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r;
        alpha[x] = a;
        const auto pm = [a](std::uint8_t c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
        premultiplied[static_cast<std::size_t>(y) * 256 + x] =
            (std::uint32_t{a} << 24) | (pm(r) << 16) | (pm(g) << 8) | pm(b);
        background[static_cast<std::size_t>(y) * 256 + x] = 0xFF000000u | static_cast<std::uint32_t>(y * 0x010101);
      }
    }
  }
};

TBlendCase& blendCase() {
  static TBlendCase c;
  return c;
}

void BM_PngBlend_ours(benchmark::State& state) {
  TBlendCase& c = blendCase();
  std::vector<std::uint32_t> buffer = c.background;
  for (auto _ : state) {
    c.png.BlendPartial(reinterpret_cast<std::uint8_t*>(buffer.data()), 4 * 256, 256, 256);
    benchmark::ClobberMemory();
  }
}

void BM_PngBlend_pixman(benchmark::State& state) {
  TBlendCase& c = blendCase();
  std::vector<std::uint32_t> buffer = c.background;
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 256, 256, c.premultiplied.data(), 4 * 256);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, 256, 256, buffer.data(), 4 * 256);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 256, 256);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

}  // namespace

BENCHMARK(BM_ListFileLoad_ours)->ArgName("lzrw")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFileLoad_raw)->ArgName("lzrw")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFileLoadFile_ours)->ArgName("lzrw")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFileItem_ours)->ArgName("lzrw")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PngBlend_ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PngBlend_pixman)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ratio = [&](const std::string& a, const std::string& b) { return reporter.Ratio(a, b); };
  std::printf("\nRatios of CPU time:\n");
  for (const char* form : {"0", "1"}) {
    const std::string f = std::string("/lzrw:") + form;
    std::printf("  ListFileLoad ours / raw%-10s %6.3f  (goal 1.1)\n", f.c_str(),
                ratio("BM_ListFileLoad_ours" + f, "BM_ListFileLoad_raw" + f));
    std::printf("  item 63 / whole file%-13s %6.3f  (goal 0.05)\n", f.c_str(),
                ratio("BM_ListFileItem_ours" + f, "BM_ListFileLoadFile_ours" + f));
  }
  std::printf("  PngBlend ours / pixman           %6.3f  (goal 1.2)\n",
              ratio("BM_PngBlend_ours", "BM_PngBlend_pixman"));
  for (bool compressed : {false, true}) std::filesystem::remove(listFile(compressed).path);
  benchmark::Shutdown();
  return 0;
}
