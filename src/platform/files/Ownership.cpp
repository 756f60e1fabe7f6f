#include "platform/files/Ownership.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pv::files {

bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & S_IWUSR) == 0) return true;
    return access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

void CopyOwnership(const std::string& original, const std::string& replacement) {
    struct stat old {}, now {};
    if (stat(original.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
    if (stat(replacement.c_str(), &now) != 0) return;
    // The owner and group first: changing them may clear set-id bits, which
    // the mode then restores where allowed.
    if (old.st_uid != now.st_uid || old.st_gid != now.st_gid) {
        if (chown(replacement.c_str(), old.st_uid, old.st_gid) != 0 && old.st_gid != now.st_gid)
            (void)!chown(replacement.c_str(), static_cast<uid_t>(-1), old.st_gid);
    }
    if ((old.st_mode & 07777) != (now.st_mode & 07777)) (void)!chmod(replacement.c_str(), old.st_mode & 07777);
}

}  // namespace pv::files
