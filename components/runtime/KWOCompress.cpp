#include "components/runtime/KWOCompress.h"

#include "components/runtime/KWOStreamInts.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the match finder compares words little-endian");

namespace {

[[noreturn]] void corrupt(const char* what) { throw EReadError(AnsiString("Corrupt LZRW block: ") + what); }

std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The length of the match of in[x..] with in[candidate..], at most limit bytes.
int matchLength(const std::uint8_t* in, int candidate, int x, int limit) {
  int len = 0;
  while (len + 8 <= limit) {
    const std::uint64_t d = load64(in + candidate + len) ^ load64(in + x + len);
    if (d) return len + std::countr_zero(d) / 8;
    len += 8;
  }
  while (len < limit && in[candidate + len] == in[x + len]) ++len;
  return len;
}

}  // namespace

// ---- LZRW1 -------------------------------------------------------------------------------------

namespace {

// The hash of the 3 bytes at p: (((p0 * 16) ^ p1) * 16 ^ p2) * 40543, bits 4 to 15. Those bits of
// the product depend only on its low 16 bits, so 16-bit arithmetic gives them.
inline std::uint16_t hash3(const std::uint8_t* p) {
  const auto key = static_cast<std::uint16_t>(p[0] << 8 ^ p[1] << 4 ^ p[2]);
  return static_cast<std::uint16_t>(static_cast<std::uint16_t>(key * 40543u) >> 4);
}

// The encoder's table: per hash, the position last seen (low 16 bits; 0xFFFF is empty, never
// within 4095 bytes of a position, since positions stay below 0xFFFF) and above it the 6 bytes
// found there, so that a candidate is judged without reading the input at its position.
struct LzrwTable {
  std::uint64_t entries[4096];
  LzrwTable() { std::memset(entries, 0xFF, sizeof entries); }
};

// Hashes of the positions base .. end - 1, computed ahead in bulk (the loop vectorises), which
// takes the hash off the path from one item's position to the next.
struct LzrwHashes {
  static constexpr int kCount = 1024;
  std::uint16_t values[kCount];
  int base = 0;
  int end = 0;
  std::uint32_t at(const std::uint8_t* in, int x, int n) {
    if (x >= end) {
      base = x;
      end = std::min(x + kCount, n - 2);
      for (int i = 0; i < end - base; ++i) values[i] = hash3(in + base + i);
    }
    return values[x - base];
  }
};

// The length of the run of c that starts at x, its first two bytes known equal (at most 4095), or
// 0 when it is shorter than the 16 bytes a run item needs.
inline int runOf(const std::uint8_t* in, int x, int n, std::uint8_t c) {
  const int limit = std::min(4095, n - x);
  int run = 2;
  while (run < limit && in[x + run] == c) ++run;
  return run >= 16 ? run : 0;
}

// A run item: 0, the length less 16 in two bytes, the byte.
inline void putRun(std::uint8_t* out, int& y, int run, std::uint8_t c) {
  out[y] = 0;
  out[y + 1] = static_cast<std::uint8_t>((run - 16) >> 8);
  out[y + 2] = static_cast<std::uint8_t>(run - 16);
  out[y + 3] = c;
  y += 4;
}

// Writes a copy item: 12 bits of distance back, 4 of length less 3.
inline void putCopy(std::uint8_t* out, int& y, int distance, int len) {
  const std::uint32_t v = static_cast<std::uint32_t>(distance) * 16 + static_cast<std::uint32_t>(len - 3);
  out[y] = static_cast<std::uint8_t>(v >> 8);
  out[y + 1] = static_cast<std::uint8_t>(v);
  y += 2;
}

// The length of a match of 3 bytes or more, at most 18, where 18 bytes from both places can be
// read; computed without branches, since which length comes cannot be foreseen.
inline int matchLength18(const std::uint8_t* in, int candidate, int x, std::uint64_t w) {
  const std::uint64_t d1 = load64(in + candidate) ^ w;
  const std::uint64_t d2 = load64(in + candidate + 8) ^ load64(in + x + 8);
  std::uint16_t t1, t2;
  std::memcpy(&t1, in + candidate + 16, 2);
  std::memcpy(&t2, in + x + 16, 2);
  const auto e1 = static_cast<std::uint32_t>(std::countr_zero(d1)) >> 3;
  const auto e2 = static_cast<std::uint32_t>(std::countr_zero(d2)) >> 3;
  const auto e3 = static_cast<std::uint32_t>(std::countr_zero(static_cast<std::uint32_t>(t1 ^ t2) | 0x10000u)) >> 3;
  const std::uint32_t all1 = -static_cast<std::uint32_t>(d1 == 0);
  const std::uint32_t all2 = -static_cast<std::uint32_t>(d2 == 0);
  return static_cast<int>(e1 + (all1 & (e2 + (all2 & e3))));
}

}  // namespace

int KWOLZRWCompress(const std::uint8_t* in, std::uint8_t* out, int n) {
  if (n < 0 || n > 0xFFFF) throw ERangeError("LZRW slice size out of range");
  LzrwTable table;
  LzrwHashes hashes;
  out[0] = 0x40;
  int x = 0;
  int y = 3;
  int z = 1;
  int items = 0;
  std::uint32_t control = 0;
  // Below xFast an item may read 32 bytes from its position without meeting the end.
  const int xFast = n - 32;
  while (x < n && y <= n) {
    if (items == 16) {
      out[z] = static_cast<std::uint8_t>(control >> 8);
      out[z + 1] = static_cast<std::uint8_t>(control);
      z = y;
      y += 2;
      items = 0;
    }
    if (x < xFast && y + 64 <= n) {
      // The rest of this group (at most 4 bytes an item) cannot pass the end of the output, nor
      // its items read past the input: the same steps as below, with fewer checks.
      do {
        ++items;
        const std::uint64_t w = load64(in + x);
        const auto c = static_cast<std::uint8_t>(w);
        if (((w ^ w >> 8) & 0xFF) == 0 && in[x + 15] == c) {
          if (const int run = runOf(in, x, n, c)) {
            putRun(out, y, run, c);
            x += run;
            control = control << 1 | 1;
            continue;
          }
        }
        std::uint64_t& entry = table.entries[hashes.at(in, x, n)];
        const std::uint64_t seen = entry;
        entry = w << 16 | static_cast<std::uint32_t>(x);
        const int candidate = static_cast<std::uint16_t>(seen);
        // Non-zero in its low 3 bytes unless the candidate is near and its first 3 bytes agree;
        // free of branches, since on some data a candidate is near as often as not.
        const std::uint64_t differ = ((seen >> 16) ^ w) | static_cast<std::uint32_t>(x - candidate) >> 12;
        if ((differ & 0xFFFFFF) == 0) {
          const int len = matchLength18(in, candidate, x, w);
          putCopy(out, y, x - candidate, len);
          x += len;
          control = control << 1 | 1;
          continue;
        }
        out[y++] = c;
        ++x;
        control <<= 1;
      } while (items < 16 && x < xFast);
      continue;
    }
    ++items;
    const std::uint8_t c = in[x];
    // A run of at least 16 equal bytes (runs do not enter the hash table).
    if (x + 16 <= n && in[x + 1] == c && in[x + 15] == c) {
      if (const int run = runOf(in, x, n, c)) {
        putRun(out, y, run, c);
        x += run;
        control = control << 1 | 1;
        continue;
      }
    }
    // One candidate per position; no match can start within the last two bytes. Once here, the
    // loop stays here (x and y only grow), so the bytes kept beside these entries are never read.
    if (x + 2 < n) {
      std::uint64_t& entry = table.entries[hash3(in + x)];
      const int candidate = static_cast<std::uint16_t>(entry);
      entry = ~std::uint64_t{0xFFFF} | static_cast<std::uint32_t>(x);
      if (static_cast<unsigned>(x - candidate) < 4096u) {
        const int len = matchLength(in, candidate, x, std::min(18, n - x));
        if (len >= 3) {
          putCopy(out, y, x - candidate, len);
          x += len;
          control = control << 1 | 1;
          continue;
        }
      }
    }
    out[y++] = c;
    ++x;
    control <<= 1;
  }
  control <<= 16 - items;
  out[z] = static_cast<std::uint8_t>(control >> 8);
  out[z + 1] = static_cast<std::uint8_t>(control);
  if (y > n) {
    out[0] = 0x80;
    if (n > 0) std::memcpy(out + 1, in, static_cast<std::size_t>(n));
    return n + 1;
  }
  return y;
}

namespace {

// Copies len (3..18) bytes from d bytes back, where the output has room for 24 more bytes:
// whole words when they do not overlap what they copy, else byte by byte.
inline void copyBack(std::uint8_t* to, int d, int len) {
  const std::uint8_t* from = to - d;
  if (d >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + 8, from + 8, 8);
    if (len > 16) std::memcpy(to + 16, from + 16, 8);
  } else if (d == 1) {
    std::memset(to, *from, static_cast<std::size_t>(len));
  } else {
    for (int i = 0; i < len; ++i) to[i] = from[i];  // overlapping: repeats the last d bytes
  }
}

}  // namespace

int KWOLZRWDecompress(const std::uint8_t* in, std::uint8_t* out, int n, int capacity) {
  if (n <= 0) corrupt("empty");
  if (in[0] == 0x80) {
    if (n - 1 > capacity) corrupt("stored block too long");
    if (n > 1) std::memcpy(out, in + 1, static_cast<std::size_t>(n - 1));
    return n - 1;
  }
  if (n < 3) corrupt("truncated control word");
  std::uint32_t control = static_cast<std::uint32_t>(in[1]) << 8 | in[2];
  int pending = 16;
  int x = 3;
  int y = 0;
  while (x < n) {
    if (pending == 0) {
      if (n - x < 3) corrupt("truncated control word");
      control = static_cast<std::uint32_t>(in[x]) << 8 | in[x + 1];
      x += 2;
      pending = 16;
    }
    // Far from both ends, items need fewer checks and copy whole words: an item reads at most
    // 16 bytes of input here, and writes at most 24 bytes of output (or a checked run).
    const bool roomy = n - x >= 16 && capacity - y >= 24;
    if (!(control & 0x8000)) {
      // A burst of literals: every leading 0 bit, up to the end of the block.
      int k = control ? std::countl_zero(static_cast<std::uint16_t>(control)) : 16;
      k = std::min(k, pending);
      if (roomy) {
        std::memcpy(out + y, in + x, 16);
      } else {
        k = std::min(k, n - x);
        if (k > capacity - y) corrupt("output too long");
        std::memcpy(out + y, in + x, static_cast<std::size_t>(k));
      }
      x += k;
      y += k;
      control <<= k;
      pending -= k;
      continue;
    }
    if (!roomy && n - x < 2) corrupt("truncated reference");
    const int d = in[x] << 4 | in[x + 1] >> 4;
    if (d == 0) {
      if (!roomy && n - x < 4) corrupt("truncated run");
      const int count = (in[x + 1] << 8 | in[x + 2]) + 16;
      if (count > capacity - y) corrupt("output too long");
      std::memset(out + y, in[x + 3], static_cast<std::size_t>(count));
      y += count;
      x += 4;
    } else {
      const int len = (in[x + 1] & 0x0F) + 3;
      if (d > y) corrupt("reference before the start");
      if (roomy) {
        copyBack(out + y, d, len);
      } else {
        if (len > capacity - y) corrupt("output too long");
        std::uint8_t* to = out + y;
        for (int i = 0; i < len; ++i) to[i] = to[i - d];
      }
      y += len;
      x += 2;
    }
    control <<= 1;
    --pending;
  }
  return y;
}

// ---- zlib blocks -------------------------------------------------------------------------------

int KWOZLibCompress(const void* source, std::vector<std::uint8_t>& dest, std::uint32_t sourceSize) {
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) throw EOutOfMemory("Compression error");
  dest.resize(deflateBound(&z, sourceSize));
  z.next_in = static_cast<Bytef*>(const_cast<void*>(source));
  z.avail_in = sourceSize;
  z.next_out = dest.data();
  z.avail_out = static_cast<uInt>(dest.size());
  const int result = deflate(&z, Z_FINISH);
  const uLong produced = z.total_out;
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw Exception(Format("Compression error %d", result));
  dest.resize(produced);
  return static_cast<int>(produced);
}

int KWOZLibDecompress(const void* source, std::vector<std::uint8_t>& dest, std::uint32_t sourceSize,
                      std::uint32_t maxSize) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw EOutOfMemory("Decompression error");
  z.next_in = static_cast<Bytef*>(const_cast<void*>(source));
  z.avail_in = sourceSize;
  // The output grows with what the data produces, up to one byte more than allowed (which
  // tells an over-long stream from one that fills maxSize exactly).
  const std::size_t limit = static_cast<std::size_t>(maxSize) + 1;
  dest.resize(std::min<std::size_t>(limit, std::max<std::size_t>(4096, static_cast<std::size_t>(sourceSize) * 4)));
  z.next_out = dest.data();
  z.avail_out = static_cast<uInt>(dest.size());
  int result;
  for (;;) {
    const uInt inBefore = z.avail_in;
    const uLong outBefore = z.total_out;
    result = inflate(&z, Z_NO_FLUSH);
    if (result == Z_STREAM_END) break;
    if (result == Z_NEED_DICT) result = Z_DATA_ERROR;  // no dictionary to give it
    if (result != Z_OK && result != Z_BUF_ERROR) break;
    if (z.avail_out == 0) {
      if (dest.size() >= limit) break;
      const std::size_t size = std::min(limit, dest.size() * 2);
      dest.resize(size);
      z.next_out = dest.data() + z.total_out;
      z.avail_out = static_cast<uInt>(size - z.total_out);
    } else if (z.avail_in == 0 || (z.avail_in == inBefore && z.total_out == outBefore)) {
      result = Z_BUF_ERROR;  // truncated
      break;
    }
  }
  const uLong produced = z.total_out;
  inflateEnd(&z);
  if (produced > maxSize) throw EReadError("Corrupt compressed block: more output than allowed");
  if (result != Z_STREAM_END) throw EReadError(Format("Corrupt compressed block (zlib error %d)", result));
  dest.resize(produced);
  return static_cast<int>(produced);
}

// ---- Compressed streams ------------------------------------------------------------------------

void KWOSaveCompressedStream(TStream* source, TStream* dest, int count, TKWOCompressionType method) {
  const int slice = method == ctLZRW ? KWOLZRWSliceSize : KWOZLibSliceSize;
  const std::int64_t start = dest->Position();
  KWOWriteLE32(dest, 0);  // Total, written at the end
  std::vector<std::uint8_t> in(static_cast<std::size_t>(slice));
  std::vector<std::uint8_t> out(static_cast<std::size_t>(slice + KWOLZRWOutputSlack));
  std::uint32_t total = 0;
  while (count > 0) {
    const int n = source->Read(in.data(), std::min(slice, count));
    if (n <= 0) throw EReadError("Stream read error: the source ended before the count");
    int m;
    if (method == ctLZRW) {
      m = KWOLZRWCompress(in.data(), out.data(), n);
    } else {
      m = KWOZLibCompress(in.data(), out, static_cast<std::uint32_t>(n));
    }
    KWOWriteLE32(dest, static_cast<std::uint32_t>(m));
    dest->WriteBuffer(out.data(), m);
    total += 4 + static_cast<std::uint32_t>(m);
    count -= n;
  }
  const std::int64_t end = dest->Position();
  dest->SetPosition(start);
  KWOWriteLE32(dest, total);
  dest->SetPosition(end);
}

void KWOLoadCompressedStream(TStream* source, TStream* dest, TKWOCompressionType method) {
  // The longest block a writer can produce: a stored LZRW slice, or zlib's bound for a slice.
  const std::uint32_t maxBlock =
      method == ctLZRW ? KWOLZRWMaxBlockSize : static_cast<std::uint32_t>(compressBound(KWOZLibSliceSize));
  std::uint32_t total = KWOReadLE32(source);
  std::vector<std::uint8_t> block;
  std::vector<std::uint8_t> out(method == ctLZRW ? KWOLZRWSliceSize : 0);
  while (total > 0) {
    if (total < 4) throw EReadError("Corrupt compressed stream: the total does not match the blocks");
    const std::uint32_t m = KWOReadLE32(source);
    if (m == 0 || m > maxBlock || m > total - 4) throw EReadError("Corrupt compressed stream: bad block length");
    block.resize(m);
    source->ReadBuffer(block.data(), static_cast<int>(m));
    int k;
    if (method == ctLZRW) {
      k = KWOLZRWDecompress(block.data(), out.data(), static_cast<int>(m), KWOLZRWSliceSize);
    } else {
      k = KWOZLibDecompress(block.data(), out, m, KWOZLibSliceSize);
    }
    dest->WriteBuffer(out.data(), k);
    total -= 4 + m;
  }
}
