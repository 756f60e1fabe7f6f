// PDF pages in and out: the reader is Pdfauspacken (TiffJpegReaders.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Parameterrec;
struct Prozentdialogrec;

// Rendering resolutions a PDF page is read at.
inline constexpr SInt32 kPdfminaufloesung = 30;
inline constexpr SInt32 kPdfmaxaufloesung = 4000;

// The PDF options dialog before an interactive read: on OK the answers are
// stored in the settings and copied into `auswahl` (resolution, depth,
// dither, crop box, asking again); false on Cancel.
bool Pdfoptionenfragen(Parameterrec& auswahl);

// Page `seite` (from 0) of a document of `anzahl` pages read from its file
// without a window, whatever page the settings open by default; nil when it
// cannot be read. The caller frees it (Fensterinhaltloeschen).
Bildrec* Dokumentseiteladen(const FSSpec& datei, SInt32 seite, SInt32 anzahl);

// Writes the image as a PDF file: with `alleseiten` every page of a
// multi-page document (loaded from its file) or every frame of an animation,
// otherwise the given pixels as one page. A page is width x 72 / resolution
// points wide (a single image 1 point per pixel). True when the whole file
// was written; an existing file is replaced only then.
bool Pdfeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  bool alleseiten, Prozentdialogrec*& prozent);
// Combines the images and PDF files of a folder (BMP, PNG, PDF, PCT, TIF,
// JPG, in name order) into one PDF in "Pixvane Archive/<folder name>" of the
// home folder; with "batch combine pdf delete original" each combined file
// is moved there. Nothing is made for fewer than two files. True when the
// document was written.
bool Combinepdf(const FSSpec& ordner);
