// Stand-ins for the browser routines that the window event, wheel, text and
// activation handlers and the zoom box call: sizing and redrawing the browser
// and its preview window, scrolling its panes, its edit field and its status
// line. The browser's own issue replaces each with the real routine of the
// same name. Each records its call in the shared stand-in log
// (windows/WindowStandIns.h); `number` carries the first numeric argument.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Browserrec;

void Browserpreviewscrollverschieben(Browserrec* browser);
void Redrawbpreview(Browserrec* browser);
void Redrawpreviewscroll(Browserrec* browser);
// Corrects a requested browser window size (the stand-in keeps it).
void Browserverifywidthheight(Browserrec* browser, SInt32& width, SInt32& height);
void Browserfenstergroessesetzen(Browserrec* browser, SInt32 width, SInt32 height);
void Refreshbrowsercontent(Browserrec* browser);
void Browserneuberechnung(Browserrec* browser);
// Scroll the thumbnail area, the folder list, the preview strip and the
// favourites list by `delta` rows.
void Browserscrollen(Browserrec* browser, SInt32 delta);
void Browserlistescrollen(Browserrec* browser, SInt32 delta);
void Browserexifscrollen(Browserrec* browser, SInt32 delta);
void Browserfavscrollen(Browserrec* browser, SInt32 delta);
// The panes' rectangles in the browser window's coordinates (the preview
// strip's in the preview window's); empty until the browser lays them out.
void Itemrectholen(Browserrec* browser, Rect& r);
void Listerectholen(Browserrec* browser, Rect& r);
void Previewscrollrectholen(Browserrec* browser, Rect& r);
void Favoriterectholen(Browserrec* browser, Rect& r);
void Redrawbliste(Browserrec* browser);
void Browsercontrolszeichnen(Browserrec* browser, bool aktiv, Rect liste, Rect items, Rect favoriten);
void Browserzeileausgeben(Browserrec* browser);
// Ends the rename or search field (keeping its text when asked).
void Browserremoveeditfield(Browserrec* browser, bool behalten);
void Browsermoveselection(Browserrec* browser, SInt32 a, SInt32 b, SInt32 schritt, SInt32 d);
void Browserdospotlightsearch(Browserrec* browser, SInt32 a, SInt32 b, SInt32 c);

namespace pv::standins {
// Gives the stand-in pane rectangles (thumbnails, folder list, preview strip,
// favourites) until the browser lays out its panes; for tests.
void SetBrowserPaneRects(const Rect& items, const Rect& liste, const Rect& preview, const Rect& favoriten);
}  // namespace pv::standins
