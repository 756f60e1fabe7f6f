// The rename dialog (see RenameDialog.h).
#include "batch/RenameDialog.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/RenamePattern.h"
#include "batch/RenameSettings.h"
#include "bridges/PrvControls.h"
#include "bridges/PrvFiles.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/InternalFonts.h"
#include "foundation/ModalDialogs.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SupportFolders.h"

namespace {

// Runs a modal dialog in which rename settings are edited page by page beside a preview of old and
// new names. A table ties the controls of a page to settings fields or strings; Renamesetzen walks
// it to fill the controls and Renameauslesen walks it the other way. The main loop and the event
// filter read the page back and redraw the preview, whose rows come from running the rename itself
// over the caller's list. One shared state exists while the dialog is open, and a page must be
// read back before its items are removed.
constexpr SInt16 kRenamedialog = 192, kRenamenamendialog = 443, kRenameseiten = 1899;
constexpr SInt16 kRenameloeschfrage = 31190;   // alert: delete the pattern ^0?
constexpr SInt16 kRenamepositionslot = 221;
// The main loop takes numbers above kRenameleeren as items of the appended page, so a fixed item
// with its own branch must stay at or below it.
constexpr SInt16 kRenameok = 1, kRenameabbrechen = 2, kRenamemuster = 3, kRenamesichern = 4, kRenamevorschau = 5,
                 kRenameseitenpopup = 7, kRenameversteckt = 9, kRenameleeren = 10;
// Eight rows of 12 start 1 below the top edge, so the last one ends 97 below it. The row count is
// also the page step of the scroll bar and is subtracted from the entry count for its maximum.
constexpr SInt16 kRenamezeilen = 8, kRenamezeilenhoehe = 12, kRenamebalken = 15;
constexpr SInt16 kRenameletzteseite = 8;

// Dereferences without a check: callers test G_origingParameterPtr first or run only while the
// dialog is open, which Renameparameter refuses without that pointer.
Parameterrec& RenameP() { return *G_origingParameterPtr; }

enum class Renameart { box, radio, zahl, text };

// One setting shown on a page: its item (relative to the item base), its
// control and its field or string.
struct Renameitem {
    // Item 1 of a page is dialog item Itembasis + 1, so the numbers here do not depend on how many
    // items the dialog itself has.
    SInt16 seite, item;
    Renameart art;
    // A pointer to member lets one entry serve both directions, filling the control and reading it
    // back. Text entries hold nullptr here, so art must be tested before this is followed.
    SInt32 Parameterrec::*feld;
    SInt16 text;      // string number of text items
    SInt16 wert;      // radio: the value the button stands for; text: 1 selected on showing
    // First and last item of the group, relative like item; Renameseitenklick adds Itembasis to
    // both.
    SInt16 erster, letzter;  // radio group
};

constexpr Renameitem B(SInt16 s, SInt16 i, SInt32 Parameterrec::*f) { return {s, i, Renameart::box, f, 0, 0, 0, 0}; }
constexpr Renameitem R(SInt16 s, SInt16 i, SInt32 Parameterrec::*f, SInt16 w, SInt16 a, SInt16 e) {
    return {s, i, Renameart::radio, f, 0, w, a, e};
}
// sel lands in wert, which for a number means the same as for a text: nonzero selects the field
// when the page is shown.
constexpr Renameitem N(SInt16 s, SInt16 i, SInt32 Parameterrec::*f, SInt16 sel = 0) { return {s, i, Renameart::zahl, f, 0, sel, 0, 0}; }
constexpr Renameitem X(SInt16 s, SInt16 i, SInt16 n, SInt16 sel = 0) { return {s, i, Renameart::text, nullptr, n, sel, 0, 0}; }

using P_ = Parameterrec;
// Radio buttons of one group share a field and differ in wert: items 7, 8 and 9 of page 1 stand
// for 0, 1 and 2 in Renamewhere. An entry must match the item's place in the page's DITL, since
// filling, reading back and clicks go by that number. The colour rows of page 8 are handled apart
// from the table, by Labelfarbenzeichnen and Renameseitenklick.
constexpr Renameitem kRenameitems[] = {
    // Page 1: numbering.
    B(1, 1, &P_::Renamechangeindex), B(1, 2, &P_::Renameaddindex), B(1, 3, &P_::Renameremoveexistingindex),
    N(1, 5, &P_::Renameindexoffset, 1), B(1, 6, &P_::Renamesubtractindex), R(1, 7, &P_::Renamewhere, 0, 7, 9),
    R(1, 8, &P_::Renamewhere, 1, 7, 9), R(1, 9, &P_::Renamewhere, 2, 7, 9), N(1, 11, &P_::Renamedigits),
    B(1, 12, &P_::Renameseparator), N(1, 14, &P_::Renamestep), X(1, 15, 44),
    R(1, 16, &P_::Renameremoveindexwhere, 0, 16, 17), R(1, 17, &P_::Renameremoveindexwhere, 1, 16, 17),
    B(1, 18, &P_::Renameresetindex), B(1, 19, &P_::Renameresetindexontimechange),
    B(1, 20, &P_::Renameremovemoredigits), B(1, 21, &P_::Renameresetonfolderchange),
    B(1, 22, &P_::Renameuseglobalindex), N(1, 23, &P_::Renameglobalindex),
    // Page 2: name texts.
    B(2, 1, &P_::Renamechangename), X(2, 2, 16), B(2, 3, &P_::Renameaddbeforename), X(2, 4, 50),
    B(2, 5, &P_::Renameaddaftername), X(2, 6, 51), B(2, 7, &P_::Renamereplace), X(2, 9, 56), X(2, 11, 57),
    B(2, 12, &P_::Renamemakefirstuppercase), B(2, 13, &P_::Renamewordcase),
    // Page 3: date or text.
    B(3, 1, &P_::Renameadddate), R(3, 2, &P_::Renamedatekind, 0, 2, 4), R(3, 3, &P_::Renamedatekind, 1, 2, 4),
    R(3, 4, &P_::Renamedatekind, 2, 2, 4), B(3, 5, &P_::Renameaddspace), X(3, 6, 18, 1), X(3, 8, 25),
    R(3, 10, &P_::Renamedatewhere, 0, 10, 12), R(3, 11, &P_::Renamedatewhere, 1, 10, 12),
    R(3, 12, &P_::Renamedatewhere, 2, 10, 12),
    // Page 4: characters and case.
    B(4, 1, &P_::Renamemakeunixcompatible), B(4, 2, &P_::Renameclassiccompatible),
    B(4, 3, &P_::Renamewindowscompatible), B(4, 4, &P_::Renameuppercase), B(4, 5, &P_::Renamelowercase),
    B(4, 6, &P_::Renameunixupperandlower), B(4, 7, &P_::Renametitlecase), B(4, 8, &P_::Renamesentencecase),
    // Page 5: removing.
    B(5, 1, &P_::Renameremovestring), X(5, 2, 38), B(5, 3, &P_::Renameremovecharrangebegin),
    N(5, 4, &P_::Renameremovecharrangebegin1), N(5, 6, &P_::Renameremovecharrangebegin2),
    B(5, 7, &P_::Renameremovecharrangeend), N(5, 8, &P_::Renameremovecharrangeend1),
    N(5, 10, &P_::Renameremovecharrangeend2),
    // Page 6: extension.
    B(6, 1, &P_::Renamechangeextension), R(6, 2, &P_::Renamechangeextensionkind, 0, 2, 3),
    R(6, 3, &P_::Renamechangeextensionkind, 1, 2, 3), X(6, 4, 17, 1),
    // Page 7: further.
    B(7, 1, &P_::Renameaddtimecode), B(7, 3, &P_::Renameaddexif), X(7, 4, 63, 1),
    R(7, 6, &P_::Renamefilesfolders, 0, 6, 8), R(7, 7, &P_::Renamefilesfolders, 1, 6, 8),
    R(7, 8, &P_::Renamefilesfolders, 2, 6, 8),
    // Page 8: labels by extension.
    B(8, 1, &P_::Renamelabelbyextension), X(8, 3, 90, 1), X(8, 6, 91), X(8, 9, 92), X(8, 12, 93), X(8, 15, 94),
    X(8, 18, 95), B(8, 20, &P_::Renamelabelcasesensitive),
};

// The switches of which one must be on for OK; the clear button turns them off.
constexpr SInt32 Parameterrec::*kRenameschalter[] = {
    &P_::Renameaddindex, &P_::Renamechangeindex, &P_::Renamechangename, &P_::Renameaddbeforename,
    &P_::Renameaddaftername, &P_::Renameadddate, &P_::Renamemakeunixcompatible, &P_::Renameunixupperandlower,
    &P_::Renameclassiccompatible, &P_::Renamewindowscompatible, &P_::Renameuppercase, &P_::Renamemakefirstuppercase,
    &P_::Renamelowercase, &P_::Renamewordcase, &P_::Renameremovestring, &P_::Renameremovecharrangebegin,
    &P_::Renameremovecharrangeend, &P_::Renameaddtimecode, &P_::Renamereplace, &P_::Renamechangeextension,
    &P_::Renameaddexif, &P_::Renametitlecase, &P_::Renamesentencecase,
};

// Drawing and clicking both get the index as (relative item - 4) / 3, so relative item 10 gives
// row 2.
SInt32 Parameterrec::*const kRenamelabelarten[6] = {&P_::Renamelabelkind1, &P_::Renamelabelkind2, &P_::Renamelabelkind3,
                                                   &P_::Renamelabelkind4, &P_::Renamelabelkind5, &P_::Renamelabelkind6};

// The dialog that is open (one at a time).
struct Renamezustand {
    DialogRef dialog = nullptr;
    Renamelisterec* liste = nullptr;
    // 0 means no request. The main loop resets it after use, because it takes precedence over the
    // popup's own value.
    SInt16 neueseite = 0;       // a page asked for by a key
    // Procs of the six colour rows, filled only on page 8 and released when that page goes or the
    // dialog ends.
    std::vector<UserItemUPP> labelprocs;
};
// Points at a local of Renameparameter and is null while no dialog runs; Renameparameter tests it
// to keep a second dialog from opening inside the first.
Renamezustand* g_renamezustand = nullptr;

// Gives null for a dialog other than the open one, which turns drawing and reading back into
// no-ops there.
Renamelisterec* Renameliste(DialogRef d) {
    return g_renamezustand && g_renamezustand->dialog == d ? g_renamezustand->liste : nullptr;
}

// Clamping lets a stored page number outside 1 to 8 still lead to an existing page.
SInt16 Renameseite() { return SInt16(std::clamp<SInt32>(RenameP().Renametabindex, 1, kRenameletzteseite)); }

// Draws at once instead of waiting for an update event, so the port buffer has to be flushed for
// the change to reach the screen. The previous port is put back for the caller.
void Renameneuzeichnen(DialogRef d) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    Renamevorschauzeichnen(d, kRenamevorschau);
    QDFlushPortBuffer(GetDialogPort(d), nullptr);
    SetPort(alt);
}

// The pattern files of the user's "Rename" folder, sorted.
std::vector<Str255> Renamemusterdateien() {
    std::vector<Str255> namen;
    FSSpec ordner;
    // An empty list is a normal result: the popup then holds just its three fixed items.
    if (!Supportordnerda(kSupportUserDomain, ordner, kSupportRename, true)) return namen;
    std::string pfad;
    if (pv::files::DirIDToPath(ordner.parID, pfad) != noErr) return namen;
    std::error_code fehler;
    // With the error code overload a folder that cannot be opened gives an empty loop rather than
    // an exception.
    for (const auto& e : std::filesystem::directory_iterator(pfad, fehler)) {
        const std::string n = e.path().filename().string();
        if (n.empty() || n[0] == '.' || e.is_symlink(fehler) || !e.is_regular_file(fehler)) continue;
        bool verlustfrei = true;
        const std::string roman = pv::text::Utf8ToMacRoman(n, '?', &verlustfrei);
        // Names that lose characters in Mac Roman are left out, as the "?" put in their place
        // would name another file. An FSSpec name holds at most 63 bytes, which sets the length
        // limit.
        if (!verlustfrei || roman.size() > 63) continue;
        FSSpec datei;
        FInfo info;
        if (FSMakeFSSpec(ordner.vRefNum, ordner.parID, Str255(roman), &datei) != noErr) continue;
        if (FSpGetFInfo(&datei, &info) != noErr || info.fdType != kRenamedateityp) continue;
        namen.emplace_back(roman);
    }
    std::sort(namen.begin(), namen.end(), [](const Str255& a, const Str255& b) {
        return RelString(a, b, false, false) < 0;
    });
    return namen;
}

// Refills the pattern popup: the files first, then the three fixed items;
// selects the file named `wahl` (none when empty).
void Renamemusterlisteaufbauen(DialogRef d, const Str255& wahl) {
    MenuRef menue = Popupmenuhandleholen(d, kRenamemuster);
    ControlRef c = DialogControlHandleHolen(d, kRenamemuster);
    if (!menue || !c) return;
    const SInt16 vorher = SInt16(CountMenuItems(menue));
    // The last three items are fixed and stay. With two files in the menu the count is 5, so items
    // 1 and 2 go.
    if (vorher > 3) DeleteMenuItems(menue, 1, ItemCount(vorher - 3));
    const std::vector<Str255> namen = Renamemusterdateien();
    SInt16 gewaehlt = 0;
    for (std::size_t i = 0; i < namen.size(); ++i) {
        // A blank goes in first and the name is set afterwards, because inserting interprets
        // characters such as "(" or "/" as menu markup while SetMenuItemText takes them literally.
        InsertMenuItemText(menue, Str255(" "), MenuItemIndex(i));
        SetMenuItemText(menue, MenuItemIndex(i + 1), namen[i]);
        if (wahl.length() > 0 && EqualString(namen[i], wahl, false, false)) gewaehlt = SInt16(i + 1);
    }
    const SInt16 anzahl = SInt16(CountMenuItems(menue));
    SetControlMaximum(c, anzahl);
    // Without a match the first fixed item is chosen: with two files there are 5 items and the
    // value becomes 3.
    SetControlValue(c, gewaehlt ? gewaehlt : SInt16(anzahl - 2));
    Invalitem(d, kRenamemuster);
}

// Dialog 443: the name of a new pattern. False on Cancel.
bool Renamenamenfragen(Str255& name) {
    SInt32 position = 0;
    DialogRef d = ModalZeichnen(kRenamenamendialog, position);
    if (!d) return false;
    SInt16 item = 0;
    Controlflagsetzen(d, 1, false);
    do {
        Modalwartenauftaste(d, item, Rahmenfilter, true, true);
        Itemtextholen(d, 3, name);
        Controlflagsetzen(d, 1, name.length() > 0);
        // OK with an empty name is turned into no item, so the loop goes on and true comes back
        // only with a name.
        if (item == 1 && name.length() == 0) item = 0;
    } while (item != 1 && item != 2);
    ModalLoeschen(d, position);
    return item == 1;
}

void Renameseitewechseln(DialogRef d, SInt16 neu) {
    neu = SInt16(std::clamp<SInt16>(neu, 1, kRenameletzteseite));
    // Needed when the change came from a key, as the popup still shows the old page then.
    Popcontrolwertsetzen(d, kRenameseitenpopup, neu);
    if (neu == RenameP().Renametabindex) return;
    bool geaendert = false;
    // Must come before the new number is stored: Renameauslesen picks its table entries by
    // Renametabindex and would otherwise read the old page's controls as those of the new one. The
    // change flag is dropped, since the main loop redraws the preview after a page change in any
    // case.
    Renameauslesen(d, true, geaendert);
    RenameP().Renametabindex = neu;
    Renamesetzen(d, true);
}

// Moves the preview by schritte rows between 0 and the bar's maximum. A step of 0 just takes over
// the bar's present value, which is how a dragged thumb reaches Ersteszeile.
void Renamescrollen(SInt32 schritte) {
    if (!g_renamezustand || !g_renamezustand->liste || !g_renamezustand->liste->Scrollbalken) return;
    Renamelisterec& l = *g_renamezustand->liste;
    ControlRef c = l.Scrollbalken;
    const SInt32 wert = std::clamp<SInt32>(GetControl32BitValue(c) + schritte, 0, GetControl32BitMaximum(c));
    SetControl32BitValue(c, wert);
    l.Ersteszeile = wert;
    Renameneuzeichnen(g_renamezustand->dialog);
}

// TrackControl calls this repeatedly while the mouse is held, so the list scrolls during the
// press. Parts other than the arrows and page areas, such as the thumb, pass 0.
void Renamescrollaktion(ControlRef, ControlPartCode teil) {
    switch (teil) {
        case kControlUpButtonPart: Renamescrollen(-1); break;
        case kControlDownButtonPart: Renamescrollen(1); break;
        case kControlPageUpPart: Renamescrollen(-kRenamezeilen); break;
        case kControlPageDownPart: Renamescrollen(kRenamezeilen); break;
        default: Renamescrollen(0); break;
    }
}

OSStatus Renamemausrad(EventHandlerCallRef, EventRef event, void*) {
    if (!g_renamezustand) return eventNotHandledErr;
    SInt32 delta = 0;
    Point ort{};
    if (!Mausradimdialog(event, g_renamezustand->dialog, delta, ort)) return eventNotHandledErr;
    const Rect r = Itemrechteck(g_renamezustand->dialog, kRenamevorschau);
    // A positive delta scrolls towards the start of the list, hence the sign change. The event
    // counts as handled even when the pointer is outside the preview.
    if (PtInRect(ort, &r)) Renamescrollen(-delta);
    return noErr;
}

}  // namespace

namespace pv::batch {

// Only the switches count; options such as Renameseparator or Renamedigits change no name by
// themselves and so do not enable OK.
bool Renameetwasan() {
    if (!G_origingParameterPtr) return false;
    return std::any_of(std::begin(kRenameschalter), std::end(kRenameschalter),
                       [](SInt32 Parameterrec::*f) { return RenameP().*f != 0; });
}

// Numbers, texts and positions keep their values, so switching a step on again brings back its old
// options.
void Renamealleaus() {
    if (!G_origingParameterPtr) return;
    for (SInt32 Parameterrec::*f : kRenameschalter) RenameP().*f = 0;
}

std::vector<Renamezeile> Renamevorschauzeilen(const Renamelisterec& liste, SInt32 erste, SInt32 anzahl) {
    std::vector<Renamezeile> zeilen;
    if (!G_origingParameterPtr) return zeilen;
    Renamelauf lauf;
    SInt32 i = 0;
    // The walk starts at the head even when erste is far down, because the number given to a row
    // can depend on the entries before it. With erste 20 and anzahl 8, entries 0 to 27 are
    // computed and the last eight are kept.
    for (const Renamelisteeintrag* e = liste.Kopf; e && i < erste + anzahl; e = e->Naechster, ++i) {
        const SInt32 art = RenameP().Renamefilesfolders;
        // 1 means files only and 2 means folders only. A left-out entry skips the renaming call,
        // so it uses up no number, and its row repeats the old name.
        const bool aus = (art == 1 && e->Ordner) || (art == 2 && !e->Ordner);
        Renamezeile z;
        z.alt = e->Name;
        z.ausgelassen = aus;
        z.neu = e->Name;
        if (!aus) Dodokumentumbenennen(e->Name, e->Datum, z.neu, &e->Spec, lauf);
        if (i >= erste) zeilen.push_back(z);
    }
    return zeilen;
}

}  // namespace pv::batch

void Renamelisteanhaengen(Renamelisterec& liste, const Str255& name, SInt32 datum, const FSSpec& spec, bool ordner) {
    auto* e = new Renamelisteeintrag;
    e->Name = name;
    e->Datum = datum;
    e->Spec = spec;
    e->Ordner = ordner ? 1 : 0;
    // ende points at the link to fill, at first Kopf itself, so an empty list needs no case of its
    // own. Each append walks the whole list.
    Renamelisteeintrag** ende = &liste.Kopf;
    while (*ende) ende = &(*ende)->Naechster;
    *ende = e;
    ++liste.Anzahl;
}

void Renamelistefreigeben(Renamelisterec& liste) {
    for (Renamelisteeintrag* e = liste.Kopf; e;) {
        // Read before the delete, as the link lies in the entry being freed.
        Renamelisteeintrag* n = e->Naechster;
        delete e;
        e = n;
    }
    liste.Kopf = nullptr;
}

void Renamesetzen(DialogRef d, bool anhaengen) {
    Renamelisterec* l = Renameliste(d);
    if (!d || !G_origingParameterPtr || !G_prefstrptr) return;
    const SInt16 seite = Renameseite();
    if (anhaengen && l) {
        // Counted before the append, so it is the number of the last item in front of the page.
        l->Itembasis = CountDITL(d);
        // Page 1 is resource 1900 and page 8 is 1907. If the resource is missing nothing is
        // appended, Angehaengt becomes 0 and reading back skips the page.
        if (Handle h = GetResource(FourCC("DITL"), SInt16(kRenameseiten + seite))) AppendDITL(d, h, overlayDITL);
        l->Angehaengt = CountDITL(d) - l->Itembasis;
        if (g_renamezustand) {
            // Procs of an earlier page are given back before the list is filled anew; otherwise
            // their pointers would be lost.
            for (UserItemUPP& u : g_renamezustand->labelprocs) Useritemfreigeben(u);
            g_renamezustand->labelprocs.clear();
            if (seite == 8)
                for (SInt16 r = 0; r < 6; ++r)
                    g_renamezustand->labelprocs.push_back(
                        Useritemsetzen(d, SInt16(l->Itembasis + 4 + 3 * r), Labelfarbenzeichnen));
        }
    }
    const SInt16 basis = SInt16(l ? l->Itembasis : CountDITL(d));
    const Parameterrec& p = RenameP();
    SInt16 markieren = 0;
    for (const Renameitem& it : kRenameitems) {
        if (it.seite != seite) continue;
        const SInt16 item = SInt16(basis + it.item);
        switch (it.art) {
            case Renameart::box: Controlstatussetzen(d, item, p.*it.feld != 0); break;
            case Renameart::radio: Controlstatussetzen(d, item, p.*it.feld == it.wert); break;
            case Renameart::zahl:
                Integersetzen(d, item, p.*it.feld);
                if (it.wert) markieren = item;
                break;
            case Renameart::text:
                Itemtextutf8setzenausstring(d, item, G_prefstrptr->str[it.text]);
                if (it.wert) markieren = item;
                break;
        }
    }
    if (markieren) Itemtextselektieren(d, markieren);
    if (l) Invalitem(d, kRenamevorschau);
}

void Renameauslesen(DialogRef d, bool entfernen, bool& geaendert) {
    Renamelisterec* l = Renameliste(d);
    if (!d || !l || !G_origingParameterPtr || !G_prefstrptr) return;
    const SInt16 seite = Renameseite();
    const SInt16 basis = SInt16(l->Itembasis);
    Parameterrec& p = RenameP();
    // Sets the flag but does not clear it, so the caller passes in false and can gather changes
    // over several calls.
    auto setzen = [&](SInt32& feld, SInt32 wert) {
        if (feld != wert) geaendert = true;
        feld = wert;
    };
    for (const Renameitem& it : kRenameitems) {
        // Entries beyond the items really appended are skipped; once a page is removed Angehaengt
        // is 0 and no setting is touched.
        if (it.seite != seite || it.item > l->Angehaengt) continue;
        const SInt16 item = SInt16(basis + it.item);
        switch (it.art) {
            case Renameart::box: setzen(p.*it.feld, Controlstatusholen(d, item) ? 1 : 0); break;
            case Renameart::radio:
                // Only the button that is on writes its value; if none is on, the field stays as
                // it is.
                if (Controlstatusholen(d, item)) setzen(p.*it.feld, it.wert);
                break;
            case Renameart::zahl: {
                SInt32 wert = Integerholen(d, item);
                // Keeps the step at 1 or more, so that counting moves forward: a typed 0 is stored
                // as 1.
                if (it.feld == &P_::Renamestep) wert = std::clamp<SInt32>(wert, 1, 100000);
                setzen(p.*it.feld, wert);
                break;
            }
            case Renameart::text: {
                Str255 t;
                Itemtextutf8holeninstring(d, item, t);
                if (!(t == G_prefstrptr->str[it.text])) geaendert = true;
                G_prefstrptr->str[it.text] = t;
                break;
            }
        }
    }
    if (entfernen) {
        if (g_renamezustand) {
            for (UserItemUPP& u : g_renamezustand->labelprocs) Useritemfreigeben(u);
            g_renamezustand->labelprocs.clear();
        }
        ShortenDITL(d, DialogItemIndex(l->Angehaengt));
        l->Angehaengt = 0;
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(d);
        Rect ganz{};
        GetPortBounds(GetDialogPort(d), &ganz);
        // The whole window is erased and marked invalid, so leftovers of the removed page do not
        // show through the next one and the fixed items are drawn again by the next update.
        EraseRect(&ganz);
        InvalWindowRect(GetDialogWindow(d), &ganz);
        SetPort(alt);
    }
}

// Serves both as the proc of the preview item and as a direct call from Renameneuzeichnen, and
// relies on the dialog's port being current.
void Renamevorschauzeichnen(DialogRef d, DialogItemIndex item) {
    Renamelisterec* l = Renameliste(d);
    if (!l) return;
    Rect r = Itemrechteck(d, item);
    Rect rahmen = r;
    InsetRect(&rahmen, -1, -1);
    const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF}, rot{0xFFFF, 0, 0};
    RGBForeColor(&weiss);
    PaintRect(&r);
    RGBForeColor(&schwarz);
    FrameRect(&rahmen);
    if (l->Scrollbalken) Draw1Control(l->Scrollbalken);
    Genevasetzen();
    TextSize(9);
    // The middle of the area left of the scroll bar. For an item from 0 to 415 it is (415 - 15) /
    // 2 = 200, which gives old names 1 to 159 and new names 160 to 399.
    const SInt16 mitte = SInt16((r.left + r.right - kRenamebalken) / 2);
    const auto zeilen = pv::batch::Renamevorschauzeilen(*l, l->Ersteszeile, kRenamezeilen);
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        const SInt16 oben = SInt16(r.top + 1 + kRenamezeilenhoehe * SInt16(i));
        const Rect links{oben, SInt16(r.left + 1), SInt16(oben + kRenamezeilenhoehe), SInt16(mitte - 41)};
        const Rect rechts{oben, SInt16(mitte - 40), SInt16(oben + kRenamezeilenhoehe),
                          SInt16(r.right - kRenamebalken - 1)};
        RGBForeColor(&schwarz);
        PrvDrawUTF8StringTruncated(zeilen[i].alt, &links, 0);
        // Entries that take part are drawn red even when the new name equals the old one; left-out
        // ones stay black.
        if (!zeilen[i].ausgelassen) RGBForeColor(&rot);
        Str255 neu("-> ");
        neu.append(zeilen[i].neu);
        PrvDrawUTF8StringTruncated(neu, &rechts, 0);
    }
    // Colour, size and font are put back, since the dialog's other items are drawn in the same
    // port.
    RGBForeColor(&schwarz);
    TextSize(12);
    Systemfontsetzen();
}

void Labelfarbenzeichnen(DialogRef d, DialogItemIndex item) {
    Renamelisterec* l = Renameliste(d);
    if (!l || !G_origingParameterPtr) return;
    // The inverse of the item numbers used in Renamesetzen: with Itembasis 10, item 20 gives (20 -
    // 10 - 4) / 3 = 2, the third row.
    const SInt32 zeile = (SInt32(item) - l->Itembasis - 4) / 3;
    if (zeile < 0 || zeile > 5) return;
    const SInt32 wahl = RenameP().*kRenamelabelarten[zeile];
    const Rect r = Itemrechteck(d, item);
    const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
    for (SInt16 i = 0; i < 8; ++i) {
        // Squares are 13 wide at a spacing of 18; Renameseitenklick divides by the same 18 to find
        // the one clicked.
        Rect q{r.top, SInt16(r.left + 18 * i), SInt16(r.top + 13), SInt16(r.left + 18 * i + 13)};
        RGBColor farbe = weiss;
        Str255 name;
        if (i > 0) PrvGetLabelColor(i, &farbe, name);
        RGBForeColor(&farbe);
        PaintRect(&q);
        RGBForeColor(&schwarz);
        PenSize(i == wahl ? 2 : 1, i == wahl ? 2 : 1);
        FrameRect(&q);
        PenSize(1, 1);
    }
}

void Renameseitenklick(DialogRef d, SInt16 item) {
    Renamelisterec* l = Renameliste(d);
    if (!l) return;
    const SInt16 seite = Renameseite();
    const SInt16 relativ = SInt16(item - l->Itembasis);
    if (seite == 8 && (relativ == 4 || relativ == 7 || relativ == 10 || relativ == 13 || relativ == 16 || relativ == 19)) {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(d);
        Point maus{};
        GetMouse(&maus);
        const Rect r = Itemrechteck(d, item);
        // A click 40 right of the edge gives 40 / 18 = 2. The gap after a square counts as that
        // square, and the clamp keeps clicks beyond the last one at 7.
        RenameP().*kRenamelabelarten[(relativ - 4) / 3] = std::clamp<SInt32>((maus.h - r.left) / 18, 0, 7);
        Rect ganz = r;
        EraseRect(&ganz);
        Labelfarbenzeichnen(d, item);
        SetPort(alt);
        return;
    }
    // Number and text entries match here too but need no action, as Renameauslesen fetches their
    // content.
    for (const Renameitem& it : kRenameitems) {
        if (it.seite != seite || it.item != relativ) continue;
        if (it.art == Renameart::box) Checkbox(d, item);
        if (it.art == Renameart::radio)
            Radiobuttons(d, SInt16(l->Itembasis + it.erster), SInt16(l->Itembasis + it.letzter), item);
    }
}

Boolean Renamefilter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    if (!g_renamezustand || d != g_renamezustand->dialog || !e) return false;
    Renamelisterec& l = *g_renamezustand->liste;
    // What was typed into a field shows in the preview at the next event.
    bool geaendert = false;
    Renameauslesen(d, false, geaendert);
    if (geaendert) Renameneuzeichnen(d);
    if (e->what == keyDown) {
        const char c = char(e->message & charCodeMask);
        const bool befehl = (e->modifiers & cmdKey) != 0;
        if (befehl && c >= '1' && c <= '7') {
            // The page is not changed here: the request is left in the state and reported as a hit
            // on the page popup, so the main loop handles keys and menu alike.
            g_renamezustand->neueseite = SInt16(c - '0');
            *item = kRenameseitenpopup;
            return true;
        }
        if (befehl && (e->modifiers & controlKey) && c == '\t') {
            // Goes to the next page and from the last back to the first: 8 % 8 + 1 = 1.
            g_renamezustand->neueseite = SInt16(Renameseite() % kRenameletzteseite + 1);
            *item = kRenameseitenpopup;
            return true;
        }
        return Rahmenfilter(d, e, item);
    }
    if (e->what == mouseDown && l.Scrollbalken) {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(d);
        Point p = e->where;
        // The event's position is global while FindControl wants local coordinates, and the
        // conversion goes by the current port, hence the switch to the dialog's.
        GlobalToLocal(&p);
        SetPort(alt);
        ControlRef c = nullptr;
        const ControlPartCode teil = FindControl(p, GetDialogWindow(d), &c);
        if (c == l.Scrollbalken && teil != 0) {
            TrackControl(c, p, Renamescrollaktion);
            // Takes over the thumb's final position once the mouse is released.
            Renamescrollen(0);
            *item = kRenamevorschau;
            return true;
        }
    }
    return false;
}

bool Renameparameter(Renamelisterec& liste) {
    // The entries are freed on each way out, these early ones included, so the caller must not use
    // or free them afterwards.
    if (!G_origingParameterPtr || !G_prefstrptr || !G_dialogposptr || g_renamezustand) {
        Renamelistefreigeben(liste);
        return false;
    }
    Parameterrec& p = RenameP();
    SInt32& position = G_dialogposptr->pos[kRenamepositionslot];
    DialogRef d = Modalzeichnennoshow(kRenamedialog, position);
    if (!d) {
        Renamelistefreigeben(liste);
        return false;
    }
    // Lives on the stack for the whole run; the global pointer and the wheel handler refer to it
    // and must be gone before the function returns.
    Renamezustand z;
    z.dialog = d;
    z.liste = &liste;
    // Has to be set before Renamesetzen, which finds the list through it and would otherwise
    // append no page.
    g_renamezustand = &z;
    liste.Ersteszeile = 0;
    SetWRefCon(GetDialogWindow(d), SRefCon(&liste));
    p.Renametabindex = std::clamp<SInt32>(p.Renametabindex, 1, 7);
    Popcontrolwertsetzen(d, kRenameseitenpopup, SInt16(p.Renametabindex));
    Renamesetzen(d, true);
    Renamemusterlisteaufbauen(d, Str255());
    HideDialogItem(d, kRenameversteckt);

    const Rect vorschau = Itemrechteck(d, kRenamevorschau);
    const Rect balken{vorschau.top, SInt16(vorschau.right - kRenamebalken), vorschau.bottom, vorschau.right};
    liste.Scrollbalken = NewControl(GetDialogWindow(d), &balken, Str255(), true, 0, 0, 0, Scrollbarprocholen(true), 0);
    if (liste.Scrollbalken && liste.Anzahl > kRenamezeilen) {
        // 20 entries give a maximum of 12, so the last position shows entries 12 to 19. When the
        // entries fit into the eight rows the maximum stays 0.
        SetControl32BitMaximum(liste.Scrollbalken, liste.Anzahl - kRenamezeilen);
        SetControlViewSize(liste.Scrollbalken, kRenamezeilen);
    }
    UserItemUPP vorschauproc = Useritemsetzen(d, kRenamevorschau, Renamevorschauzeichnen);
    EventHandlerUPP radupp = NewEventHandlerUPP(Renamemausrad);
    EventHandlerRef rad = nullptr;
    Prvinstallscrolleventhandler(GetDialogWindow(d), radupp, &rad, &z, kEventMouseWheelMoved);
    ShowWindow(GetDialogWindow(d));
    Renameneuzeichnen(d);

    SInt16 item = 0;
    MenuRef menue = Popupmenuhandleholen(d, kRenamemuster);
    for (;;) {
        Controlflagsetzen(d, kRenameok, pv::batch::Renameetwasan());
        // Without a menu, 3 makes anzahl - 3 zero, so no value passes as a pattern file below.
        const SInt16 anzahl = menue ? SInt16(CountMenuItems(menue)) : 3;
        // Read before the wait, because picking a command in the popup replaces the selected
        // file's number, which deleting still needs.
        const SInt16 vorher = Popupcontrolwertholen(d, kRenamemuster);
        Controlflagsetzen(d, kRenamesichern, vorher >= 1 && vorher <= anzahl - 3);
        if (menue) {
            // With two files the count is 5: values 1 and 2 are files and enable the last item, 3
            // to 5 do not.
            if (vorher < anzahl - 2)
                EnableMenuItem(menue, MenuItemIndex(anzahl));
            else
                DisableMenuItem(menue, MenuItemIndex(anzahl));
        }
        Modalwartenauftastewithidleandcallback(d, item, Renamefilter, true, true);
        if (item == kRenameok || item == kRenameabbrechen) break;
        if (item > kRenameleeren) {
            Renameseitenklick(d, item);
        } else if (item == kRenameseitenpopup) {
            const SInt16 neu = z.neueseite ? z.neueseite : Popupcontrolwertholen(d, kRenameseitenpopup);
            z.neueseite = 0;
            Renameseitewechseln(d, neu);
        } else if (item == kRenamemuster) {
            const SInt16 v = Popupcontrolwertholen(d, kRenamemuster);
            Str255 name;
            // The second to last item saves under a new name. After Cancel the popup goes to the
            // first fixed item, not back to the earlier file.
            if (v == anzahl - 1) {
                if (Renamenamenfragen(name)) {
                    Saverename(d, name);
                    Renamemusterlisteaufbauen(d, name);
                } else {
                    SetControlValue(DialogControlHandleHolen(d, kRenamemuster), SInt16(anzahl - 2));
                }
            } else if (v == anzahl) {
                if (menue && vorher >= 1 && vorher <= anzahl - 3) {
                    GetMenuItemText(menue, MenuItemIndex(vorher), name);
                    // Deleting asks first; Cancel keeps the file.
                    if (Alrtausfuehrenmitrueckgabe(kRenameloeschfrage, 0, name, Str255()) == 2) {
                        FSSpec datei;
                        if (pv::batch::Renamedateispec(name, datei)) {
                            const OSErr e = PrvDeleteFile(datei);
                            if (e != noErr) Systemalrtausfuehren(e, name, 0);
                        }
                        // Built anew even if the delete failed, so the popup shows what is really
                        // in the folder.
                        Renamemusterlisteaufbauen(d, Str255());
                    } else {
                        SetControlValue(DialogControlHandleHolen(d, kRenamemuster), vorher);
                    }
                }
            } else if (menue && v >= 1 && v <= anzahl - 3) {
                GetMenuItemText(menue, MenuItemIndex(v), name);
                Loadrename(d, name);
            }
        } else if (item == kRenamesichern) {
            // Saves under the selected pattern's own name without asking; the rebuild keeps it
            // selected.
            if (menue && vorher >= 1 && vorher <= anzahl - 3) {
                Str255 name;
                GetMenuItemText(menue, MenuItemIndex(vorher), name);
                Saverename(d, name);
                Renamemusterlisteaufbauen(d, name);
            }
        } else if (item == kRenameversteckt) {
            Checkbox(d, item);
        } else if (item == kRenameleeren) {
            // The controls must follow at once: the reading back below would otherwise find the
            // boxes still checked and switch the settings on again.
            pv::batch::Renamealleaus();
            Renamesetzen(d, false);
        }
        bool geaendert = false;
        Renameauslesen(d, false, geaendert);
        // The three items named here redraw even without a change found above, because their
        // branches may already have altered settings or page.
        if (geaendert || item == kRenameleeren || item == kRenamemuster || item == kRenameseitenpopup)
            Renameneuzeichnen(d);
    }
    bool geaendert = false;
    // The break skips the reading back inside the loop, so what was typed last is collected here,
    // after Cancel as well.
    Renameauslesen(d, false, geaendert);
    // The handler goes before its UPP and before z, both of which it refers to.
    if (rad) RemoveEventHandler(rad);
    DisposeEventHandlerUPP(radupp);
    if (liste.Scrollbalken) DisposeControl(liste.Scrollbalken);
    liste.Scrollbalken = nullptr;
    for (UserItemUPP& u : z.labelprocs) Useritemfreigeben(u);
    Useritemfreigeben(vorschauproc);
    // Cleared before the dialog is removed, so a draw or filter call arriving during that finds no
    // state and returns.
    g_renamezustand = nullptr;
    ModalLoeschen(d, position);
    Renamelistefreigeben(liste);
    return item == kRenameok;
}
