// Text boxes, list cells and styled Unicode text drawn through QuickDraw.
#include "bridges/PrvTextDrawing.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "bridges/PrvAppIcons.h"
#include "bridges/PrvControls.h"
#include "foundation/Utilities.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"

namespace {

// One line of a wrapped text: bytes [start, end) belong to it, the visible
// ones (without trailing blanks and the return) end at visibleEnd.
struct Zeile {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t visibleEnd = 0;
    bool byReturn = false;    // ended by a return
    bool byWidth = false;     // broken because the next word did not fit
};

bool IsReturn(unsigned char c) { return c == 13 || c == 10; }

// The end of the character that begins at i (UTF-8 aware when utf8).
std::size_t CharEnd(std::string_view text, std::size_t i, bool utf8) {
    std::size_t j = i + 1;
    if (utf8)
        while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) ++j;
    return std::min(j, text.size());
}

std::size_t TrimEnd(std::string_view text, std::size_t start, std::size_t end) {
    while (end > start && (text[end - 1] == ' ' || IsReturn(static_cast<unsigned char>(text[end - 1])))) --end;
    return end;
}

// The next line from start for the width: at the last blank that leaves
// the line narrow enough, inside a word too long for a line, after a return
// (CR, LF or CR LF).
Zeile NextLine(std::string_view text, std::size_t start, SInt32 width, bool utf8,
               const std::function<SInt32(std::size_t, std::size_t)>& measure) {
    Zeile z;
    z.start = start;
    std::size_t lastBreak = std::string_view::npos;
    std::size_t i = start;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsReturn(c)) {
            std::size_t end = i + 1;
            if (c == 13 && end < text.size() && text[end] == 10) ++end;
            z.end = end;
            z.visibleEnd = TrimEnd(text, start, i);
            z.byReturn = true;
            return z;
        }
        const std::size_t next = CharEnd(text, i, utf8);
        if (c != ' ' && measure(start, next - start) > width) {
            z.end = lastBreak != std::string_view::npos ? lastBreak : std::max(i, CharEnd(text, start, utf8));
            z.visibleEnd = TrimEnd(text, start, z.end);
            z.byWidth = true;
            return z;
        }
        if (c == ' ') lastBreak = next;
        i = next;
    }
    z.end = text.size();
    z.visibleEnd = TrimEnd(text, start, z.end);
    return z;
}

SInt16 g_listFont = 0;
SInt16 g_secondListFont = 0;

constexpr short kDrawMessage = 1;
constexpr short kHiliteMessage = 2;

}  // namespace

namespace {

// The text box of Mac Roman bytes or, with `utf8`, of UTF-8 text (lines
// broken between whole characters, drawn with the Unicode text routines).
SInt32 TextBox(std::string_view bytes, bool utf8, const Rect& box, SInt16 alignment, SInt16 lineHeightCode,
               SInt32* lastBaseline, SInt32* lineHeightUsed) {
    if (lastBaseline) *lastBaseline = 0;
    if (lineHeightUsed) *lineHeightUsed = 0;
    if (bytes.empty()) return 0;
    const SInt32 boxWidth = box.right - box.left;
    if (alignment == teFlushDefault) alignment = teFlushLeft;  // left-to-right system

    FontInfo fi{};
    GetFontInfo(&fi);
    SInt32 lineHeight = fi.ascent + fi.descent + fi.leading;
    SInt32 baseline = box.top + fi.ascent + fi.leading;
    if (lineHeightCode != 0 && lineHeightCode != kPrvTextBoxVariableHeight) {
        lineHeight = lineHeightCode;
        baseline = box.top + lineHeightCode + fi.leading;
    }
    const auto measure = [&](std::size_t start, std::size_t count) {
        if (utf8) return SInt32(pv::qd::Utf8TextWidth(bytes.substr(start, count)));
        return SInt32(TextWidth(bytes.data(), short(start), short(std::min<std::size_t>(count, 32767))));
    };
    const auto draw = [&](std::size_t start, std::size_t count) {
        if (utf8)
            pv::qd::DrawUtf8Text(bytes.substr(start, count));
        else
            DrawText(bytes.data(), short(start), short(std::min<std::size_t>(count, 32767)));
    };

    CGrafPtr port = nullptr;
    GetPort(&port);
    const Fixed oldExtra = port ? port->spExtra : 0;
    SInt32 lines = 0, last = baseline;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const Zeile z = NextLine(bytes, pos, boxWidth, utf8, measure);
        ++lines;
        last = baseline;
        if (baseline <= box.bottom) {
            const std::size_t visible = z.visibleEnd - z.start;
            const SInt32 visibleWidth = measure(z.start, visible);
            if (alignment == kPrvTextBoxJustified && z.byWidth && z.end < bytes.size()) {
                // The extra width spread over the blanks inside the line.
                const auto blanks = std::count(bytes.begin() + long(z.start), bytes.begin() + long(z.visibleEnd), ' ');
                if (blanks > 0) SpaceExtra(Fixed((SInt64(boxWidth - visibleWidth) << 16) / blanks));
                MoveTo(box.left, SInt16(baseline));
                draw(z.start, visible);
                SpaceExtra(oldExtra);
            } else {
                SInt32 left = box.left;
                if (alignment == teFlushRight) left = box.right - visibleWidth;
                else if (alignment == teCenter) left = box.left + (boxWidth - visibleWidth) / 2;
                MoveTo(SInt16(left), SInt16(baseline));
                std::size_t drawn = z.end - z.start;
                while (drawn > 0 && IsReturn(static_cast<unsigned char>(bytes[z.start + drawn - 1]))) --drawn;
                draw(z.start, drawn);
            }
        }
        baseline += lineHeight;
        pos = z.end;
    }
    if (lastBaseline) *lastBaseline = last;
    if (lineHeightUsed) *lineHeightUsed = lineHeight;
    return lines;
}

}  // namespace

SInt32 PrvDrawTextBox(const void* text, SInt32 length, const Rect& box, SInt16 alignment, SInt16 lineHeightCode,
                      SInt32* lastBaseline, SInt32* lineHeightUsed) {
    const std::string_view bytes = text && length > 0 ? std::string_view(static_cast<const char*>(text), std::size_t(length))
                                                      : std::string_view();
    return TextBox(bytes, false, box, alignment, lineHeightCode, lastBaseline, lineHeightUsed);
}

SInt32 PrvDrawUtf8TextBox(std::string_view utf8, const Rect& box, SInt16 alignment, SInt16 lineHeightCode,
                          SInt32* lastBaseline, SInt32* lineHeightUsed) {
    return TextBox(utf8, true, box, alignment, lineHeightCode, lastBaseline, lineHeightUsed);
}

void PrvSetListFonts(SInt16 listFont, SInt16 secondFont) {
    g_listFont = listFont;
    g_secondListFont = secondFont;
}

SInt16 PrvGetListFont() { return g_listFont; }

void PrvTextListCellProc(short message, Boolean selected, Rect* cellRect, Cell, short dataOffset, short dataLength,
                         ListHandle list) {
    if ((message != kDrawMessage && message != kHiliteMessage) || !cellRect || !list || !*list) return;
    RGBColor savedBack{};
    GetBackColor(&savedBack);
    ForeColor(blackColor);
    BackColor(whiteColor);
    EraseRect(cellRect);
    Handle cells = (*list)->cells;
    if (cells && *cells && dataOffset >= 0 && dataLength > 0 &&
        Size(dataOffset) + Size(dataLength) <= GetHandleSize(cells)) {
        TextFont(g_listFont);
        FontInfo fi{};
        GetFontInfo(&fi);
        MoveTo(SInt16(cellRect->left + 1), SInt16(cellRect->top + fi.ascent));
        DrawText(*cells, dataOffset, std::min<short>(dataLength, 255));
        TextFont(systemFont);
        TextSize(12);
    }
    if (selected) InvertRect(cellRect);
    RGBBackColor(&savedBack);
}

void PrvIconListDef(short message, Boolean selected, Rect* cellRect, Cell, short dataOffset, short dataLength,
                    ListHandle list) {
    if ((message != kDrawMessage && message != kHiliteMessage) || !cellRect || !list || !*list) return;
    RGBColor savedBack{};
    GetBackColor(&savedBack);
    ForeColor(blackColor);
    if (selected) {
        RGBColor hilite{};
        GetHiliteColor(&hilite);
        const RGBColor fill = pv::qd::SelectionFill(hilite);
        RGBBackColor(&fill);
    } else {
        BackColor(whiteColor);
    }
    EraseRect(cellRect);
    MoveTo(cellRect->left, SInt16(cellRect->bottom - 1));
    LineTo(SInt16(cellRect->right - 1), SInt16(cellRect->bottom - 1));
    Handle cells = (*list)->cells;
    if (cells && *cells && dataOffset >= 0 && dataLength > 0 &&
        Size(dataOffset) + Size(dataLength) <= GetHandleSize(cells)) {
        const UInt8* data = reinterpret_cast<const UInt8*>(*cells) + dataOffset;
        const SInt16 icon = data[0];
        const Rect iconBox{SInt16(cellRect->top + 1), SInt16(cellRect->left + 1), SInt16(cellRect->top + 33),
                           SInt16(cellRect->left + 33)};
        PrvPlotIcon(icon, iconBox, 0);
        Str255 name;
        if (dataLength > 1) {
            // The name's own length, never past the cell's bytes.
            const std::size_t n = std::min<std::size_t>(data[1], std::size_t(dataLength - 2));
            name.assign(std::string_view(reinterpret_cast<const char*>(data + 2), n));
        }
        TextFont(g_listFont);
        const short width = short(std::max(0, cellRect->right - cellRect->left - 38));
        if (StringWidth(name) > width) {
            TextFace(condense);
            TruncString(width, name, truncEnd);
        }
        FontInfo fi{};
        GetFontInfo(&fi);
        const SInt16 middle = SInt16(cellRect->top + 17);
        MoveTo(SInt16(cellRect->left + 36), SInt16(middle + (fi.ascent - fi.descent) / 2));
        DrawString(name);
        TextFace(0);
        TextFont(systemFont);
        TextSize(12);
    }
    RGBBackColor(&savedBack);
}

void PrvBatchListCellProc(short message, Boolean selected, Rect* cellRect, Cell cell, short, short, ListHandle list) {
    if ((message != kDrawMessage && message != kHiliteMessage) || !cellRect || !list || !*list) return;
    RGBColor savedBack{};
    GetBackColor(&savedBack);
    Handle h = nullptr;
    short length = sizeof h;
    LGetCell(&h, &length, cell, list);
    Mfzelle z;
    const bool known = h && length == short(sizeof h) && GetHandleSize(h) >= Size(sizeof(Mfzelle));
    if (known) std::memcpy(&z, *h, sizeof z);
    const SInt32 kind = z.Zeilenart & 0x3F;
    const bool italicName = (z.Zeilenart & 0x40) != 0;
    const bool unavailable = (z.Zeilenart & 0x80) != 0;
    ForeColor(blackColor);
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    if (selected && !unavailable) {
        RGBColor hilite{};
        GetHiliteColor(&hilite);
        back = pv::qd::SelectionFill(hilite);
    } else if (!selected && z.Etikett > 0 && z.Etikett <= 7) {
        Str255 labelName;
        RGBColor label{};
        if (PrvGetLabelColor(SInt16(z.Etikett), &label, labelName) == noErr) back = label;
    }
    RGBBackColor(&back);
    EraseRect(cellRect);
    if (known) {
        const RGBColor grey{0x7777, 0x7777, 0x7777};
        SInt16 icon = 0;
        switch (kind) {
            case 0: icon = 513; break;
            case 1: icon = 514; break;
            case 3: icon = 282; break;
            case 4: icon = 281; break;
            case 5: icon = 512; break;
            default: icon = kind < 5 ? 515 : 0; break;
        }
        if (unavailable) RGBForeColor(&grey);
        if (icon) PlotSICN(icon, Rect{cellRect->top, SInt16(cellRect->left + 2), SInt16(cellRect->top + 16),
                                      SInt16(cellRect->left + 18)});
        TextFont(g_listFont);
        Style face = italicName ? italic : normal;
        const short width = short(std::max(0, cellRect->right - cellRect->left - 23));
        Str255 name = z.Name;
        TextFace(face);
        // The long name is drawn as it is on disk, in whatever script.
        std::string utf8;
        if (z.Langnamegueltig) {
            utf8 = pv::files::UnicodeNameToText(pv::files::UniView(z.Langname));
            pv::qd::TruncUtf8Text(width, utf8, truncMiddle);
        } else if (StringWidth(name) > width) {
            face = Style(face | condense);
            TextFace(face);
            TruncString(width, name, truncEnd);
        }
        FontInfo fi{};
        GetFontInfo(&fi);
        MoveTo(SInt16(cellRect->left + 21), SInt16(cellRect->top + fi.ascent));
        if (z.Langnamegueltig) pv::qd::DrawUtf8Text(utf8);
        else DrawString(name);
        TextFace(normal);
        TextFont(systemFont);
        TextSize(12);
        ForeColor(blackColor);
        if (selected && unavailable) {
            Pattern pattern;
            GetQDGlobalsGray(&pattern);
            PenPat(&pattern);
            FrameRect(cellRect);
            PenNormal();
        }
    }
    RGBBackColor(&savedBack);
}

OSStatus PrvCreateATSUStyle(SInt16 font, UInt8 face, SInt16 size, PrvTextStyleRef* style) {
    if (!style) return paramErr;
    *style = nullptr;
    if (size < 1) return paramErr;
    constexpr UInt8 kKnownFaces = bold | italic | underline | condense | extend;
    *style = new PrvTextStyle{font, Style(face & kKnownFaces), size};
    return noErr;
}

void PrvDisposeATSUStyle(PrvTextStyleRef* style) {
    if (!style) return;
    delete *style;
    *style = nullptr;
}

OSStatus PrvDrawWrappedTextATSUI(CFStringRef string, PrvTextStyleRef style, SInt32 x, SInt32 y, SInt32 lineHeight,
                                 SInt16 lineWidth) {
    if (!string || !style) return -50;
    const CFIndex units = CFStringGetLength(string);
    if (units == 0) return noErr;
    std::string utf8(std::size_t(units) * 4 + 1, '\0');
    if (!CFStringGetCString(string, utf8.data(), CFIndex(utf8.size()), kCFStringEncodingUTF8)) return -108;
    utf8.resize(std::strlen(utf8.c_str()));
    TextFont(style->font);
    TextFace(style->face);
    TextSize(style->size);
    const auto measure = [&](std::size_t start, std::size_t count) {
        return SInt32(pv::qd::Utf8TextWidth(std::string_view(utf8).substr(start, count)));
    };
    constexpr int kMostBreaks = 100;
    std::size_t pos = 0;
    for (int breaks = 0; pos < utf8.size(); ++breaks) {
        std::size_t end = utf8.size();
        if (breaks < kMostBreaks) end = NextLine(utf8, pos, lineWidth, true, measure).end;
        std::string_view line = std::string_view(utf8).substr(pos, end - pos);
        while (!line.empty() && IsReturn(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
        MoveTo(SInt16(x), SInt16(y));
        pv::qd::DrawUtf8Text(line);
        y += lineHeight;
        pos = end;
    }
    return noErr;
}

OSStatus PrvDrawTextATSUI(CGrafPtr port, CFStringRef string, const Rect& box, SInt32 margin, SInt32 x,
                          SInt32 verticalOffset, SInt32 lineHeight, SInt16 font, SInt16 size, UInt8 face,
                          const RGBColor& colour) {
    if (!port) return paramErr;
    CGrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port);
    PenState pen{};
    GetPenState(&pen);
    RGBColor savedFore{};
    GetForeColor(&savedFore);
    const short savedFont = GetPortTextFont(port), savedSize = GetPortTextSize(port);
    const Style savedFace = GetPortTextFace(port);

    PrvTextStyleRef style = nullptr;
    OSStatus status = PrvCreateATSUStyle(font, face, size, &style);
    if (status == noErr) {
        // The colour as given: every component, not only full ones.
        RGBForeColor(&colour);
        const SInt32 baseline = box.top + verticalOffset;
        const SInt16 width = SInt16(std::max<SInt32>(box.right - box.left - 2 * margin, 1));
        if (string) {
            status = PrvDrawWrappedTextATSUI(string, style, x, baseline, lineHeight, width);
        } else {
            CFStringRef note = CFStringCreateWithCString(nullptr, "CFStringRef is null!", kCFStringEncodingUTF8);
            status = PrvDrawWrappedTextATSUI(note, style, x, baseline, 0, width);
            if (note) CFRelease(note);
        }
        PrvDisposeATSUStyle(&style);
    }
    RGBForeColor(&savedFore);
    TextFont(savedFont);
    TextSize(savedSize);
    TextFace(savedFace);
    SetPenState(&pen);
    SetPort(saved);
    return status;
}
