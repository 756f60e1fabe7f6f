/*
 * Checks, loads and calls a native filter plug-in, and builds the zeroed record through which host
 * and plug-in trade requests and buffers. A caller tests the path, loads the object, creates the
 * record and then calls the entry point once per selector. Between calls it reads the rectangles
 * and planes the plug-in asked for and stores matching data pointers and strides. The record owns
 * its property, basic-suite and image-services blocks, which are freed with it; the other
 * procedure tables are borrowed from the caller. Failures come back as negative codes or a nil
 * pointer.
 */
#include "processing/filters/FilterPluginInterface.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

int32_t BasicStub() { return -50; }
int32_t BasicAcquire(const char*, int32_t, const void**) { return BasicStub(); }
int32_t BasicRelease(const char*, int32_t) { return BasicStub(); }
// The result is a byte, so -50 becomes 206 (0xCE): nonzero whatever the two names are.
uint8_t BasicSameName(const char*, const char*) { return uint8_t(-50 & 0xFF); }
int32_t BasicAllocate(int32_t, void**) { return BasicStub(); }
int32_t BasicFree(void*) { return BasicStub(); }
int32_t BasicReallocate(void*, int32_t, void**) { return BasicStub(); }

// A nil colour gives zero in all three components, which is black.
PvFilterColour Farbe(const RGBColor* c) {
    PvFilterColour f{};
    if (c) f = {c->red, c->green, c->blue};
    return f;
}

// One item of the chain: owned by the user (or, for a folder, the system
// administrator), writable by no one else unless a sticky system folder.
bool ItemSicher(const std::string& pfad, bool ordner, bool eigenerordner, std::string& why) {
    struct stat st{};
    if (::stat(pfad.c_str(), &st) != 0) {
        why = pfad + " cannot be read";
        return false;
    }
    // The effective user counts, since that is the identity under which files are opened.
    const uid_t ich = ::geteuid();
    const bool fremdschreibbar = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!ordner) {
        if (!S_ISREG(st.st_mode) || st.st_uid != ich || fremdschreibbar) {
            why = pfad + (S_ISREG(st.st_mode) ? " can be changed by other users" : " is not a plain file");
            return false;
        }
        return true;
    }
    if (eigenerordner && st.st_uid != ich) {
        why = pfad + " is not the user's own folder";
        return false;
    }
    if (st.st_uid != ich && st.st_uid != 0) {
        why = pfad + " belongs to another user";
        return false;
    }
    // In a sticky folder only an item's owner, the folder's owner or root may rename or delete it.
    // The bit counts only if root owns the folder: mode 1777 owned by root passes, 0777 does not.
    const bool klebrig = (st.st_mode & S_ISVTX) != 0 && st.st_uid == 0;
    if (fremdschreibbar && !klebrig) {
        why = pfad + " can be changed by other users";
        return false;
    }
    return true;
}

}  // namespace

SInt32 PrvFilterCreateRecord(PvFilterRecord*& record, SInt16 planes, SInt16 mode, SInt32 hres, SInt32 vres,
                             const RGBColor* foreground, const RGBColor* background, SInt32 width, SInt32 height,
                             const Filterhostprozeduren& procs) {
    // calloc matters here: the request rectangles, data pointers, parameters handle and
    // imageServicesProcs are not set below and must start as zero.
    record = static_cast<PvFilterRecord*>(std::calloc(1, sizeof(PvFilterRecord)));
    if (!record) return -108;
    PvFilterRecord& r = *record;
    r.recordSize = sizeof(PvFilterRecord);
    r.version = PV_FILTER_RECORD_VERSION;
    r.hostSig = kFilterHostSignature;
    r.abortProc = procs.abort;
    r.progressProc = procs.progress;
    // PvFilterPoint holds v before h, so the height comes first.
    r.imageSize = {height, width};
    r.planes = planes;
    r.imageMode = mode;
    r.filterRect = {0, 0, height, width};
    r.background = Farbe(background);
    r.foreground = Farbe(foreground);
    r.maxSpace = kFilterMaxSpace;
    r.imageHRes = hres;
    r.imageVRes = vres;
    r.wholeSize = {height, width};
    r.bufferProcs = procs.buffer;
    r.resourceProcs = procs.resource;
    r.processEvent = procs.event;
    r.displayPixels = procs.display;
    r.handleProcs = procs.handle;
    r.advanceState = procs.advance;
    r.supportsSampling = 1;
    // 1.0 in 16.16: every pixel is taken until the plug-in asks for another rate.
    r.inputRate = 0x10000;
    // If this block or the next cannot be allocated, its pointer stays nil and the call still
    // returns 0.
    if (auto* p = static_cast<PvFilterPropertyProcs*>(std::calloc(1, sizeof(PvFilterPropertyProcs)))) {
        *p = {1, 1, procs.getProperty, procs.setProperty};
        r.propertyProcs = p;
    }
    if (auto* b = static_cast<PvFilterBasicSuite*>(std::calloc(1, sizeof(PvFilterBasicSuite)))) {
        *b = {BasicAcquire, BasicRelease, BasicSameName, BasicAllocate, BasicFree, BasicReallocate, BasicStub};
        r.basicSuite = b;
    }
    return 0;
}

void PrvFilterDisposeRecord(PvFilterRecord*& record) {
    if (!record) return;
    // Only blocks allocated in this file are freed. A block never attached is nil, which free
    // ignores.
    std::free(record->propertyProcs);
    std::free(record->basicSuite);
    std::free(record->imageServicesProcs);
    std::free(record);
    record = nullptr;
}

PvFilterImageServicesProcs* PrvFilterSetImageServices(PvFilterRecord* record, PvFilterImageServiceProc p1,
                                                      PvFilterImageServiceProc p2, PvFilterImageServiceProc p3,
                                                      PvFilterImageServiceProc p4) {
    if (!record) return nullptr;
    auto* s = static_cast<PvFilterImageServicesProcs*>(std::calloc(1, sizeof(PvFilterImageServicesProcs)));
    if (!s) return nullptr;
    *s = {1, 4, p1, p2, p3, p4};
    // The old block goes only after the new one exists, so a failed allocation leaves the record
    // as it was.
    std::free(record->imageServicesProcs);
    record->imageServicesProcs = s;
    return s;
}

void PrvFilterGetRequest(const PvFilterRecord* record, PvFilterRect& in, PvFilterRect& out, PvFilterRect& mask,
                         SInt32& inLo, SInt32& inHi, SInt32& outLo, SInt32& outHi, SInt32& inputRate) {
    if (!record) return;
    in = record->inRect;
    out = record->outRect;
    mask = record->maskRect;
    inLo = record->inLoPlane;
    inHi = record->inHiPlane;
    outLo = record->outLoPlane;
    outHi = record->outHiPlane;
    inputRate = record->inputRate;
}

void PrvFilterSetData(PvFilterRecord* record, void* inData, void* outData, SInt32 inRowBytes, SInt32 outRowBytes) {
    if (!record) return;
    record->inData = inData;
    record->outData = outData;
    record->inRowBytes = inRowBytes;
    record->outRowBytes = outRowBytes;
}

bool PrvFilterPathTrusted(const std::string& path, std::string& why) {
    char aufgeloest[PATH_MAX];
    // realpath resolves links and "..", so the walk below sees the real folders and an absolute
    // path.
    if (path.empty() || !::realpath(path.c_str(), aufgeloest)) {
        why = path + " cannot be found";
        return false;
    }
    std::string p = aufgeloest;
    if (!ItemSicher(p, false, false, why)) return false;
    bool erster = true;
    // Climbs one folder per turn: /home/u/plug/a.so gives /home/u/plug, /home/u, /home and /. Only
    // the first must be the user's own.
    while (true) {
        const std::size_t schnitt = p.find_last_of('/');
        if (schnitt == std::string::npos) break;
        p = schnitt == 0 ? std::string("/") : p.substr(0, schnitt);
        if (!ItemSicher(p, true, erster, why)) return false;
        erster = false;
        // Without this stop "/" would be cut to "/" again and the loop would not end.
        if (p == "/") break;
    }
    return true;
}

SInt32 PrvFilterLoadBundle(const std::string& path, void*& library, PvFilterPluginMain& entry) {
    library = nullptr;
    entry = nullptr;
    if (path.empty() || path.size() >= 2048) return -43;
    library = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!library) return -43;
    // The symbol is optional: a plug-in without it is accepted, version 1 passes and 2 gives -50.
    // On that return `library` stays set and still has to be unloaded.
    if (const auto* version = static_cast<const uint32_t*>(::dlsym(library, "PluginRecordVersion"))) {
        if (*version > PV_FILTER_RECORD_VERSION) return -50;
    }
    void* symbol = ::dlsym(library, "PluginMain");
    if (!symbol) return -43;
    entry = reinterpret_cast<PvFilterPluginMain>(symbol);
    return 0;
}

SInt32 PrvFilterUnloadBundle(void* library) { return library ? ::dlclose(library) : 0; }

SInt16 PrvFilterCallEntry(PvFilterPluginMain entry, SInt16 selector, PvFilterRecord* record, intptr_t* data) {
    // Starts at 0, so a plug-in that writes no result counts as successful.
    int16_t ergebnis = 0;
    if (!entry) return -43;
    entry(selector, record, data, &ergebnis);
    return ergebnis;
}
