// The central save routine of image documents, the writer dispatch by save
// code and the series of one save (tiles, pages, movie frames, the
// low-resolution companion).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/SettingsRecords.h"

struct Bildrec;
struct Prozentdialogrec;

// Writes one image window's document. `ziel` proposes the name (with
// `namefragen`, which shows the save dialog) or is the file to write;
// `unicodename`/`unicodeflag` carry the long name to use; `unbeaufsichtigt`
// leaves the window as it is; `nurauswahl` writes only the selection (the
// dialog may change it); `kopie` keeps the window bound to its old file;
// `modus` routes messages (0 interactive, 1 batch, 2 slideshow, 4 browser);
// `splittenerlaubt` offers tiles in the dialog; `einstellungen` are the save
// settings to use. True when everything asked for was written. A failed,
// cancelled or interrupted save leaves an existing target file as it was.
bool Bildspeichern(Bildrec* bild, FSSpec ziel, HFSUniStr255& unicodename, SInt32& unicodeflag, bool namefragen,
                   bool unbeaufsichtigt, bool nurauswahl, bool kopie, SInt32 modus, bool splittenerlaubt,
                   Speichereinstellungen& einstellungen);

// The save dialog hands out a short form of a long name beside the full
// name; the file is written under the short form and renamed to the full
// name afterwards. When the full name fits a file record (FSSpec), `ziel`
// takes it and the write goes there directly. Otherwise the short form must
// not meet another file: a free short name is taken instead, so that the
// rename after the write is the only step that replaces anything.
void Langennamenutzen(FSSpec& ziel, const HFSUniStr255& unicodename, SInt32 unicodeflag);

// The question about an image's transparent colour before writing save
// code `code`: a 32-bit image may get an alpha channel built from the colour
// (alert 527, interactive use only); a format that keeps no transparency
// says so (message 144). False when the user asked to stop the save.
bool Transparenzpruefen(Bildrec* bild, SInt16 code, SInt32 modus);

// The small grey GIF companion "<base>_low.gif" beside a written file
// (fileio/SaveSeries.cpp); its result does not affect the save.
void Lowsrcspeichern(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                     Prozentdialogrec* prozent);
