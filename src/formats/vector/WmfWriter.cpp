// The placeable Windows metafile writer. Every record before the bitmap has
// a fixed size, so the file starts with 92 bytes built at once; the bitmap
// record's header, colour table and rows come from the BMP writer, and the
// three sizes known only at the end are patched in last.
#include "formats/vector/WmfWriter.h"

#include <algorithm>

#include "bridges/PrvGWorld.h"
#include "formats/core/CoreWriters.h"
#include "formats/core/Rampuffer.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/ProgressDialog.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt32 kWmfpuffer = 102400;
constexpr SInt32 kWmfzeilenzusatz = 10240;
constexpr SInt16 kStrwmfschreiben = 484;  // progress title
constexpr UInt32 kPlaceablekennung = 0x9AC6CDD7;
constexpr SInt32 kWmfvorspann = 92;        // placeable header, metafile header, four records' start
constexpr SInt32 kDateigroessefeldwmf = 28;
constexpr SInt32 kGroessterrecordfeld = 34;
constexpr SInt32 kDibrecordfeld = 68;
constexpr SInt32 kDibrecordkopf = 24;  // size, function and nine parameter words
constexpr SInt32 kMaxwmfseite = 32767; // the placeable bounding box is signed 16-bit

// Writes a 32-bit little-endian value at `position` of the open file.
bool Wmfgroessepatchen(SInt16 datei, Ptr puffer, SInt32 position, SInt32 wert, SInt32 modus) {
    SInt32 pos = 0;
    Ramintellongintschreiben(puffer, pos, wert);
    if (Dateipositionsetzen(datei, position) != noErr) return false;
    return Blockschreiben(datei, 4, puffer, modus);
}

}  // namespace

bool Wmfeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!quelle) return false;
    SInt32 kopfgroesse = 0, zeilenbytes = 0, bmpzeilengroesse = 0;
    SInt16 tiefe = 0, bits = 0;
    Bmpdatenmitalpha(bild, quelle, breite, kopfgroesse, tiefe, zeilenbytes, bits, bmpzeilengroesse);
    SInt32 gwbreite = 0, gwhoehe = 0;
    PrvGetGWorldSize(quelle, &gwbreite, &gwhoehe);
    // The bounding box and the window extent are 16-bit, the sizes in words
    // 32-bit: anything larger cannot be described by the file.
    const SInt64 dateigroesse = SInt64(bmpzeilengroesse) * hoehe + kopfgroesse + kWmfvorspann + 8;
    if (tiefe == 0 || breite <= 0 || hoehe <= 0 || breite > gwbreite || hoehe > gwhoehe || breite > kMaxwmfseite ||
        hoehe > kMaxwmfseite || dateigroesse > 0x7FFFFFFF) {
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }

    // The buffer serves the fixed records, the bitmap header with its colour
    // table and one row of the BMP writer (four bytes a pixel at most).
    const SInt32 artdesspeichers = modus == 1 || modus == 2 ? modus : 0;
    Ptr puffer = nullptr;
    if (!Speicherptrholen(puffer, std::max<SInt32>(kWmfpuffer, breite * 4), kWmfzeilenzusatz, artdesspeichers))
        return false;
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("WMF "), datei, false, modus)) {
        DisposePtr(puffer);
        return false;
    }
    Infotitelausgebennr(prozent, kStrwmfschreiben);

    // Placeable header; its checksum is the exclusive or of its first ten
    // words.
    SInt32 pos = 0;
    Ramunsignedintellongintschreiben(puffer, pos, kPlaceablekennung);
    Ramintelintegerschreiben(puffer, pos, 0);
    Ramintelintegerschreiben(puffer, pos, 0);
    Ramintelintegerschreiben(puffer, pos, 0);
    Ramintelintegerschreiben(puffer, pos, breite);
    Ramintelintegerschreiben(puffer, pos, hoehe);
    const double aufloesung = bild && bild->Aufloesungx > 0 ? bild->Aufloesungx : 72.0;
    Ramintelintegerschreiben(puffer, pos, SInt32(aufloesung + 0.5));
    Ramintellongintschreiben(puffer, pos, 0);
    UInt16 pruefsumme = 0;
    for (SInt32 i = 0; i < 20; i += 2)
        pruefsumme ^= UInt16(UInt8(puffer[i]) | (UInt8(puffer[i + 1]) << 8));
    Ramintelintegerschreiben(puffer, pos, pruefsumme);
    // Metafile header: type 1, nine words, version 3.0, one object, no
    // parameters; the two sizes are patched at the end.
    Ramintelintegerschreiben(puffer, pos, 1);
    Ramintelintegerschreiben(puffer, pos, 9);
    Ramintelintegerschreiben(puffer, pos, 0x0300);
    Ramintellongintschreiben(puffer, pos, 0);
    Ramintelintegerschreiben(puffer, pos, 1);
    Ramintellongintschreiben(puffer, pos, 0);
    Ramintelintegerschreiben(puffer, pos, 0);
    // SETMAPMODE text mode, window origin 0,0, window extent of the image.
    Ramintellongintschreiben(puffer, pos, 4);
    Ramintelintegerschreiben(puffer, pos, 0x0103);
    Ramintelintegerschreiben(puffer, pos, 2);
    Ramintellongintschreiben(puffer, pos, 5);
    Ramintelintegerschreiben(puffer, pos, 0x020B);
    Ramintelintegerschreiben(puffer, pos, 0);
    Ramintelintegerschreiben(puffer, pos, 0);
    Ramintellongintschreiben(puffer, pos, 5);
    Ramintelintegerschreiben(puffer, pos, 0x020C);
    Ramintelintegerschreiben(puffer, pos, hoehe);
    Ramintelintegerschreiben(puffer, pos, breite);
    // SETDIBTODEV: its size is patched at the end; colour usage 0, all scan
    // lines from 0, the whole bitmap to the window's origin.
    Ramintellongintschreiben(puffer, pos, 0);
    Ramintelintegerschreiben(puffer, pos, 0x0D33);
    for (SInt32 wert : {SInt32(0), hoehe, SInt32(0), SInt32(0), SInt32(0), hoehe, breite, SInt32(0), SInt32(0)})
        Ramintelintegerschreiben(puffer, pos, wert);

    const SInt32 methode = pv::prefs::Settings().Savewmfmethod;
    SInt32 recordlaenge = kDibrecordkopf;
    bool ok = Blockschreiben(datei, kWmfvorspann, puffer, modus) &&
              Bmpkopfsichern(bild, puffer, kopfgroesse, datei, breite, hoehe, tiefe, zeilenbytes, bits,
                             bmpzeilengroesse, quelle, recordlaenge, 0, false, methode, modus, prozent) &&
              Bmpdatensichern(bild, puffer, datei, breite, hoehe, tiefe, zeilenbytes, bits, bmpzeilengroesse, quelle,
                              recordlaenge, methode, modus, prozent);
    // Records are whole words: an odd bitmap record gets a zero pad byte.
    if (ok && (recordlaenge & 1)) {
        puffer[0] = 0;
        ok = Blockschreiben(datei, 1, puffer, modus);
        ++recordlaenge;
    }
    if (ok) {
        pos = 0;
        Ramintellongintschreiben(puffer, pos, 3);
        Ramintelintegerschreiben(puffer, pos, 0);
        ok = Blockschreiben(datei, pos, puffer, modus);
    }
    SInt32 dateilaenge = 0;
    if (ok) ok = GetEOF(datei, &dateilaenge) == noErr;
    ok = ok && Wmfgroessepatchen(datei, puffer, kGroessterrecordfeld, recordlaenge / 2, modus) &&
         Wmfgroessepatchen(datei, puffer, kDibrecordfeld, recordlaenge / 2, modus) &&
         Wmfgroessepatchen(datei, puffer, kDateigroessefeldwmf, (dateilaenge - 22) / 2, modus);
    if (ok)
        ok = Dateischliessen(datei) == noErr;
    else
        pv::io::AbandonFile(datei);
    DisposePtr(puffer);
    return ok;
}
