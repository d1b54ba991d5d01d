// The memo's string views: TQuendaMemoUStrings (the base: the whole text, streams and files, and
// the form property "Strings"), TQuendaParaStrings (one item per paragraph) and
// TQuendaLinesStrings (one item per display line). They hold no text: every change goes to the
// memo, mostly by selecting and replacing, so undo, formatting and highlighting run as for typing.
// 8-bit strings are Windows-1251.
//
// The form property "Strings" is a list of one string per paragraph. The form text tells 8-bit
// items from wide ones by their content (an item whose characters all have a Windows-1251 byte is
// 8-bit); an 8-bit item whose last character is 5 continues in the next item, the 5 dropped. So a
// paragraph that is 8-bit and ends in 5 is written with one 5 more and followed by an empty item:
// it reads back whole.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/TypInfo.h"
#include "components/memo/QuendaMemoModel.h"

#include <memory>

class TQuendaMemoUStrings : public TStrings {
  KESTRUM_CLASS(TQuendaMemoUStrings, TStrings)

public:
  explicit TQuendaMemoUStrings(TQuendaMemoModel* memo) : memo_(memo) {}
  TQuendaMemoModel* Memo() const { return memo_; }

  virtual UnicodeString GetItemsW(int index) const = 0;
  virtual void SetItemsW(int index, const UnicodeString& s) = 0;
  virtual void InsertW(int index, const UnicodeString& s) = 0;
  virtual int AddW(const UnicodeString& s);

  AnsiString Get(int index) const override { return AnsiString(GetItemsW(index)); }
  void Put(int index, const AnsiString& s) override { SetItemsW(index, UnicodeString(s)); }
  void Insert(int index, const AnsiString& s) override { InsertW(index, UnicodeString(s)); }
  int Add(const AnsiString& s) override { return AddW(UnicodeString(s)); }
  void Clear() override { memo_->Clear(); }
  AnsiString Text() const override { return AnsiString(memo_->GetTextContent()); }
  void SetText(const AnsiString& text) override;

  // From another memo's view: the text with its codes through the memo stream; from any other
  // string list: its 8-bit text.
  void Assign(TPersistent* source) override;
  void DefineProperties(TFiler* filer) override;

  // 8-bit text from the stream's position to its end / the 8-bit text.
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) const override;
  // 16-bit little-endian text without signature.
  void LoadFromStreamW(TStream* stream);
  void SaveToStreamW(TStream* stream) const;
  void LoadFromFileW(const AnsiString& fileName);
  void SaveToFileW(const AnsiString& fileName) const;
  // After the bytes FF FE the file is 16-bit little-endian, after FE FF 16-bit big-endian (an odd
  // last byte is ignored; a file of only the signature is empty); any other file is 8-bit.
  void LoadFromFileAuto(const AnsiString& fileName);
  // The same from a stream's position to its end.
  void LoadFromStreamAuto(TStream* stream);
  // The bytes FF FE, then the 16-bit little-endian text.
  void SaveToFileWithSig(const AnsiString& fileName) const;

  // The property "Strings": its value read from a form (the memo cleared first) and written.
  void ReadData(TReader* reader);
  void WriteData(TWriter* writer);

protected:
  void SetUpdateState(bool updating) override;

private:
  TQuendaMemoModel* memo_;
};

class TQuendaParaStrings : public TQuendaMemoUStrings {
  KESTRUM_CLASS(TQuendaParaStrings, TQuendaMemoUStrings)

public:
  using TQuendaMemoUStrings::TQuendaMemoUStrings;

  // The paragraphs, less the last one when it is empty.
  int Count() const override;
  UnicodeString GetItemsW(int index) const override { return Memo()->getParString(index); }
  void SetItemsW(int index, const UnicodeString& s) override { Memo()->setParString(index, s); }
  void InsertW(int index, const UnicodeString& s) override;
  // Fills an empty last paragraph (leaving a new empty one) or adds one after it.
  int AddW(const UnicodeString& s) override;
  // The paragraph with its following break.
  void Delete(int index) override;
};

class TQuendaLinesStrings : public TQuendaMemoUStrings {
  KESTRUM_CLASS(TQuendaLinesStrings, TQuendaMemoUStrings)

public:
  using TQuendaMemoUStrings::TQuendaMemoUStrings;
  ~TQuendaLinesStrings() override;

  // The display lines, less the last one when it is empty.
  int Count() const override;
  UnicodeString GetItemsW(int index) const override { return Memo()->getLineString(index); }
  // Indices at or beyond the count are ignored by SetItemsW and Delete.
  void SetItemsW(int index, const UnicodeString& s) override;
  void InsertW(int index, const UnicodeString& s) override;
  int AddW(const UnicodeString& s) override;
  void Delete(int index) override;

private:
  // The positions of display line index's start and end (its paragraph's end when it ends it).
  void lineRange(int index, int& start, int& stop, bool& endsParagraph) const;
  mutable std::unique_ptr<TQuendaNavigatorU> nav_;
};
