// EXIF and file dates. Until they are built their routines are stand-ins
// (BrowserContextStandIns.cpp): each records its call in the stand-ins' call
// log and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/text/PascalStrings.h"

struct Bildrec;

// The EXIF date of the image as text (the date taken, else the date
// changed); empty when it has none.
void Getexifdate(Bildrec* bild, Str255& datum);
