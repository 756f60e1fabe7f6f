// Browser and browser-service routines that the Find, GPS, catalog and
// Scripts menus and the browser Apple event call, not built yet. Each
// records its call (windows/WindowStandIns.h) and tells the user that the
// command is not available yet (foundation/NotAvailable.h); Browserjump,
// which a command calls among other work, only records its call. The issue
// that builds a routine replaces it here under the same name.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;
struct Bildrec;

// Selects the file in the browser.
void Browserjump(Browserrec* browser, const FSSpec& file);

// Find submenu.
void Browserfilessuchen(Browserrec* browser);
void Browsersearchdouble(Browserrec* browser);
void Browseriptcfindandreplace(Browserrec* browser);
void Browseriptcmultiplefindandreplace(Browserrec* browser);
void Browserrenamefiles(Browserrec* browser);

// GPS menu: map views (mode 0 to 2), setting and editing positions, tracks,
// KML and removal.
void Browsershowfileingoogle(Browserrec* browser, SInt16 mode);
void Browsersetgps(Browserrec* browser, SInt16 variant, void* position);
void Bildsetgps(Bildrec* bild, SInt16 variant, void* position);
void Addeditgps(Browserrec* browser);
void Bildaddgps(Bildrec* bild);
void Opengpxfile(const FSSpec* file, SInt16 mode);
void Opengpxfiles();
void Applygpx(Browserrec* browser);
void Showgpxdata();
void Createkml(Browserrec* browser);
void Deletegps(Browserrec* browser);

// Catalog submenu: an HTML catalog of a folder (with options when set).
void Filekatalog(SInt16 withOptions);

// Scripts menu: export from the photo library; running action file `number`
// (1 is the first) on the image.
void Accessiphotolib(bool flag);
void Dobildaktionausfuehren(Bildrec* bild, SInt32 number, bool undo);
