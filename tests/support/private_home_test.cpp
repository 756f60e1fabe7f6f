// Every run of the test program has a home of its own: before anything else
// runs, HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME point into a
// fresh folder under the temporary folder, which goes when the process ends
// (or, after a crash, at the start of a later run); the scanner service
// sees only its test backend (SANE_CONFIG_DIR).
// Every menu choice saves the settings, the folder finder makes the support
// folders and the picture folders, the browser writes thumbnails: none of it
// reaches the user's own ~/.config, ~/.local/share or ~/.cache, and a run
// does not start with what an earlier run or the user left there.
// PV_JUDGE_CACHE names its folder absolutely (scripts/run-tests), so the
// judges' answers are still shared between runs.
#include "support/private_home.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/prefs/PropertyList.h"

namespace {

using pvtest::PrivateHome;
using pvtest::PrivateHomeRoot;
using pvtest::RealHome;
using pvtest::RealHomeFingerprint;

void RemovePrivateHome() {
    pvtest::PrivateHomeState& s = PrivateHome();
    if (s.root.empty() || getpid() != s.owner) return;
    std::error_code ec;
    std::filesystem::remove_all(s.root, ec);
}

// A run that crashed or was killed left its home: the homes whose process
// (named in the folder's name) no longer runs go.
void RemoveHomesOfEndedRuns(const std::string& base) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
        const std::string n = e.path().filename().string();
        if (n.rfind("pvtest-home-", 0) != 0) continue;
        const long pid = std::strtol(n.c_str() + 12, nullptr, 10);
        if (pid <= 0 || kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        std::filesystem::remove_all(e.path(), ec);
    }
}

// Runs before the static initialisers of the other files (priority 101, the
// first one open to programs), so no cache can hold a path of the real home.
__attribute__((constructor(101))) void MakePrivateHome() {
    pvtest::PrivateHomeState& s = PrivateHome();
    if (const char* h = std::getenv("HOME")) s.realHome = h;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    RemoveHomesOfEndedRuns(base);
    const std::string name = "pvtest-home-" + std::to_string(getpid()) + "-XXXXXX";
    std::string pattern = base + "/" + name;
    if (!mkdtemp(pattern.data())) {
        pattern = "/tmp/" + name;
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "[ HOME     ] cannot make a private home folder: %s\n", std::strerror(errno));
            return;
        }
    }
    char resolved[4096];
    s.root = realpath(pattern.c_str(), resolved) ? resolved : pattern;
    s.owner = getpid();
    const std::string home = s.root + "/home";
    mkdir(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    // The user's own folder names (user-dirs) would lead out of the private home.
    for (const char* name : {"XDG_DESKTOP_DIR", "XDG_DOWNLOAD_DIR", "XDG_DOCUMENTS_DIR", "XDG_MUSIC_DIR",
                             "XDG_PICTURES_DIR", "XDG_VIDEOS_DIR", "XDG_TEMPLATES_DIR", "XDG_PUBLICSHARE_DIR"})
        unsetenv(name);
    // The scanner service takes its configuration folder once a process,
    // at the first scan of whichever suite: only the test backend, with two
    // devices and the defaults the scanning tests expect, never the
    // machine's scanners or the network's.
    const std::string sane = s.root + "/sane";
    mkdir(sane.c_str(), 0700);
    std::ofstream(sane + "/dll.conf") << "test\n";
    std::ofstream(sane + "/test.conf") << "number_of_devices 2\nmode Color\ndepth 8\nresolution 150.0\n"
                                          "test-picture \"Color pattern\"\nbr_x 40.0\nbr_y 30.0\n";
    setenv("SANE_CONFIG_DIR", sane.c_str(), 1);
    std::atexit(RemovePrivateHome);
}

bool Inside(const std::string& path, const std::string& root) {
    return !root.empty() && path.compare(0, root.size() + 1, root + "/") == 0;
}

// The settings a test saves land in the private home, and the user's own
// settings folder is left as it was.
TEST(PrivateHome, SettingsGoToThePrivateHomeNotTheUsers) {
    const std::string root = PrivateHomeRoot();
    ASSERT_FALSE(root.empty());
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const char* v = std::getenv(name);
        ASSERT_NE(v, nullptr) << name;
        EXPECT_TRUE(Inside(v, root)) << name << "=" << v;
    }
    EXPECT_NE(RealHome(), std::getenv("HOME"));

    const std::string before = RealHomeFingerprint();
    pv::prefs::PreferenceFile* file = pv::prefs::PreferencesFor("org.pixvane.private-home-check");
    ASSERT_NE(file, nullptr);
    file->Set("checked", pv::prefs::PlistValue::Integer(1));
    ASSERT_TRUE(file->Synchronize());
    const std::string saved = file->path();
    struct stat st {};
    EXPECT_TRUE(Inside(saved, root)) << saved;
    EXPECT_EQ(lstat(saved.c_str(), &st), 0) << saved;
    EXPECT_EQ(RealHomeFingerprint(), before) << "the user's own settings folders changed";
    EXPECT_NE(lstat((RealHome() + "/.config/pixvane/org.pixvane.private-home-check.plist").c_str(), &st), 0);
    file->Remove("checked");
    file->Synchronize();
    std::remove(saved.c_str());
}

}  // namespace
