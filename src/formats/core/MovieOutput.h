// Movie and PICS output (MovieFiles.cpp).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;
struct PrvMovieWriter;

// Writes the image as a movie file of one video track (time scale 600): the
// frames of an animation, the pages of a multi-page document, or the image
// as one sample of a tenth of a second. True when the whole file was
// written; a stopped progress dialog gives false without an alert.
bool Moviesichern(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent);

// When `rechteck` has the image's size and the image an alpha buffer of that
// size, the alpha buffer becomes the movie track's matte.
void Mattehinzufuegen(Bildrec* bild, const Rect& rechteck, PrvMovieWriter* film);

// PICS files (save code 17): the image, or each frame of an animation, as a
// 'PICT' resource of the file (ids from 128), and the frame delay as 'time'
// 128. With `anhaengen` the pictures are added to an existing file from
// `startid` on (32000: after its last picture, and the delay stays). True
// when everything was written; failures are reported by file name. The
// progress goes to `prozent` (nil: none) with a Stop button; a stop gives
// false without an alert and removes a file made here.
bool Picssichern(Bildrec* bild, const FSSpec& datei, SInt32 anhaengen, SInt32 startid, SInt32 modus,
                 Prozentdialogrec* prozent);
