// IKWOUpdateBracket: the update bracket of the library's windowed controls, through which the style
// manager (KWOStyleManager.h) collects the changes it writes into a control until the last one is in.
// The controls' common base implements it; the graphics library, which comes before the controls,
// asks for it with KWOSupports. Brackets nest: the control acts on the outermost EndUpdate.
#pragma once

#include "components/runtime/KWOObject.h"

class IKWOUpdateBracket {
public:
  static constexpr TGUID IID{0xAB0B9BC7, 0xC952, 0x40AD, {0xAD, 0xA4, 0x10, 0xBB, 0x29, 0x92, 0x19, 0xEF}};
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;

protected:
  ~IKWOUpdateBracket() = default;
};
