// The new-image command: a dialog that edits the stored defaults for new
// images (size in a unit of choice, resolution, depth, palette, transparent
// background) and the routine that makes an empty image window from them,
// which the scripts call without the dialog.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

inline constexpr SInt16 kNeuesbilddialogid = 130;
inline constexpr SInt16 kNeuesbilddialogposslot = 131;

// Runs the dialog; true when it was confirmed (the defaults are then stored).
bool Neuesbilddialog();

// A new white image window from the defaults. A file type of four blanks
// means no file; any other gives the image the file's identity (name, type
// and the format code of its extension). Nil when the pixel buffer cannot be
// made (reported).
WindowRef DoNeuesBildErzeugen(const FSSpec& datei, OSType& dateityp);

// The new-image command with a file identity (an empty file and a type of
// four blanks for none): the dialog, then, when it was confirmed, the image
// (DoNeuesBildErzeugen). Nil when cancelled or the image cannot be made.
WindowRef Neuesbilderzeugen(const FSSpec& datei, OSType& dateityp);

// The menu command: the dialog, then the image when it was confirmed.
void Neuesbildbefehl();

namespace pv::effects {
// Fills entries 0 to 255 of the palette for a new image of the depth (1 to
// 8) and palette kind (0, 1 system colours, 2 grey levels, 3 web-safe,
// 4 Windows, 5 Palm OS). False, with the palette unchanged, when the
// kind's palette cannot be had.
bool Neuebildpalette(SInt32 tiefe, SInt32 art, RGBColor* palette);
// The format code a new image takes from its file name's extension:
// 'GIFf' for GIF, 'PNGf' for PNG, 'JPEG' for anything else.
OSType Neuesbildformatcode(const Str255& name);
}  // namespace pv::effects
