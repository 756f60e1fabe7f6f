// Starting and ending the slide show, and its random order.
//
// One show exists at a time; its state is G_slideshowrec
// (records/SlideshowRecords.h). The show runs over the global file list
// (fileio/FolderLists.h) and is driven by the loop (SlideshowLoop.h).
#pragma once

#include <cstdint>

#include "platform/MacTypes.h"

struct Dateinamenrec;

// Starts a show of the current file list, or, when the list is empty, of a
// folder (or the folder of a file) the user chooses. `zuruecksetzen` clears
// the show record first (false when a show is resumed on the record of the
// last one); `startposition` is the 1-based position where order 0 begins;
// `ausordner` tells that the list was read from a folder, so that the loop
// may read it again; with `startsuchen` the first slide follows the order
// setting (false when resuming). Nothing opens when the user cancels or the
// list stays empty; a show that cannot open frees the list.
void Slideshowstarten(bool zuruecksetzen, SInt32 startposition, bool ausordner, bool startsuchen);

// Opens the show window (full screen or a window); with `mitpuffern` its two
// pixel buffers are made and the window drawn at once, with `mitladetask`
// the loading task starts. 0, or the status of the window or buffer that
// could not be made (nothing of the show is left open then). A show window
// that is still open is closed first.
SInt16 Slideshowoeffnen(bool mitpuffern, bool mitladetask);

// Ends the show: stops its tasks, closes its windows and frees its buffers;
// nothing without a show window. When the loading task does not end within
// 180 ticks the wait note (dialog 4019) appears; its Stop button lets the
// show close at once, and the task's record is freed when the task ends.
// The file list stays for next and previous image commands and resuming
// unless it is empty or the show had gone past its end.
void Slideshowschliessen();

// The random order: every entry first records its neighbours in the list
// order (Zufallvoriger, Zufallnaechster), then the list is shuffled, every
// order equally likely for any length. `letzterindex` is the index of the
// last entry (the list's own length counts when they differ). The seed
// comes from the clock; the second form takes it (tests).
void Slideshowmischen(Dateinamenrec*& anfang, SInt32 letzterindex);
void Slideshowmischen(Dateinamenrec*& anfang, SInt32 letzterindex, std::uint64_t startwert);
