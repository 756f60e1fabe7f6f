/*
 * Computes row sizes and depths for pixel buffers, converts a buffer to 8 bits with a palette of
 * its own, and prepares an image's buffers for drawing or processing. The conversion settles the
 * palette first, copies the pixels through it, and then moves pixel indexes to free the reserved
 * ones. Portsetzen is undone by Portzuruecksetzen, and Aktdatensetzen by Aktdatenfreigeben, which
 * needs the same buffers and flags back. Between the two calls of a pair the buffers stay locked.
 */
#include "formats/core/Pixmaputil.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "foundation/Alerts.h"
#include "foundation/FilmKinds.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Offscreen.h"
#include "foundation/OptimalPalette.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Prvgrafik.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "records/FilmFrameRecords.h"
#include "records/Bildrec.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Pvgetselectiondata;
using pv::services::Pvreturnselectiondata;

namespace {

constexpr SInt16 kTitelumwandeln = 175;  // program string: progress title of the conversion
constexpr SInt16 kHistogrammbits = 6;    // bits per component of the colour histogram
constexpr SInt16 kTransparenzeintrag = 254;

// Widths are rounded to a whole number of units of `einheit` pixels, then
// multiplied out; 64-bit on the way so that no width can overflow, and the
// result is kept within the 32-bit range.
SInt32 Zeilenbytes(SInt32 tiefe, SInt32 breite, SInt32 einheit) {
    SInt64 b = breite;
    // 33 pixels at depth 1 with a unit of 32 become 64, which is 8 bytes. Division truncates
    // toward zero, so only a positive width needs the extra unit.
    if (einheit > 1 && b % einheit != 0) b = (b / einheit + (b > 0 ? 1 : 0)) * einheit;
    const SInt64 bytes = b * tiefe / 8;
    return SInt32(std::clamp<SInt64>(bytes, std::numeric_limits<SInt32>::min(), std::numeric_limits<SInt32>::max()));
}

// Reports the depth but still returns a size, without rounding the width: depth 12 and width 3 are
// 36 bits, so 4 bytes.
SInt32 Ungueltigetiefe(SInt32 tiefe, SInt32 breite) {
    MyDebugStr(Str255("Invalid BitsProPixel in BPSBestimmen"));
    return Zeilenbytes(tiefe, breite, 1);
}

// Only the high byte of each component counts: 0x00FF still passes as black, and 0xFF00 as white
// in the next function.
bool Schwarz(const RGBColor& c) { return (c.red >> 8) == 0 && (c.green >> 8) == 0 && (c.blue >> 8) == 0; }
bool Weiss(const RGBColor& c) { return (c.red >> 8) == 255 && (c.green >> 8) == 255 && (c.blue >> 8) == 255; }

constexpr RGBColor kWeiss{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kSchwarz{0, 0, 0};

// Entry `index` of a colour table, when the table has it.
void Tabelleneintragsetzen(CTabHandle tabelle, int index, const RGBColor& farbe) {
    // ctSize is the number of entries less one, so an index equal to it is still inside the table.
    if (!tabelle || !*tabelle || (**tabelle).ctSize < index) return;
    (**tabelle).ctTable[index].rgb = farbe;
}

// The palette of an indexed source (steps for depths up to 8): white first,
// then the source's colours that are neither black nor white.
void Indexpalette(const RGBColor* quellpalette, SInt16 quelltiefe, SInt32 anzahl, RGBColor* palette) {
    std::fill(palette, palette + 256, kSchwarz);
    palette[0] = kWeiss;
    SInt32 frei = 1;
    // With 254 colours, white is repeated at 1 and black stands at 254, because the conversion
    // later moves pixels off 0 and 255.
    if (anzahl == 254) {
        palette[1] = kWeiss;
        palette[254] = kSchwarz;
        frei = 2;
    }
    if (!quellpalette || quelltiefe < 1) return;
    const SInt32 eintraege = SInt32(1) << quelltiefe;
    // Stops before index anzahl - 1, which stays black: with 256 colours the source can fill 1 to
    // 254. Source colours that do not fit are dropped, and repeated ones are not merged.
    for (SInt32 i = 0; i < eintraege && frei < anzahl - 1; ++i) {
        const RGBColor& c = quellpalette[i];
        if (!Schwarz(c) && !Weiss(c)) palette[frei++] = c;
    }
}

RGBColor Zufallsfarbe() {
    thread_local std::minstd_rand zufall{std::random_device{}()};
    std::uniform_int_distribution<int> byte(0, 255);
    const auto r = UInt16(byte(zufall)), g = UInt16(byte(zufall)), b = UInt16(byte(zufall));
    // Doubles each byte into 16 bits, so 0xAB becomes 0xABAB and 255 becomes the full 0xFFFF.
    return RGBColor{UInt16(r << 8 | r), UInt16(g << 8 | g), UInt16(b << 8 | b)};
}

}  // namespace

// Row size padded to four bytes: each unit is the number of pixels that fill 32 bits. Depth 24 is
// stored like 32, with four bytes per pixel.
SInt32 Bpsbestimmen(SInt32 tiefe, SInt32 breite) {
    switch (tiefe) {
        case 1: return Zeilenbytes(1, breite, 32);
        case 2: return Zeilenbytes(2, breite, 16);
        case 4: return Zeilenbytes(4, breite, 8);
        case 8: return Zeilenbytes(8, breite, 4);
        case 16: return Zeilenbytes(16, breite, 2);
        case 24:
        case 32: return Zeilenbytes(32, breite, 1);
        default: return Ungueltigetiefe(tiefe, breite);
    }
}

// Row size padded only to a whole byte: 9 pixels at depth 1 take 2 bytes here and 4 in
// Bpsbestimmen.
SInt32 Bpsminimalbestimmen(SInt32 tiefe, SInt32 breite) {
    switch (tiefe) {
        case 1: return Zeilenbytes(1, breite, 8);
        case 2: return Zeilenbytes(2, breite, 4);
        case 4: return Zeilenbytes(4, breite, 2);
        case 8: return Zeilenbytes(8, breite, 1);
        case 16: return Zeilenbytes(16, breite, 1);
        case 24:
        case 32: return Zeilenbytes(32, breite, 1);
        default: return Ungueltigetiefe(tiefe, breite);
    }
}

void Teilbarmachen(SInt32& wert, SInt32 n) {
    if (n <= 0 || wert % n == 0) return;
    // For a positive value this is the next multiple: 10 with n = 4 gives (2 + 1) * 4 = 12. The
    // 64-bit result is capped at the largest SInt32.
    const SInt64 gerundet = (SInt64(wert) / n + 1) * n;
    wert = SInt32(std::min<SInt64>(gerundet, std::numeric_limits<SInt32>::max()));
}

// Smallest indexed depth that holds the colours: 16 fit in 4 bits, 17 need 8. Above 256 the answer
// is 32; 16 is never returned.
SInt16 Bitspropixelausfarbenbestimmen(SInt32 anzahl) {
    if (anzahl <= 2) return 1;
    if (anzahl <= 4) return 2;
    if (anzahl <= 16) return 4;
    if (anzahl <= 256) return 8;
    return 32;
}

// palette must have room for 256 entries and may already be overwritten when false is returned. On
// success the caller receives ziel, unlocked, together with farbtabelle.
Boolean Pixmaphandlenach8bit(Bildrec* bild, GWorldPtr quelle, const RGBColor* quellpalette, GWorldPtr& ziel,
                             RGBColor* palette, CTabHandle& farbtabelle, SInt16 dither, SInt16 farbanzahl,
                             SInt32 meldemodus, Prozentdialogrec* prozent, GWorldPtr alpha) {
    ziel = nullptr;
    farbtabelle = nullptr;
    if (!quelle || !palette) return false;

    SInt32 anzahl = farbanzahl;
    const bool mitalpha = alpha && PrvGetPixelDepth(alpha) == 8;
    // A usable alpha buffer costs one colour, so 256 becomes 255, since index 254 is set aside for
    // transparency. An alpha buffer of another depth is ignored.
    if (mitalpha) --anzahl;

    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(quelle, &breite, &hoehe);
    const SInt16 quelltiefe = PrvGetPixelDepth(quelle);

    if (quelltiefe <= 8) {
        Indexpalette(quellpalette, quelltiefe, anzahl, palette);
    } else {
        // The histogram holds 2^15 counts: five bits of each component.
        Handle histogramm = nullptr;
        // The shift is 3 * 6 = 18, which gives 262144 counters of four bytes, 1 MiB in all.
        const SInt32 zaehler = SInt32(1) << (3 * kHistogrammbits);
        if (!Speicherhdlholen(histogramm, zaehler * SInt32(sizeof(UInt32)), 0, false, 0, 0, 0, meldemodus))
            return false;
        bool gewaehlt;
        {
            pv::bridges::GWorldLock sperre(quelle);
            Histogramm3dberechnen(histogramm, quelltiefe, breite, hoehe, PrvGetBaseAddr(quelle), nullptr, true,
                                  PrvGetRowBytes(quelle), kHistogrammbits);
            std::fill(palette, palette + 256, kSchwarz);
            gewaehlt =
                Optimalepalettebestimmen(bild, histogramm, 8, SInt16(anzahl - 2), palette, false, kHistogrammbits);
        }
        // Released before the result is tested, so both outcomes free it.
        Disposehdl(histogramm);
        if (!gewaehlt) {
            Systemalrtausfuehren(memFullErr, Str255(), meldemodus);
            return false;
        }
        if (anzahl == 254) {
            // Entries 1 to 253 move up by one to make room for the second white at 1. Copying from
            // the end reads each entry before it is overwritten.
            std::copy_backward(palette + 1, palette + 254, palette + 255);
            palette[1] = kWeiss;
            palette[254] = kSchwarz;
        }
        // Entry 254 is about to become the transparent colour, so its present colour is repeated
        // at 255, where the pixels using it are moved below.
        if (mitalpha && anzahl == 255) palette[255] = palette[254];
    }
    Infotitelausgebennr(prozent, kTitelumwandeln);

    SInt32 fehler = PrvNewCTab(palette, &farbtabelle, 8);
    // The colour table has to exist first, because the new buffer is made with it.
    if (fehler == noErr) fehler = PrvNewGWorld(&ziel, breite, hoehe, 8, farbtabelle);
    if (fehler != noErr) {
        PrvDisposeCTab(&farbtabelle);
        ziel = nullptr;
        Systemalrtausfuehren(SInt16(fehler), Str255(), meldemodus);
        return false;
    }

    GWorldRetten();
    {
        pv::bridges::GWorldLock quellsperre(quelle);
        PrvLockGWorld(ziel);
        Rect quellrect, zielrect;
        PrvGetGWorldBounds(quelle, &quellrect);
        PrvGetGWorldBounds(ziel, &zielrect);
        // Only the value 1 turns dithering on; any other value copies plainly.
        Prvcopybitsgworldtogworld(quelle, ziel, quellrect, zielrect, dither == 1 ? ditherCopy : srcCopy, nullptr);

        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(ziel));
        const SInt32 zeile = PrvGetRowBytes(ziel);
        // Pixels at 0 and 255 go to 1 and 254, the entries set to white and black above. This must
        // come before the alpha step, which gives 254 and 255 new meanings.
        if (anzahl == 254) {
            for (SInt32 y = 0; y < hoehe; ++y) {
                UInt8* p = basis + Size(y) * zeile;
                for (SInt32 x = 0; x < breite; ++x) {
                    if (p[x] == 0)
                        p[x] = 1;
                    else if (p[x] == 255)
                        p[x] = 254;
                }
            }
        }
        if (mitalpha) {
            // The random colour enters the tables only after the copy, so the copy could not match
            // any pixel to it. The palette, both colour tables and the image record must carry the
            // same colour.
            const RGBColor farbe = Zufallsfarbe();
            palette[kTransparenzeintrag] = farbe;
            // The new buffer's colour tables show the transparent colour too.
            Tabelleneintragsetzen(farbtabelle, kTransparenzeintrag, farbe);
            PixMapHandle pm = GetGWorldPixMap(ziel);
            if (pm && *pm) Tabelleneintragsetzen((**pm).pmTable, kTransparenzeintrag, farbe);
            if (bild) {
                bild->Transparenzindex = kTransparenzeintrag;
                bild->Transparenzfarbe = farbe;
                bild->Transparenzaktiv = true;
            }
            pv::bridges::GWorldLock alphasperre(alpha);
            SInt32 abreite = 0, ahoehe = 0;
            PrvGetGWorldSize(alpha, &abreite, &ahoehe);
            const auto* abasis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(alpha));
            const SInt32 azeile = PrvGetRowBytes(alpha);
            for (SInt32 y = 0; y < hoehe; ++y) {
                UInt8* p = basis + Size(y) * zeile;
                // Where the alpha buffer is smaller than the image there is no mask, and those
                // pixels stay opaque.
                const UInt8* a = y < ahoehe && abasis ? abasis + Size(y) * azeile : nullptr;
                for (SInt32 x = 0; x < breite; ++x) {
                    // Opaque pixels leave 254 before the mask claims it; in the reverse order the
                    // transparent ones would be moved to 255 too. An alpha value of 129 is
                    // transparent, 128 is not.
                    if (p[x] == kTransparenzeintrag) p[x] = 255;
                    if (a && x < abreite && a[x] > 128) p[x] = kTransparenzeintrag;
                }
            }
        }
        PrvUnlockGWorld(ziel);
    }
    GWorldRestaurieren();
    return true;
}

void Portsetzen(Bildrec* bild, bool mitmuster) {
    if (!bild) return;
    // Saved before the buffer check, because Portzuruecksetzen restores the port for an image
    // without a buffer as well.
    GWorldRetten();
    if (!bild->Bildgworld) return;
    PrvLockGWorld(bild->Bildgworld);
    PrvSetGWorld(bild->Bildgworld);
    PenSize(bild->Stiftbreite, bild->Stiftbreite);
    PenMode(patCopy);
    RGBForeColor(&bild->Vordergrundfarbe);
    RGBBackColor(&bild->Hintergrundfarbe);
    // For a film that behaves like a GIF, drawing is limited to the current frame's rectangle. The
    // handle must be long enough for the frame: index 4 needs five entries.
    if (Filmworkslikegif(bild) && bild->Filmframes && *bild->Filmframes && bild->Filmaktuellesframe >= 0 &&
        Size(bild->Filmaktuellesframe + 1) * Size(sizeof(Filmframeeintrag)) <= GetHandleSize(bild->Filmframes)) {
        const auto* frames = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
        PrvClipLongRect(&frames[bild->Filmaktuellesframe].Framerect);
    }
    Pattern muster;
    GetIndPattern(&muster, 0, bild->Musterindex);
    if (mitmuster) PenPat(&muster);
}

void Portzuruecksetzen(Bildrec* bild) {
    GWorldRestaurieren();
    if (bild) PrvUnlockGWorld(bild->Bildgworld);
}

// Delivers the selection's buffers if wanted and obtainable, otherwise those of the whole image,
// and locks them. Without an image all outputs are nil, 0 or false. ausauswahl and kopie have to
// reach Aktdatenfreigeben unchanged.
void Aktdatensetzen(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, SInt32& breite, SInt32& hoehe,
                    SInt32& byteanzahl, bool auswahlnutzen, bool& ausauswahl, bool& kopie) {
    kopie = false;
    ausauswahl = false;
    puffer = nullptr;
    alpha = nullptr;
    breite = hoehe = byteanzahl = 0;
    if (!bild) return;
    // Any one of the three marks counts as a selection. If its data cannot be had, the else branch
    // falls back to the whole image.
    const bool hatauswahl = bild->Markierungsregion || bild->Markierungvorhanden != 0 || bild->Markierungsgworld;
    if (auswahlnutzen && hatauswahl && Pvgetselectiondata(bild, puffer, alpha, kopie)) {
        ausauswahl = true;
    } else {
        puffer = bild->Bildgworld;
        alpha = bild->Alphagworld;
        kopie = false;
    }
    PrvLockGWorld(puffer);
    PrvLockGWorld(alpha);
    if (!puffer) return;
    PrvGetGWorldSize(puffer, &breite, &hoehe);
    // Capped, since the byte count of a large buffer may not fit in SInt32.
    byteanzahl = SInt32(std::min<Size>(PrvGetGWorldByteCount(puffer), std::numeric_limits<SInt32>::max()));
}

// Only selection data is handed back; the image's own buffers are just unlocked. geaendert is
// passed on to tell whether the caller changed the pixels.
void Aktdatenfreigeben(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, bool ausauswahl, bool kopie,
                       bool geaendert) {
    PrvUnlockGWorld(puffer);
    PrvUnlockGWorld(alpha);
    if (ausauswahl) Pvreturnselectiondata(bild, puffer, alpha, kopie, geaendert);
}

// y is not checked and must lie inside the buffer. The product is formed in std::size_t, so large
// buffers do not overflow 32 bits.
UInt8* Zeilenanfang(GWorldPtr gw, SInt32 y) {
    return reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * std::size_t(PrvGetRowBytes(gw));
}

bool Leerbildpuffermachen(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt16 tiefe, SInt32 modus) {
    // Tested before anything is allocated, so an oversized request leaves the image's buffer and
    // colour table untouched.
    if (pv::graphics::PictureTooLarge(breite, hoehe)) {
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        return false;
    }
    const SInt32 err =
        Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, tiefe, bild->Bildpalette, &bild->Bildfarbtabelle);
    if (err != noErr) {
        Systemalrtausfuehren(SInt16(err), Str255(), modus);
        // Both are disposed of, so a half-finished allocation does not stay in the image record.
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        return false;
    }
    // Needed for the row addresses below. The buffer is still locked when true is returned.
    PrvLockGWorld(bild->Bildgworld);
    // Clears whole rows including their padding. In an indexed buffer every pixel then has index
    // 0, so the palette decides which colour it shows.
    for (SInt32 y = 0; y < hoehe; ++y)
        std::memset(Zeilenanfang(bild->Bildgworld, y), 0, std::size_t(PrvGetRowBytes(bild->Bildgworld)));
    return true;
}
