// Compressed planetary images in the IMQ layout: variable-length records (a
// 2-byte little-endian length, the bytes, a pad byte after an odd length):
// the label up to its END record, two image-histogram records, three
// encoding-histogram records, an engineering summary, then one record per
// line of Huffman-coded first differences. The code comes from the
// encoding histogram: 512 counts for the differences 1 to 512.
#include <algorithm>
#include <cstring>
#include <new>

#include "codecs/PlanetaryImages.h"

namespace {

constexpr SInt32 kImqZeilenpuffer = 836;
constexpr SInt32 kImqSatzmax = 2048;
constexpr SInt32 kImqWerte = 512;
constexpr SInt32 kImqHistogramm = kImqWerte * 4;

// The records of the file, each checked to lie inside it.
class ImqSaetze {
public:
    ImqSaetze(const UInt8* data, SInt32 length) : daten_(data), laenge_(length) {}
    // The next record when its length is 1 to `grenze` and it lies in the
    // file; false otherwise (the reading ends).
    bool naechster(SInt32 grenze, const UInt8*& satz, SInt32& n) {
        if (pos_ + 2 > laenge_) return false;
        n = SInt32(daten_[pos_]) | SInt32(daten_[pos_ + 1]) << 8;
        if (n <= 0 || n > grenze || pos_ + 2 + n > laenge_) return false;
        satz = daten_ + pos_ + 2;
        pos_ += 2 + n + (n & 1);
        return true;
    }

private:
    const UInt8* daten_;
    SInt64 laenge_;
    SInt64 pos_ = 0;
};

}  // namespace

bool ImqBuildTree(const UInt8* histogram, ImqTree& tree) {
    tree = ImqTree{};
    if (!histogram) return false;
    struct Eintrag {
        UInt64 zahl;
        SInt32 knoten;
    };
    std::vector<Eintrag> liste;
    try {
        tree.nodes.reserve(2 * kImqWerte);
        liste.reserve(kImqWerte);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (SInt32 i = 0; i < kImqWerte; ++i) {
        const UInt8* p = histogram + 4 * i;
        UInt64 zahl = UInt64(p[0]) | UInt64(p[1]) << 8 | UInt64(p[2]) << 16 | UInt64(p[3]) << 24;
        if (i == kImqWerte - 1) zahl = 0;
        ImqTree::Node blatt;
        blatt.value = SInt16(i + 1);
        tree.nodes.push_back(blatt);
        liste.push_back({zahl, i});
    }
    // Ascending by count, equal counts in their order.
    std::stable_sort(liste.begin(), liste.end(), [](const Eintrag& a, const Eintrag& b) { return a.zahl < b.zahl; });
    std::size_t erster = 0;
    while (erster < liste.size() && liste[erster].zahl == 0) ++erster;
    liste.erase(liste.begin(), liste.begin() + std::ptrdiff_t(erster));
    if (liste.empty()) return false;  // an empty histogram gives no code
    while (liste.size() > 1) {
        ImqTree::Node innen;
        innen.zero = liste[0].knoten;
        innen.one = liste[1].knoten;
        tree.nodes.push_back(innen);
        liste[1] = {liste[0].zahl + liste[1].zahl, SInt32(tree.nodes.size() - 1)};
        liste.erase(liste.begin());
        // Back into order: the new entry goes before the equal counts.
        for (std::size_t i = 0; i + 1 < liste.size() && liste[i + 1].zahl < liste[i].zahl; ++i)
            std::swap(liste[i], liste[i + 1]);
    }
    tree.root = liste[0].knoten;
    return true;
}

SInt32 ImqDecodeLineWithTree(const ImqTree& tree, const UInt8* line, SInt32 length, UInt8* out, SInt32 capacity) {
    if (!line || !out || length <= 0 || capacity <= 0 || tree.root < 0) return 0;
    const auto& knoten = tree.nodes;
    SInt32 n = 0;
    UInt8 pixel = line[0];
    out[n++] = pixel;
    const bool einblatt = knoten[std::size_t(tree.root)].value > 0;
    SInt32 k = tree.root;
    for (SInt32 i = 1; i < length && n < capacity; ++i) {
        for (SInt32 bit = 7; bit >= 0 && n < capacity; --bit) {
            if (!einblatt) {
                const ImqTree::Node& hier = knoten[std::size_t(k)];
                k = (line[i] >> bit) & 1 ? hier.one : hier.zero;
                if (k < 0) return n;
            }
            const SInt16 wert = knoten[std::size_t(k)].value;
            if (wert > 0) {
                pixel = UInt8(pixel - wert);
                out[n++] = pixel;
                k = tree.root;
            }
        }
    }
    return n;
}

SInt32 ImqDecompress(const UInt8* data, SInt32 length, UInt8* out) {
    if (!data || length <= 0 || !out) return 0;
    ImqSaetze saetze(data, length);
    const UInt8* satz = nullptr;
    SInt32 n = 0;
    // The label up to its END record.
    for (;;) {
        if (!saetze.naechster(kImqSatzmax, satz, n)) return 0;
        if (n == 3 && std::memcmp(satz, "END", 3) == 0) break;
    }
    if (!saetze.naechster(kImqSatzmax, satz, n) || !saetze.naechster(1212, satz, n)) return 0;
    UInt8 histogramm[kImqHistogramm] = {};
    static constexpr SInt32 kGrenzen[3] = {kImqSatzmax, 1212, 376};
    static constexpr SInt32 kVersatz[3] = {0, 836, 1672};
    for (SInt32 i = 0; i < 3; ++i) {
        if (!saetze.naechster(kGrenzen[i], satz, n)) return 0;
        std::memcpy(histogramm + kVersatz[i], satz, std::size_t(std::min(n, kImqHistogramm - kVersatz[i])));
    }
    if (!saetze.naechster(kImqSatzmax, satz, n)) return 0;
    ImqTree baum;
    if (!ImqBuildTree(histogramm, baum)) return 0;
    UInt8 zeile[kImqZeilenpuffer] = {};
    SInt32 zeilen = 0;
    for (SInt32 y = 0; y < kImqSide; ++y) {
        if (!saetze.naechster(kImqSatzmax, satz, n)) break;
        ImqDecodeLineWithTree(baum, satz, n, zeile, kImqZeilenpuffer);
        std::memcpy(out + std::size_t(y) * kImqSide, zeile, kImqSide);
        ++zeilen;
    }
    return zeilen > 0 ? 1 : 0;
}
