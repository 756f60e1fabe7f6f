// Closing image windows and freeing image records.
//
// Fenster_loeschen closes an image window with its palettes (keeping the
// palettes' and the window's positions in the settings), frees everything
// the record owns and unlinks the record from the image list; an image that
// a layout shows may not close. Fensterinhaltloeschen frees a record that
// was made without a window (readers, batch conversion, thumbnails).
// Bildinhaltloeschen frees what a record owns but not its windows, controls
// or the record itself.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// Message of string list 400: the image "#" is placed in a layout.
inline constexpr SInt16 kMeldungbildinlayout = 10;

// Closes the image of `bild` (its alpha-channel view window first, then the
// palettes, the window, and frees the record). `refused` is set when a
// layout uses the image; nothing is closed then. A record that has no
// window is freed the same way.
void Fenster_loeschen(Bildrec* bild, bool& refused);
// The same for the image whose window `window` is. A window that is no image
// window is looked up among the info, tool box, pattern and colour palettes
// of the listed images; such a palette is closed and its field cleared.
void Fenster_loeschen(WindowRef& window, bool& refused);

// Frees everything `image` owns except its windows, controls and the record.
void Bildinhaltloeschen(Bildrec* image);
// Frees the image's slices with their texts and empties the list.
void Slicesfreigeben(Bildrec* image);
// Frees a record and its contents, unlinking it when it is listed; nil after.
void Fensterinhaltloeschen(Bildrec*& image);
// True when Dateivorhanden is set, or else when the Finder information of
// the file named by Dateispec can be read.
bool Bildspecvalid(const Bildrec* image);
// Removes the zoom entry field of the image window's bottom bar, if any.
void Bildtexteditentfernen(Bildrec* bild);

// The number of image windows open (records in the image list).
SInt32 Bildfenstercount();

// Closes the palette and clears its field in the image record (nothing when
// it is not open).
void Ggfschliessen(WindowRef& palette);
