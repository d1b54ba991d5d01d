// The memo's free routines on 16-bit text (see QdRoutines.h).
#include "components/memo/QdRoutines.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// WideStrAlloc keeps the capacity in a header of its own in front of the characters.
struct AllocHeader {
  // Counted in characters, not bytes. WideStrBufSize reads it back by stepping from the text
  // pointer to this header.
  std::int64_t capacity;
  // Pads the header to 16 bytes, so the characters start on a 16-byte boundary whenever the malloc
  // block does.
  std::int64_t reserved;
};

// Null means that no routine is installed. Atomic, so one thread may install a routine while
// another upper-cases.
std::atomic<TqdUserUpperCase> gUserUpperCase{nullptr};

}  // namespace

std::uint32_t qdSystemTickCount() {
  using namespace std::chrono;
  // The cast keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days.
  // Compare two ticks by unsigned subtraction, which survives one wrap.
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

char16_t* WideStrAlloc(int n) {
  if (n < 0) n = 0;
  // n is widened before the multiplication, so a large n does not overflow int.
  const std::size_t bytes = sizeof(AllocHeader) + static_cast<std::size_t>(n) * sizeof(char16_t);
  auto* header = static_cast<AllocHeader*>(std::malloc(bytes));
  if (!header) throw EOutOfMemory("Out of memory");
  header->capacity = n;
  header->reserved = 0;
  // The caller gets the address behind the header. Only WideStrDispose can free it, since free
  // needs the address malloc gave.
  return reinterpret_cast<char16_t*>(header + 1);
}

void WideStrDispose(char16_t* s) {
  if (s) std::free(reinterpret_cast<AllocHeader*>(s) - 1);
}

int WideStrBufSize(const char16_t* s) {
  return s ? static_cast<int>((reinterpret_cast<const AllocHeader*>(s) - 1)->capacity) : 0;
}

char16_t* WideStrNew(const char16_t* s) {
  const int length = WideStrLen(s);
  char16_t* copy = WideStrAlloc(length + 1);
  // A null s has length 0, so memcpy never sees the null pointer.
  if (length) std::memcpy(copy, s, static_cast<std::size_t>(length) * sizeof(char16_t));
  copy[length] = 0;
  return copy;
}

int WideStrLen(const char16_t* s) {
  if (!s) return 0;
  const char16_t* p = s;
  while (*p) ++p;
  return static_cast<int>(p - s);
}

char16_t* WideStrPCopy(char16_t* dest, const UnicodeString& s) {
  if (s.Length()) std::memcpy(dest, s.c_str(), static_cast<std::size_t>(s.Length()) * sizeof(char16_t));
  dest[s.Length()] = 0;
  return dest;
}

const char16_t* WideStrScan(const char16_t* s, char16_t c) {
  if (!s) return nullptr;
  for (;; ++s) {
    // Tested before the terminator check, so that a search for 0 finds the terminator itself.
    if (*s == c) return s;
    if (!*s) return nullptr;
  }
}

int WideStrComp(const char16_t* a, const char16_t* b) {
  if (!a) a = u"";
  if (!b) b = u"";
  while (*a && *a == *b) ++a, ++b;
  // The loop stops at the first difference or at the end of a. For "ab" and "abc" it stops at 0
  // against 'c', which gives 1.
  return *a == *b ? 0 : 1;
}

char16_t* WideStrUpper(char16_t* s) {
  if (!s) return s;
  for (char16_t* p = s; *p; ++p)
    if (*p >= u'a' && *p <= u'z') *p = static_cast<char16_t>(*p - 32);
  return s;
}

const char16_t* WideStrPos(const char16_t* s, const char16_t* sub) {
  return qdStrPos(s, WideStrLen(s), sub, WideStrLen(sub));
}

UnicodeString WideStringOfChar(char16_t c, int n) { return UnicodeString::StringOfChar(c, n < 0 ? 0 : n); }

char16_t* qdCharUpper(char16_t* s) {
  qdCharUpperBuff(s, WideStrLen(s));
  return s;
}

TRect qdRect16(TRect rect) {
  auto clamp = [](int v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; };
  rect.Left = clamp(rect.Left);
  rect.Right = clamp(rect.Right);
  return rect;
}

UnicodeString StripCodes(const UnicodeString& s) {
  std::u16string out;
  out.reserve(s.Units().size());
  for (char16_t c : s.Units())
    if (!IsStyleCode(c)) out += c;
  return UnicodeString(std::move(out));
}

bool XORStyleCode(TQuendaFontStyles& style, char16_t code) {
  switch (code) {
    // Each code flips its bit, so a second italic code in the text ends what the first began.
    case qdcItalic: style ^= qfsItalic; return true;
    case qdcBold: style ^= qfsBold; return true;
    case qdcHighlight: style ^= qfsHighlight; return true;
    case qdcAltFont: style ^= qfsAltFont; return true;
    case qdcUnderline: style ^= qfsUnderline; return true;
    default: return false;
  }
}

TQuendaFontStyles ApplyStyleCodes(TQuendaFontStyles style, const char16_t* text, int count) {
  // No style code is above 21, so this cheap test spares ordinary characters the call.
  for (int i = 0; i < count; ++i)
    if (text[i] <= 21) XORStyleCode(style, text[i]);
  return style;
}

void SetQdUserUpperCase(TqdUserUpperCase routine) { gUserUpperCase.store(routine); }
TqdUserUpperCase QdUserUpperCase() { return gUserUpperCase.load(); }

void qdUpperCase(TqdUpperCase type, char16_t* text, int count) {
  if (type == qduAnsi) {
    qdCharUpperBuff(text, count);
    return;
  }
  if (type == qduUserDefined) {
    // Loaded once into a local: the pointer tested is the pointer called, even if another thread
    // replaces it in between. With none installed, control falls through to the loop below.
    if (TqdUserUpperCase routine = gUserUpperCase.load()) {
      routine(text, count);
      return;
    }
  }
  for (int i = 0; i < count; ++i)
    if (text[i] >= u'a' && text[i] <= u'z') text[i] = static_cast<char16_t>(text[i] - 32);
}
