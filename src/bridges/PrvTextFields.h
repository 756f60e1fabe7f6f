// Styled-text fields of the program's windows: the comment and information
// text of the image-information palette, the browser's rename and search
// fields and the text tool's box. A field is a text object with its frame id;
// a nil object means there is no field. The routines below start and end the
// text engine, create the three kinds of field, set the font, size, style and
// colours of the whole text, move text in and out, forward events and serve
// the Edit menu's cut, copy, paste and clear through the system scrap.
#pragma once

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/TextObjects.h"

// ---- Engine
// Starts the engine with one default font (font 1, 12 points, style 255).
// When it cannot start, the process ends at once.
void PrvInitTextension();
void PrvTerminateTextension();

// ---- Creation. Object and frame id are first set to nil and 0; a failed
// creation leaves them so. frameRect is the visible rectangle and destRect
// the one the text wraps in (both local to the window); size in points.
// Every kind is a Unicode object with font substitution on.
// A scrolling field with a vertical scroll bar (information palette).
void PrvTXNNewScrollingObject(TXNObject& object, TXNFrameID& frameID, WindowRef window, const Rect& frameRect,
                              const Rect& destRect, SInt16 size, SInt16 font, Boolean readOnly);
// A text box in one font, size, style and colour on a background colour
// (text tool).
void PrvTXNNewStyledObject(TXNObject& object, TXNFrameID& frameID, WindowRef window, const Rect& frameRect,
                           const Rect& destRect, SInt16 size, SInt16 font, Style style, const RGBColor& textColor,
                           const RGBColor& backgroundColor);
// An edit field (browser rename and search); with singleLine it keeps one
// line, and both rectangles are first grown by 1 pixel on every side.
void PrvTXNNewEditField(TXNObject& object, TXNFrameID& frameID, WindowRef window, const Rect& frameRect,
                        const Rect& destRect, SInt16 size, Boolean singleLine);

// ---- Whole-text attributes (nil objects are ignored)
void PrvTXNSetSize(TXNObject object, Fixed size);
void PrvTXNSetFont(TXNObject object, SInt16 font);
void PrvTXNSetStyle(TXNObject object, Style style);
void PrvTXNSetColor(TXNObject object, const RGBColor& color);
void PrvTXNSetBackgroundColor(TXNObject object, const RGBColor& color);

// ---- Text
// Replaces the whole text with `string` when given, else with `byteCount`
// bytes of text when `bytes` is given (the system encoding, or UTF-8 of a
// text the system encoding cannot hold, as PrvTXNGetText makes them); with
// neither nothing changes. The caret then stands at offset 0, scrolled into view.
void PrvTXNSetText(TXNObject object, TXNFrameID frameID, const UInt8* bytes, SInt32 byteCount, CFStringRef string);
// The whole text: `text` gets it as a length-prefixed string (system
// encoding first, cut to what fits), `string` (may be nil) a new string
// object that the caller releases. On failure both are empty/nil.
void PrvTXNGetText(TXNObject object, TXNFrameID frameID, Str255& text, CFStringRef* string);

// ---- Selection, focus, bounds, drawing, events
void PrvTXNSetSelection(TXNObject object, TXNFrameID frameID, UInt32 start, UInt32 end);
void PrvTXNSelectAll(TXNObject object, TXNFrameID frameID);
// Activates the frame (scroll bars follow the focus) and gives it the focus.
void PrvTXNActivate(TXNObject object, TXNFrameID frameID);
// View and destination rectangle become `rect`; the field is redrawn.
void PrvTXNSetBounds(TXNObject object, TXNFrameID frameID, const Rect& rect);
// The view rectangle; the empty rectangle for nil.
void PrvTXNGetViewRect(TXNObject object, TXNFrameID frameID, Rect& rect);
void PrvTXNDraw(TXNObject object, TXNFrameID frameID);
// Caret blinking; called from the main loop's idle work.
void PrvTXNIdle(TXNObject object);
void PrvTXNClick(TXNObject object, TXNFrameID frameID, const EventRecord& event);
void PrvTXNKeyDown(TXNObject object, TXNFrameID frameID, const EventRecord& event);
// Deletes the object when the variable holds one, and leaves nil.
void PrvTXNDeleteObject(TXNObject* object);

// ---- Queries and the scrap
SInt32 PrvTXNExists(TXNObject object);
// 1 when the object exists and its selection is not empty.
SInt32 PrvTXNHasSelection(TXNObject object);
void PrvTXNCopy(TXNObject object);
void PrvTXNCut(TXNObject object);
// nil: 0; else the paste's status.
OSStatus PrvTXNPaste(TXNObject object);
// nil: 0; else the status of deleting the selection.
OSStatus PrvTXNClear(TXNObject object);

// Callers that name the frame id with the object: the same routines.
inline SInt32 PrvTXNExists(TXNObject object, TXNFrameID) { return PrvTXNExists(object); }
inline SInt32 PrvTXNHasSelection(TXNObject object, TXNFrameID) { return PrvTXNHasSelection(object); }
inline void PrvTXNCopy(TXNObject object, TXNFrameID) { PrvTXNCopy(object); }
inline void PrvTXNCut(TXNObject object, TXNFrameID) { PrvTXNCut(object); }
inline OSStatus PrvTXNPaste(TXNObject object, TXNFrameID) { return PrvTXNPaste(object); }
inline OSStatus PrvTXNClear(TXNObject object, TXNFrameID) { return PrvTXNClear(object); }
inline void PrvTXNIdle(TXNObject object, TXNFrameID) { PrvTXNIdle(object); }
