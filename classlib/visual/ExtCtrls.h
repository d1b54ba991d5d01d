// Panels, images, shapes and bevels.
#pragma once

#include "classlib/visual/StdCtrls.h"

// Scoped: the component library's bevel styles use some of the same names with other values. Form
// files name the values as ever (BevelOuter = bvLowered).
enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
KESTRUM_ENUM_NAMES(TBevelCut, "bvNone", "bvLowered", "bvRaised", "bvSpace")
using TPanelBevel = TBevelCut;
using TBevelWidth = int;
using TBorderWidth = int;

// Draws a three-dimensional frame of width pixels around rect (top and left in topColor, bottom
// and right in bottomColor) and shrinks rect by width.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

// A container with bevels and a centred caption. Its children are aligned inside the border and
// the bevels: BorderWidth pixels of Color between the outer and the inner bevel, each BevelWidth
// pixels wide.
class TCustomPanel : public TCustomControl {
  KESTRUM_CLASS(TCustomPanel, TCustomControl)

public:
  explicit TCustomPanel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TPanelBevel BevelInner() const { return bevelInner_; }
  void SetBevelInner(TPanelBevel value);
  TPanelBevel BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TPanelBevel value);
  TBevelWidth BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(TBevelWidth value);
  TBorderWidth BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(TBorderWidth value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);

protected:
  void CreateParams(TCreateParams& params) override;
  void AdjustClientRect(TRect& rect) override;
  void Paint() override;

private:
  void changed();

  TAlignment alignment_ = taCenter;
  TPanelBevel bevelInner_ = TBevelCut::bvNone;
  TPanelBevel bevelOuter_ = TBevelCut::bvRaised;
  TBevelWidth bevelWidth_ = 1;
  TBorderWidth borderWidth_ = 0;
  TBorderStyle borderStyle_ = bsNone;
};

KESTRUM_PUBLISHED_CLASS(TPanel, TCustomPanel)

// A picture on its parent. With AutoSize the image takes the picture's size; Stretch fits the
// picture to the image (keeping its proportions with Proportional, which also only shrinks);
// Center centres it.
class TImage : public TGraphicControl {
  KESTRUM_CLASS(TImage, TGraphicControl)

public:
  explicit TImage(TComponent* owner);

  TPicture* Picture() const { return picture_.get(); }
  void SetPicture(TPicture* value) { picture_->Assign(value); }
  // The canvas of the picture's bitmap (an empty picture becomes a bitmap of the image's size);
  // EInvalidOperation when the picture holds another kind of graphic.
  TCanvas* Canvas();
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool Center() const { return center_; }
  void SetCenter(bool value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // Where the picture is drawn, in client coordinates.
  TRect DestRect();

protected:
  void Paint() override;

private:
  void pictureChanged(TObject* sender);

  std::unique_ptr<TPicture> picture_;
  bool autoSize_ = false;
  bool center_ = false;
  bool stretch_ = false;
  bool proportional_ = false;
  bool transparent_ = false;
  bool drawing_ = false;
};

// ---------------------------------------------------------------------------------------------
// Shapes and bevels
// ---------------------------------------------------------------------------------------------

KESTRUM_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)

// A geometric figure drawn with its Pen and filled with its Brush. The square and circle forms
// take the shorter side and stand centred in the control. A change of the pen or brush repaints.
class TShape : public TGraphicControl {
  KESTRUM_CLASS(TShape, TGraphicControl)

public:
  explicit TShape(TComponent* owner);

  TPen* Pen() const { return pen_.get(); }
  void SetPen(TPen* value) { pen_->Assign(value); }
  TBrush* Brush() const { return brush_.get(); }
  void SetBrush(TBrush* value) { brush_->Assign(value); }
  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType value);

protected:
  void Paint() override;

private:
  void styleChanged(TObject* sender);

  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  TShapeType shape_ = stRectangle;
};

// Scoped, as TBevelCut: the border styles use bsNone and bsSingle. Form files name the values
// as ever (Shape = bsTopLine).
enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
KESTRUM_ENUM_NAMES(TBevelShape, "bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine",
                   "bsSpacer")
enum class TBevelStyle { bsLowered, bsRaised };
KESTRUM_ENUM_NAMES(TBevelStyle, "bsLowered", "bsRaised")

// A three-dimensional line or frame in the button shadow and highlight colours; lowered draws the
// shadow first (top and left), raised the highlight. A spacer draws nothing.
class TBevel : public TGraphicControl {
  KESTRUM_CLASS(TBevel, TGraphicControl)

public:
  explicit TBevel(TComponent* owner);

  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape value);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle value);

protected:
  void Paint() override;

private:
  TBevelShape shape_ = TBevelShape::bsBox;
  TBevelStyle style_ = TBevelStyle::bsLowered;
};

// A bar between an aligned control and the rest of its parent that the user drags to size that
// control. It sizes the visible sibling aligned the same way (alLeft, alRight, alTop, alBottom) that
// touches its aligned side, live while dragged, between MinSize and the room the parent's other
// aligned controls leave; OnMoved tells a drag that changed the size, once, on the release. Its
// cursor follows the alignment (crHSplit across, crVSplit up and down).
class TSplitter : public TGraphicControl {
  KESTRUM_CLASS(TSplitter, TGraphicControl)

public:
  // alLeft, 3 pixels wide, MinSize 30.
  explicit TSplitter(TComponent* owner);

  int MinSize() const { return minSize_; }
  // Below 1 is taken as 1.
  void SetMinSize(int value);
  // The control the splitter sizes now (null: none).
  TControl* FindControl();

  TNotifyEvent OnMoved;

protected:
  void Paint() override;
  void RequestAlign() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  bool horizontal() const { return Align() == alLeft || Align() == alRight; }
  int sizeOf(TControl* control) const { return horizontal() ? control->Width() : control->Height(); }
  // The size the mouse at the screen point asks for, within MinSize and the room left.
  int sizeAt(TPoint screen) const;

  TControl* control_ = nullptr;  // while dragging
  TPoint downPos_;               // screen point of the press
  int startSize_ = 0;
  int maxSize_ = 0;
  int minSize_ = 30;
};
