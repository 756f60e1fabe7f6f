// The benchmarks' action files: one of the example action lists written
// to a file that the command line's converter reads.
#pragma once

#include <filesystem>

#include "../tools/make-example-actions/ExampleActions.h"
#include "platform/files/Files.h"
#include "records/Aktionen.h"

namespace pvbench {

inline bool WriteExampleActions(const std::filesystem::path& path,
                                pv::examples::ExampleActionFile::List list = pv::examples::ExampleActionFile::List::savePng) {
    FSSpec spec;
    const OSErr err = pv::files::PathToSpec(path.string(), spec);
    if ((err != noErr && err != fnfErr) || !pv::examples::BuildExampleList(list)) return false;
    Aktionensave(spec);
    Aktionenloeschen();
    return std::filesystem::exists(path);
}

}  // namespace pvbench
