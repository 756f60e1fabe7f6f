// Raw video frames without a header: 8- and 10-bit Y'CbCr 4:2:2 in three
// byte orders and 8-bit NV12, the kind named by the extension, the size by
// the file's length (or dialog 4036); and the writer of 720-pixel-wide 8-bit
// 4:2:2 frames in field order.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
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
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kStryuvlesen = 803;
constexpr SInt16 kStryuvformat = 804;
constexpr SInt16 kStryuvschreiben = 805;
constexpr OSType kYuvcodetyp = FourCC(".YUV");
constexpr SInt16 kYuvMeldungnichtlesbar = 1922;  // list 400: "The file # cannot be read: #"
constexpr OSType kYuvcreator = FourCC("PXVN");

// The three 4:2:2 kinds take the same four bytes for two pixels and differ only in byte and row
// order: `felder` has the bytes of `uyvy` but stores its rows field by field.
enum class Art { felder, yuyv, uyvy, nv12 };

// `laenge` is the file's length in bytes, the search key; `anfang` is the offset of the first
// sample byte. The 10-bit entries follow from 2.5 bytes a pixel: 720 * 486 * 2.5 = 874800.
struct Groesse {
    SInt32 laenge, breite, hoehe, bits, anfang;
};
constexpr Groesse kGroessen[] = {
    {614400, 640, 480, 8, 0},   {699840, 720, 486, 8, 0},   {753664, 800, 600, 8, 0},  {829440, 720, 576, 8, 0},
    {829442, 720, 576, 8, 1},   {874800, 720, 486, 10, 0},  {1036800, 720, 576, 10, 0},
};

// Dialog 4036: the frame's width, the height it gives, keep for the batch.
constexpr SInt16 kGroessendialog = 4036;
constexpr DialogItemIndex kYuvok = 1, kYuvabbrechen = 2, kBreitefeld = 4, kHoehefeld = 6, kYuvbehalten = 7;
constexpr SInt32 kGroessenplatz = 200;

// Clamping comes before the cast because converting a double outside 0 to 255 to UInt8 is
// undefined. 254.6 gives 255, -3.2 gives 0.
UInt8 Begrenzt(double v) { return UInt8(std::clamp(std::round(v), 0.0, 255.0)); }

// One pixel from Y, Cb, Cr (BT.709 with "open yuv conversion", else BT.601).
void Pixel(UInt8* p, SInt32 y, SInt32 cb, SInt32 cr, bool hd) {
    // Luma runs from 16 to 235 and is stretched to the full range: (235 - 16) * 1.164383562 = 255.
    // Chroma is centred on 128, so cb = cr = 128 leaves r, g and b equal to `yy`, a pure grey.
    const double yy = (y - 16) * 1.164383562, pb = cb - 128, pr = cr - 128;
    double r, g, b;
    if (hd) {
        r = yy + 1.792741071 * pr;
        g = yy - 0.2132486143 * pb - 0.5329093286 * pr;
        b = yy + 2.112401786 * pb;
    } else {
        r = yy + 1.596026786 * pr;
        g = yy - 0.3917622901 * pb - 0.8129676472 * pr;
        b = yy + 2.017232143 * pb;
    }
    p[0] = 0;
    p[1] = Begrenzt(r);
    p[2] = Begrenzt(g);
    p[3] = Begrenzt(b);
}

// The width typed: at least 1, at most 2^24.
SInt32 Zahlholen(DialogRef dialog, DialogItemIndex item) {
    // The lower bound matters to Dialoghoehe, which divides by this value: an empty or zero entry
    // must not reach it as 0.
    return std::clamp<SInt32>(Integerholen(dialog, item), 1, 1 << 24);
}

// 4:2:2 needs 2 bytes a pixel, NV12 needs 1.5. For 720 wide, 829440 bytes give 1152 / 2 = 576
// rows; as NV12, 622080 bytes give 864 / 3 * 2 = 576. Dividing by 3 first keeps the NV12 height
// even. A width too large for the length gives 0, which Yuvauspacken refuses.
SInt32 Dialoghoehe(SInt32 laenge, SInt32 breite, Art art) {
    return art == Art::nv12 ? (laenge / breite) / 3 * 2 : (laenge / breite) / 2;
}

bool Groessendialog(SInt32 laenge, Art art, Ladeoptionen* wahl, SInt32& breite, SInt32& hoehe) {
    // Takes the dialog's position when there is no global position record, so that the reference
    // below can bind in either case.
    static thread_local SInt32 ohneplatz = 0;
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kGroessenplatz] : ohneplatz;
    DialogRef dialog = ModalZeichnen(kGroessendialog, position);
    if (!dialog) return false;
    // Without load options there is nowhere to keep the size, so the box is not offered.
    if (!wahl) HideDialogItem(dialog, kYuvbehalten);
    SetDialogItemTextUtf8(dialog, kBreitefeld, std::to_string(std::max(pv::prefs::Settings().Openyuvwidth, 1)));
    SelectDialogItemText(dialog, kBreitefeld, 0, 32767);
    DialogItemIndex item = 0;
    SInt32 w = 1, h = 0;
    for (;;) {
        // Each event comes back here, so the height shown follows the width as it is typed.
        w = std::max(Zahlholen(dialog, kBreitefeld), 1);
        h = Dialoghoehe(laenge, w, art);
        SetDialogItemTextUtf8(dialog, kHoehefeld, std::to_string(h));
        Modalwartenauftastenormal(dialog, item);
        if (item == kYuvok || item == kYuvabbrechen) break;
        if (item == kYuvbehalten) Checkbox(dialog, kYuvbehalten);
    }
    if (item == kYuvok) {
        // The width is read again because the loop read it before waiting for the event that ended
        // it.
        w = std::max(Zahlholen(dialog, kBreitefeld), 1);
        h = Dialoghoehe(laenge, w, art);
        breite = w;
        hoehe = h;
        // Only a confirmed dialog stores the size. Yuvauspacken then takes both numbers as they
        // stand for later files with the same options, without working out the height from their
        // own length.
        if (wahl && Controlstatusholen(dialog, kYuvbehalten)) {
            wahl->Yuvgroessefest = 1;
            wahl->Yuvbreite = w;
            wahl->Yuvhoehe = h;
        }
    }
    // Reached on OK and on cancel alike; after a cancel `breite` and `hoehe` are unchanged.
    ModalLoeschen(dialog, position);
    return item == kYuvok;
}

// The 10-bit stream: values of 10 bits, most significant bit first.
struct Bitleser {
    // The bytes stay the caller's; `laenge` counts bytes while `bit` counts bits, which is why it
    // needs 64 bits.
    const UInt8* d;
    SInt64 laenge;
    SInt64 bit = 0;
    // The bytes 0x80 0x40 give 1000000001 in binary, 513, and the next call goes on at bit 10.
    // Bits past the end read as 0, so a short file yields zeros instead of a read beyond the
    // buffer.
    SInt32 zehn() {
        SInt32 v = 0;
        for (int i = 0; i < 10; ++i, ++bit) {
            const SInt64 byte = bit >> 3;
            const SInt32 b = byte < laenge ? (d[byte] >> (7 - (bit & 7))) & 1 : 0;
            v = (v << 1) | b;
        }
        return v;
    }
};

}  // namespace

// `abgebrochen` is set when the user stopped or an alert was already shown, and is otherwise left
// alone, so the caller must clear it first. A plain false comes without a message from this
// function.
Boolean Yuvauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, const Str255& dateiname,
                     Prozentdialogrec* prozent, bool& abgebrochen, Ladeoptionen* optionen) {
    if (!bild || !puffer || laenge <= 0) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    Art art;
    if (endung == "YUV") art = Art::felder;
    else if (endung == "YUVS") art = Art::yuyv;
    else if (endung == "2VUY") art = Art::uyvy;
    else if (endung == "NV12") art = Art::nv12;
    else return false;

    SInt32 breite = 0, hoehe = 0, bits = 8, anfang = 0;
    bool bekannt = false;
    // The lengths in the table are all different, so at most one entry matches and the loop needs
    // no break.
    for (const Groesse& g : kGroessen)
        if (g.laenge == laenge) {
            breite = g.breite, hoehe = g.hoehe, bits = g.bits, anfang = g.anfang;
            bekannt = true;
        }
    // Nobody to ask (the command line, a script): a size of the table
    // stands as it is even where the size is to be asked; an unknown size
    // is refused there, while a batch with a person at the keyboard asks.
    const bool niemand = G_scriptaktiv || pv::ui::ModalAnswersAtOnce();
    if (!bekannt || (pv::prefs::Settings().Openyuvask && !niemand)) {
        // The kept size and the dialog describe 8-bit data from byte 0, since Dialoghoehe reckons
        // with 8-bit sizes. A depth or offset taken from the table must therefore be dropped here.
        bits = 8;
        anfang = 0;
        if (optionen && optionen->Yuvgroessefest) {
            breite = optionen->Yuvbreite;
            hoehe = optionen->Yuvhoehe;
        } else if (modus == 3 || modus == 4) {
            return false;
        } else if (G_scriptaktiv || (modus != 0 && niemand)) {
            // The frame's size is not guessed.
            ALRTOK(kYuvMeldungnichtlesbar, dateiname,
                   Str255("its length (" + std::to_string(laenge) +
                          " bytes) is that of no known frame size, and a raw YUV file says its width nowhere else; "
                          "open it in the window to give the width"),
                   modus);
            abgebrochen = true;
            return false;
        } else if (!Groessendialog(laenge, art, optionen, breite, hoehe)) {
            abgebrochen = true;
            return false;
        }
    }
    // Catches a typed width that leaves no full row: 1000 bytes at width 600 give 1000 / 600 / 2 =
    // 0 rows.
    if (breite < 1 || hoehe < 1) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    if (!Bildpuffermachen(bild, breite, hoehe, 32, modus)) return false;
    const bool hd = pv::prefs::Settings().Openyuvconversion != 0;
    GWorldPtr gw = bild->Bildgworld;
    bool stop = false;
    {
        // The lock lasts to the end of this block, so it is gone before Bildpufferfreigeben may
        // release the buffer below.
        pv::bridges::GWorldLock sperre(gw);
        Zaehler_starten(bild);
        Infotitelausgebennr(prozent, kStryuvlesen);
        Prozentbalkenzeichnen(prozent, false);
        // Two pixels share one Cb and Cr, so an odd width is rounded up: 721 pixels make 361
        // groups, 1444 bytes a row.
        const SInt64 gruppen = (SInt64(breite) + 1) / 2;
        // One reader runs through the whole frame. The 10-bit rows have no computed offsets, so
        // they must be read in order with exactly four values a group.
        Bitleser zehner{d, laenge};
        // Offsets outside the file read as 0, so a size larger than the data cannot run past the
        // buffer.
        auto byte = [&](SInt64 o) -> SInt32 { return o >= 0 && o < laenge ? d[o] : 0; };
        for (SInt32 i = 0; i < hoehe && !stop; ++i) {
            SInt32 zielzeile = i;
            if (art == Art::felder)
                zielzeile = std::min(i < hoehe / 2 ? 2 * i : 2 * (i - hoehe / 2) + 1, hoehe - 1);
            UInt8* z = Zeilenanfang(gw, zielzeile);
            for (SInt64 g = 0; g < gruppen; ++g) {
                const SInt64 x = 2 * g;
                SInt32 y0, y1, cb, cr;
                if (bits == 10) {
                    // The commas fix the reading order Cb, Y, Cr, Y. Dividing by 4 brings 10 bits
                    // down to 8: 1023 becomes 255, 64 becomes 16.
                    cb = zehner.zehn() / 4, y0 = zehner.zehn() / 4, cr = zehner.zehn() / 4, y1 = zehner.zehn() / 4;
                } else if (art == Art::nv12) {
                    const SInt64 l = SInt64(breite) * i + x;
                    // At an odd width the second sample of the last pair would already belong to
                    // the next row.
                    y0 = byte(l), y1 = x + 1 < breite ? byte(l + 1) : 0;
                    // The chroma plane follows `hoehe` luma rows and serves two picture rows with
                    // each of its own. At 640 by 480, row 3 and x = 4 lead to 640 * (1 + 480) + 4
                    // = 307844.
                    const SInt64 c = SInt64(breite) * (i / 2 + hoehe) + x;
                    cb = byte(c), cr = byte(c + 1);
                } else {
                    const SInt64 o = anfang + (SInt64(i) * gruppen + g) * 4;
                    if (art == Art::yuyv)
                        y0 = byte(o), cb = byte(o + 1), y1 = byte(o + 2), cr = byte(o + 3);
                    else
                        cb = byte(o), y0 = byte(o + 1), cr = byte(o + 2), y1 = byte(o + 3);
                }
                Pixel(z + 4 * x, y0, cb, cr, hd);
                // The last group of an odd width has no room for a second pixel in the line.
                if (x + 1 < breite) Pixel(z + 4 * (x + 1), y1, cb, cr, hd);
            }
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(i) * 100 / hoehe), true, stop);
        }
        Zaehler_stoppen(bild);
    }
    Stringholen(kStryuvformat, bild->Formatname);
    bild->Formatcode = kYuvcodetyp;
    if (stop) {
        Bildpufferfreigeben(bild);
        abgebrochen = true;
        return false;
    }
    return true;
}

// Writes Cb, Y, Cr, Y with the even lines first, the layout Yuvauspacken reads for the extension
// YUV. The lengths, 699840 or 829440 bytes, are both in its table, so the size is recognised
// again.
bool Yuveinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1) return false;
    const SInt32 fb = 720, fh = pv::prefs::Settings().Openyuvformat == 1 ? 486 : 576;
    GWorldPtr rahmen = nullptr;
    if (PrvNewGWorld(&rahmen, fb, fh, 32, nullptr) != noErr || !rahmen) {
        PrvDisposeGWorld(&rahmen);
        return false;
    }
    PrvEraseWhiteGWorld(rahmen);
    // Rect holds 16-bit coordinates, so sides beyond 32767 are cut there.
    Rect quellrect{0, 0, SInt16(std::min(hoehe, 32767)), SInt16(std::min(breite, 32767))};
    Rect zielrect = quellrect;
    AinBZentrierenMitScale(zielrect, Rect{0, 0, SInt16(fh), SInt16(fb)});
    Prvcopybitsgworldtogworld(quelle, rahmen, quellrect, zielrect, ditherCopy, nullptr);

    Infotitelausgebennr(prozent, kStryuvschreiben);
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, kYuvcreator, kYuvcodetyp, datei, false, modus)) {
        PrvDisposeGWorld(&rahmen);
        return false;
    }
    std::vector<UInt8> zeile(std::size_t(fb) * 2);
    bool ok = true;
    {
        pv::bridges::GWorldLock sperre(rahmen);
        for (SInt32 i = 0; ok && i < fh; ++i) {
            // The inverse of the reader's field order; both heights are even, so no row falls
            // outside.
            const SInt32 y = i < fh / 2 ? 2 * i : 2 * (i - fh / 2) + 1;
            const UInt8* q = Zeilenanfang(rahmen, y);
            // The running sums start afresh in each row, so no rounding rest or chroma passes from
            // one row to the next.
            SInt32 ya = 0, yb = 0, cb = 0, cr = 0, vorcb = 0, vorcr = 0;
            for (SInt32 x = 0; x < fb; x += 2) {
                const SInt32 ra = q[4 * x + 1], ga = q[4 * x + 2], ba = q[4 * x + 3];
                const SInt32 rb = q[4 * x + 5], gb = q[4 * x + 6], bb = q[4 * x + 7];
                // Weights are scaled by 65536. White gives 56284 * 255 = 14352420, whose upper
                // part is 219, and 16 is added on output to make 235. The low 16 bits are carried
                // to the next pair, so rounding losses even out along the row.
                ya = 16829 * ra + 33039 * ga + 6416 * ba + (ya & 0xFFFF);
                yb = 16829 * rb + 33039 * gb + 6416 * bb + (yb & 0xFFFF);
                const SInt32 bcb = -2426 * rb - 4765 * gb + 7191 * bb, bcr = 7193 * rb - 6023 * gb - 1170 * bb;
                // Chroma is a 1-2-1 mix centred on the first pixel of the pair: that pixel in full
                // weight, its right and left neighbours at half. At the left edge the missing
                // neighbour counts as 0, neutral. Each set of weights sums to 0, so grey gives
                // 128.
                cb = (-4853 * ra - 9530 * ga + 14383 * ba) + bcb + vorcb + (cb & 0xFFFF);
                cr = (14386 * ra - 12046 * ga - 2340 * ba) + bcr + vorcr + (cr & 0xFFFF);
                vorcb = bcb, vorcr = bcr;
                UInt8* z = zeile.data() + 2 * x;
                z[0] = UInt8((cb >> 16) + 128), z[1] = UInt8((ya >> 16) + 16), z[2] = UInt8((cr >> 16) + 128),
                z[3] = UInt8((yb >> 16) + 16);
            }
            ok = Blockschreiben(datei, SInt32(zeile.size()), zeile.data(), modus);
        }
    }
    PrvDisposeGWorld(&rahmen);
    // A write counts as good only when closing succeeds too; a failed block leaves the file to
    // AbandonFile instead.
    if (ok) return Dateischliessen(datei) == noErr;
    pv::io::AbandonFile(datei);
    return false;
}
