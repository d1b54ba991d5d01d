// Helpers of the memo's tests, fuzzers and benchmarks: a memo core measuring with the fixed-advance
// font, text into and out of the store, and the store's checker as a value to compare.
#pragma once

#include "components/memo/FontMetrics.h"
#include "components/memo/ParagraphFormat.h"
#include "components/memo/ParagraphsList.h"
#include "components/memo/QuendaMemoCore.h"
#include "components/memo/QuendaNavigatorU.h"

#include <string>
#include <string_view>
#include <vector>

// A memo core 600 pixels wide on a font of 7-pixel characters (8 in bold).
struct TTestMemo {
  TqdFixedMetrics Metrics{7, 0};
  TQuendaMemoCore Memo;

  TTestMemo() {
    Memo.SetMeasure(&Metrics);
    Memo.UpdateFontMeasures();
    Memo.SetClientWidth(600);
    Memo.SetLineHeight(16);
  }
  TParagraphsList* List() { return Memo.Paragraphs(); }
};

// The bytes of 16-bit little-endian text.
inline std::string Utf16Bytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// Loads text into the memo's store as a stream would bring it.
inline TqdBreakKind LoadText(TQuendaMemoCore& memo, std::u16string_view text, bool replaceNulls = false,
                             bool discardTrailing = false, char16_t nullReplacement = 0) {
  TStringStream stream(AnsiString(Utf16Bytes(text)));
  TqdBreakKind kind = psbCRLF;
  memo.Paragraphs()->LoadFromStream(&stream, replaceNulls, kind, nullptr, 300, discardTrailing, nullReplacement);
  return kind;
}

inline std::u16string ParText(const TParagraphsList& list, int i) {
  const ParInfo* par = list.getParPointers(i);
  return std::u16string(par->Text ? par->Text : u"", static_cast<std::size_t>(GetParLength(par)));
}

inline std::vector<std::u16string> Paragraphs(const TParagraphsList& list) {
  std::vector<std::u16string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(ParText(list, i));
  return out;
}

// The whole text with CR LF between paragraphs.
inline std::u16string StoreText(const TParagraphsList& list) {
  std::u16string out;
  for (int i = 0; i < list.Count(); ++i) {
    if (i) out += u"\r\n";
    out += ParText(list, i);
  }
  return out;
}

// "" when every rule of the store holds, else the rule and what broke it.
inline std::string StoreFault(const TParagraphsList& list) {
  TqdStoreFault fault;
  if (list.CheckStore(fault)) return std::string();
  return std::string(fault.Message) + fault.Detail.ToUtf8();
}

// Replaces the text between two positions through InsertBuf.
inline void Splice(TQuendaMemoCore& memo, int from, int to, std::u16string_view text, bool discardTrailing = false,
                   bool restoreStyle = true) {
  TQuendaNavigatorU start(&memo), stop(&memo);
  start.SetPos(from);
  stop.SetPos(to);
  const std::u16string buffer(text);
  int charDelta = 0, lineDelta = 0;
  bool dynsChanged = false;
  memo.Paragraphs()->InsertBuf(buffer.c_str(), &start, &stop, discardTrailing, restoreStyle, charDelta, lineDelta,
                               dynsChanged);
}

// Formats every paragraph (whole) on the memo's measure.
inline void FormatAll(TQuendaMemoCore& memo) { FormatParsP(&memo, 0, memo.ParCount() - 1, true); }
