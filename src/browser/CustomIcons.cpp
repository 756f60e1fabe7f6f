// Custom icons and the preview image (see CustomIcons.h).
#include "browser/CustomIcons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvIconFamily.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

// Packs the first four characters with the first in the highest byte: "ics#" gives 0x69637323. The
// UInt8 casts keep characters above 127 from being sign-extended into the other bytes. The string
// must hold at least four characters.
OSType CustomIconsCode(const char* s) {
    return OSType(UInt32(UInt8(s[0])) << 24 | UInt32(UInt8(s[1])) << 16 | UInt32(UInt8(s[2])) << 8 | UInt8(s[3]));
}

// The classic elements in the order they are made.
struct CustomIconsElementart {
    const char* typ;
    SInt16 tiefe;  // 0: an 8-bit mask
    // Side of the square in pixels. Elements of depth 1 use a buffer twice as high, the icon above
    // its mask.
    SInt32 groesse;
};
// Row i describes element i of the Iconelemente table, so the order here is the order callers see,
// and the number of rows has to agree with kIconelementanzahl.
constexpr CustomIconsElementart kCustomIconsElementarten[kIconelementanzahl] = {
    {"ich#", 1, 48}, {"ich4", 4, 48}, {"ich8", 8, 48}, {"ih32", 32, 48}, {"h8mk", 0, 48},
    {"ICN#", 1, 32}, {"icl4", 4, 32}, {"icl8", 8, 32}, {"il32", 32, 32}, {"l8mk", 0, 32},
    {"ics#", 1, 16}, {"ics4", 4, 16}, {"ics8", 8, 16}, {"is32", 32, 16}, {"s8mk", 0, 16},
};

// Table id for the mask buffers (depth 0); colour buffers of up to 8 bits pass their depth as the
// id instead.
constexpr SInt16 kCustomIconsGrautabelle8 = 40;

// Takes left, top, width, height, while Rect stores top, left, bottom, right: (8, 4, 32, 40)
// becomes {4, 8, 44, 40}. The sums are cut to 16 bits, so edges must stay within 32767.
Rect CustomIconsRechteck(SInt32 links, SInt32 oben, SInt32 breite, SInt32 hoehe) {
    return Rect{SInt16(oben), SInt16(links), SInt16(oben + hoehe), SInt16(links + breite)};
}

// Runs `zeichnen` with the buffer as the current port.
template <typename F>
void CustomIconsIn(GWorldPtr gw, F zeichnen) {
    // The caller's port is saved first and restored last; the inner block ends the lock before
    // that.
    GWorldRetten();
    {
        pv::bridges::GWorldLock sperre(gw);
        PrvSetGWorld(gw);
        zeichnen();
    }
    GWorldRestaurieren();
}

// Copies the whole of `von`, scaled to `ziel`. Both buffers stay locked during the copy, and the
// port is put back afterwards.
void CustomIconsKopieren(GWorldPtr von, GWorldPtr nach, const Rect& ziel, SInt16 modus) {
    Rect quelle;
    PrvGetGWorldBounds(von, &quelle);
    GWorldRetten();
    {
        pv::bridges::GWorldLock a(von), b(nach);
        PrvSetGWorld(nach);
        Prvcopybitsgworldtogworld(von, nach, quelle, ziel, modus, nullptr);
    }
    GWorldRestaurieren();
}

GWorldPtr CustomIconsPuffer(SInt32 breite, SInt32 hoehe, SInt16 tiefe) {
    CTabHandle tabelle = nullptr;
    // Depth 0 asks for a mask: an 8-bit buffer with the grey table, one byte per pixel. Depths
    // above 8 get no table.
    if (tiefe == 0) {
        tabelle = GetCTable(kCustomIconsGrautabelle8);
        tiefe = 8;
    } else if (tiefe <= 8) {
        tabelle = GetCTable(tiefe);
    }
    // A missing table is only logged, and only with the verbose setting; the buffer is still
    // attempted with a nil table.
    if (tiefe <= 8 && !tabelle && pv::prefs::Settings().Miscverboseconsole != 0)
        std::fprintf(stderr, "Pixvane: CTabHdl=nil in IconsErzeugen\n");
    GWorldPtr gw = nullptr;
    const SInt32 err = PrvNewGWorld(&gw, breite, hoehe, tiefe, tabelle);
    // The table is released whether or not the buffer was made; the buffer itself belongs to the
    // caller.
    if (tabelle) DisposeCTable(tabelle);
    return err == noErr ? gw : nullptr;
}

bool CustomIconsSchwarzerrand() { return pv::prefs::Settings().Saveiconwithblackborder == 1; }

// The image rectangle of a w x h image in a square of side s, fitted into
// `box` and centred.
Rect CustomIconsZentriert(SInt32 s, SInt32 box, SInt32 w, SInt32 h) {
    // For s 48, box 46 and a 400 x 200 image, the fit is 46 x 23, placed at left 1 and top 12 (25
    // / 2 cut down). A box of s - 2 thus leaves at least one pixel free on each side for the
    // frame.
    SInt32 bw = 0, bh = 0;
    Rect r{};
    Rechteckbestimmen(box, box, bw, bh, r, w, h);
    return CustomIconsRechteck((s - bw) / 2, (s - bh) / 2, bw, bh);
}

// A 32-bit copy of any buffer (nil when memory is short).
GWorldPtr CustomIconsKopie32(GWorldPtr quelle) {
    // Depth 32 lets callers read and change pixels as four bytes each, whatever the depth of the
    // source. The caller disposes the copy.
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(quelle, &w, &h);
    GWorldPtr kopie = nullptr;
    if (PrvNewGWorld(&kopie, w, h, 32, nullptr) != noErr) return nullptr;
    CustomIconsKopieren(quelle, kopie, CustomIconsRechteck(0, 0, w, h), srcCopy);
    return kopie;
}

}  // namespace

void Rechteckbestimmen(SInt32 boxbreite, SInt32 boxhoehe, SInt32& breite, SInt32& hoehe, Rect& rechteck,
                       SInt32 quellbreite, SInt32 quellhoehe) {
    // Sizes of zero or below count as 1, which keeps the divisions below defined.
    quellbreite = std::max<SInt32>(quellbreite, 1);
    quellhoehe = std::max<SInt32>(quellhoehe, 1);
    // The smaller ratio makes both sides fit, and the 1.0 prevents enlarging. 3000 x 2000 in a 128
    // box gives about 0.0427, so 128 x 85.
    const double faktor =
        std::min({double(boxbreite) / quellbreite, double(boxhoehe) / quellhoehe, 1.0});
    // Rounding can reach 0 for extreme shapes: 10000 x 10 in a 32 box gives a height of 0.032,
    // which is raised to 1. The upper limit is itself at least 1, since clamp needs its low bound
    // not above its high one.
    breite = std::clamp<SInt32>(SInt32(std::lround(quellbreite * faktor)), 1, std::max<SInt32>(boxbreite, 1));
    hoehe = std::clamp<SInt32>(SInt32(std::lround(quellhoehe * faktor)), 1, std::max<SInt32>(boxhoehe, 1));
    rechteck = CustomIconsRechteck(0, 0, breite, hoehe);
}

GWorldPtr Iconmaskeerzeugen(Bildrec* bild, const Rect& ziel) {
    if (!bild) return nullptr;
    const Parameterrec& p = pv::prefs::Settings();
    GWorldPtr quelle = nullptr;
    // Tells whether `quelle` was made here. The alpha channel is only borrowed from the image and
    // must not be disposed.
    bool eigene = false;
    if (bild->Alphagworld) {
        quelle = bild->Alphagworld;
    } else if (bild->Transparenzaktiv && p.Saveignoretransparenyforicon == 0 && bild->Bildgworld) {
        GWorldPtr farben = CustomIconsKopie32(bild->Bildgworld);
        if (!farben) return nullptr;
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(farben, &w, &h);
        quelle = CustomIconsPuffer(w, h, 0);
        if (!quelle) {
            PrvDisposeGWorld(&farben);
            return nullptr;
        }
        eigene = true;
        RGBColor t = bild->Transparenzfarbe;
        // Up to 8 bits the transparent colour is found through the palette; the index is clamped
        // to its 256 entries.
        if (bild->Bildtiefe <= 8) t = bild->Bildpalette[std::clamp<SInt32>(bild->Transparenzindex, 0, 255)];
        {
            // The locks end before the copy is disposed.
            pv::bridges::GWorldLock a(farben), b(quelle);
            for (SInt32 y = 0; y < h; ++y) {
                const UInt8* zeile = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(farben)) + y * PrvGetRowBytes(farben);
                UInt8* maske = reinterpret_cast<UInt8*>(PrvGetBaseAddr(quelle)) + y * PrvGetRowBytes(quelle);
                for (SInt32 x = 0; x < w; ++x) {
                    const UInt8* px = zeile + 4 * x;
                    // Byte 0 of a pixel is not a colour; red, green and blue follow. The 16-bit
                    // colour is compared by its high bytes, so 0xFFFF matches 255. Only an exact
                    // match is transparent; neighbouring shades stay opaque.
                    const bool durchsichtig =
                        px[1] == (t.red >> 8) && px[2] == (t.green >> 8) && px[3] == (t.blue >> 8);
                    maske[x] = durchsichtig ? 0 : 255;
                }
            }
        }
        PrvDisposeGWorld(&farben);
    } else {
        return nullptr;
    }
    // Only the size of `ziel` counts; the mask starts at 0, 0 wherever the rectangle lies.
    GWorldPtr maske = CustomIconsPuffer(ziel.right - ziel.left, ziel.bottom - ziel.top, 0);
    if (maske) CustomIconsKopieren(quelle, maske, CustomIconsRechteck(0, 0, ziel.right - ziel.left, ziel.bottom - ziel.top), srcCopy);
    // Reached also when the mask could not be made, so the temporary source is freed in both
    // cases.
    if (eigene) PrvDisposeGWorld(&quelle);
    return maske;
}

OSErr Referenzerzeugen(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, Rect& vorschaurechteck,
                       GWorldPtr& vorschau, OSType dateityp, bool flach, const Speichereinstellungen& einstellungen,
                       Rect& bildrechteck) {
    vorschau = nullptr;
    if (!quelle) return paramErr;
    const Parameterrec& p = pv::prefs::Settings();
    SInt32 qb = 0, qh = 0, w = 0, h = 0;
    PrvGetGWorldSize(quelle, &qb, &qh);
    // The EPS preview is sized in points, 72 to the inch: 3000 pixels at 300 dpi give 720. Both
    // resolutions must be above zero because they are divisors.
    if (dateityp == FourCC("EPSF") && p.Saveonlyfullpreviewforepsf != 0 && bild && bild->Aufloesungx > 0 &&
        bild->Aufloesungy > 0) {
        w = std::max<SInt32>(1, SInt32(std::lround(breite * 72.0 / bild->Aufloesungx)));
        h = std::max<SInt32>(1, SInt32(std::lround(hoehe * 72.0 / bild->Aufloesungy)));
        vorschaurechteck = bildrechteck = CustomIconsRechteck(0, 0, w, h);
    } else if (p.Savepreviewkind == 1) {
        const SInt32 n = std::max<SInt32>(1, Speicherwort(einstellungen, kSpVorschaugroesse));
        // `n` bounds the preview picture, `m` the preview image, which is made larger when big
        // icons are wanted. With n 128 and the 512 setting on, a 2000 x 1000 image gives a picture
        // of 128 x 64 and a preview of 512 x 256. The 512 setting is tested first and wins over
        // 256.
        SInt32 m = n;
        if (p.Savecreate512x512icons != 0 && n <= 511)
            m = 512;
        else if (p.Savecreate256x256icons != 0 && n <= 255)
            m = 256;
        Rechteckbestimmen(n, n, w, h, bildrechteck, breite, hoehe);
        Rechteckbestimmen(m, m, w, h, vorschaurechteck, breite, hoehe);
    } else {
        // Otherwise the source buffer itself is the box, so the preview never exceeds its size.
        Rechteckbestimmen(qb, qh, w, h, vorschaurechteck, breite, hoehe);
        bildrechteck = vorschaurechteck;
    }
    // `w` and `h` are taken again from the preview rectangle, which starts at 0, 0, so that the
    // buffer size does not depend on which branch ran last.
    w = vorschaurechteck.right;
    h = vorschaurechteck.bottom;
    GWorldPtr puffer = nullptr;
    const SInt32 err = PrvNewGWorld(&puffer, w, h, 32, nullptr);
    // A nil buffer reported without an error code still has to reach the caller as a failure.
    if (err != noErr || !puffer) return OSErr(err ? err : memFullErr);
    // The background: light grey, or the image's transparent colour.
    RGBColor grund{0xC0C0, 0xC0C0, 0xC0C0};
    const bool transparent = bild && bild->Transparenzaktiv && p.Saveignoretransparenyforicon == 0;
    if (transparent)
        grund = bild->Bildtiefe <= 8 ? bild->Bildpalette[std::clamp<SInt32>(bild->Transparenzindex, 0, 255)]
                                     : bild->Transparenzfarbe;
    const Rect ganz = CustomIconsRechteck(0, 0, w, h);
    CustomIconsIn(puffer, [&] { RGBForeColorFillRect(&ganz, &grund); });
    GWorldPtr flachkopie = nullptr;
    GWorldPtr von = quelle;
    if (flach && bild && bild->Alphagworld) {
        // Composited over white through the alpha channel.
        flachkopie = CustomIconsKopie32(quelle);
        SInt32 ab = 0, ah = 0;
        PrvGetGWorldSize(bild->Alphagworld, &ab, &ah);
        // The blend reads both buffers at the same x and y, so it runs only when their sizes
        // agree; otherwise the copy is used unblended.
        if (flachkopie && ab == qb && ah == qh) {
            pv::bridges::GWorldLock a(flachkopie), b(bild->Alphagworld);
            for (SInt32 y = 0; y < qh; ++y) {
                UInt8* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(flachkopie)) + y * PrvGetRowBytes(flachkopie);
                const UInt8* m =
                    reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Alphagworld)) + y * PrvGetRowBytes(bild->Alphagworld);
                // Each colour byte is mixed with white by its alpha, and 127 rounds to the nearest
                // value: 100 at alpha 128 gives 45312 / 255 = 177. Alpha 255 keeps the colour, 0
                // gives 255. Byte 0 is left out.
                for (SInt32 x = 0; x < qb; ++x)
                    for (int k = 1; k < 4; ++k) z[4 * x + k] = UInt8((z[4 * x + k] * m[x] + 255 * (255 - m[x]) + 127) / 255);
            }
        }
        // If the copy could not be made, the preview is drawn from the source without compositing
        // instead of failing.
        if (flachkopie) von = flachkopie;
    }
    // Sources below 16 bits are dithered while being scaled to the preview size.
    CustomIconsKopieren(von, puffer, ganz, PrvGetPixelDepth(von) < 16 ? ditherCopy : srcCopy);
    PrvDisposeGWorld(&flachkopie);
    // From here the buffer belongs to the caller.
    vorschau = puffer;
    return noErr;
}

void Iconelementefreigeben(Iconelemente& elemente) {
    // Works on a partly filled table, and resetting each entry means a second call finds no handle
    // to dispose again.
    for (Iconelement& e : elemente) {
        if (e.daten) DisposeHandle(e.daten);
        e = Iconelement{};
    }
}

OSErr Iconelementeerzeugen(Bildrec*, Iconelemente& elemente, SInt32 breite, SInt32 hoehe, const Rect&,
                           GWorldPtr vorschau, GWorldPtr alpha, const Speichereinstellungen& einstellungen) {
    if (!vorschau) return paramErr;
    const bool rand = CustomIconsSchwarzerrand();
    // The page look needs the black border; without it the document setting has no effect.
    const bool seite = rand && Speicherwort(einstellungen, kSpDokumentansicht) != 0;
    for (int i = 0; i < kIconelementanzahl; ++i) {
        const CustomIconsElementart& art = kCustomIconsElementarten[i];
        const SInt32 s = art.groesse;
        const bool einbit = art.tiefe == 1;
        GWorldPtr gw = CustomIconsPuffer(s, einbit ? 2 * s : s, art.tiefe);
        // Elements of earlier rounds stay in the table, so the caller has to free them after an
        // error too.
        if (!gw) return memFullErr;
        // With a border the image is fitted two pixels smaller, which leaves room for the frame
        // around it.
        const Rect bildrechteck = CustomIconsZentriert(s, rand ? s - 2 : s, breite, hoehe);
        Rect maskenrechteck = bildrechteck;
        // The mask half starts one icon height down: for ICN# the buffer is 32 x 64 and the mask
        // rectangle moves by 32.
        if (einbit) OffsetRect(&maskenrechteck, 0, SInt16(s));
        const Rect ganz = CustomIconsRechteck(0, 0, s, einbit ? 2 * s : s);
        // The whole buffer is cleared first, since image and mask normally cover just a part of
        // it.
        CustomIconsIn(gw, [&] { EraseRect(&ganz); });
        if (art.tiefe > 0) CustomIconsKopieren(vorschau, gw, bildrechteck, ditherCopy);
        if (rand) {
            Rect r = bildrechteck;
            // Growing by one pixel puts the frame outside the image, so it hides none of its
            // pixels.
            InsetRect(&r, -1, -1);
            CustomIconsIn(gw, [&] {
                ForeColor(blackColor);
                if (art.tiefe > 0) FrameRect(&r);
                // An image of 5 pixels or less on either side keeps its plain frame, having no
                // room for the fold.
                if (seite && bildrechteck.right - bildrechteck.left > 5 && bildrechteck.bottom - bildrechteck.top > 5) {
                    // The folded top-right corner of a page.
                    const SInt16 ecke = SInt16(s == 48 ? 8 : s == 32 ? 5 : 2);
                    const Rect eck{r.top, SInt16(r.right - ecke), SInt16(r.top + ecke), r.right};
                    if (art.tiefe > 0) EraseRect(&eck);
                    // The diagonal runs from the top edge to the right edge: at size 32 with
                    // r.right 32 it goes from x 26 down to x 31, five pixels lower.
                    MoveTo(SInt16(r.right - ecke - 1), r.top);
                    LineTo(SInt16(r.right - 1), SInt16(r.top + ecke));
                }
            });
        }
        // Only the one-bit elements and the 8-bit masks carry a mask; the other colour elements
        // are finished here.
        if (art.tiefe <= 1) {
            // The mask: the image rectangle opaque, or the alpha channel.
            Rect m = einbit ? maskenrechteck : bildrechteck;
            // Without an alpha channel the mask grows by one pixel to take in the frame.
            if (rand && !alpha) InsetRect(&m, -1, -1);
            if (alpha)
                CustomIconsKopieren(alpha, gw, m, einbit ? ditherCopy : srcCopy);
            else
                CustomIconsIn(gw, [&] {
                    ForeColor(blackColor);
                    PaintRect(&m);
                });
        }
        // Bytes of a row without padding: 32 pixels at 4 bits are 16, 48 pixels at 32 bits are
        // 192, and a 48-pixel mask has 48. ICN# comes to 4 x 64 = 256 bytes in all.
        const SInt32 zeilenbytes = std::abs(art.tiefe == 0 ? 8 : art.tiefe) * s / 8;
        const SInt32 zeilen = einbit ? 2 * s : s;
        Handle h = NewHandle(zeilenbytes * zeilen);
        if (h) {
            pv::bridges::GWorldLock sperre(gw);
            const UInt8* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
            // Rows are copied one at a time because a row of the buffer may be longer than its
            // pixels need, while the element data is packed.
            for (SInt32 y = 0; y < zeilen; ++y)
                std::memcpy(*h + y * zeilenbytes, basis + y * PrvGetRowBytes(gw), std::size_t(zeilenbytes));
            elemente[i] = Iconelement{CustomIconsCode(art.typ), h, zeilenbytes * zeilen};
        } else {
            // An element without memory keeps its code with a nil handle and length 0, and the
            // loop goes on. A result of noErr therefore does not promise that every `daten` is
            // set.
            elemente[i] = Iconelement{CustomIconsCode(art.typ), nullptr, 0};
        }
        PrvDisposeGWorld(&gw);
    }
    return noErr;
}

Handle Icnserzeugen(Bildrec* bild, GWorldPtr vorschau, GWorldPtr alpha, SInt32 breite, SInt32 hoehe,
                    const Speichereinstellungen&) {
    const Parameterrec& p = pv::prefs::Settings();
    if (p.Savecreateicns == 0 || !vorschau) return nullptr;
    // The large sizes are judged by the image's own dimensions, not the preview's; without an
    // image record they are not held back.
    const bool gross256 = !bild || (bild->Bildbreite >= 256 && bild->Bildhoehe >= 256);
    const bool gross512 = !bild || (bild->Bildbreite >= 512 && bild->Bildhoehe >= 512);
    // Entry i of `mit`, `kSeiten`, `farbe` and `maske` belongs to the same size, so the four
    // arrays must keep one order.
    const bool mit[5] = {true, p.Icon48weglassen == 0, p.Saveaddicns != 0, p.Savecreate256x256icons != 0 && gross256,
                         p.Savecreate512x512icons != 0 && gross512};
    constexpr SInt32 kSeiten[5] = {32, 48, 128, 256, 512};
    // All entries start nil, so sizes that are left out stay nil for the family call and for the
    // tests on `farbe`.
    GWorldPtr farbe[5] = {}, maske[5] = {};
    bool ok = true;
    // Here the border is dropped as soon as there is an alpha channel, unlike in
    // Iconelementeerzeugen.
    const bool rand = CustomIconsSchwarzerrand() && !alpha;
    for (int i = 0; i < 5 && ok; ++i) {
        if (!mit[i]) continue;
        const SInt32 s = kSeiten[i];
        farbe[i] = CustomIconsPuffer(s, s, 32);
        maske[i] = CustomIconsPuffer(s, s, 0);
        // One missing buffer gives up the whole family; the loop at the end still disposes what
        // was made.
        if (!farbe[i] || !maske[i]) {
            ok = false;
            break;
        }
        const Rect r = CustomIconsZentriert(s, rand ? s - 2 : s, breite, hoehe);
        Rect rahmen = r;
        InsetRect(&rahmen, -1, -1);
        const Rect ganz = CustomIconsRechteck(0, 0, s, s);
        CustomIconsIn(farbe[i], [&] { EraseRect(&ganz); });
        CustomIconsKopieren(vorschau, farbe[i], r, srcCopy);
        CustomIconsIn(maske[i], [&] { EraseRect(&ganz); });
        if (rand) CustomIconsIn(farbe[i], [&] {
                ForeColor(blackColor);
                FrameRect(&rahmen);
            });
        if (alpha)
            CustomIconsKopieren(alpha, maske[i], r, srcCopy);
        else
            CustomIconsIn(maske[i], [&] {
                ForeColor(blackColor);
                // The painted area is the opaque part; with a border it takes in the frame as
                // well.
                PaintRect(rand ? &rahmen : &r);
            });
    }
    Handle familie = nullptr;
    if (ok) {
        for (int i = 0; i < 5; ++i)
            if (farbe[i]) {
                // Since `ok` holds, a colour buffer here always has its mask, so testing `farbe`
                // is enough for both.
                PrvLockGWorld(farbe[i]);
                PrvLockGWorld(maske[i]);
            }
        // Colour and mask go in pairs, from 32 up to 512 pixels.
        familie = PrvBuildIconFamily(farbe[0], maske[0], farbe[1], maske[1], farbe[2], maske[2], farbe[3], maske[3],
                                     farbe[4], maske[4]);
    }
    // Runs after success and failure alike; the family handle is left to the caller, nil if a
    // buffer failed.
    for (int i = 0; i < 5; ++i) {
        PrvDisposeGWorld(&farbe[i]);
        PrvDisposeGWorld(&maske[i]);
    }
    return familie;
}
