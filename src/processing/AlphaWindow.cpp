/*
 * Shows an image's alpha channel as an 8-bit grey image in a second window and carries pixels both
 * ways between the two. The view is an ordinary image record whose Zugehoerigesbild points at the
 * owner, and Alphaansicht finds it again through that link. Opening and forward storing fill the
 * view with Kanalindacht; storing back goes through Achtinkanal and then reports the owner as
 * changed. The channel stays with the owner, and the view holds a converted copy, so each side
 * must be stored across after an edit.
 */
#include "processing/AlphaWindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/UpperCalls.h"
#include "platform/ui/MacWindows.h"
#include "records/Bildrec.h"
#include "records/LoadOptions.h"

namespace {

// The first listed image that shows the channel of `bild`.
Bildrec* Alphaansicht(const Bildrec* bild) {
    if (!bild || !G_anfbildptr) return nullptr;
    // The walk starts at the successor of G_anfbildptr, so that record itself is not tested.
    for (Bildrec* p = G_anfbildptr->Naechstes; p; p = p->Naechstes)
        if (p->Zugehoerigesbild == bild) return p;
    return nullptr;
}

// Rows are found by the buffer's own row bytes, which can exceed the width. Callers hold a
// GWorldLock on the buffer while they use the pointer.
UInt8* Alphazeile(GWorldPtr gw, SInt32 y) {
    return reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * std::size_t(PrvGetRowBytes(gw));
}

void Graurampe(RGBColor* palette) {
    for (int i = 0; i < 256; ++i) {
        // Multiplying by 257 repeats the byte in both halves of the 16-bit component: 128 becomes
        // 32896 (0x8080) and 255 becomes 65535, full white.
        const auto v = static_cast<unsigned short>(i * 257);
        palette[i] = RGBColor{v, v, v};
    }
}

// The channel into an 8-bit buffer of its size: a 1-bit channel as 0 for a
// set (opaque) bit and 255 for a clear one, a deeper one as it is.
void Kanalindacht(GWorldPtr kanal, GWorldPtr ziel, SInt32 breite, SInt32 hoehe) {
    pv::bridges::GWorldLock a(kanal), b(ziel);
    const bool einbit = PrvGetPixelDepth(kanal) == 1;
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* q = Alphazeile(kanal, y);
        UInt8* z = Alphazeile(ziel, y);
        if (einbit) {
            // Pixel 10, for example, is tested in byte 1 with mask 0x20.
            for (SInt32 x = 0; x < breite; ++x) z[x] = (q[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
        } else {
            std::memcpy(z, q, std::size_t(breite));
        }
    }
}

// The 8-bit window pixels back into the channel: into a 1-bit channel a byte
// below 128 sets the bit, 128 or more clears it; a deeper one takes them as
// they are.
void Achtinkanal(GWorldPtr quelle, GWorldPtr kanal, SInt32 breite, SInt32 hoehe) {
    pv::bridges::GWorldLock a(quelle), b(kanal);
    const bool einbit = PrvGetPixelDepth(kanal) == 1;
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* q = Alphazeile(quelle, y);
        UInt8* z = Alphazeile(kanal, y);
        if (einbit) {
            for (SInt32 x = 0; x < breite; ++x) {
                const UInt8 bit = UInt8(0x80 >> (x & 7));
                // Only this pixel's bit changes, so bits to the right of the copied width keep
                // their values. Grey steps are lost here: 127 sets the bit and comes back as 0 on
                // the next forward copy, 128 clears it and comes back as 255.
                if (q[x] < 128) z[x >> 3] = UInt8(z[x >> 3] | bit);
                else z[x >> 3] = UInt8(z[x >> 3] & ~bit);
            }
        } else {
            std::memcpy(z, q, std::size_t(breite));
        }
    }
}

struct Puffermass {
    SInt32 breite = 0, hoehe = 0;
};
Puffermass Mass(GWorldPtr gw) {
    Puffermass m;
    PrvGetGWorldSize(gw, &m.breite, &m.hoehe);
    return m;
}

}  // namespace

void Alphakanal(Bildrec* bild, SInt32) {
    if (!bild || !bild->Alphagworld) return;
    // An image has one view at a time from here: an open one is brought to the front instead of
    // building a second.
    if (Bildrec* offen = Alphaansicht(bild)) {
        if (offen->Bildfenster) SelectWindow(offen->Bildfenster);
        return;
    }
    if (bild->Markierungsregion || bild->Markierungsgworld) pv::services::Markierungloeschen(bild, true, true);
    const auto [breite, hoehe] = Mass(bild->Alphagworld);
    Bildrec* ansicht = nullptr;
    Initbildptr(ansicht);
    if (!ansicht) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return;
    }
    Initfuerneuesbild(ansicht);
    ansicht->Bildbreite = breite;
    ansicht->Bildhoehe = hoehe;
    ansicht->Aufloesungx = bild->Aufloesungx;
    ansicht->Aufloesungy = bild->Aufloesungy;
    ansicht->Bildtiefe = 8;
    ansicht->Zugehoerigesbild = bild;
    ansicht->Dateispec.name = Str63();
    Graurampe(ansicht->Bildpalette);
    const SInt32 status = Prvnewgworldandctab(&ansicht->Bildgworld, breite, hoehe, 8, ansicht->Bildpalette,
                                              &ansicht->Bildfarbtabelle);
    if (status != noErr || !ansicht->Bildgworld) {
        // A nil buffer with status noErr is reported as memFullErr. Whatever was already made is
        // released before the record that points to it.
        Systemalrtausfuehren(SInt16(status != noErr ? status : memFullErr), Str255(), 0);
        if (ansicht->Bildfarbtabelle) DisposeCTable(ansicht->Bildfarbtabelle);
        if (ansicht->Bildgworld) PrvDisposeGWorld(&ansicht->Bildgworld);
        Disposebildptr(ansicht);
        return;
    }
    // The pixels must be in place before Neuesbild takes the record over for display.
    Kanalindacht(bild->Alphagworld, ansicht->Bildgworld, breite, hoehe);
    pv::services::Neuesbild(ansicht, true, 0, false, false, 0, 0, kOeffnenmodusnormal, false, false);
}

void Closeassociatedalphawindow(Bildrec* bild) {
    Bildrec* ansicht = Alphaansicht(bild);
    if (!ansicht || !ansicht->Bildfenster) return;
    // The view's pixels are the owner's channel: closing it loses nothing.
    ansicht->Bildveraendert = false;
    WindowRef fenster = ansicht->Bildfenster;
    bool abgelehnt = false;
    pv::services::Fenster_loeschen(fenster, abgelehnt);
}

void Storeforwardchangesinalphachannel(Bildrec* bild) {
    if (!bild || !bild->Alphagworld) return;
    Bildrec* ansicht = Alphaansicht(bild);
    if (!ansicht) return;
    const auto [breite, hoehe] = Mass(bild->Alphagworld);
    if (!ansicht->Bildgworld || Mass(ansicht->Bildgworld).breite != breite ||
        Mass(ansicht->Bildgworld).hoehe != hoehe) {
        // The channel changed its size: the view gets a new buffer of it.
        GWorldPtr neu = nullptr;
        CTabHandle tabelle = nullptr;
        Graurampe(ansicht->Bildpalette);
        const SInt32 status = Prvnewgworldandctab(&neu, breite, hoehe, 8, ansicht->Bildpalette, &tabelle);
        // The old buffer and table are released only once the new ones exist, so a failure leaves
        // the view with its previous pixels and size.
        if (status != noErr || !neu) {
            if (tabelle) DisposeCTable(tabelle);
            return;
        }
        if (ansicht->Bildgworld) PrvDisposeGWorld(&ansicht->Bildgworld);
        if (ansicht->Bildfarbtabelle) DisposeCTable(ansicht->Bildfarbtabelle);
        ansicht->Bildgworld = neu;
        ansicht->Bildfarbtabelle = tabelle;
        ansicht->Bildbreite = breite;
        ansicht->Bildhoehe = hoehe;
        // Keeps the scroll origin inside the new size: offset 500 at width 300 becomes 299. The
        // inner max keeps the upper bound from falling below 0, which std::clamp does not permit.
        ansicht->Srcoffsetx = std::clamp<SInt32>(ansicht->Srcoffsetx, 0, std::max<SInt32>(0, breite - 1));
        ansicht->Srcoffsety = std::clamp<SInt32>(ansicht->Srcoffsety, 0, std::max<SInt32>(0, hoehe - 1));
    }
    Kanalindacht(bild->Alphagworld, ansicht->Bildgworld, breite, hoehe);
    if (ansicht->Bildfenster) Invalfenster(ansicht->Bildfenster);
}

void Storebackchangesinalphachannel(Bildrec* ansicht) {
    if (!ansicht) return;
    Bildrec* besitzer = ansicht->Zugehoerigesbild;
    if (!besitzer || !besitzer->Alphagworld || !ansicht->Bildgworld) return;
    // Only the common rectangle: a view left at another size never writes
    // outside either buffer.
    const Puffermass a = Mass(ansicht->Bildgworld), k = Mass(besitzer->Alphagworld);
    // A 100 by 80 view and a 90 by 120 channel exchange 90 by 80 pixels; the rest of the channel
    // stays as it was.
    const SInt32 breite = std::min(a.breite, k.breite), hoehe = std::min(a.hoehe, k.hoehe);
    // Achtinkanal reads one byte per pixel, so a view of another depth is left alone.
    if (PrvGetPixelDepth(ansicht->Bildgworld) != 8) return;
    Achtinkanal(ansicht->Bildgworld, besitzer->Alphagworld, breite, hoehe);
    // The edits now live in the owner's channel, so the change is reported there and no longer
    // counts for the view.
    ansicht->Bildveraendert = false;
    pv::services::Bildgeaendert(besitzer, true, true, true, false);
}
