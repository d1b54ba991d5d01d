// TQuendaMemoU: construction and destruction, the component check, registration and properties.
#include "components/memo/QuendaMemoU.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/visual/Graphics.h"
#include "components/memo/QuendaMemoUnitWindows.h"

#include <algorithm>

void TQuendaMemoU::Publish(TPublisher<TQuendaMemoU>& p) {
  p.Property("BorderStyle", &TQuendaMemoU::BorderStyle, &TQuendaMemoU::SetBorderStyle).Default(bsSingle);
  p.Property("ScrollBars", &TQuendaMemoU::ScrollBars, &TQuendaMemoU::SetScrollBars).Default(ssVertical);
  p.Property("UpdateMode", &TQuendaMemoU::UpdateMode, &TQuendaMemoU::SetUpdateMode).Default(umBackground);
  p.Property("AltFont", &TQuendaMemoU::AltFont, &TQuendaMemoU::SetAltFont);
  p.Property("BackgroundBmp", &TQuendaMemoU::BackgroundBmp, &TQuendaMemoU::SetBackgroundBmp);
  p.Property("EndOfTextMark", &TQuendaMemoU::EndOfTextMark, &TQuendaMemoU::SetEndOfTextMark);
  p.Property("RightLinePen", &TQuendaMemoU::RightLinePen, &TQuendaMemoU::SetRightLinePen);
  p.Property("SpecUnderline", &TQuendaMemoU::SpecUnderline, &TQuendaMemoU::SetSpecUnderline);
}

TQuendaMemoU::TQuendaMemoU(TComponent* owner)
    : TCustomControl(owner), TqdControlFormatClient(this), formatScheduler_(*this),
      endOfTextMark_(std::make_unique<TPen>()), rightLinePen_(std::make_unique<TPen>()),
      specUnderline_(std::make_unique<TPen>()), altFont_(std::make_unique<TFont>()),
      backgroundBmp_(std::make_unique<TPicture>()) {
  endOfTextMark_->SetColor(clRed);
  rightLinePen_->SetColor(clGray);
  rightLinePen_->SetStyle(psDot);
  specUnderline_->SetColor(clRed);
  const TNotifyEvent changed(this, &TQuendaMemoU::drawingChanged);
  for (TGraphicsObject* object : std::initializer_list<TGraphicsObject*>{endOfTextMark_.get(), rightLinePen_.get(),
                                                                         specUnderline_.get(), altFont_.get()})
    object->OnChange = changed;
  backgroundBmp_->OnChange = changed;
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csReplicatable});
  QdStartMemoUnit();
  SetCursor(crIBeam);
  SetParentColor(false);
  SetParentFont(false);
  Font()->SetName("Arial");
  SetColor(clWindow);
  SetBounds(Left(), Top(), 100, 60);
  SetTabStop(true);
}

TQuendaMemoU::~TQuendaMemoU() {
  for (bool* destroyed : messageFrames_) *destroyed = true;
  formatScheduler_.EndThread();
}

TQuendaMemoU* TQuendaMemoU::CheckMemo(TComponent* component) {
  if (!component) return nullptr;
  auto* memo = dynamic_cast<TQuendaMemoU*>(component);
  if (!memo) throw Exception("Internal error: component is not a TQuendaMemoU");
  return memo;
}

void TQuendaMemoU::RegisterMemoClasses() { RegisterClasses({TQuendaMemoU::StaticClass()}); }

void TQuendaMemoU::SubscribeMessages(IqdsNotify* subscriber) {
  if (subscriber &&
      std::find(messageSubscribers_.begin(), messageSubscribers_.end(), subscriber) == messageSubscribers_.end())
    messageSubscribers_.push_back(subscriber);
}

void TQuendaMemoU::UnsubscribeMessages(IqdsNotify* subscriber) {
  std::replace(messageSubscribers_.begin(), messageSubscribers_.end(), subscriber, static_cast<IqdsNotify*>(nullptr));
}

void TQuendaMemoU::WndProc(TMessage& message) {
  // Handlers may destroy the memo: after each step that runs outside code, only this frame's own
  // flag says whether the memo is still there.
  bool destroyed = false;
  messageFrames_.push_back(&destroyed);
  const TScopeExit leave([&] {
    if (!destroyed) messageFrames_.pop_back();
  });
  currentMessage_ = message;
  notifyMessageSubscribers(qdeMessage, destroyed);
  if (destroyed || currentMessage_.Result == qdKeepMessage) return;
  TCustomControl::WndProc(message);
  if (destroyed) return;
  currentMessage_ = message;
  notifyMessageSubscribers(qdeAfterMessage, destroyed);
}

void TQuendaMemoU::notifyMessageSubscribers(TqdEvent event, const bool& destroyed) {
  if (messageSubscribers_.empty()) return;
  // Those who left meanwhile are dropped once no notification runs (a subscriber may send the memo
  // messages of its own, which notify again).
  ++notifying_;
  const TScopeExit leave([&] {
    if (!destroyed && --notifying_ == 0) std::erase(messageSubscribers_, nullptr);
  });
  for (std::size_t i = 0; i < messageSubscribers_.size() && !destroyed; ++i)
    if (IqdsNotify* subscriber = messageSubscribers_[i]) subscriber->Notify(this, TqdEvents{event});
}

void TQuendaMemoU::drawingChanged(TObject*) { Invalidate(); }

void TQuendaMemoU::SetBorderStyle(TBorderStyle value) {
  if (value == borderStyle_) return;
  borderStyle_ = value;
  RecreateWnd();
}

void TQuendaMemoU::SetScrollBars(TScrollStyle value) {
  if (value == scrollBars_) return;
  scrollBars_ = value;
  RecreateWnd();
}
