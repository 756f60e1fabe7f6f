// GPS positions of images and browser files. Until they are built their
// routines are stand-ins (ShellMenuStandIns.cpp): each records its call in
// the stand-ins' call log and does the least that is sound; a command of its
// own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;
struct Bildrec;

void Addeditgps(Browserrec* browser);

// GPS menu: map views (mode 0 to 2), setting and editing positions, tracks,
// KML and removal.
void Browsershowfileingoogle(Browserrec* browser, SInt16 mode);

void Browsersetgps(Browserrec* browser, SInt16 variant, void* position);

void Bildsetgps(Bildrec* bild, SInt16 variant, void* position);

void Bildaddgps(Bildrec* bild);
