// Test support for GIF files: a small writer of GIF blocks (screen
// descriptor, colour tables, extensions, images with a plain LZW encoder)
// so that tests can build exactly the files they need.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pvtest::gif {

using Bytes = std::vector<std::uint8_t>;

struct Farbe {
    std::uint8_t r = 0, g = 0, b = 0;
};

// GIF LZW of `pixels` with the minimum code size (codes least significant
// bit first, clear code first, a new clear code when the table is full, end
// code last), without the sub-block framing.
inline Bytes Lzw(const Bytes& pixels, int codegroesse) {
    Bytes aus;
    std::uint32_t akku = 0;
    int bits = 0;
    const int clear = 1 << codegroesse, ende = clear + 1;
    int breite = codegroesse + 1, naechster = ende + 1;
    auto schreiben = [&](int code) {
        akku |= std::uint32_t(code) << bits;
        bits += breite;
        while (bits >= 8) {
            aus.push_back(std::uint8_t(akku));
            akku >>= 8;
            bits -= 8;
        }
    };
    std::map<std::pair<int, int>, int> tabelle;
    schreiben(clear);
    int praefix = -1;
    for (std::uint8_t p : pixels) {
        if (praefix < 0) {
            praefix = p;
            continue;
        }
        auto it = tabelle.find({praefix, p});
        if (it != tabelle.end()) {
            praefix = it->second;
            continue;
        }
        schreiben(praefix);
        tabelle[{praefix, p}] = naechster++;
        if (naechster > (1 << breite) && breite < 12) ++breite;
        if (naechster == 4096) {
            schreiben(clear);
            tabelle.clear();
            naechster = ende + 1;
            breite = codegroesse + 1;
        }
        praefix = p;
    }
    if (praefix >= 0) schreiben(praefix);
    schreiben(ende);
    if (bits > 0) aus.push_back(std::uint8_t(akku));
    return aus;
}

// Sub-blocks of at most `stueck` bytes and the terminator.
inline void Unterbloecke(Bytes& ziel, const Bytes& daten, std::size_t stueck = 255) {
    for (std::size_t i = 0; i < daten.size(); i += stueck) {
        const std::size_t n = std::min(stueck, daten.size() - i);
        ziel.push_back(std::uint8_t(n));
        ziel.insert(ziel.end(), daten.begin() + long(i), daten.begin() + long(i + n));
    }
    ziel.push_back(0);
}

inline void Wort(Bytes& b, int v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

// Table bits of a table of n entries (2^bits >= n, at least 1).
inline int Tabellenbits(std::size_t n) {
    int bits = 1;
    while ((std::size_t(1) << bits) < n) ++bits;
    return bits;
}

inline void Tabelle(Bytes& b, const std::vector<Farbe>& farben, int bits) {
    for (int i = 0; i < (1 << bits); ++i) {
        const Farbe f = i < int(farben.size()) ? farben[std::size_t(i)] : Farbe{};
        b.insert(b.end(), {f.r, f.g, f.b});
    }
}

// A file built block by block.
struct Datei {
    Bytes b;

    // Signature, screen descriptor and the global table (none when empty).
    Datei(const std::string& signatur, int breite, int hoehe, const std::vector<Farbe>& global, int hintergrund = 0,
          int globalbits = 0) {
        b.assign(signatur.begin(), signatur.end());
        Wort(b, breite);
        Wort(b, hoehe);
        const int bits = globalbits ? globalbits : Tabellenbits(global.size());
        b.push_back(std::uint8_t(global.empty() ? 0 : 0x80 | (bits - 1)));
        b.push_back(std::uint8_t(hintergrund));
        b.push_back(0);
        if (!global.empty()) Tabelle(b, global, bits);
    }
    // Graphic control: disposal, user input, transparency, delay (1/100 s).
    Datei& Steuerung(int entsorgung, bool transparenz, int index, int verzoegerung, bool eingabe = false) {
        b.insert(b.end(), {0x21, 0xF9, 4});
        b.push_back(std::uint8_t((entsorgung << 2) | (eingabe ? 2 : 0) | (transparenz ? 1 : 0)));
        Wort(b, verzoegerung);
        b.push_back(std::uint8_t(index));
        b.push_back(0);
        return *this;
    }
    // A comment whose text is split into the given sub-blocks.
    Datei& Kommentar(const std::vector<std::string>& teile) {
        b.insert(b.end(), {0x21, 0xFE});
        for (const auto& t : teile) {
            b.push_back(std::uint8_t(t.size()));
            b.insert(b.end(), t.begin(), t.end());
        }
        b.push_back(0);
        return *this;
    }
    Datei& Schleife(int anzahl) {
        b.insert(b.end(), {0x21, 0xFF, 11});
        const std::string name = "NETSCAPE2.0";
        b.insert(b.end(), name.begin(), name.end());
        b.insert(b.end(), {3, 1});
        Wort(b, anzahl);
        b.push_back(0);
        return *this;
    }
    // An image: its pixels (one index per byte, rows top first, in the
    // order given), an own table when `lokal` is not empty.
    Datei& Bild(int links, int oben, int breite, int hoehe, const Bytes& pixel, int codegroesse,
                const std::vector<Farbe>& lokal = {}, bool zeilensprung = false, int lokalbits = 0) {
        b.push_back(',');
        Wort(b, links);
        Wort(b, oben);
        Wort(b, breite);
        Wort(b, hoehe);
        const int bits = lokalbits ? lokalbits : Tabellenbits(lokal.size());
        b.push_back(std::uint8_t((lokal.empty() ? 0 : 0x80 | (bits - 1)) | (zeilensprung ? 0x40 : 0)));
        if (!lokal.empty()) Tabelle(b, lokal, bits);
        b.push_back(std::uint8_t(codegroesse));
        Unterbloecke(b, Lzw(pixel, codegroesse));
        return *this;
    }
    // An image whose data block is given as it is (the variant's
    // compressed rows, or damaged data).
    Datei& Rohbild(int links, int oben, int breite, int hoehe, int erstesbyte, const Bytes& daten,
                   const std::vector<Farbe>& lokal = {}) {
        b.push_back(',');
        Wort(b, links);
        Wort(b, oben);
        Wort(b, breite);
        Wort(b, hoehe);
        b.push_back(std::uint8_t(lokal.empty() ? 0 : 0x80 | (Tabellenbits(lokal.size()) - 1)));
        if (!lokal.empty()) Tabelle(b, lokal, Tabellenbits(lokal.size()));
        b.push_back(std::uint8_t(erstesbyte));
        Unterbloecke(b, daten);
        return *this;
    }
    Bytes Ende() {
        b.push_back(';');
        return b;
    }
};

}  // namespace pvtest::gif
