// Stand-ins for the effect commands that the contextual menu of an image
// window calls and that are not built yet: each records its call and tells
// the user that the command is not available (foundation/NotAvailable.h).
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

void Expandcontractselection(Bildrec* bild);       // grows or shrinks the selection by a chosen width
void Editsliceurl(Bildrec* bild, SInt32 index);    // edits the link of the slice
void Graboptions();                                // options of the video grabber
void Datetimeoptions();                            // options of the date stamp
void Insertdatetime(Bildrec* bild);                // stamps the EXIF date into the image
