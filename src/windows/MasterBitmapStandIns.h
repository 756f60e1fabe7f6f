// Stand-in for clearing the selected area of an image's pixels after the
// selection was lifted into a floating selection. The document windows' own
// issue replaces it with the real routine of the same name; the call is
// recorded in the shared stand-in log (windows/WindowStandIns.h).
#pragma once

struct Bildrec;

// Fills the selected area of the image's pixels with the background colour,
// retitles and redraws the window. The stand-in changes nothing.
void Pvdeleteselectioninmasterbitmap(Bildrec* bild);
