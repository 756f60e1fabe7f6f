// Radiance RGBE pictures: "#?" and header lines up to an empty line
// (FORMAT=32-bit_rle_rgbe or _xyze, which is read as RGB), the resolution
// line "-Y h +X w" (or "+Y h +X w", bottom row first), then the scan lines:
// flat 4-byte pixels, old run-length pixels (1, 1, 1, count), or new
// run-length lines (2, 2, width) of four component planes.
#include "codecs/Radiance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "platform/graphics/ImageFiles.h"

namespace {

constexpr SInt32 kRadiancefehlerkopf = -1;
constexpr SInt32 kRadianceoeffnen = -37;
constexpr SInt32 kRadianceende = -39;

UInt8 Radiancewert(UInt8 mantisse, UInt8 exponent) {
    if (exponent == 0) return 0;
    const double f = std::ldexp(double(mantisse), int(exponent) - 136);
    return UInt8(std::lround(std::clamp(f, 0.0, 1.0) * 255.0));
}

// One scan line of `breite` RGBE pixels from `p`; false when the data ends.
bool Radiancezeile(const UInt8* p, std::size_t n, std::size_t& pos, SInt32 breite, std::vector<UInt8>& zeile) {
    zeile.assign(std::size_t(breite) * 4, 0);
    if (breite >= 8 && breite < 32768 && pos + 4 <= n && p[pos] == 2 && p[pos + 1] == 2 && !(p[pos + 2] & 0x80)) {
        if ((SInt32(p[pos + 2]) << 8 | p[pos + 3]) != breite) return false;
        pos += 4;
        for (int k = 0; k < 4; ++k) {
            SInt32 x = 0;
            while (x < breite) {
                if (pos >= n) return false;
                SInt32 c = p[pos++];
                if (c > 128) {
                    c -= 128;
                    if (pos >= n || c > breite - x) return false;
                    const UInt8 wert = p[pos++];
                    while (c--) zeile[std::size_t(x++) * 4 + std::size_t(k)] = wert;
                } else {
                    if (c == 0 || c > breite - x || pos + std::size_t(c) > n) return false;
                    while (c--) zeile[std::size_t(x++) * 4 + std::size_t(k)] = p[pos++];
                }
            }
        }
        return true;
    }
    SInt32 x = 0, verschiebung = 0;
    while (x < breite) {
        if (pos + 4 > n) return false;
        const UInt8* q = p + pos;
        pos += 4;
        if (q[0] == 1 && q[1] == 1 && q[2] == 1) {
            if (x == 0 || verschiebung > 16) return false;
            SInt32 anzahl = SInt32(q[3]) << verschiebung;
            verschiebung += 8;
            while (anzahl-- > 0 && x < breite) {
                std::memcpy(&zeile[std::size_t(x) * 4], &zeile[std::size_t(x - 1) * 4], 4);
                ++x;
            }
            continue;
        }
        verschiebung = 0;
        std::memcpy(&zeile[std::size_t(x) * 4], q, 4);
        ++x;
    }
    return true;
}

}  // namespace

SInt32 RadianceDecodeHDR(const UInt8* p, std::size_t n, SInt32& breite, SInt32& hoehe, GWorldPtr* puffer,
                         CTabHandle* tabelle) {
    breite = hoehe = 0;
    if (!p || n < 2 || p[0] != '#' || p[1] != '?') return kRadiancefehlerkopf;
    std::size_t pos = 0;
    auto zeilelesen = [&](std::string& z) {
        z.clear();
        while (pos < n && p[pos] != '\n') {
            if (z.size() < 4096) z.push_back(char(p[pos]));
            ++pos;
        }
        if (pos >= n) return false;
        ++pos;
        return true;
    };
    std::string z;
    bool leer = false;
    while (zeilelesen(z)) {
        if (z.empty()) {
            leer = true;
            break;
        }
        if (z.rfind("FORMAT=", 0) == 0 && z != "FORMAT=32-bit_rle_rgbe" && z != "FORMAT=32-bit_rle_xyze")
            return kRadiancefehlerkopf;
    }
    if (!leer || !zeilelesen(z)) return kRadiancefehlerkopf;
    char y[3] = {}, x[3] = {};
    long h = 0, w = 0;
    if (std::sscanf(z.c_str(), "%2s %ld %2s %ld", y, &h, x, &w) != 4 || std::strcmp(x, "+X") != 0 ||
        (std::strcmp(y, "-Y") != 0 && std::strcmp(y, "+Y") != 0) || h < 1 || w < 1 || h > 65535 || w > 65535)
        return kRadiancefehlerkopf;
    const bool vonunten = y[0] == '+';
    if (SInt64(w) * h > pv::graphics::MaxImagePixels()) return memFullErr;
    SInt32 status = PrvNewCTab(nullptr, tabelle, 32);
    if (status == noErr) status = PrvNewGWorld(puffer, SInt32(w), SInt32(h), 32, *tabelle);
    if (status != noErr) {
        PrvDisposeCTab(tabelle);
        return status;
    }
    breite = SInt32(w);
    hoehe = SInt32(h);
    PrvLockGWorld(*puffer);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(*puffer));
    const SInt32 zeilenbytes = PrvGetRowBytes(*puffer);
    for (SInt32 i = 0; i < hoehe; ++i) std::memset(basis + std::size_t(i) * std::size_t(zeilenbytes), 0, std::size_t(breite) * 4);
    std::vector<UInt8> zeile;
    SInt32 ergebnis = 0;
    for (SInt32 i = 0; i < hoehe; ++i) {
        const bool ok = Radiancezeile(p, n, pos, breite, zeile);
        UInt8* ziel = basis + std::size_t(vonunten ? hoehe - 1 - i : i) * std::size_t(zeilenbytes);
        for (SInt32 j = 0; j < breite; ++j) {
            const UInt8* q = &zeile[std::size_t(j) * 4];
            ziel[4 * j] = 0;
            ziel[4 * j + 1] = Radiancewert(q[0], q[3]);
            ziel[4 * j + 2] = Radiancewert(q[1], q[3]);
            ziel[4 * j + 3] = Radiancewert(q[2], q[3]);
        }
        if (!ok) {
            ergebnis = kRadianceende;
            break;
        }
    }
    PrvUnlockGWorld(*puffer);
    return ergebnis;
}

SInt32 RadianceReadHDR(const char* pfad, SInt32& breite, SInt32& hoehe, GWorldPtr* puffer, CTabHandle* tabelle) {
    std::FILE* f = pfad ? std::fopen(pfad, "rb") : nullptr;
    if (!f) return kRadianceoeffnen;
    std::vector<UInt8> daten;
    UInt8 block[65536];
    std::size_t gelesen = 0;
    while ((gelesen = std::fread(block, 1, sizeof block, f)) > 0) daten.insert(daten.end(), block, block + gelesen);
    std::fclose(f);
    return RadianceDecodeHDR(daten.data(), daten.size(), breite, hoehe, puffer, tabelle);
}
