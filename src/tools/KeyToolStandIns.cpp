#include "tools/KeyToolStandIns.h"

#include <string>

#include "foundation/DialogLifecycle.h"
#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const Bildrec* bild, SInt32 number = 0, std::string text = {}) {
    pv::standins::RecordCall(
        pv::standins::Call{routine, bild ? bild->Bildfenster : nullptr, bild, number, std::move(text), false});
}
}  // namespace

void Tasteintextfeld(Bildrec* bild, unsigned char zeichen, SInt16) { Record("Tasteintextfeld", bild, zeichen); }
void Polygonausschneiden(Bildrec* bild) { Record("Polygonausschneiden", bild, bild ? bild->Polygonpunktanzahl : 0); }

void Markierungverschieben(Bildrec* bild, SInt16 tastencode, bool shift, bool ctrl, bool alt, SInt32 schritt) {
    std::string text = std::to_string(schritt);
    if (shift) text += " shift";
    if (ctrl) text += " control";
    if (alt) text += " option";
    Record("Markierungverschieben", bild, tastencode, text);
    if (!bild || !bild->Markierungsregion) return;
    SInt32 dx = 0, dy = 0;
    switch (tastencode) {
        case 123: dx = -schritt; break;
        case 124: dx = schritt; break;
        case 125: dy = schritt; break;
        case 126: dy = -schritt; break;
        default: return;
    }
    OffsetRgn(bild->Markierungsregion, SInt16(dx), SInt16(dy));
    bild->Markierungsrect.left += dx;
    bild->Markierungsrect.right += dx;
    bild->Markierungsrect.top += dy;
    bild->Markierungsrect.bottom += dy;
    Invalfenster(bild->Bildfenster);
}

void Unskewtaste(Bildrec* bild, SInt16 tastencode) { Record("Unskewtaste", bild, tastencode); }
void Moveslice(Bildrec* bild, SInt32 dv, SInt32 dh) { Record("Moveslice", bild, dv * 10 + dh); }
void Tasteininfofenster(Bildrec* bild, const EventRecord& event) {
    Record("Tasteininfofenster", bild, SInt32(event.message & charCodeMask));
}
void Tasteinfilmfenster(Bildrec* bild, unsigned char zeichen) { Record("Tasteinfilmfenster", bild, zeichen); }

bool Punktinnerhalbmarkierung(const Bildrec* bild, SInt32 x, SInt32 y) {
    if (!bild || !bild->Markierungsregion) return false;
    const PrvLongRect& r = bild->Markierungsrect;
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool Punktnahemarkierung(const Bildrec* bild, SInt32 x, SInt32 y) {
    if (!bild || !bild->Markierungsregion) return false;
    const PrvLongRect& r = bild->Markierungsrect;
    const bool aussenherum = x >= r.left - 3 && x < r.right + 3 && y >= r.top - 3 && y < r.bottom + 3;
    const bool innen = x >= r.left + 3 && x < r.right - 3 && y >= r.top + 3 && y < r.bottom - 3;
    return aussenherum && !innen;
}
