// The storyboard window record and the slideshow record, as far as the
// window lookup and the update routing use them. These are the slideshow
// subsystem's own records: the slide show completes them (the storyboard's grid
// and columns, the show's settings, images and rectangles).
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/MacWindows.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;

// One cell of a storyboard's grid; an empty name marks a free cell.
struct Storyboardzellerec {
    FSSpec Spec;
    OSType Typ{};
    OSType Creator{};
    SInt32 Wert{};                   // a further value of the cell, kept by drops
    SInt32 Ausgewaehlt{};            // selected
};

// One storyboard window; the records follow the dummy head
// G_anfstoryboardptr through Naechstes.
struct Storyboardrec {
    bool Geaendert{};                // changed since made, loaded or saved (the first byte)
    WindowRef Storyboardfenster{};
    FSSpec Storyboardspec;           // the storyboard document
    bool Dateivorhanden{};
    // The grid: ten columns, rows 0 to 15,999, grown by whole rows.
    ControlRef Vschieber{};          // its value is the first visible row
    SInt32 Spaltenbreite[10]{80, 80, 80, 80, 80, 80, 80, 80, 80, 80};
    SInt32 Zeilenhoehe{60};
    std::vector<Storyboardzellerec> Zellen;  // row after row, ten cells each
    SInt32 Ankerspalte{};            // the cell clicked when a drag begins
    SInt32 Ankerzeile{};
    ProcPtr Trackinghandler{};
    ProcPtr Receivehandler{};
    bool Akzeptiert{};               // the drag being tracked offers files
    bool Hervorgehoben{};            // the drag highlight is shown
    Storyboardrec* Naechstes{};
    // The window's own state (set when Neuesstoryboard makes it).
    ControlRef Hschieber{};          // along the bottom edge; never scrolls
    SInt32 Zeilenstil{};             // bit 1: rows a text line high; bit 2: rows 81 pixels high; 0: Zeilenhoehe as set
    SInt32 Nummernbreite{};          // width of the row-number column
    SInt32 Unterlaenge{};            // descent of the window font, refreshed by every measurement
    EventHandlerUPP Eventupp{};      // the window's event handlers and their references
    EventHandlerUPP Scrollupp{};
    EventHandlerRef Eventhandlerref{};
    EventHandlerRef Scrollhandlerref{};
};

// The slideshow (one record, G_slideshowrec): the show window is nil while
// no show is open; the tool window is the show's file list and controls.
struct Slideshowrec {
    WindowRef Showfenster{};
    SInt32 Laeuft{};                 // not 0 while a show runs
    WindowRef Toolfenster{};
};

extern Storyboardrec* G_anfstoryboardptr;  // dummy head of the storyboard windows
extern Slideshowrec G_slideshowrec;
