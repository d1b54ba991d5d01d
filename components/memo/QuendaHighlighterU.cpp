// Keyword and start/stop key highlighting, the outside highlighter and the memo's find.
//
// Which attributes the highlighting owns. Every attribute it writes carries flags bit 6: the
// ranges it opens (bits 6 and 7, with a level) and the records that close them where the enclosing
// state is no attribute at all (bit 6 alone: inactive, but marked). Parsing a range again removes
// exactly those, and keeps the styled ranges an application laid without a level and the records
// that end them.
#include "components/memo/QuendaHighlighterU.h"

#include "components/memo/ParagraphFormat.h"
#include "components/memo/QuendaMemoCore.h"
#include "components/memo/QuendaNavigatorU.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMaxLevel = 15;
constexpr std::uint8_t kParserMade = 0x40;

bool keywordsAllowed(const DynInfoRec& d) { return !DynIsActive(d) || d.Context == 0; }
bool insideStartStop(const DynInfoRec& d) {
  const int level = DynToLevel(d);
  return level >= 0 && level < 16 && d.KeyIndex[level] < -1;
}

// A keyword's range, as the highlighting opens it.
bool isKeyword(const DynInfoRec& d) {
  const int level = DynToLevel(d);
  return (d.Flags & kParserMade) && level >= 0 && level < 16 && d.KeyIndex[level] >= 0;
}

void orderNavs(TQuendaNavigatorU*& a, TQuendaNavigatorU*& b) {
  if (b->Pos() < a->Pos()) std::swap(a, b);
}

// The attribute in force at the character at offset (attributes starting there included).
const DynInfoRec& attrAt(const ParInfo* par, int offset) {
  const DynInfoRec* dyns = GetDynArray(par);
  int n = DynCountBefore(par, offset);
  while (n < GetDynCount(par) && dyns[n].Offset <= offset) ++n;
  return n > 0 ? dyns[n - 1] : *GetStartDynAttrib(par);
}

// Removes the highlighting's attributes from index first on that start at or before to; returns
// whether there were any. Keyword ranges going means keywords are due again there; a folded block
// going means the paragraphs' hiding is worked out again.
bool removeParsed(TParagraphsList* list, int p, int first, int to) {
  ParInfo* par = list->ParAt(p);
  if (!par->HasExtra()) return false;
  std::vector<DynInfoRec>& dyns = par->Extra->Dyns;
  if (first >= static_cast<int>(dyns.size())) return false;
  bool folded = false;
  const auto removed = std::remove_if(dyns.begin() + first, dyns.end(), [&](const DynInfoRec& d) {
    const bool go = d.Offset <= to && (d.Flags & kParserMade);
    folded |= go && (d.CollapseState & qddCollapsed);
    return go;
  });
  if (removed == dyns.end()) return false;
  dyns.erase(removed, dyns.end());
  par->States &= static_cast<std::uint8_t>(~qdpKeywDone);
  if (folded) list->RefreshHiding(p, p);
  return true;
}

bool matchesAt(const char16_t* text, int length, int at, const char16_t* key, int keyLength) {
  return at >= 0 && at + keyLength <= length &&
         std::memcmp(text + at, key, static_cast<std::size_t>(keyLength) * sizeof(char16_t)) == 0;
}

// For each pair and each side of each key: a separator is required there when the pair matches
// whole words only and the key's character on that side is no separator.
void prepareSeparators(TQuendaMemoCore* memo, TStartStopKeyList* keys) {
  for (int i = 0; i < keys->Count(); ++i) {
    StartStopInfo* info = keys->Item(i);
    const bool whole = (info->Options & 2) != 0;
    auto need = [&](const char16_t* key, int length, bool atEnd) {
      return whole && length > 0 && !memo->IsSeparator(key[atEnd ? length - 1 : 0]);
    };
    info->SepBeforeStart = need(info->StartKey(), info->StartLen, false);
    info->SepAfterStart = need(info->StartKey(), info->StartLen, true);
    info->SepBeforeStop = need(info->StopKey(), info->StopLen, false);
    info->SepAfterStop = need(info->StopKey(), info->StopLen, true);
  }
  keys->SetPrepared(true);
}

// The same parse state: the same flags, and for ranges with a context the same level, context and
// key entries up to the level.
bool sameParseState(const DynInfoRec& a, const DynInfoRec& b) {
  if (!DynIsActive(a) && !DynIsActive(b)) return true;  // no range either way
  if (a.Flags != b.Flags) return false;
  if (a.Level != b.Level || a.Context != b.Context) return false;
  const int level = std::clamp(DynToLevel(a), -1, 15);
  for (int i = 0; i <= level; ++i)
    if (a.KeyIndex[i] != b.KeyIndex[i]) return false;
  return true;
}

// The text to match against: the paragraph's own, or its upper-cased copy.
std::u16string matchText(TQuendaMemoCore* memo, int par, const ParInfo* record, bool upper) {
  const int length = GetParLength(record);
  if (!upper) return std::u16string(record->Text ? record->Text : u"", static_cast<std::size_t>(length));
  return std::u16string(memo->GetUpText(par, 0, length), static_cast<std::size_t>(length));
}

}  // namespace

// ---- TQuendaHighlighterU -------------------------------------------------------------------------

TQuendaHighlighterU::TQuendaHighlighterU(TComponent* owner) : TComponent(owner) {}

TQuendaHighlighterU::~TQuendaHighlighterU() {
  while (!memos_.empty()) memos_.back()->SetHighlighter(nullptr);
}

void TQuendaHighlighterU::Publish(TPublisher<TQuendaHighlighterU>&) {}

void TQuendaHighlighterU::ApplyKeywordsList(TQuendaNavigatorU*, TQuendaNavigatorU*, int) {}
bool TQuendaHighlighterU::FindStart(TQuendaNavigatorU*, TQuendaNavigatorU*, int) { return false; }
bool TQuendaHighlighterU::FindStop(TQuendaNavigatorU*, TQuendaNavigatorU*, int) { return false; }
void TQuendaHighlighterU::Notify(TObject*, TqdEvents) {}
void TQuendaHighlighterU::FixRange(TQuendaNavigatorU*, TQuendaNavigatorU*, int, int) {}

bool TQuendaHighlighterU::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IqdsNotify::IID) {
    object = static_cast<IqdsNotify*>(this);
    return true;
  }
  return TComponent::GetInterface(iid, object);
}

// ---- Keywords --------------------------------------------------------------------------------------

namespace {

struct TMatch {
  int Keyword;
  int Offset;
  int Length;
};

}  // namespace

void ApplyKeywordsListP(TQuendaNavigatorU* startNav, TQuendaNavigatorU* stopNav) {
  TQuendaMemoCore* memo = startNav->Memo();
  TKeywordList* keywords = memo->Keywords();
  if (TQuendaHighlighterU* highlighter = memo->Highlighter())
    highlighter->ApplyKeywordsList(startNav, stopNav, memo->ApplyKeyWords() ? keywords->Count() : 0);
  if (!memo->ApplyKeyWords() || keywords->Count() == 0) return;
  orderNavs(startNav, stopNav);

  TParagraphsList* list = memo->Paragraphs();
  const std::vector<TKeywordInfo>& keys = keywords->getKeyList();
  const int maxLength = keywords->MaxLength();
  const bool needUpper = !(keywords->Summary() & qdSummaryAllMatchCase);
  const int firstPar = startNav->GetParNb();
  const int lastPar = stopNav->GetParNb();
  const int startOff = startNav->GetOffset();
  const int stopOff = stopNav->GetOffset();
  TQuendaNavigatorU* from = memo->ScratchNav(5);
  TQuendaNavigatorU* to = memo->ScratchNav(6);
  int lowest = INT_MAX;
  std::u16string window, upper;
  std::vector<TMatch> batch;
  batch.reserve(16);

  for (int p = firstPar; p <= lastPar; ++p) {
    ParInfo* par = list->ParAt(p);
    const int length = GetParLength(par);
    const int winStart = p == firstPar ? std::max(0, startOff - (maxLength + 1)) : 0;
    const int winEnd = p == lastPar ? std::min(length, stopOff + maxLength) : length;
    if (winEnd <= winStart) continue;
    const int dynCount = GetDynCount(par);
    const DynInfoRec* dyns = GetDynArray(par);
    if (!keywordsAllowed(attrAt(par, winStart)) && (dynCount == 0 || dyns[dynCount - 1].Offset <= winStart)) continue;
    const int n = winEnd - winStart;
    window.assign(par->Text + winStart, static_cast<std::size_t>(n));
    if (needUpper) upper.assign(memo->GetUpText(p, winStart, n), static_cast<std::size_t>(n));

    // Text inside attributes where keywords are not allowed is masked out.
    if (dynCount > 0 || !keywordsAllowed(*GetStartDynAttrib(par))) {
      int next = DynCountBefore(par, winStart);
      const DynInfoRec* cur = next > 0 ? &dyns[next - 1] : GetStartDynAttrib(par);
      for (int q = winStart; q < winEnd;) {
        while (next < dynCount && dyns[next].Offset <= q) cur = &dyns[next++];
        const int segEnd = std::min(winEnd, next < dynCount ? dyns[next].Offset : winEnd);
        if (!keywordsAllowed(*cur)) {
          std::fill(window.begin() + (q - winStart), window.begin() + (segEnd - winStart), qdcMask);
          if (needUpper) std::fill(upper.begin() + (q - winStart), upper.begin() + (segEnd - winStart), qdcMask);
        }
        q = std::max(segEnd, q + 1);
      }
    }

    auto applyBatch = [&] {
      for (const TMatch& m : batch) {
        from->setParNb(p);
        from->setParOffset(m.Offset);
        from->RightOfDyn();
        const DynInfoRec enclosing = *from->GetpDynInfo();
        const int level = DynToLevel(enclosing);
        if (level >= kMaxLevel) continue;  // ranges nest at most to level 15
        const TKeywordInfo& key = keys[static_cast<std::size_t>(m.Keyword)];
        DynInfoRec attr;
        attr.Flags = static_cast<std::uint8_t>((key.Style & 0x3F) | 0xC0);
        attr.Level = static_cast<std::int8_t>(level + 1);
        attr.Backgnd = key.Backgnd;
        attr.Foregnd = key.Foregnd;
        attr.Context = key.Context;
        attr.Cursor = key.Cursor;
        for (int i = 0; i < 16; ++i) attr.KeyIndex[i] = i < attr.Level && level >= 0 ? enclosing.KeyIndex[i] : -1;
        attr.KeyIndex[attr.Level] = static_cast<std::int16_t>(m.Keyword);
        attr.StartLen = attr.StopLen = static_cast<std::uint16_t>(std::min(m.Length, 0xFFFF));
        from->setParOffset(m.Offset);
        to->setParNb(p);
        to->setParOffset(m.Offset + m.Length);
        SetDynStyleP(list, from, to, attr, false, true);
        const int startPos = list->ParStartPos(p) + m.Offset;
        const int endPos = startPos + m.Length;
        lowest = std::min(lowest, startPos);
        // The caller's range grows over what was styled.
        if (startNav->Pos() > startPos) startNav->SetPos(startPos);
        if (stopNav->Pos() < endPos) stopNav->SetPos(endPos);
      }
      batch.clear();
    };

    for (int k = 0; k < static_cast<int>(keys.size()); ++k) {
      const TKeywordInfo& key = keys[static_cast<std::size_t>(k)];
      const int keyLength = key.Length;
      if (key.Context == 0 || keyLength == 0 || keyLength > n) continue;
      const bool matchCase = key.Options.Contains(woMatchCase);
      std::u16string& src = matchCase ? window : upper;
      const char16_t* match = key.MatchText.c_str();
      int at = 0;
      if (p == firstPar && startOff - keyLength > winStart) at = startOff - keyLength - winStart;
      const int cut = p == lastPar ? std::min(n, stopOff + keyLength - winStart) : n;
      const bool whole = key.Options.Contains(woWholeWordsOnly);
      while (at < cut) {
        const char16_t* hit = qdStrPos(src.data() + at, cut - at, match, keyLength);
        if (!hit) break;
        const int found = static_cast<int>(hit - src.data());
        bool counted = true;
        if (whole) {
          const int o = winStart + found;
          counted = (found == 0 || memo->IsSeparator(par->Text[o - 1])) &&
                    (found + keyLength == n || memo->IsSeparator(par->Text[o + keyLength]));
        }
        if (counted) {
          batch.push_back({k, winStart + found, keyLength});
          std::fill(window.begin() + found, window.begin() + found + keyLength, qdcMask);
          if (needUpper) std::fill(upper.begin() + found, upper.begin() + found + keyLength, qdcMask);
          if (batch.size() == 16) applyBatch();
        }
        at = found + keyLength;
      }
    }
    applyBatch();
  }
  from->Invalidate();
  to->Invalidate();
  if (lowest != INT_MAX) InvalidateNavs(memo->Navigators(), lowest, stopNav->GetParNb());
}

// ---- Start/stop keys ---------------------------------------------------------------------------------

bool FindStart(TQuendaNavigatorU* nav, TQuendaNavigatorU* stopNav) {
  TQuendaMemoCore* memo = nav->Memo();
  TStartStopKeyList* keys = memo->StartStopKeys();
  nav->RightOfDyn();
  const DynInfoRec enclosing = *nav->GetpDynInfo();
  if (DynToLevel(enclosing) >= kMaxLevel) return false;
  if (memo->ApplyStartStopKeys() && keys->Count() > 0) {
    if (!keys->Prepared()) prepareSeparators(memo, keys);
    TParagraphsList* list = memo->Paragraphs();
    const int p = nav->GetParNb();
    ParInfo* par = list->ParAt(p);
    const int length = GetParLength(par);
    const int navOff = std::min(nav->GetOffset(), length);
    const int stopEnd = stopNav->GetParNb() == p ? std::min(stopNav->GetOffset(), length) : length;
    // Not before what the navigator has passed: a key there would cut into a range already parsed.
    const int passed = nav->GetDynNb();
    const int passedAt = passed > 0 ? GetDynArray(par)[passed - 1].Offset : 0;
    const int winStart = std::max({0, navOff - (keys->MaxStartLen() + 1), passedAt});
    const int winEnd = std::min(length, stopEnd + keys->MaxStartLen() + 1);
    const bool needUpper = !(keys->Summary() & qdSummaryAllMatchCase);
    const std::u16string text = matchText(memo, p, par, false);
    const std::u16string upper = needUpper ? matchText(memo, p, par, true) : std::u16string();
    const DynInfoRec* dyns = GetDynArray(par);
    const int dynCount = GetDynCount(par);
    int next = DynCountBefore(par, winStart);
    const DynInfoRec* cur = next > 0 ? &dyns[next - 1] : GetStartDynAttrib(par);
    for (int q = winStart; q < winEnd; ++q) {
      while (next < dynCount && dyns[next].Offset <= q) cur = &dyns[next++];
      if (insideStartStop(*cur)) continue;
      for (int i = 0; i < keys->Count(); ++i) {
        StartStopInfo* info = keys->Item(i);
        const int keyLength = info->StartLen;
        if (keyLength == 0 || q + keyLength > winEnd || q + keyLength <= navOff) continue;
        const std::u16string& src = info->MatchCase() ? text : upper;
        if (!matchesAt(src.data(), length, q, info->StartMatch(), keyLength)) continue;
        if (info->SepBeforeStart && q > 0 && !memo->IsSeparator(text[static_cast<std::size_t>(q) - 1])) continue;
        if (info->SepAfterStart && q + keyLength < winEnd &&
            !memo->IsSeparator(text[static_cast<std::size_t>(q + keyLength)]))
          continue;
        // Found: the range opens at the key's start, in place of what the highlighting had there.
        removeParsed(list, p, std::max(passed, DynCountBefore(par, q)), stopEnd);
        // An attribute of the application starting there stays; the range opens inside it.
        int at = std::max(passed, DynCountBefore(par, q));
        while (at < GetDynCount(par) && GetDynArray(par)[at].Offset == q) ++at;
        const DynInfoRec& before = at > 0 ? GetDynArray(par)[at - 1] : *GetStartDynAttrib(par);
        const int level = DynToLevel(before) + 1;
        DynInfoRec attr;
        attr.Offset = q;
        attr.Flags = static_cast<std::uint8_t>((info->Style & 0x3F) | 0xC0);
        attr.Level = static_cast<std::int8_t>(level);
        for (int j = 0; j < 16; ++j) attr.KeyIndex[j] = j < level ? before.KeyIndex[j] : -1;
        attr.KeyIndex[level] = static_cast<std::int16_t>(i - 32768);
        attr.Backgnd = info->Backgnd;
        attr.Foregnd = info->Foregnd;
        attr.Context = info->Context;
        attr.Cursor = info->Cursor;
        attr.StartLen = static_cast<std::uint16_t>(std::min(keyLength + (info->SepAfterStart ? 1 : 0), 0xFFFF));
        attr.StopLen = static_cast<std::uint16_t>(std::min(info->StopLen, 0xFFFF));
        const bool collapsible = (info->SsOptions & 4) != 0;
        attr.CollapseLevel =
            static_cast<std::int8_t>(std::min(DynToCollapseLevel(before) + (collapsible ? 1 : 0), 127));
        attr.CollapseState = collapsible ? qddCollapsible : 0;
        InsertParDyn(par, at, attr);
        par->States &= static_cast<std::uint8_t>(~qdpFormatted);
        nav->setParNb(p);
        nav->setParOffset(q + keyLength);
        nav->RightOfDyn();
        return true;
      }
    }
  }
  if (TQuendaHighlighterU* highlighter = memo->Highlighter())
    return highlighter->FindStart(nav, stopNav, keys->Count());
  return false;
}

namespace {

// The attribute that opened the range of level (the first of the run of attributes at or above it
// going back from ref), and the attribute in force before it.
void openingOf(TParagraphsList* list, int par, int index, int level, const DynInfoRec*& opening, DynInfoRec& enclosing,
               int& openingPar) {
  opening = nullptr;
  openingPar = par;
  enclosing = qdDefaultDyn;
  int p = par, i = index;
  for (;;) {
    if (i < 0) {
      // The paragraph's start attribute: the state before its first attribute.
      const DynInfoRec& start = *GetStartDynAttrib(list->ParAt(p));
      if (DynToLevel(start) < level || p == 0) {
        enclosing = start;
        return;
      }
      --p;
      i = GetDynCount(list->ParAt(p)) - 1;
      continue;
    }
    const DynInfoRec& d = GetDynArray(list->ParAt(p))[i];
    if (DynToLevel(d) < level) {
      enclosing = d;
      return;
    }
    opening = &d;
    openingPar = p;
    --i;
  }
}

}  // namespace

bool FindStop(TQuendaNavigatorU* nav, TQuendaNavigatorU* stopNav) {
  TQuendaMemoCore* memo = nav->Memo();
  TStartStopKeyList* keys = memo->StartStopKeys();
  TQuendaHighlighterU* highlighter = memo->Highlighter();
  nav->RightOfDyn();
  const DynInfoRec inForce = *nav->GetpDynInfo();
  const int level = DynToLevel(inForce);
  if (level < 0 || level > 15) return false;
  const int k = inForce.KeyIndex[level];
  if (k >= 0 || k + 32768 >= keys->Count())
    return highlighter ? highlighter->FindStop(nav, stopNav, keys->Count()) : false;
  if (!memo->ApplyStartStopKeys()) return false;
  if (!keys->Prepared()) prepareSeparators(memo, keys);
  const int pairIndex = k + 32768;
  StartStopInfo* info = keys->Item(pairIndex);

  TParagraphsList* list = memo->Paragraphs();
  const int p = nav->GetParNb();
  ParInfo* par = list->ParAt(p);
  const int length = GetParLength(par);
  const int navOff = std::min(nav->GetOffset(), length);
  const int stopEnd = stopNav->GetParNb() == p ? std::min(stopNav->GetOffset(), length) : length;

  // Where the range opened: its stop key may not overlap the start key.
  const DynInfoRec* opening = nullptr;
  DynInfoRec enclosing;
  int openingPar = p;
  openingOf(list, p, nav->GetDynNb() - 1, level, opening, enclosing, openingPar);
  const int openEnd = opening && openingPar == p ? opening->Offset + info->StartLen : 0;

  const int keyLength = info->StopLen;
  const int need = keyLength + (info->SepAfterStop ? 1 : 0);
  const int winStart = std::max({0, navOff - need, openEnd});
  const int winEnd = std::min(length, stopEnd + need);
  int stopAt = -1;
  if (keyLength > 0) {
    const std::u16string text = matchText(memo, p, par, false);
    const std::u16string upper = info->MatchCase() ? std::u16string() : matchText(memo, p, par, true);
    const std::u16string& src = info->MatchCase() ? text : upper;
    for (int q = winStart; q + keyLength <= winEnd; ++q) {
      if (!matchesAt(src.data(), length, q, info->StopMatch(), keyLength)) continue;
      if (info->SepBeforeStop && q > 0 && !memo->IsSeparator(text[static_cast<std::size_t>(q) - 1])) continue;
      if (info->SepAfterStop && q + keyLength < length &&
          !memo->IsSeparator(text[static_cast<std::size_t>(q + keyLength)]))
        continue;
      stopAt = q + keyLength;
      break;
    }
  }
  if (stopAt < 0 && info->ParStop() && stopEnd == length) stopAt = length;
  if (stopAt < 0) return false;

  // Closed: the highlighting's attributes inside go, the opening records its stop length, and the
  // closing record follows the stop.
  if (opening && openingPar == p)
    const_cast<DynInfoRec*>(opening)->StopLen = static_cast<std::uint16_t>(std::min(keyLength > 0 ? need : 0, 0xFFFF));
  removeParsed(list, p, nav->GetDynNb(), stopAt);
  DynInfoRec closing = enclosing;
  for (int q = pairIndex + 1; q < keys->Count(); ++q) {
    if (keys->Item(q)->SameStart == pairIndex) {
      closing = inForce;
      closing.KeyIndex[level] = static_cast<std::int16_t>(q - 32768);
      break;
    }
  }
  closing.Offset = stopAt;
  if (!DynIsActive(closing)) closing.Flags |= kParserMade;
  const int at = std::max(nav->GetDynNb(), DynCountBefore(par, stopAt));
  InsertParDyn(par, at, closing);
  par->States &= static_cast<std::uint8_t>(~qdpFormatted);
  nav->setParNb(p);
  nav->setParOffset(stopAt);
  nav->RightOfDyn();
  return true;
}

void ApplyStartStopKeyListP(TQuendaNavigatorU* startNav, TQuendaNavigatorU* stopNav, DynInfoRec& startAttr) {
  TQuendaMemoCore* memo = startNav->Memo();
  TStartStopKeyList* keys = memo->StartStopKeys();
  if (!keys->Prepared()) prepareSeparators(memo, keys);
  orderNavs(startNav, stopNav);
  TParagraphsList* list = memo->Paragraphs();
  const int firstPar = startNav->GetParNb();
  const int lastPar = stopNav->GetParNb();
  const int startOff = startNav->GetOffset();
  const int stopOff = stopNav->GetOffset();
  TQuendaNavigatorU* nav = memo->ScratchNav(5);
  TQuendaNavigatorU* end = memo->ScratchNav(6);
  bool changed = false;
  int p = firstPar;
  for (;;) {
    ParInfo* par = list->ParAt(p);
    const int length = GetParLength(par);
    const int from = p == firstPar ? std::min(startOff, length) : 0;
    const int to = p == lastPar ? std::min(stopOff, length) : length;
    // The highlighting's attributes ahead are parsed anew (a collapsed one opened first).
    for (int i = 0; i < GetDynCount(par); ++i) {
      const DynInfoRec& d = GetDynArray(par)[i];
      if (d.Offset >= from && d.Offset <= to && (d.Flags & kParserMade) && (d.CollapseState & qddCollapsed)) {
        nav->setParNb(p);
        nav->setParOffset(d.Offset);
        nav->ExpandAllLevels();
      }
    }
    // A keyword running over from goes whole: without its closing record, which starts at from or
    // later, it would stay open to the paragraph's end. The keywords are applied there again.
    int first = DynCountBefore(par, from);
    if (first > 0 && first < GetDynCount(par) && GetDynArray(par)[first].Offset <= to &&
        (GetDynArray(par)[first].Flags & kParserMade) && isKeyword(GetDynArray(par)[first - 1]))
      --first;
    changed |= removeParsed(list, p, first, to);
    nav->setParNb(p);
    nav->setParOffset(from);
    end->setParNb(p);
    end->setParOffset(to);
    for (int guard = 0; guard <= 2 * (length + 2); ++guard) {
      const bool stop = FindStop(nav, end);
      const bool start = FindStart(nav, end);
      changed |= stop || start;
      if (!stop && !start) break;
    }
    par = list->ParAt(p);
    par->States |= qdpSSDone;
    list->SetLastOkPar(std::max(list->LastOkPar(), p));
    const DynInfoRec endState = GetEndDynAttrib(par);
    startAttr = endState;
    if (p + 1 >= list->Count()) break;
    ParInfo* next = list->ParAt(p + 1);
    const bool same = sameParseState(endState, *GetStartDynAttrib(next));
    if (p >= lastPar && same) break;
    if (!same) {
      DynInfoRec copy = DynIsActive(endState) ? endState : qdDefaultDyn;
      SetStartDynAttrib(next, &copy, true);
      changed = true;
      if (p >= lastPar) {
        // The state spreads on: the next paragraph is parsed, highlighted and formatted again.
        next->States &= static_cast<std::uint8_t>(~(qdpFormatted | qdpSSDone | qdpKeywDone));
        list->SetUnformattedFrom(std::min(list->UnformattedFrom(), p + 1));
        list->SetUnformattedTo(std::max(list->UnformattedTo(), p + 1));
        list->ExtendMods(p + 1, 0, p + 1);
      }
    }
    ++p;
  }
  nav->Invalidate();
  end->Invalidate();
  if (changed) {
    // A range that ended or began elsewhere may have moved where a folded block ends.
    bool hiddenNear = false;
    for (int q = firstPar; q <= std::min(p + 1, list->Count() - 1) && !hiddenNear; ++q)
      hiddenNear = (list->ParAt(q)->States & qdpHidden) != 0;
    if (hiddenNear) list->RefreshHiding(firstPar, p);
    list->SetAllDone(false);
    InvalidateNavs(memo->Navigators(), list->ParStartPos(firstPar) + startOff, p);
  }
}

// ---- Find ---------------------------------------------------------------------------------------------

bool FindTextP(TQuendaMemoCore* memo, const UnicodeString& text, bool forward, bool fromBoundary, bool wholeWords,
               bool matchCase) {
  const int patternLength = text.Length();
  if (patternLength == 0) return false;
  std::u16string pattern = text.Units();
  if (!matchCase) qdUpperCase(memo->UpperCaseType(), pattern.data(), patternLength);
  TParagraphsList* list = memo->Paragraphs();
  const int count = list->Count();
  const int caret = std::clamp(memo->GetCaretPos(), 0, list->CharCount());
  int par = fromBoundary ? (forward ? 0 : count - 1) : list->ParFromPos(caret);
  int offset = 0;
  if (fromBoundary) offset = forward ? 0 : GetParLength(list->ParAt(par));
  else offset = std::min(caret - list->ParStartPos(par), GetParLength(list->ParAt(par)));

  // Whether a match at off is bounded as wholeWords asks.
  auto bounded = [&](const ParInfo* record, int off) {
    if (!wholeWords) return true;
    const int length = GetParLength(record);
    return (off == 0 || memo->IsSeparator(record->Text[off - 1])) &&
           (off + patternLength == length || memo->IsSeparator(record->Text[off + patternLength]));
  };
  // The first (or, with last, the last) bounded match starting at or after from and before limit,
  // in the paragraph's text (upper-cased without matchCase).
  auto search = [&](int p, int from, int limit, bool last) {
    const ParInfo* record = list->ParAt(p);
    const int length = GetParLength(record);
    if (length - from < patternLength) return -1;
    const char16_t* src = matchCase ? record->Text + from : memo->GetUpText(p, from, length - from);
    const int span = length - from;
    int found = -1;
    for (int at = 0; at + patternLength <= span;) {
      const char16_t* hit = qdStrPos(src + at, span - at, pattern.data(), patternLength);
      if (!hit) break;
      const int off = from + static_cast<int>(hit - src);
      if (off >= limit) break;
      if (bounded(record, off)) {
        found = off;
        if (!last) break;
      }
      at = off - from + 1;
    }
    return found;
  };

  // Loaded paragraphs lie one after the other in their load buffer, each ended by a 0 that no
  // pattern holds: a run of them is searched in one scan, each hit checked in its paragraph. -2
  // when the run cannot be taken (another case, a paragraph without text, a pattern holding 0).
  const bool runs = matchCase && pattern.find(u'\0') == std::u16string::npos;
  auto searchRun = [&](int& p) {
    const ParInfo* first = list->ParAt(p);
    if (!runs || !first->Text) return -2;
    int q = p;
    const char16_t* end = first->Text + GetParLength(first);
    while (q + 1 < count && list->ParAt(q + 1)->Text == end + 1) {
      ++q;
      end = list->ParAt(q)->Text + GetParLength(list->ParAt(q));
    }
    const char16_t* base = first->Text;
    int r = p;
    for (const char16_t* at = base; at < end;) {
      const char16_t* hit = qdStrPos(at, static_cast<int>(end - at), pattern.data(), patternLength);
      if (!hit) break;
      while (list->ParAt(r)->Text + GetParLength(list->ParAt(r)) < hit) ++r;
      const ParInfo* record = list->ParAt(r);
      const int off = static_cast<int>(hit - record->Text);
      if (bounded(record, off)) {
        p = r;
        return off;
      }
      at = hit + 1;
    }
    p = q;
    return -1;
  };

  if (forward) {
    for (int p = par; p < count; ++p) {
      int off = p == par ? search(p, offset, INT_MAX, false) : searchRun(p);
      if (off == -2) off = search(p, 0, INT_MAX, false);
      if (off >= 0) {
        memo->SelectFound(list->ParStartPos(p) + off + patternLength, -patternLength);
        return true;
      }
    }
  } else {
    for (int p = par; p >= 0; --p) {
      const int off = search(p, 0, p == par ? offset : INT_MAX, true);
      if (off >= 0) {
        memo->SelectFound(list->ParStartPos(p) + off, patternLength);
        return true;
      }
    }
  }
  return false;
}
