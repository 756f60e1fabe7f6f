/*
 * Decides whether a file counts as camera raw, either by looking its extension up in a fixed table
 * or by a four-byte signature at the start of its data. A "TIF" extension is first replaced by
 * "DCS" or "CRW" when the leading bytes name certain cameras, so that the table lookup then
 * succeeds. The functions share no state and only read the bytes handed to them.
 */
#include "formats/tiffjpeg/CameraRawRecognition.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/bytes/ByteReader.h"

namespace {

// In the order the application has always compared them.
constexpr std::array<std::string_view, 23> kRawendungen = {
    "RAF", "CRW", "MRW", "X3F", "DCS", "ORF", "RDC", "NEF", "SRF", "RAW", "DCR", "PEF",
    "CR2", "DNG", "KDC", "FFF", "SR2", "ARW", "MOS", "RW2", "RWL", "NRW", "MDC"};

constexpr std::size_t kTarnungmindestlaenge = 102400;


// Whether `muster` lies in the data starting at `von` or later and ending
// before `grenze`.
bool Gefunden(const pv::bytes::ByteReader& r, std::size_t von, std::size_t grenze, std::string_view muster) {
    grenze = std::min(grenze, r.size());
    // The first test keeps the subtraction after it from wrapping below zero: with 120 bytes of
    // data, a search from 150 to 300 has `grenze` cut to 120 and stops here.
    if (grenze <= von || grenze - von < muster.size()) return false;
    const std::span<const UInt8> fenster = r.slice(von, grenze - von).span();
    const auto* anfang = reinterpret_cast<const char*>(fenster.data());
    return std::string_view(anfang, fenster.size()).find(muster) != std::string_view::npos;
}

}  // namespace

bool Extensionindicatesadcrawfile(const Str255& endung) {
    const std::string_view e = endung.view();
    return std::find(kRawendungen.begin(), kRawendungen.end(), e) != kRawendungen.end();
}

namespace pv::cameraraw {

bool Quicktakesignatur(const UInt8* daten, std::size_t laenge) {
    pv::bytes::ByteReader r(daten, laenge);
    const std::span<const UInt8> kopf = r.view(4);
    if (!r.ok()) return false;
    return std::memcmp(kopf.data(), "qktk", 4) == 0 || std::memcmp(kopf.data(), "qktn", 4) == 0;
}

Str255 Rawendung(const Str255& endung, const UInt8* daten, std::size_t laenge) {
    if (endung.view() != "TIF" || laenge <= kTarnungmindestlaenge) return endung;
    const pv::bytes::ByteReader r(daten, laenge);
    Str255 ergebnis = endung;
    if (Gefunden(r, 0, 256, "KODAK           DCS")) ergebnis = Str255("DCS");
    if (Gefunden(r, 0, 256, "This image file was created by a Kodak DCS")) ergebnis = Str255("DCS");
    // The 12 characters must lie wholly inside the window, so they can start at 150 at the
    // earliest and at 288 at the latest.
    if (Gefunden(r, 150, 300, "Canon EOS-1D")) ergebnis = Str255("CRW");
    return ergebnis;
}

bool Rawdateierkannt(const Str255& endung, const UInt8* daten, std::size_t laenge) {
    return Extensionindicatesadcrawfile(Rawendung(endung, daten, laenge)) || Quicktakesignatur(daten, laenge);
}

}  // namespace pv::cameraraw
