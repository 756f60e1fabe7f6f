/*
 * Runs two modal dialogs that edit page settings held in the global Parameterrec. Each one builds
 * its dialog hidden, fills the controls from the settings, shows it and loops until item 1 or 2 is
 * hit. Item 1 writes the values back and refreshes what depends on them; item 2 leaves the page
 * settings as they were. The helpers move a Textrec between settings and controls and redraw the
 * sample text, which is drawn from the control items rather than from a record.
 */
#include "windows/PageParameterDialogs.h"

#include <algorithm>
#include <array>

#include "bridges/PrvMenus.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/WindowRecords.h"
#include "windows/FileListWindow.h"
#include "windows/LayoutWindow.h"
#include "windows/PopupControls.h"

namespace {

// Dialog 142, the file list's page settings.
constexpr SInt16 kListedialog = 142, kListeposslot = 27;
// Several of these are ranges used by arithmetic: 3 to 5 select text record 0 to 2, 12 to 15 are
// the four margins and 19 to 23 the style boxes. Renumbering the dialog must keep each run
// contiguous and in order.
constexpr SInt16 kListetitel = 3, kListefuss = 5, kListefont = 6, kListegroessepopup = 7, kListerandlinks = 12,
                 kListerandunten = 15, kListebeispiel = 16, kListegroesse = 18, kListestil = 19, kListestilende = 23,
                 kListemitte = 25;
// Dialog 137, the layout page settings.
constexpr SInt16 kLayoutdialog = 137, kLayoutposslot = 28;
// Items 6 to 10 are handled as one run of style boxes, and 12 and 13 as one radio pair.
constexpr SInt16 kLayouttext = 3, kLayoutfont = 4, kLayoutgroessepopup = 5, kLayoutstil = 6, kLayoutstilende = 10,
                 kLayoutbeispiel = 11, kLayoutrahmenan = 12, kLayoutrahmenaus = 13, kLayoutgroesse = 15,
                 kLayoutmitte = 17;

// Text sizes a font popup and the drawing accept.
SInt16 Seitengroesse(SInt32 groesse) { return SInt16(std::clamp<SInt32>(groesse, 1, 1000)); }

void Listebeispielzeichnen(DialogRef dialog, DialogItemIndex) {
    Usersosiehtesauszeichnen(dialog, kListebeispiel, kListefont, kListegroesse, kListestil);
}

void Layoutbeispielzeichnen(DialogRef dialog, DialogItemIndex) {
    Usersosiehtesauszeichnen(dialog, kLayoutbeispiel, kLayoutfont, kLayoutgroesse, kLayoutstil);
}

// Invalidates the sample and also draws it at once, so a change shows before the next update
// event. The item number alone picks the drawing routine, which works because the two dialogs use
// different sample items, 16 and 11.
void Beispielneuzeichnen(DialogRef dialog, SInt16 item) {
    Rect r{};
    RechteckHolen(dialog, item, &r);
    SetPortDialogPort(dialog);
    InvalWindowRect(GetDialogWindow(dialog), &r);
    if (item == kListebeispiel)
        Listebeispielzeichnen(dialog, item);
    else
        Layoutbeispielzeichnen(dialog, item);
}

// The font popup filled, each entry in its own font when the user wants it.
void Schriftpopupvorbereiten(DialogRef dialog, const Textrec& text, SInt16 fontitem, SInt16 popupitem,
                             SInt16 groesseitem, bool wysiwyg) {
    Popupschriftundgroessesetzen(dialog, text.font, Seitengroesse(text.size), fontitem, popupitem, groesseitem);
    if (MenuRef menu = Popupmenuhandleholen(dialog, fontitem)) PrvSetFontMenuItemFonts(menu, wysiwyg, 1);
}

// Reads the controls into `text`. The typed size is clamped here, so an entry of 0 is stored as 1
// and 5000 as 1000.
void Textrecholen(DialogRef dialog, Textrec& text, SInt16 fontitem, SInt16 groesseitem, SInt16 stilitem) {
    Stilholen(dialog, stilitem, text.style);
    text.font = Popupzeichensatzholen(dialog, fontitem);
    text.size = Seitengroesse(Integerholen(dialog, groesseitem));
}

void Textreczeigen(DialogRef dialog, const Textrec& text, SInt16 fontitem, SInt16 popupitem, SInt16 groesseitem,
                   SInt16 stilitem) {
    Popupschriftundgroessesetzen(dialog, text.font, Seitengroesse(text.size), fontitem, popupitem, groesseitem);
    Stilsetzen(dialog, stilitem, text.style);
}

}  // namespace

// Three text records share one set of controls, and `aktuell` is the index of the one being shown.
void Dateilisteparameter() {
    if (!G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    // Edits go into these copies, so leaving with item 2 discards them all, including those made
    // to records not currently shown.
    std::array<Textrec, 3> texte{p.Listtextformatting[0], p.Listtextformatting[1], p.Listtextformatting[2]};
    SInt32& position = G_dialogposptr->pos[kListeposslot];
    DialogRef d = Modalzeichnennoshow(kListedialog, position);
    if (!d) return;
    UserItemUPP beispiel = Useritemsetzen(d, kListebeispiel, Listebeispielzeichnen);
    int aktuell = 0;
    // The first radio button matches `aktuell` = 0; the two must start in step, or the first store
    // would go to the wrong record.
    Radiobuttons(d, kListetitel, kListefuss, kListetitel);
    Schriftpopupvorbereiten(d, texte[0], kListefont, kListegroessepopup, kListegroesse, p.Displaywysiwygfontmenu != 0);
    Stilsetzen(d, kListestil, texte[0].style);
    const double raender[4] = {p.Listmarginleft, p.Listmargintop, p.Listmarginright, p.Listmarginbottom};
    // Item 12 + k takes margin k in the order left, top, right, bottom. `ziele` below repeats that
    // order for writing back.
    for (int k = 0; k < 4; ++k) Setzeitemtextausextended(d, SInt16(kListerandlinks + k), raender[k], 2, false);
    Controlstatussetzen(d, kListemitte, p.Listmarkmiddle != 0);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        // The controls belong to the record whose radio button is on; they
        // are stored before anything else, so a switch keeps the edits.
        Textrecholen(d, texte[size_t(aktuell)], kListefont, kListegroesse, kListestil);
        // Item 4, for example, gives index 1. The old record was stored just above, so the
        // controls can now be overwritten.
        if (item >= kListetitel && item <= kListefuss) {
            Radiobuttons(d, kListetitel, kListefuss, item);
            aktuell = item - kListetitel;
            Textreczeigen(d, texte[size_t(aktuell)], kListefont, kListegroessepopup, kListegroesse, kListestil);
            Beispielneuzeichnen(d, kListebeispiel);
        } else if (item == kListefont) {
            Beispielneuzeichnen(d, kListebeispiel);
        } else if (item == kListegroessepopup || item == kListegroesse) {
            // The popup's choice is carried to the size item only when the popup was hit; the
            // popup is then set again in both cases. The record is read once more because the
            // store at the top of the loop came before these changes.
            if (item == kListegroessepopup) Popupmenuewertsetzen(d, kListegroessepopup, kListegroesse);
            Groessemenuesetzen(d, kListegroessepopup, kListegroesse);
            Textrecholen(d, texte[size_t(aktuell)], kListefont, kListegroesse, kListestil);
            Beispielneuzeichnen(d, kListebeispiel);
        } else if (item >= kListestil && item <= kListestilende) {
            Checkbox(d, item);
            // The store at the top of the loop saw the box before it was toggled, so the style is
            // read again.
            Textrecholen(d, texte[size_t(aktuell)], kListefont, kListegroesse, kListestil);
            Beispielneuzeichnen(d, kListebeispiel);
        } else if (item == kListemitte) {
            Checkbox(d, item);
        }
    } while (item != 1 && item != 2);
    if (item == 1) {
        double* ziele[4] = {&p.Listmarginleft, &p.Listmargintop, &p.Listmarginright, &p.Listmarginbottom};
        // A margin cannot be negative; the page keeps what is left of it.
        for (int k = 0; k < 4; ++k) *ziele[k] = std::max(0.0, Holeitemtextalsextended(d, SInt16(kListerandlinks + k)));
        p.Listmarkmiddle = Controlstatusholen(d, kListemitte) ? 1 : 0;
        for (int k = 0; k < 3; ++k) p.Listtextformatting[k] = texte[size_t(k)];
        if (G_listerec.Listefenster) {
            Listezeilenundseiten();
            // Smaller margins or text can change the page count, so the current page is limited
            // after the recount: page 7 of 4 becomes 4, and a count of 0 gives page 1.
            if (G_listerec.Aktseite > G_listerec.Seitenanzahl) G_listerec.Aktseite = std::max<SInt16>(1, G_listerec.Seitenanzahl);
            Invalfenster(G_listerec.Listefenster);
        }
    }
    ModalLoeschen(d, position);
    // Freed only after the dialog is gone, since its sample item refers to this callback while the
    // dialog exists.
    Useritemfreigeben(beispiel);
}

// With a single text record no working copy is needed: the controls themselves hold the edits
// until item 1 stores them.
void Layoutparameter() {
    if (!G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    SInt32& position = G_dialogposptr->pos[kLayoutposslot];
    DialogRef d = Modalzeichnennoshow(kLayoutdialog, position);
    if (!d) return;
    Controlstatussetzen(d, kLayouttext, p.Layouttextvisible != 0);
    Radiobuttons(d, kLayoutrahmenan, kLayoutrahmenaus, p.Layoutframe ? kLayoutrahmenan : kLayoutrahmenaus);
    Controlstatussetzen(d, kLayoutmitte, p.Layoutmarkcenter != 0);
    Schriftpopupvorbereiten(d, p.Layouttextformatting, kLayoutfont, kLayoutgroessepopup, kLayoutgroesse,
                            p.Displaywysiwygfontmenu != 0);
    Stilsetzen(d, kLayoutstil, p.Layouttextformatting.style);
    UserItemUPP beispiel = Useritemsetzen(d, kLayoutbeispiel, Layoutbeispielzeichnen);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        if (item == kLayouttext || item == kLayoutmitte) {
            Checkbox(d, item);
        } else if (item == kLayoutfont) {
            Beispielneuzeichnen(d, kLayoutbeispiel);
        } else if (item == kLayoutgroessepopup || item == kLayoutgroesse) {
            if (item == kLayoutgroessepopup) Popupmenuewertsetzen(d, kLayoutgroessepopup, kLayoutgroesse);
            Groessemenuesetzen(d, kLayoutgroessepopup, kLayoutgroesse);
            Beispielneuzeichnen(d, kLayoutbeispiel);
        } else if (item >= kLayoutstil && item <= kLayoutstilende) {
            Checkbox(d, item);
            Beispielneuzeichnen(d, kLayoutbeispiel);
        } else if (item == kLayoutrahmenan || item == kLayoutrahmenaus) {
            Radiobuttons(d, kLayoutrahmenan, kLayoutrahmenaus, item);
        }
    } while (item != 1 && item != 2);
    if (item == 1) {
        // Writes straight into the settings, and together with the three flags must come before
        // Layout_update so that the layout is refreshed with the new values.
        Textrecholen(d, p.Layouttextformatting, kLayoutfont, kLayoutgroesse, kLayoutstil);
        p.Layouttextvisible = Controlstatusholen(d, kLayouttext) ? 1 : 0;
        p.Layoutframe = Controlstatusholen(d, kLayoutrahmenan) ? 1 : 0;
        p.Layoutmarkcenter = Controlstatusholen(d, kLayoutmitte) ? 1 : 0;
        Layout_update();
    }
    ModalLoeschen(d, position);
    Useritemfreigeben(beispiel);
}
