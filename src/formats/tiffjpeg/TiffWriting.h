// The TIFF writer (save-format code 3) and the joining of single-page TIFF
// files into multi-page ones.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// Writes the image (or every frame of an animation as a page) as a TIFF file;
// true when the file, all pages included, was written.
bool Tiffeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, double aufloesungx,
                   double aufloesungy, SInt32 modus, Prozentdialogrec* prozent);

// Writes one page as a complete single-image TIFF file at the target; the page
// title is appended to the progress text (empty for a single image).
bool Tiffschreiben(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, double aufloesungx,
                   double aufloesungy, SInt32 modus, Prozentdialogrec* prozent, const Str255& seitentitel);

// Sets the image's format text after a successful TIFF save: "TIFF " and the
// name of the chosen compression.
void Tiffbemerkungsetzen(Bildrec* bild);

// Appends the single page of the source TIFF file to the target TIFF file (same
// byte order); with `loeschen` the source is deleted after a successful append.
// Failures are reported by alerts.
void Tiffanfuegen(const FSSpec& quelle, const FSSpec& ziel, SInt32 modus, bool loeschen);
