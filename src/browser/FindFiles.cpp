/*
 * Runs a modal dialog whose lower part is a growing and shrinking list of search rows, and hands
 * the result to Browserdosearch. Findenzeilen holds the state of the open dialog. A change to the
 * rows goes one way round: FindenLesen reads the controls into a Searchrec, Zeileentfernen or
 * Zeilehinzufuegen edits that record, and FindenAufbauen tears the rows down and builds them again
 * from it. Text typed so far survives because it is read first. G_searchrec and the preferences
 * are written after OK, so a cancelled dialog leaves both alone.
 */
#include "browser/FindFiles.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "browser/BrowserEntries.h"
#include "browser/FlatView.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/SmallUtilities.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"

namespace {

constexpr SInt16 kFindendialog = 472, kFindenzeile = 1800, kFindenarten = 14000, kFindeneinheit = 962;
constexpr SInt16 kFindenposition = 151;
constexpr SInt16 kFindenersteMenuid = 12049;
// Fixed items: 3, 5, 6, 7, 8 options, 9 and 10 the match mode.
constexpr SInt16 kFindenUnterordner = 3, kFindenOhneresource = 5, kFindenNeuesfenster = 6, kFindenUnsichtbar = 7,
                 kFindenMitendung = 8, kFindenJedes = 9, kFindenAlle = 10;
// Positions in a row.
constexpr SInt16 kFindenArt = 1, kFindenOp = 2, kFindenText = 3, kFindenEinheit = 4, kFindenWeg = 5, kFindenDazu = 6;

// The dialog's rows: each row's two menus, disposed when its items go.
struct Findenzeilen {
    DialogRef dialog = nullptr;
    SInt16 n = 0;  // items before the first row
    SInt32 anzahl = 0;
    SInt16 naechsteid = kFindenersteMenuid;
    Rect anfang{};
    std::vector<MenuRef> menus;
    std::vector<SInt32> arten;  // each row's kind as built
    // Dialog item number of position p (1 to 6) in row r, counted from 0. With n = 10, the text of
    // row 2 is 10 + 12 + 3 = 25; Browserfilessuchen undoes this with (25 - 10 - 1) / 6 = 2 and 14
    // % 6 + 1 = 3. The factor 6 has to equal the number of items appended for a row.
    SInt16 Item(SInt32 r, SInt16 p) const { return SInt16(n + 6 * r + p); }
};

MenuRef FindenMenu(Findenzeilen& z, SInt16 liste, bool ohneprefix) {
    MenuRef m = NewMenu(z.naechsteid++, Str255());
    // The string list is read until an empty string comes back, so a gap in it would cut the menu
    // short. With ohneprefix the first two characters of a longer text are dropped.
    for (SInt16 i = 1;; ++i) {
        Str255 text;
        PVGetIndString(text, liste, i);
        if (text.empty()) break;
        Pvappendmenu(m, ohneprefix && text.length() > 2 ? Str255(text.view().substr(2)) : text);
    }
    z.menus.push_back(m);
    return m;
}

void FindenPopup(Findenzeilen& z, SInt16 item, MenuRef menu, SInt32 wert) {
    ControlRef c = DialogControlHandleHolen(z.dialog, item);
    if (!c) return;
    SetControlPopupMenuHandle(c, menu);
    // The maximum follows the menu's length before the value is set, and a stored value outside
    // the menu is pulled to its first or last item.
    SetControlMaximum(c, SInt16(CountMenuItems(menu)));
    SetControlValue(c, SInt16(std::clamp<SInt32>(wert, 1, CountMenuItems(menu))));
}

std::string FindenHeute() {
    Str255 text;
    Prvdatestring(UInt32(pv::browser::Unixzeitnach1904(std::time(nullptr))), 0, text);
    return pv::text::MacRomanToUtf8(text.view());
}

void FindenZeilezufuegen(Findenzeilen& z, const Suchkriterium& k) {
    AppendDialogItemList(z.dialog, kFindenzeile, appendDITLBottom);
    // The old row count is the new row's index; it grows at the end, after the items were
    // addressed with it.
    const SInt32 r = z.anzahl;
    FindenPopup(z, z.Item(r, kFindenArt), FindenMenu(z, kFindenarten, true), k.Kriteriumart);
    // List 14000 holds the kinds, 14001 to 14005 the operators: kind 4 takes its operators from
    // 14000 + 3 = 14003.
    FindenPopup(z, z.Item(r, kFindenOp),
                FindenMenu(z, SInt16(kFindenarten + pv::browser::findfiles::Operatorliste(k.Kriteriumart)), false),
                k.Kriteriumoperator);
    Str255 einheit;
    if (k.Kriteriumart == 2) Stringholen(kFindeneinheit, einheit);
    ItemTextSetzen(z.dialog, z.Item(r, kFindenEinheit), einheit);
    std::string text(k.Kriteriumtext.view());
    // A date row without text starts with today's date, and a size row without text is filled from
    // its byte count: 20480 becomes "20".
    if ((k.Kriteriumart == 3 || k.Kriteriumart == 4) && text.empty()) text = FindenHeute();
    if (k.Kriteriumart == 2 && text.empty() && k.Kriteriumzahl > 0) text = std::to_string(k.Kriteriumzahl / 1024);
    Itemtextutf8setzenausstring(z.dialog, z.Item(r, kFindenText), Str255(text));
    Itemtextselektieren(z.dialog, z.Item(r, kFindenText));
    z.arten.push_back(k.Kriteriumart);
    ++z.anzahl;
}

void FindenKnoepfe(Findenzeilen& z) {
    // Buttons are hidden here and not shown again. That works because a changed row count goes
    // through FindenAufbauen, which makes new items.
    for (SInt32 r = 0; r < z.anzahl; ++r) {
        if (r + 1 == z.anzahl && z.anzahl >= pv::browser::findfiles::kZeilenhoechstens)
            HideDialogItem(z.dialog, z.Item(r, kFindenDazu));
        if (z.anzahl < 2) HideDialogItem(z.dialog, z.Item(r, kFindenWeg));
    }
}

Searchrec FindenLesen(const Findenzeilen& z) {
    Searchrec rec;
    for (SInt32 r = 0; r < z.anzahl && r < kSuchkriterienmax; ++r) {
        const SInt32 art = Popupcontrolwertholen(z.dialog, z.Item(r, kFindenArt));
        const SInt32 op = Popupcontrolwertholen(z.dialog, z.Item(r, kFindenOp));
        Str255 text;
        Itemtextutf8holeninstring(z.dialog, z.Item(r, kFindenText), text);
        rec.zeilen[rec.anzahl++] = pv::browser::findfiles::Zeilelesen(art, op, std::string(text.view()));
    }
    return rec;
}

void FindenAlleweg(Findenzeilen& z) {
    // The rows are the last items of the dialog, so cutting 6 * anzahl from the end leaves the
    // fixed ones. The items go before the menus, as their popup controls still refer to them.
    if (z.anzahl > 0) ShortenDITL(z.dialog, SInt16(6 * z.anzahl));
    for (MenuRef m : z.menus) DisposeMenu(m);
    z.menus.clear();
    z.arten.clear();
    z.anzahl = 0;
    z.naechsteid = kFindenersteMenuid;
    SizeWindow(GetDialogWindow(z.dialog), SInt16(z.anfang.right - z.anfang.left), SInt16(z.anfang.bottom - z.anfang.top),
               true);
}

void FindenAufbauen(Findenzeilen& z, const Searchrec& rec) {
    FindenAlleweg(z);
    for (SInt32 r = 0; r < rec.anzahl; ++r) FindenZeilezufuegen(z, rec.zeilen[r]);
    FindenKnoepfe(z);
}

}  // namespace

namespace pv::browser::findfiles {

// Both date kinds share list 3, and a kind not named here gets list 5. Browserfilessuchen compares
// these numbers to decide whether a row must be rebuilt.
SInt32 Operatorliste(SInt32 art) {
    switch (art) {
        case 1: return 1;
        case 2: return 2;
        case 3:
        case 4: return 3;
        case 5: return 4;
        default: return 5;
    }
}

Suchkriterium Zeilelesen(SInt32 art, SInt32 op, const std::string& text) {
    Suchkriterium k;
    k.Kriteriumart = art;
    k.Kriteriumoperator = op;
    std::string t = text;
    if (art == 5 && !t.empty() && t[0] == '.') t.erase(0, 1);
    k.Kriteriumtext.assign(t);
    if (art == 2) {
        // atoll gives 0 for text without leading digits. The limit 0x7fffffff / 1024 = 2097151 is
        // applied before multiplying, so the byte count stays within SInt32: "500" gives 512000,
        // "3000000" gives 2147482624.
        long long kb = std::atoll(t.c_str());
        k.Kriteriumzahl = SInt32(std::clamp<long long>(kb, 0, 0x7fffffff / 1024) * 1024);
    }
    if (art == 3 || art == 4) {
        // The first form that uses up the whole text wins. If none fits, Kriteriumdatum keeps its
        // initial value.
        for (const char* form : {"%x", "%Y-%m-%d", "%d.%m.%Y", "%m/%d/%Y", "%m/%d/%y"}) {
            std::tm tm{};
            const char* ende = strptime(t.c_str(), form, &tm);
            if (!ende || *ende) continue;
            tm.tm_hour = 0;
            tm.tm_min = 0;
            tm.tm_sec = 1;
            // -1 lets mktime find out whether daylight saving time applied on that day; a fixed 0
            // would shift summer dates by an hour.
            tm.tm_isdst = -1;
            const SInt64 sekunden = pv::browser::Unixzeitnach1904(std::mktime(&tm));
            // The field is an unsigned 32-bit count, so a day outside its range is held at the
            // nearest end instead of wrapping.
            k.Kriteriumdatum = UInt32(std::clamp<SInt64>(sekunden, 0, 0xFFFFFFFF));
            break;
        }
    }
    return k;
}

void Zeileentfernen(Searchrec& rec, SInt32 r) {
    // The sole remaining row is not removed, so the list does not become empty here.
    if (r < 0 || r >= rec.anzahl || (r == 0 && rec.anzahl < 2)) return;
    for (SInt32 i = r; i + 1 < rec.anzahl; ++i) rec.zeilen[i] = rec.zeilen[i + 1];
    rec.zeilen[--rec.anzahl] = Suchkriterium{};
}

void Zeilehinzufuegen(Searchrec& rec, SInt32 r) {
    if (rec.anzahl >= kZeilenhoechstens || r < 0 || r >= rec.anzahl) return;
    // At the end of the list the new row proposes the next kind: with two rows it gets kind 3,
    // with eight kind 9, with nine or more kind 1 again. The right side of the assignment is
    // evaluated before the ++ on the left (C++17), so the test sees the old count.
    if (r + 1 == rec.anzahl && rec.anzahl >= 2) {
        rec.zeilen[rec.anzahl++] = Suchkriterium{rec.anzahl < 9 ? r + 2 : 1, 1, Str255(), 0, 0};
        return;
    }
    // Moves from the back, so that no row is overwritten before it was copied.
    for (SInt32 i = rec.anzahl; i > r + 1; --i) rec.zeilen[i] = rec.zeilen[i - 1];
    rec.zeilen[r + 1] = Suchkriterium{1, 1, Str255(), 0, 0};
    ++rec.anzahl;
}

}  // namespace pv::browser::findfiles

void Browserfilessuchen(Browserrec* browser) {
    if (!browser) return;
    Parameterrec* p = G_origingParameterPtr;
    SInt32& position = G_dialogposptr->pos[kFindenposition];
    Findenzeilen z;
    z.dialog = ModalZeichnen(kFindendialog, position);
    if (!z.dialog) return;
    // Window size and item count are taken before the first row is appended: FindenAlleweg returns
    // to this size, and Item counts from this number.
    GetWindowPortBounds(GetDialogWindow(z.dialog), &z.anfang);
    z.n = SInt16(CountDITL(z.dialog));
    Searchrec rec = G_searchrec;
    if (rec.anzahl <= 0) {
        rec = Searchrec{};
        rec.anzahl = 1;
        rec.zeilen[0] = Suchkriterium{1, 4, Str255(), 0, 0};
    }
    rec.anzahl = std::min<SInt32>(rec.anzahl, pv::browser::findfiles::kZeilenhoechstens);
    FindenAufbauen(z, rec);
    // Pairs the checkboxes with their settings fields, so that one table both fills the dialog and
    // stores it after OK.
    const struct {
        SInt16 item;
        SInt32 Parameterrec::*feld;
    } optionen[] = {{kFindenUnterordner, &Parameterrec::Browserfindsearchsubdirs},
                    {kFindenOhneresource, &Parameterrec::Browserfindignoreresource},
                    {kFindenNeuesfenster, &Parameterrec::Browsersearchinnewfolder},
                    {kFindenUnsichtbar, &Parameterrec::Browserignoreinvisibleinsearch},
                    {kFindenMitendung, &Parameterrec::Browsersearchincludeextension}};
    for (const auto& o : optionen) Controlstatussetzen(z.dialog, o.item, p && p->*o.feld);
    Radiobuttons(z.dialog, kFindenJedes, kFindenAlle, p && p->Browsersearchmatch ? kFindenAlle : kFindenJedes);
    if (z.anzahl > 0) Itemtextselektieren(z.dialog, z.Item(0, kFindenText));
    SInt16 item = 0;
    for (;;) {
        Modalwartenauftastenormal(z.dialog, item);
        if (item == 1 || item == 2) break;
        if (item == kFindenUnterordner || (item >= kFindenOhneresource && item <= kFindenMitendung)) {
            Checkbox(z.dialog, item);
            continue;
        }
        if (item == kFindenJedes || item == kFindenAlle) {
            Radiobuttons(z.dialog, kFindenJedes, kFindenAlle, item);
            continue;
        }
        if (item <= z.n) continue;
        const SInt32 r = (item - z.n - 1) / 6, pos = (item - z.n - 1) % 6 + 1;
        if (pos == kFindenArt) {
            // A kind with another operator list gets its operators anew.
            Searchrec jetzt = FindenLesen(z);
            const SInt32 art = jetzt.zeilen[r].Kriteriumart;
            if (pv::browser::findfiles::Operatorliste(art) != pv::browser::findfiles::Operatorliste(z.arten[std::size_t(r)])) {
                // Operator, text and size belong to the old kind. The size has to go as well: an
                // old text "100" read as kind 2 already gave 102400, and FindenZeilezufuegen would
                // put "100" back into the emptied field.
                jetzt.zeilen[r].Kriteriumoperator = 1;
                jetzt.zeilen[r].Kriteriumtext.clear();
                jetzt.zeilen[r].Kriteriumzahl = 0;
                FindenAufbauen(z, jetzt);
            } else {
                z.arten[std::size_t(r)] = art;
                Str255 einheit;
                if (art == 2) Stringholen(kFindeneinheit, einheit);
                ItemTextSetzen(z.dialog, z.Item(r, kFindenEinheit), einheit);
            }
        } else if (pos == kFindenWeg && (r >= 1 || z.anzahl >= 2)) {
            Searchrec jetzt = FindenLesen(z);
            pv::browser::findfiles::Zeileentfernen(jetzt, r);
            FindenAufbauen(z, jetzt);
        } else if (pos == kFindenDazu) {
            Searchrec jetzt = FindenLesen(z);
            pv::browser::findfiles::Zeilehinzufuegen(jetzt, r);
            FindenAufbauen(z, jetzt);
            // After the rebuild the selection goes to the new row; when the list was full, the
            // last row has no successor.
            if (r + 1 < z.anzahl) Itemtextselektieren(z.dialog, z.Item(r + 1, kFindenText));
        }
    }
    Searchrec gelesen;
    if (item == 1) {
        // Read before FindenAlleweg, which removes the controls and sets the row count to 0.
        gelesen = FindenLesen(z);
        G_searchrec = gelesen;
        if (p) {
            for (const auto& o : optionen) p->*o.feld = Controlstatusintholen(z.dialog, o.item);
            p->Browsersearchmatch = Controlstatusintholen(z.dialog, kFindenAlle);
        }
    }
    FindenAlleweg(z);
    ModalLoeschen(z.dialog, position);
    if (item == 1) Browserdosearch(browser, gelesen);
}
