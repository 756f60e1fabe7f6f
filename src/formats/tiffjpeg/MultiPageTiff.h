// Operations on multi-page files: splitting a multi-page file into single
// TIFF files, putting an edited page back into its multi-page TIFF file,
// writing every page of a document into one multi-page TIFF, and the choice
// of the page that readers of multi-page sources open.
#pragma once

#include "foundation/SmallUtilities.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// Asks for a name with the save dialog and writes every page of the image's
// file as "<name> 001.tif", "<name> 002.tif", ... in the chosen folder (the
// name without its extension, cut to 23 characters). Stops at the first page
// that cannot be read or written; the pages written stay.
void Segmenttifffile(Bildrec* bild);

// Rewrites the multi-page TIFF file `ziel` (the image's own file) with the
// image's page (Seitenindex of Seitenanzahl) replaced by the pixels given;
// only the first page carries metadata. The new file is assembled beside the
// target and takes its place only when every page was read and written; on
// any failure the target is as it was. True on success.
bool Tiffmultipageaendern(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                          SInt32 modus, Prozentdialogrec* prozent);

// Writes the `seiten` pages of the source document into one multi-page TIFF
// at the target, assembled beside it and put in its place only when all
// pages were written. True on success.
bool Converttotiff(const FSSpec& quelle, const FSSpec& ziel, SInt32 seiten, SInt32 modus);

// The page of a multi-page source to open, by "open tiff multipage kind": 0
// the next page of the page counter (the count stays), 1 the first, 2 the
// middle, 3 the last, 4 the page "open multipage page"; with 1 to 4 the
// count becomes 1. Nothing happens for fewer than two pages.
void Seitebestimmen(SInt32& anzahl, SInt32& index, SInt32 modus, Seitenzaehlerrec* zaehler);
