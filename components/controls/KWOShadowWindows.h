// The base routines of the library's controls that need the platform: a standard glyph cut from the
// library's glyph strip, the flat caption close button as a bitmap, and making sure a control has its
// window.
#pragma once

#include "classlib/visual/Controls.h"
#include "classlib/visual/Graphics.h"
#include "classlib/visual/ImgList.h"
#include "components/graphics/KWOGlyphKind.h"
#include "components/graphics/KWOGlyphWindows.h"

// bitmap = the strip's cell of kind (13 x 14); for gkCustom, which has no cell, an empty bitmap.
// Nothing happens when the strip is missing or unreadable.
void KWOGetGlyphKind(TBitmap* bitmap, TKWOGlyphKind kind);
// The flat caption close button, 14 x 13, drawn by the platform into (-1, -1, 15, 14) and marked
// transparent: into bitmap, or (null) into a new bitmap the caller frees.
TBitmap* KWOGetSysButton(TBitmap* bitmap);
// The buttons' glyphs: the standard glyph of kind as the glyph's one cell (nothing when the strip
// cannot give it); an image list's item (a plain list holds one list: listIndex counts only for the
// library's own stores) as the glyph, cleared when the list holds no such item.
void KWOSetStandardGlyph(TKWOGlyph* glyph, TKWOGlyphKind kind);
void KWOSetImageListGlyph(TKWOGlyph* glyph, TCustomImageList* list, int listIndex, int imageIndex);
// The image of an action (the image of its list's Images at its ImageIndex, transparent) as the
// glyph; false, and the glyph left as it is, when the action has no such image.
bool KWOSetActionGlyph(TKWOGlyph* glyph, TCustomAction* action);
// After a button's drop-down menu: the pending mouse messages dropped, WM_CANCELMODE to the window
// that holds the capture.
void KWOEndDropDownMenu();
// Makes the window of a windowed control (nothing for none or a windowless one).
void KWOCreateHandle(TControl* control);
