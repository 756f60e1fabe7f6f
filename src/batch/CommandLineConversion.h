// The conversion run of the command-line mode: the action file loaded into
// the current action list, each source read for its catalog values, and one
// batch run (function 1, convert) over the sources into the destination
// folder, without a batch window.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/ui/Menus.h"

namespace pv::batch {

// One source as the batch file list takes it: where it is, its Unicode name
// and the catalog values the list entry carries.
struct CommandLineSource {
    FSSpec spec{};
    HFSUniStr255 unicodeName{};
    SInt32 dataSize = 0;       // logical data fork size (low 32 bits)
    SInt32 resourceSize = 0;   // logical resource fork size
    OSType type = 0;
    OSType creator = 0;
    UInt32 creationDate = 0;   // local seconds since 1904
};

struct CommandLineJob {
    std::vector<CommandLineSource> sources;  // in argument order
    SInt32 sourcesLeftOut = 0;               // sources whose catalog values could not be read
    SInt16 destinationVolume = 0;            // the destination folder
    SInt32 destinationDirID = 0;
    MenuRef saveFormatMenu = nullptr;        // the run's temporary save-format menu
    SInt16 saveFormatMenuID = 0;
    // The stream the run's lines finally reach (under the stream that shows
    // control characters): the files converted in parallel write into
    // buffers of their own, which are passed on to it in order. Without it,
    // or when it has no file descriptor, the files are converted one after
    // another.
    std::FILE* rawOut = nullptr;
};

// A name or path as a line of the output shows it: control characters
// (C0, DEL and C1) are written as \n, \t, \r or \xNN (\u00NN for C1), so
// that every message stays one line; every other byte stays as it is.
std::string ShownText(std::string_view text);

// A stream in front of `out` for writers that put down one message at a
// time (written, then flushed, ending with its newline): the control
// characters of each message but its final newline are shown as ShownText
// shows them. Closed (and flushed) with the object.
class ShownLinesStream {
public:
    explicit ShownLinesStream(std::FILE* out);
    ~ShownLinesStream();
    ShownLinesStream(const ShownLinesStream&) = delete;
    ShownLinesStream& operator=(const ShownLinesStream&) = delete;
    // The stream to write to; `out` itself when none could be made.
    std::FILE* Stream() const { return stream_ ? stream_ : out_; }

private:
    std::FILE* out_;
    std::FILE* stream_ = nullptr;
};

// Loads the action file into the current action list, replacing it. False
// when the list is empty afterwards (the file held no action or could not be
// read): a run with it would write every file in whatever format the first
// popup position is.
bool LoadCommandLineActions(const FSSpec& actionFile);

// Reads the catalog values of an existing source; false when they cannot be
// read (the source is then left out of the run).
bool ReadCommandLineSource(const FSSpec& spec, CommandLineSource& source);

// Converts every source of the job with the current action list into the
// destination folder (a batch run of function 1 without a window) and frees
// the file list. noErr exactly when every source was converted: none left
// out, none failed, and the run was not stopped. Writes a closing line to
// `out` when files were not converted.
// Files of different name stems are converted in parallel
// (batch/ParallelConversion.h), with the same output and files.
OSErr ConvertFromCommandLine(const CommandLineJob& job, std::FILE* out);

// The closing lines of a run: how many sources were skipped and not
// converted of `total`, and whether the run stopped with files of the list
// left untried. noErr when none failed and the run was not stopped.
OSErr WriteCommandLineSummary(SInt32 failed, SInt32 skipped, bool stopped, bool filesLeft, SInt32 total,
                              std::FILE* out);

}  // namespace pv::batch
