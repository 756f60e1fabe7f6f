// Window lookup by kind. Windows carry no tag saying what they show: to find
// out what a window is, callers ask these finders one kind after the other,
// in the order they need. Each finder walks one list of document records (or
// looks at one single record) and answers true with the record that owns
// the window. An image's palettes, a browser's sub-windows and the keyword
// palette, and the slideshow's tool window count as their owner's windows.
//
// The list finders leave the matching record in their variable, and nil
// after an unsuccessful walk (Bildfenstersuchen with a nil window: see there).
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;
struct Browserrec;
struct Layoutrec;
struct Storyboardrec;
struct Mfrec;

// True when the window is the image's window or one of its palettes (tool
// box, colours, pattern, information, coordinates, navigator, detail, layers,
// film). False for a nil image or window, and for an image without a window.
bool Isteseinbildfenster(Bildrec* bild, WindowRef window);
// The image record of the window. The variable is first set to the first
// image record, so that a nil window answers false with it still there.
bool Bildfenstersuchen(Bildrec*& bild, WindowRef window);
// The browser of the window: its own window, its sub-window, its IPTC window
// or the keyword palette (which so belongs to the first browser). Asked with
// the front window, the front non-floating window is looked up instead, so a
// floating palette in front answers for the document window behind it.
bool Browsersuchen(Browserrec*& browser, WindowRef window);
bool Layoutfenstersuchen(Layoutrec*& layout, WindowRef window);
bool Storyboardsuchen(Storyboardrec*& storyboard, WindowRef window);
// The batch record whose dialog is the window.
bool Mfsuchen(Mfrec*& mf, WindowRef window);
// The single windows: true when the record's window is open and is `window`.
bool Listefenstersuchen(WindowRef window);
bool Clipboardfenstersuchen(WindowRef window);
// The slideshow's show window or its tool window (false while no show is open).
bool Slideshowfenstersuchen(WindowRef window);

namespace pv::ui::detail {
// Empties the window lists (the dummy heads stay, their links become nil)
// and the single window records, so that no record of one test names a
// window of the next. The records themselves
// are left to their owners. For the test driver's reset.
void ResetWindowRecords();
}  // namespace pv::ui::detail
