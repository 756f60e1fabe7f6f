// The main event loop: installs the Apple event handlers, serves the
// application's socket for events from other processes, does the start-up
// chores and then runs the cooperative loop until the quit flag Ende is set.
// Each pass gives the background work its time, opens the next queued file
// when nothing else waits, sets the cursor, waits for the next event with a
// sleep time that depends on what is busy and hands the event on by its kind.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/ui/Events.h"
#include "records/SlideshowRecords.h"  // G_slideshowspec

// Runs the loop; returns when Ende is set.
void Hauptschleife();

// Shared state the loop resets at its start.
extern bool G_uselastclipboardsettings;  // the next paste uses the last clipboard settings
// The file-name extensions and file types the movie importer opens.
extern SInt32 G_qt_extensioncount;
extern Handle G_qt_extensionrec;
extern SInt32 G_qt_typcount;
extern Handle G_qt_typrec;

namespace pv::shell {

// What decides how long WaitNextEvent may sleep.
struct SleepInputs {
    bool sequenceGrabberActive = false;  // video capture is open
    bool filesQueued = false;            // the input queue is not empty
    bool moviePlaying = false;           // a frame animation or movie plays
    bool slideshowRunning = false;       // a slide show runs
    bool toolTracking = false;           // the cursor must follow the mouse closely
    bool frontProcess = false;           // the application is the front process
};
// The sleep time in ticks: 0 while something is busy, 1 while a tool
// follows the mouse, 15 in front, 60 behind.
UInt32 SleepTicks(const SleepInputs& in);

// The process arguments whose paths the loop queues at its start (argv[0]
// the program, not queued). The arguments are copied.
void SetLoopArguments(int argc, const char* const* argv);

// Test hook: called at the end of every pass with the pass number (from 1)
// and whether the pass was idle (no event to dispatch); nil removes it.
using PassObserver = void (*)(SInt32 pass, bool idle);
void SetPassObserver(PassObserver observer);

// The first-steps dialog (dialog 457) and what its choice runs.
void FirstStepsDialog();
// Asks every camera for its images and offers to download them.
void CameraCheck();
// Compares the newest crash log with the one remembered in the long-string
// table; offers to send a new one (not on the first run) and remembers it.
void CrashLogCheck();
// A key-down or auto-key event of the main loop.
void HandleKeyDown(const EventRecord& event);
// Hands one event on by its kind, as a pass of the loop does.
void DispatchEvent(const EventRecord& event);

// Long-string table slot that remembers the date of the last crash log seen.
inline constexpr SInt16 kCrashLogSlot = 89;
// Dialog position slots.
inline constexpr SInt16 kFirstStepsPosSlot = 130;
inline constexpr SInt16 kCameraPosSlot = 149;
inline constexpr SInt16 kFirstStepsDialogID = 457;
inline constexpr SInt16 kCameraDialogID = 479;

}  // namespace pv::shell
