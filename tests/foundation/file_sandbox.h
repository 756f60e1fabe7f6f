// A private home for the file tests: a fresh folder with its own home,
// data, configuration, runtime and temporary folders, set in the
// environment for the test's life and restored afterwards, plus small
// helpers to make and read files by path.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"

namespace pvtest {

// The environment is shared by the whole process, so sandboxes that overlap in life must be
// destroyed in reverse order of creation, or the older values are not the ones left behind.
class FileSandbox {
public:
    FileSandbox() {
        // mkdtemp replaces the X's in place, so this has to be a writable array, and afterwards it
        // holds the folder's real name.
        char pattern[] = "/tmp/pv-files-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        char resolved[PATH_MAX];
        // Resolving symbolic links gives one canonical root, so a path built from it can be
        // compared with one that was resolved elsewhere.
        root_ = realpath(pattern, resolved) ? resolved : pattern;
        // "cache" is not created here, so XDG_CACHE_HOME names a folder that is absent at first.
        // "work" has no variable and is free for a test's own files.
        for (const char* sub : {"home", "data", "config", "run", "tmp", "local", "work"}) Mkdir(Path(sub));
        // The runtime folder must be accessible to its owner alone, whatever the umask left.
        chmod(Path("run").c_str(), 0700);
        SetEnv("HOME", Path("home"));
        SetEnv("XDG_DATA_HOME", Path("data"));
        SetEnv("XDG_CONFIG_HOME", Path("config"));
        SetEnv("XDG_CACHE_HOME", Path("cache"));
        SetEnv("XDG_RUNTIME_DIR", Path("run"));
        SetEnv("TMPDIR", Path("tmp"));
        SetEnv("XDG_DATA_DIRS", Path("local"));
        if (G_origingParameterPtr) savedVerbose_ = G_origingParameterPtr->Miscverboseconsole;
    }
    ~FileSandbox() {
        if (G_origingParameterPtr) G_origingParameterPtr->Miscverboseconsole = savedVerbose_;
        // Undoing in reverse makes the oldest saved value win if a name was set more than once.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            // A variable that was unset before is removed again, which differs from leaving it
            // empty.
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        // The error code overload reports a failed removal without throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // A copy would restore the environment and delete the same folder a second time.
    FileSandbox(const FileSandbox&) = delete;
    FileSandbox& operator=(const FileSandbox&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
    // The application-support folder of the sandbox's user.
    std::string Support() const { return Path("data/pixvane"); }

    static void Mkdir(const std::string& path) { std::filesystem::create_directories(path); }
    static void Write(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // A file that cannot be opened reads as an empty string, so use Exists to tell it from an
    // empty one.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static bool Exists(const std::string& path) {
        struct stat st {};
        // lstat does not follow links, so a link whose target is gone still counts as existing.
        return lstat(path.c_str(), &st) == 0;
    }
    // The FSSpec of a path (the item need not exist).
    static FSSpec Spec(const std::string& path) {
        FSSpec spec;
        const OSErr err = pv::files::PathToSpec(path, spec);
        // fnfErr is accepted for an item still to be created. Other errors fail the test, but the
        // spec is returned all the same.
        EXPECT_TRUE(err == noErr || err == fnfErr) << path << ": " << err;
        return spec;
    }
    static SInt32 DirID(const std::string& path) {
        SInt32 id = 0;
        EXPECT_EQ(pv::files::PathToDirID(path, id), noErr) << path;
        return id;
    }
    // Names of a folder's entries, sorted.
    static std::vector<std::string> List(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        // A folder that cannot be opened gives an empty list. Sorting is needed because the
        // iteration order is unspecified.
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    void Verbose(bool on) {
        if (G_origingParameterPtr) G_origingParameterPtr->Miscverboseconsole = on ? 1 : 0;
    }

private:
    void SetEnv(const char* name, const std::string& value) {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }

    std::string root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    SInt32 savedVerbose_ = 0;
};

}  // namespace pvtest
