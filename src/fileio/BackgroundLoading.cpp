#include "fileio/BackgroundLoading.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "bridges/PrvControls.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "platform/ui/Events.h"
#include "platform/ui/Dialogs.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "prefs/SettingsSnapshot.h"
#include "windows/CloseImage.h"

namespace {

std::atomic<SInt32> g_taken{0};
std::atomic<SInt32> g_loads{0};
// A close that waits longer than this for a running load shows note 4019.
constexpr UInt32 kWartenoteticks = 180;
constexpr SInt16 kWartenote = 4019;
constexpr DialogItemIndex kWartenotestop = 1;  // the slide show's Stop: a load here cannot be stopped
Bildrec* (*g_loader)(const FSSpec&) = nullptr;
std::function<void(DialogRef)> g_noteobserver;

bool SameFile(const FSSpec& a, const FSSpec& b) {
    return a.vRefNum == b.vRefNum && a.parID == b.parID && a.name == b.name;
}

Bildloadtaskrec* Block(void* task) { return static_cast<Bildloadtaskrec*>(task); }

// Waits until no load is pending. The lock is held on return.
void WaitDone(Bildloadtaskrec& b, std::unique_lock<std::mutex>& lock) {
    b.changed.wait(lock, [&] { return b.done || b.finished; });
}

// One load of the task, outside the lock.
Bildrec* Load(const FSSpec& file, const Parameterrec& settings) {
    if (g_loader) {
        g_loads.fetch_add(1);
        return g_loader(file);
    }
    // The settings of the request, with every batch-kind message of this load
    // written to the batch error file instead of being shown.
    pv::prefs::SettingsSnapshot snapshot(settings);
    pv::prefs::SettingsOverride errorsToFile([](Parameterrec& p) { p.Batchshowerrors = 1; });
    Bildrec* bild = nullptr;
    const bool ok = Bildladen(1, bild, true, file, true, 1, false, false, 0, 0, false, nullptr, nullptr);
    g_loads.fetch_add(1);
    if (ok && bild) return bild;
    if (bild) Fensterinhaltloeschen(bild);
    Diagnosezeileausgeben("Pixvane: " + pv::files::RealNamesInText(file.name.view()) + " failed to open");
    return nullptr;
}

}  // namespace

void Initbildloadtask(void*& task) {
    if (task) return;
    auto block = std::make_unique<Bildloadtaskrec>();
    try {
        block->thread = std::thread(Bildloadtask, block.get());
    } catch (...) {
        return;  // no task: the window works without preloading
    }
    task = block.release();
}

SInt32 Bildloadtask(Bildloadtaskrec* block) {
    Bildloadtaskrec& b = *block;
    std::unique_lock<std::mutex> lock(b.lock);
    for (;;) {
        b.changed.wait(lock, [&] { return b.stop || !b.done; });
        if (!b.done) {
            const FSSpec file = b.file;
            const Parameterrec settings = b.settings;
            b.result = nullptr;
            lock.unlock();
            Bildrec* loaded = Load(file, settings);
            lock.lock();
            b.result = loaded;
            b.done = true;
            b.changed.notify_all();
        }
        if (b.stop) break;
    }
    b.finished = true;
    b.changed.notify_all();
    return 0;
}

void Exitbildloadtask(void*& task) {
    if (!task) return;
    Bildloadtaskrec* b = Block(task);
    {
        std::lock_guard<std::mutex> lock(b->lock);
        b->stop = true;
        b->changed.notify_all();
    }
    // A load is never cut off: when it lasts longer than 180 ticks, note 4019
    // tells the user why the window does not close yet, until it ends.
    const UInt32 start = TickCount();
    DialogRef note = nullptr;
    {
        std::unique_lock<std::mutex> lock(b->lock);
        while (!b->finished) {
            b->changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return b->finished; });
            if (b->finished || note || TickCount() - start <= kWartenoteticks) continue;
            lock.unlock();
            note = Dialogzeichnen(kWartenote);
            if (note) {
                HideDialogItem(note, kWartenotestop);
                DrawDialog(note);
                PrvFlushWindow(GetDialogWindow(note));
                if (g_noteobserver) g_noteobserver(note);
            }
            lock.lock();
        }
    }
    if (b->thread.joinable()) b->thread.join();
    if (note) Dialogloeschen(note);
    if (b->result) Fensterinhaltloeschen(b->result);
    delete b;
    task = nullptr;
}

void Bildloadtaskanfordern(void* task, const FSSpec& file) {
    if (!task) return;
    Bildloadtaskrec& b = *Block(task);
    Bildrec* untaken = nullptr;
    {
        std::unique_lock<std::mutex> lock(b.lock);
        WaitDone(b, lock);
        if (b.finished || b.stop) return;
        untaken = b.result;
        b.result = nullptr;
        b.file = file;
        b.fileValid = true;
        b.settings = pv::prefs::Settings();
        b.done = false;
        b.changed.notify_all();
    }
    if (untaken) Fensterinhaltloeschen(untaken);
}

Bildrec* Bildloadtaskabholen(void* task, const FSSpec& file) {
    if (!task) return nullptr;
    Bildloadtaskrec& b = *Block(task);
    std::unique_lock<std::mutex> lock(b.lock);
    WaitDone(b, lock);
    if (!b.result || !b.fileValid || !SameFile(b.file, file)) return nullptr;
    Bildrec* taken = b.result;
    b.result = nullptr;
    g_taken.fetch_add(1);
    return taken;
}

namespace pv::fileio::detail {
SInt32 PreloadedRecordsTaken() { return g_taken.load(); }
SInt32 BackgroundLoadsRun() { return g_loads.load(); }
void SetBackgroundLoaderForTests(Bildrec* (*loader)(const FSSpec&)) { g_loader = loader; }
void SetWaitNoteObserverForTests(std::function<void(DialogRef)> observer) { g_noteobserver = std::move(observer); }
}  // namespace pv::fileio::detail
