/*
 * Shows the mouse position or a size in a small palette and in the image window's bottom bar, and
 * runs the measuring tool, which borrows the palette for its running reading. Koordinatenausgeben
 * is the entry for new values: it skips repeats, updates the ruler markers and the bottom bar,
 * then the palette. The last values and their kind are kept in the image record, from which
 * Redrawkoordinaten restores the display. Werkzeugmessen follows a drag, feeds its points through
 * the same route and stores the result as a comment and on the clipboard. Positions are passed in
 * counted from 1, while pixel lookups count from 0.
 */
#include "tools/CoordinatesPalette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/DialogLifecycle.h"
#include "foundation/InternalFonts.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/PalettePlacement.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "foundation/SmallUtilities.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "processing/Histogram.h"
#include "records/Bildrec.h"
#include "tools/DetailPalette.h"
#include "tools/ImageInfoPalette.h"
#include "tools/ImageInformationTexts.h"
#include "tools/LinesShapes.h"
#include "tools/PencilEraser.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "tools/ToolBox.h"
#include "tools/WindowDrawingHelpers.h"
#include "windows/BottomBar.h"
#include "windows/ImageDrawing.h"
#include "windows/Rulers.h"

namespace {

constexpr SInt16 kKoKoordinatentitel = 735;
constexpr SInt16 kKoLabelposx = 296, kKoLabelposy = 297, kKoLabelbreite = 298, kKoLabelhoehe = 299;
constexpr SInt16 kKoLabeldistanz = 1158, kKoLabelflaeche = 1159, kKoLabelradius = 1160;
constexpr SInt16 kKoLabelminimum = 1161, kKoLabelmaximum = 1162, kKoLabelmittel = 1163;
constexpr SInt16 kKoEinheitenliste = 134;
constexpr SInt16 kKoMessmodusmenue = 1627;
constexpr SInt16 kKoKalibrierdialog = 4030;
constexpr SInt16 kKoKalibrierlaenge = 4, kKoKalibriereinheit = 5;
constexpr SInt16 kKoKommentarseite = 5;
// Room for two more rows of 12 pixels, which makes the palette 35 instead of 11 pixels high.
constexpr SInt32 kKoGeorefzusatz = 24;
constexpr double kKoPi = 3.141592654;
constexpr UInt8 kKoGradzeichen = 161;  // Mac Roman degree sign
// Decimals of the units in the palette (index = unit).
constexpr SInt16 kKoPalettendezimalen[7] = {0, 0, 2, 3, 2, 1, 1};

bool OffenKo(WindowRef w) { return w && IsValidWindowPtr(w); }

Parameterrec* ParamKo() { return G_origingParameterPtr; }

// Without a settings record the unit is 1, whole pixels.
SInt32 EinheitKo() { return ParamKo() ? ParamKo()->Displayunit : 1; }

void PalettengroesseKo(WindowRef w, SInt32& breite, SInt32& hoehe) { Prvgetwindowwidthheight(w, &breite, &hoehe); }

// A top corner of the window's port in global coordinates. LocalToGlobal converts from the current
// port, so the window's port is set for the call and the caller's is put back.
Point Globaloben(WindowRef w, bool rechts) {
    Rect r{};
    GetWindowPortBounds(w, &r);
    Point p{r.top, rechts ? r.right : r.left};
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(w);
    LocalToGlobal(&p);
    SetPort(alt);
    return p;
}

// Where the palette's content goes: above the image window's top edge,
// ending 29 pixels before its right edge.
Rect Palettenrect(const Bildrec* bild) {
    const Point l = Globaloben(bild->Bildfenster, false);
    const Point r = Globaloben(bild->Bildfenster, true);
    const SInt32 zusatz = bild->Georeferenzgueltig ? kKoGeorefzusatz : 0;
    // With the image window's top at 100 and its right edge at 600, the palette covers 431 to 571
    // across and 83 to 94 down. With a georeference it ends at 118 and so reaches over the image's
    // top edge.
    return Rect{SInt16(l.v - 17), SInt16(r.h - 169), SInt16(l.v - 6 + zusatz), SInt16(r.h - 29)};
}

void RechtsbuendigKo(const Str255& text, SInt32 rechts, SInt32 grundlinie) {
    MoveTo(SInt16(rechts - StringWidth(text)), SInt16(grundlinie));
    DrawString(text);
}

void LabelKo(SInt16 n, Str255& s) { Stringholen(n, s); }

// The string list counts from 1; a unit below that gives an empty name.
Str255 EinheitsnameKo(SInt32 einheit) {
    Str255 s;
    if (einheit >= 1) PVGetIndString(s, kKoEinheitenliste, SInt16(einheit));
    return s;
}

// The palette's port as the current port, Geneva 9; the caller's port is kept.
class Palettenport {
public:
    explicit Palettenport(WindowRef w) {
        GetPort(&alt_);
        SetPortWindowPort(w);
        Genevasetzen();
    }
    ~Palettenport() { SetPort(alt_); }
    Palettenport(const Palettenport&) = delete;
    Palettenport& operator=(const Palettenport&) = delete;

private:
    GrafPtr alt_ = nullptr;
};

// The bottom bar's position and colour text.
void Fussleisteausgeben(Bildrec* bild, SInt32 x, SInt32 y, bool istgroesse) {
    const Parameterrec* p = ParamKo();
    if (!p || !p->Displayshowdetailsinwindow || bild->Bildfilm || !OffenKo(bild->Bildfenster)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(bild->Bildfenster);
    Bildclippen(bild, false);
    Genevasetzen();
    // Counting from zero applies to positions; a width or height is shown as it is.
    const bool nullbasis = p->Displaypositionbasezero && !istgroesse;
    const Str255 xt(std::to_string(nullbasis ? x - 1 : x)), yt(std::to_string(nullbasis ? y - 1 : y));
    SInt16 index = 0;
    RGBColor farbe{};
    // The values count from 1, the pixel lookup from 0. Its answer is not checked, so the colour
    // it leaves behind is what gets shown.
    Punktfarbeholen(bild, x - 1, y - 1, index, farbe, 1);
    const Str255 r(std::to_string(farbe.red >> 8)), g(std::to_string(farbe.green >> 8)),
        b(std::to_string(farbe.blue >> 8));
    Rect fenster{};
    GetWindowPortBounds(bild->Bildfenster, &fenster);
    if (bild->Fussleistevorhanden) {
        const Rect& box = bild->Infofeldrect;
        Grauenleerenkastenausgeben(box);
        Str255 t("X: ");
        t.append(xt);
        t.append(" Y: ");
        t.append(yt);
        t.append(" R: ");
        t.append(r);
        t.append(" G: ");
        t.append(g);
        t.append(" B: ");
        t.append(b);
        MoveTo(SInt16(box.left + 3), SInt16(box.bottom - 6));
        DrawString(t);
    } else {
        // Without an information box the values go into fixed columns left of B. The first erased
        // area holds x and y, the second red, green and blue; they are right-aligned, so that
        // numbers of different length end at the same place.
        const SInt32 B = Bildbottominfobreitebestimmen(bild);
        const SInt32 unten = fenster.bottom;
        const Rect a{SInt16(unten - 14), SInt16(B - 192), SInt16(unten), SInt16(B - 130)};
        const Rect c{SInt16(unten - 14), SInt16(B - 128), SInt16(unten), SInt16(B - 62)};
        EraseRect(&a);
        EraseRect(&c);
        RechtsbuendigKo(xt, B - 162, unten - 3);
        RechtsbuendigKo(yt, B - 130, unten - 3);
        RechtsbuendigKo(r, B - 108, unten - 3);
        RechtsbuendigKo(g, B - 86, unten - 3);
        RechtsbuendigKo(b, B - 64, unten - 3);
    }
    Bildclippen(bild, false);
    SetPort(alt);
}

}  // namespace

namespace pv::tools {

// The eight values are two lines of two points, x before y: points 0 and 1, then points 2 and 3.
// The difference of their directions is brought into 0 to 360 degrees and folded to at most 180:
// -90 becomes 270, then 90. The order of the points matters, since turning one line round turns 30
// degrees into 150.
double Winkelzwischen(const SInt32 (&p)[8]) {
    const double a1 = Arctan2(double(p[3] - p[1]), double(p[2] - p[0]));
    const double a2 = Arctan2(double(p[7] - p[5]), double(p[6] - p[4]));
    double w = (a1 - a2) * 180.0 / kKoPi;
    while (w < 0) w += 360;
    while (w >= 360) w -= 360;
    if (w >= 180) w = 360 - w;
    return w;
}

void Winkeltext(double grad, Str255& text) {
    Extendedinstring(grad, 2, text, false);
    text.append(char(kKoGradzeichen));
}

// Modes 1 and 2 give a length, 3 and 5 the area of the rectangle, 4 half its width as a radius;
// other modes leave the text empty. For a drag 30 across and 40 down at scale 0.5 this gives 25,
// 300 and 7.5. The area takes the scale twice, once for each side.
void Messwerttext(SInt32 modus, Point p, Point q, double massstab, const Str255& einheit, Str255& text) {
    text.clear();
    const double dx = double(p.h) - q.h, dy = double(p.v) - q.v;
    double wert = 0;
    switch (modus) {
        case 1:
        case 2: wert = std::sqrt(dx * dx + dy * dy) * massstab; break;
        case 3:
        case 5: wert = std::fabs(dx) * std::fabs(dy) * massstab * massstab; break;
        case 4: wert = std::fabs(dx) * 0.5 * massstab; break;
        default: return;
    }
    Extendedinstring(wert, 2, text, true);
    text.append(" ");
    text.append(einheit);
    if (modus == 3 || modus == 5) text.append("^2");
}

// The corners may come in any order. Counts of 10 at value 100 and 10 at value 200 in a 5 x 4
// rectangle give minimum 100, maximum 200 and mean 3000 / 20 = 150. Without counts, minimum and
// maximum stay 0, and a rectangle without area has the mean 0 instead of a division by zero.
Rechteckstatistik Statistikberechnen(Point p, Point q, const SInt32 (&zaehler)[256]) {
    Rechteckstatistik s{std::min<SInt32>(p.h, q.h), std::min<SInt32>(p.v, q.v), std::max<SInt32>(p.h, q.h),
                        std::max<SInt32>(p.v, q.v), 0, 0, 0.0};
    double summe = 0;
    bool erster = true;
    for (SInt32 i = 0; i < 256; ++i) {
        if (zaehler[i] <= 0) continue;
        summe += double(i) * zaehler[i];
        if (erster) s.minimum = i;
        erster = false;
        s.maximum = i;
    }
    const double flaeche = double(s.rechts - s.links) * double(s.unten - s.oben);
    s.mittel = flaeche > 0 ? summe / flaeche : 0.0;
    return s;
}

// The larger side decides: 640 x 900 counts as 900 and gives yellow. Below 800 the colour is red,
// from 1200 on green.
RGBColor Groessenampel(SInt32 x, SInt32 y) {
    const SInt32 m = std::max(x, y);
    // Multiplying by 257 spreads 0 to 255 over the full 16 bits: 255 becomes 65535.
    auto c = [](int r, int g, int b) { return RGBColor{UInt16(r * 257), UInt16(g * 257), UInt16(b * 257)}; };
    if (m < 800) return c(255, 10, 50);
    if (m < 1200) return c(255, 255, 50);
    return c(50, 255, 50);
}

}  // namespace pv::tools

void Koordinaten_init() {}

void Wertineinheitholen(const Bildrec* bild, double wert, Str255& text) {
    text.clear();
    if (!bild) return;
    pv::tools::Pixelineinheit(wert, bild->Aufloesungx, EinheitKo(), kKoPalettendezimalen, text);
}

// An area from two lengths in pixels. In unit 1 both sides are rounded first and multiplied in 64
// bits, so large images do not overflow.
void Wert12ineinheitholen(const Bildrec* bild, double a, double b, Str255& text) {
    text.clear();
    if (!bild) return;
    const SInt32 e = EinheitKo();
    if (e == 1) {
        text.assign(std::to_string(SInt64(std::llround(a)) * SInt64(std::llround(b))));
        return;
    }
    static constexpr double kFaktor[7] = {0, 1, 25.4, 2.54, 1, 72, 6};
    const double r = bild->Aufloesungx;
    // Written as a negated comparison so that a resolution that is not a number is refused as well
    // as zero; the text then stays empty.
    if (e < 2 || e > 6 || !(r > 0)) return;
    // Each side is converted on its own before multiplying: 300 x 300 pixels at resolution 300 in
    // unit 2 are 25.4 x 25.4 = 645.16.
    Extendedinstring((a / r * kFaktor[e]) * (b / r * kFaktor[e]), kKoPalettendezimalen[e], text, true);
}

void Koordinatentoggeln(Bildrec* bild) {
    if (!bild) return;
    bild->Tabversteckt = 0;
    if (OffenKo(bild->Koordinatenfenster)) {
        Prvfensterloeschen(bild->Koordinatenfenster);
        bild->Koordinatenfenster = nullptr;
        return;
    }
    bild->Koordinatenfenster = nullptr;
    if (!OffenKo(bild->Bildfenster)) return;
    Str255 titel;
    Stringholen(kKoKoordinatentitel, titel);
    bild->Koordinatenfenster = Prvfenstererzeugen(titel, Palettenrect(bild), false, false);
    if (!bild->Koordinatenfenster) return;
    // -1 means that there are no values yet, so the first redraw draws the labels alone.
    bild->Koordinatenletztex = bild->Koordinatenletztey = -1;
    Prvfenstershow(bild->Koordinatenfenster);
    SelectWindow(bild->Koordinatenfenster);
    Redrawkoordinaten(bild);
}

// Moves the palette without resizing it; the height stays as it was when the palette was opened.
void Koordinatenpositionieren(Bildrec* bild) {
    if (!bild || !OffenKo(bild->Koordinatenfenster) || !OffenKo(bild->Bildfenster)) return;
    const Rect r = Palettenrect(bild);
    MoveWindow(bild->Koordinatenfenster, r.left, r.top, false);
}

void Redrawkoordinaten(Bildrec* bild) {
    if (!bild || !OffenKo(bild->Koordinatenfenster)) return;
    Palettenport port(bild->Koordinatenfenster);
    SInt32 breite = 0, hoehe = 0;
    PalettengroesseKo(bild->Koordinatenfenster, breite, hoehe);
    // Without a georeference just the top 11 lines are erased, which spares the reading that
    // Werkzeugmessen shows below them while it drags.
    const Rect oben{0, 0, SInt16(bild->Georeferenzgueltig ? hoehe : 11), SInt16(breite)};
    EraseRect(&oben);
    ForeColor(blackColor);
    const bool groesse = bild->Koordinatenletzteart != 0;
    Str255 s;
    LabelKo(groesse ? kKoLabelbreite : kKoLabelposx, s);
    // An italic label shows that the next origin pick is armed.
    TextFace(bild->Koordinatenursprungwahl ? italic : normal);
    MoveTo(1, 9);
    DrawString(s);
    TextFace(normal);
    MoveTo(51, 0);
    LineTo(51, 10);
    LabelKo(groesse ? kKoLabelhoehe : kKoLabelposy, s);
    MoveTo(53, 9);
    DrawString(s);
    MoveTo(SInt16(breite - 39), 0);
    LineTo(SInt16(breite - 39), 10);
    const Str255 einheit = EinheitsnameKo(EinheitKo());
    // Centres the unit in the last 40 pixels: in a palette 140 wide, a name of 20 pixels starts at
    // 140 + 10 - 38 = 112.
    MoveTo(SInt16(breite + (40 - StringWidth(einheit)) / 2 - 38), 9);
    DrawString(einheit);
    if (bild->Georeferenzgueltig) {
        MoveTo(0, 11);
        LineTo(SInt16(breite), 11);
        MoveTo(0, 23);
        LineTo(SInt16(breite), 23);
        LabelKo(kKoLabelposx, s);
        MoveTo(1, 21);
        DrawString(s);
        LabelKo(kKoLabelposy, s);
        MoveTo(1, 33);
        DrawString(s);
    }
    // The last values again (Koordinatenausgeben skips unchanged ones).
    const SInt16 x = bild->Koordinatenletztex, y = bild->Koordinatenletztey;
    bild->Koordinatenletztex = bild->Koordinatenletztey = -1;
    // The kind passed on equals the stored one, so Koordinatenausgeben draws the values and does
    // not call back here. Negative values are not brought back.
    if (x >= 0 && y >= 0) Koordinatenausgeben(bild, x, y, groesse, false);
}

void Koordinatenausgeben(Bildrec* bild, SInt32 x, SInt32 y, bool istgroesse, bool farbig) {
    if (!bild) return;
    const SInt16 art = istgroesse ? 1 : 0;
    // The kind is compared too, since a size can have the same numbers as the position before it.
    if (x == bild->Koordinatenletztex && y == bild->Koordinatenletztey && art == bild->Koordinatenletzteart) return;
    if (OffenKo(bild->Bildfenster)) Displayrulermarker(bild, 1, x - 1, y - 1);
    // The record keeps 16 bits. A value beyond them is stored clamped, 40000 as 32767, so it
    // differs at the next call and is drawn again.
    bild->Koordinatenletztex = SInt16(std::clamp<SInt32>(x, -32768, 32767));
    bild->Koordinatenletztey = SInt16(std::clamp<SInt32>(y, -32768, 32767));
    // Comes before the palette test, so the bottom bar follows the mouse with the palette closed
    // as well.
    Fussleisteausgeben(bild, x, y, istgroesse);
    if (!OffenKo(bild->Koordinatenfenster)) {
        bild->Koordinatenletzteart = art;
        return;
    }
    // Positions and sizes have different labels, so a change of kind needs the whole palette
    // redrawn. The new kind must be stored first: the redraw picks its labels by it, and an old
    // value would send the two functions round in circles.
    if (art != bild->Koordinatenletzteart) {
        bild->Koordinatenletzteart = art;
        Redrawkoordinaten(bild);
        return;  // the redraw shows the values
    }
    Palettenport port(bild->Koordinatenfenster);
    SInt32 breite = 0, hoehe = 0;
    PalettengroesseKo(bild->Koordinatenfenster, breite, hoehe);
    const Rect a{0, 16, 10, 51}, b{0, 66, 10, 101};
    if (farbig) {
        const RGBColor c = pv::tools::Groessenampel(x, y);
        RGBForeColor(&c);
        PaintRect(&a);
        PaintRect(&b);
        ForeColor(blackColor);
    } else {
        EraseRect(&a);
        EraseRect(&b);
    }
    SInt32 wx = x, wy = y;
    // Positions are reckoned from the chosen origin, sizes are not: an x of 120 with the origin at
    // 100 reads 20.
    if (!istgroesse) {
        wx -= bild->Koordinatenursprungh;
        wy -= bild->Koordinatenursprungv;
        if (ParamKo() && ParamKo()->Displaypositionbasezero) {
            wx -= 1;
            wy -= 1;
        }
    }
    Str255 tx, ty;
    Wertineinheitholen(bild, wx, tx);
    pv::tools::Pixelineinheit(wy, bild->Aufloesungx, EinheitKo(), kKoPalettendezimalen, ty);
    RechtsbuendigKo(tx, 50, 9);
    RechtsbuendigKo(ty, 100, 9);
    if (bild->Georeferenzgueltig) {
        const Rect z1{12, 16, 23, SInt16(breite)}, z2{24, 16, 35, SInt16(breite)};
        EraseRect(&z1);
        EraseRect(&z2);
        Str255 gx, gy;
        // The tie point belongs to the first pixel, hence the - 1. Map heights grow upwards while
        // image rows grow downwards, so y is subtracted: with tie point 5000 and pixel size 2, row
        // 11 reads 4980.
        Extendedinstring((x - 1) * bild->Geopixelgroessex + bild->Geotiepunktx, 0, gx, false);
        Extendedinstring(bild->Geotiepunkty - (y - 1) * bild->Geopixelgroessey, 0, gy, false);
        gx.append("m");
        gy.append("m");
        RechtsbuendigKo(gx, breite, 21);
        RechtsbuendigKo(gy, breite, 33);
    }
}

// Arms or disarms picking the origin; Koordinatenursprungsetzen does nothing unless it is armed,
// and disarms it after one pick.
void Klickinkoordinatenfenster(Bildrec* bild) {
    if (!bild) return;
    bild->Koordinatenursprungwahl = !bild->Koordinatenursprungwahl;
    Redrawkoordinaten(bild);
}

void Koordinatenursprungsetzen(Bildrec* bild, Point where) {
    if (!bild || !bild->Koordinatenursprungwahl) return;
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxy(bild, where, x, y);
    // Positions are shown 1-based: the picked pixel reads 0, 0.
    bild->Koordinatenursprungh = x + 1;
    bild->Koordinatenursprungv = y + 1;
    bild->Koordinatenursprungwahl = false;
    Redrawkoordinaten(bild);
}

// Points 0 and 1 are the ends of the first line, 2 and 3 those of the second. An index outside 0
// to 3 would write past the eight values and is refused with an empty text.
void Winkelpunktsetzen(Bildrec* bild, SInt32 index, SInt32 x, SInt32 y, Str255& text) {
    text.clear();
    if (!bild || index < 0 || index > 3) return;
    bild->Messpunkte[2 * index] = x;
    bild->Messpunkte[2 * index + 1] = y;
    // The settings get the whole set at each change, so Editgoniometer must have room for eight
    // values.
    if (ParamKo()) std::copy(std::begin(bild->Messpunkte), std::end(bild->Messpunkte), ParamKo()->Editgoniometer);
    pv::tools::Winkeltext(pv::tools::Winkelzwischen(bild->Messpunkte), text);
}

void Messenmodusaendern(Bildrec* bild, SInt32 h, SInt32 v) {
    if (!bild) return;
    MenuRef menu = nullptr;
    if (!Hmenuholen(kKoMessmodusmenue, menu) || !menu) return;
    // Keeps the item to be marked within the six modes, whatever the record holds.
    const SInt16 alt = SInt16(std::clamp<SInt32>(bild->Messmodus, 1, 6));
    CheckMenuItem(menu, alt, true);
    Point global{SInt16(v), SInt16(h)};
    LocalToGlobal(&global);
    const long wahl = PopUpMenuSelect(menu, global.v, global.h, alt);
    CheckMenuItem(menu, alt, false);
    Hmenufreigeben(menu);
    const SInt16 item = SInt16(wahl & 0xFFFF);
    // The upper half of the result is the menu's id and is 0 when nothing was chosen; the lower
    // half is the item, which equals the mode.
    if ((wahl >> 16) != 0 && item >= 1 && item <= 6 && item != bild->Messmodus) bild->Messmodus = item;
}

namespace {

// The feedback of a measure drag from p to q (window points), drawn in
// pattern exclusive-or so that drawing it twice removes it.
void Messrueckmeldung(SInt32 modus, Point p, Point q) {
    PenMode(patXor);
    PenSize(1, 1);
    switch (modus) {
        case 3:
        case 5: {
            const Rect r{std::min(p.v, q.v), std::min(p.h, q.h), std::max(p.v, q.v), std::max(p.h, q.h)};
            FrameRect(&r);
            break;
        }
        case 4: {
            // The circle's diameter is the horizontal distance, centred between the two heights.
            // From h 10, v 20 to h 50, v 40 this gives d = 40 and the middle 30, so the oval spans
            // 10 to 50 both ways. Adding d to the top keeps it round for odd d too.
            const SInt16 d = SInt16(std::abs(q.h - p.h));
            const SInt16 mitte = SInt16((p.v + q.v) / 2);
            const Rect r{SInt16(mitte - d / 2), std::min(p.h, q.h), SInt16(mitte - d / 2 + d), std::max(p.h, q.h)};
            FrameOval(&r);
            break;
        }
        default:
            MoveTo(p.h, p.v);
            LineTo(q.h, q.v);
            break;
    }
    // Leaves exclusive-or mode, so that later drawing in this port paints normally.
    PenNormal();
}

// The calibration dialog after a line of `laenge` pixels.
void Kalibrieren(Bildrec* bild, double laenge) {
    DialogRef dialog = ModalZeichnen(kKoKalibrierdialog, 0);
    if (!dialog) return;
    // The field starts with the measured length in pixels; the user replaces it with the true
    // length.
    Setzeitemtextausextended(dialog, kKoKalibrierlaenge, laenge, 1, false);
    SelectDialogItemText(dialog, kKoKalibrierlaenge, 0, 32767);
    ControlRef popup = nullptr;
    GetDialogItemAsControl(dialog, kKoKalibriereinheit, &popup);
    if (popup) SetControlValue(popup, SInt16(std::clamp<SInt32>(bild->Messeinheit, 1, 6)));
    SInt16 item = 0;
    do Modalwartenauftastenormal(dialog, item);
    while (item != 1 && item != 2);
    if (item == 1) {
        const double eingabe = Holeitemtextalsextended(dialog, kKoKalibrierlaenge);
        const SInt32 einheit = popup ? GetControlValue(popup) : bild->Messeinheit;
        bild->Messeinheit = std::clamp<SInt32>(einheit, 1, 6);
        if (ParamKo()) ParamKo()->Editcaliperunit = bild->Messeinheit;
        // A line of no length gives no scale: the old one stays.
        if (laenge > 0 && eingabe > 0 && std::isfinite(eingabe)) bild->Messmassstab = eingabe / laenge;
        // Confirming switches from calibrating to measuring lengths, so the next drag does not
        // open the dialog again.
        bild->Messmodus = 2;
    }
    SInt32 position = 0;
    ModalLoeschen(dialog, position);
}

// Puts the reading into the comment of the information palette and on the
// clipboard.
void Lesungablegen(Bildrec* bild, Str255 text) {
    if (!OffenKo(bild->Bildinfofenster)) Bildinfotoggeln(bild);
    // Tested again because opening the palette can fail; the reading then still goes to the
    // clipboard.
    if (OffenKo(bild->Bildinfofenster) && bild->Bildinfoseite != kKoKommentarseite) {
        Removetehdl(bild);
        bild->Bildinfoseite = kKoKommentarseite;
        if (ParamKo()) ParamKo()->Displaydefaultinfotab = kKoKommentarseite;
        Redrawbildinfo(bild, true);
    }
    text.append(char(13));
    Prvzeroscrap();
    Prvputscrap(text.length(), 'TEXT', text.view().data());
    // Runs after the text is on the clipboard, as it is given the image and not the text.
    Kommentarpaste(bild);
}

}  // namespace

// Runs a whole drag, from the held button to the stored reading. The start point stays fixed,
// except in mode 6, where the drag moves one end of an existing line. Distances are taken between
// image pixels, not window points, so the zoom does not change them.
void Werkzeugmessen(Bildrec* bild, Point where) {
    if (!bild || !OffenKo(bild->Bildfenster) || !StillDown()) return;
    if (!OffenKo(bild->Koordinatenfenster)) Koordinatentoggeln(bild);
    SInt32 pb = 0, ph = 0;
    const bool palette = OffenKo(bild->Koordinatenfenster);
    if (palette) {
        PalettengroesseKo(bild->Koordinatenfenster, pb, ph);
        // The palette grows by one row for the running reading, from 11 to 23 pixels without a
        // georeference. The old size stays in pb and ph for groessezurueck, which has to run on
        // every way out from here on.
        SizeWindow(bild->Koordinatenfenster, SInt16(pb), SInt16(2 * ph + 1), false);
        Palettenport port(bild->Koordinatenfenster);
        const Rect unten{SInt16(ph), 0, SInt16(2 * ph + 1), SInt16(pb)};
        EraseRect(&unten);
        MoveTo(0, SInt16(ph));
        LineTo(SInt16(pb), SInt16(ph));
    }
    auto groessezurueck = [&] {
        if (palette && OffenKo(bild->Koordinatenfenster)) {
            SizeWindow(bild->Koordinatenfenster, SInt16(pb), SInt16(ph), false);
            Invalfenster(bild->Koordinatenfenster);
        }
    };
    const SInt32 modus = std::clamp<SInt32>(bild->Messmodus, 1, 6);
    Punktaufrasterziehen(bild, where);
    SetPortWindowPort(bild->Bildfenster);
    SInt32 gewaehlt = -1;
    if (modus == 6) {
        for (SInt32 i = 0; i < 4; ++i) {
            SInt32 h = 0, v = 0;
            Grafikinbildschirmumrechnen(bild, bild->Messpunkte[2 * i], bild->Messpunkte[2 * i + 1], h, v);
            // A point is hit within 4 window pixels in both directions. The loop goes on after a
            // hit, so of several points close together the last one is taken.
            if (std::abs(h - where.h) <= 4 && std::abs(v - where.v) <= 4) gewaehlt = i;
        }
        if (gewaehlt < 0) {
            groessezurueck();
            return;
        }
    }
    Point fest = where;
    if (modus == 6) {
        // Flipping the lowest bit gives the other end of the same line: 0 pairs with 1, 2 with 3.
        const SInt32 f = gewaehlt ^ 1;
        SInt32 h = 0, v = 0;
        Grafikinbildschirmumrechnen(bild, bild->Messpunkte[2 * f], bild->Messpunkte[2 * f + 1], h, v);
        fest = Point{SInt16(v), SInt16(h)};
    }
    Bildclippen(bild, true);
    SInt32 px = 0, py = 0;
    Punktingrafikumrechnenxyohnecheck(bild, where, px, py);
    const Point P{SInt16(py), SInt16(px)};
    Point Q = P;
    Point maus = where;
    GetMouse(&maus);
    Str255 ergebnis, wert;
    bool ersterschritt = true;
    bool shift = false;
    const Str255 einheit = EinheitsnameKo(bild->Messeinheit);
    // The current point with shift's constraint (modes 1 and 2, not on the
    // first step), and the reading for it.
    auto beschraenkt = [&](Point m) {
        Punktaufrasterziehen(bild, m);
        if ((modus == 1 || modus == 2) && shift && !ersterschritt) {
            // The larger movement wins: 30 across and 12 down gives a level line. Equal movement
            // gives an upright one.
            if (std::abs(m.h - where.h) > std::abs(m.v - where.v))
                m.v = where.v;
            else
                m.h = where.h;
        }
        return m;
    };
    auto lesen = [&](Point m) {
        SInt32 qx = 0, qy = 0;
        Punktingrafikumrechnenxyohnecheck(bild, m, qx, qy);
        Q = Point{SInt16(qy), SInt16(qx)};
        // In mode 6 each reading also stores the dragged point in the image record. The result
        // text is left empty here and filled after the drag.
        if (modus == 6) {
            Winkelpunktsetzen(bild, gewaehlt, qx, qy, wert);
            return;
        }
        pv::tools::Messwerttext(modus, P, Q, bild->Messmassstab, einheit, wert);
        LabelKo(modus <= 2 ? kKoLabeldistanz : (modus == 4 ? kKoLabelradius : kKoLabelflaeche), ergebnis);
        ergebnis.append('\t');
        ergebnis.append(wert);
    };
    for (;;) {
        const Point m = beschraenkt(maus);
        ersterschritt = false;
        SetPortWindowPort(bild->Bildfenster);
        Bildclippen(bild, true);
        // Draws the feedback that the second call below removes. Both must get the same points, or
        // traces stay on the image; that is why the new mouse position waits in neu until after
        // the removal.
        Messrueckmeldung(modus, fest, m);
        lesen(m);
        Detailausgeben(bild, Q.h + 1, Q.v + 1);
        Koordinatenausgeben(bild, Q.h + 1, Q.v + 1, false, false);
        if (OffenKo(bild->Koordinatenfenster)) {
            Palettenport port(bild->Koordinatenfenster);
            const Rect zeile{SInt16(ph + 1), 0, SInt16(2 * ph + 1), SInt16(pb)};
            EraseRect(&zeile);
            MoveTo(1, SInt16(ph + 10));
            DrawString(wert);
        }
        SetPortWindowPort(bild->Bildfenster);
        const bool unten = StillDown();
        Point neu = maus;
        bool shiftneu = shift;
        if (unten) Wartenaufmaus(neu, true, shiftneu);
        // Set again because Koordinatenausgeben can change the clipping through the bottom bar,
        // and the removal must cover the same area as the drawing did.
        Bildclippen(bild, true);
        Messrueckmeldung(modus, fest, m);
        if (!unten || !StillDown()) {
            // The release point is the last reading.
            GetMouse(&maus);
            lesen(beschraenkt(maus));
            Koordinatenausgeben(bild, Q.h + 1, Q.v + 1, false, false);
            break;
        }
        maus = neu;
        shift = shiftneu;
    }
    Bildclippen(bild, false);
    if (modus == 1) {
        // Calibrating needs the bare length in pixels, without the old scale.
        const double dx = double(P.h) - Q.h, dy = double(P.v) - Q.v;
        Kalibrieren(bild, std::sqrt(dx * dx + dy * dy));
    } else if (modus == 5) {
        const auto s0 = [&] {
            SInt32 zaehler[256] = {};
            // The histogram is limited to the image: at width 640, a drag from 600 to 700 is
            // counted from 600 to 640. A rectangle wholly outside leaves the counts at zero.
            const SInt32 l = std::clamp<SInt32>(std::min(P.h, Q.h), 0, bild->Bildbreite);
            const SInt32 o = std::clamp<SInt32>(std::min(P.v, Q.v), 0, bild->Bildhoehe);
            const SInt32 r = std::clamp<SInt32>(std::max(P.h, Q.h), 0, bild->Bildbreite);
            const SInt32 u = std::clamp<SInt32>(std::max(P.v, Q.v), 0, bild->Bildhoehe);
            if (r > l && u > o && bild->Bildgworld)
                Histogrammberechnen(zaehler, nullptr, nullptr, nullptr, bild->Bildgworld, bild->Bildpalette, l, o, r,
                                    u);
            return pv::tools::Statistikberechnen(P, Q, zaehler);
        }();
        // Adds one line to the result: a return, the label, a tab and the number.
        auto zeile = [&](std::string_view label, const std::string& zahl) {
            ergebnis.append(char(13));
            ergebnis.append(label);
            ergebnis.append('\t');
            ergebnis.append(zahl);
        };
        Str255 l1, l2, l3, mittel;
        LabelKo(kKoLabelminimum, l1);
        LabelKo(kKoLabelmaximum, l2);
        LabelKo(kKoLabelmittel, l3);
        Extendedinstring(s0.mittel, 2, mittel, true);
        zeile("X0:", std::to_string(s0.links));
        zeile("Y0:", std::to_string(s0.oben));
        zeile("X1:", std::to_string(s0.rechts));
        zeile("Y1:", std::to_string(s0.unten));
        zeile(l1.view(), std::to_string(s0.minimum));
        zeile(l2.view(), std::to_string(s0.maximum));
        zeile(l3.view(), mittel.str());
    } else if (modus == 6) {
        // The angle stands alone, without a label.
        ergebnis = wert;
        Fensterinhaltzeichnen(bild, false);
    }
    if (!ergebnis.empty()) Lesungablegen(bild, ergebnis);
    // Pairs with the enlargement at the start and invalidates the palette, so that its normal
    // content is drawn again.
    groessezurueck();
}
