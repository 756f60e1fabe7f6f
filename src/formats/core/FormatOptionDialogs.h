// The per-format save options dialogs, the split dialog and the movie frame
// options. Until they are built their routines are stand-ins
// (SaveOptionsStandIns.cpp): each records its call in the stand-ins' call
// log. A per-format dialog tells the user in an alert that the format's
// options are not available yet and answers OK without changing any setting
// (a test may queue other answers, SaveOptionsStandIns.h); the split and
// frame dialogs answer as cancelled dialogs (false).
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// ---- Per-format options dialogs (true for OK).
bool Pictoptionen(Bildrec* bild, bool ohnebild);
bool Pictresourceoptionen(Bildrec* bild, bool ohnebild);
bool Tiffoptionen(bool ohnebild);
bool Gifoptionen(bool jif, bool ohnebild);  // jif: the JIF variant
bool Startscreenoptionen();
bool Bmpoptionen();
bool Psdoptionen();
bool Epsoptionen();
bool Pnmoptionen();
bool Sgioptionen();
bool Pngoptionen();
bool Rawoptionen();
bool Asciioptionen();
bool Iconoptionen();
bool Palmoptionen();
bool Sliceoptionen();
bool Handyoptionen(Bildrec* bild, bool ohnebild);
bool Electricimageoptionen();
bool Swfoptionen();
bool Optionenpgpf();
bool Svgoptionen();
bool Rsboptionen();
bool Ddsoptionen();
bool Bytearrayoptionen();

// The tile settings of splitting an image on saving; false when cancelled.
bool Splittendialog();
// The frame options of a movie export for `frames` video frames; false when
// cancelled.
bool Quicktimeframeoptionen(SInt32 frames, bool flag);
