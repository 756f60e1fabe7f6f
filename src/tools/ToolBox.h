// The tool box of an image window: a floating palette of 67 x 559 pixels
// with 28 tool cells in two columns (tool code = row x 2 + column, each cell
// 33 pixels apart, its icon the 32 x 32 square at (1 + 33 x column,
// 1 + 33 x row)) and, below them, the pen-width strip, the pattern swatch,
// the foreground and background colour swatches with the exchange and
// default-colours icons, the transfer-mode strip and the selection-format
// strip. Clicks in it choose tools, open their options, and set the colours,
// the pattern, the pen width, the transfer mode and the selection format.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

namespace pv::tools {
// Tool codes (Bildrec::Werkzeugcode).
enum Werkzeug : SInt16 {
    kWerkzeugzeiger = 0,
    kWerkzeughand = 1,
    kWerkzeuglasso = 2,
    kWerkzeugrechteck = 3,
    kWerkzeugoval = 4,
    kWerkzeugzauberstab = 5,
    kWerkzeugpolygon = 6,
    kWerkzeugjpegrechteck = 7,
    kWerkzeugradierer = 8,
    kWerkzeugbleistift = 9,
    kWerkzeugpipette = 10,
    kWerkzeugfuellen = 11,
    kWerkzeuglinie = 12,
    kWerkzeugzoom = 13,
    kWerkzeugrechteckgefuellt = 14,
    kWerkzeugrechteckrahmen = 15,
    kWerkzeugrundgefuellt = 16,
    kWerkzeugrundrahmen = 17,
    kWerkzeugovalgefuellt = 18,
    kWerkzeugovalrahmen = 19,
    kWerkzeugtext = 20,
    kWerkzeugtransparenz = 21,
    kWerkzeugstempel = 22,
    kWerkzeugmessen = 23,
    kWerkzeugwischen = 24,
    kWerkzeugslice = 25,
    kWerkzeugroteaugen = 26,
    kWerkzeugweissabgleich = 27,
};
inline constexpr SInt16 kWerkzeuganzahl = 28;
}  // namespace pv::tools

// Size of the palette's content.
inline constexpr SInt16 kWerkzeugkistebreite = 67;
inline constexpr SInt16 kWerkzeugkistehoehe = 559;

// A mouse-down in the tool box at the local point (also the tool keys, with
// the top-left corner of the tool's cell).
void Klickinwerkzeugkiste(Bildrec* bild, Point where);
// Makes `werkzeug` (0 to 27) the current tool.
void Werkzeugwaehlen(Bildrec* bild, SInt16 werkzeug);
// Adds `delta` to the size setting of the current tool (the wheel with
// Shift).
void Changetoolsize(Bildrec* bild, SInt32 delta);
// Exchanges the foreground and background colours.
void Exchangevh(Bildrec* bild);

// Opens the tool box when it is closed, else closes it.
void Werkzeugkistetoggeln(Bildrec* bild);
// Draws the whole palette (into the tool box's port).
void Werkzeugkistemalen(Bildrec* bild);
// Draws one tool cell of the tool box window, highlighted or not.
void Werkzeugkisteiconmalen(WindowRef werkzeugfenster, SInt16 werkzeug, bool hervorgehoben);
// The parts below the cells (each into the tool box; nothing while it is
// closed).
void Werkzeugkistebreitemalen(Bildrec* bild);
void Werkzeugkistemustermalen(Bildrec* bild);
void Werkzeugkistefarbfeldermalen(Bildrec* bild);
void Werkzeugkistetransfermodusmalen(Bildrec* bild);
void Werkzeugkisteformatmalen(Bildrec* bild);
// The pop-ups of the three strips at the tool box point (h, v).
void Stiftbreiteaendern(Bildrec* bild, SInt32 h, SInt32 v);
void Transfermodusaendern(Bildrec* bild, SInt32 h, SInt32 v);
void Formataendern(SInt32 h, SInt32 v);
// The tool box's help tags: the tool's name with its shortcut letter (and
// a note on its options), or the name of the field under the mouse.
OSStatus Werkzeugkistehilfetext(WindowRef window, Point globalMouse, HMContentRequest request,
                                HMContentProvidedType* provided, HMHelpContentPtr content);

namespace pv::tools {
// The tool cell under a tool box point of the cell area (v up to 462), or
// -1 outside the 28 cells.
SInt16 Werkzeugzelle(Point where);
// The rectangle of a tool's cell icon.
Rect Werkzeugzellenrect(SInt16 werkzeug);
}  // namespace pv::tools
