/*
 * Checks how byte order marks are recognised at the start of a text and written to a stream.
 * Reading compares the bytes from the current position, reports the mark and its length, and then
 * either moves past it or, when asked to keep the position, stays. Written marks are also read
 * back.
 */
#include "components/runtime/KWOFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KWOBomTest, DetectsMarksAndLeavesTheStreamWhereExpected) {
  struct Row {
    std::string bytes;
    TKWOBOM bom;
    int length;
    int after;  // position after the call without keepPosition
  };
  const Row rows[] = {
      {std::string("\x00\x00\xFE\xFF", 4) + "x", bomUTF32BE, 4, 4},
      {std::string("\xFF\xFE\x00\x00", 4), bomUTF16LE, 2, 2},  // a later match wins
      {"\xFE\xFF" "ab", bomUTF16BE, 2, 2},
      {"\xFF\xFE" "a", bomUTF16LE, 2, 2},
      {"\xEF\xBB\xBF" "abc", bomUTF8, 3, 3},
      {"+/v8-", bomUTF7, 3, 0},  // the UTF-7 mark is part of the text
      {"abcd", bomNone, 0, 0},
      // Short streams: only the bytes present are compared.
      {"", bomNone, 0, 0},
      {"\xFE", bomNone, 0, 0},
      {"\xFF\xFE", bomUTF16LE, 2, 2},
      {"\xEF\xBB", bomNone, 0, 0},
      {"\xEF\xBB\xBF", bomUTF8, 3, 3},
      {std::string("\x00\x00\xFE", 3), bomNone, 0, 0},
  };
  for (const Row& r : rows) {
    for (bool keep : {false, true}) {
      // The leading '#' puts the mark at position 1, so a call that reads from or returns to
      // position 0 would fail.
      TStringStream stream(AnsiString(std::string("#") + r.bytes));
      stream.SetPosition(1);
      // No row expects this value, so the call must set the length even when it finds no mark.
      int length = -1;
      EXPECT_EQ(KWOReadBOMEx(&stream, length, keep), r.bom) << r.bytes;
      EXPECT_EQ(length, r.length) << r.bytes;
      EXPECT_EQ(stream.Position(), 1 + (keep ? 0 : r.after)) << r.bytes << " keep " << keep;
    }
  }
  int length = 5;
  EXPECT_EQ(KWOReadBOMEx(nullptr, length, false), bomNone);
  EXPECT_EQ(length, 0);
}

TEST(KWOBomTest, WritesMarks) {
  const std::pair<TKWOBOM, std::string> rows[] = {
      {bomNone, ""},
      {bomUTF32BE, std::string("\x00\x00\xFE\xFF", 4)},
      {bomUTF32LE, std::string("\xFF\xFE\x00\x00", 4)},
      {bomUTF16BE, "\xFE\xFF"},
      {bomUTF16LE, "\xFF\xFE"},
      {bomUTF8, "\xEF\xBB\xBF"},
      {bomUTF7, ""},
      {static_cast<TKWOBOM>(7), ""},
  };
  for (const auto& [bom, bytes] : rows) {
    TStringStream stream;
    KWOWriteBOM(&stream, bom);
    EXPECT_EQ(stream.DataString().Bytes(), bytes) << int(bom);
    if (bom != bomNone && !bytes.empty()) {
      stream.SetPosition(0);
      // FF FE 00 00 begins with the UTF-16LE mark, which wins in detection, so UTF-32LE does not
      // read back as itself.
      EXPECT_EQ(KWOReadBOM(&stream, false), bom == bomUTF32LE ? bomUTF16LE : bom);
    }
  }
}

}  // namespace
