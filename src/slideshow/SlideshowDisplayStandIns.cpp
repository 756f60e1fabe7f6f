/*
 * Gives each display routine a small body that logs its name, the shared G_slideshowrec and
 * selected arguments through pv::standins::Record, then does at most a little state keeping or
 * redrawing. The log entry comes first, so a call is recorded even when there is no window to draw
 * in.
 */
#include "slideshow/SlideCommands.h"
#include "slideshow/SlideInfoLine.h"
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowToolWindow.h"

#include "foundation/NotAvailable.h"
#include "platform/quickdraw/QuickDraw.h"
#include "records/SlideshowRecords.h"

void Doredrawslideshow() {
    pv::standins::Record("Doredrawslideshow", &G_slideshowrec);
    // Cleared before the redraw: this is how a second press of 'B' in Slideshowtaste ends the
    // black screen.
    G_slideshowrec.Schwarz = false;
    if (G_slideshowrec.Showfenster) Redrawslideshow(G_slideshowrec.Showfenster, false);
}

// The tool window is the file list and the buttons: both are drawn here.
void Doredrawtoolwindow() {
    pv::standins::Record("Doredrawtoolwindow", &G_slideshowrec);
    WindowRef w = G_slideshowrec.Toolfenster;
    if (!w) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(w);
    Rect r{};
    GetWindowPortBounds(w, &r);
    // Erasing has to come first, or it would wipe the scroll bar, list and buttons drawn below.
    EraseRect(&r);
    if (G_slideshowrec.Listenschieber) Draw1Control(G_slideshowrec.Listenschieber);
    Dodrawliste();
    Toolbuttonsallezeichnen();
    QDFlushPortBuffer(GetWindowPort(w), nullptr);
    SetPort(alt);
}

void Slideinbufferzeichnen(GWorldPtr, GWorldPtr, Handle, bool textzeigen, Rect&, const FSSpec&, OSType, SInt32,
                           Bildrec*, bool vorbereitet) {
    pv::standins::Record("Slideinbufferzeichnen", &G_slideshowrec, {textzeigen ? 1 : 0, vorbereitet ? 1 : 0});
}

void Slideshowfilmsteuern(Slideshowfilmbefehl befehl) {
    pv::standins::Record("Slideshowfilmsteuern", &G_slideshowrec, {SInt32(befehl)});
    // Only kTonfreigeben changes state; the other commands leave Tonfilm alone.
    if (befehl == kTonfreigeben) G_slideshowrec.Tonfilm = nullptr;
}

void Diashowdateinameausgeben(Rect, const FSSpec&, SInt32 nummer, SInt32 anzahl, OSType, SInt32, bool, double zoom,
                              bool, SInt32 bewertung) {
    pv::standins::Record("Diashowdateinameausgeben", &G_slideshowrec, {nummer, anzahl, SInt32(zoom), bewertung});
}
