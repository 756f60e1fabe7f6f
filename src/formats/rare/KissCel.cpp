// KiSS cells (CEL) and their palette files (KCF).
//
// A cell: "KiSS", a mark (0x20 indexed, 0x21 32-bit), bits per pixel (4, 8
// or 32), width, height, x and y offset (little-endian 16-bit at 8 … 14),
// then from 32 the rows from the top without padding: 4-bit pixels high
// nibble first, 8-bit indexes, or 32-bit pixels stored blue, green, red,
// alpha. An indexed cell takes its colours from the last KCF file of its
// folder (in name order); without one, from the standard colour table of
// its depth. Index 0 is transparent.
//
// A palette file: "KiSS", 0x10, bits per colour (24: red, green, blue
// bytes; 12: two bytes, red and blue nibbles, then green), colour count
// (8), palette groups (10), colours from 32.
//
// The writer makes 4-bit cells of images up to 4 bits (1 and 2-bit pixels
// keep their index), 8-bit cells of indexed 8-bit images and 32-bit cells
// of the rest (16-bit components widened to 8 bits); with "save cel
// method" on, indexed images also get "<name>.KCF" beside the cell.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/rare/SmallFormatWriters.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrcelformat = 512;
constexpr SInt16 kStrcelschreiben = 700;
constexpr OSType kCelcodetyp = FourCC("CEL ");
constexpr OSType kKcfcodetyp = FourCC("KCF ");
constexpr OSType kCelcreator = FourCC("PXVN");
constexpr SInt16 kCelzeilenfehlen = 107;  // list 400: the file ends before its rows
constexpr std::uintmax_t kKcfgroesste = 1 << 20;

std::string Celgross(std::string t) {
    for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

// The colours of the last KCF file in the cell's folder; false without one.
bool Kcflesen(const FSSpec& datei, RGBColor* palette) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    std::error_code ec;
    const std::filesystem::path ordner = std::filesystem::path(pfad).parent_path();
    std::vector<std::string> namen;
    for (const auto& e : std::filesystem::directory_iterator(ordner, ec)) {
        if (!e.is_regular_file(ec)) continue;
        const std::string name = e.path().filename().string();
        const auto punkt = name.rfind('.');
        if (punkt != std::string::npos && Celgross(name.substr(punkt + 1)) == "KCF") namen.push_back(name);
    }
    if (namen.empty()) return false;
    std::sort(namen.begin(), namen.end());
    const std::filesystem::path kcf = ordner / namen.back();
    if (std::filesystem::file_size(kcf, ec) > kKcfgroesste || ec) return true;
    std::ifstream in(kcf, std::ios::binary);
    std::vector<UInt8> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 32 || std::memcmp(b.data(), "KiSS", 4) != 0) return true;
    const UInt8 bits = b[5];
    const std::size_t anzahl = std::min<std::size_t>(std::size_t(b[8]) | std::size_t(b[9]) << 8, 256);
    const std::size_t eintrag = bits == 12 ? 2 : 3;
    for (std::size_t i = 0; i < anzahl && 32 + (i + 1) * eintrag <= b.size(); ++i) {
        const UInt8* q = b.data() + 32 + i * eintrag;
        if (bits == 12)
            palette[i] = RGBColor{UInt16((q[0] >> 4) * 17 * 257), UInt16((q[1] & 15) * 17 * 257),
                                  UInt16((q[0] & 15) * 17 * 257)};
        else
            palette[i] = RGBColor{UInt16(q[0] * 257), UInt16(q[1] * 257), UInt16(q[2] * 257)};
    }
    return true;
}

// The standard colour table of the depth.
void Celsystempalette(RGBColor* palette, int bits) {
    CTabHandle t = GetCTable(SInt16(bits));
    if (!t) return;
    const int n = std::min<int>((**t).ctSize + 1, 1 << bits);
    for (int i = 0; i < n; ++i) palette[i] = (**t).ctTable[i].rgb;
    DisposeCTable(t);
}

}  // namespace

Boolean Celauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec*) {
    if (!bild || !puffer || laenge < 32) return false;
    const Str255 name(datei.name);
    Str255 endung;
    Endunguppercaseholen(name, endung);
    const auto* p = reinterpret_cast<const UInt8*>(puffer);
    if (!(endung == "CEL") || std::memcmp(p, "KiSS", 4) != 0) return false;
    const UInt8 bits = p[5];
    const SInt32 breite = SInt16(p[8] | p[9] << 8), hoehe = SInt16(p[10] | p[11] << 8);
    if (breite <= 0 || breite >= 2048 || hoehe <= 0 || hoehe >= 2048 || (bits != 4 && bits != 8 && bits != 32))
        return false;
    bild->Zellversatzx = SInt16(p[12] | p[13] << 8);
    bild->Zellversatzy = SInt16(p[14] | p[15] << 8);
    bild->Zellversatzgesetzt = true;
    if (bits != 32) {
        Celsystempalette(bild->Bildpalette, bits);
        Kcflesen(datei, bild->Bildpalette);
        bild->Transparenzindex = 0;
        bild->Transparenzfarbe = bild->Bildpalette[0];
        bild->Transparenzaktiv = true;
    }
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = bits;
    if (!Leerbildpuffermachen(bild, breite, hoehe, SInt16(bits), modus)) return false;
    GWorldPtr gw = bild->Bildgworld;
    const std::size_t zeile = bits == 4 ? (std::size_t(breite) + 1) / 2 : std::size_t(breite) * (bits / 8);
    const std::size_t n = std::size_t(laenge);
    bool vollstaendig = true;
    for (SInt32 y = 0; y < hoehe; ++y) {
        const std::size_t o = 32 + std::size_t(y) * zeile;
        if (o + zeile > n) {
            vollstaendig = false;
            break;
        }
        UInt8* z = Zeilenanfang(gw, y);
        if (bits != 32) {
            std::memcpy(z, p + o, zeile);
            continue;
        }
        for (SInt32 x = 0; x < breite; ++x) {
            const UInt8* q = p + o + 4 * std::size_t(x);
            UInt8* d = z + 4 * std::size_t(x);
            d[0] = q[3];
            d[1] = q[2];
            d[2] = q[1];
            d[3] = q[0];
        }
    }
    PrvUnlockGWorld(gw);
    Stringholen(kStrcelformat, bild->Formatname);
    bild->Formatcode = kCelcodetyp;
    if (bits == 32)
        Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
    if (!vollstaendig) ALRTOK(kCelzeilenfehlen, name, Str255(), modus);
    return true;
}

bool Cel_einpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                   Prozentdialogrec* prozent) {
    if (!bild || !quelle) return false;
    if (breite < 1 || hoehe < 1 || breite > 32767 || hoehe > 32767) {
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }
    Infotitelausgebennr(prozent, kStrcelschreiben);
    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    const int bits = tiefe <= 4 ? 4 : (tiefe <= 8 ? 8 : 32);
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, kCelcreator, kCelcodetyp, datei, false, modus)) return false;
    if (bild->Zellversatzgesetzt) {
        bild->Zellversatzx = SInt16(std::clamp<SInt32>(bild->Zellversatzx, 0, breite - 1));
        bild->Zellversatzy = SInt16(std::clamp<SInt32>(bild->Zellversatzy, 0, hoehe - 1));
    } else {
        bild->Zellversatzx = bild->Zellversatzy = 0;
    }
    std::vector<UInt8> kopf(32, 0);
    std::memcpy(kopf.data(), "KiSS", 4);
    kopf[4] = bits == 32 ? 0x21 : 0x20;
    kopf[5] = UInt8(bits);
    auto le16 = [&](std::size_t o, SInt32 w) {
        kopf[o] = UInt8(w);
        kopf[o + 1] = UInt8(w >> 8);
    };
    le16(8, breite);
    le16(10, hoehe);
    le16(12, bild->Zellversatzx);
    le16(14, bild->Zellversatzy);
    bool ok = Blockschreiben(datei, 32, kopf.data(), modus);
    const std::size_t zeilenlaenge = bits == 4 ? (std::size_t(breite) + 1) / 2 : std::size_t(breite) * (bits / 8);
    std::vector<UInt8> zeile(zeilenlaenge);
    {
        pv::bridges::GWorldLock sperre(quelle);
        for (SInt32 y = 0; ok && y < hoehe; ++y) {
            const UInt8* q = Zeilenanfang(quelle, y);
            std::fill(zeile.begin(), zeile.end(), 0);
            for (SInt32 x = 0; x < breite; ++x) {
                if (tiefe <= 4) {
                    const int schieben = tiefe == 4 ? (x & 1 ? 0 : 4) : 0;
                    UInt32 wert = 0;
                    if (tiefe == 1) wert = (q[x >> 3] >> (7 - (x & 7))) & 1;
                    else if (tiefe == 2) wert = (q[x >> 2] >> (6 - 2 * (x & 3))) & 3;
                    else wert = (q[x >> 1] >> schieben) & 15;
                    zeile[std::size_t(x) / 2] |= UInt8(wert << (x & 1 ? 0 : 4));
                } else if (tiefe == 8) {
                    zeile[std::size_t(x)] = q[x];
                } else if (tiefe == 16) {
                    const UInt32 w = UInt32(q[2 * x]) << 8 | q[2 * x + 1];
                    auto acht = [](UInt32 c) { return UInt8((c << 3) | (c >> 2)); };
                    UInt8* z = zeile.data() + 4 * std::size_t(x);
                    z[0] = acht(w & 31), z[1] = acht((w >> 5) & 31), z[2] = acht((w >> 10) & 31), z[3] = 0;
                } else {
                    const UInt8* s = q + 4 * std::size_t(x);
                    UInt8* z = zeile.data() + 4 * std::size_t(x);
                    z[0] = s[3], z[1] = s[2], z[2] = s[1], z[3] = s[0];
                }
            }
            ok = Blockschreiben(datei, SInt32(zeile.size()), zeile.data(), modus);
            bool stopp = false;
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, stopp);
            if (stopp) ok = false;
        }
    }
    if (ok)
        ok = Dateischliessen(datei) == noErr;
    else
        pv::io::AbandonFile(datei);
    // The second choice of the method dialog asks for the palette file.
    if (!ok || tiefe > 8 || pv::prefs::Settings().Savecelmethod != 2) return ok;
    // The palette file beside the cell.
    std::string name = Str255(ziel.name).str();
    const auto punkt = name.rfind('.');
    if (punkt != std::string::npos && punkt > 0) name.resize(punkt);
    name = name.substr(0, 59) + ".KCF";
    FSSpec kcf = ziel;
    kcf.name = Str63(name);
    const std::size_t farben = std::size_t(1) << tiefe;
    std::vector<UInt8> palette(32, 0);
    std::memcpy(palette.data(), "KiSS", 4);
    palette[4] = 0x10;
    palette[5] = 24;
    palette[8] = UInt8(farben);
    palette[9] = UInt8(farben >> 8);
    palette[10] = 1;
    for (std::size_t i = 0; i < farben; ++i) {
        const RGBColor& c = bild->Bildpalette[i];
        palette.insert(palette.end(), {UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8)});
    }
    if (!Dateianlegenundoeffnen(kcf, kCelcreator, kKcfcodetyp, datei, false, modus)) return false;
    ok = Blockschreiben(datei, SInt32(palette.size()), palette.data(), modus);
    if (ok)
        ok = Dateischliessen(datei) == noErr;
    else
        pv::io::AbandonFile(datei);
    return ok;
}
