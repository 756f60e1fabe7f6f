// PaperPort MAX documents: one page decoded by the MAX codec into a 1-bit,
// 8-bit grey (index 0 white) or 32-bit image.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "codecs/MaxCodec.h"
#include "formats/raster1/Raster1Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/Geometry.h"
#include "foundation/Offscreen.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

// The document and the decoded page, released at the end of the scope. The
// codec's diagnostic lines go to standard error only with verbose console
// output on.
struct MaxPage {
    // Stays null until max_open fills it. The destructor runs on the early returns as well, so a
    // page decoded before a later failure is released too.
    max_info* doc = nullptr;
    max_buffer page{nullptr, 0};
    const bool verbose = pv::prefs::Settings().Miscverboseconsole != 0;
    MaxPage() { max_set_messages_enabled(verbose); }
    ~MaxPage() {
        // The page buffer is released with free, separately from the document, so it has to come
        // from the C heap.
        std::free(page.data);
        max_close(doc);
        // Switches messages on again whatever the setting was; no earlier state is saved.
        max_set_messages_enabled(true);
    }
};

}  // namespace

Boolean Paperportauspacken(Bildrec* bild, SInt32, const FSSpec& datei, OSType dateityp, SInt32 modus,
                           Prozentdialogrec*, Seitenanforderung* seite) {
    if (!bild) return false;
    Str255 endung;
    Endunguppercaseholen(datei.name, endung);
    // Either sign is enough: the upper-cased name ending or the file type.
    if (!(endung == "MAX") && dateityp != FourCC("MAXD")) return false;
    char path[4096];
    if (PrvSpecToPosixPath(datei.vRefNum, datei.parID, datei.name, path, sizeof path) != noErr) return false;
    MaxPage m;
    if (max_open(path, &m.doc) || !m.doc) return false;
    // The log can be set only once the document exists, so during max_open the switch set in the
    // constructor is what applies.
    m.doc->debug->log = m.verbose ? stderr : nullptr;
    const SInt32 pages = max_page_count(m.doc);
    if (pages < 1) return false;
    // Pages count from 0, and an answer out of range goes to the nearest page: with 3 pages, 5
    // becomes 2. A single page is taken without asking.
    const SInt32 nummer = pages > 1 ? std::clamp(SeitenNummerHolen(pages, modus, seite), 0, pages - 1) : 0;
    cpoint size{0, 0};
    SInt32 bpp = 0, bytes = 0, dpi = 0;
    // A nonzero result means failure. The height test also protects the division by size.y that
    // gives the source row length.
    if (max_decode_page(m.doc, nummer, &size, nullptr, &bpp, &m.page, &bytes, &dpi) || !m.page.data ||
        size.y < 1)
        return false;
    Zaehler_starten(bild);
    const SInt16 tiefe = bpp == 24 ? 32 : SInt16(bpp);
    bild->Bildbreite = size.x;
    bild->Bildhoehe = size.y;
    bild->Bildtiefe = tiefe;
    if (tiefe <= 8) Graustufenpalettesetzen(bild->Bildpalette, tiefe, true);
    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, size.x, size.y, tiefe, bild->Bildpalette,
                                           &bild->Bildfarbtabelle);
    // A missing buffer without an error code is reported as memFullErr. The timing started above
    // is stopped on this path too.
    if (err != noErr || !bild->Bildgworld) {
        Systemalrtausfuehren(SInt16(err != noErr ? err : memFullErr), datei.name, modus);
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Zaehler_stoppen(bild);
        return false;
    }
    PrvLockGWorld(bild->Bildgworld);
    auto* ziel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
    const SInt32 zielzeile = PrvGetRowBytes(bild->Bildgworld);
    // The codec gives the total byte count, so the row length follows from it: 3,000 bytes in 100
    // rows make 30 a row.
    const SInt32 quellzeile = bytes / size.y;
    for (SInt32 y = 0; y < size.y; ++y) {
        const UInt8* q = m.page.data + SInt64(y) * quellzeile;
        UInt8* z = ziel + SInt64(y) * zielzeile;
        if (tiefe <= 8) {
            // Source and target rows may be padded differently; the shorter length keeps the copy
            // inside both.
            std::memcpy(z, q, std::size_t(std::min(quellzeile, zielzeile)));
        } else {
            const SInt32 n = std::min(size.x, std::min(quellzeile, zielzeile) / 4);
            for (SInt32 x = 0; x < n; ++x) {
                // The four bytes of a pixel are reversed: 10, 20, 30, 0 becomes 0, 30, 20, 10.
                z[4 * x] = q[4 * x + 3];
                z[4 * x + 1] = q[4 * x + 2];
                z[4 * x + 2] = q[4 * x + 1];
                z[4 * x + 3] = q[4 * x];
            }
        }
    }
    PrvUnlockGWorld(bild->Bildgworld);
    if (pages > 1) {
        bild->Seitenanzahl = pages;
        bild->Seitenindex = nummer;
    }
    bild->Aufloesungx = dpi;
    bild->Aufloesungy = dpi;
    bild->Formatcode = FourCC("MAXD");
    bild->Formatname = Str255("PaperPort (.MAX)");
    Zaehler_stoppen(bild);
    return true;
}
