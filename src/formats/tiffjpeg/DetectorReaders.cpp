// Small formats whose decoding lies in the codec modules: the detector files
// (DM3, then SMV, then RSB), PDS images, PCT rasters and PIC 411 files,
// and the RSB writer. Each reader recognises its file, lets the decoder
// work on the bytes in memory and fills the image record.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvReaderHelpers.h"
#include "codecs/DetectorImages.h"
#include "codecs/PVImage.h"
#include "codecs/PlanetaryImages.h"
#include "formats/tiffjpeg/DetectorReaders.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "metadata/Comments.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrpds = 921;
constexpr SInt16 kStrpct = 951;
constexpr SInt16 kStrrsbgroesse = 1494;  // "RSB images must be ..."

Str255 DetectorEndung(const Str255& name) {
    Str255 endung;
    Endunguppercaseholen(name, endung);
    return endung;
}

void DetectorFormat(Bildrec* bild, OSType code, SInt16 namensnummer) {
    bild->Formatcode = code;
    Stringholen(namensnummer, bild->Formatname);
}

// Hands a decoder's image over to the record: pixels, colour table, size,
// depth, palette, comment and the alpha channel the pixels carry.
void DetectorUebernehmen(Bildrec* bild, PVImage*& bildobjekt, SInt32 modus) {
    // All 256 entries are copied before the image object is given up to the detach call below.
    // Without a colour table, Bildpalette keeps what it held.
    if (const RGBColor* farben = PVImageGetColorTable(bildobjekt)) std::copy(farben, farben + 256, bild->Bildpalette);
    GWorldPtr welt = nullptr;
    CTabHandle tabelle = nullptr;
    SInt32 breite = 0, hoehe = 0, tiefe = 0, alpha = 0;
    Handle kommentar = nullptr;
    PVImageDetachGWorld(&bildobjekt, welt, tabelle, breite, hoehe, tiefe, alpha, kommentar);
    bild->Bildgworld = welt;
    bild->Bildfarbtabelle = tabelle;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = SInt16(tiefe);
    if (kommentar) {
        // Kommentarergaenzen gets a bare pointer into the handle, so the block must not move
        // during the call. After the detach the handle belongs to this function, which disposes of
        // it once the text is added.
        HLock(kommentar);
        Kommentarergaenzen(*kommentar, SInt32(GetHandleSize(kommentar)), true, bild->Kommentarhdl, false);
        DisposeHandle(kommentar);
    }
    // Only 32-bit pixels have a byte to spare beside red, green and blue, so an alpha flag at
    // another depth is passed over.
    if (alpha && tiefe == 32)
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus,
                           false);
}

}  // namespace

// Tries the three decoders in turn on the same bytes; the first to return 0 wins. `name` is both
// the format's name and the sign that one has succeeded, so each later attempt is skipped once it
// is set.
Boolean Viapvlibauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                          FSSpec& datei, Ladeoptionen* optionen) {
    (void)prozent;
    if (!bild || !puffer || laenge <= 0) return false;
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr || pfad.empty()) return false;
    const auto* daten = reinterpret_cast<const UInt8*>(puffer);
    const bool still = modus == 3 || modus == 4;
    Zaehler_starten(bild);
    PVImage* bildobjekt = nullptr;
    const char* name = nullptr;
    SInt32 status = DM3ReadImage(pfad.c_str(), daten, laenge, bildobjekt, still, optionen);
    if (status == 0) name = "DM3";
    // A cancel by the user ends the whole chain; without this test the next decoder would start on
    // a file the user has just given up.
    if (!name && status != userCanceledErr) {
        // Drops whatever the failed attempt left in `bildobjekt` before the next decoder is given
        // the same pointer to fill.
        PVImageDispose(&bildobjekt);
        status = SMVReadImage(pfad.c_str(), daten, laenge, bildobjekt, still);
        if (status == 0) name = "SMV";
    }
    if (!name && status != userCanceledErr) {
        PVImageDispose(&bildobjekt);
        status = RSBReadImage(pfad.c_str(), daten, laenge, bildobjekt);
        if (status == 0) name = "RSB";
    }
    if (!name) {
        PVImageDispose(&bildobjekt);
        // `status` holds the result of the last decoder tried, and the memory alert goes by that
        // one. Other failures return false without an alert from here, so that the caller can try
        // another reader.
        if (status == memFullErr) Systemalrtausfuehren(memFullErr, Str255(datei.name), modus);
        Zaehler_stoppen(bild);
        return false;
    }
    DetectorUebernehmen(bild, bildobjekt, modus);
    bild->Formatname = Str255(name);
    if (std::strcmp(name, "RSB") == 0) bild->Formatcode = FourCC(".RSB");
    Zaehler_stoppen(bild);
    return bild->Bildgworld != nullptr;
}

Boolean Pdsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    (void)modus, (void)prozent;
    if (!bild || !puffer || laenge <= 0) return false;
    const Str255 endung = DetectorEndung(dateiname);
    // The extension alone decides whether the decoder is asked at all. DetectorEndung delivers it
    // in upper case, so "img" and "IMG" both pass.
    if (!(endung == "IMQ") && !(endung == "IMG") && !(endung == "IBG")) return false;
    SInt32 breite = 0, hoehe = 0, tiefe = 0, etikett = 0;
    GWorldPtr welt = nullptr;
    CTabHandle tabelle = nullptr;
    // This decoder reports success with 1, unlike the others here, which return 0. It writes the
    // palette straight into the record, while the pixels and sizes go to locals and reach the
    // record after success.
    if (PdsReadImage(reinterpret_cast<const UInt8*>(puffer), laenge, &breite, &hoehe, &tiefe, &welt, &tabelle,
                     bild->Bildpalette, &etikett) != 1)
        return false;
    bild->Bildgworld = welt;
    bild->Bildfarbtabelle = tabelle;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = SInt16(tiefe);
    DetectorFormat(bild, FourCC(".IMQ"), kStrpds);
    // The label is the text at the start of the file and becomes the comment. Its length is held
    // to the data: a label given as 3,000 bytes in a buffer of 2,000 adds 2,000.
    if (etikett > 0) Kommentarergaenzen(puffer, std::min(etikett, laenge), true, bild->Kommentarhdl, false);
    return true;
}

Boolean Pctauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent) {
    (void)modus, (void)prozent;
    if (!bild || !puffer || laenge <= 0) return false;
    if (!(DetectorEndung(Str255(datei.name)) == "PCT")) return false;
    // The timer started here is stopped on both ways out, the failure below and the normal end; a
    // new return in between must stop it too.
    Zaehler_starten(bild);
    GWorldPtr welt = nullptr;
    CTabHandle tabelle = nullptr;
    SInt32 aufloesung = 0;
    if (PctDecode(reinterpret_cast<const UInt8*>(puffer), laenge, &welt, &tabelle, bild->Bildpalette, &aufloesung) !=
            0 ||
        !welt) {
        Zaehler_stoppen(bild);
        return false;
    }
    bild->Bildgworld = welt;
    bild->Bildfarbtabelle = tabelle;
    bild->Bildtiefe = 8;
    // PctDecode returns no size, so the sides are read from the buffer it made. The depth is fixed
    // at 8 bits, and the one resolution value serves both directions.
    PrvGetGWorldSize(welt, &bild->Bildbreite, &bild->Bildhoehe);
    bild->Aufloesungx = bild->Aufloesungy = aufloesung;
    DetectorFormat(bild, FourCC(".PCT"), kStrpct);
    Zaehler_stoppen(bild);
    return true;
}

Boolean Pic_411_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                          Prozentdialogrec* prozent) {
    // 34 bytes reach just to the end of the four-character tag at offset 30, so both comparisons
    // below stay inside the data.
    if (!bild || !puffer || laenge < 34) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    // The file has the outer form of a BMP: "BM" at the start, and the letters "JPEG" in the place
    // of the header's compression field.
    if (std::memcmp(d, "BM", 2) != 0 || std::memcmp(d + 30, "JPEG", 4) != 0) return false;
    std::string pfad;
    pv::files::SpecToPath(datei, pfad);
    Ptr strom = nullptr;
    SInt32 stromlaenge = 0;
    const SInt32 status = PrvExtractPicJPEGData(d, laenge, pfad.c_str(), &strom, &stromlaenge);
    if (status != 0 || !strom) {
        // The extraction can fail and still have set a block, so the pointer is tested apart from
        // the status.
        if (strom) DisposePtr(strom);
        if (status == memFullErr) Systemalrtausfuehren(memFullErr, Str255(datei.name), modus);
        return false;
    }
    FSSpec ohnename = datei;
    ohnename.name = Str63();  // decoded from memory
    const bool ok = Jfifauspacken(bild, strom, stromlaenge, ohnename, FourCC("JPEG"), true, true, 0, modus, prozent,
                                  false, 0, 0);
    // The extracted stream is released before the result is looked at, which covers success and
    // failure alike.
    DisposePtr(strom);
    if (!ok) return false;
    // Set after the JPEG reader has run on the same record, so that these values are the ones that
    // remain.
    bild->Formatcode = FourCC(".411");
    bild->Formatname = Str255("PIC/411");
    return true;
}

bool Rsbsichern(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                Prozentdialogrec* prozent) {
    if (!quelle || breite <= 0 || hoehe <= 0) return false;
    // The limits are tested before a buffer or a file is made, so a refused size leaves nothing to
    // undo. They also keep both sides within the 16-bit fields of the Rect used for the copy.
    if (breite < kRsbMinSide || breite > kRsbMaxSide || hoehe < kRsbMinSide || hoehe > kRsbMaxSide) {
        Str255 text;
        Stringholen(kStrrsbgroesse, text);
        pv::alerts::StandardAlert meldung;
        meldung.message = text;
        meldung.explanation = Str255(ziel.name);
        if (modus == 0) pv::alerts::ShowStandardAlert(meldung);
        else FehlerInDatei(text, 1, &ziel);
        return false;
    }
    // The writer takes 32-bit pixels: other depths are drawn into a copy.
    GWorldPtr pixel = quelle;
    GWorldPtr kopie = nullptr;
    if (PrvGetPixelDepth(quelle) != 32) {
        if (PrvNewGWorld(&kopie, breite, hoehe, 32, nullptr) != 0 || !kopie) {
            Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
            return false;
        }
        // The caller may already hold the lock. The earlier state is remembered so that the source
        // is unlocked here only if it was locked here.
        const bool gesperrt = PrvIsGWorldLocked(quelle) != 0;
        if (!gesperrt) PrvLockGWorld(quelle);
        PrvLockGWorld(kopie);
        Rect r{0, 0, SInt16(hoehe), SInt16(breite)};
        CopyBits(GetPortBitMapForCopyBits(quelle), GetPortBitMapForCopyBits(kopie), &r, &r, srcCopy, nullptr);
        PrvUnlockGWorld(kopie);
        if (!gesperrt) PrvUnlockGWorld(quelle);
        pixel = kopie;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC(".RSB"), datei, false, modus)) {
        if (kopie) PrvDisposeGWorld(&kopie);
        return false;
    }
    Prozentbalkenzeichnen(prozent, false);
    // Tells a failed block write from the other failures of RsbWrite: after one, no further alert
    // is shown below. The lambda's false result also tells the writer that the block did not go
    // out.
    bool geschrieben = true;
    const SInt32 status = RsbWrite(pixel, pv::prefs::Settings().Saversbkind, [&](const UInt8* b, std::size_t n) {
        geschrieben = Blockschreiben(datei, SInt32(n), b, modus);
        return geschrieben;
    });
    // The converted copy is no longer needed once the writer has returned, whatever its status.
    // `quelle` belongs to the caller and is not released.
    if (kopie) PrvDisposeGWorld(&kopie);
    if (status != 0) {
        pv::io::AbandonFile(datei);
        if (geschrieben) Systemalrtausfuehren(SInt16(status == kRsbNoMemory ? memFullErr : status), Str255(ziel.name),
                                              modus);
        return false;
    }
    // Closing counts as part of the writing: an error reported at this point makes the save fail
    // although all blocks were accepted.
    return Dateischliessen(datei) == noErr;
}
