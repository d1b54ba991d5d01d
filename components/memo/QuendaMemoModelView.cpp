// The memo model's view: origins and their animation, bringing the caret into view, the caret's
// place and shape, scroll-bar values and the scroll-bar messages.
#include "components/memo/QuendaMemoModel.h"

#include "classlib/core/ScopeExit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

bool fits16(std::int64_t v) { return v >= -32768 && v <= 32767; }

// The step of one axis towards its target: at least a pixel, never past the target.
int stepTowards(int current, int target, std::int64_t step) {
  const std::int64_t remaining = std::int64_t{target} - current;
  if (remaining == 0) return 0;
  // The sign of step is dropped; the direction comes from remaining alone. With 7 pixels left, a
  // step of 0 becomes 1 and a step of 50 becomes 7. The lower bound keeps SetTopLeft's loop
  // advancing when a short tick rounds to 0.
  step = std::clamp<std::int64_t>(std::llabs(step), 1, std::llabs(remaining));
  return static_cast<int>(remaining > 0 ? step : -step);
}

}  // namespace

void TQuendaMemoModel::SetBars(bool horz, bool vert) {
  horzBar_ = horz;
  vertBar_ = vert;
  if (services_->HandleAllocated()) updateScrollBars();
}

void TQuendaMemoModel::moveView(int dx, int dy) {
  const TRect edit = services_->ClientRect();
  if (fits16(dx) && fits16(dy)) services_->ScrollRect(dx, dy, edit);
  else services_->Invalidate();
}

// Moves both origins, the caret, the scroll-bar positions and the top line together, then shows
// the move; the scroll-bar messages and ScrollInView end here. A time of 0 jumps, a negative one
// moves at an even pace over that many ticks, and a positive one takes a share of the distance
// still left that grows with the ticks passed.
void TQuendaMemoModel::SetTopLeft(int top, int left, int time) {
  const int oldLeft = LeftOrigin(), oldTop = TopOrigin();
  const int height = std::max(LineHeight(), 1);
  const bool window = services_->HandleAllocated();
  // Old minus new is the way the drawn text shifts: going from left 100 to 140 gives -40, and the
  // caret's x drops by 40 with it.
  const std::int64_t dx = std::int64_t{oldLeft} - left;
  const std::int64_t dy = std::int64_t{oldTop} - top;
  if (dx != 0) {
    caretX_ = static_cast<int>(std::clamp<std::int64_t>(caretX_ + dx, INT32_MIN, INT32_MAX));
    // INT32_MIN marks that no x is remembered, so it is left alone, and a shifted value is clamped
    // to one above it so that it cannot turn into the mark.
    if (rememberedX_ != INT32_MIN)
      rememberedX_ = static_cast<int>(std::clamp<std::int64_t>(rememberedX_ + dx, INT32_MIN + 1, INT32_MAX));
    SetLeftOrigin(left);
    if (window && horzBar_) services_->SetScrollPos(qsbHorz, left / horzUnit_);
  }
  if (dy != 0) {
    SetTopOrigin(top);
    if (window) {
      topNav_->setVisibleLineNumber(std::max(0, top / height));
      caretY_ = static_cast<int>(std::clamp<std::int64_t>(caretY_ + dy, INT32_MIN, INT32_MAX));
      if (vertBar_) services_->SetScrollPos(qsbVert, top / vertUnit_);
    }
  }
  if (!window || (dx == 0 && dy == 0)) return;

  const std::uint32_t now = TickSource()();
  // With keyboardScrolling_ set, a scroll that starts within 200 ticks of the last one's end
  // jumps, so that quick repeats do not each wait for an animation.
  const bool bypass = keyboardScrolling_ && now - lastScrollEnd_ < 201;
  if (time != 0 && !bypass) {
    // The view is walked from the old origins to the new ones, one step per tick of the clock.
    SetLeftOrigin(oldLeft);
    SetTopOrigin(oldTop);
    const std::uint32_t start = TickSource()();
    const std::uint32_t span = static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(time)));
    std::uint32_t last = start;
    while (LeftOrigin() != left || TopOrigin() != top) {
      std::uint32_t tick = TickSource()();
      // A clock that does not move (or an animation past its time) ends in one last step.
      for (int spins = 0; tick == last && spins < 1000000; ++spins) tick = TickSource()();
      const bool over = tick == last || tick - start >= span;
      auto step = [&](int current, int target, int from) -> int {
        if (over) return target - current;
        const std::int64_t distance = std::int64_t{target} - from;
        // A time of -300 over 600 pixels gives 30 for 15 ticks since the last step; the quotient
        // is negative, but stepTowards reads only its size. A time of 300 with 400 pixels left
        // gives 20 at 30 ticks from the start: 30 * 400 / 600.
        const std::int64_t s = time < 0 ? std::int64_t{tick - last} * distance / time
                                        : std::int64_t{tick - start} * (std::int64_t{target} - current) / (2 * time);
        return stepTowards(current, target, s);
      };
      const int hs = step(LeftOrigin(), left, oldLeft);
      const int vs = step(TopOrigin(), top, oldTop);
      // The origins move before the pixels, so that what Update paints in the uncovered strip is
      // drawn for the new position. The pixels shift against the origin, hence the minus signs
      // below.
      SetLeftOrigin(LeftOrigin() + hs);
      SetTopOrigin(TopOrigin() + vs);
      if (vs != 0) topNav_->setVisibleLineNumber(std::max(0, TopOrigin() / height));
      moveView(-hs, -vs);
      services_->Update();
      last = tick;
    }
  } else {
    if (fits16(dx) && fits16(dy))
      services_->ScrollRect(static_cast<int>(dx), static_cast<int>(dy), services_->ClientRect());
    else services_->Invalidate();
  }
  if (keyboardScrolling_) lastScrollEnd_ = TickSource()();
  topNav_->setVisibleLineNumber(std::max(0, TopOrigin() / height));
  if (services_->Focused()) placeCaret();
  // Handlers and listeners run last, when origins, top line and caret agree, since they may read
  // them or scroll again.
  if (dx != 0 && OnHScroll) OnHScroll(sender_);
  if (dy != 0 && OnVScroll) OnVScroll(sender_);
  TqdEvents events;
  if (dx != 0) events << qdeHScroll;
  if (dy != 0) events << qdeVScroll;
  DoNotify(events);
}

void TQuendaMemoModel::setTopLine(int line) {
  // The number is read back after it is set, so that the origin belongs to the line topNav_ really
  // stands on.
  topNav_->setVisibleLineNumber(std::max(line, 0));
  const std::int64_t top = std::int64_t{topNav_->getVisibleLineNumber()} * std::max(LineHeight(), 1);
  SetTopLeft(static_cast<int>(std::min<std::int64_t>(top, INT32_MAX)), LeftOrigin(), scrollTime_);
}

void TQuendaMemoModel::ScrollInView() {
  if (UpdateCount() > 0 || !services_->HandleAllocated()) return;
  TParagraphsList* list = Paragraphs();
  const int par = caret_->GetParNb();
  if (!(list->ParAt(par)->States & qdpFormatted)) FormatNow(par, par, true);
  if (list->ParAt(par)->States & qdpHidden) {
    BeginUpdate();
    // The guard ends the update when this block closes, before the UpdateCaret below; inside the
    // update that call would return at once and leave the old caret position.
    TScopeExit end([this] { EndUpdate(); });
    list->CollapseExpandPar(par, 1, false, qdMaxBlockLevel);
    caret_->ExpandAllLevels();
  }
  UpdateCaret();
  const int height = std::max(LineHeight(), 1);
  const TRect edit = services_->ClientRect();
  const int displayWidth = edit.Right - edit.Left;
  const std::int64_t five = std::int64_t{5} * AveCharWidth();

  std::int64_t left = LeftOrigin();
  if (WordWrap() && ColumnWrap() < 1) {
    left = 0;
  } else if (Alignment() == taLeftJustify || LeftOrigin() != 0) {
    if (caretX_ >= displayWidth) {
      // The view moves in whole groups of five average characters, so that typing at the edge does
      // not scroll at every character. With five = 40, a width of 400 and the caret at 410, left
      // grows by 40 and the caret lands at 370.
      const std::int64_t over = std::int64_t{caretX_} - displayWidth;
      left += (over / five + 1) * five;
    } else if (caretX_ < 0) {
      // Rounded up with one group more, to show some text before the caret: 50 pixels out with
      // five = 40 goes back 120 and puts the caret at 70, unless left reaches 0 first.
      const std::int64_t need = -std::int64_t{caretX_};
      left = std::max<std::int64_t>(left - ((need + five - 1) / five + 1) * five, 0);
    }
  } else {
    left = 0;
  }

  const int bottom = edit.Bottom - edit.Top;
  if (caretY_ >= 0 && std::int64_t{caretY_} > std::int64_t{bottom} - height - 3) {
    // The lines the view scrolls over are formatted first, so that the caret stays where the top
    // is computed to show it: a page above the caret, or all from the top paragraph when an
    // animated scroll shows them.
    const bool page = scrollTime_ == 0 || keyboardScrolling_;
    formatLinesAbove(caret_->GetParNb(), caret_->GetParLine(), page ? VisibleLines() : INT_MAX, topNav_->GetParNb());
    // Formatting above can change the number of lines there, so caretY_ and the caret's line
    // number are taken again before use.
    UpdateCaret();
  }
  const int line = caret_->getVisibleLineNumber();
  std::int64_t top = TopOrigin();
  if (caretY_ < 0) {
    top = std::int64_t{line} * height;
  } else if (std::int64_t{caretY_} > std::int64_t{bottom} - height - 3) {
    if (HasOption(qdoNoFineScroll)) {
      top = std::int64_t{std::max(line - VisibleLines() + 2, 0)} * height;
    } else {
      top = std::int64_t{height} * (line + 1) + 1 - bottom;
      if (line >= list->VisibleLineCount() - 1) top += 2;
    }
    // The top stops at the caret line's own top, which matters in a window lower than a line, and
    // stays at or below the present origin, so that a caret under the view cannot pull the view
    // up.
    top = std::max<std::int64_t>(std::min<std::int64_t>(top, std::int64_t{line} * height), TopOrigin());
  }
  SetTopLeft(static_cast<int>(std::clamp<std::int64_t>(top, 0, INT32_MAX)),
             static_cast<int>(std::clamp<std::int64_t>(left, 0, INT32_MAX)), scrollTime_);
}

// Has to be asked before a resize, since it measures the client area as it stands. The 5 pixels
// exceed the 3 that BoundsChanged leaves under the text, so a view placed there still passes this
// test.
bool TQuendaMemoModel::TextReachesBelow() const {
  const TRect edit = services_->ClientRect();
  return std::int64_t{Paragraphs()->VisibleLineCount()} * LineHeight() - (edit.Bottom - edit.Top) + 5 > TopOrigin();
}

void TQuendaMemoModel::BoundsChanged(bool reachedBelow) {
  if (!services_->HandleAllocated() || UpdateCount() > 0) return;
  updateScrollBars();
  const TRect edit = services_->ClientRect();
  const std::int64_t textBottom = std::int64_t{Paragraphs()->VisibleLineCount()} * LineHeight();
  // A view that text filled before the resize is moved to stay filled; one already past the text's
  // end is left. Text ending at 1000 with a client height of 300 gives a top of 703.
  if (reachedBelow && textBottom - TopOrigin() < edit.Bottom - edit.Top)
    SetTopLeft(static_cast<int>(std::clamp<std::int64_t>(textBottom - (edit.Bottom - edit.Top) + 3, 0, INT32_MAX)),
               LeftOrigin(), 0);
}

// ---- Font --------------------------------------------------------------------------------------

void TQuendaMemoModel::UpdateFontDependantFields() {
  if (IqdTextMeasure* measure = Measure()) {
    UpdateFontMeasures();
    const TqdTextMetrics m = measure->TextMetrics();
    SetFontLineHeight(m.Height + 1);
    const int height = LineHeight();
    baseline_ = height - m.Descent - (height - m.Height + 1) / 2;
    // A line too low for the letters moves the baseline down, at worst to the line's lower edge. A
    // font 16 high with descent and internal leading of 3 in a line of 10 first gives 9, short of
    // the 10 needed, then 7, and ends at 10.
    if (baseline_ < m.Height - m.InternalLeading - m.Descent) {
      baseline_ = height - m.InternalLeading;
      if (baseline_ < m.Height - m.InternalLeading - m.Descent) baseline_ = height;
    }
    underlineOffset_ = baseline_ + m.Descent;
    waveHeight_ = specUnderlineWidth_ * 3 / 2 + 1;
    specUnderlineOffset_ = std::min(underlineOffset_, height - waveHeight_ - 1);
  }
}

void TQuendaMemoModel::FontChanged() {
  UpdateFontDependantFields();
  if (services_->HandleAllocated()) {
    services_->Invalidate();
    Reformat();
    // Origins computed with the old line height no longer match the lines, so both origins and
    // topNav_ go back to the start together.
    SetLeftOrigin(0);
    SetTopOrigin(0);
    topNav_->SetPos(0);
    updateScrollBars();
    if (OnVScroll) OnVScroll(sender_);
    UpdateCaret();
  }
  DoNotify(TqdEvents{qdeFontChanged});
}

// ---- Caret -------------------------------------------------------------------------------------

// The caret's x in the client area. Pending blanks are blanks the caret stands beyond its line's
// end: a space one average character width each, a tab to the next stop of the grid the text's
// tabs are drawn on (every TabStops average widths, or -TabStops pixels, from LeftMargin less the
// left origin).
std::int64_t TQuendaMemoModel::caretDisplayX() {
  std::int64_t x = caret_->GetDisplayX();
  const std::int64_t step = TabStops() > 0   ? std::int64_t{TabStops()} * AveCharWidth()
                            : TabStops() < 0 ? -std::int64_t{TabStops()}
                                             : 0;
  const std::int64_t origin = std::int64_t{LeftMargin()} - LeftOrigin();
  for (char16_t blank : pendingText_) {
    if (blank != u'\t') {
      x += AveCharWidth();
    } else if (step > 0) {
      const std::int64_t from = x - origin;
      // Moves on to the next stop: origin 8, step 64 and x 100 give 92 / 64 + 1 = 2 steps, so 136.
      // Left of the origin the division has to round down, while C++ rounds towards zero: an x 10
      // pixels before the origin goes to the origin, not a step past it.
      x = origin + ((from >= 0 ? from / step : -((-from + step - 1) / step)) + 1) * step;
    }
  }
  return x;
}

// Computes the caret's position afresh from the text, shows it if the window has the focus, and
// reports a move or a change of style. Inside an update it does nothing, so the position stays old
// until the update has ended.
void TQuendaMemoModel::UpdateCaret(bool recreate) {
  if (UpdateCount() > 0) return;
  const bool window = services_->HandleAllocated();
  if (window && !(caret_->GetPar()->States & qdpFormatted)) {
    const int par = caret_->GetParNb();
    FormatNow(par, par, true);
  }
  const std::int64_t x = caretDisplayX();
  caretX_ = static_cast<int>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX));
  caretY_ = static_cast<int>(std::clamp<std::int64_t>(
      std::int64_t{caret_->getVisibleLineNumber()} * std::max(LineHeight(), 1) - TopOrigin(), INT32_MIN, INT32_MAX));
  if (window && services_->Focused() && !displayOnly_) {
    // The width of a wide overwrite caret depends on where the caret stands, so it is made anew at
    // every such call.
    if (recreate || (overwrite_ && HasOption(qdoWideOverwriteCaret))) {
      services_->DestroyCaret();
      services_->CreateCaret(std::max(1, GetCaretWidth()), LineHeight());
      services_->ShowCaret();
    }
    placeCaret();
  }
  TqdEvents events;
  const TQuendaFontStyles style = caret_->GetStyle();
  // The blanks are compared too, because moving among blanks beyond the line's end can leave Pos()
  // as it was. The reported fields hold what was last announced, so a call that finds nothing
  // changed stays silent.
  if (caret_->Pos() != reportedCaret_ || pendingBlanks_ != reportedBlanks_) {
    events << qdeSelMove;
    if (OnSelMove) OnSelMove(sender_);
  }
  if (style != reportedStyle_) {
    events << qdeStyleChange;
    if (OnStyleChange) OnStyleChange(sender_);
  }
  if (!events.Empty()) DoNotify(events);
  reportedCaret_ = caret_->Pos();
  reportedBlanks_ = pendingBlanks_;
  reportedStyle_ = style;
}

void TQuendaMemoModel::placeCaret() {
  const TRect client = services_->ClientRect();
  int x = caretX_;
  // With word wrap, a caret past the right edge is shown in the last pixel column; caretX_ itself
  // keeps the computed value.
  if (WordWrap() && x >= client.Right - client.Left) x = client.Right - client.Left - 1;
  services_->SetCaretPos(x, caretY_);
}

int TQuendaMemoModel::GetCaretWidth() {
  if (overwrite_ && HasOption(qdoWideOverwriteCaret) && SelFrom() == SelTo()) {
    const int width = caret_->getDisplayWidth();
    if (width > 0) return width;
  }
  // A width of 0 means one derived from the line height: 16 gives 2, 28 gives 3.
  return caretWidth_ != 0 ? caretWidth_ : LineHeight() / 14 + 1;
}

void TQuendaMemoModel::SetCaretWidth(int value) {
  caretWidth_ = value;
  if (services_->Focused() && !displayOnly_) {
    services_->DestroyCaret();
    services_->CreateCaret(std::max(1, GetCaretWidth()), LineHeight() - 1);
    placeCaret();
    services_->ShowCaret();
  }
}

void TQuendaMemoModel::SetOverwrite(bool value) {
  overwrite_ = value;
  if (services_->Focused() && !displayOnly_) UpdateCaret(true);
}

void TQuendaMemoModel::SetDisplayOnly(bool value) {
  if (value == displayOnly_) return;
  displayOnly_ = value;
  // Without the focus there is no caret to make or destroy; FocusChanged reads the flag when the
  // focus comes.
  if (!services_->Focused()) return;
  if (value) {
    services_->DestroyCaret();
  } else {
    services_->CreateCaret(std::max(1, GetCaretWidth()), LineHeight());
    placeCaret();
    services_->ShowCaret();
  }
}

void TQuendaMemoModel::FocusChanged(bool focused) {
  if (!displayOnly_) {
    if (focused) {
      services_->CreateCaret(std::max(1, GetCaretWidth()), LineHeight());
      placeCaret();
      services_->ShowCaret();
    } else {
      services_->DestroyCaret();
    }
  }
  // A hidden selection shows only with the focus.
  if (hideSelection_ && UpdateCount() == 0 && SelFrom() != SelTo())
    InvalidateLines(selStart_->getVisibleLineNumber(), selStop_->getVisibleLineNumber());
}

void TQuendaMemoModel::InvalidateLines(int a, int b) {
  if (!services_->HandleAllocated()) return;
  const TRect client = services_->ClientRect();
  const std::int64_t height = std::max(LineHeight(), 1);
  const std::int64_t top = std::int64_t{std::min(a, b)} * height - TopOrigin();
  const std::int64_t bottom = (std::int64_t{std::max(a, b)} + 1) * height - TopOrigin();
  if (bottom <= client.Top || top >= client.Bottom) return;
  services_->InvalidateRect(TRect(client.Left, static_cast<int>(std::max<std::int64_t>(top, client.Top)), client.Right,
                                  static_cast<int>(std::min<std::int64_t>(bottom, client.Bottom))));
}

// In the background and on-need modes a setter leaves the text only marked: the lines from the top
// line to the text's end are known once the view's paragraphs are formatted (what painting would
// do next), and when the text then ends within the view, once enough lines above it are formatted
// for the view to come up over them. The rule then holds for the text as it is, and formatting
// above the view later keeps the view's lines.
void TQuendaMemoModel::RefreshDisplay() {
  if (!services_->HandleAllocated()) return;
  // The last top line, for the lines known now (formatting changes their count).
  auto lastTopLine = [this] { return std::max(Paragraphs()->VisibleLineCount() - VisibleLines() + 1, 0); };
  formatView();
  // With 100 lines and 20 visible the last top line is 81, so a top line of 90 asks for 9 more
  // lines above.
  const int missing = getTopLine() - lastTopLine();
  if (missing > 0) formatLinesAbove(topNav_->GetParNb(), topNav_->GetParLine(), missing, 0);
  const int lastTop = lastTopLine();
  if (getTopLine() > lastTop) {
    topNav_->setVisibleLineNumber(lastTop);
    SetTopOrigin(
        static_cast<int>(std::min<std::int64_t>(std::int64_t{lastTop} * std::max(LineHeight(), 1), INT32_MAX)));
    if (vertBar_) services_->SetScrollPos(qsbVert, TopOrigin() / vertUnit_);
  }
  services_->Invalidate();
  services_->Update();
  UpdateCaret();
}

// ---- Scroll bars -----------------------------------------------------------------------------------

void TQuendaMemoModel::setHScrollParams() {
  const TRect client = services_->ClientRect();
  const int displayWidth = client.Right - client.Left;
  const std::int64_t width = std::int64_t{WidestWidth()} + LeftMargin() + RightMargin();
  // Keeps bar positions within 16 bits: a width of 100000 pixels gives 4 pixels per position. Set
  // before the check for a bar, since HScroll multiplies by the unit either way.
  horzUnit_ = static_cast<int>(std::clamp<std::int64_t>(width / 32760 + 1, 1, INT32_MAX));
  const std::int64_t maxFirst = std::max<std::int64_t>(0, (width - displayWidth) / horzUnit_);
  if (!horzBar_) return;
  const std::int64_t page =
      std::max<std::int64_t>((std::int64_t{displayWidth} - LeftMargin() - RightMargin()) / horzUnit_, 0);
  // On Windows the thumb stops at max - page + 1. For a text 1000 wide in a window of 400 with
  // margins of 8, maxFirst is 600 and page 384, so max is 983 and the thumb stops at 600.
  std::int64_t max = maxFirst + page - 1;
  if (WordWrap() && ColumnWrap() == 0) max = page - 1;
  if (!HasOption(qdoAutoScrollBars)) ++max;
  if (Alignment() == taRightJustify || Alignment() == taCenter) max = page;
  services_->SetScrollInfo(qsbHorz, static_cast<int>(std::clamp<std::int64_t>(max, 0, INT32_MAX)),
                           static_cast<int>(page), LeftOrigin() / horzUnit_, !HasOption(qdoAutoScrollBars));
  // When the page covers the range there is nothing to scroll to, and an old left origin would
  // keep text out of reach.
  if (max < page) SetLeftOrigin(0);
}

// The text's height in pixels is counted in 64 bits: lines by a tall line can pass 32 bits.
bool TQuendaMemoModel::setVScrollParams() {
  const TRect client = services_->ClientRect();
  const int height = client.Bottom - client.Top;
  const int lineHeight = std::max(LineHeight(), 1);
  const std::int64_t total = std::int64_t{Paragraphs()->VisibleLineCount()} * lineHeight;
  vertUnit_ = static_cast<int>(std::clamp<std::int64_t>(total / 32760 + 1, 1, INT32_MAX));
  if (!vertBar_) return fitDisplayWidth();
  std::int64_t max = std::max<std::int64_t>(total / vertUnit_, height - lineHeight - 1);
  if (!HasOption(qdoAutoScrollBars) && height > max) ++max;
  const std::int64_t page = std::max<std::int64_t>((height - 3) / vertUnit_, 0);
  services_->SetScrollInfo(qsbVert, static_cast<int>(std::min<std::int64_t>(max, INT32_MAX)), static_cast<int>(page),
                           TopOrigin() / vertUnit_, !HasOption(qdoAutoScrollBars));
  // Setting the bar can show or hide it and so change the client width, which is why the width is
  // fitted afterwards.
  return fitDisplayWidth();
}

bool TQuendaMemoModel::fitDisplayWidth() {
  if (!services_->HandleAllocated()) return false;
  const TRect client = services_->ClientRect();
  const int width = client.Right - client.Left;
  if (width == windowWidth_) return false;
  windowWidth_ = width;
  // Text formatted for an outside canvas keeps the canvas's width: the window's would print lines
  // beyond the page's margin (and leave the text unformatted for it).
  if (outsideFormat_ || width == ClientWidth()) return false;
  SetClientWidth(width);
  if (UpdateCount() > 0) return true;
  // Unwrapped, left-justified lines do not depend on the window's width, so new bar values are
  // enough.
  if (!WordWrap() && Alignment() == taLeftJustify) {
    setHScrollParams();
  } else {
    Reformat();
    invalidateAll();
  }
  if (std::int64_t{Paragraphs()->VisibleLineCount()} * std::max(LineHeight(), 1) <= client.Bottom - client.Top &&
      TopOrigin() != 0)
    SetTopLeft(0, LeftOrigin(), 0);
  return true;
}

void TQuendaMemoModel::VScroll(int code, int pos) {
  if (UpdateCount() > 0) return;
  const int height = std::max(LineHeight(), 1);
  const int topLine = topNav_->getVisibleLineNumber();
  const int visible = VisibleLines();
  const int lines = Paragraphs()->VisibleLineCount();
  const TRect client = services_->ClientRect();
  std::int64_t top = TopOrigin();
  switch (code) {
    case 0:  // line up
      if (top < 1) return;
      // A top line cut by the edge is first brought fully into view: with lines of 16, a top of 40
      // goes to 32, and from there to 16.
      top = top % height == 0 ? std::int64_t{topLine - 1} * height : std::int64_t{topLine} * height;
      break;
    case 1:  // line down
      if (!(topLine < lines - 1 && topLine < lines - visible + 2)) return;
      top = std::int64_t{topLine + 1} * height;
      break;
    case 2: {  // page up, over formatted lines
      formatLinesAbove(topNav_->GetParNb(), topNav_->GetParLine(), visible - 2, 0);
      const int newTop = std::max(topNav_->getVisibleLineNumber() - visible + 2, 0);
      top = std::int64_t{newTop} * height;
      break;
    }
    case 3:  // page down
      top = std::min<std::int64_t>(
          std::int64_t{topLine + visible - 1} * height,
          std::max<std::int64_t>(0, std::int64_t{lines} * height - (client.Bottom - client.Top) + 3));
      break;
    case 5: {  // thumb track
      top = std::int64_t{pos} * vertUnit_;
      if (HasOption(qdoNoFineScroll))
        top = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(top) / height)) * height;
      SetTopLeft(static_cast<int>(std::clamp<std::int64_t>(top, 0, INT32_MAX)), LeftOrigin(), 0);
      services_->Update();
      return;
    }
    default: return;
  }
  SetTopLeft(static_cast<int>(std::clamp<std::int64_t>(top, 0, INT32_MAX)), LeftOrigin(), scrollTime_);
  services_->Update();
}

void TQuendaMemoModel::HScroll(int code, int pos) {
  if (UpdateCount() > 0) return;
  const TRect client = services_->ClientRect();
  const int w = client.Right - client.Left;
  const std::int64_t left = LeftOrigin();
  std::int64_t target;
  switch (code) {
    // A step is a twentieth of the width plus one pixel, so that even a window narrower than 20
    // pixels moves; a page keeps a twentieth in view. At a width of 400 these are 21 and 380.
    case 0: target = std::max<std::int64_t>(left - w / 20 - 1, 0); break;
    case 1: target = left + w / 20 + 1; break;
    case 2: target = std::max<std::int64_t>(left + w / 20 - w, 0); break;
    case 3: target = left + w - w / 20; break;
    case 5: target = std::int64_t{pos} * horzUnit_; break;
    default: return;
  }
  SetTopLeft(TopOrigin(), static_cast<int>(std::clamp<std::int64_t>(target, 0, INT32_MAX)),
             code == 5 ? 0 : scrollTime_);
  services_->Update();
}
