// Pictures carried inside other documents: the image parts of MHT web
// archives, the PNG thumbnail of Paint.NET documents, and pictures found by
// their signature inside office documents, scrapbooks, web archives,
// multi-picture JPEG files and theme packs. The picture's bytes are handed
// to the ordinary readers as a view into the file's data (or a decoded
// copy); the caller's buffer is never changed.
#include <algorithm>
#include <string>
#include <cstring>
#include <string_view>
#include <vector>

#include "bridges/PrvFiles.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/UnixFormats.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "foundation/TempFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/prefs/PropertyList.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrmht = 1039;
constexpr SInt16 kStrdokumentbild = 1149;
constexpr SInt16 kStrdatbild = 1150;
constexpr SInt32 kPptmaxpositionen = 999;
constexpr SInt32 kPptsprung = 200;

// Decoded bytes in a Memory Manager block followed by zero bytes, as the
// readers are handed a file.
struct Eingebettetblock {
    Ptr block = nullptr;
    SInt32 laenge = 0;
    explicit Eingebettetblock(const std::vector<UInt8>& b) {
        block = NewPtrClear(Size(b.size()) + 8192);
        if (block && !b.empty()) std::memcpy(block, b.data(), b.size());
        laenge = SInt32(b.size());
    }
    ~Eingebettetblock() {
        if (block) DisposePtr(block);
    }
    Eingebettetblock(const Eingebettetblock&) = delete;
    Eingebettetblock& operator=(const Eingebettetblock&) = delete;
};

// Base64 text up to the end or the first terminator character; every other
// character outside the alphabet (line breaks, blanks) is skipped. A last
// lone character, which carries no byte, is dropped.
std::vector<UInt8> Eingebettetbase64(const UInt8* text, std::size_t laenge, std::string_view ende) {
    std::string zeichen;
    zeichen.reserve(laenge);
    for (std::size_t i = 0; i < laenge; ++i) {
        const char c = char(text[i]);
        if (ende.find(c) != std::string_view::npos) break;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/')
            zeichen += c;
    }
    if (zeichen.size() % 4 == 1) zeichen.pop_back();
    std::vector<UInt8> aus;
    if (!pv::prefs::Base64Decode(zeichen, aus)) aus.clear();
    return aus;
}

// Every position of `muster` in the data, each search going on after the last match.
std::vector<SInt32> Mhtfundstellen(const Str255& muster, const UInt8* d, SInt32 laenge) {
    std::vector<SInt32> stellen;
    SInt32 pos = 0;
    while (pos < laenge && Searchstr(muster, d, laenge, pos, laenge, false)) {
        stellen.push_back(pos);
        pos += SInt32(muster.length());
    }
    return stellen;
}

SInt32 Eingebettetseite(SInt32 anzahl, SInt32 modus, Seitenanforderung* seite) {
    return std::clamp(SeitenNummerHolen(anzahl, modus, seite), SInt32(0), anzahl - 1);
}

// The base64 body of the MIME part whose header holds `kopf`: after the
// header's blank line, up to the next boundary line.
std::vector<UInt8> Mimeteil(const UInt8* d, SInt32 laenge, SInt32 kopf) {
    const std::string_view text(reinterpret_cast<const char*>(d), std::size_t(laenge));
    std::size_t anfang = text.find("\n\r\n", std::size_t(kopf));
    std::size_t anfang2 = text.find("\n\n", std::size_t(kopf));
    anfang = std::min(anfang == std::string_view::npos ? text.size() : anfang + 3,
                      anfang2 == std::string_view::npos ? text.size() : anfang2 + 2);
    std::size_t ende = text.find("\n--", anfang);
    if (ende == std::string_view::npos) ende = text.size();
    return Eingebettetbase64(d + anfang, ende - anfang, "=");
}

Boolean Gifpngjpeglesen(Bildrec* bild, Ptr p, SInt32 l, const FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                        bool pngvorjpeg) {
    const Str255 name(datei.name);
    Ptr gif = p;
    if (Gifauspacken(bild, gif, l, name, modus, prozent, false, 0, 0)) return true;
    if (pngvorjpeg && Pngauspacken(bild, p, l, name, modus, prozent)) return true;
    if (Jfifauspacken(bild, p, l, datei, FourCC("JPEG"), true, true, 0, modus, prozent, false, 0, 0)) return true;
    return !pngvorjpeg && Pngauspacken(bild, p, l, name, modus, prozent);
}

// A PDF found inside a document is read from a file of its own in the
// temporary folder, which is removed afterwards.
Boolean Pdfausdokument(Bildrec* bild, const UInt8* d, SInt32 l, SInt32 modus, Prozentdialogrec* prozent) {
    if (l < 5 || std::memcmp(d, "%PDF", 4) != 0) return false;
    FSSpec temp{};
    if (Prvgettempspec(temp, Str255("PDF")) != noErr) return false;
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(temp, FourCC("????"), FourCC("????"), datei, false, modus)) return false;
    const bool geschrieben = Blockschreiben(datei, l, d, modus);
    if (!geschrieben) {
        pv::io::AbandonFile(datei);
        return false;
    }
    if (Dateischliessen(datei) != noErr) {
        PrvDeleteFile(temp);
        return false;
    }
    bool abgebrochen = false;
    const Boolean ok = Pdfauspacken(bild, nullptr, 0, temp, modus, prozent, nullptr, abgebrochen);
    PrvDeleteFile(temp);
    return ok;
}

bool Pptsignaturan(const UInt8* d, SInt32 rest) {
    static const UInt8 kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (rest >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return true;
    if (rest >= 4 && (std::memcmp(d, "%PDF", 4) == 0 || std::memcmp(d, "GIF8", 4) == 0 ||
                      std::memcmp(d, "MM\0*", 4) == 0))
        return true;
    return rest >= 8 && std::memcmp(d, kPng, 8) == 0;
}

// Where the segments of the JPEG at `i` end: the start of its scan data,
// which holds no picture signature. The thumbnails and previews in its
// EXIF, MPF or FlashPix segments are part of this picture, not pictures of
// the document. `i` itself when the segments cannot be walked.
SInt32 Pptjpegsegmenteende(const UInt8* d, SInt32 laenge, SInt32 i) {
    SInt64 pos = SInt64(i) + 2;
    while (pos + 4 <= laenge) {
        if (d[pos] != 0xFF) return i;
        const UInt8 marke = d[pos + 1];
        if (marke == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marke == 0xDA || marke == 0xD9) return SInt32(pos);
        if (marke == 0x01 || (marke >= 0xD0 && marke <= 0xD8)) return i;  // no segment stands here
        pos += 2 + (SInt64(d[pos + 2]) << 8 | d[pos + 3]);
    }
    return i;
}

// Where pictures begin: each signature found, the search going on 200 bytes
// after it (after the segments of a JPEG, when they lie further), at most
// 999 of them.
std::vector<SInt32> Pptbildpositionen(const UInt8* d, SInt32 laenge) {
    std::vector<SInt32> stellen;
    for (SInt32 i = 0; i < laenge && SInt32(stellen.size()) < kPptmaxpositionen;) {
        if (Pptsignaturan(d + i, laenge - i)) {
            stellen.push_back(i);
            const SInt32 weiter = d[i] == 0xFF ? Pptjpegsegmenteende(d, laenge, i) : i;
            i = std::max<SInt32>(i + kPptsprung, weiter);
        } else {
            ++i;
        }
    }
    return stellen;
}

}  // namespace

Boolean Mhtauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                     Seitenanforderung* seite) {
    if (!bild || !puffer || laenge <= 0) return false;
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    if (!(endung == "MHT")) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    std::vector<SInt32> teile = Mhtfundstellen(Str255("Content-Type: image/"), d, laenge);
    if (teile.empty()) teile = Mhtfundstellen(Str255("Content-Type: application/octet-stream"), d, laenge);
    if (teile.empty()) return false;
    const SInt32 anzahl = SInt32(teile.size());
    const SInt32 gewaehlt = Eingebettetseite(anzahl, modus, seite);
    const Eingebettetblock bytes(Mimeteil(d, laenge, teile[std::size_t(gewaehlt)]));
    if (!bytes.block || bytes.laenge <= 0) return false;
    if (!Gifpngjpeglesen(bild, bytes.block, bytes.laenge, datei, modus, prozent, false)) return false;
    Stringholen(kStrmht, bild->Formatname);
    bild->Formatcode = FourCC(".MHT");
    bild->Seitenanzahl = anzahl;
    bild->Seitenindex = gewaehlt;
    bild->Dateispec = datei;
    return true;
}

Boolean Pdn3auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                      Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 4) return false;
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    if (!(endung == "PDN") || std::memcmp(puffer, "PDN3", 4) != 0) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    SInt32 pos = 4;
    if (!Searchstr(Str255("<thumb png=\""), d, laenge, pos, laenge, false)) return false;
    pos += 12;
    const Eingebettetblock png(Eingebettetbase64(d + pos, std::size_t(laenge - pos), "\"="));
    if (!png.block || png.laenge < 3) return false;
    if (!Pngauspacken(bild, png.block, png.laenge, Str255(datei.name), modus, prozent)) return false;
    bild->Formatname = Str255("Preview of PDN");
    return true;
}

Boolean Pptauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 seitenmodus, SInt32 modus,
                     Seitenanforderung* seite, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge <= 0) return false;
    Str255 name(datei.name);
    if (name.length() >= 30) {
        HFSUniStr255 unicode;
        SInt32 vorhanden = 0;
        Str255 lang;
        if (PrvGetLongName(datei, unicode, vorhanden, lang.data) == noErr && vorhanden && lang.length() > 0)
            name = lang;
    }
    Str255 endung;
    Endunguppercaseholen(name, endung);
    static const char* const kEndungen[] = {"PPT", "PPS", "DAT", "ITC", "NCD",        "OPD",        "SHS",
                                            "DOC", "PNC", "CWK", "WEBARCHIVE", "MPO", "THEMEPACK"};
    if (std::none_of(std::begin(kEndungen), std::end(kEndungen), [&](const char* e) { return endung == e; }))
        return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    const std::vector<SInt32> stellen = Pptbildpositionen(d, laenge);
    if (stellen.empty()) return false;
    const SInt32 anzahl = SInt32(stellen.size());
    const SInt32 gewaehlt = Eingebettetseite(anzahl, seitenmodus, seite);
    // The picture is read where it lies: a view from its first byte to the
    // end of the data.
    const SInt32 ab = stellen[std::size_t(gewaehlt)];
    Ptr ansicht = puffer + ab;
    const SInt32 rest = laenge - ab;
    FSSpec tiffdatei = datei;
    bool abgebrochen = false;
    bool ok = Gifpngjpeglesen(bild, ansicht, rest, datei, modus, prozent, true);
    if (!ok) {
        Ptr tiff = ansicht;
        ok = Tiff_auspacken(bild, tiff, rest, tiffdatei, modus, prozent, false, 0, 0, nullptr, abgebrochen, nullptr);
    }
    if (!ok) ok = Pdfausdokument(bild, d + ab, rest, modus, prozent);
    if (!ok) return false;
    if (endung == "SHS") bild->Formatname = Str255("Scrapbook");
    else if (endung == "NCD") bild->Formatname = Str255("NCD");
    else if (endung == "CWK") bild->Formatname = Str255("AppleWorks");
    else if (endung == "ITC") bild->Formatname = Str255("ITC");
    else Stringholen(endung == "DAT" ? kStrdatbild : kStrdokumentbild, bild->Formatname);
    bild->Formatcode = FourCC("****");
    if (!(endung == "ITC")) {
        bild->Seitenanzahl = anzahl;
        bild->Seitenindex = gewaehlt;
        bild->Dateispec = datei;
    }
    return true;
}
