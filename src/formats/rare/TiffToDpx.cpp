// 16-bit RGB TIFF files to 10-bit DPX frames, without opening an image.
//
// The TIFF must be uncompressed, chunky, with 16-bit samples and at least
// three samples a pixel (a fourth and further ones are skipped); its strips
// may hold any number of rows, in either byte order. Each component becomes
// the 10 most significant bits of its sample. The DPX is little-endian,
// version 1.0, one element of 10-bit RGB filled into 32-bit words (red in
// bits 31-22, green 21-12, blue 11-2), with the frame's SMPTE time code at
// 25 frames a second counted over the run from 01:00:00:00.
#include "formats/tiffjpeg/TiffToDpx.h"

#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "foundation/FileHelpers.h"
#include "foundation/FileNames.h"
#include "platform/bytes/ByteReader.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "records/BatchRecords.h"

namespace {

constexpr UInt32 kTiffdpxkopf = 8192;
constexpr OSType kTiffdpxtyp = FourCC("????");
constexpr OSType kTiffdpxcreator = FourCC("PXVN");

struct Tiffdpxbild {
    UInt32 breite = 0, hoehe = 0, bits = 0, kompression = 1, proben = 1, planar = 1, zeilenprostreifen = 0;
    std::vector<UInt32> streifen;
};

// IFD0 of the TIFF in `r`; false when it is not a TIFF this conversion takes.
bool Tiffdpxlesen(pv::bytes::ByteReader& r, Tiffdpxbild& t) {
    const std::size_t n = r.size();
    if (n < 8) return false;
    r.seek(0);
    const UInt16 ordnung = r.u16be();
    if (ordnung != 0x4949 && ordnung != 0x4D4D) return false;
    r.setLittleEndian(ordnung == 0x4949);
    const UInt16 magic = r.u16();
    const UInt32 ifd = r.u32();
    if (magic <= 41 || ifd < 8 || ifd >= n || !r.seek(ifd)) return false;
    const UInt16 eintraege = r.u16();
    auto wert = [&](UInt16 typ, std::size_t stelle) -> UInt32 {
        pv::bytes::ByteReader w(r.span().data(), r.size(), r.littleEndian());
        w.seek(stelle);
        return typ == 3 ? w.u16() : w.u32();
    };
    for (UInt32 i = 0; i < eintraege && r.ok(); ++i) {
        const std::size_t stelle = ifd + 2 + 12 * std::size_t(i);
        if (!r.seek(stelle) || !r.has(12)) return false;
        const UInt16 tag = r.u16(), typ = r.u16();
        const UInt32 anzahl = r.u32();
        if (typ != 3 && typ != 4) continue;
        const std::size_t groesse = typ == 3 ? 2 : 4;
        std::size_t werte = stelle + 8;
        if (UInt64(anzahl) * groesse > 4) werte = r.u32();
        if (UInt64(werte) + UInt64(anzahl) * groesse > n) return false;
        switch (tag) {
            case 256: t.breite = wert(typ, werte); break;
            case 257: t.hoehe = wert(typ, werte); break;
            case 258: t.bits = wert(typ, werte); break;
            case 259: t.kompression = wert(typ, werte); break;
            case 277: t.proben = wert(typ, werte); break;
            case 278: t.zeilenprostreifen = wert(typ, werte); break;
            case 284: t.planar = wert(typ, werte); break;
            case 273:
                t.streifen.resize(anzahl);
                for (UInt32 k = 0; k < anzahl; ++k) t.streifen[k] = wert(typ, werte + groesse * k);
                break;
            default: break;
        }
    }
    if (t.zeilenprostreifen == 0 || t.zeilenprostreifen > t.hoehe) t.zeilenprostreifen = t.hoehe;
    return t.breite > 0 && t.hoehe > 0 && t.bits == 16 && t.kompression == 1 && t.proben >= 3 && t.planar == 1 &&
           !t.streifen.empty() && UInt64(t.breite) * t.hoehe <= (UInt64(1) << 28);
}

void Tiffdpx32(std::vector<UInt8>& b, std::size_t o, UInt32 w) {
    b[o] = UInt8(w);
    b[o + 1] = UInt8(w >> 8);
    b[o + 2] = UInt8(w >> 16);
    b[o + 3] = UInt8(w >> 24);
}
void Tiffdpx16(std::vector<UInt8>& b, std::size_t o, UInt16 w) {
    b[o] = UInt8(w);
    b[o + 1] = UInt8(w >> 8);
}
void Tiffdpxtext(std::vector<UInt8>& b, std::size_t o, const char* text) {
    std::memcpy(b.data() + o, text, std::strlen(text));
}
UInt8 Tiffdpxbcd(UInt32 wert) { return UInt8((wert / 10) << 4 | (wert % 10)); }

// The source's name on the disk without an extension of letters and digits,
// cut to 59 characters, plus ".dpx".
std::string Tiffdpxname(const Str63& quelle) { return Namensstamm(Ganzername(quelle), 59) + ".dpx"; }

}  // namespace

bool Tiffdpxziel(const FSSpec& quelle, const FSSpec& zielordner, FSSpec& ziel) {
    std::string ordner;
    if (pv::files::DirIDToPath(zielordner.parID, ordner) != noErr) return false;
    const OSErr s = pv::files::PathToSpec(ordner + "/" + Tiffdpxname(quelle.name), ziel);
    return s == noErr || s == fnfErr;
}

bool Tiff16todpx10(Mfrec* mf, const FSSpec& quelle, const FSSpec& ziel, const Str255* zielname) {
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    if (PrvReadFileData(quelle, daten, laenge) != noErr || !daten) return false;
    pv::bytes::ByteReader r(daten, std::size_t(laenge));
    Tiffdpxbild t;
    const bool tiff = Tiffdpxlesen(r, t);
    if (!tiff) {
        DisposePtr(daten);
        return false;
    }
    const std::size_t pixel = std::size_t(t.breite) * t.hoehe;
    std::vector<UInt8> dpx(kTiffdpxkopf + 4 * pixel, 0);
    // File header.
    Tiffdpx32(dpx, 0, 0x53445058);
    Tiffdpx32(dpx, 4, kTiffdpxkopf);
    Tiffdpxtext(dpx, 8, "v1.0");
    Tiffdpx32(dpx, 16, UInt32(dpx.size()));
    Tiffdpx32(dpx, 24, 1664);
    Tiffdpx32(dpx, 28, 384);
    Tiffdpx32(dpx, 32, 6144);
    const std::string quellname = Str255(quelle.name).str();
    Tiffdpxtext(dpx, 36, quellname.substr(0, 99).c_str());
    Tiffdpxtext(dpx, 160, "Pixvane");
    Tiffdpx32(dpx, 660, 0xFFFFFFFF);
    // Image header: one element.
    Tiffdpx16(dpx, 768, 0);
    Tiffdpx16(dpx, 770, 1);
    Tiffdpx32(dpx, 772, t.breite);
    Tiffdpx32(dpx, 776, t.hoehe);
    for (std::size_t e = 1; e < 8; ++e) std::memset(dpx.data() + 780 + 72 * e, 0xFF, 72);
    Tiffdpx32(dpx, 780, 0);
    Tiffdpx32(dpx, 784, 0);
    Tiffdpx32(dpx, 788, 0);
    Tiffdpx32(dpx, 792, 1023);
    Tiffdpx32(dpx, 796, 0x4003126F);  // 2.048
    dpx[800] = 50;  // RGB
    dpx[801] = 2;   // linear
    dpx[802] = 0;
    dpx[803] = 10;
    Tiffdpx16(dpx, 804, 1);
    Tiffdpx16(dpx, 806, 0);
    Tiffdpx32(dpx, 808, kTiffdpxkopf);
    Tiffdpx32(dpx, 812, 0);
    Tiffdpx32(dpx, 816, 0);
    // Orientation header: offsets and sizes.
    std::memset(dpx.data() + 1408, 0xFF, 16);
    Tiffdpx32(dpx, 1424, t.breite);
    Tiffdpx32(dpx, 1428, t.hoehe);
    // Television header: the time code of this frame, hours 01.
    const UInt32 c = mf ? UInt32(mf->Dpxbildzaehler) : 0;
    dpx[1920] = Tiffdpxbcd(c % 25);
    dpx[1921] = Tiffdpxbcd((c / 25) % 60);
    dpx[1922] = Tiffdpxbcd((c / 1500) % 60);
    dpx[1923] = 0x01;
    std::memset(dpx.data() + 1924, 0, 4);
    // Pixels.
    const std::size_t zeile = std::size_t(t.breite) * t.proben * 2;
    const std::size_t n = std::size_t(laenge);
    for (UInt32 y = 0; y < t.hoehe; ++y) {
        const UInt32 s = y / t.zeilenprostreifen;
        const UInt64 anfang =
            s < t.streifen.size() ? UInt64(t.streifen[s]) + UInt64(y % t.zeilenprostreifen) * zeile : UInt64(n);
        for (UInt32 x = 0; x < t.breite; ++x) {
            const UInt64 o = anfang + UInt64(x) * t.proben * 2;
            UInt32 wort = 0;
            if (o + 6 <= n) {
                r.seek(std::size_t(o));
                const UInt32 rot = r.u16() >> 6, gruen = r.u16() >> 6, blau = r.u16() >> 6;
                wort = rot << 22 | gruen << 12 | blau << 2;
            }
            Tiffdpx32(dpx, kTiffdpxkopf + 4 * (std::size_t(y) * t.breite + x), wort);
        }
    }
    DisposePtr(daten);
    // The frame is named by the source's whole name (one Mac Roman cannot
    // hold is known by a stand-in), in the target's folder, unless the
    // caller gives the name.
    FSSpec aus = ziel;
    if (zielname) {
        aus.name = Str63(*zielname);
    } else if (!Tiffdpxziel(quelle, ziel, aus)) {
        return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(aus, kTiffdpxcreator, kTiffdpxtyp, datei, false, 1)) return false;
    bool ok = Blockschreiben(datei, SInt32(dpx.size()), dpx.data(), 1);
    if (ok)
        ok = Dateischliessen(datei) == noErr;
    else
        pv::io::AbandonFile(datei);
    if (ok && mf) ++mf->Dpxbildzaehler;
    return ok;
}
