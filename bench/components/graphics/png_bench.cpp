// The PNG codec against libpng 1.6 and libspng on large generated images: decoding into the held
// image (libpng and libspng expand to the 8-bit forms the codec holds: RGB, RGBA, palette
// indexes, 16-bit cut to 8), encoding with the Sub filter at zlib level 7 (the same zlib work),
// encoding with all five filters beside libpng's adaptive filtering (time and size), and the
// peak memory of a decode. The ratios are printed at the end.
//
//   BM_PngDecode_<impl>/<image>, BM_PngEncode_<impl>/<image>, BM_PngEncodeAllFilters_<impl>/<image>
//   impl: ours, libpng, spng; image: rgb, rgba, palette, adam7, rgb16 (4000 x 3000 each)
#include "components/graphics/Png.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Counting allocator: every malloc of the process (the codec's, zlib's, libpng's, libspng's) is
// counted while a measurement is on, so that the peak of one decode can be printed.
// ---------------------------------------------------------------------------------------------

extern "C" {
// glibc's own entry points to its allocator. The replacements below take over the public names, so
// they must reach the real allocator through these; calling malloc from malloc would recurse
// without end.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {
// Gate for the counters: while it is false, an allocation costs one relaxed load more and leaves
// the totals alone, so the timed benchmarks run with it off.
std::atomic<bool> counting{false};
// Net bytes since peakOf reset it. It can fall below zero when a block allocated before the
// measurement is freed during it, hence the signed type.
std::atomic<long long> currentBytes{0};
std::atomic<long long> peakBytes{0};

// Adds (sign 1) or subtracts (sign -1) the usable size of a live block. Taking the size from the
// allocator makes a block count the same on the way in and out, with no header of its own. It must
// run before a block is released and must not allocate, since it is called from inside malloc.
void counted(void* p, long long sign) {
  if (!p || !counting.load(std::memory_order_relaxed)) return;
  // The atomic += yields the total after this very addition, so a total reached by one thread is
  // not missed when another changes it straight after.
  const long long now = currentBytes += sign * static_cast<long long>(malloc_usable_size(p));
  long long peak = peakBytes.load(std::memory_order_relaxed);
  // A failed exchange reloads peak with the stored value, so the loop ends either by storing now
  // or on finding that another thread has stored a peak at least as high.
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
}
}  // namespace

extern "C" {
void* malloc(std::size_t n) {
  void* p = __libc_malloc(n);
  counted(p, 1);
  return p;
}
void* calloc(std::size_t n, std::size_t size) {
  void* p = __libc_calloc(n, size);
  counted(p, 1);
  return p;
}
void* realloc(void* old, std::size_t n) {
  // The old size has to be read before the call, because the block may be moved and released by
  // it.
  counted(old, -1);
  void* p = __libc_realloc(old, n);
  counted(p ? p : nullptr, 1);
  return p;
}
void free(void* p) {
  // The usable size can be read only while the block is still allocated, so counting comes before
  // the release.
  counted(p, -1);
  __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t n) {
  void* p = __libc_memalign(alignment, n);
  counted(p, 1);
  return p;
}
// Counted inside memalign, as posix_memalign is; counting here too would add the block twice.
void* aligned_alloc(std::size_t alignment, std::size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
  *out = memalign(alignment, n);
  return *out ? 0 : ENOMEM;
}
}

namespace {

// The peak of what fn allocates beyond what was allocated before it.
template <class F>
long long peakOf(F fn) {
  // The counters are cleared before the gate opens and read after it closes, so the result covers
  // fn alone. If fn takes 1000 usable bytes, frees them and then takes 600, the result is 1000,
  // not 1600. Calls must not be nested, as the counters are shared.
  currentBytes = 0;
  peakBytes = 0;
  counting = true;
  fn();
  counting = false;
  return peakBytes.load();
}

using Bytes = std::vector<std::uint8_t>;

// All images share these dimensions, and the encoders and decoders use them directly instead of
// carrying a size in Image. At 8-bit RGB this is 4000 * 3 * 3000 = 36,000,000 bytes of rows.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// Used for the timed encoders alone; the files that the decoders read are written at zlib's
// default level.
constexpr int kLevel = 7;

// ---------------------------------------------------------------------------------------------
// Images: smooth photograph-like fields with a little noise
// ---------------------------------------------------------------------------------------------

struct Image {
  // Last part of the benchmark names and of the keys by which printRatios finds times and sizes,
  // so it must be unique among the images.
  const char* name;
  // The number stored in the PNG header: 2 for RGB, 3 for palette, 6 for RGBA. It goes unchanged
  // to both libpng and libspng.
  int colorType;
  int depth;
  // Affects the written file only; rows stays in plain top-to-bottom order, and the encoders split
  // it into the Adam7 passes.
  bool interlaced;
  Bytes rows;  // PNG byte order, rowBytes per row
  std::size_t rowBytes;
  Bytes file;  // written by libpng with its defaults (adaptive filters)
  // What every encoder writes: the samples the codec holds (16-bit samples with their low byte 0,
  // as the codec writes them), so that zlib gets the same data from each.
  Bytes encodeRows;
};

// Repeatable noise: the same input gives the same value in each run, so the images and their
// compressed sizes do not vary. The xor-shifts and the multiplications by odd constants can each
// be undone, so different inputs never collide; 0 maps to 0.
std::uint32_t hashNoise(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// One sample of the synthetic picture: slow waves around 120 plus noise. The waves add at most 55
// + 35 + 20 = 110 and the noise 4, so values stay within about 6 to 234 and the clamp is only a
// guard for changed constants.
std::uint8_t photo(int x, int y, int channel) {
  // One sine period in 4096 steps, built on the first call. Each sample needs four sines, and an
  // RGB image has 36 million samples.
  static std::vector<float> table = [] {
    std::vector<float> t(4096);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(std::sin(i * 2 * M_PI / 4096));
    return t;
  }();
  // Turns radians into a table index. The mask wraps whole periods and also handles negative
  // angles: -1.7 becomes step -1108, and -1108 & 4095 is 2988, the same point of the period.
  auto s = [&](double v) { return table[static_cast<std::size_t>(static_cast<long long>(v * 4096 / (2 * M_PI)) & 4095)]; };
  // Shifts the phase of the waves, so that the channels differ instead of being copies of one
  // another.
  const double c = channel * 1.7;
  double v = 120 + 55 * s(x / 211.0 + y / 157.0 + c) + 35 * s(x / 47.0 - c) * s(y / 71.0 + c) + 20 * s((x + y) / 19.0);
  // Each pixel takes four consecutive noise inputs, one per channel. The remainder 0 to 8 less 4
  // gives -4 to 4. The input reaches about 48 million, well inside int.
  v += static_cast<int>(hashNoise(static_cast<std::uint32_t>((y * kWidth + x) * 4 + channel)) % 9) - 4;
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

// libpng hands over the file in pieces of its own choosing; each is appended to the vector
// registered with png_set_write_fn.
void writeToVector(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
// Nothing is buffered here, but the function must be given: with a null flush function libpng
// falls back to its default, which treats the I/O pointer as a FILE.
void noFlush(png_structp) {}
// libpng does not allow its error handler to return. The exception takes the place of the usual
// longjmp, so the callers set no jump point.
void throwError(png_structp, png_const_charp message) { throw std::runtime_error(message); }

// Shared by the libpng and libspng encoders so that both write the same palette chunk. Entry 100,
// for example, is red 100, green 155 and blue 700 & 255 = 188.
std::vector<png_color> benchPalette() {
  std::vector<png_color> palette(256);
  for (int i = 0; i < 256; ++i)
    palette[static_cast<std::size_t>(i)] = png_color{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t((i * 7) & 255)};
  return palette;
}

// libpng writes the image; filters: PNG_FILTER_* mask, or -1 for libpng's default choice.
Bytes libpngEncode(const Image& image, const Bytes& pixels, int filters, int level, bool defaultStrategy) {
  // The write callback holds the address of this vector, so it has to stay in place until
  // png_write_end has returned.
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, throwError, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, writeToVector, noFlush);
  png_set_IHDR(png, info, kWidth, kHeight, image.depth, image.colorType,
               image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette = benchPalette();
  // Has to follow png_set_IHDR, since libpng checks the palette against the colour type and depth
  // set there.
  if (image.colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), 256);
  // With -1 the call is left out altogether, and libpng picks the filters from the colour type and
  // depth.
  if (filters >= 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_set_compression_level(png, level);
  // Left alone, libpng chooses zlib's strategy by whether filters are in use. Fixing it here gives
  // the timed runs the same strategy that spngEncode sets.
  if (defaultStrategy) png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  png_write_info(png, info);
  std::vector<png_bytep> rows(kHeight);
  // png_write_image takes non-const rows, though libpng copies each row before filtering it, so
  // the pixels are not changed. It also runs the Adam7 passes itself over these same full rows.
  for (int y = 0; y < kHeight; ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(&pixels[y * image.rowBytes]);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Fills the rows first, then compresses them into file, and last derives encodeRows. The order
// matters: file must be made from the full samples, before the low bytes are cleared in the copy.
Image makeImage(const char* name, int colorType, int depth, bool interlaced) {
  Image image{name, colorType, depth, interlaced, {}, 0, {}, {}};
  const int samples = colorType == 2 ? 3 : colorType == 6 ? 4 : 1;
  // A whole number of bytes, since the depths in use are 8 and 16: RGB gives 12,000, RGBA 16,000,
  // palette 4,000 and 16-bit RGB 4000 * 3 * 16 / 8 = 24,000.
  image.rowBytes = static_cast<std::size_t>(kWidth) * samples * depth / 8;
  image.rows.resize(image.rowBytes * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = &image.rows[y * image.rowBytes];
    for (int x = 0; x < kWidth; ++x) {
      if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // The byte is a palette index: the mean of two fields, computed in int so that the sum
        // does not wrap at 256. It fits the 256-entry palette whatever the fields give.
        row[x] = static_cast<std::uint8_t>((photo(x, y, 0) + photo(x, y, 1)) / 2);
        continue;
      }
      for (int c = 0; c < samples; ++c) {
        // Alpha comes from a field of its own (channel 5) moved into the upper half: 6 to 234
        // becomes 131 to 245, so no pixel is fully transparent or fully opaque.
        const std::uint8_t v = c == 3 ? static_cast<std::uint8_t>(photo(x, y, 5) / 2 + 128) : photo(x, y, c);
        if (depth == 16) {
          // PNG stores 16-bit samples high byte first. The picture is in the high byte and noise
          // in the low one, so cutting a sample to 8 bits gives back v.
          row[(x * samples + c) * 2] = v;
          row[(x * samples + c) * 2 + 1] = static_cast<std::uint8_t>(hashNoise(static_cast<std::uint32_t>(x * 7 + y * 13 + c)));
        } else {
          row[x * samples + c] = v;
        }
      }
    }
  }
  // Uses rows, not encodeRows, so the 16-bit file carries the noisy low bytes and the decoders
  // have to inflate them before dropping them.
  image.file = libpngEncode(image, image.rows, -1, Z_DEFAULT_COMPRESSION, false);
  image.encodeRows = image.rows;
  // With the high byte first, the low bytes are those at odd offsets.
  if (depth == 16)
    for (std::size_t i = 1; i < image.encodeRows.size(); i += 2) image.encodeRows[i] = 0;
  return image;
}

// Built on the first call and kept until the process ends. The registered benchmarks hold
// references to the elements, so nothing may be added to or removed from the vector after
// registerAll.
std::vector<Image>& images() {
  static std::vector<Image> all = [] {
    std::vector<Image> v;
    v.push_back(makeImage("rgb", PNG_COLOR_TYPE_RGB, 8, false));
    v.push_back(makeImage("rgba", PNG_COLOR_TYPE_RGBA, 8, false));
    v.push_back(makeImage("palette", PNG_COLOR_TYPE_PALETTE, 8, false));
    // The same pixels as "rgb", so the difference between the two cases is the cost of
    // interlacing.
    v.push_back(makeImage("adam7", PNG_COLOR_TYPE_RGB, 8, true));
    v.push_back(makeImage("rgb16", PNG_COLOR_TYPE_RGB, 16, false));
    return v;
  }();
  return all;
}

// ---------------------------------------------------------------------------------------------
// Decoders
// ---------------------------------------------------------------------------------------------

void decodeOurs(TMemoryStream& stream) {
  // The stream is reused across iterations and stands at its end after being filled, so each
  // decode has to rewind it.
  stream.SetPosition(0);
  TKWOPNGObject png;
  png.LoadFromStream(&stream);
  // Reading from the last row makes the decoded picture count as used, so the compiler cannot drop
  // the work.
  benchmark::DoNotOptimize(png.Scanline(kHeight - 1)[0]);
}

// Read position in an encoded file held in memory; at only moves forward and does not pass the
// file's size.
struct MemoryReader {
  const Bytes* file;
  std::size_t at;
};
void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // png_error ends in throwError, which throws, so a short file never reaches the copy.
  if (r->at + count > r->file->size()) png_error(png, "read past the end");
  std::memcpy(out, r->file->data() + r->at, count);
  r->at += count;
}

void decodeLibpng(const Image& image) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, throwError, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryReader reader{&image.file, 0};
  png_set_read_fn(png, &reader, readFromMemory);
  png_read_info(png, info);
  // Transformations must be requested before png_read_update_info, which works out the resulting
  // row size. For the 16-bit image this halves the row from 24,000 to 12,000 bytes; asked for
  // later, the buffer would be sized for the wrong form.
  if (image.depth == 16) png_set_strip_16(png);
  if (image.interlaced) png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  // Plain new[] leaves the bytes uninitialised, where a vector would first clear the whole picture
  // and add that to the measured time.
  std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[rowBytes * kHeight]);
  std::vector<png_bytep> rows(kHeight);
  for (int y = 0; y < kHeight; ++y) rows[static_cast<std::size_t>(y)] = pixels.get() + y * rowBytes;
  png_read_image(png, rows.data());
  benchmark::DoNotOptimize(pixels[rowBytes * kHeight - 1]);
  png_destroy_read_struct(&png, &info, nullptr);
}

void decodeSpng(const Image& image) {
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, image.file.data(), image.file.size());
  // Picks the form that matches the other decoders: SPNG_FMT_PNG keeps palette images as one index
  // byte per pixel, and RGB8 cuts the 16-bit image to 8 bits.
  const int format = image.colorType == PNG_COLOR_TYPE_PALETTE ? SPNG_FMT_PNG
                     : image.colorType == PNG_COLOR_TYPE_RGBA ? SPNG_FMT_RGBA8
                                                               : SPNG_FMT_RGB8;
  std::size_t size = 0;
  if (spng_decoded_image_size(ctx, format, &size)) throw std::runtime_error("spng size");
  std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[size]);
  if (int e = spng_decode_image(ctx, pixels.get(), size, format, 0)) throw std::runtime_error(spng_strerror(e));
  benchmark::DoNotOptimize(pixels[size - 1]);
  spng_ctx_free(ctx);
}

// ---------------------------------------------------------------------------------------------
// Encoders
// ---------------------------------------------------------------------------------------------

std::map<std::string, std::size_t>& encodedSizes() {
  // Keyed like "BM_PngEncode_ours/rgb". The encode benchmarks fill it as they run, so a case that
  // was filtered out has no entry.
  static std::map<std::string, std::size_t> sizes;
  return sizes;
}

// Gives the codec's encoder a picture to start from by decoding the image's file; the callers do
// this outside the timed loop.
std::unique_ptr<TKWOPNGObject> loaded(const Image& image) {
  auto png = std::make_unique<TKWOPNGObject>();
  TMemoryStream stream;
  stream.WriteBuffer(image.file.data(), static_cast<int>(image.file.size()));
  stream.SetPosition(0);
  png->LoadFromStream(&stream);
  return png;
}

std::size_t spngEncode(const Image& image, int filterChoice) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  // The library allocates and grows the output itself. Ownership passes to the caller with
  // spng_get_png_buffer, which is why the buffer is freed separately from the context.
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{kWidth, kHeight, std::uint8_t(image.depth), std::uint8_t(image.colorType), 0, 0,
                 std::uint8_t(image.interlaced ? 1 : 0)};
  spng_set_ihdr(ctx, &ihdr);
  if (image.colorType == PNG_COLOR_TYPE_PALETTE) {
    spng_plte plte{};
    plte.n_entries = 256;
    const std::vector<png_color> palette = benchPalette();
    for (int i = 0; i < 256; ++i)
      plte.entries[i] = spng_plte_entry{palette[static_cast<std::size_t>(i)].red, palette[static_cast<std::size_t>(i)].green,
                                        palette[static_cast<std::size_t>(i)].blue, 255};
    spng_set_plte(ctx, &plte);
  }
  // Level and strategy match those libpngEncode is given in the timed runs, so the zlib work is
  // comparable.
  spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, kLevel);
  spng_set_option(ctx, SPNG_IMG_COMPRESSION_STRATEGY, Z_DEFAULT_STRATEGY);
  spng_set_option(ctx, SPNG_FILTER_CHOICE, filterChoice);
  // The 16-bit rows are already high byte first, which SPNG_FMT_RAW takes as they are;
  // SPNG_FMT_PNG expects the machine's byte order and would swap them on a little-endian one. For
  // 8-bit samples the order does not matter.
  if (int e = spng_encode_image(ctx, image.encodeRows.data(), image.encodeRows.size(), image.depth == 16 ? SPNG_FMT_RAW : SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE))
    throw std::runtime_error(spng_strerror(e));
  std::size_t size = 0;
  int error = 0;
  void* out = spng_get_png_buffer(ctx, &size, &error);
  std::free(out);
  spng_ctx_free(ctx);
  return size;
}

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

void registerAll() {
  // The lambdas run long after this function returns. They may capture image by reference because
  // it lives in the static vector, while the local strings n and c have to be captured by copy.
  for (Image& image : images()) {
    const std::string n = image.name;
    benchmark::RegisterBenchmark(("BM_PngDecode_ours/" + n).c_str(), [&image](benchmark::State& state) {
      TMemoryStream stream;
      stream.WriteBuffer(image.file.data(), static_cast<int>(image.file.size()));
      for (auto _ : state) decodeOurs(stream);
      // Throughput counts the source rows, not the decoded output: the 16-bit image counts
      // 72,000,000 bytes although 36,000,000 come out. The three decoders use the same figure, so
      // their rates compare directly.
      state.SetBytesProcessed(static_cast<std::int64_t>(image.rows.size()) * state.iterations());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_PngDecode_libpng/" + n).c_str(), [&image](benchmark::State& state) {
      for (auto _ : state) decodeLibpng(image);
      state.SetBytesProcessed(static_cast<std::int64_t>(image.rows.size()) * state.iterations());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_PngDecode_spng/" + n).c_str(), [&image](benchmark::State& state) {
      for (auto _ : state) decodeSpng(image);
      state.SetBytesProcessed(static_cast<std::int64_t>(image.rows.size()) * state.iterations());
    })->Unit(benchmark::kMillisecond);

    // Encoding: the Sub filter at level 7, the same zlib settings everywhere.
    for (bool all : {false, true}) {
      // Serves both as the start of the benchmark's name and of the key in encodedSizes;
      // printRatios spells out the same prefixes, so a change here must be made there too.
      const std::string c = all ? "BM_PngEncodeAllFilters_" : "BM_PngEncode_";
      benchmark::RegisterBenchmark((c + "ours/" + n).c_str(), [&image, all, c, n](benchmark::State& state) {
        // Decoding and settings stay outside the loop, so only saving is timed.
        std::unique_ptr<TKWOPNGObject> png = loaded(image);
        png->SetCompressionLevel(kLevel);
        png->SetFilters(all ? TFilters{pfNone, pfSub, pfUp, pfAverage, pfPaeth} : TFilters{pfSub});
        png->SetInterlaceMethod(image.interlaced ? imAdam7 : imNone);
        std::size_t size = 0;
        for (auto _ : state) {
          // A new stream for each iteration, so the growth of the output is timed here as it is
          // for the other two encoders.
          TMemoryStream out;
          png->SaveToStream(&out);
          size = static_cast<std::size_t>(out.Size());
        }
        encodedSizes()[c + "ours/" + n] = size;
        state.counters["bytes_out"] = static_cast<double>(size);
      })->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((c + "libpng/" + n).c_str(), [&image, all, c, n](benchmark::State& state) {
        std::size_t size = 0;
        for (auto _ : state) size = libpngEncode(image, image.encodeRows, all ? PNG_ALL_FILTERS : PNG_FILTER_SUB, kLevel, true).size();
        encodedSizes()[c + "libpng/" + n] = size;
        state.counters["bytes_out"] = static_cast<double>(size);
      })->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((c + "spng/" + n).c_str(), [&image, all, c, n](benchmark::State& state) {
        std::size_t size = 0;
        for (auto _ : state) size = spngEncode(image, all ? SPNG_FILTER_CHOICE_ALL : SPNG_FILTER_CHOICE_SUB);
        encodedSizes()[c + "spng/" + n] = size;
        state.counters["bytes_out"] = static_cast<double>(size);
      })->Unit(benchmark::kMillisecond);
    }
  }
}

// Keeps each run's time per iteration, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With --benchmark_repetitions, the fastest repetition: the machine may be busy.
    for (const Run& run : runs) {
      // Skips the mean, median and similar rows that repetitions add, as well as failed runs,
      // whose times mean nothing.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      const auto it = times.find(name);
      // Repetitions of 40, 37 and 39 ms leave 37. The times are in each run's own unit, which is
      // milliseconds for all cases here; a case registered with another unit would spoil the
      // ratios.
      if (it == times.end() || run.GetAdjustedCPUTime() < it->second) times[name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

void printRatios(const std::map<std::string, double>& times) {
  std::printf("\nRatios of CPU time (ours / the other; below 1.00 means ours is faster):\n");
  std::printf("  %-32s %10s %10s\n", "case/image", "/libpng", "/spng");
  for (const char* c : {"BM_PngDecode_", "BM_PngEncode_", "BM_PngEncodeAllFilters_"}) {
    for (const Image& image : images()) {
      const std::string suffix = std::string("/") + image.name;
      const auto ours = times.find(c + std::string("ours") + suffix);
      // A case missing from the run, for example through --benchmark_filter, gets no line; if only
      // the other library is missing, its ratio prints as 0.00.
      if (ours == times.end()) continue;
      auto ratio = [&](const char* impl) {
        const auto other = times.find(c + std::string(impl) + suffix);
        // With 30 ms for ours and 40 ms for the other, this gives 0.75.
        return other == times.end() ? 0.0 : ours->second / other->second;
      };
      // c + 3 skips the "BM_" prefix, giving "PngDecode_rgb".
      std::printf("  %-32s %10.2f %10.2f\n", (std::string(c + 3) + image.name).c_str(), ratio("libpng"), ratio("spng"));
    }
  }
  const auto& sizes = encodedSizes();
  if (!sizes.empty()) {
    std::printf("\nEncoded sizes in bytes (Sub filter / all filters):\n");
    for (const Image& image : images()) {
      auto size = [&](const std::string& key) {
        const auto it = sizes.find(key + "/" + image.name);
        return it == sizes.end() ? 0.0 : static_cast<double>(it->second);
      };
      std::printf("  %-8s ours %10.0f / %10.0f   libpng %10.0f / %10.0f   spng %10.0f / %10.0f\n", image.name,
                  size("BM_PngEncode_ours"), size("BM_PngEncodeAllFilters_ours"), size("BM_PngEncode_libpng"),
                  size("BM_PngEncodeAllFilters_libpng"), size("BM_PngEncode_spng"),
                  size("BM_PngEncodeAllFilters_spng"));
    }
  }
}

// Peak memory of one decode, beside the held image and the codec's working set (one input piece
// and two rows).
void printPeakMemory() {
  std::printf("\nPeak memory of one decode (KiB):\n");
  std::printf("  %-8s %12s %12s %12s %12s %14s\n", "image", "ours", "held image", "ours - held", "libpng", "spng");
  for (const Image& image : images()) {
    // Filled before the measurement starts, so the encoded input is not part of the peak.
    TMemoryStream stream;
    stream.WriteBuffer(image.file.data(), static_cast<int>(image.file.size()));
    std::size_t held = 0;
    const long long ours = peakOf([&] {
      stream.SetPosition(0);
      TKWOPNGObject png;
      png.LoadFromStream(&stream);
      TKWOPNGChunkIHDR* header = png.Header();
      // Has to be computed inside the lambda, while the object and its header exist. The alpha
      // values are held apart from the rows at one byte per pixel, so they are added when present:
      // 4000 * 3000 = 12,000,000 bytes.
      held = static_cast<std::size_t>(header->BytesPerRow()) * header->ImageHeight() +
             (header->ImageAlpha() ? static_cast<std::size_t>(header->ImageWidth()) * header->ImageHeight() : 0);
    });
    // These peaks include the output buffer that the decode function allocates, so they compare
    // with the whole of ours, not with ours less the held image.
    const long long libpng = peakOf([&] { decodeLibpng(image); });
    const long long spng = peakOf([&] { decodeSpng(image); });
    std::printf("  %-8s %12lld %12zu %12lld %12lld %14lld\n", image.name, ours / 1024, held / 1024,
                (ours - static_cast<long long>(held)) / 1024, libpng / 1024, spng / 1024);
  }
  std::printf("  (ours - held: the 64 KiB input piece, two rows of at most 24 KiB, zlib's inflate state with\n"
              "   its 32 KiB window, and the picture's chunk objects)\n");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Checked before registerAll, so a mistyped option ends the program without first generating and
  // compressing all the images.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatios(reporter.times);
  // Runs after the timing and decodes each image again with counting on; it does not depend on
  // which benchmarks were selected.
  printPeakMemory();
  benchmark::Shutdown();
  return 0;
}
