// Text drawing and measuring in the current port: font, face, size, mode and
// space extra of the port; the pen location is the origin of the baseline and
// moves by the width of what is drawn.
//
// Glyphs are anti-aliased (unless switched off for the thread, when a pixel
// takes the text colour when at least half of it is covered, as on indexed
// maps). On 16- and 32-bit maps the coverage blends the text colour over
// what is there; on indexed maps a pixel takes the text
// colour when at least half of it is covered. srcXor always inverts exactly
// the pixels that are at least half covered, so that drawing the same text
// twice restores the picture. srcCopy paints the character cells (pen
// advance by ascent + descent) in the background colour under the glyphs,
// srcBic draws the glyphs in the background colour and grayishTextOr in the
// colour half way between text and background colour (on 1-bit maps as a
// checkerboard of the text colour). Other modes draw as srcOr.
//
// The classic styles are approximated as follows: bold and italic use the
// bold and oblique cuts of the face, condense the condensed cut (or one pixel
// less per character where the face has none), extend one pixel more per
// character, outline draws a one-pixel ring around each glyph and shadow adds
// a second ring one pixel down and right. Underline is a one-pixel line one
// pixel below the baseline across the drawn width.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/quickdraw/detail/Fonts.h"
#include "platform/quickdraw/detail/PicturesRecorder.h"
#include "platform/quickdraw/detail/Pixels.h"
#include "platform/quickdraw/detail/Regions.h"
#include "platform/text/TextEncoding.h"

using namespace pv::qd::detail;

namespace {

// Whether glyph edges are blended on this thread (pv::qd::SetTextAntialiasing).
thread_local bool t_textAntialiasing = true;

short ClampShort(long v) { return short(std::clamp<long>(v, -32768, 32767)); }

std::shared_ptr<const Strike> PortStrike(const GrafPort& port) {
    return StrikeFor(port.txFont, port.txSize, port.txFace);
}

// Pen offsets of the characters and of their end, in 16.16 fixed point:
// whole-pixel advances, plus the port's space extra for each space.
// A character of the text to draw: its glyph and whether it is a space.
struct TextChar {
    const Glyph* glyph;
    bool space;
};

std::vector<TextChar> CharsOfBytes(const Strike& strike, const UInt8* text, int count) {
    std::vector<TextChar> chars;
    chars.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) chars.push_back(TextChar{&strike.GlyphFor(text[i]), text[i] == ' '});
    return chars;
}

// UTF-8 text; malformed sequences show as U+FFFD.
std::vector<TextChar> CharsOfUtf8(const Strike& strike, std::string_view utf8) {
    const std::u16string units = pv::text::Utf8ToUtf16(utf8);
    std::vector<TextChar> chars;
    chars.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        chars.push_back(TextChar{&strike.GlyphForChar(u), u == ' '});
    }
    return chars;
}

SInt64 AdvanceOf(const TextChar& c, Fixed spaceExtra) {
    SInt64 a = SInt64(c.glyph->advance) << 16;
    if (c.space) a += spaceExtra;
    return a;
}

SInt64 TextAdvance(const std::vector<TextChar>& chars, Fixed spaceExtra) {
    SInt64 total = 0;
    for (const TextChar& c : chars) total += AdvanceOf(c, spaceExtra);
    return total;
}

// Whole pixels of a 16.16 offset, rounded half up.
long RoundFixed(SInt64 v) { return long((v + 0x8000) >> 16); }

// Checked view of the text arguments of DrawText and TextWidth.
bool TextRange(const void* buf, short firstByte, short byteCount, const UInt8** text, int* count) {
    if (!buf || firstByte < 0 || byteCount <= 0) return false;
    *text = static_cast<const UInt8*>(buf) + firstByte;
    *count = byteCount;
    return true;
}

bool Drawable(const GrafPort& port) {
    if (port.pnVis < 0 || !port.portPixMap || !*port.portPixMap) return false;
    const PixMap& pm = **port.portPixMap;
    return UsablePixMap(pm) && Width(pm) > 0 && Height(pm) > 0;
}

UInt8 Blend8(unsigned dst, unsigned src, unsigned cov) { return UInt8((dst * (255 - cov) + src * cov + 127) / 255); }

// A direct pixel moved towards `toward` by the coverage; the alpha byte of a
// 32-bit pixel ends 0 as with all drawing.
UInt32 BlendDirect(int depth, UInt32 dst, UInt32 toward, unsigned cov) {
    if (cov >= 255) return toward;
    if (depth == 32) {
        return (UInt32(Blend8((dst >> 16) & 0xFF, (toward >> 16) & 0xFF, cov)) << 16) |
               (UInt32(Blend8((dst >> 8) & 0xFF, (toward >> 8) & 0xFF, cov)) << 8) |
               UInt32(Blend8(dst & 0xFF, toward & 0xFF, cov));
    }
    return (UInt32(Blend8((dst >> 10) & 31, (toward >> 10) & 31, cov)) << 10) |
           (UInt32(Blend8((dst >> 5) & 31, (toward >> 5) & 31, cov)) << 5) | UInt32(Blend8(dst & 31, toward & 31, cov));
}

struct PlacedGlyph {
    const Glyph* glyph;
    int x;  // left of the bitmap
    int y;  // top of the bitmap
};

RGBColor Average(const RGBColor& a, const RGBColor& b) {
    return RGBColor{static_cast<unsigned short>((unsigned(a.red) + b.red) / 2),
                    static_cast<unsigned short>((unsigned(a.green) + b.green) / 2),
                    static_cast<unsigned short>((unsigned(a.blue) + b.blue) / 2)};
}

// Paints the text into the port's pixel map with the port's text mode.
void Paint(GrafPort& port, const Strike& strike, const std::vector<TextChar>& chars, Point origin, long width) {
    const PixMap& pm = **port.portPixMap;
    const StrikeMetrics& m = strike.Metrics();
    const int baseline = origin.v;
    const short mode = port.txMode;
    const bool copyCell = mode == srcCopy;
    const bool underlined = port.txFace & underline;

    // Where the glyphs go, and the rectangle everything drawn lies in.
    std::vector<PlacedGlyph> placed;
    placed.reserve(chars.size());
    long left = 32767, top = 32767, right = -32768, bottom = -32768;
    auto include = [&](long l, long t, long r, long b) {
        if (l >= r || t >= b) return;
        left = std::min(left, l); top = std::min(top, t);
        right = std::max(right, r); bottom = std::max(bottom, b);
    };
    SInt64 pen = 0;
    for (const TextChar& c : chars) {
        const Glyph& g = *c.glyph;
        const long x = origin.h + RoundFixed(pen) + g.left, y = long(baseline) - g.top;
        pen += AdvanceOf(c, port.spExtra);
        if (g.width <= 0 || g.rows <= 0) continue;
        placed.push_back(PlacedGlyph{&g, int(std::clamp<long>(x, -70000, 70000)), int(std::clamp<long>(y, -70000, 70000))});
        include(x, y, x + g.width, y + g.rows);
    }
    const long cellLeft = origin.h, cellRight = origin.h + width;
    const long cellTop = long(baseline) - m.ascent, cellBottom = long(baseline) + m.descent;
    if (copyCell) include(cellLeft, cellTop, cellRight, cellBottom);
    if (underlined) include(cellLeft, baseline + 1, cellRight, baseline + 2);

    // Cut to the pixel map and to what the port may draw to.
    left = std::max<long>(left, pm.bounds.left); right = std::min<long>(right, pm.bounds.right);
    top = std::max<long>(top, pm.bounds.top); bottom = std::min<long>(bottom, pm.bounds.bottom);
    if (left >= right || top >= bottom) return;
    RgnHandle clip = EffectiveClip(port);
    if (!clip) return;
    if (const Rect& cb = (*clip)->rgnBBox; cb.left < cb.right && cb.top < cb.bottom)
        NoteChanged(pm, std::max<long>(left, cb.left), std::max<long>(top, cb.top), std::min<long>(right, cb.right),
                    std::min<long>(bottom, cb.bottom));

    const int depth = pm.pixelSize;
    const bool direct = depth >= 16;
    RGBColor fg = port.rgbFgColor;
    const RGBColor bg = port.rgbBkColor;
    if (mode == grayishTextOr) fg = Average(fg, bg);
    InverseTable table;
    if (!direct) table = InverseTable(pm.pmTable, depth);
    auto pixelOf = [&](const RGBColor& c) { return direct ? ColorToPixel(pm, c) : table.Index(c); };
    // Dimmed text on a 1-bit map is a checkerboard of the text colour.
    const bool dither = mode == grayishTextOr && depth == 1;
    const UInt32 fgPixel = pixelOf(dither ? port.rgbFgColor : fg), bgPixel = pixelOf(bg);
    const UInt32 invertMask = PixelMask(pm);

    const int w = int(right - left);
    std::vector<UInt8> row(std::size_t(w), 0);
    for (int y = int(top); y < int(bottom); ++y) {
        std::fill(row.begin(), row.end(), 0);
        bool any = false;
        for (const PlacedGlyph& p : placed) {
            if (y < p.y || y >= p.y + p.glyph->rows) continue;
            const UInt8* src = p.glyph->coverage.data() + std::size_t(y - p.y) * p.glyph->width;
            const int x0 = std::max<int>(p.x, int(left)), x1 = std::min<int>(p.x + p.glyph->width, int(right));
            for (int x = x0; x < x1; ++x) {
                UInt8& c = row[std::size_t(x - left)];
                c = std::max(c, src[x - p.x]);
                any = true;
            }
        }
        if (underlined && y == baseline + 1) {
            const int x0 = int(std::max(cellLeft, left)), x1 = int(std::min(cellRight, right));
            for (int x = x0; x < x1; ++x) row[std::size_t(x - left)] = 255;
            any = any || x0 < x1;
        }
        const bool rowInCell = copyCell && y >= cellTop && y < cellBottom;
        if (!any && !rowInCell) continue;

        ForEachSpan(**clip, Rect{short(y), short(left), short(y + 1), short(right)}, [&](int, int x0, int x1) {
            for (int x = x0; x < x1; ++x) {
                unsigned cov = row[std::size_t(x - left)];
                if (!t_textAntialiasing) cov = cov >= 128 ? 255 : 0;
                const bool inCell = rowInCell && x >= cellLeft && x < cellRight;
                if (cov == 0 && !inCell) continue;
                if (mode == srcXor) {
                    if (cov >= 128) WritePixel(pm, x, y, ReadPixel(pm, x, y) ^ invertMask);
                    continue;
                }
                const UInt32 ink = mode == srcBic ? bgPixel : fgPixel;
                if (direct) {
                    const UInt32 under = inCell ? bgPixel : ReadPixel(pm, x, y);
                    WritePixel(pm, x, y, BlendDirect(depth, under, ink, cov));
                } else if (cov >= 128 && !(dither && ((x + y) & 1))) {
                    WritePixel(pm, x, y, ink);
                } else if (inCell) {
                    WritePixel(pm, x, y, bgPixel);
                }
            }
        });
    }
    DisposeRgn(clip);
}

void DrawChars(GrafPort& port, const Strike& strike, const std::vector<TextChar>& chars) {
    if (chars.empty()) return;
    const long width = RoundFixed(TextAdvance(chars, port.spExtra));
    const Point origin = port.pnLoc;
    if (Drawable(port)) Paint(port, strike, chars, origin, width);
    port.pnLoc.h = ClampShort(long(origin.h) + width);
}

void StandardDraw(const UInt8* text, int count) {
    GrafPort* port = CurrentPort();
    if (!port || count <= 0) return;
    const auto strike = PortStrike(*port);
    if (!strike) return;
    pv::qd::detail::RecordText(port, text, count, false);
    DrawChars(*port, *strike, CharsOfBytes(*strike, text, count));
}

// Text goes through the port's text bottleneck when it has one.
void Draw(const UInt8* text, int count) {
    GrafPort* port = CurrentPort();
    if (!port || count <= 0) return;
    if (port->grafProcs && port->grafProcs->textProc) {
        port->grafProcs->textProc(short(std::min(count, 32767)), text, Point{1, 1}, Point{1, 1});
        return;
    }
    StandardDraw(text, count);
}

short Measure(const UInt8* text, int count) {
    GrafPort* port = CurrentPort();
    if (!port || count <= 0) return 0;
    const auto strike = PortStrike(*port);
    if (!strike) return 0;
    SInt64 total = 0;
    for (int i = 0; i < count; ++i) total += AdvanceOf(TextChar{&strike->GlyphFor(text[i]), text[i] == ' '}, port->spExtra);
    return ClampShort(RoundFixed(total));
}

}  // namespace

void TextFont(short font) {
    if (GrafPort* p = CurrentPort()) p->txFont = font;
}
void TextFace(Style face) {
    if (GrafPort* p = CurrentPort()) p->txFace = face;
}
void TextMode(short mode) {
    if (GrafPort* p = CurrentPort()) p->txMode = mode;
}
void TextSize(short size) {
    if (GrafPort* p = CurrentPort()) p->txSize = size;
}
void SpaceExtra(Fixed extra) {
    if (GrafPort* p = CurrentPort()) p->spExtra = extra;
}

void StdText(short byteCount, const void* textBuf, Point, Point) {
    if (textBuf) StandardDraw(static_cast<const UInt8*>(textBuf), byteCount);
}

void SetPortGrafProcs(CGrafPtr port, CQDProcs* procs) {
    if (port) port->grafProcs = procs;
}

CQDProcs* GetPortGrafProcs(CGrafPtr port) { return port ? port->grafProcs : nullptr; }

void SetStdCProcs(CQDProcs* procs) {
    if (procs) *procs = CQDProcs{};
}

short TruncString(short width, Str255& text, short truncWhere) {
    if (StringWidth(text) <= width) return notTruncated;
    const char kEllipsis = char(0xC9);  // Mac OS Roman
    const std::string original(text.view());
    if (CharWidth(kEllipsis) > width) {
        text.clear();
        return truncErr;
    }
    // Keeps as many characters as fit: from the start (end truncation) or
    // from both ends, the front one first (middle truncation).
    for (std::size_t keep = original.size(); keep-- > 0;) {
        std::string candidate;
        if (truncWhere == truncMiddle) {
            const std::size_t front = (keep + 1) / 2;
            const std::size_t back = keep - front;
            candidate = original.substr(0, front) + kEllipsis + original.substr(original.size() - back);
        } else {
            candidate = original.substr(0, keep) + kEllipsis;
        }
        const Str255 s(candidate);
        if (StringWidth(s) <= width) {
            text = s;
            return truncated;
        }
    }
    return truncErr;
}

void DrawChar(char ch) {
    const UInt8 byte = UInt8(ch);
    Draw(&byte, 1);
}

void DrawString(ConstStr255Param s) {
    if (s) Draw(s + 1, s[0]);
}

void DrawText(const void* textBuf, short firstByte, short byteCount) {
    const UInt8* text = nullptr;
    int count = 0;
    if (TextRange(textBuf, firstByte, byteCount, &text, &count)) Draw(text, count);
}

short CharWidth(char ch) {
    const UInt8 byte = UInt8(ch);
    return Measure(&byte, 1);
}

short StringWidth(ConstStr255Param s) { return s ? Measure(s + 1, s[0]) : 0; }

namespace pv::qd {
void DrawUtf8Text(std::string_view utf8) {
    GrafPort* port = CurrentPort();
    if (!port || utf8.empty()) return;
    if (port->grafProcs && port->grafProcs->utf8TextProc) {
        port->grafProcs->utf8TextProc(utf8.data(), long(utf8.size()));
        return;
    }
    StdUtf8Text(utf8.data(), long(utf8.size()));
}
}  // namespace pv::qd

void StdUtf8Text(const char* text, long byteCount) {
    GrafPort* port = CurrentPort();
    if (!port || !text || byteCount <= 0) return;
    const std::string_view utf8(text, std::size_t(byteCount));
    const auto strike = PortStrike(*port);
    if (!strike) return;
    pv::qd::detail::RecordText(port, reinterpret_cast<const UInt8*>(text), int(std::min<long>(byteCount, 0x7FFFFFFF)),
                               true);
    DrawChars(*port, *strike, CharsOfUtf8(*strike, utf8));
}

namespace pv::qd {
short Utf8TextWidth(std::string_view utf8) {
    GrafPort* port = CurrentPort();
    if (!port || utf8.empty()) return 0;
    const auto strike = PortStrike(*port);
    if (!strike) return 0;
    return ClampShort(RoundFixed(TextAdvance(CharsOfUtf8(*strike, utf8), port->spExtra)));
}

bool SetTextAntialiasing(bool on) {
    const bool before = t_textAntialiasing;
    t_textAntialiasing = on;
    return before;
}

short TruncUtf8Text(short width, std::string& utf8, short truncWhere) {
    if (Utf8TextWidth(utf8) <= width) return notTruncated;
    const std::string kEllipsis = "\xE2\x80\xA6";  // U+2026
    if (Utf8TextWidth(kEllipsis) > width) {
        utf8.clear();
        return truncErr;
    }
    // Where each character starts: the text is cut between characters only.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) starts.push_back(i);
    const std::size_t count = starts.size();
    auto kept = [&](std::size_t keep) {
        auto head = [&](std::size_t n) { return utf8.substr(0, n < count ? starts[n] : utf8.size()); };
        if (truncWhere != truncMiddle) return head(keep) + kEllipsis;
        const std::size_t front = (keep + 1) / 2;
        const std::size_t back = keep - front;
        return head(front) + kEllipsis + utf8.substr(back == 0 ? utf8.size() : starts[count - back]);
    };
    // The most characters that fit (the width grows with each one kept).
    std::size_t lo = 0, hi = count - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (Utf8TextWidth(kept(mid)) <= width) lo = mid;
        else hi = mid - 1;
    }
    utf8 = kept(lo);
    return truncated;
}
}  // namespace pv::qd

short TextWidth(const void* textBuf, short firstByte, short byteCount) {
    const UInt8* text = nullptr;
    int count = 0;
    return TextRange(textBuf, firstByte, byteCount, &text, &count) ? Measure(text, count) : 0;
}

void GetFontInfo(FontInfo* info) {
    if (!info) return;
    *info = FontInfo{};
    GrafPort* port = CurrentPort();
    if (!port) return;
    if (const auto strike = PortStrike(*port)) {
        const StrikeMetrics& m = strike->Metrics();
        *info = FontInfo{m.ascent, m.descent, m.widMax, m.leading};
    }
}
