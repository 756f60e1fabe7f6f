/*
 * Keeps editable Unicode text objects in windows, each with one font, size, style and colour for
 * its whole text, and draws them with QuickDraw. TXNInitTextension has to succeed before
 * TXNNewObject will make an object. Changes to the text go through TextObjectsReplace, which lays
 * the text out again, puts the caret after the new text and clamps the scroll position; the public
 * calls then redraw. Drawing, hit testing and caret movement read the line starts and advances of
 * the last layout, so text, font or wrap width must not change without a new one. The shared
 * Engine holds the set of live objects, the measuring port and a private scrap.
 */
#include "platform/ui/TextObjects.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Scrap.h"
#include "platform/ui/Screen.h"

namespace {

constexpr UInt32 kObjectMagic = 0x54584E4F;  // 'TXNO'
constexpr short kScrollBarWidth = 15;
// More text than this in one object is refused (memFullErr): a field never
// needs it, and offsets stay far from overflow.
constexpr std::size_t kMaxUnits = 0x00FFFFFF;

}  // namespace

// Offsets in this record count UTF-16 units, not characters or bytes. Select keeps selStart <=
// selEnd <= text.size(), and anchor sits at one of the two ends; the other end is the one that
// shift-clicks, drags and shift-arrows move.
struct OpaqueTXNObject {
    UInt32 magic = kObjectMagic;
    WindowRef window = nullptr;
    TXNFrameID frameID = 0;
    TXNFrameOptions options = 0;
    bool readOnly = false;
    bool fontSubstitution = false;
    std::u16string text;
    Rect view{};
    // Left and right set the wrap width and the horizontal origin. Lines are stacked from
    // view.top, so the top and bottom kept here do not move the text.
    TXNLongRect dest{};
    short font = 0;
    // 16.16 fixed point: 12 << 16 is 12 points.
    Fixed size = 12 << 16;
    Style face = normal;
    RGBColor color{0, 0, 0};
    bool hasBackground = false;
    RGBColor background{0xFFFF, 0xFFFF, 0xFFFF};
    UInt32 selStart = 0;
    UInt32 selEnd = 0;
    UInt32 anchor = 0;
    bool active = false;
    bool focused = false;
    bool caretOn = false;
    UInt32 caretTick = 0;
    SInt32 scrollV = 0;
    SInt32 scrollH = 0;
    UInt32 lastClickTick = 0;
    // 0xFFFFFFFF means that no earlier click can pair with the next one to make a double-click.
    UInt32 lastClickOffset = 0xFFFFFFFFu;
    // Layout: the start offset of each line, the advance of each unit and the
    // line metrics.
    std::vector<UInt32> lines{0};
    // Has one entry per unit of text. Units that draw nothing hold 0, so the width of a surrogate
    // pair sits wholly on its first half and sums over units come out right.
    std::vector<short> advances;
    short ascent = 0;
    // Must stay at least 1, because hit testing and drawing divide by it.
    short lineHeight = 1;
};

namespace {

// State shared by all objects. Frame IDs count up from 1, which leaves 0 for the "no frame" that
// TXNNewObject reports on failure.
struct Engine {
    bool started = false;
    TXNMacOSPreferredFontDescription defaults;
    GrafPtr measurePort = nullptr;
    std::set<TXNObject> objects;
    TXNFrameID nextFrameID = 1;
    std::u16string scrap;
};

// Built on first use, so calls made during static initialization of other code still find a
// constructed engine.
Engine& E() {
    static Engine engine;
    return engine;
}

// The set is searched before magic is read, so a pointer that is no longer registered is turned
// down without being dereferenced. The public calls test their object with this first.
bool Live(TXNObject o) { return o && E().objects.count(o) && o->magic == kObjectMagic; }

bool LineEnd(char16_t u) { return u == 13 || u == 10 || u == 0x2028; }
bool HighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool LowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The character that unit i begins, as UTF-8 for QuickDraw's Unicode text:
// empty for units that draw nothing (line ends, controls, the second half of
// a surrogate pair); a tab draws as a blank, a lone surrogate as U+FFFD.
std::string DisplayUtf8(const std::u16string& t, std::size_t i) {
    const char16_t u = t[i];
    if (LineEnd(u) || LowSurrogate(u) || u == 127) return {};
    if (u == 9) return " ";
    if (u < 32) return {};
    if (HighSurrogate(u)) {
        // The pair is converted whole at its first half; the second half then yields nothing, so a
        // character is neither drawn nor measured twice.
        if (i + 1 < t.size() && LowSurrogate(t[i + 1])) return pv::text::Utf16ToUtf8(std::u16string_view(t).substr(i, 2));
        return "\xEF\xBF\xBD";
    }
    return pv::text::Utf16ToUtf8(std::u16string_view(&t[i], 1));
}

// Rounds to the nearest whole point: 12.5 points is 0x000C8000, adding 0x8000 gives 0x000D0000,
// and the shift leaves 13. The clamp keeps the result in 1..1024.
short PointSize(const OpaqueTXNObject& o) { return short(std::clamp<Fixed>((o.size + 0x8000) >> 16, 1, 1024)); }

// Swaps to a port with the object's font and puts everything back after.
class PortWithFont {
public:
    // The port is made current before its font, size and face are read, and the destructor puts
    // them back into whichever port is current then. Code inside the scope must therefore leave
    // this port current when it ends.
    PortWithFont(const OpaqueTXNObject& o, GrafPtr port) : port_(port) {
        GetPort(&saved_);
        SetPort(port_);
        font_ = GetPortTextFont(port_);
        size_ = GetPortTextSize(port_);
        face_ = GetPortTextFace(port_);
        TextFont(o.font);
        TextSize(PointSize(o));
        TextFace(o.face);
    }
    ~PortWithFont() {
        TextFont(font_);
        TextSize(size_);
        TextFace(face_);
        SetPort(saved_);
    }
    PortWithFont(const PortWithFont&) = delete;
    PortWithFont& operator=(const PortWithFont&) = delete;

private:
    GrafPtr port_;
    GrafPtr saved_ = nullptr;
    short font_ = 0, size_ = 0;
    Style face_ = normal;
};

// Never below 1, so a degenerate destination still gives the line breaker a positive width.
SInt32 WrapWidth(const OpaqueTXNObject& o) { return std::max<SInt32>(1, o.dest.right - o.dest.left); }
bool SingleLine(const OpaqueTXNObject& o) { return o.options & kTXNSingleLineOnlyMask; }
SInt32 ViewHeight(const OpaqueTXNObject& o) { return std::max(0, o.view.bottom - o.view.top); }
SInt32 ViewWidth(const OpaqueTXNObject& o) { return std::max(0, o.view.right - o.view.left); }

// Measures every unit and breaks the text into lines.
void TextObjectsLayout(OpaqueTXNObject& o) {
    const std::u16string& t = o.text;
    // Units that the loop below skips keep this 0, and without a measuring port the whole text has
    // zero width.
    o.advances.assign(t.size(), 0);
    if (GrafPtr port = E().measurePort) {
        PortWithFont with(o, port);
        FontInfo info{};
        GetFontInfo(&info);
        o.ascent = info.ascent;
        o.lineHeight = short(std::max(1, info.ascent + info.descent + info.leading));
        // Widths found in this pass, keyed by the drawn string, so a character that occurs a
        // thousand times is measured once. The cache cannot outlive the pass because the font may
        // differ next time.
        std::unordered_map<std::string, short> widths;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::string ch = DisplayUtf8(t, i);
            if (ch.empty()) continue;
            auto it = widths.find(ch);
            if (it == widths.end()) it = widths.emplace(ch, pv::qd::Utf8TextWidth(ch)).first;
            o.advances[i] = it->second;
        }
    }
    // Each round of the loop finds one line. With "ab cd", advances of 10 and a width of 35, the
    // blank brings x to 30 and sets lastBreak to 3; "c" would reach 40, so i goes back to 3 and
    // lines becomes {0, 3}. Empty text still gives one line, {0}.
    o.lines.assign(1, 0);
    const std::size_t n = t.size();
    const SInt32 width = WrapWidth(o);
    std::size_t i = 0;
    for (;;) {
        const std::size_t start = i;
        SInt32 x = 0;
        std::size_t lastBreak = std::string::npos;
        bool wrapped = false;
        while (i < n && !LineEnd(t[i])) {
            std::size_t step = (HighSurrogate(t[i]) && i + 1 < n && LowSurrogate(t[i + 1])) ? 2 : 1;
            // The test i > start puts at least one character on a line even when it is wider than
            // the wrap width; without it the loop would never advance. A word with no blank before
            // it on the line is split at the character that does not fit. Single-line objects skip
            // wrapping altogether.
            if (!SingleLine(o) && i > start && x + o.advances[i] > width) {
                if (lastBreak != std::string::npos && lastBreak > start) i = lastBreak;
                wrapped = true;
                break;
            }
            x += o.advances[i];
            // The break falls after the blank, so the blank stays at the end of the upper line and
            // the next line starts with the word.
            if (t[i] == ' ') lastBreak = i + 1;
            i += step;
        }
        // Offset 0 is already in the list from the assign above.
        if (start != 0) o.lines.push_back(UInt32(start));
        // A wrapped line has no line-end unit to step over; the next line begins right at i.
        if (wrapped) continue;
        if (i >= n) break;
        i += (t[i] == 13 && i + 1 < n && t[i + 1] == 10) ? 2 : 1;  // CR LF ends one line
        if (i >= n) {
            o.lines.push_back(UInt32(n));  // an empty last line after the line end
            break;
        }
    }
}

std::size_t TextObjectsLineOf(const OpaqueTXNObject& o, UInt32 offset) {
    const auto it = std::upper_bound(o.lines.begin(), o.lines.end(), offset);
    return std::size_t(it - o.lines.begin()) - 1;
}

// The end of line k without its line-end units.
UInt32 LineContentEnd(const OpaqueTXNObject& o, std::size_t k) {
    UInt32 end = k + 1 < o.lines.size() ? o.lines[k + 1] : UInt32(o.text.size());
    while (end > o.lines[k] && LineEnd(o.text[end - 1])) --end;
    return end;
}

SInt32 TextHeight(const OpaqueTXNObject& o) { return SInt32(o.lines.size()) * o.lineHeight; }

SInt32 LineWidth(const OpaqueTXNObject& o, std::size_t k) {
    SInt32 w = 0;
    for (UInt32 i = o.lines[k]; i < LineContentEnd(o, k); ++i) w += o.advances[i];
    return w;
}

// Where the text's first line begins, local to the window.
SInt32 OriginH(const OpaqueTXNObject& o) { return o.dest.left - o.scrollH; }
SInt32 OriginV(const OpaqueTXNObject& o) { return o.view.top - o.scrollV; }

SInt32 XOfOffset(const OpaqueTXNObject& o, UInt32 offset) {
    // Sums advances from the start of the line that holds offset; the result is relative to that
    // line's left edge, without origin or scrolling.
    const std::size_t k = TextObjectsLineOf(o, offset);
    SInt32 x = 0;
    for (UInt32 i = o.lines[k]; i < offset && i < o.advances.size(); ++i) x += o.advances[i];
    return x;
}

UInt32 TextObjectsOffsetAt(const OpaqueTXNObject& o, SInt32 h, SInt32 v) {
    const SInt32 row = (v - OriginV(o)) < 0 ? 0 : (v - OriginV(o)) / o.lineHeight;
    const std::size_t k = std::min<std::size_t>(std::size_t(row), o.lines.size() - 1);
    // Leaving out the line-end units makes a click to the right of a line land before its CR, not
    // on the next line.
    const UInt32 end = LineContentEnd(o, k);
    SInt32 x = OriginH(o);
    UInt32 i = o.lines[k];
    while (i < end) {
        const UInt32 step = (HighSurrogate(o.text[i]) && i + 1 < end && LowSurrogate(o.text[i + 1])) ? 2 : 1;
        SInt32 w = 0;
        for (UInt32 j = i; j < i + step; ++j) w += o.advances[j];
        // The middle of a character decides the side. For one at x = 100 with width 10, h = 104
        // stops before it and h = 105 goes past it. Surrogate pairs are taken as one step, so the
        // result is not inside a pair.
        if (x + w / 2 > h) break;
        x += w;
        i += step;
    }
    return i;
}

// Needs an up-to-date layout. Ten lines of height 12 in a view 50 high allow scrollV from 0 to 70;
// text shorter than the view is pinned to 0.
void ClampScroll(OpaqueTXNObject& o) {
    o.scrollV = std::clamp<SInt32>(o.scrollV, 0, std::max<SInt32>(0, TextHeight(o) - ViewHeight(o)));
    // The extra pixel leaves room for the caret after the last character. Wrapped text gets 0
    // here, which pins scrollH to 0.
    const SInt32 widest = SingleLine(o) ? LineWidth(o, 0) + 1 : 0;
    o.scrollH = std::clamp<SInt32>(o.scrollH, 0, std::max<SInt32>(0, widest - ViewWidth(o)));
}

// Scrolls by the least amount that brings the offset's line into view. If the view is lower than
// one line, the second test wins and the bottom of the line is shown.
void ShowOffset(OpaqueTXNObject& o, UInt32 offset) {
    const SInt32 top = SInt32(TextObjectsLineOf(o, offset)) * o.lineHeight;
    if (top < o.scrollV) o.scrollV = top;
    if (top + o.lineHeight > o.scrollV + ViewHeight(o)) o.scrollV = top + o.lineHeight - ViewHeight(o);
    if (SingleLine(o)) {
        const SInt32 x = XOfOffset(o, offset);
        if (x < o.scrollH) o.scrollH = x;
        // Puts the caret in the last visible column: with x = 150 and a view 100 wide, scrollH
        // becomes 51 and the caret is drawn at column 99.
        if (x > o.scrollH + ViewWidth(o) - 1) o.scrollH = x - ViewWidth(o) + 1;
    }
    ClampScroll(o);
}

// The bar lies outside the view, just right of it. TXNNewObject has already narrowed the view by
// this width, so view and bar together fill the frame it was given.
Rect ScrollBarRect(const OpaqueTXNObject& o) {
    return Rect{o.view.top, o.view.right, o.view.bottom, short(o.view.right + kScrollBarWidth)};
}

bool HasScrollBar(const OpaqueTXNObject& o) { return o.options & kTXNWantVScrollBarMask; }

// The scroll bar's thumb; false when the whole text is visible.
bool ThumbRect(const OpaqueTXNObject& o, Rect& knob) {
    const Rect bar = ScrollBarRect(o);
    const SInt32 total = TextHeight(o), visible = ViewHeight(o);
    const SInt32 barHeight = bar.bottom - bar.top - 2;
    if (total <= visible || barHeight <= 8) return false;
    // Thumb height is to the bar as the visible part is to the text, with a minimum of 8. A bar
    // with 100 usable pixels, 400 pixels of text and 102 visible gives 25; at the greatest
    // scrollV, 298, the thumb starts 75 pixels down and ends at the bar's end. The products are
    // taken in 64 bits so long texts do not overflow.
    const SInt32 h = std::max<SInt32>(8, SInt32(std::int64_t(barHeight) * visible / total));
    const SInt32 top = bar.top + 1 + SInt32(std::int64_t(barHeight - h) * o.scrollV / std::max<SInt32>(1, total - visible));
    knob = Rect{short(top), short(bar.left + 2), short(top + h), short(bar.right - 2)};
    return true;
}

// Draws into any port, in the window's local coordinates, and puts back that port's clip, colours
// and font as well as the current port. Nothing is flushed here.
void DrawInto(OpaqueTXNObject& o, GrafPtr port) {
    if (!port) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port);
    RGBColor fore{}, back{};
    GetForeColor(&fore);
    GetBackColor(&back);
    RgnHandle oldClip = NewRgn();
    RgnHandle clip = NewRgn();
    if (oldClip && clip) {
        GetClip(oldClip);
        RectRgn(clip, &o.view);
        // Intersecting with the port's own clip keeps drawing inside limits the caller has set,
        // for example during an update.
        SectRgn(clip, oldClip, clip);
        SetClip(clip);
    }
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(o.hasBackground ? &o.background : &white);
    EraseRect(&o.view);
    {
        PortWithFont with(o, port);
        RGBForeColor(&o.color);
        // Lines wholly above the view are skipped. This relies on scrollV not being negative,
        // which ClampScroll ensures.
        const std::size_t first = std::size_t(o.scrollV / o.lineHeight);
        for (std::size_t k = first; k < o.lines.size(); ++k) {
            const SInt32 top = OriginV(o) + SInt32(k) * o.lineHeight;
            if (top >= o.view.bottom) break;
            // The line as Unicode text, in pieces of up to 2000 characters.
            SInt32 x = OriginH(o);
            const UInt32 end = LineContentEnd(o, k);
            for (UInt32 i = o.lines[k]; i < end && x <= o.view.right;) {
                std::string piece;
                // The count is in units, so a piece may end between the halves of a surrogate
                // pair. That does no harm: the first half has already added the whole character
                // and the second adds nothing.
                for (int n = 0; i < end && n < 2000; ++i, ++n) piece += DisplayUtf8(o.text, i);
                // QuickDraw coordinates are 16 bits wide; without the clamp a long single line
                // scrolled far sideways would wrap round and appear in the wrong place.
                MoveTo(short(std::clamp<SInt32>(x, -32000, 32000)), short(top + o.ascent));
                pv::qd::DrawUtf8Text(piece);
                x += pv::qd::Utf8TextWidth(piece);
            }
        }
        const bool showSelection = o.active && !(o.options & kTXNNoSelectionMask);
        if (showSelection && o.selStart != o.selEnd) {
            const std::size_t k0 = TextObjectsLineOf(o, o.selStart), k1 = TextObjectsLineOf(o, o.selEnd);
            for (std::size_t k = k0; k <= k1; ++k) {
                const SInt32 top = OriginV(o) + SInt32(k) * o.lineHeight;
                if (top >= o.view.bottom || top + o.lineHeight <= o.view.top) continue;
                const SInt32 left = OriginH(o) + (k == k0 ? XOfOffset(o, o.selStart) : 0);
                // Lines whose selection runs on to the next are highlighted 4 pixels beyond their
                // text, so a selected empty line still shows as a narrow strip.
                const SInt32 right = OriginH(o) + (k == k1 ? XOfOffset(o, o.selEnd) : LineWidth(o, k) + 4);
                Rect r{short(top), short(std::clamp<SInt32>(left, -32000, 32000)), short(top + o.lineHeight),
                       short(std::clamp<SInt32>(right, -32000, 32000))};
                // Inverting works on what is already there, so it has to follow the text drawing.
                InvertRect(&r);
            }
        } else if (showSelection && o.focused && o.caretOn) {
            const SInt32 x = OriginH(o) + XOfOffset(o, o.selStart);
            const SInt32 top = OriginV(o) + SInt32(TextObjectsLineOf(o, o.selStart)) * o.lineHeight;
            MoveTo(short(std::clamp<SInt32>(x, -32000, 32000)), short(top));
            LineTo(short(std::clamp<SInt32>(x, -32000, 32000)), short(top + o.lineHeight - 1));
        }
    }
    // The view's clip has to go before the scroll bar is drawn, because the bar lies outside the
    // view and would be clipped away.
    if (oldClip) SetClip(oldClip);
    if (HasScrollBar(o)) {
        const Rect bar = ScrollBarRect(o);
        const RGBColor track{0xE000, 0xE000, 0xE000}, thumb{0x9000, 0x9000, 0x9000}, black{0, 0, 0};
        RGBForeColorFillRect(&bar, &track);
        RGBForeColor(&black);
        FrameRect(&bar);
        Rect knob{};
        if (ThumbRect(o, knob)) RGBForeColorFillRect(&knob, &thumb);
    }
    RGBForeColor(&fore);
    RGBBackColor(&back);
    if (clip) DisposeRgn(clip);
    if (oldClip) DisposeRgn(oldClip);
    SetPort(saved);
}

void TextObjectsRedraw(OpaqueTXNObject& o) {
    // The object keeps a plain window reference, so the window is tested before each redraw in
    // case it has gone.
    if (!o.window || !IsValidWindowPtr(o.window)) return;
    CGrafPtr port = GetWindowPort(o.window);
    DrawInto(o, port);
    QDFlushPortBuffer(port, nullptr);
}

// Shows the caret at once and starts a full blink period, which keeps it visible while the user
// types or moves. An unfocused object gets its caret hidden, so focused must be set before this is
// called.
void TextObjectsRestartCaret(OpaqueTXNObject& o) {
    o.caretOn = o.focused;
    o.caretTick = TickCount();
}

// Takes the ends in either order and cuts them to the text length, so large "end of text" offsets
// work. The first argument becomes the anchor: Select(o, 8, 3) gives selStart 3, selEnd 8 and
// anchor 8, which is how backward drags keep their fixed end.
void Select(OpaqueTXNObject& o, UInt32 start, UInt32 end) {
    const UInt32 n = UInt32(o.text.size());
    start = std::min(start, n);
    end = std::min(end, n);
    o.selStart = std::min(start, end);
    o.selEnd = std::max(start, end);
    o.anchor = start;
}

// Replaces start..end with the units (one-line objects get their line ends
// as blanks) and puts the caret after them.
OSStatus TextObjectsReplace(OpaqueTXNObject& o, UInt32 start, UInt32 end, std::u16string units) {
    // Does not look at readOnly and does not redraw; both are left to the callers. The units
    // arrive by value, so they can be changed here without touching the caller's copy, such as the
    // scrap.
    const UInt32 n = UInt32(o.text.size());
    start = std::min(start, n);
    end = std::min(end, n);
    if (start > end) std::swap(start, end);
    if (SingleLine(o))
        for (char16_t& u : units)
            if (LineEnd(u)) u = ' ';
    // Tested before anything changes, so a refused edit leaves text, selection and layout as they
    // were.
    if (o.text.size() - (end - start) + units.size() > kMaxUnits) return memFullErr;
    o.text.replace(start, end - start, units);
    // The layout has to come before ClampScroll, which reads the new line count and widths.
    TextObjectsLayout(o);
    Select(o, start + UInt32(units.size()), start + UInt32(units.size()));
    ClampScroll(o);
    TextObjectsRestartCaret(o);
    return noErr;
}

Point LocalPoint(const OpaqueTXNObject& o, Point global) {
    if (!o.window || !IsValidWindowPtr(o.window)) return global;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // GlobalToLocal converts for the current port, so the window's port is made current for the
    // call and the old one put back.
    SetPortWindowPort(o.window);
    GlobalToLocal(&global);
    SetPort(saved);
    return global;
}

// The apostrophe is among the separators, so a double-click in the first part of "don't" selects
// "don". Units beyond ASCII count as word characters, except U+2028.
bool WordChar(char16_t u) { return u > 32 && !LineEnd(u) && std::u16string_view(u".,;:!?\"'()[]{}<>/\\").find(u) == std::u16string_view::npos; }

// Spreads out from the offset in both directions, so a click just after a word's last letter still
// selects that word. Between two separators nothing is added and the selection is a plain caret.
void SelectWord(OpaqueTXNObject& o, UInt32 at) {
    UInt32 s = std::min<UInt32>(at, UInt32(o.text.size())), e = s;
    while (s > 0 && WordChar(o.text[s - 1])) --s;
    while (e < o.text.size() && WordChar(o.text[e])) ++e;
    Select(o, s, e);
}

// Goes over a surrogate pair in one step so that the caret never rests between its halves; at the
// start of the text it stays at 0.
UInt32 StepLeft(const OpaqueTXNObject& o, UInt32 at) {
    if (at == 0) return 0;
    return (at >= 2 && LowSurrogate(o.text[at - 1]) && HighSurrogate(o.text[at - 2])) ? at - 2 : at - 1;
}
// Besides surrogate pairs, a CR LF pair is crossed in one step, as it ends a single line. At the
// end of the text the offset stays there.
UInt32 StepRight(const OpaqueTXNObject& o, UInt32 at) {
    if (at >= o.text.size()) return UInt32(o.text.size());
    if (at + 1 < o.text.size() && HighSurrogate(o.text[at]) && LowSurrogate(o.text[at + 1])) return at + 2;
    if (o.text[at] == 13 && at + 1 < o.text.size() && o.text[at + 1] == 10) return at + 2;
    return at + 1;
}

}  // namespace

// ---- Engine ----------------------------------------------------------------

OSStatus TXNInitTextension(const TXNMacOSPreferredFontDescription* defaults, ItemCount count, TXNInitOptions) {
    if (count > 0 && !defaults) return paramErr;
    Engine& e = E();
    // The first description alone is used. Calling again replaces the defaults for objects made
    // later and keeps the existing measuring port.
    e.defaults = count > 0 ? defaults[0] : TXNMacOSPreferredFontDescription{};
    if (!e.measurePort) e.measurePort = CreateNewPort();
    if (!e.measurePort) return memFullErr;
    e.started = true;
    return noErr;
}

void TXNTerminateTextension() {
    Engine& e = E();
    // Loops over a copy, because TXNDeleteObject erases from the set and would invalidate an
    // iterator over it. The objects go before the port they are measured with.
    for (TXNObject o : std::vector<TXNObject>(e.objects.begin(), e.objects.end())) TXNDeleteObject(o);
    if (e.measurePort) DisposePort(e.measurePort);
    e.measurePort = nullptr;
    e.scrap.clear();
    e.started = false;
}

// ---- Objects ---------------------------------------------------------------

OSStatus TXNNewObject(const FSSpec* file, WindowRef window, const Rect* frame, TXNFrameOptions options,
                      TXNFrameType frameType, TXNFileType, TXNPermanentTextEncodingType, TXNObject* outObject,
                      TXNFrameID* outFrameID, TXNObjectRefcon) {
    // The results are cleared before any check, so a caller that ignores the error does not go on
    // with an old object.
    if (outObject) *outObject = nullptr;
    if (outFrameID) *outFrameID = 0;
    if (!E().started) return kTXNNotStartedErr;
    if (!outObject || !frame || file || frameType != kTXNTextEditStyleFrameType) return paramErr;
    if (!window || !IsValidWindowPtr(window)) return errInvalidWindowRef;
    Rect view = *frame;
    if (options & kTXNWantVScrollBarMask) view.right = short(view.right - kScrollBarWidth);
    // Tested after the scroll bar has taken its share: a frame 15 pixels wide or less is refused
    // when a scroll bar is wanted.
    if (view.right <= view.left || view.bottom <= view.top) return paramErr;
    auto* o = new (std::nothrow) OpaqueTXNObject;
    if (!o) return memFullErr;
    o->window = window;
    o->frameID = E().nextFrameID++;
    o->options = options;
    o->readOnly = options & kTXNReadOnlyMask;
    o->view = view;
    o->dest = TXNLongRect{view.top, view.left, view.bottom, view.right};
    const TXNMacOSPreferredFontDescription& d = E().defaults;
    o->font = short(d.fontID);
    // The default size is fixed point too; zero or a negative value falls back to 12 points.
    o->size = d.pointSize > 0 ? d.pointSize : (12 << 16);
    o->face = d.fontStyle == 255 ? Style(normal) : d.fontStyle;  // 255: the font's plain style
    // Registration has to happen before the object is handed out, since the other calls refuse
    // objects that are not in the set.
    E().objects.insert(o);
    TextObjectsLayout(*o);
    *outObject = o;
    if (outFrameID) *outFrameID = o->frameID;
    return noErr;
}

void TXNDeleteObject(TXNObject object) {
    if (!Live(object)) return;
    E().objects.erase(object);
    object->magic = 0;
    delete object;
}

OSStatus TXNSetTXNObjectControls(TXNObject object, Boolean clearAll, ItemCount count, const TXNControlTag tags[],
                                 const TXNControlData data[]) {
    if (!Live(object)) return paramErr;
    if (count > 0 && (!tags || !data)) return paramErr;
    // Goes back to what the creation options said, so an object created read-only becomes
    // read-only again. The tags below are applied on top of that.
    if (clearAll) {
        object->fontSubstitution = false;
        object->readOnly = object->options & kTXNReadOnlyMask;
    }
    OSStatus result = noErr;
    // An unknown tag does not stop the loop: the remaining controls are still applied and paramErr
    // is returned at the end.
    for (ItemCount i = 0; i < count; ++i) {
        if (tags[i] == kTXNUseFontSubstitution)
            object->fontSubstitution = data[i].uValue != 0;
        else if (tags[i] == kTXNIOPrivilegesTag)
            object->readOnly = data[i].uValue != 0;
        else
            result = paramErr;
    }
    return result;
}

OSStatus TXNSetTypeAttributes(TXNObject object, ItemCount count, const TXNTypeAttributes attributes[],
                              TXNOffset start, TXNOffset end) {
    if (!Live(object)) return paramErr;
    if (count > 0 && !attributes) return paramErr;
    // The object has one style, so the range must cover the whole text: from the start offset to
    // the end offset or to any offset at or past the text's length.
    if (start != kTXNStartOffset || (end != kTXNEndOffset && end < object->text.size())) return paramErr;
    OSStatus result = noErr;
    for (ItemCount i = 0; i < count; ++i) {
        const TXNTypeAttributes& a = attributes[i];
        if (!a.data) {
            result = kTXNAttributeTagInvalidForRunErr;
            continue;
        }
        if (a.tag == kTXNQDFontSizeAttribute && a.size == sizeof(Fixed)) {
            Fixed v;
            // The size has been matched against the type before the copy, and memcpy makes no
            // demand on the alignment of the caller's data.
            std::memcpy(&v, a.data, sizeof v);
            if (v > 0) object->size = v;
            else result = paramErr;
        } else if (a.tag == kTXNQDFontFamilyIDAttribute && a.size == sizeof(SInt16)) {
            std::memcpy(&object->font, a.data, sizeof(SInt16));
        } else if (a.tag == kTXNQDFontStyleAttribute && a.size == sizeof(Style)) {
            std::memcpy(&object->face, a.data, sizeof(Style));
        } else if (a.tag == kTXNQDFontColorAttribute && a.size == sizeof(RGBColor)) {
            std::memcpy(&object->color, a.data, sizeof(RGBColor));
        } else {
            result = kTXNAttributeTagInvalidForRunErr;
        }
    }
    // Runs even after an error, since other attributes in the list may have taken effect and
    // changed the widths. The caller has to draw the object to show the change.
    TextObjectsLayout(*object);
    ClampScroll(*object);
    return result;
}

OSStatus TXNSetBackground(TXNObject object, const TXNBackground* background) {
    if (!Live(object) || !background) return paramErr;
    if (background->bgType != kTXNBackgroundTypeRGB) return paramErr;
    object->hasBackground = true;
    object->background = background->color;
    return noErr;
}

// ---- Text ------------------------------------------------------------------

OSStatus TXNSetData(TXNObject object, TXNDataType type, const void* data, ByteCount size, TXNOffset start,
                    TXNOffset end) {
    // Works on read-only objects too; that setting holds back typing, cutting, pasting and
    // clearing, not text set by the program.
    if (!Live(object)) return paramErr;
    if (size > 0 && !data) return paramErr;
    std::u16string units;
    if (type == kTXNUnicodeTextData) {
        // Unicode data comes as two-byte units, so an odd byte count cannot be whole text. The
        // limit is tested next, before memory is taken for the units.
        if (size % 2) return paramErr;
        if (size / 2 > kMaxUnits) return memFullErr;
        units.resize(size / 2);
        if (size) std::memcpy(units.data(), data, size);
    } else if (type == kTXNTextData) {
        if (size > kMaxUnits) return memFullErr;
        units = pv::text::MacRomanToUtf16(std::string_view(static_cast<const char*>(data), size));
    } else {
        return kTXNDataTypeNotAllowedErr;
    }
    const OSStatus err = TextObjectsReplace(*object, start, end, std::move(units));
    if (err == noErr) TextObjectsRedraw(*object);
    return err;
}

OSStatus TXNGetDataEncoded(TXNObject object, TXNOffset start, TXNOffset end, Handle* data, TXNDataType encoding) {
    if (data) *data = nullptr;
    if (!Live(object) || !data) return paramErr;
    const std::size_t n = object->text.size();
    // Offsets past the end are cut to the text length, so a large end offset means "to the end".
    const std::size_t s = std::min<std::size_t>(start, n), e = std::min<std::size_t>(end, n);
    if (s > e) return paramErr;
    const std::u16string_view part = std::u16string_view(object->text).substr(s, e - s);
    std::string bytes;
    if (encoding == kTXNUnicodeTextData) {
        bytes.assign(reinterpret_cast<const char*>(part.data()), part.size() * sizeof(char16_t));
    } else if (encoding == kTXNTextData) {
        bytes = pv::text::Utf16ToMacRoman(part);
    } else {
        return kTXNDataTypeNotAllowedErr;
    }
    // The caller owns the new handle. An empty range gives a handle of size 0, not an error.
    Handle h = NewHandle(Size(bytes.size()));
    if (!h) return memFullErr;
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    *data = h;
    return noErr;
}

// Counts bytes, while offsets count units: five units give 10.
ByteCount TXNDataSize(TXNObject object) { return Live(object) ? object->text.size() * sizeof(char16_t) : 0; }

// ---- Selection and scrolling ------------------------------------------------

OSStatus TXNSetSelection(TXNObject object, TXNOffset start, TXNOffset end) {
    if (!Live(object)) return paramErr;
    Select(*object, start, end);
    TextObjectsRestartCaret(*object);
    TextObjectsRedraw(*object);
    return noErr;
}

void TXNGetSelection(TXNObject object, TXNOffset* start, TXNOffset* end) {
    if (start) *start = Live(object) ? object->selStart : 0;
    if (end) *end = Live(object) ? object->selEnd : 0;
}

void TXNSelectAll(TXNObject object) {
    if (!Live(object)) return;
    Select(*object, 0, UInt32(object->text.size()));
    TextObjectsRedraw(*object);
}

Boolean TXNIsSelectionEmpty(TXNObject object) { return !Live(object) || object->selStart == object->selEnd; }

void TXNShowSelection(TXNObject object, Boolean showEnd) {
    if (!Live(object)) return;
    ShowOffset(*object, showEnd ? object->selEnd : object->selStart);
    TextObjectsRedraw(*object);
}

OSStatus TXNScroll(TXNObject object, SInt32* vDelta, SInt32* hDelta) {
    if (!Live(object)) return paramErr;
    const SInt32 oldV = object->scrollV, oldH = object->scrollH;
    if (vDelta) object->scrollV += *vDelta;
    if (hDelta) object->scrollH += *hDelta;
    ClampScroll(*object);
    // Hands back the distance really moved. With scrollV at 60 and a limit of 70, a request for 20
    // returns 10, which tells the caller that the end was reached.
    if (vDelta) *vDelta = object->scrollV - oldV;
    if (hDelta) *hDelta = object->scrollH - oldH;
    TextObjectsRedraw(*object);
    return noErr;
}

// ---- Frame -----------------------------------------------------------------

OSStatus TXNActivate(TXNObject object, TXNFrameID frameID, TXNScrollBarState) {
    if (!Live(object)) return paramErr;
    if (frameID != object->frameID) return kTXNInvalidFrameIDErr;
    object->active = true;
    TextObjectsRedraw(*object);
    return noErr;
}

void TXNFocus(TXNObject object, Boolean becomingFocused) {
    if (!Live(object)) return;
    object->focused = becomingFocused;
    TextObjectsRestartCaret(*object);
    TextObjectsRedraw(*object);
}

void TXNSetRectBounds(TXNObject object, const Rect* viewRect, const TXNLongRect* destRect, Boolean update) {
    if (!Live(object)) return;
    // A null or empty rectangle leaves the old one in place. The view is taken as the text area
    // itself, without subtracting a scroll bar, and changing it alone does not change the wrap
    // width, which comes from dest.
    if (viewRect && viewRect->right > viewRect->left && viewRect->bottom > viewRect->top) object->view = *viewRect;
    if (destRect && destRect->right > destRect->left) object->dest = *destRect;
    TextObjectsLayout(*object);
    ClampScroll(*object);
    if (update) TextObjectsRedraw(*object);
}

OSStatus TXNGetViewRect(TXNObject object, Rect* viewRect) {
    if (!viewRect) return paramErr;
    *viewRect = Rect{};
    if (!Live(object)) return paramErr;
    *viewRect = object->view;
    return noErr;
}

// ---- Drawing and events -----------------------------------------------------

void TXNDraw(TXNObject object, CGrafPtr drawPort) {
    if (!Live(object)) return;
    if (drawPort) {
        // Drawing into a port the caller supplies is not flushed, unlike the redraw in the
        // object's own window.
        DrawInto(*object, drawPort);
    } else {
        TextObjectsRedraw(*object);
    }
}

void TXNIdle(TXNObject object) {
    if (!Live(object) || !object->focused || object->selStart != object->selEnd) return;
    const UInt32 now = TickCount();
    // The unsigned subtraction gives the right interval even when the tick counter wraps round to
    // 0.
    if (now - object->caretTick < GetCaretTime()) return;
    object->caretOn = !object->caretOn;
    object->caretTick = now;
    TextObjectsRedraw(*object);
}

void TXNClick(TXNObject object, const EventRecord* event) {
    if (!Live(object) || !event) return;
    OpaqueTXNObject& o = *object;
    const Point where = LocalPoint(o, event->where);
    if (HasScrollBar(o)) {
        const Rect bar = ScrollBarRect(o);
        if (PtInRect(where, &bar)) {
            // A page is one line less than the view, so a line of the old text stays visible; it
            // is never less than one line.
            const SInt32 page = std::max<SInt32>(o.lineHeight, ViewHeight(o) - o.lineHeight);
            Rect knob{};
            if (!ThumbRect(o, knob)) return;  // everything is visible: nothing to scroll
            // A click above the thumb pages up and one below it pages down; a click on the thumb
            // itself leaves the position alone.
            if (where.v < knob.top) o.scrollV -= page;
            else if (where.v >= knob.bottom) o.scrollV += page;
            ClampScroll(o);
            TextObjectsRedraw(o);
            return;
        }
    }
    if (!PtInRect(where, &o.view) || (o.options & kTXNNoSelectionMask)) return;
    const UInt32 at = TextObjectsOffsetAt(o, where.h, where.v);
    // A double-click needs both a short interval and nearly the same place: offsets 7 and 8 pair
    // up, 7 and 9 do not.
    const bool twice = event->when - o.lastClickTick <= GetDblTime() && o.lastClickOffset != 0xFFFFFFFFu &&
                       (at > o.lastClickOffset ? at - o.lastClickOffset : o.lastClickOffset - at) <= 1;
    o.lastClickTick = event->when;
    // A double-click clears the stored offset, so a quick third click counts as a first click
    // again.
    o.lastClickOffset = twice ? 0xFFFFFFFFu : at;
    if (twice) {
        SelectWord(o, at);
    } else if (event->modifiers & shiftKey) {
        const UInt32 anchor = o.anchor;
        Select(o, anchor, at);
        o.anchor = anchor;
    } else {
        Select(o, at, at);
    }
    // Follow the mouse until it goes up.
    if (!twice && o.window && IsValidWindowPtr(o.window)) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // GetMouse reports in the coordinates of the current port, so the window's port has to be
        // current during tracking. A double-click skips the loop, which keeps the word selected
        // even if the mouse moves a little before release.
        SetPortWindowPort(o.window);
        bool up = false;
        while (!up && pv::ui::detail::TakeTrackingInput(&up)) {
            Point p{};
            GetMouse(&p);
            const UInt32 anchor = o.anchor;
            Select(o, anchor, TextObjectsOffsetAt(o, p.h, p.v));
            o.anchor = anchor;
        }
        SetPort(saved);
    }
    TextObjectsRestartCaret(o);
    // Scrolls to the end that moved, the one opposite the anchor, so a drag to the left shows its
    // left end.
    ShowOffset(o, o.anchor == o.selStart ? o.selEnd : o.selStart);
    TextObjectsRedraw(o);
}

void TXNKeyDown(TXNObject object, const EventRecord* event) {
    if (!Live(object) || !event || (event->what != keyDown && event->what != autoKey)) return;
    OpaqueTXNObject& o = *object;
    if (event->modifiers & cmdKey) return;  // menu keys are the menus' business
    // The low byte of the message is the Mac Roman character and the byte above it the key code.
    const UInt8 ch = UInt8(event->message & charCodeMask);
    const UInt8 code = UInt8((event->message & keyCodeMask) >> 8);
    const bool extend = event->modifiers & shiftKey;
    const UInt32 n = UInt32(o.text.size());
    // With shift the anchor stays and the other end goes to the new offset, even across the
    // anchor; without shift the selection collapses to a caret there.
    auto moveTo = [&](UInt32 to) {
        if (extend) {
            const UInt32 anchor = o.anchor;
            Select(o, anchor, to);
            o.anchor = anchor;
        } else {
            Select(o, to, to);
        }
        ShowOffset(o, to);
    };
    const UInt32 moving = o.anchor == o.selStart ? o.selEnd : o.selStart;
    switch (ch) {
    case 28:  // left
        // Without shift, an arrow on a selection drops to its near edge and does not step further:
        // with 3..8 selected, left gives 3 and right gives 8.
        moveTo(!extend && o.selStart != o.selEnd ? o.selStart : StepLeft(o, moving));
        break;
    case 29:  // right
        moveTo(!extend && o.selStart != o.selEnd ? o.selEnd : StepRight(o, moving));
        break;
    case 30:    // up
    case 31: {  // down
        const std::size_t k = TextObjectsLineOf(o, moving);
        // Up on the first line goes to the start of the text and down on the last line to its end.
        if ((ch == 30 && k == 0) || (ch == 31 && k + 1 >= o.lines.size())) {
            moveTo(ch == 30 ? 0 : n);
        } else {
            const std::size_t to = ch == 30 ? k - 1 : k + 1;
            // Aims at the top of the target line, at the horizontal position of the present
            // offset. That position is worked out afresh each time, so going through a short line
            // loses the earlier column.
            moveTo(TextObjectsOffsetAt(o, OriginH(o) + XOfOffset(o, moving), OriginV(o) + SInt32(to) * o.lineHeight));
        }
        break;
    }
    case 1:  // home
        moveTo(0);
        break;
    case 4:  // end
        moveTo(n);
        break;
    case 11:    // page up
    case 12: {  // page down
        SInt32 delta = std::max<SInt32>(o.lineHeight, ViewHeight(o) - o.lineHeight);
        if (ch == 11) delta = -delta;
        // The page keys scroll the view and leave the selection where it is, so the caret may go
        // out of sight.
        o.scrollV += delta;
        ClampScroll(o);
        break;
    }
    default: {
        // The moving and paging keys above still work in a read-only object; only editing stops
        // here.
        if (o.readOnly) break;
        if (ch == 8) {  // delete backwards
            // At the start of the text StepLeft returns the same offset, so an empty range is
            // replaced and the text does not change.
            if (o.selStart == o.selEnd) TextObjectsReplace(o, StepLeft(o, o.selStart), o.selStart, u"");
            else TextObjectsReplace(o, o.selStart, o.selEnd, u"");
        } else if (ch == 127 || code == pv::ui::kVKForwardDelete) {
            if (o.selStart == o.selEnd) TextObjectsReplace(o, o.selStart, StepRight(o, o.selStart), u"");
            else TextObjectsReplace(o, o.selStart, o.selEnd, u"");
        } else if (ch == 13 || ch == 3) {
            // Return and Enter both insert a CR and replace the selection. A single-line object
            // ignores them, where TextObjectsReplace would have put in a blank.
            if (!SingleLine(o)) TextObjectsReplace(o, o.selStart, o.selEnd, u"\r");
        } else if (ch == 9 || ch >= 32) {
            TextObjectsReplace(o, o.selStart, o.selEnd, std::u16string(1, pv::text::MacRomanToUnicode(ch)));
        } else {
            break;
        }
        ShowOffset(o, o.selEnd);
        break;
    }
    }
    TextObjectsRestartCaret(o);
    TextObjectsRedraw(o);
}

// ---- Scrap -----------------------------------------------------------------

OSStatus TXNCopy(TXNObject object) {
    if (!Live(object)) return paramErr;
    if (object->selStart == object->selEnd) return noErr;
    // Fills the private scrap; other programs see it after TXNConvertToPublicScrap. With an empty
    // selection the earlier contents are kept.
    E().scrap = object->text.substr(object->selStart, object->selEnd - object->selStart);
    return noErr;
}

OSStatus TXNCut(TXNObject object) {
    if (!Live(object)) return paramErr;
    if (object->readOnly) return wrPermErr;
    if (object->selStart == object->selEnd) return noErr;
    // The copy has to come first, because the replacement removes the text and collapses the
    // selection.
    TXNCopy(object);
    const OSStatus err = TextObjectsReplace(*object, object->selStart, object->selEnd, u"");
    TextObjectsRedraw(*object);
    return err;
}

OSStatus TXNPaste(TXNObject object) {
    if (!Live(object)) return paramErr;
    if (object->readOnly) return wrPermErr;
    if (E().scrap.empty()) return noErr;
    const OSStatus err = TextObjectsReplace(*object, object->selStart, object->selEnd, E().scrap);
    // The caret now follows the pasted text, so this brings the end of a long paste into view.
    ShowOffset(*object, object->selEnd);
    TextObjectsRedraw(*object);
    return err;
}

OSStatus TXNClear(TXNObject object) {
    if (!Live(object)) return paramErr;
    if (object->readOnly) return wrPermErr;
    if (object->selStart == object->selEnd) return noErr;
    const OSStatus err = TextObjectsReplace(*object, object->selStart, object->selEnd, u"");
    TextObjectsRedraw(*object);
    return err;
}

OSStatus TXNConvertToPublicScrap() {
    const std::u16string& s = E().scrap;
    // With nothing copied the public scrap is left as it is.
    if (s.empty()) return noErr;
    OSStatus err = PutScrapFlavor(kScrapRefNone, kScrapFlavorTypeUnicode, kScrapFlavorMaskNone,
                                  Size(s.size() * sizeof(char16_t)), s.data());
    if (err != noErr) return err;
    // The same text goes out a second time as Mac Roman, for programs that do not read Unicode
    // text.
    const std::string roman = pv::text::Utf16ToMacRoman(s);
    return PutScrapFlavor(kScrapRefNone, kScrapFlavorTypeText, kScrapFlavorMaskNone, Size(roman.size()),
                          roman.data());
}

OSStatus TXNConvertFromPublicScrap() {
    // Cleared before anything is read, so after any failure the private scrap is empty and
    // TXNPaste does nothing.
    E().scrap.clear();
    ScrapRef scrap = nullptr;
    if (GetCurrentScrap(&scrap) != noErr) return noScrapErr;
    Size size = 0;
    // Unicode is tried first because it needs no conversion; Mac Roman text is used when the scrap
    // has no Unicode flavor.
    if (GetScrapFlavorSize(scrap, kScrapFlavorTypeUnicode, &size) == noErr) {
        if (size < 0 || std::size_t(size) / 2 > kMaxUnits) return memFullErr;
        // Whole units are read and an odd last byte is dropped: a size of 7 gives 3 units and asks
        // for 6 bytes.
        std::u16string units(std::size_t(size) / 2, u'\0');
        Size got = Size(units.size() * 2);
        if (got > 0 && GetScrapFlavorData(scrap, kScrapFlavorTypeUnicode, &got, units.data()) != noErr)
            return noScrapErr;
        // The call may report fewer bytes than were asked for; cutting to that count keeps the
        // zero filling out of the scrap.
        units.resize(std::size_t(got) / 2);
        E().scrap = std::move(units);
        return noErr;
    }
    if (GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) == noErr) {
        if (size < 0 || std::size_t(size) > kMaxUnits) return memFullErr;
        std::string bytes(std::size_t(size), '\0');
        Size got = size;
        if (got > 0 && GetScrapFlavorData(scrap, kScrapFlavorTypeText, &got, bytes.data()) != noErr)
            return noScrapErr;
        bytes.resize(std::size_t(got));
        E().scrap = pv::text::MacRomanToUtf16(bytes);
        return noErr;
    }
    return noTypeErr;
}

// ---- Inspection --------------------------------------------------------------

namespace pv::ui::detail {

std::size_t LiveTextObjects() { return E().objects.size(); }
bool IsTextObject(TXNObject object) { return Live(object); }
SInt32 TextObjectScrollV(TXNObject object) { return Live(object) ? object->scrollV : 0; }
SInt32 TextObjectScrollH(TXNObject object) { return Live(object) ? object->scrollH : 0; }
bool TextObjectFocused(TXNObject object) { return Live(object) && object->focused; }
bool TextObjectReadOnly(TXNObject object) { return Live(object) && object->readOnly; }
bool TextObjectFontSubstitution(TXNObject object) { return Live(object) && object->fontSubstitution; }

bool TextObjectOffsetAt(TXNObject object, Point global, TXNOffset& offset) {
    if (!Live(object)) return false;
    const Point where = LocalPoint(*object, global);
    // Points outside the view, the scroll bar included, give false and leave offset untouched.
    if (!PtInRect(where, &object->view)) return false;
    offset = TextObjectsOffsetAt(*object, where.h, where.v);
    return true;
}

Rect TextObjectFrame(TXNObject object) {
    if (!Live(object)) return Rect{};
    Rect r = object->view;
    // Adds the bar's width back, which for an object whose bounds have not been set since gives
    // the frame passed to TXNNewObject.
    if (HasScrollBar(*object)) r.right = short(r.right + kScrollBarWidth);
    return r;
}

TXNLongRect TextObjectDestination(TXNObject object) { return Live(object) ? object->dest : TXNLongRect{}; }

TextObjectStyle TextObjectStyleOf(TXNObject object) {
    TextObjectStyle s;
    // An object that is not live gets the default-constructed style.
    if (!Live(object)) return s;
    s.font = object->font;
    s.size = object->size;
    s.face = object->face;
    s.color = object->color;
    s.hasBackground = object->hasBackground;
    s.background = object->background;
    return s;
}

bool TextEngineStarted() { return E().started; }

}  // namespace pv::ui::detail
