// The resources that kestrum_resources() compiles into this test program (resources/): real
// Windows resources in the windows build, registered data natively; the same calls find both.
#include "classlib/core/Resources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ResourcesTest, FormFileIsFoundByItsClassName) {
  std::string_view text;
  ASSERT_TRUE(FindResourceBytes(TResourceType::RCData, "tframerow", text));
  EXPECT_EQ(text.substr(0, 26), "object FrameRow: TFrameRow");
  EXPECT_FALSE(FindResourceBytes(TResourceType::RCData, "TNOFORM", text));
  EXPECT_FALSE(FindResourceBytes(TResourceType::Bitmap, "TFRAMEROW", text));
}

TEST(ResourcesTest, BitmapHasNoFileHeader) {
  std::string_view bytes;
  ASSERT_TRUE(FindResourceBytes(TResourceType::Bitmap, "Pixels", bytes));
  ASSERT_EQ(bytes.size(), 48u);  // the 40-byte header and one row of two pixels
  std::int32_t headerSize = 0, width = 0;
  std::memcpy(&headerSize, bytes.data(), 4);
  std::memcpy(&width, bytes.data() + 4, 4);
  EXPECT_EQ(headerSize, 40);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(static_cast<unsigned char>(bytes[40]), 255);  // blue of the first pixel
}

TEST(ResourcesTest, StringTable) {
  EXPECT_EQ(LoadStr(65200), "Ошибка чтения списка \"%s\""_a);
  EXPECT_EQ(LoadWideStr(65201), UnicodeString(u"Plain text"));
  EXPECT_TRUE(LoadStr(65202).IsEmpty());
  EXPECT_EQ(LoadStr(65203), "C:\\Temp\\new \"x\"");  // backslashes and quotes as written
}

}  // namespace
