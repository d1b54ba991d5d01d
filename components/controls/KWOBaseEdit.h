// TKWOBaseEdit: the library's self-drawn single-line edit on the bevel panel. It keeps its own
// 16-bit text, cursor and selection in an engine (TKWOEditModel, KWOBaseEditModel.h, where the
// text rules live), draws them itself and answers the platform's EDIT messages, so that code
// written for a standard edit keeps working. TKWOCustomEdit (KWOEdit.h) draws the text and places
// the caret; this class is never placed itself.
//
// Text. Text / pSetText is the display road: an equal text does nothing; a new one is stored (cut to
// MaxLength), the cursor goes to 1 with nothing selected, and OnCursorPosChanged, OnTextChangedAt(1)
// and OnChange fire in that order (nothing inside an update bracket); no undo record, Modified
// untouched, ReadOnly no obstacle. Every edit by the user goes through SetSelText, with an undo
// record per replacement. WM_SETTEXT and WM_GETTEXT (and so the class library's Text) are the same
// text.
//
// Indexed accessors: GetBoolean/SetBoolean 0 HideSelection, 1 ReadOnly, 2 Modified, 4 AutoSelect,
// 5 OEMConvert, 6 FocusOnMouseAbove (any other index raises "Assertion failure"); SetInteger 0
// MaxLength, 1 SelStart, 2 SelLength, 5 CursorPos (other indexes are ignored). Positions are
// 1-based and always clamped to the text.
//
// Layout (KWOBaseEditPaint.cpp): InnerRect is the client area inside the frame, PaintRect the part
// whose background is painted (the custom edit takes its buttons off), TextRect the text's area.
// While focused the edit paints through a back bitmap, freed when the focus leaves.
//
// Input (KWOBaseEditInput.cpp): the modifier keys go into the application's global edit mode
// (Insert toggles insert/overwrite for every edit); typed characters, the key commands, mouse
// selection with a 200 ms repeat timer beyond the edges, text drag, triple click (select all), the
// built-in context menu, the input method's result string, Search and SearchAndReplace with their
// prompts.
//
// Bound label (HasLabel; the labeled edit has one from the start): the edit is a TKWOBoundLabelHost
// (KWOBoundLabel.h, with the label's accessors). The label is placed after every move or size of the
// edit or the label and on Loaded, kept on the edit's parent with its visibility, enabled state and
// reading direction, and streamed as "SubLabel" (read into the label the edit already has; refused
// without one).
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/StdCtrls.h"
#include "components/controls/KWOBaseEditModel.h"
#include "components/controls/KWOBoundLabel.h"
#include "components/controls/KWOCaret.h"
#include "components/controls/KWOPanel.h"
#include "components/controls/KWOValidation.h"
#include "components/graphics/KWO3DCaption.h"
#include "components/runtime/KWOControlMessages.h"

#include <cstdint>
#include <memory>

class TKWOTimer;
class TKWOBaseEdit;

using TKWOTextChangeEvent = TClosure<void(TObject* Sender, int At)>;
using TKWOValidationErrorEvent = TClosure<void(TObject* Sender, int ErrorLevel)>;

// The input method's result string of a composition (GCS_RESULTSTR); replaceable by tests, since
// Wine's input method gives none. The default reads it with ImmGetCompositionStringW, found by
// name in the loaded "IMM32".
using TKWOImeResultReader = UnicodeString (*)(void* window);
TKWOImeResultReader KWOSetImeResultReader(TKWOImeResultReader reader);

// The engine as an edit drives it: every hook goes to the edit.
class TKWOBaseEditEngine final : public TKWOEditModel {
public:
  explicit TKWOBaseEditEngine(TKWOBaseEdit* edit) : edit_(edit) {}
  // The engine's own ChangedText (redraw and events), for the edit's.
  void BaseChangedText(int at) { TKWOEditModel::ChangedText(at); }
  bool AllowCopyPaste() const override;

protected:
  bool IsTextUpdating() const override;
  void BeginTextUpdate() override;
  void EndTextUpdate(bool repaint) override;
  bool IsTextLoading() const override;
  void DrawEditText(int pos) override;
  void CursorPosChanged() override;
  void ChangedText(int at) override;
  void TextChangedAt(int at) override;
  void Change() override;
  void ModifiedChanged() override;
  void SetNewText() override;
  UnicodeString GetEmptyText() override;
  bool AllowedOperation(const UnicodeString& s) override;
  void BeforeChangeText() override;
  void HandleReplaceText(int pos, const UnicodeString& removed) override;
  void HandleInsertText(int pos, UnicodeString& s) override;
  void FinishedSetSelText() override;
  bool BackOneMore() override;
  bool OemConvert() const override;
  UnicodeString OemRoundTrip(const UnicodeString& s) override;
  void SetClipboardText(const UnicodeString& s) override;
  UnicodeString GetClipboardText() override;
  bool AskWrap(TKWOSearchDirection direction) override;
  TKWOReplaceAnswer AskReplace(bool allButton) override;
  void NextControl() override;
  bool IsEnabledForKeys() const override;

private:
  TKWOBaseEdit* edit_;
};

class TKWOBaseEdit : public TKWOCustomBevelPanel,
                     public IKWOValidatedControl,
                     public IKWOFaceControllerEditable,
                     public TKWOBoundLabelHost {
  KESTRUM_CLASS(TKWOBaseEdit, TKWOCustomBevelPanel)
  KESTRUM_MESSAGE_MAP(TKWOBaseEdit, TKWOCustomBevelPanel, {EM_GETSEL, &TKWOBaseEdit::EMEdit},
                      {EM_SETSEL, &TKWOBaseEdit::EMEdit}, {EM_CANUNDO, &TKWOBaseEdit::EMEdit},
                      {EM_UNDO, &TKWOBaseEdit::EMEdit}, {EM_EMPTYUNDOBUFFER, &TKWOBaseEdit::EMEdit},
                      {EM_GETMODIFY, &TKWOBaseEdit::EMEdit}, {EM_SETMODIFY, &TKWOBaseEdit::EMEdit},
                      {EM_SETREADONLY, &TKWOBaseEdit::EMEdit}, {EM_REPLACESEL, &TKWOBaseEdit::EMEdit},
                      {EM_LIMITTEXT, &TKWOBaseEdit::EMEdit}, {EM_GETLIMITTEXT, &TKWOBaseEdit::EMEdit},
                      {EM_GETLINE, &TKWOBaseEdit::EMEdit}, {EM_LINELENGTH, &TKWOBaseEdit::EMEdit},
                      {EM_GETLINECOUNT, &TKWOBaseEdit::EMEdit}, {EM_GETRECT, &TKWOBaseEdit::EMEdit},
                      {EM_CHARFROMPOS, &TKWOBaseEdit::EMEdit}, {EM_POSFROMCHAR, &TKWOBaseEdit::EMEdit},
                      {EM_GETPASSWORDCHAR, &TKWOBaseEdit::EMEdit}, {EM_SETPASSWORDCHAR, &TKWOBaseEdit::EMEdit},
                      {EM_GETFIRSTVISIBLELINE, &TKWOBaseEdit::EMEdit}, {EM_GETHANDLE, &TKWOBaseEdit::EMEdit},
                      {EM_GETMARGINS, &TKWOBaseEdit::EMEdit}, {EM_GETTHUMB, &TKWOBaseEdit::EMEdit},
                      {EM_GETWORDBREAKPROC, &TKWOBaseEdit::EMEdit}, {EM_LINEFROMCHAR, &TKWOBaseEdit::EMEdit},
                      {EM_LINEINDEX, &TKWOBaseEdit::EMEdit}, {EM_FMTLINES, &TKWOBaseEdit::EMEdit},
                      {EM_LINESCROLL, &TKWOBaseEdit::EMEdit}, {EM_SCROLL, &TKWOBaseEdit::EMEdit},
                      {EM_SCROLLCARET, &TKWOBaseEdit::EMEdit}, {EM_SETHANDLE, &TKWOBaseEdit::EMEdit},
                      {EM_SETMARGINS, &TKWOBaseEdit::EMEdit}, {EM_SETRECT, &TKWOBaseEdit::EMEdit},
                      {EM_SETRECTNP, &TKWOBaseEdit::EMEdit}, {EM_SETTABSTOPS, &TKWOBaseEdit::EMEdit},
                      {EM_SETWORDBREAKPROC, &TKWOBaseEdit::EMEdit},
                      {::CMKWOBOUNDLABELCHANGE, &TKWOBaseEdit::CMKWOBoundLabelChange})

public:
  // Height 21, the I-beam, clWindow, a tab stop, bmWindows, opaque, no caption and no children.
  explicit TKWOBaseEdit(TComponent* owner);
  ~TKWOBaseEdit() override;

  bool GetInterface(const TGUID& iid, void*& object) override;
  TKWOEditModel* Model() const { return engine_.get(); }

  // ---- text ----
  // The text (wide); the class library's const GetText gives its 1251 form.
  UnicodeString GetText() { return engine_->Text(); }
  using TKWOCustomBevelPanel::GetText;
  void pSetText(const UnicodeString& value) { engine_->SetTextValue(value); }
  int GetLength() const { return engine_->GetLength(); }
  UnicodeString GetSelText() const { return engine_->GetSelText(); }
  void SetSelText(const UnicodeString& s) { engine_->SetSelText(s); }
  void SelectAll() { engine_->SelectAll(); }
  void Insert(int pos, const UnicodeString& s) { engine_->Insert(pos, s); }
  void Add(const UnicodeString& s) { engine_->Add(s); }
  UnicodeString Cut(int start, int length) { return engine_->Cut(start, length); }
  UnicodeString Copy(int start, int length) const { return engine_->Copy(start, length); }
  void Replace(int start, int length, const UnicodeString& s) { engine_->Replace(start, length, s); }
  void Upper(int start, int length) { engine_->Upper(start, length); }
  void Lower(int start, int length) { engine_->Lower(start, length); }
  virtual void Clear() { engine_->Clear(); }
  void ClearSelection() { engine_->ClearSelection(); }
  void SetSelTextBuf(const char* buffer) { SetSelText(buffer ? UnicodeString(AnsiString(buffer)) : UnicodeString()); }
  virtual int GetSelTextBuf(char* buffer, int size) { return engine_->GetSelTextBuf(buffer, size); }
  UnicodeString GetCurrentWord() const { return engine_->GetCurrentWord(); }
  int CountWords() const { return engine_->CountWords(); }
  virtual void SelectCurrentWord() { engine_->SelectCurrentWord(); }
  void Undo() { engine_->Undo(); }
  void Redo() { engine_->Redo(); }
  void ClearUndo() { engine_->ClearUndo(); }
  bool CanUndo() const { return engine_->CanUndo(); }
  bool CanRedo() const { return engine_->CanRedo(); }
  void CopyToClipboard() { engine_->CopyToClipboard(); }
  virtual void CutToClipboard() { engine_->CutToClipboard(); }
  virtual void PasteFromClipboard() { engine_->PasteFromClipboard(); }
  bool Search(const UnicodeString& text, TKWOSearchStart start, bool caseSensitive, bool wholeWord,
              TKWOSearchDirection direction) {
    return engine_->Search(text, start, caseSensitive, wholeWord, direction);
  }
  bool SearchAndReplace(const UnicodeString& text, const UnicodeString& replaceText, TKWOSearchStart start,
                        bool replaceAll, bool prompt, bool caseSensitive, bool wholeWord,
                        TKWOSearchDirection direction) {
    return engine_->SearchAndReplace(text, replaceText, start, replaceAll, prompt, caseSensitive, wholeWord, direction);
  }
  int FoundAtPos() const { return engine_->FoundAtPos(); }

  // ---- indexed accessors ----
  bool GetBoolean(int index) const;
  void SetBoolean(int index, bool value);
  int GetInteger(int index) const { return engine_->GetInteger(index); }
  void SetInteger(int index, int value) { engine_->SetInteger(index, value); }
  int SelStart() const { return engine_->SelStart(); }
  int SelLength() const { return engine_->SelLength(); }
  int CursorPos() const { return engine_->CursorPos(); }
  int MaxLength() const { return engine_->MaxLength(); }
  bool ReadOnly() const { return engine_->ReadOnly(); }
  bool Modified() const { return engine_->Modified(); }
  bool HideSelection() const { return hideSelection_; }
  bool AutoSelect() const { return autoSelect_; }
  bool OEMConvert() const { return oemConvert_; }
  bool FocusOnMouseAbove() const { return focusOnMouseAbove_; }

  // ---- settings ----
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase value) { charCase_ = value; }
  TKWOEditOptions Options() const { return engine_->Options(); }
  void SetOptions(TKWOEditOptions value);
  TKWO3DCaption* Font3D() const { return font3D_.get(); }
  void SetFont3D(TKWO3DCaption* value);
  TKWOCaret* Caret() const { return caret_.get(); }
  void SetCaretVal(TKWOCaret* value) { caret_->Assign(value); }
  TColor HighlightText() const { return highlightText_; }
  void SetHighlightText(TColor value);
  TColor HighlightBack() const { return highlightBack_; }
  void SetHighlightBack(TColor value);
  bool TabOnEnter() const { return engine_->TabOnEnter(); }
  void SetTabOnEnter(bool value) { engine_->SetTabOnEnter(value); }
  bool AllowKeyEdit() const { return engine_->AllowKeyEdit(); }
  void SetAllowKeyEdit(bool value) { engine_->SetAllowKeyEdit(value); }
  bool DraggingAllowed() const { return draggingAllowed_; }
  void SetDraggingAllowed(bool value) { draggingAllowed_ = value; }
  bool FreeBackOnExit() const { return freeBackOnExit_; }
  void SetFreeBackOnExit(bool value) { freeBackOnExit_ = value; }
  bool UseGlobalTimer() const { return useGlobalTimer_; }
  void SetUseGlobalTimer(bool value) { useGlobalTimer_ = value; }
  bool SyncWindowText() const { return syncWindowText_; }
  void SetSyncWindowText(bool value) { syncWindowText_ = value; }
  bool SelectionHidden() const { return selectionHidden_; }
  int ScrollOffset() const { return engine_->ScrollOffset(); }
  bool InvalidData() const { return invalidData_; }

  // ---- layout ----
  const TRect& InnerRect() const { return innerRect_; }
  const TRect& PaintRect() const { return paintRect_; }
  const TRect& TextRect() const { return textRect_; }
  // The back buffer (while focused).
  TBitmap* EditBackBitmap() const { return backBitmap_.get(); }
  // The height of s with the control's font (the font's while updating), plus the shadow depth of
  // the shadowed 3D styles; the width of s in the 3D style (0 for an empty s).
  virtual int RowHeight(const UnicodeString& s);
  int RowWidth(const UnicodeString& s);
  virtual void SetupRects();
  // The back bitmap sized to the control and painted (RepaintBack), then SetupRects' rectangles.
  virtual void CreateBack();
  // The background under the text in r: the parent's when transparent, the themed frame, the colour.
  virtual void RepaintBack(const TRect& r);
  // Redraws the text (from pos; -1 all); the custom edit draws.
  virtual void DrawEditText(int) {}
  // Places the caret (and scrolls); the custom edit places it.
  virtual void SetCaret() {}
  // Caret y by style: csUnder and csUnderBlock stand lower.
  void SetKWOCaretPos(int x, int y);
  // Mouse point to cursor position.
  virtual int CalcMousePos(const TPoint&) { return 1; }
  virtual int CalcMouseCol(int) { return 0; }
  virtual int CalcMouseRow(int) { return 0; }

  // ---- update bracket: the text is redrawn at the end ----
  void EndUpdate(bool repaint) override;
  using TKWOCustomBevelPanel::EndUpdate;
  void GetChange(TObject* sender) override;
  void SetBounds(int left, int top, int width, int height) override;
  // The label follows to the new parent, shown.
  void SetParent(TWinControl* parent) override;
  // At design time a label caption that is empty or the old name takes the new name.
  void SetName(const AnsiString& newName) override;

  // ---- IKWOValidatedControl ----
  void SetValidationMsgString(const UnicodeString& text) override { validationMsg_ = text; }
  UnicodeString GetValidationMsgString() override { return validationMsg_; }
  TComponent* GetControl() override { return this; }
  TBrush* GetControlBackBrush() override { return Brush(); }
  TFont* GetControlFont() override { return Font(); }
  UnicodeString GetValueToValidate() override { return engine_->Text(); }
  bool SupportsDefaultIndication() override { return false; }
  void RespondToError(int level) override;
  TKWOValidationEntity* GetValidator() override { return validator_; }
  void SetValidator(TKWOValidationEntity* validator) override;

  bool GetReadOnly() override { return engine_->ReadOnly(); }
  // ---- IKWOFaceControllerEditable: the states a face controller styles ----
  bool fcGetModified() override { return engine_->Modified(); }
  bool fcGetReadOnly() override { return engine_->ReadOnly(); }
  bool fcGetInvalidData() override { return invalidData_; }
  // The root interface answers as the base's does.
  HResult QueryInterface(const TGUID& iid, void** object) override {
    return TKWOCustomBevelPanel::QueryInterface(iid, object);
  }
  int _AddRef() override { return -1; }
  int _Release() override { return -1; }

  TKWOTextChangeEvent OnTextChangedAt;
  TNotifyEvent OnCursorPosChanged;
  TNotifyEvent OnModified;
  TNotifyEvent OnChange;
  TKWOValidationErrorEvent OnValidationError;

protected:
  friend class TKWOBaseEditEngine;

  void DefineProperties(TFiler* filer) override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void DestroyWindowHandle() override;
  void Paint() override;
  void DoThemeChanged() override;
  void RestoreBorderFront() override;
  void RestoreBorderBack() override;

  // ---- the engine's hooks, in the edit's terms ----
  virtual void CursorPosChanged();
  // Nothing while updating; else the text redrawn and (unless loading) OnTextChangedAt(at), then
  // Change.
  virtual void ChangedText(int at) { engine_->BaseChangedText(at); }
  // OnChange, then the validator.
  virtual void Change();
  virtual void SetNewText() {}
  virtual UnicodeString GetEmptyText() { return UnicodeString(); }
  virtual bool AllowedOperation(const UnicodeString&) { return !engine_->ReadOnly(); }
  virtual void BeforeChangeText() {}
  virtual void HandleReplaceText(int, const UnicodeString&) {}
  virtual void HandleInsertText(int, UnicodeString&) {}
  virtual void FinishedSetSelText() {}
  virtual bool BackOneMore() { return false; }
  virtual bool AllowCopyPaste() const;
  virtual void DoAlignmentChange() {}
  virtual bool RedrawOnExit();
  virtual bool RedrawOnEnter() { return false; }
  virtual bool GetListMode() { return false; }
  virtual void ModifyInnerRect(TRect& r);
  virtual void ModifyPaintRect(TRect&) {}
  virtual void ModifyTextRect(TRect& r);
  // The key commands after the modifier state; the custom edit maps Up and Down first.
  virtual void GetCommandKey(std::uint16_t& key, TShiftState shift);
  // The caret's height from the font, then the caret rebuilt.
  void UpdateCaret();

  // ---- messages ----
  virtual void EMEdit(TMessage& message);
  void WMSetText(TMessage& message) override;
  void WMGetText(TMessage& message) override;
  void WMGetTextLength(TMessage& message) override;
  void WMEraseBkgnd(TWMEraseBkgnd& message) override;
  void WMClear(TMessage& message) override;
  void WMCopy(TMessage& message) override;
  void WMCut(TMessage& message) override;
  void WMPaste(TMessage& message) override;
  void WMUndo(TMessage& message) override;
  void WMSize(TWMSize& message) override;
  void WMSetFocus(TWMSetFocus& message) override;
  void WMKillFocus(TWMKillFocus& message) override;
  void WMChar(TWMKey& message) override;
  void WMGetDlgCode(TMessage& message) override;
  void WMMouseButton(TWMMouse& message) override;
  void WMMouseMove(TWMMouse& message) override;
  void WMContextMenu(TWMContextMenu& message) override;
  void WMIMEStartComposition(TMessage& message) override;
  void WMIMEComposition(TMessage& message) override;
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void KeyUp(std::uint16_t& key, TShiftState shift) override;
  void CMMouseEnter(TMessage& message) override;
  void CMMouseLeave(TMessage& message) override;
  void CMEnabledChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  void CMVisibleChanged(TMessage& message) override;
  void CMBiDiModeChanged(TMessage& message) override;
  // The label changed its size: placed again.
  virtual void CMKWOBoundLabelChange(TMessage& message);

  // Moves the cursor to the mouse (a drag armed inside the selection).
  void DoLeftMouseBtn();
  void DoOnTimer(TObject* sender);
  void TriggerTripleClick();
  bool MouseDownFlag() const { return mouseDown_; }
  const TPoint& LastMousePoint() const { return mousePoint_; }
  void setInvalidData(bool value);
  // A state the face controller styles changed: it is told, and the control shows the new state.
  void faceStateChanged();

  // The published forms of the text and the indexed accessors.
  UnicodeString textProperty() const { return engine_->Text(); }
  void setTextProperty(UnicodeString value) { pSetText(value); }
  bool boolProperty(int index) const { return GetBoolean(index); }
  void setBoolProperty(int index, bool value) { SetBoolean(index, value); }
  int maxLengthProperty() const { return engine_->MaxLength(); }
  void setMaxLengthProperty(int value) { engine_->SetInteger(0, value); }

private:
  void font3DChange(TObject* sender) { GetChange(sender); }
  void updateModifiers(TShiftState shift);
  void countClick(const TPoint& point);
  void freeMouseTimer();
  void showContextMenu(const TPoint& point);
  void contextMenuClick(TObject* sender);
  void endTextDrag();

  std::unique_ptr<TKWOBaseEditEngine> engine_;
  std::unique_ptr<TKWO3DCaption> font3D_;
  std::unique_ptr<TKWOCaret> caret_;
  std::unique_ptr<TKWOTimer> mouseTimer_;
  std::unique_ptr<TBitmap> backBitmap_;
  TKWOValidationEntity* validator_ = nullptr;
  UnicodeString validationMsg_;
  TRect innerRect_{}, paintRect_{-1, -1, -1, -1}, textRect_{};
  TPoint mousePoint_{};
  TPoint clickPoint_{};
  unsigned lastClickTick_ = 0;
  int clickCount_ = 0;
  int textMarginY_ = 1;
  TCursor savedCursor_ = crDefault;
  TColor highlightText_ = clHighlightText;
  TColor highlightBack_ = clHighlight;
  TAlignment alignment_ = taLeftJustify;
  TEditCharCase charCase_ = ecNormal;
  bool freeBackOnExit_ = true;
  bool draggingAllowed_ = true;
  bool mouseDown_ = false;
  bool focusOnMouseAbove_ = false;
  bool oemConvert_ = false;
  bool autoSelect_ = false;
  bool hideSelection_ = true;
  bool useGlobalTimer_ = false;
  bool syncWindowText_ = true;
  bool selectionHidden_ = true;
  bool invalidData_ = false;
};
