// Pictures of three Palm painting programs: TealPaint (read through the
// TealPaint codec module, else from its record; written as one 160 x 160
// record), GrayPaint (4-bit grey, stored column by column) and DrawIt
// (160 x 160, its depth told by the companion database "DrawItDBT.PDB").
#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PosixPath.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvMemory.h"
#include "bridges/PrvReaderHelpers.h"
#include "codecs/TealPaint.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster2/PalmDatabase.h"
#include "formats/raster2/PalmWriters.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

using Palmbytes = pv::palm::Bytes;

constexpr SInt16 kStrtealpaint = 758, kStrgraypaint = 815, kStrdrawit = 790;
constexpr SInt32 kDrawitseite = 160;


// The picture the codec module reads from the file itself; false when it
// gives none. `index` is the picture chosen when the module counted any
// (the reader's own parse then takes the same one), else -1.
bool Tealpaintmitmodul(Bildrec* bild, const FSSpec& datei, SInt32 modus, Seitenanforderung* seite, SInt32& index) {
    // Set before the first return, because the caller takes -1 to mean that no picture has been
    // chosen yet and asks then.
    index = -1;
    char pfad[kPosixPathBufferSize];
    if (FSSpecToPOSIXPath(datei, pfad) != noErr || pfad[0] == 0) return false;
    const SInt32 anzahl = PrvCountTealPaintImages(pfad);
    if (anzahl <= 0) return false;
    index = pv::palm::Bildwaehlen(bild, anzahl, modus, seite);
    SInt32 breite = 0, hoehe = 0;
    Ptr rgb = nullptr;
    PrvReadTealPaintImage(pfad, index, &breite, &hoehe, &rgb);
    bool ok = false;
    // The module's buffer has to hold three bytes for each pixel; the product is formed in 64 bits
    // so that large sides cannot wrap it past the test.
    if (rgb && breite > 0 && hoehe > 0 && SInt64(GetPtrSize(rgb)) >= SInt64(breite) * hoehe * 3) {
        bild->Bildbreite = breite;
        bild->Bildhoehe = hoehe;
        bild->Bildtiefe = 32;
        if (pv::raster::Bildpufferanlegen(bild, Str255(), modus)) {
            Zaehler_starten(bild);
            const UInt8* q = reinterpret_cast<const UInt8*>(rgb);
            for (SInt32 y = 0; y < hoehe; ++y) {
                UInt8* z = Zeilenanfang(bild->Bildgworld, y);
                for (SInt32 x = 0; x < breite; ++x, q += 3) {
                    // A 32-bit pixel is a zero byte followed by red, green and blue, so each
                    // triple lands one byte in.
                    z[4 * x] = 0;
                    std::memcpy(z + 4 * x + 1, q, 3);
                }
            }
            PrvUnlockGWorld(bild->Bildgworld);
            Zaehler_stoppen(bild);
            pv::palm::Formatsetzen(bild, kStrtealpaint, FourCC("TlPt"));
            ok = true;
        }
    }
    // Released whether or not the picture could be made, as the pixels have been copied by then.
    if (rgb) PrvDisposePtr(&rgb);
    return ok;
}

// Emits decoded bytes into the image's rows of `zeilenlaenge` bytes; bytes
// for rows past the picture are dropped.
struct Zeilenschreiber {
    Bildrec* bild;
    // Length of a stored row. It may exceed `nutzbar`; the surplus bytes are then counted, to keep
    // the rows in step, but not written.
    SInt32 zeilenlaenge;
    SInt32 nutzbar;  // bytes of a row the pixel buffer holds
    Prozentdialogrec* prozent;
    SInt32 zeile = 0, spalte = 0;
    bool stopp = false;
    bool voll() const { return zeile >= bild->Bildhoehe || stopp; }
    void Byte(UInt8 b) {
        if (voll()) return;
        if (spalte < nutzbar) Zeilenanfang(bild->Bildgworld, zeile)[spalte] = b;
        if (++spalte >= zeilenlaenge) {
            spalte = 0;
            // The row number is passed on before it is raised. A true answer blocks further
            // output, and voll() lets the decoding loops end early.
            stopp = pv::raster::Zeilefertig(prozent, zeile, bild->Bildhoehe);
            ++zeile;
        }
    }
};

// The colours both the Palm system palette and the palette TealPaint draws
// its records with hold at the same indexes: the 6 x 6 x 6 cube and eight
// greys. The writer uses only these, so that its files look alike through
// the codec module and through the record parse.
constexpr int kTealpaintgemeinsam = 224;

// A 32-bit canvas as 8-bit indexes into `tabelle`'s first `farben` entries,
// error-diffused (Floyd-Steinberg).
std::vector<UInt8> Tealpaintindizes(GWorldPtr rgb, SInt32 breite, SInt32 hoehe, const UInt32* tabelle, int farben) {
    std::vector<UInt8> aus(std::size_t(breite) * std::size_t(hoehe));
    // Errors are kept in sixteenths, three channels a pixel. Pixel x uses slot x + 1, and the two
    // spare slots catch what spills over the left and right edges, so the loops need no edge
    // tests.
    std::vector<SInt32> fehler(std::size_t(breite + 2) * 3, 0), naechste(fehler.size(), 0);
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* z = Zeilenanfang(rgb, y);
        std::fill(naechste.begin(), naechste.end(), 0);
        for (SInt32 x = 0; x < breite; ++x) {
            SInt32 wert[3];
            // Adds the carried error: a channel of 200 with 112 sixteenths becomes 207. Clamping
            // before the search limits the error that is passed on.
            for (int k = 0; k < 3; ++k)
                wert[k] = std::clamp<SInt32>(z[4 * x + 1 + k] + fehler[std::size_t(x + 1) * 3 + k] / 16, 0, 255);
            int beste = 0;
            SInt32 abstand = 0x7FFFFFFF;
            for (int i = 0; i < farben; ++i) {
                const SInt32 dr = wert[0] - SInt32(tabelle[i] >> 16 & 255), dg = wert[1] - SInt32(tabelle[i] >> 8 & 255),
                             db = wert[2] - SInt32(tabelle[i] & 255);
                const SInt32 d = dr * dr + dg * dg + db * db;
                // Strictly smaller, so of equally near colours the lowest index is taken.
                if (d < abstand) abstand = d, beste = i;
            }
            aus[std::size_t(y) * std::size_t(breite) + std::size_t(x)] = UInt8(beste);
            // The weights 7, 3, 5 and 1 (right, below left, below, below right) add up to 16. A
            // remainder of 16 adds 112 to the right neighbour, which the division turns into 7.
            for (int k = 0; k < 3; ++k) {
                const SInt32 rest = wert[k] - SInt32(tabelle[beste] >> (16 - 8 * k) & 255);
                fehler[std::size_t(x + 2) * 3 + k] += rest * 7;
                naechste[std::size_t(x) * 3 + k] += rest * 3;
                naechste[std::size_t(x + 1) * 3 + k] += rest * 5;
                naechste[std::size_t(x + 2) * 3 + k] += rest;
            }
        }
        // The errors gathered for the row below become current; the used ones are cleared at the
        // start of the next row.
        fehler.swap(naechste);
    }
    return aus;
}

}  // namespace

// Tries the codec module on the file first and falls back to parsing the record in `puffer`. Any
// database type is accepted; only the creator has to match. Pixels the data does not reach keep
// what the new buffer held.
Boolean Tealpaintpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                              const FSSpec& datei, Seitenanforderung* seite) {
    const Palmbytes daten = pv::palm::Dateibytes(puffer, laenge);
    pv::palm::Datenbank db;
    if (!bild || !pv::palm::Datenbanklesen(daten, 0, FourCC("TlPt"), false, db)) return false;
    SInt32 index = -1;
    if (Tealpaintmitmodul(bild, datei, modus, seite, index)) return true;
    if (index < 0) {
        index = pv::palm::Bildwaehlen(bild, db.anzahl, modus, seite);
    } else {
        // The choice was made against the module's count, which need not equal the number of list
        // entries, so it is clipped to the list and the page fields are set again to match.
        index = std::min(index, db.anzahl - 1);
        bild->Seitenanzahl = db.anzahl;
        bild->Seitenindex = index;
    }
    // The view runs to the end of the file, since the record states its own pixel offset and byte
    // count, from which the pixel span is cut further down.
    const Palmbytes satz = pv::palm::Abeintrag(daten, db, std::size_t(index));
    pv::bytes::ByteReader r(satz.data(), satz.size());
    const UInt32 kopflaenge = r.u32be();
    r.skip(4);
    const UInt32 datenoffset = r.u32be();
    const UInt32 datenbytes = r.u32be();
    r.skip(5);
    const UInt8 kodierung = r.u8();
    const SInt32 breite = r.u16be();
    const SInt32 hoehe = r.u16be();
    // The fields so far take 26 bytes, so only a longer header has a depth after them; without one
    // the picture is 1 bit deep. Tealpaintpdbeinpacken writes 26 or 28 to suit.
    const SInt32 tiefe = kopflaenge > 27 ? r.u16be() : 1;
    if (!r.ok() || breite <= 1 || hoehe <= 1) return false;
    if (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8 && tiefe != 16) return false;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    if (tiefe == 1)
        pv::palm::Schwarzweisssetzen(bild->Bildpalette);
    else
        pv::palm::Systemfarbensetzen(bild->Bildpalette);
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;

    Zaehler_starten(bild);
    // Stored rows have an even number of bytes, while the pixel buffer's rows have a length of
    // their own; the writer below is given both.
    SInt32 zeilenlaenge = Bpsminimalbestimmen(tiefe, breite);
    Teilbarmachen(zeilenlaenge, 2);
    Zeilenschreiber aus{bild, zeilenlaenge, PrvGetRowBytes(bild->Bildgworld), prozent};
    // The pixel data: its stated count, never past the end of the data.
    Palmbytes pixel;
    // The comparison has to come first, because the unsigned subtraction would wrap for an offset
    // beyond the record. In that case `pixel` stays empty.
    if (datenoffset < satz.size()) pixel = satz.subspan(datenoffset, std::min<std::size_t>(datenbytes, satz.size() - datenoffset));
    std::size_t p = 0;
    if (kodierung != 0) {
        while (p < pixel.size() && !aus.voll()) {
            const UInt8 c = pixel[p++];
            // Bit 0 of the control byte marks a run, and the upper seven bits hold the count less
            // one, so 1 to 128. 0x07 repeats the next byte four times; 0x06 copies the next four
            // bytes. A run without its value byte ends the decoding, and literals stop with the
            // data. Either may cross a row end, as Byte() moves on to the next row by itself.
            const SInt32 n = (c >> 1) + 1;
            if (c & 1) {
                if (p >= pixel.size()) break;
                const UInt8 wert = pixel[p++];
                for (SInt32 i = 0; i < n; ++i) aus.Byte(wert);
            } else {
                for (SInt32 i = 0; i < n && p < pixel.size(); ++i) aus.Byte(pixel[p++]);
            }
        }
    } else {
        while (p < pixel.size() && !aus.voll()) aus.Byte(pixel[p++]);
    }
    bool abgebrochen = false;
    // On false the record gets no format name or code.
    if (!pv::raster::Lesenbeenden(bild, aus.stopp, abgebrochen)) return false;
    pv::palm::Formatsetzen(bild, kStrtealpaint, FourCC("TlPt"));
    return true;
}

Boolean Graypaintpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                              Seitenanforderung* seite) {
    const Palmbytes daten = pv::palm::Dateibytes(puffer, laenge);
    pv::palm::Datenbank db;
    if (!bild || !pv::palm::Datenbanklesen(daten, 0, FourCC("GrP?"), false, db)) return false;
    const SInt32 index = pv::palm::Bildwaehlen(bild, db.anzahl, modus, seite);
    const Palmbytes satz = pv::palm::Abeintrag(daten, db, std::size_t(index));
    if (satz.size() < 2) return false;
    // The width is stored halved: 80 means 160 pixels. The product is cut to 8 bits, so a stored
    // 128 gives 0 and is refused below.
    const SInt32 breite = UInt8(satz[0] * 2);
    const SInt32 hoehe = satz[1];
    if (breite <= 1 || hoehe <= 1) return false;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 4;
    Graustufenpalettesetzen(bild->Bildpalette, 4, true);
    Infotitelausgebennr(prozent, kStrgraypaint);
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    Zaehler_starten(bild);
    // Pixel bytes start at 32 and run down one byte column after another; a byte holds two
    // neighbouring pixels, hence breite / 2 columns. At height 160, column 1 starts at 32 + 160 =
    // 192. Bytes missing from a short record leave their pixels untouched.
    std::size_t p = 32;
    for (SInt32 spalte = 0; spalte < breite / 2; ++spalte)
        for (SInt32 y = 0; y < hoehe; ++y, ++p)
            if (p < satz.size()) Zeilenanfang(bild->Bildgworld, y)[spalte] = satz[p];
    bool abgebrochen = false;
    pv::raster::Lesenbeenden(bild, false, abgebrochen);
    pv::palm::Formatsetzen(bild, kStrgraypaint, FourCC("GrP?"));
    return true;
}

Boolean Drawitpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                           Prozentdialogrec* prozent, Seitenanforderung* seite) {
    const Palmbytes daten = pv::palm::Dateibytes(puffer, laenge);
    pv::palm::Datenbank db;
    if (!bild || !pv::palm::Datenbanklesen(daten, 0, FourCC("DRaw"), false, db)) return false;

    // The companion database beside the file tells the depth of each picture.
    FSSpec begleiter = datei;
    // Only the name changes, so the companion is looked for in the picture's own folder. If it
    // cannot be read or is no valid database, the depth stays 8.
    begleiter.name = Str63("DrawItDBT.PDB");
    Ptr begleitdaten = nullptr;
    SInt32 begleitlaenge = 0;
    pv::palm::Datenbank bdb;
    bool mitbegleiter = false;
    if (!datei.name.empty() && PrvReadFileData(begleiter, begleitdaten, begleitlaenge) == noErr && begleitdaten)
        mitbegleiter = pv::palm::Datenbanklesen(pv::palm::Dateibytes(begleitdaten, begleitlaenge), 0, 0, false, bdb);

    const SInt32 index = pv::palm::Bildwaehlen(bild, db.anzahl, modus, seite);
    SInt32 tiefe = 8;
    if (mitbegleiter && std::size_t(index) < bdb.eintraege.size()) {
        const Palmbytes bsatz = pv::palm::Satzdaten(pv::palm::Dateibytes(begleitdaten, begleitlaenge), bdb, std::size_t(index));
        // The companion's entry at the same index decides: up to 433 bytes mean 4 bits, more mean
        // 8.
        if (bsatz.size() <= 433) tiefe = 4;
    }
    // The companion's record views point into this memory, so it is released only once the depth
    // is known.
    if (begleitdaten) DisposePtr(begleitdaten);
    const std::size_t grenze = tiefe == 8 ? 256000 : 128000;
    bild->Bildbreite = kDrawitseite;
    bild->Bildhoehe = kDrawitseite;
    bild->Bildtiefe = tiefe;
    if (tiefe == 8)
        Clutindexsetzen(kClutPalm, bild->Bildpalette);
    else
        Graustufenpalettesetzen(bild->Bildpalette, 4, true);
    Infotitelausgebennr(prozent, kStrdrawit);
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    Zaehler_starten(bild);
    const SInt32 zeilenlaenge = Bpsminimalbestimmen(tiefe, kDrawitseite);
    const Palmbytes satzlaenge = pv::palm::Satzdaten(daten, db, std::size_t(index));
    const Palmbytes satz = pv::palm::Abeintrag(daten, db, std::size_t(index));
    if (satzlaenge.size() < grenze && satz.size() >= 2 && satz[0] == 0xFE && satz[1] == 0xFD) {
        Zeilenschreiber aus{bild, zeilenlaenge, PrvGetRowBytes(bild->Bildgworld), nullptr};
        // After the marker FE FD come pairs of count and value: 05 0A puts out five bytes of 0x0A,
        // and a count of 0 puts out none. A single byte left at the end is ignored, and a full
        // picture ends both loops.
        for (std::size_t p = 2; p + 1 < satz.size() && !aus.voll(); p += 2)
            for (UInt8 i = 0; i < satz[p] && !aus.voll(); ++i) aus.Byte(satz[p + 1]);
    } else {
        pv::palm::Zeilensetzen(bild, satz, zeilenlaenge);
    }
    bool abgebrochen = false;
    pv::raster::Lesenbeenden(bild, false, abgebrochen);
    pv::palm::Formatsetzen(bild, kStrdrawit, FourCC("DRaw"));
    return true;
}

Boolean Tealpaintpdbeinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                              const Str255& dateiname, SInt32 modus, Prozentdialogrec* prozent) {
    if (!quelle || breite < 1 || hoehe < 1) return false;
    constexpr SInt32 kSeite = 160;
    // A 1-bit source stays 1-bit and is dithered in the canvas; any other depth goes through a
    // 32-bit canvas and is matched to 8-bit indexes afterwards. The black and white palette
    // matters only in the first case, as Leinwand uses no palette above 8 bits.
    const SInt16 tiefe = PrvGetPixelDepth(quelle) == 1 ? 1 : 8;
    Bildpalette palette{};
    pv::palm::Schwarzweisssetzen(palette);
    GWorldPtr leinwand =
        pv::palm::Leinwand(quelle, breite, hoehe, kSeite, kSeite, tiefe == 1 ? 1 : 32, palette, true, tiefe == 1);
    if (!leinwand) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    // 20 bytes a row at 1 bit and 160 at 8 bits are both even, so the rows already have the length
    // the reader reckons with.
    const SInt32 zeilenlaenge = Bpsminimalbestimmen(tiefe, kSeite);
    std::vector<UInt8> zeilen;
    if (tiefe == 1) {
        zeilen = pv::palm::Zeilenbytes(leinwand, kSeite, zeilenlaenge);
    } else {
        UInt32 system[256] = {};
        PalmBuildSystemPalette(system);
        zeilen = Tealpaintindizes(leinwand, kSeite, kSeite, system, kTealpaintgemeinsam);
    }
    PrvDisposeGWorld(&leinwand);
    // Setting 1 stores the rows as they are; other values pack them. The same flag fills the
    // encoding byte that the reader tests.
    const bool gepackt = pv::prefs::Settings().Savetealpaintmethod != 1;
    const std::vector<UInt8> pixel = gepackt ? pv::tealpaint::RlePack(zeilen.data(), zeilen.size()) : zeilen;

    std::vector<UInt8> aus;
    pv::palm::Einsatzkopf(aus, dateiname.str(), FourCC("Data"), FourCC("TlPt"));
    const UInt32 kopflaenge = tiefe == 1 ? 26 : 28;
    pv::palm::Be32(aus, kopflaenge);
    pv::palm::Be32(aus, 88);
    // Offsets count from the record's start: header, 88 zero bytes, pixels, name. For an unpacked
    // 8-bit picture the header takes 28 bytes, the pixels begin at 116 and the name at 116 +
    // 25,600 = 25,716.
    pv::palm::Be32(aus, kopflaenge + 88);
    pv::palm::Be32(aus, UInt32(pixel.size()));
    pv::palm::Be32(aus, kopflaenge + 88 + UInt32(pixel.size()));
    aus.push_back(0);
    aus.push_back(gepackt ? 1 : 0);
    pv::palm::Be16(aus, kSeite);
    pv::palm::Be16(aus, kSeite);
    if (tiefe == 8) pv::palm::Be16(aus, 8);
    // This block must stay as long as the 88 added to the offsets above, or they would no longer
    // meet the pixels and the name.
    pv::palm::Nullen(aus, 88);
    aus.insert(aus.end(), pixel.begin(), pixel.end());
    std::vector<UInt8> name;
    pv::palm::Namenfeld(name, dateiname.str());
    // 31 of the field's 32 bytes are written: a shorter name is followed by zeros, a longer one is
    // cut.
    aus.insert(aus.end(), name.begin(), name.begin() + 31);
    (void)prozent;
    return pv::palm::Palmdateischreiben(ziel, FourCC("TlPt"), FourCC("PXVN"), aus, modus);
}
