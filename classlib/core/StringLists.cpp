// TStrings and TStringList.
#include "classlib/core/Classes.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"

#include <algorithm>

// ---- TStrings ----------------------------------------------------------------------------------

void TStrings::Error(const char* message, int index) const { throw EStringListError(Format(message, index)); }

// Replaces a line by deleting and reinserting it. The object is read first because Delete takes it
// away with the line, and the update bracket turns the two steps into one change.
void TStrings::Put(int index, const AnsiString& s) {
  TObject* object = GetObject(index);
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  Delete(index);
  InsertObject(index, s, object);
}

// The base stores no objects: GetObject gives null and PutObject drops its argument, so a
// descendant that keeps only text need not define either.
TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

// The index is taken before Insert, because the old count is the position the new line gets: in a
// list of 3 lines it returns 3.
int TStrings::Add(const AnsiString& s) {
  const int index = Count();
  Insert(index, s);
  return index;
}

// The object goes to the index that Add reports, so it follows the line wherever Add put it.
int TStrings::AddObject(const AnsiString& s, TObject* object) {
  const int index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

// Existing lines stay. Each added line carries its object pointer along; the object itself is not
// copied.
void TStrings::AddStrings(TStrings* strings) {
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  for (int i = 0; i < strings->Count(); ++i) AddObject(strings->Get(i), strings->GetObject(i));
}

// The default rule for IndexOf and IndexOfName: case is folded, so "Name" and "NAME" are equal.
int TStrings::CompareStrings(const AnsiString& a, const AnsiString& b) const { return AnsiCompareText(a, b); }

int TStrings::IndexOf(const AnsiString& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const AnsiString& name) const {
  for (int i = 0; i < Count(); ++i) {
    const AnsiString line = Get(i);
    const int at = line.Pos(AnsiString(nameValueSeparator_));
    // Pos gives 0 when there is no separator, so such a line never matches. With '=' as separator,
    // "Width=10" has at = 6 and SubString(1, 5) yields "Width".
    if (at > 0 && CompareStrings(line.SubString(1, at - 1), name) == 0) return i;
  }
  return -1;
}

// Compares pointers, so a search for null finds the first line without an object.
int TStrings::IndexOfObject(TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

void TStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  // The first line and its object are saved before Put overwrites them. Put changes only the text
  // and keeps the object at its index, which is why the objects are then swapped explicitly.
  const AnsiString s1 = Get(index1);
  TObject* o1 = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, s1);
  PutObject(index2, o1);
}

// newIndex counts positions after the line has been taken out: moving 0 to 2 in a, b, c gives b,
// c, a.
void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  const AnsiString s = Get(curIndex);
  TObject* object = GetObject(curIndex);
  Delete(curIndex);
  InsertObject(newIndex, s, object);
}

// The text is compared exactly, without CompareStrings, so case matters here even where IndexOf
// ignores it. Objects and the separator are not compared.
bool TStrings::Equals(TStrings* strings) const {
  if (Count() != strings->Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != strings->Get(i)) return false;
  return true;
}

AnsiString TStrings::Names(int index) const {
  const AnsiString line = Get(index);
  const int at = line.Pos(AnsiString(nameValueSeparator_));
  return at > 0 ? line.SubString(1, at - 1) : AnsiString();
}

AnsiString TStrings::ValueFromIndex(int index) const {
  const AnsiString line = Get(index);
  const int at = line.Pos(AnsiString(nameValueSeparator_));
  // The count may exceed what is left, since SubString clamps it: for "Width=10", SubString(7, 8)
  // gives "10". Only the first separator splits the line, so "a=b=c" has the value "b=c".
  return at > 0 ? line.SubString(at + 1, line.Length()) : AnsiString();
}

// An absent name and a name with nothing after the separator both give an empty string;
// IndexOfName tells them apart.
AnsiString TStrings::Values(const AnsiString& name) const {
  const int index = IndexOfName(name);
  return index >= 0 ? ValueFromIndex(index) : AnsiString();
}

void TStrings::SetValues(const AnsiString& name, const AnsiString& value) {
  const int index = IndexOfName(name);
  // Setting an empty value removes the line, and does nothing when the name is absent.
  if (value.IsEmpty()) {
    if (index >= 0) Delete(index);
    return;
  }
  const AnsiString line = name + nameValueSeparator_ + value;
  if (index >= 0) Put(index, line);
  else Add(line);
}

// The last line gets a line break too: lines a and b give "a\r\nb\r\n", which SetText reads back
// as two lines.
AnsiString TStrings::Text() const {
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    out += Get(i).View();
    out += "\r\n";
  }
  return AnsiString(std::move(out));
}

void TStrings::SetText(const AnsiString& text) {
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  Clear();
  std::string_view v = text.View();
  std::size_t start = 0;
  // A break at the very end opens no further line, while "a\n\nb" gives three lines with an empty
  // one in the middle.
  while (start < v.size()) {
    std::size_t end = v.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = v.size();
    Add(AnsiString(std::string(v.substr(start, end - start))));
    // CR LF counts as one break; without this step the LF would add an empty line. A lone CR or LF
    // also ends a line.
    if (end < v.size() && v[end] == '\r' && end + 1 < v.size() && v[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

AnsiString TStrings::CommaText() const {
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) out += ',';
    const AnsiString s = Get(i);
    // An empty line is written as two quotes. Otherwise a list holding one empty line would give
    // the same text as an empty list.
    bool quote = s.IsEmpty();
    for (char c : s.View())
      if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',') quote = true;
    // The temporary made by AnsiQuotedStr lives until the end of this statement, so its view can
    // be appended here but not kept.
    out += quote ? AnsiQuotedStr(s, '"').View() : s.View();
  }
  return AnsiString(std::move(out));
}

// Outside quotes, blanks separate items just as commas do: a b,"c d" gives the three lines a, b
// and c d.
void TStrings::SetCommaText(const AnsiString& text) {
  std::string_view v = text.View();
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  Clear();
  std::size_t i = 0;
  while (i < v.size() && blank(v[i])) ++i;
  while (i < v.size()) {
    std::string item;
    if (v[i] == '"') {
      ++i;
      while (i < v.size()) {
        if (v[i] == '"') {
          // A doubled quote stands for one quote character and does not end the item. A quoted
          // item with no closing quote runs to the end of the text.
          if (i + 1 < v.size() && v[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += v[i++];
      }
    } else {
      while (i < v.size() && v[i] != ',' && !blank(v[i])) item += v[i++];
    }
    Add(AnsiString(std::move(item)));
    while (i < v.size() && blank(v[i])) ++i;
    if (i < v.size() && v[i] == ',') {
      ++i;
      // A comma as the last character still announces an item, which the loop would not reach:
      // "a," gives a and an empty line.
      if (i == v.size()) Add(AnsiString());
      while (i < v.size() && blank(v[i])) ++i;
    }
  }
}

// Blocks nest; only the outermost one calls SetUpdateState.
void TStrings::BeginUpdate() {
  if (updateCount_++ == 0) SetUpdateState(true);
}

// The count is back at zero before SetUpdateState runs, so TStringList::Changed, which tests it,
// lets OnChange through once for the whole block. A call without a matching BeginUpdate is
// ignored.
void TStrings::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

void TStrings::LoadFromStream(TStream* stream) {
  // Reads from the current position to the end, not from the start. A position past the end counts
  // as no bytes, which empties the list.
  const std::int64_t size = stream->Size() - stream->Position();
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), '\0');
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
  // The list is cleared only inside SetText, after the read has succeeded, so a failed read leaves
  // the old lines in place.
  SetText(AnsiString(std::move(bytes)));
}

void TStrings::SaveToStream(TStream* stream) const {
  const AnsiString text = Text();
  stream->WriteBuffer(text.data(), text.Length());
}

void TStrings::LoadFromFile(const AnsiString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  // Only a failed read is reworded to name the file. The file is opened outside the try, so an
  // error in opening passes through unchanged.
  try {
    LoadFromStream(&file);
  } catch (const EReadError&) {
    throw EReadError("Cannot read file \"" + fileName + "\"");
  }
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
  TMemoryStream bytes;
  SaveToStream(&bytes);
  // The view points into the memory stream's buffer, so bytes must outlive the write.
  const std::string_view text(static_cast<const char*>(bytes.Memory()), static_cast<std::size_t>(bytes.Size()));
  WriteFileAtomically(fileName, text);
}

void TStrings::Assign(TPersistent* source) {
  if (auto* strings = dynamic_cast<TStrings*>(source)) {
    BeginUpdate();
    const TScopeExit endUpdate([&] { EndUpdate(); });
    Clear();
    // The separator comes along so that Names and Values split the copied lines as the source did.
    nameValueSeparator_ = strings->nameValueSeparator_;
    AddStrings(strings);
    return;
  }
  TPersistent::Assign(source);
}

// A list in a form file: Items.Strings = ('a' 'b').
void TStrings::DefineProperties(TFiler* filer) {
  filer->DefineProperty(
      "Strings", TReaderProc::FromFunction([this](TReader* reader) {
        reader->ReadListBegin();
        {
          // The inner block ends the update before the end mark is read, and the guard also ends
          // it when ReadString raises.
          BeginUpdate();
          const TScopeExit endUpdate([&] { EndUpdate(); });
          Clear();
          while (!reader->EndOfList()) Add(reader->ReadString());
        }
        reader->ReadListEnd();
      }),
      TWriterProc::FromFunction([this](TWriter* writer) {
        writer->WriteListBegin();
        for (int i = 0; i < Count(); ++i) writer->WriteString(Get(i));
        writer->WriteListEnd();
      }),
      Count() > 0);
}

// ---- TStringList -------------------------------------------------------------------------------

TStringList::~TStringList() {
  // The handlers are dropped first, so nothing in the rest of the destruction can call out with a
  // list that is going away.
  OnChange = nullptr;
  OnChanging = nullptr;
}

// Error throws, so code after this call can rely on an index in 0..Count()-1.
void TStringList::checkIndex(int index) const {
  if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
}

// Runs before the items are touched: a handler sees the old content, and an exception from it
// leaves the list as it was.
void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) Changing();
  else Changed();
}

// Find, Sort and IndexOf share this one rule; the binary search works only if the items were
// ordered by the same comparison.
int TStringList::CompareStrings(const AnsiString& a, const AnsiString& b) const {
  return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

AnsiString TStringList::Get(int index) const {
  checkIndex(index);
  return items_[static_cast<std::size_t>(index)].text;
}

void TStringList::Put(int index, const AnsiString& s) {
  // New text in place could break the order that Find depends on, so a sorted list refuses it.
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  checkIndex(index);
  Changing();
  items_[static_cast<std::size_t>(index)].text = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  checkIndex(index);
  return items_[static_cast<std::size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object) {
  checkIndex(index);
  Changing();
  items_[static_cast<std::size_t>(index)].object = object;
  Changed();
}

// Does not check the index. Insert checks it beforehand, and AddObject takes it from Count() or
// Find.
void TStringList::insertItem(int index, const AnsiString& s, TObject* object) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, object});
  Changed();
}

void TStringList::Insert(int index, const AnsiString& s) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
  insertItem(index, s, nullptr);
}

int TStringList::Add(const AnsiString& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const AnsiString& s, TObject* object) {
  // An unsorted list appends and never looks at duplicates_.
  int index = Count();
  if (sorted_) {
    // Find sets index even when it fails, to the place where s belongs. With dupIgnore the
    // existing line's index is returned and the passed object is not stored; where duplicates are
    // accepted, the new line goes before its equals.
    if (Find(s, index)) {
      if (duplicates_ == dupIgnore) return index;
      if (duplicates_ == dupError) throw EStringListError("String list does not allow duplicates");
    }
  }
  insertItem(index, s, object);
  return index;
}

void TStringList::Delete(int index) {
  checkIndex(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list raises no events.
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  checkIndex(index1);
  checkIndex(index2);
  Changing();
  std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
  Changed();
}

int TStringList::IndexOf(const AnsiString& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  int index = 0;
  return Find(s, index) ? index : -1;
}

bool TStringList::Find(const AnsiString& s, int& index) const {
  // The first of equal strings, so that duplicates are found in order.
  int lo = 0, hi = Count() - 1;
  bool found = false;
  // Items before lo are less than s, and items after hi are not less. An equal item also moves hi
  // down, so the search goes on to the first of them: for b in a, b, b, c it ends with index 1.
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = CompareStrings(items_[static_cast<std::size_t>(mid)].text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  index = lo;
  return found;
}

void TStringList::Sort() {
  CustomSort([](TStringList* list, int a, int b) {
    return list->CompareStrings(list->items_[static_cast<std::size_t>(a)].text, list->items_[static_cast<std::size_t>(b)].text);
  });
}

void TStringList::CustomSort(TStringListSortCompare compare) {
  if (Count() < 2) return;
  Changing();
  // Sort a permutation with the caller's index comparison, then apply it.
  std::vector<int> order(items_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // The items stay in place while the indexes are sorted, so compare keeps seeing the same line
  // under the same number. The stable sort keeps equal lines in their former order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (int i : order) sorted.push_back(std::move(items_[static_cast<std::size_t>(i)]));
  items_ = std::move(sorted);
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted_ == sorted) return;
  // sorted_ is set only after the sort, so an exception in it leaves the list marked unsorted.
  // Switching sorting off keeps the present order.
  if (sorted) Sort();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive_ == caseSensitive) return;
  caseSensitive_ = caseSensitive;
  // The items are still in the order of the old rule; without a new sort Find would search them
  // with a comparison they do not follow.
  if (sorted_) Sort();
}
