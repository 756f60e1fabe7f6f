// Drawing the pages of the file-list window (and of its printing): the
// title line, the column headings, the entry lines of one page and the
// footer line in the three list text styles of the settings.
#pragma once

#include "platform/MacTypes.h"

struct Textrec;

// Applies the style's font, size and face to the current port and stores its
// line height (ascent + descent + leading), its ascent and the width of "O".
void Textrecsetzen(Textrec& stil);
// Sets the current port's font, size and style.
void Textparametersetzen(SInt16 font, SInt16 size, SInt16 style);
// The page (from 1) of the file list drawn into the current port with the
// top-left corner of its margins at (x, y): the title line, the column
// headings and their separator, the page's entries (lines per page of
// G_listerec) and the footer "page n of m" at the bottom margin.
void Listeninhaltzeichnen(SInt32 x, SInt32 y, SInt32 seite);
// The list's margin in points from its setting (centimetres or inches as
// "metric numbers" says).
SInt32 Listenrandpunkte(double rand);

// Sizes the file-list window (width 214 to Papierbreite + 15, height 64 to
// Papierhoehe + 15), lays out its scroll bars, checks its offsets and
// invalidates it.
void Listegroessesetzen(SInt32 width, SInt32 height);
