// One of a file's string lists shown in the file-list window, one string a
// line, from where it can be printed: the user picks the list by its id and
// name in dialog 144.
#include "foundation/StringResourceList.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Alerts.h"
#include "foundation/DialogPopups.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Strings.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "windows/FileListWindow.h"
#include "windows/WindowRecords.h"

namespace {

constexpr ResType kStringListType = FourCC("STR#");
constexpr SInt16 kNoStringListsMessage = 11;
constexpr SInt16 kDialog = 144;
constexpr SInt16 kPopupItem = 3;
constexpr MenuID kMenuId = 300;
constexpr SInt16 kPopupTitle = 34;       // program strings
constexpr SInt16 kTitleId = 137;
constexpr SInt16 kTitleOf = 153;

struct Liste {
    ResID id = 0;
    Str255 name;
};

// The file's string lists by id, ascending; false when its fork cannot be
// opened (reported).
bool Listenlesen(const FSSpec& datei, std::vector<Liste>& listen) {
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdPerm);
    if (fork == -1) {
        const OSErr fehler = ResError();
        UseResFile(vorher);
        Systemalrtausfuehren(fehler != noErr ? fehler : SInt16(resFNotFound), Str255(datei.name), 0);
        return false;
    }
    UseResFile(fork);
    const ResourceCount anzahl = Count1Resources(kStringListType);
    SetResLoad(false);
    for (ResourceCount i = 1; i <= anzahl; ++i) {
        Handle h = Get1IndResource(kStringListType, ResourceIndex(i));
        if (!h) continue;
        Liste l;
        ResType typ = 0;
        GetResInfo(h, &l.id, &typ, l.name);
        listen.push_back(l);
    }
    SetResLoad(true);
    CloseResFile(fork);
    UseResFile(vorher);
    std::stable_sort(listen.begin(), listen.end(), [](const Liste& a, const Liste& b) { return a.id < b.id; });
    return true;
}

Str255 Programmstring(SInt16 n) {
    Str255 s;
    Stringholen(n, s);
    return s;
}

}  // namespace

void Strresourceinlisteoeffnen(const FSSpec& datei) {
    std::vector<Liste> listen;
    if (!Listenlesen(datei, listen)) return;
    if (listen.empty()) {
        ALRTOK(kNoStringListsMessage, Str255(datei.name), Str255(), 0);
        return;
    }
    // Menu 300, one item per list, among the submenus, where the dialog's
    // popup ('CNTL' 144) finds it.
    MenuRef menue = NewMenu(kMenuId, Str255());
    if (!menue) return;
    for (const Liste& l : listen) {
        std::string text = std::to_string(l.id);
        if (!l.name.empty()) text += " - " + std::string(l.name.view());
        // Set literally: characters with a menu meaning show as they are.
        Pvappendmenu(menue, Str255("x"));
        SetMenuItemText(menue, CountMenuItems(menue), Str255(text));
    }
    InsertMenu(menue, -1);
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(kDialog, position);
    if (!d) {
        DeleteMenu(kMenuId);
        DisposeMenu(menue);
        return;
    }
    ControlRef popup = nullptr;
    GetDialogItemAsControl(d, kPopupItem, &popup);
    if (popup) {
        SetControlTitle(popup, Programmstring(kPopupTitle));
        SetControl32BitMaximum(popup, SInt32(listen.size()));
    }
    Popcontrolwertsetzen(d, kPopupItem, 1);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
    } while (item != 1 && item != 2);
    const SInt16 wahl = Popupcontrolwertholen(d, kPopupItem);
    ModalLoeschen(d, position);
    DeleteMenu(kMenuId);
    DisposeMenu(menue);
    if (item != 1 || wahl < 1 || wahl > SInt16(listen.size())) return;

    const Liste& liste = listen[std::size_t(wahl - 1)];
    Mausformsetzen(kMausformUhr);
    Listefensterloeschen();
    Dateilisteloeschen();
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdPerm);
    if (fork != -1) {
        UseResFile(fork);
        if (Handle h = Get1Resource(kStringListType, liste.id)) {
            // The count is read as stored; strings stop at the resource's end.
            const std::size_t groesse = std::size_t(std::max<Size>(0, GetHandleSize(h)));
            const auto* p = reinterpret_cast<const UInt8*>(*h);
            const std::size_t anzahl = groesse >= 2 ? std::size_t(p[0] << 8 | p[1]) : 0;
            std::size_t pos = 2;
            for (std::size_t i = 0; i < anzahl && pos < groesse; ++i) {
                const std::size_t n = std::min<std::size_t>(p[pos], groesse - pos - 1);
                Texteintrageinfuegen(Str255(std::string_view(reinterpret_cast<const char*>(p + pos + 1), n)));
                pos += 1 + n;
            }
        }
        CloseResFile(fork);
    }
    UseResFile(vorher);
    G_listerec.Listenart = 1;
    Str255 name(datei.name);
    Inanfuehrungszeichensetzen(name);
    G_listerec.Listentitel = Str255("\"STR#\" " + std::string(Programmstring(kTitleId).view()) + " " +
                                    std::to_string(liste.id) + " " + std::string(Programmstring(kTitleOf).view()) +
                                    " " + std::string(name.view()));
    Mausformsetzen(kMausformPfeil);
    Dateilistefensteroeffnen();
}
