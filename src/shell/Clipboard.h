// Pasting from and copying to the clipboard (the scrap).
//
// Paste reads a fixed table of flavours: 'PICT', 'PDF ', 'PNGf', 'TIFF',
// 'icns', premultiplied pixels 'PixB' with their row length 'rowB', the
// copied size 'RECT' and the selection's shape 'rgn '. Copy puts the
// selection as PNG ('PNGf', with its transparency and its shape as alpha),
// as a picture ('PICT') when the picture builder gives one, optionally as
// TIFF, and with "edit store rects" its shape and size. With a display the
// scrap is the desktop's clipboard (platform/ui/display/Selection.h), so
// other programs see the PNG as image/png.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Puts the selection (breite x hoehe) on the clipboard; without `behalten`
// the selection is deleted afterwards (Cut). `jpeg` records the picture
// JPEG-compressed, `transfermodus` with the image's transfer mode.
void Clipboardsetzen(Bildrec* bild, SInt32 breite, SInt32 hoehe, bool behalten, bool jpeg, bool transfermodus);

// Takes the clipboard's picture: as a new image (`neuesbild`; `neu` then
// holds the new window's record, or nil when none was made) or into `bild`
// as a floating selection placed by `platzierung`: negative at (x, y) (with
// `zentriert` centred there) and pulled inside the image; 0 centred; 1 top
// centre; 2 bottom centre; 3 left middle; 4 right middle; larger codes leave
// it at the top left. False when nothing was pasted.
bool Clipboardholen(Bildrec*& neu, bool neuesbild, SInt32 x, SInt32 y, SInt32 zentriert, SInt32 platzierung,
                    Bildrec* bild);

// A new image window from the image's selection; nothing without one.
void Bildfromselection(Bildrec* bild);
