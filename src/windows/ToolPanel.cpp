/*
 * Builds, draws and removes an image window's tool panel. Bildtooleinaus looks at
 * Werkzeugleistenhoehe: above 0 it calls Bildhidetools, else Bildshowtools, which sets that
 * height, sizes the window and fills Werkzeugleistencontrols. From then on a moved slider reaches
 * Werkzeugleistenregleraktion, which writes Korrekturwerte in the image record, prints the value
 * and copies all seven values to the settings. Werkzeugleistezeichnen paints the strip from the
 * same control array and stores the rectangles of the label squares and icons in the record. The
 * horizontal positions derive from Werkzeugleistenspalte, so making and drawing must get the same
 * column width from it.
 */
#include "windows/ToolPanel.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "bridges/PrvAppIcons.h"
#include "bridges/PrvControls.h"
#include "fileio/BackgroundLoading.h"
#include "foundation/Alerts.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "foundation/WindowLookup.h"
#include "foundation/UpperCalls.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Icons.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/ImageDrawing.h"
#include "windows/Screens.h"
#include "windows/WindowFrame.h"

namespace {

using namespace pv::windows;

constexpr SInt16 kEbenenmeldung = 280;  // the image has layers
constexpr SInt16 kLabeltitel = 1205;
constexpr SInt16 kVorherigesicon = 8, kNaechstesicon = 14;
constexpr SInt32 kSchmalespalte = 153, kBreitespalte = 203;  // column widths
constexpr SInt32 kTrashrechts = 518;  // the Trash button's right: 4 x col + this
// Also the right edge in the Trash button's rectangle below, so moving the button moves the
// panel's needed width with it.
constexpr SInt32 kRechterrand = 10;   // room right of it, as left of the first slider

Parameterrec& P() { return *G_origingParameterPtr; }

SInt32 Ref(ControlRef c) { return SInt32(reinterpret_cast<std::intptr_t>(GetControlReference(c))); }

// The seven values go to the settings, kept for the next window.
void Wertemerken(const Bildrec* bild) {
    if (!G_origingParameterPtr) return;
    Parameterrec& p = P();
    const SInt32* k = bild->Korrekturwerte;
    p.Operatorval1 = k[0];
    p.Operatorval2 = k[1];
    p.Operatorval3 = k[2];
    p.Operatorval4 = k[3];
    p.Operatorval5 = k[4];
    p.Operatorval6 = k[5];
    p.Operatorcurval7 = k[6];
}

Rect Portrect(const Bildrec* bild) {
    Rect r{};
    Prvgetwindowrect(bild->Bildfenster, &r);
    return r;
}

// Takes left, top, right, bottom, while Rect stores top, left, bottom, right.
Rect R(SInt32 l, SInt32 t, SInt32 r, SInt32 b) { return Rect{short(t), short(l), short(b), short(r)}; }

// A row's place in kRegler is also its index in Korrekturwerte and Werkzeugleistencontrols, and
// its control reference less 1000. Reordering the rows therefore means changing Wertemerken and
// Reglertext too.
struct Reglerzeile {
    SInt32 minimum, maximum, spalte, y;  // spalte: offset in columns (x = spalte * (col + 7) + 10)
    SInt16 titel;
};
// Brightness, sharpness, contrast, midtone, saturation, rotation, gamma.
constexpr Reglerzeile kRegler[kKorrekturwerteanzahl] = {
    {0, 200, 0, 30, 1066}, {0, 100, 0, 70, 1067}, {0, 200, 1, 30, 1068}, {0, 200, 1, 70, 1069},
    {0, 200, 2, 30, 1074}, {0, 200, 2, 70, 1070}, {10, 200, 3, 30, 1130},
};

// With column width 153, offset 2 gives 2 * 160 + 10 = 330; with 203 it gives 430.
SInt32 Reglerx(SInt32 spalte, SInt32 col) { return spalte * (col + 7) + 10; }

// The reference does not follow from the index: Options has place 9 and reference 1104, Neutral
// place 11 and reference 1102.
struct Knopfzeile {
    SInt32 index;  // place in Werkzeugleistencontrols
    SInt16 titel;
    SInt32 ref;
    bool checkbox;
};
// In the order they are made, after the sliders.
constexpr Knopfzeile kKnoepfe[] = {
    {kPanelApply, 1131, 1100, false},   {kPanelPreview, 1063, 1101, true},  {kPanelOptions, 1071, 1104, false},
    {kPanelRecall, 1095, 1105, false},  {kPanelNeutral, 1064, 1102, false}, {kPanelSaveNext, 1065, 1103, false},
    {kPanelTrash, 1206, 1106, false},
};

// Apply sits under the gamma slider and shares its right edge, 4 * col + 31; at col 153 it runs
// from 540 to 643. The other buttons start 7 pixels further right or more. An index without a case
// of its own gets the Trash rectangle.
Rect Knopfrect(SInt32 index, SInt32 col) {
    const SInt32 c4 = 4 * col;
    switch (index) {
        case kPanelApply: return R(3 * col + 81, 70, 4 * col + 31, 90);
        case kPanelPreview: return R(c4 + 38, 15, c4 + 138, 35);
        case kPanelOptions: return R(c4 + 38, 40, c4 + 138, 60);
        case kPanelRecall: return R(c4 + 148, 40, c4 + 328, 60);
        case kPanelNeutral: return R(c4 + 38, 70, c4 + 138, 90);
        case kPanelSaveNext: return R(c4 + 148, 70, c4 + 328, 90);
        default: return R(c4 + 338, 70, c4 + kTrashrechts, 90);
    }
}

void ToolPanelTitel(SInt16 n, Str255& s) { Stringholen(n, s); }

}  // namespace

namespace pv::windows {

SInt32 Werkzeugleistenspalte() {
    Rect r{};
    Screenbitsholen(r);
    if (r.right - r.left < 1025) return kSchmalespalte;
    // The Trash button and the label squares above it end the rows; a
    // button beyond the widest window is out of the user's reach.
    const SInt32 passend = (Hauptbildschirmfensterbreite() - kTrashrechts - kRechterrand) / 4;
    // A window width of 1280 gives (1280 - 528) / 4 = 188. From 1340 up the result stays 203, and
    // at 1140 or less it stays 153, even if the rows then do not fit.
    return std::clamp<SInt32>(passend, kSchmalespalte, kBreitespalte);
}

SInt32 Werkzeugleistenbreite() { return 4 * Werkzeugleistenspalte() + kTrashrechts + kRechterrand; }

Rect Werkzeugleistenicon(SInt32 i) {
    // Multiplying before dividing keeps the integer result exact where it can be: column width 188
    // moves the icons by 35 * 21 / 5 = 147, while 21 / 5 taken first would give 140.
    const SInt32 x = (i == 0 ? 785 : 855) + (Werkzeugleistenspalte() - kSchmalespalte) * 21 / 5;
    return R(x, 5, x + 32, 37);
}

// Most sliders have their neutral point at 100, so 130 prints as +30 and 70 as -30. Sharpness
// (1001) starts at 0 and prints unshifted. Rotation (1005) counts tenths of a degree from 100, so
// 125 means +2.5; gamma (1006) counts hundredths, so 150 means 1.5.
std::string Reglertext(SInt32 ref, SInt32 v) {
    Str255 s;
    switch (ref) {
        case 1001: return (v > 0 ? "+" : "") + std::to_string(v);
        case 1005: {
            Extendedinstring((v - 100) / 10.0, 1, s, true);
            return (v > 100 ? "+" : "") + s.str() + "\xA1";  // the degree sign
        }
        case 1006:
            Extendedinstring(v / 100.0, 2, s, true);
            return s.str();
        default: return (v > 100 ? "+" : "") + std::to_string(v - 100);
    }
}

}  // namespace pv::windows

void Werkzeugleistenregleraktion(ControlRef control, ControlPartCode) {
    Bildrec* bild = nullptr;
    if (!control || !Bildfenstersuchen(bild, GetControlOwner(control)) || !bild) return;
    const SInt32 index = Ref(control) - 1000;
    if (index < 0 || index >= kKorrekturwerteanzahl) return;
    const SInt32 wert = GetControl32BitValue(control);
    // Live tracking can call this repeatedly with the same value, so printing and redrawing wait
    // for a real change. The new value is stored first because the redraw works from the record.
    if (wert != bild->Korrekturwerte[index]) {
        bild->Korrekturwerte[index] = wert;
        Controlvalueausgeben(bild, control);
        if (G_origingParameterPtr && P().Editfullscreenpreview) {
            Fensterinhaltzeichnen(bild, false);
            // The action runs inside the slider's mouse tracking; flushing brings the redrawn
            // image to the screen during the drag.
            PrvFlushWindow(bild->Bildfenster);
        }
    }
    Wertemerken(bild);
}

void Controlvalueausgeben(Bildrec* bild, ControlRef control) {
    if (!bild || !control || !bild->Bildfenster) return;
    const SInt32 ref = Ref(control);
    if (ref < 1000 || ref >= 1000 + kKorrekturwerteanzahl) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    Prvsetportvonwindow(bild->Bildfenster);
    Rect c{};
    GetControlBounds(control, &c);
    // For a slider at y 30 the box spans 10 to 30 and the baseline is 27, level with the slider's
    // title. Erasing it first removes the remains of a longer old value.
    const Rect box{short(c.top - 20), short(c.right - 50), c.top, c.right};
    if (!G_origingParameterPtr || !P().Texturiertefenster) pv::services::Browserhintergrundundtextfarbesetzen();
    ForeColor(blackColor);
    BackColor(whiteColor);
    EraseRect(&box);
    // The font must be set before StringWidth below, which measures with the port's current font
    // and so decides where the right-aligned text starts.
    TextFont(systemFont);
    TextSize(12);
    TextFace(normal);
    const Str255 text(pv::windows::Reglertext(ref, GetControl32BitValue(control)));
    MoveTo(short(box.right - StringWidth(text)), short(box.bottom - 3));
    DrawString(text);
    SetPort(alt);
}

void Bildshowtools(Bildrec* bild) {
    if (!bild || !bild->Bildfenster || !G_origingParameterPtr) return;
    if (bild->Layeranzahl > 0) {
        ALRTOK(kEbenenmeldung, Str255(), Str255(), 0);
        return;
    }
    // The first slider's slot serves as the mark of a shown panel; Bildhidetools clears it.
    if (bild->Werkzeugleistencontrols[0]) return;  // shown already
    Parameterrec& p = P();
    bild->Screenneuberechnen = true;
    p.Editshowpicturetools = 1;
    // Set before the window is sized, so that the sizing routines find the panel's height in the
    // record.
    bild->Werkzeugleistenhoehe = kWerkzeugleistenhoehe;
    const Rect w = Portrect(bild);
    if (p.Operatorautoresize) Fenstermax(bild, w.right - w.left, w.bottom - w.top, true);
    else Bildgroessesetzen(bild, w.right - w.left, w.bottom - w.top, true, 0, true);

    const SInt32 col = pv::windows::Werkzeugleistenspalte();
    bild->Korrekturaktionupp = reinterpret_cast<ProcPtr>(NewControlActionUPP(Werkzeugleistenregleraktion));
    // Gamma is the one slider with a minimum above 0, so its stored value is checked against the
    // range before the control is made from it.
    Bereichstest(bild->Korrekturwerte[6], 10, 200);
    // Live feedback makes the slider call its action while the thumb is being dragged, not just on
    // release.
    constexpr SInt16 kSchieber =
        SInt16(kControlSliderProc) + SInt16(kControlSliderLiveFeedback) + SInt16(kControlSliderNonDirectional);
    for (SInt32 i = 0; i < kKorrekturwerteanzahl; ++i) {
        const Reglerzeile& z = kRegler[i];
        const SInt32 x = Reglerx(z.spalte, col);
        // Slider rectangles in neighbouring columns stay 4 pixels apart: at col 153 the first ends
        // at 163 and the next starts at 167.
        const Rect r = R(x - 3, z.y, x + col, z.y + 25);
        ControlRef c = NewControl(bild->Bildfenster, &r, Str255(), true, SInt16(bild->Korrekturwerte[i]),
                                  SInt16(z.minimum), SInt16(z.maximum), kSchieber, SRefCon(std::intptr_t(1000 + i)));
        if (c) SetControlAction(c, reinterpret_cast<ControlActionUPP>(bild->Korrekturaktionupp));
        bild->Werkzeugleistencontrols[i] = c;
    }
    GrafPtr alt = nullptr;
    GetPort(&alt);
    // TextFont, TextSize and StringWidth below act on the current port, so it must be this
    // window's.
    Prvsetportvonwindow(bild->Bildfenster);
    for (const Knopfzeile& k : kKnoepfe) {
        Str255 titel;
        ToolPanelTitel(k.titel, titel);
        const Rect r = Knopfrect(k.index, col);
        ControlRef c = NewControl(bild->Bildfenster, &r, titel, true, SInt16(k.checkbox ? (p.Editfullscreenpreview != 0) : 0),
                                  0, 1, k.checkbox ? kControlCheckBoxProc : kControlPushButtonProc,
                                  SRefCon(std::intptr_t(k.ref)));
        if (c && k.checkbox) {
            TextFont(systemFont);
            TextSize(12);
            // A check box title wider than 60 pixels at 12 points is set in 9 points. The flags
            // name the size alone, so the record's other fields may stay unset.
            if (StringWidth(titel) > 60) {
                ControlFontStyleRec stil;
                stil.flags = kControlUseSizeMask;
                stil.size = 9;
                SetControlFontStyle(c, &stil);
            }
        }
        bild->Werkzeugleistencontrols[k.index] = c;
    }
    SetPort(alt);
    if (!bild->Bildloadtask) {
        Initbildloadtask(bild->Bildloadtask);
        pv::services::Fetchnextimage(bild);
    }
    Prvinvalfenster(bild->Bildfenster);
}

void Bildhidetools(Bildrec* bild) {
    if (!bild || !G_origingParameterPtr) return;
    Parameterrec& p = P();
    p.Editshowpicturetools = 0;
    bild->Werkzeugleistenhoehe = 0;
    Rect w{};
    if (bild->Bildfenster) w = Portrect(bild);
    SInt32 hoehe = w.bottom - w.top;
    // With autoresize a window 700 high shrinks to 600; without it the height stays and the image
    // area gains the 100 pixels.
    if (p.Operatorautoresize) hoehe -= kWerkzeugleistenhoehe;
    Wertemerken(bild);
    // The sliders go before the action UPP they call is disposed of. Clearing the slots lets
    // Bildshowtools make the panel again.
    for (ControlRef& c : bild->Werkzeugleistencontrols) {
        if (c) DisposeControl(c);
        c = nullptr;
    }
    if (bild->Korrekturaktionupp)
        DisposeControlActionUPP(reinterpret_cast<ControlActionUPP>(bild->Korrekturaktionupp));
    bild->Korrekturaktionupp = nullptr;
    Freescreengworlds(bild, false);
    if (bild->Bildfenster) {
        Bildgroessesetzen(bild, w.right - w.left, hoehe, true, 0, true);
        Prvinvalfenster(bild->Bildfenster);
    }
}

void Bildtooleinaus(Bildrec* bild) {
    if (!bild) return;
    if (bild->Werkzeugleistenhoehe > 0) Bildhidetools(bild);
    else Bildshowtools(bild);
}

void Werkzeugleistezeichnen(Bildrec* bild) {
    if (!bild || !bild->Bildfenster || bild->Werkzeugleistenhoehe <= 0) return;
    const SInt32 col = pv::windows::Werkzeugleistenspalte();
    GrafPtr alt = nullptr;
    GetPort(&alt);
    Prvsetportvonwindow(bild->Bildfenster);
    const Rect port = Portrect(bild);
    // The image's drawing may have left the clip on the image area.
    ClipRect(&port);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    const Rect streifen{port.top, port.left, short(kWerkzeugleistenhoehe), port.right};
    EraseRect(&streifen);

    // The first slider stands for the whole panel: if it is hidden, the other controls are shown
    // again too, except Trash, whose visibility is left as it is.
    ControlRef* c = bild->Werkzeugleistencontrols;
    if (c[0] && !IsControlVisible(c[0]))
        for (SInt32 i = 0; i < kWerkzeugleistencontrolanzahl; ++i)
            if (c[i] && i != kPanelTrash) ShowControl(c[i]);
    for (SInt32 i = 0; i < kKorrekturwerteanzahl; ++i)
        if (c[i]) {
            Draw1Control(c[i]);
            Controlvalueausgeben(bild, c[i]);
        }
    Prvsetportvonwindow(bild->Bildfenster);
    for (SInt32 i : {kPanelApply, kPanelPreview, kPanelNeutral, kPanelOptions, kPanelRecall, kPanelSaveNext, kPanelTrash})
        if (c[i]) Draw1Control(c[i]);

    ForeColor(blackColor);
    BackColor(whiteColor);
    TextFont(systemFont);
    TextSize(12);
    TextFace(normal);
    // Titles start at the slider's x with their baseline 3 pixels above it, leaving the slider's
    // right end to the printed value.
    for (const Reglerzeile& z : kRegler) {
        Str255 s;
        ToolPanelTitel(z.titel, s);
        MoveTo(short(Reglerx(z.spalte, col)), short(z.y - 3));
        DrawString(s);
    }

    if (bild->Dateivorhanden || Bildspecvalid(bild)) {
        const SInt32 b = Knopfrect(kPanelTrash, col).left;
        Str255 s;
        ToolPanelTitel(kLabeltitel, s);
        MoveTo(short(b), 27);
        DrawString(s);
        // Eight squares of 16 pixels, 22 apart, span 170 pixels from the Trash button's left edge
        // and so stay within its width of 180.
        for (SInt16 i = 0; i < 8; ++i) {
            Rect q = R(b + 22 * i, 35, b + 22 * i + 16, 51);
            // Stored before InsetRect enlarges q for the selection frame, so the record keeps the
            // plain square.
            bild->Labelrechtecke[i] = q;
            // Square 0 stands for no label and is drawn as a grey outline; squares 1 to 7 ask for
            // the labels of menu items 3 to 9.
            const SInt16 label = i == 0 ? 0 : PrvLabelFromMenuItem(SInt16(i + 2));
            if (i == 0) {
                // Multiplying by 257 widens an 8-bit level to QuickDraw's 16 bits, so 255 would
                // become 65535.
                RGBColor grau{UInt16(70 * 257), UInt16(70 * 257), UInt16(70 * 257)};
                RGBForeColor(&grau);
                FrameRect(&q);
            } else {
                RGBColor farbe{};
                Str255 name;
                PrvGetLabelColor(label, &farbe, name);
                RGBForeColor(&farbe);
                PaintRect(&q);
            }
            ForeColor(blackColor);
            if (label == bild->Labelwert) {
                InsetRect(&q, -3, -3);
                PenSize(2, 2);
                FrameRect(&q);
                PenNormal();
            }
        }
    }
    for (SInt32 i = 0; i < 2; ++i) {
        const Rect r = pv::windows::Werkzeugleistenicon(i);
        bild->Iconrechtecke[i] = r;
        PrvPlotIcon(i == 0 ? kVorherigesicon : kNaechstesicon, r, kTransformNone);
    }
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    SetPort(alt);
}

void Werkzeugleistencontrolsaktivieren(Bildrec* bild, bool aktiv) {
    if (!bild) return;
    // Empty slots are skipped, so the call does nothing while the panel is hidden.
    for (ControlRef c : bild->Werkzeugleistencontrols) {
        if (!c) continue;
        if (aktiv) ActivateControl(c);
        else DeactivateControl(c);
    }
}
