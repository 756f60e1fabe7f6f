// Drawing services of the browser windows: colours, erasing and fonts that
// follow the user's colour settings, the status line and the selection mark
// of a thumbnail cell (BrowserDrawingServices.cpp).
#pragma once

// Browser services: pen and background colours for browser text.
void Browserhintergrundundtextfarbesetzen();

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Browserrec;

// Colour setters: black on white first; with "browser use custom color" the
// text colour on the pane's background ("browser use other background" for
// the list, grid, separators and status line, "browser background color" for
// the preview pane and its strip).
void Browserlisteundtextfarbesetzen();
void Browserseparatorfarbesetzen();
void Browserpreviewhintergrundundtextfarbesetzen();
void Browserstandardfarbesetzen();

// Erasers: paint the rectangle in the pane's background and leave the
// pane's colours set. The folder list's selected rows are highlighted when
// custom colours are off.
void Browserhintergrunderaserect(const Rect& r);
void Browserseparatoreraserect(const Rect& r);
void Browserpreviewhintergrunderaserect(const Rect& r);
void Browserlisteeraserect(const Rect& r, bool selected);

// Font and size of browser texts ("browser thumb font size" clamped in place
// to 9..36), and the height of one text line (the size plus 1).
void Browsersetfontandsize();
SInt32 Browsergetlinesize();

// The status line: the entry count, the positions of the selected entries
// and the work left to the preview tasks. Without a status line nothing is
// drawn unless forced.
void Itemsausgeben(Browserrec* browser, bool force, const RGBColor& background, SInt32 selectedCount);
// Erases the status text area with the given background (white: the
// browser's background) and gives its rectangle.
void Erasestatusline(Browserrec* browser, const RGBColor& background, Rect& area);

// The 2-pixel selection frame of a visible cell, in the given pen mode.
void Browsermarkierung(Browserrec* browser, SInt32 column, SInt32 row, SInt16 penMode);

namespace pv::browser {

// The status text: `templ` (program string 948, 949 or 950 by the selected
// count) with its first "@" replaced by the entry count and, when something
// is selected, its first "#" by the positions (runs "a-b" joined by " + ",
// with " (#n)" from two selected on); then a space and the positive work
// left of each preview task followed by "/", the last "/" removed.
std::string Statustext(const std::string& templ, SInt32 entryCount, const std::vector<bool>& selected,
                       SInt32 selectedCount, const std::vector<SInt32>& tasksLeft);

// The status text area of a content rectangle.
Rect Statusbereich(const Rect& content);

}  // namespace pv::browser
