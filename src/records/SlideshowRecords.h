// The storyboard window record and the slideshow record, as far as the
// window lookup and the update routing use them. These are the slideshow
// subsystem's own records: the slide show completes them (the storyboard's grid
// and columns, the show's settings, images and rectangles).
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/MacWindows.h"

struct OpaqueControlRef;
struct MovieType;
struct OpaqueEventHandlerRef;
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
};

// The slideshow (one record, G_slideshowrec): the show window is nil while
// no show is open; the tool window is the show's file list and controls.
struct Slideshowrec {
    WindowRef Showfenster{};
    SInt32 Laeuft{};                 // not 0 while a show runs
    WindowRef Toolfenster{};
    // What the slide commands, the keys and the tool window read and change.
    ControlRef Listenschieber{};           // scroll bar of the tool window's file list
    GWorldPtr Vorderpuffer{};              // what is on screen
    FSSpec Gezeigtdatei;                   // file of the slide on screen
    OSType Gezeigtframetyp{};
    SInt32 Gezeigttiefe{};
    MovieType** Gezeigtfilm{};             // the movie of the slide on screen when it is one
    MovieType** Tonfilm{};                 // the sound played with the shown slide
    Rect Gezeigtbildrect{};                // where its image lies in the front buffer
    SInt32 Gezeigtbewertung{};
    double Minimalzoom{};                  // zoom at which the shown slide fits
    double Zoom{};                         // current zoom percentage
    SInt32 Panx{}, Pany{};                 // offsets of a zoomed slide
    bool Pausiert{};                       // the show does not advance by time
    SInt32 Aktindex{};                     // index of the slide on screen
    SInt32 Vorbereitindex{};               // index of the entry being loaded into the back buffer
    UInt32 Weiterzeit{};                   // tick count at which the next slide is due
    bool Sofortzeigen{};                   // go to the current index at once
    bool Labelanzeigen{};                  // the info line shows the Finder label
    bool Dateiengeaendert{};               // files changed during the show: browsers are refreshed
    EventHandlerUPP Toolhandlerroutine{};
    OpaqueEventHandlerRef* Toolhandler{};
    EventHandlerUPP Tool2handlerroutine{};
    OpaqueEventHandlerRef* Tool2handler{};
    bool Schwarz{};                        // the slide is hidden behind black
    bool Filmspielt{};                     // the shown slide's movie is playing
    Rect Anzeigeflaeche{};                 // window coordinates: where slides are drawn
    bool Textzeigen{};                     // the slide text is drawn under the image
};

extern Storyboardrec* G_anfstoryboardptr;  // dummy head of the storyboard windows
extern Slideshowrec G_slideshowrec;
