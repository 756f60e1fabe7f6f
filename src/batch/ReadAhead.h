// The convert run's read-ahead: while one file's image is saved, the next
// sources are read and decoded on threads of their own, so that the next
// steps find their images loaded.
//
// A load on a worker opens no window and writes no line: what it would
// report (alerts, "error:" lines, error-file entries) and what its progress
// records would show are kept and handed to the thread that takes the
// image, which delivers them in the take, inside the step of that file, so
// messages and progress come in the order of the files and name the right
// one. Decoded copies of encoded sources made by a load belong to the step
// that takes its image.
//
// A load sees the settings the requesting thread saw when it asked and works
// on its own copy of the run's reader choices. It counts only when the take
// finds both as the load found them (then the choices it made become the
// run's) and the file as it was when the load began (an earlier step of the
// run may have written it since): else it is dropped and the step loads its
// file itself, so a run reads every file as a run without read-ahead would.
//
// Ordinary runs ask for one file ahead (with the image being saved that
// makes two images at most). A run of frames asks for several: they are
// loaded at once on up to `workers` threads while the images loaded and not
// taken, with those being loaded counted at the largest size seen, stay
// within kReadAheadBudget (one load at a time until the first size is
// known, and always one when nothing is held).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fileio/RefusalReasons.h"
#include "foundation/Alerts.h"
#include "foundation/ProgressDialog.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "records/LoadOptions.h"

struct Bildrec;

namespace pv::batch {

// The bytes of decoded images a run of frames may hold ahead.
inline constexpr std::int64_t kReadAheadBudget = std::int64_t(256) << 20;

class ReadAhead {
public:
    // Starts the first worker; a run of frames may start more, up to
    // `workers` in all.
    explicit ReadAhead(int workers = 1);
    // Waits for the loads that run; frees the images nobody took and removes
    // their decoded copies (their messages are dropped: their files were not
    // reached).
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Whether a worker runs (false when no thread could be started).
    bool Running() const { return !threads_.empty(); }

    // Asks for `file` to be loaded as the batch step loads it (open-format
    // position `formatIndex`, a copy of the run's reader choices `options`).
    // Loads asked for before of other files and not taken are dropped.
    void Request(const FSSpec& file, SInt32 formatIndex, Ladeoptionen* options);
    // Asks for `files` in their order, loaded at once as far as the workers
    // and the budget allow; loads asked for before of files not in the list
    // are dropped, those in it kept.
    void RequestRun(const std::vector<FSSpec>& files, SInt32 formatIndex, Ladeoptionen* options);

    // The load of `file` when it was asked for: waits for it (showing its
    // progress meanwhile), adopts its refusal state, decoded copies and
    // reader choices, delivers what it reported, and hands over the open's
    // result and the record (the caller owns it). Loads asked for before it
    // and not taken are dropped. False, with nothing changed, when `file`
    // was not asked for, or when the settings, the run's reader choices or
    // the file are no longer those the load began with (the load is dropped).
    bool Take(const FSSpec& file, Bildrec*& bild, bool& geladen);

private:
    // What tells a file changed: its device, inode, size, modification and
    // status-change times (a file that could not be looked at has none).
    struct FileStamp {
        bool known = false;
        std::uint64_t dev = 0, ino = 0;
        std::int64_t size = 0, mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        bool operator==(const FileStamp&) const = default;
        static FileStamp Of(const FSSpec& file);
    };
    struct Result {
        Bildrec* bild = nullptr;
        bool geladen = false;
        pv::alerts::KeptDeliveries deliveries;
        std::vector<std::string> copies;
        pv::fileio::RefusalState refusal;
    };
    struct Slot {
        FSSpec file;
        SInt32 formatIndex = 1;
        Ladeoptionen* runOptions = nullptr;  // the run's choices, written back at the take
        Ladeoptionen begun{};                // the run's choices when asked
        Ladeoptionen options{};              // the load's own copy
        Parameterrec settings{};
        FileStamp stamp;                     // the file when the load began
        enum class State { waiting, loading, done } state = State::waiting;
        bool dropped = false;                // no longer wanted: freed once loaded
        std::int64_t bytes = 0;              // the loaded image's bytes
        Result result;
        pv::progress::WorkerNotes notes;
    };
    void Work();
    // Whether a worker may begin the first waiting slot now (lock held).
    bool MayBegin() const;
    // The first slot no worker began (lock held).
    const Slot* FirstWaiting() const;
    // Frees what dropped slots that finished loading hold (lock held; the
    // freeing happens after it is given up, through `freed`).
    void Sweep(std::vector<std::unique_ptr<Slot>>& freed);
    void Append(const FSSpec& file, SInt32 formatIndex, Ladeoptionen* options);
    void StartWorkers(std::size_t wanted);
    static void Drop(Result& result);

    std::mutex lock_;
    std::condition_variable work_;   // the workers wait here for a load they may begin
    std::condition_variable state_;  // the taker waits here for its load
    bool stop_ = false;
    int workers_ = 1;
    std::deque<std::unique_ptr<Slot>> slots_;  // in the order asked
    std::int64_t largest_ = 0;                 // the largest image loaded so far
    std::vector<std::thread> threads_;
};

// Whether convert runs read ahead: when more than one thread may be used.
bool ReadAheadWanted();

namespace detail {
// How many loads steps took from a read-ahead since start.
SInt32 ReadAheadLoadsTaken();
// How many read-ahead workers were started since start (the first of each
// read-ahead).
SInt32 ReadAheadWorkersStarted();
// The most loads of a read-ahead begun and not taken at once (running or
// done) since start or the last reset.
SInt32 ReadAheadMostAtOnce();
void ResetReadAheadMostAtOnce();
}  // namespace detail

}  // namespace pv::batch
