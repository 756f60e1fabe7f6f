// The line of text over a slide: the file's name or path, its number, the
// zoom, the Finder label, and the rating as stars.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"

void Diashowdateinameausgeben(Rect rect, const FSSpec& datei, SInt32 nummer, SInt32 anzahl, OSType art, SInt32 tiefe,
                              bool nummerzeigen, double zoom, bool labelflag, SInt32 bewertung);
