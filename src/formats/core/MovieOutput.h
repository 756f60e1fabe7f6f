// Movie and PICS output. PICS files are still a stand-in in the batch
// (BatchFunctionStandIns.cpp).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// Writes the image as a movie file of one video track (time scale 600): the
// frames of an animation, the pages of a multi-page document, or the image
// as one sample of a tenth of a second. True when the whole file was
// written; a stopped progress dialog gives false without an alert.
bool Moviesichern(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent);

// PICS files (save code 17): adds the image's frames to a PICS file.
bool Picssichern(Bildrec* bild, const FSSpec& datei, SInt32 a, SInt32 b, SInt32 c, SInt32 d);
