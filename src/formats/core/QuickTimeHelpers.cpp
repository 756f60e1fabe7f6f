// Movie helpers. Movie files are recognised by type or extension and
// confirmed by the movie libraries (bridges/PrvMovie.h); there is no
// compression component: the compression dialogs say that they are not
// available. The progress procedure works without a movie.

#include "formats/core/QuickTimeHelpers.h"

#include <algorithm>

#include "bridges/PrvMovie.h"
#include "foundation/Alerts.h"
#include "foundation/Strings.h"
#include "platform/files/Files.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/quickdraw/QDOffscreen.h"

namespace {

void Kompressionnichtverfuegbar() {
    ALRTOK(kMeldungkompressionnichtverfuegbar, Str255(), Str255(), 0);
}

}  // namespace

Boolean Istquicktimedatei(OSType dateityp, const Str255& dateiname, SInt16 vref, SInt32 ordnerid) {
    // Movie files by their type or extension, confirmed by the movie
    // libraries (which read only the file's head).
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    static const char* const kFilmendungen[] = {"MOV", "QT", "MP4", "M4V", "MPG", "MPEG", "M1V", "M2V", "AVI", "MKV",
                                                "WEBM", "FLV", "WMV", "3GP", "3G2", "DV", "MTS", "M2TS", "OGV", "VOB"};
    bool kandidat = dateityp == FourCC("MooV") || dateityp == FourCC("MPEG") || dateityp == FourCC("VfW ");
    for (const char* e : kFilmendungen) kandidat = kandidat || endung == e;
    if (!kandidat || dateiname.empty()) return false;
    FSSpec datei{};
    const OSErr status = FSMakeFSSpec(vref, ordnerid, dateiname, &datei);
    return status == noErr && PrvIsMovieFile(datei);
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
    return PrvMovieFrameCount(film);
}

TimeValue Getnextframe(Movie film, TimeValue zeit) {
    return film ? PrvMovieNextFrameTime(film, zeit) : zeit;
}
