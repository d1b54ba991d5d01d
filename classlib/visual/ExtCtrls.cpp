// TPanel and TImage.
#include "classlib/visual/ExtCtrls.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"

#include <algorithm>

// Draws width nested one-pixel rings and shrinks rect by one on every side after each, so the
// caller gets back the area inside the frame: 100 by 40 with width 2 ends as (2, 2, 98, 38). A
// width of 0 draws nothing and leaves rect alone. The canvas pen keeps the changed width, style
// and colour.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
  TPen* pen = canvas->Pen();
  pen->SetWidth(1);
  pen->SetStyle(psSolid);
  for (int i = 0; i < width; ++i) {
    const int right = rect.Right - 1;
    const int bottom = rect.Bottom - 1;
    pen->SetColor(topColor);
    canvas->MoveTo(rect.Left, bottom);
    canvas->LineTo(rect.Left, rect.Top);
    canvas->LineTo(right, rect.Top);
    pen->SetColor(bottomColor);
    canvas->LineTo(right, bottom);
    // LineTo leaves out its end point, so the line runs to Left - 1 to cover the corner. The
    // bottom left and top right corner pixels thus end up in bottomColor.
    canvas->LineTo(rect.Left - 1, bottom);
    rect.Inflate(-1, -1);
  }
}

// ---------------------------------------------------------------------------------------------
// TCustomPanel
// ---------------------------------------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  // csOpaque promises that the panel covers its whole area. Paint keeps this by filling whatever
  // the frames leave over, so a change there must not leave gaps.
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                                csDoubleClicks, csReplicatable});
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
  SetParentColor(false);
}

void TCustomPanel::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // The border belongs to the window itself, not to Paint: a sunken edge with Ctl3D, a plain line
  // without.
  if (borderStyle_ == bsSingle) {
    if (Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
  // With these class styles Windows would invalidate the whole client area at every change of
  // size.
  params.WindowClass.style &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
}

// For properties that change the frame's thickness: aligned children must move as well as the
// panel being redrawn. The caption's alignment does not affect them, so SetAlignment just
// invalidates.
void TCustomPanel::changed() {
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel value) {
  if (bevelInner_ == value) return;
  bevelInner_ = value;
  changed();
}

void TCustomPanel::SetBevelOuter(TPanelBevel value) {
  if (bevelOuter_ == value) return;
  bevelOuter_ = value;
  changed();
}

void TCustomPanel::SetBevelWidth(TBevelWidth value) {
  // Clamped before the comparison, so setting 0 on a panel whose bevel is already 1 wide changes
  // nothing.
  value = std::max(value, 1);
  if (bevelWidth_ == value) return;
  bevelWidth_ = value;
  changed();
}

void TCustomPanel::SetBorderWidth(TBorderWidth value) {
  value = std::max(value, 0);
  if (borderWidth_ == value) return;
  borderWidth_ = value;
  changed();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value) {
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  // CreateParams reads the border style when the window is made, so the window has to be made
  // again.
  RecreateWnd();
}

// Keeps aligned children clear of the frame that Paint draws; the two must agree. A border of 3
// between two bevels of width 2 insets each side by 2 + 3 + 2 = 7. A bvSpace bevel takes room too,
// though it is drawn in the panel's colour.
void TCustomPanel::AdjustClientRect(TRect& rect) {
  TCustomControl::AdjustClientRect(rect);
  int inset = borderWidth_;
  if (bevelOuter_ != TBevelCut::bvNone) inset += bevelWidth_;
  if (bevelInner_ != TBevelCut::bvNone) inset += bevelWidth_;
  rect.Inflate(-inset, -inset);
}

void TCustomPanel::Paint() {
  // Indexed by alignment_, so the order must follow the values of TAlignment.
  static constexpr TTextFormats kAlignments[] = {tfLeft, tfRight, tfCenter};
  TCanvas* canvas = Canvas();
  TRect rect = ClientRect();
  // The lambda shares rect by reference: every Frame3D call shrinks it, so outer bevel, border and
  // inner bevel nest in the order of the calls, and the fill and caption use what remains.
  auto bevel = [&](TPanelBevel cut) {
    if (cut == TBevelCut::bvNone) return;
    const bool lowered = cut == TBevelCut::bvLowered;
    const TColor top = cut == TBevelCut::bvSpace ? Color() : lowered ? clBtnShadow : clBtnHighlight;
    const TColor bottom = cut == TBevelCut::bvSpace ? Color() : lowered ? clBtnHighlight : clBtnShadow;
    Frame3D(canvas, rect, top, bottom, bevelWidth_);
  };
  bevel(bevelOuter_);
  // The border between the bevels, in the panel's colour.
  Frame3D(canvas, rect, Color(), Color(), borderWidth_);
  bevel(bevelInner_);
  canvas->Brush()->SetColor(Color());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(rect);
  UnicodeString caption = WideText();
  if (caption.IsEmpty()) return;
  canvas->Font()->Assign(Font());
  // A clear brush lets the text go over the fill without painting a background of its own.
  canvas->Brush()->SetStyle(bsClear);
  TTextFormat format{tfExpandTabs, tfSingleLine, tfVerticalCenter, kAlignments[alignment_]};
  if (UseRightToLeftReading()) format.Include(tfRtlReading);
  canvas->TextRect(rect, caption, format);
}

void TCustomPanel::Publish(TPublisher<TCustomPanel>& p) {
  p.Property("Caption", &TCustomPanel::Caption, &TCustomPanel::SetCaption);
  p.Property("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter);
  p.Property("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(TBevelCut::bvNone);
  p.Property("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter).Default(TBevelCut::bvRaised);
  p.Property("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
  p.Property("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth).Default(0);
  p.Property("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle).Default(bsNone);
}

// ---------------------------------------------------------------------------------------------
// TImage
// ---------------------------------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  SetBounds(0, 0, 105, 105);
  // Routes changes of the picture to pictureChanged, which updates transparency, size and display.
  picture_->OnChange = TNotifyEvent(this, &TImage::pictureChanged);
}

// Gives access to the picture's bitmap for drawing. An image without a graphic first gets a bitmap
// of the control's current size; one holding another kind, such as an icon, throws.
TCanvas* TImage::Canvas() {
  if (!picture_->Graphic()) {
    TBitmap bitmap;
    bitmap.SetSize(Width(), Height());
    picture_->SetGraphic(&bitmap);
  }
  // Looked up again from picture_, because the local bitmap above is gone once its block ends.
  auto* bitmap = dynamic_cast<TBitmap*>(picture_->Graphic());
  if (!bitmap) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
  return bitmap->Canvas();
}

// Also called by SetAutoSize and SetTransparent to apply a new setting to the present graphic.
// Turning AutoSize off keeps the current size.
void TImage::pictureChanged(TObject*) {
  TGraphic* graphic = picture_->Graphic();
  if (graphic) graphic->SetTransparent(transparent_);
  // A graphic without extent is skipped, so it cannot collapse the control to nothing.
  if (autoSize_ && graphic && graphic->Width() > 0 && graphic->Height() > 0)
    SetBounds(Left(), Top(), graphic->Width(), graphic->Height());
  // A change reported while Paint is drawing must not invalidate, or painting could keep
  // requesting another paint.
  if (!drawing_) Invalidate();
}

void TImage::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  pictureChanged(this);
}

void TImage::SetCenter(bool value) {
  if (center_ == value) return;
  center_ = value;
  Invalidate();
}

void TImage::SetStretch(bool value) {
  if (stretch_ == value) return;
  stretch_ = value;
  Invalidate();
}

void TImage::SetProportional(bool value) {
  if (proportional_ == value) return;
  proportional_ = value;
  Invalidate();
}

void TImage::SetTransparent(bool value) {
  if (transparent_ == value) return;
  transparent_ = value;
  pictureChanged(this);
}

// Works out where the picture goes in client coordinates. Stretch alone fills the client area,
// Proportional alone only shrinks a picture that is too big, and both together also enlarge it.
// Otherwise the picture keeps its own size and may extend past the control.
TRect TImage::DestRect() {
  const int pw = picture_->Width();
  const int ph = picture_->Height();
  const int cw = ClientWidth();
  const int ch = ClientHeight();
  int w = pw;
  int h = ph;
  if (stretch_ || (proportional_ && (pw > cw || ph > ch))) {
    if (proportional_ && pw > 0 && ph > 0) {
      // Fit inside the client area with the picture's proportions.
      if (static_cast<long long>(cw) * ph > static_cast<long long>(ch) * pw) {
        h = ch;
        w = static_cast<int>(static_cast<long long>(ch) * pw / ph);
      } else {
        w = cw;
        h = static_cast<int>(static_cast<long long>(cw) * ph / pw);
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect rect(0, 0, w, h);
  // In that example the offset is (0, 25). For a picture larger than the area it is negative,
  // which cuts off both sides equally.
  if (center_) rect.Offset((cw - w) / 2, (ch - h) / 2);
  return rect;
}

void TImage::Paint() {
  // The base class's canvas has to be named, since TImage::Canvas returns that of the picture's
  // bitmap and could create one.
  TCanvas* canvas = TGraphicControl::Canvas();
  if (ComponentState().Contains(csDesigning)) {
    canvas->Pen()->SetStyle(psDash);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(0, 0, Width(), Height());
  }
  TGraphic* graphic = picture_->Graphic();
  if (!graphic || graphic->Empty()) return;
  drawing_ = true;
  // Clears the flag even if StretchDraw throws; left set, it would stop later picture changes from
  // repainting the control.
  const TScopeExit restore([&] { drawing_ = false; });
  canvas->StretchDraw(DestRect(), graphic);
}

void TImage::Publish(TPublisher<TImage>& p) {
  p.Property("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(false);
  p.Property("Center", &TImage::Center, &TImage::SetCenter).Default(false);
  p.Property("Picture", &TImage::Picture, &TImage::SetPicture);
  p.Property("Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false);
  p.Property("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
  p.Property("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
}

// ---------------------------------------------------------------------------------------------
// TShape
// ---------------------------------------------------------------------------------------------

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  SetBounds(0, 0, 65, 65);
  // The shape owns its pen and brush, so editing either in place, without a setter, still repaints
  // it.
  pen_->OnChange = TNotifyEvent(this, &TShape::styleChanged);
  brush_->OnChange = TNotifyEvent(this, &TShape::styleChanged);
}

void TShape::SetShape(TShapeType value) {
  if (shape_ == value) return;
  shape_ = value;
  Invalidate();
}

void TShape::styleChanged(TObject*) { Invalidate(); }

void TShape::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Pen()->Assign(pen_.get());
  canvas->Brush()->Assign(brush_.get());
  // The pen's width stays inside the control; the square forms take the shorter side, centred.
  const int pw = pen_->Width();
  // Rectangle's outline is centred on its edges and excludes the right and bottom coordinates.
  // With a width of 65 and a pen of 3, x = 1 and w = 63, so the outline runs from 1 to 63 and the
  // pen covers 0 to 64.
  int x = pw / 2, y = pw / 2;
  int w = Width() - pw + 1, h = Height() - pw + 1;
  if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
    const int side = std::min(w, h);
    // The offsets use the old w and h, so they come before both are set to side. At 100 by 60 with
    // a one-pixel pen, side is 60 and x becomes 20.
    x += (w - side) / 2;
    y += (h - side) / 2;
    w = h = side;
  }
  switch (shape_) {
    case stRectangle:
    case stSquare: canvas->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: canvas->RoundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4); break;
    case stEllipse:
    case stCircle: canvas->Ellipse(x, y, x + w, y + h); break;
  }
}

void TShape::Publish(TPublisher<TShape>& p) {
  p.Property("Brush", &TShape::Brush, &TShape::SetBrush);
  p.Property("Pen", &TShape::Pen, &TShape::SetPen);
  p.Property("Shape", &TShape::Shape, &TShape::SetShape).Default(stRectangle);
}

// ---------------------------------------------------------------------------------------------
// TBevel
// ---------------------------------------------------------------------------------------------

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape value) {
  if (shape_ == value) return;
  shape_ = value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
  if (style_ == value) return;
  style_ = value;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* canvas = Canvas();
  // Lowered and raised differ just in which colour comes first; the shapes below are drawn the
  // same way for both.
  const bool lowered = style_ == TBevelStyle::bsLowered;
  const TColor first = lowered ? clBtnShadow : clBtnHighlight;
  const TColor second = lowered ? clBtnHighlight : clBtnShadow;
  const int w = Width(), h = Height();
  auto line = [canvas](TColor color, int x1, int y1, int x2, int y2) {
    canvas->Pen()->SetColor(color);
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
  };
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetStyle(psSolid);
  switch (shape_) {
    case TBevelShape::bsBox: {
      TRect rect(0, 0, w, h);
      // Frame3D shrinks the rectangle it is given, hence the local one.
      Frame3D(canvas, rect, first, second, 1);
      break;
    }
    case TBevelShape::bsFrame: {
      // Two rings: the first colour outside at the top left, inside at the bottom right.
      TRect outer(0, 0, w - 1, h - 1), inner(1, 1, w, h);
      // A clear brush keeps Rectangle from filling the inside, which would hide what lies behind
      // the bevel.
      canvas->Brush()->SetStyle(bsClear);
      canvas->Pen()->SetColor(first);
      canvas->Rectangle(outer);
      canvas->Pen()->SetColor(second);
      // Drawn second, so it wins where the two rings cross. The one-pixel shift between them gives
      // the groove or ridge.
      canvas->Rectangle(inner);
      canvas->Brush()->SetStyle(bsSolid);
      break;
    }
    case TBevelShape::bsTopLine:
      line(first, 0, 0, w, 0);
      line(second, 0, 1, w, 1);
      break;
    case TBevelShape::bsBottomLine:
      // The two lines take the last two rows, h - 2 and h - 1. The end point w is left out by
      // LineTo, so the line still reaches the last column.
      line(first, 0, h - 2, w, h - 2);
      line(second, 0, h - 1, w, h - 1);
      break;
    case TBevelShape::bsLeftLine:
      line(first, 0, 0, 0, h);
      line(second, 1, 0, 1, h);
      break;
    case TBevelShape::bsRightLine:
      line(first, w - 2, 0, w - 2, h);
      line(second, w - 1, 0, w - 1, h);
      break;
    case TBevelShape::bsSpacer: break;
  }
}

void TBevel::Publish(TPublisher<TBevel>& p) {
  p.Property("Shape", &TBevel::Shape, &TBevel::SetShape).Default(TBevelShape::bsBox);
  p.Property("Style", &TBevel::Style, &TBevel::SetStyle).Default(TBevelStyle::bsLowered);
}

// ---------------------------------------------------------------------------------------------
// TSplitter
// ---------------------------------------------------------------------------------------------

void TSplitter::Publish(TPublisher<TSplitter>& p) {
  // The defaults for Align, Width and Color repeat what the constructor sets; keep them in step.
  p.Property("Align", &TSplitter::Align, &TSplitter::SetAlign).Default(alLeft);
  p.Property("Width", &TSplitter::Width, &TSplitter::SetWidth).Default(3);
  p.Property("Color", &TSplitter::Color, &TSplitter::SetColor)
      .Default(clBtnFace)
      .Idents(ColorIdents)
      .TypeName("TColor")
      .Stored(&TSplitter::IsColorStored);
  p.Property("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30);
  p.Property("OnMoved", &TSplitter::OnMoved);
}

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
  SetAlign(alLeft);
  SetBounds(0, 0, 3, 100);
  SetColor(clBtnFace);
  SetCursor(crHSplit);
}

// At least 1, so a drag cannot bring the control down to zero.
void TSplitter::SetMinSize(int value) { minSize_ = value < 1 ? 1 : value; }

void TSplitter::RequestAlign() {
  // The cursor is set again on each request, so it follows the splitter's current direction.
  SetCursor(horizontal() ? crHSplit : crVSplit);
  TGraphicControl::RequestAlign();
}

// Finds the control to resize: a visible sibling with the same Align whose edge meets the splitter
// exactly. A left-aligned splitter at 150 matches a left-aligned control at 0 with width 150. Null
// means there is nothing to drag, and MouseDown then starts nothing.
TControl* TSplitter::FindControl() {
  TWinControl* parent = Parent();
  if (!parent || Align() == alNone || Align() == alClient || Align() == alCustom) return nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    bool touches = false;
    switch (Align()) {
      case alLeft: touches = c->Left() + c->Width() == Left(); break;
      case alRight: touches = c->Left() == Left() + Width(); break;
      case alTop: touches = c->Top() + c->Height() == Top(); break;
      case alBottom: touches = c->Top() == Top() + Height(); break;
      default: break;
    }
    if (touches) return c;
  }
  return nullptr;
}

// Takes screen coordinates, because the splitter itself moves as the control is resized and client
// coordinates would shift with it.
int TSplitter::sizeAt(TPoint screen) const {
  int delta = horizontal() ? screen.x - downPos_.x : screen.y - downPos_.y;
  // On the right or bottom, moving towards larger coordinates makes the control smaller. From a
  // start size of 150, a move of 30 to the right gives 180 for alLeft and 120 for alRight.
  if (Align() == alRight || Align() == alBottom) delta = -delta;
  int size = startSize_ + delta;
  if (size > maxSize_) size = maxSize_;
  // Checked last, so the minimum wins if the limits conflict.
  if (size < minSize_) size = minSize_;
  return size;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  control_ = FindControl();
  if (!control_) return;
  // If the control is destroyed during the drag, Notification clears control_ and the mouse
  // handlers then do nothing.
  control_->FreeNotification(this);
  downPos_ = ClientToScreen(TPoint(x, y));
  startSize_ = sizeOf(control_);
  // The room: the parent's client extent less what its other aligned controls of this direction
  // take, less the splitter itself.
  TWinControl* parent = Parent();
  int room = horizontal() ? parent->ClientWidth() : parent->ClientHeight();
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == control_ || !c->Visible()) continue;
    const bool across = c->Align() == alLeft || c->Align() == alRight;
    const bool upDown = c->Align() == alTop || c->Align() == alBottom;
    // In a parent 600 wide, a right-aligned panel of 100 and this splitter of 3 leave 497. An
    // alClient control is not subtracted, so the drag may use up all its room.
    if (horizontal() ? across : upDown) room -= sizeOf(c);
  }
  // Keeps the upper limit from falling below the lower one in a crowded parent.
  maxSize_ = room < minSize_ ? minSize_ : room;
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!control_ || !shift.Contains(ssLeft)) return;
  const int size = sizeAt(ClientToScreen(TPoint(x, y)));
  if (horizontal()) control_->SetWidth(size);
  else control_->SetHeight(size);
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (button != mbLeft || !control_) return;
  TControl* control = control_;
  // The drag is over before the final resize and OnMoved, so a MouseMove arriving during either
  // finds no control to change.
  control_ = nullptr;
  control->RemoveFreeNotification(this);
  const int size = sizeAt(ClientToScreen(TPoint(x, y)));
  if (horizontal()) control->SetWidth(size);
  else control->SetHeight(size);
  // Compared with the size at MouseDown: a drag that returns to its starting point does not call
  // OnMoved.
  if (sizeOf(control) != startSize_ && OnMoved) OnMoved(this);
}

void TSplitter::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == control_) control_ = nullptr;
}

void TSplitter::Paint() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}
