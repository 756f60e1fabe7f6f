/*
 * Adjusts an image by ten values in a fixed slot order: brightness for three channels (0 to 2),
 * contrast for three (3 to 5), saturation (6) and three further values (7 to 9). The full dialog,
 * the reduced dialog and the direct call Doregeln all end in Anwenden, which picks the routine for
 * the image's depth. While a dialog runs, g_zustand points at its state so that the event filter
 * and the slider action can find it; a slider change updates the value text, moves connected
 * sliders and redraws the preview. The dialogs apply their values only after OK, through
 * Bestaetigen.
 */
#include "effects/BrightnessContrast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bridges/PrvGWorld.h"
#include "effects/Levels.h"
#include "effects/SliderPreview.h"
#include "effects/Undo.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/FilmKinds.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Prvgrafik.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/SliderAdjustment.h"
#include "records/Globals.h"
#include "windows/FilmFrameCommands.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/WindowTitles.h"

// Slider values of the last full dialog, in slot order and slider units (100 is neutral for slots
// 3 to 6). The dialog offers them again only once G_lastreglergueltig is set.
SInt16 G_lastreglerarr[10] = {0, 0, 0, 100, 100, 100, 100, 0, 0, 0};

namespace {

Parameterrec* P() { return G_origingParameterPtr; }

// Holds one observer at a time; without one Melden does nothing. ScopedReglerbeobachter sets and
// restores it.
std::function<void(DialogRef, pv::effects::detail::Reglerereignis)> g_beobachter;

void Melden(DialogRef d, pv::effects::detail::Reglerereignis e) {
    if (g_beobachter) g_beobachter(d, e);
}

constexpr SInt32 kNeutral[10] = {0, 0, 0, 100, 100, 100, 100, 0, 0, 0};
constexpr SInt16 kSlideritems[10] = {6, 8, 10, 12, 14, 16, 18, 22, 24, 26};
// Limits per slot of the full dialog. The reduced dialog passes its own, because its slots 1 and 2
// hold percentages.
constexpr SInt32 kMinimum[10] = {-100, -100, -100, 0, 0, 0, 0, -43, -43, -43};
constexpr SInt32 kMaximum[10] = {100, 100, 100, 200, 200, 200, 200, 43, 43, 43};
constexpr ControlPartCode kReglerknopf = 129;
constexpr SInt16 kDetailhoehe = 202;

// Tests the palette with both values of the last flag; either match sends an 8-bit image down the
// grey path of Anwenden.
bool Grauerampe(const Bildrec* bild) {
    return Graustufenpalette(bild->Bildpalette, 8, false) || Graustufenpalette(bild->Bildpalette, 8, true);
}

// Applies the ten values (contrast and saturation in percent) to a buffer of
// the image by the image's depth; with `fortschritt` the 32- and 16-bit
// routines report to it.
void Anwenden(Bildrec* bild, GWorldPtr gw, const SInt32 v[10], Prozentdialogrec* fortschritt) {
    // Percentages become factors on the way to the routines: a contrast slider at 130 is passed as
    // 1.3, the neutral 100 as 1.0.
    const SInt16 tiefe = bild->Bildtiefe;
    if (tiefe == 32) {
        Truecolorregeln(gw, v[0], v[1], v[2], v[3] / 100.0, v[4] / 100.0, v[5] / 100.0, v[6] / 100.0, v[7], v[8], v[9],
                        true, fortschritt);
    } else if (tiefe == 16) {
        Farbregelwerte w;
        for (int k = 0; k < 3; ++k) {
            w.helligkeit[k] = v[k];
            w.kontrast[k] = v[3 + k] / 100.0;
            w.weitere[k] = v[7 + k];
        }
        w.saettigung = v[6] / 100.0;
        Hicolorregeln(gw, w, true, fortschritt);
    } else if (tiefe == 8 && Grauerampe(bild)) {
        // The grey path takes one brightness and one contrast, from slots 0 and 3; the other eight
        // values are ignored.
        Gray8palettebearbeiten(bild, gw, v[0], v[3] / 100.0);
    } else if (tiefe >= 1 && tiefe <= 8) {
        Farbregelwerte w;
        for (int k = 0; k < 3; ++k) {
            w.helligkeit[k] = v[k];
            w.kontrast[k] = v[3 + k] / 100.0;
            w.weitere[k] = v[7 + k];
        }
        w.saettigung = v[6] / 100.0;
        // The remaining indexed images are changed through their palette alone and gw is not used,
        // so each further call works on the palette the last one left.
        Palettebearbeiten(bild, w);
        Farbpalettesetzen(bild);
    }
}

// When Markierungsgworld is set, the change goes there and Bildgworld is left alone.
GWorldPtr Arbeitspuffer(Bildrec* bild) { return bild->Markierungsgworld ? bild->Markierungsgworld : bild->Bildgworld; }

// OK of both dialogs: every frame of an animation (no undo level) or the
// working pixels with one undo level. Indexed frames that share the image's
// palette change with it, so the palette is changed once for all of them.
void Bestaetigen(Bildrec* bild, const SInt32 v[10]) {
    const Parameterrec& p = *P();
    bool erledigt = false;
    // True for an indexed image without a grey ramp whose frames have no colour tables of their
    // own. The frame loop would apply the values to the shared palette once per frame: contrast
    // 1.2 three times over for three frames.
    const bool nurpalette = bild->Bildtiefe >= 1 && bild->Bildtiefe <= 8 &&
                            !(bild->Bildtiefe == 8 && Grauerampe(bild)) &&
                            !pv::effects::detail::Eigenefarbtabellen(bild);
    const bool alle =
        p.Editapplytoallframes != 0 && Filmworkslikegif(bild) && bild->Filmframeanzahl > 1 && !nurpalette;
    const SInt32 gezeigt = bild->Filmaktuellesframe;
    // Anwenden works on Bildgworld, so each frame has to be made the current one before it is
    // changed.
    for (SInt32 f = 0; alle && f < bild->Filmframeanzahl; ++f) {
        Bildnranspringen(bild, f, true, 0, 0);
        if (bild->Filmaktuellesframe != f) break;  // the frame could not be shown: no second pass on another
        Anwenden(bild, bild->Bildgworld, v, nullptr);
        pv::effects::detail::Framepaletteuebernehmen(bild, f);
        bild->Framegeaendert = true;
        erledigt = true;
    }
    // The last frame goes into its record; the frame shown before is shown again.
    if (erledigt) Bildnranspringen(bild, gezeigt, true, 0, 0);
    // Reached for a single image, for a shared palette, without the all-frames setting, or when
    // not even the first frame could be shown. The undo level holds pixels and palette, since the
    // depth decides which of them Anwenden changes.
    if (!erledigt) {
        Bildretten(bild, kHelligkeitundotext, kUndoinhaltpixel | kUndoinhaltpalette, true);
        Anwenden(bild, Arbeitspuffer(bild), v, nullptr);
        if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    }
    Bildgeaendert(bild, true, true, false, false);
}

// ---- The dialogs' state

struct Zustand {
    // The dialog window's refcon and that of each slider point at this record, so a Zustand must
    // outlive its dialog.
    Reglerrec rec;
    Bildrec* bild = nullptr;
    bool einfach = false;       // the reduced dialog
    bool grau = false;          // the grey layout of the full dialog
    SInt32 start[10]{};         // the values when tracking began
    SInt16 items[10]{};         // the slider's item of each slot (0: none)
};
// Points at a local variable of the running dialog function: set just before the modal loop and
// cleared right after it. The callbacks check it for nil first.
Zustand* g_zustand = nullptr;

SInt32 Wert(const Zustand& z, int slot) {
    return z.rec.regler[slot] ? GetControl32BitValue(z.rec.regler[slot]) : kNeutral[slot];
}

// Gives -1 for a nil control as well; otherwise it would match the first slot without a slider.
int Slotvon(const Zustand& z, ControlRef c) {
    for (int i = 0; i < 10; ++i)
        if (c && z.rec.regler[i] == c) return i;
    return -1;
}

void Werttext(DialogRef d, const Zustand& z, int slot) {
    if (!z.rec.regler[slot]) return;
    SInt32 v = Wert(z, slot);
    // Percent sliders run from 0 to 200 but are shown as the distance from 100: 130 becomes "+30",
    // 80 becomes "-20" and 100 becomes "0". In the reduced dialog these are the slots after 0.
    if (z.einfach ? slot != 0 : (slot >= 3 && slot <= 6)) v -= 100;
    char puffer[16];
    std::snprintf(puffer, sizeof puffer, v >= 1 ? "+%d" : v < 0 ? "-%d" : "0", int(std::abs(v)));
    // The value text is the dialog item numbered directly after the slider's.
    ItemTextSetzen(d, SInt16(z.items[slot] + 1), Str255(puffer));
}

void Startwertefassen(Zustand& z) {
    for (int i = 0; i < 10; ++i) z.start[i] = Wert(z, i);
}

// Moves the rest of the group (0 to 2, 3 to 5 or 7 to 9) by the same amount; saturation stands
// alone. The distance is measured from the values in start, not from the last step, so a slider
// held at its limit finds its place again. From 90 and 50, dragging the second to 70 holds the
// first at 100; back at 50, the first returns to 90.
void Gruppenachziehen(DialogRef d, Zustand& z, int slot) {
    if (!P() || P()->Editconnectsliders != 1 || slot == 6 || z.einfach) return;
    const SInt32 delta = Wert(z, slot) - z.start[slot];
    const int erster = slot <= 2 ? 0 : slot > 6 ? 7 : 3;
    for (int i = erster; i < erster + 3; ++i) {
        if (i == slot || !z.rec.regler[i]) continue;
        SetControl32BitValue(z.rec.regler[i], std::clamp(z.start[i] + delta, kMinimum[i], kMaximum[i]));
        Werttext(d, z, i);
    }
}

void Vorschauen(DialogRef d, Zustand& z) {
    if (z.einfach) Helligkeitfullscreenchange(d);
    else Nachherneuzeichnen(d);
    Melden(d, pv::effects::detail::Reglerereignis::kVorschau);
}

// The live action of the sliders of both dialogs.
void Reglerlive(ControlRef c, ControlPartCode) {
    if (!g_zustand) return;
    Zustand& z = *g_zustand;
    const int slot = Slotvon(z, c);
    if (slot < 0) return;
    DialogRef d = GetDialogFromWindow(GetControlOwner(c));
    Werttext(d, z, slot);
    // Connected sliders move before the preview is drawn, so that it shows all the new values.
    Gruppenachziehen(d, z, slot);
    Vorschauen(d, z);
}

// A press on a slider's thumb: the start values, then the neutral value
// with the option key or the tracking with the live action; a press on the
// zoom slider's thumb tracks it.
bool Reglerklick(DialogRef d, Zustand& z, const EventRecord& event, DialogItemIndex* item) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    // GlobalToLocal converts to the current port, so the dialog's port is set first; the caller's
    // port is put back at the end.
    SetPortDialogPort(d);
    Point p = event.where;
    GlobalToLocal(&p);
    ControlRef c = nullptr;
    const ControlPartCode teil = FindControl(p, GetDialogWindow(d), &c);
    const int slot = Slotvon(z, c);
    bool getroffen = false;
    if (c && c == z.rec.zoomregler && teil == kReglerknopf) {
        TrackControl(c, p, Zoomaction);
        Zoomaction(c, teil);
        *item = SInt16(z.rec.zoomitem);
        getroffen = true;
    } else if (slot >= 0 && teil == kReglerknopf) {
        // Has to come before the slider moves, as Gruppenachziehen measures its distance from
        // these values.
        Startwertefassen(z);
        if (event.modifiers & optionKey) {
            // Slots 1 and 2 of the reduced dialog are percentages with 100 as neutral, where
            // kNeutral has 0.
            SetControl32BitValue(c, z.einfach ? (slot == 0 ? 0 : 100) : kNeutral[slot]);
        } else {
            TrackControl(c, p, Reglerlive);
        }
        // Runs once more after tracking to take in the final value; after an option click it is
        // the only update.
        Reglerlive(c, teil);
        *item = z.items[slot];
        getroffen = true;
    }
    SetPort(alt);
    return getroffen;
}

// True means the event is used up. Slider presses are tried first, then keys; what is left,
// including an arrow key that has just moved a slider, goes on to Rahmenfilter.
Boolean Tastenfilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    if (g_zustand && event && event->what == mouseDown && Reglerklick(d, *g_zustand, *event, item)) return true;
    if (g_zustand && event && (event->what == keyDown || event->what == autoKey)) {
        Zustand& z = *g_zustand;
        const UInt8 taste = UInt8((event->message & keyCodeMask) >> 8);
        const char zeichen = char(event->message & charCodeMask);
        int slot = -1, schritt = 0;
        bool verbraucht = false;
        // The left and right arrow keys step the slider under the mouse by 1; with the mouse over
        // none of them, slot stays -1 and nothing moves.
        if (taste == 0x7B || taste == 0x7C) {
            GrafPtr alt = nullptr;
            GetPort(&alt);
            SetPortDialogPort(d);
            Point maus{};
            GetMouse(&maus);
            SetPort(alt);
            for (int i = 0; i < 10; ++i) {
                Rect r{};
                if (z.rec.regler[i] && PtInRect(maus, GetControlBounds(z.rec.regler[i], &r))) slot = i;
            }
            schritt = taste == 0x7B ? -1 : 1;
        } else if (!z.einfach && zeichen >= '0' && zeichen <= '9') {
            // A digit names its slot directly and steps it up by 1, or down with the option key.
            // It is used up even when the slot has no slider, as with 1 in the grey layout.
            slot = zeichen - '0';
            schritt = (event->modifiers & optionKey) ? -1 : 1;
            verbraucht = true;
            if (!z.rec.regler[slot]) slot = -1;
        }
        if (slot >= 0) {
            // Taken afresh for each key press, so that connected sliders follow by just this one
            // step.
            Startwertefassen(z);
            const SInt32 neu = Wert(z, slot) + schritt;
            // A step beyond the slider's own limits is dropped: at 100 of 100 the value stays 100.
            if (neu >= GetControl32BitMinimum(z.rec.regler[slot]) && neu <= GetControl32BitMaximum(z.rec.regler[slot]))
                SetControl32BitValue(z.rec.regler[slot], neu);
            Werttext(d, z, slot);
            Gruppenachziehen(d, z, slot);
            Vorschauen(d, z);
        }
        if (verbraucht) {
            *item = 0;
            return true;
        }
    }
    return Rahmenfilter(d, event, item);
}

ControlRef Reglermachen(DialogRef d, Zustand& z, int slot, SInt16 item, SInt32 minimum, SInt32 maximum,
                        SInt32 wert) {
    DialogItemType t = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &t, &h, &r);
    ControlRef c = NewControl(GetDialogWindow(d), &r, Str255(), true, 0, 0, 0, Getslidercdefwith2ticks(),
                              reinterpret_cast<SRefCon>(&z.rec));
    if (!c) return nullptr;
    // The limits go in before the value, because the control is created with a range of 0 to 0. If
    // creation failed, the slot stays empty and the other functions pass over it.
    SetControl32BitMinimum(c, minimum);
    SetControl32BitMaximum(c, maximum);
    SetControl32BitValue(c, std::clamp(wert, minimum, maximum));
    z.rec.regler[slot] = c;
    z.items[slot] = item;
    Werttext(d, z, slot);
    return c;
}

// Full dialog items.
enum : SInt16 {
    kOk = 1,
    kAbbrechen = 2,
    kVerbinden = 20,
    kZuruecksetzen = 21,
    kZoom = 41,
    kLetztewerte = 43,
    kFenstervorschau = 44,
    kDetails = 45,
};

// True when the red, green and blue of each palette entry agree in their high bytes; the low bytes
// and the order of the greys do not matter. A 4-bit image has 16 entries checked, and depths above
// 8 are never grey here.
bool Graulayout(const Bildrec* bild) {
    if (bild->Bildtiefe > 8 || bild->Bildtiefe < 1) return false;
    for (SInt32 i = 0; i < (SInt32(1) << bild->Bildtiefe); ++i) {
        const RGBColor& c = bild->Bildpalette[i];
        if ((c.red >> 8) != (c.green >> 8) || (c.green >> 8) != (c.blue >> 8)) return false;
    }
    return true;
}

// Shifts the items and changes the window's height by the same dy. With -202 the top 202 pixels of
// the layout end up above the window's edge; the items still exist, so item numbers stay valid.
void Allesverschieben(DialogRef d, SInt16 dy) {
    const SInt16 n = CountDITL(d);
    for (SInt16 i = 1; i <= n; ++i) {
        DialogItemType t = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, i, &t, &h, &r);
        MoveDialogItem(d, i, r.left, SInt16(r.top + dy));
    }
    WindowRef w = GetDialogWindow(d);
    Rect b{};
    GetWindowPortBounds(w, &b);
    SizeWindow(w, SInt16(b.right - b.left), SInt16(b.bottom - b.top + dy), true);
}

}  // namespace

void Doregeln(Bildrec* bild, SInt32 hr, SInt32 hg, SInt32 hb, SInt32 kr, SInt32 kg, SInt32 kb, SInt32 fr, SInt32 fg,
              SInt32 fb, SInt32 saettigung, SInt32 fortschrittsmodus) {
    if (!bild || !bild->Bildgworld) return;
    // The parameters are not in slot order: saturation comes last in the call but belongs in slot
    // 6, before the three further values.
    const SInt32 v[10] = {hr, hg, hb, kr, kg, kb, saettigung, fr, fg, fb};
    GWorldPtr gw = Arbeitspuffer(bild);
    const SInt16 tiefe = bild->Bildtiefe;
    // The undo level saves what the depth's routine changes: pixels for 32 and 16 bits and for
    // grey ramps, the palette alone for other indexed images. It has to be taken before Anwenden
    // runs.
    if (tiefe == 32 || tiefe == 16) {
        Bildretten(bild, kHelligkeitundotext, kUndoinhaltpixel, true);
        Str255 text;
        Stringholen(kHelligkeitfortschrittstext, text);
        Prozentdialogrec* anzeige = Infodialogzeichnen(2, text, Str255(), fortschrittsmodus);
        Prozentbalkenzeichnen(anzeige, false);
        Anwenden(bild, gw, v, anzeige);
        Infodialogloeschen(anzeige);
        if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    } else if (tiefe == 8 && Grauerampe(bild)) {
        Bildretten(bild, kGrauundotext, kUndoinhaltpixel, true);
        Anwenden(bild, gw, v, nullptr);
        if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    } else if (tiefe >= 1 && tiefe <= 8) {
        Bildretten(bild, kHelligkeitundotext, kUndoinhaltpalette, true);
        Anwenden(bild, gw, v, nullptr);
    }
    Bildgeaendert(bild, true, true, false, false);
}

void Helligkeitkontrast(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !P() || !G_dialogposptr) return;
    Parameterrec& p = *P();
    pv::effects::detail::Auswahlheben(bild);
    if (bild->Bildfenster) Copyscreentogworld(bild, 0, false, true);
    SInt32 werte[10];
    // The values live outside the loop because the details box closes the dialog and opens it
    // again at the other height, with the sliders where they were.
    std::copy(std::begin(kNeutral), std::end(kNeutral), werte);
    const bool grau = Graulayout(bild);
    const SInt32 verbunden = p.Editconnectsliders;
    // The grey layout has just one brightness and one contrast slider, so connecting is switched
    // off while it runs; the stored setting is put back at the end.
    if (grau) p.Editconnectsliders = 0;
    SInt32& position = G_dialogposptr->pos[kHelligkeitdialogposslot];
    SInt16 item = 0;
    GWorldPtr auswahlpuffer = nullptr, auswahlalpha = nullptr;
    bool auswahlkopie = false;
    do {
        DialogRef d = Modalzeichnennoshow(kHelligkeitdialogid, position);
        if (!d) break;
        // Done while the window is still hidden, so the shift is not seen.
        if (p.Editeffectshowdetails == 0) Allesverschieben(d, SInt16(-kDetailhoehe));
        ShowWindow(GetDialogWindow(d));
        Zustand z;
        z.bild = bild;
        z.grau = grau;
        z.rec.art = kReglerhelligkeit;
        z.rec.erweitert = grau ? 0 : 1;
        SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&z.rec));
        Useritemsreglervorbereiten(bild, d, &z.rec, kZoom);
        Controlflagsetzen(d, kLetztewerte, G_lastreglergueltig);
        Controlstatussetzen(d, kFenstervorschau, p.Editfullscreenpreview != 0);
        Controlflagsetzen(d, kFenstervorschau, bild->Screengworld != nullptr);
        Controlstatussetzen(d, kDetails, p.Editeffectshowdetails != 0);
        if (!grau) {
            Controlstatussetzen(d, kVerbinden, p.Editconnectsliders != 0);
            for (SInt16 i = 0; i < 10; ++i) {
                Str255 s;
                PVGetIndString(s, kReglerbeschriftungen, SInt16(3 + i));
                ItemTextSetzen(d, SInt16(28 + i), s);
            }
            for (int i = 0; i < 10; ++i) Reglermachen(d, z, i, kSlideritems[i], kMinimum[i], kMaximum[i], werte[i]);
        } else {
            Controlflagsetzen(d, kVerbinden, false);
            Str255 s;
            PVGetIndString(s, kReglerbeschriftungen, 1);
            ItemTextSetzen(d, 28, s);
            PVGetIndString(s, kReglerbeschriftungen, 2);
            ItemTextSetzen(d, 31, s);
            // Brightness and contrast keep their usual slots 0 and 3, so the same value array
            // serves both layouts.
            Reglermachen(d, z, 0, kSlideritems[0], -100, 100, werte[0]);
            Reglermachen(d, z, 3, kSlideritems[3], 0, 200, werte[3]);
        }
        Nachherneuzeichnen(d);
        g_zustand = &z;
        Melden(d, pv::effects::detail::Reglerereignis::kBereit);
        do {
            Modalwartenauftaste(d, item, Tastenfilter, true, true);
            if (item == kReglernavigatoritem) {
                Ausschnittverschieben(d, &z.rec);
            } else if (item == kVerbinden) {
                Checkbox(d, kVerbinden);
                p.Editconnectsliders = Controlstatusholen(d, kVerbinden) ? 1 : 0;
            } else if (item == kZuruecksetzen || (item == kLetztewerte && G_lastreglergueltig)) {
                // Sets only the sliders that exist, then redraws the preview once for all of them.
                for (int i = 0; i < 10; ++i) {
                    if (!z.rec.regler[i]) continue;
                    SetControl32BitValue(z.rec.regler[i], item == kZuruecksetzen ? kNeutral[i] : G_lastreglerarr[i]);
                    Werttext(d, z, i);
                }
                Nachherneuzeichnen(d);
            } else if (item == kFenstervorschau) {
                Checkbox(d, kFenstervorschau);
                p.Editfullscreenpreview = Controlstatusholen(d, kFenstervorschau) ? 1 : 0;
                Nachherneuzeichnen(d);
                if (bild->Bildfenster) Prvinvalfenster(bild->Bildfenster);
            } else if (item == kDetails) {
                Checkbox(d, kDetails);
                p.Editeffectshowdetails = Controlstatusholen(d, kDetails) ? 1 : 0;
            }
        } while (item != kOk && item != kAbbrechen && item != kDetails);
        g_zustand = nullptr;
        // The sliders are read while the dialog still exists. Their values become the last ones
        // after Cancel too, not just after OK.
        Reglerauslesen(&z.rec, werte);
        G_lastreglergueltig = true;
        for (int i = 0; i < 10; ++i) G_lastreglerarr[i] = SInt16(werte[i]);
        ModalLoeschen(d, position);
        Useritemsreglerfreigeben(&z.rec);
        // The selection pixels the preview borrowed are given back after the change.
        auswahlpuffer = z.rec.auswahlpuffer;
        auswahlalpha = z.rec.auswahlalpha;
        auswahlkopie = z.rec.auswahlkopie;
        if (item == kDetails && (auswahlpuffer || auswahlalpha))
            Pvreturnselectiondata(bild, auswahlpuffer, auswahlalpha, auswahlkopie, false);
    } while (item == kDetails);
    // If the dialog could not be opened, item is still 0 or kDetails, which counts as cancelled.
    const bool ok = item == kOk;
    Freescreengworlds(bild, !ok);
    if (ok) Bestaetigen(bild, werte);
    if (grau) p.Editconnectsliders = verbunden;
    if (auswahlpuffer || auswahlalpha) Pvreturnselectiondata(bild, auswahlpuffer, auswahlalpha, auswahlkopie, ok);
}

void Simplehelligkeitkontrast(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !P() || !G_dialogposptr) return;
    Parameterrec& p = *P();
    pv::effects::detail::Auswahlheben(bild);
    if (bild->Bildfenster) Copyscreentogworld(bild, 0, false, true);
    SInt32& position = G_dialogposptr->pos[kEinfachhelligkeitdialogposslot];
    DialogRef d = ModalZeichnen(kEinfachhelligkeitdialogid, position);
    if (!d) {
        Freescreengworlds(bild, false);
        return;
    }
    Zustand z;
    z.bild = bild;
    z.einfach = true;
    z.rec.art = kReglerhelligkeit;
    z.rec.bild = bild;
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&z.rec));
    // Here slots 0, 1 and 2 are brightness, contrast and saturation, unlike the slot order of the
    // full dialog; they are spread over the ten slots after OK.
    Reglermachen(d, z, 0, 3, -100, 100, 0);
    Reglermachen(d, z, 1, 5, 0, 200, 100);
    Reglermachen(d, z, 2, 8, 0, 200, 100);
    Controlstatussetzen(d, 13, p.Editfullscreenpreview != 0);
    g_zustand = &z;
    Melden(d, pv::effects::detail::Reglerereignis::kBereit);
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Tastenfilter, true, true);
        if (item == 7) {
            const SInt32 neutral[3] = {0, 100, 100};
            for (int i = 0; i < 3; ++i)
                if (z.rec.regler[i]) SetControl32BitValue(z.rec.regler[i], neutral[i]);
            Helligkeitfullscreenchange(d);
            // The value texts belonging to the sliders in items 3, 5 and 8.
            for (SInt16 t : {4, 6, 9}) ItemTextSetzen(d, t, Str255());
        } else if (item == 13) {
            Checkbox(d, 13);
            p.Editfullscreenpreview = Controlstatusholen(d, 13) ? 1 : 0;
            if (p.Editfullscreenpreview) Helligkeitfullscreenchange(d);
            else if (bild->Bildfenster) Prvinvalfenster(bild->Bildfenster);
        }
    } while (item != kOk && item != kAbbrechen);
    g_zustand = nullptr;
    // Read before ModalLoeschen, while the sliders still exist.
    const SInt32 b = Wert(z, 0), c = Wert(z, 1), s = Wert(z, 2);
    ModalLoeschen(d, position);
    const bool ok = item == kOk;
    Freescreengworlds(bild, !ok);
    if (ok) {
        // One brightness and one contrast serve all three channels: 20, 130 and 100 become 20, 20,
        // 20, 130, 130, 130, 100, 0, 0, 0.
        const SInt32 v[10] = {b, b, b, c, c, c, s, 0, 0, 0};
        Bestaetigen(bild, v);
    }
}

namespace pv::effects::detail {
// Keeps the observer set before and puts it back on destruction, so nested scopes must end in
// reverse order.
ScopedReglerbeobachter::ScopedReglerbeobachter(std::function<void(DialogRef, Reglerereignis)> beobachter)
    : vorher_(std::move(g_beobachter)) {
    g_beobachter = std::move(beobachter);
}
ScopedReglerbeobachter::~ScopedReglerbeobachter() { g_beobachter = std::move(vorher_); }
void Reglermelden(DialogRef dialog, Reglerereignis ereignis) { Melden(dialog, ereignis); }
}  // namespace pv::effects::detail
