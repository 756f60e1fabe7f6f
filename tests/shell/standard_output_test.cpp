// Standard output belongs to the command-line mode's own lines. Only the
// command line itself names `stdout`; every other part of the application
// writes its diagnostic lines to standard error (when verbose). The sources
// are searched for writes to standard output, so that a new one shows up
// here even where no test runs through it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

TEST(StandardOutput, OnlyTheCommandLineWritesToIt) {
    const fs::path src = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    // The command line hands its own stream (standard output) to the mode;
    // the script client, a program of its own, prints its answers there,
    // and the SVG converter, another one, its help.
    const std::set<std::string> allowed = {"shell/main.cpp", "shell/CommandLine.cpp",
                                           "platform/appleevents/ScriptClient.cpp", "companions/InkfoldMain.cpp"};
    // stdout by name, the C++ stream, and the C calls that write there
    // without naming a stream.
    const std::regex write(R"(\bstdout\b|std::cout\b|(^|[^\w])(std::)?(printf|puts|putchar|vprintf)\s*\()");
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        ++files;
        const std::string name = fs::relative(entry.path(), src).generic_string();
        if (allowed.count(name)) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string code = line.substr(0, line.find("//"));
            const bool candidate = code.find("stdout") != std::string::npos || code.find("cout") != std::string::npos ||
                                   code.find("printf") != std::string::npos || code.find("put") != std::string::npos;
            if (candidate) EXPECT_FALSE(std::regex_search(code, write)) << name << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(files, 100u);
}

}  // namespace
