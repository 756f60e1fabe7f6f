// The X bitmap reader.
//
// C source text: "#define <name>_width <n>" and "#define <name>_height <n>"
// (further defines such as the hotspot may follow), then an array of "0x"
// values after the first "{". Two hex digits make one byte, four a 16-bit
// value whose low byte holds the first eight pixels. Within a byte the
// lowest bit is the leftmost pixel, and a set bit is black. Rows take
// ceil(width / 8) bytes; a 16-bit value that reaches past a row's end gives
// only its low byte. Comments and blank text before the first define are
// skipped; values missing at the end of the data leave their pixels white.

#include <algorithm>
#include <cctype>
#include <string_view>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster1/UnixWriters.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/graphics/ImageFiles.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrxbmlesen = 283;  // progress title
constexpr SInt16 kStrxbmname = 284;   // "XBM"
constexpr SInt64 kXbmmaxseite = 0x7FFF;

int Xbmhexwert(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Leading blanks and comments.
std::size_t Xbmvorspann(std::string_view t, std::size_t p) {
    for (;;) {
        while (p < t.size() && std::isspace(static_cast<unsigned char>(t[p]))) ++p;
        if (t.substr(p, 2) != "/*") return p;
        const std::size_t e = t.find("*/", p + 2);
        if (e == std::string_view::npos) return t.size();
        p = e + 2;
    }
}

// A "#define name value" line at p: its name and value (-1 when the value
// is no number); p moves to the line's end.
bool Xbmdefine(std::string_view t, std::size_t& p, std::string_view& name, SInt64& wert) {
    if (t.substr(p, 7) != "#define") return false;
    p += 7;
    auto blank = [&] {
        while (p < t.size() && (t[p] == ' ' || t[p] == '\t')) ++p;
    };
    blank();
    const std::size_t a = p;
    while (p < t.size() && !std::isspace(static_cast<unsigned char>(t[p]))) ++p;
    name = t.substr(a, p - a);
    blank();
    wert = -1;
    if (p < t.size() && std::isdigit(static_cast<unsigned char>(t[p]))) {
        wert = 0;
        while (p < t.size() && std::isdigit(static_cast<unsigned char>(t[p])) && wert <= kXbmmaxseite)
            wert = wert * 10 + (t[p++] - '0');
    }
    while (p < t.size() && t[p] != '\n' && t[p] != '\r') ++p;
    return true;
}

}  // namespace

Boolean Xbmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen) {
    if (!bild || !puffer || laenge < 8) return false;
    const std::string_view t(puffer, std::size_t(laenge));
    std::size_t p = Xbmvorspann(t, 0);
    if (t.substr(p, 7) != "#define") return false;
    SInt64 breite = -1, hoehe = -1;
    SInt64 werte[2] = {-1, -1};
    int gezaehlt = 0;
    // The defines up to the array; a name ending in "width" or "height"
    // says which it is, else the first two are width and height.
    for (;;) {
        std::string_view name;
        SInt64 wert = 0;
        if (!Xbmdefine(t, p, name, wert)) break;
        if (name.ends_with("_width") || name == "width") breite = wert;
        else if (name.ends_with("_height") || name == "height") hoehe = wert;
        else if (gezaehlt < 2 && !name.ends_with("_hot")) werte[gezaehlt] = wert;
        ++gezaehlt;
        p = Xbmvorspann(t, p);
    }
    if (breite < 0) breite = werte[0];
    if (hoehe < 0) hoehe = werte[1];
    if (breite < 1 || hoehe < 1 || breite > kXbmmaxseite || hoehe > kXbmmaxseite) return false;
    std::size_t klammer = t.find('{', p);
    if (klammer == std::string_view::npos) return false;

    const SInt32 b = SInt32(breite), h = SInt32(hoehe);
    bild->Bildbreite = b;
    bild->Bildhoehe = h;
    bild->Bildtiefe = 1;
    Rgb8bitsetzen(bild->Bildpalette[0], 255, 255, 255);
    Rgb8bitsetzen(bild->Bildpalette[1], 0, 0, 0);
    Infotitelausgebennr(prozent, kStrxbmlesen);
    if (!Leerbildpuffermachen(bild, b, h, 1, modus)) return false;
    Zaehler_starten(bild);
    GWorldPtr gw = bild->Bildgworld;
    const SInt32 zeilenbytes = Bpsminimalbestimmen(1, b);
    p = klammer + 1;
    bool gestoppt = false;
    bool kurz = false;  // the values end before the last row is full
    // Other text than blanks, commas and comments between the values, a
    // "0x" without digits, or more values than the rows take.
    bool fremd = false;
    // Passes over blanks, commas and comments up to the next other character.
    const auto trenner = [&] {
        while (p < t.size()) {
            if (std::isspace(static_cast<unsigned char>(t[p])) || t[p] == ',') {
                ++p;
            } else if (p + 1 < t.size() && t[p] == '/' && t[p + 1] == '*') {
                const std::size_t ende = t.find("*/", p + 2);
                p = ende == std::string_view::npos ? t.size() : ende + 2;
            } else {
                break;
            }
        }
    };
    SInt32 y = 0;
    for (; y < h && p < t.size() && !gestoppt; ++y) {
        UInt8* z = Zeilenanfang(gw, y);
        SInt32 n = 0;
        while (n < zeilenbytes) {
            // The next "0x"; the array ends at "}".
            trenner();
            if (p + 1 < t.size() && !(t[p] == '0' && (t[p + 1] == 'x' || t[p + 1] == 'X')) && t[p] != '}') fremd = true;
            while (p + 1 < t.size() && !(t[p] == '0' && (t[p + 1] == 'x' || t[p + 1] == 'X')) && t[p] != '}') ++p;
            if (p + 1 >= t.size() || t[p] == '}') {
                p = t.size();
                kurz = true;
                break;
            }
            p += 2;
            UInt32 wert = 0;
            int ziffern = 0;
            for (int d; p < t.size() && ziffern < 4 && (d = Xbmhexwert(t[p])) >= 0; ++p, ++ziffern) wert = wert << 4 | UInt32(d);
            if (ziffern == 0) {
                fremd = true;
                continue;
            }
            z[n++] = pv::rasterout::Bitumkehr(UInt8(wert));
            if (ziffern > 2 && n < zeilenbytes) z[n++] = pv::rasterout::Bitumkehr(UInt8(wert >> 8));
        }
        // Bits beyond the width stay clear.
        if (b & 7) z[zeilenbytes - 1] &= UInt8(0xFF << (8 - (b & 7)));
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / h), true, gestoppt);
    }
    if (gestoppt) return pv::rasterout::Lesengestoppt(bild, abgebrochen);
    // After the last row only the array's end may follow.
    if (!kurz) {
        trenner();
        if (p < t.size() && t[p] != '}') fremd = true;
    }
    PrvUnlockGWorld(gw);
    Stringholen(kStrxbmname, bild->Formatname);
    bild->Formatcode = FourCC("XBM ");
    Zaehler_stoppen(bild);
    pv::raster::Vollstaendigkeitmelden(kurz || y < h || fremd, modus);
    return true;
}
