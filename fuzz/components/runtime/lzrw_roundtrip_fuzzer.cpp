// The LZRW block encoder on arbitrary slices: it stays within sourceSize + KWOLZRWOutputSlack
// bytes, never lengthens a slice by more than its flag, writes the same bytes as a plain
// item-by-item encoder of the format, and decodes back exactly into a buffer of exactly the
// slice's size.
#include "components/runtime/KWOCompress.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The encoder as the format describes it, one byte at a time, without shortcuts.
std::vector<std::uint8_t> plainEncode(const std::uint8_t* in, int n) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(n) + 8);
  std::vector<int> table(4096, -1);
  out[0] = 0x40;
  int x = 0, y = 3, z = 1, bits = 0;
  unsigned control = 0;
  while (x < n && y <= n) {
    if (bits == 16) {
      out[z] = static_cast<std::uint8_t>(control >> 8);
      out[z + 1] = static_cast<std::uint8_t>(control);
      z = y;
      y += 2;
      bits = 0;
    }
    int run = 0;
    while (run < 4095 && x + run < n && in[x + run] == in[x]) ++run;
    if (run >= 16) {
      out[y] = 0;
      out[y + 1] = static_cast<std::uint8_t>((run - 16) >> 8);
      out[y + 2] = static_cast<std::uint8_t>(run - 16);
      out[y + 3] = in[x];
      y += 4;
      x += run;
      control = (control << 1 | 1) & 0xFFFF;
    } else {
      int len = 0;
      int candidate = -1;
      if (x + 2 < n) {
        const unsigned h = ((((static_cast<unsigned>(in[x]) * 16 ^ in[x + 1]) * 16 ^ in[x + 2]) * 40543u) >> 4) & 0x0FFF;
        candidate = table[h];
        if (candidate >= 0 && x - candidate < 4096)
          while (len < 18 && x + len < n && in[candidate + len] == in[x + len]) ++len;
        table[h] = x;
      }
      if (len >= 3) {
        const unsigned v = static_cast<unsigned>(x - candidate) * 16 + static_cast<unsigned>(len - 3);
        out[y] = static_cast<std::uint8_t>(v >> 8);
        out[y + 1] = static_cast<std::uint8_t>(v);
        y += 2;
        x += len;
        control = (control << 1 | 1) & 0xFFFF;
      } else {
        out[y++] = in[x++];
        control = (control << 1) & 0xFFFF;
      }
    }
    ++bits;
  }
  control = (control << (16 - bits)) & 0xFFFF;
  out[z] = static_cast<std::uint8_t>(control >> 8);
  out[z + 1] = static_cast<std::uint8_t>(control);
  if (y > n) {
    out[0] = 0x80;
    std::memcpy(out.data() + 1, in, static_cast<std::size_t>(n));
    y = n + 1;
  }
  out.resize(static_cast<std::size_t>(y));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > KWOLZRWSliceSize) return 0;
  const int n = static_cast<int>(size);
  std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[size + 1]);
  if (size) std::memcpy(in.get(), data, size);
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size + KWOLZRWOutputSlack]);
  const int m = KWOLZRWCompress(in.get(), block.get(), n);
  if (m < 1 || m > n + 1) __builtin_trap();
  const std::vector<std::uint8_t> plain = plainEncode(in.get(), n);
  if (plain.size() != static_cast<std::size_t>(m) || std::memcmp(plain.data(), block.get(), plain.size()) != 0)
    __builtin_trap();
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size + 1]);
  if (KWOLZRWDecompress(block.get(), out.get(), m, n) != n) __builtin_trap();
  if (n && std::memcmp(out.get(), in.get(), size) != 0) __builtin_trap();
  return 0;
}
