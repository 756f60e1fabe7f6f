// Test support: a picture of 8-bit RGB pixels written as a PPM file and
// ImageMagick's census of its colours (`-format %c histogram:info:` and
// `%k`), as the independent judge of colour counts and histograms.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/external_tools.h"

namespace pvtest {

using Rgb = std::tuple<int, int, int>;

// A small deterministic generator, so every run tests the same pixels.
struct Zufall {
    std::uint32_t s;
    explicit Zufall(std::uint32_t start) : s(start) {}
    int operator()(int n) {
        s = s * 1664525u + 1013904223u;
        return int((s >> 8) % std::uint32_t(n));
    }
};

inline void PpmSchreiben(const std::filesystem::path& p, int breite, int hoehe, const std::vector<Rgb>& pixel) {
    const std::string kopf = "P6\n" + std::to_string(breite) + " " + std::to_string(hoehe) + "\n255\n";
    std::vector<UInt8> b(kopf.begin(), kopf.end());
    for (const auto& [r, g, bl] : pixel) b.insert(b.end(), {UInt8(r), UInt8(g), UInt8(bl)});
    pvtool::Schreiben(p, b);
}

// ImageMagick's count of every colour of the file; empty when it fails.
inline std::map<Rgb, long> ImageMagickHistogramm(const std::filesystem::path& datei) {
    std::map<Rgb, long> zaehler;
    std::string text;
    if (!pvtool::Ausfuehren({pvtool::kConvert, datei.string(), "-format", "%c", "histogram:info:-"}, &text))
        return zaehler;
    const std::regex zeile(R"(^\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+))");
    std::istringstream in(text);
    for (std::string z; std::getline(in, z);) {
        std::smatch m;
        if (std::regex_search(z, m, zeile))
            zaehler[Rgb{std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])}] += std::stol(m[1]);
    }
    return zaehler;
}

// ImageMagick's number of distinct colours (`%k`); -1 when it fails.
inline long ImageMagickFarbanzahl(const std::filesystem::path& datei) {
    std::string text;
    if (!pvtool::Ausfuehren({"/usr/bin/identify", "-format", "%k", datei.string()}, &text)) return -1;
    return std::stol(text);
}

}  // namespace pvtest
