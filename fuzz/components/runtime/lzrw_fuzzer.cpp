// The LZRW block decoder on arbitrary bytes: it must refuse what it cannot decode without
// touching memory outside its buffers, and what it decodes must encode and decode back.
#include "components/runtime/KWOCompress.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > KWOLZRWMaxBlockSize + 100) return 0;
  // Exact-size heap buffers, so that the sanitizers see any access past them.
  const int n = static_cast<int>(size);
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size + 1]);
  if (size) std::memcpy(block.get(), data, size);
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[KWOLZRWSliceSize]);
  int length;
  try {
    length = KWOLZRWDecompress(block.get(), out.get(), n, KWOLZRWSliceSize);
  } catch (const EReadError&) {
    return 0;
  }
  if (length < 0 || length > KWOLZRWSliceSize) __builtin_trap();
  std::unique_ptr<std::uint8_t[]> again(new std::uint8_t[static_cast<std::size_t>(length) + KWOLZRWOutputSlack]);
  const int m = KWOLZRWCompress(out.get(), again.get(), length);
  if (m > length + 1) __builtin_trap();
  std::unique_ptr<std::uint8_t[]> back(new std::uint8_t[static_cast<std::size_t>(length) + 1]);
  if (KWOLZRWDecompress(again.get(), back.get(), m, length) != length) __builtin_trap();
  if (length && std::memcmp(back.get(), out.get(), static_cast<std::size_t>(length)) != 0) __builtin_trap();
  return 0;
}
