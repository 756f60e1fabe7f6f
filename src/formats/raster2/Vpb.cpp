// VPB video stills: a 1,024-byte area of tagged header records (type, flag,
// length, data; big-endian numbers), a description block at 1,024, and
// 8-bit Y'CbCr 4:2:2 pixel data (Cb, Y0, Cr, Y1 for two pixels) at 1,024 +
// each image descriptor's offset. A "Cutout" carries a second image, the
// key, which becomes the alpha channel. The header's texts travel through
// the comment as "KEY: value" lines.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster1/ReaderBuffers.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster2/Raster2Readers.h"
#include "formats/raster2/VideoStills.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/DialogItems.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RunState.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "metadata/Comments.h"
#include "platform/files/Files.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "processing/PaletteFiles.h"
#include "records/Bildrec.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kStrvpblesen = 541;
constexpr SInt16 kStrvpbformat = 542;
constexpr SInt16 kStrvpbschreiben = 566;
constexpr SInt16 kStrkeineeintraege = 188;
constexpr SInt16 kNotebreite = 8;  // note list: the width becomes a multiple of 8 with black pixels
constexpr OSType kVpbcodetyp = FourCC("VPB ");
constexpr OSType kEigenercreator = FourCC("PXVN");
constexpr SInt32 kKopfbereich = 1024;
// Seconds from the start of 1904, where Mac dates begin, to the start of 1970, where timegm
// begins: 24,107 days of 86,400 seconds.
constexpr UInt32 kMac1904bis1970 = 2082844800u;

// ---- Y'CbCr to RGB (VPB): integer coefficients in thousandths.

UInt8 Kanal(SInt64 zaehler) {
    // The numerator is in thousandths. Adding 0.5 before floor rounds halves upward, also below
    // zero, and the clamp catches Y'CbCr triples that lie outside the RGB cube. Y = 235 with Cb =
    // Cr = 128 gives 254,884 for red, so 255; Y = 16 gives -32, so 0.
    const double v = std::floor(double(zaehler) / 1000.0 + 0.5);
    return UInt8(std::clamp(v, 0.0, 255.0));
}

// Writes one pixel in the buffer's byte order: byte 0, red, green, blue. Byte 0 stays 0 for the
// picture and is filled later if there is a key. The constants take out the offsets of 16 in Y and
// 128 in Cb and Cr together, so callers pass the stored bytes as they are.
void Vpbpixel(UInt8* p, SInt32 y, SInt32 cb, SInt32 cr) {
    p[0] = 0;
    p[1] = Kanal(1164LL * y + 1603LL * cr - 223840);
    p[2] = Kanal(1164LL * y - 394LL * cb - 817LL * cr + 136260);
    p[3] = Kanal(1164LL * y + 2026LL * cb - 278000);
}

// One image of a type 16 record. The offset counts from byte 1,024 of the file, so 1,024 has to be
// added before it is used as a position in the data.
struct Deskriptor {
    SInt32 breite = 0, hoehe = 0;
    SInt64 offset = 0;
};

// The length is passed on, so a zero byte inside a record does not end the text. The caller has to
// have checked that n bytes are there.
std::string Datenalstext(const UInt8* d, SInt32 n) { return std::string(reinterpret_cast<const char*>(d), std::size_t(n)); }

void Zeileanhaengen(Bildrec* bild, const std::string& zeile) {
    Kommentarergaenzen(zeile.data(), SInt32(zeile.size()), true, bild->Kommentarhdl, false);
}

// One image of Cb, Y0, Cr, Y1 groups into the 32-bit buffer: the picture,
// or the key (its grey into byte 0). False when Stop was clicked.
bool Vpbbilddekodieren(GWorldPtr gw, const UInt8* d, SInt64 laenge, SInt64 anfang, SInt32 breite, SInt32 hoehe,
                       bool schluessel, SInt32 von, SInt32 spanne, Prozentdialogrec* prozent) {
    // Pixels are stored in pairs, so an odd width still takes a full last group: 5 pixels need 3
    // groups, 12 bytes.
    const SInt64 zeilenbytes = SInt64((breite + 1) / 2) * 4;
    UInt8 rgb[4];
    bool stop = false;
    for (SInt32 y = 0; y < hoehe && !stop; ++y) {
        UInt8* z = Zeilenanfang(gw, y);
        for (SInt32 x = 0; x < breite; x += 2) {
            // The position is worked out in 64 bits from the row and the pair, not carried along,
            // so a row that was left early does not shift the next one.
            const SInt64 o = anfang + zeilenbytes * y + SInt64(x / 2) * 4;
            if (o < 0 || o + 4 > laenge) break;  // the rest of the data is missing
            const SInt32 cb = d[o], y0 = d[o + 1], cr = d[o + 2], y1 = d[o + 3];
            // With an odd width the last group has a Y1 without a pixel; the second condition
            // keeps it from being written past the end of the row.
            for (SInt32 k = 0; k < 2 && x + k < breite; ++k) {
                Vpbpixel(rgb, k == 0 ? y0 : y1, cb, cr);
                UInt8* p = z + 4 * (x + k);
                // The key is decoded to RGB like a picture and then reduced to grey. Just byte 0
                // is written, because bytes 1 to 3 already hold the colours from the first pass.
                if (schluessel)
                    p[0] = UInt8((30 * rgb[1] + 59 * rgb[2] + 11 * rgb[3]) / 100);
                else
                    std::memcpy(p, rgb, 4);
            }
        }
        // The row's share of the span is added to the start: row 240 of 480 with von = 50 and
        // spanne = 50 shows 75. The call also sets stop, which ends the loop before the next row.
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(von + SInt64(y) * spanne / hoehe), true, stop);
    }
    return !stop;
}

// Seconds since 1904 of a date and time (kept as given, no time zone).
UInt32 Sekunden(SInt32 jahr, SInt32 monat, SInt32 tag, SInt32 stunde, SInt32 minute, SInt32 sekunde) {
    // std::tm counts years from 1900 and months from 0, hence the two subtractions. timegm reads
    // the fields as UTC, so the computer's time zone does not move the clock time.
    std::tm t{};
    t.tm_year = jahr - 1900;
    t.tm_mon = monat - 1;
    t.tm_mday = tag;
    t.tm_hour = stunde;
    t.tm_min = minute;
    t.tm_sec = sekunde;
    return UInt32(SInt64(timegm(&t)) + kMac1904bis1970);
}

}  // namespace

// Works in two stages: the header walk gathers descriptors and text lines in local lists, and the
// picture is touched after the checks. False means that the file was not taken; abgebrochen
// becomes true just when the user stopped the decoding, so the caller can tell that from a file
// that does not fit.
Boolean Vpbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen) {
    if (!bild || !puffer || laenge <= 0) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    // No signature is tested. The extension decides whether the data is looked at, and the records
    // then have to make sense.
    if (endung != "VPB") return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    // Both readers give 0 for a number that runs past the end of the data, so the fixed positions
    // below can be read without a test at each one. be32 is signed: a value with its top bit set
    // comes out negative.
    auto be16 = [&](SInt64 o) { return o + 2 <= laenge ? SInt32((d[o] << 8) | d[o + 1]) : 0; };
    auto be32 = [&](SInt64 o) { return o + 4 <= laenge ? SInt32((UInt32(be16(o)) << 16) | UInt32(be16(o + 2))) : 0; };

    std::vector<Deskriptor> deskriptoren;
    bool fehlerhaft = false, ausschnitt = false;
    SInt64 p = 0;
    SInt32 typ = -1;
    std::vector<std::string> zeilen;
    // The walk ends at a type 0 record, at the end of the header area or at the end of the data;
    // typ starts at -1 so that the first record is read. The 0xFF filler that Vpbeinpacken leaves
    // reads as records of type 255 with 255 data bytes, which are skipped in steps of 258.
    while (!fehlerhaft && p <= kKopfbereich - 1 && p < laenge && typ != 0) {
        // Fewer than three bytes left just end the walk, while a record whose data runs past the
        // end makes the whole file damaged.
        if (p + 3 > laenge) break;
        typ = d[p];
        const SInt32 n = d[p + 2];
        // The flag at p + 1 is not looked at; the types alone decide how the data is read.
        const SInt64 wert = p + 3;
        if (wert + n > laenge) {
            fehlerhaft = true;
            break;
        }
        // A break inside a case leaves the switch, not the loop. A damaged record therefore sets
        // fehlerhaft, which the loop condition and the test after the loop both look at.
        switch (typ) {
            case 2: zeilen.push_back("TITLE: " + Datenalstext(d + wert, n)); break;
            case 3: {
                const std::string art = Datenalstext(d + wert, n);
                zeilen.push_back("TYPE: " + art);
                // The text must match exactly, case included. It decides later whether a second
                // image is taken as the key.
                ausschnitt = art == "Cutout";
                break;
            }
            // The value itself is not needed for decoding; just its length is checked.
            case 4: fehlerhaft = n != 4; break;
            case 10: case 113: zeilen.push_back("OWNER: " + Datenalstext(d + wert, n)); break;
            case 11: case 114: zeilen.push_back("CATEGORY: " + Datenalstext(d + wert, n)); break;
            case 13: {
                // A wrong record length becomes -1, so the range test below refuses it together
                // with negative values.
                const SInt32 v = n == 4 ? be32(wert) : -1;
                if (v < 0 || v >= laenge / 1024) {
                    fehlerhaft = true;
                    break;
                }
                // The value counts two-byte steps from 1,024. The 0 that Vpbeinpacken stores leads
                // to 1,024 itself.
                const SInt64 o = 1024 + 2 * SInt64(v);
                // The length word and its text share a block of 1,024 bytes, which leaves 1,022
                // for the text.
                const SInt32 l = std::min(be16(o), 1022);
                // A description cut off by the end of the file is shortened, not refused: with
                // 1,030 bytes of data, a block at 1,024 and a stated length of 50, 4 bytes are
                // taken.
                const SInt32 vorhanden = SInt32(std::clamp<SInt64>(laenge - (o + 2), 0, l));
                zeilen.push_back("DESCRIPTION: " + Datenalstext(d + o + 2, vorhanden));
                break;
            }
            case 16:
                // Each descriptor takes 20 bytes, so the one-byte length allows up to 12 in a
                // record. Several type 16 records add to the same list, and their order decides
                // which image is the picture and which the key.
                if (n < 20 || n % 20 != 0) {
                    fehlerhaft = true;
                    break;
                }
                for (SInt32 i = 0; i < n; i += 20)
                    deskriptoren.push_back({be16(wert + i + 4), be16(wert + i + 6), be32(wert + i + 12)});
                break;
            case 151: zeilen.push_back("CREATOR: " + Datenalstext(d + wert, n)); break;
            case 152: {
                if (n != 16) {
                    fehlerhaft = true;
                    break;
                }
                // The record holds eight words: weekday, day, month, years since 1980, hour,
                // minute, second and a last one. The first and the last are not used. Datumlesen
                // builds the same layout for the writer.
                const UInt32 s = Sekunden(be16(wert + 6) + 1980, be16(wert + 4), be16(wert + 2), be16(wert + 8),
                                          be16(wert + 10), be16(wert + 12));
                Str255 datum, zeit;
                Prvdatestring(s, 0, datum);
                Prvtimestring(s, true, zeit);
                zeilen.push_back("DATE: " + datum.str());
                zeilen.push_back("TIME: " + zeit.str());
                break;
            }
            case 153: {
                if (n != 2) {
                    fehlerhaft = true;
                    break;
                }
                // The word counts hundredths: the 100 that Vpbeinpacken stores is shown as "1.00".
                const SInt32 r = SInt16(be16(wert));
                const SInt32 rest = r < 0 ? (-r % 100 == 0 ? 0 : 100 - (-r % 100)) : r % 100;
                char text[32];
                std::snprintf(text, sizeof text, "%d.%02d", r / 100, rest);
                zeilen.push_back(std::string("REVISION: ") + text);
                break;
            }
            default: break;
        }
        // Each pass moves on by at least the three bytes of the record head, so empty records
        // cannot hold the loop in place.
        p = wert + n;
    }
    // Without a descriptor neither the size nor the place of the pixels is known.
    if (deskriptoren.empty() || fehlerhaft) return false;
    const Deskriptor& erstes = deskriptoren[0];
    // The second record area behind the header, when marked.
    if (erstes.offset > 1023 && laenge > 1026 && d[1024] == 0x00 && d[1025] == 0x73) {
        // Reading starts at the type byte 0x73 (115), behind the zero at 1,024. An offset above
        // 1,023 means that the first image starts at 2,048 or later, so this block holds no pixels
        // of it.
        SInt64 q = 1025;
        for (int i = 0; i < 3 && q + 3 <= laenge; ++i) {
            const SInt32 t = d[q], n = d[q + 2];
            // A record that does not fit ends this area quietly. The lines are an extra, and the
            // picture can still be decoded.
            if (q + 3 + n > laenge) break;
            const std::string text = Datenalstext(d + q + 3, n);
            if (t == 113) zeilen.push_back("OWNER: " + text);
            if (t == 114) zeilen.push_back("CATEGORY: " + text);
            if (t == 115) zeilen.push_back("DESCRIPTION: " + text);
            q += 3 + n;
        }
    }
    const SInt32 breite = erstes.breite, hoehe = erstes.hoehe;
    if (breite <= 0 || hoehe <= 0) return false;
    // Two bytes a pixel as they are stored: a picture far larger than the
    // data from its offset on is refused as damaged before its buffer is made.
    if (!pv::raster::Datenreichen(SInt64(breite) * 2, hoehe, SInt64(laenge) - 1024 - SInt64(erstes.offset), modus))
        return false;
    // The lines go into the comment after the size and data checks, so a file refused by them
    // leaves the picture's comment as it was.
    for (const std::string& z : zeilen) Zeileanhaengen(bild, z);

    // The depth is 32 whatever the file holds, as the key needs byte 0 beside the three colours.
    if (!Bildpuffermachen(bild, breite, hoehe, 32, modus)) return false;
    GWorldPtr gw = bild->Bildgworld;
    bool weiter = true;
    {
        // The lock lasts to the end of this block, so it is gone before Bildpufferfreigeben may
        // give the buffer back below.
        pv::bridges::GWorldLock sperre(gw);
        Zaehler_starten(bild);
        Infotitelausgebennr(prozent, kStrvpblesen);
        Prozentbalkenzeichnen(prozent, false);
        // Both are needed: the type text and a second descriptor. From that descriptor just the
        // offset is used; the key is decoded with the width and height of the picture, because it
        // goes into the same pixels.
        const bool mitschluessel = ausschnitt && deskriptoren.size() >= 2;
        // With a key the picture takes the first half of the progress bar and the key the second.
        weiter = Vpbbilddekodieren(gw, d, laenge, 1024 + erstes.offset, breite, hoehe, false, 0,
                                   mitschluessel ? 50 : 100, prozent);
        if (weiter && mitschluessel)
            weiter = Vpbbilddekodieren(gw, d, laenge, 1024 + deskriptoren[1].offset, breite, hoehe, true, 50, 50,
                                       prozent);
        Zaehler_stoppen(bild);
        Stringholen(kStrvpbformat, bild->Formatname);
        bild->Formatcode = kVpbcodetyp;
        if (weiter && mitschluessel)
            Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
    }
    // A stop leaves a half-filled buffer, which is released here. The text lines already added to
    // the comment stay.
    if (!weiter) {
        Bildpufferfreigeben(bild);
        abgebrochen = true;
        return false;
    }
    return true;
}

// ---- The writer

namespace {

// Collects the header in memory, numbers with the high byte first, so that the whole 2,048 bytes
// go to the file in one write. A number built from u8 calls must be in the order of the file.
struct Ausgabe {
    std::vector<UInt8> b;
    void u8(UInt32 v) { b.push_back(UInt8(v)); }
    // u8 keeps the low eight bits, so no masking is needed: 1,080 (0x0438) becomes 0x04, 0x38.
    void u16(UInt32 v) { u8(v >> 8), u8(v); }
    void u32(UInt32 v) { u16(v >> 16), u16(v & 0xFFFF); }
    void text(const std::string& t) { b.insert(b.end(), t.begin(), t.end()); }
    // Writes a text record with flag 0; the number records below are put together by hand with
    // flag 1. The length has one byte, so 255 is the upper bound whatever limit is passed. Longer
    // texts are cut, counted in bytes.
    void textsatz(UInt8 typ, const std::string& t, std::size_t hoechstens) {
        const std::string k = t.substr(0, std::min<std::size_t>(hoechstens, 255));
        u8(typ), u8(0), u8(UInt32(k.size())), text(k);
    }
};

// Two numbers that form a ratio, the second pair being about 1.0995. The index is Openvpbratio,
// which the dialog's five radio buttons set in the same order.
constexpr UInt16 kSeitenverhaeltnisse[5][2] = {{1, 1}, {2133, 1940}, {6399, 7760}, {2103, 2300}, {6309, 9200}};

// DATE and TIME texts as Prvdatestring and Prvtimestring write them back to
// a date record: false when either does not read.
bool Datumlesen(const std::string& datum, const std::string& zeit, UInt16 feld[8]) {
    std::tm t{};
    // %x is the date form of the current locale, so a text written under another locale may fail
    // to read; the file then gets no date record.
    const char* ende = strptime(datum.c_str(), "%x", &t);
    if (!ende) return false;
    // A time without seconds is taken too. The second attempt overwrites hour and minute, and the
    // seconds stay 0 from the cleared structure.
    if (!strptime(zeit.c_str(), "%H:%M:%S", &t) && !strptime(zeit.c_str(), "%H:%M", &t)) return false;
    // timegm works on a copy because it normalises the fields. Just the weekday is taken from the
    // copy; day, month and year stay as the text gave them.
    std::tm normal = t;
    timegm(&normal);  // the weekday
    // Same word order as the type 152 record: weekday, day, month, years since 1980, time, 0. The
    // year 2001 is stored as 21.
    const UInt16 werte[8] = {UInt16(normal.tm_wday), UInt16(t.tm_mday), UInt16(t.tm_mon + 1),
                             UInt16(t.tm_year + 1900 - 1980), UInt16(t.tm_hour), UInt16(t.tm_min), UInt16(t.tm_sec), 0};
    std::copy(werte, werte + 8, feld);
    return true;
}

// A pair of pixels' Y, Cb, Cr (integer arithmetic, divisions toward zero).
void Farbwerte(SInt32 r, SInt32 g, SInt32 b, SInt32& y, SInt32& cb, SInt32& cr) {
    // Y runs from 16 for black to 235 for white: for white the sum is 219,000 * 255, and dividing
    // by 255,000 leaves 219.
    y = 16 + (65481 * r + 128553 * g + 24966 * b) / 255000;
    // The divisors are the largest values of the brackets, 886 * 255 and 701 * 255, so Cb and Cr
    // stay within 128 plus or minus 112, that is 16 to 240. Equal r, g and b make both brackets 0
    // and give exactly 128.
    cb = SInt32(128 + (SInt64(-299 * r - 587 * g + 886 * b) * 112) / 225930);
    cr = SInt32(128 + (SInt64(701 * r - 587 * g - 114 * b) * 112) / 178755);
}

}  // namespace

// Writes header, picture and, for a picture with a usable alpha channel, the key. False covers bad
// sizes, a cancelled dialog, a stop and a failed write alike. The width limit is 0xFFF8 and not
// 0xFFFF so that the width rounded up to a multiple of 8 still fits its 16-bit field.
bool Vpbeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1 || breite > 0xFFF8 || hoehe > 0xFFFF) return false;
    const Parameterrec& e = pv::prefs::Settings();
    // This has to come before the keywords are read below, because the dialog stores its answers
    // in the picture's comment and the header is filled from there.
    if (e.Openvpbask > 1 && !Vpbangabendialog(bild, modus)) return false;
    // Rounds up to a multiple of 8: 645 becomes 648, and 640 stays 640.
    const SInt32 w8 = (breite + 7) & ~7;
    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    const bool grau = tiefe <= 8 && (Graustufenpalette(bild->Bildpalette, SInt16(tiefe), false) ||
                                     Graustufenpalette(bild->Bildpalette, SInt16(tiefe), true));
    // The note appears when the file cannot hold the picture as it is: columns are added, or the
    // pixels are neither 32-bit nor 8-bit grey. Writing goes on afterwards.
    if (!(breite % 8 == 0 && (tiefe == 32 || (tiefe == 8 && grau))))
        pv::services::Notealrtausfuehren(kNotebreite, Str255(ziel.name), modus);
    const std::string titel = Keywordholen(bild->Kommentarhdl, "TITLE");
    const std::string besitzer = Keywordholen(bild->Kommentarhdl, "OWNER");
    const std::string kategorie = Keywordholen(bild->Kommentarhdl, "CATEGORY");
    const std::string beschreibung = Keywordholen(bild->Kommentarhdl, "DESCRIPTION");
    const std::string zeit = Keywordholen(bild->Kommentarhdl, "TIME");
    const std::string datum = Keywordholen(bild->Kommentarhdl, "DATE");
    GWorldPtr alpha = bild->Alphagworld && PrvGetPixelDepth(bild->Alphagworld) == 8 ? bild->Alphagworld : nullptr;
    // A grey picture is written as a single image even if it has an alpha channel; the key goes
    // with colour pictures.
    const bool ausschnitt = !grau && alpha;
    const std::string art = grau ? "Stencil" : (ausschnitt ? "Cutout" : "Picture");
    // The size of one image, two bytes a pixel, rounded up to whole blocks of 1,024: 720 x 486
    // needs 699,840 bytes and gets 700,416.
    const SInt64 s = (SInt64(2) * w8 * hoehe + 1023) / 1024 * 1024;
    // The offsets are stored in 32 bits and read back as signed numbers, so the key's offset must
    // stay below 2^31.
    if (s + 1024 > 0x7FFFFFFF) return false;

    // The header area, the description block.
    Ausgabe k;
    k.textsatz(3, art, 255);
    if (!titel.empty()) k.textsatz(2, titel, 255);
    UInt16 datumsfeld[8];
    // The date record is written when both texts are present and both can be read. Otherwise it is
    // left out and the save goes on.
    if (!datum.empty() && !zeit.empty() && Datumlesen(datum, zeit, datumsfeld)) {
        k.u8(152), k.u8(1), k.u8(16);
        for (UInt16 v : datumsfeld) k.u16(v);
    }
    k.u8(4), k.u8(1), k.u8(4), k.u32(UInt32(s + 1024));
    // The setting becomes an array index below, so it is held within the five entries.
    const SInt32 verhaeltnis = std::clamp(e.Openvpbratio, 0, 4);
    // The length must match what the loop writes: six 16-bit and two 32-bit numbers make 20 bytes
    // an image.
    k.u8(16), k.u8(1), k.u8(ausschnitt ? 40 : 20);
    for (int i = 0; i < (ausschnitt ? 2 : 1); ++i) {
        k.u16(i == 0 ? 16 : 17), k.u16(0), k.u16(UInt32(w8)), k.u16(UInt32(hoehe));
        k.u16(kSeitenverhaeltnisse[verhaeltnis][0]), k.u16(kSeitenverhaeltnisse[verhaeltnis][1]);
        // Offsets count from 1,024 here as well: the picture's 1,024 means byte 2,048 of the file,
        // and the key follows s bytes later.
        k.u32(i == 0 ? 1024 : UInt32(s + 1024)), k.u32(UInt32(s));
    }
    k.textsatz(151, "Pixvane", 255);
    k.u8(153), k.u8(1), k.u8(2), k.u16(100);
    // Owner and category are cut at 150 bytes each, the title at 255.
    if (!besitzer.empty()) k.textsatz(10, besitzer, 150);
    if (!kategorie.empty()) k.textsatz(11, kategorie, 150);
    // The value 0 points to the description block at 1,024, where it is written below.
    k.u8(13), k.u8(1), k.u8(4), k.u32(0);
    // The records come to 664 bytes at most, 258 of them for the title and 153 each for owner and
    // category, so this call just fills up and cuts nothing off.
    k.b.resize(1024, 0xFF);
    // Two bytes of the block go to the length word. Without a description the length is 0 and the
    // rest is filler.
    const std::string b = beschreibung.substr(0, 1022);
    k.u16(UInt32(b.size()));
    k.text(b);
    // Fills up to 2,048, where the picture's offset says its pixels begin.
    k.b.resize(2048, 0xFF);

    SInt16 datei = 0;
    Infotitelausgebennr(prozent, kStrvpbschreiben);
    // The file is created after the dialog, the limits and the header are done, so a cancelled or
    // refused save has not touched the target.
    if (!Dateianlegenundoeffnen(ziel, kEigenercreator, kVpbcodetyp, datei, false, modus)) return false;
    bool ok = Blockschreiben(datei, SInt32(k.b.size()), k.b.data(), modus);

    // The picture, then the key: one row at a time.
    std::vector<UInt8> rgb(std::size_t(w8) * 4), zeile(std::size_t(w8) * 2);
    // The used bytes of a source row at its own depth, rounded up: 13 pixels of 1 bit take 2
    // bytes.
    const SInt32 quellzeilenbytes = SInt32((SInt64(breite) * tiefe + 7) / 8);
    pv::bridges::GWorldLock sperre(quelle);
    for (SInt32 y = 0; ok && y < hoehe; ++y) {
        // Clears the columns between breite and w8. Zero RGB becomes Y = 16 with neutral Cb and
        // Cr, the black edge that the note speaks of.
        std::fill(rgb.begin(), rgb.end(), 0);
        Bitmapnach32bit(tiefe, bild->Bildpalette, Zeilenanfang(quelle, y), rgb.data(), quellzeilenbytes, false, 0, breite);
        for (SInt32 x = 0; x < w8; x += 2) {
            SInt32 yy[2], cb[2], cr[2];
            for (int i = 0; i < 2; ++i) {
                const UInt8* q = rgb.data() + 4 * (x + i);
                SInt32 r = q[1], g = q[2], bl = q[3];
                // The grey value is put into all three colours, which makes Cb and Cr exactly 128
                // for each pixel of a stencil.
                if (grau) r = g = bl = (30 * r + 59 * g + 11 * bl) / 100;
                Farbwerte(r, g, bl, yy[i], cb[i], cr[i]);
            }
            UInt8* z = zeile.data() + 2 * x;
            // Both pixels keep their own Y but share one Cb and one Cr, the average rounded down:
            // 90 and 111 give 100.
            z[0] = UInt8((cb[0] + cb[1]) >> 1), z[1] = UInt8(yy[0]), z[2] = UInt8((cr[0] + cr[1]) >> 1), z[3] = UInt8(yy[1]);
        }
        ok = Blockschreiben(datei, SInt32(zeile.size()), zeile.data(), modus);
        bool stop = false;
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y) * (ausschnitt ? 50 : 100) / hoehe), true, stop);
        // A stop is treated like a failed write: the loops end and the file goes to AbandonFile.
        if (stop) ok = false;
    }
    if (ok && ausschnitt) {
        // The key's offset assumes that the picture fills its s bytes, so the gap of 0 to 1,023
        // bytes is written out. In the 720 x 486 example it is 576 bytes.
        const std::vector<UInt8> fuellung(std::size_t(s - SInt64(2) * w8 * hoehe), 0);
        if (!fuellung.empty()) ok = Blockschreiben(datei, SInt32(fuellung.size()), fuellung.data(), modus);
        pv::bridges::GWorldLock alphasperre(alpha);
        for (SInt32 y = 0; ok && y < hoehe; ++y) {
            const UInt8* a = Zeilenanfang(alpha, y);
            for (SInt32 x = 0; x < w8; x += 2) {
                UInt8* z = zeile.data() + 2 * x;
                // The key is the alpha inverted: 0 in the channel becomes 255, 255 becomes 0. The
                // added columns get 0. The loop reads breite bytes in each of hoehe rows, so the
                // channel must be at least as large as the picture.
                const SInt32 a0 = x < breite ? 255 - a[x] : 0, a1 = x + 1 < breite ? 255 - a[x + 1] : 0;
                // A grey image in the picture's own layout: Cb and Cr neutral, Y from 16 to 235.
                // An alpha of 100 gives 155 inverted and is stored as 149.
                z[0] = 128, z[1] = UInt8(16 + 219 * a0 / 255), z[2] = 128, z[3] = UInt8(16 + 219 * a1 / 255);
            }
            ok = Blockschreiben(datei, SInt32(zeile.size()), zeile.data(), modus);
            bool stop = false;
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(50 + SInt64(y) * 50 / hoehe), true, stop);
            if (stop) ok = false;
        }
        // The key fills its S bytes as the picture does.
        if (ok && !fuellung.empty()) ok = Blockschreiben(datei, SInt32(fuellung.size()), fuellung.data(), modus);
    }
    // The result of closing counts too; if it reports an error, the save has failed.
    if (ok) return Dateischliessen(datei) == noErr;
    pv::io::AbandonFile(datei);
    return false;
}

// ---- Dialog 195 and the histories

namespace {

constexpr SInt16 kVpbdialog = 195;
constexpr DialogItemIndex kVpbok = 1;
constexpr DialogItemIndex kVpbabbrechen = 2;
// The code relies on these numbers: each popup comes directly after its text item, and the five
// radio buttons stand in the order of the ratio table.
constexpr DialogItemIndex kTitel = 4, kTitelmenue = 5, kBesitzer = 7, kBesitzermenue = 8, kKategorie = 10,
                          kKategoriemenue = 11, kDatum = 13, kZeit = 15, kBeschreibung = 17, kErsterknopf = 19,
                          kLetzterknopf = 23, kVpbbehalten = 24;
// A history is one block of 2,560 bytes: ten slots of 256, each a length byte with up to 255
// characters. A length of 0 marks a free slot.
constexpr SInt32 kHistorieeintraege = 10;
constexpr SInt32 kTextbytes = 256;
constexpr SInt32 kDialogplatz = 195;

// A missing or too small block reads as empty entries, so callers can pass a history that was
// never filled. The text is returned as a copy, independent of the block.
Str255 Historieneintrag(Handle liste, SInt32 i) {
    Str255 t;
    if (liste && GetHandleSize(liste) >= Size(kHistorieeintraege * kTextbytes)) {
        const auto* p = reinterpret_cast<const UInt8*>(*liste) + i * kTextbytes;
        t.assign(std::string_view(reinterpret_cast<const char*>(p + 1), p[0]));
    }
    return t;
}

// Expects an allocated block of full size and an index from 0 to 9; Vpbhistorieergaenzen sees to
// both.
void Historieneintragsetzen(Handle liste, SInt32 i, const Str255& text) {
    auto* p = reinterpret_cast<UInt8*>(*liste) + i * kTextbytes;
    // The slot is cleared first so that a shorter text leaves no remains of the old one behind it.
    std::memset(p, 0, kTextbytes);
    p[0] = UInt8(text.length());
    std::memcpy(p + 1, text.data + 1, text.length());
}

// The popup before a text item lists the history from the last entry to the
// first; without entries its one entry is program string 188.
void Historienmenue(DialogRef dialog, DialogItemIndex popup, Handle liste) {
    ControlRef c = nullptr;
    if (GetDialogItemAsControl(dialog, popup, &c) != noErr || !c) return;
    MenuRef menue = GetControlPopupMenuHandle(c);
    if (!menue) return;
    DeleteMenuItems(menue, 1, CountMenuItems(menue));
    // New texts are added at the end of the history, so counting down puts the latest at the top
    // of the menu. Free slots are left out.
    for (SInt32 i = kHistorieeintraege - 1; i >= 0; --i) {
        const Str255 t = Historieneintrag(liste, i);
        if (t.length() > 0) AppendMenuItemText(menue, t);
    }
    if (CountMenuItems(menue) == 0) {
        Str255 leer;
        Stringholen(kStrkeineeintraege, leer);
        AppendMenuItemText(menue, leer);
    }
    SetControlMaximum(c, CountMenuItems(menue));
    // With the value 0 no entry is chosen, so a value of 1 or more in the dialog loop stands for a
    // choice by the user.
    SetControlValue(c, 0);
}

Str255 Itemtext(DialogRef dialog, DialogItemIndex item) {
    Str255 t;
    Itemtextholen(dialog, item, t);
    return t;
}

void Itemtextsetzen(DialogRef dialog, DialogItemIndex item, const std::string& text) {
    SetDialogItemTextUtf8(dialog, item, text);
}

}  // namespace

// Adds a text to a history and creates the block at the first use, which is why the handle comes
// by reference. Empty texts are ignored. If there is no memory for it, the history simply stays
// missing.
void Vpbhistorieergaenzen(Handle& liste, const Str255& text) {
    if (text.length() == 0) return;
    if (!liste) {
        liste = NewHandleClear(kHistorieeintraege * kTextbytes);
        if (!liste) return;
        Historieneintragsetzen(liste, 0, text);
        return;
    }
    if (GetHandleSize(liste) < Size(kHistorieeintraege * kTextbytes)) return;
    // A known text is not added again and keeps its place; it does not move to the top of the
    // menu.
    for (SInt32 i = 0; i < kHistorieeintraege; ++i)
        if (Historieneintrag(liste, i) == text) return;
    for (SInt32 i = 0; i < kHistorieeintraege; ++i)
        if (Historieneintrag(liste, i).length() == 0) {
            Historieneintragsetzen(liste, i, text);
            return;
        }
    // With all ten slots taken, each text moves one slot down and the oldest, in slot 0, is lost.
    // Going upward matters: each slot is read before it is overwritten.
    for (SInt32 i = 1; i < kHistorieeintraege; ++i) Historieneintragsetzen(liste, i - 1, Historieneintrag(liste, i));
    Historieneintragsetzen(liste, kHistorieeintraege - 1, text);
}

// Fills the comment's six keywords from the kept answers or from the dialog. True means that
// saving may go on; Cancel and a dialog that cannot be opened give false.
bool Vpbangabendialog(Bildrec* bild, SInt32 modus) {
    // The order also fixes the slots in G_vpbhdl and must match felder below.
    static const char* const kSchluessel[6] = {"TITLE", "OWNER", "CATEGORY", "DATE", "TIME", "DESCRIPTION"};
    // Once answers have been kept, they are applied to each further picture without a dialog, date
    // and time included.
    if (G_vpbhdl && GetHandleSize(G_vpbhdl) >= Size(6 * kTextbytes)) {
        for (int i = 0; i < 6; ++i) {
            const auto* p = reinterpret_cast<const UInt8*>(*G_vpbhdl) + i * kTextbytes;
            Keywordsetzen(bild->Kommentarhdl, kSchluessel[i], std::string(reinterpret_cast<const char*>(p + 1), p[0]));
        }
        return true;
    }
    // The position is used by reference, so there has to be a variable even when no table of saved
    // positions exists.
    static thread_local SInt32 ohneplatz = 0;
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kDialogplatz] : ohneplatz;
    DialogRef dialog = ModalZeichnen(kVpbdialog, position);
    if (!dialog) return false;
    // The checkbox for keeping the answers makes no sense in the normal mode, so it is hidden, and
    // its state is not asked for after OK either.
    if (Modusnormal(modus)) HideDialogItem(dialog, kVpbbehalten);
    Itemtextsetzen(dialog, kTitel, Keywordholen(bild->Kommentarhdl, "TITLE"));
    Itemtextsetzen(dialog, kBesitzer, Keywordholen(bild->Kommentarhdl, "OWNER"));
    Itemtextsetzen(dialog, kKategorie, Keywordholen(bild->Kommentarhdl, "CATEGORY"));
    Itemtextsetzen(dialog, kBeschreibung, Keywordholen(bild->Kommentarhdl, "DESCRIPTION"));
    Str255 datum, zeit;
    // Date and time start with the present moment, not with the DATE and TIME keywords of the
    // picture.
    Prvdatestring(Prvcurrentseconds(), 0, datum);
    Prvtimestring(Prvcurrentseconds(), true, zeit);
    SetDialogItemTextUtf8(dialog, kDatum, datum.str());
    SetDialogItemTextUtf8(dialog, kZeit, zeit.str());
    Historienmenue(dialog, kTitelmenue, G_historytitlehdl);
    Historienmenue(dialog, kBesitzermenue, G_historyownerhdl);
    Historienmenue(dialog, kKategoriemenue, G_historycategoryhdl);
    SelectDialogItemText(dialog, kTitel, 0, 32767);
    const Parameterrec& e = pv::prefs::Settings();
    Radiobuttons(dialog, kErsterknopf, kLetzterknopf, SInt16(kErsterknopf + std::clamp(e.Openvpbratio, 0, 4)));
    DialogItemIndex item = 0;
    for (;;) {
        Modalwartenauftastenormal(dialog, item);
        if (item == kVpbok || item == kVpbabbrechen) break;
        if (item == kTitelmenue || item == kBesitzermenue || item == kKategoriemenue) {
            ControlRef c = nullptr;
            if (GetDialogItemAsControl(dialog, item, &c) == noErr && c) {
                MenuRef menue = GetControlPopupMenuHandle(c);
                const SInt16 wahl = GetControlValue(c);
                Handle liste = item == kTitelmenue ? G_historytitlehdl
                               : item == kBesitzermenue ? G_historyownerhdl : G_historycategoryhdl;
                // An empty history shows the placeholder text as its one menu entry. This test
                // keeps that text from being copied into the field.
                bool eintraege = false;
                for (SInt32 i = 0; i < kHistorieeintraege; ++i) eintraege |= Historieneintrag(liste, i).length() > 0;
                if (menue && wahl >= 1 && eintraege) {
                    Str255 t;
                    GetMenuItemText(menue, wahl, t);
                    // The text item belonging to a popup has the number before it.
                    Itemtextsetzen(dialog, DialogItemIndex(item - 1), t.str());
                    SelectDialogItemText(dialog, DialogItemIndex(item - 1), 0, 32767);
                }
            }
        }
        if (item >= kErsterknopf && item <= kLetzterknopf) Radiobuttons(dialog, kErsterknopf, kLetzterknopf, item);
        if (item == kVpbbehalten) Checkbox(dialog, kVpbbehalten);
    }
    // Nothing is stored before this point, so Cancel leaves comment, histories and ratio as they
    // were.
    if (item == kVpbok) {
        const bool behalten = !Modusnormal(modus) && Controlstatusholen(dialog, kVpbbehalten);
        // If there is no memory, the answers still go into this picture's comment; they are just
        // not kept for the next one.
        if (behalten && !G_vpbhdl) G_vpbhdl = NewHandleClear(6 * kTextbytes);
        const DialogItemIndex felder[6] = {kTitel, kBesitzer, kKategorie, kDatum, kZeit, kBeschreibung};
        for (int i = 0; i < 6; ++i) {
            const Str255 t = Itemtext(dialog, felder[i]);
            if (behalten && G_vpbhdl) {
                auto* p = reinterpret_cast<UInt8*>(*G_vpbhdl) + i * kTextbytes;
                // Same slot form as in the histories, length byte first, which the branch at the
                // top of this function reads back.
                p[0] = UInt8(t.length());
                std::memcpy(p + 1, t.data + 1, t.length());
            }
            Keywordsetzen(bild->Kommentarhdl, kSchluessel[i], t.str());
        }
        Vpbhistorieergaenzen(G_historytitlehdl, Itemtext(dialog, kTitel));
        Vpbhistorieergaenzen(G_historyownerhdl, Itemtext(dialog, kBesitzer));
        Vpbhistorieergaenzen(G_historycategoryhdl, Itemtext(dialog, kKategorie));
        // The chosen button's distance from the first one is the index into the ratio table.
        for (DialogItemIndex i = kErsterknopf; i <= kLetzterknopf; ++i)
            if (Controlstatusholen(dialog, i) && G_origingParameterPtr)
                G_origingParameterPtr->Openvpbratio = SInt32(i - kErsterknopf);
    }
    // The dialog is removed after the last read of its items.
    ModalLoeschen(dialog, position);
    return item == kVpbok;
}
