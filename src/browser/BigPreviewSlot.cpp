// Drawing of one box of the big preview.
#include "browser/BigPreviewSlot.h"

#include <algorithm>
#include <string>

#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "browser/BrowserDrawing.h"
#include "foundation/Geometry.h"
#include "foundation/InternalFonts.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/BrowserRecords.h"
#include "windows/ImageDrawing.h"

namespace {

// The 258 pixels leave 256 inside the one-pixel frame on each side, so at full width one column
// stands for exactly one histogram entry.
constexpr SInt32 kSlotHistogramWidth = 258;
constexpr SInt32 kSlotHistogramHeight = 60;
constexpr SInt32 kSlotTextsFrom = 378;  // wider boxes show the EXIF texts

Rect SlotRect(SInt32 top, SInt32 left, SInt32 bottom, SInt32 right) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// Nine by nine pixels, five in from the top left of the rectangle given. The same rectangle is
// drawn and stored for the hit test, so both stay in step.
Rect SlotCloseBox(const Rect& inside) {
    return SlotRect(inside.top + 5, inside.left + 5, inside.top + 14, inside.left + 14);
}

void SlotDrawCloseBox(const Rect& box) {
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&white);
    PenSize(1, 1);
    FrameRect(&box);
    // The pen paints the pixel to the right of and below its coordinates, so the diagonals stop at
    // right - 1 and bottom - 1; one further would leave the frame.
    MoveTo(box.left, box.top);
    LineTo(SInt16(box.right - 1), SInt16(box.bottom - 1));
    MoveTo(SInt16(box.right - 1), box.top);
    LineTo(box.left, SInt16(box.bottom - 1));
}

RGBColor SlotLevel(SInt32 c, bool r, bool g, bool b) {
    // Multiplying by 257 stretches 0..255 over the full 16-bit colour range: 255 becomes 65535 and
    // 60 becomes 15420.
    const UInt16 v = UInt16(c * 257);
    return RGBColor{r ? v : UInt16(0), g ? v : UInt16(0), b ? v : UInt16(0)};
}

// The histogram's columns: grey up to the lowest channel, the mixed colour of
// the two higher ones up to the second, the highest one's colour above.
void SlotDrawHistogram(const Bpreviewslot& s, const Rect& inside) {
    // One maximum over all three channels keeps their heights comparable. An all-zero histogram
    // ends here, before the maximum is used as a divisor.
    SInt32 max = 0;
    for (const std::vector<SInt32>* t : {&s.Histogramm1, &s.Histogramm2, &s.Histogramm3})
        for (SInt32 v : *t) max = std::max(max, v);
    if (max <= 0) return;
    const SInt32 w = inside.right - inside.left, h = inside.bottom - inside.top;
    for (SInt32 j = 0; j < w; ++j) {
        // Spreads the 256 entries over the width. With w = 256, k equals j; with w = 100, column 1
        // reads entry 2 and column 99 reads entry 255. The test for w > 1 avoids a division by
        // zero.
        const SInt32 k = w > 1 ? j * 255 / (w - 1) : 0;
        // The brightness rises from 60 at the left edge to 255 at the right, so the dark end stays
        // visible on the black ground.
        const SInt32 c = 60 + (w > 1 ? j * 195 / (w - 1) : 0);
        struct Bar {
            SInt32 height;
            int channel;
        } bars[3] = {{SInt32(SInt64(h - 1) * s.Histogramm1[std::size_t(k)] / max), 0},
                     {SInt32(SInt64(h - 1) * s.Histogramm2[std::size_t(k)] / max), 1},
                     {SInt32(SInt64(h - 1) * s.Histogramm3[std::size_t(k)] / max), 2}};
        // The drawing below relies on ascending heights: bars[0] is where all three channels
        // overlap, bars[1] where two still do, and bars[2] rises alone.
        std::sort(std::begin(bars), std::end(bars), [](const Bar& a, const Bar& b) { return a.height < b.height; });
        const SInt16 x = SInt16(inside.left + j), bottom = SInt16(inside.bottom - 1);
        const RGBColor grey = SlotLevel(c, true, true, true);
        const RGBColor mixed = SlotLevel(c, bars[1].channel == 0 || bars[2].channel == 0,
                                         bars[1].channel == 1 || bars[2].channel == 1,
                                         bars[1].channel == 2 || bars[2].channel == 2);
        const RGBColor pure = SlotLevel(c, bars[2].channel == 0, bars[2].channel == 1, bars[2].channel == 2);
        // Each part starts where the last one ended. Heights 10, 25 and 40 give grey up to 10, the
        // mixed colour up to 25 and the pure one up to 40. Equal or zero heights leave a part out.
        SInt32 from = 0;
        const RGBColor* colours[3] = {&grey, &mixed, &pure};
        for (int part = 0; part < 3; ++part) {
            if (bars[part].height <= from) continue;
            RGBForeColor(colours[part]);
            MoveTo(x, SInt16(bottom - from));
            LineTo(x, SInt16(bottom - bars[part].height));
            from = bars[part].height;
        }
    }
}

void SlotDrawTexts(const Bpreviewslot& s, const Rect& inside, bool custom, const RGBColor& textColour) {
    const RGBColor black{0, 0, 0};
    RGBForeColor(custom ? &textColour : &black);
    // Font and size must be set before the loop, because StringWidth measures with the port's
    // current text settings.
    Systemfontsetzen();
    TextSize(10);
    const Str63* left[3] = {&s.Isotext, &s.Brennweitetext, &s.Belichtungskorrekturtext};
    const Str63* right[3] = {&s.Belichtungszeittext, &s.Blendentext, &s.Groessentext};
    for (int row = 0; row < 3; ++row) {
        const SInt16 y = SInt16(inside.top - 1 + 20 + row * 12);
        const Str255 l(*left[row]);
        // The left column is right-aligned: the text's own width is subtracted so that it ends
        // five pixels before the histogram.
        MoveTo(SInt16(inside.left - 5 - StringWidth(l)), y);
        DrawString(l);
        MoveTo(SInt16(inside.right + 1 + 5), y);
        DrawString(Str255(*right[row]));
    }
}

// The rating star: a 12 x 12 mask painted in the current colour, row by row.
void SlotDrawStar(SInt16 x, SInt16 y) {
    static const char* const kSlotStar[12] = {
        ".....##.....", ".....##.....", "....####....", "....####....", "############", ".##########.",
        "..########..", "...######...", "...######...", "..###..###..", "..##....##..", ".##......##.",
    };
    for (SInt16 row = 0; row < 12; ++row) {
        const std::string line = kSlotStar[row];
        // Finds the runs of '#' in a row and draws each as one line. In "..##....##.." these are 2
        // to 3 and 8 to 9; `to` is one past the run, hence the - 1 in LineTo. A run touching the
        // right edge ends at the line's size, where the next find stops the loop.
        for (std::size_t from = line.find('#'); from != std::string::npos; from = line.find('#', from)) {
            std::size_t to = line.find('.', from);
            if (to == std::string::npos) to = line.size();
            MoveTo(SInt16(x + SInt16(from)), SInt16(y + row));
            LineTo(SInt16(x + SInt16(to) - 1), SInt16(y + row));
            from = to;
        }
    }
}

}  // namespace

namespace pv::browser {

// Cuts the box down step by step: the histogram takes its share from the top, the 100-percent view
// from the bottom, and the image is fitted into what is left. The order matters, since each step
// works with the edges the previous one moved.
Slotgeometrie Slotgeometrieberechnen(const Rect& box, SInt32 width, SInt32 height, bool histogram,
                                     bool hundredPercent, SInt32 slots, bool enlarge, SInt32 zoomX, SInt32 zoomY) {
    Slotgeometrie g;
    SInt32 top = box.top + 1, left = box.left + 1, bottom = box.bottom - 1, right = box.right - 1;
    if (histogram) {
        g.histogramm = true;
        SInt32 hl = left, hr = right;
        // A wider box centres the histogram: 398 pixels of inner width put it 70 from the left. A
        // narrower one gives it the whole width, and SlotDrawHistogram then skips entries.
        if (right - left > kSlotHistogramWidth) {
            hl = left + (right - left - kSlotHistogramWidth) / 2;
            hr = hl + kSlotHistogramWidth;
        }
        g.histogrammrect = SlotRect(top, hl, top + kSlotHistogramHeight, hr);
        // Beyond 378 pixels at least 60 remain on either side of the 258-pixel histogram for the
        // two text columns.
        g.exiftexte = right - left > kSlotTextsFrom;
        const Rect inside = SlotRect(top + 1, hl + 1, top + kSlotHistogramHeight - 1, hr - 1);
        g.histogrammbox = SlotCloseBox(inside);
        // Sixty rows of histogram and a gap of two.
        top += 62;
    }
    if (hundredPercent) {
        g.hundert = true;
        // The view takes the lower third of the height still free: of 300 rows it gets 100, and
        // the image area ends two rows above it.
        const SInt32 vtop = bottom - (bottom - top) / 3;
        g.hundertrahmen = SlotRect(vtop, left, bottom, right);
        bottom = vtop - 2;
        SInt32 vt = vtop + 1, vl = left + 1, vb = g.hundertrahmen.bottom - 1, vr = right - 1;
        // An image smaller than the view shrinks the view and centres it. Source and destination
        // thus have equal sizes, and CopyBits copies pixel for pixel without scaling.
        if (width < vr - vl) {
            vl += (vr - vl - width) / 2;
            vr = vl + width;
        }
        if (height < vb - vt) {
            vt += (vb - vt - height) / 2;
            vb = vt + height;
        }
        g.hundertrect = SlotRect(vt, vl, vb, vr);
        const SInt32 qw = vr - vl, qh = vb - vt;
        SInt32 qx = (width - qw) / 2, qy = (height - qh) / 2;
        // The stored position counts only if the whole view fits inside the image there; otherwise
        // both coordinates fall back to the centre. For a 1000-pixel-wide image and a 300-pixel
        // view, 750 would end at 1050, so the view starts at 350.
        if (zoomX != -1 && zoomY != -1 && zoomX >= 0 && zoomY >= 0 && zoomX + qw <= width && zoomY + qh <= height) {
            qx = zoomX;
            qy = zoomY;
        }
        g.quellrect = SlotRect(qy, qx, qy + qh, qx + qw);
        g.hundertbox = SlotCloseBox(g.hundertrect);
    }
    if (slots > 1) {
        // With several slots each image is fitted into a centred square, so upright and wide
        // images get the same room: a 200 x 300 area becomes 200 x 200, moved down by 50.
        const SInt32 side = std::min(right - left, bottom - top);
        left += (right - left - side) / 2;
        right = left + side;
        top += (bottom - top - side) / 2;
        bottom = top + side;
    }
    const Rect q = SlotRect(top, left, bottom, right);
    Rect place = SlotRect(0, 0, height, width);
    // Enlarging needs an image smaller than the area in both directions; one that reaches an edge
    // goes through AinBZentrierenMitScale.
    if (enlarge && width < right - left && height < bottom - top) {
        Ainbvergroessern(place, q);
    } else {
        AinBZentrierenMitScale(place, q);
    }
    g.bildrect = place;
    // Translates the source part from image pixels to the reduced image. If 1000 pixels are shown
    // 250 wide, source columns 400 to 700 become 100 to 175 from the image's left edge. The size
    // check keeps MapRect from scaling by an empty rectangle.
    if (g.hundert && width > 0 && height > 0) {
        Rect m = g.quellrect;
        const Rect bounds = SlotRect(0, 0, height, width);
        MapRect(&m, &bounds, &place);
        g.markierung = m;
    }
    return g;
}

}  // namespace pv::browser

void Bpreviewslotzeichnen(Browserrec* browser, WindowRef window, SInt32 slot) {
    if (!browser || !window || slot < 0 || slot >= kBpreviewslots) return;
    Bpreviewslot& s = browser->Bpreviewslots[slot];
    // These exits come before the port is changed, so they have nothing to restore.
    if (s.Filmcontroller || !s.Bild) return;
    const auto& p = pv::prefs::Settings();
    GrafPtr old = nullptr;
    GetPort(&old);
    SetPortWindowPort(window);
    SInt32 width = 0, height = 0;
    PrvGetGWorldSize(s.Bild, &width, &height);
    // SlotDrawHistogram reads entries up to 255 without a check of its own, so all three tables
    // must have their full 256 entries.
    const bool histogram = browser->Zeigehistogramm && s.Histogramm1.size() == 256 && s.Histogramm2.size() == 256 &&
                           s.Histogramm3.size() == 256;
    const pv::browser::Slotgeometrie g = pv::browser::Slotgeometrieberechnen(
        s.Box, width, height, histogram, browser->Zeige100prozent, browser->Bigpreviewanzahl, browser->Vergroessern,
        p.Displaylastzoomx, p.Displaylastzoomy);
    const bool custom = p.Browserusecustomcolor != 0;
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
    // Emptied before drawing, so that a part switched off since the last pass leaves no close box
    // that still answers clicks.
    s.Histogrammbox = Rect{};
    s.Hundertbox = Rect{};
    PenSize(1, 1);
    if (g.histogramm) {
        RGBForeColor(custom ? &white : &black);
        FrameRect(&g.histogrammrect);
        Rect inside = g.histogrammrect;
        InsetRect(&inside, 1, 1);
        RGBForeColor(&black);
        PaintRect(&inside);
        if (g.exiftexte) SlotDrawTexts(s, inside, custom, p.Browsertextcolor);
        SlotDrawHistogram(s, inside);
        s.Histogrammbox = g.histogrammbox;
        SlotDrawCloseBox(g.histogrammbox);
    }
    const BitMap* source = GetPortBitMapForCopyBits(s.Bild);
    const BitMap* target = GetPortBitMapForCopyBits(GetWindowPort(window));
    if (g.hundert) {
        RGBForeColor(custom ? &white : &black);
        FrameRect(&g.hundertrahmen);
        // CopyBits tints its result with the port's colours, so black on white must be set before
        // the copy.
        RGBForeColor(&black);
        RGBBackColor(&white);
        CopyBits(source, target, &g.quellrect, &g.hundertrect, srcCopy, nullptr);
        RGBForeColor(&white);
        Systemfontsetzen();
        TextSize(9);
        MoveTo(SInt16(g.hundertrect.left + 5), SInt16(g.hundertrect.top + 25));
        DrawString(Str255("x1"));
        s.Quellrect = g.quellrect;
        s.Zielrect = g.hundertrect;
        s.Hundertbox = g.hundertbox;
        SlotDrawCloseBox(g.hundertbox);
    }
    if (p.Browserframepreview) {
        Rect frame = g.bildrect;
        // Grows the rectangle by one pixel on each side, which puts the frame around the image
        // instead of over it.
        InsetRect(&frame, -1, -1);
        RGBForeColor(&black);
        FrameRect(&frame);
    }
    Browserstandardfarbesetzen();
    SInt16 mode = srcCopy;
    Adddithermode(PrvGetPixelDepth(s.Bild), mode);
    const Rect bounds = Rect{0, 0, SInt16(height), SInt16(width)};
    CopyBits(source, target, &bounds, &g.bildrect, mode, nullptr);
    if (p.Browserdisplaylabelinpreview && (s.Etikett != 0 || s.Bewertung != 0)) {
        // The badge is 70 x 14 pixels, centred, two rows above the image's lower edge. Five stars
        // at a pitch of 12 end at 5 + 48 + 12 = 65 and so fit; the clamp below keeps other ratings
        // within that. Without a label the badge is white and its stars black.
        const SInt32 cx = (g.bildrect.left + g.bildrect.right) / 2;
        const Rect badge = SlotRect(g.bildrect.bottom - 16, cx - 35, g.bildrect.bottom - 2, cx + 35);
        RGBColor colour = white;
        Str255 name;
        if (s.Etikett != 0) PrvGetLabelColor(SInt16(s.Etikett), &colour, name);
        RGBForeColor(&colour);
        PaintRoundRect(&badge, 10, 10);
        RGBForeColor(s.Etikett != 0 ? &white : &black);
        for (SInt32 i = 0; i < std::clamp<SInt32>(s.Bewertung, 0, 5); ++i) {
            SlotDrawStar(SInt16(badge.left + 5 + i * 12), SInt16(badge.top + 1));
        }
    }
    if (g.hundert) {
        // The red frame has to follow the image copy, which would otherwise paint over it.
        // Bildrect holds this frame, while Grenzrect holds the whole reduced image.
        ForeColor(redColor);
        FrameRect(&g.markierung);
        s.Bildrect = g.markierung;
    } else {
        s.Bildrect = Rect{};
    }
    s.Grenzrect = g.bildrect;
    Browserhintergrundundtextfarbesetzen();
    SetPort(old);
}
