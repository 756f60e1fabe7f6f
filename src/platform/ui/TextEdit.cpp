// TextEdit: single-style edit records. The text lives in the record's hText
// handle (exactly teLength bytes); the line starts are recomputed after every
// change. Drawing repaints the affected part of viewRect from scratch (erase,
// selection background in the highlight colour, text, caret), so that the
// picture never depends on what was drawn before.
#include "platform/ui/TextEdit.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Scrap.h"
#include "platform/ui/Screen.h"

namespace {

// Implements editable text in one font per record: layout, drawing, selection, keys, mouse and
// scrap. Changes to the text go through Replace, which rewrites hText and calls Layout; the caller
// then sets the selection and, if the change is to be seen, restarts the caret, scrolls to it and
// repaints. Layout's lineStarts and lineHeight let LineOf, PointOf and OffsetAt turn offsets into
// points and back, so they must match the text first. Measuring uses the current port, so a
// PortState must be alive around it. Copy and paste pass through one private string exchanged with
// the current scrap.
constexpr long kMaxTextLength = 32767;
constexpr unsigned char kCR = 13;

// TextEdit's private scrap.
std::string& PrivateScrap() {
    static std::string s;
    return s;
}

bool TextEditValid(TEHandle hTE) { return hTE && *hTE; }

// Coordinates are computed as long and pinned here, so that a line far down a long text ends up at
// the edge of the short range instead of wrapping round to the other side.
short Clamp16(long v) { return short(std::clamp<long>(v, -32768, 32767)); }

// The current port switched to the record's port with the record's text
// settings for as long as the object lives.
class PortState {
public:
    explicit PortState(const TERec& te) {
        GetPort(&saved_);
        // A record without a port of its own uses the current one. With neither, nothing is
        // changed and port() is nil, which Paint checks.
        port_ = te.inPort ? te.inPort : saved_;
        if (!port_) return;
        SetPort(port_);
        font_ = port_->txFont;
        size_ = port_->txSize;
        face_ = port_->txFace;
        mode_ = port_->txMode;
        TextFont(te.txFont);
        TextSize(te.txSize);
        TextFace(te.txFace);
        TextMode(srcOr);
    }
    ~PortState() {
        // The text settings go back while the record's port is still current, because these calls
        // act on the current port; only then is the caller's port made current again.
        if (port_) {
            TextFont(font_);
            TextSize(size_);
            TextFace(face_);
            TextMode(mode_);
        }
        SetPort(saved_);
    }
    PortState(const PortState&) = delete;
    PortState& operator=(const PortState&) = delete;
    GrafPtr port() const { return port_; }

private:
    GrafPtr saved_ = nullptr;
    GrafPtr port_ = nullptr;
    short font_ = 0, size_ = 0, mode_ = srcOr;
    Style face_ = normal;
};

// Widths of the 256 byte values in the current port's font. A record is
// laid out again at every change, mostly in the font of the last one, so
// the last table is kept with the settings it was measured in.
using WidthTable = std::array<short, 256>;
WidthTable Widths() {
    struct Measured {
        bool valid = false;
        short font = 0, size = 0;
        Style face = normal;
        Fixed spaceExtra = 0;
        WidthTable widths{};
    };
    // One table per thread. It is valid only for the font, size, face and extra space width stored
    // with it, and a difference in any of them measures all 256 values again.
    thread_local Measured last;
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port) {
        // Without a port there are no settings to compare, so this table is measured afresh and
        // not kept.
        WidthTable none{};
        for (int c = 0; c < 256; ++c) none[size_t(c)] = CharWidth(char(c));
        return none;
    }
    if (!last.valid || last.font != port->txFont || last.size != port->txSize || last.face != port->txFace ||
        last.spaceExtra != port->spExtra) {
        for (int c = 0; c < 256; ++c) last.widths[size_t(c)] = CharWidth(char(c));
        last.valid = true;
        last.font = port->txFont;
        last.size = port->txSize;
        last.face = port->txFace;
        last.spaceExtra = port->spExtra;
    }
    return last.widths;
}

const unsigned char* Bytes(const TERec& te) {
    return te.hText && *te.hText ? reinterpret_cast<const unsigned char*>(*te.hText) : nullptr;
}

// The width of the character at offset i: the one drawn in place of its
// byte, or the byte's own.
long CharWidthAt(const TERec& te, const WidthTable& w, const unsigned char* t, long i) {
    // An empty drawnInstead means that all bytes are drawn as they are. Where an entry is not
    // empty, drawnWidths has the width at the same index, so the two vectors must be filled and
    // cleared together.
    if (std::size_t(i) < te.drawnInstead.size() && !te.drawnInstead[std::size_t(i)].empty())
        return te.drawnWidths[std::size_t(i)];
    return w[t[i]];
}

// The characters drawn in place of bytes, for the current text, measured in
// the current port's font.
void MeasureDrawnInstead(TERec& te, const unsigned char* t, long n) {
    te.drawnInstead.clear();
    te.drawnWidths.clear();
    if (te.givenUtf8.empty() || !t || n <= 0) return;
    const std::string_view bytes(reinterpret_cast<const char*>(t), std::size_t(n));
    std::vector<std::string> kept = pv::text::Utf8KeptCharacters(te.givenUtf8, bytes);
    // The result is used only with exactly one entry per byte of the text, since the entries are
    // looked up by byte offset from here on.
    if (kept.size() != bytes.size()) return;
    bool any = false;
    te.drawnWidths.assign(kept.size(), 0);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // A cleared entry means that the byte draws itself. This holds for CR, which only ends a
        // line, and for characters that the byte's Mac Roman value already shows.
        if (t[i] == kCR || kept[i] == pv::text::MacRomanToUtf8(bytes.substr(i, 1))) {
            kept[i].clear();
            continue;
        }
        te.drawnWidths[i] = pv::qd::Utf8TextWidth(kept[i]);
        any = true;
    }
    // If no byte needs a replacement both vectors stay empty, which lets Paint draw each line with
    // a single DrawText.
    if (any) te.drawnInstead = std::move(kept);
    else te.drawnWidths.clear();
}

// Decides where double-clicked words end. Letters, digits and the underscore belong to a word, so
// "file_2" is one word while "a-b" is two; bytes from 0x80 up count as well, except the seven
// listed.
bool IsWordChar(unsigned char c) {
    if (c >= 0x80) return c != 0xCA && c != 0xC7 && c != 0xC8 && c != 0xD2 && c != 0xD3 && c != 0xD4 && c != 0xD5;
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Recomputes lineStarts and nLines, and the font metrics of the record.
void Layout(TERec& te) {
    PortState ps(te);
    FontInfo fi;
    GetFontInfo(&fi);
    te.fontAscent = fi.ascent;
    // At least 1, because OffsetAt divides by the line height.
    te.lineHeight = short(std::max(1, fi.ascent + fi.descent + fi.leading));
    const WidthTable w = Widths();
    const unsigned char* t = Bytes(te);
    const long n = t ? te.teLength : 0;
    // Has to come before the loop, which asks CharWidthAt for the width of each character.
    MeasureDrawnInstead(te, t, n);
    // A destRect of no or negative width counts as 1 pixel wide, which puts about one character on
    // each line.
    const long width = std::max<long>(1, te.destRect.right - te.destRect.left);
    // With a negative crOnly, lines end only at a CR.
    const bool wrap = te.crOnly >= 0;
    te.lineStarts.clear();
    te.lineStarts.push_back(0);
    long start = 0;
    while (start < n) {
        // Positions are offsets into the text: lastBreak is the place just after the last space or
        // tab on this line, end the start of the next line; -1 means none found yet.
        long x = 0, i = start, lastBreak = -1, end = -1;
        for (; i < n; ++i) {
            const unsigned char c = t[i];
            if (c == kCR) {
                // The CR belongs to the line that it ends; LineEndNoCR takes it off again where it
                // must not count.
                end = i + 1;
                break;
            }
            if (c == ' ' || c == '\t') {
                lastBreak = i + 1;  // spaces hang past the right edge
                x += CharWidthAt(te, w, t, i);
                continue;
            }
            x += CharWidthAt(te, w, t, i);
            // The test i > start gives each line at least one character, even one wider than
            // destRect, so the outer loop always moves on.
            if (wrap && x > width && i > start) {
                // Breaks after the last space, or inside the word if the line has none. With
                // characters 10 wide and a width of 50, "abc defgh" overflows at the e (x is 60),
                // lastBreak is 4, and lineStarts becomes 0, 4, 9.
                end = lastBreak > start ? lastBreak : i;
                // Take the spaces that follow the break onto this line too.
                while (end < n && t[end] == ' ') ++end;
                break;
            }
        }
        if (end < 0) end = n;
        te.lineStarts.push_back(short(end));
        start = end;
    }
    // Text ending in CR has an empty last line where the caret can go.
    if (n == 0 || t[n - 1] == kCR) {
        if (n != 0) te.lineStarts.push_back(short(n));
        else te.lineStarts.push_back(0);
    }
    // The last entry is the end of the text and not a line, so lineStarts[i + 1] exists for each
    // line i.
    te.nLines = short(te.lineStarts.size() - 1);
}

// Finds the last line that starts at or before the offset. An offset at a wrap therefore belongs
// to the lower line, and the offset behind a final CR to the empty last line.
short LineOf(const TERec& te, long offset) {
    short line = 0;
    for (short i = 0; i < te.nLines; ++i)
        if (te.lineStarts[size_t(i)] <= offset) line = i;
    return line;
}

// The end of line i without its CR.
long LineEndNoCR(const TERec& te, short i) {
    const unsigned char* t = Bytes(te);
    long e = te.lineStarts[size_t(i) + 1];
    // The first test protects the empty last line: with line starts 0, 3, 3 it begins and ends at
    // 3, and the CR before it belongs to the line above.
    if (e > te.lineStarts[size_t(i)] && t && t[e - 1] == kCR) --e;
    return e;
}

// Sums the widths from one offset up to but not including the other; 0 without text. The table
// must have been measured in the record's font.
long WidthOf(const TERec& te, const WidthTable& w, long from, long to) {
    const unsigned char* t = Bytes(te);
    long x = 0;
    for (long i = from; t && i < to; ++i) x += CharWidthAt(te, w, t, i);
    return x;
}

// Left edge of line i after justification.
long LineLeft(const TERec& te, const WidthTable& w, short i) {
    const unsigned char* t = Bytes(te);
    // Trailing spaces are left out of the width, so a wrapped line is centred or set flush right
    // by its visible text.
    long e = LineEndNoCR(te, i);
    while (e > te.lineStarts[size_t(i)] && t && t[e - 1] == ' ') --e;
    const long lw = WidthOf(te, w, te.lineStarts[size_t(i)], e);
    const long room = (te.destRect.right - te.destRect.left) - lw;
    switch (te.just) {
    // With a destRect 100 wide and text of 60, room is 40: centred text starts 20 in, flush right
    // text 40 in. Text wider than destRect starts at its left edge instead of to the left of it.
    case teCenter: return te.destRect.left + std::max<long>(0, room / 2);
    case teFlushRight: return te.destRect.left + std::max<long>(0, room);
    default: return te.destRect.left;
    }
}

// The top of line i. With i equal to nLines it is the bottom of the text, as TEPinScroll uses it.
long LineTop(const TERec& te, short i) { return long(te.destRect.top) + long(i) * te.lineHeight; }

// The top left corner of the character at the offset, in the port's local coordinates. Scrolling
// is included, because it moves destRect itself.
Point PointOf(const TERec& te, const WidthTable& w, long offset) {
    const short line = LineOf(te, offset);
    const long x = LineLeft(te, w, line) + WidthOf(te, w, te.lineStarts[size_t(line)], offset);
    return Point{Clamp16(LineTop(te, line)), Clamp16(x)};
}

long OffsetAt(const TERec& te, const WidthTable& w, Point pt) {
    long line = te.lineHeight > 0 ? (long(pt.v) - te.destRect.top) / te.lineHeight : 0;
    // Points above the text count as the first line and points below it as the last, so dragging
    // outside the text still gives a valid offset.
    if (pt.v < te.destRect.top) line = 0;
    line = std::clamp<long>(line, 0, te.nLines - 1);
    const short li = short(line);
    const unsigned char* t = Bytes(te);
    const long start = te.lineStarts[size_t(li)];
    const long end = LineEndNoCR(te, li);
    long x = LineLeft(te, w, li);
    for (long i = start; t && i < end; ++i) {
        const long cw = CharWidthAt(te, w, t, i);
        // The nearer edge of the character wins. For one at x = 10 that is 7 wide the limit is 10
        // + 4: h = 13 gives the offset before it, h = 14 the one after it.
        if (pt.h < x + (cw + 1) / 2) return i;
        x += cw;
    }
    // Past the end of a wrapped line, the caret stays before the break's
    // last (hanging) space, so it remains on this line.
    if (li + 1 < te.nLines && end == te.lineStarts[size_t(li) + 1] && end > start && t[end - 1] == ' ')
        return end - 1;
    return end;
}

Rect CaretRect(const TERec& te, const WidthTable& w) {
    const Point p = PointOf(te, w, te.selStart);
    // One pixel wide, directly left of the character behind the insertion point, and as high as
    // the line.
    return Rect{p.v, short(p.h - 1), Clamp16(long(p.v) + te.lineHeight), p.h};
}

RGBColor SelectionColor(GrafPtr port) {
    // A strong highlight colour would hide black text: use a light tint of it.
    return pv::qd::SelectionFill(port ? port->hiliteColor : RGBColor{0, 0, 0xFFFF});
}

// Repaints the part of viewRect inside `area` (local): background, selection,
// text, caret.
void Paint(TERec& te, const Rect& area) {
    PortState ps(te);
    GrafPtr port = ps.port();
    if (!port) return;
    Rect r;
    // When area and viewRect do not meet, the method returns before drawing, and selRect and
    // selPoint keep their values.
    if (!SectRect(&te.viewRect, &area, &r)) return;
    RgnHandle savedClip = NewRgn();
    RgnHandle clip = NewRgn();
    if (!savedClip || !clip) {
        if (savedClip) DisposeRgn(savedClip);
        if (clip) DisposeRgn(clip);
        return;
    }
    GetClip(savedClip);
    RectRgn(clip, &r);
    // Cut with the caller's clip as well, so that a repaint never draws where the caller had shut
    // drawing out.
    SectRgn(clip, savedClip, clip);
    SetClip(clip);
    EraseRect(&r);

    const WidthTable w = Widths();
    const unsigned char* t = Bytes(te);
    // An inactive record keeps its selection but does not show it.
    const bool showSel = te.active && te.selStart != te.selEnd;
    const RGBColor selColor = SelectionColor(port);
    // The port's own colour is kept, because the selection is painted in another one and the text
    // and caret come after it.
    RGBColor fore;
    GetForeColor(&fore);
    for (short i = 0; i < te.nLines; ++i) {
        const long top = LineTop(te, i);
        // Lines run downwards, so the first one below the area ends the loop; those wholly above
        // it are skipped.
        if (top >= r.bottom) break;
        if (top + te.lineHeight <= r.top) continue;
        const long start = te.lineStarts[size_t(i)];
        const long end = LineEndNoCR(te, i);
        const long left = LineLeft(te, w, i);
        if (showSel) {
            const long s = std::max<long>(start, te.selStart);
            // Here the line's end includes its CR. For "abc" and a CR with 1 to 4 selected, s is 1
            // and e is 4; the measured part stops at 3, and the selected line end then stretches
            // the highlight to destRect's right edge.
            long e = std::min<long>(te.lineStarts[size_t(i) + 1], te.selEnd);
            if (s < e || (te.selStart <= start && te.selEnd > end && end < te.lineStarts[size_t(i) + 1])) {
                long x0 = left + WidthOf(te, w, start, s);
                long x1 = left + WidthOf(te, w, start, std::min(e, end));
                // A selected line end (CR or the wrap) highlights to the right edge.
                if (te.selEnd > end && te.selStart <= end) x1 = std::max<long>(x1, te.destRect.right);
                const Rect hr{Clamp16(top), Clamp16(x0), Clamp16(top + te.lineHeight), Clamp16(x1)};
                RGBForeColor(&selColor);
                PaintRect(&hr);
                RGBForeColor(&fore);
            }
        }
        if (t && end > start) {
            // Text is placed by its baseline, so the ascent is added to the line's top.
            const short baseline = Clamp16(top + te.fontAscent);
            if (te.drawnInstead.empty()) {
                MoveTo(Clamp16(left), baseline);
                DrawText(t, short(start), short(end - start));
            } else {
                // Runs of bytes drawn as they are, and each character drawn
                // in place of its byte, at the places the widths give.
                long x = left, runStart = start, runLeft = left;
                // Runs one step past the last character, so that the final run of plain bytes is
                // drawn too.
                for (long k = start; k <= end; ++k) {
                    const bool instead = k < end && !te.drawnInstead[std::size_t(k)].empty();
                    if (k == end || instead) {
                        if (k > runStart) {
                            MoveTo(Clamp16(runLeft), baseline);
                            DrawText(t, short(runStart), short(k - runStart));
                        }
                        if (k == end) break;
                        MoveTo(Clamp16(x), baseline);
                        pv::qd::DrawUtf8Text(te.drawnInstead[std::size_t(k)]);
                        // The next plain run starts behind the replaced character, at the left
                        // edge that its measured width gives.
                        runStart = k + 1;
                        runLeft = x + CharWidthAt(te, w, t, k);
                    }
                    x += CharWidthAt(te, w, t, k);
                }
            }
        }
    }
    // The caret is drawn only for an insertion point; a range shows its highlight instead.
    if (te.active && te.selStart == te.selEnd && te.caretState) {
        const Rect cr = CaretRect(te, w);
        PaintRect(&cr);
    }
    // Brought up to date at each paint, whether or not the caret shows, so both fields follow the
    // start of the selection.
    te.selRect = CaretRect(te, w);
    te.selPoint = Point{te.selRect.top, te.selRect.right};

    SetClip(savedClip);
    DisposeRgn(clip);
    DisposeRgn(savedClip);
    // Only the repainted part is reported, so the compositor need not copy the whole port.
    if (RgnHandle flushed = NewRgn()) {
        RectRgn(flushed, &r);
        QDFlushPortBuffer(port, flushed);
        DisposeRgn(flushed);
    }
}

void Repaint(TERec& te) { Paint(te, te.viewRect); }

void RestartCaret(TERec& te) {
    // The caret shows at once and a full blink interval starts now, so it stays visible while the
    // user types.
    te.caretState = te.active ? 1 : 0;
    te.caretTime = long(TickCount());
}

// Replaces [from, to) by `bytes`; keeps teLength and the handle in step.
// Returns the number of bytes inserted (less than asked at the length limit).
long Replace(TERec& te, long from, long to, const unsigned char* bytes, long count) {
    // The new text is built in a copy first, so bytes may even point into the record's own handle,
    // which is resized only afterwards.
    std::string text;
    if (const unsigned char* t = Bytes(te)) text.assign(reinterpret_cast<const char*>(t), size_t(te.teLength));
    from = std::clamp<long>(from, 0, long(text.size()));
    to = std::clamp<long>(to, from, long(text.size()));
    // Room counts the replaced bytes as free: in a full text of 32767 bytes, replacing 10 leaves
    // room for 10. The limit keeps teLength and the line starts within a short.
    const long room = kMaxTextLength - (long(text.size()) - (to - from));
    count = std::clamp<long>(count, 0, room);
    text.replace(size_t(from), size_t(to - from), reinterpret_cast<const char*>(bytes ? bytes : (const unsigned char*)""),
                 size_t(bytes ? count : 0));
    if (!bytes) count = 0;
    if (!te.hText) te.hText = NewHandle(0);
    if (!te.hText) return 0;
    SetHandleSize(te.hText, Size(text.size()));
    // If the handle cannot be resized, teLength and lineStarts are left as they were and still
    // describe the old text.
    if (MemError() != noErr) return 0;
    if (!text.empty()) std::memcpy(*te.hText, text.data(), text.size());
    te.teLength = short(text.size());
    // Offsets and line starts must agree before the caller places the selection or scrolls.
    Layout(te);
    return count;
}

// Moves destRect just far enough to bring the caret's line and position into viewRect. It draws
// nothing, so the caller has to repaint.
void ScrollToCaret(TERec& te, bool selectionStart = false) {
    if (!te.autoScroll) return;
    PortState ps(te);
    const WidthTable w = Widths();
    const Point p = PointOf(te, w, selectionStart ? te.selStart : te.selEnd);
    short dv = 0, dh = 0;
    if (p.v < te.viewRect.top) dv = short(te.viewRect.top - p.v);
    else if (long(p.v) + te.lineHeight > te.viewRect.bottom) dv = Clamp16(long(te.viewRect.bottom) - p.v - te.lineHeight);
    if (p.h < te.viewRect.left) dh = short(te.viewRect.left - p.h);
    else if (p.h > te.viewRect.right) dh = short(te.viewRect.right - p.h);
    if (dh || dv) {
        OffsetRect(&te.destRect, dh, dv);
    }
}

// Takes the ends in either order and pins them to the text, so that selStart <= selEnd <= teLength
// holds for the rest of the code.
void SelectRange(TERec& te, long a, long b) {
    if (a > b) std::swap(a, b);
    te.selStart = short(std::clamp<long>(a, 0, te.teLength));
    te.selEnd = short(std::clamp<long>(b, 0, te.teLength));
}

// The word (run of word characters) or single other character at offset.
void WordAt(const TERec& te, long offset, long* ws, long* we) {
    const unsigned char* t = Bytes(te);
    const long n = te.teLength;
    if (!t || n == 0) {
        *ws = *we = 0;
        return;
    }
    long at = std::clamp<long>(offset, 0, n);
    // At the end of the text or just behind a word, the character before counts. In "ab cd" a
    // click on the right half of the b gives offset 2, the space, and still finds the word from 0
    // to 2.
    if (at == n || (!IsWordChar(t[at]) && at > 0 && IsWordChar(t[at - 1]))) at = std::max<long>(0, at - 1);
    // A space or a punctuation mark is taken alone. A CR gives an empty range, so a double click
    // at a line's end selects nothing.
    if (!IsWordChar(t[at])) {
        *ws = at;
        *we = t[at] == kCR ? at : at + 1;
        return;
    }
    long s = at, e = at;
    while (s > 0 && IsWordChar(t[s - 1])) --s;
    while (e < n && IsWordChar(t[e])) ++e;
    *ws = s;
    *we = e;
}

}  // namespace

// ---- Creation and disposal

void TEInit() {}

TEHandle TENew(const Rect* destRect, const Rect* viewRect) {
    if (!destRect || !viewRect) return nullptr;
    // The record and the pointer to it are allocated with new, and only hText is a Memory Manager
    // handle; TEDispose has to free each in its own way.
    auto* rec = new (std::nothrow) TERec;
    auto* h = rec ? new (std::nothrow) TEPtr(rec) : nullptr;
    if (!h) {
        delete rec;
        return nullptr;
    }
    rec->hText = NewHandle(0);
    if (!rec->hText) {
        delete h;
        delete rec;
        return nullptr;
    }
    rec->destRect = *destRect;
    rec->viewRect = *viewRect;
    GrafPtr port = nullptr;
    GetPort(&port);
    // The port current at this moment becomes the record's port, and its text settings are copied,
    // so the right port must be set before the call.
    rec->inPort = port;
    if (port) {
        rec->txFont = port->txFont;
        rec->txSize = port->txSize;
        rec->txFace = port->txFace;
        rec->txMode = port->txMode;
    }
    // Even an empty record is laid out, which gives it one line and a line height for the caret.
    Layout(*rec);
    return h;
}

// The record is only marked as styled; it is laid out and drawn in its single font like any other.
TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect) {
    TEHandle h = TENew(destRect, viewRect);
    if (h) (**h).styled = true;
    return h;
}

void TEDispose(TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    // The text goes first, since its handle is found through the record.
    if ((**hTE).hText) DisposeHandle((**hTE).hText);
    delete *hTE;
    delete hTE;
}

// ---- Text

void TESetText(const void* text, long length, TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    TERec& te = **hTE;
    // Nil text empties the record, and text beyond 32767 bytes is cut. Nothing is drawn here: the
    // caller shows the new text with TEUpdate or another call that paints.
    Replace(te, 0, te.teLength, static_cast<const unsigned char*>(text), text ? std::max<long>(0, length) : 0);
    te.selStart = te.selEnd = te.teLength;
    te.anchor = -1;
}

// Gives out the record's own handle and not a copy. The next change resizes it, and TEDispose
// disposes it, so the caller must not.
Handle TEGetText(TEHandle hTE) { return TextEditValid(hTE) ? (**hTE).hText : nullptr; }

void TEInsert(const void* text, long length, TEHandle hTE) {
    if (!TextEditValid(hTE) || !text || length <= 0) return;
    TERec& te = **hTE;
    // Inserts before the selection and keeps the same characters selected: with 3 to 5 selected, 4
    // new bytes move the selection to 7 to 9. An insertion point ends up behind the new text.
    const long added = Replace(te, te.selStart, te.selStart, static_cast<const unsigned char*>(text), length);
    te.selStart = short(te.selStart + added);
    te.selEnd = short(te.selEnd + added);
    RestartCaret(te);
    ScrollToCaret(te);
    Repaint(te);
}

void TEDelete(TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    TERec& te = **hTE;
    // With no range selected nothing happens; removing the character before the caret is TEKey's
    // backspace.
    if (te.selStart == te.selEnd) return;
    Replace(te, te.selStart, te.selEnd, nullptr, 0);
    te.selEnd = te.selStart;
    RestartCaret(te);
    ScrollToCaret(te);
    Repaint(te);
}

void TEKey(short key, TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    TERec& te = **hTE;
    const unsigned char c = static_cast<unsigned char>(key & 0xFF);
    long s = te.selStart, e = te.selEnd;
    switch (c) {
    case 8:  // backspace
        // Without a range, one character before the caret is taken; with one, the range alone is
        // removed. At the start of the text s equals e and nothing is replaced.
        if (s == e && s > 0) --s;
        if (s != e) Replace(te, s, e, nullptr, 0);
        te.selStart = te.selEnd = short(s);
        break;
    case 0x7F:  // forward delete
        if (s == e && e < te.teLength) ++e;
        if (s != e) Replace(te, s, e, nullptr, 0);
        te.selStart = te.selEnd = short(s);
        break;
    case 28:  // left
        // With a range selected, an arrow only collapses it to that side; otherwise the caret
        // moves by one character, and stops at the ends of the text.
        te.selStart = te.selEnd = short(s != e ? s : std::max<long>(0, s - 1));
        break;
    case 29:  // right
        te.selStart = te.selEnd = short(s != e ? e : std::min<long>(te.teLength, e + 1));
        break;
    case 30:    // up
    case 31: {  // down
        PortState ps(te);
        const WidthTable w = Widths();
        // Up starts from the beginning of a range and down from its end.
        const long from = c == 30 ? s : e;
        const short line = LineOf(te, from);
        long to = from;
        // On the first line, up goes to the start of the text; on the last line, down goes to its
        // end.
        if (c == 30 && line == 0) to = 0;
        else if (c == 31 && line + 1 >= te.nLines) to = te.teLength;
        else {
            Point p = PointOf(te, w, from);
            // Aims at the middle of the neighbouring line. From a line with its top at 40 and 12
            // high, down gives 40 + 12 + 6 = 58, inside the line from 52 to 64; OffsetAt then
            // finds the offset nearest to the same horizontal place.
            p.v = Clamp16(long(p.v) + (c == 30 ? -te.lineHeight : te.lineHeight) + te.lineHeight / 2);
            to = OffsetAt(te, w, p);
        }
        te.selStart = te.selEnd = short(to);
        break;
    }
    default: {
        // Printable characters, Return and Tab are typed; other control
        // characters (Enter, Escape, Home, End, page keys …) are not text.
        if (c < 32 && c != kCR && c != '\t') return;
        // Typing replaces a selected range. When the text is full and nothing is selected, added
        // is 0 and the caret stays where it is.
        const long added = Replace(te, s, e, &c, 1);
        te.selStart = te.selEnd = short(s + added);
        break;
    }
    }
    // The old anchor no longer fits the selection, so the next extending click chooses a new one.
    te.anchor = -1;
    RestartCaret(te);
    ScrollToCaret(te);
    Repaint(te);
}

// Needed after a caller has changed destRect, crOnly, the font or the text in the record directly,
// since the line starts follow only from a layout. It does not repaint.
void TECalText(TEHandle hTE) {
    if (TextEditValid(hTE)) Layout(**hTE);
}

void TESetAlignment(short just, TEHandle hTE) {
    // Line breaks do not depend on the alignment, so no layout is needed; the next paint shows the
    // change.
    if (!TextEditValid(hTE)) return;
    (**hTE).just = just;
}

short TEFeatureFlag(short feature, short action, TEHandle hTE) {
    if (!TextEditValid(hTE)) return 0;
    TERec& te = **hTE;
    if (feature != teFAutoScroll) return 0;
    // The result is the state before the call. An action other than set or clear changes nothing,
    // so it can be used to ask.
    const short was = te.autoScroll ? 1 : 0;
    if (action == teBitSet) te.autoScroll = true;
    else if (action == teBitClear) te.autoScroll = false;
    return was;
}

void TEAutoView(Boolean fAuto, TEHandle hTE) {
    // Sets the same flag that TEFeatureFlag switches with teFAutoScroll.
    if (TextEditValid(hTE)) (**hTE).autoScroll = fAuto;
}

void TESetClickLoop(TEClickLoopUPP clikProc, TEHandle hTE) {
    // TEClick calls this procedure on each pass while the button is down; a false result ends the
    // tracking.
    if (TextEditValid(hTE)) (**hTE).clickLoop = clikProc;
}

// ---- Selection

void TESetSelect(long selStart, long selEnd, TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    TERec& te = **hTE;
    // Values outside the text are pinned, so 0 to 32767 selects all of it.
    SelectRange(te, selStart, selEnd);
    te.anchor = -1;
    RestartCaret(te);
    // A selection set shows from its start (a name selected whole shows its
    // beginning); the insertion point alone is its end.
    ScrollToCaret(te, true);
    Repaint(te);
}

short TEGetOffset(Point pt, TEHandle hTE) {
    if (!TextEditValid(hTE)) return 0;
    TERec& te = **hTE;
    // The widths have to be those of the record's font, whatever port the caller has set.
    PortState ps(te);
    return short(OffsetAt(te, Widths(), pt));
}

Point TEGetPoint(short offset, TEHandle hTE) {
    if (!TextEditValid(hTE)) return Point{};
    TERec& te = **hTE;
    PortState ps(te);
    Point p = PointOf(te, Widths(), std::clamp<long>(offset, 0, te.teLength));
    // The line's top plus its height, so this point lies one line lower than the one PointOf
    // gives.
    p.v = Clamp16(long(p.v) + te.lineHeight);  // bottom of the line
    return p;
}

long TEGetHeight(long endLine, long startLine, TEHandle hTE) {
    if (!TextEditValid(hTE)) return 0;
    const TERec& te = **hTE;
    if (startLine > endLine) std::swap(startLine, endLine);
    startLine = std::clamp<long>(startLine, 1, te.nLines);
    endLine = std::clamp<long>(endLine, 1, te.nLines);
    return (endLine - startLine + 1) * te.lineHeight;
}

// A plain click sets the anchor, an extending click selects from the anchor to the click, and a
// double click selects a word. To extend 10 to 20 by a click at 12 without a usable anchor, the
// middle is 15, so 20 becomes the anchor and 12 to 20 is selected.
void TEClick(Point pt, Boolean fExtend, TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    TERec& te = **hTE;
    // Stays alive during the tracking loop too, because GetMouse answers in the current port's
    // coordinates.
    PortState ps(te);
    const WidthTable w = Widths();
    const long now = long(TickCount());
    const long offset = OffsetAt(te, w, pt);
    // Both clicks must come within the double-click time and at most one character apart, so a
    // slight slip of the mouse still counts.
    const bool doubleClick = !fExtend && te.clickLoc >= 0 && now - te.clickTime <= long(GetDblTime()) &&
                             std::abs(offset - te.clickLoc) <= 1;
    long anchorStart = 0, anchorEnd = 0;
    if (doubleClick) {
        // Word mode lasts until the next plain click, so dragging and extending go on by whole
        // words.
        te.wordMode = true;
        WordAt(te, offset, &anchorStart, &anchorEnd);
        te.wordAnchorStart = short(anchorStart);
        te.wordAnchorEnd = short(anchorEnd);
        SelectRange(te, anchorStart, anchorEnd);
    } else if (fExtend) {
        // Extend from the end of the selection farther from the click.
        if (te.anchor < 0 || te.anchor < te.selStart || te.anchor > te.selEnd)
            te.anchor = offset < (te.selStart + te.selEnd) / 2 ? te.selEnd : te.selStart;
        if (te.wordMode) {
            long ws, we;
            WordAt(te, offset, &ws, &we);
            // The first word always stays selected. If it is 4 to 8, reaching a word at 12 to 15
            // selects 4 to 15, and one at 0 to 3 selects 0 to 8.
            SelectRange(te, std::min<long>(ws, te.wordAnchorStart), std::max<long>(we, te.wordAnchorEnd));
        } else {
            SelectRange(te, te.anchor, offset);
        }
    } else {
        te.wordMode = false;
        te.anchor = short(offset);
        SelectRange(te, offset, offset);
    }
    if (!fExtend && !doubleClick) te.anchor = short(offset);
    RestartCaret(te);
    Paint(te, te.viewRect);

    // Follow the mouse until the button goes up.
    const long fixedAnchor = te.anchor;
    while (WaitMouseUp()) {
        // Called before the mouse is read, so anything it scrolls already counts in this pass.
        if (te.clickLoop && !te.clickLoop(&te)) break;
        Point m;
        GetMouse(&m);
        const long at = OffsetAt(te, w, m);
        if (te.wordMode) {
            long ws, we;
            WordAt(te, at, &ws, &we);
            SelectRange(te, std::min<long>(ws, te.wordAnchorStart), std::max<long>(we, te.wordAnchorEnd));
        } else if (fixedAnchor >= 0) {
            SelectRange(te, fixedAnchor, at);
        }
        // Scrolls only while the mouse is outside the view, and towards selEnd.
        if (te.autoScroll && !PtInRect(m, &te.viewRect)) ScrollToCaret(te);
        Paint(te, te.viewRect);
    }
    // Stores the time at which the button went down, so the time it was held counts towards the
    // double-click limit.
    te.clickTime = now;
    te.clickLoc = short(offset);
}

void TESelView(TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    TERec& te = **hTE;
    const bool was = te.autoScroll;
    // Without automatic scrolling the view stays where it is.
    if (!was) return;
    ScrollToCaret(te);
    Repaint(te);
}

void TEScroll(short dh, short dv, TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    TERec& te = **hTE;
    if (!dh && !dv) return;
    // Only the position of destRect changes and not its width, so the line starts stay valid.
    OffsetRect(&te.destRect, dh, dv);
    Repaint(te);
}

void TEPinScroll(short dh, short dv, TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    TERec& te = **hTE;
    // Never scroll the text's top below the view's top, nor its bottom above
    // the view's bottom when there is more text than room.
    const long textBottom = LineTop(te, te.nLines);
    long v = dv;
    // With the view's top at 50 and the text's at 20, a scroll of 40 is cut to 30. Text already at
    // or below the view's top is not moved down.
    if (v > 0) v = std::min<long>(v, std::max<long>(0, te.viewRect.top - te.destRect.top));
    // With the view's bottom at 100 and the text's at 130, -50 is cut to -30; text that ends at 80
    // is not moved up at all.
    if (v < 0) v = std::max<long>(v, std::min<long>(0, te.viewRect.bottom - textBottom));
    long h = dh;
    if (h > 0) h = std::min<long>(h, std::max<long>(0, te.viewRect.left - te.destRect.left));
    // Sideways the limit is destRect's edge and not the width of the longest line.
    if (h < 0) h = std::max<long>(h, std::min<long>(0, te.viewRect.right - te.destRect.right));
    TEScroll(short(h), short(v), hTE);
}

// ---- Activation, idle and drawing

void TEActivate(TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    TERec& te = **hTE;
    te.active = 1;
    RestartCaret(te);
    Repaint(te);
}

void TEDeactivate(TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    TERec& te = **hTE;
    te.active = 0;
    // The caret is put out before the repaint; the selection's offsets stay, and TEActivate shows
    // them again.
    te.caretState = 0;
    Repaint(te);
}

void TEIdle(TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    TERec& te = **hTE;
    // Only an insertion point in an active record blinks.
    if (!te.active || te.selStart != te.selEnd) return;
    const long now = long(TickCount());
    // The caret changes only when a full interval has passed since the last change, so the caller
    // must call this often for it to blink evenly.
    if (now - te.caretTime < long(GetCaretTime())) return;
    te.caretState = te.caretState ? 0 : 1;
    te.caretTime = now;
    PortState ps(te);
    Rect cr = CaretRect(te, Widths());
    // One pixel more on each side is repainted with the caret, and Paint draws the text in that
    // strip again.
    InsetRect(&cr, -1, 0);
    Paint(te, cr);
}

void TEUpdate(const void* rUpdate, TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    TERec& te = **hTE;
    // With no rectangle given, the whole view is drawn.
    Paint(te, rUpdate ? *static_cast<const Rect*>(rUpdate) : te.viewRect);
}

void TETextBox(const void* text, long length, const Rect* box, short just) {
    if (!box) return;
    // A temporary record with the box as both rectangles: the text wraps at the box's width and is
    // cut at its edges. Paint erases the box first, so what was there is replaced.
    TEHandle te = TENew(box, box);
    if (!te) return;
    (**te).just = just;
    TESetText(text, length, te);
    Paint(**te, *box);
    TEDispose(te);
}

void TextBox(const void* text, long length, const Rect* box, short just) { TETextBox(text, length, box, just); }

// ---- Scrap

void TECopy(TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    const TERec& te = **hTE;
    const unsigned char* t = Bytes(te);
    // With nothing selected, both the private scrap and the current scrap keep what they hold.
    if (te.selStart == te.selEnd || !t) return;
    PrivateScrap().assign(reinterpret_cast<const char*>(t) + te.selStart, size_t(te.selEnd - te.selStart));
    TEToScrap();
}

void TECut(TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    if ((**hTE).selStart == (**hTE).selEnd) return;
    // The copy must come first, since TEDelete removes the bytes and collapses the selection.
    TECopy(hTE);
    TEDelete(hTE);
}

void TEPaste(TEHandle hTE) {
    if (!TextEditValid(hTE)) return;
    // The current scrap is the one truth: without text on it nothing is pasted.
    if (TEFromScrap() != noErr) return;
    const std::string text = PrivateScrap();
    TERec& te = **hTE;
    const long s = te.selStart;
    // A selected range is replaced, and text that does not fit within the limit is cut at its end.
    const long added = Replace(te, s, te.selEnd, reinterpret_cast<const unsigned char*>(text.data()), long(text.size()));
    te.selStart = te.selEnd = short(s + added);
    te.anchor = -1;
    RestartCaret(te);
    ScrollToCaret(te);
    Repaint(te);
}

// Plain text is preferred to Unicode. The private scrap is replaced only after the data has been
// read, so after an error it still has its former text.
OSErr TEFromScrap() {
    ScrapRef scrap = nullptr;
    if (GetCurrentScrap(&scrap) != noErr) return noScrapErr;
    Size size = 0;
    if (GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) == noErr) {
        std::string bytes(size_t(std::min<Size>(size, kMaxTextLength)), '\0');
        Size n = Size(bytes.size());
        if (GetScrapFlavorData(scrap, kScrapFlavorTypeText, &n, bytes.data()) != noErr) return noScrapErr;
        // Cut to the number of bytes that the scrap really gave, which may differ from the size
        // asked for first.
        bytes.resize(size_t(n));
        PrivateScrap() = std::move(bytes);
        return noErr;
    }
    // Unicode text (from a program that offers only that) converted to Mac Roman.
    if (GetScrapFlavorSize(scrap, kScrapFlavorTypeUnicode, &size) == noErr) {
        // The size is in bytes and a unit takes two, so the buffer holds at most 32767 units.
        std::u16string u(size_t(std::min<Size>(size, 2 * kMaxTextLength) / 2), u'\0');
        Size n = Size(u.size() * 2);
        if (GetScrapFlavorData(scrap, kScrapFlavorTypeUnicode, &n, u.data()) != noErr) return noScrapErr;
        u.resize(size_t(n / 2));
        std::string r = pv::text::Utf16ToMacRoman(u);
        // Layout ends lines only at a CR, so line feeds are changed to it.
        for (char& ch : r)
            if (ch == '\n') ch = char(kCR);
        PrivateScrap() = std::move(r);
        return noErr;
    }
    return noTypeErr;
}

OSErr TEToScrap() {
    // Cleared first, so that no other flavour of the former contents remains beside the new text.
    if (ClearCurrentScrap() != noErr) return noScrapErr;
    const std::string& s = PrivateScrap();
    return OSErr(PutScrapFlavor(kScrapRefNone, kScrapFlavorTypeText, kScrapFlavorMaskNone, Size(s.size()), s.data()));
}

Handle TEScrapHandle() {
    // TextEdit's own handle, refreshed with the private scrap's bytes; the
    // caller reads it and does not dispose it.
    static Handle h = nullptr;
    const std::string& s = PrivateScrap();
    // One handle serves all calls; each call overwrites what the last one put there, and changes
    // made to it do not reach the private scrap.
    if (!h) h = NewHandle(0);
    if (!h) return nullptr;
    SetHandleSize(h, Size(s.size()));
    if (MemError() != noErr) return nullptr;
    if (!s.empty()) std::memcpy(*h, s.data(), s.size());
    return h;
}

long TEGetScrapLength() { return long(PrivateScrap().size()); }

void TESetScrapLength(long length) {
    // Can only shorten the private scrap; a greater length leaves it as it is, and a negative one
    // empties it.
    PrivateScrap().resize(size_t(std::clamp<long>(length, 0, long(PrivateScrap().size()))));
}

namespace pv::ui::detail {
// Empties the private scrap only; records and the current scrap are not touched.
void ResetTextEdit() { PrivateScrap().clear(); }

void TESetGivenUtf8(TEHandle hTE, std::string_view utf8) {
    if (!TextEditValid(hTE)) return;
    TERec& te = **hTE;
    // Kept in the record, because each later layout matches it against the text again. The change
    // shows at the next paint.
    te.givenUtf8.assign(utf8);
    Layout(te);
}
}  // namespace pv::ui::detail
