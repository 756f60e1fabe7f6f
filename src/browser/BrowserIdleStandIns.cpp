// Stand-in for the browser's idle step (see BrowserIdle.h) until the
// background preview tasks come: each call makes the thumbnail of one entry
// of each browser window on the main thread, appends it to the window's
// preview store and redraws its cell, so that a folder fills in while the
// window keeps answering events between the entries.
#include "browser/BrowserIdle.h"

#include <algorithm>
#include <vector>

#include "bridges/PrvControls.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserRedraw.h"
#include "browser/PreviewStore.h"
#include "fileio/PreviewsAndIcons.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"

namespace {
SInt32 g_idleCalls = 0;

// Box-filtered reduction of 32-bit pixels to fit side x side.
bool Verkleinern(GWorldPtr welt, SInt32 seite, std::vector<UInt8>& aus, SInt32& breite, SInt32& hoehe) {
    PixMapHandle pm = GetGWorldPixMap(welt);
    // Pixels are read as four bytes each below, so another depth is refused before any output is
    // touched.
    if (!pm || !*pm || (**pm).pixelSize != 32) return false;
    const PixMap& p = **pm;
    const SInt32 w = p.bounds.right - p.bounds.left, h = p.bounds.bottom - p.bounds.top;
    const SInt32 zb = p.rowBytes & 0x3FFFFFFF;
    if (w <= 0 || h <= 0 || !p.baseAddr) return false;
    // The cap at 1.0 keeps small images at their own size. For 4000 x 3000 and side 128 the factor
    // is 0.032, giving 128 x 96.
    const double f = std::min(1.0, std::min(double(seite) / w, double(seite) / h));
    breite = std::max<SInt32>(1, SInt32(w * f + 0.5));
    hoehe = std::max<SInt32>(1, SInt32(h * f + 0.5));
    aus.assign(size_t(breite) * hoehe * 4, 0);
    const auto* q = reinterpret_cast<const UInt8*>(p.baseAddr);
    for (SInt32 y = 0; y < hoehe; ++y) {
        // Source rows of one target row, multiplied in 64 bits to avoid overflow. With 3000 rows
        // reduced to 96, row 1 averages rows 31 to 61 and row 2 starts at 62, so none is skipped;
        // the maximum keeps at least one row.
        const SInt32 y0 = SInt32(SInt64(y) * h / hoehe), y1 = std::max<SInt32>(y0 + 1, SInt32(SInt64(y + 1) * h / hoehe));
        for (SInt32 x = 0; x < breite; ++x) {
            const SInt32 x0 = SInt32(SInt64(x) * w / breite), x1 = std::max<SInt32>(x0 + 1, SInt32(SInt64(x + 1) * w / breite));
            UInt64 summe[4] = {0, 0, 0, 0};
            for (SInt32 yy = y0; yy < y1; ++yy)
                for (SInt32 xx = x0; xx < x1; ++xx)
                    for (int k = 0; k < 4; ++k) summe[k] += q[size_t(yy) * zb + size_t(xx) * 4 + k];
            const UInt64 n = UInt64(y1 - y0) * (x1 - x0);
            for (int k = 0; k < 4; ++k) aus[(size_t(y) * breite + x) * 4 + k] = UInt8(summe[k] / n);
        }
    }
    return true;
}

// Handles the first entry still without a preview and returns true even when that failed; false
// means nothing is left to do. Each call searches from the list head, as the entries themselves
// hold the progress.
bool Eineseintragsvorschau(Browserrec* b) {
    SInt32 index = 0;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++index) {
        if (e->Eintragsart != 0 || e->Keinbild || e->Vorschaulaenge > 0) continue;
        FSSpec datei{};
        datei.vRefNum = e->Volumenummer;
        datei.parID = e->Elternordnerid;
        datei.name = e->Dateiname;
        GWorldPtr welt = Bildpreviewholen(datei, 4);
        std::vector<UInt8> pixel;
        SInt32 breite = 0, hoehe = 0;
        const SInt32 seite = G_origingParameterPtr ? std::clamp<SInt32>(G_origingParameterPtr->Browserthumbwidth, 16, 512) : 128;
        const bool gemacht = welt && Verkleinern(welt, seite, pixel, breite, hoehe);
        // The reduced pixels are already in the vector, so the full image can go before they are
        // stored.
        if (welt) DisposeGWorld(welt);
        SInt32 offset = 0, laenge = 0;
        // A failed reduction skips the store call, so the empty vector is never passed on. Rows
        // are packed, hence breite * 4 bytes per row.
        if (!gemacht || !pv::browser::Vorschauanhaengen(b, breite, hoehe, breite * 4, pixel.data(), offset, laenge)) {
            // Without this mark the next pass would pick the same entry again and never reach
            // those behind it.
            e->Keinbild = 1;
        } else {
            e->Vorschauoffset = offset;
            e->Vorschaulaenge = laenge;
        }
        Browserdateimitindexausgeben(b, e, index);
        return true;
    }
    return false;
}
}  // namespace

void Idlebrowser() {
    ++g_idleCalls;
    // The list head is only an anchor; windows start at its successor.
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes)
        if (b->Browserfenster && Eineseintragsvorschau(b)) {
            Itemsausgeben(b);
            PrvFlushWindow(b->Browserfenster);
        }
}

namespace pv::browser::standins {
SInt32 IdlebrowserCalls() { return g_idleCalls; }
void ResetIdlebrowserCalls() { g_idleCalls = 0; }
}  // namespace pv::browser::standins
