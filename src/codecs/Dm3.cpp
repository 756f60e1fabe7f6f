// DM3 files of electron microscopes: a tree of tag groups and data tags.
//
// Header (big-endian): version 3, length, data byte order (0 big-endian, 1
// little-endian), then the root group: sorted flag, open flag, tag count.
// A tag entry: kind (20 group, 21 data, 0 end), name length (2), name. A
// group holds sorted flag, open flag and count, then its tags; a data tag
// holds "%%%%", the number of type words, the type words and the value in
// the data byte order. The image reader finds the tags it needs by their
// encoded headers (the last occurrence of each counts: a file holds its
// thumbnail before the main image); the dump walks the tree.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bridges/PrvReaderHelpers.h"
#include "bridges/PrvText.h"
#include "codecs/DetectorCommon.h"
#include "codecs/DetectorImages.h"
#include "codecs/PVImage.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"

namespace {

using pv::bytes::ByteReader;

constexpr SInt32 kDm3Nicht = -1;
constexpr SInt32 kDm3Mindestlaenge = 102400;
constexpr SInt32 kDm3Speicher = -108;
constexpr UInt32 kDm3Textmax = 4096;  // longer arrays of code units are data

enum Dm3Typ : UInt32 {
    kS16 = 2, kS32 = 3, kU16 = 4, kU32 = 5, kF32 = 6, kF64 = 7, kBool = 8, kChar = 9, kOctet = 10,
    kStruct = 15, kString = 18, kArray = 20,
};

// Bytes of a simple element type; 0 for the others.
SInt32 Dm3Groesse(UInt32 typ) {
    switch (typ) {
        case kS16: case kU16: return 2;
        case kS32: case kU32: case kF32: return 4;
        case kF64: return 8;
        case kBool: case kChar: case kOctet: return 1;
        default: return 0;
    }
}

// One element of a simple type as a number, read in the file's order.
double Dm3Wert(ByteReader& r, UInt32 typ) {
    switch (typ) {
        case kS16: return r.s16();
        case kU16: return r.u16();
        case kS32: return r.s32();
        case kU32: return r.u32();
        case kF32: {
            const UInt32 bits = r.u32();
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        case kF64: return r.f64();
        case kBool: case kOctet: return r.u8();
        case kChar: return r.s8();
        default: return 0;
    }
}

// The position just past the last of the successive, non-overlapping
// occurrences of the pattern that end before the file's last byte; -1 when
// there is none.
SInt64 Dm3Letztes(const UInt8* data, SInt64 laenge, std::string_view muster) {
    const SInt64 n = SInt64(muster.size());
    SInt64 gefunden = -1;
    const UInt8* anfang = data;
    const UInt8* ende = data + std::max<SInt64>(laenge - 1, 0);  // matches end before the last byte
    const auto* m = reinterpret_cast<const UInt8*>(muster.data());
    for (const UInt8* p = anfang; ende - p >= n;) {
        const UInt8* t = std::search(p, ende, m, m + n);
        if (t == ende) break;
        gefunden = (t - anfang) + n;
        p = t + n;
    }
    return gefunden;
}

std::string Dm3Muster(UInt8 art, std::string_view name, bool prozente) {
    std::string s;
    s += char(art);
    s += char(0);
    s += char(name.size());
    s += name;
    if (prozente) s += "%%%%";
    return s;
}

// ---- The tag dump

struct Dm3Dump {
    ByteReader r;          // structure numbers big-endian; values by `little`
    bool little = false;
    std::ostringstream text;
    SInt32 tiefe = 0;
};

bool Dm3Tag(Dm3Dump& d, SInt32& ergebnis);

// Appends a UTF-16 code unit as UTF-8 (a lone surrogate becomes U+FFFD).
void Dm3Utf8(std::ostringstream& out, UInt32 c) {
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c < 0x80) {
        out << char(c);
    } else if (c < 0x800) {
        out << char(0xC0 | (c >> 6)) << char(0x80 | (c & 0x3F));
    } else {
        out << char(0xE0 | (c >> 12)) << char(0x80 | ((c >> 6) & 0x3F)) << char(0x80 | (c & 0x3F));
    }
}

// Reads one value of the element type; mode 0 skips it, 1 prints it with a
// line end, 2 with a ",", 3 with nothing after it. False when it does not
// fit or does not parse.
bool Dm3Wertdrucken(Dm3Dump& d, UInt32 typ, SInt32 modus) {
    ByteReader& r = d.r;
    if (typ == kStruct || typ == kArray) {
        // A nested entry: dumped as a tag entry of its own, to a depth.
        if (d.tiefe >= kDm3MaxDepth) return false;
        ++d.tiefe;
        SInt32 innen = 0;
        const bool ok = Dm3Tag(d, innen) && innen >= 0;
        --d.tiefe;
        return ok;
    }
    if (typ == kString) {
        if (modus) d.text << "Cstring kann nicht gelesen werden!";
    } else if (Dm3Groesse(typ) == 0) {
        if (modus) d.text << "Unbekannter Datentyp: " << typ << "\n";
        return true;
    } else {
        r.setLittleEndian(d.little);
        const double wert = Dm3Wert(r, typ);
        r.setLittleEndian(false);
        if (!r.ok()) return false;
        if (modus) {
            switch (typ) {
                case kBool: d.text << (wert != 0 ? "TRUE" : "FALSE"); break;
                case kChar: d.text << char(SInt8(wert)); break;
                case kF32: d.text << float(wert); break;
                case kF64: d.text << wert; break;
                default: d.text << SInt64(wert); break;
            }
        }
    }
    if (modus == 1) d.text << "\n";
    if (modus == 2) d.text << ",";
    return true;
}

// Skips `anzahl` elements of `groesse` bytes each (without a loop over
// them, so a huge count cannot stall the dump).
bool Dm3Ueberspringen(ByteReader& r, UInt64 anzahl, UInt64 groesse) {
    if (groesse == 0) return anzahl == 0;
    if (anzahl > r.remaining() / groesse) {
        r.fail();
        return false;
    }
    return r.skip(std::size_t(anzahl * groesse));
}

// One tag entry at the reader's position: true with `ergebnis` 1 after a
// group or data tag, 0 at an end byte, -1 for another kind byte; false when
// the entry runs past the data or does not parse.
bool Dm3Tag(Dm3Dump& d, SInt32& ergebnis) {
    ByteReader& r = d.r;
    const UInt8 art = r.u8();
    if (!r.ok()) return false;
    if (art == 0) {
        ergebnis = 0;
        return true;
    }
    if (art != 20 && art != 21) {
        ergebnis = -1;
        return true;
    }
    const UInt16 namenlaenge = r.u16be();
    const std::span<const UInt8> namebytes = r.view(namenlaenge);
    if (!r.ok()) return false;
    const std::string name(namebytes.begin(), namebytes.end());
    ergebnis = 1;
    if (art == 20) return r.skip(6);
    if (r.fourcc() != FourCC("%%%%")) return false;
    const UInt32 n = r.u32be();
    if (!r.ok() || n == 0 || n > r.remaining() / 4) return false;
    std::vector<UInt32> w(n);
    for (UInt32& x : w) x = r.u32be();
    if (!r.ok()) return false;
    auto wort = [&](std::size_t i) -> UInt32 { return i < w.size() ? w[i] : 0; };

    if (w[0] == kStruct) {
        // 15, 0, f, then f pairs of a name length and the field's type.
        const UInt32 felder = wort(2);
        if (felder > (n - 3) / 2) return false;
        d.text << name << ": ";
        for (UInt32 i = 0; i < felder; ++i)
            if (!Dm3Wertdrucken(d, wort(4 + 2 * i), i + 1 < felder ? 2 : 3)) return false;
        d.text << "\n";
        return true;
    }
    if (w[0] == kArray && wort(1) == kStruct) {
        // 20, 15, 0, f, the f pairs, the length: skipped.
        const UInt32 felder = wort(3);
        if (felder > (n - 5) / 2) return false;
        UInt64 groesse = 0;
        for (UInt32 i = 0; i < felder; ++i) {
            const SInt32 g = Dm3Groesse(wort(5 + 2 * i));
            if (g == 0) return false;
            groesse += UInt64(g);
        }
        return Dm3Ueberspringen(r, wort(4 + 2 * felder), groesse);
    }
    if (w[0] == kArray) {
        const UInt32 typ = wort(1), laenge = wort(2);
        if (n < 3) return false;
        if (typ == kU16 && name != "Data" && laenge <= kDm3Textmax) {
            // A text of UTF-16 code units (the samples of an unsigned 16-bit
            // image are no text).
            if (laenge > r.remaining() / 2) return false;
            d.text << name << ": \"";
            r.setLittleEndian(d.little);
            for (UInt32 i = 0; i < laenge; ++i) Dm3Utf8(d.text, r.u16());
            r.setLittleEndian(false);
            d.text << "\"\n";
            return r.ok();
        }
        const SInt32 g = Dm3Groesse(typ);
        if (g == 0) return false;
        return Dm3Ueberspringen(r, laenge, UInt64(g));
    }
    d.text << name << ": ";
    return Dm3Wertdrucken(d, w[0], 1);
}

char* Dm3Kopie(const std::string& s) {
    char* t = static_cast<char*>(std::malloc(s.size() + 1));
    if (!t) return nullptr;
    std::memcpy(t, s.data(), s.size());
    t[s.size()] = 0;
    return t;
}

// ---- Samples

struct Dm3Proben {
    const UInt8* daten = nullptr;
    SInt64 laenge = 0;     // file length
    SInt64 start = 0;      // first sample
    UInt32 typ = 0;        // element type (0: every sample counts as 0)
    SInt32 groesse = 0;
    bool little = true;

    // Sample i, or nothing when it lies (partly) past the end of the file.
    bool lesen(SInt64 i, double& wert) const {
        if (groesse == 0) {
            wert = 0;
            return true;
        }
        const SInt64 pos = start + i * groesse;
        if (pos < 0 || pos + groesse > laenge) return false;
        ByteReader r(daten + pos, std::size_t(groesse), little);
        wert = Dm3Wert(r, typ);
        return true;
    }
};

}  // namespace

char* DM3TagText(const UInt8* data, SInt32 length) {
    if (!data || length < 16) return nullptr;
    Dm3Dump d;
    d.r = ByteReader(data, std::size_t(length));
    if (d.r.u32be() != 3) {
        std::fputs("Die Datei ist nicht im DigitalMicrograph Format in Version 3 gespeichert!\n", stderr);
        return nullptr;
    }
    d.r.u32be();
    d.little = d.r.u32be() != 0;
    d.r.skip(2);
    d.r.u32be();
    if (!d.r.ok()) return nullptr;
    while (d.r.position() < std::size_t(length)) {
        SInt32 ergebnis = 0;
        if (!Dm3Tag(d, ergebnis) || ergebnis < 0) return nullptr;
        if (ergebnis == 0) {
            if (d.r.remaining() > 8) return nullptr;
            break;
        }
    }
    return Dm3Kopie(d.text.str());
}

char* DM3DumpFile(const char* path) {
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        std::fputs("Konnte Datei nicht öffnen!\n", stderr);
        return nullptr;
    }
    std::vector<UInt8> bytes;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long groesse = ok ? std::ftell(f) : -1;
    ok = ok && groesse >= 0 && groesse <= std::numeric_limits<SInt32>::max() && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        try {
            bytes.resize(std::size_t(groesse));
        } catch (...) {
            std::fprintf(stderr, "Es konnte kein %ld Byte großer Speicherblock reserviert werden!\n", groesse);
            ok = false;
        }
    }
    if (ok && std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fputs("Lesefehler!\n", stderr);
        ok = false;
    }
    std::fclose(f);
    return ok ? DM3TagText(bytes.data(), SInt32(bytes.size())) : nullptr;
}

SInt32 DM3ReadImage(const char* fileName, const UInt8* data, SInt32 length, PVImage*& image, bool silent,
                    void* dialogRecord) {
    image = nullptr;
    if (!data || length < kDm3Mindestlaenge || !pv::detector::HasExtension(fileName, "DM3")) return kDm3Nicht;
    const ByteReader datei(data, std::size_t(length));
    ByteReader kopf = datei;
    const UInt32 version = kopf.u32be(), gesamt = kopf.u32be(), ordnung = kopf.u32be();
    if (!kopf.ok() || version != 3 || gesamt > UInt32(length) || ordnung > 1) return kDm3Nicht;
    const bool little = ordnung == 1;

    const SInt64 pDaten = Dm3Letztes(data, length, Dm3Muster(21, "Data", true));
    const SInt64 pTiefe = Dm3Letztes(data, length, Dm3Muster(21, "PixelDepth", true));
    const SInt64 pTyp = Dm3Letztes(data, length, Dm3Muster(21, "DataType", true));
    const SInt64 pMasse = Dm3Letztes(data, length, Dm3Muster(20, "Dimensions", false));
    if (pDaten < 0 || pTiefe < 0 || pTyp < 0 || pMasse < 0) return kDm3Nicht;

    // Data: 3 type words (array, element type, length), then the samples.
    ByteReader d = datei.at(std::size_t(pDaten));
    const UInt32 n = d.u32be(), feld = d.u32be(), typ = d.u32be(), anzahl = d.u32be();
    if (!d.ok() || n != 3 || feld != kArray) return kDm3Nicht;
    // Dimensions: a group of two data tags whose values are width and height.
    ByteReader m = datei.at(std::size_t(pMasse));
    m.skip(2);
    const UInt32 zahl = m.u32be();
    m.skip(15);
    m.setLittleEndian(little);
    const SInt32 breite = m.s32();
    m.skip(15);
    const SInt32 hoehe = m.s32();
    if (!m.ok() || zahl != 2) return kDm3Nicht;
    if (breite < 1 || hoehe < 1 || breite > pv::graphics::kMaxImageSide || hoehe > pv::graphics::kMaxImageSide)
        return kDm3Nicht;
    if (pv::graphics::PictureTooLarge(breite, hoehe)) return kDm3Speicher;

    Dm3Proben proben;
    proben.daten = data;
    proben.laenge = length;
    proben.start = SInt64(d.position());
    proben.typ = typ;
    proben.groesse = Dm3Groesse(typ);
    proben.little = little;
    if (proben.groesse == 0) proben.typ = 0;
    (void)anzahl;

    const SInt32 status = pv::detector::StretchToGray(
        image, breite, hoehe, fileName, "DM3", [&proben](SInt64 i, double& wert) { return proben.lesen(i, wert); },
        silent ? pv::detector::DialogCopy::none : pv::detector::DialogCopy::float32, dialogRecord);
    if (status != 0) return status;
    if (char* text = DM3TagText(data, length)) {
        PVImageSetComment(image, text);
        std::free(text);
    }
    return 0;
}
