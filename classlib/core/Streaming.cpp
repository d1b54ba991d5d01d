// The form reader and writer, and the streaming members of TComponent and TStrings.
#include "classlib/core/Streaming.h"

#include "classlib/core/Resources.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>

namespace {

// Deeper nesting of components, lists or collections than this is refused (no form comes near).
constexpr int kMaxDepth = 200;
// Form resources read inside the reading of another (frames whose constructors read their own).
constexpr int kMaxResourceNesting = 32;

// Identifiers are judged by ASCII ranges and not by the C library, so neither a locale nor a
// letter above 127 changes what counts as a name.
bool isIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Returns -1 for a character that is no hex digit, which ends the digit loops of the lexer and
// makes readBinary fail.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Compares a view with a null-terminated word, folding ASCII letters to upper case. Both must run
// out together: "END" matches "end", while "ends" and "en" do not.
bool sameIdent(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

AnsiString str(std::string_view v) { return AnsiString(std::string(v)); }

// Whether the bytes are UTF-8 with at least one character beyond ASCII.
bool looksUtf8(std::string_view text) {
  // Stays false for pure ASCII text, which reads the same as UTF-8 or as Cp1251, so the answer
  // makes no difference there.
  bool multi = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = 0;
    // C0 and C1 could start nothing but overlong forms, and lead bytes above F4 would go past
    // U+10FFFF, so they rule UTF-8 out.
    if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c >= 0xE0 && c <= 0xEF) n = 2;
    else if (c >= 0xF0 && c <= 0xF4) n = 3;
    else return false;
    // The lead byte needs n more bytes behind it: a three-byte character (n = 2) with two bytes
    // left is cut short, and 2 <= 2 refuses it.
    if (text.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    multi = true;
    i += n + 1;
  }
  return multi;
}

// The components read so far by any reader, found by name for references across forms, and the
// references that wait for a form not yet read.
class TRootList : public TComponent {
public:
  // Being a component itself, without an owner, lets the list receive Notification when a
  // component it watches is freed.
  TRootList() : TComponent(nullptr) {}
  struct Pending {
    TComponent* holder;  // the component whose property it is (watched)
    TPersistent* instance;
    const TPropInfo* prop;
    AnsiString rootName, rest;
  };
  std::mutex mutex;
  // Borrowed pointers; Notification takes a root out when it goes, so that findReference does not
  // meet a freed form.
  std::vector<TComponent*> roots;
  std::vector<Pending> pending;

  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    std::lock_guard lock(mutex);  // a component may go on another thread than a reader's
    roots.erase(std::remove(roots.begin(), roots.end(), component), roots.end());
    pending.erase(std::remove_if(pending.begin(), pending.end(), [&](const Pending& p) { return p.holder == component; }),
                  pending.end());
  }
  void watch(TComponent* c) { FreeNotification(c); }
};

TRootList& rootList() {
  static TRootList* list = new TRootList;  // lives as long as the program
  return *list;
}

// Follows a dotted path one owner at a time: from Form1, "Frame1.Edit1" finds Frame1 in the form
// and then Edit1 in Frame1. A step that is not found gives null, and an empty path gives base
// itself.
TComponent* findPath(TComponent* base, std::string_view path) {
  while (base && !path.empty()) {
    const std::size_t dot = path.find('.');
    base = base->FindComponent(str(path.substr(0, dot)));
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
  return base;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The lexer
// ---------------------------------------------------------------------------------------------

namespace {

enum class Tok { End, Ident, Integer, Float, String, Symbol, Binary };

// text is a view into the source and outlives the token; string belongs to the token and moves
// with it.
struct Token {
  Tok kind = Tok::End;
  std::string_view text;  // identifier, number text, or the hex digits of binary data
  std::u16string string;  // a string's characters
  std::int64_t integer = 0;
  double number = 0;
  char symbol = 0;
  int line = 1;
};

}  // namespace

// The reader's state and its recursive-descent parser. Text passes from lex() through the
// one-token peek() and next() into readComponent and readProperty, which set values as they are
// read. References between components go into fixups instead, because the target may stand further
// down, and resolveFixups sets them when the whole text has been read. The owner, parent and roots
// in force live in the TReader (self); the code that changes them for nested components puts them
// back afterwards.
struct TReader::Impl {
  TReader* self;
  // Not copied: the caller's text must outlive the reader and the views in its tokens.
  std::string_view text;
  AnsiString source;
  std::size_t pos = 0;
  int line = 1;
  bool utf8 = false;
  Token tok;           // the current token (peeked)
  // While this is set, tok has been lexed but not consumed, and pos already stands behind it.
  bool havePeek = false;
  // Shared by components, lists, collections and skipped values, so deep nesting of mixed kinds
  // reaches kMaxDepth and fails before the recursion can exhaust the stack.
  int depth = 0;

  // What is read.
  std::vector<TComponent*> created;  // freed on error, last first
  // Unlike created, this also holds components that existed before the read, such as inherited
  // ones.
  std::vector<TComponent*> loaded;   // told Loaded at the end
  // A reference to set once the text has been read. The line and path are kept because the reader
  // has moved on by then, and lookupRoot because the name is sought first in the frame it was
  // written in.
  struct Fixup {
    TPersistent* instance;
    const TPropInfo* prop;
    AnsiString name;
    TComponent* lookupRoot;
    TComponent* holder;
    int line;
    AnsiString path;
  };
  std::vector<Fixup> fixups;

  // Context for messages.
  struct Frame {
    AnsiString name;
    bool isInline;
  };
  // The open components below the root, outermost first, from which path() builds the place named
  // in a message.
  std::vector<Frame> components;
  AnsiString property;
  // The line reported for errors raised by setters, since the current token may already be further
  // on.
  int propertyLine = 0;

  // A defined property being offered to DefineProperties.
  AnsiString definedName;
  bool definedDone = false;

  // A byte order mark settles the encoding and is taken off. Without one the whole text is judged
  // once, so that its quoted pieces are decoded alike throughout.
  Impl(TReader* reader, std::string_view t, const AnsiString& s) : self(reader), text(t), source(s) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
      text.remove_prefix(3);
      utf8 = true;
    } else {
      utf8 = looksUtf8(text);
    }
  }

  // Names the root, the enclosing frames, the innermost component and the property, leaving out
  // plain containers: with Panel1, the frame Frame1 and Edit1 open in Form1, the result is
  // Form1.Frame1.Edit1.
  AnsiString path() const {
    AnsiString p = self->root_ ? self->root_->Name() : AnsiString();
    for (std::size_t i = 0; i < components.size(); ++i) {
      const bool last = i + 1 == components.size();
      if ((components[i].isInline || last) && !components[i].name.IsEmpty()) {
        if (!p.IsEmpty()) p += '.';
        p += components[i].name;
      }
    }
    if (!property.IsEmpty()) {
      if (!p.IsEmpty()) p += '.';
      p += property;
    }
    return p;
  }

  [[noreturn]] void fail(const AnsiString& what, int atLine) const {
    const AnsiString p = path();
    if (!p.IsEmpty()) failAt(p, atLine, what);
    throw EReadError("Error reading (" +
                     (source.IsEmpty() ? Format("line %d", atLine) : Format("%s, line %d", source, atLine)) + "): " + what);
  }
  // Reports at the next unread token, which may have to be lexed first.
  [[noreturn]] void fail(const AnsiString& what) { fail(what, peek().line); }

  // ---- tokens ----

  void skipBlanks() {
    while (pos < text.size()) {
      const char c = text[pos];
      if (c == '\n') {
        ++line;
        ++pos;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
        ++pos;
      } else {
        break;
      }
    }
  }

  const Token& peek() {
    if (!havePeek) {
      lex();
      havePeek = true;
    }
    return tok;
  }
  // Moves the token out so that a long string is not copied; the next peek() lexes afresh, and
  // lex() resets tok before using it.
  Token next() {
    peek();
    havePeek = false;
    return std::move(tok);
  }

  [[noreturn]] void lexFail(const AnsiString& what) { fail(what, line); }

  void lex() {
    skipBlanks();
    tok = Token();
    // Taken after the blanks and before the token itself, so a value that spans lines is reported
    // where it begins.
    tok.line = line;
    if (pos >= text.size()) return;
    const char c = text[pos];
    const std::size_t start = pos;
    if (isIdentStart(c)) {
      ++pos;
      // A dot joins the name when a letter or underscore follows it: Font.Name is one token, while
      // a dot before anything else ends the name.
      while (pos < text.size() && (isIdentChar(text[pos]) ||
                                   (text[pos] == '.' && pos + 1 < text.size() && isIdentStart(text[pos + 1]))))
        ++pos;
      tok.kind = Tok::Ident;
      tok.text = text.substr(start, pos - start);
    } else if (isDigit(c) || c == '$' || ((c == '-' || c == '+') && pos + 1 < text.size() &&
                                          (isDigit(text[pos + 1]) || text[pos + 1] == '$'))) {
      lexNumber();
    } else if (c == '\'' || c == '#') {
      lexString();
    } else if (c == '{') {
      ++pos;
      const std::size_t digits = pos;
      while (pos < text.size() && text[pos] != '}') {
        // Newlines inside the braces do not pass through skipBlanks, so they are counted here to
        // keep later line numbers right.
        if (text[pos] == '\n') ++line;
        ++pos;
      }
      if (pos >= text.size()) lexFail("Unterminated binary value");
      tok.kind = Tok::Binary;
      // Kept raw: readBinary checks and converts the digits, so a binary value that is merely
      // skipped is not validated.
      tok.text = text.substr(digits, pos - digits);
      ++pos;
    } else {
      // Other bytes become symbols without complaint, a lone + or - among them; the grammar
      // functions refuse those they do not expect.
      ++pos;
      tok.kind = Tok::Symbol;
      tok.symbol = c;
    }
  }

  void lexNumber() {
    const std::size_t start = pos;
    bool negative = false;
    if (text[pos] == '-' || text[pos] == '+') negative = text[pos++] == '-';
    if (text[pos] == '$') {
      ++pos;
      std::uint64_t v = 0;
      const std::size_t digits = pos;
      while (pos < text.size() && hexValue(text[pos]) >= 0) {
        // Another digit needs the top four bits clear. Sixteen significant digits pass, a
        // seventeenth fails, and leading zeros do not count.
        if (v >> 60) lexFail("Number out of range");
        v = v * 16 + static_cast<std::uint64_t>(hexValue(text[pos++]));
      }
      if (pos == digits) lexFail("Invalid number");
      tok.kind = Tok::Integer;
      // $FFFFFFFF style values keep their bits (as 32-bit values do in form files); the sign
      // applies to those bits (-$8000000000000000 is the most negative value).
      tok.integer = static_cast<std::int64_t>(negative ? 0 - v : v);
      tok.text = text.substr(start, pos - start);
      return;
    }
    while (pos < text.size() && isDigit(text[pos])) ++pos;
    bool isFloat = false;
    // The point needs a digit behind it to start a fraction, so in "5." it is left over as a
    // symbol.
    if (pos + 1 < text.size() && text[pos] == '.' && isDigit(text[pos + 1])) {
      isFloat = true;
      ++pos;
      while (pos < text.size() && isDigit(text[pos])) ++pos;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
      // p looks ahead and pos moves once a digit is found: 1e5 and 1E-3 are floats, while 12e
      // leaves pos at the e and fails the identifier test below.
      std::size_t p = pos + 1;
      if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
      if (p < text.size() && isDigit(text[p])) {
        isFloat = true;
        pos = p;
        while (pos < text.size() && isDigit(text[pos])) ++pos;
      }
    }
    if (pos < text.size() && isIdentChar(text[pos])) lexFail("Invalid number");
    tok.text = text.substr(start, pos - start);
    std::string_view digits = tok.text;
    // std::from_chars takes a leading minus but not a plus.
    if (digits.front() == '+') digits.remove_prefix(1);
    if (isFloat) {
      // Whatever the C library's locale: the decimal separator of form files is '.'.
      tok.kind = Tok::Float;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), tok.number);
      if (ec != std::errc() || p != digits.data() + digits.size() || !std::isfinite(tok.number))
        lexFail("Number out of range");
    } else {
      tok.kind = Tok::Integer;
      // Decimal numbers must fit a signed 64-bit value, so 9223372036854775808 is refused,
      // although $8000000000000000 is accepted for its bits.
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), tok.integer);
      if (ec != std::errc() || p != digits.data() + digits.size()) lexFail("Number out of range");
    }
  }

  // 'text'#13#10'more': quoted pieces (quotes doubled inside) and #nnn / #$hh codes, no blanks.
  void lexString() {
    tok.kind = Tok::String;
    while (pos < text.size()) {
      if (text[pos] == '\'') {
        ++pos;
        // run marks the first byte not yet appended. Bytes are handed over in whole stretches up
        // to a quote, so a multi-byte UTF-8 character is not split between two conversions.
        std::size_t run = pos;
        while (true) {
          // A quoted piece has to close on its own line; line breaks in the value are written as
          // codes such as #13#10.
          if (pos >= text.size() || text[pos] == '\n' || text[pos] == '\r') lexFail("Unterminated string");
          if (text[pos] == '\'') {
            appendBytes(text.substr(run, pos - run));
            // A doubled quote stands for one quote and the piece goes on: 'it''s' gives it's.
            if (pos + 1 < text.size() && text[pos + 1] == '\'') {
              tok.string += u'\'';
              pos += 2;
              run = pos;
              continue;
            }
            ++pos;
            break;
          }
          ++pos;
        }
      } else if (text[pos] == '#') {
        ++pos;
        std::uint32_t v = 0;
        const std::size_t digits = pos;
        if (pos < text.size() && text[pos] == '$') {
          ++pos;
          while (pos < text.size() && hexValue(text[pos]) >= 0) {
            v = v * 16 + static_cast<std::uint32_t>(hexValue(text[pos++]));
            // Tested after each digit, so v is at most 0xFFFF before the next multiplication and
            // cannot overflow its 32 bits.
            if (v > 0xFFFF) lexFail("Invalid character code");
          }
          // digits stands at the $, so a position just one past it means that no digit followed.
          if (pos == digits + 1) lexFail("Invalid character code");
        } else {
          while (pos < text.size() && isDigit(text[pos])) {
            v = v * 10 + static_cast<std::uint32_t>(text[pos++] - '0');
            if (v > 0xFFFF) lexFail("Invalid character code");
          }
          if (pos == digits) lexFail("Invalid character code");
        }
        // Codes are UTF-16 units whatever the encoding of the text, so a character beyond U+FFFF
        // takes two codes, a surrogate pair.
        tok.string += static_cast<char16_t>(v);
      } else if (!joinNextPiece()) {
        break;
      }
    }
  }

  // Long texts are split into pieces joined with '+', across lines: one value, so that its kind
  // (8-bit or wide) is that of the whole text. A '+' not followed by a piece stays a symbol.
  bool joinNextPiece() {
    // skipBlanks counts lines as it goes. When no piece follows, line must go back along with pos,
    // or the same newlines would be counted twice.
    const std::size_t savedPos = pos;
    const int savedLine = line;
    skipBlanks();
    if (pos < text.size() && text[pos] == '+') {
      ++pos;
      skipBlanks();
      if (pos < text.size() && (text[pos] == '\'' || text[pos] == '#')) return true;
    }
    pos = savedPos;
    line = savedLine;
    return false;
  }

  void appendBytes(std::string_view bytes) {
    bool ascii = true;
    for (char c : bytes)
      if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (ascii) {
      for (char c : bytes) tok.string += static_cast<char16_t>(c);
    } else {
      tok.string += utf8 ? Utf8ToUtf16(bytes) : Cp1251ToUtf16(bytes);
    }
  }

  // ---- grammar helpers ----

  bool atSymbol(char c) {
    const Token& t = peek();
    return t.kind == Tok::Symbol && t.symbol == c;
  }
  bool atIdent(const char* word) {
    const Token& t = peek();
    return t.kind == Tok::Ident && sameIdent(t.text, word);
  }
  void expectSymbol(char c) {
    if (!atSymbol(c)) fail(Format("'%s' expected", AnsiString(c)));
    next();
  }
  // The view points into the source text, so it stays usable after further tokens are read.
  std::string_view expectIdent() {
    if (peek().kind != Tok::Ident) fail("Identifier expected");
    return next().text;
  }
  void expectWord(const char* word) {
    if (!atIdent(word)) fail(Format("'%s' expected", word));
    next();
  }
  bool atComponentStart() { return atIdent("object") || atIdent("inherited") || atIdent("inline"); }

  void enter() {
    if (++depth > kMaxDepth) fail("Nesting too deep");
  }
  void leave() { --depth; }

  // A string value (the lexer has joined its pieces; a '+' left over has no piece after it).
  std::u16string readStringValue() {
    if (peek().kind != Tok::String) fail("String expected");
    std::u16string s = next().string;
    if (atSymbol('+')) {
      next();
      fail("String expected");
    }
    return s;
  }

  // Takes each character beyond ASCII to Cp1251 and back; one that comes back changed has no place
  // in that code page, and nextValue then reports wide text.
  static bool fitsCp1251(std::u16string_view s) {
    for (char16_t c : s)
      if (c >= 0x80 && Cp1251ToUtf16(Utf16ToCp1251(std::u16string_view(&c, 1))) != std::u16string(1, c)) return false;
    return true;
  }

  // Classifies the value at the current token without consuming it. Integers get the smallest type
  // that holds them: 127 is vaInt8, 128 is vaInt16 and 40000 is vaInt32.
  TValueType nextValue() {
    const Token& t = peek();
    switch (t.kind) {
      case Tok::Integer:
        if (t.integer >= -128 && t.integer <= 127) return vaInt8;
        if (t.integer >= -32768 && t.integer <= 32767) return vaInt16;
        if (t.integer >= INT32_MIN && t.integer <= INT32_MAX) return vaInt32;
        return vaInt64;
      case Tok::Float:
        return vaExtended;
      case Tok::String:
        if (!fitsCp1251(t.string)) return vaWString;
        // The text is known to fit Cp1251 here, so 255 characters are vaString and 256 are
        // vaLString.
        return t.string.size() <= 255 ? vaString : vaLString;
      case Tok::Ident:
        if (sameIdent(t.text, "True")) return vaTrue;
        if (sameIdent(t.text, "False")) return vaFalse;
        if (sameIdent(t.text, "nil")) return vaNil;
        return vaIdent;
      case Tok::Binary:
        return vaBinary;
      case Tok::Symbol:
        switch (t.symbol) {
          case '(': return vaList;
          // A closing bracket is given as vaNull, which lets a caller walking a list through
          // ReadValue see its end; skipValue refuses it as a value.
          case ')': return vaNull;
          case '[': return vaSet;
          case '<': return vaCollection;
          default: break;
        }
        break;
      case Tok::End:
        break;
    }
    fail("Invalid property value");
  }

  // Steps over one complete value, nested ones included, and sets nothing. If the text ends inside
  // a list or an item, nextValue or expectIdent fails, so the loops cannot run on.
  void skipValue() {
    enter();
    const TValueType t = nextValue();
    switch (t) {
      case vaList:
        next();
        while (!atSymbol(')')) skipValue();
        next();
        break;
      case vaSet:
        next();
        while (!atSymbol(']')) {
          // Set elements are passed over token by token without being parsed, so the end of the
          // text must be tested here; next() would go on returning End without limit.
          if (peek().kind == Tok::End) fail("']' expected");
          next();
        }
        next();
        break;
      case vaCollection:
        next();
        while (atIdent("item")) {
          next();
          while (!atIdent("end")) {
            expectIdent();
            expectSymbol('=');
            skipValue();
          }
          next();
        }
        expectSymbol('>');
        break;
      case vaString:
      case vaLString:
      case vaWString:
        readStringValue();
        break;
      case vaNull:
        fail("Invalid property value");
      default:
        next();
        break;
    }
    leave();
  }

  std::int64_t readInt() {
    if (peek().kind != Tok::Integer) fail("Integer expected");
    return next().integer;
  }

  std::string readBinary() {
    if (peek().kind != Tok::Binary) fail("Binary value expected");
    const Token t = next();
    std::string bytes;
    bytes.reserve(t.text.size() / 2);
    // Holds the first digit of a pair, or -1 between pairs. Pairs may be split by blanks: "0A F"
    // gives the byte 10 and ends with high = 15, which is refused as an odd count.
    int high = -1;
    for (char c : t.text) {
      if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
      const int v = hexValue(c);
      if (v < 0) fail("Invalid binary value", t.line);
      if (high < 0) {
        high = v;
      } else {
        bytes += static_cast<char>(high * 16 + v);
        high = -1;
      }
    }
    if (high >= 0) fail("Odd number of hexadecimal digits in binary value", t.line);
    return bytes;
  }

  // Sets the bit of each named enumeration value: names with the values 0 and 2 give 1 | 4 = 5. An
  // empty [] gives 0, and naming an element twice changes nothing.
  std::uint64_t readSet(const TTypeInfo* setType) {
    expectSymbol('[');
    std::uint64_t bits = 0;
    bool first = true;
    while (!atSymbol(']')) {
      // Commas are required between elements and not allowed after the last: [a b] fails here, and
      // [a,] fails at the identifier that should follow.
      if (!first) expectSymbol(',');
      first = false;
      const std::string_view name = expectIdent();
      const int v = GetEnumValue(setType->CompType, str(name));
      if (v < 0 || v >= 64) fail("Invalid set element " + str(name), propertyLine);
      bits |= std::uint64_t{1} << v;
    }
    next();
    return bits;
  }

  // ---- components and properties ----

  void readProperties(TPersistent* instance) {
    while (peek().kind == Tok::Ident && !atComponentStart() && !atIdent("end")) readProperty(instance);
  }

  // Reads Name = value, walking a dotted name to the object that holds its last segment: for
  // Font.Size the object behind Font is fetched and Size is set on it. The last segment is tried
  // as a published property first and then offered to DefineProperties, as the Strings in
  // Lines.Strings is.
  void readProperty(TPersistent* instance) {
    const Token nameTok = next();
    property = str(nameTok.text);
    propertyLine = nameTok.line;
    expectSymbol('=');
    std::string_view rest = nameTok.text;
    TPersistent* obj = instance;
    while (true) {
      const std::size_t dot = rest.find('.');
      const std::string_view segment = rest.substr(0, dot);
      // Asked again for each segment, because the class of the object reached so far decides which
      // properties exist.
      TClass cls = ClassOf(obj);
      const TPropInfo* prop = cls ? cls->FindProperty(segment) : nullptr;
      if (dot == std::string_view::npos) {
        if (prop) {
          readValue(obj, prop);
        } else {
          readDefined(obj, segment);
        }
        break;
      }
      if (!prop || (prop->Kind() != tkClass && prop->Kind() != tkComponent && prop->Kind() != tkCollection))
        fail("Property " + str(segment) + " does not exist", nameTok.line);
      obj = dynamic_cast<TPersistent*>(prop->Access->GetObject(obj));
      // The reader does not create missing objects, so a null one on the way ends the walk with an
      // error.
      if (!obj) fail("Property " + str(segment) + " has no object", nameTok.line);
      rest = rest.substr(dot + 1);
    }
    property = AnsiString();
  }

  // DefineProperties makes the object offer its defined properties to the reader.
  // TReader::DefineProperty and DefineBinaryProperty compare each offer with definedName, and on a
  // match read the value and set definedDone.
  void readDefined(TPersistent* obj, std::string_view name) {
    definedName = str(name);
    definedDone = false;
    guarded([&] { obj->DefineProperties(self); });
    const bool done = definedDone;
    definedName = AnsiString();
    definedDone = false;
    if (!done) fail("Property " + str(name) + " does not exist", propertyLine);
  }

  // Runs a setter or a class's own code; exceptions other than EReadError name the context.
  template <class F>
  void guarded(F&& f) {
    try {
      f();
    } catch (const EReadError&) {
      // This one already names its line and place, so it is not wrapped a second time.
      throw;
    } catch (const Exception& e) {
      fail(e.Message(), propertyLine);
    } catch (const std::bad_alloc&) {
      throw;
    }
  }

  void readValue(TPersistent* obj, const TPropInfo* prop) {
    const TPropAccess& a = *prop->Access;
    const TTypeKind kind = prop->Kind();
    // A collection is filled in place through the object it already has, so it needs no setter.
    if (!a.CanWrite() && kind != tkCollection && kind != tkClass) fail("Property " + prop->Name + " is read-only", propertyLine);
    switch (kind) {
      case tkInteger:
      case tkInt64: {
        std::int64_t v = 0;
        if (peek().kind == Tok::Ident) {
          const std::string_view ident = next().text;
          // The property supplies the names for its integer values; writeProperty uses the same
          // names through IdentOf.
          if (!prop->IdentValue(str(ident), v)) fail("Invalid property value " + str(ident), propertyLine);
        } else {
          v = readInt();
          if (kind == tkInteger) {
            // 32-bit values: -2147483648..4294967295 ($FFFFFFFF keeps its bits).
            if (v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX)) fail("Integer out of range", propertyLine);
            // Keeps the low 32 bits as a signed value: 4294967295 becomes -1, while -5 stays -5.
            v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
          }
        }
        guarded([&] { a.SetOrd(obj, v); });
        break;
      }
      case tkChar:
      case tkWChar: {
        std::int64_t v = 0;
        if (peek().kind == Tok::Integer) {
          v = readInt();
        } else {
          const std::u16string s = readStringValue();
          if (s.size() != 1) fail("Invalid property value", propertyLine);
          // A plain character is stored as its Cp1251 byte, so U+0410 becomes 192; a wide one
          // keeps its UTF-16 unit.
          v = kind == tkChar ? static_cast<unsigned char>(Utf16ToCp1251(s)[0]) : s[0];
        }
        if (v < 0 || v > (kind == tkChar ? 255 : 65535)) fail("Invalid property value", propertyLine);
        // The cast gives the value the sign that char has on the platform: 192 becomes -64 where
        // char is signed.
        guarded([&] { a.SetOrd(obj, kind == tkChar ? static_cast<char>(v) : v); });
        break;
      }
      case tkEnumeration: {
        const std::string_view ident = expectIdent();
        const int v = GetEnumValue(prop->TypeInfo, str(ident));
        if (v < 0) fail("Invalid property value " + str(ident), propertyLine);
        guarded([&] { a.SetOrd(obj, v); });
        break;
      }
      case tkSet: {
        const std::uint64_t bits = readSet(prop->TypeInfo);
        guarded([&] { a.SetOrd(obj, static_cast<std::int64_t>(bits)); });
        break;
      }
      case tkFloat: {
        const double v = readFloat();
        guarded([&] { a.SetFloat(obj, v); });
        break;
      }
      case tkString: {
        const AnsiString v(Utf16ToCp1251(readStringValue()));
        guarded([&] { a.SetStr(obj, v); });
        break;
      }
      case tkWString: {
        const UnicodeString v(readStringValue());
        guarded([&] { a.SetWideStr(obj, v); });
        break;
      }
      case tkComponent: {
        const std::string_view name = expectIdent();
        if (sameIdent(name, "nil")) {
          guarded([&] { a.SetObject(obj, nullptr); });
        } else {
          // Not looked up yet, as the component may stand further down or in another form. path()
          // is taken now, while the property and its component are still open.
          fixups.push_back({obj, prop, str(name), self->lookupRoot_, holder(), propertyLine, path()});
        }
        break;
      }
      case tkCollection: {
        auto* collection = dynamic_cast<TCollection*>(a.GetObject(obj));
        if (!collection) fail("Property " + prop->Name + " has no object", propertyLine);
        readCollection(collection);
        break;
      }
      case tkMethod: {
        const std::string_view name = expectIdent();
        if (sameIdent(name, "nil")) {
          guarded([&] { a.SetMethod(obj, TMethodValue()); });
          break;
        }
        // Events are bound to the root: a handler named inside a nested component or a frame is
        // sought in the class of the root being read.
        TComponent* target = self->root_;
        TClass cls = ClassOf(target);
        const TMethodInfo* m = cls ? cls->FindMethod(name) : nullptr;
        if (!m) fail("Method " + str(name) + " not found in " + (cls ? cls->ClassName() : AnsiString("?")), propertyLine);
        if (*m->Signature != *prop->TypeInfo->Signature)
          fail("Method " + str(name) + " does not match the event " + prop->Name, propertyLine);
        const TMethodValue v = m->BindTo(target);
        guarded([&] { a.SetMethod(obj, v); });
        break;
      }
      case tkClass:
      case tkUnknown:
        fail("Invalid property value", propertyLine);
    }
  }

  double readFloat() {
    const Token& t = peek();
    // An integer token will do as well, so 1 may stand for 1.0.
    if (t.kind == Tok::Integer) return static_cast<double>(next().integer);
    if (t.kind != Tok::Float) fail("Float expected");
    return next().number;
  }

  // References waiting to be set on items that are about to be freed are dropped with them.
  void forgetReferencesOf(TCollection* collection) {
    if (collection->Count() == 0) return;
    auto isItem = [&](const TPersistent* instance) {
      for (int i = 0; i < collection->Count(); ++i)
        if (collection->Items(i) == instance) return true;
      return false;
    };
    // fixups holds the references of this read, and pending those of earlier reads that still wait
    // for another form; either would later be set on a freed item.
    std::erase_if(fixups, [&](const Fixup& f) { return isItem(f.instance); });
    TRootList& list = rootList();
    std::lock_guard lock(list.mutex);
    std::erase_if(list.pending, [&](const TRootList::Pending& p) { return isItem(p.instance); });
  }

  // The items in the text replace those the collection had; they are not merged with them. The
  // whole change runs inside one BeginUpdate and EndUpdate pair, which is closed on an error too.
  void readCollection(TCollection* collection) {
    enter();
    expectSymbol('<');
    const AnsiString saved = property;
    collection->BeginUpdate();
    try {
      // Has to come before Clear(), while the items still exist to be compared with the recorded
      // instances.
      forgetReferencesOf(collection);
      collection->Clear();
      int index = 0;
      while (atIdent("item")) {
        next();
        TCollectionItem* item = collection->Add();
        property = saved + Format("[%d]", index++);
        const AnsiString itemPath = property;
        while (!atIdent("end")) {
          if (peek().kind != Tok::Ident) fail("'end' expected");
          readProperty(item);
          // readProperty leaves property empty, so the item's place is put back for messages about
          // what follows.
          property = itemPath;
        }
        next();
      }
      property = saved;
      expectSymbol('>');
    } catch (...) {
      collection->EndUpdate();
      throw;
    }
    collection->EndUpdate();
    leave();
  }

  // Reads the properties of one object written as a collection of exactly one item, as
  // TWriter::WritePropertyList writes them. A second item fails at the closing bracket.
  void readPropertyList(TPersistent* instance) {
    enter();
    expectSymbol('<');
    expectWord("item");
    const AnsiString saved = property;
    while (!atIdent("end")) {
      if (peek().kind != Tok::Ident) fail("'end' expected");
      readProperty(instance);
      property = saved;
    }
    next();
    expectSymbol('>');
    leave();
  }

  // The component whose property is being read (the innermost one).
  TComponent* currentComponent = nullptr;
  TComponent* holder() const { return currentComponent; }

  // object|inherited|inline Name: TClass ... end, under the reader's owner and parent.
  void readComponent() {
    enter();
    const Token keyword = next();
    const bool isInherited = sameIdent(keyword.text, "inherited");
    const bool isInline = sameIdent(keyword.text, "inline");
    std::string_view name = expectIdent(), className;
    if (atSymbol(':')) {
      next();
      className = expectIdent();
    } else {
      // Without a colon the one identifier was the class: "object TPanel" makes an unnamed
      // component.
      className = name;
      name = {};
    }
    components.push_back({str(name), isInline});
    TComponent* owner = self->owner_;
    TComponent* existing =
        name.empty() || !owner || !(isInherited || isInline) ? nullptr : owner->FindComponent(str(name));
    TComponent* instance = nullptr;
    // inherited has to find its component already there; inline may go without one, and a new
    // frame is then created below.
    if (isInherited && !existing) fail("Ancestor for '" + str(name) + "' not found", keyword.line);
    if (existing) {
      // The text may name the component's own class or one of its ancestors, so the parent chain
      // is searched upwards.
      bool matches = false;
      for (TClass c = ClassOf(existing); c && !matches; c = c->ClassParent())
        matches = SameText(c->ClassName(), str(className));
      if (!matches) fail("Class " + str(className) + " does not match the class of " + existing->Name(), keyword.line);
      instance = existing;
    } else {
      TClass cls = GetClass(str(className));
      if (!cls) fail("Class " + str(className) + " not found", keyword.line);
      if (!cls->Create) fail("Class " + str(className) + " cannot be created", keyword.line);
      // guarded reports at propertyLine, which may still hold the line of an earlier property.
      propertyLine = keyword.line;
      guarded([&] { instance = cls->Create(owner); });
      // Recorded before the name is set, so that freeCreated also frees the component if SetName
      // raises.
      created.push_back(instance);
      propertyLine = keyword.line;
      if (!name.empty()) guarded([&] { instance->SetName(str(name)); });
      if (isInline) instance->SetInline(true);
    }
    // Comes after SetName, because the owner's field is found by the component's name.
    bindField(instance, keyword.line);
    // Keeps Loading and Loaded paired if the text takes up the same component again.
    if (std::find(loaded.begin(), loaded.end(), instance) == loaded.end()) {
      instance->Loading();
      loaded.push_back(instance);
    }
    instance->SetReading(true);
    if (instance->HasParent() && self->parent_) {
      propertyLine = keyword.line;
      TComponent* parent = self->parent_;
      // An existing component could be listed under one of its own children. Setting that parent
      // would close a ring, so the chain of parents is walked first.
      for (TComponent* p = parent; p; p = p->GetParentComponent())
        if (p == instance) fail("Component " + instance->Name() + " cannot be placed in itself", keyword.line);
      guarded([&] { instance->SetParentComponent(parent); });
    }
    TComponent* savedCurrent = currentComponent;
    TComponent* savedLookup = self->lookupRoot_;
    currentComponent = instance;
    // Inside a frame, names are sought in the frame first, so two frames on one form can each
    // refer to an Edit1 of their own.
    if (instance->ComponentState().Contains(csInline)) self->lookupRoot_ = instance;
    // By default this comes back through TReader::ReadData to readData, which consumes the text up
    // to and including the matching end.
    instance->ReadState(self);
    instance->SetReading(false);
    currentComponent = savedCurrent;
    self->lookupRoot_ = savedLookup;
    components.pop_back();
    leave();
  }

  // Frees what this read created, last first; a surviving owner's field no longer points there.
  void freeCreated() {
    // A nested component is created after the one that holds it, so going backwards frees the
    // inner ones first, before an owner could free them and leave a dangling pointer in this list.
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
      TComponent* owner = (*it)->Owner();
      TClass cls = owner ? ClassOf(owner) : nullptr;
      if (const TFieldInfo* field = cls && !(*it)->Name().IsEmpty() ? cls->FindField((*it)->Name().View()) : nullptr)
        field->Assign(owner, nullptr);
      delete *it;
    }
    created.clear();
  }

  // Points the owner's published field of the component's name at it.
  void bindField(TComponent* component, int atLine) {
    TComponent* owner = component->Owner();
    TClass cls = owner ? ClassOf(owner) : nullptr;
    const TFieldInfo* field = cls && !component->Name().IsEmpty() ? cls->FindField(component->Name().View()) : nullptr;
    // Assign reports false when the field cannot take the component. An owner without a field of
    // that name is no error.
    if (field && !field->Assign(owner, component))
      fail("Field " + field->Name + " of " + cls->ClassName() + " cannot hold a " + ClassOf(component)->ClassName(),
           atLine);
  }

  // Reads the inside of a component: its properties, then the nested components, then end. Owner
  // and parent are switched for the children and put back, so that the siblings that follow are
  // created under the earlier ones.
  void readData(TComponent* instance) {
    TComponent* savedCurrent = currentComponent;
    currentComponent = instance;
    readProperties(instance);
    TComponent* savedOwner = self->owner_;
    TComponent* savedParent = self->parent_;
    TComponent* childOwner = instance->GetChildOwner();
    // A component that names no child owner leaves its children to the root, so components nested
    // in plain containers are still owned by the form.
    self->owner_ = childOwner ? childOwner : self->root_;
    self->parent_ = instance->GetChildParent();
    while (atComponentStart()) readComponent();
    self->owner_ = savedOwner;
    self->parent_ = savedParent;
    currentComponent = savedCurrent;
    if (!atIdent("end")) {
      if (peek().kind == Tok::End) fail("'end' expected");
      fail(peek().kind == Tok::Ident ? AnsiString("'end' expected") : AnsiString("Property name expected"));
    }
    next();
  }

  // ---- references ----

  TComponent* findReference(TComponent* lookupRoot, const AnsiString& name, bool& otherRootMissing,
                            AnsiString& rootName, AnsiString& rest) {
    // Becomes true just when the path starts with the name of a form not yet read. A null result
    // without it means that the name is wrong.
    otherRootMissing = false;
    const std::string_view n = name.View();
    for (TComponent* base : {lookupRoot, self->root_}) {
      if (!base) continue;
      // The frame is tried before the root, so Edit1 written inside Frame1 means the frame's own,
      // and the form's if the frame has none.
      if (SameText(base->Name(), name)) return base;
      if (TComponent* c = findPath(base, n)) return c;
    }
    const std::size_t dot = n.find('.');
    if (dot == std::string_view::npos) return nullptr;
    rootName = str(n.substr(0, dot));
    rest = str(n.substr(dot + 1));
    // A path that starts in this form (or frame) ends here, found or not; only the name of
    // another form waits for that form.
    for (TComponent* base : {lookupRoot, self->root_}) {
      if (!base) continue;
      if (SameText(base->Name(), rootName)) return findPath(base, rest.View());
      // The first part exists here and the full path has already failed above, so the rest is
      // missing; waiting for another form would hide that.
      if (base->FindComponent(rootName)) return nullptr;
    }
    TRootList& list = rootList();
    std::lock_guard lock(list.mutex);
    for (TComponent* r : list.roots)
      if (SameText(r->Name(), rootName)) return findPath(r, rest.View());
    otherRootMissing = true;
    return nullptr;
  }

  [[noreturn]] void failAt(const AnsiString& where, int atLine, const AnsiString& what) const {
    throw EReadError("Error reading " + where + " (" +
                     (source.IsEmpty() ? Format("line %d", atLine) : Format("%s, line %d", source, atLine)) + "): " + what);
  }

  void setReference(const Fixup& f, TComponent* target) {
    // ClassType is optional; without it the target's class is not checked here.
    TClass declared = f.prop->TypeInfo->ClassType ? f.prop->TypeInfo->ClassType() : nullptr;
    if (declared && !declared->IsInstance(target))
      failAt(f.path, f.line, "Invalid property value " + target->Name() + ": a " + declared->ClassName() + " is expected");
    try {
      f.prop->Access->SetObject(f.instance, target);
    } catch (const Exception& e) {
      failAt(f.path, f.line, e.Message());
    }
  }

  // Runs when the whole text has been read, so the order of components in it does not matter. A
  // name missing from this form is an error, while one that starts with the name of an unread form
  // moves to the shared pending list, to be set when that form is read.
  void resolveFixups() {
    for (const Fixup& f : fixups) {
      property = AnsiString();
      propertyLine = f.line;
      bool missingRoot = false;
      AnsiString rootName, rest;
      TComponent* target = findReference(f.lookupRoot, f.name, missingRoot, rootName, rest);
      if (target) {
        setReference(f, target);
        continue;
      }
      if (missingRoot) {
        TRootList& list = rootList();
        std::lock_guard lock(list.mutex);
        list.pending.push_back({f.holder, f.instance, f.prop, rootName, rest});
        // The holder is watched so that freeing it, even in the cleanup of this same read, takes
        // the entry out of pending.
        list.watch(f.holder);
        continue;
      }
      failAt(f.path, f.line, "Component " + f.name + " not found");
    }
    fixups.clear();
  }

  // References from forms read earlier to the root just read.
  void resolvePending(TComponent* root) {
    TRootList& list = rootList();
    std::vector<TRootList::Pending> ready;
    {
      std::lock_guard lock(list.mutex);
      // Moves the references that name this root to the end of the list, keeping the order within
      // both groups, so that they can be cut off in one piece.
      auto split = std::stable_partition(list.pending.begin(), list.pending.end(), [&](const TRootList::Pending& p) {
        return !SameText(p.rootName, root->Name());
      });
      ready.assign(split, list.pending.end());
      list.pending.erase(split, list.pending.end());
      // A form with an ancestor is read once for each form file of its class chain, with the same
      // root, so it may be listed already.
      if (std::find(list.roots.begin(), list.roots.end(), root) == list.roots.end()) {
        list.roots.push_back(root);
        list.watch(root);
      }
    }
    // The lock has been released by now: setters run other code, which may come back to this list,
    // and std::mutex cannot be locked twice by one thread.
    for (const TRootList::Pending& p : ready) {
      TComponent* target = findPath(root, p.rest.View());
      TClass declared = p.prop->TypeInfo->ClassType ? p.prop->TypeInfo->ClassType() : nullptr;
      // A target that is missing or of another class leaves the property as it was and does not
      // fail the read of this form.
      if (target && (!declared || declared->IsInstance(target))) p.prop->Access->SetObject(p.instance, target);
    }
  }
};

// ---------------------------------------------------------------------------------------------
// TReader
// ---------------------------------------------------------------------------------------------

TReader::TReader(std::string_view text, const AnsiString& sourceName)
    : impl_(std::make_unique<Impl>(this, text, sourceName)) {}

// Defined here because std::unique_ptr needs the complete Impl to destroy it.
TReader::~TReader() = default;

namespace {

// Takes the components out of the reading state and calls their Loaded; returns the first
// exception a Loaded raised (the others are dropped).
std::exception_ptr finishLoading(const std::vector<TComponent*>& components) {
  std::exception_ptr first;
  for (TComponent* c : components) {
    // An error may have cut ReadState short and left the reading state set.
    c->SetReading(false);
    try {
      c->Loaded();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  return first;
}

}  // namespace

// Peeks, so this is the line of the next unread token, and lexing that token may itself raise an
// error.
int TReader::Line() const { return impl_->peek().line; }

void TReader::Error(const AnsiString& message) { impl_->fail(message); }

// Reads one text into root, or into a new component when root is null. The order is fixed: create
// or check the root, read the tree, set the references, settle those of other forms that waited
// for this root, then call Loaded. Components thus find their references set in Loaded, except
// those that wait for a form not yet read.
TComponent* TReader::ReadRootComponent(TComponent* root, TComponent* owner) {
  Impl& d = *impl_;
  try {
    if (!d.atComponentStart()) d.fail("'object' expected");
    const Token keyword = d.next();
    std::string_view name = d.expectIdent(), className;
    if (d.atSymbol(':')) {
      d.next();
      className = d.expectIdent();
    } else {
      className = name;
      name = {};
    }
    if (!root) {
      TClass cls = GetClass(str(className));
      if (!cls) d.fail("Class " + str(className) + " not found", keyword.line);
      if (!cls->Create) d.fail("Class " + str(className) + " cannot be created", keyword.line);
      d.guarded([&] { root = cls->Create(owner); });
      d.created.push_back(root);
    } else {
      bool matches = false;
      // The text may name an ancestor of root's class, because InitInheritedComponent reads the
      // ancestors' form files into the descendant object.
      for (TClass c = ClassOf(root); c && !matches; c = c->ClassParent()) matches = SameText(c->ClassName(), str(className));
      if (!matches)
        d.fail("Form class " + str(className) + " does not match " + (ClassOf(root) ? ClassOf(root)->ClassName() : root->ClassName()),
               keyword.line);
    }
    root_ = lookupRoot_ = root;
    root->Loading();
    d.loaded.push_back(root);
    root->SetReading(true);
    if (!name.empty() && !SameText(root->Name(), str(name))) {
      // Another component of the same owner may have the name (a frame created twice): the
      // second gets Name_1, Name_2, ...
      AnsiString unique = str(name);
      for (int n = 1; root->Owner() && root->Owner()->FindComponent(unique) &&
                      root->Owner()->FindComponent(unique) != root;
           ++n)
        unique = str(name) + Format("_%d", n);
      d.propertyLine = keyword.line;
      d.guarded([&] { root->SetName(unique); });
    }
    root->ReadState(this);
    // A text holds one root component; a second one behind its end is an error.
    if (d.peek().kind != Tok::End) d.fail("End of text expected");
    root->SetReading(false);
    d.resolveFixups();
  } catch (...) {
    // Free what this read created, last first (with what they own, such as the components of
    // a frame); leave what existed out of the loading state.
    std::vector<TComponent*> survivors;
    for (TComponent* c : d.loaded) {
      bool doomed = false;
      for (TComponent* o = c; o && !doomed; o = o->Owner())
        doomed = std::find(d.created.begin(), d.created.end(), o) != d.created.end();
      if (!doomed) survivors.push_back(c);
    }
    d.freeCreated();
    // The read's own error is the one reported, whatever a survivor's Loaded says.
    finishLoading(survivors);
    throw;
  }
  // Waits until the tree has been read in full, so that references from other forms are not
  // pointed at components that a failed parse would free.
  d.resolvePending(root);
  // Every component finishes loading, even after one of them has raised; a component that
  // cannot finish loading then takes what this read created with it.
  if (std::exception_ptr error = finishLoading(d.loaded)) {
    d.freeCreated();
    std::rethrow_exception(error);
  }
  return root;
}

void TReader::ReadData(TComponent* instance) { impl_->readData(instance); }

TValueType TReader::NextValue() { return impl_->nextValue(); }

// For a list, set or collection this consumes just the opening bracket, and for vaNull the closing
// one of a list, so that a caller can walk the contents. A simple value is passed over whole.
TValueType TReader::ReadValue() {
  const TValueType t = impl_->nextValue();
  switch (t) {
    case vaList:
    case vaNull:
    case vaSet:
    case vaCollection:
      impl_->next();
      break;
    default:
      impl_->skipValue();
      break;
  }
  return t;
}

void TReader::SkipValue() { impl_->skipValue(); }
bool TReader::EndOfList() { return impl_->atSymbol(')'); }
void TReader::ReadListBegin() {
  impl_->enter();
  impl_->expectSymbol('(');
}
void TReader::ReadListEnd() {
  impl_->expectSymbol(')');
  impl_->leave();
}

bool TReader::ReadBoolean() {
  const TValueType t = impl_->nextValue();
  if (t != vaTrue && t != vaFalse) impl_->fail("Boolean expected");
  impl_->next();
  return t == vaTrue;
}

int TReader::ReadInteger() {
  const std::int64_t v = impl_->readInt();
  if (v < INT32_MIN || v > INT32_MAX) impl_->fail("Integer out of range");
  return static_cast<int>(v);
}

std::int64_t TReader::ReadInt64() { return impl_->readInt(); }
double TReader::ReadFloat() { return impl_->readFloat(); }

char TReader::ReadChar() {
  const AnsiString s = ReadString();
  if (s.Length() != 1) impl_->fail("Character expected");
  // AnsiString counts its characters from 1.
  return s[1];
}

// Characters outside Cp1251 do not survive this conversion; NextValue gives vaWString for such
// text, and ReadWideString keeps it.
AnsiString TReader::ReadString() { return AnsiString(Utf16ToCp1251(impl_->readStringValue())); }
UnicodeString TReader::ReadWideString() { return UnicodeString(impl_->readStringValue()); }
AnsiString TReader::ReadIdent() { return str(impl_->expectIdent()); }
std::uint64_t TReader::ReadSet(const TTypeInfo* setType) { return impl_->readSet(setType); }
std::string TReader::ReadBinary() { return impl_->readBinary(); }
void TReader::ReadCollection(TCollection* collection) { impl_->readCollection(collection); }
void TReader::ReadPropertyList(TPersistent* instance) { impl_->readPropertyList(instance); }

// Called back from DefineProperties while readDefined waits for one name. Other offers are passed
// over, and definedDone keeps a second offer of the same name from reading again.
void TReader::DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc&, bool) {
  Impl& d = *impl_;
  if (d.definedDone || !readData || !SameText(name, d.definedName)) return;
  d.definedDone = true;
  d.guarded([&] { readData(this); });
}

void TReader::DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc&, bool) {
  Impl& d = *impl_;
  if (d.definedDone || !readData || !SameText(name, d.definedName)) return;
  d.definedDone = true;
  // Read before the callback, so a malformed value fails before the object's own code has run.
  const std::string bytes = d.readBinary();
  TMemoryStream stream;
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  // Writing left the position at the end, and the callback has to find the data from the start.
  stream.SetPosition(0);
  d.guarded([&] { readData(&stream); });
}

// ---------------------------------------------------------------------------------------------
// TWriter
// ---------------------------------------------------------------------------------------------

TWriter::TWriter() = default;
TWriter::~TWriter() = default;

// Two blanks for each level of components and items (indent_) and of open lists (listDepth_): one
// of each gives four.
void TWriter::newLine() {
  out_ += "\r\n";
  out_.append(static_cast<std::size_t>(2 * (indent_ + listDepth_)), ' ');
}

void TWriter::beginProperty(const AnsiString& name) {
  newLine();
  out_ += name.View();
  out_ += " = ";
  valueStarted_ = true;
}

// Values inside a list go one to a line; a property's own value follows its name.
void TWriter::beginValue() {
  // The first value after the name uses up the flag. In a list property the opening bracket stays
  // on the name's line, and the strings after it, at list depth 1, each get a line.
  if (valueStarted_) {
    valueStarted_ = false;
    return;
  }
  if (listDepth_ > 0) newLine();
}

void TWriter::WriteRootComponent(TComponent* root) {
  root_ = lookupRoot_ = root;
  const char* keyword = root->ComponentState().Contains(csInline) ? "inline" : "object";
  writeComponent(root, keyword);
  out_ += "\r\n";
  // writeComponent begins with a line break, which does not belong at the start of the text.
  if (out_.compare(0, 2, "\r\n") == 0) out_.erase(0, 2);
}

void TWriter::writeComponent(TComponent* component, const char* keyword) {
  // A GetChildren that lists a component inside itself would never end.
  if (std::find(writing_.begin(), writing_.end(), component) != writing_.end())
    throw EWriteError("Component " + component->Name() + " is listed inside itself");
  writing_.push_back(component);
  newLine();
  out_ += keyword;
  out_ += ' ';
  if (!component->Name().IsEmpty()) {
    out_ += component->Name().View();
    out_ += ": ";
  }
  TClass cls = ClassOf(component);
  out_ += (cls ? cls->ClassName() : component->ClassName()).View();
  ++indent_;
  component->SetReading(false);
  // By default this comes back to WriteData, which writes the properties and then, through
  // GetChildren, calls writeComponent for the nested components.
  component->WriteState(this);
  --indent_;
  newLine();
  out_ += "end";
  writing_.pop_back();
}

void TWriter::WriteData(TComponent* instance) {
  writeProperties(instance, AnsiString());
  // A frame placed on a form lists its own components, which stand in its form file already.
  const bool isInline = instance->ComponentState().Contains(csInline) && instance != root_;
  TComponent* savedLookup = lookupRoot_;
  // References inside the frame are written as seen from it, Edit1 and not Frame1.Edit1, which
  // matches the lookup root the reader uses there.
  if (isInline) lookupRoot_ = instance;
  // A frame is passed as the root of its own children, since TComponent::GetChildren lists
  // components for the root alone.
  TComponent* childRoot = instance->ComponentState().Contains(csInline) ? instance : root_;
  instance->GetChildren(TComponent::TGetChildProc::FromFunction([&](TComponent* child) {
                          const TComponentState state = child->ComponentState();
                          writeComponent(child, state.Contains(csInline)     ? "inline"
                                                : state.Contains(csAncestor) ? "inherited"
                                                                             : "object");
                        }),
                        childRoot);
  lookupRoot_ = savedLookup;
}

// Writes the published properties and then the defined ones. prefix is the path to the object
// within its component: for a Lines property it is "Lines.", so its strings come out as
// Lines.Strings.
void TWriter::writeProperties(TPersistent* instance, const AnsiString& prefix) {
  TClass cls = ClassOf(instance);
  if (cls)
    for (const TPropInfo* prop : cls->Properties()) writeProperty(instance, prop, prefix);
  // DefineProperties takes no prefix, so it travels in prefix_; the earlier one is put back
  // because this call may be nested in another object's.
  const AnsiString saved = prefix_;
  prefix_ = prefix;
  instance->DefineProperties(this);
  prefix_ = saved;
}

namespace {

// The name of target as seen from lookupRoot (Edit1, Frame1.Edit1, OtherForm.Edit1), or empty.
AnsiString referenceName(TComponent* target, TComponent* lookupRoot, TComponent* root) {
  if (target == lookupRoot || target == root) return target->Name();
  AnsiString path;
  // Builds the path from the target outwards: Edit1 owned by Frame1 gives Edit1, then
  // Frame1.Edit1, and stops if the root owns Frame1. An unnamed component on the way cannot be
  // found by name, so the result is empty and the property is left out.
  for (TComponent* c = target; c; c = c->Owner()) {
    if (c->Name().IsEmpty()) return {};
    path = path.IsEmpty() ? c->Name() : c->Name() + "." + path;
    if (c->Owner() == lookupRoot || c->Owner() == root) return path;
  }
  return path;  // a component of another form: Form.Component
}

}  // namespace

void TWriter::writeProperty(TPersistent* instance, const TPropInfo* prop, const AnsiString& prefix) {
  const TPropAccess& a = *prop->Access;
  const AnsiString name = prefix + prop->Name;
  // A StoredProc decides for the instance at hand; the constant counts when there is none.
  if (prop->StoredProc ? !prop->StoredProc(instance) : !prop->StoredConst) return;
  switch (prop->Kind()) {
    case tkClass: {
      auto* sub = dynamic_cast<TPersistent*>(a.GetObject(instance));
      // The object has no value text of its own. Its properties are written one by one behind its
      // name, such as Font.Size, and readProperty walks the same path back.
      if (sub) writeProperties(sub, name + ".");
      return;
    }
    case tkCollection: {
      auto* collection = dynamic_cast<TCollection*>(a.GetObject(instance));
      if (!collection || collection->Count() == 0) return;
      beginProperty(name);
      WriteCollection(collection);
      return;
    }
    case tkComponent: {
      auto* target = dynamic_cast<TComponent*>(a.GetObject(instance));
      if (!target) return;
      auto* self = dynamic_cast<TComponent*>(instance);
      // A subcomponent of this instance has its properties written in place; other components are
      // written as references by name.
      if (target->Owner() == self && target->ComponentStyle().Contains(csSubComponent)) {
        writeProperties(target, name + ".");
        return;
      }
      if (!a.CanWrite()) return;
      const AnsiString ref = referenceName(target, lookupRoot_, root_);
      if (ref.IsEmpty()) return;
      beginProperty(name);
      WriteIdent(ref);
      return;
    }
    case tkMethod: {
      const TMethodValue value = a.GetMethod(instance);
      TClass cls = ClassOf(root_);
      // The name comes from the root's class, matching the reader, which binds events to the root.
      // A handler not found there cannot be named and is left out.
      const TMethodInfo* m = cls ? cls->FindMethodOf(root_, value) : nullptr;
      if (!m) return;
      beginProperty(name);
      WriteIdent(m->Name);
      return;
    }
    default:
      break;
  }
  // A default value is left out and counts on the constructor to have set it before the form is
  // read.
  if (!a.CanWrite() || prop->IsDefaultValue(instance)) return;
  beginProperty(name);
  switch (prop->Kind()) {
    case tkInteger:
    case tkInt64: {
      const std::int64_t v = a.GetOrd(instance);
      if (const char* ident = prop->IdentOf(v)) WriteIdent(ident);
      else WriteInteger(v);
      break;
    }
    case tkChar:
      WriteChar(static_cast<char>(a.GetOrd(instance)));
      break;
    case tkWChar:
      WriteWideString(UnicodeString(std::u16string(1, static_cast<char16_t>(a.GetOrd(instance)))));
      break;
    case tkEnumeration:
      WriteIdent(GetEnumName(prop->TypeInfo, a.GetOrd(instance)));
      break;
    case tkSet:
      WriteSet(prop->TypeInfo, static_cast<std::uint64_t>(a.GetOrd(instance)));
      break;
    case tkFloat:
      WriteFloat(a.GetFloat(instance));
      break;
    case tkString:
      WriteString(a.GetStr(instance));
      break;
    case tkWString:
      WriteWideString(a.GetWideStr(instance));
      break;
    default:
      break;
  }
}

void TWriter::WriteBoolean(bool value) { WriteIdent(value ? "True" : "False"); }

void TWriter::WriteInteger(std::int64_t value) {
  beginValue();
  out_ += std::to_string(value);
}

void TWriter::WriteFloat(double value) {
  // The lexer reads no infinity or NaN, so writing one would give a text that cannot be read back.
  if (!std::isfinite(value)) throw EWriteError("Invalid floating-point value");
  beginValue();
  char buffer[64];
  // Gives the shortest digits that read back as the same double, whatever the C library's locale.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, end);
  // Always a float in the text: 1.0, not 1.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  out_ += text;
}

void TWriter::WriteChar(char value) { WriteString(AnsiString(value)); }

void TWriter::WriteString(const AnsiString& value) {
  beginValue();
  // Going through UTF-16 makes #nnn mean the same for both kinds of string: the Cp1251 byte 192 is
  // written as #1040, which ReadString turns back into 192.
  writeStringValue(Cp1251ToUtf16(value.View()));
}

void TWriter::WriteWideString(const UnicodeString& value) {
  beginValue();
  writeStringValue(value.View());
}

// Printable ASCII in quotes, everything else as #nnn; long strings continue on the next line.
void TWriter::writeStringValue(std::u16string_view text) {
  if (text.empty()) {
    out_ += "''";
    return;
  }
  bool quoted = false;
  // What already stands on the line, the indentation and the property's name, counts towards its
  // length.
  std::size_t lineStart = out_.rfind('\n');
  lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Tested before each character, so a line may run slightly past 100. The test of i keeps the
    // first character on the current line however long the name is.
    if (out_.size() - lineStart > 100 && i > 0) {
      if (quoted) out_ += '\'';
      quoted = false;
      out_ += " +";
      // Raised for this one line break, to indent the continuation a level further.
      ++listDepth_;
      newLine();
      --listDepth_;
      lineStart = out_.rfind('\n') + 1;
    }
    const char16_t c = text[i];
    if (c >= 32 && c < 127) {
      if (!quoted) out_ += '\'';
      quoted = true;
      out_ += static_cast<char>(c);
      // lexString turns the doubled quote back into one.
      if (c == '\'') out_ += '\'';
    } else {
      if (quoted) out_ += '\'';
      quoted = false;
      out_ += '#';
      out_ += std::to_string(static_cast<unsigned>(c));
    }
  }
  if (quoted) out_ += '\'';
}

void TWriter::WriteIdent(const AnsiString& ident) {
  beginValue();
  out_ += ident.View();
}

void TWriter::WriteSet(const TTypeInfo* setType, std::uint64_t bits) {
  beginValue();
  out_ += '[';
  const TTypeInfo* comp = setType->CompType;
  bool first = true;
  // Bit i stands for the name at index i: a mask of 5 writes the first and third names, and 0
  // gives [].
  for (std::size_t i = 0; i < comp->Names.size() && i < 64; ++i) {
    if (!(bits & (std::uint64_t{1} << i))) continue;
    if (!first) out_ += ", ";
    first = false;
    out_ += comp->Names[i].View();
  }
  out_ += ']';
}

void TWriter::WriteBinary(std::string_view bytes) {
  beginValue();
  static const char digits[] = "0123456789ABCDEF";
  out_ += '{';
  ++listDepth_;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // 32 bytes make 64 digits to a line: 40 bytes give one full line and one of 16 digits, and no
    // bytes give {}.
    if (i % 32 == 0) newLine();
    const auto b = static_cast<unsigned char>(bytes[i]);
    out_ += digits[b >> 4];
    out_ += digits[b & 15];
  }
  --listDepth_;
  out_ += '}';
}

void TWriter::WriteListBegin() {
  beginValue();
  out_ += '(';
  ++listDepth_;
}

void TWriter::WriteListEnd() {
  --listDepth_;
  out_ += ')';
}

void TWriter::WriteCollection(TCollection* collection) {
  std::vector<TPersistent*> items;
  for (int i = 0; i < collection->Count(); ++i) items.push_back(collection->Items(i));
  writeItems(items);
}

void TWriter::WritePropertyList(TPersistent* instance) { writeItems({instance}); }

// < item ... end item ... end >, the properties of each item one level in.
void TWriter::writeItems(const std::vector<TPersistent*>& items) {
  beginValue();
  out_ += '<';
  const int savedList = listDepth_;
  // The depth of an enclosing list is set aside, so the lines of the items are indented by indent_
  // alone.
  listDepth_ = 0;
  ++indent_;
  for (TPersistent* item : items) {
    newLine();
    out_ += "item";
    ++indent_;
    writeProperties(item, AnsiString());
    --indent_;
    newLine();
    out_ += "end";
  }
  --indent_;
  listDepth_ = savedList;
  out_ += '>';
}

void TWriter::DefineProperty(const AnsiString& name, const TReaderProc&, const TWriterProc& writeData, bool hasData) {
  if (!hasData || !writeData) return;
  beginProperty(prefix_ + name);
  writeData(this);
  // Clears the flag in case writeData wrote nothing; otherwise a later list value would stay on
  // the current line.
  valueStarted_ = false;
}

void TWriter::DefineBinaryProperty(const AnsiString& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData) {
  if (!hasData || !writeData) return;
  TMemoryStream stream;
  // Collected before the name is written, so a callback that raises leaves no half-written
  // property in the text.
  writeData(&stream);
  beginProperty(prefix_ + name);
  WriteBinary(std::string_view(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size())));
}

// ---------------------------------------------------------------------------------------------
// Whole forms
// ---------------------------------------------------------------------------------------------

TComponent* ReadComponentText(std::string_view text, TComponent* root, TComponent* owner,
                              const AnsiString& sourceName) {
  TReader reader(text, sourceName);
  return reader.ReadRootComponent(root, owner);
}

std::string WriteComponentText(TComponent* root) {
  TWriter writer;
  writer.WriteRootComponent(root);
  return writer.Text();
}

// With a null instance the class named in the form file is created. The root gets no owner, and
// the resource name appears as the source in error messages.
TComponent* ReadComponentRes(const AnsiString& resName, TComponent* instance) {
  std::string_view text;
  if (!FindResourceBytes(TResourceType::RCData, resName, text)) throw EResNotFound("Resource " + resName + " not found");
  return ReadComponentText(text, instance, nullptr, resName);
}

// Builds instance from the form files of its class chain. The chain is collected from the object's
// class up to, but not including, rootAncestor and is then read backwards: for TDerived over
// TBase, TBASE comes first and then TDERIVED, whose inherited entries need the components TBASE
// made. Classes without a form file are passed over.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor, bool required) {
  // A form file that places its own frame inside itself would construct frames without end.
  static thread_local int nesting = 0;
  if (nesting >= kMaxResourceNesting)
    throw EReadError("Error reading " + instance->ClassName() + ": form resources nest too deeply");
  ++nesting;
  // Counts down on the error paths too; a count left high would use up the limit for later forms
  // on this thread.
  struct Leave {
    ~Leave() { --nesting; }
  } leave;
  std::vector<TClass> chain;
  for (TClass c = ClassOf(instance); c && c != rootAncestor; c = c->ClassParent()) chain.push_back(c);
  bool found = false;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const AnsiString name = UpperCase((*it)->ClassName());
    std::string_view text;
    if (!FindResourceBytes(TResourceType::RCData, name, text)) continue;
    ReadComponentText(text, instance, nullptr, name);
    found = true;
  }
  // What the class laid out is written back as inherited.
  if (found)
    for (int i = 0; i < instance->ComponentCount(); ++i) instance->Components(i)->SetAncestor(true);
  if (!found && required)
    throw EResNotFound("Resource " + UpperCase(ClassOf(instance) ? ClassOf(instance)->ClassName() : instance->ClassName()) +
                       " not found");
  return found;
}

// ---------------------------------------------------------------------------------------------
// Streaming members of TComponent and TStrings
// ---------------------------------------------------------------------------------------------

void TComponent::ReadState(TReader* reader) { reader->ReadData(this); }
void TComponent::WriteState(TWriter* writer) { writer->WriteData(this); }

void TComponent::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Components with a parent are left for that parent to list, and subcomponents are written among
  // their owner's properties.
  if (root != this) return;
  for (TComponent* c : components_)
    if (!c->HasParent() && !c->ComponentStyle().Contains(csSubComponent)) proc(c);
}

// Null makes the reader fall back on its root as the owner of nested components.
TComponent* TComponent::GetChildOwner() { return nullptr; }
TComponent* TComponent::GetChildParent() { return this; }
// With this default, readComponent does not call SetParentComponent.
bool TComponent::HasParent() const { return false; }
TComponent* TComponent::GetParentComponent() const { return nullptr; }
void TComponent::SetParentComponent(TComponent*) {}

// csInline makes the component a lookup root of its own in both reader and writer, and has it
// written with the inline keyword.
void TComponent::SetInline(bool isInline) {
  if (isInline) state_ << csInline;
  else state_ >> csInline;
}

void TComponent::SetAncestor(bool isAncestor) {
  if (isAncestor) state_ << csAncestor;
  else state_ >> csAncestor;
}

// Offers the lines as one defined property. The filer picks the direction: a reader calls the
// first function when the name matches, a writer the second when there is at least one line.
void TStrings::DefineProperties(TFiler* filer) {
  filer->DefineProperty(
      "Strings", TReaderProc::FromFunction([this](TReader* reader) {
        reader->ReadListBegin();
        // The old lines go and the new ones come within one update, which is ended on an error too
        // before the exception goes on.
        BeginUpdate();
        try {
          Clear();
          while (!reader->EndOfList()) Add(reader->ReadString());
        } catch (...) {
          EndUpdate();
          throw;
        }
        EndUpdate();
        reader->ReadListEnd();
      }),
      TWriterProc::FromFunction([this](TWriter* writer) {
        writer->WriteListBegin();
        for (int i = 0; i < Count(); ++i) writer->WriteString(Get(i));
        writer->WriteListEnd();
      }),
      Count() > 0);
}
