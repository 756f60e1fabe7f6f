// Pictures of old PC paint and display programs: Microsoft Paint, PC Paint
// (Pictor), ColoRIX, Alias PIX, the HSV planes of BUF files and DL
// animations. Multi-byte numbers are little-endian except in PIX files.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster2/LegacyRows.h"
#include "formats/raster2/DlAnimation.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "metadata/Comments.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

namespace pvpcpaint {

using pv::legacy::Quellbytes;
using pv::legacy::Sechsbit;
using pv::legacy::Zeilenpuffer;

// In each pair the "lesen" number is the title shown in the progress dialog while reading, the
// other one the format name given to the finished picture.
constexpr SInt16 kStrmsp = 203, kStrmsplesen = 202;
constexpr SInt16 kStrpcpaint = 323, kStrpcpaintlesen = 322;
constexpr SInt16 kStrcolorix = 325, kStrcolorixlesen = 324;
constexpr SInt16 kStrpix = 479, kStrpixlesen = 480;
constexpr SInt16 kStrbuf = 660, kStrbuflesen = 659;
constexpr SInt16 kStrdl = 332, kStrdllesen = 331, kStrdltitel = 369, kStrdlautor = 370;

// Largest width and height taken for a PIX file. At 4 bytes a pixel the largest picture needs
// 262180864 bytes, which still fits a signed 32-bit number.
constexpr SInt32 kPixgrenze = 8096;
// BUF files state no size, so it is fixed here; a plane is 512 * 400 = 204800 bytes.
constexpr SInt32 kBufbreite = 512, kBufhoehe = 400, kBufebene = kBufbreite * kBufhoehe;
// A DL screen is 320 x 200 pixels of one byte.
constexpr SInt32 kDlschirm = 64000, kDlschirmbreite = 320;

// 256 palette entries of 6-bit red, green and blue from `pos`.
void Sechsbitpalette(const Quellbytes& d, SInt64 pos, RGBColor* palette) {
    // Takes 768 bytes in all, which callers must allow for when they place what follows the
    // palette.
    for (SInt32 i = 0; i < 256; ++i)
        Rgb8bitsetzen(palette[i], Sechsbit(d.B(pos + 3 * i)), Sechsbit(d.B(pos + 3 * i + 1)),
                      Sechsbit(d.B(pos + 3 * i + 2)));
}

// A colour of hue, saturation and value (0..65535 each) as 8-bit red,
// green and blue.
void Hsvnachrgb8(UInt32 h, UInt32 s, UInt32 v, UInt8& r, UInt8& g, UInt8& b) {
    // Hue is divided by 65536, not 65535, so that `hh` stays below 6: 65535 gives 5.9999 and
    // sector 5. Saturation and value are to reach exactly 1.0 and are divided by 65535.
    const double hh = h / 65536.0 * 6.0, ss = s / 65535.0, vv = v / 65535.0;
    const int sektor = std::clamp(int(hh), 0, 5);
    const double f = hh - sektor;
    // In each sector one channel is at `vv`, one at the minimum `p`, and the third falls (`q`) or
    // rises (`t`) with `f`. Example: h = 21845 with full s and v gives sector 1 and f = 0.9999, so
    // q is nearly 0 and the colour is 0, 255, 0.
    const double p = vv * (1 - ss), q = vv * (1 - ss * f), t = vv * (1 - ss * (1 - f));
    double c[3];
    switch (sektor) {
        case 0:
            c[0] = vv, c[1] = t, c[2] = p;
            break;
        case 1:
            c[0] = q, c[1] = vv, c[2] = p;
            break;
        case 2:
            c[0] = p, c[1] = vv, c[2] = t;
            break;
        case 3:
            c[0] = p, c[1] = q, c[2] = vv;
            break;
        case 4:
            c[0] = t, c[1] = p, c[2] = vv;
            break;
        default:
            c[0] = vv, c[1] = p, c[2] = q;
            break;
    }
    // Clamping before the scaling keeps rounding errors from leaving 0..255, where the cast to a
    // byte would wrap.
    r = UInt8(std::lround(std::clamp(c[0], 0.0, 1.0) * 255));
    g = UInt8(std::lround(std::clamp(c[1], 0.0, 1.0) * 255));
    b = UInt8(std::lround(std::clamp(c[2], 0.0, 1.0) * 255));
}

// A DL text: stored with every byte inverted, ended by a 0 byte.
std::string Dltext(const Quellbytes& d, SInt64 pos, SInt32 n) {
    std::string text;
    // At most `n` bytes are looked at, so a text that fills its field needs no end mark.
    for (SInt32 i = 0; i < n; ++i) {
        const UInt8 c = d.B(pos + i);
        // The end mark is tested on the stored byte, before the inversion.
        if (c == 0) break;
        // Stored values from 224 up would become the control characters 31 to 0 and are made
        // spaces; 190, for example, becomes 65, an "A".
        text.push_back(c >= 224 ? ' ' : char(255 - c));
    }
    return text;
}

// Adds a line to the picture's comment: the label from string `nr`, a space, then the text.
void Dlkommentar(Bildrec* bild, SInt16 nr, const std::string& text) {
    Str255 titel;
    Stringholen(nr, titel);
    std::string zeile(titel.view());
    zeile += ' ';
    zeile += text;
    Kommentarergaenzen(zeile.data(), SInt32(zeile.size()), true, bild->Kommentarhdl, false);
}

// The DL animation block: header, sequence, screens.
struct Dlkopf {
    // Head of the block that Dlauspacken builds and Dlanimationlesen checks. Behind it come
    // `frames` image numbers of 4 bytes, then `schirme` screens of 64000 bytes. `frames` is the
    // length of the sequence, in which an image may occur repeatedly, not the number of images.
    OSType kennung;
    SInt32 bildbreite, bildhoehe, bilderjeschirm, schirme, frames;
};
// Marks the block itself and also serves as the picture's film type and format code.
constexpr OSType kDlkennung = FourCC("DLdl");

}  // namespace pvpcpaint

// Reads both versions into one buffer of 1-bit rows. Damage is collected in `beschaedigt` rather
// than ending the reading, so what could be read is still shown.
Boolean Mspauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pvpcpaint;
    if (!bild || !puffer) return false;
    const Quellbytes d(puffer, laenge);
    const bool danm = d.Gleich(0, "DanM");
    if (!danm && !d.Gleich(0, "LinS")) return false;
    const SInt32 breite = SInt32(d.W16le(4)), hoehe = SInt32(d.W16le(6));
    if (breite <= 0 || hoehe <= 0) return false;
    Infotitelausgebennr(prozent, kStrmsplesen);
    Zaehler_starten(bild);
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    // Rows end on a whole byte: 10 pixels take 2 bytes.
    const SInt32 zeile = (breite + 7) / 8;
    Zeilenpuffer z;
    bool ok = z.Anlegen(breite, hoehe, zeile, modus);
    const SInt64 roh = SInt64(zeile) * hoehe;
    // The 13 header words, the checksum among them, give 0 when XORed; rows
    // the data does not hold make the file damaged as well.
    UInt32 pruefsumme = 0;
    for (SInt64 i = 0; i < 13; ++i) pruefsumme ^= d.W16le(2 * i);
    // `laenge - 32` is what remains behind the header for the rows.
    bool beschaedigt = laenge < 32 || pruefsumme != 0 || (danm && laenge - 32 < roh);
    // Version 2 ("LinS") packs its rows; a version 1 file too short for its
    // rows is read as packed as well. A set bit in the file is white.
    if (ok && (!danm || laenge - 32 < roh)) {
        // Rows packed after a table of their lengths.
        SInt64 anfang = 32 + 2 * SInt64(hoehe);
        // `y` outlives the loop, as the rows it did not reach are examined afterwards.
        SInt32 y = 0;
        for (; y < hoehe && anfang < laenge; ++y) {
            UInt8* ziel = z.Zeile(y);
            const SInt32 l = SInt32(d.W16le(32 + 2 * SInt64(y)));
            if (l == 0) {
                std::memset(ziel, 255, std::size_t(zeile));
                continue;
            }
            SInt32 n = 0;
            // Codes are taken from within the row's own length or up to the end of the file,
            // whichever comes first.
            const SInt64 ende = std::min<SInt64>(anfang + l, laenge);
            for (SInt64 pos = anfang; pos < ende && n < zeile;) {
                // A first byte other than 0 is a count of literal bytes; 0 is followed by a count
                // and a value to repeat. So 3, a, b, c gives three bytes, and 0, 5, a gives five
                // times a, all inverted on the way.
                const UInt8 art = d.B(pos++);
                if (art != 0) {
                    for (SInt32 i = 0; i < art && pos < ende; ++i, ++pos)
                        if (n < zeile) ziel[n++] = UInt8(255 - d.B(pos));
                } else {
                    const SInt32 anzahl = d.B(pos);
                    const UInt8 wert = UInt8(255 - d.B(pos + 1));
                    pos += 2;
                    for (SInt32 i = 0; i < anzahl && n < zeile; ++i) ziel[n++] = wert;
                }
            }
            if (n < zeile || anfang + l > laenge) beschaedigt = true;
            // The next row starts where the table puts it, not where decoding stopped, so a bad
            // row does not shift those below it.
            anfang += l;
        }
        // Rows of data beyond the end of the file (or a table cut off).
        if (32 + 2 * SInt64(hoehe) > laenge) beschaedigt = true;
        // A row of length 0 has no data that could be missing and does not count as damage.
        for (; y < hoehe; ++y)
            if (d.W16le(32 + 2 * SInt64(y)) != 0) beschaedigt = true;
    } else if (ok) {
        // Just version 1 files holding all their rows get here; the rows lie one after another and
        // are copied in one go, then inverted.
        const SInt64 kopiert = d.Kopieren(32, z.daten.data(), roh);
        for (SInt64 i = 0; i < kopiert; ++i) z.daten[std::size_t(i)] = UInt8(~z.daten[std::size_t(i)]);
    }
    if (!pv::legacy::Lesenabschliessen(bild, ok && pv::legacy::Bildmachen(bild, z, 1, modus), kStrmsp,
                                       FourCC("MSPp")))
        return false;
    // Reported once the picture stands; a damaged file still counts as read.
    pv::raster::Vollstaendigkeitmelden(beschaedigt, modus);
    return true;
}

// Unpacks run-coded blocks into rows from the bottom of the picture to the top. Runs may cross
// from one row into the next and are not tied to the blocks' borders.
Boolean Pcpaintauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pvpcpaint;
    // The fixed header ends with the word at 15, hence 17 bytes.
    if (!bild || !puffer || laenge < 17) return false;
    const Quellbytes d(puffer, laenge);
    SInt32 breite = SInt32(d.W16le(2));
    const SInt32 hoehe = SInt32(d.W16le(4));
    const SInt16 tiefe = d.B(10);
    if (d.W16le(0) != 0x1234 || breite <= 0 || hoehe <= 0 || d.B(11) != 255 ||
        (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8))
        return false;
    Infotitelausgebennr(prozent, kStrpcpaintlesen);
    Zaehler_starten(bild);
    // The width is made a multiple of the pixels in a byte (8, 4 or 2 at depth 1, 2 or 4), so that
    // the division for `zeile` leaves no remainder.
    if (tiefe < 8) Teilbarmachen(breite, 8 / tiefe);
    const SInt32 zeile = breite * tiefe / 8;
    if (tiefe == 8)
        Sechsbitpalette(d, 17, bild->Bildpalette);
    else
        Standardfarbpalettesetzen(tiefe, bild->Bildpalette);
    Zeilenpuffer z;
    bool ok = z.Anlegen(breite, hoehe, zeile, modus);
    if (ok) {
        Prozentbalkenzeichnen(prozent, true);
        // The word at 15 is the size of the data between the header and the block count, and is
        // skipped whatever it holds.
        SInt64 pos = 17 + SInt64(d.W16le(15));
        const SInt32 bloecke = SInt32(d.W16le(pos));
        pos += 2;
        SInt32 y = hoehe - 1, x = 0;
        bool gestoppt = false;
        // No percentage equals -1, so the first one worked out is passed on even if it is 0.
        SInt16 zuletzt = -1;
        auto ausgeben = [&](UInt8 wert, SInt64 anzahl) {
            // Once at the top row, a run as long as a row covers all of it.
            if (y == 0 && anzahl >= zeile) {
                std::memset(z.Zeile(0), wert, std::size_t(zeile));
                // The position moves as if the bytes had been written singly: with 80-byte rows, x
                // = 10 and a run of 200, it ends at 210 % 80 = 50.
                x = SInt32((x + anzahl) % zeile);
                return;
            }
            for (; anzahl > 0; --anzahl) {
                z.Zeile(y)[x++] = wert;
                if (x == zeile) {
                    x = 0;
                    // `y` stops at 0, so surplus data overwrites the top row instead of running
                    // out of the buffer.
                    if (y > 0) --y;
                    const SInt16 jetzt = SInt16(SInt64(hoehe - 1 - y) * 100 / hoehe);
                    if (jetzt != zuletzt) Prozentzahlsetzenmitabbrechen(prozent, zuletzt = jetzt, false, gestoppt);
                }
            }
        };
        // A block has a 5-byte head: its size, a word not used here, and the marker byte that
        // introduces runs in this block.
        for (SInt32 b = 0; b < bloecke && pos + 5 <= laenge; ++b) {
            const SInt32 groesse = SInt32(d.W16le(pos));
            const UInt8 marke = d.B(pos + 4);
            // The size includes the head; a smaller one could not lead to a next block.
            if (groesse < 5) break;
            const SInt64 ende = std::min<SInt64>(pos + groesse, laenge);
            SInt64 p = pos + 5;
            while (p < ende) {
                const UInt8 c = d.B(p++);
                if (c != marke) {
                    ausgeben(c, 1);
                    continue;
                }
                SInt64 anzahl = d.B(p++);
                // A count of 0 says that a 16-bit count follows. With marker M, the bytes M, 5, w
                // write w five times, and M, 0, 44, 1, w write it 44 + 256 = 300 times.
                if (anzahl == 0) {
                    anzahl = d.W16le(p);
                    p += 2;
                }
                ausgeben(d.B(p++), anzahl);
            }
            // Steps by the stated size, not from `p`, which a run cut off at the block's end can
            // carry too far.
            pos += groesse;
        }
        ok = pv::legacy::Bildmachen(bild, z, tiefe, modus);
    }
    return pv::legacy::Lesenabschliessen(bild, ok, kStrpcpaint, FourCC("PC P"));
}

Boolean Colorixauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pvpcpaint;
    if (!bild || !puffer) return false;
    const Quellbytes d(puffer, laenge);
    const SInt32 breite = SInt32(d.W16le(4)), hoehe = SInt32(d.W16le(6));
    // The length must match exactly: 10 bytes of header, 768 of palette, one byte a pixel. A 320 x
    // 200 picture has 64778 bytes. The product is formed in 64 bits, as two 16-bit sides can
    // exceed 32 signed bits.
    if (!d.Gleich(0, "RIX3") || breite <= 0 || hoehe <= 0 || laenge != SInt64(breite) * hoehe + 778) return false;
    Infotitelausgebennr(prozent, kStrcolorixlesen);
    Zaehler_starten(bild);
    Sechsbitpalette(d, 10, bild->Bildpalette);
    const bool ok = pv::legacy::Rohbildmachen(bild, d, 778, breite, hoehe, breite, 8, modus);
    return pv::legacy::Lesenabschliessen(bild, ok, kStrcolorix, FourCC("RIX3"));
}

// PIX data has no signature. The header's sizes and depth must be plausible, and when merely
// probing, the extension or the file type must speak for the format too.
Boolean Pixauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, OSType dateityp,
                     SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pvpcpaint;
    if (!bild || !puffer || laenge < 10) return false;
    const Quellbytes d(puffer, laenge);
    const SInt32 breite = SInt32(d.W16be(0)), hoehe = SInt32(d.W16be(2)), bits = SInt32(d.W16be(8));
    if ((bits != 24 && bits != 8) || breite <= 0 || breite > kPixgrenze || hoehe <= 0 || hoehe > kPixgrenze)
        return false;
    const Str255 endung = pv::legacy::Endung(dateiname);
    if (!(endung == "PIX" || endung == "MASK" || !probe || dateityp == FourCC("APIX") || dateityp == FourCC("PIX ")))
        return false;
    Infotitelausgebennr(prozent, kStrpixlesen);
    Zaehler_starten(bild);
    // 24-bit colours are kept as 4 bytes a pixel, the first of them 0.
    const SInt16 tiefe = bits == 24 ? 32 : 8;
    if (tiefe == 8) Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    const SInt32 bpp = tiefe / 8;
    Zeilenpuffer z;
    bool ok = z.Anlegen(breite, hoehe, breite * bpp, modus);
    if (ok) {
        const SInt64 gesamt = SInt64(breite) * hoehe;
        SInt64 n = 0;
        UInt8* aus = z.daten.data();
        // A packet is a count and one pixel, 4 or 2 bytes long. One that is cut off by the end of
        // the file is not read.
        for (SInt64 pos = 10; n < gesamt && pos + (bits == 24 ? 4 : 2) <= laenge;) {
            // Cut to the pixels still open, so the last run cannot write past the buffer. `n`
            // counts through the whole picture, so runs may continue in the next row.
            const SInt64 anzahl = std::min<SInt64>(d.B(pos), gesamt - n);
            if (bits == 24) {
                const UInt8 blau = d.B(pos + 1), gruen = d.B(pos + 2), rot = d.B(pos + 3);
                for (SInt64 i = 0; i < anzahl; ++i, ++n) {
                    UInt8* p = aus + n * 4;
                    p[0] = 0, p[1] = rot, p[2] = gruen, p[3] = blau;
                }
                pos += 4;
            } else {
                std::memset(aus + n, d.B(pos + 1), std::size_t(anzahl));
                n += anzahl;
                pos += 2;
            }
        }
        ok = pv::legacy::Bildmachen(bild, z, tiefe, modus);
    }
    return pv::legacy::Lesenabschliessen(bild, ok, kStrpix, FourCC("APIX"));
}

Boolean Bufauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                     Prozentdialogrec* prozent) {
    using namespace pvpcpaint;
    if (!bild || !puffer) return false;
    // Nothing in the data identifies a BUF file, so while probing the extension must.
    if (probe && !(pv::legacy::Endung(dateiname) == "BUF")) return false;
    const Quellbytes d(puffer, laenge);
    Infotitelausgebennr(prozent, kStrbuflesen);
    Zaehler_starten(bild);
    Zeilenpuffer z;
    if (!z.Anlegen(kBufbreite, kBufhoehe, kBufbreite * 4, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    bool stopp = false;
    for (SInt32 y = 0; y < kBufhoehe && !stopp; ++y) {
        UInt8* zeile = z.Zeile(y);
        for (SInt32 x = 0; x < kBufbreite; ++x) {
            const SInt64 i = SInt64(y) * kBufbreite + x;
            // Odd rows are stored from right to left: their first byte belongs to column 511.
            UInt8* p = zeile + 4 * ((y & 1) ? kBufbreite - 1 - x : x);
            p[0] = 0;
            // Hue, saturation and value lie in three planes, at 0, 204800 and 409600. The factor
            // 257 spreads a byte over the full 16 bits: 255 * 257 = 65535.
            Hsvnachrgb8(d.B(i) * 257u, d.B(i + kBufebene) * 257u, d.B(i + 2 * kBufebene) * 257u, p[1], p[2], p[3]);
        }
        // Dividing by 399 makes the last row report 100. A stop ends the loop and the picture is
        // given up.
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(y * 100 / (kBufhoehe - 1)), true, stopp);
    }
    return pv::legacy::Lesenabschliessen(bild, !stopp && pv::legacy::Bildmachen(bild, z, 32, modus), kStrbuf,
                                         FourCC("BUF "));
}

// Builds two things from the file: the first image as the still picture, and a block with sequence
// and screens from which Dlframekopieren later takes the frames.
Boolean Dlauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pvpcpaint;
    if (!bild || !puffer || laenge < 2) return false;
    const Quellbytes d(puffer, laenge);
    const SInt32 version = d.B(0);
    if (version != 1 && version != 2) return false;
    // Version 1 has no format byte and is treated as format 1.
    const SInt32 format = version == 2 ? d.B(1) : 1;
    if (format > 2) return false;
    SInt64 pos = version == 2 ? 2 : 1;
    const std::string titel = Dltext(d, pos, 20);
    pos += 20;
    std::string autor;
    if (version == 2) {
        autor = Dltext(d, pos, 20);
        pos += 20;
    }
    const SInt32 schirme = d.B(pos++);
    const SInt64 eintraege = version == 2 ? SInt64(d.W32le(pos)) : SInt64(d.W16le(pos));
    pos += version == 2 ? 4 : 2;
    const SInt64 palette = pos, schirmanfang = pos + 768;
    // The screens must be there in full; the sequence is read as far as the
    // data reaches.
    if (eintraege < 1 || eintraege > 1024 || schirme < 1 || !d.Hat(schirmanfang, SInt64(schirme) * kDlschirm))
        return false;
    Zaehler_starten(bild);
    // Formats 0, 1 and 2 give images of 320 x 200, 160 x 100 and 80 x 50, of which a screen holds
    // 1, 4 or 16.
    const SInt32 breite = kDlschirmbreite >> format, hoehe = 200 >> format;
    const SInt32 jeschirm = 1 << (2 * format);
    const SInt32 bilder = jeschirm * schirme;
    Dlkommentar(bild, kStrdltitel, titel);
    if (version == 2) Dlkommentar(bild, kStrdlautor, autor);
    Sechsbitpalette(d, palette, bild->Bildpalette);
    Infotitelausgebennr(prozent, kStrdllesen);
    // The sequence: image numbers outside the animation are dropped.
    std::vector<SInt32> folge;
    const SInt64 folgeanfang = schirmanfang + SInt64(schirme) * kDlschirm;
    if (version == 1) {
        for (SInt64 i = 0; i < eintraege && folgeanfang + i < laenge; ++i) {
            const SInt32 b = d.B(folgeanfang + i);
            // The tens count screens from 1, the units the four places on one: 11 gives image 0,
            // 14 gives 3 and 21 gives 4. A byte of 0 gives -5 and is dropped.
            const SInt32 nr = b % 10 + 4 * (b / 10) - 5;
            if (nr >= 0 && nr < bilder) folge.push_back(nr);
        }
    } else {
        for (SInt64 i = 0; i < eintraege && folgeanfang + 2 * i + 2 <= laenge; ++i) {
            const UInt32 w = d.W16le(folgeanfang + 2 * i);
            // Words with the top bit set are not images. Two of them have an operand, which is
            // skipped with them and counts as an entry as well.
            if (w & 0x8000) {
                if (w == 0xFFFD || w == 0xFFFF) ++i;
                continue;
            }
            if (SInt32(w) < bilder) folge.push_back(SInt32(w));
        }
    }
    // The animation block the player walks.
    const SInt64 blockgroesse = SInt64(sizeof(Dlkopf)) + SInt64(folge.size()) * 4 + SInt64(schirme) * kDlschirm;
    Handle block = nullptr;
    if (!Speicherhdlholen(block, SInt32(blockgroesse), 0, false, breite, hoehe, 8, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    {
        // `p` points straight into the block, which must not move until the three parts are
        // copied.
        HLock(block);
        Dlkopf kopf{kDlkennung, breite, hoehe, jeschirm, schirme, SInt32(folge.size())};
        UInt8* p = reinterpret_cast<UInt8*>(*block);
        std::memcpy(p, &kopf, sizeof kopf);
        if (!folge.empty()) std::memcpy(p + sizeof kopf, folge.data(), folge.size() * 4);
        std::memcpy(p + sizeof kopf + folge.size() * 4, d.p + schirmanfang, std::size_t(schirme) * kDlschirm);
        HUnlock(block);
    }
    Zeilenpuffer z;
    bool ok = z.Anlegen(breite, hoehe, breite, modus);
    if (ok) {
        // Takes the top left image of the first screen, whatever the sequence starts with; the
        // source rows are 320 bytes apart even for smaller images.
        for (SInt32 y = 0; y < hoehe; ++y)
            std::memcpy(z.Zeile(y), d.p + schirmanfang + SInt64(y) * kDlschirmbreite, std::size_t(breite));
        ok = pv::legacy::Bildmachen(bild, z, 8, modus);
    }
    if (!ok) {
        // Up to here the block belongs to this function; once stored in `bild`, it belongs to the
        // picture.
        DisposeHandle(block);
        Zaehler_stoppen(bild);
        return false;
    }
    if (bild->Filmzusatzhandle) DisposeHandle(bild->Filmzusatzhandle);
    bild->Filmzusatzhandle = block;
    bild->Filmtyp = kDlkennung;
    // Can be 0 if no entry named an existing image.
    bild->Filmframeanzahl = SInt32(folge.size());
    bild->Filmverzoegerung = 100;
    Stringholen(kStrdl, bild->Formatname);
    bild->Formatcode = kDlkennung;
    Zaehler_stoppen(bild);
    return true;
}

// Fills `a` just when the block's size agrees exactly with the counts in its head, so that offsets
// worked out from these counts stay inside the block.
bool Dlanimationlesen(Handle daten, Dlanimation& a) {
    using namespace pvpcpaint;
    if (!daten || !*daten || GetHandleSize(daten) < Size(sizeof(Dlkopf))) return false;
    Dlkopf kopf;
    std::memcpy(&kopf, *daten, sizeof kopf);
    if (kopf.kennung != kDlkennung || kopf.frames < 0 || kopf.schirme < 1 ||
        GetHandleSize(daten) != Size(sizeof kopf) + Size(kopf.frames) * 4 + Size(kopf.schirme) * kDlschirm)
        return false;
    a = Dlanimation{kopf.bildbreite, kopf.bildhoehe, kopf.bilderjeschirm, kopf.schirme, kopf.frames};
    return true;
}

// Copies the image at position `frame` of the sequence to `ziel`, which needs room for `bildhoehe`
// rows of `zeilenbytes`; bytes of a row beyond the image's width are left alone.
bool Dlframekopieren(Handle daten, SInt32 frame, UInt8* ziel, SInt32 zeilenbytes) {
    using namespace pvpcpaint;
    Dlanimation a;
    if (!ziel || !Dlanimationlesen(daten, a) || frame < 0 || frame >= a.frames || zeilenbytes < a.bildbreite)
        return false;
    const UInt8* p = reinterpret_cast<const UInt8*>(*daten);
    SInt32 nr = 0;
    std::memcpy(&nr, p + sizeof(Dlkopf) + std::size_t(frame) * 4, 4);
    if (nr < 0 || nr >= a.bilderjeschirm * a.schirme) return false;
    const SInt32 spalten = kDlschirmbreite / a.bildbreite;
    // Example with 80 x 50 images, 4 to a row and 16 to a screen: number 21 is place 5 on screen
    // 1, thus row 1, column 1, and starts 64000 + 16000 + 80 bytes into the screens.
    const SInt32 schirm = nr / a.bilderjeschirm, platz = nr % a.bilderjeschirm;
    const UInt8* quelle = p + sizeof(Dlkopf) + std::size_t(a.frames) * 4 + std::size_t(schirm) * kDlschirm +
                          std::size_t(platz / spalten) * a.bildhoehe * kDlschirmbreite +
                          std::size_t(platz % spalten) * a.bildbreite;
    for (SInt32 y = 0; y < a.bildhoehe; ++y)
        std::memcpy(ziel + std::size_t(y) * zeilenbytes, quelle + std::size_t(y) * kDlschirmbreite,
                    std::size_t(a.bildbreite));
    return true;
}
