// The slider adjustment engine: brightness, contrast, saturation and hue
// shifts, and levels, each for one kind of pixel data: 32-bit and 16-bit
// direct colour, 8-bit grey ramps, and the palette of indexed images. Each
// routine works in place on the buffer or palette it is given (the image,
// a selection's pixels, a preview's copy); none saves an undo level or
// redraws: the callers pick the routine by depth and do that.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// Brightness (per channel, added on the 8-bit scale), contrast (per channel,
// as factors around 127.5), saturation (factor) and hue shifts per channel
// (steps of 1/256 of a turn).
struct Farbregelwerte {
    SInt32 helligkeit[3]{};
    double kontrast[3]{1.0, 1.0, 1.0};
    double saettigung = 1.0;
    SInt32 weitere[3]{};
};
// 32-bit buffers; `zeigen` shows the watch and reports the percentage per row.
void Truecolorregeln(GWorldPtr gw, SInt32 hr, SInt32 hg, SInt32 hb, double kr, double kg, double kb, double saettigung,
                     SInt32 fr = 0, SInt32 fg = 0, SInt32 fb = 0, bool zeigen = false,
                     Prozentdialogrec* fortschritt = nullptr);
// 16-bit buffers (bit 15 is written 0). paramErr for another depth.
OSErr Hicolorregeln(GWorldPtr gw, const Farbregelwerte& werte, bool zeigen = false,
                    Prozentdialogrec* fortschritt = nullptr);
// The palette of an indexed image (1 to 8 bits), copied into its colour
// table; the caller then calls Farbpalettesetzen. paramErr for other depths.
OSErr Palettebearbeiten(Bildrec* bild, const Farbregelwerte& werte);
// An 8-bit buffer whose palette is a grey ramp (ascending or descending).
void Gray8palettebearbeiten(Bildrec* bild, GWorldPtr gw, SInt32 helligkeit, double kontrast);

// Levels: input black and white points, gamma, lowest and highest output.
struct Levelwerte {
    SInt32 schwarz = 0;
    SInt32 weiss = 255;
    double gamma = 1.0;
    SInt32 ausgabeunten = 0;
    SInt32 ausgabeoben = 255;
};
void Truecolorlevelsregeln(GWorldPtr gw, SInt32 schwarz, SInt32 weiss, double gamma, SInt32 ausgabeunten = 0,
                           SInt32 ausgabeoben = 255, bool zeigen = false, Prozentdialogrec* fortschritt = nullptr);
OSErr Highcolorlevelsregeln(GWorldPtr gw, const Levelwerte& werte, bool zeigen = false,
                            Prozentdialogrec* fortschritt = nullptr);
OSErr Palettelevelbearbeiten(Bildrec* bild, const Levelwerte& werte);
// An 8-bit grey-ramp buffer; the palette's first entry tells the ramp's direction.
void Gray8palettelevelbearbeiten(GWorldPtr gw, const Levelwerte& werte, const RGBColor* palette);

// Makes the image's palette (Bildpalette) the colour table of its buffers
// (the image's and the floating selection's) without remapping pixel values,
// and renews the fore and back colours from their indexes. Nothing above 8 bits.
OSErr Farbpalettesetzen(Bildrec* bild);
// The same.
void Updatefenstercontenttable(Bildrec* bild);

void Regler_init();

namespace pv::processing::detail {
// The engine's fixed-point HSV colour: hue, saturation and value 0..65535.
void Rgbnachhsv(SInt32 r, SInt32 g, SInt32 b, SInt32& h, SInt32& s, SInt32& v);
void Hsvnachrgb(SInt32 h, SInt32 s, SInt32 v, SInt32& r, SInt32& g, SInt32& b);
}  // namespace pv::processing::detail
