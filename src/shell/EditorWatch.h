// Images handed to an external editor: the editor command writes the image
// to a file, and the main loop's idle chain watches that file. When the
// editor has saved it (its modification date changed), the file is read
// again into the image window and then deleted.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;

// Runs in every idle moment of the main loop: reloads every watched file
// whose modification date changed.
void Checkforupdates();

namespace pv::shell {

// How many idle moments a changed file that cannot be read (still held by
// the editor, removed, empty) is tried again before the watch ends.
inline constexpr SInt32 kEditorWatchRetries = 600;

// Starts watching `file` for `bild` with the file's modification date (in
// seconds) at the hand-over; a second watch of the same image replaces the
// first.
void WatchEditedFile(Bildrec* bild, const FSSpec& file, UInt32 modificationDate);
// The modification date watched for the image; 0 when none is watched.
UInt32 WatchedDate(const Bildrec* bild);
// Ends the image's watch without reloading (its window closes).
void StopWatching(const Bildrec* bild);
void ResetEditorWatches();

// The modification date of a file in seconds; 0 when it cannot be read.
UInt32 FileModificationDate(const FSSpec& file);

}  // namespace pv::shell
