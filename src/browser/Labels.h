// Labels, ratings, lock and folder icon of browser files (Labels.cpp).
// The label is the Finder label (bits 1 to 3 of the Finder flags, kept in
// the item's sidecar) and, with "browser store label in xmp", the XMP label
// name inside the image file; the rating is the XMP rating; the lock is the
// file's write permission.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;
struct Browserdateirec;

// Writes the XMP label name of label 1..7 (another value removes it) into a
// JPEG or TIFF file or the sidecar of a camera raw file: its status (shown
// with the file's name), -1 for files of other kinds.
OSErr Setxmplabel(const FSSpec& datei, SInt32 label);

// Writes the XMP rating (0..5) into a JPEG, TIFF or PNG file or the sidecar
// of a camera raw file; an alias or link is followed. Its status (shown
// with the file's name), -1 for files of other kinds.
OSErr Setratingforfile(const FSSpec& datei, SInt32 bewertung);

// Labels the selected entries whose label differs (every selected entry for
// a negative label, which clears the label).
void Browsersetlabel(Browserrec* browser, SInt16 label);
// The same for one entry of the browser, selected or not.
void Browsersetlabelone(Browserrec* browser, SInt16 label, Browserdateirec* eintrag);

// Rates the selected entries whose rating differs.
void Browsersetrating(Browserrec* browser, SInt16 bewertung);

// Locks (sperren 1: no write permission for anyone) or unlocks (0: write
// permission for the owner) the selected files whose state differs.
void Browserlockunlock(Browserrec* browser, SInt16 sperren);

// Gives the folder of each selected image a custom icon made from it; with
// several, the last one's stays.
void Browsersetfoldericon(Browserrec* browser);
