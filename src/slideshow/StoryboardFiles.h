// Storyboard files: opening and saving them. Until they are built their
// routines are stand-ins (StoryboardStandIns.cpp,
// fileio/SaveStandIns.cpp): each records its call in the stand-ins' call
// log; opening makes no window, saving writes nothing.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Storyboardrec;

// Opens a storyboard file as a storyboard window; true on success. The
// stand-in returns false.
Boolean Storyboardladen(const FSSpec& datei, SInt32 modus, bool& abgebrochen);

// Writes a storyboard document (askName shows the save dialog). On success
// the storyboard has a file and is unchanged. The stand-in tells the user
// that saving is not available (message 321, routed like every other message
// of its caller) and leaves the storyboard as it was, changed, so that a
// close that depends on the save does not happen.
void Storyboardspeichern(Storyboardrec* storyboard, const FSSpec& file, bool askName);

void Storyboardslideshow(Storyboardrec* storyboard);

void Storyboardsave(Storyboardrec* storyboard, SInt16 art);
