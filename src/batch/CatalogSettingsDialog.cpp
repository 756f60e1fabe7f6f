// The catalog settings dialog (dialog 427): a page popup, load and save of
// settings files, and the pages laid over the dialog's own items (item lists
// 1700 to 1706 for web catalogs, 1750 and 1751 for image catalogs). Every
// page is a table of items and the settings they show.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "batch/Catalogs.h"
#include "bridges/ColorPicker.h"
#include "browser/BrowserLayout.h"
#include "fileio/FormatCodes.h"
#include "formats/core/SaveOptions.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/StandardFileDialogs.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/Menus.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SaveCodes.h"
#include "prefs/SettingsRecords.h"
#include "records/BatchRecords.h"
#include "records/Globals.h"
#include "windows/PopupControls.h"

namespace {

// Lets the user edit the catalog settings, one page at a time, in a modal dialog whose pages are
// appended to its fixed items. The table in Felder ties page items to settings, and the same rows
// drive filling, reading and clicks. Katalogparameter keeps the state in a local variable that
// g_katalog points to while the dialog is open, because the callbacks receive no state of their
// own. A page is read back before it is removed, and only then is the next one appended and
// filled. Settings are written directly into the global records, page by page.
constexpr SInt16 kKatalogdialog = 427;
constexpr SInt16 kOk = 1, kAbbrechen = 2, kSeitenpopup = 3, kLaden = 4, kSichern = 5;
constexpr SInt16 kFormattitel = 641;
constexpr SInt16 kZeichensatzliste = 143;
// The position is handed to the routines that open and close the dialog, so it outlasts a single
// run.
SInt32 g_katalogdialogposition = 0;

// The kind decides how a setting is shown, read back and clicked. A new kind needs a case in both
// Seitefuellen and CatalogSettingsDialogSeitelesen, and one in Katalogitemklick if its item reacts
// to clicks.
enum class Art { Zahl, Zahlgezeigt, Flag, Radio, Text, Code, Farbe, Block, Tiefe, Tabelle, Schrift, Navigation };

using Zahlort = SInt32* (*)();
using Farbort = RGBColor* (*)();

// One row joins a page item to its setting. Which of the later members count depends on the kind:
// numbers use zahl with lo and hi, texts use slot, swatches use farbe, templates use block. A
// radio group names its first item, and lo is the value of that first button.
struct Feld {
    SInt16 seite;       // page kind 1 to 6
    SInt16 modus;       // 0 web, 1 image, -1 both
    SInt16 item;        // page item (base count + item in the dialog)
    Art art;
    Zahlort zahl = nullptr;
    SInt32 lo = 0, hi = 0;
    SInt16 slot = -1;   // text slot of the long preference strings
    Farbort farbe = nullptr;
    SInt16 anzahl = 0;  // radio buttons in the group
    Handle* block = nullptr;
};

// The accessors are functions, so the settings pointer is followed at each use and not when the
// table is built. The leading plus turns the lambda into a plain function pointer. KC lets a
// four-character code pass through the same number type.
#define KZ(f) +[]() -> SInt32* { return &G_origingParameterPtr->f; }
#define KC(f) +[]() -> SInt32* { return reinterpret_cast<SInt32*>(&G_origingParameterPtr->f); }
#define KF(f) +[]() -> RGBColor* { return &G_origingParameterPtr->f; }

constexpr SInt32 kOhne = 0x7FFFFFFF;

// The table is built on the first call and then shared. The order of the rows matters in one way:
// the first number, text or template row of a page receives the focus. A row such as item 26 with
// range 0 to 1 and 2 buttons covers items 26 and 27 for the values 0 and 1. Web and image rows may
// point to the same setting, as the thumbnail width does.
const std::vector<Feld>& Felder() {
    static const std::vector<Feld> felder = {
        // Layout, web catalogs.
        {1, 0, 3, Art::Zahl, KZ(Catalogxcount), 1, 150},
        {1, 0, 5, Art::Zahl, KZ(Catalogycount), 1, 150},
        {1, 0, 8, Art::Zahl, KZ(Cataloghtmlthumbwidth), 16, 4096},
        {1, 0, 11, Art::Zahl, KZ(Cataloghtmlthumbheight), 16, 4096},
        {1, 0, 18, Art::Farbe, nullptr, 0, 0, -1, KF(Catalogbackgroundcolor)},
        {1, 0, 21, Art::Zahl, KZ(Cataloghtmllinkedimagewidth), 128, 8192},
        {1, 0, 24, Art::Zahl, KZ(Cataloghtmllinkedimageheight), 128, 8192},
        {1, 0, 26, Art::Radio, KZ(Cataloghtmlwidthkind), 0, 1, -1, nullptr, 2},
        {1, 0, 28, Art::Zahl, KZ(Cataloghtmlwidthpercent), 50, 100},
        {1, 0, 31, Art::Zahlgezeigt, KZ(Catalogsize), 5, 30},
        {1, 0, 34, Art::Farbe, nullptr, 0, 0, -1, KF(Catalogtextcolor)},
        {1, 0, 35, Art::Flag, KZ(Catalogshowname)},
        {1, 0, 36, Art::Flag, KZ(Catalogwithextension)},
        {1, 0, 37, Art::Flag, KZ(Catalogwithpath)},
        {1, 0, 38, Art::Flag, KZ(Catalogwithiptccaption)},
        {1, 0, 39, Art::Flag, KZ(Catalogshowfilesize)},
        {1, 0, 40, Art::Flag, KZ(Catalogshowsize)},
        {1, 0, 41, Art::Flag, KZ(Catalogmakesquare)},
        {1, 0, 44, Art::Farbe, nullptr, 0, 0, -1, KF(Catalogsquarethumbcolor)},
        {1, 0, 45, Art::Flag, +[]() -> SInt32* { return &G_katalogthumbrahmen; }},
        {1, 0, 47, Art::Farbe, nullptr, 0, 0, -1, +[]() -> RGBColor* { return &G_katalogthumbrahmenfarbe; }},
        {1, 0, 48, Art::Flag, KZ(Catalogsharpen)},
        {1, 0, 49, Art::Flag, KZ(Catalogsmall)},
        {1, 0, 50, Art::Flag, KZ(Catalogshownameonlyonsubpage)},
        {1, 0, 51, Art::Flag, KZ(Catalogshowotheronlyonsubpage)},
        {1, 0, 52, Art::Flag, KZ(Cataloghtmlbackgroundimage)},
        {1, 0, 55, Art::Zahl, KZ(Cataloghtmlcellspacing), 0, 100},
        {1, 0, 56, Art::Flag, KZ(Catalogmergeprofileintothumb)},
        {1, 0, 57, Art::Flag, KZ(Catalogmergeprofileintoimage)},
        {1, 0, 58, Art::Radio, KZ(Catalognameposition), 0, 1, -1, nullptr, 2},
        {1, 0, 60, Art::Flag, KZ(Catalogusejpegfromraw)},
        // Layout, image catalogs.
        {1, 1, 3, Art::Zahl, KZ(Catalogwidth), 32, 16000},
        {1, 1, 4, Art::Zahl, KZ(Catalogheight), 32, 16000},
        {1, 1, 7, Art::Tiefe, KZ(Catalogdepth), 1, 6},
        {1, 1, 8, Art::Tabelle, KZ(Catalogcolortable), 1, 2},
        {1, 1, 16, Art::Zahl, KZ(Cataloghtmlthumbwidth), 16, 4096},
        {1, 1, 17, Art::Zahl, KZ(Cataloghtmlthumbheight), 16, 4096},
        {1, 1, 20, Art::Schrift, KZ(Catalogfont)},
        {1, 1, 22, Art::Farbe, nullptr, 0, 0, -1, KF(Catalogbackgroundcolor)},
        {1, 1, 25, Art::Farbe, nullptr, 0, 0, -1, KF(Catalogtextcolor)},
        {1, 1, 26, Art::Flag, KZ(Catalogwithextension)},
        {1, 1, 27, Art::Flag, KZ(Catalogshowsize)},
        {1, 1, 28, Art::Flag, KZ(Catalogshowname)},
        {1, 1, 33, Art::Flag, KZ(Catalogshowfilesize)},
        {1, 1, 34, Art::Zahl, KZ(Catalogsize), 1, 127},
        {1, 1, 36, Art::Flag, KZ(Catalogmakesquare)},
        {1, 1, 38, Art::Farbe, nullptr, 0, 0, -1, KF(Catalogsquarethumbcolor)},
        {1, 1, 40, Art::Flag, KZ(Catalogwithpath)},
        {1, 1, 41, Art::Flag, +[]() -> SInt32* { return &G_katalogthumbrahmen; }},
        {1, 1, 43, Art::Farbe, nullptr, 0, 0, -1, +[]() -> RGBColor* { return &G_katalogthumbrahmenfarbe; }},
        {1, 1, 44, Art::Flag, KZ(Catalogsharpen)},
        {1, 1, 45, Art::Flag, KZ(Catalogwithiptccaption)},
        {1, 1, 48, Art::Zahl, KZ(Catalogborder), 0, 20},
        // Output.
        {2, 0, 2, Art::Text, nullptr, 0, 0, 21},
        {2, 0, 4, Art::Code, KC(Catalogcreator)},
        {2, 0, 8, Art::Radio, KZ(Cataloghtmlthumbnailformat), 0, 2, -1, nullptr, 3},
        {2, 0, 13, Art::Radio, KZ(Catalogmainimageformat), 0, 1, -1, nullptr, 2},
        {2, 1, 2, Art::Text, nullptr, 0, 0, 58},
        {2, 1, 3, Art::Zahl, KZ(Catalogindexdigits), 0, 10},
        {2, 1, 5, Art::Zahl, KZ(Catalogindexoffset), -1000000, 1000000},
        {2, 1, 9, Art::Code, KC(Catalogcreatordestformat)},
        // HTML options.
        {3, 0, 1, Art::Flag, KZ(Catalogframe)},
        {3, 0, 2, Art::Flag, KZ(Catalogtabs)},
        {3, 0, 3, Art::Flag, KZ(Catalogoneline)},
        {3, 0, 6, Art::Text, nullptr, 0, 0, 14},
        {3, 0, 7, Art::Text, nullptr, 0, 0, 15},
        {3, 0, 8, Art::Flag, KZ(Cataloghtmlcreateimagesfolder)},
        {3, 0, 9, Art::Farbe, nullptr, 0, 0, -1, KF(Cataloghtmlalinkcolor)},
        {3, 0, 10, Art::Flag, KZ(Cataloghtmladdvlink)},
        {3, 0, 11, Art::Flag, KZ(Cataloghtmladdalink)},
        {3, 0, 12, Art::Farbe, nullptr, 0, 0, -1, KF(Cataloghtmlvlinkcolor)},
        {3, 0, 13, Art::Flag, KZ(Cataloghtmllowercase)},
        {3, 0, 15, Art::Text, nullptr, 0, 0, 28},
        {3, 0, 16, Art::Zahl, KZ(Cataloghtmlborderwitdh), 0, 100},
        {3, 0, 17, Art::Flag, KZ(Cataloghtmllinktoimages)},
        {3, 0, 18, Art::Flag, KZ(Catalogcorrectextension)},
        {3, 0, 19, Art::Radio, KZ(Cataloglineends), 0, 1, -1, nullptr, 2},
        {3, 0, 22, Art::Text, nullptr, 0, 0, 30},
        {3, 0, 23, Art::Radio, KZ(Cataloghtmltralign), 0, 2, -1, nullptr, 3},
        {3, 0, 26, Art::Text, nullptr, 0, 0, 36},
        {3, 0, 27, Art::Radio, KZ(Cataloghtmlimageopenkind), 0, 2, -1, nullptr, 3},
        {3, 0, 30, Art::Farbe, nullptr, 0, 0, -1, KF(Catalogaddlinkcolor)},
        {3, 0, 31, Art::Flag, KZ(Catalogaddlink)},
        {3, 0, 32, Art::Flag, KZ(Cataloghtmlsetbounds)},
        {3, 0, 33, Art::Flag, KZ(Cataloghtmllinefeedafternavigation)},
        {3, 0, 35, Art::Navigation, KZ(Cataloghtmlnavigationkind)},
        {3, 0, 36, Art::Flag, KZ(Cataoghtmlclickonthumb)},
        // Page information.
        {4, 0, 1, Art::Flag, KZ(Cataloghtmlallowrobots)},
        {4, 0, 3, Art::Text, nullptr, 0, 0, 0},
        {4, 0, 5, Art::Text, nullptr, 0, 0, 1},
        {4, 0, 7, Art::Text, nullptr, 0, 0, 3},
        {4, 0, 9, Art::Text, nullptr, 0, 0, 2},
        {4, 0, 11, Art::Text, nullptr, 0, 0, 52},
        {4, 0, 13, Art::Text, nullptr, 0, 0, 53},
        {4, 0, 15, Art::Text, nullptr, 0, 0, 54},
        // HTML templates.
        {5, 0, 1, Art::Block, nullptr, 0, 0, -1, nullptr, 0, &G_htmlbody},
        {5, 0, 2, Art::Block, nullptr, 0, 0, -1, nullptr, 0, &G_htmlafterbody},
        {5, 0, 3, Art::Block, nullptr, 0, 0, -1, nullptr, 0, &G_htmlbeforebody},
        {5, 0, 4, Art::Block, nullptr, 0, 0, -1, nullptr, 0, &G_htmlhead},
    };
    return felder;
}

// The dialog's state while it is open.
struct Katalogdialogzustand {
    Mfrec* mf = nullptr;
    SInt32 modus = 0;
    // The number of fixed dialog items, counted before a page is appended. Page item k is dialog
    // item basis + k.
    SInt16 basis = 0;
    // How many items the current page added, which is the number to take off again when it is
    // removed.
    SInt16 seitenitems = 0;
    SInt16 seite = 1;
    MenuRef formatmenu = nullptr;
    ControlRef formatpopup = nullptr;
    // The drawing callbacks of the swatches. They have to stay valid as long as the page's items
    // exist and are released after those are gone.
    std::vector<UserItemUPP> felder;
};
// Set only while Katalogparameter runs its dialog. The swatch lookup, the grid display and the
// filter test it for null; the other helpers rely on it being set.
Katalogdialogzustand* g_katalog = nullptr;

Parameterrec& Kd_prefs() { return *G_origingParameterPtr; }

// Any mode other than 0 counts as image catalog, so callers need not pass exactly 1.
bool Passt(const Feld& f, SInt16 seite, SInt32 modus) {
    return f.seite == seite && (f.modus == -1 || f.modus == (modus != 0 ? 1 : 0));
}

// The colour of a swatch item on the shown page.
const Feld* Farbfeld(SInt16 item) {
    if (!g_katalog) return nullptr;
    for (const Feld& f : Felder())
        if (Passt(f, g_katalog->seite, g_katalog->modus) && f.art == Art::Farbe &&
            g_katalog->basis + f.item == item)
            return &f;
    return nullptr;
}

// The callback is given only the dialog and the item number, so it looks up the row itself. It
// reads the colour at drawing time, and a redraw therefore shows the current setting.
void Farbfeldzeichnen(DialogRef d, DialogItemIndex item) {
    if (const Feld* f = Farbfeld(SInt16(item))) Farbfeldmitrahmen(d, SInt16(item), *f->farbe());
}

// Page kind of a popup value.
SInt16 Seitenart(SInt32 modus, SInt32 wert) {
    // Values outside 1 to 6 fall back to the last page of the mode, which is 2 for image catalogs
    // and 6 for web catalogs.
    if (wert >= 1 && wert <= 6) return SInt16(wert);
    return modus != 0 ? 2 : 6;
}

// With 12 fixed items, page item 20 is dialog item 32. Page item numbers must go through here
// before they reach a dialog call.
SInt16 Item(SInt16 k) { return SInt16(g_katalog->basis + k); }

void Aktionenfuellen(DialogRef d, SInt16 item, SInt16 slot) {
    MenuRef menu = Popupmenuhandleholen(d, item);
    if (!menu) return;
    while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, 1);
    Buildactionmenu(menu, true);
    if (CountMenuItems(menu) == 0) AppendMenuItemText(menu, Str255("No Action"));
    // The menu was rebuilt, so the control's maximum has to follow the new count, or later entries
    // could not be set.
    if (ControlRef c = DialogControlHandleHolen(d, item)) SetControlMaximum(c, CountMenuItems(menu));
    Popcontrolwertsetzen(d, item, 1);
    const Str255& name = G_prefstrptr->str[slot];
    if (name.empty()) return;
    // Entry 1 stands for no action and is not compared. A stored name that is not in the menu
    // leaves the popup on entry 1, and reading the page then stores an empty name.
    for (SInt16 i = 2; i <= CountMenuItems(menu); ++i) {
        Str255 t;
        GetMenuItemText(menu, MenuItemIndex(i), t);
        if (t == name) {
            Popcontrolwertsetzen(d, item, i);
            if (Kd_prefs().Miscverboseconsole != 0) Diagnosezeileausgeben(std::string(name.view()));
        }
    }
}

// The live column and row counts of the image catalog's layout page.
void Rasterzeigen(DialogRef d) {
    // Only the layout page of image catalogs has these items. On other pages the same numbers
    // belong to other items or to none, so the test must come first.
    if (!g_katalog || g_katalog->modus != 1 || g_katalog->seite != 1) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    // The caption font is measured in the dialog's port, which is then set back to font 0 at 12
    // points and to the previous port.
    SetPortDialogPort(d);
    TextFont(Popupzeichensatzholen(d, Item(20)));
    TextSize(short(std::clamp<SInt32>(Integerholen(d, Item(34)), 1, 127)));
    FontInfo f{};
    GetFontInfo(&f);
    TextFont(0);
    TextSize(12);
    SetPort(alt);
    const SInt32 zeile = f.ascent + f.descent;
    // The sums follow Bildraster but take the values typed in the dialog, not the stored ones. A
    // page 800 wide with thumbnails of 160 shows 800 / 162 = 4 columns.
    const SInt32 breite = Integerholen(d, Item(16)) + 2;
    const SInt32 hoehe = Integerholen(d, Item(17)) + 4 + zeile * (Controlstatusholen(d, Item(28)) +
                                                                  Controlstatusholen(d, Item(33)) +
                                                                  Controlstatusholen(d, Item(27)));
    // A typed size of -2 makes a divisor 0: such counts show 1, as every
    // count that is not positive does.
    SInt32 spalten = breite > 0 ? Integerholen(d, Item(3)) / breite : 0;
    SInt32 reihen = hoehe > 0 ? Integerholen(d, Item(4)) / hoehe : 0;
    if (spalten <= 0) spalten = 1;
    if (reihen <= 0) reihen = 1;
    Str255 s, bisher;
    s.assign(std::to_string(spalten));
    Itemtextholen(d, Item(31), bisher);
    // This runs for each event that passes the filter, so the text is set only when it differs,
    // which avoids needless redrawing.
    if (bisher != s) ItemTextSetzen(d, Item(31), s);
    s.assign(std::to_string(reihen));
    Itemtextholen(d, Item(32), bisher);
    if (bisher != s) ItemTextSetzen(d, Item(32), s);
}

// Puts the stored settings into the items of the page just appended, or once more after a settings
// file was loaded. The state's page and mode must already match the items in the dialog.
void Seitefuellen(DialogRef d) {
    Katalogdialogzustand& z = *g_katalog;
    Parameterrec& p = Kd_prefs();
    SInt16 gewaehlt = 0;
    for (const Feld& f : Felder()) {
        if (!Passt(f, z.seite, z.modus)) continue;
        const SInt16 i = Item(f.item);
        switch (f.art) {
            case Art::Zahl: Integersetzen(d, i, *f.zahl()); break;
            case Art::Zahlgezeigt:
                *f.zahl() = std::clamp(*f.zahl(), f.lo, f.hi);
                // The value was just limited in the setting itself, so the stored number and the
                // shown one agree. Plain numbers are shown as stored and limited when read.
                Integersetzen(d, i, *f.zahl());
                break;
            case Art::Flag: Controlstatussetzen(d, i, *f.zahl() != 0); break;
            case Art::Radio: {
                // A value outside the group is limited for the display only. In a group of three
                // starting at item i with lo 0, value 2 selects item i + 2.
                const SInt32 w = std::clamp(*f.zahl(), f.lo, f.hi);
                Radiobuttons(d, i, SInt16(i + f.anzahl - 1), SInt16(i + (w - f.lo)));
                break;
            }
            case Art::Text: ItemTextSetzen(d, i, G_prefstrptr->str[f.slot]); break;
            case Art::Code: Itemrestypesetzen(d, i, OSType(*f.zahl())); break;
            case Art::Farbe: z.felder.push_back(Useritemsetzen(d, i, &Farbfeldzeichnen)); break;
            case Art::Block: Itemtextvonhdlsetzen(d, i, *f.block); break;
            case Art::Tiefe:
            case Art::Tabelle:
                *f.zahl() = std::clamp(*f.zahl(), f.lo, f.hi);
                Popcontrolwertsetzen(d, i, SInt16(*f.zahl()));
                break;
            case Art::Schrift: Popupschriftsetzen(d, SInt16(*f.zahl()), i); break;
            // The popup has two entries for this setting: values up to 1 show the first, larger
            // ones the second. Reading stores 0 or 2.
            case Art::Navigation: Popcontrolwertsetzen(d, i, SInt16(*f.zahl() <= 1 ? 1 : 2)); break;
        }
        if (!gewaehlt && (f.art == Art::Zahl || f.art == Art::Text || f.art == Art::Block)) gewaehlt = i;
    }
    if (z.seite == 1 && z.modus == 0) Groessemenuesetzen(d, Item(32), Item(31));
    if (z.seite == 1 && z.modus != 0) Groessemenuesetzen(d, Item(23), Item(34));
    if (z.seite == 3 && z.modus == 0) {
        // The preset equal to the charset text (the last equal one).
        Str255 text;
        Itemtextholen(d, Item(26), text);
        for (SInt16 k = 1; k <= 13; ++k) {
            Str255 vorgabe;
            PVGetIndString(vorgabe, kZeichensatzliste, k);
            if (!vorgabe.empty() && vorgabe == text) Popcontrolwertsetzen(d, Item(34), k);
        }
    }
    // The action page has no rows in the table; its two popups are filled here and read back by
    // the matching block in CatalogSettingsDialogSeitelesen.
    if (z.seite == 6) {
        Aktionenfuellen(d, Item(1), 69);
        Aktionenfuellen(d, Item(3), 83);
    }
    if (z.seite == 2 && z.modus != 0 && z.formatmenu && z.mf) {
        Str255 titel;
        Stringholen(kFormattitel, titel);
        Popupcontrolindialogeinfuegen(d, Item(11), GetMenuID(z.formatmenu), titel, 100, z.mf->Ziel.Formatwahl,
                                      z.formatpopup);
    }
    (void)p;
    if (gewaehlt) Itemtextselektieren(d, gewaehlt);
    // The counts are computed from the items, so they come last, when the items hold their values.
    Rasterzeigen(d);
}

void Seiteanhaengen(DialogRef d) {
    Katalogdialogzustand& z = *g_katalog;
    // Web page 1 uses list 1700 and image page 2 uses 1749 + 2 = 1751. The action page does not
    // follow the sum and has its own number.
    const SInt16 liste = SInt16(z.seite == 6 ? 1706 : (z.modus != 0 ? 1749 : 1699) + z.seite);
    Handle h = GetResource(FourCC("DITL"), liste);
    if (!h) return;
    AppendDITL(d, h, overlayDITL);
    // Taking the difference of the counts keeps the removal right whatever length the item list
    // has.
    z.seitenitems = SInt16(CountDITL(d) - z.basis);
    z.formatpopup = nullptr;
    Seitefuellen(d);
}

// Stores the shown page in the settings and, when entfernen is set, takes its items off the
// dialog. Saving a file passes false, so the page stays in place and usable.
void CatalogSettingsDialogSeitelesen(DialogRef d, bool entfernen) {
    Katalogdialogzustand& z = *g_katalog;
    for (const Feld& f : Felder()) {
        if (!Passt(f, z.seite, z.modus)) continue;
        const SInt16 i = Item(f.item);
        switch (f.art) {
            // Typed numbers are limited here: 200 columns in a web catalog are stored as 150.
            case Art::Zahl: *f.zahl() = std::clamp(Integerholen(d, i), f.lo, f.hi); break;
            // Only the lower limit of 1 is applied here; the row's full range takes effect the
            // next time the page is filled.
            case Art::Zahlgezeigt: *f.zahl() = std::max<SInt32>(Integerholen(d, i), 1); break;
            case Art::Flag: *f.zahl() = Controlstatusholen(d, i) ? 1 : 0; break;
            case Art::Radio:
                // When no button of the group is on, the old value stays.
                for (SInt16 k = 0; k < f.anzahl; ++k)
                    if (Controlstatusholen(d, SInt16(i + k))) *f.zahl() = f.lo + k;
                break;
            case Art::Text: Itemtextholen(d, i, G_prefstrptr->str[f.slot]); break;
            case Art::Code: {
                OSType c = OSType(*f.zahl());
                Itemrestypelesen(d, i, c);
                *f.zahl() = SInt32(c);
                break;
            }
            case Art::Block: Itemtextinhdlholen(d, i, *f.block); break;
            case Art::Tiefe:
            case Art::Tabelle: *f.zahl() = std::clamp<SInt32>(Popupcontrolwertholen(d, i), f.lo, f.hi); break;
            case Art::Schrift: *f.zahl() = Popupzeichensatzholen(d, i); break;
            case Art::Navigation: *f.zahl() = Popupcontrolwertholen(d, i) <= 1 ? 0 : 2; break;
            // A swatch has nothing to read, because Farbewaehlen stores the colour when it is
            // chosen.
            case Art::Farbe: break;
        }
    }
    Parameterrec& p = Kd_prefs();
    // These limits depend on the page size and so can follow only after all rows are read. A page
    // 100 wide allows thumbnails up to 98, which with the 2 pixels Bildraster adds still fills one
    // column; the lower limit of 16 wins on smaller pages.
    if (z.seite == 1 && z.modus != 0) {
        p.Cataloghtmlthumbwidth = std::clamp(p.Cataloghtmlthumbwidth, 16, std::max<SInt32>(16, p.Catalogwidth - 2));
        p.Cataloghtmlthumbheight = std::clamp(p.Cataloghtmlthumbheight, 16, std::max<SInt32>(16, p.Catalogheight - 8));
    }
    if (z.seite == 6) {
        for (const auto& [item, slot] : {std::pair<SInt16, SInt16>{1, 69}, {3, 83}}) {
            const SInt16 wert = Popupcontrolwertholen(d, Item(item));
            MenuRef menu = Popupmenuhandleholen(d, Item(item));
            Str255 t;
            if (wert >= 2 && menu) GetMenuItemText(menu, MenuItemIndex(wert), t);
            G_prefstrptr->str[slot] = wert >= 2 ? t : Str255();
        }
    }
    // The format popup exists only on this page, so its value has to be fetched before the items
    // are removed.
    if (z.seite == 2 && z.modus != 0 && z.formatpopup && z.mf) z.mf->Ziel.Formatwahl = GetControlValue(z.formatpopup);
    if (entfernen) {
        ShortenDITL(d, DialogItemIndex(z.seitenitems));
        z.seitenitems = 0;
        // The callbacks are released after the items that use them are gone. Clearing the list
        // keeps the next page from releasing them again.
        for (UserItemUPP& u : z.felder) Useritemfreigeben(u);
        z.felder.clear();
        z.formatpopup = nullptr;
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(d);
        // This rectangle is the area where pages are laid. Erasing and invalidating it clears away
        // the old page and has the fixed items in it redrawn.
        Rect bereich{34, 0, 480, 790};
        EraseRect(&bereich);
        InvalWindowRect(GetDialogWindow(d), &bereich);
        SetPort(alt);
    }
}

void Seitewechseln(DialogRef d, SInt16 wert) {
    Katalogdialogzustand& z = *g_katalog;
    Parameterrec& p = Kd_prefs();
    // The stored index names the page on display, so choosing the same entry again would only
    // rebuild it.
    if (wert == p.Catalogtabindex) return;
    // Reading must come before the page number changes, because the rows are chosen by that number
    // and would otherwise be matched to the wrong items.
    CatalogSettingsDialogSeitelesen(d, true);
    p.Catalogtabindex = wert;
    z.seite = Seitenart(z.modus, wert);
    Seiteanhaengen(d);
}

// The creator of an application the user chooses.
bool Programmcreatorholen(OSType& creator) {
    const OSType typ = FourCC("APPL");
    FSSpec app;
    if (!Pv_standardgetfiledialog(&typ, 1, app)) return false;
    FInfo info{};
    // A creator of 0 counts as none, and the search goes on in the package.
    if (FSpGetFInfo(&app, &info) == noErr && info.fdCreator != 0) {
        creator = info.fdCreator;
        return true;
    }
    // An application package: the creator follows the package type in Contents/PkgInfo.
    std::string pfad;
    if (pv::files::SpecToPath(app, pfad) != noErr) return false;
    std::ifstream paket(pfad + "/Contents/PkgInfo", std::ios::binary);
    char daten[8];
    if (!paket.read(daten, sizeof daten)) return false;
    // The first creator byte is the highest: a file that begins with APPLttxt yields 'ttxt'. The
    // casts to UInt8 keep bytes above 127 from being extended with sign bits.
    creator = (OSType(UInt8(daten[4])) << 24) | (OSType(UInt8(daten[5])) << 16) | (OSType(UInt8(daten[6])) << 8) |
              OSType(UInt8(daten[7]));
    return true;
}

void Farbewaehlen(DialogRef d, SInt16 item, const Feld& f) {
    RGBColor neu = *f.farbe();
    // Cancelling the picker leaves the setting alone. An accepted colour is stored at once and
    // does not wait for the OK button.
    if (!GetColor(Point{-1, -1}, Str255(), f.farbe(), &neu)) return;
    *f.farbe() = neu;
    Farbfeldmitrahmen(d, item, neu);
}

// Handles a click on a page item. Items in the table are served by their kind; the items checked
// after the loop are buttons and popups that have no row of their own.
void Katalogitemklick(DialogRef d, SInt16 item) {
    Katalogdialogzustand& z = *g_katalog;
    const SInt16 k = SInt16(item - z.basis);
    for (const Feld& f : Felder()) {
        if (!Passt(f, z.seite, z.modus)) continue;
        if (f.art == Art::Flag && f.item == k) return Checkbox(d, item);
        // A row names just the first button, so the whole range is tested. In the group of 3 at
        // item 8, a click on item 10 turns that one on and the others off.
        if (f.art == Art::Radio && k >= f.item && k < f.item + f.anzahl)
            return Radiobuttons(d, Item(f.item), SInt16(Item(f.item) + f.anzahl - 1), item);
        if (f.art == Art::Farbe && f.item == k) return Farbewaehlen(d, item, f);
    }
    if (z.seite == 1 && z.modus == 0 && k == 32) return Popupmenuewertsetzen(d, item, Item(31));
    if (z.seite == 1 && z.modus != 0 && k == 23) return Popupmenuewertsetzen(d, item, Item(34));
    if (z.seite == 1 && z.modus == 0 && k == 53) {
        FSSpec datei;
        AliasHandle neu = nullptr;
        if (Pv_standardgetfiledialog(nullptr, -1, datei) && Newaliasfuerfile(datei, neu) == noErr && neu) {
            // The old alias is given up only once a new one exists, so a cancelled or failed
            // choice keeps the previous background image. The folder record owns the handle.
            if (G_folderptr->Backgroundimagealias) DisposeHandle(reinterpret_cast<Handle>(G_folderptr->Backgroundimagealias));
            G_folderptr->Backgroundimagealias = neu;
        }
        return;
    }
    if (z.seite == 2 && ((z.modus == 0 && k == 3) || (z.modus != 0 && k == 8))) {
        OSType creator = 0;
        if (Programmcreatorholen(creator)) {
            // The code field directly follows the button in both modes: 3 and 4 for web, 8 and 9
            // for image catalogs. The field is only filled here; the setting changes when the page
            // is read.
            Itemrestypesetzen(d, SInt16(item + 1), creator);
            Itemtextselektieren(d, SInt16(item + 1));
        }
        return;
    }
    if (z.seite == 2 && z.modus == 0 && (k == 6 || k == 11)) {
        Optionendialog(nullptr, k == 6 ? kJpegcode : kPngcode, false, false);
        return;
    }
    // The popup only copies a preset into the text field. That field is what gets stored, so a
    // charset can also be typed freely.
    if (z.seite == 3 && z.modus == 0 && k == 34) {
        Str255 vorgabe;
        PVGetIndString(vorgabe, kZeichensatzliste, Popupcontrolwertholen(d, item));
        ItemTextSetzen(d, Item(26), vorgabe);
        Itemtextselektieren(d, Item(26));
    }
}

Boolean Katalogdialogfilter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    Katalogdialogzustand* z = g_katalog;
    if (!z) return false;
    Boolean erledigt = false;
    if (e->what == keyDown || e->what == autoKey) {
        const unsigned char c = static_cast<unsigned char>(e->message & charCodeMask);
        const SInt16 taste = Keycodewert(e->message);
        // The Enter key, known by key code or character, acts as OK. Return is kept apart because
        // the page texts can have several lines.
        if (taste == 76 || c == 3) {
            *item = kOk;
            erledigt = true;
        } else if (taste == 36 || c == 13) {
            // Return types a line break into the focused field.
            if (TEHandle te = GetDialogTextEditHandle(d)) TEKey(13, te);
            *item = 0;
            // With item 0 the event counts as handled but matches no branch of the dialog loop, so
            // nothing else happens.
            erledigt = true;
        } else if (Canceltaste(c, e->modifiers)) {
            *item = kAbbrechen;
            erledigt = true;
        }
    }
    // The filter sees an event before the dialog acts on it, so a character just typed shows in
    // the counts with the next event.
    Rasterzeigen(d);
    return erledigt;
}

// Colour repair: no link or text colour equal to the background.
void Farbenreparieren() {
    Parameterrec& p = Kd_prefs();
    auto gleich = [](const RGBColor& a, const RGBColor& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    const RGBColor gruen{0, 0xFFFF, 0}, blau{0, 0, 0xFFFF}, schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
    auto links = [&] {
        if (gleich(p.Catalogbackgroundcolor, p.Cataloghtmlalinkcolor)) p.Cataloghtmlalinkcolor = gruen;
        if (gleich(p.Catalogbackgroundcolor, p.Cataloghtmlvlinkcolor)) p.Cataloghtmlvlinkcolor = blau;
    };
    // The order matters. A text equal to the background turns black; if the two are still equal
    // the background was black too and turns white. That can make a white link colour vanish,
    // which is why the links are checked a second time at the end.
    links();
    if (gleich(p.Catalogbackgroundcolor, p.Catalogtextcolor)) p.Catalogtextcolor = schwarz;
    if (gleich(p.Catalogbackgroundcolor, p.Catalogtextcolor)) p.Catalogbackgroundcolor = weiss;
    links();
}

}  // namespace

namespace pv::catalog {
// The colour repair the dialog makes when it closes (for the tests).
void Katalogfarbenreparieren() { Farbenreparieren(); }
}  // namespace pv::catalog

// Runs the dialog until OK or Cancel and tells which it was. The batch record may be null; the
// format popup and the file extension are then left alone.
bool Katalogparameter(Mfrec* mf, SInt32 modus, MenuRef formatmenu) {
    if (!G_origingParameterPtr) return false;
    Parameterrec& p = Kd_prefs();
    Katalogdialogzustand z;
    z.mf = mf;
    z.modus = modus;
    z.formatmenu = formatmenu;
    DialogRef d = Modalzeichnennoshow(kKatalogdialog, g_katalogdialogposition);
    if (!d) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return false;
    }
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(mf));
    // Must be counted before the first page is appended, since all page item numbers build on it.
    z.basis = SInt16(CountDITL(d));
    if (modus != 0) {
        if (ControlRef c = DialogControlHandleHolen(d, kSeitenpopup)) SetControlMaximum(c, 2);
        // Both kinds of catalog share the stored page index, so one left at 5 by a web catalog is
        // brought down to 2 here.
        if (p.Catalogtabindex > 2) p.Catalogtabindex = 2;
        if (mf) Endungfuerformataendern(G_prefstrptr->str[58], mf->Ziel.Formatwahl);
    }
    if (p.Catalogtabindex < 1 || p.Catalogtabindex > (modus != 0 ? 2 : 6)) p.Catalogtabindex = 1;
    z.seite = Seitenart(modus, p.Catalogtabindex);
    Popcontrolwertsetzen(d, kSeitenpopup, SInt16(p.Catalogtabindex));
    // Has to be set before the first page is built, because the helpers reach the state through
    // this pointer.
    g_katalog = &z;
    Seiteanhaengen(d);
    // The window is shown only after the page is filled, so it appears complete.
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    for (;;) {
        Modalwartenauftaste(d, item, &Katalogdialogfilter, true, true);
        if (item == kOk || item == kAbbrechen) break;
        if (item == kSeitenpopup) {
            Seitewechseln(d, Popupcontrolwertholen(d, kSeitenpopup));
        } else if (item == kLaden) {
            Katalogeinstellungenladen(mf, d);
            // The items are not read first, so values typed on the shown page but not yet stored
            // are replaced by the settings now in force.
            Seitefuellen(d);
        } else if (item == kSichern) {
            // The shown page is stored first, so that the file also gets the values just typed.
            CatalogSettingsDialogSeitelesen(d, false);
            Katalogeinstellungensichern(mf, d);
        } else if (item > z.basis) {
            Katalogitemklick(d, item);
        }
        Rasterzeigen(d);
    }
    // Cancel skips reading the shown page, but pages left earlier were already stored when the
    // page changed. The callbacks, which reading with removal would release, are then released
    // separately.
    if (item == kOk) CatalogSettingsDialogSeitelesen(d, true);
    else {
        for (UserItemUPP& u : z.felder) Useritemfreigeben(u);
        z.felder.clear();
    }
    // The state is a local variable, so the pointer is cleared before it goes out of scope. A
    // swatch drawn while the dialog closes then finds no row and paints nothing.
    g_katalog = nullptr;
    ModalLoeschen(d, g_katalogdialogposition);
    // The repair runs after Cancel as well, because chosen colours are already stored by then.
    Farbenreparieren();
    return item == kOk;
}
