// The slide show's loop and its two tasks. Until they are built the
// routines are stand-ins (SlideshowLoopStandIns.cpp): the loop only counts
// its calls, the loading task answers every request with a failed load,
// the music task plays nothing and waits for its stop request.
#pragma once

#include "platform/MacTypes.h"

struct Slideshowtaskrec;
struct Slideshowmusicrec;

// Gives the running slide show its time.
void Slideshowidle(SInt32 mode);

// The bodies of the loading task and the music task, each run on a thread
// of its own by Slideshowoeffnen with the task's mailbox. Each returns only
// after it has seen its quit (stop) request, setting Taskbeendet (Fertig)
// just before it returns; the record stays the caller's.
void Slideshowloadtask(Slideshowtaskrec* rec);
void Slideshowmusictask(Slideshowmusicrec* rec);
// Stops the music task of the show: sets its stop request and waits until
// it has finished.
void Slideshowmusikstoppen();
