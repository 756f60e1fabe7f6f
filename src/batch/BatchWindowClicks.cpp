// The batch window's reaction to clicks and keys, the enabling of its
// controls and the Start sequence.
#include "batch/BatchWindowClicks.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <memory>

#include "batch/ActionListEditor.h"
#include "batch/BatchFiles.h"
#include "batch/BatchFunctionFiles.h"
#include "batch/BatchParameterDialogs.h"
#include "batch/BatchRun.h"
#include "batch/BatchSides.h"
#include "batch/BatchWatchMode.h"
#include "batch/Catalogs.h"
#include "batch/IptcImport.h"
#include "batch/ListKeys.h"
#include "batch/RenameDialog.h"
#include "fileio/FormatCodes.h"
#include "fileio/SaveDialog.h"
#include "formats/core/FormatOptionDialogs.h"
#include "formats/core/SaveOptions.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Messages.h"
#include "foundation/Utilities.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Lists.h"
#include "prefs/FolderChoosers.h"
#include "prefs/Parameterrec.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/SaveFormatPopup.h"
#include "records/Aktionen.h"
#include "records/Globals.h"
#include "windows/PopupControls.h"

using namespace pv::batch::seiten;

namespace {

// Turns events in the batch window into item numbers and carries out the action of each item.
// Klickinmehrfach sends mouse and key events to their own evaluators, which handle list and focus
// work themselves and return 0, or return an item to act on; it then refreshes the controls and
// runs the action. Quellfokus decides which of the two sides keys and folder commands apply to,
// and Ueberwachung holds back nearly everything while it is set. Start asks for the function's
// parameters first, then collects the selected source rows into a linked file list and hands that
// to the run.
constexpr SInt16 kOrdnerdialog = 154;
constexpr SInt16 kGehezuordnerdialog = 31396;  // the location field: a folder typed
constexpr SInt16 kGleicherordner = 194;
constexpr SInt16 kLesetext = 192;
constexpr UInt8 kBullet = 0xA5;

Parameterrec& PrmKlick() { return *G_origingParameterPtr; }

// HiliteControl takes 0 for an active and 255 for a disabled control. Items without a control are
// passed over.
void Schalten(DialogRef d, SInt16 item, bool an) {
    if (ControlRef c = Itemcontrol(d, item)) HiliteControl(c, an ? 0 : 255);
}

Mfseite& Fokusseite(Mfrec* mf) { return mf->Quellfokus ? mf->Quelle : mf->Ziel; }

// Kinds 1, 3 and 4 can be opened; a missing entry counts as not openable. The open button and the
// Return key both rely on this test.
bool Auswahloeffenbar(Mfrec* mf) {
    const Mfseite& s = Fokusseite(mf);
    const Browserdateirec* e = Eintrag(s, Ersteauswahl(s));
    return e && (e->Eintragsart == 1 || e->Eintragsart == 3 || e->Eintragsart == 4);
}

// Besides answering whether the volume can be used, this may change the side. With a Pfadtiefe of
// 0 or more the side's current volume is checked; below 0 the selected row must be of kind 3 or 4,
// and Volumeindex is moved to the volume whose root is that row's folder. Volume numbers start at
// 1, and with no match the index stays as it was while the answer is still true.
bool Volumeauswahlpruefen(Mfrec* mf, Mfseite& s) {
    if (s.Pfadtiefe >= 0) {
        const Volumeeintrag* v = Volume(mf, s.Volumeindex);
        return v && v->Vrefnum != mf->Volumeausnahme;
    }
    const Browserdateirec* e = Eintrag(s, Ersteauswahl(s));
    if (!e || (e->Eintragsart != 3 && e->Eintragsart != 4) || e->Volumenummer == mf->Volumeausnahme) return false;
    for (SInt16 i = 1; i <= mf->Volumeanzahl; ++i)
        if (Volume(mf, i)->Wurzelid == e->Eigeneordnerid) s.Volumeindex = i;
    return true;
}

// Option is tested before Command, so with both held the sides are swapped. Adjustcontrolsmehrfach
// chooses the arrow on the button in the same order, and the two must stay in step.
void Ordnerknopf(Mfrec* mf, bool befehl, bool option) {
    if (option) return Seitentauschen(mf);
    if (befehl) return Ordneruebernehmen(mf, mf->Ziel, mf->Quelle);
    Ordneruebernehmen(mf, mf->Quelle, mf->Ziel);
}

void Neuerordnerdialog(Mfrec* mf) {
    DialogRef d = ModalZeichnen(kOrdnerdialog, 0);
    if (!d) return;
    SelectDialogItemText(d, 4, 0, 32767);
    DialogItemIndex item = 0;
    do {
        ModalDialog(nullptr, &item);
    } while (item != 1 && item != 2);
    Str255 name;
    // The name is read before the dialog is disposed of, since the item's handle belongs to the
    // dialog.
    if (item == 1) {
        DialogItemType typ = 0;
        Handle h = nullptr;
        Rect r;
        GetDialogItem(d, 4, &typ, &h, &r);
        GetDialogItemText(h, name.data);
    }
    DisposeDialog(d);
    SetPortDialogPort(mf->Dialog);
    // The other side is passed along with the focused one; an empty name creates nothing.
    if (name.length() > 0) Neuenordneranlegen(mf, Fokusseite(mf), mf->Quellfokus ? mf->Ziel : mf->Quelle, name);
}

// The location field of the focused list (Ctrl+L, or "/" or "~" typed in
// it): a folder typed as a path, "~" for the home folder, a relative one in
// the folder the list shows. The list shows it; what is not a folder is said
// in the dialog, which stays open.
void Gehezuordner(Mfrec* mf, const std::string& vorgabe) {
    Mfseite& s = Fokusseite(mf);
    // The side is fixed before the dialog runs, so the result goes to the list that had the focus
    // when it was opened.
    const bool quelle = mf->Quellfokus != 0;
    SInt16 vrefnum = 0;
    SInt32 ordnerid = 0;
    Ort(mf, s, vrefnum, ordnerid);
    std::string hier;
    // Without a folder, or if its path cannot be found, hier is empty and a relative path starts
    // at the root.
    if (ordnerid == 0 || pv::files::DirIDToPath(ordnerid, hier) != noErr) hier.clear();
    DialogRef d = ModalZeichnen(kGehezuordnerdialog, 0);
    if (!d) return;
    Itemtextutf8setzenausstring(d, 4, Str255(vorgabe.empty() ? hier : vorgabe));
    // A path offered by the dialog is fully selected, so typing replaces it. After a typed "/" or
    // "~" the insertion point goes to the end instead, so typing continues the path.
    SelectDialogItemText(d, 4, vorgabe.empty() ? 0 : 32767, 32767);
    std::string ziel;
    DialogItemIndex item = 0;
    for (;;) {
        ModalDialog(nullptr, &item);
        if (item == 2) break;
        if (item != 1) continue;
        Str255 text;
        Itemtextutf8holeninstring(d, 4, text);
        std::string getippt = text.str();
        if (getippt.empty()) continue;
        // Only "~" alone or followed by "/" means the home folder. With HOME set to /home/u, "~/a"
        // becomes "/home/u/a"; a name such as "~a" is taken as a relative path.
        if (getippt == "~" || getippt.rfind("~/", 0) == 0) {
            const char* home = std::getenv("HOME");
            getippt = std::string(home && *home ? home : "/") + getippt.substr(1);
        } else if (getippt.front() != '/') {
            getippt = (hier.empty() ? std::string("/") : hier + "/") + getippt;
        }
        std::error_code fehler;
        // weakly_canonical resolves "..", "." and links but accepts a path whose end does not
        // exist, so is_directory must still confirm it. The error code keeps both calls from
        // throwing.
        const std::filesystem::path pfad = std::filesystem::weakly_canonical(getippt, fehler);
        if (!fehler && std::filesystem::is_directory(pfad, fehler)) {
            ziel = pfad.string();
            break;
        }
        Itemtextutf8setzenausstring(d, 5, Str255("\xE2\x80\x9C" + text.str() + "\xE2\x80\x9D is no folder: type the path of a folder, "
                                                 "or Cancel."));
        SelectDialogItemText(d, 4, 0, 32767);
    }
    // Closed as it was opened, so that the count of open modal dialogs and
    // the menu bar come back.
    SInt32 position = 0;
    ModalLoeschen(d, position);
    SetPortDialogPort(mf->Dialog);
    FSSpec ordner{};
    // After Cancel ziel is empty and the list is left as it was.
    if (!ziel.empty() && pv::files::PathToSpec(ziel, ordner) == noErr) Mffoldersetzen(mf, ordner, quelle);
}

// Renaming (function 35): the rename dialog over the files the run would
// take, in their order; false when there are none or the user cancelled.
bool Umbenennenvorschau(Mfrec* mf) {
    // The file list serves only to fill the preview and is freed before the dialog opens;
    // Mfstarten builds a fresh one for the run itself.
    Mfdateihdl liste = nullptr;
    if (!Mfdateilisteerzeugen(mf, liste, 35) || !liste) {
        if (liste) Listeloeschen(liste);
        return false;
    }
    Renamelisterec vorschau;
    for (Mfdateihdl e = liste; e; e = (**e).Naechstes) {
        const Mfdateirec& r = **e;
        // The display name is preferred; without one the MacRoman file name is converted to UTF-8.
        const Str255 name = r.Anzeigename.length() > 0 ? r.Anzeigename : Str255(pv::text::MacRomanToUtf8(r.Name.view()));
        Renamelisteanhaengen(vorschau, name, SInt32(r.Erstellungsdatum), pv::batch::Eintragspec(r), r.Art == 1);
    }
    Listeloeschen(liste);
    return Renameparameter(vorschau);
}

// A click into the list without the focus moves the focus there and does
// nothing else; it counts as the first click of a double click on its row,
// so that a double click into that list enters the folder at once.
void Fokusklick(Mfrec* mf, bool quelle, Point lokal) {
    Fokussetzen(mf, quelle);
    ListHandle liste = (quelle ? mf->Quelle : mf->Ziel).Liste;
    if (!liste) return;
    Rect ansicht{};
    Point zelle{};
    ListBounds sichtbar{}, daten{};
    GetListViewBounds(liste, &ansicht);
    GetListCellSize(liste, &zelle);
    GetListVisibleCells(liste, &sichtbar);
    GetListDataBounds(liste, &daten);
    // A cell height of 0 would divide by zero below, and a click on the scroll bar lies outside
    // the view, so neither marks a row.
    if (zelle.v <= 0 || !PtInRect(lokal, &ansicht)) return;
    // The row is the first visible one plus the whole cells above the click. With row 5 on top and
    // cells 16 high, a click 40 pixels down gives 5 + 2, row 7. Clicks below the last row are
    // dropped next.
    Cell c{short(sichtbar.top + (lokal.v - ansicht.top) / zelle.v), 0};
    if (c.v >= daten.bottom) return;
    SetListLastClick(liste, &c);
    SetListClickTime(liste, long(TickCount()));
}

// Returns the dialog item hit, or 0 when a list has taken the click or nothing was hit. The lists
// are tested first, using the rectangles the layout stored, and a click in one of them never
// reaches DialogSelect.
SInt16 Mfmausklickauswerten(Mfrec* mf, DialogRef d, const EventRecord& ev) {
    SetPortDialogPort(d);
    Point lokal = ev.where;
    GlobalToLocal(&lokal);
    for (int k = 0; k < 2; ++k) {
        Mfseite& s = k == 0 ? mf->Quelle : mf->Ziel;
        const bool quelle = k == 0;
        if (!s.Liste || !PtInRect(lokal, &s.Listenrechteck)) continue;
        if ((mf->Quellfokus != 0) != quelle) {
            Fokusklick(mf, quelle, lokal);
            return 0;
        }
        // This comes after the focus test, so during watching the focus can still change but rows
        // can be neither selected nor opened.
        if (mf->Ueberwachung) return 0;
        // LClick tracks the mouse, including selection and scrolling, and returns true for a
        // double click; the row then comes from the list, not from the mouse position.
        const bool doppelt = LClick(lokal, ev.modifiers, s.Liste);
        if (doppelt) {
            const Cell c = LLastClick(s.Liste);
            if (const Browserdateirec* e = Eintrag(s, c.v)) Eintragoeffnen(mf, s, *e);
        }
        return 0;
    }
    DialogRef getroffen = nullptr;
    DialogItemIndex item = 0;
    if (DialogSelect(&ev, &getroffen, &item) && getroffen == d) return SInt16(item);
    return 0;
}

// Handles one key for the focused side and returns 13 if the selected entry should be opened,
// otherwise 0. The order counts: special keys are taken out first, and what remains goes to the
// list as typed selection.
SInt16 Mftasteauswerten(Mfrec* mf, DialogRef d, const EventRecord& ev) {
    // The event message holds the key code in bits 8 to 15 and the character in bits 0 to 7.
    // 0x7B1C is code 123, the left arrow, with character 0x1C.
    const UInt8 code = UInt8((ev.message >> 8) & 0xFF);
    const unsigned char zeichen = UInt8(ev.message & 0xFF);
    const bool befehl = (ev.modifiers & cmdKey) != 0;
    Mfseite& s = Fokusseite(mf);
    if (mf->Ueberwachung) return 0;
    if (befehl && (code == 123 || code == 124)) {
        if (mf->Volumeanzahl >= 2 && s.Pfadtiefe != -1) {
            // Command with left or right arrow steps through the volumes and wraps around. With
            // three volumes, left from 1 gives 0 and then 3, and right from 3 gives 4 and then 1.
            // The side then starts again at the root of the new volume.
            s.Volumeindex = SInt16(s.Volumeindex + (code == 123 ? -1 : 1));
            if (s.Volumeindex < 1) s.Volumeindex = mf->Volumeanzahl;
            if (s.Volumeindex > mf->Volumeanzahl) s.Volumeindex = 1;
            s.Pfadtiefe = 0;
            Volumepopupsetzen(mf, s);
            if (const Volumeeintrag* v = Volume(mf, s.Volumeindex)) Lesen(mf, s, v->Vrefnum, v->Wurzelid);
        }
        return 0;
    }
    if (befehl && code == 126) {
        Elternordnerwaehlen(mf, s);
        return 0;
    }
    // Return and Command with down arrow both act as button 13, but only Return flashes it.
    if (Returntaste(zeichen) || (befehl && code == 125)) {
        if (!Auswahloeffenbar(mf)) return 0;
        if (Returntaste(zeichen)) Buttoninvertieren(d, 13);
        return 13;
    }
    if (code == 48) {
        Fokussetzen(mf, !mf->Quellfokus);
        return 0;
    }
    // A location typed: Ctrl+L asks for a folder (the one shown to start
    // with); "/" or "~" start the path with themselves.
    if (befehl && (zeichen == 'l' || zeichen == 'L')) {
        Gehezuordner(mf, "");
        return 0;
    }
    if (!befehl && (zeichen == '/' || zeichen == '~')) {
        Gehezuordner(mf, std::string(1, char(zeichen)));
        return 0;
    }
    Tasteinliste(ev.message, s.Liste);
    return 0;
}

}  // namespace

// Brings all controls in line with focus, selection and watching; it runs for each event handled
// by Klickinmehrfach, before the item's action. Nothing is enabled while frei is false.
void Adjustcontrolsmehrfach(Mfrec* mf, DialogRef d, bool automatisch, EventModifiers modifiers) {
    if (!mf || !d || !mf->Quelle.Liste) return;
    const bool frei = !automatisch && !mf->Ueberwachung;
    Mfseite& s = Fokusseite(mf);
    Schalten(d, 9, frei && mf->Quellfokus && Ersteauswahl(s) >= 0);
    Schalten(d, 13, frei && Auswahloeffenbar(mf));
    // Volumeauswahlpruefen runs only while frei is true, and so does its adjustment of
    // Volumeindex.
    Schalten(d, 14, frei && Volumeauswahlpruefen(mf, s));
    Schalten(d, 15, frei);
    Schalten(d, 24, frei && G_anfaktionhdl != nullptr);
    if (ControlRef c = Itemcontrol(d, 24)) SetControlValue(c, PrmKlick().Batchactive ? 1 : 0);
    for (SInt16 i : {1, 3, 4, 6, 7, 8, 12, 16, 17, 25}) Schalten(d, i, frei);
    for (ControlRef c : {mf->Quelle.Pfadpopup, mf->Ziel.Pfadpopup, mf->Quellformatpopup, mf->Zielformatpopup})
        if (c) HiliteControl(c, frei ? 0 : 255);
    if (ControlRef c = Itemcontrol(d, 12)) {
        const char* titel = (modifiers & optionKey) ? "<-->" : (modifiers & cmdKey) ? "<--" : "-->";
        Str255 alt;
        GetControlTitle(c, alt.data);
        // The title is set only when it differs, since setting it redraws the button and this code
        // runs on every event.
        if (alt != Str255(titel)) SetControlTitle(c, Str255(titel).data);
    }
    if (ControlRef c = Itemcontrol(d, 17)) {
        Str255 t;
        GetControlTitle(c, t.data);
        // The title of button 17 carries a bullet and a space exactly when an action list exists.
        // Removing them copies from the third character on; adding them stops at 255 characters,
        // the most a Str255 can hold. A title already in the right state is left alone, so
        // repeated calls add no second bullet.
        const bool bullet = t.length() >= 1 && t.data[1] == kBullet;
        if (!G_anfaktionhdl && bullet) {
            Str255 neu;
            for (int i = 3; i <= t.length(); ++i) neu.append(t.data[i]);
            SetControlTitle(c, neu.data);
        } else if (G_anfaktionhdl && !bullet) {
            Str255 neu;
            neu.append(kBullet);
            neu.append(' ');
            for (int i = 1; i <= t.length() && neu.length() < 255; ++i) neu.append(t.data[i]);
            SetControlTitle(c, neu.data);
        }
    }
}

// Collects the selected rows of the source list, with the files of selected folders, into a linked
// list. The result is true only if there are entries and nobody cancelled. After a cancel the list
// may still hold entries, so the caller must free it whenever it is not null, whatever the result.
bool Mfdateilisteerzeugen(Mfrec* mf, Mfdateihdl& liste, SInt16 funktion) {
    liste = nullptr;
    Mausformsetzen(kMausformUhr);
    mf->Dateizaehler = 0;
    mf->Ordnerzaehler = 0;
    // A cancel left over from an earlier run would end the loop below before its first row.
    G_abbrechen = false;
    G_ordnerzaehler = 0;
    Mfseite& s = mf->Quelle;
    auto besucht = std::make_unique<Besuchteordner>();
    // The folder on display counts as visited from the start, represented by the parent of its
    // first entry.
    if (const Browserdateirec* erster = s.Dateiliste) {
        besucht->Eintraege[0] = {erster->Volumenummer, erster->Elternordnerid};
        besucht->Anzahl = 1;
    }
    bool hinzugefuegt = false;
    Mfdateihdl zuletzt = nullptr;
    Str255 lesetext;
    Stringholen(kLesetext, lesetext);
    OSErr status = noErr;
    SInt32 zeile = 0;
    // Row numbers and entries advance together, including over skipped rows, because the selection
    // is asked for by row number. The list and the chain must therefore have the same order.
    for (Browserdateirec* e = s.Dateiliste; e && !G_abbrechen; e = e->Naechster, ++zeile) {
        if (!s.Liste) break;
        Cell c{short(zeile), 0};
        Cell probe = c;
        if (!LGetSelect(false, &probe, s.Liste)) continue;
        if (e->Eintragsart == 1 && !Foldernotread(*besucht, besucht->Anzahl, e->Volumenummer, e->Eigeneordnerid))
            continue;
        const bool ordner = e->Eintragsart == 1;
        // Kind 1 becomes a folder entry, kind 2 stays 2 and everything else becomes 0. Only folder
        // entries carry an own folder number; the others pass 0.
        const SInt16 art = ordner ? 1 : e->Eintragsart == 2 ? 2 : 0;
        Dateianfuegen(mf, art, Str255(e->Dateiname), e->Volumenummer, e->Elternordnerid,
                          ordner ? e->Eigeneordnerid : 0, e->Unicodenamegueltig, e->Unicodename, 0, SInt16(zeile),
                          SInt32(e->Datengroesse), SInt32(e->Ressourcengroesse), e->Erzeuger, e->Dateityp, 0, liste,
                          hinzugefuegt, false, zuletzt, 0);
        // A chosen folder stands for its files: without "include
        // subfolders" they are its own files only, with it its subfolders'
        // files too (a folder alone would make an empty folder and nothing
        // else).
        if (ordner && !G_abbrechen) {
            // (Reading marks the folder visited: marked before, it would
            // be skipped as read already.)
            ++G_ordnerzaehler;
            Unterordnerlesen(mf, e->Volumenummer, e->Eigeneordnerid, 1, liste, hinzugefuegt, lesetext, status, false,
                             G_ordnerzaehler, *besucht, PrmKlick().Batchincludesubfolders != 0);
            // Reading a folder can lengthen the list, so the last entry is searched for again from
            // the head before the next row is appended.
            zuletzt = liste;
            while (zuletzt && (**zuletzt).Naechstes) zuletzt = (**zuletzt).Naechstes;
        }
    }
    if (PrmKlick().Batchchangetodosnames != 0 && liste) Aufdosnamenstutzen(liste);
    Mausformsetzen(kMausformPfeil);
    return liste != nullptr && !G_abbrechen;
}

// Runs the chosen function in fixed stages: reset the run's state, ask for parameters, compare the
// folders, then build the list and convert. A cancelled parameter dialog clears ok and ends the
// start without a message.
void Mfstarten(Mfrec* mf) {
    DialogRef d = mf->Dialog;
    Parameterrec& p = PrmKlick();
    mf->Laufbereich = Ladeoptionen{};
    std::memset(mf->Laufmarken, 0, sizeof mf->Laufmarken);
    mf->Laufzaehler = 0;
    // Function 1 is the default if the function control is missing. The choice is kept in the
    // settings right away, even if the start is cancelled later.
    SInt16 f = 1;
    if (ControlRef c = Itemcontrol(d, 8)) f = GetControlValue(c);
    p.Batchkind = f;
    bool ok = true;
    const SInt16 speichercode = Speicherindexnumeriertermitteln(mf->Ziel.Formatwahl);
    switch (f) {
        case 1:
        case 2:
            // For functions 1 and 2 the target format decides whether there is a question: only
            // save codes 15 and 17 have a dialog here.
            if (speichercode == 15) ok = Movieparameter(true);
            else if (speichercode == 17) ok = Picsparameter();
            break;
        case 5: case 6: ok = Katalogparameter(mf, f == 5 ? 0 : 1, nullptr); break;
        case 7: ok = Concatparameter(); break;
        case 10: ok = Lineendingsparameter(); break;
        case 12: ok = Removemetadataparameter(mf); break;
        case 13: ok = Mergeparameter(); break;
        case 24: ok = Losslesscroppingparameter(); break;
        case 30: ok = Multiscaleparameter(); break;
        case 42: ok = Changecreatorparameter(); break;
        case 45: ok = Tiffoffsetoptionen(); break;
        case 8: ok = Splittendialog(); break;
        case 15: {
            // The intact TIFF whose header the repair copies.
            StandardFileReply antwort;
            ok = Applikationauswaehlen(antwort, FourCC("TIFF"));
            if (ok) mf->Referenzdatei = antwort.sfFile;
            break;
        }
        case 35: ok = Umbenennenvorschau(mf); break;
        default: break;
    }
    SInt16 qv = 0, zv = 0;
    SInt32 qo = 0, zo = 0;
    Ort(mf, mf->Quelle, qv, qo);
    Ort(mf, mf->Ziel, zv, zo);
    // Source and target are the same only if both volume and folder number match. The check covers
    // functions up to 33, so renaming, function 35, can work in the source folder.
    if (ok && f <= 33 && qv == zv && qo == zo && p.Batchallowconversiontosourcefolder == 0) {
        ALRTOK(kGleicherordner, Str255(), Str255(), 0);
        return;
    }
    // Function 11 asks for its own two sets of parameters, and both must be confirmed before the
    // list is built.
    if (f == 11) {
        if (Iptcparameter() && Iptcexportparameter()) {
            Mfdateihdl liste = nullptr;
            if (Mfdateilisteerzeugen(mf, liste, f) && liste) Listekonvertieren(mf, liste, f, d, mf, nullptr);
            if (liste) Listeloeschen(liste);
        }
        // The port is set only if the dialog still exists after the run.
        if (IsValidWindowPtr(d)) SetPortDialogPort(d);
        return;
    }
    if (f == 34) {
        Iptcaustextdatei(mf);
        return;
    }
    if (!ok) return;
    // Function 2 hands over to watching instead of building a list now; its format parameters have
    // already been asked for above.
    if (f == 2) {
        Ueberwachungstarten(mf);
        return;
    }
    Mfdateihdl liste = nullptr;
    if (Mfdateilisteerzeugen(mf, liste, f) && liste) Listekonvertieren(mf, liste, f, d, mf, nullptr);
    // Freed outside the condition above, because a cancelled collection can leave a partial list.
    if (liste) Listeloeschen(liste);
    if (IsValidWindowPtr(d)) SetPortDialogPort(d);
    // After renaming, the names shown in the source list would be out of date, so the side is read
    // again; functions 39 and 40 get the same treatment.
    if (f == 35 || f == 39 || f == 40) Seiteausmenuelesen(mf, mf->Quelle);
}

// The entry point for mouse and key events. Any other event leaves item at 0 and only refreshes
// the controls.
void Klickinmehrfach(Mfrec* mf, Point, WindowRef, const EventRecord& ev) {
    if (!mf || !mf->Dialog || !mf->Quelle.Liste) return;
    DialogRef d = mf->Dialog;
    SInt16 item = 0;
    if (ev.what == mouseDown) item = Mfmausklickauswerten(mf, d, ev);
    else if (ev.what == keyDown || ev.what == autoKey) item = Mftasteauswerten(mf, d, ev);
    Adjustcontrolsmehrfach(mf, d, mf->Ueberwachung != 0, ev.modifiers);
    // While watching runs, no item action is carried out, whatever was clicked.
    if (mf->Ueberwachung) return;
    switch (item) {
        case 1: Pfadpopupklick(mf, mf->Quelle); break;
        case 4: Pfadpopupklick(mf, mf->Ziel); break;
        case 3: {
            SInt16 wahl = mf->Quelle.Formatwahl;
            if (mf->Quellformatpopup && Popupcontrolausfuehren(d, mf->Quellformatpopup, mf->Quelle.Formatmenue, wahl)) {
                mf->Quelle.Formatwahl = wahl;
                // The source side is read again only after the popup reports a choice.
                Seitelesen(mf, mf->Quelle);
            }
            break;
        }
        case 6: {
            const SInt16 vorher = mf->Ziel.Formatwahl;
            SInt16 wahl = vorher;
            if (mf->Zielformatpopup && Popupcontrolausfuehren(d, mf->Zielformatpopup, mf->Ziel.Formatmenue, wahl)) {
                // A choice for which Showallselected is true is not kept as a target format: the
                // popup and the record return to the previous value. Any other choice is stored
                // and the options button, item 7, is updated for it.
                if (Showallselected(mf->Ziel.Formatmenue, wahl)) {
                    SetControlValue(mf->Zielformatpopup, vorher);
                    mf->Ziel.Formatwahl = vorher;
                } else {
                    mf->Ziel.Formatwahl = wahl;
                    Dospeicheroptionenaktualisieren(d, 7, wahl, 0, 0, false);
                }
            }
            break;
        }
        case 7: Optionendialog(nullptr, Speicherindexnumeriertermitteln(mf->Ziel.Formatwahl), true, false); break;
        case 9: Mfstarten(mf); break;
        case 12: Ordnerknopf(mf, (ev.modifiers & cmdKey) != 0, (ev.modifiers & optionKey) != 0); break;
        case 13: {
            Mfseite& s = Fokusseite(mf);
            if (const Browserdateirec* e = Eintrag(s, Ersteauswahl(s))) Eintragoeffnen(mf, s, *e);
            break;
        }
        case 14: break;  // the volume button has no action of its own
        case 15: Neuerordnerdialog(mf); break;
        case 16:
            Voreinstellungen(25, 0);
            Seiteausmenuelesen(mf, mf->Quelle);
            Seiteausmenuelesen(mf, mf->Ziel);
            break;
        case 17: Aktionensetzen(true, nullptr); break;
        case 19:
            // The volume list is renewed before the sides are read, since a side's Volumeindex is
            // a position in that list.
            Volumelisteeinlesen(mf);
            Seitelesen(mf, mf->Quelle);
            Seitelesen(mf, mf->Ziel);
            break;
        case 24:
        case 25: {
            if (ControlRef c = Itemcontrol(d, item)) {
                // DialogSelect only reports the hit, so the check box is flipped here. The value
                // must reach the settings too: for item 24, Adjustcontrolsmehrfach sets the box
                // from Batchactive at the next event and would otherwise undo the click.
                const SInt16 wert = GetControlValue(c) ? 0 : 1;
                SetControlValue(c, wert);
                (item == 24 ? PrmKlick().Batchactive : PrmKlick().Batchwwwready) = wert;
            }
            break;
        }
        default: break;
    }
}
