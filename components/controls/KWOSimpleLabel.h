// The light windowless label that can act as a link: the label base with a 3D caption and no bevel.
//
// JumpMode says what a click does: 0 opens JumpTarget (the label's text when the target is blank)
// through the runtime's URL opener, which refuses programs; a target it cannot open turns the label
// into a plain one (mode 2) and disables it. 1 opens the target as it stands through the runtime's
// opener, refusing programs and scripts the same way. 2 is a plain label whose click is the normal
// click. 3 is a link through the label's action: its click is the normal click (OnClick, or the
// action), and only in this mode does the action give the label its caption, hint and states. In the link modes the
// text shows in LinkColor, underlined with JumpUnderLine; a press counts a visit and shows VisitedColor. In mode 0 the
// label can show its target as its hint (ShowTargetHint) and offer a context menu with
// "&Open URL" and "&Copy URL" (ShowTargetMenu); that menu is made once and kept with the label.
//
// Older form data mark a link with "UseAsJump" (read only): such a label is in mode 0 once loaded.
#pragma once

#include "components/controls/KWOBaseLabel.h"
#include "components/graphics/KWO3DCaption.h"

#include <cstdint>
#include <memory>

class TPopupMenu;
class TMenuItem;

// The link behaviours of JumpMode.
inline constexpr int kKWOJumpURL = 0;
inline constexpr int kKWOJumpShell = 1;
inline constexpr int kKWOJumpNone = 2;
inline constexpr int kKWOJumpAction = 3;

class TKWOCustomSimpleLabel : public TKWOBaseLabel {
  KESTRUM_CLASS(TKWOCustomSimpleLabel, TKWOBaseLabel)

public:
  // A plain label (mode 2): window colour, transparent, sizing itself.
  explicit TKWOCustomSimpleLabel(TComponent* owner);
  ~TKWOCustomSimpleLabel() override;

  TKWO3DCaption* Font3D() const { return font3D_.get(); }
  void SetFont3D(TKWO3DCaption* value) { font3D_->Assign(value); }

  // 0 .. 3 (above); another value raises ERangeError. The link modes reset the counter, colour and
  // underline the text and show the hand cursor; mode 2 shows the text black, not underlined.
  int JumpMode() const { return jumpMode_; }
  void SetJumpMode(int value);
  bool IsLink() const { return jumpMode_ != kKWOJumpNone; }
  AnsiString JumpTarget() const { return jumpTarget_; }
  void SetJumpTarget(const AnsiString& value) { jumpTarget_ = value; }
  // What a click opens: JumpTarget without surrounding blanks, else the label's text.
  UnicodeString Target();
  // Index 0 VisitedColor, 1 LinkColor (also the text's colour while UseAsJump).
  TColor GetColor(int index) const { return index == 0 ? visitedColor_ : linkColor_; }
  void SetColor(int index, TColor value);
  TColor VisitedColor() const { return visitedColor_; }
  TColor LinkColor() const { return linkColor_; }
  bool JumpUnderLine() const { return jumpUnderLine_; }
  // For a link, the underline follows the flag at once.
  void SetJumpUnderLine(bool value);
  bool ShowTargetHint() const { return showTargetHint_; }
  void SetShowTargetHint(bool value) { showTargetHint_ = value; }
  bool ShowTargetMenu() const { return showTargetMenu_; }
  void SetShowTargetMenu(bool value) { showTargetMenu_ = value; }
  bool UseAsJump() const { return useAsJump_; }
  // How often the link was activated.
  int Counter() const { return counter_; }
  // Counter 0, the text in LinkColor (underlined with JumpUnderLine).
  void ResetCounter();
  // In a link mode counts a visit (VisitedColor); then Click.
  void Execute();
  // The menu of mode 0 once it was asked for (null before).
  TPopupMenu* TargetMenu() const { return targetMenu_.get(); }

  void Click() override;

protected:
  void DefineProperties(TFiler* filer) override;
  void Loaded() override;
  void Paint() override;
  // With AutoSize or a FocusControl (and no Align, not updating, loading or reading): the size of
  // the text.
  void CorrectBounds() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // The control's own menu; else, in mode 0 with ShowTargetMenu, the target menu.
  TPopupMenu* GetPopupMenu() override;
  // Mode 0 with ShowTargetHint and no hint of its own: the target is the hint.
  void CMHintShow(TCMHintShow& message) override;
  // Passed on in mode 3 only.
  void ActionChange(TObject* sender, bool checkDefaults) override;

private:
  void font3DChange(TObject* sender) { FontChange(sender); }
  void setUnderline(bool on);
  void readUseAsJump(TReader* reader);
  void openClick(TObject* sender);
  void copyClick(TObject* sender);

  std::unique_ptr<TKWO3DCaption> font3D_;
  AnsiString jumpTarget_;
  TColor visitedColor_ = static_cast<TColor>(0x800080);
  TColor linkColor_ = static_cast<TColor>(0xFF0000);
  bool useAsJump_ = false;
  bool showTargetHint_ = false;
  bool showTargetMenu_ = false;
  bool jumpUnderLine_ = true;
  int jumpMode_ = kKWOJumpNone;
  int counter_ = 0;
  std::unique_ptr<TPopupMenu> targetMenu_;
};
