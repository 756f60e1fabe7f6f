// The browser's idle step and its background tasks. The main loop calls
// Globalthreadidle on every pass and Idlebrowser on every pass without an
// event; the modal loops that keep the browsers alive call Idlebrowser too.
#pragma once

#include <atomic>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Browserrec;

// The idle step of all browser windows: the preview tasks are started and
// their results collected (cache file, file previews, redrawn cells), folder
// counts and entry details are read, folders refreshed and re-sorted at the
// set intervals, and the big-preview task's images handed to their slots.
void Idlebrowser();

void Browserdelgworlds(Browserrec* browser);

// Frees parked preview-task records whose task has ended (browser/PreviewTasks.h).
void Globalthreadidle();

// Makes the previews of the selected entries (the tasks start again with them).
void Browserpreviewserzeugen(Browserrec* browser);

// Fills the window's eight preview-task records with the entries that have
// no preview (onlySelected: the selected entries) and starts their tasks.
// Records still present are parked first.
void Startpreviewthreads(Browserrec* browser, bool onlySelected);
// Asks the window's preview tasks to stop and parks their records; the window
// may be freed at once.
void Killthread(Browserrec* browser);
// The system preview of a file for the cache file: the whole image reduced to
// 512 pixels on its longer side; false without a cache file or when the file
// cannot be loaded. Runs on a preview task.
bool Createsystempreview(bool cacheExists, const FSSpec& file, GWorldPtr& image, SInt32 mode);

// Appends a 32-bit preview to the window's cache file: offset and length of
// its record, or both untouched when there is no cache file; the image is
// disposed in every case.
void Savetemporarypreview(Browserrec* browser, GWorldPtr& image, SInt32& offset, SInt32& length);
// Redraws the drop-list cell of the file when it is in the window's drop list.
void Redrawonedropitem(Browserrec* browser, const FSSpec& file, OSType type, SInt32 dataLength,
                       SInt32 resourceLength);

// The big-preview task: made with the window, asked for files by the big
// preview (false when its queue is full), stopped with the window (waiting
// for the file it loads; after 180 ticks a dialog offers to stop waiting).
void Preparebigpreviewthread(Browserrec* browser);
bool Askforpreviewcreation(Browserrec* browser, const FSSpec& file);
void Killbigpreviewthread(Browserrec* browser);

namespace pv::browser {

inline constexpr UInt32 kBigpreviewwartezeit = 180;   // ticks before the waiting dialog
inline constexpr SInt16 kBigpreviewwartetext = 955;    // program string of that dialog

// Waits until `laeuft` clears; true when it did, false when the user stopped
// waiting in the dialog.
bool Bigpreviewabwarten(const std::atomic<SInt32>& laeuft);

namespace detail {
// Test seam: replaces the wait of Killbigpreviewthread while set.
using Bigpreviewwarten = bool (*)(const std::atomic<SInt32>& laeuft);
extern Bigpreviewwarten g_bigpreviewwarten;
}  // namespace detail

}  // namespace pv::browser
