// A private temporary folder for a test or a benchmark: made fresh
// (mkdtemp, in $TMPDIR or /tmp) under its real path, and removed with
// everything in it when the object goes.
#pragma once

#include <limits.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace pvtest {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "pv-test") : TempDir(prefix, DefaultBase()) {}
    // In the given folder: a folder that outlives one test (made once a
    // process, in a static) must not follow TMPDIR, which a test's sandbox
    // points into a folder it removes when the test ends.
    TempDir(const std::string& prefix, const std::filesystem::path& base) {
        std::string pattern = (base / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) return;
        char resolved[PATH_MAX];
        path_ = realpath(pattern.c_str(), resolved) ? resolved : pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // False when the folder could not be made (Path() is then empty).
    bool Made() const { return !path_.empty(); }
    const std::filesystem::path& Path() const { return path_; }
    std::string String() const { return path_.string(); }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    // Leaves the folder in place when the object goes.
    void Keep() { path_.clear(); }

private:
    static std::filesystem::path DefaultBase() {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        return ec ? std::filesystem::path("/tmp") : base;
    }
    std::filesystem::path path_;
};

}  // namespace pvtest
