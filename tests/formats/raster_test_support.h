// What the tests of the portable maps and the workstation and PC raster
// formats share: reading bytes with a reader, the picture a record holds,
// ImageMagick's and netpbm's decodings of a file, and a test picture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/reader_result.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace pvraster {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using Leser = std::function<bool(Bildrec*, Ptr, SInt32)>;

using pvtest::Gelesen;

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A test picture as an 8-bit PPM: runs, gradients and changing neighbours.
inline Bytes Testppm(int breite, int hoehe) {
    Bytes b = Text("P6\n" + std::to_string(breite) + " " + std::to_string(hoehe) + "\n255\n");
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x) {
            const bool lauf = x < breite / 3;
            b.push_back(UInt8(lauf ? (y * 40) & 255 : (x * 53 + y * 7) & 255));
            b.push_back(UInt8(lauf ? 200 : (x * 11) & 255));
            b.push_back(UInt8(lauf ? 30 : (y * 90 + x) & 255));
        }
    return b;
}

// Runs a tool that reads `ein` and writes its standard output to `aus`
// (`ein` is appended as the last argument).
inline bool Werkzeug(std::vector<std::string> argumente, const fs::path& ein, const fs::path& aus) {
    argumente.push_back(ein.string());
    return pvtool::Ausfuehren(argumente, aus.string());
}

}  // namespace pvraster
