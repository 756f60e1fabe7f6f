// The built-in filters on the front image: the parameter dialog built from a
// filter's parameters (DLOG 147, one row of 'DITL' 2310 per parameter), and
// the chooser that offers every built-in filter (DLOG 31000).
#include "processing/CoreFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bridges/ColorPicker.h"
#include "bridges/PrvGWorld.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NameMenu.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "foundation/ScreenCopyDrawing.h"
#include "foundation/UpperCalls.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "prefs/PluginLists.h"
#include "processing/DepthChange.h"
#include "processing/filters/BuiltinFilters.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"

namespace {

constexpr SInt16 kCorefilterdialog = 147;
constexpr SInt16 kCorefilterzeile = 2310;
constexpr SInt16 kCorefilterok = 1;
constexpr SInt16 kCorefilterabbrechen = 2;
constexpr SInt16 kCorefilterbeschreibung = 3;
constexpr SInt16 kCorefilterundotext = 34;
constexpr SInt32 kCorefilterundoinhalt = kUndoinhaltpalette | kUndoinhaltpixel | kUndoinhaltpixelgeometrie | kUndoinhaltallesgeometrie;
constexpr SInt16 kAuswahldialog = 31000;
constexpr SInt16 kAuswahlmenue = 31000;
constexpr SInt16 kAuswahlpopup = 3;
constexpr SInt16 kAuswahlbeschreibung = 4;
constexpr SInt16 kReglerteil = 129;

// `Corefilterparameter`: one row of the dialog.
struct Corefilterparameter {
    const Filterparameterdef* def = nullptr;
    double wert = 0;
    std::string werttext;
    RGBColor farbe{};
    ControlRef regler = nullptr;
};

// `Corefilterdialog`: the dialog's state.
struct Corefilterdialog {
    Bildrec* bild = nullptr;
    const Eingebautesfilter* filter = nullptr;
    std::vector<Corefilterparameter> zeilen;
};
Corefilterdialog* g_corefilterzustand = nullptr;

SInt16 Zeilenitem(std::size_t k, SInt16 versatz) { return SInt16(4 * k + 4 + versatz); }

std::string Zahltext(double v) {
    Str255 s;
    Extendedinstring(v, 2, s, false);
    return std::string(s.view());
}

void Corefiltervorschau(const Corefilterdialog& z);
bool Zeilenabgleichen(DialogRef d, Corefilterdialog& z);

// `Corefilterslider`: the slider's value / 100 into the row's edit field.
void Corefilterslider(ControlRef regler, ControlPartCode) {
    if (!g_corefilterzustand) return;
    DialogRef d = GetDialogFromWindow(GetControlOwner(regler));
    for (std::size_t k = 0; k < g_corefilterzustand->zeilen.size(); ++k) {
        Corefilterparameter& z = g_corefilterzustand->zeilen[k];
        if (z.regler != regler) continue;
        z.wert = GetControl32BitValue(regler) / 100.0;
        z.werttext = Zahltext(z.wert);
        ItemTextSetzen(d, Zeilenitem(k, 1), Str255(z.werttext.c_str()));
        Itemtextselektieren(d, Zeilenitem(k, 1));
        Corefiltervorschau(*g_corefilterzustand);
    }
}

// `Corefilterfarbezeichnen`: the colour swatch of a colour row.
void Corefilterfarbezeichnen(DialogRef d, DialogItemIndex item) {
    if (!g_corefilterzustand) return;
    const std::size_t k = std::size_t((item - 4) / 4);
    if (k >= g_corefilterzustand->zeilen.size()) return;
    Rect r = Itemrechteck(d, item);
    FrameRect(&r);
    InsetRect(&r, 1, 1);
    RGBForeColor(&g_corefilterzustand->zeilen[k].farbe);
    PaintRect(&r);
    ForeColor(blackColor);
}

constexpr SInt16 kFadenkreuz = 133;  // the cursor over the image while a position is picked
bool g_fadenkreuz = false;           // the crosshair is shown

void Pfeilzeigen() {
    Cursor pfeil{};
    SetCursor(GetQDGlobalsArrow(&pfeil));
    g_fadenkreuz = false;
}

// The row a click in the image fills with a position: the only row of
// class CIVector, else the vector row whose edit field has the focus; -1
// when there is none.
SInt32 Vektorzeile(DialogRef d, const Corefilterdialog& z) {
    SInt32 einzige = -1, anzahl = 0;
    for (std::size_t k = 0; k < z.zeilen.size(); ++k)
        if (z.zeilen[k].def->klasse == Filterklasse::vektor) einzige = SInt32(k), ++anzahl;
    if (anzahl == 1) return einzige;
    const DialogItemIndex fokus = GetDialogKeyboardFocusItem(d);
    if (fokus < 5 || (fokus - 5) % 4 != 0) return -1;
    const std::size_t k = std::size_t((fokus - 5) / 4);
    return k < z.zeilen.size() && z.zeilen[k].def->klasse == Filterklasse::vektor ? SInt32(k) : -1;
}

// The image pixel under a global point of the image window: inside the
// window's content less the scroll bars and on the image as the window
// shows it.
bool Bildpunktunter(const Bildrec* bild, Point global, SInt32& x, SInt32& y) {
    if (!bild || !bild->Bildfenster || !bild->Screengworld) return false;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(bild->Bildfenster);
    Point p = global;
    GlobalToLocal(&p);
    Rect inhalt{};
    GetWindowPortBounds(bild->Bildfenster, &inhalt);
    SetPort(alt);
    inhalt.right = SInt16(inhalt.right - 15);
    inhalt.bottom = SInt16(inhalt.bottom - 15);
    if (!PtInRect(p, &inhalt) || !PtInRect(p, &bild->Screenrect)) return false;
    const double zx = bild->Screenzoomx > 0 ? bild->Screenzoomx : 1.0;
    const double zy = bild->Screenzoomy > 0 ? bild->Screenzoomy : 1.0;
    x = SInt32(std::floor(bild->Screensrcx + (p.h - bild->Screenrect.left) / zx));
    y = SInt32(std::floor(bild->Screensrcy + (p.v - bild->Screenrect.top) / zy));
    return x >= 0 && y >= 0 && x < bild->Bildbreite && y < bild->Bildhoehe;
}

Boolean Corefilterfilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    // Picking a position: over the image the cursor is the crosshair; a
    // click, and the button held, writes the pixel's coordinates into the
    // vector row.
    if (g_corefilterzustand && event && event->what == mouseDown) {
        // Clicks in windows other than the dialog and the image are refused
        // as in any modal dialog.
        WindowRef fenster = nullptr;
        const WindowPartCode teil = FindWindow(event->where, &fenster);
        if (teil == inContent && fenster && fenster != GetDialogWindow(d) &&
            (!g_corefilterzustand->bild || fenster != g_corefilterzustand->bild->Bildfenster)) {
            pv::foundation::ModalBeep();
            *item = 0;
            return true;
        }
    }
    if (g_corefilterzustand && event && (event->what == nullEvent || event->what == mouseDown)) {
        Corefilterdialog& z = *g_corefilterzustand;
        const SInt32 k = Vektorzeile(d, z);
        SInt32 x = 0, y = 0;
        const bool ueberbild = k >= 0 && Bildpunktunter(z.bild, event->where, x, y);
        if (ueberbild) {
            if (CursHandle c = GetCursor(kFadenkreuz)) SetCursor(*c);
            g_fadenkreuz = true;
        } else if (g_fadenkreuz) {
            Pfeilzeigen();
        }
        if (ueberbild && event->what == mouseDown) {
            const DialogItemIndex feld = Zeilenitem(std::size_t(k), 1);
            Point punkt = event->where;
            do {
                if (Bildpunktunter(z.bild, punkt, x, y)) {
                    const std::string text = "[" + std::to_string(x) + " " + std::to_string(y) + "]";
                    Str255 alt;
                    Itemtextholen(d, feld, alt);
                    if (std::string(alt.view()) != text) {
                        ItemTextSetzen(d, feld, Str255(text.c_str()));
                        Zeilenabgleichen(d, z);
                    }
                }
                if (!StillDown()) break;
                GrafPtr port = nullptr;
                GetPort(&port);
                SetPortWindowPort(z.bild->Bildfenster);
                GetMouse(&punkt);
                LocalToGlobal(&punkt);
                SetPort(port);
            } while (true);
            *item = feld;
            return true;
        }
    }
    // The image window drawn again (behind the dialog, or uncovered) shows
    // the preview again over the image.
    if (g_corefilterzustand && event && event->what == updateEvt && g_corefilterzustand->bild &&
        reinterpret_cast<WindowRef>(event->message) == g_corefilterzustand->bild->Bildfenster) {
        const Boolean behandelt = Rahmenfilter(d, event, item);
        Corefiltervorschau(*g_corefilterzustand);
        return behandelt;
    }
    if (g_corefilterzustand && event && event->what == mouseDown) {
        Point p = event->where;
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(GetDialogWindow(d));
        GlobalToLocal(&p);
        SetPort(alt);
        ControlRef c = nullptr;
        const ControlPartCode teil = FindControl(p, GetDialogWindow(d), &c);
        for (const Corefilterparameter& z : g_corefilterzustand->zeilen)
            if (c && c == z.regler && teil != 0) {
                TrackControl(c, p, Corefilterslider);
                Corefilterslider(c, kReglerteil);
                *item = 0;
                return true;
            }
    }
    return Rahmenfilter(d, event, item);
}

// The values of the rows for the filter (`Corefilteranwenden` step 1).
// `ort` turns a position of the image (x, y from the top-left) into the
// filter's (from the bottom-left of what it draws); `zoom` multiplies the
// numbers whose key holds "Scale" or "Radius" (the preview draws the image
// zoomed).
std::vector<Filterwert> Corefilterwerte(const Corefilterdialog& z,
                                        const std::function<std::pair<double, double>(double, double)>& ort,
                                        double zoom = 1) {
    std::vector<Filterwert> werte;
    for (const Corefilterparameter& zeile : z.zeilen) {
        const Filterparameterdef& def = *zeile.def;
        Filterwert w;
        w.schluessel = def.schluessel;
        const std::string& t = zeile.werttext;
        if (def.klasse == Filterklasse::zahl) {
            double v = zeile.wert;
            if (def.minimum != def.maximum) v = std::clamp(v, def.minimum, def.maximum);
            const std::string schluessel = def.schluessel;
            if (schluessel.find("Scale") != std::string::npos || schluessel.find("Radius") != std::string::npos)
                v *= zoom;
            w.art = 0;
            w.zahl = std::round(v * 100);
        } else if (def.klasse == Filterklasse::vektor) {
            if (t.size() < 2 || t.front() != '[' || t.back() != ']') continue;
            w.art = 1;
            double x = 0, y = 0;
            char rest = 0;
            if (std::count(t.begin(), t.end(), ' ') == 1 && std::sscanf(t.c_str(), "[%lf %lf%c", &x, &y, &rest) == 3 &&
                rest == ']') {
                // A position: the image's rows count from the top, the
                // filter's from the bottom.
                const auto [fx, fy] = ort(x, y);
                char text[96];
                std::snprintf(text, sizeof text, "[%g %g]", fx, fy);
                w.text = text;
            } else {
                w.text = t;
            }
        } else {
            if (t.size() < 2 || t.front() != '(' || t.back() != ')') continue;
            w.art = 2;
            w.text = t;
        }
        werte.push_back(w);
    }
    return werte;
}

// The selection's shape at image size, one byte per pixel; empty without a
// selection.
std::vector<UInt8> Auswahlmaske(Bildrec* bild) {
    std::vector<UInt8> maske;
    if (!bild->Markierungsregion) return maske;
    const SInt32 w = bild->Bildbreite, h = bild->Bildhoehe;
    maske.assign(std::size_t(w) * std::size_t(h), 0);
    const PrvLongRect& r = bild->Markierungsrect;
    for (SInt32 y = std::max<SInt32>(r.top, 0); y < std::min(r.bottom, h); ++y)
        for (SInt32 x = std::max<SInt32>(r.left, 0); x < std::min(r.right, w); ++x) {
            const Point p{SInt16(y - r.top), SInt16(x - r.left)};
            if (bild->Markierungrechteckig || PtInRgn(p, bild->Markierungsregion)) maske[std::size_t(y) * w + x] = 1;
        }
    return maske;
}

// The preview in the image window (`Corefilteranwenden` without a target):
// the window's screen copy of the image, filtered with the rows' values
// inside the selection's shape, drawn where the image is shown. The image
// itself stays as it is.
void Corefiltervorschau(const Corefilterdialog& z) {
    Bildrec* bild = z.bild;
    if (!bild || !z.filter || !bild->Bildfenster || !bild->Screengworld || !bild->Screenoriginalgworld) return;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(bild->Screengworld, &w, &h);
    if (w <= 0 || h <= 0) return;
    const Rect alles{0, 0, SInt16(h), SInt16(w)};
    GWorldRetten();
    Prvcopybitsgworldtogworld(bild->Screenoriginalgworld, bild->Screengworld, alles, alles, srcCopy, nullptr);
    GWorldRestaurieren();
    // Screen pixel (sx, sy) shows image pixel (src x + sx / zoom, src y + sy / zoom).
    const double zx = bild->Screenzoomx > 0 ? bild->Screenzoomx : 1.0;
    const double zy = bild->Screenzoomy > 0 ? bild->Screenzoomy : 1.0;
    const double sx0 = bild->Screensrcx, sy0 = bild->Screensrcy;
    const std::vector<Filterwert> werte = Corefilterwerte(
        z, [&](double x, double y) { return std::pair<double, double>((x - sx0) * zx, double(h) - (y - sy0) * zy); }, zx);
    std::vector<UInt8> maske;
    const std::vector<UInt8> bildmaske = Auswahlmaske(bild);
    if (!bildmaske.empty()) {
        maske.assign(std::size_t(w) * std::size_t(h), 0);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const SInt64 ix = SInt64(std::floor(sx0 + x / zx)), iy = SInt64(std::floor(sy0 + y / zy));
                if (ix >= 0 && iy >= 0 && ix < bild->Bildbreite && iy < bild->Bildhoehe)
                    maske[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                        bildmaske[std::size_t(iy) * std::size_t(bild->Bildbreite) + std::size_t(ix)];
            }
    }
    if (PVApplyFilter(*z.filter, bild->Screengworld, werte, maske.empty() ? nullptr : &maske) != noErr) return;
    // Drawn as the adjustment dialogs' previews draw, colour-matched where
    // the image is.
    pv::foundation::Screenkopiezeichnen(bild);
    // What is drawn here needs no update that would draw the image over it.
    ValidWindowRect(bild->Bildfenster, &bild->Screenrect);
}

// Reads the rows' edit fields into the rows.
void Zeilenlesen(DialogRef d, Corefilterdialog& z) {
    for (std::size_t k = 0; k < z.zeilen.size(); ++k) {
        Corefilterparameter& zeile = z.zeilen[k];
        Str255 s;
        Itemtextholen(d, Zeilenitem(k, 1), s);
        zeile.werttext = std::string(s.view());
        if (zeile.def->klasse == Filterklasse::zahl) {
            const double v = Holeitemtextalsextended(d, Zeilenitem(k, 1));
            if (std::isfinite(v)) zeile.wert = v;
        } else if (zeile.def->klasse == Filterklasse::farbe) {
            Corefarbelesen(zeile.werttext, zeile.farbe);
        }
    }
}

// The rows whose edit field the user changed: the text kept, a number
// taken into the value and its slider, a colour into its swatch; then the
// preview shows them. True when a row changed.
bool Zeilenabgleichen(DialogRef d, Corefilterdialog& z) {
    bool geaendert = false;
    for (std::size_t k = 0; k < z.zeilen.size(); ++k) {
        Corefilterparameter& zeile = z.zeilen[k];
        Str255 s;
        Itemtextholen(d, Zeilenitem(k, 1), s);
        const std::string text(s.view());
        if (text == zeile.werttext) continue;
        geaendert = true;
        zeile.werttext = text;
        if (zeile.def->klasse == Filterklasse::zahl) {
            const double v = Holeitemtextalsextended(d, Zeilenitem(k, 1));
            if (std::isfinite(v)) zeile.wert = v;
            if (zeile.regler) SetControl32BitValue(zeile.regler, SInt32(std::lround(zeile.wert * 100)));
        } else if (zeile.def->klasse == Filterklasse::farbe && Corefarbelesen(text, zeile.farbe)) {
            Invalitem(d, Zeilenitem(k, 2));
        }
    }
    if (geaendert) Corefiltervorschau(z);
    return geaendert;
}

}  // namespace

bool Corefilteranwenden(Bildrec* bild, const Eingebautesfilter& filter, const std::vector<Filterwert>& werte) {
    if (!bild || !bild->Bildgworld) return false;
    if (bild->Bildtiefe != 32 && !Pixmapnach32bit(bild, false, kCorefilterundotext, 1)) return false;
    if (bild->Bildtiefe != 32) return false;
    // The selection's pixels go down into the image first; the filter then
    // changes the image inside the selection's shape.
    std::vector<UInt8> maske = Auswahlmaske(bild);
    if (bild->Markierungsregion) pv::services::Markierungloeschen(bild, true, false);
    const OSErr e = PVApplyFilter(filter, bild->Bildgworld, werte, maske.empty() ? nullptr : &maske);
    if (e != noErr) return false;
    pv::services::Bildgeaendert(bild, true, true, true, true);
    return true;
}

// OK and Cancel stand below the parameter rows, which are appended at the
// dialog's bottom (the dialog starts as tall as its description): the
// buttons move under the last row and the window grows to hold them.
static void Corefilterknoepfeunten(DialogRef d) {
    WindowRef fenster = GetDialogWindow(d);
    Rect port{};
    GetWindowPortBounds(fenster, &port);
    const SInt16 oben = SInt16(port.bottom + 8);
    SInt16 hoehe = 20;
    for (SInt16 knopf : {SInt16(1), SInt16(2)}) {
        const Rect r = Itemrechteck(d, knopf);
        hoehe = SInt16(r.bottom - r.top);
        MoveDialogItem(d, knopf, r.left, oben);
    }
    SizeWindow(fenster, SInt16(port.right - port.left), SInt16(oben + hoehe + 12), true);
}

void Corefilter(Bildrec* bild, Filtereintrag* eintrag) {
    if (!bild || !bild->Bildgworld || !eintrag) return;
    const Eingebautesfilter* filter = Eingebautesfiltersuchen(eintrag->Coreimagekennung);
    if (!filter) return;
    Corefilterdialog z;
    z.bild = bild;
    z.filter = filter;
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(kCorefilterdialog, position);
    if (!d) return;
    SetWTitle(GetDialogWindow(d), Str255(filter->name));
    ItemTextSetzen(d, kCorefilterbeschreibung, Str255(filter->beschreibung));
    // The rows are appended at the bottom: the dialog starts as tall as its
    // description (the buttons follow the rows, Corefilterknoepfeunten).
    {
        WindowRef fenster = GetDialogWindow(d);
        Rect port{};
        GetWindowPortBounds(fenster, &port);
        const Rect beschreibung = Itemrechteck(d, kCorefilterbeschreibung);
        SizeWindow(fenster, SInt16(port.right - port.left), SInt16(beschreibung.bottom + 6), false);
    }
    Handle zeile = GetResource('DITL', kCorefilterzeile);
    for (const Filterparameterdef& def : filter->parameter) {
        if (!zeile) break;
        const std::size_t k = z.zeilen.size();
        AppendDITL(d, zeile, appendDITLBottom);
        Corefilterparameter p;
        p.def = &def;
        p.wert = def.standard;
        p.werttext = def.klasse == Filterklasse::zahl ? Zahltext(def.standard) : std::string(def.standardtext);
        if (def.klasse == Filterklasse::farbe) Corefarbelesen(p.werttext, p.farbe);
        ItemTextSetzen(d, Zeilenitem(k, 0), Str255(def.anzeigename));
        ItemTextSetzen(d, Zeilenitem(k, 1), Str255(p.werttext.c_str()));
        const std::string info = std::string("(") + def.schluessel + ", " +
                                 (def.klasse == Filterklasse::zahl     ? "NSNumber"
                                  : def.klasse == Filterklasse::vektor ? "CIVector"
                                                                       : "CIColor") +
                                 ")";
        ItemTextSetzen(d, Zeilenitem(k, 3), Str255(info.c_str()));
        const Rect r = Itemrechteck(d, Zeilenitem(k, 2));
        if (def.klasse == Filterklasse::zahl && def.minimum != def.maximum) {
            p.regler = NewControl(GetDialogWindow(d), &r, Str255(), true, SInt16(std::lround(def.standard * 100)),
                                  SInt16(std::lround(def.minimum * 100)), SInt16(std::lround(def.maximum * 100)),
                                  kControlSliderProc, 0);
            if (p.regler) {
                SetControl32BitMinimum(p.regler, SInt32(std::lround(def.minimum * 100)));
                SetControl32BitMaximum(p.regler, SInt32(std::lround(def.maximum * 100)));
                SetControl32BitValue(p.regler, SInt32(std::lround(def.standard * 100)));
            }
        } else if (def.klasse == Filterklasse::farbe) {
            DialogItemType typ = 0;
            Handle h = nullptr;
            Rect ir{};
            GetDialogItem(d, Zeilenitem(k, 2), &typ, &h, &ir);
            SetDialogItem(d, Zeilenitem(k, 2), userItem, reinterpret_cast<Handle>(NewUserItemUPP(Corefilterfarbezeichnen)),
                          &ir);
        }
        z.zeilen.push_back(p);
    }
    if (!z.zeilen.empty() && z.zeilen[0].def->klasse != Filterklasse::farbe) Itemtextselektieren(d, Zeilenitem(0, 1));
    Corefilterknoepfeunten(d);
    ShowWindow(GetDialogWindow(d));
    g_corefilterzustand = &z;
    // The preview: the filter over the window's copy of the image, drawn
    // again whenever a value changes.
    if (bild->Bildfenster) {
        pv::services::Copyscreentogworld(bild, 0, true, false);
        Corefiltervorschau(z);
    }
    SInt16 item = 0;
    do {
        // Clicks in the image window pick positions: they are not refused.
        Modalwartenauftaste(d, item, Corefilterfilter, false, true);
        Zeilenabgleichen(d, z);
        if (item >= 4) {
            const std::size_t k = std::size_t((item - 4) / 4);
            if (k < z.zeilen.size() && (item - 4) % 4 == 2 && z.zeilen[k].def->klasse == Filterklasse::farbe) {
                Zeilenlesen(d, z);
                RGBColor neu{};
                if (GetColor(Point{-1, -1}, Str255(z.zeilen[k].def->anzeigename), &z.zeilen[k].farbe, &neu)) {
                    z.zeilen[k].farbe = neu;
                    z.zeilen[k].werttext = Corefarbtext(neu);
                    ItemTextSetzen(d, Zeilenitem(k, 1), Str255(z.zeilen[k].werttext.c_str()));
                    Invalitem(d, item);
                    Corefiltervorschau(z);
                }
            }
        }
    } while (item != kCorefilterok && item != kCorefilterabbrechen);
    Zeilenlesen(d, z);
    g_corefilterzustand = nullptr;
    if (g_fadenkreuz) Pfeilzeigen();
    ModalLoeschen(d, position);
    // The window shows the image again (filtered after OK).
    if (bild->Bildfenster) pv::services::Freescreengworlds(bild, true);
    if (item != kCorefilterok) return;
    pv::services::Bildretten(bild, kCorefilterundotext, kCorefilterundoinhalt, true);
    const double hoehe = bild->Bildhoehe;
    Corefilteranwenden(bild, *filter,
                       Corefilterwerte(z, [hoehe](double x, double y) { return std::pair<double, double>(x, hoehe - y); }));
}

void Corefilterauswahl(Bildrec* bild) {
    if (!bild || !bild->Bildgworld) return;
    const auto& liste = Eingebautefilter();
    std::vector<const char*> namen;
    for (const Eingebautesfilter& f : liste) namen.push_back(f.name);
    const Namenmenue menue(kAuswahlmenue, "Filter", namen);
    if (!menue) return;
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(kAuswahldialog, position);
    if (!d) return;
    if (ControlRef c = DialogControlHandleHolen(d, kAuswahlpopup)) SetControl32BitMaximum(c, SInt32(liste.size()));
    static SInt16 letzte = 1;
    Popcontrolwertsetzen(d, kAuswahlpopup, std::clamp<SInt16>(letzte, 1, SInt16(liste.size())));
    const auto beschreiben = [&] {
        const SInt16 n = std::clamp<SInt16>(Popupcontrolwertholen(d, kAuswahlpopup), 1, SInt16(liste.size()));
        ItemTextSetzen(d, kAuswahlbeschreibung, Str255(liste[std::size_t(n - 1)].beschreibung));
    };
    beschreiben();
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        if (item == kAuswahlpopup) beschreiben();
    } while (item != kCorefilterok && item != kCorefilterabbrechen);
    const SInt16 gewaehlt = std::clamp<SInt16>(Popupcontrolwertholen(d, kAuswahlpopup), 1, SInt16(liste.size()));
    ModalLoeschen(d, position);
    if (item != kCorefilterok) return;
    letzte = gewaehlt;
    Filtereintrag eintrag;
    Eingebautesfiltereintrag(liste[std::size_t(gewaehlt - 1)], eintrag);
    Corefilter(bild, &eintrag);
}
