// Opening files, slide shows, catalogues and batch functions from the
// browser. Until they are built their routines are stand-ins
// (BrowserClickStandIns.cpp, BrowserContextCommandStandIns.cpp,
// BrowserContextStandIns.cpp, BrowserEditStandIns.cpp,
// BrowserKeyStandIns.cpp, ShellMenuStandIns.cpp): each records its call in
// the stand-ins' call log and does the least that is sound; a command of its
// own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Browserrec;
struct Bildrec;

// The name (at most 31 characters) and the parent id of the folder given by
// volume and directory id; true on success.
bool Getparidandname(SInt16 volume, SInt32 dirID, Str31& name, SInt32& parentID);

// Redraws that other work asks for (they only record their call):
// Browserdelgworlds, Refreshdropindexes, Redrawdrop and Refreshbrowser.
void Browserviewwithapp(Browserrec* browser, UInt32 prozesshoch, UInt32 prozesstief);

void Exporttoast(Browserrec* browser);

void Exportdisclabel(Browserrec* browser);

void Browserexportiptc(Browserrec* browser);

void Browserkatalogselected(Browserrec* browser);

void Browsertagprofile(Browserrec* browser);

void Browsershoworiginal(Browserrec* browser);

// All open image windows as a slide show.
void Viewallopenwindowsinslideshow();

void Browserslideshow(Browserrec* browser);

void Doshiftopen(Browserrec* browser);

void Browserrevealinfinder(Browserrec* browser);

// Catalog submenu: an HTML catalog of a folder (with options when set).
void Filekatalog(SInt16 withOptions);

void Dobildaktionausfuehren(Bildrec* bild, SInt32 number, bool undo);
