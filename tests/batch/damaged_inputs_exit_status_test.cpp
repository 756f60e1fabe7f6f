// build/pixvane run as a terminal runs it on damaged sources: a file read
// only in part gives exit status 1 with its "error:" line (and its picture),
// a file refused gives exit status 1 and no picture, an intact file alone
// gives 0. Also: an OpenEXR file whose string attribute claims 2 GiB is
// refused (the importer checks the attribute against the file before the
// library allocates it).

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "prefs/prefs_test_support.h"
#include "support/external_tools.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

const fs::path kSaveAsPng = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples" / "save-as-png.actions";

void Append32(Bytes& b, UInt32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(UInt8(v >> (8 * i)));
}
void AppendText(Bytes& b, const std::string& t) {
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
}
void AppendAttribute(Bytes& b, const std::string& name, const std::string& type, const Bytes& value) {
    AppendText(b, name);
    AppendText(b, type);
    Append32(b, UInt32(value.size()));
    b.insert(b.end(), value.begin(), value.end());
}

// A 1,256-byte scan-line OpenEXR header whose "comments" string attribute
// claims 2 GiB.
Bytes ExrWithHugeString() {
    Bytes b = {0x76, 0x2F, 0x31, 0x01};
    Append32(b, 2);
    Bytes channels;
    AppendText(channels, "R");
    Append32(channels, 1);  // half
    Append32(channels, 0);  // linear, reserved
    Append32(channels, 1);
    Append32(channels, 1);
    channels.push_back(0);
    AppendAttribute(b, "channels", "chlist", channels);
    AppendAttribute(b, "compression", "compression", {0});
    Bytes box;
    for (UInt32 v : {0u, 0u, 7u, 7u}) Append32(box, v);
    AppendAttribute(b, "dataWindow", "box2i", box);
    AppendAttribute(b, "displayWindow", "box2i", box);
    AppendAttribute(b, "lineOrder", "lineOrder", {0});
    AppendText(b, "comments");
    AppendText(b, "string");
    Append32(b, 0x80000000u);
    b.resize(1256, 'x');
    return b;
}

class DamagedInputsExitStatusTest : public pv::prefs::testing::PrefsStoreTest {
protected:
    struct ProcessRun {
        int status = -1;
        std::string out;
    };
    ProcessRun Convert(const std::vector<fs::path>& sources, const fs::path& destination) {
        ProcessRun run;
        std::vector<std::string> args{std::string(PV_BINARY_DIR) + "/pixvane", "-c", kSaveAsPng.string()};
        for (const fs::path& s : sources) args.push_back(s.string());
        args.push_back(destination.string());
        const std::string outFile = root_ + "/stdout.txt";
        pvtest::ProcessOptions options;
        options.out = pvtest::Stream::File(outFile);
        options.err = pvtest::Stream::Null();
        const pvtest::ProcessResult result = pvtest::RunProcess(args, options);
        EXPECT_TRUE(result.started);
        run.status = result.Exited() ? result.ExitCode() : 128 + WTERMSIG(result.status);
        const Bytes out = pvtool::Lesen(outFile);
        run.out.assign(out.begin(), out.end());
        return run;
    }
    fs::path Folder(const std::string& name) {
        const fs::path p = fs::path(root_) / name;
        fs::create_directories(p);
        return p;
    }
};

TEST_F(DamagedInputsExitStatusTest, PartialAndRefusedFilesGiveStatusOneIntactFilesZero) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    ASSERT_TRUE(fs::exists(std::string(PV_BINARY_DIR) + "/pixvane"));
    const fs::path sources = Folder("sources");
    const fs::path intact = sources / "intact.bmp";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "rose:", "-resize", "24x16!", "bmp3:" + intact.string()}));
    const Bytes whole = pvtool::Lesen(intact);
    ASSERT_EQ(whole.size(), 54u + 24 * 3 * 16);
    // Rows cut off: read in part, and said so.
    const fs::path partial = sources / "partial.bmp";
    pvtool::Schreiben(partial, Bytes(whole.begin(), whole.begin() + 54 + 24 * 3 * 6));
    const fs::path exr = sources / "huge-string.exr";
    pvtool::Schreiben(exr, ExrWithHugeString());

    struct Case {
        const char* what;
        std::vector<fs::path> sources;
        int status;
        std::vector<std::string> written;
        std::string line;  // a line standard output must hold
    };
    const std::vector<Case> cases = {
        {"intact alone", {intact}, 0, {"intact.png"}, ""},
        {"read in part", {partial}, 1, {"partial.png"}, "error: The file partial.bmp ends before all of its pixel rows"},
        {"intact and read in part", {intact, partial}, 1, {"intact.png", "partial.png"}, "error: The file partial.bmp"},
        {"a 2 GiB OpenEXR attribute", {exr}, 1, {}, "error: The image file huge-string.exr is damaged"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseConfig("cfg-" + std::to_string(++n));
        const fs::path dest = Folder("out-" + std::to_string(n));
        const ProcessRun run = Convert(c.sources, dest);
        EXPECT_EQ(run.status, c.status) << run.out;
        if (!c.line.empty()) {
            EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
        }
        if (c.status == 0) {
            EXPECT_EQ(run.out.find("error:"), std::string::npos) << run.out;
        }
        std::vector<std::string> written;
        for (const auto& e : fs::directory_iterator(dest)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("._", 0) != 0) written.push_back(name);
        }
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, c.written) << run.out;
    }
}

}  // namespace
