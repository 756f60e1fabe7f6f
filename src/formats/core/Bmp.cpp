// The BMP reader: Windows and OS/2 device-independent bitmaps (file header,
// one of the core, info or larger headers, an optional colour table and the
// pixel rows) read from the whole file in memory, and the row decoders it
// shares with the readers of formats that embed such bitmaps.
//
// Every number of the file is hostile. The header must lie wholly inside the
// data; depth, compression and size are checked before anything is
// allocated (the pixel ceiling of the image decoders); every source byte is
// read only after its position was checked against the data's end; runs of
// the run-length codes never leave their row. Rows missing at the end of a
// file come out black, and the user is told once.

#include "formats/core/Bmp.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "formats/core/CoreReaders.h"
#include "formats/core/Pixmaputil.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "windows/Bildrec.h"

namespace {

// Program strings and messages.
constexpr SInt16 kStrformatbmp = 106;
constexpr SInt16 kStrlesetitel = 207;
constexpr SInt16 kStrrle4 = 225;
constexpr SInt16 kStrrle8 = 226;
constexpr SInt16 kStrjpegvariante = 561;
constexpr SInt16 kStrformatbum = 732;
constexpr SInt16 kStrformatpix = 1140;
constexpr SInt16 kMeldungzeilenfehlen = 107;  // string list 400: rows missing from "#"

// The first two bytes: "BM", or "BA" for an OS/2 bitmap array.
constexpr UInt32 kMagiebm = 0x424D;
constexpr UInt32 kMagieba = 0x4241;

// The compression field.
constexpr UInt32 kKeinekompression = 0;
constexpr UInt32 kLauflaenge8 = 1;
constexpr UInt32 kLauflaenge4 = 2;
constexpr UInt32 kBitfelder = 3;
constexpr UInt32 kAlphabitfelder = 6;  // bit fields with an alpha mask

// The JPEG variant: its header size, the mark in the compression field, and
// the resource whose bytes (whole marker segments) go in front of the first
// Huffman table or scan of the stream.
constexpr UInt32 kJpegkopfgroesse = 68;
constexpr UInt32 kJpegmarke = FourCC("JPEG");
constexpr ResType kJpegresourcetyp = FourCC("JPEG");
constexpr ResID kJpegresourceid = 128;
constexpr Size kJpegresourcelaenge = 134;

// Block size after which consumed input is given back (see Rueckgabe).
constexpr SInt64 kRueckgabeschritt = SInt64(4) << 20;

// ---- Reading the file

// Little-endian numbers at absolute positions of the file; a byte outside
// the file reads as 0. The header parser checks that its structures lie
// inside the file before it reads them; the zero only keeps a field that a
// short header does not have at 0.
struct Datei {
    const UInt8* daten;
    SInt64 laenge;

    UInt32 U8(SInt64 o) const { return o >= 0 && o < laenge ? daten[o] : 0; }
    UInt32 U16(SInt64 o) const { return U8(o) | (U8(o + 1) << 8); }
    UInt32 U32(SInt64 o) const { return U16(o) | (U16(o + 2) << 16); }
    UInt32 U16be(SInt64 o) const { return (U8(o) << 8) | U8(o + 1); }
    UInt32 U32be(SInt64 o) const { return (U16be(o) << 16) | U16be(o + 2); }
    bool Enthaelt(SInt64 o, SInt64 n) const { return o >= 0 && n >= 0 && o <= laenge && n <= laenge - o; }
};

// ---- Writing rows

// The pixel buffer rows in the order the file stores them: the first row of
// the data is the bottom row, unless the file is stored top-down.
struct Ziel {
    UInt8* basis;
    SInt32 zeilenbytes;
    SInt32 hoehe;
    bool obenzuerst;

    UInt8* Zeile(SInt64 dateizeile) const {
        const SInt64 r = obenzuerst ? dateizeile : hoehe - 1 - dateizeile;
        return basis + r * zeilenbytes;
    }
};

inline void Pixel32(UInt8* p, UInt32 a, UInt32 r, UInt32 g, UInt32 b) {
    p[0] = UInt8(a);
    p[1] = UInt8(r);
    p[2] = UInt8(g);
    p[3] = UInt8(b);
}

// Progress by rows: at most one update per percent.
class Zeilenfortschritt {
public:
    Zeilenfortschritt(Prozentdialogrec* prozent, bool zeigen, SInt64 hoehe)
        : prozent_(zeigen ? prozent : nullptr), hoehe_(hoehe > 0 ? hoehe : 1) {}
    void Zeile(SInt64 zeile) {
        if (!prozent_) return;
        const SInt32 p = SInt32(std::clamp<SInt64>(zeile * 100 / hoehe_, 0, 100));
        if (p == letzter_) return;
        letzter_ = p;
        ProzentZahlSetzen(prozent_, p);
    }

private:
    Prozentdialogrec* prozent_;
    SInt64 hoehe_;
    SInt32 letzter_ = -1;
};

// Giving consumed input back while rows are decoded. The reader's input is
// the open routine's copy of the whole file; once a reader has returned true
// nothing reads that block again (the open routine only frees it), and a
// reader that fails must leave it intact for the next reader tried. So the
// reader arms this only at its point of no return: the header is valid, the
// pixel buffer exists and the file holds every row that will be read, so
// nothing can fail any more. From then on, every few MiB of decoded rows are
// handed back to the system: those bytes of the input read as zero
// afterwards. This keeps a large file and its decoded image from both being
// resident in full. The memory layer acts only on page-backed blocks it made
// itself; for any other pointer (a bitmap inside another format's data, a
// caller's own array) the call does nothing.
class Rueckgabe {
public:
    Rueckgabe(Ptr block, SInt64 ab, bool aktiv) : block_(block), bis_(ab), aktiv_(aktiv) {}
    void Verbraucht(SInt64 ende) {
        if (!aktiv_ || ende - bis_ < kRueckgabeschritt) return;
        pv::memory::DiscardPtrRange(block_, Size(bis_), Size(ende - bis_));
        bis_ = ende;
    }

private:
    Ptr block_;
    SInt64 bis_;
    bool aktiv_;
};

// ---- Uncompressed rows
//
// Each decoder reads file row i from datenoffset + i * quellzeile and writes
// `breite` pixels; a pixel whose bytes are not all before `ende` is zero.
// The result is false when any row was cut short.

struct Zeilenquelle {
    const UInt8* daten;
    SInt64 ende;  // bytes [0, ende) may be read
    SInt64 datenoffset;
    SInt64 quellzeile;  // bytes per source row
};

// Bytes of file row i that lie before the end (0 to `gewollt`).
SInt64 Vorhanden(const Zeilenquelle& q, SInt64 i, SInt64 gewollt) {
    const SInt64 start = q.datenoffset + i * q.quellzeile;
    if (start >= q.ende) return 0;
    return std::min(gewollt, q.ende - start);
}

// Indexed rows: the row's whole bytes are copied.
bool Indexzeilen(const Zeilenquelle& q, const Ziel& z, SInt32 hoehe, SInt32 zeilenbytesmin, Zeilenfortschritt& fs,
                 Rueckgabe& rg) {
    bool vollstaendig = true;
    for (SInt64 i = 0; i < hoehe; ++i) {
        UInt8* ziel = z.Zeile(i);
        const SInt64 n = Vorhanden(q, i, zeilenbytesmin);
        if (n > 0) std::memcpy(ziel, q.daten + q.datenoffset + i * q.quellzeile, std::size_t(n));
        if (n < zeilenbytesmin) {
            std::memset(ziel + n, 0, std::size_t(zeilenbytesmin - n));
            vollstaendig = false;
        }
        fs.Zeile(i);
        rg.Verbraucht(q.datenoffset + (i + 1) * q.quellzeile);
    }
    return vollstaendig;
}

// Rows of `bytes`-byte pixels through `umsetzen(source, target)`.
template <int bytes, typename F>
bool Direktzeilen(const Zeilenquelle& q, const Ziel& z, SInt32 breite, SInt32 hoehe, Zeilenfortschritt& fs,
                  Rueckgabe& rg, F umsetzen) {
    bool vollstaendig = true;
    for (SInt64 i = 0; i < hoehe; ++i) {
        UInt8* ziel = z.Zeile(i);
        const SInt64 n = Vorhanden(q, i, SInt64(breite) * bytes);
        const SInt64 ganze = n / bytes;
        const UInt8* quelle = q.daten + q.datenoffset + i * q.quellzeile;
        for (SInt64 x = 0; x < ganze; ++x) umsetzen(quelle + x * bytes, ziel + x * 4);
        if (ganze < breite) {
            std::memset(ziel + ganze * 4, 0, std::size_t((breite - ganze) * 4));
            vollstaendig = false;
        }
        fs.Zeile(i);
        rg.Verbraucht(q.datenoffset + (i + 1) * q.quellzeile);
    }
    return vollstaendig;
}

// Bytes of a 24-bit source row: three per pixel, padded to a multiple of 4.
inline SInt64 Vierundzwanzigbitzeile(SInt64 breite) { return (breite * 3 + 3) / 4 * 4; }

// A 5-bit value widened to 8 bits.
inline UInt32 Fuenfbit(UInt32 v) { return (v << 3) | (v >> 2); }

// The fixed 16-bit layouts of the setting "open bmp 1516 bit".
enum class Layout16 { k555, k565 };

Layout16 Layoutwahl(SInt32 bitspropixel, UInt32 kompression) {
    const SInt32 einstellung = pv::prefs::Settings().Openbmp1516bit;
    if (einstellung == 1) return Layout16::k555;
    if (einstellung == 2) return Layout16::k565;
    return bitspropixel == 16 && kompression == kBitfelder ? Layout16::k565 : Layout16::k555;
}

// One 16-bit pixel in a fixed layout; the 5-6-5 layout is read with five
// bits of green, as the setting describes it.
inline void Pixel16(const UInt8* s, UInt8* d, Layout16 layout) {
    const UInt32 v = UInt32(s[0]) | (UInt32(s[1]) << 8);
    if (layout == Layout16::k555)
        Pixel32(d, 0, Fuenfbit((v >> 10) & 31), Fuenfbit((v >> 5) & 31), Fuenfbit(v & 31));
    else
        Pixel32(d, 0, Fuenfbit(v >> 11), Fuenfbit((v >> 6) & 31), Fuenfbit(v & 31));
}

// A bit-field mask of the file: where the component lies and how wide it is.
struct Bitfeld {
    UInt32 verschiebung = 0;
    UInt32 breite = 0;

    // A value of `breite` bits widened (or cut) to 8 bits by repeating its
    // bit pattern, so that all ones give 255.
    UInt32 Achtbit(UInt32 pixel) const {
        if (breite == 0) return 0;
        const UInt32 v = (pixel >> verschiebung) & ((UInt32(1) << breite) - 1);
        if (breite >= 8) return v >> (breite - 8);
        UInt32 ergebnis = 0;
        for (int gefuellt = 0; gefuellt < 8; gefuellt += int(breite)) {
            const int schieben = 8 - gefuellt - int(breite);
            ergebnis |= schieben >= 0 ? v << schieben : v >> -schieben;
        }
        return ergebnis & 255;
    }
};

// A mask's one bits above its trailing zero bits (the counts the fixed
// 16-bit layouts are recognised by).
UInt32 Einsbits(UInt32 maske) {
    if (maske == 0) return 0;
    return UInt32(std::countr_one(maske >> std::countr_zero(maske)));
}

// True and the fields when the masks describe a pixel of `bits` bits: red, green and
// blue present, each a run of adjacent bits, none overlapping, alpha absent
// or likewise.
bool Bitfelder(const UInt32 masken[4], Bitfeld felder[4], int bits) {
    UInt32 belegt = 0;
    for (int k = 0; k < 4; ++k) {
        const UInt32 m = masken[k];
        if (m == 0) {
            if (k < 3) return false;
            felder[k] = Bitfeld{};
            continue;
        }
        if ((bits == 16 && m > 0xFFFF) || (m & belegt)) return false;
        const UInt32 schieben = UInt32(std::countr_zero(m));
        const UInt32 breite = Einsbits(m);
        if (breite >= 32) return false;
        if ((m >> schieben) != (UInt32(1) << breite) - 1) return false;  // not one run of bits
        belegt |= m;
        felder[k] = Bitfeld{schieben, breite};
    }
    return true;
}

// ---- Run-length rows

// Writes pixel values (8 bits, or 4-bit nibbles) into the rows; positions
// outside the row or above the top row are skipped.
struct Lauflaengenziel {
    UInt8* basis;
    SInt32 zeilenbytes;
    SInt32 hoehe;
    bool obenzuerst;
    bool nibbles;

    SInt64 Zeilenpixel() const { return nibbles ? SInt64(zeilenbytes) * 2 : zeilenbytes; }
    void Setzen(SInt64 zeile, SInt64 x, UInt8 wert) const {
        if (zeile < 0 || zeile >= hoehe || x < 0 || x >= Zeilenpixel()) return;
        UInt8* z = basis + (obenzuerst ? zeile : hoehe - 1 - zeile) * SInt64(zeilenbytes);
        if (!nibbles) {
            z[x] = wert;
        } else if (x % 2 == 0) {
            z[x / 2] = UInt8((z[x / 2] & 0x0F) | (wert << 4));
        } else {
            z[x / 2] = UInt8((z[x / 2] & 0xF0) | (wert & 0x0F));
        }
    }
};

// Decodes the codes from `pos` until the end-of-bitmap code, the rows run
// above the top row, or the data ends. Every step consumes at least two
// bytes, so it ends on any input.
void Lauflaengendekodieren(const UInt8* daten, SInt64 datenende, SInt32& pos, const Lauflaengenziel& z,
                           Zeilenfortschritt& fs) {
    SInt64 p = pos;
    SInt64 zeile = 0, x = 0;
    // Positions beyond the row are clamped: nothing is written there, and the
    // counters cannot overflow on long inputs.
    const SInt64 xgrenze = z.Zeilenpixel();
    auto vor = [&](SInt64 n) { x = std::min(x + n, xgrenze); };
    fs.Zeile(0);
    while (zeile < z.hoehe && p + 2 <= datenende) {
        const UInt8 n = daten[p], c = daten[p + 1];
        p += 2;
        if (n > 0) {
            for (SInt64 i = 0; i < n && x + i < xgrenze; ++i) {
                const UInt8 wert = z.nibbles ? UInt8(i % 2 == 0 ? c >> 4 : c & 0x0F) : c;
                z.Setzen(zeile, x + i, wert);
            }
            vor(n);
            continue;
        }
        if (c == 0) {  // end of line
            ++zeile;
            x = 0;
            fs.Zeile(zeile);
        } else if (c == 1) {  // end of bitmap
            break;
        } else if (c == 2) {  // delta
            if (p + 2 > datenende) {
                p = datenende;
                break;
            }
            vor(daten[p]);
            zeile = std::min<SInt64>(zeile + daten[p + 1], z.hoehe);
            p += 2;
        } else {  // literal block of c pixels, padded to an even number of bytes
            const SInt64 bytes = z.nibbles ? (SInt64(c) + 1) / 2 : c;
            const SInt64 da = std::min(bytes, datenende - p);
            for (SInt64 i = 0; i < c && x + i < xgrenze; ++i) {
                const SInt64 b = z.nibbles ? i / 2 : i;
                if (b >= da) break;
                const UInt8 wert =
                    z.nibbles ? UInt8(i % 2 == 0 ? daten[p + b] >> 4 : daten[p + b] & 0x0F) : daten[p + b];
                z.Setzen(zeile, x + i, wert);
            }
            vor(c);
            p += bytes + (bytes % 2);
            if (p > datenende) p = datenende;
        }
    }
    pos = SInt32(std::min<SInt64>(p, datenende));
}

void Lauflaenge(Bildrec* bild, const char* puffer, SInt32& pos, Ptr pixeldaten, SInt32 datenende, SInt32 byteanzahl,
                SInt32 zeilenbytes, SInt32 hoehe, bool obenzuerst, bool nibbles, bool quiet,
                Prozentdialogrec* prozent) {
    if (!pixeldaten || byteanzahl < 0 || zeilenbytes <= 0 || hoehe <= 0) return;
    std::memset(pixeldaten, 0, std::size_t(byteanzahl));
    // Only the rows the pixel data holds are written.
    const SInt32 zeilen = std::min<SInt32>(hoehe, byteanzahl / zeilenbytes);
    Zeilenfortschritt fs(prozent, !quiet, zeilen);
    if (puffer && pos >= 0 && zeilen > 0) {
        const Lauflaengenziel z{reinterpret_cast<UInt8*>(pixeldaten), zeilenbytes, zeilen, obenzuerst, nibbles};
        Lauflaengendekodieren(reinterpret_cast<const UInt8*>(puffer), datenende, pos, z, fs);
    }
    if (bild) {
        Str255 variante;
        Stringholen(nibbles ? kStrrle4 : kStrrle8, variante);
        bild->Formatname.append(variante);
    }
}

// ---- The JPEG variant

Boolean Jpegvariante(Bildrec* bild, Ptr puffer, SInt32 laenge, const Datei& f, SInt64 basis, bool quiet, SInt32 modus,
                     Prozentdialogrec* prozent) {
    const SInt64 info = basis + 14;
    bild->Bildbreite = SInt32(f.U32(info + 4));
    bild->Bildhoehe = SInt32(f.U32(info + 8));
    bild->Bildtiefe = SInt16(f.U16(info + 14));
    if (f.U32be(info + 16) != kJpegmarke) return false;
    const SInt64 start = SInt16(f.U16(basis + 10));
    if (start < 0 || start >= laenge) return false;

    // Where the first Huffman table or scan begins, walking the segments.
    SInt64 einfuegen = -1;
    for (SInt64 p = start; p + 2 <= laenge;) {
        if (f.U8(p) != 0xFF) break;
        const UInt32 marke = f.U8(p + 1);
        if (marke == 0xC4 || marke == 0xDA) {
            einfuegen = p;
            break;
        }
        if (marke == 0xD8 || marke == 0xD9) {
            p += 2;
        } else {
            if (p + 4 > laenge) break;
            p += 2 + f.U16be(p + 2);
        }
    }

    Handle zusatz = einfuegen >= 0 ? GetResource(kJpegresourcetyp, kJpegresourceid) : nullptr;
    const Size zusatzlaenge =
        zusatz && *zusatz && GetHandleSize(zusatz) == kJpegresourcelaenge ? kJpegresourcelaenge : 0;
    const SInt64 strom = laenge - start;
    // The stream with the inserted segments, followed by the zero bytes every
    // reader's input carries.
    Ptr block = NewPtrClear(Size(strom + zusatzlaenge + 8192));
    if (!block) return false;
    if (zusatzlaenge > 0) {
        const SInt64 vorn = einfuegen - start;
        std::memcpy(block, puffer + start, std::size_t(vorn));
        std::memcpy(block + vorn, *zusatz, std::size_t(zusatzlaenge));
        std::memcpy(block + vorn + zusatzlaenge, puffer + einfuegen, std::size_t(laenge - einfuegen));
    } else {
        std::memcpy(block, puffer + start, std::size_t(strom));
    }
    const FSSpec keinedatei{};
    const Boolean ok = Jfifauspacken(bild, block, SInt32(strom + zusatzlaenge), keinedatei, FourCC("JPEG"), !quiet,
                                     false, 0, modus, prozent, false, 0, 0);
    DisposePtr(block);
    if (ok) {
        Stringholen(kStrjpegvariante, bild->Formatname);
        bild->Formatcode = FourCC("PORS");
    }
    return ok;
}

bool Kopfgroessegueltig(UInt32 groesse) {
    switch (groesse) {
        case 12:   // OS/2 1.x
        case 16:   // OS/2 2.x, its first fields only
        case 36:
        case 40:
        case 48:
        case 52:   // 40 and the red, green and blue masks
        case 56:   // ... and the alpha mask
        case 64:   // OS/2 2.x
        case 108:  // with colour space and end points
        case 124: return true;
        default: return false;
    }
}

bool Bitspropixelgueltig(SInt32 bpp) {
    switch (bpp) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 15:
        case 16:
        case 24:
        case 32: return true;
        default: return false;
    }
}

// The four characters of the DXT compressions, in either byte order.
bool Dxt(UInt32 kompression) {
    return kompression == FourCC("DXT1") || kompression == FourCC("DXT3") || kompression == FourCC("1TXD") ||
           kompression == FourCC("3TXD");
}

}  // namespace

// ---- The shared decoders

void Dekomprimieren8(Bildrec* bild, const char* puffer, SInt32& pos, Ptr pixeldaten, SInt32 datenende,
                     SInt32 byteanzahl, SInt32 zeilenbytes, SInt32 hoehe, bool quiet, SInt32,
                     Prozentdialogrec* prozent) {
    Lauflaenge(bild, puffer, pos, pixeldaten, datenende, byteanzahl, zeilenbytes, hoehe, false, false, quiet, prozent);
}

void Dekomprimieren4(Bildrec* bild, const char* puffer, SInt32& pos, Ptr pixeldaten, SInt32 datenende,
                     SInt32 byteanzahl, SInt32 zeilenbytes, SInt32 hoehe, bool quiet, SInt32,
                     Prozentdialogrec* prozent) {
    Lauflaenge(bild, puffer, pos, pixeldaten, datenende, byteanzahl, zeilenbytes, hoehe, false, true, quiet, prozent);
}

void Bmp32dekomp(const char* puffer, Ptr pixeldaten, SInt32 breite, SInt32 hoehe, SInt32 datenoffset,
                 SInt32 zeilenbytes, SInt32 ende) {
    if (!puffer || !pixeldaten || breite <= 0 || hoehe <= 0) return;
    const Zeilenquelle q{reinterpret_cast<const UInt8*>(puffer), ende, datenoffset, SInt64(breite) * 4};
    const Ziel z{reinterpret_cast<UInt8*>(pixeldaten), zeilenbytes, hoehe, false};
    Zeilenfortschritt fs(nullptr, false, hoehe);
    Rueckgabe rg(nullptr, 0, false);
    Direktzeilen<4>(q, z, breite, hoehe, fs, rg, [](const UInt8* s, UInt8* d) { Pixel32(d, s[3], s[2], s[1], s[0]); });
}

void Bmp24dekomp(const char* puffer, Ptr pixeldaten, SInt32 breite, SInt32 hoehe, SInt32 datenoffset,
                 SInt32 zeilenbytes, SInt16, SInt32 ende) {
    if (!puffer || !pixeldaten || breite <= 0 || hoehe <= 0) return;
    const Zeilenquelle q{reinterpret_cast<const UInt8*>(puffer), ende, datenoffset, Vierundzwanzigbitzeile(breite)};
    const Ziel z{reinterpret_cast<UInt8*>(pixeldaten), zeilenbytes, hoehe, false};
    Zeilenfortschritt fs(nullptr, false, hoehe);
    Rueckgabe rg(nullptr, 0, false);
    Direktzeilen<3>(q, z, breite, hoehe, fs, rg, [](const UInt8* s, UInt8* d) { Pixel32(d, 0, s[2], s[1], s[0]); });
}

void Bmp16dekomp(const char* puffer, Ptr pixeldaten, SInt32 breite, SInt32 hoehe, SInt32 datenoffset,
                 SInt32 zeilenbytes, SInt16 bitspropixel, SInt32 kompression, SInt32 ende) {
    if (!puffer || !pixeldaten || breite <= 0 || hoehe <= 0) return;
    const Zeilenquelle q{reinterpret_cast<const UInt8*>(puffer), ende, datenoffset, Bpsbestimmen(16, breite)};
    const Ziel z{reinterpret_cast<UInt8*>(pixeldaten), zeilenbytes, hoehe, false};
    Zeilenfortschritt fs(nullptr, false, hoehe);
    Rueckgabe rg(nullptr, 0, false);
    const Layout16 layout = Layoutwahl(bitspropixel, UInt32(kompression));
    Direktzeilen<2>(q, z, breite, hoehe, fs, rg, [layout](const UInt8* s, UInt8* d) { Pixel16(s, d, layout); });
}

// ---- The reader

Boolean Bmpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool quiet, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 2) return false;
    const Datei f{reinterpret_cast<const UInt8*>(puffer), laenge};

    Str255 endung;
    Endunguppercaseholen(dateiname, endung);

    // "BA": an OS/2 bitmap array, of which the first bitmap is read; its file
    // header follows the array header.
    SInt64 basis = 0;
    const UInt32 magie = f.U16be(0);
    if (magie == kMagieba) {
        if (f.U16be(14) != kMagiebm) return false;
        basis = 14;
    } else if (magie != kMagiebm) {
        return false;
    }
    if (!f.Enthaelt(basis, 18)) return false;
    const SInt64 info = basis + 14;
    const UInt32 kopfgroesse = f.U32(info);
    if (kopfgroesse == kJpegkopfgroesse) {
        if (!f.Enthaelt(info, kJpegkopfgroesse)) return false;
        return Jpegvariante(bild, puffer, laenge, f, basis, quiet, modus, prozent);
    }
    if (!Kopfgroessegueltig(kopfgroesse) || !f.Enthaelt(info, kopfgroesse)) return false;

    Zaehler_starten(bild);
    if (!quiet) Infotitelausgebennr(prozent, kStrlesetitel);

    // A field the header does not have counts as 0.
    auto feld16 = [&](UInt32 rel) -> UInt32 { return rel + 2 <= kopfgroesse ? f.U16(info + rel) : 0; };
    auto feld32 = [&](UInt32 rel) -> UInt32 { return rel + 4 <= kopfgroesse ? f.U32(info + rel) : 0; };

    SInt64 breite = 0, hoehe = 0;
    SInt32 bpp = 0;
    UInt32 kompression = kKeinekompression, farbenbenutzt = 0;
    SInt32 xpromen = 0, ypromen = 0;
    UInt32 masken[4] = {0, 0, 0, 0};
    if (kopfgroesse == 12) {
        // First as if it had the 32-bit width and height of the larger
        // headers; when that gives no sensible picture, as the OS/2 core
        // header with 16-bit fields.
        breite = SInt32(f.U32(info + 4));
        hoehe = SInt32(f.U32(info + 8));
        bpp = SInt16(f.U16(info + 14));
        if (bpp <= 0 || bpp == 256 || breite < 1 || breite > 8191 || hoehe < 1 || hoehe > 8191) {
            breite = SInt16(f.U16(info + 4));
            hoehe = SInt16(f.U16(info + 6));
            bpp = SInt16(f.U16(info + 10));
        }
    } else {
        breite = SInt32(feld32(4));
        hoehe = SInt32(feld32(8));
        bpp = SInt16(feld16(14));
        kompression = feld32(16);
        xpromen = SInt32(feld32(24));
        ypromen = SInt32(feld32(28));
        farbenbenutzt = feld32(32);
        if (kompression == kBitfelder && kopfgroesse > 40 && kopfgroesse != 52 && kopfgroesse != 64 &&
            kopfgroesse < 108) {
            if (kopfgroesse == 56) {
                for (int k = 0; k < 4; ++k) masken[k] = feld32(40 + 4 * k);
            } else {
                for (int k = 0; k < 3; ++k) masken[k] = feld16(40 + 2 * k);
                if (kopfgroesse > 46) masken[3] = feld16(46);
            }
        }
    }
    const bool obenzuerst = hoehe < 0;
    if (obenzuerst) hoehe = -hoehe;

    // The bit-field masks as the file states them, 32 bits each: inside the
    // larger headers, or the three words behind a 40-byte header (when the
    // pixel data leaves room for them there).
    // OS/2 2.x headers (16 and 64 bytes) use compression 3 and 4 for their
    // own Huffman and 24-bit run-length codings, not for bit fields.
    const bool os2 = kopfgroesse == 16 || kopfgroesse == 64;
    if (os2 && (kompression == kBitfelder || kompression == 4)) return false;
    UInt32 dateimasken[4] = {0, 0, 0, 0};
    bool dateimaskenda = false;
    if (kompression == kBitfelder || kompression == kAlphabitfelder) {
        if (kopfgroesse == 52) {
            for (int k = 0; k < 3; ++k) dateimasken[k] = feld32(40 + 4 * k);
            dateimaskenda = true;
        } else if (kopfgroesse == 56 || kopfgroesse >= 108) {
            for (int k = 0; k < 4; ++k) dateimasken[k] = feld32(40 + 4 * k);
            dateimaskenda = true;
        } else if (kopfgroesse == 40 && f.Enthaelt(info + 40, 12)) {
            // Behind the header, where also the colour table would begin; an
            // alpha mask follows with compression 6. A data offset that
            // points into the masks is taken as it stands.
            const int n = kompression == kAlphabitfelder && f.Enthaelt(info + 40, 16) ? 4 : 3;
            for (int k = 0; k < n; ++k) dateimasken[k] = f.U32(info + 40 + 4 * k);
            dateimaskenda = true;
        }
        if (kompression == kAlphabitfelder) kompression = kBitfelder;
    }

    // Variants this reader does not decode: nothing is allocated, no message.
    // DXT-compressed bitmaps wait for the DXT decoder of the codec modules;
    // other compressions (embedded JPEG or PNG and the like) are read only
    // at 32 bits, where the rows are taken as they are whatever the field
    // says; 24-bit data other than plain rows and bit fields of indexed
    // depths have no meaningful pixels.
    if (!Bitspropixelgueltig(bpp)) return false;
    if (Dxt(kompression)) return false;
    if (kompression > kBitfelder && bpp != 32) return false;
    if (bpp == 24 && kompression != kKeinekompression) return false;
    if (bpp <= 8 && kompression == kBitfelder) return false;

    SInt16 tiefe = SInt16(bpp == 15 ? 16 : bpp);
    if (tiefe > 15) tiefe = 32;

    if (xpromen > 100) bild->Aufloesungx = xpromen / 39.37;
    if (ypromen > 100) bild->Aufloesungy = ypromen / 39.37;

    if (endung == "PIX")
        Stringholen(kStrformatpix, bild->Formatname);
    else if (endung == "BUM")
        Stringholen(kStrformatbum, bild->Formatname);
    else
        Stringholen(kStrformatbmp, bild->Formatname);

    // Colour table, right behind the info header: blue, green, red and a
    // skipped byte (3-byte entries for the smaller headers). Entries that lie
    // beyond the file stay black.
    const SInt64 tabelle = info + kopfgroesse;
    SInt64 tabellenende = tabelle;
    if (tiefe <= 8) {
        const UInt32 eintraege = UInt32(1) << tiefe;
        std::fill(bild->Bildpalette, bild->Bildpalette + eintraege, RGBColor{0, 0, 0});
        UInt32 n = farbenbenutzt >= 1 && farbenbenutzt <= eintraege ? farbenbenutzt : eintraege;
        SInt64 eintrag = kopfgroesse == 12 ? 3 : 4;
        // The room between the header and the pixel data tells OS/2 files
        // with fewer entries than the depth allows, and OS/2 2.x files
        // written with 3-byte entries.
        const SInt64 platz = SInt64(f.U32(basis + 10)) - tabelle;
        if (kopfgroesse == 12 && farbenbenutzt == 0 && platz >= 3 && platz < SInt64(n) * 3) n = UInt32(platz / 3);
        if (os2 && platz >= SInt64(n) * 3 && platz < SInt64(n) * 4) eintrag = 3;
        for (UInt32 i = 0; i < n; ++i) {
            const SInt64 o = tabelle + SInt64(i) * eintrag;
            if (!f.Enthaelt(o, 3)) break;
            auto breit = [](UInt32 v) { return UInt16(v << 8 | v); };
            bild->Bildpalette[i] = RGBColor{breit(f.U8(o + 2)), breit(f.U8(o + 1)), breit(f.U8(o))};
        }
        tabellenende = tabelle + SInt64(n) * eintrag;
    }
    const bool vertauscht = Bwpalettetestenundkorrigieren(tiefe, bild->Bildpalette);

    // Size checks before the pixel buffer is made: a side of at least one
    // pixel, and no more pixels than the image decoders' ceiling.
    SInt32 fehler = noErr;
    if (breite < 1 || hoehe < 1 || breite > kPrvMaxGWorldSide || hoehe > kPrvMaxGWorldSide)
        fehler = paramErr;
    else if (breite * hoehe > pv::graphics::MaxImagePixels())
        fehler = memFullErr;
    if (fehler == noErr) {
        bild->Bildbreite = SInt32(breite);
        bild->Bildhoehe = SInt32(hoehe);
        bild->Bildtiefe = tiefe;
        fehler = Prvnewgworldandctab(&bild->Bildgworld, SInt32(breite), SInt32(hoehe), tiefe, bild->Bildpalette,
                                     &bild->Bildfarbtabelle);
    }
    if (fehler != noErr) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Systemalrtausfuehren(SInt16(fehler), dateiname, modus);
        return false;
    }

    PrvLockGWorld(bild->Bildgworld);
    const Ziel ziel{reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld)), PrvGetRowBytes(bild->Bildgworld),
                    SInt32(hoehe), obenzuerst};
    const SInt32 b = SInt32(breite), h = SInt32(hoehe);
    Zeilenfortschritt fs(prozent, !quiet, h);
    const auto* daten = reinterpret_cast<const UInt8*>(puffer);
    SInt64 datenoffset = f.U32(basis + 10);

    // The point of no return for uncompressed rows: from here the read
    // cannot fail, and when the file holds every row the consumed input is
    // given back while decoding (see Rueckgabe).
    auto zeilenquelle = [&](SInt64 quellzeile) { return Zeilenquelle{daten, laenge, datenoffset, quellzeile}; };
    auto rueckgabe = [&](SInt64 quellzeile) {
        const bool allezeilen = datenoffset + SInt64(h) * quellzeile <= laenge;
        return Rueckgabe(puffer, datenoffset, allezeilen);
    };

    bool zweiunddreissig = bpp == 32;  // the pixels carry alpha in byte 0
    bool vollstaendig = true;
    Bitfeld felder[4];
    const bool automatisch = pv::prefs::Settings().Openbmp1516bit == 0;
    if ((bpp == 16 || bpp == 15) && kompression == kBitfelder && dateimaskenda && automatisch &&
        Bitfelder(dateimasken, felder, 16)) {
        // Automatic layout and the file states its bit fields: each component
        // is taken where its mask puts it (5-5-5, 5-6-5, 4-4-4-4, 1-5-5-5 …).
        zweiunddreissig = felder[3].breite > 0;
        const SInt64 quellzeile = Bpsbestimmen(16, b);
        Rueckgabe rg = rueckgabe(quellzeile);
        vollstaendig =
            Direktzeilen<2>(zeilenquelle(quellzeile), ziel, b, h, fs, rg, [&felder](const UInt8* s, UInt8* d) {
                const UInt32 v = UInt32(s[0]) | (UInt32(s[1]) << 8);
                Pixel32(d, felder[3].Achtbit(v), felder[0].Achtbit(v), felder[1].Achtbit(v), felder[2].Achtbit(v));
            });
    } else if (bpp == 16 && Einsbits(masken[0]) == 4 && Einsbits(masken[1]) == 4 && Einsbits(masken[3]) == 4) {
        // 4-4-4-4: red in the top nibble, then green, blue, alpha.
        zweiunddreissig = true;
        const SInt64 quellzeile = Bpsbestimmen(16, b);
        Rueckgabe rg = rueckgabe(quellzeile);
        vollstaendig = Direktzeilen<2>(zeilenquelle(quellzeile), ziel, b, h, fs, rg, [](const UInt8* s, UInt8* d) {
            const UInt32 v = UInt32(s[0]) | (UInt32(s[1]) << 8);
            Pixel32(d, (v & 15) * 17, (v >> 12) * 17, ((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17);
        });
    } else if (bpp == 16 && Einsbits(masken[0]) == 5 && Einsbits(masken[1]) == 5 && Einsbits(masken[2]) == 5 &&
               Einsbits(masken[3]) == 1) {
        // 5-5-5-1: red in bits 11 to 15, green 6 to 10, blue 1 to 5, alpha bit 0.
        zweiunddreissig = true;
        const SInt64 quellzeile = Bpsbestimmen(16, b);
        Rueckgabe rg = rueckgabe(quellzeile);
        vollstaendig = Direktzeilen<2>(zeilenquelle(quellzeile), ziel, b, h, fs, rg, [](const UInt8* s, UInt8* d) {
            const UInt32 v = UInt32(s[0]) | (UInt32(s[1]) << 8);
            Pixel32(d, (v & 1) ? 255 : 0, Fuenfbit(v >> 11), Fuenfbit((v >> 6) & 31), Fuenfbit((v >> 1) & 31));
        });
    } else if (bpp == 16 || bpp == 15) {
        // Bit fields with other depths do not get here: 24 bits and the
        // indexed depths were refused above, 32 bits are read below whatever
        // the compression says.
        const Layout16 layout = Layoutwahl(bpp, kompression);
        const SInt64 quellzeile = Bpsbestimmen(16, b);
        Rueckgabe rg = rueckgabe(quellzeile);
        vollstaendig = Direktzeilen<2>(zeilenquelle(quellzeile), ziel, b, h, fs, rg,
                                       [layout](const UInt8* s, UInt8* d) { Pixel16(s, d, layout); });
    } else if ((kompression == kLauflaenge8 || kompression == kLauflaenge4) && (tiefe == 4 || tiefe == 8)) {
        // The run-length flavour follows the depth, not the compression value.
        SInt32 pos = SInt32(std::min<SInt64>(datenoffset, laenge));
        const SInt32 byteanzahl = SInt32(std::min<Size>(PrvGetGWorldByteCount(bild->Bildgworld), 0x7FFFFFFF));
        Lauflaenge(bild, puffer, pos, reinterpret_cast<Ptr>(ziel.basis), laenge, byteanzahl, ziel.zeilenbytes, h,
                   obenzuerst, tiefe == 4, quiet, prozent);
    } else if (tiefe <= 8) {
        // A data offset inside the colour table is moved behind it.
        datenoffset = std::max(datenoffset, tabellenende);
        const SInt64 quellzeile = Bpsbestimmen(tiefe, b);
        Rueckgabe rg = rueckgabe(quellzeile);
        vollstaendig = Indexzeilen(zeilenquelle(quellzeile), ziel, h, Bpsminimalbestimmen(tiefe, b), fs, rg);
    } else if (bpp == 24) {
        const SInt64 quellzeile = Vierundzwanzigbitzeile(b);
        Rueckgabe rg = rueckgabe(quellzeile);
        vollstaendig = Direktzeilen<3>(zeilenquelle(quellzeile), ziel, b, h, fs, rg,
                                       [](const UInt8* s, UInt8* d) { Pixel32(d, 0, s[2], s[1], s[0]); });
    } else if (bpp == 32 && kompression == kBitfelder && dateimaskenda && Bitfelder(dateimasken, felder, 32)) {
        // 32-bit bit fields (8-8-8, 10-10-10-2, fields with gaps or odd
        // widths): each component where its mask puts it; alpha only when a
        // mask gives it.
        zweiunddreissig = felder[3].breite > 0;
        const SInt64 quellzeile = SInt64(b) * 4;
        Rueckgabe rg = rueckgabe(quellzeile);
        vollstaendig =
            Direktzeilen<4>(zeilenquelle(quellzeile), ziel, b, h, fs, rg, [&felder](const UInt8* s, UInt8* d) {
                const UInt32 v = UInt32(s[0]) | (UInt32(s[1]) << 8) | (UInt32(s[2]) << 16) | (UInt32(s[3]) << 24);
                Pixel32(d, felder[3].Achtbit(v), felder[0].Achtbit(v), felder[1].Achtbit(v), felder[2].Achtbit(v));
            });
    } else {
        // 32 bits: blue, green, red, alpha, whatever the compression says.
        const SInt64 quellzeile = SInt64(b) * 4;
        Rueckgabe rg = rueckgabe(quellzeile);
        vollstaendig = Direktzeilen<4>(zeilenquelle(quellzeile), ziel, b, h, fs, rg,
                                       [](const UInt8* s, UInt8* d) { Pixel32(d, s[3], s[2], s[1], s[0]); });
    }

    bild->Formatcode = endung == "BUM" ? FourCC(".bMp") : FourCC("BMP ");
    PrvUnlockGWorld(bild->Bildgworld);
    if (vertauscht) PrvInvertGWorldBytes(bild->Bildgworld);
    if (zweiunddreissig)
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus,
                           true);
    Zaehler_stoppen(bild);
    if (!vollstaendig) ALRTOK(kMeldungzeilenfehlen, dateiname, Str255(), modus);
    return true;
}
