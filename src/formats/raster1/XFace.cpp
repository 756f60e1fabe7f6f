// X-Face faces (48 x 48 black-and-white, coded as printable characters for
// mail and news headers): read from an "X-Face:" header near the start of a
// text file, written as a text file and copied to the clipboard. The coding
// itself is the compface library's; it keeps its work in globals, so every
// call into it holds one lock.
//
// Also here: the path of an image's file copied to the clipboard as text.
#include "formats/raster1/XFace.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/PcMacFormats.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "records/Bildrec.h"

// The compface library's two entries (C linkage): the buffer holds the
// input, NUL-terminated, and receives the output; 0 on success.
extern "C" {
int compface(char* fbuf);
int uncompface(char* fbuf);
}

namespace pv::xface {

constexpr SInt16 kStrxface = 629;
constexpr SInt16 kNotexface = 6;
constexpr SInt32 kSeite = 48;
constexpr SInt32 kSuchgrenze = 4096;
// Room for the library's output of either direction (a face as text is
// about 1,100 bytes, the code under 800).
constexpr std::size_t kArbeitsblock = 10240;

std::mutex& Bibliothekssperre() {
    static std::mutex sperre;
    return sperre;
}

// Decodes the code into 48 x 48 bytes (non-zero black); the library's status.
int Entschluesseln(std::string_view code, std::vector<UInt8>& gesicht) {
    std::vector<char> block(std::max(kArbeitsblock, code.size() + 1), 0);
    std::memcpy(block.data(), code.data(), code.size());
    int status = 0;
    {
        std::lock_guard<std::mutex> sperre(Bibliothekssperre());
        status = uncompface(block.data());
    }
    if (status != 0) return status;
    // The face comes back as 144 sixteen-bit words "0xHHHH", three per row,
    // the leftmost pixel in the highest bit.
    gesicht.assign(std::size_t(kSeite * kSeite), 0);
    std::size_t wort = 0;
    for (std::size_t i = 0; block[i] && wort < 144; ++i) {
        if (block[i] != '0' || (block[i + 1] != 'x' && block[i + 1] != 'X')) continue;
        i += 2;
        UInt32 v = 0;
        int ziffern = 0;
        for (; ziffern < 4 && block[i]; ++i, ++ziffern) {
            const char c = block[i];
            const int z = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                       : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (z < 0) break;
            v = v * 16 + UInt32(z);
        }
        for (int b = 0; b < 16; ++b) gesicht[wort * 16 + std::size_t(b)] = UInt8((v >> (15 - b)) & 1);
        ++wort;
        --i;
    }
    return wort == 144 ? 0 : -1;
}

// Codes 48 x 48 bytes (non-zero black); the library's status.
int Verschluesseln(const std::vector<UInt8>& gesicht, std::string& code) {
    std::string text;
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (SInt32 y = 0; y < kSeite; ++y) {
        for (SInt32 w = 0; w < 3; ++w) {
            UInt32 v = 0;
            for (SInt32 b = 0; b < 16; ++b) v = (v << 1) | (gesicht[std::size_t(y * kSeite + w * 16 + b)] ? 1 : 0);
            text += "0x";
            for (int s = 12; s >= 0; s -= 4) text += kHex[(v >> s) & 15];
            text += ',';
        }
        text += '\n';
    }
    std::vector<char> block(kArbeitsblock, 0);
    std::memcpy(block.data(), text.data(), text.size());
    int status = 0;
    {
        std::lock_guard<std::mutex> sperre(Bibliothekssperre());
        status = compface(block.data());
    }
    if (status == 0) code.assign(block.data(), strnlen(block.data(), block.size()));
    return status;
}

// The header's code: from `ab` to the end of the header, that is up to the
// first line end that no continuation line (one starting with a blank or a
// tab) follows.
std::string_view Kopfzeileninhalt(const char* d, SInt32 laenge, SInt32 ab) {
    SInt32 ende = ab;
    while (ende < laenge) {
        if (d[ende] == 13 || d[ende] == 10) {
            SInt32 weiter = ende + 1;
            if (d[ende] == 13 && weiter < laenge && d[weiter] == 10) ++weiter;
            if (weiter >= laenge || (d[weiter] != ' ' && d[weiter] != '\t')) break;
            ende = weiter;
            continue;
        }
        ++ende;
    }
    return {d + ab, std::size_t(ende - ab)};
}

}  // namespace pv::xface

Boolean Xfaceauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool probe, Str255& dateiname, SInt32 modus,
                       Prozentdialogrec* prozent) {
    using namespace pv::xface;
    (void)probe, (void)prozent;
    if (!bild || !puffer || laenge < 7) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    SInt32 pos = 0;
    bool gefunden = false;
    for (; pos + 7 <= laenge && pos <= kSuchgrenze; ++pos) {
        if (d[pos] < 9 || d[pos] >= 128) return false;
        if (std::memcmp(d + pos, "X-Face:", 7) == 0) {
            gefunden = true;
            break;
        }
    }
    std::string_view code;
    if (gefunden) {
        pos += 7;
        while (pos < laenge && d[pos] == ' ') ++pos;
        code = Kopfzeileninhalt(puffer, laenge, pos);
    } else {
        // A file of the code alone, as this program's writer, compface and
        // other encoders write it: taken by its extension, when it is text.
        Str255 endung;
        Endunguppercaseholen(dateiname, endung);
        if (!(endung == "XFACE")) return false;
        SInt32 ende = laenge;
        while (ende > 0 && d[ende - 1] == 0) --ende;  // some encoders end the text with a NUL byte
        for (SInt32 i = 0; i < ende; ++i)
            if (d[i] < 9 || d[i] >= 128) return false;
        pos = 0;
        while (pos < ende && (d[pos] == ' ' || d[pos] == '\t' || d[pos] == '\r' || d[pos] == '\n')) ++pos;
        if (pos >= ende) return false;
        code = std::string_view(puffer + pos, std::size_t(ende - pos));
    }
    Zaehler_starten(bild);
    std::vector<UInt8> gesicht;
    if (const int status = Entschluesseln(code, gesicht); status != 0) {
        Systemalrtausfuehren(SInt16(status), dateiname, modus);
        Zaehler_stoppen(bild);
        return false;
    }
    bild->Bildbreite = bild->Bildhoehe = kSeite;
    bild->Bildtiefe = 1;
    Rgb8bitsetzen(bild->Bildpalette[0], 255, 255, 255);
    Rgb8bitsetzen(bild->Bildpalette[1], 0, 0, 0);
    if (!pv::raster::Bildpufferanlegen(bild, dateiname, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    for (SInt32 y = 0; y < kSeite; ++y) {
        UInt8* zeile = Zeilenanfang(bild->Bildgworld, y);
        for (SInt32 x = 0; x < kSeite; ++x)
            if (gesicht[std::size_t(y * kSeite + x)]) zeile[x >> 3] |= UInt8(0x80 >> (x & 7));
    }
    return pv::pcmac::Lesenfertig(bild, kStrxface, FourCC("TEXT"));
}

bool Xfacetexterzeugen(GWorldPtr quelle, std::string& text, bool warnen, const Str255& dateiname, SInt32 modus) {
    using namespace pv::xface;
    text.clear();
    if (!quelle) return false;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(quelle, &breite, &hoehe);
    if (warnen && (PrvGetPixelDepth(quelle) != 1 || breite != kSeite || hoehe != kSeite))
        pv::services::Notealrtausfuehren(kNotexface, dateiname.data, modus);
    GWorldPtr temp = nullptr;
    bool unveraendert = false;
    Tempbilderzeugen(quelle, kSeite, kSeite, 1, temp, unveraendert);
    if (!temp && !unveraendert) return false;
    GWorldPtr seite = temp ? temp : quelle;
    // A set bit is black in the system table; a table with white at entry 1
    // means the opposite.
    const bool gesetztistweiss = pv::pcmac::Bit1istweiss(seite);
    std::vector<UInt8> gesicht(std::size_t(kSeite * kSeite), 0);
    {
        pv::bridges::GWorldLock sperre(seite);
        for (SInt32 y = 0; y < kSeite; ++y) {
            const UInt8* zeile = Zeilenanfang(seite, y);
            for (SInt32 x = 0; x < kSeite; ++x) {
                const bool gesetzt = (zeile[x >> 3] >> (7 - (x & 7))) & 1;
                gesicht[std::size_t(y * kSeite + x)] = gesetzt != gesetztistweiss ? 1 : 0;
            }
        }
    }
    Tempbildfreigeben(temp);
    const int status = Verschluesseln(gesicht, text);
    if (status != 0) {
        Systemalrtausfuehren(SInt16(status), Str255("X-Face-Encoder"), modus);
        text.clear();
        return false;
    }
    return true;
}

Boolean Xfaceeinpacken(GWorldPtr quelle, const FSSpec& ziel, SInt32 modus) {
    using namespace pv::xface;
    std::string text;
    if (!Xfacetexterzeugen(quelle, text, true, Str255(ziel.name), modus)) return false;
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("TEXT"), datei, false, modus)) return false;
    const bool ok = Blockschreiben(datei, SInt32(text.size()), text.data(), modus);
    return pv::raster::Dateiabschliessen(datei, ok, ziel, modus);
}

void Copyasxface(Bildrec* bild) {
    using namespace pv::xface;
    if (!bild || !bild->Bildgworld) return;
    GWorldPtr puffer = nullptr, alpha = nullptr;
    SInt32 breite = 0, hoehe = 0, bytes = 0;
    bool ausauswahl = false, kopie = false;
    Aktdatensetzen(bild, puffer, alpha, breite, hoehe, bytes, true, ausauswahl, kopie);
    std::string text;
    if (puffer && Xfacetexterzeugen(puffer, text, false, Str255(), 0)) {
        Prvzeroscrap();
        Prvputscrap(SInt32(text.size()), FourCC("TEXT"), text.data());
    }
    Aktdatenfreigeben(bild, puffer, alpha, ausauswahl, kopie, false);
}

namespace pv::xface {

// The colon-separated path of the volume's style: the volume's name, then
// each folder and the file, a ":" inside a name shown as "/".
std::string Hfspfad(const std::string& posix) {
    std::string hfs = kPVVolumeName;
    std::size_t i = 0;
    while (i < posix.size()) {
        while (i < posix.size() && posix[i] == '/') ++i;
        if (i >= posix.size()) break;
        const std::size_t ende = posix.find('/', i);
        std::string name = posix.substr(i, ende == std::string::npos ? std::string::npos : ende - i);
        std::replace(name.begin(), name.end(), ':', '/');
        hfs += ':';
        hfs += name;
        i = ende == std::string::npos ? posix.size() : ende;
    }
    return hfs;
}

}  // namespace pv::xface

void Copypath(Bildrec* bild, bool hfs) {
    using namespace pv::xface;
    if (!bild || !bild->Dateivorhanden) return;
    std::string pfad;
    if (pv::files::SpecToPath(bild->Dateispec, pfad) != noErr) return;
    if (hfs) pfad = Hfspfad(pfad);
    const std::u16string u16 = pv::text::Utf8ToUtf16(pfad);
    // Mac Roman for the 8-bit text, so that letters beyond ASCII stay the
    // same letters.
    const std::string roman = pv::text::Utf8ToMacRoman(pfad);
    Prvzeroscrap();
    Prvputscrap(SInt32(u16.size() * 2), FourCC("utxt"), u16.data());
    Prvputscrap(SInt32(roman.size()), FourCC("TEXT"), roman.data());
}
