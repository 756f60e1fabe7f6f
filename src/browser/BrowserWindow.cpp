// The browser window: making it for a folder, and closing it with its layout
// stored and everything it owns freed.
#include "browser/BrowserWindow.h"

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <string>
#include <vector>

#include "browser/BigPreview.h"
#include "browser/BrowserDrags.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserIdle.h"
#include "browser/FolderHistory.h"
#include "browser/FolderTree.h"
#include "browser/IptcPanel.h"
#include "codecs/Iptc.h"
#include "browser/PreviewStore.h"
#include "bridges/PrvControls.h"
#include "bridges/PrvNames.h"
#include "foundation/ModalDialogs.h"
#include "foundation/FileHelpers.h"
#include "foundation/TempCopies.h"
#include "metadata/KeywordPalette.h"
#include "platform/ui/WindowTitling.h"
#include "windows/WindowArrangement.h"
#include "windows/WindowTitles.h"
#include "foundation/Aliases.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/UpperServices.h"
#include "foundation/FileNames.h"
#include "foundation/Geometry.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HelpTags.h"
#include "foundation/WindowLookup.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/TextObjects.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "windows/ScrollBars.h"

namespace {

// Dereferences the global without a test. Neuerbrowser and Browserfensterschliessen return early
// while it is nil; other callers have to make sure of it themselves.
Parameterrec& WindowPrefs() { return *G_origingParameterPtr; }

// Menu ids of the tool bar popups: two per window, given back on close and
// taken again by the next window, so that opening and closing windows for a
// whole session never runs out of ids.
std::vector<SInt16>& FreieMenuids() {
    // Holds only the first id of a returned pair; the second is always that id plus one, so one
    // entry stands for two menus.
    static std::vector<SInt16> frei;
    return frei;
}
SInt16 g_naechstemenuid = 4192;

// Program string: the notice shown while a new window reads its folder.
constexpr SInt16 kLesehinweis = 592;

// Returned pairs are used up before new ones are drawn, the last returned first. With an empty
// list the first window gets 4192 and 4193, the next 4194 and 4195. Browserfensterfreigeben gives
// the pair back.
void MenuidsNehmen(Browserrec& b) {
    auto& frei = FreieMenuids();
    if (!frei.empty()) {
        b.Actionmenuid = frei.back();
        frei.pop_back();
        b.Formatmenuid = SInt16(b.Actionmenuid + 1);
        return;
    }
    b.Actionmenuid = g_naechstemenuid;
    b.Formatmenuid = SInt16(g_naechstemenuid + 1);
    g_naechstemenuid = SInt16(g_naechstemenuid + 2);
}

std::string WindowTitle(WindowRef w) {
    Str255 t;
    if (w) GetWTitle(w, t);
    return t.str();
}

// Title order as the toolbox comparison gives it: case folded first, then the
// bytes themselves.
bool TitelVor(const std::string& a, const std::string& b) {
    std::string la = a, lb = b;
    for (char& c : la) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : lb) c = char(std::tolower(static_cast<unsigned char>(c)));
    return la != lb ? la < lb : a < b;
}

// G_anfbrowserptr is a list head without a window of its own, so the walk looks at the successor
// and the insertion needs no special case for an empty list. An equal title goes before the
// existing one. With "Alpha" and "beta" in the list, "Beta" ties with "beta" after folding, the
// byte order puts the capital first, and the result is Alpha, Beta, beta.
void Einhaengen(Browserrec* neu, const std::string& titel) {
    Browserrec* p = G_anfbrowserptr;
    while (p->Naechstes && TitelVor(WindowTitle(p->Naechstes->Browserfenster), titel)) p = p->Naechstes;
    neu->Naechstes = p->Naechstes;
    p->Naechstes = neu;
}

// Starts with an empty rectangle and a zero range, so nothing can be seen or scrolled until the
// control is given its bounds and limits.
ControlRef BwSchieber(WindowRef w) {
    const Rect leer{};
    return NewControl(w, &leer, Str255(), true, 0, 0, 0, kControlScrollBarLiveProc, 0);
}

// Takes the field by reference and clears it, so a second release does nothing. The preview
// strip's scroll bar depends on this: both the closing of the preview window and the final release
// of the record call it.
void BwFreigeben(ControlRef& c) {
    if (c) DisposeControl(c);
    c = nullptr;
}

// The shell supplies this hook; while none is registered, activation is silently skipped.
void BwAktivieren(WindowRef w) {
    if (auto f = pv::services::Shell().Fensteraktivieren) f(w);
}
void BwDeaktivieren(WindowRef w) {
    if (auto f = pv::services::Shell().Fensterdeaktivieren) f(w);
}

}  // namespace

namespace pv::browser {

// The caller owns the returned string and must release it. If the conversion to MacRoman fails or
// yields nothing, `kurz` takes the end of the path, the part that tells deep folders apart: of 300
// bytes the first 45 are dropped.
CFStringRef Pfadtitel(SInt32 dirID, Str255& kurz) {
    kurz.clear();
    std::string pfad;
    if (pv::files::DirIDToPath(dirID, pfad) != noErr) return nullptr;
    CFStringRef titel = CFStringCreateWithCString(nullptr, pfad.c_str(), kCFStringEncodingUTF8);
    if (!titel || !PrvCFStringToPString(titel, kurz, kCFStringEncodingMacRoman) || kurz.empty())
        kurz.assign(std::string_view(pfad).substr(pfad.size() > 255 ? pfad.size() - 255 : 0));
    return titel;
}

// Trailing slashes are removed before the last component is cut out, so "/Fotos/Berlin/" gives
// "Berlin", while the root "/" stays as it is. The caller owns the returned string. Unlike
// Pfadtitel, the fallback for `kurz` keeps the first 255 bytes, as a name is recognised by its
// beginning.
CFStringRef Ordnertitel(SInt32 dirID, Str255& kurz) {
    kurz.clear();
    std::string pfad;
    if (pv::files::DirIDToPath(dirID, pfad) != noErr) return nullptr;
    while (pfad.size() > 1 && pfad.back() == '/') pfad.pop_back();
    const std::size_t schnitt = pfad.rfind('/');
    const std::string name = schnitt == std::string::npos || pfad.size() == 1 ? pfad : pfad.substr(schnitt + 1);
    if (name.empty()) return nullptr;
    CFStringRef titel = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
    if (!titel || !PrvCFStringToPString(titel, kurz, kCFStringEncodingMacRoman) || kurz.empty())
        kurz.assign(std::string_view(name).substr(0, std::min<std::size_t>(name.size(), 255)));
    return titel;
}

// Example: a list of 200, 5 x 3 cells of 100 x 120, a preview of 250, one status line, no drop
// area and a tool bar of 40 give a width of 200 + 500 + 250 + 15 = 965 and a height of 360 + 15 +
// 0 + 40 = 415. The record's pane and cell sizes must be set before the call.
void Fenstermasse(const Browserrec& b, SInt32 xcount, SInt32 ycount, SInt32& breite, SInt32& hoehe) {
    breite = b.Listebreite + b.Zellenbreite * xcount + b.Previewbreite + 15;
    hoehe = ycount * b.Zellenhoehe + b.Statuszeilen * 15 + b.Drophoehe + b.Toolbarhoehe;
}

void Einstellungenuebernehmen(Browserrec& b) {
    Parameterrec& p = WindowPrefs();
    // The setting works as a factor: 0 leaves the drop area out, 1 makes it 100 pixels high.
    // Neuerbrowser creates its scroll bar only for a height above zero.
    b.Drophoehe = p.Browsershowdroparea * 100;
    b.Listebreite = std::max<SInt32>(0, p.Browserwidth1);
    b.Previewbreite = std::max<SInt32>(0, p.Browserwidth3);
    b.Thumbfont = p.Browserthumbfont;
    b.Zeigename = p.Browsershowfilenames;
    b.Zeigegroesse = p.Browsershowfilesize;
    b.Zeigedatum = p.Browsershowdate;
    b.Zeigemoddatum = p.Browsershowmoddate;
    b.Zeigeforks = p.Browsershowfilesizewithforks;
    b.Zeigeexif = p.Browserexifdetails;
    b.Zeigepreviewtext = p.Browsershowpreviewtext;
    Thumbwertesetzen(&b);
    b.Sortierart = p.Browserthumbsortkind;
    b.Absteigend = p.Browsersorttopdown;
    b.Ordnerzuerst = p.Browsersortfoldersseparate;
    b.Autopreview = p.Browserthumbautopreview;
    b.Vergroessern = p.Browserthumbenlarge;
    b.Zeige100prozent = p.Browsershow100percentpreview != 0;
    b.Zeigehistogramm = p.Browsershowhistogramm != 0;
    b.Statuszeilen = p.Browsershowfooter != 0 ? 1 : 0;
    // A grid count of zero is replaced in the preferences themselves, not in the record.
    // Neuerbrowser reads the counts from there for Fenstermasse, so this function has to run
    // before the size is computed.
    if (p.Browserthumbxcount == 0) p.Browserthumbxcount = 5;
    if (p.Browserthumbycount == 0) p.Browserthumbycount = 3;
    b.Toolbarhoehe = p.Browsershowtools != 0 ? Gettoolheight() : 0;
    b.Favoritenhoehe = std::max<SInt32>(0, p.Browserfavoritedefault);
    b.Rawanzeigen = p.Browsershowraw != 0;
}

}  // namespace pv::browser

// The result and `browser` have to be read together. True with a record means a new window; false
// with a record means a window on this folder was already open and has been brought to the front;
// false with nil means nothing was opened.
bool Neuerbrowser(Browserrec*& browser, const FSSpec& folder) {
    browser = nullptr;
    if (!G_origingParameterPtr || !G_anfbrowserptr) return false;
    Parameterrec& p = WindowPrefs();
    G_previewwarnunggezeigt = false;
    Bereichstest(p.Browserpreviewlastscrollsize, 0, 400);
    // An empty name in the spec asks for a window without a folder: it gets a title from the
    // program strings, and neither the search for an open window nor the catalogue run takes
    // place.
    const bool mitordner = folder.name.length() > 0;
    Str255 titel;
    CFStringRef pfadtitel = nullptr;
    // Holds a reference to the variable, not its present value, so a title assigned further down
    // is released on whichever return is taken.
    struct Freigabe {
        CFStringRef& s;
        ~Freigabe() {
            if (s) CFRelease(s);
        }
    } pfadtitelfreigabe{pfadtitel};
    if (mitordner) {
        std::string pfad;
        if (pv::files::DirIDToPath(folder.parID, pfad) != noErr) return false;
        Browserspecrechinzufuegen(folder);
        // The title is the folder's whole path, or its whole name (in any
        // script, of any length: not the short form its record carries).
        pfadtitel = p.Browserpathinwindow != 0 ? pv::browser::Pfadtitel(folder.parID, titel)
                                               : pv::browser::Ordnertitel(folder.parID, titel);
        if (!pfadtitel) titel = folder.name;
        for (Browserrec* b = G_anfbrowserptr->Naechstes; b; b = b->Naechstes) {
            // Volume and directory id must both match, as a directory id alone is only unique
            // within its volume. Records without a window are passed over.
            if (b->Ordnervol != folder.vRefNum || b->Ordnerid != folder.parID || !b->Browserfenster) continue;
            BwDeaktivieren(FrontWindow());
            SelectWindow(b->Browserfenster);
            BwAktivieren(b->Browserfenster);
            Refreshbrowser(b, 1, 0);
            browser = b;
            return false;
        }
    } else {
        Stringholen(963, titel);
    }

    BwDeaktivieren(FrontWindow());
    auto* b = new Browserrec();
    // Marks the record as allocated here; Browserfensterfreigeben deletes only records that carry
    // this mark.
    b->Eigenerrecord = true;
    pv::browser::Einstellungenuebernehmen(*b);
    MenuidsNehmen(*b);

    SInt32 breite = 0, hoehe = 0;
    pv::browser::Fenstermasse(*b, p.Browserthumbxcount, p.Browserthumbycount, breite, hoehe);
    // Two areas are kept apart: `desktop` covers all screens and decides whether a stored position
    // can still be seen, `nutzbar` is the main screen and serves for the default place and the
    // fitting. The fixed 1024 x 768 stands in when there is no desktop region.
    Rect desktop{0, 0, 768, 1024};
    if (RgnHandle gray = GetGrayRgn()) GetRegionBounds(gray, &desktop);
    Rect nutzbar = desktop;
    if (GDHandle g = GetMainDevice()) nutzbar = (**g).gdRect;
    // The title bar (22 pixels and the frame's line) just below the menu bar.
    Point oben{SInt16(nutzbar.top + GetMBarHeight() + 25), SInt16(nutzbar.left + 3)};
    const Point gespeichert = p.Browserpos;
    const bool aufschirm = PtInRect(gespeichert, &desktop);
    // A zero in either coordinate counts as no stored position. A place outside the screens, for
    // instance on a monitor since unplugged, is accepted only while the bounds check is switched
    // off.
    if (gespeichert.h != 0 && gespeichert.v != 0 && (aufschirm || p.Displayverifywindowbounds == 0)) {
        oben = gespeichert;
        if (p.Browsersize.h >= 1 && p.Browsersize.v >= 1) {
            // Browserverifywidthheight gets the record itself, so the preview width is kept and
            // put back: the stored window size may be adjusted, but the pane keeps the width from
            // the settings.
            const SInt32 vorher = b->Previewbreite;
            breite = p.Browsersize.h;
            hoehe = p.Browsersize.v;
            Browserverifywidthheight(b, breite, hoehe);
            b->Previewbreite = vorher;
        }
    }
    if (p.Displayverifywindowbounds != 0) {
        // Shrinks by whole columns, and the second condition stops it at the last one. With the
        // left edge at 3, a width of 965, a screen ending at 800, a list of 200, cells of 100 and
        // a preview of 250, the width goes to 865 and then 765, since 3 + 765 fits.
        while (oben.h + breite > nutzbar.right && breite - 15 > b->Zellenbreite + b->Listebreite + b->Previewbreite)
            breite -= b->Zellenbreite;
        while (oben.v + hoehe > nutzbar.bottom && hoehe - b->Statuszeilen * 15 - b->Drophoehe > b->Zellenhoehe)
            hoehe -= b->Zellenhoehe;
    }
    const Rect grenzen{oben.v, oben.h, SInt16(oben.v + hoehe), SInt16(oben.h + breite)};
    b->Browserfenster = Prvfenstererzeugen(titel, grenzen, true, true);
    if (!b->Browserfenster) {
        delete b;
        return false;
    }
    // The window was created with the short title, which holds at most 255 bytes; the string
    // object then puts the full title in its place, in whatever script it is written.
    if (pfadtitel) SetWindowTitleWithCFString(b->Browserfenster, pfadtitel);
    // The record joins the list before the window is shown and its handlers are installed, so code
    // reached through the window's events can already find it there.
    Einhaengen(b, titel.str());
    Prvfenstershow(b->Browserfenster);
    SetPortWindowPort(b->Browserfenster);
    Prvactivatewindowliveresizebit(b->Browserfenster, false);
    if (auto handler = pv::services::Shell().Browsereventhandler) {
        // The routine pointer is kept in the record because it must stay valid as long as the
        // handler is installed; Browserfensterfreigeben disposes it after the window.
        b->Browsereventupp = NewEventHandlerUPP(handler);
        Prvinstallextendedwindoweventhandler(b->Browserfenster, b->Browsereventupp, &b->Browsereventhandler, b);
    }
    if (auto handler = pv::services::Shell().Browserscrolleventhandler) {
        b->Scrollupp = NewEventHandlerUPP(handler);
        Prvinstallscrolleventhandler(b->Browserfenster, b->Scrollupp, &b->Scrollhandlerref, b, kEventMouseWheelMoved);
    }
    Browseraddtopcontrols(b);
    HMInstallWindowContentCallback(b->Browserfenster, NewHMWindowContentUPP(Browserhelptagcallback));
    HMSetHelpTagsDisplayed(true);
    Browsersetfontandsize();

    b->Thumbscrollbar = BwSchieber(b->Browserfenster);
    b->Listeschieber = BwSchieber(b->Browserfenster);
    b->Listehschieber = BwSchieber(b->Browserfenster);
    // The favourites and drop scroll bars exist only if their pane has a height, so code using
    // these two fields has to expect nil.
    if (b->Favoritenhoehe > 0) b->Favoritenscrollbar = BwSchieber(b->Browserfenster);
    if (b->Drophoehe > 0) b->Dropscrollbar = BwSchieber(b->Browserfenster);
    Browseroffsetsueberpruefen(b);

    {
        // A notice in the status line's place while the folder is read.
        Rect port{};
        GetWindowPortBounds(b->Browserfenster, &port);
        Str255 hinweis;
        Stringholen(kLesehinweis, hinweis);
        Genevasetzen();
        TextSize(9);
        TextFace(normal);
        MoveTo(SInt16(port.left + 1), SInt16(port.bottom - 4));
        DrawString(hinweis);
        Systemfontsetzen();
        TextSize(12);
        // Reading the folder follows at once, without a return to the event loop, so the buffered
        // notice has to be pushed to the screen here or it would not appear in time.
        PrvFlushWindow(b->Browserfenster);
    }
    b->Ordnervol = folder.vRefNum;
    b->Ordnerid = folder.parID;
    Browserrefreshfolderliste(b);
    if (mitordner) {
        Browsercatalog(folder.vRefNum, folder.parID, b, true);
        SInt32 erste = 0, spalten = 0;
        if (Getfolderposition(folder.vRefNum, folder.parID, erste, spalten)) {
            // The stored row is taken over only after the catalogue run and is then checked,
            // because the folder may hold fewer entries now than when the position was stored. The
            // stored column count is not taken over.
            b->Erstezeile = erste;
            SInt32 letzte = 0;
            Browserverifyyoff(b, letzte);
        }
    }
    Browsercontrolsverschieben(b);
    Rect liste{}, items{}, fav{};
    Listerectholen(b, liste);
    Itemrectholen(b, items);
    Favoriterectholen(b, fav);
    Browsercontrolszeichnen(b, true, liste, items, fav);
    Browserdragroutineninstallieren(b);
    b->Vorschaudateispec = FSSpec{};
    b->Vorschaudateiversucht = false;
    // The panes that were open at the last close come back; Browserfensterschliessen writes both
    // of these settings.
    if (p.Browsershowpreviewwindow != 0) Browsersuboeffnen(b);
    if (p.Browsershowiptcwindow != 0 && Browseriptcfensterverfuegbar()) Browseriptcfensteroeffnen(b);
    Browserblisteautoscroll(b);
    BwAktivieren(b->Browserfenster);
    if (p.Windowarrange == 1) Panordnen(-1);
    if (p.Browserkeywordwindowopen != 0 && !G_keywordwindowrec.Keywordfenster) Keywordwindowshowhide();
    Invalfenster(b->Browserfenster);
    Preparebigpreviewthread(b);
    browser = b;
    return true;
}

// Position and size are read while the window still exists and go into the preferences for the
// next opening. In both points the vertical value comes first: top and left, then height and
// width. Without a preview window nothing happens.
void Browserpreviewfensterloeschen(Browserrec* browser) {
    if (!browser || !browser->Previewfenster) return;
    if (G_origingParameterPtr && IsValidWindowPtr(browser->Previewfenster)) {
        Rect r{};
        GetWindowBounds(browser->Previewfenster, kWindowContentRgn, &r);
        G_origingParameterPtr->Browserpreviewwindowposition = Point{r.top, r.left};
        G_origingParameterPtr->Browserpreviewwindowsize = Point{SInt16(r.bottom - r.top), SInt16(r.right - r.left)};
    }
    Browserdelgworlds(browser);
    BwFreigeben(browser->Previewstreifenscrollbar);
    Prvfensterloeschen(browser->Previewfenster);
    browser->Previewfenster = nullptr;
    // Comes after the field is cleared, so that the line is drawn for a browser that no longer has
    // a preview window.
    if (browser->Browserfenster) Browserzeileausgeben(browser);
}

// Does not touch the list: the caller must have unlinked the record first, or the list would keep
// a pointer to freed memory. The order inside matters too, as what hangs on the window goes before
// it and the routine pointers its handlers use go after it.
void Browserfensterfreigeben(Browserrec* b) {
    if (!b) return;
    Browsertemploeschen(b);
    Browserdragroutinenentfernen(b);
    if (b->Edittxnobjekt) {
        TXNDeleteObject(b->Edittxnobjekt);
        b->Edittxnobjekt = nullptr;
    }
    BwFreigeben(b->Previewstreifenscrollbar);
    // The validity test passes over fields whose window is already gone, as the IPTC window is
    // when Browserfensterschliessen has disposed it beforehand.
    for (WindowRef* w : {&b->Subfenster, &b->Iptcfenster, &b->Toolfenster})
        if (*w && IsValidWindowPtr(*w)) Prvfensterloeschen(*w);
    if (b->Iptcdaten) Exitiptchdl(b->Iptcdaten);
    if (b->Iptckommentar) DisposeHandle(b->Iptckommentar);
    b->Iptckommentar = nullptr;
    // A height of zero makes the following call remove the controls instead of building them. This
    // has to happen while the window exists and before the menu ids go back to the pool, or a new
    // window could take ids whose menus are still in the list.
    b->Toolbarhoehe = 0;
    Browseraddtopcontrols(b);  // the popups' menus leave the menu list
    if (b->Browserfenster && IsValidWindowPtr(b->Browserfenster)) {
        HMInstallWindowContentCallback(b->Browserfenster, nullptr);
        Prvfensterloeschen(b->Browserfenster);
    }
    b->Browserfenster = nullptr;
    // Only now, with the window and its handlers gone, can nothing call through these pointers any
    // more.
    if (b->Browsereventupp) DisposeEventHandlerUPP(b->Browsereventupp);
    if (b->Scrollupp) DisposeEventHandlerUPP(b->Scrollupp);
    b->Browsereventupp = b->Scrollupp = nullptr;
    Browserlisteloeschen(b->Dateieintraege, b->Eintraganzahl);
    // The drop list's items, a pending copy or move and the drag's lists go
    // with the window: nothing will ever work them off.
    b->Dropliste.clear();
    b->Ordnerablage.clear();
    b->Eigenablage.clear();
    b->Ordnerzeilen.clear();
    // Only the first id is returned, as MenuidsNehmen derives the second. Clearing both fields
    // keeps a record that is not deleted from returning its pair twice.
    if (b->Actionmenuid) FreieMenuids().push_back(b->Actionmenuid);
    b->Actionmenuid = b->Formatmenuid = 0;
    if (b->Eigenerrecord) delete b;
}

// Accepts the browser window, its preview or its IPTC window, and closes the whole browser in each
// case; for the keyword palette it takes the first browser in the list. The settings are gathered
// first, while the windows and panes can still be measured, and only then is the record unlinked
// and released.
void Browserfensterschliessen(WindowRef window) {
    if (!window || !G_anfbrowserptr || !G_origingParameterPtr) return;
    const bool palette = window == G_keywordwindowrec.Keywordfenster;
    Browserrec* vor = G_anfbrowserptr;
    // `vor` stops one record before the match, because the list is singly linked and unlinking
    // needs the predecessor. If nothing matches it ends on the last record, whose successor is
    // nil.
    while (vor->Naechstes) {
        Browserrec* b = vor->Naechstes;
        if (palette || b->Browserfenster == window || b->Previewfenster == window || b->Iptcfenster == window) break;
        vor = b;
    }
    Browserrec* b = vor->Naechstes;
    if (!b) return;
    // Files dropped on the window just before it closes (the close came
    // before the idle pass that copies them) are copied or moved now, not
    // forgotten.
    if (!b->Eigenablage.empty() || !b->Ordnerablage.empty()) Browsercopy(b);
    Parameterrec& p = WindowPrefs();
    // A strip height of zero is not stored, so the last real height survives a session in which
    // the strip was not shown.
    if (b->Previewstreifenhoehe != 0) p.Browserpreviewlastscrollsize = b->Previewstreifenhoehe;
    // Must be read before the next call, which clears the field; afterwards the setting would
    // always be 0.
    p.Browsershowpreviewwindow = b->Previewfenster ? 1 : 0;
    Browserpreviewfensterloeschen(b);
    // Without the panel the setting stays as the user left it.
    if (Browseriptcfensterverfuegbar()) p.Browsershowiptcwindow = b->Iptcfenster ? 1 : 0;
    if (b->Iptcfenster && IsValidWindowPtr(b->Iptcfenster)) {
        Rect r{};
        GetWindowBounds(b->Iptcfenster, kWindowContentRgn, &r);
        p.Browseriptcwindowposition = Point{r.top, r.left};
        p.Browseriptcwindowsize = Point{SInt16(r.bottom - r.top), SInt16(r.right - r.left)};
        Prvfensterloeschen(b->Iptcfenster);
    }
    p.Browserkeywordwindowopen = G_keywordwindowrec.Keywordfenster ? 1 : 0;
    if (b->Ordnerid != 0 && G_folderptr) {
        std::string pfad;
        FSSpec ordner;
        if (pv::files::DirIDToPath(b->Ordnerid, pfad) == noErr && pv::files::PathToSpec(pfad, ordner) == noErr) {
            AliasHandle alias = nullptr;
            // The old alias is disposed only once the new one exists, so a folder that can no
            // longer be resolved leaves the last remembered one in place. G_folderptr owns the
            // handle from here on.
            if (Newaliasfuerordner(ordner, alias) == noErr && alias) {
                if (G_folderptr->Browserlast) DisposeHandle(reinterpret_cast<Handle>(G_folderptr->Browserlast));
                G_folderptr->Browserlast = alias;
            }
        }
    }
    if (b->Browserfenster) {
        Rect r{};
        GetWindowBounds(b->Browserfenster, kWindowContentRgn, &r);
        // Content bounds of top 60, left 20, bottom 660 and right 1020 are stored as position (60,
        // 20) and size (600, 1000), vertical value first. Neuerbrowser reads both points in the
        // same order.
        p.Browserpos = Point{r.top, r.left};
        p.Browsersize = Point{SInt16(r.bottom - r.top), SInt16(r.right - r.left)};
    }
    // The grid as last shown becomes the default for the next window; a zero stored here is
    // replaced by Einstellungenuebernehmen.
    p.Browserthumbxcount = b->Spalten;
    p.Browserthumbycount = b->Sichtbarezeilen;
    p.Browserwidth1 = b->Listebreite;
    p.Browserwidth3 = b->Previewbreite;
    Browserdelgworlds(b);
    // The tasks are only asked to stop: their records outlive the window
    // until the idle step frees them.
    Killthread(b);
    Killbigpreviewthread(b);
    // Taken out of the list before the release, as Browserfensterfreigeben may delete the record.
    vor->Naechstes = b->Naechstes;
    b->Naechstes = nullptr;
    Browserfensterfreigeben(b);
    if (WindowRef vorn = FrontWindow()) BwAktivieren(vorn);
}

// Compares the parent folder's id and the short name, and returns the first match in the list's
// title order. The search runs through the entries of the open browsers, so its cost grows with
// their total number.
Browserrec* Browserzunameptrsuchen(const Browserdateirec& eintrag) {
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes)
        for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster)
            if (e->Elternordnerid == eintrag.Elternordnerid && e->Dateiname == eintrag.Dateiname) return b;
    return nullptr;
}

// Copies bytes as they are, without looking for a terminator or converting characters; a block of
// 300 bytes gives its first 255.
void Gettextstr(Ptr block, Str255& text) {
    text.clear();
    if (!block) return;
    const Size laenge = std::min<Size>(GetPtrSize(block), 255);
    if (laenge > 0) text.assign(std::string_view(block, std::size_t(laenge)));
}

void Browser_init() {
    static bool fertig = false;
    if (fertig) return;
    // Set before the initialisers run, so a call coming back in from one of them returns at once.
    fertig = true;
    Fensterutilities_init();
    Aliasutil_init();
    Prvfile_init();
    Io_init();
    // Resets the id pool, so this must run before the first window takes its ids; later it would
    // hand out ids that are still in use.
    FreieMenuids().clear();
    g_naechstemenuid = 4192;
}

bool Pvaddfilepreview() {
    if (!G_origingParameterPtr) return false;
    const Parameterrec& p = *G_origingParameterPtr;
    return p.Browserthumbautopreview == 1 && (p.Browseraddpreviewkind == 0 || p.Browseraddpreviewkind == 1);
}

// ---- Help tags

namespace pv::browser {

// The upper bounds are inclusive and the result is the longest name that still gets no tag: in a
// cell 120 wide the limit is 25, so a name of 26 characters is the first to get one.
SInt32 Namengrenze(SInt32 zellenbreite) {
    if (zellenbreite <= 55) return 10;
    if (zellenbreite <= 85) return 15;
    if (zellenbreite <= 105) return 17;
    if (zellenbreite <= 155) return 25;
    if (zellenbreite <= 205) return 35;
    if (zellenbreite <= 305) return 50;
    return 70;
}

// `lokal` must be in the window's local coordinates. Cells, tool bar and status line are tried in
// this order, and `heiss` has a meaning only when the result is true. G_origingParameterPtr is
// used without a test, so the caller has to check it.
bool Hilfetext(Browserrec& b, Point lokal, Str255& text, Rect& heiss) {
    text.clear();
    const Rect port = [&] {
        Rect r{};
        GetWindowPortBounds(b.Browserfenster, &r);
        return r;
    }();
    Rect items{};
    Itemrectholen(&b, items);
    if (PtInRect(lokal, &items) && b.Zellenbreite > 0 && b.Zellenhoehe > 0) {
        const SInt32 spalte = (lokal.h - items.left) / b.Zellenbreite, zeile = (lokal.v - items.top) / b.Zellenhoehe;
        if (spalte < b.Spalten) {
            // With cells of 100 x 120 starting at (200, 40), five columns and first row 4, a
            // pointer at h 430, v 300 lies in column 2, row 2, which gives 2 + 5 * (4 + 2) = 32.
            // The 64-bit product and the range test keep a huge row number from wrapping into a
            // valid index.
            const SInt64 index = spalte + SInt64(b.Spalten) * (b.Erstezeile + zeile);
            if (Browserdateirec* e = index <= 0x7FFFFFFF ? Browserdateiptrmitindexholen(&b, SInt32(index)) : nullptr) {
                // The full name is measured where there is one, as the short name may be cut and
                // would then hide that the name is too long for its cell.
                const SInt32 laenge = e->Unicodenamegueltig ? e->Unicodename.length : e->Dateiname.length();
                if (G_origingParameterPtr->Browserdisplayhelptagsforlongnames != 0 &&
                    laenge > Namengrenze(b.Zellenbreite)) {
                    std::string utf8;
                    if (!e->Unicodenamegueltig ||
                        pv::files::UnicodeNameToDisk(pv::files::UniView(e->Unicodename), utf8) != noErr)
                        utf8 = e->Dateiname.str();
                    text.assign(utf8);
                    heiss = Rect{SInt16(items.top + zeile * b.Zellenhoehe), SInt16(items.left + spalte * b.Zellenbreite),
                                 SInt16(items.top + (zeile + 1) * b.Zellenhoehe),
                                 SInt16(items.left + (spalte + 1) * b.Zellenbreite)};
                }
            }
        }
    }
    Rect tool{};
    Iconrectholen(&b, tool);
    if (!EmptyRect(&tool) && PtInRect(lokal, &tool)) {
        // The count comes from the preferences, so it is limited before it serves as an index into
        // the symbol list and the rectangles.
        const SInt32 anzahl = std::clamp<SInt32>(G_origingParameterPtr->Browsericoncount, 0, 19);
        SInt32 rechts = tool.left;
        for (SInt32 i = 0; i < anzahl; ++i) {
            Rect box{};
            Gettooliconrect(i, box);
            rechts = std::max<SInt32>(rechts, box.right);
            // Either the computed slot or the symbol's own rectangle counts as a hit, but the tag
            // is always attached to the slot.
            if (PtInRect(lokal, &box) || PtInRect(lokal, &b.Toolsymbolrects[i])) {
                // The command codes count from 0 and the strings from 1, so code 4 shows string 5.
                PVGetIndString(text, 145, SInt16(G_origingParameterPtr->Browsericonlist[i] + 1));
                heiss = box;
                return !text.empty();
            }
        }
        if (PtInRect(lokal, &b.Suchfeldrect)) {
            PVGetIndString(text, 145, 25);
            heiss = b.Suchfeldrect;
        } else {
            PVGetIndString(text, 145, 24);
            heiss = tool;
            // The remaining strip begins at the right edge of the rightmost symbol, which the loop
            // has found by now because no symbol was hit.
            heiss.left = SInt16(rechts);
        }
        return !text.empty();
    }
    if (b.Statuszeilen > 0) {
        const SInt16 u = port.bottom;
        // The boxes are measured up from the bottom of the window. The last three overlap by one
        // pixel, and as the loop does not stop at a hit, the later one wins: x = 253 lies in the
        // fourth and fifth boxes and shows string 5.
        const Rect kaesten[6] = {{SInt16(u - 14), 0, u, 70},       {SInt16(u - 14), 71, u, 220},
                                 {SInt16(u - 14), 221, u, 238},    {SInt16(u - 15), 238, SInt16(u + 1), 254},
                                 {SInt16(u - 15), 253, SInt16(u + 1), 269}, {SInt16(u - 15), 268, SInt16(u + 1), 284}};
        for (SInt16 i = 0; i < 6; ++i)
            if (PtInRect(lokal, &kaesten[i])) {
                PVGetIndString(text, 9993, SInt16(i + 1));
                heiss = kaesten[i];
            }
    }
    return !text.empty();
}

}  // namespace pv::browser

OSStatus Browserhelptagcallback(WindowRef window, Point global, HMContentRequest anfrage, HMContentProvidedType* geliefert,
                                HMHelpContentPtr inhalt) {
    if (anfrage == kHMDisposeContent && inhalt) {
        inhalt->content[0].contentType = inhalt->content[1].contentType = kHMNoContent;
        return noErr;
    }
    if (anfrage != kHMSupplyContent || !geliefert || !inhalt) return noErr;
    *geliefert = kHMContentNotProvided;
    Browserrec* b = nullptr;
    // The lookup alone is not enough: the tags belong to the browser window itself, so the found
    // record must have exactly this window. Until a text is found, the answer stays "not
    // provided".
    if (!Browsersuchen(b, window) || !b || window != b->Browserfenster || !G_origingParameterPtr) return noErr;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    // GlobalToLocal converts for the current port, so the window's port is set first; the previous
    // one is restored before returning, as the help manager may call at any moment.
    SetPortWindowPort(window);
    Point lokal = global;
    GlobalToLocal(&lokal);
    Str255 text;
    Rect heiss{};
    const bool gefunden = pv::browser::Hilfetext(*b, lokal, text, heiss);
    if (gefunden && G_origingParameterPtr->Displayshowtooltips != 0) Hilfetagsetzen(*inhalt, *geliefert, heiss, text);
    SetPort(alt);
    return noErr;
}
