// TQuendaMemoModel: everything of the memo control that is not a window call, over the memo core:
// the settings and options with their effects, the events, the selection and text interface, the
// one replacement path (SetSelTextBuf) with undo and redo, whole-text streams, styled-text blocks,
// the clipboard and column blocks, styled ranges and collapsible blocks, and the change pipeline
// that brings lines, scroll bars and caret up to date. It reaches its window only through
// IqdWindowServices (TqdNoWindow until the control installs its own), so it runs natively.
//
// Positions are memo text positions (a paragraph break counts two). The selection lies between
// the selection start and stop navigators (start at or before stop); the caret is one of the two.
// The signed selection length is positive when the selection extends forwards from the caret (the
// caret at its start) and negative when backwards (the caret at its end).
//
// Update brackets: BeginUpdate/EndUpdate nest; the outermost bracket gets a fresh non-zero undo
// group, so its replacements undo and redo together, and separate brackets undo one at a time.
// EndModifications runs when the outermost bracket closes, or after a replacement outside one.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/Sets.h"
#include "classlib/core/TypInfo.h"
#include "components/memo/MemoWindowServices.h"
#include "components/memo/QdUndoList.h"
#include "components/memo/QuendaMemoCore.h"
#include "components/memo/QuendaNavigatorU.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

KESTRUM_ENUM(TQuendaMemoOption, qdoKeepColumnPos, qdoPutExtraSpaces, qdoWrapCaret, qdoInsertKeyActive,
             qdoWideOverwriteCaret, qdoLargeWordSelect, qdoAutoScrollBars, qdoNoDragnDrop, qdoAutoIndent, qdoBackIndent,
             qdoWindowsSelColors, qdoFullLineSelect, qdoDiscardTrailingSpaces, qdoNoFineScroll, qdoNoLineSelection,
             qdoNoDefaultPopup, qdoBlockSelection, qdoAutoLineBreak, qdoPlainClipboard, qdoPersistentBlocks,
             qdoNoOverwriteBlocks, qdoSmartTabs, qdoKeepParBackgnd)
using TQuendaMemoOptions = TSet<TQuendaMemoOption>;
KESTRUM_ENUM(TqdNonPrintChar, qdNPSpace, qdNPTab, qdNPReturn)
using TqdNonPrintChars = TSet<TqdNonPrintChar>;

// OnBeforeChange may replace the text a replacement inserts.
using TqdBeforeChangeEvent = TClosure<void(TObject* Sender, UnicodeString& Text)>;
// OnParse: the offset after the inserted text (or the character count after a load).
using TqdParseEvent = TClosure<void(TObject* Sender, int Offset)>;
using TqdProgressEvent = TClosure<void(TObject* Sender, int Percent)>;

// The options of a new memo.
inline constexpr TQuendaMemoOptions qdDefaultOptions{qdoPutExtraSpaces, qdoWrapCaret, qdoInsertKeyActive,
                                                     qdoWideOverwriteCaret, qdoAutoScrollBars};

class TQuendaMemoModel : public TQuendaMemoCore {
public:
  TQuendaMemoModel();
  ~TQuendaMemoModel() override;

  // ---- The window ----
  IqdWindowServices* Services() const { return services_; }
  // null: no window. The services' clock becomes the memo's tick source.
  void SetServices(IqdWindowServices* services);
  // The object the events and notifications name as their sender (the control; may be null).
  TObject* Sender() const { return sender_; }
  void SetSender(TObject* sender) { sender_ = sender; }
  // While the memo is read from a form (the control sets it around loading).
  bool Loading() const { return loading_; }
  void SetLoading(bool value) { loading_ = value; }

  // ---- Events and subscribers ----
  TNotifyEvent OnChange;
  TNotifyEvent OnSelMove;
  TNotifyEvent OnStyleChange;
  TNotifyEvent OnHScroll;
  TNotifyEvent OnVScroll;
  TqdProgressEvent OnProgress;
  TqdParseEvent OnParse;
  TqdBeforeChangeEvent OnBeforeChange;
  // The highlighter also hears the memo's notifications while it serves it.
  void SetHighlighter(TQuendaHighlighterU* highlighter) override;
  void Subscribe(IqdsNotify* subscriber);
  void Unsubscribe(IqdsNotify* subscriber);
  // Tells each subscriber the events, in subscription order.
  void DoNotify(TqdEvents events);
  // OnChange after qdeChange.
  virtual void Change();

  // ---- Settings ----
  TQuendaMemoOptions Options() const { return options_; }
  // Turning qdoDiscardTrailingSpaces on reloads the text without trailing blanks (the modified
  // flag kept); other changes repaint what they show.
  void SetOptions(TQuendaMemoOptions value);
  bool HasOption(TQuendaMemoOption option) const { return options_.Contains(option); }
  // Stored in the store; a non-empty text is saved and loaded back.
  void SetStaticFormat(bool value);
  TqdUpdateMode UpdateMode() const { return updateMode_; }
  void SetUpdateMode(TqdUpdateMode value) { updateMode_ = value; }
  TQuendaLineBreak LineBreak() const { return lineBreak_; }
  void SetLineBreak(TQuendaLineBreak value) { lineBreak_ = value; }
  char16_t NullReplacement() const { return nullReplacement_; }
  void SetNullReplacement(char16_t value) { nullReplacement_ = value; }
  unsigned ProgressInterval() const { return progressInterval_; }
  void SetProgressInterval(unsigned value) { progressInterval_ = value; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }
  // Whether replacements remove pairs of equal style codes (with StaticFormat) and saving drops
  // codes that cancel.
  bool OptimizeCodes() const { return optimizeCodes_; }
  void SetOptimizeCodes(bool value) { optimizeCodes_ = value; }
  // The setters of the view settings: the plain value, then a reformat (with word wrap where only
  // wrapping depends on it) and a repaint.
  void SetWordWrapR(bool value);
  void SetLeftMarginR(int value);
  void SetRightMarginR(int value);
  void SetTabStopsR(int value);
  void SetColumnWrapR(int value);
  void SetAlignmentR(TAlignment value);
  // From 1 on fixes the line height (at most 65535); 0 or less follows the font. A change keeps the
  // top line on top.
  int FixedLineHeight() const { return fixedLineHeight_; }
  void SetFixedLineHeight(int value);
  // The font's line height (text height + 1), from the measure.
  void SetFontLineHeight(int value);
  // The measures taken from the font (line height, baseline, underline, the average character
  // width, the measuring chunk, the special underline's wave), then everything formatted again,
  // the view at the top and qdeFontChanged told.
  void FontChanged();
  // The measures alone (FontChanged's first step), for formatting on another canvas.
  void UpdateFontDependantFields();
  int Baseline() const { return baseline_; }
  int UnderlineOffset() const { return underlineOffset_; }
  int WaveHeight() const { return waveHeight_; }
  int SpecUnderlineOffset() const { return specUnderlineOffset_; }
  // The special underline pen's width (the wave's height follows it).
  void SetSpecUnderlineWidth(int value) { specUnderlineWidth_ = std::max(value, 1); }

  // Plain settings the painting, keyboard and mouse read; those that show repaint.
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool value);
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool value) { wantTabs_ = value; }
  bool EnableHotKeys() const { return enableHotKeys_; }
  void SetEnableHotKeys(bool value) { enableHotKeys_ = value; }
  bool PassOverCodes() const { return passOverCodes_; }
  void SetPassOverCodes(bool value) { passOverCodes_ = value; }
  bool ShowEndParSelected() const { return showEndParSelected_; }
  void SetShowEndParSelected(bool value) { showEndParSelected_ = value; }
  int MouseWheelFactor() const { return mouseWheelFactor_; }
  void SetMouseWheelFactor(int value) { mouseWheelFactor_ = value; }
  TColor HighlightBackgnd() const { return highlightBackgnd_; }
  void SetHighlightBackgnd(TColor value) { setShown(highlightBackgnd_, value); }
  TColor HighlightColor() const { return highlightColor_; }
  void SetHighlightColor(TColor value) { setShown(highlightColor_, value); }
  TColor SelBackColor() const { return selBackColor_; }
  void SetSelBackColor(TColor value) { setShown(selBackColor_, value); }
  TColor SelTextColor() const { return selTextColor_; }
  void SetSelTextColor(TColor value) { setShown(selTextColor_, value); }
  int RightLinePos() const { return rightLinePos_; }
  void SetRightLinePos(int value) { setShown(rightLinePos_, value); }
  TqdNonPrintChars ShowNonPrintChars() const { return showNonPrintChars_; }
  void SetShowNonPrintChars(TqdNonPrintChars value) { setShown(showNonPrintChars_, value); }
  void SetJustifiedR(bool value);

  // ---- Undo limits ----
  int UndoMaxLevel() const { return undo_.MaxLevel(); }
  void SetUndoMaxLevel(int value) { undo_.SetMaxLevel(value); }
  int UndoMaxSpace() const { return undo_.MaxSpace(); }
  void SetUndoMaxSpace(int value) { undo_.SetMaxSpace(value); }

  // ---- Update bracket ----
  void BeginUpdate() override;
  void EndUpdate() override;

  // ---- Selection ----
  TQuendaNavigatorU* SelStartNav() const { return selStart_; }
  TQuendaNavigatorU* SelStopNav() const { return selStop_; }
  TQuendaNavigatorU* CaretNav() const { return caret_; }
  TQuendaNavigatorU* TopNav() const { return topNav_; }
  int getSelStart() const { return caret_->Pos(); }
  // Clears the selection and the pending blanks, puts the caret at offset (clamped).
  void setSelStart(int offset);
  int getSelLength() const { return selLength_; }
  // From the caret, count characters forwards (positive) or backwards (negative), clamped.
  void setSelLength(int count);
  // The selection's lower and upper offsets.
  int SelFrom() const { return selStart_->Pos(); }
  int SelTo() const { return selStop_->Pos(); }
  // Caret at caretPos, the other end at anchor (both clamped).
  void Select(int anchor, int caretPos);
  void SelectAll();
  void ClearSelection() { SetSelTextBuf(nullptr); }
  // The selected text (a column block's text for a column block).
  UnicodeString getSelText();
  // Prefixes the pending blanks (with qdoPutExtraSpaces, no column block), then replaces.
  void setSelText(const UnicodeString& text);
  int PendingBlanks() const { return pendingBlanks_; }
  bool ColumnBlock() const { return columnBlock_; }
  // The column block: left and right columns, first and last paragraphs.
  TRect GetColumnBlockXY();
  int getSelPar();
  void setSelPar(int par);
  int getSelLine();
  void setSelLine(int line);
  int getSelCol();
  void setSelCol(int col);

  // ---- Text ----
  // Text between two offsets (clamped); empty when from is not below to.
  UnicodeString GetTextPart(int from, int to);
  UnicodeString GetTextContent() { return GetTextPart(0, CharCount()); }
  // Selects all, replaces, puts the caret at 0 and the view at the top (unless updating).
  void SetTextBuf(const char16_t* text);
  void setTextContent(const UnicodeString& text) { SetTextBuf(text.c_str()); }
  void Clear();
  UnicodeString getParString(int par);
  // Appends CR LF paragraphs until par exists, then replaces its text, in one update. A caret in an
  // earlier paragraph stays; one in a later paragraph moves by the change with its selection; one
  // in par itself goes to its start.
  void setParString(int par, const UnicodeString& text);
  // Display line's text ("" outside 0 .. total lines - 1).
  UnicodeString getLineString(int line);
  // Buffer forms: the text between two offsets (clamped; none only when from is above to), a
  // paragraph's text and a display line's (none outside the paragraphs or lines); setParsBuf is
  // setParString with a 0-terminated text (null: empty).
  std::optional<std::u16string> GetTextPartBuf(int from, int to);
  std::optional<std::u16string> getParsBuf(int par);
  void setParsBuf(int par, const char16_t* text);
  std::optional<std::u16string> getLinesBuf(int line);
  // The character at an offset (13 and 10 at a paragraph's break), 0 outside the text.
  char16_t getChar(int offset);
  int getTotalLineCount();
  int getParsOffset(int par) const;
  // Buffer forms: at most size - 1 characters and a 0; the number of characters copied.
  int GetTextLen() const { return CharCount(); }
  int GetTextBuf(char16_t* buffer, int size);
  int GetSelTextBuf(char16_t* buffer, int size);
  // A paragraph's may-wrap flag; a change formats the paragraph again (at once with word wrap on
  // and no update running).
  bool getParWrapable(int par) const;
  void setParWrapable(int par, bool value);
  int GetParFromOffset(int offset) const;

  // ---- Replacement ----
  // Replaces the selection by the 0-terminated text (null or empty: deletion) and keeps undo,
  // navigators, attributes, highlighting and the format range in step.
  virtual void SetSelTextBuf(const char16_t* text);
  // With StaticFormat, wraps the selection in a pair of the style code.
  void SetSelAttrib(char16_t code);

  // The selected text's style toggled by a code: bold 2, italic 1, underline 21, highlight 3, the
  // alternate font 4.
  void SetBold() { SetSelAttrib(qdcBold); }
  void SetItalic() { SetSelAttrib(qdcItalic); }
  void SetUnderline() { SetSelAttrib(qdcUnderline); }
  void SetHighlight() { SetSelAttrib(qdcHighlight); }
  void SetAltFont() { SetSelAttrib(qdcAltFont); }
  // The word, keyword context and running style at the caret.
  UnicodeString getCurrentWord() { return caret_->GetWord(); }
  int GetSelContext();
  TQuendaFontStyles getCurrentStyle() { return caret_->GetStyle(); }
  // A paragraph's own colours (-1 none); setting repaints.
  TColor getParBackgnd(int par) const;
  void setParBackgnd(int par, TColor color);
  TColor getParForegnd(int par) const;
  void setParForegnd(int par, TColor color);
  // Searches from the caret (or the text's start with fromBoundary) and selects the match.
  bool FindTxt(const UnicodeString& text, bool forward, bool fromBoundary, bool wholeWords, bool matchCase);
  // After reading from a form: a fresh history, keywords applied or the text formatted.
  void Loaded();

  // ---- Undo ----
  void Undo();
  void Redo();
  bool CanUndo() const { return undo_.Level() >= (undoInProgress_ ? 2 : 1); }
  bool CanRedo() const { return undoInProgress_ ? undo_.Count() >= undo_.Level() : undo_.Count() > undo_.Level(); }
  void ClearUndo() { undo_.Clear(); }
  // Frees record index, the level falling when it lay below it; EListError outside the records.
  void RemoveUndo(int index);
  const TqdUndoList& UndoList() const { return undo_; }
  void SaveUndo(TStream* stream) const { undo_.Save(stream); }
  // EReadError on a broken stream, the history kept.
  void LoadUndo(TStream* stream);
  // Keeps the next insertion from extending the newest undo record.
  void SetNoMerge() { noMerge_ = true; }

  // ---- Streams and blocks ----
  // Replaces the whole text by the stream's 16-bit text; the caret, view and undo start afresh.
  void LoadFromStream(TStream* stream);
  void SaveToStream(TStream* stream);
  // The styled-text block of a range (either order; empty when from equals to).
  UnicodeString DynText(int from, int to);
  // Replaces the range by the block's text and lays its attributes. A block with no record or
  // shorter than its records (4 + 62 N units) is refused and nothing changes; offsets are clamped
  // into the inserted text and nesting levels into 0 .. 15.
  bool SetDynText(int from, int to, const UnicodeString& block);
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  // Inserts the lines of text as a column block at the caret's column, padding short paragraphs.
  void InsertBlock(const UnicodeString& text);
  // Word wrap off only: a column block from column col1 of par1 to column col2 of par2 (caret).
  void SelectBlock(int col1, int par1, int par2, int col2);

  // ---- Styled ranges and blocks ----
  void SetDynStyle(int from, int to, TQuendaFontStyles style, bool flag, int context, int cursor, TColor color1,
                   TColor color2, bool collapsible);
  // The same between two navigators of this memo (either order).
  void SetDynStyle(TQuendaNavigatorU* nav1, TQuendaNavigatorU* nav2, TQuendaFontStyles style, bool flag, int context,
                   int cursor, TColor color1, TColor color2, bool collapsible);
  void ClearStyle(int offset);
  void ClearStyleRange(int from, int to);
  void ReApplyKeywords();
  void MakeCollapsibleBlock(int first, int last);
  void RemoveCollapsibleBlock(int par);
  bool CollapseBlock(int par, int level);
  bool ExpandBlock(int par, int level);
  // The selection forms: a block over the paragraphs of the selection's start and stop; the block
  // starting at the caret's paragraph removed; at the caret, the paragraph block of its paragraph's
  // own level folded or opened, or in a paragraph outside blocks the attribute block there.
  void MakeSelCollapsible();
  void RemoveSelCollapsible();
  bool CollapseSel();
  bool ExpandSel();
  void CollapseAll(bool allLevels, bool paragraphs, bool attributes);
  void ExpandAll(bool allLevels, bool paragraphs, bool attributes);
  // One byte per block level containing par: byte k is the collapsed state of level k + 1.
  std::vector<std::uint8_t> GetBlocksStates(int par);

  // ---- Change pipeline ----
  void EndModifications() override;
  // Formats first .. last now (without force only the unformatted ones from UnformattedFrom).
  // withProgress: OnProgress with the share formatted whenever ProgressInterval ms passed.
  void FormatNow(int first, int last, bool force, bool withProgress = false);
  // Formats the unformatted paragraphs before par (from its display line line on up) until lines
  // display lines lie above that line, or floorPar is reached: what a scroll up to there shows. In
  // one run: the view, bars and caret follow once at its end.
  void formatLinesAbove(int par, int line, int lines, int floorPar);
  // Everything to be formatted again, by the update mode.
  void Reformat();
  // Formatting for an outside canvas (printing) rather than the window: everything is formatted at
  // once, whatever the update mode, and the view is left as it is.
  bool OutsideFormat() const { return outsideFormat_; }
  void SetOutsideFormat(bool value) { outsideFormat_ = value; }
  // Percentage of the text formatted (100 only when all is).
  int getFormatCompleted() const;
  // One background slice: formats from UnformattedFrom for at most 25 ms (and the paragraph under
  // way), never beyond the last paragraph; signals the next slice while work remains.
  void FormatSlice();
  // The store's rules; raises EListError "Error n in " + Version on the first one broken.
  void CheckIntegrity();
  static const char16_t* Version() { return u"2.0"; }

  // ---- View, caret and scroll bars ----
  // Lines of the client area (client height div line height + 1).
  int VisibleLines() const;
  int ScrollTime() const { return scrollTime_; }
  void SetScrollTime(int value) { scrollTime_ = value; }
  // Bars in use (vertical only at first).
  bool HorzBar() const { return horzBar_; }
  bool VertBar() const { return vertBar_; }
  void SetBars(bool horz, bool vert);
  // Pixels per scroll position, so that positions stay at or below 32760.
  int HorzUnit() const { return horzUnit_; }
  int VertUnit() const { return vertUnit_; }
  // Moves the view to the origins; time (ms) animates: below 0 at constant speed, above 0 slowing
  // down; 0 jumps. The keyboard's scrolls within 201 ms of the last one jump too. Pixels move by
  // ScrollRect, or the window is repainted when a distance does not fit 16 bits. OnHScroll, then
  // OnVScroll, only for an origin that moved.
  void SetTopLeft(int top, int left, int time);
  void setTopOrigin(int top) { SetTopLeft(std::max(top, 0), LeftOrigin(), scrollTime_); }
  void setDisplayLeft(int left) { SetTopLeft(TopOrigin(), std::max(left, 0), scrollTime_); }
  int getTopLine() { return topNav_->getVisibleLineNumber(); }
  void setTopLine(int line);
  // Set by the keyboard while it moves the caret with keys.
  void SetKeyboardScrolling(bool value) { keyboardScrolling_ = value; }
  // Scrolls so that the caret is visible (not inside an update, not without a window).
  void ScrollInView();
  // After the window's size changed: scroll-bar values, and no blank space below the last line when
  // the text reached below the view before (reachedBelow: TextReachesBelow() before the change).
  bool TextReachesBelow() const;
  void BoundsChanged(bool reachedBelow);
  // Caret x and y in client pixels, worked out again (pending blanks included) and placed when
  // focused; moves and style changes are reported (OnSelMove, OnStyleChange).
  void UpdateCaret(bool recreate = false);
  int CaretX() const { return caretX_; }
  int CaretY() const { return caretY_; }
  // 0: line height div 14 + 1.
  int CaretWidth() const { return caretWidth_; }
  void SetCaretWidth(int value);
  // The caret's width: in overwrite mode with qdoWideOverwriteCaret and no selection, the width of
  // the character under it.
  int GetCaretWidth();
  bool Overwrite() const { return overwrite_; }
  void SetOverwrite(bool value);
  bool DisplayOnly() const { return displayOnly_; }
  void SetDisplayOnly(bool value);
  // The window's focus came or went: the caret is made or destroyed, and with HideSelection the
  // selected lines repainted.
  void FocusChanged(bool focused);
  // Scroll-bar values from the widest line and the visible lines (the horizontal one) and from the
  // text's height (the vertical one).
  // Repaints display lines a .. b (either order) where they lie in the client area.
  void InvalidateLines(int a, int b);
  // After a setting changed the lines: a top line beyond max(visible line count - visible lines
  // + 1, 0) comes up to it (the thumb following), then everything is repainted at once and the
  // caret placed. The view's paragraphs (and as many above as it comes up over) are formatted
  // first, so that in every update mode the text's end reaches the client's bottom.
  void RefreshDisplay();
  void setHScrollParams();
  // Also takes the display width from the client area: when it changed (and no update runs), the
  // text is formatted again (the horizontal bar only refitted without wrapping and alignment) and
  // a text that now fits goes to the top. True when the width changed.
  bool setVScrollParams();
  // The scroll-bar messages, by the platform's codes (line up/left 0, line down/right 1, page
  // up/left 2, page down/right 3, thumb track 5; the others are ignored).
  void VScroll(int code, int pos);
  void HScroll(int code, int pos);

  // ---- Keyboard and mouse state (the input logic, QdMemoInput) ----
  // Blanks between the paragraph's end and the caret (none in the text yet): count spaces.
  void SetPendingBlanks(int count) { setPendingSpaces(count); }
  // One more pending blank, a space or a tab, as wide as columns.
  void AddPendingBlank(char16_t blank, int columns);
  // Takes the last pending blank away.
  void DropLastPending();
  // The pending blanks as they would go into the text (spaces and tabs).
  UnicodeString PendingText() const;
  // The caret's absolute x kept across vertical moves; INT32_MIN: unset.
  int RememberedX() const { return rememberedX_; }
  void SetRememberedX(int x) { rememberedX_ = x; }
  // The selection is a stream selection again (its ends kept).
  void EndColumnBlock() { columnBlock_ = false; }
  // With persistent blocks: the caret goes to pos on its own while the selection (a column block
  // too) stays marked; the next change of the selection brings the caret back to one of its ends.
  void MoveCaretApart(int pos);
  // The caret stands apart from a kept selection.
  bool CaretApart() const { return caret_ == anchor_; }

  // The caret reference, the find's selection (TQuendaMemoCore hooks).
  int GetCaretPos() const override { return caret_->Pos(); }
  void SelectFound(int caretPos, int selLength) override;

protected:
  // In the background mode the slices are asked for what a parse outside an edit left pending.
  void PendingWidened() override;
  // The text store empty again: text, navigators, undo.
  void cleanUp();
  void notifySelMove();

private:
  friend class TQuendaMemoUStrings;
  void replace(const char16_t* text);
  // Lays (or, without setIt, clears) an attribute between two navigators and works out again which
  // paragraphs a collapsed attribute block hides.
  void layAttribute(TQuendaNavigatorU* a, TQuendaNavigatorU* b, const DynInfoRec& attr, bool setIt);
  // Selection ends between the CR and the LF of a break stand at their paragraph's end.
  void normalizeSelection();
  void deleteColumnBlock();
  void removeCodePairs(int firstPar, int lastPar, int group);
  void moveRegisteredNavs(int startPos, int stopPos, int charDelta);
  int repairAttributes(const DynInfoRec& oldAttr, const DynInfoRec& afterAttr, bool dynsChanged, bool& reparse);
  // The longest keyword, start key or stop key.
  int longestKey();
  // The start of the first attribute after pos (the text's end when none).
  int nextAttributeStart(int pos);
  void lowerFirstModified(TQuendaNavigatorU* nav);
  void setPendingSpaces(int count);
  // Start/stop keys and keywords applied again over the changed paragraphs, from fromPos.
  void reparse(int startPar, int lastPar, bool needed, int fromPos);
  void recordUndo(int startPos, int stopPos, bool insertion, std::u16string removed, int& recordIndex);
  int currentGroup() const { return UpdateCount() > 0 ? group_ : 0; }
  int tabColumns() const { return TabStops() > 0 ? TabStops() : 0; }
  void reload(bool discardTrailing);
  void setWrapping(int value, int (TQuendaMemoCore::*get)() const, void (TQuendaMemoCore::*set)(int), bool refresh);
  // Undoes (or redoes) record index: its range replaced by its text, the record then holding what
  // that replacement removed. Returns the record's group.
  int swapRecord(int index);
  // The paragraph blocks from the first paragraph, folded or opened level by level.
  void foldParagraphBlocks(bool allLevels, bool collapse);
  // The attribute blocks from the text's start, folded or opened at each deeper collapse level.
  void foldAttributeBlocks(bool allLevels, bool collapse);
  void formatRange(int first, int last, bool force);
  // Start/stop keys applied up to par (nothing to do without keys or a highlighter: the walk
  // would only mark paragraphs).
  void parseKeysUpTo(int par);
  // The same with the update count held, so that the parse ends no modification on its way.
  void parseKeysHeld(int par);
  void findWidest();
  void invalidateAll();
  void followFormatting(int first, int last, int caretLineBefore);
  void formatView();
  void followRun(int low, int high, int caretLineBefore);
  std::int64_t caretDisplayX();
  void progressIfDue();
  void updateScrollBars() {
    setHScrollParams();
    setVScrollParams();
  }
  void placeCaret();
  template <class T>
  void setShown(T& field, const T& value) {
    if (field == value) return;
    field = value;
    invalidateAll();
  }
  void moveView(int dx, int dy);
  bool fitDisplayWidth();
  void refitLineHeight();

  TqdNoWindow noWindow_;
  IqdWindowServices* services_ = &noWindow_;
  TObject* sender_ = nullptr;
  std::vector<IqdsNotify*> subscribers_;

  TQuendaNavigatorU* selStart_ = nullptr;
  TQuendaNavigatorU* selStop_ = nullptr;
  TQuendaNavigatorU* caret_ = nullptr;
  TQuendaNavigatorU* topNav_ = nullptr;
  TQuendaNavigatorU* anchor_ = nullptr;  // the caret while it stands apart from a kept selection
  TQuendaNavigatorU* work_[5] = {};

  TQuendaMemoOptions options_ = qdDefaultOptions;
  TqdUpdateMode updateMode_ = umBackground;
  TQuendaLineBreak lineBreak_ = pbCRLF;
  char16_t nullReplacement_ = 0;
  unsigned progressInterval_ = 300;
  std::uint32_t lastProgress_ = 0;  // the tick of the last progress event of a format run
  bool readOnly_ = false;
  bool optimizeCodes_ = true;
  bool loading_ = false;
  int fixedLineHeight_ = 0;
  int baseline_ = 0;
  int underlineOffset_ = 0;
  int waveHeight_ = 2;
  int specUnderlineOffset_ = 0;
  int specUnderlineWidth_ = 1;
  int fontLineHeight_ = 1;

  // The widest line lay in the changed lines: EndModifications looks for it again only when the
  // changed lines are now narrower.
  bool widestTouched_ = false;
  bool outsideFormat_ = false;
  int windowWidth_ = -1;  // the client width the display width was last taken from
  int selLength_ = 0;
  bool columnBlock_ = false;
  int blockCol1_ = 0;
  int blockCol2_ = 0;
  int pendingBlanks_ = 0;  // in columns: the spaces, and the tabs by their widths
  std::u16string pendingText_;
  std::vector<int> pendingTabWidths_;
  int rememberedX_ = INT32_MIN;
  bool modified_ = false;

  bool hideSelection_ = true;
  bool wantTabs_ = true;
  bool enableHotKeys_ = true;
  bool passOverCodes_ = true;
  bool showEndParSelected_ = true;
  int mouseWheelFactor_ = -1;
  TColor highlightBackgnd_ = clWindow;
  TColor highlightColor_ = clRed;
  TColor selBackColor_ = clHighlight;
  TColor selTextColor_ = clHighlightText;
  int rightLinePos_ = 0;
  TqdNonPrintChars showNonPrintChars_;
  int scrollTime_ = 300;
  bool horzBar_ = false;
  bool vertBar_ = true;
  int horzUnit_ = 1;
  int vertUnit_ = 1;
  bool keyboardScrolling_ = false;
  std::uint32_t lastScrollEnd_ = 0;
  int caretX_ = 0;
  int caretY_ = 0;
  int caretWidth_ = 1;
  bool overwrite_ = false;
  bool displayOnly_ = false;
  int reportedCaret_ = -1;
  int reportedBlanks_ = -1;
  TQuendaFontStyles reportedStyle_ = 0;

  TqdUndoList undo_;
  bool undoInProgress_ = false;
  bool noMerge_ = false;
  bool removingCodes_ = false;
  int group_ = 0;
  int lastGroup_ = 0;
};
