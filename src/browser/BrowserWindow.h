// The browser window: its record, creation and closing, its preview window,
// the settings a new window takes over and its help tags.
#pragma once

#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/ui/MacWindows.h"

struct Browserrec;

// Closing the preview and the IPTC window: disposes the window and clears
// its field.
void Browserpreviewfensterloeschen(Browserrec* browser);

// Opens a browser window on a folder (the FSSpec's parID is the
// folder's own directory id). No browser window exists yet: returns false
// and leaves `browser` nil.
bool Neuerbrowser(Browserrec*& browser, const FSSpec& folder);

// Closes a browser window: disposes the window (and its sub-windows) and
// unlinks the record; the record belongs to whoever made it.
void Browserfensterschliessen(WindowRef window);

// Whether a browser window may close while image windows are open: true at
// once when "browser show close" is off; otherwise DLOG 4050 asks (item 2
// closes, item 1 keeps the window; box 5 stops the question for good).
// NoteAlerts.cpp.
bool Browserschliessenfragen();

struct Browserdateirec;

// The final release of a record already taken out of the list.
void Browserfensterfreigeben(Browserrec* browser);

// The browser whose entries hold one with the same name and folder; nil
// when none does.
Browserrec* Browserzunameptrsuchen(const Browserdateirec& eintrag);

// Previews are written into files: automatic previews with "browser add
// preview kind" 0 or 1.
bool Pvaddfilepreview();

// The first bytes of a pointer block (its size, at most 255) as a string;
// empty for nil.
void Gettextstr(Ptr block, Str255& text);

// The browser unit's initialiser: runs once, after those of the units it
// uses.
void Browser_init();

namespace pv::browser {
// The title of a window on the folder `dirID` in path mode: its full path as
// a string object (nil when the folder has none), and in `kurz` as much of it
// as a title string holds (for the title order).
CFStringRef Pfadtitel(SInt32 dirID, Str255& kurz);
// The title of a window on the folder `dirID` otherwise: the folder's whole
// name (any script, any length) as a string object, nil when it has none;
// `kurz` as Pfadtitel's.
CFStringRef Ordnertitel(SInt32 dirID, Str255& kurz);
// The window size for a grid of xcount x ycount cells.
void Fenstermasse(const Browserrec& b, SInt32 xcount, SInt32 ycount, SInt32& breite, SInt32& hoehe);
// The record's settings from the preferences (panes, cells, lines, sorting).
void Einstellungenuebernehmen(Browserrec& b);
}  // namespace pv::browser

#include "platform/ui/HelpTags.h"
// The window's help tags: a long name under the pointer (when "browser
// display help tags for long names" is on), a tool bar symbol, the search
// field, the status line's boxes. Request 1 releases what request 0 gave.
OSStatus Browserhelptagcallback(WindowRef window, Point global, HMContentRequest anfrage,
                                HMContentProvidedType* geliefert, HMHelpContentPtr inhalt);
namespace pv::browser {
// The character count from which a name gets a tag, by cell width.
SInt32 Namengrenze(SInt32 zellenbreite);
}  // namespace pv::browser
