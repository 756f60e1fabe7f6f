// Object accessors, the resolution of object specifiers, and Gestalt.

#include "platform/appleevents/AEObjects.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

// Resolves object specifiers by recursing from the given specifier through its containers to the
// application, then calling accessors on the way back up, each with the token its container
// produced. AEResolve enters the recursion; the install, remove and get calls work on the table it
// searches. One mutex guards that table and is held for a lookup or an edit, not while an accessor
// runs. Gestalt stands apart and answers two fixed selectors.
struct Accessor {
    OSLAccessorUPP proc = nullptr;
    SRefCon refcon = nullptr;
};

std::mutex g_accessorMutex;
// Callers must hold g_accessorMutex. The table is built on first use, so accessors can be
// installed even during static initialization of another source file.
std::map<std::pair<DescType, DescType>, Accessor>& Accessors() {
    static std::map<std::pair<DescType, DescType>, Accessor> table;
    return table;
}

// Tries the exact pair, then the class with a wild container, then a wild class with this
// container, then both wild. For cWindow in a null container, an entry for (cWindow, wild)
// therefore wins over one for (wild, typeNull). The entry is copied out so that its proc can run
// without the lock and may itself install or remove accessors.
bool FindAccessor(DescType desired, DescType container, Accessor& out) {
    std::lock_guard lock(g_accessorMutex);
    auto& t = Accessors();
    for (const auto& key : {std::pair{desired, container}, std::pair{desired, DescType(typeWildCard)},
                            std::pair{DescType(typeWildCard), container},
                            std::pair{DescType(typeWildCard), DescType(typeWildCard)}}) {
        auto it = t.find(key);
        if (it != t.end()) {
            out = it->second;
            return true;
        }
    }
    return false;
}

// Nested containers deeper than this are refused (specifiers come from
// other processes).
constexpr int kMaxDepth = 32;

OSErr ReadCode(const AEDesc* spec, AEKeyword key, DescType& code) {
    DescType type = 0;
    Size size = 0;
    code = 0;
    const OSErr err = AEGetKeyPtr(spec, key, typeWildCard, &type, &code, sizeof code, &size);
    if (err != noErr) return errAECorruptData;
    // Only an item of exactly four bytes counts as a code; a shorter or longer one makes the
    // specifier corrupt.
    return size == Size(sizeof code) ? OSErr(noErr) : OSErr(errAECorruptData);
}

OSErr AEObjectsResolve(const AEDesc* spec, AEDesc* token, int depth) {
    AEInitializeDesc(token);
    if (!spec || spec->descriptorType == typeNull) return noErr;  // the application
    if (spec->descriptorType != typeObjectSpecifier) return errAENotAnObjSpec;
    // The outermost specifier has depth 0, so 33 nested specifiers pass and a 34th is refused.
    if (depth > kMaxDepth) return errAECorruptData;

    DescType desired = 0, form = 0;
    OSErr err = ReadCode(spec, keyAEDesiredClass, desired);
    if (err == noErr) err = ReadCode(spec, keyAEKeyForm, form);
    if (err != noErr) return err;

    AEDesc keyData, containerSpec, container;
    AEInitializeDesc(&keyData);
    AEInitializeDesc(&containerSpec);
    AEInitializeDesc(&container);
    if (AEGetKeyDesc(spec, keyAEKeyData, typeWildCard, &keyData) != noErr) return errAECorruptData;
    // A missing container is the application.
    if (AEGetKeyDesc(spec, keyAEContainer, typeWildCard, &containerSpec) == noErr)
        err = AEObjectsResolve(&containerSpec, &container, depth + 1);
    AEDisposeDesc(&containerSpec);
    if (err == noErr) {
        Accessor accessor;
        if (!FindAccessor(desired, container.descriptorType, accessor)) {
            err = errAEAccessorNotFound;
        } else {
            err = accessor.proc(desired, &container, container.descriptorType, form, &keyData, token, accessor.refcon);
            // The accessor may have filled the token before it failed; disposing it here means the
            // caller has nothing to release after an error.
            if (err != noErr) AEDisposeDesc(token);
        }
    }
    AEDisposeDesc(&container);
    AEDisposeDesc(&keyData);
    return err;
}

}  // namespace

OSErr AEObjectInit() { return noErr; }

OSErr AEInstallObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP theAccessor,
                              SRefCon accessorRefcon, Boolean) {
    if (!theAccessor) return paramErr;
    std::lock_guard lock(g_accessorMutex);
    Accessors()[{desiredClass, containerType}] = Accessor{theAccessor, accessorRefcon};
    return noErr;
}

OSErr AERemoveObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP theAccessor, Boolean) {
    std::lock_guard lock(g_accessorMutex);
    auto& t = Accessors();
    auto it = t.find({desiredClass, containerType});
    // A nil proc removes whatever is installed for the pair; any other proc must match the
    // installed one.
    if (it == t.end() || (theAccessor && it->second.proc != theAccessor)) return errAEAccessorNotFound;
    t.erase(it);
    return noErr;
}

// Looks for the exact pair only, without the wildcard steps of FindAccessor. Both outputs are
// optional and stay untouched on failure.
OSErr AEGetObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP* accessor,
                          SRefCon* accessorRefcon, Boolean) {
    std::lock_guard lock(g_accessorMutex);
    auto& t = Accessors();
    auto it = t.find({desiredClass, containerType});
    if (it == t.end()) return errAEAccessorNotFound;
    if (accessor) *accessor = it->second.proc;
    if (accessorRefcon) *accessorRefcon = it->second.refcon;
    return noErr;
}

OSErr AEResolve(const AEDesc* objectSpecifier, SInt16, AEDesc* theToken) {
    if (!theToken) return paramErr;
    return AEObjectsResolve(objectSpecifier, theToken, 0);
}

OSErr AEDisposeToken(AEDesc* theToken) { return AEDisposeDesc(theToken); }

OSErr Gestalt(OSType selector, SInt32* response) {
    if (!response) return paramErr;
    switch (selector) {
    case gestaltAppleScriptVersion: *response = 0x0200; return noErr;
    case gestaltAppleScriptAttr: *response = 0; return noErr;
    default: return gestaltUndefSelectorErr;
    }
}

namespace pv::ae {
void ResetObjectAccessors() {
    std::lock_guard lock(g_accessorMutex);
    Accessors().clear();
}
}  // namespace pv::ae
