// Stand-ins for the TIFF and JPEG commands that the contextual menu of an
// image window calls and that are not built yet: each records its call and
// tells the user that the command is not available.
#pragma once

struct Bildrec;

void Segmenttifffile(Bildrec* bild);    // writes each page of the multi-page TIFF file as a file of its own
void Showexifthumbail(Bildrec* bild);   // opens the thumbnail embedded in the EXIF data
void Showxmpthumbail(Bildrec* bild);    // opens the thumbnail embedded in the XMP packet
