// Stored previews and side files. Until they are built their routines are
// stand-ins (BrowserServicesStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
#pragma once

#include "platform/text/PascalStrings.h"

// True when the name, upper-cased (Mac Roman, diacritical marks kept),
// contains `text` (BrowserEntries.cpp).
bool Nameenthalten(const Str255& name, const Str255& text);

#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"

// The THM side file of a file (a movie or camera raw file): a file beside it
// with the same base name and the extension "thm" in any case; true with its
// specification when there is one. No THM file is made yet (`allowOthers`).
bool Thmvorhanden(const FSSpec& datei, FSSpec& seitendatei, bool allowOthers);
// The XMP side file of a file: base name and extension "xmp" in any case.
bool Xmpvorhanden(const FSSpec& datei, FSSpec& seitendatei);

// Draws the drop shadow of a preview inside the rectangle and shrinks the
// rectangle by the shadow's width at its right and bottom edges.
void Drawshadow(Rect& rechteck, bool imbrowser);
