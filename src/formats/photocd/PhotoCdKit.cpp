#include "formats/photocd/PhotoCdKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/bytes/ByteReader.h"

namespace pv::photocd {

namespace {

constexpr std::size_t kInfoOffset = kSector;        // "PCD_IPI"
constexpr std::size_t kAttributeOffset = 0xE02;
constexpr std::size_t k4BaseSector = 388;           // its Huffman table
constexpr std::size_t k16BaseGap = 12;              // sectors after 4Base's stream

struct Plane {
    int level;
    std::size_t sector;  // 0: found from the stream before it
    SInt32 width, height;
};
constexpr Plane kPlanes[] = {{1, 4, 192, 128},   {2, 23, 384, 256},   {3, 96, 768, 512},
                             {4, 0, 1536, 1024}, {5, 0, 3072, 2048}};

const Plane* PlaneOf(int level) {
    for (const Plane& p : kPlanes)
        if (p.level == level) return &p;
    return nullptr;
}

std::size_t PlaneBytes(const Plane& p) { return std::size_t(p.width) * std::size_t(p.height) * 3 / 2; }

std::string Field(const pv::bytes::ByteReader& info, std::size_t offset, std::size_t length) {
    std::string text(length, '\0');
    pv::bytes::ByteReader field = info.at(offset);
    if (!field.bytes(text.data(), length)) return {};
    text.resize(std::strlen(text.c_str()));
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

UInt8 Clamp(double v) { return UInt8(std::clamp(std::lround(v), 0L, 255L)); }

// A plane of width x height samples doubled in both directions: samples on
// the even pixels, rounded means between them, the last row and column
// repeated.
std::vector<UInt8> Doubled(const std::vector<UInt8>& in, SInt32 width, SInt32 height) {
    const std::size_t w = std::size_t(width), h = std::size_t(height), ow = 2 * w;
    std::vector<UInt8> out(ow * 2 * h);
    auto s = [&](std::size_t x, std::size_t y) { return unsigned(in[y * w + std::min(x, w - 1)]); };
    for (std::size_t y = 0; y < h; ++y) {
        UInt8* even = &out[2 * y * ow];
        UInt8* odd = even + ow;
        const std::size_t y1 = std::min(y + 1, h - 1);
        for (std::size_t x = 0; x < w; ++x) {
            even[2 * x] = UInt8(s(x, y));
            even[2 * x + 1] = UInt8((s(x, y) + s(x + 1, y) + 1) >> 1);
            if (y1 == y) continue;
            odd[2 * x] = UInt8((s(x, y) + s(x, y1) + 1) >> 1);
            odd[2 * x + 1] = x + 1 < w ? UInt8((s(x, y) + s(x + 1, y) + s(x, y1) + s(x + 1, y1) + 2) >> 2)
                                       : odd[2 * x];
        }
        if (y1 == y) std::memcpy(odd, even, ow);
    }
    return out;
}

// The bits of a residual stream, most significant first: `sum` holds the
// next 32 bits, kept at least 25 bits full, bytes taken one by one. Past the
// data it reads zero bits; `Spent` says when nothing of the data is left in
// the window.
struct Bitstrom {
    std::span<const UInt8> data;
    std::size_t pos = 0;  // bytes taken
    UInt32 sum = 0;
    int bits = 32;

    void Get(int n) {
        sum = n >= 32 ? 0 : sum << n;
        bits -= n;
        while (bits <= 24) {
            const UInt32 b = pos < data.size() ? data[pos] : 0;
            ++pos;
            sum |= b << (24 - bits);
            bits += 8;
        }
    }
    bool Spent() const { return pos > data.size() + 4; }
    bool Sync() const { return (sum & 0xFFFFFF00u) == 0xFFFFFE00u; }
    // Moves to the next sync; false at the end of the data.
    bool ToSync() {
        while ((sum & 0x00FFF000u) != 0x00FFF000u) {
            if (Spent()) return false;
            Get(8);
        }
        while (!Sync()) {
            if (Spent()) return false;
            Get(1);
        }
        return true;
    }
};

struct Tabelle {
    std::vector<SInt8> wert;     // residual per entry
    std::vector<UInt8> laenge;   // code length per entry
    std::vector<SInt16> suche;   // 16 bits ahead -> first matching entry, -1 none
};

// Decodes a residual stream over `luma` (width x height) and, with three
// tables, `c1` and `c2` (half the width and height). `genommen` is the
// number of bytes the stream took. False when the stream is damaged or ends
// without its end.
bool Residuenanwenden(std::span<const UInt8> data, int tabellen, SInt32 width, SInt32 height, std::vector<UInt8>& luma,
                      std::vector<UInt8>& c1, std::vector<UInt8>& c2, std::size_t& genommen) {
    Bitstrom b{data};
    std::vector<Tabelle> t(static_cast<std::size_t>(tabellen));
    for (Tabelle& tab : t) {
        b.Get(8);
        const int n = int(b.sum & 0xFF) + 1;
        tab.wert.resize(std::size_t(n));
        tab.laenge.resize(std::size_t(n));
        tab.suche.assign(65536, -1);
        std::vector<UInt16> code(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            b.Get(8);
            const int laenge = int(b.sum & 0xFF) + 1;
            if (laenge > 16) return false;
            b.Get(16);
            code[std::size_t(i)] = UInt16(b.sum & 0xFFFF);
            b.Get(8);
            tab.wert[std::size_t(i)] = SInt8(UInt8(b.sum & 0xFF));
            tab.laenge[std::size_t(i)] = UInt8(laenge);
        }
        if (b.Spent()) return false;
        // Later entries first, so that the first matching entry stays. A code
        // with bits set beyond its length never matches.
        for (int i = n - 1; i >= 0; --i) {
            const unsigned frei = 16u - tab.laenge[std::size_t(i)];
            const unsigned c = code[std::size_t(i)];
            if (c & ((1u << frei) - 1)) continue;
            for (unsigned k = 0; k < (1u << frei); ++k) tab.suche[c | k] = SInt16(i);
        }
    }
    b.Get(16);
    b.Get(16);
    if (!b.ToSync()) return false;

    std::vector<UInt8>* ziel = nullptr;
    std::size_t stelle = 0, rest = 0;
    const Tabelle* tab = nullptr;
    for (;;) {
        if (b.Spent()) return false;
        if (b.Sync()) {
            b.Get(16);
            const SInt32 zeile = SInt32((b.sum >> 9) & 0x1FFF);
            if (zeile == height) break;
            b.Get(8);
            const unsigned ebene = b.sum >> 30;
            b.Get(16);
            tab = nullptr;
            ziel = nullptr;
            rest = 0;
            if (ebene == 1) return false;
            const std::size_t index = ebene == 0 ? 0 : ebene - 1;
            if (index < t.size()) tab = &t[index];
            if (zeile < height) {
                if (ebene == 0) {
                    ziel = &luma;
                    stelle = std::size_t(zeile) * std::size_t(width);
                    rest = std::size_t(width);
                } else {
                    ziel = ebene == 2 ? &c1 : &c2;
                    stelle = std::size_t(zeile >> 1) * std::size_t(width / 2);
                    rest = std::size_t(width / 2);
                }
            }
            continue;
        }
        const SInt16 eintrag = tab ? tab->suche[b.sum >> 16] : SInt16(-1);
        if (eintrag < 0 || !ziel) {
            // A code of no table, or a row outside the image: on to the
            // next row.
            if (!b.ToSync()) return false;
            continue;
        }
        // Codes beyond the row's width change nothing.
        if (rest > 0) {
            UInt8& v = (*ziel)[stelle++];
            v = UInt8(std::clamp(int(v) + int(tab->wert[std::size_t(eintrag)]), 0, 255));
            --rest;
        }
        b.Get(tab->laenge[std::size_t(eintrag)]);
    }
    genommen = b.pos;
    return true;
}

}  // namespace

void YccToRgb(int y, int c1, int c2, UInt8& r, UInt8& g, UInt8& b) {
    // Photo YCC: chroma zero at C1 156 and C2 137.
    const double d1 = c1 - 156, d2 = c2 - 137;
    r = Clamp(y + 1.340762 * d2);
    g = Clamp(y - 0.317038 * d1 - 0.682243 * d2);
    b = Clamp(y + 1.632639 * d1);
}

SInt16 Image::Open(std::span<const UInt8> bytes) {
    bytes_ = {};
    levels_ = 0;
    rotation_ = 0;
    planes_ = {};
    const pv::bytes::ByteReader reader(bytes);
    char signature[7];
    pv::bytes::ByteReader head = reader.at(kInfoOffset);
    if (!head.bytes(signature, sizeof signature) || std::memcmp(signature, "PCD_IPI", 7) != 0)
        return kKitNotPhotoCd;
    bytes_ = bytes;
    const UInt8 attributes = reader.at(kAttributeOffset).u8();
    rotation_ = attributes & 3;
    for (const Plane& p : kPlanes)
        if (p.sector && reader.fits(UInt64(p.sector) * kSector, PlaneBytes(p))) levels_ |= 1u << p.level;
    // The higher levels as the image says it holds them; whether their
    // streams are whole shows when they are read.
    const int highest = (attributes >> 2) & 3;
    if ((levels_ & (1u << kBaseLevel)) && highest >= 1 && reader.fits(UInt64(k4BaseSector) * kSector, 1)) {
        levels_ |= 1u << 4;
        if (highest >= 2) levels_ |= 1u << 5;
    }
    return levels_ ? kKitOk : kKitDataMissing;
}

ImageInfo Image::Info() const {
    ImageInfo info;
    const pv::bytes::ByteReader all(bytes_);
    const pv::bytes::ByteReader ipi = all.slice(kInfoOffset, kSector);
    // Offsets within the information sector.
    info.scanTime = ipi.at(13).u32be();
    info.modificationTime = ipi.at(17).u32be();
    info.mediaType = Field(ipi, 22, 20);
    info.scannerVendor = Field(ipi, 42, 20);
    info.scannerProduct = Field(ipi, 62, 16);
    info.scannerFirmwareRevision = Field(ipi, 78, 4);
    info.scannerFirmwareDate = Field(ipi, 82, 8);
    info.scannerSerial = Field(ipi, 90, 20);
    info.workstation = Field(ipi, 112, 20);
    info.photofinisher = Field(ipi, 165, 60);
    info.copyrightFile = Field(ipi, 329, 12);
    return info;
}

SInt16 Image::Size(int level, SInt32& width, SInt32& height) const {
    width = height = 0;
    if (level < 0 || level >= kLevels) return kKitBadArgument;
    const Plane* p = PlaneOf(level);
    if (!p || !(levels_ & (1u << level))) return kKitLevelMissing;
    const bool turned = rotation_ == 1 || rotation_ == 3;
    width = turned ? p->height : p->width;
    height = turned ? p->width : p->height;
    return kKitOk;
}

SInt16 Image::Decode(int level) const {
    if (planes_.level == level) return kKitOk;
    planes_ = {};
    const Plane& p = *PlaneOf(std::min(level, kBaseLevel));
    const pv::bytes::ByteReader all(bytes_);
    const pv::bytes::ByteReader plane = all.slice(p.sector * kSector, PlaneBytes(p));
    if (plane.failed()) return kKitDataMissing;
    const std::span<const UInt8> data = plane.span();

    // The stored plane as it lies: luma per pixel, chroma per 2 x 2 block.
    SInt32 w = p.width, h = p.height, cw = w / 2, ch = h / 2;
    std::vector<UInt8> luma(std::size_t(w) * h), c1(std::size_t(cw) * ch), c2(std::size_t(cw) * ch);
    std::size_t at = 0;
    for (SInt32 y = 0; y < h; y += 2) {
        std::memcpy(&luma[std::size_t(y) * w], &data[at], std::size_t(w));
        std::memcpy(&luma[std::size_t(y + 1) * w], &data[at + w], std::size_t(w));
        std::memcpy(&c1[std::size_t(y / 2) * cw], &data[at + 2 * w], std::size_t(cw));
        std::memcpy(&c2[std::size_t(y / 2) * cw], &data[at + 2 * w + cw], std::size_t(cw));
        at += std::size_t(w) * 3;
    }
    // 4Base: the Base doubled plus luma residuals; 16Base: that doubled plus
    // luma and chroma residuals.
    std::size_t sektor = k4BaseSector;
    for (int stufe = kBaseLevel + 1; stufe <= level; ++stufe) {
        luma = Doubled(luma, w, h);
        c1 = Doubled(c1, cw, ch);
        c2 = Doubled(c2, cw, ch);
        w *= 2, h *= 2, cw *= 2, ch *= 2;
        const std::span<const UInt8> strom =
            sektor * kSector < bytes_.size() ? bytes_.subspan(sektor * kSector) : std::span<const UInt8>{};
        std::size_t genommen = 0;
        if (strom.empty() || !Residuenanwenden(strom, stufe == 4 ? 1 : 3, w, h, luma, c1, c2, genommen))
            return kKitDataMissing;
        sektor += (genommen + kSector - 1) / kSector + k16BaseGap;
    }
    planes_.c1 = Doubled(c1, cw, ch);
    planes_.c2 = Doubled(c2, cw, ch);
    planes_.luma = std::move(luma);
    planes_.width = w;
    planes_.height = h;
    planes_.level = level;
    return kKitOk;
}

SInt16 Image::ReadRgb(int level, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, UInt8* rgb,
                      std::size_t stride) const {
    SInt32 width = 0, height = 0;
    if (const SInt16 err = Size(level, width, height)) return err;
    if (!rgb || left < 0 || top < 0 || right > width || bottom > height || left >= right || top >= bottom ||
        stride < std::size_t(right - left) * 3)
        return kKitBadArgument;
    if (const SInt16 err = Decode(level)) return err;
    const SInt32 w = planes_.width, h = planes_.height;
    for (SInt32 oy = top; oy < bottom; ++oy) {
        UInt8* out = rgb + std::size_t(oy - top) * stride;
        for (SInt32 ox = left; ox < right; ++ox, out += 3) {
            SInt32 sx = ox, sy = oy;
            switch (rotation_) {
                case 1: sx = w - 1 - oy; sy = ox; break;
                case 2: sx = w - 1 - ox; sy = h - 1 - oy; break;
                case 3: sx = oy; sy = h - 1 - ox; break;
                default: break;
            }
            const std::size_t i = std::size_t(sy) * std::size_t(w) + std::size_t(sx);
            YccToRgb(planes_.luma[i], planes_.c1[i], planes_.c2[i], out[0], out[1], out[2]);
        }
    }
    return kKitOk;
}

}  // namespace pv::photocd
