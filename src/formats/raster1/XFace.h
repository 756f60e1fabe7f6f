// The X-Face format's clipboard copies: the image (or its selection) as an
// X-Face text, and the path of the image's file as text.
#pragma once

struct Bildrec;

// The working pixels as X-Face code on the clipboard ('TEXT').
void Copyasxface(Bildrec* bild);
// The path of the image's file on the clipboard as 'utxt' and 'TEXT':
// colon-separated with hfs (the volume's name first), else POSIX.
void Copypath(Bildrec* bild, bool hfs);
