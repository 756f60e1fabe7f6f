/*
 * Reads a chart held in memory in two independent steps. The header parse walks the text lines up
 * to the 0x1A byte and yields the size, palette and depth. The row decoder takes that width and
 * depth, finds a row through two big-endian offsets and expands its runs. Nothing is kept between
 * calls, so rows can be decoded in any order.
 */
#include "codecs/Kap.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/graphics/ImageFiles.h"

namespace {

constexpr std::size_t kKaplaengstezeile = 1025;

UInt32 KapBigEndian(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

// One header line: palette entry, raster size, depth. False when an "RA="
// field fits neither of its two forms.
bool KapZeile(const std::string& zeile, SInt32& width, SInt32& height, SInt32& depth, UInt8* red, UInt8* green,
              UInt8* blue) {
    const char* z = zeile.c_str();
    int index = 0, r = 0, g = 0, b = 0;
    if (std::strncmp(z, "RGB/", 4) == 0 && std::sscanf(z, "RGB/%d,%d,%d,%d", &index, &r, &g, &b) == 4 && index >= 1 &&
        index <= 255) {
        red[index - 1] = UInt8(r);
        green[index - 1] = UInt8(g);
        blue[index - 1] = UInt8(b);
    }
    if (const char* ra = std::strstr(z, "RA=")) {
        int a = 0, c = 0;
        long w = 0, h = 0;
        // The four-number form goes first: "RA=0,0,800,600" would also match the short form,
        // giving a size of 0 by 0.
        if (std::sscanf(ra, "RA=%d,%d,%ld,%ld", &a, &c, &w, &h) != 4 && std::sscanf(ra, "RA=%ld,%ld", &w, &h) != 2)
            return false;
        if (w <= 0 || h <= 0 || w > 1000000 || h > 1000000) return false;
        width = SInt32(w);
        height = SInt32(h);
    }
    int ifm = 0;
    if (std::strncmp(z, "IFM/", 4) == 0 && std::sscanf(z, "IFM/%d", &ifm) == 1) depth = ifm;
    return true;
}

}  // namespace

// On false the palette and the size may already have been partly overwritten.
bool KapParseHeader(const UInt8* data, SInt32 length, SInt32& width, SInt32& height, SInt32& depth, UInt8* red,
                    UInt8* green, UInt8* blue, SInt32& headerLength) {
    if (!data || length <= 0 || data[0] == 0x1A || !red || !green || !blue) return false;
    const auto* ende = static_cast<const UInt8*>(std::memchr(data, 0x1A, std::size_t(length)));
    if (!ende) return false;
    const SInt32 p = SInt32(ende - data);
    width = height = 0;
    std::string zeile;
    for (SInt32 i = 0; i < p && data[i] != 0; ++i) {
        const char c = char(data[i]);
        if (c == '\r') continue;
        if (c != '\n') {
            zeile.push_back(c);
            // An overlong line ends the scan, as a zero byte does; fields found before it still
            // count.
            if (zeile.size() > kKaplaengstezeile) break;
            continue;
        }
        if (!KapZeile(zeile, width, height, depth, red, green, blue)) return false;
        zeile.clear();
    }
    if (width == 0 || height == 0) return false;
    if (pv::graphics::PictureTooLarge(width, height)) return false;
    if (p + 2 >= length) return false;
    // This byte replaces whatever depth an "IFM/" line set.
    depth = SInt8(data[p + 2]);
    if (depth < 1 || depth > 7) return false;
    headerLength = p;
    return true;
}

bool KapDecodeRow(const UInt8* data, SInt32 length, SInt32 row, UInt8* out, SInt32 width, SInt32 depth) {
    if (!data || !out || length < 4 || row < 0 || width <= 0 || depth < 1 || depth > 7) return false;
    const UInt32 tabelle = KapBigEndian(data + length - 4);
    if (tabelle == 0 || tabelle >= UInt32(length)) return false;
    // Summed in 64 bits so that a large row cannot wrap past the length check. With the table at
    // 1000, row 3 has its offset at 1012.
    const UInt64 eintrag = UInt64(tabelle) + UInt64(row) * 4;
    if (eintrag + 4 > UInt64(length)) return false;
    const UInt32 anfang = KapBigEndian(data + eintrag);
    if (anfang == 0 || anfang >= UInt32(length)) return false;
    SInt32 pos = SInt32(anfang);
    // The row number: groups of 7 bits, the high bit set on all but the last.
    while (pos < length && (data[pos] & 0x80)) ++pos;
    if (pos >= length) return false;
    ++pos;
    const int verschiebung = 7 - depth;
    const int laengenmaske = (1 << verschiebung) - 1;
    SInt32 x = 0;
    for (;;) {
        if (pos >= length) return false;
        const UInt8 c = data[pos++];
        if (c == 0) return true;
        const int farbe = (c & 0x7F) >> verschiebung;
        // At depth 4 the byte 0x2B holds colour 5 and count 3, which writes four pixels of index
        // 4. At depth 7 the mask is 0, so the count comes from following bytes alone.
        SInt64 laenge = c & laengenmaske;
        if (c & 0x80) {
            UInt8 b;
            do {
                if (pos >= length) return false;
                b = data[pos++];
                // Each following byte adds 7 bits: count 3 and then 0x05 give 389.
                laenge = laenge * 128 + (b & 0x7F);
                if (laenge > width) laenge = width;  // the run is cut at the row's end anyway
            } while (b & 0x80);
        }
        // Colours count from 1, matching the palette slots; colour 0 wraps to 255.
        const UInt8 wert = UInt8(farbe - 1);
        for (SInt64 n = 0; n <= laenge && x < width; ++n) out[x++] = wert;
    }
}
