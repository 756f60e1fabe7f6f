/*
 * Supplies a minimum window width, a conversion from window points to image pixels and a wait for
 * mouse movement, while its two zoom dialogs only log their call and report the command as
 * unavailable.
 */
#include "tools/ZoomToolStandIns.h"

#include <algorithm>
#include <cmath>

#include "foundation/NotAvailable.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

SInt32 Bildfensterminbreite() {
    return G_origingParameterPtr && G_origingParameterPtr->Displayshowdetailsinwindow ? 460 : 260;
}

void Punktingrafikumrechnenxy(const Bildrec* bild, Point punkt, SInt32& x, SInt32& y) {
    x = y = 0;
    if (!bild || bild->Zoomfaktorx <= 0 || bild->Zoomfaktory <= 0) return;
    // With Destoffsetx 5, zoom 2 and Srcoffsetx 10, a point at h 25 gives pixel 20. Limits are
    // applied before the conversion to integer, so points outside the image give its nearest edge
    // pixel.
    const double fx = (double(punkt.h) - bild->Destoffsetx) / bild->Zoomfaktorx + bild->Srcoffsetx;
    const double fy =
        (double(punkt.v) - bild->Destoffsety - bild->Werkzeugleistenhoehe) / bild->Zoomfaktory + bild->Srcoffsety;
    const double maxx = std::max<SInt32>(bild->Bildbreite - 1, 0);
    const double maxy = std::max<SInt32>(bild->Bildhoehe - 1, 0);
    x = SInt32(std::clamp(std::floor(fx), 0.0, maxx));
    y = SInt32(std::clamp(std::floor(fy), 0.0, maxy));
}

void Wartenaufmaus(Point& maus, bool shiftBeobachten, bool& shiftUnten) {
    // Shift is compared with its state on entry, so a change made before the call does not end the
    // wait.
    const bool shiftVorher = (GetCurrentKeyModifiers() & shiftKey) != 0;
    for (;;) {
        Point jetzt{};
        GetMouse(&jetzt);
        if (jetzt.h != maus.h || jetzt.v != maus.v) {
            maus = jetzt;
            break;
        }
        if (shiftBeobachten && ((GetCurrentKeyModifiers() & shiftKey) != 0) != shiftVorher) break;
        // Checked after the movement test, so a last movement is still reported; on a plain
        // release maus keeps its value.
        if (!StillDown()) break;
    }
    shiftUnten = (GetCurrentKeyModifiers() & shiftKey) != 0;
}

void Proportionalgroesseaendern(Bildrec* bild, SInt32 x, SInt32 y) {
    // Packs y into the upper and x into the lower 16 bits; the mask keeps a negative x out of y's
    // half (x -1, y 2 gives 0x0002FFFF).
    pv::standins::RecordCall({"Proportionalgroesseaendern", bild ? bild->Bildfenster : nullptr, bild,
                              SInt32((UInt32(y) << 16) | (UInt32(x) & 0xFFFF)), {}, false});
    Befehlnichtverfuegbar(Str255("Other Proportional Size"));
}

void Unproportionalgroesseaendern(Bildrec* bild, SInt32 x, SInt32 y) {
    pv::standins::RecordCall({"Unproportionalgroesseaendern", bild ? bild->Bildfenster : nullptr, bild,
                              SInt32((UInt32(y) << 16) | (UInt32(x) & 0xFFFF)), {}, false});
    Befehlnichtverfuegbar(Str255("Other Size"));
}
