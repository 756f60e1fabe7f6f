// Carbon event handlers of the document and palette windows: the installers
// every window kind calls when it makes a window, and the window-class
// handlers that hand update, draw-content, activation, resize and
// drag-completed events to the routines of each window kind.
//
// A handler gets the record it serves as its user data (image, layout,
// browser, batch and storyboard records; the address of the single record
// for the file-list and clipboard windows; nothing for the slideshow and the
// keyword palette). Every event it takes ends with status 0 or the status of
// a failed parameter read, so the toolbox's standard handling does not run.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/MacWindows.h"

// ---- Installation. Each shows the system alert for a failing status (with
// an empty file name) and leaves the window without that handler; `outRef`
// receives the handler's reference (nil on failure).

// One window event of class 'wind' and the given kind.
void Prvinstallwindoweventhandler(WindowRef window, EventHandlerUPP handler, EventHandlerRef* outRef,
                                  void* userData, UInt32 eventKind);
// One mouse event (class 'mous'); every caller passes kEventMouseWheelMoved.
void Prvinstallscrolleventhandler(WindowRef window, EventHandlerUPP handler, EventHandlerRef* outRef,
                                  void* userData, UInt32 eventKind);
// The six window events: activated, deactivated, bounds changed, drag
// completed, update and draw content.
void Prvinstallextendedwindoweventhandler(WindowRef window, EventHandlerUPP handler, EventHandlerRef* outRef,
                                          void* userData);
// Unicode text input (class 'text', kind 2).
void Prvinstalltexteventhandler(WindowRef window, EventHandlerUPP handler, EventHandlerRef* outRef,
                                void* userData);
// Gives the window live resizing; with `textured` and the textured-window
// setting on, also the textured look, without asynchronous dragging.
void Prvactivatewindowliveresizebit(WindowRef window, bool textured);

// ---- Window-class handlers, one per window kind.
OSStatus Bildeventhandler(EventHandlerCallRef next, EventRef event, void* userData);        // Bildrec*
OSStatus Layouteventhandler(EventHandlerCallRef next, EventRef event, void* userData);      // Layoutrec*
OSStatus Listeeventhandler(EventHandlerCallRef next, EventRef event, void* userData);       // &G_listerec
OSStatus Clipboardeventhandler(EventHandlerCallRef next, EventRef event, void* userData);   // &G_clipboardrec
OSStatus Browsereventhandler(EventHandlerCallRef next, EventRef event, void* userData);     // Browserrec*
OSStatus Mehrfacheventhandler(EventHandlerCallRef next, EventRef event, void* userData);    // Mfrec*
OSStatus Storyboardeventhandler(EventHandlerCallRef next, EventRef event, void* userData);  // Storyboardrec*
OSStatus Slideshoweventhandler(EventHandlerCallRef next, EventRef event, void* userData);   // &G_slideshowrec
OSStatus Slideshowtooleventhandler(EventHandlerCallRef next, EventRef event, void* userData);
OSStatus Keywordeventhandler(EventHandlerCallRef next, EventRef event, void* userData);     // none

struct Bildrec;

namespace pv::winev::detail {
// The new size of an image window that shows a movie: the content inside the
// scroll-bar band keeps the movie's proportions. Other images keep the size.
void Filmproportionen(const Bildrec* bild, SInt32& width, SInt32& height);
}  // namespace pv::winev::detail
