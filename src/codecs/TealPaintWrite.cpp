// Writing TealPaint databases, and the exchange of pictures with BMP files.
//
// An appended picture becomes one record per 160 x 160 tile:
//    0 28 (header length), 4 88, 8 data offset (116, or 476 at 8 bits and
//   more), 12 data length, 16 name offset (data offset + length), 20 0 or 4,
//   21 run-length flag, 22 160, 24 160, 26 bits, 28 20, 30 18, 32 4,
//   44 a 20 x 18 thumbnail at 1 bit (4 bytes a row), 116 at 8 bits and more
//   a 20 x 18 thumbnail at 8 bits, then the tile's 160 rows, then the name
//   "#(column,row) - WxH title" and a zero byte.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "codecs/TealPaint.h"
#include "foundation/HslColour.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"

namespace {

using TpwBytes = std::vector<UInt8>;
// The tile side must stay a multiple of 16: a tile row then fills whole 16-bit words at 1 bit (20
// bytes) as at every greater depth, so tiles can be cut from packed rows with memcpy and no
// shifting.
constexpr SInt32 kTpwKachel = 160;
constexpr SInt32 kTpwDaumenBreite = 20, kTpwDaumenHoehe = 18;

// The 8 x 8 ordered-dither thresholds, 0..63.
constexpr UInt8 kTpwBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                   {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                                   {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                                   {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};

// Stores the high byte first. The vector must already reach to o + 2, since nothing here grows it
// or checks the range.
void TpwU16(TpwBytes& b, std::size_t o, UInt32 v) {
    b[o] = UInt8(v >> 8), b[o + 1] = UInt8(v);
}
void TpwU32(TpwBytes& b, std::size_t o, UInt32 v) {
    TpwU16(b, o, v >> 16), TpwU16(b, o + 2, v);
}

// The product is formed in 64 bits, so two large sides cannot wrap round and slip under the limit.
bool TpwGroesseOk(SInt32 w, SInt32 h) {
    return w >= 1 && h >= 1 && SInt64(w) * h <= pv::graphics::MaxImagePixels();
}

// Area-averaging scale of 3-byte pixels: each target pixel averages the
// source pixels its area covers, weighted by the part covered.
bool ScaleRgbAreaAverage(const UInt8* quelle, SInt32 sw, SInt32 sh, SInt32 tw, SInt32 th, TpwBytes& ziel) {
    // The source must not point into ziel, because assign overwrites ziel before the first source
    // pixel is read.
    if (!quelle || !TpwGroesseOk(sw, sh) || !TpwGroesseOk(tw, th)) return false;
    try {
        ziel.assign(std::size_t(tw) * std::size_t(th) * 3, 255);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The source pixels one target pixel covers along one axis: the first index and the covered
    // part of each pixel from there on.
    struct Anteil {
        SInt32 von;
        std::vector<double> gewichte;
    };
    // The weights of a pixel are the product of a column and a row weight, so each axis is worked
    // out once. With s = 3 and t = 2, target 0 spans 0 to 1.5 and gets the weights 1 and 0.5 from
    // source 0; target 1 spans 1.5 to 3 and gets 0.5 and 1 from source 1. When enlarging, a target
    // may lie inside one source pixel and has a single weight below 1.
    auto achse = [](SInt32 s, SInt32 t) {
        std::vector<Anteil> a(static_cast<std::size_t>(t));
        for (SInt32 i = 0; i < t; ++i) {
            const double l = double(i) * s / t, r = double(i + 1) * s / t;
            Anteil& e = a[std::size_t(i)];
            e.von = SInt32(std::floor(l));
            for (SInt32 k = e.von; k < s && k < r; ++k)
                e.gewichte.push_back(std::min<double>(r, k + 1) - std::max<double>(l, k));
        }
        return a;
    };
    const auto ax = achse(sw, tw), ay = achse(sh, th);
    for (SInt32 y = 0; y < th; ++y) {
        const Anteil& ey = ay[std::size_t(y)];
        for (SInt32 x = 0; x < tw; ++x) {
            const Anteil& ex = ax[std::size_t(x)];
            double summe[3] = {0, 0, 0}, gewicht = 0;
            for (std::size_t j = 0; j < ey.gewichte.size(); ++j)
                for (std::size_t i = 0; i < ex.gewichte.size(); ++i) {
                    const double g = ey.gewichte[j] * ex.gewichte[i];
                    const UInt8* p = quelle + ((std::size_t(ey.von) + j) * std::size_t(sw) + std::size_t(ex.von) + i) * 3;
                    for (int c = 0; c < 3; ++c) summe[c] += g * p[c];
                    gewicht += g;
                }
            UInt8* z = ziel.data() + (std::size_t(y) * std::size_t(tw) + std::size_t(x)) * 3;
            const UInt8* erster = quelle + (std::size_t(ey.von) * std::size_t(sw) + std::size_t(ex.von)) * 3;
            // Dividing by the summed weight makes the scale of the weights irrelevant. Without any
            // weight the first source pixel stands in, which avoids a division by zero.
            for (int c = 0; c < 3; ++c)
                z[c] = gewicht > 0 ? UInt8(std::clamp(std::lround(summe[c] / gewicht), 0L, 255L)) : erster[c];
        }
    }
    return true;
}

// Brightness and contrast on the lightness of hue, saturation, lightness.
void TpwHelligkeit(TpwBytes& bild, SInt32 helligkeit, SInt32 kontrast) {
    // Neutral settings leave the bytes exactly as they are and spare them the rounding of a trip
    // through the other colour model.
    if (helligkeit == 0 && kontrast == 0) return;
    for (std::size_t i = 0; i + 2 < bild.size(); i += 3) {
        pv::colour::Hsl c = pv::colour::NachHsl(bild[i] / 255.0, bild[i + 1] / 255.0, bild[i + 2] / 255.0);
        // Contrast stretches the lightness about the middle value 128, then each step of
        // brightness adds 1.28. At contrast 100 and brightness 0 a lightness of 0.75 gives 2 x
        // (191.25 - 128) + 128 = 254.5; contrast -100 flattens every pixel to one lightness.
        const double l = (kontrast + 100) / 100.0 * (c.l * 255 - 128) + (helligkeit * 128 + 12800) / 100.0;
        c.l = std::clamp(l, 0.0, 255.0) / 255;
        double rgb[3];
        pv::colour::VonHsl(c, rgb);
        for (int k = 0; k < 3; ++k) bild[i + std::size_t(k)] = UInt8(std::lround(std::clamp(rgb[k], 0.0, 1.0) * 255));
    }
}

// The nearest entry of the system palette's cube and grey ramp (0..223),
// 255 for near black.
struct TpwPalette {
    UInt32 p[256];
    std::vector<UInt8> tabelle;  // by 5-6-5 colour
    // Tries 224 palette entries for each of 65536 colours, which is why PalmReduceToDepth keeps
    // one static instance; afterwards a pixel costs a single lookup.
    TpwPalette() : tabelle(65536) {
        PalmBuildSystemPalette(p);
        for (UInt32 k = 0; k < 65536; ++k) {
            // Widens the 5 and 6 bit fields to 0..255 so that the largest field value, 31 or 63,
            // becomes exactly 255.
            const int r = int(k >> 11) * 255 / 31, g = int(k >> 5 & 63) * 255 / 63, b = int(k & 31) * 255 / 31;
            tabelle[k] = Naechste(r, g, b);
        }
    }
    UInt8 Naechste(int r, int g, int b) const {
        if (r + g + b < 24) return 255;
        int beste = 0;
        long abstand = 1L << 30;
        // Squared distance over the three channels. Because only a strictly smaller distance
        // replaces the best, the lowest index wins among equals; the starting value exceeds the
        // largest possible distance, 3 x 255 x 255 = 195075.
        for (int i = 0; i < 224; ++i) {
            const int dr = int(p[i] >> 16 & 255) - r, dg = int(p[i] >> 8 & 255) - g, db = int(p[i] & 255) - b;
            const long d = long(dr) * dr + long(dg) * dg + long(db) * db;
            if (d < abstand) abstand = d, beste = i;
        }
        return UInt8(beste);
    }
    UInt8 Index(int r, int g, int b) const {
        // PalmReduceToDepth passes values up to 3 outside the byte range. Unclamped, 258 >> 3
        // would be 32, which spills out of its five bits and past the end of the table.
        r = std::clamp(r, 0, 255), g = std::clamp(g, 0, 255), b = std::clamp(b, 0, 255);
        return tabelle[std::size_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3))];
    }
};

// One pixel (first, second, third byte) reduced to what the depth can show.
void PalmDitherPixel(UInt8* px, SInt32 bits, bool dither, SInt32 x, SInt32 y) {
    const int a = px[0], b = px[1], c = px[2];
    const int schwelle = kTpwBayer[y & 7][x & 7];
    const int grau = (a + 2 * b + c) / 4;
    // The remainder of the division, scaled to 0..63, decides against the threshold whether the
    // pixel takes the next level. For wert 100 and stufen 3 the product 300 gives level 1 and
    // remainder 45, scaled to 11, so the 11 cells with thresholds 0 to 10 rise to level 2. Level
    // stufen is reached only by 255 itself and never exceeded.
    auto stufe = [&](int wert, int stufen) {  // wert 0..255 onto stufen + 1 levels, dithered
        const int skaliert = wert * stufen;
        int s = skaliert / 255;
        if (dither && s < stufen && (skaliert % 255) * 64 / 255 > schwelle) ++s;
        return s;
    };
    switch (bits) {
        case 1: {
            // A grey of 128 scales to 32 and turns black on the 32 cells with thresholds from 32
            // up. White needs the extra test: 255 scales to 63, which would still be black on the
            // cell with threshold 63.
            const bool schwarz = dither ? grau * 64 / 256 <= schwelle && grau < 255 : a + b + c < 384;
            px[0] = px[1] = px[2] = schwarz ? 0 : 255;
            break;
        }
        case 2: {
            // The integer division comes first on purpose, as it cuts the sum to a level: 600 /
            // 255 = 2, then 2 x 85 = 170. Both branches yield only 0, 85, 170 or 255.
            const int l = dither ? stufe(grau, 3) * 85 : (a + b + c) / 255 * 85;
            px[0] = px[1] = px[2] = UInt8(std::min(l, 255));
            break;
        }
        case 4: {
            // Dithering gives sixteen greys, 17 apart. Without it the sum falls into eight, 36
            // apart, and white becomes 7 x 36 = 252, which the packing still turns into 0.
            const int l = dither ? stufe(grau, 15) * 17 : (a + b + c) / 108 * 36;
            px[0] = px[1] = px[2] = UInt8(std::min(l, 255));
            break;
        }
        case 8:
            if (!dither) {
                // Channels that agree in their high four bits count as grey and are set equal, so
                // a nearly neutral pixel gets no tint from separate rounding.
                if ((a >> 4) == (b >> 4) && (b >> 4) == (c >> 4)) {
                    px[0] = px[1] = px[2] = UInt8(b / 17 * 17);
                } else {
                    px[0] = UInt8(a / 43 * 43), px[1] = UInt8(b / 43 * 43), px[2] = UInt8(c / 43 * 43);
                }
            } else {
                px[0] = UInt8(std::min(255, stufe(a, 5) * 51)), px[1] = UInt8(std::min(255, stufe(b, 5) * 51)),
                px[2] = UInt8(std::min(255, stufe(c, 5) * 51));
            }
            break;
        default:
            if (dither) {
                // These are the low bits that 5-6-5 packing drops. A first byte of 13 has
                // remainder 5, scaled to 40: where the threshold is below 40 it becomes 21 and
                // packs as 2, elsewhere it stays 13 and packs as 1.
                const int rest[3] = {a & 7, b & 3, c & 7};
                const int schritt[3] = {8, 4, 8};
                for (int k = 0; k < 3; ++k)
                    if (rest[k] * 64 / schritt[k] > schwelle) px[k] = UInt8(std::min(255, px[k] + schritt[k]));
            }
            break;
    }
}

// The picture (3 bytes a pixel) reduced and packed at `bits`: rows of
// (width x bits + 15) / 16 x 2 bytes, pixels from the most significant end.
bool PalmReduceToDepth(const TpwBytes& bild, SInt32 w, SInt32 h, SInt32 bits, bool dither, TpwBytes& aus,
                       std::size_t& zeilenbytes) {
    // Built on the first call and shared by all later ones; it is only read after that.
    static const TpwPalette palette;
    // Rows end on 16-bit words: 20 pixels at 1 bit take (20 + 15) / 16 x 2 = 4 bytes.
    zeilenbytes = std::size_t((SInt64(w) * bits + 15) / 16 * 2);
    try {
        // The zero fill is needed, not just tidy, because the depths below 8 OR their pixels into
        // the bytes.
        aus.assign(zeilenbytes * std::size_t(h), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (SInt32 y = 0; y < h; ++y) {
        UInt8* z = aus.data() + std::size_t(y) * zeilenbytes;
        for (SInt32 x = 0; x < w; ++x) {
            UInt8 px[3];
            std::memcpy(px, bild.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3, 3);
            PalmDitherPixel(px, bits, dither, x, y);
            const int r = px[0], g = px[1], b = px[2];
            const std::size_t xs = std::size_t(x);
            switch (bits) {
                case 1:
                    // Ink is a set bit and white a clear one, so untouched padding at the end of a
                    // row reads as white.
                    if ((r + 2 * g + b) / 4 < 127) z[xs / 8] |= UInt8(0x80 >> (xs % 8));
                    break;
                // The scale is inverted, 0 for white and 3 for black: 170 in all channels gives
                // (1020 - 680) / 256 = 1. The shift puts the first of four pixels in the top two
                // bits.
                case 2: z[xs / 4] |= UInt8(((1020 - (r + 2 * g + b)) / 256) << (6 - 2 * (xs % 4))); break;
                // Inverted in the same way, from 0 for white to 15 for black; even columns take
                // the high half of the byte.
                case 4: z[xs / 2] |= UInt8(((1020 - (r + 2 * g + b)) / 64) << (xs % 2 ? 0 : 4)); break;
                case 8: {
                    // Neighbouring pixels are shifted by 3 in opposite directions, like a
                    // chequerboard. A flat area near a table boundary then mixes two entries: 125
                    // becomes 122 or 128, which fall into cells 15 and 16.
                    const int v = ((x + y) & 1) ? 3 : -3;
                    z[xs] = palette.Index(r + v, g + v, b + v);
                    break;
                }
                default: {
                    // The input is blue, green, red: the third byte goes to
                    // the high five bits.
                    const UInt16 wert = UInt16((b >> 3) << 11 | (g >> 2) << 5 | (r >> 3));
                    z[2 * xs] = UInt8(wert >> 8), z[2 * xs + 1] = UInt8(wert);
                    break;
                }
            }
        }
    }
    return true;
}

bool TpwDateiLesen(const std::string& pfad, TpwBytes& d) {
    return pv::graphics::ReadWholeFile(pfad.c_str(), d, std::size_t(1) << 30) == noErr;
}

// Writes the bytes beside `pfad` and puts them in its place.
bool TpwDateiErsetzen(const std::string& pfad, const TpwBytes& d) {
    // The temporary file lies in the same directory, hence on the same file system, so rename can
    // swap it in as one step and readers see either the old or the new database.
    std::string tmp = pfad + "$$$XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    bool ok = true;
    // write may accept fewer bytes than asked for, so the loop goes on from the count reached.
    for (std::size_t n = 0; ok && n < d.size();) {
        const ssize_t w = ::write(fd, d.data() + n, d.size() - n);
        if (w <= 0) ok = false;
        else n += std::size_t(w);
    }
    // The database keeps its permissions (mkstemp makes the file 0600).
    struct stat alt {};
    if (ok && ::stat(pfad.c_str(), &alt) == 0) ok = ::fchmod(fd, alt.st_mode & 07777) == 0;
    // The call stands before ok in both lines so that it also runs after an earlier failure;
    // otherwise the descriptor would stay open. The data is flushed before the rename so that the
    // name does not move to a file whose contents are not yet on disk.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), pfad.c_str()) == 0;
    // Up to a successful rename the old database is untouched, so failure needs only the temporary
    // file removed.
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

}  // namespace

// Encodes groups of a head byte and data. An odd head (n - 1) x 2 + 1 repeats the next byte n
// times; an even head (n - 1) x 2 is followed by n literal bytes. Both counts run from 1 to 128,
// which just fits a byte. For example A B C C C becomes 4 A B C, 3 C. Null input gives an empty
// result.
std::vector<UInt8> pv::tealpaint::RlePack(const UInt8* in, std::size_t laenge) {
    std::vector<UInt8> out;
    if (!in) return out;
    out.reserve(laenge + laenge / 128 + 2);
    std::size_t i = 0;
    auto lauf = [&](std::size_t p) {
        std::size_t n = 1;
        while (p + n < laenge && n < 128 && in[p + n] == in[p]) ++n;
        return n;
    };
    while (i < laenge) {
        const std::size_t n = lauf(i);
        // A single byte left at the very end is written as a repeat of one, with head 1.
        if (n >= 2 || i + 1 == laenge) {
            out.push_back(UInt8((n - 1) * 2 + 1));
            out.push_back(in[i]);
            i += n;
            continue;
        }
        const std::size_t anfang = i;
        std::size_t zahl = 0;
        // Only three equal bytes end a literal group. A pair inside it stays literal, so A B B D
        // is packed as the one group 6 A B B D.
        while (i < laenge && zahl < 128) {
            const bool drei = i + 2 < laenge && in[i] == in[i + 1] && in[i + 1] == in[i + 2];
            ++i, ++zahl;
            if (drei) break;  // the last two of the three open a repeat group
        }
        out.push_back(UInt8((zahl - 1) * 2));
        out.insert(out.end(), in + anfang, in + anfang + zahl);
    }
    return out;
}

// Succeeds only if packing saves at least one byte, so a buffer of laenge bytes is always large
// enough. The result 0 means that out was not written and the data should be stored as it is.
SInt32 RlePackBytes(const UInt8* in, UInt8* out, SInt32 laenge) {
    if (!in || !out || laenge < 2) return 0;
    const std::vector<UInt8> p = pv::tealpaint::RlePack(in, std::size_t(laenge));
    if (p.size() > std::size_t(laenge - 1)) return 0;
    std::memcpy(out, p.data(), p.size());
    return SInt32(p.size());
}

// Writes an empty Palm database, replacing any file at the path. The record count at 76 stays
// zero, which is what TealPaintAppendImage starts from. Returns 0, or -80 for any failure.
SInt32 TealPaintCreateDatabase(const char* path) {
    if (!path) return -80;
    // 78 bytes of header and two filler bytes; when records are added the filler stays between the
    // record list and the first record.
    TpwBytes d(80, 0);
    std::memcpy(d.data(), "NewDatabase", 11);
    TpwU16(d, 32, 0x0008);
    for (std::size_t o : {36u, 40u, 44u}) TpwU32(d, o, 0x33B8BDA5);
    TpwU32(d, 48, 1);
    std::memcpy(d.data() + 60, "Data", 4);
    std::memcpy(d.data() + 64, "TlPt", 4);
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return -80;
    const bool ok = std::fwrite(d.data(), 1, d.size(), f) == d.size();
    // fclose comes first so that the file is closed even after a short write, and so that an error
    // while flushing counts too.
    return std::fclose(f) == 0 && ok ? 0 : -80;
}

// Scales and adjusts the picture, makes the thumbnails, packs the whole picture once, then cuts
// the tiles from the packed rows and adds each as a record to the database in memory. The file is
// replaced once at the end, so an error return leaves it without half a picture. The codes tell
// the stage: -50 arguments, -24 size or scaling, -23 to -19 thumbnails and packing, -18 tile
// memory, -17 the existing database, -16 writing.
SInt32 TealPaintAppendImage(const char* path, const char* title, const UInt8* bgr, SInt32 sw, SInt32 sh, SInt32 tw,
                            SInt32 th, SInt32 bits, bool dither, SInt32 brightness, SInt32 contrast) {
    if (!path || !bgr || (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)) return -50;
    if (tw > 0x7FFF || th > 0x7FFF) return -24;
    TpwBytes bild;
    if (!ScaleRgbAreaAverage(bgr, sw, sh, tw, th, bild)) return -24;
    // The lower contrast limit keeps the factor from turning negative, which would invert the
    // lightness.
    TpwHelligkeit(bild, std::clamp<SInt32>(brightness, -100, 100), std::clamp<SInt32>(contrast, -100, 1000));

    TpwBytes daumen, daumen1, daumen8;
    std::size_t db1 = 0, db8 = 0;
    // Taken from the scaled and adjusted picture, so the thumbnail shows the same brightness and
    // contrast as the tiles.
    if (!ScaleRgbAreaAverage(bild.data(), tw, th, kTpwDaumenBreite, kTpwDaumenHoehe, daumen)) return -23;
    if (!PalmReduceToDepth(daumen, kTpwDaumenBreite, kTpwDaumenHoehe, 1, true, daumen1, db1)) return -21;
    if (bits >= 8 && !PalmReduceToDepth(daumen, kTpwDaumenBreite, kTpwDaumenHoehe, 8, false, daumen8, db8)) return -20;

    TpwBytes gepackt;
    std::size_t zeilenbytes = 0;
    if (!PalmReduceToDepth(bild, tw, th, bits, dither, gepackt, zeilenbytes)) return -19;

    TpwBytes db;
    if (!TpwDateiLesen(path, db) || db.size() < 78) return -17;
    SInt32 anzahl = db[76] << 8 | db[77];
    // Rounded up, so a width of 200 needs (200 + 159) / 160 = 2 columns.
    const SInt32 spalten = (tw + kTpwKachel - 1) / kTpwKachel, reihen = (th + kTpwKachel - 1) / kTpwKachel;
    // The record list must lie inside the file, as its entries are read below without further
    // checks, and the new total must fit the 16-bit count.
    if (78 + 8 * std::size_t(anzahl) > db.size() || anzahl + SInt64(spalten) * reihen > 0xFFFF) return -17;

    const std::size_t kachelzeile = std::size_t((bits * kTpwKachel + 15) / 16 * 2);
    const std::size_t kachelbytes = kachelzeile * kTpwKachel;
    TpwBytes kachel, rle;
    try {
        kachel.resize(kachelbytes);
        rle.resize(kachelbytes);
    } catch (const std::bad_alloc&) {
        return -18;
    }
    const std::size_t bytesProPixel8 = bits >= 8;
    // The fixed part ends after the 72 byte thumbnail (44 + 72 = 116) or after the 360 byte one as
    // well (116 + 360 = 476).
    const UInt32 datenanfang = bytesProPixel8 ? 476 : 116;
    for (SInt32 i = 0; i < reihen; ++i)
        for (SInt32 j = 0; j < spalten; ++j) {
            // Tiles are stored at full size even at the right and lower edge, so whatever the
            // picture does not reach must be filled beforehand.
            std::fill(kachel.begin(), kachel.end(), bits == 16 ? 0xFF : 0);
            // The packed rows of the picture under this tile; rows are whole
            // bytes at every depth because the tile starts on a multiple of
            // 160 pixels.
            const std::size_t von = std::size_t(SInt64(j) * kTpwKachel * bits / 8);
            for (SInt32 y = 0; y < kTpwKachel && i * kTpwKachel + y < th; ++y) {
                const UInt8* q = gepackt.data() + std::size_t(i * kTpwKachel + y) * zeilenbytes;
                // The last column may have fewer bytes left than a tile row. For width 200 at 1
                // bit a packed row has 26 bytes; tile 1 starts at byte 20 and copies 6, of which
                // only 40 bits are picture.
                const std::size_t n = std::min(kachelzeile, zeilenbytes - von);
                std::memcpy(kachel.data() + std::size_t(y) * kachelzeile, q + von, n);
                // Bits of the last packed byte beyond the picture stay white.
                const SInt32 rechts = tw - j * kTpwKachel;
                if (rechts < kTpwKachel) {
                    UInt8* z = kachel.data() + std::size_t(y) * kachelzeile;
                    const std::size_t bitende = std::size_t(rechts) * std::size_t(bits);
                    for (std::size_t bit = bitende; bit < kachelzeile * 8; ++bit) {
                        if (bits == 16) z[bit / 8] |= UInt8(0x80 >> (bit % 8));
                        else z[bit / 8] &= UInt8(~(0x80 >> (bit % 8)));
                    }
                }
            }
            // The tile is packed as one stretch, so a run may continue from one row into the next.
            const SInt32 packlaenge = RlePackBytes(kachel.data(), rle.data(), SInt32(kachelbytes));
            const bool mitrle = packlaenge > 0 && std::size_t(packlaenge) < kachelbytes;
            const TpwBytes& daten = mitrle ? rle : kachel;
            const std::size_t datenlaenge = mitrle ? std::size_t(packlaenge) : kachelbytes;
            char name[1200];
            // The column comes before the row, as in "#(1,0) - 200x100 Title". The precision cuts
            // the title to 990 bytes, which leaves room in the buffer for the numbers.
            std::snprintf(name, sizeof name, "#(%d,%d) - %dx%d %.990s", int(j), int(i), int(tw), int(th),
                          title ? title : "");
            const std::size_t namenlaenge = std::strlen(name) + 1;

            // Zero filled, so the header fields not set below are zero.
            TpwBytes satz(datenanfang + datenlaenge + namenlaenge, 0);
            TpwU32(satz, 0, 28);
            TpwU32(satz, 4, 88);
            TpwU32(satz, 8, datenanfang);
            TpwU32(satz, 12, UInt32(datenlaenge));
            TpwU32(satz, 16, UInt32(datenanfang + datenlaenge));
            satz[20] = bits >= 8 ? 4 : 0;
            satz[21] = mitrle ? 1 : 0;
            TpwU16(satz, 22, kTpwKachel);
            TpwU16(satz, 24, kTpwKachel);
            TpwU16(satz, 26, UInt32(bits));
            TpwU16(satz, 28, kTpwDaumenBreite);
            TpwU16(satz, 30, kTpwDaumenHoehe);
            TpwU16(satz, 32, 4);
            std::memcpy(satz.data() + 44, daumen1.data(), std::min<std::size_t>(72, daumen1.size()));
            if (bits >= 8) std::memcpy(satz.data() + 116, daumen8.data(), std::min<std::size_t>(360, daumen8.size()));
            std::memcpy(satz.data() + datenanfang, daten.data(), datenlaenge);
            std::memcpy(satz.data() + datenanfang + datenlaenge, name, namenlaenge);

            // One more entry in the record list: every record moves 8 bytes
            // on; the new one goes at the end.
            TpwBytes neu;
            neu.reserve(db.size() + 8 + satz.size());
            neu.insert(neu.end(), db.begin(), db.begin() + 76);
            neu.push_back(UInt8((anzahl + 1) >> 8)), neu.push_back(UInt8(anzahl + 1));
            for (SInt32 k = 0; k < anzahl; ++k) {
                const std::size_t e = 78 + 8 * std::size_t(k);
                // Read byte by byte, high byte first, so the result does not depend on the
                // machine's byte order.
                const UInt32 offset = UInt32(db[e]) << 24 | UInt32(db[e + 1]) << 16 | UInt32(db[e + 2]) << 8 | db[e + 3];
                neu.resize(neu.size() + 8);
                TpwU32(neu, neu.size() - 8, offset + 8);
                // The other four bytes of an entry belong to the record itself and are carried
                // over unchanged.
                std::memcpy(neu.data() + neu.size() - 4, db.data() + e + 4, 4);
            }
            neu.resize(neu.size() + 8, 0);
            // The record begins at the old end of the file plus the 8 bytes the list grows by. For
            // an empty database of 80 bytes that is 88: header 78, entry 8, filler 2.
            TpwU32(neu, neu.size() - 8, UInt32(db.size() + 8));
            neu.insert(neu.end(), db.begin() + 78 + 8 * std::ptrdiff_t(anzahl), db.end());
            neu.insert(neu.end(), satz.begin(), satz.end());
            // The next tile must see this record in both the list and the size, so db and anzahl
            // advance together.
            db.swap(neu);
            ++anzahl;
        }
    return TpwDateiErsetzen(path, db) ? 0 : -16;
}

// Reads an uncompressed BMP into a new block that the caller owns and must release. The picture
// lies at the top left of a white canvas, and width and height report the canvas: 100 x 50 comes
// back as 160 x 144, and a width of 170 as 176. Pixels are blue, green, red; bits is the depth of
// the file. On failure the results stay zero and null.
SInt32 BmpReadRgb(const char* path, SInt32* width, SInt32* height, SInt32* bits, Ptr* bgr) {
    if (width) *width = 0;
    if (height) *height = 0;
    if (bits) *bits = 0;
    if (bgr) *bgr = nullptr;
    if (!path || !width || !height || !bits || !bgr) return -50;
    TpwBytes d;
    const OSErr err = pv::graphics::ReadWholeFile(path, d, std::size_t(1) << 30);
    if (err == memFullErr) return -50;
    if (err != noErr) return -48;
    // Has no range check of its own, so the 54 byte test below must precede its first use.
    auto le = [&](std::size_t o, int n) {
        UInt32 v = 0;
        for (int k = n - 1; k >= 0; --k) v = v << 8 | d[o + std::size_t(k)];
        return v;
    };
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return -49;
    const UInt32 datenanfang = le(10, 4), kopf = le(14, 4);
    const SInt32 w = SInt32(le(18, 4)), hroh = SInt32(le(22, 4));
    const UInt32 tiefe = le(28, 2), kompression = le(30, 4);
    UInt32 farben = le(46, 4);
    if (kopf < 40 || kompression != 0 || (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8 && tiefe != 24))
        return -49;
    const bool vonoben = hroh < 0;
    // A negative height marks rows stored from the top. INT32_MIN has no positive counterpart, so
    // it becomes 0 and is refused by the next test.
    const SInt32 h = vonoben ? (hroh == INT32_MIN ? 0 : -hroh) : hroh;
    if (w < 1 || h < 1 || w > 0x7FFF || h > 0x7FFF) return -49;
    // Zero stands for the full palette; a count too large for the depth is treated likewise.
    if (tiefe <= 8 && (farben == 0 || farben > (1u << tiefe))) farben = 1u << tiefe;
    const std::size_t paletteanfang = 14 + std::size_t(kopf);
    if (tiefe <= 8 && paletteanfang + 4 * std::size_t(farben) > d.size()) return -49;
    // Rows are padded to four bytes: 10 pixels at 1 bit take (10 + 31) / 32 x 4 = 4 bytes.
    const std::size_t zeile = std::size_t((SInt64(w) * tiefe + 31) / 32 * 4);
    // The order matters: the subtraction is unsigned and would wrap if the data offset lay beyond
    // the end of the file.
    if (datenanfang > d.size() || zeile * std::size_t(h) > d.size() - datenanfang) return -49;
    const SInt32 bw = std::max<SInt32>(160, (w + 15) / 16 * 16), bh = std::max<SInt32>(144, h);
    if (!TpwGroesseOk(bw, bh)) return -50;
    Ptr aus = NewPtr(Size(SInt64(bw) * bh * 3));
    if (!aus) return -50;
    auto* z = reinterpret_cast<UInt8*>(aus);
    std::memset(z, 0xFF, std::size_t(bw) * std::size_t(bh) * 3);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* q = d.data() + datenanfang + std::size_t(vonoben ? y : h - 1 - y) * zeile;
        UInt8* p = z + std::size_t(y) * std::size_t(bw) * 3;
        for (SInt32 x = 0; x < w; ++x, p += 3) {
            if (tiefe == 24) {
                std::memcpy(p, q + 3 * std::size_t(x), 3);
                continue;
            }
            const std::size_t bit = std::size_t(x) * tiefe;
            // Pixels start at the top of each byte. At 4 bits, column 0 is shifted down by 4 and
            // column 1 by 0, then the mask keeps the low four bits.
            const UInt32 i = (q[bit / 8] >> (8 - tiefe - bit % 8)) & ((1u << tiefe) - 1);
            // An index without a palette entry keeps the white of the canvas instead of reading
            // beyond the palette.
            if (i >= farben) continue;
            std::memcpy(p, d.data() + paletteanfang + 4 * std::size_t(i), 3);
        }
    }
    *width = bw, *height = bh, *bits = SInt32(tiefe), *bgr = aus;
    return 0;
}

// Writes a 24-bit BMP from tightly packed rows, top row first, in the order red, green, blue. That
// is the reverse of the channel order BmpReadRgb delivers.
SInt32 BmpWriteRgb(const char* path, const UInt8* rgb, SInt32 w, SInt32 h) {
    if (!path || !rgb || w < 1 || h < 1) return -32;
    const std::size_t zeile = (std::size_t(w) * 3 + 3) / 4 * 4;
    const UInt64 groesse = 54 + UInt64(zeile) * UInt64(h);
    // Tested in 64 bits before the size is narrowed for the header field.
    if (groesse > 0x7FFFFFFF) return -32;
    TpwBytes d(54, 0);
    auto le = [&](std::size_t o, UInt32 v, int n) {
        for (int k = 0; k < n; ++k) d[o + std::size_t(k)] = UInt8(v >> (8 * k));
    };
    d[0] = 'B', d[1] = 'M';
    le(2, UInt32(groesse), 4);
    le(10, 54, 4);
    le(14, 40, 4);
    le(18, UInt32(w), 4);
    le(22, UInt32(h), 4);
    le(26, 1, 2);
    le(28, 24, 2);
    le(38, 2667, 4);
    le(42, 2667, 4);
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return -32;
    bool ok = std::fwrite(d.data(), 1, d.size(), f) == d.size();
    // One buffer serves all rows. The loop never touches the padding, so it remains 0xFF: a width
    // of 5 uses 15 of 16 bytes.
    TpwBytes reihe(zeile, 0xFF);
    // The positive height in the header promises the bottom row first, so the rows are written
    // backwards.
    for (SInt32 y = h - 1; ok && y >= 0; --y) {
        const UInt8* q = rgb + std::size_t(y) * std::size_t(w) * 3;
        for (SInt32 x = 0; x < w; ++x) {
            reihe[3 * std::size_t(x)] = q[3 * std::size_t(x) + 2];
            reihe[3 * std::size_t(x) + 1] = q[3 * std::size_t(x) + 1];
            reihe[3 * std::size_t(x) + 2] = q[3 * std::size_t(x)];
        }
        ok = std::fwrite(reihe.data(), 1, reihe.size(), f) == reihe.size();
    }
    ok = std::fclose(f) == 0 && ok;
    // A partly written file is removed, so after a failed write no truncated picture is left under
    // the name.
    if (!ok) std::remove(path);
    return ok ? 0 : -32;
}
