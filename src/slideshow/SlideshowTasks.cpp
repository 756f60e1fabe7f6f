/*
 * Runs image loading and background music on detached threads that share a reference-counted
 * record with the main thread. Requests and results pass through atomic flags, and a condition
 * variable in each record cuts the sleeps short. Nobody joins a thread: closing sets the quit
 * flag, waits in short steps while a callback agrees, then drops one holder. Whichever side drops
 * the second frees the record.
 */
#include "slideshow/SlideshowTasks.h"

#include <chrono>
#include <string>
#include <system_error>
#include <thread>

namespace {

// The longest idle sleep; a request or quit notification ends it sooner.
constexpr auto kIdlePause = std::chrono::milliseconds(100);
constexpr auto kWaitStep = std::chrono::milliseconds(10);

std::string NameOf(const FSSpec& datei) { return std::string(datei.name.view()); }

// Drops one holder; the last one frees the record (and a loaded image that
// nobody took).
void LoslassenLade(Slideshowtaskrec* task) {
    // fetch_sub returns the count before the decrement: with two holders the first call sees 2 and
    // leaves, the second sees 1 and frees. Whoever takes the image must therefore set Bild to nil,
    // or it is freed here as well.
    if (task->Halter.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (task->Bild && task->Freigeben) task->Freigeben(task->Bild);
    delete task;
}

void LoslassenMusik(Slideshowmusicrec* musik) {
    if (musik->Halter.fetch_sub(1, std::memory_order_acq_rel) == 1) delete musik;
}

// The callers have already stored their flag without the lock. Taking the mutex here keeps the
// notification from falling between a waiter's test of the flag and its sleep, where it would be
// lost until the timeout.
void Wecken(std::mutex& m, std::condition_variable& cv) {
    std::lock_guard<std::mutex> lock(m);
    cv.notify_all();
}

}  // namespace

SInt32 Slideshowloadtask(Slideshowtaskrec* task) {
    while (!task->Beendet.load(std::memory_order_acquire)) {
        if (task->Idle.load(std::memory_order_acquire)) {
            std::unique_lock<std::mutex> lock(task->Weckmutex);
            task->Wecker.wait_for(lock, kIdlePause, [&] {
                return !task->Idle.load(std::memory_order_acquire) || task->Beenden.load(std::memory_order_acquire);
            });
        } else {
            // A request: the main thread wrote it before clearing Idle.
            const FSSpec datei = task->Datei;
            Bildrec* bild = task->Laden ? task->Laden(datei, task->Skaliert, task->Maxbreite, task->Maxhoehe) : nullptr;
            if (task->Protokoll)
                task->Protokoll(bild ? "Slideshow Task: " + NameOf(datei) + " loaded"
                                     : "Pixvane: " + NameOf(datei) + " failed to open");
            task->Bild = bild;
            task->Idle.store(true, std::memory_order_release);
            Wecken(task->Weckmutex, task->Wecker);
        }
        // Tested only after a pass, so a quit that arrives during a decode takes effect once the
        // image is stored and Idle is set.
        if (task->Beenden.load(std::memory_order_acquire)) task->Beendet.store(true, std::memory_order_release);
    }
    // Also wakes the waiters for Beendet. The record is still alive here because the thread drops
    // its holder only after this function returns.
    Wecken(task->Weckmutex, task->Wecker);
    return 0;
}

Slideshowtaskrec* Slideshowladetaskstarten(Slideshowladeroutine laden, Slideshowbildfreigabe freigeben,
                                           void (*protokoll)(const std::string& zeile)) {
    auto* task = new Slideshowtaskrec;
    task->Laden = laden;
    task->Freigeben = freigeben;
    task->Protokoll = protokoll;
    try {
        std::thread([task] {
            Slideshowloadtask(task);
            LoslassenLade(task);
        }).detach();
    } catch (const std::system_error&) {
        // No thread exists to drop the second holder, so LoslassenLade would only lower the count
        // from 2 to 1; the record is deleted directly.
        delete task;
        return nullptr;
    }
    return task;
}

void Slideshowladeauftrag(Slideshowtaskrec* task, const FSSpec& datei, bool skaliert, SInt32 maxbreite,
                          SInt32 maxhoehe) {
    if (!task) return;
    task->Datei = datei;
    task->Skaliert = skaliert;
    task->Maxbreite = maxbreite;
    task->Maxhoehe = maxhoehe;
    {
        std::lock_guard<std::mutex> lock(task->Weckmutex);
        task->Idle.store(false, std::memory_order_release);
    }
    task->Wecker.notify_all();
}

bool Slideshowtaskidle(Slideshowtaskrec* task) { return !task || task->Idle.load(std::memory_order_acquire); }

bool Slideshowaufidlewarten(Slideshowtaskrec* task, const std::function<bool()>& weiter) {
    if (!task) return true;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(task->Weckmutex);
            // wait_for returns the condition's value, so false means the 10 ms passed without it.
            // The lock's scope ends before `weiter` runs, leaving the task free to finish
            // meanwhile. An empty `weiter` means waiting without limit.
            if (task->Wecker.wait_for(lock, kWaitStep, [&] {
                    return task->Idle.load(std::memory_order_acquire) || task->Beendet.load(std::memory_order_acquire);
                }))
                return true;
        }
        if (weiter && !weiter()) return false;
    }
}

bool Slideshowladetaskbeenden(Slideshowtaskrec*& task, const std::function<bool()>& weiter) {
    if (!task) return true;
    Slideshowtaskrec* t = task;
    // Cleared before the wait, so code run by `weiter` finds nil in the caller's variable instead
    // of a record being closed.
    task = nullptr;
    {
        std::lock_guard<std::mutex> lock(t->Weckmutex);
        t->Beenden.store(true, std::memory_order_release);
    }
    t->Wecker.notify_all();
    bool beendet = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(t->Weckmutex);
            beendet = t->Wecker.wait_for(lock, kWaitStep,
                                         [&] { return t->Beendet.load(std::memory_order_acquire); });
        }
        if (beendet || (weiter && !weiter())) break;
    }
    LoslassenLade(t);
    return beendet;
}

// ---- Music

SInt32 Slideshowmusictask(Slideshowmusicrec* musik) {
    const Slideshowmusikspieler& s = musik->Spieler;
    while (!musik->Stoppen.load(std::memory_order_acquire)) {
        // The restart happens only when the step reports the end and Vonvorn is set.
        if (s.Schritt && s.Schritt(s.Film) && s.Vonvorn) s.Vonvorn(s.Film);
        std::unique_lock<std::mutex> lock(musik->Weckmutex);
        musik->Wecker.wait_for(lock, std::chrono::milliseconds(musik->Schrittms),
                               [&] { return musik->Stoppen.load(std::memory_order_acquire); });
    }
    // Runs on the music thread before Fertig is set, so a waiter that sees Fertig knows this call
    // has returned. If the wait was given up earlier, Film must stay usable, since the task still
    // passes it here.
    if (s.Anhalten) s.Anhalten(s.Film);
    {
        std::lock_guard<std::mutex> lock(musik->Weckmutex);
        musik->Fertig.store(true, std::memory_order_release);
    }
    musik->Wecker.notify_all();
    return 0;
}

Slideshowmusicrec* Slideshowmusiktaskstarten(const Slideshowmusikspieler& spieler) {
    auto* musik = new Slideshowmusicrec;
    // The struct is copied, so the caller's may go away, but Film is copied only as a pointer.
    musik->Spieler = spieler;
    try {
        std::thread([musik] {
            Slideshowmusictask(musik);
            LoslassenMusik(musik);
        }).detach();
    } catch (const std::system_error&) {
        delete musik;
        return nullptr;
    }
    return musik;
}

bool Slideshowmusikstoppen(Slideshowmusicrec*& musik, const std::function<bool()>& weiter,
                           const std::function<void(bool stoppen, bool fertig)>& zeile) {
    if (!musik) return true;
    Slideshowmusicrec* m = musik;
    musik = nullptr;
    {
        std::lock_guard<std::mutex> lock(m->Weckmutex);
        m->Stoppen.store(true, std::memory_order_release);
    }
    m->Wecker.notify_all();
    bool fertig = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m->Weckmutex);
            fertig = m->Wecker.wait_for(lock, kWaitStep, [&] { return m->Fertig.load(std::memory_order_acquire); });
        }
        if (fertig) break;
        // Reached only on turns that timed out, hence the fixed false; a task that finishes within
        // the first wait produces no line.
        if (zeile) zeile(m->Stoppen.load(std::memory_order_acquire), false);
        if (weiter && !weiter()) break;
    }
    LoslassenMusik(m);
    return fertig;
}
