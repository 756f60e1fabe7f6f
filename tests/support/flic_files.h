// FLI and FLC files made from 8-bit frames for the tests and the benchmark:
// the header, frame chunks, colour chunks and the encoders of the byte run
// (15), byte line delta (12), word delta (7), 16-bit byte run (25) and
// uncompressed (16) sub-chunks. The encoders use every kind of packet their
// chunk has: runs and literals, column skips, line skips.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace pvtest::flic {

using Bytes = std::vector<std::uint8_t>;
using Farbe = std::array<std::uint8_t, 3>;

inline void Le16(Bytes& b, unsigned v) { b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8)); }
inline void Le32(Bytes& b, std::uint32_t v) { Le16(b, v & 0xFFFF), Le16(b, v >> 16); }
inline void Le32an(Bytes& b, std::size_t pos, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[pos + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// A sub-chunk: size, type, data, padded to an even size.
inline Bytes Subchunk(unsigned typ, const Bytes& daten) {
    Bytes b;
    const std::size_t groesse = 6 + daten.size() + (daten.size() & 1);
    Le32(b, std::uint32_t(groesse));
    Le16(b, typ);
    b.insert(b.end(), daten.begin(), daten.end());
    if (daten.size() & 1) b.push_back(0);
    return b;
}

// A colour chunk (4 with 8-bit components, 11 with them cut to 6 bits)
// setting `anzahl` entries from `erstes` (one packet; 256 entries are
// written with the count byte 0).
inline Bytes Farbchunk(const std::vector<Farbe>& palette, bool sechsbit, int erstes = 0, int anzahl = 256) {
    Bytes d;
    Le16(d, 1);
    d.push_back(std::uint8_t(erstes));
    d.push_back(std::uint8_t(anzahl == 256 ? 0 : anzahl));
    for (int i = erstes; i < erstes + anzahl; ++i)
        for (std::uint8_t c : palette[std::size_t(i)]) d.push_back(sechsbit ? std::uint8_t(c >> 2) : c);
    return Subchunk(sechsbit ? 11 : 4, d);
}

// Equal values from x on (at most `hoechstens`).
template <typename T>
int Lauf(const T* z, int x, int breite, int hoechstens) {
    int n = 1;
    while (x + n < breite && n < hoechstens && z[x + n] == z[x]) ++n;
    return n;
}

inline void Wert(Bytes& d, std::uint8_t v) { d.push_back(v); }
inline void Wert(Bytes& d, std::uint16_t v) { Le16(d, v); }

// One row of byte runs: a packet count, then runs of 2 to 127 equal values
// (n, the value) and literals of up to 127 (256 - n, the values).
template <typename T>
void Brunzeile(const T* z, int breite, Bytes& d) {
    const std::size_t anfang = d.size();
    d.push_back(0);
    unsigned pakete = 0;
    for (int x = 0; x < breite; ++pakete) {
        const int n = Lauf(z, x, breite, 127);
        if (n >= 2) {
            d.push_back(std::uint8_t(n));
            Wert(d, z[x]);
            x += n;
            continue;
        }
        int roh = 0;
        while (x + roh < breite && roh < 127 && Lauf(z, x + roh, breite, 2) < 2) ++roh;
        roh = std::max(roh, 1);
        d.push_back(std::uint8_t(256 - roh));
        for (int i = 0; i < roh; ++i) Wert(d, z[x + i]);
        x += roh;
    }
    d[anfang] = std::uint8_t(pakete);
}

// Byte runs of a frame (type 15), or of 16-bit pixels (type 25, each pixel
// written low byte first).
template <typename T>
Bytes Brunbild(unsigned typ, const T* bild, int breite, int hoehe) {
    Bytes d;
    for (int y = 0; y < hoehe; ++y) Brunzeile(bild + std::size_t(y) * std::size_t(breite), breite, d);
    return Subchunk(typ, d);
}
inline Bytes Brun(const std::uint8_t* bild, int breite, int hoehe) { return Brunbild(15, bild, breite, hoehe); }
inline Bytes Brun16(const std::uint16_t* bild, int breite, int hoehe) { return Brunbild(25, bild, breite, hoehe); }

// The uncompressed frame (type 16).
inline Bytes Kopie(const std::uint8_t* bild, int breite, int hoehe) {
    return Subchunk(16, Bytes(bild, bild + std::size_t(breite) * std::size_t(hoehe)));
}

// The changed spans of a row in units of `einheit` bytes: [anfang, ende)
// pairs, unchanged gaps shorter than 3 units joined.
inline std::vector<std::pair<int, int>> Aenderungen(const std::uint8_t* alt, const std::uint8_t* neu, int einheiten,
                                                    int einheit) {
    auto gleich = [&](int i) {
        return std::equal(alt + i * einheit, alt + (i + 1) * einheit, neu + i * einheit);
    };
    std::vector<std::pair<int, int>> spannen;
    for (int i = 0; i < einheiten;) {
        if (gleich(i)) {
            ++i;
            continue;
        }
        int e = i + 1;
        while (e < einheiten) {
            int luecke = 0;
            while (e + luecke < einheiten && gleich(e + luecke)) ++luecke;
            if (e + luecke >= einheiten || luecke >= 3) break;
            e += luecke + 1;
        }
        spannen.emplace_back(i, e);
        i = e;
    }
    return spannen;
}

// Packets of one row for the delta chunks: each a skip byte (of units
// since the last packet's end; long gaps take empty packets) and a count:
// literal units up to 127, or a repeated unit (-n) for runs of 3 or more.
// Returns the number of packets.
inline int Pakete(const std::uint8_t* alt, const std::uint8_t* neu, int einheiten, int einheit, Bytes& d) {
    int pakete = 0, x = 0;
    for (const auto& [anfang, ende] : Aenderungen(alt, neu, einheiten, einheit)) {
        int i = anfang;
        while (i < ende) {
            int skip = i - x;
            while (skip * einheit > 255) {
                // An empty literal packet moves the column on.
                const int schritt = 255 / einheit;
                d.push_back(std::uint8_t(schritt * einheit)), d.push_back(0);
                ++pakete, x += schritt, skip -= schritt;
            }
            d.push_back(std::uint8_t(skip * einheit));
            int n = 1;
            while (i + n < ende && n < 127 &&
                   std::equal(neu + i * einheit, neu + (i + 1) * einheit, neu + (i + n) * einheit))
                ++n;
            if (n >= 3) {
                d.push_back(std::uint8_t(256 - n));
                d.insert(d.end(), neu + i * einheit, neu + (i + 1) * einheit);
            } else {
                n = std::min(ende - i, 127);
                d.push_back(std::uint8_t(n));
                d.insert(d.end(), neu + i * einheit, neu + (i + n) * einheit);
            }
            ++pakete;
            i += n;
            x = i;
        }
    }
    return pakete;
}

// Byte line delta (type 12) from the previous frame to the next.
inline Bytes Lc(const std::uint8_t* alt, const std::uint8_t* neu, int breite, int hoehe) {
    auto zeile = [&](const std::uint8_t* b, int y) { return b + std::size_t(y) * std::size_t(breite); };
    int erste = 0, letzte = hoehe - 1;
    while (erste < hoehe && std::equal(zeile(alt, erste), zeile(alt, erste) + breite, zeile(neu, erste))) ++erste;
    while (letzte > erste && std::equal(zeile(alt, letzte), zeile(alt, letzte) + breite, zeile(neu, letzte))) --letzte;
    Bytes d;
    if (erste == hoehe) {
        Le16(d, 0), Le16(d, 0);
        return Subchunk(12, d);
    }
    Le16(d, unsigned(erste)), Le16(d, unsigned(letzte - erste + 1));
    for (int y = erste; y <= letzte; ++y) {
        const std::size_t stelle = d.size();
        d.push_back(0);
        d[stelle] = std::uint8_t(Pakete(zeile(alt, y), zeile(neu, y), breite, 1, d));
    }
    return Subchunk(12, d);
}

// Word delta (type 7): unchanged rows as line skips; the width must be even.
inline Bytes Ss2(const std::uint8_t* alt, const std::uint8_t* neu, int breite, int hoehe) {
    auto zeile = [&](const std::uint8_t* b, int y) { return b + std::size_t(y) * std::size_t(breite); };
    Bytes d;
    Le16(d, 0);
    unsigned zeilen = 0;
    int skip = 0;
    for (int y = 0; y < hoehe; ++y) {
        if (std::equal(zeile(alt, y), zeile(alt, y) + breite, zeile(neu, y))) {
            ++skip;
            continue;
        }
        if (skip) Le16(d, unsigned(0x10000 - skip));
        skip = 0;
        Bytes pakete;
        const int n = Pakete(zeile(alt, y), zeile(neu, y), breite / 2, 2, pakete);
        Le16(d, unsigned(n));
        d.insert(d.end(), pakete.begin(), pakete.end());
        ++zeilen;
    }
    d[0] = std::uint8_t(zeilen), d[1] = std::uint8_t(zeilen >> 8);
    return Subchunk(7, d);
}

// A whole file: a 128-byte header (FLI 0xAF11, FLC 0xAF12 or 0xAF44 with
// the depth), then one frame chunk per entry of `frames` (its sub-chunks).
// FLC files store the first frame's offset at 80 (128 plus `vorlauf` bytes
// of a prefix chunk put before it).
inline Bytes Datei(unsigned magie, int breite, int hoehe, int tiefe, std::uint32_t tempo,
                   const std::vector<std::vector<Bytes>>& frames, std::size_t vorlauf = 0) {
    Bytes b(128, 0);
    b[4] = std::uint8_t(magie), b[5] = std::uint8_t(magie >> 8);
    b[6] = std::uint8_t(frames.size()), b[7] = std::uint8_t(frames.size() >> 8);
    b[8] = std::uint8_t(breite), b[9] = std::uint8_t(breite >> 8);
    b[10] = std::uint8_t(hoehe), b[11] = std::uint8_t(hoehe >> 8);
    b[12] = std::uint8_t(tiefe), b[13] = std::uint8_t(tiefe >> 8);
    Le32an(b, 16, tempo);
    if (vorlauf >= 6) {
        Le32(b, std::uint32_t(vorlauf));
        Le16(b, 0xF100);
        b.resize(128 + vorlauf, 0);
    }
    if (magie == 0xAF12) Le32an(b, 80, std::uint32_t(b.size()));
    for (std::size_t f = 0; f < frames.size(); ++f) {
        if (f == 1 && magie == 0xAF12) Le32an(b, 84, std::uint32_t(b.size()));
        const std::size_t anfang = b.size();
        Le32(b, 0);
        Le16(b, 0xF1FA);
        Le16(b, unsigned(frames[f].size()));
        b.resize(b.size() + 8, 0);
        for (const Bytes& s : frames[f]) b.insert(b.end(), s.begin(), s.end());
        Le32an(b, anfang, std::uint32_t(b.size() - anfang));
    }
    Le32an(b, 0, std::uint32_t(b.size()));
    return b;
}

}  // namespace pvtest::flic
