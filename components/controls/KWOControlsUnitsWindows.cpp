// The controls library's units in their start order.
#include "components/controls/KWOControlsUnits.h"

#include "components/controls/KWOBaseCustomControl.h"
#include "components/controls/KWOValidation.h"
#include "components/graphics/KWOGraphicsUnits.h"

namespace {

// The classes form files place by name.
void registerClasses() {
  RegisterClasses({TKWOBasePopupMenu::StaticClass(), TKWOValidationGroup::StaticClass()});
}

constexpr TKWOUnit kUnits[] = {
    {"Kwographics", KWOStartGraphics, KWOEndGraphics},
    {"Kwocontrols", registerClasses, nullptr},
};

TKWOUnitList& controlsUnits() {
  static TKWOUnitList list(kUnits);
  return list;
}

}  // namespace

std::span<const TKWOUnit> KWOControlsUnits() { return kUnits; }
void KWOStartControls() { controlsUnits().Start(); }
void KWOEndControls() { controlsUnits().End(); }
