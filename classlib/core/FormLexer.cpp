// The lexer of form text: identifiers, numbers, strings, binary data and symbols.
#include "classlib/core/StreamingInternal.h"

#include <charconv>
#include <cmath>

namespace forms_detail {

namespace {

// Whether the bytes are UTF-8 with at least one character beyond ASCII.
bool looksUtf8(std::string_view text) {
  bool multi = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = 0;
    // The lead byte tells how many continuation bytes follow. The two letters C4 E0 in 1251 fail
    // this test: C4 asks for one continuation byte, and E0 is not one.
    if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c >= 0xE0 && c <= 0xEF) n = 2;
    else if (c >= 0xF0 && c <= 0xF4) n = 3;
    else return false;
    // A sequence cut off by the end of the text is not UTF-8; this also keeps the loop below
    // inside the text.
    if (text.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    multi = true;
    i += n + 1;
  }
  // Plain ASCII gives false, which costs nothing, as appendBytes treats it alike in both
  // encodings.
  return multi;
}

}  // namespace

TFormLexer::TFormLexer(std::string_view text) : text_(text) {
  // A byte order mark settles the encoding without a look at the rest, and is removed so that it
  // does not become a token. The lexer and its tokens hold views, so the caller's text must
  // outlive them.
  if (text_.size() >= 3 && text_.substr(0, 3) == "\xEF\xBB\xBF") {
    text_.remove_prefix(3);
    utf8_ = true;
  } else {
    utf8_ = looksUtf8(text_);
  }
}

void TFormLexer::fail(const AnsiString& what) const { throw EFormTokenError(what, line_); }

void TFormLexer::skipBlanks() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '\n') {
      // Lines are counted at the line feed alone, so CR LF counts once.
      ++line_;
      ++pos_;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
      ++pos_;
    } else {
      break;
    }
  }
}

void TFormLexer::lex() {
  skipBlanks();
  // At the end of the text this fresh token is what the caller gets.
  token_ = TFormToken();
  token_.line = line_;
  if (pos_ >= text_.size()) return;
  const char c = text_[pos_];
  const std::size_t start = pos_;
  if (isIdentStart(c)) {
    ++pos_;
    // A dot belongs to the identifier when another one starts right after it, so "Font.Color" is
    // one token and readProperty splits it.
    while (pos_ < text_.size() && (isIdentChar(text_[pos_]) ||
                                   (text_[pos_] == '.' && pos_ + 1 < text_.size() && isIdentStart(text_[pos_ + 1]))))
      ++pos_;
    token_.kind = TTokenKind::Ident;
    token_.text = text_.substr(start, pos_ - start);
  } else if (isDigit(c) || c == '$' ||
             ((c == '-' || c == '+') && pos_ + 1 < text_.size() &&
              (isDigit(text_[pos_ + 1]) || text_[pos_ + 1] == '$'))) {
    // A sign starts a number if a digit or '$' follows directly; otherwise it becomes a symbol, as
    // the '+' between string pieces does.
    lexNumber();
  } else if (c == '\'' || c == '#') {
    lexString();
  } else if (c == '{') {
    ++pos_;
    const std::size_t digits = pos_;
    while (pos_ < text_.size() && text_[pos_] != '}') {
      // The value may span lines; they are counted here, while the token keeps the line of its
      // opening brace.
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
    if (pos_ >= text_.size()) fail("Unterminated binary value");
    token_.kind = TTokenKind::Binary;
    // The raw text between the braces; digits are checked and decoded later, in readBinary.
    token_.text = text_.substr(digits, pos_ - digits);
    ++pos_;
  } else {
    ++pos_;
    token_.kind = TTokenKind::Symbol;
    token_.symbol = c;
  }
}

void TFormLexer::lexNumber() {
  const std::size_t start = pos_;
  bool negative = false;
  if (text_[pos_] == '-' || text_[pos_] == '+') negative = text_[pos_++] == '-';
  if (text_[pos_] == '$') {
    ++pos_;
    std::uint64_t v = 0;
    const std::size_t digits = pos_;
    while (pos_ < text_.size() && hexValue(text_[pos_]) >= 0) {
      // If the top four bits are in use, one more digit would push them out. Sixteen digits fit, a
      // seventeenth after a nonzero first digit does not.
      if (v >> 60) fail("Number out of range");
      v = v * 16 + static_cast<std::uint64_t>(hexValue(text_[pos_++]));
    }
    if (pos_ == digits) fail("Invalid number");
    token_.kind = TTokenKind::Integer;
    // $FFFFFFFF style values keep their bits (as 32-bit values do in form files); the sign
    // applies to those bits (-$8000000000000000 is the most negative value).
    token_.integer = static_cast<std::int64_t>(negative ? 0 - v : v);
    token_.text = text_.substr(start, pos_ - start);
    return;
  }
  while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
  bool isFloat = false;
  // The dot needs a digit after it to be part of the number.
  if (pos_ + 1 < text_.size() && text_[pos_] == '.' && isDigit(text_[pos_ + 1])) {
    isFloat = true;
    ++pos_;
    while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    // Looks ahead with a second position, and takes the exponent over when it has at least one
    // digit.
    std::size_t p = pos_ + 1;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
    if (p < text_.size() && isDigit(text_[p])) {
      isFloat = true;
      pos_ = p;
      while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    }
  }
  // "12abc" or "1e" is an error here rather than a number followed by an identifier.
  if (pos_ < text_.size() && isIdentChar(text_[pos_])) fail("Invalid number");
  token_.text = text_.substr(start, pos_ - start);
  std::string_view digits = token_.text;
  // from_chars accepts a leading minus but not a plus.
  if (digits.front() == '+') digits.remove_prefix(1);
  if (isFloat) {
    // Whatever the C library's locale: the decimal separator of form files is '.'.
    token_.kind = TTokenKind::Float;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), token_.number);
    if (ec != std::errc() || p != digits.data() + digits.size() || !std::isfinite(token_.number))
      fail("Number out of range");
  } else {
    token_.kind = TTokenKind::Integer;
    // The minus is parsed with the digits, so -9223372036854775808 is in range although its
    // positive counterpart is not.
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), token_.integer);
    if (ec != std::errc() || p != digits.data() + digits.size()) fail("Number out of range");
  }
}

// 'text'#13#10'more': quoted pieces (quotes doubled inside) and #nnn / #$hh codes, no blanks.
void TFormLexer::lexString() {
  token_.kind = TTokenKind::String;
  while (pos_ < text_.size()) {
    if (text_[pos_] == '\'') {
      ++pos_;
      std::size_t run = pos_;
      while (true) {
        // A quoted piece ends on its own line; longer texts are joined with '+'.
        if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r') fail("Unterminated string");
        if (text_[pos_] == '\'') {
          appendBytes(text_.substr(run, pos_ - run));
          // A doubled quote stands for one: 'It''s' appends "It", then a quote, and starts a new
          // run at "s".
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
            token_.string += u'\'';
            pos_ += 2;
            run = pos_;
            continue;
          }
          ++pos_;
          break;
        }
        ++pos_;
      }
    } else if (text_[pos_] == '#') {
      ++pos_;
      std::uint32_t v = 0;
      const std::size_t digits = pos_;
      if (pos_ < text_.size() && text_[pos_] == '$') {
        ++pos_;
        while (pos_ < text_.size() && hexValue(text_[pos_]) >= 0) {
          v = v * 16 + static_cast<std::uint32_t>(hexValue(text_[pos_++]));
          // Tested after every digit, so that v cannot overflow however many digits follow.
          if (v > 0xFFFF) fail("Invalid character code");
        }
        // The '$' has been passed as well, hence the one more than in the decimal case.
        if (pos_ == digits + 1) fail("Invalid character code");
      } else {
        while (pos_ < text_.size() && isDigit(text_[pos_])) {
          v = v * 10 + static_cast<std::uint32_t>(text_[pos_++] - '0');
          if (v > 0xFFFF) fail("Invalid character code");
        }
        if (pos_ == digits) fail("Invalid character code");
      }
      // The code is one UTF-16 unit; a character above $FFFF is written as two codes, one for each
      // surrogate.
      token_.string += static_cast<char16_t>(v);
    } else if (!joinNextPiece()) {
      break;
    }
  }
}

// Long texts are split into pieces joined with '+', across lines: one value, so that its kind
// (8-bit or wide) is that of the whole text. A '+' not followed by a piece stays a symbol.
bool TFormLexer::joinNextPiece() {
  const std::size_t savedPos = pos_;
  const int savedLine = line_;
  skipBlanks();
  if (pos_ < text_.size() && text_[pos_] == '+') {
    ++pos_;
    skipBlanks();
    if (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) return true;
  }
  // Position and line go back together; otherwise the blanks would be passed again and their lines
  // counted twice.
  pos_ = savedPos;
  line_ = savedLine;
  return false;
}

void TFormLexer::appendBytes(std::string_view bytes) {
  bool ascii = true;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  if (ascii) {
    for (char c : bytes) token_.string += static_cast<char16_t>(c);
  } else {
    // The encoding was chosen once for the whole text. Cutting the text at quotes cannot split a
    // UTF-8 character, since its bytes are all 0x80 or above.
    token_.string += utf8_ ? Utf8ToUtf16(bytes) : Cp1251ToUtf16(bytes);
  }
}

}  // namespace forms_detail
