// The form display.
#include "components/controls/KWOFormDisplay.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Menus.h"
#include "components/controls/KWOResWinControl.h"
#include "components/graphics/KWOCaptionLayout.h"

#include <algorithm>

namespace {

// Shows other forms as borderless child windows inside a bevelled panel, in two ways: a list of
// forms of which at most one is active, and a single form outside the list, held in form_ by
// Execute. SetActiveFormIndex carries out each switch: it asks OnChanging, lets HideForm undo the
// old form's menu, hook and alignment, then restyles, places, hooks and shows the next one. Free
// notifications make Notification drop a form that is destroyed elsewhere. Size and bevel changes
// lead to a new layout of whichever form is shown.
constexpr LONG kChildStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;  // 0x46000000

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKWOCustomFormDisplay
// ---------------------------------------------------------------------------------------------

void TKWOCustomFormDisplay::Publish(TPublisher<TKWOCustomFormDisplay>&) {}

TKWOCustomFormDisplay::TKWOCustomFormDisplay(TComponent* owner) : TKWOCustomBevelPanel(owner) {
  TControlStyle style = ControlStyle();
  style >> csAcceptsControls;
  style << csOpaque;
  SetControlStyle(style);
  Bevel()->BeginUpdate();
  Bevel()->SetMode(bmWindows);
  Bevel()->EndUpdate(false);
}

// ---------------------------------------------------------------------------------------------
// TKWOFormDisplay
// ---------------------------------------------------------------------------------------------

void TKWOFormDisplay::Publish(TPublisher<TKWOFormDisplay>& p) {
  p.Property("FormName", &TKWOFormDisplay::FormName, &TKWOFormDisplay::SetFormName);
  p.Property("HookWindowProc", &TKWOFormDisplay::HookWindowProc, &TKWOFormDisplay::SetHookWindowProc).Default(false);
  p.Property("SaveResources", &TKWOFormDisplay::SaveResources, &TKWOFormDisplay::SetSaveResources).Default(false);
  p.Property("UseResForms", &TKWOFormDisplay::UseResForms, &TKWOFormDisplay::SetUseResForms).Default(false);
  p.Property("AssignColor", &TKWOFormDisplay::AssignColor, &TKWOFormDisplay::SetAssignColor).Default(false);
  p.Property("Position", &TKWOFormDisplay::Position, &TKWOFormDisplay::SetPosition).Default(fdpClient);
  p.Property("AutoFocus", &TKWOFormDisplay::AutoFocus, &TKWOFormDisplay::SetAutoFocus).Default(true);
  p.Property("OnChange", &TKWOFormDisplay::OnChange);
  p.Property("OnChanging", &TKWOFormDisplay::OnChanging);
  p.Property("OnMessage", &TKWOFormDisplay::OnMessage);
  p.Property("Align", &TKWOFormDisplay::Align, &TKWOFormDisplay::SetAlign).Default(alNone);
  p.Property("Color", &TKWOFormDisplay::Color, &TKWOFormDisplay::SetColor).Default(clBtnFace).Idents(ColorIdents);
  p.Property("ParentBackground", &TKWOFormDisplay::ParentBackground, &TKWOFormDisplay::SetParentBackground)
      .Default(false);
  p.Property("ParentColor", &TKWOFormDisplay::ParentColor, &TKWOFormDisplay::SetParentColor).Default(false);
  p.Property("TabStop", &TKWOFormDisplay::TabStop, &TKWOFormDisplay::SetTabStop).Default(false);
  p.Property("Transparent", &TKWOFormDisplay::Transparent, &TKWOFormDisplay::SetTransparent).Default(false);
}

// Set here to agree with the published default of false.
TKWOFormDisplay::TKWOFormDisplay(TComponent* owner) : TKWOCustomFormDisplay(owner) { SetParentBackground(false); }

bool TKWOFormDisplay::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IKWOFormHost::IID) {
    // The cast matters: object is a void*, so it must already hold the address of the IKWOFormHost
    // part.
    object = static_cast<IKWOFormHost*>(this);
    return true;
  }
  return TKWOCustomFormDisplay::GetInterface(iid, object);
}

TKWOFormDisplay::~TKWOFormDisplay() {
  // No form keeps a routine or a parent pointing into the display.
  if (TCustomForm* active = GetActiveForm()) HideForm(active);
  unhook();
  // The members are emptied before the forms are touched, so callbacks from SetVisible or
  // SetParent find no form here.
  std::vector<TCustomForm*> forms = forms_;
  if (form_ && std::find(forms.begin(), forms.end(), form_) == forms.end()) forms.push_back(form_);
  forms_.clear();
  form_ = nullptr;
  for (TCustomForm* form : forms) {
    form->RemoveFreeNotification(this);
    // Forms created by AddFormClass or ExecuteEnh are owned by the display and go with it; others
    // are detached so that they outlive it.
    if (form->Owner() != this && form->Parent() == this) {
      form->SetVisible(false);
      form->SetParent(nullptr);
    }
  }
}

void TKWOFormDisplay::Notification(TComponent* component, TOperation operation) {
  TKWOCustomFormDisplay::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == hooked_) {
    hooked_ = nullptr;
    savedWndProc_ = nullptr;
  }
  if (component == form_) form_ = nullptr;
  auto* form = static_cast<TCustomForm*>(component);
  const auto it = std::find(forms_.begin(), forms_.end(), form);
  if (it == forms_.end()) return;
  const int index = static_cast<int>(it - forms_.begin());
  forms_.erase(it);
  // With form 3 active, losing form 1 makes the active index 2; losing the active form leaves none
  // active.
  if (index == activeFormIndex_) activeFormIndex_ = -1;
  else if (index < activeFormIndex_) --activeFormIndex_;
}

// ---- the list ----

void TKWOFormDisplay::adopt(TCustomForm* form) {
  form->FreeNotification(this);
  // With useResForms_ the class library's parent is left alone; SetActiveFormIndex then makes the
  // window a child through ::SetParent.
  if (!useResForms_) form->SetParent(this);
  form->SetVisible(false);
  form->SetBorderStyle(bsNone);
  form->SetBorderIcons({});
  form->SetPosition(poDefault);
  form->SetTabStop(false);
}

int TKWOFormDisplay::AddFormExt(TCustomForm* form, bool activate) {
  if (!form) return -1;
  const int existing = GetFormIndex(form);
  // A form is listed once; adding it again returns its present place.
  if (existing >= 0) {
    if (activate) SetActiveFormIndex(existing);
    return existing;
  }
  forms_.push_back(form);
  adopt(form);
  const int index = GetCount() - 1;
  // OnChanging may refuse the activation; the form is in the list all the same.
  if (activate) SetActiveFormIndex(index);
  else if (saveResources_) KWOFreeResources(form);
  return index;
}

TCustomForm* TKWOFormDisplay::AddFormClass(TClass formClass, bool activate) {
  if (!formClass || !formClass->Create) return nullptr;
  auto* form = dynamic_cast<TCustomForm*>(formClass->Create(this));
  if (form) AddFormExt(form, activate);
  return form;
}

void TKWOFormDisplay::RemoveForm(TCustomForm* form, bool free) {
  const int index = GetFormIndex(form);
  if (index < 0) return;
  // Also sets the active index to -1, so no neighbour takes over.
  if (index == activeFormIndex_) HideForm(form);
  forms_.erase(forms_.begin() + index);
  if (forms_.empty()) activeFormIndex_ = -1;
  else if (index < activeFormIndex_) --activeFormIndex_;  // the same form stays active
  // Withdrawn before Free, so that Notification is not run for a form already taken out.
  form->RemoveFreeNotification(this);
  if (free) form->Free();
}

void TKWOFormDisplay::MoveForm(TCustomForm* form, int newIndex) {
  const int index = GetFormIndex(form);
  if (index < 0) return;
  newIndex = std::clamp(newIndex, 0, GetCount() - 1);
  if (newIndex == index) return;
  TCustomForm* active = GetActiveForm();
  // Hidden here and activated again after the move, so its activation events run once more.
  if (active) HideForm(active);
  forms_.erase(forms_.begin() + index);
  // newIndex counts in the list after the removal: moving A to 2 in A, B, C, D gives B, C, A, D.
  forms_.insert(forms_.begin() + newIndex, form);
  if (active) SetActiveFormIndex(GetFormIndex(active));
}

void TKWOFormDisplay::SetActiveForm(TCustomForm* form) {
  const int index = GetFormIndex(form);
  // A null or unlisted form is ignored; SetActiveFormIndex(-1) is the way to show none.
  if (index >= 0) SetActiveFormIndex(index);
}

TCustomForm* TKWOFormDisplay::FindNextForm(TCustomForm* form, bool forward) {
  const int count = GetCount();
  if (count == 0) return nullptr;
  int index = GetFormIndex(form);
  if (index < 0) return forward ? forms_.front() : forms_.back();
  if (count == 1) return nullptr;
  // Wraps round: with 3 forms, forward from 2 gives 3 % 3 = 0 and backward from 0 gives (0 + 2) %
  // 3 = 2.
  index = (index + (forward ? 1 : count - 1)) % count;
  return forms_[static_cast<std::size_t>(index)];
}

TCustomForm* TKWOFormDisplay::GetForms(int index) const {
  return index >= 0 && index < GetCount() ? forms_[static_cast<std::size_t>(index)] : nullptr;
}

int TKWOFormDisplay::GetFormIndex(TCustomForm* form) const {
  const auto it = std::find(forms_.begin(), forms_.end(), form);
  return form && it != forms_.end() ? static_cast<int>(it - forms_.begin()) : -1;
}

void TKWOFormDisplay::SetActiveFormIndex(int index) {
  // -1 is allowed and means no active form; other indexes outside the list are ignored.
  if (index == activeFormIndex_ || index < -1 || index >= GetCount()) return;
  TCustomForm* next = GetForms(index);
  // OnChanging is asked before anything changes, so a refusal leaves the old form shown. For index
  // -1 it gets a null form.
  if (OnChanging) {
    bool allow = true;
    OnChanging(this, next, allow);
    if (!allow) return;
  }
  if (TCustomForm* old = GetActiveForm()) HideForm(old);
  // Stored after HideForm, which only acts on the active form and resets the index to -1.
  activeFormIndex_ = index;
  if (!next) return;
  mergeMenu(next, true);
  HWND window = next->Handle();
  // kChildStyle has no WS_VISIBLE; SetVisible(true) below shows the form.
  SetWindowLongPtrW(window, GWL_STYLE, kChildStyle);
  SetWindowLongPtrW(window, GWL_EXSTYLE, 0);
  if (GetParent(window) != Handle()) ::SetParent(window, Handle());
  if (position_ == fdpClient) {
    next->SetAlign(alClient);
  } else {
    next->SetAlign(alNone);
    place(next);
  }
  if (assignColor_) next->SetColor(Color());
  if (hookWindowProc_) {
    // Hooked before the form is shown, so OnMessage also gets the messages of showing it.
    hooked_ = next;
    savedWndProc_ = next->WindowProc;
    next->WindowProc = TWndMethod(this, &TKWOFormDisplay::NewWndProc);
  }
  next->SetVisible(true);
  // Comes after SetVisible, as a hidden form cannot take the focus.
  if (autoFocus_ && next->CanFocus()) next->SetFocus();
  if (next->OnActivate) next->OnActivate(next);
  if (OnChange) OnChange(this);
}

void TKWOFormDisplay::mergeMenu(TCustomForm* form, bool merge) {
  TCustomForm* host = GetParentForm();
  if (!host || host == form || !host->Menu() || !form->Menu()) return;
  if (merge) host->Menu()->Merge(form->Menu());
  else host->Menu()->Unmerge(form->Menu());
}

void TKWOFormDisplay::place(TCustomForm* form) {
  const TRect client(0, 0, form->ClientWidth(), form->ClientHeight());
  TRect r;
  // The cast needs both enumerations to use the same values for the same places. fdpClient does
  // not come here: SetActiveFormIndex and AlignControls test for it first.
  KWOAlignRect(static_cast<TKWOAlignment>(position_), client, BeveledRect(), r);
  form->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TKWOFormDisplay::unhook() {
  if (!hooked_) return;
  hooked_->WindowProc = savedWndProc_;
  hooked_ = nullptr;
  savedWndProc_ = nullptr;
}

void TKWOFormDisplay::HideForm(TCustomForm* form) {
  if (!form || form != GetActiveForm()) return;
  if (form->OnDeactivate) form->OnDeactivate(form);
  // Unhooked before hiding, so OnMessage does not get the messages of hiding it.
  if (form == hooked_) unhook();
  mergeMenu(form, false);
  form->SetAlign(alNone);
  form->SetVisible(false);  // OnHide
  if (saveResources_) KWOFreeResources(form);
  activeFormIndex_ = -1;
}

void TKWOFormDisplay::NewWndProc(TMessage& message) {
  TCustomForm* form = hooked_;
  if (!form) return;
  // The handler sees the message first and may change it, but the form receives it afterwards in
  // either case.
  if (OnMessage) OnMessage(form, message);
  if (message.Msg == WM_LBUTTONDOWN && !form->Focused() && form->CanFocus()) form->SetFocus();
  // OnMessage may have hidden the form, which empties savedWndProc_ through unhook; the local form
  // pointer still lets the message be delivered.
  if (savedWndProc_) savedWndProc_(message);
  else form->WndProc(message);
}

// ---- one form outside the list ----

bool TKWOFormDisplay::Execute(TCustomForm* form) {
  if (!form) throw Exception("TKWOFormDisplay: Form not instanced!");
  // Executing the same form again keeps it; a different one unloads the old form, which frees it
  // unless it is listed.
  if (form_ && form_ != form) UnLoad();
  if (ComponentState().Contains(csDestroying)) return false;
  form_ = form;
  form->FreeNotification(this);
  if (!useResForms_) form->SetParent(this);
  form->SetBorderStyle(bsNone);
  HWND window = form->Handle();
  SetWindowLongPtrW(window, GWL_STYLE, kChildStyle);
  SetWindowLongPtrW(window, GWL_EXSTYLE, 0);
  if (GetParent(window) != Handle()) ::SetParent(window, Handle());
  // position_ plays no part here: the form fills the area inside the bevel.
  const TRect r = BeveledRect();
  form->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  formName_ = form->Name();
  form->SetVisible(true);
  if (form->CanFocus()) form->SetFocus();
  return form->Visible();
}

TCustomForm* TKWOFormDisplay::ExecuteEnh(TClass formClass) {
  if (!formClass || !formClass->Create) return nullptr;
  auto* form = dynamic_cast<TCustomForm*>(formClass->Create(this));
  if (form) Execute(form);
  return form;
}

void TKWOFormDisplay::SetFormName(const AnsiString& name) {
  // While form data is being read the name is only stored; no form is searched for.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) {
    formName_ = name;
    return;
  }
  if (name.IsEmpty()) {
    UnLoad();
    formName_ = name;
    return;
  }
  for (int i = 0; Screen && i < Screen->FormCount(); ++i) {
    TCustomForm* form = Screen->Forms(i);
    // The form that holds the display is skipped, as it cannot be placed inside itself.
    if (SameText(form->Name(), name) && form != GetParentForm()) {
      // Execute stores the form's own spelling of the name, which may differ in case. Without a
      // match formName_ stays as it was.
      Execute(form);
      return;
    }
  }
}

// Lets go of the form without freeing it; UnLoad is the one that frees.
void TKWOFormDisplay::Hide() {
  if (!form_) return;
  form_->SetAlign(alNone);
  form_->SetVisible(false);
  if (saveResources_) KWOFreeResources(form_);
  form_->RemoveFreeNotification(this);
  form_ = nullptr;
  formName_ = AnsiString();
}

void TKWOFormDisplay::UnLoad() {
  // Copied first because Hide clears form_. A listed form is not freed, since the list still
  // refers to it.
  TCustomForm* form = form_;
  Hide();
  if (form && GetFormIndex(form) < 0) form->Free();
}

// ---- settings and layout ----

void TKWOFormDisplay::SetPosition(TKWOFormDisplayPosition value) {
  if (position_ == value) return;
  position_ = value;
  if (TCustomForm* active = GetActiveForm()) active->SetAlign(value == fdpClient ? alClient : alNone);
  Realign();
}

void TKWOFormDisplay::AlignControls(TControl* control, TRect& rect) {
  TKWOCustomFormDisplay::AlignControls(control, rect);
  TCustomForm* active = GetActiveForm();
  if (ComponentState().Contains(csDesigning) || position_ == fdpClient || !active) return;
  // SetBounds in place() would ask for another alignment, so alignment is held off meanwhile.
  DisableAlign();
  place(active);
  EnableAlign();
  active->Perform(::CMKWOBackChanged);
}

void TKWOFormDisplay::Resize() {
  TKWOCustomFormDisplay::Resize();
  if (GetActiveForm()) {
    Realign();
  } else if (form_ && form_->Visible()) {
    // Execute gives its form no alignment, so the bounds are set by hand.
    const TRect r = BeveledRect();
    form_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  }
}

void TKWOFormDisplay::GetChange(TObject* sender) {
  TKWOCustomFormDisplay::GetChange(sender);
  if (ComponentState().Contains(csDestroying) || !HandleAllocated()) return;
  if (GetActiveForm()) Realign();
}

void TKWOFormDisplay::DoThemeChanged() {
  TKWOCustomFormDisplay::DoThemeChanged();
  const TComponentState state = ComponentState();
  TCustomForm* active = GetActiveForm();
  if (!Showing() || state.Contains(csLoading) || state.Contains(csReading) || !active) return;
  for (int i = 0; i < active->ControlCount(); ++i) {
    TControl* child = active->Controls(i);
    // Windows sends WM_THEMECHANGED to windows only, so child controls without one are told here.
    if (!dynamic_cast<TWinControl*>(child)) child->Perform(WM_THEMECHANGED);
  }
}

void TKWOFormDisplay::WMSetFocus(TWMSetFocus& message) {
  TKWOCustomFormDisplay::WMSetFocus(message);
  TCustomForm* active = GetActiveForm();
  // Passes the focus on, so that tabbing to the display lands in the active form.
  if (TabStop() && active && autoFocus_ && active->CanFocus()) active->SetFocus();
}
