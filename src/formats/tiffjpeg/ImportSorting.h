// Sorting imported files into folders and handing them on
// (ImportSorting.cpp), converting raw files to TIFF, and the post-processing
// of a camera download.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// The folder the last sorted file went to (volume and folder id).
extern FSSpec G_lastpasfile;

// Converts the raw file into a 16-bit linear TIFF with the raw decoder (the
// tool folder's "dcraw", else the installed one), written into the private
// temporary folder; true with `tiff` naming it (the caller removes it).
bool Dcrawgettiff(const FSSpec& quelle, FSSpec& tiff);
// Post-processes the downloaded files of G_filearr: their dates set from the
// capture date, sorted by date or extension ("digital camera photo download
// kind" 2 or 3), then with "digital camera use script" handed to the
// application of "downloadscript" as its documents; the list is emptied.
// Renaming with a stored pattern is not available yet and says so.
void Processwithscript();
// Moves the file and its THM and XMP side files into folder `ordnerid` of
// its volume; on success the FSSpec names the moved file. A file of
// the same name there is never replaced (the move fails).
OSErr Movefileandthmxmp(FSSpec& datei, SInt32 ordnerid);
// Sorts the file (with its side files) into folders named after its date:
// year / month / day, or one folder "month_day"; month and day get a leading
// blank or zero by the settings, the month its name with "browser add month
// name". Files without a date, or whose folder cannot be made, stay.
void Sortfileintosubfolderupondate(FSSpec& datei);
void Sortfileintosubfolderupondatev2(FSSpec& datei);
// Sorts the file into a folder named after its upper-case extension; a name
// without one stays.
void Sortfileintosubfolderuponextension(FSSpec& datei);
