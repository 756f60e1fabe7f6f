// The open-format popups: the string list of their entries and the table
// that maps an item position to an entry, which the menu bar fills
// (Filtermenueerzueinf, shell/MenuBar.h) and the open routines read.
#pragma once

#include "platform/MacTypes.h"

// Entries of the format popups' string list and the size of the table that
// maps an item position to an entry.
inline constexpr SInt16 kFormatListID = 200;
inline constexpr SInt16 kFiltertransferSize = 256;
// Item position in a format popup -> entry number in string list 200 (index 0 unused).
extern SInt16 G_filtertransferarr[kFiltertransferSize];
