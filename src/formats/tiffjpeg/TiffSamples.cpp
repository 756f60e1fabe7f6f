/*
 * Turns rows of decoded TIFF samples into the pixels of an 8-bit or 32-bit image.
 * Tiffzeileneinordnen sorts interleaved rows or single planes and picks a row writer by the target
 * depth; Tiffebeneeinordnen puts one plane into its share of the pixels. 32-bit pixels hold alpha
 * or 0 in byte 0, then red, green and blue, while CMYK fills the four bytes in order. Grey of 9 to
 * 16 bits is gathered in info.Sechzehnbitpuffer, and the reduction to 8 bits needs all rows there
 * first, since it measures their range. Differencing is undone either on raw rows or on finished
 * pixels.
 */
#include "formats/tiffjpeg/TiffSamples.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "bridges/RawScaleDialog.h"
#include "formats/tiffjpeg/TiffDirectory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace pv::formats::tiff::detail {
namespace {

// The readable part of the source: bytes [0, verfuegbar) of the rows.
struct TiffSamplesQuelle {
    // Start of the current row, not owned. Indexes and verfuegbar both count from here, not from
    // the start of the strip.
    const UInt8* d;
    SInt64 verfuegbar;  // < 0: no limit

    // A range that is cut off counts as unreadable as a whole: with verfuegbar 3, da(1, 2) holds
    // and da(2, 2) does not. Without a limit only negative indexes are refused, so the caller has
    // to bound i itself.
    bool da(SInt64 i, SInt64 n = 1) const { return i >= 0 && (verfuegbar < 0 || i + n <= verfuegbar); }
    // Unreadable bytes read as 0, so a row that is cut short ends in zeros instead of reading past
    // its data.
    UInt32 byte(SInt64 i) const { return da(i) ? d[i] : 0; }
    // Bits [bit, bit + n) most significant bit first; 0 for bits not readable.
    UInt32 bits(SInt64 bit, SInt32 n) const {
        UInt32 v = 0;
        for (SInt32 k = 0; k < n; ++k) {
            const SInt64 b = bit + k;
            // b >> 3 finds the byte and 7 - (b & 7) the bit inside it. For the bytes 0xAB 0xCD,
            // bits(4, 8) gives 0xBC.
            v = (v << 1) | ((byte(b >> 3) >> (7 - (b & 7))) & 1);
        }
        return v;
    }
};

// Built from single bytes, so neither alignment nor the host's byte order matters: 0x12 0x34 gives
// 0x3412 with le set and 0x1234 without.
inline UInt32 Wort(const UInt8* p, bool le) { return le ? UInt32(p[0]) | (UInt32(p[1]) << 8) : (UInt32(p[0]) << 8) | p[1]; }
inline UInt8 Hochbyte(const UInt8* p, bool le) { return le ? p[1] : p[0]; }

// A 32-bit sample as a byte: an integer by its most significant byte, a
// floating-point value (0 to 1) as round(value x 255), limited to 0..255.
inline UInt8 Sample32(const UInt8* p, bool le, bool gleitkomma) {
    const UInt32 v = le ? UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24
                        : UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | UInt32(p[3]);
    if (!gleitkomma) return UInt8(v >> 24);
    const float f = std::bit_cast<float>(v);
    if (!(f > 0)) return 0;  // also NaN
    // f is between 0 and 1 here, so the product cannot exceed 255; 0.5 gives 127.5 and rounds to
    // 128.
    return f >= 1 ? 255 : UInt8(std::lround(double(f) * 255));
}

// A 16-bit floating-point sample (IEEE half precision) from 0 to 1 as
// round(value x 255), limited to 0..255.
inline UInt8 Sample16f(const UInt8* p, bool le) {
    const UInt32 h = le ? UInt32(p[0]) | UInt32(p[1]) << 8 : UInt32(p[0]) << 8 | p[1];
    if (h & 0x8000) return 0;  // negative (and negative zero)
    const UInt32 exponent = (h >> 10) & 0x1F, mantisse = h & 0x3FF;
    if (exponent == 0x1F) return mantisse ? 0 : 255;  // NaN, infinity
    // The 25 is the exponent bias 15 plus the 10 mantissa bits, as the mantissa is taken as a
    // whole number; 0x400 is the implied leading bit, which values with exponent 0 lack. 0x3800
    // has exponent 14 and mantissa 0: 1024 x 2^-11 = 0.5, which becomes 128.
    const double v = exponent == 0 ? std::ldexp(double(mantisse), -24)
                                   : std::ldexp(double(mantisse | 0x400), int(exponent) - 25);
    return v >= 1 ? 255 : UInt8(std::lround(v * 255));
}

// Undoes horizontal differencing on one row of n pixels of spp interleaved
// samples of `bytes` bytes each, in the row's byte order; additions wrap.
void Zeilepraediktor(UInt8* zeile, SInt64 zeilenbytes, SInt32 n, SInt32 spp, SInt32 bytes, bool le) {
    if (spp <= 0 || n <= 1) return;
    // One whole pixel back, so each sample is added to its own channel: 6 bytes for three 16-bit
    // samples.
    const SInt64 abstand = SInt64(spp) * bytes;
    SInt64 ende = SInt64(n) * abstand;
    // A row that is cut short is treated only up to its last whole sample.
    if (ende > zeilenbytes) ende = zeilenbytes - zeilenbytes % bytes;
    // Starts at the second pixel, because the first holds plain values. The order must be left to
    // right: q has to be restored already when p is added to it. One-byte samples 10, 5, 250
    // become 10, 15, 9.
    for (SInt64 i = abstand; i + bytes <= ende; i += bytes) {
        UInt8* p = zeile + i;
        const UInt8* q = p - abstand;
        if (bytes == 1) {
            p[0] = UInt8(p[0] + q[0]);
        } else if (bytes == 2) {
            const UInt32 v = (Wort(p, le) + Wort(q, le)) & 0xFFFF;
            p[le ? 0 : 1] = UInt8(v);
            p[le ? 1 : 0] = UInt8(v >> 8);
        } else {
            // This branch takes the samples as four bytes wide. Both are gathered from the most
            // significant byte down, and the sum is written back from the least significant byte
            // up.
            UInt32 a = 0;
            UInt32 b = 0;
            for (int k = 0; k < 4; ++k) {
                const int s = le ? 3 - k : k;
                a = (a << 8) | p[s];
                b = (b << 8) | q[s];
            }
            const UInt32 v = a + b;
            for (int k = 0; k < 4; ++k) p[le ? k : 3 - k] = UInt8(v >> (8 * k));
        }
    }
}

// The parameter order is that of the bytes in memory. Callers with CMYK pass the four inks in this
// order, so a then carries the first ink and not alpha.
inline void Pixelsetzen(UInt8* z, UInt8 a, UInt8 r, UInt8 g, UInt8 b) {
    z[0] = a;
    z[1] = r;
    z[2] = g;
    z[3] = b;
}

// Changes only the n bits addressed and keeps their neighbours, so that several planes can share
// one byte. Writing the value 3 in 2 bits at bit 2 of a zero byte gives 0x30.
void Bitsschreiben(UInt8* ziel, SInt64 bit, SInt32 n, UInt32 wert) {
    for (SInt32 k = 0; k < n; ++k) {
        const SInt64 b = bit + k;
        const UInt8 maske = UInt8(0x80 >> (b & 7));
        if ((wert >> (n - 1 - k)) & 1)
            ziel[b >> 3] |= maske;
        else
            ziel[b >> 3] &= UInt8(~maske);
    }
}

// Width of one interleaved pixel in bits, 24 for three samples of 8. The second limit keeps the
// index inside Bitsprosample when the file claims more samples than it holds.
SInt32 Bitsumme(const Tiffinforec& info, SInt32 samples) {
    SInt32 s = 0;
    for (SInt32 i = 0; i < samples && i < kTiffbitsprosamplemax; ++i) s += info.Bitsprosample[i];
    return s;
}

// One row into a destination of depth up to 8.
void Zeileacht(const TiffSamplesQuelle& q, UInt8* zeile, SInt64 zeilenlaenge, UInt8* ziel, SInt32 zielzeilenbytes,
               SInt32 samples, SInt32 breite, Tiffinforec& info, SInt32 bildzeile, bool chunky, SInt32 ebene, bool le,
               bool lzwpraediktor) {
    const SInt32 bps0 = info.Bitsprosample[0];
    const bool grau = info.Farbart == kTiffartgrau;
    const bool puffer = info.Sechzehnbitpuffer != nullptr;

    // Grey of 9 to 16 bits goes into the 16-bit sample buffer as big-endian
    // values; the 8-bit pixels are made from it afterwards.
    if (grau && puffer && bps0 >= 9 && bps0 <= 16 && (chunky || ebene == 0)) {
        // The offset into the buffer is computed from bildzeile, so a row outside the image would
        // land outside the buffer.
        if (bildzeile < 0 || bildzeile >= info.Hoehe) return;
        // Buffer rows are info.Breite samples wide whatever the strip or tile width is; a wider
        // row would run into the next one.
        const SInt32 n = breite < info.Breite ? breite : info.Breite;
        auto* z = reinterpret_cast<UInt8*>(info.Sechzehnbitpuffer) + (SInt64(bildzeile) * info.Breite) * 2;
        if (bps0 == 16) {
            // Interleaved grey and alpha of 16 bits take 4 bytes a pixel, and the alpha is stepped
            // over. A separate grey plane has 2.
            const SInt32 schritt =
                chunky && samples >= 2 && info.Bitsprosampleanzahl >= 2 && info.Bitsprosample[1] == 16 ? 4 : 2;
            // Half-precision values are spread over 0..65535 before they are stored, so that the
            // buffer holds plain integers and the later range search can compare them.
            const bool halb = info.Sampleformate[0] == 3;
            for (SInt32 x = 0; x < n; ++x) {
                const SInt64 i = SInt64(x) * schritt;
                const UInt32 v = !q.da(i, 2) ? 0 : halb ? Halbalsganzzahl(zeile + i, le) : Wort(zeile + i, le);
                z[2 * x] = UInt8(v >> 8);
                z[2 * x + 1] = UInt8(v);
            }
        } else if (bps0 != 12) {
            // 9 to 15 bits a sample, packed without padding inside the row
            for (SInt32 x = 0; x < n; ++x) {
                // The value is not scaled up: a full 10-bit sample is stored as 1023. The stretch
                // onto 0..255 is left to the reduction.
                const UInt32 v = q.bits(SInt64(x) * bps0, bps0);
                z[2 * x] = UInt8(v >> 8);
                z[2 * x + 1] = UInt8(v);
            }
        } else {
            for (SInt32 x = 0; x < n; ++x) {
                // Two samples share three bytes: 0xAB 0xCD 0xEF gives 0xABC for even x and 0xDEF
                // for odd x.
                const SInt64 i = SInt64(x / 2) * 3;
                UInt32 v;
                if (x % 2 == 0)
                    v = q.byte(i) * 16 + (q.byte(i + 1) >> 4);
                else
                    v = (q.byte(i + 1) & 15) * 256 + q.byte(i + 2);
                z[2 * x] = UInt8(v >> 8);
                z[2 * x + 1] = UInt8(v);
            }
        }
        // Marks that the samples are in the buffer; ziel has not been written on this path.
        info.Sechzehnbitpufferbenutzt = true;
        return;
    }

    // Grey of 3, 5, 6 or 7 bits: each sample scaled onto 0..255 (the
    // palette is the 8-bit grey ramp, turned for white-is-zero).
    if (::Graubitsungerade(info)) {
        // voll is the largest sample value, and adding half of it rounds the division. With 3 bits
        // voll is 7, and a sample of 3 gives (765 + 3) / 7 = 109.
        const UInt32 voll = (UInt32(1) << bps0) - 1;
        const SInt32 n = breite < zielzeilenbytes ? breite : zielzeilenbytes;
        for (SInt32 x = 0; x < n; ++x) ziel[x] = UInt8((q.bits(SInt64(x) * bps0, bps0) * 255 + voll / 2) / voll);
        return;
    }

    // Two 8-bit samples (index or grey with alpha): the first of each pair.
    if (samples == 2 && bps0 == 8 && info.Bitsprosampleanzahl >= 2 && info.Bitsprosample[1] == 8) {
        // Of separate planes only the first is shown; the second would otherwise overwrite it.
        if (!chunky && ebene != 0) return;
        SInt64 laenge = zeilenlaenge;
        // A row length given as the number of pixels is doubled, since interleaved pairs need two
        // bytes each. Otherwise the differences would be undone in the left half only.
        if (chunky && laenge == breite) laenge = 2 * SInt64(breite);
        if (lzwpraediktor) {
            const SInt32 abstand = chunky ? 2 : 1;
            // Works in place on the raw row, before the second sample is dropped. The distance of
            // 2 keeps the two interleaved channels apart.
            for (SInt64 i = abstand; i < laenge && q.da(i); ++i) zeile[i] = UInt8(zeile[i] + zeile[i - abstand]);
        }
        const SInt32 schritt = chunky ? 2 : 1;
        const SInt32 n = breite < zielzeilenbytes ? breite : zielzeilenbytes;
        for (SInt32 x = 0; x < n; ++x) ziel[x] = UInt8(q.byte(SInt64(x) * schritt));
        return;
    }

    // More samples into an 8-bit image: the first (high-order) byte of every
    // pixel; also 16-bit samples that have no 16-bit buffer to go to.
    if (chunky && (samples > 1 || bps0 == 16)) {
        // Step from pixel to pixel in whole bytes. Pixels narrower than one byte give 0 and go on
        // to the plain copy below.
        const SInt32 schritt = Bitsumme(info, samples) / 8;
        if (schritt > 0) {
            const SInt32 n = breite < zielzeilenbytes ? breite : zielzeilenbytes;
            for (SInt32 x = 0; x < n; ++x) {
                const SInt64 i = SInt64(x) * schritt;
                if (bps0 == 16)
                    ziel[x] = q.da(i, 2) ? Hochbyte(zeile + i, le) : 0;
                else
                    ziel[x] = UInt8(q.byte(i));
            }
            return;
        }
    }

    // Anything else: the row as it is.
    const SInt64 n = zeilenlaenge < zielzeilenbytes ? zeilenlaenge : zielzeilenbytes;
    // Copies bytes rather than pixels, so packed rows of 1, 2 or 4 bits keep their packing. Bytes
    // of ziel beyond n keep what they held.
    for (SInt64 i = 0; i < n; ++i) ziel[i] = UInt8(q.byte(i));
}

// Whether the first `samples` samples all have the first one's width.
bool Gleichebreit(const Tiffinforec& info, SInt32 samples) {
    // Needed before samples are located at k x bps0 inside a pixel, which is right only for equal
    // widths. A single sample passes.
    for (SInt32 i = 1; i < samples && i < kTiffbitsprosamplemax; ++i)
        if (info.Bitsprosample[i] != info.Bitsprosample[0]) return false;
    return true;
}

// One row into a 32-bit destination.
void Zeilezweiunddreissig(const TiffSamplesQuelle& q, UInt8* zeile, SInt64 zeilenlaenge, UInt8* ziel, SInt32 zielzeilenbytes,
                          SInt32 samples, SInt32 breite, Tiffinforec& info, bool chunky, SInt32 ebene, bool le) {
    const SInt32 bps0 = info.Bitsprosample[0];
    const bool cmyk = info.Farbart == kTiffartcmyk;
    SInt32 n = breite;
    if (SInt64(n) * 4 > zielzeilenbytes) n = zielzeilenbytes / 4;
    (void)zeile;

    if (!chunky) {
        // One 8-bit plane.
        if (bps0 != 8 || ebene < 0 || ebene > 3) return;
        // CMYK plane k goes to byte k. Otherwise planes 0 to 2 go to bytes 1 to 3 and plane 3 to
        // byte 0, and that only if there are more than three samples. The other bytes of the pixel
        // stay untouched, so the planes can arrive one after another.
        SInt32 ziel_byte;
        if (cmyk)
            ziel_byte = ebene;
        else if (ebene == 3)
            ziel_byte = samples > 3 ? 0 : -1;
        else
            ziel_byte = ebene + 1;
        if (ziel_byte < 0) return;
        for (SInt32 x = 0; x < n; ++x) ziel[4 * x + ziel_byte] = UInt8(q.byte(x));
        return;
    }

    const Ptr map8 = info.Colormap8bit;
    const bool palette = info.Farbart == kTiffartpalette && map8 != nullptr;
    auto farbe = [&](UInt8* z, UInt32 index) {
        // The table has three bytes an entry. Indexes come from the file and may be larger than
        // the table; those pixels become black.
        if (index < UInt32(info.Colormap8bitanzahl)) {
            const auto* e = reinterpret_cast<const UInt8*>(map8) + SInt64(index) * 3;
            Pixelsetzen(z, 0, e[0], e[1], e[2]);
        } else {
            Pixelsetzen(z, 0, 0, 0, 0);
        }
    };

    // The first matching branch wins, so the special widths must stay ahead of the general one for
    // 2 to 15 bits. A pixel that is not wholly readable is cleared rather than filled in part;
    // only the last branch works byte by byte.
    for (SInt32 x = 0; x < n; ++x) {
        UInt8* z = ziel + 4 * SInt64(x);
        if (samples == 2 && bps0 == 8) {
            const SInt64 i = SInt64(x) * 2;
            if (!q.da(i, 2)) { Pixelsetzen(z, 0, 0, 0, 0); continue; }
            const UInt8 g = zeile[i];
            Pixelsetzen(z, zeile[i + 1], g, g, g);
        } else if (samples == 2 && bps0 == 16) {
            // Grey and alpha of 16 bits: their high bytes.
            const SInt64 i = SInt64(x) * 4;
            if (!q.da(i, 4)) { Pixelsetzen(z, 0, 0, 0, 0); continue; }
            const UInt8 g = Hochbyte(zeile + i, le);
            Pixelsetzen(z, Hochbyte(zeile + i + 2, le), g, g, g);
        } else if (palette && bps0 == 16 && samples == 1) {
            const SInt64 i = SInt64(x) * 2;
            if (!q.da(i, 2)) { Pixelsetzen(z, 0, 0, 0, 0); continue; }
            farbe(z, Wort(zeile + i, le));
        } else if (palette && bps0 == 12 && samples == 1) {
            const SInt64 bit = SInt64(x) * 12;
            // Tests the byte that holds the sample's last bit: pixel 1 covers bits 12 to 23, so
            // byte 2 must be readable.
            if (!q.da((bit + 11) >> 3)) { Pixelsetzen(z, 0, 0, 0, 0); continue; }
            farbe(z, q.bits(bit, 12));
        } else if (bps0 == 16 && samples >= 3) {
            const SInt64 i = SInt64(x) * samples * 2;
            // Samples after the fourth are stepped over by the pixel stride but need not be
            // readable.
            const SInt32 genutzt = samples >= 4 ? 4 : 3;
            if (!q.da(i, SInt64(genutzt) * 2)) { Pixelsetzen(z, 0, 0, 0, 0); continue; }
            const UInt8* p = zeile + i;
            if (info.Sampleformate[0] == 3 && !cmyk) {
                // Half-precision floating-point RGB(A).
                Pixelsetzen(z, samples >= 4 ? Sample16f(p + 6, le) : 0, Sample16f(p, le), Sample16f(p + 2, le),
                            Sample16f(p + 4, le));
                continue;
            }
            if (cmyk && samples >= 4) {
                Pixelsetzen(z, Hochbyte(p, le), Hochbyte(p + 2, le), Hochbyte(p + 4, le), Hochbyte(p + 6, le));
            } else if (samples >= 4 && info.Vormultipliziert16teilen) {
                // Colours multiplied by their alpha are divided by it at 16
                // bits, before both are cut to 8: nearly transparent pixels
                // keep their colour.
                const UInt32 a = Wort(p + 6, le);
                // Inside here q is the address of one sample and hides the row source. Adding a /
                // 2 rounds, and the limit catches colours larger than their alpha. A colour of
                // 8192 with alpha 16384 gives 32768, which is cut to 128; alpha 0 gives 255. The
                // largest product plus a / 2 still fits into 32 bits.
                auto teilen = [&](const UInt8* q) {
                    return UInt8(a == 0 ? 255 : std::min<UInt32>(65535, (Wort(q, le) * 65535 + a / 2) / a) >> 8);
                };
                Pixelsetzen(z, UInt8(a >> 8), teilen(p), teilen(p + 2), teilen(p + 4));
                // Records that these colours are already divided, which cannot be told from the
                // pixels themselves.
                info.Vormultipliziert16geteilt = true;
            } else if (samples >= 4)
                Pixelsetzen(z, Hochbyte(p + 6, le), Hochbyte(p, le), Hochbyte(p + 2, le), Hochbyte(p + 4, le));
            else
                Pixelsetzen(z, 0, Hochbyte(p, le), Hochbyte(p + 2, le), Hochbyte(p + 4, le));
        } else if (bps0 == 4 && samples == 4) {
            const SInt64 i = SInt64(x) * 2;
            if (!q.da(i, 2)) { Pixelsetzen(z, 0, 0, 0, 0); continue; }
            const UInt8 a = zeile[i];
            const UInt8 b = zeile[i + 1];
            // Each byte holds two samples, high half first; the fourth sample goes to byte 0. The
            // factor 17 maps 0..15 exactly onto 0..255, so 8 becomes 136.
            Pixelsetzen(z, UInt8((b & 15) * 17), UInt8((a >> 4) * 17), UInt8((a & 15) * 17), UInt8((b >> 4) * 17));
        } else if (bps0 == 4 && samples == 3) {
            const SInt64 bit = SInt64(x) * 12;
            if (!q.da((bit + 11) >> 3)) { Pixelsetzen(z, 0, 0, 0, 0); continue; }
            Pixelsetzen(z, 0, UInt8(q.bits(bit, 4) * 17), UInt8(q.bits(bit + 4, 4) * 17),
                        UInt8(q.bits(bit + 8, 4) * 17));
        } else if (bps0 == 5 && samples == 3) {
            const SInt64 bit = SInt64(x) * 15;
            if (!q.da((bit + 14) >> 3)) { Pixelsetzen(z, 0, 0, 0, 0); continue; }
            UInt8 k[3];
            for (int c = 0; c < 3; ++c) {
                const UInt32 v = q.bits(bit + 5 * c, 5);
                // Repeats the top bits at the lower end so that the full value reaches 255: 31
                // gives 248 + 7, and 16 gives 128 + 4 = 132.
                k[c] = UInt8(v * 8 + v / 4);
            }
            Pixelsetzen(z, 0, k[0], k[1], k[2]);
        } else if (bps0 == 12 && samples == 3) {
            const SInt64 bit = SInt64(x) * 36;
            if (!q.da((bit + 35) >> 3)) { Pixelsetzen(z, 0, 0, 0, 0); continue; }
            Pixelsetzen(z, 0, UInt8(q.bits(bit, 12) >> 4), UInt8(q.bits(bit + 12, 12) >> 4),
                        UInt8(q.bits(bit + 24, 12) >> 4));
        } else if (bps0 == 32 && samples >= 1) {
            // 32-bit integer or floating-point samples: grey, grey and alpha,
            // RGB, RGBA (or CMYK).
            const bool gleitkomma = info.Sampleformate[0] == 3;
            // Grey needs one sample and grey with alpha two; the stride in the next line still
            // counts all samples of the pixel.
            const SInt32 genutzt = samples >= 4 ? 4 : samples;
            const SInt64 i = SInt64(x) * samples * 4;
            if (!q.da(i, SInt64(genutzt) * 4)) { Pixelsetzen(z, 0, 0, 0, 0); continue; }
            UInt8 w[4] = {0, 0, 0, 0};
            for (SInt32 k = 0; k < genutzt; ++k) w[k] = Sample32(zeile + i + 4 * k, le, gleitkomma);
            if (samples == 1)
                Pixelsetzen(z, 0, w[0], w[0], w[0]);
            else if (samples == 2)
                Pixelsetzen(z, w[1], w[0], w[0], w[0]);
            else if (cmyk && samples >= 4)
                Pixelsetzen(z, w[0], w[1], w[2], w[3]);
            else
                Pixelsetzen(z, samples >= 4 ? w[3] : 0, w[0], w[1], w[2]);
        } else if (bps0 == 8 && samples >= 3) {
            const SInt64 i = SInt64(x) * samples;
            const SInt32 genutzt = samples >= 4 ? 4 : 3;
            if (!q.da(i, genutzt)) { Pixelsetzen(z, 0, 0, 0, 0); continue; }
            const UInt8* p = zeile + i;
            if (cmyk && samples >= 4)
                Pixelsetzen(z, p[0], p[1], p[2], p[3]);
            else
                Pixelsetzen(z, samples >= 4 ? p[3] : 0, p[0], p[1], p[2]);
        } else if (bps0 >= 2 && bps0 <= 15 && samples >= 3 && Gleichebreit(info, samples)) {
            // Colour samples of any other width (10 or 14 bits from scanners
            // and cameras, 12 bits with alpha, 2 or 6 bits), packed without
            // padding inside the row: each scaled onto 0..255.
            const SInt64 bit = SInt64(x) * samples * bps0;
            const SInt32 genutzt = samples >= 4 ? 4 : 3;
            if (!q.da((bit + SInt64(genutzt) * bps0 - 1) >> 3)) { Pixelsetzen(z, 0, 0, 0, 0); continue; }
            // Same rounding as for odd grey widths: with 10 bits voll is 1023, and a sample of 512
            // gives (130560 + 511) / 1023 = 128.
            const UInt32 voll = (UInt32(1) << bps0) - 1;
            UInt8 w[4] = {0, 0, 0, 0};
            for (SInt32 k = 0; k < genutzt; ++k)
                w[k] = UInt8((q.bits(bit + SInt64(k) * bps0, bps0) * 255 + voll / 2) / voll);
            if (cmyk && samples >= 4)
                Pixelsetzen(z, w[0], w[1], w[2], w[3]);
            else
                Pixelsetzen(z, samples >= 4 ? w[3] : 0, w[0], w[1], w[2]);
        } else {
            // Layouts this unpacker does not know: the bytes as they stand.
            for (int k = 0; k < 4; ++k) {
                const SInt64 i = SInt64(x) * 4 + k;
                // The limit is the row's own length, as the readable data may go on into the next
                // row.
                z[k] = i < zeilenlaenge ? UInt8(q.byte(i)) : 0;
            }
        }
    }
}

}  // namespace
}  // namespace pv::formats::tiff::detail

using namespace pv::formats::tiff::detail;

// zeilen is working memory: undoing the differencing changes it in place, so the same rows must
// not be passed in twice. bildzeile is the image row of the first row given and matters only for
// the 16-bit buffer, whereas ziel already points at the first target row.
void Tiffzeileneinordnen(UInt8* zeilen, SInt32 zeilenlaenge, SInt32 zeilenanzahl, SInt32 tiefe, UInt8* ziel,
                         SInt32 zielzeilenbytes, SInt32 samples, SInt32 breite, Tiffinforec& info, SInt32 bildzeile,
                         SInt32 restbytes, bool chunky, SInt32 ebene, SInt32 dateilaenge, SInt32 dateiposition,
                         bool littleendian) {
    if (zeilen == nullptr || ziel == nullptr || zeilenlaenge <= 0 || zeilenanzahl <= 0 || breite <= 0 ||
        zielzeilenbytes <= 0)
        return;
    // A positive restbytes takes precedence, then what the file holds after dateiposition; with
    // neither there is no limit. With dateilaenge 1000, dateiposition 900 and rows of 60 bytes,
    // the first row is whole, the second has 40 bytes and the third is cleared.
    SInt64 verfuegbar = -1;
    if (restbytes > 0)
        verfuegbar = restbytes;
    else if (dateilaenge > 0)
        verfuegbar = SInt64(dateilaenge) - dateiposition > 0 ? SInt64(dateilaenge) - dateiposition : 0;

    const SInt32 bps0 = info.Bitsprosample[0];
    const bool lzwpraediktor = info.Predictor == 2 && info.Kompression == 5;
    // A row of a separate plane holds one channel, so its neighbour for the differencing is the
    // sample directly before.
    const SInt32 spp = chunky ? (samples > 0 ? samples : 1) : 1;

    for (SInt32 r = 0; r < zeilenanzahl; ++r) {
        const SInt64 start = SInt64(r) * zeilenlaenge;
        if (verfuegbar >= 0 && start >= verfuegbar) {
            // Rows beyond the end of the file: cleared.
            std::memset(ziel + SInt64(r) * zielzeilenbytes, 0, std::size_t(zielzeilenbytes));
            continue;
        }
        UInt8* zeile = zeilen + start;
        // The limit is made relative to this row; -1 is passed on unchanged, because subtracting
        // start would lose nothing but its meaning.
        const TiffSamplesQuelle q{zeile, verfuegbar < 0 ? -1 : verfuegbar - start};
        const SInt64 lesbar = q.verfuegbar < 0 || q.verfuegbar > zeilenlaenge ? zeilenlaenge : q.verfuegbar;

        // Must come before the samples are cut to 8 bits, or carries from the low bytes are lost:
        // 0x00FF plus 0x0001 is 0x0100, while the high bytes alone add up to 0.
        if (lzwpraediktor && (bps0 == 16 || bps0 == 32))
            Zeilepraediktor(zeile, lesbar, breite, spp, bps0 / 8, littleendian);

        UInt8* zielzeile = ziel + SInt64(r) * zielzeilenbytes;
        if (tiefe == 32)
            Zeilezweiunddreissig(q, zeile, zeilenlaenge, zielzeile, zielzeilenbytes, samples, breite, info, chunky,
                                 ebene, littleendian);
        else
            Zeileacht(q, zeile, zeilenlaenge, zielzeile, zielzeilenbytes, samples, breite, info, bildzeile + r,
                      chunky, ebene, littleendian, lzwpraediktor);
    }
}

// minimum and maximum belong to the caller and only widen from call to call, so they need starting
// values. With skalieren set, samples are stretched by the range as it stands at that moment; one
// scale for the whole image requires the full range to be passed in.
void Tiffebeneeinordnen(UInt8* zeilen, SInt32 zeilenlaenge, SInt32 zeilenanzahl, SInt32 tiefe, UInt8* ziel,
                        SInt32 zielzeilenbytes, SInt32 breite, SInt32 ebene, Tiffinforec& info, bool littleendian,
                        SInt32& minimum, SInt32& maximum, bool skalieren) {
    if (zeilen == nullptr || ziel == nullptr || zeilenlaenge <= 0 || zeilenanzahl <= 0 || breite <= 0 || ebene < 0 ||
        ebene >= kTiffbitsprosamplemax)
        return;
    const SInt32 bps = info.Bitsprosample[ebene];
    if (bps <= 0) return;
    const bool lzwpraediktor = info.Predictor == 2 && info.Kompression == 5;

    for (SInt32 r = 0; r < zeilenanzahl; ++r) {
        UInt8* zeile = zeilen + SInt64(r) * zeilenlaenge;
        UInt8* z = ziel + SInt64(r) * zielzeilenbytes;
        const TiffSamplesQuelle q{zeile, zeilenlaenge};
        if (tiefe <= 8) {
            SInt32 bitposition = 0;
            // The plane's bits follow those of the planes before it: with widths 3, 3 and 2 at
            // depth 8, plane 2 starts at bit 6. A plane that no longer fits into the pixel is left
            // out.
            for (SInt32 p = 0; p < ebene; ++p) bitposition += info.Bitsprosample[p];
            if (bitposition + bps > tiefe) continue;
            SInt32 n = breite;
            // Limit in pixels, so that the bits written stay inside the target row.
            if (SInt64(n) * tiefe > SInt64(zielzeilenbytes) * 8) n = SInt32(SInt64(zielzeilenbytes) * 8 / tiefe);
            for (SInt32 x = 0; x < n; ++x)
                Bitsschreiben(z, SInt64(x) * tiefe + bitposition, bps, q.bits(SInt64(x) * bps, bps));
            continue;
        }
        if (tiefe != 32 || ebene > 3) continue;
        if (lzwpraediktor && (bps == 16 || bps == 32)) Zeilepraediktor(zeile, zeilenlaenge, breite, 1, bps / 8, littleendian);
        SInt32 zielbyte;
        // Grey with alpha: the grey plane fills the three colour bytes, the
        // alpha plane byte 0 (where interleaved grey and alpha go too).
        const bool grauundalpha = info.Farbart == kTiffartgrau && info.Samplespropixel == 2;
        if (info.Farbart == kTiffartcmyk)
            zielbyte = ebene;
        else if (grauundalpha)
            zielbyte = ebene == 0 ? 1 : 0;
        else
            zielbyte = ebene == 3 ? 0 : ebene + 1;
        if (grauundalpha && ebene > 1) continue;
        SInt32 n = breite;
        if (SInt64(n) * 4 > zielzeilenbytes) n = zielzeilenbytes / 4;
        const SInt32 bytes = bps / 8;
        // Samples narrower than a byte are not placed into 32-bit pixels here.
        if (bytes < 1) continue;
        for (SInt32 x = 0; x < n; ++x) {
            const SInt64 i = SInt64(x) * bytes;
            if (!q.da(i, bytes)) {
                z[4 * x + zielbyte] = 0;
                continue;
            }
            const UInt8* p = zeile + i;
            UInt8 wert;
            if (bytes == 1) {
                wert = p[0];
            } else if (bytes == 2) {
                const SInt32 v = SInt32(Wort(p, littleendian));
                // The range takes in v before v is scaled. With a range of 1000 to 3000, a sample
                // of 2000 gives 127.5 and becomes 128; a range of zero width gives 0.
                if (v < minimum) minimum = v;
                if (v > maximum) maximum = v;
                if (skalieren) {
                    const double spanne = double(maximum) - double(minimum);
                    const double s = spanne > 0 ? std::round((v - minimum) * 255.0 / spanne) : 0.0;
                    wert = UInt8(s < 0 ? 0 : s > 255 ? 255 : s);
                } else {
                    wert = Hochbyte(p, littleendian);
                }
            } else {
                // The most significant byte of wider samples, which comes last in little-endian
                // order.
                wert = littleendian ? p[bytes - 1] : p[0];
            }
            z[4 * x + zielbyte] = wert;
            if (grauundalpha && ebene == 0) z[4 * x + 2] = z[4 * x + 3] = wert;
        }
    }
}

// Adds up finished pixels in place, so it may run only once on the same pixels. 16-bit samples are
// left out: their differences are undone on the raw rows, and sums of their high bytes alone would
// miss the carries.
void Tiffpufferdifferenzenaufloesen(const Tiffinforec& info, UInt8* basis, SInt32 zeilenbytes, SInt32 breite,
                                    SInt32 hoehe, SInt32 tiefe) {
    if (basis == nullptr || info.Bitsprosample[0] == 16 || breite <= 1 || hoehe <= 0) return;
    if (tiefe == 8) {
        const SInt32 n = breite < zeilenbytes ? breite : zeilenbytes;
        for (SInt32 y = 0; y < hoehe; ++y) {
            UInt8* z = basis + SInt64(y) * zeilenbytes;
            // x - 1 is already restored at this point. Sums wrap at 256, so 200 followed by 100
            // becomes 200, 44.
            for (SInt32 x = 1; x < n; ++x) z[x] = UInt8(z[x] + z[x - 1]);
        }
    } else if (tiefe == 32) {
        // Byte 0 takes part only if a sample was stored there; p[k - 4] is the same byte of the
        // pixel to the left.
        const bool alpha = info.Samplespropixel > 3 || info.Samplespropixel == 2;
        const SInt32 n = SInt64(breite) * 4 <= zeilenbytes ? breite : zeilenbytes / 4;
        for (SInt32 y = 0; y < hoehe; ++y) {
            UInt8* z = basis + SInt64(y) * zeilenbytes;
            for (SInt32 x = 1; x < n; ++x) {
                UInt8* p = z + 4 * SInt64(x);
                for (int k = alpha ? 0 : 1; k < 4; ++k) p[k] = UInt8(p[k] + p[k - 4]);
            }
        }
    }
}

// Width and height come from the pixmap's bounds and not from info, so the whole image is treated
// in one go.
void Tiffdifferenzenaufloesen(const Tiffinforec& info, GWorldPtr bild) {
    if (bild == nullptr) return;
    PixMapHandle pm = GetGWorldPixMap(bild);
    if (pm == nullptr || *pm == nullptr) return;
    const Rect& r = (*pm)->bounds;
    Tiffpufferdifferenzenaufloesen(info, reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)), SInt32(GetPixRowBytes(pm)),
                                   r.right - r.left, r.bottom - r.top, (*pm)->pixelSize);
}

void Tiffkacheldifferenzenaufloesen(const Tiffinforec& info, UInt8* kachel, SInt32 zeilenbytes, SInt32 breite,
                                    SInt32 zeilen) {
    // A tile has no pixmap to ask, so its depth follows from the bits per pixel: 24 means 32-bit
    // pixels, 8 or fewer means bytes.
    Tiffpufferdifferenzenaufloesen(info, kachel, zeilenbytes, breite, zeilen, info.Bitspropixel > 8 ? 32 : 8);
}

// Returns false only if the scaling dialog answers with something other than 0; with no buffer or
// no target there is nothing to do and the result is true. Each target row must have room for
// info.Breite bytes.
bool Tiff16bitreduzierenpuffer(Tiffinforec& info, bool vorschau, void* skalierung, UInt8* ziel,
                               SInt32 zielzeilenbytes, double* unten, double* oben) {
    if (info.Sechzehnbitpuffer == nullptr || ziel == nullptr || info.Breite <= 0 || info.Hoehe <= 0) return true;
    auto* s = reinterpret_cast<UInt8*>(info.Sechzehnbitpuffer);
    const SInt64 anzahl = SInt64(info.Breite) * info.Hoehe;

    if (info.Transferfunktion != nullptr && info.Transferfunktionanzahl > 0) {
        const auto* t = reinterpret_cast<const UInt8*>(info.Transferfunktion);
        const UInt32 letzter = UInt32(info.Transferfunktionanzahl - 1);
        for (SInt64 i = 0; i < anzahl; ++i) {
            UInt32 v = (UInt32(s[2 * i]) << 8) | s[2 * i + 1];
            // Samples beyond the end of the table use its last entry.
            if (v > letzter) v = letzter;
            // Written back into the buffer, so a second call would map the samples again. Entries
            // are copied high byte first, the order used in the buffer.
            s[2 * i] = t[2 * v];
            s[2 * i + 1] = t[2 * v + 1];
        }
    }

    SInt32 minimum = 64000;
    SInt32 maximum = 0;
    // Measured after the transfer function, since its output is what gets stretched.
    for (SInt64 i = 0; i < anzahl; ++i) {
        const SInt32 v = SInt32((UInt32(s[2 * i]) << 8) | s[2 * i + 1]);
        if (v < minimum) minimum = v;
        if (v > maximum) maximum = v;
    }

    double tief = minimum;
    double hoch = maximum;
    const bool auto_ = pv::prefs::Settings().Opentiffautoscale != 0;
    if (!auto_) {
        // The dialog's histogram and preview read unsigned samples in host order.
        std::vector<UInt16> proben;
        // For a preview the vector stays empty and no samples are copied.
        if (!vorschau) {
            proben.resize(std::size_t(anzahl));
            for (SInt64 i = 0; i < anzahl; ++i) proben[std::size_t(i)] = UInt16((UInt32(s[2 * i]) << 8) | s[2 * i + 1]);
        }
        const SInt32 antwort = PasPVDoGetScaleValuesForRaw(proben.data(), info.Breite, info.Hoehe, 4, tief, hoch,
                                                           minimum, maximum, info.Photometrisch == 0, vorschau,
                                                           SInt32(std::min<SInt64>(anzahl * 2, 0x7FFFFFFF)),
                                                           skalierung);
        // Leaves before ziel, unten and oben are written, though the buffer may already have gone
        // through the transfer function.
        if (antwort != 0) return false;
        tief = std::round(tief);
        hoch = std::round(hoch);
    }

    // Samples that are all equal (a flat image) leave no range to stretch:
    // they keep their own grey on the scale of their bits.
    double vollausschlag = 0.0;
    if (hoch <= tief) {
        const bool transfer = info.Transferfunktion != nullptr && info.Transferfunktionanzahl > 0;
        // Mapped samples use the 16-bit scale of the table; others use their own width, kept to at
        // least 1 so that the divisor is never 0. A flat 12-bit image of 2048 is measured against
        // 4095 and becomes 128.
        const SInt32 bits = transfer ? 16 : std::clamp<SInt32>(info.Bitsprosample[0], 1, 16);
        vollausschlag = double((UInt32(1) << bits) - 1);
    }
    // Has to be worked out before tief and hoch are replaced in the next line. A range of 200 to
    // 1220 gives 0.25, so a sample of 600 becomes 100.
    const double faktor = hoch > tief ? 255.0 / (hoch - tief) : 255.0 / vollausschlag;
    if (hoch <= tief) tief = 0.0, hoch = vollausschlag;
    // Reports the range really applied, for a flat image 0 to full scale. Either pointer may be
    // null.
    if (unten) *unten = tief;
    if (oben) *oben = hoch;
    for (SInt32 y = 0; y < info.Hoehe; ++y) {
        UInt8* z = ziel + SInt64(y) * zielzeilenbytes;
        const UInt8* q = s + SInt64(y) * info.Breite * 2;
        for (SInt32 x = 0; x < info.Breite; ++x) {
            double v = double((UInt32(q[2 * x]) << 8) | q[2 * x + 1]);
            if (v < tief) v = tief;
            if (v > hoch) v = hoch;
            const double w = std::round(faktor * (v - tief));
            z[x] = UInt8(w < 0 ? 0 : w > 255 ? 255 : w);
        }
    }
    return true;
}

// Also returns true when there is no image, its depth is not 8 or it is too small, so true does
// not prove that pixels were written.
bool Tiff16bitreduzieren(Tiffinforec& info, bool vorschau, void* skalierung, double* unten, double* oben) {
    if (info.Bild == nullptr || info.Bild->Bildgworld == nullptr) return true;
    PixMapHandle pm = GetGWorldPixMap(info.Bild->Bildgworld);
    if (pm == nullptr || *pm == nullptr || (*pm)->pixelSize != 8) return true;
    const Rect& r = (*pm)->bounds;
    // The reduction writes info.Breite by info.Hoehe pixels without looking at the bounds, so a
    // smaller image has to be turned away here.
    if (r.right - r.left < info.Breite || r.bottom - r.top < info.Hoehe) return true;
    return Tiff16bitreduzierenpuffer(info, vorschau, skalierung, reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)),
                                     SInt32(GetPixRowBytes(pm)), unten, oben);
}

// Same decoding as Sample16f but onto 0..65535, which keeps more grey steps for the later stretch:
// 0x3800 is 0.5 and gives 32768. Negative values and NaN give 0, infinity gives 65535.
UInt32 Halbalsganzzahl(const UInt8* p, bool le) {
    const UInt32 h = le ? UInt32(p[0]) | UInt32(p[1]) << 8 : UInt32(p[0]) << 8 | p[1];
    if (h & 0x8000) return 0;
    const UInt32 exponent = (h >> 10) & 0x1F, mantisse = h & 0x3FF;
    if (exponent == 0x1F) return mantisse ? 0 : 65535;
    const double v = exponent == 0 ? std::ldexp(double(mantisse), -24)
                                   : std::ldexp(double(mantisse | 0x400), int(exponent) - 25);
    return v >= 1 ? 65535 : UInt32(std::lround(v * 65535));
}

// True only for grey with a single sample of a width that does not divide a byte evenly. Such rows
// cannot be copied as they are and are unpacked to one byte a pixel.
bool Graubitsungerade(const Tiffinforec& info) {
    const SInt32 b = info.Bitsprosample[0];
    return info.Farbart == kTiffartgrau && info.Samplespropixel <= 1 && info.Bitsprosampleanzahl <= 1 &&
           (b == 3 || b == 5 || b == 6 || b == 7);
}
