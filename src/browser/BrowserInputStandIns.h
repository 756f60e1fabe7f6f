// Routines of the browser window's drawing, layout and preview tasks that its
// clicks, keys, selection and refresh call. The window's own work defines
// them; until it does, BrowserInputStandIns.cpp stands in for them.
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;
struct Browserdateirec;

// Draws the tool bar's symbols in their enabled state for the selection,
// the item counts and the conversion buttons.
void Toolsymbolezeichnen(Browserrec* browser);
// Draws the entry at position `index` of the entry list when its cell is
// visible.
void Browserdateimitindexausgeben(Browserrec* browser, Browserdateirec* eintrag, SInt32 index);
// Sets the thumbnail size to size index 1..7 (53 to 403 pixel cells); with
// fragen the user confirms a size that makes the window grow.
void Browsergroesseindexsetzen(Browserrec* browser, SInt16 index, bool fragen);
// Asks the window's preview tasks to stop and parks their records until the
// tasks have ended; the window then has no task records.
void Killthread(Browserrec* browser);
