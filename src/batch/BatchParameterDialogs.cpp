// The parameter dialogs of the batch functions. Each dialog is a table of
// items bound to fields of the main settings record: the items are loaded
// from the fields when it opens and written back only when the accepting
// item ends it.
#include "batch/BatchParameterDialogs.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Strings.h"
#include "platform/files/Files.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/SupportFolders.h"

namespace {

using Feldzugriff = std::function<SInt32&(Parameterrec&)>;
using Textzugriff = std::function<Str255&(Parameterrec&)>;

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

#define PV_FELD(name) [](Parameterrec& p) -> SInt32& { return p.name; }

struct Dialogablauf {
    SInt16 id;
    std::vector<Bindung> items;
    SInt16 annehmen = 1, abbrechen = 2;
    std::function<void(DialogRef)> geladen;                  // after loading
    std::function<void(DialogRef, SInt16)> klick;            // an item hit other than the bound ones
    std::function<void(DialogRef)> gespeichert;              // after storing (accept only)
    std::function<void(DialogRef)> vorjederwartezeit;        // before every wait
};

void Laden(DialogRef d, const Bindung& b, Parameterrec& p) {
    switch (b.art) {
        case Bindung::Art::kBox: Controlstatussetzen(d, b.item, b.feld(p) != 0); break;
        case Bindung::Art::kRadio: {
            const SInt32 wahl = std::clamp<SInt32>(b.feld(p), 0, b.bis - b.item);
            Radiobuttons(d, b.item, b.bis, SInt16(b.item + wahl));
            break;
        }
        case Bindung::Art::kZahl: Integersetzen(d, b.item, b.feld(p)); break;
        case Bindung::Art::kText: ItemTextSetzen(d, b.item, b.text(p)); break;
        case Bindung::Art::kPopup: Popcontrolwertsetzen(d, b.item, SInt16(std::clamp<SInt32>(b.feld(p), 1, 32767))); break;
    }
}

void Speichern(DialogRef d, const Bindung& b, Parameterrec& p) {
    switch (b.art) {
        case Bindung::Art::kBox: b.feld(p) = Controlstatusholen(d, b.item) ? 1 : 0; break;
        case Bindung::Art::kRadio:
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
    static std::vector<std::pair<SInt16, SInt32>> orte;
    for (auto& o : orte)
        if (o.first == id) return o.second;
    orte.emplace_back(id, 0);
    return orte.back().second;
}

bool Ausfuehren(const Dialogablauf& a) {
    Parameterrec* p = G_origingParameterPtr;
    if (!p) return false;
    SInt32& position = Position(a.id);
    DialogRef d = Modalzeichnennoshow(a.id, position);
    if (!d) return false;
    SetPortDialogPort(d);
    for (const Bindung& b : a.items) Laden(d, b, *p);
    if (a.geladen) a.geladen(d);
    for (const Bindung& b : a.items)
        if (b.art == Bindung::Art::kZahl || b.art == Bindung::Art::kText) {
            Itemtextselektieren(d, b.item);
            break;
        }
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        if (a.vorjederwartezeit) a.vorjederwartezeit(d);
        Modalwartenauftastenormal(d, item);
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
        if (a.klick && item != a.annehmen && item != a.abbrechen) a.klick(d, item);
        (void)gebunden;
    } while (item != a.annehmen && item != a.abbrechen);
    if (item == a.annehmen) {
        for (const Bindung& b : a.items) Speichern(d, b, *p);
        if (a.gespeichert) a.gespeichert(d);
    }
    ModalLoeschen(d, position);
    return item == a.annehmen;
}

}  // namespace

bool Picsparameter() {
    return Ausfuehren({180, {Radio(3, 4, PV_FELD(Savepicscreateonefromall))}});
}

bool Concatparameter() {
    return Ausfuehren({196, {Zahl(5, PV_FELD(Batchconcatxcount)), Zahl(6, PV_FELD(Batchconcatycount)),
                             Radio(7, 9, PV_FELD(Batchconcatkind))}});
}

bool Removemetadataparameter(Mfrec*) {
    Parameterrec* p = G_origingParameterPtr;
    if (!p) return false;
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
    a.vorjederwartezeit = [](DialogRef d) {
        const bool pruefen = Controlstatusholen(d, 11);
        if (pruefen) Controlstatussetzen(d, 5, false);
        Controlflagsetzen(d, 5, !pruefen);
    };
    const bool ok = Ausfuehren(a);
    p->Metadataverifyiptc = 0;
    return ok;
}

bool Mergeparameter() { return Ausfuehren({458, {Zahl(4, PV_FELD(Batchmergecount))}}); }

bool Lineendingsparameter() { return Ausfuehren({459, {Radio(4, 6, PV_FELD(Batchlineendings))}}); }

bool Changecreatorparameter() {
    Dialogablauf a{467, {}};
    a.geladen = [](DialogRef d) { Itemrestypesetzen(d, 4, G_origingParameterPtr->Batchchangecreator); };
    a.gespeichert = [](DialogRef d) {
        Str255 t;
        Itemtextholen(d, 4, t);
        if (t.empty()) return;  // nothing typed: the code stays
        std::string s = t.str().substr(0, 4);
        s.resize(4, ' ');
        G_origingParameterPtr->Batchchangecreator = OSType(UInt8(s[0])) << 24 | OSType(UInt8(s[1])) << 16 |
                                                    OSType(UInt8(s[2])) << 8 | OSType(UInt8(s[3]));
    };
    return Ausfuehren(a);
}

bool Tiffoffsetoptionen() {
    Dialogablauf a{490, {Zahl(4, PV_FELD(Batchtiffoffset))}};
    a.annehmen = 2;
    a.abbrechen = 1;
    return Ausfuehren(a);
}

bool Losslesscroppingparameter() {
    return Ausfuehren({4033, {Zahl(7, PV_FELD(Losslesscropx)), Zahl(8, PV_FELD(Losslesscropy)),
                              Zahl(9, PV_FELD(Losslesscropw)), Zahl(10, PV_FELD(Losslesscroph))}});
}

bool Iptcparameter() {
    return Ausfuehren({445, {Radio(3, 4, PV_FELD(Batchiptccomextractkind)),
                             Box(5, PV_FELD(Batchonefileforeachiptcexport))}});
}

bool Iptcexportparameter() {
    std::vector<Bindung> items;
    for (int feld = 0; feld <= 25; ++feld) {
        if (feld == 21) continue;  // no item: the flag keeps its value
        const SInt16 item = SInt16(feld <= 20 ? 4 + feld : 33 + (feld - 22));
        items.push_back(Box(item, [feld](Parameterrec& p) -> SInt32& { return p.Ipctexportarray[feld]; }));
    }
    items.push_back(Radio(27, 28, PV_FELD(Iptcexportformat)));
    items.push_back(Radio(30, 31, PV_FELD(Iptcexportencoding)));
    items.push_back(Box(32, PV_FELD(Batchonefileforeachiptcexport)));
    items.push_back(Box(38, PV_FELD(Openexufwidthheight)));
    items.push_back(Text(40, [](Parameterrec& p) -> Str255& { return p.Listseparator; }));
    return Ausfuehren({4016, std::move(items)});
}

bool Multiscaleparameter() {
    Parameterrec* p = G_origingParameterPtr;
    if (!p) return false;
    if (p->Multiscalealgorithm == 0) p->Multiscalealgorithm = 2;
    std::vector<Bindung> items;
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
    a.geladen = [](DialogRef d) {
        const UInt8 c = G_origingParameterPtr->Multiscaleinsertchar;
        ItemTextSetzen(d, 70, c ? Str255(std::string(1, char(c))) : Str255());
    };
    a.gespeichert = [](DialogRef d) {
        Str255 t;
        Itemtextholen(d, 70, t);
        if (!t.empty()) G_origingParameterPtr->Multiscaleinsertchar = t[1];
    };
    return Ausfuehren(a);
}

namespace {

// Refills a popup's menu with the names of the files of one type in one
// support subfolder, each inserted at the top; `bleiben` entries stay at the
// end of the menu.
void Popupneufuellen(const Str255& gewaehlt, DialogRef dialog, SInt16 popupitem, SInt16 unterordner, OSType typ,
                     SInt16 bleiben) {
    ControlRef control = DialogControlHandleHolen(dialog, popupitem);
    MenuRef menu = Popupmenuhandleholen(dialog, popupitem);
    if (!control || !menu) return;
    while (CountMenuItems(menu) > bleiben) DeleteMenuItem(menu, 1);
    FSSpec ordner{};
    if (Supportordnerda(kSupportUserDomain, ordner, unterordner, true)) {
        FSSpec ordnerspec{};
        FSRef ref{};
        FSIterator it = nullptr;
        if (FSMakeFSSpec(ordner.vRefNum, ordner.parID, Str255(), &ordnerspec) == noErr &&
            FSpMakeFSRef(&ordnerspec, &ref) == noErr && FSOpenIterator(&ref, kFSIterateFlat, &it) == noErr) {
            OSErr lauf = noErr;
            while (lauf == noErr) {
                ItemCount n = 0;
                FSCatalogInfo info{};
                FSSpec spec{};
                lauf = FSGetCatalogInfoBulk(it, 1, &n, nullptr, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info,
                                            nullptr, &spec, nullptr);
                if (n != 1 || (info.nodeFlags & kFSNodeIsDirectoryMask)) continue;
                const FileInfo& fi = GetCatalogFileInfo(info);
                if ((fi.finderFlags & (kIsAlias | kIsInvisible)) || fi.fileType != typ) continue;
                InsertMenuItem(menu, Str255("x").data, 0);
                SetMenuItemText(menu, 1, Str255(spec.name));
            }
            FSCloseIterator(it);
        }
    }
    const SInt16 anzahl = SInt16(CountMenuItems(menu));
    SetControl32BitMaximum(control, anzahl);
    SInt16 wahl = 0;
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
    Popupneufuellen(gewaehlt, dialog, popupitem, kSupportRename, FourCC("renx"), allesleeren ? 0 : 3);
}
