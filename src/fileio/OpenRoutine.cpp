// The central open routine: the format decision settles, screens and reads
// the file, the dispatch hands it to exactly one reader or special opener,
// and the finishing turns the filled record into a document.
#include "fileio/FileIO.h"

#include <optional>

#include "bridges/PrvMemory.h"
#include "fileio/FormatDecision.h"
#include "fileio/OpenFinishing.h"
#include "fileio/ReaderDispatch.h"
#include "fileio/RefusalReasons.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "foundation/Utilities.h"
#include "foundation/WholePicture.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/OpenFormatPopup.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"

thread_local bool Ladeerror = false;
thread_local FSSpec G_masterspecrec;

namespace {

constexpr OSType kOpenRoutineVierleerzeichen = FourCC("    ");
constexpr SInt16 kCursoruhr = 4;
constexpr UInt16 kOpenRoutineFormularblock = 0x0800;  // Finder flag of stationery pads

// The load code the format index names: G_filtertransferarr at the index
// for indexes above 2 (positions 1 and 2 of the popup hold none).
SInt16 Ladecodeholen(SInt32 formatindex) {
    if (formatindex <= 2 || formatindex >= kFiltertransferSize) return 0;
    return G_filtertransferarr[formatindex];
}

}  // namespace

Boolean Bildladen(SInt32 formatIndex, Bildrec*& bild, bool allocate, const FSSpec& file, bool offerRawImport,
                  SInt32 openMode, bool rememberRecent, bool preview, SInt32 previewWidth, SInt32 previewHeight,
                  bool window, Seitenanforderung* pageRequest, Ladeoptionen* openOptions) {
    Ladeerror = true;
    Resourcepruefen = true;
    G_masterspecrec = file;
    pv::fileio::ClearRefusalReason();
    const UInt64 meldungenvorher = pv::alerts::ReportCount();
    pv::reading::BeginPictureRead();
    // A reader that reports an error without naming the file names this one.
    std::optional<pv::alerts::ScopedLoadingFile> ladedatei;
    if (!file.name.empty()) ladedatei.emplace(Str255(file.name));

    if (allocate) {
        Initbildptr(bild);
        if (!bild) {
            Systemalrtausfuehren(memFullErr, Str255(file.name), openMode);
            return false;
        }
    } else if (!bild) {
        return false;  // nothing to read into
    }
    Initfuerneuesbild(bild);

    Ladelauf lauf{.formatindex = formatIndex,
                  .bild = bild,
                  .rawanbieten = offerRawImport,
                  .modus = openMode,
                  .vorschau = preview,
                  .vorschaubreite = previewWidth,
                  .vorschauhoehe = previewHeight,
                  .fenster = window,
                  .seite = pageRequest,
                  .optionen = openOptions};
    lauf.auswahl.datei = file;
    const bool ohnename = file.name.empty();

    const bool vorbereitet = Dateizumladenvorbereiten(lauf.puffer, lauf.laenge, lauf.auswahl, lauf.finderinfo,
                                                      lauf.photocd, openMode, rememberRecent, lauf.prozent);
    if (vorbereitet) {
        bild->Formatcode = kOpenRoutineVierleerzeichen;
        bild->Quelldateispec = G_masterspecrec;  // the file chosen (an encoded input's own file)
        bild->Dateispec = lauf.auswahl.datei;    // the file read

        lauf.dateiname = Str255(lauf.auswahl.datei.name);
        Endunguppercaseholen(lauf.dateiname, lauf.endung);
        if (openMode == 0) Mausformsetzen(kCursoruhr);
        lauf.formularblock = (lauf.finderinfo.fdFlags & kOpenRoutineFormularblock) != 0;
        lauf.dateityp = lauf.finderinfo.fdType;

        // A call without a file takes the format the user left in the open
        // dialog; a call with a file keeps its own.
        if (ohnename) lauf.formatindex = pv::prefs::Settings().Openformatselection;
        lauf.ladecode = Ladecodeholen(lauf.formatindex);

        {
            // The readers see the settings as they are when the decode
            // begins, whatever changes them meanwhile.
            const pv::prefs::SettingsSnapshot einstellungen;
            Leserwaehlen(lauf);
        }
        if (lauf.ok) {
            if (lauf.abschluss == Ladeabschluss::voll) Geladenesbildabschliessen(lauf);
            if (lauf.abschluss == Ladeabschluss::kurz) Importiertesbildabschliessen(lauf);
            if (lauf.dokumentgemacht) Oeffnenabschliessen(lauf);
        }
    } else {
        // Whatever the format decision left behind does not outlive the call.
        Infodialogloeschen(lauf.prozent);
        PrvDisposePtr(&lauf.puffer);
    }

    const bool erfolg = lauf.ok && lauf.dokumentgemacht;
    // Whole only when its reader said so and nothing was reported meanwhile.
    if (erfolg && bild)
        bild->Ganzgelesen = pv::reading::WholePictureNoted() && pv::alerts::ReportCount() == meldungenvorher;
    // A refusal names its reason: what was reported while the file was read,
    // or else what the file itself shows (missing, unreadable, a format no
    // reader knows, or one a reader knows but could not read). The
    // interactive open reports it when nobody said it (an unknown file only
    // when the raw-data question did not show it); the batch run does so
    // itself.
    if (!erfolg && !lauf.ok && !lauf.abgebrochen && !G_abbrechen && !preview && lauf.auswahl.gewaehlt &&
        (vorbereitet || pv::alerts::ReportCount() != meldungenvorher)) {
        pv::fileio::NoteRefusal(lauf.auswahl.datei, meldungenvorher);
        if (openMode == 0) pv::fileio::ReportRefusal(openMode, offerRawImport);
    }
    if (allocate && !erfolg && bild) {
        // A reader that failed may leave what it read (comment, metadata,
        // pixels) in the record; all of it is freed here so that a failed
        // open leaks nothing.
        Bildinhaltloeschen(bild);
        Disposebildptr(bild);
    }
    return erfolg;
}

void Init_lade_ostypen() { G_anfdateiptr = nullptr; }
