// The keyword palette (KeywordPalette.cpp): a floating window with the
// keyword categories on the left and the keywords of the selected category on
// the right. Keywords are dragged onto browser files, applied by double-click
// to the browser's selected files, or searched for; the palette adds, renames,
// deletes and sorts its keywords and exports and imports them as a keyword
// text file. The set itself lives in G_keywordwindowrec all the time (stored
// with the preferences, records/KeywordStore.h).
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/MacWindows.h"
#include "records/BrowserSettings.h"

// A click into the keyword palette (local point).
void Klickinkeywordwindow(Point where, WindowRef window, const EventRecord& event);
// Resizing the keyword palette from the grow box (global point): 200 to
// 4,096 pixels each way.
void Keywordwindowaendern(Point where);
// Opens the palette when it is closed, closes it when it is open (storing
// its place, size and the open state in the preferences).
void Keywordwindowshowhide();

void Redrawkeywords(bool inUpdate);
void Keywordsetwindowsize(SInt32 width, SInt32 height);
// The help tag of the area under the mouse (the two lists and the buttons
// but the sort button), when "display show tooltips" is set.
OSStatus Keywordhelpcontent(WindowRef window, Point globalMouse, HMContentRequest request,
                            HMContentProvidedType* provided, HMHelpContentPtr content);
// The category list (left) and the keyword list (right) without their scroll
// bars, in window coordinates.
void Keywordgetleftlist(Rect& r);
void Keywordgetrightlist(Rect& r);
// Scroll bar and scroll offset of the left or the right list.
ControlRef Keywordlistenschieber(bool rechts);
SInt32& Keywordlistenoffset(bool rechts);

// ---- The palette's operations on the set (also used without the window).

// Whether a name is free among the categories (kategorie < 0) or among the
// keywords of a category: not empty and unlike every other name there,
// ignoring case and diacritical marks.
bool Keywordnamefrei(const Str255& name, SInt32 kategorie);
// The selected category (the last selected one), -1 when none.
SInt32 Keywordgewaehltekategorie();
// A click on a row of the category list (`rechts` false) or the keyword list:
// the selection rules of the palette. `befehl`: the Command key is down.
// False when the row holds no entry.
bool Keywordzeilenklick(bool rechts, SInt32 index, bool befehl);
// The keywords a double-click applies: the category's name alone from the
// category list; from the keyword list (with "browser keyword set group" the
// category's name first) the category's selected keywords.
std::vector<Str255> Keywordanwendungsliste(SInt32 kategorie, bool auskeywordliste);
// The search the search button starts: one criterion "a keyword contains"
// (kind 6, operator 1) per selected keyword of the selected categories, its
// text the keyword's UTF-8 as the set holds it; at most as many as a search
// holds.
Searchrec Keywordsuchkriterien();
// The list block the browser takes: a native 32-bit count, then 256-byte
// length-prefixed strings (at most 39 keywords). The caller frees it.
Ptr Keywordlistenblock(const std::vector<Str255>& woerter);
// Deletes the selected categories (with their keywords), or the selected
// keywords of every category; asks first when `fragen`.
void Keyworddeletecategories(bool fragen);
void Keyworddeletekeywords(bool fragen);
// Sorts categories and the keywords of each category by name (neighbours
// exchanged only when the later one is lower); asks first when `fragen`.
void Keywordsort(bool fragen);
// Writes (asks for) a keyword text file; reads one, merged into the set or
// replacing it.
void Keywordexport();
void Keywordimport(bool mischen);
