// Grey images of two frame-grabber programs (ImageLab, Kontron) and images as
// plain text files of decimal numbers: the pixel values of one file (with a
// palette file beside it) or of three channel files, read back after an
// options dialog.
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
#include "foundation/DialogItems.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RunState.h"
#include "foundation/TempCopies.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace pv::imagelab {

// Reads two headed grey formats and reads and writes images as decimal text. The two grey readers
// check their header and share one routine that copies the rows. The text reader settles its
// options first, then finds companion files by swapping the extension of the opened file, takes
// the size from the header line or the settings, and parses numbers into the pixel buffer. The
// text writer produces the same set of files with the same extensions and header setting, so a
// change to the layout on one side has to be made on the other.
constexpr SInt16 kStrimagelabbenannt = 167;
constexpr SInt16 kStrimagelabnummeriert = 168;
constexpr SInt16 kStrkontron = 361;
constexpr SInt16 kStrtextbild = 543;
constexpr SInt16 kStrtextlesen = 544;
constexpr SInt16 kStrtextschreiben = 545;
constexpr SInt16 kTextoptionendialog = 300;
constexpr std::size_t kEndungmax = 5;

const Parameterrec& Einstellungen() { return pv::prefs::Settings(); }

// Reads an 8-bit grey image of `breite` x `hoehe` from the rows at `ab` (rows
// of width bytes; what the file does not hold stays black) and ends the read
// with the format name and code.
bool Graubildlesen(Bildrec* bild, const UInt8* d, SInt64 laenge, SInt64 ab, SInt32 breite, SInt32 hoehe,
                   SInt32 modus, SInt16 name, OSType code) {
    // The timer runs from here, so the failure exit below has to stop it.
    Zaehler_starten(bild);
    Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    if (!pv::pcmac::Pufferanlegen(bild, breite, hoehe, 8, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    for (SInt32 y = 0; y < hoehe; ++y) {
        const SInt64 p = ab + SInt64(y) * breite;
        // A short file ends the copy in the middle of a row: with width 100, offset 10 and 260
        // bytes, row 2 starts at 210 and gets 50 bytes, and row 3 would start at 310 and ends the
        // loop.
        if (p >= laenge) break;
        std::memcpy(Zeilenanfang(bild->Bildgworld, y), d + p, std::size_t(std::min<SInt64>(breite, laenge - p)));
    }
    return pv::pcmac::Lesenfertig(bild, name, code);
}

// The decimal numbers of a text: every character that is not a digit is
// passed over; the digits that follow (at most 255) make the number; at the
// end of the text a number reads as 0.
struct Zahlenleser {
    const UInt8* d;
    SInt64 n;
    SInt64 pos = 0;
    // Signs and decimal points count as separators, so "-5" reads as 5 and "3.7" as the two
    // numbers 3 and 7. Line ends are passed over too, so a line with too few values continues into
    // the next one.
    SInt64 Zahl() {
        while (pos < n && (d[pos] < '0' || d[pos] > '9')) ++pos;
        SInt64 wert = 0;
        // The cap at 2 to the power of 40 keeps the multiplication by ten far from overflow
        // however many digits follow. Digits after the 255th are left in place and start the next
        // number.
        for (int k = 0; k < 255 && pos < n && d[pos] >= '0' && d[pos] <= '9'; ++k, ++pos)
            wert = std::min<SInt64>(wert * 10 + (d[pos] - '0'), SInt64(1) << 40);
        return wert;
    }
    // Passes the rest of the line and its end (CR, LF or CR LF).
    void Zeilenende() {
        while (pos < n && d[pos] != 13 && d[pos] != 10) ++pos;
        // Testing CR and then LF takes CR LF as one line end, while of two equal line ends in a
        // row only the first is consumed.
        if (pos < n && d[pos] == 13) ++pos;
        if (pos < n && d[pos] == 10) ++pos;
    }
};

// The path of a companion file: the chosen file's path cut before the last
// "." of its name, then "." and the extension.
std::string Begleitpfad(const std::string& pfad, std::string_view endung) {
    const std::size_t schnitt = pfad.rfind('/');
    const std::size_t namensanfang = schnitt == std::string::npos ? 0 : schnitt + 1;
    const std::size_t punkt = pfad.rfind('.');
    // A dot inside a folder name must not count: "/a.b/bild" has its last dot before the name, so
    // the extension is appended to the whole path, whereas "/a.b/bild.txt" is cut at ".txt".
    std::string ergebnis = punkt != std::string::npos && punkt >= namensanfang ? pfad.substr(0, punkt) : pfad;
    ergebnis += '.';
    ergebnis += endung;
    return ergebnis;
}

bool Begleitspec(const FSSpec& datei, std::string_view endung, FSSpec& spec) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    const OSErr e = pv::files::PathToSpec(Begleitpfad(pfad, endung), spec);
    // A missing file is accepted because the writer asks for the names of files it has yet to
    // create; the reader tests for existence itself.
    return e == noErr || e == fnfErr;
}

// Extensions 0 to 2 belong to the red, green and blue channel files, 3 to the palette file.
std::string_view Textendung(const Parameterrec& p, int i) { return p.Unstored1720[i].view(); }

}  // namespace pv::imagelab

Boolean Imagelabauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pv::imagelab;
    (void)prozent;
    // Ten bytes cover the header of both variants, so the reads below stay inside the buffer.
    if (!bild || !puffer || laenge < 10) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    auto be16 = [d](SInt32 i) { return SInt32(UInt16((d[i] << 8) | d[i + 1])); };
    SInt32 breite = 0, hoehe = 0;
    SInt16 name = 0;
    if (std::memcmp(d, "B&W256", 6) == 0) {
        breite = be16(6), hoehe = be16(8), name = kStrimagelabbenannt;
    } else if (d[0] == 0x0F && d[1] == 0x0F && d[2] == 0 && d[3] == 1) {
        breite = be16(4), hoehe = be16(6), name = kStrimagelabnummeriert;
        // In the numbered variant the sizes sit two bytes earlier, which leaves the word at 8 to
        // be checked; the pixels start at 10 in both.
        if (be16(8) != 1) return false;
    } else {
        return false;
    }
    if (breite < 1 || hoehe < 1) return false;
    return Graubildlesen(bild, d, laenge, 10, breite, hoehe, modus, name, FourCC("ILaB"));
}

Boolean Kontronauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pv::imagelab;
    (void)prozent;
    if (!bild || !puffer || laenge < 128) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    auto le16 = [d](SInt32 i) { return SInt32(UInt16(d[i] | (d[i + 1] << 8))); };
    // Sizes are taken as signed words, so 0x8000 and above turn negative and fail the test for
    // less than 1.
    const SInt32 breite = SInt16(le16(6)), hoehe = SInt16(le16(8));
    // Unlike the ImageLab reader, this one demands the complete image: 512 by 512 needs at least
    // 262144 + 128 = 262272 bytes.
    if (le16(0) != 1 || le16(2) != 0x1247 || le16(4) != 0xB06D || breite < 1 || hoehe < 1 ||
        SInt64(laenge) < SInt64(breite) * hoehe + 128)
        return false;
    return Graubildlesen(bild, d, laenge, 128, breite, hoehe, modus, kStrkontron, FourCC("KONT"));
}

// ---- Reading

namespace pv::imagelab {

// Fills the palette from text with one entry per line. With `mitkopf` the first line gives the
// number of entries, otherwise `vorgabe` does. Entries past that number keep what they had;
// entries the text is too short for become black, since numbers past its end read as 0.
void Palettelesen(Bildrec* bild, const std::vector<UInt8>& text, bool mitkopf, SInt32 vorgabe) {
    Zahlenleser z{text.data(), SInt64(text.size())};
    SInt64 anzahl = vorgabe;
    if (mitkopf) {
        anzahl = z.Zahl();
        z.Zeilenende();
    }
    // The count comes from the file or the settings, and this bound keeps the loop within 256
    // entries.
    anzahl = std::clamp<SInt64>(anzahl, 0, 256);
    for (SInt64 i = 0; i < anzahl; ++i) {
        // The three initialisers run from left to right, which keeps red, green and blue in file
        // order.
        const UInt8 r = UInt8(z.Zahl()), g = UInt8(z.Zahl()), b = UInt8(z.Zahl());
        Rgb8bitsetzen(bild->Bildpalette[i], r, g, b);
        // Whatever follows the third number on a line is ignored.
        z.Zeilenende();
    }
}

bool Dateilesen(const FSSpec& spec, std::vector<UInt8>& inhalt) {
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    if (PrvReadFileData(spec, daten, laenge) != noErr || !daten) return false;
    // The contents are copied so that the Mac memory block can be released at once and the caller
    // holds only the vector.
    inhalt.assign(reinterpret_cast<const UInt8*>(daten), reinterpret_cast<const UInt8*>(daten) + std::max(laenge, 0));
    DisposePtr(daten);
    return true;
}

}  // namespace pv::imagelab

Boolean Asciiauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                       Prozentdialogrec* prozent, bool& abgebrochen, Ladeoptionen* optionen) {
    using namespace pv::imagelab;
    if (!bild || !puffer || laenge < 0) return false;
    bool gefragt = false;
    // The dialog appears only in normal mode, and only once for the same `optionen`.
    if ((!optionen || !optionen->Textoptionengefragt) && Modusnormal(modus)) {
        InitCursor();
        const SInt16 item = Asciioptionendialog();
        // Noted before the answer is looked at, so a cancelled dialog also counts as asked.
        if (optionen) optionen->Textoptionengefragt = 1;
        if (item != 1) {
            abgebrochen = true;
            return false;
        }
        gefragt = true;
    }
    // The settings of this read, with what the dialog just stored.
    Parameterrec p = Einstellungen();
    // Works on the local copy `p`; the rest of the read must use `p` and not call Einstellungen
    // again.
    if (gefragt) Textoptionenuebernehmen(p);
    const bool mitkopf = p.Saveasciimethod != 0;
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStrtextlesen);
    Prozentbalkenzeichnen(prozent, true);
    Zahlenleser haupt{reinterpret_cast<const UInt8*>(puffer), laenge};
    SInt64 breite = p.Saveasciiwidth, hoehe = p.Saveasciiheight;
    // Takes width, then height, from the opened file and moves `haupt` past them, so each path
    // calls it once and before any pixel is read. Without a header the sizes from the settings
    // stand.
    auto groesse = [&] {
        if (mitkopf) breite = haupt.Zahl(), hoehe = haupt.Zahl();
    };
    // Kind 1: the opened file alone, its values laid out in any lines.
    std::vector<UInt8> kanaele[3];
    SInt16 tiefe = 8;
    if (p.Openasciiimportfilekind == 1) {
        groesse();
        Graustufenpalettesetzen(bild->Bildpalette, 8, p.Openasciiwhiteiszero != 0);
    } else {
        FSSpec spec[4];
        for (int i = 0; i < 4; ++i)
            if (!Begleitspec(datei, Textendung(p, i), spec[i])) {
                Zaehler_stoppen(bild);
                return false;
            }
        // A complete set of channel files takes precedence over a palette file. The opened file
        // then supplies only the size, and the pixels come from the three companions.
        if (Pvfileexists(spec[0]) && Pvfileexists(spec[1]) && Pvfileexists(spec[2])) {
            tiefe = 32;
            groesse();
            for (int i = 0; i < 3; ++i)
                if (!Dateilesen(spec[i], kanaele[i])) {
                    Zaehler_stoppen(bild);
                    return false;
                }
        } else if (Pvfileexists(spec[3])) {
            std::vector<UInt8> palette;
            if (!Dateilesen(spec[3], palette)) {
                Zaehler_stoppen(bild);
                return false;
            }
            groesse();
            // The pixels of this kind are read line by line, so the rest of the size line is
            // dropped first.
            if (mitkopf) haupt.Zeilenende();
            Palettelesen(bild, palette, mitkopf, p.Saveasciicolors);
        } else {
            Zaehler_stoppen(bild);
            return false;
        }
    }
    // The sizes can be as large as 2 to the power of 40 here, so they are checked while still 64
    // bits wide, before being narrowed below.
    if (breite < 1 || hoehe < 1 || !pv::raster::Groesseerlaubt(breite, hoehe)) {
        Zaehler_stoppen(bild);
        return false;
    }
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = tiefe;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(datei.name), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    GWorldPtr gw = bild->Bildgworld;
    bool stopp = false;
    if (tiefe == 8) {
        const bool zeilenweise = p.Openasciiimportfilekind != 1;
        for (SInt32 y = 0; y < hoehe && !stopp; ++y) {
            UInt8* z = Zeilenanfang(gw, y);
            // Only the low 8 bits of a number are kept: 300 is stored as 44.
            for (SInt32 x = 0; x < breite; ++x) z[x] = UInt8(haupt.Zahl());
            if (zeilenweise) haupt.Zeilenende();
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(100 * (SInt64(y) + 1) / hoehe), true, stopp);
        }
    } else {
        for (int k = 0; k < 3 && !stopp; ++k) {
            Zahlenleser z{kanaele[k].data(), SInt64(kanaele[k].size())};
            // A channel file repeats the size in its own first line; it is skipped because the
            // size is already known from the opened file.
            if (mitkopf) z.Zeilenende();
            for (SInt32 y = 0; y < hoehe && !stopp; ++y) {
                UInt8* zeile = Zeilenanfang(gw, y);
                // In a 32-bit pixel byte 0 is left alone and bytes 1, 2 and 3 take red, green and
                // blue.
                for (SInt32 x = 0; x < breite; ++x) zeile[4 * x + 1 + k] = UInt8(z.Zahl());
                z.Zeilenende();
                // Each channel accounts for 33 percent, so the third one ends at 99.
                Prozentzahlsetzenmitabbrechen(prozent, SInt16(33 * k + 33 * (SInt64(y) + 1) / hoehe), true, stopp);
            }
        }
    }
    Stringholen(kStrtextbild, bild->Formatname);
    bild->Formatcode = FourCC("TEXT");
    return pv::raster::Lesenbeenden(bild, stopp, abgebrochen);
}

// ---- Writing

namespace pv::imagelab {

// Writes numbers in the form Zahlenleser takes back: a tab after a value inside a line, a CR after
// the last one.
class Textausgabe {
public:
    Textausgabe(SInt16 datei, SInt32 modus) : aus_(datei, modus) {}
    void Zahl(SInt64 v, bool zeilenende) {
        aus_.Text(std::to_string(v));
        aus_.Byte(zeilenende ? 13 : 9);
    }
    pv::raster::Schreibpuffer& aus() { return aus_; }

private:
    pv::raster::Schreibpuffer aus_;
};

bool Anlegen(const FSSpec& spec, SInt32 modus, SInt16& datei) {
    return Dateianlegenundoeffnen(spec, FourCC("PXVN"), FourCC("TEXT"), datei, false, modus);
}

// The value of channel k (0 red, 1 green, 2 blue) of pixel x of a 16- or
// 32-bit row.
SInt32 Kanalwert(const UInt8* zeile, SInt32 x, SInt16 tiefe, int k) {
    if (tiefe == 32) return zeile[4 * x + 1 + k];
    const UInt16 v = UInt16((zeile[2 * x] << 8) | zeile[2 * x + 1]);
    // Channel k is found by shifts of 10, 5 and 0. Adding c / 4 stretches 5 bits over the full
    // range, so 16 gives 132 and 31 gives 255.
    const SInt32 c = (v >> (10 - 5 * k)) & 31;
    return c * 8 + c / 4;
}

// For depths of 1 to 8 bits: at depth 4, pixel 3 starts at bit 12, which is byte 1 with shift 0
// and mask 15.
SInt32 Indexwert(const UInt8* zeile, SInt32 x, SInt16 tiefe) {
    const SInt32 bit = x * tiefe;
    return (zeile[bit >> 3] >> (8 - tiefe - (bit & 7))) & ((1 << tiefe) - 1);
}

}  // namespace pv::imagelab

// Up to 8 bits it writes a palette file and then the pixels into `ziel`; deeper images give three
// channel files and then the size in `ziel`. Companion names are formed from `benannt`, not from
// `ziel`. The first file that fails ends the export.
Boolean Asciieinpacken(Bildrec* bild, GWorldPtr quelle, const FSSpec& ziel, const FSSpec& benannt, SInt32 modus,
                       Prozentdialogrec* prozent) {
    using namespace pv::imagelab;
    if (!quelle) return false;
    const Parameterrec& p = Einstellungen();
    const bool mitkopf = p.Saveasciimethod != 0;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(quelle, &breite, &hoehe);
    const SInt16 tiefe = PrvGetPixelDepth(quelle);
    Infotitelausgebennr(prozent, kStrtextschreiben);
    Prozentbalkenzeichnen(prozent, true);
    pv::bridges::GWorldLock sperre(quelle);
    bool stopp = false;
    if (tiefe <= 8) {
        // The palette file beside the chosen file, then the pixel file.
        FSSpec palspec{};
        if (!Begleitspec(benannt, Textendung(p, 3), palspec)) {
            Systemalrtausfuehren(fnfErr, Str255(ziel.name), modus);
            return false;
        }
        SInt16 datei = 0;
        if (!Anlegen(palspec, modus, datei)) return false;
        {
            Textausgabe t(datei, modus);
            const SInt32 anzahl = 1 << tiefe;
            // Palettelesen expects this count line exactly when the header setting is on, so both
            // must follow the same setting.
            if (mitkopf) t.Zahl(anzahl, true);
            const RGBColor* palette = bild ? bild->Bildpalette : nullptr;
            PixMapHandle pm = GetGWorldPixMap(quelle);
            CTabHandle ct = pm && *pm ? (*pm)->pmTable : nullptr;
            for (SInt32 i = 0; i < anzahl; ++i) {
                RGBColor c{};
                // The palette of the image record wins over the colour table of the pixel map; an
                // index that neither covers is written as black.
                if (palette)
                    c = palette[i];
                else if (ct && *ct && i <= (*ct)->ctSize)
                    c = (*ct)->ctTable[i].rgb;
                t.Zahl(c.red >> 8, false), t.Zahl(c.green >> 8, false), t.Zahl(c.blue >> 8, true);
            }
            // The palette file is emptied and closed inside this block because `datei` is reused
            // for the pixel file and the block's output buffer must be gone by then.
            if (!pv::raster::Dateiabschliessen(datei, t.aus().Leeren(), palspec, modus)) return false;
        }
        if (!Anlegen(ziel, modus, datei)) return false;
        Textausgabe t(datei, modus);
        if (mitkopf) t.Zahl(breite, false), t.Zahl(hoehe, true);
        for (SInt32 y = 0; y < hoehe && t.aus().ok() && !stopp; ++y) {
            const UInt8* z = Zeilenanfang(quelle, y);
            for (SInt32 x = 0; x < breite; ++x) t.Zahl(tiefe == 8 ? z[x] : Indexwert(z, x, tiefe), x + 1 == breite);
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(100 * (SInt64(y) + 1) / hoehe), true, stopp);
        }
        // The buffer is emptied even after a stop, and the stop then makes the result false.
        return pv::raster::Dateiabschliessen(datei, t.aus().Leeren() && !stopp, ziel, modus) && !stopp;
    }
    // Deeper images: one file per colour channel.
    static constexpr SInt32 kAnteil[3] = {0, 33, 67};
    for (int k = 0; k < 3 && !stopp; ++k) {
        FSSpec spec{};
        if (!Begleitspec(benannt, Textendung(p, k), spec)) {
            Systemalrtausfuehren(fnfErr, Str255(ziel.name), modus);
            return false;
        }
        SInt16 datei = 0;
        if (!Anlegen(spec, modus, datei)) return false;
        Textausgabe t(datei, modus);
        if (mitkopf) t.Zahl(breite, false), t.Zahl(hoehe, true);
        for (SInt32 y = 0; y < hoehe && t.aus().ok() && !stopp; ++y) {
            const UInt8* z = Zeilenanfang(quelle, y);
            for (SInt32 x = 0; x < breite; ++x) t.Zahl(Kanalwert(z, x, tiefe, k), x + 1 == breite);
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(kAnteil[k] + 33 * (SInt64(y) + 1) / hoehe), true, stopp);
        }
        if (!pv::raster::Dateiabschliessen(datei, t.aus().Leeren() && !stopp, spec, modus)) return false;
    }
    if (stopp) return false;
    // The chosen file holds the size (its header line), which reading the
    // channel files back takes from it.
    SInt16 datei = 0;
    // Created last, so this file is not begun when a channel file failed or the user stopped.
    if (!Anlegen(ziel, modus, datei)) return false;
    Textausgabe t(datei, modus);
    if (mitkopf) t.Zahl(breite, false), t.Zahl(hoehe, true);
    return pv::raster::Dateiabschliessen(datei, t.aus().Leeren(), ziel, modus);
}

// The unit uses no other unit and keeps no state: nothing to prepare.
void Imagelab_init() {}
