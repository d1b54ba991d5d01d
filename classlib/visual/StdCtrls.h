// The standard controls: labels, edits, combo boxes, list boxes, push buttons, check boxes and
// radio buttons.
//
// Every windowed one lives over the system's window class (EDIT, COMBOBOX, LISTBOX, BUTTON) as a
// Unicode window: texts are Windows-1251 AnsiStrings converted to UTF-16 for the window and back.
// The system control reports to its parent, and the parent passes the report back to the control
// as a CN_ message (CN_COMMAND for the notifications, CN_DRAWITEM and CN_MEASUREITEM for owner
// drawing); the classes below turn those into their events.
//
// What a control holds (texts, items, the selection, states) survives the window: it is kept while
// the control has no window (before it is shown, across RecreateWnd) and given to the new window.
//
// Events: OnChange fires when the text or value changes, whether the user or the program changed
// it; OnClick fires for a user's choice (a press, a click on an item, a key that selects) and, as
// the platform's check boxes and radio buttons do, also when the program changes Checked or State.
// Setting ItemIndex from code fires nothing.
#pragma once

#include "classlib/core/UITypes.h"
#include "classlib/visual/Controls.h"

#include <memory>
#include <vector>

// TAlignment: classlib/core/UITypes.h.
KESTRUM_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
KESTRUM_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
KESTRUM_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)
KESTRUM_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)
KESTRUM_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)

// The ODS_ flags of an owner-drawn item, bit n for the value n.
enum TOwnerDrawStateFlag {
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel,
  odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;

using TDrawItemEvent = TClosure<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TClosure<void(TWinControl* Control, int Index, int& Height)>;

// ---------------------------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------------------------

// A text on its parent (a windowless control). With AutoSize the label takes the size of its
// text in its font (the width too unless WordWrap; a right-aligned label keeps its right edge,
// a centred one its centre). With ShowAccelChar "&x" shows x underlined, and Alt+x focuses
// FocusControl.
class TCustomLabel : public TGraphicControl {
  KESTRUM_CLASS(TCustomLabel, TGraphicControl)

public:
  explicit TCustomLabel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool AutoSize() const { return autoSize_; }
  virtual void SetAutoSize(bool value);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool value);
  // Transparent: the parent shows through around the text (no background is painted).
  bool Transparent() const { return !ControlStyle().Contains(csOpaque); }
  void SetTransparent(bool value);
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* value);

protected:
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;
  // A new text or font: the size again (AutoSize) and a repaint.
  void CMTextChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  // The accelerator focuses FocusControl.
  void CMDialogChar(TWMKey& message) override;
  // The size the text needs (AutoSize), then SetBounds.
  virtual void AdjustBounds();
  // Draws the label's text into rect with format (with tfCalcRect: measures it into rect) on canvas.
  virtual void DoDrawText(TCanvas* canvas, TRect& rect, TTextFormat format);
  virtual UnicodeString GetLabelText();

private:
  // The format of the text: its wrapping, prefix and reading order.
  TTextFormat textFormat() const;

  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool showAccelChar_ = true;
  TWinControl* focusControl_ = nullptr;
};

KESTRUM_PUBLISHED_CLASS(TLabel, TCustomLabel)

// ---------------------------------------------------------------------------------------------
// Edits
// ---------------------------------------------------------------------------------------------

// A one-line edit over the system's EDIT class.
class TCustomEdit : public TWinControl {
  KESTRUM_CLASS(TCustomEdit, TWinControl)

public:
  explicit TCustomEdit(TComponent* owner);

  // Selects the whole text when the edit gets the focus by the keyboard.
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool value) { autoSelect_ = value; }
  // The height follows the font (the text's height and the border).
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase value);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool value);
  // Characters; 0 is no limit.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value);
  // Shown in place of every character ('\0': none).
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool Modified();
  void SetModified(bool value);

  // The selection, in characters from 0; a start or length beyond the text is cut to it.
  int SelStart();
  void SetSelStart(int value);
  int SelLength();
  void SetSelLength(int value);
  AnsiString SelText();
  // Replaces the selection (can be undone).
  void SetSelText(const AnsiString& value);
  void SelectAll();
  void ClearSelection();
  void Clear();
  bool CanUndo();
  void Undo();
  void ClearUndo();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  TNotifyEvent OnChange;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Loaded() override;
  virtual void Change();
  virtual void AdjustHeight();
  void CNCommand(TWMCommand& message) override;  // EN_CHANGE: Change
  void CMTextChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  void CMCtl3DChanged(TMessage& message) override;
  void CMEnter(TMessage& message) override;  // AutoSelect

private:
  bool autoSelect_ = true;
  bool autoSize_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  TEditCharCase charCase_ = ecNormal;
  bool hideSelection_ = true;
  int maxLength_ = 0;
  char passwordChar_ = '\0';
  bool readOnly_ = false;
  // Kept while the window is away.
  bool modified_ = false;
  int selStart_ = 0;
  int selLength_ = 0;
};

KESTRUM_PUBLISHED_CLASS(TEdit, TCustomEdit)

// ---------------------------------------------------------------------------------------------
// Item lists of combo boxes and list boxes
// ---------------------------------------------------------------------------------------------

// The items of a combo box or list box: kept in the control, and in its window while it has one.
class TControlItems : public TStrings {
public:
  // The window's messages, by what they do (CB_ or LB_).
  struct WindowMessages {
    UINT addString, insertString, deleteString, resetContent, setItemData, getCurSel, setCurSel;
  };
  TControlItems(TWinControl* control, const WindowMessages& messages) : control_(control), messages_(messages) {}

  int Count() const override { return static_cast<int>(items_.size()); }
  AnsiString Get(int index) const override;
  void Put(int index, const AnsiString& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  void Insert(int index, const AnsiString& s) override;
  int Add(const AnsiString& s) override;
  void Delete(int index) override;
  void Clear() override;
  int IndexOf(const AnsiString& s) const override;
  void Exchange(int index1, int index2) override;

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);

protected:
  void SetUpdateState(bool updating) override;

private:
  friend class TCustomListControl;
  friend class TCustomComboBox;
  friend class TCustomListBox;
  struct Item {
    UnicodeString text;
    TObject* object = nullptr;
  };
  void checkIndex(int index) const;
  // Where s goes in a sorted list (after its equals).
  int sortedIndex(const UnicodeString& s) const;
  void insertItem(int index, const AnsiString& s, TObject* object);
  // The window's copy: every item again (after the window was made, or a sort).
  void fillWindow();
  bool windowed() const;

  TWinControl* control_;
  WindowMessages messages_;
  std::vector<Item> items_;
  bool sorted_ = false;
};

// The common part of combo boxes and list boxes: the items, the selected index, and owner
// drawing (CN_MEASUREITEM asks MeasureItem, CN_DRAWITEM DrawItem on Canvas).
class TCustomListControl : public TWinControl {
  KESTRUM_CLASS(TCustomListControl, TWinControl)

public:
  ~TCustomListControl() override;

  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* value) { items_->Assign(value); }
  // -1: none. Set while the form is read, the index waits for the items.
  int ItemIndex();
  void SetItemIndex(int value);
  bool Sorted() const { return items_->Sorted(); }
  void SetSorted(bool value) { items_->SetSorted(value); }
  // The canvas owner drawing draws on (at other times it draws on the control's window).
  TControlCanvas* Canvas() const { return canvas_.get(); }

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

protected:
  TCustomListControl(TComponent* owner, const TControlItems::WindowMessages& messages);
  void Loaded() override;
  // OnDrawItem, or the item's text on the selection colours when it is selected.
  virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
  // OnMeasureItem (asked only for variable heights).
  virtual void MeasureItem(int index, int& height);
  // Whether the items have heights of their own (MeasureItem asked item by item).
  virtual bool VariableHeights() const = 0;
  // The selected index as the window has it, and a new one given to the window.
  virtual int WindowItemIndex() = 0;
  virtual void SetWindowItemIndex(int index) = 0;
  // The index set while there is no window (the combo box shows the item's text).
  virtual void KeptItemIndexChanged(int) {}
  void CNDrawItem(TWMDrawItem& message) override;
  void CNMeasureItem(TWMMeasureItem& message) override;

  std::unique_ptr<TControlItems> items_;
  int itemHeight_;
  int itemIndex_ = -1;  // kept while the window is away

private:
  std::unique_ptr<TControlCanvas> canvas_;
};

// ---------------------------------------------------------------------------------------------
// Combo boxes
// ---------------------------------------------------------------------------------------------

// A combo box over the system's COMBOBOX class: an edit (csDropDown, csSimple) or a fixed text
// (csDropDownList and the owner-drawn styles) with a list of Items that drops down.
//
// Owner drawing (csOwnerDrawFixed, csOwnerDrawVariable): the system asks for each item through
// CN_MEASUREITEM (MeasureItem: ItemHeight, or OnMeasureItem for variable heights) and
// CN_DRAWITEM (DrawItem on Canvas: OnDrawItem, or the text on the selection colours).
// DropDownCount is the number of items the dropped list shows at most. Without an edit part
// (csDropDownList and the owner-drawn styles) Text is the selected item's text, and setting it
// selects the item of that text (none when there is none).
class TCustomComboBox : public TCustomListControl {
  KESTRUM_CLASS(TCustomComboBox, TCustomListControl)
  KESTRUM_MESSAGE_MAP(TCustomComboBox, TCustomListControl, {AdjustListMessage(), &TCustomComboBox::CMAdjustList})

public:
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;

  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle value);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int value);
  // The height of an item (the system's for the font unless owner-drawn).
  int ItemHeight();
  void SetItemHeight(int value);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value);
  bool DroppedDown();
  void SetDroppedDown(bool value);
  // The selection of the edit part.
  int SelStart();
  void SetSelStart(int value);
  int SelLength();
  void SetSelLength(int value);
  AnsiString SelText();
  void SetSelText(const AnsiString& value);
  void SelectAll();
  void Clear();
  // The edit part's window (csDropDown, csSimple) and the list's, or null.
  HWND EditHandle() const { return editHandle_; }
  HWND ListHandle() const { return listHandle_; }

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  virtual void Change();
  virtual void DropDown();
  virtual void CloseUp();
  bool VariableHeights() const override { return style_ == csOwnerDrawVariable; }
  int WindowItemIndex() override;
  void SetWindowItemIndex(int index) override;
  void KeptItemIndexChanged(int index) override;
  // The messages of the edit part: keys go through the combo box's key handling, the focus makes
  // the combo box its form's focused control; then the edit's own procedure.
  virtual void EditWndProc(TMessage& message);
  // Calls the edit part's own procedure.
  void CallEditWndProc(TMessage& message);
  void CNCommand(TWMCommand& message) override;  // the CBN_ notifications
  // Without an edit part, the text selects the item of that text.
  void WMSetText(TMessage& message) override;
  // The edit part and the list take the combo box's colours.
  void WMCtlColor(TWMCtlColor& message) override;

private:
  friend struct ComboEditHook;
  bool ownerDrawn() const { return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }
  bool hasEdit() const { return style_ == csDropDown || style_ == csSimple; }
  // The window's height with its list dropped (what the system takes as the list's extent).
  int droppedHeight();
  // Posted by the combo box to itself once its list has dropped down, to fit the list to
  // DropDownCount items (some systems give the list a height of their own choice).
  static UINT AdjustListMessage();
  void CMAdjustList(TMessage&) { fitList(); }
  // Fits the dropped list to DropDownCount items.
  void fitList();
  // The item whose text is text (exactly), or -1.
  int indexOfText(const UnicodeString& text) const;
  // Gives the edit part its own procedure back and forgets the parts.
  void releaseEdit();
  // A CBN_ notification of the window.
  void notification(unsigned code);

  TComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  int maxLength_ = 0;
  HWND editHandle_ = nullptr;
  HWND listHandle_ = nullptr;
  void* editDefProc_ = nullptr;
  bool selecting_ = false;  // the edit part takes a chosen item's text
};

KESTRUM_PUBLISHED_CLASS(TComboBox, TCustomComboBox)

// ---------------------------------------------------------------------------------------------
// List boxes
// ---------------------------------------------------------------------------------------------

// A list box over the system's LISTBOX class. OnClick fires when the user selects an item.
// With MultiSelect, ItemIndex is the item with the focus rectangle.
class TCustomListBox : public TCustomListControl {
  KESTRUM_CLASS(TCustomListBox, TCustomListControl)

public:
  explicit TCustomListBox(TComponent* owner);

  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle value);
  int ItemHeight();
  void SetItemHeight(int value);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool value);
  bool ExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool value);
  bool Selected(int index);
  void SetSelected(int index, bool value);
  int SelCount();
  int TopIndex();
  void SetTopIndex(int value);
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  // The item at a client point; -1 when none (existing false: the index a point past the last item
  // would have).
  int ItemAtPos(TPoint pos, bool existing);
  TRect ItemRect(int index);
  void Clear();

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  bool VariableHeights() const override { return style_ == lbOwnerDrawVariable; }
  int WindowItemIndex() override;
  void SetWindowItemIndex(int index) override;
  void CNCommand(TWMCommand& message) override;  // a user's choice: OnClick; a double click

private:
  TListBoxStyle style_ = lbStandard;
  bool multiSelect_ = false;
  bool extendedSelect_ = true;
  bool integralHeight_ = false;
  TBorderStyle borderStyle_ = bsSingle;
  std::vector<int> selectedKept_;      // the selection kept while the window is away
  int topIndexKept_ = 0;
};

KESTRUM_PUBLISHED_CLASS(TListBox, TCustomListBox)

// ---------------------------------------------------------------------------------------------
// Buttons, check boxes and radio buttons
// ---------------------------------------------------------------------------------------------

// The base of the controls over the system's BUTTON class.
class TButtonControl : public TWinControl {
  KESTRUM_CLASS(TButtonControl, TWinControl)

public:
  explicit TButtonControl(TComponent* owner);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);

protected:
  void CreateParams(TCreateParams& params) override;
  virtual bool GetChecked() { return false; }
  virtual void SetChecked(bool) {}

private:
  bool wordWrap_ = false;
};

// A push button. Click fires OnClick and gives the button's ModalResult to its form. Enter
// presses the button that has the focus, or the form's Default button while no button has it;
// Esc presses the Cancel button.
class TButton : public TButtonControl {
  KESTRUM_CLASS(TButton, TButtonControl)

public:
  explicit TButton(TComponent* owner);

  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult value) { modalResult_ = value; }

  void Click() override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  // The button shows itself as the one Enter presses (ADefault) or not.
  virtual void SetButtonStyle(bool ADefault);
  void CNCommand(TWMCommand& message) override;  // BN_CLICKED: Click
  // Enter presses the active button, Esc the Cancel one; the accelerator presses the button.
  void CMDialogKey(TWMKey& message) override;
  void CMDialogChar(TWMKey& message) override;
  // The focused button takes the look of the one Enter presses; leaving, it gives it back.
  void CMEnter(TMessage& message) override;
  void CMExit(TMessage& message) override;

private:
  // Gives the look of the button Enter presses to focused, or (null) to the Default buttons, on
  // the whole form.
  void showDefaultButtons(TButton* focused);

  bool default_ = false;
  bool cancel_ = false;
  bool active_ = false;  // shown as the one Enter presses
  TModalResult modalResult_ = mrNone;
};

// A check box: Checked, or with AllowGrayed the three states cbUnchecked, cbChecked, cbGrayed
// (a click goes unchecked -> grayed -> checked -> unchecked). A change of state fires OnClick.
// Alignment: the text right of the box (taRightJustify) or left of it (taLeftJustify).
class TCustomCheckBox : public TButtonControl {
  KESTRUM_CLASS(TCustomCheckBox, TButtonControl)

public:
  explicit TCustomCheckBox(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool value) { allowGrayed_ = value; }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState value);
  bool Checked() { return GetChecked(); }
  void SetChecked(bool value) override { SetState(value ? cbChecked : cbUnchecked); }

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  bool GetChecked() override { return state_ == cbChecked; }
  // The next state of a click.
  virtual void Toggle();
  void CNCommand(TWMCommand& message) override;  // BN_CLICKED: Toggle
  // The accelerator focuses the box and toggles it.
  void CMDialogChar(TWMKey& message) override;

private:
  TAlignment alignment_ = taRightJustify;
  bool allowGrayed_ = false;
  TCheckBoxState state_ = cbUnchecked;
};

KESTRUM_PUBLISHED_CLASS(TCheckBox, TCustomCheckBox)

// A radio button: checking it unchecks the other radio buttons of its parent. Becoming checked
// fires OnClick.
class TRadioButton : public TButtonControl {
  KESTRUM_CLASS(TRadioButton, TButtonControl)

public:
  explicit TRadioButton(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool Checked() { return GetChecked(); }
  void SetChecked(bool value) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  bool GetChecked() override { return checked_; }
  void CNCommand(TWMCommand& message) override;  // BN_CLICKED checks it
  // The accelerator focuses the button and checks it.
  void CMDialogChar(TWMKey& message) override;

private:
  TAlignment alignment_ = taRightJustify;
  bool checked_ = false;
};
