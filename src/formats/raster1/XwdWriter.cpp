// The X window dump writer (file version 7, Z pixmap, most significant
// byte and bit first): images of up to 8 bits as PseudoColor with their
// palette as colour map, all others as 32-bit TrueColor pixels (0, red,
// green, blue; 16-bit pixels widened).

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/UnixWriters.h"
#include "foundation/FileHelpers.h"
#include "foundation/ProgressDialog.h"
#include "records/Bildrec.h"

namespace {
constexpr SInt16 kStrxwdschreiben = 483;  // progress title
}  // namespace

// Header, window name, colour map and rows go out strictly in that order, since a reader finds the
// map and the rows by adding up the sizes the header states. Indexed pixels are copied unchanged,
// so the indexes in quelle must refer to the palette in bild.
bool Xwdeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1) return false;
    Infotitelausgebennr(prozent, kStrxwdschreiben);
    SInt16 datei = 0;
    // From here on the file is open, so no path returns before Dateiabschliessen.
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("XWDd"), datei, false, modus)) return false;
    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    const bool indiziert = tiefe <= 8;
    const SInt32 farben = indiziert ? SInt32(1) << tiefe : 0;
    const SInt32 zeile = indiziert ? Bpsminimalbestimmen(tiefe, breite) : 4 * breite;
    // The window name: the name of the file the user saves to.
    const Str255 name = pv::io::WriterTargetName(ziel);
    // The header size counts the name and its closing zero byte: a name of 5 characters gives 100
    // + 5 + 1 = 106. Direct pixels have depth 24 but take 32 bits, which is why the two fields
    // differ.
    const UInt32 k[25] = {UInt32(100 + name.length() + 1), 7, 2, UInt32(indiziert ? tiefe : 24), UInt32(breite),
                          UInt32(hoehe), 0, 1, UInt32(indiziert ? 8 : 32), 1, UInt32(indiziert ? 8 : 32),
                          UInt32(indiziert ? tiefe : 32), UInt32(zeile), UInt32(indiziert ? 3 : 4),
                          indiziert ? 0u : 0xFF0000u, indiziert ? 0u : 0xFF00u, indiziert ? 0u : 0xFFu, 8,
                          UInt32(farben), UInt32(farben), UInt32(breite), UInt32(hoehe), 0, 0, 0};
    pv::rasterout::Dateiausgabe aus(datei, modus, 20480);
    for (UInt32 w : k) aus.Wortbe(w);
    aus.Bytes(name.view().data(), name.view().size());
    aus.Byte(0);
    // Unused entries are written too, so pixel values need no renumbering: 8 bits give 256 entries
    // of 12 bytes. Without a palette farben is 0 and nothing is written, matching the header.
    for (SInt32 i = 0; i < farben; ++i) {
        aus.Wortbe(UInt32(i));
        aus.Halbwortbe(bild->Bildpalette[i].red);
        aus.Halbwortbe(bild->Bildpalette[i].green);
        aus.Halbwortbe(bild->Bildpalette[i].blue);
        aus.Byte(7);  // red, green and blue valid
        aus.Byte(0);
    }
    // Held until the function returns, as row addresses are taken inside the loop.
    pv::bridges::GWorldLock sperre(quelle);
    std::vector<UInt8> puffer(static_cast<std::size_t>(zeile));
    bool gestoppt = false;
    for (SInt32 y = 0; y < hoehe && aus.Ok() && !gestoppt; ++y) {
        const UInt8* s = Zeilenanfang(quelle, y);
        if (tiefe == 16) {
            // Repeating the top bits below spreads 5 bits over the full range: 31 becomes 248 | 7
            // = 255, and 0 stays 0.
            auto acht = [](UInt32 c) { return UInt8(c << 3 | c >> 2); };
            for (SInt32 x = 0; x < breite; ++x) {
                const UInt32 w = UInt32(s[2 * x]) << 8 | s[2 * x + 1];
                puffer[std::size_t(4 * x)] = 0;
                puffer[std::size_t(4 * x + 1)] = acht(w >> 10 & 31);
                puffer[std::size_t(4 * x + 2)] = acht(w >> 5 & 31);
                puffer[std::size_t(4 * x + 3)] = acht(w & 31);
            }
        } else if (tiefe == 32) {
            for (SInt32 x = 0; x < breite; ++x) {
                puffer[std::size_t(4 * x)] = 0;
                // The first byte of the source pixel is left out, so its content never reaches the
                // file.
                std::memcpy(&puffer[std::size_t(4 * x + 1)], s + 4 * x + 1, 3);
            }
        } else {
            std::memcpy(puffer.data(), s, puffer.size());
            // Bits beyond the width are 0.
            if ((breite * tiefe) & 7) puffer.back() &= UInt8(0xFF << (8 - ((breite * tiefe) & 7)));
        }
        aus.Bytes(puffer.data(), puffer.size());
        aus.Wennvoll();
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, gestoppt);
    }
    // Leeren comes first in the condition, so buffered rows are flushed even after a cancel.
    const bool ok = aus.Leeren() && !gestoppt;
    return pv::rasterout::Dateiabschliessen(datei, ok);
}
