// Carbon event handlers of the document and palette windows: the installers
// every window kind calls when it makes a window (foundation/
// HandlerInstallation.h, included here), and the window-class
// handlers that hand update, draw-content, activation, resize and
// drag-completed events to the routines of each window kind.
//
// A handler gets the record it serves as its user data (image, layout,
// browser, batch and storyboard records; the address of the single record
// for the file-list and clipboard windows; nothing for the slideshow and the
// keyword palette). Every event it takes ends with status 0 or the status of
// a failed parameter read, so the toolbox's standard handling does not run.
#pragma once

#include "foundation/HandlerInstallation.h"  // the installers
#include "platform/MacTypes.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/MacWindows.h"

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
