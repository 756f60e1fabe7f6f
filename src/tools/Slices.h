// Slices of an image and slice files. Until they are built their routines are
// stand-ins (ContextToolStandIns.cpp, KeyToolStandIns.cpp,
// ToolBatchStandIns.cpp, ToolRoutineStandIns.cpp): each records its call in
// the stand-ins' call log and does the least that is sound; a command of its
// own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"

struct Bildrec;

// The slice under the window-local point and the part hit (4 inside); the
// stand-in finds a slice whose rectangle holds the point (part 4) and never
// makes it current.
bool Klickinvorhandenenslice(Bildrec* bild, Point lokal, SInt16& teil, SInt32& index, bool nichtwaehlen);

// Slice files, the slice grid, removing all slices and the slices as an
// HTML image map.
void Savecurrentslices(Bildrec* bild);

void Opencurrentslices(Bildrec* bild);

void Createdslicedimage(Bildrec* bild);

void Deleteallslices(Bildrec* bild);

void Copyslicesasmap(Bildrec* bild);

// Moves the current slice by (dv, dh).
void Moveslice(Bildrec* bild, SInt32 dv, SInt32 dh);

// Reads a slice file into the image's slices.
OSErr Openslicefile(const FSSpec& datei, Bildrec* bild);

void Werkzeugsliceaendern(Bildrec* bild, Point where, const EventRecord& event, bool shift, bool command, bool option);
