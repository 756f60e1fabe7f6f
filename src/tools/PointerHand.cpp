#include "tools/PointerHand.h"

#include "foundation/NotAvailable.h"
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
    if (!bild || bild->Layeranzahl <= 1) return;
    // Layer tables are not kept by this version: moving a layer says so.
    pv::standins::NotBuilt("Werkzeugpointer", "Move Layer", bild, {bild->Aktlayer});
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
