// The storyboard window record and the slideshow record, as far as the
// window lookup and the update routing use them. These are the slideshow
// subsystem's own records: the slide show completes them (the storyboard's grid
// and columns, the show's settings, images and rectangles).
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"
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
};

// The slideshow (one record, G_slideshowrec): the show window is nil while
// no show is open; the tool window is the show's file list and controls.
struct Slideshowrec {
    WindowRef Showfenster{};
    SInt32 Laeuft{};                 // not 0 while a show runs
    WindowRef Toolfenster{};

    // ---- Buffers, slides and tasks of the running show (its loop and display)
    GWorldPtr Vorderpuffer{};        // 32-bit, the picture on screen
    GWorldPtr Hinterpuffer{};        // 32-bit, the next slide is drawn here
    bool Vorbereitet{};              // the back buffer holds the slide of Vorbereitungsindex
    FSSpec Vorbereitetedatei;
    OSType Vorbereiteterframetyp{0x20202020};  // '    ': no frames
    SInt32 Vorbereitetetiefe{};
    double Vorbereiteteskalierung{};  // drawn width / image width x 100
    Handle Vorbereiteteframes{};
    SInt32 Frameindex{};             // frame of the shown animation on screen
    SInt32 Vorbereiteteframeanzahl{};
    Rect Vorbereitetesbildrect{};
    SInt32 Vorbereitetebewertung{};
    PrvSound* Soundfilm{};           // the same-name sound of the shown slide
    double Gezeigteskalierung{};
    FSSpec Gezeigtedatei;
    OSType Gezeigterframetyp{0x20202020};
    SInt32 Gezeigtetiefe{};
    bool Filmgestartet{};            // the shown movie was restarted after the slide appeared
    Movie Gezeigterfilm{};           // the movie of a movie slide on screen
    Rect Gezeigterfilmrect{};        // where it plays, relative to the display area
    Handle Gezeigteframes{};
    SInt32 Gezeigteframeanzahl{};
    Rect Gezeigtesbildrect{};
    SInt32 Gezeigtebewertung{};
    double Minimalzoom{};
    double Zoom{};
    SInt32 Panx{};
    SInt32 Pany{};
    SInt32 Startposition{};          // 1-based start of a show in order 0
    bool Pausiert{};
    SInt32 Aktindex{};               // the slide on screen
    SInt32 Vorbereitungsindex{};     // the entry being prepared (normally Aktindex + 1)
    UInt32 Weiterzeit{};             // tick at which the next slide is due
    bool Sofortzeigen{};             // show the entry at Aktindex at once
    Movie Vorbereiteterfilm{};
    Rect Vorbereiteterfilmrect{};
    bool Ordnerbekannt{};            // Quellordner is valid
    FSSpec Quellordner;              // the folder whose files are shown
    bool Etikettanzeige{};
    bool Dateiengeaendert{};         // browsers are refreshed when the show ends
    bool Schwarzbild{};              // the slide is hidden behind black
    bool Filmspielt{};
    double Filmstart{};              // start of the shown movie, in ticks of TickCount
    UInt32 Starttick{};              // base of the elapsed-time display
    Str255 Zeittext;
    Rect Anzeigebereich{};           // window coordinates: where slides are drawn
    Slideshowmusicrec* Musiktask{};
    Slideshowtaskrec* Ladetask{};
    Rect Zweitbildschirmbereich{};   // window coordinates; empty without a second screen
    bool Zweitbildschirmbenutzt{};
    bool Listeausordner{};           // the list was read from Quellordner
    bool Textzeigen{true};           // the slide text is drawn under the image
};

extern Storyboardrec* G_anfstoryboardptr;  // dummy head of the storyboard windows
extern Slideshowrec G_slideshowrec;
