// Stand-ins for the per-format save options dialogs, the split dialog and the
// movie frame options until their own issue builds them. Each records its
// call (windows/WindowStandIns.h). A per-format dialog tells the user in an
// alert that the format's options are not available yet and answers OK
// without changing any setting (a test may queue other answers); the split and frame
// dialogs answer as cancelled dialogs (false).
#pragma once

#include "formats/core/SaveOptions.h"
#include "platform/MacTypes.h"

struct Bildrec;

// ---- Per-format options dialogs (true for OK).
bool Pictoptionen(Bildrec* bild, bool ohnebild);
bool Pictresourceoptionen(Bildrec* bild, bool ohnebild);
bool Tiffoptionen(bool ohnebild);
bool Gifoptionen(bool jif, bool ohnebild);  // jif: the JIF variant
bool Startscreenoptionen();
bool Bmpoptionen();
bool Jpegoptionen(Bildrec* bild, bool ohnebild, bool nurauswahl);
bool Jpegverlustlosoptionen(Bildrec* bild);
bool Jpeg2000optionen(Bildrec* bild, bool ohnebild, bool nurauswahl);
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

namespace pv::standins {
// The next per-format options stand-in answers `ok` instead of OK; several
// calls queue several answers, used in order. ClearOptionsAnswers drops them.
void AnswerNextOptionsDialog(bool ok);
void ClearOptionsAnswers();
}  // namespace pv::standins
