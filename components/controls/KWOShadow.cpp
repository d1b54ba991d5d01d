// The shadow settings and the docking error.
#include "components/controls/KWOShadow.h"

#include "classlib/core/Classes.h"
#include "classlib/core/Resources.h"
#include "classlib/core/SysUtils.h"

#include <string>

// Each default repeats the value its field starts with in the class (clBtnShadow, 6, hssSolid), so
// the two have to be changed together.
void TKWOShadow::Publish(TPublisher<TKWOShadow>& p) {
  p.Property("Color", &TKWOShadow::Color, &TKWOShadow::SetColor).Default(clBtnShadow).Idents(ColorIdents);
  p.Property("Depth", &TKWOShadow::Depth, &TKWOShadow::SetDepth).Default(6);
  p.Property("Style", &TKWOShadow::Style, &TKWOShadow::SetStyle).Default(hssSolid);
}

TKWOShadow::TKWOShadow(TPersistent* owner) : TKWOObject(owner) {}

// A null source fails the cast as well and goes to the base. For another shadow the fields are
// written directly, because each setter would call Change on its own; unlike the setters, this
// path calls Change even when all three values were already equal.
void TKWOShadow::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOShadow*>(source);
  if (!other) {
    TKWOObject::Assign(source);
    return;
  }
  style_ = other->style_;
  color_ = other->color_;
  depth_ = other->depth_;
  Change();
}

AnsiString TKWOShadow::GetSetStr() {
  const AnsiString name = GetEnumName(KestrumEnumTypeInfo(static_cast<TKWOShadowStyle*>(nullptr)), style_);
  // SubString counts from 1: hssSolid has 8 characters, so 5 are taken from the 4th on, giving
  // "Solid". A new style therefore needs a three-letter prefix too, or its name comes out cut in
  // the wrong place.
  AnsiString s = "{" + name.SubString(4, name.Length() - 3);
  if (style_ != hssNone) s += ", " + IntToStr(depth_);
  return s + "}";
}

void TKWOShadow::SetColor(TColor value) {
  if (color_ == value) return;
  color_ = value;
  Change();
}

void TKWOShadow::SetDepth(std::uint8_t value) {
  if (depth_ == value) return;
  depth_ = value;
  Change();
}

void TKWOShadow::SetStyle(TKWOShadowStyle value) {
  if (style_ == value) return;
  style_ = value;
  Change();
}

void KWORaiseDockError(TComponent* component, TComponent* other) {
  const AnsiString first = component ? component->Name() : AnsiString();
  const AnsiString second = other ? other->Name() : AnsiString();
  throw Exception("Component " + first + ":\rA TKWODockLabel- or Button component was already attached to the " +
                  "component: " + second + "\rOnly one KWODockXXXX per control is allowed.");
}

// ---- the glyph strip ----

namespace {

// One 13 x 14 cell per kind, '#' ink; drawn for this library.
constexpr const char* kCells[9][14] = {
    {"             ", "             ", "             ", "             ", "             ", "             ",
     "             ", "             ", "             ", " ##  ##  ##  ", " ##  ##  ##  ", "             ",
     "             ", "             "},  // ellipsis
    {"             ", "             ", "             ", "      #      ", "     ##      ", "    ###      ",
     "   ####      ", "    ###      ", "     ##      ", "      #      ", "             ", "             ",
     "             ", "             "},  // arrow left
    {"             ", "             ", "             ", "     #       ", "     ##      ", "     ###     ",
     "     ####    ", "     ###     ", "     ##      ", "     #       ", "             ", "             ",
     "             ", "             "},  // arrow right
    {"             ", "             ", "             ", "             ", "      #      ", "     ###     ",
     "    #####    ", "   #######   ", "             ", "             ", "             ", "             ",
     "             ", "             "},  // arrow up
    {"             ", "             ", "             ", "             ", "             ", "   #######   ",
     "    #####    ", "     ###     ", "      #      ", "             ", "             ", "             ",
     "             ", "             "},  // arrow down
    {"             ", "             ", "             ", "      ##     ", "      ##     ", "      ##     ",
     "   ########  ", "   ########  ", "      ##     ", "      ##     ", "      ##     ", "             ",
     "             ", "             "},  // plus
    {"             ", "             ", "             ", "             ", "             ", "             ",
     "   ########  ", "   ########  ", "             ", "             ", "             ", "             ",
     "             ", "             "},  // minus
    {"             ", "             ", "             ", "          #  ", "         ##  ", "        ###  ",
     "  #    ###   ", "  ##  ###    ", "  #####      ", "   ###       ", "    #        ", "             ",
     "             ", "             "},  // check
    {"             ", "             ", "             ", "  ##    ##   ", "   ##  ##    ", "    ####     ",
     "     ##      ", "    ####     ", "   ##  ##    ", "  ##    ##   ", "             ", "             ",
     "             ", "             "},  // cross
};

// Turns kCells into an uncompressed 24-bit bitmap in memory: a 40-byte header followed by the
// pixel rows. The cells stand side by side, so the strip is 9 * 13 = 117 pixels wide and 14 high.
std::string makeStrip() {
  constexpr int cells = 9, cellWidth = 13, height = 14, width = cells * cellWidth;
  // Bitmap rows are padded to a multiple of 4 bytes: 117 * 3 = 351 bytes become 352.
  constexpr int stride = (width * 3 + 3) / 4 * 4;
  // The zero fill is relied on below: it supplies the header fields that are never written, among
  // them the compression field, where 0 means plain RGB, and the padding byte of each row. The
  // whole comes to 40 + 352 * 14 = 4968 bytes.
  std::string dib(40 + static_cast<std::size_t>(stride) * height, '\0');
  // Writes the low byte first, as the bitmap format wants, whatever the byte order or alignment of
  // the host; 117 becomes 75 00 00 00 in hex.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) dib[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(0, 40);
  put32(4, width);
  put32(8, height);
  // Planes and bit count are 16-bit fields; their high bytes, 13 and 15, are already zero.
  dib[12] = 1;   // planes
  dib[14] = 24;  // bits per pixel
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up: the top row, y = 0, starts at 40 + 13 * 352 = 4616 and the bottom
    // one, y = 13, at 40.
    const std::size_t row = 40 + static_cast<std::size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      // For x = 30 this reads cell 2 (30 / 13), column 4 (30 % 13).
      const bool ink = kCells[x / cellWidth][y][x % cellWidth] == '#';
      const std::size_t at = row + static_cast<std::size_t>(x) * 3;
      // Ink is black and the rest olive. The bottom-left pixel, at byte 40, comes from the first
      // column of the ellipsis cell's last row; that spot must stay without ink, since its colour
      // is the one made transparent.
      dib[at] = 0;                                     // blue
      dib[at + 1] = static_cast<char>(ink ? 0 : 128);  // green
      dib[at + 2] = static_cast<char>(ink ? 0 : 128);  // red
    }
  }
  return dib;
}

}  // namespace

// The strip is built on the first call and not modified afterwards, so the views handed out keep
// pointing at valid bytes.
std::string_view KWOGlyphStripDib() {
  static const std::string strip = makeStrip();
  return strip;
}

// KWOGetGlyphKind loads the strip by this same name, so the two strings must stay equal.
void KWORegisterGlyphStrip() { RegisterResource(TResourceType::Bitmap, "KWOBMPGLYPH", KWOGlyphStripDib()); }

void KWOStopTimer(std::unique_ptr<TKWOTimer>& slot) {
  // The slot is empty from here on, so a nested call for the same slot, or code that looks at it
  // while the timer stops, finds no timer. The local owner frees the timer when the function
  // returns.
  std::unique_ptr<TKWOTimer> timer = std::move(slot);
  if (!timer) return;
  // The handler is detached before the timer is disabled, so nothing that happens during the stop
  // can call back into the owner.
  timer->OnTimer = nullptr;
  timer->SetEnabled(false);
}
