// The C source image writer: a "gimp_image" structure of width, height,
// bytes per pixel (3, or 4 with the alpha channel) and the samples as "0x"
// items, 12 a line, every line ending in CR LF.

#include <cstdio>
#include <optional>
#include <string>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/UnixWriters.h"
#include "foundation/FileHelpers.h"
#include "foundation/ProgressDialog.h"
#include "records/Bildrec.h"

namespace {
constexpr SInt16 kStrcsourceschreiben = 798;  // progress title
// A line is written once it is longer than this. It starts with two spaces and each item with its
// comma and space takes six characters: 11 items make 68, the twelfth makes 74 and ends the line.
constexpr std::size_t kCsourcezeile = 71;
}  // namespace

bool Csourceeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                      Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1) return false;
    Infotitelausgebennr(prozent, kStrcsourceschreiben);
    GWorldPtr kopie = nullptr;
    GWorldPtr alpha = nullptr;
    // The loop below reads four bytes a pixel, so other depths go through a 32-bit copy. They are
    // written without alpha.
    if (PrvGetPixelDepth(quelle) != 32) {
        kopie = pv::rasterout::Kopie32bit(quelle, breite, hoehe, bild->Bildpalette, modus);
        if (!kopie) return false;
    } else if (bild->Alphagworld && PrvGetPixelDepth(bild->Alphagworld) == 8) {
        SInt32 ab = 0, ah = 0;
        PrvGetGWorldSize(bild->Alphagworld, &ab, &ah);
        if (ab >= breite && ah >= hoehe) alpha = bild->Alphagworld;
    }
    // If there is an alpha channel that could not be used above, the fourth sample comes from byte
    // 0 of the pixel instead.
    const bool mitalpha = PrvGetPixelDepth(quelle) == 32 && bild->Alphagworld;
    const int b = mitalpha ? 4 : 3;
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("TEXT"), datei, false, modus)) {
        if (kopie) PrvDisposeGWorld(&kopie);
        return false;
    }
    const std::string w = std::to_string(breite), h = std::to_string(hoehe), bs = std::to_string(b);
    pv::rasterout::Dateiausgabe aus(datei, modus, 10240);
    aus.Text("/* GIMP C-Source image dump */\r\n\r\nstatic const struct {\r\n");
    aus.Text("  unsigned int \t width;\r\n  unsigned int \t height;\r\n");
    aus.Text("  unsigned int \t bytes_per_pixel; /* 3:RGB, 4:RGBA */\r\n");
    aus.Text("  unsigned char\t pixel_data[" + w + " * " + h + " * " + bs + "];\r\n");
    aus.Text("} gimp_image = {\r\n");
    aus.Text("  " + w + ", " + h + ", " + bs + ", \r\n");
    aus.Leeren();
    GWorldPtr q = kopie ? kopie : quelle;
    std::optional<pv::bridges::GWorldLock> sperre;
    // Held in an optional so that the lock can be released by hand before the copy it refers to is
    // disposed of.
    sperre.emplace(q);
    if (alpha) PrvLockGWorld(alpha);
    std::string zeile = "  ";
    bool gestoppt = false;
    char item[8];
    for (SInt32 y = 0; y < hoehe && aus.Ok() && !gestoppt; ++y) {
        const UInt8* s = Zeilenanfang(q, y);
        const UInt8* a = alpha ? Zeilenanfang(alpha, y) : nullptr;
        for (SInt32 x = 0; x < breite; ++x) {
            for (int k = 0; k < b; ++k) {
                // Samples 0 to 2 are bytes 1 to 3 of the pixel. The separate channel is written
                // inverted, so 0 there becomes 0xFF.
                const UInt8 wert = k < 3 ? s[4 * x + k + 1] : a ? UInt8(255 - a[x]) : s[4 * x];
                std::snprintf(item, sizeof item, "0x%02X", wert);
                zeile += item;
                // The very last sample gets no comma. If it is the twelfth item, the line has 72
                // characters and still passes the limit.
                if (!(y == hoehe - 1 && x == breite - 1 && k == b - 1)) zeile += ", ";
                if (zeile.size() > kCsourcezeile) {
                    aus.Text(zeile);
                    aus.Zeilenende();
                    zeile = "  ";
                }
            }
            aus.Wennvoll();
        }
        // The stop flag is looked at once a row, so a row that was begun is written in full.
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, gestoppt);
    }
    if (alpha) PrvUnlockGWorld(alpha);
    // Two characters are just the indent, meaning that no items are waiting.
    if (zeile.size() > 2) {
        aus.Text(zeile);
        aus.Zeilenende();
    }
    aus.Text("};\r\n");
    // Stopped: what was written is kept, closed with "};".
    const bool ok = aus.Leeren();
    // The lock goes first, then the copy; the other order would unlock a buffer that is already
    // gone.
    sperre.reset();
    if (kopie) PrvDisposeGWorld(&kopie);
    // The file is closed in either case; a stop only makes the result false.
    return pv::rasterout::Dateiabschliessen(datei, ok) && !gestoppt;
}
