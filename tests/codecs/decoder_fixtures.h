// The sample files of scripts/make-decoder-fixtures (made once per test run
// into a private folder) and the pictures they must decode to.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridges/PrvGWorld.h"
#include "platform/MacTypes.h"
#include "support/private_home.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace pvtest::decoders {

// The folder holding the files; empty when the script could not run.
inline const std::string& Folder() {
    static TempDir dir("pv-decoder-fixtures", RunFolder());
    static const std::string made = [] {
        const std::string script = std::string(PV_FIXTURES_DIR) + "/../../scripts/make-decoder-fixtures";
        ProcessOptions options;
        options.out = Stream::Null();
        const ProcessResult r = RunProcess({"/usr/bin/python3", script, dir.String()}, options);
        return r.Ok() ? dir.String() : std::string();
    }();
    // Made once a run: a test that removed it took it from every later one.
    if (!made.empty() && !std::filesystem::is_directory(made)) ADD_FAILURE() << made << " was removed";
    return made;
}

inline std::string Path(const std::string& name) { return Folder() + "/" + name; }

inline std::vector<UInt8> Read(const std::string& name) {
    std::ifstream f(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A PGM (one byte a pixel) or PAM RGB_ALPHA (red, green, blue, alpha) file.
struct Picture {
    int width = 0, height = 0, channels = 0;
    std::vector<UInt8> pixels;
};

inline Picture Expected(const std::string& name) {
    const std::vector<UInt8> b = Read(name);
    Picture p;
    const std::string text(b.begin(), b.end());
    std::size_t start = 0;
    if (text.rfind("P5", 0) == 0) {
        std::istringstream in(text.substr(2, 64));
        int maxval = 0;
        in >> p.width >> p.height >> maxval;
        p.channels = 1;
        start = b.size() - std::size_t(p.width) * std::size_t(p.height);
    } else if (text.rfind("P7", 0) == 0) {
        const std::size_t ende = text.find("ENDHDR\n");
        std::sscanf(text.c_str(), "P7\nWIDTH %d\nHEIGHT %d\n", &p.width, &p.height);
        p.channels = 4;
        start = ende + 7;
    }
    p.pixels.assign(b.begin() + std::ptrdiff_t(start), b.end());
    return p;
}

// The pixels of an 8-bit buffer (one byte each) or of a 32-bit buffer as
// red, green, blue and byte 0 (alpha), rows without padding.
inline std::vector<UInt8> Pixels(GWorldPtr gw) {
    std::vector<UInt8> out;
    if (!gw) return out;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    const int tiefe = PrvGetPixelDepth(gw);
    const bool gesperrt = PrvIsGWorldLocked(gw) != 0;
    if (!gesperrt) PrvLockGWorld(gw);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* z = basis + std::ptrdiff_t(PrvGetRowBytes(gw)) * y;
        for (SInt32 x = 0; x < w; ++x) {
            if (tiefe == 8) {
                out.push_back(z[x]);
            } else {
                const UInt8* p = z + 4 * x;
                out.insert(out.end(), {p[1], p[2], p[3], p[0]});
            }
        }
    }
    if (!gesperrt) PrvUnlockGWorld(gw);
    return out;
}

}  // namespace pvtest::decoders
