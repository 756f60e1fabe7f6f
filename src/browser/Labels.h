// Labels, ratings, lock and folder icon of browser files.
// Until they are built their routines are stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (false, or the status unimpErr).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// Writes the label into the file's XMP data.
bool Setxmplabel(const FSSpec& datei, SInt32 label);

struct Browserrec;

void Browsersetlabel(Browserrec* browser, SInt16 label);

void Browsersetrating(Browserrec* browser, SInt16 bewertung);

void Browserlockunlock(Browserrec* browser, SInt16 sperren);

void Browsersetfoldericon(Browserrec* browser);
