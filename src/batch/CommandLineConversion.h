// The conversion run of the command-line mode: load the action file into the
// current action list, convert every source with it into the destination
// folder, free the file list. Batch conversion's issue builds the real run;
// until then this entry point says so on the given stream and reports an
// error status, so that no caller mistakes it for a finished conversion.
#pragma once

#include <cstdio>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

namespace pv::batch {

struct CommandLineJob {
    FSSpec actionFile{};            // the batch settings (an action file)
    std::vector<FSSpec> sources;    // the files to convert, in order
    SInt16 destinationVolume = 0;   // the destination folder
    SInt32 destinationDirID = 0;
};

// Status of the run: noErr when every source was converted. Writes its
// progress and errors to `out`.
OSErr ConvertFromCommandLine(const CommandLineJob& job, std::FILE* out);

}  // namespace pv::batch
