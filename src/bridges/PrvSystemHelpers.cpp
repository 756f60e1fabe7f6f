#include "bridges/PrvSystemHelpers.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "foundation/FSRefLibrary.h"
#include "platform/files/AppleDouble.h"
#include "platform/ui/Events.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowAlpha.h"

namespace {

// ---- window opacity -------------------------------------------------------

// ---- copying over an existing item ----------------------------------------

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

std::string PrvSystemHelpersJoin(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// A name in the folder that nothing uses yet. It begins with "._" so that
// folder listings do not show it while the copy is under way.
std::string FreeNameIn(const std::string& folder, const std::string& name, const char* purpose) {
    static std::atomic<unsigned> counter{0};  // copies may run on background tasks
    const std::string base = name.substr(0, 160);
    for (int tries = 0; tries < 1000; ++tries) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%s-%d-%u", purpose, int(getpid()), ++counter);
        const std::string candidate = PrvSystemHelpersJoin(folder, "._" + base + suffix);
        if (!Exists(candidate) && !Exists(pv::files::SidecarPath(candidate))) return candidate;
    }
    return {};
}

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
    return (type == FTW_DP ? rmdir(path) : unlink(path)) == 0 ? 0 : errno;
}

// Removes a whole tree without following symbolic links.
void RemoveTree(const std::string& path) {
    if (!Exists(path)) return;
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void RemoveWithSidecar(const std::string& path) {
    RemoveTree(path);
    unlink(pv::files::SidecarPath(path).c_str());
}

// Moves the item at `from` (with its sidecar, when it has one) to `to`,
// which must be free. An old sidecar at `to` that belongs to no item is
// dropped first.
OSErr MoveWithSidecar(const std::string& from, const std::string& to) {
    const std::string fromSidecar = pv::files::SidecarPath(from);
    const std::string toSidecar = pv::files::SidecarPath(to);
    if (rename(from.c_str(), to.c_str()) != 0) return pv::files::ErrnoToOSErr(errno);
    unlink(toSidecar.c_str());
    if (Exists(fromSidecar) && rename(fromSidecar.c_str(), toSidecar.c_str()) != 0) {
        const int e = errno;
        rename(to.c_str(), from.c_str());  // keep item and sidecar together
        return pv::files::ErrnoToOSErr(e);
    }
    return noErr;
}

// The canonical path of a path (symbolic links resolved); the path itself
// when it cannot be resolved.
std::string Canonical(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string out = resolved;
    free(resolved);
    return out;
}

bool Inside(const std::string& inner, const std::string& outer) {
    return inner == outer || (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
                              (outer == "/" || inner[outer.size()] == '/'));
}

}  // namespace

OSStatus PrvInstallTextInputHandler(WindowRef window, EventHandlerUPP handler, void* userData,
                                    EventHandlerRef* outRef) {
    if (outRef) *outRef = nullptr;
    if (!window || !IsValidWindowPtr(window)) return errInvalidWindowRef;
    if (!handler) return paramErr;
    static const EventTypeSpec kTextInput[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};
    return InstallEventHandler(GetWindowEventTarget(window), handler, 1, kTextInput, userData, outRef);
}

void PrvSetWindowTransparency(WindowRef window, SInt32 percent) {
    if (!window || !IsValidWindowPtr(window)) return;
    // The screen mixes the window with what lies beneath it.
    SetWindowAlpha(window, 1.0f - float(std::clamp<SInt32>(percent, 0, 100)) / 100.0f);
}

OSErr PrvCopyObjectReplacing(const FSSpec& item, const FSSpec& destinationFolder) {
    FSRef itemRef{}, folderRef{};
    OSErr err = PrvSpecToRef(item.vRefNum, item.parID, item.name, &itemRef);
    if (err != noErr) return err;
    err = PrvSpecToRef(destinationFolder.vRefNum, destinationFolder.parID, destinationFolder.name, &folderRef);
    if (err != noErr) return err;
    std::string itemPath, folderPath;
    if ((err = pv::files::RefToPath(itemRef, itemPath)) != noErr) return err;
    if ((err = pv::files::RefToPath(folderRef, folderPath)) != noErr) return err;
    struct stat st {};
    if (stat(folderPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dirNFErr;

    std::string itemFolder, name;
    SplitPath(itemPath, itemFolder, name);
    if (name.empty()) return paramErr;  // the root folder is not copied
    const std::string target = PrvSystemHelpersJoin(folderPath, name);
    const std::string canonicalItem = PrvSystemHelpersJoin(Canonical(itemFolder), name);
    const std::string canonicalTarget = PrvSystemHelpersJoin(Canonical(folderPath), name);
    // The item already is where it would go: nothing to do.
    if (canonicalItem == canonicalTarget) return noErr;
    // Replacing an item that holds the original would delete the original.
    if (Exists(target) && Inside(canonicalItem, canonicalTarget)) return badMovErr;

    // 1. The whole copy under a temporary name beside the target.
    const std::string temporary = FreeNameIn(folderPath, name, "copy");
    if (temporary.empty()) return dupFNErr;
    err = pv::files::CopyItem(itemPath, temporary);
    if (err != noErr) {
        RemoveWithSidecar(temporary);
        return err;
    }
    // 2. Nothing in the way: the copy takes the name.
    if (!Exists(target)) {
        err = MoveWithSidecar(temporary, target);
        if (err != noErr) RemoveWithSidecar(temporary);
        return err;
    }
    // 3. The old item steps aside under a second temporary name, the copy
    // takes its place, and only then is the old item removed. When the copy
    // cannot take the place, the old item comes back.
    const std::string old = FreeNameIn(folderPath, name, "old");
    if (old.empty()) {
        RemoveWithSidecar(temporary);
        return dupFNErr;
    }
    err = MoveWithSidecar(target, old);
    if (err != noErr) {
        RemoveWithSidecar(temporary);
        return err;
    }
    err = MoveWithSidecar(temporary, target);
    if (err != noErr) {
        MoveWithSidecar(old, target);
        RemoveWithSidecar(temporary);
        return err;
    }
    RemoveWithSidecar(old);
    return noErr;
}

SInt32 PrvSpaceKeyDown() { return pv::bridges::detail::KeyIsDown(pv::ui::kVKSpace) ? 1 : 0; }

SInt32 PrvAKeyDown() { return pv::bridges::detail::KeyIsDown(0) ? 1 : 0; }

void PrvDelayFor(SInt32 duration) {
    if (duration == 0) return;
    const auto length = duration > 0 ? std::chrono::microseconds(std::int64_t(duration) * 1000)
                                     : std::chrono::microseconds(-std::int64_t(duration));
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + length);
}

namespace pv::bridges::detail {

float WindowOpacity(WindowRef window) {
    float alpha = 1.0f;
    if (window && IsValidWindowPtr(window)) GetWindowAlpha(window, &alpha);
    return alpha;
}

bool KeyIsDown(UInt8 code) {
    if (code >= 128) return false;
    KeyMap keys{};
    GetKeys(keys);
    const auto* bytes = reinterpret_cast<const UInt8*>(keys);
    return (bytes[code >> 3] >> (code & 7)) & 1;
}

}  // namespace pv::bridges::detail
