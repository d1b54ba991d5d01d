// The labels' rules.
#include "components/controls/KWOLabelRules.h"

#include <algorithm>

namespace {

// The text-drawing flags of the platform.
constexpr std::uint32_t kPathEllipsis = 0x4000;
constexpr std::uint32_t kEndEllipsis = 0x8000;
constexpr std::uint32_t kEditControl = 0x2000;

}  // namespace

std::uint32_t KWOLabelOptionsFlags(TKWOLabelOptions options) {
  std::uint32_t flags = 0;
  if (options.Contains(loPathEllipsis)) flags |= kPathEllipsis;
  if (options.Contains(loEndEllipsis)) flags |= kEndEllipsis;
  if (options.Contains(loEditControl)) flags |= kEditControl;
  return flags;
}

int KWOTwinkleInterval(int milliseconds) { return std::clamp(milliseconds, kKWOTwinkleMin, kKWOTwinkleMax); }

// The comparison relies on the enumeration's order, with the middle and bottom alignments from
// agCenterLeft on. An untraced, unrotated agTopRight therefore stays with the text flags.
bool KWOLabelAlignsTextRect(int angle, int tracing, TKWOAlignment alignment) {
  if (angle != 0) return alignment != agTopLeft;
  return tracing >= 1 || alignment >= agCenterLeft;
}

// The label passes fontChanged as true unless its Fx caption sent the notification, so whichever
// of font and rotation was set last wins.
TKWORotationFontFix KWORotationFontFix(bool rotated, bool trueType, bool fontChanged) {
  if (!rotated || trueType) return TKWORotationFontFix::None;
  return fontChanged ? TKWORotationFontFix::CancelRotation : TKWORotationFontFix::UseArial;
}
