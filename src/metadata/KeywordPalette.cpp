// The keyword palette (see KeywordPalette.h).
#include "metadata/KeywordPalette.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bridges/PrvControls.h"
#include "bridges/PrvDialogs.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/FileNames.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/FileHelpers.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Prvgrafik.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "foundation/WindowLookup.h"
#include "metadata/KeywordDrags.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HelpTags.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"
#include "records/BrowserSettings.h"
#include "records/KeywordStore.h"

namespace {

constexpr SInt16 kKeywordPaletteTitel = 1043;        // program string: the window's title
constexpr SInt16 kKeywordPaletteExportfrage = 1075;  // program strings: export prompt and name
constexpr SInt16 kKeywordPaletteExportname = 1076;
constexpr SInt16 kKeywordPaletteKeinewoerter = 239;  // list 400: not a keyword file
constexpr SInt16 kKeywordPaletteKeinesuche = 240;    // list 400: no keyword selected to search for
constexpr SInt16 kKeywordPaletteLoeschenalert = 555;
constexpr SInt16 kKeywordPaletteSortieralert = 2012;
constexpr SInt16 kKeywordPaletteNeuekategorie = 491, kKeywordPaletteNeueswort = 492, kKeywordPaletteUmbenennen = 493;
constexpr SInt16 kKeywordPaletteSlotkategorie = 158, kKeywordPaletteSlotwort = 159, kKeywordPaletteSlotumbenennen = 160;
constexpr SInt32 kKeywordPaletteKleinste = 200, kKeywordPaletteGroesste = 4096;
constexpr SInt32 kKeywordPaletteKnopfleiste = 11;
constexpr SInt16 kKeywordPaletteHilfe = 9991;  // help tag texts, STR#
constexpr std::size_t kKeywordPaletteListemax = 39;  // keywords the browser takes from one list
// 16 MB, that is 16777216 bytes; Keywordimport does not read a longer file.
constexpr SInt32 kKeywordPaletteLesegrenze = 16 << 20;

Keywordfensterrec& KeywordPaletteRec() { return G_keywordwindowrec; }

// What belongs to the open window but not to the shared record. Keywordwindowshowhide fills it
// when the window is made and sets it back to nil when the window goes, so a nil control here
// means there is none to move, draw or compare with.
struct KeywordPaletteZustand {
    ControlRef links = nullptr, rechts = nullptr;
    EventHandlerUPP ereignisupp = nullptr, radupp = nullptr;
    EventHandlerRef ereignis = nullptr, rad = nullptr;
};
KeywordPaletteZustand& KeywordPaletteZ() {
    static KeywordPaletteZustand z;
    return z;
}

// A reference that is not nil may still point to a window that is gone, so it is checked as well.
// The drawing, sizing and click routines start with this test.
bool KeywordPaletteOffen() {
    WindowRef w = KeywordPaletteRec().Keywordfenster;
    return w && IsValidWindowPtr(w);
}

// Equal ignoring case and diacritical marks (UTF-8 texts).
bool KeywordPaletteGleich(const Str255& a, const Str255& b) {
    CFStringRef x = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(a.view().data()), a.length(),
                                            kCFStringEncodingUTF8, false);
    CFStringRef y = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(b.view().data()), b.length(),
                                            kCFStringEncodingUTF8, false);
    // A text that is not valid UTF-8 gives no CFString, and the two are then compared byte by
    // byte. Otherwise "Café" and "cafe" count as the same name.
    const bool gleich = x && y ? CFStringCompare(x, y, kCFCompareCaseInsensitive | kCFCompareDiacriticInsensitive) ==
                                     kCFCompareEqualTo
                               : a.view() == b.view();
    if (x) CFRelease(x);
    if (y) CFRelease(y);
    return gleich;
}

SInt16 KeywordPaletteVergleich(const Str255& a, const Str255& b) {
    CFStringRef x = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(a.view().data()), a.length(),
                                            kCFStringEncodingUTF8, false);
    CFStringRef y = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(b.view().data()), b.length(),
                                            kCFStringEncodingUTF8, false);
    // Comparestrab gets the raw texts along with the CFStrings, because either CFString is nil
    // when its text is not valid UTF-8.
    const SInt16 v = Comparestrab(a, b, x, y);
    if (x) CFRelease(x);
    if (y) CFRelease(y);
    return v;
}

// Exchanging neighbours: equal names keep their order.
template <typename T, typename Name>
void KeywordPaletteSortieren(std::vector<T>& v, Name name) {
    // After each pass the largest remaining entry stands at the end, so the next pass is one
    // shorter: c, a, b becomes a, b, c in the first. The strict "less than" is what leaves equal
    // names unexchanged. Whole entries are swapped, so selection flags and a category's keywords
    // move along.
    for (std::size_t n = v.size(); n > 1; --n)
        for (std::size_t i = 0; i + 1 < n; ++i)
            if (KeywordPaletteVergleich(name(v[i + 1]), name(v[i])) < 0) std::swap(v[i], v[i + 1]);
}

SInt32 KeywordPaletteSichtbar() {
    const Keywordfensterrec& k = KeywordPaletteRec();
    // Whole rows only: a list 389 pixels high with rows of 15 shows 25. The right list's height
    // serves for both, since KeywordPaletteLayout gives them the same top and bottom.
    return std::max<SInt32>(0, (k.Rechteliste.bottom - k.Rechteliste.top) / std::max<SInt32>(1, k.Zeilenhoehe));
}

void KeywordPaletteLayout(SInt32 w, SInt32 h) {
    Keywordfensterrec& k = KeywordPaletteRec();
    // Splits the width in halves and leaves 15 pixels of each for the scroll bar. In a window of
    // 400 x 400 the left list spans 0 to 185 and the right one 200 to 385, both down to 389. The
    // bars are 16 wide, so they overlap the neighbouring edge by one pixel.
    k.Linkeliste = Rect{0, 0, SInt16(h - kKeywordPaletteKnopfleiste), SInt16(w / 2 - 15)};
    k.Rechteliste = Rect{0, SInt16(w / 2), SInt16(h - kKeywordPaletteKnopfleiste), SInt16(w - 15)};
    KeywordPaletteZustand& z = KeywordPaletteZ();
    if (z.links) {
        MoveControl(z.links, SInt16(w / 2 - 15), 0);
        SizeControl(z.links, 16, SInt16(h - kKeywordPaletteKnopfleiste));
    }
    if (z.rechts) {
        MoveControl(z.rechts, SInt16(w - 15), 0);
        SizeControl(z.rechts, 16, SInt16(h - kKeywordPaletteKnopfleiste));
    }
}

void KeywordPaletteGroesse(SInt32& w, SInt32& h) {
    // A closed palette reports 0 x 0.
    w = h = 0;
    if (KeywordPaletteOffen()) Prvgetwindowwidthheight(KeywordPaletteRec().Keywordfenster, &w, &h);
}

// The order matters: KeywordPaletteKnopfbei runs through the values from 1 to `suchen`, and the
// help texts are looked up in a table indexed by the value. A new button needs its place in both.
enum class KeywordPaletteKnopf { keiner, neuekategorie, kategorienloeschen, neueswort, woerterloeschen, exportieren, importieren, sortieren, suchen };

Rect KeywordPaletteKnopfrechteck(KeywordPaletteKnopf k, SInt32 w, SInt32 h) {
    // The arguments are left, top, width and height. With a window height of 400 the first button
    // covers 0 to 11 across and 389 to 400 down.
    auto r = [](SInt32 l, SInt32 t, SInt32 b, SInt32 hh) { return Rect{SInt16(t), SInt16(l), SInt16(t + hh), SInt16(l + b)}; };
    switch (k) {
        case KeywordPaletteKnopf::neuekategorie: return r(0, h - 11, 11, 11);
        case KeywordPaletteKnopf::kategorienloeschen: return r(11, h - 11, 11, 11);
        case KeywordPaletteKnopf::neueswort: return r(w / 2, h - 11, 11, 11);
        case KeywordPaletteKnopf::woerterloeschen: return r(w / 2 + 11, h - 11, 11, 11);
        case KeywordPaletteKnopf::exportieren: return r(25, h - 10, 20, 10);
        case KeywordPaletteKnopf::importieren: return r(50, h - 10, 20, 10);
        case KeywordPaletteKnopf::sortieren: return r(75, h - 10, 10, 10);
        case KeywordPaletteKnopf::suchen: return r(w / 2 + 25, h - 10, 10, 10);
        default: return Rect{};
    }
}

KeywordPaletteKnopf KeywordPaletteKnopfbei(Point p, SInt32 w, SInt32 h) {
    // Starts at 1, since `keiner` has no rectangle.
    for (int i = 1; i <= int(KeywordPaletteKnopf::suchen); ++i) {
        const Rect r = KeywordPaletteKnopfrechteck(KeywordPaletteKnopf(i), w, h);
        if (PtInRect(p, &r)) return KeywordPaletteKnopf(i);
    }
    return KeywordPaletteKnopf::keiner;
}

void KeywordPaletteLinie(SInt32 x1, SInt32 y1, SInt32 x2, SInt32 y2) {
    MoveTo(SInt16(x1), SInt16(y1));
    LineTo(SInt16(x2), SInt16(y2));
}

// Plus or minus sign in the 8 x 8 square at (x, y).
void KeywordPaletteZeichen(SInt32 x, SInt32 y, bool plus) {
    // Multiplying by 257 spreads an 8-bit level over QuickDraw's 16 bits: 119 becomes 30583, and
    // 255 would become 65535.
    const RGBColor grau{119 * 257, 119 * 257, 119 * 257};
    RGBForeColor(&grau);
    PenSize(2, 2);
    // The 2 x 2 pen hangs to the right of and below its point, so the stroke covers x + 1 to x + 5
    // and both strokes of the plus cross in the middle.
    KeywordPaletteLinie(x + 1, y + 3, x + 4, y + 3);
    if (plus) KeywordPaletteLinie(x + 3, y + 1, x + 3, y + 4);
    PenNormal();
}

void KeywordPaletteKnopfleistezeichnen(SInt32 w, SInt32 h) {
    const RGBColor linie{204 * 257, 204 * 257, 204 * 257}, flaeche{238 * 257, 238 * 257, 238 * 257};
    RGBForeColor(&linie);
    KeywordPaletteLinie(0, h - 11, w, h - 11);
    // The strip's last 11 pixels on the right are left unpainted.
    const Rect unten{SInt16(h - 10), 0, SInt16(h), SInt16(w - 11)};
    RGBForeColor(&flaeche);
    PaintRect(&unten);
    KeywordPaletteZeichen(1, h - 9, true);
    KeywordPaletteZeichen(12, h - 9, false);
    KeywordPaletteZeichen(w / 2 + 1, h - 9, true);
    KeywordPaletteZeichen(w / 2 + 12, h - 9, false);
    // Export (an arrow out of a tray), import (into it), sort, search.
    const RGBColor dunkel{80 * 257, 80 * 257, 80 * 257};
    RGBForeColor(&dunkel);
    for (const auto& [links, hinaus] : {std::pair{25, true}, std::pair{50, false}}) {
        KeywordPaletteLinie(links + 3, h - 2, links + 16, h - 2);
        KeywordPaletteLinie(links + 9, h - 9, links + 9, h - 4);
        // One shape serves both buttons. For export the tip is at the top (h - 9) with its barbs 2
        // pixels below it, for import at the bottom (h - 4) with the barbs 2 above.
        const SInt32 spitze = hinaus ? h - 9 : h - 4, schaft = hinaus ? 2 : -2;
        KeywordPaletteLinie(links + 7, spitze + schaft, links + 9, spitze);
        KeywordPaletteLinie(links + 11, spitze + schaft, links + 9, spitze);
    }
    // Three bars that get longer downwards, reaching 2, 5 and 8 pixels from column 76.
    for (SInt32 i = 0; i < 3; ++i) KeywordPaletteLinie(76, h - 8 + 3 * i, 76 + 2 + 3 * i, h - 8 + 3 * i);
    const Rect lupe{SInt16(h - 9), SInt16(w / 2 + 26), SInt16(h - 4), SInt16(w / 2 + 31)};
    FrameOval(&lupe);
    KeywordPaletteLinie(w / 2 + 31, h - 4, w / 2 + 34, h - 1);
    ForeColor(blackColor);
}

// One row of a list; `dreieck`: the category holds keywords.
void KeywordPaletteZeile(const Str255& text, SInt32 zeile, bool rechts, bool gewaehlt, bool dreieck) {
    const Keywordfensterrec& k = KeywordPaletteRec();
    const Rect& liste = rechts ? k.Rechteliste : k.Linkeliste;
    const Rect r{SInt16(liste.top + zeile * k.Zeilenhoehe), liste.left,
                 SInt16(liste.top + (zeile + 1) * k.Zeilenhoehe), liste.right};
    // Rows that start below the list are skipped, so callers may pass every entry up to the end. A
    // row that starts inside the list is drawn in full, even if it reaches beyond the lower edge.
    if (r.top >= liste.bottom) return;
    ForeColor(blackColor);
    BackColor(whiteColor);
    EraseRect(&r);
    Rect text_r = r;
    text_r.left = SInt16(text_r.left + 1);
    // Keeps the text clear of the mark, which starts 14 pixels before the right edge.
    if (dreieck) text_r.right = SInt16(text_r.right - 16);
    PrvDrawUTF8StringTruncated(text, &text_r, 0);
    if (dreieck) {
        const RGBColor grau{170 * 257, 170 * 257, 170 * 257};
        RGBForeColor(&grau);
        const SInt32 mitte = (r.top + r.bottom) / 2, x = r.right - 14;
        for (SInt32 i = 0; i < 6; ++i) {
            // The line lengths run 11, 9, 7, 5, 3, 1, upwards and downwards from the row's middle,
            // each one indented by a further pixel.
            const SInt32 laenge = 11 - 2 * i;
            KeywordPaletteLinie(x + i, mitte - i, x + i + laenge - 1, mitte - i);
            KeywordPaletteLinie(x + i, mitte + i, x + i + laenge - 1, mitte + i);
        }
        ForeColor(blackColor);
    }
    // Comes last, so background, text and mark are inverted together.
    if (gewaehlt) InvertRect(&r);
}

// A scroll bar's maximum, value and view for a list of `anzahl` rows.
void KeywordPaletteSchieber(ControlRef bar, SInt32 anzahl, SInt32& erste) {
    const SInt32 sicht = KeywordPaletteSichtbar();
    if (anzahl > sicht) {
        // The offset stops where the last row is at the bottom: 40 entries with 25 visible allow
        // 15, and an offset of 20 left from a longer list is set back to 15. `erste` refers to the
        // record, so the correction also holds for the rows drawn afterwards.
        const SInt32 hoechstens = anzahl - sicht;
        erste = std::min(erste, hoechstens);
        if (bar) {
            SetControl32BitMaximum(bar, hoechstens);
            SetControl32BitValue(bar, erste);
            SetControlViewSize(bar, sicht);
        }
    } else if (bar) {
        SetControl32BitMaximum(bar, 0);
        SetControl32BitValue(bar, 0);
    }
}

void KeywordPaletteNeuzeichnen() {
    // The flush puts the drawing on screen at once, which matters while a control is tracked or a
    // modal dialog is up and no update event is handled in between.
    Redrawkeywords(false);
    if (KeywordPaletteOffen()) PrvFlushWindow(KeywordPaletteRec().Keywordfenster);
}

// A scroll bar's live action: arrows and pages step the list; the thumb's
// value becomes the list's first row.
void KeywordPaletteScrollen(ControlRef bar, ControlPartCode teil, bool rechts) {
    SInt32& erste = Keywordlistenoffset(rechts);
    const SInt32 hoechstens = GetControl32BitMaximum(bar);
    // A page is one row less than what is visible, so that one row stays in view as a reference:
    // 25 visible rows scroll by 24.
    const SInt32 seite = std::max<SInt32>(1, KeywordPaletteSichtbar() - 1);
    switch (teil) {
        case kControlDownButtonPart: erste = std::min(erste + 1, hoechstens); break;
        case kControlUpButtonPart: erste = std::max<SInt32>(erste - 1, 0); break;
        case kControlPageDownPart: erste = std::min(erste + seite, hoechstens); break;
        case kControlPageUpPart: erste = std::max<SInt32>(erste - seite, 0); break;
        // The thumb has already changed the control's value, so here the list follows the control;
        // in the other cases the control follows the list.
        default: erste = GetControl32BitValue(bar); break;
    }
    SetControl32BitValue(bar, erste);
    KeywordPaletteNeuzeichnen();
}
void Keywordleftscrollaction(ControlRef bar, ControlPartCode teil) { KeywordPaletteScrollen(bar, teil, false); }
void Keywordrightscrollaction(ControlRef bar, ControlPartCode teil) { KeywordPaletteScrollen(bar, teil, true); }

// The name dialogs (491: new category, 492: new keyword): item 5 the name;
// 1 adds and stays, 2 adds and closes, 3 closes. `kategorie` < 0: categories.
void KeywordPaletteNeu(SInt16 dialogid, SInt16 slot, SInt32 kategorie) {
    DialogRef dialog = ModalZeichnen(dialogid, G_dialogposptr->pos[slot]);
    if (!dialog) return;
    Itemtextselektieren(dialog, 5);
    SInt16 item = 0;
    Str255 name;
    for (;;) {
        Itemtextutf8holeninstring(dialog, 5, name);
        // Buttons 1 and 2 are enabled according to the text as it stands before each wait.
        const bool frei = Keywordnamefrei(name, kategorie);
        Controlflagsetzen(dialog, 1, frei);
        Controlflagsetzen(dialog, 2, frei);
        Modalwartenauftastewithidleandcallback(dialog, item, nullptr, true, true);
        Itemtextutf8holeninstring(dialog, 5, name);
        // The text may have changed during the wait, so the name is read and tested again before
        // it is added. The test also rejects an empty name.
        if ((item == 1 || item == 2) && Keywordnamefrei(name, kategorie)) {
            std::vector<Keywordkategorie>& set = KeywordPaletteRec().Kategorien;
            // `kategorie` serves twice: as the level on which the name has to be unique, and as
            // the index of the category that gets the keyword.
            if (kategorie < 0) {
                Keywordkategorie neu;
                neu.Name = name;
                set.push_back(std::move(neu));
            } else if (kategorie < SInt32(set.size())) {
                Keywordeintrag neu;
                neu.Wort = name;
                set[std::size_t(kategorie)].Woerter.push_back(neu);
            }
            KeywordPaletteNeuzeichnen();
        }
        // Button 1 goes round again. The name just added is now taken, so both add buttons are
        // disabled until another one is typed.
        if (item == 2 || item == 3) break;
    }
    ModalLoeschen(dialog, G_dialogposptr->pos[slot]);
}

// Dialog 493: item 4 the new name, user item 6 the old one; 1 renames, 2
// cancels.
void KeywordPaletteUmbenennen(SInt32 kategorie, SInt32 wort) {
    std::vector<Keywordkategorie>& set = KeywordPaletteRec().Kategorien;
    if (kategorie < 0 || kategorie >= SInt32(set.size())) return;
    Keywordkategorie& kat = set[std::size_t(kategorie)];
    // A negative `wort` passes this test and means the category's own name.
    if (wort >= SInt32(kat.Woerter.size())) return;
    // Refers into the vectors and is written after the dialog has closed, so no entry may be added
    // or removed while the dialog is up.
    Str255& ziel = wort < 0 ? kat.Name : kat.Woerter[std::size_t(wort)].Wort;
    DialogRef dialog = ModalZeichnen(kKeywordPaletteUmbenennen, G_dialogposptr->pos[kKeywordPaletteSlotumbenennen]);
    if (!dialog) return;
    const Str255 alt = ziel;
    Itemtextutf8setzenausstring(dialog, 4, alt);
    Itemtextutf8setzenausstring(dialog, 6, alt);
    Itemtextselektieren(dialog, 4);
    SInt16 item = 0;
    Str255 name;
    // Category names must be unique among the categories, a keyword within its category.
    const SInt32 ebene = wort < 0 ? -1 : kategorie;
    // The field holds Mac Roman and shows the characters it lacks as '?':
    // what the user leaves of the old name keeps its own characters.
    auto lesen = [&] {
        Itemtextutf8holeninstring(dialog, 4, name);
        const std::string ganz = Getippternamen(alt.str(), pv::text::Utf8ToMacRoman(name.str()));
        name = Str255(std::string_view(ganz).substr(0, 255));
    };
    for (;;) {
        lesen();
        Controlflagsetzen(dialog, 1, Keywordnamefrei(name, ebene));
        Modalwartenauftastewithidleandcallback(dialog, item, nullptr, true, true);
        lesen();
        // The unchanged name matches its own entry and so is not free; neither is one that differs
        // just in case or accents, such as "berlin" for "Berlin". Item 0 keeps the dialog open,
        // and button 2 leaves without a change.
        if (item == 1 && !Keywordnamefrei(name, ebene)) item = 0;
        if (item == 1 || item == 2) break;
    }
    ModalLoeschen(dialog, G_dialogposptr->pos[kKeywordPaletteSlotumbenennen]);
    if (item == 1) ziel = name;
    KeywordPaletteNeuzeichnen();
}

// Double-click: rename, or apply to the selected files of the front browser.
void KeywordPaletteDoppelklick(bool rechts, SInt32 kategorie, SInt32 wort) {
    const Parameterrec* p = G_origingParameterPtr;
    // Without settings a double-click renames, as it does with the setting at 0.
    if (!p || p->Browserkeyworddoubleclick == 0) {
        KeywordPaletteUmbenennen(kategorie, rechts ? wort : -1);
        return;
    }
    Browserrec* browser = nullptr;
    if (!Browsersuchen(browser, FrontWindow()) || !browser) return;
    // The block is allocated for this one call and released below, after the browser has applied
    // it.
    Ptr block = Keywordlistenblock(Keywordanwendungsliste(kategorie, rechts));
    if (!block) return;
    pv::services::Documents().Browserkeywordsanwenden(browser, block);
    DisposePtr(block);
}

void Keywordsearch() {
    const Searchrec kriterien = Keywordsuchkriterien();
    if (kriterien.anzahl == 0) {
        ALRTOK(kKeywordPaletteKeinesuche, Str255(), Str255(), 0);
        return;
    }
    Browserrec* browser = nullptr;
    if (!Browsersuchen(browser, FrontWindow()) || !browser) return;
    pv::services::Browserdosearch(browser, kriterien);
}

}  // namespace

Searchrec Keywordsuchkriterien() {
    // The names are UTF-8 already (as the dialogs and the keyword file give
    // them): they go into the criteria as they are.
    Searchrec kriterien;
    for (const Keywordkategorie& k : KeywordPaletteRec().Kategorien) {
        if (!k.Ausgewaehlt) continue;
        for (const Keywordeintrag& e : k.Woerter) {
            if (!e.Ausgewaehlt) continue;
            // When the criteria are full, the remaining selected keywords are left out without a
            // message.
            if (kriterien.anzahl == kSuchkriterienmax) return kriterien;
            Suchkriterium& z = kriterien.zeilen[kriterien.anzahl++];
            z.Kriteriumart = 6;
            z.Kriteriumoperator = 1;
            z.Kriteriumtext.assign(e.Wort.view());
        }
    }
    return kriterien;
}

// ---- The set's operations

bool Keywordnamefrei(const Str255& name, SInt32 kategorie) {
    // Also the check behind the dialogs' buttons: an empty name and a category index beyond the
    // end count as not free. With a negative index the name is compared with the category names,
    // otherwise with the keywords of that category, so two categories may hold the same keyword.
    if (name.empty()) return false;
    const std::vector<Keywordkategorie>& set = KeywordPaletteRec().Kategorien;
    if (kategorie < 0) {
        for (const Keywordkategorie& k : set)
            if (KeywordPaletteGleich(k.Name, name)) return false;
        return true;
    }
    if (kategorie >= SInt32(set.size())) return false;
    for (const Keywordeintrag& e : set[std::size_t(kategorie)].Woerter)
        if (KeywordPaletteGleich(e.Wort, name)) return false;
    return true;
}

SInt32 Keywordgewaehltekategorie() {
    const std::vector<Keywordkategorie>& set = KeywordPaletteRec().Kategorien;
    // Searches from the end, so the last one wins if several categories are selected; -1 means
    // none.
    for (SInt32 i = SInt32(set.size()) - 1; i >= 0; --i)
        if (set[std::size_t(i)].Ausgewaehlt) return i;
    return -1;
}

bool Keywordzeilenklick(bool rechts, SInt32 index, bool befehl) {
    Keywordfensterrec& k = KeywordPaletteRec();
    if (!rechts) {
        // False means that the click met no entry. True comes back even when the selection stays
        // as it was, so that the caller goes on to watch for a drag or a double-click.
        if (index < 0 || index >= SInt32(k.Kategorien.size())) return false;
        Keywordkategorie& kat = k.Kategorien[std::size_t(index)];
        // A click on the category already selected leaves its selected keywords alone, so they can
        // be dragged from the category row.
        if (!kat.Ausgewaehlt) {
            for (Keywordkategorie& c : k.Kategorien) {
                if (c.Ausgewaehlt)
                    for (Keywordeintrag& e : c.Woerter) e.Ausgewaehlt = false;
                c.Ausgewaehlt = false;
            }
            kat.Ausgewaehlt = true;
            // The right list now shows another category and starts at its first keyword.
            k.Erstesstichwort = 0;
        }
        return true;
    }
    const SInt32 kategorie = Keywordgewaehltekategorie();
    if (kategorie < 0) return false;
    std::vector<Keywordeintrag>& woerter = k.Kategorien[std::size_t(kategorie)].Woerter;
    if (index < 0 || index >= SInt32(woerter.size())) return false;
    Keywordeintrag& e = woerter[std::size_t(index)];
    // The command key adds or removes one keyword and leaves the others as they are.
    if (befehl) {
        e.Ausgewaehlt = !e.Ausgewaehlt;
    } else if (!e.Ausgewaehlt) {
        for (Keywordeintrag& w : woerter) w.Ausgewaehlt = false;
        e.Ausgewaehlt = true;
    }
    return true;
}

std::vector<Str255> Keywordanwendungsliste(SInt32 kategorie, bool auskeywordliste) {
    std::vector<Str255> liste;
    const std::vector<Keywordkategorie>& set = KeywordPaletteRec().Kategorien;
    if (kategorie < 0 || kategorie >= SInt32(set.size())) return liste;
    const Keywordkategorie& k = set[std::size_t(kategorie)];
    const Parameterrec* p = G_origingParameterPtr;
    // The category's name stands first. It is the whole list for a click on the left, and goes
    // along with keywords when Browserkeywordsetgroup is on.
    if (!auskeywordliste || (p && p->Browserkeywordsetgroup != 0)) liste.push_back(k.Name);
    if (auskeywordliste)
        for (const Keywordeintrag& e : k.Woerter)
            if (e.Ausgewaehlt) liste.push_back(e.Wort);
    return liste;
}

Ptr Keywordlistenblock(const std::vector<Str255>& woerter) {
    const std::size_t n = std::min(woerter.size(), kKeywordPaletteListemax);
    // A 4-byte count followed by one 256-byte string per entry: 3 names take 4 + 768 = 772 bytes.
    // Names beyond the 39th are dropped. The caller disposes the block; nil means there was no
    // memory.
    Ptr block = NewPtrClear(Size(4 + 256 * n));
    if (!block) return nullptr;
    const SInt32 anzahl = SInt32(n);
    std::memcpy(block, &anzahl, 4);  // an in-memory record: native order
    for (std::size_t i = 0; i < n; ++i) std::memcpy(block + 4 + 256 * i, woerter[i].data, 256);
    return block;
}

void Keyworddeletecategories(bool fragen) {
    std::vector<Keywordkategorie>& set = KeywordPaletteRec().Kategorien;
    if (Keywordgewaehltekategorie() < 0) return;
    // Here the result 1 means that nothing is deleted; Keywordsort reads the 1 of its own alert
    // the other way round.
    if (fragen && Alrtausfuehrenmitrueckgabe(kKeywordPaletteLoeschenalert, 0, Str255(), Str255()) == 1) return;
    std::erase_if(set, [](const Keywordkategorie& k) { return k.Ausgewaehlt; });
    // The list has become shorter, so its first row may not lie beyond the new end. The keyword
    // list has lost its category and goes back to the top.
    KeywordPaletteRec().Erstekategorie = std::min<SInt32>(KeywordPaletteRec().Erstekategorie, SInt32(set.size()));
    KeywordPaletteRec().Erstesstichwort = 0;
    KeywordPaletteNeuzeichnen();
}

void Keyworddeletekeywords(bool fragen) {
    std::vector<Keywordkategorie>& set = KeywordPaletteRec().Kategorien;
    // Looks through all categories, as the deletion below does, and not just through the selected
    // one. Without a selected keyword the question is not asked.
    const bool irgendeins = std::any_of(set.begin(), set.end(), [](const Keywordkategorie& k) {
        return std::any_of(k.Woerter.begin(), k.Woerter.end(), [](const Keywordeintrag& e) { return e.Ausgewaehlt; });
    });
    if (!irgendeins) return;
    if (fragen && Alrtausfuehrenmitrueckgabe(kKeywordPaletteLoeschenalert, 0, Str255(), Str255()) == 1) return;
    for (Keywordkategorie& k : set) std::erase_if(k.Woerter, [](const Keywordeintrag& e) { return e.Ausgewaehlt; });
    KeywordPaletteRec().Erstesstichwort = 0;
    KeywordPaletteNeuzeichnen();
}

void Keywordsort(bool fragen) {
    // Here 1 confirms and any other result leaves the order unchanged.
    if (fragen && Alrtausfuehrenmitrueckgabe(kKeywordPaletteSortieralert, 0, Str255(), Str255()) != 1) return;
    Keywordfensterrec& k = KeywordPaletteRec();
    // Rows change places, so old offsets would show arbitrary entries.
    k.Erstekategorie = k.Erstesstichwort = 0;
    KeywordPaletteSortieren(k.Kategorien, [](const Keywordkategorie& c) -> const Str255& { return c.Name; });
    for (Keywordkategorie& c : k.Kategorien)
        KeywordPaletteSortieren(c.Woerter, [](const Keywordeintrag& e) -> const Str255& { return e.Wort; });
    KeywordPaletteNeuzeichnen();
}

void Keywordexport() {
    Str255 frage, name;
    Stringholen(kKeywordPaletteExportfrage, frage);
    Stringholen(kKeywordPaletteExportname, name);
    FSSpec datei{};
    // The file is created only after the user has confirmed the dialog, so cancelling leaves
    // nothing behind.
    if (!Pv_standardputfiledialog(datei, frage, name, frage, FourCC("TEXT"))) return;
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(datei, FourCC("????"), FourCC("TEXT"), ref, false, 0)) return;
    const std::vector<UInt8> text = Keywordtexterzeugen();
    Blockschreiben(ref, SInt32(text.size()), text.data(), 0);
    Dateischliessen(ref);
}

void Keywordimport(bool mischen) {
    const OSType typ = FourCC("TEXT");
    FSSpec datei{};
    if (!Pv_standardgetfiledialog(&typ, 1, datei)) return;
    SInt16 ref = 0;
    if (FSpOpenDF(&datei, fsRdPerm, &ref) != noErr) return;
    SInt32 laenge = 0;
    std::vector<UInt8> text;
    // An empty file, one over the size limit or one whose length cannot be read leaves `text`
    // empty, and the import ends below without a message.
    if (GetEOF(ref, &laenge) == noErr && laenge > 0 && laenge <= kKeywordPaletteLesegrenze) {
        text.resize(std::size_t(laenge));
        // FSRead sets `laenge` to the number of bytes read, and the buffer is cut to that. An
        // error counts as nothing read.
        if (FSRead(ref, &laenge, text.data()) != noErr) laenge = 0;
        text.resize(std::size_t(std::max<SInt32>(laenge, 0)));
    }
    FSClose(ref);
    if (text.empty()) return;
    // The alert names the file when its text is not accepted. The offsets are reset further down,
    // after a successful import, because the lists may have changed completely.
    if (!Keywordtextlesen(text, mischen)) {
        ALRTOK(kKeywordPaletteKeinewoerter, Str255(datei.name), Str255(), 0);
        return;
    }
    KeywordPaletteRec().Erstekategorie = KeywordPaletteRec().Erstesstichwort = 0;
    KeywordPaletteNeuzeichnen();
}

// ---- The window

void Keywordgetleftlist(Rect& r) { r = KeywordPaletteRec().Linkeliste; }
void Keywordgetrightlist(Rect& r) { r = KeywordPaletteRec().Rechteliste; }
ControlRef Keywordlistenschieber(bool rechts) { return rechts ? KeywordPaletteZ().rechts : KeywordPaletteZ().links; }
SInt32& Keywordlistenoffset(bool rechts) {
    return rechts ? KeywordPaletteRec().Erstesstichwort : KeywordPaletteRec().Erstekategorie;
}

void Keywordwindowshowhide() {
    Keywordfensterrec& k = KeywordPaletteRec();
    KeywordPaletteZustand& z = KeywordPaletteZ();
    Parameterrec* p = G_origingParameterPtr;
    // An open palette is closed. Its place and size are read first, while the window still exists.
    if (KeywordPaletteOffen()) {
        SInt32 w = 0, h = 0;
        KeywordPaletteGroesse(w, h);
        Rect inhalt{};
        GetWindowBounds(k.Keywordfenster, kWindowContentRgn, &inhalt);
        if (p) {
            p->Browserkeywordwindowpos = Point{inhalt.top, inhalt.left};
            // A Point holds the vertical value first, so the height goes into v and the width into
            // h.
            p->Browserkeywordwindowsize = Point{SInt16(h), SInt16(w)};
            p->Browserkeywordwindowopen = 0;
        }
        // The drag and event handlers are removed while the window is still valid; after that the
        // state is cleared, so no later call meets the controls of a window that is gone.
        Keyworddragroutinenentfernen();
        if (z.ereignis) RemoveEventHandler(z.ereignis);
        if (z.rad) RemoveEventHandler(z.rad);
        z = KeywordPaletteZustand{};
        Prvfensterloeschen(k.Keywordfenster);
        k.Keywordfenster = nullptr;
        return;
    }
    // Clears a stale reference, so the palette counts as closed if no window can be made below.
    k.Keywordfenster = nullptr;
    Str255 titel;
    Stringholen(kKeywordPaletteTitel, titel);
    SInt32 w = 400, h = 400;
    // A stored width of 0 means that no size has been saved, and 400 x 400 applies. Saved values
    // are brought into range: 150 becomes 200.
    if (p && p->Browserkeywordwindowsize.h != 0) {
        w = std::clamp<SInt32>(p->Browserkeywordwindowsize.h, kKeywordPaletteKleinste, kKeywordPaletteGroesste);
        h = std::clamp<SInt32>(p->Browserkeywordwindowsize.v, kKeywordPaletteKleinste, kKeywordPaletteGroesste);
    }
    Rect schirm{};
    if (GDHandle g = GetMainDevice()) schirm = (*g)->gdRect;
    // The default place is 5 pixels from the main screen's right edge: on a screen 1440 wide, a
    // palette of 400 starts at 1035.
    SInt32 links = schirm.right - w - 5, oben = GetMBarHeight() + 20;
    if (p && p->Browserkeywordwindowsize.h != 0) {
        // The stored place when its title bar area is on the desktop.
        const Point titelpunkt{SInt16(p->Browserkeywordwindowpos.v - 16), p->Browserkeywordwindowpos.h};
        RgnHandle grau = GetGrayRgn();
        if (grau && PtInRgn(titelpunkt, grau)) {
            links = p->Browserkeywordwindowpos.h;
            oben = p->Browserkeywordwindowpos.v;
        }
    }
    const Rect r{SInt16(oben), SInt16(links), SInt16(oben + h), SInt16(links + w)};
    WindowRef fenster = Prvfenstererzeugen(titel, r, false, true);
    if (!fenster) return;
    // Entered in the record before the steps below, because installing the drag handlers takes the
    // window from there.
    k.Keywordfenster = fenster;
    SetPortWindowPort(fenster);
    const SInt16 proc = Scrollbarprocholen(true);
    // A placeholder size with a range of 0; KeywordPaletteLayout puts the bars in place, and
    // Redrawkeywords sets their range.
    const Rect leer{0, 0, 16, 16};
    z.links = NewControl(fenster, &leer, Str255(), true, 0, 0, 0, proc, 0);
    z.rechts = NewControl(fenster, &leer, Str255(), true, 0, 0, 0, proc, 0);
    if (z.links) SetControlAction(z.links, &Keywordleftscrollaction);
    if (z.rechts) SetControlAction(z.rechts, &Keywordrightscrollaction);
    Prvactivatewindowliveresizebit(fenster, false);
    const pv::services::ShellServices& shell = pv::services::Shell();
    // The handlers come from the shell's service table, and one that is not set there is left out.
    // Their UPPs are kept in the state, since they have to last as long as the handlers are
    // installed.
    if (shell.Keywordeventhandler) {
        z.ereignisupp = NewEventHandlerUPP(shell.Keywordeventhandler);
        Prvinstallwindoweventhandler(fenster, z.ereignisupp, &z.ereignis, nullptr, kEventWindowBoundsChanged);
    }
    if (shell.Keywordscrolleventhandler) {
        z.radupp = NewEventHandlerUPP(shell.Keywordscrolleventhandler);
        Prvinstallscrolleventhandler(fenster, z.radupp, &z.rad, nullptr, kEventMouseWheelMoved);
    }
    Keyworddragroutineninstallieren();
    HMInstallWindowContentCallback(fenster, NewHMWindowContentUPP(Keywordhelpcontent));
    HMSetHelpTagsDisplayed(true);
    // Measures the row height in the current port, so the palette's port has to be set before. The
    // minimum of 1 keeps later divisions by the height valid.
    auto zeilenhoehe = [&] {
        Genevasetzen();
        TextSize(12);
        FontInfo fi{};
        GetFontInfo(&fi);
        k.Zeilenhoehe = std::max<SInt32>(1, fi.ascent + fi.descent);
    };
    zeilenhoehe();
    KeywordPaletteLayout(w, h);
    Prvfenstershow(fenster);
    SelectWindow(fenster);
    zeilenhoehe();
    if (p) p->Browserkeywordwindowopen = 1;
    Invalfenster(fenster);
}

OSStatus Keywordhelpcontent(WindowRef window, Point globalMouse, HMContentRequest request,
                            HMContentProvidedType* provided, HMHelpContentPtr content) {
    // Set before any test, so the early returns below already carry a valid answer.
    if (provided) *provided = kHMContentNotProvided;
    if (request != kHMSupplyContent || !provided || !content || !window || !IsValidWindowPtr(window)) return noErr;
    const Parameterrec* p = G_origingParameterPtr;
    if (!p || !p->Displayshowtooltips) return noErr;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(window);
    Point maus = globalMouse;
    GlobalToLocal(&maus);
    Rect port{};
    GetWindowPortBounds(window, &port);
    const SInt32 w = port.right - port.left, h = port.bottom - port.top;
    const Keywordfensterrec& k = KeywordPaletteRec();
    SInt16 item = 0;
    Rect heiss{};
    const KeywordPaletteKnopf knopf = KeywordPaletteKnopfbei(maus, w, h);
    if (knopf != KeywordPaletteKnopf::keiner && knopf != KeywordPaletteKnopf::sortieren) {
        // Indexed by the button's enum value: the first button (1) gives text 3, the search button
        // (8) text 9. The sort button's entry is 0 and it is excluded above, so it shows no tag.
        static constexpr SInt16 kKnopftexte[] = {0, 3, 4, 5, 6, 7, 8, 0, 9};
        item = kKnopftexte[int(knopf)];
        heiss = KeywordPaletteKnopfrechteck(knopf, w, h);
    } else if (PtInRect(maus, &k.Linkeliste)) {
        item = 1;
        heiss = k.Linkeliste;
    } else if (PtInRect(maus, &k.Rechteliste)) {
        item = 2;
        heiss = k.Rechteliste;
    }
    Str255 text;
    if (item > 0) PVGetIndString(text, kKeywordPaletteHilfe, item);
    if (text.length() > 0) {
        // The rectangles are local to the window, while the help tag wants its hot area in global
        // coordinates.
        Point a{heiss.top, heiss.left}, e{heiss.bottom, heiss.right};
        LocalToGlobal(&a);
        LocalToGlobal(&e);
        content->absHotRect = Rect{a.v, a.h, e.v, e.h};
        content->tagSide = kHMDefaultSide;
        content->content[0].contentType = kHMPascalStrContent;
        content->content[0].tagString.assign(text.str());
        content->content[1].contentType = kHMNoContent;
        *provided = kHMContentProvided;
    }
    SetPort(alt);
    return noErr;
}

void Keywordsetwindowsize(SInt32 width, SInt32 height) {
    if (!KeywordPaletteOffen()) return;
    width = std::clamp(width, kKeywordPaletteKleinste, kKeywordPaletteGroesste);
    height = std::clamp(height, kKeywordPaletteKleinste, kKeywordPaletteGroesste);
    SInt32 w = 0, h = 0;
    KeywordPaletteGroesse(w, h);
    // After a drag of the size box the window already has its new size and this call is skipped,
    // but the lists and scroll bars still have to be laid out again.
    if (w != width || h != height) SizeWindow(KeywordPaletteRec().Keywordfenster, SInt16(width), SInt16(height), true);
    KeywordPaletteLayout(width, height);
    KeywordPaletteNeuzeichnen();
}

void Keywordwindowaendern(Point where) {
    if (!KeywordPaletteOffen()) return;
    // ResizeWindow reads this as limits and not as a place: top and left are the smallest height
    // and width, bottom and right the largest.
    const Rect grenzen{SInt16(kKeywordPaletteKleinste), SInt16(kKeywordPaletteKleinste), SInt16(kKeywordPaletteGroesste),
                       SInt16(kKeywordPaletteGroesste)};
    Rect neu{};
    if (!ResizeWindow(KeywordPaletteRec().Keywordfenster, where, &grenzen, &neu)) return;
    Keywordsetwindowsize(neu.right - neu.left, neu.bottom - neu.top);
}

void Redrawkeywords(bool inUpdate) {
    Keywordfensterrec& k = KeywordPaletteRec();
    if (!KeywordPaletteOffen()) return;
    WindowRef fenster = k.Keywordfenster;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(fenster);
    // Between BeginUpdate and EndUpdate drawing is confined to the part that needs it. The two
    // must stay paired, so no return may come between them.
    if (inUpdate) BeginUpdate(fenster);
    SInt32 w = 0, h = 0;
    KeywordPaletteGroesse(w, h);
    KeywordPaletteLayout(w, h);
    ForeColor(blackColor);
    BackColor(whiteColor);
    const Rect ganz{0, 0, SInt16(h), SInt16(w)};
    EraseRect(&ganz);
    KeywordPaletteZustand& z = KeywordPaletteZ();
    const SInt32 gewaehlt = Keywordgewaehltekategorie();
    // The scroll bars come before the rows, because this may correct the offsets the rows are
    // drawn with.
    KeywordPaletteSchieber(z.links, SInt32(k.Kategorien.size()), k.Erstekategorie);
    KeywordPaletteSchieber(z.rechts, gewaehlt < 0 ? 0 : SInt32(k.Kategorien[std::size_t(gewaehlt)].Woerter.size()),
                           k.Erstesstichwort);
    if (z.links) Draw1Control(z.links);
    if (z.rechts) Draw1Control(z.rechts);
    Genevasetzen();
    TextSize(12);
    TextFace(0);
    for (SInt32 i = std::max<SInt32>(0, k.Erstekategorie); i < SInt32(k.Kategorien.size()); ++i) {
        const Keywordkategorie& c = k.Kategorien[std::size_t(i)];
        KeywordPaletteZeile(c.Name, i - k.Erstekategorie, false, c.Ausgewaehlt, !c.Woerter.empty());
    }
    for (const Keywordkategorie& c : k.Kategorien) {
        if (!c.Ausgewaehlt) continue;
        for (SInt32 i = std::max<SInt32>(0, k.Erstesstichwort); i < SInt32(c.Woerter.size()); ++i)
            KeywordPaletteZeile(c.Woerter[std::size_t(i)].Wort, i - k.Erstesstichwort, true,
                                c.Woerter[std::size_t(i)].Ausgewaehlt, false);
    }
    // Drawn after the lists, because their last row may reach down into the button strip.
    KeywordPaletteKnopfleistezeichnen(w, h);
    Systemfontsetzen();
    if (inUpdate) EndUpdate(fenster);
    SetPort(alt);
}

void Klickinkeywordwindow(Point where, WindowRef window, const EventRecord& event) {
    Keywordfensterrec& k = KeywordPaletteRec();
    if (!KeywordPaletteOffen() || window != k.Keywordfenster) return;
    SetPortWindowPort(window);
    ControlRef bar = nullptr;
    const ControlPartCode teil = FindControl(where, window, &bar);
    if (bar && teil != kControlNoPart && (bar == KeywordPaletteZ().links || bar == KeywordPaletteZ().rechts)) {
        // An action of -1 makes the Control Manager call the control's own action, here one of the
        // two scroll routines set when the bars were made.
        TrackControl(bar, where, reinterpret_cast<ControlActionUPP>(-1));
        // The tracking may end with a new thumb value; this takes the control's final value over
        // as the list's offset.
        KeywordPaletteScrollen(bar, kControlIndicatorPart, bar == KeywordPaletteZ().rechts);
        return;
    }
    const bool befehl = (event.modifiers & cmdKey) != 0;
    for (const bool rechts : {false, true}) {
        const Rect& liste = rechts ? k.Rechteliste : k.Linkeliste;
        if (!PtInRect(where, &liste)) continue;
        // With rows of 15, a click at 37 in a list that starts at 0 meets visible row 2; with an
        // offset of 10 that is entry 12.
        const SInt32 zeile = (where.v - liste.top) / std::max<SInt32>(1, k.Zeilenhoehe);
        const SInt32 index = zeile + (rechts ? k.Erstesstichwort : k.Erstekategorie);
        const SInt32 kategorie = rechts ? Keywordgewaehltekategorie() : index;
        // A click below the last entry, or in the keyword list without a selected category, ends
        // here.
        if (!Keywordzeilenklick(rechts, index, befehl)) return;
        KeywordPaletteNeuzeichnen();
        // The rest of the double-click interval: a held button drags, a
        // second click on the same entry is a double-click.
        const UInt32 ende = event.when + GetDblTime();
        while (TickCount() < ende && StillDown()) PrvDelay(1, 1);
        if (StillDown()) {
            Keyworddragstarten(event);
            return;
        }
        EventRecord zweiter{};
        // Waits for what is left of the interval after the button has come up. The loop looks for
        // an event at least once, even if no time remains.
        const UInt32 warten = TickCount() + (ende > TickCount() ? ende - TickCount() : 0);
        bool doppelt = false;
        do {
            if (EventAvail(mDownMask, &zweiter)) {
                Point p = zweiter.where;
                GlobalToLocal(&p);
                const SInt32 z2 = PtInRect(p, &liste) ? (p.v - liste.top) / std::max<SInt32>(1, k.Zeilenhoehe) : -1;
                // EventAvail leaves the event in the queue. A second click on the same row is
                // taken out and becomes the double-click; one elsewhere stays queued and is
                // handled as an ordinary click.
                if (z2 == zeile) {
                    GetNextEvent(mDownMask, &zweiter);
                    doppelt = true;
                }
                break;
            }
            PrvDelay(1, 1);
        } while (TickCount() < warten);
        if (doppelt) KeywordPaletteDoppelklick(rechts, kategorie, index);
        return;
    }
    SInt32 w = 0, h = 0;
    KeywordPaletteGroesse(w, h);
    const SInt32 gewaehlt = Keywordgewaehltekategorie();
    switch (KeywordPaletteKnopfbei(where, w, h)) {
        case KeywordPaletteKnopf::neuekategorie:
            KeywordPaletteNeu(kKeywordPaletteNeuekategorie, kKeywordPaletteSlotkategorie, -1);
            break;
        case KeywordPaletteKnopf::kategorienloeschen: Keyworddeletecategories(true); break;
        case KeywordPaletteKnopf::neueswort:
            // A new keyword needs a category to go into, so without a selected one the button does
            // nothing.
            if (gewaehlt >= 0) KeywordPaletteNeu(kKeywordPaletteNeueswort, kKeywordPaletteSlotwort, gewaehlt);
            break;
        case KeywordPaletteKnopf::woerterloeschen:
            if (gewaehlt >= 0) Keyworddeletekeywords(true);
            break;
        case KeywordPaletteKnopf::exportieren: Keywordexport(); break;
        // The command key held during the click asks for merging.
        case KeywordPaletteKnopf::importieren: Keywordimport(befehl); break;
        case KeywordPaletteKnopf::sortieren: Keywordsort(true); break;
        case KeywordPaletteKnopf::suchen: Keywordsearch(); break;
        case KeywordPaletteKnopf::keiner: break;
    }
}
