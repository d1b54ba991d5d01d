// Highlighting and search: keyword and start/stop key matches turned into dynamic attributes
// (ApplyKeywordsListP, ApplyStartStopKeyListP, FindStart, FindStop), the outside highlighter
// component TQuendaHighlighterU that a memo may ask for rules of its own, and the memo's find
// routine FindTextP.
#pragma once

#include "classlib/core/Classes.h"
#include "components/memo/ParagraphsList.h"
#include "components/memo/QuendaTypes.h"

#include <vector>

class TQuendaMemoCore;
class TQuendaNavigatorU;

// An outside highlighter: a memo that has one (SetHighlighter) asks it before applying its own
// keywords and when its own start/stop keys find nothing. The base does nothing and finds
// nothing; descendants bring rules of their own. It hears the memos' notifications through
// IqdsNotify (the control decides which). Destroying it detaches it from every memo.
class TQuendaHighlighterU : public TComponent, public IqdsNotify {
  KESTRUM_CLASS(TQuendaHighlighterU, TComponent)

public:
  explicit TQuendaHighlighterU(TComponent* owner);
  ~TQuendaHighlighterU() override;

  virtual void ApplyKeywordsList(TQuendaNavigatorU* startNav, TQuendaNavigatorU* stopNav, int keywordCount);
  virtual bool FindStart(TQuendaNavigatorU* nav, TQuendaNavigatorU* stopNav, int pairCount);
  virtual bool FindStop(TQuendaNavigatorU* nav, TQuendaNavigatorU* stopNav, int pairCount);
  void Notify(TObject* sender, TqdEvents events) override;
  virtual void FixRange(TQuendaNavigatorU* startNav, TQuendaNavigatorU* stopNav, int a, int b);

  bool GetInterface(const TGUID& iid, void*& object) override;
  // The memos that use this highlighter.
  const std::vector<TQuendaMemoCore*>& Memos() const { return memos_; }

private:
  friend class TQuendaMemoCore;
  std::vector<TQuendaMemoCore*> memos_;
};

// Styles the keyword matches in the paragraphs from startNav's to stopNav's (see the memo's
// Keywords): list order wins on overlap, a keyword with context 0 is never applied, matches nest
// at most to level 15. startNav and stopNav may move forward over the matches they lay before.
void ApplyKeywordsListP(TQuendaNavigatorU* startNav, TQuendaNavigatorU* stopNav);
// Opens and closes start/stop ranges from startNav's paragraph on, continuing past stopNav's
// paragraph while the state at a paragraph's end differs from the next paragraph's start
// attribute; startAttr receives the attribute in force at the end.
void ApplyStartStopKeyListP(TQuendaNavigatorU* startNav, TQuendaNavigatorU* stopNav, DynInfoRec& startAttr);
// One step each: opens a range at the first start key from nav, or closes the range in force at
// its stop key; whether an attribute changed.
bool FindStart(TQuendaNavigatorU* nav, TQuendaNavigatorU* stopNav);
bool FindStop(TQuendaNavigatorU* nav, TQuendaNavigatorU* stopNav);
// Searches the memo's text for text (forward from the caret or the text start with fromBoundary,
// or backward). With wholeWords a match is bounded by separators or the paragraph's edges; without
// matchCase both sides are upper-cased by the memo's UpperCaseType. On success the match is
// selected (SelectFound): forward with the caret at its end, backward at its start.
bool FindTextP(TQuendaMemoCore* memo, const UnicodeString& text, bool forward, bool fromBoundary, bool wholeWords,
               bool matchCase);
