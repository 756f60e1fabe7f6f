#include "bridges/PrvControls.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Screen.h"

// ---- Colours

void PrvByteRGBToRGBColor(RGBColor* color, UInt8 red, UInt8 green, UInt8 blue) {
    if (!color) return;
    color->red = static_cast<unsigned short>((red << 8) | red);
    color->green = static_cast<unsigned short>((green << 8) | green);
    color->blue = static_cast<unsigned short>((blue << 8) | blue);
}

// ---- Controls

namespace {
void SetEnabled(ControlRef control, bool enable) {
    if (!control) return;
    if (bool(IsControlEnabled(control)) == enable) return;
    Rect bounds;
    GetControlBounds(control, &bounds);
    if (WindowRef owner = GetControlOwner(control)) InvalWindowRect(owner, &bounds);
    if (enable)
        EnableControl(control);
    else
        DisableControl(control);
}
}  // namespace

void PrvEnableControl(ControlRef control) { SetEnabled(control, true); }
void PrvDisableControl(ControlRef control) { SetEnabled(control, false); }

SInt32 PrvGetControl32BitValue(ControlRef control) { return control ? GetControl32BitValue(control) : 0; }
void PrvSetControl32BitValue(ControlRef control, SInt32 value) {
    if (control) SetControl32BitValue(control, value);
}
SInt32 PrvGetControl32BitMaximum(ControlRef control) { return control ? GetControl32BitMaximum(control) : 0; }
void PrvSetControl32BitMaximum(ControlRef control, SInt32 value) {
    if (control) SetControl32BitMaximum(control, value);
}
void PrvSetControl32BitMinimum(ControlRef control, SInt32 value) {
    if (control) SetControl32BitMinimum(control, value);
}
SInt32 PrvGetControlViewSize(ControlRef control) { return control ? GetControlViewSize(control) : 0; }
void PrvSetControlViewSize(ControlRef control, SInt32 value) {
    if (control) SetControlViewSize(control, value);
}

// ---- Windows

void PrvSetPortGrafProcs(CGrafPtr port, CQDProcs* procs) { SetPortGrafProcs(port, procs); }

void Cgdrawtext(double x, double y, double angle, const Str255& text, CGContextRef context, SInt32 height,
                const Str255& fontName, double fontSize) {
    if (!context || text.empty()) return;
    CGContextSelectFont(context, fontName.str().c_str(), fontSize, kCGEncodingMacRoman);
    const double px = x, py = double(height) - y;
    if (angle != 0) {
        CGContextSaveGState(context);
        CGContextTranslateCTM(context, px, py);
        CGContextRotateCTM(context, angle / 360.0 * 2.0 * 3.14159265);
        CGContextShowTextAtPoint(context, 0, 0, text.view().data(), text.view().size());
        CGContextRestoreGState(context);
    } else {
        CGContextShowTextAtPoint(context, px, py, text.view().data(), text.view().size());
    }
}

void PrvFlushWindow(WindowRef window) {
    if (!window || !IsValidWindowPtr(window)) return;
    CGrafPtr port = GetWindowPort(window);
    if (!port) return;
    RgnHandle visible = NewRgn();
    if (!visible) return;
    GetPortVisibleRegion(port, visible);
    QDFlushPortBuffer(port, visible);
    DisposeRgn(visible);
}

// ---- Icons

OSErr PrvPlotSystemIcon(SInt16 iconID, const Rect* rect, Boolean selected) {
    if (!rect) return paramErr;
    // No system icon set is registered here, so the generic folder, floppy
    // disk and hard disk ids are drawn from icon family resources like every
    // other id.
    return PlotIconID(rect, kAlignNone, selected ? kTransformSelected : kTransformNone, iconID);
}

// ---- Finder labels

namespace {
struct LabelEntry {
    const char* name;
    RGBColor color;
};
// Label 0 is the system's "no label" (black); 1 to 7 are the program's colours.
constexpr LabelEntry kLabels[8] = {
    {"None", {0x0000, 0x0000, 0x0000}},   {"Grey", {0xB9B8, 0xB9B8, 0xB9B9}},
    {"Green", {0xC3C3, 0xE2E2, 0x6E6E}},  {"Purple", {0xCECD, 0xA2A1, 0xDFDF}},
    {"Blue", {0x7E7E, 0xB9B8, 0xFEFE}},   {"Yellow", {0xF5F4, 0xEAE9, 0x6E6E}},
    {"Red", {0xFDFD, 0x7A79, 0x7777}},    {"Orange", {0xF9F9, 0xBABA, 0x6666}},
};
// Menu items 3 to 9 and the label each stands for.
constexpr SInt16 kLabelOfMenuItem[7] = {6, 7, 5, 2, 4, 3, 1};
// Labels 0 to 7 and their menu items.
constexpr SInt16 kMenuItemOfLabel[8] = {1, 9, 6, 8, 7, 5, 3, 4};
}  // namespace

SInt16 PrvLabelFromMenuItem(SInt16 menuItem) {
    return (menuItem >= 3 && menuItem <= 9) ? kLabelOfMenuItem[menuItem - 3] : 0;
}

SInt16 PrvMenuItemFromLabel(SInt16 label) { return (label >= 0 && label <= 7) ? kMenuItemOfLabel[label] : 0; }

OSErr PrvGetLabelColor(SInt16 label, RGBColor* color, Str255& name) {
    name.clear();
    if (color) *color = RGBColor{};
    if (label < 0 || label > 7) return paramErr;
    if (color) *color = kLabels[label].color;
    name.assign(kLabels[label].name);
    return noErr;
}

// ---- Text boxes

namespace {

std::u16string UnitsOf(CFStringRef string) {
    const CFIndex n = CFStringGetLength(string);
    if (n <= 0) return {};
    std::vector<UniChar> chars(static_cast<std::size_t>(n));
    CFStringGetCharacters(string, CFRangeMake(0, n), chars.data());
    return std::u16string(chars.begin(), chars.end());
}

// A text as it is measured and drawn: Mac Roman bytes, or UTF-8 when it
// holds characters Mac Roman lacks (names in any script), drawn with the
// font's glyphs for them.
struct Shown {
    std::string bytes;
    bool utf8 = false;
};

Shown ShownOf(const std::u16string& units) {
    bool lossless = true;
    std::string roman = pv::text::Utf16ToMacRoman(units, '?', &lossless);
    if (lossless) return {std::move(roman), false};
    return {pv::text::Utf16ToUtf8(units), true};
}

Shown ShownOf(CFStringRef string) { return ShownOf(UnitsOf(string)); }

// Bytes of the character at `at`: one for Mac Roman, the UTF-8 sequence's
// length (within the text) for UTF-8.
std::size_t CharLength(std::string_view text, std::size_t at, bool utf8) {
    if (!utf8 || at >= text.size()) return 1;
    const UInt8 lead = UInt8(text[at]);
    std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    n = std::min(n, text.size() - at);
    for (std::size_t i = 1; i < n; ++i)
        if ((UInt8(text[at + i]) & 0xC0) != 0x80) return i;
    return n;
}

// Width of any number of bytes in the current port's font (TextWidth counts
// at most 32767 bytes at a time); UTF-8 in pieces of whole characters.
long Width(std::string_view text, bool utf8 = false) {
    long total = 0;
    while (!text.empty()) {
        std::size_t n = std::min<std::size_t>(text.size(), 4096);
        if (utf8) {
            while (n < text.size() && n > 0 && (UInt8(text[n]) & 0xC0) == 0x80) --n;
            if (n == 0) n = std::min<std::size_t>(text.size(), 4096);
            total += pv::qd::Utf8TextWidth(text.substr(0, n));
        } else {
            total += TextWidth(text.data(), 0, static_cast<short>(n));
        }
        text.remove_prefix(n);
    }
    return total;
}

void DrawBytes(std::string_view text, bool utf8 = false) {
    if (utf8) {
        pv::qd::DrawUtf8Text(text);
        return;
    }
    while (!text.empty()) {
        const std::size_t n = std::min<std::size_t>(text.size(), 4096);
        DrawText(text.data(), 0, static_cast<short>(n));
        text.remove_prefix(n);
    }
}

short Clamp16(long v) { return static_cast<short>(std::clamp<long>(v, -32768, 32767)); }

long AlignedLeft(const Rect& box, long width, SInt16 alignment) {
    switch (alignment) {
        case 1: return box.left + (long(box.right - box.left) - width) / 2;
        case 2: return box.right - width;
        default: return box.left;
    }
}

// Breaks the text into the lines that fit `maxWidth`: at CR, LF or CR LF,
// and otherwise after the last blank that fits; a word wider than a line is
// broken between characters (at least one character per line).
std::vector<std::string_view> WrapLines(std::string_view text, long maxWidth, bool utf8 = false) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view para = text.substr(pos, end - pos);
        // Wrap the paragraph.
        if (para.empty()) lines.push_back(para);
        while (!para.empty()) {
            if (Width(para, utf8) <= maxWidth) {
                lines.push_back(para);
                break;
            }
            // The longest prefix that fits.
            std::size_t fit = 0;
            long w = 0;
            while (fit < para.size()) {
                const std::size_t step = CharLength(para, fit, utf8);
                const long cw = Width(para.substr(fit, step), utf8);
                if (w + cw > maxWidth) break;
                w += cw;
                fit += step;
            }
            if (fit == 0) fit = CharLength(para, 0, utf8);
            std::size_t cut = fit;
            const std::size_t blank = para.substr(0, fit + (fit < para.size() ? 1 : 0)).find_last_of(' ');
            if (blank != std::string_view::npos && blank > 0) cut = blank;
            lines.push_back(para.substr(0, cut));
            para.remove_prefix(cut);
            while (!para.empty() && para.front() == ' ') para.remove_prefix(1);
        }
        if (end >= text.size()) break;
        pos = end + 1;
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    return lines;
}

struct LineMetrics {
    short ascent = 0;
    short height = 0;
};
LineMetrics CurrentMetrics() {
    FontInfo info;
    GetFontInfo(&info);
    return {info.ascent, static_cast<short>(info.ascent + info.descent + info.leading)};
}

void DrawOneLine(std::string_view text, const Rect& box, SInt16 alignment, bool utf8 = false) {
    const LineMetrics m = CurrentMetrics();
    MoveTo(Clamp16(AlignedLeft(box, Width(text, utf8), alignment)), Clamp16(long(box.top) + m.ascent));
    DrawBytes(text, utf8);
}

void DrawTruncatedUnits(std::u16string units, const Rect* box, SInt16 alignment, short room = 0) {
    if (!box || units.empty()) return;
    // The text is shortened until it fits `room` pixels less than the box
    // (0: the box itself), and drawn in the box.
    const long right = long(box->right) - room;
    // The measuring box reaches 10 pixels beyond the box's right edge; the
    // measured text is one line, so only its width matters. Characters go
    // whole (never half a surrogate pair).
    auto eraseMiddle = [](std::u16string& u) {
        std::size_t at = u.size() / 2;
        if (at > 0 && at < u.size() && u[at] >= 0xDC00 && u[at] <= 0xDFFF && u[at - 1] >= 0xD800 && u[at - 1] <= 0xDBFF)
            --at;
        const bool pair = at + 1 < u.size() && u[at] >= 0xD800 && u[at] <= 0xDBFF && u[at + 1] >= 0xDC00 &&
                          u[at + 1] <= 0xDFFF;
        u.erase(at, pair ? 2 : 1);
    };
    bool shortened = false;
    while (!units.empty()) {
        const Shown shown = ShownOf(units);
        if (long(box->left) + Width(shown.bytes, shown.utf8) <= right) break;
        eraseMiddle(units);
        shortened = true;
    }
    if (shortened) {
        std::size_t at = units.size() / 2;
        if (at > 0 && at < units.size() && units[at] >= 0xDC00 && units[at] <= 0xDFFF) --at;
        units.insert(at, u"...");
    }
    const Shown shown = ShownOf(units);
    DrawOneLine(shown.bytes, *box, alignment, shown.utf8);
}

// As DrawTruncatedUnits, but the "..." of a shortened text counts: a text
// too wide for the box is shortened for the box less the ellipsis's width,
// so that what is drawn ends inside the box.
void DrawTruncatedUnitsInside(std::u16string units, const Rect* box, SInt16 alignment) {
    if (!box || units.empty()) return;
    const Shown whole = ShownOf(units);
    if (long(box->left) + Width(whole.bytes, whole.utf8) <= box->right) {
        DrawOneLine(whole.bytes, *box, alignment, whole.utf8);
        return;
    }
    DrawTruncatedUnits(std::move(units), box, alignment, Clamp16(Width("...", false)));
}

}  // namespace

void PrvDrawUniStringTruncatedInside(const HFSUniStr255* text, const Rect* box, SInt16 alignment) {
    if (!text) return;
    const std::size_t n = std::min<std::size_t>(text->length, 255);
    DrawTruncatedUnitsInside(std::u16string(text->unicode, text->unicode + n), box, alignment);
}

void PrvDrawUTF8StringTruncatedInside(const Str255& text, const Rect* box, SInt16 alignment) {
    if (text.empty()) return;
    CFStringRef s = CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingUTF8);
    if (!s) s = CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman);
    if (!s) return;
    DrawTruncatedUnitsInside(UnitsOf(s), box, alignment);
    CFRelease(s);
}

void PrvMeasureCFString(CFStringRef string, Rect* box) {
    if (!box) return;
    const Shown text = ShownOf(string);
    if (text.bytes.empty()) {
        box->right = box->left;
        box->bottom = box->top;
        return;
    }
    const LineMetrics m = CurrentMetrics();
    box->right = Clamp16(long(box->left) + Width(text.bytes, text.utf8));
    box->bottom = Clamp16(long(box->top) + m.height);
}

void PrvDrawCFStringBox(CFStringRef string, const Rect* box, SInt16 alignment) {
    if (!box) return;
    const Shown text = ShownOf(string);
    if (text.bytes.empty()) return;
    const long maxWidth = std::max<long>(1, long(box->right) - box->left);
    const LineMetrics m = CurrentMetrics();

    RgnHandle saved = NewRgn();
    RgnHandle clip = NewRgn();
    if (!saved || !clip) {
        if (saved) DisposeRgn(saved);
        if (clip) DisposeRgn(clip);
        return;
    }
    GetClip(saved);
    RectRgn(clip, box);
    SectRgn(clip, saved, clip);
    SetClip(clip);
    long top = box->top;
    for (std::string_view line : WrapLines(text.bytes, maxWidth, text.utf8)) {
        if (top >= box->bottom) break;
        Rect lineBox = *box;
        lineBox.top = Clamp16(top);
        DrawOneLine(line, lineBox, alignment, text.utf8);
        top += std::max<short>(m.height, 1);
    }
    SetClip(saved);
    DisposeRgn(clip);
    DisposeRgn(saved);
}

void PrvDrawCFStringTruncated(CFStringRef string, const Rect* box, SInt16 alignment) {
    DrawTruncatedUnits(UnitsOf(string), box, alignment);
}

void PrvDrawUTF8StringTruncated(const Str255& text, const Rect* box, SInt16 alignment) {
    if (text.empty()) return;
    CFStringRef s = CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingUTF8);
    if (!s) s = CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman);
    if (!s) return;
    PrvDrawCFStringTruncated(s, box, alignment);
    CFRelease(s);
}

void PrvDrawPStringTruncated(const Str255& text, const Rect* box, SInt16 alignment, SInt16 language) {
    // Mac OS text encodings of the program's language codes.
    constexpr CFStringEncoding kMacJapanese = 1, kMacChineseTrad = 2, kMacChineseSimp = 25;
    CFStringEncoding encoding = CFStringGetSystemEncoding();
    if (language == 1) encoding = kMacJapanese;
    else if (language == 2) encoding = kMacChineseSimp;
    else if (language == 3) encoding = kMacChineseTrad;
    CFStringRef s = CFStringCreateWithPascalString(nullptr, text, encoding);
    if (!s) return;
    PrvDrawCFStringTruncated(s, box, alignment);
    CFRelease(s);
}

void PrvDrawUniStringTruncated(const HFSUniStr255* text, const Rect* box, SInt16 alignment) {
    if (!text) return;
    const std::size_t n = std::min<std::size_t>(text->length, 255);
    DrawTruncatedUnits(std::u16string(text->unicode, text->unicode + n), box, alignment);
}
