// Softimage PIC images.
//
// A 104-byte big-endian header: magic 0x5380F634 (0), version (4, a
// float), comment (8, 80 bytes), "PICT" (88), width (92), height (94),
// pixel ratio (96), fields (100), padding (102). From 104 a list of
// channel packets of 4 bytes (chained flag, bits per channel, coding 2 =
// mixed run-length or uncompressed, channel mask: 0x80 red, 0x40 green,
// 0x20 blue, 0x10 alpha), at most four. Then, row after row from the top,
// each packet's data for the row: literal runs (count c < 128: c + 1
// pixels), short repeats (c > 128: one pixel c - 127 times) and long
// repeats (128, a 16-bit count, one pixel).
//
// Channels no packet carries stay 0. A file that ends inside its pixel
// data shows the rows as far as they go and says so.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/rare/SmallFormatWriters.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/WholePicture.h"
#include "metadata/Comments.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr UInt32 kSoftimagemagic = 0x5380F634;
constexpr SInt16 kStrsoftimagelesen = 437;
constexpr SInt16 kStrsoftimageformat = 438;
constexpr SInt16 kStrsoftimageschreiben = 443;
constexpr OSType kSoftimagecodetyp = FourCC("SOFT");
constexpr OSType kSoftimagecreator = FourCC("PXVN");
constexpr SInt16 kSoftimagezeilenfehlen = 107;  // list 400: the file ends before its rows

// One 4-byte entry of the channel packet list, its fields in the order the bytes have in the file.
// The order of the entries matters, because each row's data comes packet by packet in that order.
struct Softimagepaket {
    UInt8 verkettet = 0, bits = 0, kodierung = 0, maske = 0;
};

// Reads one pixel of the packet's channels into the byte positions.
bool Softimagepixel(pv::bytes::ByteReader& r, const std::vector<int>& stellen, UInt8* pixel) {
    // Each channel takes one byte. The check covers the whole pixel, so a pixel is never taken in
    // part.
    if (!r.has(stellen.size())) return false;
    for (int s : stellen) pixel[s] = r.u8();
    return true;
}

// One row of one packet; false when the data ends first.
bool Softimagezeile(pv::bytes::ByteReader& r, const Softimagepaket& p, const std::vector<int>& stellen, UInt8* zeile,
                    SInt32 breite) {
    UInt8 pixel[4] = {};
    auto setzen = [&](SInt32 x) {
        // Writes only the bytes this packet carries, so channels that an earlier packet put into
        // the same row survive. With a colour packet (1, 2, 3) and then an alpha packet (0), both
        // fill the same 4-byte pixels.
        for (int s : stellen) zeile[4 * std::size_t(x) + std::size_t(s)] = pixel[s];
    };
    // Every coding other than 2 is read as uncompressed, exactly one pixel for each column.
    if (p.kodierung != 2) {
        for (SInt32 x = 0; x < breite; ++x) {
            if (!Softimagepixel(r, stellen, pixel)) return false;
            setzen(x);
        }
        return true;
    }
    SInt32 x = 0;
    // Each pass consumes at least the count byte, so the loop ends even on counts that set no
    // pixel.
    while (x < breite) {
        if (!r.has(1)) return false;
        const UInt8 c = r.u8();
        if (c < 128) {
            for (SInt32 i = 0; i <= c; ++i) {
                if (!Softimagepixel(r, stellen, pixel)) return false;
                // Pixels of a literal run beyond the row are still read, only not stored.
                // Otherwise the next packet or row would start in the middle of this run.
                if (x < breite) setzen(x++);
            }
        } else if (c > 128) {
            if (!Softimagepixel(r, stellen, pixel)) return false;
            // The count 129 gives 2 pixels and 255 gives 128. A repeat that overshoots the row is
            // cut, and its one pixel has been consumed already.
            for (SInt32 i = 0; i < c - 127 && x < breite; ++i) setzen(x++);
        } else {
            if (!r.has(2)) return false;
            const SInt16 anzahl = r.s16be();
            if (anzahl < 0) return true;  // the rest of the row stays as it is
            // A zero count has no pixel after it here, so the next byte is taken as a new count.
            if (anzahl == 0) continue;
            if (!Softimagepixel(r, stellen, pixel)) return false;
            for (SInt32 i = 0; i < anzahl && x < breite; ++i) setzen(x++);
        }
    }
    return true;
}

// 32-bit pixel bytes (alpha, red, green, blue) of a row in a packet's
// run-length coding: the colour packet compares and writes red, green and
// blue, the alpha packet byte 0.
void Softimagekodieren(const UInt8* pixel, SInt32 breite, bool alpha, std::vector<UInt8>& aus) {
    // First byte and number of bytes compared and written for each pixel. Colour and alpha are
    // coded separately, so a change in alpha does not break a colour run.
    const int anfang = alpha ? 0 : 1, anzahl = alpha ? 1 : 3;
    auto gleich = [&](SInt32 a, SInt32 b) {
        return std::memcmp(pixel + 4 * std::size_t(a) + anfang, pixel + 4 * std::size_t(b) + anfang,
                           std::size_t(anzahl)) == 0;
    };
    auto schreiben = [&](SInt32 x) {
        aus.insert(aus.end(), pixel + 4 * std::size_t(x) + anfang, pixel + 4 * std::size_t(x) + anfang + anzahl);
    };
    SInt32 j = 0;
    while (j < breite) {
        // First the length of the run of equal pixels at j is measured, up to the end of the row.
        // It decides among the three forms below.
        SInt32 n = 1;
        while (j + n < breite && gleich(j, j + n)) ++n;
        // No repeat at j: the literal run grows until the next pixel would begin a repeat, the row
        // ends or 128 pixels are reached. For A B C C it takes A B (count byte 1), and the next
        // pass writes C C as 129 and one pixel.
        if (n == 1) {
            while (j + n < breite && n < 128 && (j + n + 1 >= breite || !gleich(j + n, j + n + 1))) ++n;
            aus.push_back(UInt8(n - 1));
            for (SInt32 i = 0; i < n; ++i) schreiben(j + i);
        } else if (n <= 127) {
            // Runs of 2 to 127 pixels become 129 to 254, the inverse of the reader's c - 127.
            aus.push_back(UInt8(n + 127));
            schreiben(j);
        } else {
            // The reader takes the 16-bit count as signed, and a negative one ends its row, so a
            // run must not exceed 32767. Anything cut off here would start the next pass.
            n = std::min<SInt32>(n, 32767);
            aus.push_back(128);
            aus.push_back(UInt8(n >> 8));
            aus.push_back(UInt8(n));
            schreiben(j);
        }
        j += n;
    }
}

// The colour number of pixel x in a row of 1, 2, 4 or 8 bits a pixel, the leftmost pixel in the
// highest bits. At depth 2, x = 5 lies in byte 1 and is shifted down by 4.
UInt32 Softimagepackt(const UInt8* zeile, SInt32 tiefe, SInt32 x) {
    switch (tiefe) {
        case 1: return (zeile[x >> 3] >> (7 - (x & 7))) & 1;
        case 2: return (zeile[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        case 4: return (zeile[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
        default: return zeile[x];
    }
}

}  // namespace

// Brings a row of any depth into the byte order alpha, red, green, blue that Softimagekodieren
// expects. The target needs 4 * breite bytes. The table is read only at depths other than 16 and
// 32 and must have 256 entries of the form 0xRRGGBB; alpha becomes 0 except at depth 32.
void Softimagezeilenach32bit(GWorldPtr puffer, SInt32 breite, const UInt8* zeile, UInt8* ziel,
                             const UInt32* tabelle) {
    const SInt32 tiefe = PrvGetPixelDepth(puffer);
    for (SInt32 x = 0; x < breite; ++x) {
        UInt8* z = ziel + 4 * std::size_t(x);
        if (tiefe == 32) {
            std::memcpy(z, zeile + 4 * std::size_t(x), 4);
        } else if (tiefe == 16) {
            const UInt32 w = UInt32(zeile[2 * x]) << 8 | zeile[2 * x + 1];
            const UInt32 r = (w >> 10) & 31, g = (w >> 5) & 31, b = w & 31;
            z[0] = 0;
            // Widens 5 bits to 8 by repeating the high bits below, so the full range is kept: 31
            // gives 248 + 7 = 255, 16 gives 128 + 4 = 132, and 0 stays 0.
            z[1] = UInt8(r * 8 + r / 4);
            z[2] = UInt8(g * 8 + g / 4);
            z[3] = UInt8(b * 8 + b / 4);
        } else {
            const UInt32 farbe = tabelle[Softimagepackt(zeile, tiefe, x) & 255];
            z[0] = 0;
            z[1] = UInt8(farbe >> 16);
            z[2] = UInt8(farbe >> 8);
            z[3] = UInt8(farbe);
        }
    }
}

// False means another format, no picture buffer or a cancelled read; only the last sets
// abgebrochen, which is otherwise left untouched and so must be initialised by the caller. A
// picture with missing rows still returns true.
Boolean Softimageauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                           bool& abgebrochen) {
    if (!bild || !puffer || laenge < 4) return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge));
    if (r.u32be() != kSoftimagemagic) return false;
    // 108 bytes are the header and one channel packet, so the header reads below need no checks of
    // their own.
    if (laenge < 108) return false;
    r.skip(4);
    std::string kommentar;
    for (std::size_t i = 0; i < 80; ++i) {
        const UInt8 c = r.u8();
        if (c == 0) {
            // The comment ends at its first zero byte, and the jump leads past the rest of the
            // field. A comment that fills all 80 bytes leaves the reader at 88 by itself.
            r.seek(88);
            break;
        }
        kommentar.push_back(char(c));
    }
    const UInt32 kennung = r.u32be();
    // The sizes are read as signed, so values above 32767 turn negative and are rejected below.
    const SInt32 breite = r.s16be(), hoehe = r.s16be();
    if (breite <= 0 || hoehe <= 0 || kennung != FourCC("PICT")) return false;
    r.seek(104);
    std::vector<Softimagepaket> pakete;
    // The pixel data begins right after the last packet read here. A fourth packet ends the list
    // even when its chained flag is set.
    while (pakete.size() < 4 && r.has(4)) {
        Softimagepaket p;
        p.verkettet = r.u8();
        p.bits = r.u8();
        p.kodierung = r.u8();
        p.maske = r.u8();
        pakete.push_back(p);
        if (!p.verkettet) break;
    }
    if (pakete.empty()) return false;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 32;
    Zaehler_starten(bild);
    if (!Leerbildpuffermachen(bild, breite, hoehe, 32, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    Infotitelausgebennr(prozent, kStrsoftimagelesen);
    // For each packet, the byte positions in a 32-bit pixel that its channels go to, in the order
    // the file stores them. Mask 0xE0 gives 1, 2, 3 and mask 0x10 gives 0.
    std::vector<std::vector<int>> stellen(pakete.size());
    bool mitalpha = false;
    for (std::size_t i = 0; i < pakete.size(); ++i) {
        const UInt8 m = pakete[i].maske;
        if (m & 0x80) stellen[i].push_back(1);
        if (m & 0x40) stellen[i].push_back(2);
        if (m & 0x20) stellen[i].push_back(3);
        if (m & 0x10) {
            stellen[i].push_back(0);
            mitalpha = true;
        }
    }
    GWorldPtr gw = bild->Bildgworld;
    bool vollstaendig = true;
    for (SInt32 y = 0; y < hoehe && vollstaendig; ++y) {
        UInt8* zeile = Zeilenanfang(gw, y);
        // A packet whose mask names none of the four channels is skipped without consuming data.
        // The first short packet ends both loops, and what was decoded before it stays in the
        // picture.
        for (std::size_t i = 0; i < pakete.size() && vollstaendig; ++i)
            if (!stellen[i].empty() && !Softimagezeile(r, pakete[i], stellen[i], zeile, breite)) vollstaendig = false;
        bool stopp = false;
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, stopp);
        if (stopp) {
            // A cancelled read gives back the pixel buffer and colour table, so the record keeps
            // no half-read picture.
            PrvUnlockGWorld(gw);
            PrvDisposeGWorld(&bild->Bildgworld);
            PrvDisposeCTab(&bild->Bildfarbtabelle);
            abgebrochen = true;
            Zaehler_stoppen(bild);
            return false;
        }
    }
    PrvUnlockGWorld(gw);
    Stringholen(kStrsoftimageformat, bild->Formatname);
    bild->Formatcode = kSoftimagecodetyp;
    if (!kommentar.empty()) Kommentarergaenzen(kommentar.data(), SInt32(kommentar.size()), true, bild->Kommentarhdl, false);
    if (mitalpha)
        Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
    Zaehler_stoppen(bild);
    if (!vollstaendig) {
        const Str255* datei = pv::alerts::ScopedLoadingFile::Current();  // the file the open reads
        ALRTOK(kSoftimagezeilenfehlen, datei ? *datei : Str255(), Str255(), modus);
    } else {
        pv::reading::NoteWholePicture();
    }
    return true;
}

// Writes the header and packet list, then each row in run-length coding. The pixels come from
// quelle; bild supplies the palette, the comment and whether there is an alpha channel.
bool Softimageeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                        Prozentdialogrec* prozent) {
    // The upper limit keeps both sizes positive in the signed 16-bit header fields that the reader
    // takes.
    if (!bild || !quelle || breite < 1 || hoehe < 1 || breite > 32767 || hoehe > 32767) {
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }
    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    UInt32 tabelle[256] = {};
    if (tiefe <= 8)
        for (SInt32 i = 0; i < (1 << tiefe) && i < 256; ++i) {
            const RGBColor& c = bild->Bildpalette[i];
            // The palette has 16 bits for each component; the high bytes are packed as 0xRRGGBB,
            // the form Softimagezeilenach32bit unpacks.
            tabelle[i] = UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8);
        }
    Infotitelausgebennr(prozent, kStrsoftimageschreiben);
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, kSoftimagecreator, kSoftimagecodetyp, datei, false, modus)) return false;
    // The alpha channel's presence only decides whether an alpha packet is written. Its values are
    // taken from byte 0 of the converted row.
    const bool alpha = bild->Alphagworld != nullptr;
    // Starts as zeros, so a short comment is ended by a zero byte and fields not set below are 0.
    std::vector<UInt8> kopf(104, 0);
    auto be32 = [&](std::size_t o, UInt32 w) {
        kopf[o] = UInt8(w >> 24);
        kopf[o + 1] = UInt8(w >> 16);
        kopf[o + 2] = UInt8(w >> 8);
        kopf[o + 3] = UInt8(w);
    };
    be32(0, kSoftimagemagic);
    be32(4, 0x4029999A);  // 2.65
    std::string kommentar = "Created with Pixvane on MacOS (TM)";
    if (bild->Kommentarhdl && GetHandleSize(bild->Kommentarhdl) > 0)
        kommentar.assign(*bild->Kommentarhdl, std::size_t(GetHandleSize(bild->Kommentarhdl)));
    // A longer comment is cut to the 80 bytes of its field, since more would run into the "PICT"
    // mark at 88.
    std::memcpy(kopf.data() + 8, kommentar.data(), std::min<std::size_t>(kommentar.size(), 80));
    be32(88, FourCC("PICT"));
    kopf[92] = UInt8(breite >> 8);
    kopf[93] = UInt8(breite);
    kopf[94] = UInt8(hoehe >> 8);
    kopf[95] = UInt8(hoehe);
    be32(96, 0x3F800000);
    kopf[101] = 3;
    // The chained flag is 1 only when the alpha packet follows; a wrong flag would make a reader
    // take pixel data for a packet or the reverse. The header thus has 108 or 112 bytes.
    const UInt8 farbpaket[4] = {UInt8(alpha ? 1 : 0), 8, 2, 0xE0};
    kopf.insert(kopf.end(), farbpaket, farbpaket + 4);
    if (alpha) {
        const UInt8 alphapaket[4] = {0, 8, 2, 0x10};
        kopf.insert(kopf.end(), alphapaket, alphapaket + 4);
    }
    bool ok = Blockschreiben(datei, SInt32(kopf.size()), kopf.data(), modus);
    std::vector<UInt8> pixel(4 * std::size_t(breite) + 32);
    std::vector<UInt8> aus;
    pv::bridges::GWorldLock sperre(quelle);
    for (SInt32 y = 0; ok && y < hoehe; ++y) {
        Softimagezeilenach32bit(quelle, breite, Zeilenanfang(quelle, y), pixel.data(), tabelle);
        aus.clear();
        // Colour comes before alpha in every row, matching the order of the packets in the header.
        Softimagekodieren(pixel.data(), breite, false, aus);
        if (alpha) Softimagekodieren(pixel.data(), breite, true, aus);
        ok = Blockschreiben(datei, SInt32(aus.size()), aus.data(), modus);
        bool stopp = false;
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, stopp);
        // Cancelling takes the same way out as a failed write: the loop ends and the file is
        // abandoned instead of closed.
        if (stopp) ok = false;
    }
    if (ok)
        ok = Dateischliessen(datei) == noErr;
    else
        pv::io::AbandonFile(datei);
    return ok;
}
