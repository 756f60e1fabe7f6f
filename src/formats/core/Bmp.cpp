// The BMP reader: Windows and OS/2 device-independent bitmaps (file header,
// one of the core, info or larger headers, an optional colour table and the
// pixel rows) read from the whole file in memory, and the row decoders it
// shares with the readers of formats that embed such bitmaps.
//
// Every number of the file is hostile. The file is read only through the
// bounded byte reader; the header must lie wholly inside the data; depth,
// compression and size are checked before anything is allocated (the pixel
// ceiling of the image decoders); rows are views of the bytes the data
// holds; runs of the run-length codes never leave their row. A size the
// pixel data cannot hold (not one whole row, or fewer run-length codes than
// the pixels need at the codes' best ratio) refuses the file with a message.
// Rows missing at the end of a file, and run-length data that end before
// their end-of-bitmap code, come out black, and the user is told once.

#include "formats/core/Bmp.h"
#include "codecs/DxtCodec.h"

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
#include "foundation/WholePicture.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

using pv::bytes::ByteReader;

// Program strings and messages.
constexpr SInt16 kStrformatbmp = 106;
constexpr SInt16 kStrlesetitel = 207;
constexpr SInt16 kStrrle4 = 225;
constexpr SInt16 kStrrle8 = 226;
constexpr SInt16 kStrjpegvariante = 561;
constexpr SInt16 kStrformatbum = 732;
constexpr SInt16 kStrformatpix = 1140;
constexpr SInt16 kMeldungzeilenfehlen = 107;  // string list 400: rows missing from "#"
constexpr SInt16 kMeldungteilweise = 122;     // ... "#" is damaged: only what could be read is shown
constexpr SInt16 kMeldungunlesbar = 601;      // ... the image file "#" is damaged and cannot be read

// The best the run-length codes do: one two-byte code fills 255 pixels.
constexpr SInt64 kLauflaengepixelprobyte = 255;
constexpr SInt64 kLauflaengecodebytes = 2;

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

// The file as the bounded byte reader sees it: little-endian numbers at
// absolute positions. `Enthaelt` tells whether a range lies in the file; a
// read at a position outside it fails the reader made for that read.
struct Datei {
    ByteReader r;
    SInt64 laenge;

    Datei(const void* daten, SInt64 n) : r(daten, n > 0 ? std::size_t(n) : 0, true), laenge(SInt64(r.size())) {}
    bool Enthaelt(SInt64 o, SInt64 n) const { return o >= 0 && n >= 0 && r.fits(UInt64(o), UInt64(n)); }
    // A reader positioned at o (failed outside the file).
    ByteReader Bei(SInt64 o) const {
        if (o >= 0) return r.at(UInt64(o));
        ByteReader keiner;
        keiner.fail();
        return keiner;
    }
    // The n bytes at o; empty when they do not all lie in the file.
    std::span<const UInt8> Bytes(SInt64 o, SInt64 n) const {
        if (!Enthaelt(o, n)) return {};
        return r.slice(std::size_t(o), std::size_t(n)).view(std::size_t(n));
    }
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
// `breite` pixels; a pixel whose bytes are not all in the data is zero.
// A file cut short is read as far as it goes: the result is false when any
// row was cut short.

struct Zeilenquelle {
    ByteReader daten;  // the bytes that may be read
    SInt64 datenoffset;
    SInt64 quellzeile;  // bytes per source row

    // The bytes of file row i that lie in the data, at most `gewollt`.
    std::span<const UInt8> Zeile(SInt64 i, SInt64 gewollt) const {
        const SInt64 start = datenoffset + i * quellzeile;
        const SInt64 ende = SInt64(daten.size());
        if (start < 0 || start >= ende) return {};
        const SInt64 n = std::min(gewollt, ende - start);
        return daten.slice(std::size_t(start), std::size_t(n)).view(std::size_t(n));
    }
};

// Indexed rows: the row's whole bytes are copied.
bool Indexzeilen(const Zeilenquelle& q, const Ziel& z, SInt32 hoehe, SInt32 zeilenbytesmin, Zeilenfortschritt& fs,
                 Rueckgabe& rg) {
    bool vollstaendig = true;
    for (SInt64 i = 0; i < hoehe; ++i) {
        UInt8* ziel = z.Zeile(i);
        const std::span<const UInt8> zeile = q.Zeile(i, zeilenbytesmin);
        const SInt64 n = SInt64(zeile.size());
        if (n > 0) std::memcpy(ziel, zeile.data(), std::size_t(n));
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
        const std::span<const UInt8> zeile = q.Zeile(i, SInt64(breite) * bytes);
        const SInt64 ganze = SInt64(zeile.size()) / bytes;
        for (SInt64 x = 0; x < ganze; ++x) umsetzen(zeile.subspan(std::size_t(x * bytes), bytes).data(), ziel + x * 4);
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
// or likewise. A colour without a mask has no bits (it reads as 0) when the
// other masks fill every bit of the pixel, as in an 8-8-0 layout; where bits
// are left over, its mask was lost. In 32-bit pixels a colour without a mask
// always reads as 0 (ImageMagick's reading; masks all zero give black).
bool Bitfelder(const UInt32 masken[4], Bitfeld felder[4], int bits) {
    const UInt32 allebits = bits == 16 ? 0xFFFF : 0xFFFFFFFF;
    const UInt32 alle = masken[0] | masken[1] | masken[2] | masken[3];
    UInt32 belegt = 0;
    for (int k = 0; k < 4; ++k) {
        const UInt32 m = masken[k];
        if (m == 0) {
            if (k < 3 && bits == 16 && alle != allebits) return false;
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
    // The pixels of a file row with its padding to four bytes (encoders run
    // their codes over the padding too); 0: as many as a buffer row holds.
    SInt64 breite = 0;

    SInt64 Zeilenpixel() const { return nibbles ? SInt64(zeilenbytes) * 2 : zeilenbytes; }
    SInt64 Bildbreite() const { return breite > 0 ? breite : Zeilenpixel(); }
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
// above the top row, or the data ends (a code cut off by the end is not
// read). Every step consumes at least two bytes, so it ends on any input.
// False when the data ended before the end-of-bitmap code and the last row:
// the rows not reached are missing, not merely left out by the codes. False
// too for codes no encoder writes: a run or literal block running past the
// padded row (cut at its end here, where other decoders carry it into the
// next row), a delta leaving the picture, and the end-of-bitmap code before
// the top row has begun (the rows above are not there).
bool Lauflaengendekodieren(ByteReader r, SInt32& pos, const Lauflaengenziel& z, Zeilenfortschritt& fs) {
    r.seek(std::min(std::size_t(pos), r.size()));
    SInt64 zeile = 0, x = 0;
    // Positions beyond the row are clamped: nothing is written there, and the
    // counters cannot overflow on long inputs.
    const SInt64 xgrenze = z.Zeilenpixel();
    auto vor = [&](SInt64 n) { x = std::min(x + n, xgrenze); };
    fs.Zeile(0);
    bool ende = false;  // the end-of-bitmap code was read
    bool abgeschnitten = false;  // a code was cut off by the end of the data
    bool unmoeglich = false;     // a code that leaves the picture
    const SInt64 bildbreite = z.Bildbreite();
    while (zeile < z.hoehe && r.remaining() >= 2) {
        const UInt8 n = r.u8(), c = r.u8();
        if (n > 0) {
            if (x + n > bildbreite) unmoeglich = true;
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
            ende = true;
            if (zeile < z.hoehe - 1 || (zeile == z.hoehe - 1 && x == 0)) unmoeglich = true;
            break;
        } else if (c == 2) {  // delta
            if (r.remaining() < 2) {
                r.skip(r.remaining());
                abgeschnitten = true;
                break;
            }
            const UInt8 dx = r.u8(), dy = r.u8();
            if (x + dx > bildbreite || zeile + dy >= z.hoehe) unmoeglich = true;
            vor(dx);
            zeile = std::min<SInt64>(zeile + dy, z.hoehe);
        } else {  // literal block of c pixels, padded to an even number of bytes
            const SInt64 bytes = z.nibbles ? (SInt64(c) + 1) / 2 : c;
            const std::span<const UInt8> block = r.peek(std::min<std::size_t>(std::size_t(bytes), r.remaining()));
            const SInt64 da = SInt64(block.size());
            if (x + c > bildbreite) unmoeglich = true;
            for (SInt64 i = 0; i < c && x + i < xgrenze; ++i) {
                const SInt64 b = z.nibbles ? i / 2 : i;
                if (b >= da) break;
                const UInt8 v = block[std::size_t(b)];
                z.Setzen(zeile, x + i, z.nibbles ? UInt8(i % 2 == 0 ? v >> 4 : v & 0x0F) : v);
            }
            vor(c);
            if (SInt64(r.remaining()) < bytes) abgeschnitten = true;
            r.skip(std::min<std::size_t>(std::size_t(bytes + (bytes % 2)), r.remaining()));
        }
    }
    pos = SInt32(r.position());
    return !unmoeglich && (ende || (zeile >= z.hoehe && !abgeschnitten));
}

// False when the data ends before the picture does (see Lauflaengendekodieren).
bool Lauflaenge(Bildrec* bild, const char* puffer, SInt32& pos, Ptr pixeldaten, SInt32 datenende, SInt32 byteanzahl,
                SInt32 zeilenbytes, SInt32 hoehe, bool obenzuerst, bool nibbles, bool quiet,
                Prozentdialogrec* prozent, SInt64 breite = 0) {
    if (!pixeldaten || byteanzahl < 0 || zeilenbytes <= 0 || hoehe <= 0) return false;
    std::memset(pixeldaten, 0, std::size_t(byteanzahl));
    // Only the rows the pixel data holds are written.
    const SInt32 zeilen = std::min<SInt32>(hoehe, byteanzahl / zeilenbytes);
    Zeilenfortschritt fs(prozent, !quiet, zeilen);
    bool vollstaendig = false;
    if (puffer && pos >= 0 && zeilen > 0) {
        const Lauflaengenziel z{reinterpret_cast<UInt8*>(pixeldaten), zeilenbytes, zeilen, obenzuerst, nibbles, breite};
        vollstaendig =
            Lauflaengendekodieren(ByteReader(puffer, datenende > 0 ? std::size_t(datenende) : 0), pos, z, fs);
    }
    if (bild) {
        Str255 variante;
        Stringholen(nibbles ? kStrrle4 : kStrrle8, variante);
        bild->Formatname.append(variante);
    }
    return vollstaendig;
}

// ---- The JPEG variant

Boolean Jpegvariante(Bildrec* bild, Ptr puffer, SInt32 laenge, const Datei& f, SInt64 basis, bool quiet, SInt32 modus,
                     Prozentdialogrec* prozent) {
    // The header lies in the file (the caller checked its 68 bytes).
    ByteReader kopf = f.Bei(basis + 14 + 4);
    bild->Bildbreite = kopf.s32le();
    bild->Bildhoehe = kopf.s32le();
    kopf.skip(2);
    bild->Bildtiefe = kopf.s16le();
    if (kopf.u32be() != kJpegmarke || !kopf.ok()) return false;
    const SInt64 start = f.Bei(basis + 10).s16le();
    if (start < 0 || start >= laenge) return false;

    // Where the first Huffman table or scan begins, walking the segments.
    SInt64 einfuegen = -1;
    for (ByteReader w = f.Bei(start); w.remaining() >= 2;) {
        const SInt64 p = SInt64(w.position());
        const UInt32 ff = w.u8(), marke = w.u8();
        if (ff != 0xFF) break;
        if (marke == 0xC4 || marke == 0xDA) {
            einfuegen = p;
            break;
        }
        if (marke != 0xD8 && marke != 0xD9) {
            const UInt32 segment = w.u16be();
            if (!w.ok()) break;
            w.seek(std::min<std::size_t>(std::size_t(p + 2 + segment), w.size() + 1));
            if (!w.ok()) break;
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
        const std::span<const UInt8> davor = f.Bytes(start, vorn), danach = f.Bytes(einfuegen, laenge - einfuegen);
        std::memcpy(block, davor.data(), davor.size());
        std::memcpy(block + vorn, *zusatz, std::size_t(zusatzlaenge));
        std::memcpy(block + vorn + zusatzlaenge, danach.data(), danach.size());
    } else {
        const std::span<const UInt8> alles = f.Bytes(start, strom);
        std::memcpy(block, alles.data(), alles.size());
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

namespace {

// The caller's bytes [0, ende) as a bounded reader.
ByteReader Quellbytes(const char* puffer, SInt32 ende) { return ByteReader(puffer, ende > 0 ? std::size_t(ende) : 0); }

}  // namespace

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
    const Zeilenquelle q{Quellbytes(puffer, ende), datenoffset, SInt64(breite) * 4};
    const Ziel z{reinterpret_cast<UInt8*>(pixeldaten), zeilenbytes, hoehe, false};
    Zeilenfortschritt fs(nullptr, false, hoehe);
    Rueckgabe rg(nullptr, 0, false);
    Direktzeilen<4>(q, z, breite, hoehe, fs, rg, [](const UInt8* s, UInt8* d) { Pixel32(d, s[3], s[2], s[1], s[0]); });
}

void Bmp24dekomp(const char* puffer, Ptr pixeldaten, SInt32 breite, SInt32 hoehe, SInt32 datenoffset,
                 SInt32 zeilenbytes, SInt16, SInt32 ende) {
    if (!puffer || !pixeldaten || breite <= 0 || hoehe <= 0) return;
    const Zeilenquelle q{Quellbytes(puffer, ende), datenoffset, Vierundzwanzigbitzeile(breite)};
    const Ziel z{reinterpret_cast<UInt8*>(pixeldaten), zeilenbytes, hoehe, false};
    Zeilenfortschritt fs(nullptr, false, hoehe);
    Rueckgabe rg(nullptr, 0, false);
    Direktzeilen<3>(q, z, breite, hoehe, fs, rg, [](const UInt8* s, UInt8* d) { Pixel32(d, 0, s[2], s[1], s[0]); });
}

void Bmp16dekomp(const char* puffer, Ptr pixeldaten, SInt32 breite, SInt32 hoehe, SInt32 datenoffset,
                 SInt32 zeilenbytes, SInt16 bitspropixel, SInt32 kompression, SInt32 ende) {
    if (!puffer || !pixeldaten || breite <= 0 || hoehe <= 0) return;
    const Zeilenquelle q{Quellbytes(puffer, ende), datenoffset, Bpsbestimmen(16, breite)};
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
    const Datei f(puffer, laenge);

    Str255 endung;
    Endunguppercaseholen(dateiname, endung);

    // "BA": an OS/2 bitmap array, of which the first bitmap is read; its file
    // header follows the array header.
    SInt64 basis = 0;
    const UInt32 magie = f.Bei(0).u16be();
    if (magie == kMagieba) {
        ByteReader bitmap = f.Bei(14);
        if (bitmap.u16be() != kMagiebm || !bitmap.ok()) return false;
        basis = 14;
    } else if (magie != kMagiebm) {
        return false;
    }
    if (!f.Enthaelt(basis, 18)) return false;
    const SInt64 info = basis + 14;
    const UInt32 kopfgroesse = f.Bei(info).u32le();
    if (kopfgroesse == kJpegkopfgroesse) {
        if (!f.Enthaelt(info, kJpegkopfgroesse)) return false;
        return Jpegvariante(bild, puffer, laenge, f, basis, quiet, modus, prozent);
    }
    if (!Kopfgroessegueltig(kopfgroesse) || !f.Enthaelt(info, kopfgroesse)) return false;

    Zaehler_starten(bild);
    if (!quiet) Infotitelausgebennr(prozent, kStrlesetitel);

    // The header lies in the file. A field the header does not have counts as 0.
    const ByteReader kopf = f.r.slice(std::size_t(info), kopfgroesse);
    auto feld16 = [&](UInt32 rel) -> UInt32 { return rel + 2 <= kopfgroesse ? kopf.at(rel).u16le() : 0; };
    auto feld32 = [&](UInt32 rel) -> UInt32 { return rel + 4 <= kopfgroesse ? kopf.at(rel).u32le() : 0; };

    SInt64 breite = 0, hoehe = 0;
    SInt32 bpp = 0;
    UInt32 kompression = kKeinekompression, farbenbenutzt = 0;
    SInt32 xpromen = 0, ypromen = 0;
    UInt32 masken[4] = {0, 0, 0, 0};
    if (kopfgroesse == 12) {
        // First as if it had the 32-bit width and height of the larger
        // headers; when that gives no sensible picture, as the OS/2 core
        // header with 16-bit fields.
        // The depth of that reading lies behind the 12 bytes: in a file
        // that ends there it counts as 0.
        breite = kopf.at(4).s32le();
        hoehe = kopf.at(8).s32le();
        ByteReader tiefe = f.Bei(info + 14);
        bpp = tiefe.s16le();
        if (!tiefe.ok()) bpp = 0;
        if (bpp <= 0 || bpp == 256 || breite < 1 || breite > 8191 || hoehe < 1 || hoehe > 8191) {
            breite = kopf.at(4).s16le();
            hoehe = kopf.at(6).s16le();
            bpp = kopf.at(10).s16le();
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
            ByteReader m = f.Bei(info + 40);
            for (int k = 0; k < n; ++k) dateimasken[k] = m.u32le();
            dateimaskenda = true;
        }
        if (kompression == kAlphabitfelder) kompression = kBitfelder;
    }

    // DXT-compressed bitmaps are decoded at 32 bits whatever their depth
    // field says.
    const bool dxt = Dxt(kompression);
    if (dxt) bpp = 32;
    // Variants this reader does not decode: nothing is allocated, no message.
    // Other compressions (embedded JPEG or PNG and the like) are read only
    // at 32 bits, where the rows are taken as they are whatever the field
    // says; 24-bit data other than plain rows and bit fields of indexed
    // depths have no meaningful pixels.
    if (!Bitspropixelgueltig(bpp)) return false;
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
        const SInt64 platz = SInt64(f.Bei(basis + 10).u32le()) - tabelle;
        if (kopfgroesse == 12 && farbenbenutzt == 0 && platz >= 3 && platz < SInt64(n) * 3) n = UInt32(platz / 3);
        if (os2 && platz >= SInt64(n) * 3 && platz < SInt64(n) * 4) eintrag = 3;
        for (UInt32 i = 0; i < n; ++i) {
            ByteReader e = f.Bei(tabelle + SInt64(i) * eintrag);
            const UInt32 blau = e.u8(), gruen = e.u8(), rot = e.u8();
            if (!e.ok()) break;
            auto breit = [](UInt32 v) { return UInt16(v << 8 | v); };
            bild->Bildpalette[i] = RGBColor{breit(rot), breit(gruen), breit(blau)};
        }
        tabellenende = tabelle + SInt64(n) * eintrag;
    }

    // Header fields that claim more than the file holds: a file size beyond
    // the end (the file was cut short), or more colour-table entries than
    // there are bytes behind the header. The picture is read as far as it
    // goes, and the file is said to be damaged.
    bool beschaedigt = false;
    if (basis == 0 && SInt64(f.Bei(2).u32le()) > laenge) beschaedigt = true;
    if (kopfgroesse != 12 && SInt64(farbenbenutzt) * 4 > laenge - tabelle) beschaedigt = true;
    // So does a table that runs past the end (256 entries for a colour count
    // of 0 at 8 bits, where the file holds fewer).
    if (tiefe <= 8 && tabellenende > laenge) beschaedigt = true;
    const bool vertauscht = Bwpalettetestenundkorrigieren(tiefe, bild->Bildpalette);

    // A size the file cannot hold is damage, not a picture: the pixel data
    // must hold at least one whole row (uncompressed), or as many codes as
    // the pixels need at the best ratio of the run-length codes. Rows
    // missing at the end are read as far as they go (and said to be missing).
    if (breite >= 1 && hoehe >= 1 && breite <= kPrvMaxGWorldSide && hoehe <= kPrvMaxGWorldSide) {
        const bool lauflaenge = (kompression == kLauflaenge8 || kompression == kLauflaenge4) &&
                                (tiefe == 4 || tiefe == 8) && bpp != 16 && bpp != 15;
        SInt64 start = f.Bei(basis + 10).u32le();
        if (!lauflaenge && tiefe <= 8 && bpp != 16 && bpp != 15) start = std::max(start, tabellenende);
        const SInt64 vorhanden = std::max<SInt64>(0, laenge - start);
        bool moeglich = true;
        if (lauflaenge) {
            const SInt64 codes = (breite * hoehe + kLauflaengepixelprobyte - 1) / kLauflaengepixelprobyte;
            moeglich = vorhanden >= codes * kLauflaengecodebytes;
        } else if (dxt) {
            moeglich = vorhanden >= 8;  // at least one block
        } else {
            const SInt64 pixelbits = bpp == 15 ? 16 : bpp;
            moeglich = vorhanden >= (breite * pixelbits + 7) / 8;
        }
        if (!moeglich) {
            ALRTOK(kMeldungunlesbar, dateiname, Str255(), modus);
            return false;
        }
    }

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
    SInt64 datenoffset = f.Bei(basis + 10).u32le();

    // The point of no return for uncompressed rows: from here the read
    // cannot fail, and when the file holds every row the consumed input is
    // given back while decoding (see Rueckgabe).
    auto zeilenquelle = [&](SInt64 quellzeile) { return Zeilenquelle{f.r, datenoffset, quellzeile}; };
    auto rueckgabe = [&](SInt64 quellzeile) {
        const bool allezeilen = datenoffset + SInt64(h) * quellzeile <= laenge;
        return Rueckgabe(puffer, datenoffset, allezeilen);
    };

    if (dxt) {
        // The 4 x 4 blocks at the data offset, the first block row at the
        // bottom unless the file is stored top-down; blocks cut short by the
        // end of the file leave the picture unread and the file damaged.
        const bool dxt1 = kompression == FourCC("DXT1") || kompression == FourCC("1TXD");
        const int art = dxt1 ? 1 : 3;
        const std::size_t noetig = pv::dxt::Blockbytes(b, h, art);
        const std::span<const UInt8> bloecke = f.Bytes(datenoffset, SInt64(noetig));
        const bool gelesen = !bloecke.empty() && DxtDecode(art, bloecke.data(), bloecke.size(),
                                                           reinterpret_cast<Ptr>(ziel.basis), b, h, ziel.zeilenbytes,
                                                           !obenzuerst);
        bild->Formatcode = endung == "BUM" ? FourCC(".bMp") : FourCC("BMP ");
        PrvUnlockGWorld(bild->Bildgworld);
        if (gelesen)
            Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus,
                               true);
        Zaehler_stoppen(bild);
        if (!gelesen || beschaedigt) ALRTOK(kMeldungteilweise, dateiname, Str255(), modus);
        else pv::reading::NoteWholePicture();
        return true;
    }

    bool zweiunddreissig = bpp == 32;  // the pixels carry alpha in byte 0
    bool vollstaendig = true;
    bool lauflaengevollstaendig = true;
    Bitfeld felder[4];
    // Bit-field masks the file states for 16 or 32 bits must each be one run
    // of bits inside the pixel, none overlapping: any other masks are damage
    // (the rows are read in the fixed layout of the depth, and the file is
    // said to be damaged). 16-bit masks that are all zero state nothing;
    // 32-bit ones give black, as ImageMagick reads them.
    if (kompression == kBitfelder && dateimaskenda && (bpp == 16 || bpp == 15 || bpp == 32) &&
        (bpp == 32 || (dateimasken[0] | dateimasken[1] | dateimasken[2] | dateimasken[3]) != 0) &&
        !Bitfelder(dateimasken, felder, bpp == 32 ? 32 : 16))
        beschaedigt = true;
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
        lauflaengevollstaendig = Lauflaenge(bild, puffer, pos, reinterpret_cast<Ptr>(ziel.basis), laenge, byteanzahl, ziel.zeilenbytes, h,
                   obenzuerst, tiefe == 4, quiet, prozent, Bpsbestimmen(tiefe, b) * (tiefe == 4 ? 2 : 1));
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
    if (vollstaendig && (!lauflaengevollstaendig || beschaedigt))
        ALRTOK(kMeldungteilweise, dateiname, Str255(), modus);
    if (vollstaendig && lauflaengevollstaendig && !beschaedigt) pv::reading::NoteWholePicture();
    return true;
}
