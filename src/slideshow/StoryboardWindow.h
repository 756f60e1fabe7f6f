// Storyboard windows and their grid: ten columns of file cells, one row after
// the other; making and closing the windows, storing cells, the geometry,
// drawing, scrolling and resizing.
//
// The grid never has more rows than 16-bit alias resource ids can name in a
// storyboard file (id 1000 + 10 x row + column, at most 32,767): rows 0 to
// 3,175. A cell beyond that is refused like one outside the ten columns.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/quickdraw/QuickDraw.h"

struct Storyboardrec;

constexpr SInt32 kStoryboardspalten = 10;
constexpr SInt32 kStoryboardaliasbasis = 1000;
constexpr SInt32 kStoryboardzeilen = (32767 - kStoryboardaliasbasis - (kStoryboardspalten - 1)) / kStoryboardspalten + 1;
constexpr Size kStoryboardzellgroesse = 86;
constexpr Size kStoryboardzeilengroesse = kStoryboardspalten * kStoryboardzellgroesse;  // 860
constexpr SInt32 kStoryboardbalken = 15;  // the scroll bars' band at the right and the bottom

// Opens a new storyboard window (with a file: the storyboard of that file,
// still empty) and returns its record; false when no window could be made.
bool Neuesstoryboard(Storyboardrec*& storyboard, const FSSpec& file, bool hasFile);
// Closes the storyboard of the window: unlinks and frees its record, its
// grid and its window. Asking whether to save is the caller's.
void Storyboardfensterschliessen(WindowRef window);
// The first free untitled name ("Untitled Storyboard", "Untitled Storyboard 2", ...).
void Storyboardnamefinden(Str255& name);

// Stores a cell (its reserved value stays); a column outside 0 to 9 or a row
// outside 0 to kStoryboardzeilen - 1 is ignored. Grows the grid by whole
// rows, invalidates the cell, retitles the window with the modified mark and
// marks the storyboard changed; memFullErr (nothing stored) when the grid
// cannot grow.
OSErr Storyboardsetcell(Storyboardrec* storyboard, SInt32 spalte, SInt32 zeile, const FSSpec& spec, OSType typ,
                        OSType creator, bool ausgewaehlt);
// The cell, nil outside the grid's rows.
struct Storyboardzellerec;
Storyboardzellerec* Storyboardzelle(Storyboardrec* storyboard, SInt32 spalte, SInt32 zeile);
// Number of rows of the grid.
SInt32 Storyboardzeilenanzahl(const Storyboardrec* storyboard);
// Grows the grid to hold the row (new cells empty and unselected); false
// when the row is outside the grid's range or memory runs out.
bool Storyboardzeilesichern(Storyboardrec* storyboard, SInt32 zeile);

void Redrawstoryboard(WindowRef window, bool inUpdate);
// Resizing: the grow box (global point) within 80 x 80 to 2000 x 2000 pixels,
// or a given size; both move the scroll bars.
void Storyboardgroesseaendern(Storyboardrec* storyboard, Point where);
void Storyboardfenstergroessesetzen(Storyboardrec* storyboard, SInt32 width, SInt32 height);
void Storyboardcontrolsverschieben(Storyboardrec* storyboard);
void Storyboardcontrolszeichnen(Storyboardrec* storyboard, bool aktiv);
void Storyboardoffsetsueberpruefen(Storyboardrec* storyboard);
// Scrolls by rows (positive: towards higher rows), within 0 to the last row.
void Storyboardscrollen(Storyboardrec* storyboard, SInt32 delta);
// The first visible row (the vertical scroll bar's value).
SInt32 Storyboarderstezeile(const Storyboardrec* storyboard);

// For one column: first and last row holding a used cell and the number of
// used cells; all three 0 when the column has none.
void Storyboardgetcolumncounters(Storyboardrec* storyboard, SInt32 spalte, SInt32& erste, SInt32& letzte,
                                 SInt32& anzahl);

// The cell under the local point (column and row; in its bottom-right 5 x 5
// corner or not); false with -1, -1 when the point is not right of the
// row-number column. A point right of the last column counts as column 9.
bool Storyboardzelleuntermausholen(Storyboardrec* storyboard, Point lokal, SInt32& spalte, SInt32& zeile,
                                   bool& ecke);
// The cell's rectangle in window coordinates.
void Storyboardzellerect(Storyboardrec* storyboard, SInt32 spalte, SInt32 zeile, Rect& r);
// The row height; stores the window font's descent in the record.
SInt32 Getstoryboardcellheight(Storyboardrec* storyboard);
// Width of the row-number column (the text "xxxxx" in the window's font).
SInt32 Storyboardbeschriftungsbreite(Storyboardrec* storyboard);
// The content area: the port less the scroll bars' band.
void Storyboardinhaltsrect(Storyboardrec* storyboard, Rect& r);

void Storyboard_init();
