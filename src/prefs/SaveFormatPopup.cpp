#include "prefs/SaveFormatPopup.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextUtils.h"

SInt16 G_savefiltertransferarr[kSaveformatCount + 1] = {0};
Endungenrec G_savefilterendungarr[kSaveformatCount + 1];

namespace {

// The string list of the save formats: per save code the display name, then
// its extensions, each after a semicolon.
constexpr SInt16 kFormatlisteID = 2000;
// Program string of the last item, which shows all formats.
constexpr SInt16 kAlleformatestring = 1225;
constexpr int kNamenlaenge = 63;

// Splits an entry of the list into its display name and extensions.
void Eintraglesen(const Str255& eintrag, Str255& name, Endungenrec& endungen) {
    endungen = Endungenrec{};
    const std::string_view text = eintrag.view();
    const size_t semikolon = text.find(';');
    name.assign(text.substr(0, semikolon));
    if (semikolon == std::string_view::npos) return;
    // Every part after the first semicolon is an extension; the table holds
    // three of at most five characters.
    std::string_view rest = text.substr(semikolon + 1);
    SInt16 teile = 0;
    for (;;) {
        const size_t naechstes = rest.find(';');
        if (teile < 3) endungen.endung[teile].assign(rest.substr(0, naechstes).substr(0, 5));
        ++teile;
        if (naechstes == std::string_view::npos) break;
        rest = rest.substr(naechstes + 1);
    }
    endungen.anzahl = teile < 3 ? teile : SInt16(3);
}

// The item text: the name, then " (*.ext,*.ext)" when there are extensions.
Str255 Eintragstext(const Str63& name, const Endungenrec& endungen) {
    Str255 text(name.view());
    if (endungen.anzahl <= 0) return text;
    text.append(" (");
    for (SInt16 k = 0; k < endungen.anzahl; ++k) {
        if (k > 0) text.append(',');
        text.append("*.");
        text.append(endungen.endung[k]);
    }
    text.append(')');
    return text;
}

}  // namespace

void Formatmenueerzeugen(SInt16 menuid, MenuHandle& menu, bool alleanzeigen, bool erzeugen) {
    // The names in popup order with the hidden flag of each position. The
    // order compares the display names themselves, so that a hidden format
    // has its place among the others when all are shown.
    Str63 namen[kSaveformatCount + 1];
    bool versteckt[kSaveformatCount + 1] = {};
    for (Endungenrec& e : G_savefilterendungarr) e.anzahl = 0;
    G_savefiltertransferarr[0] = 0;

    // The entries in one walk over the list (the list is none of the cached
    // ones: item by item each was a walk from its start).
    std::vector<Str255> eintraege(kSaveformatCount);
    GetIndStrings(kFormatlisteID, 1, kSaveformatCount, eintraege.data());
    SInt16 belegt = 0;
    for (SInt16 code = 1; code <= kSaveformatCount; ++code) {
        Str255 name;
        Endungenrec endungen;
        Eintraglesen(eintraege[std::size_t(code - 1)], name, endungen);
        const Str63 kurz(name);
        // Before the first name that is not smaller (the names so far stand
        // sorted): found by halving, 7 comparisons instead of up to 83.
        const SInt16 platz = SInt16(
            std::partition_point(namen + 1, namen + belegt + 1,
                                 [&kurz](const Str63& n) { return CompareString(n, kurz, nullptr) < 0; }) -
            namen);
        for (SInt16 p = belegt; p >= platz; --p) {
            namen[p + 1] = namen[p];
            versteckt[p + 1] = versteckt[p];
            G_savefiltertransferarr[p + 1] = G_savefiltertransferarr[p];
            G_savefilterendungarr[p + 1] = G_savefilterendungarr[p];
        }
        namen[platz] = kurz;
        versteckt[platz] = G_savefilteraktivarr[code] == 0 && !alleanzeigen;
        G_savefiltertransferarr[platz] = code;
        G_savefilterendungarr[platz] = endungen;
        ++belegt;
    }

    if (erzeugen) {
        menu = NewMenu(menuid, Str255(""));
        if (menu) InsertMenu(menu, hierMenu);
    } else {
        Prvallemenueeintraegeloeschen(menu);
    }
    if (!menu) return;

    bool einerversteckt = false;
    for (SInt16 p = 1; p <= belegt; ++p) {
        Pvappendmenu(menu, Eintragstext(namen[p], G_savefilterendungarr[p]));
        if (versteckt[p]) {
            ChangeMenuItemAttributes(menu, MenuItemIndex(CountMenuItems(menu)), kMenuItemAttrHidden, 0);
            einerversteckt = true;
        }
    }
    if (einerversteckt) {
        Pvappendmenu(menu, Str255("-"));
        Appendstringtomenu(kAlleformatestring, menu);
    }
}

void Showallformats(MenuHandle menu) {
    if (!menu) return;
    const UInt16 anzahl = CountMenuItems(menu);
    for (UInt16 i = 1; i <= anzahl; ++i) ChangeMenuItemAttributes(menu, i, 0, kMenuItemAttrHidden);
    if (anzahl >= 2) {
        ChangeMenuItemAttributes(menu, UInt16(anzahl - 1), kMenuItemAttrHidden, 0);
        ChangeMenuItemAttributes(menu, anzahl, kMenuItemAttrHidden, 0);
    }
}

bool Showallselected(MenuHandle menu, SInt16 item) {
    if (!menu || item < 1 || item != SInt16(CountMenuItems(menu))) return false;
    Str255 text, alle;
    GetMenuItemText(menu, MenuItemIndex(item), text);
    Stringholen(kAlleformatestring, alle);
    if (alle.empty() || !EqualString(text, alle, false, false)) return false;
    Showallformats(menu);
    return true;
}
