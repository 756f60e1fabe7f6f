// Operations on multi-page TIFF files. Until they are built their routines
// are stand-ins (TiffJpegCommandStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
#pragma once

struct Bildrec;

void Segmenttifffile(Bildrec* bild);    // writes each page of the multi-page TIFF file as a file of its own
