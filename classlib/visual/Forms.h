// Forms, frames, scrolling windows, the hint window, and the application and screen objects.
//
// Forms laid out by a form file. A form or frame class reads its form resources first thing in
// its constructor, so that its own code finds the components in place:
//   TMainForm::TMainForm(TComponent* owner) : TForm(owner) {
//     InitInheritedComponent(this, TForm::StaticClass());   // TFrame::StaticClass() for a frame
//     ...
// OnCreate fires once the form is wholly constructed: CreateForm fires it, and a form made with
// new fires it when it is first shown or its window made (AfterConstruction). OnDestroy fires
// before the form's destructors run when the form goes through Release, Free, its owner, or the
// application's end; a form deleted with delete fires it only when its handler belongs to
// another object (the form's own parts are gone by then).
//
// The application object (Application) runs the message loop: Run until Terminate, or
// ProcessMessages/HandleMessage; it serves TThread::Synchronize (a worker's call wakes the loop
// through a message to the application's window, which runs the queued calls, also while a
// system modal loop runs), tracks the control under the mouse, shows hints, and hands exceptions
// that escape handlers to OnException or, without one, to a message box; the loop goes on.
#pragma once

#include "classlib/visual/Controls.h"

#include <memory>
#include <vector>

class TCustomForm;
class TMainMenu;
class TScrollingWinControl;

// ---------------------------------------------------------------------------------------------
// Scrolling windows
// ---------------------------------------------------------------------------------------------

KESTRUM_ENUM(TScrollBarKind, sbHorizontal, sbVertical)

// One scroll bar of a scrolling window. Range is the extent of the contents (with AutoScroll the
// extent of the visible children plus Margin; setting Range turns AutoScroll off); the bar shows
// while Range exceeds the client size, with the client size as its page. Position is how far the
// contents are scrolled: changing it moves the children.
class TControlScrollBar : public TPersistent {
  KESTRUM_CLASS(TControlScrollBar, TPersistent)

public:
  TControlScrollBar(TScrollingWinControl* control, TScrollBarKind kind) : control_(control), kind_(kind) {}
  void Assign(TPersistent* source) override;

  TScrollBarKind Kind() const { return kind_; }
  int Increment() const { return increment_; }
  void SetIncrement(int value) { increment_ = value > 0 ? value : 1; }
  int Margin() const { return margin_; }
  void SetMargin(int value);
  // 0 .. Range - page.
  int Position() const { return position_; }
  void SetPosition(int value);
  int Range() const { return range_; }
  void SetRange(int value);
  bool Tracking() const { return tracking_; }
  void SetTracking(bool value) { tracking_ = value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  // Whether the bar shows (Visible and Range beyond the client size).
  bool IsScrollBarVisible() const;
  // The client size along the bar.
  int ControlSize() const;
  // The scroll position the window shows (the bar's own while it is dragged without Tracking).
  int ScrollPos() const { return IsScrollBarVisible() ? position_ : 0; }

private:
  friend class TScrollingWinControl;
  bool IsRangeStored() const;
  void update();
  void scrollMessage(int code, int trackPos);
  int maxPosition() const;

  TScrollingWinControl* control_;
  TScrollBarKind kind_;
  int increment_ = 8;
  int margin_ = 0;
  int position_ = 0;
  int range_ = 0;
  bool tracking_ = false;
  bool visible_ = true;
};

class TScrollingWinControl : public TWinControl {
  KESTRUM_CLASS(TScrollingWinControl, TWinControl)

public:
  explicit TScrollingWinControl(TComponent* owner);
  ~TScrollingWinControl() override;

  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool value);
  TControlScrollBar* HorzScrollBar() const { return horz_.get(); }
  TControlScrollBar* VertScrollBar() const { return vert_.get(); }
  void SetHorzScrollBar(TControlScrollBar* value) { horz_->Assign(value); }
  void SetVertScrollBar(TControlScrollBar* value) { vert_->Assign(value); }
  // Scrolls so that control is wholly visible.
  void ScrollInView(TControl* control);
  // Computes the ranges from the children again and shows or hides the bars.
  void UpdateScrollBars();
  void DisableAutoRange() { ++autoRangeLevel_; }
  void EnableAutoRange();

protected:
  friend class TControlScrollBar;
  void AlignControls(TControl* control, TRect& rect) override;
  void CreateWnd() override;
  virtual void AutoScrollInView(TControl*) {}
  void WMHScroll(TWMScroll& message) override;
  void WMVScroll(TWMScroll& message) override;
  void WMSize(TWMSize& message) override;

private:
  void calcAutoRange();
  // WM_HSCROLL or WM_VSCROLL for bar.
  void scrollBarMessage(TWMScroll& message, TControlScrollBar* bar);

  std::unique_ptr<TControlScrollBar> horz_;
  std::unique_ptr<TControlScrollBar> vert_;
  bool autoScroll_ = true;
  int autoRangeLevel_ = 0;
  bool updatingBars_ = false;
};

// A scrolling window for controls, with a border (bsSingle by default).
class TScrollBox : public TScrollingWinControl {
  KESTRUM_CLASS(TScrollBox, TScrollingWinControl)

public:
  explicit TScrollBox(TComponent* owner);

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);

protected:
  void CreateParams(TCreateParams& params) override;

private:
  TBorderStyle borderStyle_ = bsSingle;
};

// ---------------------------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------------------------

// A block of controls laid out by its own form file, placed on forms (inline in their form files)
// or made in code; the components read from its form file are its own.
class TCustomFrame : public TScrollingWinControl {
  KESTRUM_CLASS(TCustomFrame, TScrollingWinControl)

public:
  explicit TCustomFrame(TComponent* owner);
  TComponent* GetChildOwner() override { return this; }
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
};

KESTRUM_PUBLISHED_CLASS(TFrame, TCustomFrame)

// ---------------------------------------------------------------------------------------------
// Forms
// ---------------------------------------------------------------------------------------------

KESTRUM_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
KESTRUM_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
             poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
KESTRUM_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
KESTRUM_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon>;
KESTRUM_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)

using TCloseEvent = TClosure<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TClosure<void(TObject* Sender, bool& CanClose)>;

class TCustomForm : public TScrollingWinControl {
  KESTRUM_CLASS(TCustomForm, TScrollingWinControl)

public:
  explicit TCustomForm(TComponent* owner);
  // Destroys the window first, then the components (see the top of this file for OnDestroy).
  ~TCustomForm() override;

  // OnCreate, once (CreateForm calls it).
  void AfterConstruction();
  // OnDestroy, once, and the same for the forms this form owns.
  void BeforeDestruction();
  // BeforeDestruction, then delete.
  void Free();

  // ---- showing and closing ----
  void Show();
  void Hide();
  void SetVisible(bool value) override;
  // Shows the form modally: the application's other windows are disabled and the loop runs until
  // ModalResult is set (Close sets mrCancel); returns ModalResult. Through the modal hook when one
  // is set (Dialogs.h).
  virtual TModalResult ShowModal();
  // CloseQuery, then OnClose with caHide (the main form: caFree, which ends the application; a
  // modal form: ModalResult mrCancel), then does what the action says.
  void Close();
  // Frees the form once the messages being handled are done (CM_RELEASE); a modal form ends its
  // modal loop (mrCancel unless a result was set) and goes once ShowModal has returned.
  void Release();
  // OnCloseQuery of this form (and its owned forms); whether it may close.
  virtual bool CloseQuery();
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult value) { modalResult_ = value; }
  bool Modal() const { return modal_; }

  // ---- focus ----
  // The control that has (or gets, when the form is activated) the focus.
  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* control);
  // Moves the focus to control (or makes it the active control of a form that is not active).
  void FocusControl(TWinControl* control);
  // Makes control the focused one: DoExit and DoEnter as the top of Controls.h says. False when a
  // handler moved the focus elsewhere meanwhile (an OnExit that keeps the focus: the new control
  // then gets no DoEnter).
  bool SetFocusedControl(TWinControl* control);
  // Sends CM_CANCELMODE (LParam = sender) to the active control unless it is sender: a press
  // on another control, the form's deactivation and modal windows end what the active control
  // has open (a drop-down list, a drag).
  void SendCancelMode(TControl* sender);
  // Whether the form is the active window.
  bool Active() const { return active_; }
  void SetFocus() override;
  bool CanFocus() override;

  // ---- appearance ----
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle value);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons value);
  // fsMDIForm: the window holds an MDI client (ClientHandle), in which the MDI child forms
  // (fsMDIChild) of the main form open; its messages' default handling is the MDI frame's. Set
  // before the window is made.
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle value);
  // The MDI client window of an fsMDIForm form (null otherwise, and without a window).
  HWND ClientHandle() const { return clientHandle_; }
  // The default handling of the MDI frame with a client, else the window's.
  void DefaultHandler(void* message) override;
  TPosition Position() const { return position_; }
  void SetPosition(TPosition value) { position_ = value; }
  TWindowState WindowState() const;
  void SetWindowState(TWindowState value);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool value) { keyPreview_ = value; }
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* value);
  TIcon* Icon() const { return icon_.get(); }
  void SetIcon(TIcon* value);
  // Draws and measures in the form's Font (it follows the font's changes).
  TControlCanvas* Canvas() const { return canvas_.get(); }
  // The form's size in form files: the client area (ClientWidth, ClientHeight) and the screen's
  // pixels per inch it was laid out at (kept).
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int value) { pixelsPerInch_ = value; }
  int TextHeight() const { return textHeight_; }
  void SetTextHeight(int value) { textHeight_ = value; }

  // Whether key is a shortcut of the form (its main menu); OnShortCut of the application comes
  // first.
  virtual bool IsShortCut(TWMKey& message);

  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  bool Showing() const override;

  // ---- events ----
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

protected:
  friend class TApplication;
  friend class TWinControl;

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  // An MDI child form's window is made in the main form's MDI client (CreateMDIWindow).
  void CreateWindowHandle(const TCreateParams& params) override;
  void DestroyWindowHandle() override;
  void Loaded() override;
  void DoSetClientSize(int width, int height) override;
  void Notification(TComponent* component, TOperation operation) override;
  void PaintWindow(HDC dc) override;
  void AlignControls(TControl* control, TRect& rect) override;

  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();

  void WMActivate(TMessage& message) override;
  void WMActivateApp(TMessage& message) override;
  void WMClose(TMessage& message) override;
  void WMQueryEndSession(TMessage& message) override;
  void WMGetMinMaxInfo(TMessage& message) override;
  void WMCommand(TWMCommand& message) override;  // the main menu's commands first
  void WMSetFocus(TWMSetFocus& message) override;
  void WMNextDlgCtl(TMessage& message) override;
  void WMSize(TWMSize& message) override;
  void CMDialogKey(TWMKey& message) override;
  void CMShowingChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  void CMActivate(TMessage& message) override;
  void CMDeactivate(TMessage& message) override;
  void CMRelease(TMessage& message) override;

private:
  friend class TControl;
  // control (or a control inside it) leaves the form: the form forgets it as its active control.
  void controlGoing(TControl* control);
  void placeOnFirstShow();
  void applyWindowState();
  void closeModal();
  // Posts the CM_RELEASE that came while the form was modal.
  void releaseDeferred();

  TWinControl* activeControl_ = nullptr;
  TWinControl* focusedControl_ = nullptr;
  unsigned focusChanges_ = 0;  // counts SetFocusedControl calls: a handler that moved the focus
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TFormStyle formStyle_ = fsNormal;
  HWND clientHandle_ = nullptr;
  TPosition position_ = poDesigned;
  TWindowState windowState_ = wsNormal;
  bool keyPreview_ = false;
  TMainMenu* menu_ = nullptr;
  std::unique_ptr<TIcon> icon_;
  std::unique_ptr<TControlCanvas> canvas_;
  int pixelsPerInch_;
  int textHeight_ = 13;
  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  bool active_ = false;
  bool created_ = false;    // OnCreate has fired
  bool destroyed_ = false;  // OnDestroy has fired
  bool shownOnce_ = false;  // Position has been applied
  bool releasing_ = false;
  bool releaseAfterModal_ = false;  // CM_RELEASE came while modal
  int designClientWidth_ = -1;   // the client size a form file gave, applied again once it is read
  int designClientHeight_ = -1;
};

// A form with the published properties of form files.
class TForm : public TCustomForm {
  KESTRUM_CLASS(TForm, TCustomForm)

public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// ---------------------------------------------------------------------------------------------
// THintWindow
// ---------------------------------------------------------------------------------------------

// The window that shows a hint: a bordered pop-up in the hint colour with the text in its
// canvas's font (Screen->HintFont when made; a program may change it), shown without taking the
// activation. A hint is zero-terminated text: the window shows and measures it up to its first 0
// byte (the component library's controls keep the wide form of their hints after it).
class THintWindow : public TCustomControl {
  KESTRUM_CLASS(THintWindow, TCustomControl)

public:
  explicit THintWindow(TComponent* owner);

  // Shows hint in rect (screen coordinates); the window keeps within the screen.
  virtual void ActivateHint(TRect rect, const AnsiString& hint);
  virtual void ActivateHintData(TRect rect, const AnsiString& hint, void* data);
  // The rectangle (at 0, 0) the hint needs with its text wrapped at maxWidth.
  virtual TRect CalcHintRect(int maxWidth, const AnsiString& hint, void* data);
  // Whether the message ends the hint (a press, a key, a wheel, the application's deactivation).
  virtual bool IsHintMsg(tagMSG& message);
  // Hides the window.
  void ReleaseHandle();
  bool HintVisible() const;

protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void WMNCHitTest(TWMNCHitTest& message) override;
};

// ---------------------------------------------------------------------------------------------
// TScreen
// ---------------------------------------------------------------------------------------------

class TScreen : public TComponent {
  KESTRUM_CLASS(TScreen, TComponent)

public:
  explicit TScreen(TComponent* owner);
  ~TScreen() override;

  // The primary screen, its work area (the screen less the task bar) and the virtual desktop.
  int Width() const;
  int Height() const;
  int PixelsPerInch() const;
  TRect WorkAreaRect() const;
  int WorkAreaLeft() const { return WorkAreaRect().Left; }
  int WorkAreaTop() const { return WorkAreaRect().Top; }
  int WorkAreaWidth() const { return WorkAreaRect().Width(); }
  int WorkAreaHeight() const { return WorkAreaRect().Height(); }
  TRect DesktopRect() const;
  int DesktopLeft() const { return DesktopRect().Left; }
  int DesktopTop() const { return DesktopRect().Top; }
  int DesktopWidth() const { return DesktopRect().Width(); }
  int DesktopHeight() const { return DesktopRect().Height(); }

  // The cursor of the whole application (crDefault: each control's own).
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor value);
  // The cursor handles by TCursor; a program adds its own under positive numbers (the screen
  // owns and destroys them). An unknown number gives the arrow.
  HCURSOR Cursors(TCursor index);
  void SetCursors(TCursor index, HCURSOR cursor);

  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int index) const;
  int CustomFormCount() const { return FormCount(); }
  TCustomForm* CustomForms(int index) const { return Forms(index); }
  TCustomForm* ActiveForm() const { return activeForm_; }
  TCustomForm* ActiveCustomForm() const { return activeForm_; }
  TWinControl* ActiveControl() const { return activeControl_; }

  TFont* HintFont() const { return hintFont_.get(); }
  void SetHintFont(TFont* value) { hintFont_->Assign(value); }
  TFont* MenuFont() const { return menuFont_.get(); }
  TFont* IconFont() const { return iconFont_.get(); }
  // The names of the installed font families, sorted.
  TStrings* Fonts();

  TNotifyEvent OnActiveControlChange;
  TNotifyEvent OnActiveFormChange;

private:
  friend class TCustomForm;
  friend class TApplication;
  friend class TControl;
  friend class TWinControl;
  void addForm(TCustomForm* form);
  void removeForm(TCustomForm* form);
  void setActiveForm(TCustomForm* form);
  void setActiveControl(TWinControl* control);

  TCursor cursor_ = crDefault;
  std::vector<std::pair<TCursor, HCURSOR>> cursors_;  // the program's own
  std::vector<TCustomForm*> forms_;
  TCustomForm* activeForm_ = nullptr;
  TWinControl* activeControl_ = nullptr;
  std::unique_ptr<TFont> hintFont_;
  std::unique_ptr<TFont> menuFont_;
  std::unique_ptr<TFont> iconFont_;
  std::unique_ptr<TStringList> fonts_;  // made when first asked for
};

// ---------------------------------------------------------------------------------------------
// TApplication
// ---------------------------------------------------------------------------------------------

using TExceptionEvent = TClosure<void(TObject* Sender, Exception* E)>;
using TMessageEvent = TClosure<void(tagMSG& Msg, bool& Handled)>;
using TShortCutEvent = TClosure<void(TWMKey& Msg, bool& Handled)>;
using TIdleEvent = TClosure<void(TObject* Sender, bool& Done)>;
using TShowHintEvent = TClosure<void(AnsiString& HintStr, bool& CanShow, THintInfo& HintInfo)>;

class TApplication : public TComponent {
  KESTRUM_CLASS(TApplication, TComponent)

public:
  explicit TApplication(TComponent* owner);
  // Frees the forms (BeforeDestruction first) and the application's window.
  ~TApplication() override;

  void Initialize();
  // Creates a form owned by the application, points reference at it, fires its OnCreate; the
  // first form created becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    T* form = new T(this);
    reference = form;
    formCreated(form);
  }
  // Shows the main form (with ShowMainForm) and runs the message loop until Terminate or the main
  // form closes.
  void Run();
  // Handles every waiting message, then returns.
  void ProcessMessages();
  // Handles one message, or idles (OnIdle, the mouse tracking, a wait for the next message).
  void HandleMessage();
  // Ends the loop (posts WM_QUIT); Terminated once the loop has seen it.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // The exception being handled (inside a catch) goes to OnException, or is shown; EAbort is
  // silent. Raises nothing: an exception of OnException is shown, a failure to show is dropped.
  void HandleException(TObject* sender);
  void ShowException(Exception* e);
  // A message box (MessageBoxW) owned by the active form; the texts are 1251; flags are MB_.
  // Through the modal hook when one is set (Dialogs.h).
  int MessageBox(const AnsiString& text, const AnsiString& caption = AnsiString(), int flags = 0);

  // The application's hidden window: the owner of the forms and dialogs.
  HWND Handle();
  TCustomForm* MainForm() const { return mainForm_; }
  // Whether one of the application's windows is active.
  bool Active() const { return active_; }
  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& value);
  TIcon* Icon() const { return icon_.get(); }
  void SetIcon(TIcon* value);
  AnsiString ExeName() const;
  bool ShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool value) { showMainForm_ = value; }
  // Depth of the modal loops running (ShowModal).
  int ModalLevel() const { return modalLevel_; }

  // ---- hints ----
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& value);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool value);
  TColor HintColor() const { return hintColor_; }
  void SetHintColor(TColor value) { hintColor_ = value; }
  int HintPause() const { return hintPause_; }
  void SetHintPause(int value) { hintPause_ = value; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int value) { hintHidePause_ = value; }
  int HintShortPause() const { return hintShortPause_; }
  void SetHintShortPause(int value) { hintShortPause_ = value; }
  // The class of the hint window (THintWindow or derived); it is one of the application's
  // components.
  TClass HintWindowClass() const { return hintWindowClass_; }
  void SetHintWindowClass(TClass value);
  // Shows the hint of the control under cursorPos (screen) at once.
  void ActivateHint(TPoint cursorPos);
  // Hides the hint and forgets its control until the mouse moves to another one.
  void CancelHint();
  void HideHint();
  // The control the mouse is over (as CM_MOUSEENTER last told).
  TControl* MouseControl() const { return mouseControl_; }

  // ---- events ----
  TExceptionEvent OnException;
  TMessageEvent OnMessage;
  TShortCutEvent OnShortCut;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TIdleEvent OnIdle;
  TNotifyEvent OnHint;
  TShowHintEvent OnShowHint;

  // ---- what the class library's windows call ----
  // The control under the mouse changed to control (null: none of ours).
  void SetMouseControl(TControl* control);
  // A mouse message seen by a control: hint timing and hiding.
  void HintMouseMessage(TControl* control, TPoint screenPos);
  // The application became (in)active.
  void SetActive(bool active);
  // A control is going: every reference to it is dropped.
  void ControlDestroyed(TControl* control);
  // Modal loops: the windows of the application that a modal window disables, and gives back.
  std::vector<HWND> DisableTaskWindows(HWND activeWindow);
  void EnableTaskWindows(const std::vector<HWND>& windows);
  void ModalStarted() { ++modalLevel_; }
  void ModalFinished() { --modalLevel_; }
  // The window a modal box should be owned by (the active form's, or the application's).
  HWND ActiveWindowHandle();

private:
  friend class TCustomForm;
  void formCreated(TCustomForm* form);
  bool processMessage(tagMSG& msg);
  void idle(const tagMSG& msg);
  bool isKeyMsg(tagMSG& msg);
  bool isHintMsg(tagMSG& msg);
  void doMouseIdle();
  void hintTimerExpired();
  void startHintTimer(int kind, int delay);
  void stopHintTimer();
  void ensureHintWindow();
  void showHintFor(TControl* control, TPoint cursorPos);
  void appWndProc(TMessage& message);
  void Notification(TComponent* component, TOperation operation) override;

  HWND handle_ = nullptr;
  TCustomForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool active_ = false;
  bool showMainForm_ = true;
  int modalLevel_ = 0;
  AnsiString title_;
  std::unique_ptr<TIcon> icon_;
  AnsiString hint_;
  bool showHint_ = false;
  TColor hintColor_ = clInfoBk;
  int hintPause_ = 500;
  int hintHidePause_ = 2500;
  int hintShortPause_ = 50;
  TClass hintWindowClass_;
  THintWindow* hintWindow_ = nullptr;
  TControl* hintControl_ = nullptr;   // the control whose hint shows or is awaited
  TRect hintCursorRect_;              // screen rectangle the shown hint stays for
  bool hintActive_ = false;           // a hint window shows
  int hintTimerKind_ = 0;             // 0 none, 1 waiting to show, 2 waiting to hide
  TPoint hintMousePos_;               // where the mouse last was over hintControl_ (screen)
  TControl* mouseControl_ = nullptr;
};

extern TApplication* Application;
extern TScreen* Screen;
