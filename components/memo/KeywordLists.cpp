// The keyword and start/stop key lists: records, preparation and persistent forms.
#include "components/memo/KeywordLists.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"

#include <algorithm>
#include <cstring>

namespace {

// Holds the keywords and the start/stop pairs, and converts them to and from component streams and
// ini lines. Both lists keep the text as given beside a copy prepared for matching, upper-cased
// where case does not count. An edit to the keyword list prepares the whole list again, or waits
// for the end of a running update; pairs are prepared one by one as they are added, and the flag
// for their separator needs is dropped. Loading clears a list first and then adds entry by entry,
// through the same masks that keep stray option and style bits out.
constexpr std::uint8_t kOptionBits = 0x1F;  // the five TWordOption values
constexpr std::uint8_t kStyleBits = 0x3F;   // style bits 0-5; bits 6 and 7 are attribute flags

std::uint8_t optionByte(TWordOptions options) { return static_cast<std::uint8_t>(options.Bits() & kOptionBits); }
// Drops bits 5 and up, so the layout mark in bit 7 of a stored options byte cannot end up in a
// set.
TWordOptions optionsOf(std::int64_t bits) {
  return TWordOptions::FromBits(static_cast<std::uint64_t>(bits) & kOptionBits);
}

bool isStringValue(TValueType t) { return t == vaString || t == vaLString || t == vaWString || t == vaUTF8String; }
bool isIntegerValue(TValueType t) { return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64; }

UnicodeString readKeyString(TReader* reader) {
  // Looks at the type before consuming the value, because a key text is also what separates one
  // entry from the next in the stream.
  if (!isStringValue(reader->NextValue())) reader->Error("A key text was expected");
  // Every string kind is read wide: the reader gives 8-bit kinds by Windows-1251.
  return reader->ReadWideString();
}

// A key that an ini line cannot carry as it stands: a line break, or a character the 1251 text of
// the lines lacks.
void checkIniKey(const UnicodeString& key) {
  for (char16_t c : key.Units())
    if (c == 13 || c == 10) throw EConvertError(u8"A key with a line break cannot be written as an ini line");
  // Finds lossy characters by a round trip: whatever the code page cannot hold comes back as
  // something else, so the two texts differ.
  if (Cp1251ToUtf16(Utf16ToCp1251(key.View())) != key.Units())
    throw EConvertError(u8"A key with characters outside Windows-1251 cannot be written as an ini line");
}

// The numbers after the last "=" of an ini line, split at ","; false for a line without "=".
bool splitIniLine(const AnsiString& line, UnicodeString& key, std::vector<AnsiString>& numbers) {
  const std::string& bytes = line.Bytes();
  // Searching from the right lets a key contain "=" itself: "a==1,2" gives the key "a=" and the
  // numbers "1" and "2".
  const std::size_t eq = bytes.rfind('=');
  if (eq == std::string::npos) return false;
  key = UnicodeString(AnsiString(bytes.substr(0, eq)));
  numbers.clear();
  std::size_t start = eq + 1;
  // The "<=" makes the text after a closing comma count as an empty last item: "k=1,2," gives "1",
  // "2" and "". Saved lines end in such a comma, and the loaders do not ask for that item.
  while (start <= bytes.size()) {
    std::size_t comma = bytes.find(',', start);
    if (comma == std::string::npos) comma = bytes.size();
    numbers.emplace_back(bytes.substr(start, comma - start));
    start = comma + 1;
  }
  return true;
}

// Compares the prepared texts, so both records must have been through prepareTexts. Callers also
// demand equal options, which means both sides were folded or both were not.
bool sameStartKey(const StartStopInfo& a, const StartStopInfo& b) {
  return a.StartLen == b.StartLen &&
         std::memcmp(a.StartMatch(), b.StartMatch(), static_cast<std::size_t>(a.StartLen) * sizeof(char16_t)) == 0;
}

int iniNumber(const std::vector<AnsiString>& numbers, std::size_t i) {
  return StrToInt(i < numbers.size() ? numbers[i] : AnsiString());
}

TQuendaFontStyles styleOf(int bits) { return static_cast<TQuendaFontStyles>(bits & kStyleBits); }

// The six values both kinds of record store first, in this order, in every persistent form.
// Options keeps its stored byte (in the form properties bit 7 marks the current layout).
struct TKeyLook {
  int Options = 0;
  int Style = 0;
  int Context = 0;
  int Cursor = 0;
  TColor Backgnd = clNone;
  TColor Foregnd = clNone;
};

TKeyLook readLook(TReader* reader) {
  TKeyLook look;
  look.Options = reader->ReadInteger();
  look.Style = reader->ReadInteger();
  look.Context = reader->ReadInteger();
  look.Cursor = reader->ReadInteger();
  look.Backgnd = reader->ReadInteger();
  look.Foregnd = reader->ReadInteger();
  return look;
}

void writeLook(TWriter* writer, const TKeyLook& look) {
  writer->WriteInteger(look.Options);
  writer->WriteInteger(look.Style);
  writer->WriteInteger(look.Context);
  writer->WriteInteger(look.Cursor);
  writer->WriteInteger(look.Backgnd);
  writer->WriteInteger(look.Foregnd);
}

// The look from the numbers of an ini line; missing numbers read as empty (EConvertError).
TKeyLook iniLook(const std::vector<AnsiString>& numbers) {
  TKeyLook look;
  look.Options = iniNumber(numbers, 0);
  look.Style = iniNumber(numbers, 1);
  look.Context = iniNumber(numbers, 2);
  look.Cursor = iniNumber(numbers, 3);
  look.Backgnd = iniNumber(numbers, 4);
  look.Foregnd = iniNumber(numbers, 5);
  return look;
}

}  // namespace

// ---- TKeywordList --------------------------------------------------------------------------------

const TKeywordInfo& TKeywordList::record(int index) const {
  // Delete, setKeywords and setKeyInfo call this for the check alone and ignore the returned
  // record.
  if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
  return records_[static_cast<std::size_t>(index)];
}

// Does not look for duplicates; the same word may be added twice and gets two records. Each call
// outside an update prepares the whole list again, so 1000 single adds prepare 1 + 2 + ... + 1000
// = 500500 records. Wrap bulk adds in BeginUpdate and EndUpdate, as LoadFromIniStrings does.
int TKeywordList::AddKeyWord(const UnicodeString& keyword, TWordOptions options, TQuendaFontStyles style, int context,
                             int cursor, TColor backgnd, TColor foregnd) {
  TKeywordInfo info;
  info.Options = optionsOf(static_cast<std::int64_t>(options.Bits()));
  info.Style = styleOf(style);
  info.Context = context;
  info.Cursor = static_cast<std::int16_t>(cursor);
  info.Backgnd = backgnd;
  info.Foregnd = foregnd;
  info.Keyword = keyword;
  records_.push_back(std::move(info));
  changed();
  return Count() - 1;
}

AnsiString TKeywordList::Get(int index) const { return AnsiString(record(index).Keyword); }

// Replaces the text only; the options, style and colours of the record stay.
void TKeywordList::Put(int index, const AnsiString& s) { setKeywords(index, UnicodeString(s)); }

void TKeywordList::Insert(int index, const AnsiString& s) {
  // An index equal to Count() is allowed here, unlike in record(), and appends.
  if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
  TKeywordInfo info;
  info.Keyword = UnicodeString(s);
  // A new record starts with colours of -1, so clNone has to be set explicitly.
  info.Backgnd = info.Foregnd = clNone;
  records_.insert(records_.begin() + index, std::move(info));
  changed();
}

void TKeywordList::Delete(int index) {
  record(index);
  records_.erase(records_.begin() + index);
  changed();
}

void TKeywordList::Clear() {
  records_.clear();
  changed();
}

void TKeywordList::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TKeywordList*>(source)) {
    if (other == this) return;
    // The upper-case type is not copied. The copied match texts may have been folded by the other
    // list's routine, and changed() makes them again with this list's own.
    records_ = other->records_;
    changed();
    return;
  }
  TStrings::Assign(source);
}

void TKeywordList::setKeywords(int index, const UnicodeString& keyword) {
  record(index);
  records_[static_cast<std::size_t>(index)].Keyword = keyword;
  changed();
}

// Takes everything but the text: the Keyword in info is ignored and the record keeps its own.
void TKeywordList::setKeyInfo(int index, const TKeywordInfo& info) {
  record(index);
  TKeywordInfo& r = records_[static_cast<std::size_t>(index)];
  r.Options = optionsOf(static_cast<std::int64_t>(info.Options.Bits()));
  r.Style = styleOf(info.Style);
  r.Context = info.Context;
  r.Cursor = info.Cursor;
  r.Backgnd = info.Backgnd;
  r.Foregnd = info.Foregnd;
  r.Extra1 = r.Extra2 = r.Extra3 = 0;
  changed();
}

void TKeywordList::setUpperCaseType(TqdUpperCase type) {
  upperCaseType_ = type;
  changed();
}

// Serves both the end of an update and, through changed(), each single edit. While an update runs,
// the summary, the maximum length and the match texts may lag behind the records, so read them
// only after it ends.
void TKeywordList::SetUpdateState(bool updating) {
  updating_ = updating;
  if (!updating) prepare();
}

// Passes the current state back in: outside an update that prepares at once, inside one it does
// nothing.
void TKeywordList::changed() { SetUpdateState(updating_); }

void TKeywordList::prepare() {
  // Starts as if all entries match case and takes the bit away at the first that does not, so an
  // empty list yields 1.
  summary_ = qdSummaryAllMatchCase;
  maxLength_ = 0;
  for (TKeywordInfo& r : records_) {
    r.Length = r.Keyword.Length();
    maxLength_ = std::max(maxLength_, r.Length);
    r.MatchText = r.Keyword;
    // 12 is woFirstParWord (4) plus woFirstNonBlank (8). Entries with options 5 and 0 take the
    // summary from 1 to 5, and then to 4 when the second clears bit 0.
    summary_ |= static_cast<int>(r.Options.Bits() & 12);
    if (!r.Options.Contains(woMatchCase)) {
      summary_ &= ~qdSummaryAllMatchCase;
      // Folds a copy, because Keyword must keep its spelling for Get and for saving, and for
      // folding again under another upper-case type.
      std::u16string upper = r.Keyword.Units();
      qdUpperCase(upperCaseType_, upper.data(), static_cast<int>(upper.size()));
      r.MatchText = UnicodeString(std::move(upper));
    }
  }
}

void TKeywordList::Publish(TPublisher<TKeywordList>&) {}
void TStartStopKeyList::Publish(TPublisher<TStartStopKeyList>&) {}

// "Strings" is this list's own layout: the plain string list's property of that name is not defined.
void TKeywordList::DefineProperties(TFiler* filer) {
  TPersistent::DefineProperties(filer);
  filer->DefineProperty("Strings", TReaderProc(this, &TKeywordList::readData),
                        TWriterProc(this, &TKeywordList::writeData), Count() > 0);
}

// Per keyword: the text, then the options with bit 7 (this layout) and seven integers; an item of
// the older layout (options without bit 7) has five integers, optionally followed by two more.
void TKeywordList::readData(TReader* reader) {
  reader->ReadListBegin();
  BeginUpdate();
  // Ends the update on an exception too, so records read before a failure are still prepared, in a
  // single pass for the whole load.
  const TScopeExit done([this] { EndUpdate(); });
  records_.clear();
  while (!reader->EndOfList()) {
    TKeywordInfo info;
    info.Keyword = readKeyString(reader);
    const TKeyLook look = readLook(reader);
    info.Options = optionsOf(look.Options & 127);
    info.Style = styleOf(look.Style);
    info.Context = look.Context;
    info.Cursor = static_cast<std::int16_t>(look.Cursor);
    info.Backgnd = look.Backgnd;
    info.Foregnd = look.Foregnd;
    // A stored 133 is 128 + 5: the current layout with options 5, followed by three extra
    // integers. Without bit 7 the type of the next value decides: an integer belongs to this
    // entry, while a string starts the next keyword.
    if (look.Options & 128) {
      info.Extra1 = reader->ReadInteger();
      info.Extra2 = reader->ReadInteger();
      info.Extra3 = reader->ReadInteger();
    } else if (isIntegerValue(reader->NextValue())) {
      info.Extra1 = reader->ReadInteger();
      info.Extra2 = reader->ReadInteger();
    }
    records_.push_back(std::move(info));
  }
  reader->ReadListEnd();
}

void TKeywordList::writeData(TWriter* writer) {
  writer->WriteListBegin();
  for (const TKeywordInfo& r : records_) {
    writer->WriteWideString(r.Keyword);
    // Bit 7 must be set, or readData would take the entry for the older layout and stop after two
    // of the three extra integers.
    writeLook(writer, {optionByte(r.Options) | 128, r.Style, r.Context, r.Cursor, r.Backgnd, r.Foregnd});
    writer->WriteInteger(r.Extra1);
    writer->WriteInteger(r.Extra2);
    writer->WriteInteger(r.Extra3);
  }
  writer->WriteListEnd();
}

void TKeywordList::LoadFromIniStrings(TStrings* strings) {
  BeginUpdate();
  // Holds preparation back until the loop is done, since AddKeyWord calls changed() for each line.
  // It also covers the early return, so a null argument leaves an empty, prepared list.
  const TScopeExit done([this] { EndUpdate(); });
  records_.clear();
  if (!strings) return;
  UnicodeString key;
  std::vector<AnsiString> numbers;
  for (int i = 0; i < strings->Count(); ++i) {
    if (!splitIniLine(strings->Get(i), key, numbers)) continue;
    const TKeyLook look = iniLook(numbers);
    AddKeyWord(key, optionsOf(look.Options), styleOf(look.Style), look.Context, look.Cursor, look.Backgnd,
               look.Foregnd);
  }
}

void TKeywordList::SaveToIniStrings(TStrings* strings) const {
  // Checks all keys before the target is touched, so a key that cannot be written leaves the
  // caller's strings as they were.
  for (const TKeywordInfo& r : records_) checkIniKey(r.Keyword);
  strings->BeginUpdate();
  const TScopeExit done([strings] { strings->EndUpdate(); });
  strings->Clear();
  for (const TKeywordInfo& r : records_)
    strings->Add(AnsiString(r.Keyword) + Format("=%d,%d,%d,%d,%d,%d,%d,%d,", optionByte(r.Options), r.Style, r.Context,
                                                r.Cursor, r.Backgnd, r.Foregnd, r.Extra1, r.Extra2));
}

// ---- TStartStopKeyList ----------------------------------------------------------------------------

static_assert(sizeof(StartStopInfo) <= 64, "a start/stop record fits its 64-byte stride");

TStartStopKeyList::TStartStopKeyList() : TDynArray2(sizeof(StartStopInfo), 64) { SetCapacity(2); }

// The array holds raw records without destructors, so the text buffers they own have to be
// released here.
TStartStopKeyList::~TStartStopKeyList() { Clear(); }

void TStartStopKeyList::prepareTexts(StartStopInfo* info) {
  // For "begin" and "end" the lengths are 5 and 3: the keys with their zeros fill units 0-9, the
  // stop key starting at 6. The prepared copy starts at 5 + 3 + 2 = 10 and its stop key at 16,
  // where StopMatch() looks.
  char16_t* match = info->Texts + info->StartLen + info->StopLen + 2;
  const int count = info->StartLen + info->StopLen + 2;
  // Copies from the keys as added, not from an earlier prepared copy, so running this again with
  // another routine gives a correct result.
  std::memcpy(match, info->Texts, static_cast<std::size_t>(count) * sizeof(char16_t));
  if (!info->MatchCase()) qdUpperCase(upperCaseType_, match, count);
}

int TStartStopKeyList::AddStartStopKey(const UnicodeString& startKey, const UnicodeString& stopKey,
                                       TWordOptions options, TQuendaFontStyles style, int context, int cursor,
                                       TColor backgnd, TColor foregnd, bool parStop) {
  if (Count() >= MaxPairs) throw EListError("Too many start/stop keys");
  StartStopInfo info{};
  info.StartLen = startKey.Length();
  info.StopLen = stopKey.Length();
  // Room for both copies, in characters: 2 * (5 + 3 + 2) = 20 for "begin" and "end".
  const int size = 2 * (info.StartLen + info.StopLen + 2);
  info.Texts = WideStrAlloc(size);
  WideStrPCopy(info.Texts, startKey);
  WideStrPCopy(info.Texts + info.StartLen + 1, stopKey);
  info.Options = optionByte(options);
  info.Style = static_cast<std::uint8_t>(style & kStyleBits);
  info.Context = context;
  info.Cursor = static_cast<std::int16_t>(cursor);
  info.Backgnd = backgnd;
  info.Foregnd = foregnd;
  info.SsOptions = parStop ? 1 : 0;
  // Has to run before the search below, which compares prepared start keys.
  prepareTexts(&info);

  maxStartLen_ = std::max(maxStartLen_, info.StartLen);
  // A pair with the paragraph stop counts as at least 2 long, so a stop key of one character still
  // raises the maximum to 2.
  maxStopLen_ = std::max(maxStopLen_, parStop ? std::max(info.StopLen, 2) : info.StopLen);
  summary_ |= info.Options & 12;
  if (!info.MatchCase()) summary_ &= ~qdSummaryAllMatchCase;
  info.SameStart = -1;
  // The search runs from the front and the new pair is not in the list yet, so it cannot find
  // itself. If pairs 0, 3 and 7 share a start key, both 3 and 7 point to 0 rather than to each
  // other.
  for (int i = 0; i < Count(); ++i) {
    const StartStopInfo* other = Item(i);
    if (other->Options == info.Options && sameStartKey(*other, info)) {
      info.SameStart = static_cast<std::int16_t>(i);
      break;
    }
  }
  // The separator flags of the new record are still zero, so they must be worked out before
  // matching relies on them.
  prepared_ = false;
  // Stores the record with its Texts pointer; from here on the list owns the buffer and Clear
  // frees it.
  return Add(&info);
}

void TStartStopKeyList::Clear() {
  // The buffers go first, since their pointers are reachable only while the count still covers the
  // records. The upper-case type survives a clear.
  for (int i = 0; i < Count(); ++i) WideStrDispose(Item(i)->Texts);
  SetCount(0);
  SetCapacity(2);
  summary_ = qdSummaryAllMatchCase;
  maxStartLen_ = maxStopLen_ = 0;
  prepared_ = false;
}

void TStartStopKeyList::setUpperCaseType(TqdUpperCase type) {
  if (type == upperCaseType_) return;
  upperCaseType_ = type;
  for (int i = 0; i < Count(); ++i) {
    StartStopInfo* info = Item(i);
    // Pairs below i already carry texts from the new routine, so the comparison is like with like.
    // Another folding can make start keys equal or different, which is why SameStart is found
    // afresh. Lengths and options do not change, so the maxima and the summary stay valid.
    prepareTexts(info);
    info->SameStart = -1;
    for (int j = 0; j < i; ++j) {
      const StartStopInfo* other = Item(j);
      if (other->Options == info->Options && sameStartKey(*other, *info)) {
        info->SameStart = static_cast<std::int16_t>(j);
        break;
      }
    }
  }
  prepared_ = false;
}

void TStartStopKeyList::DefineProperties(TFiler* filer) {
  TDynArray2::DefineProperties(filer);
  filer->DefineProperty("Keys", TReaderProc(this, &TStartStopKeyList::readData),
                        TWriterProc(this, &TStartStopKeyList::writeData), Count() > 0);
}

// Per pair: the two keys, the options (bit 7: this layout), style, context, cursor and colours,
// two optional integers of the older layout, the paragraph-stop flag, and in this layout two
// integers and one holding SsOptions in its low four bits and Extra3 above them.
void TStartStopKeyList::readData(TReader* reader) {
  reader->ReadListBegin();
  Clear();
  while (!reader->EndOfList()) {
    const UnicodeString startKey = readKeyString(reader);
    const UnicodeString stopKey = readKeyString(reader);
    const TKeyLook look = readLook(reader);
    int extra1 = 0, extra2 = 0, extra3 = 0, ssOptions = 0;
    // The paragraph flag is a boolean, so an integer at this place can only be the optional pair
    // of the older layout.
    if (isIntegerValue(reader->NextValue())) {
      extra1 = reader->ReadInteger();
      extra2 = reader->ReadInteger();
    }
    const bool parStop = reader->ReadBoolean();
    if (look.Options & 128) {
      extra1 = reader->ReadInteger();
      extra2 = reader->ReadInteger();
      const std::int64_t combined = reader->ReadInt64();
      // Undoes the packing of writeData: 53 gives flags 53 & 15 = 5 and Extra3 53 >> 4 = 3.
      // Negative values work too: -11 gives 5 and -1.
      ssOptions = static_cast<int>(combined & 15);
      extra3 = static_cast<std::int32_t>(combined >> 4);
    }
    const int index = AddStartStopKey(startKey, stopKey, optionsOf(look.Options & 127), styleOf(look.Style),
                                      look.Context, look.Cursor, look.Backgnd, look.Foregnd, parStop);
    // AddStartStopKey leaves the extra values zero and knows just the paragraph flag, so the rest
    // is filled in on the stored record.
    StartStopInfo* info = Item(index);
    info->Extra1 = extra1;
    info->Extra2 = extra2;
    info->Extra3 = extra3;
    // The older layout has no flag bits, so the boolean supplies bit 0 there.
    info->SsOptions = static_cast<std::uint8_t>(ssOptions | (parStop ? 1 : 0));
  }
  reader->ReadListEnd();
  prepared_ = false;
}

void TStartStopKeyList::writeData(TWriter* writer) {
  writer->WriteListBegin();
  for (int i = 0; i < Count(); ++i) {
    const StartStopInfo* info = Item(i);
    writer->WriteWideString(info->StartKeyText());
    writer->WriteWideString(info->StopKeyText());
    writeLook(writer, {info->Options | 128, info->Style, info->Context, info->Cursor, info->Backgnd, info->Foregnd});
    writer->WriteBoolean(info->ParStop());
    writer->WriteInteger(info->Extra1);
    writer->WriteInteger(info->Extra2);
    // Widened before the multiplication, as a 32-bit Extra3 times 16 can need 36 bits. Extra3 = 3
    // with flags 5 is stored as 3 * 16 + 5 = 53.
    writer->WriteInteger(static_cast<std::int64_t>(info->Extra3) * 16 + (info->SsOptions & 15));
  }
  writer->WriteListEnd();
}

void TStartStopKeyList::LoadFromIniStrings(TStrings* strings) {
  Clear();
  if (!strings) return;
  UnicodeString keys;
  std::vector<AnsiString> numbers;
  for (int i = 0; i < strings->Count(); ++i) {
    if (!splitIniLine(strings->Get(i), keys, numbers)) continue;
    const std::u16string& units = keys.Units();
    // Only the first bar separates: "a|b|c" is start key "a" and stop key "b|c". Without a bar the
    // whole text is the start key and the stop key is empty.
    const std::size_t bar = units.find(u'|');
    const UnicodeString startKey(bar == std::u16string::npos ? units : units.substr(0, bar));
    const UnicodeString stopKey(bar == std::u16string::npos ? std::u16string() : units.substr(bar + 1));
    const TKeyLook look = iniLook(numbers);
    // Read before the pair is added, so a line lacking this seventh number raises the error
    // without leaving half an entry behind.
    const int ssOptions = iniNumber(numbers, 6);
    const int index = AddStartStopKey(startKey, stopKey, optionsOf(look.Options), styleOf(look.Style), look.Context,
                                      look.Cursor, look.Backgnd, look.Foregnd, (ssOptions & 1) != 0);
    // The call above carried bit 0 alone; this stores the other flag bits as well.
    Item(index)->SsOptions = static_cast<std::uint8_t>(ssOptions & 15);
  }
}

void TStartStopKeyList::SaveToIniStrings(TStrings* strings) const {
  for (int i = 0; i < Count(); ++i) {
    const StartStopInfo* info = Item(i);
    const UnicodeString startKey = info->StartKeyText();
    // Loading splits at the first bar, so one inside a start key would move the border between the
    // keys. A stop key may hold bars.
    if (startKey.View().find(u'|') != std::u16string_view::npos)
      throw EConvertError(u8"A start key holding \"|\" cannot be written as an ini line");
    checkIniKey(startKey);
    checkIniKey(info->StopKeyText());
  }
  strings->BeginUpdate();
  const TScopeExit done([strings] { strings->EndUpdate(); });
  strings->Clear();
  for (int i = 0; i < Count(); ++i) {
    const StartStopInfo* info = Item(i);
    // The options go out without the layout bit, which belongs to the stream form alone.
    strings->Add(AnsiString(info->StartKeyText()) + "|" + AnsiString(info->StopKeyText()) +
                 Format("=%d,%d,%d,%d,%d,%d,%d,%d,%d,", info->Options, info->Style, info->Context, info->Cursor,
                        info->Backgnd, info->Foregnd, info->SsOptions, info->Extra1, info->Extra2));
  }
}
