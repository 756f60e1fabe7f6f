// Stand-in for the alpha window of the image processing operations (the
// window that shows an image's alpha channel as a grey image). Its own issue
// replaces it with the real routine of the same name. Each call is recorded
// in the shared stand-in log (windows/WindowStandIns.h).
#pragma once

struct Bildrec;

// Closes the window that shows the alpha channel of `bild`, if one is open.
// No such window can be opened yet: the stand-in records the call.
void Closeassociatedalphawindow(Bildrec* bild);
