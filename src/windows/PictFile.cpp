// PICT files written by the program.
#include "windows/PictFile.h"

#include <array>

#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Utilities.h"
#include "foundation/UpperCalls.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/PictHandles.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt32 kKopfgroesse = 512;
constexpr SInt16 kPfeil = 0;
constexpr SInt16 kUhr = 4;
constexpr SInt32 kJpegmethode = 2;

// Writes the header and the picture into a new file made for `datei`; the
// file replaces the target only when both were written. The status of the
// first failure, noErr when the file is in place. A file that cannot be
// made is reported by the file layer (`gemeldet`).
OSErr Schreiben(const FSSpec& datei, Handle bild, SInt32 art, bool& gemeldet) {
    gemeldet = false;
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(datei, FourCC("PXVN"), FourCC("PICT"), ref, false, art)) {
        gemeldet = true;
        return ioErr;
    }
    Mausformsetzen(kPfeil);
    Mausformsetzen(kUhr);
    static const std::array<UInt8, kKopfgroesse> kopf{};
    const SInt8 zustand = HGetState(bild);
    HLock(bild);
    const bool ok = Blockschreiben(ref, kKopfgroesse, kopf.data(), art) &&
                    Blockschreiben(ref, SInt32(GetHandleSize(bild)), *bild, art);
    HSetState(bild, zustand);
    if (!ok) {
        pv::io::AbandonFile(ref);
        gemeldet = true;  // Blockschreiben has shown the failure
        return ioErr;
    }
    return Dateischliessen(ref);
}

}  // namespace

bool Pictspeichern(Bildrec* bild, FSSpec datei, bool nurauswahl, bool extras, SInt32 art, Prozentdialogrec* prozent) {
    const Str255 name(datei.name);
    if (!bild || !bild->Bildgworld) {
        Systemalrtausfuehren(paramErr, name, art);
        return false;
    }
    // The picture is made before the file: one that cannot be made leaves
    // the target as it was.
    const bool auswahl = nurauswahl && bild->Markierungvorhanden != 0;
    const SInt32 methode = pv::prefs::Settings().Savepictmethod == kJpegmethode ? 2 : 0;
    Handle bildhdl = Picthandleerzeugen(bild, 0, 0, auswahl, false, 72, 72, methode, prozent != nullptr, false,
                                        nullptr, art, prozent);
    if (!bildhdl) {
        Systemalrtausfuehren(memFullErr, name, art);
        return false;
    }
    bool gemeldet = false;
    OSErr fehler = Schreiben(datei, bildhdl, art, gemeldet);
    KillPicture(PicHandle(bildhdl));
    if (fehler == noErr && extras && G_saveprefsptr) {
        fehler = pv::services::Resourceinfosichern(bild, datei, bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe,
                                                   prozent != nullptr, FourCC("    "), art, prozent, nullptr,
                                                   *G_saveprefsptr);
    }
    if (fehler == noErr) return true;
    if (!gemeldet) Systemalrtausfuehren(fehler, name, art);
    return false;
}

void Dopictdateispeichern(FSSpec datei, Handle bild) {
    if (!bild) return;
    bool gemeldet = false;
    const OSErr fehler = Schreiben(datei, bild, 0, gemeldet);
    if (fehler != noErr && !gemeldet) Systemalrtausfuehren(fehler, Str255(datei.name), 0);
}

void Pictout_init() {}
