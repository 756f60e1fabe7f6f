#include "shell/LoopCursor.h"

#include <algorithm>
#include <cmath>

#include "browser/BrowserClicks.h"
#include "bridges/PrvGWorld.h"
#include "foundation/WindowLookup.h"
#include "records/Globals.h"
#include "records/SlideshowRecords.h"
#include "records/WindowRecords.h"
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/StoryboardWindow.h"
#include "tools/ColourTable.h"
#include "tools/Slices.h"
#include "windows/LayoutWindow.h"
#include "windows/TextRendering.h"
#include "platform/ui/TextEdit.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/ImageScrolling.h"

namespace pv::shell {
namespace {

enum : SInt16 {
    kPfeil = 0, kHand = 128, kKontext = 152, kLupe = 141, kLuperaus = 142, kKreuz = 133, kPipette = 135,
    kStempeloption = 175, kKlickmodus = 173, kGrosserpinsel = 137, kGrosseswerkzeug = 176, kText = 149,
    kKante = 148, kLasso = 139, kZauberstab = 151, kStift = 134, kFuellen = 136, kTransparent = 164,
    kZelle = 155, kFarbeintrag = 182, kEckegross = 131, kEckeklein = 132, kSeite = 129, kOberkante = 130,
};
constexpr SInt16 kPinselwerkzeug = 8;

// Whether `lokal` lies in the handle box beside a handle point (screen
// pixels): `weite` pixels to the right and below a left or top point, to the
// left and above a right or bottom one, ends included.
bool Imgriff(SInt32 h, SInt32 v, Point lokal, bool rechts, bool unten, SInt32 weite) {
    const SInt32 dh = rechts ? h - lokal.h : lokal.h - h;
    const SInt32 dv = unten ? v - lokal.v : lokal.v - v;
    return dh >= 0 && dh <= weite && dv >= 0 && dv <= weite;
}

Point Lokal(WindowRef fenster, Point global) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(fenster);
    GlobalToLocal(&global);
    SetPort(alt);
    return global;
}

// The cursors of the windows that are no image window: 0 where none of
// their areas has a cursor of its own.
SInt16 Fenstercursor(WindowRef fenster, Point global, bool option) {
    if (Slideshowfenstersuchen(fenster)) {
        // The magnifier where option-clicking magnifies: an image larger
        // than the show area both ways.
        const Point lokal = Lokal(fenster, global);
        const Rect& flaeche = G_slideshowrec.Anzeigeflaeche;
        GWorldPtr bild = nullptr;
        CTabHandle tabelle = nullptr;
        Getaktbufferedimage(bild, tabelle);
        if (!option || !bild || !PtInRect(lokal, &flaeche)) return kPfeil;
        Rect r{};
        PrvGetGWorldBounds(bild, &r);
        const bool groesser = r.right - r.left > flaeche.right - flaeche.left &&
                              r.bottom - r.top > flaeche.bottom - flaeche.top;
        return groesser ? kLupe : kPfeil;
    }
    Browserrec* browser = nullptr;
    if (Browsersuchen(browser, fenster) && browser) return Browsercursor(browser, Lokal(fenster, global));
    Storyboardrec* storyboard = nullptr;
    if (Storyboardsuchen(storyboard, fenster) && storyboard) {
        SInt32 spalte = 0, zeile = 0;
        bool ecke = false;
        if (!Storyboardzelleuntermausholen(storyboard, Lokal(fenster, global), spalte, zeile, ecke)) return kPfeil;
        const Storyboardzellerec* zelle = Storyboardzelle(storyboard, spalte, zeile);
        return zelle && !zelle->Spec.name.view().empty() ? kZelle : kPfeil;
    }
    Layoutrec* layout = nullptr;
    if (Layoutfenstersuchen(layout, fenster) && layout) {
        const Point lokal = Lokal(fenster, global);
        Handle platziert = Layoutbildsuchen(layout, lokal);
        if (!platziert || !*platziert) return kPfeil;
        const Rect r = pv::layout::Fensterrect(layout, reinterpret_cast<const Layoutbildrec*>(*platziert)->Rahmen);
        return lokal.h >= r.right - 8 && lokal.v >= r.bottom - 8 ? kEckegross : kHand;
    }
    return kPfeil;
}

// The palettes of an image: the text pages of the information palette and
// the film palette's delay field take text, a colour entry shows its index,
// the navigator's frame of the visible part can be dragged.
SInt16 Palettencursor(Bildrec* b, WindowRef fenster, Point lokal) {
    if (fenster == b->Bildinfofenster) {
        Rect r{};
        GetWindowPortBounds(fenster, &r);
        const bool textseite = b->Bildinfoseite >= 3 && b->Bildinfoseite <= 5;
        return textseite && lokal.v >= r.top + 20 && lokal.h < r.right - 8 && PtInRect(lokal, &r) ? kText : kPfeil;
    }
    if (fenster == b->Farbenfenster) {
        SInt16 index = 0;
        return Farbfenstermausindexholen(lokal, b, index) ? SInt16(kFarbeintrag + index) : kPfeil;
    }
    if (fenster == b->Filmfenster) {
        TEHandle feld = b->Filmverzoegerungsfeld;
        return feld && *feld && PtInRect(lokal, &(**feld).viewRect) ? kText : kPfeil;
    }
    if (fenster == b->Referenzfenster) {
        Rect vorschau{}, rahmen{};
        Referenzdestrectberechnen(b, &vorschau);
        Referenzsichtbarrect(b, vorschau, &rahmen);
        return PtInRect(lokal, &rahmen) ? kHand : kPfeil;
    }
    return kPfeil;
}

// The brush outline follows the tool size (zoomed unless the eraser works
// in screen pixels, at least one pixel each way): its image is made again
// when that size is not the one it was made for.
void Pinselcursorpruefen(Bildrec* b) {
    const Parameterrec& p = *G_origingParameterPtr;
    SInt32 w = p.Edittoolwidth, h = p.Edittoolheight;
    if (p.Editusescreenresolutionforeraser == 0) {
        const double zx = b->Zoomfaktorx > 0 ? b->Zoomfaktorx : 1.0, zy = b->Zoomfaktory > 0 ? b->Zoomfaktory : 1.0;
        w = SInt32(std::lround(w * zx));
        h = SInt32(std::lround(h * zy));
    }
    w = std::clamp<SInt32>(w, 1, 2000);
    h = std::clamp<SInt32>(h, 1, 2000);
    if (G_largecursorrec.image && w == G_largecursorrec.brushwidth && h == G_largecursorrec.brushheight) return;
    Toolcursorerzeugen(kPinselwerkzeug, b, false, 0, 0);
    G_mausform = -1;  // the cursor is set again from the new image
}

// The text tool over its box: the corner handles resize it.
SInt16 Textcursor(const Bildrec* b, Point lokal) {
    const PrvLongRect& r = b->Textboxrect;
    if (r.left == r.right) return kText;
    SInt32 l = 0, t = 0, rr = 0, bb = 0;
    Grafikinbildschirmumrechnen(b, r.left, r.top, l, t);
    Grafikinbildschirmumrechnen(b, r.right, r.bottom, rr, bb);
    if (Imgriff(l, t, lokal, false, false, 7) || Imgriff(rr, bb, lokal, true, true, 7)) return kEckegross;
    if (Imgriff(rr, t, lokal, true, false, 7) || Imgriff(l, bb, lokal, false, true, 7)) return kEckeklein;
    if (lokal.h >= l && lokal.h < rr && lokal.v >= t && lokal.v < bb) return kHand;
    return kText;
}

// The polygon tool over one of its recorded points.
SInt16 Polygoncursor(const Bildrec* b, Point lokal) {
    const SInt32 n = std::clamp<SInt32>(b->Polygonpunktanzahl, 0, kPolygonpunktemax);
    for (SInt32 i = 0; i < n; ++i) {
        SInt32 h = 0, v = 0;
        Grafikinbildschirmumrechnen(b, b->Polygonpunkte[i][0], b->Polygonpunkte[i][1], h, v);
        if (Imgriff(h, v, lokal, false, false, 5)) return kKlickmodus;
    }
    return kKreuz;
}

// The slice tool: the part of the slice under the mouse.
SInt16 Slicecursor(Bildrec* b, Point lokal) {
    SInt16 teil = -1;
    SInt32 index = -1;
    if (!Klickinvorhandenenslice(b, lokal, teil, index, true) || index < 0) return kKreuz;
    switch (teil) {
        case 0: case 3: return kEckegross;
        case 1: case 2: return kEckeklein;
        case 7: case 8: return kOberkante;
        case 5: case 6: return kSeite;
        default: return kHand;
    }
}

// The cursor of the rectangle selection over its handles (screen pixels):
// within 7 pixels right of and below a left or top handle point, left of and
// above a right or bottom one.
SInt16 Griffcursor(const Bildrec* b, Point lokal) {
    const PrvLongRect& r = b->Markierungsrect;
    SInt32 l = 0, t = 0, rr = 0, bb = 0;
    Grafikinbildschirmumrechnen(b, r.left, r.top, l, t);
    Grafikinbildschirmumrechnen(b, r.right, r.bottom, rr, bb);
    const SInt32 mh = (l + rr) / 2, mv = (t + bb) / 2;
    auto bei = [&](SInt32 h, SInt32 v, bool rechts, bool unten) {
        const SInt32 dh = rechts ? h - lokal.h : lokal.h - h;
        const SInt32 dv = unten ? v - lokal.v : lokal.v - v;
        return dh >= 0 && dh <= 7 && dv >= 0 && dv <= 7;
    };
    if (bei(l, t, false, false) || bei(rr, bb, true, true)) return 131;
    if (bei(rr, t, true, false) || bei(l, bb, false, true)) return 132;
    if (bei(l, mv, false, false) || bei(rr, mv, true, false)) return 129;
    if (bei(mh, t, false, false) || bei(mh, bb, false, true)) return 130;
    return 0;
}

SInt16 Werkzeugcursor(Bildrec* b, Point lokal, bool command, bool option, bool& tracking) {
    const bool innen = Punktinnerhalbmarkierung(b, lokal);
    const bool nahe = Punktnahemarkierung(b, lokal);
    switch (b->Werkzeugcode) {
        case 0: return kPfeil;
        case 1: return kHand;
        case 2: return innen ? kHand : nahe ? kKante : kLasso;
        case 3:
        case 7: {
            tracking = true;
            if (innen) {
                const SInt16 griff = Griffcursor(b, lokal);
                if (griff) return SInt16(command ? griff + 30 : griff);
                return kHand;
            }
            return nahe ? kKante : kKreuz;
        }
        case 4: return innen ? kHand : nahe ? kKante : kKreuz;
        case 5: return innen ? kHand : nahe ? kKante : kZauberstab;
        case 6: return Polygoncursor(b, lokal);
        case kPinselwerkzeug:
            tracking = true;
            Pinselcursorpruefen(b);
            return kGrosserpinsel;
        case 9: return kStift;
        case 10: return kPipette;
        case 11: return kFuellen;
        case 13: return option ? kLuperaus : kLupe;
        case 20: return Textcursor(b, lokal);
        case 21: return kTransparent;
        case 22:
        case 24:
        case 26:
            tracking = true;
            return kGrosseswerkzeug;
        case 25: return Slicecursor(b, lokal);
        default: {
            const SInt16 n = b->Stiftbreite;
            return SInt16(n >= 0 && n <= 8 ? 164 + n : 172);
        }
    }
}

}  // namespace

SInt16 ChooseCursor(const CursorInputs& in, bool& toolTracking) {
    toolTracking = false;
    if (!in.window) return kPfeil;
    if (in.control && !in.option && !in.shift && !in.command) return kKontext;
    Bildrec* b = nullptr;
    if (!Bildfenstersuchen(b, in.window) || !b) return Fenstercursor(in.window, in.mouse, in.option);
    if (in.window != b->Bildfenster) return Palettencursor(b, in.window, Lokal(in.window, in.mouse));
    if (in.window != FrontNonFloatingWindow()) return kPfeil;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(in.window);
    Point lokal = in.mouse;
    GlobalToLocal(&lokal);
    SetPort(alt);
    Rect flaeche{};
    Bildfenstercontentrectsetzen(b, &flaeche);
    if (!PtInRect(lokal, &flaeche)) return kPfeil;
    if (b->Bildfilm == reinterpret_cast<Movie>(-1)) return kPfeil;
    const bool text = b->Werkzeugcode == 20;
    if (in.space && !text && !in.control && !in.shift) {
        if (in.command) return kLupe;
        if (in.option) return kLuperaus;
        return kHand;
    }
    if (in.option && in.shift && !in.command && !in.control) return kHand;
    if (in.option && !in.shift && !in.command && !in.control) {
        if (b->Werkzeugcode == 22) return kStempeloption;
        if (b->Werkzeugcode == 13) return kLuperaus;
        return kPipette;
    }
    if (in.option && in.control && !in.shift && !in.command) return kPfeil;
    if (b->Kontextklickmodus) return kKlickmodus;
    if (b->Sonderfunktionaktiv) {
        if (b->Sonderfunktion == 5) {
            // The cross near one of the unskew handles, else the arrow.
            for (SInt32 i = 0; i < std::min<SInt32>(b->Sonderfunktionpunktanzahl, 4); ++i) {
                SInt32 h = 0, v = 0;
                Grafikinbildschirmumrechnen(b, b->Sonderfunktionpunkte[i].h, b->Sonderfunktionpunkte[i].v, h, v);
                if (std::abs(lokal.h - h) <= 7 && std::abs(lokal.v - v) <= 7) return kKreuz;
            }
            return kPfeil;
        }
        if (b->Sonderfunktion == 2) return kPipette;
        return kKreuz;
    }
    return Werkzeugcursor(b, lokal, in.command, in.option, toolTracking);
}

}  // namespace pv::shell
