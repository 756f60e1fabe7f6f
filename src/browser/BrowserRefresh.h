// Keeping browser windows in step with the disk (BrowserRefresh.cpp): every
// command that creates, moves, deletes, renames or rewrites files ends by
// calling Refreshbrowser or Refreshdatei.
#pragma once

#include "platform/files/Files.h"
#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"

// Re-reads every open browser window.
void Refreshallbrowsers();

struct Browserrec;

// Re-reads the browser's folder. With `behalten` the entries of unchanged
// files are kept (with their previews and selection) and the others merged
// in; with `pruefen` as well, the folder is read again completely only when
// anything differs. A browser showing a search result or an album is left
// alone. When the folder no longer exists the window is closed, alert
// message 244 shown and `geschlossen` set: the caller must not touch the
// browser again.
void Refreshbrowser(Browserrec* browser, bool behalten, bool pruefen, bool& geschlossen);
// The same for callers that do not walk the browser list (neu: keep the
// entries, art: check first).
void Refreshbrowser(Browserrec* browser, SInt16 neu, SInt16 art);

// Shows another folder in the browser (the folder's name taken from the
// catalog when empty); a browser that shows it already comes to the front
// instead.
void Browserneuladen(Browserrec* browser, const Str255& name, SInt16 volume, SInt32 dirID, bool& geschlossen);

// The window title of a browser showing `folder`: its full path with
// "browser path in window", else its name (`name` when given).
void Browsertitelsetzen(Browserrec* browser, const FSSpec& folder, CFStringRef name);

// True when the folder still exists.
bool Browseravailable(SInt16 volume, SInt32 dirID, Browserrec* browser);

// Sorts the browser's list again by its sort settings and redraws it.
void Browsersortieren(Browserrec* browser);

// Clears the details-read flag of every entry (of one browser, of all), so
// that the idle step reads their details again.
void Browserresettiffgescannt(Browserrec* browser);
void Allbrowserresettiffgescannt();

// The selected files, and all files inside the selected folders at any
// depth (folders themselves not counted).
void Counttotalfiles(Browserrec* browser, SInt32& count);

// Every browser showing the file re-reads its entry and its preview.
void Refreshdatei(const FSSpec& datei);

// Selects the file's entry in the browser (nil: the first browser showing
// its folder) and scrolls it into view.
void Browserjump(Browserrec* browser, const FSSpec& file);

// Removes the entry from the entry lists of all browsers that show it
// (with `naechsterwaehlen` the entry that followed it becomes selected);
// with `neuzeichnen` they are redrawn at once, otherwise marked for a later
// redraw. Redrawflagged redraws every browser marked for redrawing.
void Browserdateientfernen(const FSSpec& eintrag, bool naechsterwaehlen, bool neuzeichnen);
void Browserdateientfernen(const FSSpec& eintrag, bool neuzeichnen);
void Redrawflagged();
