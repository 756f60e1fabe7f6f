// The layer choice of Photoshop documents (dialog 415): a one-column list of
// the layers by name and a last row for the merged image.
#include <bitset>
#include <vector>

#include "formats/psd/PsdLayers.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Messages.h"
#include "foundation/Strings.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/Lists.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"

namespace {

constexpr SInt16 kDialog = 415;
constexpr DialogItemIndex kOk = 1;
constexpr DialogItemIndex kListe = 2;
constexpr DialogItemIndex kFuerallebox = 3;
constexpr SInt16 kStrgesamtbild = 645;  // the row of the merged image
constexpr SInt16 kStrohnename = 658;    // a layer without a name
constexpr short kZeilenhoehe = 16;

thread_local ListHandle t_liste = nullptr;

void Listezeichnen(DialogRef dialog, DialogItemIndex item) {
    DialogItemType art = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dialog, item, &art, &h, &r);
    if (t_liste) LUpdate(nullptr, t_liste);
    InsetRect(&r, -1, -1);
    FrameRect(&r);
}

// Clicks in the list select rows (a double click is OK); Return is OK.
Boolean Filter(DialogRef dialog, EventRecord* ereignis, DialogItemIndex* item) {
    if (!t_liste || !ereignis) return false;
    if (ereignis->what == mouseDown) {
        Point punkt = ereignis->where;
        SetPortDialogPort(dialog);
        GlobalToLocal(&punkt);
        if (PtInRect(punkt, &(**t_liste).rView)) {
            if (LClick(punkt, ereignis->modifiers, t_liste)) {
                *item = kOk;
                return true;
            }
            *item = kListe;
            return true;
        }
    } else if (ereignis->what == keyDown || ereignis->what == autoKey) {
        const char zeichen = char(ereignis->message & charCodeMask);
        if (zeichen == '\r' || zeichen == 3) {
            *item = kOk;
            return true;
        }
    }
    return false;
}

}  // namespace

namespace pv::psd {

void Ebenenauswahldialog(const std::vector<Psdebenerec>& ebenen, SInt32 l, std::bitset<256>& satz, SInt32 modus) {
    // "Open all files so" takes the choice remembered in this run; a setting
    // kept from an earlier run has no choice to take (an empty one would
    // open every document as a blank canvas), so the dialog asks once.
    if (pv::prefs::Settings().Openpsdforall == 1 && Ebenengemerkt()) {
        satz = Gemerkteebenen();
        return;
    }
    SInt32 position = 0;
    DialogRef dialog = Modalzeichnennoshow(kDialog, position);
    if (!dialog) return;
    if (modus == 0) HideDialogItem(dialog, kFuerallebox);
    DialogItemType art = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dialog, kListe, &art, &h, &r);
    SetDialogItem(dialog, kListe, art, reinterpret_cast<Handle>(NewUserItemUPP(Listezeichnen)), &r);
    SetPortDialogPort(dialog);
    Rect ansicht = r;
    ansicht.right -= 15;  // the scroll bar
    // One row per layer (the records of layer groups draw nothing and get
    // none), then the merged image.
    std::vector<SInt32> zeilen;
    for (SInt32 i = 0; i < l; ++i)
        if (ebenen[std::size_t(i)].abschnitt == 0) zeilen.push_back(i);
    zeilen.push_back(l);
    const ListBounds grenzen{0, 0, short(zeilen.size()), 1};
    const Point zelle{kZeilenhoehe, short(ansicht.right - ansicht.left)};
    t_liste = LNew(&ansicht, &grenzen, zelle, 0, GetDialogWindow(dialog), true, false, false, true);
    if (t_liste) {
        for (std::size_t zeile = 0; zeile < zeilen.size(); ++zeile) {
            const SInt32 i = zeilen[zeile];
            Str255 text;
            if (i == l)
                Stringholen(kStrgesamtbild, text);
            else if (ebenen[std::size_t(i)].name.length() == 0)
                Stringholen(kStrohnename, text);
            else
                text = ebenen[std::size_t(i)].name;
            const Cell zelle{short(zeile), 0};  // row, column
            LSetCell(text.data + 1, short(text.length()), zelle, t_liste);
            if (satz.test(std::size_t(i))) LSetSelect(true, zelle, t_liste);
        }
    }
    ShowWindow(GetDialogWindow(dialog));
    DialogItemIndex item = 0;
    for (;;) {
        Modalwartenauftaste(dialog, item, Filter, false, false);
        if (item == kOk) break;
        if (item == kFuerallebox) {
            ControlRef box = nullptr;
            if (GetDialogItemAsControl(dialog, kFuerallebox, &box) == noErr && box)
                SetControlValue(box, GetControlValue(box) ? 0 : 1);
        }
    }
    if (t_liste) {
        satz.reset();
        for (std::size_t zeile = 0; zeile < zeilen.size(); ++zeile) {
            Cell zelle{short(zeile), 0};
            if (LGetSelect(false, &zelle, t_liste)) satz.set(std::size_t(zeilen[zeile]));
        }
        LDispose(t_liste);
        t_liste = nullptr;
    }
    Ebenenmerken(satz);
    ModalLoeschen(dialog, position);
}

}  // namespace pv::psd
