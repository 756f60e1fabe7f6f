// The TIFF LZW encoder alone, on one thread: a photo-like 12 MP picture
// (ImageMagick's plasma with noise, saved as a JPEG of quality 90 and read
// back as RGB) with the horizontal predictor applied, encoded as the TIFF
// writer encodes a single strip: pieces of 1 MiB fed row by row. Prints the
// best time of the rounds, the input rate, the output size and a checksum
// of the output (FNV-1a, 64 bits), which must not change when the encoder
// is made faster.
//
// Usage: bench_lzw_encode [--size WxH] [--rounds n]   (default 4000x3000, 7)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/core/TiffLzw.h"

namespace fs = std::filesystem;

namespace {

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

int main(int argc, char** argv) {
    long w = 4000, h = 3000;
    int rounds = 7;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%ldx%ld", &w, &h) == 2) continue;
        if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        std::fprintf(stderr, "usage: %s [--size WxH] [--rounds n]\n", argv[0]);
        return 2;
    }
    const fs::path dir = fs::temp_directory_path() / ("bench_lzw_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const fs::path jpg = dir / "p.jpg", rgb = dir / "p.rgb";
    const bool made = Run("/usr/bin/convert -seed 3 -size " + size +
                          " plasma:fractal -attenuate 0.25 +noise Gaussian -quality 90 '" + jpg.string() +
                          "' && /usr/bin/convert '" + jpg.string() + "' -depth 8 'rgb:" + rgb.string() + "'");
    std::vector<UInt8> pixel;
    if (made) {
        std::ifstream in(rgb, std::ios::binary);
        pixel.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove_all(dir);
    const std::size_t zeile = std::size_t(w) * 3;
    if (!made || pixel.size() != zeile * std::size_t(h)) {
        std::fprintf(stderr, "could not make the picture (ImageMagick)\n");
        return 1;
    }
    // The horizontal predictor, each sample less the one to its left.
    for (long y = 0; y < h; ++y) {
        UInt8* z = pixel.data() + std::size_t(y) * zeile;
        for (std::size_t x = zeile - 1; x >= 3; --x) z[x] = UInt8(z[x] - z[x - 3]);
    }

    constexpr std::size_t kStueck = 1 << 20;
    LzwStrom strom;
    std::vector<UInt8> aus;
    double best = 1e30;
    UInt64 pruefsumme = 0;
    std::size_t groesse = 0;
    for (int r = 0; r < rounds; ++r) {
        double zeit = 0;
        UInt64 fnv = 14695981039346656037ull;
        std::size_t n = 0;
        for (std::size_t von = 0; von < pixel.size(); von += kStueck) {
            const std::size_t bis = std::min(pixel.size(), von + kStueck);
            const LzwStueck art = pixel.size() <= kStueck ? LzwStueck::ganz
                                  : von == 0              ? LzwStueck::erstes
                                  : bis == pixel.size()   ? LzwStueck::letztes
                                                          : LzwStueck::mittleres;
            aus.clear();
            const double t0 = Now();
            if (!strom.Anfangen(aus, art)) return 1;
            for (std::size_t p = von; p < bis; p += zeile)
                strom.Zufuehren(pixel.data() + p, SInt32(std::min(zeile, bis - p)));
            if (!strom.Beenden()) return 1;
            zeit += Now() - t0;
            for (UInt8 b : aus) fnv = (fnv ^ b) * 1099511628211ull;
            n += aus.size();
        }
        best = std::min(best, zeit);
        pruefsumme = fnv;
        groesse = n;
    }
    std::printf("LZW encode %s RGB, predictor: best of %d %.3f s, %.1f MB/s, %zu bytes, fnv %016llx\n",
                size.c_str(), rounds, best, double(pixel.size()) / best / 1e6, groesse,
                static_cast<unsigned long long>(pruefsumme));
    return 0;
}
