// The library's combo box: the themed combo box with a flat border, an incremental search that
// completes typed text from a sorted list, a most-recently-used (MRU) section at the top of its list,
// a hand-over of the focus after a choice, a drop-down width, and validation.
//
// MRU (MRUList, owner-drawn fixed): a choice puts a copy of the chosen item at the top, at most
// MRUMax copies (0 keeps none; a negative limit is 0), choosing an entry again keeps one copy. Its
// items are 4 pixels taller; two lines under the last entry part the section from the list.
//
// Search (Search, which sorts the list): a typed key restarts a timer of Interval ms (kept within
// 1 .. 64535), Backspace and Delete one of Interval + 1000; when it runs, the first item that starts
// with the typed text is selected and the completed part of its text is selected in the edit. An
// empty text names no item.
//
// FocusControl takes the focus after a choice with the mouse (the list closed, no navigation key)
// and after Enter. In another top-level window it is activated and focused once the list has
// closed.
#pragma once

#include "components/controls/KWOThemedComboBox.h"
#include "components/controls/KWOValidation.h"

#include <memory>

class TKWOTimer;

KESTRUM_ENUM(TKWOValidatedListValue, vlvText, vlvIndex)
// A validation failure of the control at that level (above 0).
using TKWOValidationErrorEvent = TClosure<void(TObject* sender, int level)>;

class TKWOCustomComboBox : public TKWOThemedComboBox, public IKWOValidatedControl {
  KESTRUM_CLASS(TKWOCustomComboBox, TKWOThemedComboBox)
  KESTRUM_MESSAGE_MAP(TKWOCustomComboBox, TKWOThemedComboBox,
                      {HandOverMessage(), &TKWOCustomComboBox::CMHandOver})

public:
  explicit TKWOCustomComboBox(TComponent* owner);
  ~TKWOCustomComboBox() override;

  bool GetInterface(const TGUID& iid, void*& object) override;

  // Index 0 Flat (the border repainted), 1 MRUList (on: owner-drawn fixed; off: the section goes).
  bool GetBoolean(int index) const { return index == 0 ? flat_ : mruList_; }
  void SetBoolean(int index, bool value);
  bool Flat() const { return flat_; }
  bool MRUList() const { return mruList_; }
  // Index 0 DropDownWidth (0: the system's; given to the window), 1 MRUMax (extra entries go).
  int GetInteger(int index) const { return index == 0 ? dropDownWidth_ : mruMax_; }
  void SetInteger(int index, int value);
  int DropDownWidth() const { return dropDownWidth_; }
  int MRUMax() const { return mruMax_; }
  int MRUCount() const { return mruCount_; }
  bool IsMRUItem(int index) const { return index < mruCount_; }
  bool Search() const { return search_; }
  // On: the list is sorted.
  void SetSearch(bool value);
  int Interval() const { return interval_; }
  void SetInterval(int value);
  bool UseGlobalTimer() const { return useGlobalTimer_; }
  void SetUseGlobalTimer(bool value) { useGlobalTimer_ = value; }
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* value);
  // The edit part has the focus.
  bool FocusFlag() const { return focusFlag_; }
  // The last key was PageUp, PageDown or an arrow.
  bool KeyNavigation() const { return keyNavigation_; }
  // The search timer while a search waits (null otherwise).
  TKWOTimer* SearchTimer() const { return searchTimer_.get(); }

  // ---- validation ----
  TKWOValidatedListValue ValidatedValue() const { return validatedValue_; }
  void SetValidatedValue(TKWOValidatedListValue value) { validatedValue_ = value; }
  bool ValidationInvalid() const { return validationInvalid_; }
  void SetValidationMsgString(const UnicodeString& text) override { validationMsgString_ = text; }
  UnicodeString GetValidationMsgString() override { return validationMsgString_; }
  TComponent* GetControl() override { return this; }
  TBrush* GetControlBackBrush() override { return Brush(); }
  TFont* GetControlFont() override { return Font(); }
  // Text, or ItemIndex in decimal.
  UnicodeString GetValueToValidate() override;
  bool SupportsDefaultIndication() override { return false; }
  void RespondToError(int level) override;
  TKWOValidationEntity* GetValidator() override { return validator_; }
  void SetValidator(TKWOValidationEntity* validator) override;

  TNotifyEvent OnEditClick;
  TNotifyEvent OnSelect;
  TKWOValidationErrorEvent OnValidationError;

  // The message a combo box posts itself to hand the focus to another window's control.
  static UINT HandOverMessage();

protected:
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void CreateWnd() override;
  // Validation, then the platform's change.
  void Change() override;
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DrawItem(int index, TRect rect, TOwnerDrawState state) override;
  void EditWndProc(TMessage& message) override;
  // OnSelect, then validation.
  virtual void DoSelect();
  // The border on the window's frame (nothing when themed).
  virtual void RepaintBorder();
  // Repaints the border as left, unless the mouse or the edit keeps it; the search ends.
  virtual void ExitCtrl();
  void DoThemeChanged() override;

  void CNCommand(TWMCommand& message) override;
  void CNMeasureItem(TWMMeasureItem& message) override;
  void WMPaint(TWMPaint& message) override;
  void CMEnter(TMessage& message) override;
  void CMExit(TMessage& message) override;
  void CMMouseEnter(TMessage& message) override;
  void CMMouseLeave(TMessage& message) override;
  virtual void CMHandOver(TMessage& message);

private:
  void select();
  void handOver();
  void searchTimer(TObject* sender);
  bool mouseOver();
  // The border's frames on a context whose origin is the window's top-left corner.
  void drawBorder(HDC dc, const TRect& rect);

  bool focusFlag_ = false;
  bool keyNavigation_ = false;
  bool search_ = false;
  bool exiting_ = false;
  bool flat_ = false;
  int dropDownWidth_ = 0;
  int interval_ = 1500;
  TWinControl* focusControl_ = nullptr;
  int mruCount_ = 0;
  int mruMax_ = 5;
  bool mruList_ = false;
  bool useGlobalTimer_ = false;
  std::unique_ptr<TKWOTimer> searchTimer_;
  TKWOValidationEntity* validator_ = nullptr;
  UnicodeString validationMsgString_;
  bool validationInvalid_ = false;
  TKWOValidatedListValue validatedValue_ = vlvText;
};

KESTRUM_PUBLISHED_CLASS(TKWOComboBox, TKWOCustomComboBox)

// The combo box with its label from the start.
class TKWOLabeledComboBox : public TKWOCustomComboBox {
  KESTRUM_CLASS(TKWOLabeledComboBox, TKWOCustomComboBox)

public:
  explicit TKWOLabeledComboBox(TComponent* owner);
};
