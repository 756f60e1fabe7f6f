// Stand-in for saving an undo level before a change. The effects and undo
// issue replaces it with the real routine of the same name. No undo level is
// kept yet: the call is recorded (windows/WindowStandIns.h) and the image is
// left as it is.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Saves the image's state as an undo level: `undoText` names the change in
// the Undo item, `contentFlags` says what the level covers, `warn` allows the
// low-disk-space warning.
void Bildretten(Bildrec* bild, SInt16 undoText, SInt16 contentFlags, bool warn);
