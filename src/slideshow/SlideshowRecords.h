// The storyboard window record and the slideshow record, as far as the
// window lookup and the update routing use them. These are the slideshow
// subsystem's own records: its issue completes them (the storyboard's grid
// and columns, the show's settings, images and rectangles).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/ui/MacWindows.h"

// One storyboard window; the records follow the dummy head
// G_anfstoryboardptr through Naechstes.
struct Storyboardrec {
    bool Geaendert{};                // changed since made, loaded or saved (the first byte)
    WindowRef Storyboardfenster{};
    FSSpec Storyboardspec;           // the storyboard document
    bool Dateivorhanden{};
    Storyboardrec* Naechstes{};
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

// Starts a slide show on the current file list. No show window exists yet:
// the stand-in (SlideshowLoopStandIns.cpp) records the call, marks the
// waiting list taken (the current index becomes 0) so that the loop does
// not start it again, and opens no window.
void Slideshowstarten(SInt32 a, SInt32 b, SInt32 c, SInt32 d);
// Ends the slide show: closes its window and tool window (stand-in in
// SlideshowStandIns.cpp).
void Slideshowschliessen();
