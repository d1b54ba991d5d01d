// The lexer of form text (FormLexer.cpp), as tables of texts and the tokens or the fault they give.
#include "classlib/core/StreamingInternal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace forms_detail;

namespace {

// A token as one word: kind, value, and the line where it starts.
//   id Font.Height @1   int -11 @1   float 0.0015 @2   str 'a\u0410' @1   sym = @1   bin {0A 0B} @1
std::string describe(const TFormToken& t) {
  // Holds one number or one escape at a time; strings are appended unit by unit, so their length
  // does not matter here.
  char buffer[64];
  std::string s;
  switch (t.kind) {
    case TTokenKind::End: return "end @" + std::to_string(t.line);
    case TTokenKind::Ident: s = "id " + std::string(t.text); break;
    case TTokenKind::Integer: s = "int " + std::to_string(t.integer); break;
    case TTokenKind::Float:
      // %g shows six significant digits, so 2E-3 appears as 0.002, and a deviation beyond the
      // sixth digit would not show in a table.
      std::snprintf(buffer, sizeof buffer, "float %g", t.number);
      s = buffer;
      break;
    case TTokenKind::String:
      s = "str '";
      for (char16_t c : t.string) {
        // Only printable ASCII is shown as it is. Other UTF-16 units become four-digit escapes, so
        // the tables show which character was decoded whatever the encoding of the input.
        if (c >= 32 && c < 127) {
          s += static_cast<char>(c);
        } else {
          std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
          s += buffer;
        }
      }
      s += "'";
      break;
    case TTokenKind::Symbol: s = std::string("sym ") + t.symbol; break;
    case TTokenKind::Binary: s = "bin {" + std::string(t.text) + "}"; break;
  }
  return s + " @" + std::to_string(t.line);
}

// Every token of the text up to the end, or the fault as "error <message> @<line>" in its place.
std::vector<std::string> tokens(std::string_view text) {
  TFormLexer lexer(text);
  std::vector<std::string> out;
  try {
    // The bound stops a lexer that never delivers its end token from looping forever. A longer
    // text would be cut without notice, so the cases have to stay below 100 tokens.
    for (int i = 0; i < 100; ++i) {
      const TFormToken t = lexer.Next();
      out.push_back(describe(t));
      if (t.kind == TTokenKind::End) break;
    }
  } catch (const EFormTokenError& e) {
    // The tokens read before the fault stay in the list, so a case also shows how far the lexer
    // got.
    out.push_back("error " + std::string(e.Message().View()) + " @" + std::to_string(e.Line()));
  }
  return out;
}

// The text is a view of a string literal, which lives as long as the program, so a case needs no
// copy of it.
struct Case {
  const char* what;
  std::string_view text;
  std::vector<std::string> expected;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.what << ": " << c.text;
}

}  // namespace

TEST(FormLexer, CutsIdentifiersAndSymbols) {
  check({
      {"a property line", "Align = alClient", {"id Align @1", "sym = @1", "id alClient @1", "end @1"}},
      {"dotted names are one identifier", "Font.Height=x_1", {"id Font.Height @1", "sym = @1", "id x_1 @1", "end @1"}},
      {"a dot not followed by a letter ends it",
       "a.1 b. _c",
       {"id a @1", "sym . @1", "int 1 @1", "id b @1", "sym . @1", "id _c @1", "end @1"}},
      {"the head of a component",
       "object Panel1: TKWOPanel\nend",
       {"id object @1", "id Panel1 @1", "sym : @1", "id TKWOPanel @1", "id end @2", "end @2"}},
      {"blanks and form feeds, lines counted by LF", " \t\r\n\f\n  x", {"id x @3", "end @3"}},
      {"a set", "[akLeft, akTop]", {"sym [ @1", "id akLeft @1", "sym , @1", "id akTop @1", "sym ] @1", "end @1"}},
      {"a list", "('a'\n 'b')", {"sym ( @1", "str 'a' @1", "str 'b' @2", "sym ) @2", "end @2"}},
      {"a collection",
       "<item Width = 50 end>",
       {"sym < @1", "id item @1", "id Width @1", "sym = @1", "int 50 @1", "id end @1", "sym > @1", "end @1"}},
      {"an empty text", "", {"end @1"}},
  });
}

// A sign joins the number only when the digits follow directly, so "-11" is one token and "- 1"
// two. Hexadecimal is read into 64 bits, so $ffffffff is 4294967295 and not -1. "1." ends before
// its dot, but "1e+)" is a fault, because a letter may not follow the digits.
TEST(FormLexer, ReadsNumbers) {
  check({
      {"decimal, signed", "0 -11 +7", {"int 0 @1", "int -11 @1", "int 7 @1", "end @1"}},
      {"a sign without a digit is a symbol", "- 1", {"sym - @1", "int 1 @1", "end @1"}},
      {"the extremes of 64 bits",
       "9223372036854775807 -9223372036854775808",
       {"int 9223372036854775807 @1", "int -9223372036854775808 @1", "end @1"}},
      {"hexadecimal keeps its bits",
       "$FF $ffffffff -$10 $7FFFFFFFFFFFFFFF -$8000000000000000",
       {"int 255 @1", "int 4294967295 @1", "int -16 @1", "int 9223372036854775807 @1", "int -9223372036854775808 @1",
        "end @1"}},
      {"floats",
       "1.5 -2.25 2E-3 1e5 +3.0e+2",
       {"float 1.5 @1", "float -2.25 @1", "float 0.002 @1", "float 100000 @1", "float 300 @1", "end @1"}},
      {"a dot without digits after it is no float", "1.", {"int 1 @1", "sym . @1", "end @1"}},
      {"an exponent without digits is no float", "1e+)", {"error Invalid number @1"}},
  });
}

TEST(FormLexer, JoinsStringPieces) {
  check({
      {"quoted, quotes doubled", "'It''s' ''", {"str 'It's' @1", "str '' @1", "end @1"}},
      {"character codes, decimal and hexadecimal", "#13#10#$41#1040", {"str '\\u000D\\u000AA\\u0410' @1", "end @1"}},
      {"codes and quoted parts without blanks", "'a'#9'b'", {"str 'a\\u0009b' @1", "end @1"}},
      {"pieces joined with + across lines", "'one ' +\n  'two' + #33\nx", {"str 'one two!' @1", "id x @3", "end @3"}},
      {"a + not followed by a piece stays a symbol", "'a' + b", {"str 'a' @1", "sym + @1", "id b @1", "end @1"}},
      {"Windows-1251 bytes", "'\xC0\xE1'", {"str '\\u0410\\u0431' @1", "end @1"}},
      {"UTF-8 text", "'\xD0\x90\xD0\xB1' '\xE2\x82\xAC'", {"str '\\u0410\\u0431' @1", "str '\\u20AC' @1", "end @1"}},
      {"a byte-order mark makes even 1251-looking text UTF-8", "\xEF\xBB\xBF'a'", {"str 'a' @1", "end @1"}},
  });
}

TEST(FormLexer, KeepsBinaryDataAsItsDigits) {
  check({
      {"one line", "{0A0B0C}", {"bin {0A0B0C} @1", "end @1"}},
      {"several lines, counted", "{\n  0A0B\n  0C}\nx", {"bin {\n  0A0B\n  0C} @1", "id x @4", "end @4"}},
      {"empty", "{}", {"bin {} @1", "end @1"}},
  });
}

TEST(FormLexer, RefusesBadInputWithItsLine) {
  check({
      {"a string that runs into the line end", "x = 'abc\n'", {"id x @1", "sym = @1", "error Unterminated string @1"}},
      {"a string that runs into the text's end", "\n'abc", {"error Unterminated string @2"}},
      {"binary data without its end", "{0A\n0B", {"error Unterminated binary value @2"}},
      {"letters after digits", "12ab", {"error Invalid number @1"}},
      {"a dollar without digits", "$", {"error Invalid number @1"}},
      {"decimal beyond 64 bits", "9223372036854775808", {"error Number out of range @1"}},
      {"hexadecimal beyond 64 bits", "$10000000000000000", {"error Number out of range @1"}},
      {"a float beyond a double", "1e999", {"error Number out of range @1"}},
      {"a character code beyond 16 bits", "#65536", {"error Invalid character code @1"}},
      {"a hexadecimal character code beyond 16 bits", "#$10000", {"error Invalid character code @1"}},
      {"a # without digits", "'a'#", {"error Invalid character code @1"}},
      {"a #$ without digits", "#$x", {"error Invalid character code @1"}},
  });
}
