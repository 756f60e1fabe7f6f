// Redrawing the browser window: the entries, the tool bar strip, the status
// line and scrolling.
#pragma once

#include "platform/files/Files.h"

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

struct Browserrec;

void Browserfusszeileumschalten(Browserrec* browser);

void Refreshbrowsercontent(Browserrec* browser);

// Scroll the thumbnail area, the folder list, the preview strip and the
// favourites list by `delta` rows.
void Browserscrollen(Browserrec* browser, SInt32 delta);

void Browserzeileausgeben(Browserrec* browser);

// Draws entry `eintrag` (an index in the entry list; -1 the empty cell) in
// the cell whose top-left lies h, v pixels from the thumbnail area's
// top-left, clipped to the area.
void Browsereinausgeben(Browserrec* browser, SInt32 eintrag, SInt16 h, SInt16 v);

// Redraws the whole browser window (or the browser's sub-window given).
void Redrawbrowser(Browserrec* browser, WindowRef window, bool flag, bool inUpdate);

// Erases the browser's status text area in the browser's background and
// gives its rectangle (window coordinates); BrowserDrawingServices.cpp.
void Erasestatusline(Browserrec* browser, Rect& statuszeile);

// Draws the status line's text (the number of entries, the positions of the
// selected ones and the preview work left) when the window has a status
// line; BrowserDrawingServices.cpp.
void Itemsausgeben(Browserrec* browser);

struct Browserdateirec;
struct OpaqueControlRef;

// The cells of the grid.
void Redrawthumbs(Browserrec* browser);
// Draws an entry into a rectangle (of the window, or of the current port).
void Browsereininrectausgeben(Browserrec* browser, Browserdateirec* eintrag, const Rect& r, bool insfenster);
// Draws the entry at a list index when its cell is visible.
void Browserdateimitindexausgeben(Browserrec* browser, Browserdateirec* eintrag, SInt32 index);
// A number in a red circle centred in the rectangle.
void Dropnummerausgeben(SInt32 nummer, const Rect& r);

// The labelled information of a file in a dialog's user item: its path
// (with `mitpfad`, wrapped above the rest), dimensions ("?x?" unless
// `mitmassen`: a JPEG's from its header, others from the loaded image), size
// and the two dates (seconds since 1904). Labels: string list 3003.
void Browseruseriteminfoausgeben(const Rect& feld, const FSSpec& datei, SInt32 groesse, UInt32 erstellt,
                                 UInt32 geaendert, bool mitpfad, bool mitmassen);
// Sets the thumbnail scroll bar's range and value for the grid.
void Browserthumbscrollbarsetzen(Browserrec* browser);

// The tool bar strip and its symbols.
void Redrawiconleiste(Browserrec* browser);
void Toolsymbolezeichnen(Browserrec* browser);
void Toolsymbolzeichnen(Browserrec* browser, SInt32 slot, bool aktiv, bool gedrueckt);
bool Toolsymbolaktiv(Browserrec* browser, SInt32 slot, SInt32 ausgewaehlt);
void Toolpopuprect(SInt32 slot, Rect& r);
// One pane divider (nothing without visible dividers).
void Browsertrennerzeichnen(SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten);
// Draws the text wrapped into the rectangle in the current port's font,
// left-aligned or centred.
void Printstr(const Str255& text, const Rect& rechteck);
void Printstrcentered(const Str255& text, const Rect& rechteck);

// Live actions of the window's scroll bars.
void Thumbscrollaktion(OpaqueControlRef* control, SInt16 teil);
void Ordnerscrollaktion(OpaqueControlRef* control, SInt16 teil);
void Ordnerhscrollaktion(OpaqueControlRef* control, SInt16 teil);
void Favoritenscrollaktion(OpaqueControlRef* control, SInt16 teil);
void Dropscrollaktion(OpaqueControlRef* control, SInt16 teil);

namespace pv::browser {
// Draws the thumbnail a browser window made of the file (from its preview
// store), scaled to fit and centred in the box of the current port; false
// when no window shows the file with a thumbnail.
bool Thumbnailzeichnen(const FSSpec& datei, const Rect& box);

// The tool bar's line for a loaded GPS track: "GPX: " with the time and date
// of its first and last point (seconds since 1904).
Str255 Gpxspanne(SInt64 anfang, SInt64 ende);
}  // namespace pv::browser
