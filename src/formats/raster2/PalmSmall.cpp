// The smaller Palm picture kinds: MonkeyLogo and MonkeyCard databases (a
// 1-bit logo or card with a text, read and written), ScreenShotHack
// databases of screen captures, and single Palm OS bitmap files (".stream").
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster2/PalmDatabase.h"
#include "formats/raster2/PalmWriters.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/PackBits.h"
#include "foundation/Palettes.h"
#include "foundation/Strings.h"
#include "metadata/Comments.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

namespace {

using Palmbytes = pv::palm::Bytes;

// Reads three small families of Palm pictures and writes one of them, the 72-pixel-wide logo and
// card. The readers share one path: check the kind, set size, depth and palette in the image
// record, create the pixel buffer from them, fill the rows, then finish the read and set the
// format. Size and depth therefore have to be in the record before the buffer is made. Screen
// captures and single bitmaps share the row copier, and compressed bitmaps are first expanded to
// plain rows for it.
constexpr SInt16 kStrmonkeylogo = 787, kStrmonkeycard = 788, kStrscreenshot = 759, kStrpalmbitmap = 890;
// A row of 72 one-bit pixels takes 9 bytes. The text starts at 88, after the 78-byte database
// header, one 8-byte record entry and 2 filler bytes.
constexpr SInt32 kMonkeybreite = 72, kMonkeyzeile = 9, kMonkeytext = 88;


SInt32 Monkeyhoehe(bool logo) { return logo ? 14 : 28; }
// Reader and writer both derive the picture's place from this: 88 + 32 = 120 for a logo, 88 + 130
// = 218 for a card.
SInt32 Monkeytextlaenge(bool logo) { return logo ? 32 : 130; }

// The rows of a Palm bitmap (row bytes apart) from its pixel bytes into the
// image, 16-bit pixels turned from 5-6-5 to the buffers' 5-5-5.
void Bitmapzeilen(Bildrec* bild, Palmbytes pixel, SInt32 zeilenbytes) {
    GWorldPtr gw = bild->Bildgworld;
    // Only the bytes that hold pixels are copied, never more than a buffer row takes. An 8-bit
    // picture 155 wide with rows 156 bytes apart copies 155 and steps 156.
    const SInt32 nutzbar = std::min(PrvGetRowBytes(gw), Bpsminimalbestimmen(bild->Bildtiefe, bild->Bildbreite));
    for (SInt32 y = 0; y < bild->Bildhoehe; ++y) {
        const std::size_t anfang = std::size_t(y) * std::size_t(zeilenbytes);
        // Data that ends early leaves the remaining rows as the buffer had them; the copy below
        // likewise shortens the last partial row.
        if (anfang >= pixel.size()) break;
        UInt8* z = Zeilenanfang(gw, y);
        std::memcpy(z, pixel.data() + anfang, std::min<std::size_t>(std::size_t(nutzbar), pixel.size() - anfang));
        if (bild->Bildtiefe == 16) pv::palm::Pixel565nach555(std::span<UInt8>(z, std::size_t(nutzbar)));
    }
}

// The compressed rows of a Palm bitmap: scan-line coding (a flag byte for
// each 8 bytes, a set bit a new byte, a clear one the byte of the row
// above), run-length pairs (count, value) or PackBits, row by row.
std::vector<UInt8> Bitmapentpacken(Palmbytes daten, UInt8 art, SInt32 zeilenbytes, SInt32 hoehe) {
    const std::size_t zb = std::size_t(zeilenbytes);
    // Zeroed at full size, so rows that the data doesn't reach come out as zeros.
    std::vector<UInt8> aus(zb * std::size_t(hoehe), 0);
    std::size_t p = 0;
    for (SInt32 y = 0; y < hoehe && p < daten.size(); ++y) {
        UInt8* z = aus.data() + std::size_t(y) * zb;
        // Points into the output, since scan-line coding refers to the row just expanded. The
        // first row has none and takes zeros instead.
        const UInt8* oben = y > 0 ? z - zb : nullptr;
        std::size_t x = 0;
        if (art == 0) {
            while (x < zb && p < daten.size()) {
                const UInt8 flags = daten[p++];
                // Bits are used from the top. Flags 0xA0 take new bytes for columns 0 and 2 and
                // copy the other six from above. With 10 bytes to a row, the second flag byte uses
                // only its two top bits.
                for (int b = 0; b < 8 && x < zb; ++b, ++x) {
                    if (flags & (0x80 >> b)) z[x] = p < daten.size() ? daten[p++] : 0;
                    else z[x] = oben ? oben[x] : 0;
                }
            }
        } else if (art == 1) {
            while (x < zb && p + 1 < daten.size()) {
                // A run is cut at the row's end and its excess dropped, never carried into the
                // next row. A count of zero writes nothing but still moves past its pair, so the
                // loop ends.
                const std::size_t n = std::min<std::size_t>(daten[p], zb - x);
                std::memset(z + x, daten[p + 1], n);
                x += n;
                p += 2;
            }
        } else {
            SInt32 quelle = SInt32(p), ziel = 0;
            Pv_unpackbits(daten.data(), z, zeilenbytes, quelle, ziel, SInt32(daten.size()));
            // The next row starts where the unpacker stopped reading.
            p = std::size_t(quelle);
        }
    }
    return aus;
}

}  // namespace

Boolean Monkeylogocardpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    (void)prozent;
    const Palmbytes daten = pv::palm::Dateibytes(puffer, laenge);
    pv::palm::Datenbank db;
    if (!bild || !pv::palm::Datenbanklesen(daten, FourCC("More"), 0, false, db)) return false;
    // The type "More" alone isn't enough: the creator tells logo from card, and with it the
    // height, text length and picture offset.
    if (db.ersteller != FourCC("MkLG") && db.ersteller != FourCC("MkCF")) return false;
    const bool logo = db.ersteller == FourCC("MkLG");
    bild->Bildbreite = kMonkeybreite;
    bild->Bildhoehe = Monkeyhoehe(logo);
    bild->Bildtiefe = 1;
    pv::palm::Schwarzweisssetzen(bild->Bildpalette);
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    Zaehler_starten(bild);
    const std::size_t feld = std::size_t(Monkeytextlaenge(logo));
    std::string text;
    // The text ends at a zero byte, at 255, at the field's end or at the file's end, whichever
    // comes first, so a text that fills the field needs no terminator.
    for (std::size_t i = kMonkeytext; i < kMonkeytext + feld && i < daten.size() && daten[i] != 0 && daten[i] != 255; ++i)
        text.push_back(char(daten[i]));
    if (!text.empty()) {
        const std::string utf8 = pv::palm::AlsUtf8(text);
        Kommentarergaenzen(utf8.data(), SInt32(utf8.size()), true, bild->Kommentarhdl, false);
    }
    const std::size_t anfang = kMonkeytext + feld;
    // A file that ends before the picture passes an empty span, because a subspan starting past
    // the end is undefined.
    pv::palm::Zeilensetzen(bild, anfang < daten.size() ? daten.subspan(anfang) : Palmbytes(), kMonkeyzeile);
    bool abgebrochen = false;
    pv::raster::Lesenbeenden(bild, false, abgebrochen);
    pv::palm::Formatsetzen(bild, logo ? kStrmonkeylogo : kStrmonkeycard, db.ersteller);
    return true;
}

Boolean Monkeylogocardeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                                const Str255& dateiname, bool logo, SInt32 modus, Prozentdialogrec* prozent) {
    (void)prozent;
    if (!bild || !quelle) return false;
    const SInt32 h = Monkeyhoehe(logo);
    GWorldPtr temp = nullptr;
    bool unveraendert = false;
    Tempbilderzeugen(quelle, kMonkeybreite, h, 1, temp, unveraendert);
    (void)breite, (void)hoehe;
    // Having no copy is fine if the source already fits and can be used as it is; with neither,
    // the conversion failed.
    if (!temp && !unveraendert) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    GWorldPtr bildquelle = temp ? temp : quelle;
    // A 1-bit image whose index 0 is the dark colour is stored inverted.
    const bool umkehren = !temp && bild->Bildpalette[0].red < 0x8000 && bild->Bildpalette[0].green < 0x8000 &&
                          bild->Bildpalette[0].blue < 0x8000;
    std::vector<UInt8> zeilen;
    {
        // The rows are copied out while the pixels are locked. Everything later works on that
        // copy, so the temporary image can go right after this block.
        pv::bridges::GWorldLock sperre(bildquelle);
        zeilen = pv::palm::Zeilenbytes(bildquelle, h, kMonkeyzeile);
    }
    Tempbildfreigeben(temp);
    if (umkehren)
        for (UInt8& b : zeilen) b = UInt8(~b);

    std::vector<UInt8> aus;
    pv::palm::Kopfwerte k;
    k.name = pv::palm::Ohneendung(dateiname);
    k.datum = pv::palm::kDatumlogo;
    k.typ = FourCC("More");
    k.ersteller = logo ? FourCC("MkLG") : FourCC("MkCF");
    k.anzahl = 1;
    pv::palm::Kopfschreiben(aus, k);
    // The record begins at the text, and the offset is right only if exactly one entry and 2
    // filler bytes follow the header.
    pv::palm::Satzeintrag(aus, kMonkeytext, 0x40, 0);
    pv::palm::Nullen(aus, 2);
    std::string text;
    if (bild->Kommentarhdl && *bild->Kommentarhdl)
        text = pv::palm::AlsLatin1(std::string_view(*bild->Kommentarhdl, std::size_t(GetHandleSize(bild->Kommentarhdl))));
    const std::size_t feld = std::size_t(Monkeytextlaenge(logo));
    // Cut after the change to Latin-1, where a character is one byte, so the cut can't split one.
    text.resize(std::min(text.size(), feld));
    aus.insert(aus.end(), text.begin(), text.end());
    // The padding keeps the picture at the fixed offset at which the reader looks for it.
    pv::palm::Nullen(aus, feld - text.size());
    aus.insert(aus.end(), zeilen.begin(), zeilen.end());
    return pv::palm::Palmdateischreiben(ziel, k.ersteller, FourCC("PXVN"), aus, modus);
}

Boolean Screenshothackpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                                   Seitenanforderung* seite) {
    const Palmbytes daten = pv::palm::Dateibytes(puffer, laenge);
    pv::palm::Datenbank db;
    if (!bild || !pv::palm::Datenbanklesen(daten, FourCC("DATA"), FourCC("Sshk"), false, db)) return false;
    struct Bild {
        UInt32 offset;
        bool kopf;
    };
    auto signatur = [](pv::bytes::ByteReader& r) {
        const UInt32 s = r.u32be();
        return s == 0xFEFEDEDE || s == 0xFEDECEBE;
    };
    std::vector<Bild> bilder;
    // Collects the first record of each picture. A head with a signature names the number of
    // records it spans: a 3 at record 0 makes record 3 the next start. Otherwise the step is 1,
    // also for a stored zero, so the loop always moves on.
    for (SInt32 satz = 0; satz < db.anzahl;) {
        const pv::palm::Eintrag& e = db.eintraege[std::size_t(satz)];
        const bool kopf = (e.attribute & 1) != 0;
        bilder.push_back({e.offset, kopf});
        pv::bytes::ByteReader r = pv::bytes::ByteReader(daten.data(), daten.size()).at(e.offset);
        const bool sig = signatur(r);
        // Passes over width, height and depth (2 + 2 + 1 bytes) to the record count. With the
        // 4-byte signature and the count itself the head is 10 bytes long, the amount skipped
        // before the pixels below.
        r.skip(5);
        const UInt8 saetze = r.u8();
        satz += sig && r.ok() && saetze != 0 && kopf ? saetze : 1;
    }
    const SInt32 anzahl = SInt32(bilder.size());
    const SInt32 index = pv::palm::Bildwaehlen(bild, anzahl, modus, seite);
    const Bild& b = bilder[std::size_t(index)];
    if (b.offset >= daten.size()) return false;
    UInt64 ende = daten.size();
    // The picture ends where the next one starts, provided that lies further on in the file;
    // otherwise it runs to the file's end.
    if (index + 1 < anzahl && bilder[std::size_t(index) + 1].offset > b.offset)
        ende = std::min<UInt64>(bilder[std::size_t(index) + 1].offset, daten.size());
    const UInt64 satzlaenge = ende - b.offset;

    pv::bytes::ByteReader r = pv::bytes::ByteReader(daten.data(), daten.size()).at(b.offset);
    SInt32 breite = 160, hoehe = 160, tiefe = 0;
    std::size_t pixelanfang = b.offset;
    // The signature test also moves the reader 4 bytes on, to the width.
    if (b.kopf && signatur(r)) {
        breite = r.u16be();
        hoehe = r.u16be();
        tiefe = r.u8();
        if (!r.ok()) return false;
        pixelanfang += 10;
    } else {
        // Without a head the picture is taken as 160 by 160, where one bit of depth costs 160 *
        // 160 / 8 = 3,200 bytes. An 8-bit capture with its 1,024-byte palette has 26,624 bytes,
        // which gives 8. Larger results up to 15 also count as 8 bits, and less than 3,200 bytes
        // as 1 bit; leftovers such as 3 or 5 are refused below.
        tiefe = SInt32(satzlaenge / 3200);
        if (tiefe >= 9 && tiefe <= 15) tiefe = 8;
        if (tiefe < 1) tiefe = 1;
    }
    if (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8 && tiefe != 16) return false;
    if (!pv::raster::Groesseerlaubt(breite, hoehe)) return false;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    const Palmbytes pixel = daten.subspan(pixelanfang);
    if (tiefe == 8) {
        const UInt64 palette = UInt64(breite) * UInt64(hoehe);
        for (int i = 0; i < 256; ++i) {
            // The palette follows the pixels, at 25,600 for a 160 by 160 capture. An entry has 4
            // bytes, the first of them unused here, and a file that ends early leaves the later
            // colours unset.
            const UInt64 o = palette + UInt64(i) * 4;
            if (o + 4 > pixel.size()) break;
            Rgb8bitsetzen(bild->Bildpalette[i], pixel[o + 1], pixel[o + 2], pixel[o + 3]);
        }
    } else if (tiefe < 8) {
        Graustufenpalettesetzen(bild->Bildpalette, SInt16(tiefe), true);
    }
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    Zaehler_starten(bild);
    (void)prozent;
    SInt32 zeilenlaenge = Bpsminimalbestimmen(tiefe, breite);
    // Stored rows have even lengths: 155 bytes of pixels take 156.
    Teilbarmachen(zeilenlaenge, 2);
    Bitmapzeilen(bild, pixel, zeilenlaenge);
    bool abgebrochen = false;
    pv::raster::Lesenbeenden(bild, false, abgebrochen);
    pv::palm::Formatsetzen(bild, kStrscreenshot, FourCC("Sshk"));
    return true;
}

Boolean Palmnativeimageauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                                 Prozentdialogrec* prozent) {
    (void)prozent;
    if (!bild) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    // "palm" is the name ImageMagick and Pillow give the same bitmaps.
    if (!(endung == "STREAM") && !(endung == "PALM")) return false;
    const Palmbytes daten = pv::palm::Dateibytes(puffer, laenge);
    pv::bytes::ByteReader r(daten.data(), daten.size());
    // Read as signed, so sizes above 32,767 turn negative and are refused below.
    const SInt32 breite = r.s16be();
    const SInt32 hoehe = r.s16be();
    const SInt32 zeilenbytes = r.u16be();
    const UInt16 flags = r.u16be();
    const SInt32 tiefe = r.u8();
    const UInt8 version = r.u8();
    const UInt8 kopfgroesse = r.u8();  // from version 3; before it the next depth's offset
    r.skip(2);
    const UInt8 kompression = r.u8();
    r.skip(2);
    // Version 3 headers give their own size (24 bytes, with density and
    // transparency).
    if (version >= 3 && kopfgroesse > 16) r.skip(kopfgroesse - 16U);
    if (!r.ok() || breite <= 0 || hoehe <= 0) return false;
    if (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8 && tiefe != 16) return false;
    // Rows are padded to even lengths; far longer rows are no Palm bitmap.
    if (zeilenbytes < Bpsminimalbestimmen(tiefe, breite) || zeilenbytes > Bpsminimalbestimmen(tiefe, breite) + 64)
        return false;
    if (!pv::raster::Groesseerlaubt(breite, hoehe)) return false;
    // The standard colours go in first; a colour table in the file then replaces as many entries
    // as it has.
    if (tiefe == 8)
        Clutindexsetzen(kClutPalm, bild->Bildpalette);
    else if (tiefe < 8)
        Graustufenpalettesetzen(bild->Bildpalette, SInt16(tiefe), true);
    if (flags & 0x4000) {
        const SInt32 anzahl = std::min<SInt32>(r.u16be(), 256);
        for (SInt32 i = 0; i < anzahl && r.has(4); ++i) {
            r.skip(1);
            // Separate initialisers fix the reading order as red, green, blue. Calls to the reader
            // inside the argument list could run in another order.
            const UInt8 rot = r.u8(), gruen = r.u8(), blau = r.u8();
            Rgb8bitsetzen(bild->Bildpalette[i], rot, gruen, blau);
        }
    }
    // Direct-colour bitmaps before version 3 carry 8 bytes of colour layout
    // (bits of red, green and blue, the transparent colour).
    if (version < 3 && (flags & 0x0400)) r.skip(8);
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    if (!r.ok() || !pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    Zaehler_starten(bild);
    if (flags & 0x8000) {
        // The compressed size (counting itself): 16 bits, 32 from version 3.
        const std::size_t anfang = r.position();
        const UInt32 groesse = version >= 3 ? r.u32be() : r.u16be();
        const std::size_t datenanfang = r.position();
        std::size_t n = daten.size() - std::min(datenanfang, daten.size());
        // The size includes its own field: 502 in a version 2 file means 500 bytes of data, 1,004
        // in version 3 means 1,000. A value smaller than the field is ignored and the rest of the
        // file is used.
        if (groesse >= datenanfang - anfang) n = std::min<std::size_t>(n, groesse - (datenanfang - anfang));
        // The unpacker treats every kind other than 0 and 1 as PackBits, so higher values have to
        // be kept out here.
        if (r.ok() && kompression <= 2) {
            const std::vector<UInt8> zeilen = Bitmapentpacken(daten.subspan(datenanfang, n), kompression, zeilenbytes, hoehe);
            Bitmapzeilen(bild, Palmbytes(zeilen.data(), zeilen.size()), zeilenbytes);
        }
    } else {
        Bitmapzeilen(bild, daten.subspan(std::min(r.position(), daten.size())), zeilenbytes);
    }
    bool abgebrochen = false;
    pv::raster::Lesenbeenden(bild, false, abgebrochen);
    pv::palm::Formatsetzen(bild, kStrpalmbitmap, FourCC(".str"));
    return true;
}
