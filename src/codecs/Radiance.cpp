// Radiance RGBE pictures: "#?" and header lines with a "FORMAT=" line (any
// format is read as RGBE), the resolution line ("-Y h +X w" and the seven
// other orientations), then the scan lines: flat 4-byte pixels, old
// run-length pixels (1, 1, 1, count), or new run-length lines (2, 2, length)
// of four component planes.
#include "codecs/Radiance.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "platform/graphics/ImageFiles.h"

namespace {

constexpr SInt32 kRadiancefehlerkopf = -1;
constexpr SInt32 kRadianceoeffnen = -37;
constexpr SInt32 kRadianceende = -39;
constexpr double kRadiancegamma = 1.8;
constexpr int kRadianceaufloesungszeile = 32;  // stored bytes of one resolution-line piece
constexpr SInt32 kRadiancegroesstesmass = 65535;

// Orientation flags of the resolution line.
constexpr int kRadianceYzuerst = 4;
constexpr int kRadianceYfallend = 2;
constexpr int kRadianceXfallend = 1;

struct Radiancetontabelle {
    UInt8 t[32][256];
    Radiancetontabelle() {
        for (int s = 0; s < 32; ++s)
            for (int j = 0; j < 256; ++j)
                t[s][j] = UInt8(int(256.0 * std::pow((j + 0.5) / std::ldexp(1.0, 8 + s), 1.0 / kRadiancegamma)));
    }
};

// Bytes of the file one at a time, from memory or from a stream.
class Radiancespeicher {
public:
    Radiancespeicher(const UInt8* p, std::size_t n) : p_(p), n_(n) {}
    int Holen() { return pos_ < n_ ? p_[pos_++] : -1; }
    void Zurueck() { --pos_; }

private:
    const UInt8* p_;
    std::size_t n_;
    std::size_t pos_ = 0;
};

class Radiancestrom {
public:
    explicit Radiancestrom(std::FILE* f) : f_(f) {}
    int Holen() { return std::getc(f_); }
    void Zurueck() { std::fseek(f_, -1, SEEK_CUR); }

private:
    std::FILE* f_;
};

// "#?", then the bytes up to and including the first 'F', the next '=' and
// the next line end, and one byte more (the empty line's line feed).
template <typename Quelle>
bool Radiancekopf(Quelle& q) {
    if (q.Holen() != '#' || q.Holen() != '?') return false;
    int c;
    while ((c = q.Holen()) != 'F')
        if (c < 0) return false;
    while ((c = q.Holen()) != '=')
        if (c < 0) return false;
    while ((c = q.Holen()) != '\n' && c != '\r')
        if (c < 0) return false;
    q.Holen();
    return true;
}

bool RadianceistAufloesung(const char* z) {
    return (z[0] == '-' || z[0] == '+') && (z[1] == 'Y' || z[1] == 'X');
}

// The resolution line: up to ten line pieces of at most 32 bytes; the first
// that starts with a sign and an axis letter (or the last one read) decides.
template <typename Quelle>
bool Radianceaufloesung(Quelle& q, int& flags, long& xzahl, long& yzahl) {
    char z[kRadianceaufloesungszeile + 1] = {};
    for (int zeile = 0; zeile < 10; ++zeile) {
        int n = 0, c = 0;
        while (n < kRadianceaufloesungszeile) {
            c = q.Holen();
            if (c < 0 || c == '\n' || c == '\r') break;
            z[n++] = char(c);
        }
        z[n] = 0;
        if (c < 0 || RadianceistAufloesung(z)) break;
    }
    const char* x = std::strrchr(z, 'X');
    const char* y = std::strrchr(z, 'Y');
    if (!x || !y) return false;
    flags = 0;
    if (y < x) flags |= kRadianceYzuerst;
    if (x > z && x[-1] == '-') flags |= kRadianceXfallend;
    if (y > z && y[-1] == '-') flags |= kRadianceYfallend;
    auto zahl = [](const char* s, long& wert) {
        while (*s == ' ' || *s == '\t') ++s;
        if (*s < '0' || *s > '9') return false;
        wert = 0;
        while (*s >= '0' && *s <= '9') {
            wert = wert * 10 + (*s++ - '0');
            if (wert > kRadiancegroesstesmass) return false;
        }
        return wert > 0;
    };
    return zahl(x + 1, xzahl) && zahl(y + 1, yzahl);
}

// One scan line of `n` RGBE pixels; false when the data ends or breaks the
// line's bounds (nothing is written outside the line).
template <typename Quelle>
bool Radiancezeile(Quelle& q, UInt8* zeile, SInt32 n) {
    SInt32 x = 0;
    if (n >= 8 && n <= 32767) {
        const int a = q.Holen();
        if (a < 0) return false;
        if (a == 2) {
            const int b1 = q.Holen(), b2 = q.Holen(), b3 = q.Holen();
            if (b1 < 0 || b2 < 0 || b3 < 0) return false;
            if (b1 != 2 || (b2 & 0x80)) {
                zeile[0] = 2;
                zeile[1] = UInt8(b1);
                zeile[2] = UInt8(b2);
                zeile[3] = UInt8(b3);
                x = 1;
            } else {
                if ((b2 << 8 | b3) != n) return false;
                for (int k = 0; k < 4; ++k) {
                    for (SInt32 i = 0; i < n;) {
                        int c = q.Holen();
                        if (c < 0) return false;
                        if (c > 128) {
                            c -= 128;
                            const int wert = q.Holen();
                            if (wert < 0 || c > n - i) return false;
                            while (c--) zeile[std::size_t(i++) * 4 + std::size_t(k)] = UInt8(wert);
                        } else {
                            if (c > n - i) return false;
                            while (c--) {
                                const int wert = q.Holen();
                                if (wert < 0) return false;
                                zeile[std::size_t(i++) * 4 + std::size_t(k)] = UInt8(wert);
                            }
                        }
                    }
                }
                return true;
            }
        } else {
            q.Zurueck();
        }
    }
    int verschiebung = 0;
    while (x < n) {
        UInt8 px[4];
        for (UInt8& b : px) {
            const int c = q.Holen();
            if (c < 0) return false;
            b = UInt8(c);
        }
        if (px[0] == 1 && px[1] == 1 && px[2] == 1) {
            // A repeat needs a pixel before it and stays inside the line.
            if (x == 0 || verschiebung > 24) return false;
            SInt64 anzahl = SInt64(px[3]) << verschiebung;
            verschiebung += 8;
            if (anzahl > n - x) return false;
            for (; anzahl > 0; --anzahl, ++x) std::memcpy(zeile + std::size_t(x) * 4, zeile + std::size_t(x - 1) * 4, 4);
            continue;
        }
        verschiebung = 0;
        std::memcpy(zeile + std::size_t(x) * 4, px, 4);
        ++x;
    }
    return true;
}

template <typename Quelle>
SInt32 Radiancelesen(Quelle& q, SInt32& breite, SInt32& hoehe, GWorldPtr* puffer, CTabHandle* tabelle) {
    breite = hoehe = 0;
    if (puffer) *puffer = nullptr;
    if (tabelle) *tabelle = nullptr;
    if (!puffer || !tabelle) return paramErr;
    RadianceToneTable();
    if (!Radiancekopf(q)) return kRadiancefehlerkopf;
    int flags = 0;
    long xzahl = 0, yzahl = 0;
    if (!Radianceaufloesung(q, flags, xzahl, yzahl)) return kRadiancefehlerkopf;
    // The picture is X wide and Y high whichever axis the scan lines follow.
    breite = SInt32(xzahl);
    hoehe = SInt32(yzahl);
    if (pv::graphics::PictureTooLarge(breite, hoehe)) return memFullErr;
    SInt32 status = PrvNewCTab(nullptr, tabelle, 32);
    if (status != noErr) return status;
    status = PrvNewGWorld(puffer, breite, hoehe, 32, *tabelle);
    if (status != noErr) {
        PrvDisposeCTab(tabelle);
        return status;
    }
    PrvLockGWorld(*puffer);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(*puffer));
    const std::size_t zeilenbytes = std::size_t(PrvGetRowBytes(*puffer));
    for (SInt32 i = 0; i < hoehe; ++i) std::memset(basis + std::size_t(i) * zeilenbytes, 0, std::size_t(breite) * 4);
    const bool yzuerst = flags & kRadianceYzuerst;
    const SInt32 anzahl = yzuerst ? hoehe : breite;  // scan lines
    const SInt32 laenge = yzuerst ? breite : hoehe;  // pixels per scan line
    std::vector<UInt8> zeile(std::size_t(laenge) * 4, 0);
    SInt32 ergebnis = noErr;
    for (SInt32 k = 0; k < anzahl; ++k) {
        if (!Radiancezeile(q, zeile.data(), laenge)) {
            ergebnis = kRadianceende;
            break;
        }
        // Where scan line k and its pixel i land in the upright picture.
        SInt32 x0, y0, dx, dy;
        if (yzuerst) {
            y0 = (flags & kRadianceYfallend) ? k : hoehe - 1 - k;
            x0 = (flags & kRadianceXfallend) ? breite - 1 : 0;
            dx = (flags & kRadianceXfallend) ? -1 : 1;
            dy = 0;
        } else {
            x0 = (flags & kRadianceXfallend) ? breite - 1 - k : k;
            y0 = (flags & kRadianceYfallend) ? 0 : hoehe - 1;
            dy = (flags & kRadianceYfallend) ? 1 : -1;
            dx = 0;
        }
        const std::ptrdiff_t schritt = std::ptrdiff_t(dy) * std::ptrdiff_t(zeilenbytes) + dx * 4;
        UInt8* ziel = basis + std::size_t(y0) * zeilenbytes + std::size_t(x0) * 4;
        for (SInt32 i = 0; i < laenge; ++i, ziel += schritt) {
            const UInt8* px = &zeile[std::size_t(i) * 4];
            ziel[1] = RadianceToneMap(px[0], px[3]);
            ziel[2] = RadianceToneMap(px[1], px[3]);
            ziel[3] = RadianceToneMap(px[2], px[3]);
        }
    }
    PrvUnlockGWorld(*puffer);
    return ergebnis;
}

}  // namespace

const UInt8 (&RadianceToneTable())[32][256] {
    static const Radiancetontabelle tabelle;
    return tabelle.t;
}

UInt8 RadianceToneMap(UInt8 m, UInt8 e) {
    const auto& t = RadianceToneTable();
    const int expo = int(e) - 128;
    if (expo < -39) return 0;
    if (expo < -31) return t[31][((m >> (-32 - expo)) + 1) >> 1];
    if (expo <= 0) return t[-expo][m];
    if (expo <= 8) {
        const int j = (2 * m + 1) << (expo - 1);
        return j > 255 ? 255 : t[0][j];
    }
    return 255;
}

SInt32 RadianceDecodeHDR(const UInt8* p, std::size_t n, SInt32& breite, SInt32& hoehe, GWorldPtr* puffer,
                         CTabHandle* tabelle) {
    Radiancespeicher q(p, p ? n : 0);
    return Radiancelesen(q, breite, hoehe, puffer, tabelle);
}

SInt32 RadianceReadHDR(const char* pfad, SInt32& breite, SInt32& hoehe, GWorldPtr* puffer, CTabHandle* tabelle) {
    breite = hoehe = 0;
    std::FILE* f = pfad ? std::fopen(pfad, "rb") : nullptr;
    if (!f) return kRadianceoeffnen;
    Radiancestrom q(f);
    const SInt32 status = Radiancelesen(q, breite, hoehe, puffer, tabelle);
    std::fclose(f);
    return status;
}
