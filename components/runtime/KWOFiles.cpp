/*
 * Recognises and writes the byte-order marks of text streams from one table, which both directions
 * share. Reading takes up to four bytes, compares them with each mark and then seeks back over
 * whatever does not count as consumed, so the stream must be able to seek.
 */
#include "components/runtime/KWOFiles.h"

#include <cstring>

namespace {

struct Mark {
  TKWOBOM bom;
  std::uint8_t bytes[4];
  int length;
};

// In the order they are tried.
constexpr Mark kMarks[] = {
    {bomUTF32BE, {0x00, 0x00, 0xFE, 0xFF}, 4}, {bomUTF32LE, {0xFF, 0xFE, 0x00, 0x00}, 4},
    {bomUTF16BE, {0xFE, 0xFF}, 2},             {bomUTF16LE, {0xFF, 0xFE}, 2},
    {bomUTF8, {0xEF, 0xBB, 0xBF}, 3},          {bomUTF7, {0x2B, 0x2F, 0x76}, 3},
};

}  // namespace

TKWOBOM KWOReadBOMEx(TStream* stream, int& length, bool keepPosition) {
  length = 0;
  if (!stream) return bomNone;
  std::uint8_t head[4] = {};
  const int got = stream->Read(head, 4);
  TKWOBOM result = bomNone;
  for (const Mark& m : kMarks) {
    // The length test keeps the zero padding of head out of the comparison: a stream of just FF FE
    // would otherwise match the four-byte mark FF FE 00 00.
    if (m.length <= got && std::memcmp(head, m.bytes, static_cast<std::size_t>(m.length)) == 0) {
      result = m.bom;
      length = m.length;
    }
  }
  // Back to just after the mark; then, when the mark stays with the text, before it.
  int back = got - length;
  if (keepPosition || result == bomNone || result == bomUTF7) back = got;
  if (back > 0) stream->Seek(-back, soCurrent);
  return result;
}

TKWOBOM KWOReadBOM(TStream* stream, bool keepPosition) {
  int length = 0;
  return KWOReadBOMEx(stream, length, keepPosition);
}

void KWOWriteBOM(TStream* stream, TKWOBOM bom) {
  for (const Mark& m : kMarks) {
    if (m.bom == bom && bom != bomUTF7) {
      stream->WriteBuffer(m.bytes, m.length);
      return;
    }
  }
}
