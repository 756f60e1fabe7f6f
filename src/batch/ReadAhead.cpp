#include "batch/ReadAhead.h"

#include <atomic>
#include <chrono>
#include <utility>

#include "fileio/EncodedInput.h"
#include "fileio/FileIO.h"
#include "foundation/WorkThreads.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Globals.h"
#include "windows/CloseImage.h"

namespace pv::batch {

namespace {

bool ReadAheadSameFile(const FSSpec& a, const FSSpec& b) {
    return a.vRefNum == b.vRefNum && a.parID == b.parID && a.name == b.name;
}

std::atomic<SInt32> g_readAheadTaken{0};
std::atomic<SInt32> g_readAheadStarted{0};

// How often the taking thread looks at the worker's progress while it waits.
constexpr auto kReadAheadProgressStep = std::chrono::milliseconds(20);

// Shows the worker's progress notes in `shown` (made at the first note).
void ReadAheadShow(const std::vector<pv::progress::WorkerNotes::Note>& notes, Prozentdialogrec*& shown) {
    for (const auto& note : notes) {
        if (!shown) {
            shown = Infodialogzeichnen(0, Str255(), Str255(), kProzentmodusnormal);
            Prozentbalkenzeichnen(shown, false);
        }
        if (note.percent) {
            bool stopped = false;
            Prozentzahlsetzenmitabbrechen(shown, note.value, true, stopped);
            // The load runs to its end; the run stops after this file.
            if (stopped) G_abbrechen = true;
        } else {
            Infotitelausgeben(shown, note.text);
        }
    }
}

}  // namespace

bool ReadAheadWanted() { return pv::threads::Arbeitsthreads() > 1; }

ReadAhead::ReadAhead() {
    try {
        thread_ = std::thread([this] { Work(); });
        g_readAheadStarted.fetch_add(1);
    } catch (...) {
        // No worker: every step loads its own file.
    }
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    Drop(result_);
}

void ReadAhead::Drop(Result& result) {
    if (result.bild) Fensterinhaltloeschen(result.bild);
    result.bild = nullptr;
    result.deliveries.clear();
    if (!result.copies.empty()) {
        const std::size_t mark = pv::encoded::DecodedCopiesMark();
        pv::encoded::KeepDecodedCopies(result.copies);
        pv::encoded::RemoveDecodedCopiesSince(mark);
        result.copies.clear();
    }
    notes_.Take();
}

void ReadAhead::Work() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [&] { return stop_ || pending_; });
        if (stop_) break;
        const FSSpec file = file_;
        const SInt32 formatIndex = formatIndex_;
        Ladeoptionen* options = options_;
        const Parameterrec settings = settings_;
        guard.unlock();
        Result loaded;
        {
            pv::prefs::SettingsSnapshot snapshot(settings);
            pv::alerts::ScopedKeptDeliveries kept(loaded.deliveries);
            pv::progress::ScopedWorkerProgress progress(notes_);
            pv::encoded::ScopedDecodedCopies copies(loaded.copies);
            loaded.geladen = Bildladen(formatIndex, loaded.bild, true, file, false, 1, false, false, 0, 0, false,
                                       nullptr, options);
            loaded.refusal = pv::fileio::CurrentRefusal();
        }
        guard.lock();
        result_ = std::move(loaded);
        pending_ = false;
        changed_.notify_all();
    }
}

void ReadAhead::Request(const FSSpec& file, SInt32 formatIndex, Ladeoptionen* options) {
    if (!Running()) return;
    Result untaken;
    {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] { return !pending_; });
        untaken = std::move(result_);
        result_ = Result();
        file_ = file;
        formatIndex_ = formatIndex;
        options_ = options;
        settings_ = pv::prefs::Settings();
        requested_ = true;
        pending_ = true;
        changed_.notify_all();
    }
    Drop(untaken);
}

bool ReadAhead::Take(const FSSpec& file, Bildrec*& bild, bool& geladen) {
    Result taken;
    Prozentdialogrec* shown = nullptr;
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (!requested_ || !ReadAheadSameFile(file_, file)) return false;
        while (pending_) {
            changed_.wait_for(guard, kReadAheadProgressStep, [&] { return !pending_; });
            guard.unlock();
            ReadAheadShow(notes_.Take(), shown);
            guard.lock();
        }
        taken = std::move(result_);
        result_ = Result();
        requested_ = false;
    }
    ReadAheadShow(notes_.Take(), shown);
    Infodialogloeschen(shown);
    pv::encoded::KeepDecodedCopies(taken.copies);
    pv::fileio::AdoptRefusal(taken.refusal);
    pv::alerts::DeliverKept(taken.deliveries);
    bild = taken.bild;
    geladen = taken.geladen;
    g_readAheadTaken.fetch_add(1);
    return true;
}

namespace detail {
SInt32 ReadAheadLoadsTaken() { return g_readAheadTaken.load(); }
SInt32 ReadAheadWorkersStarted() { return g_readAheadStarted.load(); }
}  // namespace detail

}  // namespace pv::batch
