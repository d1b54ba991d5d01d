/*
 * Checks memory, string and file streams for position, size and contents. Read and Write report
 * how many bytes they handled, while ReadBuffer, WriteBuffer and CopyFrom raise when they fall
 * short. The file test carries one file through creation, appending, shrinking, copying, renaming
 * and deletion, so its steps depend on their order.
 */
#include "classlib/core/Classes.h"

#include "tests/classlib/core/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamTest, ShortReadsAndWritesRaise) {
  TMemoryStream m;
  m.WriteBuffer("abc", 3);
  m.SetPosition(0);
  char buf[4] = {};
  EXPECT_EQ(m.Read(buf, 4), 3);  // Read reports what it got
  m.SetPosition(1);
  // From position 1 only two of the three bytes are left.
  EXPECT_THROW(m.ReadBuffer(buf, 3), EReadError);
  m.SetPosition(0);
  m.ReadBuffer(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "abc");

  TStringStream s(AnsiString("xy"));
  EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);

  // A stream that cannot take more raises on a short write.
  class TFullStream : public TMemoryStream {
  public:
    // Takes at most two bytes for each call, so WriteBuffer sees 2 where it asked for 4.
    int Write(const void* buffer, int count) override {
      return TMemoryStream::Write(buffer, std::min(count, 2));
    }
  } full;
  EXPECT_THROW(full.WriteBuffer("abcd", 4), EWriteError);
}

TEST(StreamTest, MemoryStreamSeeksGrowsAndCopies) {
  TMemoryStream m;
  // Moving past the end is allowed; the write at 4 fills the gap with zeros and makes the size 5.
  m.SetPosition(4);
  m.WriteBuffer("z", 1);
  EXPECT_EQ(m.Size(), 5);
  EXPECT_EQ(std::string(static_cast<const char*>(m.Memory()), 5), std::string("\0\0\0\0z", 5));
  EXPECT_EQ(m.Seek(-2, soEnd), 3);
  EXPECT_THROW(m.Seek(-1, soBeginning), EStreamError);
  // The position was 3, beyond the new end, and is pulled back to 2.
  m.SetSize(2);
  EXPECT_EQ(m.Position(), 2);

  TStringStream source(AnsiString("0123456789"));
  source.SetPosition(7);
  TMemoryStream copy;
  // Copies all ten bytes although the source stands at 7.
  EXPECT_EQ(copy.CopyFrom(&source, 0), 10);  // 0: the whole source
  EXPECT_EQ(copy.Size(), 10);
  source.SetPosition(8);
  EXPECT_THROW(copy.CopyFrom(&source, 5), EReadError);
}

TEST(StreamTest, FileStreamWithCyrillicName) {
  TempDir dir;
  const AnsiString name = dir.File("Настройки модуля.dat");
  {
    TFileStream f(name, fmCreate | fmShareDenyWrite);
    f.WriteBuffer("\x01\x02\x03\x04", 4);
    EXPECT_EQ(f.Size(), 4);
  }
  EXPECT_TRUE(FileExists(name));
  EXPECT_EQ(FileContents(dir.FilePath("Настройки модуля.dat")), "\x01\x02\x03\x04");
  {
    TFileStream f(name, fmOpenReadWrite);
    f.Seek(0, soEnd);
    f.WriteBuffer("\x05", 1);
    f.SetPosition(1);
    char b[4];
    // Four bytes remain from position 1, one fewer than asked for.
    EXPECT_THROW(f.ReadBuffer(b, 5), EReadError);
    f.SetSize(2);
    EXPECT_EQ(f.Size(), 2);
  }
  TMemoryStream m;
  m.LoadFromFile(name);
  EXPECT_EQ(m.Size(), 2);
  m.SaveToFile(dir.File("Копия.dat"));
  EXPECT_EQ(FileContents(dir.FilePath("Копия.dat")), "\x01\x02");
  EXPECT_THROW(m.SaveToFile(dir.File("нет/копии.dat")), EFCreateError);

  const AnsiString renamed = dir.File("Новое имя.dat");
  EXPECT_TRUE(RenameFile(name, renamed));
  EXPECT_FALSE(FileExists(name));
  EXPECT_TRUE(FileExists(renamed));
  EXPECT_TRUE(DeleteFile(renamed));
  EXPECT_FALSE(FileExists(renamed));
  // Deleting a missing file returns false and does not raise.
  EXPECT_FALSE(DeleteFile(renamed));
}

TEST(StreamTest, MissingFileRaisesNamingTheFile) {
  TempDir dir;
  const AnsiString name = dir.File("нет такого.ini");
  try {
    TFileStream f(name, fmOpenRead);
    ADD_FAILURE();
  } catch (const EFOpenError& e) {
    EXPECT_GT(e.Message().Pos(name), 0) << e.what();
  }
  // A failed creation and a failed opening raise different classes, even on the same kind of path
  // problem.
  EXPECT_THROW(TFileStream(dir.File("нет/такой папки.ini"), fmCreate), EFCreateError);
  EXPECT_THROW(TFileStream(dir.Name(), fmOpenRead), EFOpenError);  // a folder is not a file
}

}  // namespace
