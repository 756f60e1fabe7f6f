// Embedded thumbnails and file previews.
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/files/Files.h"

// Writes the EXIF thumbnail of a JPEG file as a file of its own.
bool Extractexifjpeg(const FSSpec& quelle, const FSSpec& ziel);

struct Bildrec;

void Showexifthumbail(Bildrec* bild);   // opens the thumbnail embedded in the EXIF data

void Showxmpthumbail(Bildrec* bild);    // opens the thumbnail embedded in the XMP packet
