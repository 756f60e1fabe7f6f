// Shared helpers of the open-road tests: small image files made in memory,
// input blocks as the readers get them, a record of which reader positions
// and load codes were asked, and the messages an open reported.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fileio/ContentRecognition.h"
#include "fileio/ReaderDispatch.h"
#include "fileio/ReaderTable.h"
#include "platform/memory/MacMemory.h"

namespace opentest {

inline void Le16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
inline void Le32(std::string& s, unsigned long v) {
    Le16(s, unsigned(v & 0xFFFF));
    Le16(s, unsigned((v >> 16) & 0xFFFF));
}

// A 24-bit Windows bitmap of w x h pixels, all of the colour (r, g, b); the
// width field can be given apart from the rows written (a damaged header).
inline std::string Bmp24(int w, int h, unsigned char r, unsigned char g, unsigned char b, long kopfbreite = -1) {
    const int zeile = (w * 3 + 3) & ~3;
    std::string s = "BM";
    Le32(s, 54ul + unsigned(zeile * h));
    Le32(s, 0);
    Le32(s, 54);
    Le32(s, 40);
    Le32(s, static_cast<unsigned long>(kopfbreite >= 0 ? kopfbreite : w));
    Le32(s, unsigned(h));
    Le16(s, 1);
    Le16(s, 24);
    Le32(s, 0);
    Le32(s, unsigned(zeile * h));
    Le32(s, 2835);
    Le32(s, 2835);
    Le32(s, 0);
    Le32(s, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            s += char(b);
            s += char(g);
            s += char(r);
        }
        s.append(std::size_t(zeile - w * 3), '\0');
    }
    return s;
}

// The file's bytes as a reader gets them: a block of the file followed by
// 8,192 zero bytes. Frees itself.
class Eingabe {
public:
    explicit Eingabe(const std::string& bytes)
        : puffer_(NewPtrClear(Size(bytes.size()) + 8192)), laenge_(SInt32(bytes.size())) {
        if (puffer_ && !bytes.empty()) std::memcpy(puffer_, bytes.data(), bytes.size());
    }
    ~Eingabe() {
        if (puffer_) DisposePtr(puffer_);
    }
    Eingabe(const Eingabe&) = delete;
    Eingabe& operator=(const Eingabe&) = delete;
    Ptr& Puffer() { return puffer_; }
    SInt32& Laenge() { return laenge_; }

private:
    Ptr puffer_;
    SInt32 laenge_;
};

// Records which positions of the trial order were asked, in order, by putting
// a recording call in front of every entry for the life of the object. A
// position's own call can be replaced with Ersetzen.
class Probenprotokoll {
public:
    static constexpr std::size_t kAnzahl = std::size_t(pv::fileio::detail::kProbeanzahl);

    Probenprotokoll() {
        EXPECT_EQ(pv::fileio::detail::Probetabelle().size(), kAnzahl);
        gefragt().clear();
        for (std::size_t i = 0; i < kAnzahl; ++i) ziele()[i] = pv::fileio::detail::Probeaufruf(i);
        Installieren(std::make_index_sequence<kAnzahl>{});
    }
    Probenprotokoll(const Probenprotokoll&) = delete;
    Probenprotokoll& operator=(const Probenprotokoll&) = delete;

    // Lets position `position` (from 1) answer with `aufruf` instead of its reader.
    void Ersetzen(int position, Leseraufruf aufruf) { ziele()[std::size_t(position - 1)] = aufruf; }
    // The positions asked so far, in order (from 1).
    const std::vector<int>& Gefragt() const { return gefragt(); }

private:
    static std::vector<int>& gefragt() {
        static std::vector<int> v;
        return v;
    }
    static std::array<Leseraufruf, kAnzahl>& ziele() {
        static std::array<Leseraufruf, kAnzahl> z{};
        return z;
    }
    template <std::size_t I>
    static Boolean Aufzeichnen(Leserkontext& k) {
        gefragt().push_back(int(I) + 1);
        return ziele()[I](k);
    }
    template <std::size_t... I>
    void Installieren(std::index_sequence<I...>) {
        (ersatz_.Probeposition(int(I) + 1, &Aufzeichnen<I>), ...);
    }

    pv::fileio::detail::Leserersatz ersatz_;
};

// Replaces the reader of one load code for the life of the object.
class Ladecodeersatz {
public:
    Ladecodeersatz(SInt16 ladecode, Leseraufruf aufruf) {
        const auto tabelle = pv::fileio::detail::Ladecodetabelle();
        EXPECT_TRUE(std::any_of(tabelle.begin(), tabelle.end(), [&](const auto& e) { return e.ladecode == ladecode; }))
            << "load code " << ladecode;
        ersatz_.Ladecode(ladecode, aufruf);
    }
    Ladecodeersatz(const Ladecodeersatz&) = delete;
    Ladecodeersatz& operator=(const Ladecodeersatz&) = delete;

private:
    pv::fileio::detail::Leserersatz ersatz_;
};

// The message numbers in console output written with "misc verbose console"
// on: ALRTOK's lines and the operating-system error lines.
inline std::vector<int> Nummern(const std::string& aus, const std::string& marke) {
    std::vector<int> n;
    for (std::size_t p = aus.find(marke); p != std::string::npos; p = aus.find(marke, p + 1))
        n.push_back(std::stoi(aus.substr(p + marke.size())));
    return n;
}

}  // namespace opentest
