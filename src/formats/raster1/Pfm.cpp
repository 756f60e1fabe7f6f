// The portable float map reader ("PF" colour, "Pf" grey).
//
// Three header lines: the magic, "width height", and the scale, whose sign
// alone matters (negative: little-endian floats). The rows are stored from
// the bottom of the picture upwards, as every program that writes them
// does. The floats are stretched from their smallest to their largest value
// (over all channels) onto 0..255; constant data is taken as 0..1 instead,
// and values that are not numbers count as 0.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/ProgressDialog.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrpfmlesen = 244;  // progress title

}  // namespace

Boolean Pfmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen) {
    if (!bild || !puffer || laenge < 3) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    SInt32 pos = 0;
    const std::string_view magic = pv::raster::Textzeile(d, laenge, pos);
    if (magic != "PF" && magic != "Pf") return false;
    const bool farbig = magic == "PF";
    const std::string_view groesse = pv::raster::Textzeile(d, laenge, pos);
    SInt64 breite = 0, hoehe = 0;
    const std::size_t blank = groesse.find(' ');
    if (blank != std::string_view::npos) {
        std::size_t i = 0;
        breite = pv::raster::Dezimalzahl(groesse, i);
        i = blank + 1;
        hoehe = pv::raster::Dezimalzahl(groesse, i);
    }
    const std::string_view skala = pv::raster::Textzeile(d, laenge, pos);
    const bool intel = !skala.empty() && skala[0] == '-';
    if (breite <= 0 || hoehe <= 0) return false;

    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = farbig ? 32 : 8;
    if (!farbig) Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    bild->Formatcode = FourCC(".PFM");
    if (!pv::raster::Datenreichen(breite * (farbig ? 12 : 4), hoehe, SInt64(laenge) - pos, modus)) return false;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    GWorldPtr gw = bild->Bildgworld;
    Infotitelausgebennr(prozent, kStrpfmlesen);
    Zaehler_starten(bild);

    const SInt64 kanaele = farbig ? 3 : 1;
    const SInt64 anzahl = std::min<SInt64>(breite * hoehe * kanaele, (SInt64(laenge) - pos) / 4);
    auto wert = [&](SInt64 i) -> float {
        const UInt8* p = d + pos + i * 4;
        const UInt32 bits = intel ? UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24
                                  : UInt32(p[3]) | UInt32(p[2]) << 8 | UInt32(p[1]) << 16 | UInt32(p[0]) << 24;
        float f;
        std::memcpy(&f, &bits, 4);
        return std::isfinite(f) ? f : 0.0f;
    };
    double minimum = 1e6, maximum = -1e6;
    for (SInt64 i = 0; i < anzahl; ++i) {
        const double v = wert(i);
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    }
    if (!(maximum > minimum)) {
        minimum = 0.0;
        maximum = 1.0;
    }
    const double faktor = 255.0 / (maximum - minimum);
    auto acht = [&](SInt64 i) -> UInt8 {
        if (i >= anzahl) return 0;
        return UInt8(std::clamp<long>(std::lround((wert(i) - minimum) * faktor), 0, 255));
    };
    bool stopp = false;
    for (SInt32 y = 0; y < bild->Bildhoehe && !stopp; ++y) {
        UInt8* z = Zeilenanfang(gw, bild->Bildhoehe - 1 - y);
        const SInt64 reihe = SInt64(y) * breite * kanaele;
        for (SInt32 x = 0; x < bild->Bildbreite; ++x) {
            if (farbig) {
                UInt8* p = z + std::size_t(x) * 4;
                p[1] = acht(reihe + 3 * SInt64(x));
                p[2] = acht(reihe + 3 * SInt64(x) + 1);
                p[3] = acht(reihe + 3 * SInt64(x) + 2);
            } else {
                z[x] = acht(reihe + x);
            }
        }
        stopp = pv::raster::Zeilefertig(prozent, y, bild->Bildhoehe);
    }
    if (!pv::raster::Lesenbeenden(bild, stopp, abgebrochen)) return false;
    bild->Formatname = Str255("PFM");
    pv::raster::Vollstaendigkeitmelden(anzahl < breite * hoehe * kanaele, modus);  // samples cut off
    return true;
}
