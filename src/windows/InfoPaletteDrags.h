// Text drops on the image-info palette: text dragged from another program or
// another text field onto the palette goes into its text field at the
// selection, when the field is editable. The palette's drop area is its
// port rectangle less the rightmost 7 pixels; it is highlighted while a
// drag that offers text is over it, once the drag has left the palette.
#pragma once

#include "platform/ui/Drag.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// Installed when the palette is shown and removed when it is hidden, on
// `Bildinfofenster`; the refcon is the image record. Silent on failure.
void Textdragroutineninstallieren(Bildrec* bild, Bildrec* refcon);
void Textdragroutinenentfernen(Bildrec* bild);

// The handlers; both answer 0.
OSErr Texttrackingroutine(DragTrackingMessage message, WindowRef window, void* bild, DragRef drag);
OSErr Textreceiveroutine(WindowRef window, void* bild, DragRef drag);
