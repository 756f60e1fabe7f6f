// Layout documents (type 'Layo'): opening and saving them, and the layout's
// close question. Until opening and saving are built they are stand-ins
// (LayoutDocumentStandIns.cpp, SaveStandIns.cpp): each records its call in
// the stand-ins' call log; opening opens nothing, saving tells the user that
// saving is not available (message 321, routed like every other message of
// its caller) and leaves the layout as it was, changed, so that a close that
// depends on the save does not happen. The close question is complete.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Layoutrec;

// Opens a layout document in a new layout window.
void Layoutladen(const FSSpec& datei);

// Writes a layout document (with saveAs the save dialog chooses the file,
// which becomes `file`). On success the layout has a file and is unchanged.
void Layoutspeichern(Layoutrec* layout, FSSpec& file, bool saveAs, bool showProgress);

// Whether a layout may close: a layout that is unchanged, or any layout while
// "show save command" is off, may close. Otherwise the answer is "save" for
// 'yes ', else the save-changes question (closing form unless quitting):
// "don't save" allows closing, "cancel" refuses, "save" runs Layoutspeichern
// (save-as when the layout has no file) and allows closing only when the
// layout then has a file and is no longer changed, so that a failed save
// never loses the changes.
bool Aktlayoutwirklichschliessen(bool quitting, OSType saveOption, Layoutrec* layout);
