// The capture time of a camera raw file from the raw decoder's
// identification: a DNG with a date, one without, and files that are no raw
// files or cannot be opened.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "codecs/RawTimestamp.h"
#include "formats/camera_raw_files.h"
#include "support/temp_dir.h"

namespace {

std::array<SInt32, 6> Zeit(const std::string& pfad) {
    std::array<SInt32, 6> z{-1, -1, -1, -1, -1, -1};
    RawGetTimestamp(pfad.c_str(), &z[0], &z[1], &z[2], &z[3], &z[4], &z[5]);
    return z;
}

void Schreiben(const std::string& pfad, const std::vector<std::uint8_t>& daten) {
    std::ofstream(pfad, std::ios::binary).write(reinterpret_cast<const char*>(daten.data()), std::streamsize(daten.size()));
}

TEST(RawTimestamp, GivesTheFilesDateOrSixZeros) {
    pvtest::TempDir ordner;
    pvtest::raw::DngOptions mit;
    mit.dateTime = "2008:03:08 10:20:30";
    Schreiben((ordner / "mit.dng").string(), pvtest::raw::MakeDng(mit));
    EXPECT_EQ(Zeit((ordner / "mit.dng").string()), (std::array<SInt32, 6>{2008, 3, 8, 10, 20, 30}));

    Schreiben((ordner / "ohne.dng").string(), pvtest::raw::MakeDng({}));
    Schreiben((ordner / "text.dng").string(), {'n', 'o', ' ', 'r', 'a', 'w'});
    const std::array<SInt32, 6> null{};
    for (const char* name : {"ohne.dng", "text.dng", "missing.dng"})
        EXPECT_EQ(Zeit((ordner / name).string()), null) << name;
    EXPECT_EQ(Zeit(""), null);
}

}  // namespace
