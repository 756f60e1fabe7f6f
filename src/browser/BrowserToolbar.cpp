// Clicks in the tool bar strip and on the status line of the browser window.
#include "browser/BrowserToolbar.h"

#include "batch/ActionListEditor.h"
#include "batch/BatchParameterDialogs.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "batch/BatchFiles.h"
#include "batch/BatchListSources.h"
#include "batch/BatchRun.h"
#include "bridges/PrvControls.h"
#include "bridges/PrvTextFields.h"
#include "browser/BigPreview.h"
#include "browser/BrowserClicks.h"
#include "browser/BrowserCrop.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserKeys.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserOpening.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/DeleteToTrash.h"
#include "browser/DropList.h"
#include "browser/DuplicateSearch.h"
#include "browser/EmailFiles.h"
#include "browser/EntrySorting.h"
#include "browser/ExportsRenaming.h"
#include "browser/Favourites.h"
#include "browser/FileCommands.h"
#include "browser/FindFiles.h"
#include "browser/FolderSorting.h"
#include "browser/FolderTree.h"
#include "browser/InPlaceField.h"
#include "browser/IptcEditing.h"
#include "browser/RotatingFiles.h"
#include "fileio/FolderLists.h"
#include "fileio/FormatCodes.h"
#include "fileio/SaveDialog.h"
#include "formats/core/SaveOptions.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/NotAvailable.h"
#include "foundation/UpperCalls.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/Menus.h"
#include "prefs/BatchRunSettings.h"
#include "prefs/FolderChoosers.h"
#include "prefs/Parameterrec.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/SaveFormatPopup.h"
#include "prefs/ScriptsMenu.h"
#include "printing/Acquisition.h"
#include "printing/FolderPrinting.h"
#include "records/Aktionen.h"
#include "records/BatchRecords.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "tools/RubberBand.h"

namespace {

constexpr SInt16 kConvertFunction = 1;        // the batch's convert function
// Format codes, not menu positions: they are compared with what Speicherindexnumeriertermitteln
// makes of a position.
constexpr SInt16 kMovieFormat = 15, kPicsFormat = 17;
constexpr SInt16 kConvertFolderPrompt = 1033;
constexpr SInt16 kSizeMenu = 1520, kCatalogMenu = 1521, kSortMenu = 1530;

// Without a global preferences record one shared static record, zeroed at first, is used, so
// callers can read and write without a null test. What is written there does not reach
// G_origingParameterPtr.
Parameterrec& ToolbarPrefs() {
    static Parameterrec none{};
    return G_origingParameterPtr ? *G_origingParameterPtr : none;
}

// Gives -1 for a slot outside the icon list. No case of Browsertoolausfuehren and no popup code
// matches -1, so such a slot does nothing.
SInt32 ToolbarCode(SInt32 slot) {
    const Parameterrec& p = ToolbarPrefs();
    constexpr SInt32 n = SInt32(sizeof p.Browsericonlist / sizeof p.Browsericonlist[0]);
    return slot >= 0 && slot < n ? p.Browsericonlist[slot] : -1;
}

// Symbols that can open a menu. Browsertooluntermaus also accepts a hit on their arrow, and
// Klickintoolbar skips the press tracking for them, so the menu can open while the button is still
// down.
bool ToolbarPopupCode(SInt32 code) { return code == 3 || code == 5 || code == 7 || code == 22; }

// A popup menu of the given items opened with its top 8 pixels above the
// mouse and centred on it, item 1 marked; the chosen item or 0.
SInt32 ToolbarAskPopup(const std::vector<Str255>& items) {
    const SInt32 id = Pvgetfreemenuid();
    if (id <= 0) return 0;
    MenuRef menu = NewMenu(MenuID(id), Str255());
    if (!menu) return 0;
    for (const Str255& t : items) Pvappendmenu(menu, t);
    // The menu has to be measured before GetMenuWidth is used to centre it.
    CalcMenuSize(menu);
    // Position -1 puts the menu in the list without showing it in the menu bar, as PopUpMenuSelect
    // needs it.
    InsertMenu(menu, -1);
    Point m{};
    GetMouse(&m);
    LocalToGlobal(&m);
    // With the mouse at h 300, v 200 and a menu 120 wide, item 1 opens with its corner at h 240, v
    // 192.
    const long wahl = PopUpMenuSelect(menu, SInt16(m.v - 8), SInt16(m.h - GetMenuWidth(menu) / 2), 1);
    // Out of the menu list first, then disposed; the other way round the list would still refer to
    // a menu that is gone.
    DeleteMenu(MenuID(id));
    DisposeMenu(menu);
    // The item number is in the low word and the menu id in the high word; a result of 0 means
    // that nothing was chosen.
    return wahl ? SInt32(wahl & 0xFFFF) : 0;
}

// The choice of a popup symbol: asked when the mouse is on its arrow or the
// stored choice is -1 (always ask).
SInt32 ToolbarChoice(SInt32 slot, SInt32 gespeichert, const std::vector<Str255>& items) {
    // The mouse is read now, in the local coordinates of the current port, not taken from the
    // click event. Callers must treat 0 as "menu left without a choice".
    Point m{};
    GetMouse(&m);
    Rect pfeil{};
    Toolpopuprect(slot, pfeil);
    if (PtInRect(m, &pfeil) || gespeichert == -1) return ToolbarAskPopup(items);
    return gespeichert;
}

Str255 ToolbarString(SInt16 n) {
    Str255 s;
    Stringholen(n, s);
    return s;
}

// The global file list from the selection (every entry when none is
// selected).
void ToolbarFileList(Browserrec* b) {
    // The previous global list is released before a new one is chained; G_aktdatei is reset as
    // well, because an index into the old list would mean nothing in the new one.
    SInt32 aktuell = -1;
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, aktuell, true);
    G_aktdatei = -1;
    SInt32 n = 0;
    Browsergetselectcount(b, n);
    Dateinamenrec* letzter = nullptr;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) {
        // With two of five entries marked, n is 2 and the three unmarked ones are passed over;
        // with n 0 the mark is not looked at. Entries whose Eintragsart is not 0 stay out either
        // way, so the list can end up empty, which the print command checks for.
        if ((n > 0 && !e->Markiert) || e->Eintragsart != 0) continue;
        // Entries of the global list are blocks of the memory manager (freed
        // by Dateinamenlistefreigeben).
        Ptr block = NewPtrClear(sizeof(Dateinamenrec));
        // An entry that gets no memory is left out; the chain and the count stay consistent
        // because both are changed further down.
        if (!block) continue;
        // Constructs the record inside the block, so that its members are properly initialised
        // while the memory still belongs to the memory manager.
        auto* d = new (block) Dateinamenrec{};
        d->Datei.vRefNum = e->Volumenummer;
        d->Datei.parID = e->Elternordnerid;
        d->Datei.name = e->Dateiname;
        d->Langername = e->Unicodename;
        d->Langernamegueltig = e->Unicodenamegueltig;
        d->Anzeigename = Str255(e->Dateiname);
        (letzter ? letzter->Naechster : G_anfdateiptr) = d;
        // Appending at the tail keeps the order of the browser's entries.
        letzter = d;
        ++G_dateianz;
    }
}

void ToolbarCatalog(Browserrec* b, SInt32 slot) {
    SInt32 n = 0;
    Browsergetselectcount(b, n);
    if (n == 0) return;
    MenuRef menu = GetMenu(kCatalogMenu);
    std::vector<Str255> items;
    if (menu) {
        // The texts are copied out of the resource menu, which is then disposed; ToolbarAskPopup
        // builds its own temporary menu from them.
        for (SInt32 i = 1; i <= CountMenuItems(menu); ++i) {
            Str255 t;
            GetMenuItemText(menu, MenuItemIndex(i), t);
            items.push_back(t);
        }
        DisposeMenu(menu);
    }
    const SInt32 k = ToolbarAskPopup(items);
    (void)slot;
    // Item 1 starts the catalogue directly. Item 2 passes 0 and the later items pass 1 to
    // Browserkatalogmitparametern; 0, no choice, does neither.
    if (k == 1) return Browserkatalogselected(b);
    if (k >= 2) Browserkatalogmitparametern(b, k != 2 ? 1 : 0);
}

void ToolbarHistory(Browserrec* b, bool zurueck) {
    // k may lie outside the history here and is not used until the next line has ruled that out.
    // With four folders and Verlaufindex 3, going forward is refused (3 >= 3) and going back loads
    // folder 2.
    const SInt32 k = zurueck ? b->Verlaufindex - 1 : b->Verlaufindex + 1;
    if (zurueck ? b->Verlaufindex < 1 : b->Verlaufindex >= b->Verlaufanzahl - 1) return;
    bool geschlossen = false;
    Browserneuladen(b, Str255(), b->Verlaufvolumes[k], b->Verlaufordner[k], geschlossen);
    // Once the reload reports the browser closed, b must not be used any more, so the redraws are
    // skipped.
    if (geschlossen) return;
    Redrawbliste(b);
    Redrawfavorites(b);
}

// The current action list of the Convert run: none for item 1, else the
// action file the popup names.
void ToolbarActions(Browserrec* b) {
    const SInt32 wert = b->Actionpopup ? GetControl32BitValue(b->Actionpopup) : 1;
    // Starts out empty, so item 1, or an item for which no name is filled in, ends in
    // Aktionenloeschen. Action files are counted from 0 beginning at item 2: popup value 5 asks
    // for file 3.
    FSSpec spec{};
    if (wert > 1) Getactionspec(wert - 2, spec);
    if (Str255(spec.name).empty()) Aktionenloeschen();
    else Aktionenload(spec, true);
}

// The batch list of the selection: files, and folders with their contents.
void ToolbarBatchList(Browserrec* b, Mfrec*, Mfdateihdl& liste) {
    SInt32 dateien = 0, ordner = 0;
    Listeausbrowsergenerieren(b, liste, kConvertFunction, dateien, ordner);
}

// The destination of the run; false when the user cancelled the folder
// choice (mode 3) or no folder could be had.
bool ToolbarDestination(Browserrec* b, FSSpec& ziel, bool& abgebrochen) {
    // Tells the two kinds of failure apart: after a cancelled folder choice Browserkonvertieren
    // returns at once, after any other failure it skips the conversion but still refreshes the
    // browser.
    abgebrochen = false;
    Parameterrec& p = ToolbarPrefs();
    Browserdateirec* erster = nullptr;
    for (Browserdateirec* e = b->Dateieintraege; e && !erster; e = e->Naechster)
        if (e->Markiert) erster = e;
    // The first marked entry, or the first entry of the list when none is marked, decides the
    // folder. Files selected from several folders therefore still share one destination.
    if (!erster) erster = b->Dateieintraege;
    ziel = FSSpec{};
    switch (p.Browserconvertmode) {
        case 3: {
            Str255 name;
            if (!Pfadholen(ziel.vRefNum, ziel.parID, name, nullptr, kConvertFolderPrompt)) {
                abgebrochen = true;
                return false;
            }
            return true;
        }
        // Both modes write into the folder of that entry. They differ in the BatchRunSettings that
        // Browserkonvertieren makes, which is told whether the mode is 2.
        case 1:
        case 2:
            if (!erster) return false;
            ziel.vRefNum = erster->Volumenummer;
            ziel.parID = erster->Elternordnerid;
            return true;
        default: {
            if (!erster) return false;
            // The default name is written into the preferences too, so it is there for the next
            // run.
            if (Str255(p.Batchconvertedfilesname).empty()) p.Batchconvertedfilesname = Str255("Convert files");
            Str255 name(p.Batchconvertedfilesname);
            // Cuts the folder name to the 31 characters of a classic Mac OS file name; the stored
            // preference keeps its full length.
            if (name.length() > 31) name = Str255(name.str().substr(0, 31).c_str());
            FSSpec ordner{};
            ordner.vRefNum = erster->Volumenummer;
            ordner.parID = erster->Elternordnerid;
            ordner.name = Str63(name);
            SInt32 id = 0;
            // This also fails when the subfolder is already there, for example from an earlier
            // run, so an error alone does not end the conversion: the catalogue is asked what has
            // the name.
            const OSErr fehler = FSpDirCreate(&ordner, 0, &id);
            if (fehler != noErr) {
                // The zeroed block leaves the directory index at 0, which makes the call look the
                // item up by name and parent folder.
                CInfoPBRec pb{};
                pb.dirInfo.ioNamePtr = ordner.name.data;
                pb.dirInfo.ioVRefNum = ordner.vRefNum;
                pb.dirInfo.ioDrDirID = ordner.parID;
                const OSErr da = PBGetCatInfoSync(&pb);
                // Bit 0x10 of the attributes marks a folder. If something exists but is no folder,
                // the alert reports a duplicate name; if nothing is found, it reports the error of
                // the failed creation.
                if (da != noErr || !(pb.hFileInfo.ioFlAttrib & 0x10)) {
                    // No subfolder to convert into (a file of its name, a
                    // folder that takes none): said, nothing converted.
                    Systemalrtausfuehren(da == noErr ? OSErr(dupFNErr) : fehler, name, 0);
                    return false;
                }
                // The field held the parent's id on the way in; the call has replaced it with the
                // folder's own id.
                id = pb.dirInfo.ioDrDirID;
            }
            ziel.vRefNum = ordner.vRefNum;
            ziel.parID = id;
            return true;
        }
    }
}

// A popup menu of a resource at a zone's top-left, `aktuell` marked; the
// chosen item or 0.
SInt32 ToolbarZonePopup(Browserrec* b, SInt16 id, const Rect& zone, SInt32 aktuell, const std::vector<SInt32>& marken) {
    MenuRef menu = GetMenu(id);
    if (!menu) return 0;
    InsertMenu(menu, -1);
    for (SInt32 i : marken) CheckMenuItem(menu, MenuItemIndex(i), true);
    // The zone is in local coordinates but the menu is placed in global ones, so the browser
    // window must be the current port.
    Point oben{zone.top, zone.left};
    LocalToGlobal(&oben);
    // PopUpMenuSelect lays the given item over the point: with aktuell 3 the third item covers the
    // zone's corner. Values below 1 are raised to 1.
    const long wahl = PopUpMenuSelect(menu, oben.v, oben.h, SInt16(std::max<SInt32>(1, aktuell)));
    for (SInt32 i : marken) CheckMenuItem(menu, MenuItemIndex(i), false);
    DeleteMenu(id);
    DisposeMenu(menu);
    (void)b;
    return wahl ? SInt32(wahl & 0xFFFF) : 0;
}

// Opens the search field over its rectangle with the last search text
// selected; Return, Enter or Tab start the search (the text handler).
void ToolbarOpenSearch(Browserrec* b) {
    // A browser has a single edit field object, shared with the other in-place editing, so an open
    // field is closed before a new one is made.
    Browserremoveeditfield(b, true);
    // Removed and cleared before the early return below, so that a field that cannot be created
    // leaves no old handler marked as active.
    if (b->Texthandleraktiv && b->Texthandlerref) RemoveEventHandler(b->Texthandlerref);
    b->Texthandlerref = nullptr;
    b->Texthandleraktiv = false;
    Rect view = b->Suchfeldrect;
    view.top = SInt16(view.top + 2);
    Rect frame = view;
    // The frame reaches far beyond the visible rectangle, which gives a long search text room on
    // one line.
    frame.right = 16000;
    SetPortWindowPort(b->Browserfenster);
    PrvTXNNewEditField(b->Edittxnobjekt, b->Edittxnframe, b->Browserfenster, view, frame, 12, true);
    if (!b->Edittxnobjekt) return;
    if (b->Textupp) {
        Prvinstalltexteventhandler(b->Browserfenster, b->Textupp, &b->Texthandlerref, b);
        b->Texthandleraktiv = true;
    }
    PrvTXNSetColor(b->Edittxnobjekt, RGBColor{0, 0, 0});
    PrvTXNSetBackgroundColor(b->Edittxnobjekt, RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    PrvTXNSetText(b->Edittxnobjekt, b->Edittxnframe, b->Suchtext.data + 1, b->Suchtext.length(), nullptr);
    // The end lies beyond the longest Pascal string (255 characters), so the whole text is
    // selected and typing replaces it.
    PrvTXNSetSelection(b->Edittxnobjekt, b->Edittxnframe, 0, 32767);
    PrvTXNActivate(b->Edittxnobjekt, b->Edittxnframe);
    // Klickintoolbar tests this together with the field's existence, so a click into the open
    // search field does not open it again.
    b->Editsuchfeld = true;
    b->Umbenennenindex = 65535;
    PrvTXNDraw(b->Edittxnobjekt, b->Edittxnframe);
}

}  // namespace

namespace pv::browser {

// Left bounds belong to a zone, right bounds do not: x 70 is zone 0 and x 71 is zone 1. Between
// 220 and 238 there is a gap, so x 230 gives -1. Klickinstatuszeile repeats these bounds for its
// rectangles; both tables must be changed together.
SInt32 Statuszone(SInt32 x) {
    static constexpr SInt32 kGrenzen[][2] = {{0, 71}, {71, 188}, {188, 204}, {204, 220}, {238, 253}, {253, 268}, {268, 283}};
    for (SInt32 i = 0; i < 7; ++i)
        if (x >= kGrenzen[i][0] && x < kGrenzen[i][1]) return i;
    return -1;
}

// `alt` is the popup's value before the click and `v` the one after it. The commands are counted
// from the end of the menu, since the number of action files varies. With n 12, items 6 to 9 are
// the convert modes 0 to 3, item 11 edits the chosen list and item 12 makes a new one. Any other
// item falls through, so the popup simply keeps it.
void Aktionspopupwahl(Browserrec* b, SInt32 alt, SInt32 v) {
    if (!b || !b->Actionmenu || !b->Actionpopup) return;
    const SInt32 n = CountMenuItems(b->Actionmenu);
    // With fewer than seven items n - 6 would drop below 1 and the positions would no longer name
    // menu items.
    if (n < 7) return;
    // The maximum follows the new item count before the value is set, because a control limits its
    // value to its maximum.
    auto neuaufbauen = [b](SInt32 wert) {
        Buildactionmenu(b->Actionmenu, false);
        SetControl32BitMaximum(b->Actionpopup, CountMenuItems(b->Actionmenu));
        SetControl32BitValue(b->Actionpopup, wert);
    };
    if (v >= n - 6 && v <= n - 3) {
        // With n 12 and v 8 this gives mode 2. The mode is a setting and not an action list, so
        // the popup then goes back to the list chosen before.
        ToolbarPrefs().Browserconvertmode = v - n + 6;
        SetControl32BitValue(b->Actionpopup, alt);
    } else if (v == n - 1) {
        // The chosen list is edited and, after OK, saved back into its file.
        FSSpec spec{};
        Getactionspec(alt - 2, spec);
        if (alt != 1 && !Str255(spec.name).empty()) {
            Aktionenload(spec, true);
            if (Aktionensetzen(false, &spec)) Aktionensave(spec);
        }
        // The action files are read in again before the menu is rebuilt from them, even when the
        // editor was cancelled.
        Actionseinlesen();
        neuaufbauen(alt);
    } else if (v == n) {
        // A new list: from nothing, or starting from the chosen one.
        FSSpec spec{};
        if (alt > 1) Getactionspec(alt - 2, spec);
        if (alt > 1 && !Str255(spec.name).empty()) {
            Aktionenload(spec, true);
            Aktionensetzen(true, &spec);
        } else {
            Aktionenloeschen();
            Aktionensetzen(true, nullptr);
        }
        Actionseinlesen();
        // Item 1 stands for no action list (see ToolbarActions), so the new list is not chosen
        // automatically.
        neuaufbauen(1);
    }
}

// Items 1 to 7 are thumbnail sizes, 9 to 14 switch details of the entries and 16 switches the
// preview text. Any other value, including 0 for a menu left without a choice, changes nothing.
void Groessenpopupwahl(Browserrec* b, SInt32 item) {
    if (!b) return;
    Parameterrec& p = ToolbarPrefs();
    const SInt32 aktuell = Browsergroesseindexholen(b);
    if (item >= 1 && item <= 7) {
        if (item != aktuell) Browsergroesseindexsetzen(b, SInt16(item), true);
        return;
    }
    // Yields exactly 0 or 1, whatever non-zero value was there; Klickinstatuszeile marks a menu
    // item when its field equals 1.
    auto umschalten = [](SInt32& feld) { feld = feld ? 0 : 1; };
    switch (item) {
        case 9: umschalten(b->Zeigename); break;
        case 10:
            umschalten(b->Zeigegroesse);
            // The fork sizes need the file size: switching the size off switches them off too, and
            // item 11 does the reverse. From both at 0, item 11 sets both to 1; item 10 then
            // clears both.
            if (!b->Zeigegroesse) b->Zeigeforks = 0;
            break;
        case 11:
            umschalten(b->Zeigeforks);
            if (b->Zeigeforks) b->Zeigegroesse = 1;
            break;
        case 12: umschalten(b->Zeigedatum); break;
        case 13: umschalten(b->Zeigemoddatum); break;
        case 14:
            umschalten(b->Zeigeexif);
            Browserresettiffgescannt(b);
            break;
        case 16:
            // This command does its own update and stores its preference here, so it leaves before
            // the size index is set again.
            Browserpreviewtexteinaus(b);
            p.Browsershowpreviewtext = b->Zeigepreviewtext;
            return;
        default: return;
    }
    // The size stays the same but is set once more after a detail has changed; a false last
    // argument distinguishes this from a real change of size, which passes true.
    Browsergroesseindexsetzen(b, SInt16(aktuell), false);
    switch (item) {
        case 9: p.Browsershowfilenames = b->Zeigename; break;
        case 10:
            p.Browsershowfilesize = b->Zeigegroesse;
            p.Browsershowfilesizewithforks = b->Zeigeforks;
            break;
        case 11: p.Browsershowfilesizewithforks = b->Zeigeforks; break;
        case 12: p.Browsershowdate = b->Zeigedatum; break;
        case 13: p.Browsershowmoddate = b->Zeigemoddatum; break;
        case 14: p.Browserexifdetails = b->Zeigeexif; break;
        default: break;
    }
}

}  // namespace pv::browser

SInt16 Browsertooluntermaus(Browserrec* b, Point p) {
    if (!b) return -1;
    SInt16 treffer = -1;
    // The stored count is limited before it drives the loop: -3 becomes 0 and 25 becomes 20.
    const SInt32 n = std::clamp<SInt32>(ToolbarPrefs().Browsericoncount, 0, 20);
    for (SInt32 i = 0; i < n; ++i) {
        Rect box{}, pfeil{};
        Gettooliconrect(i, box);
        Toolpopuprect(i, pfeil);
        // The search goes on after a hit, so where rectangles of two slots overlap the higher slot
        // wins. The arrow counts just for symbols that can open a menu.
        if (PtInRect(p, &b->Toolsymbolrects[i]) || PtInRect(p, &box) ||
            (ToolbarPopupCode(ToolbarCode(i)) && PtInRect(p, &pfeil)))
            treffer = SInt16(i);
    }
    return treffer;
}

// The command depends on the code stored for the slot, not on the slot's position, so rearranging
// the icon list needs no change here.
void Browsertoolausfuehren(SInt32 slot, Browserrec* b) {
    if (!b) return;
    Parameterrec& p = ToolbarPrefs();
    // Filled by the refresh commands but not read here: nothing after the switch uses b, and
    // Klickintoolbar checks the window itself after the command.
    bool geschlossen = false;
    switch (ToolbarCode(slot)) {
        case 0:
            // With this preference set, the open button does the same as code 18.
            if (p.Browserredirectopenbutton) Doshiftopen(b);
            else Browserauswahloeffnen(b, false);
            break;
        case 1: Browserrotate(b, 0); break;
        case 2: Browserrotate(b, 2); break;
        case 3: {
            const SInt32 s = ToolbarChoice(slot, p.Slideshowlastselection, {ToolbarString(1118), ToolbarString(1119)});
            // Leaving the menu without a choice keeps the stored selection and starts nothing.
            if (s == 0) break;
            p.Slideshowlastselection = s;
            Browserslideshow(b);
            break;
        }
        case 4: {
            // Printing takes its files from the global list, which is built for this command and
            // released again below, also when it came out empty and nothing was printed.
            ToolbarFileList(b);
            if (G_anfdateiptr) {
                FSSpec ordner{};
                ordner.vRefNum = b->Ordnervol;
                ordner.parID = b->Ordnerid;
                OrdnerDrucken(2, ordner, 1);
            }
            SInt32 aktuell = -1;
            Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, aktuell, true);
            break;
        }
        case 5: ToolbarCatalog(b, slot); break;
        case 6: Browseremailfiles(b, nullptr, 0); break;
        case 7: {
            // The contextual menu as for a Control-click at the mouse.
            EventRecord event{};
            GetMouse(&event.where);
            // Event records carry global coordinates, while GetMouse delivers local ones.
            LocalToGlobal(&event.where);
            event.what = mouseDown;
            event.modifiers = controlKey;
            event.when = TickCount();
            pv::services::Klickinkontextmenue(event, event.where, true);
            break;
        }
        case 8: ToolbarHistory(b, true); break;
        case 9: Browseriptcaendern(b, 1); break;
        case 10: Browsersearchdouble(b); break;
        case 11: Browserfilessuchen(b); break;
        case 12: Browserneuerordner(b); break;
        case 13: Browserdeletefiles(b, 0, 0, 0); break;
        case 14: ToolbarHistory(b, false); break;
        case 15: Browserupload(b); break;
        case 16: Browserback(b, false); break;
        case 17: Browsercrop(b); break;
        case 18: Doshiftopen(b); break;
        case 19: Voreinstellungen(27, 1); break;
        case 20: Jpegsubmenu(b, 21, 0, nullptr); break;
        case 21: Refreshbrowser(b, true, false, geschlossen); break;
        case 22: {
            const SInt32 s = ToolbarChoice(slot, p.Twainlastselection, {ToolbarString(723), ToolbarString(724)});
            if (s == 0) break;
            p.Twainlastselection = s;
            if (s == 1) {
                G_twainprint = false;
                pv::services::Starttwain(nullptr);
            } else if (s == 2) {
                const SInt32 r = TwainSelectSource();
                // -1 and 1000 have alerts of their own; other negative results are shown as system
                // errors, and the rest pass silently.
                if (r == -1) ALRTOK(158, Str255(), Str255(), 0);
                else if (r == 1000) ALRTOK(130, Str255(), Str255(), 0);
                else if (r < 0) Systemalrtausfuehren(SInt16(r), Str255(), 0);
            }
            break;
        }
        case 23: Refreshbrowser(b, false, false, geschlossen); break;
        default: break;
    }
}

void Browserkonvertieren(Browserrec* b) {
    if (!b) return;
    Parameterrec& p = ToolbarPrefs();
    // Stays set during the whole run. Both ways out, the cancelled folder choice and the normal
    // end, must clear it again.
    b->Zeichnetbpreview = true;
    ToolbarActions(b);
    auto mf = std::make_unique<Mfrec>();
    mf->Quelle.Formatwahl = 1;
    // The save-format popup's menu (made for the run when the tool bar has
    // none) fills the table of positions.
    MenuRef menue = b->Formatmenu;
    // A menu made here belongs to this function and is disposed on both ways out. The tool bar's
    // own menu is merely borrowed and must survive the run.
    MenuRef eigenes = nullptr;
    if (!menue) {
        const SInt32 id = Pvgetfreemenuid();
        if (id > 0) {
            Formatmenueerzeugen(SInt16(id), eigenes, false, true);
            mf->Ziel.Formatmenueid = SInt16(id);
        }
        menue = eigenes;
    } else {
        mf->Ziel.Formatmenueid = b->Formatmenuid;
    }
    mf->Ziel.Formatmenue = menue;
    // Formatwahl is a position in the sorted menu: the popup's value, or without a popup the
    // position worked out from the stored format code. The next step turns it back into a code,
    // since the movie and PICS tests compare codes.
    mf->Ziel.Formatwahl =
        b->Formatpopup ? SInt16(GetControl32BitValue(b->Formatpopup)) : Speicherindexsortiertermitteln(p.Batchdestinationformat);
    const SInt16 code = Speicherindexnumeriertermitteln(mf->Ziel.Formatwahl);
    // Movies and PICS files ask for their parameters first. A false answer skips the conversion,
    // but the refresh below still takes place.
    bool laufen = true;
    if (code == kMovieFormat) {
        laufen = Movieparameter(true);
    } else if (code == kPicsFormat) {
        laufen = Picsparameter();
    }
    if (laufen) {
        FSSpec ziel{};
        bool abgebrochen = false;
        if (!ToolbarDestination(b, ziel, abgebrochen)) {
            if (abgebrochen) {
                if (eigenes) Pvdisposemenu(eigenes);
                b->Zeichnetbpreview = false;
                return;
            }
        } else {
            // A named local on purpose: it lives to the end of this block and so spans building
            // the list, converting and releasing the list.
            const pv::prefs::BatchRunSettings einstellungen(p.Browserconvertmode == 2);
            Mfdateihdl liste = nullptr;
            ToolbarBatchList(b, mf.get(), liste);
            // The target folder may be among the selected ones (a subfolder
            // beside the files): it is not converted into itself.
            Listeohneordner(liste, ziel.parID);
            // mf is owned by the unique_ptr above and is just lent to the run; an empty handle
            // means there is nothing to convert.
            if (liste) Listekonvertieren(mf.get(), liste, kConvertFunction, nullptr, mf.get(), &ziel);
            Listeloeschen(liste);
        }
    }
    if (eigenes) Pvdisposemenu(eigenes);
    b->Zeichnetbpreview = false;
    bool geschlossen = false;
    // Reads the folder again so that converted files appear. If that closes the browser, the
    // redraws after it would use a record that may be gone.
    Refreshbrowser(b, true, false, geschlossen);
    if (geschlossen) return;
    Browserrefreshfolderliste(b);
    Browserdelgworlds(b);
    Redrawbpreview(b);
    Redrawpreviewscroll(b);
}

// Sorts by taking the list apart and inserting each entry anew, so the records themselves are kept
// and pointers to them stay valid, while their order and positions change.
void Browserneusortieren(Browserrec* b) {
    if (!b) return;
    std::vector<Browserdateirec*> alle;
    for (Browserdateirec* e = b->Dateieintraege; e;) {
        // The successor is saved before the link is cut; otherwise the walk would end after the
        // first entry.
        Browserdateirec* n = e->Naechster;
        e->Naechster = nullptr;
        alle.push_back(e);
        e = n;
    }
    // Head and count are reset together, so that the sorter starts from an empty list and no entry
    // is counted twice.
    b->Dateieintraege = nullptr;
    b->Eintraganzahl = 0;
    {
        // The inner block ends the sorter's life before the window is updated from the finished
        // list.
        pv::browser::Einsortierer sortierer(b);
        for (Browserdateirec* e : alle) sortierer.Einfuegen(e, true);
        sortierer.Abschliessen();
    }
    // A record without a window is sorted all the same; just the drawing is left out.
    if (!b->Browserfenster) return;
    Rect r{};
    GetWindowPortBounds(b->Browserfenster, &r);
    // Leaves out the 15 pixel strip at the right and the status lines. A port of 600 by 400 with
    // one status line is invalidated over 585 by 385.
    r.right = SInt16(r.right - 15);
    r.bottom = SInt16(r.bottom - 15 * b->Statuszeilen);
    InvalWindowRect(b->Browserfenster, &r);
    // Must follow the sorting, because the entries' positions have changed.
    Refreshdropindexes(b);
    Browserzeileausgeben(b);
}

// Takes p in the window's local coordinates. The search field comes first, then the popups and
// buttons, and a click that hits none of them is tried on the tool symbols.
void Klickintoolbar(Browserrec* b, Point p, const EventRecord& event) {
    if (!b || !b->Browserfenster) return;
    ControlRef control = nullptr;
    FindControl(p, b->Browserfenster, &control);
    if (PtInRect(p, &b->Suchfeldrect) && !(b->Editsuchfeld && PrvTXNExists(b->Edittxnobjekt))) {
        ToolbarOpenSearch(b);
        return;
    }
    if (control && control == b->Actionpopup) {
        // Read before the click is handled, because HandleControlClick changes the value and
        // Aktionspopupwahl may have to return to the old one.
        const SInt32 alt = GetControl32BitValue(control);
        const SInt32 n = b->Actionmenu ? CountMenuItems(b->Actionmenu) : 0;
        if (b->Actionmenu && n >= 7) {
            // Marks the current convert mode among its four items: with n 12 and mode 2, item 8
            // gets the mark and items 6, 7 and 9 lose theirs.
            for (SInt32 m = 0; m < 4; ++m)
                CheckMenuItem(b->Actionmenu, MenuItemIndex(n - 6 + m), m == ToolbarPrefs().Browserconvertmode);
            // With no action list chosen there is no file to edit, so the edit command is greyed.
            if (alt == 1) DisableMenuItem(b->Actionmenu, MenuItemIndex(n - 1));
            else EnableMenuItem(b->Actionmenu, MenuItemIndex(n - 1));
        }
        HandleControlClick(control, p, event.modifiers, nullptr);
        pv::browser::Aktionspopupwahl(b, alt, GetControl32BitValue(control));
        return;
    }
    if (control && control == b->Formatpopup) {
        const SInt32 alt = GetControl32BitValue(control);
        HandleControlClick(control, p, event.modifiers, nullptr);
        const SInt32 v = GetControl32BitValue(control);
        // When this answers true the item is not taken as a format: the popup returns to its old
        // value and the stored format stays as it was.
        if (Showallselected(b->Formatmenu, v)) {
            SetControl32BitValue(control, alt);
            return;
        }
        // The preference holds the format's code and not its menu position, which depends on how
        // the menu is sorted.
        const SInt16 code = Speicherindexnumeriertermitteln(SInt16(v));
        ToolbarPrefs().Batchdestinationformat = code;
        // HiliteControl takes 0 for an active and 255 for an inactive control.
        if (b->Optionenknopf) HiliteControl(b->Optionenknopf, Saveoptionenavailable(SInt16(v)) ? 0 : 255);
        return;
    }
    if (control && control == b->Konvertierenknopf) {
        // The button part comes back when the mouse is released inside the button; after a release
        // outside nothing is converted.
        if (IsControlActive(control) && HandleControlClick(control, p, event.modifiers, nullptr) == kControlButtonPart)
            Browserkonvertieren(b);
        return;
    }
    if (control && control == b->Optionenknopf) {
        if (IsControlActive(control) && HandleControlClick(control, p, event.modifiers, nullptr) == kControlButtonPart) {
            const SInt16 wert = b->Formatpopup ? SInt16(GetControl32BitValue(b->Formatpopup)) : 1;
            Optionendialog(nullptr, Speicherindexnumeriertermitteln(wert), 1, 0);
        }
        return;
    }
    SInt32 n = 0;
    Browsergetselectcount(b, n);
    const SInt16 slot = Browsertooluntermaus(b, p);
    if (slot < 0 || !Toolsymbolaktiv(b, slot, n)) return;
    // The pressed look is flushed to the screen at once, because the tracking loop below does not
    // return to the event loop, which would otherwise show it.
    Toolsymbolzeichnen(b, slot, true, true);
    PrvFlushWindow(b->Browserfenster);
    bool gedrueckt = true;
    if (!ToolbarPopupCode(ToolbarCode(slot))) {
        // Follows the mouse until the button is released and redraws just when it enters or leaves
        // the symbol. A release outside leaves gedrueckt false, and the command does not run.
        while (StillDown()) {
            Point m{};
            GetMouse(&m);
            bool shift = false;
            Wartenaufmaus(m, false, shift);
            const bool drauf = Browsertooluntermaus(b, m) == slot;
            if (drauf != gedrueckt) {
                gedrueckt = drauf;
                Toolsymbolzeichnen(b, slot, true, gedrueckt);
                PrvFlushWindow(b->Browserfenster);
            }
        }
    }
    // Kept aside because the command may close the browser, after which b must not be read. The
    // saved reference is enough to find out whether the window still exists.
    WindowRef fenster = b->Browserfenster;
    if (gedrueckt) Browsertoolausfuehren(slot, b);
    if (!IsValidWindowPtr(fenster)) return;
    // The command may have left another port current, so it is set again before the symbols are
    // drawn in their normal state.
    SetPortWindowPort(fenster);
    Toolsymbolezeichnen(b);
}

void Klickinstatuszeile(Browserrec* b, Point p) {
    if (!b || !b->Browserfenster || b->Statuszeilen == 0) return;
    Rect port{};
    GetWindowPortBounds(b->Browserfenster, &port);
    // The clickable line is the lowest 14 pixels of the port: with a bottom of 400, v runs from
    // 386 to 399.
    if (p.v < port.bottom - 14 || p.v >= port.bottom) return;
    static constexpr SInt16 kLinks[7] = {0, 71, 188, 204, 238, 253, 268}, kRechts[7] = {71, 188, 204, 220, 253, 268, 283};
    const SInt32 zone = pv::browser::Statuszone(p.h);
    if (zone < 0) return;
    const Rect r{SInt16(port.bottom - 14), kLinks[zone], port.bottom, kRechts[zone]};
    switch (zone) {
        case 0: {
            Browserremoveeditfield(b, true);
            // Collects the marked items: the current size, then 9 to 14 in the order of the fields
            // below. Zeigeforks is at index 2 and so marks item 11; the order must match the items
            // in Groessenpopupwahl.
            std::vector<SInt32> marken{Browsergroesseindexholen(b)};
            const SInt32* felder[6] = {&b->Zeigename, &b->Zeigegroesse, &b->Zeigeforks, &b->Zeigedatum, &b->Zeigemoddatum,
                                       &b->Zeigeexif};
            for (SInt32 i = 0; i < 6; ++i)
                if (*felder[i] == 1) marken.push_back(9 + i);
            if (b->Zeigepreviewtext == 1) marken.push_back(16);
            pv::browser::Groessenpopupwahl(b, ToolbarZonePopup(b, kSizeMenu, r, Browsergroesseindexholen(b), marken));
            break;
        }
        case 1: {
            Browserremoveeditfield(b, true);
            const SInt32 wahl = ToolbarZonePopup(b, kSortMenu, r, b->Sortierart, {b->Sortierart});
            // Choosing nothing or the current order again avoids a needless sort.
            if (wahl < 1 || wahl == b->Sortierart) break;
            b->Sortierart = wahl;
            ToolbarPrefs().Browserthumbsortkind = wahl;
            Browserneusortieren(b);
            break;
        }
        case 2:
        case 3:
            Browserremoveeditfield(b, true);
            // The subtraction swaps 0 and 1, so both fields must hold one of these two values.
            if (zone == 2) b->Absteigend = 1 - b->Absteigend;
            else b->Ordnerzuerst = 1 - b->Ordnerzuerst;
            Browserneusortieren(b);
            break;
        case 4:
            // Switches the list between hidden (0) and 200 pixels wide; a width other than 200 is
            // not remembered when it is hidden. The new value goes into the preferences before the
            // layout is adapted to it.
            b->Listebreite = b->Listebreite == 0 ? 200 : 0;
            ToolbarPrefs().Browserwidth1 = b->Listebreite;
            Browserbreiteanpassen(b);
            Invalfenster(b->Browserfenster);
            break;
        case 5: Browserpreviewumschalten(b); break;
        case 6:
            if (b->Drophoehe != 0) Browserremovedrop(b);
            else Browseradddrop(b);
            break;
        default: break;
    }
}
