// The contact sheet options dialog (223): fonts, header and footer
// templates, layout, resolution, margins, colours and switches. The settings
// change only on OK, except the margins of the margin button and the colours
// of the swatches, which are stored at once.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/RealNumbers.h"
#include "foundation/UpperCalls.h"
#include "platform/ui/Dialogs.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/MacWindows.h"
#include "prefs/PageDrawing.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SmallDialogs.h"
#include "printing/CatalogueSheets.h"
#include "printing/PrintSession.h"
#include "records/PrintObjects.h"
#include "records/SlideshowSettings.h"

namespace {

// Fills the catalogue options dialog from the shared settings record, runs it until item 1 or 2 is
// hit, and writes the fields back when it was item 1. Fuellen and Uebernehmen are counterparts:
// the first copies settings into items, the second reads the same items back and limits several of
// the numbers. In between, the event loop keeps size and resolution fields in step with their
// popups. The margin button and the colour swatches write to the settings directly, so cancelling
// does not undo them.
constexpr SInt16 kKatalogoptionen = 223;
constexpr SInt16 kKatalogoptionenposslot = 157;
constexpr SInt16 kPlatzhaltertext = 405;

enum : SInt16 {
    kKoSchrift = 4,
    kKoTitelgroesse = 6,
    kKoTitelpopup = 7,
    kKoTextgroesse = 9,
    kKoTextpopup = 10,
    kKoVorlage74 = 12,  // 12 to 16: "string 74" to "string 78"
    kKoFuss80 = 19,
    kKoFuss81 = 20,
    kKoHilfe = 22,
    kKoInformation = 23,
    kKoMitlabel = 24,
    kKoFrei = 28,
    kKoZellen = 29,
    kKoGroesse = 30,
    kKoPpi = 32,
    kKoPpipopup = 33,
    kKoSpalten = 36,
    kKoReihen = 38,
    kKoBreite = 40,
    kKoHoehe = 42,
    kKoRandlinks = 45,
    kKoRandoben = 47,
    kKoRandrechts = 49,
    kKoRandunten = 51,
    kKoDruckerraender = 52,
    kKoVerkleinern = 53,
    kKoReduzieren = 54,
    kKoUnterordner = 55,
    kKoOrdnerseiten = 56,
    kKoDrehen = 57,
    kKoVerborgen = 59,
    kKoStandardaufloesung = 60,
    kKoRahmen = 61,
    kKoTextfarbe = 63,
    kKoHintergrund = 65,
    kKoSlideshowschalter = 66,
    kKoMehrseitig = 67,
    kKoZaehler = 69,
};
constexpr SInt32 kSlideshowschalter = 40;  // the 32-bit flag of the slideshow settings record

// Dereferences the global without a test; Katalogoptionendialog returns early when the record is
// nil, before any helper here can run.
Parameterrec& Ko_p() { return *G_origingParameterPtr; }

void Hilfezeichnen(DialogRef d, DialogItemIndex item) { Genevatextboxausgeben(Itemrechteck(d, item), kPlatzhaltertext); }
void Textfarbezeichnen(DialogRef d, DialogItemIndex item) { Farbfeldmitrahmen(d, item, Ko_p().Catalogprinttextcolor); }
void Hintergrundzeichnen(DialogRef d, DialogItemIndex item) { Farbfeldmitrahmen(d, item, Ko_p().Catalogprintbackcolor); }

// Any nonzero setting shows as a ticked box, and Schalterwert brings it back as exactly 1.
void Schalter(DialogRef d, SInt16 item, SInt32 wert) { Controlstatussetzen(d, item, wert != 0); }
SInt32 Schalterwert(DialogRef d, SInt16 item) { return Controlstatusholen(d, item) ? 1 : 0; }

void Randzeigen(DialogRef d) {
    const Parameterrec& p = Ko_p();
    Setzeitemtextausextended(d, kKoRandlinks, p.Catalogmarginleft, 3, true);
    Setzeitemtextausextended(d, kKoRandoben, p.Catalogmargintop, 3, true);
    Setzeitemtextausextended(d, kKoRandrechts, p.Catalogmarginright, 3, true);
    Setzeitemtextausextended(d, kKoRandunten, p.Catalogmarginbottom, 3, true);
}

void Fuellen(DialogRef d) {
    const Parameterrec& p = Ko_p();
    // The title size is limited before it is narrowed to 16 bits: a stored 0 is shown as 2, a
    // stored 5000 as 999.
    Popupschriftundgroessesetzen(d, SInt16(p.Printcatalogfont), SInt16(std::clamp<SInt32>(p.Printcatalogtitlesize, 2, 999)),
                                 kKoSchrift, kKoTitelpopup, kKoTitelgroesse);
    Integersetzen(d, kKoTextgroesse, p.Printcatalogtextsize);
    Groessemenuesetzen(d, kKoTextpopup, kKoTextgroesse);
    if (G_prefstrptr) {
        for (SInt16 i = 0; i < 5; ++i) Itemtextutf8setzenausstring(d, SInt16(kKoVorlage74 + i), G_prefstrptr->str[74 + i]);
        Itemtextutf8setzenausstring(d, kKoFuss80, G_prefstrptr->str[80]);
        Itemtextutf8setzenausstring(d, kKoFuss81, G_prefstrptr->str[81]);
    }
    Schalter(d, kKoMitlabel, p.Printpicturewithdescription);
    // The stored kind is the offset from the first radio button, so 1 selects item 29. An
    // out-of-range value is clamped: 7 becomes 2 and selects item 30. This needs the three button
    // numbers to stay consecutive.
    Radiobuttons(d, kKoFrei, kKoGroesse, SInt16(kKoFrei + std::clamp<SInt32>(p.Catalogprintkind, 0, 2)));
    Integersetzen(d, kKoPpi, p.Catalogppi);
    Aufloesungmenuesetzen(d, kKoPpipopup, kKoPpi);
    Integersetzen(d, kKoSpalten, std::clamp<SInt32>(p.Catalogprintxcount, 1, 80));
    Integersetzen(d, kKoReihen, std::clamp<SInt32>(p.Catalogprintycount, 1, 80));
    Setzeitemtextausextended(d, kKoBreite, p.Catalogimagewidth, 2, true);
    Setzeitemtextausextended(d, kKoHoehe, p.Catalogimageheight, 2, true);
    Randzeigen(d);
    Schalter(d, kKoVerkleinern, p.Catalogshrink);
    Schalter(d, kKoReduzieren, p.Printcatalogreducetoprinter);
    Schalter(d, kKoUnterordner, p.Printcatalogwithsubfolders);
    Schalter(d, kKoOrdnerseiten, p.Catalogseparatefolders);
    Schalter(d, kKoDrehen, p.Printcatalogautorotate);
    Schalter(d, kKoStandardaufloesung, p.Printcatalogusedefaultresolution);
    Schalter(d, kKoRahmen, p.Catalogprintframe);
    // Without a slideshow record the box starts unticked, and Uebernehmen then leaves its state
    // unsaved.
    Schalter(d, kKoSlideshowschalter, G_slideshowsettingsptr ? Slideshowsettingswert(kSlideshowschalter) : 0);
    Schalter(d, kKoMehrseitig, p.Catalogprintmultipage);
    Integersetzen(d, kKoZaehler, p.Printcatalogcounter);
    HideDialogItem(d, kKoVerborgen);
}

// A template field's text as UTF-8 of at most 255 bytes: a longer text is
// cut before the first character that does not fit whole, not dropped.
void Vorlageholen(DialogRef d, SInt16 item, Str255& ziel) {
    // The text arrives in a memory block that this method has to dispose of. When none is
    // delivered, the Str255 variant of the call fills the target instead.
    Ptr text = nullptr;
    Itemtextutf8holen(d, item, text);
    if (!text) {
        Itemtextutf8holeninstring(d, item, ziel);
        return;
    }
    // The block's size is the text length, since no terminator is relied on. The bytes are copied
    // before the block is released.
    std::string s(text, std::size_t(GetPtrSize(text)));
    DisposePtr(text);
    if (s.size() > 255) {
        // s[n] is the first byte that would be dropped. With 254 ASCII bytes followed by a
        // two-byte character, s[255] is a continuation byte, so n falls to 254 and the whole
        // character goes.
        std::size_t n = 255;
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        s.resize(n);
    }
    ziel.assign(s);
}

// Reads the items back into the settings. It has to run while the dialog still exists, because the
// items are its only source.
void Uebernehmen(DialogRef d) {
    Parameterrec& p = Ko_p();
    p.Printcatalogfont = Popupzeichensatzholen(d, kKoSchrift);
    p.Printcatalogtitlesize = std::max<SInt32>(2, Integerholen(d, kKoTitelgroesse));
    p.Printcatalogtextsize = std::max<SInt32>(2, Integerholen(d, kKoTextgroesse));
    if (G_prefstrptr) {
        for (SInt16 i = 0; i < 5; ++i) Vorlageholen(d, SInt16(kKoVorlage74 + i), G_prefstrptr->str[74 + i]);
        Vorlageholen(d, kKoFuss80, G_prefstrptr->str[80]);
        Vorlageholen(d, kKoFuss81, G_prefstrptr->str[81]);
    }
    p.Printpicturewithdescription = Schalterwert(d, kKoMitlabel);
    // The reverse of the offset used in Fuellen: item 30 gives kind 2. If no button of the group
    // is on, the previous kind stays.
    for (SInt16 i = kKoFrei; i <= kKoGroesse; ++i)
        if (Controlstatusholen(d, i)) p.Catalogprintkind = i - kKoFrei;
    // The clamp works on the 32-bit number, before the cast: 100000 becomes 4800 instead of
    // wrapping to some other 16-bit value.
    p.Catalogppi = SInt16(std::clamp<SInt32>(Integerholen(d, kKoPpi), 72, 4800));
    p.Catalogprintxcount = std::clamp<SInt32>(Integerholen(d, kKoSpalten), 1, 80);
    p.Catalogprintycount = std::clamp<SInt32>(Integerholen(d, kKoReihen), 1, 80);
    // The limits 0.5 and 30 apply to the typed number as it stands, whatever unit the user works
    // in. The margins below are taken without limits.
    p.Catalogimagewidth = std::clamp(Holeitemtextalsextended(d, kKoBreite), 0.5, 30.0);
    p.Catalogimageheight = std::clamp(Holeitemtextalsextended(d, kKoHoehe), 0.5, 30.0);
    p.Catalogmarginleft = Holeitemtextalsextended(d, kKoRandlinks);
    p.Catalogmargintop = Holeitemtextalsextended(d, kKoRandoben);
    p.Catalogmarginright = Holeitemtextalsextended(d, kKoRandrechts);
    p.Catalogmarginbottom = Holeitemtextalsextended(d, kKoRandunten);
    p.Catalogshrink = Schalterwert(d, kKoVerkleinern);
    p.Printcatalogreducetoprinter = Schalterwert(d, kKoReduzieren);
    p.Printcatalogwithsubfolders = Schalterwert(d, kKoUnterordner);
    p.Catalogseparatefolders = Schalterwert(d, kKoOrdnerseiten);
    p.Printcatalogautorotate = Schalterwert(d, kKoDrehen);
    p.Printcatalogusedefaultresolution = Schalterwert(d, kKoStandardaufloesung);
    p.Catalogprintframe = Schalterwert(d, kKoRahmen);
    if (G_slideshowsettingsptr) {
        // The flag is a whole 32-bit field of the record.
        Slideshowsettingswertsetzen(*G_slideshowsettingsptr, kSlideshowschalter, SInt32(Schalterwert(d, kKoSlideshowschalter)));
    }
    p.Catalogprintmultipage = Schalterwert(d, kKoMehrseitig);
    p.Printcatalogcounter = Integerholen(d, kKoZaehler);
}

// The printer's unprintable border as the four margins, stored at once.
void Druckerraendersetzen(DialogRef d, const Katalogseitenformat* format) {
    Katalogseitenformat f;
    if (format) {
        f = *format;
    } else if (Druckeroeffnen()) {
        // Paper, page and resolution are copied into f between opening and closing the printer, so
        // the calculation below no longer needs the connection.
        PrintGetPaperRect(G_printsession, G_pageformat, &f.papier);
        PrintGetPageRect(G_printsession, G_pageformat, &f.seite);
        PrintGetResolution(G_pageformat, &f.aufloesungh, &f.aufloesungv);
        Druckerschliessen();
    }
    // A resolution of 0 is raised to 1, which keeps the divisions below defined.
    const double h = std::max<SInt32>(1, f.aufloesungh), v = std::max<SInt32>(1, f.aufloesungv);
    // Dots divided by dots per inch give inches, and 2.54 turns them into centimetres. A gap of 75
    // dots at 300 dpi is 0.25 inch, or 0.635 with metric numbers.
    const double faktor = Ko_p().Metricnumbers ? 2.54 : 1.0;
    Parameterrec& p = Ko_p();
    p.Catalogmarginleft = std::abs(f.seite.left - f.papier.left) / h * faktor;
    p.Catalogmarginright = std::abs(f.papier.right - f.seite.right) / h * faktor;
    p.Catalogmargintop = std::abs(f.seite.top - f.papier.top) / v * faktor;
    p.Catalogmarginbottom = std::abs(f.papier.bottom - f.seite.bottom) / v * faktor;
    // The fields must follow the new margins: Uebernehmen reads all four from the dialog, and
    // stale fields would overwrite the values just stored when the user clicks OK.
    Randzeigen(d);
}

// `farbe` refers to the settings field itself, so the chosen colour is stored without a further
// step. Invalidating the item makes its drawing routine run again, and that reads the colour from
// the settings. A declined choice skips the redraw.
void Farbewaehlen(DialogRef d, SInt16 item, RGBColor& farbe) {
    if (!Pvgetcolor(farbe)) return;
    Invalitem(d, item);
}

}  // namespace

// Returns true only when item 1 ended the dialog; missing globals or a dialog that cannot be
// created give false.
bool Katalogoptionendialog(const Katalogseitenformat* format) {
    if (!G_origingParameterPtr || !G_dialogposptr) return false;
    SInt32& position = G_dialogposptr->pos[kKatalogoptionenposslot];
    DialogRef d = Modalzeichnennoshow(kKatalogoptionen, position);
    if (!d) return false;
    Fuellen(d);
    UserItemUPP hilfe = Useritemsetzen(d, kKoHilfe, Hilfezeichnen);
    UserItemUPP text = Useritemsetzen(d, kKoTextfarbe, Textfarbezeichnen);
    UserItemUPP hintergrund = Useritemsetzen(d, kKoHintergrund, Hintergrundzeichnen);
    Itemtextselektieren(d, kKoTitelgroesse);
    // The window is shown only after the fields are filled and the drawing routines installed, so
    // it appears complete.
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        switch (item) {
            case kKoTitelgroesse: Groessemenuesetzen(d, kKoTitelpopup, kKoTitelgroesse); break;
            case kKoTextgroesse: Groessemenuesetzen(d, kKoTextpopup, kKoTextgroesse); break;
            // The order matters for a popup choice: its value first goes into the number field,
            // then the popup is set again from that field. Typing in the field needs only the
            // second step.
            case kKoTitelpopup:
                Popupmenuewertsetzen(d, kKoTitelpopup, kKoTitelgroesse);
                Groessemenuesetzen(d, kKoTitelpopup, kKoTitelgroesse);
                break;
            case kKoTextpopup:
                Popupmenuewertsetzen(d, kKoTextpopup, kKoTextgroesse);
                Groessemenuesetzen(d, kKoTextpopup, kKoTextgroesse);
                break;
            case kKoMitlabel:
            case kKoVerkleinern:
            case kKoReduzieren:
            case kKoUnterordner:
            case kKoOrdnerseiten:
            case kKoDrehen:
            case kKoStandardaufloesung:
            case kKoRahmen:
            case kKoSlideshowschalter:
            case kKoMehrseitig: Checkbox(d, item); break;
            case kKoFrei:
            case kKoZellen:
            case kKoGroesse: Radiobuttons(d, kKoFrei, kKoGroesse, item); break;
            case kKoPpi: Aufloesungmenuesetzen(d, kKoPpipopup, kKoPpi); break;
            case kKoPpipopup:
                Popupmenuewertsetzen(d, kKoPpipopup, kKoPpi);
                Aufloesungmenuesetzen(d, kKoPpipopup, kKoPpi);
                break;
            case kKoInformation: pv::services::Selecttheinformation(Ko_p().Printinfoselection); break;
            case kKoDruckerraender: Druckerraendersetzen(d, format); break;
            case kKoTextfarbe: Farbewaehlen(d, item, Ko_p().Catalogprinttextcolor); break;
            case kKoHintergrund: Farbewaehlen(d, item, Ko_p().Catalogprintbackcolor); break;
            default: break;
        }
    } while (item != 1 && item != 2);
    // Must come before ModalLoeschen, as the values are still in the dialog's controls.
    if (item == 1) Uebernehmen(d);
    ModalLoeschen(d, position);
    // The drawing routines are released last; until the dialog is gone it could still call them.
    Useritemfreigeben(hilfe);
    Useritemfreigeben(text);
    Useritemfreigeben(hintergrund);
    return item == 1;
}
