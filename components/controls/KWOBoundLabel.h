// The label a control carries beside itself, and the base of a control that keeps it there.
//
// TKWOBoundLabel is a link label owned by its control, named "SubLabel" and marked as a
// sub-component: the control places it (Left and Top are not the label's to set) and streams its
// properties with its own as "SubLabel". A label whose size is set (Width, Height, without AutoSize)
// or that sized itself to its text (with AutoSize, or with a FocusControl, which a bound label has
// from the start) sends CMKWOBOUNDLABELCHANGE to its control, which places it again.
//
// TKWOBoundLabelHost is a base of every control that can carry such a label: its public accessors
// are the control's (HasLabel, EditLabel and where the label goes: LabelPosition, LabelSpacing,
// LabelSync), and KWOPublishBoundLabel publishes them. The control calls its hooks from the
// handlers named below; it places the label after every move or resize of either (not while the
// control is loading or reading), and keeps the label on the control's parent with the control's
// visibility, enabled state and reading direction.
#pragma once

#include "components/controls/KWOBoundLabelRules.h"
#include "components/controls/KWOSimpleLabel.h"

class TKWOBoundLabel : public TKWOCustomSimpleLabel {
  KESTRUM_CLASS(TKWOBoundLabel, TKWOCustomSimpleLabel)

public:
  // Owned by its control (owner): "SubLabel", agCenterLeft, the control's name as its caption.
  explicit TKWOBoundLabel(TComponent* owner);

  void SetBounds(int left, int top, int width, int height) override;

protected:
  // The text's size, then the control told.
  void CorrectBounds() override;

private:
  void tellOwner();
  // FocusControl is stored only when it is not the control the label belongs to.
  bool isNotParent() const { return FocusControl() != Owner(); }
};

class TKWOBoundLabelHost {
public:
  TKWOBoundLabelHost(const TKWOBoundLabelHost&) = delete;
  TKWOBoundLabelHost& operator=(const TKWOBoundLabelHost&) = delete;

  bool HasLabel() const { return label_ != nullptr; }
  // true makes the label (owned by the host, the host its focus control) and places it; false
  // frees it.
  void SetHasLabel(bool value);
  TKWOBoundLabel* EditLabel() const { return label_; }

  TLabelPosition LabelPosition() const { return position_; }
  // Without a label nothing is kept; with one, stored and the label placed.
  void SetLabelPosition(TLabelPosition value);
  int LabelSpacing() const { return spacing_; }
  void SetLabelSpacing(int value);
  bool LabelSync() const { return sync_; }
  // On: the label's width (above, below) or height (left, right) follows the host, and the label's
  // AutoSize goes off.
  void SetLabelSync(bool value);

protected:
  // host: the control that derives from this class (this, as the control).
  explicit TKWOBoundLabelHost(TWinControl* host) : host_(host) {}
  ~TKWOBoundLabelHost() = default;

  // ---- what the host calls ----
  // From DefineProperties: "SubLabel", the label's properties as a list, while it has a label.
  void HostDefineProperties(TFiler* filer);
  // After its SetBounds, Loaded and on CMKWOBOUNDLABELCHANGE: the label placed again.
  void HostMoved() { placeLabel(); }
  // After its SetParent: the label on the same parent, shown.
  void HostParentChanged();
  // After CM_VISIBLECHANGED, CM_ENABLEDCHANGED, CM_BIDIMODECHANGED.
  void HostVisibleChanged();
  void HostEnabledChanged();
  void HostBiDiModeChanged();
  // Before its SetName at design time: a caption that is empty or the old name takes the new name.
  void HostRenaming(const AnsiString& newName);
  // From its Notification: a freed label is forgotten.
  void HostNotification(TComponent* component, TOperation operation);

private:
  // Moves the label beside the host by the placement table (KWOBoundLabelBounds); nothing without
  // a label or while the host is loading or reading.
  void placeLabel();
  void readLabel(TReader* reader);
  void writeLabel(TWriter* writer);

  TWinControl* host_;
  TKWOBoundLabel* label_ = nullptr;
  TLabelPosition position_ = lpAbove;
  int spacing_ = 3;
  bool sync_ = false;
  bool placing_ = false;
};

// The published properties of a control with its label from the start: where the label goes, and
// the label itself (EditLabel, only to be reached by name: its properties are streamed as "SubLabel").
template <class C>
void KWOPublishBoundLabel(TPublisher<C>& p) {
  p.Property("LabelPosition", &C::LabelPosition, &C::SetLabelPosition).Default(lpAbove);
  p.Property("LabelSpacing", &C::LabelSpacing, &C::SetLabelSpacing).Default(3);
  p.Property("LabelSync", &C::LabelSync, &C::SetLabelSync).Default(false);
  p.Property("EditLabel", &C::EditLabel).Stored(false);
}
