// The Windows icon, cursor and favicon writers.
#include "formats/raster2/IconWriters.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/UnixWriters.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/UpperCalls.h"
#include "records/Bildrec.h"

namespace {

// Writes a single-entry icon or cursor file by hand: directory, bitmap header, palette, picture
// rows and AND mask, in that order. The favicon path does no file work of its own; it shrinks or
// enlarges the picture into a 16 x 16 world with an 8-bit mask and hands both to the icon writer.
// Sizes are computed before the file is created, because the directory in front states the length
// of everything behind it. Picture and mask rows are produced in two passes that must use the same
// test for transparency, so that colours and mask bits agree.
constexpr SInt16 kStricoschreiben = 548;   // progress title
constexpr SInt16 kMeldungicogross = 54;    // list 400: too large for an icon
constexpr SInt16 kMeldungcurgross = 137;   // ... for a cursor
constexpr SInt16 kHinweisicogroesse = 52;  // list 401: an unusual icon size
constexpr SInt32 kIcomaxseite = 256;
constexpr SInt32 kFaviconseite = 16;

bool Iconueblich(SInt32 s) { return s == 16 || s == 24 || s == 32 || s == 48 || s == 64 || s == 128 || s == 256 || s == 8; }

// Whether pixel x of mask row m is transparent: a 1-bit mask has its opaque
// pixels set, an 8-bit one (an alpha channel) is transparent from 128 on.
bool Icotransparent(const UInt8* m, SInt32 maskentiefe, SInt32 x) {
    // Without a mask no pixel is transparent through it; a transparent palette index is tested
    // separately by the callers.
    if (!m) return false;
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 5.
    if (maskentiefe == 1) return ((m[x >> 3] >> (7 - (x & 7))) & 1) == 0;
    return m[x] >= 128;
}

}  // namespace

bool Icoeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, GWorldPtr maske,
                  SInt16 art, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !quelle) return false;
    const Str255 name(ziel.name);
    if (breite < 1 || hoehe < 1 || breite > kIcomaxseite || hoehe > kIcomaxseite) {
        ALRTOK(art == 0 ? kMeldungicogross : kMeldungcurgross, name, Str255(), modus);
        return false;
    }
    SInt32 tiefe = PrvGetPixelDepth(quelle);
    // Owned here and set only when the source had to be converted. Each return after the
    // conversion has to dispose of it, while the caller's own world is left alone.
    GWorldPtr kopie = nullptr;
    // Depths an icon cannot hold (2 and 16 bits) are written as direct colour.
    if (tiefe != 1 && tiefe != 4 && tiefe != 8 && tiefe != 32) {
        kopie = pv::rasterout::Kopie32bit(quelle, breite, hoehe, bild->Bildpalette, modus);
        if (!kopie) return false;
        quelle = kopie;
        tiefe = 32;
    }
    if (!Iconueblich(breite) && !Iconueblich(hoehe)) pv::services::Notealrtausfuehren(kHinweisicogroesse, name, modus);

    SInt32 maskentiefe = 0;
    if (maske) {
        SInt32 mb = 0, mh = 0;
        PrvGetGWorldSize(maske, &mb, &mh);
        maskentiefe = PrvGetPixelDepth(maske);
        // A mask of another depth or smaller than the picture is dropped as a whole, since the
        // loops below read it at each picture position. Dropping it here also lets the transparent
        // palette index apply.
        if ((maskentiefe != 1 && maskentiefe != 8) || mb < breite || mh < hoehe) maske = nullptr, maskentiefe = 0;
    }
    // An indexed image without alpha channel keeps its transparent colour.
    const SInt32 transparenz = !maske && tiefe <= 8 && bild->Transparenzaktiv ? bild->Transparenzindex : -1;
    // Only direct colour with an 8-bit mask gets an alpha byte. With a 1-bit mask or none, 24 bits
    // are enough, and the AND mask alone carries the transparency.
    const bool alpha8 = tiefe == 32 && maskentiefe == 8;
    const SInt32 bits = tiefe <= 8 ? tiefe : (alpha8 ? 32 : 24);
    // Both sides are rounded up to a multiple of 8, so 20 x 20 becomes 24 x 24. The limit of 256
    // is itself such a multiple, so rounding cannot exceed it.
    const SInt32 W = (breite + 7) / 8 * 8, H = (hoehe + 7) / 8 * 8;
    // Rows are padded to 4 bytes: W = 24 at 24 bits gives (576 + 31) / 32 * 4 = 72 bytes, and its
    // mask row 4.
    const SInt32 xorzeile = (W * bits + 31) / 32 * 4, andzeile = (W + 31) / 32 * 4;
    const SInt32 farben = tiefe <= 8 ? SInt32(1) << tiefe : 0;
    // Header, palette, picture and mask. A 32 x 32 entry of 8 bits has 40 + 1024 + (32 + 4) * 32 =
    // 2216 bytes. This must match what is written below byte for byte.
    const UInt32 eintraggroesse = UInt32(40 + 4 * farben + (xorzeile + andzeile) * H);

    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC(art == 0 ? "ICO " : "CUR "), datei, false, modus)) {
        if (kopie) PrvDisposeGWorld(&kopie);
        return false;
    }
    Infotitelausgebennr(prozent, kStricoschreiben);
    pv::rasterout::Dateiausgabe aus(datei, modus);
    aus.Halbwortle(0);
    aus.Halbwortle(art == 0 ? 1 : 2);
    aus.Halbwortle(1);
    aus.Byte(UInt8(W & 255));  // 256 is stored as 0
    aus.Byte(UInt8(H & 255));
    aus.Byte(UInt8(tiefe == 1 ? 2 : tiefe == 4 ? 16 : 0));
    aus.Byte(0);
    // Icons: planes and bit count; cursors: the hotspot (0, 0).
    aus.Halbwortle(art == 0 ? 1 : 0);
    aus.Halbwortle(art == 0 ? UInt32(bits) : 0);
    aus.Wortle(eintraggroesse);
    // The data starts right behind the 6-byte file header and the one 16-byte directory entry.
    aus.Wortle(22);
    // Bitmap header; the height counts the picture and the mask.
    aus.Wortle(40);
    aus.Wortle(UInt32(W));
    aus.Wortle(UInt32(2 * H));
    aus.Halbwortle(1);
    aus.Halbwortle(UInt32(bits));
    // These 24 bytes complete the 40-byte header. A colours-used count of 0 means the full
    // palette, which is why 1 << tiefe entries follow.
    for (int i = 0; i < 6; ++i) aus.Wortle(0);
    // Pixels under the mask are written as colour 0 (black where the palette
    // has black), as the screen is combined with them.
    UInt8 schwarz = 0;
    for (SInt32 i = 0; i < farben; ++i) {
        const RGBColor& c = bild->Bildpalette[i];
        aus.Byte(UInt8(c.blue >> 8));
        aus.Byte(UInt8(c.green >> 8));
        aus.Byte(UInt8(c.red >> 8));
        aus.Byte(0);
        // Later entries are looked at only while schwarz is 0. If no entry is dark enough, it
        // stays 0 and masked pixels take the first palette colour.
        if (schwarz == 0 && c.red < 256 && c.green < 256 && c.blue < 256) schwarz = UInt8(i);
    }

    {
        // The block ends this lock before kopie, which may be the same world, is disposed of.
        pv::bridges::GWorldLock q(quelle);
        if (maske) PrvLockGWorld(maske);
        std::vector<UInt8> zeile(static_cast<std::size_t>(xorzeile));
        for (SInt32 j = 0; j < H; ++j) {
            // Rows go out bottom-up. The padding rows lie below the picture and therefore come
            // first in the file, left at zero.
            const SInt32 y = H - 1 - j;
            std::fill(zeile.begin(), zeile.end(), 0);
            if (y < hoehe) {
                const UInt8* s = Zeilenanfang(quelle, y);
                const UInt8* m = maske ? Zeilenanfang(maske, y) : nullptr;
                for (SInt32 x = 0; x < breite; ++x) {
                    const bool weg = Icotransparent(m, maskentiefe, x) ||
                                     (transparenz >= 0 && SInt32(pv::rasterout::Indexholen(s, tiefe, x)) == transparenz);
                    if (tiefe <= 8) {
                        const UInt32 v = weg ? schwarz : pv::rasterout::Indexholen(s, tiefe, x);
                        const SInt32 bit = x * tiefe;
                        // Pixels are packed from the high bits down and OR-ed in, so the row must
                        // have been cleared first. At 4 bits, x = 3 gives bit 12: byte 1, shift 0,
                        // the low half.
                        zeile[std::size_t(bit >> 3)] |= UInt8(v << (8 - tiefe - (bit & 7)));
                    } else {
                        UInt8* d = zeile.data() + std::size_t(x) * std::size_t(bits / 8);
                        if (alpha8) {
                            d[0] = s[4 * x + 3], d[1] = s[4 * x + 2], d[2] = s[4 * x + 1];
                            // The mask counts 0 as opaque, the file's alpha byte 255, hence the
                            // inversion. Colours stay in place here even under full transparency.
                            d[3] = UInt8(255 - m[x]);
                        } else if (!weg) {
                            d[0] = s[4 * x + 3], d[1] = s[4 * x + 2], d[2] = s[4 * x + 1];
                        }
                    }
                }
            }
            aus.Bytes(zeile.data(), zeile.size());
            aus.Wennvoll();
        }
        // The AND mask: set bits are transparent, the padding too.
        std::vector<UInt8> und(static_cast<std::size_t>(andzeile));
        for (SInt32 j = 0; j < H; ++j) {
            const SInt32 y = H - 1 - j;
            std::fill(und.begin(), und.end(), 0);
            const UInt8* m = maske && y < hoehe ? Zeilenanfang(maske, y) : nullptr;
            const UInt8* s = y < hoehe ? Zeilenanfang(quelle, y) : nullptr;
            // This loop runs to the padded width, so the order of the tests matters: the size
            // tests come first and keep the null row pointers and the pixels beyond breite from
            // being read.
            for (SInt32 x = 0; x < W; ++x)
                if (y >= hoehe || x >= breite || Icotransparent(m, maskentiefe, x) ||
                    (transparenz >= 0 && SInt32(pv::rasterout::Indexholen(s, tiefe, x)) == transparenz))
                    und[std::size_t(x >> 3)] |= UInt8(0x80 >> (x & 7));
            aus.Bytes(und.data(), und.size());
        }
        if (maske) PrvUnlockGWorld(maske);
    }
    const bool ok = aus.Leeren();
    if (kopie) PrvDisposeGWorld(&kopie);
    return pv::rasterout::Dateiabschliessen(datei, ok);
}

// Works on a 32-bit copy, so the averaging below deals with one pixel format whatever the depth of
// the source.
bool Faviconeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, GWorldPtr maske,
                      SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1) return false;
    GWorldPtr farbe = pv::rasterout::Kopie32bit(quelle, breite, hoehe, bild->Bildpalette, modus);
    if (!farbe) return false;
    GWorldPtr klein = nullptr, kleinmaske = nullptr;
    if (PrvNewGWorld(&klein, kFaviconseite, kFaviconseite, 32, nullptr) != noErr ||
        PrvNewGWorld(&kleinmaske, kFaviconseite, kFaviconseite, 8, nullptr) != noErr) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        PrvDisposeGWorld(&farbe);
        if (klein) PrvDisposeGWorld(&klein);
        return false;
    }
    SInt32 maskentiefe = maske ? PrvGetPixelDepth(maske) : 0;
    // A mask of another depth is ignored; the fitted picture is then opaque.
    if (maskentiefe != 1 && maskentiefe != 8) maske = nullptr;
    // The fitted rectangle, centred.
    const double mass = std::min(double(kFaviconseite) / breite, double(kFaviconseite) / hoehe);
    // At least one pixel is kept on each side; 1000 x 10 would otherwise round to a height of 0,
    // and the divisions by zh below would fail.
    const SInt32 zb = std::max<SInt32>(1, SInt32(breite * mass + 0.5)), zh = std::max<SInt32>(1, SInt32(hoehe * mass + 0.5));
    const SInt32 links = (kFaviconseite - zb) / 2, oben = (kFaviconseite - zh) / 2;
    {
        pv::bridges::GWorldLock a(farbe), b(klein), c(kleinmaske);
        if (maske) PrvLockGWorld(maske);
        for (SInt32 y = 0; y < kFaviconseite; ++y) {
            UInt8* z = Zeilenanfang(klein, y);
            UInt8* m = Zeilenanfang(kleinmaske, y);
            for (SInt32 x = 0; x < kFaviconseite; ++x) {
                // Each pixel starts white and fully transparent; those outside the fitted
                // rectangle stay that way.
                z[4 * x] = 0, z[4 * x + 1] = z[4 * x + 2] = z[4 * x + 3] = 255;
                m[x] = 255;
                if (x < links || x >= links + zb || y < oben || y >= oben + zh) continue;
                // The mean of the source pixels this pixel covers.
                const SInt32 x0 = (x - links) * breite / zb, x1 = std::max(x0 + 1, (x - links + 1) * breite / zb);
                // The span holds at least one source row even when enlarging, so n is never 0 in
                // the divisions below.
                const SInt32 y0 = (y - oben) * hoehe / zh, y1 = std::max(y0 + 1, (y - oben + 1) * hoehe / zh);
                UInt64 summe[4] = {0, 0, 0, 0}, n = 0;
                for (SInt32 sy = y0; sy < y1; ++sy) {
                    const UInt8* s = Zeilenanfang(farbe, sy);
                    const UInt8* sm = maske ? Zeilenanfang(maske, sy) : nullptr;
                    for (SInt32 sx = x0; sx < x1; ++sx, ++n) {
                        for (int k = 1; k < 4; ++k) summe[k] += s[4 * sx + k];
                        // Brings both kinds of mask to the 8-bit sense, 0 opaque and 255
                        // transparent, before averaging.
                        summe[0] += !sm ? 0 : maskentiefe == 8 ? sm[sx] : (((sm[sx >> 3] >> (7 - (sx & 7))) & 1) ? 0 : 255);
                    }
                }
                for (int k = 1; k < 4; ++k) z[4 * x + k] = UInt8((summe[k] + n / 2) / n);
                // Rounded mean: two opaque and two transparent pixels give (510 + 2) / 4 = 128,
                // which the icon writer's AND mask already counts as transparent.
                m[x] = UInt8((summe[0] + n / 2) / n);
            }
        }
        if (maske) PrvUnlockGWorld(maske);
    }
    // The 32-bit world with its 8-bit mask selects the alpha form, an entry of 40 + (64 + 4) * 16
    // = 1128 bytes.
    const bool ok = Icoeinpacken(bild, klein, kFaviconseite, kFaviconseite, ziel, kleinmaske, 0, modus, prozent);
    PrvDisposeGWorld(&klein);
    PrvDisposeGWorld(&kleinmaske);
    PrvDisposeGWorld(&farbe);
    return ok;
}
