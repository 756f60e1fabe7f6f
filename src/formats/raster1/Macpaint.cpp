// The MacPaint reader and writer: a 576 x 720 black-and-white page after a
// 512-byte header, its 720 rows of 72 bytes PackBits-compressed as one
// stream (a control byte b up to 127: b + 1 literal bytes; from 128: the
// next byte 257 - b times). Without the file type 'PNTG' the data must walk
// to exactly its end with exactly 51,840 bytes unpacked to be taken.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster1/UnixFormats.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "foundation/UpperCalls.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt32 kMacpaintbreite = 576, kMacpainthoehe = 720, kMacpaintzeile = 72;
constexpr SInt32 kMacpaintbytes = kMacpaintzeile * kMacpainthoehe;  // 51,840
constexpr SInt32 kMacpaintkopf = 512;
constexpr SInt16 kStrmacpaintformat = 131, kStrmacpaintschreiben = 164;
constexpr SInt16 kNotenurschwarzweiss = 2;
constexpr OSType kMacpaintcodetyp = FourCC("PNTG");

// PackBits of one row: runs of 2 or more equal bytes as 257 - n and the
// byte, everything else as literals of up to 128 bytes.
void Macpaintpacken(const UInt8* q, SInt32 n, std::vector<UInt8>& aus) {
    // Each pass writes either one run or one literal block and moves i past the bytes it covered.
    // For 1 2 3 3 the literal stops before the pair, giving 01 01 02, and the next pass writes FF
    // 03. The caller clears aus; this code only appends.
    SInt32 i = 0;
    while (i < n) {
        SInt32 lauf = 1;
        while (i + lauf < n && lauf < 128 && q[i + lauf] == q[i]) ++lauf;
        // Runs end at 128 bytes, so the control byte lies between 129 and 255, and literals give 0
        // to 127. The value 128 is therefore never written. A blank row of 72 zero bytes becomes
        // B9 00, as 257 - 72 = 185.
        if (lauf >= 2) {
            aus.push_back(UInt8(257 - lauf));
            aus.push_back(q[i]);
            i += lauf;
            continue;
        }
        SInt32 roh = 1;
        while (i + roh < n && roh < 128 && !(i + roh + 1 < n && q[i + roh] == q[i + roh + 1])) ++roh;
        aus.push_back(UInt8(roh - 1));
        aus.insert(aus.end(), q + i, q + i + roh);
        i += roh;
    }
}

}  // namespace

// Checks the stream if the type does not vouch for it, unpacks into a flat page, then copies that
// page row by row into the image buffer.
Boolean Macpaintauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, OSType dateityp, SInt32 modus,
                          Prozentdialogrec* prozent) {
    if (!bild || !puffer) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    if (dateityp != kMacpaintcodetyp) {
        // The walk adds up lengths without storing anything. A data end inside a run or literal
        // leaves pos beyond laenge, so the equality test below refuses it, as it does a file with
        // bytes left over.
        SInt64 summe = 0, pos = kMacpaintkopf;
        while (summe <= kMacpaintbytes - 1 && pos < laenge) {
            const UInt8 b = d[pos];
            if (b >= 128) {
                summe += 257 - b;
                pos += 2;
            } else {
                summe += b + 1;
                pos += b + 2;
            }
        }
        if (pos != laenge || summe != kMacpaintbytes) return false;
    }
    Zaehler_starten(bild);
    bild->Bildbreite = kMacpaintbreite;
    bild->Bildhoehe = kMacpainthoehe;
    bild->Bildtiefe = 1;
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    // A run may cross a row boundary, so the stream is unpacked into one contiguous page first.
    // Bytes the stream does not reach stay 0.
    std::vector<UInt8> seite(kMacpaintbytes, 0);
    SInt32 n = 0;
    for (SInt64 pos = kMacpaintkopf; pos < laenge && n < kMacpaintbytes;) {
        const UInt8 b = d[pos++];
        if (b >= 128) {
            if (pos >= laenge) break;
            const SInt32 anzahl = std::min<SInt32>(257 - b, kMacpaintbytes - n);
            std::memset(&seite[std::size_t(n)], d[pos++], std::size_t(anzahl));
            n += anzahl;
        } else {
            // A literal is cut to what the page and the data still hold. pos still advances by the
            // full b + 1, which ends the loop when the data ran short.
            const SInt32 anzahl = SInt32(std::min<SInt64>({SInt64(b) + 1, kMacpaintbytes - n, laenge - pos}));
            std::memcpy(&seite[std::size_t(n)], d + pos, std::size_t(anzahl));
            n += anzahl;
            pos += b + 1;
        }
    }
    for (SInt32 y = 0; y < kMacpainthoehe; ++y)
        std::memcpy(Zeilenanfang(bild->Bildgworld, y), &seite[std::size_t(y) * kMacpaintzeile], kMacpaintzeile);
    PrvUnlockGWorld(bild->Bildgworld);
    Stringholen(kStrmacpaintformat, bild->Formatname);
    bild->Formatcode = kMacpaintcodetyp;
    Zaehler_stoppen(bild);
    (void)prozent;
    // Short data are reported but still give a picture. That can only happen with type 'PNTG',
    // since the walk above has proved the full length for other types.
    pv::raster::Vollstaendigkeitmelden(n < kMacpaintbytes, modus);
    return true;
}

Boolean Macpainteinpacken(GWorldPtr quelle, const FSSpec& ziel, SInt32 modus, Prozentdialogrec* prozent) {
    if (!quelle) return false;
    // A deeper source only raises a notice; writing goes on with the 1-bit copy made below.
    if (PrvGetPixelDepth(quelle) != 1) {
        const Str255 name(ziel.name);
        pv::services::Notealrtausfuehren(kNotenurschwarzweiss, name.data, modus);
    }
    GWorldPtr temp = nullptr;
    bool unveraendert = false;
    Tempbilderzeugen(quelle, kMacpaintbreite, kMacpainthoehe, 1, temp, unveraendert);
    // No temp image together with unveraendert means the source already fits and is written
    // directly. Neither one means the conversion failed.
    if (!temp && !unveraendert) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), kMacpaintcodetyp, datei, false, modus)) {
        Tempbildfreigeben(temp);
        return false;
    }
    Infotitelausgebennr(prozent, kStrmacpaintschreiben);
    GWorldPtr seite = temp ? temp : quelle;
    pv::raster::Schreibpuffer aus(datei, modus);
    {
        // The block ends the lock before the temporary image is released further down.
        pv::bridges::GWorldLock sperre(seite);
        const std::vector<UInt8> kopf(kMacpaintkopf, 0);
        aus.Bytes(kopf.data(), kopf.size());
        std::vector<UInt8> gepackt;
        // Rows are packed one at a time, so no run crosses a row; the reader accepts this since it
        // ignores row boundaries. A failed write ends the loop early.
        for (SInt32 y = 0; y < kMacpainthoehe && aus.ok(); ++y) {
            gepackt.clear();
            Macpaintpacken(Zeilenanfang(seite, y), kMacpaintzeile, gepackt);
            aus.Bytes(gepackt.data(), gepackt.size());
        }
    }
    // The result of the last flush is kept while the temp image is freed, so that closing the file
    // learns whether the data got out.
    const bool ok = aus.Leeren();
    Tempbildfreigeben(temp);
    return pv::raster::Dateiabschliessen(datei, ok, ziel, modus);
}
