// The bevel's painting over GDI (TKWOBevel::PaintBevel, KWOBevel.h): each step of PaintSteps through
// the drawing toolbox's frames, DrawEdge or the canvas.
#include "classlib/core/WinApi.h"
#include "components/graphics/KWOBevel.h"
#include "components/graphics/KWOGraphUtilsWindows.h"

TRect TKWOBevel::PaintBevel(TCanvas* canvas, const TRect& rect, bool transparent) {
  if (!canvas) return ClientRect(rect);
  for (const TKWOBevelStep& step : PaintSteps(rect, transparent)) {
    TRect r = step.Rect;  // the frame routines move their copy inward; the steps know by how much
    switch (step.Kind) {
      case TKWOBevelStep::FrameShadow:
        KWODrawFrameShadow(canvas, r, lightColor_, shadowColor_, borderColor_, static_cast<std::uint8_t>(step.Depth),
                           static_cast<std::uint8_t>(step.Width), transparent, 0);
        break;
      case TKWOBevelStep::Frame3D:
        KWODrawFrame3D(canvas, r, step.Style, lightColor_, shadowColor_, step.Width);
        break;
      case TKWOBevelStep::StandardFrame:
        KWODrawStdFrame(canvas, r, step.StandardStyle, 0);
        break;
      case TKWOBevelStep::Edge: {
        RECT edge{r.Left, r.Top, r.Right, r.Bottom};
        DrawEdge(canvas->Handle(), &edge, step.EdgeFlags, step.SideFlags);
        for (const TRect& strip : step.Strips) canvas->FillRect(strip);
        break;
      }
      case TKWOBevelStep::Rings: {
        const TColor old = canvas->Brush()->Color();
        canvas->Brush()->SetColor(borderColor_);
        for (int i = 0; i < step.Width; ++i) {
          canvas->FrameRect(r);
          r.Inflate(-1, -1);
        }
        canvas->Brush()->SetColor(old);
        break;
      }
    }
  }
  return ClientRect(rect);
}
