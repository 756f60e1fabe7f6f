// The layout of the browser window: its panes, tool bar and the rectangles of
// its parts.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Browserrec;

// Shows or hides the browser's tool bar (none is built yet: nothing changes).
void Browsertoolseinaus(Browserrec* browser);

void Browserpreviewmode(Browserrec* browser, SInt16 art);

void Showhidefavorites(Browserrec* browser);

// The panes' rectangles in the browser window's coordinates (the preview
// strip's in the preview window's); empty until the browser lays them out.
void Itemrectholen(Browserrec* browser, Rect& r);

void Listerectholen(Browserrec* browser, Rect& r);

void Favoriterectholen(Browserrec* browser, Rect& r);

// The other panes: the tool bar strip, the drop area (with and without its
// scroll bar) and the big preview (in the separate window when there is one).
void Iconrectholen(Browserrec* browser, Rect& r);
void Droprectholen(Browserrec* browser, Rect& r);
void Droprectinhaltholen(Browserrec* browser, Rect& r);
void Previewrectholen(Browserrec* browser, Rect& r);

// The tool bar's height for the symbol size setting (76, 60, 30) and the box
// of symbol slot n.
SInt32 Gettoolheight();
void Gettooliconrect(SInt32 slot, Rect& r);

// The cell size from the preferences; the scroll position clamped so that
// the last row of entries ends at the bottom.
void Thumbwertesetzen(Browserrec* browser);
void Browserverifyyoff(Browserrec* browser, SInt32& letztezeile);

// The thumbnail size by index 1..7 (50, 80, 100, 150, 200, 300, 400 pixels).
SInt16 Browsergroesseindexholen(Browserrec* browser);
void Browsergroesseindexsetzen(Browserrec* browser, SInt16 index, bool fragen);

// Fits the window width after the right pane changed; opens the separate
// preview window.
void Browserbreiteanpassen(Browserrec* browser);
void Browsersuboeffnen(Browserrec* browser);

// The tool bar's conversion controls: made with large symbols and "browser
// show conversion", removed (menus too) when the tool bar is hidden; the
// action popup's menu.
struct OpaqueMenuRef;
void Browseraddtopcontrols(Browserrec* browser);
// The action popup's menu: item 1 no action list, then the action files of
// the Actions folders; without `nuraktionen` further a separator, the four
// convert modes, a separator, the edit and the new item (the last seven).
void Buildactionmenu(OpaqueMenuRef* menu, bool nuraktionen);

struct Browserrec;
namespace pv::browser {
// The pane rectangles for a port rectangle.
Rect Itembereich(const Browserrec& b, const Rect& port);
Rect Listebereich(const Browserrec& b, const Rect& port);
Rect Favoritenbereich(const Browserrec& b, const Rect& port);
Rect Toolbereich(const Browserrec& b, const Rect& port);
Rect Dropbereich(const Browserrec& b, const Rect& port);
Rect Dropinhaltbereich(const Browserrec& b, const Rect& port);
// The number of text lines under a cell's preview.
SInt32 Infozeilen(const Browserrec& b);
// The size index of a cell width (1 for any width not in the table).
SInt32 Groessenindex(SInt32 zellenbreite);
// The last useful first row.
SInt32 Letztezeile(const Browserrec& b);
}  // namespace pv::browser
