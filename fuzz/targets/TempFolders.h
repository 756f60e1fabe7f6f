// The temporary files and folders of the fuzz programs. Each is named
// "pv-fuzz-<word>-<process id>-<rest>" in the temporary folder ($TMPDIR, else
// /tmp), so that what a process could not remove itself (it crashed, was
// stopped by the fuzzer for a timeout or its memory, or was killed) is known
// as left behind once that process has ended: every fuzz program removes
// such leftovers of this user when it starts.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace pv::fuzz {

// The folder the fuzz programs keep their temporary items in.
inline std::string TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? std::string(tmp) : std::string("/tmp");
}

// The process id in a name "pv-fuzz-<word>-<id>-<rest>", or 0 for any other
// name.
inline pid_t FuzzItemProcess(std::string_view name) {
    constexpr std::string_view kPrefix = "pv-fuzz-";
    if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
    name.remove_prefix(kPrefix.size());
    const std::size_t word = name.find('-');
    if (word == 0 || word == std::string_view::npos) return 0;
    name.remove_prefix(word + 1);
    const std::size_t digits = name.find('-');
    if (digits == 0 || digits == std::string_view::npos || digits > 9) return 0;
    pid_t pid = 0;
    for (const char c : name.substr(0, digits)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// Removes the items of that form in `folder` that belong to this user and
// whose process no longer runs.
inline void RemoveLeftovers(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const pid_t pid = FuzzItemProcess(name);
        if (pid <= 0 || pid == getpid()) continue;
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0 || st.st_uid != getuid()) continue;
        if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running, or not ours to ask
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

// A new folder "pv-fuzz-<word>-<this process>-XXXXXX" in the temporary
// folder, after the leftovers there are removed; "" when it cannot be made.
inline std::string MakeFuzzFolder(const std::string& word) {
    const std::string folder = TemporaryFolder();
    RemoveLeftovers(folder);
    std::string name = folder + "/pv-fuzz-" + word + "-" + std::to_string(getpid()) + "-XXXXXX";
    return mkdtemp(name.data()) ? name : std::string();
}

}  // namespace pv::fuzz
