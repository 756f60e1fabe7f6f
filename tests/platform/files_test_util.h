// Helpers of the file-layer tests: a private temporary folder that the XDG
// variables point into, and small file utilities.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

namespace pvtest {

// Builds a throwaway folder tree and environment for a test, puts the environment back afterwards,
// and converts between paths, raw bytes and the FSSpec and FSRef records. A TempHome changes
// variables of the whole process, so it must be built before the code that is to read them. Its
// destructor restores the variables and then hands the root to RemoveAll. That function looks at
// entries with lstat, so a symbolic link is unlinked and its target stays, and it collects a
// folder's names and closes the stream before recursing, so nothing is deleted under an open
// listing.
inline void RemoveAll(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        // A folder left without read or write permission could be neither listed nor emptied.
        chmod(path.c_str(), 0700);
        if (DIR* d = opendir(path.c_str())) {
            std::vector<std::string> names;
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.emplace_back(e->d_name);
            closedir(d);
            for (auto& n : names) RemoveAll(path + "/" + n);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// A private folder for one test; HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_RUNTIME_DIR and TMPDIR point into it while the object lives.
class TempHome {
public:
    TempHome() {
        char tmpl[] = "/tmp/pvfiles-XXXXXX";
        const char* made = mkdtemp(tmpl);
        root_ = made ? made : "";
        // Resolve, so that paths compare with the canonical paths of the layer.
        char resolved[4096];
        if (realpath(root_.c_str(), resolved)) root_ = resolved;
        for (const char* name : kVariables) {
            const char* v = std::getenv(name);
            // An empty optional records that the variable was not set, which differs from set to
            // an empty string; the destructor needs this to choose between setenv and unsetenv.
            saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        // Only home itself is made here; .config and .local/share below it are named in the
        // variables but are not created.
        mkdir((root_ + "/home").c_str(), 0700);
        mkdir((root_ + "/run").c_str(), 0700);
        mkdir((root_ + "/tmp").c_str(), 0700);
        mkdir((root_ + "/work").c_str(), 0700);
        setenv("HOME", (root_ + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ + "/home/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ + "/home/.local/share").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
        for (const char* name : kUserDirs) unsetenv(name);
    }
    ~TempHome() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        if (!root_.empty()) RemoveAll(root_);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& root() const { return root_; }
    // The folder where tests put their files.
    std::string work() const { return root_ + "/work"; }
    std::string path(const std::string& name) const { return work() + "/" + name; }

private:
    // Must hold each name the constructor sets or unsets, kUserDirs included, because only these
    // are saved and restored; a name missing here would leak into later tests.
    static constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                                                 "TMPDIR", "XDG_DESKTOP_DIR", "XDG_PICTURES_DIR",
                                                 "XDG_DOCUMENTS_DIR"};
    static constexpr const char* kUserDirs[] = {"XDG_DESKTOP_DIR", "XDG_PICTURES_DIR", "XDG_DOCUMENTS_DIR"};
    std::string root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Because of lstat a symbolic link counts even when its target is gone.
inline bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteBytes(const std::string& path, const std::vector<UInt8>& bytes) {
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    // The last read usually comes up short and fails the stream, yet gcount still tells how many
    // bytes arrived. A file of 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
    char block[1 << 16];
    while (in.read(block, sizeof block), in.gcount() > 0) bytes.append(block, std::size_t(in.gcount()));
    return bytes;
}

inline std::vector<UInt8> ReadVector(const std::string& path) {
    const std::string s = ReadBytes(path);
    return std::vector<UInt8>(s.begin(), s.end());
}

inline FSSpec SpecOf(const std::string& path) {
    FSSpec spec;
    pv::files::PathToSpec(path, spec);
    return spec;
}

inline FSRef RefOf(const std::string& path) {
    FSRef ref;
    pv::files::PathToRef(path, ref);
    return ref;
}

inline std::string PathOfRef(const FSRef& ref) {
    std::string path;
    pv::files::RefToPath(ref, path);
    return path;
}

inline std::vector<UniChar> Units(const std::u16string& s) { return std::vector<UniChar>(s.begin(), s.end()); }

}  // namespace pvtest
