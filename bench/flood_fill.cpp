// Flood fill of a 4000 x 4000 maze (a perfect maze of one-pixel corridors
// made at run time: every corridor pixel is connected, so the fill must reach
// about half of all pixels through millions of short runs), timed against
// ImageMagick's floodfill on the same picture, and the two results compared
// pixel for pixel.
//
// Our side: FloodFill on the 32-bit buffer with its one-bit mask (as the fill
// tool runs it), from the corridor at (1, 1), in red. ImageMagick's side: the
// picture is put into its memory-mapped pixel cache (maze.mpc) first; the
// time of "convert maze.mpc -fuzz 0 -fill red -draw 'color 1,1 floodfill'
// null:" minus that of "convert maze.mpc null:" is its fill. Best of n runs.
//
// Usage: bench_flood_fill [size] [--runs n]   (default 4000, 3 runs)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../tests/support/maze.h"
#include "BenchSupport.h"
#include "tools/FloodFill.h"

namespace {

const char* const kConvert = "/usr/bin/convert";

}  // namespace

int main(int argc, char** argv) {
    SInt32 n = 4000;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            n = std::max(8, std::atoi(argv[i]));
    }
    const std::vector<UInt8> rgb = pvtest::Labyrinth(n, 47);
    pvbench::TempDir dir;
    const std::string ppm = (dir.Path() / "maze.ppm").string(), mpc = (dir.Path() / "maze.mpc").string();
    const std::string aus = (dir.Path() / "filled.rgb").string();
    if (!pvbench::WritePpm(ppm, n, n, rgb) || !pvbench::Run({kConvert, ppm, mpc}, nullptr, {}, true)) {
        std::fprintf(stderr, "cannot write the maze for ImageMagick\n");
        return 1;
    }

    // Ours.
    std::vector<UInt8> pixel(size_t(n) * n * 4);
    const SInt32 maskenzeile = (n + 31) / 32 * 4;
    double ours = 1e30;
    size_t gefuellt = 0;
    for (int r = 0; r < runs; ++r) {
        for (size_t i = 0; i < size_t(n) * n; ++i) {
            pixel[4 * i] = 255;
            std::memcpy(&pixel[4 * i + 1], &rgb[3 * i], 3);
        }
        const auto start = pvbench::Clock::now();
        std::vector<UInt8> maske(size_t(maskenzeile) * n);
        const OSErr status = FloodFill(reinterpret_cast<Ptr>(pixel.data()), n * 4, n, n, 32, 0xFFFFFF, 0xFF0000, 0,
                                       nullptr, 1, 1, maske.data(), maskenzeile, 0, nullptr);
        ours = std::min(ours, pvbench::SecondsSince(start));
        if (status != noErr) {
            std::fprintf(stderr, "FloodFill failed: %d\n", int(status));
            return 1;
        }
    }
    size_t weiss = 0;
    for (size_t i = 0; i < size_t(n) * n; ++i) {
        gefuellt += pixel[4 * i + 1] == 255 && pixel[4 * i + 2] == 0;
        weiss += pixel[4 * i + 2] == 255;
    }

    // ImageMagick's.
    const std::string zeichnen = "color 1,1 floodfill";
    const double lesen = pvbench::BestRun({kConvert, mpc, "null:"}, runs);
    const double fuellen =
        pvbench::BestRun({kConvert, mpc, "-fuzz", "0", "-fill", "#FF0000", "-draw", zeichnen, "null:"}, runs);
    if (lesen < 0 || fuellen < 0 ||
        !pvbench::Run({kConvert, mpc, "-fuzz", "0", "-fill", "#FF0000", "-draw", zeichnen, "-depth", "8", "rgb:" + aus},
                      nullptr, {}, true)) {
        std::fprintf(stderr, "convert failed\n");
        return 1;
    }
    std::vector<UInt8> ihre;
    {
        std::FILE* f = std::fopen(aus.c_str(), "rb");
        ihre.resize(size_t(n) * n * 3);
        const size_t gelesen = f ? std::fread(ihre.data(), 1, ihre.size(), f) : 0;
        if (f) std::fclose(f);
        ihre.resize(gelesen);
    }
    size_t abweichend = size_t(n) * n;  // all, when convert's result is short
    if (ihre.size() == size_t(n) * n * 3) {
        abweichend = 0;
        for (size_t i = 0; i < size_t(n) * n; ++i) abweichend += std::memcmp(&pixel[4 * i + 1], &ihre[3 * i], 3) != 0;
    }

    const double magick = std::max(1e-6, fuellen - lesen);
    std::printf("flood fill of a %d x %d maze from (1, 1), best of %d\n", int(n), int(n), runs);
    std::printf("  filled pixels: %zu (corridor pixels left unfilled: %zu)\n", gefuellt, weiss);
    std::printf("  ours:        %.3f s\n", ours);
    std::printf("  convert:     %.3f s (fill %.3f s - read %.3f s)\n", magick, fuellen, lesen);
    std::printf("  ratio ours / convert: %.2f\n", ours / magick);
    std::printf("  pixels differing from convert's result: %zu\n", abweichend);
    return abweichend == 0 && weiss == 0 ? 0 : 1;
}
