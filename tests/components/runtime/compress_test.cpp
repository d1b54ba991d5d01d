/*
 * Pins down two layers of compression: single LZRW blocks, and streams that cut data into slices
 * and store each as a block by LZRW or zlib. A compressed LZRW block is a flag byte, then 16-bit
 * control words, high bit first, each describing up to 16 items: 0 for a literal, 1 for a copy or
 * run. A stream starts with a four-byte total, followed by a four-byte length before each block.
 * The helpers turn both directions into functions on byte vectors, so the tests compare whole
 * results or expect EReadError.
 */
#include "components/runtime/KWOCompress.h"

#include "tests/components/runtime/TestData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::initializer_list<int> list) {
  Bytes b;
  for (int v : list) b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Data that does not shrink grows by its flag byte, so the output needs room beyond the input; the
// returned length then cuts it to the block.
Bytes compressBlock(const Bytes& in) {
  Bytes out(in.size() + KWOLZRWOutputSlack);
  out.resize(static_cast<std::size_t>(KWOLZRWCompress(in.data(), out.data(), static_cast<int>(in.size()))));
  return out;
}

Bytes decompressBlock(const Bytes& block, int capacity = KWOLZRWSliceSize) {
  Bytes out(static_cast<std::size_t>(capacity));
  out.resize(static_cast<std::size_t>(KWOLZRWDecompress(block.data(), out.data(), static_cast<int>(block.size()), capacity)));
  return out;
}

Bytes save(const Bytes& data, TKWOCompressionType method) {
  TMemoryStream source;
  if (!data.empty()) source.WriteBuffer(data.data(), static_cast<int>(data.size()));
  source.SetPosition(0);
  TMemoryStream dest;
  KWOSaveCompressedStream(&source, &dest, static_cast<int>(data.size()), method);
  EXPECT_EQ(dest.Position(), dest.Size());
  const auto* p = static_cast<const std::uint8_t*>(dest.Memory());
  return Bytes(p, p + dest.Size());
}

Bytes load(const Bytes& stored, TKWOCompressionType method) {
  TMemoryStream source;
  if (!stored.empty()) source.WriteBuffer(stored.data(), static_cast<int>(stored.size()));
  source.SetPosition(0);
  TMemoryStream dest;
  KWOLoadCompressedStream(&source, &dest, method);
  const auto* p = static_cast<const std::uint8_t*>(dest.Memory());
  return Bytes(p, p + dest.Size());
}

// Shifting the top byte as an int could reach the sign bit, so it is made unsigned first. Four
// bytes must exist from this offset.
std::uint32_t le32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A run record is a zero distance, a 12-bit count less 16 and the byte: 0x054 is 84, and 84 + 16 =
// 100. A copy holds a 12-bit distance and a 4-bit length less 3: FF F5 means 4095 back and 5 + 3 =
// 8 bytes.
TEST(KWOLZRWTest, GoldenBlocks) {
  // One run record.
  EXPECT_EQ(compressBlock(Bytes(100, 0x41)), bytes({0x40, 0x80, 0x00, 0x00, 0x00, 0x54, 0x41}));
  // A copy 4095 bytes back is found...
  const Bytes head = text("abcdefgh");
  // The distance is 8 + 4087 = 4095. Control word 00 C0 marks eight literals, then the run and the
  // copy.
  EXPECT_EQ(compressBlock(concat({head, Bytes(4087, 0), head})),
            concat({bytes({0x40, 0x00, 0xC0}), head, bytes({0x00, 0x0F, 0xE7, 0x00, 0xFF, 0xF5})}));
  // ...one 4096 bytes back is not: literals, and a second control word after 16 items.
  EXPECT_EQ(compressBlock(concat({head, Bytes(4088, 0), head})),
            concat({bytes({0x40, 0x00, 0x80}), head, bytes({0x00, 0x0F, 0xE8, 0x00}), text("abcdefg"),
                    bytes({0x00, 0x00}), text("h")}));
  // What does not shrink is stored.
  const Bytes noise = sampleRandom(KWOLZRWSliceSize);
  EXPECT_EQ(compressBlock(noise), concat({bytes({0x80}), noise}));
  EXPECT_EQ(compressBlock(text("ab")), concat({bytes({0x80}), text("ab")}));
  EXPECT_EQ(compressBlock(Bytes()), bytes({0x80}));
}

TEST(KWOLZRWTest, DecoderFixtures) {
  // An overlapping copy (distance 1, length 18) repeats the last byte.
  EXPECT_EQ(decompressBlock(bytes({0x40, 0x40, 0x00, 'x', 0x00, 0x1F})), Bytes(19, 'x'));
  // The longest run a block can hold (4111), and one that fills the output exactly.
  EXPECT_EQ(decompressBlock(bytes({0x40, 0x80, 0x00, 0x00, 0x0F, 0xFF, 'Z'})), Bytes(4111, 'Z'));
  EXPECT_EQ(decompressBlock(bytes({0x40, 0x80, 0x00, 0x00, 0x0F, 0xFF, 'Z'}), 4111).size(), 4111u);
  // Leftover 0 bits after the last item end nothing more; any flag but 0x80 means compressed.
  EXPECT_EQ(decompressBlock(bytes({0x13, 0x00, 0x00, 'a', 'b'})), text("ab"));
  // A stored block may be empty, whereas a lone 0x40 flag is malformed because a control word must
  // follow.
  EXPECT_EQ(decompressBlock(bytes({0x80})), Bytes());
}

TEST(KWOLZRWTest, MalformedBlocksRaise) {
  // All 16 bits of the control word are used up, so whatever is appended has to begin a new one.
  Bytes sixteenLiterals = bytes({0x40, 0x00, 0x00});
  sixteenLiterals.resize(19, 'q');
  // FF 80 sets nine bits, and each record is a valid longest run; together they claim 9 * 4111 =
  // 36999 bytes.
  const Bytes nineRuns = [] {
    Bytes b = bytes({0x40, 0xFF, 0x80});
    for (int i = 0; i < 9; ++i) b.insert(b.end(), {0x00, 0x0F, 0xFF, 0x01});
    return b;
  }();
  // The rows with small capacities miss by one byte: a run of 16 against 15, two literals against
  // 1, and 'x' plus an 18-byte copy against 18.
  const struct {
    const char* what;
    Bytes block;
    int capacity;
  } rows[] = {
      {"empty", Bytes(), KWOLZRWSliceSize},
      {"flag only", bytes({0x40}), KWOLZRWSliceSize},
      {"half a control word", bytes({0x40, 0x80}), KWOLZRWSliceSize},
      {"half a copy", bytes({0x40, 0x80, 0x00, 0x10}), KWOLZRWSliceSize},
      {"copy before the start", bytes({0x40, 0x80, 0x00, 0x00, 0x10}), KWOLZRWSliceSize},
      {"copy too far back", bytes({0x40, 0x40, 0x00, 'a', 0x00, 0x20}), KWOLZRWSliceSize},
      {"truncated run", bytes({0x40, 0x80, 0x00, 0x00, 0x00, 0x54}), KWOLZRWSliceSize},
      {"runs past the slice", nineRuns, KWOLZRWSliceSize},
      {"run past the capacity", bytes({0x40, 0x80, 0x00, 0x00, 0x00, 0x00, 'a'}), 15},
      {"literal past the capacity", bytes({0x40, 0x00, 0x00, 'a', 'b'}), 1},
      {"copy past the capacity", bytes({0x40, 0x40, 0x00, 'x', 0x00, 0x1F}), 18},
      {"stored past the capacity", concat({bytes({0x80}), Bytes(KWOLZRWSliceSize + 1, 1)}), KWOLZRWSliceSize},
      {"control word then nothing", concat({sixteenLiterals, bytes({0x00, 0x00})}), KWOLZRWSliceSize},
      {"half a second control word", concat({sixteenLiterals, bytes({0x00})}), KWOLZRWSliceSize},
  };
  for (const auto& r : rows) {
    Bytes out(static_cast<std::size_t>(r.capacity));
    EXPECT_THROW(KWOLZRWDecompress(r.block.data(), out.data(), static_cast<int>(r.block.size()), r.capacity), EReadError)
        << r.what;
  }
}

TEST(KWOCompressedStreamTest, RoundTripsBothMethods) {
  const Bytes textData = sampleText(100000);
  // Several lengths lie around the limits of the records: 16 is the shortest run, 4111 the
  // longest, and 4095 the farthest copy distance.
  const struct {
    const char* what;
    Bytes data;
  } rows[] = {
      {"0", Bytes()},
      {"1", Bytes(1, 7)},
      {"2", text("ab")},
      {"3", text("abc")},
      {"15", text("abcabcabcabcabc")},
      {"16", Bytes(16, 0)},
      {"17", concat({Bytes(16, 0), bytes({1})})},
      {"100 equal", Bytes(100, 0x41)},
      {"run 4095", Bytes(4095, 3)},
      {"run 4096", Bytes(4096, 3)},
      {"run 4111", Bytes(4111, 3)},
      {"one slice", sampleText(KWOLZRWSliceSize)},
      {"two slices and 4438", sampleText(2 * KWOLZRWSliceSize + 4438)},
      {"random", sampleRandom(70000)},
      {"text", textData},
  };
  for (const auto& r : rows) {
    for (TKWOCompressionType method : {ctLZRW, ctZLib}) {
      const Bytes stored = save(r.data, method);
      EXPECT_EQ(load(stored, method), r.data) << r.what << " method " << int(method);
    }
  }
  EXPECT_EQ(save(Bytes(), ctLZRW), bytes({0, 0, 0, 0}));
  // The text shrinks in both methods.
  EXPECT_LT(save(textData, ctLZRW).size(), textData.size() / 2);
  EXPECT_LT(save(textData, ctZLib).size(), textData.size() / 3);
}

TEST(KWOCompressedStreamTest, BlockLayout) {
  const Bytes data = sampleText(2 * KWOLZRWSliceSize + 4438);
  const Bytes stored = save(data, ctLZRW);
  // Walk the blocks from behind the total; each step skips the length field and the m bytes it
  // announces.
  std::size_t at = 4;
  std::vector<Bytes> blocks;
  while (at < stored.size()) {
    const std::uint32_t m = le32(stored, at);
    blocks.emplace_back(stored.begin() + static_cast<std::ptrdiff_t>(at + 4),
                        stored.begin() + static_cast<std::ptrdiff_t>(at + 4 + m));
    at += 4 + m;
  }
  EXPECT_EQ(at, stored.size());
  // The total counts the length fields and blocks but not its own four bytes.
  EXPECT_EQ(le32(stored, 0), stored.size() - 4);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(decompressBlock(blocks[0]).size(), static_cast<std::size_t>(KWOLZRWSliceSize));
  // The last slice decodes alone, so its copies need no bytes of an earlier slice.
  EXPECT_EQ(decompressBlock(blocks[2]), Bytes(data.end() - 4438, data.end()));
  // A stored block for each slice of noise, 32782 bytes long.
  const Bytes noiseStored = save(sampleRandom(KWOLZRWSliceSize + 10), ctLZRW);
  EXPECT_EQ(le32(noiseStored, 4), static_cast<std::uint32_t>(KWOLZRWMaxBlockSize));
  // Offset 8 is the first block's flag, behind the total and the length.
  EXPECT_EQ(noiseStored[8], 0x80);
  // The other method does not restore the data.
  EXPECT_THROW(load(stored, ctZLib), EReadError);
}

TEST(KWOCompressedStreamTest, WriterStopsAtCountAndAtTheEndOfTheSource) {
  // Bytes past Count stay in the source.
  TMemoryStream source;
  source.WriteBuffer("abcdefgh", 8);
  source.SetPosition(0);
  TMemoryStream dest;
  KWOSaveCompressedStream(&source, &dest, 5, ctLZRW);
  EXPECT_EQ(source.Position(), 5);
  dest.SetPosition(0);
  TMemoryStream back;
  KWOLoadCompressedStream(&dest, &back, ctLZRW);
  EXPECT_EQ(back.Size(), 5);
  // A source shorter than Count raises instead of writing empty blocks for ever.
  source.SetPosition(0);
  TMemoryStream never;
  EXPECT_THROW(KWOSaveCompressedStream(&source, &never, 100, ctLZRW), EReadError);
}

TEST(KWOCompressedStreamTest, MalformedStreamsRaise) {
  const Bytes good = save(sampleText(5000), ctLZRW);
  const Bytes goodZ = save(sampleText(5000), ctZLib);
  // Both helpers change a copy, so good serves several rows. This one replaces bytes 0 to 3, the
  // next one bytes 4 to 7, the first block's length.
  auto withTotal = [](Bytes b, std::uint32_t total) {
    std::memcpy(b.data(), &total, 4);
    return b;
  };
  auto withLength = [](Bytes b, std::uint32_t length) {
    std::memcpy(b.data() + 4, &length, 4);
    return b;
  };
  // A zlib block that inflates to more than a slice.
  Bytes bomb;
  {
    // One byte more than a slice, but zeros compress to a short block, so its total and length are
    // right and only the inflated size is refused.
    const Bytes zeros(KWOZLibSliceSize + 1, 0);
    Bytes z;
    KWOZLibCompress(zeros.data(), z, static_cast<std::uint32_t>(zeros.size()));
    bomb = concat({bytes({0, 0, 0, 0, 0, 0, 0, 0}), z});
    const std::uint32_t m = static_cast<std::uint32_t>(z.size());
    const std::uint32_t total = m + 4;
    std::memcpy(bomb.data(), &total, 4);
    std::memcpy(bomb.data() + 4, &m, 4);
  }
  // A correct total is the size less 4. One row sets it to the size less 2 and appends two bytes:
  // the total then fits the data, but after the block two bytes remain, too few for a length.
  const struct {
    const char* what;
    Bytes stored;
    TKWOCompressionType method;
  } rows[] = {
      {"no total", bytes({1, 0}), ctLZRW},
      {"total past the data", withTotal(good, static_cast<std::uint32_t>(good.size())), ctLZRW},
      {"total leaves 2 bytes", concat({withTotal(good, static_cast<std::uint32_t>(good.size()) - 2), bytes({0, 0})}), ctLZRW},
      {"total shorter than a block", withTotal(good, 40), ctLZRW},
      {"block length 0", withLength(good, 0), ctLZRW},
      {"negative block length", withLength(good, 0xFFFFFFF0u), ctLZRW},
      {"block past the buffer", withLength(withTotal(good, 0x7FFFFFFF), KWOLZRWMaxBlockSize + 1), ctLZRW},
      {"truncated", Bytes(good.begin(), good.end() - 1), ctLZRW},
      {"truncated zlib", Bytes(goodZ.begin(), goodZ.end() - 1), ctZLib},
      {"corrupt zlib", [&] {
         Bytes b = goodZ;
         // Offset 20 lies inside the zlib data, past the eight bytes of total and length, so both
         // fields stay right.
         b[20] ^= 0xFF;
         return b;
       }(), ctZLib},
      {"zlib past its slice", bomb, ctZLib},
  };
  for (const auto& r : rows) EXPECT_THROW(load(r.stored, r.method), EReadError) << r.what;
}

}  // namespace
