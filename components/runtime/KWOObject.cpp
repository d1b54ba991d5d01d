/*
 * Finds interfaces on objects and delivers change notifications for the two bases. A nested
 * object's change enters through GetChange and reaches Change, which calls OnChange unless an
 * update is open. One base suspends with a flag, the other with a counter, and EndUpdate can send
 * the notification held back.
 */
#include "components/runtime/KWOObject.h"

bool KWOSupports(TObject* instance, const TGUID& iid, void*& intf) {
  if (!instance) return false;
  void* p = nullptr;
  if (instance->GetInterface(IInterface::IID, p) && p) {
    void* q = nullptr;
    if (static_cast<IInterface*>(p)->QueryInterface(iid, &q) == KWO_S_OK && q) {
      intf = q;
      return true;
    }
  }
  p = nullptr;
  if (instance->GetInterface(iid, p) && p) {
    intf = p;
    return true;
  }
  return false;
}

void TKWOObject::Publish(TPublisher<TKWOObject>&) {}

void TKWOObject::Change() {
  if (!updateLock_ && OnChange) OnChange(this);
}

void TKWOObject::GetChange(TObject*) { Change(); }

AnsiString TKWOObject::GetSetStr() { return AnsiString(); }

void TKWOObject::EndUpdate(bool doChange) {
  updateLock_ = false;
  if (doChange) Change();
}

void TKWOCustomComponent::Publish(TPublisher<TKWOCustomComponent>&) {}

void TKWOCustomComponent::Change() {
  if (!IsUpdating() && OnChange) OnChange(this);
}

void TKWOCustomComponent::GetChange(TObject*) { Change(); }

void TKWOCustomComponent::EndUpdate(bool doChange) {
  // Without the test, a surplus call would wrap the unsigned counter from 0 to 65535.
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0 && doChange) Change();
}
