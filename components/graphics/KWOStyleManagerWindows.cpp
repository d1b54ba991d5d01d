// Bitmap and icon values of styles, loaded into the class library's graphics.
#include "classlib/visual/Graphics.h"
#include "components/graphics/KWOStyleManager.h"

bool KWOStyleLoadGraphic(TObject* graphic, TStream* stream) {
  auto* target = dynamic_cast<TGraphic*>(graphic);
  if (!target || !KWOStyleIsGraphicClass(ClassOf(target))) return false;
  target->LoadFromStream(stream);
  return true;
}
