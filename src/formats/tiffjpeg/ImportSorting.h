// Sorting imported files into folders and handing them on
// (ImportSorting.cpp). The raw conversion to TIFF (Dcrawgettiff) is still a
// stand-in in the batch (BatchFunctionStandIns.cpp).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// The folder the last sorted file went to (volume and folder id).
extern FSSpec G_lastpasfile;

bool Dcrawgettiff(const FSSpec& quelle, FSSpec& tiff);
// Moves the file and its THM and XMP side files into folder `ordnerid` of
// its volume; on success the specification names the moved file. A file of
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
