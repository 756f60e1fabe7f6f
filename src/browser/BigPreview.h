// The big preview pane and the separate preview window (BigPreview.cpp): the
// selected files side by side, one box (`Bpreviewslot`) each, filled by the
// big-preview task; the information lines of each file in a text strip
// under the boxes with one shared scroll bar.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Browserrec;
struct Bildrec;
struct Bpreviewslot;

// A click in the separate preview window: the strip's divider, its scroll
// bar, else the boxes.
void Klickinsubbrowser(Browserrec* browser, Point where, WindowRef window, const EventRecord& event);

// A click on the boxes: the close boxes of the histogram and of the
// 100-percent view switch them off; a double click with one selected entry
// opens it. `behandelt` tells whether the click was used.
void Klickinbpreview(Browserrec* browser, Point& punkt, bool& behandelt, UInt32 klickzeit, const Rect& bereich);

// Opens the separate preview window on the screen "display text monitor" at
// the screen's size, or toggles it between that size and the screen inset.
void Previewwindowfullnormal(Browserrec* browser);

// Sets the browser's histogram switch (161 on, 162 off) or its 100-percent
// switch (163 on, 164 off) of the big preview, with its preference.
void Browservorschauschaltersetzen(Browserrec* browser, SInt16 code);

// Lays out the boxes for the selection and fills or draws every slot.
void Redrawbpreview(Browserrec* browser);
// Fills one empty slot from the big-preview task (queues its file when the
// task has none).
void Bpreviewslotfuellen(Browserrec* browser, SInt32 slot);
// A slot takes the image the task loaded: EXIF summary, information lines,
// the pixel buffer and its histograms; the record is freed and the slot
// drawn.
void Bpreviewslotbilduebernehmen(Browserrec* browser, SInt32 slot, Bildrec*& bild);
// Frees what a slot holds; all slots (Bigpreviewanzahl 0).
// (Browserdelgworlds is declared with the idle step, BrowserIdle.h.)
void Browserdelgworld(Browserrec* browser, SInt32 slot);

// The text strip: its rectangle, its height and scroll bar, drawing one
// column or all, scrolling by lines, switching it on and off.
void Previewscrollrectholen(Browserrec* browser, Rect& r);
void Previewscrollergaenzen(Browserrec* browser);
void Redrawpreviewscroll(Browserrec* browser);
void Dobrowsertexteausgeben(Browserrec* browser, SInt32 slot);
void Browserexifscrollen(Browserrec* browser, SInt32 delta);
void Browserpreviewtexteinaus(Browserrec* browser);

// True when the browser shows a big preview (pane or separate window).
bool Browservorschauaktiv(Browserrec* browser);

// One step of the preview mode cycle: none, pane, separate window.
void Browserpreviewumschalten(Browserrec* browser);

namespace pv::browser {
// The boxes of n files side by side in the area: equal widths, the last
// reaching the area's right edge.
std::vector<Rect> Bpreviewboxen(const Rect& area, SInt32 n);
// The lines of the metadata tool's grouped listing: label (trailing blanks
// removed) and value (the rest after the first ':'), each at most 255 bytes;
// a line without ':' is a label alone; at most 299 lines.
std::vector<std::pair<std::string, std::string>> Metadatenzeilenteilen(const std::string& liste);
// The slot's red, green and blue histograms of its image.
void Bpreviewhistogramme(Bpreviewslot& slot, const struct RGBColor* palette);
// The top-left (image pixels, as a Point: v row, h column) of the part the
// 100-percent view shows when the marking frame on the reduced image is
// moved by dx, dy and kept inside that image's frame `grenz`.
Point Verschiebungsziel(const Rect& grenz, SInt32 breite, SInt32 hoehe, const Rect& markierung, SInt32 dx, SInt32 dy);
}  // namespace pv::browser
