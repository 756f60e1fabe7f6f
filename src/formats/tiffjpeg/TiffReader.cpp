// The TIFF reader: turns a TIFF file held in memory into a filled image
// record. It decides byte order, page, colour kind and pixel depth, the
// limits and their messages, and the finishing steps after decoding (bit
// order, 16-bit reduction, alpha channel, CMYK and Lab marks, GeoTIFF text and
// map transform, orientation, format text); the directory reader fills the directory
// record and the strip and tile decoders fill the pixels.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvProfileFiles.h"
#include "records/LoadOptions.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/tiffjpeg/TiffCodecs.h"
#include "formats/tiffjpeg/TiffDecoders.h"
#include "formats/tiffjpeg/TiffDirectory.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "formats/tiffjpeg/TiffSamples.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/SmallUtilities.h"
#include "foundation/TempCopies.h"
#include "foundation/WholePicture.h"
#include "metadata/Exif.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "processing/GreyCopy.h"
#include "metadata/Comments.h"
#include "records/Bildrec.h"

namespace pv::tiff::detail {
namespace {

// The 16-bit grey samples (big-endian in the reader's buffer) stay with the
// image in host order, for levels, gamma and 16-bit saving; without memory
// for them the image simply has none.
void Graukopiebehalten(Bildrec* bild, const Tiffinforec& info, double unten, double oben) {
    if (!info.Sechzehnbitpuffer || info.Breite <= 0 || info.Hoehe <= 0) return;
    const SInt64 anzahl = SInt64(info.Breite) * info.Hoehe;
    Handle h = NewHandle(Size(anzahl * 2));
    if (!h) return;
    const auto* q = reinterpret_cast<const UInt8*>(info.Sechzehnbitpuffer);
    auto* z = reinterpret_cast<UInt16*>(*h);
    for (SInt64 i = 0; i < anzahl; ++i) z[i] = UInt16((UInt32(q[2 * i]) << 8) | q[2 * i + 1]);
    pv::processing::Graukopiesetzen(bild, h, unten, oben);
}

constexpr OSType kFormatcodetiff = FourCC("TIFF");
constexpr OSType kFormatcodejpeg = FourCC("JPEG");
constexpr OSType kFormatcodejbi = FourCC("JBI ");
constexpr SInt32 kGroessemax = 64000;
constexpr SInt32 kSeiteneintraegemax = 120;
constexpr SInt32 kVerzeichnissemax = 65536;
constexpr SInt16 kTiffReaderMeldungunlesbar = 601;  // list 400: the image file is damaged and cannot be read
constexpr SInt16 kTiffReaderMeldungbeschaedigt = 122;  // list 400: damaged, only what could be read is shown

// Program strings.
constexpr SInt16 kTiffReaderStrunkomprimiert = 4;
constexpr SInt16 kTiffReaderStrpackbits = 5;
constexpr SInt16 kStrlesen = 89;
constexpr SInt16 kStrbitmap = 126;
constexpr SInt16 kStrgrau = 127;
constexpr SInt16 kStrindiziert = 128;
constexpr SInt16 kStrrgb = 129;
constexpr SInt16 kStrtiff = 130;
constexpr SInt16 kStrccittmh = 148;
constexpr SInt16 kTiffReaderStrlzw = 149;
constexpr SInt16 kStrbitfolge = 309;
constexpr SInt16 kStrt4eindim = 338;
constexpr SInt16 kStrccittg4 = 339;
constexpr SInt16 kStrjbi = 608;
constexpr SInt16 kStrjpeg = 666;
constexpr SInt16 kStrstreifen = 667;
constexpr SInt16 kStrkacheln = 668;
constexpr SInt16 kStrplanar = 670;
constexpr SInt16 kStrchunky = 671;
constexpr SInt16 kStrt4zweidim = 689;

bool Ein(SInt32 wert) { return wert != 0; }
const Parameterrec* Prefs() { return &pv::prefs::Settings(); }

UInt32 TiffReaderLies16(const UInt8* p, bool le) {
    return le ? UInt32(p[0] | (p[1] << 8)) : UInt32((p[0] << 8) | p[1]);
}
UInt32 TiffReaderLies32(const UInt8* p, bool le) {
    return le ? UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16) | (UInt32(p[3]) << 24)
              : (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
}

Str255 Zahltext(SInt64 n) { return Str255(std::to_string(n)); }

std::string Endung(const FSSpec& datei) {
    const std::string name = datei.name.str();
    const auto punkt = name.rfind('.');
    std::string e = punkt == std::string::npos ? std::string() : name.substr(punkt + 1);
    for (char& c : e) c = char(std::toupper(static_cast<unsigned char>(c)));
    return e;
}

void Ausgabe(const std::string& zeile) {
    if (Prefs() && Ein(Prefs()->Miscverboseconsole)) {
        std::fputs(zeile.c_str(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}

// The side file "<name>.JBT" of a JBI file is appended to the comment.
void Jbikommentar(Bildrec* bild, const FSSpec& datei) {
    char pfad[1024];
    if (Pvgetposixpath(datei, pfad, sizeof pfad) != noErr) return;
    std::string p(pfad);
    const auto punkt = p.rfind('.');
    if (punkt == std::string::npos) return;
    for (const char* endung : {".JBT", ".jbt"}) {
        const std::string kandidat = p.substr(0, punkt) + endung;
        std::FILE* f = std::fopen(kandidat.c_str(), "rb");
        if (!f) continue;
        std::vector<char> text(65536);
        const std::size_t n = std::fread(text.data(), 1, text.size(), f);
        std::fclose(f);
        if (n > 0) Kommentarergaenzen(text.data(), SInt32(n), true, bild->Kommentarhdl, false);
        return;
    }
}

// Offset of the next IFD after the one at `pos`, 0 when there is none.
UInt32 Naechstesifd(const UInt8* daten, SInt32 laenge, bool le, SInt64 pos) {
    if (pos < 0 || pos + 2 > laenge) return 0;
    const SInt64 anzahl = TiffReaderLies16(daten + pos, le);
    const SInt64 naechster = pos + 2 + 12 * anzahl;
    if (naechster + 4 > laenge) return 0;
    return TiffReaderLies32(daten + naechster, le);
}

void Bitfolgeumkehren(GWorldPtr gw, Prozentdialogrec* prozent) {
    static const auto tabelle = [] {
        std::array<UInt8, 256> t{};
        for (int b = 0; b < 256; ++b) {
            UInt8 r = 0;
            for (int i = 0; i < 8; ++i) r = UInt8(r | (((b >> i) & 1) << (7 - i)));
            t[std::size_t(b)] = r;
        }
        return t;
    }();
    Infotitelausgebennr(prozent, kStrbitfolge);
    UInt8* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 rb = PrvGetRowBytes(gw);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    for (SInt32 y = 0; y < h; ++y) {
        UInt8* z = basis + SInt64(y) * rb;
        for (SInt32 x = 0; x < rb; ++x) z[x] = tabelle[z[x]];
        if (prozent) ProzentZahlSetzen(prozent, SInt32(SInt64(y + 1) * 100 / h));
    }
}

// TIFF's CIE L*a*b* keeps a* and b* as signed bytes; the Lab pixels of an
// image carry them offset by 128, as the conversion to RGB expects.
void Labvorzeichenumsetzen(GWorldPtr gw) {
    UInt8* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 rb = PrvGetRowBytes(gw);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    for (SInt32 y = 0; y < h; ++y) {
        UInt8* z = basis + SInt64(y) * rb;
        for (SInt32 x = 0; x < w; ++x) z[4 * x + 2] ^= 0x80, z[4 * x + 3] ^= 0x80;
    }
}

// Colours stored multiplied by their alpha (ExtraSamples 1) are divided by it
// again when an alpha channel was made and the setting asks for it, as other
// readers give such files.
void Vormultipliziertesalphaaufloesen(Bildrec* bild, const Tiffinforec& info, const Str255& dateiname) {
    if (info.Extrasamples != 1 || !bild->Alphagworld || !Prefs() || !Ein(Prefs()->Opentiffcheckpremultiplied)) return;
    // Interleaved 16-bit colours were divided while unpacked.
    if (!info.Vormultipliziert16geteilt) Premultipliedtononpremultiplied(bild, false);
    Ausgabe("[PV] Converting premultiplied alpha to non premultiplied alpha for file " + dateiname.str());
}

bool TiffReaderMelden(SInt16 nummer, const Str255& text1, const Str255& text2, SInt32 modus, bool& abgebrochen) {
    ALRTOK(nummer, text1, text2, modus);
    abgebrochen = true;
    return false;
}

}  // namespace
}  // namespace pv::tiff::detail

using namespace pv::tiff::detail;

SInt32 Tiffseitenanzahl(const UInt8* daten, SInt32 laenge) {
    if (!daten || laenge < 8) return 0;
    const bool le = daten[0] == 'I' && daten[1] == 'I';
    if (!le && !(daten[0] == 'M' && daten[1] == 'M')) return 0;
    SInt32 anzahl = 0;
    std::set<UInt32> besucht;
    UInt32 pos = TiffReaderLies32(daten + 4, le);
    while (pos >= 8 && pos < UInt32(laenge) && besucht.insert(pos).second && SInt32(besucht.size()) < kVerzeichnissemax) {
        if (SInt64(pos) + 2 > laenge) break;
        const SInt32 eintraege = SInt32(TiffReaderLies16(daten + pos, le));
        if (eintraege == 0 || eintraege > kSeiteneintraegemax) break;
        bool breite = false, hoehe = false;
        for (SInt32 e = 0; e < eintraege; ++e) {
            const SInt64 ort = SInt64(pos) + 2 + 12 * e;
            if (ort + 12 > laenge) break;
            const UInt32 tag = TiffReaderLies16(daten + ort, le);
            breite |= tag == 256;
            hoehe |= tag == 257;
        }
        if (!breite || !hoehe) break;
        ++anzahl;
        pos = Naechstesifd(daten, laenge, le, pos);
    }
    return anzahl;
}

void Tiffseitenzaehlen(const UInt8* daten, SInt32 laenge, bool le, SInt32 ifd0, Bildrec* bild, SInt32 modus,
                       bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, Seitenzaehlerrec* seitenrec, SInt32& seite,
                       bool& letzteseite) {
    seite = 0;
    letzteseite = false;
    SInt32 anzahl = 0;
    SInt32 breiten[2] = {0, 0}, hoehen[2] = {0, 0};
    std::set<SInt64> besucht;
    SInt64 pos = ifd0;
    while (pos >= 8 && pos < laenge && besucht.insert(pos).second && SInt32(besucht.size()) < kVerzeichnissemax) {
        if (pos + 2 > laenge) break;
        const SInt32 eintraege = SInt32(SInt16(TiffReaderLies16(daten + pos, le)));
        if (eintraege <= 0 || eintraege > kSeiteneintraegemax) break;
        bool breite = false, hoehe = false;
        for (SInt32 e = 0; e < eintraege; ++e) {
            const SInt64 ort = pos + 2 + 12 * SInt64(e);
            if (ort + 12 > laenge) break;
            const UInt32 tag = TiffReaderLies16(daten + ort, le), typ = TiffReaderLies16(daten + ort + 2, le);
            if (tag != 256 && tag != 257) continue;
            const SInt32 wert = SInt32(typ == 3 ? TiffReaderLies16(daten + ort + 8, le) : TiffReaderLies32(daten + ort + 8, le));
            if (tag == 256) {
                breite = true;
                if (anzahl < 2) breiten[anzahl] = wert;
            } else {
                hoehe = true;
                if (anzahl < 2) hoehen[anzahl] = wert;
            }
        }
        if (!breite || !hoehe) break;
        ++anzahl;
        const UInt32 naechster = Naechstesifd(daten, laenge, le, pos);
        if (naechster == 0 || SInt32(naechster) < 0 || naechster >= UInt32(laenge)) break;
        pos = naechster;
    }
    if (anzahl == 2 && breiten[0] <= 16 && hoehen[0] <= 16 && breiten[1] > 160 && hoehen[1] > 160) {
        // A tiny thumbnail before the image.
        seite = 1;
        return;
    }
    if (anzahl == 2 && breiten[1] < breiten[0] / 4 && hoehen[1] < hoehen[0] / 4) {
        // The second page is a reduced copy of the first.
        if (!vorschau || (breiten[1] < maxbreite && hoehen[1] < maxhoehe))
            seite = 0;
        else
            letzteseite = true;
        return;
    }
    if (anzahl <= 1) return;
    const SInt32 art = Prefs() ? Prefs()->Opentiffmultipagekind : 0;
    switch (art) {
        case 0:
            seite = SeitenNummerHolen(anzahl, modus, seitenrec);
            if (bild) {
                bild->Seitenanzahl = anzahl;
                bild->Seitenindex = seite;
            }
            break;
        case 1:
            seite = 0;
            break;
        case 2:
            seite = std::max(anzahl / 2 - 1, 0);
            break;
        case 3:
            seite = anzahl - 1;
            break;
        case 4:
            seite = std::min(Prefs()->Openmultipagepage, anzahl) - 1;
            break;
        default:
            break;
    }
    seite = std::clamp(seite, 0, anzahl - 1);
}

void Tifffarbmodustext(Str255& text, SInt32 farbart, bool littleendian) {
    Str255 modus;
    switch (farbart) {
        case kTiffartbitmap: Stringholen(kStrbitmap, modus); break;
        case kTiffartgrau: Stringholen(kStrgrau, modus); break;
        case kTiffartpalette: Stringholen(kStrindiziert, modus); break;
        case kTiffartycbcr: modus = Str255("(YCbCr)"); break;
        case kTiffartlab: modus = Str255("(Lab)"); break;
        default: Stringholen(kStrrgb, modus); break;
    }
    text.append(' ');
    text.append(modus);
    text.append(littleendian ? ", Little-Endian" : ", Big-Endian");
}

void Tiffkompressionstext(Str255& text, const Tiffinforec& info) {
    Str255 teil, name;
    switch (info.Kompression) {
        case 1:
        case 32771: Stringholen(kTiffReaderStrunkomprimiert, name); break;
        case 2: Stringholen(kStrccittmh, name); break;
        case 3: Stringholen(info.T4eindimensional ? kStrt4eindim : kStrt4zweidim, name); break;
        case 4: Stringholen(kStrccittg4, name); break;
        case 5: Stringholen(kTiffReaderStrlzw, name); break;
        case 6:
        case 7: Stringholen(kStrjpeg, name); break;
        case 8: name = Str255("ZIP"); break;
        case 32773: Stringholen(kTiffReaderStrpackbits, name); break;
        default:
            // Zstandard, LZMA, WebP, JBIG, LERC: the name of the compression's own text.
            if (Tiffbibliothekskompression(info.Kompression)) {
                const std::string voll = Tiffkompressionsname(info.Kompression).str();
                name = Str255(voll.substr(0, voll.find(" compression")));
            }
            break;
    }
    teil.append(name);
    teil.append('/');
    Str255 s;
    if (info.Gekachelt) {
        Stringholen(kStrkacheln, s);
        teil.append(s);
    } else {
        Stringholen(kStrstreifen, s);
        teil.append(s);
        teil.append('(');
        teil.append(Zahltext(info.Stripoffsetsanzahl));
        teil.append(')');
    }
    if (info.Bitspropixel > 23) {
        Stringholen(info.Chunky ? kStrchunky : kStrplanar, s);
        teil.append('/');
        teil.append(s);
    }
    text.append(", ");
    text.append(teil);
}

void Tiffkommentarnachexif(Bildrec* bild) {
    if (!bild || !bild->Exifdaten || !bild->Kommentarhdl) return;
    static const struct {
        const char* schluessel;
        UInt16 tag;
    } kFelder[] = {{"SCANNERMAKER", 271}, {"SCANNER", 272}, {"SOFTWARE", 305},
                   {"DATE", 306},         {"OWNER", 315},   {"HOST", 316}};
    std::vector<UInt8> block(1024);
    for (const auto& f : kFelder) {
        SInt32 position = 0;
        Tiffasciifeld feld;
        if (!Tiffasciifeldschreiben(bild, block.data(), SInt32(block.size()), position, f.schluessel, feld)) continue;
        if (feld.Anzahl <= 0) continue;
        if (feld.Inline) {
            ExifSetTagBytes(bild->Exifdaten, 0, f.tag, kExifTypeAscii, feld.Inlinebytes, feld.Anzahl);
        } else if (feld.Offset >= 0 && SInt64(feld.Offset) + feld.Anzahl <= SInt64(block.size())) {
            ExifSetTagBytes(bild->Exifdaten, 0, f.tag, kExifTypeAscii, block.data() + feld.Offset, feld.Anzahl);
        }
    }
}

void Lsmkanaelenebeneinander(Bildrec* bild, SInt32 kanaele) {
    if (!bild || !bild->Bildgworld || (kanaele != 2 && kanaele != 3)) return;
    if (PrvGetPixelDepth(bild->Bildgworld) != 32) return;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(bild->Bildgworld, &w, &h);
    if (SInt64(w) * kanaele > kPrvMaxGWorldSide) return;
    GWorldPtr neu = nullptr;
    if (PrvNewGWorld(&neu, w * kanaele, h, 32, nullptr) != noErr || !neu) return;
    pv::bridges::GWorldLock alt(bild->Bildgworld), sperre(neu);
    const UInt8* quelle = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
    UInt8* ziel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
    const SInt32 qrb = PrvGetRowBytes(bild->Bildgworld), zrb = PrvGetRowBytes(neu);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* q = quelle + SInt64(y) * qrb;
        UInt8* z = ziel + SInt64(y) * zrb;
        for (SInt32 x = 0; x < w; ++x) {
            const UInt8 r = q[4 * x + 1], g = q[4 * x + 2], b = q[4 * x + 3];
            UInt8* p1 = z + 4 * SInt64(x);
            UInt8* p2 = z + 4 * (SInt64(w) + x);
            p1[0] = 0, p1[1] = 0, p1[2] = r, p1[3] = 0;
            p2[0] = 0, p2[1] = g, p2[2] = 0, p2[3] = 0;
            if (kanaele == 3) {
                UInt8* p3 = z + 4 * (2 * SInt64(w) + x);
                p3[0] = 0, p3[1] = b, p3[2] = b, p3[3] = b;
            }
        }
    }
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = neu;
    bild->Bildbreite = w * kanaele;
}

Boolean Tiff_auspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, FSSpec& datei, SInt32 modus,
                       Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe,
                       Seitenanforderung* seite, bool& abgebrochen, Ladeoptionen* optionen) {
    if (!bild || !puffer || laenge < 8) return false;
    UInt8* daten = reinterpret_cast<UInt8*>(puffer);
    bild->Tifforientierung = 0;
    bool le;
    if (daten[0] == 'I' && daten[1] == 'I')
        le = true;
    else if (daten[0] == 'M' && daten[1] == 'M')
        le = false;
    else
        return false;
    const Str255 dateiname(datei.name.view());
    if (TiffReaderLies16(daten + 2, le) == 43) {
        // BigTIFF: 64-bit offsets this reader does not follow.
        Stringholen(kStrtiff, bild->Formatname);
        bild->Formatcode = kFormatcodetiff;
        return TiffReaderMelden(kTiffmeldungbigtiff, dateiname, Str255(), modus, abgebrochen);
    }
    const UInt32 ifd0 = TiffReaderLies32(daten + 4, le);
    if (ifd0 < 8 || ifd0 >= UInt32(laenge)) return false;

    Stringholen(kStrtiff, bild->Formatname);
    bild->Formatcode = kFormatcodetiff;
    bild->Bildtiefe = 1;

    SInt32 seitenindex = 0;
    bool letzteseite = false;
    Tiffseitenzaehlen(daten, laenge, le, SInt32(ifd0), bild, modus, vorschau, maxbreite, maxhoehe, seite, seitenindex,
                      letzteseite);

    // The directory of the chosen page (or of the last one).
    auto infohalter = std::make_unique<Tiffinforec>();
    Tiffinforec& info = *infohalter;
    info.Bild = bild;
    struct Freigabe {
        Tiffinforec& i;
        ~Freigabe() { Tiffinforecfreigeben(i); }
    } freigabe{info};
    std::vector<UInt16> unbekannt(kTiffunbekanntmax);
    // The chain of directories up to the chosen page (or the last one).
    std::vector<UInt32> kette;
    {
        std::set<UInt32> besucht;
        UInt32 pos = ifd0;
        for (SInt32 index = 0;; ++index) {
            besucht.insert(pos);
            kette.push_back(pos);
            if (index == seitenindex && !letzteseite) break;
            const UInt32 naechster = Naechstesifd(daten, laenge, le, pos);
            if (naechster == 0 || SInt32(naechster) < 0 || naechster >= UInt32(laenge) || besucht.count(naechster) ||
                SInt32(besucht.size()) >= kVerzeichnissemax)
                break;
            pos = naechster;
        }
    }
    // Every directory on the way is read, as the pages before the chosen
    // one may leave metadata in the image; in a file of very many pages only
    // the first kVollgelesenevorseiten of them, so that a chain of tens of
    // thousands of directories, each naming a block as large as the file,
    // cannot make the walk take hours.
    constexpr std::size_t kVollgelesenevorseiten = 64;
    for (std::size_t index = 0; index < kette.size(); ++index) {
        const bool gewaehlt = index + 1 == kette.size();
        if (!gewaehlt && index >= kVollgelesenevorseiten) continue;
        SInt32 position = SInt32(kette[index]), unbekanntanzahl = 0, jpeglaenge = 0, jpegoffset = 0;
        Tiffifdlesen(daten, position, le, laenge, info, true, unbekanntanzahl, unbekannt.data(), true, modus, dateiname,
                     false, jpeglaenge, jpegoffset, true, true, true, false, true, vorschau);
        if (!gewaehlt && bild->Kommentarhdl) {
            DisposeHandle(bild->Kommentarhdl);
            bild->Kommentarhdl = nullptr;
        }
    }

    if (bild->Exifdaten) Tiffkommentarnachexif(bild);

    // A preview may make do with the EXIF thumbnail.
    if (vorschau && bild->Exifdaten) {
        UInt32 offset = 0, jpeglaenge = 0;
        for (UInt16 ifd : {UInt16(1), UInt16(0)}) {
            offset = jpeglaenge = 0;
            if (ExifGetTagLong(bild->Exifdaten, ifd, 513, offset) && ExifGetTagLong(bild->Exifdaten, ifd, 514, jpeglaenge))
                break;
        }
        if (offset > 0 && jpeglaenge > 0 && SInt64(offset) + jpeglaenge <= laenge) {
            if (Jfifauspacken(bild, puffer + offset, SInt32(jpeglaenge), datei, kFormatcodejpeg, false, false, 0, modus,
                              prozent, vorschau, maxbreite, maxhoehe)) {
                bild->Formatcode = kFormatcodejpeg;
                return true;
            }
        }
    }

    // PixarLog and SGI LogLuv samples are read as 8-bit display values; the
    // directory describes those from here on. LogLuv data of another
    // photometric interpretation is not read.
    const bool anzeigewerte = Tiffanzeigewertesetzen(info);
    const bool logluvunlesbar = (info.Kompression == 34676 || info.Kompression == 34677) && !anzeigewerte;

    // Size, palette and resolution.
    SInt32 breite = info.Breite, hoehe = info.Hoehe;
    if (breite == 1728 && hoehe == 65535) hoehe = info.Hoehe = 1084;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    SInt32 tiefe = info.Bitspropixel;
    for (SInt32 i = 0; i < 256; ++i)
        bild->Bildpalette[i] = RGBColor{info.Colormap[i][0], info.Colormap[i][1], info.Colormap[i][2]};
    if (info.Kompression == 3 || info.Kompression == 4) tiefe = 1;
    if (info.Aufloesungseinheit == 2) {
        bild->Aufloesungx = info.Aufloesungx <= 20 ? 72 : info.Aufloesungx;
        bild->Aufloesungy = info.Aufloesungy <= 20 ? 72 : info.Aufloesungy;
    } else if (info.Aufloesungseinheit == 3) {
        bild->Aufloesungx = (info.Aufloesungx <= 8 ? 28.346 : info.Aufloesungx) * 2.54;
        bild->Aufloesungy = (info.Aufloesungy <= 8 ? 28.346 : info.Aufloesungy) * 2.54;
    }

    // Colour kind.
    SInt32& art = info.Farbart;
    const SInt32 spp = info.Samplespropixel;
    SInt32* bps = info.Bitsprosample;
    if (art == kTiffartycbcr) tiefe = 32;
    if ((art < 1 || art > 6) && art != kTiffartlab) art = tiefe == 1 ? kTiffartbitmap : (tiefe >= 2 && tiefe <= 8) ? kTiffartgrau : kTiffartrgb;
    // Grey and alpha of 16 bits each, interleaved, keep their alpha: both
    // samples are read by their high bytes into a 32-bit image.
    const bool grau16alpha = art == kTiffartgrau && info.Bitspropixel == 32 && spp == 2 &&
                             info.Bitsprosampleanzahl == 2 && bps[0] == 16 && bps[1] == 16;
    if (grau16alpha) {
        tiefe = 32;
    } else if (art == kTiffartgrau && info.Bitspropixel == 32 && spp == 2) {
        info.Bitspropixel = 8;
        tiefe = 8;
    } else if (art == kTiffartgrau && info.Bitspropixel == 32) {
        art = kTiffartrgb;
    }
    Tifffarbmodustext(bild->Formatname, art, le);

    if (Endung(datei) == "JBI") {
        Jbikommentar(bild, datei);
        Stringholen(kStrjbi, bild->Formatname);
        bild->Formatcode = kFormatcodejbi;
    }

    // Sample fix-ups.
    if (art == kTiffartbitmap && info.Bitspropixel >= 2) art = kTiffartgrau;
    if (art == kTiffartgrau && spp == 2 && info.Bitsprosampleanzahl == 1 && bps[0] == 8) {
        info.Bitspropixel = 8;
        bps[1] = 8;
        info.Bitsprosampleanzahl = 2;
    }
    if (art == kTiffartgrau && spp == 2 && info.Bitsprosampleanzahl == 2 && bps[2] == 8) bps[2] = 0;
    if (art == kTiffartpalette && spp == 2 && info.Bitsprosampleanzahl == 1) {
        info.Samplespropixel = 1;
        info.Bitspropixel = 16;
        bps[0] = 16;
        tiefe = 16;
    }
    // One BitsPerSample value for three or more samples holds for each of
    // them, as other readers take it.
    if (info.Bitsprosampleanzahl == 1 && info.Samplespropixel >= 3 && bps[0] > 0) {
        const SInt32 n = std::min(info.Samplespropixel, kTiffbitsprosamplemax);
        for (SInt32 i = 1; i < n; ++i) bps[i] = bps[0];
        info.Bitsprosampleanzahl = n;
    }
    if (art == kTiffartpalette && !info.Colormapvorhanden)
        Graustufenpalettesetzen(bild->Bildpalette, SInt16(std::clamp(tiefe, 1, 8)), info.Photometrisch == 0);
    if (art == kTiffartpalette && info.Bitspropixel >= 9) tiefe = 32;

    // Depth.
    if (art == kTiffartgrau && info.Samplespropixel == 2 && bps[0] == 8 && bps[1] == 8) {
        info.Bitspropixel = 16;
        tiefe = 32;
    } else if (grau16alpha) {
        tiefe = 32;
    } else if (art == kTiffartycbcr) {
        tiefe = 32;
    } else if (art == kTiffartrgb || art == kTiffartcmyk || art == kTiffartlab) {
        tiefe = 32;
        if (bps[0] == 0) {
            bps[0] = bps[1] = bps[2] = 8;
        } else {
            if (info.Samplespropixel >= 4 && bps[3] == 0) bps[3] = bps[0];
            if (info.Samplespropixel >= 5 && bps[4] == 0) bps[4] = bps[0];
        }
    } else if (info.Samplespropixel >= 2) {
        tiefe = bps[0];
    }
    if (art == kTiffartbitmap || art == kTiffartgrau) {
        const bool invertiert = info.Photometrisch == 0;
        // Grey of 3, 5, 6 or 7 bits a sample is unpacked into 8-bit grey.
        if (Graubitsungerade(info)) tiefe = 8;
        if (tiefe >= 9 && tiefe <= 31) {
            tiefe = 8;
            Graustufenpalettesetzen(bild->Bildpalette, 8, invertiert);
        } else if (tiefe <= 8 && tiefe >= 1) {
            Graustufenpalettesetzen(bild->Bildpalette, SInt16(tiefe), invertiert);
        }
    }
    if (tiefe == 3) tiefe = 4;
    bild->Bildtiefe = tiefe;
    if (info.Bitsprosampleanzahl < 2) info.Chunky = true;

    // Floating-point samples (SampleFormat 3) are read at 32 bits, and at 16
    // bits (half precision) as interleaved RGB or RGBA, as values from 0 to 1,
    // or as grey (turned into 16-bit grey samples and reduced as those are);
    // other layouts are not read: as integers they would only give noise.
    bool halb = info.Sampleformate[0] == 3 &&
                ((info.Chunky && info.Samplespropixel >= 3 && art == kTiffartrgb) ||
                 (art == kTiffartgrau && info.Samplespropixel <= 1));
    for (SInt32 i = 0; i < std::clamp<SInt32>(info.Bitsprosampleanzahl, 1, kTiffbitsprosamplemax); ++i)
        if (bps[i] != 16) halb = false;
    for (SInt32 i = 0; i < std::clamp<SInt32>(std::max(info.Samplespropixel, 1), 1, kTiffsampleformatmax); ++i) {
        const SInt32 bits = i < kTiffbitsprosamplemax && bps[i] > 0 ? bps[i] : bps[0];
        if (info.Sampleformate[i] == 3 && !(bits == 16 && halb) && (bits != 32 || info.Sampleformate[0] != 3)) {
            Str255 was(std::to_string(bits) + "-bit floating-point samples");
            return TiffReaderMelden(kTiffmeldungkompression, was, dateiname, modus, abgebrochen);
        }
    }

    // Samples of 32 bits (integers by their top byte, floating-point values
    // scaled) are read from interleaved rows of the codings that keep bytes
    // as they are: none, LZW, deflate and PackBits; every sample of the
    // pixel is 32 bits wide.
    const bool zweiunddreissig = bps[0] == 32 || bps[1] == 32 || bps[2] == 32;
    if (zweiunddreissig) {
        const SInt32 kmp = info.Kompression;
        const bool bytetreu =
            kmp == 1 || kmp == 32771 || kmp == 5 || kmp == 8 || kmp == 32773 || Tiffbibliothekbytetreu(kmp);
        bool gleich = true;
        for (SInt32 i = 0; i < std::clamp<SInt32>(info.Bitsprosampleanzahl, 1, kTiffbitsprosamplemax); ++i)
            if (bps[i] != 32) gleich = false;
        if (!bytetreu || !gleich || !info.Chunky) {
            Str255 was("32-bit samples");
            return TiffReaderMelden(kTiffmeldungkompression, was, dateiname, modus, abgebrochen);
        }
    }

    // No sample is wider than 32 bits; wider declared samples would only make
    // giant row buffers out of a tiny file.
    for (SInt32 i = 0; i < std::clamp<SInt32>(info.Bitsprosampleanzahl, 0, kTiffbitsprosamplemax); ++i) {
        if (bps[i] > 32) {
            Str255 was("samples over 32 bits");
            return TiffReaderMelden(kTiffmeldungkompression, was, dateiname, modus, abgebrochen);
        }
    }

    // Limits.
    if (breite > kGroessemax || hoehe > kGroessemax)
        return TiffReaderMelden(kTiffmeldunggroesse, dateiname, Str255(), modus, abgebrochen);
    if (info.Bitspropixel == 32 && info.Samplespropixel >= 3 && (art == kTiffartbitmap || art == kTiffartpalette))
        return TiffReaderMelden(kTiffmeldung32bit, dateiname, Str255(), modus, abgebrochen);
    if (art == kTiffartrgb && info.Samplespropixel >= 17)
        return TiffReaderMelden(kTiffmeldungsamples, Zahltext(info.Samplespropixel), dateiname, modus, abgebrochen);
    if (info.Falscherfeldtyp != 0)
        return TiffReaderMelden(kTiffReaderMeldungunlesbar, dateiname, Str255(), modus, abgebrochen);
    if (!info.Stripoffsetsvorhanden && !info.Gekachelt)
        return TiffReaderMelden(kTiffmeldungkeinestreifen, dateiname, Str255(), modus, abgebrochen);
    if (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8 && tiefe != 32) {
        Str255 was(std::to_string(tiefe) + "-bit pixels");
        return TiffReaderMelden(kTiffmeldungkompression, was, dateiname, modus, abgebrochen);
    }
    const SInt32 kompression = info.Kompression;
    const bool bekannt = kompression == 1 || kompression == 32771 || kompression == 2 || kompression == 3 ||
                         kompression == 4 || kompression == 5 || kompression == 6 || kompression == 7 ||
                         kompression == 8 || kompression == 32773 ||
                         (Tiffbibliothekskompression(kompression) && !logluvunlesbar);
    if (!bekannt)
        return TiffReaderMelden(kTiffmeldungkompression, Tiffkompressionsname(kompression), dateiname, modus, abgebrochen);
    if (breite < 1 || hoehe < 1) return TiffReaderMelden(kTiffmeldungohnegroesse, dateiname, Str255(), modus, abgebrochen);
    SInt32 bytesprozeile = 0;
    if (Tiffstreifenpassennicht(daten, laenge, le, info, tiefe, bytesprozeile))
        return TiffReaderMelden(kTiffmeldungstreifenbits, dateiname, Zahltext(bps[0]), modus, abgebrochen);
    if (kompression == 5 && info.Predictor != 1 && info.Predictor != 2 &&
        !(info.Predictor == 3 && info.Sampleformate[0] == 3))
        return TiffReaderMelden(kTiffmeldunglzwpraediktor, dateiname, Str255(), modus, abgebrochen);
    // JPEG streams of YCbCr planes stored apart: libtiff writes such files
    // (tiffcp -c jpeg -p separate) but neither it nor any other decoder here
    // reads them back, so nothing tells how their planes were meant.
    if ((kompression == 6 || kompression == 7) && art == kTiffartycbcr && !info.Chunky && info.Samplespropixel >= 2) {
        Str255 was("JPEG-compressed YCbCr in separate planes");
        return TiffReaderMelden(kTiffmeldungkompression, was, dateiname, modus, abgebrochen);
    }

    // The picture must fit in what the file could hold: uncompressed rows as
    // they are, PackBits at most 64 bytes from one, LZW 4096, Deflate 1100,
    // JPEG 1024, Zstandard 33000, LZMA 10000. Fax coding has no such bound (a
    // blank row is one bit), nor have WebP, JBIG and LERC.
    const SInt64 verdichtung = kompression == 32773 ? 64
                               : kompression == 5   ? 4096
                               : kompression == 8   ? 1100
                               : (kompression == 6 || kompression == 7) ? 1024
                               : (kompression == 1 || kompression == 32771) ? 1
                                                                            : Tiffbibliotheksverdichtung(kompression);
    const SInt64 zeilenbytes = (SInt64(breite) * std::max<SInt64>(info.Samplespropixel, 1) *
                                    std::max<SInt64>(bps[0], 1) + 7) / 8;
    // (A picture over the pixel ceiling is refused below with its size.)
    if (verdichtung > 0 && !pv::graphics::PictureTooLarge(breite, hoehe) &&
        !pv::raster::Datenreichen(zeilenbytes, hoehe, SInt64(laenge) * verdichtung, modus)) {
        abgebrochen = true;
        return false;
    }

    // WebP, JBIG and LERC have no such bound: a picture larger than its file
    // could hold uncompressed must have a first strip or tile whose own
    // header describes the chunk the directory says it holds.
    if (Tiffbibliothekskompression(kompression) && verdichtung == 0 &&
        SInt64(zeilenbytes) * hoehe > (SInt64(64) << 20) + 2 * SInt64(laenge)) {
        const bool kacheln = info.Gekachelt;
        const SInt32 anzahl = kacheln ? info.Tileoffsetsanzahl : info.Stripoffsetsanzahl;
        const UInt32 ort = Tifftabelleneintrag(daten, laenge, le, kacheln ? info.Tileoffsetstyp : info.Stripoffsetstyp,
                                               kacheln ? info.Tileoffsetsort : info.Stripoffsetsort, anzahl, 1);
        const SInt32 zaehler = kacheln ? info.Tilebytecountsanzahl : info.Stripbytecountsanzahl;
        const UInt32 bytes = Tifftabelleneintrag(daten, laenge, le,
                                                 kacheln ? info.Tilebytecountstyp : info.Stripbytecountstyp,
                                                 kacheln ? info.Tilebytecountsort : info.Stripbytecountsort, zaehler, 1);
        const SInt32 spalten = kacheln ? info.Kachelbreite : breite;
        const SInt32 zeilen = kacheln ? info.Kachelhoehe : std::min(hoehe, info.Rowsperstrip > 0 ? info.Rowsperstrip : hoehe);
        const SInt64 verfuegbar = ort > 0 && ort < UInt32(laenge) ? std::min<SInt64>(bytes, laenge - SInt64(ort)) : 0;
        // Under FillOrder 2 the coded bytes stand bit-reversed (JBIG's
        // header check takes the fill order itself).
        std::vector<UInt8> gerichtet;
        const UInt8* stueck = verfuegbar > 0 ? daten + ort : nullptr;
        if (stueck && info.Fillorder == 2 && kompression != 34661) {
            gerichtet.assign(stueck, stueck + verfuegbar);
            for (UInt8& b : gerichtet) {
                UInt8 r = 0;
                for (int i = 0; i < 8; ++i) r = UInt8((r << 1) | ((b >> i) & 1));
                b = r;
            }
            stueck = gerichtet.data();
        }
        if (!pv::graphics::PictureTooLarge(breite, hoehe) &&
            (!stueck || !Tiffbibliothekkopfpasst(info, stueck, verfuegbar, spalten, zeilen))) {
            pv::raster::Uebergrossmelden(modus);
            abgebrochen = true;
            return false;
        }
    }

    // Colours multiplied by alpha, when the setting divides them: 16-bit
    // interleaved ones are divided while unpacked, the others afterwards.
    info.Vormultipliziert16teilen =
        info.Extrasamples == 1 && Prefs() && Ein(Prefs()->Opentiffcheckpremultiplied) && bps[0] == 16;

    // Buffers.
    SInt32 fehler = noErr;
    if (breite < 1 || hoehe < 1)
        fehler = paramErr;
    else if (pv::graphics::PictureTooLarge(breite, hoehe))
        fehler = memFullErr;
    if (fehler == noErr && art == kTiffartgrau && info.Samplespropixel <= 1 && info.Bitsprosampleanzahl == 1 &&
        bps[0] >= 9 && bps[0] <= 16) {
        info.Sechzehnbitpuffer = NewPtrClear(Size(SInt64(breite) * hoehe * 2));
        if (!info.Sechzehnbitpuffer) {
            Systemalrtausfuehren(memFullErr, dateiname, modus);
            abgebrochen = true;
            return false;
        }
    }
    if (fehler == noErr)
        fehler = Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, SInt16(tiefe), bild->Bildpalette,
                                     &bild->Bildfarbtabelle);
    if (fehler != noErr) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        // Without a system decoder there is no second way to the pixels.
        Systemalrtausfuehren(SInt16(fehler), dateiname, modus);
        abgebrochen = true;
        return false;
    }

    // Embedded profile.
    if (info.Iccprofillaenge > 0 && info.Iccprofiloffset > 0 &&
        SInt64(info.Iccprofiloffset) + info.Iccprofillaenge <= laenge) {
        FSSpec profil;
        if (PrvSaveProfileData(daten + info.Iccprofiloffset, info.Iccprofillaenge, profil) == noErr) {
            bild->Farbprofilspec = profil;
            bild->Farbprofilaktiv = true;
        }
    }

    // Decoding.
    PrvLockGWorld(bild->Bildgworld);
    std::memset(PrvGetBaseAddr(bild->Bildgworld), 0, std::size_t(PrvGetGWorldByteCount(bild->Bildgworld)));
    Infotitelausgebennr(prozent, kStrlesen);
    Prozentbalkenzeichnen(prozent, false);
    Zaehler_starten(bild);

    Tiffdekodierrec k;
    k.daten = daten;
    k.laenge = laenge;
    k.position = 0;
    k.littleendian = le;
    k.info = &info;
    k.gworld = bild->Bildgworld;
    k.modus = modus;
    k.prozent = prozent;
    k.dateiname = dateiname;

    bool ok = true;
    if (info.Gekachelt) {
        ok = Tiffkachelnlesen(k);
    } else {
        switch (kompression) {
            case 1:
            case 32771: ok = Tiffunkomprimiertlesen(k); break;
            case 2: ok = Tiffccittmhlesen(k); break;
            case 3: ok = info.T4eindimensional ? Tiffccittg3lesen(k) : Tiffccittg32dlesen(k); break;
            case 4: ok = Tiffccittg4lesen(k); break;
            case 5: ok = Tifflzwlesen(k); break;
            case 6:
            case 7: ok = Tiffjpeglesen(k); break;
            case 8: ok = Tiffdeflatelesen(k); break;
            case 32773: ok = Tiffpackbitslesen(k); break;
            default: ok = Tiffbibliothekskompression(kompression) && Tiffbibliothekstreifenlesen(k); break;
        }
    }
    // Pixels whole, but colours from a colour map the file ends inside, a
    // directory entry no writer makes (what else it held is lost), or
    // samples whose size the directory lost: colour, palette and multi-sample
    // pictures must state their BitsPerSample (its default of 1 is for
    // bilevel pictures); 8 bits are taken.
    const bool bitsfehlen = !info.Bitsprosamplevorhanden &&
                            (info.Samplespropixel >= 2 || info.Photometrisch == 2 || info.Photometrisch == 3 ||
                             info.Photometrisch == 5 || info.Photometrisch == 6 || info.Photometrisch == 8);
    if (ok && !k.gemeldet && !k.abbruch &&
        ((info.Colormapunvollstaendig && art == kTiffartpalette) || bitsfehlen || info.Eintragfalsch)) {
        ALRTOK(kTiffReaderMeldungbeschaedigt, dateiname, Str255(), modus);
        k.gemeldet = true;
    }
    if (!ok || k.gemeldet) abgebrochen = true;
    Tiffkompressionstext(bild->Formatname, info);

    if (ok && info.Fillorder == 2 && (kompression == 1 || kompression == 32771)) Bitfolgeumkehren(bild->Bildgworld, prozent);
    if (ok && info.Sechzehnbitpufferbenutzt) {
        double unten = 0, oben = 0;
        if (!Tiff16bitreduzieren(info, vorschau, optionen, &unten, &oben)) ok = false;
        else if (!vorschau) Graukopiebehalten(bild, info, unten, oben);
    }
    if (ok && Endung(datei) == "TIC") PrvInvertGWorldBytes(bild->Bildgworld);

    // Finishing.
    if (art == kTiffartlab) {
        bild->Labdaten = 1;
        if (info.Photometrisch == 8 && tiefe == 32) Labvorzeichenumsetzen(bild->Bildgworld);
    }
    if (info.Modeltiepointanzahl >= 1 && info.Modelpixelscaleanzahl >= 1) bild->Formatname.append(", GEO");
    // The map transform: a tie point (raster i, j, k; model x, y, z) and the
    // pixel scale (x, y); kept as the map position of pixel (0, 0), with the
    // map's y growing upwards as the image's rows go down.
    if (info.Modeltiepointanzahl >= 6 && info.Modelpixelscaleanzahl >= 2) {
        const double* t = info.Modeltiepoint;
        const double* s = info.Modelpixelscale;
        if (std::isfinite(s[0]) && std::isfinite(s[1]) && std::isfinite(t[0]) && std::isfinite(t[1]) &&
            std::isfinite(t[3]) && std::isfinite(t[4])) {
            bild->Georeferenzgueltig = true;
            bild->Geopixelgroessex = s[0];
            bild->Geopixelgroessey = s[1];
            bild->Geotiepunktx = t[3] - t[0] * s[0];
            bild->Geotiepunkty = t[4] + t[1] * s[1];
        }
    }
    Zaehler_stoppen(bild);
    if (k.abbruch) {
        ok = false;
        abgebrochen = true;
    }
    PrvUnlockGWorld(bild->Bildgworld);

    if (ok) {
        bild->Tifforientierung = info.Orientierungvorhanden ? info.Orientierung : 0;
        if (info.Orientierungvorhanden) bild->Exiforientierung = info.Orientierung;
        const bool viele = info.Bitsprosampleanzahl >= 4 || info.Samplespropixel >= 4;
        if (viele && tiefe == 32) {
            if (art == kTiffartcmyk) {
                bild->Cmykdaten = 1;
                // CMYK pixels have no room for a fifth sample (alpha or
                // another ink): the user is told that it was left out.
                if (info.Bitsprosampleanzahl >= 5) ALRTOK(kTiffmeldungextrasamples, dateiname, Str255(), modus);
            } else {
                Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette,
                                   modus, true);
                Ausgabe("[PV] Extracting alpha from file " + dateiname.str());
                Vormultipliziertesalphaaufloesen(bild, info, dateiname);
                if (info.Bitsprosampleanzahl >= 5) ALRTOK(kTiffmeldungextrasamples, dateiname, Str255(), modus);
            }
        } else if (art == kTiffartgrau && info.Samplespropixel == 2 && bps[0] == bps[1] &&
                   (bps[0] == 8 || bps[0] == 16 || bps[0] == 32) && tiefe == 32) {
            Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus,
                               true);
            Vormultipliziertesalphaaufloesen(bild, info, dateiname);
        }
        if (Endung(datei) == "LSM" && (info.Bitsprosampleanzahl == 2 || info.Bitsprosampleanzahl == 3) &&
            info.Newsubfiletype == 0)
            Lsmkanaelenebeneinander(bild, info.Bitsprosampleanzahl);
    } else {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
    }
    // The decoders report rows that their data did not hold.
    if (ok && !k.gemeldet) pv::reading::NoteWholePicture();
    return ok;
}
