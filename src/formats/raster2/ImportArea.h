// The import area of the wavelet formats (ECW and MrSID): the dialog in
// which the user picks, before anything is decoded, the rectangle of the
// image to load and a power-of-two reduction; and the ECW writer.
#pragma once

#include "bridges/PrvLongRect.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// Dialog 448 for the file at the POSIX path ('.ECW' or 'msid'): true when the
// user confirmed with OK; then the four variables hold the area as typed
// (left = right or top = bottom: the whole image) and "open downsample
// wavelet" the reduction step, which is also given in `stufe`. Cancel sets
// `abgebrochen`. False without showing anything when the image's size
// cannot be had. A caller that has the image's size already gives it in
// `breite` and `hoehe`; otherwise the decoding kit is asked.
bool Importarea_importdialog(const char* pfad, const FSSpec& datei, SInt32& links, SInt32& oben, SInt32& rechts,
                             SInt32& unten, OSType format, bool& abgebrochen, SInt32* stufe = nullptr,
                             SInt32 breite = 0, SInt32 hoehe = 0);

// ECW, save code 74: grey images (indexed with a grey palette) as one band
// of brightness values, everything else as three bands red, green, blue.
bool Ecweinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent);

namespace pv::importarea::detail {
// The estimated size of an area at reduction step s, as the dialog shows it
// ("61.00 MB", "5.96 GB", with the system's decimal separator).
Str255 Groessentext(SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten, SInt32 stufe, bool einbyte);
// A typed area made a rectangle inside an image of w x h: edges put in
// order, left and top at most size - 2, right and bottom at least 2.
PrvLongRect Bereichklemmen(SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten, SInt32 breite, SInt32 hoehe);
}  // namespace pv::importarea::detail
