// The page control: a tab strip whose tabs are its pages, TKWOTabSheet.
//
// Every page change (a tab click, the arrow keys, the wheel, an accelerator, SetActivePage,
// SetActivePageIndex, NextTab, PrevTab, a page hidden or closed) runs: OnChangingEx, or else
// OnChanging (the veto); the new tab scrolled into view; then the sheet container's change (new page
// shown, old page's OnAfterShowPage, old page hidden, new page's OnBeforeShowPage, active page
// switched, OnChange, repaint). While loading neither the vetoes nor OnChange fire.
//
// The close button closes the current page: destroyed with FreeClosedPages, else only hidden.
//
// Docking (DockSite): a control docked here gets a sheet of its own, owned by the page control, its
// tab captioned with the control's Name and later with its text up to the first line break, shown
// while the control is visible; the control fills the sheet. A press on such a tab and a move of 5
// pixels (or a double click) drags the control out. A control undocked leaves its sheet, which is
// freed; when that sheet was the active one the page after it (else before it) becomes active. A
// control whose dock elsewhere fails stays on its sheet, filling it as before.
#pragma once

#include "components/controls/KWOTabControl.h"

class TKWOPageControl;

// ---------------------------------------------------------------------------------------------
// TKWOTabSheet
// ---------------------------------------------------------------------------------------------

class TKWOTabSheet : public TKWOCustomSheet {
  KESTRUM_CLASS(TKWOTabSheet, TKWOCustomSheet)

public:
  explicit TKWOTabSheet(TComponent* owner);

  TKWOPageControl* PageControl() const;
  // Moves the sheet between page controls.
  void SetPageControl(TKWOPageControl* control);
  bool TabVisible() const { return Include(); }
  // Hiding the active page activates the next shown page after it, else the one before it, else
  // none (through the whole change with its vetoes); showing a page repaints the strip.
  void SetTabVisible(bool value) { SetInclude(value); }
  bool GetTabVisible() const { return Include(); }
  bool TabEnabled() const { return tabEnabled_; }
  // Enables or disables every control on the sheet, then repaints the strip.
  void SetTabEnabled(bool value);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int value);

protected:
  void Paint() override;
  void AdjustClientRect(TRect& rect) override;
  void CMTextChanged(TMessage& message) override;
  void CMColorChanged(TMessage& message) override;

private:
  bool tabEnabled_ = true;
  int borderWidth_ = 0;
};

// ---------------------------------------------------------------------------------------------
// TKWOPageControl
// ---------------------------------------------------------------------------------------------

// The veto of a page change, with the page about to become active.
using TKWOPageChangeEvent = TClosure<void(TObject* Sender, TKWOTabSheet* NewPage, bool& Cancel)>;
// The veto of closing a page.
using TKWOPageCloseEvent = TClosure<void(TObject* Sender, TKWOTabSheet* Page, bool& Cancel)>;

class TKWOPageControl : public TKWOCustomTabControl {
  KESTRUM_CLASS(TKWOPageControl, TKWOCustomTabControl)

public:
  // FreeClosedPages on.
  explicit TKWOPageControl(TComponent* owner);

  TKWOTabSheet* GetActivePage() const { return static_cast<TKWOTabSheet*>(ActiveSheet()); }
  void SetActivePage(TKWOTabSheet* page) { SetActiveSheet(page); }
  // The active page's index, -1 without one; safe to read from any thread.
  int GetActivePageIndex() const { return ActiveIndex(); }
  // -1 leaves no page active; a hidden page may be activated. A bad index raises EListError "List
  // index out of bounds (%d)" and changes nothing.
  void SetActivePageIndex(int index) { SetTabIndex(index); }
  // EListError for a bad index.
  TKWOTabSheet* GetPage(int index) const { return static_cast<TKWOTabSheet*>(GetSheet(index)); }
  int PageCount() const { return GetCount(); }

  bool FreeClosedPages() const { return freeClosedPages_; }
  void SetFreeClosedPages(bool value) { freeClosedPages_ = value; }
  TKWOTabSheet* DefaultPage() const { return defaultPage_; }
  void SetDefaultPage(TKWOTabSheet* value) { defaultPage_ = value; }

  TKWOPageChangeEvent OnChangingEx;
  TKWOPageCloseEvent OnPageClose;

  // A new page owned by this control's owner, attached and made active.
  TKWOTabSheet* AddPage();
  // The page at index detached and destroyed.
  void RemovePage(int index);
  using TKWOCustomTabControl::RemovePage;
  // The page whose tab is at the point, none elsewhere.
  TKWOTabSheet* PageAt(int x, int y) const;
  // The control docked here that stands on page (its first control), or none.
  TControl* DockedClientOf(TKWOTabSheet* page) const;

  // Accepted: the dock rectangle is the whole window.
  void DockOver(TDragDockObject* source, int x, int y, TDragState state, bool& accept) override;
  // A control docked here already cannot dock again.
  void GetSiteInfo(TControl* client, TRect& influenceRect, TPoint mousePos, bool& canDock) override;

  int GetTabCount() override { return GetCount(); }
  int GetTabIndex() override { return GetPageIndex(); }
  AnsiString GetTabText(int index) override { return GetSheet(index)->Caption(); }
  bool GetTabEnabled(int index) override { return GetPage(index)->TabEnabled(); }
  TColor GetTabColor(int index) override;
  TComponent* GetTabMenuPopupComponent() override { return ActiveSheet(); }
  void SetTabIndex(int index) override { SetPageIndex(index); }
  bool NextTab() override;
  bool PrevTab() override;
  // OnPageClose may veto; then the page is freed (FreeClosedPages) or hidden.
  void DoPageClose(int index) override;
  void MovePage(int curIndex, int newIndex) override;

protected:
  void DoPageChange(TKWOCustomSheet* sheet, bool& cancel) override;
  TKWOSheetClass GetSheetClass() const override { return TKWOTabSheet::StaticClass(); }
  void Notification(TComponent* component, TOperation operation) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseExit() override;
  void DoAddDockClient(TControl* client, const TRect& rect) override;
  void DoRemoveDockClient(TControl* client) override;
  void RestoreDockClient(TControl* client) override;
  void CMDockClient(TMessage& message) override;
  void CMUnDockClient(TMessage& message) override;
  void CMDockNotification(TMessage& message) override;

private:
  bool moveTo(TKWOCustomSheet* page);
  // Clears what CM_UNDOCKCLIENT marked.
  void forgetUndock();

  bool freeClosedPages_ = true;
  TKWOTabSheet* defaultPage_ = nullptr;
  TKWOTabSheet* newDockSheet_ = nullptr;  // the sheet made for a control being docked
  TKWOTabSheet* undockSheet_ = nullptr;   // the sheet of the control being undocked
  TControl* undockClient_ = nullptr;      // that control (compared, never called)
  TAlign undockAlign_ = alNone;           // its Align before it left
  bool dragPending_ = false;              // a press on a docked control's tab may start its drag
  TPoint dragStart_;
};
