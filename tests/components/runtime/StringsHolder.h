// A component with a wide string list and a wide string array as published sub-objects, for
// form files that carry their "Strings".
#pragma once

#include "classlib/core/Streaming.h"
#include "components/runtime/KWOWideStrings.h"

class TKWOStringsHolder : public TComponent {
  KESTRUM_CLASS(TKWOStringsHolder, TComponent)

public:
  explicit TKWOStringsHolder(TComponent* owner) : TComponent(owner) {}
  ~TKWOStringsHolder() override {
    delete lines_;
    delete items_;
  }
  TKWOWideStringList* Lines() const { return lines_; }
  TKWOWideStringArray* Items() const { return items_; }

private:
  TKWOWideStringList* lines_ = new TKWOWideStringList();
  TKWOWideStringArray* items_ = new TKWOWideStringArray();
};

inline void TKWOStringsHolder::Publish(TPublisher<TKWOStringsHolder>& p) {
  p.Property("Lines", &TKWOStringsHolder::Lines);
  p.Property("Items", &TKWOStringsHolder::Items);
}
