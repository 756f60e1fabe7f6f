// The parameter dialogs of the batch functions. Each dialog is a table of
// items bound to fields of the main settings record: the items are loaded
// from the fields when it opens and written back only when the accepting
// item ends it.
#include "batch/BatchParameterDialogs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "batch/CutOuts.h"
#include "bridges/ColorPicker.h"
#include "effects/VideoEffects.h"
#include "formats/core/QuickTimeHelpers.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Messages.h"
#include "foundation/RealNumbers.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/Strings.h"
#include "platform/files/Files.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Menus.h"
#include "prefs/FolderChoosers.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SupportFolders.h"
#include "records/SlideshowSettings.h"

namespace {

using Feldzugriff = std::function<SInt32&(Parameterrec&)>;
using Textzugriff = std::function<Str255&(Parameterrec&)>;

// Ties a dialog item to a setting through a function that returns a reference to it, so the same
// binding serves for loading and storing. kText uses `text`, the other kinds use `feld`; the
// unused function stays empty and must not be called.
struct Bindung {
    enum class Art { kBox, kRadio, kZahl, kText, kPopup } art;
    SInt16 item;
    SInt16 bis = 0;  // last item of a radio group
    Feldzugriff feld;
    Textzugriff text;
};

Bindung Box(SInt16 i, Feldzugriff f) { return {Bindung::Art::kBox, i, 0, std::move(f), {}}; }
Bindung Radio(SInt16 von, SInt16 bis, Feldzugriff f) { return {Bindung::Art::kRadio, von, bis, std::move(f), {}}; }
Bindung Zahl(SInt16 i, Feldzugriff f) { return {Bindung::Art::kZahl, i, 0, std::move(f), {}}; }
Bindung Text(SInt16 i, Textzugriff t) { return {Bindung::Art::kText, i, 0, {}, std::move(t)}; }
Bindung Popup(SInt16 i, Feldzugriff f) { return {Bindung::Art::kPopup, i, 0, std::move(f), {}}; }

// Makes an accessor for one field. The field must be a real SInt32, since the result is a
// reference through which Speichern writes.
#define PV_FELD(name) [](Parameterrec& p) -> SInt32& { return p.name; }

// Describes one run of a dialog for BatchParameterDialogsAusfuehren: load the bound items, call
// `geladen`, then wait and handle hits until the accepting or cancelling item comes. Accepting
// stores the bound items first and calls `gespeichert` last, so that hook can correct the stored
// values. Hooks that are left empty are skipped.
struct Dialogablauf {
    SInt16 id;
    std::vector<Bindung> items;
    SInt16 annehmen = 1, abbrechen = 2;
    std::function<void(DialogRef)> geladen;                  // after loading
    std::function<void(DialogRef, SInt16)> klick;            // an item hit other than the bound ones
    std::function<void(DialogRef)> gespeichert;              // after storing (accept only)
    std::function<void(DialogRef)> vorjederwartezeit;        // before every wait
    // Items whose setting has no effect on this system: they stay inactive
    // (their help tag says why), a hit on them changes nothing, and their
    // setting is still loaded and stored as it is.
    std::vector<SInt16> wirkungslos;
};

bool Wirkungslos(const Dialogablauf& a, SInt16 item) {
    return std::find(a.wirkungslos.begin(), a.wirkungslos.end(), item) != a.wirkungslos.end();
}

// Repeated before every wait, because `geladen` and `vorjederwartezeit` may have switched one of
// these items on again.
void Wirkungslossperren(DialogRef d, const Dialogablauf& a) {
    for (SInt16 item : a.wirkungslos) Controlflagsetzen(d, item, false);
}

void Laden(DialogRef d, const Bindung& b, Parameterrec& p) {
    switch (b.art) {
        case Bindung::Art::kBox: Controlstatussetzen(d, b.item, b.feld(p) != 0); break;
        case Bindung::Art::kRadio: {
            // Radio settings count from 0. For items 7 to 9 the value 1 selects item 8; a stored 5
            // is limited to 2 and selects item 9, a negative value selects item 7.
            const SInt32 wahl = std::clamp<SInt32>(b.feld(p), 0, b.bis - b.item);
            Radiobuttons(d, b.item, b.bis, SInt16(b.item + wahl));
            break;
        }
        case Bindung::Art::kZahl: Integersetzen(d, b.item, b.feld(p)); break;
        case Bindung::Art::kText: ItemTextSetzen(d, b.item, b.text(p)); break;
        // Popup settings are menu positions counted from 1, so a stored 0 shows the first entry;
        // the upper limit keeps the value within SInt16.
        case Bindung::Art::kPopup: Popcontrolwertsetzen(d, b.item, SInt16(std::clamp<SInt32>(b.feld(p), 1, 32767))); break;
    }
}

void Speichern(DialogRef d, const Bindung& b, Parameterrec& p) {
    switch (b.art) {
        case Bindung::Art::kBox: b.feld(p) = Controlstatusholen(d, b.item) ? 1 : 0; break;
        case Bindung::Art::kRadio:
            // Stores the button's offset in its group: item 8 of 7 to 9 gives 1. When no button is
            // on, the setting keeps its value.
            for (SInt16 i = b.bis; i >= b.item; --i)
                if (Controlstatusholen(d, i)) {
                    b.feld(p) = i - b.item;
                    break;
                }
            break;
        case Bindung::Art::kZahl: b.feld(p) = Integerholen(d, b.item); break;
        case Bindung::Art::kText: Itemtextholen(d, b.item, b.text(p)); break;
        case Bindung::Art::kPopup: b.feld(p) = Popupcontrolwertholen(d, b.item); break;
    }
}

// Each dialog's place on the screen, kept for the session.
SInt32& Position(SInt16 id) {
    // A dialog's first use adds an entry with position 0. The returned reference points into the
    // vector and holds until another dialog's first use adds an entry.
    static std::vector<std::pair<SInt16, SInt32>> orte;
    for (auto& o : orte)
        if (o.first == id) return o.second;
    orte.emplace_back(id, 0);
    return orte.back().second;
}

// Runs one dialog to its end and returns true only when it was accepted. Without the settings
// record or the dialog it returns false and changes nothing. Bound settings are written on accept
// alone, so cancelling leaves them as they were.
bool BatchParameterDialogsAusfuehren(const Dialogablauf& a) {
    Parameterrec* p = G_origingParameterPtr;
    if (!p) return false;
    SInt32& position = Position(a.id);
    DialogRef d = Modalzeichnennoshow(a.id, position);
    if (!d) return false;
    SetPortDialogPort(d);
    for (const Bindung& b : a.items) Laden(d, b, *p);
    // Called after the bindings are loaded, so the hook can override what they put into the items,
    // and before the window is shown.
    if (a.geladen) a.geladen(d);
    Wirkungslossperren(d, a);
    // The first number or text item in table order, not in item order, gets the selection, so the
    // order of the table decides where typing starts.
    for (const Bindung& b : a.items)
        if (b.art == Bindung::Art::kZahl || b.art == Bindung::Art::kText) {
            Itemtextselektieren(d, b.item);
            break;
        }
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        if (a.vorjederwartezeit) a.vorjederwartezeit(d);
        Wirkungslossperren(d, a);
        Modalwartenauftastenormal(d, item);
        // In a do loop `continue` goes to the condition at the bottom. An item without effect
        // therefore skips both the toggling and the hook, and the dialog waits again.
        if (Wirkungslos(a, item)) continue;
        bool gebunden = false;
        for (const Bindung& b : a.items) {
            if (b.art == Bindung::Art::kBox && b.item == item) {
                Checkbox(d, item);
                gebunden = true;
            } else if (b.art == Bindung::Art::kRadio && item >= b.item && item <= b.bis) {
                Radiobuttons(d, b.item, b.bis, item);
                gebunden = true;
            }
        }
        // The hook also hears of hits on bound items, after they have been toggled, so a handler
        // must ignore item numbers it does not handle.
        if (a.klick && item != a.annehmen && item != a.abbrechen) a.klick(d, item);
        (void)gebunden;
    } while (item != a.annehmen && item != a.abbrechen);
    if (item == a.annehmen) {
        // The values are read from the dialog's items, so storing has to come before
        // ModalLoeschen.
        for (const Bindung& b : a.items) Speichern(d, b, *p);
        if (a.gespeichert) a.gespeichert(d);
    }
    ModalLoeschen(d, position);
    return item == a.annehmen;
}

}  // namespace

bool Picsparameter() {
    // Item 3 stores 0 and item 4 stores 1.
    return BatchParameterDialogsAusfuehren({180, {Radio(3, 4, PV_FELD(Savepicscreateonefromall))}});
}

bool Concatparameter() {
    // The two counts are stored as typed, and the kind as 0 to 2 for items 7 to 9.
    return BatchParameterDialogsAusfuehren({196, {Zahl(5, PV_FELD(Batchconcatxcount)), Zahl(6, PV_FELD(Batchconcatycount)),
                             Radio(7, 9, PV_FELD(Batchconcatkind))}});
}

bool Removemetadataparameter(Mfrec*) {
    Parameterrec* p = G_origingParameterPtr;
    if (!p) return false;
    // Clearing the flag before the dialog makes the hidden box 11 load as off, and clearing it
    // again afterwards leaves it 0 whichever way the dialog ended.
    p->Metadataverifyiptc = 0;
    Dialogablauf a{456,
                   {Box(4, PV_FELD(Batchmetadata1)), Box(5, PV_FELD(Batchmetadata2)), Box(6, PV_FELD(Batchmetadata3)),
                    Box(7, PV_FELD(Batchmetadata4)), Box(8, PV_FELD(Batchmetadata5)), Box(12, PV_FELD(Browserremovexmp)),
                    Box(13, PV_FELD(Metadataremoveapp14)), Box(14, PV_FELD(MetadataremoveJFIF)),
                    Box(15, PV_FELD(Metadataremoveother)), Box(11, PV_FELD(Metadataverifyiptc))}};
    a.geladen = [](DialogRef d) {
        HideDialogItem(d, 10);
        HideDialogItem(d, 11);
    };
    // Boxes 5 and 11 exclude each other: while 11 is on, 5 is switched off and inactive. This runs
    // before every wait, so it follows each change.
    a.vorjederwartezeit = [](DialogRef d) {
        const bool pruefen = Controlstatusholen(d, 11);
        if (pruefen) Controlstatussetzen(d, 5, false);
        Controlflagsetzen(d, 5, !pruefen);
    };
    const bool ok = BatchParameterDialogsAusfuehren(a);
    p->Metadataverifyiptc = 0;
    return ok;
}

bool Mergeparameter() { return BatchParameterDialogsAusfuehren({458, {Zahl(4, PV_FELD(Batchmergecount))}}); }

bool Lineendingsparameter() { return BatchParameterDialogsAusfuehren({459, {Radio(4, 6, PV_FELD(Batchlineendings))}}); }

bool Changecreatorparameter() {
    // The table is empty because a four-character code is neither a number nor a text setting; the
    // two hooks load and store it themselves.
    Dialogablauf a{467, {}};
    a.geladen = [](DialogRef d) { Itemrestypesetzen(d, 4, G_origingParameterPtr->Batchchangecreator); };
    a.gespeichert = [](DialogRef d) {
        Str255 t;
        Itemtextholen(d, 4, t);
        if (t.empty()) return;  // nothing typed: the code stays
        // The code is brought to exactly four characters: "ab" gets two spaces at its end, and
        // anything after the fourth character is dropped.
        std::string s = t.str().substr(0, 4);
        s.resize(4, ' ');
        // Packs the first character into the highest byte, so "JPEG" becomes 0x4A504547. The UInt8
        // casts keep characters above 127 from being sign-extended into the other bytes.
        G_origingParameterPtr->Batchchangecreator = OSType(UInt8(s[0])) << 24 | OSType(UInt8(s[1])) << 16 |
                                                    OSType(UInt8(s[2])) << 8 | OSType(UInt8(s[3]));
    };
    return BatchParameterDialogsAusfuehren(a);
}

bool Tiffoffsetoptionen() {
    Dialogablauf a{490, {Zahl(4, PV_FELD(Batchtiffoffset))}};
    // In this dialog item 2 accepts and item 1 cancels, the reverse of the defaults. Both must be
    // set, since the loop's end and the storing depend on them.
    a.annehmen = 2;
    a.abbrechen = 1;
    return BatchParameterDialogsAusfuehren(a);
}

bool Losslesscroppingparameter() {
    // The four numbers are stored exactly as read from the items; no limits are applied here.
    return BatchParameterDialogsAusfuehren({4033, {Zahl(7, PV_FELD(Losslesscropx)), Zahl(8, PV_FELD(Losslesscropy)),
                              Zahl(9, PV_FELD(Losslesscropw)), Zahl(10, PV_FELD(Losslesscroph))}});
}

bool Iptcparameter() {
    // Box 5 uses the same setting as box 32 of Iptcexportparameter, so a change accepted in one
    // dialog shows in the other.
    return BatchParameterDialogsAusfuehren({445, {Radio(3, 4, PV_FELD(Batchiptccomextractkind)),
                             Box(5, PV_FELD(Batchonefileforeachiptcexport))}});
}

bool Iptcexportparameter() {
    std::vector<Bindung> items;
    for (int feld = 0; feld <= 25; ++feld) {
        if (feld == 21) continue;  // no item: the flag keeps its value
        // The boxes lie in two runs: flags 0 to 20 are items 4 to 24, and flags 22 to 25 are items
        // 33 to 36.
        const SInt16 item = SInt16(feld <= 20 ? 4 + feld : 33 + (feld - 22));
        // The index is captured by value because the accessor is called long after the loop has
        // ended.
        items.push_back(Box(item, [feld](Parameterrec& p) -> SInt32& { return p.Ipctexportarray[feld]; }));
    }
    items.push_back(Radio(27, 28, PV_FELD(Iptcexportformat)));
    items.push_back(Radio(30, 31, PV_FELD(Iptcexportencoding)));
    items.push_back(Box(32, PV_FELD(Batchonefileforeachiptcexport)));
    items.push_back(Box(38, PV_FELD(Openexufwidthheight)));
    items.push_back(Text(40, [](Parameterrec& p) -> Str255& { return p.Listseparator; }));
    Dialogablauf a{4016, std::move(items)};
    // Both buttons of the group must be listed, because a hit is checked by its own item number.
    a.wirkungslos = {30, 31};  // the text is always written as UTF-8
    return BatchParameterDialogsAusfuehren(a);
}

bool Multiscaleparameter() {
    Parameterrec* p = G_origingParameterPtr;
    if (!p) return false;
    // An unset algorithm becomes 2 before the dialog opens, and this stays even when the dialog is
    // cancelled.
    if (p->Multiscalealgorithm == 0) p->Multiscalealgorithm = 2;
    std::vector<Bindung> items;
    // Eight rows of eight item numbers each: row 0 starts at item 3, row 7 at item 59. Its last
    // text is item 66, just before the common settings from 67 on. Changing a row's layout means
    // changing the factor and all five offsets.
    for (int r = 0; r < 8; ++r) {
        items.push_back(Box(SInt16(3 + 8 * r), [r](Parameterrec& q) -> SInt32& { return q.Multiscaleactive[r]; }));
        items.push_back(Zahl(SInt16(4 + 8 * r), [r](Parameterrec& q) -> SInt32& { return q.Multiscalewidth[r]; }));
        items.push_back(Zahl(SInt16(6 + 8 * r), [r](Parameterrec& q) -> SInt32& { return q.Multiscaleheight[r]; }));
        items.push_back(Zahl(SInt16(8 + 8 * r), [r](Parameterrec& q) -> SInt32& { return q.Multiscalesharpen[r]; }));
        items.push_back(Text(SInt16(10 + 8 * r), [r](Parameterrec& q) -> Str255& { return q.Multiscaleaddtoname[r]; }));
    }
    items.push_back(Box(67, PV_FELD(Multiscaleconverttosrgb)));
    items.push_back(Radio(68, 69, PV_FELD(Multiscaleinsertkind)));
    items.push_back(Radio(71, 72, PV_FELD(Multiscalesavekind)));
    items.push_back(Popup(73, PV_FELD(Multiscalealgorithm)));
    Dialogablauf a{4055, std::move(items)};
    // The separator is a single character, not a string setting, so it is handled by the hooks; 0
    // stands for none and shows an empty item.
    a.geladen = [](DialogRef d) {
        const UInt8 c = G_origingParameterPtr->Multiscaleinsertchar;
        ItemTextSetzen(d, 70, c ? Str255(std::string(1, char(c))) : Str255());
    };
    a.gespeichert = [](DialogRef d) {
        Str255 t;
        Itemtextholen(d, 70, t);
        // Index 0 of a Pascal string is its length, so the first typed character is at 1. Further
        // characters are ignored, and an empty item keeps the old separator.
        if (!t.empty()) G_origingParameterPtr->Multiscaleinsertchar = t[1];
    };
    return BatchParameterDialogsAusfuehren(a);
}

namespace {

// Refills a popup's menu with the names of the files of one type in one
// support subfolder, each inserted at the top; `bleiben` entries stay at the
// end of the menu.
void Popupneufuellen(const Str255& gewaehlt, DialogRef dialog, SInt16 popupitem, SInt16 unterordner, OSType typ,
                     SInt16 bleiben) {
    // Without the control or its menu nothing is touched. Otherwise entries are deleted from the
    // top until `bleiben` are left, which keeps those at the end of the menu.
    ControlRef control = DialogControlHandleHolen(dialog, popupitem);
    MenuRef menu = Popupmenuhandleholen(dialog, popupitem);
    if (!control || !menu) return;
    while (CountMenuItems(menu) > bleiben) DeleteMenuItem(menu, 1);
    FSSpec ordner{};
    if (Supportordnerda(kSupportUserDomain, ordner, unterordner, true)) {
        FSSpec ordnerspec{};
        FSRef ref{};
        FSIterator it = nullptr;
        // The empty name makes the FSSpec describe the folder itself, which is then opened for a
        // flat walk without its subfolders.
        if (FSMakeFSSpec(ordner.vRefNum, ordner.parID, Str255(), &ordnerspec) == noErr &&
            FSpMakeFSRef(&ordnerspec, &ref) == noErr && FSOpenIterator(&ref, kFSIterateFlat, &it) == noErr) {
            OSErr lauf = noErr;
            while (lauf == noErr) {
                ItemCount n = 0;
                FSCatalogInfo info{};
                FSSpec spec{};
                lauf = FSGetCatalogInfoBulk(it, 1, &n, nullptr, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info,
                                            nullptr, &spec, nullptr);
                // The count decides whether there is an entry to look at. `continue` tests `lauf`
                // again, so the error that reports the end of the folder also ends the loop.
                if (n != 1 || (info.nodeFlags & kFSNodeIsDirectoryMask)) continue;
                const FileInfo& fi = GetCatalogFileInfo(info);
                // Aliases, invisible files and files of another type do not get into the menu.
                if ((fi.finderFlags & (kIsAlias | kIsInvisible)) || fi.fileType != typ) continue;
                // InsertMenuItem would read characters such as "(" or "/" in a file name as menu
                // commands. A plain "x" is inserted instead and then replaced by the name, which
                // SetMenuItemText takes literally.
                InsertMenuItem(menu, Str255("x").data, 0);
                SetMenuItemText(menu, 1, Str255(spec.name));
            }
            FSCloseIterator(it);
        }
    }
    const SInt16 anzahl = SInt16(CountMenuItems(menu));
    // The maximum is set before the value, because a control limits its value to its current
    // range.
    SetControl32BitMaximum(control, anzahl);
    SInt16 wahl = 0;
    // The comparison ignores case and accents, and the last match wins. Without a match the
    // control's value is not set here.
    for (SInt16 i = 1; i <= anzahl; ++i) {
        Str255 t;
        GetMenuItemText(menu, i, t);
        if (EqualString(t.data, gewaehlt.data, false, false)) wahl = i;
    }
    if (wahl > 0) SetControl32BitValue(control, wahl);
}

}  // namespace

void Rebuildiptcliste(const Str255& gewaehlt, DialogRef dialog, SInt16 popupitem) {
    Popupneufuellen(gewaehlt, dialog, popupitem, kSupportIPTC, FourCC("8BFI"), 0);
}

void Rebuildliste(const Str255& gewaehlt, DialogRef dialog, SInt16 popupitem, bool allesleeren) {
    // Unless everything is to be cleared, the last three entries of the menu are kept below the
    // file names.
    Popupneufuellen(gewaehlt, dialog, popupitem, kSupportRename, FourCC("renx"), allesleeren ? 0 : 3);
}

// ---- Cut-out pictures on backgrounds (dialog 4063)

namespace {

constexpr SInt16 kFreistellerdialog = 4063;
constexpr SInt16 kFreistellerzusatz = 116;  // long preference strings 116 to 120: the rows' name additions
constexpr SInt16 kFreistellerqualitaet = 28;
constexpr SInt16 kHintergrundquer = 32, kHintergrundquerpfad = 33;
constexpr SInt16 kHintergrundhoch = 35, kHintergrundhochpfad = 36;
constexpr SInt16 kMoebelmodus = 37;

// The file an alias names, drawn as one line of its path (shortened in the
// middle, never past the item).
void Aliaspfadzeichnen(DialogRef d, DialogItemIndex item, AliasHandle alias) {
    // The area is erased first, so a missing or unresolvable alias leaves an empty line instead of
    // the previous path.
    SetPortDialogPort(d);
    const Rect r = Itemrechteck(d, SInt16(item));
    EraseRect(&r);
    FSSpec datei;
    std::string pfad;
    if (alias && pv::aliases::ResolveAliasHandle(alias, datei) == noErr && pv::files::SpecToPath(datei, pfad) == noErr)
        pv::prefs::Pfadzeilezeichnen(pfad, r);
}

// A drawing procedure receives just the dialog and the item, so each background has its own one,
// and it reads the current alias from the global record at every redraw.
void Sonderpfad1useritem(DialogRef d, DialogItemIndex item) {
    Aliaspfadzeichnen(d, item, G_folderptr ? G_folderptr->Backgroundlandscape : nullptr);
}
void Sonderpfad2useritem(DialogRef d, DialogItemIndex item) {
    Aliaspfadzeichnen(d, item, G_folderptr ? G_folderptr->Backgroundportrait : nullptr);
}

// Makes the ten separate fields addressable by number; i must be 0 to 9, as there is no range
// check. Row r of the dialog uses 2r and 2r + 1, so row 2 edits Bscale4 and Bscale5.
SInt32& Bscale(Parameterrec& p, int i) {
    SInt32* werte[10] = {&p.Bscale0, &p.Bscale1, &p.Bscale2, &p.Bscale3, &p.Bscale4,
                         &p.Bscale5, &p.Bscale6, &p.Bscale7, &p.Bscale8, &p.Bscale9};
    return *werte[i];
}

}  // namespace

bool Freistellerparameter() {
    // All three records are needed: the scales are in the settings, the name additions in the
    // preference strings and the backgrounds in the folder record.
    if (!G_origingParameterPtr || !G_prefstrptr || !G_folderptr) return false;
    std::vector<Bindung> items;
    // Five rows of five item numbers: row 0 uses items 3, 5 and 7, row 4 uses 23, 25 and 27, just
    // before the quality at 28. The text accessor ignores the record it is given and returns a
    // preference string.
    for (int r = 0; r < 5; ++r) {
        items.push_back(Zahl(SInt16(3 + 5 * r), [r](Parameterrec& q) -> SInt32& { return Bscale(q, 2 * r); }));
        items.push_back(Zahl(SInt16(5 + 5 * r), [r](Parameterrec& q) -> SInt32& { return Bscale(q, 2 * r + 1); }));
        items.push_back(Text(SInt16(7 + 5 * r),
                             [r](Parameterrec&) -> Str255& { return G_prefstrptr->str[kFreistellerzusatz + r]; }));
    }
    items.push_back(Zahl(kFreistellerqualitaet, PV_FELD(Bscalequality)));
    items.push_back(Box(kMoebelmodus, PV_FELD(Bscalemoebelmodus)));
    // Static, so that the hook without captures can set them. They are released after the dialog
    // has closed, because it calls them for drawing while it is open.
    static UserItemUPP zeichner1 = nullptr, zeichner2 = nullptr;
    Dialogablauf a{kFreistellerdialog, std::move(items)};
    a.geladen = [](DialogRef d) {
        zeichner1 = Useritemsetzen(d, kHintergrundquerpfad, Sonderpfad1useritem);
        zeichner2 = Useritemsetzen(d, kHintergrundhochpfad, Sonderpfad2useritem);
    };
    // Both backgrounds are needed before a run can start.
    a.vorjederwartezeit = [](DialogRef d) {
        Controlflagsetzen(d, 1, G_folderptr->Backgroundlandscape && G_folderptr->Backgroundportrait);
    };
    a.klick = [](DialogRef d, SInt16 item) {
        if (item != kHintergrundquer && item != kHintergrundhoch) return;
        const OSType typ = FourCC("TIFF");
        FSSpec datei{};
        if (!Pv_standardgetfiledialog(&typ, 1, datei)) return;
        // A reference to the record's own alias, so the choice is stored at once and not on
        // accept: cancelling the dialog afterwards keeps the new background.
        AliasHandle& alias = item == kHintergrundquer ? G_folderptr->Backgroundlandscape : G_folderptr->Backgroundportrait;
        AliasHandle neu = nullptr;
        // The new alias must exist before the old one is disposed of; when it cannot be made, the
        // previous background stays.
        if (Newaliasfuerfile(datei, neu) != noErr || !neu) return;
        if (alias) DisposeHandle(alias);
        alias = neu;
        if (item == kHintergrundquer) Sonderpfad1useritem(d, kHintergrundquerpfad);
        else Sonderpfad2useritem(d, kHintergrundhochpfad);
    };
    a.gespeichert = [](DialogRef) {
        Parameterrec& p = *G_origingParameterPtr;
        // Runs after the plain store, so typed values outside the range are corrected in the
        // settings: a quality of 0 becomes 1, and 250 becomes 100.
        p.Bscalequality = std::clamp<SInt32>(p.Bscalequality, 1, 100);
        for (int i = 0; i < 10; ++i) Bscale(p, i) = std::clamp<SInt32>(Bscale(p, i), 1, 30000);
    };
    const bool ok = BatchParameterDialogsAusfuehren(a);
    Useritemfreigeben(zeichner1);
    Useritemfreigeben(zeichner2);
    return ok;
}

// Draws a black frame and fills the inside with the colour. The rectangle is inset by one pixel so
// that the fill does not cover the frame, and the pen colour goes back to black for whatever is
// drawn next.
void Farbfeldzeichnen(DialogRef d, DialogItemIndex item, const RGBColor& farbe) {
    SetPortDialogPort(d);
    Rect r = Itemrechteck(d, SInt16(item));
    ForeColor(blackColor);
    FrameRect(&r);
    InsetRect(&r, 1, 1);
    RGBForeColor(&farbe);
    PaintRect(&r);
    ForeColor(blackColor);
}

// ---- Movie export (dialog 177)

namespace {

constexpr SInt16 kFilmdialog = 177;
constexpr SInt16 kFilmflach = 4, kFilmtiefe = 7, kFilmbreite = 8, kFilmhoehe = 9, kFilmkompression = 12;
constexpr SInt16 kFilmtitelfarbe = 14, kFilmfarbtabelle = 20, kFilmhintergrundfarbe = 21, kFilmrahmen = 28;
constexpr SInt16 kFilmeigenegroesse = 36, kFilmmusik = 37, kFilmmusikwahl = 38, kFilmmusikname = 39;
constexpr SInt16 kFilmschrift = 41, kFilmeffektwahl = 44, kFilmsekunden = 46;
constexpr SInt16 kFarbprompt = 366;

// The dialog's state beside the bound settings: colours and flags are stored
// only on accept.
struct Filmdialogzustand {
    RGBColor titelfarbe{}, hintergrundfarbe{};
    SInt32 musik = 0;
    UInt8 flach = 0;
};
Filmdialogzustand g_film;

void Titelfarbezeichnen(DialogRef d, DialogItemIndex item) { Farbfeldzeichnen(d, item, g_film.titelfarbe); }
void Hintergrundfarbezeichnen(DialogRef d, DialogItemIndex item) { Farbfeldzeichnen(d, item, g_film.hintergrundfarbe); }
void Rahmenzeichnen(DialogRef d, DialogItemIndex item) {
    SetPortDialogPort(d);
    Rect r = Itemrechteck(d, SInt16(item));
    ForeColor(blackColor);
    FrameRect(&r);
}

// Shows the file name of the chosen music, the part after the last slash cut to 255 bytes. Without
// an alias, or when it cannot be resolved, the item is emptied.
void Musiknamezeigen(DialogRef d) {
    FSSpec datei;
    std::string pfad;
    Str255 name;
    if (G_folderptr && G_folderptr->Slideshowsound &&
        pv::aliases::ResolveAliasHandle(G_folderptr->Slideshowsound, datei) == noErr &&
        pv::files::SpecToPath(datei, pfad) == noErr)
        name = Str255(pfad.substr(pfad.rfind('/') + 1).substr(0, 255));
    Itemtextutf8setzenausstring(d, kFilmmusikname, name);
}

void Sekundenzeigen(DialogRef d) {
    // The stored value is frames per second in 16.16 fixed point, while the dialog shows the
    // reciprocal. A stored 32768 is a rate of 0.5 and shows as 2 seconds; a rate of 0 or less
    // shows as 1 second.
    const double rate = double(Speicherwort(*G_saveprefsptr, kSpFilmbildrate)) / 65536.0;
    Setzeitemtextausextended(d, kFilmsekunden, rate > 0 ? 1.0 / rate : 1.0, 3, false);
}

void Schriftenfuellen(DialogRef d) {
    MenuRef m = Popupmenuhandleholen(d, kFilmschrift);
    ControlRef c = DialogControlHandleHolen(d, kFilmschrift);
    if (!m || !c) return;
    // The font names are added only to an empty menu, so a menu that is already filled does not
    // get them twice.
    if (CountMenuItems(m) == 0) AppendResMenu(m, FourCC("FONT"));
    SetControl32BitMaximum(c, CountMenuItems(m));
    // The first font is the choice when no name in the menu has the stored font number.
    SInt16 wahl = 1;
    for (SInt16 i = 1; i <= CountMenuItems(m); ++i) {
        Str255 name;
        GetMenuItemText(m, i, name);
        short nummer = 0;
        GetFNum(name, &nummer);
        if (nummer == G_origingParameterPtr->Exportmoviefontid) wahl = i;
    }
    SetControl32BitValue(c, wahl);
}

void Tiefeabhaengigkeit(DialogRef d) {
    // The table box follows the depth popup, but the run of the dialog locks the items without
    // effect right after this hook, and the colour table is one of them.
    Controlflagsetzen(d, kFilmfarbtabelle, Popupcontrolwertholen(d, kFilmtiefe) <= 4);
}

}  // namespace

bool Movieparameter(bool kompression) {
    if (!G_origingParameterPtr || !G_saveprefsptr || !G_folderptr) return false;
    Parameterrec& p = *G_origingParameterPtr;
    // The values follow the order of the members in Filmdialogzustand: title colour, background
    // colour, music, flat. Working on copies is what lets Cancel drop changed colours.
    g_film = {p.Savemoviecolor, p.Savemoviebackcolor, G_slideshowsettingsptr->Hintergrundmusik, p.Savemovieflatten};
    std::vector<Bindung> items = {
        Popup(kFilmtiefe, PV_FELD(Savemoviedepth)),
        Zahl(kFilmbreite, PV_FELD(Savemoviewidth)),
        Zahl(kFilmhoehe, PV_FELD(Savemovieheight)),
        Radio(10, 11, PV_FELD(Savemoviekind)),
        Box(13, PV_FELD(Savemovietitle)),
        Zahl(17, PV_FELD(Savemoviesize)),
        Box(18, PV_FELD(Savemoviedither)),
        Popup(kFilmfarbtabelle, PV_FELD(Batchmoviecolortable)),
        Box(22, PV_FELD(Savemoviebackactive)),
        Radio(24, 27, PV_FELD(Savemovietextposition)),
        Text(30, [](Parameterrec&) -> Str255& { return G_prefstrptr->str[24]; }),
        Box(31, PV_FELD(Movieignoreimage)),
        Zahl(32, PV_FELD(Movieignoreevery)),
        Zahl(34, PV_FELD(Movieignorefrom)),
        Box(kFilmeigenegroesse, PV_FELD(Savemoviesize2)),
        Box(42, PV_FELD(Exportmovieantialiastext)),
        Box(43, PV_FELD(Exportmovieuseeffects)),
        Zahl(49, PV_FELD(Slideshowexportuseimage)),
    };
    static UserItemUPP zeichner[3] = {};
    // Static, because the hook that reads it has no captures; it is set anew on each call.
    static bool kompressionan = false;
    kompressionan = kompression;
    Dialogablauf a{kFilmdialog, std::move(items)};
    // Frames are always made in millions of colours: depth, dither and colour
    // table change nothing.
    a.wirkungslos = {kFilmtiefe, 18, kFilmfarbtabelle};
    a.geladen = [](DialogRef d) {
        // The drawing procedures are attached after g_film has been filled, so the first drawing
        // already has the right colours.
        zeichner[0] = Useritemsetzen(d, kFilmtitelfarbe, Titelfarbezeichnen);
        zeichner[1] = Useritemsetzen(d, kFilmhintergrundfarbe, Hintergrundfarbezeichnen);
        zeichner[2] = Useritemsetzen(d, kFilmrahmen, Rahmenzeichnen);
        Controlstatussetzen(d, kFilmflach, g_film.flach != 0);
        Controlstatussetzen(d, kFilmmusik, g_film.musik != 0);
        // The compression button can be used only when the caller asked for it.
        Controlflagsetzen(d, kFilmkompression, kompressionan);
        Schriftenfuellen(d);
        Musiknamezeigen(d);
        Sekundenzeigen(d);
    };
    a.vorjederwartezeit = [](DialogRef d) {
        Tiefeabhaengigkeit(d);
        const bool eigene = Controlstatusholen(d, kFilmeigenegroesse);
        // Accepting needs either the own-size box or a width and height of at least 10 each. With
        // the box off, 320 by 8 keeps item 1 inactive.
        Controlflagsetzen(d, 1, eigene || (Integerholen(d, kFilmbreite) >= 10 && Integerholen(d, kFilmhoehe) >= 10));
    };
    a.klick = [](DialogRef d, SInt16 item) {
        switch (item) {
            // This box and the music box are not in the table, so the general loop does not toggle
            // them and it has to happen here.
            case kFilmflach: Checkbox(d, kFilmflach); break;
            case kFilmmusik: Checkbox(d, kFilmmusik); break;
            case kFilmkompression:
                Filmkompressionfestlegen(nullptr, true);
                // The seconds are read again from the stored frame rate, so a rate changed by the
                // compression settings shows up in the dialog.
                Sekundenzeigen(d);
                break;
            case kFilmtitelfarbe:
            case kFilmhintergrundfarbe: {
                // Refers to the working copy in g_film; the settings take the colour over in
                // `gespeichert`.
                RGBColor& farbe = item == kFilmtitelfarbe ? g_film.titelfarbe : g_film.hintergrundfarbe;
                Str255 prompt;
                Stringholen(kFarbprompt, prompt);
                // The picker writes to its own variable, so the colour changes only when GetColor
                // reports a choice.
                RGBColor neu = farbe;
                if (GetColor(Point{0, 0}, prompt.data, &farbe, &neu)) {
                    farbe = neu;
                    Farbfeldzeichnen(d, item, farbe);
                }
                break;
            }
            case kFilmmusikwahl: {
                const OSType typen[4] = {FourCC("MPG3"), FourCC("M4P "), FourCC("MPEG"), FourCC("M4A ")};
                FSSpec datei{};
                if (!Pv_standardgetfiledialog(typen, 4, datei)) break;
                AliasHandle neu = nullptr;
                if (Newaliasfuerfile(datei, neu) != noErr || !neu) break;
                if (G_folderptr->Slideshowsound) DisposeHandle(G_folderptr->Slideshowsound);
                // As with the cut-out backgrounds, the alias is replaced at once, so the chosen
                // music stays even when the dialog is cancelled. The old alias is given up only
                // after the new one exists.
                G_folderptr->Slideshowsound = neu;
                Musiknamezeigen(d);
                break;
            }
            case kFilmeffektwahl: PrvChooseTransitionEffect(Gmovieexporteffekthdl); break;
            default: break;
        }
    };
    a.gespeichert = [](DialogRef d) {
        Parameterrec& q = *G_origingParameterPtr;
        q.Savemovieflatten = Controlstatusholen(d, kFilmflach) ? 1 : 0;
        q.Savemoviecolor = g_film.titelfarbe;
        q.Savemoviebackcolor = g_film.hintergrundfarbe;
        G_slideshowsettingsptr->Hintergrundmusik = Controlstatusholen(d, kFilmmusik) ? 1 : 0;
        if (MenuRef m = Popupmenuhandleholen(d, kFilmschrift)) {
            Str255 name;
            // The menu position is turned back into a font number by way of the name, the reverse
            // of Schriftenfuellen.
            GetMenuItemText(m, Popupcontrolwertholen(d, kFilmschrift), name);
            short nummer = 0;
            GetFNum(name, &nummer);
            q.Exportmoviefontid = nummer;
        }
        // Seconds per image, stored as the frame rate (16.16).
        const double sekunden = Holeitemtextalsextended(d, kFilmsekunden);
        // The limits rule out division by zero and keep the result within SInt32 and above 0: 2
        // seconds give 32768, and values close to 32768 seconds give 2. Any other input leaves the
        // stored rate unchanged.
        if (sekunden > 0.0009 && sekunden < 32768.0)
            Speicherwortsetzen(*G_saveprefsptr, kSpFilmbildrate, SInt32(std::lround(65536.0 / sekunden)));
    };
    const bool ok = BatchParameterDialogsAusfuehren(a);
    // Released once the dialog is closed and can no longer call the drawing procedures.
    for (UserItemUPP& z : zeichner) Useritemfreigeben(z);
    return ok;
}
