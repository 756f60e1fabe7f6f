#include "tools/PointerHand.h"

#include <algorithm>

#include "windows/ImageDrawing.h"
#include "windows/TextLayers.h"
#include "windows/WindowTitles.h"
#include "foundation/Utilities.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/ImageScrolling.h"

using pv::tools::Naechste;

namespace {
constexpr SInt16 kHandcursor = 150;
}  // namespace

void Werkzeugpointer(Bildrec* bild) {
    if (!bild || bild->Layeranzahl <= 1 || !bild->Layerliste || !bild->Bildfenster) return;
    if (bild->Aktlayer < 0 || bild->Aktlayer >= std::min<SInt32>(bild->Layeranzahl, kLayermaxanzahl)) return;
    Layerrec& layer = bild->Layerliste[bild->Aktlayer];
    const PrvLongRect vorher = layer.Layerrect;
    SetPortWindowPort(bild->Bildfenster);
    Point start{};
    GetMouse(&start);
    Point maus = start;
    bool shift = false;
    SInt32 dh = 0, dv = 0;
    // The layer follows the mouse while the button is down: drawn at the
    // moved place from its place before the drag.
    auto folgen = [&]() {
        const SInt32 h = bild->Zoomfaktorx > 0 ? Naechste((maus.h - start.h) / bild->Zoomfaktorx) : 0;
        const SInt32 v = bild->Zoomfaktory > 0 ? Naechste((maus.v - start.v) / bild->Zoomfaktory) : 0;
        if (h == dh && v == dv) return;
        dh = h;
        dv = v;
        layer.Layerrect = vorher;
        layer.Layerrect.left += dh;
        layer.Layerrect.right += dh;
        layer.Layerrect.top += dv;
        layer.Layerrect.bottom += dv;
        Fensterinhaltzeichnen(bild, false);
        SetPortWindowPort(bild->Bildfenster);
    };
    while (StillDown()) {
        Wartenaufmaus(maus, false, shift);
        folgen();
    }
    GetMouse(&maus);
    folgen();
    if (dh == 0 && dv == 0) return;
    // Made current again: the window, the layer palette and the tool box
    // show the moved layer.
    Pvactivatelayer(bild, bild->Aktlayer);
    Bildgeaendert(bild, true, true, true, false);
}

void Werkzeugpanning(Bildrec* bild) {
    if (!bild || !bild->Bildfenster) return;
    Mausformsetzen(kHandcursor);
    SetPortWindowPort(bild->Bildfenster);
    Point start{};
    GetMouse(&start);
    const SInt32 sx = bild->Srcoffsetx, sy = bild->Srcoffsety;
    Point maus = start;
    bool shift = false;
    // The offsets follow the mouse from where the drag began; Bildscrollen
    // keeps them between 0 and the image size less the visible part, so the
    // image never moves past its edges.
    auto folgen = [&]() {
        if (bild->Zoomfaktorx > 0) {
            const SInt32 ziel = Naechste((start.h - maus.h) / bild->Zoomfaktorx + sx);
            if (ziel != bild->Srcoffsetx) pv::windows::Bildscrollen(bild, ziel - bild->Srcoffsetx, false, true);
        }
        if (bild->Zoomfaktory > 0) {
            const SInt32 ziel = Naechste((start.v - maus.v) / bild->Zoomfaktory + sy);
            if (ziel != bild->Srcoffsety) pv::windows::Bildscrollen(bild, ziel - bild->Srcoffsety, true, true);
        }
        SetPortWindowPort(bild->Bildfenster);
    };
    while (StillDown()) {
        Wartenaufmaus(maus, false, shift);
        folgen();
    }
    GetMouse(&maus);
    folgen();
}
