// Stand-ins for routines of the image document windows that the drawing of
// an image window calls before their own parts exist (transparency data, the
// text box and text layers, the scroll bars and bottom bar, the tool panel's
// value labels) and for the image processing operations behind the tool
// panel's adjustments. Each is replaced by the real routine of the same name;
// every call is recorded in the shared stand-in log (windows/WindowStandIns.h).
#pragma once

#include "windows/BottomBar.h"
#include "windows/ScrollBars.h"

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/files/Files.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// The transparent colour: windows/SelectionMarquee.h.
#include "windows/SelectionMarquee.h"
// The text tool's box with its text (nothing drawn yet).
void Textboxausgeben(Bildrec* bild);
// The text layers over the image (the layer table is not built yet).
void Textlayersausgeben(Bildrec* bild);
// The scroll bars and the bottom bar: windows/ScrollBars.h, windows/BottomBar.h.
// The tool panel prints a slider's value again (nothing yet).
void Controlvalueausgeben(Bildrec* bild, ControlRef control);
// Enables or disables the tool panel's controls.
void Werkzeugleistencontrolsaktivieren(Bildrec* bild, bool aktiv);

// Image processing operations behind the tool panel (not available yet: each
// leaves the pixels as they are).
void Truecolorregeln(GWorldPtr gw, SInt32 hr, SInt32 hg, SInt32 hb, double kr, double kg, double kb, double saettigung);
void Truecolorlevelsregeln(GWorldPtr gw, SInt32 schwarz, SInt32 weiss, double gamma);
void Gammakorrigieren(double gamma, Bildrec* bild, GWorldPtr gw);
void Matrizenoperation24(Bildrec* bild, SInt32 matrix, SInt32 staerke, GWorldPtr gw, SInt32 durchgaenge, bool allozieren);

// Plots tool icon n (the application's colour icon 'cicn' n) centred in the
// rectangle; transform 1 (disabled) draws it through a light veil. A missing
// icon draws nothing.
void PrvPlotToolIcon(SInt16 n, Rect rect, SInt16 transform);

// Drawing services of the platform bridges the image window uses (the
// colour-matched drawing is bridges/PrvMatchedDrawing.h). The high-quality
// scaled path is not built yet: it draws by CopyBits without filtering (and
// records its call).
struct PrvLongRect;
void PrvDrawGWorldScaled(GWorldPtr gw, WindowRef window, Rect src, Rect dst, SInt16 mode, RgnHandle maske);
// Copies the source (image coordinates, moved by the buffer's bounds origin)
// into the window.
void PrvCopyGWorldToWindow(GWorldPtr gw, WindowRef window, const PrvLongRect& src, Rect dst, SInt16 mode,
                           RgnHandle maske);
