#include "printing/PageFormat.h"

#include "foundation/NotAvailable.h"

// Without the printing service every page format is the default one: an A4
// sheet (595 x 842 points) with a printable area 18 points inside each edge.
namespace {
constexpr Rect kPapier{-18, -18, 824, 577};
constexpr Rect kSeite{0, 0, 806, 559};
}  // namespace

void Standardaufloesungsetzen(bool sitzungoeffnen) {
    pv::standins::Record("Standardaufloesungsetzen", nullptr, {sitzungoeffnen ? 1 : 0});
}

void PrintUnlockOrientation(Handle seitenformat) { pv::standins::Record("PrintUnlockOrientation", seitenformat); }

OSStatus PrintGetPaperRect(void*, Handle seitenformat, Rect& rect) {
    pv::standins::Record("PrintGetPaperRect", seitenformat);
    rect = kPapier;
    return noErr;
}

OSStatus PrintGetPageRect(void*, Handle seitenformat, Rect& rect) {
    pv::standins::Record("PrintGetPageRect", seitenformat);
    rect = kSeite;
    return noErr;
}
