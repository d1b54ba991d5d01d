// The layout of the DrawTextW work-alike.
//
// Lines are built in growable buffers, however far tabs expand them; coordinates are computed in 64
// bits and clamped into the rectangle's integers, so that no rectangle overflows them. Each line
// consumes at least one character of the text (a line that breaks keeps at least one, and a break
// restarts at a character after the line's first), so every loop ends.
#include "components/graphics/KWOWideTextLayout.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

bool TKWOTextDevice::Height(int& height) {
  TKWOTextMetrics metrics;
  if (!Metrics(metrics)) return false;
  height = metrics.Height;
  return true;
}

namespace {

constexpr int kDefaultTabChars = 8;
constexpr long long kEmptyExtent = 32767;  // what kDTCalcRect measures against without a width or height

int clampInt(long long value) {
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Where a character of a line came from: the text's characters begin..end-1 ("&x" gives x from both,
// a tab gives all its spaces).
struct TSource {
  int Begin;
  int End;
};

// One line as built: its characters, and per character its width, its source and whether it is the
// prefix character.
struct TLineChar {
  int Width;
  TSource Source;
  bool Prefix;
};

struct TLine {
  std::u16string Text;
  std::vector<TLineChar> Chars;
  long long Width = 0;  // the sum of the characters' widths
  int Next = 0;         // where the next line starts in the text

  void Clear() {
    Text.clear();
    Chars.clear();
    Width = 0;
  }
  void Append(char16_t c, int width, TSource source, bool prefix) {
    Text.push_back(c);
    Chars.push_back({width, source, prefix});
    Width += width;
  }
  void Truncate(std::size_t length) {
    for (std::size_t i = length; i < Chars.size(); ++i) Width -= Chars[i].Width;
    Text.resize(length);
    Chars.resize(length);
  }
  int Length() const { return static_cast<int>(Text.size()); }
};

class TLayout {
public:
  TLayout(TKWOTextDevice& device, const char16_t* text, int count, std::uint32_t flags)
      : device_(device), text_(text), count_(count), flags_(flags) {}

  int Run(TRect& rect, char16_t* writable);

private:
  bool has(std::uint32_t flag) const { return (flags_ & flag) != 0; }
  bool ensureAdvances();
  bool lineHeight(long long& height);
  void buildLine(int start, bool measured, bool wordBreak, TLine& line);
  int tabSpaces(long long segmentWidth) const;
  bool applyEllipsis(TLine& line);
  long long alignedLeft(long long width) const;

  TKWOTextDevice& device_;
  const char16_t* text_;
  int count_;
  std::uint32_t flags_;
  long long left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  long long limit_ = 0;  // the width a line may take

  bool haveAdvances_ = false;
  std::vector<int> advances_;  // per character of the text
  int spaceWidth_ = 0;
  int tabChars_ = kDefaultTabChars;
  long long tabWidth_ = 0;
  long long height_ = -1;
};

bool TLayout::ensureAdvances() {
  if (haveAdvances_) return true;
  advances_.resize(static_cast<std::size_t>(count_));
  if (!device_.Advances(text_, count_, advances_.data())) return false;
  if (has(kDTExpandTabs)) {
    int o = 0;
    if (!device_.Advances(u"o", 1, &o) || !device_.Advances(u" ", 1, &spaceWidth_)) return false;
    tabWidth_ = static_cast<long long>(o) * tabChars_;
  }
  haveAdvances_ = true;
  return true;
}

bool TLayout::lineHeight(long long& height) {
  if (height_ < 0) {
    int h = 0;
    if (has(kDTExternalLeading)) {
      TKWOTextMetrics metrics;
      if (!device_.Metrics(metrics)) return false;
      h = metrics.Height + metrics.ExternalLeading;
    } else if (!device_.Height(h)) {
      return false;
    }
    height_ = std::max(h, 0);
  }
  height = height_;
  return true;
}

// Whole spaces from the segment's width up to the next tab stop.
int TLayout::tabSpaces(long long segmentWidth) const {
  if (tabWidth_ <= 0 || spaceWidth_ <= 0) return 0;
  const long long segment = std::max(segmentWidth, 0LL);
  const long long stop = (segment / tabWidth_ + 1) * tabWidth_;
  return static_cast<int>((stop - segment) / spaceWidth_);
}

// Builds the line that starts at start. measured: widths are summed (the advances are there);
// wordBreak: a line wider than the limit breaks.
void TLayout::buildLine(int start, bool measured, bool wordBreak, TLine& line) {
  line.Clear();
  const bool singleLine = has(kDTSingleLine), prefixes = !has(kDTNoPrefix), tabs = has(kDTExpandTabs);
  long long segmentStart = 0;  // the line's width where the text since the last tab begins
  int lastSpace = -1;
  bool prefixPending = false;
  int prefixAt = 0;  // where the pending "&" is
  int pos = start;
  while (pos < count_) {
    const char16_t c = text_[pos];
    if (!singleLine && (c == u'\r' || c == u'\n')) {
      line.Next = pos + 1 + (c == u'\r' && pos + 1 < count_ && text_[pos + 1] == u'\n' ? 1 : 0);
      return;
    }
    const int begin = prefixPending ? prefixAt : pos;
    if (prefixes && c == u'&') {
      if (pos + 1 >= count_ || text_[pos + 1] != u'&') {
        prefixPending = true;
        prefixAt = pos++;
        continue;
      }
      ++pos;  // "&&": the second one is the character
    }
    if (tabs && c == u'\t') {
      const int spaces = tabSpaces(line.Width - segmentStart);
      for (int i = 0; i < spaces; ++i) line.Append(u' ', spaceWidth_, {begin, pos + 1}, prefixPending && i == 0);
      if (spaces > 0) lastSpace = line.Length() - 1;
      segmentStart = line.Width;
    } else {
      if (c == u' ') lastSpace = line.Length();
      line.Append(c, haveAdvances_ ? advances_[static_cast<std::size_t>(pos)] : 0, {begin, pos + 1}, prefixPending);
    }
    prefixPending = false;
    ++pos;
    if (measured && wordBreak && line.Width > limit_ && line.Length() > 0) {
      const int length = line.Length();
      if (lastSpace >= 0) {
        // After the last space: what follows it starts the next line.
        if (lastSpace < length - 1) {
          pos = line.Chars[static_cast<std::size_t>(lastSpace) + 1].Source.Begin;
          line.Truncate(static_cast<std::size_t>(lastSpace) + 1);
        }
      } else if (length > 1) {
        pos = line.Chars[static_cast<std::size_t>(length) - 1].Source.Begin;
        line.Truncate(static_cast<std::size_t>(length) - 1);
      }
      line.Next = pos;
      return;
    }
  }
  line.Next = count_;
}

// Cuts a line wider than the limit and puts the ellipsis in; false when the device fails.
bool TLayout::applyEllipsis(TLine& line) {
  int dot = 0;
  if (!device_.Advances(u".", 1, &dot)) return false;
  // The path's last part, from its last separator on, kept whole when there is room.
  TLine tail;
  if (has(kDTPathEllipsis)) {
    const auto separator = line.Text.find_last_of(u"\\/");
    if (separator != std::u16string::npos) {
      tail.Text = line.Text.substr(separator);
      tail.Chars.assign(line.Chars.begin() + static_cast<std::ptrdiff_t>(separator), line.Chars.end());
    }
  }
  while (line.Width > limit_ && line.Length() > 3) line.Truncate(static_cast<std::size_t>(line.Length()) - 1);
  const int length = line.Length();
  const int dots = std::min(3, length);  // a line of one or two characters takes only its own places
  const bool keepTail = tail.Length() > 0 && length > tail.Length() + 3;
  line.Truncate(static_cast<std::size_t>(length - dots - (keepTail ? tail.Length() : 0)));
  const TSource end{line.Next, line.Next};
  for (int i = 0; i < dots; ++i) line.Append(u'.', dot, end, false);
  if (keepTail) {
    line.Text += tail.Text;
    line.Chars.insert(line.Chars.end(), tail.Chars.begin(), tail.Chars.end());
    for (const TLineChar& c : tail.Chars) line.Width += c.Width;
  }
  return true;
}

long long TLayout::alignedLeft(long long width) const {
  if (has(kDTCenter)) return std::max(left_, (left_ + right_ - width) / 2);
  if (has(kDTRight)) return std::max(left_, right_ - width);
  return left_;
}

int TLayout::Run(TRect& rect, char16_t* writable) {
  if (!text_) return 0;
  if (has(kDTTabStop)) {
    // Bits 8-15 are the tab's width in characters then, and no flags: the platform forbids the flags
    // there with kDTTabStop. (The force bit 0x10000000 is no part of the width either.)
    tabChars_ = static_cast<int>((flags_ >> 8) & 0xFF);
    flags_ &= ~0xFF00u;
  }
  if (count_ < 0) {
    count_ = 0;
    while (text_[count_] != 0) ++count_;
  }
  if (count_ == 0) {
    rect.Right = rect.Left;
    rect.Bottom = rect.Top;
    return 0;
  }
  const bool calc = has(kDTCalcRect);
  left_ = rect.Left;
  top_ = rect.Top;
  right_ = rect.Right;
  bottom_ = rect.Bottom;
  if (calc) {
    if (right_ == 0 || right_ <= left_) right_ = kEmptyExtent;
    if (bottom_ == 0 || bottom_ <= top_) bottom_ = kEmptyExtent;
    if (has(kDTSingleLine) || !has(kDTWordBreak)) flags_ |= kDTNoClip;
  }
  limit_ = right_ - left_;

  const bool measured = !has(kDTNoClip) && !(has(kDTNoPrefix) && !has(kDTWordBreak));
  const bool underline =
      !calc && !has(kDTNoPrefix) && !has(kDTHidePrefix) && std::find(text_, text_ + count_, u'&') != text_ + count_;
  const bool clipped = !calc && !has(kDTNoClip);
  if ((measured || has(kDTExpandTabs) || underline) && !ensureAdvances()) return 0;
  const std::uint32_t ellipses = flags_ & (kDTPathEllipsis | kDTEndEllipsis | kDTWordEllipsis);
  const TRect clip(clampInt(rect.Left - 1LL), clampInt(rect.Top - 1LL), clampInt(rect.Right + 1LL),
                   clampInt(rect.Bottom + 1LL));

  TLine line;
  // Room for a line of the whole text (more only when tabs expand it), reserved once.
  line.Text.reserve(static_cast<std::size_t>(count_));
  line.Chars.reserve(static_cast<std::size_t>(count_));
  long long y = top_, lastBottom = top_, widest = 0, height = 0;
  int start = 0;
  for (bool first = true;; first = false) {
    buildLine(start, measured, has(kDTWordBreak), line);
    long long width = line.Width;
    if (!measured) {
      int extent = 0;
      if (line.Length() > 0 && !device_.Extent(line.Text.data(), line.Length(), extent)) return 0;
      width = extent;
    }
    if (!lineHeight(height)) return 0;
    if (first && has(kDTSingleLine)) {
      if (has(kDTVCenter))
        y = top_ + (bottom_ - top_) / 2 - (height + 1) / 2;
      else if (has(kDTBottom))
        y = bottom_ - height;
    }
    const bool lastLine = line.Next >= count_ || (clipped && y + 2 * height > bottom_);
    bool ellipsis = false;
    if ((has(kDTSingleLine) ? ellipses != 0 : (has(kDTEndEllipsis) && lastLine) || has(kDTWordEllipsis)) &&
        width > limit_) {
      if (!ensureAdvances()) return 0;
      buildLine(start, true, has(kDTWordBreak) || has(kDTWordEllipsis), line);
      if (!applyEllipsis(line)) return 0;
      width = line.Width;
      ellipsis = true;
      if (writable && has(kDTModifyString)) {
        // At the line's place in the caller's text, never past its count; a zero ends a shorter line.
        const int room = count_ - start;
        const int length = std::min(line.Length(), room);
        std::copy_n(line.Text.data(), length, writable + start);
        if (length < room) writable[start + length] = 0;
      }
    }

    if (calc) {
      widest = std::max(widest, width);
    } else {
      const long long x = alignedLeft(width);
      if (!has(kDTPrefixOnly) && !device_.DrawLine(clampInt(x), clampInt(y), clipped ? &clip : nullptr,
                                                   has(kDTRtlReading), line.Text.data(), line.Length()))
        return 0;
      // A later "&" marks again: the line's last prefix character is the one underlined.
      const auto prefix =
          std::find_if(line.Chars.rbegin(), line.Chars.rend(), [](const TLineChar& c) { return c.Prefix; });
      if (underline && prefix != line.Chars.rend()) {
        TKWOTextMetrics metrics;
        if (!device_.Metrics(metrics)) return 0;
        long long before = 0;
        for (auto c = line.Chars.begin(); c != prefix.base() - 1; ++c) before += c->Width;
        device_.Underline(clampInt(x + before), clampInt(x + before + prefix->Width), clampInt(y + metrics.Ascent + 1));
      }
    }
    lastBottom = y + height;
    if (ellipsis || line.Next >= count_) break;
    start = line.Next;
    y += height;
    if (clipped && y + height > bottom_) break;
  }
  if (calc) {
    rect.Right = clampInt(left_ + widest);
    rect.Bottom = clampInt(lastBottom);
  }
  return clampInt(lastBottom - rect.Top);
}

}  // namespace

int KWODrawTextLayout(TKWOTextDevice& device, const char16_t* text, int count, TRect& rect, std::uint32_t flags,
                      char16_t* writable) {
  return TLayout(device, text, count, flags).Run(rect, writable);
}
