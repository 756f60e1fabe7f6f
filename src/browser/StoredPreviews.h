// Stored previews and side files. Until they are built their routines are
// stand-ins (BrowserServicesStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
#pragma once

#include "platform/text/PascalStrings.h"

// True when the name, upper-cased (Mac Roman, diacritical marks kept),
// contains `text`. Does what the real routine does (it is a plain string
// test) and records the call (windows/WindowStandIns.h).
bool Nameenthalten(const Str255& name, const Str255& text);

#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"

// The side file (THM, or with `allowOthers` a JPEG of the same base name) of
// a movie or camera raw file; true with its specification when there is one.
bool Thmvorhanden(const FSSpec& datei, FSSpec& seitendatei, bool allowOthers);

// Draws the drop shadow of a preview inside the rectangle and shrinks the
// rectangle by the shadow's width at its right and bottom edges.
void Drawshadow(Rect& rechteck, bool imbrowser);
