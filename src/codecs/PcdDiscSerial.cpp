/*
 * Finds the information file of a mounted Photo CD and takes the disc's serial from it, and
 * separately works out the mount point for a path. The folder and then the file are looked up by
 * scanning directories without regard to case, and the record's length and signature are checked
 * before the serial is copied.
 */
#include "codecs/PcdDiscSerial.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/files/Files.h"

namespace {

constexpr int kPcdSerialLength = 12;
// The 8 signature bytes and the 2 version bytes come first, so 10 + 12 = 22 bytes are read.
constexpr std::size_t kPcdSerialOffset = 10;

// The entry of `folder` whose name equals one of `names` ignoring case.
std::string PcdFindEntry(const std::string& folder, std::initializer_list<const char*> names) {
    DIR* d = opendir(folder.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        // The name is kept as the directory spells it, which a case-sensitive file system needs.
        // If several entries match, the first in directory order wins, not the first in names.
        for (const char* n : names)
            if (strcasecmp(e->d_name, n) == 0) found = folder + "/" + e->d_name;
        if (!found.empty()) break;
    }
    closedir(d);
    return found;
}

}  // namespace

SInt16 PcdReadDiscSerialAt(Str255& serial, const char* mountPoint) {
    serial = Str255();
    if (!mountPoint || !*mountPoint) return paramErr;
    std::string root = mountPoint;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root == "/") root.clear();
    const std::string folder = PcdFindEntry(root.empty() ? "/" : root, {"PHOTO_CD"});
    const std::string file = folder.empty() ? std::string() : PcdFindEntry(folder, {"INFO.PCD;1", "INFO.PCD"});
    if (file.empty()) return fnfErr;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return ioErr;
    unsigned char record[kPcdSerialOffset + kPcdSerialLength] = {};
    const std::size_t n = std::fread(record, 1, sizeof record, f);
    std::fclose(f);
    if (n != sizeof record) return ioErr;
    if (std::memcmp(record, "PHOTO_CD", 8) != 0) return -1;
    // A full serial has no NUL after it, so the count also stops at 12.
    int length = 0;
    while (length < kPcdSerialLength && record[kPcdSerialOffset + std::size_t(length)] != 0) ++length;
    serial.assign(std::string_view(reinterpret_cast<const char*>(record + kPcdSerialOffset), std::size_t(length)));
    return noErr;
}

std::string PcdMountPointOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) return {};
    const dev_t device = st.st_dev;
    std::string current = path;
    if (!S_ISDIR(st.st_mode)) {
        const std::size_t slash = current.find_last_of('/');
        // With the slash at 0, substr would give an empty string instead of the root.
        current = slash == std::string::npos || slash == 0 ? "/" : current.substr(0, slash);
    }
    // Climbs until the parent is on another device: from /Volumes/DISC/PHOTO_CD to /Volumes/DISC,
    // stopping there if /Volumes belongs to another file system.
    while (current != "/") {
        const std::size_t slash = current.find_last_of('/');
        const std::string parent = slash == std::string::npos || slash == 0 ? "/" : current.substr(0, slash);
        struct stat up {};
        if (stat(parent.c_str(), &up) != 0 || up.st_dev != device) break;
        current = parent;
    }
    return current;
}

SInt16 PcdReadDiscSerial(Str255& serial, SInt16 vRefNum) {
    serial = Str255();
    if (vRefNum != kPVVolumeRefNum && vRefNum != 0) return nsvErr;
    return PcdReadDiscSerialAt(serial, "/");
}
