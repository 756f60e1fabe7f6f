// The filter, matrix and acquire menus built from the plug-in lists, the
// built-in filters and the matrix list.
#include "prefs/FilterMenus.h"

#include <algorithm>
#include <new>
#include <vector>

#include "bridges/PrvCoreImage.h"
#include "bridges/PrvNames.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "platform/files/Files.h"
#include "platform/ui/Menus.h"
#include "prefs/MatrixList.h"
#include "prefs/Parameterrec.h"
#include "prefs/PluginLists.h"
#include "prefs/SupportFolders.h"
#include "records/Globals.h"

namespace {

constexpr MenuID kMatrixMenu = 142;
constexpr MenuID kAcquireMenu = 190;
constexpr MenuID kFilterMenuBefore = 133;
constexpr SInt16 kMenuTexts = 31520;         // 'STR#' of the menus' texts
constexpr SInt16 kFilterMenuTitle = 1;
constexpr SInt16 kAcquireTexts[] = {2, 3, 4, 0, 5, 6, 7, 0, 8};  // 0: a separator
constexpr SInt16 kCategoryTitles = 9;        // categories 0 to 11: items 9 to 20
constexpr SInt32 kCategories = 12;
constexpr SInt32 kFiltersPerCategory = 40;
constexpr std::size_t kMatrixFileLimit = 1u << 20;  // more is no matrix text

// The submenus of the filter menu made by the last build.
std::vector<MenuRef>& FilterSubmenus() {
    // Kept between calls so that the next build can dispose the submenus of the last one.
    static std::vector<MenuRef> menus;
    return menus;
}

Str255 MenuText(SInt16 index) {
    Str255 s;
    PVGetIndString(s, kMenuTexts, index);
    return s;
}

void RemoveAllItems(MenuRef menu) {
    while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, MenuItemIndex(CountMenuItems(menu)));
}

// The built-in filters of every category join the filter list.
void ReadBuiltinFilters() {
    // One buffer serves all categories and is overwritten on each pass, so whatever an entry needs
    // must be copied out before the next category is read.
    std::vector<PrvFilterNameRec> records(kFiltersPerCategory);
    for (SInt32 category = 0; category < kCategories; ++category) {
        SInt32 count = 0;
        PrvGetCoreImageFilters(category, count, records.data(), kFiltersPerCategory);
        const Str255 title = MenuText(SInt16(kCategoryTitles + category));
        // The reported count is limited to the buffer's 40 records, so a larger count does not
        // read past the end.
        for (SInt32 i = 0; i < std::min(count, kFiltersPerCategory); ++i) {
            const PrvFilterNameRec& r = records[std::size_t(i)];
            Str255 name;
            // A record holds two texts in one array: the identifier copied further down starts at
            // unit 0, the name shown in the menu at unit 64.
            PrvUnicharsToPString(name.data, r.units + 64, 63);
            Handle h = NewHandleClear(sizeof(Filtereintrag));
            if (!h) return;
            auto** entry = reinterpret_cast<Filtereintrag**>(h);
            // The handle is raw memory, so the entry is constructed in place before its members
            // are assigned.
            new (*h) Filtereintrag{};
            (*entry)->Dateispec.name = Str63(name.view().substr(0, 63));
            // Only Dateispec.name is filled in before the insert; name, category and the Core
            // Image mark follow once the entry is in the list.
            Plugineinfuegen(entry, G_anffilterhdl, G_filteranz);
            (*entry)->Name = name;
            (*entry)->Kategorie = title;
            (*entry)->Coreimage = 1;
            // Copies up to the first zero unit and leaves the last byte of the field untouched. A
            // unit of 0x80 or above becomes '?', so the identifier stays plain ASCII.
            for (std::size_t k = 0; k + 1 < sizeof((*entry)->Coreimagekennung) && r.units[k]; ++k)
                (*entry)->Coreimagekennung[k] = r.units[k] < 0x80 ? char(r.units[k]) : '?';
        }
    }
}

void BuildMatrixMenu() {
    MenuRef menu = GetMenuHandle(kMatrixMenu);
    if (!menu) return;
    RemoveAllItems(menu);
    // Items follow the list order, so the first matrix is item 1.
    for (const Matrixeintrag& m : Matrixliste()) Pvappendmenu(menu, m.name);
}

void DisposeFilterMenus() {
    // Submenus go before the main menu, and both the vector and G_filterhdl are cleared, so no
    // disposed menu can be reached or disposed twice.
    for (MenuRef& sub : FilterSubmenus()) Pvdisposemenu(sub);
    FilterSubmenus().clear();
    if (G_filterhdl) {
        MenuRef menu = G_filterhdl;
        Pvdisposemenu(menu);
        G_filterhdl = nullptr;
    }
}

void BuildFilterMenu() {
    DisposeFilterMenus();
    // With an empty list the old menu is already gone and G_filterhdl stays nil, so users of
    // G_filterhdl must expect nil.
    if (!G_anffilterhdl) return;
    G_filterhdl = Pvcreatenewmenu(false, MenuText(kFilterMenuTitle));
    if (!G_filterhdl) return;
    // Numbers are handed out afresh on each build in list order: the first entry gets 11000, the
    // third 11002. An entry whose submenu cannot be made still uses up its number, so the numbers
    // follow list positions and not the visible items.
    UInt32 reference = kFirstFilterReference;
    for (Filtereintrag** e = G_anffilterhdl; e; e = (*e)->Naechstes) {
        (*e)->Menureferenz = reference++;
        MenuRef target = G_filterhdl;
        if (!(*e)->Kategorie.empty()) {
            // The last item whose text is the category leads to its submenu.
            target = nullptr;
            // Searches from the last item down to item 1. The text alone does not decide: a plain
            // filter item named like the category has no submenu, so target stays nil and the
            // search goes on.
            for (UInt16 item = CountMenuItems(G_filterhdl); item >= 1 && !target; --item) {
                Str255 text;
                GetMenuItemText(G_filterhdl, MenuItemIndex(item), text.data);
                MenuRef sub = nullptr;
                if (text == (*e)->Kategorie && GetMenuItemHierarchicalMenu(G_filterhdl, MenuItemIndex(item), &sub) == noErr)
                    target = sub;
            }
            if (!target) {
                // The first entry of a category creates its submenu; later entries with the same
                // category text find it through the search above.
                target = Pvcreatenewmenu(true, Str255());
                if (!target) continue;
                FilterSubmenus().push_back(target);
                Pvappendmenu(G_filterhdl, (*e)->Kategorie);
                SetMenuItemHierarchicalMenu(G_filterhdl, MenuItemIndex(CountMenuItems(G_filterhdl)), target);
            }
        }
        Pvappendmenu(target, (*e)->Name);
        SetMenuItemRefCon(target, SInt16(CountMenuItems(target)), (*e)->Menureferenz);
    }
    // Without this setting the menu is built but stays out of the menu bar, reachable only through
    // G_filterhdl.
    if (G_origingParameterPtr && G_origingParameterPtr->Showallmenuitems) {
        InsertMenu(G_filterhdl, kFilterMenuBefore);
        DrawMenuBar();
    }
}

void BuildAcquireMenu() {
    MenuRef menu = GetMenuHandle(kAcquireMenu);
    if (!menu) return;
    RemoveAllItems(menu);
    // The nine fixed entries and the separator added below make ten items, so the first plug-in
    // lands on item 11, which is kFirstAcquirePluginItem. A change to kAcquireTexts must change
    // that constant too.
    for (SInt16 text : kAcquireTexts) Pvappendmenu(menu, text ? MenuText(text) : Str255("-"));
    if (!G_anfscannenhdl) return;
    Pvappendmenu(menu, Str255("-"));
    for (Filtereintrag** e = G_anfscannenhdl; e; e = (*e)->Naechstes) Pvappendmenu(menu, (*e)->Name);
}

}  // namespace

void Matrixdateilesen(const Str255& name, SInt16 vRefNum, SInt32 dirID) {
    if (name == Str255("PkgInfo")) return;
    FSSpec spec{};
    if (FSMakeFSSpec(vRefNum, dirID, name.data, &spec) != noErr) return;
    SInt16 ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return;
    SInt32 length = 0;
    std::vector<UInt8> text;
    // A file that is empty or larger than 1,048,576 bytes is not read; Matrixtextlesen then gets
    // just the line end added below.
    if (GetEOF(ref, &length) == noErr && length > 0 && std::size_t(length) <= kMatrixFileLimit) {
        text.resize(std::size_t(length));
        SInt32 count = length;
        if (FSRead(ref, &count, text.data()) != noErr && count != length) text.clear();
        text.resize(std::size_t(std::max<SInt32>(count, 0)));
    }
    FSClose(ref);
    // The text ends with a line end, so the first line always ends.
    text.push_back('\r');
    text.push_back('\n');
    Matrixtextlesen(text, name);
}

void Extensionseinlesen(SInt32 flag) {
    if (flag) {
        // Both lists are freed and their counts reset before anything is read, so a second call
        // with the flag set does not double the entries. Built-in filters enter the list before
        // the plug-in folders are read.
        Filterlistefreigeben(G_anffilterhdl);
        Filterlistefreigeben(G_anfscannenhdl);
        G_filteranz = 0;
        G_scannenanz = 0;
        Matrixlisteanlegen();
        ReadBuiltinFilters();
        // A folder that both domains name (a data folder listed in both
        // XDG_DATA_HOME and XDG_DATA_DIRS) is read once.
        std::vector<std::pair<SInt16, SInt32>> gelesen;
        for (SInt32 domain : {kSupportLocalDomain, kSupportUserDomain}) {
            FSSpec plugins{};
            if (!Supportordnerda(domain, plugins, kSupportPlugins, true)) continue;
            // Volume and directory id together identify a folder; the id alone could match a
            // folder on another volume.
            const std::pair<SInt16, SInt32> ordner{plugins.vRefNum, plugins.parID};
            if (std::find(gelesen.begin(), gelesen.end(), ordner) != gelesen.end()) continue;
            gelesen.push_back(ordner);
            Pluginordnerlesen(plugins.vRefNum, plugins.parID, 0);
        }
    }
    // The menus are built last because they take their items from the lists filled above. With
    // flag 0 the lists stay as they are and only the menus are made again.
    BuildMatrixMenu();
    BuildFilterMenu();
    BuildAcquireMenu();
}
