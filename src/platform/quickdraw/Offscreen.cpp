// Offscreen graphics worlds, pixel maps and graphics devices.

#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>

#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/detail/Pixels.h"
#include "platform/quickdraw/detail/Regions.h"

using namespace pv::qd::detail;

namespace {

thread_local bool t_failLocks = false;

// Pixel maps and devices live in handles so that their owners can hold them
// as the toolbox does.
PixMapHandle AllocPixMap() {
    Handle h = NewHandleClear(sizeof(PixMap));
    if (!h) return nullptr;
    new (*h) PixMap();
    return reinterpret_cast<PixMapHandle>(h);
}

GDHandle AllocDevice() {
    Handle h = NewHandleClear(sizeof(GDevice));
    if (!h) return nullptr;
    new (*h) GDevice();
    return reinterpret_cast<GDHandle>(h);
}

bool ValidDepth(int d) { return d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32; }

SInt32 RowBytesFor(int width, int depth) { return SInt32(((long(width) * depth + 31) / 32) * 4); }

// The table a new world of this depth uses: a copy of the caller's, the
// standard table of an indexed depth, or an empty table for direct pixels.
CTabHandle TableFor(int depth, CTabHandle given) {
    if (given) {
        Handle h = reinterpret_cast<Handle>(given);
        if (HandToHand(&h) != noErr) return nullptr;
        return reinterpret_cast<CTabHandle>(h);
    }
    if (depth <= 8) {
        const auto& colors = StandardColors(depth);
        return MakeColorTable(colors.data(), int(colors.size()));
    }
    CTabHandle t = MakeColorTable(nullptr, 0);
    if (t) (*t)->ctSeed = depth == 16 ? 15 : 24;
    return t;
}

void SetUpPixMap(PixMap& pm, int depth, const Rect& bounds, SInt32 rowBytes, Ptr base, CTabHandle table) {
    pm.baseAddr = base;
    pm.rowBytes = rowBytes;
    pm.bounds = bounds;
    pm.pixelSize = short(depth);
    pm.pixelType = depth >= 16 ? RGBDirect : 0;
    pm.cmpCount = depth >= 16 ? 3 : 1;
    pm.cmpSize = depth == 32 ? 8 : depth == 16 ? 5 : short(depth);
    pm.pixelFormat = OSType(depth);
    pm.pmTable = table;
    pm.pixelsState = 0;
}

// Extra state of an offscreen world beyond its port.
struct GWorldRecord {
    GrafPort port;
    bool ownsPixels = true;
};
static_assert(std::is_standard_layout_v<GWorldRecord>);

QDErr MakeGWorld(GWorldPtr* out, int depth, const Rect* bounds, CTabHandle cTable, Ptr buffer, SInt32 rowBytes) {
    *out = nullptr;
    if (depth == 0) depth = 32;
    if (!bounds || !ValidDepth(depth) || bounds->right <= bounds->left || bounds->bottom <= bounds->top)
        return paramErr;
    const int width = bounds->right - bounds->left, height = bounds->bottom - bounds->top;

    auto* rec = new (std::nothrow) GWorldRecord;
    if (!rec) return memFullErr;
    GrafPort& port = rec->port;
    port.portPixMap = AllocPixMap();
    port.device = AllocDevice();
    CTabHandle table = (port.portPixMap && port.device) ? TableFor(depth, cTable) : nullptr;
    Ptr pixels = buffer;
    if (!buffer && table) {
        rowBytes = RowBytesFor(width, depth);
        pixels = NewPtrClear(Size(rowBytes) * height);
    }
    if (!table || !pixels) {
        if (table) DisposeHandle(reinterpret_cast<Handle>(table));
        if (port.portPixMap) DisposeHandle(reinterpret_cast<Handle>(port.portPixMap));
        if (port.device) DisposeHandle(reinterpret_cast<Handle>(port.device));
        delete rec;
        return memFullErr;
    }
    rec->ownsPixels = buffer == nullptr;
    SetUpPixMap(**port.portPixMap, depth, *bounds, rowBytes, pixels, table);
    (*port.device)->gdPMap = port.portPixMap;
    (*port.device)->gdRect = *bounds;
    (*port.device)->gdType = depth <= 8 ? 0 : 2;
    port.portRect = *bounds;
    port.isOffscreen = true;
    InitPort(&port);
    *out = &port;
    return noErr;
}

// The port is the record's first member, so the record's address is the port's.
GWorldRecord* RecordOf(GWorldPtr gw) {
    return (gw && gw->isOffscreen) ? reinterpret_cast<GWorldRecord*>(gw) : nullptr;
}

}  // namespace

QDErr NewGWorld(GWorldPtr* out, short depth, const Rect* bounds, CTabHandle cTable, GDHandle, GWorldFlags) {
    if (!out) return paramErr;
    QDErr err = MakeGWorld(out, depth, bounds, cTable, nullptr, 0);
    SetQDError(err);
    return err;
}

QDErr NewGWorldFromPtr(GWorldPtr* out, UInt32 pixelFormat, const Rect* bounds, CTabHandle cTable, GDHandle,
                       GWorldFlags, Ptr buffer, SInt32 rowBytes) {
    if (!out) return paramErr;
    *out = nullptr;
    const int depth = int(pixelFormat);
    if (!buffer || !bounds || !ValidDepth(depth) || rowBytes < RowBytesFor(bounds->right - bounds->left, depth))
        return paramErr;
    QDErr err = MakeGWorld(out, depth, bounds, cTable, buffer, rowBytes);
    SetQDError(err);
    return err;
}

void DisposeGWorld(GWorldPtr gw) {
    GWorldRecord* rec = RecordOf(gw);
    if (!rec) return;
    if (CurrentPort() == gw) CurrentPort() = nullptr;
    if (CurrentDevice() == gw->device) CurrentDevice() = nullptr;
    if (gw->portPixMap) {
        PixMap& pm = **gw->portPixMap;
        if (rec->ownsPixels) DisposePtr(pm.baseAddr);
        if (pm.pmTable) DisposeHandle(reinterpret_cast<Handle>(pm.pmTable));
        DisposeHandle(reinterpret_cast<Handle>(gw->portPixMap));
    }
    if (gw->device) DisposeHandle(reinterpret_cast<Handle>(gw->device));
    DisposeRgn(gw->visRgn);
    DisposeRgn(gw->clipRgn);
    delete rec;
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh) {
    if (port) *port = CurrentPort();
    if (gdh) *gdh = CurrentDevice();
}

void SetGWorld(CGrafPtr port, GDHandle gdh) {
    CurrentPort() = port;
    // An offscreen world brings its own device unless one is named.
    CurrentDevice() = (port && port->isOffscreen && !gdh) ? port->device : gdh;
}

GDHandle GetGWorldDevice(GWorldPtr gw) { return gw ? gw->device : nullptr; }

PixMapHandle GetGWorldPixMap(GWorldPtr gw) { return gw ? gw->portPixMap : nullptr; }

Boolean LockPixels(PixMapHandle pm) {
    if (!pm || !*pm) return false;
    if (t_failLocks) return false;
    (*pm)->pixelsState |= pixelsLocked;
    return true;
}

void UnlockPixels(PixMapHandle pm) {
    if (pm && *pm) (*pm)->pixelsState &= ~GWorldFlags(pixelsLocked);
}

GWorldFlags GetPixelsState(PixMapHandle pm) { return (pm && *pm) ? (*pm)->pixelsState : 0; }

void SetPixelsState(PixMapHandle pm, GWorldFlags state) {
    if (pm && *pm) (*pm)->pixelsState = state & (pixelsLocked | pixelsPurgeable);
}

Ptr GetPixBaseAddr(PixMapHandle pm) { return (pm && *pm) ? (*pm)->baseAddr : nullptr; }
Boolean PixMap32Bit(PixMapHandle) { return true; }
void AllowPurgePixels(PixMapHandle pm) {
    if (pm && *pm) (*pm)->pixelsState |= pixelsPurgeable;
}
void NoPurgePixels(PixMapHandle pm) {
    if (pm && *pm) (*pm)->pixelsState &= ~GWorldFlags(pixelsPurgeable);
}

namespace pv::qd {
void InjectLockFailure(bool fail) { t_failLocks = fail; }
}  // namespace pv::qd

// ---- Pixel maps

PixMapHandle NewPixMap() {
    PixMapHandle pm = AllocPixMap();
    if (pm) {
        (*pm)->pixelSize = 32;
        (*pm)->pixelType = RGBDirect;
    }
    return pm;
}

void DisposePixMap(PixMapHandle pm) {
    if (!pm) return;
    if ((*pm)->pmTable) DisposeHandle(reinterpret_cast<Handle>((*pm)->pmTable));
    DisposeHandle(reinterpret_cast<Handle>(pm));
}

void CopyPixMap(PixMapHandle src, PixMapHandle dst) {
    if (!src || !dst || src == dst) return;
    CTabHandle keep = (*dst)->pmTable;
    **dst = **src;
    (*dst)->pmTable = keep;
    if ((*src)->pmTable) {
        Handle h = reinterpret_cast<Handle>((*src)->pmTable);
        if (HandToHand(&h) == noErr) {
            if (keep) DisposeHandle(reinterpret_cast<Handle>(keep));
            (*dst)->pmTable = reinterpret_cast<CTabHandle>(h);
        }
    }
}

short GetPixDepth(PixMapHandle pm) { return (pm && *pm) ? (*pm)->pixelSize : 0; }
Rect* GetPixBounds(PixMapHandle pm, Rect* bounds) {
    *bounds = (pm && *pm) ? (*pm)->bounds : Rect{};
    return bounds;
}
long GetPixRowBytes(PixMapHandle pm) { return (pm && *pm) ? (*pm)->rowBytes : 0; }

// ---- Devices: the main screen is a 32-bit pixel map that the window server
// presents; it is made on first use.

namespace {
struct MainScreen {
    GDHandle device = nullptr;
    short width = 1440;
    short height = 900;
};
MainScreen& Screen() {
    static MainScreen s;
    return s;
}
}  // namespace

namespace pv::qd::detail {
GDHandle& CurrentDevice() {
    thread_local GDHandle current = nullptr;
    return current;
}
}  // namespace pv::qd::detail

namespace pv::qd {
GDHandle MainScreenDevice(short width, short height) {
    // Background tasks (previews made in a window's record) ask for the
    // device too: the first of them must not make a second one.
    static std::mutex screenMutex;
    const std::lock_guard<std::mutex> lock(screenMutex);
    MainScreen& s = Screen();
    if (s.device && (width <= 0 || ((*s.device)->gdRect.right == width && (*s.device)->gdRect.bottom == height)))
        return s.device;
    if (width > 0) {
        s.width = width;
        s.height = height;
    }
    const Rect bounds{0, 0, s.height, s.width};
    const SInt32 rowBytes = RowBytesFor(s.width, 32);
    Ptr pixels = NewPtrClear(Size(rowBytes) * s.height);
    if (!pixels) return s.device;
    if (!s.device) {
        s.device = AllocDevice();
        PixMapHandle pm = AllocPixMap();
        if (!s.device || !pm) {
            DisposePtr(pixels);
            return nullptr;
        }
        (*s.device)->gdPMap = pm;
        (*s.device)->gdType = 2;
    } else {
        DisposePtr((*(*s.device)->gdPMap)->baseAddr);
        if ((*(*s.device)->gdPMap)->pmTable) DisposeHandle(reinterpret_cast<Handle>((*(*s.device)->gdPMap)->pmTable));
    }
    CTabHandle table = TableFor(32, nullptr);
    SetUpPixMap(**(*s.device)->gdPMap, 32, bounds, rowBytes, pixels, table);
    (*s.device)->gdRect = bounds;
    return s.device;
}
}  // namespace pv::qd

GDHandle GetMainDevice() { return pv::qd::MainScreenDevice(0, 0); }
GDHandle GetDeviceList() { return GetMainDevice(); }
GDHandle GetNextDevice(GDHandle gd) { return gd ? (*gd)->gdNextGD : nullptr; }
GDHandle GetGDevice() {
    GDHandle gd = CurrentDevice();
    return gd ? gd : GetMainDevice();
}
void SetGDevice(GDHandle gd) { CurrentDevice() = gd; }
