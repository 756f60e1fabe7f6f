/*
 * Runs drag and drop between windows: a drag record collects items and their data, follows the
 * pointer, and is offered to the window under it at the drop. TrackDrag serves drags begun in a
 * window here and DeliverForeignDrop those that come in from outside; both move the pointer with
 * Step and finish with Drop, which call the installed tracking and receive handlers. Receivers
 * read data through GetFlavorData, which asks the sender for promised data first and marks the
 * drag as read. That mark decides whether dropped files are opened as documents instead. The
 * handler lists, the outline, the drag image and the highlighted window are state shared by all
 * drags.
 */
#include "platform/ui/Drag.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Screen.h"
#include "platform/ui/detail/WindowServer.h"

// The record behind a DragRef. NewDrag makes it and DisposeDrag frees it together with the image,
// the mask and the highlight region, which the record owns; the windows are only referred to and
// may go while the drag runs, so they are checked before use.
struct OpaqueDragRef {
    struct Flavor {
        FlavorType type = 0;
        FlavorFlags flags = 0;
        // True while the flavour was announced without data. SetDragItemFlavorData clears it, and
        // Fulfil calls the send procedure only while it is set.
        bool promised = false;
        std::vector<UInt8> data;
    };
    struct Item {
        // Chosen by the caller and not tied to the position in the list: reference 7 may be the
        // first item, which GetDragItemReferenceNumber finds under index 1.
        DragItemRef ref = 0;
        Rect bounds{};
        std::vector<Flavor> flavors;
    };
    std::vector<Item> items;
    DragSendDataUPP sendProc = nullptr;
    void* sendRefcon = nullptr;
    DragAttributes attributes = 0;
    // Where the drag began, in global coordinates. Outline, image and item bounds are all placed
    // by the distance from here to the pointer.
    Point origin{};
    Point mouse{};
    // The modifier keys are kept three times: at the press, at the latest pass of the tracking
    // loop, and at the release. For a foreign drop all three are the same.
    EventModifiers downModifiers = 0;
    EventModifiers modifiers = 0;
    EventModifiers upModifiers = 0;
    // The window under the pointer when the drag began, nil over the desktop and for a foreign
    // drop. UpdateAttributes compares it with the window under the pointer now.
    WindowRef sender = nullptr;
    WindowRef over = nullptr;      // window being tracked over
    WindowRef hiliteWindow = nullptr;
    RgnHandle hilite = nullptr;    // region inverted on hiliteWindow
    // The allowed actions and the chosen action are kept for sender and receiver to tell each
    // other; neither steers the tracking or the drop here.
    DragActions allowable = kDragActionAll;
    DragActions dropAction = kDragActionNothing;
    // Set for a drop that came from outside; its attributes are then reported as 0, since no
    // window here sent it.
    bool foreign = false;
    bool dataRead = false;         // a receiver read a flavour's data
    bool magic = true;
    // The drag image: a copy of the pixels given, their mask (in the copy's
    // coordinates; nil: all of it) and where its top left lies on the screen
    // when the drag starts.
    GWorldPtr image = nullptr;
    RgnHandle imageMask = nullptr;
    Point imageOffset{};

    // The pointer returned points into the items vector, so adding an item may invalidate it. Look
    // the item up again after anything that can add one.
    Item* find(DragItemRef ref) {
        for (Item& i : items)
            if (i.ref == ref) return &i;
        return nullptr;
    }
    // Nil both when the item is missing and when it lacks the type. Callers that must tell the two
    // apart ask again with find(ref) to choose between badDragFlavorErr and badDragItemErr.
    Flavor* find(DragItemRef ref, FlavorType type) {
        Item* i = find(ref);
        if (!i) return nullptr;
        for (Flavor& f : i->flavors)
            if (f.type == type) return &f;
        return nullptr;
    }
};

namespace {

// One installed handler. A nil window means it serves every window that has no handler of its own;
// refcon is handed back unchanged at each call.
template <typename Proc>
struct Installed {
    Proc proc;
    WindowRef window;
    void* refcon;
};

struct Handlers {
    std::vector<Installed<DragTrackingHandlerUPP>> tracking;
    std::vector<Installed<DragReceiveHandlerUPP>> receive;
};

// The window that shows a highlight frame now, kept outside the drag record so that HiliteShown
// can answer without a DragRef.
WindowRef g_hiliteShownOn = nullptr;

// Declared ahead because H registers it as a hook while its own body calls H.
void ForgetDragHandlers(WindowRef window);

Handlers& H() {
    static Handlers h;
    // A window that goes takes its handlers along: left behind, they would
    // keep its refcon (a record freed with it) for a later window that
    // takes the same address, whose own handlers could then not install.
    static const bool hooked = (pv::ui::detail::AddWindowDisposeHook(ForgetDragHandlers), true);
    (void)hooked;
    return h;
}

void ForgetDragHandlers(WindowRef window) {
    // Handlers installed for every window carry a nil window, so going on with nil would erase
    // exactly those.
    if (!window) return;
    Handlers& h = H();
    std::erase_if(h.tracking, [window](const auto& i) { return i.window == window; });
    std::erase_if(h.receive, [window](const auto& i) { return i.window == window; });
    if (g_hiliteShownOn == window) g_hiliteShownOn = nullptr;
}

bool DragValid(DragRef drag) { return drag && drag->magic; }

// The outline of the drag being tracked, in global coordinates where the
// pointer has taken it; the compositor draws it over every window.
RgnHandle g_outline = nullptr;

// The painter may still be called after the outline has ended, hence the test. Inverting keeps the
// outline visible on light and dark contents alike.
void PaintOutline(GrafPtr, const Rect&) {
    if (g_outline) InvertRgn(g_outline);
}

// Marks the outline's present place for redrawing. A move needs this twice: before, so that the
// old place is repaired, and after, so that the new one is painted.
void OutlineDirty() {
    if (!g_outline) return;
    Rect r{};
    GetRegionBounds(g_outline, &r);
    pv::ui::detail::ScreenDirtyRect(r);
}

// Shows the drag region moved by (dh, dv) from where it started; nil ends it.
void OutlineAt(RgnHandle region, short dh, short dv) {
    OutlineDirty();
    if (!region || EmptyRgn(region)) {
        if (g_outline) DisposeRgn(g_outline);
        g_outline = nullptr;
        return;
    }
    if (!g_outline) g_outline = NewRgn();
    if (!g_outline) return;
    pv::ui::detail::AddOverlayPainter(PaintOutline);
    // Each move starts from the unmoved region and applies the whole distance. With the press at h
    // 100 and the pointer at 130, then 135, the shifts are 30 and 35, not 30 and 5 more. The
    // caller's region stays as it was.
    CopyRgn(region, g_outline);
    OffsetRgn(g_outline, dh, dv);
    OutlineDirty();
}

// The image of the drag being tracked, drawn at half strength over every
// window where the pointer has taken it (its top left in `g_imageAt`).
DragRef g_imageDrag = nullptr;
Point g_imageAt{};

// The image's size comes from its port and its place from `at`: a port 30 wide and 20 high at h
// 100, v 50 covers left 100, top 50, right 130, bottom 70. Without an image the rectangle is
// empty.
Rect ImageRect(DragRef drag, Point at) {
    Rect r{};
    if (!drag || !drag->image) return r;
    GetPortBounds(drag->image, &r);
    OffsetRect(&r, SInt16(at.h - r.left), SInt16(at.v - r.top));
    return r;
}

void PaintImage(GrafPtr screen, const Rect&) {
    DragRef drag = g_imageDrag;
    if (!drag || !drag->image || !screen) return;
    Rect quelle{};
    GetPortBounds(drag->image, &quelle);
    const Rect ziel = ImageRect(drag, g_imageAt);
    RgnHandle maske = nullptr;
    // CopyBits takes its mask in the destination's coordinates, while imageMask lies in those of
    // the image. A moved copy is used, so the stored mask can serve the next redraw.
    if (drag->imageMask) {
        maske = NewRgn();
        CopyRgn(drag->imageMask, maske);
        OffsetRgn(maske, SInt16(ziel.left - quelle.left), SInt16(ziel.top - quelle.top));
    }
    CopyBits(GetPortBitMapForCopyBits(drag->image), GetPortBitMapForCopyBits(screen), &quelle, &ziel, blend, maske);
    if (maske) DisposeRgn(maske);
}

// Shows the drag's image with its top left at `at`; a nil drag ends it.
void ImageAt(DragRef drag, Point at) {
    // The old place must be marked before g_imageAt changes, or the image would leave a trace
    // there.
    if (g_imageDrag) pv::ui::detail::ScreenDirtyRect(ImageRect(g_imageDrag, g_imageAt));
    // A drag without an image is treated like nil, so TrackDrag can call this without checking.
    g_imageDrag = drag && drag->image ? drag : nullptr;
    if (!g_imageDrag) return;
    g_imageAt = at;
    pv::ui::detail::AddOverlayPainter(PaintImage);
    pv::ui::detail::ScreenDirtyRect(ImageRect(drag, at));
}

template <typename Proc>
OSErr Install(std::vector<Installed<Proc>>& list, Proc proc, WindowRef window, void* refcon) {
    if (!proc) return paramErr;
    // Only the pair of procedure and window must be unique. One procedure may serve several
    // windows, and a different refcon does not make a second entry possible.
    for (const auto& i : list)
        if (i.proc == proc && i.window == window) return duplicateHandlerErr;
    list.push_back({proc, window, refcon});
    return noErr;
}

// Install refuses duplicates, so at most one entry matches and the search can end with the erase,
// which invalidates the iterator.
template <typename Proc>
OSErr Remove(std::vector<Installed<Proc>>& list, Proc proc, WindowRef window) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->proc == proc && it->window == window) {
            list.erase(it);
            return noErr;
        }
    return handlerNotFoundErr;
}

// The handlers that serve a window: its own, else those installed for every window.
template <typename Proc>
std::vector<Installed<Proc>> For(const std::vector<Installed<Proc>>& list, WindowRef window) {
    // The result is a copy, so a handler may install or remove handlers while the caller loops
    // over it. One handler of the window's own is enough to shut out the general ones; a nil
    // window gets the general ones alone.
    std::vector<Installed<Proc>> own, general;
    for (const auto& i : list) {
        if (window && i.window == window) own.push_back(i);
        if (!i.window) general.push_back(i);
    }
    return own.empty() ? general : own;
}

void Send(DragRef drag, WindowRef window, DragTrackingMessage message) {
    if (!window) return;
    for (const auto& h : For(H().tracking, window)) {
        // Checked before each call because the handler before may have disposed the window. What
        // the handlers return is not used: tracking goes on regardless.
        if (!IsValidWindowPtr(window)) return;
        h.proc(message, window, h.refcon, drag);
    }
}

// Drawing by inversion means a second call takes the frame away again, so calls must come in
// pairs: one from ShowDragHilite, one from HiliteOff. The caller's port is put back afterwards.
void HiliteDraw(DragRef drag) {
    if (!drag->hilite || !drag->hiliteWindow || !IsValidWindowPtr(drag->hiliteWindow)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(drag->hiliteWindow);
    InvertRgn(drag->hilite);
    SetPort(saved);
    // Drawn outside an update: the screen shows it only when told.
    QDFlushPortBuffer(GetWindowPort(drag->hiliteWindow), drag->hilite);
}

// Inverts the frame back and has the window redraw it at its next update,
// which repairs it should the window have drawn there meanwhile.
void HiliteOff(DragRef drag) {
    // Without a frame there is nothing to do, which lets callers use this freely, as Drop does
    // twice. The region is disposed last because both the inversion and the invalidation need it.
    if (!drag->hilite) return;
    HiliteDraw(drag);
    if (drag->hiliteWindow && IsValidWindowPtr(drag->hiliteWindow)) InvalWindowRgn(drag->hiliteWindow, drag->hilite);
    DisposeRgn(drag->hilite);
    drag->hilite = nullptr;
    if (g_hiliteShownOn == drag->hiliteWindow) g_hiliteShownOn = nullptr;
    drag->hiliteWindow = nullptr;
}

// Nil over the desktop; any other part, a title bar for instance, counts as its window.
WindowRef WindowAt(Point global) {
    WindowRef w = nullptr;
    const WindowPartCode part = FindWindow(global, &w);
    return part == inDesk ? nullptr : w;
}

void UpdateAttributes(DragRef drag) {
    if (drag->foreign) {
        drag->attributes = 0;
        return;
    }
    // The bit for having left the sender window is carried over, so it stays set once the pointer
    // has been outside. From window A to B and back to A the attributes gain left-sender over B,
    // and over A show left-sender and inside-sender-window together. The other bits are worked out
    // anew each time.
    DragAttributes a = drag->attributes & kDragHasLeftSenderWindow;
    if (drag->over != drag->sender) a |= kDragHasLeftSenderWindow;
    if (drag->over) a |= kDragInsideSenderApplication;
    if (drag->over && drag->over == drag->sender) a |= kDragInsideSenderWindow;
    drag->attributes = a;
}

// Moves the drag's pointer to `global`: leave and enter messages when the
// window under it changed, then the in-window message.
void Step(DragRef drag, Point global) {
    drag->mouse = global;
    WindowRef now = WindowAt(global);
    // A window disposed during the drag gets no leave messages; it is just forgotten.
    if (drag->over && !IsValidWindowPtr(drag->over)) drag->over = nullptr;
    if (now != drag->over) {
        WindowRef old = drag->over;
        // The new window and its attributes are in place before the leave messages go out, so a
        // handler that asks during them already sees where the pointer went.
        drag->over = now;
        UpdateAttributes(drag);
        if (old) {
            Send(drag, old, kDragTrackingLeaveWindow);
            Send(drag, old, kDragTrackingLeaveHandler);
        }
        // Takes away a frame the old window's handler left standing. This comes before the enter
        // messages, in which the new window may show its own.
        if (drag->hiliteWindow == old) HiliteOff(drag);
        if (now) {
            // Enter messages mirror the leave messages: handler first, then window on the way in,
            // and the reverse on the way out.
            Send(drag, now, kDragTrackingEnterHandler);
            Send(drag, now, kDragTrackingEnterWindow);
        }
    }
    UpdateAttributes(drag);
    // Sent on each step, also right after the enter messages and when the pointer has not moved.
    if (now) Send(drag, now, kDragTrackingInWindow);
}

// The drop at the pointer: the receive handlers of the window there (the
// first that answers noErr takes it), then the leave messages.
bool Drop(DragRef drag) {
    bool taken = false;
    WindowRef w = drag->over;
    HiliteOff(drag);  // before the receiver draws what it got
    if (w && IsValidWindowPtr(w)) {
        for (const auto& h : For(H().receive, w)) {
            if (!IsValidWindowPtr(w)) break;
            if (h.proc(w, h.refcon, drag) == noErr) {
                taken = true;
                break;
            }
        }
    }
    // A receiver may have shown a frame again, since `over` is still set while it runs.
    HiliteOff(drag);
    if (w && IsValidWindowPtr(w)) {
        // The leave messages follow an accepted drop as well as a refused one, so tracking
        // handlers can release in them what they set up on entering.
        Send(drag, w, kDragTrackingLeaveWindow);
        Send(drag, w, kDragTrackingLeaveHandler);
    }
    // With no window under the drag, ShowDragHilite refuses from here on.
    drag->over = nullptr;
    return taken;
}

}  // namespace

// A UPP is the plain procedure pointer. Two made from one procedure therefore compare equal, which
// Install and Remove depend on, and the dispose calls have nothing to free.
DragTrackingHandlerUPP NewDragTrackingHandlerUPP(DragTrackingHandlerProcPtr proc) { return proc; }
DragReceiveHandlerUPP NewDragReceiveHandlerUPP(DragReceiveHandlerProcPtr proc) { return proc; }
DragSendDataUPP NewDragSendDataUPP(DragSendDataProcPtr proc) { return proc; }
void DisposeDragTrackingHandlerUPP(DragTrackingHandlerUPP) {}
void DisposeDragReceiveHandlerUPP(DragReceiveHandlerUPP) {}
void DisposeDragSendDataUPP(DragSendDataUPP) {}

OSErr InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window, void* refcon) {
    return Install(H().tracking, handler, window, refcon);
}
OSErr InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window, void* refcon) {
    return Install(H().receive, handler, window, refcon);
}
// The window must be the one given at installation: nil removes the general entry alone, not the
// handler's entries for single windows.
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window) {
    return Remove(H().tracking, handler, window);
}
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window) {
    return Remove(H().receive, handler, window);
}

// The caller owns the drag and ends it with DisposeDrag; TrackDrag does not dispose it.
OSErr NewDrag(DragRef* drag) {
    if (!drag) return paramErr;
    *drag = new (std::nothrow) OpaqueDragRef;
    return *drag ? OSErr(noErr) : OSErr(memFullErr);
}

OSErr DisposeDrag(DragRef drag) {
    if (!DragValid(drag)) return badDragRefErr;
    HiliteOff(drag);
    // PaintImage draws from the drag's image, so the image is taken off the screen before its
    // pixels are freed.
    if (g_imageDrag == drag) ImageAt(nullptr, Point{});
    if (drag->image) DisposeGWorld(drag->image);
    if (drag->imageMask) DisposeRgn(drag->imageMask);
    drag->magic = false;
    delete drag;
    return noErr;
}

// Adds a flavour, and its item too when the reference is new. Nil data makes a promise, whatever
// the size; data that is not nil with size 0 makes an empty flavour that counts as delivered.
OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                        FlavorFlags flags) {
    if (!DragValid(drag)) return badDragRefErr;
    if (size < 0) return paramErr;
    if (drag->find(item, type)) return duplicateFlavorErr;
    OpaqueDragRef::Item* it = drag->find(item);
    try {
        if (!it) {
            drag->items.push_back({});
            it = &drag->items.back();
            it->ref = item;
        }
        OpaqueDragRef::Flavor f;
        f.type = type;
        f.flags = flags;
        f.promised = data == nullptr;
        if (data) f.data.assign(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
        it->flavors.push_back(std::move(f));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// Writes data into a flavour that was added before, and so keeps a promise. It can be called
// several times with rising offsets to deliver in pieces.
OSErr SetDragItemFlavorData(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                            UInt32 offset) {
    if (!DragValid(drag)) return badDragRefErr;
    OpaqueDragRef::Flavor* f = drag->find(item, type);
    if (!f) return drag->find(item) ? badDragFlavorErr : badDragItemErr;
    if (size < 0 || (size > 0 && !data)) return paramErr;
    try {
        // The data grows but never shrinks here: 4 bytes present, offset 2 and size 4 give 6
        // bytes, while size 1 at offset 0 leaves 4. A gap before the offset is filled with zeros.
        if (f->data.size() < size_t(offset) + size_t(size)) f->data.resize(size_t(offset) + size_t(size));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    if (size > 0) std::memcpy(f->data.data() + offset, data, size_t(size));
    f->promised = false;
    return noErr;
}

OSErr CountDragItems(DragRef drag, UInt16* items) {
    if (!DragValid(drag) || !items) return badDragRefErr;
    *items = UInt16(drag->items.size());
    return noErr;
}

// The index counts from 1, so index 1 reads items[0] and 0 is refused.
OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* item) {
    if (!DragValid(drag)) return badDragRefErr;
    if (index < 1 || index > drag->items.size() || !item) return badDragItemErr;
    *item = drag->items[index - 1].ref;
    return noErr;
}

OSErr CountDragItemFlavors(DragRef drag, DragItemRef item, UInt16* flavors) {
    if (!DragValid(drag)) return badDragRefErr;
    OpaqueDragRef::Item* it = drag->find(item);
    if (!it || !flavors) return badDragItemErr;
    *flavors = UInt16(it->flavors.size());
    return noErr;
}

OSErr GetFlavorType(DragRef drag, DragItemRef item, UInt16 index, FlavorType* type) {
    if (!DragValid(drag)) return badDragRefErr;
    OpaqueDragRef::Item* it = drag->find(item);
    if (!it) return badDragItemErr;
    if (index < 1 || index > it->flavors.size() || !type) return badDragFlavorErr;
    *type = it->flavors[index - 1].type;
    return noErr;
}

// Reading the flags does not call in a promise, so a receiver can look at a flavour without making
// the sender produce it.
OSErr GetFlavorFlags(DragRef drag, DragItemRef item, FlavorType type, FlavorFlags* flags) {
    if (!DragValid(drag)) return badDragRefErr;
    OpaqueDragRef::Flavor* f = drag->find(item, type);
    if (!f) return drag->find(item) ? badDragFlavorErr : badDragItemErr;
    if (flags) *flags = f->flags;
    return noErr;
}

namespace {
// Asks the sender for promised data.
OSErr Fulfil(DragRef drag, DragItemRef item, OpaqueDragRef::Flavor* f) {
    if (!f->promised) return noErr;
    if (!drag->sendProc) return cantGetFlavorErr;
    // The send procedure may add flavours or items and so move the vectors. The type is copied
    // first and the flavour looked up again afterwards; f must not be used across the call.
    const FlavorType type = f->type;
    const OSErr err = drag->sendProc(type, drag->sendRefcon, item, drag);
    if (err != noErr) return err;
    f = drag->find(item, type);
    // A noErr from the sender is not enough: the flavour must have been filled, which shows in the
    // cleared promise.
    return f && !f->promised ? OSErr(noErr) : OSErr(cantGetFlavorErr);
}
}  // namespace

// The size of promised data is known only once it is there, so this may run the send procedure. It
// does not count as reading the data.
OSErr GetFlavorDataSize(DragRef drag, DragItemRef item, FlavorType type, Size* size) {
    if (!DragValid(drag)) return badDragRefErr;
    OpaqueDragRef::Flavor* f = drag->find(item, type);
    if (!f) return drag->find(item) ? badDragFlavorErr : badDragItemErr;
    if (const OSErr err = Fulfil(drag, item, f); err != noErr) return err;
    f = drag->find(item, type);
    if (size) *size = Size(f->data.size());
    return noErr;
}

OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* data, Size* size, UInt32 offset) {
    if (!DragValid(drag)) return badDragRefErr;
    if (!size || *size < 0) return paramErr;
    OpaqueDragRef::Flavor* f = drag->find(item, type);
    if (!f) return drag->find(item) ? badDragFlavorErr : badDragItemErr;
    if (const OSErr err = Fulfil(drag, item, f); err != noErr) return err;
    f = drag->find(item, type);
    // With 10 bytes, offset 6 and room for 8, `have` and n are 4 and *size comes back as 4. An
    // offset of 10 or more gives 0 bytes and noErr, and then data may be nil.
    const size_t have = offset < f->data.size() ? f->data.size() - offset : 0;
    const size_t n = std::min(have, size_t(*size));
    if (n > 0) {
        if (!data) return paramErr;
        std::memcpy(data, f->data.data() + offset, n);
    }
    *size = Size(n);
    // Set also when no byte was copied, but not on the error returns. TrackDrag and
    // DeliverForeignDrop open dropped files as documents only while this is false.
    drag->dataRead = true;
    return noErr;
}

// Makes the item when the reference is new, so bounds may be set before the first flavour is
// added, as DeliverForeignDrop does.
OSErr SetDragItemBounds(DragRef drag, DragItemRef item, const Rect* bounds) {
    if (!DragValid(drag)) return badDragRefErr;
    if (!bounds) return paramErr;
    OpaqueDragRef::Item* it = drag->find(item);
    if (!it) {
        try {
            drag->items.push_back({});
        } catch (const std::bad_alloc&) {
            return memFullErr;
        }
        it = &drag->items.back();
        it->ref = item;
    }
    it->bounds = *bounds;
    return noErr;
}

OSErr GetDragItemBounds(DragRef drag, DragItemRef item, Rect* bounds) {
    if (!DragValid(drag)) return badDragRefErr;
    OpaqueDragRef::Item* it = drag->find(item);
    if (!it || !bounds) return badDragItemErr;
    *bounds = it->bounds;
    return noErr;
}

OSErr SetDragSendProc(DragRef drag, DragSendDataUPP proc, void* refcon) {
    if (!DragValid(drag)) return badDragRefErr;
    drag->sendProc = proc;
    drag->sendRefcon = refcon;
    return noErr;
}

OSErr SetDragImage(DragRef drag, PixMapHandle image, RgnHandle mask, Point offset, DragImageFlags) {
    if (!DragValid(drag)) return badDragRefErr;
    if (!image || !*image) return paramErr;
    const Rect grenzen = (*image)->bounds;
    // An empty image is refused before anything is changed, so an earlier image stays in place.
    if (grenzen.right <= grenzen.left || grenzen.bottom <= grenzen.top) return paramErr;
    // A copy of the pixels (the caller's may go before the drag ends).
    const Rect eigen{0, 0, SInt16(grenzen.bottom - grenzen.top), SInt16(grenzen.right - grenzen.left)};
    GWorldPtr kopie = nullptr;
    // The copy is made before the old image is released; when memory runs out the drag keeps what
    // it had.
    if (NewGWorld(&kopie, 32, &eigen, nullptr, nullptr, 0) != noErr || !kopie) return memFullErr;
    CopyBits(*image, GetPortBitMapForCopyBits(kopie), &grenzen, &eigen, srcCopy, nullptr);
    if (drag->image) DisposeGWorld(drag->image);
    if (drag->imageMask) DisposeRgn(drag->imageMask);
    drag->image = kopie;
    drag->imageMask = nullptr;
    if (mask) {
        drag->imageMask = NewRgn();
        if (drag->imageMask) {
            CopyRgn(mask, drag->imageMask);
            // The copy starts at 0, 0, so the mask moves with it: for an image whose left edge is
            // 40, a mask from 50 to 60 becomes 10 to 20.
            OffsetRgn(drag->imageMask, SInt16(-grenzen.left), SInt16(-grenzen.top));
        }
    }
    drag->imageOffset = offset;
    return noErr;
}

namespace pv::ui::drag {
// Tells whether a drag image is on the screen and, if asked, its global rectangle.
bool ImageShown(Rect* where) {
    if (!g_imageDrag) return false;
    if (where) *where = ImageRect(g_imageDrag, g_imageAt);
    return true;
}
}  // namespace pv::ui::drag

OSErr SetDragAllowableActions(DragRef drag, DragActions actions, Boolean) {
    if (!DragValid(drag)) return badDragRefErr;
    drag->allowable = actions;
    return noErr;
}
OSErr GetDragAllowableActions(DragRef drag, DragActions* actions) {
    if (!DragValid(drag) || !actions) return badDragRefErr;
    *actions = drag->allowable;
    return noErr;
}
OSErr SetDragDropAction(DragRef drag, DragActions action) {
    if (!DragValid(drag)) return badDragRefErr;
    drag->dropAction = action;
    return noErr;
}
OSErr GetDragDropAction(DragRef drag, DragActions* action) {
    if (!DragValid(drag) || !action) return badDragRefErr;
    *action = drag->dropAction;
    return noErr;
}

namespace pv::ui::drag {
namespace {
// Declared ahead because TrackDrag needs it before its definition further down.
bool OpenDocuments(const std::vector<std::string>& urls);
}  // namespace
}  // namespace pv::ui::drag

// Runs the whole drag and returns after the release: noErr when a receiver took it or its files
// were sent to be opened, dragNotAcceptedErr otherwise.
OSErr TrackDrag(DragRef drag, const EventRecord* event, RgnHandle dragRegion) {
    if (!DragValid(drag)) return badDragRefErr;
    if (!event) return paramErr;
    drag->origin = event->where;
    drag->downModifiers = drag->modifiers = event->modifiers;
    drag->sender = WindowAt(event->where);
    // Nil makes the first Step send enter messages even to the window the drag began in.
    drag->over = nullptr;
    // Step works the attributes out again but keeps the left-sender bit, so it is this assignment
    // that clears the bit left by an earlier tracking.
    drag->attributes = kDragInsideSenderWindow | kDragInsideSenderApplication;
    drag->foreign = false;
    drag->dataRead = false;
    Point mouse = event->where;
    OutlineAt(dragRegion, 0, 0);
    ImageAt(drag, drag->imageOffset);
    Step(drag, mouse);
    while (WaitMouseUp()) {
        GetMouse(&mouse);
        // GetMouse answers in the current port; the drag works on the screen.
        LocalToGlobal(&mouse);
        drag->modifiers = EventModifiers(GetCurrentKeyModifiers());
        OutlineAt(dragRegion, SInt16(mouse.h - drag->origin.h), SInt16(mouse.v - drag->origin.v));
        // A Point holds v before h. With an image offset of h 200, a press at h 210 and the
        // pointer at h 260, the image's left edge lies at 250.
        ImageAt(drag, Point{SInt16(drag->imageOffset.v + mouse.v - drag->origin.v),
                            SInt16(drag->imageOffset.h + mouse.h - drag->origin.h)});
        Step(drag, mouse);
    }
    // Outline and image go before the drop, so receivers do not draw underneath them.
    OutlineAt(nullptr, 0, 0);
    ImageAt(nullptr, Point{});
    // The pointer may have moved between the last pass and the release, and after a quick click
    // the loop may not have run at all. The final position is read here and stepped to if it
    // differs.
    GetMouse(&mouse);
    LocalToGlobal(&mouse);
    drag->modifiers = drag->upModifiers = EventModifiers(GetCurrentKeyModifiers());
    if (mouse.h != drag->mouse.h || mouse.v != drag->mouse.v) Step(drag, mouse);
    // The items arrive where the pointer took them.
    const SInt16 dh = SInt16(mouse.h - drag->origin.h), dv = SInt16(mouse.v - drag->origin.v);
    // Moved before Drop, so a receiver that reads the bounds gets the place of arrival.
    for (OpaqueDragRef::Item& item : drag->items) OffsetRect(&item.bounds, dh, dv);
    // Drop sets `over` to nil, so the window is kept for the test below.
    const WindowRef over = drag->over;
    drag->dataRead = false;  // what the tracking handlers read on the way does not count
    bool taken = Drop(drag);
    // Files dropped on another of our windows whose receiver read none of
    // the drag's data (an image window takes pictures only) open as
    // documents, as a drop of another program's files does.
    if (!drag->dataRead && over && over != drag->sender && IsValidWindowPtr(over)) {
        std::vector<std::string> urls;
        for (const OpaqueDragRef::Item& item : drag->items)
            for (const OpaqueDragRef::Flavor& f : item.flavors)
                if (f.type == FourCC("furl") && !f.promised) {
                    std::string u(f.data.begin(), f.data.end());
                    if (u.rfind("file:", 0) == 0) urls.push_back(u);
                }
        // An empty list answers false, so a drop without file URLs keeps the receiver's verdict.
        if (pv::ui::drag::OpenDocuments(urls)) taken = true;
    }
    return taken ? OSErr(noErr) : OSErr(dragNotAcceptedErr);
}

OSErr GetDragAttributes(DragRef drag, DragAttributes* attributes) {
    if (!DragValid(drag) || !attributes) return badDragRefErr;
    *attributes = drag->attributes;
    return noErr;
}

OSErr GetDragMouse(DragRef drag, Point* mouse, Point* globalPinnedMouse) {
    if (!DragValid(drag)) return badDragRefErr;
    if (mouse) *mouse = drag->mouse;
    // No pinning takes place; both points are the pointer's last global position.
    if (globalPinnedMouse) *globalPinnedMouse = drag->mouse;
    return noErr;
}

OSErr GetDragOrigin(DragRef drag, Point* globalInitialMouse) {
    if (!DragValid(drag) || !globalInitialMouse) return badDragRefErr;
    *globalInitialMouse = drag->origin;
    return noErr;
}

OSErr GetDragModifiers(DragRef drag, SInt16* modifiers, SInt16* mouseDownModifiers, SInt16* mouseUpModifiers) {
    if (!DragValid(drag)) return badDragRefErr;
    if (modifiers) *modifiers = SInt16(drag->modifiers);
    if (mouseDownModifiers) *mouseDownModifiers = SInt16(drag->downModifiers);
    if (mouseUpModifiers) *mouseUpModifiers = SInt16(drag->upModifiers);
    return noErr;
}

OSErr ShowDragHilite(DragRef drag, RgnHandle hiliteFrame, Boolean inside) {
    if (!DragValid(drag)) return badDragRefErr;
    if (!hiliteFrame || !drag->over) return paramErr;
    // A drag has one frame at a time, so the earlier one is inverted back before its region is
    // replaced.
    HiliteOff(drag);
    // A frame three pixels wide, inside (or around) the region.
    RgnHandle outer = NewRgn();
    RgnHandle inner = NewRgn();
    if (!outer || !inner) {
        if (outer) DisposeRgn(outer);
        if (inner) DisposeRgn(inner);
        return memFullErr;
    }
    CopyRgn(hiliteFrame, outer);
    // For a region from 0 to 100 the frame covers 0 to 3 and 97 to 100 inside; outside, the region
    // first grows to -3 to 103, and the frame covers -3 to 0 and 100 to 103.
    if (!inside) InsetRgn(outer, -3, -3);
    CopyRgn(outer, inner);
    InsetRgn(inner, 3, 3);
    DiffRgn(outer, inner, outer);
    DisposeRgn(inner);
    // The drag owns the region from here; HiliteOff disposes it. The caller keeps its own
    // hiliteFrame.
    drag->hilite = outer;
    drag->hiliteWindow = drag->over;
    HiliteDraw(drag);
    g_hiliteShownOn = drag->hiliteWindow;
    return noErr;
}

OSErr HideDragHilite(DragRef drag) {
    if (!DragValid(drag)) return badDragRefErr;
    HiliteOff(drag);
    return noErr;
}

// The zoom animations are left out, and noErr lets callers carry on as if they had run.
OSErr ZoomRects(const Rect*, const Rect*, SInt16, SInt16) { return noErr; }
OSErr ZoomRegion(RgnHandle, Point, SInt16, SInt16) { return noErr; }

namespace pv::ui::drag {

namespace {
// The flavours that standard desktop types map onto.
constexpr FlavorType kAllowed[] = {FourCC("furl"), FourCC("hfs "), FourCC("utxt"), FourCC("TEXT"),
                                   FourCC("PNGf"), FourCC("JPEG"), FourCC("BMPf"), FourCC("TIFF")};

// The file URLs of the drop's 'furl' items.
std::vector<std::string> FileUrls(const std::vector<ForeignItem>& items) {
    std::vector<std::string> urls;
    for (const ForeignItem& item : items)
        for (const ForeignFlavor& f : item)
            if (f.type == FourCC("furl")) {
                std::string u(f.data.begin(), f.data.end());
                if (u.rfind("file:", 0) == 0) urls.push_back(u);
            }
    return urls;
}

// A picture of a PNG or JPEG image, as the system's translation offers it
// to receivers that take pictures only; empty when it cannot be decoded.
std::vector<UInt8> TranslatedPicture(const std::vector<UInt8>& bytes) {
    GWorldPtr world = nullptr;
    if (pv::graphics::DecodeImage(std::span<const UInt8>(bytes.data(), bytes.size()), &world) != noErr || !world) return {};
    std::vector<UInt8> out;
    PixMapHandle pm = GetGWorldPixMap(world);
    LockPixels(pm);
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    OpenCPicParams params;
    GetPixBounds(pm, &params.srcRect);
    PicHandle picture = OpenCPicture(&params);
    if (picture) {
        PenNormal();
        // Copying the image onto itself leaves its pixels as they are; the call is made because
        // drawing is recorded while the picture is open.
        CopyBits(*pm, *pm, &params.srcRect, &params.srcRect, srcCopy, nullptr);
        ClosePicture();
        const Size size = GetHandleSize(Handle(picture));
        if (size > 10) out.assign(reinterpret_cast<const UInt8*>(*picture), reinterpret_cast<const UInt8*>(*picture) + size);
        KillPicture(picture);
    }
    // The caller's port must be current again before the world is disposed, or the current port
    // would be one that is gone.
    SetGWorld(savedPort, savedDevice);
    UnlockPixels(pm);
    DisposeGWorld(world);
    return out;
}

// Sends this process an open-documents event for the URLs. True means the event was sent; with
// kAENoReply nothing is learned of whether the files opened.
bool OpenDocuments(const std::vector<std::string>& urls) {
    if (urls.empty()) return false;
    AEDescList list;
    if (AECreateList(nullptr, 0, false, &list) != noErr) return false;
    long count = 0;
    // Index 0 appends to the list. A URL that cannot be added is left out, and the event goes as
    // long as one was added.
    for (const std::string& u : urls)
        if (AEPutPtr(&list, 0, typeFileURL, u.data(), Size(u.size())) == noErr) ++count;
    bool sent = false;
    ProcessSerialNumber self{0, kCurrentProcess};
    AEAddressDesc target;
    if (count > 0 && AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target) == noErr) {
        AppleEvent event;
        AppleEvent reply;
        if (AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &target, kAutoGenerateReturnID,
                               kAnyTransactionID, &event) == noErr) {
            if (AEPutParamDesc(&event, keyDirectObject, &list) == noErr)
                sent = AESend(&event, &reply, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr,
                              nullptr) == noErr;
            AEDisposeDesc(&event);
            AEDisposeDesc(&reply);
        }
        AEDisposeDesc(&target);
    }
    AEDisposeDesc(&list);
    return sent;
}
}  // namespace

bool ForeignFlavorAllowed(FlavorType type) {
    return std::find(std::begin(kAllowed), std::end(kAllowed), type) != std::end(kAllowed);
}

// Plays a drop from outside as a drag of a single step: it builds the record, steps once to
// `where`, drops and disposes. Window handlers see the same messages as for a drag that begins and
// ends there.
bool DeliverForeignDrop(Point where, const std::vector<ForeignItem>& items, EventModifiers modifiers) {
    DragRef drag = nullptr;
    if (NewDrag(&drag) != noErr) return false;
    DragItemRef ref = 0;
    for (const ForeignItem& item : items) {
        // References count from 1 in the order of the items, also for an item with no allowed
        // flavour, which keeps its bounds alone.
        ++ref;
        Rect bounds{where.v, where.h, SInt16(where.v + 1), SInt16(where.h + 1)};
        SetDragItemBounds(drag, ref, &bounds);
        const ForeignFlavor* image = nullptr;
        for (const ForeignFlavor& f : item)
            if (ForeignFlavorAllowed(f.type)) {
                AddDragItemFlavor(drag, ref, f.type, f.data.data(), Size(f.data.size()), 0);
                if (!image && (f.type == FourCC("PNGf") || f.type == FourCC("JPEG"))) image = &f;
            }
        // Images also as a picture, for receivers that take pictures only.
        if (image) {
            const std::vector<UInt8> picture = TranslatedPicture(image->data);
            if (!picture.empty())
                AddDragItemFlavor(drag, ref, FourCC("PICT"), picture.data(), Size(picture.size()),
                                  flavorSystemTranslated);
        }
    }
    // Must be set before Step, whose handlers may already ask for the attributes.
    drag->foreign = true;
    drag->origin = where;
    drag->modifiers = drag->downModifiers = drag->upModifiers = modifiers;
    Step(drag, where);
    const WindowRef over = drag->over;
    bool taken = Drop(drag);
    // Read before DisposeDrag frees the record.
    const bool read = drag->dataRead;
    DisposeDrag(drag);
    // Files that no window's receiver read open as documents, as a drop on
    // the application would.
    if (!read && over) taken = OpenDocuments(FileUrls(items)) || taken;
    return taken;
}

bool HiliteShown(WindowRef window) { return window && g_hiliteShownOn == window; }

// Counts the window's own handlers; the general ones are counted only when window is nil.
int TrackingHandlerCount(WindowRef window) {
    int n = 0;
    for (const auto& h : H().tracking) n += h.window == window;
    return n;
}

int ReceiveHandlerCount(WindowRef window) {
    int n = 0;
    for (const auto& h : H().receive) n += h.window == window;
    return n;
}

bool ShowHiliteRect(DragRef drag, const Rect& area) {
    RgnHandle rgn = NewRgn();
    if (!rgn) return false;
    RectRgn(rgn, &area);
    ShowDragHilite(drag, rgn, true);
    // ShowDragHilite works on copies, so the region can go at once.
    DisposeRgn(rgn);
    return true;
}

// Installs both handlers or neither. The references are written before the installation is tried,
// so a set reference does not prove that the handler is installed.
void InstallHandlers(WindowRef window, DragTrackingHandlerProcPtr tracking, DragReceiveHandlerProcPtr receive,
                     void* refcon, ProcPtr& trackingRef, ProcPtr& receiveRef) {
    DragTrackingHandlerUPP t = NewDragTrackingHandlerUPP(tracking);
    trackingRef = reinterpret_cast<ProcPtr>(t);
    if (InstallTrackingHandler(t, window, refcon) != noErr) return;
    DragReceiveHandlerUPP r = NewDragReceiveHandlerUPP(receive);
    receiveRef = reinterpret_cast<ProcPtr>(r);
    if (InstallReceiveHandler(r, window, refcon) != noErr) RemoveTrackingHandler(t, window);
}

void RemoveHandlers(WindowRef window, ProcPtr& trackingRef, ProcPtr& receiveRef) {
    auto t = reinterpret_cast<DragTrackingHandlerUPP>(trackingRef);
    auto r = reinterpret_cast<DragReceiveHandlerUPP>(receiveRef);
    // With a nil window the removal is skipped, as it would hit the handlers installed for every
    // window. The references are cleared either way, so a second call does nothing.
    if (window) {
        if (t) RemoveTrackingHandler(t, window);
        if (r) RemoveReceiveHandler(r, window);
    }
    if (t) DisposeDragTrackingHandlerUPP(t);
    if (r) DisposeDragReceiveHandlerUPP(r);
    trackingRef = nullptr;
    receiveRef = nullptr;
}

}  // namespace pv::ui::drag
