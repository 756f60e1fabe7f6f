// Keys in the browser window (BrowserKeys.cpp): what a key does depends on the
// pane that receives keys and on whether the in-place field is open.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"
#include "foundation/Aliases.h"

struct Browserrec;

// A key press while the browser window is in front.
void Tasteinbrowser(Browserrec* browser, SInt16 tastencode, unsigned char zeichen, bool apfel, bool shift, bool alt, bool ctrl, const EventRecord& event);

// Shows the enclosing folder (in a new window unless "browser open new in
// same browser" is on); with schliessen the window closes afterwards.
void Browserback(Browserrec* browser, bool schliessen);

// Shows the folder of the folder tree row `schritt` rows below (+1) or above
// (-1) the shown folder's row (0: its parent), wrapping at the ends.
void Browserlisteweiter(Browserrec* browser, SInt32 schritt);

// Scrolls the folder tree list by one page (richtung -1 or +1).
void Browserlisteseite(Browserrec* browser, SInt32 richtung);

// Copies, moves or aliases the selected entries into the folder of a
// folder shortcut.
void Browserinordnerkopieren(Browserrec* browser, AliasHandle ordner);
