// The built-in filters on the front image: the parameter dialog built from a
// filter's parameters (DLOG 147, one row of 'DITL' 2310 per parameter), and
// the chooser that offers every built-in filter (DLOG 31000).
#include "processing/CoreFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/ColorPicker.h"
#include "bridges/PrvGWorld.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NameMenu.h"
#include "foundation/RealNumbers.h"
#include "foundation/UpperCalls.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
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

Boolean Corefilterfilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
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
std::vector<Filterwert> Corefilterwerte(const Corefilterdialog& z, SInt32 bildhoehe) {
    std::vector<Filterwert> werte;
    for (const Corefilterparameter& zeile : z.zeilen) {
        const Filterparameterdef& def = *zeile.def;
        Filterwert w;
        w.schluessel = def.schluessel;
        const std::string& t = zeile.werttext;
        if (def.klasse == Filterklasse::zahl) {
            double v = zeile.wert;
            if (def.minimum != def.maximum) v = std::clamp(v, def.minimum, def.maximum);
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
                char text[96];
                std::snprintf(text, sizeof text, "[%g %g]", x, double(bildhoehe) - y);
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
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Corefilterfilter, true, true);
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
                }
            }
        }
    } while (item != kCorefilterok && item != kCorefilterabbrechen);
    Zeilenlesen(d, z);
    g_corefilterzustand = nullptr;
    ModalLoeschen(d, position);
    if (item != kCorefilterok) return;
    pv::services::Bildretten(bild, kCorefilterundotext, kCorefilterundoinhalt, true);
    Corefilteranwenden(bild, *filter, Corefilterwerte(z, bild->Bildhoehe));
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
