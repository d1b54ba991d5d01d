// IqdCollapseHandlerU and TqdsCollapseHandlerU: a component a memo names as its collapse handler,
// told through the interface when a memo attaches to it and when the memo detaches.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/TypInfo.h"

class IqdCollapseHandlerU {
public:
  static constexpr TGUID IID{0x2B7E0C91, 0x4D3A, 0x4F62, {0x8C, 0x51, 0x17, 0xA9, 0x3E, 0x60, 0xD2, 0x4B}};
  // The memo (the component whose CollapseHandler this is) takes the handler / lets it go.
  virtual void AttachMemo(TComponent* memo) = 0;
  virtual void DetachMemo(TComponent* memo) = 0;

protected:
  ~IqdCollapseHandlerU() = default;
};

// A collapse handler that keeps the memo attached to it.
class TqdsCollapseHandlerU : public TComponent, public IqdCollapseHandlerU {
  KESTRUM_CLASS(TqdsCollapseHandlerU, TComponent)

public:
  using TComponent::TComponent;

  bool GetInterface(const TGUID& iid, void*& object) override;
  // The memo attached (null when none).
  TComponent* Memo() const { return memo_; }
  void AttachMemo(TComponent* memo) override { memo_ = memo; }
  // Only the memo attached lets go.
  void DetachMemo(TComponent* memo) override {
    if (memo == memo_) memo_ = nullptr;
  }

private:
  TComponent* memo_ = nullptr;
};
