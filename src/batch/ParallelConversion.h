// The command-line converter's files in parallel: the sources are split into
// groups whose targets cannot meet (no two groups share a name stem), and
// the groups are converted by processes forked from the run, as many at a
// time as the work threads allow and as fit into memory beside each other;
// each process takes the next group when it has finished one (its pages,
// libraries and buffers serve many files), and one that dies is replaced.
// Each process writes its messages into buffers of its own and reports where
// each group's end; the run passes them on in the order of the sources, so
// the output, the files written and their names are those of a run that
// converts one file after another. A run that collects several sources into one file (a movie,
// a PICS file, a GIF animation, a multi-page TIFF) or that cannot fork safely
// converts them one after another as before.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "batch/CommandLineConversion.h"
#include "platform/MacTypes.h"

namespace pv::batch {

// What one group's conversion reports to the run.
struct CommandLineGroupResult {
    SInt32 failed = 0;       // sources not converted (listed ones)
    SInt32 skipped = 0;      // sources whose targets existed and were kept
    SInt32 stopped = 0;      // 1 when the run was stopped in this group
    SInt32 notReached = 0;   // sources of the group the stopped run never tried
    SInt32 echoedLines = 0;  // "error:" lines the group's alerts echoed
};

// Set in a group's process: the conversion there reports its counts here
// instead of writing the closing lines.
CommandLineGroupResult* CurrentGroupResult();

// The groups of the sources, each a list of indices in argument order: a
// source joins the group of every earlier source whose name stem (the name
// before its last dot, its letters folded) is its own, or the stem its own
// becomes without a trailing counter (" 2", "-3", "_004") when a source of
// that stem is in the run; when the settings renumber the targets, stems
// that differ in their counters alone are one. A group ends where no later
// source shares a stem with it.
std::vector<std::vector<std::size_t>> SourceGroups(const std::vector<std::string>& names);

// The memory a source's conversion may need, from its pixel size where its
// header tells it (JPEG, PNG), else from its length.
UInt64 ConversionMemoryEstimate(const FSSpec& source, SInt32 dataSize);

// Converts the job's sources in parallel when that is possible and
// worthwhile (two groups or more, two work threads or more, no collecting
// save setting, no other thread running); nothing when the caller is to
// convert them one after another. The result is ConvertFromCommandLine's.
std::optional<OSErr> ConvertInParallel(const CommandLineJob& job, std::FILE* out);

namespace detail {
// Off: every run converts its files one after another (for tests of what
// happens inside one process, such as the read-ahead).
void AllowParallelFiles(bool allowed);
// The threads of a group's process started while `running` others run and
// `left` groups (this one among them) wait, at most `width` at a time, on
// `threads` threads in all: an equal part of them for every process that
// runs beside it once the run is full.
int ParallelShare(int threads, int width, int running, std::size_t left);
}  // namespace detail

}  // namespace pv::batch
