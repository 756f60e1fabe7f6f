// Events to an external editor, the desktop picture and launching
// applications. Until they are built their routines are stand-ins
// (CloseImageStandIns.cpp, EditWindowStandIns.cpp): each records its call in
// the stand-ins' call log and does the least that is sound; a command of its
// own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;

// Tells the application that asked to edit a file that it was closed.
void Eventaneditcallersenden(SInt32 kind, const FSSpec& file, const FSSpec& original, OSType openType);

// Use the image as the desktop picture.
void Bildalsbackgroundverwenden(Bildrec* bild);
