// TKWOEditModel: the window-free engine of the library's single-line edit (TKWOBaseEdit): the
// 16-bit text, the cursor and the selection, the one replace-selection operation through which
// every edit passes, undo and redo, the indexed accessors, the text operations, word navigation,
// search and replace, and the keyboard commands. The control supplies drawing, events, the
// clipboard and the prompts through the virtual hooks at the end of the class.
//
// Positions are 1-based; the cursor stands before character CursorPos (1 .. Length + 1). A carriage
// return followed by a line feed is one line break: no edit leaves a selection edge between them.
//
// Rules kept safe here (a caller cannot break them):
// - SelStart and SelLength always lie inside the text; a reversed range is normalised.
// - An undo record holds what was actually removed and inserted (after the line-break guard, the
//   overwrite extension and the MaxLength refusal), and undo and redo insert, whatever the edit
//   mode.
// - The MaxLength cut of SetTextValue never splits a line break or a surrogate pair.
// - Case conversion and case-insensitive comparison use the 16-bit case routines.
// - Replace-all continues beyond each replacement and never scans inserted text again; a search
//   wraps around at most once.
// - A whole word needs a delimiter or the end of the text on both sides.
#pragma once

#include "classlib/core/SysUtils.h"
#include "classlib/core/TypInfo.h"
#include "components/runtime/KWOApplication.h"
#include "components/runtime/KWOStrings.h"

#include <vector>

KESTRUM_ENUM(TKWOEditOption, eoNarrowHeight, eoSuppressDefaultMenu, eoUserLocale, eoAllowCopy, eoAllowCut,
             eoAllowPaste)
using TKWOEditOptions = TSet<TKWOEditOption>;
KESTRUM_ENUM(TKWOSearchStart, stTop, stBottom, stCursor)
KESTRUM_ENUM(TKWOSearchDirection, sdUp, sdDown)

// The answers of the replace prompt.
enum class TKWOReplaceAnswer { Yes, No, Cancel, All };

// Key codes of the command table (the platform's virtual keys).
namespace kwo_edit_keys {
inline constexpr int Back = 8, Enter = 13, Escape = 27, End = 35, Home = 36, Left = 37, Up = 38, Right = 39,
                     Down = 40, Insert = 45, Delete = 46, A = 65, C = 67, V = 86, X = 88;
}

class TKWOEditModel {
public:
  TKWOEditModel();
  virtual ~TKWOEditModel();
  TKWOEditModel(const TKWOEditModel&) = delete;
  TKWOEditModel& operator=(const TKWOEditModel&) = delete;

  // ---- text ----
  const UnicodeString& Text() const { return text_; }
  int GetLength() const { return text_.Length(); }
  // The Text setter: an equal text does nothing; else the text (cut to MaxLength), cursor 1,
  // nothing selected, then SetNewText. No undo record; Modified and ReadOnly play no part.
  void SetTextValue(const UnicodeString& value);
  // The character at a 1-based position; 0 outside the text.
  char16_t CharAt(int pos) const;

  // ---- cursor and selection ----
  int CursorPos() const { return cursorPos_; }
  int PrevCursorPos() const { return prevCursorPos_; }
  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  // SetInteger: 0 MaxLength (a negative one is 0; the text is not cut), 1 SelStart (clamped), 2
  // SelLength (clamped; 0 collapses to the cursor; redraws), 5 CursorPos (clamped; the selection
  // model, then CursorPosChanged). Other indexes are ignored.
  void SetInteger(int index, int value);
  int GetInteger(int index) const;
  // The selection model, run after every cursor move.
  void SetSelection();
  // Selects (start, length) with both clamped; a negative length selects to the left of start.
  void SetSelRange(int start, int length);
  // Selects the whole text (first to the end of the paragraph with SelectAllToEnd) and redraws.
  void SelectAll();
  UnicodeString GetSelText() const;

  // ---- the replace operation and what is built on it ----
  void SetSelText(const UnicodeString& s);
  void Insert(int pos, const UnicodeString& s);
  void Add(const UnicodeString& s) { SetTextValue(text_ + s); }
  UnicodeString Cut(int start, int length);
  UnicodeString Copy(int start, int length) const;
  void Replace(int start, int length, const UnicodeString& s);
  void Upper(int start, int length);
  void Lower(int start, int length);
  void Clear();
  void ClearSelection() { SetSelText(UnicodeString()); }
  // A typed character: nothing without AllowKeyEdit, for control codes (below 32) and for 127.
  void TypeChar(char16_t c);
  // Copies the selection into an 8-bit buffer of size bytes: at most size - 1 characters and the
  // terminator; the number of characters copied (0 with no buffer or size 0).
  int GetSelTextBuf(char* buffer, int size) const;

  // ---- undo ----
  void Undo();
  void Redo();
  void ClearUndo();
  // EM_EMPTYUNDOBUFFER: the undo records go, the redo records stay.
  void EmptyUndoBuffer();
  bool CanUndo() const { return canUndo_; }
  bool CanRedo() const { return canRedo_; }
  int UndoCount() const { return static_cast<int>(undoStack_.size()); }
  int RedoCount() const { return static_cast<int>(redoStack_.size()); }

  // ---- clipboard (through the hooks; the options and AllowCopyPaste decide) ----
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  // ---- words ----
  bool IsDelimiter(char16_t c) const;
  void GotoParaStart();
  void GotoParaEnd();
  void GotoNextWord();
  void GotoPrevWord();
  void SelectCurrentWord();
  void SelectRightWord();
  void SelectLeftWord();
  UnicodeString GetCurrentWord() const;
  int CountWords() const;

  // ---- search ----
  bool Search(const UnicodeString& what, TKWOSearchStart start, bool caseSensitive, bool wholeWord,
              TKWOSearchDirection direction);
  bool SearchAndReplace(const UnicodeString& what, const UnicodeString& replaceText, TKWOSearchStart start,
                        bool replaceAll, bool prompt, bool caseSensitive, bool wholeWord,
                        TKWOSearchDirection direction);
  int FoundAtPos() const { return foundAtPos_; }
  bool Searching() const { return searching_; }

  // ---- keyboard commands; whether the key was consumed (Key := 0) ----
  bool CommandKey(int key);

  // ---- settings ----
  int MaxLength() const { return maxLength_; }
  bool ReadOnly() const { return readOnly_; }
  bool Modified() const { return modified_; }
  // Fires ModifiedChanged on a change.
  void SetModified(bool value);
  void SetReadOnly(bool value) { readOnly_ = value; }
  TKWOEditOptions Options() const { return options_; }
  void SetOptions(TKWOEditOptions value) { options_ = value; }
  bool AllowKeyEdit() const { return allowKeyEdit_; }
  void SetAllowKeyEdit(bool value) { allowKeyEdit_ = value; }
  bool TabOnEnter() const { return tabOnEnter_; }
  void SetTabOnEnter(bool value) { tabOnEnter_ = value; }
  bool PromptOnWrap() const { return promptOnWrap_; }
  void SetPromptOnWrap(bool value) { promptOnWrap_ = value; }
  bool AllowMouseSelect() const { return allowMouseSelect_; }
  void SetAllowMouseSelect(bool value) { allowMouseSelect_ = value; }
  bool SelectAllToEnd() const { return selectAllToEnd_; }
  void SetSelectAllToEnd(bool value) { selectAllToEnd_ = value; }
  const TKWOCharSet& WordDelimiters() const { return wordDelimiters_; }
  void SetWordDelimiters(const TKWOCharSet& value) { wordDelimiters_ = value; }
  bool Typing() const { return typing_; }
  bool TextDragging() const { return textDragging_; }
  void SetTextDragging(bool value) { textDragging_ = value; }
  bool MouseSelecting() const { return mouseSelecting_; }
  void SetMouseSelecting(bool value) { mouseSelecting_ = value; }
  bool Pasting() const { return pasting_; }
  bool Undoing() const { return undoing_; }
  bool Redoing() const { return redoing_; }
  // Pixels scrolled off to the left (the painter's); 0 when the text is replaced or emptied.
  int ScrollOffset() const { return scrollOffset_; }
  void SetScrollOffset(int value) { scrollOffset_ = value < 0 ? 0 : value; }
  // Moves the selection to the cursor as a text drag ends (two undo records). The text is
  // re-inserted, never overwriting.
  void FinishTextDrag();

  // The edit mode: the application's global one, or (without an application object) the model's.
  virtual TKWOEditModes GetEditMode() const;
  virtual void SetEditMode(TKWOEditModes modes);
  virtual bool AllowCopyPaste() const { return options_.Contains(eoAllowCopy) && options_.Contains(eoAllowPaste); }

protected:
  // ---- hooks the control supplies ----
  virtual bool IsTextUpdating() const { return false; }
  virtual void BeginTextUpdate() {}
  virtual void EndTextUpdate(bool) {}
  virtual bool IsTextLoading() const { return false; }
  // Redraws the text (from pos; -1 all).
  virtual void DrawEditText(int) {}
  // Places the caret and fires OnCursorPosChanged.
  virtual void CursorPosChanged() {}
  // Nothing while updating; else DrawEditText(CursorPos) and, unless loading, TextChangedAt(at)
  // and Change.
  virtual void ChangedText(int at);
  virtual void TextChangedAt(int) {}
  virtual void Change() {}
  virtual void ModifiedChanged() {}
  virtual void SetNewText() {}
  virtual UnicodeString GetEmptyText() { return UnicodeString(); }
  virtual bool AllowedOperation(const UnicodeString&) { return !readOnly_; }
  virtual void BeforeChangeText() {}
  virtual void HandleReplaceText(int, const UnicodeString&) {}
  virtual void HandleInsertText(int, UnicodeString&) {}
  virtual void FinishedSetSelText() {}
  virtual bool BackOneMore() { return false; }
  // OEMConvert: the text through the OEM code page and back.
  virtual bool OemConvert() const { return false; }
  virtual UnicodeString OemRoundTrip(const UnicodeString& s) { return s; }
  virtual void SetClipboardText(const UnicodeString&) {}
  virtual UnicodeString GetClipboardText() { return UnicodeString(); }
  // The wrap prompt (true: continue from the other end).
  virtual bool AskWrap(TKWOSearchDirection) { return false; }
  virtual TKWOReplaceAnswer AskReplace(bool) { return TKWOReplaceAnswer::Yes; }
  // Enter with TabOnEnter: the focus to the next control.
  virtual void NextControl() {}
  virtual bool IsEnabledForKeys() const { return true; }

  // Stores without the selection model (the constructors of the control).
  void setCursorRaw(int pos) { cursorPos_ = pos; }

private:
  struct UndoRecord {
    UnicodeString removed;  // what was removed
    int pos;                // where removal and insertion happened
    int inserted;           // how many characters were inserted
    int oldSelStart, oldSelLength, oldCursor;
  };
  void replaceSelection(const UnicodeString& s, bool forceInsert);
  void replay(std::vector<UndoRecord>& from, bool undo);
  void setCursor(int pos);
  void clampSelection();
  bool ctrl() const;
  bool shift() const;
  UnicodeString caseForm(const UnicodeString& s, bool caseSensitive) const;
  bool wholeWordAt(int h, int n) const;
  // The first hit of what (already in its comparison form) with from <= h and h + n - 1 <= to,
  // scanning down (ascending h) or up (descending h); 0 when none.
  int findIn(const UnicodeString& what, int from, int to, bool down, bool caseSensitive, bool wholeWord) const;
  void selectHit(int h, int n, bool down);
  void backspace();

  UnicodeString text_;
  int cursorPos_ = 1;
  int prevCursorPos_ = 1;
  int selStart_ = 1;
  int selLength_ = 0;
  int maxLength_ = 0;
  int scrollOffset_ = 0;
  int foundAtPos_ = 0;
  std::vector<UndoRecord> undoStack_, redoStack_;
  TKWOCharSet wordDelimiters_{std::string_view(" ")};
  TKWOEditOptions options_{eoAllowCopy, eoAllowCut, eoAllowPaste};
  TKWOEditModes ownEditMode_{emInsert};
  bool canUndo_ = true;
  bool canRedo_ = false;
  bool undoing_ = false;
  bool redoing_ = false;
  bool replaying_ = false;
  bool modified_ = false;
  bool readOnly_ = false;
  bool typing_ = false;
  bool pasting_ = false;
  bool searching_ = false;
  bool textDragging_ = false;
  bool mouseSelecting_ = false;
  bool allowKeyEdit_ = true;
  bool allowMouseSelect_ = true;
  bool selectAllToEnd_ = false;
  bool promptOnWrap_ = true;
  bool tabOnEnter_ = false;
};

// The largest length, at most maxLength, at which text can be cut without splitting a line break or
// a surrogate pair.
int KWOEditCutLength(const UnicodeString& text, int maxLength);
