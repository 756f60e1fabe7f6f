// The X pixmap writer.
//
// "/* XPM */", "static char *N[] = {" (N the file's name without its
// extension), the values string "W H K 1" (or 2), one string per colour the
// image uses ("A c #RRRRGGGGBBBB", the transparent colour "A s bg c None")
// and one string per row; every line ends in CR LF. Up to 26 colours have
// one letter a pixel, more two. Images of more than 8 bits are reduced to
// 256 colours first. Rows are written out as they grow, whatever their width.

#include <cstdio>
#include <string>
#include <optional>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/UnixWriters.h"
#include "foundation/FileHelpers.h"
#include "foundation/ProgressDialog.h"
#include "records/Bildrec.h"

namespace {
constexpr SInt16 kStrxpmschreiben = 507;  // progress title
constexpr std::size_t kXpmpuffer = 20480;

std::string Xpmcodetext(SInt32 k, bool zwei) {
    if (!zwei) return std::string(1, char('A' + k));
    return {char('A' + k % 16), char('A' + k / 16)};
}
}  // namespace

bool Xpmeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1) return false;
    Infotitelausgebennr(prozent, kStrxpmschreiben);
    GWorldPtr acht = nullptr;
    CTabHandle achttabelle = nullptr;
    RGBColor achtpalette[256] = {};
    const RGBColor* palette = bild->Bildpalette;
    SInt32 tiefe = PrvGetPixelDepth(quelle);
    if (tiefe > 8) {
        if (!Pixmaphandlenach8bit(bild, quelle, bild->Bildpalette, acht, achtpalette, achttabelle, 1, 256, modus,
                                  prozent, nullptr)) {
            if (acht) PrvDisposeGWorld(&acht);
            if (achttabelle) PrvDisposeCTab(&achttabelle);
            return false;
        }
        quelle = acht;
        palette = achtpalette;
        tiefe = 8;
    }
    auto freigeben = [&] {
        if (acht) PrvDisposeGWorld(&acht);
        if (achttabelle) PrvDisposeCTab(&achttabelle);
    };
    std::optional<pv::bridges::GWorldLock> sperre;
    sperre.emplace(quelle);
    // The indices in use, numbered in index order.
    bool benutzt[256] = {};
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* z = Zeilenanfang(quelle, y);
        for (SInt32 x = 0; x < breite; ++x) benutzt[pv::rasterout::Indexholen(z, tiefe, x)] = true;
    }
    SInt32 nummer[256] = {}, anzahl = 0;
    for (int i = 0; i < 256; ++i)
        if (benutzt[i]) nummer[i] = anzahl++;
    const bool zwei = anzahl > 26;

    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("TEXT"), datei, false, modus)) {
        sperre.reset();
        freigeben();
        return false;
    }
    std::string name = pv::io::WriterTargetName(ziel).str();
    if (const std::size_t punkt = name.rfind('.'); punkt != std::string::npos && punkt > 0) name.resize(punkt);
    pv::rasterout::Dateiausgabe aus(datei, modus, kXpmpuffer / 2);
    aus.Text("/* XPM */\r\n");
    aus.Text("static char *" + name + "[] = {\r\n");
    aus.Text("/* width height ncolors chars_per_pixel */\r\n");
    aus.Text("\"" + std::to_string(breite) + " " + std::to_string(hoehe) + " " + std::to_string(anzahl) + " " +
             (zwei ? "2" : "1") + "\",\r\n");
    aus.Text("/* colors */\r\n");
    for (int i = 0; i < (1 << tiefe); ++i) {
        if (!benutzt[i]) continue;
        if (bild->Transparenzaktiv && bild->Transparenzindex == i && !acht) {
            aus.Text("\"" + Xpmcodetext(nummer[i], zwei) + " s bg c None\",\r\n");
            continue;
        }
        char farbe[16];
        std::snprintf(farbe, sizeof farbe, "%04X%04X%04X", palette[i].red, palette[i].green, palette[i].blue);
        aus.Text("\"" + Xpmcodetext(nummer[i], zwei) + " c #" + farbe + "\",\r\n");
    }
    aus.Text("/* pixels */\r\n");
    aus.Leeren();
    bool gestoppt = false;
    for (SInt32 y = 0; y < hoehe && aus.Ok() && !gestoppt; ++y) {
        const UInt8* z = Zeilenanfang(quelle, y);
        aus.Text("\"");
        for (SInt32 x = 0; x < breite; ++x) {
            aus.Text(Xpmcodetext(nummer[pv::rasterout::Indexholen(z, tiefe, x)], zwei));
            aus.Wennvoll();
        }
        aus.Text(y + 1 < hoehe ? "\",\r\n" : "\"");
        aus.Wennvoll();
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, gestoppt);
    }
    aus.Text("};\r\n");
    const bool ok = aus.Leeren() && !gestoppt;
    sperre.reset();
    freigeben();
    return pv::rasterout::Dateiabschliessen(datei, ok);
}
