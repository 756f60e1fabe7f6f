// The Windows icon and cursor reader.
//
// File (little-endian): reserved 0, type (1 icon, 2 cursor), entry count,
// then one 16-byte directory entry per picture: width, height (0 means 256),
// colour count (0 and 255 mean 256), reserved, planes or hotspot x, bit count
// or hotspot y, size and offset of the entry's data. The data is a bitmap
// header, the palette of indexed pictures, the XOR picture (rows bottom-up,
// padded to 4 bytes) and the AND mask (1 bit a pixel, set = transparent,
// rows padded to 4 bytes). The header's height counts picture and mask.
//
// One entry is read: the page asked for, or with "open ico best by default"
// the one with the most colours and then the largest size. Transparency
// becomes the image's 8-bit alpha channel: from the alpha bytes of a 32-bit
// entry that has any, else from the AND mask. Entries stored as PNG data (the
// large pictures of newer icons) are read by the PNG reader.

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStricolesen = 287;    // progress title
constexpr SInt16 kStriconame = 288;     // "Windows Icon"
constexpr SInt16 kStrcursorname = 752;  // "Windows Cursor"
constexpr SInt32 kIcoverzeichnis = 6;
constexpr SInt32 kIcoeintrag = 16;
constexpr UInt32 kIcokopfmax = 2048;

struct Icoeintrag {
    SInt32 breite = 0, hoehe = 0, farben = 0;
    UInt32 groesse = 0, offset = 0;
};

Icoeintrag Icoeintraglesen(pv::bytes::ByteReader& r, SInt32 i) {
    Icoeintrag e;
    r.seek(std::size_t(kIcoverzeichnis + kIcoeintrag * i));
    e.breite = r.u8();
    e.hoehe = r.u8();
    e.farben = r.u8();
    if (e.farben == 0 || e.farben == 255) e.farben = 256;
    r.skip(5);
    e.groesse = r.u32le();
    e.offset = r.u32le();
    return e;
}

constexpr UInt8 kIcopng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool Icopngeintrag(std::span<const UInt8> daten, UInt32 offset) {
    return UInt64(offset) + sizeof kIcopng <= daten.size() &&
           std::memcmp(daten.data() + offset, kIcopng, sizeof kIcopng) == 0;
}

// The bit count in the entry's header, 0 when it lies beyond the data; a
// PNG entry counts as direct colour.
UInt32 Icobitanzahl(const pv::bytes::ByteReader& r, UInt32 offset) {
    if (Icopngeintrag(r.span(), offset)) return 32;
    pv::bytes::ByteReader b(r.span());
    b.setLittleEndian(true);
    if (!b.seek(std::size_t(offset) + 14)) return 0;
    const UInt32 n = b.u16le();
    return b.ok() ? n : 0;
}

// The entry with the most colours (a direct-colour entry counts 258), and
// among equals the largest.
SInt32 Icobesteseintrag(pv::bytes::ByteReader& r, SInt32 anzahl) {
    SInt32 beste = 0, bestepunkte = -1, bestebreite = 0;
    for (SInt32 i = 0; i < anzahl; ++i) {
        const Icoeintrag e = Icoeintraglesen(r, i);
        const SInt32 b = e.breite ? e.breite : 256, h = e.hoehe ? e.hoehe : 256;
        const SInt32 punkte = Icobitanzahl(r, e.offset) <= 8 ? e.farben : 258;
        if (punkte > bestepunkte || (punkte == bestepunkte && (b > bestebreite || h > bestebreite))) {
            beste = i;
            bestepunkte = punkte;
            bestebreite = b;
        }
    }
    return beste;
}

bool Icoabbrechen(Bildrec* bild) {
    bild->Seitenindex = 0;
    bild->Seitenanzahl = 0;
    return false;
}

}  // namespace

Boolean Icoauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool vorschau, Seitenanforderung* seite) {
    if (!bild || !puffer || laenge < kIcoverzeichnis) return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge));
    r.setLittleEndian(true);
    const UInt16 reserviert = r.u16le(), typ = r.u16le();
    SInt32 anzahl = r.u16le();
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (reserviert != 0 || (typ != 1 && typ != 2) || anzahl < 1 || !(endung == "ICO" || endung == "CUR"))
        return Icoabbrechen(bild);
    // Only the directory entries that lie inside the data count. A
    // directory that reaches past the data, or an entry whose picture lies
    // outside it, says the file is damaged: pictures of it are missing.
    const SInt32 genannt = anzahl;
    anzahl = std::min<SInt32>(anzahl, (laenge - kIcoverzeichnis) / kIcoeintrag);
    if (anzahl < 1) return Icoabbrechen(bild);
    bool verzeichnisschaden = anzahl < genannt;
    for (SInt32 i = 0; i < anzahl && !verzeichnisschaden; ++i) {
        const Icoeintrag f = Icoeintraglesen(r, i);
        verzeichnisschaden = UInt64(f.offset) < UInt64(kIcoverzeichnis + kIcoeintrag * anzahl) ||
                             UInt64(f.offset) + f.groesse > UInt64(laenge);
    }

    SInt32 nummer = 0;
    const Parameterrec& p = pv::prefs::Settings();
    if (p.Openicobestbydefault && !seite && anzahl >= 2 && (modus != 1 || vorschau)) {
        nummer = Icobesteseintrag(r, anzahl);
        bild->Seitenanzahl = anzahl;
        bild->Seitenindex = nummer;
    } else if (anzahl >= 2) {
        nummer = std::clamp<SInt32>(SeitenNummerHolen(anzahl, modus, seite), 0, anzahl - 1);
        bild->Seitenindex = nummer;
        bild->Seitenanzahl = anzahl;
    }

    const Icoeintrag e = Icoeintraglesen(r, nummer);
    if (Icopngeintrag(r.span(), e.offset)) {
        // The PNG data as a file of its own, with the spare zero bytes
        // readers expect behind it.
        const std::size_t n = std::min<std::size_t>(e.groesse, std::size_t(laenge) - e.offset);
        std::vector<char> png(n + 8192, 0);
        std::memcpy(png.data(), puffer + e.offset, n);
        const SInt32 index = bild->Seitenindex, seiten = bild->Seitenanzahl;
        if (!Pngauspacken(bild, png.data(), SInt32(n), dateiname, modus, prozent)) return Icoabbrechen(bild);
        bild->Seitenindex = index;
        bild->Seitenanzahl = seiten;
        Stringholen(typ == 2 ? kStrcursorname : kStriconame, bild->Formatname);
        bild->Formatcode = FourCC(typ == 2 ? "CUR " : "ICO ");
        if (verzeichnisschaden) pv::raster::Beschaedigtmelden(modus);
        return true;
    }
    SInt32 farben = e.farben;
    // Some writers (netpbm's among them) store the number of colours the
    // picture uses, 1, 3 or 12, rather than the palette's size: the header's
    // bit count then tells the palette.
    if (farben != 2 && farben != 4 && farben != 8 && farben != 16 && farben != 256) {
        const UInt32 b = Icobitanzahl(r, e.offset);
        if (b == 1 || b == 2 || b == 4 || b == 8) farben = SInt32(1) << b;
        else if (b == 24 || b == 32) farben = 256;
    }
    const bool farbengut = farben == 2 || farben == 4 || farben == 8 || farben == 16 || farben == 256;
    if (!farbengut || e.offset == 0 || UInt64(e.offset) + 24 > UInt64(laenge)) return Icoabbrechen(bild);
    pv::bytes::ByteReader k(puffer, std::size_t(laenge));
    k.setLittleEndian(true);
    k.seek(e.offset);
    UInt32 kopfgroesse = k.u32le();
    // A PNG entry's signature read as a number is far above the limit.
    if (kopfgroesse > kIcokopfmax || UInt64(e.offset) + kopfgroesse > UInt64(laenge)) return Icoabbrechen(bild);
    if (kopfgroesse == 0) kopfgroesse = 40;
    const SInt32 kopfbreite = k.s32le(), kopfhoehe = k.s32le();
    k.u16le();  // planes
    UInt32 bits = k.u16le();
    k.u32le();  // compression
    k.u32le();  // image size
    k.skip(8);  // resolution
    const UInt32 benutzt = k.u32le();
    // The header's height holds picture and mask. Some writers count the
    // mask rows in the directory entry's height too: the picture is never
    // taller than half the header's height, nor wider than its width.
    SInt32 breite = e.breite ? e.breite : SInt32(UInt16(kopfbreite));
    SInt32 hoehe = e.hoehe ? e.hoehe : SInt32(UInt16(kopfhoehe)) / 2;
    if (kopfbreite > 0 && kopfbreite < breite) breite = kopfbreite;
    if (kopfhoehe > 1 && kopfhoehe / 2 < hoehe) hoehe = kopfhoehe / 2;
    if (breite < 1 || hoehe < 1) return Icoabbrechen(bild);
    // A header that claims more rows than the directory entry (and than
    // the data hold) is damaged.
    const bool kopfzuhoch = kopfhoehe / 2 > hoehe && kopfbreite > 0 && bits >= 1 && bits <= 32 &&
                            UInt64(e.offset) + kopfgroesse +
                                    UInt64((SInt64(kopfbreite) * bits + 31) / 32 * 4) * UInt64(kopfhoehe / 2) >
                                UInt64(laenge);

    // The bit count decides where it says something; else the colour count.
    if (bits != 0 && bits <= 8 && (SInt32(1) << bits) != farben) {
        if (bits == 1) farben = 2;
        else if (bits == 2) farben = 4;
        else if (bits == 4) farben = 16;
        else if (bits == 8) farben = 256;
    }
    if (bits == 0) bits = farben == 2 ? 1 : farben == 4 ? 2 : farben == 16 ? 4 : farben == 256 ? 8 : 0;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return Icoabbrechen(bild);
    SInt16 tiefe = bits >= 24 ? 32 : SInt16(bits);
    if (pv::graphics::PictureTooLarge(breite, hoehe)) return Icoabbrechen(bild);

    Zaehler_starten(bild);
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;

    // The palette of indexed entries: blue, green, red, reserved.
    std::size_t daten = std::size_t(e.offset) + kopfgroesse;
    const std::span<const UInt8> alles = r.span();
    auto byte = [&](UInt64 o) -> UInt8 { return o < alles.size() ? alles[std::size_t(o)] : 0; };
    if (tiefe <= 8) {
        SInt32 eintraege = SInt32(1) << tiefe;
        if (benutzt > 0 && benutzt < UInt32(eintraege)) eintraege = SInt32(benutzt);
        for (int i = 0; i < 256; ++i) Rgb8bitsetzen(bild->Bildpalette[i], 0, 0, 0);
        for (SInt32 i = 0; i < eintraege; ++i) {
            const UInt64 o = UInt64(daten) + 4 * UInt64(i);
            Rgb8bitsetzen(bild->Bildpalette[i], byte(o + 2), byte(o + 1), byte(o));
        }
        daten += 4 * std::size_t(eintraege);
    }
    Infotitelausgebennr(prozent, kStricolesen);
    const SInt32 dateizeile = ((breite * SInt32(bits) + 31) / 32) * 4;
    // The AND mask, 1 bit a pixel with set bits transparent, behind the
    // picture. An indexed entry whose mask makes any pixel transparent is
    // read into 32-bit pixels, so that its transparency stays with it.
    const UInt64 maske = UInt64(daten) + UInt64(dateizeile) * UInt64(hoehe);
    const SInt32 maskenzeile = ((breite + 31) / 32) * 4;
    auto maskenbit = [&](SInt32 x, SInt32 y) {
        const UInt64 q = maske + UInt64(hoehe - 1 - y) * UInt64(maskenzeile);
        return (byte(q + UInt64(x >> 3)) >> (7 - (x & 7))) & 1;
    };
    bool durchsichtig = false;
    for (SInt32 y = 0; y < hoehe && tiefe <= 8 && !durchsichtig; ++y)
        for (SInt32 x = 0; x < breite && !durchsichtig; ++x) durchsichtig = maskenbit(x, y) != 0;
    const SInt16 indiziert = tiefe;
    if (durchsichtig) {
        tiefe = 32;
        bild->Bildtiefe = 32;
    }
    if (!Leerbildpuffermachen(bild, breite, hoehe, tiefe, modus)) {
        Zaehler_stoppen(bild);
        return Icoabbrechen(bild);
    }
    GWorldPtr gw = bild->Bildgworld;
    const SInt32 zielzeile = Bpsminimalbestimmen(tiefe, breite);
    bool alphabytes = false;
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = Zeilenanfang(gw, y);
        const UInt64 q = UInt64(daten) + UInt64(hoehe - 1 - y) * UInt64(dateizeile);
        if (tiefe <= 8) {
            if (q + UInt64(zielzeile) <= alles.size()) std::memcpy(z, alles.data() + q, std::size_t(zielzeile));
            else
                for (SInt32 i = 0; i < zielzeile; ++i) z[i] = byte(q + UInt64(i));
            continue;
        }
        if (indiziert <= 8) {
            // Indexed pixels through the palette, opaque until the mask.
            for (SInt32 x = 0; x < breite; ++x) {
                const UInt64 bit = UInt64(x) * UInt64(indiziert);
                const int index = (byte(q + (bit >> 3)) >> (8 - indiziert - int(bit & 7))) & ((1 << indiziert) - 1);
                const RGBColor& c = bild->Bildpalette[index];
                z[4 * x] = 0;
                z[4 * x + 1] = UInt8(c.red >> 8);
                z[4 * x + 2] = UInt8(c.green >> 8);
                z[4 * x + 3] = UInt8(c.blue >> 8);
            }
            continue;
        }
        const UInt32 schritt = bits / 8;
        for (SInt32 x = 0; x < breite; ++x) {
            const UInt64 o = q + UInt64(x) * schritt;
            z[4 * x] = bits == 32 ? byte(o + 3) : 0;
            z[4 * x + 1] = byte(o + 2);
            z[4 * x + 2] = byte(o + 1);
            z[4 * x + 3] = byte(o);
            if (z[4 * x]) alphabytes = true;
        }
    }
    PrvUnlockGWorld(gw);

    if (alphabytes) {
        Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
    } else {
        // The AND mask; pixels it does not reach stay opaque.
        if (Alphagworld32biterzeugen(bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, breite, hoehe)) {
            pv::bridges::GWorldLock asperre(bild->Alphagworld);
            for (SInt32 y = 0; y < hoehe; ++y) {
                UInt8* a = Zeilenanfang(bild->Alphagworld, y);
                for (SInt32 x = 0; x < breite; ++x) a[x] = maskenbit(x, y) ? 255 : 0;
            }
        } else {
            PrvDisposeGWorld(&bild->Alphagworld);
            PrvDisposeCTab(&bild->Alphafarbtabelle);
        }
    }
    bool gestoppt = false;
    Prozentzahlsetzenmitabbrechen(prozent, 100, false, gestoppt);
    Stringholen(typ == 2 ? kStrcursorname : kStriconame, bild->Formatname);
    bild->Formatcode = FourCC(typ == 2 ? "CUR " : "ICO ");
    Zaehler_stoppen(bild);
    // The picture and its mask (a 32-bit picture's alpha bytes stand for
    // it) reach past the end of the data: cut short.
    const UInt64 maskenbytes = alphabytes ? 0 : UInt64((breite + 31) / 32 * 4) * UInt64(hoehe);
    const UInt64 ende = UInt64(daten) + UInt64(dateizeile) * UInt64(hoehe) + maskenbytes;
    pv::raster::Vollstaendigkeitmelden(ende > alles.size() || verzeichnisschaden || kopfzuhoch, modus);
    return true;
}
