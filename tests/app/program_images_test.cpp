// The program's images: the files under app/resources/ are the drawings of ProgramImages.cpp,
// and each LED image keeps the two key colours where the LED's flood fills expect them.
//
// After a change of the drawings, write the files anew with
//   KESTRUM_WRITE_PROGRAM_IMAGES=1 build/native/tests/app/app_core_test --gtest_filter='ProgramImages*'
// and look at them before committing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/ProgramImages.h"
#include "tests/classlib/core/TempDir.h"

namespace {

const std::string kResources = std::string(KESTRUM_TOP) + "/app/resources/";

template <class Write>
std::string streamBytes(Write write) {
  TMemoryStream stream;
  write(&stream);
  return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

// The file as committed, or (on request) the drawing written into it.
void expectFile(const std::string& name, const std::string& drawn) {
  const std::string path = kResources + name;
  if (std::getenv("KESTRUM_WRITE_PROGRAM_IMAGES") != nullptr) std::ofstream(path, std::ios::binary) << drawn;
  EXPECT_EQ(FileContents(path), drawn) << path << " is not the drawing: write it anew (see the head of this test)";
}

std::uint32_t rgbAt(const TDibImage& image, int x, int y) {
  const std::uint8_t* p = image.Row(image.Height - 1 - y) + x * 3;
  return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

// The pixels of one colour reached from (x, y) through their four neighbours.
int surface(const TDibImage& image, int x, int y) {
  const std::uint32_t color = rgbAt(image, x, y);
  std::vector<bool> seen(static_cast<std::size_t>(image.Width * image.Height));
  std::vector<std::pair<int, int>> todo{{x, y}};
  int count = 0;
  while (!todo.empty()) {
    const auto [px, py] = todo.back();
    todo.pop_back();
    if (px < 0 || py < 0 || px >= image.Width || py >= image.Height) continue;
    const auto i = static_cast<std::size_t>(py * image.Width + px);
    if (seen[i] || rgbAt(image, px, py) != color) continue;
    seen[i] = true;
    ++count;
    todo.insert(todo.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
  }
  return count;
}

int pixelsOf(const TDibImage& image, std::uint32_t color) {
  int count = 0;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) count += rgbAt(image, x, y) == color;
  return count;
}

TEST(ProgramImagesTest, LedImagesKeepTheirFaceAndGroundWhereTheFillsStart) {
  for (int style = 0; style < LedStyleCount; ++style) {
    for (const bool bordered : {true, false}) {
      const TLedBitmap& b = LedBitmap(style);
      SCOPED_TRACE(bordered ? b.Bordered : b.Borderless);
      const TDibImage image = DrawLedBitmap(style, bordered);
      ASSERT_EQ(image.Width, b.Width);
      ASSERT_EQ(image.Height, b.Height);
      // The whole face is one surface from the centre; the ground one surface from (0, 0).
      EXPECT_EQ(rgbAt(image, b.Width / 2, b.Height / 2), LedFaceColor);
      EXPECT_EQ(surface(image, b.Width / 2, b.Height / 2), pixelsOf(image, LedFaceColor));
      EXPECT_GT(pixelsOf(image, LedFaceColor), b.Width * b.Height / 5);
      if (bordered) {
        EXPECT_EQ(pixelsOf(image, LedGroundColor), 0);
      } else {
        EXPECT_EQ(rgbAt(image, 0, 0), LedGroundColor);
        EXPECT_EQ(surface(image, 0, 0), pixelsOf(image, LedGroundColor));
      }
      expectFile(std::string(bordered ? b.Bordered : b.Borderless) + ".bmp",
                 streamBytes([&](TStream* s) { WriteBmp(s, image); }));
    }
  }
  EXPECT_STREQ(LedBitmap(99).Bordered, "BSM");
}

TEST(ProgramImagesTest, TheApplicationIconIsItsDrawing) {
  const std::vector<TIconImage> icon = DrawApplicationIcon();
  ASSERT_EQ(icon.size(), 2u);
  EXPECT_EQ(icon[0].Color.Width, 32);
  EXPECT_EQ(icon[1].Color.Width, 16);
  expectFile("Kestrum.ico", streamBytes([&](TStream* s) { WriteIco(s, icon); }));
}

}  // namespace
