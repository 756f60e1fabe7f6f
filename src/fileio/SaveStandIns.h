// Stand-ins for the save routines of the image, layout, file-list and
// storyboard documents until their writers exist, and the layout's close
// question, which is complete here. None of the stand-ins writes anything:
// each tells the user that saving is not available (routed like every other
// message of its caller) and leaves the document as it was, changed, so that
// a close that depends on the save does not happen. Every call is recorded
// in the stand-ins' call log (windows/WindowStandIns.h).
#pragma once

#include <functional>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "prefs/SettingsRecords.h"

struct Bildrec;
struct Layoutrec;
struct Storyboardrec;

// The central save routine of an image: `target` is the proposed (with
// askName) or the actual file; unicodeName and unicodeNameFlag carry the
// long name to use; askName shows the save dialog; unattended leaves the
// window as it is (a selection is not ended first); selectionOnly writes
// only the selection; saveCopy keeps the window bound to its old file;
// reportMode routes messages (0 interactive, 1 batch, 2 slideshow,
// 4 browser); splitAllowed offers tiles in the dialog. True when saved.
// The stand-in reports message 320 with the image's name and returns false.
bool Bildspeichern(Bildrec* bild, FSSpec target, HFSUniStr255& unicodeName, SInt32& unicodeNameFlag, bool askName,
                   bool unattended, bool selectionOnly, bool saveCopy, SInt32 reportMode, bool splitAllowed,
                   Speichereinstellungen& settings);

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

namespace pv::standins {

// Test hook of the image save stand-in: while set, Bildspeichern calls it
// (with the image, its own copy of the target, askName and selectionOnly)
// instead of reporting, and returns its answer. A hook that "saves" sets what
// a save would set (file, has-file flag, changed flag). nullptr removes it.
using ImageSaveHook = std::function<bool(Bildrec* bild, FSSpec& target, bool askName, bool selectionOnly)>;
void SetImageSaveHook(ImageSaveHook hook);

}  // namespace pv::standins
