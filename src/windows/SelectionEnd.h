// Ending an image's selection, clearing its area, and a palette index that
// no pixel uses.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

// Ends the selection; with `ablegen` floating pixels are first put into the
// image through the mask, cut to the image (without it they are dropped).
// Frees the mask and the floating buffers; with `neuzeichnen` the window is
// redrawn where the selection was.
void Markierungloeschen(Bildrec* bild, bool ablegen, bool neuzeichnen);
// Fills the selected area of the image (the part in the image) with the
// background colour and clears it in the alpha channel; the selection stays.
void Pvdeleteselectioninmasterbitmap(Bildrec* bild);
// Selects everything the selection leaves out (one undo level); nothing
// remains selected when the selection covered the whole image.
void Markierunginvertieren(Bildrec* bild);
// Grows the selection by one pixel on every side, within the image (one undo
// level).
void Markierungenlarge(Bildrec* bild);
// Fills the selection with the foreground colour: the selected pixels are
// lifted first when they do not float yet (one undo level).
void Markierungmitvordergrundfarbefuellen(Bildrec* bild);
// The highest palette index (0 .. 2^depth - 1) that no pixel of an indexed
// image uses; -1 when every index is in use or the image is not indexed.
SInt32 Getunusedcolorindex(Bildrec* bild);

// Deletes the selection's contents: a floating selection is dropped (the
// image stays as it is); otherwise the selected area is cleared in the image
// (`Pvdeleteselectioninmasterbitmap`). The outline is gone afterwards.
void Pvdeleteselection(Bildrec* bild);

// The floating selection's pixels (nil when the selection is only an
// outline), storing new ones (the previous buffers are not freed) and
// freeing both the pixels and their mask. The outline is not touched.
GWorldPtr Getwindowselectiongworld(Bildrec* bild);
void Setwindowselectiongworld(Bildrec* bild, GWorldPtr pixel, GWorldPtr maske);
void Freewindowselectiongworld(Bildrec* bild);
// Kept for their callers: floating pixels are made where they are needed.
void Generateifnotexistwindowselectiongworld(Bildrec* bild);
void Generatewindowselectiongworld(Bildrec* bild);
