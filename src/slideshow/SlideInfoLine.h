// The info line a slide show draws over a slide: the file's name or path
// with the animation note, the slide number, the zoom and the Finder label,
// and a row of stars for the file's rating.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"

// The line's text (UTF-8) as the settings ask: the full path or the file's
// long name, then " (animated)" for an image with frames (`art` not four
// blanks), " (n/count)" with `nummerzeigen`, " z%" for a zoom other than 0
// when the zoom display is on, and " + " and the label's name for a file
// with a Finder label. Empty when the file has neither a path nor a long
// name to show.
std::string Diashowinfotext(const FSSpec& datei, SInt32 nummer, SInt32 anzahl, OSType art, bool nummerzeigen,
                            double zoom);

// Draws the info line into the current port in the slide's rectangle
// `rect`: the text at its top-left corner in the settings' font, size and
// colours (erased behind and shadowed when the settings say so), and
// `bewertung` stars (colour icon 225) from the top-right corner leftwards.
// `tiefe` and `labelflag` are not used.
void Diashowdateinameausgeben(const Rect& rect, const FSSpec& datei, SInt32 nummer, SInt32 anzahl, OSType art,
                              SInt32 tiefe, bool nummerzeigen, double zoom, bool labelflag, SInt32 bewertung);
