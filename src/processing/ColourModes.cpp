/*
 * Moves an image between colour modes, spreads its grey levels into one channel of a new buffer
 * and greys the floating selection. A mode switch runs from flattening the alpha channel through
 * the depth change to writing Farbmodus, which is only written when the step before it succeeded.
 * The grey-to-channel conversion fills a second buffer beside the old one and installs it at the
 * end, so a failed allocation leaves the image's pixels as they were. The selection is changed in
 * place instead. Undo levels saved here are taken before the pixels or the mode change.
 */
#include "processing/ColourModes.h"

#include <algorithm>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Utilities.h"
#include "foundation/UpperCalls.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "processing/DepthChange.h"
#include "processing/Dithering.h"
#include "processing/PixelAccess.h"
#include "records/Bildrec.h"
#include "processing/ColourMode.h"

using pv::bridges::GWorldLock;

namespace {

constexpr SInt16 kColourModesMauswarten = 4;
constexpr SInt16 kMauspfeil = 0;
constexpr SInt32 kUndoinhaltmodus = 11;
constexpr SInt32 kUndoinhaltgraunachrgb = 9;
constexpr SInt32 kUndoinhaltauswahl = 2;

// A depth change with the colour-reduction settings.
bool Tiefewechseln(Bildrec* bild, SInt16 tiefe, bool grau, SInt32 batch) {
    const Parameterrec& p = *G_origingParameterPtr;
    // Batch 0 switches on both interactive arguments of the depth change; the dithering and colour
    // choices come from the settings either way.
    const bool interaktiv = batch == 0;
    return Farbtiefeaendern(bild, tiefe, grau, interaktiv, interaktiv, batch, p.Editditherduringcolordepthchange,
                            p.Editcalcualateoptimalcolors, p.Editcolorsatbeginning, p.Colorreductionreserveindex);
}

void Flachmachen(Bildrec* bild, SInt32 batch) {
    if (bild->Alphagworld) Flattenalphakanal(bild, batch == 0);
}

}  // namespace

bool Moduswechselausfuehren(Bildrec* bild, SInt32 modus, SInt32 batch) {
    if (!bild || !bild->Bildgworld) return false;
    if (modus == bild->Farbmodus) return true;
    bool ok = false;
    // Kept apart from ok because a request can succeed without a new mode: a 4-bit grey image
    // asked for indexed colour ends with ok true and gewechselt false, so Farbmodus stays.
    bool gewechselt = false;
    const SInt32 tiefe = bild->Bildtiefe;
    switch (modus) {
        case kFarbmodusbitmap:
            Flachmachen(bild, batch);
            ok = tiefe == 1 || Tiefewechseln(bild, 1, false, batch);
            gewechselt = ok;
            break;
        case kFarbmodusindiziert:
            Flachmachen(bild, batch);
            if (tiefe > 8) {
                ok = Tiefewechseln(bild, 8, false, batch);
                gewechselt = ok;
            } else {
                ok = true;  // an indexed image keeps its pixels and its mode
            }
            break;
        case kFarbmodusgrau:
            Flachmachen(bild, batch);
            // The depth is lowered to 8 but never raised: 32 becomes 8, while 4 stays 4 and still
            // goes through the call with the grey flag set.
            ok = Tiefewechseln(bild, SInt16(tiefe > 8 ? 8 : tiefe), true, batch);
            gewechselt = ok;
            break;
        case kFarbmodusrgb:
            ok = tiefe > 8 || Tiefewechseln(bild, 32, false, batch);
            gewechselt = ok;
            break;
        case kFarbmoduscmyk:
            Flachmachen(bild, batch);
            if (tiefe != 32) {
                ok = Tiefewechseln(bild, 32, false, batch);
            } else {
                // No depth change runs on this path, so the undo level is saved here, before
                // Farbmodus is overwritten below.
                if (batch == 0) pv::services::Bildretten(bild, kUndotextfarbmodus, kUndoinhaltmodus, true);
                ok = true;
            }
            gewechselt = ok;
            break;
        default: break;
    }
    if (gewechselt) bild->Farbmodus = modus;
    pv::services::Bildgeaendert(bild, true, true, true, false);
    if (bild->Bildfenster)
        pv::services::Fensternamesetzen(bild->Dateispec, bild->Dateivorhanden, bild->Bildveraendert, bild->Bildfenster,
                                        bild);
    pv::services::Freescreengworlds(bild, false);
    return ok;
}

void Graustufennachrgb(Bildrec* bild, SInt16 kanal, bool mitundo, SInt32 batch) {
    // kanal is added to byte offset 1 of a pixel further down, so a value outside 0 to 2 would
    // write beyond the pixel's colour bytes.
    if (!bild || !bild->Bildgworld || kanal < 0 || kanal > 2) return;
    const SInt32 tiefe = PrvGetPixelDepth(bild->Bildgworld);
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(bild->Bildgworld, &breite, &hoehe);
    if (breite < 1 || hoehe < 1) return;
    Str255 text;
    Stringholen(kGraunachrgbfortschritt, text);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, text, Str255(bild->Dateispec.name), kProzentmodusstill);
    Mausformsetzen(kColourModesMauswarten);
    Ptr grautabelle = nullptr, zeile = nullptr;
    // Pixels of 16 and 32 bits ask for the same table as 8-bit ones. The table is tested before
    // use and released at the end.
    Rgbnachhelligkeit(bild, SInt16(std::min<SInt32>(tiefe, 8)), grautabelle);
    GWorldPtr gw = nullptr;
    CTabHandle tab = nullptr;
    // The row buffer holds one grey byte per pixel and is only requested once the table exists.
    bool ok = grautabelle && Speicherptrholen(zeile, breite, 1, batch);
    if (ok) {
        const SInt32 status = Prvnewgworldandctab(&gw, breite, hoehe, 32, bild->Bildpalette, &tab);
        if (status != noErr) {
            PrvDisposeGWorld(&gw);
            PrvDisposeCTab(&tab);
            Systemalrtausfuehren(SInt16(status), Str255(), batch);
            ok = false;
        }
    }
    if (ok) {
        if (mitundo) pv::services::Bildretten(bild, kUndotextgraunachrgb, kUndoinhaltgraunachrgb, true);
        {
            // The locks span just this block: they are taken before Pixel reads the buffers and
            // released before Neusetzen exchanges them.
            GWorldLock a(bild->Bildgworld), b(gw);
            const auto* t = reinterpret_cast<const UInt8*>(grautabelle);
            auto* grau = reinterpret_cast<UInt8*>(zeile);
            const pv::processing::detail::Pixel q(bild->Bildgworld), z(gw);
            for (SInt32 y = 0; y < hoehe; ++y) {
                const UInt8* qz = q.Zeile(y);
                if (tiefe == 1) {
                    // One bit a pixel: the grey of palette entry 0 or 1.
                    for (SInt32 x = 0; x < breite; ++x) grau[x] = t[pv::processing::detail::Indexlesen(qz, 1, x)];
                } else {
                    Zeileingraustufenzerlegen(qz, SInt16(breite - 1), SInt16(tiefe), grau, t);
                }
                UInt8* zz = z.Zeile(y);
                for (SInt32 x = 0; x < breite; ++x) {
                    UInt8* p = zz + 4 * std::size_t(x);
                    // All four bytes are cleared first, so the two unused colours and byte 0 do
                    // not keep what the new buffer held.
                    p[0] = p[1] = p[2] = p[3] = 0;
                    p[1 + kanal] = grau[x];
                }
                // A single row would divide by zero, hence the test. With 101 rows, row 50 shows
                // 50 and the last row 100.
                if (fortschritt) ProzentZahlSetzen(fortschritt, hoehe > 1 ? 100 * y / (hoehe - 1) : 0);
            }
        }
        // The image takes over gw and tab here, which is why neither is disposed of afterwards.
        Neusetzen(bild, 32, gw, tab);
        if (mitundo) {
            pv::services::Bildgeaendert(bild, true, true, true, true);
            Invalakt(bild);
        }
        Farbmoduspruefen(bild);
    }
    // Success and failure both end here, so each pointer is tested: either may have stayed null.
    if (zeile) DisposePtr(zeile);
    if (grautabelle) DisposePtr(grautabelle);
    Infodialogloeschen(fortschritt);
    Mausformsetzen(kMauspfeil);
}

void Selectionintograyscale(Bildrec* bild) {
    if (!bild) return;
    // Saved first, because the loop below overwrites the selection's own pixels.
    pv::services::Bildretten(bild, kUndotextauswahlgrau, kUndoinhaltauswahl, true);
    // Only 32-bit pixels have channels to make grey; another buffer is left.
    if (GWorldPtr gw = bild->Markierungsgworld; gw && PrvGetPixelDepth(gw) == 32) {
        GWorldLock sperre(gw);
        const pv::processing::detail::Pixel p(gw);
        for (SInt32 y = 0; y < p.hoehe; ++y) {
            UInt8* z = p.Zeile(y);
            for (SInt32 x = 0; x < p.breite; ++x) {
                UInt8* q = z + 4 * std::size_t(x);
                // The grey value is computed from all three old colours before the first of them
                // is overwritten.
                q[1] = q[2] = q[3] = pv::processing::detail::Grauwert(q[1], q[2], q[3]);
            }
        }
    }
    pv::services::Bildgeaendert(bild, true, true, true, false);
}
