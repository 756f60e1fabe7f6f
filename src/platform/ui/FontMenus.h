// Menu Manager stand-in: the font family and style behind an item of a font
// menu (Carbon's standard font menu calls). A font menu lists the installed
// families by name (AppendResMenu with 'FONT'); a style submenu of a family
// has the family's name as its title and style names as its items.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Menus.h"

using FMFontFamily = SInt16;
using FMFontStyle = SInt16;

enum : OSStatus { kFMInvalidFontFamilyErr = -985 };

// The family and style of the item: an item naming an installed family gives
// that family in the plain style; an item of a style submenu gives the family
// its title names and the style its text names ("Bold", "Italic", "Bold
// Italic", "Underline", "Outline", "Shadow", "Condensed", "Extended", words
// in any order; anything else is plain). kFMInvalidFontFamilyErr when
// neither names an installed family; paramErr for a bad menu or item.
OSStatus GetFontFamilyFromMenuSelection(MenuRef menu, MenuItemIndex item, FMFontFamily* outFontFamily,
                                        FMFontStyle* outStyle);
