// TqdsCollapseHandlerU: its interface and class information.
#include "components/memo/QdsCollapseHandlerU.h"

// It adds no published properties of its own.
void TqdsCollapseHandlerU::Publish(TPublisher<TqdsCollapseHandlerU>&) {}

bool TqdsCollapseHandlerU::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IqdCollapseHandlerU::IID) {
    // The cast moves the pointer to the interface part; a plain this would address the TComponent
    // part instead.
    object = static_cast<IqdCollapseHandlerU*>(this);
    return true;
  }
  return TComponent::GetInterface(iid, object);
}
