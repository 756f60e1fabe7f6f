/*
 * Runs the modal option dialogs of the drawing, selection, text and transparency tools, moving
 * values between dialog items, the shared settings record and the open image. Each dialog function
 * makes an Optionenlauf, fills the items while the window is still hidden, shows it and loops on
 * item hits until OK or Cancel. Settings are mostly read back from the items after OK, but the
 * transparency dialog, page 1 of the selection dialog and the eraser grid change live data during
 * the loop. Draw procs and event filters receive no context of their own, so they find their
 * dialog's state in file-level globals that are filled before the loop and reset after it.
 */
#include "tools/ToolOptionDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bridges/PrvTextFields.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/FilmKinds.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "platform/memory/MacMemory.h"
#include "records/Globals.h"
#include "bridges/ColorPicker.h"
#include "prefs/SettingsRecords.h"
#include "tools/ColourTable.h"
#include "tools/FilmPalette.h"
#include "tools/Navigator.h"
#include "tools/PencilEraser.h"
#include "tools/Selection.h"
#include "tools/StampSmudgeTools.h"
#include "windows/ImageDrawing.h"
#include "windows/SelectionEnd.h"
#include "windows/SelectionMarquee.h"
#include "windows/WindowTitles.h"
#include "windows/TextRendering.h"

namespace {

// Dereferences the global settings pointer without a test, so the dialog functions return on a
// null pointer before they call this.
Parameterrec& Werkzeugoptionen() { return *G_origingParameterPtr; }

constexpr SInt16 kWerkzeugnamen = 9996;  // 'STR#' of the tool names

// One run of a tool's options dialog: opened hidden at its remembered
// place, shown once set up, closed (remembering the place) at the end.
class Optionenlauf {
public:
    // position_ is a reference into the global position table, so whatever ModalLoeschen writes to
    // it at the end lands in this dialog's slot directly. Two dialogs with the same slot would
    // share one place.
    Optionenlauf(SInt16 id, SInt16 slot) : position_(G_dialogposptr->pos[slot]) {
        dialog_ = Modalzeichnennoshow(id, position_);
    }
    // Runs when the dialog function returns by any path, so early returns need no cleanup of the
    // window. Until then the items stay readable, which is why settings can be fetched after
    // Warten has returned. A dialog that could not be opened is skipped.
    ~Optionenlauf() {
        if (dialog_) ModalLoeschen(dialog_, position_);
    }
    // A copy would close the same dialog a second time in its destructor.
    Optionenlauf(const Optionenlauf&) = delete;
    Optionenlauf& operator=(const Optionenlauf&) = delete;
    DialogRef d() const { return dialog_; }
    void Zeigen() { ShowWindow(GetDialogWindow(dialog_)); }
    // Waits for hits until OK (true) or Cancel (false); `treffer` takes the
    // others.
    template <class Fn>
    bool Warten(Fn treffer, ModalFilterUPP filter = nullptr) {
        SInt16 item = 0;
        for (;;) {
            if (filter)
                Modalwartenauftaste(dialog_, item, filter, true, true);
            else
                Modalwartenauftastenormal(dialog_, item);
            // Items 1 and 2 end the loop and never reach `treffer`. A filter that has dealt with
            // an event itself sets the item to 0, which is neither of them, so the loop goes on.
            if (item == 1 || item == 2) return item == 1;
            treffer(item);
        }
    }

private:
    SInt32& position_;
    DialogRef dialog_ = nullptr;
};

// The shared check boxes of the shape dialogs: each shows a setting and
// stores it on OK (the image's flag as well where there is one).
struct Formhaken {
    SInt16 item;
    // Must not be null, since saving writes through it without a test.
    SInt32* einstellung;
    // Null when the image has no flag of its own. Otherwise the image's flag, not the setting,
    // decides how the box is first shown, while OK writes both.
    SInt32* bildwert;
};

// Any value other than 0 shows as a ticked box.
void Hakenzeigen(DialogRef d, const Formhaken* haken, size_t n) {
    for (size_t i = 0; i < n; ++i)
        Controlstatussetzen(d, haken[i].item, *(haken[i].bildwert ? haken[i].bildwert : haken[i].einstellung) != 0);
}
void Hakenspeichern(DialogRef d, const Formhaken* haken, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // Stored values are normalised to 0 or 1, whatever non-zero value was there before.
        const SInt32 wert = Controlstatusholen(d, haken[i].item) ? 1 : 0;
        *haken[i].einstellung = wert;
        if (haken[i].bildwert) *haken[i].bildwert = wert;
    }
}
// Toggles the box if the item belongs to the table. The result tells Formdialog whether the hit is
// used up or must go on to the dialog's own handler.
bool Hakentreffer(DialogRef d, const Formhaken* haken, size_t n, SInt16 item) {
    for (size_t i = 0; i < n; ++i)
        if (haken[i].item == item) {
            Checkbox(d, item);
            return true;
        }
    return false;
}

void Werkzeugtitel(DialogRef d, SInt16 werkzeug) {
    Str255 name;
    // Strings in a list count from 1 and tools from 0, so tool 0 takes string 1.
    PVGetIndString(name, kWerkzeugnamen, SInt16(werkzeug + 1));
    // Without a name the window keeps the title it was opened with.
    if (!name.empty()) SetWTitle(GetDialogWindow(d), name);
}

// A global point in the dialog's local coordinates.
Point Dialogpunkt(DialogRef d, Point global) {
    GrafPtr alt = nullptr;
    // GlobalToLocal works in the current port, so the dialog's port is made current for the
    // conversion and the caller's port is put back. The point is passed by value, so the event's
    // own location stays as it was.
    GetPort(&alt);
    SetPortDialogPort(d);
    GlobalToLocal(&global);
    SetPort(alt);
    return global;
}

// The shape dialogs: their check boxes (the table), the title of the tool
// (none for -1), and the steps of their own before showing, on other hits
// and on OK.
void Formdialog(SInt16 werkzeug, SInt16 id, SInt16 slot, const Formhaken* haken, size_t n,
                const std::function<void(DialogRef)>& vorbereiten,
                const std::function<void(DialogRef, SInt16)>& treffer,
                const std::function<void(DialogRef)>& speichern) {
    // Opens the dialog hidden and closes it on each return below, including the one after Cancel.
    Optionenlauf lauf(id, slot);
    DialogRef d = lauf.d();
    if (!d) return;
    if (werkzeug >= 0) Werkzeugtitel(d, werkzeug);
    Hakenzeigen(d, haken, n);
    vorbereiten(d);
    lauf.Zeigen();
    // The table's boxes are toggled here, so `treffer` sees only the items that are not in the
    // table.
    if (!lauf.Warten([&](SInt16 item) {
            if (!Hakentreffer(d, haken, n, item)) treffer(d, item);
        }))
        return;
    // Reached only after OK. The boxes are stored first, then `speichern` reads the dialog's own
    // items while the dialog still exists.
    Hakenspeichern(d, haken, n);
    speichern(d);
}

// ---- The eraser's size grid (dialog 198, item 5)

constexpr SInt16 kRadierergitter = 5;
// Distance from one cell to the next: 21 pixels of cell and 1 pixel between cells.
constexpr SInt32 kZelle = 22;
// Largest eraser width and height. The grid has 15 cells each way, which takes 15 * 22 = 330
// pixels.
constexpr SInt32 kGittermax = 15;
DialogRef g_radiererdialog = nullptr;

// `w` and `h` count from 1. Width 3 starts at 3 * 22 - 21 = 45 pixels from the item's left edge
// and ends at 66; width 4 starts at 67.
Rect Gitterzelle(const Rect& item, SInt32 w, SInt32 h) {
    const SInt16 l = SInt16(item.left + w * kZelle - 21), t = SInt16(item.top + h * kZelle - 21);
    return Rect{t, l, SInt16(t + 21), SInt16(l + 21)};
}

// Frames the cell of the current size in XOR mode, so a second call with the same size removes the
// frame again. Changing the size therefore takes one call before the change and one after it;
// otherwise the old frame stays and the new one may be wiped out.
void Gitterrahmen(DialogRef d) {
    const Rect item = Itemrechteck(d, kRadierergitter);
    PenMode(patXor);
    const Rect zelle = Gitterzelle(item, Werkzeugoptionen().Edittoolwidth, Werkzeugoptionen().Edittoolheight);
    FrameRect(&zelle);
    PenNormal();
}

// Draws the whole grid from scratch: each cell shows the eraser at its true size, column for width
// and row for height, as ovals or rectangles depending on the radio button.
void Radierergitter(DialogRef d, DialogItemIndex) {
    const Rect item = Itemrechteck(d, kRadierergitter);
    FrameRect(&item);
    Rect innen = item;
    InsetRect(&innen, 1, 1);
    EraseRect(&innen);
    const bool oval = Controlstatusholen(d, 4);
    for (SInt32 h = 1; h <= kGittermax; ++h)
        for (SInt32 w = 1; w <= kGittermax; ++w) {
            // Centres the shape in its cell. For width 3 this gives 2 * 22 + (22 - 3) / 2 + 1 =
            // 54, so the shape covers 54 to 57 inside the cell from 45 to 66.
            const SInt16 ml = SInt16(item.left + (w - 1) * kZelle + (kZelle - w) / 2 + 1);
            const SInt16 mt = SInt16(item.top + (h - 1) * kZelle + (kZelle - h) / 2 + 1);
            const Rect form{mt, ml, SInt16(mt + h), SInt16(ml + w)};
            if (oval)
                PaintOval(&form);
            else
                PaintRect(&form);
        }
    // The grid has just been erased and redrawn, so a single XOR call leaves the frame visible.
    Gitterrahmen(d);
}

// Shows the size as width x height, for example "3x5". It reads the settings, which a click in the
// grid has already changed.
void Groessezeigen(DialogRef d) {
    const Parameterrec& p = Werkzeugoptionen();
    ItemTextSetzen(d, 7, Str255(std::to_string(p.Edittoolwidth) + "x" + std::to_string(p.Edittoolheight)));
}

// ---- The stamp dialog's sliders and preview (dialog 4044)

constexpr SInt16 kStempelgroesse = 10, kStempelvorschau = 7;
// What the sliders' live actions, the filter and the preview share while the stamp dialog is open.
// The handles are null outside a run.
struct Stempeldialog {
    DialogRef d = nullptr;
    ControlRef groesse = nullptr, glaettung = nullptr;
};
Stempeldialog g_stempel;

void Stempelvorschau(DialogRef d, DialogItemIndex) {
    // Without both sliders there are no values to build a mask from, so the item stays undrawn.
    if (!g_stempel.groesse || !g_stempel.glaettung) return;
    const Rect item = Itemrechteck(d, kStempelvorschau);
    FrameRect(&item);
    Rect innen = item;
    InsetRect(&innen, 1, 1);
    EraseRect(&innen);
    GWorldPtr maske = nullptr;
    CTabHandle tabelle = nullptr;
    // Builds the mask from the sliders' current positions, not from the stored settings, so the
    // preview follows a drag before OK.
    if (Stempelmaskeerzeugen(maske, tabelle, GetControl32BitValue(g_stempel.groesse), false,
                             GetControl32BitValue(g_stempel.glaettung)) == noErr) {
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(maske, &w, &h);
        // A mask larger than the field gets a start left of or above it: in a field from 10 to
        // 110, a mask 140 wide starts at (120 - 140) / 2 = -10. Its middle is then what shows.
        const SInt16 l = SInt16((innen.left + innen.right - w) / 2), t = SInt16((innen.top + innen.bottom - h) / 2);
        Rect quelle{0, 0, SInt16(h), SInt16(w)}, ziel{t, l, SInt16(t + h), SInt16(l + w)};
        // Clipping to the inside of the field keeps a large mask from painting over the frame and
        // the neighbouring items. The old clip is saved first and put back, because later drawing
        // in the dialog relies on it.
        RgnHandle alt = NewRgn();
        GetClip(alt);
        ClipRect(&innen);
        PrvLockGWorld(maske);
        Prvcopybitsgworldtowindowptr(maske, GetDialogWindow(d), quelle, ziel, srcCopy, nullptr);
        PrvUnlockGWorld(maske);
        SetClip(alt);
        DisposeRgn(alt);
    }
    // Stands outside the success branch, so the mask and its colour table are also given up when
    // their creation reports an error part way.
    PrvDisposeGWorld(&maske);
    if (tabelle) DisposeHandle(reinterpret_cast<Handle>(tabelle));
}

// Live action of the size slider: the number field follows the slider and the preview is rebuilt
// at each step.
void Stempelgroesseverfolgen(ControlRef, ControlPartCode) {
    Integersetzen(g_stempel.d, kStempelgroesse, GetControl32BitValue(g_stempel.groesse));
    Stempelvorschau(g_stempel.d, kStempelvorschau);
}
void Stempelglaettungverfolgen(ControlRef, ControlPartCode) { Stempelvorschau(g_stempel.d, kStempelvorschau); }

// A press on one of the sliders is tracked with its live action.
Boolean Stempelfilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    if (event->what == mouseDown) {
        // The event's location is global, while finding and tracking a control need the dialog's
        // local coordinates.
        const Point lokal = Dialogpunkt(d, event->where);
        ControlPartCode teil = 0;
        ControlRef c = FindControlUnderMouse(lokal, GetDialogWindow(d), &teil);
        if (c && (c == g_stempel.groesse || c == g_stempel.glaettung)) {
            GrafPtr alt = nullptr;
            GetPort(&alt);
            SetPortDialogPort(d);
            // This constant makes TrackControl call the action proc given when the slider was
            // created, which is what updates the preview during the drag.
            TrackControl(c, lokal, kControlUseOwnActionProc);
            // Called once more after tracking, so that number and preview match the slider's final
            // position.
            if (c == g_stempel.groesse)
                Stempelgroesseverfolgen(c, 0);
            else
                Stempelglaettungverfolgen(c, 0);
            SetPort(alt);
            *item = 0;
            // Returning true with item 0 marks the press as handled; otherwise the dialog would
            // process the same press again.
            return true;
        }
    }
    // All other events take the shared dialog filter.
    return Rahmenfilter(d, event, item);
}

// ---- Text settings (dialog 4037)

std::string Zweinachkomma(double wert) {
    // Formats with two decimals, so 12.5 becomes "12.50". snprintf cuts an overlong number at the
    // buffer's end instead of writing past it.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", wert);
    return text;
}
double Realholen(DialogRef d, SInt16 item) {
    Str255 text;
    Itemtextholen(d, item, text);
    std::string s(text.view());
    // Accepts a decimal comma as well as a point: "12,5" is read as 12.5.
    std::replace(s.begin(), s.end(), ',', '.');
    // Text that does not start with a number yields 0, so the caller has to limit the result to
    // its own range.
    return std::strtod(s.c_str(), nullptr);
}

// No open image edits a text field: only then may the input style change.
bool Keintextfeldoffen() {
    // The walk starts behind the list's anchor, which is not examined itself. A text box whose
    // left and right edges are equal counts as closed.
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes)
        if (b->Textboxrect.left != b->Textboxrect.right) return false;
    return true;
}

// ---- Rectangles given by numbers (dialog 496)

constexpr SInt16 kRechteckbeschriftungen = 131;  // 'STR#': width, height, right, bottom

// The labels of the third and fourth number: width and height, or right
// and bottom.
void Rechteckbeschriftung(DialogRef d, SInt16 erstes, bool breitehoehe) {
    Str255 a, b;
    PVGetIndString(a, kRechteckbeschriftungen, breitehoehe ? 1 : 3);
    PVGetIndString(b, kRechteckbeschriftungen, breitehoehe ? 2 : 4);
    ItemTextSetzen(d, erstes, a);
    ItemTextSetzen(d, SInt16(erstes + 1), b);
}

// Switching between width/height and right/bottom converts the numbers.
void Rechteckumrechnen(DialogRef d, SInt16 links, bool nachbreitehoehe) {
    // The four numbers lie in consecutive items from `links` on: left, top, then the pair to
    // convert. With left 10, a right edge of 50 becomes width 40, and width 40 becomes right edge
    // 50 again. Each call converts, so it may run only when the mode really changes.
    const SInt32 l = Integerholen(d, links), t = Integerholen(d, SInt16(links + 1));
    const SInt32 c = Integerholen(d, SInt16(links + 2)), e = Integerholen(d, SInt16(links + 3));
    // The absolute value keeps a right edge typed left of the left edge from giving a negative
    // width: left 50 and right 10 give width 40.
    Integersetzen(d, SInt16(links + 2), std::abs(nachbreitehoehe ? c - l : l + c));
    Integersetzen(d, SInt16(links + 3), std::abs(nachbreitehoehe ? e - t : t + e));
}

// Selects the rectangle (clamped to the image) unless it is empty or the
// current rectangular selection already.
void Rechteckauswaehlen(Bildrec* bild, PrvLongRect r) {
    // Parts outside the image are cut off: in an image 100 wide, 80 to 130 becomes 80 to 100, and
    // 120 to 150 collapses to 100 to 100, which counts as empty below.
    r.left = std::clamp<SInt32>(r.left, 0, bild->Bildbreite);
    r.right = std::clamp<SInt32>(r.right, 0, bild->Bildbreite);
    r.top = std::clamp<SInt32>(r.top, 0, bild->Bildhoehe);
    r.bottom = std::clamp<SInt32>(r.bottom, 0, bild->Bildhoehe);
    // An empty result leaves the present selection as it is. The all-zero rectangle that the
    // dialogs start with when nothing rectangular is selected ends here too.
    if (r.right <= 0 || r.bottom <= 0 || r.left >= r.right || r.top >= r.bottom) return;
    const PrvLongRect& m = bild->Markierungsrect;
    // Confirming the dialog without changing the numbers must not rebuild an identical selection.
    if (bild->Markierungsregion && bild->Markierungrechteckig && m.left == r.left && m.top == r.top &&
        m.right == r.right && m.bottom == r.bottom)
        return;
    // The old selection goes first, then the new one is built from the clamped edges.
    Markierungloeschen(bild, true, true);
    Quadratischemarkierung(bild, r.left, r.top, r.right, r.bottom, false);
}

// ---- The transparent colour (dialog 190)

constexpr SInt16 kTransparenzindex = 4, kTransparenzan = 5, kTransparenzpalette = 6, kTransparenzfarbe = 7;
constexpr SInt16 kPickcursor = 135, kZellencursor = 182;
// Layout of the colour table, shared by drawing and hit testing: 256 colours take 32 columns and 8
// rows, or 320 by 80 pixels.
constexpr SInt32 kZellenspalten = 32, kZellengroesse = 10;

// The colour being chosen. The transparency dialog and page 1 of the selection dialog both use it,
// which lets them share the draw procs and the hit test of the colour table.
struct Transparenzdialog {
    Bildrec* bild = nullptr;
    DialogRef d = nullptr;
    // Position in the image's palette. It has a meaning only for images of at most 8 bits; deeper
    // images go by `farbe` alone.
    SInt32 index = 0;
    RGBColor farbe{};
};
// Its image is null while neither dialog runs; the table's draw proc and hit test check for that.
Transparenzdialog g_transparenz;

bool Gifdokument(const Bildrec* bild) { return bild->Dateityp == FourCC("GIFf"); }

// Returns null when the image has no frames or the current frame number is out of range, so
// callers have to test the result.
Filmframeeintrag* Aktuellesframe(Bildrec* bild) {
    if (!bild->Filmframes || bild->Filmaktuellesframe < 0) return nullptr;
    const SInt32 anzahl = SInt32(GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag)));
    // The index must be below both the number of entries the handle has room for and the stored
    // frame count. With room for 5 entries and a count of 3, frame 3 gives null.
    if (bild->Filmaktuellesframe >= std::min(anzahl, bild->Filmframeanzahl)) return nullptr;
    return reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes) + bild->Filmaktuellesframe;
}

// Where the transparency lives: the image's own values, or for an indexed
// GIF document the current frame's (and the image's too on frame 0).
void Transparenzsetzen(Bildrec* bild, SInt32 index, const RGBColor& farbe, bool an) {
    // Images deeper than 8 bits and documents that are not GIFs get null here and so use the
    // image's own values.
    Filmframeeintrag* frame = bild->Bildtiefe <= 8 && Gifdokument(bild) ? Aktuellesframe(bild) : nullptr;
    if (frame) {
        frame->Frametransparenzindex = index;
        frame->Frametransparenz = an;
    }
    // On a later frame of a GIF the image's values stay untouched, since they go with frame 0.
    if (!frame || bild->Filmaktuellesframe == 0) {
        bild->Transparenzindex = index;
        bild->Transparenzfarbe = farbe;
        bild->Transparenzaktiv = an;
    }
    Fensterinhaltzeichnen(bild, true);
    Filmframedatensetzen(bild);
    if (bild->Referenzfenster) Recalculatereferenzfenster(bild, true);
}

// With the box off, a newly chosen colour is kept in the dialog's state and does not reach the
// image. `erzwingen` is for the hit on the box itself: switching transparency off has to be
// written although the box is now off.
void Transparenzanwenden(bool erzwingen) {
    Transparenzdialog& t = g_transparenz;
    // Comes before the early return, so the colour field shows the new choice even when the image
    // is left alone.
    Invalitem(t.d, kTransparenzfarbe);
    const bool an = Controlstatusholen(t.d, kTransparenzan);
    if (!an && !erzwingen) return;
    Transparenzsetzen(t.bild, t.index, t.farbe, an);
}

// Number of palette colours, for example 16 at 4 bits and 256 at 8 bits. Deeper images give 0,
// which callers take as having no table.
SInt32 Palettengroesse(const Bildrec* bild) {
    return bild->Bildtiefe >= 1 && bild->Bildtiefe <= 8 ? SInt32(1) << bild->Bildtiefe : 0;
}

void Transparenzpalette(DialogRef d, DialogItemIndex nummer) {
    const Bildrec* bild = g_transparenz.bild;
    const Rect item = Itemrechteck(d, nummer);
    if (!bild || Palettengroesse(bild) == 0) return;
    for (SInt32 i = 0; i < Palettengroesse(bild); ++i) {
        // Colours run row by row: colour 37 lies in column 37 % 32 = 5 and row 37 / 32 = 1, so 50
        // pixels right and 10 down.
        const SInt16 l = SInt16(item.left + (i % kZellenspalten) * kZellengroesse);
        const SInt16 t = SInt16(item.top + (i / kZellenspalten) * kZellengroesse);
        const Rect zelle{t, l, SInt16(t + kZellengroesse), SInt16(l + kZellengroesse)};
        RGBForeColorFillRect(&zelle, &bild->Bildpalette[i]);
        // The chosen colour is marked by a black frame drawn over its own cell, so a change of
        // index needs the whole item redrawn.
        if (i == g_transparenz.index) {
            ForeColor(blackColor);
            FrameRect(&zelle);
        }
    }
    // Puts black back as the foreground colour for what the dialog draws next.
    ForeColor(blackColor);
}

// Shows the chosen colour itself, so it works for images of any depth.
void Transparenzfarbfeld(DialogRef d, DialogItemIndex nummer) {
    Rect r = Itemrechteck(d, nummer);
    FrameRect(&r);
    InsetRect(&r, 1, 1);
    RGBForeColorFillRect(&r, &g_transparenz.farbe);
    ForeColor(blackColor);
}

// The colour-table cell under a dialog point; -1 outside.
SInt32 Palettenzelle(DialogRef d, SInt16 nummer, Point lokal) {
    const Bildrec* bild = g_transparenz.bild;
    const Rect item = Itemrechteck(d, nummer);
    if (!bild || Palettengroesse(bild) == 0 || !PtInRect(lokal, &item)) return -1;
    // The reverse of the drawing layout: 53 pixels right and 12 down give 1 * 32 + 5 = 37.
    const SInt32 i = (lokal.v - item.top) / kZellengroesse * kZellenspalten + (lokal.h - item.left) / kZellengroesse;
    // The column is tested by itself because a press right of column 31 would otherwise count as a
    // cell of the next row. The second test rejects cells beyond the palette, such as cell 20 of a
    // 16-colour image.
    return (lokal.h - item.left) / kZellengroesse < kZellenspalten && i < Palettengroesse(bild) ? i : -1;
}

// The colour of the image pixel under a global point when it lies in the
// image's main window; false elsewhere.
bool Farbeausbildholen(Bildrec* bild, Point global, SInt16& index, RGBColor& farbe) {
    WindowRef fenster = nullptr;
    // Only the content of this image's main window counts, not its title bar or any other window.
    if (FindWindow(global, &fenster) != inContent || fenster != bild->Bildfenster) return false;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(fenster);
    Point lokal = global;
    GlobalToLocal(&lokal);
    SetPort(alt);
    Rect inhalt;
    GetWindowPortBounds(fenster, &inhalt);
    // The rightmost and lowest 15 pixels of the content are not taken as image, nor are points
    // left of or above it.
    if (lokal.h >= inhalt.right - 15 || lokal.v >= inhalt.bottom - 15 || lokal.h < 0 || lokal.v < 0) return false;
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxyohnecheck(bild, lokal, x, y);
    // The converted point can lie beside the image when the window is larger than it, so it is
    // tested before the pixel is read.
    if (x < 0 || y < 0 || x >= bild->Bildbreite || y >= bild->Bildhoehe) return false;
    return Punktfarbeholen(bild, x, y, index, farbe, 1);
}

// Picks from the colour table or the image window on a press.
Boolean Transparenzfilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    Transparenzdialog& t = g_transparenz;
    if (event->what == mouseDown) {
        // The colour table in the dialog is tried first, the image window only if the press missed
        // the table.
        const SInt32 zelle = Palettenzelle(d, kTransparenzpalette, Dialogpunkt(d, event->where));
        SInt16 index = SInt16(t.index);
        RGBColor farbe = t.farbe;
        bool gewaehlt = false;
        if (zelle >= 0) {
            index = SInt16(zelle);
            gewaehlt = true;
        } else if (Farbeausbildholen(t.bild, event->where, index, farbe)) {
            gewaehlt = true;
        }
        if (gewaehlt) {
            t.index = index;
            // Up to 8 bits the colour comes from the palette entry, so index and colour agree
            // whether the table or the image was pressed. Only deeper images use the picked pixel
            // colour.
            if (t.bild->Bildtiefe <= 8) {
                t.farbe = t.bild->Bildpalette[index & 255];
                Integersetzen(d, kTransparenzindex, index);
                Itemtextselektieren(d, kTransparenzindex);
                Invalitem(d, kTransparenzpalette);
            } else {
                t.farbe = farbe;
            }
            // Without force: while the box is off, a pick changes the dialog but not the image.
            Transparenzanwenden(false);
            *item = 0;
            // With item 0 the press is finished and the dialog does no more with it.
            return true;
        }
    }
    return Rahmenfilter(d, event, item);
}


// ---- The selection options (dialog 488 with its pages 1950 to 1952)

constexpr SInt16 kAuswahlseite = 3, kAuswahlseitenlabel = 4, kErsteseite = 1949;

// State of the selection dialog shared with its filter. The fixed items stay for the whole run,
// while the items of one page at a time are appended behind them.
struct Auswahldialog {
    Bildrec* bild = nullptr;
    DialogRef d = nullptr;
    SInt16 basis = 0;     // the item count before the page's items
    // Counts from 1 and tells which page's items currently follow the fixed ones.
    SInt16 seite = 1;
    // Page 2's rectangle, held as edges even when the page shows width and height, and kept while
    // other pages are shown.
    PrvLongRect rechteck{0, 0, 0, 0};
    // Draw procs of page 1. They are made when that page is filled and released when it is saved
    // or cancelled.
    UserItemUPP palette = nullptr, feld = nullptr;
};
Auswahldialog g_auswahl;

// Turns an item number within the page into the dialog's item number. With 4 fixed items, B(1) is
// item 5.
SInt16 B(SInt16 k) { return SInt16(g_auswahl.basis + k); }

// Page 1 is live: a new colour goes to the image's selection at once.
void Auswahlfarbeanwenden() {
    Bildrec* bild = g_auswahl.bild;
    Invalitem(g_auswahl.d, B(5));
    // Without a selection there is nothing to colour yet; the choice waits in the dialog's state
    // until the page is saved.
    if (!bild->Markierungsregion) return;
    bild->Markierungshintergrundindex = SInt16(g_transparenz.index);
    bild->Markierungshintergrund = g_transparenz.farbe;
    bild->Markierungshintergrundaktiv = Controlstatusholen(g_auswahl.d, B(3)) ? 1 : 0;
    Fensterinhaltzeichnen(bild, true);
}

// Fills the items of the page in a.seite. That page's items must already be appended, because B()
// counts from the end of the fixed items.
void Auswahlseitefuellen() {
    Auswahldialog& a = g_auswahl;
    DialogRef d = a.d;
    Bildrec* bild = a.bild;
    Parameterrec& p = Werkzeugoptionen();
    switch (a.seite) {
    case 1:
        // Images deeper than 8 bits have no palette index to type, so the index field and the item
        // before it are hidden.
        if (bild->Bildtiefe > 8) {
            HideDialogItem(d, B(1));
            HideDialogItem(d, B(2));
        }
        Integersetzen(d, B(2), g_transparenz.index);
        Controlstatussetzen(d, B(3), bild->Markierungshintergrundaktiv != 0);
        a.palette = Useritemsetzen(d, B(4), Transparenzpalette);
        a.feld = Useritemsetzen(d, B(5), Transparenzfarbfeld);
        Integersetzen(d, B(10), p.Editcopywithopacypercent);
        Controlstatussetzen(d, B(11), p.Editcopywithopacy != 0);
        Controlstatussetzen(d, B(12), bild->Vonmittezeichnen != 0);
        break;
    case 2: {
        // The stored setting is inverted: 0 means width and height, 1 means right and bottom.
        const bool breitehoehe = p.Dialogshowwidthheight == 0;
        Radiobuttons(d, B(1), B(2), breitehoehe ? B(1) : B(2));
        Rechteckbeschriftung(d, B(5), breitehoehe);
        Integersetzen(d, B(7), a.rechteck.left);
        Integersetzen(d, B(8), a.rechteck.top);
        // The rectangle is held as edges, so width and height are worked out for display: edges 10
        // and 50 show as 40.
        Integersetzen(d, B(9), breitehoehe ? a.rechteck.right - a.rechteck.left : a.rechteck.right);
        Integersetzen(d, B(10), breitehoehe ? a.rechteck.bottom - a.rechteck.top : a.rechteck.bottom);
        Controlstatussetzen(d, B(11), p.Scaleafterselection != 0);
        Integersetzen(d, B(13), p.Scaleafterselectionwidth);
        Integersetzen(d, B(15), p.Scaleafterselectionheight);
        Itemtextselektieren(d, B(7));
        break;
    }
    default:
        Integersetzen(d, B(5), p.Editpredefinedwidth);
        Integersetzen(d, B(6), p.Editpredefinedheight);
        Itemtextselektieren(d, B(5));
        break;
    }
}

// What OK or a page switch keeps of the page shown.
void Auswahlseitespeichern() {
    // Reads the items of the page shown, so it has to run before they are removed. For page 1 it
    // also releases the draw procs, so it may run only once per filling of that page.
    Auswahldialog& a = g_auswahl;
    DialogRef d = a.d;
    Bildrec* bild = a.bild;
    Parameterrec& p = Werkzeugoptionen();
    switch (a.seite) {
    case 1: {
        const bool aktiv = Controlstatusholen(d, B(3));
        // A deeper image has no valid index to store and keeps its old one; its colour is stored
        // in either case.
        if (bild->Bildtiefe <= 8) bild->Markierungshintergrundindex = SInt16(g_transparenz.index);
        bild->Markierungshintergrund = g_transparenz.farbe;
        bild->Markierungshintergrundaktiv = aktiv ? 1 : 0;
        // With this box ticked, the same colour also becomes the setting for copying with
        // transparency.
        if (Controlstatusholen(d, B(7))) {
            p.Copytransparentindex = SInt16(g_transparenz.index);
            p.Copytransparentcolor = g_transparenz.farbe;
            p.Copytransparentactive = aktiv ? 1 : 0;
        }
        SInt32 prozent = Integerholen(d, B(10));
        Bereichstest(prozent, 0, 100);
        p.Editcopywithopacypercent = prozent;
        p.Editcopywithopacy = Controlstatusholen(d, B(11)) ? 1 : 0;
        bild->Vonmittezeichnen = Controlstatusholen(d, B(12)) ? 1 : 0;
        p.Editdarwfromcenter = bild->Vonmittezeichnen;
        // The page's items are about to disappear, either by a page switch or because the dialog
        // closes, so their draw procs are no longer needed.
        Useritemfreigeben(a.palette);
        Useritemfreigeben(a.feld);
        break;
    }
    case 2: {
        const bool rechtsunten = Controlstatusholen(d, B(2));
        p.Dialogshowwidthheight = rechtsunten ? 1 : 0;
        PrvLongRect r{Integerholen(d, B(7)), Integerholen(d, B(8)), Integerholen(d, B(9)), Integerholen(d, B(10))};
        // Goes back to edges: left 10 and width 40 give right 50. The shared rectangle never holds
        // a width or height.
        if (!rechtsunten) {
            r.right += r.left;
            r.bottom += r.top;
        }
        a.rechteck = r;
        p.Scaleafterselection = Controlstatusholen(d, B(11)) ? 1 : 0;
        SInt32 w = Integerholen(d, B(13)), h = Integerholen(d, B(15));
        // Width and height for scaling after a selection are limited to 16 to 4096 on saving, not
        // while typing.
        Bereichstest(w, 16, 4096);
        Bereichstest(h, 16, 4096);
        p.Scaleafterselectionwidth = w;
        p.Scaleafterselectionheight = h;
        break;
    }
    default:
        p.Editpredefinedwidth = Integerholen(d, B(5));
        p.Editpredefinedheight = Integerholen(d, B(6));
        break;
    }
}

// The order matters: the old page is saved while its items exist, then they are removed, the page
// number changes, the new items are appended and only then filled.
void Auswahlseitezeigen(SInt16 seite) {
    Auswahldialog& a = g_auswahl;
    // Choosing the page already shown does nothing, so its items are neither saved nor rebuilt.
    if (seite == a.seite) return;
    Auswahlseitespeichern();
    // Removes exactly the page's items: with 16 items in all and 4 fixed ones, the last 12 go.
    ShortenDITL(a.d, SInt16(CountDITL(a.d) - a.basis));
    a.seite = seite;
    AppendDialogItemList(a.d, SInt16(kErsteseite + seite), overlayDITL);
    // After a switch by keyboard the pop-up still shows the old page, so it is set as well.
    Popcontrolwertsetzen(a.d, kAuswahlseite, seite);
    Auswahlseitefuellen();
    Werkzeugoptionen().Editlastselectiontab = seite;
    Invalfenster(GetDialogWindow(a.d));
}

// Command with a digit chooses a page (not beyond the pop-up's last),
// control-command-Tab the next; the colour table of page 1 takes clicks.
Boolean Auswahlfilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    Auswahldialog& a = g_auswahl;
    ControlRef seiten = DialogControlHandleHolen(d, kAuswahlseite);
    // The pop-up's maximum is the limit for the keyboard too. It is 1 when only the first page is
    // offered, so no key can reach the others.
    const SInt32 letzte = seiten ? GetControl32BitMaximum(seiten) : 1;
    if (event->what == keyDown && (event->modifiers & cmdKey)) {
        const char taste = char(event->message & charCodeMask);
        SInt16 neu = 0;
        if (taste >= '1' && taste <= '3' && taste - '0' <= letzte) neu = SInt16(taste - '0');
        // Goes round in a circle: with three pages, page 3 gives 3 % 3 + 1 = 1. With a single page
        // the result is that same page and the switch does nothing.
        if (taste == '\t' && (event->modifiers & controlKey)) neu = SInt16(a.seite % letzte + 1);
        if (neu) {
            Auswahlseitezeigen(neu);
            *item = 0;
            return true;
        }
    }
    // The colour table exists only on page 1 and only for images with a palette. On other pages
    // B(4) is a different item.
    if (event->what == mouseDown && a.seite == 1 && a.bild->Bildtiefe <= 8) {
        const SInt32 zelle = Palettenzelle(d, B(4), Dialogpunkt(d, event->where));
        if (zelle >= 0) {
            g_transparenz.index = zelle;
            g_transparenz.farbe = a.bild->Bildpalette[zelle];
            Integersetzen(d, B(2), zelle);
            Invalitem(d, B(4));
            Auswahlfarbeanwenden();
            *item = 0;
            return true;
        }
    }
    return Rahmenfilter(d, event, item);
}

}  // namespace

// With `alletabs` all three pages are offered and OK also applies page 2's rectangle; without it
// only page 1 can be reached.
void Auswahloptionen(Bildrec* bild, bool alletabs) {
    if (!bild || !G_origingParameterPtr) return;
    Parameterrec& p = Werkzeugoptionen();
    Optionenlauf lauf(488, 22);
    DialogRef d = lauf.d();
    if (!d) return;
    // The colour starts from the selection's background, not from the image's transparency.
    g_transparenz = Transparenzdialog{bild, d, bild->Markierungshintergrundindex, bild->Markierungshintergrund};
    // The items have to be counted before a page is appended, as this count is what B() adds and
    // what a page switch leaves in place.
    g_auswahl = Auswahldialog{bild, d, SInt16(CountDITL(d)), 1};
    // With any other selection, or none, the rectangle stays all zero, which Rechteckauswaehlen
    // ignores on OK.
    if (bild->Markierungsregion && bild->Markierungrechteckig) g_auswahl.rechteck = bild->Markierungsrect;
    ControlRef seiten = DialogControlHandleHolen(d, kAuswahlseite);
    if (!alletabs) {
        if (seiten) SetControl32BitMaximum(seiten, 1);
        HideDialogItem(d, kAuswahlseitenlabel);
    }
    // The remembered page is limited to 1 to 3, since it selects the item list to append.
    const SInt16 start = alletabs ? SInt16(std::clamp<SInt32>(p.Editlastselectiontab, 1, 3)) : 1;
    g_auswahl.seite = start;
    AppendDialogItemList(d, SInt16(kErsteseite + start), overlayDITL);
    Popcontrolwertsetzen(d, kAuswahlseite, start);
    Auswahlseitefuellen();
    lauf.Zeigen();
    Auswahldialog& a = g_auswahl;
    Transparenzdialog& t = g_transparenz;
    const bool ok = lauf.Warten(
        [&](SInt16 item) {
            if (item == kAuswahlseite) {
                Auswahlseitezeigen(SInt16(std::max<SInt32>(1, Popupcontrolwertholen(d, kAuswahlseite))));
                return;
            }
            // Hits are compared by their number within the page. Fixed items give 0 or less and
            // match no case.
            const SInt16 k = SInt16(item - a.basis);
            if (a.seite == 1) {
                switch (k) {
                case 2: {
                    // A negative entry counts as 0. An index beyond the palette is ignored while
                    // typing, and for images deeper than 8 bits the palette size is 0, so nothing
                    // is taken.
                    const SInt32 neu = std::max<SInt32>(0, Integerholen(d, B(2)));
                    if (neu < Palettengroesse(bild)) {
                        t.index = neu;
                        t.farbe = bild->Bildpalette[neu];
                        Invalitem(d, B(4));
                        Auswahlfarbeanwenden();
                    }
                    break;
                }
                case 3:
                case 7:
                case 11:
                case 12: Checkbox(d, item); break;
                case 5:
                    // A free colour can be chosen only for images deeper than 8 bits; indexed
                    // images have to stay within their palette.
                    if (bild->Bildtiefe > 8) {
                        RGBColor neu = t.farbe;
                        if (GetColor(Point{0, 0}, Str255(), &t.farbe, &neu)) {
                            t.farbe = neu;
                            Auswahlfarbeanwenden();
                        }
                    }
                    break;
                case 8:
                    // Takes the image's background colour: directly for deeper images, by palette
                    // index for the others, where the index field and the table's mark have to
                    // follow.
                    if (bild->Bildtiefe > 8) {
                        t.farbe = bild->Hintergrundfarbe;
                    } else if (bild->Hintergrundindex >= 0) {
                        t.index = bild->Hintergrundindex;
                        t.farbe = bild->Bildpalette[t.index & 255];
                        Integersetzen(d, B(2), t.index);
                        Invalitem(d, B(4));
                    }
                    Auswahlfarbeanwenden();
                    break;
                default: break;
                }
            } else if (a.seite == 2) {
                // Only a real change of mode converts the numbers. Pressing the button that is
                // already on would otherwise turn a width into a width a second time.
                if ((k == 1 || k == 2) && !Controlstatusholen(d, item)) {
                    Radiobuttons(d, B(1), B(2), item);
                    Rechteckumrechnen(d, B(7), k == 1);
                    Rechteckbeschriftung(d, B(5), k == 1);
                }
                if (k == 11) Checkbox(d, item);
            }
        },
        Auswahlfilter);
    if (ok) {
        // Comes before the rectangle is used, because saving page 2 is what puts its typed numbers
        // into a.rechteck.
        Auswahlseitespeichern();
        if (alletabs) Rechteckauswaehlen(bild, a.rechteck);
        if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    } else if (a.seite == 1) {
        Useritemfreigeben(a.palette);
        Useritemfreigeben(a.feld);
    }
    g_auswahl = Auswahldialog{};
    g_transparenz = Transparenzdialog{};
}

// Changes show in the image while the dialog is open, so the old values are kept aside and written
// back on Cancel.
void Transparenzoptionen(Bildrec* bild) {
    if (!bild || !G_origingParameterPtr) return;
    Parameterrec& p = Werkzeugoptionen();
    // Runs before the transparency is read, so the dialog starts from the values as they are after
    // this call.
    Farbindexueberpruefen(bild);
    Optionenlauf lauf(190, 19);
    DialogRef d = lauf.d();
    if (!d) return;
    SInt32 index = 0;
    RGBColor farbe{};
    bool an = false;
    Transparentdatenholen(bild, index, farbe, an);
    g_transparenz = Transparenzdialog{bild, d, index, farbe};
    // What Cancel restores: the image's values and the current frame's.
    const SInt32 bildindex = bild->Transparenzindex;
    const RGBColor bildfarbe = bild->Transparenzfarbe;
    const bool bildan = bild->Transparenzaktiv;
    Filmframeeintrag* frame = Aktuellesframe(bild);
    const SInt32 frameindex = frame ? frame->Frametransparenzindex : 0;
    const bool framean = frame && frame->Frametransparenz;

    // There is no palette index to type at more than 8 bits.
    if (bild->Bildtiefe > 8) {
        HideDialogItem(d, 3);
        HideDialogItem(d, 4);
    }
    if (bild->Dateityp == FourCC("    ")) HideDialogItem(d, 9);
    Controlstatussetzen(d, kTransparenzan, an);
    Integersetzen(d, kTransparenzindex, index);
    Controlstatussetzen(d, 11, p.Displayusepatternfortransparency != 0);
    Controlstatussetzen(d, 12, p.Editconverttransparencytoalpha != 0);
    UserItemUPP palette = Useritemsetzen(d, kTransparenzpalette, Transparenzpalette);
    UserItemUPP feld = Useritemsetzen(d, kTransparenzfarbe, Transparenzfarbfeld);
    if (bild->Bildtiefe <= 8) Itemtextselektieren(d, kTransparenzindex);
    lauf.Zeigen();
    Transparenzdialog& t = g_transparenz;
    const bool ok = lauf.Warten(
        [&](SInt16 item) {
            switch (item) {
            case kTransparenzindex: {
                if (bild->Bildtiefe > 8) break;
                // Same rule as for a pick: negative entries count as 0, and indexes beyond the
                // palette change nothing.
                const SInt32 neu = std::max<SInt32>(0, Integerholen(d, kTransparenzindex));
                if (neu < Palettengroesse(bild)) {
                    t.index = neu;
                    t.farbe = bild->Bildpalette[neu];
                    Invalitem(d, kTransparenzpalette);
                    Transparenzanwenden(false);
                }
                break;
            }
            case kTransparenzan:
                Checkbox(d, item);
                // Forced, because switching the box off must reach the image as well.
                Transparenzanwenden(true);
                break;
            case kTransparenzfarbe:
                if (bild->Bildtiefe > 8) {
                    RGBColor neu = t.farbe;
                    if (GetColor(Point{0, 0}, Str255(), &t.farbe, &neu)) {
                        t.farbe = neu;
                        Transparenzanwenden(false);
                    }
                }
                break;
            case 10:
                if (bild->Bildtiefe > 8) {
                    t.farbe = bild->Hintergrundfarbe;
                } else if (bild->Hintergrundindex >= 0 && bild->Hintergrundindex != Integerholen(d, kTransparenzindex)) {
                    // If the field already shows the background index, neither index, field nor
                    // table needs an update.
                    t.index = bild->Hintergrundindex;
                    t.farbe = bild->Bildpalette[t.index & 255];
                    Integersetzen(d, kTransparenzindex, t.index);
                    Invalitem(d, kTransparenzpalette);
                }
                Transparenzanwenden(false);
                break;
            case 9:
            case 11:
            case 12: Checkbox(d, item); break;
            default: break;
            }
        },
        Transparenzfilter);
    // Undoes the live changes. Both the image's values and the frame's are restored because on
    // frame 0 of a GIF both were written, and the views are redrawn to match.
    if (!ok) {
        bild->Transparenzindex = bildindex;
        bild->Transparenzfarbe = bildfarbe;
        bild->Transparenzaktiv = bildan;
        if (frame) {
            frame->Frametransparenzindex = frameindex;
            frame->Frametransparenz = framean;
        }
        Fensterinhaltzeichnen(bild, true);
        Filmframedatensetzen(bild);
        if (bild->Referenzfenster) Recalculatereferenzfenster(bild, true);
    } else {
        const SInt32 muster = Controlstatusholen(d, 11) ? 1 : 0;
        // Compared before the setting is overwritten: only a changed pattern setting needs the
        // other windows redrawn.
        const bool musterneu = muster != p.Displayusepatternfortransparency;
        p.Displayusepatternfortransparency = muster;
        p.Editconverttransparencytoalpha = Controlstatusholen(d, 12) ? 1 : 0;
        const bool an = Controlstatusholen(d, kTransparenzan);
        // While the dialog was open only the current frame was changed. With this box ticked, all
        // frames take the chosen index and state, and so does the image.
        if (Controlstatusholen(d, 9) && bild->Bildtiefe <= 8 && Filmworkslikegif(bild) && bild->Filmframes) {
            // The stored count is limited to the entries that the handle really holds, so the loop
            // stays inside the block.
            const SInt32 anzahl = std::min<SInt32>(
                bild->Filmframeanzahl, SInt32(GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag))));
            auto* frames = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
            for (SInt32 i = 0; i < anzahl; ++i) {
                frames[i].Frametransparenzindex = t.index;
                frames[i].Frametransparenz = an;
            }
            bild->Transparenzindex = t.index;
            bild->Transparenzfarbe = t.farbe;
            bild->Transparenzaktiv = an;
        }
        Bildgeaendert(bild, true, false, false, false);
        // The pattern setting is shared by all images, so each open window has to be drawn again.
        if (musterneu)
            for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes)
                if (b->Bildfenster) Invalfenster(b->Bildfenster);
    }
    Useritemfreigeben(palette);
    Useritemfreigeben(feld);
    g_transparenz = Transparenzdialog{};
}

// Selects a rectangle given by numbers like page 2 of the selection dialog, but rounded to blocks
// of 8 pixels. Nothing is changed before OK.
void Jpegrechteckoptionen(Bildrec* bild) {
    if (!bild || !G_origingParameterPtr) return;
    Parameterrec& p = Werkzeugoptionen();
    Optionenlauf lauf(496, 163);
    DialogRef d = lauf.d();
    if (!d) return;
    const bool breitehoehe = p.Dialogshowwidthheight == 0;
    PrvLongRect r{0, 0, 0, 0};
    if (bild->Markierungsregion && bild->Markierungrechteckig) r = bild->Markierungsrect;
    Radiobuttons(d, 3, 4, breitehoehe ? 3 : 4);
    Rechteckbeschriftung(d, 7, breitehoehe);
    Integersetzen(d, 9, r.left);
    Integersetzen(d, 10, r.top);
    Integersetzen(d, 11, breitehoehe ? r.right - r.left : r.right);
    Integersetzen(d, 12, breitehoehe ? r.bottom - r.top : r.bottom);
    Itemtextselektieren(d, 9);
    lauf.Zeigen();
    const bool ok = lauf.Warten([&](SInt16 item) {
        // Converts only when the mode changes, as pressing the active button again would convert
        // the numbers twice.
        if ((item == 3 || item == 4) && !Controlstatusholen(d, item)) {
            Radiobuttons(d, 3, 4, item);
            Rechteckumrechnen(d, 9, item == 3);
            Rechteckbeschriftung(d, 7, item == 3);
        }
    });
    if (!ok) return;
    const bool rechtsunten = Controlstatusholen(d, 4);
    p.Dialogshowwidthheight = rechtsunten ? 1 : 0;
    // Rounds down to a multiple of 8. Left 13 becomes 8 and width 30 becomes 24, so right is 32
    // and again a multiple of 8.
    auto block = [&](SInt16 item) { return Integerholen(d, item) / 8 * 8; };
    PrvLongRect neu{block(9), block(10), block(11), block(12)};
    if (!rechtsunten) {
        neu.right += neu.left;
        neu.bottom += neu.top;
    }
    // Clamping to the image comes after the rounding, so a right or bottom edge at the image's
    // border need not be a multiple of 8. A width or height under 8 rounds to 0 and selects
    // nothing.
    Rechteckauswaehlen(bild, neu);
    if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
}

void Radiereroptionen(Bildrec* bild) {
    if (!bild || !G_origingParameterPtr) return;
    Parameterrec& p = Werkzeugoptionen();
    // Limited before the dialog opens, because the grid has no cell to frame for a size outside 1
    // to 15. Cancel restores these limited values.
    p.Edittoolwidth = SInt16(std::clamp<SInt32>(p.Edittoolwidth, 1, kGittermax));
    p.Edittoolheight = SInt16(std::clamp<SInt32>(p.Edittoolheight, 1, kGittermax));
    const SInt16 breite = p.Edittoolwidth, hoehe = p.Edittoolheight;
    Optionenlauf lauf(198, 62);
    DialogRef d = lauf.d();
    if (!d) return;
    g_radiererdialog = d;
    // Item 3 stands for the rectangular eraser, item 4 for the round one.
    Radiobuttons(d, 3, 4, bild->Pinselrund ? 4 : 3);
    Controlstatussetzen(d, 6, p.Editusescreenresolutionforeraser != 0);
    Controlstatussetzen(d, 8, p.Editdrawinalphachannel != 0);
    Groessezeigen(d);
    UserItemUPP gitter = Useritemsetzen(d, kRadierergitter, Radierergitter);
    lauf.Zeigen();
    const bool ok = lauf.Warten([&](SInt16 item) {
        switch (item) {
        case 3:
        case 4:
            Radiobuttons(d, 3, 4, item);
            // All cells have to be redrawn, as their shapes follow the radio button.
            Invalitem(d, kRadierergitter);
            break;
        case 6:
        case 8: Checkbox(d, item); break;
        case kRadierergitter: {
            Point maus{};
            // GetMouse reports the position in the current port, so the dialog's port has to be
            // set first.
            SetPortDialogPort(d);
            GetMouse(&maus);
            const Rect r = Itemrechteck(d, kRadierergitter);
            // Takes the XOR frame off the old cell, and so must come before the size changes; the
            // second call frames the new cell.
            Gitterrahmen(d);
            // A press 50 pixels right of the item's edge gives 50 / 22 + 1 = 3. The limits catch
            // presses on the item's outer edge.
            p.Edittoolwidth = SInt16(std::clamp<SInt32>((maus.h - r.left) / kZelle + 1, 1, kGittermax));
            p.Edittoolheight = SInt16(std::clamp<SInt32>((maus.v - r.top) / kZelle + 1, 1, kGittermax));
            Gitterrahmen(d);
            Groessezeigen(d);
            break;
        }
        default: break;
        }
    });
    if (ok) {
        // The shape is stored only on OK, in the image and as the setting, whereas the size is
        // already in the settings.
        bild->Pinselrund = Controlstatusholen(d, 4) ? 1 : 0;
        p.Edittoolkind = bild->Pinselrund;
        p.Editusescreenresolutionforeraser = Controlstatusholen(d, 6) ? 1 : 0;
        p.Editdrawinalphachannel = Controlstatusholen(d, 8) ? 1 : 0;
        if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    } else {
        // Clicks in the grid wrote the size straight into the settings, so Cancel has to put the
        // old one back.
        p.Edittoolwidth = breite;
        p.Edittoolheight = hoehe;
    }
    Useritemfreigeben(gitter);
    g_radiererdialog = nullptr;
}

// Needs no image, because both of its values live only in the settings. Cancel returns before
// anything is stored.
void Bleistiftoptionen() {
    if (!G_origingParameterPtr) return;
    Parameterrec& p = Werkzeugoptionen();
    Optionenlauf lauf(402, 58);
    DialogRef d = lauf.d();
    if (!d) return;
    Radiobuttons(d, 3, 4, p.Editrighthandmode ? 4 : 3);
    Controlstatussetzen(d, 5, p.Editdrawinalphachannel != 0);
    lauf.Zeigen();
    const bool ok = lauf.Warten([&](SInt16 item) {
        if (item == 3 || item == 4) Radiobuttons(d, 3, 4, item);
        if (item == 5) Checkbox(d, 5);
    });
    if (!ok) return;
    p.Editrighthandmode = Controlstatusholen(d, 4) ? 1 : 0;
    p.Editdrawinalphachannel = Controlstatusholen(d, 5) ? 1 : 0;
}

void Rundrechteckoptionen(Bildrec* bild, SInt16 werkzeug) {
    if (!bild || !G_origingParameterPtr) return;
    Parameterrec& p = Werkzeugoptionen();
    // The table points at the live settings, but Formdialog writes through it only after OK.
    const Formhaken haken[] = {{7, &p.Editdarwfromcenter, &bild->Vonmittezeichnen},
                               {8, &p.Editfontantialias, &bild->Textglaettung},
                               {9, &p.Editdrawinalphachannel, nullptr},
                               {10, &p.Editusebackgroundcolorforfill, nullptr}};
    Formdialog(
        werkzeug, 409, 53, haken, 4,
        [&](DialogRef d) {
            Integersetzen(d, 4, p.Editroundedrectxradius);
            Integersetzen(d, 6, p.Editroundedrectyradius);
            Itemtextselektieren(d, 4);
        },
        [](DialogRef, SInt16) {},
        [&](DialogRef d) {
            // The radii are limited to 1 to 100 when stored, so the field may hold other values
            // while the user types.
            SInt32 rx = Integerholen(d, 4), ry = Integerholen(d, 6);
            Bereichstest(rx, 1, 100);
            Bereichstest(ry, 1, 100);
            p.Editroundedrectxradius = rx;
            p.Editroundedrectyradius = ry;
        });
}

void Formoptionen(Bildrec* bild, SInt16 werkzeug) {
    if (!bild || !G_origingParameterPtr) return;
    Parameterrec& p = Werkzeugoptionen();
    const Formhaken haken[] = {{3, &p.Editdarwfromcenter, &bild->Vonmittezeichnen},
                               {4, &p.Editfontantialias, &bild->Textglaettung},
                               {5, &p.Editcliptovisiblearea, nullptr},
                               {6, &p.Editdrawinalphachannel, nullptr},
                               {7, &p.Editusebackgroundcolorforfill, nullptr}};
    // This dialog has nothing but the table's check boxes, so its three own steps are empty.
    Formdialog(werkzeug, 410, 52, haken, 5, [](DialogRef) {}, [](DialogRef, SInt16) {}, [](DialogRef) {});
}

void Linienoptionen(Bildrec* bild) {
    if (!bild || !G_origingParameterPtr) return;
    Parameterrec& p = Werkzeugoptionen();
    const Formhaken haken[] = {{3, &p.Editfontantialias, &bild->Textglaettung},
                               {10, &p.Editdrawinalphachannel, nullptr}};
    // With -1 for the tool the window keeps its own title.
    Formdialog(
        -1, 411, 51, haken, 2,
        [&](DialogRef d) {
            // Line types 0 to 2 belong to the radio buttons 5 to 7. A stored type outside that
            // range is shown as the nearest one, so that one button is always on.
            Radiobuttons(d, 5, 7, SInt16(5 + std::clamp<SInt32>(p.Editlinetype, 0, 2)));
            Integersetzen(d, 8, p.Editlinearrowsize);
            Itemtextselektieren(d, 8);
        },
        [](DialogRef d, SInt16 item) {
            if (item >= 5 && item <= 7) Radiobuttons(d, 5, 7, item);
        },
        [&](DialogRef d) {
            // The reverse mapping: the button that is on, less 5, is the type.
            for (SInt16 i = 5; i <= 7; ++i)
                if (Controlstatusholen(d, i)) p.Editlinetype = i - 5;
            SInt32 groesse = Integerholen(d, 8);
            Bereichstest(groesse, 1, 100);
            p.Editlinearrowsize = groesse;
        });
}

void Stempeloptionen() {
    if (!G_origingParameterPtr) return;
    Parameterrec& p = Werkzeugoptionen();
    Optionenlauf lauf(4044, 113);
    DialogRef d = lauf.d();
    if (!d) return;
    WindowRef fenster = GetDialogWindow(d);
    // Items 5 and 8 only give the places where the two sliders are created.
    const Rect r5 = Itemrechteck(d, 5), r8 = Itemrechteck(d, 8);
    // The dialog has to be known here before the sliders exist, because their live actions draw
    // into g_stempel.d.
    g_stempel = Stempeldialog{d, nullptr, nullptr};
    // The start value is limited to the slider's own range, as the stored size may lie outside it.
    CreateSliderControl(fenster, &r5, std::clamp<SInt32>(p.Editstampsize, 1, 255), 1, 255, kControlSliderDoesNotPoint,
                        0, true, Stempelgroesseverfolgen, &g_stempel.groesse);
    CreateSliderControl(fenster, &r8, std::clamp<SInt32>(p.Editstampsmoothness, 0, 100), 0, 100,
                        kControlSliderDoesNotPoint, 0, true, Stempelglaettungverfolgen, &g_stempel.glaettung);
    Integersetzen(d, kStempelgroesse, std::clamp<SInt32>(p.Editstampsize, 1, 255));
    Itemtextselektieren(d, kStempelgroesse);
    Controlstatussetzen(d, 4, p.Editusestampedasmaster != 0);
    // Set after the sliders are made, since the preview takes its values from them.
    UserItemUPP vorschau = Useritemsetzen(d, kStempelvorschau, Stempelvorschau);
    lauf.Zeigen();
    const bool ok = lauf.Warten(
        [&](SInt16 item) {
            if (item == 4) Checkbox(d, 4);
            // A typed size moves the slider and redraws the preview at once. Only the slider gets
            // the limited value; the text stays as typed, so the user can go on typing.
            if (item == kStempelgroesse && g_stempel.groesse) {
                SInt32 wert = Integerholen(d, kStempelgroesse);
                Bereichstest(wert, 1, 255);
                SetControl32BitValue(g_stempel.groesse, wert);
                SetPortDialogPort(d);
                Stempelvorschau(d, kStempelvorschau);
            }
        },
        Stempelfilter);
    if (ok) {
        // The sliders, not the number field, give the stored values, so those are always in range.
        // If a slider could not be created, the old setting is kept.
        p.Editstampsize = g_stempel.groesse ? GetControl32BitValue(g_stempel.groesse) : p.Editstampsize;
        p.Editstampsmoothness = g_stempel.glaettung ? GetControl32BitValue(g_stempel.glaettung) : p.Editstampsmoothness;
        p.Editusestampedasmaster = Controlstatusholen(d, 4) ? 1 : 0;
    }
    // The sliders go before `lauf` closes their window at the end of the function, and the global
    // is reset so that no handle to them remains.
    if (g_stempel.groesse) DisposeControl(g_stempel.groesse);
    if (g_stempel.glaettung) DisposeControl(g_stempel.glaettung);
    g_stempel = Stempeldialog{};
    Useritemfreigeben(vorschau);
}

void Userdefinedaspectratio() {
    if (!G_origingParameterPtr) return;
    Parameterrec& p = Werkzeugoptionen();
    // Pointers to the four stored pairs, so that one loop can fill the fields and another can read
    // them back.
    SInt32* const x[4] = {&p.Editselarrx0, &p.Editselarrx1, &p.Editselarrx2, &p.Editselarrx3};
    SInt32* const y[4] = {&p.Editselarry0, &p.Editselarry1, &p.Editselarry2, &p.Editselarry3};
    Optionenlauf lauf(199, 147);
    DialogRef d = lauf.d();
    if (!d) return;
    for (SInt16 i = 0; i < 4; ++i) {
        // Each pair takes two fields, four items apart from the next pair: 4 and 6, 8 and 10, 12
        // and 14, 16 and 18.
        Integersetzen(d, SInt16(4 + 4 * i), *x[i]);
        Integersetzen(d, SInt16(6 + 4 * i), *y[i]);
    }
    Itemtextselektieren(d, 4);
    lauf.Zeigen();
    // No item needs a reaction of its own; the fields are read once after OK.
    if (!lauf.Warten([](SInt16) {})) return;
    for (SInt16 i = 0; i < 4; ++i) {
        *x[i] = Integerholen(d, SInt16(4 + 4 * i));
        *y[i] = Integerholen(d, SInt16(6 + 4 * i));
    }
}

void Textparameter(Bildrec* bild) {
    if (!bild || !G_origingParameterPtr) return;
    Parameterrec& p = Werkzeugoptionen();
    Optionenlauf lauf(4037, 20);
    DialogRef d = lauf.d();
    if (!d) return;
    ItemTextSetzen(d, 4, Str255(Zweinachkomma(bild->Textgroesse)));
    Itemtextselektieren(d, 4);
    // Brings the size menu in line with the number in field 4. During the loop this runs after
    // typing, and the reverse call runs after a choice from the menu.
    Groessemenuesetzen(d, 5, 4);
    Controlstatussetzen(d, 6, p.Edittextsizebase72ppi != 0);
    Integersetzen(d, 8, p.Edittextdefaultwidth);
    // Alignments 0 to 2 belong to the radio buttons 10 to 12.
    Radiobuttons(d, 10, 12, SInt16(10 + std::clamp<SInt32>(bild->Textausrichtung, 0, 2)));
    // Each of the seven style bits has its own box, items 14 to 20. Style 5 has bits 0 and 2 set
    // and ticks items 14 and 16.
    for (SInt16 bit = 0; bit < 7; ++bit) Controlstatussetzen(d, SInt16(14 + bit), (bild->Textstil >> bit) & 1);
    Controlstatussetzen(d, 21, p.Edittexttoolfillbackground != 0);
    Controlstatussetzen(d, 22, p.Editunicodeinput != 0);
    Controlflagsetzen(d, 22, Keintextfeldoffen());
    Controlstatussetzen(d, 23, bild->Textglaettung != 0);
    // Decides which items can be used: alignment and smoothing are off with Unicode input, and
    // smoothing also needs a 32-bit image. It runs once before showing and after each hit, because
    // item 22 can change.
    auto freigeben = [&] {
        const bool unicode = Controlstatusholen(d, 22);
        for (SInt16 i = 10; i <= 12; ++i) Controlflagsetzen(d, i, !unicode);
        Controlflagsetzen(d, 23, !unicode && bild->Bildtiefe >= 32);
    };
    freigeben();
    lauf.Zeigen();
    const bool ok = lauf.Warten([&](SInt16 item) {
        if (item == 4) Groessemenuesetzen(d, 5, 4);
        if (item == 5) Popupmenuewertsetzen(d, 5, 4);
        if (item >= 10 && item <= 12) Radiobuttons(d, 10, 12, item);
        if (item == 6 || (item >= 14 && item <= 23)) Checkbox(d, item);
        freigeben();
    });
    if (!ok) return;
    // An empty or unreadable size comes back as 0 and is stored as 0.01; the upper limit is 1000.
    p.Edittextsize = std::clamp(Realholen(d, 4), 0.01, 1000.0);
    // From here on each value is stored twice: as the setting and in the open image.
    bild->Textgroesse = p.Edittextsize;
    p.Edittextsizebase72ppi = Controlstatusholen(d, 6) ? 1 : 0;
    SInt32 breite = Integerholen(d, 8);
    Bereichstest(breite, 10, 500);
    p.Edittextdefaultwidth = breite;
    for (SInt16 i = 10; i <= 12; ++i)
        if (Controlstatusholen(d, i)) p.Editfontalign = i - 10;
    bild->Textausrichtung = p.Editfontalign;
    // Collects the boxes back into bits, so items 14 and 16 give 1 + 4 = 5.
    SInt32 stil = 0;
    for (SInt16 bit = 0; bit < 7; ++bit)
        if (Controlstatusholen(d, SInt16(14 + bit))) stil |= 1 << bit;
    p.Editfontstyle = stil;
    bild->Textstil = stil;
    p.Edittexttoolfillbackground = Controlstatusholen(d, 21) ? 1 : 0;
    p.Editunicodeinput = Controlstatusholen(d, 22) ? 1 : 0;
    // For shallower images the smoothing box is disabled, so its state must change neither the
    // setting nor the image.
    if (bild->Bildtiefe >= 32) {
        p.Editfontantialias = Controlstatusholen(d, 23) ? 1 : 0;
        bild->Textglaettung = p.Editfontantialias;
    }
    Textparameteraktualisieren(bild);
}

// Carries the image's text values over to its open text object, if there is one, and has the text
// box redrawn. A null image is ignored.
void Textparameteraktualisieren(Bildrec* bild) {
    if (!bild) return;
    if (bild->Texttxnobjekt) {
        PrvTXNSetFont(bild->Texttxnobjekt, SInt16(bild->Textschriftindex));
        // The text object works in window pixels, so the size is multiplied by the zoom: a real
        // size of 12 at factor 2 gives 24.
        const double groesse = Getrealfontsize(bild, bild->Textgroesse) * bild->Zoomfaktory;
        // The size is passed as a fixed-point number with 16 fraction bits, so 24 becomes 24 *
        // 65536 = 1572864. Rounding instead of cutting keeps fractional sizes as close as the
        // format allows.
        PrvTXNSetSize(bild->Texttxnobjekt, Fixed(std::lround(groesse * 65536.0)));
        Style stil = 0;
        // The stored style bits are translated into the system's Style value before the text
        // object gets them.
        Textstilholen(bild->Textstil, stil);
        PrvTXNSetStyle(bild->Texttxnobjekt, stil);
    }
    Invaltextbox(bild);
}
