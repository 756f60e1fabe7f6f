// Small camera raw files made at test time: a DNG (TIFF with a colour
// filter array) whose first directory holds a JPEG thumbnail and whose
// sub-directory holds the mosaic, 16-bit samples of 12 bits in an RGGB
// pattern. The scene is reddish on the left and bluish on the right, with a
// vertical ramp and a fine checker, so that white balance, brightness and
// interpolation change the result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pvtest::raw {

struct DngOptions {
    std::uint32_t width = 64;   // even
    std::uint32_t height = 48;  // even
    std::string make = "Pixcam";
    std::string model = "Mosaic 12";
    std::vector<std::uint8_t> thumbnail;  // a JPEG file (or RGB rows); none when empty
    bool thumbnailRgb = false;            // the thumbnail is uncompressed 8-bit RGB
    std::uint32_t thumbWidth = 32, thumbHeight = 24;
    // As-shot neutral of red and blue (green 1): the camera white.
    double neutralRed = 0.5, neutralBlue = 0.8;
    // EXIF PixelXDimension and PixelYDimension; no EXIF directory when 0.
    std::uint32_t exifWidth = 0, exifHeight = 0;
    // DateTime of the first directory ("YYYY:MM:DD HH:MM:SS"); none when empty.
    std::string dateTime;
};

namespace detail {
struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count;
    std::vector<std::uint8_t> value;  // little-endian bytes of the value
};
inline void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline Entry Short(std::uint16_t tag, std::vector<std::uint32_t> v) {
    Entry e{tag, 3, std::uint32_t(v.size()), {}};
    for (auto x : v) Put16(e.value, x);
    return e;
}
inline Entry Long(std::uint16_t tag, std::uint32_t v) {
    Entry e{tag, 4, 1, {}};
    Put32(e.value, v);
    return e;
}
inline Entry Bytes(std::uint16_t tag, std::vector<std::uint8_t> v) { return Entry{tag, 1, std::uint32_t(v.size()), v}; }
inline Entry Ascii(std::uint16_t tag, const std::string& s) {
    Entry e{tag, 2, std::uint32_t(s.size() + 1), {s.begin(), s.end()}};
    e.value.push_back(0);
    return e;
}
// Rationals (type 5) or signed rationals (type 10) with denominator 10000.
inline Entry Rationals(std::uint16_t tag, std::uint16_t type, std::vector<double> v) {
    Entry e{tag, type, std::uint32_t(v.size()), {}};
    for (double x : v) {
        Put32(e.value, std::uint32_t(std::int32_t(x * 10000 + (x < 0 ? -0.5 : 0.5))));
        Put32(e.value, 10000);
    }
    return e;
}
// Writes a directory at the end of `b`; values longer than four bytes go
// after it. Returns the offset of the next-directory field.
inline std::size_t Directory(std::vector<std::uint8_t>& b, const std::vector<Entry>& entries) {
    const std::size_t start = b.size();
    std::size_t extra = start + 2 + entries.size() * 12 + 4;
    std::vector<std::uint8_t> tail;
    Put16(b, std::uint32_t(entries.size()));
    for (const Entry& e : entries) {
        Put16(b, e.tag);
        Put16(b, e.type);
        Put32(b, e.count);
        if (e.value.size() <= 4) {
            std::vector<std::uint8_t> v = e.value;
            v.resize(4, 0);
            b.insert(b.end(), v.begin(), v.end());
        } else {
            Put32(b, std::uint32_t(extra + tail.size()));
            tail.insert(tail.end(), e.value.begin(), e.value.end());
            if (tail.size() & 1) tail.push_back(0);
        }
    }
    const std::size_t next = b.size();
    Put32(b, 0);
    b.insert(b.end(), tail.begin(), tail.end());
    return next;
}
}  // namespace detail

// The scene's value of colour c (0 red, 1 green, 2 blue) at x, y, in 12 bits.
inline std::uint32_t DngScene(const DngOptions& o, std::uint32_t x, std::uint32_t y, int c) {
    const bool links = x < o.width / 2;
    const double ramp = (0.25 + 0.6 * double(y) / double(o.height)) * (((x / 3 + y / 3) & 1) != 0 ? 0.7 : 1.0);
    const double gain[3] = {links ? 1.0 : 0.35, 0.6, links ? 0.3 : 1.0};
    const double wb[3] = {o.neutralRed, 1.0, o.neutralBlue};
    return std::uint32_t(4095.0 * ramp * gain[c] * wb[c]);
}

inline std::vector<std::uint8_t> MakeDng(const DngOptions& o) {
    using namespace detail;
    std::vector<std::uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    // Pixel data first, then the directories.
    std::vector<std::uint8_t> out = b;
    const std::uint32_t thumbOffset = std::uint32_t(out.size());
    out.insert(out.end(), o.thumbnail.begin(), o.thumbnail.end());
    if (out.size() & 1) out.push_back(0);
    const std::uint32_t rawOffset = std::uint32_t(out.size());
    for (std::uint32_t y = 0; y < o.height; ++y)
        for (std::uint32_t x = 0; x < o.width; ++x) {
            const int c = (y & 1) == 0 ? ((x & 1) == 0 ? 0 : 1) : ((x & 1) == 0 ? 1 : 2);
            Put16(out, DngScene(o, x, y, c));
        }
    const std::uint32_t rawBytes = std::uint32_t(out.size()) - rawOffset;
    const std::uint32_t ifd0 = std::uint32_t(out.size());
    out[4] = std::uint8_t(ifd0);
    out[5] = std::uint8_t(ifd0 >> 8);
    out[6] = std::uint8_t(ifd0 >> 16);
    out[7] = std::uint8_t(ifd0 >> 24);

    std::vector<Entry> sub = {
        Long(254, 0),
        Long(256, o.width),
        Long(257, o.height),
        Short(258, {16}),
        Short(259, {1}),
        Short(262, {32803}),
        Long(273, rawOffset),
        Short(277, {1}),
        Long(278, o.height),
        Long(279, rawBytes),
        Short(33421, {2, 2}),
        Bytes(33422, {0, 1, 1, 2}),
        Short(50714, {0}),
        Short(50717, {4095}),
    };
    std::vector<Entry> main;
    const bool thumb = !o.thumbnail.empty();
    main.push_back(Long(254, thumb ? 1 : 0));
    if (thumb) {
        main.push_back(Long(256, o.thumbWidth));
        main.push_back(Long(257, o.thumbHeight));
        main.push_back(Short(258, {8, 8, 8}));
        main.push_back(Short(259, {o.thumbnailRgb ? 1u : 7u}));
        main.push_back(Short(262, {o.thumbnailRgb ? 2u : 6u}));
    }
    main.push_back(Ascii(271, o.make));
    main.push_back(Ascii(272, o.model));
    if (thumb) main.push_back(Long(273, thumbOffset));
    main.push_back(Short(274, {1}));
    if (thumb) {
        main.push_back(Short(277, {3}));
        main.push_back(Long(278, o.thumbHeight));
        main.push_back(Long(279, std::uint32_t(o.thumbnail.size())));
    }
    if (!o.dateTime.empty()) main.push_back(Ascii(306, o.dateTime));
    main.push_back(Long(330, 0));  // patched below
    const bool exif = o.exifWidth > 0;
    if (exif) main.push_back(Long(34665, 0));  // patched below
    main.push_back(Bytes(50706, {1, 4, 0, 0}));
    main.push_back(Ascii(50708, o.make + " " + o.model));
    main.push_back(Rationals(50721, 10, {1.0, 0, 0, 0, 1.0, 0, 0, 0, 1.0}));
    main.push_back(Rationals(50728, 5, {o.neutralRed, 1.0, o.neutralBlue}));
    main.push_back(Short(50778, {21}));
    // The sub-directory follows the first directory and its values, the
    // EXIF directory the sub-directory.
    std::vector<std::uint8_t> probe = out;
    Directory(probe, main);
    const std::uint32_t subOffset = std::uint32_t(probe.size());
    Directory(probe, sub);
    const std::uint32_t exifOffset = std::uint32_t(probe.size());
    for (Entry& e : main)
        if (e.tag == 330 || e.tag == 34665) {
            e.value.clear();
            Put32(e.value, e.tag == 330 ? subOffset : exifOffset);
        }
    Directory(out, main);
    Directory(out, sub);
    if (exif) Directory(out, {Long(40962, o.exifWidth), Long(40963, o.exifHeight)});
    return out;
}

}  // namespace pvtest::raw
