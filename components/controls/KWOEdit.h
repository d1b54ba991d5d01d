// TKWOCustomEdit completes the base edit (KWOBaseEdit.h): it draws the text with its selection, 3D
// style and horizontal scrolling, places the caret, maps mouse points to positions (by character
// middles), and adds a password character, a cue banner, automatic height, custom buttons at the
// right edge and the link to an auto-completion component. TKWOEdit publishes it; the forms place
// it for entered numbers and for read-only value fields. TKWOLabeledEdit is the edit with its bound
// label from the start.
//
// With a password character every character shows as it, and the clear text never reaches the
// clipboard (copy and cut are refused on every path).
#pragma once

#include "components/controls/KWOBaseEdit.h"
#include "components/controls/KWOSBtn.h"

#include <memory>
#include <vector>

class TKWOEditAutoComplete;

using TKWOOnBtnClick = TClosure<void(TObject* Sender, TObject* Btn, int index)>;

class TKWOCustomEdit : public TKWOBaseEdit, public IKWOSpecialButtonsOwner {
  KESTRUM_CLASS(TKWOCustomEdit, TKWOBaseEdit)

public:
  explicit TKWOCustomEdit(TComponent* owner);
  ~TKWOCustomEdit() override;

  bool GetInterface(const TGUID& iid, void*& object) override;

  char PasswordChar() const { return passwordChar_; }
  // Stores it, then rebuilds the shown text (ChangedText(1)).
  void SetPasswordChar(char value);
  const UnicodeString& DisplayText() const { return displayText_; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  const UnicodeString& CueBanner() const { return cueBanner_; }
  void SetCueBanner(const UnicodeString& value);
  TKWOSpecialButtons* CustomButtons() const { return customButtons_.get(); }
  void SetCustomButtons(TKWOSpecialButtons* value) { customButtons_->Assign(value); }
  int CustomButtonWidth() const { return customButtonWidth_; }
  void SetCustomButtonWidth(int value);
  TKWOUserButtonStyle CustomButtonsStyle() const { return customButtonsStyle_; }
  void SetCustomButtonStyle(TKWOUserButtonStyle value);
  bool CustomButtonParentCtlXP() const { return customButtonParentCtlXP_; }
  void SetCustomButtonXP(bool value);
  TKWOEditAutoComplete* AutoComplete() const { return autoComplete_; }
  void SetAutoComplete(TKWOEditAutoComplete* value);
  bool IsEmpty() const { return isEmpty_; }
  void SetIsEmpty(bool value);
  const TRect& FullPaintRect() const { return fullPaintRect_; }
  // Clicks button index (0-based) when it exists.
  void BtnClick(int index);

  // With AutoSize: the height of "Qp" x 5 / 4 plus the frame (5 in bmWindows), at least room for
  // the buttons and 30 pixels of text.
  virtual void CorrectBounds();
  // As wide as the text and one "Q".
  virtual void CorrectWidth();

  void DrawEditText(int pos) override;
  void SetCaret() override;
  // The smallest position whose character's middle lies right of the point; Length + 1 when none.
  int CalcMousePos(const TPoint& point) override;

  // IKWOSpecialButtonsOwner.
  void SpecialButtonsChanged(TKWOSpecialButtons* buttons) override;
  void SpecialButtonClick(TKWOSpeedButton* button, int index) override;

  TKWOOnBtnClick OnBtnClick;

protected:
  void DefineProperties(TFiler* filer) override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;
  void DoThemeChanged() override;
  void GetIMLChange(TObject* sender) override;
  bool BackOneMore() override;
  void SetNewText() override;
  void ChangedText(int at) override;
  void FinishedSetSelText() override;
  bool AllowCopyPaste() const override;
  bool RedrawOnExit() override;
  bool RedrawOnEnter() override { return !cueBanner_.IsEmpty(); }
  void ModifyPaintRect(TRect& r) override;
  void GetCommandKey(std::uint16_t& key, TShiftState shift) override;
  void EMEdit(TMessage& message) override;
  void WMKillFocus(TWMKillFocus& message) override;
  void CMFontChanged(TMessage& message) override;
  void CMKWOBevelChanged(TMessage& message) override;

  // The text as shown: the password character repeated, or the text.
  virtual void CreateSpecialText(UnicodeString& s);
  virtual void DoAClick(TObject* button, int index);
  virtual void UpdateCustomButtonsThemeMode();
  virtual void DrawSpecialTextBackground(TCanvas*, const TRect&) {}
  virtual bool ShowCueBanner() { return GetLength() == 0; }
  virtual void PaintCueBanner(TCanvas* canvas);

private:
  // Places the buttons right of the paint rectangle r.
  void setBorders(const TRect& r);
  void drawText(const UnicodeString& s);
  // The left edge of the text by alignment (without the depth terms and the final -1).
  int textOrigin(int width) const;
  // The 3D depth shift of the text's left edge (SetCaret).
  int depthShift() const;
  // Prefix widths of s on the canvas with the caption's tracing: widths[i] is the width of the
  // first i characters.
  std::vector<int> prefixWidths(TCanvas* canvas, const UnicodeString& s) const;
  void readCustomButtonStyle(TReader* reader);
  char passwordCharProperty() const { return passwordChar_; }
  TCollection* customButtonsProperty() const { return customButtons_.get(); }
  void setCustomButtonsProperty(TCollection* value) { customButtons_->Assign(value); }

  std::unique_ptr<TKWOSpecialButtons> customButtons_;
  TKWOEditAutoComplete* autoComplete_ = nullptr;
  UnicodeString displayText_;
  UnicodeString cueBanner_;
  TRect fullPaintRect_{};
  int customButtonWidth_ = 16;
  TKWOUserButtonStyle customButtonsStyle_ = ubsIntegrated;
  char passwordChar_ = 0;
  bool autoSize_ = false;
  bool customButtonParentCtlXP_ = true;
  bool painting_ = false;
  bool isEmpty_ = false;
};

KESTRUM_PUBLISHED_CLASS(TKWOEdit, TKWOCustomEdit)

// The edit with its bound label from the start; publishes where the label goes and the label itself
// (EditLabel, whose properties are streamed as "SubLabel").
class TKWOLabeledEdit : public TKWOEdit {
  KESTRUM_CLASS(TKWOLabeledEdit, TKWOEdit)

public:
  explicit TKWOLabeledEdit(TComponent* owner);
};
