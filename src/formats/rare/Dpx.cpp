// DPX and Cineon frames.
//
// DPX ("SDPX" big-endian, "XPDS" as a little-endian file stores it): a file
// header with its text fields (file name, date, creator, project,
// copyright), eight image elements of 72 bytes from 780 (only element 0
// drives decoding: descriptor, bit size, packing), and the orientation,
// film and television headers at fixed offsets, whose fields become comment
// lines "key: value". Cineon (80 2A 5F D7, big-endian): eight channels of
// 28 bytes from 196; channel 0 gives the size and the bit size.
//
// The pixels start at the file header's image data offset; every line
// begins on a 32-bit boundary. Each component keeps its 8 most significant
// bits:
// - RGB, packing 1, 10 bits: one 32-bit word in file order per pixel, red
//   in bits 31-22, green 21-12, blue 11-2.
// - RGB, packing 1, 8 bits: three bytes, blue-green-red in a little-endian
//   file; 12 and 16 bits (any packing for 16): three 16-bit words in file
//   order, the high byte kept, lines padded to 16 bits only.
// - RGB, other packings: ceil(3 x bits / 8) bytes per pixel read as a
//   big-endian bit string, red first (Cineon's 10-bit words come out as
//   the 32-bit word rule).
// - RGBA (descriptor 51) and ABGR (52): the same rules with four
//   components: 8 bits four bytes, 12 (packing 1) and 16 bits four 16-bit
//   words, 10 bits with packing 1 a stream of samples three to a 32-bit
//   word (bits 31-22, 21-12, 11-2) running on from pixel to pixel, each line
//   starting a new word; other packings a bit string of ceil(4 x bits / 8)
//   bytes. Their alpha becomes the image's alpha channel.
// - Luminance (descriptor 6): 8 bits a byte a pixel, 16 bits a word a
//   pixel, 10 bits with packing 1 three samples a word, the first sample in
//   bits 11-2, then 21-12 and 31-22.
// Colour-difference frames (descriptors 100 to 103) and other luminance
// layouts are refused with a message; a file that ends before its pixels
// do keeps the missing pixels black and says so.
//
// The fields of every image element are listed on the diagnostic log.
#include "formats/rare/Dpx.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "metadata/Comments.h"
#include "platform/memory/MacMemory.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrdpxformat = 714;
constexpr SInt16 kStrdpxlesen = 715;
constexpr OSType kDpxcodetyp = FourCC("DPXx");
constexpr UInt32 kDpxmagic = 0x53445058;
constexpr UInt32 kDpxmagicumgedreht = 0x58504453;
constexpr UInt32 kCineonmagic = 0x802A5FD7;
constexpr SInt16 kMeldungzeilenfehlen = 107;  // list 400: the file ends before its rows
constexpr SInt16 kMeldungartnichtlesbar = 224;  // list 400: a kind of image that cannot be read

enum class Dpxart { keine, dpx, cineon };

// Bytes of the file at fixed offsets; what lies beyond the end reads as 0.
struct Dpxbytes {
    const UInt8* p;
    std::size_t n;
    bool klein;
    UInt8 b(std::size_t o) const { return o < n ? p[o] : 0; }
    UInt32 u32(std::size_t o) const {
        const UInt32 a = b(o), c = b(o + 1), d = b(o + 2), e = b(o + 3);
        return klein ? (e << 24 | d << 16 | c << 8 | a) : (a << 24 | c << 16 | d << 8 | e);
    }
    UInt16 u16(std::size_t o) const {
        const UInt16 a = b(o), c = b(o + 1);
        return UInt16(klein ? (c << 8 | a) : (a << 8 | c));
    }
    // A text field up to its first zero byte.
    std::string text(std::size_t o, std::size_t laenge) const {
        std::string t;
        for (std::size_t i = 0; i < laenge; ++i) {
            const UInt8 c = b(o + i);
            if (c == 0) break;
            t.push_back(char(c));
        }
        return t;
    }
};

struct Dpxkopf {
    Dpxart art = Dpxart::keine;
    bool klein = false;
    UInt32 datenanfang = 0;
    SInt32 breite = 0, hoehe = 0;
    UInt8 bitgroesse = 0, deskriptor = 0;
    UInt16 packung = 0;
};

Dpxart Dpxartbestimmen(const UInt8* p, std::size_t n, bool& klein) {
    if (n < 4) return Dpxart::keine;
    const UInt32 m = UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
    klein = m == kDpxmagicumgedreht;
    if (m == kDpxmagic || m == kDpxmagicumgedreht) return Dpxart::dpx;
    if (m == kCineonmagic) return Dpxart::cineon;
    return Dpxart::keine;
}

void Dpxliste(bool auflisten, const char* name, SInt64 wert) {
    if (auflisten) Diagnosezeileausgeben(std::string(name) + std::to_string(wert));
}

// Reads the header into `kopf` and sets the comment lines and the two time
// texts; with `auflisten` the fields of the eight elements go to the
// diagnostic log.
Dpxkopf Dpxkopflesen(const UInt8* p, std::size_t n, Handle& kommentar, Str255& zeitcode, Str255& userbits,
                     bool auflisten) {
    Dpxkopf k;
    k.art = Dpxartbestimmen(p, n, k.klein);
    if (k.art == Dpxart::keine) return k;
    const Dpxbytes d{p, n, k.klein};
    k.datenanfang = d.u32(4);
    if (k.art == Dpxart::cineon) {
        Keywordsetzen(kommentar, "TITLE", d.text(32, 100));
        Keywordsetzen(kommentar, "DATE", d.text(132, 24));
        for (std::size_t i = 0; i < 8; ++i) {
            const std::size_t o = 196 + 28 * i;
            Dpxliste(auflisten, "Data sign: ", d.u16(o));
            Dpxliste(auflisten, "Bit size: ", d.b(o + 2));
            Dpxliste(auflisten, "Width: ", SInt32(d.u32(o + 4)));
            Dpxliste(auflisten, "Height: ", SInt32(d.u32(o + 8)));
            Dpxliste(auflisten, "Ref low data: ", SInt32(d.u32(o + 12)));
            Dpxliste(auflisten, "Ref low quanz: ", SInt32(d.u32(o + 16)));
            Dpxliste(auflisten, "Ref high data: ", SInt32(d.u32(o + 20)));
            Dpxliste(auflisten, "Ref high quanz: ", SInt32(d.u32(o + 24)));
        }
        k.bitgroesse = d.b(198);
        k.breite = SInt32(d.u32(200));
        k.hoehe = SInt32(d.u32(204));
        k.packung = 5;  // read by the bit-string rule
        return k;
    }
    Keywordsetzen(kommentar, "TITLE", d.text(36, 100));
    Keywordsetzen(kommentar, "DATE", d.text(136, 24));
    Keywordsetzen(kommentar, "OWNER", d.text(160, 100));
    Keywordsetzen(kommentar, "CATEGORY", d.text(260, 200));
    Keywordsetzen(kommentar, "COPYRIGHT", d.text(460, 200));
    k.breite = SInt32(d.u32(772));
    k.hoehe = SInt32(d.u32(776));
    for (std::size_t i = 0; i < 8; ++i) {
        const std::size_t o = 780 + 72 * i;
        if (i == 0) {
            k.deskriptor = d.b(o + 20);
            k.bitgroesse = d.b(o + 23);
            k.packung = d.u16(o + 24);
            Keywordsetzen(kommentar, "DESC", d.text(o + 40, 32));
        }
        Dpxliste(auflisten, "Data sign: ", SInt32(d.u32(o)));
        Dpxliste(auflisten, "Ref low data: ", SInt32(d.u32(o + 4)));
        Dpxliste(auflisten, "Ref low quanz: ", SInt32(d.u32(o + 8)));
        Dpxliste(auflisten, "Ref high data: ", SInt32(d.u32(o + 12)));
        Dpxliste(auflisten, "Ref high quanz: ", SInt32(d.u32(o + 16)));
        Dpxliste(auflisten, "Descriptor: ", d.b(o + 20));
        Dpxliste(auflisten, "Transfer: ", d.b(o + 21));
        Dpxliste(auflisten, "Colorimetric: ", d.b(o + 22));
        Dpxliste(auflisten, "Bit Size: ", d.b(o + 23));
        Dpxliste(auflisten, "Packing: ", d.u16(o + 24));
        Dpxliste(auflisten, "Encoding: ", d.u16(o + 26));
        Dpxliste(auflisten, "Data Offset: ", SInt32(d.u32(o + 28)));
        Dpxliste(auflisten, "Eol Padding: ", SInt32(d.u32(o + 32)));
        Dpxliste(auflisten, "Eo Image Pad: ", SInt32(d.u32(o + 36)));
    }
    auto zahl = [&](const char* schluessel, std::size_t o) {
        Keywordsetzen(kommentar, schluessel, std::to_string(SInt32(d.u32(o))));
    };
    zahl("X-Offset", 1408);
    zahl("Y-Offset", 1412);
    zahl("X-Center", 1416);
    zahl("Y-Center", 1420);
    zahl("X Original Size", 1424);
    zahl("Y Original Size", 1428);
    Keywordsetzen(kommentar, "Source Image Filename", d.text(1432, 100));
    Keywordsetzen(kommentar, "Source Image Date/Time", d.text(1532, 24));
    Keywordsetzen(kommentar, "Input Device Name", d.text(1556, 32));
    Keywordsetzen(kommentar, "Input Device Serial Number", d.text(1588, 32));
    Keywordsetzen(kommentar, "Film manufacturer ID", d.text(1664, 2));
    Keywordsetzen(kommentar, "Film type ID", d.text(1666, 2));
    Keywordsetzen(kommentar, "Frame offset", d.text(1668, 2));
    Keywordsetzen(kommentar, "Prefix", d.text(1670, 6));
    Keywordsetzen(kommentar, "Count", d.text(1676, 4));
    Keywordsetzen(kommentar, "position in sequence", pv::dpx::Bcdtext(d.u32(1712), ":"));
    // The time code and user bits are 32-bit fields: their hours (or first
    // group) are the high byte of the number, in either byte order.
    const std::string zc = pv::dpx::Bcdtext(d.u32(1920), ":");
    const std::string ub = pv::dpx::Bcdtext(d.u32(1924), ":");
    Keywordsetzen(kommentar, "SMPTE time code", zc);
    Keywordsetzen(kommentar, "SMPTE user bits", ub);
    zeitcode.assign(zc);
    userbits.assign(ub);
    return k;
}

std::size_t Dpxzeilenlaenge(std::size_t bytes) { return (bytes + 3) / 4 * 4; }

// The 8 bits of a big-endian bit string from bit `anfang` on.
UInt8 Dpxbits(const UInt8* p, std::size_t anfang) {
    const std::size_t byte = anfang / 8, rest = anfang % 8;
    const UInt32 zwei = UInt32(p[byte]) << 8 | p[byte + 1];
    return UInt8(zwei >> (8 - rest));
}

// The first bytes of a file (an alias resolved first) into the zero-filled
// `kopf`; false when it cannot be opened.
bool Dpxanfanglesen(const FSSpec& datei, std::vector<UInt8>& kopf, SInt32& gelesen) {
    FSSpec ziel = datei;
    SInt32 ordner = 0;
    if (PrvResolveAliasFile(datei, ziel, ordner, 0) != noErr) ziel = datei;
    SInt16 ref = 0;
    if (FSpOpenDF(&ziel, fsRdPerm, &ref) != noErr) return false;
    gelesen = SInt32(kopf.size());
    const OSErr status = FSRead(ref, &gelesen, kopf.data());
    FSClose(ref);
    return status == noErr || status == eofErr;
}

}  // namespace

std::string pv::dpx::Bcdtext(UInt32 wert, const char* trenner) {
    std::string t;
    for (int i = 3; i >= 0; --i) {
        const UInt8 b = UInt8(wert >> (8 * i));
        if (i != 3) t += trenner;
        t += std::to_string(b >> 4);
        t += std::to_string(b & 15);
    }
    return t;
}

// One line of four components (RGBA, or ABGR for descriptor 52) into
// 32-bit pixels, alpha in byte 0; pixels beyond the file stay as they are.
static void Dpxvierkomponenten(const Dpxbytes& d, const Dpxkopf& k, std::size_t anfang, UInt8* ziel) {
    const UInt32 bits = k.bitgroesse;
    const std::size_t n = d.n;
    for (SInt32 x = 0; x < k.breite; ++x) {
        UInt8 c[4] = {0, 0, 0, 0};
        if (k.packung == 1 && bits == 10) {
            bool da = true;
            for (std::size_t i = 0; i < 4; ++i) {
                const std::size_t s = 4 * std::size_t(x) + i;
                const std::size_t o = anfang + 4 * (s / 3);
                if (o > n || n - o < 4) {
                    da = false;
                    break;
                }
                c[i] = UInt8(d.u32(o) >> (24 - 10 * (s % 3)));
            }
            if (!da) continue;
        } else {
            const std::size_t groesse = bits == 8 ? 4 : (bits == 16 || (k.packung == 1 && bits == 12)) ? 8
                                                                                                      : (4 * bits + 7) / 8;
            const std::size_t o = anfang + groesse * std::size_t(x);
            if (o > n || groesse > n - o) continue;
            if (bits == 8) {
                for (std::size_t i = 0; i < 4; ++i) c[i] = d.p[o + i];
            } else if (groesse == 8) {
                for (std::size_t i = 0; i < 4; ++i) c[i] = UInt8(d.u16(o + 2 * i) >> 8);
            } else {
                UInt8 kopie[17] = {};
                std::memcpy(kopie, d.p + o, std::min<std::size_t>(groesse, 16));
                for (std::size_t i = 0; i < 4; ++i) c[i] = Dpxbits(kopie, i * bits);
            }
        }
        UInt8* z = ziel + 4 * std::size_t(x);
        if (k.deskriptor == 52) {
            z[0] = c[0], z[1] = c[3], z[2] = c[2], z[3] = c[1];
        } else {
            z[0] = c[3], z[1] = c[0], z[2] = c[1], z[3] = c[2];
        }
    }
}

Boolean Dpxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 4) return false;
    const auto* p = reinterpret_cast<const UInt8*>(puffer);
    const std::size_t n = std::size_t(laenge);
    bool klein = false;
    if (Dpxartbestimmen(p, n, klein) == Dpxart::keine) return false;
    const Dpxkopf k = Dpxkopflesen(p, n, bild->Kommentarhdl, bild->Smptezeitcode, bild->Smpteuserbits, true);
    if (k.breite <= 0 || k.hoehe <= 0 || k.bitgroesse < 8) return false;
    const Str255 name(datei.name);
    const bool luminanz = k.art == Dpxart::dpx && k.deskriptor == 6;
    const UInt32 bits = k.bitgroesse;
    // Bytes of one line, and whether a layout is known.
    std::size_t zeile = 0;
    const bool vier = k.art == Dpxart::dpx && (k.deskriptor == 51 || k.deskriptor == 52);
    if (vier) {
        const std::size_t w = std::size_t(k.breite);
        if (k.packung == 1 && bits == 10) zeile = 4 * ((4 * w + 2) / 3);
        else if (bits == 8) zeile = Dpxzeilenlaenge(4 * w);
        else if (bits == 16 || (k.packung == 1 && bits == 12)) zeile = 8 * w;
        else if (k.packung != 1 && bits <= 32) zeile = Dpxzeilenlaenge(w * ((4 * bits + 7) / 8));
    } else if (luminanz) {
        if (bits == 8) zeile = Dpxzeilenlaenge(std::size_t(k.breite));
        else if (bits == 16) zeile = 2 * std::size_t(k.breite);
        else if (bits == 10 && k.packung == 1) zeile = 4 * ((std::size_t(k.breite) + 2) / 3);
    } else if (k.packung == 1 && bits == 10) {
        zeile = 4 * std::size_t(k.breite);
    } else if (k.packung == 1 && bits == 8) {
        zeile = Dpxzeilenlaenge(3 * std::size_t(k.breite));
    } else if (bits == 16 || (k.packung == 1 && bits == 12)) {
        zeile = 6 * std::size_t(k.breite);
    } else if (k.packung != 1 && bits <= 32) {
        zeile = Dpxzeilenlaenge(std::size_t(k.breite) * ((3 * bits + 7) / 8));
    }
    if (zeile == 0) {
        ALRTOK(kMeldungartnichtlesbar, name, Str255("DPX"), modus);
        return false;
    }
    // Colour-difference samples (CbYCrY 4:2:2, CbYaCrYa, CbYCr 4:4:4, CbYCrA)
    // are no red, green and blue: read as such they would show wrong
    // colours, so such a frame is refused with its kind.
    if (k.art == Dpxart::dpx && k.deskriptor >= 100 && k.deskriptor <= 103) {
        ALRTOK(kMeldungartnichtlesbar, name, Str255("DPX (CbYCr)"), modus);
        return false;
    }
    bild->Bildbreite = k.breite;
    bild->Bildhoehe = k.hoehe;
    bild->Bildtiefe = 32;
    Infotitelausgebennr(prozent, kStrdpxlesen);
    Zaehler_starten(bild);
    if (!Leerbildpuffermachen(bild, k.breite, k.hoehe, 32, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    GWorldPtr gw = bild->Bildgworld;
    const std::size_t pixelbytes = (3 * bits + 7) / 8;
    bool vollstaendig = true;
    for (SInt32 y = 0; y < k.hoehe; ++y) {
        UInt8* ziel = Zeilenanfang(gw, y);
        const std::size_t anfang = std::size_t(k.datenanfang) + std::size_t(y) * zeile;
        if (anfang > n || zeile > n - anfang) vollstaendig = false;
        const Dpxbytes d{p, n, k.klein};
        if (vier) {
            Dpxvierkomponenten(d, k, anfang, ziel);
        } else for (SInt32 x = 0; x < k.breite; ++x) {
            UInt8* z = ziel + 4 * std::size_t(x);
            UInt8 r = 0, g = 0, b = 0;
            std::size_t o = 0, groesse = 0;
            if (luminanz) {
                if (bits == 10) {
                    o = anfang + 4 * (std::size_t(x) / 3);
                    groesse = 4;
                } else {
                    groesse = bits / 8;
                    o = anfang + groesse * std::size_t(x);
                }
            } else if (k.packung == 1 && bits == 10) {
                o = anfang + 4 * std::size_t(x);
                groesse = 4;
            } else if (k.packung == 1 && bits == 8) {
                o = anfang + 3 * std::size_t(x);
                groesse = 3;
            } else if (bits == 16 || (k.packung == 1 && bits == 12)) {
                o = anfang + 6 * std::size_t(x);
                groesse = 6;
            } else {
                o = anfang + pixelbytes * std::size_t(x);
                groesse = pixelbytes;
            }
            if (o > n || groesse > n - o) continue;  // beyond the file: stays black
            if (luminanz) {
                if (bits == 10) {
                    const UInt32 w = d.u32(o);
                    r = g = b = UInt8(w >> (4 + 10 * (x % 3)));
                } else if (bits == 16) {
                    r = g = b = UInt8(d.u16(o) >> 8);
                } else {
                    r = g = b = p[o];
                }
            } else if (k.packung == 1 && bits == 10) {
                const UInt32 w = d.u32(o);
                r = UInt8(w >> 24);
                g = UInt8(w >> 14);
                b = UInt8(w >> 4);
            } else if (k.packung == 1 && bits == 8) {
                r = p[o];
                g = p[o + 1];
                b = p[o + 2];
                if (k.klein) std::swap(r, b);
            } else if (groesse == 6) {
                r = UInt8(d.u16(o) >> 8);
                g = UInt8(d.u16(o + 2) >> 8);
                b = UInt8(d.u16(o + 4) >> 8);
            } else {
                // The last component's 8 bits may end inside the pixel's
                // last byte; the byte after it is only read when it exists.
                UInt8 kopie[13] = {};
                std::memcpy(kopie, p + o, std::min<std::size_t>(groesse, 12));
                r = Dpxbits(kopie, 0);
                g = Dpxbits(kopie, bits);
                b = Dpxbits(kopie, 2 * bits);
            }
            z[0] = 0;
            z[1] = r;
            z[2] = g;
            z[3] = b;
        }
        bool stopp = false;
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / k.hoehe), true, stopp);
        if (stopp) {
            PrvUnlockGWorld(gw);
            PrvDisposeGWorld(&bild->Bildgworld);
            PrvDisposeCTab(&bild->Bildfarbtabelle);
            Zaehler_stoppen(bild);
            return false;
        }
    }
    PrvUnlockGWorld(gw);
    if (vier) Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
    Stringholen(kStrdpxformat, bild->Formatname);
    bild->Formatcode = kDpxcodetyp;
    Zaehler_stoppen(bild);
    if (!vollstaendig) ALRTOK(kMeldungzeilenfehlen, name, Str255(), modus);
    return true;
}

void Dpxgetmetadata(FSSpec datei, Handle& kommentar, Str255& zeitcode, Str255& userbits) {
    kommentar = nullptr;
    zeitcode.clear();
    userbits.clear();
    std::vector<UInt8> kopf(1928, 0);
    SInt32 gelesen = 0;
    if (!Dpxanfanglesen(datei, kopf, gelesen)) return;
    const std::size_t n = std::size_t(gelesen);
    bool klein = false;
    if (Dpxartbestimmen(kopf.data(), n, klein) != Dpxart::dpx) return;
    Handle text = nullptr;
    Dpxkopflesen(kopf.data(), kopf.size(), text, zeitcode, userbits, false);
    kommentar = text;
}

bool Dogetfiletimecode(FSSpec datei, Str255& zeitcode) {
    zeitcode.clear();
    std::vector<UInt8> kopf(2048, 0);
    SInt32 laenge = 0;
    if (!Dpxanfanglesen(datei, kopf, laenge)) return false;
    // Either byte order: the time code is a 32-bit value in the file's order,
    // as the reader takes it (little-endian frames, such as those of the
    // 16-bit TIFF conversion, would otherwise give no time code to rename by).
    bool klein = false;
    if (laenge < 4 || Dpxartbestimmen(kopf.data(), std::size_t(laenge), klein) != Dpxart::dpx) return false;
    const Dpxbytes d{kopf.data(), kopf.size(), klein};
    zeitcode.assign(pv::dpx::Bcdtext(d.u32(1920), ""));
    return true;
}
