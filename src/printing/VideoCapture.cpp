// Video capture: the first video source previewed in a window, stills taken
// from it, and recordings into a movie file. One source is open at a time;
// the main loop's idle call shows each new frame.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMovie.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Alerts.h"
#include "foundation/Prvgrafik.h"
#include "foundation/StandardFileDialogs.h"
#include "platform/acquire/Video.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/Screen.h"
#include "printing/Acquisition.h"
#include "printing/AcquisitionDialogs.h"

namespace {

constexpr SInt16 kVideoTitles = 141;  // idle, preparing, recording
constexpr SInt16 kVideoSettingsDialog = 31702;
constexpr SInt16 kSizeFirst = 4, kSizeLast = 11;
// The preview asks without waiting, so the main loop is not held up between frames. Recording may
// wait up to 200 ms, after which its loop looks at the mouse button again.
constexpr int kPreviewWaitMs = 0;
constexpr int kRecordWaitMs = 200;

// source decides whether capture is open. The window belongs to the caller and is merely
// remembered here; lastPicture is owned and outlives SeqGrabClose.
struct VideoState {
    std::unique_ptr<pv::acquire::VideoSource> source;
    WindowRef window = nullptr;
    int sourceWidth = 0, sourceHeight = 0;  // the source bounds
    SInt16 mark = 0;                        // 1 full, 2 half, 4 quarter, 0 none
    bool recording = false;
    PicHandle lastPicture = nullptr;
    pv::acquire::VideoFrame frame;          // the last frame that arrived
};

VideoState& Video() {
    static VideoState s;
    return s;
}

void Title(WindowRef window, SInt16 item) {
    if (!window) return;
    Str255 text;
    PVGetIndString(text, kVideoTitles, item);
    SetWTitle(window, text);
}

// The frame as a new 32-bit buffer of its own size.
GWorldPtr FrameBuffer(const pv::acquire::VideoFrame& f) {
    if (f.width <= 0 || f.height <= 0) return nullptr;
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, f.width, f.height, 32, nullptr) != noErr) return nullptr;
    pv::bridges::GWorldLock lock(gw);
    auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const std::size_t rowBytes = std::size_t(PrvGetRowBytes(gw));
    // Copied row by row because the frame's rows are packed, 1284 bytes at a width of 321, while
    // the buffer's rows may be longer.
    for (int y = 0; y < f.height; ++y)
        std::copy_n(f.pixels.data() + std::size_t(y) * std::size_t(f.width) * 4, std::size_t(f.width) * 4,
                    base + std::size_t(y) * rowBytes);
    return gw;
}

// Draws the frame scaled into the window's content.
void ShowFrame(const pv::acquire::VideoFrame& f) {
    VideoState& s = Video();
    if (!s.window) return;
    GWorldPtr gw = FrameBuffer(f);
    if (!gw) return;
    GrafPtr saved = nullptr;
    // The port is saved because drawing needs the window's own; it has to be set back before
    // returning, or the caller would go on drawing into the video window.
    GetPort(&saved);
    SetPortWindowPort(s.window);
    Rect to{};
    GetWindowPortBounds(s.window, &to);
    const Rect from{0, 0, short(f.height), short(f.width)};
    {
        // The lock has a block of its own, so that it is released before PrvDisposeGWorld frees
        // the buffer.
        pv::bridges::GWorldLock lock(gw);
        CopyBits(GetPortBitMapForCopyBits(gw), GetPortBitMapForCopyBits(GetWindowPort(s.window)), &from, &to, srcCopy,
                 nullptr);
    }
    QDFlushPortBuffer(GetWindowPort(s.window), nullptr);
    SetPort(saved);
    PrvDisposeGWorld(&gw);
}

void ResizeToMark(WindowRef window) {
    VideoState& s = Video();
    if (!window || s.mark == 0 || s.sourceWidth <= 0) return;
    // The mark is the divisor: 640 x 480 with mark 4 gives 160 x 120. At least 1 is kept, since a
    // side of 3 divided by 4 would be 0.
    SizeWindow(window, short(std::max(1, s.sourceWidth / s.mark)), short(std::max(1, s.sourceHeight / s.mark)), true);
    Rect r{};
    GetWindowPortBounds(window, &r);
    InvalWindowRect(window, &r);
}

// Takes the next frame into the state; true when one arrived.
bool NextFrame(int waitMs, int& status) {
    VideoState& s = Video();
    if (!s.source) {
        status = pv::acquire::kVideoNoDevice;
        return false;
    }
    // Grabbed into a local frame first, so a failed or empty grab leaves the last good frame in
    // the state.
    pv::acquire::VideoFrame f;
    status = s.source->Grab(f, waitMs);
    if (status != pv::acquire::kVideoOK) return false;
    s.frame = std::move(f);
    return true;
}

// A frame to grab from: the one that arrived last, else a fresh one.
bool CurrentFrame() {
    int status = 0;
    // A fresh frame is tried first, for up to 200 ms; the stored one serves only when none comes.
    if (NextFrame(kRecordWaitMs, status)) return true;
    return !Video().frame.pixels.empty();
}

}  // namespace

SInt32 SeqGrabCount() {
    // Counting ends a running preview or capture, so a caller that wants to go on has to open the
    // window again.
    SeqGrabClose();
    return pv::acquire::Videos().Count();
}

SInt16 SeqGrabOpenVideoWindow(WindowRef window) {
    SeqGrabClose();
    VideoState& s = Video();
    int status = 0;
    s.source = pv::acquire::Videos().Open(0, status);
    // Without a window the source just opened is given up again, so a failed call leaves nothing
    // open.
    if (!s.source || !window) {
        s.source.reset();
        return -1;
    }
    s.window = window;
    s.source->Size(s.sourceWidth, s.sourceHeight);
    // The window starts at the source's full size, so the mark has to say 1 to match it.
    s.mark = 1;
    SizeWindow(window, short(s.sourceWidth), short(s.sourceHeight), true);
    Title(window, 1);
    ShowWindow(window);
    return 0;
}

SInt16 PrvSequenceGrabberActive() { return Video().source ? 1 : 0; }

void SeqGrabIdle() {
    VideoState& s = Video();
    // During a recording the loop in SeqGrabRecordMovie takes the frames itself; a grab from here
    // would take one away from the movie.
    if (!s.source || s.recording) return;
    int status = 0;
    if (NextFrame(kPreviewWaitMs, status)) ShowFrame(s.frame);
}

// Forgets the window without closing it. The last clipboard picture stays, too, until the next
// copy replaces it.
void SeqGrabClose() {
    VideoState& s = Video();
    s.source.reset();
    s.window = nullptr;
    s.mark = 0;
    s.recording = false;
    s.frame = pv::acquire::VideoFrame{};
}

GWorldPtr SeqGrabFrameGWorld() { return CurrentFrame() ? FrameBuffer(Video().frame) : nullptr; }

// On success the caller owns the picture; on failure it is nullptr and the answer is -1. The
// buffer in between is freed either way.
OSErr SeqGrabPicture(PicHandle& picture) {
    picture = nullptr;
    GWorldPtr gw = SeqGrabFrameGWorld();
    if (!gw) return -1;
    picture = PrvGWorldToPicture(gw);
    PrvDisposeGWorld(&gw);
    return picture ? noErr : -1;
}

void SeqGrabCopyPictureToClipboard() {
    VideoState& s = Video();
    if (s.lastPicture) KillPicture(s.lastPicture);
    s.lastPicture = nullptr;
    PicHandle picture = nullptr;
    if (SeqGrabPicture(picture) != noErr || !picture) return;
    s.lastPicture = picture;
    // The clipboard is emptied only once a picture exists, so a failed grab keeps its old content.
    Prvzeroscrap();
    // Locked because *picture is a bare pointer into the handle's block, which must not move while
    // the data are copied out.
    HLock(reinterpret_cast<Handle>(picture));
    Prvputscrap(SInt32(GetHandleSize(reinterpret_cast<Handle>(picture))), FourCC("PICT"), *picture);
    HUnlock(reinterpret_cast<Handle>(picture));
}

void SeqGrabSetVideoSize(WindowRef window, SInt16 teiler) {
    VideoState& s = Video();
    // Only these three divisors are taken; anything else leaves mark and window unchanged.
    if (!s.source || (teiler != 1 && teiler != 2 && teiler != 4)) return;
    s.mark = teiler;
    ResizeToMark(window);
}

SInt16 SeqGrabSizeMark() { return Video().mark; }

void SeqGrabVideoSettingsDialog(WindowRef window) {
    VideoState& s = Video();
    if (!s.source) return;
    const std::vector<std::pair<int, int>> sizes = s.source->Sizes();
    ParamText(Str255(pv::text::Utf8ToMacRoman(s.source->Name())), Str255(), Str255(), Str255());
    std::vector<Str255> names;
    // The list starts on the present size, or on the first entry if the source does not list it.
    std::size_t i = 0;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        names.push_back(Str255(std::to_string(sizes[k].first) + " x " + std::to_string(sizes[k].second)));
        if (sizes[k].first == s.sourceWidth && sizes[k].second == s.sourceHeight) i = k;
    }
    if (!Namenwaehlen(kVideoSettingsDialog, kSizeFirst, kSizeLast, names, i)) return;
    if (sizes[i].first == s.sourceWidth && sizes[i].second == s.sourceHeight) return;
    if (s.source->SetSize(sizes[i].first, sizes[i].second) != pv::acquire::kVideoOK) return;
    // Asked back from the source rather than taken from the list, so that state and window follow
    // the size it really uses.
    s.source->Size(s.sourceWidth, s.sourceHeight);
    // The stored frame still has the old size and must not serve as a still any more.
    s.frame = pv::acquire::VideoFrame{};
    ResizeToMark(window);
}

void SeqGrabSoundSettingsDialog(WindowRef window) {
    // The grabber here has a video channel only: without a sound channel
    // there is nothing to set, and the movies are recorded without sound.
    (void)window;
    const std::string quelle = Video().source ? Video().source->Name() : std::string();
    Mystandardalert(Str255("This video source records no sound."),
                    Str255(pv::text::Utf8ToMacRoman(
                        (quelle.empty() ? std::string("The video source") : "\"" + quelle + "\"") +
                        " has no sound channel: the movies it records are silent.")),
                    Str255("OK"), Str255(), Str255(), 1);
}

void SeqGrabRecordMovie(WindowRef window, bool abspielen) {
    VideoState& s = Video();
    if (!s.source || s.recording) return;
    FSSpec movie{};
    if (!Pv_standardputfiledialog(movie, Str255("Save the movie as:"), Str255("Video.mov"), Str255("Record Movie"),
                                  FourCC("MooV")))
        return;
    Title(window, 2);
    int status = 0;
    // The first frame may take up to two seconds. It has to be there before the writer is made,
    // because its width and height become the movie's.
    if (!NextFrame(2000, status)) {
        Title(window, 1);
        return;
    }
    PrvMovieWriter* writer = nullptr;
    if (PrvCreateMovieWriter(movie, s.frame.width, s.frame.height, FourCC("jpeg"), 900, 0, writer) != noErr) {
        Title(window, 1);
        return;
    }
    Title(window, 3);
    // Keeps SeqGrabIdle out, and a second call of this function as well, until the movie is
    // closed.
    s.recording = true;
    bool ok = true;
    using Clock = std::chrono::steady_clock;
    Clock::time_point shown = Clock::now();
    GWorldPtr gw = FrameBuffer(s.frame);
    const int width = s.frame.width, height = s.frame.height;
    // Each pass writes the frame taken before, not the new one: how long a frame was shown is
    // known only when its successor arrives or the recording stops.
    for (;;) {
        if (abspielen) ShowFrame(s.frame);
        const bool next = NextFrame(kRecordWaitMs, status);
        // The mouse button stops the recording, and so does any error. A mere lack of a new frame
        // does not; the present frame then simply lasts longer.
        const bool stop = Button() || (!next && status != pv::acquire::kVideoNoFrame);
        if (!next && !stop) continue;
        const Clock::time_point now = Clock::now();
        // Time in 600ths of a second: 40 ms are 40000 microseconds and give 24. Below, at least 1
        // is written, so no frame gets a length of zero.
        const auto ticks = std::chrono::duration_cast<std::chrono::microseconds>(now - shown).count() * 600 / 1000000;
        shown = now;
        if (gw && PrvAddMovieFrame(writer, gw, SInt32(std::max<long long>(1, ticks))) != noErr) {
            ok = false;
            break;
        }
        // Left only after the frame has been added, so the last one is in the movie with its full
        // time.
        if (stop) break;
        PrvDisposeGWorld(&gw);
        // A frame of another size (the source changed) is not added.
        gw = s.frame.width == width && s.frame.height == height ? FrameBuffer(s.frame) : nullptr;
    }
    // Every way out of the loop can still hold a buffer. The writer is closed in any case and
    // learns from ok whether a frame failed.
    if (gw) PrvDisposeGWorld(&gw);
    PrvCloseMovieWriter(writer, ok);
    s.recording = false;
    Title(window, 1);
}
