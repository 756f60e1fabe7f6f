// Movie helpers. This system has no movie library and no compression
// component: no file is taken for a movie, the compression dialogs say that
// they are not available, and the frame routines answer as for a movie
// without video frames. The progress procedure works without a movie.

#include "formats/core/QuickTimeHelpers.h"

#include <algorithm>

#include "foundation/Alerts.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/quickdraw/QDOffscreen.h"

namespace {

void Kompressionnichtverfuegbar() {
    ALRTOK(kMeldungkompressionnichtverfuegbar, Str255(), Str255(), 0);
}

}  // namespace

Boolean Istquicktimedatei(OSType dateityp, const Str255& dateiname, SInt16 vref, SInt32 ordnerid) {
    return false;
}

Boolean Standbildkompressionfestlegen(Bildrec* bild, bool programmweit) {
    Kompressionnichtverfuegbar();
    return false;
}

Boolean Filmkompressionfestlegen(Bildrec* bild, bool programmweit) {
    Kompressionnichtverfuegbar();
    return false;
}

OSErr Prvquicktimeprogressproc(SInt16 nachricht, Fixed anteil, Qtprogressrec* referenz) {
    if (!referenz) return noErr;
    const bool gespeicherterport = referenz->modus == kQtprogressgespeicherterport;
    CGrafPtr port = nullptr;
    GDHandle geraet = nullptr;
    if (gespeicherterport) {
        GetGWorld(&port, &geraet);
        GWorldRestaurieren();
    }
    OSErr ergebnis = noErr;
    switch (nachricht) {
        case kQtprogressoeffnen:
            Prozentbalkenzeichnen(referenz->prozent, true);
            break;
        case kQtprogressprozent: {
            bool abgebrochen = false;
            const SInt64 prozent = SInt64(anteil) * 100 / 65536;
            Prozentzahlsetzenmitabbrechen(referenz->prozent, SInt16(std::clamp<SInt64>(prozent, 0, 100)), true, abgebrochen);
            if (abgebrochen) ergebnis = kQtabbruch;
            break;
        }
        case kQtprogressschliessen:
            ProzentZahlSetzen(referenz->prozent, 100);
            break;
        default:
            break;
    }
    if (gespeicherterport) {
        GWorldRetten();
        SetGWorld(port, geraet);
    }
    return ergebnis;
}

SInt32 Getmovieframes(Movie film) {
    return 0;
}

TimeValue Getnextframe(Movie film, TimeValue zeit) {
    return zeit;
}
