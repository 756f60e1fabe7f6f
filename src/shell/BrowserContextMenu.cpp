// The browser's contextual menu: its items by the region clicked (the big
// preview, the strip under it, the tool bar, the folder list, the drop
// area, the favourites and the thumbnails with the long block of file
// commands) and what they do. Most file commands can be switched off one by
// one in the settings ("browser context array").
#include <algorithm>
#include <array>

#include "bridges/PrvControls.h"
#include "bridges/PrvTextFields.h"
#include "browser/BrowserSelection.h"
#include "browser/FolderTree.h"
#include "records/BrowserRecords.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "shell/BrowserContextCommands.h"
#include "shell/ContextMenuBuild.h"

namespace pv::shell::context {

namespace {

// Tested for equality alone in Dateibefehle, so a length of zero or a different error code still
// counts as text on the scrap.
constexpr SInt32 kScrapAbsent = -102;
// At this many favourites Browsermenueerzeugen stops offering code 143; the limit is applied here
// to the menu, not to the stored list.
constexpr SInt32 kFavouritesMax = 20;

Parameterrec& BrowserContextMenuPrefs() { return *G_origingParameterPtr; }
// An index outside 0 to 44 reads as switched off, and the range test comes first so that the array
// isn't touched with it. The index is the number of the setting, not the code given to bau.Add:
// setting 2 governs code 5.
bool Eintrag(SInt32 n) { return n >= 0 && n < 45 && BrowserContextMenuPrefs().Browsercontextarray[n] != 0; }

// Works on the last item of the menu, so it has to follow directly after the Add it belongs to;
// callers that test the result of Add first keep the key off an earlier item. The Command key is
// implied: kMenuNoModifiers means Command alone, and the other modifiers come on top of it.
void Tastesetzen(Bau& bau, char taste, UInt8 modifier) {
    const MenuItemIndex n = MenuItemIndex(bau.Count());
    SetItemCmd(bau.menu, n, CharParameter(taste));
    SetMenuItemModifiers(bau.menu, SInt16(n), modifier);
}

// Appends the program strings in the order given. That order fixes the item numbers which callers
// use afterwards for marks and keys, so inserting a string shifts them.
void Texteanhaengen(MenuRef m, std::initializer_list<SInt16> strings) {
    for (SInt16 n : strings) {
        Str255 s;
        Stringholen(n, s);
        AppendMenuItemText(m, s);
    }
}

// Looks only for a filled slot and doesn't resolve the alias. The submenu can therefore be offered
// although Umzugsordnermenue then finds no path and disables the item.
bool Umzugsordnergesetzt() {
    for (AliasHandle a : G_folderptr->Slideshowmovefolder)
        if (a) return true;
    return false;
}

// Submenus 177 and 178: one item per move-to folder slot.
void Umzugsordnermenue(MenuRef m) {
    // Every slot yields one item, even an empty or unresolvable one, so the item number stays the
    // slot index plus 1. Skipping empty slots would shift the folders after them.
    for (AliasHandle a : G_folderptr->Slideshowmovefolder) {
        std::string pfad;
        FSSpec spec{};
        if (a && Browserumzugsordnerpfad(a, pfad)) {
            CFStringRef text = CFStringCreateWithCString(nullptr, pfad.c_str(), kCFStringEncodingUTF8);
            AppendMenuItemTextWithCFString(m, text, 0, 0, nullptr);
            // The string belongs to this function under the Create rule. Creation gives null for
            // bytes that aren't valid UTF-8, and CFRelease must not be called with null.
            if (text) CFRelease(text);
        } else {
            Str255 s;
            Stringholen(1204, s);
            AppendMenuItemText(m, s);
            DisableMenuItem(m, CountMenuItems(m));
        }
        (void)spec;
    }
}

// The label submenu's marks: a check mark when only one label is in use, else a dash.
void Labelmarke(MenuRef m, MenuItemIndex item, bool vorhanden, SInt32 labelsinuse, bool gesperrt) {
    // With labels 2, 2 and 0 selected, two labels are in use and both items get a dash; with 2, 2
    // and 2 one label is in use and its item gets the check mark. Disabling is independent of the
    // mark, so a locked folder still shows its labels.
    if (vorhanden) SetItemMark(m, item, labelsinuse == 1 ? CharParameter(checkMark) : CharParameter('-'));
    if (gesperrt) DisableMenuItem(m, item);
}

// Builds the block in menu order, but has to settle the selection first, because the click itself
// can change it. An empty folder leaves early with a short menu. The commands on entries need a
// hit on an entry, while the last blocks also appear over free space between thumbnails. `auswahl`
// is filled only when the block of setting 30 is built.
void Dateibefehle(Bau& bau, Browserrec* browser, const Browserkontextzustand& z, Point lokal, bool vomknopf,
                  bool invorschau, AEDesc& auswahl) {
    const bool gesperrt = z.locked;
    // Taken from the state read before the click was evaluated, so it can still be 0 when the
    // click selects an entry further down.
    const SInt32 anzahl = z.selected;
    const bool imraster = PtInRect(lokal, &z.thumbnails);
    if (Eintrag(0)) {
        bau.Add(7);
        bau.Add(BrowserContextMenuPrefs().Browsershowraw ? 192 : 191);
    }
    if (Eintrag(1)) bau.Add(130);
    if (z.entries == 0) {
        if (z.namesshown && Eintrag(34)) {
            bau.Separator();
            bau.Add(36);
            bau.Add(20);
        }
        bau.Separator();
        return;
    }
    if (Eintrag(2) && bau.Add(5)) Tastesetzen(bau, 'A', kMenuNoModifiers);
    if (anzahl > 0 && Eintrag(3)) bau.Add(98);
    // A call from the button or the preview counts as a hit without a hit test, as its point
    // needn't lie on a thumbnail. Otherwise the test may select the entry under the point, so it
    // must run before the selection is collected.
    bool eintraggetroffen = invorschau || vomknopf;
    if (!eintraggetroffen) eintraggetroffen = Browseritemggfmarkieren(browser, lokal);
    // The selection as it is now (the click may have selected an entry).
    std::vector<Browsereintraginfo> gewaehlt;
    Browsereintraginfo info;
    for (SInt32 i = 0; Browsereintragholen(browser, i, info); ++i)
        if (info.selected) gewaehlt.push_back(info);
    // The larger of the counts before and after the click: nothing selected before and one entry
    // selected by the click gives 1.
    const SInt32 count = std::max<SInt32>(anzahl, SInt32(gewaehlt.size()));
    // The default record avoids calling front() on an empty vector, which is undefined; count can
    // be above 0 from the earlier state even then.
    const Browsereintraginfo erstes = gewaehlt.empty() ? Browsereintraginfo{} : gewaehlt.front();
    if (eintraggetroffen) {
        if (Eintrag(4)) {
            bau.Separator();
            bau.Add(6);
            if (count == 1) bau.Add(181);
        }
        bau.Separator();
        // Codes 1, 2 and 4 need marked text in the edit field, code 3 needs text on the scrap.
        if (TXNObject feld = browser->Edittxnobjekt) {
            const bool markiert = PrvTXNHasSelection(feld) != 0;
            const bool text = Prvgetscraplength(FourCC("TEXT")) != kScrapAbsent;
            if (markiert && Eintrag(5)) bau.Add(1);
            if (markiert && Eintrag(6)) bau.Add(2);
            if (text && Eintrag(7)) bau.Add(3);
            if (markiert && Eintrag(8)) bau.Add(4);
            if (markiert || text) bau.Separator();
        }
        if (count >= 1) {
            std::array<SInt32, 8> proLabel{};
            // Clamping keeps the index inside the eight counters; a label above 7 is counted as 7
            // and a negative one as 0.
            for (const auto& e : gewaehlt) ++proLabel[std::size_t(std::clamp<SInt16>(e.label, 0, 7))];
            const SInt32 inuse = SInt32(std::count_if(proLabel.begin(), proLabel.end(), [](SInt32 n) { return n > 0; }));
            // The submenu is filled even if setting 9 is off; the setting decides only whether it
            // is attached. Submenus 175, 158 and 156 are handled the same way.
            MenuRef labels = Untermenue(152);
            if (Eintrag(9)) {
                bau.Add(35);
                bau.Submenu(152);
            }
            Texteanhaengen(labels, {643});
            Labelmarke(labels, 1, proLabel[0] > 0, inuse, gesperrt);
            if (Eintrag(10)) {
                bau.Add(157);
                bau.Submenu(175);
            }
            MenuRef bewertung = Untermenue(175);
            Texteanhaengen(bewertung, {1121, 1122, 1123, 1124, 1125, 1126});
            // Ratings 0 to 5 sit at items 1 to 6, so rating 3 checks item 4. Several entries get
            // no check mark, as their ratings may differ.
            if (count == 1) CheckMenuItem(bewertung, MenuItemIndex(std::clamp<SInt16>(erstes.rating, 0, 5) + 1), true);
            if (Eintrag(11)) {
                // One entry gets the one command that fits its lock state; several may be mixed,
                // so both commands are offered.
                if (count == 1) {
                    bau.Add(erstes.locked ? 73 : 72);
                } else {
                    bau.Add(74);
                    bau.Add(75);
                }
            }
            if (Eintrag(12)) bau.Add(146);
            if (Eintrag(13) && count == 1) {
                if (bau.Add(54)) Tastesetzen(bau, 'R', kMenuOptionModifier);
                if (erstes.alias) bau.Add(171);
            }
            AppendMenuItemText(labels, Str255("-"));
            // The label for none is item 1 and the dash item 2, so m is also the number of the
            // item appended in this pass. That is why Labelmarke can take m directly.
            for (SInt16 m = 3; m <= 9; ++m) {
                const SInt16 label = PrvLabelFromMenuItem(m);
                RGBColor farbe{};
                Str255 name;
                PrvGetLabelColor(label, &farbe, name);
                AppendMenuItemText(labels, name);
                Labelmarke(labels, MenuItemIndex(m), proLabel[std::size_t(std::clamp<SInt16>(label, 0, 7))] > 0, inuse,
                           gesperrt);
            }
        }
        if (Eintrag(14)) {
            if (count == 1 && !gesperrt && z.namesshown) {
                bau.Add(167);
                bau.Add(14);
            } else if (count > 1 && !gesperrt && z.namesshown) {
                bau.Add(103);
            }
            if (bau.Count() > 0) Tastesetzen(bau, 'E', kMenuNoModifiers);
        }
        bau.Separator();
        // A single folder never reaches code 10, even with setting 15 off, because the second test
        // is an else branch.
        if (count == 1 && erstes.folder) {
            if (Eintrag(15)) bau.Add(76);
            bau.Separator();
        } else if (Eintrag(16)) {
            bau.Add(10);
        }
        bau.Separator();
        if (count > 0 && !gesperrt) {
            if (Eintrag(17) && bau.Add(28)) Tastesetzen(bau, 'I', kMenuNoModifiers);
            if (Eintrag(18) && bau.Add(29)) Tastesetzen(bau, 'I', kMenuOptionModifier);
            bau.Separator();
        }
        // This item depends on a flag in the folder record, not on the context array; the program
        // submenu below it has no switch at all.
        if (G_folderptr->Browseropenwithalias && bau.Add(50)) Tastesetzen(bau, 'O', kMenuShiftModifier);
        {
            Str255 text;
            Stringholen(598, text);
            bau.AddText(text, 197);
            bau.Submenu(151);
            Programmeanhaengen(Untermenue(151), *bau.tabelleb);
        }
        if (!gesperrt) {
            bau.Separator();
            if (Eintrag(21)) {
                bau.Add(9);
                bau.Submenu(158);
            }
            MenuRef drehen = Untermenue(158);
            Texteanhaengen(drehen, {929, 927, 928, 930, 931, 1055, 1056});
            // Items 1 and 2 share the letter R and differ only by Shift, so the two modifiers must
            // stay opposite. With the setting on, item 1 is Command-R and item 2 Shift-Command-R;
            // off, it is the reverse. Option-Command-R is already used by code 54.
            const bool tauschen = BrowserContextMenuPrefs().Editswaprotateshortcuts != 0;
            SetItemCmd(drehen, 1, 'R');
            SetMenuItemModifiers(drehen, 1, tauschen ? kMenuNoModifiers : kMenuShiftModifier);
            SetItemCmd(drehen, 2, 'R');
            SetMenuItemModifiers(drehen, 2, tauschen ? kMenuShiftModifier : kMenuNoModifiers);
            SetItemCmd(drehen, 3, '3');
            SetMenuItemModifiers(drehen, 3, kMenuOptionModifier);
            if (Eintrag(22)) {
                bau.Add(104);
                bau.Submenu(156);
            }
            Dateifunktionenmenue(Untermenue(156), browser);
        }
        if (count >= 1 && Eintrag(23)) {
            bau.Add(16);
            bau.Submenu(159);
            Texteanhaengen(Untermenue(159), {932, 933, 934, 1251, 1269});
            if (count == 1 && erstes.folder) Texteanhaengen(Untermenue(159), {1013});
        }
        if (count > 0 && Eintrag(24)) {
            bau.Separator();
            bau.Add(97);
        }
        if (count > 0) {
            bau.Separator();
            if (Eintrag(25)) {
                bau.Add(134);
                if (Umzugsordnergesetzt()) {
                    bau.Add(185);
                    bau.Submenu(177);
                    Umzugsordnermenue(Untermenue(177));
                }
            }
            if (Eintrag(26)) bau.Add(70);
            if (!gesperrt && Eintrag(27) && bau.Add(71)) Tastesetzen(bau, 'M', kMenuOptionModifier);
            // Submenu 178 lists the same slots as 177, but is withheld in a locked folder.
            if (!gesperrt && Eintrag(27) && Umzugsordnergesetzt()) {
                bau.Add(184);
                bau.Submenu(178);
                Umzugsordnermenue(Untermenue(178));
            }
        }
        if (count == 1 && Eintrag(26)) {
            bau.Add(68);
            bau.Add(172);
        }
        if (Eintrag(33)) {
            bau.Add(92);
            bau.Submenu(176);
            Texteanhaengen(Untermenue(176), {1177, 1178, 1179, 1180});
        }
        if (!gesperrt && Eintrag(29)) bau.Add(120);
        if (count > 0 && Eintrag(30)) {
            bau.Add(93);
            bau.Submenu(154);
            Texteanhaengen(Untermenue(154), {945, 1147, 946, 907, 1110, 827, 1113, 1137, 1219, 1230, 947, 1476});
            // Uses the entries collected after the click, so the list matches the selection now on
            // screen.
            Auswahlliste(browser, gewaehlt, auswahl);
        }
        if (!gesperrt && Eintrag(31)) {
            bau.Separator();
            bau.Add(129);
            bau.Add(188);
        }
        if (count > 0 && Eintrag(32)) {
            bau.Separator();
            bau.Add(101);
        }
    }
    // Outside the hit block, so these items also appear for a click on free space among the
    // thumbnails, but not for one in the preview.
    if (Eintrag(34) && !gesperrt && (imraster || vomknopf)) {
        bau.Separator();
        if (bau.Add(36)) Tastesetzen(bau, 'N', kMenuShiftModifier);
        if (!z.sortfolderexists) bau.Add(20);
        if (z.showsfolder) bau.Add(154);
        bau.Separator();
    }
    if (Eintrag(35) && imraster) {
        bau.Add(8);
        bau.Separator();
        bau.Add(180);
        bau.Separator();
    }
    if (invorschau) {
        bau.Add(BrowserContextMenuPrefs().Showcompressioninpercent ? 56 : 57);
        bau.Separator();
    }
}

void Ansichtmenue(Browserrec* browser, const Browserkontextzustand& z) {
    MenuRef m = Untermenue(170);
    // Each of the first six items switches its text with the state and keeps its place. The two
    // optional ones follow at the end, so the second-screen item is number 8 with a favourites
    // area and number 7 without.
    Texteanhaengen(m, {SInt16(z.toolbarshown ? 936 : 935), SInt16(z.footershown ? 944 : 943),
                       SInt16(browser->Previewfenster ? 937 : 938), SInt16(z.previewpane ? 939 : 940),
                       SInt16(browser->Iptcfenster ? 942 : 941), SInt16(z.dropshown ? 979 : 978)});
    if (z.favouritesarea) Texteanhaengen(m, {SInt16(z.favouritesshown ? 1009 : 1008)});
    if (Browserzweitschirm()) Texteanhaengen(m, {SInt16(Browservorschauaufzweitschirm(browser) ? 1115 : 1114)});
}

}  // namespace

// Turns the click into window coordinates, reads the browser's state once and then picks the items
// by region. The order of the else branches decides when regions overlap. Besides the menu it
// leaves the clicked folder in G_contextordner and the favourites row in G_contexty.
void Browsermenueerzeugen(Bau& bau, Browserrec* browser, WindowRef window, const EventRecord& event, bool vomknopf,
                          AEDesc& auswahl) {
    // Cleared first, so that a folder from an earlier menu doesn't remain when this click hits
    // none.
    G_contextordner = nullptr;
    Point lokal = event.where;
    if (browser->Browserfenster) {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        // GlobalToLocal converts for the current port, so the browser window's port is set for the
        // call and the previous one restored afterwards.
        SetPortWindowPort(browser->Browserfenster);
        GlobalToLocal(&lokal);
        SetPort(alt);
    }
    Browserkontextzustand z;
    Browserkontextzustandholen(browser, z);
    // With a separate preview window the pane's rectangle is emptied, and no point lies in an
    // empty rectangle. Clicks in that window are recognised by the window itself, since the point
    // is in the browser window's coordinates.
    if (browser->Previewfenster) z.preview = Rect{};
    const bool vorschaufenster = window && window == browser->Previewfenster;
    const bool invorschau = PtInRect(lokal, &z.preview) || vorschaufenster;

    // 1. and 2.: the big preview and the strip under it.
    if (invorschau) {
        bau.Add(z.histogram ? 162 : 161);
        bau.Add(z.hundredpercent ? 164 : 163);
    }
    if (PtInRect(lokal, &z.strip) && z.striptext) bau.Add(156);
    // 3.: at most one of the other regions.
    if (!vomknopf && PtInRect(lokal, &z.toolbar)) {
        bau.Add(145);
        bau.Separator();
        // Offers the two display kinds not in use: with kind 1 set, codes 175 and 177.
        for (SInt32 art = 0; art <= 2; ++art)
            if (art != BrowserContextMenuPrefs().Browsertoolicondisplaykind) bau.Add(SInt16(175 + art));
    } else if (PtInRect(lokal, &z.folderlist)) {
        bau.Add(37);
        bau.Separator();
        bool sonderzeile = false, zeilenart = false;
        if (Handle ordner = Browserordnerhdlholen(browser, lokal, sonderzeile, zeilenart)) {
            if (!sonderzeile) {
                G_contextordner = ordner;
                bau.Add(51);
                bau.Add(107);
                bau.Separator();
            }
            G_contextordner = ordner;
            if (!zeilenart) {
                // A 0 in the list stands for a separator; the other numbers are item codes.
                for (SInt16 code : {121, 0, 66, 67, 0, 76, 0, 10, 0, 114}) code ? (void)bau.Add(code) : bau.Separator();
                bau.Trennlinie();
                bau.Add(155);
                bau.Trennlinie();
            }
        }
    } else if (PtInRect(lokal, &z.dropcontent)) {
        if (z.dropitems >= 1) {
            for (SInt16 code : {127, 0, 178, 0}) code ? (void)bau.Add(code) : bau.Separator();
            if (z.dropitems > 1) {
                for (SInt16 code : {128, 131, 179, 0, 196, 0}) code ? (void)bau.Add(code) : bau.Separator();
                if (z.dropitemselected) {
                    bau.Add(132);
                    bau.Separator();
                }
            }
            bau.Add(90);
            bau.Separator();
        }
    } else if (PtInRect(lokal, &z.favourites)) {
        if (G_folderptr->Favoritecount < kFavouritesMax) bau.Add(143);
        // The row counts from 0 at the top of the area: with top 100, row height 18 and v 140 it
        // is 40 / 18 = 2. A row height of 0 gives -1 instead of a division by zero, and a row past
        // the last favourite gets no code 144.
        const SInt32 zeile = z.rowheight > 0 ? (lokal.v - z.favourites.top) / z.rowheight : -1;
        G_contexty = zeile;
        if (zeile >= 0 && zeile < G_folderptr->Favoritecount) bau.Add(144);
    } else if (PtInRect(lokal, &z.thumbnails) || vomknopf || (invorschau && z.selected == 1)) {
        Dateibefehle(bau, browser, z, lokal, vomknopf, invorschau, auswahl);
    }
    // 4.: the ending of every browser menu.
    bau.Add(17);
    bau.Submenu(170);
    Ansichtmenue(browser, z);
    bau.Trennlinie();
    bau.Add(15);
}

}  // namespace pv::shell::context
