// Graphics ports: the current port of each thread, pen state, colours,
// patterns and the clip region.

#include <cstring>

#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/detail/Pixels.h"
#include "platform/quickdraw/detail/Regions.h"

namespace pv::qd::detail {
namespace {
// Keeps the drawing state that QuickDraw calls share: each thread has its own current port and its
// own last error, held here. Calls without a port argument work on the current port through the
// reference CurrentPort() returns, the others on the port they are given. The current port may be
// null, after DisposePort or SetPort(nullptr), so the calls test for it and then do nothing or
// return a default. A port owns its visible and clip regions: InitPort creates them, accessors
// copy into or out of them, and DisposePort frees them.
thread_local QDErr t_qdError = noErr;

// The port a thread draws to before any SetPort; it frees its regions when
// the thread ends.
struct ScratchPort {
    GrafPort port;
    ScratchPort() { InitPort(&port); }
    ~ScratchPort() {
        DisposeRgn(port.visRgn);
        DisposeRgn(port.clipRgn);
    }
    // A copy would hold the same two region handles and free them a second time.
    ScratchPort(const ScratchPort&) = delete;
    ScratchPort& operator=(const ScratchPort&) = delete;
};
}  // namespace

void SetQDError(QDErr err) { t_qdError = err; }
QDErr GetQDError() { return t_qdError; }

// Returns a reference, so assigning to the result is how SetPort, QDSwapPort and DisposePort
// switch ports.
GrafPtr& CurrentPort() {
    // Each thread starts with a port of its own that has no pixels, so that
    // drawing before any SetPort is harmless.
    thread_local ScratchPort scratch;
    thread_local GrafPtr current = &scratch.port;
    return current;
}

}  // namespace pv::qd::detail

using namespace pv::qd::detail;

namespace {
constexpr Pattern kBlack{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Pattern kWhite{{0, 0, 0, 0, 0, 0, 0, 0}};
// The grays differ in how many bits are set: 0xAA and 0x55 set 4 of 8 in a checkerboard, 0x88 and
// 0x22 below set 2, 0x77 and 0xDD set 6.
constexpr Pattern kGray{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
constexpr Pattern kLtGray{{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
constexpr Pattern kDkGray{{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};

RGBColor ClassicColor(long c) {
    switch (c) {
        case whiteColor: return {0xFFFF, 0xFFFF, 0xFFFF};
        case yellowColor: return {0xFC00, 0xF37D, 0x052F};
        case magentaColor: return {0xF2D7, 0x0856, 0x84EC};
        case redColor: return {0xDD6B, 0x08C2, 0x06A2};
        case cyanColor: return {0x0241, 0xAB54, 0xEAFF};
        case greenColor: return {0x0000, 0x8000, 0x11B0};
        case blueColor: return {0x0000, 0x0000, 0xD400};
        case blackColor:
        // A value that is none of the eight classic colours gives black.
        default: return {0, 0, 0};
    }
}
}  // namespace

QDErr QDError() { return pv::qd::detail::GetQDError(); }

// Resets pen, text, colours, patterns and regions, but leaves portRect, the pixel map, the global
// origin and the hilite colour as they are.
void InitPort(GrafPtr port) {
    if (!port) return;
    // Existing regions are reused, so a second InitPort on a port does not leak them. On entry
    // both handles must be null or valid.
    if (!port->visRgn) port->visRgn = NewRgn();
    if (!port->clipRgn) port->clipRgn = NewRgn();
    // The visible region is taken from portRect, so portRect has to be set before InitPort; a
    // later change does not update the region by itself.
    RectRgn(port->visRgn, &port->portRect);
    SetRectRgn(port->clipRgn, -32767, -32767, 32767, 32767);
    port->bkPat = kWhite;
    port->fillPat = kBlack;
    port->rgbFgColor = RGBColor{0, 0, 0};
    port->rgbBkColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    port->pnLoc = Point{};
    port->pnSize = Point{1, 1};
    port->pnMode = patCopy;
    port->pnPat = kBlack;
    port->pnVis = 0;
    port->txFont = 0;
    port->txFace = normal;
    port->txMode = srcOr;
    port->txSize = 0;
    port->spExtra = 0;
}

GrafPtr CreateNewPort() {
    auto* port = new GrafPort;
    InitPort(port);
    return port;
}

void DisposePort(CGrafPtr port) {
    if (!port) return;
    // The current port becomes null, not the thread's scratch port, so drawing state calls have no
    // effect until the next SetPort. Only the calling thread is covered: no other thread may still
    // have this port current.
    if (CurrentPort() == port) CurrentPort() = nullptr;
    DisposeRgn(port->visRgn);
    DisposeRgn(port->clipRgn);
    delete port;
}

void GetPort(GrafPtr* port) {
    if (port) *port = CurrentPort();
}

void SetPort(GrafPtr port) { CurrentPort() = port; }

Boolean QDSwapPort(CGrafPtr inNewPort, CGrafPtr* outOldPort) {
    // Read before the switch, so that the result tells whether the port really changed; it may be
    // null.
    CGrafPtr old = CurrentPort();
    if (outOldPort) *outOldPort = old;
    CurrentPort() = inNewPort;
    return old != inNewPort;
}

void PortChanged(GrafPtr) {}

Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
    *rect = port ? port->portRect : Rect{};
    return rect;
}

void SetPortBounds(CGrafPtr port, const Rect* rect) {
    // Changes the rectangle alone. Moving the coordinate system, with pixel map bounds and visible
    // region, is SetOrigin's work.
    if (port && rect) port->portRect = *rect;
}

PixMapHandle GetPortPixMap(CGrafPtr port) { return port ? port->portPixMap : nullptr; }

const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) {
    // This is the port's own map and not a copy; the picture recorder compares the address to
    // recognise transfers onto its port.
    return (port && port->portPixMap) ? *port->portPixMap : nullptr;
}

RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
    // Copies into a region the caller has allocated, so changing the result does not affect the
    // port.
    if (port && visRgn) CopyRgn(port->visRgn, visRgn);
    return visRgn;
}

void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
    if (port && visRgn) CopyRgn(visRgn, port->visRgn);
}

RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn) {
    if (port && clipRgn) CopyRgn(port->clipRgn, clipRgn);
    return clipRgn;
}

void SetPortClipRegion(CGrafPtr port, RgnHandle clipRgn) {
    if (port && clipRgn) CopyRgn(clipRgn, port->clipRgn);
}

void GetPortForeColor(CGrafPtr port, RGBColor* c) { *c = port ? port->rgbFgColor : RGBColor{}; }
void GetPortBackColor(CGrafPtr port, RGBColor* c) { *c = port ? port->rgbBkColor : RGBColor{}; }
short GetPortTextFont(CGrafPtr port) { return port ? port->txFont : 0; }
short GetPortTextSize(CGrafPtr port) { return port ? port->txSize : 0; }
Style GetPortTextFace(CGrafPtr port) { return port ? port->txFace : Style(0); }
short GetPortTextMode(CGrafPtr port) { return port ? port->txMode : 0; }
void GetPortPenSize(CGrafPtr port, Point* s) { *s = port ? port->pnSize : Point{}; }
short GetPortPenMode(CGrafPtr port) { return port ? port->pnMode : 0; }
void GetPortPenLocation(CGrafPtr port, Point* p) { *p = port ? port->pnLoc : Point{}; }
Boolean IsPortOffscreen(CGrafPtr port) { return port && port->isOffscreen; }

void SetOrigin(short h, short v) {
    GrafPort* p = CurrentPort();
    if (!p) return;
    const short dh = short(h - p->portRect.left), dv = short(v - p->portRect.top);
    if (dh == 0 && dv == 0) return;
    // The local coordinate system moves: the port rectangle, the pixel map's
    // bounds (when the port owns it) and the visible region move with it,
    // while the clip region stays in local coordinates.
    OffsetRect(&p->portRect, dh, dv);
    if (p->portPixMap && *p->portPixMap) OffsetRect(&(*p->portPixMap)->bounds, dh, dv);
    OffsetRgn(p->visRgn, dh, dv);
    // The global origin moves the opposite way, so each pixel keeps its global position: with
    // origin 100, SetOrigin(10, 0) on a port at left 0 makes it 90, and the corner, now local 10,
    // is still at 100.
    p->globalOrigin.h = short(p->globalOrigin.h - dh);
    p->globalOrigin.v = short(p->globalOrigin.v - dv);
}

void GlobalToLocal(Point* pt) {
    if (GrafPort* p = CurrentPort()) {
        // Exact inverse of LocalToGlobal as long as the same port is current and SetOrigin has not
        // run in between.
        pt->h = short(pt->h - p->globalOrigin.h);
        pt->v = short(pt->v - p->globalOrigin.v);
    }
}

void LocalToGlobal(Point* pt) {
    if (GrafPort* p = CurrentPort()) {
        pt->h = short(pt->h + p->globalOrigin.h);
        pt->v = short(pt->v + p->globalOrigin.v);
    }
}

void ClipRect(const Rect* r) {
    if (GrafPort* p = CurrentPort()) RectRgn(p->clipRgn, r);
}

void GetClip(RgnHandle rgn) {
    if (GrafPort* p = CurrentPort()) CopyRgn(p->clipRgn, rgn);
}

void SetClip(RgnHandle rgn) {
    if (GrafPort* p = CurrentPort()) CopyRgn(rgn, p->clipRgn);
}

void PenSize(short w, short h) {
    // Point stores the vertical part first, so the height comes before the width.
    if (GrafPort* p = CurrentPort()) p->pnSize = Point{h, w};
}
void PenMode(short mode) {
    if (GrafPort* p = CurrentPort()) p->pnMode = mode;
}
void PenPat(const Pattern* pat) {
    if (GrafPort* p = CurrentPort(); p && pat) p->pnPat = *pat;
}
void PenNormal() {
    if (GrafPort* p = CurrentPort()) {
        p->pnSize = Point{1, 1};
        p->pnMode = patCopy;
        p->pnPat = kBlack;
    }
}
void HidePen() {
    // pnVis is a counter, not a flag: two HidePen calls take it from 0 to -2, and two ShowPen
    // calls are needed to get back.
    if (GrafPort* p = CurrentPort()) --p->pnVis;
}
void ShowPen() {
    if (GrafPort* p = CurrentPort()) ++p->pnVis;
}
void GetPen(Point* pt) { *pt = CurrentPort() ? CurrentPort()->pnLoc : Point{}; }
void GetPenState(PenState* s) {
    // Without a current port *s is left unset. The hide count is not part of the state, so
    // SetPenState does not undo a HidePen.
    if (GrafPort* p = CurrentPort()) *s = PenState{p->pnLoc, p->pnSize, p->pnMode, p->pnPat};
}
void SetPenState(const PenState* s) {
    if (GrafPort* p = CurrentPort()) {
        p->pnLoc = s->pnLoc;
        p->pnSize = s->pnSize;
        p->pnMode = s->pnMode;
        p->pnPat = s->pnPat;
    }
}
void BackPat(const Pattern* pat) {
    if (GrafPort* p = CurrentPort(); p && pat) p->bkPat = *pat;
}
void ForeColor(long c) {
    if (GrafPort* p = CurrentPort()) p->rgbFgColor = ClassicColor(c);
}
void BackColor(long c) {
    if (GrafPort* p = CurrentPort()) p->rgbBkColor = ClassicColor(c);
}
void RGBForeColor(const RGBColor* c) {
    if (GrafPort* p = CurrentPort(); p && c) p->rgbFgColor = *c;
}
void RGBBackColor(const RGBColor* c) {
    if (GrafPort* p = CurrentPort(); p && c) p->rgbBkColor = *c;
}
void GetForeColor(RGBColor* c) { *c = CurrentPort() ? CurrentPort()->rgbFgColor : RGBColor{}; }
void GetBackColor(RGBColor* c) {
    *c = CurrentPort() ? CurrentPort()->rgbBkColor : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}
void HiliteColor(const RGBColor* c) {
    if (GrafPort* p = CurrentPort(); p && c) p->hiliteColor = *c;
}
void GetHiliteColor(RGBColor* c) { *c = CurrentPort() ? CurrentPort()->hiliteColor : RGBColor{}; }

RGBColor pv::qd::SelectionFill(const RGBColor& hilite) {
    // Shrinks the distance to white to 40 percent: 0 becomes 65535 - 26214 = 39321, while 0xFFFF
    // stays as it is.
    auto f = [](unsigned short v) { return UInt16(0xFFFF - (0xFFFF - v) * 40 / 100); };
    return RGBColor{f(hilite.red), f(hilite.green), f(hilite.blue)};
}
void OpColor(const RGBColor*) {}

// Fills the caller's pattern and returns the same pointer, so the call can stand directly as an
// argument; pat must not be null.
Pattern* GetQDGlobalsBlack(Pattern* pat) { return &(*pat = kBlack); }
Pattern* GetQDGlobalsWhite(Pattern* pat) { return &(*pat = kWhite); }
Pattern* GetQDGlobalsGray(Pattern* pat) { return &(*pat = kGray); }
Pattern* GetQDGlobalsLightGray(Pattern* pat) { return &(*pat = kLtGray); }
Pattern* GetQDGlobalsDarkGray(Pattern* pat) { return &(*pat = kDkGray); }

BitMap* GetQDGlobalsScreenBits(BitMap* screenBits) {
    GDHandle gd = GetMainDevice();
    // Copies the structure, not the pixels, so the result still refers to the main device's pixel
    // memory. Without a device the caller's structure stays unchanged.
    if (gd && *gd && (*gd)->gdPMap) *screenBits = **(*gd)->gdPMap;
    return screenBits;
}
