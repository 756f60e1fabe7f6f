// The portable bitmap, greymap and pixmap writer (save codes 19 to 21).
//
// The source is first copied into a working buffer of the kind's depth
// (1-bit black and white, 8-bit grey with white at index 0, 32-bit colour),
// which converts its colours. Lines end with a single line feed; the image
// comment becomes "#" lines when the save settings' comment switch is on
// (every line break of the comment, CR, LF or CR LF, starts a new "#"
// line, so no comment text can leave the header).
#include <algorithm>
#include <cstring>
#include <string>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster1/UnixFormats.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Prvgrafik.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"

namespace {

// Saves a picture in one of six portable map kinds: art (0 bitmap, 1 grey, 2 colour) and the
// binary setting together pick the magic digit. The order is fixed: check the arguments, convert
// the source into a private GWorld, create the file, write header and rows, then free the GWorld
// and close the file. The file is created only once the working buffer exists, so a lack of memory
// creates no file. Rows are read from that copy alone, so the source is locked only while it is
// copied.
constexpr SInt16 kStrpnmschreiben = 334;  // progress title
constexpr OSType kPnmdateityp = FourCC(".PPM");
constexpr OSType kPnmcreator = FourCC("PXVN");

// The "#" lines of the comment switch.
std::string Pnmkommentarzeilen(const Bildrec* bild) {
    // A missing or empty comment still yields one line, "#.". The null test comes first, before
    // the handle's size is asked for.
    if (!bild->Kommentarhdl || GetHandleSize(bild->Kommentarhdl) <= 0) return "#.\n";
    const char* k = *bild->Kommentarhdl;
    const std::size_t n = std::size_t(GetHandleSize(bild->Kommentarhdl));
    std::string aus = "#";
    for (std::size_t i = 0; i < n; ++i) {
        const char c = k[i];
        if (c == 13 || c == 10) {
            // CR LF counts as one break, so its LF is skipped. A new "#" is added only when text
            // follows: "a" CR LF "b" gives "#a" and "#b", but "a" CR gives just "#a".
            if (c == 13 && i + 1 < n && k[i + 1] == 10) ++i;
            aus += '\n';
            if (i + 1 < n) aus += '#';
        } else {
            aus += c;
        }
    }
    // Without a closing line feed, the width and height written next would become part of the
    // comment.
    if (aus.back() != '\n') aus += '\n';
    return aus;
}

// Right-aligns wert in three characters, padded with blanks: 7 becomes two blanks and "7". The
// hundreds are a single digit, so wert must stay below 1000; the callers pass 0 to 255.
void Dreistellig(std::string& zeile, unsigned wert) {
    char text[4] = {' ', ' ', ' ', 0};
    text[2] = char('0' + wert % 10);
    if (wert >= 10) text[1] = char('0' + wert / 10 % 10);
    if (wert >= 100) text[0] = char('0' + wert / 100);
    zeile.append(text, 3);
}

}  // namespace

Boolean Pbmpgmppmeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                           SInt32 modus, SInt32 art, Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1 || art < 0 || art > 2) return false;
    Infotitelausgebennr(prozent, kStrpnmschreiben);
    const SInt16 tiefe = art == 0 ? 1 : (art == 1 ? 8 : 32);
    CTabHandle tabelle = art == 0 ? GetCTable(1) : (art == 1 ? GetCTable(40) : nullptr);
    GWorldPtr arbeit = nullptr;
    const SInt32 err = PrvNewGWorld(&arbeit, breite, hoehe, tiefe, tabelle);
    // Released before the error check, so that the failure path needs no clean-up of its own.
    if (tabelle) DisposeCTable(tabelle);
    if (err != 0 || !arbeit) {
        Systemalrtausfuehren(SInt16(err != 0 ? err : memFullErr), Str255(ziel.name), modus);
        return false;
    }
    PrvLockGWorld(arbeit);
    {
        pv::bridges::GWorldLock sperre(quelle);
        Rect r{};
        SetRect(&r, 0, 0, short(std::min<SInt32>(breite, 32000)), short(std::min<SInt32>(hoehe, 32000)));
        Rect qr{}, zr{};
        PrvGetGWorldBounds(quelle, &qr);
        PrvGetGWorldBounds(arbeit, &zr);
        // The source rectangle gets the size of the picture, counted from its own top left, so
        // that the copy does not scale.
        qr.right = short(qr.left + breite);
        qr.bottom = short(qr.top + hoehe);
        GWorldRetten();
        PrvSetGWorld(arbeit);
        Prvcopybitsgworldtogworld(quelle, arbeit, qr, zr, srcCopy, nullptr);
        GWorldRestaurieren();
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, kPnmcreator, kPnmdateityp, datei, false, modus)) {
        PrvDisposeGWorld(&arbeit);
        return false;
    }
    const Speichereinstellungen& einstellungen = *G_saveprefsptr;
    const bool binaer = Speicherwort(einstellungen, kSpPnmmethode) == 1;
    const bool kommentar = Speicherwort(einstellungen, kSpPnmflag) != 0;

    pv::raster::Schreibpuffer aus(datei, modus);
    std::string kopf = "P";
    // Plain kinds are P1 to P3 and binary ones P4 to P6: binary colour gives '1' + 2 + 3 = '6'.
    kopf += char('1' + art + (binaer ? 3 : 0));
    kopf += '\n';
    if (kommentar) kopf += Pnmkommentarzeilen(bild);
    kopf += std::to_string(breite) + " " + std::to_string(hoehe) + "\n";
    if (art != 0) kopf += "255\n";
    aus.Text(kopf);

    bool stopp = false;
    std::string zeile;
    std::vector<UInt8> bytes;
    const std::size_t pbmbytes = std::size_t((SInt64(breite) + 7) / 8);
    for (SInt32 y = 0; y < hoehe && aus.ok() && !stopp; ++y) {
        const UInt8* q = Zeilenanfang(arbeit, y);
        if (binaer) {
            if (art == 0) {
                // The last byte goes out separately to clear its padding bits: a width of 10 takes
                // 2 bytes, rest is 2 and the mask is 0xC0.
                aus.Bytes(q, pbmbytes - 1);
                const SInt32 rest = breite & 7;
                aus.Byte(UInt8(q[pbmbytes - 1] & (rest ? UInt8(0xFF00 >> rest) : 0xFF)));
            } else if (art == 1) {
                bytes.resize(std::size_t(breite));
                // The working buffer has white at index 0, the file has white at 255.
                for (SInt32 x = 0; x < breite; ++x) bytes[std::size_t(x)] = UInt8(255 - q[x]);
                aus.Bytes(bytes.data(), bytes.size());
            } else {
                bytes.resize(std::size_t(breite) * 3);
                // Each pixel is four bytes; the first is not a colour and is left out.
                for (SInt32 x = 0; x < breite; ++x) std::memcpy(&bytes[std::size_t(x) * 3], q + std::size_t(x) * 4 + 1, 3);
                aus.Bytes(bytes.data(), bytes.size());
            }
        } else {
            zeile.clear();
            for (SInt32 x = 0; x < breite; ++x) {
                if (art == 0) {
                    if (x) zeile += ' ';
                    zeile += (q[x >> 3] & (0x80 >> (x & 7))) ? '1' : '0';
                } else if (art == 1) {
                    if (x) zeile += ' ';
                    Dreistellig(zeile, 255u - q[x]);
                } else {
                    for (int k = 1; k <= 3; ++k) {
                        if (x || k > 1) zeile += ' ';
                        Dreistellig(zeile, q[std::size_t(x) * 4 + std::size_t(k)]);
                    }
                }
            }
            zeile += '\n';
            aus.Text(zeile);
        }
        if (!(binaer && art == 0)) stopp = pv::raster::Zeilefertig(prozent, y, hoehe);
    }
    // Leeren comes first in the condition, so it runs even after a stop; a stop still counts as
    // not written.
    const bool geschrieben = aus.Leeren() && !stopp;
    PrvUnlockGWorld(arbeit);
    PrvDisposeGWorld(&arbeit);
    return pv::raster::Dateiabschliessen(datei, geschrieben, ziel, modus);
}
