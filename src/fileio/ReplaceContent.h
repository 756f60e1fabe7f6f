// Showing another image in an existing image window: the next or previous
// image of the folder, reverting, reloading a file an outside editor changed,
// and changing to another page of a multi-page file.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Moves the freshly loaded record `geladen` into the window's record `bild`:
// what `bild` held (undo levels, screen copies, layers, pixels and alpha
// with their colour tables, selection) is freed, the pixels, size, depth,
// resolution, palette, file and metadata are taken over, the page index is
// set, the zoom fits the image into the window (1.0 when it fits already),
// and the window is retitled and redrawn. `geladen` is consumed and nil
// afterwards. Callers other than the page change pass page 0.
void Replacebildcontent(Bildrec* bild, Bildrec*& geladen, SInt32 seitenindex);

// Reloads the image's file at page `seitenindex` and shows it in the window.
// Unsaved changes are asked about first as `sichernoption` says ('ask ',
// 'yes ', 'no  '); a cancel leaves the window as it is. The file read is the
// image's own file, or the originally chosen file when that one is gone.
// True when the page was loaded and shown.
bool Seitenwechselausfuehren(Bildrec* bild, OSType sichernoption, SInt32 seitenindex);

// Reads page `seitenindex` of the image's file into a record of its own,
// without touching the image or its window: the file is the one the page
// change reads. The caller frees the record (Fensterinhaltloeschen); nil
// when the page could not be read.
Bildrec* Seiteeinlesen(const Bildrec* bild, SInt32 seitenindex);
