/*
 * Straightens a skewed quadrilateral of the image into an upright rectangle. The user drags four
 * handles or nudges them by key; they live in the image record's Sonderfunktionpunkte, in image
 * pixels. Sonderfunktionunskew derives the target size from them or from the settings, solves the
 * projective map from handles to rectangle and inverts it. It then walks the output pixels,
 * fetching each colour from a 32-bit copy of the source. The image record takes over the result
 * only after the whole output is finished, so an earlier error or cancel leaves its pixels as they
 * were.
 */
#include "tools/Unskew.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Utilities.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/AlphaChannel.h"
#include "processing/Straightening.h"
#include "records/Bildrec.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "windows/ImageDrawing.h"
#include "windows/WindowFrame.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt32 kUnskewmodus = 5;
constexpr SInt16 kUnskewdialog = 464;
constexpr SInt16 kUnskewdialogposslot = 217;
// Besides these, items 1 and 2 end the dialog; only 1 accepts the entries.
constexpr SInt16 kBreiteitem = 4, kHoeheitem = 6, kAusgriffen = 7, kAuseinstellung = 8, kAllesitem = 9;
constexpr SInt16 kFortschrittstext = 894;   // program string: the progress text
constexpr SInt16 kKeinviereck = 990;        // message: the handles span no quadrilateral
constexpr SInt16 kUndotextunskew = 49;
constexpr SInt32 kUndoinhaltbild = 4;
// Reach of a handle in image pixels, along each axis and exclusive: 19 pixels off still hits, 20
// does not.
constexpr SInt32 kNaehe = 20;

// The count matters as much as the mode: callers go on to read handles 0 to 3.
bool Armiert(const Bildrec* bild) {
    return bild && bild->Sonderfunktionaktiv && bild->Sonderfunktion == kUnskewmodus &&
           bild->Sonderfunktionpunktanzahl >= 4;
}

SInt32 Rund(double v) { return SInt32(std::lround(v)); }

double Abstand(Point a, Point b) { return std::hypot(double(a.h) - b.h, double(a.v) - b.v); }

// The image as a 32-bit buffer (alpha, red, green, blue); byte 0 carries the
// alpha channel when the image has one (0 transparent). Nil when memory is short.
GWorldPtr Als32bit(Bildrec* bild) {
    const SInt32 b = bild->Bildbreite, h = bild->Bildhoehe;
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, b, h, 32, nullptr) != noErr || !gw) return nullptr;
    const SInt32 tiefe = bild->Bildtiefe;
    {
        pv::bridges::GWorldLock q(bild->Bildgworld), z(gw);
        for (SInt32 y = 0; y < h; ++y) {
            const UInt8* qz = Zeilenanfang(bild->Bildgworld, y);
            UInt8* zz = Zeilenanfang(gw, y);
            for (SInt32 x = 0; x < b; ++x) {
                UInt8* d = zz + 4 * std::size_t(x);
                if (tiefe == 32) {
                    std::memcpy(d, qz + 4 * std::size_t(x), 4);
                    // Byte 0 of the source pixel is not taken as alpha; each pixel starts opaque.
                    d[0] = 255;
                    continue;
                }
                if (tiefe == 16) {
                    // Two bytes, high byte first, hold five bits per colour. Scaling by 255 / 31
                    // maps 31 to 255 and 16 to 131.
                    const UInt32 v = UInt32(qz[2 * x]) << 8 | qz[2 * x + 1];
                    d[0] = 255;
                    d[1] = UInt8(((v >> 10) & 31) * 255 / 31);
                    d[2] = UInt8(((v >> 5) & 31) * 255 / 31);
                    d[3] = UInt8((v & 31) * 255 / 31);
                    continue;
                }
                // Indexes are packed from the high bits down. At depth 4, pixel 1 starts at bit 4
                // and needs a shift of 0; at depth 1, pixel 10 lies in byte 1 and needs a shift of
                // 5.
                const SInt32 bit = x * tiefe;
                const UInt32 index = (qz[bit / 8] >> (8 - tiefe - bit % 8)) & ((1u << tiefe) - 1);
                const RGBColor& c = bild->Bildpalette[index & 255];
                d[0] = 255;
                // Palette components have 16 bits; the high byte is the 8-bit value.
                d[1] = UInt8(c.red >> 8);
                d[2] = UInt8(c.green >> 8);
                d[3] = UInt8(c.blue >> 8);
            }
        }
    }
    // Must follow the loop, which fills byte 0 of every pixel with 255.
    if (bild->Alphagworld) Alphakanalinbyte0(bild->Alphagworld, gw);
    return gw;
}

// The 3 x 3 inverse of the map X = (c0 x + c2 y + c4) / w, Y = (c1 x + c3 y +
// c5) / w, w = c6 x + c7 y + 1; false when it has none.
bool Umkehrung(const long double c[8], double m[9]) {
    // The coefficients alternate between X and Y, so even indexes form the first matrix row and
    // odd ones the second; c6, c7 and 1 form the third.
    const double a = double(c[0]), b = double(c[2]), cc = double(c[4]);
    const double d = double(c[1]), e = double(c[3]), f = double(c[5]);
    const double g = double(c[6]), h = double(c[7]), i = 1.0;
    // Cofactors of the first row: they give the determinant and are used again for the first
    // column of the inverse.
    const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const double det = a * A + b * B + cc * C;
    // A determinant near zero means that the map flattens the plane, and dividing by it would give
    // useless coordinates.
    if (!std::isfinite(det) || std::fabs(det) < 1e-18) return false;
    m[0] = A / det, m[1] = -(b * i - cc * h) / det, m[2] = (b * f - cc * e) / det;
    m[3] = B / det, m[4] = (a * i - cc * g) / det, m[5] = -(a * f - cc * d) / det;
    m[6] = C / det, m[7] = -(a * h - b * g) / det, m[8] = (a * e - b * d) / det;
    for (int k = 0; k < 9; ++k)
        if (!std::isfinite(m[k])) return false;
    return true;
}

// Width, in source pixels, of the strip just outside the left and top edges that still counts as
// image.
constexpr double kRand = 0.125;

// The four bytes of a 32-bit buffer at the pixel-centre position (x, y),
// interpolated between the four pixels around it (edges repeated).
void Abtasten(GWorldPtr gw, SInt32 b, SInt32 h, double x, double y, UInt8 aus[4]) {
    // Clamping first keeps both neighbours inside the buffer and makes the cast round down. With b
    // = 100, x = 99.4 becomes 99, so x0 and x1 are both 99 and fx is 0.
    x = std::clamp(x, 0.0, double(b - 1));
    y = std::clamp(y, 0.0, double(h - 1));
    const SInt32 x0 = SInt32(x), y0 = SInt32(y);
    const SInt32 x1 = std::min(x0 + 1, b - 1), y1 = std::min(y0 + 1, h - 1);
    const double fx = x - x0, fy = y - y0;
    const UInt8* o = Zeilenanfang(gw, y0);
    const UInt8* u = Zeilenanfang(gw, y1);
    // Blends along the upper and lower row first, then between them; alpha in byte 0 is treated
    // like a colour.
    for (int k = 0; k < 4; ++k) {
        const double oben = o[4 * x0 + k] + (o[4 * x1 + k] - o[4 * x0 + k]) * fx;
        const double unten = u[4 * x0 + k] + (u[4 * x1 + k] - u[4 * x0 + k]) * fx;
        aus[k] = UInt8(std::lround(std::clamp(oben + (unten - oben) * fy, 0.0, 255.0)));
    }
}

bool Dialog(Parameterrec& p) {
    if (!G_dialogposptr) return false;
    Mausformsetzen(kMausformPfeil);
    SInt32& position = G_dialogposptr->pos[kUnskewdialogposslot];
    DialogRef d = Modalzeichnennoshow(kUnskewdialog, position);
    if (!d) return false;
    // These defaults go straight into the settings, so they remain even when the dialog is
    // cancelled.
    if (p.Editunskewwidth < 1) p.Editunskewwidth = 400;
    if (p.Editunskewheight < 1) p.Editunskewheight = 600;
    Integersetzen(d, kBreiteitem, p.Editunskewwidth);
    Integersetzen(d, kHoeheitem, p.Editunskewheight);
    Itemtextselektieren(d, kBreiteitem);
    Radiobuttons(d, kAusgriffen, kAuseinstellung, SInt16(p.Editunskewkind == 1 ? kAuseinstellung : kAusgriffen));
    Controlstatussetzen(d, kAllesitem, p.Editunskewall != 0);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        if (item == kAusgriffen || item == kAuseinstellung) Radiobuttons(d, kAusgriffen, kAuseinstellung, item);
        if (item == kAllesitem) Checkbox(d, kAllesitem);
    } while (item != 1 && item != 2);
    if (item == 1) {
        SInt32 b = Integerholen(d, kBreiteitem), h = Integerholen(d, kHoeheitem);
        // Both sizes get the limits 10 to 32000 before they are stored; the upper one is also the
        // limit for the finished image.
        Bereichstest(b, 10, 32000);
        Bereichstest(h, 10, 32000);
        p.Editunskewwidth = b;
        p.Editunskewheight = h;
        p.Editunskewkind = Controlstatusholen(d, kAuseinstellung) ? 1 : 0;
        p.Editunskewall = Controlstatusholen(d, kAllesitem) ? 1 : 0;
    }
    ModalLoeschen(d, position);
    return item == 1;
}

}  // namespace

// Finds the handle nearest to a window point. index is -1 whenever the result is false; at equal
// distance the lower index wins.
bool Unskewhandlenearmouse(Bildrec* bild, Point lokal, SInt32& index) {
    index = -1;
    if (!Armiert(bild)) return false;
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxy(bild, lokal, x, y);
    double bester = 0;
    for (SInt32 i = 0; i < 4; ++i) {
        const Point p = bild->Sonderfunktionpunkte[i];
        // The reach is a square, so the true distance is still needed to choose between
        // overlapping handles: at 12 and 5 pixels, the second wins.
        if (!(p.h - kNaehe < x && x < p.h + kNaehe && p.v - kNaehe < y && y < p.v + kNaehe)) continue;
        const double d = std::hypot(double(x) - p.h, double(y) - p.v);
        if (index < 0 || d < bester) index = i, bester = d;
    }
    return index >= 0;
}

void Unskewhandleziehen(Bildrec* bild, Point lokal) {
    SInt32 i = -1;
    // The handle is chosen once, before the loop, so dragging across another one does not switch
    // to it.
    if (!bild || !bild->Bildfenster || !Unskewhandlenearmouse(bild, lokal, i)) return;
    Point maus = lokal;
    while (StillDown()) {
        bool shift = false;
        Wartenaufmaus(maus, false, shift);
        SInt32 x = 0, y = 0;
        Punktingrafikumrechnenxy(bild, maus, x, y);
        Bereichstest(x, 0, bild->Bildbreite - 1);
        Bereichstest(y, 0, bild->Bildhoehe - 1);
        // Point stores v before h, hence y first.
        bild->Sonderfunktionpunkte[i] = Point{SInt16(y), SInt16(x)};
        Fensterinhaltzeichnen(bild, false);
    }
}

// Moves the handle nearest to the mouse by one image pixel. Unlike the drag, it sets no 20-pixel
// reach, so the mouse need not be on a handle.
void Unskewtaste(Bildrec* bild, SInt16 tastencode) {
    if (!bild || bild->Sonderfunktionpunktanzahl < 4) return;
    Point maus{};
    if (bild->Bildfenster) {
        // GetMouse answers in the coordinates of the current port, so the port must be set first.
        SetPortWindowPort(bild->Bildfenster);
        GetMouse(&maus);
    }
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxy(bild, maus, x, y);
    SInt32 i = 0;
    double bester = 102400;
    for (SInt32 k = 0; k < 4; ++k) {
        const Point p = bild->Sonderfunktionpunkte[k];
        const double d = std::hypot(double(p.h) - x, double(p.v) - y);
        if (d < bester) bester = d, i = k;
    }
    SInt32 h = bild->Sonderfunktionpunkte[i].h, v = bild->Sonderfunktionpunkte[i].v;
    switch (tastencode) {
        // Mac key codes: the arrow keys, paired with Home for left, End for right, Page Up for up
        // and Page Down for down.
        case 123: case 115: --h; break;
        case 124: case 119: ++h; break;
        case 126: case 116: --v; break;
        case 125: case 121: ++v; break;
        default: return;
    }
    Bereichstest(h, 0, bild->Bildbreite - 1);
    Bereichstest(v, 0, bild->Bildhoehe - 1);
    bild->Sonderfunktionpunkte[i] = Point{SInt16(v), SInt16(h)};
    if (bild->Bildfenster) Fensterinhaltzeichnen(bild, false);
}

OSErr Sonderfunktionunskew(Bildrec* bild, bool mitdialog, bool interaktiv) {
    if (!bild || !bild->Bildgworld || bild->Bildbreite < 1 || bild->Bildhoehe < 1) return paramErr;
    Parameterrec& p = *G_origingParameterPtr;
    // Passed to the alerts; interaktiv also decides about undo and redrawing at the end.
    const SInt32 kontext = interaktiv ? 0 : 1;
    if (mitdialog && !Dialog(p)) return userCanceledErr;

    const Point* q = bild->Sonderfunktionpunkte;
    // The handles must span a quadrilateral: a projective map exists only
    // when no two coincide and no three lie on one line.
    Inizializzacalcoloraddizzamento();
    double W = 0, H = 0;
    if (p.Editunskewkind == 0) {
        // Takes the longer of two opposite sides: with 300 at the top and 340 at the bottom, W is
        // 340. The handles run top left, top right, bottom right, bottom left, matching the target
        // corners below.
        W = std::max(Rund(Abstand(q[0], q[1])), Rund(Abstand(q[3], q[2])));
        H = std::max(Rund(Abstand(q[1], q[2])), Rund(Abstand(q[0], q[3])));
    } else {
        // The settings may be used without the dialog having run, so the range is enforced again.
        W = std::clamp<SInt32>(p.Editunskewwidth, 1, 32000);
        H = std::clamp<SInt32>(p.Editunskewheight, 1, 32000);
    }
    double m[9] = {};
    bool gueltig = bild->Sonderfunktionpunktanzahl >= 4 && W >= 1 && H >= 1;
    if (gueltig) {
        // The rectangle's top left corner sits at (5000, 5000); the pixel loops below must start
        // from the same origin.
        const double ziel[4][2] = {{5000, 5000}, {5000 + W, 5000}, {5000 + W, 5000 + H}, {5000, 5000 + H}};
        for (int i = 0; i < 4; ++i) Aggiungicoordinate(q[i].h, q[i].v, ziel[i][0], ziel[i][1]);
        // Relies on the reset and the four point pairs above. The solved coefficients are in Xc,
        // which is inverted only if solving succeeded.
        gueltig = Calcolaraddrizzamento() == noErr && Umkehrung(Xc, m);
    }
    if (!gueltig) {
        ALRTOK(kKeinviereck, Str255(), Str255(), kontext);
        return paramErr;
    }

    SInt32 links = 0, rechts = 0, oben = 0, unten = 0;
    if (p.Editunskewall != 0) {
        SInt32 minh = std::min<SInt32>(q[0].h, 10000), maxh = std::max<SInt32>(q[0].h, 0);
        SInt32 minv = std::min<SInt32>(q[0].v, 10000), maxv = std::max<SInt32>(q[0].v, 0);
        for (int i = 1; i < 4; ++i) {
            minh = std::min<SInt32>(minh, q[i].h), maxh = std::max<SInt32>(maxh, q[i].h);
            minv = std::min<SInt32>(minv, q[i].v), maxv = std::max<SInt32>(maxv, q[i].v);
        }
        // Each margin is one and a half times the gap between the outermost handle and the image
        // edge. With width 1000 and handles from 100 to 900, links and rechts are both 150.
        links = std::max(0, Rund(1.5 * minh));
        rechts = std::max(0, Rund(1.5 * (bild->Bildbreite - maxh)));
        oben = std::max(0, Rund(1.5 * minv));
        unten = std::max(0, Rund(1.5 * (bild->Bildhoehe - maxv)));
    }
    // Summed in 64 bits and tested before anything is allocated: W = 31000 with margins of 600
    // each gives 32200 and is refused.
    const SInt64 ausbreite64 = SInt64(W) + links + rechts, aushoehe64 = SInt64(H) + oben + unten;
    if (ausbreite64 > 32000 || aushoehe64 > 32000) {
        Systemalrtausfuehren(memFullErr, Str255(bild->Dateispec.name), kontext);
        return memFullErr;
    }
    const SInt32 ausbreite = SInt32(ausbreite64), aushoehe = SInt32(aushoehe64);

    // Grey output for 8-bit grey images; everything else becomes 32 bits.
    const bool invertiert = bild->Bildtiefe == 8 && Graustufenpalette(bild->Bildpalette, 8, true);
    const bool graumodus = invertiert || (bild->Bildtiefe == 8 && Graustufenpalette(bild->Bildpalette, 8, false));
    // An 8-bit grey output has no byte 0 to carry alpha.
    const bool mitalpha = !graumodus && bild->Alphagworld;
    GWorldPtr ausgabe = nullptr;
    const SInt16 austiefe = graumodus ? 8 : 32;
    if (PrvNewGWorld(&ausgabe, ausbreite, aushoehe, austiefe, graumodus ? bild->Bildfarbtabelle : nullptr) != noErr ||
        !ausgabe) {
        Systemalrtausfuehren(memFullErr, Str255(bild->Dateispec.name), kontext);
        return memFullErr;
    }

    Str255 text;
    Stringholen(kFortschrittstext, text);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(2, text, Str255(), interaktiv ? 0 : 1);
    Prozentbalkenzeichnen(fortschritt, false);

    // The source as 32-bit pixels, sampled between pixels (bilinear): the
    // sub-pixel accuracy of a source enlarged four times, without its memory.
    GWorldPtr quelle = Als32bit(bild);
    if (!quelle) {
        Infodialogloeschen(fortschritt);
        PrvDisposeGWorld(&ausgabe);
        Systemalrtausfuehren(memFullErr, Str255(bild->Dateispec.name), kontext);
        return memFullErr;
    }
    const SInt32 qb = bild->Bildbreite, qh = bild->Bildhoehe;
    const UInt8 hr = UInt8(bild->Hintergrundfarbe.red >> 8), hg = UInt8(bild->Hintergrundfarbe.green >> 8),
                hb = UInt8(bild->Hintergrundfarbe.blue >> 8);
    bool abgebrochen = false;
    {
        pv::bridges::GWorldLock lq(quelle), la(ausgabe);
        // Going from output to source gives every output pixel exactly one value, without gaps.
        for (SInt32 i = 0; i < aushoehe && !abgebrochen; ++i) {
            // With oben = 150, row 0 lies at 4850 and row 150 at 5000, the rectangle's top edge.
            const double Y = 5000.0 - oben + i;
            UInt8* z = Zeilenanfang(ausgabe, i);
            // The row terms of the inverse, once per row.
            const double ru = m[1] * Y + m[2], rv = m[4] * Y + m[5], rw = m[7] * Y + m[8];
            for (SInt32 j = 0; j < ausbreite; ++j) {
                const double X = 5000.0 - links + j;
                const double w = m[6] * X + rw;
                bool innen = false;
                UInt8 s[4] = {};
                // Where w is 0 the map has no source point; the pixel counts as outside.
                if (w != 0 && std::isfinite(w)) {
                    // The point (u, v) counts pixel corners; pixel centres lie half a
                    // pixel further, and an eighth of a pixel belongs to the edge pixel.
                    const double u = (m[0] * X + ru) / w, v = (m[3] * X + rv) / w;
                    // With qb = 100, u may run from -0.125 to just under 99.875. A u of 0.375
                    // samples position 0, the centre of the first pixel; 99.8 gives 99.425, which
                    // Abtasten clamps to 99.
                    innen = u >= -kRand && v >= -kRand && u < qb - kRand && v < qh - kRand;
                    if (innen) Abtasten(quelle, qb, qh, u - 0.5 + kRand, v - 0.5 + kRand, s);
                }
                if (graumodus) {
                    // The weights add up to 100, so a grey of 200 stays 200. Outside the source
                    // the level is 0, not the background colour.
                    const UInt8 level = innen ? UInt8((59 * s[2] + 30 * s[1] + 11 * s[3]) / 100) : 0;
                    z[j] = invertiert ? UInt8(255 - level) : level;
                    continue;
                }
                UInt8* d = z + 4 * std::size_t(j);
                if (!innen) {
                    // Byte 0 stays 0, which makes the area transparent if the image has an alpha
                    // channel.
                    d[0] = 0, d[1] = hr, d[2] = hg, d[3] = hb;
                } else {
                    std::memcpy(d, s, 4);
                    // Without an alpha channel the copy's 255 was only a filler.
                    if (!mitalpha) d[0] = 0;
                }
            }
            Prozentzahlsetzenmitabbrechen(fortschritt, SInt16(i * 100 / aushoehe), true, abgebrochen);
        }
    }
    Infodialogloeschen(fortschritt);
    PrvDisposeGWorld(&quelle);
    // The image record has not been touched yet, so releasing the output is enough.
    if (abgebrochen) {
        PrvDisposeGWorld(&ausgabe);
        return userCanceledErr;
    }

    // Must come before the fields change, while the record still describes the old image.
    if (interaktiv) Bildretten(bild, kUndotextunskew, kUndoinhaltbild, true);
    bild->Bildbreite = ausbreite;
    bild->Bildhoehe = aushoehe;
    bild->Srcoffsetx = bild->Srcoffsety = 0;
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = ausgabe;
    // The colour table goes because 32-bit pixels need none. Grey output keeps depth and table, as
    // its buffer was created with that table.
    if (!graumodus && bild->Bildtiefe != 32) {
        bild->Bildtiefe = 32;
        if (bild->Bildfarbtabelle) DisposeCTable(bild->Bildfarbtabelle);
        bild->Bildfarbtabelle = nullptr;
    }
    // The old alpha buffer has the old dimensions; a new one is taken from byte 0 of the result.
    if (bild->Alphagworld) PrvDisposeGWorld(&bild->Alphagworld);
    if (bild->Alphafarbtabelle) DisposeCTable(bild->Alphafarbtabelle);
    bild->Alphafarbtabelle = nullptr;
    if (mitalpha)
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, kontext,
                           false);
    if (interaktiv) {
        if (bild->Werkzeugfenster) Invalfenster(bild->Werkzeugfenster);
        if (bild->Bildfenster) Bildaufmaximalegroesse(bild, true);
        Bildgeaendert(bild, true, true, false, true);
    }
    return noErr;
}
