/*
 * Edits the palette of an image of up to 8 bits in a working copy that reaches the image only on
 * OK. The dialog's window carries a pointer to that record, through which the drawing routine and
 * the event filter find it. Colours move two ways: from the selected cell into three text fields
 * and their arrows, and from the fields back into the cell, each time through the current colour
 * model. The model lives in the global settings, so fields, labels and conversions must be
 * refreshed together when it changes.
 */
#include "effects/PaletteEditor.h"

#include <algorithm>
#include <cmath>

#include "bridges/ColorPicker.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/HslColour.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/PaletteFiles.h"
#include "processing/SliderAdjustment.h"
#include "records/Bildrec.h"

namespace {

enum : SInt16 {
    kPeOk = 1,
    kPeAbbrechen = 2,
    kPeRaster = 3,
    kPeModell = 4,
    kPeText1 = 7,
    kPePfeil1 = 8,
    kPeText2 = 10,
    kPePfeil2 = 11,
    kPeText3 = 13,
    kPePfeil3 = 14,
    kPeOeffnen = 15,
    kPeSichern = 16,
};
// The three tables run in step: index i gives the text field, arrow and label of the same colour
// component.
constexpr SInt16 kPeTexte[3] = {kPeText1, kPeText2, kPeText3};
constexpr SInt16 kPePfeile[3] = {kPePfeil1, kPePfeil2, kPePfeil3};
constexpr SInt16 kPeLabels[3] = {6, 9, 12};
constexpr SInt16 kPeFarbwahlprompt = 177;
// First of three label strings for each model. Models 1 and 2 share a set, as they show the same
// components in decimal and hexadecimal; model 3 uses 581 to 583.
constexpr SInt16 kPeLabelstrings[4] = {578, 578, 581, 584};
constexpr SInt16 kPeZellcursor = 182;
// Width of the grid in pixels, divisible by each of the cell sizes 96, 48 and 12.
constexpr SInt16 kPeRastergroesse = 192;

// The pointer leads to a local variable of Bildpalettebearbeiten, so it holds only while that
// dialog runs.
Paletteneditorrec* Record(DialogRef d) {
    return d ? reinterpret_cast<Paletteneditorrec*>(GetWRefCon(GetDialogWindow(d))) : nullptr;
}

// Missing settings or a stored value outside 1 to 4 give model 1, which keeps the index into the
// label table in range.
SInt32 Modell() {
    const SInt32 m = G_origingParameterPtr ? G_origingParameterPtr->Editcolortablemode : 1;
    return m >= 1 && m <= 4 ? m : 1;
}

// Depth 8 gives 256 cells; the clamp keeps the shift within 2 to 256.
SInt16 Zellenanzahl(SInt16 tiefe) { return SInt16(1 << std::clamp<SInt16>(tiefe, 1, 8)); }

// Each rectangle is one pixel larger than the cell step, so neighbours share their border line.
// With 12-pixel cells, index 17 is column 1, row 1: it starts 12 pixels in and 12 down and
// measures 13 by 13.
Rect Zellrechteck(SInt16 index, const Paletteneditorrec& rec) {
    const SInt16 n = pv::effects::Palettenzellenproreihe(rec.zellgroesse);
    const SInt16 links = SInt16(rec.raster.left + (index % n) * rec.zellgroesse);
    const SInt16 oben = SInt16(rec.raster.top + (index / n) * rec.zellgroesse);
    return Rect{oben, links, SInt16(oben + rec.zellgroesse + 1), SInt16(links + rec.zellgroesse + 1)};
}

// The selection frame (inset 1 inside the cell) in black, or in white to
// erase it.
void Auswahlrahmen(const Paletteneditorrec& rec, bool zeigen) {
    // The frame lies between the cell's border and its colour, which starts 2 pixels in, so
    // erasing it in white harms neither.
    Rect r = Zellrechteck(rec.gewaehlt, rec);
    InsetRect(&r, 1, 1);
    const RGBColor farbe = zeigen ? RGBColor{0, 0, 0} : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&farbe);
    FrameRect(&r);
    // Black is put back because the grid borders are drawn in whatever colour is current.
    const RGBColor schwarz{0, 0, 0};
    RGBForeColor(&schwarz);
}

void Labelssetzen(DialogRef d) {
    const SInt16 erster = kPeLabelstrings[Modell() - 1];
    for (int i = 0; i < 3; ++i) {
        Str255 text;
        Stringholen(SInt16(erster + i), text);
        ItemTextSetzen(d, kPeLabels[i], text);
    }
}

void Wertzeigen(DialogRef d, SInt16 item, SInt32 wert) {
    Str255 text;
    if (Modell() == 2) Numtohex2(wert, text);
    else text.assign(std::to_string(wert));
    ItemTextSetzen(d, item, text);
}

// Draws into the dialog's port, whatever port was current.
struct Dialogport {
    // The port found at construction comes back when the scope ends, including on an early return.
    GrafPtr alt = nullptr;
    explicit Dialogport(DialogRef d) {
        GetPort(&alt);
        SetPortDialogPort(d);
    }
    ~Dialogport() { SetPort(alt); }
};

}  // namespace

namespace pv::effects {

// A cell size of zero or less counts as 1, which avoids a division by zero. The sizes 96, 48 and
// 12 give 2, 4 and 16 cells per row.
SInt16 Palettenzellenproreihe(SInt16 zellgroesse) { return SInt16(kPeRastergroesse / std::max<SInt16>(zellgroesse, 1)); }

// Takes a point relative to the grid's corner. At depth 8, x 30 and y 40 are column 2 and row 3,
// so index 2 + 16 * 3 = 50.
SInt16 Palettenzelleanpunkt(SInt16 x, SInt16 y, SInt16 tiefe) {
    const SInt16 groesse = tiefe <= 2 ? 96 : tiefe == 4 ? 48 : 12;
    // Division rounds towards zero, so a point just left of or above the grid would otherwise fall
    // into the first column or row.
    if (x < 0 || y < 0) return -1;
    const SInt32 index = x / groesse + Palettenzellenproreihe(groesse) * (y / groesse);
    // The column needs its own test: x 192 at depth 8 is column 16, which would otherwise pass as
    // the first cell of the next row.
    return index < Zellenanzahl(tiefe) && x / groesse < Palettenzellenproreihe(groesse) ? SInt16(index) : -1;
}

// Gives three values of 0 to 255 for the fields. Only models 3 and 4 need converting; 1 and 2
// differ merely in how the number is written.
void Palettenmodellwerte(const RGBColor& farbe, SInt32 modell, SInt32 werte[3]) {
    const double r = farbe.red / 65535.0, g = farbe.green / 65535.0, b = farbe.blue / 65535.0;
    switch (modell) {
        case 3: {
            const pv::colour::Hsl c = pv::colour::NachHsl(r, g, b);
            const double hsl[3] = {c.h, c.s, c.l};
            // Scaled to 16 bits and then cut to the high byte, the same reduction the other models
            // use.
            for (int i = 0; i < 3; ++i) werte[i] = SInt32(std::lround(std::clamp(hsl[i], 0.0, 1.0) * 65535)) >> 8;
            return;
        }
        case 4:
            werte[0] = (65535 - farbe.red) >> 8;
            werte[1] = (65535 - farbe.green) >> 8;
            werte[2] = (65535 - farbe.blue) >> 8;
            return;
        default:
            werte[0] = farbe.red >> 8;
            werte[1] = farbe.green >> 8;
            werte[2] = farbe.blue >> 8;
            return;
    }
}

RGBColor Palettenmodellfarbe(const SInt32 werte[3], SInt32 modell) {
    auto komponente = [](double v) { return static_cast<unsigned short>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); };
    // Multiplying by 257 repeats the byte in both halves: 128 becomes 0x8080, whose high byte is
    // 128 again, and 255 becomes exactly 65535.
    const double a = std::clamp<SInt32>(werte[0], 0, 255) * 257 / 65535.0;
    const double b = std::clamp<SInt32>(werte[1], 0, 255) * 257 / 65535.0;
    const double c = std::clamp<SInt32>(werte[2], 0, 255) * 257 / 65535.0;
    switch (modell) {
        case 3: {
            double rgb[3];
            pv::colour::VonHsl(pv::colour::Hsl{a, b, c}, rgb);
            return RGBColor{komponente(rgb[0]), komponente(rgb[1]), komponente(rgb[2])};
        }
        // The fields hold complements here, so 0, 0, 0 is white.
        case 4: return RGBColor{komponente(1 - a), komponente(1 - b), komponente(1 - c)};
        default: return RGBColor{komponente(a), komponente(b), komponente(c)};
    }
}

SInt32 Palettentextwert(const Str255& text, SInt32 modell) {
    const SInt32 v = modell == 2 ? Hextonum(text) : Longintausstringholen(text);
    // Numbers beyond a byte are limited rather than refused: 300 counts as 255.
    return std::clamp<SInt32>(v, 0, 255);
}

}  // namespace pv::effects

void Palettenzellezeichnen(SInt16 index, const Paletteneditorrec& rec) {
    if (index < 0 || index >= Zellenanzahl(rec.tiefe)) return;
    Rect r = Zellrechteck(index, rec);
    // Inset by 2 to spare the border and the selection frame, so one cell can be redrawn alone.
    InsetRect(&r, 2, 2);
    RGBForeColorFillRect(&r, &rec.palette[index]);
    const RGBColor schwarz{0, 0, 0};
    RGBForeColor(&schwarz);
}

void Palettenrasterzeichnen(DialogRef dialog, DialogItemIndex) {
    const Paletteneditorrec* rec = Record(dialog);
    if (!rec) return;
    for (SInt16 i = 0; i < Zellenanzahl(rec->tiefe); ++i) {
        const Rect r = Zellrechteck(i, *rec);
        FrameRect(&r);
        Palettenzellezeichnen(i, *rec);
    }
    // Comes last, once the cells are drawn, and needs rec->gewaehlt to be a valid cell.
    Auswahlrahmen(*rec, true);
}

// Shows the selected cell without changing it. Arrows get the same values as the fields, so the
// next step starts from the number shown.
void Palettenfeldersetzen(DialogRef dialog, Paletteneditorrec& rec) {
    SInt32 werte[3];
    pv::effects::Palettenmodellwerte(rec.palette[rec.gewaehlt], Modell(), werte);
    for (int i = 0; i < 3; ++i) {
        Wertzeigen(dialog, kPeTexte[i], werte[i]);
        if (ControlRef c = DialogControlHandleHolen(dialog, kPePfeile[i])) SetControlValue(c, SInt16(werte[i]));
    }
}

// The way back from the fields to the cell. It rewrites all three components from 8-bit values, so
// in model 1 a red of 0x1234 shows as 18 and comes back as 0x1212, even if another field was
// edited.
void Palettenfelderlesen(DialogRef dialog, Paletteneditorrec& rec) {
    SInt32 werte[3];
    for (int i = 0; i < 3; ++i) {
        Str255 text;
        Itemtextholen(dialog, kPeTexte[i], text);
        werte[i] = pv::effects::Palettentextwert(text, Modell());
    }
    rec.palette[rec.gewaehlt] = pv::effects::Palettenmodellfarbe(werte, Modell());
    Dialogport port(dialog);
    Palettenzellezeichnen(rec.gewaehlt, rec);
}

Boolean Paletteneditorfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item) {
    Paletteneditorrec* rec = Record(dialog);
    if (!rec || !event) return Rahmenfilter(dialog, event, item);
    // The event gives screen coordinates, while the grid and arrows are in the dialog's own, so
    // the point is converted with its port set.
    Point p = event->where;
    {
        Dialogport port(dialog);
        GlobalToLocal(&p);
    }
    // The cursor names the cell under it.
    const SInt16 zelle = PtInRect(p, &rec->raster)
                             ? pv::effects::Palettenzelleanpunkt(SInt16(p.h - rec->raster.left),
                                                                 SInt16(p.v - rec->raster.top), rec->tiefe)
                             : -1;
    // Cursor numbers follow the cells: cell 5 asks for 182 + 5 = 187. A cursor that is not found
    // falls back to the arrow.
    CursHandle zeiger = zelle >= 0 ? GetCursor(SInt16(kPeZellcursor + zelle)) : nullptr;
    if (zeiger) SetCursor(*zeiger);
    else InitCursor();

    if (event->what == keyDown && (event->modifiers & cmdKey)) {
        const char taste = char(event->message & charCodeMask);
        if (taste == 'c' || taste == 'C') {
            // The copied colour stays in the record, not on the clipboard, so it lasts as long as
            // this dialog.
            rec->kopie = rec->palette[rec->gewaehlt];
            rec->kopiert = true;
            *item = 0;
            return true;
        }
        if (taste == 'v' || taste == 'V') {
            // Without a copied colour nothing changes, but the key is still used up; item 0
            // matches no case in the dialog loop.
            if (rec->kopiert) {
                rec->palette[rec->gewaehlt] = rec->kopie;
                Dialogport port(dialog);
                Palettenzellezeichnen(rec->gewaehlt, *rec);
                Palettenfeldersetzen(dialog, *rec);
            }
            *item = 0;
            return true;
        }
    }
    if (event->what == mouseDown) {
        for (int i = 0; i < 3; ++i) {
            ControlRef c = DialogControlHandleHolen(dialog, kPePfeile[i]);
            if (!c) continue;
            const ControlPartCode teil = TestControl(c, p);
            if (teil != kControlUpButtonPart && teil != kControlDownButtonPart) continue;
            const SInt16 wert = GetControlValue(c);
            // The filter moves the value itself, one step per click within 0 to 255, and reports
            // the arrow as hit. The dialog loop then copies the new value into the text field.
            SetControlValue(c, SInt16(std::clamp(wert + (teil == kControlUpButtonPart ? 1 : -1), 0, 255)));
            *item = kPePfeile[i];
            return true;
        }
    }
    return Rahmenfilter(dialog, event, item);
}

void Bildpalettebearbeiten(Bildrec* bild) {
    if (!bild || bild->Bildtiefe < 1 || bild->Bildtiefe > 8 || !G_dialogposptr || !G_origingParameterPtr) return;
    Paletteneditorrec rec;
    // Work goes on in this copy, so Cancel has nothing to undo in the image.
    std::copy(bild->Bildpalette, bild->Bildpalette + 256, rec.palette);
    rec.tiefe = SInt16(bild->Bildtiefe);
    // Must match the sizes in Palettenzelleanpunkt, or clicks would land in other cells than the
    // ones drawn.
    rec.zellgroesse = rec.tiefe <= 2 ? 96 : rec.tiefe == 4 ? 48 : 12;
    SInt32& position = G_dialogposptr->pos[kPaletteneditordialogposslot];
    DialogRef d = Modalzeichnennoshow(kPaletteneditordialogid, position);
    if (!d) return;
    rec.raster = Itemrechteck(d, kPeRaster);
    // Set before the drawing routine is installed and the window shown, since without the record
    // the grid is not drawn.
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&rec));
    UserItemUPP raster = Useritemsetzen(d, kPeRaster, Palettenrasterzeichnen);
    // Writes the checked model back, so the popup and the settings agree from the start.
    G_origingParameterPtr->Editcolortablemode = Modell();
    Popcontrolwertsetzen(d, kPeModell, SInt16(Modell()));
    Palettenfeldersetzen(d, rec);
    Labelssetzen(d);
    Itemtextselektieren(d, kPeText1);
    ShowWindow(GetDialogWindow(d));

    SInt16 item = 0;
    do {
        // Command-C and Command-V copy colours between cells, not text.
        Modalwartenauftaste(d, item, Paletteneditorfilter, true, false);
        switch (item) {
            case kPeRaster: {
                Point p{};
                {
                    Dialogport port(d);
                    GetMouse(&p);
                }
                const SInt16 zelle = pv::effects::Palettenzelleanpunkt(SInt16(p.h - rec.raster.left),
                                                                       SInt16(p.v - rec.raster.top), rec.tiefe);
                if (zelle < 0) break;
                // The first click on a cell selects it; a click on the cell already selected opens
                // the colour picker.
                if (zelle != rec.gewaehlt) {
                    Dialogport port(d);
                    // The frame is placed by rec.gewaehlt, so the old one has to be erased before
                    // the index changes.
                    Auswahlrahmen(rec, false);
                    rec.gewaehlt = zelle;
                    Auswahlrahmen(rec, true);
                    Palettenfeldersetzen(d, rec);
                } else {
                    Str255 prompt;
                    Stringholen(kPeFarbwahlprompt, prompt);
                    RGBColor neu = rec.palette[zelle];
                    // The picker works on neu; if it is cancelled the cell keeps its colour.
                    if (GetColor(Point{0, 0}, prompt, &rec.palette[zelle], &neu)) {
                        rec.palette[zelle] = neu;
                        Dialogport port(d);
                        Palettenzellezeichnen(zelle, rec);
                        Palettenfeldersetzen(d, rec);
                    }
                }
                break;
            }
            case kPeModell:
                // Only the way of showing changes; the cell's colour is not touched. The setting
                // is changed at once and stays so after Cancel.
                G_origingParameterPtr->Editcolortablemode = std::clamp<SInt32>(Popupcontrolwertholen(d, kPeModell), 1, 4);
                Palettenfeldersetzen(d, rec);
                Labelssetzen(d);
                break;
            case kPeText1:
            case kPeText2:
            case kPeText3: {
                const int i = item == kPeText1 ? 0 : item == kPeText2 ? 1 : 2;
                Str255 text;
                Itemtextholen(d, item, text);
                // The arrow follows the typed number, so its next step counts from there. The
                // field itself is left as typed.
                if (ControlRef c = DialogControlHandleHolen(d, kPePfeile[i]))
                    SetControlValue(c, SInt16(pv::effects::Palettentextwert(text, Modell())));
                Palettenfelderlesen(d, rec);
                break;
            }
            case kPePfeil1:
            case kPePfeil2:
            case kPePfeil3: {
                const int i = item == kPePfeil1 ? 0 : item == kPePfeil2 ? 1 : 2;
                ControlRef c = DialogControlHandleHolen(d, item);
                // The field must be updated first, because the cell is then rebuilt from the text
                // fields, not from the arrows.
                Wertzeigen(d, kPeTexte[i], c ? GetControlValue(c) : 0);
                Itemtextselektieren(d, kPeTexte[i]);
                Palettenfelderlesen(d, rec);
                break;
            }
            case kPeOeffnen: {
                // The file's colours come into the editor only; the image
                // keeps its palette until OK.
                RGBColor gelesen[256];
                // Starts from the current colours, so entries the call does not write keep them.
                std::copy(rec.palette, rec.palette + 256, gelesen);
                SInt32 anzahl = 0;
                if (Paletteoeffnen(gelesen, 256, 0, anzahl) && anzahl > 0) {
                    std::copy(gelesen, gelesen + 256, rec.palette);
                    Palettenfeldersetzen(d, rec);
                    Labelssetzen(d);
                    Invalfenster(GetDialogWindow(d));
                }
                break;
            }
            // Saves the working copy, including changes not yet confirmed with OK.
            case kPeSichern: Palettesichern(FSSpec{}, rec.palette, 256, 0); break;
            default: break;
        }
    } while (item != kPeOk && item != kPeAbbrechen);
    ModalLoeschen(d, position);
    // The drawing callback is released only after the dialog that uses it has been taken down.
    Useritemfreigeben(raster);
    if (item != kPeOk) return;
    std::copy(rec.palette, rec.palette + 256, bild->Bildpalette);
    // Follows the copy above because it works from the image record, which must already hold the
    // new palette.
    Farbpalettesetzen(bild);
    pv::services::Bildgeaendert(bild, true, true, false, false);
    Invalfenster(bild->Bildfenster);
    Invalfenster(bild->Werkzeugfenster);
    Invalfenster(bild->Farbenfenster);
    Invalfenster(bild->Detailfenster);
}
