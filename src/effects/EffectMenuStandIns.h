// Effect routines that the Find, acquisition and utilities menus call, not
// built yet: each records its call (windows/WindowStandIns.h) and tells the
// user that the command is not available yet. The issue that builds a
// routine replaces it here under the same name.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

void Suchernundersetzen(Bildrec* bild);  // find and replace a colour
void Downloadfromfolder();               // download images from a folder
void Learnbadpixels(Bildrec* bild);      // learn the bad pixels of a dark frame
void Openbadpixel();                     // open a bad-pixel file
void Savebadpixel();                     // save the bad-pixel table
