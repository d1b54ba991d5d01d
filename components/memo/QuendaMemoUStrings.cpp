// The memo's string views, their streams and files, and the form property "Strings".
#include "components/memo/QuendaMemoUStrings.h"

#include "classlib/core/ScopeExit.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Loads 16-bit text (no signature) through the memo's stream loader.
void loadUnits(TQuendaMemoModel* memo, std::u16string_view text) {
  TMemoryStream stream;
  // Each unit is written low byte first, whatever the machine's order: U+0416 becomes 16 04.
  std::string bytes(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  // Writing leaves the position at the end, so it is set back for the loader to find the text.
  stream.SetPosition(0);
  memo->LoadFromStream(&stream);
}

// Reads from the current position to the end, not the whole stream; a position at or past the end
// gives an empty string.
std::string readRest(TStream* stream) {
  const std::int64_t rest = std::max<std::int64_t>(stream->Size() - stream->Position(), 0);
  // ReadBuffer is given an int count, so a longer rest is refused instead of having its size cut.
  if (rest > 0x7FFFFFFF) throw EOutOfMemory("Text too long");
  std::string bytes(static_cast<std::size_t>(rest), '\0');
  if (rest > 0) stream->ReadBuffer(bytes.data(), static_cast<int>(rest));
  return bytes;
}

void writeUnits(TStream* stream, std::u16string_view text) {
  std::string bytes(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

// True when the text survives the trip through code page 1251 unchanged; one character without a
// place there makes it false.
bool isAnsi(std::u16string_view text) { return Cp1251ToUtf16(Utf16ToCp1251(text)) == text; }

}  // namespace

// ---- TQuendaMemoUStrings -----------------------------------------------------------------------

void TQuendaMemoUStrings::Publish(TPublisher<TQuendaMemoUStrings>&) {}
void TQuendaParaStrings::Publish(TPublisher<TQuendaParaStrings>&) {}
void TQuendaLinesStrings::Publish(TPublisher<TQuendaLinesStrings>&) {}

int TQuendaMemoUStrings::AddW(const UnicodeString& s) {
  const int index = Count();
  InsertW(index, s);
  return index;
}

void TQuendaMemoUStrings::SetText(const AnsiString& text) {
  const UnicodeString wide(text);
  memo_->SetTextBuf(wide.c_str());
}

void TQuendaMemoUStrings::SetUpdateState(bool updating) {
  if (updating) memo_->BeginUpdate();
  else memo_->EndUpdate();
}

// Another memo's strings are copied through the memos' own streams, without the code page 1251
// step. This test must come first, because those strings are TStrings too and would otherwise take
// the 8-bit way and lose characters. A null or foreign source falls to the base.
void TQuendaMemoUStrings::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TQuendaMemoUStrings*>(source)) {
    TMemoryStream stream;
    other->Memo()->SaveToStream(&stream);
    stream.SetPosition(0);
    memo_->LoadFromStream(&stream);
    return;
  }
  if (auto* strings = dynamic_cast<TStrings*>(source)) {
    TMemoryStream stream;
    strings->SaveToStream(&stream);
    stream.SetPosition(0);
    LoadFromStream(&stream);
    return;
  }
  TStrings::Assign(source);
}

void TQuendaMemoUStrings::LoadFromStream(TStream* stream) { loadUnits(memo_, Cp1251ToUtf16(readRest(stream))); }

// Writes code page 1251, so characters outside it are lost; SaveToStreamW keeps them.
void TQuendaMemoUStrings::SaveToStream(TStream* stream) const {
  const std::string bytes = Utf16ToCp1251(memo_->GetTextContent().Units());
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

void TQuendaMemoUStrings::LoadFromStreamW(TStream* stream) { memo_->LoadFromStream(stream); }

// No signature is written here; SaveToFileWithSig puts one in front itself.
void TQuendaMemoUStrings::SaveToStreamW(TStream* stream) const { writeUnits(stream, memo_->GetTextContent().Units()); }

void TQuendaMemoUStrings::LoadFromFileW(const AnsiString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStreamW(&file);
}

void TQuendaMemoUStrings::SaveToFileW(const AnsiString& fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStreamW(&file);
}

void TQuendaMemoUStrings::LoadFromFileAuto(const AnsiString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStreamAuto(&file);
}

// Chooses the encoding by the first two bytes from the current position: FF FE is 16-bit text, FE
// FF the same with swapped bytes, anything else, or fewer than two bytes, code page 1251.
void TQuendaMemoUStrings::LoadFromStreamAuto(TStream* stream) {
  const std::int64_t start = stream->Position();
  if (stream->Size() - start >= 2) {
    unsigned char signature[2] = {};
    stream->ReadBuffer(signature, 2);
    if (signature[0] == 0xFF && signature[1] == 0xFE) {
      LoadFromStreamW(stream);
      return;
    }
    if (signature[0] == 0xFE && signature[1] == 0xFF) {
      std::string bytes = readRest(stream);
      // Drops an odd last byte, 5 bytes becoming 4; the swap below would otherwise reach past the
      // end of the string.
      bytes.resize(bytes.size() & ~std::size_t{1});
      // The pair 04 16 becomes 16 04, which is U+0416 in the order the loader reads.
      for (std::size_t i = 0; i < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
      TStringStream swapped{AnsiString(bytes)};
      LoadFromStreamW(&swapped);
      return;
    }
    // The two bytes were no signature but text, so they are given back before the 8-bit load.
    stream->SetPosition(start);
  }
  LoadFromStream(stream);
}

void TQuendaMemoUStrings::SaveToFileWithSig(const AnsiString& fileName) const {
  TFileStream file(fileName, fmCreate);
  // The signature LoadFromStreamAuto recognises, so a file saved here is loaded back as 16-bit
  // text.
  const unsigned char signature[2] = {0xFF, 0xFE};
  file.WriteBuffer(signature, 2);
  SaveToStreamW(&file);
}

void TQuendaMemoUStrings::DefineProperties(TFiler* filer) {
  // The last argument says whether there is anything to store: an empty memo writes no "Strings"
  // property.
  filer->DefineProperty("Strings", TReaderProc(this, &TQuendaMemoUStrings::ReadData),
                        TWriterProc(this, &TQuendaMemoUStrings::WriteData), memo_->CharCount() > 0);
}

// Paragraphs are collected with a running index (leading empty ones stay) and loaded at once; a
// paragraph ends at a 0 as a 0-terminated paragraph buffer does.
void TQuendaMemoUStrings::ReadData(TReader* reader) {
  std::u16string text, pending;
  bool first = true;
  auto finish = [&] {
    const std::size_t nul = pending.find(char16_t{0});
    if (nul != std::u16string::npos) pending.resize(nul);
    // The break goes before each paragraph but the first. Testing first, not whether text is
    // empty, keeps leading empty ones: the items "" and "a" give "\r\na".
    if (!first) text += u"\r\n";
    text += pending;
    pending.clear();
    first = false;
  };
  bool continuing = false;
  reader->ReadListBegin();
  while (!reader->EndOfList()) {
    const TValueType kind = reader->NextValue();
    const bool wide = kind == vaWString || kind == vaUTF8String;
    std::u16string item = reader->ReadWideString().Units();
    // An 8-bit item ending in character 5 goes on in the next item: "ab" with a 5 behind it, then
    // "cd", make the one paragraph "abcd". In a wide item a final 5 is plain text.
    if (!wide && !item.empty() && item.back() == 5) {
      item.pop_back();
      pending += item;
      continuing = true;
      continue;
    }
    pending += item;
    continuing = false;
    finish();
  }
  reader->ReadListEnd();
  // A list that stops after a continued item still yields its paragraph.
  if (continuing) finish();
  memo_->BeginUpdate();
  // Ends the update even when the load throws, so the memo is not left locked.
  const TScopeExit end([this] { memo_->EndUpdate(); });
  memo_->Clear();
  loadUnits(memo_, text);
}

void TQuendaMemoUStrings::WriteData(TWriter* writer) {
  writer->WriteListBegin();
  for (int p = 0; p < memo_->ParCount(); ++p) {
    const UnicodeString text = memo_->getParString(p);
    const std::u16string& units = text.Units();
    // An 8-bit item with a final 5 would be read as continued. Such a paragraph gets a second 5
    // and an empty item after it: ReadData removes one 5, joins the empty item and has the
    // paragraph as it was. Text outside code page 1251 needs none of this, as it is read as a wide
    // item.
    if (!units.empty() && units.back() == 5 && isAnsi(units)) {
      writer->WriteWideString(text + UnicodeString(u"\x05"));
      writer->WriteWideString(UnicodeString());
    } else {
      writer->WriteWideString(text);
    }
  }
  writer->WriteListEnd();
}

// ---- TQuendaParaStrings ------------------------------------------------------------------------

int TQuendaParaStrings::Count() const {
  TQuendaMemoModel* memo = Memo();
  const int count = memo->ParCount();
  // An empty last paragraph is not counted: "a\r\nb\r\n" has three paragraphs but counts 2, and an
  // empty memo with its single empty paragraph counts 0.
  return GetParLength(memo->Paragraphs()->getParPointers(count - 1)) == 0 ? count - 1 : count;
}

int TQuendaParaStrings::AddW(const UnicodeString& s) {
  TQuendaMemoModel* memo = Memo();
  const int last = memo->ParCount() - 1;
  // An empty last paragraph is filled and closed with a break, which leaves a new empty one for
  // the next call: adding "a" to an empty memo gives "a\r\n" and returns 0.
  if (GetParLength(memo->Paragraphs()->getParPointers(last)) != 0) memo->setParString(last + 1, s);
  else memo->setParString(last, s + UnicodeString(u"\r\n"));
  return Count() - 1;
}

void TQuendaParaStrings::InsertW(int index, const UnicodeString& s) {
  TQuendaMemoModel* memo = Memo();
  if (index < 0) return;
  if (index >= memo->ParCount()) {
    // An empty selection at the end makes setSelText a pure insertion. Here the break goes before
    // s, to close the paragraph that was last; in the other branch it follows s.
    memo->Select(memo->CharCount(), memo->CharCount());
    memo->setSelText(UnicodeString(u"\r\n") + s);
  } else {
    const int start = memo->getParsOffset(index);
    memo->Select(start, start);
    memo->setSelText(s + UnicodeString(u"\r\n"));
  }
}

void TQuendaParaStrings::Delete(int index) {
  TQuendaMemoModel* memo = Memo();
  if (index < 0 || index >= memo->ParCount()) return;
  const int start = memo->getParsOffset(index);
  // Stopping at the next paragraph's start takes the break along. The last paragraph has none
  // behind it: deleting index 1 of "a\r\nb" leaves "a\r\n", which Count reports as 1.
  const int stop = index + 1 < memo->ParCount() ? memo->getParsOffset(index + 1) : memo->CharCount();
  memo->Select(start, stop);
  memo->ClearSelection();
}

// ---- TQuendaLinesStrings -----------------------------------------------------------------------

TQuendaLinesStrings::~TQuendaLinesStrings() = default;

// Turns a display line into text offsets for the other methods. The index must be valid, as the
// callers ensure, and the navigator is made on first use and kept.
void TQuendaLinesStrings::lineRange(int index, int& start, int& stop, bool& endsParagraph) const {
  TQuendaMemoModel* memo = Memo();
  if (!nav_) {
    nav_ = std::make_unique<TQuendaNavigatorU>(nullptr);
    nav_->SetMemo(memo);
  }
  memo->getTotalLineCount();  // formats what is pending first
  // The text may have changed since the last call, so the kept navigator must drop what it
  // remembers before it moves.
  nav_->Invalidate();
  nav_->SetPos(0);
  nav_->SetLineNb(index);
  const ParInfo* par = nav_->GetPar();
  LineInfo scratch;
  const LineInfo& line = GetParLine(par, nav_->GetParLine(), scratch);
  // Line bounds count from the paragraph's start: at position 25 with offset 5 the paragraph
  // starts at 20, so a line from 10 to 18 covers 30 to 38.
  const int parStart = nav_->Pos() - nav_->GetOffset();
  const int length = GetParLength(par);
  start = parStart + std::clamp(line.Start, 0, length);
  stop = parStart + std::clamp(line.Stop, line.Start, length);
  endsParagraph = line.Stop >= length;
}

int TQuendaLinesStrings::Count() const {
  const int lines = Memo()->getTotalLineCount();
  int start = 0, stop = 0;
  bool ends = false;
  lineRange(lines - 1, start, stop, ends);
  // As in the paragraph view, an empty last line is not counted.
  return start == stop ? lines - 1 : lines;
}

void TQuendaLinesStrings::SetItemsW(int index, const UnicodeString& s) {
  if (index < 0 || index >= Memo()->getTotalLineCount()) return;
  int start = 0, stop = 0;
  bool ends = false;
  lineRange(index, start, stop, ends);
  // The range holds no paragraph break, so replacing a line keeps the break behind it. The new
  // text may wrap differently and shift the lines below.
  Memo()->Select(start, stop);
  Memo()->setSelText(s);
}

void TQuendaLinesStrings::InsertW(int index, const UnicodeString& s) {
  TQuendaMemoModel* memo = Memo();
  if (index < 0) return;
  if (index >= memo->getTotalLineCount()) {
    memo->Select(memo->CharCount(), memo->CharCount());
    memo->setSelText(UnicodeString(u"\r\n") + s);
    return;
  }
  int start = 0, stop = 0;
  bool ends = false;
  lineRange(index, start, stop, ends);
  memo->Select(start, start);
  memo->setSelText(s + UnicodeString(u"\r\n"));
}

int TQuendaLinesStrings::AddW(const UnicodeString& s) {
  TQuendaMemoModel* memo = Memo();
  const int last = memo->ParCount() - 1;
  if (GetParLength(memo->Paragraphs()->getParPointers(last)) != 0) memo->setParString(last + 1, s);
  else memo->setParString(last, s + UnicodeString(u"\r\n"));
  // Unlike the paragraph view's AddW, this one moves the caret to the end of the text.
  memo->setSelStart(memo->CharCount());
  return memo->getTotalLineCount() - 1;
}

void TQuendaLinesStrings::Delete(int index) {
  TQuendaMemoModel* memo = Memo();
  const int lines = memo->getTotalLineCount();
  if (index < 0 || index >= lines) return;
  int start = 0, stop = 0;
  bool ends = false;
  lineRange(index, start, stop, ends);
  if (ends && index < lines - 1) stop = std::min(stop + 2, memo->CharCount());
  memo->Select(start, stop);
  memo->ClearSelection();
}
