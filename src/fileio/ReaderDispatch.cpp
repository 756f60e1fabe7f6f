#include "fileio/ReaderDispatch.h"

#include <algorithm>

#include "bridges/PrvMemory.h"
#include "fileio/ContentRecognition.h"
#include "fileio/LayoutDocuments.h"
#include "fileio/ReaderTable.h"
#include "fileio/OpenDialog.h"
#include "fileio/ResourceImages.h"
#include "formats/core/CoreReaders.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/QuickTimeHelpers.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster2/Raster2Readers.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/ProgressDialog.h"
#include "foundation/UpperCalls.h"
#include "platform/memory/MacMemory.h"

Leseraufruf Leserfuerladecode(SInt16 ladecode) {
    if (ladecode < kErsterladecode || ladecode > kLetzterladecode) return nullptr;
    return pv::fileio::detail::Ladecodeaufruf(ladecode);
}

namespace {

constexpr OSType kAnwendungssignatur = FourCC("PXVN");
constexpr SInt16 kMeldungeigenesplugin = 74;  // list 400: the application's own plug-in file
// Load codes handled before the readers: images in the resource fork, PICT
// resources and storyboards.
constexpr SInt16 kLadecodesresourcebild[] = {4, 5, 64};
constexpr SInt16 kLadecodepictresourcen = 136;
constexpr SInt16 kLadecodestoryboard = 110;

bool Istfilterplugin(OSType typ) {
    return typ == FourCC("8BAM") || typ == FourCC("8BIF") || typ == FourCC("8BFM") || typ == FourCC("8BEM");
}

// Closes the progress display and frees the buffer; nothing for what is
// already gone (a reader may have freed the buffer through its variable).
void Aufraeumen(Ladelauf& lauf) {
    Infodialogloeschen(lauf.prozent);
    PrvDisposePtr(&lauf.puffer);
}

// Builds the context the reader calls draw their arguments from.
Leserkontext Kontext(Ladelauf& lauf, bool& abgebrochen) {
    return Leserkontext{.bild = lauf.bild,
                        .puffer = lauf.puffer,
                        .laenge = lauf.laenge,
                        .datei = lauf.auswahl.datei,
                        .dateiname = lauf.dateiname,
                        .dateityp = lauf.dateityp,
                        .modus = lauf.modus,
                        .prozent = lauf.prozent,
                        .vorschau = lauf.vorschau,
                        .maxbreite = lauf.vorschaubreite,
                        .maxhoehe = lauf.vorschauhoehe,
                        .seite = lauf.seite,
                        .fenster = lauf.fenster,
                        .optionen = lauf.optionen,
                        .abgebrochen = abgebrochen,
                        .merker = lauf.merker,
                        .typbehalten = lauf.typbehalten};
}

// The paths that end before a reader. Each returns true when it decided the
// open (lauf.ok and Ladeerror are then settled).
bool Eigenedateien(Ladelauf& lauf) {
    if (lauf.finderinfo.fdCreator != kAnwendungssignatur) return false;
    if (lauf.dateityp == FourCC("pref")) {
        // The application's own settings file: refused without a word.
        lauf.abgebrochen = true;
        return true;
    }
    if (lauf.dateityp == FourCC("PLUG")) {
        ALRTOK(kMeldungeigenesplugin, Str255(), Str255(), lauf.modus);
        return true;
    }
    return false;
}

bool Filterplugin(Ladelauf& lauf) {
    if (!Istfilterplugin(lauf.dateityp)) return false;
    lauf.abgebrochen = true;
    Infodialogloeschen(lauf.prozent);
    if (lauf.modus == 0) Pluginuebernehmen(lauf.dateiname, lauf.auswahl.datei);
    return true;
}

// Photo CD: the kit's reader makes its own window. When it refuses the file
// without a cancel, the file is read into memory and goes on like any other.
bool Photocd(Ladelauf& lauf) {
    if (!lauf.photocd) return false;
    lauf.ok = Pcdauspacken(lauf.bild, lauf.laenge, lauf.auswahl.datei, lauf.modus, lauf.fenster, lauf.vorschau,
                           lauf.abgebrochen, lauf.optionen);
    if (lauf.ok || lauf.abgebrochen) {
        lauf.dokumentgemacht = lauf.ok;  // the reader made the document itself
        Ladeerror = !lauf.ok;
        return true;
    }
    PrvDisposePtr(&lauf.puffer);
    const OSErr fehler =
        Dateieinlesen(lauf.auswahl.datei, lauf.puffer, lauf.laenge, lauf.modus, true, lauf.prozent);
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, lauf.dateiname, lauf.modus);
        Ladeerror = true;
        return true;
    }
    return false;
}

bool Film(Ladelauf& lauf) {
    if (!Istquicktimedatei(lauf.dateityp, lauf.dateiname, lauf.auswahl.datei.vRefNum, lauf.auswahl.datei.parID))
        return false;
    const bool geladen =
        Quicktimeladen(lauf.bild, lauf.auswahl.datei, lauf.modus, 0, lauf.fenster, lauf.abgebrochen);
    if (!geladen && !lauf.abgebrochen) return false;  // the graphics importer may still read it
    lauf.ok = geladen && !lauf.abgebrochen;
    lauf.dokumentgemacht = true;
    Ladeerror = !lauf.ok;
    return true;
}

bool Resourcebilder(Ladelauf& lauf) {
    const bool ladecode = std::find(std::begin(kLadecodesresourcebild), std::end(kLadecodesresourcebild),
                                    lauf.ladecode) != std::end(kLadecodesresourcebild);
    if (lauf.dateityp != FourCC("SCRN") && !ladecode && !Resourcebild) return false;
    lauf.ok = Resourceoeffnen(lauf.bild, lauf.auswahl.datei, lauf.dateityp, lauf.modus, lauf.fenster, lauf.seite,
                              lauf.abgebrochen);
    lauf.dokumentgemacht = lauf.ok;  // the document is made there
    Ladeerror = !lauf.ok;
    return true;
}

bool Pictresourcen(Ladelauf& lauf) {
    if (lauf.ladecode != kLadecodepictresourcen) return false;
    lauf.ok = Pictausresourceoeffnen(lauf.bild, lauf.auswahl.datei, lauf.modus, lauf.fenster, lauf.abgebrochen);
    lauf.dokumentgemacht = lauf.ok;
    Ladeerror = !lauf.ok;
    return true;
}

// Layouts and storyboards open their own windows; Ladeerror stays set, as no
// image record was filled.
bool Layout(Ladelauf& lauf) {
    if (!Layoutdatei) return false;
    Infodialogloeschen(lauf.prozent);
    if (lauf.modus == 0) {
        Layoutladen(lauf.auswahl.datei);
        lauf.ok = true;
    }
    return true;
}

bool Storyboard(Ladelauf& lauf) {
    if (lauf.ladecode != kLadecodestoryboard && lauf.dateityp != FourCC("STRY") && lauf.endung != "STORYBOARD")
        return false;
    Infodialogloeschen(lauf.prozent);
    lauf.ok = pv::services::Storyboardladen(lauf.auswahl.datei, lauf.modus, lauf.abgebrochen);
    return true;
}

// A file that is not in memory (memory was short, or a movie the movie opener
// refused) is read by the file-based JPEG 2000 codec or the QuickTime
// importer from the file itself.
bool Nichtimspeicher(Ladelauf& lauf) {
    if (lauf.puffer) return false;
    if (lauf.endung == "JP2") {
        lauf.ok = Jpeg2000auspacken(lauf.bild, nullptr, lauf.laenge, lauf.auswahl.datei, true, true, true,
                                    lauf.modus, lauf.prozent);
    } else {
        lauf.ok = Mitquicktimeauspacken(lauf.bild, nullptr, lauf.laenge, lauf.auswahl.datei, lauf.dateityp, false,
                                        lauf.modus, lauf.prozent);
    }
    Infodialogloeschen(lauf.prozent);
    // An image was read: unlike the special openers, this path leaves the
    // error flag as every reader path does.
    Ladeerror = !lauf.ok;
    if (lauf.ok) lauf.abschluss = Ladeabschluss::kurz;
    return true;
}

// The reader of the format index: the trial by content for index 1, else the
// reader of the load code (none for index 2 and below).
void Leseraufrufen(Ladelauf& lauf) {
    if (lauf.formatindex == 1) {
        // The trial keeps its own cancelled flag: a stop inside it does not
        // suppress the raw-import question.
        lauf.ok = Formatdurchprobieren(lauf.bild, lauf.puffer, lauf.laenge, lauf.auswahl.datei, lauf.dateityp,
                                       lauf.merker, lauf.modus, lauf.prozent, lauf.typbehalten, lauf.vorschau,
                                       lauf.vorschaubreite, lauf.vorschauhoehe, lauf.seite, lauf.fenster,
                                       lauf.optionen);
        return;
    }
    if (const Leseraufruf aufruf = Leserfuerladecode(lauf.ladecode)) {
        Leserkontext k = Kontext(lauf, lauf.abgebrochen);
        const std::string_view leser = pv::fileio::detail::Ladecodeleser(lauf.ladecode);
        const pv::memory::ScopedDataBound grenze(pv::fileio::detail::Datengrenze(leser, lauf.laenge),
                                                 pv::fileio::detail::Grenzart(leser));
        lauf.ok = aufruf(k);
    }
}

// When no reader took the file in an interactive open, the user may have its
// data read as raw samples.
void Rohdatenanbieten(Ladelauf& lauf) {
    if (lauf.ok || lauf.abgebrochen || !lauf.rawanbieten || lauf.modus != 0) return;
    if (!Unbekanntesformat(lauf.dateiname, lauf.puffer, lauf.laenge)) return;
    if (lauf.optionen) lauf.optionen->Rohdatenbeantwortet = 0;
    lauf.ok = Rawauspacken(lauf.bild, lauf.puffer, lauf.laenge, lauf.modus, false, lauf.dateiname, lauf.prozent,
                           lauf.vorschau, lauf.abgebrochen, lauf.optionen);
}

}  // namespace

void Leserwaehlen(Ladelauf& lauf) {
    lauf.ok = false;
    lauf.abschluss = Ladeabschluss::keiner;
    const bool entschieden = Eigenedateien(lauf) || Filterplugin(lauf) || Photocd(lauf) || Film(lauf) ||
                             Resourcebilder(lauf) || Pictresourcen(lauf) || Layout(lauf) || Storyboard(lauf) ||
                             Nichtimspeicher(lauf);
    if (!entschieden) {
        Leseraufrufen(lauf);
        Rohdatenanbieten(lauf);
        Ladeerror = !lauf.ok;
        if (lauf.ok) lauf.abschluss = Ladeabschluss::voll;
    }
    Aufraeumen(lauf);
}
