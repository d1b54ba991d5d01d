// The 3D and Fx caption settings (KWO3DCaption.h).
#include "components/graphics/KWO3DCaption.h"

namespace {

// Runs set inside one update of the object and notifies once when it reports a change; an update the
// caller has open stays open (the object's update is one flag, not a counter).
template <class Set>
void inOneUpdate(TKWOObject* object, Set&& set) {
  // BeginUpdate only sets a flag, so whether the caller already had an update open must be read
  // first. Afterwards IsUpdating would be true either way.
  const bool outer = object->IsUpdating();
  object->BeginUpdate();
  const bool changed = set();
  // Inside a caller's update the result of set is dropped. Closing here would end that update
  // early, so the caller's own EndUpdate has to report the change.
  if (!outer) object->EndUpdate(changed);
}

// Assign notifies once whatever it copied, as every sub-object's Assign does.
template <class Set>
void assignInOneUpdate(TKWOObject* object, Set&& set) {
  inOneUpdate(object, [&] {
    set();
    return true;
  });
}

}  // namespace

// ---- TKWO3DCaption ----

void TKWO3DCaption::Publish(TPublisher<TKWO3DCaption>& p) {
  p.Property("DisabledStyle", &TKWO3DCaption::DisabledStyle, &TKWO3DCaption::SetDisabledStyle).Default(dsAuto);
  // Light and shadow share one getter and setter, told apart by the last argument. The defaults
  // repeat the field initialisers in the header, and the two must be kept equal.
  p.Property("LightDepth", &TKWO3DCaption::GetDepth, &TKWO3DCaption::SetDepth, 0).Default(1);
  p.Property("ShadowDepth", &TKWO3DCaption::GetDepth, &TKWO3DCaption::SetDepth, 1).Default(1);
  p.Property("LightColor", &TKWO3DCaption::GetColor, &TKWO3DCaption::SetColor, 0)
      .Default(clBtnHighlight)
      .Idents(ColorIdents);
  p.Property("ShadowColor", &TKWO3DCaption::GetColor, &TKWO3DCaption::SetColor, 1)
      .Default(clBtnShadow)
      .Idents(ColorIdents);
  p.Property("Style", &TKWO3DCaption::Style, &TKWO3DCaption::SetStyle).Default(tdNone);
  p.Property("Orientation", &TKWO3DCaption::Orientation, &TKWO3DCaption::SetOrientation).Default(toTopLeft);
  p.Property("Tracing", &TKWO3DCaption::Tracing, &TKWO3DCaption::SetTracing).Default(0);
}

TKWO3DCaption::TKWO3DCaption(TPersistent* owner) : TKWOObject(owner) {}

void TKWO3DCaption::Assign(TPersistent* source) {
  // A null source fails the cast as well and takes the inherited path.
  auto* other = dynamic_cast<TKWO3DCaption*>(source);
  if (!other) {
    TKWOObject::Assign(source);
    return;
  }
  assignInOneUpdate(this, [&] { copyFrom(*other); });
}

void TKWO3DCaption::copyFrom(const TKWO3DCaption& other) {
  disabledStyle_ = other.disabledStyle_;
  lightDepth_ = other.lightDepth_;
  shadowDepth_ = other.shadowDepth_;
  lightColor_ = other.lightColor_;
  shadowColor_ = other.shadowColor_;
  style_ = other.style_;
  orientation_ = other.orientation_;
  tracing_ = other.tracing_;
}

AnsiString TKWO3DCaption::GetSetStr() {
  const AnsiString name = GetEnumName(KestrumEnumTypeInfo(static_cast<TKWOThreeDStyle*>(nullptr)), style_);
  // Strings count from 1, so position 3 skips the two-letter prefix. The count passed is longer
  // than what remains, and SubString stops at the end of the name.
  return "{" + name.SubString(3, name.Length()) + "}";
}

void TKWO3DCaption::SetDisabledStyle(TKWODisabledStyle value) {
  if (value == disabledStyle_) return;
  disabledStyle_ = value;
  Change();
}

void TKWO3DCaption::SetDepth(int index, std::uint8_t value) {
  // Any index other than 0 selects the shadow. The reference makes the comparison and the store
  // use the same field.
  std::uint8_t& depth = index == 0 ? lightDepth_ : shadowDepth_;
  if (value == depth) return;
  depth = value;
  Change();
}

void TKWO3DCaption::SetColor(int index, TColor value) {
  TColor& color = index == 0 ? lightColor_ : shadowColor_;
  if (value == color) return;
  color = value;
  Change();
}

void TKWO3DCaption::SetStyle(TKWOThreeDStyle value) {
  if (value == style_) return;
  style_ = value;
  Change();
}

void TKWO3DCaption::SetOrientation(TKWOThreeDOrientation value) {
  if (value == orientation_) return;
  orientation_ = value;
  Change();
}

void TKWO3DCaption::SetTracing(int value) {
  if (value == tracing_) return;
  tracing_ = value;
  Change();
}

// ---- TKWOFxCaption ----

void TKWOFxCaption::Publish(TPublisher<TKWOFxCaption>& p) {
  p.Property("Angle", &TKWOFxCaption::Angle, &TKWOFxCaption::SetAngle).Default(0);
  p.Property("PosX", &TKWOFxCaption::GetPos, &TKWOFxCaption::SetPos, 0).Default(0);
  p.Property("PosY", &TKWOFxCaption::GetPos, &TKWOFxCaption::SetPos, 1).Default(0);
}

TKWOFxCaption::TKWOFxCaption(TPersistent* owner) : TKWO3DCaption(owner) {}

void TKWOFxCaption::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOFxCaption*>(source);
  if (!other) {
    // A plain 3D caption still passes on its 3D values this way, while the angle and offsets here
    // stay as they were.
    TKWO3DCaption::Assign(source);
    return;
  }
  assignInOneUpdate(this, [&] {
    // copyFrom writes the fields without notifying, so the 3D values and the three below share the
    // single notification at the end.
    copyFrom(*other);
    angle_ = other->angle_;
    posX_ = other->posX_;
    posY_ = other->posY_;
  });
}

AnsiString TKWOFxCaption::GetSetStr() {
  AnsiString text = TKWO3DCaption::GetSetStr();
  if (angle_ == 0) return text;
  // With an angle of 90, "{Sunken}" loses its closing brace and gains a comma, and the return
  // below completes it as "{Sunken, rot: 90}".
  if (text == "{Disabled}")
    text = "{";
  else if (text.Length() > 0 && text[text.Length()] == '}')
    text = text.SubString(1, text.Length() - 1) + ",";
  return text + " rot: " + IntToStr(angle_) + "}";
}

void TKWOFxCaption::SetAngle(int value) {
  // The remainder keeps the sign of value, so 360 is added and the remainder taken again: -90
  // gives 270, 450 gives 90, and 360 gives 0. Comparing after this step means that setting 360 on
  // an unrotated caption notifies nothing.
  const auto angle = static_cast<TKWOAngle>(((value % 360) + 360) % 360);
  if (angle == angle_) return;
  angle_ = angle;
  Change();
}

void TKWOFxCaption::SetPos(int index, std::uint16_t value) {
  std::uint16_t& pos = index == 0 ? posX_ : posY_;
  if (value == pos) return;
  pos = value;
  Change();
}

void TKWOFxCaption::SetPosXY(std::uint16_t x, std::uint16_t y) {
  inOneUpdate(this, [&] {
    // The comparison has to come before the stores, which would make both sides equal.
    const bool changed = x != posX_ || y != posY_;
    posX_ = x;
    posY_ = y;
    return changed;
  });
}
