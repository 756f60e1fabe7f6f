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
    SetPortWindowPort(bild->Bildfenster);
    Point start{};
    GetMouse(&start);
    Point maus = start;
    bool shift = false;
    // While the button is down the window shows the current layer moved by
    // the drag's offset; the layer itself moves when the button is released.
    auto folgen = [&]() {
        const SInt32 h = bild->Zoomfaktorx > 0 ? Naechste((maus.h - start.h) / bild->Zoomfaktorx) : 0;
        const SInt32 v = bild->Zoomfaktory > 0 ? Naechste((maus.v - start.v) / bild->Zoomfaktory) : 0;
        if (h == bild->Layerverschiebungh && v == bild->Layerverschiebungv) return;
        bild->Layerverschiebungh = h;
        bild->Layerverschiebungv = v;
        Fensterinhaltzeichnen(bild, false);
        SetPortWindowPort(bild->Bildfenster);
    };
    while (StillDown()) {
        Wartenaufmaus(maus, false, shift);
        folgen();
    }
    GetMouse(&maus);
    folgen();
    const SInt32 dh = bild->Layerverschiebungh, dv = bild->Layerverschiebungv;
    bild->Layerverschiebungh = bild->Layerverschiebungv = 0;
    if (dh == 0 && dv == 0) return;
    Layerrec& layer = bild->Layerliste[bild->Aktlayer];
    layer.Layerrect.left += dh;
    layer.Layerrect.right += dh;
    layer.Layerrect.top += dv;
    layer.Layerrect.bottom += dv;
    // Made current again: the window, the layer palette and the tool box
    // show the moved layer. The move is a change of the document (the
    // layers' places are saved with it): closing asks to save it.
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
