// The storyboard window record and the slideshow record (the mailboxes of
// the slideshow's two tasks are in slideshow/SlideshowTasks.h).
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/MacWindows.h"

struct OpaqueControlRef;
struct MovieType;
using Movie = MovieType**;
struct Slideshowtaskrec;   // the loading task's mailbox (slideshow/SlideshowTasks.h)
struct Slideshowmusicrec;  // the music task's mailbox (slideshow/SlideshowTasks.h)
struct PrvSound;           // a playing sound file (bridges/PrvSound.h)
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

struct OpaqueEventHandlerRef;

// The slideshow (one record, G_slideshowrec): the show window is nil while
// no show is open (a show exists exactly while it is set). The record keeps
// the values of the last show after it ends, which resuming relies on.
struct Slideshowrec {
    WindowRef Showfenster{};               // the show window
    GWorldPtr Vorderpuffer{};              // 32-bit, the size of the main screen area: what is on screen
    ControlRef Listenschieber{};           // scroll bar of the tool window's file list
    GWorldPtr Hinterpuffer{};              // the same size: the next slide is drawn here
    bool Vorbereitet{};                    // the back buffer holds the slide of Vorbereitindex
    FSSpec Vorbereitdatei;                 // file of the prepared slide
    OSType Vorbereitframetyp{0x20202020};  // frame-list type of the prepared slide ('    ': none)
    SInt32 Vorbereittiefe{};               // pixel depth of its image
    double Vorbereitskalierung{};          // percentage at which it is drawn
    Handle Vorbereitframes{};              // frame list of a multi-frame prepared slide
    SInt32 Frameindex{};                   // frame of the shown animation that is on screen
    SInt32 Vorbereitframeanzahl{};
    Rect Vorbereitbildrect{};              // where the prepared image lies in the back buffer
    SInt32 Vorbereitbewertung{};           // rating of the prepared slide
    PrvSound* Tonfilm{};                   // the same-name sound of the shown slide, nil when none
    double Gezeigtskalierung{};            // percentage of the slide on screen
    FSSpec Gezeigtdatei;                   // file of the slide on screen
    OSType Gezeigtframetyp{0x20202020};
    SInt32 Gezeigttiefe{};
    bool Filmgestartet{};                  // the shown slide's movie was restarted after it appeared
    MovieType** Gezeigtfilm{};             // the movie of the slide on screen when it is one
    Rect Gezeigtfilmrect{};                // where that movie plays, relative to the display area
    Handle Gezeigtframes{};                // frame list of the slide on screen
    SInt32 Gezeigtframeanzahl{};
    Rect Gezeigtbildrect{};                // where its image lies in the front buffer
    SInt32 Gezeigtbewertung{};
    double Minimalzoom{};                  // zoom at which the shown slide fits
    double Zoom{};                         // current zoom percentage
    SInt32 Panx{}, Pany{};                 // offsets of a zoomed slide
    SInt32 Startposition{};                // 1-based position at which order 0 begins
    bool Pausiert{};                       // the show does not advance by time
    SInt32 Aktindex{};                     // index of the slide on screen
    SInt32 Vorbereitindex{};               // index of the entry being loaded into the back buffer
    UInt32 Weiterzeit{};                   // tick count at which the next slide is due
    bool Sofortzeigen{};                   // go to the current index at once
    bool Menuebalkenflag{};                // cleared when the window opens
    SInt32 Kontrollleiste{};               // kept by the full-screen helpers
    MovieType** Vorbereitfilm{};           // the movie of the prepared slide when it is one
    Rect Vorbereitfilmrect{};
    bool Ordnerbekannt{};                  // Quellordner is valid
    FSSpec Quellordner;                    // the folder whose files the show shows
    bool Labelanzeigen{};                  // the info line shows the Finder label
    bool Dateiengeaendert{};               // files changed during the show: browsers are refreshed
    EventHandlerUPP Fensterhandlerroutine{};
    OpaqueEventHandlerRef* Fensterhandler{};
    EventHandlerUPP Toolhandlerroutine{};
    OpaqueEventHandlerRef* Toolhandler{};
    EventHandlerUPP Radhandlerroutine{};
    OpaqueEventHandlerRef* Radhandler{};
    WindowRef Toolfenster{};               // the floating tool window, nil when closed
    ProcPtr Hilferoutine{};                // help-tag content routine of the tool window
    EventHandlerUPP Tool2handlerroutine{};
    OpaqueEventHandlerRef* Tool2handler{};
    bool Schwarz{};                        // the slide is hidden behind black
    bool Filmspielt{};                     // the shown slide's movie is playing
    double Filmstart{};                    // tick at which the shown movie started
    UInt32 Starttick{};                    // when the record was last reset: base of the time display
    Str255 Zeittext;                       // the elapsed-time text last drawn
    Rect Anzeigeflaeche{};                 // window coordinates: the main screen's area (or the content)
    Slideshowmusicrec* Musiktask{};        // the music task's mailbox, nil when none
    Slideshowtaskrec* Ladetask{};          // the loading task's mailbox, nil when none
    Rect Zweitflaeche{};                   // window coordinates: the second screen (empty when none)
    bool Zweitgezeigt{};                   // the prepared slide is already on the second screen
    bool Listeausordner{};                 // the list was read from a folder by the start
    bool Textzeigen{};                     // the slide text is drawn under the image
};

extern Storyboardrec* G_anfstoryboardptr;  // dummy head of the storyboard windows
extern Slideshowrec G_slideshowrec;
// The file or folder a slide show was asked to start on (an open-documents
// event of the finder); volume 0 when none.
extern FSSpec G_slideshowspec;
