// Lotus PIC charts: a 17-byte signature, then one-byte opcodes with their
// operands (big-endian words): moves and lines, polygons, texts with an
// alignment and a quarter-turn rotation, the text size, sixteen colours and
// the end. The chart's coordinates run 0 to 3200 to the right and 0 to 2310
// upwards; it is drawn with Core Graphics into a 3200 x 2311 image at 32
// bits. The colours are the preferences' sixteen chart colours when colour
// support is on; otherwise everything is black.
#include <algorithm>
#include <cmath>
#include <string>

#include "bridges/PrvControls.h"
#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "formats/raster1/ReaderBuffers.h"
#include "formats/vector/QdVectorShapes.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr UInt8 kLotuskennung[17] = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x44,
                                     0x00, 0x00, 0x00, 0x00, 0x0C, 0x7F, 0x09, 0x06};
constexpr SInt32 kLotusbreite = 3200;
constexpr SInt32 kLotushoehe = 2311;
constexpr double kLotusoben = 2310;  // the chart's highest y
constexpr SInt32 kLotustextgroesse = 59;
constexpr SInt32 kLotusgroesstetext = 1000;  // larger texts would not fit the chart
constexpr SInt16 kStrlotuslesen = 367;
constexpr SInt16 kStrlotusvorlaeufig = 121;
constexpr SInt16 kStrlotusformat = 368;
constexpr RGBColor kLotusschwarz{0, 0, 0};
constexpr RGBColor kLotusweiss{0xFFFF, 0xFFFF, 0xFFFF};

SInt32 Lotuswort(const UInt8* d, SInt64 o) { return SInt16(UInt16(d[o] << 8 | d[o + 1])); }

bool Lotusgleich(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The image's palette: white, then the chart colours that are neither black
// nor white (with colour support), black filling the rest of the first 16.
void Lotuspalette(RGBColor* palette, bool farbig, const RGBColor* farben) {
    palette[0] = kLotusweiss;
    if (!farbig) {
        palette[1] = kLotusschwarz;
        return;
    }
    std::fill(palette + 1, palette + 16, kLotusschwarz);
    SInt32 k = 1;
    for (SInt32 n = 0; n < 16 && k <= 14; ++n)
        if (!Lotusgleich(farben[n], kLotusschwarz) && !Lotusgleich(farben[n], kLotusweiss)) palette[k++] = farben[n];
}

struct Lotustext {
    double x = 0, y = 0;  // where the last text was drawn
};

// Draws the text at the current point (cx, cy) with the mode's alignment and
// rotation, measured in QuickDraw with the chosen font at the size.
void Lotustextzeichnen(CGContextRef ctx, GWorldPtr gw, UInt8 modus, const std::string& text, double cx, double cy,
                       SInt32 groesse, bool oberflaechenschrift, Lotustext& letzter) {
    const UInt8 ausrichtung = modus & 0x0F, drehung = modus >> 4;
    const double grad = drehung >= 1 && drehung <= 3 ? 90.0 * drehung : 0.0;
    const Str255 zeile(text);
    double w = 0, h = 0;
    GWorldRetten();
    PrvSetGWorld(gw);
    if (oberflaechenschrift) {
        Genevasetzen();
    } else {
        short helvetica = 0;
        GetFNum(Str255("Helvetica"), &helvetica);
        TextFont(helvetica);
    }
    TextSize(short(groesse));
    w = StringWidth(zeile);
    FontInfo info{};
    GetFontInfo(&info);
    h = info.ascent;
    GWorldRestaurieren();
    const double t = grad * 3.14159265358979323846 / 180.0, s = std::sin(t), c = std::cos(t);
    if (ausrichtung <= 8) {
        switch (ausrichtung) {
            case 0:
            case 2:
            case 4: letzter.x = cx - c * w / 2 + h * s / 2; break;
            case 1:
            case 5:
            case 7: letzter.x = cx; break;
            default: letzter.x = cx - c * w + h * s; break;
        }
        switch (ausrichtung) {
            case 0:
            case 1:
            case 3: letzter.y = cy - w * s / 2 + c * h / 2; break;
            case 2:
            case 5:
            case 6: letzter.y = cy - w * s + c * h; break;
            default: letzter.y = cy; break;
        }
    }
    Cgdrawtext(letzter.x, letzter.y, grad, zeile, ctx, kLotushoehe, Str255("Helvetica"), double(groesse));
}

}  // namespace

Boolean Lotuspicauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < SInt32(sizeof kLotuskennung)) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    if (!std::equal(d, d + sizeof kLotuskennung, kLotuskennung)) return false;
    Infotitelausgebennr(prozent, kStrlotuslesen);
    const Parameterrec& p = pv::prefs::Settings();
    const bool farbig = p.Openlotuscolorsupport != 0;
    Lotuspalette(bild->Bildpalette, farbig, p.Openlotuscolorarray);
    if (!pv::vectorshapes::Vektorpuffermachen(bild, kLotusbreite, kLotushoehe, 32, modus)) return false;
    Prozentbalkenzeichnen(prozent, true);
    PrvEraseWhiteGWorld(bild->Bildgworld);
    pv::bridges::GWorldLock sperre(bild->Bildgworld);
    Stringholen(kStrlotusvorlaeufig, bild->Formatname);
    CGContextRef ctx = PrvCreateGWorldContext(bild->Bildgworld, false, nullptr, false);
    if (!ctx) {
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        Bildpufferfreigeben(bild);
        return false;
    }
    Zaehler_starten(bild);
    PrvCGSetColor(ctx, kLotusschwarz);
    const auto y = [](SInt32 wert) { return kLotusoben - wert; };
    double cx = 0, cy = 0;
    SInt32 groesse = kLotustextgroesse;
    bool oberflaechenschrift = false;
    Lotustext letzter;
    SInt32 gezeigt = 0;
    for (SInt64 o = sizeof kLotuskennung; o < laenge;) {
        const UInt8 op = d[o++];
        if (op >= 0x60 && op <= 0x6F) break;
        if (op == 0x30 || op == 0xD0) {
            if (o + 1 > laenge) break;
            const SInt64 n = d[o];
            if (o + 1 + 4 * (n + 1) > laenge) break;
            CGContextBeginPath(ctx);
            for (SInt64 k = 0; k <= n; ++k) {
                cx = Lotuswort(d, o + 1 + 4 * k);
                cy = y(Lotuswort(d, o + 3 + 4 * k));
                if (k == 0) CGContextMoveToPoint(ctx, cx, kLotushoehe - cy);
                else CGContextAddLineToPoint(ctx, cx, kLotushoehe - cy);
            }
            CGContextClosePath(ctx);
            // A polygon of more than two points is filled without an
            // outline; a shorter one is a black line.
            if (n > 1) {
                CGContextFillPath(ctx);
            } else {
                PrvCGSetColor(ctx, kLotusschwarz);
                CGContextStrokePath(ctx);
            }
            PrvCGSetColor(ctx, kLotusschwarz);
            o += 1 + 4 * (n + 1);
        } else if (op == 0xA0 || op == 0xA2) {
            if (o + 4 > laenge) break;
            const double x = Lotuswort(d, o), neuy = y(Lotuswort(d, o + 2));
            if (op == 0xA2) PrvCGStrokeLine(ctx, cx, cy, x, neuy, kLotushoehe);
            cx = x, cy = neuy;
            o += 4;
        } else if (op == 0xA7) {
            if (o + 1 > laenge) break;
            oberflaechenschrift = d[o++] != 0;
        } else if (op == 0xA8) {
            if (o + 1 > laenge) break;
            const UInt8 textmodus = d[o++];
            std::string text;
            for (; o < laenge && d[o] != 0; ++o)
                if (text.size() < 255) text += char(d[o]);
            if (o < laenge) ++o;  // the closing zero
            if (!text.empty())
                Lotustextzeichnen(ctx, bild->Bildgworld, textmodus, text, cx, cy, groesse, oberflaechenschrift,
                                  letzter);
        } else if (op == 0xAC) {
            if (o + 4 > laenge) break;
            groesse = std::clamp(Lotuswort(d, o + 2), 1, kLotusgroesstetext);
            o += 4;
        } else if (op >= 0xB0 && op <= 0xBF) {
            if (farbig) PrvCGSetColor(ctx, p.Openlotuscolorarray[op & 0x0F]);
        }
        const auto stand = SInt32(std::min<SInt64>(o, laenge) * 100 / laenge);
        if (stand > gezeigt) {
            gezeigt = stand;
            ProzentZahlSetzen(prozent, stand);
        }
    }
    PrvReleaseContext(&ctx);
    bild->Formatcode = FourCC("LPIC");
    Stringholen(kStrlotusformat, bild->Formatname);
    Zaehler_stoppen(bild);
    return true;
}
