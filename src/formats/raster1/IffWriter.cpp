// The IFF ILBM writer: bit planes, ByteRun1 coded or stored, with CMAP
// (up to 8 planes), DPI and XBMI chunks. Images of 16 and 32 bits become
// 24 planes (red, green, blue, least significant bit first).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/IffFormats.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/ProgressDialog.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

// Turns an offscreen image into a single FORM ILBM file. Iffeinpacken builds the header in memory
// with zeros in the FORM and BODY length fields, then splits each row into bit planes and appends
// them, coded or plain, to one row buffer. A running byte count goes along with the output, since
// both lengths are derived from it. They are written into the file by position only once the
// output buffer has been emptied, so that order must hold.
constexpr SInt16 kStriffschreiben = 73;
// The largest file the 32-bit sizes of the format can describe.
constexpr SInt64 kIffdateimax = 0x7FFFFFF0;

void Iffwort(std::vector<UInt8>& b, UInt32 v) { b.insert(b.end(), {UInt8(v >> 8), UInt8(v)}); }
void Ifflang(std::vector<UInt8>& b, UInt32 v) { b.insert(b.end(), {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)}); }
void Iffkennung(std::vector<UInt8>& b, const char* id) { b.insert(b.end(), id, id + 4); }

UInt32 Iffaufloesung(double dpi) { return UInt32(std::lround(std::clamp(dpi, 0.0, 65535.0))); }

// The value of pixel x of a row of 1 to 8 bits.
UInt32 Iffpixelwert(const UInt8* zeile, SInt32 tiefe, SInt32 x) {
    if (tiefe == 8) return zeile[x];
    const SInt32 proByte = 8 / tiefe;
    // The leftmost pixel sits in the high bits: at depth 2, pixel 5 lies in byte 1 and is reached
    // with shift 8 - 2 - 1 * 2 = 4 and mask 3.
    return (zeile[x / proByte] >> (8 - tiefe - (x % proByte) * tiefe)) & ((1u << tiefe) - 1);
}

// Moves the file position, so nothing may be appended through the output buffer afterwards.
bool Iffschreibenan(SInt16 datei, SInt32 position, UInt32 wert, SInt32 modus) {
    const UInt8 b[4] = {UInt8(wert >> 24), UInt8(wert >> 16), UInt8(wert >> 8), UInt8(wert)};
    return Dateipositionsetzen(datei, position) == noErr && Blockschreiben(datei, 4, b, modus);
}

}  // namespace

namespace pv::iff::detail {

// Appends the ByteRun1 packets of one plane row to `aus`. The bytes 7 7 7 7 1 2 give 253 7 for the
// run (257 - 4), then 1 1 2 for the literals, whose count byte is one less than their number.
// Packets cover at most 128 bytes, so runs give 129 to 254, literals 0 to 127, and the count byte
// 128 does not occur.
void Byterun1kodieren(const UInt8* q, SInt32 n, std::vector<UInt8>& aus) {
    for (SInt32 i = 0; i < n;) {
        SInt32 gleich = 1;
        while (i + gleich < n && gleich < 128 && q[i + gleich] == q[i]) ++gleich;
        if (gleich >= 3) {
            aus.push_back(UInt8(257 - gleich));
            aus.push_back(q[i]);
            i += gleich;
            continue;
        }
        // No run of three starts here, so up to three bytes are taken unchecked; the literal then
        // grows until a pair of equal bytes begins, which the next round tests as a run.
        SInt32 k = std::min<SInt32>(3, n - i);
        while (k < 128 && i + k < n && (i + k + 1 >= n || q[i + k] != q[i + k + 1])) ++k;
        aus.push_back(UInt8(k - 1));
        aus.insert(aus.end(), q + i, q + i + k);
        i += k;
    }
}

}  // namespace pv::iff::detail

Boolean Iffeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                     Prozentdialogrec* prozent) {
    // BMHD stores width and height as 16-bit words, hence the limit of 65535.
    if (!bild || !quelle || breite < 1 || hoehe < 1 || breite > 65535 || hoehe > 65535) return false;
    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    if (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8 && tiefe != 16 && tiefe != 32) return false;
    const SInt32 ebenen = tiefe <= 8 ? tiefe : 24;
    const bool komprimiert = pv::prefs::Settings().Saveiffmethod != 1;
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("ILBM"), datei, false, modus)) return false;
    Infotitelausgebennr(prozent, kStriffschreiben);

    std::vector<UInt8> kopf;
    Iffkennung(kopf, "FORM");
    Ifflang(kopf, 0);
    Iffkennung(kopf, "ILBM");
    Iffkennung(kopf, "BMHD");
    Ifflang(kopf, 20);
    Iffwort(kopf, UInt32(breite));
    Iffwort(kopf, UInt32(hoehe));
    Iffwort(kopf, 0);
    Iffwort(kopf, 0);
    kopf.insert(kopf.end(), {UInt8(ebenen), 0, UInt8(komprimiert ? 1 : 0), 0});
    Iffwort(kopf, 0);
    kopf.insert(kopf.end(), {1, 1});
    Iffwort(kopf, UInt32(breite));
    Iffwort(kopf, UInt32(hoehe));
    if (ebenen <= 8) {
        const SInt32 farben = 1 << tiefe;
        Iffkennung(kopf, "CMAP");
        Ifflang(kopf, UInt32(3 * farben));
        for (SInt32 i = 0; i < farben; ++i)
            kopf.insert(kopf.end(), {UInt8(bild->Bildpalette[i].red >> 8), UInt8(bild->Bildpalette[i].green >> 8),
                                     UInt8(bild->Bildpalette[i].blue >> 8)});
    }
    const UInt32 dpix = Iffaufloesung(bild->Aufloesungx), dpiy = Iffaufloesung(bild->Aufloesungy);
    Iffkennung(kopf, "DPI ");
    Ifflang(kopf, 4);
    Iffwort(kopf, dpix);
    Iffwort(kopf, dpiy);
    Iffkennung(kopf, "XBMI");
    Ifflang(kopf, 6);
    Iffwort(kopf, ebenen > 8 ? 2 : 0);
    Iffwort(kopf, dpix);
    Iffwort(kopf, dpiy);
    Iffkennung(kopf, "BODY");
    const SInt32 bodylaengenpos = SInt32(kopf.size());
    Ifflang(kopf, 0);

    pv::raster::Schreibpuffer aus(datei, modus);
    aus.Bytes(kopf.data(), kopf.size());
    SInt64 geschrieben = SInt64(kopf.size());

    // Plane rows are padded to whole 16-bit words: 17 pixels take 4 bytes.
    const SInt32 eb = (breite + 15) / 16 * 2;
    std::vector<UInt8> ebene(std::size_t(eb), 0), kodiert;
    std::vector<UInt32> werte(std::size_t(breite), 0);
    pv::bridges::GWorldLock sperre(quelle);
    bool stopp = false, zugross = false;
    for (SInt32 y = 0; y < hoehe && aus.ok() && !stopp && !zugross; ++y) {
        const UInt8* q = Zeilenanfang(quelle, y);
        for (SInt32 x = 0; x < breite; ++x) {
            if (tiefe <= 8) {
                werte[std::size_t(x)] = Iffpixelwert(q, tiefe, x);
            } else if (tiefe == 16) {
                const UInt32 w = UInt32(q[2 * x]) << 8 | q[2 * x + 1];
                auto acht = [](UInt32 c) { return (c << 3) | (c >> 2); };
                // Plane p takes bit p of the value, so red must be in the low byte to fill planes
                // 0 to 7. Repeating the top bits widens 5 bits to 8: 16 becomes 132 and 31 becomes
                // 255.
                werte[std::size_t(x)] = acht((w >> 10) & 31) | acht((w >> 5) & 31) << 8 | acht(w & 31) << 16;
            } else {
                const UInt8* p = q + std::size_t(x) * 4;
                werte[std::size_t(x)] = UInt32(p[1]) | UInt32(p[2]) << 8 | UInt32(p[3]) << 16;
            }
        }
        kodiert.clear();
        for (SInt32 p = 0; p < ebenen; ++p) {
            // Bits are only ever set below, so the bits of the previous plane have to go first.
            std::fill(ebene.begin(), ebene.end(), 0);
            for (SInt32 x = 0; x < breite; ++x)
                if (werte[std::size_t(x)] >> p & 1) ebene[std::size_t(x >> 3)] |= UInt8(0x80 >> (x & 7));
            if (komprimiert) pv::iff::detail::Byterun1kodieren(ebene.data(), eb, kodiert);
            else kodiert.insert(kodiert.end(), ebene.begin(), ebene.end());
        }
        geschrieben += SInt64(kodiert.size());
        zugross = geschrieben > kIffdateimax;
        aus.Bytes(kodiert.data(), kodiert.size());
        stopp = pv::raster::Zeilefertig(prozent, y, hoehe);
    }
    // The BODY length leaves out the pad byte, while the FORM length includes it. A stored 17 by 1
    // image of depth 1 has this field at offset 84; 92 bytes written give a BODY length of 4 and a
    // FORM length of 84.
    const SInt64 bodylaenge = geschrieben - bodylaengenpos - 4;
    if (geschrieben & 1) {
        aus.Byte(0);
        ++geschrieben;
    }
    // Emptying comes first in the condition, so it also runs after a stop, and before the lengths
    // are patched.
    bool ok = aus.Leeren() && !stopp && !zugross;
    if (ok) ok = Iffschreibenan(datei, bodylaengenpos, UInt32(bodylaenge), modus);
    if (ok) ok = Iffschreibenan(datei, 4, UInt32(geschrieben - 8), modus);
    if (zugross) Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
    return pv::raster::Dateiabschliessen(datei, ok, ziel, modus);
}

void Iff_init() {
    static bool fertig = false;
    if (fertig) return;
    fertig = true;
}
