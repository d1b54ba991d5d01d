// The LZRW block encoder on arbitrary slices: it stays within sourceSize + KWOLZRWOutputSlack
// bytes, never lengthens a slice by more than its flag, and decodes back exactly, into a
// buffer of exactly the slice's size.
#include "components/runtime/KWOCompress.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > KWOLZRWSliceSize) return 0;
  const int n = static_cast<int>(size);
  std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[size + 1]);
  if (size) std::memcpy(in.get(), data, size);
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size + KWOLZRWOutputSlack]);
  const int m = KWOLZRWCompress(in.get(), block.get(), n);
  if (m < 1 || m > n + 1) __builtin_trap();
  if (block[0] != (m == n + 1 ? 0x80 : 0x40)) __builtin_trap();
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size + 1]);
  if (KWOLZRWDecompress(block.get(), out.get(), m, n) != n) __builtin_trap();
  if (n && std::memcmp(out.get(), in.get(), size) != 0) __builtin_trap();
  return 0;
}
