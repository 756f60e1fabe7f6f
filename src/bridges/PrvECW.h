// ECW images (wavelet-compressed remote-sensing images) through an outside
// ECW framework. No ECW kit is installed on this system: until a framework
// is set (PrvSetECWFramework) every file is unreadable, the read calls
// answer 0 after one line to standard error naming the reason
// (kPrvECWUnavailable), and the writer answers kPrvECWNoFramework.
//
// With a framework the bridge reads the whole file or an area of it at a
// power-of-two reduction into a pixel buffer (32 bits for three bands, else
// 8 bits holding 255 − the first band), reads previews that still cover a
// display rectangle, and writes pixel buffers through its compressor. A read
// fails when a line cannot be read or the user stops the progress dialog.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

struct Prozentdialogrec;

inline constexpr const char* kPrvECWUnavailable =
    "ECW images cannot be read or written: no ECW decoder is installed on this system.";
// The writer's status without a framework, and when no compression client
// can be had.
inline constexpr OSErr kPrvECWNoFramework = -2012;
inline constexpr OSErr kPrvECWNoClient = 110;

// What the bridge asks of the framework. Statuses: 0 success. The
// compressor pulls the rows through readLine (band values as floats, one
// array per band) and reports each row through status; cancel asks whether
// to stop.
struct PrvECWCompressJob {
    const char* path = nullptr;
    UInt32 width = 0, height = 0;
    UInt16 bands = 0;
    int format = 0;         // 1 8-bit unsigned grey, 4 RGB
    double targetRatio = 0;
    void* client = nullptr;
    bool (*readLine)(void* client, UInt32 line, float** bandLines) = nullptr;
    void (*status)(void* client, UInt32 line) = nullptr;
    bool (*cancel)(void* client) = nullptr;
};

struct PrvECWFramework {
    int (*init)() = nullptr;
    void (*shutdown)() = nullptr;
    int (*openView)(const char* path, void** view) = nullptr;
    int (*viewInfo)(void* view, UInt32* width, UInt32* height, UInt16* bands) = nullptr;
    int (*setView)(void* view, UInt16 bands, const UInt32* bandList, UInt32 x0, UInt32 y0, UInt32 x1, UInt32 y1,
                   UInt32 outWidth, UInt32 outHeight) = nullptr;
    int (*readLineRGB)(void* view, UInt8* rgb) = nullptr;
    void (*closeView)(void* view) = nullptr;
    // Allocates the compressor's client (false when none can be had), runs
    // the job (open, compress, close, free) and returns its status.
    bool (*canCompress)() = nullptr;
    int (*compress)(const PrvECWCompressJob& job) = nullptr;
};

// Sets the framework (nil: none). The bridge keeps the pointer.
void PrvSetECWFramework(const PrvECWFramework* framework);
bool PrvECWAvailable();

void PrvInitECW();
void PrvShutdownECW();
// 1 with the size; 0 when the file cannot be opened as a view.
SInt32 PrvGetECWSize(const char* path, SInt32* width, SInt32* height);
// 1 when the buffer was made and every line read, 0 otherwise (the buffer
// and the colour table are then disposed of and nil).
SInt32 PrvReadECW(const char* path, GWorldPtr* buffer, CTabHandle* colourTable, SInt32* extra,
                  const RGBColor* palette, Prozentdialogrec* progress, SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1,
                  SInt32 reduction);
SInt32 PrvReadECWPreview(const char* path, GWorldPtr* buffer, CTabHandle* colourTable, const RGBColor* palette,
                         const Rect& display);
// The framework's status: 0 on success, kPrvECWNoClient when no compression
// client can be had, userCanceledErr when the user stopped the progress
// dialog, kPrvECWNoFramework without a framework.
SInt32 PrvWriteECW(SInt32 width, SInt32 height, SInt32 depth, const void* base, SInt32 rowBytes, const char* path,
                   Prozentdialogrec* progress);

namespace pv::bridges::detail {
// The output size of a preview: halved from the file's size as long as the
// halves still cover the rectangle.
void ECWPreviewSize(SInt32 width, SInt32 height, SInt32 rectWidth, SInt32 rectHeight, SInt32& outWidth,
                    SInt32& outHeight);
}  // namespace pv::bridges::detail
