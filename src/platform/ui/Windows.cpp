// Window Manager: window records, their backing ports, the window order with
// its layers, visibility, activation, bounds and update regions.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/detail/WindowServer.h"

using namespace pv::ui::detail;

namespace {

// An activate or deactivate event that has not been delivered yet. Its window may be disposed of
// while it waits; PeekActivate drops such entries.
struct PendingActivate {
    WindowRef window;
    bool activate;
};

std::vector<PendingActivate>& Activates() {
    static std::vector<PendingActivate> list;
    return list;
}

// The non-floating window that ReconcileActivation last made active, or null. It can differ from
// the front window until that function runs again.
WindowRef& ActiveWindow() {
    static WindowRef active = nullptr;
    return active;
}

// Adds to the end of the list, which is read from the front. If a window is deactivated and made
// active again before the first event was read, the two cancel and the application sees neither.
void QueueActivate(WindowRef w, bool activate) {
    auto& list = Activates();
    // A pending opposite change of the same window cancels out.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->window == w && it->activate != activate) {
            list.erase(it);
            return;
        }
    }
    list.push_back({w, activate});
}

// Makes the front visible non-floating window the active one, queueing the
// deactivate and activate events of the change.
void ReconcileActivation() {
    // To be called after a change of order or visibility, as it compares the recorded active
    // window with the one now in front. With nothing changed it returns at once, so extra calls do
    // no harm.
    WindowRef front = FrontNonFloatingWindow();
    WindowRef& active = ActiveWindow();
    if (front == active) return;
    // The old window may have been disposed of, and then gets neither a redraw nor an event.
    if (active && Valid(active)) {
        HiliteWindow(active, false);
        QueueActivate(active, false);
    }
    active = front;
    if (front) {
        HiliteWindow(front, true);
        QueueActivate(front, true);
    }
}

Rect OffsetOf(Rect r, short dh, short dv) {
    OffsetRect(&r, dh, dv);
    return r;
}

// Places the window in the order: at the front of its layer, at its back, or
// right behind another window of the same layer.
void Place(WindowRef w, WindowRef behind, bool atFront) {
    auto& order = WindowOrder();
    // Taken out first, so that the positions found below do not count the window itself. For a new
    // window this removes nothing, and the same function serves to insert it.
    order.erase(std::remove(order.begin(), order.end(), w), order.end());
    const int layer = LayerOf(w);
    // A window of another layer cannot serve as the anchor, or the layers would mix; the request
    // then falls through to the front or back of the window's own layer.
    if (behind && behind != kFirstWindowOfClass && Valid(behind) && LayerOf(behind) == layer) {
        auto it = std::find(order.begin(), order.end(), behind);
        order.insert(it + 1, w);
        return;
    }
    // The list runs from the highest layer to the lowest. With layers 2, 1, 0, 0 in the list, a
    // window of layer 1 goes to index 1 for the front of its layer and to index 2 for the back.
    auto it = std::find_if(order.begin(), order.end(), [&](WindowRef o) {
        return atFront ? LayerOf(o) <= layer : LayerOf(o) < layer;
    });
    order.insert(it, w);
}

// Translates an old-style window definition number into a class and attributes. The close box
// comes from goAway, except that the modal and plain kinds set the attributes to 0 and so drop it.
void ClassFromProcID(short procID, bool goAway, WindowClass* cls, WindowAttributes* attrs) {
    WindowAttributes a = goAway ? WindowAttributes(kWindowCloseBoxAttribute) : 0u;
    if (procID >= floatProc && procID <= floatZoomGrowProc) {
        *cls = kFloatingWindowClass;
        // For floating windows the distance from floatProc is a set of bits: 2 adds the grow box
        // and 4 the zoom box.
        if ((procID - floatProc) & 2) a |= kWindowResizableAttribute;
        if ((procID - floatProc) & 4) a |= kWindowFullZoomAttribute;
    } else {
        // Only the low four bits choose the kind. Numbers without a case of their own become a
        // document window with a grow box.
        switch (procID & 0xF) {
        case dBoxProc: *cls = kModalWindowClass; a = 0; break;
        case plainDBox:
        case altDBoxProc: *cls = kPlainWindowClass; a = 0; break;
        case movableDBoxProc: *cls = kMovableModalWindowClass; break;
        case noGrowDocProc: *cls = kDocumentWindowClass; break;
        case zoomDocProc: *cls = kDocumentWindowClass; a |= kWindowResizableAttribute | kWindowFullZoomAttribute; break;
        case zoomNoGrow: *cls = kDocumentWindowClass; a |= kWindowFullZoomAttribute; break;
        default: *cls = kDocumentWindowClass; a |= kWindowResizableAttribute; break;
        }
    }
    *attrs = a;
}

// MakeWindow refuses a class not listed here. A class added here also needs a look at LayerOf and
// MetricsOf, whose defaults are the lowest layer and no frame.
bool KnownClass(WindowClass c) {
    switch (c) {
    case kAlertWindowClass: case kMovableAlertWindowClass: case kModalWindowClass: case kMovableModalWindowClass:
    case kFloatingWindowClass: case kDocumentWindowClass: case kUtilityWindowClass: case kHelpWindowClass:
    case kSheetWindowClass: case kToolbarWindowClass: case kPlainWindowClass: case kOverlayWindowClass:
    case kSheetAlertWindowClass: case kAltPlainWindowClass: case kDrawerWindowClass:
        return true;
    default:
        return false;
    }
}

// Fills the port with white and puts the caller's current port back. The background colour of the
// erased port itself stays white.
void EraseWhole(GrafPtr port) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(port);
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&port->portRect);
    SetPort(saved == port ? port : saved);
}

namespace {
std::atomic<unsigned long> g_windowsMade{0};  // windows made since the start (the test driver reads it)
}  // namespace

// Builds the record, its port and its update region, and enters it at the front of its layer. Both
// the old and the new creation calls end here. On failure the result is null and what was made so
// far is freed. Activation is not touched; that happens when the window is shown.
OSStatus MakeWindow(WindowClass cls, WindowAttributes attrs, const Rect* boundsIn, WindowRef* out) {
    if (!out) return paramErr;
    *out = nullptr;
    if (!boundsIn || !KnownClass(cls) || boundsIn->right <= boundsIn->left || boundsIn->bottom <= boundsIn->top)
        return paramErr;
    auto* w = new (std::nothrow) OpaqueWindowPtr;
    if (!w) return memFullErr;
    // Counted before the port is made, so a window that fails for lack of memory further down is
    // included.
    g_windowsMade.fetch_add(1, std::memory_order_relaxed);
    w->magic = kWindowMagic;
    // The class must be set before BelowMenuBar is called, which derives the height of the title
    // bar from it.
    w->windowClass = cls;
    w->attributes = attrs;
    w->kind = (cls == kModalWindowClass || cls == kMovableModalWindowClass || cls == kAlertWindowClass ||
               cls == kMovableAlertWindowClass)
                  ? dialogKind
                  : userKind;
    // A title bar under the menu bar could not be grabbed: the window opens
    // below it.
    const Rect placed = BelowMenuBar(w, *boundsIn);
    const Rect* bounds = &placed;
    w->content = *bounds;
    // The port starts with its local origin at the content's top left; globalOrigin below ties it
    // to the screen.
    const Rect local{0, 0, short(bounds->bottom - bounds->top), short(bounds->right - bounds->left)};
    if (NewGWorld(&w->port, 32, &local, nullptr, nullptr, 0) != noErr || !w->port) {
        delete w;
        return memFullErr;
    }
    w->updateRgn = NewRgn();
    if (!w->updateRgn) {
        DisposeGWorld(w->port);
        delete w;
        return memFullErr;
    }
    // A window's port is not an offscreen world for the application, although
    // its pixels are kept in memory; DisposeWindow turns the flag back.
    w->port->isOffscreen = false;
    // The way back from port to window, used by GetWindowFromPort.
    w->port->refCon = w;
    // Added to a local point it gives the global one: for content at top 100, left 50, local v 10,
    // h 20 becomes v 110, h 70.
    w->port->globalOrigin = Point{bounds->top, bounds->left};
    EraseWhole(w->port);
    // The last step, because from here on Valid accepts the window.
    Place(w, kFirstWindowOfClass, true);
    *out = w;
    return noErr;
}

}  // namespace

namespace pv::ui::detail {

// The windows from front to back, grouped by layer. The list also decides which windows exist:
// Valid accepts no pointer that is not in it.
std::vector<WindowRef>& WindowOrder() {
    static std::vector<WindowRef> order;
    return order;
}

// Searches the list before reading the record, so a pointer to a window already disposed of is
// turned down without being followed.
bool Valid(WindowRef w) {
    if (!w || w == kFirstWindowOfClass) return false;
    const auto& order = WindowOrder();
    return std::find(order.begin(), order.end(), w) != order.end() && w->magic == kWindowMagic;
}

bool IsFloating(const OpaqueWindowPtr* w) { return LayerOf(w) == 1; }

namespace {
std::vector<WindowHook>& DisposeHooks() {
    static std::vector<WindowHook> hooks;
    return hooks;
}
}  // namespace

void AddWindowDisposeHook(WindowHook hook) {
    auto& hooks = DisposeHooks();
    // A hook registered twice is kept once, so it runs once for a window.
    if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

// Higher numbers lie further forward: a tool palette (1) stays above documents (0) and below
// dialogs (2).
int LayerOf(const OpaqueWindowPtr* w) {
    switch (w->windowClass) {
    case kFloatingWindowClass: case kUtilityWindowClass: case kToolbarWindowClass:
        return 1;
    case kModalWindowClass: case kMovableModalWindowClass: case kAlertWindowClass: case kMovableAlertWindowClass:
    case kSheetWindowClass: case kSheetAlertWindowClass: case kHelpWindowClass: case kOverlayWindowClass:
        return 2;
    default:
        return 0;
    }
}

// Title bar height and border width in pixels, by class. A title bar of 0 is the sign used
// throughout for a window that has no title boxes and cannot be folded up.
FrameMetrics MetricsOf(const OpaqueWindowPtr* w) {
    switch (w->windowClass) {
    case kDocumentWindowClass: case kMovableModalWindowClass: case kMovableAlertWindowClass: case kDrawerWindowClass:
        return {22, 1};
    case kFloatingWindowClass: case kUtilityWindowClass: case kToolbarWindowClass:
        return {16, 1};
    case kModalWindowClass: case kAlertWindowClass:
        return {0, 3};
    case kSheetWindowClass: case kSheetAlertWindowClass:
        return {0, 1};
    default:
        return {0, 0};
    }
}

Rect BelowMenuBar(const OpaqueWindowPtr* w, Rect content) {
    const FrameMetrics m = MetricsOf(w);
    if (m.titleBar == 0) return content;
    // The title bar itself below the menu bar (its frame line may lie on
    // the bar's bottom line).
    const short top = short(content.top - m.titleBar);
    // A document window with its content top at 30 has its title bar at 8, so it moves down by
    // kMenuBarHeight - 8. A window already low enough is not moved, and the size stays as it is.
    if (top < kMenuBarHeight) OffsetRect(&content, 0, short(kMenuBarHeight - top));
    return content;
}

// The window with its frame, in global coordinates. A document window with content top 100, left
// 50, bottom 400, right 450 gives 77, 49, 401, 451. Collapsed, it ends at the content's top, 100,
// so just the title bar is left.
Rect StructureRect(const OpaqueWindowPtr* w) {
    const FrameMetrics m = MetricsOf(w);
    Rect r = w->content;
    r.top = short(r.top - m.border - m.titleBar);
    r.left = short(r.left - m.border);
    r.right = short(r.right + m.border);
    r.bottom = w->collapsed ? short(w->content.top) : short(r.bottom + m.border);
    return r;
}

Rect TitleBarRect(const OpaqueWindowPtr* w) {
    const FrameMetrics m = MetricsOf(w);
    if (m.titleBar == 0) return Rect{};
    const Rect s = StructureRect(w);
    // The strip includes the top border, so it is 23 high for a document window and 17 for a
    // palette.
    return Rect{s.top, s.left, w->content.top, s.right};
}

namespace {
// The square for the close box (left) or the zoom box (right), 8 pixels in from the side and
// centred in height. A bar 23 high gets a 12-pixel box 5 from the top; one 17 high gets an 8-pixel
// box 4 from the top.
Rect TitleBox(const OpaqueWindowPtr* w, bool right) {
    const Rect tb = TitleBarRect(w);
    if (EmptyRect(&tb)) return Rect{};
    const short size = (tb.bottom - tb.top) >= 20 ? 12 : 8;
    const short top = short(tb.top + (tb.bottom - tb.top - size) / 2);
    const short left = right ? short(tb.right - 8 - size) : short(tb.left + 8);
    return Rect{top, left, short(top + size), short(left + size)};
}
}  // namespace

bool HasCloseBox(const OpaqueWindowPtr* w) {
    return (w->attributes & kWindowCloseBoxAttribute) && MetricsOf(w).titleBar > 0;
}
bool HasZoomBox(const OpaqueWindowPtr* w) {
    return (w->attributes & kWindowFullZoomAttribute) && MetricsOf(w).titleBar > 0;
}
bool HasGrowBox(const OpaqueWindowPtr* w) { return (w->attributes & kWindowResizableAttribute) != 0; }

Rect CloseBoxRect(const OpaqueWindowPtr* w) { return HasCloseBox(w) ? TitleBox(w, false) : Rect{}; }
Rect ZoomBoxRect(const OpaqueWindowPtr* w) { return HasZoomBox(w) ? TitleBox(w, true) : Rect{}; }
bool HasToolbarButton(const OpaqueWindowPtr* w) {
    return (w->attributes & kWindowToolbarButtonAttribute) && MetricsOf(w).titleBar > 0;
}
// With the strip's right edge at 451, the right-hand box spans 431 to 443. The button first spans
// 419 to 443; a zoom box shifts it 20 to the left, to 399 to 423, which leaves a gap of 8.
Rect ToolbarButtonRect(const OpaqueWindowPtr* w) {
    if (!HasToolbarButton(w)) return Rect{};
    Rect r = TitleBox(w, true);
    // Twice as wide as high, left of the zoom box when there is one.
    const short hoch = short(r.bottom - r.top);
    r.left = short(r.right - 2 * hoch);
    if (HasZoomBox(w)) OffsetRect(&r, short(-(hoch + 8)), 0);
    return r;
}
// Lies inside the content, in its lower right corner, which is why FindWindow tests it only after
// the content was hit.
Rect GrowBoxRect(const OpaqueWindowPtr* w) {
    if (!HasGrowBox(w)) return Rect{};
    const Rect& c = w->content;
    return Rect{short(c.bottom - kGrowBoxSize), short(c.right - kGrowBoxSize), c.bottom, c.right};
}

// Describes the oldest pending event without removing it; PopActivate does that. A null out only
// asks whether there is one.
bool PeekActivate(EventRecord* out) {
    auto& list = Activates();
    // Dropping dead windows from the list itself, and not just skipping them, makes sure that
    // PopActivate removes the event reported here.
    list.erase(std::remove_if(list.begin(), list.end(), [](const PendingActivate& p) { return !Valid(p.window); }),
               list.end());
    if (list.empty()) return false;
    if (out) {
        out->what = activateEvt;
        out->message = reinterpret_cast<EventMessage>(list.front().window);
        out->modifiers = list.front().activate ? activeFlag : 0;
    }
    return true;
}

void PopActivate() {
    if (!Activates().empty()) Activates().erase(Activates().begin());
}

// Picks the frontmost window with something to redraw. Hidden and collapsed windows are passed
// over, but they keep their update regions for later.
WindowRef NextUpdateWindow() {
    for (WindowRef w : WindowOrder())
        if (w->visible && !w->collapsed && !EmptyRgn(w->updateRgn)) return w;
    return nullptr;
}

// Moves, sizes, zooms and drags all pass through here. It offers the new bounds to the handlers,
// resizes the port if the size differs, shifts the update region and the port's origin along, and
// then reports the change. The application keeps its port pointer throughout. Handlers run twice,
// so a caller must test the window again before using it.
void SetContentRect(WindowRef w, const Rect& requested, UInt32 changeAttributes, bool invalidateNewArea) {
    if (!Valid(w)) return;
    const Rect old = w->content;
    Rect r = requested;
    const bool sizeChange = (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
    UInt32 attrs = changeAttributes | (sizeChange ? UInt32(kWindowBoundsChangeSizeChanged) : 0u) |
                   ((r.left != old.left || r.top != old.top) ? UInt32(kWindowBoundsChangeOriginChanged) : 0u);
    // Bounds that change nothing cause no events and no redraw.
    if (EqualRect(&r, &old)) return;

    // Handlers of the bounds-changing event may alter the new bounds.
    EventRef changing = nullptr;
    if (CreateEvent(nullptr, kEventClassWindow, kEventWindowBoundsChanging, GetCurrentEventTime(), 0, &changing) ==
        noErr) {
        SetEventParameter(changing, kEventParamAttributes, typeUInt32, sizeof attrs, &attrs);
        SetEventParameter(changing, kEventParamOriginalBounds, typeQDRectangle, sizeof old, &old);
        SetEventParameter(changing, kEventParamPreviousBounds, typeQDRectangle, sizeof old, &old);
        SetEventParameter(changing, kEventParamCurrentBounds, typeQDRectangle, sizeof r, &r);
        // The altered bounds are taken over only if a handler reports success, and only if they
        // are not empty.
        if (SendWindowEvent(w, kEventWindowBoundsChanging, changing) == noErr) {
            Rect asked = r;
            if (GetEventParameter(changing, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof asked, nullptr,
                                  &asked) == noErr &&
                asked.right > asked.left && asked.bottom > asked.top)
                r = asked;
        }
        ReleaseEvent(changing);
    }
    // A handler may have disposed of the window or put the old bounds back.
    if (!Valid(w) || EqualRect(&r, &old)) return;
    const short newW = short(r.right - r.left), newH = short(r.bottom - r.top);
    const short oldW = short(old.right - old.left), oldH = short(old.bottom - old.top);

    // Marked here for the old place and again further down for the new one, so that what the
    // window uncovers is redrawn too.
    ScreenDirtyWindow(w);
    if (newW != oldW || newH != oldH) {
        // A new pixel map of the new size takes the old pixels at the top left;
        // the port record itself stays, so the application's port pointers do.
        GrafPtr port = w->port;
        // Starts at the port's present top left and not at 0, 0, so that an origin moved by the
        // application is kept.
        const Rect newLocal{port->portRect.top, port->portRect.left, short(port->portRect.top + newH),
                            short(port->portRect.left + newW)};
        GWorldPtr fresh = nullptr;
        if (NewGWorld(&fresh, 32, &newLocal, nullptr, nullptr, 0) == noErr && fresh) {
            EraseWhole(fresh);
            // Just the part both sizes share can be copied: going from 300 by 200 to 400 by 150
            // leaves 300 by 150.
            Rect common{port->portRect.top, port->portRect.left, short(port->portRect.top + std::min(oldH, newH)),
                        short(port->portRect.left + std::min(oldW, newW))};
            CopyBits(GetPortBitMapForCopyBits(port), GetPortBitMapForCopyBits(fresh), &common, &common, srcCopy,
                     nullptr);
            // The bodies behind the handles are exchanged, so handles the application holds now
            // lead to the new pixels, and disposing of the temporary world frees the old ones.
            std::swap(**port->portPixMap, **fresh->portPixMap);
            std::swap((*port->device)->gdRect, (*fresh->device)->gdRect);
            // Pixel maps went with their bodies; keep each device pointing at its port's map.
            (*port->device)->gdPMap = port->portPixMap;
            (*fresh->device)->gdPMap = fresh->portPixMap;
            DisposeGWorld(fresh);
            port->portRect = newLocal;
            // During an update the visible region in force is the update's;
            // the one EndUpdate brings back takes the new size.
            if (!w->inUpdate) RectRgn(port->visRgn, &newLocal);
            else if (w->savedVisRgn) RectRgn(w->savedVisRgn, &newLocal);
        }
        // If no memory could be had, the old pixels stay and the content is
        // cut to the size they cover.
        const Rect have = port->portRect;
        r.right = short(r.left + (have.right - have.left));
        r.bottom = short(r.top + (have.bottom - have.top));
    }
    // The update region is kept in global coordinates, so it has to travel with the window.
    OffsetRgn(w->updateRgn, short(r.left - old.left), short(r.top - old.top));
    w->content = r;
    // The local top left is subtracted: with the content at top 100 and a port rectangle starting
    // at 20, the origin is 80, and local 20 falls on global 100.
    w->port->globalOrigin = Point{short(r.top - w->port->portRect.top), short(r.left - w->port->portRect.left)};
    if (invalidateNewArea && (newW > oldW || newH > oldH)) {
        RgnHandle fresh = NewRgn(), kept = NewRgn();
        RectRgn(fresh, &r);
        // The old size at the new place is where the copied pixels are. Growing from 300 to 400
        // wide thus marks just the strip of 100 at the right.
        const Rect keptRect{r.top, r.left, short(r.top + oldH), short(r.left + oldW)};
        RectRgn(kept, &keptRect);
        DiffRgn(fresh, kept, fresh);
        UnionRgn(w->updateRgn, fresh, w->updateRgn);
        DisposeRgn(fresh);
        DisposeRgn(kept);
    }
    // After shrinking, parts of the update region could lie outside the content and would call for
    // updates that nothing can draw.
    RgnHandle clip = NewRgn();
    RectRgn(clip, &w->content);
    SectRgn(w->updateRgn, clip, w->updateRgn);
    DisposeRgn(clip);
    ScreenDirtyWindow(w);

    EventRef changed = nullptr;
    if (CreateEvent(nullptr, kEventClassWindow, kEventWindowBoundsChanged, GetCurrentEventTime(), 0, &changed) ==
        noErr) {
        const Rect cur = w->content;
        SetEventParameter(changed, kEventParamAttributes, typeUInt32, sizeof attrs, &attrs);
        SetEventParameter(changed, kEventParamOriginalBounds, typeQDRectangle, sizeof old, &old);
        SetEventParameter(changed, kEventParamPreviousBounds, typeQDRectangle, sizeof old, &old);
        SetEventParameter(changed, kEventParamCurrentBounds, typeQDRectangle, sizeof cur, &cur);
        // Handlers may dispose of the window here, so it is not used again below.
        SendWindowEvent(w, kEventWindowBoundsChanged, changed);
        ReleaseEvent(changed);
    }
}

// The loop ends because DisposeWindow takes each window off the list. Disposal can queue activate
// events for the windows that move up, so the queue is cleared afterwards.
void ResetWindows() {
    while (!WindowOrder().empty()) DisposeWindow(WindowOrder().front());
    Activates().clear();
    ActiveWindow() = nullptr;
}

}  // namespace pv::ui::detail

// ---- Creation and disposal

WindowRef NewCWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, short procID,
                     WindowRef behind, Boolean goAwayFlag, long refCon) {
    (void)storage;  // window records always come from the window server
    WindowClass cls;
    WindowAttributes attrs;
    ClassFromProcID(procID, goAwayFlag, &cls, &attrs);
    WindowRef w = nullptr;
    if (MakeWindow(cls, attrs, boundsRect, &w) != noErr) return nullptr;
    // MakeWindow has already put the window at the front of its layer, so that request needs
    // nothing more. A null behind sends it to the back of the layer.
    if (behind != kFirstWindowOfClass) Place(w, behind, false);
    // The title and reference value are set before the window is shown, so that handlers of the
    // showing events find them.
    if (title) SetWTitle(w, title);
    w->refCon = reinterpret_cast<SRefCon>(refCon);
    if (visible) ShowWindow(w);
    return w;
}

WindowRef NewWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, short procID,
                    WindowRef behind, Boolean goAwayFlag, long refCon) {
    return NewCWindow(storage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon);
}

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow) {
    return MakeWindow(windowClass, attributes, contentBounds, outWindow);
}

// Tells the handlers and hooks first, while the record is still whole, and then takes the window
// apart. Either may dispose of the same window in turn, hence the test after each round.
void DisposeWindow(WindowRef w) {
    if (!Valid(w)) return;
    SendWindowEvent(w, kEventWindowClosed);
    if (!Valid(w)) return;
    for (WindowHook hook : DisposeHooks()) hook(w);
    if (!Valid(w)) return;
    RemoveWindowHandlers(w);
    // Needs the window still in the list and its frame intact, so it comes before the removal.
    ScreenDirtyWindow(w);
    auto& order = WindowOrder();
    order.erase(std::remove(order.begin(), order.end(), w), order.end());
    // Cleared so that the record of the active window does not outlive it; the call after it then
    // activates the next window in front.
    if (ActiveWindow() == w) ActiveWindow() = nullptr;
    ReconcileActivation();
    GrafPtr current;
    GetPort(&current);
    // The current port must not be left pointing at a port about to be freed.
    if (current == w->port) SetPort(nullptr);
    if (w->savedVisRgn) DisposeRgn(w->savedVisRgn);
    DisposeRgn(w->updateRgn);
    w->port->isOffscreen = true;
    DisposeGWorld(w->port);
    w->magic = 0;
    delete w;
}

Boolean IsValidWindowPtr(WindowRef w) { return Valid(w); }

// ---- Class, attributes, kind, reference value, title

OSStatus GetWindowClass(WindowRef w, WindowClass* outClass) {
    if (!Valid(w)) return errInvalidWindowRef;
    if (outClass) *outClass = w->windowClass;
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef w, WindowAttributes* out) {
    if (!Valid(w)) return errInvalidWindowRef;
    if (out) *out = w->attributes;
    return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef w, WindowAttributes set, WindowAttributes clear) {
    if (!Valid(w)) return errInvalidWindowRef;
    // Clearing comes last, so a bit given in both sets ends up off.
    w->attributes = (w->attributes | set) & ~clear;
    ScreenDirtyWindow(w);
    return noErr;
}

short GetWindowKind(WindowRef w) { return Valid(w) ? w->kind : 0; }
void SetWindowKind(WindowRef w, short kind) {
    if (Valid(w)) w->kind = kind;
}
void SetWRefCon(WindowRef w, SRefCon data) {
    if (Valid(w)) w->refCon = data;
}
SRefCon GetWRefCon(WindowRef w) { return Valid(w) ? w->refCon : nullptr; }

// The title is a Pascal string, with its length in the first byte. A null title empties it.
void SetWTitle(WindowRef w, ConstStr255Param title) {
    if (!Valid(w)) return;
    w->title = title ? std::string(reinterpret_cast<const char*>(title + 1), title[0]) : std::string();
    ScreenDirtyWindow(w);
}

void GetWTitle(WindowRef w, StringPtr title) {
    if (!title) return;
    // Written first, so that an invalid window gives an empty title and not whatever the buffer
    // held.
    title[0] = 0;
    if (!Valid(w)) return;
    const std::size_t n = std::min<std::size_t>(w->title.size(), 255);
    std::memcpy(title + 1, w->title.data(), n);
    title[0] = static_cast<unsigned char>(n);
}

// ---- Ports

CGrafPtr GetWindowPort(WindowRef w) { return Valid(w) ? w->port : nullptr; }
void SetPortWindowPort(WindowRef w) {
    if (Valid(w)) SetPort(w->port);
}
// The reference value of a port need not be a window. The result counts only if it is a known
// window and that window in turn owns this port.
WindowRef GetWindowFromPort(CGrafPtr port) {
    if (!port) return nullptr;
    auto* w = static_cast<WindowRef>(port->refCon);
    return (Valid(w) && w->port == port) ? w : nullptr;
}
// An invalid window gives a rectangle of zeros.
Rect* GetWindowPortBounds(WindowRef w, Rect* bounds) {
    if (!bounds) return bounds;
    *bounds = Valid(w) ? w->port->portRect : Rect{};
    return bounds;
}

// ---- Order, visibility and activation

WindowRef FrontWindow() {
    for (WindowRef w : WindowOrder())
        if (w->visible) return w;
    return nullptr;
}

WindowRef FrontNonFloatingWindow() {
    for (WindowRef w : WindowOrder())
        if (w->visible && !IsFloating(w)) return w;
    return nullptr;
}

WindowRef ActiveNonFloatingWindow() {
    WindowRef a = ActiveWindow();
    return Valid(a) ? a : nullptr;
}

WindowRef GetWindowList() { return WindowOrder().empty() ? nullptr : WindowOrder().front(); }

WindowRef GetNextWindow(WindowRef w) {
    auto& order = WindowOrder();
    // Only pointers are compared, so a window no longer in the list gives null, as the last one
    // does.
    auto it = std::find(order.begin(), order.end(), w);
    if (it == order.end() || ++it == order.end()) return nullptr;
    return *it;
}

// Brings the window to the front of its layer and makes it active. Floating windows take no part
// in activation: they are highlighted, and the active document stays active.
void SelectWindow(WindowRef w) {
    if (!Valid(w)) return;
    Place(w, kFirstWindowOfClass, true);
    ScreenDirtyWindow(w);
    if (IsFloating(w)) {
        if (w->visible) HiliteWindow(w, true);
        return;
    }
    // Has to follow Place, since it reads the front window from the order.
    ReconcileActivation();
}

// Changes the order alone; unlike SelectWindow it does not move the activation.
void BringToFront(WindowRef w) {
    if (!Valid(w)) return;
    Place(w, kFirstWindowOfClass, true);
    ScreenDirtyWindow(w);
}

// Without a usable window to go behind, it goes to the back of its layer. The window that is then
// in front becomes active.
void SendBehind(WindowRef w, WindowRef behindWindow) {
    if (!Valid(w)) return;
    ScreenDirtyWindow(w);
    if (behindWindow && Valid(behindWindow) && behindWindow != w)
        Place(w, behindWindow, false);
    else
        Place(w, nullptr, false);
    ReconcileActivation();
}

void HiliteWindow(WindowRef w, Boolean fHilite) {
    if (!Valid(w) || w->hilited == fHilite) return;
    w->hilited = fHilite;
    ScreenDirtyWindow(w);
}

Boolean IsWindowHilited(WindowRef w) { return Valid(w) && w->hilited; }
// Floating windows are not recorded as the active window, so for them the highlight decides.
Boolean IsWindowActive(WindowRef w) { return Valid(w) && (ActiveWindow() == w || (IsFloating(w) && w->hilited)); }

void ShowWindow(WindowRef w) {
    if (!Valid(w) || w->visible) return;
    SendWindowEvent(w, kEventWindowShowing);
    w->visible = true;
    // The whole content becomes due for an update, as nothing has been drawn on the screen yet.
    RgnHandle all = NewRgn();
    RectRgn(all, &w->content);
    UnionRgn(w->updateRgn, all, w->updateRgn);
    DisposeRgn(all);
    if (IsFloating(w)) HiliteWindow(w, true);
    ScreenDirtyWindow(w);
    // Only works once the window is marked visible, as hidden windows are not considered for the
    // front.
    ReconcileActivation();
    SendWindowEvent(w, kEventWindowShown);
}

void HideWindow(WindowRef w) {
    if (!Valid(w) || !w->visible) return;
    SendWindowEvent(w, kEventWindowHiding);
    w->visible = false;
    ScreenDirtyWindow(w);
    if (IsFloating(w)) HiliteWindow(w, false);
    // Passes the activation on to the next visible window, or to none.
    ReconcileActivation();
    SendWindowEvent(w, kEventWindowHidden);
}

void ShowHide(WindowRef w, Boolean showFlag) {
    // Unlike ShowWindow, ShowHide leaves the order and the activation alone.
    if (!Valid(w) || w->visible == showFlag) return;
    w->visible = showFlag;
    if (showFlag) {
        RgnHandle all = NewRgn();
        RectRgn(all, &w->content);
        UnionRgn(w->updateRgn, all, w->updateRgn);
        DisposeRgn(all);
    }
    ScreenDirtyWindow(w);
}

Boolean IsWindowVisible(WindowRef w) { return Valid(w) && w->visible; }
Boolean IsWindowCollapsed(WindowRef w) { return Valid(w) && w->collapsed; }

OSStatus CollapseWindow(WindowRef w, Boolean collapse) {
    if (!Valid(w)) return errInvalidWindowRef;
    if (MetricsOf(w).titleBar == 0) return paramErr;  // only titled windows fold up
    // Marked on both sides of the change because the frame's rectangle depends on the flag: the
    // first call covers the old shape and the second the new one.
    ScreenDirtyWindow(w);
    w->collapsed = collapse;
    ScreenDirtyWindow(w);
    return noErr;
}

// ---- Bounds

OSStatus GetWindowBounds(WindowRef w, WindowRegionCode code, Rect* out) {
    if (!Valid(w)) return errInvalidWindowRef;
    if (!out) return paramErr;
    // The rectangles are global. A part the window lacks, such as a close box, comes back empty
    // along with noErr.
    switch (code) {
    case kWindowStructureRgn: case kWindowOpaqueRgn: *out = StructureRect(w); break;
    case kWindowContentRgn: case kWindowGlobalPortRgn: *out = w->content; break;
    case kWindowTitleBarRgn: case kWindowDragRgn: *out = TitleBarRect(w); break;
    case kWindowTitleTextRgn: {
        Rect tb = TitleBarRect(w);
        // The 28 pixels clear the close and zoom boxes, which reach at most 8 + 12 = 20 pixels in
        // from the side.
        if (!EmptyRect(&tb)) InsetRect(&tb, 28, 2);
        *out = tb;
        break;
    }
    case kWindowCloseBoxRgn: *out = CloseBoxRect(w); break;
    case kWindowZoomBoxRgn: *out = ZoomBoxRect(w); break;
    case kWindowGrowRgn: *out = GrowBoxRect(w); break;
    case kWindowCollapseBoxRgn: *out = Rect{}; break;
    case kWindowUpdateRgn: GetRegionBounds(w->updateRgn, out); break;
    default: return -5601;  // errWindowRegionCodeInvalid
    }
    return noErr;
}

OSStatus GetWindowRegion(WindowRef w, WindowRegionCode code, RgnHandle rgn) {
    if (!rgn) return paramErr;
    // The update region is copied in its true shape; the other parts are rectangles and go through
    // GetWindowBounds.
    if (code == kWindowUpdateRgn && Valid(w)) {
        CopyRgn(w->updateRgn, rgn);
        return noErr;
    }
    Rect r;
    OSStatus err = GetWindowBounds(w, code, &r);
    if (err == noErr) RectRgn(rgn, &r);
    return err;
}

// Accepts the content or the whole frame. A frame is turned into content by taking off the
// borders: for a document window 77, 49, 401, 451 becomes 100, 50, 400, 450, the reverse of
// StructureRect.
OSStatus SetWindowBounds(WindowRef w, WindowRegionCode code, const Rect* r) {
    if (!Valid(w)) return errInvalidWindowRef;
    if (!r || r->right <= r->left || r->bottom <= r->top) return paramErr;
    Rect content = *r;
    if (code == kWindowStructureRgn) {
        const FrameMetrics m = MetricsOf(w);
        content.top = short(content.top + m.border + m.titleBar);
        content.left = short(content.left + m.border);
        content.right = short(content.right - m.border);
        content.bottom = short(content.bottom - m.border);
        // The frame's rectangle may be too small to hold any content once the borders are gone.
        if (content.right <= content.left || content.bottom <= content.top) return paramErr;
    } else if (code != kWindowContentRgn) {
        return -5601;
    }
    // Used as given, without the shift below the menu bar that MoveWindow makes.
    SetContentRect(w, content, 0, true);
    return noErr;
}

// The point given is the new global place of the content's top left corner; a title bar that would
// touch the menu bar moves the window further down.
void MoveWindow(WindowRef w, short h, short v, Boolean front) {
    if (!Valid(w)) return;
    const Rect r = BelowMenuBar(w, OffsetOf(w->content, short(h - w->content.left), short(v - w->content.top)));
    SetContentRect(w, r, 0, false);
    if (front) SelectWindow(w);
}

// Keeps the top left corner in place. With fUpdate the newly uncovered strips join the update
// region; without it the caller has to see to them.
void SizeWindow(WindowRef w, short width, short height, Boolean fUpdate) {
    if (!Valid(w) || width <= 0 || height <= 0) return;
    const Rect r{w->content.top, w->content.left, short(w->content.top + height), short(w->content.left + width)};
    SetContentRect(w, r, 0, fUpdate);
}

// Just records the rectangle. The window takes it on at the next ZoomWindow with inZoomOut.
OSStatus SetWindowStandardState(WindowRef w, const Rect* r) {
    if (!Valid(w)) return errInvalidWindowRef;
    if (!r) return paramErr;
    w->standardState = *r;
    w->hasStandardState = true;
    return noErr;
}
OSStatus GetWindowStandardState(WindowRef w, Rect* r) {
    if (!Valid(w)) return errInvalidWindowRef;
    if (!r) return paramErr;
    *r = w->hasStandardState ? w->standardState : w->content;
    return noErr;
}
OSStatus SetWindowUserState(WindowRef w, const Rect* r) {
    if (!Valid(w)) return errInvalidWindowRef;
    if (!r) return paramErr;
    w->userState = *r;
    w->hasUserState = true;
    return noErr;
}
OSStatus GetWindowUserState(WindowRef w, Rect* r) {
    if (!Valid(w)) return errInvalidWindowRef;
    if (!r) return paramErr;
    *r = w->hasUserState ? w->userState : w->content;
    return noErr;
}

// ---- Update regions

namespace {
// Makes a new region, which the caller has to dispose of; null when there is no memory.
RgnHandle GlobalFromLocal(WindowRef w, const Rect* r) {
    RgnHandle rgn = NewRgn();
    if (!rgn) return nullptr;
    RectRgn(rgn, r);
    OffsetRgn(rgn, w->port->globalOrigin.h, w->port->globalOrigin.v);
    return rgn;
}
// Takes a region in global coordinates. When adding, it clips that region in place to the content,
// so callers must pass one of their own making.
void ChangeUpdate(WindowRef w, RgnHandle global, bool add) {
    if (add) {
        RgnHandle clip = NewRgn();
        RectRgn(clip, &w->content);
        SectRgn(global, clip, global);
        DisposeRgn(clip);
        UnionRgn(w->updateRgn, global, w->updateRgn);
    } else {
        DiffRgn(w->updateRgn, global, w->updateRgn);
    }
}
}  // namespace

namespace {
// Adds (invalidate) or removes a local rectangle or region to or from the
// window's update region.
OSStatus ChangeUpdateRect(WindowRef w, const Rect* bounds, bool invalidate) {
    if (!Valid(w)) return errInvalidWindowRef;
    if (!bounds) return paramErr;
    RgnHandle rgn = GlobalFromLocal(w, bounds);
    if (!rgn) return memFullErr;
    ChangeUpdate(w, rgn, invalidate);
    DisposeRgn(rgn);
    return noErr;
}

OSStatus ChangeUpdateRgn(WindowRef w, RgnHandle region, bool invalidate) {
    if (!Valid(w)) return errInvalidWindowRef;
    if (!region) return paramErr;
    // Worked on as a copy, because the shift and the clipping would otherwise change the
    // application's own region.
    RgnHandle rgn = NewRgn();
    if (!rgn) return memFullErr;
    CopyRgn(region, rgn);
    OffsetRgn(rgn, w->port->globalOrigin.h, w->port->globalOrigin.v);
    ChangeUpdate(w, rgn, invalidate);
    DisposeRgn(rgn);
    return noErr;
}
}  // namespace

OSStatus InvalWindowRect(WindowRef w, const Rect* bounds) { return ChangeUpdateRect(w, bounds, true); }
OSStatus InvalWindowRgn(WindowRef w, RgnHandle region) { return ChangeUpdateRgn(w, region, true); }
OSStatus ValidWindowRect(WindowRef w, const Rect* bounds) { return ChangeUpdateRect(w, bounds, false); }
OSStatus ValidWindowRgn(WindowRef w, RgnHandle region) { return ChangeUpdateRgn(w, region, false); }

// Narrows the port's visible region to the part that needs drawing, until EndUpdate. A second call
// before that does nothing, which keeps the saved region from being replaced by the narrowed one.
void BeginUpdate(WindowRef w) {
    if (!Valid(w) || w->inUpdate) return;
    GrafPtr port = w->port;
    w->savedVisRgn = NewRgn();
    if (w->savedVisRgn) CopyRgn(port->visRgn, w->savedVisRgn);
    RgnHandle vis = NewRgn();
    CopyRgn(w->updateRgn, vis);
    // The update region is global and the visible region local, so the origin is subtracted.
    OffsetRgn(vis, short(-port->globalOrigin.h), short(-port->globalOrigin.v));
    SectRgn(vis, port->visRgn, port->visRgn);
    DisposeRgn(vis);
    // Emptied now and not in EndUpdate, so that areas invalidated while drawing are kept for
    // another update.
    SetEmptyRgn(w->updateRgn);
    w->inUpdate = true;
}

// If the visible region could not be saved for lack of memory, the whole port rectangle takes its
// place. A call without a matching BeginUpdate does nothing.
void EndUpdate(WindowRef w) {
    if (!Valid(w) || !w->inUpdate) return;
    if (w->savedVisRgn) {
        CopyRgn(w->savedVisRgn, w->port->visRgn);
        DisposeRgn(w->savedVisRgn);
        w->savedVisRgn = nullptr;
    } else {
        RectRgn(w->port->visRgn, &w->port->portRect);
    }
    w->inUpdate = false;
    ScreenDirtyRect(w->content);
}

// Draws in the window's own port, in local coordinates, and puts the caller's port back
// afterwards.
void DrawGrowIcon(WindowRef w) {
    if (!Valid(w) || !HasGrowBox(w)) return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(w->port);
    const Rect& pr = w->port->portRect;
    Rect box{short(pr.bottom - kGrowBoxSize), short(pr.right - kGrowBoxSize), pr.bottom, pr.right};
    PenNormal();
    ForeColor(blackColor);
    // The scroll-bar band lines and the box with its two small frames.
    MoveTo(box.left, pr.top);
    LineTo(box.left, short(pr.bottom - 1));
    MoveTo(pr.left, box.top);
    LineTo(short(pr.right - 1), box.top);
    if (w->hilited) {
        Rect small{short(box.top + 4), short(box.left + 4), short(box.top + 10), short(box.left + 10)};
        Rect big{short(box.top + 6), short(box.left + 6), short(box.bottom - 2), short(box.right - 2)};
        FrameRect(&big);
        // The small frame overlaps the big one, so its area is erased first to let it lie on top.
        EraseRect(&small);
        FrameRect(&small);
    }
    SetPort(saved);
    ScreenDirtyRect(w->content);
}

short GetMBarHeight() { return kMenuBarHeight; }

// Returns the same handle at each call and refills it, so callers must neither dispose of it nor
// expect an earlier result to last. It covers the main screen below the menu bar, windows
// included.
RgnHandle GetGrayRgn() {
    static RgnHandle gray = NewRgn();
    GDHandle gd = GetMainDevice();
    Rect desk = gd ? (*gd)->gdRect : Rect{};
    desk.top = kMenuBarHeight;
    RectRgn(gray, &desk);
    return gray;
}

namespace pv::ui::driver {

unsigned long WindowsMade() { return g_windowsMade.load(std::memory_order_relaxed); }

}  // namespace pv::ui::driver
