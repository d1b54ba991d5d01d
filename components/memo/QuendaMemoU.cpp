// TQuendaMemoU: construction and destruction, the component check, registration and properties.
#include "components/memo/QuendaMemoU.h"

#include "classlib/visual/Graphics.h"
#include "components/memo/QuendaMemoUnitWindows.h"

void TQuendaMemoU::Publish(TPublisher<TQuendaMemoU>& p) {
  p.Property("BorderStyle", &TQuendaMemoU::BorderStyle, &TQuendaMemoU::SetBorderStyle).Default(bsSingle);
  p.Property("ScrollBars", &TQuendaMemoU::ScrollBars, &TQuendaMemoU::SetScrollBars).Default(ssVertical);
  p.Property("UpdateMode", &TQuendaMemoU::UpdateMode, &TQuendaMemoU::SetUpdateMode).Default(umBackground);
}

TQuendaMemoU::TQuendaMemoU(TComponent* owner)
    : TCustomControl(owner), TqdControlFormatClient(this), formatScheduler_(*this) {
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

TQuendaMemoU::~TQuendaMemoU() { formatScheduler_.EndThread(); }

TQuendaMemoU* TQuendaMemoU::CheckMemo(TComponent* component) {
  if (!component) return nullptr;
  auto* memo = dynamic_cast<TQuendaMemoU*>(component);
  if (!memo) throw Exception("Internal error: component is not a TQuendaMemoU");
  return memo;
}

void TQuendaMemoU::RegisterMemoClasses() { RegisterClasses({TQuendaMemoU::StaticClass()}); }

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
