// The TGA reader and writer.
//
// Reading: uncompressed and run-length encoded colour-mapped (1, 9), true
// colour (2, 10) and grey (3, 11) images. Indexed and grey pixels keep their
// depth (1, 2, 4 or 8 bits); 15- and 16-bit pixels become 16-bit pixels
// (x-R5-G5-B5, big-endian, the attribute bit cleared); 24- and 32-bit
// pixels become 32-bit pixels (alpha or 0, red, green, blue), with the alpha
// channel taken from the 32-bit pixels' fourth byte. Grey pixels of 16 bits
// with 8 alpha bits (grey byte, then alpha byte) become 32-bit pixels too,
// with their alpha channel. The origin fields are informational (writers
// put the height into the y origin of top-down files); descriptor bit 5
// puts the first stored row at the top, bit 4 the first stored pixel of a
// row at the right. Every read goes through the bounded byte reader; a file
// that ends early keeps the rows it has (the rest stay black, and the user
// is told), and run-length packets never write past the pixel buffer.

#include "formats/core/Tga.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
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
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "foundation/WholePicture.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "metadata/Comments.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrtgaformat = 195;     // format name
constexpr SInt16 kStrtgalesen = 196;      // progress title, reading
constexpr SInt16 kStrtgaschreiben = 255;  // progress title, writing
constexpr SInt16 kMeldungtgahuffman = 19;  // list 400: the compressed types 32 and 33
constexpr SInt16 kMeldungzeilenfehlen = 107;  // ... the file ends before all of its pixel rows
constexpr SInt16 kMeldungbeschaedigt = 122;    // ... damaged: the picture shows only what could be read
constexpr OSType kTgacodetyp = FourCC("TPIC");
constexpr OSType kTgaEigenercreator = FourCC("PXVN");

constexpr SInt32 kKopflaenge = 18;
constexpr SInt32 kMaxseite = 15999;
constexpr SInt32 kMaxkartenlaenge = 1023;
constexpr UInt8 kObenzuerst = 0x20;  // descriptor bit 5
constexpr UInt8 kRechtszuerst = 0x10;  // descriptor bit 4
constexpr UInt8 kAlphabits = 0x0F;  // descriptor bits 0-3
constexpr SInt32 kMaxpaket = 128;
constexpr SInt32 kAusgabeschwelle = 5000;

struct Tgakopf {
    UInt8 idlaenge = 0, kartentyp = 0, bildtyp = 0;
    UInt16 ersterEintrag = 0, kartenlaenge = 0;
    UInt8 eintragsgroesse = 0;
    UInt16 xursprung = 0, yursprung = 0, breite = 0, hoehe = 0;
    UInt8 tiefe = 0, beschreibung = 0;
};

bool Kopflesen(pv::bytes::ByteReader& r, Tgakopf& k) {
    k.idlaenge = r.u8();           // 0
    k.kartentyp = r.u8();          // 1
    k.bildtyp = r.u8();            // 2
    k.ersterEintrag = r.u16le();   // 3
    k.kartenlaenge = r.u16le();    // 5
    k.eintragsgroesse = r.u8();    // 7
    k.xursprung = r.u16le();       // 8
    k.yursprung = r.u16le();       // 10
    k.breite = r.u16le();          // 12
    k.hoehe = r.u16le();           // 14
    k.tiefe = r.u8();              // 16
    k.beschreibung = r.u8();       // 17
    return r.ok();
}

bool Kopfpasst(const Tgakopf& k) {
    const UInt8 t = k.bildtyp;
    const bool typ = t == 1 || t == 2 || t == 3 || t == 9 || t == 10 || t == 11 || t == 32 || t == 33;
    // Depth 15 is the 16-bit layout without the attribute bit; such files
    // are common and read like 16-bit ones.
    const UInt8 d = k.tiefe;
    const bool tiefe = d == 1 || d == 2 || d == 4 || d == 8 || d == 15 || d == 16 || d == 24 || d == 32 || d == 48;
    return typ && k.breite >= 1 && k.breite <= kMaxseite && k.hoehe >= 1 && k.hoehe <= kMaxseite &&
           k.kartenlaenge <= kMaxkartenlaenge && tiefe;
}

// A Windows icon or cursor under its own extension: its directory (two zero
// bytes, type 1 or 2, the entry count) also reads as the header of a
// colour-mapped or true-colour picture without a map, whose size fields are
// the first entry's byte count.
bool Icondatei(Ptr puffer, SInt32 laenge, const Str255& name) {
    const auto* b = reinterpret_cast<const UInt8*>(puffer);
    if (laenge < 6 || b[0] != 0 || b[1] != 0 || (b[2] != 1 && b[2] != 2) || b[3] != 0) return false;
    Str255 endung;
    Endunguppercaseholen(name, endung);
    return endung == "ICO" || endung == "CUR";
}

UInt8 Fuenfnachacht(UInt32 c) { return UInt8(c * 8 + c / 4); }

// Colour map entries into the palette; entries past index 255 and entries
// of sizes without a defined layout are read past.
void Palettelesen(pv::bytes::ByteReader& r, const Tgakopf& k, Bildpalette& palette) {
    const SInt32 groesse = k.eintragsgroesse;
    for (SInt32 i = 0; i < k.kartenlaenge && r.ok(); ++i) {
        const SInt32 index = k.ersterEintrag + i;
        UInt8 rot = 0, gruen = 0, blau = 0;
        bool gelesen = true;
        if (groesse == 24 || groesse == 32) {
            blau = r.u8();
            gruen = r.u8();
            rot = r.u8();
            if (groesse == 32) r.u8();
        } else if (groesse == 15 || groesse == 16) {
            const UInt32 v = r.u16le();
            rot = Fuenfnachacht((v >> 10) & 31);
            gruen = Fuenfnachacht((v >> 5) & 31);
            blau = Fuenfnachacht(v & 31);
        } else {
            gelesen = false;
        }
        if (!gelesen) {
            r.skip((std::size_t(k.kartenlaenge) * std::size_t(groesse) + 7) / 8);
            return;
        }
        if (index < 256) Rgb8bitsetzen(palette[index], rot, gruen, blau);
    }
}

// Sets pixel x of a packed row of 1, 2, 4 or 8 bits (pixel 0 in the high bits).
void TgaGepacktsetzen(UInt8* zeile, SInt32 tiefe, SInt32 x, UInt8 wert) {
    if (tiefe == 8) {
        zeile[x] = wert;
        return;
    }
    const SInt32 proByte = 8 / tiefe;
    const SInt32 schiebung = (proByte - 1 - x % proByte) * tiefe;
    const UInt8 maske = UInt8(((1 << tiefe) - 1) << schiebung);
    UInt8& b = zeile[x / proByte];
    b = UInt8((b & ~maske) | ((wert << schiebung) & maske));
}

UInt32 TgaGepacktholen(const UInt8* zeile, SInt32 tiefe, SInt32 x) {
    if (tiefe == 8) return zeile[x];
    const SInt32 proByte = 8 / tiefe;
    const SInt32 schiebung = (proByte - 1 - x % proByte) * tiefe;
    return (zeile[x / proByte] >> schiebung) & ((1u << tiefe) - 1);
}

// True-colour pixel x of the file into its buffer row: a 16-bit pixel as
// the big-endian value without the attribute bit, else bytes alpha (or 0),
// red, green, blue; a grey pixel with alpha (bytes -2: grey, alpha) as
// alpha and three times the grey.
void Farbpixelsetzen(UInt8* zeile, SInt32 x, const UInt8* p, SInt32 bytes) {
    if (bytes == -2) {
        UInt8* ziel = zeile + 4 * x;
        ziel[0] = p[1];
        ziel[1] = ziel[2] = ziel[3] = p[0];
    } else if (bytes == 2) {
        UInt8* ziel = zeile + 2 * x;
        ziel[0] = UInt8(p[1] & 0x7F);
        ziel[1] = p[0];
    } else {
        UInt8* ziel = zeile + 4 * x;
        ziel[0] = bytes == 4 ? p[3] : 0;
        ziel[1] = p[2];
        ziel[2] = p[1];
        ziel[3] = p[0];
    }
}

// The decoding of the pixel data into the locked buffer. Rows go to buffer
// rows 0, 1, 2 ... in file order; the caller turns them afterwards. Each
// returns false when the data ends before the last pixel.
struct Dekoder {
    pv::bytes::ByteReader& r;
    GWorldPtr gw;
    SInt32 breite, hoehe, tiefe;  // tiefe: of the buffer (1-8, 16 or 32)
    SInt32 pixelbytes;            // of the file's true-colour pixels (-2: 2 bytes, grey and alpha)
    Prozentdialogrec* prozent;

    void Fortschritt(SInt32 y) const {
        if (prozent && (y & 15) == 0) ProzentZahlSetzen(prozent, SInt32(SInt64(y) * 100 / hoehe));
    }

    bool Indexroh() {
        const SInt32 zeilenbytes = Bpsminimalbestimmen(tiefe, breite);
        for (SInt32 y = 0; y < hoehe; ++y) {
            const auto zeile = r.view(std::size_t(zeilenbytes));
            if (zeile.empty()) return false;  // the file ends early: the remaining rows stay black
            std::memcpy(Zeilenanfang(gw, y), zeile.data(), zeile.size());
            Fortschritt(y);
        }
        return true;
    }

    bool Farbroh() {
        const SInt32 bytes = std::abs(pixelbytes);
        for (SInt32 y = 0; y < hoehe; ++y) {
            const auto zeile = r.view(std::size_t(breite) * std::size_t(bytes));
            if (zeile.empty()) return false;
            UInt8* z = Zeilenanfang(gw, y);
            for (SInt32 x = 0; x < breite; ++x) Farbpixelsetzen(z, x, zeile.data() + x * bytes, pixelbytes);
            Fortschritt(y);
        }
        return true;
    }

    // Packets run across rows; the data ends the image too.
    template <typename Setzen>
    bool Pakete(SInt32 bytes, Setzen setzen) {
        SInt32 x = 0, y = 0;
        UInt8 pixel[4] = {};
        while (y < hoehe && r.has(1)) {
            const UInt8 kopf = r.u8();
            const SInt32 anzahl = (kopf & 127) + 1;
            const bool lauf = kopf >= 128;
            if (lauf && !r.bytes(pixel, std::size_t(bytes))) return false;
            for (SInt32 i = 0; i < anzahl && y < hoehe; ++i) {
                if (!lauf && !r.bytes(pixel, std::size_t(bytes))) return false;
                setzen(Zeilenanfang(gw, y), x, pixel);
                if (++x == breite) {
                    x = 0;
                    Fortschritt(y);
                    ++y;
                }
            }
        }
        return y >= hoehe;
    }

    bool Indexrle() {
        const UInt8 maske = UInt8((1 << tiefe) - 1);
        return Pakete(1,
                      [&](UInt8* z, SInt32 x, const UInt8* p) { TgaGepacktsetzen(z, tiefe, x, UInt8(p[0] & maske)); });
    }

    bool Farbrle() {
        const SInt32 art = pixelbytes;
        return Pakete(std::abs(art), [art](UInt8* z, SInt32 x, const UInt8* p) { Farbpixelsetzen(z, x, p, art); });
    }
};

// Each row's pixels in reverse order (1 to 8 bits packed, 16 or 32 bits).
void Spaltenumdrehen(GWorldPtr gw, SInt32 breite, SInt32 hoehe, SInt32 tiefe) {
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = Zeilenanfang(gw, y);
        for (SInt32 a = 0, b = breite - 1; a < b; ++a, --b) {
            if (tiefe <= 8) {
                const UInt8 wa = UInt8(TgaGepacktholen(z, tiefe, a)), wb = UInt8(TgaGepacktholen(z, tiefe, b));
                TgaGepacktsetzen(z, tiefe, a, wb);
                TgaGepacktsetzen(z, tiefe, b, wa);
            } else {
                const std::size_t n = std::size_t(tiefe / 8);
                std::swap_ranges(z + std::size_t(a) * n, z + std::size_t(a + 1) * n, z + std::size_t(b) * n);
            }
        }
    }
}

void Zeilenumdrehen(GWorldPtr gw, SInt32 hoehe) {
    const std::size_t zeilenbytes = std::size_t(PrvGetRowBytes(gw));
    std::vector<UInt8> tausch(zeilenbytes);
    for (SInt32 y = 0; y < hoehe / 2; ++y) {
        UInt8* a = Zeilenanfang(gw, y);
        UInt8* b = Zeilenanfang(gw, hoehe - 1 - y);
        std::memcpy(tausch.data(), a, zeilenbytes);
        std::memcpy(a, b, zeilenbytes);
        std::memcpy(b, tausch.data(), zeilenbytes);
    }
}

// ---- Writing

class Ausgabe {
public:
    Ausgabe(SInt16 datei, SInt32 modus) : datei_(datei), modus_(modus) {}
    void Byte(UInt8 b) { puffer_.push_back(b); }
    void Wort(UInt32 w) {
        Byte(UInt8(w));
        Byte(UInt8(w >> 8));
    }
    void Bytes(const UInt8* p, std::size_t n) { puffer_.insert(puffer_.end(), p, p + n); }
    bool Schreiben(bool nurvoll) {
        if (!ok_) return false;
        if (puffer_.empty() || (nurvoll && puffer_.size() <= std::size_t(kAusgabeschwelle))) return true;
        ok_ = Blockschreiben(datei_, SInt32(puffer_.size()), puffer_.data(), modus_);
        puffer_.clear();
        return ok_;
    }

private:
    SInt16 datei_;
    SInt32 modus_;
    std::vector<UInt8> puffer_;
    bool ok_ = true;
};

// The value of the comment line "key: value" (or "key:value").
std::string Kommentarschluessel(const std::string& text, const std::string& schluessel) {
    std::size_t anfang = 0;
    while (anfang <= text.size()) {
        std::size_t ende = text.find_first_of("\r\n", anfang);
        if (ende == std::string::npos) ende = text.size();
        const std::string zeile = text.substr(anfang, ende - anfang);
        if (zeile.size() > schluessel.size() && zeile.compare(0, schluessel.size(), schluessel) == 0 &&
            zeile[schluessel.size()] == ':') {
            std::size_t wert = schluessel.size() + 1;
            if (wert < zeile.size() && zeile[wert] == ' ') ++wert;
            return zeile.substr(wert);
        }
        anfang = ende + 1;
    }
    return {};
}

// The image ID: a short comment with a zero byte; a long one gives its
// DESCRIPTION line (with a zero byte) or its first 255 characters.
std::vector<UInt8> Bildkennung(const Bildrec* bild) {
    std::vector<UInt8> id;
    if (!bild || !bild->Kommentarhdl || !*bild->Kommentarhdl) return id;
    const std::string text(*bild->Kommentarhdl, std::size_t(GetHandleSize(bild->Kommentarhdl)));
    if (text.empty()) return id;
    if (text.size() < 255) {
        id.assign(text.begin(), text.end());
        id.push_back(0);
        return id;
    }
    const std::string wert = Kommentarschluessel(text, "DESCRIPTION");
    if (!wert.empty()) {
        id.assign(wert.begin(), wert.begin() + std::ptrdiff_t(std::min<std::size_t>(wert.size(), 254)));
        id.push_back(0);
    } else {
        id.assign(text.begin(), text.begin() + 255);
    }
    return id;
}

// Pixel bytes of one file pixel from buffer pixel x of a row.
void Dateipixel(const UInt8* z, SInt32 x, SInt32 tiefe, UInt8* p) {
    if (tiefe == 16) {
        p[0] = z[2 * x + 1];
        p[1] = z[2 * x];
    } else {
        const UInt8* q = z + 4 * x;
        p[0] = q[3];
        p[1] = q[2];
        p[2] = q[1];
        p[3] = q[0];
    }
}

}  // namespace

Boolean Tgaauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str63& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < kKopflaenge) return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge));
    Tgakopf k;
    if (!Kopflesen(r, k) || !Kopfpasst(k)) return false;
    const Str255 name(dateiname);
    if (k.kartentyp > 1 || Icondatei(puffer, laenge, name)) return false;
    const auto id = r.view(k.idlaenge);
    if (r.failed()) return false;

    SInt32 tiefe = 0, pixelbytes = 0;
    const bool rle = k.bildtyp >= 9;
    switch (k.bildtyp) {
        case 1:
        case 3:
        case 9:
        case 11:
            if ((k.bildtyp == 3 || k.bildtyp == 11) && k.tiefe == 16 && (k.beschreibung & kAlphabits) == 8) {
                // grey and alpha
                pixelbytes = -2;
                tiefe = 32;
                break;
            }
            if (k.tiefe > 8 || (rle && k.kartentyp == 1 && k.tiefe != 8)) return false;
            tiefe = k.tiefe;
            break;
        case 2:
        case 10:
            if (k.tiefe == 15 || k.tiefe == 16)
                pixelbytes = 2;
            else if (k.tiefe == 24 || k.tiefe == 32)
                pixelbytes = k.tiefe / 8;
            else
                return false;
            tiefe = pixelbytes == 2 ? 16 : 32;
            break;
        default:  // 32 and 33: compressed variants this reader does not decode
            ALRTOK(kMeldungtgahuffman, name, Str255(), modus);
            return false;
    }

    const SInt32 breite = k.breite, hoehe = k.hoehe;
    const SInt64 pixel = SInt64(breite) * hoehe;
    // A run-length packet of two bytes or more gives at most 128 pixels.
    if (rle && pixel > SInt64(r.remaining()) * kMaxpaket) return false;
    // Uncompressed data may end early, but its first row must be there.
    const UInt64 ersteZeile =
        tiefe <= 8 ? UInt64(Bpsminimalbestimmen(tiefe, breite)) : UInt64(breite) * UInt64(std::abs(pixelbytes));
    const UInt64 karte = k.kartentyp == 1 ? (UInt64(k.kartenlaenge) * k.eintragsgroesse + 7) / 8 : 0;
    if (!rle && r.remaining() < karte + ersteZeile) return false;

    if (tiefe <= 8) {
        Graustufenpalettesetzen(bild->Bildpalette, SInt16(tiefe), false);
        if (k.kartentyp == 1) Palettelesen(r, k, bild->Bildpalette);
    } else if (k.kartentyp == 1) {
        r.skip((std::size_t(k.kartenlaenge) * k.eintragsgroesse + 7) / 8);
    }
    if (r.failed()) return false;

    Infotitelausgebennr(prozent, kStrtgalesen);
    Zaehler_starten(bild);
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    if (pixel > pv::graphics::MaxImagePixels()) {
        Zaehler_stoppen(bild);
        Systemalrtausfuehren(memFullErr, name, modus);
        return false;
    }
    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, SInt16(tiefe), bild->Bildpalette,
                                           &bild->Bildfarbtabelle);
    if (err != noErr) {
        Systemalrtausfuehren(SInt16(err), name, modus);
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Zaehler_stoppen(bild);
        return false;
    }
    PrvLockGWorld(bild->Bildgworld);
    for (SInt32 y = 0; y < hoehe; ++y)
        std::memset(Zeilenanfang(bild->Bildgworld, y), 0, std::size_t(PrvGetRowBytes(bild->Bildgworld)));
    Dekoder d{r, bild->Bildgworld, breite, hoehe, tiefe, pixelbytes, prozent};
    const bool vollstaendig = tiefe <= 8 ? (rle ? d.Indexrle() : d.Indexroh()) : (rle ? d.Farbrle() : d.Farbroh());
    // An index outside the colour map gives its pixel no colour of the file.
    bool ohnefarbe = false;
    if (tiefe <= 8 && k.kartentyp == 1) {
        const UInt32 erster = k.ersterEintrag, letzter = UInt32(k.ersterEintrag) + k.kartenlaenge;
        for (SInt32 y = 0; y < hoehe && !ohnefarbe; ++y) {
            const UInt8* z = Zeilenanfang(bild->Bildgworld, y);
            for (SInt32 x = 0; x < breite && !ohnefarbe; ++x) {
                const UInt32 index = TgaGepacktholen(z, tiefe, x);
                ohnefarbe = index < erster || index >= letzter;
            }
        }
    }

    if (!id.empty()) {
        const auto ende = std::find(id.begin(), id.end(), UInt8(0));
        const SInt32 n = SInt32(ende - id.begin());
        if (n > 0) Kommentarergaenzen(id.data(), n, true, bild->Kommentarhdl, false);
    }
    if ((k.beschreibung & kObenzuerst) == 0) Zeilenumdrehen(bild->Bildgworld, hoehe);
    if (k.beschreibung & kRechtszuerst) Spaltenumdrehen(bild->Bildgworld, breite, hoehe, tiefe);
    Zaehler_stoppen(bild);
    PrvUnlockGWorld(bild->Bildgworld);
    bild->Formatcode = kTgacodetyp;
    Stringholen(kStrtgaformat, bild->Formatname);
    if (tiefe == 32)
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus,
                           true);
    if (!vollstaendig) {
        ALRTOK(kMeldungzeilenfehlen, name, Str255(), modus);
    } else if (ohnefarbe) {
        ALRTOK(kMeldungbeschaedigt, name, Str255(), modus);
        pv::reading::NotePartPicture();
    } else {
        pv::reading::NoteWholePicture();
    }
    return true;
}

bool Tgaeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!bild || !quelle) return false;
    SInt32 gwbreite = 0, gwhoehe = 0;
    PrvGetGWorldSize(quelle, &gwbreite, &gwhoehe);
    const SInt32 quelltiefe = PrvGetPixelDepth(quelle);
    const bool gueltig = quelltiefe == 1 || quelltiefe == 2 || quelltiefe == 4 || quelltiefe == 8 ||
                         quelltiefe == 16 || quelltiefe == 32;
    if (!gueltig || breite < 1 || hoehe < 1 || breite > gwbreite || hoehe > gwhoehe || breite > 0xFFFF ||
        hoehe > 0xFFFF) {
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, kTgaEigenercreator, kTgacodetyp, datei, false, modus)) return false;
    Infotitelausgebennr(prozent, kStrtgaschreiben);

    // Indexed and grey pixels are written a byte each: files of 1, 2 and 4
    // bits per pixel are refused or misread by most other programs. Images of
    // 1 to 4 bits still keep their own kind of file: uncompressed (type 1 or
    // 3) with a colour map of 2^depth entries, as for packed pixels; only
    // 8-bit images are run-length coded. Grey pixels are written as their
    // grey level, so that 0 is black in the file whatever the order of the
    // image's ramp (a ramp starting with white is inverted on the way).
    SInt32 tiefe = quelltiefe < 8 ? 8 : quelltiefe;
    if (tiefe == 32 && !bild->Alphagworld) tiefe = 24;
    const SInt32 methode = pv::prefs::Settings().Savetgamethod;
    const bool indiziert = tiefe == 8;
    const bool grau = indiziert && (Graustufenpalette(bild->Bildpalette, SInt16(quelltiefe), false) ||
                                    Graustufenpalette(bild->Bildpalette, SInt16(quelltiefe), true));
    const bool rle = methode != 1 && quelltiefe >= 8;
    UInt8 kartentyp = 0, bildtyp = 0;
    if (indiziert && grau) {
        bildtyp = rle ? 11 : 3;
    } else if (indiziert) {
        kartentyp = 1;
        bildtyp = rle ? 9 : 1;
    } else {
        bildtyp = rle ? 10 : 2;
    }
    const bool karte = indiziert && !grau;
    const SInt32 kartenlaenge = karte ? (1 << quelltiefe) : 0;
    const std::vector<UInt8> id = Bildkennung(bild);

    Ausgabe aus(datei, modus);
    aus.Byte(UInt8(id.size()));
    aus.Byte(kartentyp);
    aus.Byte(bildtyp);
    aus.Wort(0);
    aus.Wort(UInt32(kartenlaenge));
    aus.Byte(karte ? 24 : 0);
    aus.Wort(0);
    aus.Wort(0);
    aus.Wort(UInt32(breite));
    aus.Wort(UInt32(hoehe));
    aus.Byte(UInt8(tiefe));
    // 16-bit pixels carry no alpha: the attribute bits stay 0, and every
    // reader shows the pixels opaque.
    aus.Byte(tiefe == 32 ? 8 : 0);
    if (!id.empty()) aus.Bytes(id.data(), id.size());
    for (SInt32 i = 0; i < kartenlaenge; ++i) {
        const RGBColor& c = bild->Bildpalette[i];
        aus.Byte(UInt8(c.blue >> 8));
        aus.Byte(UInt8(c.green >> 8));
        aus.Byte(UInt8(c.red >> 8));
    }
    bool ok = aus.Schreiben(false);

    const SInt32 pixelbytes = tiefe == 16 ? 2 : tiefe / 8;  // of the true-colour depths
    std::vector<UInt8> zeile(static_cast<std::size_t>(breite));
    pv::bridges::GWorldLock sperre(quelle);
    for (SInt32 n = 0; ok && n < hoehe; ++n) {
        const UInt8* q = Zeilenanfang(quelle, hoehe - 1 - n);
        if (indiziert) {
            for (SInt32 x = 0; x < breite; ++x) {
                const UInt32 index = TgaGepacktholen(q, quelltiefe, x);
                zeile[std::size_t(x)] = grau ? UInt8(bild->Bildpalette[index].red >> 8) : UInt8(index);
            }
            if (!rle) {
                aus.Bytes(zeile.data(), zeile.size());
            } else {
                // 8 bits: compare bytes
                SInt32 x = 0;
                while (x < breite) {
                    SInt32 gleich = 1;
                    while (x + gleich < breite && gleich < kMaxpaket && zeile[std::size_t(x + gleich)] == zeile[std::size_t(x)])
                        ++gleich;
                    if (gleich >= 2) {
                        aus.Byte(UInt8(128 + gleich - 1));
                        aus.Byte(zeile[std::size_t(x)]);
                        x += gleich;
                        continue;
                    }
                    SInt32 roh = 1;
                    while (roh < kMaxpaket && x + roh < breite &&
                           (x + roh + 1 >= breite || zeile[std::size_t(x + roh)] != zeile[std::size_t(x + roh + 1)]))
                        ++roh;
                    aus.Byte(UInt8(roh - 1));
                    aus.Bytes(zeile.data() + x, std::size_t(roh));
                    x += roh;
                }
            }
        } else {
            // True colour: pixels as the file holds them (B, G, R[, A] or the
            // swapped 16-bit word).
            const SInt32 pb = pixelbytes;
            std::vector<UInt8> pixel(std::size_t(breite) * std::size_t(pb));
            UInt8 p[4];
            for (SInt32 x = 0; x < breite; ++x) {
                Dateipixel(q, x, tiefe == 16 ? 16 : 32, p);
                std::memcpy(pixel.data() + std::size_t(x) * std::size_t(pb), p, std::size_t(pb));
            }
            if (!rle) {
                aus.Bytes(pixel.data(), pixel.size());
            } else {
                auto gleich = [&](SInt32 a, SInt32 b) {
                    return std::memcmp(pixel.data() + std::size_t(a) * std::size_t(pb),
                                       pixel.data() + std::size_t(b) * std::size_t(pb), std::size_t(pb)) == 0;
                };
                SInt32 x = 0;
                while (x < breite) {
                    SInt32 lauf = 1;
                    while (x + lauf < breite && lauf < kMaxpaket && gleich(x, x + lauf)) ++lauf;
                    if (lauf >= 2) {
                        aus.Byte(UInt8(128 + lauf - 1));
                        aus.Bytes(pixel.data() + std::size_t(x) * std::size_t(pb), std::size_t(pb));
                        x += lauf;
                        continue;
                    }
                    SInt32 roh = 1;
                    while (roh < kMaxpaket && x + roh < breite && (x + roh + 1 >= breite || !gleich(x + roh, x + roh + 1)))
                        ++roh;
                    aus.Byte(UInt8(roh - 1));
                    aus.Bytes(pixel.data() + std::size_t(x) * std::size_t(pb), std::size_t(roh) * std::size_t(pb));
                    x += roh;
                }
            }
        }
        ok = aus.Schreiben(true);
        bool abgebrochen = false;
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(n + 1) * 100 / hoehe), true, abgebrochen);
        if (abgebrochen) ok = false;
    }
    if (ok) ok = aus.Schreiben(false);
    if (ok)
        ok = Dateischliessen(datei) == noErr;
    else
        pv::io::AbandonFile(datei);
    return ok;
}
