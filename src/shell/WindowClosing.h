// Closing document windows with the save question, closing everything for
// quitting, saving all changed documents, and the Window menu's entry of the
// front window.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"
#include "records/CloseOptions.h"

struct Bildrec;
struct Storyboardrec;

// The save options (kSaveAsk, kSaveYes, kSaveNo): records/CloseOptions.h.

// Asks about (and saves) a changed image before its window closes; true when
// it may close.
bool Bildwirklichschliessen(Bildrec* bild, bool quitting, OSType saveOption);
bool Aktstoryboardwirklichschliessen(Storyboardrec* storyboard, bool quitting, OSType saveOption);
// Closes one window of any document kind.
void Fensterptrschliessen(WindowRef window, OSType saveOption);
// Closes all document windows; when quitting sets Ende first (cleared again
// on a cancel) and records the reopen lists.
void Alleschliessen(bool quitting, OSType saveOption);
// Saves every changed image and layout (and the file list when in front).
void Allesichern(bool sameFolder);
// The Window-menu slot of the front window (or of the image or browser it
// belongs to); -1 when none.
SInt32 Aktuellesfenster();
