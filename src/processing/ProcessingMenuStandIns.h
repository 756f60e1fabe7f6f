// Processing routines that the Find and utilities menus call, not built
// yet: each records its call (windows/WindowStandIns.h) and tells the user
// that the command is not available yet. The issue that builds a routine
// replaces it here under the same name.
#pragma once

struct Bildrec;

void Vektorisieren(Bildrec* bild);   // vectorise the image
