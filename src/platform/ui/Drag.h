// Drag Manager stand-in: drags made of items, each offering typed flavours;
// per-window tracking and receive handlers; TrackDrag following the mouse
// through the event queue; the drop area's highlight.
//
// Drags between our own windows carry every flavour. Drops from other
// programs arrive through the display back end (X11 drag protocol) as drags
// whose items offer standard flavours only: files ('furl', a file URL), text
// ('utxt', 'TEXT') and images ('PNGf', 'JPEG', also translated into a 'PICT'
// picture); our private flavours are never taken from another process. A
// foreign drop of files that no receive handler reads is handed to the
// application as an open-documents event.
//
// Headless, a drag is scripted like any mouse drag (driver::Drag: press at the
// start, moves along the path, release at the drop point, with modifiers).
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct OpaqueDragRef;
using DragRef = OpaqueDragRef*;
using DragItemRef = UInt32;
using FlavorType = OSType;
using FlavorFlags = UInt32;
using DragAttributes = UInt32;
using DragActions = UInt32;
using DragTrackingMessage = SInt16;
using DragImageFlags = UInt32;

enum : DragTrackingMessage {
    kDragTrackingEnterHandler = 1,
    kDragTrackingEnterWindow = 2,
    kDragTrackingInWindow = 3,
    kDragTrackingLeaveWindow = 4,
    kDragTrackingLeaveHandler = 5,
};

enum : DragAttributes {
    kDragHasLeftSenderWindow = 1,
    kDragInsideSenderApplication = 2,
    kDragInsideSenderWindow = 4,
};

enum : FlavorFlags {
    flavorSenderOnly = 1,
    flavorSenderTranslated = 2,
    flavorNotSaved = 4,
    flavorSystemTranslated = 0x100,
};

enum : DragActions {
    kDragActionNothing = 0,
    kDragActionCopy = 1,
    kDragActionAlias = 2,
    kDragActionGeneric = 4,
    kDragActionPrivate = 8,
    kDragActionMove = 16,
    kDragActionDelete = 32,
    kDragActionAll = 0xFFFFFFFF,
};

enum : DragImageFlags { kDragStandardTranslucency = 0 };

enum : OSErr {
    badDragRefErr = -1850,
    badDragItemErr = -1851,
    badDragFlavorErr = -1852,
    duplicateFlavorErr = -1853,
    cantGetFlavorErr = -1854,
    duplicateHandlerErr = -1855,
    handlerNotFoundErr = -1856,
    dragNotAcceptedErr = -1857,
};

using DragTrackingHandlerProcPtr = OSErr (*)(DragTrackingMessage message, WindowRef window, void* refcon,
                                             DragRef drag);
using DragReceiveHandlerProcPtr = OSErr (*)(WindowRef window, void* refcon, DragRef drag);
using DragSendDataProcPtr = OSErr (*)(FlavorType type, void* refcon, DragItemRef item, DragRef drag);
using DragTrackingHandlerUPP = DragTrackingHandlerProcPtr;
using DragReceiveHandlerUPP = DragReceiveHandlerProcPtr;
using DragSendDataUPP = DragSendDataProcPtr;

DragTrackingHandlerUPP NewDragTrackingHandlerUPP(DragTrackingHandlerProcPtr proc);
DragReceiveHandlerUPP NewDragReceiveHandlerUPP(DragReceiveHandlerProcPtr proc);
DragSendDataUPP NewDragSendDataUPP(DragSendDataProcPtr proc);
void DisposeDragTrackingHandlerUPP(DragTrackingHandlerUPP upp);
void DisposeDragReceiveHandlerUPP(DragReceiveHandlerUPP upp);
void DisposeDragSendDataUPP(DragSendDataUPP upp);

// ---- Handlers per window (a nil window: every window without its own)
// Installing the same handler twice on a window: duplicateHandlerErr.
// Removing one that is not there: handlerNotFoundErr.
OSErr InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window, void* refcon);
OSErr InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window, void* refcon);
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window);
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window);

// ---- Drags and their items
OSErr NewDrag(DragRef* drag);
OSErr DisposeDrag(DragRef drag);
// Adds a flavour to the item (made when new). Nil data promises it: the
// send-data procedure is asked when a receiver reads it.
OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                        FlavorFlags flags);
OSErr SetDragItemFlavorData(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                            UInt32 offset);
OSErr CountDragItems(DragRef drag, UInt16* items);
OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* item);  // index from 1
OSErr CountDragItemFlavors(DragRef drag, DragItemRef item, UInt16* flavors);
OSErr GetFlavorType(DragRef drag, DragItemRef item, UInt16 index, FlavorType* type);
OSErr GetFlavorFlags(DragRef drag, DragItemRef item, FlavorType type, FlavorFlags* flags);
OSErr GetFlavorDataSize(DragRef drag, DragItemRef item, FlavorType type, Size* size);
// Copies at most *size bytes from `offset`; *size becomes the count copied.
OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* data, Size* size, UInt32 offset);
OSErr SetDragItemBounds(DragRef drag, DragItemRef item, const Rect* bounds);  // global
OSErr GetDragItemBounds(DragRef drag, DragItemRef item, Rect* bounds);
OSErr SetDragSendProc(DragRef drag, DragSendDataUPP proc, void* refcon);
// The translucent image that follows the pointer: a copy of the pixels is
// kept with the drag (the mask in the image's coordinates, nil for all of
// it; `offset` the image's top left on the screen when the drag starts) and
// drawn at half strength over the windows, beside the outline, while the
// drag is tracked.
OSErr SetDragImage(DragRef drag, PixMapHandle image, RgnHandle mask, Point offset, DragImageFlags flags);
OSErr SetDragAllowableActions(DragRef drag, DragActions actions, Boolean isLocal);
OSErr GetDragAllowableActions(DragRef drag, DragActions* actions);
OSErr SetDragDropAction(DragRef drag, DragActions action);
OSErr GetDragDropAction(DragRef drag, DragActions* action);

// ---- Tracking
// Follows the mouse from the press of `event` until the button is released,
// sending the tracking handlers of the windows under the pointer their
// messages, then calls the receive handlers of the window of the drop (before
// its leave messages). noErr when a receive handler took the drop;
// dragNotAcceptedErr when none did or the drop was outside our windows.
OSErr TrackDrag(DragRef drag, const EventRecord* event, RgnHandle dragRegion);
OSErr GetDragAttributes(DragRef drag, DragAttributes* attributes);
// The pointer in global coordinates (pinned equals mouse).
OSErr GetDragMouse(DragRef drag, Point* mouse, Point* globalPinnedMouse);
OSErr GetDragOrigin(DragRef drag, Point* globalInitialMouse);
OSErr GetDragModifiers(DragRef drag, SInt16* modifiers, SInt16* mouseDownModifiers, SInt16* mouseUpModifiers);
// Highlights the region (local to the window being tracked over); inside: the
// frame is drawn within the region.
OSErr ShowDragHilite(DragRef drag, RgnHandle hiliteFrame, Boolean inside);
OSErr HideDragHilite(DragRef drag);
// The zoom animations of a drop; they draw nothing here.
OSErr ZoomRects(const Rect* fromRect, const Rect* toRect, SInt16 zoomSteps, SInt16 zoomAcceleration);
OSErr ZoomRegion(RgnHandle region, Point zoomDistance, SInt16 zoomSteps, SInt16 zoomAcceleration);
enum : SInt16 { kZoomNoAcceleration = 0, kZoomAccelerate = 1, kZoomDecelerate = 2 };

namespace pv::ui::drag {

// While a drag with an image is tracked: true, with the image's place on the
// screen.
bool ImageShown(Rect* where);

// A drop from another program: its items, each a list of (flavour, data).
struct ForeignFlavor {
    FlavorType type = 0;
    std::vector<UInt8> data;
};
using ForeignItem = std::vector<ForeignFlavor>;

// Delivers a drop from another process at the global point: the tracking
// handlers of the window there see it enter, move and leave, its receive
// handlers get it; our private flavours ("application/x-pixvane-...") are
// never among the items. Files that no receive handler read are posted as
// an open-documents event. Main thread only. Returns whether a receive
// handler took it (or the files were handed on).
bool DeliverForeignDrop(Point where, const std::vector<ForeignItem>& items, EventModifiers modifiers = 0);
// Whether a flavour may come from another process (standard types only).
bool ForeignFlavorAllowed(FlavorType type);

// Shows the drop-area highlight around a rectangle of the window under the
// drag (window-local); false when no region could be made for it.
bool ShowHiliteRect(DragRef drag, const Rect& area);

// A window's pair of handlers: installs the tracking and then the receive
// handler with `refcon`, keeping their references in `trackingRef` and
// `receiveRef` (when the receive handler cannot be installed, the tracking
// handler is removed again); RemoveHandlers removes both from the window
// (when there is one), disposes them and clears the references.
void InstallHandlers(WindowRef window, DragTrackingHandlerProcPtr tracking, DragReceiveHandlerProcPtr receive,
                     void* refcon, ProcPtr& trackingRef, ProcPtr& receiveRef);
void RemoveHandlers(WindowRef window, ProcPtr& trackingRef, ProcPtr& receiveRef);

// Test aids: whether the drop-area highlight is shown on a window, and the
// number of handlers installed on it.
bool HiliteShown(WindowRef window);
int TrackingHandlerCount(WindowRef window);
int ReceiveHandlerCount(WindowRef window);

}  // namespace pv::ui::drag
