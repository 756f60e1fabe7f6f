// A Windows metafile made for the benchmarks (bench_wmf_render and the WMF row
// of bench_peer_convert).
#pragma once

#include <vector>

#include "platform/MacTypes.h"

namespace pvbench::wmf {

inline void W16(std::vector<UInt8>& d, long v) {
    d.push_back(UInt8(v));
    d.push_back(UInt8((unsigned long)v >> 8));
}
inline void W32(std::vector<UInt8>& d, long v) {
    W16(d, v & 0xFFFF);
    W16(d, ((unsigned long)v >> 16) & 0xFFFF);
}
inline void Record(std::vector<UInt8>& d, int function, const std::vector<long>& words) {
    W32(d, long(3 + words.size()));
    W16(d, function);
    for (long w : words) W16(d, w);
}

// A placeable metafile of width x height units at 72 units per inch holding
// `shapes` shapes: filled rectangles, polygons, polylines, hollow ellipses and
// short texts in turn, each with a pen and a brush of its own.
inline std::vector<UInt8> Metafile(long shapes, long width, long height, unsigned seed = 12345) {
    std::vector<UInt8> body;
    auto next = [&seed](long n) {
        seed = seed * 1103515245u + 12345u;
        return long((seed >> 8) % unsigned(n));
    };
    Record(body, 0x020B, {0, 0});
    Record(body, 0x020C, {height, width});
    // A white frame around the whole box: the drawing spans it.
    Record(body, 0x02FA, {0, 1, 0, 0xFFFF, 0xFF});
    Record(body, 0x012D, {0});
    Record(body, 0x041B, {height, width, 0, 0});
    Record(body, 0x01F0, {0});
    // A pen, a brush and a font in slots 0 to 2, made anew for each shape.
    for (long i = 0; i < shapes; ++i) {
        const long x = next(width - 200), y = next(height - 200), w = 20 + next(180), h = 20 + next(180);
        const long colour = next(0xFFFFFF);
        Record(body, 0x02FA, {0, 1 + next(4), 0, colour & 0xFFFF, colour >> 16});
        Record(body, 0x02FC, {i % 5 == 3 ? 1 : 0, (colour >> 4) & 0xFFFF, (colour >> 12) & 0xFF, 0});
        Record(body, 0x012D, {0});
        Record(body, 0x012D, {1});
        switch (i % 5) {
        case 0: Record(body, 0x041B, {y + h, x + w, y, x}); break;
        case 1: Record(body, 0x0324, {4, x, y, x + w, y + h / 3, x + w / 2, y + h, x, y + h / 2}); break;
        case 2: Record(body, 0x0325, {5, x, y, x + w, y, x, y + h / 2, x + w, y + h / 2, x, y + h}); break;
        case 3: Record(body, 0x0418, {y + h, x + w, y, x}); break;
        default: {
            Record(body, 0x0209, {colour & 0xFFFF, colour >> 16});
            Record(body, 0x0521, {4, 'M' | 'e' << 8, 't' | 'a' << 8, y + 20, x});
            break;
        }
        }
        Record(body, 0x01F0, {0});
        Record(body, 0x01F0, {1});
    }
    Record(body, 0x0000, {});
    std::vector<UInt8> d;
    W32(d, long(0x9AC6CDD7L));
    W16(d, 0);
    for (long v : {0L, 0L, width, height, 72L}) W16(d, v);
    W32(d, 0);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum ^= unsigned(d[i] | d[i + 1] << 8);
    W16(d, long(sum));
    W16(d, 1);
    W16(d, 9);
    W16(d, 0x300);
    W32(d, long(9 + body.size() / 2));
    W16(d, 4);
    W32(d, 20);
    W16(d, 0);
    d.insert(d.end(), body.begin(), body.end());
    return d;
}

}  // namespace pvbench::wmf
