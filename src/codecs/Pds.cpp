// Uncompressed 8-bit images of the Planetary Data System: an attached text
// label of KEY = VALUE lines ending with an END line, then the image
// records. The label's lines are read as views into the file (no line
// length limit); only the keys the image needs are kept. Images of the MOC
// encoding are a chain of fragments whose uncompressed ones hold rows.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "bridges/PrvGWorld.h"
#include "codecs/PlanetaryImages.h"
#include "platform/graphics/ImageFiles.h"

namespace {

constexpr SInt32 kPdsErsterzeilemax = 255;
constexpr SInt64 kPdsMockopf = 62;

bool PdsLeer(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The line from `pos`: its text and the position after its line end (LF,
// CR, or two of them counting as one).
std::string_view PdsZeile(std::string_view text, std::size_t& pos) {
    const std::size_t anfang = pos;
    std::size_t ende = text.find_first_of("\r\n", pos);
    if (ende == std::string_view::npos) {
        pos = text.size();
        return text.substr(anfang);
    }
    pos = ende + 1;
    if (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
    return text.substr(anfang, ende - anfang);
}

// The next word (a run of non-blank characters) from `pos`.
std::string_view PdsWort(std::string_view zeile, std::size_t& pos) {
    while (pos < zeile.size() && PdsLeer(zeile[pos])) ++pos;
    const std::size_t anfang = pos;
    while (pos < zeile.size() && !PdsLeer(zeile[pos])) ++pos;
    return zeile.substr(anfang, pos - anfang);
}

// A decimal number as "%ld" reads it; 0 when the word has no leading digits.
SInt64 PdsZahl(std::string_view wort) {
    char puffer[32];
    const std::size_t n = std::min(wort.size(), sizeof puffer - 1);
    std::memcpy(puffer, wort.data(), n);
    puffer[n] = 0;
    const long long v = std::strtoll(puffer, nullptr, 10);
    return std::clamp<long long>(v, -(SInt64(1) << 40), SInt64(1) << 40);
}

struct PdsEtikett {
    SInt64 satzbytes = 0, saetze = 0, bild = 0, zeilen = 0, proben = 0, vorn = 0, hinten = 0, bits = 0;
    bool bildinbytes = false;  // ^IMAGE given as a byte position ("<BYTES>")
    bool moc = false;
    SInt64 laenge = 0;         // the label with its END line
};

bool PdsKennung(std::string_view text) {
    if (text.substr(0, 12) == "PDS_VERSION_") return true;
    std::size_t pos = 0;
    const std::string_view erste = PdsZeile(text, pos);
    if (erste.size() > kPdsErsterzeilemax) return false;
    const std::string_view zweite = text.substr(pos);
    return zweite.substr(0, 12) == "PDS_VERSION_" || zweite.substr(0, 2) == "/*";
}

void PdsLesen(std::string_view text, PdsEtikett& e) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::string_view zeile = PdsZeile(text, pos);
        std::size_t p = 0;
        const std::string_view wort = PdsWort(zeile, p);
        if (wort == "END") {
            e.laenge = SInt64(pos);
            return;
        }
        // "KEY = VALUE", with or without blanks around the equals sign (the
        // label language allows both; "LINES=50" is the key LINES).
        const std::size_t gleich = wort.find('=');
        const std::string_view schluessel = wort.substr(0, gleich);
        if (gleich != std::string_view::npos) p -= wort.size() - gleich;
        while (p < zeile.size() && PdsLeer(zeile[p])) ++p;
        if (p >= zeile.size() || zeile[p] != '=') continue;
        ++p;
        const std::string_view wert = PdsWort(zeile, p);
        if (wert.empty()) continue;
        if (schluessel == "RECORD_BYTES") e.satzbytes = PdsZahl(wert);
        else if (schluessel == "FILE_RECORDS") e.saetze = PdsZahl(wert);
        else if (schluessel == "^IMAGE") {
            e.bild = PdsZahl(wert);
            e.bildinbytes = PdsWort(zeile, p) == "<BYTES>";
        } else if (schluessel == "LINES") e.zeilen = PdsZahl(wert);
        else if (schluessel == "LINE_SAMPLES") e.proben = PdsZahl(wert);
        else if (schluessel == "LINE_PREFIX_BYTES") e.vorn = PdsZahl(wert);
        else if (schluessel == "LINE_SUFFIX_BYTES") e.hinten = PdsZahl(wert);
        else if (schluessel == "SAMPLE_BITS") e.bits = PdsZahl(wert);
        else if (schluessel == "ENCODING_TYPE") e.moc = wert.substr(0, 4) == "\"MOC";
    }
}

}  // namespace

void PdsReadMocFragments(const UInt8* data, SInt64 start, SInt64 length, UInt8* base, SInt32 rowBytes, SInt32 width,
                         SInt32* rows) {
    if (!data || !base || !rows || start < 0 || width <= 0) return;
    const SInt32 hoehe = *rows;
    SInt32 kopiert = 0;
    SInt64 pos = start;
    while (pos < length) {
        if (pos + kPdsMockopf > length) break;  // no whole header left: the end
        const UInt8* f = data + pos;
        const UInt32 kennung = UInt32(f[40]) | UInt32(f[41]) << 8;
        const SInt64 fragmentbreite = SInt64(f[43]) * 16;
        if (kennung == 0 || fragmentbreite == 0) return;  // the label's height stays
        const UInt8 flaggen = f[44];
        const SInt64 datenlaenge = SInt64(f[58]) | SInt64(f[59]) << 8 | SInt64(f[60]) << 16 | SInt64(f[61]) << 24;
        if ((flaggen & 0x0F) == 0) {
            const SInt64 zeilen = datenlaenge / fragmentbreite;
            const SInt64 breite = std::min<SInt64>({fragmentbreite, width, rowBytes});
            for (SInt64 z = 0; z < zeilen && kopiert < hoehe; ++z) {
                const SInt64 quelle = pos + kPdsMockopf + z * fragmentbreite;
                if (quelle + breite > length) break;  // the rest of the fragment is missing
                std::memcpy(base + std::ptrdiff_t(rowBytes) * kopiert, data + quelle, std::size_t(breite));
                ++kopiert;
            }
        }
        pos += 63 + datenlaenge;
    }
    *rows = kopiert;
}

SInt32 PdsReadImage(const UInt8* data, SInt32 length, SInt32* width, SInt32* height, SInt32* depth, GWorldPtr* gw,
                    CTabHandle* ctab, RGBColor* palette, SInt32* labelLength) {
    if (width) *width = 0;
    if (height) *height = 0;
    if (depth) *depth = 0;
    if (gw) *gw = nullptr;
    if (ctab) *ctab = nullptr;
    if (!data || length <= 0 || !gw || !ctab || !palette) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), std::size_t(length));
    if (!PdsKennung(text)) return 0;
    PdsEtikett e;
    PdsLesen(text, e);
    if (e.laenge > 0 && labelLength) *labelLength = SInt32(e.laenge);

    SInt64 start;
    if (e.bildinbytes) {
        start = e.bild - 1;
        if (e.bild < 2) return 0;
    } else {
        if (e.bild < 2 || e.bild >= e.saetze || e.satzbytes <= 0) return 0;
        start = (e.bild - 1) * e.satzbytes;
    }
    if (start >= length) return 0;
    if (e.zeilen <= 0 || e.proben <= 0 || e.bits != 8 || e.vorn < 0 || e.hinten < 0) return 0;
    if (e.zeilen > pv::graphics::kMaxImageSide || e.proben > pv::graphics::kMaxImageSide ||
        e.zeilen * e.proben > pv::graphics::MaxImagePixels())
        return 0;
    const SInt32 breite = SInt32(e.proben);
    SInt32 hoehe = SInt32(e.zeilen);

    for (SInt32 i = 0; i < 256; ++i) palette[i].red = palette[i].green = palette[i].blue = UInt16(i * 257);
    if (PrvNewCTab(palette, ctab, 8) != 0) return 0;
    if (PrvNewGWorld(gw, breite, hoehe, 8, *ctab) != 0 || !*gw) {
        PrvDisposeCTab(ctab);
        *gw = nullptr;
        return 0;
    }
    PrvLockGWorld(*gw);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(*gw));
    const SInt32 zeilenabstand = PrvGetRowBytes(*gw);
    if (e.moc) {
        for (SInt32 y = 0; y < hoehe; ++y) std::memset(basis + std::ptrdiff_t(zeilenabstand) * y, 0, std::size_t(breite));
        SInt32 zeilen = hoehe;
        PdsReadMocFragments(data, start, length, basis, zeilenabstand, breite, &zeilen);
        if (zeilen <= 0) {
            // No uncompressed row: nothing to show.
            PrvUnlockGWorld(*gw);
            PrvDisposeGWorld(gw);
            PrvDisposeCTab(ctab);
            return 0;
        }
        if (zeilen < hoehe) {
            // A buffer of the rows there are.
            GWorldPtr kurz = nullptr;
            if (PrvNewGWorld(&kurz, breite, zeilen, 8, *ctab) != 0 || !kurz) {
                PrvUnlockGWorld(*gw);
                PrvDisposeGWorld(gw);
                PrvDisposeCTab(ctab);
                return 0;
            }
            PrvLockGWorld(kurz);
            auto* ziel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(kurz));
            const SInt32 zielabstand = PrvGetRowBytes(kurz);
            for (SInt32 y = 0; y < zeilen; ++y)
                std::memcpy(ziel + std::ptrdiff_t(zielabstand) * y, basis + std::ptrdiff_t(zeilenabstand) * y,
                            std::size_t(breite));
            PrvUnlockGWorld(*gw);
            PrvDisposeGWorld(gw);
            *gw = kurz;
            hoehe = zeilen;
        }
    } else {
        const SInt64 schritt = e.vorn + e.proben + e.hinten;
        for (SInt32 y = 0; y < hoehe; ++y) {
            UInt8* z = basis + std::ptrdiff_t(zeilenabstand) * y;
            const SInt64 quelle = start + SInt64(y) * schritt + e.vorn;
            const SInt64 da = std::clamp<SInt64>(length - quelle, 0, breite);
            if (da > 0) std::memcpy(z, data + quelle, std::size_t(da));
            if (da < breite) std::memset(z + da, 0, std::size_t(breite - da));
        }
    }
    PrvUnlockGWorld(*gw);
    if (width) *width = breite;
    if (height) *height = hoehe;
    if (depth) *depth = 8;
    return 1;
}
