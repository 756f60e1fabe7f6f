// The slide show's loop: one bounded step of work per call from the event
// loop's idle work (and from the show's commands after they changed the
// current index), the loading task that decodes the next slide, and the
// background music.
#pragma once

#include <functional>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "slideshow/SlideshowTasks.h"

// One pass of the loop. With `warten` a pass that needs a slide waits for the
// loading task (after 180 ticks with a note whose Stop ends the show) instead
// of returning, so that the wanted slide is shown at once.
void Slideshowidle(bool warten);

// Starts the loading task of the show (G_slideshowrec.Ladetask) with the
// application's loader, unless one runs.
void Slideshowladetaskoeffnen();
// Ends the loading task: waits for its end, after 180 ticks with a note and
// its Stop button; a task still decoding when the user stops the wait frees
// its record itself when it ends. The field becomes nil.
void Slideshowladetaskschliessen();
// Starts the background music of the file (G_slideshowrec.Musiktask); a file
// that cannot be played leaves the show silent. False then.
bool Slideshowmusikstarten(const FSSpec& datei);
// Stops the music task and frees its record; the field becomes nil. Waits at
// most 180 ticks, then leaves the record to the task.
void Slideshowmusikstoppen(Slideshowmusicrec*& musik);

// Re-reads the show's source folder; when its file list differs, the list is
// replaced and the show positioned at the shown file (or the first that
// sorts after it). `geaendert` tells whether it did.
void Slideshowcheckforchanges(bool& geaendert);

// The same-name sound of the shown slide (".WAV", else ".AIFF" beside the
// file), started when the setting asks for it.
void Slideshowsoundstarten();

namespace pv::slideshow {
// The elapsed-time text of a tick count ("07", "03:07", "01:03:07").
Str255 Zeittextvon(UInt32 ticks);
// Replace the tick source and the loader of the loading task (tests); nil
// restores TickCount and the application's loader.
void SetTickSourceForTests(UInt32 (*ticks)());
void SetLoaderForTests(Slideshowladeroutine laden);
}  // namespace pv::slideshow
