// The slide show's two background tasks, each a thread with a mailbox
// record: the loading task decodes the next slide while the current one is
// on screen, the music task keeps the background music going.
//
// Hand-over: every flag is atomic, stored with release and read with
// acquire. The main thread writes a loading request (file, scaled, maximum
// size) only while Idle is set and then clears Idle; the task writes Bild
// and then sets Idle. So a decoded image reaches the main thread only
// through the Idle flag, and the main thread takes it only while Idle is set.
//
// Ownership: the main thread and the task each hold the record. Whoever lets
// go last frees it, so a close that stops waiting for a busy task leaves the
// record to the task, which frees it (and the image it was decoding) when it
// ends.
//
// This file and SlideshowTasks.cpp depend on nothing of the application
// beyond its plain types, so they are also built alone under
// ThreadSanitizer (slideshow_tasks_tsan, docs/ci.md).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;

// Decodes one file for a slide: a new image record, or nil when the file
// cannot be opened. Runs on the loading task.
using Slideshowladeroutine = Bildrec* (*)(const FSSpec& datei, bool skaliert, SInt32 maxbreite, SInt32 maxhoehe);
// Frees an image record and sets the variable to nil (nil accepted).
using Slideshowbildfreigabe = void (*)(Bildrec*& bild);

struct Slideshowtaskrec {
    std::atomic<bool> Beenden{false};  // quit request (main thread)
    std::atomic<bool> Beendet{false};  // the task has ended (task)
    FSSpec Datei;                      // the file to load (main thread, while Idle)
    std::atomic<bool> Idle{true};      // no request pending; a result is ready
    bool Skaliert{};                   // load reduced to the maximum size (main thread, while Idle)
    SInt32 Maxbreite{};
    SInt32 Maxhoehe{};
    Bildrec* Bild{};                   // the loaded image, nil when loading failed (task, then main thread)

    // The task's work and the release of an image nobody takes.
    Slideshowladeroutine Laden{};
    Slideshowbildfreigabe Freigeben{};
    // Holders of the record (the main thread and the task).
    std::atomic<SInt32> Halter{2};
    // Wakes the task at once for a request or the quit (no 100 ms naps).
    std::mutex Weckmutex;
    std::condition_variable Wecker;
    // Receives the task's log lines (nil: none).
    void (*Protokoll)(const std::string& zeile){};
};

// Starts the loading task with its routines; nil when the thread cannot be
// made. The record starts idle.
Slideshowtaskrec* Slideshowladetaskstarten(Slideshowladeroutine laden, Slideshowbildfreigabe freigeben,
                                           void (*protokoll)(const std::string& zeile));
// Body of the loading task (runs until the quit request). Returns 0.
SInt32 Slideshowloadtask(Slideshowtaskrec* task);
// Hands a request to the idle task: the file, the scaled flag and the limits
// are written and Idle is cleared (release). The task must be idle.
void Slideshowladeauftrag(Slideshowtaskrec* task, const FSSpec& datei, bool skaliert, SInt32 maxbreite,
                          SInt32 maxhoehe);
// True when the task is idle (acquire); true for nil.
bool Slideshowtaskidle(Slideshowtaskrec* task);
// Waits until the task is idle or ended, asking `weiter` between short
// waits (about 10 ms) whether to go on waiting. True when the task became
// idle (or has ended), false when `weiter` gave up.
bool Slideshowaufidlewarten(Slideshowtaskrec* task, const std::function<bool()>& weiter);
// Ends the loading task: the quit request is set, and the main thread waits
// for the task's end while `weiter` agrees. The record is freed now when the
// task has ended, otherwise by the task when it ends; the variable becomes
// nil either way. True when the task had ended.
bool Slideshowladetaskbeenden(Slideshowtaskrec*& task, const std::function<bool()>& weiter);

// ---- The music task

// The player the music task drives: one step of the playing (keeps the
// sound fed; answers true when the music has played to its end), starting it
// again from the beginning, and stopping it.
struct Slideshowmusikspieler {
    void* Film{};
    bool (*Schritt)(void* film){};
    void (*Vonvorn)(void* film){};
    void (*Anhalten)(void* film){};
};

struct Slideshowmusicrec {
    std::atomic<bool> Stoppen{false};  // stop request (main thread)
    Slideshowmusikspieler Spieler;     // set before the task starts, then only read
    std::atomic<bool> Fertig{false};   // the task has stopped the music (task)
    std::atomic<SInt32> Halter{2};
    std::mutex Weckmutex;
    std::condition_variable Wecker;
    // Between two steps the task sleeps this long (or until the stop request).
    SInt32 Schrittms{40};
};

// Starts the music task for the player; nil when the thread cannot be made.
Slideshowmusicrec* Slideshowmusiktaskstarten(const Slideshowmusikspieler& spieler);
// Body of the music task: steps the player, starts it again at its end, and
// sleeps between steps until the stop request. Returns 0.
SInt32 Slideshowmusictask(Slideshowmusicrec* musik);
// Stops the music task and lets go of its record (the variable becomes nil;
// nil accepted). The wait asks `weiter` between short waits; a task that has
// not finished when `weiter` gives up frees the record itself. `zeile` (may
// be empty) receives the verbose progress line of each turn. True when the
// task finished.
bool Slideshowmusikstoppen(Slideshowmusicrec*& musik, const std::function<bool()>& weiter,
                           const std::function<void(bool stoppen, bool fertig)>& zeile);
