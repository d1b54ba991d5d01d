// The class library's combo box with the library's look: in a theme mode it paints its frame and
// drop-down button with the visual style (the rest double-buffered), fills its drop-down list with
// its colour, and it can carry a bound label beside it.
//
// Colour. While themed, the combo box shows the style's fill colour of its frame state (the window
// colour when the style has none). The colour the user chose (set outside that paint, or read from
// form data) is kept in SavedColor and comes back when the combo box leaves the theme modes; moving
// between two theme modes keeps it too.
//
// The drop-down list is subclassed once while themed (the class library knows its window), given
// back when the theme mode goes or the window is recreated, and found again with the new window. Its
// background is filled with the combo box's colour on its next paint after EraseList was set (on
// construction and every theme change).
//
// The label (HasLabel): the combo box is a TKWOBoundLabelHost, which places the label and streams it
// as "SubLabel".
#pragma once

#include "classlib/visual/StdCtrls.h"
#include "components/controls/KWOBoundLabel.h"
#include "components/runtime/KWOApplication.h"
#include "components/runtime/KWOControlMessages.h"

class TKWOThemedComboBox : public TCustomComboBox, public TKWOBoundLabelHost {
  KESTRUM_CLASS(TKWOThemedComboBox, TCustomComboBox)
  KESTRUM_MESSAGE_MAP(TKWOThemedComboBox, TCustomComboBox,
                      {::CMKWOBOUNDLABELCHANGE, &TKWOThemedComboBox::CMKWOBoundLabelChange},
                      {::CMKWOThemeChanged, &TKWOThemedComboBox::CMKWOThemeChanged})

public:
  explicit TKWOThemedComboBox(TComponent* owner);
  ~TKWOThemedComboBox() override;

  // ---- theme ----
  TKWOThemeMode ThemeMode() const { return themeMode_; }
  void SetThemeMode(TKWOThemeMode value);
  bool ThemeGlobalMode() const { return themeGlobalMode_; }
  void SetThemeGlobalMode(bool value);
  // The application's global mode with ThemeGlobalMode, else ThemeMode, as the system can draw it.
  TKWOThemeMode UseThemeMode() const;
  bool IsThemed() const { return UseThemeMode() != ttmNone; }
  // Older form data: true ttmPlatform, false ttmNone.
  bool CtlXP() const { return themeMode_ == ttmPlatform; }
  void SetCtlXP(bool value);
  // The style's scroll-bar width in the mode in use, else the system's thumb width.
  int ButtonWidth() const { return buttonWidth_; }
  // The client rectangle shrunk by 1, its left edge ButtonWidth before its right.
  TRect GetBtnRect();
  TColor SavedColor() const { return savedColor_; }
  bool EraseList() const { return eraseList_; }
  // The list window subclassed now (null: none).
  HWND SubclassedList() const { return subclassedList_; }
  bool ButtonPressed() const { return buttonPressed_; }
  bool MouseAbove() const { return mouseAbove_; }
  bool MouseOverButton() const { return mouseOverButton_; }

  void SetBounds(int left, int top, int width, int height) override;
  void SetParent(TWinControl* parent) override;
  void SetName(const AnsiString& newName) override;

protected:
  void DefineProperties(TFiler* filer) override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  // The list subclassed while themed; given back before the window goes (a new window's list is
  // found again).
  void CreateWnd() override;
  void DestroyWnd() override;
  // Not while loading or reading: the button width again, the list erased on its next paint, the
  // window recreated, the user's colour back when not themed.
  virtual void DoThemeChanged();
  virtual void MouseEnter();
  virtual void MouseExit();
  // The frame and the button in their states on dc (only in a theme mode).
  virtual void Paint(HDC dc);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;

  void WMPaint(TWMPaint& message) override;
  void WMThemeChanged(TMessage& message) override;
  void WMCtlColor(TWMCtlColor& message) override;
  void CMMouseEnter(TMessage& message) override;
  void CMMouseLeave(TMessage& message) override;
  void CMColorChanged(TMessage& message) override;
  void CMVisibleChanged(TMessage& message) override;
  void CMEnabledChanged(TMessage& message) override;
  void CMBiDiModeChanged(TMessage& message) override;
  virtual void CMKWOBoundLabelChange(TMessage& message);
  virtual void CMKWOThemeChanged(TMessage& message);

private:
  friend struct ComboListHook;
  void subclassList(HWND list);
  void releaseList();
  void updateButtonWidth();
  void restoreColor();
  void readCtlXP(TReader* reader);

  int buttonWidth_ = 0;
  bool buttonPressed_ = false;
  bool mouseAbove_ = false;
  bool mouseOverButton_ = false;
  TColor savedColor_ = clNone;
  bool painting_ = false;
  bool eraseList_ = true;
  TKWOThemeMode themeMode_ = ttmPlatform;
  bool themeGlobalMode_ = false;
  HWND subclassedList_ = nullptr;
};
