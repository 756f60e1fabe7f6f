// Psion PIC pictures and Symbian/Psion multi-bitmap (MBM) files.
//
// PIC (little-endian): "PIC", 220, a two-byte version, the number of bitmaps
// n, n descriptors of 12 bytes (CRC, width, height, size in bytes, offset),
// then the bitmaps one after the other. A bitmap row is the width raised to
// a multiple of 16 pixels at one bit per pixel, the leftmost pixel in the
// lowest bit, a set bit dark. Two bitmaps of the same size are the black
// and the grey plane of a four-level grey picture.
//
// MBM (little-endian 32-bit numbers): UIDs 0x10000037, 0x10000042, 0, a UID
// checksum, the offset of the trailer (number of bitmaps, one offset each).
// A bitmap: total length, header length (40), width, height, width and
// height in twips, bits per pixel, colour flag, palette size, compression;
// the palette (red, green, blue bytes); the pixel data. Rows are padded to
// 32 bits; 24-bit rows hold blue, green, red for a width raised to a
// multiple of 4 pixels (the unit of the 24-bit run-length compression), and
// 16-bit pixels are 5-6-5 with red in the top bits.
//
// The readers never write into the input: bytes are put into pixel order as
// they are copied into the pixel buffer.

#include "formats/core/Psion.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "foundation/UpperCalls.h"
#include "foundation/WholePicture.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Notealrtausfuehren;

namespace {

constexpr SInt16 kStrpsionlesen = 459;      // progress title, reading
constexpr SInt16 kStrpsionformat = 460;     // format name
constexpr SInt16 kStrpsionschreiben = 461;  // progress title, writing
constexpr SInt16 kStrmbmschreiben = 594;
constexpr SInt16 kStrmbmlesen = 601;
constexpr SInt16 kMeldungmbmbeschaedigt = 122;  // list 400: damaged, only what could be read is shown
constexpr SInt16 kStrmbmformat = 602;
constexpr SInt16 kNotizmbmfarbe = 4;  // list 401: a colour or deep MBM bitmap
constexpr OSType kPsioncodetyp = FourCC("PSIO");
constexpr OSType kMbmcodetyp = FourCC("MBM ");
constexpr OSType kEigenercreator = FourCC("PXVN");

constexpr UInt32 kMbmuid1 = 0x10000037;
constexpr UInt32 kMbmuid2 = 0x10000042;
constexpr UInt32 kMbmuidpruefsumme = 0x47396439;
constexpr SInt32 kMbmbitmapkopf = 40;
constexpr SInt32 kPicdeskriptor = 12;
constexpr UInt8 kPicsignatur = 220;
constexpr UInt16 kPsiongrau = 0x7777;

constexpr std::array<UInt8, 256> Tabelle(SInt32 bits) {
    std::array<UInt8, 256> t{};
    const SInt32 anzahl = 8 / bits;
    const UInt32 maske = (1u << bits) - 1;
    for (UInt32 b = 0; b < 256; ++b) {
        UInt32 v = 0;
        for (SInt32 i = 0; i < anzahl; ++i) v |= ((b >> (i * bits)) & maske) << ((anzahl - 1 - i) * bits);
        t[b] = UInt8(v);
    }
    return t;
}
constexpr std::array<UInt8, 256> kTabelle1 = Tabelle(1);
constexpr std::array<UInt8, 256> kTabelle2 = Tabelle(2);
constexpr std::array<UInt8, 256> kTabelle4 = Tabelle(4);
constexpr std::array<UInt8, 256> kTabelle8 = Tabelle(8);

UInt32 Gepacktholen(const UInt8* zeile, SInt32 tiefe, SInt32 x) {
    if (tiefe == 8) return zeile[x];
    const SInt32 proByte = 8 / tiefe;
    const SInt32 schiebung = (proByte - 1 - x % proByte) * tiefe;
    return (zeile[x / proByte] >> schiebung) & ((1u << tiefe) - 1);
}

void Gepacktsetzen(UInt8* zeile, SInt32 tiefe, SInt32 x, UInt32 wert) {
    if (tiefe == 8) {
        zeile[x] = UInt8(wert);
        return;
    }
    const SInt32 proByte = 8 / tiefe;
    const SInt32 schiebung = (proByte - 1 - x % proByte) * tiefe;
    const UInt8 maske = UInt8(((1u << tiefe) - 1) << schiebung);
    UInt8& b = zeile[x / proByte];
    b = UInt8((b & ~maske) | ((wert << schiebung) & maske));
}

void Le16(std::vector<UInt8>& b, UInt32 v) {
    b.push_back(UInt8(v));
    b.push_back(UInt8(v >> 8));
}
void Le32(std::vector<UInt8>& b, UInt32 v) {
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}
void Le16an(std::vector<UInt8>& b, std::size_t o, UInt32 v) {
    b[o] = UInt8(v);
    b[o + 1] = UInt8(v >> 8);
}

// Writes the whole file at once; progress and cancel were handled while it
// was built. Cancelled or failed: the target stays as it was.
bool Dateischreiben(const FSSpec& ziel, OSType typ, const std::vector<UInt8>& inhalt, bool abgebrochen,
                    SInt32 modus) {
    if (abgebrochen) return false;
    if (inhalt.size() > 0x7FFFFFFF) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, kEigenercreator, typ, datei, false, modus)) return false;
    bool ok = Blockschreiben(datei, SInt32(inhalt.size()), inhalt.data(), modus);
    if (ok)
        ok = Dateischliessen(datei) == noErr;
    else
        pv::io::AbandonFile(datei);
    return ok;
}

bool Fortschritt(Prozentdialogrec* prozent, SInt32 zeile, SInt32 hoehe) {
    bool abgebrochen = false;
    Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(zeile + 1) * 100 / hoehe), true, abgebrochen);
    return abgebrochen;
}

// ---- MBM rows

// Bytes of a row of the file: 32-bit words; 24-bit rows hold a width raised
// to a multiple of 4 pixels; 12-bit pixels take 16 bits.
SInt32 Mbmzeilenbytes(SInt32 bits, SInt32 breite) {
    if (bits == 24) return SInt32((SInt64(breite) + 3) / 4 * 12);
    if (bits == 12) bits = 16;
    return SInt32((SInt64(breite) * bits + 31) / 32 * 4);
}

// The 2-bit grey palette of the PIC pictures.
void Psionpalette(Bildpalette& p, SInt32 tiefe) {
    Rgb8bitsetzen(p[0], 255, 255, 255);
    if (tiefe == 1) {
        Rgb8bitsetzen(p[1], 0, 0, 0);
        return;
    }
    p[1] = RGBColor{kPsiongrau, kPsiongrau, kPsiongrau};
    p[2] = p[1];
    Rgb8bitsetzen(p[3], 0, 0, 0);
}

}  // namespace

const std::array<UInt8, 256>& Psionbitreihenfolge(SInt32 bits) {
    switch (bits) {
        case 1: return kTabelle1;
        case 2: return kTabelle2;
        case 4: return kTabelle4;
        default: return kTabelle8;
    }
}

UInt16 Psioncrc(const UInt8* daten, std::size_t laenge, UInt16 crc) {
    UInt32 r = crc;
    for (std::size_t i = 0; i < laenge; ++i) {
        UInt32 b = daten[i];
        for (int bit = 0; bit < 8; ++bit, b >>= 1) {
            const UInt32 rueck = (b & 1) ^ ((r >> 15) & 1);
            r = (r << 1) & 0xFFFF;
            if (rueck) r ^= 0x1021;
        }
    }
    return UInt16(r);
}

// ---- Psion PIC

Boolean Psionauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 8) return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge));
    const UInt8 p = r.u8(), i = r.u8(), c = r.u8(), kennung = r.u8();
    r.skip(2);
    const UInt16 anzahl = r.u16le();
    if (r.failed() || p != 'P' || i != 'I' || c != 'C' || kennung != kPicsignatur || anzahl == 0) return false;
    r.skip(2);
    const SInt32 breite = r.u16le(), hoehe = r.u16le();
    const UInt32 groesse = r.u16le();
    UInt32 groesse2 = 0;
    if (anzahl > 1) {
        r.seek(8 + kPicdeskriptor + 6);
        groesse2 = r.u16le();
    }
    const SInt32 ebenen = anzahl > 1 && groesse2 == groesse ? 2 : 1;
    const std::size_t start = 8 + std::size_t(anzahl) * kPicdeskriptor;
    if (r.failed() || breite <= 0 || hoehe <= 0) return false;
    const SInt32 zeilenbytes = (breite + 15) / 16 * 2;
    const UInt64 ebenengroesse = UInt64(zeilenbytes) * UInt64(hoehe);
    // Every plane used must be there whole.
    if (!r.fits(start, ebenengroesse * UInt64(ebenen))) return false;

    const SInt16 tiefe = SInt16(ebenen == 1 ? 1 : 2);
    Psionpalette(bild->Bildpalette, tiefe);
    Infotitelausgebennr(prozent, kStrpsionlesen);
    Zaehler_starten(bild);
    Stringholen(kStrpsionformat, bild->Formatname);
    bild->Formatcode = kPsioncodetyp;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    if (!Leerbildpuffermachen(bild, breite, hoehe, tiefe, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    const auto& tabelle = Psionbitreihenfolge(1);
    const UInt8* schwarz = r.span().data() + start;
    const UInt8* grau = schwarz + ebenengroesse;
    const std::size_t kopie = std::size_t(Bpsminimalbestimmen(1, breite));
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = Zeilenanfang(bild->Bildgworld, y);
        const UInt8* s = schwarz + std::size_t(y) * std::size_t(zeilenbytes);
        if (ebenen == 1) {
            for (std::size_t n = 0; n < kopie; ++n) z[n] = tabelle[s[n]];
        } else {
            const UInt8* g = grau + std::size_t(y) * std::size_t(zeilenbytes);
            for (SInt32 x = 0; x < breite; ++x) {
                const bool b = (tabelle[s[x / 8]] >> (7 - x % 8)) & 1;
                const bool h = (tabelle[g[x / 8]] >> (7 - x % 8)) & 1;
                Gepacktsetzen(z, 2, x, b ? 3 : (h ? 1 : 0));
            }
        }
        if (prozent && (y & 15) == 0) ProzentZahlSetzen(prozent, SInt32(SInt64(y) * 100 / hoehe));
    }
    PrvUnlockGWorld(bild->Bildgworld);
    Zaehler_stoppen(bild);
    // Files too short for their planes were refused above.
    pv::reading::NoteWholePicture();
    return true;
}

bool Psioneinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                    Prozentdialogrec* prozent) {
    if (!bild || !quelle) return false;
    SInt32 gwbreite = 0, gwhoehe = 0;
    PrvGetGWorldSize(quelle, &gwbreite, &gwhoehe);
    const SInt32 quelltiefe = PrvGetPixelDepth(quelle);
    if (breite < 1 || hoehe < 1 || breite > gwbreite || hoehe > gwhoehe || breite > 0xFFFF || hoehe > 0xFFFF ||
        SInt64((breite + 15) / 16 * 2) * hoehe > 0xFFFF) {
        // The descriptor's size field has 16 bits.
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }
    const bool einbit = quelltiefe == 1;
    GWorldPtr zwei = nullptr;
    CTabHandle zweitabelle = nullptr;
    GWorldPtr bits = quelle;
    if (!einbit) {
        Bildpalette palette{};
        Psionpalette(palette, 2);
        const SInt32 err = Prvnewgworldandctab(&zwei, breite, hoehe, 2, palette, &zweitabelle);
        if (err != noErr) {
            Systemalrtausfuehren(SInt16(err), Str255(ziel.name), modus);
            PrvDisposeGWorld(&zwei);
            PrvDisposeCTab(&zweitabelle);
            return false;
        }
        Rect rahmen{0, 0, SInt16(hoehe), SInt16(breite)};
        Prvcopybitsgworldtogworld(quelle, zwei, rahmen, rahmen, quelltiefe >= 3 ? ditherCopy : srcCopy, nullptr);
        bits = zwei;
    }
    Infotitelausgebennr(prozent, kStrpsionschreiben);
    const SInt32 ebenen = einbit ? 1 : 2;
    const SInt32 zeilenbytes = (breite + 15) / 16 * 2;
    const UInt32 groesse = UInt32(zeilenbytes * hoehe);
    std::vector<UInt8> datei = {'P', 'I', 'C', kPicsignatur, '0', '0'};
    Le16(datei, UInt32(ebenen));
    for (SInt32 e = 0; e < ebenen; ++e) {
        Le16(datei, 0);  // CRC, filled in below
        Le16(datei, UInt32(breite));
        Le16(datei, UInt32(hoehe));
        Le16(datei, groesse);
        // Each offset counts from the end of its own descriptor: the first
        // bitmap follows the descriptors after it, the second the first.
        Le32(datei, e == 0 ? UInt32(kPicdeskriptor * (ebenen - 1)) : groesse);
    }
    // A 1-bit source whose entry 0 is dark is written inverted: in the file
    // a set bit is dark.
    const RGBColor& null = bild->Bildpalette[0];
    const bool umkehren = einbit && SInt32(null.red) + null.green + null.blue < 3 * 0x8000;
    bool abgebrochen = false;
    {
        pv::bridges::GWorldLock sperre(bits);
        const auto& tabelle = Psionbitreihenfolge(1);
        std::vector<UInt8> zeile(static_cast<std::size_t>(zeilenbytes));
        for (SInt32 e = 0; e < ebenen && !abgebrochen; ++e) {
            UInt16 crc = 0;
            for (SInt32 y = 0; y < hoehe && !abgebrochen; ++y) {
                std::fill(zeile.begin(), zeile.end(), 0);
                const UInt8* q = Zeilenanfang(bits, y);
                for (SInt32 x = 0; x < breite; ++x) {
                    bool gesetzt;
                    if (einbit) {
                        gesetzt = (Gepacktholen(q, 1, x) != 0) != umkehren;
                    } else {
                        const UInt32 v = Gepacktholen(q, 2, x);
                        gesetzt = e == 0 ? v == 3 : (v == 1 || v == 2);
                    }
                    if (gesetzt) zeile[std::size_t(x / 8)] |= UInt8(0x80 >> (x % 8));
                }
                for (UInt8& b : zeile) b = tabelle[b];
                crc = Psioncrc(zeile.data(), zeile.size(), crc);
                datei.insert(datei.end(), zeile.begin(), zeile.end());
                abgebrochen = Fortschritt(prozent, e * hoehe + y, ebenen * hoehe);
            }
            Le16an(datei, std::size_t(8 + e * kPicdeskriptor), crc);
        }
    }
    if (zwei) {
        PrvDisposeGWorld(&zwei);
        PrvDisposeCTab(&zweitabelle);
    }
    return Dateischreiben(ziel, kPsioncodetyp, datei, abgebrochen, modus);
}

// ---- Symbian MBM

namespace {

// The pixel data of one bitmap into the locked buffer. `daten` is the data
// behind the palette (the rest of the file). True when the data filled
// every pixel.
bool Mbmdaten(GWorldPtr gw, SInt32 breite, SInt32 hoehe, SInt32 bits, UInt32 kompression,
              pv::bytes::ByteReader daten, Prozentdialogrec* prozent) {
    auto pixel32 = [&](SInt32 x, SInt32 y, UInt8 rot, UInt8 gruen, UInt8 blau) {
        UInt8* p = Zeilenanfang(gw, y) + 4 * x;
        p[0] = 0;
        p[1] = rot;
        p[2] = gruen;
        p[3] = blau;
    };
    // Run-length kinds of 12, 16 and 24 bits: records fill the rows one
    // after the other over a width raised to even (a multiple of 4 for 24
    // bits); pixels past the image's width are dropped.
    auto laeufe = [&](SInt32 einheit, auto record) {
        SInt32 voll = breite;
        Teilbarmachen(voll, einheit);
        SInt64 n = 0;
        const SInt64 gesamt = SInt64(voll) * hoehe;
        while (n < gesamt && daten.ok()) {
            UInt8 rot = 0, gruen = 0, blau = 0;
            SInt32 anzahl = 0;
            if (!record(rot, gruen, blau, anzahl)) return false;
            for (SInt32 i = 0; i < anzahl && n < gesamt; ++i, ++n) {
                const SInt32 x = SInt32(n % voll), y = SInt32(n / voll);
                if (x < breite) pixel32(x, y, rot, gruen, blau);
            }
        }
        return n >= gesamt;
    };
    // The colour run-length kinds make 32-bit pixels: at 8 bits or fewer
    // they are taken as byte run-length, like any other value.
    const bool farbig = bits > 8;
    if (farbig && kompression == 2) {
        return laeufe(2, [&](UInt8& r, UInt8& g, UInt8& b, SInt32& anzahl) {
            if (!daten.has(2)) return false;
            const UInt32 w = daten.u16le();
            r = UInt8(((w >> 8) & 15) * 17), g = UInt8(((w >> 4) & 15) * 17), b = UInt8((w & 15) * 17);
            anzahl = SInt32(w >> 12) + 1;
            return true;
        });
    }
    if (farbig && kompression == 3) {
        return laeufe(2, [&](UInt8& r, UInt8& g, UInt8& b, SInt32& anzahl) {
            if (!daten.has(3)) return false;
            const UInt32 v = daten.u16be();
            anzahl = daten.u8() + 1;
            r = UInt8(((v >> 10) & 31) << 3), g = UInt8(((v >> 5) & 31) << 3), b = UInt8((v & 31) << 3);
            return true;
        });
    }
    if (farbig && kompression == 4) {
        return laeufe(4, [&](UInt8& r, UInt8& g, UInt8& b, SInt32& anzahl) {
            if (!daten.has(4)) return false;
            anzahl = daten.u8() + 1;
            const UInt8 b1 = daten.u8(), b2 = daten.u8(), b3 = daten.u8();
            r = b3, g = b2, b = b1;
            return true;
        });
    }

    // Uncompressed, or byte run-length into a block of whole rows.
    const SInt32 zeilenbytes = Mbmzeilenbytes(bits, breite);
    const std::size_t blockgroesse = std::size_t(zeilenbytes) * std::size_t(hoehe);
    std::vector<UInt8> block;
    std::span<const UInt8> quelle;
    if (kompression == 0) {
        quelle = daten.span().subspan(daten.position(), std::min(daten.remaining(), blockgroesse));
    } else {
        block.reserve(blockgroesse);
        while (block.size() < blockgroesse && daten.has(1)) {
            const UInt8 c = daten.u8();
            if (c < 128) {
                if (!daten.has(1)) break;
                const UInt8 b = daten.u8();
                block.insert(block.end(), std::min<std::size_t>(c + 1, blockgroesse - block.size()), b);
            } else {
                const auto roh = daten.view(std::min<std::size_t>(256 - c, daten.remaining()));
                block.insert(block.end(), roh.begin(),
                             roh.begin() + std::ptrdiff_t(std::min(roh.size(), blockgroesse - block.size())));
            }
        }
        quelle = block;
    }
    // Rows the data does not reach stay black.
    const bool ganz = quelle.size() >= (bits == 12 ? std::min<std::size_t>(blockgroesse, (std::size_t(breite) * std::size_t(hoehe) * 3 + 1) / 2)
                                                    : blockgroesse);
    if (bits == 12) {
        // 12-bit pixels packed without row gaps, nibble by nibble.
        SInt64 nibble = 0;
        for (SInt32 y = 0; y < hoehe; ++y)
            for (SInt32 x = 0; x < breite; ++x, nibble += 3) {
                UInt8 f[3];
                for (int k = 0; k < 3; ++k) {
                    const SInt64 n = nibble + k;
                    const std::size_t byte = std::size_t(n / 2);
                    if (byte >= quelle.size()) return false;
                    f[k] = UInt8(((n & 1) ? quelle[byte] & 15 : quelle[byte] >> 4) * 17);
                }
                pixel32(x, y, f[0], f[1], f[2]);
            }
        return ganz;
    }
    for (SInt32 y = 0; y < hoehe; ++y) {
        const std::size_t anfang = std::size_t(y) * std::size_t(zeilenbytes);
        if (anfang >= quelle.size()) return false;
        const auto zeile = quelle.subspan(anfang, std::min<std::size_t>(std::size_t(zeilenbytes), quelle.size() - anfang));
        if (bits == 16) {
            for (SInt32 x = 0; x < breite && std::size_t(2 * x + 1) < zeile.size(); ++x) {
                const UInt32 v = UInt32(zeile[std::size_t(2 * x)]) | UInt32(zeile[std::size_t(2 * x + 1)]) << 8;
                pixel32(x, y, UInt8((v >> 8) & 0xF8), UInt8((v >> 3) & 0xFC), UInt8((v & 0x1F) << 3));
            }
        } else if (bits == 24) {
            for (SInt32 x = 0; x < breite && std::size_t(3 * x + 2) < zeile.size(); ++x)
                pixel32(x, y, zeile[std::size_t(3 * x + 2)], zeile[std::size_t(3 * x + 1)], zeile[std::size_t(3 * x)]);
        } else {
            const auto& tabelle = Psionbitreihenfolge(bits);
            UInt8* z = Zeilenanfang(gw, y);
            const std::size_t n = std::min<std::size_t>(zeile.size(), std::size_t(Bpsminimalbestimmen(bits, breite)));
            for (std::size_t k = 0; k < n; ++k) z[k] = tabelle[zeile[k]];
        }
        if (prozent && (y & 15) == 0) ProzentZahlSetzen(prozent, SInt32(SInt64(y) * 100 / hoehe));
    }
    return ganz;
}

bool Mbmbitmapentpacken(Bildrec* bild, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent, Ptr puffer,
                        UInt32 offset) {
    pv::bytes::ByteReader r(puffer, std::size_t(laenge));
    if (!r.seek(offset)) return false;
    r.u32le();  // total length
    r.u32le();  // header length
    const SInt32 breite = r.s32le(), hoehe = r.s32le();
    r.u32le();
    r.u32le();  // twips
    const UInt32 bits = r.u32le();
    r.u32le();  // colour flag
    const UInt32 palettengroesse = r.u32le();
    const UInt32 kompression = r.u32le();
    // Sides beyond what a pixel buffer can have are refused before any
    // size is computed from them.
    if (r.failed() || breite < 1 || hoehe < 1 || breite > kPrvMaxGWorldSide || hoehe > kPrvMaxGWorldSide)
        return false;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 12 && bits != 16 && bits != 24) return false;
    if (!r.fits(r.position(), UInt64(palettengroesse) * 3)) return false;
    const SInt16 tiefe = SInt16(bits > 8 ? 32 : bits);
    if (palettengroesse > 0) {
        for (UInt32 i = 0; i < palettengroesse; ++i) {
            const UInt8 rot = r.u8(), gruen = r.u8(), blau = r.u8();
            if (i < 256) Rgb8bitsetzen(bild->Bildpalette[i], rot, gruen, blau);
        }
    } else if (bits <= 8) {
        Graustufenpalettesetzen(bild->Bildpalette, tiefe, false);
    }
    Infotitelausgebennr(prozent, kStrmbmlesen);
    Zaehler_starten(bild);
    Stringholen(kStrmbmformat, bild->Formatname);
    bild->Formatcode = kMbmcodetyp;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    // A run of two bytes gives at most 128 bytes, a record at most 256
    // pixels: refuse sizes that no data behind could fill.
    const UInt64 bytes = UInt64(Mbmzeilenbytes(SInt32(bits), breite)) * UInt64(hoehe);
    if (bytes > UInt64(r.remaining()) * 256 + 4096) {
        Zaehler_stoppen(bild);
        return false;
    }
    if (!Leerbildpuffermachen(bild, breite, hoehe, tiefe, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    const bool ganz = Mbmdaten(bild->Bildgworld, breite, hoehe, SInt32(bits), kompression, r, prozent);
    PrvUnlockGWorld(bild->Bildgworld);
    Zaehler_stoppen(bild);
    if (ganz) {
        pv::reading::NoteWholePicture();
    } else {
        const Str255* datei = pv::alerts::ScopedLoadingFile::Current();
        ALRTOK(kMeldungmbmbeschaedigt, datei ? *datei : Str255(), Str255(), modus);
        pv::reading::NotePartPicture();
    }
    return true;
}

}  // namespace

Boolean Symbionos_mbm_auspacken(Bildrec* bild, const Str255& dateiname, Ptr puffer, SInt32 laenge, SInt32 modus,
                                Prozentdialogrec* prozent, Seitenanforderung* seite) {
    if (!bild || !puffer || laenge < 20) return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge));
    const UInt32 uid1 = r.u32le(), uid2 = r.u32le(), uid3 = r.u32le();
    r.u32le();
    const UInt32 trailer = r.u32le();
    if (r.failed() || uid1 != kMbmuid1) return false;
    if (!(uid2 == kMbmuid2 && uid3 == 0)) {
        Str255 endung;
        Endunguppercaseholen(dateiname, endung);
        if (!(endung == "MBM")) return false;
    }
    UInt32 anzahl = 0;
    if (trailer >= 20 && SInt64(trailer) < SInt64(laenge) - 4 && r.seek(trailer)) anzahl = r.u32le();
    // Only offsets that lie in the file count.
    anzahl = UInt32(std::min<UInt64>(anzahl, r.remaining() / 4));
    if (anzahl == 0) return false;
    SInt32 index = 0;
    if (anzahl > 1) {
        index = std::clamp<SInt32>(SeitenNummerHolen(SInt32(anzahl), modus, seite), 0, SInt32(anzahl) - 1);
        bild->Seitenanzahl = SInt32(anzahl);
        bild->Seitenindex = index;
    }
    r.seek(trailer + 4 + 4 * std::size_t(index));
    const UInt32 offset = r.u32le();
    if (r.failed()) return false;
    return Mbmbitmapentpacken(bild, laenge, modus, prozent, puffer, offset);
}

bool Psion_mbm_einpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                         Prozentdialogrec* prozent) {
    if (!bild || !quelle) return false;
    SInt32 gwbreite = 0, gwhoehe = 0;
    PrvGetGWorldSize(quelle, &gwbreite, &gwhoehe);
    const SInt32 quelltiefe = PrvGetPixelDepth(quelle);
    const bool gueltig = quelltiefe == 1 || quelltiefe == 2 || quelltiefe == 4 || quelltiefe == 8 ||
                         quelltiefe == 16 || quelltiefe == 32;
    if (!gueltig || breite < 1 || hoehe < 1 || breite > gwbreite || hoehe > gwhoehe) {
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }
    SInt32 bits = quelltiefe == 32 ? 24 : quelltiefe;
    bool farbe = true;
    SInt32 palettengroesse = 0;
    if (bits <= 8) {
        if (Graustufenpalette(bild->Bildpalette, SInt16(bits), false) ||
            Graustufenpalette(bild->Bildpalette, SInt16(bits), true)) {
            farbe = false;
        } else {
            bits = std::max<SInt32>(bits, 4);
            palettengroesse = 1 << bits;
        }
    }
    const SInt32 zeilenbytes = Mbmzeilenbytes(bits, breite);
    const SInt64 datengroesse = SInt64(zeilenbytes) * hoehe;
    if (datengroesse > 0x3FFFFFFF) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    if ((farbe && bits <= 8) || bits > 4) Notealrtausfuehren(kNotizmbmfarbe, Str255(ziel.name), modus);
    Infotitelausgebennr(prozent, kStrmbmschreiben);
    const bool roh = pv::prefs::Settings().Savembncompression == 1;

    // The pixel data.
    std::vector<UInt8> daten(std::size_t(datengroesse), 0);
    bool abgebrochen = false;
    {
        pv::bridges::GWorldLock sperre(quelle);
        const auto& tabelle = Psionbitreihenfolge(bits);
        for (SInt32 y = 0; y < hoehe && !abgebrochen; ++y) {
            const UInt8* q = Zeilenanfang(quelle, y);
            UInt8* z = daten.data() + std::size_t(y) * std::size_t(zeilenbytes);
            for (SInt32 x = 0; x < breite; ++x) {
                if (quelltiefe == 32) {
                    // blue, green, red
                    z[3 * x] = q[4 * x + 3];
                    z[3 * x + 1] = q[4 * x + 2];
                    z[3 * x + 2] = q[4 * x + 1];
                } else if (quelltiefe == 16) {
                    const UInt32 v = UInt32(q[2 * x]) << 8 | q[2 * x + 1];
                    const UInt32 rot = (v >> 10) & 31, gruen = (v >> 5) & 31, blau = v & 31;
                    const UInt32 w = rot << 11 | ((gruen << 1) | (gruen >> 4)) << 5 | blau;
                    z[2 * x] = UInt8(w);
                    z[2 * x + 1] = UInt8(w >> 8);
                } else {
                    const UInt32 index = Gepacktholen(q, quelltiefe, x);
                    const UInt32 wert = farbe ? index : UInt32(bild->Bildpalette[index].red >> (16 - bits));
                    Gepacktsetzen(z, bits, x, wert);
                }
            }
            if (bits <= 4)
                for (SInt32 k = 0; k < zeilenbytes; ++k) z[k] = tabelle[z[k]];
            abgebrochen = Fortschritt(prozent, y, hoehe);
        }
    }

    // Byte run-length: runs of two or more equal bytes as (count - 1, byte);
    // other bytes in blocks of up to 127, ended where three equal bytes begin,
    // as (256 - count, bytes).
    std::vector<UInt8> gepackt;
    if (!roh) {
        const std::size_t n = daten.size();
        std::size_t i = 0;
        auto lauf = [&](std::size_t a) {
            std::size_t l = 1;
            while (a + l < n && l < 128 && daten[a + l] == daten[a]) ++l;
            return l;
        };
        while (i < n) {
            const std::size_t l = lauf(i);
            if (l >= 2) {
                gepackt.push_back(UInt8(l - 1));
                gepackt.push_back(daten[i]);
                i += l;
                continue;
            }
            std::size_t anfang = i, anzahl = 0;
            while (i < n && anzahl < 127) {
                if (i + 2 < n && daten[i] == daten[i + 1] && daten[i] == daten[i + 2]) break;
                ++i;
                ++anzahl;
            }
            gepackt.push_back(UInt8(256 - anzahl));
            gepackt.insert(gepackt.end(), daten.begin() + std::ptrdiff_t(anfang), daten.begin() + std::ptrdiff_t(i));
        }
    }
    const std::vector<UInt8>& pixel = roh ? daten : gepackt;

    std::vector<UInt8> datei;
    Le32(datei, kMbmuid1);
    Le32(datei, kMbmuid2);
    Le32(datei, 0);
    Le32(datei, kMbmuidpruefsumme);
    Le32(datei, 20);  // trailer
    Le32(datei, 1);
    Le32(datei, 28);
    const double xdpi = bild->Aufloesungx > 0 ? bild->Aufloesungx : 72.0;
    const double ydpi = bild->Aufloesungy > 0 ? bild->Aufloesungy : 72.0;
    Le32(datei, UInt32(palettengroesse * 3 + kMbmbitmapkopf + SInt64(pixel.size())));
    Le32(datei, kMbmbitmapkopf);
    Le32(datei, UInt32(breite));
    Le32(datei, UInt32(hoehe));
    Le32(datei, UInt32(breite * 1440.0 / xdpi + 0.5));
    Le32(datei, UInt32(hoehe * 1440.0 / ydpi + 0.5));
    Le32(datei, UInt32(bits));
    Le32(datei, farbe ? 1 : 0);
    Le32(datei, UInt32(palettengroesse));
    Le32(datei, roh ? 0 : 1);
    for (SInt32 i = 0; i < palettengroesse; ++i) {
        const RGBColor& c = bild->Bildpalette[i];
        datei.push_back(UInt8(c.red >> 8));
        datei.push_back(UInt8(c.green >> 8));
        datei.push_back(UInt8(c.blue >> 8));
    }
    datei.insert(datei.end(), pixel.begin(), pixel.end());
    return Dateischreiben(ziel, kMbmcodetyp, datei, abgebrochen, modus);
}
