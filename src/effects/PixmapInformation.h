// Small dialogs of the image menus: facts about an image's working pixels
// (size, resolution, depth, bytes, colour count and a list of up to 256 of
// its colours), the settings of the grid shown over image windows and the
// settings of the trim command.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"

struct Bildrec;

inline constexpr SInt16 kPixmapinfodialogid = 150;
inline constexpr SInt16 kPixmapinfodialogposslot = 150;
inline constexpr SInt16 kGitterdialogid = 424;
inline constexpr SInt16 kGitterdialogposslot = 152;
inline constexpr SInt16 kTrimmendialogid = 404;
inline constexpr SInt16 kTrimmendialogposslot = 154;

// The information dialog of the selection (when there is one) or the image.
// Nothing when the colour census was stopped or failed.
void Pixmapinformation(Bildrec* bild);
// The draw procedure of the colour list: the first min(count, 256) colours as
// 8 x 8 squares, 16 to a row. The dialog's reference value points to the
// colour count (SInt32) followed by 256 colours.
void Farbenlistezeichnen(DialogRef dialog, DialogItemIndex item);

void Abschneidenoptionen();

void Gridoptionen();
