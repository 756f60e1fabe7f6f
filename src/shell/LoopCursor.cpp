#include "shell/LoopCursor.h"

#include <algorithm>
#include <cmath>

#include "foundation/WindowLookup.h"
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
};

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

SInt16 Werkzeugcursor(const Bildrec* b, Point lokal, bool command, bool option, bool& tracking) {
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
        case 6: return kKreuz;
        case 8: {
            // The brush outline: the tool size, zoomed unless the eraser
            // works in screen pixels; at least one pixel each way.
            tracking = true;
            return kGrosserpinsel;
        }
        case 9: return kStift;
        case 10: return kPipette;
        case 11: return kFuellen;
        case 13: return option ? kLuperaus : kLupe;
        case 20: return kText;
        case 21: return kTransparent;
        case 22:
        case 24:
        case 26:
            tracking = true;
            return kGrosseswerkzeug;
        case 25: return kKreuz;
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
    if (!Bildfenstersuchen(b, in.window) || !b || in.window != b->Bildfenster) return kPfeil;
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
