// Helpers of the image and screen tests: ImageMagick as an independent judge
// (run with an argument vector, its standard output collected), temporary
// folders, resource files made from test bytes, and pixel access to ports.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/resources/Resources.h"
#include "platform/resfork_builder.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace pvgraf {

using pvtest::BuildFork;
using pvtest::TestType;

inline const std::string kConvert = "/usr/bin/convert";

// Runs the program with the arguments; true when it exits with 0. Its
// standard output goes to `out`.
inline bool RunTool(const std::vector<std::string>& args, std::vector<UInt8>& out) {
    pvtest::ProcessOptions options;
    options.in = pvtest::Stream::Inherit();
    options.out = pvtest::Stream::Capture();
    const pvtest::ProcessResult result = pvtest::RunProcess(args, options);
    out.assign(result.out.begin(), result.out.end());
    return result.Ok();
}

// The image's pixels as ImageMagick reads them: 8-bit RGBA, row by row.
inline std::vector<UInt8> ConvertToRGBA(const std::string& path, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args{kConvert};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {path, "-depth", "8", "rgba:-"});
    std::vector<UInt8> out;
    EXPECT_TRUE(RunTool(args, out)) << "convert failed for " << path;
    return out;
}

inline std::vector<UInt8> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<UInt8> bytes;
    char block[1 << 16];
    while (in.read(block, sizeof block), in.gcount() > 0) bytes.insert(bytes.end(), block, block + in.gcount());
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<UInt8>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::string FixturePath(const std::string& name) { return std::string(PV_FIXTURES_DIR) + "/images/" + name; }

// A fresh folder removed at the end of the scope.
class TempFolder {
public:
    TempFolder() : folder_("pv-graf") { EXPECT_TRUE(folder_.Made()); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

private:
    pvtest::TempDir folder_;
};

// A resource file of the given resources, opened (data fork) on top of the
// resource chain for the scope's life.
class ScopedResourceFile {
public:
    explicit ScopedResourceFile(const std::vector<TestType>& types) {
        const std::string path = folder_.Path("test.rsrc");
        WriteBytes(path, BuildFork(types));
        FSRef ref;
        EXPECT_EQ(pv::files::PathToRef(path, ref), noErr);
        EXPECT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &refNum_), noErr);
    }
    ~ScopedResourceFile() {
        if (refNum_ != kResFileNotOpened) CloseResFile(refNum_);
        UseResFile(pv::res::ApplicationResFile());
    }

private:
    TempFolder folder_;
    ResFileRefNum refNum_ = kResFileNotOpened;
};

// 0xAARRGGBB of a pixel of a 32-bit port (local coordinates).
inline UInt32 PortPixel(CGrafPtr port, int h, int v) {
    const PixMap& pm = **port->portPixMap;
    const auto* p = reinterpret_cast<const UInt8*>(pm.baseAddr) + std::size_t(v - pm.bounds.top) * pm.rowBytes +
                    std::size_t(h - pm.bounds.left) * 4;
    return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
}

inline UInt32 RGBOf(UInt32 argb) { return argb & 0xFFFFFF; }

// A 32-bit offscreen world filled with one colour (alpha 0), current port
// while it lives; the previous port and device come back at the end.
class ScopedWorld {
public:
    ScopedWorld(short width, short height, UInt32 rgb) {
        GetGWorld(&savedPort_, &savedDevice_);
        const Rect r{0, 0, height, width};
        EXPECT_EQ(NewGWorld(&world_, 32, &r, nullptr, nullptr, 0), noErr);
        SetGWorld(world_, nullptr);
        const RGBColor c{UInt16(((rgb >> 16) & 0xFF) * 0x101), UInt16(((rgb >> 8) & 0xFF) * 0x101),
                         UInt16((rgb & 0xFF) * 0x101)};
        RGBForeColorFillRect(&r, &c);
        ForeColor(blackColor);
    }
    ~ScopedWorld() {
        SetGWorld(savedPort_, savedDevice_);
        DisposeGWorld(world_);
    }
    GWorldPtr get() const { return world_; }
    UInt32 rgb(int h, int v) const { return RGBOf(PortPixel(world_, h, v)); }

private:
    GWorldPtr world_ = nullptr;
    CGrafPtr savedPort_ = nullptr;
    GDHandle savedDevice_ = nullptr;
};

}  // namespace pvgraf
