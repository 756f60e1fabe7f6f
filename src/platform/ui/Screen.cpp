// Screen compositor: the desktop, the menu bar strip and the windows with
// their frames, painted into the main screen device where something changed.
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/WindowAlpha.h"
#include "platform/ui/WindowTitling.h"
#include "platform/ui/detail/WindowServer.h"

using namespace pv::ui::detail;

namespace {

// Collects changed areas of the screen in one global dirty region and repaints just that region
// from back to front. Marking and painting are separate: the ScreenDirty functions and
// QDFlushPortBuffer add to the region, and PaintDirty adds what was drawn into window ports,
// composites and empties it. Composite draws desktop, menu bar, windows and overlays through a
// port laid directly over the device's pixels, so there is no later copy to the screen.
// FlushScreen does nothing while painting is off; GetScreenPixel then paints on demand.
constexpr RGBColor kScreenWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kScreenBlack{0, 0, 0};
constexpr RGBColor kFrame{0x4040, 0x4040, 0x4040};
constexpr RGBColor kTitleActive{0xD8D8, 0xD8D8, 0xD8D8};
constexpr RGBColor kTitleInactive{0xF0F0, 0xF0F0, 0xF0F0};
constexpr RGBColor kTitleTextInactive{0x8080, 0x8080, 0x8080};
constexpr RGBColor kDialogBand{0xC8C8, 0xC8C8, 0xC8C8};

// One instance lives for the whole process. The region is in global coordinates, and `pixels`
// remembers which memory the port was made for, so ScreenPort can notice a changed device.
struct ScreenState {
    GWorldPtr port = nullptr;  // draws straight into the device's pixels
    Ptr pixels = nullptr;
    RgnHandle dirty = nullptr;  // global
    bool painting = true;       // false: flushes wait until the screen is read
    // The rectangle added to `dirty` last, while it still holds it (the area
    // only grows until it is painted and emptied): the menu bar's strip is
    // marked again at every change of a menu in the bar.
    Rect lastDirty{};
    bool lastDirtyHeld = false;
};

ScreenState& ScreenS() {
    static ScreenState s;
    return s;
}

// The port over the main device's pixels, made again when the device changed.
GWorldPtr ScreenPort() {
    ScreenState& s = ScreenS();
    GDHandle gd = pv::qd::MainScreenDevice(0, 0);
    if (!gd || !(*gd)->gdPMap) return nullptr;
    PixMap& pm = **(*gd)->gdPMap;
    // The base address identifies the device's pixels. After a failed attempt the port is null, so
    // this test fails and the next call tries again.
    if (s.port && s.pixels == pm.baseAddr) return s.port;
    if (s.port) DisposeGWorld(s.port);
    s.port = nullptr;
    s.pixels = pm.baseAddr;
    if (NewGWorldFromPtr(&s.port, 32, &pm.bounds, nullptr, nullptr, 0, pm.baseAddr, pm.rowBytes) != noErr)
        s.port = nullptr;
    return s.port;
}

// Made on first use and kept from then on. The handle is null if the region could not be created,
// which PaintDirty checks.
RgnHandle Dirty() {
    if (!ScreenS().dirty) ScreenS().dirty = NewRgn();
    return ScreenS().dirty;
}

void Fill(const Rect& r, const RGBColor& c) { RGBForeColorFillRect(&r, &c); }

void Frame(const Rect& r, const RGBColor& c) {
    RGBForeColor(&c);
    FrameRect(&r);
}

void HLine(short left, short right, short v, const RGBColor& c) {
    RGBForeColor(&c);
    MoveTo(left, v);
    // The right edge is exclusive, as in a Rect, but the pen also paints the pixel at its end
    // point. Hence a line from 0 to 10 ends at 9.
    LineTo(short(right - 1), v);
}

// Expects the caller to have set the clip, since a long title runs on past the bar's right edge.
void DrawTitle(WindowRef w, const Rect& bar) {
    if (w->title.empty()) return;
    TextFont(systemFont);
    TextSize(MetricsOf(w).titleBar >= 20 ? 12 : 10);
    TextFace(normal);
    TextMode(srcOr);
    // The title as set, every character of it (a Unicode title keeps what
    // its Mac Roman form shows as '?').
    std::string title;
    CFStringRef unicode = nullptr;
    if (CopyWindowTitleAsCFString(w, &unicode) == noErr && unicode) {
        std::u16string units(std::size_t(std::max<CFIndex>(0, CFStringGetLength(unicode))), u'\0');
        if (!units.empty())
            CFStringGetCharacters(unicode, CFRange{0, CFIndex(units.size())}, reinterpret_cast<UniChar*>(units.data()));
        title = pv::text::Utf16ToUtf8(units);
        CFRelease(unicode);
    }
    // The Mac Roman form serves when no Unicode title could be had, cut to 255 characters, the
    // most a Pascal string holds.
    if (title.empty()) title = pv::text::MacRomanToUtf8(std::string_view(w->title).substr(0, 255));
    FontInfo fi;
    GetFontInfo(&fi);
    const short width = pv::qd::Utf8TextWidth(title);
    const short room = short(bar.right - bar.left);
    // Centred, but never less than 28 pixels from the bar's left, which keeps the text off the
    // close box side. In a bar 200 wide, a title of 80 starts at 60; one of 180 would start at 10
    // and is moved to 28.
    const short h = short(bar.left + std::max(28, (room - width) / 2));
    // Centres the text's height and gives the baseline. With top 1, bottom 21, ascent 12 and
    // descent 3 it is 1 + 29 / 2 = 15.
    const short v = short(bar.top + (bar.bottom - bar.top + fi.ascent - fi.descent) / 2);
    RGBColor textColor = w->hilited ? kScreenBlack : kTitleTextInactive;
    RGBForeColor(&textColor);
    MoveTo(h, v);
    pv::qd::DrawUtf8Text(title);
}

// Draws from the outside in: outline, dialog band, title bar, then the boxes over the bar. It
// relies on the port and clip set by Composite; a window with neither border nor title bar gets
// nothing.
void DrawFrame(WindowRef w) {
    const FrameMetrics m = MetricsOf(w);
    const Rect s = StructureRect(w);
    if (m.border == 0 && m.titleBar == 0) return;
    PenNormal();
    Frame(s, kFrame);
    if (m.border >= 3) {
        // Modal dialogs: a light band inside a dark outline.
        Rect band = s;
        // The band is two outlines of one pixel each, inset by 1 and 2, so it fills what a border
        // of 3 leaves inside the dark line.
        InsetRect(&band, 1, 1);
        Frame(band, kDialogBand);
        InsetRect(&band, 1, 1);
        Frame(band, kDialogBand);
    }
    if (m.titleBar == 0) return;
    const Rect tb = TitleBarRect(w);
    // Inset by one pixel so that the fill leaves the outline drawn above intact.
    Rect fill{short(tb.top + 1), short(tb.left + 1), short(tb.bottom - 1), short(tb.right - 1)};
    Fill(fill, w->hilited ? kTitleActive : kTitleInactive);
    HLine(tb.left, tb.right, short(tb.bottom - 1), kFrame);
    {
        // A title too long for its bar is cut off before the zoom box; it
        // never paints beyond the window.
        Rect room = fill;
        if (HasZoomBox(w)) room.right = std::min(room.right, short(ZoomBoxRect(w).left - 4));
        // Each button can only pull the edge further left, so with both present the title stops 4
        // pixels before the leftmost one.
        if (HasToolbarButton(w)) room.right = std::min(room.right, short(ToolbarButtonRect(w).left - 4));
        RgnHandle saved = NewRgn();
        RgnHandle clip = NewRgn();
        GetClip(saved);
        RectRgn(clip, &room);
        // Intersected with the clip already in force. Setting the title's room alone would let the
        // text paint outside the area being composited.
        SectRgn(clip, saved, clip);
        SetClip(clip);
        DrawTitle(w, fill);
        SetClip(saved);
        DisposeRgn(clip);
        DisposeRgn(saved);
    }
    if (!w->hilited) return;  // inactive windows show no boxes, as the classic frame does
    if (HasCloseBox(w)) {
        const Rect box = CloseBoxRect(w);
        Fill(box, kScreenWhite);
        Frame(box, kScreenBlack);
        if (IsWindowModified(w)) {
            // A changed document: a dot in the middle of its close box.
            const short ch = short((box.left + box.right) / 2), cv = short((box.top + box.bottom) / 2);
            Fill(Rect{short(cv - 2), short(ch - 2), short(cv + 2), short(ch + 2)}, kScreenBlack);
        }
    }
    if (HasZoomBox(w)) {
        const Rect box = ZoomBoxRect(w);
        Fill(box, kScreenWhite);
        Frame(box, kScreenBlack);
        // The smaller square shares the box's top left corner and covers half of it plus one
        // pixel: a box 12 high and wide gets an inner one of 7.
        Rect inner{box.top, box.left, short(box.top + (box.bottom - box.top) / 2 + 1),
                   short(box.left + (box.right - box.left) / 2 + 1)};
        Frame(inner, kScreenBlack);
    }
    if (HasToolbarButton(w)) {
        // A white pill with a bar across its middle.
        const Rect box = ToolbarButtonRect(w);
        Fill(box, kScreenWhite);
        Frame(box, kScreenBlack);
        const short mitte = short((box.top + box.bottom) / 2);
        HLine(short(box.left + 3), short(box.right - 3), mitte, kScreenBlack);
    }
}

ScreenPainter& MenuBarPainter() {
    static ScreenPainter painter = nullptr;
    return painter;
}

// Painters run in the order they were added, so a later one draws over an earlier one.
std::vector<ScreenPainter>& OverlayPainters() {
    static std::vector<ScreenPainter> painters;
    return painters;
}

// The screen pixels of a rectangle (clipped to the screen), row by row.
struct SavedPixels {
    Rect rect{};
    std::vector<UInt8> bytes;
};

SavedPixels SavePixels(const PixMap& pm, const Rect& r) {
    SavedPixels saved;
    // Without pixels or any overlap with the screen, `bytes` stays empty, and BlendOver takes that
    // as nothing to mix.
    if (!pm.baseAddr || !SectRect(&r, &pm.bounds, &saved.rect)) return saved;
    const std::size_t rowLength = std::size_t(saved.rect.right - saved.rect.left) * 4;
    saved.bytes.resize(rowLength * std::size_t(saved.rect.bottom - saved.rect.top));
    for (short v = saved.rect.top; v < saved.rect.bottom; ++v) {
        // Rows are found through rowBytes and the bounds' origin, at 4 bytes a pixel, while the
        // saved copy is packed. A rectangle from -10 to 50 on a screen starting at 0 is cut to 0
        // to 50, which gives rows of 200 bytes.
        const auto* from = reinterpret_cast<const UInt8*>(pm.baseAddr) + Size(v - pm.bounds.top) * pm.rowBytes +
                           Size(saved.rect.left - pm.bounds.left) * 4;
        std::copy(from, from + rowLength, saved.bytes.begin() + std::ptrdiff_t(rowLength * std::size_t(v - saved.rect.top)));
    }
    return saved;
}

// Mixes what was drawn over the saved pixels: new = alpha * drawn +
// (1 - alpha) * beneath, only inside the compositing area.
void BlendOver(const PixMap& pm, const SavedPixels& beneath, float alpha, RgnHandle area) {
    if (beneath.bytes.empty()) return;
    // Alpha becomes a weight from 0 to 256, so that the division is a shift and full opacity keeps
    // the drawn value exactly. At 0.5 the weight is 128, and 200 drawn over 100 gives (25600 +
    // 12800) >> 8 = 150.
    const UInt32 a = UInt32(std::clamp(alpha, 0.0f, 1.0f) * 256.0f + 0.5f);
    const std::size_t rowLength = std::size_t(beneath.rect.right - beneath.rect.left) * 4;
    Rect box{};
    GetRegionBounds(area, &box);
    const bool rectangular = IsRegionRectangular(area);
    for (short v = beneath.rect.top; v < beneath.rect.bottom; ++v) {
        if (v < box.top || v >= box.bottom) continue;
        auto* row = reinterpret_cast<UInt8*>(pm.baseAddr) + Size(v - pm.bounds.top) * pm.rowBytes +
                    Size(beneath.rect.left - pm.bounds.left) * 4;
        const UInt8* under = beneath.bytes.data() + rowLength * std::size_t(v - beneath.rect.top);
        for (short h = beneath.rect.left; h < beneath.rect.right; ++h) {
            const std::size_t i = std::size_t(h - beneath.rect.left) * 4;
            if (h < box.left || h >= box.right) continue;
            // The bounds are tested first because they are cheap; the region is asked pixel by
            // pixel only when it is not a plain rectangle.
            if (!rectangular && !PtInRgn(Point{v, h}, area)) continue;
            // Byte 0 of a pixel is left alone; bytes 1 to 3 are red, green and blue, the order
            // GetScreenPixel reads as well.
            for (std::size_t c = 1; c < 4; ++c)
                row[i + c] = UInt8((UInt32(row[i + c]) * a + UInt32(under[i + c]) * (256 - a)) >> 8);
        }
    }
}

void Composite(RgnHandle area) {
    GWorldPtr screen = ScreenPort();
    if (!screen) return;
    CGrafPtr savedPort;
    GDHandle savedDevice;
    // The caller's port and device are kept and put back at the end, because painting may be set
    // off in the middle of other drawing.
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(screen, nullptr);
    // Everything below is drawn in full and cut to this clip, so pixels outside the dirty area
    // keep what they show.
    SetClip(area);

    Rect bounds = screen->portRect;
    Rect desk = bounds;
    desk.top = kMenuBarHeight;
    Fill(desk, kDesktopColour);
    if (MenuBarPainter()) {
        MenuBarPainter()(screen, bounds);
        // The painter draws in the same port and may have changed its clip, so it is set again
        // here and before each overlay.
        SetClip(area);
    } else {
        Rect bar{bounds.top, bounds.left, short(kMenuBarHeight - 1), bounds.right};
        Fill(bar, kScreenWhite);
        HLine(bounds.left, bounds.right, short(kMenuBarHeight - 1), kScreenBlack);
    }

    const auto& order = WindowOrder();
    // Walked from the last entry to the first, so the window at the front of the order is painted
    // last and ends up on top.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        WindowRef w = *it;
        if (!w->visible) continue;
        const Rect s = StructureRect(w);
        if (!RectInRgn(&s, area)) continue;
        if (w->alpha <= 0.0f) continue;  // fully transparent: nothing of it shows
        // A translucent window is drawn as usual and then mixed with what
        // lay beneath it.
        SavedPixels beneath;
        const PixMap& pm = **GetGWorldPixMap(screen);
        // Has to come before DrawFrame, while the pixels still show the desktop and the windows
        // further back.
        if (w->alpha < 1.0f) beneath = SavePixels(pm, s);
        DrawFrame(w);
        if (!w->collapsed) {
            GrafPtr port = w->port;
            // The content comes from the window's own port, so uncovering a window needs no
            // redrawing by the application. A collapsed window shows just its frame.
            CopyBits(GetPortBitMapForCopyBits(port), GetPortBitMapForCopyBits(screen), &port->portRect, &w->content,
                     srcCopy, nullptr);
        }
        if (w->alpha < 1.0f) BlendOver(pm, beneath, w->alpha, area);
    }
    for (ScreenPainter painter : OverlayPainters()) {
        SetClip(area);
        painter(screen, bounds);
    }
    // Opens the clip to the whole screen again, so the port is not left restricted to this area.
    Rect all = bounds;
    ClipRect(&all);
    SetGWorld(savedPort, savedDevice);
}

}  // namespace

namespace pv::ui::detail {

void SetMenuBarPainter(ScreenPainter painter) {
    // A null painter brings back the plain white strip drawn by Composite. The whole screen is
    // marked here but painted only at a later flush.
    MenuBarPainter() = painter;
    ScreenDirtyAll();
}

void AddOverlayPainter(ScreenPainter painter) {
    auto& painters = OverlayPainters();
    if (std::find(painters.begin(), painters.end(), painter) == painters.end()) painters.push_back(painter);
}

void ScreenDirtyRect(const Rect& r) {
    ScreenState& s = ScreenS();
    // The same rectangle again adds nothing while the region still holds it, so no region is
    // built. This relies on the region only growing until PaintDirty empties it.
    if (s.lastDirtyHeld && r.top == s.lastDirty.top && r.left == s.lastDirty.left && r.bottom == s.lastDirty.bottom &&
        r.right == s.lastDirty.right)
        return;
    RgnHandle rgn = NewRgn();
    if (!rgn) return;
    RectRgn(rgn, &r);
    RgnHandle dirty = Dirty();
    UnionRgn(dirty, rgn, dirty);
    DisposeRgn(rgn);
    s.lastDirty = r;
    // If the union is empty, because an empty rectangle came in first, nothing is held and the
    // shortcut stays off.
    s.lastDirtyHeld = !EmptyRgn(dirty);
}

void ScreenDirtyWindow(WindowRef w) {
    if (w) ScreenDirtyRect(StructureRect(w));
}

void ScreenDirtyAll() {
    GDHandle gd = pv::qd::MainScreenDevice(0, 0);
    if (gd) ScreenDirtyRect((*gd)->gdRect);
}

// Adds what was drawn into the windows' ports since the last time (outside
// an update too: a key, a click or the idle step drew) to the dirty area.
void TakeDrawnPixels() {
    for (WindowRef w : WindowOrder()) {
        if (!w->port || !w->port->portPixMap || !*w->port->portPixMap) continue;
        // A reference into the pixel map itself, so the reset at the end of the loop clears the
        // port's own record. Otherwise the same drawing would be marked at every flush.
        Rect& changed = (**w->port->portPixMap).changed;
        if (changed.left >= changed.right || changed.top >= changed.bottom) continue;
        if (w->visible && !w->collapsed) {
            Rect r = changed;
            // The record is in the port's coordinates. With content at left 100, top 50, a change
            // starting at 10, 10 is marked at 110, 60, then cut to the content.
            OffsetRect(&r, w->content.left, w->content.top);
            if (SectRect(&r, &w->content, &r)) ScreenDirtyRect(r);
        }
        changed = Rect{};
    }
}

// Paints what changed, also when painting is off (the screen is read).
void PaintDirty() {
    // Must come before the test for an empty region, since drawing into a port may be the only
    // change there is.
    TakeDrawnPixels();
    RgnHandle dirty = Dirty();
    if (!dirty || EmptyRgn(dirty)) return;
    Composite(dirty);
    SetEmptyRgn(dirty);
    // Goes together with emptying the region. If it stayed true, the next ScreenDirtyRect with the
    // same rectangle would return early and that change would not be painted.
    ScreenS().lastDirtyHeld = false;
}

void FlushScreen() {
    if (ScreenS().painting) PaintDirty();
}

}  // namespace pv::ui::detail

// Only marks the area; the pixels reach the screen at the next paint. Without a region the whole
// content counts as changed.
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region) {
    WindowRef w = GetWindowFromPort(port);
    if (!w) return;
    if (!region) {
        ScreenDirtyRect(w->content);
        return;
    }
    RgnHandle rgn = NewRgn();
    if (!rgn) return;
    // The region is moved to global coordinates in a copy, so the caller's own stays where it was.
    CopyRgn(region, rgn);
    OffsetRgn(rgn, port->globalOrigin.h, port->globalOrigin.v);
    UnionRgn(Dirty(), rgn, Dirty());
    DisposeRgn(rgn);
}

namespace pv::ui {

void SetScreenSize(short width, short height) {
    pv::qd::MainScreenDevice(width, height);
    ScreenDirtyAll();
    FlushScreen();
}

Rect ScreenBounds() {
    GDHandle gd = pv::qd::MainScreenDevice(0, 0);
    return gd ? (*gd)->gdRect : Rect{};
}

void UpdateScreen() { FlushScreen(); }

void RedrawScreen() {
    ScreenDirtyAll();
    PaintDirty();
}

void SetScreenPainting(bool on) {
    ScreenS().painting = on;
    // Turning painting on catches up at once with what was marked meanwhile; turning it off leaves
    // marks to gather.
    if (on) PaintDirty();
}

bool GetScreenPixel(short h, short v, RGBColor* color) {
    // With painting on, the pixel is read as the last flush left it; changes not yet flushed are
    // not painted first.
    if (!ScreenS().painting) PaintDirty();
    GDHandle gd = pv::qd::MainScreenDevice(0, 0);
    if (!gd || !(*gd)->gdPMap || !color) return false;
    const PixMap& pm = **(*gd)->gdPMap;
    if (!pm.baseAddr || h < pm.bounds.left || h >= pm.bounds.right || v < pm.bounds.top || v >= pm.bounds.bottom)
        return false;
    const auto* p = reinterpret_cast<const UInt8*>(pm.baseAddr) + Size(v - pm.bounds.top) * pm.rowBytes +
                    Size(h - pm.bounds.left) * 4;
    *color = RGBColor{UInt16(p[1] * 0x101), UInt16(p[2] * 0x101), UInt16(p[3] * 0x101)};
    return true;
}

OSErr WriteScreenPPM(const char* path, const Rect* area) {
    if (!path || !*path) return paramErr;
    // Repaints everything, also with painting off, so the picture does not depend on what was
    // flushed before.
    RedrawScreen();
    GDHandle gd = pv::qd::MainScreenDevice(0, 0);
    if (!gd || !(*gd)->gdPMap || !(**(*gd)->gdPMap).baseAddr) return memFullErr;
    const PixMap& pm = **(*gd)->gdPMap;
    Rect r = pm.bounds;
    // The area is cut to the screen, and one that lies wholly outside it is refused before the
    // file is opened.
    if (area && !SectRect(area, &pm.bounds, &r)) return paramErr;
    const int width = r.right - r.left, height = r.bottom - r.top;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path, "wb"), &std::fclose);
    if (!f) return ioErr;
    std::fprintf(f.get(), "P6\n%d %d\n255\n", width, height);
    // A binary PPM holds three bytes a pixel, so byte 0 of each screen pixel is dropped and rows
    // are written without padding.
    std::vector<UInt8> row(std::size_t(width) * 3);
    for (int v = r.top; v < r.bottom; ++v) {
        const auto* p = reinterpret_cast<const UInt8*>(pm.baseAddr) + Size(v - pm.bounds.top) * pm.rowBytes +
                        Size(r.left - pm.bounds.left) * 4;
        for (int x = 0; x < width; ++x) {
            row[std::size_t(x) * 3] = p[x * 4 + 1];
            row[std::size_t(x) * 3 + 1] = p[x * 4 + 2];
            row[std::size_t(x) * 3 + 2] = p[x * 4 + 3];
        }
        if (std::fwrite(row.data(), 1, row.size(), f.get()) != row.size()) return ioErr;
    }
    // Buffered bytes may fail only now, and the result of fclose is not seen by the caller, so
    // flushing here is what reports such an error.
    if (std::fflush(f.get()) != 0) return ioErr;
    return noErr;
}

}  // namespace pv::ui

OSStatus SetWindowAlpha(WindowRef window, float alpha) {
    if (!Valid(window)) return errInvalidWindowPtr;
    const float clamped = std::clamp(alpha, 0.0f, 1.0f);
    // Compared after clamping, so 1.5 on an opaque window changes nothing and marks nothing for
    // repainting.
    if (window->alpha == clamped) return noErr;
    window->alpha = clamped;
    ScreenDirtyWindow(window);
    return noErr;
}

OSStatus GetWindowAlpha(WindowRef window, float* alpha) {
    if (!Valid(window) || !alpha) return errInvalidWindowPtr;
    *alpha = window->alpha;
    return noErr;
}
