// The film palette of an image window. Until they are built their routines
// are stand-ins (CloseImageStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
#pragma once

struct Bildrec;

// Closes the film palette (disposes it and clears Filmfenster).
void Filmfensterschliessen(Bildrec* bild);
