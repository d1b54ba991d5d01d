// The controller base: a non-visual component that other objects subscribe to through change
// links (TKWOChangeLink). After its own OnChange it tells every registered link, in the order
// they were registered. The containers of lists and the style manager derive from it.
//
// A link belongs to its subscriber and may die before or after its controller: either side's end
// detaches it, so neither keeps a dangling reference. A link is registered with at most one
// controller at a time, and at most once: registering it again with the same controller changes
// nothing, and registering it with another one takes it from the first.
#pragma once

#include "components/runtime/KWOObject.h"

#include <vector>

class TKWOBaseController;

// The subscriber's end of a controller.
class TKWOChangeLink : public TObject {
public:
  TKWOChangeLink() = default;
  // Unregisters the link from its controller when it still has one.
  ~TKWOChangeLink() override;

  // The controller the link is registered with (null when none).
  TKWOBaseController* Sender() const { return sender_; }
  // Calls OnChange, when assigned, with the controller as the sender.
  virtual void Change();

  TNotifyEvent OnChange;

private:
  friend class TKWOBaseController;
  TKWOBaseController* sender_ = nullptr;
};

class TKWOBaseController : public TKWOCustomComponent {
  KESTRUM_CLASS(TKWOBaseController, TKWOCustomComponent)

public:
  // Not inheritable; no links.
  explicit TKWOBaseController(TComponent* owner);
  // Detaches every link still registered (last first); the links themselves live on.
  ~TKWOBaseController() override;

  // Nothing while updating or loading; otherwise OnChange, then Change of each link in
  // registration order. A link that leaves during the round is not called after it left.
  void Change() override;

  // Null is ignored; a link already registered here stays where it is; a link registered with
  // another controller leaves that one first.
  void RegisterChanges(TKWOChangeLink* link);
  // Removes the link and clears its Sender; nothing when it is not registered here.
  void UnRegisterChanges(TKWOChangeLink* link);

  int LinkCount() const { return static_cast<int>(clients_.size()); }
  TKWOChangeLink* Links(int index) const { return clients_.at(static_cast<std::size_t>(index)); }

protected:
  // What Change does, with sender in place of the controller for OnChange (the links always
  // name the controller).
  void NotifyChange(TObject* sender);

private:
  std::vector<TKWOChangeLink*> clients_;
};
