// The low half of the filter plug-in host: loading a plug-in's shared
// object, the parameter record it receives (PixvaneFilterPlugin.h), the calls
// of its entry point and the exchange of requests and buffers through the
// record. The high half (FilterPluginHost.cpp) drives a run.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "processing/filters/PixvaneFilterPlugin.h"

// The host's procedures handed to the plug-in in the record.
struct Filterhostprozeduren {
    PvFilterAbortProc abort = nullptr;
    PvFilterProgressProc progress = nullptr;
    PvFilterBufferProcs* buffer = nullptr;
    PvFilterResourceProcs* resource = nullptr;
    PvFilterProcessEventProc event = nullptr;
    PvFilterDisplayPixelsProc display = nullptr;
    PvFilterHandleProcs* handle = nullptr;
    PvFilterAdvanceStateProc advance = nullptr;
    PvFilterGetPropertyProc getProperty = nullptr;  // nil in an about-box run
    PvFilterSetPropertyProc setProperty = nullptr;
};

// The most a plug-in may allocate through the record's suites (maxSpace).
inline constexpr SInt32 kFilterMaxSpace = 0x8000000;
// The host signature 'PXVN'.
inline constexpr UInt32 kFilterHostSignature = 0x5058564E;

// Allocates and fills a record: the size and version, the host signature,
// planes, mode, the resolutions (16.16), the colours, the image size, the
// filter rectangle (0, 0, height, width), the whole size, sampling support 1,
// the procedures, a property block and the basic-suite block. Fields the
// host does not name are zero (the parameters handle is empty). 0, or -108
// with `record` nil.
SInt32 PrvFilterCreateRecord(PvFilterRecord*& record, SInt16 planes, SInt16 mode, SInt32 hres, SInt32 vres,
                             const RGBColor* foreground, const RGBColor* background, SInt32 width, SInt32 height,
                             const Filterhostprozeduren& procs);
// Frees the record with its blocks; nil accepted; leaves nil.
void PrvFilterDisposeRecord(PvFilterRecord*& record);
// Attaches the image-services block (version 1, four procedures) for a real
// run and returns it; nil when it cannot be allocated.
PvFilterImageServicesProcs* PrvFilterSetImageServices(PvFilterRecord* record, PvFilterImageServiceProc p1,
                                                      PvFilterImageServiceProc p2, PvFilterImageServiceProc p3,
                                                      PvFilterImageServiceProc p4);
// The plug-in's current requests (a nil record leaves the outputs alone).
void PrvFilterGetRequest(const PvFilterRecord* record, PvFilterRect& in, PvFilterRect& out, PvFilterRect& mask,
                         SInt32& inLo, SInt32& inHi, SInt32& outLo, SInt32& outHi, SInt32& inputRate);
// Stores the data pointers and strides (a nil record does nothing).
void PrvFilterSetData(PvFilterRecord* record, void* inData, void* outData, SInt32 inRowBytes, SInt32 outRowBytes);

// Whether a plug-in at `path` may be loaded: the file is a regular file, and
// it and every folder above it belong to the user (folders may also belong
// to the system administrator) and no one else can write them (a system
// folder with the sticky bit, like /tmp, excepted). The folder holding the
// plug-in must be the user's own. `why` names the first item that fails.
bool PrvFilterPathTrusted(const std::string& path, std::string& why);
// Loads the shared object and finds "PluginMain". 0, or -43 for any failure
// (`library` is then the loaded object or nil, for the caller to unload);
// -50 when the plug-in names a record version newer than this host's.
SInt32 PrvFilterLoadBundle(const std::string& path, void*& library, PvFilterPluginMain& entry);
// Unloads a loaded object (nil: 0); the loader's result.
SInt32 PrvFilterUnloadBundle(void* library);
// Calls the entry with the selector; the result word the plug-in wrote.
SInt16 PrvFilterCallEntry(PvFilterPluginMain entry, SInt16 selector, PvFilterRecord* record, intptr_t* data);
