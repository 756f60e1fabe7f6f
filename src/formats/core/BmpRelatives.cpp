// Readers of formats close to Windows bitmaps or wrapped around one: the
// Windows clipboard file, the Z32 picture, the LCD5 image of a portable
// player's photo database and the PhotoLine wrapper around a BMP.

#include <algorithm>
#include <array>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "formats/core/CoreReaders.h"
#include "formats/core/Pixmaputil.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

using pv::bytes::ByteReader;

// Whether a width x height image may be made at all: both sides positive,
// within what a pixel buffer can place, and under the pixel ceiling.
bool Bildgroessezulaessig(SInt64 breite, SInt64 hoehe) {
    if (breite < 1 || hoehe < 1) return false;
    if (breite > kPrvMaxGWorldSide || hoehe > kPrvMaxGWorldSide) {
        pv::graphics::NotePictureSides(breite, hoehe, kPrvMaxGWorldSide);  // for the refusal's words
        return false;
    }
    return !pv::graphics::PictureTooLarge(breite, hoehe);
}

// The byte at `pos` of the file, 0 outside it.
UInt8 Dateibyte(const UInt8* datei, SInt64 laenge, SInt64 pos) {
    return pos >= 0 && pos < laenge ? datei[pos] : 0;
}

// ---- Clipboard files (all numbers little-endian)

constexpr UInt16 kClpkennung = 50000;
constexpr SInt32 kClpmaxeintraege = 99;
constexpr SInt32 kClpeintraggroesse = 89;   // id (2), length (4), offset (4), name (79)
constexpr SInt32 kClpformatslots = 10;      // format ids 1 to 9
constexpr UInt16 kClpmetafile = 3;          // metafile picture
constexpr UInt16 kClpdib = 8;               // device-independent bitmap
constexpr UInt16 kClpbitmap = 2;            // device-dependent bitmap
constexpr UInt16 kClppalette = 9;

constexpr SInt16 kMeldungclpnichtlesbar = 109;  // list 400: the clipboard file cannot be read
constexpr SInt16 kBmpRelativesMeldungbeschaedigt = 122;  // list 400: damaged, only what could be read is shown
constexpr SInt16 kStringclpprozent = 427;       // progress title
constexpr SInt16 kStringclpformat = 428;        // format name
constexpr OSType kClpcode = FourCC("CLP ");

constexpr SInt32 kDibdateikopf = 14;        // the BMP file header in front of a DIB
constexpr SInt32 kBitmapkopf = 14;          // header of a device-dependent bitmap

struct Clpslot {
    SInt32 offset = 0;  // 0: absent
    SInt32 laenge = 0;
};

// The fixed 16 colours of a 4-bit device-dependent bitmap without a palette.
constexpr std::array<std::array<UInt8, 3>, 16> kClpstandardfarben = {{
    {0, 0, 0}, {0, 0, 128}, {0, 128, 0}, {0, 128, 128},
    {128, 0, 0}, {128, 0, 128}, {128, 128, 0}, {128, 128, 128},
    {192, 192, 192}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255},
    {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
}};

// Reads the format directory; false when the file is not a clipboard file.
bool Clpverzeichnislesen(const UInt8* datei, SInt32 laenge, Clpslot (&slots)[kClpformatslots]) {
    ByteReader leser(datei, std::size_t(laenge));
    if (leser.u16le() != kClpkennung) return false;
    const UInt16 anzahl = leser.u16le();
    if (!leser.ok() || anzahl < 1 || anzahl > kClpmaxeintraege) return false;
    for (SInt32 i = 0; i < anzahl; ++i) {
        ByteReader eintrag = leser.slice(4 + std::size_t(i) * kClpeintraggroesse, 10);
        const UInt16 id = eintrag.u16le();
        const UInt32 datenlaenge = eintrag.u32le();
        const UInt32 offset = eintrag.u32le();
        if (!eintrag.ok()) break;  // the directory runs past the end of the file
        if (id < 1 || id >= kClpformatslots) continue;
        Clpslot& slot = slots[id];  // a later entry of the same id replaces an earlier one
        if (offset >= UInt32(laenge)) {
            slot = Clpslot{};
        } else {
            slot.offset = SInt32(offset);
            slot.laenge = SInt32(std::min<UInt32>(datenlaenge, UInt32(laenge) - offset));
        }
    }
    return true;
}

// The BMP reader on a device-independent bitmap. A DIB that starts with a
// 40-byte info header is given a file header in the 14 bytes in front of it
// (the magic and the offset of its pixel data), which are put back
// afterwards; any other bitmap data goes to the reader as it is.
bool Clpdiblesen(Bildrec* bild, Ptr puffer, const Clpslot& dib, bool mitbitmap, const Str255& dateiname,
                 SInt32 modus, Prozentdialogrec* prozent) {
    auto* datei = reinterpret_cast<UInt8*>(puffer);
    if (!mitbitmap && dib.laenge >= 1 && datei[dib.offset] == 40 && dib.offset >= kDibdateikopf) {
        UInt8* kopf = datei + dib.offset - kDibdateikopf;
        UInt8 gerettet[kDibdateikopf];
        std::memcpy(gerettet, kopf, kDibdateikopf);

        // Where the pixels start: behind the info header, the bit-field
        // masks of a 40-byte header with compression 3, and the colour table.
        ByteReader info(datei + dib.offset, std::size_t(dib.laenge));
        const UInt32 kopfgroesse = info.u32le();
        info.skip(10);
        const UInt16 bitsjepixel = info.u16le();
        const UInt32 kompression = info.u32le();
        info.skip(12);
        const UInt32 farbenbenutzt = info.u32le();
        UInt32 farben = 0;
        if (bitsjepixel <= 8)
            farben = (farbenbenutzt >= 1 && farbenbenutzt <= (1u << bitsjepixel)) ? farbenbenutzt
                                                                                   : (1u << bitsjepixel);
        else
            farben = std::min<UInt32>(farbenbenutzt, 256);
        const UInt32 masken = (kompression == 3 && kopfgroesse == 40) ? 12 : 0;
        const UInt32 datenoffset = kDibdateikopf + std::min<UInt32>(kopfgroesse, 0x10000) + masken + 4 * farben;

        kopf[0] = 'B';
        kopf[1] = 'M';
        for (int i = 0; i < 4; ++i) kopf[10 + i] = UInt8(datenoffset >> (8 * i));
        const bool ok = Bmpauspacken(bild, reinterpret_cast<Ptr>(kopf), dib.laenge + kDibdateikopf, dateiname,
                                     false, modus, prozent);
        std::memcpy(kopf, gerettet, kDibdateikopf);
        return ok;
    }
    return Bmpauspacken(bild, puffer + dib.offset, dib.laenge, dateiname, false, modus, prozent);
}

// The device-dependent bitmap: header, optional palette, rows top-down.
// `gemeldet` is set when an allocation failure has been reported.
bool Clpbitmaplesen(Bildrec* bild, const UInt8* datei, SInt32 laenge, const Clpslot& bitmap,
                    const Clpslot& palette, SInt32 modus, Prozentdialogrec* prozent, bool& gemeldet) {
    Infotitelausgebennr(prozent, kStringclpprozent);
    ByteReader kopf(datei + bitmap.offset, std::size_t(bitmap.laenge));
    kopf.skip(2);  // type
    const SInt32 breite = kopf.s16le();
    const SInt32 hoehe = kopf.s16le();
    const SInt32 quellzeile = kopf.u16le();  // bytes per source row
    const SInt32 ebenen = kopf.u8();
    const SInt32 bitsjepixel = kopf.u8();
    kopf.skip(4);
    if (!kopf.ok() || breite < 1 || hoehe < 1) return false;
    if (!Bildgroessezulaessig(breite, hoehe)) {
        // Says what the header claims (a side too long, more than the file can code).
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        gemeldet = true;
        return false;
    }
    const SInt32 quelltiefe = ebenen * bitsjepixel;
    const SInt32 tiefe = (quelltiefe == 1 || quelltiefe == 4 || quelltiefe == 8 || quelltiefe == 16) ? quelltiefe : 32;
    const SInt64 daten = SInt64(bitmap.offset) + kBitmapkopf;

    if (palette.offset != 0) {
        ByteReader p(datei + palette.offset, std::size_t(palette.laenge));
        p.skip(2);  // version
        const SInt32 anzahl = std::min<SInt32>(p.u16le(), 256);
        for (SInt32 i = 0; i < 256; ++i) {
            UInt8 rgb[3] = {0, 0, 0};
            if (i < anzahl) {
                const SInt64 pos = SInt64(palette.offset) + 4 + SInt64(i) * 4;
                for (int k = 0; k < 3; ++k) rgb[k] = Dateibyte(datei, laenge, pos + k);
            }
            Rgb8bitsetzen(bild->Bildpalette[i], rgb[0], rgb[1], rgb[2]);
        }
    } else if (tiefe == 4) {
        for (SInt32 i = 0; i < 16; ++i)
            Rgb8bitsetzen(bild->Bildpalette[i], kClpstandardfarben[i][0], kClpstandardfarben[i][1],
                          kClpstandardfarben[i][2]);
    } else if (tiefe == 1) {
        // A monochrome bitmap draws its 0 bits black and its 1 bits white.
        Rgb8bitsetzen(bild->Bildpalette[0], 0, 0, 0);
        Rgb8bitsetzen(bild->Bildpalette[1], 255, 255, 255);
    } else if (tiefe == 8) {
        // Without its palette an 8-bit bitmap is shown as grey levels.
        for (SInt32 i = 0; i < 256; ++i) Rgb8bitsetzen(bild->Bildpalette[i], UInt8(i), UInt8(i), UInt8(i));
    }

    Stringholen(kStringclpformat, bild->Formatname);
    const SInt32 zeilenbytes = Bpsbestimmen(SInt16(tiefe), breite);
    Handle block = nullptr;
    if (!Speicherhdlholen(block, zeilenbytes * hoehe, 0, false, breite, hoehe, tiefe, modus)) {
        gemeldet = true;
        return false;
    }
    HLock(block);
    auto* ziel = reinterpret_cast<UInt8*>(*block);
    std::memset(ziel, 0, std::size_t(zeilenbytes) * std::size_t(hoehe));
    const SInt64 ebenengroesse = SInt64(hoehe) * quellzeile;
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* zeile = ziel + std::size_t(y) * std::size_t(zeilenbytes);
        const SInt64 quelle = daten + SInt64(y) * quellzeile;
        switch (tiefe) {
            case 1:
            case 8:
                for (SInt32 i = 0; i < zeilenbytes; ++i) zeile[i] = Dateibyte(datei, laenge, quelle + i);
                break;
            case 4:
                // Four bit planes one after the other, plane 0 first.
                for (SInt32 x = 0; x < breite; ++x) {
                    const SInt64 byte = quelle + x / 8;
                    const int bit = 7 - x % 8;
                    UInt8 wert = 0;
                    for (int ebene = 3; ebene >= 0; --ebene)
                        wert = UInt8((wert << 1) | ((Dateibyte(datei, laenge, byte + ebene * ebenengroesse) >> bit) & 1));
                    zeile[x / 2] |= (x % 2 == 0) ? UInt8(wert << 4) : wert;
                }
                break;
            case 16:
                for (SInt32 i = 0; i < 2 * breite; ++i) zeile[i] = Dateibyte(datei, laenge, quelle + i);
                break;
            default:
                for (SInt32 x = 0; x < breite; ++x) {
                    const SInt64 p = quelle + 3 * SInt64(x);
                    zeile[4 * x] = 0;
                    zeile[4 * x + 1] = Dateibyte(datei, laenge, p + 2);
                    zeile[4 * x + 2] = Dateibyte(datei, laenge, p + 1);
                    zeile[4 * x + 3] = Dateibyte(datei, laenge, p);
                }
                break;
        }
        ProzentZahlSetzen(prozent, hoehe == 1 ? 100 : y * 100 / (hoehe - 1));
    }
    HUnlock(block);

    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    const SInt32 err = Prvnewgworldctabfromdatahdl(&bild->Bildgworld, &bild->Bildfarbtabelle, breite, hoehe,
                                                   SInt16(tiefe), bild->Bildpalette, &block, zeilenbytes);
    if (err != noErr) {
        gemeldet = true;  // reported by the buffer maker
        if (block) DisposeHandle(block);
        return false;
    }
    bild->Formatcode = kClpcode;
    return true;
}

// ---- Z32 pictures (numbers big-endian)

constexpr char kZ32kennung[] = "Zeig's mir Colorbild";
constexpr SInt32 kZ32kennunglaenge = 20;
constexpr SInt32 kZ32daten = 796;           // rows start behind the 768-byte palette
constexpr SInt16 kStringz32prozent = 755;
constexpr SInt16 kStringz32format = 756;
constexpr OSType kZ32code = FourCC("Zeig");

// ---- LCD5 images (numbers little-endian)

constexpr SInt32 kLcd5kopf = 16;
constexpr SInt32 kLcd5palettenende = 1040;  // 16 + 256 entries of 4 bytes
constexpr OSType kLcd5tag565 = FourCC("565L");

enum class Lcd5art { keine, rgb565, palette, maske };

// ---- PhotoLine wrapper
constexpr SInt32 kPhotolinebmp = 128;
constexpr SInt16 kStringphotolineformat = 1250;

}  // namespace

Boolean Clpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, bool& abgebrochen) {
    if (!bild || !puffer || laenge <= 0) return false;
    const auto* datei = reinterpret_cast<const UInt8*>(puffer);
    Clpslot slots[kClpformatslots];
    if (!Clpverzeichnislesen(datei, laenge, slots)) return false;
    const Clpslot& metafile = slots[kClpmetafile];
    const Clpslot& dib = slots[kClpdib];
    const Clpslot& bitmap = slots[kClpbitmap];
    const Clpslot& palette = slots[kClppalette];

    // The metafile and BMP readers time their own decoding; the bitmap path
    // times itself.
    bool ok = false;
    bool versucht = false;  // a usable format was there
    bool gemeldet = false;  // a failure has already been reported
    if (metafile.offset != 0) {
        versucht = true;
        ok = Wmfauspacken(bild, puffer + metafile.offset, metafile.laenge, dateiname, modus, prozent, vorschau,
                          maxbreite, maxhoehe, abgebrochen);
    }
    if (!ok && dib.offset != 0) {
        versucht = true;
        ok = Clpdiblesen(bild, puffer, dib, bitmap.offset != 0, dateiname, modus, prozent);
    }
    if (!ok && bitmap.offset != 0) {
        versucht = true;
        Zaehler_starten(bild);
        ok = Clpbitmaplesen(bild, datei, laenge, bitmap, palette, modus, prozent, gemeldet);
        Zaehler_stoppen(bild);
    }
    if (ok) {
        Stringholen(kStringclpformat, bild->Formatname);
        bild->Formatcode = kClpcode;
    } else if (versucht) {
        // One message when every usable format failed, and no other reader
        // is tried after it.
        if (!gemeldet) ALRTOK(kMeldungclpnichtlesbar, dateiname, Str255(), modus);
        abgebrochen = true;
    }
    return ok;
}

Boolean Z32auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     const Str255& dateiname) {
    if (!bild || !puffer || laenge < kZ32daten) return false;
    if (std::memcmp(puffer, kZ32kennung, kZ32kennunglaenge) != 0) return false;
    const auto* datei = reinterpret_cast<const UInt8*>(puffer);
    ByteReader leser(datei, std::size_t(laenge));
    leser.skip(kZ32kennunglaenge);
    const SInt32 breite = leser.u16be();
    const SInt32 hoehe = leser.u16be();
    SInt32 tiefe = leser.u8();
    leser.skip(1);
    const UInt8 art = leser.u8();
    leser.skip(1);
    if (tiefe == 24) tiefe = 32;
    if (!leser.ok() || !(tiefe == 1 || tiefe == 2 || tiefe == 4 || tiefe == 8 || tiefe == 16 || tiefe == 32))
        return false;
    if (breite < 1 || hoehe < 1) return false;
    if (!Bildgroessezulaessig(breite, hoehe)) {
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        return false;
    }
    for (SInt32 i = 0; i < 256; ++i) {
        const UInt8 r = leser.u8(), g = leser.u8(), b = leser.u8();
        Rgb8bitsetzen(bild->Bildpalette[i], r, g, b);
    }

    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStringz32prozent);
    Stringholen(kStringz32format, bild->Formatname);
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, SInt16(tiefe), bild->Bildpalette,
                                           &bild->Bildfarbtabelle);
    if (err != noErr) {
        Systemalrtausfuehren(SInt16(err), Str255(), modus);
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Zaehler_stoppen(bild);
        return false;
    }

    // Rows hold the width raised to a multiple of 16 pixels: 3 bytes each
    // for 24 and 32 bits (red, green, blue), packed pixels otherwise. The
    // pixels are read by the depth; modes other than raw rows (1) and RGB
    // triplets (5) are not decoded.
    SInt32 zeilenpixel = breite;
    Teilbarmachen(zeilenpixel, 16);
    const SInt64 quellzeile = tiefe == 32 ? SInt64(zeilenpixel) * 3 : SInt64(Bpsminimalbestimmen(SInt16(tiefe), zeilenpixel));
    bool abgeschnitten = false;
    if (art == 1 || art == 5) {
        PrvLockGWorld(bild->Bildgworld);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
        const SInt32 kopierbytes = Bpsminimalbestimmen(SInt16(tiefe), breite);
        for (SInt32 y = 0; y < hoehe; ++y) {
            const SInt64 quelle = kZ32daten + SInt64(y) * quellzeile;
            if (quelle + quellzeile > laenge) {
                // Rows outside the file stay blank: the file was cut short.
                abgeschnitten = true;
                break;
            }
            UInt8* zeile = basis + std::size_t(y) * std::size_t(zeilenbytes);
            const UInt8* q = datei + quelle;
            if (tiefe == 32) {
                for (SInt32 x = 0; x < breite; ++x) {
                    zeile[4 * x + 1] = q[3 * x];
                    zeile[4 * x + 2] = q[3 * x + 1];
                    zeile[4 * x + 3] = q[3 * x + 2];
                }
            } else {
                std::memcpy(zeile, q, std::size_t(std::min(kopierbytes, zeilenbytes)));
            }
        }
        PrvUnlockGWorld(bild->Bildgworld);
    }
    bild->Formatcode = kZ32code;
    Zaehler_stoppen(bild);
    if (abgeschnitten) ALRTOK(kBmpRelativesMeldungbeschaedigt, dateiname, Str255(), modus);
    return true;
}

Boolean Lcd5auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                      Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < kLcd5kopf) return false;
    const auto* datei = reinterpret_cast<const UInt8*>(puffer);
    ByteReader leser(datei, std::size_t(laenge));
    const SInt32 breite = leser.s32le();
    const SInt32 hoehe = leser.s32le();
    const SInt32 art = leser.s32le();
    const OSType tag = leser.fourcc();
    if (!leser.ok() || breite < 1 || hoehe < 1) return false;
    const SInt64 pixel = SInt64(breite) * hoehe;

    Lcd5art layout = Lcd5art::keine;
    if ((tag == kLcd5tag565 || art == 640 || art == 4097) && laenge >= pixel * 2 + kLcd5kopf)
        layout = Lcd5art::rgb565;
    else if (art == 2057 && laenge >= pixel + kLcd5palettenende)
        layout = Lcd5art::palette;
    else if (art == 2048 && laenge >= pixel + kLcd5kopf)
        layout = Lcd5art::maske;
    if (layout == Lcd5art::keine) return false;
    if (!Bildgroessezulaessig(breite, hoehe)) {
        Systemalrtausfuehren(memFullErr, dateiname, modus);
        return false;
    }

    Zaehler_starten(bild);
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 32;
    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, 32, bild->Bildpalette,
                                           &bild->Bildfarbtabelle);
    if (err != noErr) {
        Systemalrtausfuehren(SInt16(err), dateiname, modus);
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Zaehler_stoppen(bild);
        return false;
    }
    PrvLockGWorld(bild->Bildgworld);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
    const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
    auto weite = [](UInt32 v) { return UInt8((v << 3) | (v >> 2)); };
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* zeile = basis + std::size_t(y) * std::size_t(zeilenbytes);
        for (SInt32 x = 0; x < breite; ++x) {
            UInt8* p = zeile + 4 * std::size_t(x);
            switch (layout) {
                case Lcd5art::rgb565: {
                    const SInt64 pos = kLcd5kopf + (SInt64(y) * breite + x) * 2;
                    const UInt32 v = pos + 1 < laenge ? UInt32(datei[pos] | (datei[pos + 1] << 8)) : 0;
                    p[0] = 0;
                    p[1] = weite(v >> 11);
                    p[2] = weite((v >> 6) & 31);
                    p[3] = weite(v & 31);
                    break;
                }
                case Lcd5art::palette: {
                    // Rows bottom-up; palette entries red, green, blue, alpha.
                    const UInt32 i = datei[kLcd5palettenende + SInt64(hoehe - 1 - y) * breite + x];
                    const UInt8* farbe = datei + kLcd5kopf + 4 * i;
                    p[0] = farbe[3];
                    p[1] = farbe[0];
                    p[2] = farbe[1];
                    p[3] = farbe[2];
                    break;
                }
                case Lcd5art::maske: {
                    const UInt8 g = datei[kLcd5kopf + SInt64(hoehe - 1 - y) * breite + x];
                    p[0] = 0;
                    p[1] = p[2] = p[3] = g;
                    break;
                }
                case Lcd5art::keine:
                    break;
            }
        }
    }
    PrvUnlockGWorld(bild->Bildgworld);

    const char* name = "iPod RGB565";
    OSType code = FourCC("iPod");
    if (layout == Lcd5art::rgb565 && tag == kLcd5tag565) {
        name = "lcd5";
        code = FourCC("lcd5");
    } else if (layout == Lcd5art::palette) {
        name = "iPod Palette Image";
    } else if (layout == Lcd5art::maske) {
        name = "iPod Alpha Mask";
    }
    bild->Formatname = Str255(name);
    bild->Formatcode = code;
    if (layout == Lcd5art::palette)
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus,
                           false);
    Zaehler_stoppen(bild);
    return true;
}

Boolean Photolineauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool quiet,
                           SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge <= 256) return false;
    if (std::memcmp(puffer, "FSPA", 4) != 0 || std::memcmp(puffer + kPhotolinebmp, "BM", 2) != 0) return false;
    // The BMP moves to the start of the buffer. The bytes it leaves behind
    // are cleared, so that the BMP is followed by zeros like any file in
    // memory; when the BMP reader refuses, the buffer is put back for the
    // readers tried after this one.
    const SInt32 bmplaenge = laenge - kPhotolinebmp;
    UInt8 vorspann[kPhotolinebmp];
    std::memcpy(vorspann, puffer, kPhotolinebmp);
    std::memmove(puffer, puffer + kPhotolinebmp, std::size_t(bmplaenge));
    std::memset(puffer + bmplaenge, 0, kPhotolinebmp);
    const bool ok = Bmpauspacken(bild, puffer, bmplaenge, dateiname, quiet, modus, prozent);
    if (ok) {
        Stringholen(kStringphotolineformat, bild->Formatname);
    } else {
        std::memmove(puffer + kPhotolinebmp, puffer, std::size_t(bmplaenge));
        std::memcpy(puffer, vorspann, kPhotolinebmp);
    }
    return ok;
}
