/*
 * Shows an image's layers as rows in a small window whose pointer lives in the image record's
 * Layerfenster. LayerOffen guards the drawing, sizing and click routines, so they do nothing while
 * the palette is closed. Drawing places a row at its list index times the row height and the click
 * routine divides by the same height, so the two must stay in step. A click on the visibility mark
 * changes the record and invalidates both windows; other clicks are handed to the layer routines.
 */
#include "tools/LayerPalette.h"

#include <algorithm>
#include <string>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvNames.h"
#include "effects/Undo.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Geometry.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/WindowLookup.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SysBeep.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/Screens.h"
#include "windows/TextLayers.h"

using pv::layers::kLayerbreite;
using pv::layers::kLayerzeile;

namespace {

// The row text of a layer in UTF-8: its name, then ": " and its text when it
// has one. A text layer's text comes from its Unicode text, which keeps the
// characters Mac Roman lacks.
std::string Layerzeilentext(const Layerrec& l) {
    std::string zeile = pv::text::MacRomanToUtf8(l.Layername.view());
    std::string text;
    if (l.Layertextcf) {
        char puffer[1024];
        CFIndex laenge = 0;
        PrvCFStringToUTF8(l.Layertextcf, puffer, CFIndex(sizeof puffer), &laenge);
        text.assign(puffer, std::size_t(laenge));
    }
    // Taken when there is no Unicode text or its conversion gave nothing.
    if (text.empty()) text = pv::text::MacRomanToUtf8(l.Layertext.view());
    if (!text.empty()) zeile += ": " + text;
    return zeile;
}

constexpr SInt16 kLayertitel = 1099;    // program strings: the title and the text without layers
constexpr SInt16 kKeinelayer = 1100;
constexpr SInt16 kLayermenue = 1629;    // 1 remove, 3 flatten keeping alpha, 4 flatten
constexpr SInt16 kLayerschrift = 3;     // the interface font (Geneva) at 9 points

// A pointer whose window is no longer valid counts as closed.
bool LayerOffen(const Bildrec* bild) { return bild && bild->Layerfenster && IsValidWindowPtr(bild->Layerfenster); }

// Without layers one row remains for the notice: 0 layers give 38, 3 give 114.
SInt32 Fensterhoehe(const Bildrec* bild) { return kLayerzeile * std::max<SInt32>(bild->Layeranzahl, 1); }

bool Aufdemschirm(Point p) { return PtInRgn(p, GetGrayRgn()); }

// The visibility mark: an open eye.
void Augezeichnen(SInt16 x, SInt16 y) {
    const Rect aussen{SInt16(y + 4), x, SInt16(y + 12), SInt16(x + 16)};
    FrameOval(&aussen);
    const Rect pupille{SInt16(y + 6), SInt16(x + 6), SInt16(y + 10), SInt16(x + 10)};
    PaintOval(&pupille);
}

// The menu button: a framed box with a triangle pointing down.
void Menuknopfzeichnen(SInt16 x, SInt16 y) {
    const Rect r{y, x, SInt16(y + 16), SInt16(x + 16)};
    FrameRect(&r);
    for (SInt16 i = 0; i < 4; ++i) {
        MoveTo(SInt16(x + 4 + i), SInt16(y + 6 + i));
        LineTo(SInt16(x + 11 - i), SInt16(y + 6 + i));
    }
}

}  // namespace

void Layerfenstertoggeln(WindowRef window) {
    Bildrec* bild = nullptr;
    if (!window || !Bildfenstersuchen(bild, window) || !bild) return;
    Parameterrec& p = *G_origingParameterPtr;
    if (LayerOffen(bild)) {
        // The position has to be read before the window is destroyed; a later opening may return
        // to it.
        p.Windowlayerpos = Fensterpositionholen(bild->Layerfenster);
        Prvfensterloeschen(bild->Layerfenster);
        bild->Layerfenster = nullptr;
        return;
    }
    // Reached with a null or no longer valid pointer, so a leftover is dropped here.
    bild->Layerfenster = nullptr;
    Rect fenster{};
    if (bild->Bildfenster) GetWindowBounds(bild->Bildfenster, kWindowContentRgn, &fenster);
    const SInt32 H = Fensterhoehe(bild);
    SInt32 h = fenster.left, v = fenster.bottom + 20;
    // Probes a point below the image window to see whether the palette fits there; the cap at
    // 32767 keeps the coordinate from wrapping. With a bottom of 700 and 3 layers the probe is at
    // 830 and the palette starts at 720. When the probe is off the desktop it starts at 568
    // instead, over the lower part of the image window.
    if (!Aufdemschirm(Point{SInt16(std::min<SInt32>(fenster.bottom + H + 16, 32767)), fenster.left})) {
        v = fenster.bottom - H - 18;
        h = fenster.left + 2;
    }
    Str255 titel;
    Stringholen(kLayertitel, titel);
    const Rect r{SInt16(v), SInt16(h), SInt16(v + H), SInt16(h + kLayerbreite)};
    bild->Layerfenster = Prvfenstererzeugen(titel, r, false, false);
    if (!bild->Layerfenster) return;
    // A remembered position wins over the computed one, provided it is still visible.
    if (p.Displayfixedtoolwindows && Fensterpositionvisible(p.Windowlayerpos))
        Fensterpositionsetzen(bild->Layerfenster, p.Windowlayerpos, false);
    Prvfenstershow(bild->Layerfenster);
    Invalfenster(bild->Layerfenster);
}

void Updatelayerfenster(Bildrec* bild) {
    if (!LayerOffen(bild)) return;
    Prvsizewindow(bild->Layerfenster, kLayerbreite, Fensterhoehe(bild), true);
    Invalfenster(bild->Layerfenster);
}

void Redrawlayerfenster(Bildrec* bild) {
    if (!LayerOffen(bild)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(bild->Layerfenster);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    Rect alles{};
    GetWindowPortBounds(bild->Layerfenster, &alles);
    EraseRect(&alles);
    TextFont(kLayerschrift);
    TextSize(9);
    TextFace(0);
    if (bild->Layeranzahl <= 0 || !bild->Layerliste) {
        Str255 t;
        Stringholen(kKeinelayer, t);
        MoveTo(SInt16(alles.left + 10), SInt16(alles.top + 20));
        DrawString(t.data);
        // This early way out has to restore the caller's port itself.
        SetPort(alt);
        return;
    }
    for (SInt32 i = 0; i < bild->Layeranzahl; ++i) {
        const Layerrec& l = bild->Layerliste[i];
        const SInt16 y = SInt16(kLayerzeile * i);
        if (l.Layersichtbar) Augezeichnen(2, SInt16(y + 10));
        Setlinecolor();
        MoveTo(0, SInt16(y - 1));
        LineTo(alles.right, SInt16(y - 1));
        const Rect rahmen{SInt16(y + 1), 20, SInt16(y + 36), 55};
        FrameRect(&rahmen);
        ForeColor(blackColor);
        // The image buffer stands for the first layer; the other rows keep an empty frame.
        // Insetting by 1 spares the frame from the copy.
        if (i == 0 && bild->Bildgworld) {
            Rect innen = rahmen;
            InsetRect(&innen, 1, 1);
            Rect quelle{};
            PrvGetGWorldBounds(bild->Bildgworld, &quelle);
            Rect ziel = quelle;
            AinBZentrierenMitScale(ziel, innen);
            // The lock lasts to the end of this block and so covers the copy.
            pv::bridges::GWorldLock sperre(bild->Bildgworld);
            Prvcopybitsgworldtowindowptr(bild->Bildgworld, bild->Layerfenster, quelle, ziel, ditherCopy, nullptr);
        }
        MoveTo(64, SInt16(y + 20));
        pv::qd::DrawUtf8Text(Layerzeilentext(l));
        Menuknopfzeichnen(SInt16(alles.right - 19), SInt16(y + 10));
        if (i == bild->Aktlayer) {
            const Rect zeile{y, 0, SInt16(y + kLayerzeile), alles.right};
            // Inverted last so that the highlight covers the finished row; the pen mode is then
            // set back for the next row.
            Hiliteaktivieren();
            InvertRect(&zeile);
            PenMode(patCopy);
        }
    }
    SetPort(alt);
}

void Klickinlayerfenster(Bildrec* bild, Point where) {
    if (!LayerOffen(bild) || !bild->Layerliste) return;
    const SInt32 zeile = where.v / kLayerzeile;
    // The sign test is needed because division rounds toward zero: a v of -5 would otherwise hit
    // row 0.
    if (where.v < 0 || zeile >= bild->Layeranzahl) return;
    Rect alles{};
    GetWindowPortBounds(bild->Layerfenster, &alles);
    if (where.h > alles.right - 20) {
        MenuRef menu = nullptr;
        if (!Hmenuholen(kLayermenue, menu) || !menu) return;
        // The first row's layer cannot be removed. The item is enabled again after the choice,
        // before the menu is released.
        if (zeile == 0) DisableMenuItem(menu, 1);
        Point global = where;
        SetPortWindowPort(bild->Layerfenster);
        // PopUpMenuSelect wants screen coordinates, and LocalToGlobal converts from the current
        // port, hence the port change before it.
        LocalToGlobal(&global);
        const long wahl = PopUpMenuSelect(menu, global.v, global.h, 0);
        if (zeile == 0) EnableMenuItem(menu, 1);
        Hmenufreigeben(menu);
        // The low word is the item number; 0, when nothing was chosen, falls to the default.
        switch (wahl & 0xFFFF) {
            case 1: Pvremovelayer(bild, zeile, true); break;
            case 3:
            case 4:
                Flattenlayer(bild, (wahl & 0xFFFF) == 3 ? 1 : 0);
                if (bild->Layerfenster) Invalfenster(bild->Layerfenster);
                Undofreecomplete(bild);
                break;
            default: break;
        }
        return;
    }
    if (where.h > 20) {
        if (zeile != bild->Aktlayer) Pvactivatelayer(bild, zeile);
        return;
    }
    // The current layer cannot be hidden, so a click on its mark just beeps.
    if (zeile == bild->Aktlayer) {
        SysBeep(5);
        return;
    }
    Layerrec& l = bild->Layerliste[zeile];
    l.Layersichtbar = l.Layersichtbar ? 0 : 1;
    if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    Invalfenster(bild->Layerfenster);
}
