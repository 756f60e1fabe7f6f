#include "foundation/OptimalPalette.h"

#include <algorithm>
#include <cstring>

#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt32 kBoxplaetze = 256;  // the last slot is scratch for the sort

struct Achsen {
    SInt32 c;
    SInt32 Index(SInt32 r, SInt32 g, SInt32 b) const { return (r << (2 * c)) + (g << c) + b; }
};

// Pixels in the box part [lo0..hi0] x [lo1..hi1] x [lo2..hi2] on the axes in
// the order red, green, blue.
UInt64 Zaehlen(const UInt32* h, const Achsen& a, SInt32 r0, SInt32 r1, SInt32 g0, SInt32 g1, SInt32 b0, SInt32 b1) {
    UInt64 summe = 0;
    for (SInt32 r = r0; r <= r1; ++r)
        for (SInt32 g = g0; g <= g1; ++g) {
            const UInt32* zeile = h + a.Index(r, g, 0);
            for (SInt32 b = b0; b <= b1; ++b) summe += zeile[b];
        }
    return summe;
}

UInt64 Scheibe(const UInt32* h, const Achsen& a, const Farbbox& box, int achse, SInt32 j) {
    switch (achse) {
        case 0: return Zaehlen(h, a, j, j, box.gruenmin, box.gruenmax, box.blaumin, box.blaumax);
        case 1: return Zaehlen(h, a, box.rotmin, box.rotmax, j, j, box.blaumin, box.blaumax);
        default: return Zaehlen(h, a, box.rotmin, box.rotmax, box.gruenmin, box.gruenmax, j, j);
    }
}

void Volumensetzen(Farbbox& box) {
    box.volumen = (box.rotmax - box.rotmin + 1) * (box.gruenmax - box.gruenmin + 1) * (box.blaumax - box.blaumin + 1);
    if (box.rotmax < box.rotmin || box.gruenmax < box.gruenmin || box.blaumax < box.blaumin) box.volumen = 0;
}

UInt16 Breit(SInt32 achtbit) { return UInt16((achtbit & 0xFF) * 257); }

bool Schwarzoderweiss(const RGBColor& f) {
    const int r = f.red >> 8, g = f.green >> 8, b = f.blue >> 8;
    return (r == 0 && g == 0 && b == 0) || (r == 255 && g == 255 && b == 255);
}

// The 8-bit value a cell coordinate stands for: its bits repeated below
// themselves, so that the first cell is 0, the last 255 and the others the
// middle of the values they collect.
SInt32 Zellwert(SInt32 v, SInt32 c) {
    SInt32 wert = 0;
    for (SInt32 verschiebung = 8 - c; verschiebung > -c; verschiebung -= c)
        wert |= verschiebung >= 0 ? v << verschiebung : v >> -verschiebung;
    return wert & 0xFF;
}

// A box that holds pixels takes the mean colour of its pixels (each at the
// value of its cell), not the corner of its middle cell: the lower corner
// would sit up to a whole cell away from the pixels it stands for (pure red
// 255 would become 248). An empty box keeps the middle cell's corner.
void Mittelwertsetzen(const UInt32* h, const Achsen& a, const Farbbox& b, RGBColor& farbe) {
    if (b.volumen <= 0) return;
    UInt64 anzahl = 0, rot = 0, gruen = 0, blau = 0;
    for (SInt32 r = b.rotmin; r <= b.rotmax; ++r)
        for (SInt32 g = b.gruenmin; g <= b.gruenmax; ++g)
            for (SInt32 bl = b.blaumin; bl <= b.blaumax; ++bl) {
                const UInt64 n = h[a.Index(r, g, bl)];
                if (n == 0) continue;
                anzahl += n;
                rot += n * UInt64(Zellwert(r, a.c));
                gruen += n * UInt64(Zellwert(g, a.c));
                blau += n * UInt64(Zellwert(bl, a.c));
            }
    if (anzahl == 0) return;
    farbe = RGBColor{Breit(SInt32((rot + anzahl / 2) / anzahl)), Breit(SInt32((gruen + anzahl / 2) / anzahl)),
                     Breit(SInt32((blau + anzahl / 2) / anzahl))};
}

}  // namespace

void Histogramm3dberechnen(Handle histogramm, SInt16 tiefe, SInt32 breite, SInt32 hoehe, Ptr basisadresse,
                           const RGBColor* palette, bool loeschen, SInt32 zeilenbytes, SInt16 bitsprokomponente) {
    const SInt32 c = bitsprokomponente;
    if (!histogramm || !*histogramm || c < 1 || c > 8) return;
    const Size zellen = Size(1) << (3 * c);
    if (GetHandleSize(histogramm) < zellen * Size(sizeof(UInt32))) return;
    HLock(histogramm);
    auto* h = reinterpret_cast<UInt32*>(*histogramm);
    if (loeschen) std::memset(h, 0, std::size_t(zellen) * sizeof(UInt32));
    const Achsen a{c};
    SInt32 tabelle[256] = {};
    if (tiefe <= 8 && palette)
        for (SInt32 i = 0; i < (1 << tiefe); ++i)
            tabelle[i] = a.Index(palette[i].red >> (16 - c), palette[i].green >> (16 - c), palette[i].blue >> (16 - c));
    const auto* basis = reinterpret_cast<const UInt8*>(basisadresse);
    for (SInt32 y = 0; basis && y < hoehe; ++y) {
        const UInt8* p = basis + std::ptrdiff_t(y) * zeilenbytes;
        switch (tiefe) {
            case 4:
                if (!palette) break;
                for (SInt32 x = 0; x < breite; ++x) {
                    const UInt8 byte = p[x / 2];
                    ++h[tabelle[(x & 1) ? (byte & 0x0F) : (byte >> 4)]];
                }
                break;
            case 8:
                if (!palette) break;
                for (SInt32 x = 0; x < breite; ++x) ++h[tabelle[p[x]]];
                break;
            case 16:
                // With five bits per component the 5-5-5 pixel is its own index;
                // other widths take each component widened to 8 bits.
                if (c == 5) {
                    for (SInt32 x = 0; x < breite; ++x) ++h[((p[2 * x] << 8) | p[2 * x + 1]) & 0x7FFF];
                } else {
                    for (SInt32 x = 0; x < breite; ++x) {
                        const SInt32 v = (p[2 * x] << 8) | p[2 * x + 1];
                        const SInt32 r = Zellwert((v >> 10) & 31, 5), g = Zellwert((v >> 5) & 31, 5),
                                     b = Zellwert(v & 31, 5);
                        ++h[a.Index(r >> (8 - c), g >> (8 - c), b >> (8 - c))];
                    }
                }
                break;
            case 32:
                for (SInt32 x = 0; x < breite; ++x) {
                    const UInt8* q = p + 4 * x;
                    ++h[a.Index(q[1] >> (8 - c), q[2] >> (8 - c), q[3] >> (8 - c))];
                }
                break;
            default:
                break;
        }
    }
    HUnlock(histogramm);
}

void Farbboxeinpassen(const UInt32* h, Farbbox* boxen, SInt32 index, SInt16 bitsprokomponente) {
    const Achsen a{bitsprokomponente};
    Farbbox& b = boxen[index];
    while (b.rotmin < b.rotmax && Scheibe(h, a, b, 0, b.rotmin) == 0) ++b.rotmin;
    while (b.rotmax > b.rotmin && Scheibe(h, a, b, 0, b.rotmax) == 0) --b.rotmax;
    while (b.gruenmin < b.gruenmax && Scheibe(h, a, b, 1, b.gruenmin) == 0) ++b.gruenmin;
    while (b.gruenmax > b.gruenmin && Scheibe(h, a, b, 1, b.gruenmax) == 0) --b.gruenmax;
    while (b.blaumin < b.blaumax && Scheibe(h, a, b, 2, b.blaumin) == 0) ++b.blaumin;
    while (b.blaumax > b.blaumin && Scheibe(h, a, b, 2, b.blaumax) == 0) --b.blaumax;
    Volumensetzen(b);
}

void Farbboxteilen(const UInt32* h, Farbbox* boxen, SInt32 index, SInt16 bitsprokomponente, SInt32& anzahl) {
    const Achsen a{bitsprokomponente};
    Farbbox& box = boxen[index];
    const UInt64 haelfte = Zaehlen(h, a, box.rotmin, box.rotmax, box.gruenmin, box.gruenmax, box.blaumin, box.blaumax) / 2;
    const SInt32 neu = anzahl;
    boxen[neu] = box;
    const SInt32 er = box.rotmax - box.rotmin, eg = box.gruenmax - box.gruenmin, eb = box.blaumax - box.blaumin;
    const int achse = (er > eg && er > eb) ? 0 : (eg > eb ? 1 : 2);
    SInt32 *lo, *hi, *neulo;
    switch (achse) {
        case 0: lo = &box.rotmin, hi = &box.rotmax, neulo = &boxen[neu].rotmin; break;
        case 1: lo = &box.gruenmin, hi = &box.gruenmax, neulo = &boxen[neu].gruenmin; break;
        default: lo = &box.blaumin, hi = &box.blaumax, neulo = &boxen[neu].blaumin; break;
    }
    SInt32 j = *lo;
    UInt64 s = 0;
    for (;;) {
        if (j > *hi || s >= haelfte) break;
        const UInt64 vorher = s;
        s += Scheibe(h, a, box, achse, j);
        if (s >= haelfte && vorher != 0) break;
        ++j;
    }
    const SInt32 teilung = j < *hi ? j : *hi - 1;
    *hi = teilung;
    *neulo = teilung + 1;
    ++anzahl;
    Farbboxeinpassen(h, boxen, index, bitsprokomponente);
    Farbboxeinpassen(h, boxen, neu, bitsprokomponente);
}

bool Optimalepalettebestimmen(Bildrec* bild, Handle histogramm, SInt16 tiefe, SInt16 anzahl, RGBColor* palette,
                              bool reservieren, SInt16 bitsprokomponente) {
    const SInt32 c = bitsprokomponente;
    if (!histogramm || !*histogramm || !palette || c < 1 || c > 8 || tiefe < 1 || tiefe > 8) return false;
    if (GetHandleSize(histogramm) < (Size(1) << (3 * c)) * Size(sizeof(UInt32))) return false;
    SInt32 n = anzahl;
    bool vorne = false, hinten = false;
    if (reservieren && bild) {
        vorne = !Schwarzoderweiss(bild->Vordergrundfarbe);
        hinten = !Schwarzoderweiss(bild->Hintergrundfarbe);
        n -= SInt32(vorne) + SInt32(hinten);
    }
    // The caller keeps n within the palette; hold it there in any case.
    const SInt32 platz = std::min<SInt32>((1 << tiefe) - 2 - SInt32(vorne) - SInt32(hinten), kBoxplaetze - 1);
    n = std::clamp<SInt32>(n, 1, std::max<SInt32>(platz, 1));
    auto* boxen = reinterpret_cast<Farbbox*>(NewPtrClear(Size(kBoxplaetze) * Size(sizeof(Farbbox))));
    if (!boxen) return false;
    HLock(histogramm);
    const auto* h = reinterpret_cast<const UInt32*>(*histogramm);
    const SInt32 oben = (1 << c) - 1;
    boxen[0] = Farbbox{0, oben, 0, oben, 0, oben, 0, 0, 0, 0, 0};
    Farbboxeinpassen(h, boxen, 0, bitsprokomponente);
    SInt32 zahl = 1;
    while (zahl < n) {
        SInt32 groesste = 0;
        for (SInt32 i = 1; i < zahl; ++i)
            if (boxen[i].volumen > boxen[groesste].volumen) groesste = i;
        Farbboxteilen(h, boxen, groesste, bitsprokomponente, zahl);
    }
    const Achsen a{c};
    for (SInt32 i = 0; i < zahl; ++i) {
        Farbbox& b = boxen[i];
        b.rotmitte = b.rotmin + (b.rotmax - b.rotmin) / 2;
        b.gruenmitte = b.gruenmin + (b.gruenmax - b.gruenmin) / 2;
        b.blaumitte = b.blaumin + (b.blaumax - b.blaumin) / 2;
        b.schluessel = a.Index(b.rotmitte, b.gruenmitte, b.blaumitte);
    }
    // Largest key first; equal keys keep their order.
    for (SInt32 i = 1; i < zahl; ++i)
        for (SInt32 j = zahl - 1; j >= i; --j)
            if (boxen[j - 1].schluessel < boxen[j].schluessel) {
                boxen[kBoxplaetze - 1] = boxen[j - 1];
                boxen[j - 1] = boxen[j];
                boxen[j] = boxen[kBoxplaetze - 1];
            }
    const SInt32 eintraege = 1 << tiefe;
    for (SInt32 i = 0; i < eintraege; ++i) palette[i] = RGBColor{0, 0, 0};
    for (SInt32 k = 0; k < zahl; ++k) {
        const Farbbox& b = boxen[k];
        palette[k + 1] = RGBColor{Breit(b.rotmitte << (8 - c)), Breit(b.gruenmitte << (8 - c)),
                                  Breit(b.blaumitte << (8 - c))};
        Mittelwertsetzen(h, a, b, palette[k + 1]);
    }
    palette[0] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    SInt32 naechster = zahl + 1;
    if (vorne && naechster < eintraege - 1) palette[naechster++] = bild->Vordergrundfarbe;
    if (hinten && naechster < eintraege - 1) palette[naechster++] = bild->Hintergrundfarbe;
    palette[eintraege - 1] = RGBColor{0, 0, 0};
    HUnlock(histogramm);
    DisposePtr(reinterpret_cast<Ptr>(boxen));
    return true;
}
