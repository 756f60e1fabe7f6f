/* The filter plug-in interface of Pixvane: what a native filter plug-in (a
 * Linux shared object placed in a Plug-ins folder) sees of the host.
 *
 * A plug-in exports
 *
 *     void PluginMain(int16_t selector, PvFilterRecord* record, intptr_t* data, int16_t* result);
 *
 * and may export `const uint32_t PluginRecordVersion`, the record version it
 * was built against; the host refuses a plug-in built for a newer record than
 * it fills. The host calls the selectors about (0), parameters (1), prepare
 * (2), start (3), continue (4, repeated while any of the requested rectangles
 * is not empty) and finish (5). `*data` is the plug-in's own word, 0 at the
 * start of every run; `*result` is 0 on success, 1 or -128 when the user
 * cancelled, any other value an error.
 *
 * Every run happens in a process of its own: the plug-in sees a copy of the
 * image, and what it writes reaches the image only when the run ends with 0.
 *
 * Pixels are interleaved bytes: three per pixel (red, green, blue) in RGB
 * mode, one in grey mode. The plug-in names what it wants in the requested
 * rectangles and plane ranges before it returns from start and continue; the
 * host answers with inData/outData pointing at the first byte of the request
 * and the strides to the next row. A request reaching outside the filter
 * rectangle, planes outside 0 .. planes-1 or an output plane range other than
 * all planes end the run with -50 (paramErr). Rectangles hold
 * top <= bottom and left <= right; a rectangle with top == bottom or
 * left == right is empty. The record's size and version come first so that
 * the plug-in can check them before it reads further. */
#ifndef PIXVANE_FILTER_PLUGIN_H
#define PIXVANE_FILTER_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PV_FILTER_RECORD_VERSION 1u

enum {
    PvFilterSelectorAbout = 0,
    PvFilterSelectorParameters = 1,
    PvFilterSelectorPrepare = 2,
    PvFilterSelectorStart = 3,
    PvFilterSelectorContinue = 4,
    PvFilterSelectorFinish = 5
};

enum { PvFilterModeGrey = 1, PvFilterModeRGB = 3 };

typedef struct PvFilterRect {
    int32_t top, left, bottom, right;
} PvFilterRect;

typedef struct PvFilterPoint {
    int32_t v, h;
} PvFilterPoint;

typedef struct PvFilterColour {
    uint16_t red, green, blue;
} PvFilterColour;

/* A handle: a block that may change size; the plug-in reaches its bytes
 * through the handle suite's lock. */
typedef void* PvFilterHandle;

typedef int16_t (*PvFilterAbortProc)(void);
typedef void (*PvFilterProgressProc)(int32_t done, int32_t total);
typedef int16_t (*PvFilterAdvanceStateProc)(void);
typedef void (*PvFilterProcessEventProc)(void* event);

/* A pixel block for displayPixels: rows of rowBytes bytes, colBytes bytes
 * from one pixel to the next, planeBytes from one plane to the next. */
typedef struct PvFilterPixelMap {
    PvFilterRect bounds;
    int32_t imageMode;
    int32_t rowBytes, colBytes, planeBytes;
    const void* baseAddr;
} PvFilterPixelMap;
typedef int16_t (*PvFilterDisplayPixelsProc)(const PvFilterPixelMap* source, const PvFilterRect* srcRect,
                                             int32_t dstRow, int32_t dstCol, void* platformContext);

typedef struct PvFilterBufferProcs {
    int16_t version, count; /* 2, 5 */
    int16_t (*allocate)(int32_t size, void** buffer);
    void* (*lock)(void* buffer, uint8_t moveHigh);
    void (*unlock)(void* buffer);
    void (*dispose)(void* buffer);
    int32_t (*space)(void);
} PvFilterBufferProcs;

typedef struct PvFilterResourceProcs {
    int16_t version, count; /* 3, 4 */
    int16_t (*countResources)(uint32_t type);
    PvFilterHandle (*getResource)(uint32_t type, int16_t index);
    void (*deleteResource)(uint32_t type, int16_t index);
    int16_t (*addResource)(uint32_t type, PvFilterHandle data);
} PvFilterResourceProcs;

typedef struct PvFilterHandleProcs {
    int16_t version, count; /* 1, 7 */
    PvFilterHandle (*newHandle)(int32_t size);
    void (*disposeHandle)(PvFilterHandle h);
    int32_t (*getSize)(PvFilterHandle h);
    int16_t (*setSize)(PvFilterHandle h, int32_t size);
    void* (*lock)(PvFilterHandle h, uint8_t moveHigh);
    void (*unlock)(PvFilterHandle h);
    void (*recoverSpace)(int32_t size);
} PvFilterHandleProcs;

typedef int16_t (*PvFilterImageServiceProc)(void* request);
typedef struct PvFilterImageServicesProcs {
    int16_t version, count; /* 1, 4 */
    PvFilterImageServiceProc interpolate1D, interpolate2D, interpolate1DMultiPlane, interpolate2DMultiPlane;
} PvFilterImageServicesProcs;

/* 'EXIF': *complexValue becomes a new handle holding the image's EXIF block
 * (TIFF header first), 0; -1 when the image has none. */
typedef int16_t (*PvFilterGetPropertyProc)(uint32_t signature, uint32_t key, int32_t index, intptr_t* simpleValue,
                                           PvFilterHandle* complexValue);
typedef int16_t (*PvFilterSetPropertyProc)(uint32_t signature, uint32_t key, int32_t index, intptr_t simpleValue,
                                           PvFilterHandle complexValue);
typedef struct PvFilterPropertyProcs {
    int16_t version, count; /* 1, 1 */
    PvFilterGetPropertyProc getProperty;
    PvFilterSetPropertyProc setProperty;
} PvFilterPropertyProcs;

/* Seven procedures; this host offers no further suites: every one answers
 * -50, the name comparison (the third) answers a nonzero byte. */
typedef struct PvFilterBasicSuite {
    int32_t (*acquireSuite)(const char* name, int32_t version, const void** suite);
    int32_t (*releaseSuite)(const char* name, int32_t version);
    uint8_t (*sameName)(const char* a, const char* b);
    int32_t (*allocateBlock)(int32_t size, void** block);
    int32_t (*freeBlock)(void* block);
    int32_t (*reallocateBlock)(void* block, int32_t size, void** newBlock);
    int32_t (*undefined)(void);
} PvFilterBasicSuite;

typedef struct PvFilterRecord {
    uint32_t recordSize; /* sizeof(PvFilterRecord) as the host built it */
    uint32_t version;    /* PV_FILTER_RECORD_VERSION */
    int32_t serialNumber;
    uint32_t hostSig; /* 'PXVN' */
    PvFilterAbortProc abortProc;
    PvFilterProgressProc progressProc;
    PvFilterHandle parameters; /* the plug-in's parameters; nil before the parameters call */
    PvFilterPoint imageSize;
    int16_t planes;
    int16_t imageMode;
    PvFilterRect filterRect;
    PvFilterColour background, foreground;
    int32_t maxSpace;
    PvFilterRect inRect;
    int16_t inLoPlane, inHiPlane;
    PvFilterRect outRect;
    int16_t outLoPlane, outHiPlane;
    PvFilterRect maskRect;
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    int32_t imageHRes, imageVRes; /* pixels per inch, 16.16 */
    PvFilterPoint wholeSize;
    PvFilterBufferProcs* bufferProcs;
    PvFilterResourceProcs* resourceProcs;
    PvFilterProcessEventProc processEvent;
    PvFilterDisplayPixelsProc displayPixels;
    PvFilterHandleProcs* handleProcs;
    PvFilterAdvanceStateProc advanceState;
    uint8_t supportsSampling; /* 1: integral input rates */
    int32_t inputRate;        /* 16.16; 1.0 takes every pixel */
    PvFilterImageServicesProcs* imageServicesProcs; /* nil for the about box */
    PvFilterPropertyProcs* propertyProcs;
    PvFilterBasicSuite* basicSuite;
    uint8_t reserved[64];
} PvFilterRecord;

typedef void (*PvFilterPluginMain)(int16_t selector, PvFilterRecord* record, intptr_t* data, int16_t* result);

#ifdef __cplusplus
}
#endif

#endif
