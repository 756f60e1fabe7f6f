// The film palette of an image window whose document has frames: a wide
// floating window with the delay of the current frame, its palette,
// transparency and loop controls, the paste and delete buttons and a strip
// of frame thumbnails with the current frame marked. The clicks in it belong
// to the frame commands.
#pragma once

#include "platform/quickdraw/QuickDraw.h"
#include "platform/MacTypes.h"
#include "platform/ui/Events.h"

struct Bildrec;

// Opens the palette when closed (alert 511 for an image without frames),
// closes it when open.
void Filmfenstertoggeln(Bildrec* bild);

// Closes the palette when open (its position is remembered).
void Filmfensterschliessen(Bildrec* bild);

void Redrawfilmfenster(Bildrec* bild);

// The thumbnail strip; with scrollbar the scroll bar's range follows the
// frame count.
void Redrawfilmthumbarea(Bildrec* bild, bool scrollbar);

// The controls, the delay field and the frame marks for the current frame.
void Filmframedatensetzen(Bildrec* bild);

// Redraws the paste and delete buttons when their state changed.
void Filmstatussetzen(Bildrec* bild);

// A key typed into the delay field: the delay (seconds, "." or ",") becomes
// the current frame's (or the image's) delay in milliseconds, at least 1.
void Tasteinfilmfenster(Bildrec* bild, unsigned char zeichen);

// Resizing: the width (at least 400) changes, the height stays 150.
void Filmfenstergroessesetzen(Bildrec* bild, SInt32 width, SInt32 height);

void Filmfenstergroesseaendern(Bildrec* bild, Point where);

// A mouse-down in the palette (local coordinates): a thumbnail shows its
// frame, the paste and delete buttons (followed while the mouse is down)
// insert the clipboard's picture as a frame or delete the current one, the
// check boxes set the loop flag, the current frame's transparency and "edit
// apply to all frames", the radios give the frame the shared or its own
// colours, the delay button gives every frame the current delay (alert
// 2004), the transparency options (dialog 4017) can turn transparency off
// in all frames, the scroll bar scrolls the thumbnails.
void Klickinfilmfenster(Bildrec* bild, Point where, bool shift, const EventRecord& event);

// A frame can be inserted (the frames work like GIF frames).
bool Filmeinfuegenmoeglich(const Bildrec* bild);

// The current frame can be deleted.
bool Filmloeschenmoeglich(const Bildrec* bild);

namespace pv::film {

inline constexpr SInt32 kFilmhoehe = 150;
inline constexpr SInt32 kFilmmindestbreite = 400;

// Thumbnail width and the cell step for an image of the size; the number of
// cells a palette of width w shows.
void Filmzellen(SInt32 bildbreite, SInt32 bildhoehe, SInt32 w, SInt32& daumenbreite, SInt32& schritt, SInt32& zellen);

// The delay in milliseconds a typed text gives ("." or "," as the decimal
// separator; 0 or less gives 1).
SInt32 Filmverzoegerungaustext(const Str255& text);

}  // namespace pv::film
