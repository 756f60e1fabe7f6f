// The X bitmap writer.
//
// "#define N_width W", "#define N_height H", then "static char N_bits[] = {"
// with 12 byte values a line, or "static short N_bits[] = {" with 6 16-bit
// values a line (the low byte holds the first eight pixels), each line
// indented by three blanks, every line ending in CR LF. N is the file's name
// with everything but letters, digits and "_" made "_". Within a byte the
// lowest bit is the leftmost pixel, and a set bit is black. Images of more
// than 1 bit are made black and white by their brightness (after note 3).

#include <cstdio>
#include <string>
#include <optional>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/UnixWriters.h"
#include "foundation/FileHelpers.h"
#include "foundation/ProgressDialog.h"
#include "foundation/UpperCalls.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrxbmschreiben = 485;  // progress title
constexpr SInt16 kHinweisschwarzweiss = 3;  // list 401: converted to black and white

UInt32 Xbmhelligkeit(const RGBColor& c) { return (UInt32(c.red >> 8) * 299 + UInt32(c.green >> 8) * 587 + UInt32(c.blue >> 8) * 114) / 1000; }

}  // namespace

bool Xbmeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1) return false;
    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    GWorldPtr kopie = nullptr;
    bool einsschwarz = true;  // whether a set bit of the source is black
    if (tiefe == 1) {
        einsschwarz = Xbmhelligkeit(bild->Bildpalette[1]) <= Xbmhelligkeit(bild->Bildpalette[0]);
    } else {
        pv::services::Notealrtausfuehren(kHinweisschwarzweiss, Str255(ziel.name), modus);
        kopie = pv::rasterout::Kopie32bit(quelle, breite, hoehe, bild->Bildpalette, modus);
        if (!kopie) return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("XBM "), datei, false, modus)) {
        if (kopie) PrvDisposeGWorld(&kopie);
        return false;
    }
    Infotitelausgebennr(prozent, kStrxbmschreiben);
    const bool bytes = pv::prefs::Settings().Savexbmmethod != 0;
    std::string name = pv::io::WriterTargetName(ziel).str();
    for (char& c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) c = '_';
    pv::rasterout::Dateiausgabe aus(datei, modus, 10000);
    aus.Text("#define " + name + "_width " + std::to_string(breite) + "\r\n");
    aus.Text("#define " + name + "_height " + std::to_string(hoehe) + "\r\n");
    aus.Text(std::string(bytes ? "static char " : "static short ") + name + "_bits[] = {\r\n");

    const SInt32 zeilenbytes = (breite + 7) / 8;
    const SInt32 prozeile = bytes ? zeilenbytes : (zeilenbytes + 1) / 2;
    const SInt64 gesamt = SInt64(prozeile) * hoehe;
    const int jezeile = bytes ? 12 : 6;
    std::vector<UInt8> zeile(static_cast<std::size_t>(zeilenbytes + 1));
    GWorldPtr q = kopie ? kopie : quelle;
    std::optional<pv::bridges::GWorldLock> sperre;
    sperre.emplace(q);
    SInt64 geschrieben = 0;
    int aufzeile = 0;
    bool gestoppt = false;
    char wert[8];
    for (SInt32 y = 0; y < hoehe && aus.Ok() && !gestoppt; ++y) {
        const UInt8* s = Zeilenanfang(q, y);
        std::fill(zeile.begin(), zeile.end(), 0);
        for (SInt32 x = 0; x < breite; ++x) {
            bool schwarz;
            if (kopie) schwarz = (UInt32(s[4 * x + 1]) * 299 + UInt32(s[4 * x + 2]) * 587 + UInt32(s[4 * x + 3]) * 114) / 1000 < 128;
            else schwarz = (((s[x >> 3] >> (7 - (x & 7))) & 1) != 0) == einsschwarz;
            if (schwarz) zeile[std::size_t(x >> 3)] |= UInt8(1 << (x & 7));
        }
        for (SInt32 k = 0; k < prozeile; ++k) {
            if (aufzeile == 0) aus.Text("   ");
            if (bytes) std::snprintf(wert, sizeof wert, "0x%02X", zeile[std::size_t(k)]);
            else std::snprintf(wert, sizeof wert, "0x%04X", UInt32(zeile[std::size_t(2 * k + 1)]) << 8 | zeile[std::size_t(2 * k)]);
            aus.Text(wert);
            if (++geschrieben < gesamt) aus.Text(",");
            if (++aufzeile == jezeile) {
                aus.Zeilenende();
                aufzeile = 0;
            } else {
                aus.Text(" ");
            }
            aus.Wennvoll();
        }
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, gestoppt);
    }
    aus.Text("};\r\n");
    const bool ok = aus.Leeren() && !gestoppt;
    sperre.reset();
    if (kopie) PrvDisposeGWorld(&kopie);
    return pv::rasterout::Dateiabschliessen(datei, ok);
}
