// The menu command dispatch: finds the windows in front, ends the front
// image's click mode and text editing, and hands the command to the routine
// of its menu (shell/FileMenuCommands.h, WindowMenuCommands.h,
// ImageMenuCommands.h, MoreMenuCommands.h), to the text tool's font menus
// or to a plug-in filter.
#include "shell/MenuDispatch.h"

#include <iterator>

#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/FilmKinds.h"
#include "foundation/WindowLookup.h"
#include "platform/ui/FontMenus.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/PluginLists.h"
#include "processing/CoreFilters.h"
#include "processing/FilterPluginHost.h"
#include "records/Globals.h"
#include "shell/ImageMenuCommands.h"
#include "shell/FileMenuCommands.h"
#include "shell/MoreMenuCommands.h"
#include "shell/UnbuiltCommands.h"
#include "shell/WindowMenuCommands.h"
#include "tools/SpecialFunctions.h"
#include "tools/ToolOptionDialogs.h"
#include "tools/WindowClick.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

constexpr SInt16 kZoomMenu = 137;
constexpr SInt16 kColorsMenu = 164;
constexpr SInt16 kVariableDepthItem = 13;
// Ids 5011 to 5999 go to the font routine unless the table lists them. Only 5011 has the settings
// item; a choice from a higher id also sets the style.
constexpr SInt16 kFirstFontMenu = 5011;
constexpr SInt16 kLastFontMenu = 5999;
constexpr SInt16 kTextSettingsItem = 1;
constexpr SInt16 kCoreFilterNeedsImageMessage = 256;
constexpr SInt16 kNoFilterOnMovieMessage = 262;
constexpr SInt16 kFilterUndoText = 34;
constexpr SInt16 kFilterUndoContent = 15;
constexpr SInt16 kStyleMask = 15;  // bold, italic, underline, outline

using Menuroutine = void (*)(Menuekontext&, SInt16 item, SInt16 modifiers);

// Ties a menu id to its routine. An id should appear once in the table, because the search stops
// at the first match.
struct Menueintrag {
    SInt16 menuId;
    Menuroutine routine;
};

// Every menu with a routine of its own.
constexpr Menueintrag kMenues[] = {
    {128, Apfelmenuebehandlung},
    {131, Bildverschiebenmenuebehandlung},
    {132, Effektemenuebehandlung},
    {133, Hilfsprogrammemenuebehandlung},
    {137, Zoommenuebehandlung},
    {138, Invertierenmenuebehandlung},
    {139, Spiegelnmenuebehandlung},
    {140, Rastermenuebehandlung},
    {141, Kurzmenuebehandlung},
    {142, Filtermatrixmenuebehandlung},
    {144, Farbraummenuebehandlung},
    {145, Letzteordnermenuebehandlung},
    {146, Letztedateienmenuebehandlung},
    {148, Kanalmenuebehandlung},
    {149, Neumenuebehandlung},
    {150, Navigationsmenuebehandlung},
    {157, Scriptmenuebehandlung},
    {160, Dateimenuebehandlung},
    {161, Bearbeitenmenuebehandlung},
    {162, Bildmenuebehandlung},
    {163, Fenstermenuebehandlung},
    {164, Farbenmenuebehandlung},
    {165, Drehenmenuebehandlung},
    {166, Groessemenuebehandlung},
    {167, Kopierenmenuebehandlung},
    {168, Einsetzenmenuebehandlung},
    {169, Farbenblindheitmenuebehandlung},
    {171, Loeschenmenuebehandlung},
    {172, Hilfemenuebehandlung},
    {173, Farbtiefemenuebehandlung},
    {174, Einstellungenmenuebehandlung},
    {190, Erfassenmenuebehandlung},
    {196, Wiederoeffnenmenuebehandlung},
    {197, Suchenmenuebehandlung},
    {198, Alphakanalmenuebehandlung},
    {199, Farbmodusmenuebehandlung},
    {201, Katalogmenuebehandlung},
    {202, Umgebungenmenuebehandlung},
    {499, Gpsmenuebehandlung},
    {704, Externeeditorenmenuebehandlung},
    {-16490, Systemhilfemenuebehandlung},
};

// Holds the one observer, created empty on first use. The reference lets the setter replace it and
// the dispatch test and call it.
pv::shell::detail::MenuDispatchObserver& Beobachter() {
    static pv::shell::detail::MenuDispatchObserver observer;
    return observer;
}

// A null result is no error: Menuebehandlung then tries the font menus and after them the filter
// menus.
Menuroutine Routinefuer(SInt16 menuId) {
    for (const Menueintrag& e : kMenues)
        if (e.menuId == menuId) return e.routine;
    return nullptr;
}

// The text tool's font menus: the settings dialog, or a font (and with a
// style submenu, a style) for the text on the image.
void Schriftmenuebehandlung(Menuekontext& k, SInt16 menuId, SInt16 item) {
    if (!k.istbild || !k.bild) return;
    Bildrec* bild = k.bild;
    // Item 1 of 5011 is no font, so it must be caught before the font lookup below.
    if (menuId == kFirstFontMenu && item == kTextSettingsItem) {
        Textparameter(bild);
        return;
    }
    FMFontFamily family = 0;
    FMFontStyle style = 0;
    // The image is written only after a successful lookup, so a failed one leaves its font and
    // style as they were.
    if (GetFontFamilyFromMenuSelection(GetMenuHandle(menuId), MenuItemIndex(item), &family, &style) != noErr)
        return;
    bild->Textschriftindex16 = family;
    bild->Textstil16 = style;
    bild->Textschriftindex = family;
    // A font chosen directly in 5011 keeps the image's present Textstil; only the other font menus
    // change it. The mask drops higher bits: a style of 33 is stored as 1.
    if (menuId != kFirstFontMenu) bild->Textstil = style & kStyleMask;
    // Copied from the image and not from the lookup, so the parameter record receives the masked
    // style, or the kept one after a choice in 5011.
    G_origingParameterPtr->Editfontindex = bild->Textschriftindex;
    G_origingParameterPtr->Editfontstyle = bild->Textstil;
    Textparameteraktualisieren(bild);
}

// A plug-in filter's menu: the entry of the filter list whose menu reference
// is the item's reference value.
void Filtermenuebehandlung(Menuekontext& k, SInt16 menuId, SInt16 item) {
    // This is the last resort for ids that neither the table nor the font range takes, so an item
    // without a readable reference value ends here with no effect.
    UInt32 referenz = 0;
    MenuRef menu = G_filterhdl && GetMenuID(G_filterhdl) == menuId ? G_filterhdl : GetMenuHandle(menuId);
    if (GetMenuItemRefCon(menu, item, &referenz) != noErr) return;
    Filtereintrag* filter = nullptr;
    // Walks the linked list of handles until a link is null. Matching by reference value and not
    // by position means that menu order and list order may differ.
    for (Filtereintrag** h = G_anffilterhdl; h && *h; h = (*h)->Naechstes) {
        if ((*h)->Menureferenz == referenz) {
            filter = *h;
            break;
        }
    }
    if (!filter) return;
    const Str255 leer;
    if (k.istbild && k.bild) {
        // Tested before the kind of filter and before anything is saved for undo, so an image with
        // a movie gets only the message.
        if (k.bild->Bildfilm) {
            ALRTOK(kNoFilterOnMovieMessage, leer, leer, 0);
            return;
        }
        if (filter->Coreimage) {
            Corefilter(k.bild, filter);
        } else {
            // Must come before the filter runs, so that undo holds the image as it was. In the
            // branch above, Corefilter is called without this step.
            Bildretten(k.bild, kFilterUndoText, kFilterUndoContent, true);
            Photoshopfilter(k.bild, filter, false);
        }
        return;
    }
    // Without an image, a Core Image filter only brings up a message, while a plug-in filter is
    // still started, with a null image.
    if (filter->Coreimage)
        ALRTOK(kCoreFilterNeedsImageMessage, leer, leer, 0);
    else
        Photoshopfilter(nullptr, filter, true);
}

}  // namespace

// Asks for two front windows. The image comes from the front non-floating window, so a floating
// palette does not hide it; the other kinds are looked up from the frontmost window of any sort.
// An image and another kind can therefore both be reported.
Menuekontext Menuekontextholen() {
    Menuekontext k;
    if (WindowRef vorne = FrontNonFloatingWindow()) {
        Bildrec* bild = nullptr;
        // Both the result and the pointer are required, so istbild is true only with a usable
        // bild. Menuebehandlung relies on this when it passes k.bild on without a test.
        if (Bildfenstersuchen(bild, vorne) && bild) {
            k.bild = bild;
            k.istbild = true;
            // A document without frames carries four blanks (or nothing yet).
            k.farbbefehleerlaubt = bild->Filmtyp == FourCC("    ") || bild->Filmtyp == 0 || Filmworkslikegif(bild);
        }
    }
    WindowRef vorne = FrontWindow();
    k.istlayout = Layoutfenstersuchen(k.layout, vorne);
    k.istbrowser = Browsersuchen(k.browser, vorne);
    k.iststoryboard = Storyboardsuchen(k.storyboard, vorne);
    k.istmf = Mfsuchen(k.mf, vorne);
    k.istliste = Listefenstersuchen(vorne);
    return k;
}

// Works in a fixed order: take the context, clean up the front image, apply the control-key
// variant, tell the observer, run one routine, remove the highlight.
void Menuebehandlung(SInt16 menuId, SInt16 item, SInt16 modifiers, bool controlFlag) {
    Menuekontext k = Menuekontextholen();
    // Runs before menuId is looked at, so even a call with menuId 0 ends the click mode and the
    // text editing.
    if (k.istbild) {
        // Every command sees the image without an unfinished click mode or
        // text field.
        Sonderfunktionaus(k.bild);
        Bildtexteditentfernen(k.bild);
    }
    // Rewrites the choice before the dispatch: menu 137, item 2 with the control key becomes menu
    // 164, item 13. The observer and the routine see only the new pair.
    if (controlFlag && menuId == kZoomMenu && item == 2) {
        menuId = kColorsMenu;
        item = kVariableDepthItem;
    }
    if (menuId != 0) {
        // Called before the routine, so the observer sees the context as it was before the command
        // could change or close a window.
        if (Beobachter()) Beobachter()(menuId, item, k);
        // The table goes first, then the font range, and what is left is taken for a filter menu.
        // A new menu without a table entry would thus be searched for among the filters.
        if (Menuroutine routine = Routinefuer(menuId))
            routine(k, item, modifiers);
        else if (menuId >= kFirstFontMenu && menuId <= kLastFontMenu)
            Schriftmenuebehandlung(k, menuId, item);
        else
            Filtermenuebehandlung(k, menuId, item);
    }
    // Stands outside the test for menuId 0, so the highlight also goes when nothing was chosen.
    HiliteMenu(0);
}

namespace pv::shell::detail {
// Replaces the earlier observer. Passing nullptr leaves an empty function, which the dispatch
// tests for and skips.
void SetMenuDispatchObserver(MenuDispatchObserver observer) { Beobachter() = std::move(observer); }
}  // namespace pv::shell::detail
