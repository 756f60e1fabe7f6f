/*
 * Turns icon family resources into icon references and draws or hit-tests them by number. A
 * request for one icon goes through EnsureIcon, which on first use opens the icon file, lets
 * Register decode the family and keeps the reference; PrvRegisterIcons does this for both sets at
 * once. The map in Registrations() owns the references, while g_general and g_tool hold uncounted
 * copies, so the two have to be cleared together. The state has no lock, so calls must not
 * overlap.
 */
#include "bridges/PrvAppIcons.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bridges/PrvIconFamily.h"
#include "bridges/PrvPackage.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"

namespace {

constexpr OSType kCreator = FourCC("PXVN");
constexpr OSType kFamilyType = FourCC("icns");
constexpr SInt16 kGeneralBase = 3000, kToolBase = 4000;
constexpr OSErr kNoSuchIconErr = -2580;

// Borrowed copies of the references the map owns; nullptr covers both a failed and an untried
// icon, which the flags below tell apart.
IconRef g_general[kPrvGeneralIconCount] = {};
IconRef g_tool[kPrvToolIconCount] = {};
// The icons whose registration was tried (each is registered at its first use).
bool g_triedGeneral[kPrvGeneralIconCount] = {};
bool g_triedTool[kPrvToolIconCount] = {};

// The registrations by creator and type; each holds one count of its
// reference.
std::map<std::pair<OSType, OSType>, IconRef>& Registrations() {
    static std::map<std::pair<OSType, OSType>, IconRef> m;
    return m;
}

// Packs the four characters with the first in the high byte: "ico" and '1' give 0x69636F31. The
// UInt8 casts keep a negative char from spreading its sign over the other bytes.
OSType Typ(const char* prefix, char last) {
    return (OSType(UInt8(prefix[0])) << 24) | (OSType(UInt8(prefix[1])) << 16) | (OSType(UInt8(prefix[2])) << 8) |
           OSType(UInt8(last));
}

IconRef FromFamily(const void* data, std::size_t length) {
    std::vector<pv::ui::IconRefImage> images;
    std::vector<OSType> types;
    if (!PrvDecodeIconFamilyImages(data, length, images, types)) return nullptr;
    return pv::ui::NewIconRef(std::move(images), std::move(types));
}

// Drops the count the map holds; the copy in g_general or g_tool stays as it was, so the caller
// has to clear or replace it.
OSErr Unregister(OSType creator, OSType type) {
    auto& m = Registrations();
    const auto it = m.find({creator, type});
    if (it == m.end()) return kNoSuchIconErr;
    ReleaseIconRef(it->second);
    m.erase(it);
    return noErr;
}

// Registers the family of the resource under creator and type from the
// resource file (0: the application's own resources); the reference is
// kept by the registration.
OSErr Register(OSType creator, OSType type, ResFileRefNum file, SInt16 id, IconRef& ref) {
    ref = nullptr;
    const ResFileRefNum before = CurResFile();
    UseResFile(file);
    Handle h = Get1Resource(kFamilyType, id);
    // ResError is read before the next UseResFile, which can overwrite it. A null handle with no
    // error set becomes resNotFound, so a missing icon is not reported as success.
    const OSErr status = h ? OSErr(noErr) : (ResError() != noErr ? ResError() : OSErr(resNotFound));
    UseResFile(before);
    if (!h) return status;
    HLock(h);
    IconRef made = FromFamily(*h, std::size_t(GetHandleSize(h)));
    HUnlock(h);
    ReleaseResource(h);
    if (!made) return kNoSuchIconErr;
    // The earlier entry goes only after the new family has decoded, and before the assignment,
    // which would otherwise overwrite a reference still holding a count.
    Unregister(creator, type);
    Registrations()[{creator, type}] = made;
    ref = made;
    return noErr;
}

// "Pixvane.rsrc" in the contents folder's "Resources" (PrvPackage.h),
// opened read-only; 0 (the application's own resources) when there is none.
ResFileRefNum IconFile(bool& opened) {
    // Stays false on each path that returns 0, so callers close only a file opened here and leave
    // the application's own resources alone.
    opened = false;
    std::string contents;
    if (pv::bridges::PackageContentsPath(contents) != noErr) return 0;
    const std::filesystem::path file = std::filesystem::path(contents) / "Resources" / "Pixvane.rsrc";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return 0;
    FSRef ref{};
    if (pv::files::PathToRef(file.string(), ref) != noErr) return 0;
    ResFileRefNum n = kResFileNotOpened;
    // Opening a resource file also makes it the current one, so the caller's choice is put back.
    const ResFileRefNum before = CurResFile();
    const OSErr err = FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &n);
    UseResFile(before);
    if (err != noErr || n == kResFileNotOpened) return 0;
    opened = true;
    return n;
}

OSType IconType(bool tool, int n) { return tool ? PrvToolIconType(n) : PrvGeneralIconType(n); }

// Icon n of the general (tool = false) or tool icons, registered at its first
// use: a run that draws no icon decodes none, and one that shows one icon
// (the GPS menu's) decodes only that one. n must be in range.
IconRef EnsureIcon(bool tool, int n) {
    bool& tried = tool ? g_triedTool[n] : g_triedGeneral[n];
    IconRef& ref = tool ? g_tool[n] : g_general[n];
    if (!tried) {
        // Set before the attempt, so a failing icon is tried and reported once and later calls
        // return nullptr at once. Tool icon 5 loads resource 4005 and registers it as 'tol6'.
        tried = true;
        bool opened = false;
        const ResFileRefNum file = IconFile(opened);
        const OSErr err = Register(kCreator, IconType(tool, n), file, SInt16((tool ? kToolBase : kGeneralBase) + n), ref);
        if (err != noErr) std::fprintf(stderr, "Register Icon: %d, result %d\n", n, int(err));
        if (opened) CloseResFile(file);
    }
    return ref;
}

void Plot(IconRef ref, SInt16 n, Rect rect, SInt16 transform) {
    const OSErr err = ref ? PlotIconRef(&rect, kAlignAbsoluteCenter, transform, kIconServicesNormalUsageFlag, ref)
                          : kNoSuchIconErr;
    if (err != noErr) std::fprintf(stderr, "Plot Icon: %d, result %d\n", int(n), int(err));
}

}  // namespace

OSType PrvGeneralIconType(int n) {
    static constexpr char kLetters[] = "123456789ABCDEFGHIJKLMNO";
    if (n < 0 || n >= kPrvGeneralIconCount) return 0;
    return Typ("ico", kLetters[n]);
}

OSType PrvToolIconType(int n) {
    // The digits, the capitals without Z, the small letters, then 'uol'
    // with the capitals.
    static constexpr char kTol[] = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYabcdefghijklmnopqrstuvwxyz";
    // Without the closing zero this is 9 + 25 + 26 = 60, so n = 59 gives 'tolz', 60 gives 'uolA'
    // and 67 gives 'uolH'.
    static constexpr int kTolCount = int(sizeof kTol) - 1;
    if (n < 0 || n >= kPrvToolIconCount) return 0;
    if (n < kTolCount) return Typ("tol", kTol[n]);
    return Typ("uol", char('A' + (n - kTolCount)));
}

void PrvRegisterIcons() {
    // Has to come first, since it resets the tried flags; setting them afterwards keeps EnsureIcon
    // from repeating the icons that fail below.
    PrvUnregisterIcons();
    std::fill(std::begin(g_triedGeneral), std::end(g_triedGeneral), true);
    std::fill(std::begin(g_triedTool), std::end(g_triedTool), true);
    bool opened = false;
    const ResFileRefNum file = IconFile(opened);
    for (int n = 0; n < kPrvGeneralIconCount; ++n) {
        const OSErr err = Register(kCreator, PrvGeneralIconType(n), file, SInt16(kGeneralBase + n), g_general[n]);
        if (err != noErr) std::fprintf(stderr, "Register Icon: %d, result %d\n", n, int(err));
    }
    for (int n = 0; n < kPrvToolIconCount; ++n) {
        const OSErr err = Register(kCreator, PrvToolIconType(n), file, SInt16(kToolBase + n), g_tool[n]);
        if (err != noErr) std::fprintf(stderr, "Register Icon: %d, result %d\n", n, int(err));
    }
    if (opened) CloseResFile(file);
}

void PrvUnregisterIcons() {
    for (int n = 0; n < kPrvGeneralIconCount; ++n) {
        Unregister(kCreator, PrvGeneralIconType(n));
        g_general[n] = nullptr;
    }
    for (int n = 0; n < kPrvToolIconCount; ++n) {
        Unregister(kCreator, PrvToolIconType(n));
        g_tool[n] = nullptr;
    }
    std::fill(std::begin(g_triedGeneral), std::end(g_triedGeneral), false);
    std::fill(std::begin(g_triedTool), std::end(g_triedTool), false);
}

int PrvRegisteredIconCount() { return int(Registrations().size()); }

void PrvPlotIcon(SInt16 n, Rect rect, SInt16 transform) {
    // A number outside the set still goes to Plot as nullptr, so that the failure is printed.
    Plot(n >= 0 && n < kPrvGeneralIconCount ? EnsureIcon(false, n) : nullptr, n, rect, transform);
}

void PrvPlotToolIcon(SInt16 n, Rect rect, SInt16 transform) {
    Plot(n >= 0 && n < kPrvToolIconCount ? EnsureIcon(true, n) : nullptr, n, rect, transform);
}

bool PrvPtInIcon(Point where, SInt16 n, Rect rect) {
    // EnsureIcon has to run before g_general is read below, because it fills that entry.
    if (n < 0 || n >= kPrvGeneralIconCount || !EnsureIcon(false, n)) return false;
    return PtInIconRef(&where, &rect, kAlignAbsoluteCenter, kIconServicesNormalUsageFlag, g_general[n]);
}

IconRef PrvGetToolIcon(SInt16 n) {
    return n >= 0 && n < kPrvToolIconCount ? EnsureIcon(true, n) : nullptr;
}

// Unlike the numbered icons, this reference does not enter the map, so its count belongs to the
// caller.
OSErr PrvIconRefFromFamily(const void* family, std::size_t length, IconRef* ref) {
    if (!ref) return paramErr;
    *ref = nullptr;
    if (!family) return paramErr;
    *ref = FromFamily(family, length);
    return *ref ? OSErr(noErr) : kNoSuchIconErr;
}

SInt16 PrvIconRefHasData(OSType elementType, IconRef ref) { return IsDataAvailableInIconRef(elementType, ref) ? 1 : 0; }
