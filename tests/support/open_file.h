// Test support: a file opened through the open routine as the command line
// opens it (recognition by content, batch mode, no window), its output
// silenced and its messages collected.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fileio/FileIO.h"
#include "foundation/file_sandbox.h"
#include "formats/reader_messages.h"
#include "records/Bildrec.h"

namespace pvtest {

struct Geoeffnet {
    bool ok = false;
    Bildrec* bild = nullptr;  // the caller closes it
    std::string meldungen;
};

inline Geoeffnet Stilloeffnen(const std::string& pfad) {
    Geoeffnet o;
    Messages m;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    o.ok = Bildladen(1, o.bild, true, FileSandbox::Spec(pfad), false, 1, false, false, 0, 0, false, nullptr, nullptr);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    o.meldungen = m.Text();
    return o;
}

}  // namespace pvtest
