// The further Atari pictures: STAD (PAC) and BLD black-and-white pictures
// (read and written), ESM, Falcon GFX screens, and ISS grey pictures (read
// and written). Numbers are big-endian. Readers read only inside the file's
// data and write only inside the picture; writers build their output as
// large as the data needs.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Atari.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "foundation/WholePicture.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/Dithering.h"
#include "records/Bildrec.h"

namespace {

// The STAD page has a fixed size: 640 one-bit pixels make 80 bytes a row, and 400 rows make the
// 32,000 bytes that the packer, the reader and the writer use as their loop bound.
constexpr SInt32 kStadbreite = 640, kStadhoehe = 400, kStadzeile = 80;
constexpr SInt32 kStadbytes = kStadzeile * kStadhoehe;  // 32,000
constexpr SInt32 kGfxkopf = 1094, kIsskopf = 512;

constexpr SInt16 kStrstad = 117, kStrstad85 = 118, kStrstad86 = 119;
constexpr SInt16 kStrstadschreiben = 546, kStresmlesen = 551, kStresm = 552, kStrbld = 567;
constexpr SInt16 kStrgfxlesen = 587, kStrgfx = 588, kStrisslesen = 687, kStriss = 688, kStrbldschreiben = 725;
constexpr SInt16 kNotestadumgewandelt = 7, kNotebldumgewandelt = 23, kNoteissgrau = 15;

constexpr OSType kAtarischoepfer = FourCC("PXVN");

// A big-endian word of the data, 0 beyond its end.
UInt32 Atariwort(const UInt8* d, SInt64 laenge, SInt64 pos) {
    // A word counts as present only with both bytes inside the data, so a lone last byte also
    // reads as 0. The header parsers rely on this and need no length test per field.
    return pos >= 0 && pos + 2 <= laenge ? UInt32(d[pos] << 8 | d[pos + 1]) : 0;
}
UInt32 Atarilang(const UInt8* d, SInt64 laenge, SInt64 pos) {
    // The two halves are tested separately: if the data end between them, the high word keeps its
    // value and the low word becomes 0.
    return Atariwort(d, laenge, pos) << 16 | Atariwort(d, laenge, pos + 2);
}

// Copies up to `n` bytes from data offset `pos` (only what the data holds).
void Atarikopieren(UInt8* ziel, const UInt8* d, SInt64 laenge, SInt64 pos, SInt64 n) {
    if (pos < 0 || pos >= laenge || n <= 0) return;
    // The copy is cut at the end of the data, and target bytes beyond the cut keep what they held.
    std::memcpy(ziel, d + pos, std::size_t(std::min(n, laenge - pos)));
}

// Whether the bits of a one-bit buffer must be complemented to mean black:
// its colour table shows entry 1 lighter than entry 0.
bool Ataribitsumkehren(GWorldPtr gw) {
    PixMapHandle pm = GetGWorldPixMap(gw);
    // ctSize is the index of the last entry, so a value below 1 means there is no entry 1 to
    // compare. Without a usable table the bits are taken as they are.
    if (!pm || !*pm || !(*pm)->pmTable || !*(*pm)->pmTable || (*(*pm)->pmTable)->ctSize < 1) return false;
    const ColorSpec* e = (*(*pm)->pmTable)->ctTable;
    // The weights add up to 100, so white gives 65,535 * 100 = 6,553,500, well inside 32 bits.
    // With black in entry 0 and white in entry 1 the comparison is 6,553,500 > 0, and the caller
    // complements the bits.
    auto hell = [](const RGBColor& c) { return 30 * SInt32(c.red) + 59 * SInt32(c.green) + 11 * SInt32(c.blue); };
    return hell(e[1].rgb) > hell(e[0].rgb);
}

// A one-bit copy of the source at the size asked for (the source itself
// when it already is one), with a note when it had to be converted. Nil
// after a reported failure.
GWorldPtr Ataribitkopie(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt16 note,
                        SInt32 modus, GWorldPtr& temp) {
    bool unveraendert = false;
    temp = nullptr;
    Tempbilderzeugen(quelle, breite, hoehe, 1, temp, unveraendert);
    // Three outcomes are possible: a converted copy in temp, an unchanged source that can be used
    // directly, or neither, which is reported here as a lack of memory.
    if (!temp && !unveraendert) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return nullptr;
    }
    if (!unveraendert) pv::services::Notealrtausfuehren(note, Str255(ziel.name).data, modus);
    // The result may be the caller's own source. Callers therefore release temp, which stays nil
    // in that case, and not the returned pointer.
    return temp ? temp : quelle;
}

// The STAD packing of 32,000 bytes in row order.
std::vector<UInt8> Stadpacken(const UInt8* q) {
    std::array<SInt32, 256> zahl{};
    for (SInt32 i = 0; i < kStadbytes; ++i) ++zahl[q[i]];
    // The most frequent byte gets the short two-byte run code. The strict comparison lets the
    // lowest value win a tie, so equal input gives equal output.
    int pack = 0;
    for (int v = 1; v < 256; ++v)
        if (zahl[std::size_t(v)] > zahl[std::size_t(pack)]) pack = v;
    // Finds the least frequent byte value outside the two excluded ones; -1 excludes nothing. Rare
    // values suit the two marker codes, because a data byte equal to a marker has to be written in
    // the three-byte form.
    auto seltenste = [&](int ohne1, int ohne2) {
        int beste = -1;
        for (int v = 0; v < 256; ++v)
            if (v != ohne1 && v != ohne2 && (beste < 0 || zahl[std::size_t(v)] < zahl[std::size_t(beste)])) beste = v;
        return beste;
    };
    const int id = seltenste(pack, -1);
    // Excluding both earlier choices keeps the three codes distinct. If two of them matched, the
    // reader could not tell a marker from data or one marker from the other.
    const int spezial = seltenste(pack, id);
    std::vector<UInt8> aus = {'p', 'M', '8', '5', UInt8(id), UInt8(pack), UInt8(spezial)};
    for (SInt32 i = 0; i < kStadbytes;) {
        const UInt8 b = q[i];
        // A run ends at 256 bytes because its length is stored less one in a single byte. 300 pack
        // bytes become id, 255 and then id, 43.
        SInt32 k = 1;
        while (i + k < kStadbytes && k < 256 && q[i + k] == b) ++k;
        if (k >= 2 && b == pack) {
            aus.insert(aus.end(), {UInt8(id), UInt8(k - 1)});
            i += k;
        } else if (b != id && b != spezial && k <= 2) {
            aus.push_back(b);
            ++i;
        } else {
            // Reached by runs of three or more, and by id or spezial occurring as data whatever
            // their count. Five bytes 0x41 become spezial, 0x41, 4; a single id byte becomes
            // spezial, id, 0.
            aus.insert(aus.end(), {UInt8(spezial), b, UInt8(k - 1)});
            i += k;
        }
    }
    return aus;
}

// Writes the bytes into a new file of the type and closes it; false after
// a reported failure.
bool Atarischreiben(const FSSpec& ziel, OSType typ, const std::vector<UInt8>& daten, SInt16 titel, SInt32 modus,
                    Prozentdialogrec* prozent) {
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, kAtarischoepfer, typ, datei, false, modus)) return false;
    // A title number of 0 leaves the progress title alone, which the ISS writer uses.
    if (titel > 0) Infotitelausgebennr(prozent, titel);
    pv::raster::Schreibpuffer aus(datei, modus);
    aus.Bytes(daten.data(), daten.size());
    const bool ok = aus.Leeren();
    // Closing goes through the same call whether or not the flush succeeded, so a failed write
    // still reaches the step that finishes the file, with ok telling it the outcome.
    return pv::raster::Dateiabschliessen(datei, ok, ziel, modus);
}

}  // namespace

Boolean F_pacauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    (void)prozent;
    // Seven bytes are the four-byte signature and the three codes id, pack and spezial, so the
    // fixed reads up to d[6] stay inside the data.
    if (!bild || !puffer || laenge < 7) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    // The signature sets the order of the unpacked bytes: "pM85" runs along the rows, "pM86" down
    // the byte columns.
    const bool zeilen = std::memcmp(d, "pM85", 4) == 0;
    if (!zeilen && std::memcmp(d, "pM86", 4) != 0) return false;
    Zaehler_starten(bild);
    bild->Bildbreite = kStadbreite;
    bild->Bildhoehe = kStadhoehe;
    bild->Bildtiefe = 1;
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    const UInt8 id = d[4], pack = d[5], spezial = d[6];
    std::vector<UInt8> seite(kStadbytes, 0);
    SInt32 n = 0;
    // n counts bytes in file order and stops at 32,000, so an overlong run cannot leave the page.
    // In column order n % 400 is the row and n / 400 the byte column: n = 401 lands in row 1,
    // column 1, at offset 81.
    auto setzen = [&](UInt8 v, SInt32 anzahl) {
        for (; anzahl > 0 && n < kStadbytes; --anzahl, ++n)
            seite[std::size_t(zeilen ? n : (n % kStadhoehe) * kStadzeile + n / kStadhoehe)] = v;
    };
    for (SInt32 pos = 7; pos < laenge && n < kStadbytes;) {
        const UInt8 b = d[pos++];
        if (b == id) {
            // A code cut off by the end of the data ends the unpacking; n then stays below 32,000
            // and the shortfall is passed on after the copy.
            if (pos >= laenge) break;
            // The stored count is one less than the length, so 0 means one byte and 255 means 256.
            setzen(pack, d[pos++] + 1);
        } else if (b == spezial) {
            if (pos + 2 > laenge) break;
            setzen(d[pos], d[pos + 1] + 1);
            pos += 2;
        } else {
            setzen(b, 1);
        }
    }
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    for (SInt32 y = 0; y < kStadhoehe; ++y)
        std::memcpy(Zeilenanfang(bild->Bildgworld, y), &seite[std::size_t(y) * kStadzeile], kStadzeile);
    // The runs have to fill the whole screen; what the data left out stays white.
    pv::raster::Vollstaendigkeitmelden(n < kStadbytes, modus);
    Str255 name, art;
    Stringholen(kStrstad, name);
    Stringholen(zeilen ? kStrstad85 : kStrstad86, art);
    name.append(art);
    return pv::raster::Lesenfertig(bild, name, FourCC("STAD"));
}

Boolean Paceinpacken(GWorldPtr quelle, const FSSpec& ziel, SInt32 modus, Prozentdialogrec* prozent) {
    if (!quelle) return false;
    GWorldPtr temp = nullptr;
    GWorldPtr seite = Ataribitkopie(quelle, kStadbreite, kStadhoehe, ziel, kNotestadumgewandelt, modus, temp);
    if (!seite) return false;
    // The bits go into a separate buffer because seite may be the caller's source, which must not
    // be changed by the complementing.
    std::vector<UInt8> bits(kStadbytes);
    {
        // The lock lives in its own block so that it ends before the temporary copy is released
        // below.
        pv::bridges::GWorldLock sperre(seite);
        const bool umkehren = Ataribitsumkehren(seite);
        for (SInt32 y = 0; y < kStadhoehe; ++y) {
            const UInt8* z = Zeilenanfang(seite, y);
            for (SInt32 i = 0; i < kStadzeile; ++i)
                bits[std::size_t(y * kStadzeile + i)] = umkehren ? UInt8(~z[i]) : z[i];
        }
    }
    Tempbildfreigeben(temp);
    return Atarischreiben(ziel, FourCC("STAD"), Stadpacken(bits.data()), kStrstadschreiben, modus, prozent);
}

Boolean Bldauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool formatgewaehlt,
                     SInt32 modus, Prozentdialogrec* prozent) {
    (void)prozent;
    if (!bild || !puffer || laenge < 4) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    // The first word carries two things: its size is the width less one, its sign marks packed
    // data. Both 639 and -639 stand for 640 pixels, the second packed.
    const SInt32 wort = SInt16(Atariwort(d, laenge, 0));
    const bool komprimiert = wort < 0;
    const SInt64 breite = (komprimiert ? -SInt64(wort) : SInt64(wort)) + 1;
    const SInt64 hoehe = SInt64(SInt16(Atariwort(d, laenge, 2))) + 1;
    const SInt64 zeile = (breite + 7) / 8;
    if (komprimiert) {
        if (breite < 9 || breite > 7679 || hoehe < 9 || hoehe > 7679) return false;
    } else if (hoehe < 1 || 4 + hoehe * zeile != laenge) {
        return false;
    }
    // The format has no signature to test, so unless the format was chosen explicitly, the file
    // name must end in BLD.
    if (!formatgewaehlt) {
        Str255 endung;
        Endunguppercaseholen(dateiname, endung);
        if (!(endung == "BLD")) return false;
    }
    Zaehler_starten(bild);
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = 1;
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    if (!komprimiert) {
        for (SInt64 y = 0; y < hoehe; ++y)
            std::memcpy(Zeilenanfang(bild->Bildgworld, SInt32(y)), d + 4 + y * zeile, std::size_t(zeile));
    } else {
        const SInt64 gesamt = hoehe * zeile;
        SInt64 n = 0;
        // n counts over the whole picture, and row and column are derived from it for each byte,
        // so a run may continue from one row into the next.
        auto setzen = [&](UInt8 v, SInt64 anzahl) {
            for (; anzahl > 0 && n < gesamt; --anzahl, ++n) Zeilenanfang(bild->Bildgworld, SInt32(n / zeile))[n % zeile] = v;
        };
        for (SInt64 pos = 4; pos < laenge && n < gesamt;) {
            const UInt8 b = d[pos++];
            // Only the bytes 0x00 and 0xFF are followed by a count, again less one: 0x00, 4 gives
            // five zero bytes. Any other byte stands for itself.
            if (b == 0x00 || b == 0xFF) {
                if (pos >= laenge) break;
                setzen(b, SInt64(d[pos++]) + 1);
            } else {
                setzen(b, 1);
            }
        }
    }
    Str255 name;
    Stringholen(kStrbld, name);
    return pv::raster::Lesenfertig(bild, name, FourCC("BLD "));
}

// Compressed rows only where the reader takes them back (9 to 7,679 pixels
// each way); other sizes are written plain.
Boolean Bldeinpacken(GWorldPtr quelle, const FSSpec& ziel, SInt32 modus, Prozentdialogrec* prozent) {
    if (!quelle) return false;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(quelle, &breite, &hoehe);
    // The header stores the size less one in signed words, whose largest value is 32,767; that
    // limits each side to 32,768.
    if (breite < 1 || hoehe < 1 || breite > 32768 || hoehe > 32768) return false;
    GWorldPtr temp = nullptr;
    GWorldPtr bilder = Ataribitkopie(quelle, breite, hoehe, ziel, kNotebldumgewandelt, modus, temp);
    if (!bilder) return false;
    const bool packen = pv::prefs::Settings().Savebldmethod != 0 && breite >= 9 && breite <= 7679 && hoehe >= 9 &&
                        hoehe <= 7679;
    const SInt32 zeile = (breite + 7) / 8;
    std::vector<UInt8> aus;
    aus.reserve(std::size_t(zeile) * std::size_t(hoehe) + 4);
    // A negative value tells the reader that the rows are packed: a width of 640 gives 1 - 640 =
    // -639, stored as 0xFD81, and plain rows give 639.
    const UInt16 erstes = UInt16(packen ? 1 - breite : breite - 1);
    aus.insert(aus.end(), {UInt8(erstes >> 8), UInt8(erstes), UInt8((hoehe - 1) >> 8), UInt8(hoehe - 1)});
    {
        pv::bridges::GWorldLock sperre(bilder);
        const bool umkehren = Ataribitsumkehren(bilder);
        std::vector<UInt8> z(static_cast<std::size_t>(zeile));
        for (SInt32 y = 0; y < hoehe; ++y) {
            const UInt8* q = Zeilenanfang(bilder, y);
            for (SInt32 i = 0; i < zeile; ++i) z[std::size_t(i)] = umkehren ? UInt8(~q[i]) : q[i];
            // Clears the padding bits after the last pixel, which the complement may have set. A
            // width of 10 leaves two pixels in the last byte and the mask 0xC0. Without the test,
            // a width divisible by 8 would shift the mask by 8 and erase eight real pixels.
            if (breite % 8) z[std::size_t(zeile - 1)] &= UInt8(0xFF << (8 - breite % 8));
            if (!packen) {
                aus.insert(aus.end(), z.begin(), z.end());
                continue;
            }
            for (SInt32 i = 0; i < zeile;) {
                const UInt8 b = z[std::size_t(i)];
                // Even a single 0x00 or 0xFF goes through the run form, since the reader takes the
                // byte after it as a count.
                if (b != 0x00 && b != 0xFF) {
                    aus.push_back(b);
                    ++i;
                    continue;
                }
                // Runs end with the row and at 255 bytes, which the reader's running count
                // accepts. A row of 80 zero bytes becomes 0x00, 79.
                SInt32 lauf = 1;
                while (i + lauf < zeile && lauf < 255 && z[std::size_t(i + lauf)] == b) ++lauf;
                aus.insert(aus.end(), {b, UInt8(lauf - 1)});
                i += lauf;
            }
        }
    }
    Tempbildfreigeben(temp);
    return Atarischreiben(ziel, FourCC("BLD "), aus, kStrbldschreiben, modus, prozent);
}

Boolean Esmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen) {
    if (!bild || !puffer || laenge < 14) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    if (std::memcmp(d, "TMS\0", 4) != 0) return false;
    const SInt64 daten = SInt16(Atariwort(d, laenge, 4));
    const SInt32 breite = SInt16(Atariwort(d, laenge, 6));
    const SInt32 hoehe = SInt16(Atariwort(d, laenge, 8));
    const SInt32 bits = SInt16(Atariwort(d, laenge, 10));
    const SInt32 art = SInt16(Atariwort(d, laenge, 12));
    // The kind and the depth must agree: kind 1 is one-bit, kind 2 has a single ramp of 256
    // levels, and kind 3 is colour, either through a palette or with 24 bits per pixel.
    const bool passt = (art == 1 && bits == 1) || (art == 2 && bits == 8) || (art == 3 && (bits == 8 || bits == 24));
    if (!passt || breite < 1 || hoehe < 1 || daten < 0) return false;
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStresmlesen);
    // Three-byte pixels are held in a 32-bit buffer, so 24 becomes 32 here, while the file's own
    // depth stays in bits for the row decoding.
    const SInt16 tiefe = SInt16(bits == 24 ? 32 : bits);
    // Tests the upper end only; that is enough because daten was checked to be non-negative and
    // the offsets only add to it.
    auto byte = [&](SInt64 pos) -> UInt8 { return pos < laenge ? d[pos] : 0; };
    if (art == 1) {
        bild->Bildpalette[0] = RGBColor{0, 0, 0};
        bild->Bildpalette[1] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    } else if (bits == 8) {
        for (int i = 0; i < 256; ++i) {
            // The colour tables are three blocks of 256 bytes, one per component, at 36, 292 and
            // 548. Kind 2 uses the first block for all three components, which gives greys.
            const UInt8 r = byte(36 + i);
            if (art == 2) Rgb8bitsetzen(bild->Bildpalette[i], r, r, r);
            else Rgb8bitsetzen(bild->Bildpalette[i], r, byte(292 + i), byte(548 + i));
        }
    }
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    Prozentbalkenzeichnen(prozent, true);
    const SInt64 zeile = art == 1 ? breite / 8 : bits == 8 ? breite : SInt64(breite) * 3;
    bool stopp = false;
    for (SInt32 y = 0; y < hoehe && !stopp; ++y) {
        UInt8* z = Zeilenanfang(bild->Bildgworld, y);
        const SInt64 anfang = daten + SInt64(y) * zeile;
        if (bits == 24) {
            for (SInt32 x = 0; x < breite; ++x) {
                const SInt64 p = anfang + 3 * SInt64(x);
                // The first byte of the four-byte pixel is unused and set to 0; the three file
                // bytes follow in their order.
                z[4 * x] = 0, z[4 * x + 1] = byte(p), z[4 * x + 2] = byte(p + 1), z[4 * x + 3] = byte(p + 2);
            }
        } else {
            Atarikopieren(z, d, laenge, anfang, zeile);
            // With the palette set above, the complement makes a set bit in the file select entry
            // 0, black.
            if (art == 1)
                for (SInt64 i = 0; i < zeile; ++i) z[i] = UInt8(~z[i]);
        }
        stopp = pv::raster::Zeilefertig(prozent, y, hoehe);
    }
    if (!pv::raster::Lesenbeenden(bild, stopp, abgebrochen)) return false;
    Stringholen(kStresm, bild->Formatname);
    bild->Formatcode = FourCC("ESM ");
    return true;
}

Boolean Gfxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen) {
    // The header length also covers the colour tables: the last palette byte read is 41 + 4 * 255
    // = 1,061, and the 16 ST words at 1,062 end at 1,094. The palette reads below need no tests of
    // their own.
    if (!bild || !puffer || laenge < kGfxkopf) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    auto wort = [&](SInt64 pos) { return SInt32(SInt16(Atariwort(d, laenge, pos))); };
    const SInt32 st = wort(0), falcon = wort(2);
    // The height is half the difference of two header words, halved once more when bit 2 of the
    // word at 30 is set: a difference of 800 gives 400 or 200 rows.
    SInt32 hoehe = (wort(24) - wort(22)) / 2;
    if (wort(30) & 4) hoehe /= 2;
    // The sum is the number of 16-bit words in a row. Width follows from it and the depth, so a
    // row is 2 * worte bytes in each mode.
    const SInt64 worte = SInt64(wort(32)) + wort(34);
    SInt16 tiefe = 0;
    SInt64 breite = 0;
    if (st != 0) {
        static constexpr SInt16 kEbenen[3] = {4, 2, 1};
        if ((st & 3) == 3) return false;
        tiefe = kEbenen[st & 3];
        // A group of 16 pixels takes one word per plane: 80 words in four planes give 80 * 16 / 4
        // = 320 pixels, in one plane 1,280.
        breite = worte * 16 / tiefe;
    } else if (falcon & 0x100) {
        tiefe = 16, breite = worte;
    } else if (falcon & 0x10) {
        tiefe = 8, breite = 2 * worte;
    } else {
        tiefe = 4, breite = 4 * worte;
    }
    if (breite < 5 || breite > 1999 || hoehe < 5 || hoehe > 1999) return false;
    const SInt64 zeile = breite * tiefe / 8;
    // The exact size match is what lets the row loop read from d without further bounds checks.
    if (SInt64(laenge) != kGfxkopf + breite * hoehe * tiefe / 8) return false;
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStrgfxlesen);
    for (int i = 0; i < 256; ++i) Rgb8bitsetzen(bild->Bildpalette[i], d[38 + 4 * i], d[39 + 4 * i], d[41 + 4 * i]);
    // Must come after the loop above, because it replaces entries 0 to 15 with the ST colours.
    if (st != 0) Ataripalettelesen(bild, d + 1062);
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    bool stopp = false;
    for (SInt32 y = 0; y < hoehe && !stopp; ++y) {
        const UInt8* q = d + kGfxkopf + SInt64(y) * zeile;
        UInt8* z = Zeilenanfang(bild->Bildgworld, y);
        switch (tiefe) {
            case 16:
                for (SInt64 x = 0; x < breite; ++x) {
                    const UInt32 v = UInt32(q[2 * x] << 8 | q[2 * x + 1]);
                    // Turns 5-6-5 colour into 5-5-5 by dropping the lowest green bit: pure green
                    // 0x07E0 becomes 0x03E0, and white 0xFFFF becomes 0x7FFF.
                    const UInt32 w = (v >> 11) << 10 | ((v >> 6) & 31) << 5 | (v & 31);
                    z[2 * x] = UInt8(w >> 8), z[2 * x + 1] = UInt8(w);
                }
                break;
            case 8: Planes8wandeln(q, z, SInt32(zeile)); break;
            case 4: Planes4wandeln(q, z, SInt32(zeile)); break;
            case 2: Planes2wandeln(q, z, SInt32(zeile)); break;
            default: std::memcpy(z, q, std::size_t(zeile)); break;
        }
        stopp = pv::raster::Zeilefertig(prozent, y, hoehe);
    }
    if (!pv::raster::Lesenbeenden(bild, stopp, abgebrochen)) return false;
    Stringholen(kStrgfx, bild->Formatname);
    bild->Formatcode = FourCC("GFX ");
    return true;
}

Boolean Iss_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                      bool& abgebrochen) {
    (void)datei, (void)abgebrochen;
    if (!bild || !puffer || laenge < kIsskopf) return false;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    if (std::memcmp(d, "3KCBIMSP", 8) != 0) return false;
    const UInt32 art = Atariwort(d, laenge, 10);
    if (art != 1 && art != 2) return false;
    // The row distance is stored in units of four bytes and widened before the multiplication, so
    // a large value cannot wrap and pass the checks below.
    const SInt64 abstand = SInt64(Atarilang(d, laenge, 14)) * 4;
    const SInt64 hoehe = Atarilang(d, laenge, 18), breite = Atarilang(d, laenge, 22);
    const SInt16 tiefe = art == 1 ? 1 : 8;
    if (!pv::raster::Groesseerlaubt(breite, hoehe)) return false;
    // The last row needs its pixels but not its padding. Three rows of 638 bytes lying 640 apart
    // need 512 + 2 * 640 + 638 = 2,430 bytes.
    const SInt64 zeile = Bpsminimalbestimmen(tiefe, SInt32(breite));
    // Rows further apart than their pixels, all of them inside the data.
    if (abstand < zeile || kIsskopf + (hoehe - 1) * abstand + zeile > laenge) return false;
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStrisslesen);
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = tiefe;
    // Palette, size and depth have to be set before Bildpufferanlegen, which gets them through the
    // record alone.
    Graustufenpalettesetzen(bild->Bildpalette, tiefe, true);
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    for (SInt64 y = 0; y < hoehe; ++y)
        std::memcpy(Zeilenanfang(bild->Bildgworld, SInt32(y)), d + kIsskopf + y * abstand, std::size_t(zeile));
    // Files whose data end before the last row were refused above.
    pv::reading::NoteWholePicture();
    Str255 name;
    Stringholen(kStriss, name);
    return pv::raster::Lesenfertig(bild, name, FourCC("ISS "));
}

Boolean Iss_einpacken(Bildrec* bild, GWorldPtr quelle, const FSSpec& ziel, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !quelle) return false;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(quelle, &breite, &hoehe);
    const SInt16 tiefe = PrvGetPixelDepth(quelle);
    if (breite < 1 || hoehe < 1) return false;
    const bool einbit = tiefe == 1;
    // The note warns that colours turn to grey. It is skipped for one-bit images and for 8-bit
    // images that already use a grey ramp in either direction.
    if (!einbit && !(tiefe == 8 && (Graustufenpalette(bild->Bildpalette, 8, false) ||
                                    Graustufenpalette(bild->Bildpalette, 8, true))))
        pv::services::Notealrtausfuehren(kNoteissgrau, Str255(ziel.name).data, modus);
    SInt32 zeile = einbit ? Bpsbestimmen(1, breite) : breite;
    // Rows are padded to a multiple of four because the header holds the distance divided by four:
    // 638 bytes become 640, stored as 160.
    Teilbarmachen(zeile, 4);
    Ptr grau = nullptr;
    // Only indexed depths need a table from palette index to grey. For deeper pixels grau stays
    // nil and is passed on as such.
    if (!einbit && tiefe <= 8) {
        Rgbnachhelligkeit(bild, tiefe, grau);
        if (!grau) return false;
    }
    std::vector<UInt8> aus(kIsskopf, 0);
    std::memcpy(aus.data(), "3KCBIMSP", 8);
    // Both helpers store the high byte first, matching what the reader expects; lang splits its
    // value into two words, the high one first.
    auto wort = [&](std::size_t pos, UInt32 v) { aus[pos] = UInt8(v >> 8), aus[pos + 1] = UInt8(v); };
    auto lang = [&](std::size_t pos, UInt32 v) { wort(pos, v >> 16), wort(pos + 2, v); };
    wort(8, 100);
    wort(10, einbit ? 1 : 2);
    wort(12, 1);
    lang(14, UInt32(zeile / 4));
    lang(18, UInt32(hoehe));
    lang(22, UInt32(breite));
    lang(26, 1);
    // Clamping before rounding keeps the resolution within a 16-bit word; a larger number would
    // lose its high bits.
    wort(30, UInt32(std::lround(std::clamp(bild->Aufloesungx, 0.0, 65535.0))));
    wort(32, UInt32(std::lround(std::clamp(bild->Aufloesungy, 0.0, 65535.0))));
    aus.reserve(aus.size() + std::size_t(zeile) * std::size_t(hoehe));
    {
        pv::bridges::GWorldLock sperre(quelle);
        const bool umkehren = einbit && Ataribitsumkehren(quelle);
        std::vector<UInt8> z(std::size_t(zeile) + 128, 0);
        for (SInt32 y = 0; y < hoehe; ++y) {
            const UInt8* q = Zeilenanfang(quelle, y);
            if (einbit) {
                for (SInt32 i = 0; i < zeile; ++i) aus.push_back(umkehren ? UInt8(~q[i]) : q[i]);
                continue;
            }
            std::fill(z.begin(), z.end(), 0);
            // In pieces the grey routine's pixel count can hold, each
            // starting on a whole byte.
            for (SInt32 x = 0; x < breite; x += 32760) {
                // The routine gets the count less one as a 16-bit value. A width of 40,000 is done
                // in pieces of 32,760 and 7,240 pixels, passed as 32,759 and 7,239.
                const SInt32 n = std::min<SInt32>(32760, breite - x);
                Zeileingraustufenzerlegen(q + std::size_t(x) * std::size_t(tiefe) / 8, SInt16(n - 1), tiefe,
                                          z.data() + x, reinterpret_cast<const UInt8*>(grau));
            }
            // The file wants 0 for white and 255 for black, so the grey levels are complemented,
            // over the pixels only and not over the row padding.
            for (SInt32 i = 0; i < breite; ++i) z[std::size_t(i)] = UInt8(~z[std::size_t(i)]);
            aus.insert(aus.end(), z.begin(), z.begin() + zeile);
        }
    }
    if (grau) DisposePtr(grau);
    return Atarischreiben(ziel, FourCC("ISS "), aus, 0, modus, prozent);
}
