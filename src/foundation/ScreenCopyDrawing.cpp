/*
 * Copies the screen buffer into the image's window: the window's port is made current and clipped
 * short of the scroll bars, the copy runs plain or colour matched, and the caller's port comes
 * back last. Without a window or buffer nothing is drawn.
 */
#include "foundation/ScreenCopyDrawing.h"

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMatchedDrawing.h"
#include "foundation/Prvgrafik.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"

namespace {
constexpr SInt16 kScrollstreifen = 15;  // scroll bars at the window's right and bottom
}  // namespace

void pv::foundation::Screenkopiezeichnen(Bildrec* bild) {
    if (!bild || !bild->Bildfenster || !bild->Screengworld) return;
    WindowRef fenster = bild->Bildfenster;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(fenster);
    Rect inhalt{};
    GetWindowPortBounds(fenster, &inhalt);
    inhalt.right = SInt16(inhalt.right - kScrollstreifen);
    inhalt.bottom = SInt16(inhalt.bottom - kScrollstreifen);
    ClipRect(&inhalt);
    Rect quelle{};
    PrvGetGWorldBounds(bild->Screengworld, &quelle);
    const Rect ziel = bild->Screenrect;
    const Parameterrec* p = G_origingParameterPtr;
    // Depths of 16 and 32 bits can be matched; an 8-bit image is copied plainly even with an
    // active profile.
    if (bild->Bildtiefe > 15 && bild->Farbprofilaktiv && p && p->Displayusecolormatching != 0)
        PrvDrawGWorldMatched(bild->Screengworld, fenster, quelle, ziel, srcCopy, nullptr, bild->Farbprofilspec, 0);
    else
        Prvcopybitsgworldtowindowptr(bild->Screengworld, fenster, quelle, ziel, srcCopy, nullptr);
    // The clip stays with the window's port after SetPort, so it is opened wide here; otherwise
    // later drawing would still be cut.
    Rect alles{-32000, -32000, 32000, 32000};
    ClipRect(&alles);
    QDFlushPortBuffer(GetWindowPort(fenster), nullptr);
    SetPort(alt);
}
