// The PNG reader, with its two relatives read by the same walk over the
// chunks: JNG (JPEG data in "JDAT" chunks) and the Apple variant marked by a
// "CgBI" chunk (raw deflate data, colour bytes in blue-green-red order).
//
// The reader decodes the rows itself (filters, Adam7 interlace, every bit
// depth); zlib and libdeflate only inflate. The image data of a
// non-interlaced picture whose filtered rows fit in its pixel buffer is
// inflated at once by libdeflate into the end of that buffer, and the rows
// are undone from there into their places; any other picture, and data
// libdeflate does not inflate completely, go through zlib's stream. 16-bit samples keep their high byte, palette
// images stay indexed unless their transparency needs real alpha.
//
// Every number of the file is hostile: a chunk is read only as far as the
// data goes (its handler gets a bounded reader over those bytes), the header's size is checked against the pixel ceiling before
// anything is allocated, row lengths are computed in 64 bits, and an
// unsupported bit depth or colour type gives false.
// Checksums are checked as libpng does: a header chunk whose CRC is wrong
// (or a header with methods the format does not define, or a palette image
// without a palette) refuses the file with a message; a wrong CRC of the
// other critical chunks (palette, image data, end) marks the image damaged;
// an ancillary chunk whose CRC is wrong is ignored. The Apple variant's
// chunks are taken as they are.
// Damaged image data (an inflate error, data cut short or ending before the
// last row, an unknown filter) leaves the rows decoded so far and tells the
// user once at the end.

#if defined(__SSE2__)
#include <emmintrin.h>
#include <smmintrin.h>
#endif
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvProfileFiles.h"
#include "codecs/ZStream.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/PngReaderDetail.h"
#include "formats/tiffjpeg/JpegMarkers.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "platform/bytes/ByteReader.h"
#include "platform/detail/Processor.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "metadata/Comments.h"
#include "records/Bildrec.h"
#include "foundation/UpperCalls.h"
#include "foundation/WholePicture.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Bildinhaltloeschen;

namespace {

using pv::bytes::ByteReader;

// Program strings and messages.
constexpr SInt16 kPngStrlesetitel = 432;
constexpr SInt16 kStrformatpng = 433;
constexpr SInt16 kStrgrau16 = 450;
constexpr SInt16 kStrfarbe16 = 451;
constexpr SInt16 kPngMeldungbeschaedigt = 122;  // string list 400: the file is damaged
constexpr SInt16 kPngMeldungunlesbar = 601;     // ... the image file is damaged and cannot be read

constexpr OSType kFormatcode = FourCC("PNGf");
constexpr OSType kPngReaderJpegtyp = FourCC("JPEG");

constexpr UInt8 kPngReaderPngsignatur[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr UInt8 kJngsignatur[8] = {139, 74, 78, 71, 13, 10, 26, 10};

// An embedded profile inflates into at most this many bytes; profiles with
// fewer compressed bytes than the minimum are ignored.
constexpr SInt32 kProfilpuffer = 10240000;
constexpr SInt32 kProfilminimum = 100;

// The keyword of an XMP packet in "iTXt", and the bytes in front of the
// packet (keyword, its terminator, compression flag and method, empty
// language tag and empty translated keyword).
constexpr char kPngReaderXmpschluessel[] = "XML:com.adobe.xmp";
constexpr SInt32 kXmpschluessellaenge = 17;
constexpr SInt32 kXmpvorspann = 22;

// A compressed international text inflates into at most this many bytes.
constexpr SInt32 kTextpuffer = 1 << 20;

// What an unknown chunk shows of its data in the comment.
constexpr SInt32 kAsciizeichen = 200;
constexpr SInt32 kHexbytes = 100;

// zlib answers.
constexpr SInt32 kZok = 0;
constexpr SInt32 kZende = 1;
constexpr SInt32 kZwoerterbuch = 2;
constexpr SInt32 kZpuffer = -5;

constexpr OSType Typ(const char (&t)[5]) { return FourCC(t); }

// ---- Colour type and bit depth

enum Farbtyp : SInt32 { kGrau = 0, kFarbe = 2, kPalette = 3, kGraualpha = 4, kFarbealpha = 6 };

struct Format {
    SInt16 pixeltiefe = 0;      // depth of the pixel buffer
    SInt32 abtastwerte = 1;     // samples per pixel in the data
    SInt32 filterbytes = 1;     // bytes per pixel for the filters
    SInt16 namenszusatz = 0;    // program string after the format name, 0 none
    bool alpha = false;
};

// The decoding of a colour type and bit depth; false for a pair the format
// does not define.
bool Formatbestimmen(SInt32 farbtyp, SInt32 bittiefe, Format& f) {
    const bool klein = bittiefe == 1 || bittiefe == 2 || bittiefe == 4 || bittiefe == 8;
    const bool tief = bittiefe == 8 || bittiefe == 16;
    switch (farbtyp) {
        case kGrau:
            if (!klein && bittiefe != 16) return false;
            f = {SInt16(bittiefe == 16 ? 8 : bittiefe), 1, bittiefe == 16 ? 2 : 1, SInt16(bittiefe == 16 ? kStrgrau16 : 0),
                 false};
            return true;
        case kPalette:
            if (!klein) return false;
            f = {SInt16(bittiefe), 1, 1, 0, false};
            return true;
        case kFarbe:
            if (!tief) return false;
            f = {32, 3, 3 * bittiefe / 8, SInt16(bittiefe == 16 ? kStrfarbe16 : 0), false};
            return true;
        case kGraualpha:
            if (!tief) return false;
            f = {32, 2, 2 * bittiefe / 8, SInt16(bittiefe == 16 ? kStrgrau16 : 0), true};
            return true;
        case kFarbealpha:
            if (!tief) return false;
            f = {32, 4, 4 * bittiefe / 8, SInt16(bittiefe == 16 ? kStrfarbe16 : 0), true};
            return true;
        default:
            return false;
    }
}

// ---- Interlace geometry

// One pass: the first column and row and the steps between them. Without
// interlace there is one pass over every pixel.
struct Durchgang {
    SInt32 spalte0, spaltenschritt, zeile0, zeilenschritt;
};
constexpr Durchgang kAdam7lesen[7] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                 {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
constexpr Durchgang kVoll = {0, 1, 0, 1};

SInt64 Aufgerundet(SInt64 n, SInt64 teiler) { return n > 0 ? (n + teiler - 1) / teiler : 0; }

// Columns and rows a pass has in an image; a pass without columns or
// without rows has no rows in the data at all.
void Durchgangsgroesse(const Durchgang& d, SInt32 breite, SInt32 hoehe, SInt64& spalten, SInt64& zeilen) {
    spalten = Aufgerundet(SInt64(breite) - d.spalte0, d.spaltenschritt);
    zeilen = Aufgerundet(SInt64(hoehe) - d.zeile0, d.zeilenschritt);
    if (spalten == 0 || zeilen == 0) spalten = zeilen = 0;
}

// ---- Filters

// The Paeth predictor of left a, above b and upper left c, without
// branches: with p = a + b - c, |p - a| = |b - c|, |p - b| = |a - c| and
// |p - c| = |a + b - 2c|; ties go to a, then b.
inline int Paethschnell(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - c - c);
    const int bc = pb <= pc ? b : c;
    return pa <= pb && pa <= pc ? a : bc;
}

// The Paeth filter undone from the second pixel on, for pixels of B bytes:
// the channels' left and upper-left neighbours stay in registers, and the
// B channels, independent of each other, run side by side.
template <int B>
void Paethpixel(UInt8* zeile, const UInt8* vorher, SInt64 n) {
    int a[B], c[B];
    for (int k = 0; k < B; ++k) a[k] = zeile[k], c[k] = vorher[k];
    for (SInt64 i = B; i < n; i += B) {
        for (int k = 0; k < B; ++k) {
            const int b = vorher[i + k];
            a[k] = UInt8(zeile[i + k] + Paethschnell(a[k], b, c[k]));
            c[k] = b;
        }
        for (int k = 0; k < B; ++k) zeile[i + k] = UInt8(a[k]);
    }
}

#if defined(__SSE2__)
// The same for pixels of 3 or 4 bytes with one pixel's channels in the lanes
// of one vector (16 bits a channel), the choice made as above: a where
// |b - c| is the least of the three, else b where |a - c| is, else c.
template <int B>
void PaethpixelSse2(UInt8* zeile, const UInt8* vorher, SInt64 n) {
    static_assert(B == 3 || B == 4);
    const __m128i null = _mm_setzero_si128();
    auto laden = [&](const UInt8* p) {
        UInt32 w = 0;
        std::memcpy(&w, p, B);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(w)), null);
    };
    auto betrag = [&](__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(null, x)); };
    __m128i a = laden(zeile), c = laden(vorher);
    for (SInt64 i = B; i < n; i += B) {
        const __m128i b = laden(vorher + i);
        const __m128i pa0 = _mm_sub_epi16(b, c), pb0 = _mm_sub_epi16(a, c);
        const __m128i pa = betrag(pa0), pb = betrag(pb0), pc = betrag(_mm_add_epi16(pa0, pb0));
        const __m128i kleinste = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        const __m128i nimma = _mm_cmpeq_epi16(kleinste, pa), nimmb = _mm_cmpeq_epi16(kleinste, pb);
        const __m128i bc = _mm_or_si128(_mm_and_si128(nimmb, b), _mm_andnot_si128(nimmb, c));
        const __m128i wahl = _mm_or_si128(_mm_and_si128(nimma, a), _mm_andnot_si128(nimma, bc));
        // Added bytewise: the sum wraps within the low byte, the high byte stays 0.
        a = _mm_add_epi8(laden(zeile + i), wahl);
        const UInt32 w = UInt32(_mm_cvtsi128_si32(_mm_packus_epi16(a, a)));
        std::memcpy(zeile + i, &w, B);
        c = b;
    }
}

// The same with SSE4.1: one instruction a magnitude and a choice, so that the
// chain from one pixel to the next (the left neighbour) is shorter.
template <int B>
__attribute__((target("sse4.1"))) void PaethpixelSse41(UInt8* zeile, const UInt8* vorher, SInt64 n) {
    static_assert(B == 3 || B == 4);
    const __m128i null = _mm_setzero_si128();
    auto laden = [&](const UInt8* p) __attribute__((target("sse4.1"))) {
        UInt32 w = 0;
        std::memcpy(&w, p, B);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(w)), null);
    };
    __m128i a = laden(zeile), c = laden(vorher);
    for (SInt64 i = B; i < n; i += B) {
        const __m128i b = laden(vorher + i), x = laden(zeile + i);
        const __m128i pa0 = _mm_sub_epi16(b, c), pb0 = _mm_sub_epi16(a, c);
        const __m128i pa = _mm_abs_epi16(pa0), pb = _mm_abs_epi16(pb0), pc = _mm_abs_epi16(_mm_add_epi16(pa0, pb0));
        // a unless |b - c| is above another; then b unless |a - c| is above |a + b - 2c|; else c.
        const __m128i nichta = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i bc = _mm_blendv_epi8(b, c, _mm_cmpgt_epi16(pb, pc));
        a = _mm_add_epi8(x, _mm_blendv_epi8(a, bc, nichta));
        const UInt32 w = UInt32(_mm_cvtsi128_si32(_mm_packus_epi16(a, a)));
        std::memcpy(zeile + i, &w, B);
        c = b;
    }
}
#endif

// Undoes the filter of a row in place: `zeile` and `vorher` hold n bytes
// behind the filter byte. False for an unknown filter (the row stays as it is).
// The first pixel (no left neighbour) is done apart, so the loops over the
// rest need no tests.
bool Entfiltern(UInt8 filter, UInt8* zeile, const UInt8* vorher, SInt64 n, SInt32 bpp) {
    const SInt64 erste = std::min<SInt64>(bpp, n);
    switch (filter) {
        case 0:
            return true;
        case 1:
            for (SInt64 i = bpp; i < n; ++i) zeile[i] = UInt8(zeile[i] + zeile[i - bpp]);
            return true;
        case 2:
            for (SInt64 i = 0; i < n; ++i) zeile[i] = UInt8(zeile[i] + vorher[i]);
            return true;
        case 3:
            for (SInt64 i = 0; i < erste; ++i) zeile[i] = UInt8(zeile[i] + (vorher[i] >> 1));
            for (SInt64 i = erste; i < n; ++i) zeile[i] = UInt8(zeile[i] + ((zeile[i - bpp] + vorher[i]) >> 1));
            return true;
        case 4:
            // Left and upper left are 0 for the first pixel: Paeth gives the byte above.
            for (SInt64 i = 0; i < erste; ++i) zeile[i] = UInt8(zeile[i] + vorher[i]);
            if (bpp == 3 && n >= 3 && n % 3 == 0) {
#if defined(__SSE2__)
                if (pv::processor::HasSse41())
                    PaethpixelSse41<3>(zeile, vorher, n);
                else
                    PaethpixelSse2<3>(zeile, vorher, n);
#else
                Paethpixel<3>(zeile, vorher, n);
#endif
                return true;
            }
            if (bpp == 4 && n >= 4 && n % 4 == 0) {
#if defined(__SSE2__)
                if (pv::processor::HasSse41())
                    PaethpixelSse41<4>(zeile, vorher, n);
                else
                    PaethpixelSse2<4>(zeile, vorher, n);
#else
                Paethpixel<4>(zeile, vorher, n);
#endif
                return true;
            }
            for (SInt64 i = erste; i < n; ++i)
                zeile[i] = UInt8(zeile[i] + Paethschnell(zeile[i - bpp], vorher[i], vorher[i - bpp]));
            return true;
        default:
            return false;
    }
}

// ---- The state of one call

struct Chunk {
    SInt32 laenge;    // the bytes of the chunk's data inside the input
    SInt32 position;  // where its data starts
};

struct PngLeser {
    Bildrec* bild;
    UInt8* daten;
    SInt32 laenge;
    SInt32 modus;
    Prozentdialogrec* prozent;

    bool jng = false;
    bool apple = false;
    SInt32 farbtyp = -1;
    SInt32 bittiefe = 0;
    bool interlace = false;
    SInt32 breite = 0;
    SInt32 hoehe = 0;
    std::vector<Chunk> idat;
    std::vector<Chunk> jdat;
    UInt8 palettenalpha[256];
    SInt32 alphaanzahl = 0;
    bool beschaedigt = false;
    bool unlesbar = false;  // the header cannot be trusted: the file is refused
    bool palette = false;   // a "PLTE" chunk was read
    // Comment lines collected during the walk, separated by carriage returns.
    std::string kommentar;

    PngLeser(Bildrec* b, Ptr p, SInt32 l, SInt32 m, Prozentdialogrec* pr)
        : bild(b), daten(reinterpret_cast<UInt8*>(p)), laenge(l), modus(m), prozent(pr) {
        std::fill(std::begin(palettenalpha), std::end(palettenalpha), UInt8(255));
    }
};

// ---- Comment text

// The lines are collected and added to the comment in one go after the
// walk (many chunks must not each grow the comment handle).
void Kommentarzeile(PngLeser& l, const std::string& text) {
    if (text.empty()) return;
    if (!l.kommentar.empty()) l.kommentar.push_back('\r');
    l.kommentar += text;
}

// Text chunks are Latin-1; the comment is UTF-8.
std::string Latin1nachUtf8(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (const char z : text) {
        const UInt8 c = UInt8(z);
        if (c < 0x80) {
            s.push_back(char(c));
        } else {
            s.push_back(char(0xC0 | (c >> 6)));
            s.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return s;
}

// The chunk's bytes as text.
std::string_view Chunktext(ByteReader r) {
    const std::span<const UInt8> b = r.view(r.remaining());
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Reads the bytes up to a zero byte and the zero; false (nothing read) when
// there is no zero.
bool Bisnull(ByteReader& r, std::string_view& feld) {
    const std::string_view rest = Chunktext(r.slice(r.position(), r.remaining()));
    const std::size_t null = rest.find('\0');
    if (null == std::string_view::npos) return false;
    feld = rest.substr(0, null);
    r.skip(null + 1);
    return true;
}

// "tEXt": the keyword's terminator becomes ":" and line feeds carriage
// returns. Software names are dropped, a comment gives its text, any other
// keyword its whole "keyword:text".
void Textchunk(PngLeser& l, ByteReader r) {
    std::string text(Chunktext(r));
    for (char& c : text) {
        if (c == 0) c = ':';
        else if (c == 10) c = 13;
    }
    std::string kopf;
    for (std::size_t i = 0; i < std::min<std::size_t>(text.size(), 255); ++i) {
        const UInt8 c = UInt8(text[i]);
        kopf.push_back(c >= 'a' && c <= 'z' ? char(c - 32) : char(c));
    }
    if (kopf.starts_with("SOFTWARE")) return;
    if (kopf.starts_with("COMMENT")) {
        if (text.size() > 8) Kommentarzeile(l, Latin1nachUtf8(std::string_view(text).substr(8)));
        return;
    }
    Kommentarzeile(l, Latin1nachUtf8(text));
}

// Any other chunk: its type and length, then its first bytes as text and
// in hexadecimal, into the diagnostic log. They are not the picture's
// comment: there they would be saved into every file made from the picture
// (a JPEG comment, a PNG text) and grow with each conversion.
void Unbekannterchunk(OSType typ, SInt32 deklariert, ByteReader r) {
    const std::string_view p = Chunktext(r);
    const SInt32 n = SInt32(p.size());
    auto zeichen = [](UInt8 c) { return c <= 31 || c >= 127 ? '.' : char(c); };
    std::string zeile;
    for (int k = 3; k >= 0; --k) zeile.push_back(zeichen(UInt8(typ >> (8 * k))));
    zeile += " chunklen " + std::to_string(deklariert) + " ignored:";
    Diagnosezeileausgeben("[PV] PNG: " + zeile);
    zeile = "ASCII: ";
    for (SInt32 i = 0; i < std::min(n, kAsciizeichen); ++i) zeile.push_back(zeichen(UInt8(p[std::size_t(i)])));
    Diagnosezeileausgeben("[PV] PNG: " + zeile);
    zeile = "HEX: ";
    for (SInt32 i = 0; i < std::min(n, kHexbytes); ++i) {
        Str255 hex;
        Numtohex2(UInt8(p[std::size_t(i)]), hex);
        zeile += hex.str();
    }
    Diagnosezeileausgeben("[PV] PNG: " + zeile);
}

// ---- Ancillary chunks

void Transparenzchunk(PngLeser& l, ByteReader r, SInt32 n) {
    Bildrec* bild = l.bild;
    l.alphaanzahl = 0;
    switch (l.farbtyp) {
        case kGrau: {
            if (n < 2) return;
            if (l.bittiefe != 1 && l.bittiefe != 2 && l.bittiefe != 4 && l.bittiefe != 8 && l.bittiefe != 16) return;
            const SInt16 rampe = SInt16(std::min<SInt32>(l.bittiefe, 8));
            Bildpalette skala;
            Graustufenpalettesetzen(skala, rampe, false);
            // 16-bit grey is shown by its high byte; a value beyond the
            // ramp of the depth marks no colour.
            SInt32 wert = r.u16be();
            if (l.bittiefe == 16) wert >>= 8;
            if (wert >= (1 << rampe)) return;
            bild->Transparenzindex = wert;
            bild->Transparenzfarbe = skala[wert];
            bild->Transparenzaktiv = true;
            return;
        }
        case kFarbe: {
            if (n < 6) return;
            const UInt16 rot = r.u16be(), gruen = r.u16be(), blau = r.u16be();
            if (l.bittiefe == 16)
                Rgbsetzen(bild->Transparenzfarbe, rot, gruen, blau);
            else
                Rgb8bitsetzen(bild->Transparenzfarbe, UInt8(rot), UInt8(gruen), UInt8(blau));
            bild->Transparenzaktiv = true;
            return;
        }
        case kPalette: {
            const SInt32 anzahl = std::min<SInt32>(n, 256);
            r.bytes(l.palettenalpha, std::size_t(anzahl));
            l.alphaanzahl = anzahl;
            return;
        }
        default:
            return;
    }
}

// "iCCP": the profile inflated and stored as a profile file that the image
// refers to. The reference changes only when the profile was stored.
void Profilchunk(PngLeser& l, ByteReader r) {
    // The profile's name and its zero, the compression method, the data.
    std::string_view name;
    if (!Bisnull(r, name) || !r.skip(1) || SInt64(r.remaining()) < kProfilminimum) return;
    const std::span<const UInt8> daten = r.view(r.remaining());
    Ptr profil = NewPtr(kProfilpuffer);
    ZStreamPtr z = ZStreamNew();
    if (profil && z && ZInflateInit(z) == kZok) {
        ZStreamSetInput(z, daten.data(), SInt32(daten.size()));
        ZStreamSetOutput(z, profil, kProfilpuffer);
        const SInt32 antwort = ZInflate(z);
        const SInt32 gesamt = ZStreamGetTotalOut(z);
        ZInflateEnd(z);
        if (antwort != kZwoerterbuch && gesamt > 0) {
            FSSpec spec = l.bild->Farbprofilspec;
            spec.name.clear();
            if (PrvSaveProfileData(profil, gesamt, spec) == noErr) {
                l.bild->Farbprofilspec = spec;
                l.bild->Farbprofilaktiv = true;
            }
        }
    }
    ZStreamDispose(z);
    if (profil) DisposePtr(profil);
}

// "iTXt" other than XMP: UTF-8 text (inflated when compressed), shown as
// "tEXt" is, line feeds becoming carriage returns.
void Internationalertext(PngLeser& l, ByteReader r) {
    std::string_view name;
    if (!Bisnull(r, name) || name.empty() || r.remaining() < 2) return;
    const std::string schluessel(name);
    const UInt8 komprimiert = r.u8();
    r.skip(1);  // the compression method
    for (int feld = 0; feld < 2; ++feld) {  // language tag, translated keyword
        std::string_view ueberspringen;
        if (!Bisnull(r, ueberspringen)) return;
    }
    const std::string_view rest = Chunktext(r);
    std::string text;
    if (komprimiert == 0) {
        text.assign(rest);
    } else {
        Ptr puffer = NewPtr(kTextpuffer);
        ZStreamPtr z = ZStreamNew();
        if (puffer && z && ZInflateInit(z) == kZok) {
            ZStreamSetInput(z, reinterpret_cast<const UInt8*>(rest.data()), SInt32(rest.size()));
            ZStreamSetOutput(z, puffer, kTextpuffer);
            ZInflate(z);
            const SInt32 gesamt = ZStreamGetTotalOut(z);
            ZInflateEnd(z);
            if (gesamt > 0) text.assign(puffer, std::size_t(gesamt));
        }
        ZStreamDispose(z);
        if (puffer) DisposePtr(puffer);
    }
    for (char& c : text) {
        if (c == '\n') c = '\r';
        else if (c == '\0') c = ' ';
    }
    std::string kopf;
    for (char c : schluessel) kopf.push_back(c >= 'a' && c <= 'z' ? char(c - 32) : c);
    if (kopf == "SOFTWARE") return;
    Kommentarzeile(l, kopf == "COMMENT" ? text : schluessel + ":" + text);
}

void PngReaderXmpchunk(PngLeser& l, ByteReader r) {
    const std::string_view p = Chunktext(r);
    if (!p.starts_with(std::string_view(kPngReaderXmpschluessel, kXmpschluessellaenge))) {
        Internationalertext(l, r);
        return;
    }
    if (p.size() < std::size_t(kXmpvorspann)) return;
    const std::string_view paket = p.substr(kXmpvorspann);
    if (paket.empty()) return;
    Handle h = NewHandle(Size(paket.size()));
    if (!h) return;
    std::memcpy(*h, paket.data(), paket.size());
    if (l.bild->Xmphdl) DisposeHandle(l.bild->Xmphdl);
    l.bild->Xmphdl = h;
}

// "eXIf": the picture's EXIF (a TIFF structure, by some writers behind
// "Exif" and two zero bytes), taken as a JPEG's is; the pixels stand as
// stored, so the orientation stays the camera's.
void Exifchunk(PngLeser& l, ByteReader r) {
    const std::size_t n = r.remaining();
    std::vector<UInt8> payload{'E', 'x', 'i', 'f', 0, 0};
    const std::size_t anfang = payload.size();
    payload.resize(anfang + n);
    if (n == 0 || !r.bytes(payload.data() + anfang, n)) return;
    if (n >= 6 && std::memcmp(payload.data() + anfang, "Exif\0\0", 6) == 0)
        payload.erase(payload.begin(), payload.begin() + SInt64(anfang));
    const UInt8* t = payload.data() + 6;
    const std::size_t tiff = payload.size() - 6;
    const bool kopf = tiff >= 8 && ((t[0] == 'I' && t[1] == 'I' && t[2] == 42 && t[3] == 0) ||
                                    (t[0] == 'M' && t[1] == 'M' && t[2] == 0 && t[3] == 42));
    if (!kopf || l.bild->Exifdaten) return;
    Exifpayloaduebernehmen(l.bild, payload.data(), SInt64(payload.size()), l.modus);
}

// ---- The chunk walk

void Chunkswandern(PngLeser& l) {
    Bildrec* bild = l.bild;
    const ByteReader datei(l.daten, std::size_t(l.laenge));
    SInt64 pos = 8;
    struct {
        bool kopf = false, palette = false, idatende = false;
    } sprofil;
    while (pos + 8 <= l.laenge) {
        ByteReader kopf = datei.slice(std::size_t(pos), 8);
        const SInt32 deklariert = kopf.s32be();
        const OSType typ = kopf.fourcc();
        if (deklariert < 0) break;
        // The chunk's data as far as the input goes.
        const SInt64 datenpos = pos + 8;
        const SInt32 n = SInt32(std::min<SInt64>(deklariert, l.laenge - datenpos));
        ByteReader r = datei.slice(std::size_t(datenpos), std::size_t(n));

        // A chunk that runs past the end of the file (its length wrong, or
        // the file cut short) is read as far as it goes, and the file is
        // damaged.
        if (datenpos + SInt64(deklariert) + 4 > l.laenge) l.beschaedigt = true;
        // A chunk type is four letters; anything else is damage.
        for (int i = 0; i < 4; ++i) {
            const UInt8 c = UInt8(typ >> (8 * i));
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) l.beschaedigt = true;
        }
        // The checksum over type and data, where the file holds it. A
        // critical chunk (upper-case first letter) whose checksum is wrong
        // makes a header unusable and the image damaged; an ancillary one is
        // skipped.
        if (!l.apple && typ != Typ("CgBI") && datenpos + SInt64(deklariert) + 4 <= l.laenge) {
            const UInt32 gespeichert = datei.at(std::size_t(datenpos + deklariert)).u32be();
            const uLong berechnet = crc32(crc32(0L, Z_NULL, 0), l.daten + pos + 4, uInt(deklariert) + 4);
            if (gespeichert != UInt32(berechnet)) {
                const bool kritisch = ((typ >> 24) & 0x20) == 0;
                if (typ == Typ("IHDR") || typ == Typ("JHDR")) {
                    l.unlesbar = true;
                    return;
                }
                if (kritisch) {
                    l.beschaedigt = true;
                } else {
                    pos = datenpos + SInt64(deklariert) + 4;
                    continue;
                }
            }
        }

        if (typ == Typ("IEND")) return;
        // The order the format prescribes: one header first, at most one
        // palette before the image data, the image data in one run. A
        // chunk out of place (a repeated header or palette, image data
        // split by other chunks) makes the file damaged.
        const bool kopfchunk = typ == Typ("IHDR") || typ == Typ("JHDR");
        if ((kopfchunk && sprofil.kopf) || (typ == Typ("PLTE") && (sprofil.palette || !l.idat.empty())) ||
            (typ == Typ("IDAT") && sprofil.idatende && !l.jng))
            l.beschaedigt = true;
        if (kopfchunk) sprofil.kopf = true;
        if (typ == Typ("PLTE")) sprofil.palette = true;
        if (typ != Typ("IDAT") && !l.idat.empty()) sprofil.idatende = true;
        if (typ == Typ("CgBI")) {
            l.apple = true;
        } else if (typ == Typ("IHDR")) {
            if (n >= 13) {
                l.breite = r.s32be();
                l.hoehe = r.s32be();
                l.bittiefe = r.u8();
                l.farbtyp = r.u8();
                const UInt8 kompression = r.u8(), filter = r.u8(), interlace = r.u8();
                l.interlace = interlace != 0;
                // Methods the format does not define (the Apple variant
                // keeps the standard ones too).
                if (kompression != 0 || filter != 0 || interlace > 1) l.unlesbar = true;
            } else {
                l.unlesbar = true;
            }
        } else if (typ == Typ("JHDR")) {
            if (n >= 16) {
                l.breite = r.s32be();
                l.hoehe = r.s32be();
                const UInt8 jngfarbe = r.u8();
                l.bittiefe = 8;
                if (jngfarbe == 8 || jngfarbe == 12) l.farbtyp = kGrau;
                else if (jngfarbe == 10 || jngfarbe == 14) l.farbtyp = kFarbe;
            }
        } else if (typ == Typ("IDAT")) {
            l.idat.push_back({n, SInt32(datenpos)});
        } else if (typ == Typ("JDAT")) {
            l.jdat.push_back({n, SInt32(datenpos)});
        } else if (typ == Typ("PLTE")) {
            l.palette = n >= 3;
            std::fill(bild->Bildpalette, bild->Bildpalette + 256, RGBColor{0, 0, 0});
            const SInt32 eintraege = std::min<SInt32>(n / 3, 256);
            for (SInt32 i = 0; i < eintraege; ++i) {
                const UInt8 rot = r.u8(), gruen = r.u8(), blau = r.u8();
                Rgb8bitsetzen(bild->Bildpalette[i], rot, gruen, blau);
            }
        } else if (typ == Typ("pHYs")) {
            if (n >= 9) {
                const UInt32 x = r.u32be(), y = r.u32be();
                // Metres only; a zero density says nothing.
                if (r.u8() == 1) {
                    if (x > 0) bild->Aufloesungx = x * 0.0254;
                    if (y > 0) bild->Aufloesungy = y * 0.0254;
                }
            }
        } else if (typ == Typ("gAMA")) {
            if (n >= 4) {
                const UInt32 g = r.u32be();
                // A file gamma of 0 has no inverse; it is ignored.
                if (g > 0) {
                    SInt32 prozent = SInt32(std::min(100.0 / (g / 100000.0) + 0.5, 1.0e6));
                    Bereichstest(prozent, 80, 300);
                    bild->Gamma = prozent;
                }
            }
        } else if (typ == Typ("tEXt")) {
            Textchunk(l, r);
        } else if (typ == Typ("tRNS")) {
            Transparenzchunk(l, r, n);
        } else if (typ == Typ("iTXt")) {
            PngReaderXmpchunk(l, r);
        } else if (typ == Typ("iCCP")) {
            Profilchunk(l, r);
        } else if (typ == Typ("eXIf")) {
            Exifchunk(l, r);
        } else if (typ == Typ("sRGB")) {
            FSSpec spec;
            if (G_folderptr && Getaliasspecrec(G_folderptr->SRGBalias, spec) == noErr) {
                bild->Farbprofilspec = spec;
                bild->Farbprofilaktiv = true;
            }
        } else if (typ == Typ("sBIT") || typ == Typ("bKGD")) {
            // read and ignored
        } else {
            Unbekannterchunk(typ, deklariert, r);
        }
        pos = datenpos + SInt64(deklariert) + 4;
    }
    // The end came before the end chunk: the file was cut short.
    l.beschaedigt = true;
}

// Moves the data of the listed chunks to follow one another from the first
// chunk's data on; the total length. Chunks lie in file order, so each
// moves only to the front over bytes that were already read.
SInt32 Zusammenfuegen(UInt8* daten, const std::vector<Chunk>& liste) {
    if (liste.empty()) return 0;
    SInt64 schreiben = liste[0].position;
    for (const Chunk& c : liste) {
        if (c.laenge > 0 && c.position != schreiben) std::memmove(daten + schreiben, daten + c.position, std::size_t(c.laenge));
        schreiben += c.laenge;
    }
    return SInt32(schreiben - liste[0].position);
}

// ---- Row sources

// The filtered rows, one after another: from the zlib stream over the
// joined image data, or from the block the Apple variant inflated at once.
class PngZeilenquelle {
public:
    enum Ergebnis { kVoll, kLetzte, kEnde, kKurz, kKeine, kFehler };

    explicit PngZeilenquelle(ZStreamPtr z) : z_(z) {}
    PngZeilenquelle(const UInt8* block, SInt64 laenge) : block_(block), blocklaenge_(laenge) {}

    // Fills n bytes. kVoll: a whole row. kLetzte: the stream ended with this
    // whole row; kEnde: it had ended before. kKurz:
    // the data ran out inside the row (the rest is zero); kKeine: it had run
    // out before. kFehler: damaged data.
    Ergebnis Lesen(UInt8* ziel, SInt64 n) {
        if (!z_) {
            const SInt64 da = std::max<SInt64>(0, std::min(n, blocklaenge_ - pos_));
            if (da > 0) std::memcpy(ziel, block_ + pos_, std::size_t(da));
            if (da < n) std::memset(ziel + da, 0, std::size_t(n - da));
            pos_ += da;
            return da == n ? kVoll : da > 0 ? kKurz : kKeine;
        }
        ZStreamSetOutput(z_, ziel, SInt32(n));
        const SInt32 antwort = ZInflate(z_);
        const SInt64 da = n - ZStreamGetAvailOut(z_);
        if (da < n) std::memset(ziel + da, 0, std::size_t(n - da));
        if (antwort == kZende) return da == n ? kLetzte : da > 0 ? kKurz : kEnde;
        if (antwort == kZok || antwort == kZpuffer) return da == n ? kVoll : da > 0 ? kKurz : kKeine;
        return kFehler;
    }

private:
    ZStreamPtr z_ = nullptr;
    const UInt8* block_ = nullptr;
    SInt64 blocklaenge_ = 0;
    SInt64 pos_ = 0;
};

// ---- Placing rows

inline void PngReaderPixel32(UInt8* p, UInt8 a, UInt8 r, UInt8 g, UInt8 b) {
    p[0] = a;
    p[1] = r;
    p[2] = g;
    p[3] = b;
}

struct PngZiel {
    UInt8* basis;
    SInt64 zeilenbytes;
    SInt32 tiefe;
};

// Places the unfiltered bytes of one row of a pass: pixel k goes to column
// spalte0 + k * schritt of pixel-buffer row y.
void Zeileplatzieren(const PngLeser& l, const Format& f, const PngZiel& z, const UInt8* s, SInt64 pixel, SInt32 y,
                     SInt32 spalte0, SInt32 schritt, bool vertauschen) {
    UInt8* zeile = z.basis + SInt64(y) * z.zeilenbytes;
    const SInt32 bits = l.bittiefe;
    if (z.tiefe <= 8) {
        if (bits == 16) {
            for (SInt64 k = 0; k < pixel; ++k) zeile[spalte0 + k * schritt] = s[2 * k];
        } else if (schritt == 1 && spalte0 == 0) {
            std::memcpy(zeile, s, std::size_t(Aufgerundet(pixel * bits, 8)));
        } else if (bits == 8) {
            for (SInt64 k = 0; k < pixel; ++k) zeile[spalte0 + k * schritt] = s[k];
        } else {
            const UInt32 maske = (1u << bits) - 1;
            for (SInt64 k = 0; k < pixel; ++k) {
                const SInt64 qbit = k * bits;
                const UInt32 wert = (s[qbit >> 3] >> (8 - bits - (qbit & 7))) & maske;
                const SInt64 zbit = (spalte0 + k * schritt) * bits;
                const int schieben = int(8 - bits - (zbit & 7));
                UInt8& ziel = zeile[zbit >> 3];
                ziel = UInt8((ziel & ~(maske << schieben)) | (wert << schieben));
            }
        }
        return;
    }
    // 32-bit pixels; with 16-bit samples only the high byte of each counts.
    const SInt32 abstand = bits / 8;
    const SInt32 pixelbytes = abstand * f.abtastwerte;
    if (abstand == 1 && !vertauschen && (l.farbtyp == kFarbe || l.farbtyp == kFarbealpha)) {
        // 8-bit colour, with or without alpha: the common rows without the
        // choice per pixel.
        UInt8* d = zeile + 4 * spalte0;
        const SInt64 weiter = 4 * SInt64(schritt);
        if (l.farbtyp == kFarbe)
            for (SInt64 k = 0; k < pixel; ++k, s += 3, d += weiter) PngReaderPixel32(d, 0, s[0], s[1], s[2]);
        else
            for (SInt64 k = 0; k < pixel; ++k, s += 4, d += weiter) PngReaderPixel32(d, s[3], s[0], s[1], s[2]);
        return;
    }
    for (SInt64 k = 0; k < pixel; ++k) {
        const UInt8* q = s + k * pixelbytes;
        UInt8* d = zeile + 4 * (spalte0 + k * schritt);
        switch (l.farbtyp) {
            case kGraualpha:
                PngReaderPixel32(d, q[abstand], q[0], q[0], q[0]);
                break;
            case kFarbe:
                if (vertauschen) PngReaderPixel32(d, 0, q[2], q[1], q[0]);
                else PngReaderPixel32(d, 0, q[0], q[abstand], q[2 * abstand]);
                break;
            default:  // colour with alpha
                if (vertauschen) PngReaderPixel32(d, q[3], q[2], q[1], q[0]);
                else PngReaderPixel32(d, q[3 * abstand], q[0], q[abstand], q[2 * abstand]);
                break;
        }
    }
}

// Decodes every row of every pass from the source into the pixel buffer.
void Zeilendekodieren(PngLeser& l, const Format& f, const PngZiel& z, PngZeilenquelle& quelle) {
    const Durchgang* durchgaenge = l.interlace ? kAdam7lesen : &kVoll;
    const int anzahl = l.interlace ? 7 : 1;
    SInt64 gesamt = 0, groesste = 0;
    for (int d = 0; d < anzahl; ++d) {
        SInt64 spalten = 0, zeilen = 0;
        Durchgangsgroesse(durchgaenge[d], l.breite, l.hoehe, spalten, zeilen);
        gesamt += zeilen;
        groesste = std::max(groesste, spalten);
    }
    const auto zeilenbytes = [&](SInt64 pixel) { return Aufgerundet(pixel * l.bittiefe * f.abtastwerte, 8); };
    std::vector<UInt8> aktuell(std::size_t(zeilenbytes(groesste) + 1)), vorher(aktuell.size());
    // The colour order of the Apple variant is undone for non-interlaced
    // 8-bit rows.
    const bool vertauschen = l.apple && l.bittiefe == 8 && !l.interlace;
    const bool verbose = pv::prefs::Settings().Miscverboseconsole != 0;

    SInt64 fertig = 0;
    SInt32 letzterprozent = -1;
    for (int d = 0; d < anzahl; ++d) {
        const Durchgang& dg = durchgaenge[d];
        SInt64 spalten = 0, zeilen = 0;
        Durchgangsgroesse(dg, l.breite, l.hoehe, spalten, zeilen);
        const SInt64 n = zeilenbytes(spalten);
        std::fill(vorher.begin(), vorher.end(), UInt8(0));
        for (SInt64 r = 0; r < zeilen; ++r) {
            const PngZeilenquelle::Ergebnis e = quelle.Lesen(aktuell.data(), n + 1);
            // A stream that ended before the last row, an inflate error or
            // data that runs out leaves the rest 0 and marks the image
            // damaged.
            if (e == PngZeilenquelle::kFehler || e == PngZeilenquelle::kKeine || e == PngZeilenquelle::kEnde) {
                l.beschaedigt = true;
                return;
            }
            const UInt8 filter = aktuell[0];
            if (!Entfiltern(filter, aktuell.data() + 1, vorher.data() + 1, n, f.filterbytes)) {
                l.beschaedigt = true;
                if (verbose) {
                    std::fprintf(stderr, "Line: %lld unknown filter: %d\n", static_cast<long long>(fertig), int(filter));
                    std::fflush(stderr);
                }
            }
            Zeileplatzieren(l, f, z, aktuell.data() + 1, spalten, SInt32(dg.zeile0 + r * dg.zeilenschritt),
                            dg.spalte0, dg.spaltenschritt, vertauschen);
            std::swap(aktuell, vorher);
            ++fertig;
            const SInt32 prozent = SInt32(fertig * 100 / std::max<SInt64>(gesamt, 1));
            if (prozent != letzterprozent) {
                letzterprozent = prozent;
                ProzentZahlSetzen(l.prozent, prozent);
            }
            if (e == PngZeilenquelle::kKurz) {
                l.beschaedigt = true;
                return;
            }
            if (e == PngZeilenquelle::kLetzte) {
                // The stream ended with this row: damaged unless it is the last.
                if (fertig < gesamt) l.beschaedigt = true;
                return;
            }
        }
    }
}

// The joined JPEG stream of a JNG read into a temporary record and copied
// over the pixel buffer. False when the JPEG reader finds no picture in it
// (the buffer stays cleared); the JPEG reader tells of damaged data itself.
bool Jngdekodieren(PngLeser& l, const Str255& dateiname) {
    const SInt32 laenge = Zusammenfuegen(l.daten, l.jdat);
    if (laenge <= 0) return false;
    Bildrec* temp = nullptr;
    Initbildptr(temp);
    if (!temp) return true;
    Initfuerneuesbild(temp);
    FSSpec datei;
    datei.name = dateiname;
    Ptr strom = reinterpret_cast<Ptr>(l.daten + l.jdat[0].position);
    const bool gelesen =
        Jfifauspacken(temp, strom, laenge, datei, kPngReaderJpegtyp, false, false, 0, l.modus, l.prozent, false, 0, 0) &&
        temp->Bildgworld;
    if (gelesen) {
        Rect quelle, ziel;
        PrvGetGWorldBounds(temp->Bildgworld, &quelle);
        PrvGetGWorldBounds(l.bild->Bildgworld, &ziel);
        GWorldRetten();
        Prvcopybitsgworldtogworld(temp->Bildgworld, l.bild->Bildgworld, quelle, ziel, srcCopy, nullptr);
        GWorldRestaurieren();
    }
    Bildinhaltloeschen(temp);
    Disposebildptr(temp);
    return gelesen;
}

// ---- The image data inflated at once

std::atomic<bool> gGanzinflieren{true};
std::atomic<UInt32> gGanzinfliert{0};

struct PngReaderInflaterFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// This thread's decompressor, made on first use (null when out of memory).
libdeflate_decompressor* PngReaderInflater() {
    thread_local std::unique_ptr<libdeflate_decompressor, PngReaderInflaterFree> d(libdeflate_alloc_decompressor());
    return d.get();
}

// The joined image data of a non-interlaced picture inflated at once by
// libdeflate into the end of the pixel buffer (it needs its whole output in
// one block; the pixel buffer holds it when a buffer row is no shorter than a
// filtered row, so nothing is allocated), the rows then undone from there.
// Row r is copied out before buffer row r is written, and buffer row r ends
// before filtered row r + 1 starts, so no row is overwritten before it is
// read. True when the picture was decoded so; false when it was not tried
// or libdeflate did not inflate exactly the rows (damaged or cut data, more
// data than rows, a wrong checksum): the buffer is cleared again and zlib's
// stream reads the same bytes, which keeps the rows before the damage.
bool Ganzinflieren(PngLeser& l, const Format& f, const PngZiel& z, const UInt8* daten, SInt32 laenge) {
    if (l.interlace || !gGanzinflieren.load(std::memory_order_relaxed) || laenge <= 0) return false;
    const SInt64 zeile = Aufgerundet(SInt64(l.breite) * l.bittiefe * f.abtastwerte, 8) + 1;
    if (z.zeilenbytes < zeile) return false;
    const SInt64 puffer = z.zeilenbytes * l.hoehe, gefiltert = zeile * l.hoehe;
    libdeflate_decompressor* d = PngReaderInflater();
    if (!d) return false;
    UInt8* block = z.basis + (puffer - gefiltert);
    if (libdeflate_zlib_decompress(d, daten, std::size_t(laenge), block, std::size_t(gefiltert), nullptr) !=
        LIBDEFLATE_SUCCESS) {
        std::memset(block, 0, std::size_t(gefiltert));
        return false;
    }
    PngZeilenquelle quelle(block, gefiltert);
    Zeilendekodieren(l, f, z, quelle);
    // The bytes behind each row's pixels (the row's padding) held filtered
    // data: zero, as in a buffer the stream filled.
    const SInt64 pixelbytes = Aufgerundet(SInt64(l.breite) * z.tiefe, 8);
    if (pixelbytes < z.zeilenbytes)
        for (SInt32 y = 0; y < l.hoehe; ++y)
            std::memset(z.basis + SInt64(y) * z.zeilenbytes + pixelbytes, 0, std::size_t(z.zeilenbytes - pixelbytes));
    gGanzinfliert.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// The standard image data: one zlib stream over the joined "IDAT" data
// (inflated at once where it can be). False when the stream could not be
// made.
bool Pngdekodieren(PngLeser& l, const Format& f, const PngZiel& z) {
    if (l.idat.empty()) {
        l.beschaedigt = true;
        return true;
    }
    const SInt32 laenge = Zusammenfuegen(l.daten, l.idat);
    if (Ganzinflieren(l, f, z, l.daten + l.idat[0].position, laenge)) return true;
    ZStreamPtr strom = ZStreamNew();
    if (!strom || ZInflateInit(strom) != kZok) {
        ZStreamDispose(strom);
        return false;
    }
    ZStreamSetInput(strom, l.daten + l.idat[0].position, laenge);
    PngZeilenquelle quelle(strom);
    Zeilendekodieren(l, f, z, quelle);
    ZInflateEnd(strom);
    ZStreamDispose(strom);
    return true;
}

// The Apple variant: every "IDAT" chunk a raw deflate stream of its own,
// inflated at once into a block the size of the image's filtered rows.
// False when that block cannot be had.
bool Appledekodieren(PngLeser& l, const Format& f, const PngZiel& z) {
    SInt64 gesamt = 0;
    const Durchgang* durchgaenge = l.interlace ? kAdam7lesen : &kVoll;
    for (int d = 0; d < (l.interlace ? 7 : 1); ++d) {
        SInt64 spalten = 0, zeilen = 0;
        Durchgangsgroesse(durchgaenge[d], l.breite, l.hoehe, spalten, zeilen);
        gesamt += zeilen * (Aufgerundet(spalten * l.bittiefe * f.abtastwerte, 8) + 1);
    }
    if (gesamt > 0x7FFFFFFF) return false;
    Ptr block = NewPtrClear(Size(std::max<SInt64>(gesamt, 1)));
    if (!block) return false;
    std::vector<ZChunk> liste;
    for (const Chunk& c : l.idat) liste.push_back({c.laenge, c.position});
    SInt32 erzeugt = 0;
    ZInflateRawChunks(l.daten, l.laenge, liste.data(), SInt32(liste.size()), reinterpret_cast<UInt8*>(block),
                      SInt32(gesamt), erzeugt);
    PngZeilenquelle quelle(reinterpret_cast<const UInt8*>(block), erzeugt);
    Zeilendekodieren(l, f, z, quelle);
    DisposePtr(block);
    return true;
}

// ---- Palette transparency

// A palette image with a transparency table: a table of opaque entries
// changes nothing; one fully transparent entry among opaque ones stays a
// transparent index; any other table (a partly transparent entry, several
// transparent ones) turns the image into 32-bit pixels with alpha. False
// when it stays indexed without alpha.
bool Palettentransparenz(PngLeser& l) {
    Bildrec* bild = l.bild;
    SInt32 nullen = 0, nullindex = -1;
    bool sonstvoll = true;
    for (SInt32 i = 0; i < l.alphaanzahl; ++i) {
        if (l.palettenalpha[i] == 0) {
            ++nullen;
            nullindex = i;
        } else if (l.palettenalpha[i] != 255) {
            sonstvoll = false;
        }
    }
    if (nullen == 0 && sonstvoll) return false;  // every entry opaque
    if (nullen == 1 && sonstvoll) {
        bild->Transparenzindex = nullindex;
        bild->Transparenzfarbe = bild->Bildpalette[nullindex];
        bild->Transparenzaktiv = true;
        return false;
    }
    GWorldPtr neu = nullptr;
    CTabHandle neutabelle = nullptr;
    if (Prvnewgworldandctab(&neu, l.breite, l.hoehe, 32, bild->Bildpalette, &neutabelle) != noErr) {
        PrvDisposeGWorld(&neu);
        PrvDisposeCTab(&neutabelle);
        return false;
    }
    const SInt32 tiefe = bild->Bildtiefe;
    {
        pv::bridges::GWorldLock sperre(neu);
        const auto* quelle = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        auto* ziel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
        const SInt64 qzeile = PrvGetRowBytes(bild->Bildgworld), zzeile = PrvGetRowBytes(neu);
        const UInt32 maske = (1u << tiefe) - 1;
        for (SInt32 y = 0; y < l.hoehe; ++y) {
            const UInt8* q = quelle + y * qzeile;
            UInt8* d = ziel + y * zzeile;
            for (SInt32 x = 0; x < l.breite; ++x) {
                const SInt64 bit = SInt64(x) * tiefe;
                const UInt32 index = (q[bit >> 3] >> (8 - tiefe - (bit & 7))) & maske;
                const RGBColor& c = bild->Bildpalette[index];
                PngReaderPixel32(d + 4 * x, l.palettenalpha[index], UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8));
            }
        }
    }
    PrvUnlockGWorld(bild->Bildgworld);
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    bild->Bildgworld = neu;
    bild->Bildfarbtabelle = neutabelle;
    bild->Bildtiefe = 32;
    PrvLockGWorld(bild->Bildgworld);
    return true;
}

// Whether the IDAT data is far too short for the rows the header claims:
// deflate codes at most 1,032 bytes in a byte (258 bytes a match of two
// bits at best), so data that would give less than the rows' samples and
// filter bytes cannot hold the picture.
bool Datenzuknapp(const PngLeser& l) {
    SInt64 kanaele = 1;
    if (l.farbtyp == kFarbe) kanaele = 3;
    else if (l.farbtyp == kGraualpha) kanaele = 2;
    else if (l.farbtyp == kFarbealpha) kanaele = 4;
    const SInt64 zeile = (SInt64(std::max<SInt32>(l.breite, 0)) * kanaele * l.bittiefe + 7) / 8 + 1;
    SInt64 daten = 0;
    for (const Chunk& c : l.idat) daten += std::max<SInt32>(c.laenge, 0);
    return zeile * std::max<SInt32>(l.hoehe, 0) > (daten + 1) * 1032 + 65536;
}

}  // namespace

namespace pv::png::detail {
void SetWholeInflate(bool on) { gGanzinflieren.store(on, std::memory_order_relaxed); }
bool WholeInflate() { return gGanzinflieren.load(std::memory_order_relaxed); }
UInt32 PicturesInflatedWhole() { return gGanzinfliert.load(std::memory_order_relaxed); }
}  // namespace pv::png::detail

Boolean Pngauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 8) return false;
    const bool png = std::memcmp(puffer, kPngReaderPngsignatur, 8) == 0;
    const bool jng = std::memcmp(puffer, kJngsignatur, 8) == 0;
    if (!png && !jng) return false;

    PngLeser l(bild, puffer, laenge, modus, prozent);
    l.jng = jng;
    Chunkswandern(l);
    if (!l.kommentar.empty())
        Kommentarergaenzen(l.kommentar.data(), SInt32(l.kommentar.size()), true, bild->Kommentarhdl, false);

    Format f;
    // A header that cannot be trusted, or a palette image without its
    // palette: the file is damaged, and nothing of it is shown.
    if (l.unlesbar) {
        ALRTOK(kPngMeldungunlesbar, dateiname, Str255(), modus);
        return false;
    }
    if (l.idat.empty() && l.jdat.empty()) return false;
    if (!Formatbestimmen(l.farbtyp, l.bittiefe, f)) return false;
    if (!l.jng && l.farbtyp == kPalette && !l.palette) {
        ALRTOK(kPngMeldungunlesbar, dateiname, Str255(), modus);
        return false;
    }

    Infotitelausgebennr(prozent, kPngStrlesetitel);
    Stringholen(kStrformatpng, bild->Formatname);
    if (f.namenszusatz) {
        Str255 zusatz;
        Stringholen(f.namenszusatz, zusatz);
        bild->Formatname.append(zusatz);
    }
    bild->Formatcode = kFormatcode;

    // The size is checked before the buffer is made: a side of at least one
    // pixel, and no more pixels than the image decoders' ceiling.
    SInt32 fehler = noErr;
    if (l.breite < 1 || l.hoehe < 1 || l.breite > kPrvMaxGWorldSide || l.hoehe > kPrvMaxGWorldSide)
        fehler = paramErr;
    else if (pv::graphics::PictureTooLarge(l.breite, l.hoehe))
        fehler = memFullErr;
    if (fehler == noErr && !l.jng && Datenzuknapp(l)) {
        // A few bytes claiming a picture their deflate data cannot hold:
        // refused before its buffer is made.
        ALRTOK(kPngMeldungunlesbar, dateiname, Str255(), modus);
        return false;
    }
    if (fehler == noErr) {
        bild->Bildbreite = l.breite;
        bild->Bildhoehe = l.hoehe;
        bild->Bildtiefe = f.pixeltiefe;
        if (l.farbtyp == kGrau || l.farbtyp == kGraualpha)
            Graustufenpalettesetzen(bild->Bildpalette, std::min<SInt16>(f.pixeltiefe, 8), false);
        fehler = Prvnewgworldandctab(&bild->Bildgworld, l.breite, l.hoehe, f.pixeltiefe, bild->Bildpalette,
                                     &bild->Bildfarbtabelle);
    }
    if (fehler != noErr) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Systemalrtausfuehren(SInt16(fehler), Str255(), modus);
        return false;
    }
    PrvLockGWorld(bild->Bildgworld);
    std::memset(PrvGetBaseAddr(bild->Bildgworld), 0, std::size_t(PrvGetGWorldByteCount(bild->Bildgworld)));
    Zaehler_starten(bild);
    Prozentbalkenzeichnen(prozent, false);

    const PngZiel ziel{reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld)), PrvGetRowBytes(bild->Bildgworld),
                    f.pixeltiefe};
    bool gemacht = true;
    if (l.apple) {
        gemacht = Appledekodieren(l, f, ziel);
    } else if (l.jng) {
        if (!Jngdekodieren(l, dateiname)) {
            // No picture in the JPEG data: the file is damaged.
            PrvUnlockGWorld(bild->Bildgworld);
            PrvDisposeGWorld(&bild->Bildgworld);
            PrvDisposeCTab(&bild->Bildfarbtabelle);
            ALRTOK(kPngMeldungunlesbar, dateiname, Str255(), modus);
            return false;
        }
    } else {
        gemacht = Pngdekodieren(l, f, ziel);
    }
    if (!gemacht) {
        PrvUnlockGWorld(bild->Bildgworld);
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        return false;
    }
    Zaehler_stoppen(bild);

    bool alpha = f.alpha;
    // The transparency table counts at any size of image and with any
    // number of entries.
    if (l.farbtyp == kPalette && l.alphaanzahl > 0) alpha = Palettentransparenz(l);
    PrvUnlockGWorld(bild->Bildgworld);
    if (alpha)
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus,
                           false);
    if (l.beschaedigt) ALRTOK(kPngMeldungbeschaedigt, dateiname, Str255(), modus);
    else pv::reading::NoteWholePicture();
    return true;
}
