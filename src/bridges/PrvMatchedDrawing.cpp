#include "bridges/PrvMatchedDrawing.h"

#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIccConversions.h"
#include "bridges/PrvLongRect.h"
#include "bridges/PrvProfileFiles.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/memory/MacMemory.h"
#include "bridges/PrvCoreGraphics.h"

namespace {

// The buffer matched to the display in a new copy; nil when it cannot be.
GWorldPtr Abgeglichen(GWorldPtr gw, const FSSpec& profil) {
    std::vector<UInt8> bytes;
    if (profil.vRefNum != 0 && profil.parID != 0) {
        Ptr daten = nullptr;
        SInt32 laenge = 0;
        if (PrvReadFileData(profil, daten, laenge) == noErr && daten && laenge > 0)
            bytes.assign(reinterpret_cast<const UInt8*>(daten), reinterpret_cast<const UInt8*>(daten) + laenge);
        if (daten) DisposePtr(daten);
    } else if (!profil.name.empty()) {
        PrvProfileRef ref = nullptr;
        if (PrvFindProfileRefByName(ref, Str255(profil.name.view())) == 0 && ref) bytes = ref->bytes;
        PrvCloseProfile(ref);
    }
    if (bytes.empty()) return nullptr;
    GWorldPtr kopie = Clonegworld(gw, nullptr);
    if (!kopie) return nullptr;
    if (pv::bridges::MatchToDisplay(kopie, nullptr, bytes.data(), SInt32(bytes.size()), false, false) != noErr)
        PrvDisposeGWorld(&kopie);
    return kopie;
}

}  // namespace

void PrvDrawGWorldMatched(GWorldPtr gw, WindowRef window, Rect src, Rect dst, SInt16 mode, RgnHandle maske,
                          const FSSpec& profil, SInt32 qualitaet) {
    if (!gw || !window) return;
    if (qualitaet >= 2 && (dst.right - dst.left > src.right - src.left || dst.bottom - dst.top > src.bottom - src.top))
        qualitaet = 1;
    GWorldPtr kopie = PrvGetPixelDepth(gw) > 8 ? Abgeglichen(gw, profil) : nullptr;
    GWorldPtr quelle = kopie ? kopie : gw;
    if (qualitaet < 2)
        Prvcopybitsgworldtowindowptr(quelle, window, src, dst, mode, maske);
    else
        PrvDrawGWorldScaled(quelle, window, src, dst, mode, maske);
    PrvDisposeGWorld(&kopie);
}

void PrvRedrawAreaMatched(GWorldPtr gw, WindowRef window, const PrvLongRect& bereich, Rect dst, SInt16 mode,
                          RgnHandle maske, const FSSpec& profil, SInt32 qualitaet) {
    if (!gw || !window) return;
    Rect bounds;
    PrvGetGWorldBounds(gw, &bounds);
    PrvLongRect s = bereich;
    PrvOffsetLongRect(&s, bounds.left, bounds.top);
    if (bounds.left != 0 || bounds.top != 0) maske = nullptr;
    Rect r;
    PrvLongRectToRect(&s, &r);
    PrvDrawGWorldMatched(gw, window, r, dst, mode, maske, profil, qualitaet);
}
