// The convert run's read-ahead: while one file's image is saved, the next
// source is read and decoded on a thread of its own, so that the next step
// finds its image loaded.
//
// The load on the worker opens no window and writes no line: what it would
// report (alerts, "error:" lines, error-file entries) and what its progress
// records would show are kept and handed to the thread that takes the
// image, which delivers them in the take, inside the step of that file, so
// messages and progress come in the order of the files and name the right
// one. The load sees the settings the requesting thread saw when it asked.
// At most one load is requested at a time: with the image being saved that
// makes two images at most. Decoded copies of encoded sources made by the
// load belong to the step that takes its image.
#pragma once

#include <condition_variable>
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

class ReadAhead {
public:
    // Starts the worker.
    ReadAhead();
    // Waits for a load that runs; frees an image nobody took and removes
    // its decoded copies (its messages are dropped: its file was not
    // reached).
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Whether a worker runs (false when no thread could be started).
    bool Running() const { return thread_.joinable(); }

    // Asks for `file` to be loaded as the batch step loads it (open-format
    // position `formatIndex`, the run's reader choices `options`, which stay
    // the worker's until the take). A load asked for before and not taken is
    // waited for and dropped first.
    void Request(const FSSpec& file, SInt32 formatIndex, Ladeoptionen* options);

    // The load of `file` when it was asked for: waits for it (showing its
    // progress meanwhile), adopts its refusal state and decoded copies,
    // delivers what it reported, and hands over the open's result and the
    // record (the caller owns it). False, with nothing changed, when `file`
    // was not asked for.
    bool Take(const FSSpec& file, Bildrec*& bild, bool& geladen);

private:
    struct Result {
        Bildrec* bild = nullptr;
        bool geladen = false;
        pv::alerts::KeptDeliveries deliveries;
        std::vector<std::string> copies;
        pv::fileio::RefusalState refusal;
    };
    void Work();
    void Drop(Result& result);

    std::mutex lock_;
    std::condition_variable changed_;
    bool stop_ = false;
    bool pending_ = false;    // a request waits for the worker or is loading
    bool requested_ = false;  // `file_` was asked for and not taken
    FSSpec file_;
    SInt32 formatIndex_ = 1;
    Ladeoptionen* options_ = nullptr;
    Parameterrec settings_{};
    Result result_;
    pv::progress::WorkerNotes notes_;
    std::thread thread_;
};

// Whether convert runs read ahead: when more than one thread may be used.
bool ReadAheadWanted();

namespace detail {
// How many loads steps took from a read-ahead since start.
SInt32 ReadAheadLoadsTaken();
// How many read-ahead workers were started since start.
SInt32 ReadAheadWorkersStarted();
}  // namespace detail

}  // namespace pv::batch
