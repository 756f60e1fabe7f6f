/*
 * Builds a colour icon ('cicn') from an image's pixels, palette and alpha channel, and saves it as
 * a resource file. Cicnspeichern has Cicnbauen lay out the bytes, copies them into a handle and
 * passes that to the Resource Manager. The layout is purely positional, so the order and width of
 * every write matter. A failure at either stage ends in one alert and the result false.
 */
#include "foundation/ResourceWriters.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Alerts.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "windows/Bildrec.h"

namespace pv::resimages {
namespace {

// Resolution as 16.16 fixed point: 72 becomes 0x00480000. Zero, negative values and NaN fall back
// to 72, and the upper limit keeps the product within 32 bits.
Fixed Festkomma(double wert) {
    const double w = std::clamp(wert > 0 ? wert : 72.0, 1.0, 32767.0);
    return Fixed(std::lround(w * 65536.0));
}

// QuickDraw order is top, left, bottom, right, so the height is written before the width.
void Rechteck(pv::bytes::ByteWriter& w, SInt32 breite, SInt32 hoehe) {
    w.s16be(0);
    w.s16be(0);
    w.s16be(SInt16(hoehe));
    w.s16be(SInt16(breite));
}

// Whether pixel (x, y) of the alpha channel is opaque (black is opaque in
// 8-bit channels; set bits in one-bit ones; a 32-bit channel by its red).
bool Deckend(GWorldPtr alpha, SInt32 x, SInt32 y) {
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(alpha));
    const std::size_t zeile = std::size_t(PrvGetRowBytes(alpha)) * std::size_t(y);
    switch (PrvGetPixelDepth(alpha)) {
        // The leftmost pixel is the highest bit: x = 10 lies in byte 1 under the mask 0x20.
        case 1: return (basis[zeile + std::size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
        case 8: return basis[zeile + std::size_t(x)] < 128;
        case 32: return basis[zeile + std::size_t(x) * 4 + 1] < 128;
        default: return true;
    }
}

}  // namespace

OSErr Cicnbauen(const Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, std::vector<UInt8>& out) {
    out.clear();
    // The sides are stored as signed 16-bit numbers, hence the limit of 32767.
    if (!bild || !quelle || breite < 1 || hoehe < 1 || breite > 32767 || hoehe > 32767) return paramErr;
    const SInt16 tiefe = PrvGetPixelDepth(quelle);
    if (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8 && tiefe != 16 && tiefe != 32) return paramErr;
    SInt32 qb = 0, qh = 0;
    PrvGetGWorldSize(quelle, &qb, &qh);
    // A larger source is allowed and its top left part is used; a smaller one would make the pixel
    // loop read past its end.
    if (qb < breite || qh < hoehe) return paramErr;
    const SInt32 zeilenbytes = Bpsminimalbestimmen(tiefe, breite);
    const SInt32 m = Bpsminimalbestimmen(1, breite);
    // The top bit of the row bytes field is the pixel map flag, so the length must fit in the 15
    // bits below it.
    if (zeilenbytes > 0x7FFF) return paramErr;
    const bool indiziert = tiefe <= 8;

    pv::bytes::ByteWriter w;
    w.reserve(std::size_t(82) + 2 * std::size_t(hoehe) * std::size_t(m) + 8 + 256 * 8 +
              std::size_t(hoehe) * std::size_t(zeilenbytes));
    w.u32be(0);                                      //  0 base address
    w.u16be(UInt16(zeilenbytes | 0x8000));           //  4 row bytes, pixel map flag
    Rechteck(w, breite, hoehe);                      //  6 bounds
    w.u16be(0);                                      // 14 version
    w.u16be(0);                                      // 16 pack type
    w.u32be(0);                                      // 18 pack size
    w.s32be(Festkomma(bild->Aufloesungx));           // 22 horizontal resolution
    w.s32be(Festkomma(bild->Aufloesungy));           // 26 vertical resolution
    w.u16be(indiziert ? 0 : 16);                     // 30 pixel type
    w.u16be(UInt16(tiefe));                          // 32 pixel size
    w.u16be(indiziert ? 1 : 3);                      // 34 component count
    // Indexed pixels have one component as wide as the pixel; direct ones have three, of 5 bits at
    // depth 16 and of 8 bits at depth 32.
    w.u16be(UInt16(indiziert ? tiefe : (tiefe == 16 ? 5 : 8)));  // 36 component size
    w.u32be(0);                                      // 38 plane bytes
    w.u32be(0);                                      // 42 colour table handle
    w.u32be(0);                                      // 46 reserved
    w.u32be(0);                                      // 50 mask base address
    w.u16be(UInt16(m));                              // 54 mask row bytes
    Rechteck(w, breite, hoehe);                      // 56 mask bounds
    w.u32be(0);                                      // 64 icon bitmap base address
    w.u16be(UInt16(m));                              // 68 icon bitmap row bytes
    Rechteck(w, breite, hoehe);                      // 70 icon bitmap bounds
    w.u32be(0);                                      // 78 icon data handle

    // 82: the mask, one bit a pixel (all set without an alpha channel).
    GWorldPtr alpha = bild->Alphagworld;
    SInt32 ab = 0, ah = 0;
    if (alpha) PrvGetGWorldSize(alpha, &ab, &ah);
    // An alpha channel smaller than the icon is ignored, which leaves the mask fully set.
    if (alpha && (ab < breite || ah < hoehe)) alpha = nullptr;
    // Only a lock taken here is released afterwards, so a caller's own lock survives.
    const bool gesperrt = alpha && PrvIsGWorldLocked(alpha);
    if (alpha && !gesperrt) PrvLockGWorld(alpha);
    for (SInt32 y = 0; y < hoehe; ++y)
        for (SInt32 b = 0; b < m; ++b) {
            UInt8 byte = 0xFF;
            if (alpha) {
                byte = 0;
                // Stops at the icon's width, leaving padding bits clear. At width 10 the second
                // byte tests only pixels 8 and 9.
                for (SInt32 bit = 0; bit < 8 && b * 8 + bit < breite; ++bit)
                    if (Deckend(alpha, b * 8 + bit, y)) byte |= UInt8(0x80 >> bit);
            }
            w.u8(byte);
        }
    if (alpha && !gesperrt) PrvUnlockGWorld(alpha);
    // The icon bitmap: all set.
    for (SInt32 i = 0; i < hoehe * m; ++i) w.u8(0xFF);
    // The colour table.
    w.u32be(0);
    w.u16be(0);
    // A colour table stores its entry count less one: 255 for 8 bits, and -1 for the empty table
    // of direct pixels.
    w.s16be(indiziert ? SInt16((1 << tiefe) - 1) : SInt16(-1));
    if (indiziert)
        for (int i = 0; i < (1 << tiefe); ++i) {
            w.u16be(UInt16(i));
            w.u16be(bild->Bildpalette[i].red);
            w.u16be(bild->Bildpalette[i].green);
            w.u16be(bild->Bildpalette[i].blue);
        }
    // The pixels, rows of the minimal length.
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
    // The source rows may be longer than the icon's, so each row starts at the source's own stride
    // and only zeilenbytes are taken.
    const std::size_t quellzeile = std::size_t(PrvGetRowBytes(quelle));
    for (SInt32 y = 0; y < hoehe; ++y)
        for (SInt32 i = 0; i < zeilenbytes; ++i) w.u8(basis[std::size_t(y) * quellzeile + std::size_t(i)]);
    out = w.take();
    return noErr;
}

}  // namespace pv::resimages

bool Cicnspeichern(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus) {
    std::vector<UInt8> bytes;
    OSErr fehler = pv::resimages::Cicnbauen(bild, quelle, breite, hoehe, bytes);
    Handle block = nullptr;
    if (fehler == noErr) {
        block = NewHandle(Size(bytes.size()));
        if (!block) fehler = memFullErr;
    }
    if (fehler == noErr) {
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*block));
        // Opening the new file makes it the current resource file, which is where AddResource puts
        // the block. The previous one is remembered and restored on success and failure alike.
        const ResFileRefNum vorher = CurResFile();
        FSSpec d = ziel;
        FSSpec vorhanden;
        if (FSMakeFSSpec(d.vRefNum, d.parID, d.name, &vorhanden) == noErr) PrvDeleteFile(d);
        FSpCreateResFile(&d, FourCC("PXVN"), FourCC("cicn"), 0);
        fehler = ResError();
        if (fehler == noErr) {
            const ResFileRefNum fork = FSpOpenResFile(&d, fsRdWrPerm);
            fehler = ResError();
            if (fork != kResFileNotOpened) {
                if (fehler == noErr) {
                    AddResource(block, FourCC("cicn"), 128, d.name);
                    fehler = ResError();
                }
                if (fehler == noErr) {
                    // From here the resource file owns the handle and closing it releases the
                    // memory; clearing the pointer keeps the DisposeHandle below from freeing it
                    // twice.
                    block = nullptr;  // the file's now
                    UpdateResFile(fork);
                    fehler = ResError();
                }
                CloseResFile(fork);
                // The file is closed in any case, but an earlier error takes precedence over one
                // from closing.
                if (fehler == noErr) fehler = ResError();
            } else if (fehler == noErr) {
                // Without an open file and without an error code the save would pass for a
                // success, so a status is supplied.
                fehler = resFNotFound;
            }
        }
        UseResFile(vorher);
    }
    if (block) DisposeHandle(block);
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, ziel.name, modus);
        return false;
    }
    return true;
}
