// Mouse-wheel and text-input handlers of the document windows and palettes.
// A wheel handler decides what the wheel moves in its window (scrolls or
// zooms an image, resizes the paint tool, moves an adjustment slider, scrolls
// a list) and consumes every wheel event it gets: it returns the status of
// reading the mouse location. The text handlers give Return, Enter, Tab and
// the colon their meaning in the image's text tool and the browser's edit
// field, and carry typing from an image window into its information
// palette's text field; what they do not take they pass on.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/CarbonEvents.h"

OSStatus Bildscrolleventhandler(EventHandlerCallRef next, EventRef event, void* userData);           // Bildrec*
OSStatus Filmscrolleventhandler(EventHandlerCallRef next, EventRef event, void* userData);           // Bildrec*
OSStatus Browserscrolleventhandler(EventHandlerCallRef next, EventRef event, void* userData);        // Browserrec*
OSStatus Browsersubscrolleventhandler(EventHandlerCallRef next, EventRef event, void* userData);     // Browserrec*
OSStatus Mehrfachscrolleventhandler(EventHandlerCallRef next, EventRef event, void* userData);       // Mfrec*
OSStatus Storyboardscrolleventhandler(EventHandlerCallRef next, EventRef event, void* userData);     // Storyboardrec*
OSStatus Slideshowmainscrolleventhandler(EventHandlerCallRef next, EventRef event, void* userData);  // none
OSStatus Slideshowscrolleventhandler(EventHandlerCallRef next, EventRef event, void* userData);      // none
OSStatus Keywordscrolleventhandler(EventHandlerCallRef next, EventRef event, void* userData);        // none
OSStatus Bildtexteventhandler(EventHandlerCallRef next, EventRef event, void* userData);             // Bildrec*
OSStatus Infotexteventhandler(EventHandlerCallRef next, EventRef event, void* userData);             // Bildrec*
OSStatus Texteventhandler(EventHandlerCallRef next, EventRef event, void* userData);                 // Browserrec*

namespace pv::wheel::detail {
// Scroll step in image pixels for a wheel delta at a zoom factor: six screen
// pixels per notch, at least one image pixel.
SInt32 Scrollschritt(SInt32 delta, double zoom);
}  // namespace pv::wheel::detail
