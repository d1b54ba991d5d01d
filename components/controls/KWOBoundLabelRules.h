// Where a control's bound label goes: above, below, left or right of the control at a spacing, with
// or without following the control's width (above, below) or height (left, right). Window-free, so
// that the table runs natively too.
#pragma once

#include "classlib/core/TypInfo.h"
#include "classlib/core/Types.h"

KESTRUM_ENUM(TLabelPosition, lpAbove, lpBelow, lpLeft, lpRight)

// The label's bounds beside a control of bounds host. Its top-left point:
//   lpAbove (host.Left, host.Top - label height - spacing)
//   lpBelow (host.Left, host.Bottom + spacing)
//   lpLeft  (host.Left - label width - spacing, host.Top)
//   lpRight (host.Right + spacing, host.Top)
// Its size is labelSize; with sync the label takes the host's width above and below, its height
// left and right.
TRect KWOBoundLabelBounds(TLabelPosition position, int spacing, bool sync, const TRect& host, TSize labelSize);
