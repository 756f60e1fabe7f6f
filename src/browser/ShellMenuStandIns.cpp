/*
 * Gives the menu commands declared in the headers a body that does none of their work. Every
 * routine passes its own name, a readable command title and its record pointer, or null where it
 * has none, to NotBuilt; some add their numeric arguments in a braced list. No state is kept here,
 * and no routine looks inside its record.
 */
#include "browser/BrowserOpening.h"
#include "browser/BrowserRefresh.h"
#include "browser/DuplicateSearch.h"
#include "browser/ExportsRenaming.h"
#include "browser/FileCommands.h"
#include "browser/FindFiles.h"
#include "browser/Geotagging.h"
#include "browser/GpxImport.h"
#include "browser/KmlExport.h"
#include "browser/PhotoLibrary.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void Browseriptcfindandreplace(Browserrec* b) { NotBuilt("Browseriptcfindandreplace", "IPTC Find and Replace", b); }
void Browseriptcmultiplefindandreplace(Browserrec* b) {
    NotBuilt("Browseriptcmultiplefindandreplace", "IPTC Find and Replace Several", b);
}

// The file parameter has no name because it is not passed on; NotBuilt gets the mode alone.
void Opengpxfile(const FSSpec*, SInt16 mode) { NotBuilt("Opengpxfile", "Open Track File", nullptr, {mode}); }
void Opengpxfiles() { NotBuilt("Opengpxfiles", "Open Track Files in Folder", nullptr); }
void Applygpx(Browserrec* b) { NotBuilt("Applygpx", "Geotag from Track", b); }
void Showgpxdata() { NotBuilt("Showgpxdata", "Show Track Points", nullptr); }
void Createkml(Browserrec* b) { NotBuilt("Createkml", "Write KML File", b); }
void Deletegps(Browserrec* b) { NotBuilt("Deletegps", "Remove GPS Data", b); }
bool Selecttimezone() {
    // With false as the fixed result, a caller's branch for true does not run.
    NotBuilt("Selecttimezone", "Time Zone", nullptr);
    return false;
}

void Filekatalog(SInt16 withOptions) { NotBuilt("Filekatalog", "HTML Catalog", nullptr, {withOptions}); }

void Dobildaktionausfuehren(Bildrec* bild, SInt32 number, bool undo) {
    // The flag travels as a number beside the action number: number 3 with undo set gives {3, 1}.
    NotBuilt("Dobildaktionausfuehren", "Run Action", bild, {number, undo ? 1 : 0});
}
