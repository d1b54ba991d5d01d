// The bevel's painting over GDI (TKWOBevel::PaintBevel, KWOBevel.h): each step of PaintSteps through
// the drawing toolbox's frames, DrawEdge or the canvas.
#include "classlib/core/WinApi.h"
#include "components/graphics/KWOBevel.h"
#include "components/graphics/KWOGraphUtilsDetailWindows.h"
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
        const HDC dc = canvas->Handle();
        RECT edge{r.Left, r.Top, r.Right, r.Bottom};
        DrawEdge(dc, &edge, step.EdgeFlags, step.SideFlags);
        if (step.Strips.empty()) break;
        // The strips of the sides without an edge, through a clip region of them within the caller's
        // clip, which comes back afterwards.
        using kwo_graph_detail::TGdiObject;
        TGdiObject<HRGN> strips(CreateRectRgn(0, 0, 0, 0));
        for (const TRect& strip : step.Strips) {
          POINT corners[2] = {{strip.Left, strip.Top}, {strip.Right, strip.Bottom}};
          LPtoDP(dc, corners, 2);
          TGdiObject<HRGN> part(CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y));
          CombineRgn(strips.get(), strips.get(), part.get(), RGN_OR);
        }
        TGdiObject<HRGN> old(CreateRectRgn(0, 0, 0, 0));
        const bool hadClip = GetClipRgn(dc, old.get()) == 1;
        ExtSelectClipRgn(dc, strips.get(), RGN_AND);
        canvas->FillRect(r);
        SelectClipRgn(dc, hadClip ? old.get() : nullptr);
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
