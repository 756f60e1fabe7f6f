// The private home of the test program's process: HOME and the XDG base
// folders of the run point into it (made and removed by
// private_home_test.cpp), so the tests never read or write the user's own
// settings, support folders or caches.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace pvtest {

struct PrivateHomeState {
    std::string root;      // the private folder ("" when it could not be made)
    std::string realHome;  // HOME as the process found it
    pid_t owner = 0;       // the process that made it (a forked child must not remove it)
};

inline PrivateHomeState& PrivateHome() {
    static PrivateHomeState s;
    return s;
}

// The folder under which HOME and the XDG base folders of this run lie.
inline std::string PrivateHomeRoot() { return PrivateHome().root; }
// HOME as the process found it: the user's own home.
inline std::string RealHome() { return PrivateHome().realHome; }
// Where the folders that live for the whole run go (fixture files made once
// a process): the private home, which no test removes and which goes with
// the process; /tmp when there is none (a benchmark).
inline std::string RunFolder() {
    const std::string& root = PrivateHome().root;
    return root.empty() ? std::string("/tmp") : root;
}

// What lies in the user's own settings folder (names, sizes and times of
// its files) and which folders the user's support folder holds: unchanged
// while the tests run. The support folders' contents come and go with the
// program's own temporary files, so only their names count.
inline std::string RealHomeFingerprint() {
    const std::string& home = PrivateHome().realHome;
    if (home.empty()) return {};
    std::string f;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(home + "/.config/pixvane", ec)) {
        struct stat es {};
        if (lstat(e.path().c_str(), &es) != 0) continue;
        f += e.path().string() + " " + std::to_string(es.st_size) + " " + std::to_string(es.st_mtim.tv_sec) + "." +
             std::to_string(es.st_mtim.tv_nsec) + "\n";
    }
    for (const auto& e : std::filesystem::directory_iterator(home + "/.local/share/pixvane", ec))
        f += e.path().string() + "\n";
    return f;
}

}  // namespace pvtest
