/*
 * Loads images of files asked for ahead on worker threads and hands them to the steps that need
 * them. A request queues slots in file order; a worker claims the first waiting slot when the byte
 * budget allows, loads it with lock_ released and stores the result under the lock. Take waits for
 * its slot, pulls it out of the queue and accepts the result only if file, settings and reader
 * choices still match. Queue, slot states and largest image size are shared under lock_; work_
 * wakes the workers, state_ the taker. When Take returns false, the step has to load the file
 * itself.
 */
#include "batch/ReadAhead.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <type_traits>
#include <utility>

#include <sys/stat.h>

#include "fileio/EncodedInput.h"
#include "fileio/FileIO.h"
#include "foundation/WorkThreads.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "windows/CloseImage.h"

namespace pv::batch {

namespace {

// The settings and reader choices a load began with are compared byte for
// byte with those of the take.
static_assert(std::is_trivially_copyable_v<Parameterrec>);
static_assert(std::is_trivially_copyable_v<Ladeoptionen>);

bool ReadAheadSameFile(const FSSpec& a, const FSSpec& b) {
    return a.vRefNum == b.vRefNum && a.parID == b.parID && a.name == b.name;
}

// Process-wide counts shared by all read-aheads; each instance has its own lock_, so the counts
// are atomic.
std::atomic<SInt32> g_readAheadTaken{0};
std::atomic<SInt32> g_readAheadStarted{0};
std::atomic<SInt32> g_readAheadMostAtOnce{0};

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

// The bytes a loaded image holds (its frames counted), 0 for none.
std::int64_t ReadAheadBytes(const Bildrec* bild) {
    if (!bild) return 0;
    // Widened to 64 bits before multiplying, as a large image would overflow SInt32. 6000 x 4000
    // with one frame gives 96,000,000 bytes; negative sides count as 0 and a frame count below 1
    // as 1.
    return std::int64_t(std::max<SInt32>(bild->Bildbreite, 0)) * std::max<SInt32>(bild->Bildhoehe, 0) * 4 *
           std::max<SInt32>(bild->Filmframeanzahl, 1);
}

// Whether two settings records are the same but for the counts of files
// opened and saved (every open counts itself in the global record).
bool ReadAheadSameSettings(const Parameterrec& a, const Parameterrec& b) {
    // Compared as scratch copies so that the callers' records stay untouched; one pair per thread
    // keeps concurrent calls apart.
    static thread_local Parameterrec x, y;
    std::memcpy(&x, &a, sizeof(Parameterrec));
    std::memcpy(&y, &b, sizeof(Parameterrec));
    x.Openedfiles = y.Openedfiles = 0;
    x.Savedfiles = y.Savedfiles = 0;
    return std::memcmp(&x, &y, sizeof(Parameterrec)) == 0;
}

}  // namespace

bool ReadAheadWanted() { return pv::threads::Arbeitsthreads() > 1; }

ReadAhead::ReadAhead(int workers) : workers_(std::max(1, workers)) {
    StartWorkers(1);
    if (!threads_.empty()) g_readAheadStarted.fetch_add(1);
}

// stop_ is set under the lock so that a worker between its test and its sleep cannot miss the
// wake-up. Joining comes before the drops because a running load still writes to its slot.
ReadAhead::~ReadAhead() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
        work_.notify_all();
    }
    for (std::thread& t : threads_) t.join();
    for (auto& slot : slots_) Drop(slot->result);
}

// `wanted` is the total number of threads, not how many to add; the count never shrinks before
// destruction.
void ReadAhead::StartWorkers(std::size_t wanted) {
    wanted = std::min<std::size_t>(wanted, std::size_t(workers_));
    while (threads_.size() < wanted) {
        try {
            threads_.emplace_back([this] { Work(); });
        } catch (...) {
            break;  // fewer workers; with none every step loads its own file
        }
    }
}

// Works on an empty result too. The copies are registered after the mark is taken, so the removal
// reaches back only to the ones added here.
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
}

const ReadAhead::Slot* ReadAhead::FirstWaiting() const {
    for (const auto& slot : slots_)
        if (slot->state == Slot::State::waiting && !slot->dropped) return slot.get();
    return nullptr;
}

// With 48,000,000 bytes as the largest image and a budget of 268,435,456, five loads may run when
// nothing is held. With two images done and two loading, a third load fits (96 + 3 x 48 = 240
// million); with three loading, a fourth does not (288 million).
bool ReadAhead::MayBegin() const {
    const Slot* next = nullptr;
    int loading = 0;
    std::int64_t held = 0;
    for (const auto& slot : slots_) {
        if (slot->state == Slot::State::loading) {
            ++loading;
        } else if (slot->state == Slot::State::done) {
            // A dropped image is about to be freed and does not count, but a dropped load still
            // running does, through `loading`.
            if (!slot->dropped) held += slot->bytes;
        } else if (!slot->dropped && !next) {
            next = slot.get();
        }
    }
    if (!next) return false;
    // Lets an image larger than the whole budget load alone; without it such a file would never
    // begin.
    if (loading == 0 && held == 0) return true;
    if (largest_ == 0) return false;  // the size of a frame is not known yet
    return held + std::int64_t(loading + 1) * largest_ <= kReadAheadBudget;
}

ReadAhead::FileStamp ReadAhead::FileStamp::Of(const FSSpec& file) {
    FileStamp stamp;
    std::string path;
    struct stat st{};
    if (pv::files::SpecToPath(file, path) != noErr || ::stat(path.c_str(), &st) != 0) return stamp;
    stamp.known = true;
    stamp.dev = std::uint64_t(st.st_dev);
    stamp.ino = std::uint64_t(st.st_ino);
    stamp.size = std::int64_t(st.st_size);
    stamp.mtimeSec = std::int64_t(st.st_mtim.tv_sec);
    stamp.mtimeNsec = std::int64_t(st.st_mtim.tv_nsec);
    stamp.ctimeSec = std::int64_t(st.st_ctim.tv_sec);
    stamp.ctimeNsec = std::int64_t(st.st_ctim.tv_nsec);
    return stamp;
}

void ReadAhead::Work() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        work_.wait(guard, [&] { return stop_ || MayBegin(); });
        if (stop_) break;
        Slot* slot = nullptr;
        SInt32 loading = 0;  // loads begun and not taken, this one with them
        // The lock has been held since MayBegin returned true, so a waiting slot is sure to be
        // found.
        for (auto& s : slots_) {
            if (s->state == Slot::State::loading || (s->state == Slot::State::done && !s->dropped)) ++loading;
            if (!slot && s->state == Slot::State::waiting && !s->dropped) slot = s.get();
        }
        // Set before the lock is released, so that no other worker claims the same slot.
        slot->state = Slot::State::loading;
        state_.notify_all();
        if (MayBegin()) work_.notify_one();  // another worker may begin the next
        ++loading;
        // A failed exchange reloads `most`, so the loop ends once the stored maximum is at least
        // this count.
        for (SInt32 most = g_readAheadMostAtOnce.load(); loading > most;)
            if (g_readAheadMostAtOnce.compare_exchange_weak(most, loading)) break;
        guard.unlock();
        // The slot stays in the list while it loads; only this worker
        // touches its options and notes meanwhile.
        Result loaded;
        // Taken before the file is read, so that a write during the load makes the stamps differ
        // at the take.
        slot->stamp = FileStamp::Of(slot->file);
        {
            pv::prefs::SettingsSnapshot snapshot(slot->settings);
            pv::alerts::ScopedKeptDeliveries kept(loaded.deliveries);
            pv::progress::ScopedWorkerProgress progress(slot->notes);
            pv::encoded::ScopedDecodedCopies copies(loaded.copies);
            loaded.geladen = Bildladen(slot->formatIndex, loaded.bild, true, slot->file, false, 1, false, false, 0, 0,
                                       false, nullptr, &slot->options);
            loaded.refusal = pv::fileio::CurrentRefusal();
        }
        const std::int64_t bytes = ReadAheadBytes(loaded.bild);
        guard.lock();
        // Result, size and state change under one lock, so a taker that sees `done` sees the
        // complete result.
        slot->result = std::move(loaded);
        slot->bytes = bytes;
        slot->state = Slot::State::done;
        largest_ = std::max(largest_, bytes);
        state_.notify_all();
        work_.notify_one();  // the budget may allow one more
    }
}

// A slot still loading stays queued even when dropped, because its worker holds a plain pointer to
// it; a later sweep or the destructor frees it.
void ReadAhead::Sweep(std::vector<std::unique_ptr<Slot>>& freed) {
    for (auto it = slots_.begin(); it != slots_.end();) {
        Slot& s = **it;
        if (s.dropped && s.state != Slot::State::loading) {
            freed.push_back(std::move(*it));
            it = slots_.erase(it);
        } else {
            ++it;
        }
    }
}

// Called with the lock held. A file already queued keeps its slot and the settings of its first
// request; a dropped slot does not match, so its file gets a fresh one.
void ReadAhead::Append(const FSSpec& file, SInt32 formatIndex, Ladeoptionen* options) {
    for (const auto& slot : slots_)
        if (!slot->dropped && ReadAheadSameFile(slot->file, file)) return;
    auto slot = std::make_unique<Slot>();
    slot->file = file;
    slot->formatIndex = formatIndex;
    // Kept as a pointer and read again at the take, so the run's options must outlive the slot.
    slot->runOptions = options;
    if (options) {
        // Copied bytewise, padding included, because the take compares with memcmp.
        std::memcpy(&slot->begun, options, sizeof(Ladeoptionen));
        std::memcpy(&slot->options, options, sizeof(Ladeoptionen));
    }
    std::memcpy(&slot->settings, &pv::prefs::Settings(), sizeof(Parameterrec));
    slots_.push_back(std::move(slot));
}

void ReadAhead::Request(const FSSpec& file, SInt32 formatIndex, Ladeoptionen* options) {
    RequestRun({file}, formatIndex, options);
}

void ReadAhead::RequestRun(const std::vector<FSSpec>& files, SInt32 formatIndex, Ladeoptionen* options) {
    if (!Running() || files.empty()) return;
    std::vector<std::unique_ptr<Slot>> freed;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto& slot : slots_) {
            const bool wanted = std::any_of(files.begin(), files.end(),
                                            [&](const FSSpec& f) { return ReadAheadSameFile(slot->file, f); });
            if (!wanted) slot->dropped = true;
        }
        Sweep(freed);
        for (const FSSpec& f : files) Append(f, formatIndex, options);
        StartWorkers(files.size());
        work_.notify_all();
    }
    // Freed after the lock is released, so that workers are not held up meanwhile.
    for (auto& slot : freed) Drop(slot->result);
}

bool ReadAhead::Take(const FSSpec& file, Bildrec*& bild, bool& geladen) {
    std::unique_ptr<Slot> taken;
    std::vector<std::unique_ptr<Slot>> freed;
    Prozentdialogrec* shown = nullptr;
    {
        std::unique_lock<std::mutex> guard(lock_);
        const auto at = std::find_if(slots_.begin(), slots_.end(), [&](const std::unique_ptr<Slot>& s) {
            return !s->dropped && ReadAheadSameFile(s->file, file);
        });
        if (at == slots_.end()) return false;
        // Files asked for before it were passed over.
        for (auto it = slots_.begin(); it != at; ++it) (*it)->dropped = true;
        Slot* slot = at->get();
        // A load not begun is waited for while a worker is about to begin
        // it; else the step loads the file at once itself.
        while (slot->state != Slot::State::done) {
            // Example: A is still loading, B and C wait, and C is taken. A and B are dropped, so C
            // is first in line; it is waited for if the budget allows a second load, else given
            // up.
            if (slot->state == Slot::State::waiting && !(MayBegin() && FirstWaiting() == slot)) {
                slot->dropped = true;
                break;
            }
            state_.wait_for(guard, kReadAheadProgressStep);
            // Workers can go on while the dialog is drawn. The slot stays valid because only
            // requests and takes remove slots, never a worker.
            guard.unlock();
            ReadAheadShow(slot->notes.Take(), shown);
            guard.lock();
        }
        if (!slot->dropped) {
            for (auto it = slots_.begin(); it != slots_.end(); ++it)
                if (it->get() == slot) {
                    // Out of the queue, the slot is out of the workers' reach, so the rest runs
                    // without the lock.
                    taken = std::move(*it);
                    slots_.erase(it);
                    break;
                }
        }
        Sweep(freed);
        // Taking an image lowers the bytes held, so a waiting load may now fit.
        work_.notify_all();
    }
    for (auto& slot : freed) Drop(slot->result);
    // A slot given up had not begun, so it left no progress notes and no dialog is open.
    if (!taken) return false;
    ReadAheadShow(taken->notes.Take(), shown);
    Infodialogloeschen(shown);
    // The load counts only as the step's own would have been: with the same
    // settings and reader choices, of the file as it is now.
    const FileStamp now = FileStamp::Of(taken->file);
    // `known` is tested separately because two stamps of a file that could not be looked at would
    // compare equal.
    const bool same = taken->stamp.known && taken->stamp == now &&
                      ReadAheadSameSettings(taken->settings, pv::prefs::Settings()) &&
                      (!taken->runOptions ||
                       std::memcmp(&taken->begun, taken->runOptions, sizeof(Ladeoptionen)) == 0);
    if (!same) {
        Drop(taken->result);
        return false;
    }
    if (taken->runOptions) std::memcpy(taken->runOptions, &taken->options, sizeof(Ladeoptionen));
    Result& result = taken->result;
    pv::encoded::KeepDecodedCopies(result.copies);
    pv::fileio::AdoptRefusal(result.refusal);
    pv::alerts::DeliverKept(result.deliveries);
    bild = result.bild;
    // A load that failed is handed over as well: Take returns true with `geladen` false, and the
    // file is not read a second time.
    geladen = result.geladen;
    result.bild = nullptr;
    g_readAheadTaken.fetch_add(1);
    return true;
}

namespace detail {
SInt32 ReadAheadLoadsTaken() { return g_readAheadTaken.load(); }
SInt32 ReadAheadWorkersStarted() { return g_readAheadStarted.load(); }
SInt32 ReadAheadMostAtOnce() { return g_readAheadMostAtOnce.load(); }
// Loads already running set no new maximum by themselves; the next one to begin in their
// read-ahead counts them with it.
void ResetReadAheadMostAtOnce() { g_readAheadMostAtOnce.store(0); }
}  // namespace detail

}  // namespace pv::batch
