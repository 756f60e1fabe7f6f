// Five small picture formats of other systems: the Dr. Halo CUT picture with
// its PAL palette file, GRP, VFF, the TRS-80 high-resolution screen (read
// and written) and QDV.
//
// Every offset, count and row taken from a file is checked against the data
// before it is used: a picture whose rows or planes run past the end of the
// file reads the missing bytes as zero (or is not taken, where its
// recognition depends on them), and no packed row writes outside its row.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/PcMacFormats.h"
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
#include "metadata/Comments.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

namespace pv::drhalo {

// Each reader first decides from the header, the length or a trial walk over the data whether the
// file is its own, and returns false before touching the picture record if not. It then starts the
// timer, fills the palette, has the pixel buffer made, copies or unpacks the rows into it and ends
// through one shared closing step. A failure after the timer has started must stop it again. The
// one writer turns a picture into a raw screen that the matching reader knows by its length alone.
// The helpers in pv::pcmac hold the steps that the readers share.
constexpr SInt16 kStrcutlesen = 371;
constexpr SInt16 kStrcut = 372;
constexpr SInt16 kStrgrplesen = 386;
constexpr SInt16 kStrgrp = 387;
constexpr SInt16 kStrvfflesen = 392;
constexpr SInt16 kStrvff = 393;
constexpr SInt16 kStrtrs80lesen = 412;
constexpr SInt16 kStrtrs80roh = 413;
constexpr SInt16 kStrtrs80kurz = 414;
constexpr SInt16 kStrtrs80lang = 415;
constexpr SInt16 kStrtrs80kopf = 416;
constexpr SInt16 kStrtrs80schreiben = 419;
constexpr SInt16 kStrqdv = 426;

// One screen is 240 stored rows of 80 bytes, each row 640 one-bit pixels: 240 * 80 = 19,200.
constexpr SInt32 kTrs80bytes = 19200;
constexpr SInt32 kTrs80zeile = 80;

using Daten = pv::pcmac::Dateisicht;


// The row's packets: true when they take exactly `n` bytes of the data.
bool Cutzeilepruefen(const Daten& f, SInt64 pos, SInt32 n) {
    // The row length comes from a signed word of the file, so zero and negative values are refused
    // here. Once passt holds for the whole row, the control bytes read in the loop lie inside the
    // data.
    if (n <= 0 || !f.passt(pos, n)) return false;
    SInt32 gezaehlt = 0;
    while (gezaehlt < n) {
        const UInt8 c = f.b(pos + gezaehlt);
        // 0 and 128 stand alone and produce nothing, a value above 128 is followed by one byte to
        // repeat, and a smaller one by that many literal bytes. So 131 takes 2 bytes and gives 3
        // pixels, while 5 takes 6 bytes and gives 5 pixels.
        const SInt32 groesse = (c == 0 || c == 128) ? 1 : c > 128 ? 2 : c + 1;
        // A packet that would reach past the row's end refuses the row. Cutzeileentpacken depends
        // on this, because it does not check again whether a packet's bytes still belong to the
        // row.
        if (gezaehlt + groesse > n) return false;
        gezaehlt += groesse;
    }
    return true;
}

// Expects a row that Cutzeilepruefen has accepted with the same `pos` and `n`. Pixels beyond
// `breite` are counted and passed over, not written; a row that produces fewer leaves the rest of
// `zeile` as it was.
void Cutzeileentpacken(const Daten& f, SInt64 pos, SInt32 n, UInt8* zeile, SInt32 breite) {
    SInt32 x = 0;
    for (SInt64 p = pos, ende = pos + n; p < ende;) {
        const UInt8 c = f.b(p++);
        if (c == 0 || c == 128) continue;
        if (c > 128) {
            const UInt8 wert = f.b(p++);
            for (SInt32 k = 0; k < c - 128; ++k, ++x)
                if (x < breite) zeile[x] = wert;
        } else {
            for (SInt32 k = 0; k < c; ++k, ++x, ++p)
                if (x < breite) zeile[x] = f.b(p);
        }
    }
}

// The GRP packing rule: `k` bytes into `ziel` from `pos` (bytes beyond k are
// passed over).
void Grpentpacken(const Daten& f, SInt64& pos, UInt8* ziel, SInt32 k) {
    // This may end above `k`, when the last packet is longer than the room left. The surplus is
    // still read from the data, so that `pos`, which the caller goes on using, stands at the start
    // of the next packet.
    SInt32 erzeugt = 0;
    while (erzeugt < k && pos < f.n) {
        const UInt8 c = f.b(pos++);
        if (c < 128) {
            // A literal packet holds one byte more than its control byte says: 0 means one byte,
            // 127 means 128.
            for (SInt32 i = 0; i <= c; ++i, ++pos, ++erzeugt)
                if (erzeugt < k) ziel[erzeugt] = f.b(pos);
        } else {
            const UInt8 wert = f.b(pos++);
            // The run gets shorter as the control byte grows: 255 gives 2 copies, 128 gives 129.
            for (SInt32 i = 0; i < 257 - c; ++i, ++erzeugt)
                if (erzeugt < k) ziel[erzeugt] = wert;
        }
    }
}

// The TRS-80 packets from the start of the file: the bytes they produce (at
// most 19,200) and where the walk ended; `lang` when a control byte's low
// seven bits exceed 80.
SInt64 Trs80walk(const Daten& f, UInt8* ziel, SInt64& ende, bool& lang) {
    // With `ziel` null this is a trial run that only counts; with a buffer of 19,200 bytes the
    // same walk fills it. Each pass takes at least one byte, so control bytes that produce nothing
    // cannot hold it up.
    SInt64 erzeugt = 0, p = 0;
    lang = false;
    while (erzeugt < kTrs80bytes && p < f.n) {
        const UInt8 c = f.b(p++);
        // 80 is the length of a stored row, so the flag tells of a packet longer than one row:
        // 0xD0 (a run of 80) leaves it alone, 0xD1 (81) sets it.
        if ((c & 0x7F) > 80) lang = true;
        if (c < 128) {
            // Literals are counted even where they run past the end of the data. `ende` then lies
            // beyond the file's length, and this is how the caller notices a file that is cut
            // short.
            for (SInt32 i = 0; i < c && erzeugt < kTrs80bytes; ++i, ++p, ++erzeugt)
                if (ziel) ziel[erzeugt] = f.b(p);
        } else {
            const UInt8 wert = f.b(p++);
            for (SInt32 i = 0; i < c - 128 && erzeugt < kTrs80bytes; ++i, ++erzeugt)
                if (ziel) ziel[erzeugt] = wert;
        }
    }
    ende = p;
    return erzeugt;
}

}  // namespace pv::drhalo

// Fills the picture's palette from the file beside the picture, found by changing the last three
// letters of its path. When the name does not end in CUT or no palette file can be read, the
// standard 8-bit palette is set instead.
void Drhalopalettelesen(Bildrec* bild, const FSSpec& datei) {
    using namespace pv::drhalo;
    // The names are compared on disk (UTF-8, any length).
    std::string pfad;
    FSSpec palspec{};
    Ptr pal = nullptr;
    SInt32 laenge = 0;
    bool gelesen = false;
    if (pv::files::SpecToPath(datei, pfad) == noErr) {
        const std::size_t schnitt = pfad.rfind('/');
        // The length of the last path component only, so that a file called just "cut" has nothing
        // before its ending and is not taken.
        const std::size_t namenslaenge = pfad.size() - (schnitt == std::string::npos ? 0 : schnitt + 1);
        // The ending "CUT" in any case: the palette file of the same name
        // ends in "PAL", or in "pal" (as files copied from other systems
        // are often named, and as other decoders look for them).
        auto istcut = [&] {
            if (namenslaenge <= 3) return false;
            // Clearing bit 0x20 turns a lower-case ASCII letter into its capital: 'c' (0x63)
            // becomes 'C' (0x43).
            for (std::size_t i = 0; i < 3; ++i)
                if ((pfad[pfad.size() - 3 + i] & ~0x20) != "CUT"[i]) return false;
            return true;
        };
        if (istcut())
            for (const char* endung : {"PAL", "pal"}) {
                // All the endings are three characters long, so the second pass can replace the
                // "PAL" of the first in the same place.
                pfad.replace(pfad.size() - 3, 3, endung);
                if (pv::files::PathToSpec(pfad, palspec) == noErr && PrvReadFileData(palspec, pal, laenge) == noErr &&
                    pal) {
                    gelesen = true;
                    break;
                }
            }
    }
    if (!gelesen) {
        Standardfarbpalettesetzen(8, bild->Bildpalette);
        return;
    }
    // Entries beyond the 256 of the palette, and those the file does not
    // hold, are left as they are (black).
    const Daten f{reinterpret_cast<const UInt8*>(pal), laenge};
    // The word is the highest index, not a count, hence the `<=` in the loop. Read as unsigned,
    // 0xFFFF becomes 65535 and is cut to 255; as a signed -1 it would give no entries at all.
    const SInt32 m = std::min<SInt32>(UInt16(f.s16(12)), 255);
    for (SInt32 i = 0; i <= m; ++i) {
        // Entries of three words follow each other from offset 40, so entry 2 starts at 52. The
        // offsets only grow, so the first entry that does not fit ends the loop.
        const SInt64 p = 40 + SInt64(i) * 6;
        if (!f.passt(p, 6)) break;
        // Only the low eight bits of each word are kept: 0x00FF gives 255.
        Rgb8bitsetzen(bild->Bildpalette[i], UInt8(f.s16(p)), UInt8(f.s16(p + 2)), UInt8(f.s16(p + 4)));
    }
    DisposePtr(pal);
}

namespace pv::pcmac {

// Enters size and depth in the record before the buffer is made; they stay there when that fails.
// The readers in this file have filled Bildpalette before they call it.
bool Pufferanlegen(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt16 tiefe, SInt32 modus) {
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    return pv::raster::Bildpufferanlegen(bild, Str255(), modus);
}

// The last step of a successful read: it unlocks the pixels, so row addresses taken from
// Zeilenanfang must not be used afterwards. It always returns true, so that a reader can end with
// it. Failing readers do not come here and stop the timer themselves.
bool Lesenfertig(Bildrec* bild, SInt16 name, OSType code) {
    if (bild->Bildgworld) PrvUnlockGWorld(bild->Bildgworld);
    Stringholen(name, bild->Formatname);
    bild->Formatcode = code;
    Zaehler_stoppen(bild);
    return true;
}

bool Bit1istweiss(GWorldPtr gw) {
    PixMapHandle pm = gw ? GetGWorldPixMap(gw) : nullptr;
    CTabHandle ct = pm && *pm ? (*pm)->pmTable : nullptr;
    // ctSize is the number of entries less one, so a value below 1 means there is no entry 1 to
    // compare. A missing table gives false, as does equal brightness, and the bit then counts as
    // black.
    if (!ct || !*ct || (*ct)->ctSize < 1) return false;
    const RGBColor& c0 = (*ct)->ctTable[0].rgb;
    const RGBColor& c1 = (*ct)->ctTable[1].rgb;
    return SInt32(c1.red) + c1.green + c1.blue > SInt32(c0.red) + c0.green + c0.blue;
}

}  // namespace pv::pcmac

Boolean Drhaloauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                        Prozentdialogrec* prozent) {
    using namespace pv::drhalo;
    if (!bild || !puffer || laenge < 6) return false;
    const Daten f{reinterpret_cast<const UInt8*>(puffer), laenge};
    const SInt32 breite = f.s16(0), hoehe = f.s16(2);
    if (breite < 1 || breite > 2047 || hoehe < 1 || hoehe > 2047) return false;
    SInt64 pos = 6;
    // The first pass checks the packets of every row before the record is changed. No signature is
    // looked for, so besides the size limits this walk is what recognises the format.
    for (SInt32 y = 0; y < hoehe; ++y) {
        if (!f.passt(pos, 2)) return false;
        const SInt32 n = f.s16(pos);
        if (!Cutzeilepruefen(f, pos + 2, n)) return false;
        pos += 2 + n;
    }
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStrcutlesen);
    Prozentbalkenzeichnen(prozent, true);
    Drhalopalettelesen(bild, datei);
    if (!pv::pcmac::Pufferanlegen(bild, breite, hoehe, 8, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    // The second pass takes the same steps over the same bytes, so the row lengths need no further
    // check. Each row is a length word and its packets: with a length of 10 the next row starts 12
    // bytes on.
    pos = 6;
    for (SInt32 y = 0; y < hoehe; ++y) {
        const SInt32 n = f.s16(pos);
        Cutzeileentpacken(f, pos + 2, n, Zeilenanfang(bild->Bildgworld, y), breite);
        pos += 2 + n;
        pv::raster::Zeilefertig(prozent, y, hoehe);
    }
    return pv::pcmac::Lesenfertig(bild, kStrcut, FourCC("Halo"));
}

Boolean Grpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     const Str255& dateiname, bool probe) {
    using namespace pv::drhalo;
    if (!bild || !puffer || laenge < 22) return false;
    // The name's ending counts only when the caller is probing; otherwise the header alone
    // decides.
    if (probe) {
        Str255 endung;
        Endunguppercaseholen(dateiname, endung);
        if (endung.view() != "GRP") return false;
    }
    const Daten f{reinterpret_cast<const UInt8*>(puffer), laenge};
    const UInt8 art = f.b(0), packung = f.b(1);
    const SInt32 breite = f.s16(2), hoehe = f.s16(4);
    const SInt64 a = f.s32(6), b = f.s32(10), c = f.s32(14), d = f.s32(18);
    if ((art != 64 && art != 96) || (packung != 0 && packung != 10 && packung != 128) || breite < 1 || hoehe < 1 ||
        d > laenge)
        return false;
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStrgrplesen);
    Prozentbalkenzeichnen(prozent, true);
    // Bytes of one row in one plane, rounded up: 17 pixels take 3 bytes.
    const SInt32 l = (breite + 7) / 8;
    if (packung == 128) {
        Rgb8bitsetzen(bild->Bildpalette[0], 255, 255, 255);
        Rgb8bitsetzen(bild->Bildpalette[1], 0, 0, 0);
    } else {
        // The index is made of plane bits 1, 2 and 4, so index 3 (planes 1 and 2) is yellow and 7
        // is black. Three planes reach no index above 7; the other eight entries are set to black.
        static constexpr UInt8 kFarben[8][3] = {{255, 255, 255}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                                {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {0, 0, 0}};
        for (int i = 0; i < 16; ++i)
            Rgb8bitsetzen(bild->Bildpalette[i], i < 8 ? kFarben[i][0] : 0, i < 8 ? kFarben[i][1] : 0,
                          i < 8 ? kFarben[i][2] : 0);
    }
    if (!pv::pcmac::Pufferanlegen(bild, breite, hoehe, packung == 128 ? 1 : 4, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    GWorldPtr gw = bild->Bildgworld;
    if (packung == 128) {
        for (SInt32 y = 0; y < hoehe; ++y) {
            f.kopieren(Zeilenanfang(gw, y), a + SInt64(y) * l, l);
            pv::raster::Zeilefertig(prozent, y, hoehe);
        }
    } else {
        // Planes 1, 2 and 4 of the current row, and room for unpacking.
        std::vector<UInt8> werk(std::size_t(l) * 4, 0);
        UInt8* p1 = werk.data();
        UInt8* p2 = p1 + l;
        UInt8* p4 = p2 + l;
        // Room for the largest row kind, which unpacks all three planes at once.
        std::vector<UInt8> entpackt(std::size_t(l) * 3, 0);
        SInt64 pos = f.s32(50);
        for (SInt32 y = 0; y < hoehe; ++y) {
            if (packung == 0) {
                // The planes do not lie in the order of their offsets in the header: the second
                // offset gives plane 1, the third plane 2 and the first plane 4.
                f.kopieren(p1, b + SInt64(y) * l, l);
                f.kopieren(p2, c + SInt64(y) * l, l);
                f.kopieren(p4, a + SInt64(y) * l, l);
            } else {
                // Each packed row starts with a byte telling which planes are stored and which are
                // shared.
                const UInt8 t = f.b(pos++);
                UInt8* e = entpackt.data();
                switch (t) {
                    case 0:
                        // The three planes are unpacked as one stream, since a packet may run from
                        // one plane into the next. They come in the order 4, 1, 2.
                        Grpentpacken(f, pos, e, 3 * l);
                        std::memcpy(p4, e, l), std::memcpy(p1, e + l, l), std::memcpy(p2, e + 2 * l, l);
                        break;
                    case 6:
                        // One stored plane serves for all three, so the row holds only indices 0
                        // and 7, white and black.
                        Grpentpacken(f, pos, e, l);
                        std::memcpy(p1, e, l), std::memcpy(p2, e, l), std::memcpy(p4, e, l);
                        break;
                    case 2:
                        // Planes 1 and 4 share the first part and plane 2 has its own, which
                        // allows the indices 0, 2, 5 and 7.
                        Grpentpacken(f, pos, e, 2 * l);
                        std::memcpy(p1, e, l), std::memcpy(p4, e, l), std::memcpy(p2, e + l, l);
                        break;
                    case 4:
                        // Planes 2 and 4 share the first part and plane 1 has its own, which
                        // allows the indices 0, 1, 6 and 7.
                        Grpentpacken(f, pos, e, 2 * l);
                        std::memcpy(p2, e, l), std::memcpy(p4, e, l), std::memcpy(p1, e + l, l);
                        break;
                    default:
                        // Planes 1 and 2 from the row; plane 4 stays as the
                        // row before left it.
                        Grpentpacken(f, pos, e, 2 * l);
                        std::memcpy(p1, e, l), std::memcpy(p2, e + l, l);
                        break;
                }
            }
            UInt8* z = Zeilenanfang(gw, y);
            for (SInt32 x = 0; x < breite; ++x) {
                // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
                const SInt32 byte = x >> 3, bit = 7 - (x & 7);
                const UInt8 wert = UInt8(((p1[byte] >> bit) & 1) | (((p2[byte] >> bit) & 1) << 1) |
                                         (((p4[byte] >> bit) & 1) << 2));
                // Two pixels share a byte, the even one in the high half. The values are combined
                // with OR, so the row must be zero beforehand.
                z[x >> 1] |= (x & 1) ? wert : UInt8(wert << 4);
            }
            pv::raster::Zeilefertig(prozent, y, hoehe);
        }
    }
    return pv::pcmac::Lesenfertig(bild, kStrgrp, FourCC("GRPp"));
}

namespace pv::drhalo {

// The next word of the VFF header from `pos`: a run of digits and lower-case
// letters (at most 255); other characters separate words.
std::string Vffwort(const Daten& f, SInt64& pos, SInt64 ende) {
    // Capitals are separators as well, so "Size" would be read as "ize" and not match the
    // lower-case word the reader wants.
    while (pos < ende) {
        const UInt8 c = f.b(pos);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) break;
        ++pos;
    }
    std::string wort;
    // A run of more than 255 characters is split, and its remainder becomes the next word. At the
    // end of the header the word is empty, which Vffzahl turns into 0.
    while (pos < ende && wort.size() < 255) {
        const UInt8 c = f.b(pos);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) break;
        wort.push_back(char(c));
        ++pos;
    }
    return wort;
}

// Gives 0 for an empty word or one holding a letter, such as "12a", and the reader refuses a size
// of 0. The value is capped at every digit, so that no length of number can overflow.
SInt64 Vffzahl(const std::string& wort) {
    SInt64 v = 0;
    for (char c : wort) {
        if (c < '0' || c > '9') return 0;
        v = std::min<SInt64>(v * 10 + (c - '0'), 0x7FFFFFFF);
    }
    return v;
}

}  // namespace pv::drhalo

Boolean Vffauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pv::drhalo;
    if (!bild || !puffer || laenge < 8 || std::memcmp(puffer, "ncaa", 4) != 0) return false;
    const Daten f{reinterpret_cast<const UInt8*>(puffer), laenge};
    const SInt64 kopfende = std::min<SInt64>(laenge, 300);
    SInt64 pos = 4;
    if (Vffwort(f, pos, kopfende) != "size") return false;
    // The words must be taken in this order, as each call moves `pos` on. A header with "size=256
    // 192;" gives a picture 512 pixels wide and 192 high. Doubling a capped number needs more than
    // 32 bits, so both stay SInt64 until the size has been allowed.
    const SInt64 breite = 2 * Vffzahl(Vffwort(f, pos, kopfende));
    const SInt64 hoehe = Vffzahl(Vffwort(f, pos, kopfende));
    if (breite <= 0 || hoehe <= 0 || !pv::raster::Groesseerlaubt(breite, hoehe)) return false;
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStrvfflesen);
    // The header's pieces ended by ";" become comment lines.
    std::string stueck;
    // The walk starts at byte 0, so the first line contains the signature too. Text after the last
    // ";" is not added.
    for (SInt64 i = 0; i < kopfende; ++i) {
        const UInt8 c = f.b(i);
        if (c == ';') {
            Kommentarergaenzen(stueck.data(), SInt32(stueck.size()), true, bild->Kommentarhdl, false);
            stueck.clear();
        } else if (stueck.size() == 255) {
            stueck.clear();  // the 256th character is passed over too
        } else {
            stueck.push_back(char(c));
        }
    }
    // Sixteen even steps of grey: 17 * 15 = 255.
    for (int j = 0; j < 16; ++j) Rgb8bitsetzen(bild->Bildpalette[j], UInt8(17 * j), UInt8(17 * j), UInt8(17 * j));
    if (!pv::pcmac::Pufferanlegen(bild, SInt32(breite), SInt32(hoehe), 4, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    Prozentbalkenzeichnen(prozent, true);
    GWorldPtr gw = bild->Bildgworld;
    // The pixels follow each other without padding: an odd-numbered row
    // starts in the middle of a byte only when the width is odd, which it
    // never is (twice a number).
    const SInt64 zeilenbytes = breite / 2;
    for (SInt64 y = 0; y < hoehe; ++y) {
        // The pixels start at offset 300, two to a byte as in the 4-bit buffer, so rows are copied
        // as they are. At a width of 512, row 1 starts at 300 + 256 = 556.
        f.kopieren(Zeilenanfang(gw, SInt32(y)), 300 + y * zeilenbytes, zeilenbytes);
        pv::raster::Zeilefertig(prozent, SInt32(y), SInt32(hoehe));
    }
    return pv::pcmac::Lesenfertig(bild, kStrvff, FourCC("VFFf"));
}

Boolean Trs80auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pv::drhalo;
    if (!bild || !puffer || laenge < 2) return false;
    const Daten f{reinterpret_cast<const UInt8*>(puffer), laenge};
    enum class Art { roh, kurz, lang, kopf } art;
    SInt32 breite = 640, zeilen = 240, zeilenbytes = kTrs80zeile;
    // The length alone decides here, before the tests for a header or packets.
    if (laenge == kTrs80bytes) {
        art = Art::roh;
    } else {
        const SInt32 v = f.s16(0);
        const SInt32 kopfbreite = SInt32(f.s16(9)) + 1;
        const SInt32 kopfzeilen = SInt32(f.b(11)) + 1;
        SInt64 ende = 0;
        bool lang = false;
        // Without a signature, the header is believed only when its fields agree: the first word
        // must lie close below the file's length and leave room for the rows. For 640 by 240 it
        // must be at least 80 * 240 + 10 = 19,210.
        if (laenge >= 12 && v > 12 && v < laenge - 2 && v > laenge - 100 && kopfbreite >= 1 && kopfbreite <= 1024 &&
            SInt64(kopfbreite / 8) * kopfzeilen + 10 <= v) {
            art = Art::kopf;
            // Rounded up to whole bytes: a header width of 637 becomes 640, stored in 80 bytes.
            breite = (kopfbreite + 7) / 8 * 8;
            zeilen = kopfzeilen;
            zeilenbytes = breite / 8;
        } else if (Trs80walk(f, nullptr, ende, lang) == kTrs80bytes && ende <= laenge && ende >= SInt64(laenge) - 128) {
            // The trial walk has made exactly one screen and ended within the last 128 bytes of
            // the file. Its packet lengths now choose only the format name; both kinds are
            // unpacked alike.
            art = lang ? Art::lang : Art::kurz;
        } else {
            return false;
        }
    }
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStrtrs80lesen);
    Rgb8bitsetzen(bild->Bildpalette[0], 0, 0, 0);
    Rgb8bitsetzen(bild->Bildpalette[1], 255, 255, 255);
    // The buffer is twice as high as the stored rows, because each one is shown on two lines.
    if (!pv::pcmac::Pufferanlegen(bild, breite, 2 * zeilen, 1, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    std::vector<UInt8> gespeichert(std::size_t(zeilen) * zeilenbytes, 0);
    if (art == Art::roh) {
        f.kopieren(gespeichert.data(), 0, kTrs80bytes);
    } else if (art == Art::kopf) {
        f.kopieren(gespeichert.data(), 12, SInt64(gespeichert.size()));
    } else {
        SInt64 ende = 0;
        bool lang = false;
        // The same walk as in the recognition, this time with a buffer to fill; its end and flag
        // are already known.
        Trs80walk(f, gespeichert.data(), ende, lang);
    }
    GWorldPtr gw = bild->Bildgworld;
    for (SInt32 r = 0; r < zeilen; ++r) {
        const UInt8* q = gespeichert.data() + std::size_t(r) * zeilenbytes;
        std::memcpy(Zeilenanfang(gw, 2 * r), q, zeilenbytes);
        std::memcpy(Zeilenanfang(gw, 2 * r + 1), q, zeilenbytes);
    }
    // A raw screen is known by its length and a coded one by runs that
    // made the whole screen; rows after a header are whole when the file
    // holds all of them.
    pv::raster::Vollstaendigkeitmelden(art == Art::kopf && 12 + SInt64(gespeichert.size()) > laenge, modus);
    // Indexed by `art`, so the names must stay in the order of the enum.
    static constexpr SInt16 kNamen[] = {kStrtrs80roh, kStrtrs80kurz, kStrtrs80lang, kStrtrs80kopf};
    return pv::pcmac::Lesenfertig(bild, kNamen[int(art)], FourCC("TR80"));
}

Boolean Trs80einpacken(GWorldPtr quelle, const FSSpec& ziel, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pv::drhalo;
    if (!quelle) return false;
    GWorldPtr temp = nullptr;
    bool unveraendert = false;
    Tempbilderzeugen(quelle, 640, 240, 1, temp, unveraendert);
    // No copy is not an error in itself: with `unveraendert` set, the source already serves as the
    // page. Only when both are missing is lack of memory reported.
    if (!temp && !unveraendert) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    GWorldPtr seite = temp ? temp : quelle;
    // A set bit of the file is white: bits that mean black in the picture's
    // colour table are inverted (the system table's black is its entry 1).
    const bool invertieren = !pv::pcmac::Bit1istweiss(seite);
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("TR80"), datei, false, modus)) {
        Tempbildfreigeben(temp);
        return false;
    }
    Infotitelausgebennr(prozent, kStrtrs80schreiben);
    pv::raster::Schreibpuffer aus(datei, modus);
    {
        // The lock ends with this block, before the temporary copy is released further down.
        pv::bridges::GWorldLock sperre(seite);
        UInt8 zeile[kTrs80zeile];
        for (SInt32 y = 0; y < 240 && aus.ok(); ++y) {
            // The row is copied first, so that inverting it does not change the caller's picture
            // when `seite` is the source itself.
            std::memcpy(zeile, Zeilenanfang(seite, y), kTrs80zeile);
            if (invertieren)
                for (UInt8& b : zeile) b = UInt8(~b);
            aus.Bytes(zeile, kTrs80zeile);
        }
    }
    // The remaining bytes must be flushed before the file is closed, and the result decides how
    // Dateiabschliessen ends it.
    const bool ok = aus.Leeren();
    Tempbildfreigeben(temp);
    return pv::raster::Dateiabschliessen(datei, ok, ziel, modus);
}

Boolean Qdvauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pv::drhalo;
    (void)prozent;
    if (!bild || !puffer || laenge < 8) return false;
    const Daten f{reinterpret_cast<const UInt8*>(puffer), laenge, false};
    const SInt32 breite = f.s16(0), hoehe = f.s16(2);
    const SInt32 n = f.b(4);
    // The exact length is the recognition. `n` is the highest palette index, so n + 1 entries of 3
    // bytes follow the 5-byte header, and 5 + 3 * (n + 1) is 8 + 3 * n. With n = 255 and 320 by
    // 200 pixels the file must have 8 + 765 + 64,000 = 64,773 bytes.
    if (breite < 1 || hoehe < 1 || SInt64(laenge) != 8 + 3 * SInt64(n) + SInt64(breite) * hoehe) return false;
    Zaehler_starten(bild);
    // Entries above `n` are not in the file and stay black.
    for (int i = 0; i < 256; ++i) Rgb8bitsetzen(bild->Bildpalette[i], 0, 0, 0);
    // The three bytes of an entry are stored with blue first and red last, so they are passed on
    // in reverse.
    for (SInt32 i = 0; i <= n; ++i)
        Rgb8bitsetzen(bild->Bildpalette[i], f.b(5 + 3 * i + 2), f.b(5 + 3 * i + 1), f.b(5 + 3 * i));
    if (!pv::pcmac::Pufferanlegen(bild, breite, hoehe, 8, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    const SInt64 daten = 8 + 3 * SInt64(n);
    for (SInt32 y = 0; y < hoehe; ++y) f.kopieren(Zeilenanfang(bild->Bildgworld, y), daten + SInt64(y) * breite, breite);
    return pv::pcmac::Lesenfertig(bild, kStrqdv, FourCC("QDVf"));
}

// Can be called repeatedly. The flag is set before the call below, so a call coming back here from
// it would return at once.
void Drhalo_init() {
    static bool fertig = false;
    if (fertig) return;
    fertig = true;
    // The TRS-80 writer's temporary copies.
    Macpaint_init();
}
