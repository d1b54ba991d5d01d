// A component with a keyword list and a start/stop key list as published sub-objects, for form
// texts that carry their "Strings" and "Keys" (the memo control publishes them the same way).
#pragma once

#include "classlib/core/Streaming.h"
#include "components/memo/KeywordLists.h"

#include <memory>

class TKeyListsHolder : public TComponent {
  KESTRUM_CLASS(TKeyListsHolder, TComponent)

public:
  explicit TKeyListsHolder(TComponent* owner) : TComponent(owner) {}
  TKeywordList* Keywords() const { return keywords_.get(); }
  TStartStopKeyList* StartStopKeys() const { return keys_.get(); }

private:
  std::unique_ptr<TKeywordList> keywords_ = std::make_unique<TKeywordList>();
  std::unique_ptr<TStartStopKeyList> keys_ = std::make_unique<TStartStopKeyList>();
};

inline void TKeyListsHolder::Publish(TPublisher<TKeyListsHolder>& p) {
  p.Property("Keywords", &TKeyListsHolder::Keywords);
  p.Property("StartStopKeys", &TKeyListsHolder::StartStopKeys);
}
