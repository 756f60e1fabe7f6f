// The background image-loading task of an image window: while the user looks
// at one image of a folder the task loads the next one, so that stepping to it
// shows it at once.
//
// The task and the main thread share one control block, and every field of
// it is read and written under the block's lock. The task loads in batch mode
// without a window (its messages go where batch messages go), with the
// settings the main thread had when it asked, and never touches a window or
// the image list. Ending the task waits for a load that is running (a load is
// never cut off half-way) and frees a record that nobody took.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"

struct Bildrec;

struct Bildloadtaskrec {
    std::mutex lock;                   // guards every field below
    std::condition_variable changed;   // signalled on every change of the flags
    bool stop{};                       // the main thread asks the task to end
    bool finished{};                   // the task has left its loop
    bool done{true};                   // no request is pending
    FSSpec file;                       // the file requested (or loaded last)
    bool fileValid{};                  // `file` names a request that was made
    Bildrec* result{};                 // the record loaded in advance; whoever takes it owns it
    Parameterrec settings{};           // the settings at the time of the request
    std::thread thread;
};

// Makes the control block into `task` and starts the task; leaves `task` nil
// when either fails. Does nothing when `task` is set already.
void Initbildloadtask(void*& task);

// The task's body: loads what is requested until asked to stop; returns 0.
SInt32 Bildloadtask(Bildloadtaskrec* block);

// Ends the task (after the load that is running), frees the block and a
// record that was loaded but not taken, and clears `task`. Nothing when nil.
// A wait longer than 180 ticks shows note 4019 until the load has ended.
void Exitbildloadtask(void*& task);

// Asks the task to load `file` next. Waits for a load that is running; a
// record loaded before and not taken is freed.
void Bildloadtaskanfordern(void* task, const FSSpec& file);

// Takes the record loaded in advance for `file`: waits for a load that is
// running, then hands over the record when the last request was `file` and it
// loaded (the caller owns it); nil otherwise (nothing is freed).
Bildrec* Bildloadtaskabholen(void* task, const FSSpec& file);

namespace pv::fileio::detail {
// How many records were handed over by Bildloadtaskabholen since start.
SInt32 PreloadedRecordsTaken();
// How many loads the task has run since start.
SInt32 BackgroundLoadsRun();
// Test hooks: a loader the task calls instead of the open routine (nil: the
// open routine), and a routine called with the wait note once it is drawn.
void SetBackgroundLoaderForTests(Bildrec* (*loader)(const FSSpec&));
void SetWaitNoteObserverForTests(std::function<void(DialogRef)> observer);
}  // namespace pv::fileio::detail
