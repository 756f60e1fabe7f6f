// The list of action files of the Actions support folders, and the Scripts
// menu 157 built from the script and action lists.
#include <algorithm>
#include <new>
#include <vector>

#include "bridges/PrvFiles.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Menus.h"
#include "prefs/PluginLists.h"
#include "prefs/ScriptsMenu.h"
#include "prefs/SupportFolders.h"
#include "records/Aktionen.h"

Filtereintrag** G_anfactionhdl = nullptr;
SInt16 G_actionmenuoffset = 0;

namespace {

constexpr MenuID kActionScriptsMenu = 157;
// String list of the menu's two photo-library items.
constexpr SInt16 kActionMenuTexts = 31230;
// The text put before a script's name while the option key is held.
constexpr SInt16 kScriptOpenTexts = 31520;
constexpr SInt16 kScriptOpenItem = 21;
constexpr OSType kActionScriptApplication = 0x4150504C;  // 'APPL'

UInt32 g_actions1 = 0, g_actions2 = 0;  // the Actions folders' modification dates when last read

void ActionListFree() { Filterlistefreigeben(G_anfactionhdl); }

// The last item shows the entry's name as found in its folder (after the
// option key's text `vorsatz`), not the FSSpec's stand-in for a long or
// non-Roman name.
void Langnamezeigen(MenuRef menu, const Filtereintrag& e, const Str255* vorsatz) {
    if (e.Langname.length == 0) return;
    std::vector<UniChar> zeichen;
    if (vorsatz && !vorsatz->empty())
        if (CFStringRef v = CFStringCreateWithPascalString(nullptr, vorsatz->data, kCFStringEncodingMacRoman)) {
            zeichen.resize(std::size_t(CFStringGetLength(v)));
            CFStringGetCharacters(v, CFRange{0, CFIndex(zeichen.size())}, zeichen.data());
            CFRelease(v);
        }
    zeichen.insert(zeichen.end(), e.Langname.unicode, e.Langname.unicode + std::min<UInt16>(e.Langname.length, 255));
    CFStringRef text = CFStringCreateWithCharacters(nullptr, zeichen.data(), CFIndex(zeichen.size()));
    if (!text) return;
    SetMenuItemTextWithCFString(menu, MenuItemIndex(CountMenuItems(menu)), text);
    CFRelease(text);
}

// Appends every action file of one folder (no subfolders, aliases or
// invisible items).
void ActionFolderRead(const FSSpec& ordner, Filtereintrag**& letzter) {
    for (SInt16 index = 1; index > 0; ++index) {
        CInfoPBRec pb{};
        Str63 name;
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = ordner.vRefNum;
        pb.hFileInfo.ioDirID = ordner.parID;
        pb.hFileInfo.ioFDirIndex = index;
        if (PBGetCatInfoSync(&pb) != noErr) break;
        if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) continue;
        const FInfo& info = pb.hFileInfo.ioFlFndrInfo;
        if (info.fdFlags & (kIsAlias | kIsInvisible)) continue;
        if (info.fdType != kAktionendateityp) continue;
        FSSpec datei{};
        if (FSMakeFSSpec(ordner.vRefNum, ordner.parID, name, &datei) != noErr) break;
        Handle h = NewHandleClear(sizeof(Filtereintrag));
        if (!h) break;
        auto** eintrag = reinterpret_cast<Filtereintrag**>(h);
        new (*h) Filtereintrag{};
        (*eintrag)->Name = Str255(name);
        SInt32 da = 0;
        HFSUniStr255 lang{};
        if (PrvGetLongName(datei, lang, da, nullptr) == noErr && da) (*eintrag)->Langname = lang;
        (*eintrag)->Dateispec = datei;
        (*eintrag)->Dateityp = kAktionendateityp;
        (letzter ? (*letzter)->Naechstes : G_anfactionhdl) = eintrag;
        letzter = eintrag;
    }
}

}  // namespace

void Actionseinlesen() {
    ActionListFree();
    Filtereintrag** letzter = nullptr;
    for (SInt32 domain : {kSupportLocalDomain, kSupportUserDomain}) {
        FSSpec ordner{};
        if (!Supportordnerda(domain, ordner, kSupportActions, true)) continue;
        (domain == kSupportLocalDomain ? g_actions1 : g_actions2) = pv::support::FolderStamp(ordner);
        ActionFolderRead(ordner, letzter);
    }
}

void Refreshactions() {
    bool geaendert = false;
    for (SInt32 domain : {kSupportLocalDomain, kSupportUserDomain}) {
        FSSpec ordner{};
        if (!Supportordnerda(domain, ordner, kSupportActions, true)) continue;
        if (pv::support::FolderStamp(ordner) != (domain == kSupportLocalDomain ? g_actions1 : g_actions2)) geaendert = true;
    }
    if (geaendert) Actionseinlesen();
}

SInt32 Actionanzahl() {
    SInt32 n = 0;
    for (Filtereintrag** e = G_anfactionhdl; e; e = (*e)->Naechstes) ++n;
    return n;
}

namespace {

// Entry n of the action list (0 is the first); nil past its end.
Filtereintrag** ActionEntry(SInt32 n) {
    // Read at the first use when no menu has read the list yet.
    if (n >= 0 && !G_anfactionhdl) Actionseinlesen();
    Filtereintrag** e = n < 0 ? nullptr : G_anfactionhdl;
    for (SInt32 i = 0; e && i < n; ++i) e = (*e)->Naechstes;
    return e;
}

}  // namespace

bool Actiondatei(SInt32 n, FSSpec& datei) {
    Filtereintrag** e = ActionEntry(n);
    if (e) datei = (*e)->Dateispec;
    return e != nullptr;
}

bool Actionname(SInt32 n, Str255& name) {
    Filtereintrag** e = ActionEntry(n);
    if (e) name = (*e)->Name;
    return e != nullptr;
}

void Skriptmenuergaenzen(bool optionKeyHeld) {
    MenuRef menu = GetMenuHandle(kActionScriptsMenu);
    if (!menu) return;
    while (CountMenuItems(menu) > 2) DeleteMenuItem(menu, MenuItemIndex(CountMenuItems(menu)));
    Pvappendmenu(menu, Str255("-"));
    for (SInt16 i : {1, 2}) {
        Str255 text;
        PVGetIndString(text, kActionMenuTexts, i);
        Pvappendmenu(menu, text);
    }
    if (G_anfscripthdl) {
        Pvappendmenu(menu, Str255("-"));
        Str255 oeffnen;
        PVGetIndString(oeffnen, kScriptOpenTexts, kScriptOpenItem);
        for (Filtereintrag** e = G_anfscripthdl; e; e = (*e)->Naechstes) {
            const bool vorsatz = optionKeyHeld && (*e)->Dateityp != kActionScriptApplication;
            Str255 text;
            if (vorsatz) text = oeffnen;
            text.append((*e)->Name);
            Pvappendmenu(menu, text);
            Langnamezeigen(menu, **e, vorsatz ? &oeffnen : nullptr);
        }
    }
    G_actionmenuoffset = SInt16(CountMenuItems(menu));
    if (!G_anfactionhdl) Actionseinlesen();
    if (!G_anfactionhdl) return;
    Pvappendmenu(menu, Str255("-"));
    for (Filtereintrag** e = G_anfactionhdl; e; e = (*e)->Naechstes) {
        Pvappendmenu(menu, (*e)->Name);
        Langnamezeigen(menu, **e, nullptr);
    }
}
