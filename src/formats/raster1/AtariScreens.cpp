// The Atari ST screen pictures: NEOchrome, Degas and Degas Elite (plain and
// compressed), plain monochrome screen dumps, Tiny and Spectrum 512, with
// the ST colour and bit-plane conversions the other Atari formats share.
//
// The ST screen is 32,000 bytes of interleaved bit-planes: 320 x 200 with
// four planes, 640 x 200 with two or 640 x 400 with one; all words are
// big-endian. Every decompressor reads only inside the file's data and
// writes only inside the picture; data that ends early leaves the rest of
// the picture at colour 0.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Atari.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt32 kAtarischirm = 32000;
constexpr SInt32 kNeochromelaenge = 32128;
constexpr SInt32 kDegaslaenge = 32034, kDegaselitelaenge = 32066;
constexpr SInt32 kSpectrumbitmap = 31840, kSpectrumebene = 7960;
constexpr SInt32 kSpectrumfarben = 199 * 48;
constexpr SInt32 kSpectrumunkomprimiert = 51104, kSpectrumhoechstens = 50014;

constexpr SInt16 kStrneochromelesen = 78, kStrdegaslesen = 79, kStrspectrumlesen = 86;
constexpr SInt16 kStrneochrome = 112, kStrdegasniedrig = 113, kStrbildschirmkopie = 116;
constexpr SInt16 kStrspectrum = 122, kStrspectrumzusatz = 123;
constexpr SInt16 kStrtinylesen = 252, kStrtiny = 253;

// The three ST resolutions: size, planes and bytes of one screen line.
struct Atariaufloesung {
    SInt32 breite, hoehe;
    SInt16 ebenen;
    SInt32 zeile;
};
constexpr Atariaufloesung kAtariaufloesungen[3] = {{320, 200, 4, 160}, {640, 200, 2, 160}, {640, 400, 1, 80}};

// Sets the size and depth of a resolution and makes the locked, zeroed
// pixel buffer with the record's palette; on failure the timing stops.
bool Ataripuffer(Bildrec* bild, const Atariaufloesung& a, SInt32 modus) {
    bild->Bildbreite = a.breite;
    bild->Bildhoehe = a.hoehe;
    bild->Bildtiefe = a.ebenen;
    if (pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return true;
    Zaehler_stoppen(bild);
    return false;
}

// One screen line of interleaved planes into the chunky row.
void Atarischirmzeile(const UInt8* quelle, UInt8* ziel, const Atariaufloesung& a) {
    if (a.ebenen == 4) Planes4wandeln(quelle, ziel, a.zeile);
    else if (a.ebenen == 2) Planes2wandeln(quelle, ziel, a.zeile);
    else std::memcpy(ziel, quelle, std::size_t(a.zeile));
}

// A whole 32,000-byte screen into the locked pixel buffer.
void Atarischirmsetzen(Bildrec* bild, const UInt8* schirm, const Atariaufloesung& a) {
    for (SInt32 y = 0; y < a.hoehe; ++y)
        Atarischirmzeile(schirm + std::size_t(y) * std::size_t(a.zeile), Zeilenanfang(bild->Bildgworld, y), a);
}

// The end of a reader: the format's name from its program string.
Boolean Atarifertig(Bildrec* bild, SInt16 name, OSType code) {
    Str255 text;
    Stringholen(name, text);
    return pv::raster::Lesenfertig(bild, text, code);
}

// A whole picture of one screen: buffer, pixels, name and code.
Boolean Atarischirmbild(Bildrec* bild, const Atariaufloesung& a, const UInt8* schirm, SInt32 modus, SInt16 name,
                        OSType code) {
    if (!Ataripuffer(bild, a, modus)) return false;
    Atarischirmsetzen(bild, schirm, a);
    return Atarifertig(bild, name, code);
}

// One line of separate planes (plane 0 first, `bpl` bytes each, the top bit
// leftmost) into chunky pixels of `ebenen` bits.
void Atariebenenzeile(const UInt8* zeile, SInt16 ebenen, SInt32 bpl, UInt8* ziel) {
    if (ebenen == 1) {
        std::memcpy(ziel, zeile, std::size_t(bpl));
        return;
    }
    const SInt32 pixel = bpl * 8;
    for (SInt32 x = 0; x < pixel; ++x) {
        const SInt32 i = x >> 3;
        const int bit = 7 - (x & 7);
        UInt32 wert = 0;
        for (int p = 0; p < ebenen; ++p) wert |= UInt32((zeile[std::size_t(p) * std::size_t(bpl) + std::size_t(i)] >> bit) & 1) << p;
        if (ebenen == 4) ziel[x >> 1] |= UInt8(wert << ((x & 1) ? 0 : 4));
        else ziel[x >> 2] |= UInt8(wert << (6 - 2 * (x & 3)));
    }
}

// Degas Elite compression: PackBits over each line's planes one after
// another (a control byte b up to 127: b + 1 literal bytes; from 128: the
// next byte 257 - b times). The stream runs on from line to line; a run is
// cut at the end of the picture, and the data's end ends the picture.
void Degasentpacken(Bildrec* bild, const UInt8* d, SInt32 laenge, const Atariaufloesung& a,
                    Prozentdialogrec* prozent) {
    const SInt32 bpl = a.breite / 8;
    const SInt32 zeilenbytes = bpl * a.ebenen;
    std::vector<UInt8> strom(std::size_t(zeilenbytes) * std::size_t(a.hoehe), 0);
    const SInt64 gesamt = SInt64(strom.size());
    SInt64 n = 0, pos = 34;
    while (n < gesamt && pos < laenge) {
        const UInt8 b = d[pos++];
        if (b <= 127) {
            const SInt64 anzahl = std::min<SInt64>({SInt64(b) + 1, gesamt - n, laenge - pos});
            std::memcpy(&strom[std::size_t(n)], d + pos, std::size_t(anzahl));
            n += anzahl;
            pos += SInt64(b) + 1;
        } else {
            if (pos >= laenge) break;
            const SInt64 anzahl = std::min<SInt64>(257 - b, gesamt - n);
            std::memset(&strom[std::size_t(n)], d[pos++], std::size_t(anzahl));
            n += anzahl;
        }
    }
    for (SInt32 y = 0; y < a.hoehe; ++y) {
        if (prozent && (y + 1) % 40 == 0) ProzentZahlSetzen(prozent, 100 * (y + 1) / a.hoehe);
        Atariebenenzeile(&strom[std::size_t(y) * std::size_t(zeilenbytes)], a.ebenen, bpl,
                         Zeilenanfang(bild->Bildgworld, y));
    }
}

// Tiny's decoded words are in column order: four passes over the word
// columns (p, p + 4, ... for pass p), each column top to bottom over 200
// lines of 80 words. Puts them into screen order.
void Tinyordnen(const std::vector<UInt16>& worte, std::vector<UInt8>& schirm) {
    std::size_t n = 0;
    for (SInt32 p = 0; p < 4; ++p)
        for (SInt32 w = p; w < 80; w += 4)
            for (SInt32 zeile = 0; zeile < 200; ++zeile) {
                const std::size_t ziel = (std::size_t(zeile) * 80 + std::size_t(w)) * 2;
                schirm[ziel] = UInt8(worte[n] >> 8);
                schirm[ziel + 1] = UInt8(worte[n]);
                ++n;
            }
}

// Tiny's two streams (control bytes in [steuer, steuerende), data words in
// [steuerende, wortende)) into the 16,000 screen words; decoding ends after
// the last word or when either stream runs out.
void Tinyentpacken(const UInt8* d, SInt32 steuer, SInt32 steuerende, SInt32 wortende, std::vector<UInt8>& schirm) {
    constexpr SInt32 kWorte = kAtarischirm / 2;
    std::vector<UInt16> worte(kWorte, 0);
    SInt32 s = steuer, w = steuerende, n = 0;
    auto wort = [&](UInt16& v) {
        if (w + 2 > wortende) return false;
        v = UInt16(d[w] << 8 | d[w + 1]);
        w += 2;
        return true;
    };
    bool weiter = true;
    while (weiter && n < kWorte && s < steuerende) {
        const SInt8 x = SInt8(d[s++]);
        SInt32 anzahl = 0;
        bool kopieren = false;
        if (x < 0) {
            anzahl = -x;
            kopieren = true;
        } else if (x <= 1) {
            if (s + 2 > steuerende) break;
            anzahl = d[s] << 8 | d[s + 1];
            s += 2;
            kopieren = x == 1;
        } else {
            anzahl = x;
        }
        UInt16 v = 0;
        if (!kopieren && !wort(v)) break;
        for (SInt32 i = 0; i < anzahl && n < kWorte; ++i) {
            if (kopieren && !wort(v)) {
                weiter = false;
                break;
            }
            worte[std::size_t(n++)] = v;
        }
    }
    Tinyordnen(worte, schirm);
}

// Spectrum 512 bitmap: PackBits with long runs (a control byte b up to 127:
// b + 1 literal bytes; from 128: the next byte 258 - b times) from `pos` to
// `ende`, into the 31,840 bytes.
void Spectrumentpacken(const UInt8* d, SInt32 pos, SInt32 ende, UInt8* bitmap, Prozentdialogrec* prozent) {
    SInt32 n = 0;
    while (n < kSpectrumbitmap && pos < ende) {
        const UInt8 b = d[pos++];
        if (b <= 127) {
            const SInt32 anzahl = std::min<SInt32>({SInt32(b) + 1, kSpectrumbitmap - n, ende - pos});
            std::memcpy(bitmap + n, d + pos, std::size_t(anzahl));
            n += anzahl;
            pos += SInt32(b) + 1;
        } else {
            if (pos >= ende) break;
            const SInt32 anzahl = std::min<SInt32>(258 - b, kSpectrumbitmap - n);
            std::memset(bitmap + n, d[pos++], std::size_t(anzahl));
            n += anzahl;
        }
        if (prozent) ProzentZahlSetzen(prozent, n / 1592);
    }
}

// Spectrum 512 palettes: per line three palettes, each a mask word and one
// ST colour word for every set bit of entries 0 to 14 (bit 0 first); the
// components widened to five bits. Entries without a word stay black.
void Spectrumfarben(const UInt8* d, SInt32 pos, SInt32 ende, UInt16* farben, Prozentdialogrec* prozent) {
    static constexpr UInt16 kFuenfbit[8] = {0, 4, 9, 13, 18, 22, 27, 31};
    auto wort = [&](UInt16& v) {
        if (pos + 2 > ende) return false;
        v = UInt16(d[pos] << 8 | d[pos + 1]);
        pos += 2;
        return true;
    };
    for (SInt32 zeile = 0; zeile < 199; ++zeile) {
        for (SInt32 p = 0; p < 3; ++p) {
            UInt16 maske = 0;
            if (!wort(maske)) return;
            for (SInt32 k = 0; k < 16; ++k) {
                UInt16 f = 0;
                if ((maske >> k) & 1 && k != 15 && !wort(f)) return;
                farben[zeile * 48 + p * 16 + k] = UInt16(kFuenfbit[(f >> 8) & 7] << 10 | kFuenfbit[(f >> 4) & 7] << 5 |
                                                         kFuenfbit[f & 7]);
            }
        }
        if (prozent) ProzentZahlSetzen(prozent, 20 + zeile * 10 / 198);
    }
}

}  // namespace

void Ataripalettelesen(Bildrec* bild, const UInt8* daten) {
    for (int i = 0; i < 16; ++i) {
        const UInt16 w = UInt16(daten[2 * i] << 8 | daten[2 * i + 1]);
        bild->Bildpalette[i] = RGBColor{UInt16((w >> 8) & 7), UInt16((w >> 4) & 7), UInt16(w & 7)};
    }
    Atarifarbenwandeln(bild);
}

void Atarifarbenwandeln(Bildrec* bild) {
    static constexpr UInt16 kStufe[8] = {0, 2, 4, 6, 9, 11, 13, 15};
    for (int i = 0; i < 16; ++i) {
        RGBColor& c = bild->Bildpalette[i];
        c.red = UInt16(kStufe[c.red & 7] * 0x1111);
        c.green = UInt16(kStufe[c.green & 7] * 0x1111);
        c.blue = UInt16(kStufe[c.blue & 7] * 0x1111);
    }
}

void Planes4wandeln(const UInt8* quelle, UInt8* ziel, SInt32 anzahl) {
    for (SInt32 g = 0; g + 8 <= anzahl; g += 8) {
        const UInt8* q = quelle + g;
        for (int j = 0; j < 2; ++j) {
            const UInt8 p0 = q[j], p1 = q[2 + j], p2 = q[4 + j], p3 = q[6 + j];
            for (int k = 0; k < 4; ++k) {
                const int b1 = 7 - 2 * k, b2 = b1 - 1;
                const UInt8 links = UInt8(((p3 >> b1) & 1) << 3 | ((p2 >> b1) & 1) << 2 | ((p1 >> b1) & 1) << 1 |
                                          ((p0 >> b1) & 1));
                const UInt8 rechts = UInt8(((p3 >> b2) & 1) << 3 | ((p2 >> b2) & 1) << 2 | ((p1 >> b2) & 1) << 1 |
                                           ((p0 >> b2) & 1));
                *ziel++ = UInt8(links << 4 | rechts);
            }
        }
    }
}

void Planes2wandeln(const UInt8* quelle, UInt8* ziel, SInt32 anzahl) {
    for (SInt32 g = 0; g + 4 <= anzahl; g += 4) {
        const UInt8* q = quelle + g;
        for (int j = 0; j < 2; ++j) {
            const UInt8 p0 = q[j], p1 = q[2 + j];
            for (int k = 0; k < 2; ++k) {
                UInt8 aus = 0;
                for (int m = 0; m < 4; ++m) {
                    const int bit = 7 - 4 * k - m;
                    aus = UInt8(aus << 2 | ((p1 >> bit) & 1) << 1 | ((p0 >> bit) & 1));
                }
                *ziel++ = aus;
            }
        }
    }
}

void Planes8wandeln(const UInt8* quelle, UInt8* ziel, SInt32 anzahl) {
    for (SInt32 g = 0; g + 16 <= anzahl; g += 16) {
        const UInt8* q = quelle + g;
        for (int j = 0; j < 2; ++j)
            for (int bit = 7; bit >= 0; --bit) {
                UInt8 aus = 0;
                for (int p = 0; p < 8; ++p) aus |= UInt8(((q[2 * p + j] >> bit) & 1) << p);
                *ziel++ = aus;
            }
    }
}

Boolean F_neochromeauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge != kNeochromelaenge) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStrneochromelesen);
    Ataripalettelesen(bild, d + 4);
    return Atarischirmbild(bild, kAtariaufloesungen[0], d + 128, modus, kStrneochrome, FourCC("NeoC"));
}

Boolean F_degasauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 34) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    const UInt8 aufloesung = d[1];
    if (aufloesung > 2) return false;
    const bool komprimiert = d[0] == 128;
    if (!komprimiert && (d[0] != 0 || (laenge != kDegaslaenge && laenge != kDegaselitelaenge))) return false;
    const Atariaufloesung& a = kAtariaufloesungen[aufloesung];
    Zaehler_starten(bild);
    Ataripalettelesen(bild, d + 2);
    if (aufloesung == 2) Einbitpruefen(true, bild->Bildpalette);
    if (komprimiert) {
        Infotitelausgebennr(prozent, kStrdegaslesen);
        Prozentbalkenzeichnen(prozent, true);
    }
    if (!Ataripuffer(bild, a, modus)) return false;
    if (komprimiert) Degasentpacken(bild, d, laenge, a, prozent);
    else Atarischirmsetzen(bild, d + 34, a);
    return Atarifertig(bild, SInt16(kStrdegasniedrig + aufloesung), FourCC("Dega"));
}

Boolean F_picauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    (void)prozent;
    if (!bild || !puffer || laenge != kAtarischirm) return false;
    Zaehler_starten(bild);
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    return Atarischirmbild(bild, kAtariaufloesungen[2], reinterpret_cast<const UInt8*>(puffer), modus,
                           kStrbildschirmkopie, FourCC("PICc"));
}

Boolean Tinyauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 37) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    const UInt8 art = d[0];
    if (art > 5) return false;
    const SInt32 kopf = art >= 3 ? 41 : 37;
    if (laenge < kopf) return false;
    const SInt32 steuer = d[kopf - 4] << 8 | d[kopf - 3];
    const SInt32 worte = d[kopf - 2] << 8 | d[kopf - 1];
    if (SInt64(laenge) != SInt64(kopf) + steuer + 2 * SInt64(worte)) return false;
    const Atariaufloesung& a = kAtariaufloesungen[art % 3];
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStrtinylesen);
    Ataripalettelesen(bild, d + kopf - 36);
    if (art % 3 == 2) Standardfarbpalettesetzen(1, bild->Bildpalette);
    std::vector<UInt8> schirm(kAtarischirm, 0);
    Tinyentpacken(d, kopf, kopf + steuer, laenge, schirm);
    return Atarischirmbild(bild, a, schirm.data(), modus, kStrtiny, FourCC("TINY"));
}

Boolean F_spectrum512auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 12 || laenge == kSpectrumunkomprimiert || laenge > kSpectrumhoechstens)
        return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    if (d[0] != 'S' || d[1] != 'P') return false;
    const UInt32 bitmaplaenge = UInt32(d[4]) << 24 | UInt32(d[5]) << 16 | UInt32(d[6]) << 8 | d[7];
    const UInt32 farblaenge = UInt32(d[8]) << 24 | UInt32(d[9]) << 16 | UInt32(d[10]) << 8 | d[11];
    if (bitmaplaenge < 1 || bitmaplaenge > 32092 || farblaenge < 1 || farblaenge > 17910) return false;
    std::vector<UInt8> bitmap(kSpectrumbitmap, 0);
    std::vector<UInt16> farben(kSpectrumfarben, 0);
    Infotitelausgebennr(prozent, kStrspectrumlesen);
    Prozentbalkenzeichnen(prozent, true);
    Zaehler_starten(bild);
    const SInt32 bitmapende = SInt32(std::min<SInt64>(12 + SInt64(bitmaplaenge), laenge));
    Spectrumentpacken(d, 12, bitmapende, bitmap.data(), prozent);
    Spectrumfarben(d, bitmapende, SInt32(std::min<SInt64>(SInt64(bitmapende) + farblaenge, laenge)), farben.data(),
                   prozent);
    if (!Spectrum512pixelsetzen(bild, bitmap.data(), farben.data(), modus, prozent)) {
        Zaehler_stoppen(bild);
        return false;
    }
    PrvUnlockGWorld(bild->Bildgworld);
    bild->Formatcode = FourCC("Spec");
    Zaehler_stoppen(bild);
    return true;
}

bool Spectrum512pixelsetzen(Bildrec* bild, const UInt8* bitmap, const UInt16* farben, SInt32 modus,
                            Prozentdialogrec* prozent) {
    Str255 zusatz;
    Stringholen(kStrspectrum, bild->Formatname);
    Stringholen(kStrspectrumzusatz, zusatz);
    bild->Formatname.append(zusatz);
    bild->Bildbreite = 320;
    bild->Bildhoehe = 199;
    bild->Bildtiefe = 16;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    for (SInt32 zeile = 0; zeile < 199; ++zeile) {
        UInt8* z = Zeilenanfang(bild->Bildgworld, zeile);
        const UInt16* linie = farben + zeile * 48;
        for (SInt32 i = 0; i < 40; ++i) {
            const std::size_t j = std::size_t(zeile) * 40 + std::size_t(i);
            const UInt8 p0 = bitmap[j], p1 = bitmap[kSpectrumebene + j], p2 = bitmap[2 * kSpectrumebene + j],
                        p3 = bitmap[3 * kSpectrumebene + j];
            for (int bit = 7; bit >= 0; --bit) {
                const SInt32 x = i * 8 + (7 - bit);
                const SInt32 n = ((p0 >> bit) & 1) | ((p1 >> bit) & 1) << 1 | ((p2 >> bit) & 1) << 2 |
                                 ((p3 >> bit) & 1) << 3;
                const SInt32 x1 = (n & 1) ? 10 * n - 5 : 10 * n + 1;
                const SInt32 palette = x >= x1 + 160 ? 2 : x >= x1 ? 1 : 0;
                const UInt16 f = linie[palette * 16 + n];
                z[2 * x] = UInt8(f >> 8);
                z[2 * x + 1] = UInt8(f);
            }
        }
        if (prozent) ProzentZahlSetzen(prozent, 30 + zeile * 70 / 198);
    }
    return true;
}

Boolean F_animatedneochromeauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                                     Prozentdialogrec* prozent) {
    (void)bild, (void)puffer, (void)laenge, (void)datei, (void)modus, (void)prozent;
    return false;
}

Boolean F_imagicauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    (void)bild, (void)puffer, (void)laenge, (void)modus, (void)prozent;
    return false;
}

namespace {
bool G_atariinit = false;
}  // namespace

void Atari_init() {
    if (G_atariinit) return;
    G_atariinit = true;
    Macpaint_init();
}
