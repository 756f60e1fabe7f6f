// Drawing the pages of the file-list window. Until they are built their
// routines are stand-ins (WindowEventStandIns.cpp): each records its call in
// the stand-ins' call log and does the least that is sound; a command of its
// own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

void Listegroessesetzen(SInt32 width, SInt32 height);
