// What the form reader and its lexer share (private to classlib/core): the tokens of form text, the
// lexer that cuts a text into them, and the character rules both apply.
#pragma once

#include "classlib/core/SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace forms_detail {

inline bool isIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
inline bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The value of a hexadecimal digit, or -1.
inline int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

enum class TTokenKind { End, Ident, Integer, Float, String, Symbol, Binary };

struct TFormToken {
  TTokenKind kind = TTokenKind::End;
  // An identifier (dotted names are one: Font.Height), the text of a number, or the hexadecimal
  // digits of binary data between { and } (blanks and line ends left in).
  std::string_view text;
  std::u16string string;  // a string's characters, its pieces joined
  std::int64_t integer = 0;
  double number = 0;
  char symbol = 0;  // any other character: ( ) [ ] < > = , : + ...
  int line = 1;     // where the token starts
};

// A fault in the tokens of a form text, found on a line; the reader reports it as EReadError with
// the form, component and property it was reading.
class EFormTokenError : public EReadError {
public:
  EFormTokenError(const AnsiString& message, int line) : EReadError(message), line_(line) {}
  int Line() const { return line_; }

private:
  int line_;
};

// Cuts form text into tokens, one ahead.
//   Width = -11              identifier, symbol '=', integer (also $FF, -$8000000000000000)
//   Scale = 1.5E-3           floats: a '.' with digits after it, or an exponent
//   Caption = 'It''s'#13#10 + 'more'   one string: quoted pieces and #nnn / #$hh codes, joined
//                                      with '+' across lines; a '+' without a piece after it
//                                      stays a symbol
//   Bitmap = {0A0B 0C}       binary data
// Blanks are spaces, tabs, CR, LF and form feeds; LF counts lines. Bytes inside quotes are
// Windows-1251, or UTF-8 when the text starts with a UTF-8 byte-order mark (skipped) or is valid
// UTF-8 with characters beyond ASCII.
class TFormLexer {
public:
  // The text is read in place (it must outlive the lexer).
  explicit TFormLexer(std::string_view text);

  // The current token, cut on first use; Next hands it over and moves on. At the end of the text
  // the token is End, again and again. A fault raises EFormTokenError.
  const TFormToken& Peek() {
    if (!peeked_) {
      lex();
      peeked_ = true;
    }
    return token_;
  }
  TFormToken Next() {
    Peek();
    peeked_ = false;
    return std::move(token_);
  }
  // Whether the bytes inside quotes are read as UTF-8.
  bool Utf8() const { return utf8_; }

private:
  void skipBlanks();
  void lex();
  void lexNumber();
  void lexString();
  bool joinNextPiece();
  void appendBytes(std::string_view bytes);
  [[noreturn]] void fail(const AnsiString& what) const;

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool utf8_ = false;
  TFormToken token_;
  bool peeked_ = false;
};

}  // namespace forms_detail
