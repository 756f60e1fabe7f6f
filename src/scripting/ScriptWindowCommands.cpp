// The edit, save and close commands of scripts on one image window: undo,
// revert, copy, cut, paste, save as, save and close. They do what the Edit
// and File menu commands do, without the dialogs whose answers the script
// gives, and answer a 16-bit status with the reason in the script's error
// text when they fail.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "effects/Undo.h"
#include "fileio/FileIO.h"
#include "fileio/ReplaceContent.h"
#include "fileio/Save.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "foundation/Prvgrafik.h"
#include "foundation/UpperCalls.h"
#include "foundation/UpperServices.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "records/CloseOptions.h"
#include "records/Globals.h"
#include "records/LoadOptions.h"
#include "records/UndoContents.h"
#include "scripting/ScriptFrame.h"
#include "scripting/ScriptImageCommands.h"
#include "tools/Selection.h"
#include "windows/ClipboardWindow.h"
#include "windows/CloseImage.h"
#include "windows/ImageDrawing.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowTitles.h"

namespace {

// Carries out script commands on one image window: each command turns the window into its image
// record with ScriptImageBegin, checks what it needs, hands the work to a shell or file routine
// and leaves through PasScriptExit on every path. A window without an image answers -1728. Failure
// texts go through Fehler into G_ScriptResultStr, and a good save clears G_scriptfehler. ADoPaste
// and AFensterSpeichern change a field of the shared preferences record while they work and put
// the old value back, so no return may be added between the change and the restore.
Parameterrec& Fenstereinstellungen() { return *G_origingParameterPtr; }

constexpr SInt32 kScrapAbsent = -102;
constexpr SInt16 kUndotexteinsetzen = 81;  // "Paste" in the undo texts
// The word of the save settings that the save routine clears for web-ready
// files: whether the file gets its resources (preview, information).
constexpr SInt32 kSpResourcen = 176;

// Records the command's error text unless an alert already left one.
SInt16 Fehler(SInt16 status, const char* text) {
    if (G_ScriptResultStr.empty()) G_ScriptResultStr = text;
    return status;
}

SInt16 Auswahlbreite(const Bildrec* bild) { return SInt16(PrvLongRectWidth(&bild->Markierungsrect)); }
SInt16 Auswahlhoehe(const Bildrec* bild) { return SInt16(PrvLongRectHeight(&bild->Markierungsrect)); }

// Any answer other than kScrapAbsent counts as present, so a kind that is there with a length of 0
// also answers true.
bool Ablagehat(OSType sorte) { return Prvgetscraplength(sorte) != kScrapAbsent; }

}  // namespace

SInt16 ADoUndo(WindowRef window) {
    Bildrec* bild = ScriptImageBegin(window, false);
    if (!bild) return PasScriptExit(-1728);
    Aktbildundo(bild);
    return PasScriptExit(0);
}

SInt16 ADoRevert(WindowRef window) {
    Bildrec* bild = ScriptImageBegin(window, false);
    if (!bild) return PasScriptExit(-1728);
    if (!bild->Dateivorhanden) return PasScriptExit(Fehler(-1, "revert not possible"));
    // The file is read first and shown in the same window: a file that can
    // no longer be read leaves the window and its image as they are.
    Bildrec* neu = nullptr;
    // A copy of the spec, so that the load does not depend on the image record that is about to be
    // replaced.
    const FSSpec datei = bild->Dateispec;
    if (!Bildladen(1, neu, true, datei, false, kOeffnenmodusbatch, false, false, 0, 0, false, nullptr, nullptr) ||
        !neu) {
        // A load can fail and still leave a record in neu; it is emptied here because this
        // function hands it to no one.
        if (neu) Fensterinhaltloeschen(neu);
        // A code that the load has set says more than -1 and is kept.
        if (G_scriptfehler == 0) G_scriptfehler = -1;
        return PasScriptExit(Fehler(-1, "revert not possible: the file could not be read"));
    }
    Replacebildcontent(bild, neu, 0);
    return PasScriptExit(0);
}

SInt16 ADoCopy(WindowRef window, bool asJpeg, SInt32 quality) {
    Bildrec* bild = ScriptImageBegin(window, false);
    if (!bild) return PasScriptExit(-1728);
    // The quality is a percentage: 0 becomes 1 and 250 becomes 100.
    quality = std::clamp<SInt32>(quality, 1, 100);
    if (bild->Markierungvorhanden == 0)
        return PasScriptExit(Fehler(-1, "the window does not have any slection to copy"));
    // The shell may not have supplied this service, so it is tested before the image's compression
    // fields are touched.
    if (!pv::services::Shell().Clipboardsetzen) return PasScriptExit(ScriptNotAvailable("Clipboardsetzen", "copy"));
    if (asJpeg) {
        // The compression choice is written into the image's own record, which Clipboardsetzen
        // receives, and it stays there after the copy.
        bild->Kompressionvorhanden = true;
        bild->Kompressioncodectyp = FourCC("jpeg");
        // Percent to a scale that ends at 1023: 1 gives 10, 80 gives 818 (818.4 rounded) and 100
        // gives 1023.
        bild->Kompressionqualitaet = SInt32(std::lround(quality * 10.23));
        bild->Quellqualitaetprozent = quality;
        bild->Kompressor = 0;
        pv::services::Clipboardsetzen(bild, Auswahlbreite(bild), Auswahlhoehe(bild), true, true, false);
    } else {
        pv::services::Clipboardsetzen(bild, Auswahlbreite(bild), Auswahlhoehe(bild), true, false, true);
    }
    Clipboardfuerfensterholen(true);
    return PasScriptExit(0);
}

// Differs from copy in the flags for Clipboardsetzen: the first is false here and true in both
// calls of ADoCopy. Taking the selected pixels out of the image is left to that service, as
// nothing here does it.
SInt16 ADoCut(WindowRef window) {
    Bildrec* bild = ScriptImageBegin(window, false);
    if (!bild) return PasScriptExit(-1728);
    if (bild->Markierungvorhanden == 0)
        return PasScriptExit(Fehler(-1, "the window does not have any slection to cut"));
    if (!pv::services::Shell().Clipboardsetzen) return PasScriptExit(ScriptNotAvailable("Clipboardsetzen", "cut"));
    pv::services::Clipboardsetzen(bild, Auswahlbreite(bild), Auswahlhoehe(bild), false, false, false);
    Clipboardfuerfensterholen(true);
    return PasScriptExit(0);
}

SInt16 ADoPaste(WindowRef window, bool atPosition, SInt32 first, SInt32 second) {
    Bildrec* bild = ScriptImageBegin(window, false);
    if (!bild) return PasScriptExit(-1728);
    if (!Ablagehat(FourCC("PICT")) && !Ablagehat(FourCC("PNGf")) && !Ablagehat(FourCC("TIFF")))
        return PasScriptExit(Fehler(-1, "the clipboard holds no picture to paste"));
    // The last check before anything is altered: up to here the preferences, the undo state and
    // the selection are untouched.
    if (!pv::services::Shell().Clipboardholen) return PasScriptExit(ScriptNotAvailable("Clipboardholen", "paste"));
    // The clipboard's first kind is taken: a script does not wait for the
    // choice of kinds.
    Parameterrec& p = Fenstereinstellungen();
    const SInt32 vorgabe = p.Clipboardusedefault;
    p.Clipboardusedefault = 1;
    // The undo state is saved before the selection goes and the pixels change; saved later, it
    // would hold the altered image.
    Bildretten(bild, kUndotexteinsetzen, kUndoinhaltpixel, true);
    Markierungloeschen(bild, false, true);
    // GetMouse answers in the coordinates of the current port, so the image window's port is set
    // before the mouse is read.
    if (bild->Bildfenster) SetPortWindowPort(bild->Bildfenster);
    SInt32 x = first, y = second;
    if (!atPosition) {
        Point maus{};
        GetMouse(&maus);
        Punktingrafikumrechnenxy(bild, maus, x, y);  // kept inside the image
    }
    Bildrec* neu = nullptr;
    const bool eingefuegt = pv::services::Clipboardholen(neu, false, x, y, 0, atPosition ? -1 : -2, bild);
    // Restored before the result is looked at, so that a failed paste also gives the user's
    // setting back.
    p.Clipboardusedefault = vorgabe;
    if (!eingefuegt) return PasScriptExit(Fehler(-1, "the clipboard's picture could not be pasted"));
    Fensterinhaltzeichnen(bild, true);
    Bildgeaendert(bild, true, false, false, false);
    return PasScriptExit(0);
}

SInt16 ASaveAs(WindowRef window) {
    Bildrec* bild = ScriptImageBegin(window, true);
    if (!bild) return PasScriptExit(-1728);
    Speichereinstellungen einstellungen;
    // The settings are copied by value, so the save works on its own record; without loaded
    // settings the defaults serve.
    if (G_saveprefsptr)
        einstellungen = *G_saveprefsptr;
    else
        Setdefaultsaveprefs(einstellungen);
    const bool ok = Bildspeichern(bild, bild->Dateispec, bild->Unicodename, bild->Unicodenamevorhanden, true, false,
                                  false, false, 0, true, einstellungen);
    if (ok) G_scriptfehler = 0;
    // A failed save answers 1 here, not a negative status as in the other commands.
    return PasScriptExit(ok ? 0 : 1);
}

// Saves to the target, or to the image's own file when target is null, with default settings and
// in silent mode. A format of four blanks keeps the image's format. The status starts at -1728 and
// becomes 0 only when Bildspeichern succeeded.
SInt16 AFensterSpeichern(WindowRef window, const FSSpec* target, OSType format, bool asCopy, bool webReady,
                         const UInt8* unicodeName) {
    Parameterrec& p = Fenstereinstellungen();
    const SInt32 leise = p.Batchsilentmode;
    p.Batchsilentmode = 1;
    Speichereinstellungen einstellungen;
    Setdefaultsaveprefs(einstellungen);
    Speicherwortsetzen(einstellungen, kSpResourcen, webReady ? 0 : 1);

    SInt16 status = -1728;
    Bildrec* bild = ScriptImageBegin(window, false);
    if (bild) {
        const OSType altesformat = bild->Formatcode;
        if (format != FourCC("    ")) bild->Formatcode = format;
        bool gespeichert = false;
        if (target) {
            const HFSUniStr255 altername = bild->Unicodename;
            const SInt32 altesgueltig = bild->Unicodenamevorhanden;
            HFSUniStr255 name{};
            SInt32 gueltig = 0;
            if (unicodeName) {
                // The caller must pass a whole HFSUniStr255, length first: all its bytes are
                // copied, however short the name is.
                std::memcpy(&name, unicodeName, sizeof name);
                // A length above 255 would run past the name's array and is cut; a length of 0
                // counts as no name.
                name.length = std::min<UInt16>(name.length, 255);
                gueltig = name.length > 0 ? 1 : 0;
            }
            // The record carries the new name only during the save; the old one returns afterwards
            // whether or not the save worked.
            bild->Unicodename = name;
            bild->Unicodenamevorhanden = gueltig;
            gespeichert = Bildspeichern(bild, *target, bild->Unicodename, bild->Unicodenamevorhanden, false, false,
                                        false, asCopy, 0, false, einstellungen);
            bild->Unicodename = altername;
            bild->Unicodenamevorhanden = altesgueltig;
            if (!gespeichert) Fehler(-1728, "the image could not be saved");
        } else {
            // An image without a file takes the folder of its source, if either number of that
            // folder is set; the name in Dateispec stays as it is.
            if (!bild->Dateivorhanden &&
                (bild->Quelldateispec.vRefNum != 0 || bild->Quelldateispec.parID != 0)) {
                bild->Dateispec.vRefNum = bild->Quelldateispec.vRefNum;
                bild->Dateispec.parID = bild->Quelldateispec.parID;
                bild->Dateivorhanden = true;
            }
            if (bild->Dateivorhanden) {
                gespeichert = Bildspeichern(bild, bild->Dateispec, bild->Unicodename, bild->Unicodenamevorhanden,
                                            false, false, false, asCopy, 0, false, einstellungen);
                if (!gespeichert) Fehler(-1728, "the image could not be saved");
            } else {
                status = Fehler(-1, "image has no valid filename");
            }
        }
        if (gespeichert) {
            status = 0;
            G_scriptfehler = 0;
        } else {
            // The new format stays only after a good save; otherwise the image would claim a
            // format it was not written in.
            bild->Formatcode = altesformat;
        }
    }
    // The exit still runs in silent mode; the user's setting comes back last.
    const SInt16 ergebnis = PasScriptExit(status);
    p.Batchsilentmode = leise;
    return ergebnis;
}

SInt16 AFensterSchliessen(WindowRef window, OSType saveOption) {
    Bildrec* bild = ScriptImageBegin(window, true);
    if (Fenstereinstellungen().Miscverboseconsole != 0) {
        // The code is unpacked from its high byte down, so 0x6E6F2020 is logged as "no" and two
        // blanks. The line is written even when the window has no image.
        const char c[5] = {char(saveOption >> 24), char(saveOption >> 16), char(saveOption >> 8), char(saveOption),
                           0};
        Diagnosezeileausgeben(std::string("PV: Close window with options \"") + c + "\"");
    }
    if (!bild) return PasScriptExit(-1728);
    // With kSaveNo the image is not offered for saving at all; with any other option a false
    // answer leaves the window open.
    if (saveOption != kSaveNo && !pv::services::Bildwirklichschliessen(bild, false, saveOption))
        return PasScriptExit(Fehler(-1, "the window was not closed: its image was not saved"));
    bool abgelehnt = false;
    // The removal can still be refused through abgelehnt, after the save step has already run.
    Fenster_loeschen(bild, abgelehnt);
    if (abgelehnt) return PasScriptExit(Fehler(-1, "the window was not closed: a layout uses its image"));
    return PasScriptExit(0);
}
