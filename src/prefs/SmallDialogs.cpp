/*
 * Offers small modal questions and helpers for screens and image windows. Both value dialogs go
 * through Wertdialog, which owns the order of opening, filling, waiting, reading and closing,
 * while the callers supply only how the field is filled and read. Both screen questions walk the
 * device list through Aktivebildschirme, so they agree on which devices count and in what order.
 */
#include "prefs/SmallDialogs.h"

#include "bridges/ColorPicker.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "foundation/RealNumbers.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"

namespace {

// Opens one of the value dialogs at the shared place, lets `fill` fill and
// select the field, waits for OK or Cancel and lets `read` take the field on
// OK. True for OK.
template <class Fill, class Read>
bool Wertdialog(SInt16 id, Fill fill, Read read) {
    SInt32 ersatzpos = 0;
    // Without the table of dialog positions a local value serves as the position and is forgotten
    // on return.
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kWertdialogposslot] : ersatzpos;
    DialogRef d = ModalZeichnen(id, position);
    if (!d) return false;
    fill(d);
    Itemtextselektieren(d, kWertdialogfeld);
    SInt16 item = 0;
    do Modalwartenauftastenormal(d, item);
    while (item != 1 && item != 2);
    // The field must be read while the dialog still exists, hence before ModalLoeschen.
    if (item == 1) read(d);
    ModalLoeschen(d, position);
    return item == 1;
}

// Devices that are both screens and active, in device-list order.
template <class Visit>
void Aktivebildschirme(Visit visit) {
    // The visitor returns false to end the walk early.
    for (GDHandle g = GetDeviceList(); g; g = GetNextDevice(g))
        if (TestDeviceAttribute(g, screenDevice) && TestDeviceAttribute(g, screenActive))
            if (!visit(g)) return;
}

}  // namespace

bool Getpercent(SInt32& value) {
    return Wertdialog(
        kProzentwertdialog, [&](DialogRef d) { Integersetzen(d, kWertdialogfeld, value); },
        [&](DialogRef d) { value = Integerholen(d, kWertdialogfeld); });
}

bool Getunit(double& value) {
    return Wertdialog(
        kEinheitwertdialog, [&](DialogRef d) { Setzeitemtextausextended(d, kWertdialogfeld, value, 2, true); },
        [&](DialogRef d) { value = Holeitemtextalsextended(d, kWertdialogfeld); });
}

bool Pvgetcolor(RGBColor& colour) {
    RGBColor neu = colour;
    // The picker writes into a separate copy, so the caller's colour changes only on OK.
    if (!GetColor(Point{-1, -1}, Str255(), &colour, &neu)) return false;
    colour = neu;
    return true;
}

bool Zweimonitore() {
    int anzahl = 0;
    // Stops at the second match, since the answer needs no exact count.
    Aktivebildschirme([&](GDHandle) { return ++anzahl < 2; });
    return anzahl > 1;
}

void Getsecondscreenrect(Rect& rect) {
    rect = Rect{0, 0, 0, 0};
    const SInt32 gewaehlt = G_origingParameterPtr ? G_origingParameterPtr->Displaytextmonitor : 0;
    SInt32 index = 0;
    Aktivebildschirme([&](GDHandle g) {
        // With 1 chosen, the first active screen has index 0 and is passed over, and the second
        // supplies the rectangle. A number that matches no screen leaves the zero rectangle set
        // above.
        if (index++ != gewaehlt) return true;
        rect = (*g)->gdRect;
        return false;
    });
}

void Invalallwindows() {
    // The walk begins at the successor of G_anfbildptr; that first element itself is not visited.
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) {
        if (!b->Bildfenster || !IsValidWindowPtr(b->Bildfenster)) continue;
        Rect r{};
        GetWindowBounds(b->Bildfenster, kWindowContentRgn, &r);
        // GetWindowBounds answers in global coordinates, but InvalWindowRect expects local ones. A
        // content area from left 100 to right 500 becomes 0 to 400.
        OffsetRect(&r, SInt16(-r.left), SInt16(-r.top));
        InvalWindowRect(b->Bildfenster, &r);
    }
}
