// The action-list editor (dialog 172): the chosen actions in their order
// (item 6), the available action kinds sorted by name (item 7), Add, Remove,
// Clear, drag reordering, Load, Append and Save, and the parameter pane of
// the selected action below (ActionPanes.cpp). The current list is edited in
// place; a copy taken at the start becomes the list again on Cancel.
#include "batch/ActionListEditor.h"

#include <new>
#include <string>

#include "batch/ActionEditorState.h"
#include "bridges/PrvControls.h"
#include "bridges/PrvTextDrawing.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Prvgrafik.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/UpperCalls.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SupportFolders.h"
#include "tools/RubberBand.h"

namespace pv::batch::editor {
namespace {

constexpr SInt16 kOk = 1, kAbbrechen = 2, kSichern = 3, kGewaehltliste = 6, kVerfuegbarliste = 7, kEntfernen = 8,
                 kHinzufuegen = 9, kLaden = 10, kLeeren = 11, kAnhaengen = 12;
constexpr SInt16 kAktionsnamen = 8100;
constexpr SInt16 kSichernprompt = 329, kSicherntitel = 330;
constexpr SInt16 kUnbenannt = 1470;  // "Action ^0 (no name)"
constexpr short kZeilenhoehe = 16, kSchiebebreite = 15;

Aktionseditorzustand* g_editor = nullptr;

short Zeilen(ListHandle l) { return l ? (**l).dataBounds.bottom : 0; }

bool Auswahl(ListHandle l, short& zeile) {
    Cell c{0, 0};
    if (!l || !LGetSelect(true, &c, l)) return false;
    zeile = c.v;
    return true;
}

Str255 Zelle(ListHandle l, short zeile) {
    Str255 t;
    short laenge = 255;
    LGetCell(t.data + 1, &laenge, Cell{zeile, 0}, l);
    t.setLength(laenge);
    return t;
}

void Zelleeinfuegen(ListHandle l, short zeile, const Str255& text) {
    const short neu = LAddRow(1, zeile, l);
    LSetCell(text.data + 1, short(text.length()), Cell{neu, 0}, l);
}

void Auswahlentfernen(ListHandle l) {
    short zeile = 0;
    while (Auswahl(l, zeile)) LSetSelect(false, Cell{zeile, 0}, l);
}

void Auswaehlen(ListHandle l, short zeile) {
    Auswahlentfernen(l);
    LSetSelect(true, Cell{zeile, 0}, l);
    LAutoScroll(l);
}

// The chosen list from the current list: one row per record.
void Gewaehltaufbauen(Aktionseditorzustand& z) {
    LSetDrawingMode(false, z.gewaehlt);
    if (Zeilen(z.gewaehlt) > 0) LDelRow(0, 0, z.gewaehlt);
    short zeile = 0;
    for (Aktionrec* a = G_anfaktionhdl; a; a = Aktionnaechste(a))
        Zelleeinfuegen(z.gewaehlt, zeile++, pv::batch::Aktionsname(a->Art));
    LSetDrawingMode(true, z.gewaehlt);
    InvalWindowRect(GetDialogWindow(z.dialog), &z.gewaehltrechteck);
}

void Aktionslistenzeichnen(DialogRef d, DialogItemIndex item) {
    if (!g_editor) return;
    ListHandle l = item == kGewaehltliste ? g_editor->gewaehlt : g_editor->verfuegbar;
    if (l) LUpdate(nullptr, l);
    Rect r = Itemrechteck(d, SInt16(item));
    InsetRect(&r, -1, -1);
    ForeColor(blackColor);
    FrameRect(&r);
}

ListHandle Listeanlegen(DialogRef d, const Rect& item) {
    Rect ansicht = item;
    ansicht.right = short(ansicht.right - kSchiebebreite);
    const ListBounds grenzen{0, 0, 0, 1};
    const Point zelle{kZeilenhoehe, short(ansicht.right - ansicht.left)};
    ListHandle l = LNew(&ansicht, &grenzen, zelle, 0, GetDialogWindow(d), true, false, false, true);
    if (l) Prvsetlonlyone(l);
    return l;
}

void Aktionslistenaufbauen(Aktionseditorzustand& z) {
    DialogRef d = z.dialog;
    z.basisanzahl = SInt16(CountDITL(d));
    z.bereichanzahl = 0;
    z.gezeigteart = -1;
    const Parameterrec* p = G_origingParameterPtr;
    if (p) PrvSetListFonts(SInt16(p->Defaultlistfontstandard), SInt16(p->Defaultlistfontsmall));
    z.gewaehltrechteck = Itemrechteck(d, kGewaehltliste);
    z.verfuegbarrechteck = Itemrechteck(d, kVerfuegbarliste);
    z.gewaehlt = Listeanlegen(d, z.gewaehltrechteck);
    z.verfuegbar = Listeanlegen(d, z.verfuegbarrechteck);
    if (!z.gewaehlt || !z.verfuegbar) return;
    // Available kinds sorted by name; a name equal to an earlier one comes
    // before it.
    LSetDrawingMode(false, z.verfuegbar);
    z.verfuegbarzeilen = 0;
    for (SInt16 n = 1; n <= kAktionartanzahl; ++n) {
        Str255 name;
        PVGetIndString(name, kAktionsnamen, n);
        if (name.empty()) break;
        short zeile = 0;
        while (zeile < z.verfuegbarzeilen && CompareString(name.data, Zelle(z.verfuegbar, zeile).data, nullptr) > 0)
            ++zeile;
        Zelleeinfuegen(z.verfuegbar, zeile, name);
        for (short k = z.verfuegbarzeilen; k > zeile; --k) z.zeilenart[std::size_t(k)] = z.zeilenart[std::size_t(k - 1)];
        z.zeilenart[std::size_t(zeile)] = SInt16(n - 1);
        ++z.verfuegbarzeilen;
    }
    LSetDrawingMode(true, z.verfuegbar);
    Gewaehltaufbauen(z);
}

void Aktionhinzufuegen(Aktionseditorzustand& z) {
    short zeile = 0;
    if (!Auswahl(z.verfuegbar, zeile) || zeile >= z.verfuegbarzeilen) return;
    Aktionsbereichauslesen(z.dialog);
    const SInt16 art = z.zeilenart[std::size_t(zeile)];
    Aktionrec* a = Aktionneu(art);
    if (!a) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return;
    }
    Aktionanhaengen(a);
    Auswahlentfernen(z.gewaehlt);
    const short neu = Zeilen(z.gewaehlt);
    Zelleeinfuegen(z.gewaehlt, neu, pv::batch::Aktionsname(art));
    Auswaehlen(z.gewaehlt, neu);
    Aktionsbereichwechseln(z.dialog);
}

void Entfernen(Aktionseditorzustand& z) {
    short zeile = 0;
    if (!Auswahl(z.gewaehlt, zeile)) return;
    LSetSelect(false, Cell{zeile, 0}, z.gewaehlt);
    LDelRow(1, zeile, z.gewaehlt);
    Aktionrec* a = pv::batch::Aktionanposition(zeile);
    if (a) {
        if (a == G_anfaktionhdl) {
            G_anfaktionhdl = Aktionnaechste(a);
        } else {
            Aktionrec* vor = pv::batch::Aktionanposition(zeile - 1);
            Aktionnaechstesetzen(vor, Aktionnaechste(a));
        }
        Aktionnaechstesetzen(a, nullptr);
        Aktionfreigeben(a);
    }
    Aktionsbereichwechseln(z.dialog);
}

void Leeren(Aktionseditorzustand& z) {
    Auswahlentfernen(z.gewaehlt);
    if (Zeilen(z.gewaehlt) > 0) LDelRow(0, 0, z.gewaehlt);
    Aktionenloeschen();
    Aktionsbereichwechseln(z.dialog);
}

void Titelsetzen(DialogRef d, const FSSpec& spec) { SetWTitle(GetDialogWindow(d), Str255(spec.name).data); }

bool Aktionsordner(FSSpec& ordner) { return Supportordnerda(kSupportUserDomain, ordner, kSupportActions, true); }

void Aktionendateisichern(Aktionseditorzustand& z) {
    Aktionsbereichauslesen(z.dialog);
    FSSpec ordner{};
    FSRef ort{};
    const bool mitort = Aktionsordner(ordner) && PrvSpecToRef(ordner.vRefNum, ordner.parID, Str255().data, &ort) == noErr;
    Str255 prompt, titel;
    Stringholen(kSichernprompt, prompt);
    Stringholen(kSicherntitel, titel);
    FSSpec spec{};
    if (!Pv_standardputfiledialog(spec, prompt.data, Str255().data, titel.data, kAktionendateityp, mitort ? &ort : nullptr))
        return;
    Aktionensave(spec);
    Titelsetzen(z.dialog, spec);
}

void Aktionendateiladen(Aktionseditorzustand& z, bool ersetzen) {
    Aktionsbereichauslesen(z.dialog);
    FSSpec ordner{};
    FSRef ort{};
    const bool mitort = Aktionsordner(ordner) && PrvSpecToRef(ordner.vRefNum, ordner.parID, Str255().data, &ort) == noErr;
    const OSType typ = kAktionendateityp;
    FSSpec spec{};
    if (!Pv_standardgetfiledialog(&typ, 1, spec, mitort ? &ort : nullptr)) return;
    Auswahlentfernen(z.gewaehlt);
    if (Zeilen(z.gewaehlt) > 0) LDelRow(0, 0, z.gewaehlt);
    Aktionsbereichwechseln(z.dialog);
    Aktionenload(spec, ersetzen);
    Gewaehltaufbauen(z);
    Titelsetzen(z.dialog, spec);
}

void Verschieben(Aktionseditorzustand& z, short von, short vor) {
    const SInt32 neu = pv::batch::Aktionverschieben(von, vor);
    if (neu == von) return;
    const Str255 text = Zelle(z.gewaehlt, von);
    LDelRow(1, von, z.gewaehlt);
    Zelleeinfuegen(z.gewaehlt, short(neu), text);
    Auswaehlen(z.gewaehlt, short(neu));
}

// The drag feedback, drawn and taken away alike in exclusive-or mode: the
// dragged row's outline in grey where the mouse moved it, and a line two
// pixels thick along the top of the row it would go before.
void Ziehanzeige(ListHandle l, const Rect& rahmen, short zeile) {
    PenMode(patXor);
    Pattern grau{};
    PenPat(GetQDGlobalsGray(&grau));
    FrameRect(&rahmen);
    PenNormal();
    if (zeile < 0) return;
    Rect zelle{};
    LRect(&zelle, Cell{zeile, 0}, l);
    const Rect linie{zelle.top, zelle.left, short(zelle.top + 2), short(zelle.right - 2)};
    InvertRect(&linie);
}

short Zeileunter(ListHandle l, Point p) {
    Cell c{};
    Rect r{};
    Getcellundermouse(l, p, c, r);
    return EmptyRect(&r) ? short(-1) : c.v;
}

void Aktionslistenklick(Aktionseditorzustand& z, bool gewaehltliste, Point p, EventModifiers tasten) {
    if (!gewaehltliste) {
        if (LClick(p, tasten, z.verfuegbar)) Aktionhinzufuegen(z);
        return;
    }
    ListHandle l = z.gewaehlt;
    short alt = -1;
    const bool hatte = Auswahl(l, alt);
    const short zeile = Zeileunter(l, p);
    const bool leiste = p.h >= z.gewaehltrechteck.right - kSchiebebreite;
    if (zeile >= 0 && !leiste) {
        if (!(hatte && alt == zeile)) {
            Auswaehlen(l, zeile);
            Aktionsbereichwechseln(z.dialog);
        }
        PrvFlushWindow(GetDialogWindow(z.dialog));
        const UInt32 ende = TickCount() + GetDblTime();
        EventRecord naechstes{};
        bool weiterer = false;
        // Button, not StillDown: the moves of a drag stay queued for the
        // drag below.
        while (Button() && TickCount() < ende) {
            if (EventAvail(mDownMask, &naechstes)) {
                weiterer = true;
                break;
            }
        }
        if (!weiterer && Button()) {
            Rect zeilenrect{};
            LRect(&zeilenrect, Cell{zeile, 0}, l);
            Rect rahmen = zeilenrect;
            Point maus = p;
            short ziel = zeile;
            Ziehanzeige(l, rahmen, ziel);
            while (Naechstebewegung(z.dialog, maus)) {
                Ziehanzeige(l, rahmen, ziel);
                rahmen = zeilenrect;
                OffsetRect(&rahmen, short(maus.h - p.h), short(maus.v - p.v));
                ziel = Zeileunter(l, maus);
                Ziehanzeige(l, rahmen, ziel);
            }
            Ziehanzeige(l, rahmen, ziel);
            ziel = Zeileunter(l, maus);
            if (ziel >= 0 && ziel != zeile) Verschieben(z, zeile, ziel);
            return;
        }
        if (!Button()) return;
    }
    LClick(p, tasten, l);
    short jetzt = -1;
    const bool hat = Auswahl(l, jetzt);
    if (hat != hatte || jetzt != alt) Aktionsbereichwechseln(z.dialog);
}

Boolean Aktionendialogfilter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    if (!g_editor || !e) return false;
    Aktionseditorzustand& z = *g_editor;
    SetPortDialogPort(d);
    Boolean erledigt = false;
    if (e->what == mouseDown) {
        Point p = e->where;
        GlobalToLocal(&p);
        const EventModifiers tasten = EventModifiers(e->modifiers & ~alphaLock);
        if (PtInRect(p, &z.gewaehltrechteck)) {
            Aktionsbereichauslesen(d);
            Aktionslistenklick(z, true, p, tasten);
            *item = kGewaehltliste;
            erledigt = true;
        } else if (PtInRect(p, &z.verfuegbarrechteck)) {
            Aktionslistenklick(z, false, p, tasten);
            *item = kVerfuegbarliste;
            erledigt = true;
        }
    } else if (e->what == keyDown || e->what == autoKey) {
        const unsigned char ch = static_cast<unsigned char>(e->message & charCodeMask);
        if (Returntaste(ch) || Entertaste(ch)) {
            Buttoninvertieren(d, kOk);
            *item = kOk;
            erledigt = true;
        }
    } else if (e->what == updateEvt && reinterpret_cast<WindowRef>(e->message) != GetDialogWindow(d)) {
        if (auto f = pv::services::Shell().UpdateEventAusfuehren) f(reinterpret_cast<WindowRef>(e->message));
        InitCursor();
        erledigt = true;
    }
    if (!erledigt) erledigt = Rahmenfilter(d, e, item);
    short zeile = 0;
    Controlflagsetzen(d, kEntfernen, Auswahl(z.gewaehlt, zeile));
    Controlflagsetzen(d, kHinzufuegen, Auswahl(z.verfuegbar, zeile));
    return erledigt;
}

OSStatus Aktionenmausrad(EventHandlerCallRef, EventRef event, void*) {
    if (!g_editor) return eventNotHandledErr;
    SInt32 delta = 0;
    Point ort{};
    if (!Mausradimdialog(event, g_editor->dialog, delta, ort)) return eventNotHandledErr;
    if (PtInRect(ort, &g_editor->gewaehltrechteck)) LScroll(0, short(-delta), g_editor->gewaehlt);
    else if (PtInRect(ort, &g_editor->verfuegbarrechteck)) LScroll(0, short(-delta), g_editor->verfuegbar);
    return noErr;
}

}  // namespace

Aktionseditorzustand* Zustand() { return g_editor; }

Aktionrec* Gewaehlteaktion() {
    short zeile = 0;
    if (!g_editor || !Auswahl(g_editor->gewaehlt, zeile)) return nullptr;
    return pv::batch::Aktionanposition(zeile);
}

}  // namespace pv::batch::editor

namespace pv::batch {

Aktionrec* Aktionskettekopieren(const Aktionrec* anfang, bool& ok) {
    ok = true;
    Aktionrec* kopf = nullptr;
    Aktionrec* letzte = nullptr;
    for (const Aktionrec* a = anfang; a; a = Aktionnaechste(a)) {
        Aktionrec* neu = new (std::nothrow) Aktionrec(*a);
        if (!neu) {
            ok = false;
            Aktionsketteverwerfen(kopf);
            return nullptr;
        }
        neu->Naechste = nullptr;
        if (letzte) letzte->Naechste = neu;
        else kopf = neu;
        letzte = neu;
    }
    return kopf;
}

void Aktionsketteverwerfen(Aktionrec* anfang) {
    while (anfang) {
        Aktionrec* n = anfang->Naechste;
        Aktionfreigeben(anfang);
        anfang = n;
    }
}

Aktionrec* Aktionanposition(SInt32 position) {
    if (position < 0) return nullptr;
    Aktionrec* a = G_anfaktionhdl;
    for (SInt32 i = 0; a && i < position; ++i) a = Aktionnaechste(a);
    return a;
}

SInt32 Aktionverschieben(SInt32 von, SInt32 vor) {
    const SInt32 n = Aktionenanzahl();
    if (von < 0 || von >= n || vor < 0 || vor >= n || von == vor) return von;
    const SInt32 neu = von < vor ? vor - 1 : vor;
    if (neu == von) return von;
    Aktionrec* a = Aktionanposition(von);
    // Unlink.
    if (von == 0) G_anfaktionhdl = Aktionnaechste(a);
    else Aktionnaechstesetzen(Aktionanposition(von - 1), Aktionnaechste(a));
    // Link in at the new position.
    if (neu == 0) {
        Aktionnaechstesetzen(a, G_anfaktionhdl);
        G_anfaktionhdl = a;
    } else {
        Aktionrec* vorgaenger = Aktionanposition(neu - 1);
        Aktionnaechstesetzen(a, Aktionnaechste(vorgaenger));
        Aktionnaechstesetzen(vorgaenger, a);
    }
    return neu;
}

Str255 Aktionsname(SInt16 art) {
    Str255 name;
    if (art >= 0 && art < kAktionartanzahl) PVGetIndString(name, editor::kAktionsnamen, SInt16(art + 1));
    if (name.empty()) {
        Str255 muster;
        Stringholen(editor::kUnbenannt, muster);
        std::string t = muster.str();
        const std::size_t stelle = t.find("^0");
        if (stelle != std::string::npos) t.replace(stelle, 2, std::to_string(art));
        name = Str255(t);
    }
    return name;
}

std::vector<Aktionbytes> Aktionslistebytes() {
    std::vector<Aktionbytes> v;
    for (const Aktionrec* a = G_anfaktionhdl; a; a = Aktionnaechste(a)) v.push_back(Aktionkodieren(*a));
    return v;
}

}  // namespace pv::batch

void Getcellundermouse(ListHandle liste, Point punkt, Cell& zelle, Rect& rechteck) {
    rechteck = Rect{0, 0, 0, 0};
    if (!liste) return;
    const short zeilen = (**liste).dataBounds.bottom;
    for (short i = 0; i < zeilen; ++i) {
        Rect r{};
        LRect(&r, Cell{i, 0}, liste);
        if (!EmptyRect(&r) && PtInRect(punkt, &r)) {
            zelle = Cell{i, 0};
            rechteck = r;
            return;
        }
    }
}

bool Aktionensetzen(bool mitDateiknoepfen, const FSSpec* spec) {
    using namespace pv::batch::editor;
    if (g_editor) return false;  // the editor is modal: never opened twice
    bool ok = true;
    Aktionrec* sicherung = pv::batch::Aktionskettekopieren(G_anfaktionhdl, ok);
    if (!ok) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return false;
    }
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(pv::batch::kAktionseditordialog, position);
    if (!d) {
        pv::batch::Aktionsketteverwerfen(sicherung);
        return false;
    }
    Aktionseditorzustand z;
    z.dialog = d;
    SetPortDialogPort(d);
    if (spec) Titelsetzen(d, *spec);
    if (!mitDateiknoepfen) {
        HideDialogItem(d, kLaden);
        HideDialogItem(d, kSichern);
        HideDialogItem(d, kAnhaengen);
    }
    Rect fenster{};
    GetWindowBounds(GetDialogWindow(d), kWindowContentRgn, &fenster);
    z.breite = short(fenster.right - fenster.left);
    z.hoehe = short(fenster.bottom - fenster.top);
    g_editor = &z;
    Aktionslistenaufbauen(z);
    if (!z.gewaehlt || !z.verfuegbar) {
        if (z.gewaehlt) LDispose(z.gewaehlt);
        if (z.verfuegbar) LDispose(z.verfuegbar);
        g_editor = nullptr;
        ModalLoeschen(d, position);
        pv::batch::Aktionsketteverwerfen(sicherung);
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return false;
    }
    UserItemUPP zeichnen1 = Useritemsetzen(d, kGewaehltliste, Aktionslistenzeichnen);
    UserItemUPP zeichnen2 = Useritemsetzen(d, kVerfuegbarliste, Aktionslistenzeichnen);
    EventHandlerUPP radupp = NewEventHandlerUPP(Aktionenmausrad);
    EventHandlerRef rad = nullptr;
    Prvinstallscrolleventhandler(GetDialogWindow(d), radupp, &rad, &z, kEventMouseWheelMoved);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        if (z.gezeigteart == 1) Skalierungsbereichanpassen(d, Gewaehlteaktion());
        Controlflagsetzen(d, kEntfernen, Gewaehlteaktion() != nullptr);
        short zeile = 0;
        Controlflagsetzen(d, kHinzufuegen, Auswahl(z.verfuegbar, zeile));
        Modalwartenauftaste(d, item, Aktionendialogfilter, true, true);
        Aktionsbereichauslesen(d);
        switch (item) {
            case kSichern: Aktionendateisichern(z); break;
            case kEntfernen: Entfernen(z); break;
            case kHinzufuegen: Aktionhinzufuegen(z); break;
            case kLaden: Aktionendateiladen(z, true); break;
            case kAnhaengen: Aktionendateiladen(z, false); break;
            case kLeeren: Leeren(z); break;
            default:
                if (item > z.basisanzahl && z.gezeigteart >= 0) Aktionsbereichklick(d, SInt16(item - z.basisanzahl));
                break;
        }
    } while (item != kOk && item != kAbbrechen);
    if (item == kAbbrechen) {
        Aktionenloeschen();
        G_anfaktionhdl = sicherung;
    } else {
        pv::batch::Aktionsketteverwerfen(sicherung);
    }
    // Take the pane away while the state still knows it.
    Auswahlentfernen(z.gewaehlt);
    Aktionsbereichwechseln(d);
    if (rad) RemoveEventHandler(rad);
    DisposeEventHandlerUPP(radupp);
    LDispose(z.gewaehlt);
    LDispose(z.verfuegbar);
    g_editor = nullptr;
    ModalLoeschen(d, position);
    Useritemfreigeben(zeichnen1);
    Useritemfreigeben(zeichnen2);
    return item == kOk;
}
