// INI files: the document of lines, and TIniFile and TMemIniFile over it.
#include "classlib/core/IniFiles.h"

#include "classlib/core/ScopeExit.h"

#include <algorithm>

namespace {

// Splits INI text into classified lines, finds entries through an index by folded name, changes
// single lines and joins them again. TTextIniFile sends each operation to the TIniDocument it gets
// from Document and calls Changed when the text differs afterwards. For TIniFile, Document rereads
// the file and Changed writes it at once; for TMemIniFile both stay in memory until UpdateFile.
// The index holds positions in lines_, so a change that moves lines has to be followed by a
// reindex.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Blanks are the bytes 0 to 32, compared as unsigned so that Cyrillic bytes from 128 up are kept.
// The result points into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Stored names and names asked for both go through here, which is what makes lookups ignore case
// and outer blanks: " Size " becomes SIZE.
std::string folded(std::string_view name) {
  std::string f(trimmed(name));
  for (char& c : f) c = Cp1251Upper(c);
  return f;
}

bool isQuote(char c) { return c == '"' || c == '\''; }

// A value as read: trimmed, without one pair of matching quotes around it.
std::string_view decodedValue(std::string_view raw) {
  std::string_view v = trimmed(raw);
  // Needs two characters, so a lone quote stays. Only the outer pair goes, and quotes of two
  // different sorts are left as they are.
  if (v.size() >= 2 && isQuote(v.front()) && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

// The text that reads back as value: quoted when trimming or unquoting would change it.
std::string encodedValue(std::string_view value) {
  // The counterpart of decodedValue: 'a' with its quotes is written as "'a'", and reading takes
  // off only the outer pair. A quote in the middle or at one end needs nothing, and an empty value
  // is written as nothing after the equals sign.
  const bool quote = !value.empty() && (isBlank(value.front()) || isBlank(value.back()) ||
                                        (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front()));
  return quote ? "\"" + std::string(value) + "\"" : std::string(value);
}

// The length 3 is given because the zero byte would otherwise end the set of characters.
bool fitsOnOneLine(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

[[noreturn]] void refuse(const char* what, const AnsiString& text) {
  throw EIniFileException(Format("Cannot store %s \"%s\" in an INI file", what, text));
}

// Tests the trimmed name but reports the text as given. A ] inside the name would end the header
// early: [a]b] reads back as section a.
void checkSection(std::string_view name, const AnsiString& given) {
  if (name.empty() || !fitsOnOneLine(name) || name.find(']') != std::string_view::npos) refuse("the section name", given);
}

void checkKey(std::string_view name, const AnsiString& given) {
  // Each refused form would read back as something else: = would cut the key short, ; would make
  // the line a comment, and [ would keep it from being an entry.
  if (name.empty() || !fitsOnOneLine(name) || name.find('=') != std::string_view::npos || name.front() == ';' ||
      name.front() == '[')
    refuse("the key", given);
}

// Missing and Unreadable both leave no bytes, but only a missing file may be written over as if it
// were empty.
enum class FileState { Read, Missing, Unreadable };

// Reads the whole file; error is the system's reason when it exists but cannot be read.
FileState readWholeFile(const AnsiString& fileName, std::string& bytes, int& error) {
  bytes.clear();
  error = 0;
  // Other programs may keep the file open, and go on writing it, during the read.
  const THandle handle = FileOpen(fileName, fmOpenRead | fmShareDenyNone);
  if (handle == InvalidHandle) {
    // Taken at once, before the existence tests below can change the system's last error.
    error = LastOSError();
    // A directory of that name counts as unreadable, not as missing.
    return FileExists(fileName) || DirectoryExists(fileName) ? FileState::Unreadable : FileState::Missing;
  }
  char buffer[16384];
  int n;
  while ((n = FileRead(handle, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
  // Fetched before FileClose, which could replace it.
  if (n < 0) error = LastOSError();
  FileClose(handle);
  if (n < 0) {
    // Drops the part already read, so that a piece of a file is not taken for its whole content.
    bytes.clear();
    return FileState::Unreadable;
  }
  return FileState::Read;
}

AnsiString reasonText(const AnsiString& fileName, const char* action, int error) {
  return "Cannot " + AnsiString(action) + " file \"" + fileName + "\". " + SysErrorMessage(error);
}

}  // namespace

// ---- TIniDocument ------------------------------------------------------------------------------

TIniDocument::Line TIniDocument::makeLine(std::string text, std::string_view eol) {
  // Starts as Kind::Other; the early returns below leave it so, and such a line is kept in the
  // text but never indexed.
  Line line;
  line.text = std::move(text);
  // Line::eol is a view, and the one passed in may point into a buffer that goes away, so it is
  // mapped to a literal that lasts.
  line.eol = eol == "\r\n" ? "\r\n" : eol == "\n" ? "\n" : eol == "\r" ? "\r" : "";
  const std::string_view v = trimmed(line.text);
  if (v.empty() || v.front() == ';') return line;
  if (v.front() == '[') {
    const std::size_t close = v.find(']');
    if (close != std::string_view::npos) {
      line.kind = Kind::Header;
      // Text after the bracket is ignored for the name but stays in the line: "[ Main ] x" gives
      // MAIN.
      line.folded = folded(v.substr(1, close - 1));
    }
    return line;
  }
  // Searched in the full text and not in the trimmed view, because valueAt is an offset into text.
  // For " Size=10" the sign is at 5 and valueAt is 6.
  const std::size_t equals = line.text.find('=');
  if (equals == std::string::npos) return line;
  line.folded = folded(std::string_view(line.text).substr(0, equals));
  if (line.folded.empty()) return line;
  line.kind = Kind::Entry;
  line.valueAt = equals + 1;
  return line;
}

void TIniDocument::reindex() {
  sections_.clear();
  indexFrom(0);
}

// Expects the lines before first to be indexed already: the section in force is taken from the
// line just before it.
void TIniDocument::indexFrom(std::size_t first) {
  int header = first > 0 ? lines_[first - 1].header : -1;
  SectionIndex* section = header >= 0 ? &sections_.at(lines_[static_cast<std::size_t>(header)].folded) : nullptr;
  for (std::size_t i = first; i < lines_.size(); ++i) {
    Line& line = lines_[i];
    if (line.kind == Kind::Header) {
      header = static_cast<int>(i);
      // A repeated header finds the entry of the first one, so both share one list of keys, while
      // line.header still points to the nearer header. The pointer stays valid as the map grows,
      // since unordered_map does not move its elements.
      section = &sections_.try_emplace(line.folded, SectionIndex{i, {}}).first->second;
    }
    line.header = header;
    // try_emplace leaves an existing key alone, which is how the first entry wins. Before the
    // first header section is null and nothing is indexed.
    if (line.kind == Kind::Entry && section) section->entries.try_emplace(line.folded, i);
  }
}

void TIniDocument::SetText(std::string_view bytes) {
  lines_.clear();
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      // A last line without an end keeps an empty one, so Text gives the same bytes back. Text
      // that does end in a line break gets no extra empty line.
      lines_.push_back(makeLine(std::string(bytes.substr(start)), ""));
      break;
    }
    // CR LF counts as one end: in "a\r\nb" the first line ends at 1 and the next starts at 3.
    const std::size_t eolLength = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
    lines_.push_back(makeLine(std::string(bytes.substr(start, end - start)), bytes.substr(end, eolLength)));
    start = end + eolLength;
  }
  reindex();
}

std::string TIniDocument::Text() const {
  std::size_t size = 0;
  for (const Line& line : lines_) size += line.text.size() + line.eol.size();
  std::string text;
  text.reserve(size);
  for (const Line& line : lines_) text.append(line.text).append(line.eol);
  return text;
}

void TIniDocument::GetLines(TStrings* strings) const {
  strings->BeginUpdate();
  // Ends the update also when Add throws, so the list is not left in its updating state.
  const TScopeExit endUpdate([&] { strings->EndUpdate(); });
  strings->Clear();
  for (const Line& line : lines_) strings->Add(AnsiString(line.text));
}

void TIniDocument::SetLines(TStrings* strings) {
  lines_.clear();
  for (int i = 0; i < strings->Count(); ++i) lines_.push_back(makeLine(strings->Get(i).Bytes(), "\r\n"));
  reindex();
}

bool TIniDocument::inSection(const Line& line, const std::string& foldedSection) const {
  // Compares the header's name, not its position, so lines under a repeated header match too. A
  // header line is in its own section.
  return line.header >= 0 && lines_[static_cast<std::size_t>(line.header)].folded == foldedSection;
}

const TIniDocument::Line* TIniDocument::findEntry(const std::string& foldedSection, const std::string& foldedKey) const {
  const auto section = sections_.find(foldedSection);
  if (section == sections_.end()) return nullptr;
  const auto found = section->second.entries.find(foldedKey);
  // The pointer goes into lines_ and is good only until lines are added or removed.
  return found == section->second.entries.end() ? nullptr : &lines_[found->second];
}

bool TIniDocument::Read(const AnsiString& section, const AnsiString& ident, AnsiString& value) const {
  const Line* line = findEntry(folded(section.View()), folded(ident.View()));
  if (!line) return false;
  value = AnsiString(std::string(decodedValue(std::string_view(line->text).substr(line->valueAt))));
  return true;
}

bool TIniDocument::HasKey(const AnsiString& section, const AnsiString& ident) const {
  return findEntry(folded(section.View()), folded(ident.View())) != nullptr;
}

bool TIniDocument::HasSection(const AnsiString& section) const { return sections_.count(folded(section.View())) > 0; }

bool TIniDocument::Write(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
  const std::string_view sectionName = trimmed(section.View());
  const std::string_view key = trimmed(ident.View());
  // All checks come before the first change, so a refused write leaves the document as it was.
  checkSection(sectionName, section);
  checkKey(key, ident);
  if (!fitsOnOneLine(value.View())) refuse("the value", value);
  const std::string foldedSection = folded(sectionName);
  const std::string encoded = encodedValue(value.View());

  if (const Line* found = findEntry(foldedSection, folded(key))) {
    // findEntry gives a const pointer; its distance from the start of lines_ gives the index for a
    // line that can be changed.
    Line& line = lines_[static_cast<std::size_t>(found - lines_.data())];
    const std::string_view old = std::string_view(line.text).substr(line.valueAt);
    // Compared as read, so writing 10 over "10" in quotes changes nothing and the quotes stay.
    if (decodedValue(old) == value.View()) return false;
    // Keep the blanks after '='; the old value and anything after it go.
    std::size_t start = line.valueAt;
    while (start < line.text.size() && isBlank(line.text[start])) ++start;
    // Nothing but blanks after the sign: the value then goes directly behind it.
    if (start == line.text.size()) start = line.valueAt;
    // "Size = 10" has valueAt 6 and start 7, so writing 20 gives "Size = 20". The key and valueAt
    // do not change, so the index still holds.
    line.text.replace(start, std::string::npos, encoded);
    return true;
  }

  // A new entry goes after the last non-blank line of the section's first appearance; a new
  // section goes at the end.
  std::size_t at = lines_.size();
  std::vector<Line> added;
  const auto header = sections_.find(foldedSection);
  if (header != sections_.end()) {
    const int headerIndex = static_cast<int>(header->second.header);
    at = static_cast<std::size_t>(headerIndex) + 1;
    // Stops at the next header, even one of the same name. With the header at 0, an entry at 1, a
    // blank line at 2 and another header at 3, at becomes 2 and the blank line still separates the
    // sections.
    for (std::size_t i = at; i < lines_.size() && lines_[i].header == headerIndex; ++i)
      if (!trimmed(lines_[i].text).empty()) at = i + 1;
  } else {
    added.push_back(makeLine("[" + std::string(sectionName) + "]", "\r\n"));
  }
  added.push_back(makeLine(std::string(key) + "=" + encoded, "\r\n"));
  // The line before may be the last of a text without a final line end; the new line would
  // otherwise be joined to it.
  if (at > 0 && lines_[at - 1].eol.empty()) lines_[at - 1].eol = "\r\n";
  if (at == lines_.size()) {
    // At the end (the usual case when a file is written section by section): nothing moves.
    lines_.insert(lines_.end(), added.begin(), added.end());
    // The earlier lines kept their places, so only the new ones are indexed.
    indexFrom(at);
  } else {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    // Later lines have moved, and with them the positions held in the index and in Line::header.
    reindex();
  }
  return true;
}

template <class Visit>
void TIniDocument::forEachEntry(const AnsiString& section, Visit visit) const {
  const std::string name = folded(section.View());
  // Goes through the lines and not the index, whose unordered map does not keep the order of the
  // text.
  for (const Line& line : lines_) {
    if (line.kind != Kind::Entry || !inSection(line, name)) continue;
    // The first entry of each key: the one the index holds.
    if (&line == findEntry(name, line.folded)) visit(line);
  }
}

void TIniDocument::Keys(const AnsiString& section, TStrings* strings) const {
  strings->Clear();
  forEachEntry(section, [&](const Line& line) {
    // valueAt - 1 is the place of the equals sign, so this is the key as spelled in the text, not
    // its folded form.
    strings->Add(AnsiString(std::string(trimmed(std::string_view(line.text).substr(0, line.valueAt - 1)))));
  });
}

void TIniDocument::Values(const AnsiString& section, TStrings* strings) const {
  strings->Clear();
  forEachEntry(section, [&](const Line& line) {
    const std::string_view text(line.text);
    // Rebuilt from its parts, so blanks around the sign and outer quotes are gone: Size = "10" is
    // listed as Size=10.
    strings->Add(AnsiString(std::string(trimmed(text.substr(0, line.valueAt - 1))) + "=" +
                            std::string(decodedValue(text.substr(line.valueAt)))));
  });
}

void TIniDocument::Sections(TStrings* strings) const {
  strings->Clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    // Only the header the index holds is listed, so a repeated section appears once, spelled as
    // the first time.
    if (line.kind != Kind::Header || sections_.at(line.folded).header != i) continue;
    const std::string_view v = trimmed(line.text);
    strings->Add(AnsiString(std::string(trimmed(v.substr(1, v.find(']') - 1)))));
  }
}

template <class Doomed>
bool TIniDocument::removeLines(Doomed doomed) {
  // Decided before anything moves: the test looks at the lines' headers by index.
  std::vector<bool> remove(lines_.size());
  bool any = false;
  // Every line is tested, with no early stop, as the marks are needed for all of them.
  for (std::size_t i = 0; i < lines_.size(); ++i) any |= remove[i] = doomed(lines_[i]);
  if (!any) return false;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (remove[i]) continue;
    // Moves the kept lines down over the removed ones in their old order; a line already in place
    // is not moved onto itself.
    if (kept != i) lines_[kept] = std::move(lines_[i]);
    ++kept;
  }
  lines_.resize(kept);
  reindex();
  return true;
}

bool TIniDocument::EraseSection(const AnsiString& section) {
  const std::string name = folded(section.View());
  // The header line belongs to its own section and goes with the entries, comments and blank lines
  // under it.
  return removeLines([&](const Line& line) { return inSection(line, name); });
}

bool TIniDocument::DeleteKey(const AnsiString& section, const AnsiString& ident) {
  const std::string name = folded(section.View());
  const std::string key = folded(ident.View());
  // Removes repeated entries of the key too; otherwise the second one would come into force once
  // the first was gone.
  return removeLines([&](const Line& line) { return line.kind == Kind::Entry && line.folded == key && inSection(line, name); });
}

// ---- TCustomIniFile ----------------------------------------------------------------------------

int TCustomIniFile::ReadInteger(const AnsiString& Section, const AnsiString& Ident, int Default) {
  // A missing key reads as the empty string, which is no number, so it ends in Default just as
  // malformed text does.
  return StrToIntDef(ReadString(Section, Ident, ""), Default);
}

void TCustomIniFile::WriteInteger(const AnsiString& Section, const AnsiString& Ident, int Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default) {
  // Default travels as 1 or 0 through the integer reading, so a stored 2 is true, while a word
  // such as True is no number and gives Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const AnsiString& Section, const AnsiString& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const AnsiString& Section, const AnsiString& Ident, double Default) {
  return StrToFloatDef(ReadString(Section, Ident, ""), Default);
}

void TCustomIniFile::WriteFloat(const AnsiString& Section, const AnsiString& Ident, double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

namespace {

// Gives -1 for a character that is no hexadecimal digit, which the caller takes as a bad value.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int TCustomIniFile::ReadBinaryStream(const AnsiString& Section, const AnsiString& Ident, TStream* Value) {
  const AnsiString text = ReadString(Section, Ident, "");
  const std::string_view digits = text.View();
  // Decoded whole before anything is written, so that a bad value leaves the stream alone.
  std::string bytes(digits.size() / 2, '\0');
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = hexDigit(digits[i]);
    // With an odd number of digits the last one has no partner and fails here, before bytes is
    // indexed past its end.
    const int low = i + 1 < digits.size() ? hexDigit(digits[i + 1]) : -1;
    if (high < 0 || low < 0)
      throw EConvertError("'" + text + "' is not a valid binary value of " + Ident + " in [" + Section + "]");
    // The first digit is the high half: 1A gives 1 * 16 + 10 = 26.
    bytes[i / 2] = static_cast<char>(high << 4 | low);
  }
  if (!bytes.empty()) Value->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  return static_cast<int>(bytes.size());
}

void TCustomIniFile::WriteBinaryStream(const AnsiString& Section, const AnsiString& Ident, TStream* Value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  char buffer[4096];
  int n;
  while ((n = Value->Read(buffer, sizeof buffer)) > 0)
    for (int i = 0; i < n; ++i) {
      // Made unsigned so that bytes from 128 up give indexes 0 to 15 into the digits; a negative
      // char would not.
      const auto b = static_cast<unsigned char>(buffer[i]);
      text += kDigits[b >> 4];
      text += kDigits[b & 15];
    }
  WriteString(Section, Ident, AnsiString(std::move(text)));
}

// Works for any derived class by listing the names and searching them. TTextIniFile overrides this
// and ValueExists with a lookup in the index.
bool TCustomIniFile::SectionExists(const AnsiString& Section) {
  TStringList sections;
  ReadSections(&sections);
  return sections.IndexOf(Section.Trim()) >= 0;
}

bool TCustomIniFile::ValueExists(const AnsiString& Section, const AnsiString& Ident) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.IndexOf(Ident.Trim()) >= 0;
}

// ---- TTextIniFile ------------------------------------------------------------------------------

AnsiString TTextIniFile::ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) {
  AnsiString value;
  // Default stands in for a missing key only; a key with an empty value returns the empty string.
  return Document(false).Read(Section, Ident, value) ? value : Default;
}

void TTextIniFile::WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) {
  // A write that changes nothing does not reach Changed, so TIniFile then leaves the file
  // untouched.
  if (Document(true).Write(Section, Ident, Value)) Changed();
}

void TTextIniFile::ReadSection(const AnsiString& Section, TStrings* Strings) { Document(false).Keys(Section, Strings); }
void TTextIniFile::ReadSections(TStrings* Strings) { Document(false).Sections(Strings); }
void TTextIniFile::ReadSectionValues(const AnsiString& Section, TStrings* Strings) {
  Document(false).Values(Section, Strings);
}
bool TTextIniFile::SectionExists(const AnsiString& Section) { return Document(false).HasSection(Section); }
bool TTextIniFile::ValueExists(const AnsiString& Section, const AnsiString& Ident) {
  return Document(false).HasKey(Section, Ident);
}

void TTextIniFile::EraseSection(const AnsiString& Section) {
  if (Document(true).EraseSection(Section)) Changed();
}

void TTextIniFile::DeleteKey(const AnsiString& Section, const AnsiString& Ident) {
  if (Document(true).DeleteKey(Section, Ident)) Changed();
}

void TTextIniFile::WriteToFile(const std::string& text, bool flushToDisk) {
  try {
    WriteFileAtomically(FileName(), text, flushToDisk);
  } catch (const Exception& e) {
    // Callers get one exception type for a failed write, with the original message.
    throw EIniFileException(e.Message());
  }
}

// ---- TIniFile ----------------------------------------------------------------------------------

TIniDocument& TIniFile::Document(bool forWriting) {
  std::string bytes;
  const FileState state = readWholeFile(FileName(), bytes, readError_);
  // The read also reports an error for a file that does not exist. It is cleared here, or the
  // check below would refuse to create a missing file.
  if (state != FileState::Unreadable) readError_ = 0;
  // The file is read on each call but parsed again only when its bytes differ from those behind
  // document_, or after a failed write cleared loaded_.
  if (!loaded_ || bytes != bytes_) {
    document_.SetText(bytes);
    bytes_ = std::move(bytes);
    loaded_ = true;
  }
  // Never replace a file whose content could not be read: it would be lost.
  if (forWriting && readError_ != 0) throw EIniFileException(reasonText(FileName(), "read", readError_));
  return document_;
}

void TIniFile::Changed() {
  std::string text = document_.Text();
  try {
    // Not flushed to the disk here; unflushed_ records that for UpdateFile.
    WriteToFile(text, false);
  } catch (...) {
    loaded_ = false;  // the document is ahead of the file: read the file again next time
    throw;
  }
  // These are now the bytes of the file, so the next Document call finds them equal and skips the
  // parsing.
  bytes_ = std::move(text);
  unflushed_ = true;
}

void TIniFile::UpdateFile() {
  if (!unflushed_) return;
  // Brings bytes_ up to date first, so a change made by another program since the last write is
  // not undone below. Raises if the file cannot be read.
  Document(true);  // the file as it is now
  WriteToFile(bytes_, true);
  // Cleared only after the write has succeeded, so that after a failure a later call tries again.
  unflushed_ = false;
}

// ---- TMemIniFile -------------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const AnsiString& FileName) : TTextIniFile(FileName) { load(); }

void TMemIniFile::load() {
  std::string bytes;
  int error = 0;
  // The old document is replaced only after a successful read. A missing file gives an empty one.
  if (readWholeFile(FileName(), bytes, error) == FileState::Unreadable)
    throw EFOpenError(reasonText(FileName(), "open", error));
  document_.SetText(bytes);
}

// Writes on each call, also when nothing has changed since loading.
void TMemIniFile::UpdateFile() { WriteToFile(document_.Text(), true); }

// Without Reload the content in memory stays, and the next UpdateFile writes it under the new
// name.
void TMemIniFile::Rename(const AnsiString& FileName, bool Reload) {
  SetFileName(FileName);
  if (Reload) load();
}
