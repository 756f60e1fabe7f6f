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

struct Plane {
    int level;
    std::size_t sector;
    SInt32 width, height;
};
constexpr Plane kPlanes[] = {{1, 4, 192, 128}, {2, 23, 384, 256}, {3, 96, 768, 512}};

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
    const pv::bytes::ByteReader reader(bytes);
    char signature[7];
    pv::bytes::ByteReader head = reader.at(kInfoOffset);
    if (!head.bytes(signature, sizeof signature) || std::memcmp(signature, "PCD_IPI", 7) != 0)
        return kKitNotPhotoCd;
    bytes_ = bytes;
    rotation_ = reader.at(kAttributeOffset).u8() & 3;
    for (const Plane& p : kPlanes)
        if (reader.fits(UInt64(p.sector) * kSector, PlaneBytes(p))) levels_ |= 1u << p.level;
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

SInt16 Image::ReadRgb(int level, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, UInt8* rgb,
                      std::size_t stride) const {
    SInt32 width = 0, height = 0;
    if (const SInt16 err = Size(level, width, height)) return err;
    if (!rgb || left < 0 || top < 0 || right > width || bottom > height || left >= right || top >= bottom ||
        stride < std::size_t(right - left) * 3)
        return kKitBadArgument;
    const Plane& p = *PlaneOf(level);
    const pv::bytes::ByteReader all(bytes_);
    const pv::bytes::ByteReader plane = all.slice(p.sector * kSector, PlaneBytes(p));
    if (plane.failed()) return kKitDataMissing;
    const std::span<const UInt8> data = plane.span();

    // The stored plane as it lies: luma per pixel, chroma per 2 x 2 block.
    const SInt32 w = p.width, h = p.height, cw = w / 2, ch = h / 2;
    std::vector<UInt8> luma(std::size_t(w) * h), c1(std::size_t(cw) * ch), c2(std::size_t(cw) * ch);
    std::size_t at = 0;
    for (SInt32 y = 0; y < h; y += 2) {
        std::memcpy(&luma[std::size_t(y) * w], &data[at], std::size_t(w));
        std::memcpy(&luma[std::size_t(y + 1) * w], &data[at + w], std::size_t(w));
        std::memcpy(&c1[std::size_t(y / 2) * cw], &data[at + 2 * w], std::size_t(cw));
        std::memcpy(&c2[std::size_t(y / 2) * cw], &data[at + 2 * w + cw], std::size_t(cw));
        at += std::size_t(w) * 3;
    }
    // Chroma between two samples is their mean (rounded), in both directions.
    auto chroma = [&](const std::vector<UInt8>& c, SInt32 x, SInt32 y) {
        const SInt32 x0 = x / 2, y0 = y / 2;
        const SInt32 x1 = std::min(x0 + (x & 1), cw - 1), y1 = std::min(y0 + (y & 1), ch - 1);
        auto s = [&](SInt32 cx, SInt32 cy) { return int(c[std::size_t(cy) * cw + cx]); };
        if ((x & 1) && (y & 1)) return (s(x0, y0) + s(x1, y0) + s(x0, y1) + s(x1, y1) + 2) >> 2;
        if (x & 1) return (s(x0, y0) + s(x1, y0) + 1) >> 1;
        if (y & 1) return (s(x0, y0) + s(x0, y1) + 1) >> 1;
        return s(x0, y0);
    };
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
            YccToRgb(luma[std::size_t(sy) * w + sx], chroma(c1, sx, sy), chroma(c2, sx, sy), out[0], out[1], out[2]);
        }
    }
    return kKitOk;
}

}  // namespace pv::photocd
