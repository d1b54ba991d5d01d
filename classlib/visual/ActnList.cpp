/*
 * Carries commands from an action to the controls linked to it, and clicks back from those
 * controls to the action. Each action keeps a list of its links, and each link points back at its
 * one action; registering and unregistering change both sides together. A property setter first
 * passes the new value to the links, then stores it, then calls Change, which notifies the links
 * again. Action lists hold their actions in order and supply the images, and both sides drop their
 * pointers when one of them is destroyed.
 */
#include "classlib/visual/ActnList.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Links
// ---------------------------------------------------------------------------------------------

TBasicActionLink::~TBasicActionLink() {
  // Without this the action would keep a dangling pointer in clients_ and call it on its next
  // change.
  if (action_) action_->UnRegisterChanges(this);
}

// UnRegisterChanges sets action_ to null and RegisterChanges sets it to the new action, so this
// method never writes the field itself. Passing null just leaves the link without an action.
void TBasicActionLink::SetAction(TBasicAction* value) {
  if (action_ == value) return;
  if (action_) action_->UnRegisterChanges(this);
  if (value) value->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* target) {
  if (!action_) return false;
  TBasicAction* action = action_;
  // Set before the call so that the OnExecute handler can ask ActionComponent() which component
  // started it; the guard below clears it once Execute has returned.
  action->SetActionComponent(target);
  const TScopeExit reset([&] {
    // The action may have been freed by its own handler: its links were told (action_ is null).
    if (action_ == action) action->SetActionComponent(nullptr);
  });
  return action->Execute();
}

void TBasicActionLink::Change() {
  if (OnChange) OnChange(action_);
}

TCustomAction* TActionLink::CustomAction() const { return dynamic_cast<TCustomAction*>(Action()); }

// At this level a caption counts as linked as soon as the action is a TCustomAction; the client's
// own value isn't compared. The five tests below work the same way.
bool TActionLink::IsCaptionLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsCheckedLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsEnabledLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsHintLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsImageIndexLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsVisibleLinked() { return CustomAction() != nullptr; }

// ---------------------------------------------------------------------------------------------
// TBasicAction
// ---------------------------------------------------------------------------------------------

void TBasicAction::Publish(TPublisher<TBasicAction>& p) {
  p.Property("OnExecute", &TBasicAction::OnExecute, &TBasicAction::SetOnExecute);
}

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

TBasicAction::~TBasicAction() {
  // Clears the back pointers directly, because UnRegisterChanges would erase from clients_ while
  // this loop walks it.
  for (TBasicActionLink* link : clients_) link->action_ = nullptr;
  clients_.clear();
}

bool TBasicAction::Execute() {
  if (!onExecute_) return false;
  onExecute_(this);
  return true;
}

// The links hear of the new handler while OnExecute() still returns the old one, so a link can
// compare its client's handler with the old value before replacing it.
void TBasicAction::SetOnExecute(const TNotifyEvent& value) {
  if (onExecute_ == value) return;
  // A link may unregister while told (its client goes): walk a copy of the list.
  const std::vector<TBasicActionLink*> links = clients_;
  for (TBasicActionLink* link : links)
    if (std::find(clients_.begin(), clients_.end(), link) != clients_.end()) link->SetOnExecute(value);
  onExecute_ = value;
  Change();
}

// Keeps a link in at most one action's list, and there only once: registering again with the same
// action does nothing, and a link of another action leaves that one first.
void TBasicAction::RegisterChanges(TBasicActionLink* link) {
  if (!link || link->action_ == this) return;
  if (link->action_) link->action_->UnRegisterChanges(link);
  link->action_ = this;
  clients_.push_back(link);
}

// A link that isn't in this action's list is ignored and keeps its action_.
void TBasicAction::UnRegisterChanges(TBasicActionLink* link) {
  auto it = std::find(clients_.begin(), clients_.end(), link);
  if (it == clients_.end()) return;
  clients_.erase(it);
  link->action_ = nullptr;
}

void TBasicAction::Change() {
  // A handler run by link->Change() may unregister links, so the loop walks a copy and looks each
  // link up in clients_ before calling it.
  const std::vector<TBasicActionLink*> links = clients_;
  for (TBasicActionLink* link : links)
    if (std::find(clients_.begin(), clients_.end(), link) != clients_.end()) link->Change();
}

// ---------------------------------------------------------------------------------------------
// TContainedAction
// ---------------------------------------------------------------------------------------------

void TContainedAction::Publish(TPublisher<TContainedAction>&) {}

TContainedAction::TContainedAction(TComponent* owner) : TBasicAction(owner) {}

// The list's destructor depends on this: it deletes the last action until the list is empty, and
// this call is what shortens the list.
TContainedAction::~TContainedAction() { SetActionList(nullptr); }

void TContainedAction::SetActionList(TCustomActionList* value) {
  if (actionList_ == value) return;
  // Later actions move down one place: in a list of three, removing index 1 turns index 2 into
  // index 1.
  if (actionList_) std::erase(actionList_->actions_, this);
  actionList_ = value;
  if (value) value->actions_.push_back(this);
}

void TContainedAction::ReadState(TReader* reader) {
  // Joins before the inherited ReadState runs, so ActionList() is already set during that call.
  if (auto* list = dynamic_cast<TCustomActionList*>(reader->Parent())) SetActionList(list);
  TBasicAction::ReadState(reader);
}

int TContainedAction::Index() const { return actionList_ ? actionList_->IndexOf(this) : -1; }

bool TContainedAction::HasParent() const { return actionList_ != nullptr; }
TComponent* TContainedAction::GetParentComponent() const { return actionList_; }

void TContainedAction::SetParentComponent(TComponent* parent) {
  // A parent that is null or not an action list leaves the current membership unchanged.
  if (auto* list = dynamic_cast<TCustomActionList*>(parent)) SetActionList(list);
}

// ---------------------------------------------------------------------------------------------
// TCustomAction
// ---------------------------------------------------------------------------------------------

void TCustomAction::Publish(TPublisher<TCustomAction>& p) {
  p.Property("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption);
  // The defaults declared here equal the initial field values in the class; change both together.
  p.Property("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked).Default(false);
  p.Property("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled).Default(true);
  p.Property("Hint", &TCustomAction::Hint, &TCustomAction::SetHint);
  p.Property("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).Default(-1);
  p.Property("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible).Default(true);
}

TCustomAction::TCustomAction(TComponent* owner) : TContainedAction(owner) {}

// When disabled, the inherited Execute isn't reached, so OnExecute doesn't run.
bool TCustomAction::Execute() { return enabled_ && TContainedAction::Execute(); }

template <class F>
void TCustomAction::changed(F setter) {
  const std::vector<TBasicActionLink*> links = clients_;
  for (TBasicActionLink* link : links)
    if (std::find(clients_.begin(), clients_.end(), link) != clients_.end())
      if (auto* actionLink = dynamic_cast<TActionLink*>(link)) setter(actionLink);
}

void TCustomAction::SetCaption(const AnsiString& value) {
  if (caption_ == value) return;
  // With the caption going from "Open" to "Save", a link's SetCaption receives "Save" while
  // Caption() still returns "Open"; a client showing "Open" can thus be recognised as still
  // following the action. Storing first would lose that comparison.
  changed([&](TActionLink* link) { link->SetCaption(value); });
  caption_ = value;
  Change();
}

void TCustomAction::SetChecked(bool value) {
  if (checked_ == value) return;
  changed([&](TActionLink* link) { link->SetChecked(value); });
  checked_ = value;
  Change();
}

void TCustomAction::SetEnabled(bool value) {
  if (enabled_ == value) return;
  changed([&](TActionLink* link) { link->SetEnabled(value); });
  enabled_ = value;
  Change();
}

void TCustomAction::SetHint(const AnsiString& value) {
  if (hint_ == value) return;
  changed([&](TActionLink* link) { link->SetHint(value); });
  hint_ = value;
  Change();
}

void TCustomAction::SetImageIndex(int value) {
  if (imageIndex_ == value) return;
  changed([&](TActionLink* link) { link->SetImageIndex(value); });
  imageIndex_ = value;
  Change();
}

void TCustomAction::SetVisible(bool value) {
  if (visible_ == value) return;
  changed([&](TActionLink* link) { link->SetVisible(value); });
  visible_ = value;
  Change();
}

TCustomImageList* TCustomAction::Images() const { return ActionList() ? ActionList()->Images() : nullptr; }

bool TCustomAction::HasImage() const {
  TCustomImageList* images = Images();
  // With three images, indexes 0 to 2 give true; -1 and 3 give false.
  return images && imageIndex_ >= 0 && imageIndex_ < images->Count();
}

// ---------------------------------------------------------------------------------------------
// TCustomActionList
// ---------------------------------------------------------------------------------------------

void TCustomActionList::Publish(TPublisher<TCustomActionList>& p) {
  p.Property("Images", &TCustomActionList::Images, &TCustomActionList::SetImages);
  p.Property("OnChange", &TCustomActionList::OnChange);
}

TCustomActionList::TCustomActionList(TComponent* owner) : TComponent(owner) {}

TCustomActionList::~TCustomActionList() {
  while (!actions_.empty()) delete actions_.back();  // each leaves the list as it goes
  // Withdraws the free notification from the images. The actions are already gone, so none is
  // told.
  SetImages(nullptr);
}

TContainedAction* TCustomActionList::Actions(int index) const {
  // Valid indexes run from 0 to ActionCount() - 1; an empty list throws for every index.
  if (index < 0 || index >= ActionCount()) throw EListError(Format("List index out of bounds (%d)", index));
  return actions_[static_cast<std::size_t>(index)];
}

int TCustomActionList::IndexOf(const TContainedAction* action) const {
  auto it = std::find(actions_.begin(), actions_.end(), action);
  return it == actions_.end() ? -1 : static_cast<int>(it - actions_.begin());
}

void TCustomActionList::SetImages(TCustomImageList* value) {
  if (images_ == value) return;
  if (images_) images_->RemoveFreeNotification(this);
  // Stored before the actions are told, unlike the action's own properties, so that clients
  // reading Images() during Change get the new list.
  images_ = value;
  if (value) value->FreeNotification(this);
  // During destruction neither the actions nor OnChange hear of the change.
  if (ComponentState().Contains(csDestroying)) return;
  const std::vector<TContainedAction*> actions = actions_;
  for (TContainedAction* action : actions)
    if (std::find(actions_.begin(), actions_.end(), action) != actions_.end()) action->Change();
  if (OnChange) OnChange(this);
}

void TCustomActionList::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Walks the live list, so proc must not add or remove actions. Actions owned by a component
  // other than root are left out.
  for (TContainedAction* action : actions_)
    if (action->Owner() == root) proc(action);
}

void TCustomActionList::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == images_) SetImages(nullptr);
  // The actionList_ test leaves actions of other lists alone.
  if (auto* action = dynamic_cast<TContainedAction*>(component); action && action->actionList_ == this)
    action->SetActionList(nullptr);
}
