/*
 * Runs three modal dialogs: one shows facts about an image's working pixels, the other two edit
 * the grid and trim settings in the global parameter record. The information dialog counts the
 * colours first and releases the working buffer before a window opens, so it shows numbers and a
 * list held on the stack. The settings dialogs store text fields, check boxes and radio buttons on
 * OK, while a colour confirmed in the picker goes straight into the record. Window positions come
 * from the shared position table, without which none of the three opens.
 */
#include "effects/PixmapInformation.h"

#include <algorithm>
#include <cmath>

#include "bridges/ColorPicker.h"
#include "effects/PaletteOperations.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/RealNumbers.h"
#include "foundation/Utilities.h"
#include "formats/core/Pixmaputil.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SmallDialogs.h"
#include "records/Bildrec.h"

namespace {

// The census the colour list shows: the count, then the colours.
struct Farbenlisterec {
    // Holds the full count, which may exceed the 256 colours stored, so readers must clamp it
    // before indexing the list.
    SInt32 anzahl = 0;
    RGBColor farben[256]{};
};

// Item 1 closes the dialog; sizes appear in pixels (9, 10), inches (24, 28) and centimetres (26,
// 30).
enum : SInt16 {
    kInfobreite = 9,
    kInfohoehe = 10,
    kInfoxaufloesung = 11,
    kInfoyaufloesung = 12,
    kInfotiefe = 13,
    kInfofarben = 14,
    kInfobytes = 15,
    kInfoliste = 16,
    kInfobreitezoll = 24,
    kInfobreitecm = 26,
    kInfohoehezoll = 28,
    kInfohoehecm = 30,
};

// Infinity and NaN are shown as 0, so the text conversion receives finite numbers only.
void Zahlzeigen(DialogRef d, SInt16 item, double wert) {
    Str255 text;
    Extendedinstring(std::isfinite(wert) ? wert : 0.0, 1, text, true);
    ItemTextSetzen(d, item, text);
}

// The result is used as a divisor, hence 72 for zero, negative, infinite or NaN values; NaN
// already fails the comparison with 0.
double Gueltig(double aufloesung) { return aufloesung > 0 && std::isfinite(aufloesung) ? aufloesung : 72.0; }

// The radio buttons 12 to 14 must stay consecutive: the stored mode is the item number minus 12,
// so button 13 means mode 1.
enum : SInt16 {
    kGitterx = 5,
    kGittery = 6,
    kGitterzeigen = 9,
    kGitterfarbe = 10,
    kGittermodus0 = 12,
    kGittermodus2 = 14,
};

// Items 7 to 12 are the check boxes tested as one range in the dialog loop, so a new number among
// them would be toggled too.
enum : SInt16 {
    kTrimtoleranz = 4,
    kTrimlinks = 7,
    kTrimrechts = 8,
    kTrimoben = 9,
    kTrimunten = 10,
    kTrimfarbe1an = 11,
    kTrimfarbe2an = 12,
    kTrimfarbe1 = 13,
    kTrimfarbe2 = 14,
    kTrimtransparent = 16,
};

// A draw procedure receives just the dialog and the item, so the three swatches read their colour
// from the global record. A new colour therefore has to be stored there before the item is
// invalidated.
void Gridfarbezeichnen(DialogRef d, DialogItemIndex item) {
    if (G_origingParameterPtr) Farbfeldmitrahmen(d, SInt16(item), G_origingParameterPtr->Displayshowgridcolor);
}
void Trimfarbe1zeichnen(DialogRef d, DialogItemIndex item) {
    if (G_origingParameterPtr) Farbfeldmitrahmen(d, SInt16(item), G_origingParameterPtr->Edittrimcolorrec1);
}
void Trimfarbe2zeichnen(DialogRef d, DialogItemIndex item) {
    if (G_origingParameterPtr) Farbfeldmitrahmen(d, SInt16(item), G_origingParameterPtr->Edittrimcolorrec2);
}

// The colour picker on a stored colour; a confirmed colour is stored at once
// and its swatch redrawn.
void Farbewaehlen(DialogRef d, SInt16 item, RGBColor& farbe) {
    // The picker writes to a copy, so the stored colour stays as it was when the user cancels.
    RGBColor neu = farbe;
    if (!GetColor(Point{0, 0}, Str255(), &farbe, &neu)) return;
    farbe = neu;
    Invalitem(d, item);
}

}  // namespace

// Reaches its data through the window's reference value; while that is still nil, an empty frame
// is drawn.
void Farbenlistezeichnen(DialogRef dialog, DialogItemIndex item) {
    const auto* rec = reinterpret_cast<const Farbenlisterec*>(GetWRefCon(GetDialogWindow(dialog)));
    const Rect r = Itemrechteck(dialog, SInt16(item));
    FrameRect(&r);
    Rect innen = r;
    InsetRect(&innen, 1, 1);
    EraseRect(&innen);
    if (!rec) return;
    // An image with 1000 colours reports 1000, but 256 entries exist to be drawn.
    const SInt32 n = std::clamp<SInt32>(rec->anzahl, 0, 256);
    for (SInt32 i = 0; i < n; ++i) {
        // The extra 1 skips the frame. Colour 37 lies in column 5, row 2: 41 pixels right of the
        // item's left edge and 17 below its top. A full list needs 130 x 130 pixels with the
        // frame.
        const SInt16 links = SInt16(r.left + 1 + (i % 16) * 8), oben = SInt16(r.top + 1 + (i / 16) * 8);
        const Rect feld{oben, links, SInt16(oben + 8), SInt16(links + 8)};
        RGBForeColorFillRect(&feld, &rec->farben[i]);
    }
    // The foreground colour belongs to the port, so it is set back to black for whatever is drawn
    // next.
    const RGBColor schwarz{0, 0, 0};
    RGBForeColor(&schwarz);
}

void Pixmapinformation(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_dialogposptr) return;
    GWorldPtr puffer = nullptr, alpha = nullptr;
    SInt32 breite = 0, hoehe = 0, bytes = 0;
    bool ausauswahl = false, kopie = false;
    // Takes the selection's pixels when there is a selection. The two flags filled in here go back
    // to Aktdatenfreigeben, so no return may be placed between the two calls.
    Aktdatensetzen(bild, puffer, alpha, breite, hoehe, bytes, bild->Markierungvorhanden != 0, ausauswahl, kopie);
    Farbenlisterec liste;
    Mausformsetzen(kMausformUhr);
    // The count starts at 0 because nothing is appended; a missing buffer becomes paramErr and
    // still passes through the release below.
    const OSErr status = puffer ? MyGetPixMapInfo(bild, puffer, liste.farben, liste.anzahl, true, false, 0) : paramErr;
    Mausformsetzen(0);
    Aktdatenfreigeben(bild, puffer, alpha, ausauswahl, kopie, false);
    if (status != noErr) return;

    SInt32& position = G_dialogposptr->pos[kPixmapinfodialogposslot];
    DialogRef d = Modalzeichnennoshow(kPixmapinfodialogid, position);
    if (!d) return;
    // The list is a local variable, which is enough because the dialog is deleted before this
    // function returns. The pointer is set before ShowWindow so that the first drawing finds it.
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&liste));
    const double xres = Gueltig(bild->Aufloesungx), yres = Gueltig(bild->Aufloesungy);
    Integersetzen(d, kInfobreite, breite);
    Integersetzen(d, kInfohoehe, hoehe);
    Zahlzeigen(d, kInfobreitezoll, breite / xres);
    // 300 pixels at 72 dpi are about 4.17 inches, times 2.54 about 10.58 cm.
    Zahlzeigen(d, kInfobreitecm, breite / xres * 2.54);
    Zahlzeigen(d, kInfohoehezoll, hoehe / yres);
    Zahlzeigen(d, kInfohoehecm, hoehe / yres * 2.54);
    Zahlzeigen(d, kInfoxaufloesung, xres);
    Zahlzeigen(d, kInfoyaufloesung, yres);
    Integersetzen(d, kInfobytes, bytes);
    Integersetzen(d, kInfotiefe, bild->Bildtiefe);
    Integersetzen(d, kInfofarben, liste.anzahl);
    UserItemUPP zeichnen = Useritemsetzen(d, kInfoliste, Farbenlistezeichnen);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
    } while (item != 1);
    ModalLoeschen(d, position);
    // The draw procedure is freed after the dialog that could still call it.
    Useritemfreigeben(zeichnen);
}

void Gridoptionen() {
    if (!G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    SInt32& position = G_dialogposptr->pos[kGitterdialogposslot];
    DialogRef d = Modalzeichnennoshow(kGitterdialogid, position);
    if (!d) return;
    // Limits a stored value for display; the record itself is not changed until OK.
    Integersetzen(d, kGitterx, std::clamp<SInt32>(p.Editgridx, 1, 256));
    Integersetzen(d, kGittery, std::clamp<SInt32>(p.Editgridy, 1, 256));
    Controlstatussetzen(d, kGitterzeigen, p.Displayshowgrid2 != 0);
    Radiobuttons(d, kGittermodus0, kGittermodus2, SInt16(kGittermodus0 + std::clamp<SInt32>(p.Displaygridmode, 0, 2)));
    UserItemUPP farbfeld = Useritemsetzen(d, kGitterfarbe, Gridfarbezeichnen);
    Itemtextselektieren(d, kGitterx);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        if (item == kGitterzeigen) Checkbox(d, item);
        else if (item == kGitterfarbe) Farbewaehlen(d, item, p.Displayshowgridcolor);
        else if (item >= kGittermodus0 && item <= kGittermodus2) Radiobuttons(d, kGittermodus0, kGittermodus2, item);
    } while (item != 1 && item != 2);
    if (item == 1) {
        p.Editgridx = std::clamp<SInt32>(Integerholen(d, kGitterx), 1, 256);
        p.Editgridy = std::clamp<SInt32>(Integerholen(d, kGittery), 1, 256);
        p.Displayshowgrid2 = Controlstatusholen(d, kGitterzeigen) ? 1 : 0;
        // Mode 0 remains if no button is found set; otherwise the set button's distance from item
        // 12 is stored.
        p.Displaygridmode = 0;
        for (SInt16 i = kGittermodus0; i <= kGittermodus2; ++i)
            if (Controlstatusholen(d, i)) p.Displaygridmode = i - kGittermodus0;
    }
    ModalLoeschen(d, position);
    Useritemfreigeben(farbfeld);
    // The grid is shown over image windows, so they are redrawn once new settings are in the
    // record.
    if (item == 1) Invalallwindows();
}

void Abschneidenoptionen() {
    if (!G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    SInt32& position = G_dialogposptr->pos[kTrimmendialogposslot];
    DialogRef d = Modalzeichnennoshow(kTrimmendialogid, position);
    if (!d) return;
    Integersetzen(d, kTrimtoleranz, std::clamp<SInt32>(p.Editcroptolerance, 0, 255));
    // Pointers into the record let one loop load the boxes and another store them. The order must
    // match schalteritems: index 2 pairs Editcroptop with item 9.
    SInt32* const schalter[] = {&p.Editcropleft,     &p.Editcropright,    &p.Editcroptop,
                                &p.Editcropbottom,   &p.Edittrimcolor1,   &p.Edittrimcolor2};
    const SInt16 schalteritems[] = {kTrimlinks, kTrimrechts, kTrimoben, kTrimunten, kTrimfarbe1an, kTrimfarbe2an};
    for (int i = 0; i < 6; ++i) Controlstatussetzen(d, schalteritems[i], *schalter[i] != 0);
    Controlstatussetzen(d, kTrimtransparent, p.Editcroptransparentparts != 0);
    UserItemUPP farbe1 = Useritemsetzen(d, kTrimfarbe1, Trimfarbe1zeichnen);
    UserItemUPP farbe2 = Useritemsetzen(d, kTrimfarbe2, Trimfarbe2zeichnen);
    Itemtextselektieren(d, kTrimtoleranz);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        // Check boxes change on screen only; their states are read back after OK.
        if ((item >= kTrimlinks && item <= kTrimfarbe2an) || item == kTrimtransparent) Checkbox(d, item);
        else if (item == kTrimfarbe1) Farbewaehlen(d, item, p.Edittrimcolorrec1);
        else if (item == kTrimfarbe2) Farbewaehlen(d, item, p.Edittrimcolorrec2);
    } while (item != 1 && item != 2);
    if (item == 1) {
        // Items are read while the dialog still exists; an entry of 300 is stored as 255.
        p.Editcroptolerance = std::clamp<SInt32>(Integerholen(d, kTrimtoleranz), 0, 255);
        for (int i = 0; i < 6; ++i) *schalter[i] = Controlstatusholen(d, schalteritems[i]) ? 1 : 0;
        p.Editcroptransparentparts = Controlstatusholen(d, kTrimtransparent) ? 1 : 0;
    }
    ModalLoeschen(d, position);
    Useritemfreigeben(farbe1);
    Useritemfreigeben(farbe2);
}
