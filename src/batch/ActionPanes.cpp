// The parameter pane of the selected action in the action-list editor: the
// item list 'DITL' 1500 + kind appended below dialog 172, filled from the
// action record and read back into it. Every pane item that shows a slot is
// described by one row of the table below (item, control, slot offset in the
// record's stored layout, limits); the few items with a behaviour of their
// own (file buttons, popups of menus built at run time) are handled by kind.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "batch/ActionEditorState.h"
#include "batch/ActionListEditor.h"
#include "batch/BatchParameterDialogs.h"
#include "bridges/ColorPicker.h"
#include "effects/InfoFieldSelection.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/RealNumbers.h"
#include "foundation/StandardFileDialogs.h"
#include "fileio/FormatCodes.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "prefs/PluginLists.h"
#include "prefs/SaveFormatPopup.h"
#include "processing/PaletteFiles.h"
#include "windows/PopupControls.h"

namespace pv::batch::editor {
namespace {

// The controls of a pane item.
enum class Feld : UInt8 {
    kGanz,     // integer field
    kReell,    // real field (a Fixed slot), `a` decimals
    kProzent,  // real field showing a Fixed slot as per cent (0.0001 .. 1)
    kText,     // the text slot at 248
    kCode,     // four characters at 248
    kBox,      // checkbox
    kRadio,    // radio group item .. a; b the item that stands for 1 (0: index)
    kFarbe,    // colour swatch of colour a (1, 2 or 3)
    kPopup,    // popup whose value is the slot
};

struct Paneitem {
    SInt16 item;
    Feld art;
    SInt16 ort = 0;   // offset in the stored record
    SInt16 a = 0, b = 0;
    SInt8 breite = 0; // bytes of the slot; 0: by the offset
    SInt32 min = std::numeric_limits<SInt32>::min();
    SInt32 max = std::numeric_limits<SInt32>::max();
};

struct Paneart {
    SInt16 art;
    SInt16 fokus;  // 0: none
    std::vector<Paneitem> items;
};

Paneitem G(SInt16 i, SInt16 ort, SInt32 min = std::numeric_limits<SInt32>::min(),
           SInt32 max = std::numeric_limits<SInt32>::max(), SInt8 breite = 0) {
    return Paneitem{i, Feld::kGanz, ort, 0, 0, breite, min, max};
}
Paneitem R(SInt16 i, SInt16 ort, SInt16 stellen) { return Paneitem{i, Feld::kReell, ort, stellen}; }
Paneitem B(SInt16 i, SInt16 ort) { return Paneitem{i, Feld::kBox, ort}; }
Paneitem Rg(SInt16 von, SInt16 bis, SInt16 ort, SInt16 eins = 0) { return Paneitem{von, Feld::kRadio, ort, bis, eins}; }
Paneitem F(SInt16 i, SInt16 farbe) { return Paneitem{i, Feld::kFarbe, 0, farbe}; }
Paneitem T(SInt16 i) { return Paneitem{i, Feld::kText, 248}; }
Paneitem P(SInt16 i, SInt16 ort) { return Paneitem{i, Feld::kPopup, ort}; }

// Items that show no slot directly (buttons, popups of their own, names) are
// handled by kind and are not in this table.
const std::vector<Paneart>& Panetabelle() {
    static const std::vector<Paneart> t = {
        {0, 5, {G(5, 4), G(6, 6), G(7, 8), G(8, 10), F(14, 1)}},
        {1, 9, {Rg(1, 4, 14), Rg(5, 6, 116, 5), R(9, 16, 4), R(10, 20, 4), B(11, 112), P(13, 208), B(14, 212), B(15, 216)}},
        {2, 2, {R(2, 208, 2), R(5, 212, 2), B(7, 34)}},
        {3, 0, {Rg(1, 3, 36), B(4, 92)}},
        {4, 0, {Rg(1, 3, 42), Rg(4, 9, 38), B(10, 88), Rg(11, 16, 40), B(18, 208)}},
        {6, 5, {Rg(1, 4, 44), R(5, 188, 1), B(7, 184), B(9, 208)}},
        {7, 0, {Rg(1, 2, 46)}},
        {8, 0, {G(4, 48), G(5, 52), G(6, 56), G(10, 60), G(11, 64), G(12, 68), G(14, 72), G(18, 76), G(19, 80), G(20, 84)}},
        // The tolerance is one byte: a larger number is held at 255, not cut.
        {9, 2, {F(1, 1), G(2, 248, 0, 255, 1), B(6, 249), B(7, 250), B(8, 251), B(9, 252)}},
        {10, 0, {G(3, 96), G(4, 100), B(5, 104), B(6, 192), B(8, 208)}},
        {12, 2, {R(2, 124, 2)}},
        {13, 0, {Rg(1, 3, 128)}},
        {14, 0, {G(1, 132), G(2, 136), G(3, 140), G(4, 144), G(5, 148), G(6, 152), G(7, 156), G(8, 160), G(9, 164),
                 Rg(14, 15, 168, 15)}},
        {15, 9, {Rg(2, 6, 172), G(9, 176), G(11, 180), Rg(12, 13, 204, 13), F(14, 1), G(15, 2048, 0, 255, 1)}},
        {16, 1, {G(1, 200), B(2, 196)}},
        {17, 1, {T(1)}},
        {18, 2, {B(1, 12), G(2, 208), G(4, 212), B(6, 28), G(7, 216), G(9, 220), B(11, 108), G(12, 224), G(14, 228),
                 B(16, 232), Rg(17, 18, 236, 18), B(21, 258), G(22, 244), Rg(24, 25, 240, 25)}},
        {19, 3, {G(3, 208), G(4, 212), Rg(7, 9, 216), Rg(10, 12, 220), F(14, 1)}},
        {20, 0, {G(3, 96), G(4, 100)}},
        {21, 0, {Rg(1, 2, 208, 2)}},
        {23, 1, {G(1, 208), R(2, 212, 2), G(3, 216), G(4, 220), G(5, 224)}},
        {24, 1, {G(1, 208)}},
        {25, 1, {G(1, 208), Rg(4, 5, 212, 5)}},
        {31, 0, {G(5, 208), G(6, 212), G(7, 216), G(8, 220)}},
        {33, 3, {T(3)}},
        {34, 0, {F(3, 1)}},
        {35, 0, {Rg(2, 4, 208)}},
        {37, 1, {R(1, 208, 1), R(2, 212, 1), R(3, 216, 1)}},
        {38, 0, {G(1, 208, 1024), P(4, 212)}},
        {40, 16, {Rg(2, 6, 172), G(9, 176), G(11, 180), F(12, 1), G(16, 212, 1, 32767), T(21), Rg(25, 26, 220, 26),
                  Paneitem{27, Feld::kProzent, 16, 2}, B(28, 224), Rg(29, 30, 228, 30), F(31, 3), G(34, 232),
                  Rg(36, 41, 216), B(43, 236)}},
        {41, 1, {Paneitem{1, Feld::kCode, 248}}},
        {42, 5, {G(5, 4), G(6, 6), G(7, 8), G(8, 10), F(14, 1), Rg(16, 17, 208, 17), R(22, 212, 2), R(23, 216, 2),
                 R(24, 220, 2), R(25, 224, 2)}},
        {43, 0, {Rg(2, 6, 208)}},
        {45, 7, {F(4, 1), F(5, 2), G(7, 208)}},
        {46, 3, {G(3, 208, 8, 64000), G(4, 212, 8, 64000), F(8, 1), Rg(11, 19, 216)}},
        {47, 2, {G(2, 208, 0, 254), F(5, 1)}},
        {49, 2, {T(2), Rg(3, 4, 208, 4)}},
        {50, 2, {T(2)}},
        {52, 0, {P(2, 208)}},
        {53, 3, {G(3, 208, 2, 20), F(5, 1)}},
        {55, 0, {Rg(2, 4, 208), Rg(6, 12, 212)}},
        {56, 0, {Rg(2, 4, 208)}},
        {58, 0, {Rg(2, 3, 208), F(5, 1)}},
        {59, 5, {Rg(2, 3, 212, 3), G(5, 208), F(6, 1)}},
        {61, 2, {G(2, 208, 0, 255)}},
        {62, 0, {Rg(2, 3, 208, 3)}},
        {64, 3, {G(3, 216), G(5, 220), Rg(6, 7, 208, 7), B(8, 212), G(10, 224), G(12, 228), G(14, 232), G(16, 236),
                 G(18, 240), G(20, 244), G(22, 248, std::numeric_limits<SInt32>::min(), std::numeric_limits<SInt32>::max(), 4),
                 G(24, 252, std::numeric_limits<SInt32>::min(), std::numeric_limits<SInt32>::max(), 4)}},
        {66, 0, {G(3, 208), G(5, 212), G(7, 216)}},
    };
    return t;
}

const Paneart* Paneartsuchen(SInt16 art) {
    for (const Paneart& p : Panetabelle())
        if (p.art == art) return &p;
    return nullptr;
}

// Menus and program strings of the panes.
constexpr SInt16 kPluginmenue = 300, kFormatmenue = 2001;
constexpr SInt16 kFaktortexte = 570, kEinheitentexte = 572, kFarbprompt = 366;
constexpr SInt16 kAliaszulang = 1471;  // the file's alias is too long for an action
constexpr SInt16 kHinweisalert = 31220;

// Swatch colours A and B of the shown pane, and its drawing procedures.
RGBColor g_farbeA{}, g_farbeB{};
std::vector<UserItemUPP> g_zeichner;

SInt8 Breite(const Paneitem& p) {
    if (p.breite) return p.breite;
    if (p.ort < 16) return 2;
    if (p.ort < 24) return 4;
    if (p.ort < 48) return 2;
    if (p.ort < 248) return 4;
    return 1;
}

SInt32 Slotlesen(const Aktionbytes& b, SInt16 ort, SInt8 breite) {
    if (ort < 0 || ort + breite > SInt32(b.size())) return 0;
    switch (breite) {
        case 1: return b[std::size_t(ort)];
        case 2: { SInt16 v; std::memcpy(&v, &b[std::size_t(ort)], 2); return v; }
        default: { SInt32 v; std::memcpy(&v, &b[std::size_t(ort)], 4); return v; }
    }
}

// Stores the value held inside the slot's range (never cut to its low bytes).
void Slotschreiben(Aktionbytes& b, SInt16 ort, SInt8 breite, SInt64 wert) {
    if (ort < 0 || ort + breite > SInt32(b.size())) return;
    switch (breite) {
        case 1: b[std::size_t(ort)] = UInt8(std::clamp<SInt64>(wert, 0, 255)); break;
        case 2: {
            const SInt16 v = SInt16(std::clamp<SInt64>(wert, -32768, 32767));
            std::memcpy(&b[std::size_t(ort)], &v, 2);
            break;
        }
        default: {
            const SInt32 v = SInt32(std::clamp<SInt64>(wert, std::numeric_limits<SInt32>::min(),
                                                      std::numeric_limits<SInt32>::max()));
            std::memcpy(&b[std::size_t(ort)], &v, 4);
        }
    }
}

// Writes stored bytes back into the record, keeping its link.
void Bytesuebernehmen(const Aktionbytes& b, Aktionrec& a) {
    Aktionrec* naechste = a.Naechste;
    Aktiondekodieren(b, false, a);
    a.Naechste = naechste;
}

SInt16 Item(SInt16 k) {
    const Aktionseditorzustand* z = Zustand();
    return SInt16((z ? z->basisanzahl : 0) + k);
}

RGBColor Farbe(const Aktionrec& a, SInt16 n) {
    return n == 2 ? a.Farbe2() : n == 3 ? a.Farbe3() : a.Farbe1();
}
void Farbesetzen(Aktionrec& a, SInt16 n, const RGBColor& c) {
    if (n == 2) a.Farbe2setzen(c);
    else if (n == 3) a.Farbe3setzen(c);
    else a.Farbe1setzen(c);
}

void Farbfeld1zeichnen(DialogRef d, DialogItemIndex item) { Farbfeldzeichnen(d, item, g_farbeA); }
void Farbfeld2zeichnen(DialogRef d, DialogItemIndex item) { Farbfeldzeichnen(d, item, g_farbeB); }

// Swatch B mirrors colour 2 of kind 45 and colour 3 of kind 40.
bool IstfarbeB(SInt16 art, SInt16 farbe) { return (art == 45 && farbe == 2) || (art == 40 && farbe == 3); }

void Zeichnerfreigeben() {
    for (UserItemUPP& u : g_zeichner) Useritemfreigeben(u);
    g_zeichner.clear();
}

void Pluginmenueentfernen(Aktionseditorzustand& z) {
    if (z.pluginpopup) {
        DisposeControl(z.pluginpopup);
        z.pluginpopup = nullptr;
    }
    if (z.pluginmenue) {
        DeleteMenu(kPluginmenue);
        DisposeMenu(z.pluginmenue);
        z.pluginmenue = nullptr;
    }
    z.pluginpunkt = 0;
}

Str255 Menuetext(MenuRef m, SInt16 punkt) {
    Str255 t;
    if (m && punkt >= 1 && punkt <= CountMenuItems(m)) GetMenuItemText(m, punkt, t);
    return t;
}

MenuRef Popupmenue(DialogRef d, SInt16 item) { return Popupmenuhandleholen(d, item); }

// Shows the name of a file slot in a static item.
void Namezeigen(DialogRef d, SInt16 item, const FSSpec& spec) { ItemTextSetzen(d, item, Str255(spec.name)); }

// Asks for a file of one type and stores its alias data; an alias longer
// than the byte area is refused with a message and leaves the record alone.
void Aliaswaehlen(Aktionrec& a, OSType typ) {
    FSSpec spec{};
    if (!Pv_standardgetfiledialog(&typ, 1, spec)) return;
    AliasHandle alias = nullptr;
    if (Newaliasfuerfile(spec, alias) != noErr || !alias) return;
    const Size laenge = GetHandleSize(reinterpret_cast<Handle>(alias));
    if (laenge <= 0 || laenge > Size(a.Bytebereich.size())) {
        DisposeHandle(reinterpret_cast<Handle>(alias));
        Str255 muster;
        Stringholen(kAliaszulang, muster);
        std::string t = muster.str();
        const std::size_t stelle = t.find("^0");
        if (stelle != std::string::npos) t.replace(stelle, 2, Str255(spec.name).str());
        Alrtausfuehrenmitrueckgabe(kHinweisalert, 0, Str255(t), Str255());
        return;
    }
    std::fill(a.Bytebereich.begin(), a.Bytebereich.end(), UInt8(0));
    std::memcpy(a.Bytebereich.data(), *reinterpret_cast<Handle>(alias), std::size_t(laenge));
    a.Ganz[(120 - 48) / 4] = SInt32(laenge);
    DisposeHandle(reinterpret_cast<Handle>(alias));
}

// A palette file's 256 colours into bytes 248 to 1783; false (record
// unchanged) when no file was chosen or it could not be read.
bool Palettewaehlen(Aktionrec& a) {
    const OSType typ = FourCC("PALl");
    FSSpec spec{};
    if (!Pv_standardgetfiledialog(&typ, 1, spec)) return false;
    std::vector<RGBColor> palette(256);
    SInt32 anzahl = 0;
    if (!Palettedateilesen(spec, palette.data(), anzahl, 0) || anzahl <= 0) return false;
    for (int i = 0; i < 256; ++i) a.Palettenfarbesetzen(i, palette[std::size_t(i)]);
    return true;
}

void Schriftmenuefuellen(DialogRef d, SInt16 item) {
    MenuRef m = Popupmenue(d, item);
    if (m && CountMenuItems(m) == 0) AppendResMenu(m, FourCC("FONT"));
    if (m) SetControl32BitMaximum(DialogControlHandleHolen(d, item), CountMenuItems(m));
}

}  // namespace

void Skalierungsbereichanpassen(DialogRef d, Aktionrec* a) {
    if (!d || !a) return;
    const bool faktor = Controlstatusholen(d, Item(1));
    Str255 t1, t2;
    Stringholen(SInt16((faktor ? kFaktortexte : kEinheitentexte)), t1);
    Stringholen(SInt16((faktor ? kFaktortexte : kEinheitentexte) + 1), t2);
    ItemTextSetzen(d, Item(7), t1);
    ItemTextSetzen(d, Item(8), t2);
    const bool verhaeltnis = Controlstatusholen(d, Item(11));
    Controlflagsetzen(d, Item(5), verhaeltnis);
    Controlflagsetzen(d, Item(6), verhaeltnis);
    Controlstatussetzen(d, Item(5), a->Ganz[(116 - 48) / 4] == 1);
    Controlstatussetzen(d, Item(6), a->Ganz[(116 - 48) / 4] == 0);
}

void Aktionsbereichfuellen(DialogRef d) {
    Aktionseditorzustand* z = Zustand();
    if (!z) return;
    Pluginmenueentfernen(*z);
    Zeichnerfreigeben();
    Aktionrec* a = Gewaehlteaktion();
    if (!a) return;
    const Paneart* pane = Paneartsuchen(a->Art);
    const Aktionbytes b = Aktionkodieren(*a);
    g_farbeA = a->Farbe1();
    g_farbeB = a->Art == 45 ? a->Farbe2() : a->Art == 40 ? a->Farbe3() : a->Farbe1();
    if (pane) {
        for (const Paneitem& p : pane->items) {
            const SInt16 i = Item(p.item);
            switch (p.art) {
                case Feld::kGanz: Integersetzen(d, i, Slotlesen(b, p.ort, Breite(p))); break;
                case Feld::kReell: Setzeitemtextausextended(d, i, Fixalsreal(Slotlesen(b, p.ort, 4)), p.a, false); break;
                case Feld::kProzent:
                    Setzeitemtextausextended(d, i, Fixalsreal(Slotlesen(b, p.ort, 4)) * 100.0, p.a, false);
                    break;
                case Feld::kText: ItemTextSetzen(d, i, a->Text()); break;
                case Feld::kCode: {
                    const OSType c = a->Code();
                    const char t[4] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
                    ItemTextSetzen(d, i, Str255(std::string_view(t, 4)));
                    break;
                }
                case Feld::kBox: Controlstatussetzen(d, i, Slotlesen(b, p.ort, Breite(p)) != 0); break;
                case Feld::kRadio: {
                    const SInt32 v = Slotlesen(b, p.ort, Breite(p));
                    SInt16 an;
                    if (p.b) an = v == 1 ? p.b : SInt16(p.b == p.item ? p.a : p.item);
                    else an = SInt16(p.item + v);
                    Radiobuttons(d, i, Item(p.a), Item(an));
                    break;
                }
                case Feld::kFarbe:
                    g_zeichner.push_back(Useritemsetzen(d, i, IstfarbeB(a->Art, p.a) ? Farbfeld2zeichnen : Farbfeld1zeichnen));
                    break;
                case Feld::kPopup: {
                    SInt32 v = Slotlesen(b, p.ort, Breite(p));
                    if (a->Art == 52) {
                        MenuRef m = Popupmenue(d, i);
                        if (m) {
                            Formatmenueerzeugen(GetMenuID(m), m, false, false);
                            SetControl32BitMaximum(DialogControlHandleHolen(d, i), CountMenuItems(m));
                        }
                        v = Speicherindexsortiertermitteln(SInt16(v));
                    }
                    if (a->Art == 38 && v == 0) v = 1;
                    Popcontrolwertsetzen(d, i, SInt16(std::clamp<SInt32>(v, 1, 32767)));
                    break;
                }
            }
        }
    }
    switch (a->Art) {
        case 1: Skalierungsbereichanpassen(d, a); break;
        case 14: {
            MenuRef m = Popupmenue(d, Item(16));
            const SInt16 n = m ? SInt16(CountMenuItems(m)) : 0;
            SInt16 punkt = n;
            for (SInt16 k = 1; k <= n; ++k)
                if (Menuetext(m, k) == a->Text()) {
                    punkt = k;
                    break;
                }
            if (punkt > 0) Popcontrolwertsetzen(d, Item(16), punkt);
            break;
        }
        case 15: Namezeigen(d, Item(19), a->Datei()); break;
        case 26: {
            z->pluginmenue = NewMenu(kPluginmenue, Str255());
            if (!z->pluginmenue) break;
            InsertMenu(z->pluginmenue, -1);
            SInt16 n = 0;
            z->pluginpunkt = 1;
            for (Filtereintrag** f = G_anffilterhdl; f && *f; f = (**f).Naechstes) {
                AppendMenu(z->pluginmenue, Str255("x"));
                ++n;
                SetMenuItemText(z->pluginmenue, n, (**f).Name);
                if ((**f).Name == a->Text()) z->pluginpunkt = n;
            }
            Popupcontrolindialogeinfuegen(d, Item(2), kPluginmenue, Str255(), 0, z->pluginpunkt, z->pluginpopup);
            break;
        }
        case 40:
            Schriftmenuefuellen(d, Item(14));
            Popupschriftundgroessesetzen(d, SInt16(a->Ganz[40]), SInt16(a->Ganz[41]), Item(14), Item(17), Item(16));
            break;
        case 44: Namezeigen(d, Item(3), a->Datei()); break;
        default: break;
    }
    if (pane && pane->fokus > 0) Itemtextselektieren(d, Item(pane->fokus));
}

void Aktionsbereichauslesen(DialogRef d) {
    Aktionseditorzustand* z = Zustand();
    Aktionrec* a = Gewaehlteaktion();
    if (!z || !a || z->gezeigteart != a->Art || z->bereichanzahl <= 0) return;
    const Paneart* pane = Paneartsuchen(a->Art);
    if (pane) {
        Aktionbytes b = Aktionkodieren(*a);
        for (const Paneitem& p : pane->items) {
            const SInt16 i = Item(p.item);
            switch (p.art) {
                case Feld::kGanz:
                    Slotschreiben(b, p.ort, Breite(p), std::clamp<SInt64>(Integerholen(d, i), p.min, p.max));
                    break;
                case Feld::kReell: Slotschreiben(b, p.ort, 4, Realalsfix(Holeitemtextalsextended(d, i))); break;
                case Feld::kProzent: {
                    double x = Holeitemtextalsextended(d, i) / 100.0;
                    if (!(x >= 0.0001)) x = 0.0001;
                    x = std::min(x, 1.0);
                    Slotschreiben(b, p.ort, 4, Realalsfix(x));
                    break;
                }
                case Feld::kBox: Slotschreiben(b, p.ort, Breite(p), Controlstatusholen(d, i) ? 1 : 0); break;
                case Feld::kRadio: {
                    if (p.b) {
                        Slotschreiben(b, p.ort, Breite(p), Controlstatusholen(d, Item(p.b)) ? 1 : 0);
                        break;
                    }
                    for (SInt16 k = p.a; k >= p.item; --k)
                        if (Controlstatusholen(d, Item(k))) {
                            Slotschreiben(b, p.ort, Breite(p), k - p.item);
                            break;
                        }
                    break;
                }
                case Feld::kPopup: {
                    SInt32 v = Popupcontrolwertholen(d, i);
                    if (a->Art == 52) v = Speicherindexnumeriertermitteln(SInt16(v));
                    Slotschreiben(b, p.ort, Breite(p), v);
                    break;
                }
                default: break;
            }
        }
        Bytesuebernehmen(b, *a);
        for (const Paneitem& p : pane->items) {
            const SInt16 i = Item(p.item);
            if (p.art == Feld::kText) {
                Str255 t;
                Itemtextholen(d, i, t);
                a->Textsetzen(t);
            } else if (p.art == Feld::kCode) {
                Str255 t;
                Itemtextholen(d, i, t);
                std::string s = t.str().substr(0, 4);
                s.resize(4, ' ');
                a->Codesetzen(OSType(UInt8(s[0])) << 24 | OSType(UInt8(s[1])) << 16 | OSType(UInt8(s[2])) << 8 |
                              OSType(UInt8(s[3])));
            }
        }
    }
    switch (a->Art) {
        case 14: {
            MenuRef m = Popupmenue(d, Item(16));
            if (m && Controlstatusholen(d, Item(15))) a->Textsetzen(Menuetext(m, Popupcontrolwertholen(d, Item(16))));
            break;
        }
        case 40: a->Ganz[40] = Popupzeichensatzholen(d, Item(14)); break;
        default: break;
    }
}

void Aktionsbereichwechseln(DialogRef d) {
    Aktionseditorzustand* z = Zustand();
    if (!z || !d) return;
    if (z->bereichanzahl > 0) {
        SetPortDialogPort(d);
        Zeichnerfreigeben();
        Pluginmenueentfernen(*z);
        ShortenDITL(d, z->bereichanzahl);
        SizeWindow(GetDialogWindow(d), z->breite, z->hoehe, true);
    }
    z->gezeigteart = -1;
    Aktionrec* a = Gewaehlteaktion();
    if (a) {
        Handle ditl = GetResource(FourCC("DITL"), SInt16(kAktionsbereichbasis + a->Art));
        if (ditl && a->Art == 52 && !GetMenuHandle(kFormatmenue)) {
            MenuHandle formate = nullptr;
            Formatmenueerzeugen(kFormatmenue, formate, false, true);
        }
        if (ditl) {
            AppendDITL(d, ditl, appendDITLBottom);
            ReleaseResource(ditl);
            z->gezeigteart = a->Art;
            z->bereichanzahl = SInt16(CountDITL(d) - z->basisanzahl);
            Aktionsbereichfuellen(d);
        }
    }
    z->bereichanzahl = SInt16(CountDITL(d) - z->basisanzahl);
    InvalWindowRect(GetDialogWindow(d), nullptr);
}

void Aktionsbereichklick(DialogRef d, SInt16 k) {
    Aktionseditorzustand* z = Zustand();
    Aktionrec* a = Gewaehlteaktion();
    if (!z || !a || z->gezeigteart != a->Art) return;
    const Paneart* pane = Paneartsuchen(a->Art);
    if (pane) {
        for (const Paneitem& p : pane->items) {
            if (p.art == Feld::kBox && p.item == k) Checkbox(d, Item(k));
            if (p.art == Feld::kRadio && k >= p.item && k <= p.a) {
                Radiobuttons(d, Item(p.item), Item(p.a), Item(k));
                if (a->Art == 1 && p.ort == 116) Aktionsbereichauslesen(d);
            }
            if (p.art == Feld::kFarbe && p.item == k) {
                const RGBColor alt = Farbe(*a, p.a);
                RGBColor neu = alt;
                Str255 prompt;
                Stringholen(kFarbprompt, prompt);
                if (GetColor(Point{0, 0}, prompt.data, &alt, &neu)) {
                    Farbesetzen(*a, p.a, neu);
                    (IstfarbeB(a->Art, p.a) ? g_farbeB : g_farbeA) = neu;
                    Farbfeldzeichnen(d, Item(k), neu);
                }
            }
        }
    }
    switch (a->Art) {
        case 4:
            if (k == 17 && Palettewaehlen(*a)) Radiobuttons(d, Item(11), Item(16), Item(13));
            break;
        case 36:
            if (k == 1) Palettewaehlen(*a);
            break;
        case 14:
            if (k == 16) Radiobuttons(d, Item(14), Item(15), Item(15));
            break;
        case 15:
        case 44:
            if ((a->Art == 15 && k == 17) || (a->Art == 44 && k == 2)) {
                FSSpec spec{};
                const OSType profil = FourCC("prof");
                const bool ok = a->Art == 15 ? Pv_standardgetfiledialog(nullptr, -1, spec)
                                             : Pv_standardgetfiledialog(&profil, 1, spec);
                if (ok) {
                    Aktionsbereichauslesen(d);
                    a->Dateisetzen(spec);
                    Namezeigen(d, Item(a->Art == 15 ? 19 : 3), spec);
                }
            }
            break;
        case 26:
            if (k == 2 && z->pluginpopup &&
                Popupcontrolausfuehren(d, z->pluginpopup, z->pluginmenue, z->pluginpunkt))
                a->Textsetzen(Menuetext(z->pluginmenue, z->pluginpunkt));
            break;
        case 40:
            if (k == 16) Groessemenuesetzen(d, Item(17), Item(16));
            if (k == 17) Popupmenuewertsetzen(d, Item(17), Item(16));
            if (k == 42) {
                Aktionsbereichauslesen(d);
                Infoselection liste{};
                liste.count = std::clamp<SInt32>(a->Infofeldanzahl(), 0, 64);
                for (SInt32 i = 0; i < liste.count; ++i) liste.codes[i] = a->Infofeld(int(i));
                Selecttheinformation(liste);
                a->Infofeldersetzen(std::span<const SInt32>(liste.codes, std::size_t(std::clamp<SInt32>(liste.count, 0, 64))));
            }
            break;
        case 48: if (k == 1) Aliaswaehlen(*a, FourCC("SLIC")); break;
        case 51: if (k == 2) Aliaswaehlen(*a, FourCC("badp")); break;
        case 63: if (k == 2) Aliaswaehlen(*a, FourCC("8BSC")); break;
        default: break;
    }
}

}  // namespace pv::batch::editor
