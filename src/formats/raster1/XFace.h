// The X-Face format's clipboard copies: the image as an X-Face text, and the
// path of the image's file as text. Until they are built the routines are
// stand-ins (CopyFormatStandIns.cpp): each records its call and tells the
// user that the command is not available.
#pragma once

struct Bildrec;

void Copyasxface(Bildrec* bild);
// The path of the image's file as text: colon-separated with hfs, else POSIX.
void Copypath(Bildrec* bild, bool hfs);
