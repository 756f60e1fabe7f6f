// The own suite's command handlers (class 'PXVN') reach the routines that do
// the work through one table of function pointers. It starts out holding the
// real routines; a test or the fuzz target puts recorders in their place, so
// that every handler can be driven without touching a window or a file.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

namespace pv::scripting {

// Limits of what a script hands to a command.
inline constexpr Size kMaxUtf8TextBytes = 1024;  // 'dtxt', 'dtxl', 'spts'
inline constexpr SInt32 kFirstMoveFolderSlot = 1;
inline constexpr SInt32 kLastMoveFolderSlot = 30;

struct OwnSuiteWorkers {
    // The window an object specifier names (nil and an error when none).
    OSErr (*resolveWindow)(const AEDesc& specifier, WindowRef& window);
    // A specifier of the window (form 1: by name).
    OSErr (*makeWindowSpecifier)(WindowRef window, SInt16 form, AEDesc* result);

    // Image commands.
    SInt16 (*scale)(WindowRef, SInt32 xMilli, SInt32 yMilli, SInt32 algorithm);
    SInt16 (*invert)(WindowRef);
    SInt16 (*mirror)(WindowRef, bool horizontal);
    SInt16 (*colorChange)(WindowRef, SInt32 depth, bool dither, bool grey);
    SInt16 (*rotate)(WindowRef, SInt32 tenths, bool smooth, bool addAlpha);
    SInt16 (*margins)(WindowRef, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom);
    SInt16 (*gamma)(WindowRef, SInt32 gammaMilli);
    SInt16 (*sharpen)(WindowRef, SInt32 amount, bool diagonal);
    SInt16 (*compare)(WindowRef, WindowRef, SInt32 factorMilli, bool& done, bool& same);
    SInt16 (*evenField)(WindowRef);
    SInt16 (*oddField)(WindowRef);
    SInt16 (*swapFields)(WindowRef);
    SInt16 (*trim)(WindowRef, SInt32 tolerance);
    SInt16 (*swapColors)(WindowRef, const RGBColor&, const RGBColor&, bool inPalette);
    SInt16 (*levels)(WindowRef, SInt32 inMinimum, SInt32 midtoneMilli, SInt32 inMaximum, SInt32 outMinimum,
                     SInt32 outMaximum);
    SInt16 (*autoLevels)(WindowRef);
    SInt16 (*brightness)(WindowRef, SInt32);
    SInt16 (*contrast)(WindowRef, SInt32);
    SInt16 (*hue)(WindowRef, SInt32);
    SInt16 (*saturation)(WindowRef, SInt32);
    SInt16 (*minimize)(WindowRef);
    SInt16 (*setResolution)(WindowRef, SInt32 horizontal, SInt32 vertical, bool calc);
    SInt16 (*countColor)(WindowRef, const RGBColor&, SInt32& count);
    SInt16 (*showHideTools)(WindowRef, SInt16 show);
    SInt16 (*viewAtMaxSize)(WindowRef);
    SInt16 (*unsharpMask)(WindowRef, SInt32 radiusMilli, SInt32 amount, SInt32 threshold);
    SInt16 (*drawText)(WindowRef, const char* text, SInt32 byteCount, SInt32 alignment, const RGBColor&, const Rect&,
                       const Str255& fontName, SInt32 size, SInt32 style, bool antiAliased);
    SInt16 (*drawTextLine)(WindowRef, const char* text, SInt32 byteCount, SInt32 alignment, const RGBColor&, Point,
                           const Str255& fontName, SInt32 size, SInt32 style, bool antiAliased);
    SInt16 (*saveAs)(WindowRef);
    SInt16 (*unselect)(WindowRef);
    SInt16 (*threshold)(WindowRef, SInt32);
    SInt16 (*cropSelection)(WindowRef);
    bool (*unskew)(WindowRef, SInt32, SInt32, SInt32, SInt32, SInt32, SInt32, SInt32, SInt32);

    // File, batch, slide-show and service commands.
    SInt16 (*twainAcquire)();
    SInt16 (*newImageWithSender)(const FSSpec&, OSType sender);
    SInt16 (*newImageFromClipboard)(WindowRef& window);
    SInt16 (*createIcon)(const FSSpec&, bool preview, SInt32 size, bool sharpen);
    SInt16 (*changeComment)(const FSSpec&, Handle comment);
    void (*printFolder)(SInt16 kind, const FSSpec& folder, SInt16 dialog);
    SInt16 (*concatTIFF)(const FSSpec& file, const FSSpec& target);
    SInt16 (*setDateFromContent)(const FSSpec&);
    SInt16 (*rotateJPEGLossless)(const FSSpec&, SInt32 angle);
    SInt16 (*callAcquirePlugin)(const Str255& name);
    SInt16 (*stopSlideshow)();
    SInt16 (*openFromURL)(Str255& url, bool silent);
    // Slots 1..30 (the routine maps them to its slots 0..29); takes the handle.
    SInt16 (*setMoveFolderAlias)(SInt32 slot, Handle alias);
    SInt16 (*removeResource)(const FSSpec&);
    SInt16 (*rebuildEXIFPreview)(const FSSpec&);
    OSErr (*openSlideshowSettings)(const FSSpec&);
    bool (*slideshowRunning)();
    SInt16 (*doBatch)(const FSSpec& source, const FSSpec& actionFile, const FSSpec& destination);
    void (*remoteSlideshow)(SInt32 action);
    void (*notificationStatus)(bool on);
    void (*startWatchMode)();
    void (*spotlightSearch)(const char* text, SInt32 byteCount, bool pictureFilesOnly);

    // Metadata commands: each fills the result descriptor.
    SInt16 (*getEXIF)(WindowRef, SInt16 tag, AEDesc* result, bool withName);
    SInt16 (*getEXIFAsText)(WindowRef, AEDesc* result);
    SInt16 (*getFileIPTC)(const FSSpec&, AEDesc* result);
    SInt16 (*setFileIPTC)(const FSSpec&, const AEDesc* list);
    SInt16 (*getFileEXIFText)(const FSSpec&, AEDesc* result);
    SInt16 (*getFileInfo)(const FSSpec&, AEDesc* result);
    SInt16 (*getDPXMetadata)(const FSSpec&, AEDesc* result);
};

// The table the handlers call through (the real routines unless replaced).
OwnSuiteWorkers& Workers();
// The real routines.
const OwnSuiteWorkers& RealWorkers();

// Puts a table in place for as long as the object lives.
class ScopedWorkers {
public:
    explicit ScopedWorkers(const OwnSuiteWorkers& workers) : saved_(Workers()) { Workers() = workers; }
    ~ScopedWorkers() { Workers() = saved_; }
    ScopedWorkers(const ScopedWorkers&) = delete;
    ScopedWorkers& operator=(const ScopedWorkers&) = delete;

private:
    OwnSuiteWorkers saved_;
};

// Workers that do nothing but write each call, with its converted arguments,
// into a log ("AScale(w1,500,1000,1)"); windows are the fake windows the
// recording resolver hands out: an object specifier of class 'cwin' by index
// 1..9, or by the name "w1".."w9", names window N ("wN" in the log); anything
// else names none (-1728). Nothing is read or written outside the log.
struct WorkerRecording {
    std::vector<std::string> calls;
    // What the recorders answer.
    SInt16 status = 0;             // every status-returning worker
    bool compareDone = true;       // ACompare
    bool compareSame = true;
    SInt32 colourCount = 0;        // ACountColor
    bool unskewResult = true;      // PasUnskew
    bool running = false;          // PasSlideshowRunning
    SInt32 clipboardWindow = 3;    // ANewImageFromClipboard: the window it makes
    // Text the metadata recorders put as 'TEXT' into their result (empty:
    // they put nothing).
    std::string metadataText = "meta";
    // A text the failing recorders record as the command's error text.
    std::string errorText;
};
WorkerRecording& Recording();
const OwnSuiteWorkers& RecordingWorkers();
// The fake window N of the recorders (1..9).
WindowRef RecordedWindow(int n);

}  // namespace pv::scripting
