// Stand-ins for the save routines of the layout, file-list and storyboard
// documents until their writers exist, and the layout's close question,
// which is complete here. The image's save routine is fileio/Save.h,
// included here for the callers of all document saves. None of the
// stand-ins writes anything: each tells the user that saving is not
// available (routed like every other message of its caller) and leaves the
// document as it was, changed, so that a close that depends on the save
// does not happen. Every call is recorded
// in the stand-ins' call log (windows/WindowStandIns.h).
#pragma once

#include "fileio/Save.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "prefs/SettingsRecords.h"

struct Bildrec;
struct Layoutrec;
struct Storyboardrec;

// Writes a layout document (with saveAs the save dialog chooses the file,
// which becomes `file`). On success the layout has a file and is unchanged.
// The stand-in reports message 321 and changes nothing.
void Layoutspeichern(Layoutrec* layout, FSSpec& file, bool saveAs, bool showProgress);

// Writes the file-list window's contents as a text file chosen in a save
// dialog. The stand-in reports message 321.
void Listespeichern();

// Writes a storyboard document (askName shows the save dialog). On success
// the storyboard has a file and is unchanged. The stand-in reports message
// 321 and changes nothing.
void Storyboardspeichern(Storyboardrec* storyboard, const FSSpec& file, bool askName);

// Whether a layout may close: a layout that is unchanged, or any layout while
// "show save command" is off, may close. Otherwise the answer is "save" for
// 'yes ', else the save-changes question (closing form unless quitting):
// "don't save" allows closing, "cancel" refuses, "save" runs Layoutspeichern
// (save-as when the layout has no file) and allows closing only when the
// layout then has a file and is no longer changed, so that a failed save
// never loses the changes.
bool Aktlayoutwirklichschliessen(bool quitting, OSType saveOption, Layoutrec* layout);
