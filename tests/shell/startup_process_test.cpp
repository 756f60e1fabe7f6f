// The start of build/pixvane for a conversion from the command line: the
// result is right, and the libraries opened on first use (the window's
// toolkit, PDF pages, the network client, most image codecs, fonts) are
// neither loaded at start nor opened by the conversion, as the dynamic
// loader's own report shows.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/external_tools.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Whether this is the sanitizer tree: its programs carry the address
// sanitizer's run time (the test code itself is not instrumented).
bool SanitizerTree() { return dlsym(RTLD_DEFAULT, "__asan_init") != nullptr; }

TEST(StartupProcess, AConversionFromTheCommandLineOpensNoneOfTheLazyLibraries) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the libraries are opened on first use on x86-64 only";
#endif
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    const pvtest::TempDir dir("pv-startup");
    ASSERT_TRUE(dir.Made());
    const fs::path root = dir.Path();
    fs::create_directories(root / "home");
    fs::create_directories(root / "out");
    const std::string source = (root / "one.png").string();
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "1x1", "xc:#3080c0", source}));

    const std::vector<std::string> env = {"HOME=" + (root / "home").string(),
                                          "XDG_CONFIG_HOME=" + (root / "home/config").string(),
                                          "XDG_DATA_HOME=" + (root / "home/data").string(), "PATH=/usr/bin:/bin",
                                          "LD_DEBUG=files"};
    pvtest::ProcessOptions options;
    options.out = pvtest::Stream::Capture();
    options.err = pvtest::Stream::Capture();
    options.environment = &env;
    const std::string actions = std::string(PV_FIXTURES_DIR) + "/../../examples/save-as-png.actions";
    const pvtest::ProcessResult run = pvtest::RunProcess(
        {std::string(PV_BINARY_DIR) + "/pixvane", "-c", actions, source, (root / "out").string()}, options);
    ASSERT_TRUE(run.Ok()) << run.out << run.err;
    std::string format;
    pvtool::Programm({"/usr/bin/identify", "-format", "%m %wx%h %[pixel:p{0,0}]", (root / "out/one.png").string()},
                     format);
    EXPECT_EQ(format, "PNG 1x1 srgb(48,128,192)");

    // The loader names every object it maps ("file=libSDL2-2.0.so.0 ...").
    // (LibRaw and lcms2, which LibRaw needs, are left out: the sanitizer tree
    // links LibRaw normally, and OpenEXR and libsquish with OpenMP's runtime
    // too. The metadata library is opened only for a picture with metadata.)
    std::vector<const char*> lazy = {"libSDL2", "libcurl", "libpoppler", "libcairo", "libglib", "libheif",
                                     "libjxl", "libopenjp2", "libwebp", "libX11", "libturbojpeg", "libfreetype",
                                     "libjxrglue", "libjpegxr", "libcompface", "libcrypt", "libexempi", "libexpat"};
    if (!SanitizerTree())
        lazy.insert(lazy.end(), {"libOpenEXR", "libIex", "libImath", "libIlmThread", "libsquish", "libgomp"});
    for (const char* library : lazy)
        EXPECT_EQ(run.err.find(std::string("file=") + library), std::string::npos) << library << " was loaded";
    // The report itself is there: the check would pass on an empty one.
    EXPECT_NE(run.err.find("file=libc.so"), std::string::npos) << run.err.substr(0, 2000);
}

// The tables of the libraries opened on first use hold no addresses: each
// library's slots lie in zero-filled memory and its names' distances in
// read-only data, so the dynamic loader relocates nothing in them when the
// program starts (their 29,000 entries were relocated at every start, most
// of the loader's work and 60 copied pages). The program's dynamic
// relocations (readelf's count) are fewer than these entries.
TEST(PlainStartupProcess, TheTablesOfTheLazyLibrariesNeedNoRelocation) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the libraries are opened on first use on x86-64 only";
#endif
    if (!pvtool::AlleVorhanden({"/usr/bin/nm", "/usr/bin/readelf"})) GTEST_SKIP() << "binutils are missing";
    const std::string program = std::string(PV_BINARY_DIR) + "/pixvane";
    std::string symbols;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/nm", "-S", program}, symbols));
    // The program the sanitizers' tree links is of another kind (position-
    // dependent, instrumented, with relocations of its own): the test runs in
    // the plain tree (a "Plain" suite).
    if (symbols.find(" __asan_init") != std::string::npos) GTEST_SKIP() << "a program built with the sanitizers";
    std::istringstream lines(symbols);
    std::string line;
    std::size_t tables = 0, entries = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, size, type, name;
        if (!(fields >> address >> size >> type >> name)) continue;
        if (name.rfind("pv_lazy_slots_", 0) == 0) {
            EXPECT_EQ(type, "b") << name << " is not zero-filled memory";
            entries += std::stoul(size, nullptr, 16) / 8;
            ++tables;
        } else if (name.rfind("pv_lazy_names_", 0) == 0) {
            EXPECT_EQ(type, "r") << name << " is not read-only data";
        }
    }
    ASSERT_GE(tables, 10u) << symbols.substr(0, 2000);
    std::string relocations;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/readelf", "-rW", program}, relocations));
    std::size_t count = 0;
    for (std::size_t at = relocations.find("R_X86_64_"); at != std::string::npos;
         at = relocations.find("R_X86_64_", at + 1))
        ++count;
    EXPECT_GT(count, 0u);
    EXPECT_LT(count, entries) << "relocations of the program against " << entries << " entries";
}

// --help prints the command-line syntax (the converter's syntax line, as it
// prints it for too few arguments, and the companions), --version the
// version; both end at once with status 0, without a display, and write no
// settings.
TEST(StartupProcess, HelpAndVersionPrintAndEnd) {
    const pvtest::TempDir dir("pv-help");
    ASSERT_TRUE(dir.Made());
    const fs::path root = dir.Path();
    fs::create_directories(root / "home");
    const std::vector<std::string> env = {"HOME=" + (root / "home").string(),
                                          "XDG_CONFIG_HOME=" + (root / "home/config").string(),
                                          "XDG_DATA_HOME=" + (root / "home/data").string(), "PATH=/usr/bin:/bin",
                                          "DISPLAY=:9999"};
    pvtest::ProcessOptions options;
    options.out = pvtest::Stream::Capture();
    options.err = pvtest::Stream::Capture();
    options.environment = &env;
    const std::string program = std::string(PV_BINARY_DIR) + "/pixvane";
    // Through timeout(1): a program that waited instead of ending fails.
    const pvtest::ProcessResult help =
        pvtest::detail::RunProcessUncached({"/usr/bin/timeout", "30", program, "--help"}, options);
    EXPECT_EQ(help.ExitCode(), 0) << help.err;
    EXPECT_EQ(help.out.rfind("usage: pixvane ", 0), 0u) << help.out;
    for (const char* companion : {"pixvane-send open", "pixvane-script ", "inkfold "})
        EXPECT_NE(help.out.find(companion), std::string::npos) << companion;
    const pvtest::ProcessResult version =
        pvtest::detail::RunProcessUncached({"/usr/bin/timeout", "30", program, "--version"}, options);
    EXPECT_EQ(version.ExitCode(), 0);
    EXPECT_EQ(version.out, "pixvane 0.1.0\n");
    EXPECT_FALSE(fs::exists(root / "home/config")) << "nothing was started";
    // An output that cannot be written is status 5, as in the batch mode.
    for (const char* option : {"--help", "--version"}) {
        const pvtest::ProcessResult full = pvtest::detail::RunProcessUncached(
            {"/bin/sh", "-c", "exec \"$0\" " + std::string(option) + " >/dev/full", program}, options);
        EXPECT_EQ(full.ExitCode(), 5) << option;
    }

    // The converter's own lines for too few arguments are in the help.
    const pvtest::ProcessResult few = pvtest::detail::RunProcessUncached({program, "-c", "a", "b"}, options);
    const std::size_t at = few.out.find("syntax: ");
    ASSERT_NE(at, std::string::npos) << few.out;
    EXPECT_NE(help.out.find(few.out.substr(at, few.out.find('\n', at) + 1 - at)), std::string::npos) << help.out;
}

}  // namespace
