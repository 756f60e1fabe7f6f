// The JPEG and JPEG 2000 save options dialogs with a live preview: the
// uncompressed pixels beside the same pixels after a round trip through the
// writer and the reader at the chosen settings, the size of the source file
// and the size of the file the settings would write. A third, small dialog
// chooses the metadata of a selection copied losslessly out of an unchanged
// JPEG file.
//
// The choices go into the preference record and the save settings
// (Speichereinstellungen); with an image (and without the without-image
// flag), OK also gives the image its own JPEG settings, which its next save
// uses. Cancel changes nothing.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Dialog 4053. True for OK, false for Cancel. `ohnebild`: the settings are
// chosen for files in general (batch, browser, slice export): the image is
// ignored and nothing that needs pixels is offered. `nurauswahl`: only the
// selection is saved (the previews and the estimate use its pixels).
bool Jpegoptionen(Bildrec* bild, bool ohnebild, bool nurauswahl);
// Dialog 221: the metadata of a losslessly copied selection. True for OK.
bool Jpegverlustlosoptionen(Bildrec* bild);
// Dialog 203, as Jpegoptionen for JPEG 2000.
bool Jpeg2000optionen(Bildrec* bild, bool ohnebild, bool nurauswahl);
