// FLI and FLC animations: the header, the frame walk, the sub-chunk
// decoders and the reader, which shows the first frame and hands the whole
// file to the image as its animation data for the player.
//
// A file is a 128-byte header and a series of chunks; a frame chunk (type
// 0xF1FA, 16-byte header) holds sub-chunks of a 32-bit size (counting its
// 6-byte header) and a 16-bit type. The next sub-chunk always starts at the
// previous one's start plus its size.
#include "formats/raster1/FliChunks.h"

#include <algorithm>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/Alerts.h"
#include "foundation/ColourTableContents.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "foundation/UpperCalls.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt32 kFlikopf = 128;
constexpr SInt16 kStrflilesen = 93, kStrfli = 132;
constexpr SInt16 kNotefli16bit = 11;

UInt32 Fliu16(const UInt8* d, SInt64 pos) { return UInt32(d[pos] | d[pos + 1] << 8); }
UInt32 Fliu32(const UInt8* d, SInt64 pos) { return Fliu16(d, pos) | Fliu16(d, pos + 2) << 16; }

// The locked pixel buffer a decoder writes into.
struct Fliflaeche {
    UInt8* basis = nullptr;
    SInt32 zeile = 0;      // row bytes
    SInt32 breite = 0, hoehe = 0;
    SInt32 bytes = 0;      // bytes of a row's pixels
    SInt16 tiefe = 8;
    UInt8* Zeile(SInt32 y) const { return basis + std::size_t(y) * std::size_t(zeile); }
};

// Locks the buffer for one decoder call and describes it.
class Flisperre {
public:
    explicit Flisperre(GWorldPtr gw) : sperre_(gw) {
        f.basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
        f.zeile = PrvGetRowBytes(gw);
        PrvGetGWorldSize(gw, &f.breite, &f.hoehe);
        f.tiefe = PrvGetPixelDepth(gw);
        f.bytes = f.tiefe >= 8 ? f.breite * (f.tiefe / 8) : (f.breite * f.tiefe + 7) / 8;
        if (!f.basis) f.hoehe = 0;
    }
    Fliflaeche f;

private:
    pv::bridges::GWorldLock sperre_;
};

// A 16-bit pixel of the file (b1 first) by the setting "open flh encoding",
// as 0RRRRRGGGGGBBBBB.
UInt16 Flipixel(UInt8 b1, UInt8 b2, SInt32 kodierung) {
    UInt32 r = 0, g = 0, b = 0;
    if (kodierung == 0) {
        const UInt32 v = UInt32(b2) << 8 | b1;
        r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    } else if (kodierung == 1 || kodierung == 2) {
        const UInt32 v = kodierung == 1 ? UInt32(b2) << 8 | b1 : UInt32(b1) << 8 | b2;
        r = v >> 11, g = (v >> 6) & 31, b = v & 31;
    }
    return UInt16(r << 10 | g << 5 | b);
}

void Flipixelsetzen(UInt8* z, SInt32 x, UInt16 p) {
    z[2 * x] = UInt8(p >> 8);
    z[2 * x + 1] = UInt8(p);
}

// Byte runs: per row a packet count byte (not used), then control bytes b
// until the row is full: up to 127 one value b times, from 128 256 - b
// values. With `sechzehn` a value is a 16-bit pixel of two bytes.
bool Flibrun(const UInt8* d, SInt32 ende, SInt32& pos, const Fliflaeche& f, bool sechzehn) {
    const SInt32 kodierung = sechzehn ? pv::prefs::Settings().Openflhencoding : 0;
    const SInt32 groesse = sechzehn ? 2 : 1;
    const SInt32 pixel = sechzehn ? f.breite : f.bytes;
    for (SInt32 y = 0; y < f.hoehe; ++y) {
        if (pos >= ende) return false;
        ++pos;
        UInt8* z = f.Zeile(y);
        for (SInt32 x = 0; x < f.breite;) {
            if (pos >= ende) return false;
            const UInt8 b = d[pos++];
            const SInt32 anzahl = b <= 127 ? b : 256 - b;
            if (b <= 127) {
                if (ende - pos < groesse) return false;
                const UInt8 b1 = d[pos], b2 = sechzehn ? d[pos + 1] : 0;
                pos += groesse;
                const SInt32 bis = std::min(pixel, x + anzahl);
                if (sechzehn) {
                    const UInt16 p = Flipixel(b1, b2, kodierung);
                    for (SInt32 i = x; i < bis; ++i) Flipixelsetzen(z, i, p);
                } else if (bis > x) {
                    std::memset(z + x, b1, std::size_t(bis - x));
                }
            } else {
                const SInt32 da = SInt32(std::min<SInt64>(anzahl, (ende - pos) / groesse));
                const SInt32 bis = std::min(pixel, x + da);
                for (SInt32 i = x; i < bis; ++i) {
                    const UInt8* q = d + pos + SInt64(i - x) * groesse;
                    if (sechzehn) Flipixelsetzen(z, i, Flipixel(q[0], q[1], kodierung));
                    else z[i] = q[0];
                }
                if (da < anzahl) return false;
                pos += anzahl * groesse;
            }
            x += anzahl;
        }
    }
    return true;
}

// Byte line delta: first line and line count, then per line a packet count
// and packets of a column skip and a count b: up to 127 b bytes copied,
// from 128 one byte 256 - b times.
bool Flilc(const UInt8* d, SInt32 ende, SInt32& pos, const Fliflaeche& f) {
    if (ende - pos < 4) return false;
    SInt32 y = SInt16(Fliu16(d, pos));
    const SInt32 zeilen = SInt16(Fliu16(d, pos + 2));
    pos += 4;
    for (SInt32 n = 0; n < zeilen; ++n, ++y) {
        if (pos >= ende) return false;
        const SInt32 pakete = d[pos++];
        UInt8* z = y >= 0 && y < f.hoehe ? f.Zeile(y) : nullptr;
        SInt32 x = 0;
        for (SInt32 p = 0; p < pakete; ++p) {
            if (ende - pos < 2) return false;
            x += d[pos];
            const UInt8 b = d[pos + 1];
            pos += 2;
            if (b <= 127) {
                const SInt32 da = std::min<SInt32>(b, ende - pos);
                if (z && x < f.bytes) std::memcpy(z + x, d + pos, std::size_t(std::min(da, f.bytes - x)));
                if (da < b) return false;
                pos += b;
                x += b;
            } else {
                if (pos >= ende) return false;
                const SInt32 anzahl = 256 - b;
                if (z && x < f.bytes) std::memset(z + x, d[pos], std::size_t(std::min(anzahl, f.bytes - x)));
                ++pos;
                x += anzahl;
            }
        }
    }
    return true;
}

// Word delta: a count of lines with packets; per line words until a packet
// count: 0xC000 set a line skip (-w lines), 0x8000 or 0x4000 alone the
// line's last byte, else the packet count. A packet is a column skip (bytes,
// or pixels with `sechzehn`) and a count b: up to 127 b words copied, from
// 128 one word 256 - b times.
bool Flissdelta(const UInt8* d, SInt32 ende, SInt32& pos, const Fliflaeche& f, bool sechzehn) {
    const SInt32 kodierung = sechzehn ? pv::prefs::Settings().Openflhencoding : 0;
    if (ende - pos < 2) return false;
    SInt32 zeilen = SInt16(Fliu16(d, pos));
    pos += 2;
    SInt64 y = 0;
    // One 16-bit pixel written at column x of row z, cut at the row's end.
    auto wort = [&](UInt8* z, SInt64 x, UInt8 b1, UInt8 b2) {
        if (z && x >= 0 && x < f.breite) Flipixelsetzen(z, SInt32(x), Flipixel(b1, b2, kodierung));
    };
    while (zeilen > 0) {
        SInt32 pakete = -1;
        while (pakete < 0) {
            if (ende - pos < 2) return false;
            const UInt32 w = Fliu16(d, pos);
            pos += 2;
            if ((w & 0xC000) == 0xC000) {
                y += 0x10000 - SInt64(w);
            } else if (w & 0xC000) {
                if (y >= 0 && y < f.hoehe && f.bytes > 0) f.Zeile(SInt32(y))[f.bytes - 1] = UInt8(w);
            } else {
                pakete = SInt32(w);
            }
        }
        --zeilen;
        UInt8* z = y >= 0 && y < f.hoehe ? f.Zeile(SInt32(y)) : nullptr;
        SInt64 x = 0;
        for (SInt32 p = 0; p < pakete; ++p) {
            if (ende - pos < 2) return false;
            x += d[pos];
            const UInt8 b = d[pos + 1];
            pos += 2;
            if (b <= 127 && !sechzehn) {
                // Literal words of bytes: one copy, cut at the row's end.
                const SInt64 n = std::min<SInt64>(2 * SInt64(b), (ende - pos) & ~SInt64(1));
                if (z && x < f.bytes && x + n > 0) {
                    const SInt64 von = std::max<SInt64>(x, 0), bis = std::min<SInt64>(x + n, f.bytes);
                    std::memcpy(z + von, d + pos + (von - x), std::size_t(bis - von));
                }
                if (n < 2 * SInt64(b)) return false;
                pos += SInt32(n);
                x += n;
            } else if (b <= 127) {
                for (SInt32 i = 0; i < b; ++i, ++x) {
                    if (ende - pos < 2) return false;
                    wort(z, x, d[pos], d[pos + 1]);
                    pos += 2;
                }
            } else {
                if (ende - pos < 2) return false;
                const UInt8 b1 = d[pos], b2 = d[pos + 1];
                pos += 2;
                if (sechzehn) {
                    for (SInt32 i = 0; i < 256 - b; ++i, ++x) wort(z, x, b1, b2);
                } else {
                    // One word repeated over the bytes, cut at the row's end.
                    const SInt64 n = 2 * SInt64(256 - b);
                    if (z)
                        for (SInt64 i = std::max<SInt64>(x, 0), bis = std::min<SInt64>(x + n, f.bytes); i < bis; ++i)
                            z[i] = ((i - x) & 1) ? b2 : b1;
                    x += n;
                }
            }
        }
        ++y;
    }
    return true;
}

// The uncompressed frame: rows of the row's pixel bytes one after another
// (16-bit pixels converted); `pos` is not moved.
bool Flikopie(const UInt8* d, SInt32 ende, SInt32 pos, const Fliflaeche& f) {
    const bool sechzehn = f.tiefe == 16;
    const SInt32 kodierung = sechzehn ? pv::prefs::Settings().Openflhencoding : 0;
    SInt64 q = pos;
    for (SInt32 y = 0; y < f.hoehe; ++y) {
        UInt8* z = f.Zeile(y);
        const SInt64 n = std::min<SInt64>(f.bytes, ende - q);
        if (n <= 0) return false;
        if (sechzehn) {
            for (SInt64 x = 0; 2 * x + 1 < n; ++x)
                Flipixelsetzen(z, SInt32(x), Flipixel(d[q + 2 * x], d[q + 2 * x + 1], kodierung));
        } else {
            std::memcpy(z, d + q, std::size_t(n));
        }
        if (n < f.bytes) return false;
        q += f.bytes;
    }
    return true;
}

// Runs a decoder on the locked buffer; false without data or buffer, or
// when the buffer is not of the depth asked for (0: any).
template <typename Dekodierer>
Boolean Fliaufpuffer(const UInt8* daten, GWorldPtr puffer, SInt16 tiefe, Dekodierer dekodieren) {
    if (!daten || !puffer) return false;
    Flisperre s(puffer);
    if (tiefe && s.f.tiefe != tiefe) return false;
    return dekodieren(s.f);
}

// A colour sub-chunk; `sechsbit` widens 6-bit components.
bool Flifarben(const UInt8* d, SInt32 ende, SInt32& pos, GWorldPtr puffer, RGBColor* palette, CTabHandle& tabelle,
               bool sechsbit) {
    if (ende - pos < 2 || !palette) return false;
    const SInt32 pakete = SInt16(Fliu16(d, pos));
    pos += 2;
    bool ok = true;
    SInt32 index = 0;
    for (SInt32 p = 0; p < pakete && ok; ++p) {
        if (ende - pos < 2) {
            ok = false;
            break;
        }
        index += d[pos];
        const SInt32 anzahl = d[pos + 1] ? d[pos + 1] : 256;
        pos += 2;
        for (SInt32 i = 0; i < anzahl; ++i, ++index) {
            if (ende - pos < 3) {
                ok = false;
                break;
            }
            UInt8 r = d[pos], g = d[pos + 1], b = d[pos + 2];
            pos += 3;
            if (sechsbit) {
                auto breit = [](UInt8 v) { return UInt8((v & 63) * 4 + (v & 63) / 16); };
                r = breit(r), g = breit(g), b = breit(b);
            }
            if (index >= 0 && index <= 255) Rgb8bitsetzen(palette[index], r, g, b);
        }
    }
    const SInt16 tiefe = puffer ? PrvGetPixelDepth(puffer) : 0;
    if (pakete >= 1 && tiefe >= 1 && tiefe <= 8) {
        Ctabinhaltsetzen(tabelle, tiefe, palette, true);
        PixMapHandle pm = GetGWorldPixMap(puffer);
        if (pm && *pm) {
            CTabHandle eigene = (*pm)->pmTable;
            if (Ctabinhaltsetzen(eigene, tiefe, palette, true) == noErr) (*pm)->pmTable = eigene;
        }
    }
    return ok;
}

// One sub-chunk of type `typ` with its data in [pos, ende).
bool Flisubchunk(UInt16 typ, const UInt8* d, SInt32 ende, SInt32 pos, GWorldPtr puffer, RGBColor* palette,
                 CTabHandle& tabelle, bool leser) {
    switch (typ) {
        case 4: return Palettesetzen256(d, ende, pos, puffer, palette, tabelle);
        case 7: return Ss2auspacken(nullptr, d, ende, pos, puffer);
        case 11: return Palettesetzen64(d, ende, pos, puffer, palette, tabelle);
        case 12: return Lcauspacken(nullptr, d, ende, pos, puffer);
        case 13: Blackauspacken(nullptr, puffer); return true;
        case 15: return Brunauspacken(nullptr, d, ende, pos, puffer);
        case 16: return Copyauspacken(nullptr, d, ende, pos, puffer);
        case 18: if (!leser) Pstampauspacken(nullptr, puffer); return true;
        case 25: return Brun16auspacken(nullptr, d, ende, pos, puffer);
        case 27: return leser || Ss2_16_auspacken(nullptr, d, ende, pos, puffer);
        default: return true;
    }
}

bool G_fliinit = false;

}  // namespace

Boolean Palettesetzen64(const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer, RGBColor* palette,
                        CTabHandle& farbtabelle) {
    return daten && Flifarben(daten, ende, pos, puffer, palette, farbtabelle, true);
}

Boolean Palettesetzen256(const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer, RGBColor* palette,
                         CTabHandle& farbtabelle) {
    return daten && Flifarben(daten, ende, pos, puffer, palette, farbtabelle, false);
}

Boolean Brunauspacken(Bildrec*, const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer) {
    return Fliaufpuffer(daten, puffer, 0, [&](const Fliflaeche& f) { return Flibrun(daten, ende, pos, f, false); });
}

Boolean Brun16auspacken(Bildrec*, const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer) {
    return Fliaufpuffer(daten, puffer, 16, [&](const Fliflaeche& f) { return Flibrun(daten, ende, pos, f, true); });
}

Boolean Lcauspacken(Bildrec*, const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer) {
    return Fliaufpuffer(daten, puffer, 0, [&](const Fliflaeche& f) { return Flilc(daten, ende, pos, f); });
}

Boolean Ss2auspacken(Bildrec*, const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer) {
    return Fliaufpuffer(daten, puffer, 0, [&](const Fliflaeche& f) { return Flissdelta(daten, ende, pos, f, false); });
}

Boolean Ss2_16_auspacken(Bildrec*, const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer) {
    return Fliaufpuffer(daten, puffer, 16, [&](const Fliflaeche& f) { return Flissdelta(daten, ende, pos, f, true); });
}

Boolean Copyauspacken(Bildrec*, const UInt8* daten, SInt32 ende, SInt32& pos, GWorldPtr puffer) {
    return Fliaufpuffer(daten, puffer, 0, [&](const Fliflaeche& f) { return Flikopie(daten, ende, pos, f); });
}

void Blackauspacken(Bildrec* bild, GWorldPtr puffer) {
    (void)bild;
    if (!puffer) return;
    pv::bridges::GWorldLock sperre(puffer);
    if (Ptr basis = PrvGetBaseAddr(puffer)) std::memset(basis, 0, std::size_t(PrvGetGWorldByteCount(puffer)));
}

void Pstampauspacken(Bildrec* bild, GWorldPtr puffer) { (void)bild, (void)puffer; }

void Fli_init() {
    if (G_fliinit) return;
    G_fliinit = true;
    Macpaint_init();
}

namespace pv::fli {

bool Kopflesen(const UInt8* daten, SInt32 laenge, Flikopf& kopf) {
    if (!daten || laenge < kFlikopf) return false;
    kopf.magie = UInt16(Fliu16(daten, 4));
    if (kopf.magie != kFli && kopf.magie != kFlc && kopf.magie != kFlctiefe) return false;
    kopf.frames = SInt16(Fliu16(daten, 6));
    kopf.breite = SInt16(Fliu16(daten, 8));
    kopf.hoehe = SInt16(Fliu16(daten, 10));
    const SInt32 tiefe = SInt16(Fliu16(daten, 12));
    kopf.tiefe = 8;
    if (kopf.magie == kFlctiefe) {
        // 15-bit pixels go into the 16-bit buffer like 16-bit ones.
        if (tiefe != 8 && tiefe != 15 && tiefe != 16) return false;
        kopf.tiefe = SInt16(tiefe == 8 ? 8 : 16);
    }
    const SInt64 tempo = SInt32(Fliu32(daten, 16));
    const SInt64 ms = kopf.magie == kFli ? tempo * 1000 / 70 : tempo;
    kopf.verzoegerung = ms <= 0 ? 125 : SInt32(std::min<SInt64>(ms, 0x7FFFFFFF));
    kopf.erstesframe = kopf.magie == kFlc ? SInt32(Fliu32(daten, 80)) : kFlikopf;
    // Writers that leave the offset unset put the first frame after the header.
    if (kopf.erstesframe == 0) kopf.erstesframe = kFlikopf;
    return kopf.breite > 0 && kopf.hoehe > 0;
}

bool Framedekodieren(const UInt8* daten, SInt32 laenge, SInt32& pos, GWorldPtr puffer, RGBColor* palette,
                     CTabHandle& farbtabelle, bool leser) {
    if (!daten || !puffer) return false;
    while (pos >= 0 && SInt64(pos) + 6 <= laenge) {
        const SInt64 anfang = pos;
        const SInt64 groesse = Fliu32(daten, anfang);
        const UInt16 typ = UInt16(Fliu16(daten, anfang + 4));
        if (groesse < 6) return false;
        pos = SInt32(std::min<SInt64>(anfang + groesse, laenge));
        if (typ != kFramechunk) continue;
        if (anfang + 16 > laenge) return false;
        const SInt32 ende = pos;
        const SInt32 anzahl = SInt16(Fliu16(daten, anfang + 6));
        bool ok = true;
        SInt64 teil = anfang + 16;
        for (SInt32 i = 0; i < anzahl; ++i) {
            if (teil + 6 > ende) {
                ok = false;
                break;
            }
            const SInt64 teilgroesse = Fliu32(daten, teil);
            const UInt16 teiltyp = UInt16(Fliu16(daten, teil + 4));
            if (teilgroesse < 6) {
                ok = false;
                break;
            }
            const SInt32 teilende = SInt32(std::min<SInt64>(teil + teilgroesse, ende));
            if (!Flisubchunk(teiltyp, daten, teilende, SInt32(teil + 6), puffer, palette, farbtabelle, leser))
                ok = false;
            teil += teilgroesse;
        }
        return ok;
    }
    return false;
}

bool Frameueberspringen(const UInt8* daten, SInt32 laenge, SInt32& pos) {
    if (!daten) return false;
    while (pos >= 0 && SInt64(pos) + 6 <= laenge) {
        const SInt64 groesse = Fliu32(daten, pos);
        const UInt16 typ = UInt16(Fliu16(daten, pos + 4));
        if (groesse < 6) return false;
        pos = SInt32(std::min<SInt64>(SInt64(pos) + groesse, laenge));
        if (typ == kFramechunk) return true;
    }
    return false;
}

}  // namespace pv::fli

Boolean F_fliauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                       Prozentdialogrec* prozent) {
    if (!bild || !puffer) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    pv::fli::Flikopf kopf;
    if (!pv::fli::Kopflesen(d, laenge, kopf)) return false;
    // The first chunk must be a frame with sub-chunks.
    const SInt64 erstes = kopf.erstesframe;
    if (erstes < kFlikopf || erstes + 16 > laenge) return false;
    if (Fliu16(d, erstes + 4) != pv::fli::kFramechunk || SInt16(Fliu16(d, erstes + 6)) < 1) return false;

    bild->Filmframeanzahl = kopf.frames + 1;
    Infotitelausgebennr(prozent, kStrflilesen);
    if (kopf.magie == pv::fli::kFlctiefe) pv::services::Notealrtausfuehren(kNotefli16bit, dateiname.data, modus);
    bild->Bildbreite = kopf.breite;
    bild->Bildhoehe = kopf.hoehe;
    bild->Bildtiefe = kopf.tiefe;
    if (kopf.tiefe <= 8) Standardfarbpalettesetzen(kopf.tiefe, bild->Bildpalette);
    // The first frame gives the picture: its byte runs give at most 127
    // pixels for two bytes (64 pixels' bytes a byte, however large a frame
    // cleared to black is). A frame far larger than that is damage, refused
    // before the buffer is made.
    const SInt64 framebytes = std::min<SInt64>(laenge, erstes + SInt64(Fliu32(d, erstes))) - erstes;
    if (!pv::raster::Datenreichen(SInt64(kopf.breite) * (kopf.tiefe / 8), kopf.hoehe, framebytes * 64, modus))
        return false;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    PrvEraseWhiteGWorld(bild->Bildgworld);

    Zaehler_starten(bild);
    SInt32 pos = SInt32(erstes);
    // The first frame cut off or damaged, or the file shorter than its
    // header says (frames missing): reported once the film is made.
    const bool beschaedigt =
        !pv::fli::Framedekodieren(d, laenge, pos, bild->Bildgworld, bild->Bildpalette, bild->Bildfarbtabelle, true) ||
        SInt64(Fliu32(d, 0)) > laenge || erstes + SInt64(Fliu32(d, erstes)) > laenge;
    Zaehler_stoppen(bild);
    PrvUnlockGWorld(bild->Bildgworld);

    // The whole file goes to the image for the player; the caller's block is
    // freed here and its variable cleared.
    Handle film = nullptr;
    if (PtrToHand(puffer, &film, laenge) != noErr || !film) {
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        pv::raster::Bildpufferverwerfen(bild);
        return false;
    }
    DisposePtr(puffer);
    puffer = nullptr;
    bild->Filmzusatzhandle = film;
    bild->Filmtyp = FourCC("FLI ");
    bild->Filmverzoegerung = kopf.verzoegerung;
    Stringholen(kStrfli, bild->Formatname);
    bild->Formatcode = FourCC("FLI ");
    pv::raster::Vollstaendigkeitmelden(beschaedigt, modus);
    return true;
}
