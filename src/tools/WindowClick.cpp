#include "tools/WindowClick.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "bridges/PrvControls.h"
#include "fileio/ReplaceContent.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "foundation/WindowLookup.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SysBeep.h"
#include "platform/ui/TextEdit.h"
#include "prefs/Parameterrec.h"
#include "shell/Globals.h"
#include "tools/ColourTable.h"
#include "tools/DetailPalette.h"
#include "tools/DrawingToolStandIns.h"
#include "tools/Navigator.h"
#include "tools/ReviewBar.h"
#include "tools/ZoomToolStandIns.h"
#include "platform/ui/Screen.h"
#include "tools/ToolPaletteStandIns.h"
#include "windows/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/ImageScrolling.h"
#include "windows/Rulers.h"
#include "windows/WindowFrame.h"
#include "windows/WindowStandIns.h"
#include "windows/Zoom.h"

namespace {

constexpr SInt32 kScrollbalken = 15;
constexpr SInt16 kHandwerkzeug = 1;
constexpr SInt16 kZoomwerkzeug = 13;
constexpr MenuID kSeitenmenue = 3000;
constexpr SInt16 kFeldschrift = 3;  // Geneva
constexpr SInt16 kFeldgroesse = 9;

void Record(const char* routine, WindowRef window, const Bildrec* bild, SInt32 number = 0) {
    pv::standins::RecordCall(pv::standins::Call{routine, window, bild, number, {}, false});
}

Point Fenstermitte(const Bildrec* bild) {
    Rect r{};
    GetWindowPortBounds(bild->Bildfenster, &r);
    return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
}

// Tracks a push button; true when it was released inside.
bool Knopfgedrueckt(ControlRef control, Point where) {
    const bool gedrueckt = TrackControl(control, where, nullptr) == kControlButtonPart;
    SetControlValue(control, 0);
    return gedrueckt;
}

// One scroll bar's live tracking of arrows and page areas.
void Scrollaktion(ControlRef control, ControlPartCode part, bool vertikal) {
    if (!control) return;
    WindowRef window = Prvgetcontrolowner(control);
    Bildrec* bild = nullptr;
    if (!Bildfenstersuchen(bild, window) || !bild) return;
    const SInt32 seite = std::max<SInt32>(1, pv::windows::Sichtbarebildpixelachse(bild, vertikal));
    if (vertikal)
        Schieberauswerten(window, control, part, seite, bild->Bildhoehe, bild->Srcoffsety, Hinauf, Hinunter, false,
                          true);
    else
        Schieberauswerten(window, control, part, seite, bild->Bildbreite, bild->Srcoffsetx, Links, Rechts, false,
                          true);
}

// The rulers button: the setting flips and every open image follows it.
void Linealeumschalten() {
    Parameterrec& p = *G_origingParameterPtr;
    p.Editshowrulers = p.Editshowrulers ? 0 : 1;
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) {
        if (b->Linealknopf) SetControlValue(b->Linealknopf, SInt16(p.Editshowrulers != 0));
        Bildoffsetsueberpruefen(b, false);
        Invalfenster(b->Bildfenster);
    }
}

// The colour-matching button: the setting flips and every open image shows it.
void Farbabgleichumschalten() {
    Parameterrec& p = *G_origingParameterPtr;
    p.Displayusecolormatching = p.Displayusecolormatching ? 0 : 1;
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) {
        if (b->Farbabgleichknopf) SetControlValue(b->Farbabgleichknopf, SInt16(p.Displayusecolormatching != 0));
        Invalfenster(b->Bildfenster);
    }
}

// Drags the image with the mouse: the offsets follow the mouse's movement.
void Panning(Bildrec* bild, Point start) {
    Point alt = start;
    while (StillDown()) {
        Point maus;
        GetMouse(&maus);
        const SInt32 dx = alt.h - maus.h;
        const SInt32 dy = alt.v - maus.v;
        if (dx != 0 && bild->Zoomfaktorx > 0)
            pv::windows::Bildscrollen(bild, SInt32(std::lround(dx / bild->Zoomfaktorx)), false, true);
        if (dy != 0 && bild->Zoomfaktory > 0)
            pv::windows::Bildscrollen(bild, SInt32(std::lround(dy / bild->Zoomfaktory)), true, true);
        alt = maus;
    }
}

void Bildflaechenklick(Bildrec* bild, Point where, const EventRecord& event) {
    if (Ctrl_taste && Alt_taste && !Apfel_taste && !Shift_taste) {
        Bildtexteditentfernen(bild);
        Zoompopupmenue(bild, where);
        return;
    }
    if (Shift_taste && Alt_taste && !Ctrl_taste && !Apfel_taste) {
        Bildtexteditentfernen(bild);
        Panning(bild, where);
        return;
    }
    Bildtexteditentfernen(bild);
    switch (bild->Werkzeugcode) {
        case kHandwerkzeug:
            Panning(bild, where);
            break;
        case kZoomwerkzeug:
            Zoomreinraus(bild, where, Alt_taste);
            break;
        default:
            // The other tools come with their own routines; until then the
            // click is only recorded.
            Record("Werkzeugklick", bild->Bildfenster, bild, bild->Werkzeugcode);
            (void)event;
            break;
    }
}

void Fusszeilenklick(Bildrec* bild, Point where) {
    if (bild->Fussleistevorhanden) {
        if (PtInRect(where, &bild->Seitenfeldrect)) {
            if (bild->Seitenanzahl >= 1) Seitenpopupmenue(bild, where);
        } else if (PtInRect(where, &bild->Zoomfeldrect)) {
            if (where.h <= bild->Zoomfeldrect.right - 16) {
                Zoomfeldklick(bild, where);
            } else {
                Bildtexteditentfernen(bild);
                Zoompopupmenue(bild, where);
            }
        }
        return;
    }
    Rect port{};
    GetWindowPortBounds(bild->Bildfenster, &port);
    if (where.v < port.bottom - kScrollbalken) return;
    const SInt32 x0 = bild->Filmtyp == FourCC("    ") || bild->Filmtyp == 0 ? 0 : 112;
    if (where.h >= x0 && where.h < x0 + 48) {
        if (where.h <= x0 + 32) {
            Zoomfeldklick(bild, where);
        } else {
            Bildtexteditentfernen(bild);
            Zoompopupmenue(bild, where);
        }
    } else if (where.h <= 127 && bild->Seitenanzahl >= 1) {
        Seitenpopupmenue(bild, where);
    }
}

void Hauptfensterklick(Bildrec* bild, Point where, const EventRecord& event) {
    if (bild->Bildfilm == kVerstecktesbildfilm) return;
    if (where.v < bild->Werkzeugleistenhoehe) {
        Werkzeugleisteklick(bild, where, event);
        return;
    }
    WindowRef window = bild->Bildfenster;
    ControlRef control = nullptr;
    ControlPartCode part = 0;
    SInt32 breite = 0, hoehe = 0;
    Controlsuchen(window, where, &control, &part, &breite, &hoehe, bild->Horizontalschieber, bild->Vertikalschieber,
                  Windowscrollaction, bild);
    if (!control) {
        Rect flaeche{};
        Bildfenstercontentrectsetzen(bild, &flaeche);
        if (where.h <= breite && where.v <= hoehe && where.v < flaeche.bottom && where.h < flaeche.right) {
            Bildflaechenklick(bild, where, event);
        } else {
            Fusszeilenklick(bild, where);
        }
        return;
    }
    if (control == bild->Zoomreinknopf || control == bild->Zoomrausknopf) {
        Bildtexteditentfernen(bild);
        if (Knopfgedrueckt(control, where)) Zoomreinraus(bild, Fenstermitte(bild), control == bild->Zoomrausknopf);
    } else if (control == bild->Infoknopf) {
        if (Knopfgedrueckt(control, where)) Bildinfotoggeln(bild);
    } else if (control == bild->Farbabgleichknopf) {
        if (IsControlActive(control) && Knopfgedrueckt(control, where)) Farbabgleichumschalten();
    } else if (control == bild->Linealknopf) {
        if (IsControlActive(control) && Knopfgedrueckt(control, where)) Linealeumschalten();
    } else if (control == bild->Filmknopf1 || control == bild->Filmknopf2 || control == bild->Filmknopf3) {
        Bildtexteditentfernen(bild);
        if (Knopfgedrueckt(control, where)) Record("Filmknopf", window, bild);
    } else if (control == bild->Vertikalschieber || control == bild->Horizontalschieber) {
        Bildtexteditentfernen(bild);
        Gvscrolltrackstartticks = TickCount();
        Gvscrollaccelerator = 1;
        if (part != kControlIndicatorPart)
            TrackControl(control, where,
                         control == bild->Vertikalschieber ? Vertikalscrollaktion : Horizontalscrollaktion);
    }
}

}  // namespace

void Vertikalscrollaktion(ControlRef control, ControlPartCode part) { Scrollaktion(control, part, true); }
void Horizontalscrollaktion(ControlRef control, ControlPartCode part) { Scrollaktion(control, part, false); }

void Klick_ins_fenster(Point where, WindowRef window, const EventRecord& event) {
    Record("Klick_ins_fenster", window, nullptr, (SInt32(where.v) << 16) | UInt16(where.h));
    Bildrec* bild = nullptr;
    if (!Bildfenstersuchen(bild, window) || !bild) return;
    SetPortWindowPort(window);
    if (window != bild->Bildfenster) {
        if (FrontWindow() != window) SelectWindow(window);
        Bildtexteditentfernen(bild);
        if (window == bild->Referenzfenster) Klickinreferenzfenster(bild, where, Shift_taste, event);
        else if (window == bild->Detailfenster) Klickindetailfenster(bild, where, Shift_taste, event);
        else if (window == bild->Farbenfenster) Klickinfarbfenster(where, bild);
        return;  // the other palettes take their clicks once they exist
    }
    Hauptfensterklick(bild, where, event);
}

void Zoomfeldklick(Bildrec* bild, Point where) {
    if (!bild || !bild->Bildfenster) return;
    SetPortWindowPort(bild->Bildfenster);
    if (bild->Zoomeingabe) {
        TEClick(where, false, bild->Zoomeingabe);
        return;
    }
    Rect r{};
    if (bild->Fussleistevorhanden) {
        r = bild->Zoomfeldrect;
        InsetRect(&r, 1, 1);
        r.right = SInt16(r.right - 16);
    } else {
        Rect port{};
        GetWindowPortBounds(bild->Bildfenster, &port);
        r = Rect{SInt16(port.bottom - 13), 0, port.bottom, 45};
        if (bild->Filmtyp != FourCC("    ") && bild->Filmtyp != 0) OffsetRect(&r, 112, 0);
    }
    TextFont(kFeldschrift);
    TextSize(kFeldgroesse);
    TEHandle te = TENew(&r, &r);
    if (!te) return;
    const std::string text = std::to_string(std::lround(bild->Zoomfaktorx * 100)) + "%";
    TESetText(text.data(), long(text.size()), te);
    TEAutoView(true, te);
    TEActivate(te);
    TESetSelect(0, long(text.size()), te);
    BackColor(whiteColor);
    ForeColor(blackColor);
    EraseRect(&r);
    TEUpdate(&r, te);
    TextFont(0);
    TextSize(12);
    bild->Zoomeingabe = te;
    QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
}

void Zoompopupmenue(Bildrec* bild, Point where) {
    if (!bild || !bild->Bildfenster) return;
    MenuRef menu = GetMenu(kZoompopupmenue);
    if (!menu) {
        SysBeep(1);
        return;
    }
    InsertMenu(menu, kInsertHierarchicalMenu);
    SInt16 item = 0;
    Menueaktualisieren(bild, menu, item);
    SetPortWindowPort(bild->Bildfenster);
    Point global = where;
    LocalToGlobal(&global);
    CalcMenuSize(menu);
    const long wahl = PopUpMenuSelect(menu, SInt16(global.v - 8), SInt16(global.h - GetMenuWidth(menu) / 2),
                                      item > 0 ? item : 1);
    DeleteMenu(kZoompopupmenue);
    const SInt16 gewaehlt = SInt16(wahl & 0xFFFF);
    if ((wahl >> 16) == 0 || gewaehlt == 0) return;
    Rect r{};
    GetWindowPortBounds(bild->Bildfenster, &r);
    Menueauswerten(bild, gewaehlt, Neuegroesseauswerten, Proportionalgroesseaendern, Unproportionalgroesseaendern,
                   (r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

void Seitenpopupmenue(Bildrec* bild, Point where) {
    if (!bild || !bild->Bildfenster || bild->Seitenanzahl < 1) return;
    MenuRef menu = NewMenu(kSeitenmenue, Str255());
    if (!menu) return;
    for (SInt32 i = 1; i <= bild->Seitenanzahl && i < 1000; ++i) {
        Str255 text;
        text.assign(std::to_string(i));
        AppendMenuItemText(menu, text);
    }
    const SInt32 aktuell = bild->Seitenindex + 1;
    if (aktuell >= 1 && aktuell <= CountMenuItems(menu)) CheckMenuItem(menu, SInt16(aktuell), true);
    InsertMenu(menu, kInsertHierarchicalMenu);
    SetPortWindowPort(bild->Bildfenster);
    Point global = where;
    LocalToGlobal(&global);
    CalcMenuSize(menu);
    const long wahl =
        PopUpMenuSelect(menu, SInt16(global.v - 8), SInt16(global.h - GetMenuWidth(menu) / 2), SInt16(aktuell));
    DeleteMenu(kSeitenmenue);
    DisposeMenu(menu);
    const SInt16 seite = SInt16(wahl & 0xFFFF);
    if ((wahl >> 16) == 0 || seite == 0 || seite == aktuell) return;
    Seitenwechselausfuehren(bild, FourCC("ask "), seite - 1);
}
