// Rotating and mirroring browser files in place (see RotatingFiles.h).
#include "browser/RotatingFiles.h"

#include <fcntl.h>

#include <strings.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "platform/files/Files.h"
#include "platform/resources/Resources.h"
#include "platform/quickdraw/Pictures.h"
#include "bridges/PrvGWorld.h"
#include "foundation/NewImage.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/ValueExchange.h"
#include "browser/CustomIcons.h"
#include "browser/ResourceExtras.h"
#include "browser/BrowserRefresh.h"
#include "browser/FileCommands.h"
#include "browser/BrowserSelection.h"
#include "browser/ExifDates.h"
#include "browser/FolderHistory.h"
#include "browser/BrowserRedraw.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "fileio/PreviewsAndIcons.h"
#include "fileio/Save.h"
#include "windows/CloseImage.h"
#include "formats/tiffjpeg/ExifOrientationRepair.h"
#include "formats/tiffjpeg/JpegLossless.h"
#include "formats/tiffjpeg/PdfPages.h"
#include "formats/tiffjpeg/TiffWriterDetail.h"
#include "metadata/FileMetadataReaders.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/MirrorInvert.h"
#include "processing/Rotate90.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"

namespace {

constexpr SInt16 kFortschrittstitel = 899;   // program string before each file's name
constexpr SInt16 kVerlustfreifrage = 482;    // dialog: lossless rotation of an odd size
constexpr SInt16 kTiefeverlustalert = 2023;  // alert: more than 8 bits per sample
constexpr SInt16 kNichtschreibbar = 243;     // message: the image cannot be written back
constexpr SInt16 kKeinformat = 198;          // message: no save format for the file
constexpr SInt16 kSchonaufrecht = 1931;      // message: no selected JPEG file needed turning
constexpr SInt16 kKeinevorschau = 1930;      // message: no selected file has a stored preview to turn
constexpr OSType kTiffcode = FourCC("TIFF");

// Falls back to a value-initialised record while the global pointer is null, so code that only
// reads settings needs no null test. Code that writes a setting has to test the pointer itself.
const Parameterrec& RotatePrefs() {
    static const Parameterrec none{};
    return G_origingParameterPtr ? *G_origingParameterPtr : none;
}

// The lossless transform of each rotation kind (kinds 5 and 6 turn EXIF
// orientations 5 and 7 upright).
SInt32 Jpegtransform(SInt32 art) {
    // The default branch serves kTransversal, but it would also take any kind outside the list, so
    // the range has to be checked before.
    switch (art) {
        case kDrehenlinks: return kJpegDrehen270;
        case kDrehen180: return kJpegDrehen180;
        case kDrehenrechts: return kJpegDrehen90;
        case kSpiegelnwaagrecht: return kJpegSpiegelnwaagrecht;
        case kSpiegelnsenkrecht: return kJpegSpiegelnsenkrecht;
        case kTransponieren: return kJpegTransponieren;
        default: return kJpegTransversal;
    }
}

// The same on a loaded image.
bool Bildtransformieren(Bildrec* bild, SInt32 art) {
    // Every quarter turn starts with this counterclockwise one; the other kinds add mirrorings to
    // it. It is the only step whose failure is reported back.
    auto links = [bild] { return Drehenum90grad(bild, false, false, 1, false); };
    switch (art) {
        case kDrehenlinks: return links();
        case kDrehen180:
            Spiegelnanderxachse(bild, false, 1, false);
            Spiegelnanderyachse(bild, false, 1, false);
            return true;
        // Clockwise is counterclockwise plus a half turn (90 + 180 = 270 degrees), and the two
        // mirrorings together make that half turn.
        case kDrehenrechts:
            if (!links()) return false;
            Spiegelnanderxachse(bild, false, 1, false);
            Spiegelnanderyachse(bild, false, 1, false);
            return true;
        case kSpiegelnwaagrecht: Spiegelnanderyachse(bild, false, 1, false); return true;
        case kSpiegelnsenkrecht: Spiegelnanderxachse(bild, false, 1, false); return true;
        // In a picture of width w the counterclockwise turn moves pixel (x, y) to (y, w-1-x).
        // Mirroring top to bottom then gives (y, x), which is the transposition; the default
        // branch mirrors left to right instead and gets the other diagonal.
        case kTransponieren:
            if (!links()) return false;
            Spiegelnanderxachse(bild, false, 1, false);
            return true;
        default:
            if (!links()) return false;
            Spiegelnanderyachse(bild, false, 1, false);
            return true;
    }
}

// Goes by the name's extension alone, in any letter case; the contents are not looked at.
bool Istjpegname(const FSSpec& datei) {
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    return endung.view() == "JPG" || endung.view() == "JPEG";
}

// The dates the file had before it was turned. A turn the user asked for
// (`einstellung`) keeps the modification date only when "browser keep
// filedate" is on (off, the file shows when it was turned); the upright turn
// by the EXIF orientation always keeps it.
void Datenwiederherstellen(const FSSpec& datei, SInt64 erstellt, SInt64 geaendert, bool einstellung = false) {
    // Two zeros mean that no dates were read, so nothing is put back.
    if (erstellt || geaendert) Dosetfiledatefromsecs(datei, erstellt, geaendert, false);
    std::string pfad;
    if (einstellung && G_origingParameterPtr && G_origingParameterPtr->Browserkeepfiledate == 0 &&
        pv::files::SpecToPath(datei, pfad) == noErr) {
        // Has to follow the restoring above, since it replaces the modification time just set with
        // the current time. UTIME_OMIT leaves the access time alone.
        const struct timespec zeiten[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
        utimensat(AT_FDCWD, pfad.c_str(), zeiten, 0);
    }
}

// Every page of the file turned into a new multi-page TIFF beside it, which
// takes the file's place once complete; the file stays as it was on any
// failure.
bool Seitenweisedrehen(const FSSpec& datei, SInt32 seiten, SInt32 art, bool& abgebrochen) {
    if (!G_saveprefsptr) return false;
    FSSpec zusammen{};
    bool ok = true;
    std::string pfad;
    ok = pv::files::SpecToPath(datei, pfad) == noErr;
    const std::string ordner = pfad.substr(0, pfad.rfind('/') + 1);
    // Makes an unused name in the file's own folder from the process id and a counter that lives
    // across calls, such as ".pv-rotate-500-3.tif" for the third name of process 500. fnfErr is
    // the wanted answer here: the spec is valid and no such file exists yet.
    auto temp = [&](FSSpec& spec) {
        static unsigned zaehler = 0;
        return pv::files::PathToSpec(ordner + ".pv-rotate-" + std::to_string(getpid()) + "-" +
                                         std::to_string(++zaehler) + ".tif",
                                     spec) == fnfErr;
    };
    ok = ok && temp(zusammen);
    // Pages are read from the untouched original one at a time, so only one page is held in memory
    // and the source stays complete until the exchange at the end.
    for (SInt32 i = 0; ok && i < seiten; ++i) {
        Bildrec* seite = Dokumentseiteladen(datei, i, seiten);
        if (!seite) {
            Systemalrtausfuehren(ioErr, Str255(datei.name), 0);
            ok = false;
            break;
        }
        // Page 0 is saved straight into the collecting file. Each later page goes to a temporary
        // file of its own first and is then appended, which keeps the page order.
        FSSpec ziel = zusammen;
        ok = (i == 0 || temp(ziel)) && Bildtransformieren(seite, art);
        // The loaded page still carries the data of the document it came from. Format, page count
        // and index are reset so that it is saved as a TIFF image of its own.
        seite->Formatcode = kTiffcode;
        seite->Seitenanzahl = 0;
        seite->Seitenindex = 0;
        seite->Unicodenamevorhanden = 0;
        // The save gets a copy, so the shared settings record cannot be changed by it.
        Speichereinstellungen einstellungen = *G_saveprefsptr;
        HFSUniStr255 name{};
        SInt32 flag = 0;
        if (ok) ok = Bildspeichern(seite, ziel, name, flag, false, true, false, false, 4, false, einstellungen);
        // Released on success and failure alike, before the appending, which works on the files
        // only.
        Fensterinhaltloeschen(seite);
        if (ok && i > 0) ok = pv::tiff::detail::Tiffanfuegenmitergebnis(ziel, zusammen, 4, true);
        if (!ok && i > 0) PrvDeleteFile(ziel);
    }
    (void)abgebrochen;
    if (ok) {
        // After the exchange the temporary name stands for the old contents, so deleting it
        // removes the unturned version. Deleting before a successful exchange would lose the
        // turned pages.
        FSSpec z = datei, t = zusammen;
        ok = PrvExchangeFiles(z, t) == noErr;
        if (ok) PrvDeleteFile(t);
    }
    // Reached with a partly filled collecting file or after a failed exchange; in both cases the
    // original still has its own contents.
    if (!ok) PrvDeleteFile(zusammen);
    return ok;
}

// The loading path: load, transform, save over the file in its format.
bool Geladendrehen(const FSSpec& datei, SInt32 art, UInt8& abgebrochen) {
    Bildrec* bild = Dokumentseiteladen(datei, 0, 0);
    if (!bild) return false;
    // A page count of 0 is treated as a single page.
    const SInt32 seiten = std::max<SInt32>(bild->Seitenanzahl, 1);
    if (bild->Graukopie16) {
        // Written back the file keeps 8 bits per sample; button 1 stops.
        if (Alrtausfuehrenmitrueckgabe(kTiefeverlustalert, 0, Str255(datei.name), Str255()) == 1) {
            Fensterinhaltloeschen(bild);
            // Returning false alone would look like a failure; this flag tells the caller that the
            // user ended the run.
            abgebrochen = 1;
            return false;
        }
    }
    // Zero and four spaces both count as "no film type". Any other type, or a film attached to the
    // image, rules out writing back, and the file is left as it is.
    if ((bild->Filmtyp != 0 && bild->Filmtyp != FourCC("    ")) || bild->Bildfilm) {
        ALRTOK(kNichtschreibbar, Str255(datei.name), Str255(), 0);
        Fensterinhaltloeschen(bild);
        return false;
    }
    bool ok = false;
    if (seiten > 1) {
        // The format has to be read before the image is released on the next line. Only a TIFF can
        // go on from here, because the page-by-page path writes nothing else.
        const bool tiff = bild->Formatcode == kTiffcode;
        Fensterinhaltloeschen(bild);
        if (!tiff) {
            ALRTOK(kKeinformat, Str255(datei.name), Str255(), 0);
            return false;
        }
        bool stop = false;
        return Seitenweisedrehen(datei, seiten, art, stop);
    }
    if (Bildtransformieren(bild, art) && G_saveprefsptr) {
        bild->Bildveraendert = true;
        Speichereinstellungen einstellungen = *G_saveprefsptr;
        // Unlike the page-by-page path, this save passes the image's own Unicode name and flag on,
        // since the file is written under its existing name.
        HFSUniStr255 name = bild->Unicodename;
        SInt32 flag = bild->Unicodenamevorhanden;
        ok = Bildspeichern(bild, datei, name, flag, false, true, false, false, 4, false, einstellungen);
        if (!ok) ALRTOK(kKeinformat, Str255(datei.name), Str255(), 0);
    }
    Fensterinhaltloeschen(bild);
    return ok;
}

// Maps an EXIF orientation to the kind that undoes it: 6 needs a clockwise quarter turn, 8 a
// counterclockwise one. Orientation 1, -1 (none read) and values outside 2 to 8 give -1, which
// callers take as "nothing to turn".
SInt32 Aufrechtart(SInt32 orientierung) {
    switch (orientierung) {
        case 2: return kSpiegelnwaagrecht;
        case 3: return kDrehen180;
        case 4: return kSpiegelnsenkrecht;
        case 5: return kTransponieren;
        case 6: return kDrehenrechts;
        case 7: return kTransversal;
        case 8: return kDrehenlinks;
        default: return -1;
    }
}

// Shows step i of n as a whole percentage, rounded down (3 of 8 gives 37), and answers whether the
// user stopped the run. With n = 0 it shows 100 instead of dividing by zero.
bool Fortschrittsschritt(Prozentdialogrec* fortschritt, SInt32 i, SInt32 n) {
    bool stop = false;
    Prozentzahlsetzenmitabbrechen(fortschritt, SInt16(n > 0 ? (i * 100) / n : 100), true, stop);
    return stop;
}

void Titelsetzen(Prozentdialogrec* fortschritt, const Str255& name) {
    Str255 titel;
    Stringholen(kFortschrittstitel, titel);
    Infotitelausgeben(fortschritt, Str255(titel.str() + " " + name.str()));
}

// Both settings must agree before a turned file gets a new preview; otherwise the callers only
// have the file refreshed or redrawn.
bool Mitvorschau() {
    const Parameterrec& p = RotatePrefs();
    return p.Browserthumbautopreview == 1 && p.Browseraddpreviewkind < 2;
}

}  // namespace

SInt16 Jpegrotationsfrage() {
    // Static, so the position handed to the drawing and closing calls is kept from one question to
    // the next.
    static SInt32 position = 0;
    DialogRef d = ModalZeichnen(kVerlustfreifrage, position);
    // Without a dialog the answer is 1, so the run goes on with the stored setting.
    if (!d) return 1;
    const bool neu = RotatePrefs().Openjpegrotationkind == 1;
    Radiobuttons(d, 4, 5, neu ? 5 : 4);
    SInt16 item = 0;
    // Items 4 and 5 only switch the radio buttons and keep the dialog open; items 1 to 3 end it.
    for (;;) {
        Modalwartenauftastenormal(d, item);
        if (item == 4 || item == 5) Radiobuttons(d, 4, 5, item);
        if (item >= 1 && item <= 3) break;
    }
    // Stored for all three answers, stopping included, and before the dialog is closed because the
    // control is still needed. Drehen reads the setting right after the answer.
    if (G_origingParameterPtr) G_origingParameterPtr->Openjpegrotationkind = Controlstatusholen(d, 5) ? 1 : 0;
    ModalLoeschen(d, position);
    return item;
}

namespace {
// Declared ahead because the public function below calls it before its definition.
bool Drehen(const FSSpec& datei, SInt32 art, bool vorschau, bool& nochfragen, bool auffrischen, UInt8& abgebrochen,
            bool einstellung);
}  // namespace

bool Dorotatespecrec(const FSSpec& datei, SInt32 art, bool vorschau, bool& nochfragen, bool auffrischen,
                     UInt8& abgebrochen) {
    // The last argument marks a turn the user asked for, so the setting for the modification date
    // applies. Dorotatefileifrotated passes false there.
    return Drehen(datei, art, vorschau, nochfragen, auffrischen, abgebrochen, true);
}

namespace {
// Turns one file in a fixed order: check it, note its dates, choose the lossless or the loading
// path, put the dates back, then renew the preview or refresh the browsers. Up to the choice of
// path nothing is written, so an early return leaves the file unchanged.
bool Drehen(const FSSpec& datei, SInt32 art, bool vorschau, bool& nochfragen, bool auffrischen, UInt8& abgebrochen,
            bool einstellung) {
    std::string pfad;
    struct stat st {};
    if (pv::files::SpecToPath(datei, pfad) != noErr || stat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Too small to be an image worth turning: left alone, the run goes on.
    if (st.st_size <= 1024) return true;
    SInt64 erstellt = 0, geaendert = 0;
    // Taken before the first write, because turning the file changes its dates.
    Dogetfiledate(datei, erstellt, geaendert);
    SInt16 ref = 0;
    // Opened for writing and closed again at once, only to learn whether it can be written. A
    // locked file is thus reported before any question is asked or work is done.
    OSErr fehler = FSpOpenDF(&datei, fsRdWrPerm, &ref);
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, Str255(datei.name), 0);
        return false;
    }
    FSClose(ref);
    const Parameterrec& p = RotatePrefs();
    SInt32 breite = 0, hoehe = 0;
    // The contents decide here, not the name: both values start at 0, and a file that yields no
    // JPEG frame size takes the loading path.
    GetJPEGFrameSize(datei, breite, hoehe);
    bool ergebnis = false;
    bool verlustfrei = breite > 0 && hoehe > 0;
    if (verlustfrei) {
        // Clears the caller's variable, so the question is also dropped for the remaining files of
        // the run.
        if (p.Savenolosslesswarning) nochfragen = false;
        // JPEG stores its samples in blocks that span up to 16 pixels, so edges off that grid
        // cannot simply be moved. At 4000 x 3000 the width fits but 3000 % 16 is 8, so the size
        // counts as uneven; 4000 x 3008 would not.
        const bool ungerade = breite % 16 != 0 || hoehe % 16 != 0;
        if (p.Browserlosslessrotation && nochfragen && ungerade) {
            const SInt16 antwort = Jpegrotationsfrage();
            // False ends the caller's loop as well, and the file has not been touched yet.
            if (antwort == 2) return false;
            if (antwort == 3) nochfragen = false;
        }
        // Read after the question, which may just have stored a new choice. It also holds when no
        // question was asked.
        if (ungerade && RotatePrefs().Openjpegrotationkind == 1) verlustfrei = false;
    }
    if (verlustfrei) {
        // Asks for room for twice the file's size. The doubling is done in 64 bits and capped at
        // 0x7fffffff because the check takes 32 bits: a file of 1.5 GB would otherwise overflow.
        const SInt64 groesse = SInt64(st.st_size) * 2;
        if (!PrvHasFreeSpaceFor(datei, SInt32(std::min<SInt64>(groesse, 0x7fffffff)))) {
            Systemalrtausfuehren(-5008, Str255(datei.name), 0);
            return false;
        }
        FSSpec f = datei;
        fehler = Rotatejpeg(f, Jpegtransform(art));
        if (fehler != noErr) {
            // -1 is no system error code the alert could explain, so it is shown as a general
            // input/output error.
            Systemalrtausfuehren(fehler == -1 ? OSErr(ioErr) : fehler, Str255(datei.name), 0);
            return false;
        }
        ergebnis = true;
    } else {
        ergebnis = Geladendrehen(datei, art, abgebrochen);
    }
    if (!ergebnis) return false;
    // The dates stay as they were (the modification date as the setting says).
    Datenwiederherstellen(datei, erstellt, geaendert, einstellung);
    // Writing a preview takes precedence over refreshing, and its result becomes the result of the
    // whole call: false can therefore also mean that the image was turned but its preview failed.
    // The dates are already back at this point, so a refresh finds the right ones.
    if (vorschau)
        ergebnis = Bildiconerzeugen(datei, true);
    else if (auffrischen)
        Refreshdatei(datei);
    // Done a second time because writing the preview changes the file again.
    Datenwiederherstellen(datei, erstellt, geaendert, einstellung);
    return ergebnis;
}
}  // namespace

// Answers the orientation found before turning, whatever became of the turn. A file with
// orientation 1 returns 1 untouched; a name without a JPEG extension returns 0 without being read.
SInt32 Dorotatefileifrotated(const FSSpec& datei) {
    if (!Istjpegname(datei)) return 0;
    SInt32 orientierung = -1;
    Jpegexiforientationholen(datei, orientierung);
    const SInt32 art = Aufrechtart(orientierung);
    if (art < 0) return orientierung;
    bool nochfragen = true;
    UInt8 abgebrochen = 0;
    Drehen(datei, art, false, nochfragen, true, abgebrochen, false);
    return orientierung;
}

void Browserrotate(Browserrec* browser, SInt32 art) {
    pv::browserfiles::detail::Laufmerken("Browserrotate", art);
    if (!browser || art < kDrehenlinks || art > kTransversal) return;
    Simplelisteintrag* liste = nullptr;
    SInt32 anzahl = 0;
    Simplelisterzeugen(browser, liste, anzahl);
    // The list holds the files in reverse order of discovery.
    std::vector<Simplelisteintrag*> dateien;
    // Inserting at the front restores the order of discovery. The vector only borrows the nodes,
    // so the list may be freed only after the loop.
    for (Simplelisteintrag* k = liste; k; k = k->Naechsterknoten) dateien.insert(dateien.begin(), k);
    bool nochfragen = true;
    UInt8 abgebrochen = 0;
    Prozentdialogrec* fortschritt = Infodialogzeichnen(2, Str255(), Str255(), 0);
    Prozentbalkenzeichnen(fortschritt, false);
    bool weiter = true;
    for (std::size_t i = 0; i < dateien.size() && weiter && !abgebrochen; ++i) {
        Simplelisteintrag* k = dateien[i];
        Titelsetzen(fortschritt, Str255(k->Dateispec.name));
        weiter = Dorotatespecrec(k->Dateispec, art, Mitvorschau(), nochfragen, true, abgebrochen);
        // Done even when the turn failed, so that an outdated preview is not kept. Nodes without a
        // browser entry have nothing to reset.
        if (k->Eintragzeiger) {
            Browserdateirec* e = k->Eintragzeiger;
            if (e->Vorschaulaenge || e->Vorschaufertig) {
                e->Vorschaufertig = 0;
                e->Vorschaulaenge = 0;
            }
        }
        // Counts the file just finished, so the last one brings the bar to 100.
        if (Fortschrittsschritt(fortschritt, SInt32(i + 1), SInt32(dateien.size()))) abgebrochen = 1;
    }
    // The large preview may still show a file as it was before the turn.
    Browserbigpreviewverwerfen(browser);
    Infodialogloeschen(fortschritt);
    Simplelistfreigeben(liste);
}

// Works through the folder's files without progress of its own and stops at the first failure.
// `anzahl` is added to, not reset, so one counter can run across several folders, and `nochfragen`
// carries "ask no more" back to the caller.
void Ordnernachexifdrehen(SInt16 volume, SInt32 ordner, SInt32& anzahl, bool& nochfragen) {
    Simplelisteintrag* liste = nullptr;
    SInt32 n = 0;
    Enumeratesimplelist(volume, ordner, liste, n);
    UInt8 abgebrochen = 0;
    for (Simplelisteintrag* k = liste; k && !abgebrochen; k = k->Naechsterknoten) {
        if (!Istjpegname(k->Dateispec)) continue;
        SInt32 orientierung = -1;
        Jpegexiforientationholen(k->Dateispec, orientierung);
        const SInt32 art = Aufrechtart(orientierung);
        if (art < 0) continue;
        if (!Dorotatespecrec(k->Dateispec, art, Mitvorschau(), nochfragen, true, abgebrochen)) break;
        ++anzahl;
    }
    Simplelistfreigeben(liste);
}

void Browserrotatejpeg(Browserrec* browser) {
    pv::browserfiles::detail::Laufmerken("Browserrotatejpeg", 0);
    if (!browser) return;
    SInt32 gewaehlt = 0;
    // The marked entries make up the progress total; a folder counts as one step however many
    // files it holds.
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) gewaehlt += e->Markiert != 0;
    if (gewaehlt == 0) return;
    Prozentdialogrec* fortschritt = Infodialogzeichnen(2, Str255(), Str255(), 0);
    Prozentbalkenzeichnen(fortschritt, false);
    bool nochfragen = true, weiter = true;
    UInt8 abgebrochen = 0;
    SInt32 index = 0, erledigt = 0, gedreht = 0;
    // The index is advanced in the loop header so that unmarked entries count too: redrawing needs
    // the position in the whole list, not among the marked ones.
    for (Browserdateirec* e = browser->Dateieintraege; e && weiter && !abgebrochen; e = e->Naechster, ++index) {
        if (!e->Markiert) continue;
        Titelsetzen(fortschritt, Str255(e->Dateiname));
        FSSpec spec{};
        spec.vRefNum = e->Volumenummer;
        spec.parID = e->Elternordnerid;
        std::memcpy(spec.name, e->Dateiname.data, sizeof spec.name);
        // Kind 1 is handled as a folder and kind 0 as a file. Other kinds and files without a JPEG
        // extension are passed over but still advance the progress.
        if (e->Eintragsart == 1) {
            Ordnernachexifdrehen(e->Volumenummer, e->Eigeneordnerid, gedreht, nochfragen);
        } else if (e->Eintragsart == 0 && Istjpegname(spec)) {
            SInt32 orientierung = -1;
            Jpegexiforientationholen(spec, orientierung);
            const SInt32 art = Aufrechtart(orientierung);
            if (art >= 0) {
                e->Vorschaufertig = 0;
                // No refresh per file here: the entry is redrawn below and the whole browser is
                // refreshed once after the loop.
                weiter = Dorotatespecrec(spec, art, Mitvorschau(), nochfragen, false, abgebrochen);
                if (weiter) {
                    ++gedreht;
                    Browserdateimitindexausgeben(browser, e, index);
                }
            }
        }
        if (Fortschrittsschritt(fortschritt, ++erledigt, gewaehlt)) abgebrochen = 1;
    }
    Browserbigpreviewverwerfen(browser);
    Refreshbrowser(browser, SInt16(1), SInt16(1));
    Infodialogloeschen(fortschritt);
    // Every JPEG file stood upright already: said, so that the choice is
    // not taken for a failure.
    if (gedreht == 0 && weiter && !abgebrochen) ALRTOK(kSchonaufrecht, Str255(), Str255(), 0);
}

namespace {

// The stored preview picture of the file's resource fork: the 'PICT' its
// first 'pnot' names, else the first 'PICT'. A copy (nil when none), with
// its id.
Handle Gespeichertesvorschaubild(const FSSpec& datei, SInt16& id) {
    // Opening a resource file changes the current one, which is shared by the whole program, so it
    // is noted here and set back before leaving.
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdPerm);
    if (ref == kResFileNotOpened) return nullptr;
    UseResFile(ref);
    Handle bild = nullptr;
    if (Count1Resources(FourCC("pnot")) > 0)
        if (Handle notiz = Get1IndResource(FourCC("pnot"), 1)) {
            // A 'pnot' holds the resource type at byte 6 and the id at bytes 10 and 11, high byte
            // first, hence the minimum of 12 bytes. Bytes 01 02 give id 258; the UInt8 casts keep
            // a byte above 127 from spreading its sign.
            if (GetHandleSize(notiz) >= 12 && std::memcmp(*notiz + 6, "PICT", 4) == 0) {
                id = SInt16((UInt8(*(*notiz + 10)) << 8) | UInt8(*(*notiz + 11)));
                bild = Get1Resource(FourCC("PICT"), id);
            }
            ReleaseResource(notiz);
        }
    // Also reached when a 'pnot' exists but names no picture that can be loaded. The id is then
    // taken from the picture found, because the caller later removes the resource by it.
    if (!bild && Count1Resources(FourCC("PICT")) > 0) {
        bild = Get1IndResource(FourCC("PICT"), 1);
        ResType typ = 0;
        Str255 name;
        if (bild) GetResInfo(bild, &id, &typ, name);
    }
    Handle kopie = nullptr;
    if (bild) {
        // HandToHand replaces the handle in `kopie` with one to a duplicate. The copy is needed
        // because closing the resource file frees the handles that belong to it; the caller
        // disposes of the copy.
        kopie = bild;
        HandToHand(&kopie);
        ReleaseResource(bild);
    }
    CloseResFile(ref);
    UseResFile(vorher);
    return kopie;
}

// The picture drawn into a new 32-bit image record of its frame's size.
Bildrec* Vorschaubildzeichnen(Handle bild) {
    Rect rahmen{};
    Pvgetpictureframe(bild, rahmen);
    // Moves the frame to the origin, so right and bottom become width and height: left 10 and
    // right 110 turn into 0 and 100. An empty frame is refused on the next line.
    OffsetRect(&rahmen, SInt16(-rahmen.left), SInt16(-rahmen.top));
    if (rahmen.right <= 0 || rahmen.bottom <= 0) return nullptr;
    Bildrec* b = nullptr;
    Initbildptr(b);
    if (!b) return nullptr;
    Initfuerneuesbild(b);
    if (!Leerbildpuffermachen(b, rahmen.right, rahmen.bottom, 32, 1)) {
        Fensterinhaltloeschen(b);
        return nullptr;
    }
    CGrafPtr port = nullptr;
    GDHandle geraet = nullptr;
    // Drawing goes to the current port, so the caller's port and device are noted and set again
    // afterwards.
    GetGWorld(&port, &geraet);
    SetGWorld(b->Bildgworld, nullptr);
    {
        // The pixels stay locked for the length of this block only, so the lock is gone before the
        // port is switched back.
        pv::bridges::GWorldLock sperre(b->Bildgworld);
        // The picture need not cover its whole frame, and the uncovered pixels would otherwise be
        // undefined.
        EraseRect(&rahmen);
        DrawPicture(reinterpret_cast<PicHandle>(bild), &rahmen);
    }
    SetGWorld(port, geraet);
    return b;
}

// Removes the file's preview and icon resources (and the picture `pictid`).
void Vorschauresourcenentfernen(const FSSpec& datei, SInt16 pictid) {
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdWrPerm);
    if (ref == kResFileNotOpened) return;
    UseResFile(ref);
    struct Weg {
        OSType typ;
        SInt16 id;
    };
    const Weg wege[] = {{FourCC("STR "), -16396}, {FourCC("vers"), 2},       {FourCC("ICN#"), -16455},
                        {FourCC("icl8"), -16455}, {FourCC("icl4"), -16455}, {FourCC("ics#"), -16455},
                        {FourCC("ics8"), -16455}, {FourCC("ics4"), -16455}, {FourCC("icns"), -16455},
                        {FourCC("pnot"), 0},      {FourCC("PICT"), pictid}};
    // Get1Resource looks in the current file only, so resources with the same type and id in other
    // open files are not hit. Entries the file lacks are skipped.
    for (const Weg& w : wege)
        if (Handle h = Get1Resource(w.typ, w.id)) {
            // RemoveResource takes the resource out of the file's map but leaves its memory
            // allocated; the handle then belongs to this code and has to be disposed of, in this
            // order.
            RemoveResource(h);
            DisposeHandle(h);
        }
    CloseResFile(ref);
    UseResFile(vorher);
}

// One file: its stored preview turned a quarter (left: counterclockwise)
// and written back with new icons; false when the file has no preview or
// the writing failed.
bool Vorschaudrehen(const FSSpec& datei, bool links) {
    SInt16 pictid = 0;
    Handle bild = Gespeichertesvorschaubild(datei, pictid);
    if (!bild) return false;
    Bildrec* b = Vorschaubildzeichnen(bild);
    DisposeHandle(bild);
    if (!b) return false;
    SInt64 erstellt = 0, geaendert = 0;
    Dogetfiledate(datei, erstellt, geaendert);
    bool ok = Bildtransformieren(b, links ? kDrehenlinks : kDrehenrechts);
    if (ok && G_saveprefsptr) {
        FInfo info{};
        FSpGetFInfo(&datei, &info);
        // Comes only after the turn has succeeded, so a failed turn leaves the old preview in
        // place. The file type was read before and is passed on to the writing.
        Vorschauresourcenentfernen(datei, pictid);
        // The file had a preview: it gets one again, with icons.
        Speichereinstellungen einstellungen = *G_saveprefsptr;
        // Set on the local copy, so preview and icon are written here whatever the user's settings
        // say, and those settings stay unchanged.
        Speicherwortsetzen(einstellungen, kSpResourcemodus, 1);
        Speicherwortsetzen(einstellungen, kSpVorschaubild, 1);
        Speicherwortsetzen(einstellungen, kSpEigenesicon, 1);
        ok = Resourceinfomitlocksichern(b, datei, false, false, info.fdType, 1, nullptr, einstellungen) == noErr;
    }
    Fensterinhaltloeschen(b);
    // Runs after a failure too, since resources may already have been removed. Without the last
    // argument the modification date is kept whatever the setting says.
    Datenwiederherstellen(datei, erstellt, geaendert);
    return ok;
}

}  // namespace

void Browserrotatethumbnail(Browserrec* browser, SInt16 art) {
    pv::browserfiles::detail::Laufmerken("Browserrotatethumbnail", art);
    if (!browser) return;
    Simplelisteintrag* liste = nullptr;
    SInt32 anzahl = 0;
    Simplelisterzeugen(browser, liste, anzahl);
    std::vector<Simplelisteintrag*> dateien;
    for (Simplelisteintrag* k = liste; k; k = k->Naechsterknoten) dateien.insert(dateien.begin(), k);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(2, Str255(), Str255(), 0);
    Prozentbalkenzeichnen(fortschritt, false);
    bool weiter = true;
    std::size_t gedreht = 0;
    for (std::size_t i = 0; i < dateien.size() && weiter; ++i) {
        Simplelisteintrag* k = dateien[i];
        Titelsetzen(fortschritt, Str255(k->Dateispec.name));
        // A file without a stored preview is skipped.
        if (Vorschaudrehen(k->Dateispec, art == 0)) {
            ++gedreht;
            if (Browserdateirec* e = k->Eintragzeiger) {
                e->Vorschaufertig = 0;
                e->Vorschaulaenge = 0;
                if (browser->Browserfenster) Browserdateimitindexausgeben(browser, e, k->Eintragindex);
            }
        }
        if (Fortschrittsschritt(fortschritt, SInt32(i + 1), SInt32(dateien.size()))) weiter = false;
    }
    Browserbigpreviewverwerfen(browser);
    Infodialogloeschen(fortschritt);
    Simplelistfreigeben(liste);
    // Files without a stored preview are passed over: when that was all of
    // them, the user is told why nothing turned.
    if (!dateien.empty() && gedreht == 0) ALRTOK(kKeinevorschau, Str255(), Str255(), 0);
}
