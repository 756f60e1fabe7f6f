// Every file the command-line conversion refuses is named on an "error:"
// line with the reason in words: not a format the program reads, damaged
// (with the kind of file), too large (and which limit), unreadable. A reader
// that refuses a file without a word has the reason reported for it, as an
// alert of the batch run; names longer than an FSSpec holds are
// shown whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <grp.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "prefs/prefs_test_support.h"
#include "support/command_line_convert.h"
#include "support/external_tools.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRefusalActions = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples" / "save-as-png.actions";

void Put32(std::vector<UInt8>& b, UInt32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(UInt8(v >> shift));
}

void Chunk(std::vector<UInt8>& png, const char* type, const std::vector<UInt8>& data) {
    Put32(png, UInt32(data.size()));
    std::vector<UInt8> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    Put32(png, UInt32(crc32(0, body.data(), uInt(body.size()))));
}

// An RGB PNG of the given size whose image data holds two black rows.
std::vector<UInt8> PngHead(UInt32 width, UInt32 height) {
    std::vector<UInt8> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<UInt8> ihdr;
    Put32(ihdr, width);
    Put32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    std::vector<UInt8> raw(std::size_t(width * 3 + 1) * 2, 0);
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<UInt8> idat(size);
    compress(idat.data(), &size, raw.data(), uLong(raw.size()));
    idat.resize(size);
    Chunk(png, "IDAT", idat);
    Chunk(png, "IEND", {});
    return png;
}

std::vector<std::string> ErrorLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("error: ", 0) == 0) lines.push_back(line);
    return lines;
}

class RefusalMessages : public pv::prefs::testing::PrefsStoreTest {
protected:
    void SetUp() override {
        PrefsStoreTest::SetUp();
        sources_ = fs::path(root_) / "sources";
        fs::create_directories(sources_);
    }

    // The conversion of one source into a fresh folder. A source that must
    // not be readable is converted by a child process that runs as nobody
    // when this one runs as root (whom no permission stops).
    pvtest::ConverterRun Convert(const fs::path& source, bool unreadable = false) {
        const fs::path out = fs::path(root_) / ("out-" + std::to_string(++runs_));
        if (!unreadable || geteuid() != 0) return pvtest::RunConverter(kRefusalActions, {source.string()}, out);
        fs::create_directories(out);
        for (const fs::path& p : {fs::path(root_), sources_, out}) fs::permissions(p, fs::perms::all);
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return {};
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
            const fs::path settings = out / "settings";
            setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
            const pvtest::ConverterRun run = pvtest::RunConverter(kRefusalActions, {source.string()}, out);
            const std::string report = std::to_string(run.status) + "\n" + run.out;
            if (write(pipeEnds[1], report.data(), report.size()) < 0) _exit(78);
            _exit(0);
        }
        close(pipeEnds[1]);
        std::string report;
        char buffer[4096];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, std::size_t(n));
        close(pipeEnds[0]);
        int wstatus = 0;
        waitpid(child, &wstatus, 0);
        pvtest::ConverterRun run;
        if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0 || report.find('\n') == std::string::npos) return run;
        run.status = std::stoi(report.substr(0, report.find('\n')));
        run.out = report.substr(report.find('\n') + 1);
        return run;
    }

    fs::path sources_;
    int runs_ = 0;
};

TEST_F(RefusalMessages, EveryRefusedFileNamesItsReason) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    // The sources: a text file, a PNG and a JPEG cut short, a PNG wider than
    // an image may be (70,000 pixels), and a file the converter may not read.
    pvtool::Schreiben(sources_ / "notes.xyz", std::vector<UInt8>{'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n'});
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "300x200", "gradient:red-blue",
                                    (sources_ / "whole.png").string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "300x200", "gradient:red-blue", "-quality", "90",
                                    (sources_ / "whole.jpg").string()}));
    for (const char* kind : {"png", "jpg"}) {
        std::vector<UInt8> bytes = pvtool::Lesen(sources_ / (std::string("whole.") + kind));
        bytes.resize(100);
        pvtool::Schreiben(sources_ / (std::string("cut.") + kind), bytes);
    }
    pvtool::Schreiben(sources_ / "wide.png", PngHead(70000, 8));
    fs::copy_file(sources_ / "whole.png", sources_ / "locked.png");
    fs::permissions(sources_ / "locked.png", fs::perms::none);

    const struct {
        const char* name;
        bool unreadable;
        const char* reason;  // what the line for the file says after "was not converted: "
    } cases[] = {
        {"notes.xyz", false, "it is not in a format Pixvane reads"},
        {"cut.png", false, "it is a PNG file, but damaged"},
        {"cut.jpg", false, "it is a JPEG file, but damaged"},
        {"wide.png", false, "it is too large, or holds a value out of range: an image side may have at most 64,768 pixels"},
        {"locked.png", true, "it cannot be read: you do not have permission to read it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pvtest::ConverterRun run = Convert(sources_ / c.name, c.unreadable);
        EXPECT_EQ(run.status, 1) << run.out;
        const std::string line = std::string("error: ") + c.name + " was not converted: " + c.reason;
        bool found = false;
        for (const std::string& l : ErrorLines(run.out)) found = found || l.rfind(line, 0) == 0;
        EXPECT_TRUE(found) << line << "\n" << run.out;
    }
}

// A name of 200 bytes of UTF-8 (more than an FSSpec's 63 bytes of Mac Roman,
// with characters Mac Roman lacks) is shown whole, in the line of the refused
// file and in the alert that says why.
TEST_F(RefusalMessages, LongNamesAreShownWhole) {
    std::string name = "Aufnahme-";
    for (int i = 0; i < 37; ++i) name += "\xC3\xBC\xE6\x97\xA5";  // "ü日"
    name += "xx.xyz";
    ASSERT_EQ(name.size(), 200u);
    pvtool::Schreiben(sources_ / name, std::vector<UInt8>{'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});

    testing::internal::CaptureStderr();
    const pvtest::ConverterRun run = Convert(sources_ / name);
    const std::string alerts = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = ErrorLines(run.out);
    const std::string said = "The file " + name + " is not in a format Pixvane reads.";
    auto has = [&](const std::string& text) {
        for (const std::string& l : lines)
            if (l == text) return true;
        return false;
    };
    EXPECT_TRUE(has("error: " + said)) << run.out;
    EXPECT_TRUE(has("error: " + name + " was not converted: it is not in a format Pixvane reads")) << run.out;
    // The alert of the batch run, as its text reaches the log without a display.
    EXPECT_NE(alerts.find("[PV] Alert: " + said), std::string::npos) << alerts;
    EXPECT_EQ(run.out.find('#'), std::string::npos) << run.out;
}

}  // namespace
