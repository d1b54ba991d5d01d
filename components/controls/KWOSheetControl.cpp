// The sheet and the sheet container.
#include "components/controls/KWOSheetControl.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "components/controls/KWOResWinControl.h"
#include "components/graphics/KWOThemeServicesWindows.h"
#include "components/runtime/KWOControlMessages.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TKWOCustomSheet
// ---------------------------------------------------------------------------------------------

void TKWOCustomSheet::Publish(TPublisher<TKWOCustomSheet>& p) {
  using S = TKWOCustomSheet;
  p.Property("Caption", &S::Caption, &S::SetCaption);
  p.Property("Description", &S::Description, &S::SetDescription);
  // Not stored, because the position follows from the order in which GetChildren hands out the
  // pages.
  p.Property("PageIndex", &S::GetPageIndex, &S::SetPageIndex).Stored(false);
  p.Property("OnBeforeShowPage", &S::OnBeforeShowPage);
  p.Property("OnAfterShowPage", &S::OnAfterShowPage);
}

// A page starts hidden and fills its container; changeActiveSheet is what shows it.
TKWOCustomSheet::TKWOCustomSheet(TComponent* owner) : TKWOCustomPanelFill(owner) {
  TControlStyle style = ControlStyle();
  style << csAcceptsControls << csDoubleClicks << csNoDesignVisible;
  SetControlStyle(style);
  SetAlign(alClient);
  SetVisible(false);
}

TKWOCustomSheet::~TKWOCustomSheet() {
  // Destroying first, so that the container fires no event on this page as it goes.
  Destroying();
  // Leaving goes through RemovePage, so if this was the active page another included one may still
  // take over.
  SetSheetControl(nullptr);
}

// InsertPage is asked to activate, so a page given a container becomes its active page at once,
// unless the container is loading, reading or being destroyed.
void TKWOCustomSheet::SetSheetControl(TKWOCustomSheetControl* control) {
  if (sheetControl_ == control) return;
  if (sheetControl_) sheetControl_->RemovePage(this);
  if (control) control->InsertPage(this, true);
  sheetControl_ = control;
}

// At design time the flag is only stored. Including a page does not activate it, while excluding
// the active one hands over to a neighbour, or to no page at all when no other is included.
void TKWOCustomSheet::SetInclude(bool value) {
  if (include_ == value) return;
  include_ = value;
  if (ComponentState().Contains(csDesigning) || !sheetControl_) return;
  if (value) {
    sheetControl_->DoChange();
  } else if (sheetControl_->ActiveSheet() == this) {
    sheetControl_->SetActiveSheet(sheetControl_->FindNewActiveSheet(this));
  }
}

int TKWOCustomSheet::GetPageIndex() const { return sheetControl_ ? sheetControl_->indexOf(this) : -1; }

// MovePage checks the index, so a value outside the list raises EListError. Without a container
// the call does nothing.
void TKWOCustomSheet::SetPageIndex(int value) {
  if (!sheetControl_) return;
  sheetControl_->MovePage(GetPageIndex(), value);
}

void TKWOCustomSheet::Loaded() {
  TKWOCustomPanelFill::Loaded();
  if (sheetControl_) SetThemeMode(sheetControl_->ThemeMode());
}

// While the container itself is loading or reading, InsertPage only lists the page and does not
// activate it.
void TKWOCustomSheet::ReadState(TReader* reader) {
  TKWOCustomPanelFill::ReadState(reader);
  if (auto* control = dynamic_cast<TKWOCustomSheetControl*>(reader->Parent())) SetSheetControl(control);
}

// The container's mode is taken over before the children are told, so they find the page already
// in its new mode.
void TKWOCustomSheet::DoThemeChanged() {
  if (sheetControl_) SetThemeMode(sheetControl_->ThemeMode());
  CheckOpaqueState();
  NotifyControls(::CMKWOThemeChanged);
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomSheetControl
// ---------------------------------------------------------------------------------------------

void TKWOCustomSheetControl::Publish(TPublisher<TKWOCustomSheetControl>& p) {
  using C = TKWOCustomSheetControl;
  p.Property("SaveResources", &C::SaveResources, &C::SetSaveResources).Default(false);
  p.Property("StartFirstPage", &C::StartFirstPage, &C::SetStartFirstPage).Default(true);
  p.Property("OnChange", &C::OnChange);
}

// Controls belong on the pages, so the container itself stops accepting them.
TKWOCustomSheetControl::TKWOCustomSheetControl(TComponent* owner) : TKWOCustomPanel(owner) {
  TControlStyle style = ControlStyle();
  style >> csAcceptsControls;
  SetControlStyle(style);
}

// Pages are unlinked here, not deleted. With sheetControl_ cleared, a page destroyed later has
// nothing to leave and does not call into a container that is gone.
TKWOCustomSheetControl::~TKWOCustomSheetControl() {
  Destroying();
  // The pages outlive the list when another component owns them.
  for (TKWOCustomSheet* page : pages_) page->sheetControl_ = nullptr;
  pages_.clear();
  activeSheet_ = nullptr;
}

bool TKWOCustomSheetControl::Busy(const TComponent* c) {
  const TComponentState state = c->ComponentState();
  return state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csDestroying);
}

bool TKWOCustomSheetControl::quiet() const { return Busy(this); }

int TKWOCustomSheetControl::indexOf(const TKWOCustomSheet* sheet) const {
  const auto it = std::find(pages_.begin(), pages_.end(), sheet);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void TKWOCustomSheetControl::checkIndex(int index) const {
  if (index < 0 || index >= GetCount()) throw EListError(Format("List index out of bounds (%d)", index));
}

// activeIndex_ is an atomic copy of the active page's position, -1 for none. It depends on
// activeSheet_ and on the order of pages_, so a change to either must be followed by this call:
// with page 2 active, removing page 0 makes it 1.
void TKWOCustomSheetControl::syncActiveIndex() {
  activeIndex_.store(activeSheet_ ? indexOf(activeSheet_) : -1, std::memory_order_release);
}

TKWOCustomSheet* TKWOCustomSheetControl::GetSheet(int index) const {
  checkIndex(index);
  return pages_[index];
}

int TKWOCustomSheetControl::GetPageIndex() const { return activeSheet_ ? indexOf(activeSheet_) : -1; }

// -1 asks for no page; any other index outside the list raises EListError. During loading or
// reading, the current page is passed on as well, which comes down to a GetChange call.
void TKWOCustomSheetControl::SetPageIndex(int index) {
  TKWOCustomSheet* sheet = nullptr;
  if (index != -1) sheet = GetSheet(index);
  if (sheet == activeSheet_ && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csReading))
    return;
  SetActiveSheet(sheet);
}

void TKWOCustomSheetControl::SetActiveSheet(TKWOCustomSheet* sheet) {
  // A handler of the running change asked for another: it follows once this one has finished.
  if (changing_) {
    // There is one slot, so a later request replaces an earlier one. A stored null is a request
    // for no page and differs from an empty pending_.
    pending_ = sheet;
    return;
  }
  changeActiveSheet(sheet);
  while (pending_ && !changing_) {
    TKWOCustomSheet* next = *pending_;
    // Emptied before the change runs, so that its handlers can queue the next request.
    pending_.reset();
    changeActiveSheet(next);
  }
}

// Does the actual switch. Going to no page cannot be vetoed and fires no OnChange; going to a page
// asks DoPageChange first, then shows the new page, hides the old one and only then records the
// new one as active.
void TKWOCustomSheetControl::changeActiveSheet(TKWOCustomSheet* sheet) {
  if (!sheet) {
    TKWOCustomSheet* old = activeSheet_;
    if (old && !old->ComponentState().Contains(csDestroying)) {
      changing_ = true;
      const TScopeExit done([&] { changing_ = false; });
      if (old->OnAfterShowPage) old->OnAfterShowPage(old);
      old->SetVisible(false);
    }
    activeSheet_ = nullptr;
    syncActiveIndex();
    GetChange(nullptr);
    return;
  }
  // A request made inside an update bracket is dropped, not kept for later.
  if (sheet == activeSheet_ || indexOf(sheet) < 0 || IsUpdating()) {
    GetChange(nullptr);
    return;
  }
  {
    changing_ = true;
    // The flag is also cleared on a veto or an exception; left set, it would turn every later
    // request into a pending one.
    const TScopeExit done([&] { changing_ = false; });
    bool cancel = false;
    DoPageChange(sheet, cancel);
    if (cancel) return;
    // The page may have left the list in a veto handler.
    if (indexOf(sheet) < 0) return;
    sheet->DisableAlign();
    // Declared after the changing_ guard and so run before it: the alignment happens while further
    // page requests are still queued.
    const TScopeExit align([&] { sheet->EnableAlign(); });
    // The new page is shown in front before the old one is hidden, so the bare container does not
    // appear in between.
    sheet->SetVisible(true);
    sheet->BringToFront();
    if (!ComponentState().Contains(csDesigning) && autoFocus_ && sheet->CanFocus()) sheet->SelectFirst();
    if (TKWOCustomSheet* old = activeSheet_) {
      if (!old->ComponentState().Contains(csDestroying) && old->OnAfterShowPage) old->OnAfterShowPage(old);
      old->SetVisible(false);
    }
    // Despite its name this fires when the page is already visible and the old one hidden.
    // activeSheet_ still points at the old page here and in OnAfterShowPage.
    if (sheet->OnBeforeShowPage) sheet->OnBeforeShowPage(sheet);
    activeSheet_ = sheet;
    syncActiveIndex();
  }
  // Has to follow the assignment of activeSheet_, as CleanResources spares only that page's
  // window.
  if (saveResources_) CleanResources();
  // changing_ is already false, so a handler that asks for another page switches at once, nested
  // in this call, and ShowPageChange for this switch comes after it.
  if (OnChange && !Busy(sheet)) OnChange(this);
  ShowPageChange();
}

// A page already in the list keeps its place; a new one goes to the end.
void TKWOCustomSheetControl::InsertPage(TKWOCustomSheet* sheet, bool activate) {
  if (indexOf(sheet) < 0) pages_.push_back(sheet);
  sheet->SetParent(this);
  sheet->sheetControl_ = this;
  syncActiveIndex();
  if (activate && !quiet()) SetActiveSheet(sheet);
}

void TKWOCustomSheetControl::RemovePage(TKWOCustomSheet* sheet) {
  const int index = indexOf(sheet);
  if (index < 0) return;
  const bool destroying = ComponentState().Contains(csDestroying);
  // Only the active page hands over; an inactive one simply leaves.
  const bool wasActive = sheet == activeSheet_;
  // Looked up before the erase, because the search starts from the page's own position. With A, B,
  // C and B active, C takes over; if C leaves, it is B.
  TKWOCustomSheet* successor = wasActive ? FindNewActiveSheet(sheet) : nullptr;
  pages_.erase(pages_.begin() + index);
  sheet->sheetControl_ = nullptr;
  // Otherwise SetActiveSheet's loop could be handed a page that has been deleted meanwhile.
  if (pending_ && *pending_ == sheet) pending_.reset();
  syncActiveIndex();
  // activeSheet_ still holds the leaving page, so the normal switch fires its OnAfterShowPage and
  // hides it. During a running change this call only queues the successor, and the block below
  // clears activeSheet_.
  if (successor && !destroying) SetActiveSheet(successor);
  // No successor took over (none left, a veto, an update bracket): the page must not stay active
  // once it has left the list.
  if (activeSheet_ == sheet) {
    if (!sheet->ComponentState().Contains(csDestroying) && !destroying) {
      if (sheet->OnAfterShowPage) sheet->OnAfterShowPage(sheet);
      sheet->SetVisible(false);
    }
    activeSheet_ = nullptr;
    syncActiveIndex();
    if (!destroying) GetChange(nullptr);
  }
}

// Only pages of this container are deleted. RemovePage has cut the link by then, so the page's
// destructor does not come back here.
void TKWOCustomSheetControl::FreePage(TKWOCustomSheet* sheet) {
  if (indexOf(sheet) < 0) return;
  RemovePage(sheet);
  delete sheet;
}

void TKWOCustomSheetControl::FreePages() {
  // Within the bracket changeActiveSheet refuses successors, so no page is shown just to be
  // deleted next.
  BeginUpdate();
  const TScopeExit done([&] { EndUpdate(true); });
  while (!pages_.empty()) FreePage(pages_.back());
}

// The search excludes sheet itself and does not wrap around; a null or unlisted sheet gives null.
TKWOCustomSheet* TKWOCustomSheetControl::FindNextPage(TKWOCustomSheet* sheet, bool goForward,
                                                       bool checkVisible) const {
  const int index = sheet ? indexOf(sheet) : -1;
  if (index < 0) return nullptr;
  const int step = goForward ? 1 : -1;
  for (int i = index + step; i >= 0 && i < GetCount(); i += step)
    if (!checkVisible || pages_[i]->Include()) return pages_[i];
  return nullptr;
}

// Later pages are preferred to earlier ones, and excluded pages are passed over.
TKWOCustomSheet* TKWOCustomSheetControl::FindNewActiveSheet(TKWOCustomSheet* sheet) const {
  if (pages_.empty() || indexOf(sheet) < 0) return nullptr;
  TKWOCustomSheet* next = FindNextPage(sheet, true, true);
  if (!next) next = FindNextPage(sheet, false, true);
  return next == sheet ? nullptr : next;
}

// With no included page the active one stays. Returning straight after SetActiveSheet matters,
// since its handlers may change pages_ and invalidate the loop's iterator; the other loops that
// activate a page do the same.
void TKWOCustomSheetControl::FirstPage() {
  for (TKWOCustomSheet* page : pages_)
    if (page->Include()) {
      SetActiveSheet(page);
      return;
    }
}

void TKWOCustomSheetControl::LastPage() {
  for (auto it = pages_.rbegin(); it != pages_.rend(); ++it)
    if ((*it)->Include()) {
      SetActiveSheet(*it);
      return;
    }
}

// The active page's OnNextPage can take over the step by setting handled; PrevPage has no such
// hook.
void TKWOCustomSheetControl::NextPage() {
  TKWOCustomSheet* active = activeSheet_;
  if (!active) return;
  if (active->OnNextPage) {
    bool handled = false;
    active->OnNextPage(this, handled);
    if (handled) return;
  }
  if (TKWOCustomSheet* next = FindNextPage(active, true, true)) SetActiveSheet(next);
}

void TKWOCustomSheetControl::PrevPage() {
  if (!activeSheet_) return;
  if (TKWOCustomSheet* previous = FindNextPage(activeSheet_, false, true)) SetActiveSheet(previous);
}

// newIndex is the position in the finished list: in A, B, C, D, moving 1 to 3 gives A, C, D, B,
// and 3 to 1 gives A, D, B, C.
void TKWOCustomSheetControl::MovePage(int curIndex, int newIndex) {
  checkIndex(curIndex);
  checkIndex(newIndex);
  TKWOCustomSheet* sheet = pages_[curIndex];
  pages_.erase(pages_.begin() + curIndex);
  pages_.insert(pages_.begin() + newIndex, sheet);
  syncActiveIndex();
}

// Of several included pages with the same caption the first wins; without a match nothing changes.
void TKWOCustomSheetControl::ActivePageByCaption(const AnsiString& caption) {
  for (TKWOCustomSheet* page : pages_)
    if (page->Include() && page->Caption() == caption) {
      SetActiveSheet(page);
      return;
    }
}

void TKWOCustomSheetControl::ActivePageByName(const AnsiString& name) {
  for (TKWOCustomSheet* page : pages_)
    if (page->Include() && page->Name() == name) {
      SetActiveSheet(page);
      return;
    }
}

// At design time every page counts as visible and the index is not checked; at run time a wrong
// index raises EListError.
bool TKWOCustomSheetControl::GetVisible(int index) const {
  if (ComponentState().Contains(csDesigning)) return true;
  return GetSheet(index)->Include();
}

int TKWOCustomSheetControl::GetVisibleCount() const {
  int count = 0;
  for (int i = 0; i < GetCount(); ++i)
    if (GetVisible(i)) ++count;
  return count;
}

// With no active page, every page loses its window.
void TKWOCustomSheetControl::CleanResources() {
  for (TKWOCustomSheet* page : pages_)
    if (page != activeSheet_ && page->HandleAllocated()) KWOFreeResources(page);
}

// Only pages are handed out, in list order, which is how their order survives streaming.
void TKWOCustomSheetControl::GetChildren(const TGetChildProc& proc, TComponent*) {
  for (TKWOCustomSheet* page : pages_) proc(page);
}

void TKWOCustomSheetControl::Loaded() {
  TKWOCustomPanel::Loaded();
  if (ComponentState().Contains(csDesigning)) return;
  // InitPages runs before the clean-up, so that the page active after it keeps its window.
  if (startFirstPage_) InitPages();
  if (saveResources_) CleanResources();
}

void TKWOCustomSheetControl::CreateParams(TCreateParams& params) {
  TKWOCustomPanel::CreateParams(params);
  // Clipping keeps the container from painting over its pages, and without the redraw styles a
  // change of size does not invalidate the whole client area.
  params.Style |= WS_CLIPCHILDREN;
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TKWOCustomSheetControl::drawPane(HDC dc) {
  TRect r = ClientRect();
  // Pushes the pane's edge outside the client area, where it is clipped: a 200 x 100 client is
  // drawn as (-4, -4, 204, 104).
  r.Inflate(4, 4);
  KWOThemeServices()->DrawElement(UseThemeMode(), dc, TThemedElementDetails{teTab, kKWOTabPanePart, 0}, r);
}

void TKWOCustomSheetControl::WMEraseBkgnd(TWMEraseBkgnd& message) {
  if (!IsThemed()) {
    TKWOCustomPanel::WMEraseBkgnd(message);
    return;
  }
  drawPane(message.DC);
  // Nonzero tells Windows that the background is done.
  message.Result = 1;
}

void TKWOCustomSheetControl::Paint() {
  if (IsUpdating()) return;
  const bool themed = IsThemed();
  if (themed && !IsNotOpaque()) drawPane(Canvas()->Handle());
  if (ComponentState().Contains(csDesigning)) {
    if (!themed || Transparent()) TKWOCustomPanel::Paint();
    if (pages_.empty()) {
      PaintDesignFrame();
      Canvas()->TextOut(5, 5, "No Pages available (use Context Menu to add pages).");
    }
    return;
  }
  // At run time an included page normally covers the client area, so the base paints only when
  // there is none; a themed container has its pane instead.
  if (GetVisibleCount() == 0 && !themed) TKWOCustomPanel::Paint();
}
