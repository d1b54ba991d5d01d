// The controls library's units in their start order.
#include "components/controls/KWOControlsUnits.h"

#include "components/controls/KWOBaseCustomControl.h"
#include "components/controls/KWOComboBox.h"
#include "components/controls/KWOFileDialogs.h"
#include "components/controls/KWOPictureDialogs.h"
#include "components/controls/KWOFormDisplay.h"
#include "components/controls/KWOCheckGroup.h"
#include "components/controls/KWOGroupBox.h"
#include "components/controls/KWORadioGroup.h"
#include "components/controls/KWOLabel.h"
#include "components/controls/KWOPageControl.h"
#include "components/controls/KWOScrollBox.h"
#include "components/controls/KWOUnicodeControls.h"
#include "components/controls/KWOButton.h"
#include "components/controls/KWOButtonPanel.h"
#include "components/controls/KWOCheckBox.h"
#include "components/controls/KWORadioButton.h"
#include "components/controls/KWOShadow.h"
#include "components/controls/KWOSimplePanel.h"
#include "components/controls/KWOSpeedButton.h"
#include "components/controls/KWOStatusBar.h"
#include "components/controls/KWOValidation.h"
#include "components/controls/KWOEdit.h"
#include "components/controls/KWOEditAutoComplete.h"
#include "components/graphics/KWOGraphicsUnits.h"

namespace {

// The classes form files place by name.
void registerClasses() {
  RegisterClasses({TKWOBasePopupMenu::StaticClass(), TKWOValidationGroup::StaticClass()});
  // The scroll box, the file dialogs, the form display and the hint window.
  RegisterClasses({TKWOScrollBox::StaticClass(), TKWOOpenDialog::StaticClass(), TKWOSaveDialog::StaticClass(),
                   TKWOFormDisplay::StaticClass(), TKWOHintWindow::StaticClass()});
  // Buttons: the glyph strip and the published classes.
  KWORegisterGlyphStrip();
  RegisterClasses({TKWOSpeedButton::StaticClass(), TKWOButton::StaticClass(), TKWOCheckBox::StaticClass(),
                   TKWORadioButton::StaticClass()});
  // Panels and labels.
  RegisterClasses({TKWOSimplePanel::StaticClass(), TKWOLabel::StaticClass()});
  // The edit.
  RegisterClasses({TKWOEdit::StaticClass(), TKWOEditAutoComplete::StaticClass()});
  // The labeled edit.
  RegisterClasses({TKWOLabeledEdit::StaticClass()});
  // Group boxes and button groups.
  RegisterClasses({TKWOGroupBox::StaticClass(), TKWORadioGroup::StaticClass(), TKWOCheckGroup::StaticClass()});
  // Combo boxes.
  RegisterClasses({TKWOComboBox::StaticClass(), TKWOLabeledComboBox::StaticClass()});
  // The picture dialogs.
  RegisterClasses({TKWOOpenPictureDialog::StaticClass(), TKWOSavePictureDialog::StaticClass()});
  // Pages.
  RegisterClasses({TKWOPageControl::StaticClass(), TKWOTabSheet::StaticClass(), TKWOTabControl::StaticClass()});
  // The status bar and the panel controls its panels host.
  RegisterClasses({TKWOStatusBar::StaticClass(), TKWOStatusCustomPanel::StaticClass()});
  // The button panel.
  RegisterClasses({TKWOButtonPanel::StaticClass()});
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
