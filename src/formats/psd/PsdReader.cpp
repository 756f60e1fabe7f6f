// Photoshop documents ("8BPS", version 1, and large documents, version 2):
// the header, the colour mode data, the image resources, the layer records
// and the merged image (raw or PackBits), composited with the chosen layers
// or opened one layer per page.
//
// File layout (big-endian; where version 2 differs, in brackets):
//   0  "8BPS"                 4  version (1 [2])      6  six reserved bytes
//   12 channels (16-bit)      14 height (32-bit)     18 width (32-bit)
//   22 depth (16-bit: 1, 8, 16, or 32 for floating-point samples)
//   24 colour mode (16-bit)
//   26 colour mode data: 32-bit length, data
//      image resources:  32-bit length, "8BIM" entries
//      layer and mask section: 32-bit [64-bit] length; inside it the layer
//        info (32-bit [64-bit] length, layer count, the layer records, then
//        the layers' channel data in record order), the global mask and
//        tagged blocks (those of 16- and 32-bit documents hold their layers)
//      merged image: compression (16-bit), for PackBits the row byte
//        counts (channels x height 16-bit [32-bit] values), then every row
//        of channel 0, of channel 1, ...
//   A negative layer count makes the merged image's first extra channel its
//   transparency; the merged image is then stored composited over white.
#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <vector>

#include <zlib.h>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvIccConversions.h"
#include "records/LoadOptions.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/PhotoshopResources.h"
#include "formats/psd/PsdLayers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Offscreen.h"
#include "foundation/PackBits.h"
#include "foundation/ProgressDialog.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Messages.h"
#include "foundation/Strings.h"
#include "foundation/WholePicture.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

using pv::bytes::ByteReader;
using namespace pv::psd;

constexpr OSType kSignatur = FourCC("8BPS");
constexpr SInt16 kStrlesen = 304;   // progress title
constexpr SInt16 kStrformat = 305;  // format name
constexpr SInt16 kMeldungfarbmodus = 36;       // list 400: colour mode not read
constexpr SInt16 kMeldungkompression = 95;     // list 400: unknown compression
constexpr SInt16 kMeldungbitmapkanaele = 120;  // list 400: bitmap with extra channels
constexpr SInt16 kMeldungdatenende = 141;      // list 400: image data outside the file
constexpr SInt16 kPsdReaderMeldungbeschaedigt = 122;  // list 400: damaged, only what could be read is shown
constexpr SInt16 kMeldungressourcen = 640;  // list 400: a damaged resource block, the picture is whole

enum Farbmodus : SInt16 {
    kBitmap = 0,
    kGrau = 1,
    kIndiziert = 2,
    kRgb = 3,
    kCmyk = 4,
    kMehrkanal = 7,
    kDuoton = 8,
    kLab = 9,
};

// A pointer block freed with its scope.
struct Block {
    Ptr p = nullptr;
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() {
        if (p) DisposePtr(p);
    }
    UInt8* bytes() const { return reinterpret_cast<UInt8*>(p); }
};

bool Abbruchfragen(Prozentdialogrec* prozent, SInt64 schritt, SInt64 gesamt) {
    if (!prozent || gesamt <= 0) return false;
    SInt16 abbruch = 0;
    ProzentZahlSetzenInt(prozent, SInt32((schritt + 1) * 100 / gesamt), 1, &abbruch);
    return abbruch != 0;
}

// The merged image's planes: row r of plane p, as stored (raw rows one after
// another, or PackBits rows whose lengths the count table gives: 16-bit
// counts, 32-bit in large documents).
class Planes {
public:
    Planes(std::span<const UInt8> datei, std::size_t start, bool rle, bool gross, SInt32 kanaele, SInt32 hoehe,
           std::size_t zeilenlaenge)
        : datei_(datei), rle_(rle), hoehe_(hoehe), zeilenlaenge_(zeilenlaenge) {
        ByteReader r(datei);
        r.seek(start);
        if (!rle) {
            daten_ = start;
            return;
        }
        // The count table: a table cut by the end of the file gives empty
        // rows from where it stops.
        const UInt64 eintraege = UInt64(kanaele) * UInt64(hoehe);
        const std::size_t breite = gross ? 4 : 2;
        const UInt64 vorhanden = r.ok() ? std::min<UInt64>(eintraege, r.remaining() / breite) : 0;
        anfang_.resize(std::size_t(vorhanden) + 1);
        UInt64 summe = 0;
        for (std::size_t i = 0; i < vorhanden; ++i) {
            anfang_[i] = summe;
            summe += gross ? r.u32be() : r.u16be();
        }
        anfang_[std::size_t(vorhanden)] = summe;
        daten_ = start + std::size_t(eintraege * breite);
    }

    // Fills `ziel` (zeilenlaenge bytes) with the row; what the file does not
    // hold reads as 0. False when the row is not whole: outside the file,
    // cut by its end, missing from the count table, or packed codes that
    // end before the row does.
    bool Zeile(SInt32 ebene, SInt32 zeile, UInt8* ziel) const {
        std::memset(ziel, 0, zeilenlaenge_);
        const UInt64 index = UInt64(ebene) * UInt64(hoehe_) + UInt64(zeile);
        ByteReader r(datei_);
        if (!rle_) {
            const UInt64 ort = UInt64(daten_) + index * zeilenlaenge_;
            if (ort >= datei_.size()) return false;
            const std::size_t n = std::size_t(std::min<UInt64>(zeilenlaenge_, datei_.size() - ort));
            std::memcpy(ziel, datei_.data() + ort, n);  // inside the file: checked above
            return n == zeilenlaenge_;
        }
        if (index + 1 >= anfang_.size()) return false;
        const UInt64 ort = UInt64(daten_) + anfang_[std::size_t(index)];
        const UInt64 laenge = anfang_[std::size_t(index) + 1] - anfang_[std::size_t(index)];
        if (ort >= datei_.size()) return false;  // a row outside the file is not unpacked
        // A row cut by the end of the file unpacks as far as it goes.
        const std::size_t n = std::size_t(std::min<UInt64>(laenge, datei_.size() - ort));
        r.seek(std::size_t(ort));
        const std::span<const UInt8> gepackt = r.view(n);
        SInt32 quelle = 0, aus = 0;
        Pv_unpackbits(gepackt.data(), ziel, SInt32(zeilenlaenge_), quelle, aus, SInt32(gepackt.size()));
        return n == laenge && std::size_t(aus) >= zeilenlaenge_;
    }

private:
    std::span<const UInt8> datei_;
    bool rle_;
    SInt32 hoehe_;
    std::size_t zeilenlaenge_;
    std::size_t daten_ = 0;
    std::vector<UInt64> anfang_;  // start of each packed row behind the table
};

// The layer choice remembered for the program's run ("open psd for all").
std::mutex g_merkmutex;
std::bitset<256> g_gemerkt;
bool g_gemerktgueltig = false;

}  // namespace

namespace pv::psd {

std::bitset<256> Gemerkteebenen() {
    std::lock_guard<std::mutex> lock(g_merkmutex);
    return g_gemerkt;
}

bool Ebenengemerkt() {
    std::lock_guard<std::mutex> lock(g_merkmutex);
    return g_gemerktgueltig;
}

void Ebenenvergessen() {
    std::lock_guard<std::mutex> lock(g_merkmutex);
    g_gemerkt.reset();
    g_gemerktgueltig = false;
}

void Ebenenmerken(const std::bitset<256>& satz) {
    std::lock_guard<std::mutex> lock(g_merkmutex);
    g_gemerkt = satz;
    g_gemerktgueltig = true;
}

std::size_t Ebenenlesen(std::span<const UInt8> info, std::vector<Psdebenerec>& ebenen, std::size_t& kanaldaten,
                        bool gross) {
    ebenen.clear();
    ByteReader r(info);
    const SInt16 gezaehlt = r.s16be();
    const SInt32 anzahl = std::abs(SInt32(gezaehlt));
    kanaldaten = r.position();
    if (!r.ok() || anzahl > kMaxebenen) return 0;
    for (SInt32 i = 0; i < anzahl; ++i) {
        Psdebenerec e;
        e.oben = r.s32be();
        e.links = r.s32be();
        e.unten = r.s32be();
        e.rechts = r.s32be();
        e.kanalanzahl = r.s16be();
        if (!r.ok() || e.kanalanzahl < 1 || e.kanalanzahl > kMaxebenenkanaele) break;
        for (SInt32 k = 0; k < e.kanalanzahl; ++k) {
            e.kanalid[k] = r.s16be();
            e.kanallaenge[k] = gross ? r.u64be() : r.u32be();
        }
        e.blendsignatur = r.fourcc();
        e.blendmodus = r.fourcc();
        e.deckkraft = r.u8();
        e.clipping = r.u8();
        e.flags = r.u8();
        r.skip(1);  // filler
        const UInt32 extralaenge = r.u32be();
        const std::size_t extrastart = r.position();
        const UInt32 maskenlaenge = r.u32be();
        const std::size_t maskenstart = r.position();
        if (!r.ok()) break;
        if (maskenlaenge > 0) {
            e.hatmaske = true;
            e.maskenrect[0] = r.s32be();
            e.maskenrect[1] = r.s32be();
            e.maskenrect[2] = r.s32be();
            e.maskenrect[3] = r.s32be();
            e.maskenfarbe = r.u8();
            e.maskenflags = r.u8();
        }
        if (!r.fits(maskenstart, maskenlaenge)) break;
        r.seek(maskenstart + maskenlaenge);
        const UInt32 bereichslaenge = r.u32be();  // blending ranges
        if (!r.ok() || !r.skip(bereichslaenge)) break;
        const std::size_t namensstart = r.position();
        e.name = r.pstring255();
        if (!r.ok() || !r.fits(extrastart, extralaenge)) break;
        // The tagged blocks behind the name (padded to four bytes), inside
        // the extra data: the section divider.
        {
            const std::size_t extraende = extrastart + extralaenge;
            std::size_t ort = namensstart + ((std::size_t(e.name.length()) + 1 + 3) & ~std::size_t(3));
            while (ort + 12 <= extraende) {
                ByteReader b(info);
                b.seek(ort);
                const OSType signatur = b.fourcc();
                const OSType schluessel = b.fourcc();
                const UInt32 laenge = b.u32be();
                if (!b.ok() || (signatur != FourCC("8BIM") && signatur != FourCC("8B64")) ||
                    laenge > extraende - b.position())
                    break;
                if ((schluessel == FourCC("lsct") || schluessel == FourCC("lsdk")) && laenge >= 4) {
                    // The kind, then (from 12 bytes on) "8BIM" and the
                    // group's blend mode key.
                    const UInt32 art = b.u32be();
                    if (b.ok() && art <= 3) e.abschnitt = SInt32(art);
                    if (laenge >= 12) {
                        const OSType blendsignatur = b.fourcc();
                        const OSType modus = b.fourcc();
                        if (b.ok() && blendsignatur == FourCC("8BIM")) e.gruppenmodus = modus;
                    }
                }
                ort = b.position() + laenge + (laenge & 1);  // data padded to an even size
            }
        }
        r.seek(extrastart + extralaenge);
        ebenen.push_back(e);
        kanaldaten = r.position();
    }
    return ebenen.size();
}

std::vector<bool> Ebenensichtbar(const std::vector<Psdebenerec>& ebenen) {
    // From the top down: a group's record comes before (above) its layers,
    // its end marker after them; nested groups stack.
    std::vector<bool> sichtbar(ebenen.size(), false);
    std::vector<bool> verborgen{false};
    for (std::size_t j = ebenen.size(); j-- > 0;) {
        const Psdebenerec& e = ebenen[j];
        const bool selbstverborgen = (e.flags & 2) != 0;
        if (e.abschnitt == 1 || e.abschnitt == 2) {
            verborgen.push_back(verborgen.back() || selbstverborgen);
        } else if (e.abschnitt == 3) {
            if (verborgen.size() > 1) verborgen.pop_back();
        } else {
            sichtbar[j] = !selbstverborgen && !verborgen.back();
        }
    }
    return sichtbar;
}

OSType Gruppenblendmodus(const Psdebenerec& gruppe) {
    return gruppe.gruppenmodus != 0 ? gruppe.gruppenmodus : gruppe.blendmodus;
}

}  // namespace pv::psd

namespace {

// The part of a layer that lies on the canvas: rows y0 .. y0 + hoehe - 1
// and columns x0 .. x0 + breite - 1 of the layer's w x h pixels.
struct Ebenenausschnitt {
    SInt32 w = 0, h = 0;
    SInt32 x0 = 0, y0 = 0, breite = 0, hoehe = 0;
};

// Reads one channel of a layer (raw, PackBits or deflated) into its plane,
// which holds only the part on the canvas (a.breite x a.hoehe bytes): rows
// above it are skipped, or inflated into one row and dropped, and decoding
// stops below it, so that a layer far larger than the canvas costs no more
// memory than the canvas. What the channel does not fill keeps its initial
// values. The PackBits row counts take 16 bits, 32 in large documents.
void Kanalentpacken(std::span<const UInt8> kanal, UInt8* ebene, const Ebenenausschnitt& a, bool gross) {
    ByteReader r(kanal);
    const SInt16 kompression = r.s16be();
    if (!r.ok()) return;
    const std::size_t zeile = std::size_t(a.w);
    auto ablegen = [&](SInt32 y, const UInt8* quelle, std::size_t n) {
        // Layer row y (n bytes of it decoded) into its plane row.
        if (y < a.y0 || y >= a.y0 + a.hoehe || n <= std::size_t(a.x0)) return;
        const std::size_t m = std::min(n - std::size_t(a.x0), std::size_t(a.breite));
        std::memcpy(ebene + std::size_t(y - a.y0) * std::size_t(a.breite), quelle + a.x0, m);
    };
    if (kompression == 0) {
        // Raw rows; a channel cut short fills as far as it goes.
        const std::span<const UInt8> daten = r.view(r.remaining());
        for (SInt32 y = a.y0; y < a.y0 + a.hoehe; ++y) {
            const std::size_t anfang = std::size_t(y) * zeile;
            if (anfang >= daten.size()) break;
            ablegen(y, daten.data() + anfang, std::min(zeile, daten.size() - anfang));
        }
        return;
    }
    std::vector<UInt8> puffer(zeile);
    if (kompression == 2 || kompression == 3) {
        // Deflated (3: each row's bytes as differences to the byte before),
        // one row at a time; what does not inflate stays as it is.
        const std::span<const UInt8> z = r.view(r.remaining());
        z_stream strom{};
        if (inflateInit(&strom) != Z_OK) return;
        strom.next_in = const_cast<Bytef*>(z.data());
        strom.avail_in = uInt(z.size());
        for (SInt32 y = 0; y < a.y0 + a.hoehe; ++y) {
            strom.next_out = puffer.data();
            strom.avail_out = uInt(zeile);
            const int status = inflate(&strom, Z_SYNC_FLUSH);
            const std::size_t n = zeile - strom.avail_out;
            if (kompression == 3)
                for (std::size_t x = 1; x < n; ++x) puffer[x] = UInt8(puffer[x] + puffer[x - 1]);
            ablegen(y, puffer.data(), n);
            if (n < zeile || (status != Z_OK && status != Z_BUF_ERROR)) break;
        }
        inflateEnd(&strom);
        return;
    }
    if (kompression != 1) return;
    // PackBits: the rows' byte counts, then the rows; rows above the part
    // on the canvas are skipped by their counts.
    if (!r.has(std::size_t(a.h) * (gross ? 4 : 2))) return;
    std::vector<UInt32> zaehler(static_cast<std::size_t>(a.h));
    for (UInt32& z : zaehler) z = gross ? r.u32be() : r.u16be();
    if (!r.ok()) return;
    UInt64 vorweg = 0;
    for (SInt32 y = 0; y < a.y0; ++y) vorweg += zaehler[std::size_t(y)];
    if (vorweg >= r.remaining()) return;
    r.skip(std::size_t(vorweg));
    for (SInt32 y = a.y0; y < a.y0 + a.hoehe; ++y) {
        const std::size_t n = std::min<std::size_t>(zaehler[std::size_t(y)], r.remaining());
        const std::span<const UInt8> gepackt = r.view(n);
        SInt32 quelle = 0, aus = 0;
        Pv_unpackbits(gepackt.data(), puffer.data(), a.w, quelle, aus, SInt32(gepackt.size()));
        ablegen(y, puffer.data(), std::size_t(std::max(aus, 0)));
        if (r.remaining() == 0) break;
    }
}

// One sample as a byte: 8-bit samples as they are, 16-bit ones by their high
// byte, 32-bit ones (big-endian floating point, 0 to 1) as round(value x
// 255), limited to 0 to 255.
UInt8 Psdprobe(const UInt8* s, std::size_t bps) {
    if (bps != 4) return s[0];
    const UInt32 bits = (UInt32(s[0]) << 24) | (UInt32(s[1]) << 16) | (UInt32(s[2]) << 8) | UInt32(s[3]);
    float f;
    std::memcpy(&f, &bits, 4);
    const double v = std::round(double(f) * 255.0);
    if (!(v > 0.0)) return 0;  // also NaN
    return v >= 255.0 ? 255 : UInt8(v);
}

// A sum of file offsets and lengths that stops at the largest value instead
// of wrapping (64-bit lengths of damaged large documents).
UInt64 Psdsumme(UInt64 a, UInt64 b) { return b > ~UInt64(0) - a ? ~UInt64(0) : a + b; }

struct Pixelziel {
    UInt8* basis;
    SInt32 zeilenbytes;
    SInt32 breite;
    SInt32 hoehe;
    SInt16 tiefe;  // 8 or 32
};

// A canvas the layers are drawn into: the image's pixels, or the canvas of a
// group composited on its own. `alpha` is the offset of a pixel's opacity
// byte (-1: every pixel opaque), the `anzahl` components start at `erste`;
// `tinte`: the components are inks (CMYK, 0 = none), which blend modes see
// as their light, 255 minus the ink.
struct Leinwand {
    UInt8* basis = nullptr;
    std::size_t zeilenbytes = 0;
    SInt32 breite = 0, hoehe = 0;
    int schritt = 4;
    int alpha = -1;
    int erste = 1;
    int anzahl = 3;
    bool tinte = false;
    UInt8* Punkt(SInt64 x, SInt64 y) const {
        return basis + std::size_t(y) * zeilenbytes + std::size_t(x) * std::size_t(schritt);
    }
};

// The separable blend modes: the colour a mode makes of the backdrop b and
// the layer's colour s (light values, 0 to 255). 'norm' and modes without a
// rule here give the layer's colour.
int Blendwert(OSType modus, int b, int s) {
    switch (modus) {
        case FourCC("mul "): return (b * s + 127) / 255;
        case FourCC("scrn"): return 255 - ((255 - b) * (255 - s) + 127) / 255;
        case FourCC("dark"): return std::min(b, s);
        case FourCC("lite"): return std::max(b, s);
        case FourCC("diff"): return std::abs(b - s);
        case FourCC("smud"): return b + s - (2 * b * s + 127) / 255;  // exclusion
        case FourCC("lddg"): return std::min(b + s, 255);             // linear dodge
        case FourCC("lbrn"): return std::max(b + s - 255, 0);         // linear burn
        case FourCC("fsub"): return std::max(b - s, 0);               // subtract
        case FourCC("fdiv"):                                          // divide
            if (s == 0) return b == 0 ? 0 : 255;
            return std::min(255, (b * 255 + s / 2) / s);
        case FourCC("over"): return b < 128 ? (2 * b * s + 127) / 255 : 255 - (2 * (255 - b) * (255 - s) + 127) / 255;
        case FourCC("hLit"): return s < 128 ? (2 * b * s + 127) / 255 : 255 - (2 * (255 - b) * (255 - s) + 127) / 255;
        case FourCC("div "):  // colour dodge
            if (b == 0) return 0;
            return s >= 255 ? 255 : std::min(255, (b * 255 + (255 - s) / 2) / (255 - s));
        case FourCC("idiv"):  // colour burn
            if (b == 255) return 255;
            return s <= 0 ? 0 : 255 - std::min(255, ((255 - b) * 255 + s / 2) / s);
        case FourCC("vLit"):  // vivid light: burn by the dark half, dodge by the light one
            if (s <= 127) return Blendwert(FourCC("idiv"), b, 2 * s);
            return Blendwert(FourCC("div "), b, 2 * s - 255);
        case FourCC("lLit"): return std::clamp(b + 2 * s - 255, 0, 255);  // linear light
        case FourCC("pLit"): return s < 128 ? std::min(b, 2 * s) : std::max(b, 2 * s - 255);  // pin light
        case FourCC("hMix"): return b + s >= 255 ? 255 : 0;  // hard mix
        case FourCC("sLit"): {
            const double bb = b / 255.0, ss = s / 255.0;
            const double d = bb <= 0.25 ? ((16 * bb - 12) * bb + 4) * bb : std::sqrt(bb);
            const double r = ss <= 0.5 ? bb - (1 - 2 * ss) * bb * (1 - bb) : bb + (2 * ss - 1) * (d - bb);
            return int(std::lround(std::clamp(r, 0.0, 1.0) * 255));
        }
        default: return s;
    }
}

bool Eigenerblendwert(OSType modus) {
    switch (modus) {
        case FourCC("mul "): case FourCC("scrn"): case FourCC("dark"): case FourCC("lite"):
        case FourCC("diff"): case FourCC("smud"): case FourCC("lddg"): case FourCC("lbrn"):
        case FourCC("fsub"): case FourCC("fdiv"): case FourCC("over"): case FourCC("hLit"):
        case FourCC("div "): case FourCC("idiv"): case FourCC("vLit"): case FourCC("lLit"):
        case FourCC("pLit"): case FourCC("hMix"): case FourCC("sLit"):
            return true;
        default:
            return false;
    }
}

// The modes that take a colour as a whole: hue, saturation, colour and
// luminosity, which mix the hue, saturation and luminosity of the two
// colours (luminosity 0.3 R + 0.59 G + 0.11 B, the colour brought back into
// range along its grey), and darker / lighter colour, which keep the darker
// or lighter of the two.
bool Ganzefarbe(OSType modus) {
    switch (modus) {
        case FourCC("hue "): case FourCC("sat "): case FourCC("colr"): case FourCC("lum "):
        case FourCC("dkCl"): case FourCC("lgCl"):
            return true;
        default:
            return false;
    }
}

double Helligkeit(const double* c) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }

void Helligkeitsetzen(double* c, double l) {
    const double d = l - Helligkeit(c);
    for (int k = 0; k < 3; ++k) c[k] += d;
    const double m = Helligkeit(c);
    const double tief = std::min({c[0], c[1], c[2]}), hoch = std::max({c[0], c[1], c[2]});
    if (tief < 0 && m - tief > 0)
        for (int k = 0; k < 3; ++k) c[k] = m + (c[k] - m) * m / (m - tief);
    if (hoch > 255 && hoch - m > 0)
        for (int k = 0; k < 3; ++k) c[k] = m + (c[k] - m) * (255 - m) / (hoch - m);
}

double Saettigung(const double* c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

void Saettigungsetzen(double* c, double s) {
    int t = 0, h = 0;
    for (int k = 1; k < 3; ++k) {
        if (c[k] < c[t]) t = k;
        if (c[k] >= c[h]) h = k;
    }
    if (t == h) h = (t + 1) % 3;
    const int m = 3 - t - h;
    if (c[h] > c[t]) {
        c[m] = (c[m] - c[t]) * s / (c[h] - c[t]);
        c[h] = s;
    } else {
        c[m] = c[h] = 0;
    }
    c[t] = 0;
}

// A whole-colour mode on three light values (red, green, blue).
void Farbmischen(OSType modus, const int* b, const int* s, int* aus) {
    double bb[3], ss[3], r[3];
    for (int k = 0; k < 3; ++k) bb[k] = b[k], ss[k] = s[k];
    switch (modus) {
        case FourCC("hue "):
            std::copy(ss, ss + 3, r);
            Saettigungsetzen(r, Saettigung(bb));
            Helligkeitsetzen(r, Helligkeit(bb));
            break;
        case FourCC("sat "):
            std::copy(bb, bb + 3, r);
            Saettigungsetzen(r, Saettigung(ss));
            Helligkeitsetzen(r, Helligkeit(bb));
            break;
        case FourCC("colr"):
            std::copy(ss, ss + 3, r);
            Helligkeitsetzen(r, Helligkeit(bb));
            break;
        case FourCC("lum "):
            std::copy(bb, bb + 3, r);
            Helligkeitsetzen(r, Helligkeit(ss));
            break;
        case FourCC("dkCl"):
            std::copy_n(Helligkeit(ss) < Helligkeit(bb) ? ss : bb, 3, r);
            break;
        default:  // lighter colour
            std::copy_n(Helligkeit(ss) > Helligkeit(bb) ? ss : bb, 3, r);
            break;
    }
    for (int k = 0; k < 3; ++k) aus[k] = int(std::lround(std::clamp(r[k], 0.0, 255.0)));
}

// The colour a mode makes of the canvas's pixel `b` and the layer's colour
// `s` (each as the canvas holds its components) into `aus`. Grey takes the
// whole-colour modes as grey colours do: luminosity gives the layer's
// value, the darker / lighter colour the darker / lighter value, the others
// keep the backdrop. CMYK mixes the light of cyan, magenta and yellow as
// red, green and blue; black is the backdrop's, the layer's for luminosity,
// and the darker / lighter colour is the one with more / less ink.
void Blendfarbe(const Leinwand& l, OSType modus, const int* b, const int* s, int* aus) {
    if (Eigenerblendwert(modus)) {
        for (int k = 0; k < l.anzahl; ++k)
            aus[k] = l.tinte ? 255 - Blendwert(modus, 255 - b[k], 255 - s[k]) : Blendwert(modus, b[k], s[k]);
        return;
    }
    if (!Ganzefarbe(modus)) {
        std::copy(s, s + l.anzahl, aus);
        return;
    }
    if (l.anzahl == 1) {
        const bool dunkler = modus == FourCC("dkCl"), heller = modus == FourCC("lgCl");
        aus[0] = modus == FourCC("lum ") ? s[0] : dunkler ? std::min(b[0], s[0]) : heller ? std::max(b[0], s[0]) : b[0];
        return;
    }
    if (l.tinte) {
        if (modus == FourCC("dkCl") || modus == FourCC("lgCl")) {
            const int tb = b[0] + b[1] + b[2] + b[3], ts = s[0] + s[1] + s[2] + s[3];
            const bool schicht = modus == FourCC("dkCl") ? ts > tb : ts < tb;
            std::copy(schicht ? s : b, (schicht ? s : b) + 4, aus);
            return;
        }
        int lb[3], ls[3], la[3];
        for (int k = 0; k < 3; ++k) lb[k] = 255 - b[k], ls[k] = 255 - s[k];
        Farbmischen(modus, lb, ls, la);
        for (int k = 0; k < 3; ++k) aus[k] = 255 - la[k];
        aus[3] = modus == FourCC("lum ") ? s[3] : b[3];
        return;
    }
    Farbmischen(modus, b, s, aus);
}

// Dissolve: a pixel of the layer shows fully or not at all, the more often
// the more opaque it is; the pattern is the same at every opening.
int Aufloesen(int a, SInt64 x, SInt64 y) {
    UInt32 h = UInt32(x) * 0x9E3779B1u ^ UInt32(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return int(h % 255u) < a ? 255 : 0;
}

// Draws a colour (`wert`, one value per component as the canvas holds it)
// at opacity a (0 to 255) into one pixel of the canvas, blended by `modus`
// (normal, or one of Blendfarbe's). Over a pixel of its own opacity the
// blended colour counts as far as the pixel is opaque, the layer's own
// colour where it is not.
void Auftragen(const Leinwand& l, UInt8* px, const int* wert, int a, OSType modus) {
    if (a <= 0) return;
    UInt8* c = px + l.erste;
    std::array<int, 4> unten{}, gemischt{};
    for (int k = 0; k < l.anzahl; ++k) unten[std::size_t(k)] = c[k];
    Blendfarbe(l, modus, unten.data(), wert, gemischt.data());
    if (l.alpha < 0) {
        for (int k = 0; k < l.anzahl; ++k) c[k] = UInt8((c[k] * (255 - a) + gemischt[std::size_t(k)] * a) / 255);
        return;
    }
    const int grund = px[l.alpha];
    const int rest = grund * (255 - a) / 255;
    const int deckung = a + rest;
    if (deckung <= 0) return;
    for (int k = 0; k < l.anzahl; ++k) {
        const int farbe = ((255 - grund) * wert[k] + grund * gemischt[std::size_t(k)]) / 255;
        c[k] = UInt8((farbe * a + c[k] * rest) / deckung);
    }
    px[l.alpha] = UInt8(deckung);
}

// A layer's or a group's mask (channel -2, unless its flags switch it off):
// its own rectangle on the canvas, the default colour outside it; only the
// part on the canvas is kept.
struct Ebenenmaske {
    bool an = false;
    int farbe = 255;
    SInt32 links = 0, oben = 0;
    Ebenenausschnitt aus;
    std::vector<UInt8> werte;

    // Prepares the mask of the record for a canvas of the size given.
    void Vorbereiten(const Psdebenerec& e, SInt32 breite, SInt32 hoehe) {
        const SInt32* mr = e.maskenrect;
        an = e.hatmaske && (e.maskenflags & 2) == 0;
        farbe = an ? int(e.maskenfarbe) : 255;
        oben = mr[0], links = mr[1];
        const SInt64 mw = SInt64(mr[3]) - mr[1], mh = SInt64(mr[2]) - mr[0];
        werte.clear();
        if (!an || mw <= 0 || mh <= 0 || mw > 65535 || mh > 65535) return;
        aus.w = SInt32(mw), aus.h = SInt32(mh);
        aus.x0 = SInt32(std::clamp<SInt64>(-SInt64(mr[1]), 0, mw));
        aus.y0 = SInt32(std::clamp<SInt64>(-SInt64(mr[0]), 0, mh));
        aus.breite = SInt32(std::clamp<SInt64>(SInt64(breite) - mr[1], 0, mw) - aus.x0);
        aus.hoehe = SInt32(std::clamp<SInt64>(SInt64(hoehe) - mr[0], 0, mh) - aus.y0);
        if (aus.breite > 0 && aus.hoehe > 0)
            werte.assign(std::size_t(aus.breite) * std::size_t(aus.hoehe), UInt8(farbe));
    }
    // The mask's value at a place on the canvas.
    int Wert(SInt64 zx, SInt64 zy) const {
        if (!an) return 255;
        const SInt64 mx = zx - links - aus.x0, my = zy - oben - aus.y0;
        if (werte.empty() || mx < 0 || my < 0 || mx >= aus.breite || my >= aus.hoehe) return farbe;
        return werte[std::size_t(my * aus.breite + mx)];
    }
};

// Layer groups composited on their own: how deep they nest and how much
// memory their canvases take together.
constexpr std::size_t kGruppentiefe = 10;
constexpr std::size_t kGruppenspeicher = std::size_t(1) << 30;

// A layer group as the layers are drawn: its mode and opacity, and either a
// canvas of its own (`eigen`, cleared to transparent; blended into the one
// below when the group ends) or, passing through, a copy of the canvas as it
// was below the group when the group's opacity takes back part of it.
struct Gruppenstufe {
    Leinwand leinwand;
    std::vector<UInt8> eigen;
    std::vector<UInt8> vorher;
    OSType modus = FourCC("pass");
    int deckkraft = 255;
    // A clipping group: the base layer drawn alone on the canvas of its
    // own, the layers clipped to it drawn over it where it covers.
    bool schnitt = false;
};

// Gives a group a canvas of its own (opacity, then the components), cleared;
// false when the budget of open canvases or the memory does not allow it.
bool Eigeneleinwand(Gruppenstufe& stufe, const std::vector<Gruppenstufe>& stufen) {
    const Leinwand& unten = stufen.back().leinwand;
    std::size_t belegt = 0;
    for (const Gruppenstufe& s : stufen) belegt += s.eigen.size() + s.vorher.size();
    const std::size_t bedarf = std::size_t(1 + unten.anzahl) * std::size_t(unten.breite) * std::size_t(unten.hoehe);
    if (stufen.size() > kGruppentiefe || belegt + bedarf > kGruppenspeicher) return false;
    stufe.leinwand = unten;
    Leinwand& l = stufe.leinwand;
    l.schritt = 1 + unten.anzahl;
    l.alpha = 0;
    l.erste = 1;
    l.zeilenbytes = std::size_t(l.schritt) * std::size_t(l.breite);
    try {
        stufe.eigen.assign(l.zeilenbytes * std::size_t(l.hoehe), 0);
    } catch (const std::bad_alloc&) {
        stufe.leinwand = unten;
        return false;
    }
    l.basis = stufe.eigen.data();
    return true;
}

// Blends a group's own canvas into the canvas below at the group's opacity
// and mode.
void Gruppeauftragen(const Leinwand& gruppe, const Leinwand& ziel, OSType modus, int deckkraft,
                     const Ebenenmaske& maske) {
    std::array<int, 4> wert{};
    for (SInt32 y = 0; y < ziel.hoehe; ++y)
        for (SInt32 x = 0; x < ziel.breite; ++x) {
            const UInt8* q = gruppe.Punkt(x, y);
            if (q[0] == 0) continue;
            for (int k = 0; k < ziel.anzahl; ++k) wert[std::size_t(k)] = q[1 + k];
            int a = q[0] * deckkraft * maske.Wert(x, y) / (255 * 255);
            if (modus == FourCC("diss")) a = Aufloesen(a, x, y);
            Auftragen(ziel, ziel.Punkt(x, y), wert.data(), a, modus);
        }
}

// A passing-through group at less than full opacity: the canvas goes back
// towards what lay below the group (`vorher`, the same layout); so does it
// where the group's mask hides the group.
void Gruppezuruecknehmen(const Leinwand& l, const std::vector<UInt8>& vorher, int gruppendeckkraft,
                         const Ebenenmaske& maske) {
    for (SInt32 y = 0; y < l.hoehe; ++y)
        for (SInt32 x = 0; x < l.breite; ++x) {
            const int deckkraft = gruppendeckkraft * maske.Wert(x, y) / 255;
            if (deckkraft >= 255) continue;
            UInt8* px = l.Punkt(x, y);
            const UInt8* alt = vorher.data() + (px - l.basis);
            if (l.alpha < 0) {
                for (int k = 0; k < l.anzahl; ++k) {
                    UInt8& c = px[l.erste + k];
                    c = UInt8((alt[l.erste + k] * (255 - deckkraft) + c * deckkraft + 127) / 255);
                }
                continue;
            }
            const int a0 = alt[l.alpha], a1 = px[l.alpha];
            const int a = (a0 * (255 - deckkraft) + a1 * deckkraft + 127) / 255;
            for (int k = 0; k < l.anzahl; ++k) {
                UInt8& c = px[l.erste + k];
                const int summe = alt[l.erste + k] * a0 * (255 - deckkraft) + c * a1 * deckkraft;
                // Where the group leaves the pixel clear, its colour stays
                // what lay below (the blank canvas's white).
                c = a > 0 ? UInt8(std::clamp((summe / 255 + a / 2) / a, 0, 255)) : alt[l.erste + k];
            }
            px[l.alpha] = UInt8(a);
        }
}

// Reads a record's mask channel (-2) from its channel data at `anfang`.
void Maskelesen(std::span<const UInt8> datei, UInt64 anfang, const Psdebenerec& e, bool gross, Ebenenmaske& maske) {
    if (maske.werte.empty() || e.kanalanzahl > 6) return;
    UInt64 kanalort = anfang;
    for (SInt32 k = 0; k < e.kanalanzahl; ++k) {
        if (e.kanalid[k] == -2 && kanalort < datei.size()) {
            const std::size_t n = std::size_t(std::min<UInt64>(e.kanallaenge[k], datei.size() - kanalort));
            Kanalentpacken(datei.subspan(std::size_t(kanalort), n), maske.werte.data(), maske.aus, gross);
        }
        kanalort = Psdsumme(kanalort, e.kanallaenge[k]);
    }
}

// Decodes the layers' channels in file order and blends the chosen ones into
// the pixels; false when the user cancelled. Layer groups blend as their
// mode says: passing through, each layer blends with what lies below the
// group; in any other mode the group's layers are composited on a canvas of
// their own, which is then blended in at the group's opacity. A group's mask
// limits it as a layer's mask limits the layer. A layer whose clipping byte
// is set is clipped to its base, the nearest layer below it of the same
// group without it: it shows only as far as the base covers the canvas
// (the base's transparency, mask and opacity), and not at all over a hidden
// base.
bool Ebenenzusammensetzen(std::span<const UInt8> datei, std::size_t kanaldaten,
                          const std::vector<Psdebenerec>& ebenen, const std::bitset<256>& satz, SInt16 farbmodus,
                          bool mitalpha, bool gross, const Pixelziel& ziel, Prozentdialogrec* prozent) {
    UInt64 position = kanaldaten;
    const SInt32 anzahl = SInt32(ebenen.size());
    const bool cmyk = farbmodus == kCmyk;
    // Grey with transparency is read into 32-bit pixels: its one plane
    // gives red, green and blue.
    const bool grau = farbmodus != kRgb && farbmodus != kCmyk;

    Leinwand bildleinwand;
    bildleinwand.basis = ziel.basis;
    bildleinwand.zeilenbytes = std::size_t(ziel.zeilenbytes);
    bildleinwand.breite = ziel.breite;
    bildleinwand.hoehe = ziel.hoehe;
    if (ziel.tiefe == 8) {
        bildleinwand.schritt = 1, bildleinwand.erste = 0, bildleinwand.anzahl = 1;
    } else if (cmyk) {
        bildleinwand.erste = 0, bildleinwand.anzahl = 4, bildleinwand.tinte = true;
    } else if (mitalpha) {
        bildleinwand.alpha = 0;
    }

    // Each group's end marker (below its layers) and its record (above
    // them); a group holding no chosen layer changes nothing.
    std::vector<SInt32> gruppenende(std::size_t(anzahl), -1);
    {
        std::vector<SInt32> offen;
        for (SInt32 i = 0; i < anzahl; ++i) {
            const SInt32 art = ebenen[std::size_t(i)].abschnitt;
            if (art == 3) {
                offen.push_back(i);
            } else if ((art == 1 || art == 2) && !offen.empty()) {
                gruppenende[std::size_t(offen.back())] = i;
                offen.pop_back();
            }
        }
    }
    std::vector<Gruppenstufe> stufen(1);
    stufen[0].leinwand = bildleinwand;
    auto geschnitten = [&](SInt32 j) {
        return j < anzahl && ebenen[std::size_t(j)].abschnitt == 0 && ebenen[std::size_t(j)].clipping != 0;
    };
    // What the layers clipped to the last base do when no clipping group is
    // open: draw unclipped (base not chosen, a group as base, no memory), or
    // nothing (a hidden base).
    bool basisversteckt = false;

    for (SInt32 i = 0; i < anzahl; ++i) {
        if (Abbruchfragen(prozent, i, anzahl)) return false;
        const Psdebenerec& e = ebenen[std::size_t(i)];
        const UInt64 anfang = position;
        for (SInt32 k = 0; k < e.kanalanzahl; ++k) position = Psdsumme(position, e.kanallaenge[k]);

        if (stufen.back().schnitt && !geschnitten(i)) {
            // The clipping group ends: it blends in as its base would.
            Gruppenstufe stufe = std::move(stufen.back());
            stufen.pop_back();
            Gruppeauftragen(stufe.leinwand, stufen.back().leinwand, stufe.modus, stufe.deckkraft, Ebenenmaske{});
        }
        if (e.abschnitt != 0) basisversteckt = false;
        if (e.abschnitt == 3) {
            // A group begins (from below).
            Gruppenstufe stufe;
            stufe.leinwand = stufen.back().leinwand;
            const SInt32 ende = gruppenende[std::size_t(i)];
            bool gewaehlt = false;
            for (SInt32 j = i + 1; j < ende; ++j) gewaehlt = gewaehlt || satz.test(std::size_t(j));
            if (ende > i && gewaehlt) {
                const Psdebenerec& g = ebenen[std::size_t(ende)];
                stufe.modus = Gruppenblendmodus(g);
                stufe.deckkraft = std::clamp<SInt32>(g.deckkraft, 0, 255);
                const Leinwand& unten = stufen.back().leinwand;
                // Hostile files nest groups deep: the canvases and copies of
                // the open groups together stay within a budget, beyond it a
                // group's layers blend one by one.
                std::size_t belegt = 0;
                for (const Gruppenstufe& s : stufen) belegt += s.eigen.size() + s.vorher.size();
                const std::size_t bedarf = std::size_t(1 + unten.anzahl) * std::size_t(unten.breite) *
                                           std::size_t(unten.hoehe);
                if (stufen.size() > kGruppentiefe || belegt + bedarf > kGruppenspeicher) {
                    stufe.modus = FourCC("pass");
                    stufe.deckkraft = 255;
                }
                try {
                    if (stufe.modus != FourCC("pass")) {
                        // A canvas of its own: opacity, then the components.
                        Leinwand& l = stufe.leinwand;
                        l.schritt = 1 + unten.anzahl;
                        l.alpha = 0;
                        l.erste = 1;
                        l.zeilenbytes = std::size_t(l.schritt) * std::size_t(l.breite);
                        stufe.eigen.assign(l.zeilenbytes * std::size_t(l.hoehe), 0);
                        l.basis = stufe.eigen.data();
                    } else if (stufe.deckkraft < 255 || (g.hatmaske && (g.maskenflags & 2) == 0)) {
                        stufe.vorher.assign(unten.basis, unten.basis + unten.zeilenbytes * std::size_t(unten.hoehe));
                    }
                } catch (const std::bad_alloc&) {
                    // Without the memory the group's layers blend one by one.
                    stufe = Gruppenstufe{};
                    stufe.leinwand = unten;
                }
            }
            stufen.push_back(std::move(stufe));
            continue;
        }
        if ((e.abschnitt == 1 || e.abschnitt == 2) && stufen.size() > 1) {
            // The group ends: its canvas blends into the one below.
            Gruppenstufe stufe = std::move(stufen.back());
            stufen.pop_back();
            Ebenenmaske maske;
            maske.Vorbereiten(e, ziel.breite, ziel.hoehe);
            Maskelesen(datei, anfang, e, gross, maske);
            if (!stufe.eigen.empty())
                Gruppeauftragen(stufe.leinwand, stufen.back().leinwand, stufe.modus, stufe.deckkraft, maske);
            else if (!stufe.vorher.empty())
                Gruppezuruecknehmen(stufe.leinwand, stufe.vorher, stufe.deckkraft, maske);
            continue;
        }
        // A chosen base of clipped layers opens a clipping group: drawn
        // alone at full opacity and normal, its mode and opacity apply when
        // the group ends. Clipped layers draw over it only where it covers
        // and keep its coverage.
        const bool geschnittenhier = stufen.back().schnitt;
        bool basishier = false;
        if (!geschnittenhier && e.clipping != 0 && basisversteckt) continue;
        if (!geschnittenhier && e.clipping == 0) {
            basisversteckt = false;
            if (geschnitten(i + 1)) {
                if (satz.test(std::size_t(i))) {
                    Gruppenstufe stufe;
                    if (Eigeneleinwand(stufe, stufen)) {
                        stufe.schnitt = true;
                        stufe.modus = e.blendmodus;
                        stufe.deckkraft = std::clamp<SInt32>(e.deckkraft, 0, 255);
                        stufen.push_back(std::move(stufe));
                        basishier = true;
                    }
                } else {
                    basisversteckt = (e.flags & 2) != 0;
                }
            }
        }
        Leinwand leinwand = stufen.back().leinwand;
        // Over the clipping group's canvas a clipped layer changes colours
        // only, where the base covers.
        if (geschnittenhier) leinwand.alpha = -1;
        const int deckkraft = basishier ? 255 : int(e.deckkraft);
        const OSType modus = basishier ? FourCC("norm") : e.blendmodus;

        const SInt64 w = SInt64(e.rechts) - e.links, h = SInt64(e.unten) - e.oben;
        // An empty layer has nothing to draw, nor has one beside the canvas.
        if (!satz.test(std::size_t(i)) || w <= 0 || h <= 0 || w > 65535 || h > 65535) continue;
        // Only the part on the canvas is decoded and kept.
        Ebenenausschnitt aus;
        aus.w = SInt32(w), aus.h = SInt32(h);
        aus.x0 = SInt32(std::clamp<SInt64>(-SInt64(e.links), 0, w));
        aus.y0 = SInt32(std::clamp<SInt64>(-SInt64(e.oben), 0, h));
        aus.breite = SInt32(std::clamp<SInt64>(SInt64(ziel.breite) - e.links, 0, w) - aus.x0);
        aus.hoehe = SInt32(std::clamp<SInt64>(SInt64(ziel.hoehe) - e.oben, 0, h) - aus.y0);
        if (aus.breite <= 0 || aus.hoehe <= 0) continue;
        const SInt64 flaeche = SInt64(aus.breite) * aus.hoehe;
        std::array<Block, 5> ebene;
        bool speicher = true;
        for (std::size_t p = 0; p < ebene.size() && speicher; ++p) {
            speicher = Speicherptrholen(ebene[p].p, SInt32(flaeche), 0, 0);
            if (speicher && p == 4) std::memset(ebene[p].p, 255, std::size_t(flaeche));
        }
        if (!speicher) break;
        Ebenenmaske maske;
        maske.Vorbereiten(e, ziel.breite, ziel.hoehe);
        Maskelesen(datei, anfang, e, gross, maske);
        if (e.kanalanzahl <= 6) {
            UInt64 kanalort = anfang;
            for (SInt32 k = 0; k < e.kanalanzahl; ++k) {
                const UInt64 laenge = e.kanallaenge[k];
                const SInt16 id = e.kanalid[k];
                const int p = id >= 0 && id <= 3 ? id : id == -1 ? 4 : -1;
                if (p >= 0 && kanalort < datei.size()) {
                    // The channel is read inside its own length and the file.
                    const std::size_t n = std::size_t(std::min<UInt64>(laenge, datei.size() - kanalort));
                    Kanalentpacken(datei.subspan(std::size_t(kanalort), n), ebene[std::size_t(p)].bytes(), aus, gross);
                }
                kanalort = Psdsumme(kanalort, laenge);
            }
        }
        const bool aufloesen = modus == FourCC("diss");
        auto farbebene = [&](int c) { return ebene[std::size_t(grau ? 0 : c)].bytes(); };
        std::array<int, 4> wert{};
        for (SInt64 y = 0; y < aus.hoehe; ++y) {
            const SInt64 zy = SInt64(e.oben) + aus.y0 + y;
            for (SInt64 x = 0; x < aus.breite; ++x) {
                const SInt64 zx = SInt64(e.links) + aus.x0 + x;
                const std::size_t q = std::size_t(y * aus.breite + x);
                int a = ebene[4].bytes()[q] * deckkraft * maske.Wert(zx, zy) / (255 * 255);
                UInt8* punkt = leinwand.Punkt(zx, zy);
                if (geschnittenhier && punkt[0] == 0) continue;
                if (aufloesen) a = Aufloesen(a, zx, zy);
                if (ziel.tiefe == 8)
                    wert[0] = ebene[0].bytes()[q];
                else if (cmyk)
                    for (int c = 0; c < 4; ++c) wert[std::size_t(c)] = 255 - ebene[std::size_t(c)].bytes()[q];
                else
                    for (int c = 0; c < 3; ++c) wert[std::size_t(c)] = farbebene(c)[q];
                Auftragen(leinwand, punkt, wert.data(), a, modus);
            }
        }
    }
    // Groups left open by a damaged file end where the layers end.
    while (stufen.size() > 1) {
        Gruppenstufe stufe = std::move(stufen.back());
        stufen.pop_back();
        const Ebenenmaske ohne;
        if (!stufe.eigen.empty())
            Gruppeauftragen(stufe.leinwand, stufen.back().leinwand, stufe.modus, stufe.deckkraft, ohne);
        else if (!stufe.vorher.empty())
            Gruppezuruecknehmen(stufe.leinwand, stufe.vorher, stufe.deckkraft, ohne);
    }
    return true;
}

// The merged image of a document with transparency holds every colour
// composited over white, c' = c x a + 255 x (1 - a) (a from 0 to 1); the
// colour is c = (c' - 255 x (1 - a)) / a, rounded and limited. Such an image
// never has a partly transparent pixel darker than 255 x (1 - a): one that
// has it was stored without the white (some writers do so) and is kept as it
// is.
void Psdmatteabnehmen(const Pixelziel& ziel) {
    if (ziel.tiefe != 32) return;
    auto zeile = [&](SInt32 y) { return ziel.basis + std::size_t(y) * std::size_t(ziel.zeilenbytes); };
    for (SInt32 y = 0; y < ziel.hoehe; ++y) {
        const UInt8* z = zeile(y);
        for (SInt32 x = 0; x < ziel.breite; ++x) {
            const UInt8* px = z + 4 * std::size_t(x);
            const int a = px[0];
            if (a == 0 || a == 255) continue;
            for (int c = 1; c < 4; ++c)
                if (px[c] + 1 < 255 - a) return;
        }
    }
    for (SInt32 y = 0; y < ziel.hoehe; ++y) {
        UInt8* z = zeile(y);
        for (SInt32 x = 0; x < ziel.breite; ++x) {
            UInt8* px = z + 4 * std::size_t(x);
            const int a = px[0];
            if (a == 0 || a == 255) continue;
            for (int c = 1; c < 4; ++c) {
                const int wert = ((px[c] - 255 + a) * 255 + a / 2) / a;
                px[c] = UInt8(std::clamp(wert, 0, 255));
            }
        }
    }
}

// The same for CMYK pixels (inks, 0 = none) with their opacity beside them:
// over white an ink is i' = i x a, so i = i' / a; an ink above a shows an
// image stored without the white, which is kept as it is.
void Psdcmykmatteabnehmen(const Pixelziel& ziel, const std::vector<UInt8>& deckung) {
    auto zeile = [&](SInt32 y) { return ziel.basis + std::size_t(y) * std::size_t(ziel.zeilenbytes); };
    for (SInt32 y = 0; y < ziel.hoehe; ++y)
        for (SInt32 x = 0; x < ziel.breite; ++x) {
            const int a = deckung[std::size_t(y) * std::size_t(ziel.breite) + std::size_t(x)];
            const UInt8* px = zeile(y) + 4 * std::size_t(x);
            if (a == 255) continue;
            for (int c = 0; c < 4; ++c)
                if (px[c] > a + 1) return;
        }
    for (SInt32 y = 0; y < ziel.hoehe; ++y)
        for (SInt32 x = 0; x < ziel.breite; ++x) {
            const int a = deckung[std::size_t(y) * std::size_t(ziel.breite) + std::size_t(x)];
            UInt8* px = zeile(y) + 4 * std::size_t(x);
            if (a == 0 || a == 255) continue;
            for (int c = 0; c < 4; ++c) px[c] = UInt8(std::min((px[c] * 255 + a / 2) / a, 255));
        }
}

// Whether the merged image is its one layer as it is, without the white
// under it: true for a document of one visible layer over the whole canvas
// (normal blend, full opacity, no mask) whose partly transparent pixels have
// the layer's colours in the merged image. Writers that leave the white out
// write such documents; a merged image over white differs from its layer
// wherever a pixel is partly transparent.
bool Psdohnematte(std::span<const UInt8> datei, std::size_t kanaldaten, const std::vector<Psdebenerec>& ebenen,
                  SInt16 farbmodus, bool gross, const Pixelziel& ziel) {
    if (ebenen.size() != 1 || ziel.tiefe != 32) return false;
    const Psdebenerec& e = ebenen[0];
    if (e.oben != 0 || e.links != 0 || e.unten != ziel.hoehe || e.rechts != ziel.breite ||
        e.blendmodus != FourCC("norm") || e.deckkraft != 255 || (e.flags & 2) != 0 || e.hatmaske)
        return false;
    for (SInt32 k = 0; k < e.kanalanzahl; ++k)
        if (e.kanalid[k] < -1) return false;
    std::vector<UInt8> ebene;
    try {
        ebene.assign(std::size_t(ziel.breite) * std::size_t(ziel.hoehe) * 4, 255);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < ebene.size(); i += 4) ebene[i] = 0;
    const Pixelziel ebenenziel{ebene.data(), ziel.breite * 4, ziel.breite, ziel.hoehe, 32};
    std::bitset<256> satz;
    satz.set(0);
    Ebenenzusammensetzen(datei, kanaldaten, ebenen, satz, farbmodus, true, gross, ebenenziel, nullptr);
    bool teilweise = false;
    for (SInt32 y = 0; y < ziel.hoehe; ++y) {
        const UInt8* z = ziel.basis + std::size_t(y) * std::size_t(ziel.zeilenbytes);
        const UInt8* q = ebene.data() + std::size_t(y) * std::size_t(ebenenziel.zeilenbytes);
        for (SInt32 x = 0; x < ziel.breite; ++x) {
            const UInt8* px = z + 4 * std::size_t(x);
            const UInt8* lx = q + 4 * std::size_t(x);
            if (px[0] == 0 || px[0] == 255) continue;
            teilweise = true;
            for (int c = 1; c < 4; ++c)
                if (std::abs(px[c] - lx[c]) > 1) return false;
        }
    }
    return teilweise;
}

// How much of the image resources is whole: the blocks up to the first one
// whose signature is not "8BIM" or whose data run past the section.
std::size_t Psdressourcenganz(std::span<const UInt8> ressourcen) {
    ByteReader r(ressourcen);
    std::size_t ganz = 0;
    while (r.remaining() > 0) {
        const OSType signatur = r.fourcc();
        r.skip(2);  // id
        const std::size_t namenslaenge = r.has(1) ? r.u8() : 0;
        r.skip(namenslaenge + (namenslaenge % 2 == 0 ? 1 : 0));  // the name padded to an even size
        const UInt32 groesse = r.u32be();
        if (!r.ok() || signatur != FourCC("8BIM") || groesse > r.remaining()) return ganz;
        r.skip(groesse);
        if (groesse % 2 != 0 && r.remaining() > 0) r.skip(1);
        ganz = r.position();
    }
    return ganz;
}

// The layer count of a document of 16 or 32 bits, kept in the tagged block
// "Lr16" or "Lr32" behind the (empty) layer info and the global mask; 0
// when there is none. `rest` starts at the global mask's length. A block
// "Mtrn", "Mt16" or "Mt32" (a document without layers whose merged image has
// transparency) sets `verbundtransparenz`.
SInt32 Psdtiefenebenenzahl(std::span<const UInt8> rest, bool gross, bool* verbundtransparenz = nullptr) {
    ByteReader r(rest);
    const UInt32 maske = r.u32be();
    if (!r.ok() || !r.skip(maske)) return 0;
    while (r.remaining() >= 12) {
        const OSType signatur = r.fourcc();
        if (signatur != FourCC("8BIM") && signatur != FourCC("8B64")) return 0;
        const OSType schluessel = r.fourcc();
        // Large documents give some blocks, these among them, 64-bit lengths.
        static constexpr OSType kLang[] = {FourCC("LMsk"), FourCC("Lr16"), FourCC("Lr32"), FourCC("Layr"),
                                           FourCC("Mt16"), FourCC("Mt32"), FourCC("Mtrn"), FourCC("Alph"),
                                           FourCC("FMsk"), FourCC("lnk2"), FourCC("FEid"), FourCC("FXid"),
                                           FourCC("PxSD")};
        const bool lang = gross && std::find(std::begin(kLang), std::end(kLang), schluessel) != std::end(kLang);
        const UInt64 laenge = lang ? r.u64be() : r.u32be();
        if (!r.ok()) return 0;
        if (verbundtransparenz &&
            (schluessel == FourCC("Mtrn") || schluessel == FourCC("Mt16") || schluessel == FourCC("Mt32")))
            *verbundtransparenz = true;
        if (schluessel == FourCC("Lr16") || schluessel == FourCC("Lr32")) {
            const SInt16 zahl = r.s16be();
            return r.ok() && laenge >= 2 ? zahl : 0;
        }
        if (laenge > r.remaining()) return 0;
        r.skip(std::size_t(laenge));
        // Blocks are padded to an even size, by some writers to four bytes.
        for (int i = 0; i < 3 && r.remaining() >= 4; ++i) {
            const UInt8* p = rest.data() + r.position();
            if (p[0] == '8' && p[1] == 'B') break;
            r.skip(1);
        }
    }
    return 0;
}

// Whether the version information resource (1057: version, then a byte
// that is 0 when the document was saved without a real merged image) says
// that the merged image is a stand-in.
bool Psdohneverbund(std::span<const UInt8> ressourcen) {
    ByteReader r(ressourcen);
    while (r.remaining() > 0) {
        const OSType signatur = r.fourcc();
        const UInt16 id = r.u16be();
        const std::size_t namenslaenge = r.has(1) ? r.u8() : 0;
        r.skip(namenslaenge + (namenslaenge % 2 == 0 ? 1 : 0));
        const UInt32 groesse = r.u32be();
        if (!r.ok() || signatur != FourCC("8BIM") || groesse > r.remaining()) return false;
        if (id == 1057 && groesse >= 5) return r.at(r.position() + 4).u8() == 0;
        r.skip(groesse);
        if (groesse % 2 != 0 && r.remaining() > 0) r.skip(1);
    }
    return false;
}

// Whether the merged image, as read into the pixels, is white all over (no
// ink in CMYK): what writers store in place of a composite they leave out.
bool Psdganzweiss(const Pixelziel& ziel, SInt16 farbmodus) {
    if (farbmodus == kIndiziert || farbmodus == kBitmap) return false;
    for (SInt32 y = 0; y < ziel.hoehe; ++y) {
        const UInt8* z = ziel.basis + std::size_t(y) * std::size_t(ziel.zeilenbytes);
        for (SInt32 x = 0; x < ziel.breite; ++x) {
            if (ziel.tiefe == 8) {
                if (z[x] != 255) return false;
                continue;
            }
            const UInt8* px = z + 4 * std::size_t(x);
            if (farbmodus == kCmyk ? (px[0] | px[1] | px[2] | px[3]) != 0 : (px[1] & px[2] & px[3]) != 255)
                return false;
        }
    }
    return true;
}

void Freigeben(Bildrec* bild) {
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
}

}  // namespace

Boolean _8bpsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, OSType dateityp, SInt32 modus,
                       Prozentdialogrec* prozent, Seitenanforderung* seite, bool& abgebrochen, Ladeoptionen* optionen) {
    (void)dateityp;
    if (!bild || !puffer || laenge <= 0) return false;
    const std::span<const UInt8> daten(reinterpret_cast<const UInt8*>(puffer), std::size_t(laenge));
    ByteReader r(daten);
    if (r.fourcc() != kSignatur || !r.ok()) return false;
    // Version 2: a large document, with 64-bit section lengths, 64-bit
    // channel lengths in the layer records and 32-bit PackBits row counts.
    const SInt16 version = r.s16be();
    if (!r.ok() || (version != 1 && version != 2)) return false;
    const bool gross = version == 2;
    auto abschnittslaenge = [&] { return gross ? r.u64be() : UInt64(r.u32be()); };
    const Str255 dateiname(datei.name);
    const Parameterrec& p = pv::prefs::Settings();

    Infotitelausgebennr(prozent, kStrlesen);
    r.skip(6);
    const SInt16 kanaele = r.s16be();
    const SInt32 hoehe = r.s32be();
    const SInt32 breite = r.s32be();
    const SInt16 tiefe = r.s16be();
    const SInt16 farbmodus = r.s16be();
    const UInt32 farbdatenlaenge = r.u32be();
    const std::size_t farbdatenstart = r.position();
    if (!r.ok() || !r.fits(farbdatenstart, farbdatenlaenge)) return false;
    const std::span<const UInt8> farbdaten = daten.subspan(farbdatenstart, farbdatenlaenge);
    r.seek(farbdatenstart + farbdatenlaenge);

    const SInt32 ressourcenlaenge = r.s32be();
    const std::size_t ressourcenstart = r.position();
    if (!r.ok() || ressourcenlaenge < 0 || !r.fits(ressourcenstart, UInt64(ressourcenlaenge)) ||
        ressourcenstart + std::size_t(ressourcenlaenge) >= daten.size())
        return false;
    // A header no Photoshop document can have is not one.
    if (kanaele < 1 || kanaele > 56 || hoehe < 1 || breite < 1) return false;

    // The resources are taken up to the first block that is not whole; the
    // picture does not depend on them (the section's own length places
    // what follows), but the damage is said.
    const std::span<const UInt8> ressourcen = daten.subspan(ressourcenstart, std::size_t(ressourcenlaenge));
    const std::size_t ganz = Psdressourcenganz(ressourcen);
    Photoshopresourcedatenauswerten(bild, ressourcen.data(), SInt32(ganz), true, true, true, modus, dateiname);
    const bool ressourcenbeschaedigt = ganz < ressourcen.size();
    r.seek(ressourcenstart + std::size_t(ressourcenlaenge));

    // Where the system's importer would read the file, its merged image is
    // what it gives: that is read here.
    const SInt32 import = p.Openpsdimport;
    const bool nurgesamt = import == 3 || modus == 3 || modus == 4 || (modus == 2 && (import < 0 || import > 2));

    // Layer and mask section; the merged image follows it.
    const UInt64 abschnittlaenge = abschnittslaenge();
    const std::size_t abschnittstart = r.position();
    std::vector<Psdebenerec> ebenen;
    std::size_t kanaldaten = 0;
    if (!r.ok()) return false;
    const UInt64 bilddaten = Psdsumme(abschnittstart, abschnittlaenge);
    // The layer count's sign: negative when the first extra channel of the
    // merged image is its transparency (0: no layer count in the file).
    SInt32 gezaehlt = 0;
    bool verbundtransparenz = false;
    if (abschnittlaenge > 0 && r.fits(abschnittstart, abschnittlaenge)) {
        const std::size_t abschnittende = abschnittstart + std::size_t(abschnittlaenge);
        const UInt64 infolaenge = abschnittslaenge();
        // The layer info is read inside its own length (an empty one holds no
        // layer count at all).
        // A section shorter than its own length field leaves nothing to read.
        const bool imabschnitt = r.ok() && r.position() <= abschnittende;
        if (imabschnitt && infolaenge >= 2 && r.fits(r.position(), infolaenge) &&
            infolaenge <= abschnittende - r.position()) {
            const std::size_t infostart = r.position();
            const std::span<const UInt8> info = daten.subspan(infostart, std::size_t(infolaenge));
            const std::size_t gelesen = Ebenenlesen(info, ebenen, kanaldaten, gross);
            kanaldaten += infostart;
            // Behind a record that could not be read nobody knows where the
            // channel data start: the merged image is used alone.
            ByteReader zahl(info);
            gezaehlt = zahl.s16be();
            if (gelesen != std::size_t(std::abs(gezaehlt))) ebenen.clear();
        } else if (imabschnitt && infolaenge == 0) {
            // Documents of 16 and 32 bits keep their layers in a tagged block
            // behind the global mask; its count's sign is the one wanted.
            gezaehlt = Psdtiefenebenenzahl(daten.subspan(r.position(), abschnittende - r.position()), gross,
                                           &verbundtransparenz);
        }
    }
    const SInt32 l = SInt32(ebenen.size());

    // The merged image's transparency: the first extra channel when the
    // layer count is negative, or when a document without layers carries
    // the merged-transparency block. Otherwise (a positive count, or none)
    // the extra channels are channels of their own, masks and selections,
    // and the picture is opaque.
    const bool grauton = farbmodus == kGrau || farbmodus == kDuoton;
    const bool mittransparenz = (gezaehlt < 0 || (gezaehlt == 0 && verbundtransparenz)) && ((grauton && kanaele > 1) || (farbmodus == kRgb && kanaele > 3) ||
                                                 (farbmodus == kCmyk && kanaele > 4) ||
                                                 (farbmodus == kLab && kanaele > 3));

    // The merged image's kind.
    SInt16 bildtiefe = 0;
    SInt32 ebenenzahl = 1;  // planes read
    switch (farbmodus) {
        case kBitmap:
            if (kanaele >= 2) {
                ALRTOK(kMeldungbitmapkanaele, dateiname, Str255(), modus);
                abgebrochen = true;
                return false;
            }
            bildtiefe = 1;
            Rgb8bitsetzen(bild->Bildpalette[0], 255, 255, 255);
            Rgb8bitsetzen(bild->Bildpalette[1], 0, 0, 0);
            break;
        case kGrau:
        case kDuoton:
            // Grey with transparency becomes 32-bit pixels with an alpha
            // channel.
            bildtiefe = mittransparenz ? 32 : 8;
            ebenenzahl = mittransparenz ? 2 : 1;
            Graustufenpalettesetzen(bild->Bildpalette, 8, false);
            break;
        case kIndiziert: {
            bildtiefe = 8;
            // 256 reds, greens and blues; entries a short table lacks are black.
            for (SInt32 i = 0; i < 256; ++i) {
                auto wert = [&](SInt32 o) -> UInt8 {
                    const std::size_t at = std::size_t(o * 256 + i);
                    return at < farbdaten.size() ? farbdaten[at] : 0;
                };
                Rgb8bitsetzen(bild->Bildpalette[i], wert(0), wert(1), wert(2));
            }
            break;
        }
        case kRgb:
            bildtiefe = 32;
            ebenenzahl = mittransparenz ? 4 : 3;
            break;
        case kLab:
            // L, a and b in the pixels' colour bytes (a and b offset by
            // 128), converted when the document is made.
            bildtiefe = 32;
            ebenenzahl = mittransparenz ? 4 : 3;
            break;
        case kMehrkanal:
            // Channels of inks of their own: the first three are shown as
            // red, green and blue, as other decoders show them; fewer as
            // the grey of the first.
            bildtiefe = kanaele >= 3 ? 32 : 8;
            ebenenzahl = kanaele >= 3 ? 3 : 1;
            if (kanaele < 3) Graustufenpalettesetzen(bild->Bildpalette, 8, false);
            break;
        case kCmyk:
            // The transparency of CMYK images (its pixels hold four inks)
            // goes into the alpha channel at the end.
            bildtiefe = 32;
            ebenenzahl = mittransparenz ? 5 : 4;
            break;
        default:
            break;
    }
    // Colour modes, sample depths and channel counts not read: bitmaps of
    // more than one bit, 32-bit samples (floating point) outside grey and
    // RGB, colour images short of planes. The refusal is final: no other
    // reader takes the file (its thumbnail is not the picture).
    const bool tiefeok = farbmodus == kBitmap ? tiefe == 1
                                              : (tiefe == 8 || tiefe == 16 ||
                                                 (tiefe == 32 && (grauton || farbmodus == kRgb)));
    if (bildtiefe == 0 || !tiefeok || kanaele < ebenenzahl) {
        ALRTOK(kMeldungfarbmodus, dateiname, Str255(), modus);
        abgebrochen = true;
        return false;
    }
    const std::size_t bps = std::size_t(tiefe == 32 ? 4 : tiefe == 16 ? 2 : 1);
    const std::size_t zeilenlaenge =
        farbmodus == kBitmap ? (std::size_t(breite) + 7) / 8 : std::size_t(breite) * bps;

    if (bilddaten >= daten.size()) {
        ALRTOK(kMeldungdatenende, dateiname, Str255(), modus);
        abgebrochen = true;
        return false;
    }
    r.seek(std::size_t(bilddaten));
    const SInt16 kompression = r.s16be();
    if (kompression != 0 && kompression != 1) {
        ALRTOK(kMeldungkompression, dateiname, Str255(std::to_string(kompression)), modus);
        abgebrochen = true;
        return false;
    }
    // The planes read must fit in what follows: raw bytes as they are,
    // PackBits at most 128 bytes from two.
    const SInt64 vorhanden = SInt64(daten.size()) - SInt64(bilddaten) - 2;
    if (!pv::raster::Datenreichen(SInt64(zeilenlaenge) * ebenenzahl, hoehe, kompression == 1 ? vorhanden * 64 : vorhanden,
                                  modus)) {
        abgebrochen = true;
        return false;
    }

    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = bildtiefe;
    const bool cmyk16 = farbmodus == kCmyk && bps == 2;
    // 16-bit CMYK goes through the colour matching from its profile: the
    // file's, else the generic one; without either it is read like 8-bit
    // CMYK and converted when the document is made.
    FSSpec cmykprofil = bild->Farbprofilspec;
    const bool profil = cmyk16 && (bild->Farbprofilaktiv || PrvGenericCMYKProfile(cmykprofil) == noErr);
    if (farbmodus == kCmyk && !profil) bild->Cmykdaten = 1;

    Zaehler_starten(bild);
    Block block16;
    if (profil && SInt64(breite) * hoehe <= pv::graphics::MaxImagePixels()) {
        const SInt64 groesse = SInt64(breite) * hoehe * 8;
        if (groesse > 0x7FFFFFF0) {
            Zaehler_stoppen(bild);
            Systemalrtausfuehren(memFullErr, dateiname, modus);
            return false;
        }
        if (!Speicherptrholen(block16.p, SInt32(groesse), 0, modus == 1 || modus == 2 ? modus : 0)) {
            Zaehler_stoppen(bild);
            return false;
        }
    }
    const SInt32 err = SInt64(breite) * hoehe > pv::graphics::MaxImagePixels()
                           ? SInt32(memFullErr)
                           : Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, bildtiefe, bild->Bildpalette,
                                                 &bild->Bildfarbtabelle);
    if (err != noErr) {
        Zaehler_stoppen(bild);
        Systemalrtausfuehren(SInt16(err), dateiname, modus);
        Freigeben(bild);
        return false;
    }

    PrvLockGWorld(bild->Bildgworld);
    const Pixelziel ziel{reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld)), PrvGetRowBytes(bild->Bildgworld),
                         breite, hoehe, bildtiefe};
    const Planes planes(daten, std::size_t(bilddaten) + 2, kompression == 1, gross, kanaele, hoehe, zeilenlaenge);
    std::vector<UInt8> zeilen(zeilenlaenge * std::size_t(ebenenzahl));
    auto* wort16 = reinterpret_cast<UInt16*>(block16.p);
    std::vector<UInt8> cmykalpha;
    if (farbmodus == kCmyk && mittransparenz) cmykalpha.assign(std::size_t(breite) * std::size_t(hoehe), 255);
    bool abbruch = false;
    bool unvollstaendig = false;  // rows of the merged image missing or cut short
    for (SInt32 y = 0; y < hoehe && !abbruch; ++y) {
        for (SInt32 e = 0; e < ebenenzahl; ++e)
            if (!planes.Zeile(e, y, zeilen.data() + std::size_t(e) * zeilenlaenge)) unvollstaendig = true;
        UInt8* z = ziel.basis + std::size_t(y) * std::size_t(ziel.zeilenbytes);
        const UInt8* q = zeilen.data();
        if (bildtiefe <= 8) {
            if (bps == 1)
                std::memcpy(z, q, std::min<std::size_t>(zeilenlaenge, std::size_t(ziel.zeilenbytes)));
            else
                for (SInt32 x = 0; x < breite; ++x) z[x] = Psdprobe(q + bps * std::size_t(x), bps);
        } else if (cmyk16 && profil) {
            UInt16* w = wort16 + std::size_t(y) * std::size_t(breite) * 4;
            for (SInt32 x = 0; x < breite; ++x)
                for (SInt32 c = 0; c < 4; ++c) {
                    const UInt8* s = q + std::size_t(c) * zeilenlaenge + 2 * std::size_t(x);
                    w[4 * std::size_t(x) + std::size_t(c)] = UInt16((s[0] << 8) | s[1]);
                }
        } else {
            for (SInt32 x = 0; x < breite; ++x) {
                UInt8* px = z + 4 * std::size_t(x);
                auto probe = [&](SInt32 c) { return Psdprobe(q + std::size_t(c) * zeilenlaenge + bps * std::size_t(x), bps); };
                if (farbmodus == kCmyk) {
                    for (SInt32 c = 0; c < 4; ++c) px[c] = UInt8(255 - probe(c));
                } else if (grauton) {
                    px[0] = probe(1);
                    px[1] = px[2] = px[3] = probe(0);
                } else {
                    px[0] = ebenenzahl == 4 ? probe(3) : 0;
                    px[1] = probe(0);
                    px[2] = probe(1);
                    px[3] = probe(2);
                }
            }
        }
        if (!cmykalpha.empty())
            for (SInt32 x = 0; x < breite; ++x)
                cmykalpha[std::size_t(y) * std::size_t(breite) + std::size_t(x)] =
                    Psdprobe(q + 4 * zeilenlaenge + bps * std::size_t(x), bps);
        abbruch = Abbruchfragen(prozent, y, hoehe);
    }

    if (!abbruch && cmyk16 && profil) {
        PrvUnlockGWorld(bild->Bildgworld);
        const SInt16 status = PrvMatchCMYK64ToDisplay(bild->Bildgworld, cmykprofil, wort16);
        PrvLockGWorld(bild->Bildgworld);
        if (status != noErr) Systemalrtausfuehren(status, dateiname, modus);
        bild->Farbprofilaktiv = false;
        bild->Farbprofilspec.name.clear();
        bild->Cmykdaten = 0;
    }

    // The merged image of a document with transparency is stored composited
    // over white: that is taken off again, unless the file shows that its
    // writer left the white out.
    if (!abbruch && gezaehlt < 0 && mittransparenz && farbmodus != kCmyk && farbmodus != kLab &&
        !(bps == 1 && Psdohnematte(daten, kanaldaten, ebenen, farbmodus, gross, ziel)))
        Psdmatteabnehmen(ziel);
    if (!abbruch && !cmykalpha.empty() && !(cmyk16 && profil)) Psdcmykmatteabnehmen(ziel, cmykalpha);

    // Layers, at one byte per sample (those of Lab and multichannel
    // documents are not composited: their merged image is shown).
    if (!abbruch && bps == 1 && bildtiefe >= 8 && l > 0 && farbmodus != kLab && farbmodus != kMehrkanal) {
        const bool platzhalter = Psdohneverbund(ressourcen.first(ganz)) || Psdganzweiss(ziel, farbmodus);
        std::bitset<256> satz;
        const bool getrennt = optionen && optionen->Ebenenalsseiten != 0 && p.Openpsdseparatelayers != 0;
        if (getrennt) {
            // One page per layer (the records of layer groups are none),
            // then the merged image.
            std::vector<SInt32> seiten;
            for (SInt32 i = 0; i < l; ++i)
                if (ebenen[std::size_t(i)].abschnitt == 0) seiten.push_back(i);
            const SInt32 n = SInt32(seiten.size());
            const SInt32 seitennr = std::clamp(SeitenNummerHolen(n + 1, modus, seite), 0, n);
            satz.set(std::size_t(seitennr < n ? seiten[std::size_t(seitennr)] : l));
            bild->Seitenanzahl = n + 1;
            bild->Seitenindex = seitennr;
            if (p.Openpsdlayerswithbackground != 0) satz.set(std::size_t(l));
        } else if ((nurgesamt || import == 1) && !platzhalter) {
            satz.set(std::size_t(l));
        } else {
            // A merged image that stands in for a composite the writer did
            // not save gives way to the visible layers wherever it would be
            // taken.
            // Visible layers: visible themselves and in no hidden group.
            const std::vector<bool> sichtbar = Ebenensichtbar(ebenen);
            for (SInt32 i = 0; i < l; ++i)
                if (sichtbar[std::size_t(i)]) satz.set(std::size_t(i));
            if (import != 2 && !(nurgesamt || import == 1)) {
                if (modus == 2 && !platzhalter) {
                    satz.reset();
                    satz.set(std::size_t(l));
                } else if (modus == 0) {
                    PrvUnlockGWorld(bild->Bildgworld);
                    Ebenenauswahldialog(ebenen, l, satz, modus);
                    PrvLockGWorld(bild->Bildgworld);
                }
            }
        }
        // Layers over an image with an alpha channel keep their transparency.
        const bool mitalpha = mittransparenz;
        if (!satz.test(std::size_t(l))) {
            // The blank canvas: white, and no ink in CMYK images; byte 0 of
            // RGB pixels is 0 (transparent where the image has an alpha
            // channel, unused otherwise).
            const UInt8 leer = farbmodus == kCmyk ? 0 : 255;
            for (SInt32 y = 0; y < hoehe; ++y) {
                UInt8* z = ziel.basis + std::size_t(y) * std::size_t(ziel.zeilenbytes);
                std::memset(z, leer, std::size_t(ziel.zeilenbytes));
                if (bildtiefe == 32 && farbmodus != kCmyk)
                    for (SInt32 x = 0; x < breite; ++x) z[4 * std::size_t(x)] = 0;
            }
        }
        if (!satz.test(std::size_t(l)) || satz.count() > 1)
            abbruch = !Ebenenzusammensetzen(daten, kanaldaten, ebenen, satz, farbmodus, mitalpha,
                                            gross, ziel, prozent);
    }

    PrvUnlockGWorld(bild->Bildgworld);
    Zaehler_stoppen(bild);
    if (abbruch) {
        abgebrochen = true;
        bild->Cmykdaten = 0;
        Freigeben(bild);
        return false;
    }
    if (unvollstaendig) ALRTOK(kPsdReaderMeldungbeschaedigt, dateiname, Str255(), modus);
    if (ressourcenbeschaedigt) ALRTOK(kMeldungressourcen, dateiname, Str255(), modus);
    if (!unvollstaendig && !ressourcenbeschaedigt) pv::reading::NoteWholePicture();
    Stringholen(kStrformat, bild->Formatname);
    bild->Formatcode = kSignatur;
    if (farbmodus == kLab) bild->Labdaten = 1;
    if (mittransparenz && !cmykalpha.empty()) {
        // The alpha channel holds the transparency, 255 minus the opacity.
        if (Alphagworld32biterzeugen(bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, breite, hoehe)) {
            pv::bridges::GWorldLock asperre(bild->Alphagworld);
            for (SInt32 y = 0; y < hoehe; ++y) {
                UInt8* a = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Alphagworld)) +
                           std::size_t(y) * std::size_t(PrvGetRowBytes(bild->Alphagworld));
                const UInt8* q = cmykalpha.data() + std::size_t(y) * std::size_t(breite);
                for (SInt32 x = 0; x < breite; ++x) a[x] = UInt8(255 - q[x]);
            }
        }
    } else if (mittransparenz) {
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus,
                           false);
    }
    return true;
}
