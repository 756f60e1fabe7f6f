// Notes: short messages with a do-not-show-again box, shown after an image
// has been opened (a reader's remark, IPTC data found, transparency shown as
// a pattern). The browser services' issue builds the note dialog; until then
// the stand-in (BrowserNotesStandIns.cpp) only records each note it is asked
// to show (foundation/StandInCallLog.h: routine "Notealrtausfuehren", the
// note number and the text).
#pragma once

#include "platform/MacTypes.h"

// Shows note `nr` of the notes' list with "#" replaced by `text`, routed by
// `kind` like the alerts (0 the interactive case).
void Notealrtausfuehren(SInt16 nr, ConstStr255Param text, SInt32 kind);
