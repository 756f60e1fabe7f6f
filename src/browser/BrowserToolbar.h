// The tool bar and the status line by mouse (BrowserToolbar.cpp): the
// conversion controls, the search field, the tool symbols and their command
// table, the Convert run, and the seven zones of the status line.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"

struct Browserrec;

// A click in the tool bar strip; a click on the status line.
void Klickintoolbar(Browserrec* browser, Point punkt, const EventRecord& event);
void Klickinstatuszeile(Browserrec* browser, Point punkt);

// The tool symbol slot under a window point (the later of two overlapping
// slots), -1 for none.
SInt16 Browsertooluntermaus(Browserrec* browser, Point punkt);
// Runs the command of a slot ("browser icon list"); codes above 23 do nothing.
void Browsertoolausfuehren(SInt32 slot, Browserrec* browser);
// The Convert button's run: the selection through the batch conversion into
// the place "browser convert mode" names, then the browser re-read.
void Browserkonvertieren(Browserrec* browser);

// The entries sorted anew by the window's sort settings.
void Browserneusortieren(Browserrec* browser);

namespace pv::browser {
// The status line's zone under x (0 size popup, 1 sort popup, 2 direction,
// 3 folders apart, 4 left pane, 5 preview mode, 6 drop area), -1 for none
// (the lock symbol and the rest of the line).
SInt32 Statuszone(SInt32 x);
// The items 1..16 of the size popup: applies one to the browser.
void Groessenpopupwahl(Browserrec* browser, SInt32 item);
// The action popup's new value `v` after tracking from `alt`: a convert
// mode is stored and the popup shows `alt` again; the edit item edits the
// action file `alt` names (saved after OK), the new item starts a new list
// (from that file, or empty for item 1); both rebuild the menu.
void Aktionspopupwahl(Browserrec* browser, SInt32 alt, SInt32 v);
}  // namespace pv::browser
