/*
 * Makes, converts, applies and removes the transparency channel of an image. The channel is a
 * separate buffer beside the image: with 8 bits, 0 is opaque and 255 transparent; with 1 bit, a
 * set bit is opaque. Byte 0 of a 32-bit pixel holds the opposite, 255 for opaque, so values are
 * turned whenever they pass between the two. The commands mostly take an undo level first, then
 * change pixels under locks, then report the change. A transparent colour that is still pending is
 * turned into a channel before flattening or weighting uses it.
 */
#include "processing/AlphaChannel.h"
#include "processing/PixelAccess.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvClippingPath.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "formats/core/Pixmaputil.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaWindow.h"
#include "records/Bildrec.h"
#include "windows/WindowTitles.h"

using pv::bridges::GWorldLock;

namespace {

using pv::processing::detail::Indexlesen;
using pv::processing::detail::Indexschreiben;
using pv::processing::detail::Pixel;

constexpr SInt16 kMauswarten = 4;  // the busy cursor
constexpr SInt32 kMeldeartstill = 3;  // alert kind of a channel made without redraw

// Pixels of a locked buffer.
inline UInt32 Wertlesen(const UInt8* zeile, int tiefe, SInt32 x) {
    // Byte 0 of a 32-bit pixel and the top bit of a 16-bit one are left out, so transparency
    // stored there does not disturb the comparison of colours. The result has the form that
    // Transparenztest prepares.
    switch (tiefe) {
        case 32: {
            const UInt8* p = zeile + 4 * std::size_t(x);
            return (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
        }
        case 16: return ((UInt32(zeile[2 * x]) << 8) | zeile[2 * x + 1]) & 0x7FFF;
        default: return Indexlesen(zeile, tiefe, x);
    }
}

// For 16-bit and indexed rows only; 32-bit images are flattened by Doflattengworlds instead.
inline void Wertschreiben(UInt8* zeile, int tiefe, SInt32 x, UInt32 v) {
    if (tiefe == 16) {
        zeile[2 * x] = UInt8(v >> 8);
        zeile[2 * x + 1] = UInt8(v);
    } else {
        Indexschreiben(zeile, tiefe, x, v);
    }
}

// The leftmost pixel is the highest bit: x = 10 lies in byte 1 under the mask 0x20.
inline bool Bitgesetzt(const UInt8* zeile, SInt32 x) { return (zeile[x >> 3] >> (7 - (x & 7))) & 1; }
inline void Bitsetzen(UInt8* zeile, SInt32 x, bool an) {
    const UInt8 maske = UInt8(0x80 >> (x & 7));
    zeile[x >> 3] = an ? UInt8(zeile[x >> 3] | maske) : UInt8(zeile[x >> 3] & ~maske);
}

// 5-5-5 value of a colour (high bits of each component).
UInt32 Packen555(const RGBColor& c) { return (UInt32(c.red >> 11) << 10) | (UInt32(c.green >> 11) << 5) | (c.blue >> 11); }

void Grauleiteraufsteigend(RGBColor* palette) {
    for (int i = 0; i < 256; ++i) {
        // Times 257 spreads 8 bits evenly over 16: 255 becomes 65535, 128 becomes 32896.
        const auto v = static_cast<unsigned short>(i * 257);
        palette[i] = RGBColor{v, v, v};
    }
}

// The palette of a 1-bit channel: entry 0 white, entry 1 black.
void Einbitpaletteinvertiert(RGBColor* palette) {
    for (int i = 0; i < 256; ++i) palette[i] = RGBColor{};
    palette[0] = RGBColor{65535, 65535, 65535};
}

void Fehlermelden(SInt32 status, SInt32 meldeart) { Systemalrtausfuehren(SInt16(status), Str255(), meldeart); }

// A new 1-bit buffer with the standard 1-bit colour table; the status.
SInt32 Einbitpuffer(GWorldPtr& gw, CTabHandle& tab, SInt32 breite, SInt32 hoehe) {
    // On success the caller owns buffer and table. If the buffer fails, the table is freed here,
    // so only one status has to be checked.
    tab = GetCTable(1);
    if (!tab) return memFullErr;
    const SInt32 status = PrvNewGWorld(&gw, breite, hoehe, 1, tab);
    if (status != noErr) PrvDisposeCTab(&tab);
    return status;
}

void Verbosezeile(const char* text) { Diagnosezeileausgeben(text); }

// Closes the alpha window and frees the channel.
void Kanalfreigeben(Bildrec* bild) {
    // The window goes first, so that it is not left showing a buffer that is already freed.
    Closeassociatedalphawindow(bild);
    PrvDisposeGWorld(&bild->Alphagworld);
    PrvDisposeCTab(&bild->Alphafarbtabelle);
}

// Unlike Kanalfreigeben this leaves the alpha window open; it serves where the channel is replaced
// by another or used up by flattening.
void Kanalverwerfen(Bildrec* bild) {
    PrvDisposeGWorld(&bild->Alphagworld);
    PrvDisposeCTab(&bild->Alphafarbtabelle);
}

// A transparent colour not yet turned into a channel becomes one first.
void Transparenzuebernehmen(Bildrec* bild, bool interaktiv) {
    // A channel that exists already wins over the transparent colour. The mark is cleared in both
    // cases, so the colour is not applied a second time.
    if (bild->Transparenzaktiv && !bild->Alphagworld) Alphakanalaustransparenz(bild, interaktiv);
    bild->Transparenzaktiv = false;
}

// Entry of the buffer's colour table nearest to the colour (the first of
// equally near entries; exact colours find their own entry).
UInt32 Naechsterindex(GWorldPtr gw, const RGBColor& c) {
    PixMapHandle pm = GetGWorldPixMap(gw);
    CTabHandle tab = (pm && *pm) ? (*pm)->pmTable : nullptr;
    if (!tab || !*tab) return 0;
    const Size bytes = GetHandleSize(reinterpret_cast<Handle>(tab));
    // A colour table has 8 bytes of header and 8 per entry: 2056 bytes hold 256 entries. ctSize is
    // the count less one. The smallest of the table's claim, its real room and the number of
    // values the depth allows limits the search.
    const SInt32 platz = bytes >= 8 ? SInt32((bytes - 8) / 8) : 0;
    const SInt32 anzahl = std::min<SInt32>({SInt32((*tab)->ctSize) + 1, platz, SInt32(1) << (*pm)->pixelSize});
    long bester = -1;
    UInt32 index = 0;
    for (SInt32 i = 0; i < anzahl; ++i) {
        const RGBColor& e = (*tab)->ctTable[i].rgb;
        // Only the high 8 bits of each component are compared, so colours that differ below that
        // count as equal.
        const long dr = long(e.red >> 8) - (c.red >> 8), dg = long(e.green >> 8) - (c.green >> 8),
                   db = long(e.blue >> 8) - (c.blue >> 8);
        const long d = dr * dr + dg * dg + db * db;
        // Strictly smaller, so the first of several equally near entries is kept.
        if (bester < 0 || d < bester) {
            bester = d;
            index = UInt32(i);
        }
    }
    return index;
}

// Transparent or not, per pixel value of the image's depth.
struct Transparenztest {
    // The value is brought into the form of the image's depth once, so the test per pixel is a
    // single comparison. The depth given here has to be the one Wertlesen is called with.
    int tiefe;
    UInt32 wert;  // index, 5-5-5 colour or 0x00RRGGBB
    Transparenztest(int t, SInt32 index, const RGBColor& farbe) : tiefe(t) {
        if (t == 32)
            wert = (UInt32(farbe.red >> 8) << 16) | (UInt32(farbe.green >> 8) << 8) | (farbe.blue >> 8);
        else if (t == 16)
            wert = Packen555(farbe);
        else
            wert = UInt32(index);
    }
    bool operator()(UInt32 pixel) const { return pixel == wert; }
};

// Straight and premultiplied colour, shared frame.
template <class F>
void Kanalgewichten(Bildrec* bild, bool interaktiv, F umrechnen) {
    if (!bild || !bild->Bildgworld) return;
    // Has to come before the check of the channel's depth, because it may create the very channel
    // that is asked for.
    Transparenzuebernehmen(bild, interaktiv);
    if (PrvGetPixelDepth(bild->Bildgworld) != 32 || Returnalphabits(bild) != 8) return;
    if (interaktiv) Bildretten(bild, kUndotextpremultipliziert, kUndoinhaltalpha, true);
    {
        GWorldLock a(bild->Bildgworld), b(bild->Alphagworld);
        const Pixel p(bild->Bildgworld), k(bild->Alphagworld);
        const SInt32 breite = std::min(p.breite, k.breite), hoehe = std::min(p.hoehe, k.hoehe);
        for (SInt32 y = 0; y < hoehe; ++y) {
            UInt8* z = p.Zeile(y);
            const UInt8* kz = k.Zeile(y);
            // The conversion gets the pixel and its opacity, the channel value turned round: 0 in
            // the channel arrives as 255. Pixels outside the common area of image and channel stay
            // unchanged.
            for (SInt32 x = 0; x < breite; ++x) umrechnen(z + 4 * std::size_t(x), UInt32(255 - kz[x]));
        }
    }
    if (interaktiv) {
        Invalfenster(bild->Bildfenster);
        Bildgeaendert(bild, true, true, false, true);
    }
}

}  // namespace

// ---- Exchange with 32-bit buffers

void Alphakanalausbyte0(GWorldPtr quelle, GWorldPtr& alpha, CTabHandle& alphatabelle, RGBColor* palette,
                        SInt32 meldeart, bool pruefen) {
    if (!quelle || PrvGetPixelDepth(quelle) != 32 || !palette) return;
    GWorldLock sperre(quelle);
    const Pixel q(quelle);
    // If byte 0 is 0 throughout or 255 throughout it carries no shape, and nothing is made. This
    // comes before the old channel is freed, so that channel survives. The loop stops after the
    // first row in which both cases are ruled out.
    if (pruefen) {
        bool alle0 = true, alle255 = true;
        for (SInt32 y = 0; y < q.hoehe && (alle0 || alle255); ++y) {
            const UInt8* z = q.Zeile(y);
            for (SInt32 x = 0; x < q.breite; ++x) {
                const UInt8 a = z[4 * std::size_t(x)];
                alle0 = alle0 && a == 0;
                alle255 = alle255 && a == 255;
            }
        }
        if (alle0 || alle255) return;
    }
    // The old channel is given up from here on; if the new one cannot be made, the image is left
    // without any.
    PrvDisposeGWorld(&alpha);
    PrvDisposeCTab(&alphatabelle);
    Grauleiteraufsteigend(palette);
    SInt32 status = PrvNewCTab(palette, &alphatabelle, 8);
    if (status == noErr) status = PrvNewGWorld(&alpha, q.breite, q.hoehe, 8, alphatabelle);
    if (status != noErr) {
        PrvDisposeGWorld(&alpha);
        PrvDisposeCTab(&alphatabelle);
        Fehlermelden(status, meldeart);
        return;
    }
    GWorldLock asperre(alpha);
    const Pixel k(alpha);
    for (SInt32 y = 0; y < std::min(q.hoehe, k.hoehe); ++y) {
        const UInt8* z = q.Zeile(y);
        UInt8* kz = k.Zeile(y);
        // Byte 0 counts opacity, the channel transparency: 255 becomes 0 and 64 becomes 191.
        for (SInt32 x = 0; x < std::min(q.breite, k.breite); ++x) kz[x] = UInt8(255 - z[4 * std::size_t(x)]);
    }
}

void Alphakanalinbyte0(GWorldPtr alpha, GWorldPtr ziel) {
    if (!alpha) return;
    if (!ziel || PrvGetPixelDepth(ziel) != 32) {
        Verbosezeile("PV AlphaKanalInByte0: depth of destination <> 32");
        return;
    }
    const int kanaltiefe = PrvGetPixelDepth(alpha);
    // A 1-bit channel is not taken here; Setalphagworldto8bitifactive can bring it to 8 bits
    // first.
    if (kanaltiefe != 8 && kanaltiefe != 32) {
        Verbosezeile("PV AlphaKanalInByte0: depth of alphachannel <> 8,32");
        return;
    }
    GWorldLock a(alpha), b(ziel);
    const Pixel k(alpha), z(ziel);
    // Over the destination, as far as the channel reaches.
    const SInt32 breite = std::min(k.breite, z.breite), hoehe = std::min(k.hoehe, z.hoehe);
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* kz = k.Zeile(y);
        UInt8* zz = z.Zeile(y);
        for (SInt32 x = 0; x < breite; ++x) {
            // A 32-bit channel is read from its red byte, so it should be a grey picture;
            // Pfadinalpha passes such a 32-bit drawing.
            const UInt8 v = kanaltiefe == 8 ? kz[x] : kz[4 * std::size_t(x) + 1];
            zz[4 * std::size_t(x)] = UInt8(255 - v);
        }
    }
}

// Makes the 8-bit channel that goes with a 32-bit image. The pixels are not set here, the callers
// fill them. On failure the user is told, buffer and table are given back and the answer is false.
bool Alphagworld32biterzeugen(GWorldPtr& alpha, CTabHandle& alphatabelle, RGBColor* palette, SInt32 breite,
                              SInt32 hoehe) {
    if (!palette) return false;
    Grauleiteraufsteigend(palette);
    SInt32 status = PrvNewCTab(palette, &alphatabelle, 8);
    if (status == noErr) status = PrvNewGWorld(&alpha, breite, hoehe, 8, alphatabelle);
    if (status != noErr) {
        PrvDisposeGWorld(&alpha);
        PrvDisposeCTab(&alphatabelle);
        Fehlermelden(status, 0);
        return false;
    }
    return true;
}

// 0 stands for no image or no channel, so callers can test for 1 or 8 without checking pointers.
SInt32 Returnalphabits(const Bildrec* bild) {
    return bild && bild->Alphagworld ? PrvGetPixelDepth(bild->Alphagworld) : 0;
}

// ---- Commands on an image

void Alphakanalweghinzu(Bildrec* bild) {
    if (!bild || !bild->Bildgworld) return;
    // A switch: an existing channel is removed, a missing one is added. The undo level comes
    // before either change, since it has to hold the earlier state.
    if (bild->Alphagworld) {
        Bildretten(bild, kUndotextalphaentfernt, kUndoinhaltalpha, true);
        Kanalfreigeben(bild);
    } else {
        Bildretten(bild, kUndotextalphahinzu, kUndoinhaltalpha, true);
        SInt32 breite = 0, hoehe = 0;
        PrvGetGWorldSize(bild->Bildgworld, &breite, &hoehe);
        PrvDisposeCTab(&bild->Alphafarbtabelle);
        // A 32-bit image gets 256 steps of transparency; all other depths get one bit, transparent
        // or not.
        if (PrvGetPixelDepth(bild->Bildgworld) == 32) {
            if (!Alphagworld32biterzeugen(bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, breite, hoehe))
                return;
        } else {
            const SInt32 status = Einbitpuffer(bild->Alphagworld, bild->Alphafarbtabelle, breite, hoehe);
            if (status != noErr) {
                Fehlermelden(status, 0);
                return;
            }
            Einbitpaletteinvertiert(bild->Alphapalette);
        }
        // Black is value 0 in the 8-bit channel and a set bit in the 1-bit one, so one fill suits
        // both.
        Prvpaintblackgworld(bild->Alphagworld);  // fully opaque
    }
    Bildgeaendert(bild, true, true, true, false);
}

// Takes no undo level and reports no change; a caller that needs either has to see to it.
void Alphakanalentfernen(Bildrec* bild) {
    if (!bild || !bild->Alphagworld) return;
    Kanalfreigeben(bild);
}

void Alphakanalaustransparenz(Bildrec* bild, bool neuzeichnen) {
    if (!bild || !bild->Bildgworld) return;
    const int tiefe = PrvGetPixelDepth(bild->Bildgworld);
    const Transparenztest transparent(tiefe, bild->Transparenzindex, bild->Transparenzfarbe);
    if (tiefe == 32) {
        {
            GWorldLock sperre(bild->Bildgworld);
            const Pixel p(bild->Bildgworld);
            for (SInt32 y = 0; y < p.hoehe; ++y) {
                UInt8* z = p.Zeile(y);
                // In a 32-bit image the result goes through byte 0 of the image itself, which is
                // overwritten; Alphakanalausbyte0 then turns it into the channel.
                for (SInt32 x = 0; x < p.breite; ++x) z[4 * std::size_t(x)] = transparent(Wertlesen(z, 32, x)) ? 0 : 255;
            }
        }
        // Without the check for uniform values, so a channel is made even if no pixel, or every
        // pixel, has the transparent colour.
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette,
                           neuzeichnen ? 0 : kMeldeartstill, false);
    } else {
        // The 32-bit way leaves this to Alphakanalausbyte0; here the old channel has to be freed
        // before the pointer is filled anew.
        Kanalverwerfen(bild);
        SInt32 breite = 0, hoehe = 0;
        PrvGetGWorldSize(bild->Bildgworld, &breite, &hoehe);
        const SInt32 status = Einbitpuffer(bild->Alphagworld, bild->Alphafarbtabelle, breite, hoehe);
        if (status != noErr) {
            Fehlermelden(status, 0);
            // Cleared on failure too, so the same conversion is not tried again by the next
            // command.
            bild->Transparenzaktiv = false;
            return;
        }
        Einbitpaletteinvertiert(bild->Alphapalette);
        Mausformsetzen(kMauswarten);
        GWorldLock a(bild->Bildgworld), b(bild->Alphagworld);
        const Pixel p(bild->Bildgworld), k(bild->Alphagworld);
        for (SInt32 y = 0; y < std::min(p.hoehe, k.hoehe); ++y) {
            const UInt8* z = p.Zeile(y);
            UInt8* kz = k.Zeile(y);
            for (SInt32 x = 0; x < std::min(p.breite, k.breite); ++x)
                Bitsetzen(kz, x, !transparent(Wertlesen(z, tiefe, x)));
        }
    }
    bild->Transparenzaktiv = false;
    if (neuzeichnen) Bildgeaendert(bild, true, true, false, true);
}

void Flattenalphakanal(Bildrec* bild, bool interaktiv) {
    if (!bild || !bild->Bildgworld) return;
    // Before the depth is read, so that a pending transparent colour is flattened as well and not
    // just a finished channel.
    Transparenzuebernehmen(bild, interaktiv);
    const SInt32 kanaltiefe = Returnalphabits(bild);
    if (kanaltiefe != 8 && kanaltiefe != 1) return;
    if (interaktiv) Bildretten(bild, kUndotextflatten, kUndoinhaltalpha, true);
    const RGBColor& hg = bild->Hintergrundfarbe;
    if (PrvGetPixelDepth(bild->Bildgworld) == 32) {
        Doflattengworlds(bild->Bildgworld, bild->Alphagworld, UInt8(hg.red >> 8), UInt8(hg.green >> 8),
                         UInt8(hg.blue >> 8));
    } else {
        GWorldLock a(bild->Bildgworld), b(bild->Alphagworld);
        const Pixel p(bild->Bildgworld), k(bild->Alphagworld);
        // Worked out once for the whole image: a 5-5-5 value for 16 bits, otherwise the table
        // entry nearest to the background colour.
        const UInt32 wert = p.tiefe == 16 ? Packen555(hg) : Naechsterindex(bild->Bildgworld, hg);
        for (SInt32 y = 0; y < std::min(p.hoehe, k.hoehe); ++y) {
            UInt8* z = p.Zeile(y);
            const UInt8* kz = k.Zeile(y);
            for (SInt32 x = 0; x < std::min(p.breite, k.breite); ++x) {
                // Below 32 bits nothing is mixed: a pixel is kept or replaced. An 8-bit channel is
                // split in the middle, so 127 keeps the pixel and 128 gives the background.
                const bool durchsichtig = kanaltiefe == 8 ? kz[x] >= 128 : !Bitgesetzt(kz, x);
                if (durchsichtig) Wertschreiben(z, p.tiefe, x, wert);
            }
        }
    }
    if (interaktiv) {
        Invalfenster(bild->Bildfenster);
        Bildgeaendert(bild, true, true, false, true);
    }
    // The transparency is now part of the colours; with the channel left in place it would be
    // applied again the next time.
    Kanalverwerfen(bild);
}

void Premultipliedtononpremultiplied(Bildrec* bild, bool interaktiv) {
    Kanalgewichten(bild, interaktiv, [](UInt8* p, UInt32 a) {
        // Divides by the opacity: 64 at opacity 128 becomes 127. Opacity 0 would divide by zero
        // and has no colour to recover, so it gives white. The limit of 255 catches components
        // larger than their opacity, which would overflow the byte.
        for (int i = 1; i < 4; ++i) p[i] = a == 0 ? 255 : UInt8(std::min<UInt32>(255, p[i] * 255u / a));
    });
}

void Nonpremultipliedtopremultiplied(Bildrec* bild, bool interaktiv) {
    Kanalgewichten(bild, interaktiv, [](UInt8* p, UInt32 a) {
        // Multiplies by the opacity and cuts off the fraction: 128 at opacity 128 becomes 64. The
        // way back is not exact: 100 at opacity 10 becomes 3, and that turns back into 76.
        for (int i = 1; i < 4; ++i) p[i] = UInt8(p[i] * a / 255u);
    });
}

void Invertalphachannel(Bildrec* bild, bool batch) {
    if (!bild || !bild->Bildgworld) return;
    // Neither a channel nor a selection whose mask could stand for one.
    if (!bild->Alphagworld && !bild->Markierungsregion) return;
    if (!batch) Bildretten(bild, kUndotextinvertieren, kUndoinhaltalpha, true);
    GWorldPtr puffer = nullptr, alpha = nullptr;
    SInt32 breite = 0, hoehe = 0, bytes = 0;
    bool ausauswahl = false, kopie = false;
    // Supplies the buffers to work on. ausauswahl and kopie go unchanged to Aktdatenfreigeben,
    // which has to follow on every path from here, also when there is no channel to invert.
    Aktdatensetzen(bild, puffer, alpha, breite, hoehe, bytes, bild->Markierungsregion != nullptr, ausauswahl, kopie);
    const int kanaltiefe = alpha ? PrvGetPixelDepth(alpha) : 0;
    if (kanaltiefe >= 1 && kanaltiefe <= 8) {
        UInt8* p = reinterpret_cast<UInt8*>(PrvGetBaseAddr(alpha));
        const Size anzahl = PrvGetGWorldByteCount(alpha);
        // Turning all bits works for any depth up to 8: at 8 bits 200 becomes 55, which is 255 -
        // 200, and at 1 bit eight pixels turn at once. The bytes at the ends of the rows are
        // turned along.
        for (Size i = 0; p && i < anzahl; ++i) p[i] = UInt8(~p[i]);
    }
    Aktdatenfreigeben(bild, puffer, alpha, ausauswahl, kopie, true);
    if (!batch) Bildgeaendert(bild, true, true, true, false);
}

void Alphakanalalsbild(Bildrec* bild, bool neuzeichnen) {
    if (!bild || !bild->Bildgworld || !bild->Alphagworld) return;
    // The undo level keeps the image as it was before the channel covers it.
    Bildretten(bild, kUndotextalphaentfernt, kUndoinhaltalpha, true);
    {
        GWorldLock a(bild->Alphagworld), b(bild->Bildgworld);
        Rect kr{}, br{};
        PrvGetGWorldBounds(bild->Alphagworld, &kr);
        PrvGetGWorldBounds(bild->Bildgworld, &br);
        Prvcopybitsgworldtogworld(bild->Alphagworld, bild->Bildgworld, kr, br, srcCopy, nullptr);
    }
    // Only after the copy, since the channel is its source, and after the block above has released
    // the locks.
    Kanalfreigeben(bild);
    Bildgeaendert(bild, true, true, true, neuzeichnen);
}

void Pfadinalpha(Bildrec* bild, SInt32 pfadindex, bool batch, Pfadausdehnung& ausdehnung) {
    // Emptied first, so that the early returns do not leave the caller with the extent of another
    // path.
    ausdehnung = Pfadausdehnung{};
    // The index is held against the count in the image and against the size of the array, because
    // the count alone need not fit the array.
    if (!bild || !bild->Bildgworld || pfadindex < 0 || pfadindex >= bild->Pfadanzahl || pfadindex >= kPfademaxanzahl)
        return;
    const Pfadeintrag& pfad = bild->Pfade[pfadindex];
    if (!pfad.daten) return;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(bild->Bildgworld, &breite, &hoehe);
    GWorldPtr zeichnung = nullptr;
    if (PrvNewGWorld(&zeichnung, breite, hoehe, 32, nullptr) != noErr) return;
    // The data never reach past the block that holds them.
    const SInt32 laenge = SInt32(std::min<Size>(std::max<SInt32>(pfad.groesse, 0), GetHandleSize(pfad.daten)));
    const SInt32 status = PrvRenderClippingPath(zeichnung, pfad.daten, laenge, ausdehnung.oben, ausdehnung.links,
                                                ausdehnung.unten, ausdehnung.rechts, ausdehnung.minx, ausdehnung.miny,
                                                ausdehnung.maxx, ausdehnung.maxy);
    if (status != noErr) {
        PrvDisposeGWorld(&zeichnung);
        return;
    }
    // The undo level comes before byte 0 of the image changes.
    if (!batch) Bildretten(bild, kUndotextalphahinzu, kUndoinhaltalpha, true);
    // Byte 0 of the image serves as a bridge: a value v of the drawing is stored as 255 - v, and
    // Alphakanalausbyte0 turns it back, so the channel receives v. For an image that is not 32
    // bits deep both calls return without change.
    Alphakanalinbyte0(zeichnung, bild->Bildgworld);
    PrvDisposeGWorld(&zeichnung);
    Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, 0, false);
    if (!batch) Bildgeaendert(bild, true, true, true, true);
}

void Setalphagworldto8bitifactive(Bildrec* bild, SInt32 tiefe) {
    if (!bild || !bild->Alphagworld || (tiefe != 1 && tiefe != 8)) return;
    const int alt = PrvGetPixelDepth(bild->Alphagworld);
    // Nothing to do if the channel has the wanted depth already; depths other than 1 and 8 are
    // left alone.
    if (alt == tiefe || (alt != 1 && alt != 8)) return;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(bild->Alphagworld, &breite, &hoehe);
    GWorldPtr neu = nullptr;
    CTabHandle tab = nullptr;
    // A local palette, so that a failure on the way leaves the image with its old channel and
    // matching palette.
    RGBColor palette[256];
    if (tiefe == 8) {
        if (!Alphagworld32biterzeugen(neu, tab, palette, breite, hoehe)) return;
    } else {
        const SInt32 status = Einbitpuffer(neu, tab, breite, hoehe);
        if (status != noErr) {
            Fehlermelden(status, 0);
            return;
        }
        Einbitpaletteinvertiert(palette);
    }
    {
        GWorldLock a(bild->Alphagworld), b(neu);
        const Pixel k(bild->Alphagworld), n(neu);
        for (SInt32 y = 0; y < std::min(k.hoehe, n.hoehe); ++y) {
            const UInt8* kz = k.Zeile(y);
            UInt8* nz = n.Zeile(y);
            for (SInt32 x = 0; x < std::min(k.breite, n.breite); ++x) {
                if (tiefe == 8)
                    nz[x] = Bitgesetzt(kz, x) ? 0 : 255;
                else
                    Bitsetzen(nz, x, kz[x] < 128);
            }
        }
    }
    // The old channel is freed only when the new one is complete; buffer and table then belong to
    // the image.
    Kanalverwerfen(bild);
    bild->Alphagworld = neu;
    bild->Alphafarbtabelle = tab;
    std::copy(palette, palette + 256, bild->Alphapalette);
}

// ---- Helpers for other operations

void Doflattengworlds(GWorldPtr bild32, GWorldPtr alpha, UInt8 r, UInt8 g, UInt8 b) {
    if (!bild32 || !alpha || PrvGetPixelDepth(bild32) != 32) return;
    const int kanaltiefe = PrvGetPixelDepth(alpha);
    if (kanaltiefe != 8 && kanaltiefe != 1) return;
    GWorldLock a(bild32), c(alpha);
    const Pixel p(bild32), k(alpha);
    const UInt32 hg[3] = {r, g, b};
    for (SInt32 y = 0; y < std::min(p.hoehe, k.hoehe); ++y) {
        UInt8* z = p.Zeile(y);
        const UInt8* kz = k.Zeile(y);
        for (SInt32 x = 0; x < std::min(p.breite, k.breite); ++x) {
            // The opacity on one scale for both kinds of channel: 255 keeps the pixel, 0 shows
            // just the background.
            const UInt32 m = kanaltiefe == 8 ? UInt32(255 - kz[x]) : (Bitgesetzt(kz, x) ? 255u : 0u);
            UInt8* q = z + 4 * std::size_t(x);
            // Byte 0 is cleared, so the opacity kept there from before is gone after flattening.
            q[0] = 0;
            // Each share is cut off by itself: at opacity 128, 200 over a background of 50 gives
            // 100 + 24 = 124. The sum cannot pass 255, because the two weights add up to 255.
            for (int i = 0; i < 3; ++i) q[i + 1] = UInt8(m * q[i + 1] / 255u + (255u - m) * hg[i] / 255u);
        }
    }
}

// Builds a 1-bit mask and turns it into a region of the opaque pixels. The caller has to dispose
// of the region; nullptr means there is no source, no memory or no region to be made from the
// mask.
RgnHandle Regionaustransparenz(GWorldPtr quelle, SInt32 transparenzindex, RGBColor transparenzfarbe,
                               SInt32 meldeart) {
    if (!quelle) return nullptr;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(quelle, &breite, &hoehe);
    GWorldPtr maske = nullptr;
    CTabHandle tab = nullptr;
    const SInt32 status = Einbitpuffer(maske, tab, breite, hoehe);
    if (status != noErr) {
        Fehlermelden(status, meldeart);
        return nullptr;
    }
    Mausformsetzen(kMauswarten);
    {
        GWorldLock a(quelle), b(maske);
        const Pixel p(quelle), m(maske);
        const Transparenztest transparent(p.tiefe, transparenzindex, transparenzfarbe);
        for (SInt32 y = 0; y < std::min(p.hoehe, m.hoehe); ++y) {
            UInt8* z = p.Zeile(y);
            UInt8* mz = m.Zeile(y);
            for (SInt32 x = 0; x < std::min(p.breite, m.breite); ++x) {
                const bool durchsichtig = transparent(Wertlesen(z, p.tiefe, x));
                // Set bits mark the opaque pixels.
                Bitsetzen(mz, x, !durchsichtig);
                // A side effect on the source: in a 32-bit buffer byte 0 is set to the same
                // result, 255 for opaque, so it agrees with the region.
                if (p.tiefe == 32) z[4 * std::size_t(x)] = durchsichtig ? 0 : 255;
            }
        }
    }
    RgnHandle region = NewRgn();
    if (region) {
        GWorldLock sperre(maske);
        PixMapHandle pm = GetGWorldPixMap(maske);
        // On failure the region may be incomplete, so it is thrown away rather than returned.
        if (!pm || BitMapToRegion(region, *pm) != noErr) {
            DisposeRgn(region);
            region = nullptr;
        }
    }
    // Reached with and without a region. The locks have ended with their blocks, so mask and table
    // can go.
    PrvDisposeGWorld(&maske);
    PrvDisposeCTab(&tab);
    return region;
}
