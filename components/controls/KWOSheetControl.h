// The page machinery under the tab strip and the page control: TKWOCustomSheet, one page, and
// TKWOCustomSheetControl, the container that keeps an ordered list of pages and shows exactly one,
// the active sheet. The container knows nothing of tabs: it decides which page is shown, the order
// of the pages, which pages take part (Include), and the order of the page-change events.
//
// A page change (SetActiveSheet) runs: the veto (DoPageChange); the new page shown, raised and, with
// AutoFocus, its first child focused; the old page's OnAfterShowPage, the old page hidden; the new
// page's OnBeforeShowPage; the active page switched; OnChange; a repaint. A change asked for from
// inside those events runs after the running one has finished. A change inside an update bracket is
// ignored; a vetoed one changes nothing.
//
// The active page never outlives its place in the list: removing or freeing it activates the next
// included page after it (else the one before it); when none becomes active (none left, or the
// successor vetoed) the active page is cleared before the page goes. Removing an inactive page
// activates nothing.
//
// The index of the active page is also kept in an atomic, so that another thread may read it
// (ActiveIndex) while the UI thread changes pages.
#pragma once

#include "components/controls/KWOPanelFill.h"

#include <atomic>
#include <optional>
#include <vector>

class TKWOCustomSheetControl;

// Asked before moving on to the next page; a true Handled stops the move.
using TKWONextPageEvent = TClosure<void(TObject* Sender, bool& Handled)>;

// ---------------------------------------------------------------------------------------------
// TKWOCustomSheet
// ---------------------------------------------------------------------------------------------

class TKWOCustomSheet : public TKWOCustomPanelFill {
  KESTRUM_CLASS(TKWOCustomSheet, TKWOCustomPanelFill)

public:
  // Accepts controls, client-aligned, included, hidden until its container shows it.
  explicit TKWOCustomSheet(TComponent* owner);
  // Leaves its container first.
  ~TKWOCustomSheet() override;

  TKWOCustomSheetControl* SheetControl() const { return sheetControl_; }
  // Leaves the old container (RemovePage), joins the new one asking to be activated (InsertPage).
  void SetSheetControl(TKWOCustomSheetControl* control);

  bool Include() const { return include_; }
  // Outside design mode with a container: a page that comes back repaints the container; the active
  // page leaving hands over to FindNewActiveSheet (possibly none).
  void SetInclude(bool value);

  // The place in the container's list, -1 without one.
  int GetPageIndex() const;
  // The container's MovePage; nothing without a container. A bad index raises EListError.
  void SetPageIndex(int value);

  AnsiString Description() const { return description_; }
  void SetDescription(const AnsiString& value) { description_ = value; }

  TNotifyEvent OnBeforeShowPage;
  TNotifyEvent OnAfterShowPage;
  TKWONextPageEvent OnNextPage;

protected:
  void Loaded() override;
  // Joins the container it was written under.
  void ReadState(TReader* reader) override;
  // The container's theme mode, the opaque state, then the children.
  void DoThemeChanged() override;

private:
  friend class TKWOCustomSheetControl;

  TKWOCustomSheetControl* sheetControl_ = nullptr;
  bool include_ = true;
  AnsiString description_;
};

// ---------------------------------------------------------------------------------------------
// TKWOCustomSheetControl
// ---------------------------------------------------------------------------------------------

using TKWOSheetClass = TClass;

class TKWOCustomSheetControl : public TKWOCustomPanel {
  KESTRUM_CLASS(TKWOCustomSheetControl, TKWOCustomPanel)

public:
  // Does not accept controls itself; AutoFocus and StartFirstPage on.
  explicit TKWOCustomSheetControl(TComponent* owner);
  // The pages are their owner's; they leave the list as they are destroyed.
  ~TKWOCustomSheetControl() override;

  bool AutoFocus() const { return autoFocus_; }
  void SetAutoFocus(bool value) { autoFocus_ = value; }
  bool SaveResources() const { return saveResources_; }
  void SetSaveResources(bool value) { saveResources_ = value; }
  bool StartFirstPage() const { return startFirstPage_; }
  void SetStartFirstPage(bool value) { startFirstPage_ = value; }
  TNotifyEvent OnChange;

  int GetCount() const { return static_cast<int>(pages_.size()); }
  // The page at index; EListError "List index out of bounds (%d)" for a bad one.
  TKWOCustomSheet* GetSheet(int index) const;
  TKWOCustomSheet* ActiveSheet() const { return activeSheet_; }
  // The active page's index, -1 without one (UI thread).
  int GetPageIndex() const;
  // The same, safe to read from any thread.
  int ActiveIndex() const { return activeIndex_.load(std::memory_order_acquire); }
  // -1 leaves no page active; else that page (included or not) is activated. A bad index raises
  // EListError and changes nothing.
  void SetPageIndex(int index);
  // The page change (the top of this file).
  void SetActiveSheet(TKWOCustomSheet* sheet);

  // Appends the page (when new), parents it here and, unless loading, reading or destroying and
  // when asked, activates it.
  void InsertPage(TKWOCustomSheet* sheet, bool activate);
  // Takes the page out (the top of this file for what becomes active).
  void RemovePage(TKWOCustomSheet* sheet);
  // RemovePage, then the page destroyed. FreePages: all pages, last first, in one update bracket.
  void FreePage(TKWOCustomSheet* sheet);
  void FreePages();

  // The neighbour of sheet in page order (only included pages with checkVisible); no wrap-around.
  TKWOCustomSheet* FindNextPage(TKWOCustomSheet* sheet, bool goForward, bool checkVisible) const;
  // The next included page after sheet, else the one before it; none when that is sheet itself.
  TKWOCustomSheet* FindNewActiveSheet(TKWOCustomSheet* sheet) const;
  // The first / last included page activated, if any.
  virtual void FirstPage();
  void LastPage();
  // The active page's OnNextPage may handle it; else the next included page. Nothing without an
  // active page.
  void NextPage();
  void PrevPage();
  // Moves a page inside the list; EListError for a bad index.
  virtual void MovePage(int curIndex, int newIndex);
  // The first included page with that caption / name (case-sensitive) activated.
  void ActivePageByCaption(const AnsiString& caption);
  void ActivePageByName(const AnsiString& name);

  // Whether the page at index takes part (always at design time).
  virtual bool GetVisible(int index) const;
  virtual int GetVisibleCount() const;
  void InitPages() { FirstPage(); }
  // Every inactive page with a window loses it (made again when next needed).
  void CleanResources();
  // A repaint (GetChange(none)).
  void DoChange() { GetChange(nullptr); }

  // The pages in page order, so that a form stores them so.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

  // A component being loaded, read or destroyed: no events, no activation.
  static bool Busy(const TComponent* component);

protected:
  // The veto of a page change; cancel comes in false.
  virtual void DoPageChange(TKWOCustomSheet* sheet, bool& cancel) = 0;
  virtual TKWOSheetClass GetSheetClass() const = 0;
  // Shows a completed page change: a repaint (GetChange(none)); a descendant may repaint less.
  virtual void ShowPageChange() { GetChange(nullptr); }

  void Loaded() override;
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  // Themed: the tab pane drawn over the client area grown by 4.
  void WMEraseBkgnd(TWMEraseBkgnd& message) override;
  // The themed tab pane over the client rectangle grown by 4 on every side.
  void drawPane(HDC dc);

private:
  friend class TKWOCustomSheet;

  int indexOf(const TKWOCustomSheet* sheet) const;
  void checkIndex(int index) const;
  // The page change itself (SetActiveSheet runs it, then any change asked for meanwhile).
  void changeActiveSheet(TKWOCustomSheet* sheet);
  // After the active page or the list changed.
  void syncActiveIndex();
  bool quiet() const;

  bool autoFocus_ = true;
  bool saveResources_ = false;
  bool startFirstPage_ = true;
  TKWOCustomSheet* activeSheet_ = nullptr;
  std::vector<TKWOCustomSheet*> pages_;
  std::atomic<int> activeIndex_{-1};
  // A change asked for while one runs, applied when it ends.
  bool changing_ = false;
  std::optional<TKWOCustomSheet*> pending_;
};
