// The memo core: settings, view values, registered navigators, the upper-cased text cache and
// parsing on demand.
#include "components/memo/QuendaMemoCore.h"

#include "components/memo/QuendaHighlighterU.h"
#include "components/memo/QuendaNavigatorU.h"

#include <algorithm>
#include <cstdint>

// Ties a text store, its key lists and a set of navigators to the settings the engine reads, and
// parses the text only as far as asked. A request enters at DoDynParse, which brings start/stop
// ranges up to date through ParseStartStopNow before it applies keywords; both borrow scratch
// navigators 2 and 3, so the two steps must not overlap. The state bits of each paragraph and the
// store's LastOkPar record what is done, so repeated requests cost little. The store calls back on
// splices and clearing, which keeps the single upper-case cache in step.
TQuendaMemoCore::TQuendaMemoCore()
    : paragraphs_(std::make_unique<TParagraphsList>()), keywords_(std::make_unique<TKeywordList>()),
      startStopKeys_(std::make_unique<TStartStopKeyList>()), ticks_(qdSystemTickCount) {
  paragraphs_->InitEmpty();
  paragraphs_->SetWatcher(this);
  paragraphs_->SetTickSource(ticks_);
  SetSeparators(UnicodeString(u"\t $%&,./:;<=>"));
  for (auto& nav : scratch_) {
    nav = std::make_unique<TQuendaNavigatorU>(nullptr);
    nav->SetMemo(this);
  }
}

TQuendaMemoCore::~TQuendaMemoCore() {
  SetHighlighter(nullptr);
  // The navigators still registered end with the memo (their OnFree tells their owners).
  while (!navigators_.empty()) delete navigators_.back();
  for (auto& nav : scratch_) nav.reset();
  // The store is destroyed only after this body, when later members such as upText_ are already
  // gone, so it must not call back from then on.
  paragraphs_->SetWatcher(nullptr);
}

void TQuendaMemoCore::unregisterNav(TQuendaNavigatorU* nav) {
  auto it = std::find(navigators_.begin(), navigators_.end(), nav);
  if (it != navigators_.end()) navigators_.erase(it);
}

// With tabStops_ 8 and an average width of 7 the step is 56; -40 gives 40 pixels. The product is
// taken in 64 bits and capped, and INT32_MIN is handled apart because its negation does not fit an
// int.
int TQuendaMemoCore::TabStepPixels() const {
  if (tabStops_ > 0)
    return static_cast<int>(std::min<std::int64_t>(std::int64_t{tabStops_} * aveCharWidth_, 0x7FFFFFFF));
  if (tabStops_ < 0) return tabStops_ == INT32_MIN ? 0x7FFFFFFF : -tabStops_;
  return 0;
}

UnicodeString TQuendaMemoCore::Separators() const {
  std::u16string out;
  for (int c = 0; c < 256; ++c)
    if (separators_[static_cast<std::size_t>(c)]) out += static_cast<char16_t>(c);
  return UnicodeString(std::move(out));
}

void TQuendaMemoCore::SetSeparators(const UnicodeString& value) {
  separators_.reset();
  for (char16_t c : value.Units()) separators_.set(qdChar(c));
  separators_.set(10);
  separators_.set(13);
  startStopKeys_->SetPrepared(false);
}

void TQuendaMemoCore::SetUpperCaseType(TqdUpperCase value) {
  upperCaseType_ = value;
  keywords_->setUpperCaseType(value);
  startStopKeys_->setUpperCaseType(value);
  // The cached copy was made with the previous routine and would no longer match the keys.
  clearUpText();
}

void TQuendaMemoCore::SetHighlighter(TQuendaHighlighterU* highlighter) {
  // Setting the same highlighter again must not add a second entry for this memo to its list.
  if (highlighter == highlighter_) return;
  if (highlighter_) {
    auto& memos = highlighter_->memos_;
    memos.erase(std::remove(memos.begin(), memos.end(), this), memos.end());
  }
  highlighter_ = highlighter;
  if (highlighter_) highlighter_->memos_.push_back(this);
}

int TQuendaMemoCore::MeasureChunkFor(int maxCharWidth) {
  if (maxCharWidth < 1) return 16384;
  // A widest character of 10 pixels gives 1638 characters; one of 20000 would give 0 and is raised
  // to 1.
  return std::clamp(16384 / maxCharWidth, 1, 16384);
}

void TQuendaMemoCore::UpdateFontMeasures() {
  if (!measure_) return;
  measure_->SelectStyle(fontStyles_);
  int width = 0;
  SetAveCharWidth(measure_->TextExtent(u" ", 1, width) ? width : 1);
  SetMeasureChunk(MeasureChunkFor(measure_->TextMetrics().MaxCharWidth));
}

TQuendaFontStyles TQuendaMemoCore::AttrToExtFontStyles(TQuendaFontStyles style, const DynInfoRec& attr) const {
  if (DynIsActive(attr)) {
    const std::uint8_t flags = attr.Flags;
    // Flags 0x1B have bits 3 and 4 set, so the result is 0x83: bits 0 and 1 kept, bit 7 added.
    if ((flags & 0x18) == 0x18) return static_cast<TQuendaFontStyles>((flags & 0x07) | (flags & 0x20) | 0x80);
    return static_cast<TQuendaFontStyles>(flags & 0x3F);
  }
  return static_cast<TQuendaFontStyles>(style ^ fontStyles_);
}

void TQuendaMemoCore::EndUpdate() {
  if (updateCount_ <= 0) {
    updateCount_ = 0;
    return;
  }
  // The count is already 0 when EndModifications runs, so a bracket opened in there is an
  // outermost one again.
  if (--updateCount_ == 0) EndModifications();
}

// One cache: a request in the cached paragraph that overlaps or touches the cached range extends
// it (only the new part is copied and upper-cased); any other request replaces it.
const char16_t* TQuendaMemoCore::GetUpText(int par, int start, int length) {
  const ParInfo* record = paragraphs_->getParPointers(par);
  const int parLength = GetParLength(record);
  start = std::clamp(start, 0, parLength);
  length = std::clamp(length, 0, parLength - start);
  const char16_t* text = record->Text;
  const int cachedEnd = upStart_ + static_cast<int>(upText_.size());
  // With 10..20 cached, a request for 5 characters at 20 touches the range and adds only 20..25;
  // one at 30 would leave a gap and replaces the cache.
  if (par == upPar_ && start <= cachedEnd && start + length >= upStart_) {
    if (start < upStart_) {
      upText_.insert(0, text + start, static_cast<std::size_t>(upStart_ - start));
      qdUpperCase(upperCaseType_, upText_.data(), upStart_ - start);
      upStart_ = start;
    }
    // cachedEnd is an offset in the paragraph, so it still holds after text was put in front; only
    // its index in upText_ moved, which the lowered upStart_ accounts for.
    if (start + length > cachedEnd) {
      upText_.append(text + cachedEnd, static_cast<std::size_t>(start + length - cachedEnd));
      qdUpperCase(upperCaseType_, upText_.data() + (cachedEnd - upStart_), start + length - cachedEnd);
    }
  } else {
    upText_.assign(text ? text + start : u"", static_cast<std::size_t>(length));
    qdUpperCase(upperCaseType_, upText_.data(), length);
    upStart_ = start;
    upPar_ = par;
  }
  return upText_.c_str() + (start - upStart_);
}

void TQuendaMemoCore::ParagraphsReplaced(int firstPar, int oldLastPar, int newLastPar) {
  // If paragraphs 2 to 4 become 2 to 3, a cache of paragraph 7 now belongs to 6, while one of
  // paragraph 3 is dropped.
  if (upPar_ > oldLastPar) upPar_ += newLastPar - oldLastPar;
  else if (upPar_ >= firstPar) upPar_ = -1;
}

void TQuendaMemoCore::StoreCleared() {
  upPar_ = -1;
  for (TQuendaNavigatorU* nav : navigators_) nav->Invalidate();
  // The scratch navigators are not in navigators_, so they need a pass of their own.
  for (auto& nav : scratch_) nav->Invalidate();
}

void TQuendaMemoCore::SelectFound(int caretPos, int selLength) {
  caretPos_ = caretPos;
  selLength_ = selLength;
}

void TQuendaMemoCore::SetTickSource(TqdTickSource source) {
  ticks_ = std::move(source);
  paragraphs_->SetTickSource(ticks_);
}

void TQuendaMemoCore::ParseStartStopNow(int par) {
  TParagraphsList* list = paragraphs_.get();
  par = std::min(par, list->Count() - 1);
  if (par <= list->LastOkPar()) return;
  const bool keys = (applyStartStopKeys_ && startStopKeys_->Count() > 0) || highlighter_;
  int p = std::max(list->LastOkPar() + 1, 0);
  if (!keys) {
    // With nothing to apply, the paragraphs are still marked and LastOkPar advanced, so the next
    // call returns early.
    for (; p <= par; ++p) list->ParAt(p)->States |= qdpSSDone;
    list->SetLastOkPar(par);
    return;
  }
  // A parse outside any modification (painting, formatting slices, a caret's paragraph) leaves none
  // open behind it: the paragraphs whose start state it changed wait in the pending range, which
  // ApplyStartStopKeyListP widened, for the update mode. An open range would make the next edit
  // format every paragraph from its start down to the screen.
  const bool inModification = list->ModsOpen();
  TQuendaNavigatorU* startNav = ScratchNav(2);
  TQuendaNavigatorU* stopNav = ScratchNav(3);
  while (p <= par) {
    // A paragraph parsed earlier is only stepped over, which lets LastOkPar move past it.
    if (list->ParAt(p)->States & qdpSSDone) {
      list->SetLastOkPar(p);
      ++p;
      continue;
    }
    startNav->setParNb(p);
    stopNav->setParNb(p);
    stopNav->setParOffset(GetParLength(list->ParAt(p)));
    DynInfoRec endAttr;
    ApplyStartStopKeyListP(startNav, stopNav, endAttr);
    // One call may parse beyond p: if LastOkPar is now 9, work resumes at 10. Taking at least p +
    // 1 keeps the loop advancing even when LastOkPar did not move.
    p = std::max(list->LastOkPar() + 1, p + 1);
  }
  startNav->Invalidate();
  stopNav->Invalidate();
  if (!inModification && list->ModsOpen()) {
    list->CloseMods();
    PendingWidened();
  }
}

void TQuendaMemoCore::DoDynParse(int fromPar, int toPar, bool skipKeywords) {
  TParagraphsList* list = paragraphs_.get();
  toPar = std::min(toPar, list->Count() - 1);
  // This runs even with skipKeywords, and must finish before the loop below takes the same two
  // scratch navigators.
  ParseStartStopNow(toPar);
  if (skipKeywords || !(applyKeyWords_ || highlighter_)) return;
  TQuendaNavigatorU* startNav = ScratchNav(2);
  TQuendaNavigatorU* stopNav = ScratchNav(3);
  for (int p = std::max({fromPar, list->UnformattedFrom(), 0}); p <= toPar; ++p) {
    if (list->ParAt(p)->States & qdpKeywDone) continue;
    startNav->setParNb(p);
    stopNav->setParNb(p);
    stopNav->setParOffset(GetParLength(list->ParAt(p)));
    ApplyKeywordsListP(startNav, stopNav);
    // Set after the keywords are laid, so a later request skips this paragraph until the bit is
    // cleared.
    list->ParAt(p)->States |= qdpKeywDone;
  }
  startNav->Invalidate();
  stopNav->Invalidate();
}
