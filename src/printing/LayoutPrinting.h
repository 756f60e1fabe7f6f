// Printing a layout document, the file-list window and a browser window's
// thumbnails.
#pragma once

#include "platform/MacTypes.h"

struct Layoutrec;
struct Browserrec;

// Prints the layout on one page through the print dialog.
void Layout_drucken(Layoutrec* layout);
// Draws the layout's placed images (with their names and, when printing,
// the centre mark) into the current port: a point p of the layout lands on
// (x + round(h * p.h / 72), y + round(v * p.v / 72)). Printing passes the
// paper rectangle's left and top as offsets, so that positions count from
// the paper's edge. Images are matched into the printer profile when one is
// chosen.
void Layout_ausgeben(Layoutrec* layout, bool drucken, SInt32 aufloesungh, SInt32 aufloesungv, SInt32 x, SInt32 y);

// Prints the pages of the file-list window through the print dialog.
void Dateilistedrucken();
// Prints the browser's entries as pages of a grid of its cells, the window
// title above and the page number below each grid.
void Browserdrucken(Browserrec* browser);

namespace pv::print {
// The browser's grid on a sheet: columns and rows of cells and the gaps
// between them (and the edges). Zero columns or rows when the cell does not
// fit.
struct Raster {
    SInt32 spalten = 0, reihen = 0, lueckeh = 0, lueckev = 0;
};
Raster Browserraster(SInt32 breite, SInt32 hoehe, SInt32 zellbreite, SInt32 zellhoehe);
}  // namespace pv::print
