// Bad pixels of a camera's sensor: learning the runs of bright pixels of a
// dark frame, bad-pixel files (type 'badp': the whole 1,600,012-byte table,
// little-endian, read through the bounded reader) and repairing the runs in
// later photographs by interpolating between the pixels beside them.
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
