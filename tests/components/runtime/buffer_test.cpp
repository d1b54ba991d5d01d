/*
 * Checks the last-in, first-out item buffer in three respects: its bound and order of removal, its
 * exact stream bytes, and its refusal of damaged streams. Items are malloc blocks whose ownership
 * moves with them: a successful Put hands one to the buffer, Get hands it back, and discarding or
 * clearing passes it to OnDestroyItem. The tests look inside through oldestFirst, which walks the
 * nodes and removes nothing.
 */
#include "components/runtime/KWOBuffer.h"

#include "tests/classlib/core/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Items are zero-terminated texts in std::malloc blocks.
void* item(const char* text) {
  const std::size_t n = std::strlen(text) + 1;
  void* p = std::malloc(n);
  std::memcpy(p, text, n);
  return p;
}

// Null must be printable, because an item saved with size 0 comes back from a stream as a null
// pointer.
std::string str(void* p) { return p ? static_cast<const char*>(p) : "(null)"; }

std::vector<std::string> oldestFirst(TKWOBuffer& buffer) {
  std::vector<std::string> items;
  void* node = nullptr;
  for (buffer.FirstNode(node); !buffer.EOFBuffer(node); buffer.NextNode(node)) items.push_back(str(buffer.GetItem(node)));
  return items;
}

std::string bytesOf(TMemoryStream& stream) {
  return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

// Without this handler items are saved with size 0. Counting the terminating zero makes the loaded
// block a valid text again: "ab" gives 3. Items must not be null here, as strlen reads them.
void sizeByText(TKWOBuffer& buffer) {
  buffer.OnGetItemSize = TKWOGetItemSizeEvent::FromFunction(
      [](TObject*, void* p, int& size) { size = static_cast<int>(std::strlen(static_cast<const char*>(p)) + 1); });
}

TEST(KWODynLIFOBufferTest, BoundsAndOrder) {
  struct Row {
    int maxItems;
    bool discardOldest;
    std::vector<std::string> after;   // oldest first
    std::vector<std::string> destroyed;
  };
  // Four puts meet each bound: with 3 and discarding, D pushes out A; with 3 and no discarding, D
  // is refused; with 1, each put after the first destroys its predecessor.
  const Row rows[] = {
      {-1, true, {"A", "B", "C", "D"}, {}},
      {3, true, {"B", "C", "D"}, {"A"}},
      {3, false, {"A", "B", "C"}, {}},
      {1, true, {"D"}, {"A", "B", "C"}},
  };
  for (const Row& r : rows) {
    std::vector<std::string> destroyed;
    TKWODynLIFOBuffer buffer(nullptr);
    buffer.OnDestroyItem = TKWODestroyItemEvent::FromFunction([&](TObject*, void* p) {
      destroyed.push_back(str(p));
      std::free(p);
    });
    buffer.SetMaxItems(r.maxItems);
    buffer.DiscardOldest = r.discardOldest;
    for (const char* t : {"A", "B", "C", "D"}) {
      void* p = item(t);
      if (!buffer.Put(p)) std::free(p);  // refused: still the caller's
    }
    EXPECT_EQ(oldestFirst(buffer), r.after);
    EXPECT_EQ(destroyed, r.destroyed);
    EXPECT_EQ(buffer.Count(), static_cast<int>(r.after.size()));
    EXPECT_EQ(buffer.IsFull(), r.maxItems != -1);
    // Get gives the newest first, and the item to the caller.
    void* newest = buffer.Get();
    EXPECT_EQ(str(newest), r.after.back());
    std::free(newest);
    // Forget the items discarded during Put, so that the next check sees only what Clear destroys.
    destroyed.clear();
    buffer.Clear();
    // Reverse order without the item Get took: from B, C, D the rest is C, B.
    std::vector<std::string> rest(r.after.rbegin() + 1, r.after.rend());
    EXPECT_EQ(destroyed, rest);  // newest first
    EXPECT_EQ(buffer.Get(), nullptr);
    EXPECT_TRUE(buffer.IsEmpty());
  }
  TKWODynLIFOBuffer buffer(nullptr);
  EXPECT_THROW(buffer.SetMaxItems(0), EInvalidOperation);
  EXPECT_THROW(buffer.SetMaxItems(-2), EInvalidOperation);
  EXPECT_EQ(buffer.MaxItems(), -1);
  buffer.BeginUpdate();
  buffer.BeginUpdate();
  buffer.EndUpdate();
  EXPECT_TRUE(buffer.Updating());
  buffer.EndUpdate();
  buffer.EndUpdate();
  EXPECT_FALSE(buffer.Updating());
}

// 0x17 is 23, the signature's 22 characters plus its zero. Explicit lengths keep the embedded
// zeros, at which a plain literal would end.
const std::string kHeader = std::string("\x17\0\0\0", 4) + std::string("@KWOBufferStream-V0.1@\0", 23);

TEST(KWODynLIFOBufferTest, StreamGoldenBytesAndRoundTrip) {
  TKWODynLIFOBuffer buffer(nullptr);
  buffer.Put(item("ab"));
  buffer.Put(item("xyz"));
  TMemoryStream plain;
  buffer.SaveToStream(&plain);  // no size handler: every size is 0
  EXPECT_EQ(bytesOf(plain), kHeader + std::string(8, '\0'));
  sizeByText(buffer);
  TMemoryStream stream;
  buffer.SaveToStream(&stream);
  // Oldest item first, each as a four-byte little-endian size and its bytes: 4 + 3 for "ab" and 4
  // + 4 for "xyz" make 15.
  EXPECT_EQ(bytesOf(stream), kHeader + std::string("\3\0\0\0ab\0\4\0\0\0xyz\0", 15));
  TKWODynLIFOBuffer loaded(nullptr);
  loaded.Put(item("old"));
  stream.SetPosition(0);
  loaded.LoadFromStream(&stream);
  EXPECT_EQ(oldestFirst(loaded), (std::vector<std::string>{"ab", "xyz"}));
  plain.SetPosition(0);
  loaded.LoadFromStream(&plain);
  EXPECT_EQ(oldestFirst(loaded), (std::vector<std::string>{"(null)", "(null)"}));
  // Files hold the same bytes.
  TempDir dir;
  buffer.SaveToFile(dir.File("undo.buf"));
  loaded.LoadFromFile(dir.File("undo.buf"));
  EXPECT_EQ(oldestFirst(loaded), (std::vector<std::string>{"ab", "xyz"}));
  EXPECT_THROW(loaded.LoadFromFile(dir.File("missing.buf")), EFOpenError);
}

TEST(KWODynLIFOBufferTest, BadStreamsLeaveTheBufferAsItWas) {
  const struct {
    const char* what;
    std::string bytes;
    bool raises;
  } rows[] = {
      {"other signature", std::string("\x17\0\0\0", 4) + std::string("@KWOBufferStream-V0.2@\0", 23) + "junk", false},
      {"empty signature", std::string(4, '\0'), false},
      {"no length", "ab", true},
      {"huge signature length", std::string("\xFF\xFF\xFF\x7F", 4) + "abc", true},
      {"negative signature length", std::string("\xF0\xFF\xFF\xFF", 4), true},
      {"item past the end", kHeader + std::string("\x10\0\0\0", 4) + "abc", true},
      {"negative item size", kHeader + std::string("\xFF\xFF\xFF\xFF", 4), true},
      {"two trailing bytes", kHeader + std::string("\1\0\0\0x", 5) + "ab", true},
  };
  // In the last row a whole item 'x' is read before the two stray bytes fail as a size, so loading
  // must not replace the old items until the entire stream has been read.
  for (const auto& r : rows) {
    TKWODynLIFOBuffer buffer(nullptr);
    buffer.Put(item("kept"));
    TMemoryStream stream;
    stream.WriteBuffer(r.bytes.data(), static_cast<int>(r.bytes.size()));
    stream.SetPosition(0);
    if (r.raises) {
      EXPECT_THROW(buffer.LoadFromStream(&stream), EReadError) << r.what;
    } else {
      buffer.LoadFromStream(&stream);
    }
    EXPECT_EQ(oldestFirst(buffer), std::vector<std::string>{"kept"}) << r.what;
  }
}

}  // namespace
