// Services of the upper layers that lower code calls. A file includes only
// headers of its own layer or lower ones (docs/design-notes.md, "Layers");
// where a lower routine must reach something above it (redraw a window of
// any kind, close an image's window, ask the shell's state), it calls through
// these tables. The upper layers fill them at start-up
// (shell/ServiceInstall.cpp, linked into every program); until then, and in
// programs that do without a layer, each entry does the least that is sound,
// as its comment says.
//
// A table per providing layer or subsystem; an entry keeps the name and the
// signature of the routine it reaches.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "records/LoadOptions.h"

struct Bildrec;

namespace pv::services {

// ---- src/windows: image, layout, file-list and clipboard windows.
struct WindowServices {
    // A new region of the usable area of all screens (windows/Screens.h); the
    // caller frees it. Nil: no region (the caller treats the place as taken).
    RgnHandle (*Getgrayregionsincludingui)() = nullptr;
    // Frees an image record and its contents (windows/CloseImage.h). Nil:
    // nothing (the record is left).
    void (*Fensterinhaltloeschen)(Bildrec*& image) = nullptr;
    // The file-list window's list (windows/FileListWindow.h): its number of
    // entries (nil: 0) and the column texts of an entry (nil: false).
    SInt32 (*Dateilisteanzahl)() = nullptr;
    bool (*Listealsstrauslesen)(Str255 (&texte)[7], SInt32 nummer) = nullptr;
    // Closes the file-list window, empties its list, appends a text entry,
    // opens the window. Nil: nothing.
    void (*Listefensterloeschen)() = nullptr;
    void (*Dateilisteloeschen)() = nullptr;
    void (*Texteintrageinfuegen)(const Str255& text) = nullptr;
    void (*Dateilistefensteroeffnen)() = nullptr;
};
WindowServices& Windows();

// ---- src/tools, src/effects: palettes, selection, undo, scaling.
struct ToolServices {
};
ToolServices& Tools();

// ---- src/fileio: opening and saving.
struct FileServices {
    // Opens an image file (fileio/FileIO.h). Nil: false, nothing opened.
    Boolean (*Bildladen)(SInt32 formatIndex, Bildrec*& bild, bool allocate, const FSSpec& file, bool offerRawImport,
                         SInt32 openMode, bool rememberRecent, bool preview, SInt32 previewWidth,
                         SInt32 previewHeight, bool window, Seitenanforderung* pageRequest,
                         Ladeoptionen* openOptions) = nullptr;
};
FileServices& Files();

// ---- src/browser, src/slideshow, src/batch, src/printing.
struct DocumentServices {
    // The browsers' idle work inside modal loops (browser/BrowserIdle.h).
    // Nil: nothing.
    void (*Idlebrowser)() = nullptr;
    // The slide show's movie time inside the progress dialog
    // (slideshow/SlideshowMovie.h). Nil: nothing.
    void (*Slideshowmovieevent)() = nullptr;
};
DocumentServices& Documents();

// ---- src/shell: the menu bar, the event loop's state.
struct ShellServices {
    // The image window's wheel handler (shell/WheelAndTextInput.h), made into
    // the window's handler when the window is made. Nil: the installation
    // fails with paramErr and is reported like any failed installation; the
    // window goes without a wheel handler.
    OSStatus (*Bildscrolleventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // The wheel handler of an image's film palette; nil as above.
    OSStatus (*Filmscrolleventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // The image window's text-input handler (Return, Enter, Tab, the colon
    // for the text tool), which the text box hands its line ends. Nil: the
    // text box leaves the event unhandled (eventNotHandledErr).
    OSStatus (*Bildtexteventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // The window-class handlers of the image, layout, file-list and clipboard
    // windows (shell/WindowHandlers.h), installed when the window is made.
    // Nil: the installation fails with paramErr and is reported like any
    // failed installation; the window goes without the handler.
    OSStatus (*Bildeventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    OSStatus (*Layouteventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    OSStatus (*Listeeventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    OSStatus (*Clipboardeventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // Activates or deactivates a window of any kind with the palettes that
    // travel with it (shell/WindowActivation.h). Nil: nothing.
    void (*Fensteraktivieren)(WindowRef window) = nullptr;
    void (*Fensterdeaktivieren)(WindowRef window) = nullptr;
    // Redraws a window of any kind for its update event
    // (shell/UpdateEvents.h). Nil: nothing.
    void (*UpdateEventAusfuehren)(WindowRef window) = nullptr;
    // Suspend and resume inside modal loops. Nil: nothing.
    void (*OperatingSystemEventAusfuehrenModal)(UInt32 message) = nullptr;
    // Hands a high-level event to the Apple Event Manager. Nil: the event is
    // dropped (the modal loops that pass them on do not look at the status).
    OSErr (*HighLevelEventAusfuehren)(const EventRecord* event) = nullptr;
    // Takes the text tool's font menu out of the menu bar (shell/MenuBar.h).
    // Nil: nothing.
    void (*Hidefontmenu)() = nullptr;
    // Redraws a layout, image, file-list or clipboard window for its update
    // event (shell/SmallDialogs.h). Nil: nothing.
    void (*DoUpdateEventAusfuehren)(WindowRef window) = nullptr;
};
ShellServices& Shell();

}  // namespace pv::services
