// RISC OS Draw files: a 40-byte header ("Draw", two version words, a
// 12-byte creator name, the bounding box) and objects of type, size and
// bounding box. Only the text objects are drawn, in the port's font, into a
// 16-bit image of the bounding box's size; paths, font tables and the rest
// are passed over. Little-endian words; 256 Draw units a pixel, y growing
// upwards. Texts are Latin-1.
#include <algorithm>
#include <string>

#include "bridges/PrvGWorld.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStracornlesen = 367;
constexpr SInt16 kStracornformat = 703;
constexpr SInt16 kStracornformatfertig = 704;
constexpr SInt32 kAcornkopf = 40;
constexpr SInt32 kAcornobjektkopf = 24;
constexpr SInt32 kAcorntextfelder = 28;  // colours, style, sizes, baseline
constexpr SInt64 kDrawprpixel = 256;

SInt32 Acornwort(const UInt8* d, SInt64 o) {
    return SInt32(UInt32(d[o]) | UInt32(d[o + 1]) << 8 | UInt32(d[o + 2]) << 16 | UInt32(d[o + 3]) << 24);
}

RGBColor Acornfarbe(const UInt8* d, SInt64 o) {
    return RGBColor{UInt16(d[o + 1] * 257), UInt16(d[o + 2] * 257), UInt16(d[o + 3] * 257)};
}

// The object's text: bytes up to a zero byte or the object's end, at most
// 255, from Latin-1 into the port's character set.
Str255 Acorntext(const UInt8* d, SInt64 anfang, SInt64 ende) {
    std::string s;
    for (SInt64 o = anfang; o < ende && d[o] != 0 && s.size() < 255; ++o) {
        UInt8 zeichen = d[o];
        if (zeichen >= 0x80 && !pv::text::UnicodeToMacRoman(char32_t(zeichen), &zeichen)) zeichen = '?';
        s += char(zeichen);
    }
    return Str255(s);
}

}  // namespace

Boolean Acorndrawauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < kAcornkopf) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    if (!std::equal(d, d + 4, "Draw")) return false;
    const SInt64 x0 = Acornwort(d, 24), y0 = Acornwort(d, 28), x1 = Acornwort(d, 32), y1 = Acornwort(d, 36);
    if (x0 >= x1 || y0 >= y1) return false;
    // A box under one pixel gives no image; one beyond the ceiling cannot
    // be made.
    const SInt64 breite = (x1 - x0) / kDrawprpixel, hoehe = (y1 - y0) / kDrawprpixel;
    if (breite < 1 || hoehe < 1) return false;
    Infotitelausgebennr(prozent, kStracornlesen);
    SInt32 status = breite * hoehe > pv::graphics::MaxImagePixels() || breite > 32767 || hoehe > 32767
                        ? SInt32(memFullErr)
                        : Prvnewgworldandctab(&bild->Bildgworld, SInt32(breite), SInt32(hoehe), 16, bild->Bildpalette,
                                              &bild->Bildfarbtabelle);
    if (status != noErr) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Systemalrtausfuehren(SInt16(status), Str255(), modus);
        return false;
    }
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = 16;
    Prozentbalkenzeichnen(prozent, true);
    PrvEraseWhiteGWorld(bild->Bildgworld);
    pv::bridges::GWorldLock sperre(bild->Bildgworld);
    Stringholen(kStracornformat, bild->Formatname);
    GWorldRetten();
    PrvSetGWorld(bild->Bildgworld);
    Zaehler_starten(bild);

    SInt32 gezeigt = 0;
    for (SInt64 o = kAcornkopf; o + 8 <= laenge;) {
        const SInt32 typ = Acornwort(d, o), groesse = Acornwort(d, o + 4);
        // An object must at least hold its header: anything smaller would
        // not move on, so the walk ends there.
        if (groesse < kAcornobjektkopf) break;
        const SInt64 ende = std::min<SInt64>(o + groesse, laenge);
        const SInt64 t = o + kAcornobjektkopf;
        if (typ == 1 && t + kAcorntextfelder <= ende) {
            const RGBColor vorne = Acornfarbe(d, t), hinten = Acornfarbe(d, t + 4);
            RGBForeColor(&vorne);
            RGBBackColor(&hinten);
            TextSize(short(std::clamp(Acornwort(d, t + 16) / 256, 0, 32767)));
            const SInt64 x = (SInt64(Acornwort(d, t + 20)) - x0) / kDrawprpixel;
            const SInt64 y = (y1 - SInt64(Acornwort(d, t + 24))) / kDrawprpixel;
            MoveTo(short(std::clamp<SInt64>(x, -32768, 32767)), short(std::clamp<SInt64>(y, -32768, 32767)));
            DrawString(Acorntext(d, t + kAcorntextfelder, ende));
        }
        o += groesse;
        const auto stand = SInt32(std::min<SInt64>(o, laenge) * 100 / laenge);
        if (stand > gezeigt) {
            gezeigt = stand;
            GWorldRestaurieren();
            ProzentZahlSetzen(prozent, stand);
            GWorldRetten();
            PrvSetGWorld(bild->Bildgworld);
        }
    }
    GWorldRestaurieren();
    bild->Formatcode = FourCC("Draw");
    Stringholen(kStracornformatfertig, bild->Formatname);
    Zaehler_stoppen(bild);
    return true;
}
