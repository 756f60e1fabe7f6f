// The palette editor of indexed images (1, 2, 4 and 8 bits): the palette as a
// grid of colour cells; the chosen cell's colour edited as red, green and
// blue (decimal or hexadecimal), as hue, saturation and lightness or as
// cyan, magenta and yellow, with arrows, the colour picker, copy and paste
// between cells; palette files opened and saved. All changes go to a copy;
// OK installs it in the image.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"

struct Bildrec;

inline constexpr SInt16 kPaletteneditordialogid = 426;
inline constexpr SInt16 kPaletteneditordialogposslot = 158;

// The editor's record, the reference value of its dialog window.
struct Paletteneditorrec {
    SInt16 gewaehlt = 0;       // the selected cell
    bool kopiert = false;      // a colour was copied
    RGBColor kopie{};          // the copied colour
    RGBColor palette[256]{};   // the working copy
    SInt16 tiefe = 8;
    SInt16 zellgroesse = 12;   // 96 at 1 and 2 bits, 48 at 4, 12 at 8
    Rect raster{};             // the grid item's rectangle
};

void Bildpalettebearbeiten(Bildrec* bild);

// Draw procedure of the grid: every cell and the selection frame.
void Palettenrasterzeichnen(DialogRef dialog, DialogItemIndex item);
// Repaints one cell's colour.
void Palettenzellezeichnen(SInt16 index, const Paletteneditorrec& rec);
// Shows the selected cell's colour in the current colour model.
void Palettenfeldersetzen(DialogRef dialog, Paletteneditorrec& rec);
// Takes the three texts into the selected cell's colour and repaints it.
void Palettenfelderlesen(DialogRef dialog, Paletteneditorrec& rec);
// The dialog's event filter: the cell cursor, Command-C and Command-V, the
// arrow controls.
Boolean Paletteneditorfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item);

namespace pv::effects {
// Cells per row of the grid: 192 div the cell size.
SInt16 Palettenzellenproreihe(SInt16 zellgroesse);
// The cell at a point relative to the grid's corner; -1 outside the cells
// of the depth.
SInt16 Palettenzelleanpunkt(SInt16 x, SInt16 y, SInt16 tiefe);
// The three shown values (0 to 255) of a colour in model 1 to 4, and back.
void Palettenmodellwerte(const RGBColor& farbe, SInt32 modell, SInt32 werte[3]);
RGBColor Palettenmodellfarbe(const SInt32 werte[3], SInt32 modell);
// A typed value: hexadecimal in model 2 (other characters skipped), else
// decimal; clamped to 0 to 255.
SInt32 Palettentextwert(const Str255& text, SInt32 modell);
}  // namespace pv::effects
