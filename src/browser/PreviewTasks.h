// The browser's background tasks: the eight preview tasks of a window, which
// make thumbnails of files that carry none, and its big-preview task, which
// loads the files the big preview shows. Tasks are std::threads that take no
// window, entry or setting of the main thread: what they need is copied into
// their record when it is filled, and every result is handed over through the
// record. Every field shared with the main thread is atomic: an item is
// complete before the index that makes it visible grows (release), and the
// other side reads it only below that index (acquire).
//
// This file and PreviewTaskCore.cpp hold the records and the task bodies; the
// work done per file (loading, system previews, icons) is a routine the
// record carries, set by the browser (PreviewTaskWork.cpp) or by a test.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Browserrec;
struct Bildrec;

// One queued file of a preview task. The buffers and the handle belong to the
// item until the idle step takes them (it sets the field to nil); whatever is
// still attached when the record is freed is disposed with it.
struct Previewthreaditem {
    FSSpec Spec{};
    GWorldPtr Systemvorschau{};      // 32-bit preview for the cache file, at most 512 x 512
    UInt8 Systemvorschaufertig{};
    UInt8 Groessenneu{};             // the fork lengths were read again
    UInt64 Datengroesse{};
    UInt64 Resourcegroesse{};
    GWorldPtr Vorschaubild{};        // preview to be written into the file
    GWorldPtr Maskenbild{};          // its alpha channel, nil without one
    Rect Vorschaurect{};
    UInt8 Hatpnot{};
    UInt8 Haticon{};
    OSType Creator{};
    OSType Dateityp{};
    Handle Iconfamilie{};
    UInt8 Gesperrt{};
};

namespace pv::browser {

// What a preview task needs of its window and of the settings, copied when its
// record is filled: a task never reads the window (which may be closed while
// the task finishes its file) nor the settings.
struct Vorschauvorgaben {
    SInt32 Vorschauart = 2;          // "browser add preview kind"
    bool Volumegesperrt = false;     // the window's volume is locked
    bool Cachevorhanden = false;     // the window's preview cache file exists
    bool Ppivorschau = false;        // "browser temp preview for ppi"
    SInt32 Ppiwert = 0;              // "browser temp preview ppi val"
    bool Exifvorschau = false;       // "browser add exif preview for jpeg"
    bool Schwarzerrand = false;      // "save icon with black border"
    bool Transparenzignorieren = false;  // "save ignore transpareny for icon"
    bool Gespraechig = false;        // "misc verbose console"
};

// The outcome of one file: go on, or stop the task (its volume is full).
enum class Vorschauergebnis { weiter, platzmangel };
// Makes the previews of one item (runs on the task).
using Vorschaumacher = Vorschauergebnis (*)(Previewthreaditem& item, const Vorschauvorgaben& vorgaben);
// Frees an item with whatever is still attached (main thread).
using Vorschaufreigabe = void (*)(Previewthreaditem* item);
// Runs a task's whole work on the task (for instance inside a copy of the
// settings taken when the record was filled); nil runs it as it is.
using Taskrahmen = std::function<void(const std::function<void()>& arbeit)>;

inline constexpr SInt32 kPreviewitems = 10000;  // items per task record
inline constexpr SInt32 kBigpreviewitems = 200; // big-preview queue
inline constexpr SInt32 kBigpreviewgrenze = 8192;  // load limit of the 100-percent view

}  // namespace pv::browser

// The control record of one preview task. Anzahl and Eintraege are filled by
// the main thread before the task starts and do not change while it runs.
struct Previewthreadrec {
    std::atomic<SInt32> Laeuft{0};            // 1 while the task runs; the task's last write clears it
    std::atomic<SInt32> Stopanforderung{0};   // the main thread asks the task to stop
    std::atomic<SInt32> Bearbeitungsindex{0}; // items below are finished (task only)
    std::atomic<SInt32> Anzahl{0};            // queued items
    SInt32 Abholindex{0};                     // first finished item not collected (main thread only)
    std::vector<Previewthreaditem*> Eintraege;
    Browserrec* Browser{};                    // the owning window (main thread only)
    pv::browser::Vorschauvorgaben Vorgaben;
    pv::browser::Vorschaumacher Macher{};
    pv::browser::Vorschaufreigabe Freigabe{};
    std::atomic<SInt32> Platzmangel{0};       // the task stopped: its volume has less than 1 MiB free
    pv::browser::Taskrahmen Rahmen;
    std::thread Faden;
};

// One file of the big-preview queue.
struct Bigpreviewitem {
    FSSpec Spec{};
    std::atomic<Bildrec*> Bild{nullptr};  // loaded image (task), taken or freed by the main thread
    std::atomic<SInt32> Fertig{0};        // the task dealt with the item
    std::atomic<SInt32> Gewuenscht{0};    // the task loads the item only when set
    SInt32 Gefunden{0};                   // scratch flag of the idle step
};

namespace pv::browser {
// Loads one file for the big preview no larger than the limits (task).
using Bigpreviewlader = Bildrec* (*)(const FSSpec& file, SInt32 maxWidth, SInt32 maxHeight);
// Frees a loaded image (main thread).
using Bigpreviewfreigabe = void (*)(Bildrec* bild);
}  // namespace pv::browser

// The big-preview task of one window. Appending, taking the next item and
// emptying the queue go under `Sperre`, so that a queue emptied and filled
// again while the task looks at it is never mixed up with the old one.
struct Bigpreviewthreadrec {
    std::atomic<SInt32> Stopanforderung{0};
    std::atomic<SInt32> Laeuft{0};
    std::atomic<SInt32> Anzahl{0};
    std::atomic<SInt32> Naechsterindex{0};
    Bigpreviewitem Eintraege[pv::browser::kBigpreviewitems];
    Browserrec* Browser{};
    std::atomic<SInt32> Maxbreite{0};
    std::atomic<SInt32> Maxhoehe{0};
    std::atomic<SInt32> Zeige100prozent{0};   // the window's 100-percent switch, read per item
    pv::browser::Bigpreviewlader Lader{};
    pv::browser::Bigpreviewfreigabe Freigabe{};
    pv::browser::Taskrahmen Rahmen;
    std::mutex Sperre;
    std::thread Faden;
};

// ---- Preview tasks (main thread unless noted).

// The task body (runs on the task): 0 when it ran through its items, -128
// when it was stopped or its volume ran out of space.
SInt32 Previewthreadtask(Previewthreadrec* record);

namespace pv::browser {

// A new, empty record of a window.
Previewthreadrec* Previewrecordneu(Browserrec* browser, const Vorschauvorgaben& vorgaben, Vorschaumacher macher,
                                   Vorschaufreigabe freigabe);
// Queues an item on record n mod 8 and advances n; false (the item is freed)
// when that record holds kPreviewitems already.
bool Previewitemeinreihen(Previewthreadrec* (&records)[8], SInt32& n, Previewthreaditem* item);
// Starts the task of a record with items: Laeuft is 1 before the thread runs;
// when no thread can be made, Laeuft is 0 again and false is returned.
bool Previewtaskstarten(Previewthreadrec* record);
// Asks the running tasks of the eight records to stop and parks every record
// in the list of records whose tasks may still run; the pointers become nil.
void Previewrecordsparken(Previewthreadrec* (&records)[8]);
// Frees a record that is not running, with its items.
void Previewrecordfreigeben(Previewthreadrec* record);
// The parked records still held (tests, the close of the application).
SInt32 Geparktetasks();
// Waits (at most `ticks`) until every parked task has ended and frees them:
// the end of the application.
void Alletasksbeenden(UInt32 ticks);

// ---- Big-preview task.

// A new record with its task running (Laeuft 1); when no thread can be made
// the record is returned with Laeuft 0 (nothing is ever loaded then).
Bigpreviewthreadrec* Bigpreviewrecordneu(Browserrec* browser, Bigpreviewlader lader, Bigpreviewfreigabe freigabe,
                                         Taskrahmen rahmen = nullptr);
// Appends a file (Gewuenscht 1, Fertig 0, no image); false when the queue is
// full.
bool Bigpreviewanfordern(Bigpreviewthreadrec* record, const FSSpec& file);
// Empties the queue when the task has passed its last item: every image no
// slot took is freed. True when it was emptied.
bool Bigpreviewleeren(Bigpreviewthreadrec* record);
// Frees a record whose task has ended, with the images still in it.
void Bigpreviewrecordfreigeben(Bigpreviewthreadrec* record);
// Parks a record whose task has not ended yet (a close that stopped waiting):
// it is freed by Globalthreadidle once the task has ended.
void Bigpreviewrecordparken(Bigpreviewthreadrec* record);

bool Gleichedatei(const FSSpec& a, const FSSpec& b);

}  // namespace pv::browser

// The task body of the big preview (runs on the task).
SInt32 Bigpreviewthreadtask(Bigpreviewthreadrec* record);

// Frees parked records whose task has ended. Every pass of the main loop.
void Globalthreadidle();
