// The special folders at their freedesktop places.
#include "platform/files/Folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/files/detail/FilesInternal.h"

namespace pv::files {
namespace {

constexpr const char* kAppFolderName = "pixvane";

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Only absolute paths count, as the XDG base directory rules ask.
std::string AbsoluteEnv(const char* name) {
    std::string v = Env(name);
    return (!v.empty() && v[0] == '/') ? v : std::string();
}

std::string Home() {
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return "/";
}

std::string ConfigHome() {
    std::string v = AbsoluteEnv("XDG_CONFIG_HOME");
    return v.empty() ? detail::JoinPath(Home(), ".config") : v;
}

std::string DataHome() {
    std::string v = AbsoluteEnv("XDG_DATA_HOME");
    return v.empty() ? detail::JoinPath(Home(), ".local/share") : v;
}

// A user folder: the environment variable, else its line in
// user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop"), else ~/<fallback>.
std::string UserDir(const char* key, const char* fallback) {
    std::string v = AbsoluteEnv(key);
    if (!v.empty()) return v;
    std::ifstream in(detail::JoinPath(ConfigHome(), "user-dirs.dirs"));
    std::string line;
    int lines = 0;
    while (in && std::getline(in, line) && ++lines < 1000) {
        if (line.size() > 4096 || line.empty() || line[0] == '#') continue;
        const std::string prefix = std::string(key) + "=\"";
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        const std::size_t end = line.rfind('"');
        if (end == std::string::npos || end < prefix.size()) continue;
        std::string value = line.substr(prefix.size(), end - prefix.size());
        if (value.compare(0, 5, "$HOME") == 0) value = Home() + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return detail::JoinPath(Home(), fallback);
}

// Creates a folder and the missing folders above it (mode 0700).
OSErr MakeFolders(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? OSErr(noErr) : OSErr(dupFNErr);
    std::string folder, name;
    detail::SplitPath(path, folder, name);
    if (name.empty()) return dirNFErr;
    if (folder != path) {
        const OSErr err = MakeFolders(folder);
        if (err != noErr) return err;
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return ErrnoToOSErr(errno);
    return noErr;
}

OSErr Existing(const std::string& path, bool create) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? OSErr(noErr) : OSErr(dupFNErr);
    if (errno != ENOENT) return ErrnoToOSErr(errno);
    return create ? MakeFolders(path) : OSErr(fnfErr);
}

// The private temporary folder: it must be a real folder owned by this user
// and closed to everyone else, so that nobody can plant or read our
// temporary files.
OSErr PrivateTemporaryFolder(bool create, std::string& path) {
    std::string runtime = AbsoluteEnv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.empty() && stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
        path = detail::JoinPath(runtime, kAppFolderName);
    } else {
        std::string tmp = AbsoluteEnv("TMPDIR");
        if (tmp.empty()) tmp = "/tmp";
        path = detail::JoinPath(tmp, std::string(kAppFolderName) + "-" + std::to_string(getuid()));
    }
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return ErrnoToOSErr(errno);
        if (!create) return fnfErr;
        if (mkdir(path.c_str(), 0700) != 0) return ErrnoToOSErr(errno);
        if (lstat(path.c_str(), &st) != 0) return ErrnoToOSErr(errno);
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return afpAccessDenied;
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return afpAccessDenied;
    return noErr;
}

OSErr TrashFiles(bool create, std::string& path) {
    const std::string base = TrashBasePath();
    path = detail::JoinPath(base, "files");
    OSErr err = Existing(path, create);
    if (err == noErr && create) err = Existing(detail::JoinPath(base, "info"), true);
    return err;
}

}  // namespace

std::string TrashBasePath() { return detail::JoinPath(DataHome(), "Trash"); }

OSErr FindFolderPath(OSType folderType, bool create, std::string& path) {
    path.clear();
    switch (folderType) {
        case kPreferencesFolderType:
            path = detail::JoinPath(ConfigHome(), kAppFolderName);
            break;
        case kApplicationSupportFolderType:
            path = detail::JoinPath(DataHome(), kAppFolderName);
            break;
        case kTemporaryFolderType:
        case kUserSpecificTmpFolderType:
        case kChewableItemsFolderType: {
            const OSErr err = PrivateTemporaryFolder(create, path);
            if (err != noErr) path.clear();
            return err;
        }
        case kTrashFolderType:
        case kWhereToEmptyTrashFolderType: {
            const OSErr err = TrashFiles(create, path);
            if (err != noErr) path.clear();
            return err;
        }
        case kDesktopFolderType: path = UserDir("XDG_DESKTOP_DIR", "Desktop"); break;
        case kDocumentsFolderType: path = UserDir("XDG_DOCUMENTS_DIR", "Documents"); break;
        case kPictureDocumentsFolderType: path = UserDir("XDG_PICTURES_DIR", "Pictures"); break;
        case kMovieDocumentsFolderType: path = UserDir("XDG_VIDEOS_DIR", "Videos"); break;
        case kMusicDocumentsFolderType: path = UserDir("XDG_MUSIC_DIR", "Music"); break;
        case kCurrentUserFolderType: path = Home(); break;
        case kVolumeRootFolderType:
        case kSystemFolderType: path = "/"; return noErr;
        default: return fnfErr;
    }
    const OSErr err = Existing(path, create);
    if (err != noErr) path.clear();
    return err;
}

}  // namespace pv::files

OSErr FindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, SInt16* foundVRefNum,
                 SInt32* foundDirID) {
    if (foundVRefNum) *foundVRefNum = 0;
    if (foundDirID) *foundDirID = 0;
    if (!foundVRefNum || !foundDirID) return paramErr;
    if (vRefNum != kPVVolumeRefNum && vRefNum != 0 && (vRefNum < kOnSystemDisk || vRefNum > kClassicDomain))
        return nsvErr;
    std::string path;
    OSErr err = pv::files::FindFolderPath(folderType, createFolder, path);
    if (err != noErr) return err;
    SInt32 dirID = 0;
    err = pv::files::PathToDirID(path, dirID);
    if (err != noErr) return err;
    *foundVRefNum = kPVVolumeRefNum;
    *foundDirID = dirID;
    return noErr;
}

OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef) {
    if (!foundRef) return paramErr;
    *foundRef = FSRef{};
    SInt16 v = 0;
    SInt32 dirID = 0;
    const OSErr err = FindFolder(vRefNum, folderType, createFolder, &v, &dirID);
    if (err != noErr) return err;
    std::string path;
    if (pv::files::DirIDToPath(dirID, path) != noErr) return fnfErr;
    return pv::files::PathToRef(path, *foundRef);
}
