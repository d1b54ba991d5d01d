// The controller base and its change links.
#include "components/graphics/KWOBaseController.h"

#include <algorithm>

TKWOChangeLink::~TKWOChangeLink() {
  if (sender_) sender_->UnRegisterChanges(this);
}

void TKWOChangeLink::Change() {
  if (OnChange) OnChange(sender_);
}

void TKWOBaseController::Publish(TPublisher<TKWOBaseController>& p) {
  p.Property("OnChange", &TKWOBaseController::OnChange);
}

TKWOBaseController::TKWOBaseController(TComponent* owner) : TKWOCustomComponent(owner) {
  TComponentStyle style = ComponentStyle();
  style.Exclude(csInheritable);
  SetComponentStyle(style);
}

TKWOBaseController::~TKWOBaseController() {
  while (!clients_.empty()) UnRegisterChanges(clients_.back());
}

void TKWOBaseController::Change() { NotifyChange(this); }

void TKWOBaseController::NotifyChange(TObject* sender) {
  if (IsUpdating() || ComponentState().Contains(csLoading)) return;
  if (OnChange) OnChange(sender);
  // A handler may register or unregister links (its own or others): the round goes over the links
  // registered when it began, skipping those that have left since.
  const std::vector<TKWOChangeLink*> round = clients_;
  for (TKWOChangeLink* link : round)
    if (std::find(clients_.begin(), clients_.end(), link) != clients_.end()) link->Change();
}

void TKWOBaseController::RegisterChanges(TKWOChangeLink* link) {
  if (!link || link->sender_ == this) return;
  if (link->sender_) link->sender_->UnRegisterChanges(link);
  link->sender_ = this;
  clients_.push_back(link);
}

void TKWOBaseController::UnRegisterChanges(TKWOChangeLink* link) {
  auto it = std::find(clients_.begin(), clients_.end(), link);
  if (it == clients_.end()) return;
  link->sender_ = nullptr;
  clients_.erase(it);
}
