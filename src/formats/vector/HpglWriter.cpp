// The HP-GL writer: plain text without separators, every number a decimal
// integer. A run of row y covering columns x1 to x2 - 1 is a PA move to
// (x1, h - y) and an RA fill to (x2, h - y - 1), scaled from pixels to
// plotter units (40 a millimetre) by the image's resolution.
#include "formats/vector/HpglWriter.h"

#include <cmath>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/ProgressDialog.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrhpglschreiben = 276;  // progress title
constexpr SInt32 kMaxhpglseite = 32767;       // column and row numbers are 16-bit

std::string Zahl(SInt64 v) { return std::to_string(v); }
SInt64 Gerundet(double v) { return SInt64(std::llround(v)); }

// The pixel value at column x of a row at the source's depth (indexes
// packed high bits first, 16- and 32-bit values high byte first).
UInt32 Hpglpixel(const UInt8* z, SInt16 tiefe, SInt32 x) {
    switch (tiefe) {
        case 1:
        case 2:
        case 4: {
            const int proByte = 8 / tiefe;
            return UInt32((z[x / proByte] >> (8 - tiefe * (x % proByte + 1))) & ((1 << tiefe) - 1));
        }
        case 8: return z[x];
        case 16: return UInt32(z[2 * std::size_t(x)] << 8 | z[2 * std::size_t(x) + 1]);
        default: {
            const UInt8* p = z + 4 * std::size_t(x);
            return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
        }
    }
}

}  // namespace

namespace pv::hpgl {

std::string Plotkopf(const Bildrec* bild, SInt16 tiefe) {
    switch (tiefe) {
        case 1: return "PC1,0,0,0SP1";
        case 2:
        case 4:
        case 8: {
            std::string s = "NP" + Zahl(SInt64(1) << tiefe);
            for (int i = 0; i < (1 << tiefe); ++i) {
                const RGBColor& c = bild->Bildpalette[i];
                s += "PC" + Zahl(i + 1) + "," + Zahl(c.red >> 8) + "," + Zahl(c.green >> 8) + "," + Zahl(c.blue >> 8);
            }
            return s;
        }
        default: return {};
    }
}

void Zeilenlaeufe(const Bildrec*, GWorldPtr quelle, SInt32 breite, SInt32 y, SInt32 hoehe, double kx, double ky,
                  std::string& aus) {
    const SInt16 tiefe = SInt16(PrvGetPixelDepth(quelle));
    if (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8 && tiefe != 16 && tiefe != 32) return;
    const auto* z = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle)) +
                    std::size_t(y) * std::size_t(PrvGetRowBytes(quelle));
    const std::string y1 = Zahl(Gerundet(double(hoehe - y) * ky));
    const std::string y2 = Zahl(Gerundet(double(hoehe - y - 1) * ky));
    SInt32 x = 0;
    while (x < breite) {
        const UInt32 wert = Hpglpixel(z, tiefe, x);
        SInt32 ende = x + 1;
        while (ende < breite && Hpglpixel(z, tiefe, ende) == wert) ++ende;
        // At one bit only the set (black) runs are drawn.
        if (tiefe != 1 || wert == 1) {
            if (tiefe >= 2 && tiefe <= 8) {
                aus += "SP" + Zahl(SInt64(wert) + 1);
            } else if (tiefe == 16) {
                const auto breit = [](UInt32 v) { return SInt64(v * 8 + v / 4); };
                aus += "PC1," + Zahl(breit((wert >> 10) & 31)) + "," + Zahl(breit((wert >> 5) & 31)) + "," +
                       Zahl(breit(wert & 31));
            } else if (tiefe == 32) {
                aus += "PC1," + Zahl((wert >> 16) & 255) + "," + Zahl((wert >> 8) & 255) + "," + Zahl(wert & 255);
            }
            aus += "PA" + Zahl(Gerundet(double(x) * kx)) + "," + y1 + "RA" + Zahl(Gerundet(double(ende) * kx)) +
                   "," + y2;
        }
        x = ende;
    }
}

}  // namespace pv::hpgl

bool Hpgleinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                   Prozentdialogrec* prozent) {
    if (!quelle || !bild) return false;
    SInt32 gwbreite = 0, gwhoehe = 0;
    PrvGetGWorldSize(quelle, &gwbreite, &gwhoehe);
    if (breite <= 0 || hoehe <= 0 || breite > gwbreite || hoehe > gwhoehe || breite > kMaxhpglseite ||
        hoehe > kMaxhpglseite) {
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }
    Infotitelausgebennr(prozent, kStrhpglschreiben);
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("HPGL"), datei, false, modus)) return false;

    // Plotter units per pixel: 40 a millimetre.
    const double kx = (bild->Aufloesungx > 0 ? bild->Aufloesungx : 72.0) * 25.4 / 40.0;
    const double ky = (bild->Aufloesungy > 0 ? bild->Aufloesungy : 72.0) * 25.4 / 40.0;
    const SInt16 tiefe = SInt16(PrvGetPixelDepth(quelle));
    bool ok = true;
    std::string text = pv::hpgl::Plotkopf(bild, tiefe);
    const auto ausschreiben = [&] {
        if (ok && !text.empty()) ok = Blockschreiben(datei, SInt32(text.size()), text.data(), modus);
        text.clear();
    };
    ausschreiben();
    Prozentbalkenzeichnen(prozent, true);
    bool abgebrochen = false;
    for (SInt32 y = 0; y < hoehe && ok && !abgebrochen; ++y) {
        pv::hpgl::Zeilenlaeufe(bild, quelle, breite, y, hoehe, kx, ky, text);
        ausschreiben();
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, abgebrochen);
    }
    text += "PG";
    ausschreiben();
    // A failed or stopped save keeps the old file (or none) in place of a
    // partial plot; Blockschreiben reported a failed write.
    if (ok && !abgebrochen) return Dateischliessen(datei) == noErr;
    pv::io::AbandonFile(datei);
    return false;
}
