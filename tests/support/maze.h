// A perfect maze for the flood-fill test and benchmark: one-pixel corridors
// on the odd pixels of an n x n picture, every corridor pixel connected to
// every other, so a fill from (1, 1) takes up all of them through very many
// short runs.
#pragma once

#include <cstring>
#include <random>
#include <vector>

#include "platform/MacTypes.h"

namespace pvtest {

// Corridors of a perfect maze on the odd pixels (an iterative depth-first
// walk that knocks out the wall between two cells), as RGB bytes: corridors
// white, walls black.
inline std::vector<UInt8> Labyrinth(SInt32 n, unsigned seed) {
    const SInt32 zellen = (n - 1) / 2;
    std::vector<UInt8> rgb(size_t(n) * n * 3, 0);
    auto frei = [&](SInt32 x, SInt32 y) { std::memset(&rgb[(size_t(y) * n + x) * 3], 255, 3); };
    std::vector<UInt8> besucht(size_t(zellen) * zellen, 0);
    std::vector<SInt32> weg{0};
    besucht[0] = 1;
    frei(1, 1);
    std::mt19937 zufall(seed);
    const SInt32 dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    while (!weg.empty()) {
        const SInt32 z = weg.back(), cx = z % zellen, cy = z / zellen;
        SInt32 wahl[4], anzahl = 0;
        for (SInt32 r = 0; r < 4; ++r) {
            const SInt32 nx = cx + dx[r], ny = cy + dy[r];
            if (nx >= 0 && ny >= 0 && nx < zellen && ny < zellen && !besucht[size_t(ny) * zellen + nx]) wahl[anzahl++] = r;
        }
        if (anzahl == 0) {
            weg.pop_back();
            continue;
        }
        const SInt32 r = wahl[zufall() % anzahl];
        const SInt32 nx = cx + dx[r], ny = cy + dy[r];
        besucht[size_t(ny) * zellen + nx] = 1;
        frei(2 * cx + 1 + dx[r], 2 * cy + 1 + dy[r]);
        frei(2 * nx + 1, 2 * ny + 1);
        weg.push_back(ny * zellen + nx);
    }
    return rgb;
}

}  // namespace pvtest
