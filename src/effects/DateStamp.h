// The date stamp and the grabber's options. Until they are built their
// routines are stand-ins (ContextEffectStandIns.cpp): each records its call
// in the stand-ins' call log and does the least that is sound; a command of
// its own says in an alert that it is not available.
#pragma once

struct Bildrec;

void Graboptions();                                // options of the video grabber

void Datetimeoptions();                            // options of the date stamp

void Insertdatetime(Bildrec* bild);                // stamps the EXIF date into the image
