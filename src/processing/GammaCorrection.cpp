/*
 * Applies a power curve to the brightness of an image, in its pixels at 16 and 32 bits and in its
 * palette at lower depths. One table, built per call from the change value, drives both the pixel
 * and the palette path. An 8-bit image is first offered to the grey copy, and its palette is
 * changed only if that declines. Dogammakorrektur wraps the correction in the undo and redraw
 * steps, while Gammakorrigieren can also be called alone and then reports a stop through its
 * result.
 */
#include "processing/GammaCorrection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "bridges/PrvGWorld.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RealNumbers.h"
#include "foundation/Utilities.h"
#include "foundation/UpperCalls.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/GreyCopy.h"
#include "processing/PixelBands.h"
#include "processing/SliderAdjustment.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"
#include "processing/ColourMode.h"

namespace pv::processing::detail {

// Entry v becomes m * (v/m)^(1 + aenderung), rounded, so 0 and m stay fixed and a change of 0
// gives the identity. Positive changes darken, negative ones above -1 brighten: with m = 255 and a
// change of 1, 128 becomes 64. m may be at most 255, the last index.
std::array<UInt8, 256> Gammatabelle(double aenderung, SInt32 m) {
    std::array<UInt8, 256> t{};
    const double e = 1.0 + aenderung;
    // Starts at 1 because the logarithm of 0 is not finite; entry 0 keeps its initial 0.
    for (SInt32 v = 1; v <= m; ++v) {
        const double w = double(m) * std::exp(std::log(double(v) / double(m)) * e);
        t[std::size_t(v)] = UInt8(std::clamp<long>(std::isfinite(w) ? std::lround(w) : m, 0, m));
    }
    return t;
}

}  // namespace pv::processing::detail

namespace {

using pv::processing::detail::Gammatabelle;

// 16- and 32-bit pixels through the tables; false when stopped.
bool Pixelkorrigieren(GWorldPtr gw, double aenderung, Prozentdialogrec* fortschritt, bool stopp) {
    const SInt16 tiefe = PrvGetPixelDepth(gw);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zeilenbytes = PrvGetRowBytes(gw);
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    // Without a pixel buffer there is nothing to correct, which counts as finished and not as
    // stopped.
    if (!basis || zeilenbytes <= 0) return true;
    const auto t = Gammatabelle(aenderung, tiefe == 16 ? 31 : 255);
    SInt32 gezeigt = -1;
    bool abgebrochen = false;
    // Every byte of each row, padding included, as the buffer holds it.
    return pv::processing::detail::Zeilenbaender(
        hoehe, zeilenbytes / (tiefe == 16 ? 2 : 4),
        [&](SInt32 y0, SInt32 y1) {
            for (SInt32 y = y0; y < y1; ++y) {
                UInt8* z = basis + std::ptrdiff_t(zeilenbytes) * y;
                if (tiefe == 32) {
                    // Byte 0 of the pixel is left alone, so opacity survives the correction.
                    for (SInt32 x = 0; x + 3 < zeilenbytes; x += 4) {
                        z[x + 1] = t[z[x + 1]];
                        z[x + 2] = t[z[x + 2]];
                        z[x + 3] = t[z[x + 3]];
                    }
                } else {
                    for (SInt32 x = 0; x + 1 < zeilenbytes; x += 2) {
                        // Put together high byte first, whatever the machine's own byte order. The
                        // three 5-bit fields go through the 32-entry table, and the top bit comes
                        // out as 0.
                        const UInt32 w = (UInt32(z[x]) << 8) | z[x + 1];
                        const UInt32 n = (UInt32(t[(w >> 10) & 31]) << 10) | (UInt32(t[(w >> 5) & 31]) << 5) |
                                         UInt32(t[w & 31]);
                        z[x] = UInt8(n >> 8);
                        z[x + 1] = UInt8(n);
                    }
                }
            }
        },
        [&](SInt32 fertig) {
            if (!fortschritt) return true;
            // Widened to 64 bits so that the product cannot overflow; 150 of 600 rows give 25. An
            // unchanged percentage skips the dialog call.
            const SInt32 prozent = SInt32(SInt64(fertig) * 100 / hoehe);
            if (prozent == gezeigt) return true;
            gezeigt = prozent;
            Prozentzahlsetzenmitabbrechen(fortschritt, SInt16(prozent), stopp, abgebrochen);
            return !abgebrochen;
        });
}

}  // namespace

// Returns false only when the pixel loop was stopped; a missing buffer, a change that is not
// finite or a 1-bit image returns true with nothing altered.
bool Gammakorrigieren(double aenderung, Bildrec* bild, GWorldPtr gw, bool tempsichern, bool fortschritt, SInt32) {
    if (!gw || !std::isfinite(aenderung)) return true;
    const SInt16 tiefe = PrvGetPixelDepth(gw);
    if (tiefe <= 1) return true;
    const bool direkt = tiefe == 16 || tiefe == 32;
    FSSpec sicherung{};
    bool gesichert = false;
    if (tempsichern && direkt) gesichert = pv::services::Tempsavenow(sicherung, gw) == 0;
    Prozentdialogrec* anzeige = nullptr;
    if (fortschritt) {
        Str255 text;
        Stringholen(kGammafortschrittstext, text);
        anzeige = Infodialogzeichnen(0, text, bild ? Str255(bild->Dateispec.name) : Str255(), kProzentmodusstill);
        Prozentbalkenzeichnen(anzeige, false);
        Mausformsetzen(kMausformUhr);
    }
    bool gestoppt = false;
    {
        pv::bridges::GWorldLock sperre(gw);
        if (direkt) {
            // If a backup was wanted but failed, stopping is not offered, since a half-corrected
            // picture could not be put back.
            gestoppt = !Pixelkorrigieren(gw, aenderung, anzeige, !tempsichern || gesichert);
        } else if (bild && tiefe == 8 && gw == bild->Bildgworld &&
                   pv::processing::Graukopieanwenden(
                       bild, [&](double x) { return pv::processing::Gammakurve(x, aenderung); })) {
            // 16-bit grey: the samples behind the pixels change, the ramp stays.
        } else if (bild) {
            const auto t = Gammatabelle(aenderung, 255);
            const SInt32 n = SInt32(1) << std::min<SInt16>(tiefe, 8);
            for (SInt32 i = 0; i < n; ++i) {
                RGBColor& c = bild->Bildpalette[i];
                for (UInt16* k : {&c.red, &c.green, &c.blue}) {
                    // The table is indexed by the high byte of the 16-bit component; times 257
                    // then repeats the result in both bytes, so 64 becomes 0x4040.
                    const UInt8 v = UInt8(*k >> 8);
                    const UInt8 neu = v == 0 ? 0 : t[v];
                    *k = UInt16(neu * 257);
                }
            }
        }
    }
    if (tempsichern && direkt) {
        // Restoring has to come before the backup is deleted.
        if (gestoppt && gesichert) pv::services::Temprestorenow(sicherung, gw);
        if (gesichert) pv::services::Tempdeletenow(sicherung);
    } else if (!tempsichern && !direkt && bild && bild->Bildfarbtabelle && *bild->Bildfarbtabelle) {
        CTabHandle t = bild->Bildfarbtabelle;
        const Size bytes = GetHandleSize(reinterpret_cast<Handle>(t));
        // The colour table has an 8-byte header and 8 bytes per entry, and ctSize is the entry
        // count less one. Taking the smallest of the three counts keeps the copy inside the
        // handle: 2056 bytes hold 256 entries.
        const SInt32 platz = bytes >= 8 ? SInt32((bytes - 8) / 8) : 0;
        const SInt32 n = std::min<SInt32>({SInt32(1) << tiefe, SInt32((*t)->ctSize) + 1, platz});
        for (SInt32 i = 0; i < n; ++i) (*t)->ctTable[i].rgb = bild->Bildpalette[i];
    }
    if (fortschritt) {
        Infodialogloeschen(anzeige);
        Mausformsetzen(kMausformPfeil);
    }
    return !gestoppt;
}

bool Dogammakorrektur(Bildrec* bild, double aenderung, GWorldPtr gw, SInt32 kontext) {
    if (!bild || !gw) return false;
    // Must run before the correction, while the old state still exists. Above 8 bits the pixels
    // are kept, otherwise the palette.
    pv::services::Bildretten(bild, kGammaundotext, bild->Bildtiefe > 8 ? kUndoinhaltpixel : kUndoinhaltpalette, true);
    if (!Gammakorrigieren(aenderung, bild, gw, true, true, kontext)) {
        pv::services::Aktbildundoaus(bild);
        return false;
    }
    Farbpalettesetzen(bild);
    pv::services::Bildgeaendert(bild, true, true, true, false);
    return true;
}

void Gammautil_init() {}
