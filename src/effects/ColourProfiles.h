// Colour profiles of an image. Until they are built their routines are
// stand-ins (EffectBatchStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;

// Converts the pixels to the colour profile of the file and embeds it.
OSErr Changecolorprofile(Bildrec* bild, const FSSpec& profil, bool batch);
