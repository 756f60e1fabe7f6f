// Stand-ins for the copy commands that write an image or its path in another
// form, not built yet: each records its call and tells the user that the
// command is not available.
#pragma once

struct Bildrec;

void Copyasxface(Bildrec* bild);
// The path of the image's file as text: colon-separated with hfs, else POSIX.
void Copypath(Bildrec* bild, bool hfs);
