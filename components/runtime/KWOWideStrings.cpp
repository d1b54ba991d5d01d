// TKWOWideStrings, TKWOWideStringList, TKWOWideStringArray and the list adapters.
#include "components/runtime/KWOWideStrings.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "components/runtime/KWOFileStream.h"
#include "components/runtime/KWOStreamInts.h"
#include "components/runtime/KWOStrings.h"

#include <algorithm>
#include <cstring>

void TKWOWideStrings::Publish(TPublisher<TKWOWideStrings>&) {}
void TKWOWideStringList::Publish(TPublisher<TKWOWideStringList>&) {}
void TKWOWideStringArray::Publish(TPublisher<TKWOWideStringArray>& p) {
  // The default matters to the streaming: false is the value that a stored form may leave out.
  p.Property("StoreAssociatedData", &TKWOWideStringArray::StoreAssociatedData).Default(false);
  p.Property("OnChanging", &TKWOWideStringArray::OnChanging);
  p.Property("OnChange", &TKWOWideStringArray::OnChange);
}

namespace {

constexpr const char* kIndexError = "List index out of bounds (%d)";
constexpr const char* kSortedError = "Operation not allowed on sorted list";
constexpr const char* kDuplicateError = "String list does not allow duplicates";

// Units from little- or big-endian bytes.
std::u16string unitsOf(std::string_view bytes, bool bigEndian) {
  // The size is halved rounding down, so an odd last byte is dropped.
  std::u16string out(bytes.size() / 2, 0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto a = static_cast<std::uint8_t>(bytes[2 * i]), b = static_cast<std::uint8_t>(bytes[2 * i + 1]);
    // The bytes 41 04 give 0x0441 as little-endian and 0x4104 as big-endian. The casts to unsigned
    // above keep a byte of 0x80 or more from spreading its sign into the upper half.
    out[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : a | (b << 8));
  }
  return out;
}

// UTF-32 (a code point that is no Unicode scalar value becomes U+FFFD; 1-3 trailing bytes are
// dropped).
std::u16string utf32Of(std::string_view bytes, bool bigEndian) {
  std::u16string out;
  out.reserve(bytes.size() / 4);
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      // The bytes are taken from the most significant one down, so the same shift serves both
      // orders: k itself for big-endian, 3 - k for little-endian.
      const auto b = static_cast<std::uint8_t>(bytes[i + static_cast<std::size_t>(bigEndian ? k : 3 - k)]);
      v = (v << 8) | b;
    }
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) v = 0xFFFD;
    if (v >= 0x10000) {
      // A code point above 0xFFFF becomes a surrogate pair. For 0x1F600 the rest is 0xF600; its
      // upper ten bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
      v -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(v);
    }
  }
  return out;
}

// Binary search over count sorted items, compareAt(i) comparing item i with the text sought:
// whether it is present, and in index the position where it is or would go (without dupAccept,
// that of an equal item).
template <class CompareAt>
bool findSorted(int count, TDuplicates duplicates, int& index, CompareAt compareAt) {
  bool found = false;
  // Throughout the loop the items before l are less than the text sought and those after h are not
  // less. An empty list skips the loop and gives index 0.
  int l = 0, h = count - 1;
  while (l <= h) {
    const int i = (l + h) >> 1;
    const int c = compareAt(i);
    if (c < 0) {
      l = i + 1;
    } else {
      h = i - 1;
      if (c == 0) {
        found = true;
        // With h already at i - 1 this ends the loop on the equal item just met. With dupAccept
        // the search goes on to the left and ends at the first equal one: among three equal items
        // it gives 0, otherwise the middle 1.
        if (duplicates != dupAccept) l = i;
      }
    }
  }
  index = l;
  return found;
}

// After a quicksort partition of [left, right] into [left, j] and [i, right]: sorts the smaller
// part by recursion and leaves the larger one in [left, right] for the caller's loop, so that
// the stack stays O(log n) deep even for input crafted against the middle pivot. Either order
// gives the same result, the parts being disjoint.
template <class Recurse>
void nextPartition(int& left, int& right, int i, int j, Recurse recurse) {
  // With left 0, right 9, i 3 and j 2 the distances are 2 and 6, so 0..2 is sorted by recursion
  // and the caller goes on with 3..9. A part of one item or none is not recursed into, and ends
  // the caller's loop when it is the one left over.
  if (j - left < right - i) {
    if (left < j) recurse(left, j);
    left = i;
  } else {
    if (i < right) recurse(i, right);
    right = j;
  }
}

// The text of a stream in the encoding of bom: the bytes after the mark, or, for UTF-7, with
// it. UTF-8 that is illegal is taken as Windows-1251.
std::u16string decodeText(std::string bytes, TKWOBOM bom) {
  std::u16string text;
  switch (bom) {
    case bomUTF16BE:
    case bomUTF16LE:
      return unitsOf(bytes, bom == bomUTF16BE);
    case bomUTF8:
      // The conversion is strict so that 8-bit text without a mark shows itself by an illegal
      // sequence. Whatever was converted up to there is replaced, since all the bytes are decoded
      // again.
      if (KWOConvertUTF8toUTF16(bytes.data(), bytes.size(), text, strictConversion, false) == sourceIllegal)
        text = Cp1251ToUtf16(bytes);
      // A U+FEFF still at the front would otherwise become an invisible first character of the
      // first item.
      if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
      return text;
    case bomUTF7:
      // This conversion gets the mark together with the text, which is why LoadFromStream does not
      // take its length off for UTF-7.
      return KWOConvertUTF7ToUTF16(AnsiString(std::move(bytes)), true).Units();
    case bomUTF32BE:
    case bomUTF32LE:
      return utf32Of(bytes, bom == bomUTF32BE);
    case bomNone:
      break;
  }
  return text;
}

// At the quote t[p]: the text up to the closing quote (or the end), doubled quotes made single;
// p is left after the closing quote.
std::string extractQuoted(std::string_view t, std::size_t& p, char quote) {
  std::string out;
  // The first step skips the opening quote. From "a""b" the result is a"b: the doubled quote gives
  // one and p jumps over both, while the single one at the end stops the loop.
  for (++p; p < t.size(); ++p) {
    if (t[p] != quote) {
      out += t[p];
    } else if (p + 1 < t.size() && t[p + 1] == quote) {
      out += quote;
      ++p;
    } else {
      ++p;
      break;
    }
  }
  return out;
}

// The text with U+FFFD for every surrogate without its partner.
std::u16string pairedSurrogates(std::u16string_view text) {
  std::u16string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char16_t c = out[i];
    // A high surrogate followed by a low one is a valid pair, and the extra step keeps its second
    // half from being judged alone. D83D 0041 has no such partner and becomes FFFD 0041; the
    // length stays the same.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out[i] = 0xFFFD;
    }
  }
  return out;
}

// The reverse of unitsOf: 0x0441 is written as 41 04 in little-endian order and as 04 41 in
// big-endian order. No mark is added here.
std::string bytesOf(std::u16string_view text, bool bigEndian) {
  std::string out(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char hi = static_cast<char>(text[i] >> 8), lo = static_cast<char>(text[i] & 0xFF);
    out[2 * i] = bigEndian ? hi : lo;
    out[2 * i + 1] = bigEndian ? lo : hi;
  }
  return out;
}

}  // namespace

// ---- TKWOWideStrings -----------------------------------------------------------------------

TKWOWideStrings::TKWOWideStrings() = default;

// It does not return, and the callers rely on that: the code after a failed check runs on the
// assumption that the check held. Messages without a %d are given the index 0.
void TKWOWideStrings::Error(const char* message, int index) const {
  throw EStringListError(Format(message, index));
}

// These four are defaults for a descendant that keeps no objects, capacity or change events:
// objects read as null and stored ones are dropped.
TObject* TKWOWideStrings::GetObject(int) const { return nullptr; }
void TKWOWideStrings::PutObject(int, TObject*) {}
void TKWOWideStrings::SetCapacity(int) {}
void TKWOWideStrings::SetUpdateState(bool) {}

void TKWOWideStrings::Put(int index, const UnicodeString& s) {
  // The object has to be read before Delete, which removes it with the item. InsertObject then
  // puts both back at the same position.
  TObject* object = GetObject(index);
  Delete(index);
  InsertObject(index, s, object);
}

int TKWOWideStrings::CompareStrings(const UnicodeString& a, const UnicodeString& b) const {
  return KWOWideCompareStr(a, b);
}

int TKWOWideStrings::Add(const UnicodeString& s) {
  // The count before the insertion is the index of the new last item. Lists that can be sorted
  // override this, because there the position follows from the text.
  const int index = GetCount();
  Insert(index, s);
  return index;
}

int TKWOWideStrings::AddObject(const UnicodeString& s, TObject* object) {
  const int index = Add(s);
  // An overriding Add may give a negative index, as the two lists below give -2 for a duplicate
  // that is ignored. There is then no item to hold the object.
  if (index >= 0) PutObject(index, object);
  return index;
}

void TKWOWideStrings::InsertObject(int index, const UnicodeString& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

void TKWOWideStrings::AddStrings(TKWOWideStrings* strings) {
  BeginUpdate();
  // The guard closes the update also when adding an item raises; otherwise the update count would
  // stay up and the list would send no more change events.
  const TScopeExit endUpdate([&] { EndUpdate(); });
  for (int i = 0; i < strings->GetCount(); ++i) AddObject(strings->Get(i), strings->GetObject(i));
}

void TKWOWideStrings::AddStrings(TStrings* strings) {
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  for (int i = 0; i < strings->Count(); ++i) AddObject(UnicodeString(strings->Get(i)), strings->GetObject(i));
}

void TKWOWideStrings::Assign(TPersistent* source) {
  // Both families of string lists are accepted as a source; anything else is left to TPersistent.
  // Items and objects are copied, but not settings such as the save format or the handling of
  // duplicates.
  auto* wide = dynamic_cast<TKWOWideStrings*>(source);
  auto* ansi = dynamic_cast<TStrings*>(source);
  if (!wide && !ansi) {
    TPersistent::Assign(source);
    return;
  }
  // This has to come before Clear, or a list assigned to itself would lose its items.
  if (source == this) return;
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  Clear();
  if (wide) AddStrings(wide);
  else AddStrings(ansi);
}

void TKWOWideStrings::AssignTo(TPersistent* dest) {
  auto* ansi = dynamic_cast<TStrings*>(dest);
  if (!ansi) {
    TPersistent::AssignTo(dest);
    return;
  }
  // The update is opened on the destination, since that is the list which changes. Its texts are
  // 8-bit, so each item is narrowed on the way.
  ansi->BeginUpdate();
  const TScopeExit endUpdate([&] { ansi->EndUpdate(); });
  ansi->Clear();
  for (int i = 0; i < GetCount(); ++i) ansi->AddObject(AnsiString(Get(i)), GetObject(i));
}

void TKWOWideStrings::BeginUpdate() {
  // The state is set before the count goes up: the descendants send OnChanging only while the
  // count is 0, so the other order would lose the event. Nested calls just count.
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TKWOWideStrings::EndUpdate() {
  // Here the count drops first, so that OnChange can be sent from SetUpdateState. With two calls
  // open, the first EndUpdate only lowers the count to 1. A call without a matching BeginUpdate is
  // ignored.
  if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

// The texts are compared directly and not through CompareStrings, so the list's own rule for equal
// texts plays no part. Objects are not compared, and null equals nothing.
bool TKWOWideStrings::Equals(const TKWOWideStrings* strings) const {
  if (!strings || strings->GetCount() != GetCount()) return false;
  for (int i = 0; i < GetCount(); ++i)
    if (Get(i) != strings->Get(i)) return false;
  return true;
}

void TKWOWideStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  // The first item is kept in locals because Put overwrites it before the second one receives it.
  const UnicodeString s = Get(index1);
  TObject* o = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, s);
  PutObject(index2, o);
}

void TKWOWideStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  const UnicodeString s = Get(curIndex);
  TObject* o = GetObject(curIndex);
  // The new index counts in the list without the item. In a, b, c, moving 0 to 2 leaves b, c and
  // inserts at 2, which gives b, c, a.
  Delete(curIndex);
  InsertObject(newIndex, s, o);
}

// Equality is what the virtual CompareStrings says, so a descendant changes this search by
// overriding the comparison. The first match wins; -1 means none.
int TKWOWideStrings::IndexOf(const UnicodeString& s) const {
  for (int i = 0; i < GetCount(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TKWOWideStrings::IndexOfName(const UnicodeString& name) const {
  for (int i = 0; i < GetCount(); ++i) {
    const UnicodeString s = Get(i);
    // The name ends at the first equals sign, so a=b=c has the name a. An item without the sign
    // has no name and is passed over, even when an empty name is sought.
    const std::size_t at = s.View().find(u'=');
    if (at != std::u16string_view::npos && CompareStrings(UnicodeString(std::u16string(s.View().substr(0, at))), name) == 0)
      return i;
  }
  return -1;
}

int TKWOWideStrings::IndexOfObject(TObject* object) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

UnicodeString TKWOWideStrings::GetName(int index) const {
  const UnicodeString s = Get(index);
  const std::size_t at = s.View().find(u'=');
  return at == std::u16string_view::npos ? UnicodeString() : UnicodeString(std::u16string(s.View().substr(0, at)));
}

UnicodeString TKWOWideStrings::GetValue(const UnicodeString& name) const {
  const int i = IndexOfName(name);
  if (i < 0) return UnicodeString();
  const UnicodeString s = Get(i);
  // IndexOfName returns only items with an equals sign, so find succeeds here. For a=b=c the value
  // is b=c; for a= it starts at the end of the text and is empty.
  return UnicodeString(std::u16string(s.View().substr(s.View().find(u'=') + 1)));
}

void TKWOWideStrings::SetValue(const UnicodeString& name, const UnicodeString& value) {
  const int i = IndexOfName(name);
  // An empty value means removal, so an item of the form name= cannot be made this way. Removing a
  // name that is absent does nothing.
  if (value.IsEmpty()) {
    if (i >= 0) Delete(i);
    return;
  }
  const UnicodeString item = name + UnicodeString(u"=") + value;
  if (i >= 0) Put(i, item);
  else Add(item);
}

UnicodeString TKWOWideStrings::GetTextStr() const {
  const int n = GetCount();
  std::size_t size = 0;
  for (int i = 0; i < n; ++i) size += static_cast<std::size_t>(Get(i).Length());
  // The test for more than one item also protects the subtraction: with an empty list n - 1 would
  // turn into a huge unsigned size.
  if (n > 1) size += static_cast<std::size_t>(n - 1) * LineBreak.Units().size();
  std::u16string out;
  out.reserve(size);
  for (int i = 0; i < n; ++i) {
    // The break goes between items and not after the last one, so a list of one item gives just
    // its text.
    if (i > 0) out += LineBreak.Units();
    out += Get(i).Units();
  }
  return UnicodeString(std::move(out));
}

void TKWOWideStrings::SetTextStr(const UnicodeString& text) {
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  Clear();
  const std::u16string_view t = text.View();
  std::size_t i = 0;
  // A carriage return, a line feed or the two in this order end one line. The units a, 13, 10, 10,
  // b give the items a, an empty one and b. A break at the very end adds no item, and a unit 0
  // ends the whole text.
  while (i < t.size() && t[i] != 0) {
    const std::size_t start = i;
    while (i < t.size() && t[i] != 0 && t[i] != 13 && t[i] != 10) ++i;
    Add(UnicodeString(std::u16string(t.substr(start, i - start))));
    // Testing 13 before 10 takes the pair as a single break. In the reverse order, 10 then 13,
    // they count as two.
    if (i < t.size() && t[i] == 13) ++i;
    if (i < t.size() && t[i] == 10) ++i;
  }
}

char16_t* TKWOWideStrings::GetText() const {
  // The buffer passes to the caller: the list keeps no pointer to it and does not free it.
  const UnicodeString text = GetTextStr();
  char16_t* buffer = KWOWideStrAlloc(text.Length());
  KWOWideStrCopy(buffer, text.c_str());
  return buffer;
}

void TKWOWideStrings::SetText(const char16_t* text) { SetTextStr(KWOWideStrPas(text)); }

UnicodeString TKWOWideStrings::GetCommaText() const {
  const int n = GetCount();
  // Without this a list holding one empty item would give the same empty text as an empty list.
  if (n == 1 && Get(0).IsEmpty()) return UnicodeString(u"\"\"");
  std::u16string out;
  for (int i = 0; i < n; ++i) {
    const UnicodeString s = Get(i);
    // An empty last item is quoted too: unquoted, the text would end in a comma that adds nothing.
    const bool quote = (s.IsEmpty() && i == n - 1) ||
                       std::any_of(s.Units().begin(), s.Units().end(),
                                   [](char16_t c) { return c < 33 || c == u'"' || c == u','; });
    // Blanks, control units, quotes and commas force quoting because SetCommaText would split or
    // end an item at them. The items a, b c and an empty one give a,"b c","".
    out += quote ? KWOWideQuotedStr(s, u'"').Units() : s.Units();
    out += u',';
  }
  if (!out.empty()) out.pop_back();
  return UnicodeString(std::move(out));
}

void TKWOWideStrings::SetCommaText(const UnicodeString& text) {
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  Clear();
  const char16_t* p = text.c_str();
  // The end pointer bounds the scan. Both pointers lead into the caller's text, which has to stay
  // unchanged until the loop is done.
  const char16_t* const end = p + text.Length();
  auto skipBlanks = [&] {
    while (p < end && *p >= 1 && *p <= 32) ++p;
  };
  skipBlanks();
  // Blanks separate items just as commas do: a b gives two items, and blanks around a comma are
  // dropped. From a,,b come a, an empty item and b, as the second comma ends a token of no length.
  while (p < end && *p != 0) {  // the text ends at a unit 0
    UnicodeString token;
    if (*p == u'"') {
      // The call has to move p past the closing quote, since the loop goes on from there.
      token = KWOWideExtractQuotedStr(p, u'"');
    } else {
      const char16_t* start = p;
      while (p < end && *p >= 33 && *p != u',') ++p;
      token = UnicodeString(start, static_cast<int>(p - start));
    }
    Add(token);
    skipBlanks();
    if (p < end && *p == u',') {
      ++p;
      skipBlanks();
    }
  }
}

// Swaps in place up to the terminating 0, which reads the same in either order: 0x0441 becomes
// 0x4104. A second call restores the text.
void TKWOWideStrings::StrSwapByteOrder(char16_t* text) {
  if (!text) return;
  for (; *text; ++text) *text = static_cast<char16_t>((*text << 8) | (*text >> 8));
}

void TKWOWideStrings::LoadFromFile(const UnicodeString& fileName) {
  TKWOFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TKWOWideStrings::SaveToFile(const UnicodeString& fileName) {
  const bool saved = SaveBOM;
  // The whole content is built in memory first, so a conversion that raises leaves an existing
  // file as it was.
  TMemoryStream stream;
  {
    SaveBOM = true;
    // SaveBOM is a setting of the list and is only borrowed here; the guard puts it back also when
    // saving raises.
    const TScopeExit restore([&] { SaveBOM = saved; });
    SaveToStream(&stream);
  }
  KWOWriteFileAtomically(fileName, std::string_view(static_cast<const char*>(stream.Memory()),
                                                    static_cast<std::size_t>(stream.Size())));
}

void TKWOWideStrings::LoadFromStream(TStream* stream) {
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  Clear();
  // Loading starts at the stream's current position and takes all the rest. The list is cleared
  // before these checks, so a rejected stream leaves it empty.
  std::int64_t remaining = stream->Size() - stream->Position();
  if (remaining < 0) throw EReadError("Invalid string header read from the stream");
  // The length is passed to ReadBuffer as an int, so a larger rest could not be read in one call.
  if (remaining > 0x7FFFFFFF) throw EReadError("Stream too large for a string list");
  if (remaining > 0) {
    int markLength = 0;
    TKWOBOM bom = KWOReadBOMEx(stream, markLength, false);
    // The mark has been read, so only the text behind it is left. For UTF-7 the length stays, and
    // the mark is read again as part of the bytes.
    if (bom != bomNone && bom != bomUTF7) remaining -= markLength;
    std::string bytes(static_cast<std::size_t>(remaining), '\0');
    if (remaining > 0) stream->ReadBuffer(bytes.data(), static_cast<int>(remaining));
    if (!Unicode) {
      SetTextStr(UnicodeString(Cp1251ToUtf16(bytes)));
    } else {
      // Text without a mark is taken to be in the format the list would save in.
      if (bom == bomNone) bom = KWOFormatBOM(UnicodeFormat);
      // FF FE 00 00 is found as the UTF-16 LE mark; as UTF-16 its text would begin with a unit
      // 0 and so hold nothing, so it is read as the UTF-32 LE text that it is.
      if (bom == bomUTF16LE && markLength == 2 && bytes.size() >= 2 && bytes[0] == 0 && bytes[1] == 0) {
        bom = bomUTF32LE;
        // Only the first half of the four-byte mark was read as a mark; this drops the second
        // half. The bytes 00 00 41 00 00 00 become 41 00 00 00, which is the letter A.
        bytes.erase(0, 2);
      }
      SetTextStr(UnicodeString(decodeText(std::move(bytes), bom)));
    }
  }
}

void TKWOWideStrings::SaveToStream(TStream* stream) {
  const UnicodeString text = GetTextStr();
  std::string bytes;
  if (!Unicode) {
    bytes = Utf16ToCp1251(text.View());
  } else {
    switch (UnicodeFormat) {
      case sufUTF16BE:
      case sufUTF16LE:
        // For UTF-16 the mark goes to the stream by itself, so an empty list still writes it. The
        // UTF-8 and UTF-7 conversions take SaveBOM and handle the mark themselves.
        if (SaveBOM) KWOWriteBOM(stream, KWOFormatBOM(UnicodeFormat));
        bytes = bytesOf(text.View(), UnicodeFormat == sufUTF16BE);
        break;
      case sufUTF8: {
        // A strict conversion can stop at a surrogate without its partner and cut the text there,
        // so such units are replaced beforehand.
        const std::u16string units = pairedSurrogates(text.View());
        KWOConvertUTF16toUTF8(units.data(), units.size(), bytes, strictConversion, SaveBOM);
        break;
      }
      case sufUTF7:
        bytes = KWOConvertUTF16ToUTF7(text, false, SaveBOM).Bytes();
        break;
    }
  }
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

void TKWOWideStrings::DefineProperties(TFiler* filer) {
  // The last argument keeps an empty list out of the stored form.
  filer->DefineProperty("Strings", TReaderProc(this, &TKWOWideStrings::ReadData),
                        TWriterProc(this, &TKWOWideStrings::WriteData), GetCount() > 0);
}

void TKWOWideStrings::ReadData(TReader* reader) {
  reader->ReadListBegin();
  {
    // The items arrive inside one update, so a descendant reports a single change. An unexpected
    // kind of value raises, and the guard still closes the update.
    BeginUpdate();
    const TScopeExit endUpdate([&] { EndUpdate(); });
    Clear();
    while (!reader->EndOfList()) {
      switch (reader->NextValue()) {
        // Every string kind is read wide: the reader gives the text of any kind as UTF-16
        // (8-bit kinds by Windows-1251), so nothing is lost on the way.
        case vaString:
        case vaLString:
        case vaWString:
        case vaUTF8String:
          Add(reader->ReadWideString());
          break;
        default:
          throw EReadError("Error while reading KWOWide strings list");
      }
    }
  }
  reader->ReadListEnd();
}

// The layout ReadData expects: a list start, one wide string for each item and a list end. Objects
// are not stored.
void TKWOWideStrings::WriteData(TWriter* writer) {
  writer->WriteListBegin();
  for (int i = 0; i < GetCount(); ++i) writer->WriteWideString(Get(i));
  writer->WriteListEnd();
}

// ---- TKWOWideStringList --------------------------------------------------------------------

TKWOWideStringList::TKWOWideStringList() { SaveBOM = true; }

TKWOWideStringList::~TKWOWideStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
  items_.clear();
}

void TKWOWideStringList::checkIndex(int index) const {
  if (index < 0 || index >= GetCount()) Error(kIndexError, index);
}

void TKWOWideStringList::Changing() {
  // Silent during an update, for which SetUpdateState sends one event at the start and one at the
  // end.
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TKWOWideStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TKWOWideStringList::SetUpdateState(bool updating) {
  if (updating) Changing();
  else Changed();
}

UnicodeString TKWOWideStringList::Get(int index) const {
  checkIndex(index);
  return items_[static_cast<std::size_t>(index)].text;
}

TObject* TKWOWideStringList::GetObject(int index) const {
  checkIndex(index);
  return items_[static_cast<std::size_t>(index)].object;
}

void TKWOWideStringList::Put(int index, const UnicodeString& s) {
  // A text replaced in place could break the order that the binary search in Find depends on, so a
  // sorted list takes new texts only through Add.
  if (sorted_) Error(kSortedError, 0);
  checkIndex(index);
  Changing();
  items_[static_cast<std::size_t>(index)].text = s;
  Changed();
}

void TKWOWideStringList::PutObject(int index, TObject* object) {
  checkIndex(index);
  Changing();
  items_[static_cast<std::size_t>(index)].object = object;
  Changed();
}

void TKWOWideStringList::SetCapacity(int capacity) {
  // capacity_ is the list's own figure, apart from the vector's, and is kept from falling below
  // the count. InsertItem compares the two to decide when to grow.
  if (capacity < GetCount()) capacity = GetCount();
  capacity_ = capacity;
  items_.reserve(static_cast<std::size_t>(capacity));
}

void TKWOWideStringList::grow() {
  // From 0 the capacity runs through 4, 8, 12, 28, 44, 60, 76 and 95: small steps at first, then a
  // quarter at a time, so that long lists are moved less often.
  const int delta = capacity_ > 64 ? capacity_ / 4 : capacity_ > 8 ? 16 : 4;
  SetCapacity(capacity_ + delta);
}

int TKWOWideStringList::CompareStrings(const UnicodeString& a, const UnicodeString& b) const {
  if (caseSensitive_) return KWOWideCompareText(a, b);
  return KWOUnicodeCompareUpper(a.View(), b.View());
}

// Useful only while the items stand in the order of CompareStrings. When the text is absent, index
// is still set, to the place where inserting it keeps the order.
bool TKWOWideStringList::Find(const UnicodeString& s, int& index) const {
  return findSorted(GetCount(), Duplicates, index,
                    [&](int i) { return CompareStrings(items_[static_cast<std::size_t>(i)].text, s); });
}

int TKWOWideStringList::Add(const UnicodeString& s) { return AddObject(s, nullptr); }

int TKWOWideStringList::AddObject(const UnicodeString& s, TObject* object) {
  int index;
  // Duplicates has an effect only on a sorted list; an unsorted one appends without searching.
  // Find sets index whether or not it succeeds, so it has a value on both ways to InsertItem.
  if (!sorted_) {
    index = GetCount();
  } else if (Find(s, index)) {
    switch (Duplicates) {
      // The -2 tells the caller that nothing was added, and no change event is sent. With
      // dupAccept the new item goes in front of its equals, where Find put the index.
      case dupIgnore: return -2;
      case dupError: Error(kDuplicateError, 0);
      case dupAccept: break;
    }
  }
  InsertItem(index, s, object);
  return index;
}

void TKWOWideStringList::Insert(int index, const UnicodeString& s) {
  if (sorted_) Error(kSortedError, 0);
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > GetCount()) Error(kIndexError, index);
  InsertItem(index, s, nullptr);
}

// The callers have checked the index and the sort rule; nothing is checked again here.
void TKWOWideStringList::InsertItem(int index, const UnicodeString& s, TObject* object) {
  Changing();
  if (GetCount() == capacity_) grow();
  items_.insert(items_.begin() + index, Item{s, object});
  Changed();
}

void TKWOWideStringList::Clear() {
  // An empty list with reserved capacity is still processed, so that the reserve is given up.
  // Setting capacity_ to 0 makes grow start again from 4.
  if (items_.empty() && capacity_ == 0) return;
  Changing();
  items_.clear();
  items_.shrink_to_fit();
  capacity_ = 0;
  Changed();
}

void TKWOWideStringList::Delete(int index) {
  checkIndex(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TKWOWideStringList::Exchange(int index1, int index2) {
  checkIndex(index1);
  checkIndex(index2);
  Changing();
  // Text and object move together in one swap, with one pair of events, where the inherited
  // version would go through Put and PutObject.
  std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
  Changed();
}

int TKWOWideStringList::IndexOf(const UnicodeString& s) const {
  if (!sorted_) return TKWOWideStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

void TKWOWideStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  // The items are put in order before the flag is set, so that the list does not count as sorted
  // while it is not. Switching off keeps the present order.
  if (sorted) Sort();
  sorted_ = sorted;
}

void TKWOWideStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == caseSensitive_) return;
  caseSensitive_ = caseSensitive;
  // The flag selects the comparison, so items ordered by the old one have to be sorted anew, or
  // Find would miss some that are present.
  if (sorted_) Sort();
}

namespace {

// Apart from comparing, its address serves as a marker by which quickSort recognises the default
// order.
int compareItems(TKWOWideStringList* list, int a, int b) {
  return list->CompareStrings(list->Get(a), list->Get(b));
}

}  // namespace

void TKWOWideStringList::Sort() { CustomSort(&compareItems); }

void TKWOWideStringList::CustomSort(TKWOWideStringListSortCompare compare) {
  // With fewer than two items nothing can move, so no events are sent either.
  if (GetCount() <= 1) return;
  Changing();
  quickSort(0, GetCount() - 1, compare);
  Changed();
}

void TKWOWideStringList::quickSort(int left, int right, TKWOWideStringListSortCompare compare) {
  // The default order compares the stored texts in place, with no copies.
  const bool plain = compare == &compareItems;
  auto cmp = [&](int a, int b) {
    if (plain)
      return CompareStrings(items_[static_cast<std::size_t>(a)].text, items_[static_cast<std::size_t>(b)].text);
    return compare(this, a, b);
  };
  do {
    // The pivot is tracked by its index and not by a copy of its text, because a caller's compare
    // function takes the list and two indices. Such a function must not change the list while the
    // sort runs.
    int i = left, j = right, p = (left + right) >> 1;
    do {
      while (cmp(i, p) < 0) ++i;
      while (cmp(j, p) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(items_[static_cast<std::size_t>(i)], items_[static_cast<std::size_t>(j)]);
        // A swap may move the pivot item, and p has to follow it. In b, c, a the pivot is c at 1;
        // swapping 1 and 2 gives b, a, c, and p becomes 2.
        if (p == i) p = j;
        else if (p == j) p = i;
        ++i;
        --j;
      }
    } while (i <= j);
    nextPartition(left, right, i, j, [&](int l, int r) { quickSort(l, r, compare); });
  } while (left < right);
}

// ---- TKWOWideStringArray -------------------------------------------------------------------

TKWOWideStringArray::TKWOWideStringArray() { items_.OnDelete = TKWOArrayDeleteEvent(this, &TKWOWideStringArray::OnItemDelete); }

TKWOWideStringArray::~TKWOWideStringArray() {
  OnChange = nullptr;
  OnChanging = nullptr;
  // The entries are freed through OnItemDelete, which is bound to this object, so the array has to
  // be emptied while the object still exists.
  items_.Clear();
}

// Runs for an entry that items_ removes, which is why Delete and Clear free nothing themselves.
// The entry owns its text; the associated value, even when it is an object, is left alone.
void TKWOWideStringArray::OnItemDelete(TObject*, void* item) {
  auto* e = static_cast<Entry*>(item);
  KWOWideStrDispose(e->text);
  delete e;
}

TKWOWideStringArray::Entry* TKWOWideStringArray::entry(int index) const {
  return static_cast<Entry*>(items_.Get(index));
}

void TKWOWideStringArray::checkIndex(int index) const {
  if (index < 0 || index >= GetCount()) Error(kIndexError, index);
}

void TKWOWideStringArray::TriggerChangingEvent() {
  if (OnChanging) OnChanging(this);
}
void TKWOWideStringArray::TriggerChangeEvent() {
  if (OnChange) OnChange(this);
}
void TKWOWideStringArray::Changing() {
  if (UpdateCount() == 0) TriggerChangingEvent();
}
void TKWOWideStringArray::Changed() {
  if (UpdateCount() == 0) TriggerChangeEvent();
}
void TKWOWideStringArray::SetUpdateState(bool updating) {
  if (updating) Changing();
  else Changed();
}

UnicodeString TKWOWideStringArray::Get(int index) const {
  checkIndex(index);
  return KWOWideStrPas(entry(index)->text);
}

// The object and the associated data are one and the same field, so setting either overwrites the
// other.
TObject* TKWOWideStringArray::GetObject(int index) const {
  return reinterpret_cast<TObject*>(AssociatedData(index));
}

std::intptr_t TKWOWideStringArray::AssociatedData(int index) const {
  checkIndex(index);
  return entry(index)->value;
}

void TKWOWideStringArray::SetAssociatedData(int index, std::intptr_t value) {
  checkIndex(index);
  Changing();
  entry(index)->value = value;
  Changed();
}

void TKWOWideStringArray::PutObject(int index, TObject* object) {
  SetAssociatedData(index, reinterpret_cast<std::intptr_t>(object));
}

void TKWOWideStringArray::Put(int index, const UnicodeString& s) {
  if (sorted_) Error(kSortedError, 0);
  checkIndex(index);
  Changing();
  PutStringEntry(index, s);
  Changed();
}

void TKWOWideStringArray::PutStringEntry(int index, const UnicodeString& s) {
  Entry* e = entry(index);
  // The new copy is made before the old text is released, so a failed allocation leaves the entry
  // intact. Only the pointer is passed, so a text with a unit 0 inside is stored up to there.
  char16_t* copy = KWOWideStrNew(s.c_str());
  KWOWideStrDispose(e->text);
  e->text = copy;
}

void TKWOWideStringArray::AddStringEntry(const UnicodeString& s, std::intptr_t value) {
  // Appends without events and without regard to order or duplicates; these are left to the
  // caller, as in LoadFromBinaryStream.
  InsertItem(GetCount(), s, value);
}

void TKWOWideStringArray::InsertItem(int index, const UnicodeString& s, std::intptr_t value) {
  auto* e = new Entry{KWOWideStrNew(s.c_str()), value};
  try {
    // Until the insertion succeeds the entry belongs to this method, which has to free it when the
    // insertion raises. Afterwards items_ holds it and OnItemDelete frees it.
    items_.Insert(index, e);
  } catch (...) {
    KWOWideStrDispose(e->text);
    delete e;
    throw;
  }
}

bool TKWOWideStringArray::Find(const UnicodeString& s, int& index) const {
  // The comparison has to be the one QuickSort orders by, and both use KWOWideStrComp.
  // CompareStrings is not involved, so overriding it does not affect a search here.
  return findSorted(GetCount(), Duplicates, index, [&](int i) { return KWOWideStrComp(entry(i)->text, s.c_str()); });
}

int TKWOWideStringArray::Add(const UnicodeString& s) { return AddObject(s, nullptr); }

int TKWOWideStringArray::AddObject(const UnicodeString& s, TObject* object) {
  // The count is the position for an unsorted array; on a sorted one Find replaces it.
  int index = GetCount();
  if (sorted_ && Find(s, index)) {
    switch (Duplicates) {
      case dupIgnore: return -2;
      case dupError: Error(kDuplicateError, 0);
      case dupAccept: break;
    }
  }
  // The events start only after the duplicate check, so an ignored or refused text sends none.
  Changing();
  InsertItem(index, s, reinterpret_cast<std::intptr_t>(object));
  Changed();
  return index;
}

void TKWOWideStringArray::Insert(int index, const UnicodeString& s) {
  if (sorted_) Error(kSortedError, 0);
  if (index < 0 || index > GetCount()) Error(kIndexError, index);
  Changing();
  InsertItem(index, s, 0);
  Changed();
}

void TKWOWideStringArray::Clear() {
  if (GetCount() == 0) return;
  Changing();
  items_.Clear();
  Changed();
}

void TKWOWideStringArray::Delete(int index) {
  checkIndex(index);
  Changing();
  items_.Delete(index);
  Changed();
}

void TKWOWideStringArray::Exchange(int index1, int index2) {
  checkIndex(index1);
  checkIndex(index2);
  Changing();
  items_.Exchange(index1, index2);
  Changed();
}

int TKWOWideStringArray::IndexOf(const UnicodeString& s) const {
  if (sorted_) {
    int index;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < GetCount(); ++i)
    if (KWOWideStrComp(entry(i)->text, s.c_str()) == 0) return i;
  return -1;
}

void TKWOWideStringArray::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  // Sort does nothing once sorted_ is set, so it has to run before the flag changes.
  if (sorted) Sort();
  sorted_ = sorted;
}

void TKWOWideStringArray::Sort() {
  if (sorted_ || GetCount() < 2) return;
  Changing();
  QuickSort(0, GetCount() - 1);
  Changed();
}

void TKWOWideStringArray::QuickSort(int left, int right) {
  // The swaps work on the bare pointers of items_, so entries change places without being copied
  // or freed and without an event for each swap.
  void** list = items_.List();
  auto text = [&](int i) { return static_cast<Entry*>(list[i])->text; };
  do {
    int i = left, j = right;
    const char16_t* pivot = text((left + right) >> 1);  // its entry stays alive while it moves
    do {
      while (KWOWideStrComp(text(i), pivot) < 0) ++i;
      while (KWOWideStrComp(text(j), pivot) > 0) --j;
      if (i <= j) {
        std::swap(list[i], list[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    nextPartition(left, right, i, j, [&](int l, int r) { QuickSort(l, r); });
  } while (left < right);
}

void TKWOWideStringArray::SaveToBinaryStream(TStream* stream) {
  // The layout is one flag byte, a 32-bit little-endian count, and then for each item its text,
  // followed by a 32-bit value when the flag is 1.
  const std::uint8_t flag = StoreAssociatedData ? 1 : 0;
  stream->WriteBuffer(&flag, 1);
  const std::int32_t n = GetCount();
  KWOWriteLE32(stream, static_cast<std::uint32_t>(n));
  for (int i = 0; i < n; ++i) {
    KWOWideWriteStringToStream(stream, Get(i));
    if (StoreAssociatedData) KWOWriteLE32(stream, static_cast<std::uint32_t>(entry(i)->value));  // 32 bits of it
  }
}

void TKWOWideStringArray::LoadFromBinaryStream(TStream* stream) {
  auto readInt32 = [&] { return static_cast<std::int32_t>(KWOReadLE32(stream)); };
  Changing();
  const bool wasSorted = sorted_;
  // A sorted array stays sorted, so that Find and IndexOf see the loaded items.
  const TScopeExit restore([&] {
    // Sorting comes before Changed, so that the handler finds the final order. The guard does this
    // also when reading raises halfway.
    SetSorted(wasSorted);
    Changed();
  });
  std::uint8_t flag;
  stream->ReadBuffer(&flag, 1);
  if (flag > 1) throw EReadError("Invalid string array stream");
  // The count is checked against the bytes left before any item is made: 3 items with values need
  // at least 24. The product is formed in 64 bits, as a large count times 8 would overflow 32.
  const std::int32_t n = readInt32();
  // Each item takes at least its 4-byte count (and the value with the flag).
  if (n < 0 || static_cast<std::int64_t>(n) * (flag ? 8 : 4) > stream->Size() - stream->Position())
    throw EReadError("Invalid string array stream");
  StoreAssociatedData = flag != 0;
  // Sorting has to be off here: the entries are appended in stream order, and the guard's
  // SetSorted would find nothing to do if the flag were still set.
  SetSorted(false);
  for (std::int32_t i = 0; i < n; ++i) {
    UnicodeString s;
    KWOWideReadStringFromStream(stream, s);
    // The value is read as a signed 32-bit number, so a stored -1 comes back as -1 on a 64-bit
    // system too.
    AddStringEntry(s, flag ? readInt32() : 0);
  }
}

// ---- Adapters ------------------------------------------------------------------------------

void TKWOStringsProxy::SetUpdateState(bool updating) {
  // Both adapters hand the update on as a matching begin and end, so that the list behind them
  // treats the changes as one group too.
  if (updating) strings_->BeginUpdate();
  else strings_->EndUpdate();
}

void TKWOAnsiStringsProxy::SetUpdateState(bool updating) {
  if (updating) strings_->BeginUpdate();
  else strings_->EndUpdate();
}

// ---- Delimited text ------------------------------------------------------------------------

AnsiString TKWOWideStringList::GetDelimitedText() const {
  const int n = GetCount();
  // A lone empty item is written as two quote characters, to tell it from an empty list.
  if (n == 1 && Get(0).IsEmpty()) return AnsiString(std::string(2, QuoteChar));
  std::string out;
  for (int i = 0; i < n; ++i) {
    const AnsiString item(Get(i));
    const bool quote = std::any_of(item.Bytes().begin(), item.Bytes().end(), [&](char c) {
      const auto u = static_cast<std::uint8_t>(c);
      // Blanks need quotes only when StrictDelimiter is off, as only then does SetDelimitedText
      // split at them. With a semicolon as delimiter, a b and c;d give "a b";"c;d", or a b;"c;d"
      // when it is on.
      return c == QuoteChar || c == Delimiter || (!StrictDelimiter && u >= 1 && u <= 32);
    });
    out += quote ? AnsiQuotedStr(item, QuoteChar).Bytes() : item.Bytes();
    out += Delimiter;
  }
  // Just the one delimiter too many is removed. After an empty last item one still stands at the
  // end, and SetDelimitedText reads it as that item.
  if (!out.empty()) out.pop_back();
  return AnsiString(std::move(out));
}

void TKWOWideStringList::SetDelimitedText(const AnsiString& text) {
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  Clear();
  // The text ends at its first 0 byte, as a zero-terminated text would.
  const std::string_view all = text.View();
  // Without a 0 byte find gives the largest size value, and min then keeps the whole text.
  const std::string_view t = all.substr(0, std::min(all.size(), all.find('\0')));
  std::size_t p = 0;
  // The bytes are compared as unsigned: with a signed char, letters of 0x80 and above would be
  // negative and would not compare as their true values.
  auto blank = [](char c) { return static_cast<std::uint8_t>(c) >= 1 && static_cast<std::uint8_t>(c) <= 32; };
  auto skipBlanks = [&] {
    if (!StrictDelimiter)
      while (p < t.size() && blank(t[p])) ++p;
  };
  skipBlanks();
  while (p < t.size()) {
    std::string token;
    if (t[p] == QuoteChar) {
      // Leaves p behind the closing quote, so that the test for a delimiter below sees what
      // follows the item.
      token = extractQuoted(t, p, QuoteChar);
    } else {
      const std::size_t start = p;
      while (p < t.size() && t[p] != Delimiter && (StrictDelimiter || static_cast<std::uint8_t>(t[p]) > 32)) ++p;
      token.assign(t.substr(start, p - start));
    }
    Add(UnicodeString(AnsiString(std::move(token))));
    skipBlanks();
    if (p < t.size() && t[p] == Delimiter) {
      // A delimiter as the last byte stands for one more, empty item: a; gives a and an empty one.
      // The loop would end without adding it.
      if (p + 1 == t.size()) Add(UnicodeString());
      ++p;
      skipBlanks();
    }
  }
}
