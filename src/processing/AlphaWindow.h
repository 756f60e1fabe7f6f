// The alpha window: an image's alpha channel shown as a grey image in a
// window of its own.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// The alpha channel of the image in its own window.
void Alphakanal(Bildrec* bild, SInt32 zeigen);
// Closes the window that shows the alpha channel of `bild`, if one is open.
void Closeassociatedalphawindow(Bildrec* bild);
