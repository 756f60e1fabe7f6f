// Text rendering and the tool cursors of image windows. Until they are built
// their routines are stand-ins (DrawingStandIns.cpp): each records its call
// in the stand-ins' call log and does the least that is sound; a command of
// its own says in an alert that it is not available.
#pragma once

struct Bildrec;

// The transparent colour: windows/SelectionMarquee.h.
// The text tool's box with its text (nothing drawn yet).
void Textboxausgeben(Bildrec* bild);
