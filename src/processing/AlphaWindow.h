// The alpha window: an image's alpha channel shown as a grey image in a
// window of its own.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// The alpha channel of the image in its own window.
void Alphakanal(Bildrec* bild, SInt32 zeigen);
// Closes the window that shows the alpha channel of `bild`, if one is open.
void Closeassociatedalphawindow(Bildrec* bild);

// Copies the image's alpha channel into its alpha-channel view window, when
// it has one, and redraws that window.
void Storeforwardchangesinalphachannel(Bildrec* bild);

// Copies the pixels of an alpha-channel view window back into its owner's
// alpha channel and redraws the owner.
void Storebackchangesinalphachannel(Bildrec* ansicht);
