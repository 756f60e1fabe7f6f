// The portable arbitrary map reader (P7).
//
// Header lines of a key, a blank and a value up to "ENDHDR"; the data
// starts after that line's one line end. Each tuple holds DEPTH samples of
// 1 byte (maxval below 256) or 2 bytes big-endian, scaled to 8 bits. Black
// and white tuples are samples too (0 black, anything else white), as every
// program that writes them stores them. Grey with alpha and black and white
// with alpha become 32-bit images with an alpha channel; a tuple type this
// reader does not know is taken by its DEPTH (1 grey, 2 grey and alpha, 3
// RGB, 4 or more RGB and alpha).
#include <algorithm>
#include <cstring>
#include <string>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrpamlesen = 244;  // progress title

// A decimal value after leading blanks.
SInt64 Pamzahl(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos) return 0;
    return pv::raster::Dezimalzahl(text, i);
}

enum class Pamart { schwarzweiss, grau, rgb };

}  // namespace

Boolean Pamauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen) {
    if (!bild || !puffer || laenge < 3) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    SInt32 pos = 0;
    if (pv::raster::Textzeile(d, laenge, pos) != "P7") return false;
    SInt64 breite = 0, hoehe = 0, tiefe = 0, maxval = 0;
    std::string tupltype;  // kept: the header lines are views into the data
    while (pos < laenge) {
        const std::string_view z = pv::raster::Textzeile(d, laenge, pos);
        const std::size_t blank = z.find(' ');
        const std::string_view key = z.substr(0, blank);
        const std::string_view wert = blank == std::string_view::npos ? std::string_view() : z.substr(blank + 1);
        if (key == "ENDHDR") break;
        if (key == "WIDTH") breite = Pamzahl(wert);
        else if (key == "HEIGHT") hoehe = Pamzahl(wert);
        else if (key == "DEPTH") {
            if (Pamzahl(wert) > 0) tiefe = Pamzahl(wert);
        } else if (key == "MAXVAL") {
            maxval = Pamzahl(wert);
            if (maxval <= 0) maxval = 0xFFFFFFF;
        } else if (key == "TUPLTYPE") tupltype = std::string(wert);
    }
    if (breite <= 0 || hoehe <= 0 || tiefe <= 0 || maxval <= 0 || tupltype.empty()) return false;

    Pamart art = Pamart::rgb;
    bool alpha = false;
    if (tupltype == "BLACKANDWHITE") art = Pamart::schwarzweiss;
    else if (tupltype == "GRAYSCALE") art = Pamart::grau;
    else if (tupltype == "BLACKANDWHITE_ALPHA" || tupltype == "GRAYSCALE_ALPHA") alpha = true;
    else if (tupltype == "RGB_ALPHA") alpha = true;
    else if (tupltype != "RGB") {
        if (tiefe == 1) art = Pamart::grau;
        alpha = tiefe == 2 || tiefe >= 4;
    }
    const bool einkanalig = tupltype == "BLACKANDWHITE_ALPHA" || tupltype == "GRAYSCALE_ALPHA" ||
                            (tupltype != "RGB_ALPHA" && tupltype != "RGB" && tiefe < 3);
    const bool schwarzweissalpha = tupltype == "BLACKANDWHITE_ALPHA";

    bild->Bildbreite = SInt32(std::min<SInt64>(breite, 0x7FFFFFFF));
    bild->Bildhoehe = SInt32(std::min<SInt64>(hoehe, 0x7FFFFFFF));
    bild->Bildtiefe = art == Pamart::schwarzweiss ? 1 : (art == Pamart::grau ? 8 : 32);
    if (art == Pamart::schwarzweiss) Standardfarbpalettesetzen(1, bild->Bildpalette);
    if (art == Pamart::grau) Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    bild->Formatcode = FourCC(".PAM");
    if (!pv::raster::Datenreichen((maxval < 256 ? 1 : 2) * tiefe * breite, hoehe, SInt64(laenge) - pos, modus)) return false;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    GWorldPtr gw = bild->Bildgworld;
    Infotitelausgebennr(prozent, kStrpamlesen);
    Zaehler_starten(bild);

    const SInt64 proprobe = maxval < 256 ? 1 : 2;
    const SInt64 tupelbytes = proprobe * tiefe;
    const SInt64 reihenbytes = tupelbytes * breite;
    // A sample of tuple x, channel k of row y, scaled to 8 bits; 0 beyond the data.
    auto probe = [&](SInt64 y, SInt64 x, SInt64 k) -> UInt8 {
        if (k >= tiefe) return 0;
        const SInt64 o = pos + y * reihenbytes + x * tupelbytes + k * proprobe;
        if (o + proprobe > laenge) return 0;
        const SInt64 v = proprobe == 1 ? d[o] : (d[o] << 8) | d[o + 1];
        return maxval == 255 ? UInt8(v) : UInt8(v * 255 / maxval);
    };
    bool stopp = false;
    for (SInt32 y = 0; y < bild->Bildhoehe && !stopp; ++y) {
        UInt8* z = Zeilenanfang(gw, y);
        if (art == Pamart::schwarzweiss) {
            for (SInt32 x = 0; x < bild->Bildbreite; ++x)
                if (probe(y, x, 0) == 0) z[x >> 3] |= UInt8(0x80 >> (x & 7));
        } else if (art == Pamart::grau) {
            for (SInt32 x = 0; x < bild->Bildbreite; ++x) z[x] = probe(y, x, 0);
        } else if (einkanalig) {
            for (SInt32 x = 0; x < bild->Bildbreite; ++x) {
                UInt8* p = z + std::size_t(x) * 4;
                const UInt8 g = schwarzweissalpha ? (probe(y, x, 0) ? 255 : 0) : probe(y, x, 0);
                p[0] = alpha ? probe(y, x, 1) : 0;
                p[1] = p[2] = p[3] = g;
            }
        } else {
            for (SInt32 x = 0; x < bild->Bildbreite; ++x) {
                UInt8* p = z + std::size_t(x) * 4;
                p[1] = probe(y, x, 0);
                p[2] = probe(y, x, 1);
                p[3] = probe(y, x, 2);
                p[0] = alpha ? probe(y, x, 3) : 0;
            }
        }
        stopp = pv::raster::Zeilefertig(prozent, y, bild->Bildhoehe);
    }
    if (!pv::raster::Lesenbeenden(bild, stopp, abgebrochen)) return false;
    if (alpha) Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
    bild->Formatname = Str255("PAM");
    pv::raster::Vollstaendigkeitmelden(pos + SInt64(bild->Bildhoehe) * reihenbytes > laenge, modus);  // rows cut off
    return true;
}
