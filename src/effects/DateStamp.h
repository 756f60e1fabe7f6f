// The date stamp and the grab options of the image window's contextual
// menu: the capture date (and time) of a photograph, from its EXIF data,
// written into the image in one corner; the stamp's font, size, corner,
// margins and kind; the file naming of the grab-to-desktop command.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

void Graboptions();                                // name and digits of grab files (DLOG 441)

void Datetimeoptions();                            // options of the date stamp (DLOG 442)

// Stamps the EXIF capture date into the image (undo text 43); an image
// without an EXIF date is left alone.
void Insertdatetime(Bildrec* bild);

namespace pv::effects {
// The seconds since the system epoch of an EXIF date "YYYY:MM:DD HH:MM:SS"
// (any single separator characters); false for a text too short or without
// digits where they belong.
bool Exifdatumsekunden(const Str255& text, UInt32& sekunden);
// The stamp's text for those seconds: the short date, with `mitzeit` a space
// and the time with seconds.
Str255 Datumstempeltext(UInt32 sekunden, bool mitzeit);
}  // namespace pv::effects
