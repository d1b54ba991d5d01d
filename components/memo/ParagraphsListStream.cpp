// The text store's stream format: 16-bit little-endian characters, paragraphs separated by CR LF,
// LF CR, CR or LF on loading and by the chosen break on saving.
#include "components/memo/ParagraphsList.h"

#include "classlib/core/ScopeExit.h"
#include "components/memo/QdRoutines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kLoadChars = 65500;          // characters per load buffer
constexpr int kCompactBelow = 57313;       // a finished buffer under 87.5 % used is copied to its size
constexpr int kMaxLoadChars = 0x3FFFFFFF;  // every break may count 2: the positions stay in 32 bits

void toNative(char16_t* text, int count) {
  if constexpr (std::endian::native == std::endian::big) {
    for (int i = 0; i < count; ++i) text[i] = static_cast<char16_t>((text[i] >> 8) | (text[i] << 8));
  }
}

}  // namespace

// While loading no shift is pending: the record takes its start and first line as they are.
void TParagraphsList::addLoadedParagraph(char16_t* text, int length, TQuendaFontStyles style, bool discardTrailing) {
  if (discardTrailing)
    while (length > 0 && qdIsBlank(text[length - 1])) --length;
  text[length] = 0;
  const int index = Count();
  auto* added = new (appendRecord()) ParInfo;
  added->Text = text;
  added->StoredStartPos = charCount_;
  added->StoredFirstLine = index;
  if (length < 65535) added->Compact.Length = static_cast<std::uint16_t>(length);
  else SetParLength(added, length);
  if (style) SetStartAttrib(added, style);
  charCount_ += length + 2;
}

// Copies the finished part of a load buffer to an exact-size buffer and points its paragraphs
// there.
void TParagraphsList::compactBlock(int block, char16_t* end) {
  TextBlock& tb = textBlocks_[static_cast<std::size_t>(block)];
  const int used = static_cast<int>(end - tb.Buffer);
  char16_t* copy = WideStrAlloc(used + 1);
  std::memcpy(copy, tb.Buffer, static_cast<std::size_t>(used) * sizeof(char16_t));
  copy[used] = 0;
  for (int i = Count() - 1; i >= 0; --i) {
    ParInfo* par = ParAt(i);
    if (par->Text < tb.Buffer || par->Text >= tb.Buffer + tb.Size) break;
    par->Text = copy + (par->Text - tb.Buffer);
  }
  WideStrDispose(tb.Buffer);
  tb.Buffer = copy;
  tb.Size = used + 1;
}

void TParagraphsList::LoadFromStream(TStream* stream, bool replaceNulls, TqdBreakKind& lineBreak,
                                     const TqdProgressProc& progress, unsigned interval, bool discardTrailing,
                                     char16_t nullReplacement) {
  CleanUp();
  if (watcher_) watcher_->StoreCleared();
  bool loaded = false;
  const TScopeExit rollback([&] {
    if (!loaded) InitEmpty();
  });
  lineBreak = psbCRLF;
  // A trailing odd byte is no character: it is ignored.
  const std::int64_t bytes = std::max<std::int64_t>(stream->Size() - stream->Position(), 0);
  if (bytes / 2 > kMaxLoadChars) throw EOutOfMemory("Text too long");
  int remaining = static_cast<int>(bytes / 2);
  const int total = std::max(remaining, 1);
  const bool nulls = replaceNulls && nullReplacement != 0;
  std::uint32_t due = ticks_ ? ticks_() + interval : 0;

  // The first buffer takes 65500 characters, or the whole text when it is shorter.
  int size = std::max(std::min(remaining, kLoadChars), 1);  // characters it takes (a terminator more)
  char16_t* buf = WideStrAlloc(size + 1);
  textBlocks_.push_back({buf, size + 1});
  int fill = 0;            // characters read into it
  int scan = 0;            // the next character to look at
  int parStart = 0;        // where the unfinished paragraph starts
  int consumedBefore = 0;  // characters consumed in earlier buffers
  TQuendaFontStyles style = 0, parStyle = 0;
  char16_t pairHalf = 0;  // the break character that would complete a pair at a paragraph's start
  bool atParStart = true;
  bool stoppedAtZero = false;

  for (;;) {
    if (scan == fill) {
      if (remaining == 0) break;
      if (fill == size) {
        // The buffer is full: its unfinished tail moves to a new one with room for more.
        const int tail = fill - parStart;
        char16_t* next = WideStrAlloc(tail + kLoadChars + 1);
        std::memcpy(next, buf + parStart, static_cast<std::size_t>(tail) * sizeof(char16_t));
        consumedBefore += parStart;
        if (parStart > 0) {
          if (parStart < kCompactBelow) compactBlock(static_cast<int>(textBlocks_.size()) - 1, buf + parStart);
          textBlocks_.push_back({next, tail + kLoadChars + 1});
        } else {
          WideStrDispose(buf);
          textBlocks_.back() = {next, tail + kLoadChars + 1};
        }
        buf = next;
        size = tail + kLoadChars;
        fill = scan = tail;
        parStart = 0;
      }
      const int want = std::min(remaining, size - fill);
      const int got = stream->Read(buf + fill, want * 2) / 2;
      if (got <= 0) break;  // a stream shorter than it said
      toNative(buf + fill, got);
      fill += got;
      remaining -= got;
      const int percent = static_cast<int>((std::int64_t{total} - remaining) * 100 / total);
      progressDue(progress, interval, due, percent);
    }
    // Ordinary characters, the common case, eight at a time.
    if (buf[scan] > 21) {
      atParStart = false;
      pairHalf = 0;
      scan += 1 + qdFirstBelow(buf + scan + 1, fill - scan - 1, 22);
      continue;
    }
    char16_t c = buf[scan];
    if (c == 0) {
      if (!nulls) {
        stoppedAtZero = true;
        break;
      }
      c = buf[scan] = nullReplacement;
    }
    if (c == 13 || c == 10) {
      if (atParStart && pairHalf == c) {
        // The second half of CR LF or LF CR. The memory clears, so that CR LF CR LF keeps its empty
        // paragraph.
        lineBreak = c == 10 ? psbCRLF : psbLFCR;
        pairHalf = 0;
        parStart = ++scan;
        continue;
      }
      addLoadedParagraph(buf + parStart, scan - parStart, parStyle, discardTrailing);
      lineBreak = c == 13 ? psbCR : psbLF;
      pairHalf = c == 13 ? 10 : 13;
      atParStart = true;
      parStart = ++scan;
      parStyle = style;
      if ((Count() & 15) == 0) {
        const int percent = static_cast<int>((std::int64_t{consumedBefore} + scan) * 100 / total);
        progressDue(progress, interval, due, std::min(percent, 100));
      }
      continue;
    }
    if (staticFormat_) XORStyleCode(style, c);
    atParStart = false;
    pairHalf = 0;
    ++scan;
  }

  if (stoppedAtZero) {
    // The stream is left just after the 0 that ended the text.
    const int unread = fill - scan - 1;
    if (unread > 0) stream->Seek(-std::int64_t{unread} * 2, soCurrent);
  }
  // The last paragraph (no break after it) ends at the scan.
  buf[scan] = 0;
  addLoadedParagraph(buf + parStart, scan - parStart, parStyle, discardTrailing);
  charCount_ -= 2;
  if (scan < kCompactBelow) compactBlock(static_cast<int>(textBlocks_.size()) - 1, buf + scan + 1);

  editing_ = false;
  lineCount_ = visibleLineCount_ = Count();
  firstModLine_ = 0;
  firstModPar_ = 0;
  lastModPar_ = Count() - 1;
  modVisibleLines_ = 0;
  lastOkPar_ = -1;
  unformattedFrom_ = 0;
  unformattedTo_ = Count() - 1;
  allDone_ = false;
  loaded = true;
  if (progress) progress(100);
}

namespace {

// Within each run of consecutive style codes a code that occurs twice cancels out: the codes left,
// in the order they stand.
void optimizeCodes(const char16_t* text, int length, std::u16string& out) {
  out.clear();
  for (int i = 0; i < length;) {
    if (!IsStyleCode(text[i])) {
      out += text[i++];
      continue;
    }
    std::u16string run;
    for (; i < length && IsStyleCode(text[i]); ++i) {
      const std::size_t at = run.find(text[i]);
      if (at == std::u16string::npos) run += text[i];
      else run.erase(at, 1);
    }
    out += run;
  }
}

}  // namespace

void TParagraphsList::SaveToStream(TStream* stream, bool optimize, TQuendaLineBreak lineBreak,
                                   const TqdProgressProc& progress, unsigned interval, bool discardTrailing) {
  static const char16_t kBreaks[4][2] = {{13, 10}, {10, 13}, {13, 0}, {10, 0}};
  const char16_t* brk = kBreaks[static_cast<int>(lineBreak) & 3];
  const int brkLength = brk[1] ? 2 : 1;
  std::vector<char16_t> out;
  out.reserve(32768);
  auto flush = [&] {
    if (out.empty()) return;
    toNative(out.data(), static_cast<int>(out.size()));  // the same swap writes little-endian
    stream->WriteBuffer(out.data(), static_cast<int>(out.size() * sizeof(char16_t)));
    out.clear();
  };
  std::u16string optimized;
  std::uint32_t last = ticks_ ? ticks_() : 0;
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    const ParInfo* par = ParAt(i);
    const char16_t* text = par->Text;
    int length = GetParLength(par);
    if (optimize && staticFormat_) {
      optimizeCodes(text, length, optimized);
      text = optimized.data();
      length = static_cast<int>(optimized.size());
    }
    if (discardTrailing)
      while (length > 0 && qdIsBlank(text[length - 1])) --length;
    if (length > 0) {
      if (out.size() + static_cast<std::size_t>(length) > 32768) flush();
      if (length > 32768) {
        std::vector<char16_t> big(text, text + length);
        toNative(big.data(), length);
        stream->WriteBuffer(big.data(), length * static_cast<int>(sizeof(char16_t)));
      } else {
        out.insert(out.end(), text, text + length);
      }
    }
    if (i + 1 < count) out.insert(out.end(), brk, brk + brkLength);
    if (progress && ticks_) {
      const std::uint32_t now = ticks_();
      if (now - last > interval) {
        last = now;
        progress(static_cast<int>(std::int64_t{i} * 100 / count));
      }
    }
  }
  flush();
  if (progress) progress(100);
}
