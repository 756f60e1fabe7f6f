// Bad pixels of a camera's sensor: learning, files and repair. Until they are
// built their routines are stand-ins (EffectBatchStandIns.cpp,
// EffectMenuStandIns.cpp): each records its call in the stand-ins' call log
// and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;

// Reads a bad-pixel file into the table held for Removebadpixels.
OSErr Doopenbadpixelfile(const FSSpec& datei);

// Repairs the pixels of the bad-pixel table held.
OSErr Removebadpixels(Bildrec* bild, bool batch);

void Learnbadpixels(Bildrec* bild);      // learn the bad pixels of a dark frame

void Savebadpixel();                     // save the bad-pixel table
