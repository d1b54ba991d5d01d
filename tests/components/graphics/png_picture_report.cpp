// Timed report (not a test): the PNG picture and the PNG image list against the platform's drawing
// of the same images, each the best of 25 runs with the ratio ours / platform (TimedReport.h).
//   BM_PngDraw_<impl>/partial          a 256 x 256 RGB-alpha picture drawn 20 times into a 32-bit
//                                      DIB; impl: ours (TKWOPNGObject::Draw, ptmPartial),
//                                      alphablend (AlphaBlend of the same image premultiplied)
//   BM_PngImageListDraw_<impl>/16x16   10,000 draws of 16 x 16 RGB-alpha images; impl: ours
//                                      (TKWOPNGImageList::Draw), imagelist (ImageList_Draw of a
//                                      32-bit list of the same images)
//   wine build/windows/tests/components/graphics/png_picture_report.exe
#include "components/graphics/KWOPNGImageList.h"
#include "tests/classlib/visual/TimedReport.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// An RGB-alpha picture of size x size with colours and alpha varying over it.
TKWOPNGObject* picture(int size, int seed) {
  auto* png = new TKWOPNGObject(COLOR_RGBALPHA, 8, size, size);
  for (int y = 0; y < size; ++y) {
    std::uint8_t* row = png->Scanline(y);
    std::uint8_t* alpha = png->AlphaScanline(y);
    for (int x = 0; x < size; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(x * 255 / size + seed);
      row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / size);
      row[3 * x + 2] = static_cast<std::uint8_t>((x ^ y) + seed * 9);
      alpha[x] = static_cast<std::uint8_t>(((x + y) * 255 / (2 * size) + seed * 17) & 0xFF);
    }
  }
  return png;
}

// The picture as a premultiplied 32-bit DIB section, for AlphaBlend and the native image list.
HBITMAP premultiplied(TKWOPNGObject* png) {
  const int w = png->Width(), h = png->Height();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* p = static_cast<std::uint8_t*>(bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += 4) {
      const std::uint8_t* s = png->Scanline(y) + 3 * x;
      const unsigned a = png->AlphaScanline(y)[x];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((s[c] * a + 127) / 255);
      p[3] = static_cast<std::uint8_t>(a);
    }
  return bitmap;
}

}  // namespace

int main() {
  TBitmap target;
  target.SetPixelFormat(pf32bit);
  target.SetSize(640, 480);
  target.Canvas()->Lock();
  const HDC dc = target.Canvas()->Handle();

  std::unique_ptr<TKWOPNGObject> big(picture(256, 3));
  const HBITMAP bigBitmap = premultiplied(big.get());
  const HDC source = CreateCompatibleDC(dc);
  const HGDIOBJ old = SelectObject(source, bigBitmap);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  CompareTimes(
      "PngDraw", "alphablend", "/partial",
      [&] {
        for (int i = 0; i < 20; ++i) big->Draw(target.Canvas(), TRect(i * 8, i * 4, i * 8 + 256, i * 4 + 256));
      },
      [&] {
        for (int i = 0; i < 20; ++i) AlphaBlend(dc, i * 8, i * 4, 256, 256, source, 0, 0, 256, 256, blend);
      });
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bigBitmap);

  TKWOPNGImageList pngs(nullptr);
  const HIMAGELIST native = ImageList_Create(16, 16, ILC_COLOR32, 16, 4);
  for (int i = 0; i < 16; ++i) {
    TKWOPNGObject* png = picture(16, i);
    const HBITMAP bitmap = premultiplied(png);
    ImageList_Add(native, bitmap, nullptr);
    DeleteObject(bitmap);
    pngs.AddPng(png);
  }
  CompareTimes(
      "PngImageListDraw", "imagelist", "/16x16",
      [&] {
        for (int i = 0; i < 10000; ++i) pngs.Draw(target.Canvas(), (i % 40) * 16, (i / 40 % 30) * 16, i % 16);
      },
      [&] {
        for (int i = 0; i < 10000; ++i)
          ImageList_Draw(native, i % 16, dc, (i % 40) * 16, (i / 40 % 30) * 16, ILD_NORMAL);
      });
  ImageList_Destroy(native);
  target.Canvas()->Unlock();
  return 0;
}
