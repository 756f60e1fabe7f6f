// Stand-in for the info palette's comment hand-over that the save routine
// calls before writing. The tools' own issue replaces it; until then it
// records its call (windows/WindowStandIns.h) and changes nothing: the
// image's comment is what the record holds.
#pragma once

struct Bildrec;

// Copies a comment being edited in the info palette into the image.
void Datenauslesen(Bildrec* bild);
