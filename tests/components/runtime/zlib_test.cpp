/*
 * Checks the zlib compression and decompression streams, which sit on top of another stream. Data
 * is compressed into a memory stream, rewound and read back through the decompression stream in
 * pieces of several sizes. Further tests cover seeking, a destination that runs full, and input
 * that is damaged, cut short or followed by other bytes. Compression is complete only after Finish
 * or the destructor, so the destination is read after one of them has run.
 */
#include "components/runtime/KWOZLib.h"

#include "tests/components/runtime/TestData.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes contents(TMemoryStream& stream) {
  const auto* p = static_cast<const std::uint8_t*>(stream.Memory());
  return Bytes(p, p + stream.Size());
}

// Passes the data on in pieces of the given size, the last one shorter. With empty data the loop
// does not run and Finish alone produces the stream.
Bytes compress(const Bytes& data, int chunk, TKWOCompressionLevel level = clDefault) {
  TMemoryStream dest;
  TKWOCompressionStream z(level, &dest);
  for (std::size_t at = 0; at < data.size(); at += static_cast<std::size_t>(chunk)) {
    const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(chunk), data.size() - at));
    EXPECT_EQ(z.Write(data.data() + at, n), n);
  }
  // Position counts the bytes taken in, not the compressed ones. Finish must come before the
  // contents are copied, as it writes out what is still held back.
  EXPECT_EQ(z.Position(), static_cast<std::int64_t>(data.size()));
  z.Finish();
  return contents(dest);
}

// A read shorter than asked marks the end, so this needs a stream that fills the buffer while it
// has data, and a chunk above 0. With 300000 bytes and a chunk of 100000, three full reads are
// followed by one of 0.
Bytes readAll(TStream& stream, int chunk) {
  Bytes out;
  Bytes buffer(static_cast<std::size_t>(chunk));
  for (;;) {
    const int n = stream.Read(buffer.data(), chunk);
    out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    if (n < chunk) return out;
  }
}

// A destination that takes at most `room` bytes.
class TFullStream : public TMemoryStream {
public:
  explicit TFullStream(int room) : room_(room) {}
  // Reports a short count and raises nothing: with 1000 left, a write of 4096 stores 1000 and
  // later ones return 0. The caller has to notice the difference.
  int Write(const void* buffer, int count) override {
    const int n = std::min(count, room_);
    room_ -= n;
    return n > 0 ? TMemoryStream::Write(buffer, n) : 0;
  }

private:
  int room_;
};

TEST(KWOZLibStreamTest, RoundTripsInChunks) {
  const Bytes data = sampleText(300000);
  for (int chunk : {1, 7, 65536, 100000}) {
    TMemoryStream stored;
    // A chunk of 1 is meant for the reading side; the compressor then gets 4096 at a time.
    const Bytes z = compress(data, chunk == 1 ? 4096 : chunk);
    stored.WriteBuffer(z.data(), static_cast<int>(z.size()));
    stored.SetPosition(0);
    TKWODecompressionStream unz(&stored);
    EXPECT_EQ(readAll(unz, chunk), data) << chunk;
  }
  // Nothing compressed is still a complete zlib stream.
  const Bytes empty = compress(Bytes(), 1);
  TMemoryStream stored;
  stored.WriteBuffer(empty.data(), static_cast<int>(empty.size()));
  stored.SetPosition(0);
  TKWODecompressionStream unz(&stored);
  EXPECT_EQ(readAll(unz, 10).size(), 0u);
  Bytes back(16);
  uLongf backSize = 16;
  // zlib's own uncompress is the independent witness that the empty stream is well formed.
  EXPECT_EQ(uncompress(back.data(), &backSize, empty.data(), static_cast<uLong>(empty.size())), Z_OK);
  EXPECT_EQ(backSize, 0u);
}

TEST(KWOZLibStreamTest, LevelsRateAndInvalidOperations) {
  TMemoryStream dest;
  TKWOCompressionStream z(clMax, &dest);
  // Before any input there is nothing to compare, and the rate is 0. Later it is the percentage
  // saved, above 95 for 10000 equal bytes.
  EXPECT_EQ(z.GetCompressionRate(), 0.0f);
  const Bytes data(10000, 'a');
  z.Write(data.data(), 10000);
  char c;
  EXPECT_THROW(z.Read(&c, 1), EStreamError);
  EXPECT_THROW(z.Seek(1, soCurrent), EStreamError);
  EXPECT_THROW(z.Seek(0, soBeginning), EStreamError);
  z.Finish();
  // A second Finish is harmless, but a Write after it raises.
  z.Finish();
  EXPECT_GT(z.GetCompressionRate(), 95.0f);
  EXPECT_THROW(z.Write("a", 1), EStreamError);
  EXPECT_LT(compress(sampleText(50000), 50000, clFastest).size(), 50000u / 2);
  // Without compression the data is stored as it is, and the headers and checksum make the result
  // larger than the input.
  EXPECT_GT(compress(sampleText(50000), 50000, clNone).size(), 50000u);
}

TEST(KWOZLibStreamTest, FinishReportsAFailedWrite) {
  // Random bytes hardly shrink, so 200000 of them cannot fit into the 1000 the destination takes.
  const Bytes data = sampleRandom(200000);
  {
    TFullStream dest(1000);
    // Declared after dest and so destroyed before it, since the destructor may still write to its
    // destination.
    TKWOCompressionStream z(clFastest, &dest);
    // The buffer overflows into dest during the writes, or at the latest in Finish.
    EXPECT_THROW(
        {
          z.Write(data.data(), static_cast<int>(data.size()));
          z.Finish();
        },
        EWriteError);
  }  // the destructor tries nothing more and raises nothing
  // Without Finish, the destructor finishes.
  TMemoryStream dest;
  { TKWOCompressionStream z(clDefault, &dest); z.Write("hello", 5); }
  dest.SetPosition(0);
  TKWODecompressionStream unz(&dest);
  char back[8] = {};
  // Eight bytes are asked for and five exist. The zeroed buffer supplies the end of the string.
  EXPECT_EQ(unz.Read(back, 8), 5);
  EXPECT_EQ(std::string(back), "hello");
}

TEST(KWOZLibStreamTest, SeekTable) {
  const Bytes data = sampleText(20000);
  const Bytes z = compress(data, 20000);
  // The zlib stream sits in the middle of its source.
  TMemoryStream source;
  source.WriteBuffer("head", 4);
  source.WriteBuffer(z.data(), static_cast<int>(z.size()));
  source.WriteBuffer("tail", 4);
  // The position of the source at construction is where the compressed data begins, and a seek
  // back to 0 must return there and not to the head.
  source.SetPosition(4);
  TKWODecompressionStream unz(&source);
  Bytes buffer(100);
  struct Row {
    std::int64_t offset;
    TSeekOrigin origin;
    std::int64_t position;  // -1: raises
  };
  // The rows run in order on one stream, so each starts where the last left off. Forward moves
  // work, a move past the end stops at 20000, and offset 0 from the beginning restarts. Other
  // backward moves raise, and so does 5100 from the beginning, which is the position already
  // reached.
  const Row rows[] = {
      {0, soCurrent, 0},     {5000, soBeginning, 5000}, {0, soCurrent, 5000},  {100, soCurrent, 5100},
      {5100, soBeginning, -1}, {4000, soBeginning, -1},  {-1, soCurrent, -1},    {0, soEnd, -1},
      {0, soBeginning, 0},   {19000, soBeginning, 19000}, {5000, soCurrent, 20000}, {0, soBeginning, 0},
  };
  for (const Row& r : rows) {
    if (r.position < 0) {
      EXPECT_THROW(unz.Seek(r.offset, r.origin), EStreamError) << r.offset << " " << int(r.origin);
    } else {
      EXPECT_EQ(unz.Seek(r.offset, r.origin), r.position) << r.offset << " " << int(r.origin);
    }
  }
  // After the restart the data reads from its start.
  ASSERT_EQ(unz.Read(buffer.data(), 100), 100);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), Bytes(data.begin(), data.begin() + 100));
  // The 100 bytes just read count too, so the next read starts at 2100.
  unz.Seek(2000, soCurrent);
  ASSERT_EQ(unz.Read(buffer.data(), 100), 100);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), Bytes(data.begin() + 2100, data.begin() + 2200));
}

TEST(KWOZLibStreamTest, EndsWithoutHangingAndLeavesTheSourceAfterTheData) {
  const Bytes data = sampleText(1000);
  const Bytes z = compress(data, 1000);
  TMemoryStream source;
  source.WriteBuffer(z.data(), static_cast<int>(z.size()));
  source.WriteBuffer("trailing bytes", 14);
  source.SetPosition(0);
  {
    TKWODecompressionStream unz(&source);
    EXPECT_EQ(readAll(unz, 64), data);
    EXPECT_EQ(unz.Read(const_cast<std::uint8_t*>(data.data()), 0), 0);
    Bytes more(10);
    EXPECT_EQ(unz.Read(more.data(), 10), 0);
  }
  // The decompressor reads its source in blocks and so may run past the data. By the time it is
  // gone, the source must stand on the first trailing byte.
  EXPECT_EQ(source.Position(), static_cast<std::int64_t>(z.size()));

  // A stream that asks for a preset dictionary is a data error, not an endless read.
  Bytes withDictionary;
  {
    z_stream d{};
    deflateInit(&d, 6);
    // Setting a dictionary before the first deflate marks the header, and a reader cannot go on
    // without the same dictionary.
    deflateSetDictionary(&d, reinterpret_cast<const Bytef*>("channel"), 7);
    withDictionary.resize(200);
    d.next_in = const_cast<Bytef*>(data.data());
    d.avail_in = 100;
    d.next_out = withDictionary.data();
    d.avail_out = 200;
    deflate(&d, Z_FINISH);
    // The total is read before deflateEnd; 200 bytes of room are enough for 100 bytes of input to
    // finish in one call.
    withDictionary.resize(d.total_out);
    deflateEnd(&d);
  }
  Bytes corrupt = z;
  corrupt[10] ^= 0x55;
  const struct {
    const char* what;
    Bytes stored;
  } rows[] = {{"dictionary", withDictionary}, {"corrupt", corrupt}, {"not zlib", Bytes(50, 'x')}};
  for (const auto& r : rows) {
    TMemoryStream s;
    s.WriteBuffer(r.stored.data(), static_cast<int>(r.stored.size()));
    s.SetPosition(0);
    TKWODecompressionStream unz(&s);
    try {
      readAll(unz, 4096);
      ADD_FAILURE() << r.what;
    } catch (const Exception& e) {
      // In zlib -3 is Z_DATA_ERROR, and the dictionary case is expected to report the same code.
      EXPECT_EQ(e.Message(), "Compression error -3") << r.what;
    }
  }
  // A truncated stream reads what it holds, then nothing.
  TMemoryStream shortSource;
  // The last four bytes of a zlib stream are its checksum, so cutting ten also loses compressed
  // data.
  shortSource.WriteBuffer(z.data(), static_cast<int>(z.size()) - 10);
  shortSource.SetPosition(0);
  TKWODecompressionStream unz(&shortSource);
  EXPECT_LT(readAll(unz, 4096).size(), data.size());
  EXPECT_THROW(unz.Write("x", 1), EStreamError);
}

}  // namespace
