// Shared steps of the catalog module (run, web catalog files and HTML, image
// catalog pages).
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Mfrec;
struct Mfdateirec;
struct Bildrec;

namespace pv::catalog {

// Web catalog: navigation images, text buffer with the first page's head,
// the folders and the background image. False (reported) when it cannot start.
bool Webbeginnen(Mfrec* mf);
// Web catalog: the linked image, the thumbnail, the index cell and the page
// of one loaded image in column `spalte` of `spalten`. False sets the abort flag.
bool Webbild(Mfrec* mf, Mfdateirec* eintrag, Bildrec*& bild, const FSSpec& quelle, SInt32 spalte, SInt32 spalten);
// Web catalog: finishes the index page, writes it as `name` and starts the
// next page. True when written.
bool Webseiteschreiben(Mfrec* mf, const std::string& name);

// Web catalog: writes the page of the last image (the catalog ends).
void Webschliessen();

// Image catalog: the page buffer; the status of its creation.
OSErr Bildseiteanlegen(Mfrec* mf);
// Image catalog: columns, rows and pitches of the page for the caption font.
struct Raster {
    SInt32 spalten = 1, reihen = 1, schrittx = 1, schritty = 1, zeilen = 0, zeilenhoehe = 0, unterlaenge = 0;
};
Raster Bildraster(Mfrec* mf);
// Image catalog: draws the image with its captions into cell (i, j).
void Bildplatzieren(Mfrec* mf, Mfdateirec* eintrag, Bildrec* bild, const Raster& r, SInt32 i, SInt32 j,
                    bool erstes);
// Image catalog: saves the page as `name` in the batch's format. True when written.
bool Bildseitesichern(Mfrec* mf, const std::string& name);

// The file name of index page k.
std::string Indexseitenname(Mfrec* mf, SInt32 seite);

// The fitted size of a w x h image in the thumbnail box (small images keep
// their size; halves round up).
void Eingepasst(SInt32 boxbreite, SInt32 boxhoehe, SInt32& w, SInt32& h);

}  // namespace pv::catalog
