// Inner entries of the TIFF writer and of the page joining, for the writer's
// own callers and its tests.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

namespace pv::tiff::detail {

// A 16-bit grey copy of an image: one channel of width x height samples in
// host order, row after row.
struct Tiffgraukopie {
    const UInt16* daten = nullptr;
    SInt32 kanaele = 0;
    SInt32 breite = 0;
    SInt32 hoehe = 0;
};

// Tiffschreiben with the image's 16-bit grey copy given (nil: none). With
// "save tiff 16bit" set, a one-channel copy of the page's size, an 8-bit
// image and the image unchanged, the page is written with 16-bit samples.
bool Tiffschreibenmitgraukopie(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                               double aufloesungx, double aufloesungy, SInt32 modus, Prozentdialogrec* prozent,
                               const Str255& seitentitel, const Tiffgraukopie* graukopie);

// Tiffanfuegen with its outcome: true when the target now holds the joined
// file. Failures were reported; the target then is byte for byte what it was.
bool Tiffanfuegenmitergebnis(const FSSpec& quelle, const FSSpec& ziel, SInt32 modus, bool loeschen);

}  // namespace pv::tiff::detail
