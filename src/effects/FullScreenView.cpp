// The single-image full-screen view: the slide show's window opened without
// files, the image drawn on the show's background colour, until a click or
// a key.
#include "effects/EffectCommands.h"

#include "effects/FullScreenDrawing.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/UpperCalls.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/MacWindows.h"
#include "records/Bildrec.h"
#include "records/SlideshowRecords.h"
#include "records/SlideshowSettings.h"

namespace {

constexpr SInt16 kVollbildcursor = 147;

}  // namespace

void Vollbildinhaltausgeben(Bildrec* bild, const Rect& flaeche) {
    if (!bild) return;
    ObscureCursor();
    // The scale mode, percentage and tiling are read from the settings at every call, so a repaint
    // follows their current values.
    Dovollbildausgeben(bild, flaeche, G_slideshowsettingsptr->Kacheln != 0, Slideshowanzeigeart(), Slideshowprozent());
}

void Vollbilddarstellen(Bildrec* bild) {
    WindowRef fenster = G_slideshowrec.Showfenster;
    if (!bild || !fenster || !IsValidWindowPtr(fenster)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(fenster);
    Rect flaeche{};
    GetWindowPortBounds(fenster, &flaeche);
    const RGBColor hintergrund = Slideshowhintergrundfarbe();
    // EraseRect fills with the port's background colour, so the colour has to be set first. The
    // image then covers only its own part of the window.
    RGBBackColor(&hintergrund);
    EraseRect(&flaeche);
    Vollbildinhaltausgeben(bild, flaeche);
    SetPort(alt);
}

void Vollbild(Bildrec* bild) {
    if (!bild) return;
    // The shared record is reset before opening, since Vollbilddarstellen takes the window from it
    // and draws nothing without a valid one. When opening fails, the function returns before
    // drawing, waiting or closing.
    G_slideshowrec = Slideshowrec{};
    if (pv::services::Slideshowoeffnen(false, false) != noErr) return;
    Vollbilddarstellen(bild);
    if (CursHandle c = GetCursor(kVollbildcursor)) SetCursor(*c);
    Aufmausklickodertastewarten();
    pv::services::Slideshowschliessen();
}
