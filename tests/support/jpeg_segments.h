// Test support for the JPEG tests: the marker segments of a file as the
// tests inspect them, independently of the code under test, and filler
// bytes for segment payloads.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/MacTypes.h"

namespace pvtest {

struct Segment {
    UInt8 marker;
    std::vector<UInt8> payload;
};

// The segments from SOI up to SOS (SOS itself included, without its data);
// the walk stops at the first byte that is no marker or a length that does
// not fit.
inline std::vector<Segment> Segments(const std::vector<UInt8>& f) {
    std::vector<Segment> out;
    std::size_t pos = 2;
    while (pos + 4 <= f.size() && f[pos] == 0xFF) {
        const UInt8 m = f[pos + 1];
        const std::size_t len = (std::size_t(f[pos + 2]) << 8) | f[pos + 3];
        if (len < 2 || pos + 2 + len > f.size()) break;
        out.push_back({m, std::vector<UInt8>(f.begin() + long(pos + 4), f.begin() + long(pos + 2 + len))});
        if (m == 0xDA) break;
        pos += 2 + len;
    }
    return out;
}

// Repeatable pseudo-random bytes for segment payloads (profiles and the
// like whose content does not matter).
inline std::vector<UInt8> Noise(std::size_t n, unsigned seed) {
    std::vector<UInt8> v(n);
    for (auto& b : v) {
        seed = seed * 1664525u + 1013904223u;
        b = UInt8(seed >> 24);
    }
    return v;
}

}  // namespace pvtest
