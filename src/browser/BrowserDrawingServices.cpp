/*
 * Paints the browser window's backgrounds, status line and cell frames with QuickDraw, taking
 * colours and font size from the shared settings record. The colour and erase functions act on
 * whatever port is current, so their caller must select it; Itemsausgeben, Browsermarkierung and
 * Redrawflagged save the port, switch to the browser's window and put the old one back. For the
 * status line, Itemsausgeben erases the strip, has Statustext build the words from a template and
 * then draws them. Redrawflagged walks the list of browsers and repaints those marked for it.
 */
#include "browser/BrowserDrawing.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserRedraw.h"
#include "browser/PreviewTasks.h"

#include <algorithm>

#include "foundation/Geometry.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"

namespace {

constexpr SInt16 kStatusNone = 948, kStatusOne = 949, kStatusMany = 950;
constexpr SInt16 kStatusDiskFull = 954;
constexpr SInt32 kStatusLeft = 284;

bool DrawingCustom() { return G_origingParameterPtr && G_origingParameterPtr->Browserusecustomcolor != 0; }

RGBColor DrawingColour(RGBColor Parameterrec::*field) {
    return G_origingParameterPtr ? G_origingParameterPtr->*field : RGBColor{0, 0, 0};
}

void DrawingBlackOnWhite() {
    ForeColor(blackColor);
    BackColor(whiteColor);
}

// Black on white, or with custom colours the text colour on `background`.
void DrawingColours(RGBColor Parameterrec::*background) {
    // Set first so that both colours are defined even when the custom ones are off, whatever the
    // port held before.
    DrawingBlackOnWhite();
    if (!DrawingCustom()) return;
    const RGBColor text = DrawingColour(&Parameterrec::Browsertextcolor);
    const RGBColor back = DrawingColour(background);
    RGBForeColor(&text);
    RGBBackColor(&back);
}

void DrawingErase(const Rect& r, RGBColor Parameterrec::*background) {
    DrawingColours(background);
    EraseRect(&r);
}

SInt32 DrawingFontSize() {
    if (!G_origingParameterPtr) return 9;
    // A reference, so the clamped size is written back into the settings: a stored 4 becomes 9 and
    // a stored 50 becomes 36, for later readers too.
    SInt32& size = G_origingParameterPtr->Browserthumbfontsize;
    size = std::clamp<SInt32>(size, 9, 36);
    return size;
}

// The window's browser record's selected count.
SInt32 DrawingSelected(const Browserrec& b) {
    SInt32 n = 0;
    for (const Browserdateirec* e = b.Dateieintraege; e; e = e->Naechster) n += e->Markiert ? 1 : 0;
    return n;
}

}  // namespace

void Browserlisteundtextfarbesetzen() { DrawingColours(&Parameterrec::Browseruseotherbackground); }
void Browserhintergrundundtextfarbesetzen() { DrawingColours(&Parameterrec::Browseruseotherbackground); }
void Browserseparatorfarbesetzen() { DrawingColours(&Parameterrec::Browseruseotherbackground); }
void Browserpreviewhintergrundundtextfarbesetzen() { DrawingColours(&Parameterrec::Browserbackgroundcolor); }
void Browserstandardfarbesetzen() { DrawingBlackOnWhite(); }

void Browserhintergrunderaserect(const Rect& r) { DrawingErase(r, &Parameterrec::Browseruseotherbackground); }
void Browserseparatoreraserect(const Rect& r) { DrawingErase(r, &Parameterrec::Browseruseotherbackground); }
void Browserpreviewhintergrunderaserect(const Rect& r) { DrawingErase(r, &Parameterrec::Browserbackgroundcolor); }

void Browserlisteeraserect(const Rect& r, bool selected) {
    if (DrawingCustom()) return Browserhintergrunderaserect(r);
    DrawingBlackOnWhite();
    if (selected) {
        // Times 257 spreads an 8-bit level over QuickDraw's 16 bits: 56 becomes 14392, or 0x3838,
        // and 255 would reach the full 65535.
        const RGBColor highlight{UInt16(56 * 257), UInt16(117 * 257), UInt16(215 * 257)};
        RGBBackColor(&highlight);
        EraseRect(&r);
        // The highlight must not stay behind as the port's background, or later text and erasing
        // would use it.
        BackColor(whiteColor);
        ForeColor(blackColor);
    } else {
        EraseRect(&r);
    }
}

void Browsersetfontandsize() {
    const SInt32 size = DrawingFontSize();
    TextFont(G_origingParameterPtr ? short(G_origingParameterPtr->Browserthumbfont) : 0);
    TextSize(short(size));
}

SInt32 Browsergetlinesize() { return DrawingFontSize() + 1; }

namespace pv::browser {

Rect Statusbereich(const Rect& content) {
    // Rect takes top, left, bottom, right. A content area 800 wide and 600 high, starting at 0,
    // gives top 586, left 284, bottom 600, right 785.
    return Rect{SInt16(content.bottom - 14), SInt16(kStatusLeft), content.bottom, SInt16(content.right - 15)};
}

// Fills the first '@' of the template with the entry count and the first '#' with the selected
// positions, counted from 1 and joined into runs. Flags 1, 1, 0, 1 with a count of 3 give "1-2 + 4
// (3 in all)". The count is taken as passed, not derived from the flags, so the two must agree.
std::string Statustext(const std::string& templ, SInt32 entryCount, const std::vector<bool>& selected,
                       SInt32 selectedCount, const std::vector<SInt32>& tasksLeft) {
    std::string text = templ;
    if (const std::size_t at = text.find('@'); at != std::string::npos)
        text.replace(at, 1, std::to_string(entryCount));
    if (selectedCount >= 1) {
        std::string positions;
        std::size_t i = 0;
        while (i < selected.size()) {
            if (!selected[i]) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j + 1 < selected.size() && selected[j + 1]) ++j;
            if (!positions.empty()) positions += " + ";
            positions += std::to_string(i + 1);
            if (j > i) positions += "-" + std::to_string(j + 1);
            i = j + 1;
        }
        if (selectedCount >= 2) positions += " (" + std::to_string(selectedCount) + " in all)";
        if (const std::size_t at = text.find('#'); at != std::string::npos) text.replace(at, 1, positions);
    }
    // The thumbnails the background tasks still have to make, in one sum.
    SInt64 left = 0;
    // A task whose index has passed its count gives a negative rest; skipping it keeps it from
    // lowering the sum of the others.
    for (SInt32 n : tasksLeft)
        if (n > 0) left += n;
    text += ' ';
    if (left > 0) text += "- previews to make: " + std::to_string(left);
    return text;
}

}  // namespace pv::browser

void Erasestatusline(Browserrec* browser, const RGBColor& background, Rect& area) {
    area = Rect{};
    if (!browser || !browser->Browserfenster) return;
    Rect content{};
    GetWindowPortBounds(browser->Browserfenster, &content);
    area = pv::browser::Statusbereich(content);
    // Only the high bytes count. White stands for the browser's own background, so with custom
    // colours a white request is erased in the custom colour.
    const bool white = (background.red >> 8) == 255 && (background.green >> 8) == 255 && (background.blue >> 8) == 255;
    if (white) {
        Browserhintergrunderaserect(area);
    } else {
        RGBBackColor(&background);
        EraseRect(&area);
        ForeColor(blackColor);
    }
}

void Erasestatusline(Browserrec* browser, Rect& statuszeile) {
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    GrafPtr old = nullptr;
    GetPort(&old);
    if (browser && browser->Browserfenster) SetPortWindowPort(browser->Browserfenster);
    Erasestatusline(browser, white, statuszeile);
    SetPort(old);
}

void Itemsausgeben(Browserrec* browser, bool force, const RGBColor& background, SInt32 selectedCount) {
    if (!browser || !browser->Browserfenster) return;
    if (!force && browser->Statuszeilen == 0) return;
    GrafPtr old = nullptr;
    GetPort(&old);
    SetPortWindowPort(browser->Browserfenster);
    Genevasetzen();
    TextSize(9);
    TextFace(0);
    Rect area{};
    Erasestatusline(browser, background, area);
    if (DrawingCustom()) {
        Browserhintergrundundtextfarbesetzen();
    } else {
        Settextcolor(IsWindowHilited(browser->Browserfenster));
    }
    Str255 templ;
    Stringholen(selectedCount == 0 ? kStatusNone : (selectedCount == 1 ? kStatusOne : kStatusMany), templ);
    std::vector<bool> selected;
    for (const Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) selected.push_back(e->Markiert != 0);
    std::vector<SInt32> left;
    // Both numbers are loaded one after the other while a task may be moving on, so the difference
    // is a snapshot; Statustext drops negative ones.
    for (const Previewthreadrec* t : browser->Previewtasks)
        if (t) left.push_back(t->Anzahl.load() - t->Bearbeitungsindex.load());
    std::string text = pv::browser::Statustext(templ.str(), browser->Eintraganzahl, selected, selectedCount, left);
    if (browser->Vorschauplatzmangel) {
        // A preview task stopped because the volume of its files is full.
        Str255 note;
        Stringholen(kStatusDiskFull, note);
        text += ' ';
        text += note.str();
    }
    MoveTo(SInt16(area.left + 1), SInt16(area.bottom - 3));
    DrawString(Str255(text));
    // Font, size and face belong to the window's port, so they are set back before the old port
    // returns.
    Systemfontsetzen();
    TextSize(12);
    TextFace(0);
    SetPort(old);
}

void Itemsausgeben(Browserrec* browser) {
    if (!browser) return;
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    Itemsausgeben(browser, false, white, DrawingSelected(*browser));
}

// With patXor as the pen mode, a second call for the same cell takes the frame away again.
void Browsermarkierung(Browserrec* browser, SInt32 column, SInt32 row, SInt16 penMode) {
    if (!browser || !browser->Browserfenster) return;
    GrafPtr old = nullptr;
    GetPort(&old);
    SetPortWindowPort(browser->Browserfenster);
    RgnHandle clip = NewRgn();
    if (clip) GetClip(clip);
    Rect area{};
    Itemrectholen(browser, area);
    ClipRect(&area);
    // Column and row count from 0 within the item area: cells 100 wide and 120 high in an area
    // starting at left 200, top 0 put column 2, row 1 at left 400, top 120.
    const SInt32 left = area.left + column * browser->Zellenbreite, top = area.top + row * browser->Zellenhoehe;
    const Rect cell{SInt16(top), SInt16(left), SInt16(top + browser->Zellenhoehe), SInt16(left + browser->Zellenbreite)};
    PenSize(2, 2);
    PenMode(penMode);
    FrameRect(&cell);
    PenMode(patCopy);
    PenSize(1, 1);
    if (clip) {
        SetClip(clip);
        DisposeRgn(clip);
    }
    SetPort(old);
}

void Redrawflagged() {
    // The walk starts at the record after the first one, so the head of the list itself is never
    // drawn.
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes) {
        if (!b->Neuzeichnenausstehend) continue;
        // Cleared before the drawing, so a request raised while redrawing stays for the next call.
        // A record without a window loses its request as well.
        b->Neuzeichnenausstehend = false;
        if (!b->Browserfenster) continue;
        GrafPtr old = nullptr;
        GetPort(&old);
        SetPortWindowPort(b->Browserfenster);
        Rect content{};
        GetWindowPortBounds(b->Browserfenster, &content);
        ClipRect(&content);
        Redrawbrowser(b, b->Browserfenster, false, false);
        SetPort(old);
    }
}
