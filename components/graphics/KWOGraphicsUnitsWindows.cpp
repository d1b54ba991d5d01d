// The graphics library's units in their start order.
#include "components/graphics/KWOGraphicsUnits.h"

#include "components/graphics/KWOContainerWindows.h"
#include "components/graphics/KWOGlyphWindows.h"
#include "components/graphics/KWOThemeServicesWindows.h"
#include "components/graphics/Png.h"
#include "components/graphics/ThemeServicesWindows.h"
#include "components/graphics/UxthemeWindows.h"

namespace {

// The binding is loaded here, before any control, form or theme-services object asks: the
// application object's GetUseXPThemes needs the bound IsThemeActive, and the theme-mode services
// read UseThemes when they are made. Loaded later, every mode would stay ttmNone on a themed
// system.
void startUxtheme() { Uxtheme::StartUnit(); }
void endUxtheme() { Uxtheme::EndUnit(); }

// The services objects are made on first use; the end steps free them.
void endThemes() { FreeThemeServices(); }
void endKWOThemes() { FreeKWOThemeServices(); }
// The glyph cache is made by the first glyph and normally freed by the last; what is left at the end
// goes here.
void endGlyphs() { KWOFreeGlyphCache(); }

constexpr TKWOUnit kUnits[] = {
    {"Kworuntime", KWOStartRuntime, KWOEndRuntime},
    {"Uxtheme", startUxtheme, endUxtheme},
    {"Themes", nullptr, endThemes},
    {"Kwothemes", nullptr, endKWOThemes},
    {"Kwoglyph", nullptr, endGlyphs},
    {"Kwopng", KWOPNGRegisterPicture, KWOPNGUnregisterPicture},
    {"Kwocont", KWOCreateGlobalContainer, KWOFreeGlobalContainer},
};

TKWOUnitList& graphicsUnits() {
  static TKWOUnitList list(kUnits);
  return list;
}

}  // namespace

std::span<const TKWOUnit> KWOGraphicsUnits() { return kUnits; }
void KWOStartGraphics() { graphicsUnits().Start(); }
void KWOEndGraphics() { graphicsUnits().End(); }
