// The memo's two pattern lists: TKeywordList (words styled where they occur) and TStartStopKeyList
// (pairs that open a styled range at a start key and close it at a stop key), with their
// preparation for matching and their persistent forms: the form properties "Strings" and "Keys"
// and one-line-per-entry ini strings.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/Colors.h"
#include "classlib/core/UITypes.h"
#include "components/memo/ParagraphsList.h"
#include "components/memo/QuendaTypes.h"

#include <cstdint>
#include <vector>

// Matching options of a keyword or start/stop pair (one byte as a set).
KESTRUM_ENUM(TWordOption, woMatchCase, woWholeWordsOnly, woFirstParWord, woFirstNonBlank, woStartPar)
using TWordOptions = TSet<TWordOption>;
// Options of a start/stop pair (low four bits).
KESTRUM_ENUM(TssOption, ssoParStop, ssoDelStop, ssoCollapsible)
using TssOptions = TSet<TssOption>;

// Summary flags of a list: bit 0 every entry has woMatchCase (no upper-cased text is needed);
// bit 2 some entry has woFirstParWord; bit 3 some entry has woFirstNonBlank.
inline constexpr int qdSummaryAllMatchCase = 1;

// ---- TKeywordList --------------------------------------------------------------------------------

struct TKeywordInfo {
  TWordOptions Options;
  TQuendaFontStyles Style = 0;  // bits 0-5 (see AttrToExtFontStyles)
  std::int32_t Context = 0;     // a keyword with context 0 is never applied
  std::int16_t Cursor = 0;
  TColor Backgnd = -1;
  TColor Foregnd = -1;
  UnicodeString Keyword;
  UnicodeString MatchText;  // prepared: upper-cased when woMatchCase is off
  std::int32_t Length = 0;
  std::int32_t Extra1 = 0;  // carried by the persistent forms only
  std::int32_t Extra2 = 0;
  std::int32_t Extra3 = 0;
};

// Item i of the string list is the keyword of record i (in Windows-1251 through the TStrings
// interface; the records hold it in UTF-16). Every change prepares the list again unless an
// update is running.
class TKeywordList : public TStrings {
  KESTRUM_CLASS(TKeywordList, TStrings)

public:
  TKeywordList() = default;

  int AddKeyWord(const UnicodeString& keyword, TWordOptions options, TQuendaFontStyles style, int context, int cursor,
                 TColor backgnd, TColor foregnd);

  int Count() const override { return static_cast<int>(records_.size()); }
  AnsiString Get(int index) const override;
  void Put(int index, const AnsiString& s) override;
  // A record with no options or style, context 0, cursor 0 and both colours clNone.
  void Insert(int index, const AnsiString& s) override;
  void Delete(int index) override;
  void Clear() override;
  // From another keyword list: copies of all records; otherwise as TStrings assigns.
  void Assign(TPersistent* source) override;
  // The form property "Strings" (stored when the list is not empty).
  void DefineProperties(TFiler* filer) override;

  const UnicodeString& getKeywords(int index) const { return record(index).Keyword; }
  void setKeywords(int index, const UnicodeString& keyword);
  // Options to Foregnd of record index; setting zeroes the Extra values.
  TKeywordInfo getKeyInfo(int index) const { return record(index); }
  void setKeyInfo(int index, const TKeywordInfo& info);
  const std::vector<TKeywordInfo>& getKeyList() const { return records_; }

  TqdUpperCase UpperCaseType() const { return upperCaseType_; }
  void setUpperCaseType(TqdUpperCase type);
  int Summary() const { return summary_; }
  int MaxLength() const { return maxLength_; }

  // One line per keyword: Keyword=Options,Style,Context,Cursor,Backgnd,Foregnd,Extra1,Extra2,
  // Loading splits each line at its last "=" (lines without one are skipped) and adds the keyword
  // with the first six numbers; a number that is no integer raises EConvertError, the keywords
  // before it staying. Saving clears strings first; a keyword holding CR or LF, or a character
  // Windows-1251 lacks, raises EConvertError (it could not be read back).
  void LoadFromIniStrings(TStrings* strings);
  void SaveToIniStrings(TStrings* strings) const;

protected:
  // Preparing: Summary, MaxLength and the match texts (when the update ends).
  void SetUpdateState(bool updating) override;

private:
  const TKeywordInfo& record(int index) const;
  void changed();
  void prepare();
  void readData(TReader* reader);
  void writeData(TWriter* writer);

  std::vector<TKeywordInfo> records_;
  int summary_ = qdSummaryAllMatchCase;
  bool updating_ = false;
  TqdUpperCase upperCaseType_ = qduAscii;
  int maxLength_ = 0;
};

// ---- TStartStopKeyList ----------------------------------------------------------------------------

// One start/stop pair (a raw record of the block array). Its four texts live in one allocation:
// the keys as added, then the prepared keys (upper-cased when woMatchCase is off), each
// zero-terminated.
struct StartStopInfo {
  char16_t* Texts;
  std::int32_t StartLen;
  std::int32_t StopLen;
  std::int32_t Context;
  TColor Backgnd;
  TColor Foregnd;
  std::int32_t Extra1;  // carried by the persistent forms only
  std::int32_t Extra2;
  std::int32_t Extra3;
  std::int16_t Cursor;
  std::int16_t SameStart;  // the first earlier pair with the same options and start key, or -1
  std::uint8_t Options;    // TWordOptions bits
  std::uint8_t Style;      // bits 0-5
  std::uint8_t SsOptions;  // TssOptions bits (low four)
  bool SepAfterStart;      // a separator is required at that side of the key (prepared)
  bool SepBeforeStart;
  bool SepAfterStop;
  bool SepBeforeStop;

  const char16_t* StartKey() const { return Texts; }
  const char16_t* StopKey() const { return Texts + StartLen + 1; }
  const char16_t* StartMatch() const { return Texts + StartLen + StopLen + 2; }
  const char16_t* StopMatch() const { return Texts + 2 * StartLen + StopLen + 3; }
  UnicodeString StartKeyText() const { return UnicodeString(StartKey(), StartLen); }
  UnicodeString StopKeyText() const { return UnicodeString(StopKey(), StopLen); }
  bool MatchCase() const { return (Options & 1) != 0; }
  bool ParStop() const { return (SsOptions & 1) != 0; }
};

class TStartStopKeyList : public TDynArray2 {
  KESTRUM_CLASS(TStartStopKeyList, TDynArray2)

public:
  // At most this many pairs: pair 32767 would encode as "no key" in an attribute's key index.
  static constexpr int MaxPairs = 32767;

  TStartStopKeyList();
  ~TStartStopKeyList() override;

  // Appends a pair and returns its index; beyond MaxPairs pairs EListError.
  int AddStartStopKey(const UnicodeString& startKey, const UnicodeString& stopKey, TWordOptions options,
                      TQuendaFontStyles style, int context, int cursor, TColor backgnd, TColor foregnd, bool parStop);
  // Pair index (EListError outside the list).
  StartStopInfo* Item(int index) const { return static_cast<StartStopInfo*>(GetPointer(index)); }
  // Frees every pair: count 0, capacity 2, Summary 1.
  void Clear();

  TqdUpperCase UpperCaseType() const { return upperCaseType_; }
  // A change prepares every pair's match texts again with the new routine.
  void setUpperCaseType(TqdUpperCase type);
  int Summary() const { return summary_; }
  int MaxStartLen() const { return maxStartLen_; }
  int MaxStopLen() const { return maxStopLen_; }
  // Whether the separator needs are prepared (the highlighter prepares them after a change).
  bool Prepared() const { return prepared_; }
  void SetPrepared(bool value) { prepared_ = value; }

  // The form property "Keys" (stored when the list has a pair).
  void DefineProperties(TFiler* filer) override;

  // One line per pair: StartKey|StopKey=Options,Style,Context,Cursor,Backgnd,Foregnd,SsOptions,
  // Extra1,Extra2, Loading (strings may be null: an empty list) splits at the last "=" and the key
  // part at its first "|"; a bad number raises EConvertError, the pairs before it staying. Saving
  // clears strings first; a start key holding "|", a key holding CR or LF, or a character
  // Windows-1251 lacks raises EConvertError.
  void LoadFromIniStrings(TStrings* strings);
  void SaveToIniStrings(TStrings* strings) const;

private:
  void prepareTexts(StartStopInfo* info);
  void readData(TReader* reader);
  void writeData(TWriter* writer);

  TqdUpperCase upperCaseType_ = qduAscii;
  int summary_ = qdSummaryAllMatchCase;
  int maxStartLen_ = 0;
  int maxStopLen_ = 0;
  bool prepared_ = false;
};
