/*
 * Runs the palette that shows an image's animation frames as a strip of thumbnails, with the
 * current frame's delay, colours and transparency above it. Filmfenstertoggeln builds the window
 * and Schliessen takes it down. In between, clicks and keys change the current frame or the image;
 * Filmframedatensetzen refreshes the fields and Redrawfilmthumbarea the strip. The palette's state
 * lives in the Bildrec, where a null Filmfenster means closed. Drawing and hit testing share
 * Filmzellenbreite, so it must be set from Filmzellen before thumbnails are placed or clicks are
 * turned into frame numbers.
 */
#include "tools/FilmPalette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/FilmKinds.h"
#include "foundation/Geometry.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/Messages.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Utilities.h"
#include "foundation/PalettePlacement.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "foundation/UpperServices.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Events.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Icons.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextEdit.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "tools/ToolHelpers.h"
#include "windows/DragHandlers.h"
#include "windows/WindowDrags.h"
#include "windows/FilmFrameCommands.h"
#include "windows/Screens.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kKeinefilmframes = 511;     // alert: the image has no frames
constexpr SInt16 kFilmtitel = 508;           // program strings: the title and control titles
constexpr SInt16 kVerzoegerungalletitel = 486;
constexpr SInt16 kPalette1titel = 505, kPalette2titel = 506;
constexpr SInt16 kTransparenzoptionentitel = 1071;
constexpr SInt16 kAlleframestitel = 1264;
constexpr SInt16 kFilmtexte = 150;           // string list: 6 transparency, 7 delay, 8 unit, 9 loop
constexpr SInt16 kEinfuegenicon = 632, kLoeschenicon = 610;
constexpr SInt16 kFilmschrift = 3;           // the interface font (Geneva) at 9 points
// Thumbnails start at 64 and are 78 - 6 = 72 high, so they end at 136. The strip runs from 61 to
// 139, which leaves 3 pixels above and below for the selection frame.
constexpr SInt32 kDaumenoben = 64, kDaumenflaeche = 78;
constexpr SInt32 kAbspielbereichoben = 61, kAbspielbereichunten = 139;

// Asks the Window Manager as well as the stored pointer, so a window that went away without
// Schliessen counts as closed.
bool FilmPaletteOffen(const Bildrec* bild) { return bild && bild->Filmfenster && IsValidWindowPtr(bild->Filmfenster); }

bool Ohneframes(const Bildrec* bild) { return bild->Filmtyp == FourCC("    ") || bild->Filmtyp == 0; }

// Returns the array only when the handle really holds Filmframeanzahl entries, so callers may
// index up to the count less 1 without another check. The pointer goes into the handle's block and
// must be fetched again after a call that could move or resize it.
Filmframeeintrag* Frames(Bildrec* bild) {
    if (!bild->Filmframes || bild->Filmframeanzahl <= 0) return nullptr;
    const SInt32 n = SInt32(GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag)));
    if (n < bild->Filmframeanzahl) return nullptr;
    return reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
}

// Null when there is no usable array or the current number lies outside it; callers then use the
// image's own values or do nothing.
Filmframeeintrag* Aktuellesframe(Bildrec* bild) {
    Filmframeeintrag* f = Frames(bild);
    if (!f || bild->Filmaktuellesframe < 0 || bild->Filmaktuellesframe >= bild->Filmframeanzahl) return nullptr;
    return f + bild->Filmaktuellesframe;
}

SInt32 Breite(const Bildrec* bild) {
    SInt32 w = 0, h = 0;
    Prvgetwindowwidthheight(bild->Filmfenster, &w, &h);
    return w;
}

// Works on the current port, so the palette's port must be set before. StringWidth and GetFontInfo
// measure with this font.
void Schrift() {
    TextFont(kFilmschrift);
    TextSize(9);
    TextFace(0);
}

// Places the delay field right of its label, whose width depends on the text in the string list: a
// label 50 pixels wide puts the field from 62 to 102.
Rect Verzoegerungsrect() {
    Str255 t;
    PVGetIndString(t, kFilmtexte, 7);
    Schrift();
    const SInt16 x = SInt16(StringWidth(t.data) + 12);
    return Rect{8, x, 20, SInt16(x + 40)};
}

// Works on what is already drawn, so the button must be painted first. Pattern, colour and pen are
// put back for the drawing that follows in the same port.
void Dimmen(const Rect& r) {
    const RGBColor weiss{65535, 65535, 65535};
    RGBForeColor(&weiss);
    Prvsetpatgray();
    PenMode(addOver);
    PaintRect(&r);
    Prvsetpatblack();
    ForeColor(blackColor);
    PenNormal();
}

// Without its icon the button becomes an empty framed box, so its place stays visible. Dimming
// comes last because it alters the picture just drawn.
void Knopfzeichnen(const Rect& r, SInt16 icon, bool aktiv) {
    if (CIconHandle h = GetCIcon(icon)) {
        PlotCIcon(&r, h);
        DisposeCIcon(h);
    } else {
        EraseRect(&r);
        FrameRect(&r);
    }
    if (!aktiv) Dimmen(r);
}

// The scroll bar's value is the number of the leftmost frame shown. While the palette is being
// built there is no scroll bar yet, and the strip starts at frame 0.
SInt32 Ersteszelle(const Bildrec* bild) { return bild->Filmschieber ? GetControl32BitValue(bild->Filmschieber) : 0; }

// Here k counts cells from the left edge, not frames. With a step of 102, cell 2 starts at 3 + 2 *
// 102 = 207 and ends at 303. The minimum of 7 keeps a thumbnail at least 1 pixel wide, even if no
// step has been stored yet.
Rect Daumenrect(const Bildrec* bild, SInt32 k) {
    const SInt32 schritt = std::max<SInt32>(bild->Filmzellenbreite, 7);
    const SInt32 x = 3 + k * schritt;
    return Rect{SInt16(kDaumenoben), SInt16(x), SInt16(kDaumenoben + kDaumenflaeche - 6), SInt16(x + schritt - 6)};
}

// Marks the current frame in black and paints the other visible frames' borders white, so calling
// it after a change of frame also wipes the old mark without redrawing the pictures.
void Rahmen(Bildrec* bild, SInt32 erstes, SInt32 zellen) {
    // The <= takes in one cell more than fits completely, the one cut off at the right edge.
    for (SInt32 i = erstes; i < bild->Filmframeanzahl && i - erstes <= zellen; ++i) {
        Rect r = Daumenrect(bild, i - erstes);
        // Moved out by 2 and drawn with a pen of 2, the border lies just outside the picture. Of
        // the gap of 6 between neighbours, each uses 2 and 2 stay free.
        InsetRect(&r, -2, -2);
        PenSize(2, 2);
        ForeColor(i == bild->Filmaktuellesframe ? blackColor : whiteColor);
        FrameRect(&r);
    }
    PenSize(1, 1);
    ForeColor(blackColor);
}

// The range 0 to 1 suits push buttons, radio buttons and check boxes alike. With useWFont the
// control takes the window's font, so Schrift has to run in that port first.
ControlRef Knopf(WindowRef w, const Rect& r, SInt16 titel, SInt16 art) {
    Str255 t;
    Stringholen(titel, t);
    return NewControl(w, &r, t.data, true, 0, 0, 1, SInt16(art | useWFont), 0);
}

ControlRef Listenknopf(WindowRef w, const Rect& r, SInt16 item, SInt16 art) {
    Str255 t;
    PVGetIndString(t, kFilmtexte, item);
    return NewControl(w, &r, t.data, true, 0, 0, 1, SInt16(art | useWFont), 0);
}

// Accepts null, so callers need not check whether a control was created. Disabled controls get
// their value too, otherwise a dimmed box would keep the mark of the previous frame.
void Steuerung(ControlRef c, bool aktiv, SInt32 wert) {
    if (!c) return;
    SetControlValue(c, SInt16(wert));
    if (aktiv) PrvEnableControl(c);
    else PrvDisableControl(c);
}

// Only clears the pointers and disposes nothing. It belongs to the window's end, so that later
// null tests do not find controls of a window that is gone.
void Steuerungenvergessen(Bildrec* bild) {
    bild->Filmpalettensteuerung1 = bild->Filmpalettensteuerung2 = nullptr;
    bild->Filmverzoegerungalle = bild->Filmtransparenzoptionen = nullptr;
    bild->Filmtransparenzbox = bild->Filmschleifenbox = bild->Filmallebox = nullptr;
    bild->Filmschieber = nullptr;
}

// The drag handlers, the position and the text field all refer to the window, so it is deleted
// only after they are dealt with. The position goes into the preferences for the next opening.
void Schliessen(Bildrec* bild) {
    Filmdragroutinenentfernen(bild);
    if (G_origingParameterPtr) G_origingParameterPtr->Windowpositionanimation = Fensterpositionholen(bild->Filmfenster);
    if (bild->Filmverzoegerungsfeld) TEDispose(bild->Filmverzoegerungsfeld);
    bild->Filmverzoegerungsfeld = nullptr;
    Prvfensterloeschen(bild->Filmfenster);
    bild->Filmfenster = nullptr;
    Steuerungenvergessen(bild);
}

}  // namespace

namespace pv::film {

// Scales the image to a height of 72 and counts the whole cells in width w. An image of 640 x 480
// gives a thumbnail 72 * 640 / 480 = 96 wide and a step of 102; a palette 1016 wide then holds 9
// cells.
void Filmzellen(SInt32 bildbreite, SInt32 bildhoehe, SInt32 w, SInt32& daumenbreite, SInt32& schritt, SInt32& zellen) {
    const SInt32 hoehe = kDaumenflaeche - 6;
    // The product is formed in 64 bits so that it cannot overflow for wide images. A height of 0
    // gives a square thumbnail instead of a division by zero.
    daumenbreite = bildhoehe > 0 ? SInt32(SInt64(hoehe) * std::max<SInt32>(bildbreite, 1) / bildhoehe) : hoehe;
    // A very tall, narrow image would come out with width 0. The lower limit keeps the step at 7
    // or more, so the division by it is always defined.
    daumenbreite = std::clamp<SInt32>(daumenbreite, 1, 30000);
    schritt = daumenbreite + 6;
    zellen = w / schritt;
}

// Turns typed seconds into whole milliseconds, with a comma or a point as decimal sign: 0,25
// becomes 0.25 and then 250. Empty text, text without a leading number, zero, negative and
// non-finite values give 1, so the result is never below 1.
SInt32 Filmverzoegerungaustext(const Str255& text) {
    std::string t(text.view());
    std::replace(t.begin(), t.end(), ',', '.');
    const double sekunden = std::strtod(t.c_str(), nullptr);
    if (!std::isfinite(sekunden)) return 1;
    const double ms = std::round(sekunden * 1000);
    if (ms <= 0) return 1;
    // Capped before the cast, because converting a double beyond the range of SInt32 is undefined.
    return SInt32(std::min(ms, 2147483647.0));
}

}  // namespace pv::film

bool Filmeinfuegenmoeglich(const Bildrec* bild) { return bild && Filmworkslikegif(bild); }

bool Filmloeschenmoeglich(const Bildrec* bild) {
    return bild && Filmworkslikegif(bild) && (bild->Filmaktuellesframe > 0 || bild->Filmframeanzahl > 1);
}

// When opening, the order is frames, window, port and font, text field, controls, values and last
// the scroll bar. Each early return leaves Filmfenster null, which the other routines read as
// closed.
void Filmfenstertoggeln(Bildrec* bild) {
    if (!bild) return;
    if (FilmPaletteOffen(bild)) {
        bild->Tabversteckt = 0;
        Schliessen(bild);
        return;
    }
    bild->Filmfenster = nullptr;
    bild->Tabversteckt = 0;
    // An image without frames leads to a question first, and answer 1 runs Bildingifanim. The type
    // is then tested again, because the palette opens only if there are frames now.
    if (Ohneframes(bild)) {
        if (Alrtausfuehrenmitrueckgabe(kKeinefilmframes, 0, Str255(bild->Dateispec.name), Str255()) == 1)
            Bildingifanim(bild);
        if (Ohneframes(bild)) return;
    }
    Point pos{};
    Filmoptimaleposition(bild, pos);
    GDHandle haupt = GetMainDevice();
    const Rect hauptschirm = haupt ? (**haupt).gdRect : Rect{0, 0, 768, 1024};
    // The main screen's width less 8, so 1024 gives 1016, but not below the minimum width.
    const SInt32 w = std::max<SInt32>(pv::film::kFilmmindestbreite, hauptschirm.right - hauptschirm.left - 8);
    // The right edge is capped at 32767, the largest value a Rect coordinate can hold.
    const Rect r{pos.v, pos.h, SInt16(pos.v + pv::film::kFilmhoehe), SInt16(std::min<SInt32>(pos.h + w, 32767))};
    Str255 titel;
    Stringholen(kFilmtitel, titel);
    bild->Filmfenster = Prvfenstererzeugen(titel, r, false, true);
    if (!bild->Filmfenster) return;
    const Parameterrec& p = *G_origingParameterPtr;
    // The stored position replaces the computed one only when the setting is on and
    // Fensterpositionvisible accepts it.
    if (p.Displayfixedtoolwindows && Fensterpositionvisible(p.Windowpositionanimation))
        Fensterpositionsetzen(bild->Filmfenster, p.Windowpositionanimation, false);
    EventHandlerRef ref = nullptr;
    // The handler receives the image record as its data, so the record must outlive this window.
    Prvinstallwindoweventhandler(bild->Filmfenster, pv::services::Shell().Bildeventhandler, &ref, bild,
                                 kEventWindowBoundsChanged);
    Filmdragroutineninstallieren(bild);
    Prvfenstershow(bild->Filmfenster);

    SetPortWindowPort(bild->Filmfenster);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    Rect alles{};
    GetWindowPortBounds(bild->Filmfenster, &alles);
    EraseRect(&alles);
    Schrift();
    // Filmstatussetzen paints a button only when its flag changes; starting from false makes it
    // draw each one that turns out to be usable.
    bild->Filmeinfuegenaktiv = bild->Filmloeschenaktiv = false;

    const Rect feld = Verzoegerungsrect();
    bild->Filmverzoegerungsfeld = TENew(&feld, &feld);
    if (bild->Filmverzoegerungsfeld) {
        TEActivate(bild->Filmverzoegerungsfeld);
        TEAutoView(true, bild->Filmverzoegerungsfeld);
        TESetSelect(0, 0, bild->Filmverzoegerungsfeld);
    }
    WindowRef f = bild->Filmfenster;
    bild->Filmverzoegerungalle = Knopf(f, Rect{28, 6, 40, 86}, kVerzoegerungalletitel, pushButProc);
    bild->Filmpalettensteuerung1 = Knopf(f, Rect{8, 130, 20, 230}, kPalette1titel, radioButProc);
    bild->Filmpalettensteuerung2 = Knopf(f, Rect{28, 130, 40, 230}, kPalette2titel, radioButProc);
    // Both rectangles must be set before Filmframedatensetzen runs, because it calls
    // Filmstatussetzen, which draws into them.
    bild->Filmeinfuegerect = Rect{8, 255, 28, 275};
    bild->Filmloeschrect = Rect{33, 255, 53, 275};
    bild->Filmtransparenzoptionen = Knopf(f, Rect{8, 294, 20, 384}, kTransparenzoptionentitel, pushButProc);
    bild->Filmtransparenzbox = Listenknopf(f, Rect{8, 394, 20, 544}, 6, checkBoxProc);
    bild->Filmschleifenbox = Listenknopf(f, Rect{28, 394, 40, 544}, 9, checkBoxProc);
    bild->Filmallebox = Knopf(f, Rect{8, 594, 20, 894}, kAlleframestitel, checkBoxProc);
    Filmframedatensetzen(bild);
    const SInt32 breite = Breite(bild);
    // The last 11 pixels at the right stay free for the grow box; Filmfenstergroessesetzen keeps
    // the same distance.
    const Rect schieber{SInt16(kAbspielbereichunten), 0, SInt16(pv::film::kFilmhoehe), SInt16(breite - 11)};
    bild->Filmschieber = NewControl(f, &schieber, Str255().data, true, 0, 0, 0, Scrollbarprocholen(true), 0);
    Invalfenster(f);
}

void Filmfensterschliessen(Bildrec* bild) {
    // If the window is already gone, only the pointers are cleared, since Schliessen would still
    // use it.
    if (!FilmPaletteOffen(bild)) {
        if (bild) {
            bild->Filmfenster = nullptr;
            Steuerungenvergessen(bild);
        }
        return;
    }
    Schliessen(bild);
}

// Repaints from stored state, with the strip last. The two button flags are used as they stand and
// not worked out again.
void Redrawfilmfenster(Bildrec* bild) {
    if (!FilmPaletteOffen(bild)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(bild->Filmfenster);
    PenNormal();
    Themefarbesetzen(7);
    Rect alles{};
    GetWindowPortBounds(bild->Filmfenster, &alles);
    EraseRect(&alles);
    // Back to black on white after the theme colour, because QuickDraw tints copied pictures with
    // the port's colours.
    BackColor(whiteColor);
    ForeColor(blackColor);
    Schrift();
    if (TEHandle te = bild->Filmverzoegerungsfeld) {
        Rect v = (**te).viewRect;
        TEUpdate(&v, te);
        InsetRect(&v, -2, -2);
        FrameRect(&v);
    }
    DrawControls(bild->Filmfenster);
    FontInfo fi{};
    GetFontInfo(&fi);
    Str255 t;
    PVGetIndString(t, kFilmtexte, 7);
    MoveTo(6, SInt16(fi.ascent + 6));
    DrawString(t.data);
    PVGetIndString(t, kFilmtexte, 8);
    const Rect feld = Verzoegerungsrect();
    MoveTo(SInt16(feld.right + 6), SInt16(fi.ascent + 6));
    DrawString(t.data);
    Knopfzeichnen(bild->Filmeinfuegerect, kEinfuegenicon, bild->Filmeinfuegenaktiv);
    Knopfzeichnen(bild->Filmloeschrect, kLoeschenicon, bild->Filmloeschenaktiv);
    // Multiplying an 8-bit level by 257 spreads it over 16 bits: 60 gives 15420, and 255 would
    // give 65535.
    RGBColor grau{60 * 257, 60 * 257, 60 * 257};
    RGBForeColor(&grau);
    MoveTo(0, 60);
    LineTo(SInt16(alles.right), 60);
    ForeColor(blackColor);
    Redrawfilmthumbarea(bild, true);
    SetPort(alt);
}

// Pass true when the number of frames or the window's width may have changed, so that the scroll
// bar's range is adapted before its value is read. False leaves the range alone, which is enough
// after scrolling.
void Redrawfilmthumbarea(Bildrec* bild, bool scrollbar) {
    if (!FilmPaletteOffen(bild)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(bild->Filmfenster);
    const SInt32 w = Breite(bild);
    const Rect flaeche{SInt16(kAbspielbereichoben), 0, SInt16(kAbspielbereichunten), SInt16(w)};
    ForeColor(whiteColor);
    PaintRect(&flaeche);
    ForeColor(blackColor);
    SInt32 daumen = 0, schritt = 0, zellen = 0;
    pv::film::Filmzellen(bild->Bildbreite, bild->Bildhoehe, w, daumen, schritt, zellen);
    // Kept for Daumenrect and for the hit test of clicks, which must use the same step as this
    // drawing.
    bild->Filmzellenbreite = schritt;
    if (scrollbar && bild->Filmschieber) {
        // The highest value still fills the strip: 20 frames with 9 cells give a maximum of 11,
        // and frames 11 to 19 are shown.
        if (bild->Filmframeanzahl >= zellen) {
            SetControl32BitMaximum(bild->Filmschieber, bild->Filmframeanzahl - zellen);
            SetControlViewSize(bild->Filmschieber, zellen);
        } else {
            SetControl32BitValue(bild->Filmschieber, 0);
            SetControl32BitMaximum(bild->Filmschieber, 0);
        }
    }
    const SInt32 erstes = Ersteszelle(bild);
    Filmframeeintrag* frames = Frames(bild);
    const bool gif = Filmworkslikegif(bild);
    for (SInt32 i = erstes; i < bild->Filmframeanzahl && i - erstes <= zellen; ++i) {
        const Rect r = Daumenrect(bild, i - erstes);
        // A frame without a picture leaves its cell white; Rahmen still draws its border.
        if (!gif || !frames || !frames[i].Framegworld) continue;
        const Filmframeeintrag& f = frames[i];
        Rect quelle{};
        PrvGetGWorldBounds(f.Framegworld, &quelle);
        Rect ziel = r;
        const SInt32 fb = quelle.right - quelle.left, fh = quelle.bottom - quelle.top;
        // A picture of another size than the image is placed at its scaled Framerect within the
        // thumbnail. With 96 pixels for a width of 640 the factor is 0.15, so a rectangle from 100
        // to 300 lands 15 to 45 pixels from the left edge.
        if ((fb != bild->Bildbreite || fh != bild->Bildhoehe) && bild->Bildbreite > 0) {
            const double s = double(r.right - r.left) / bild->Bildbreite;
            ziel = Rect{SInt16(r.top + std::lround(f.Framerect.top * s)), SInt16(r.left + std::lround(f.Framerect.left * s)),
                        SInt16(r.top + std::lround(f.Framerect.bottom * s)),
                        SInt16(r.left + std::lround(f.Framerect.right * s))};
        }
        SInt16 modus = ditherCopy;
        if (f.Frametransparenz) {
            // QuickDraw's transparent mode leaves out source pixels of the background colour, so
            // that is set to the frame's transparent entry. The index is limited to the 256
            // entries, and a frame without its own palette uses the image's.
            const SInt32 index = std::clamp<SInt32>(f.Frametransparenzindex, 0, 255);
            const RGBColor farbe = f.Framepalette ? f.Framepalette[index] : bild->Bildpalette[index];
            RGBBackColor(&farbe);
            modus = SInt16(transparent | ditherCopy);
        }
        {
            pv::bridges::GWorldLock sperre(f.Framegworld);
            Prvcopybitsgworldtowindowptr(f.Framegworld, bild->Filmfenster, quelle, ziel, modus, nullptr);
        }
        // Restored for the next frame, whose copy would otherwise still work with this frame's
        // transparent colour.
        BackColor(whiteColor);
        Schrift();
        RGBColor grau{100 * 257, 100 * 257, 100 * 257};
        RGBForeColor(&grau);
        if (f.Frametransparenz) {
            const std::string t = "T" + std::to_string(f.Frametransparenzindex);
            const Str255 s(t);
            MoveTo(SInt16(r.right - 5 - StringWidth(s.data)), SInt16(r.top + 10));
            DrawString(s.data);
        }
        // Indexes start at 0, the numbers shown at 1.
        const Str255 nummer(std::to_string(i + 1));
        MoveTo(SInt16(r.left + 5), SInt16(r.top + 10));
        DrawString(nummer.data);
        ForeColor(blackColor);
    }
    Rahmen(bild, erstes, zellen);
    Schrift();
    SetPort(alt);
}

// Brings the controls, the delay field and the frame marks in line with the current frame. Call it
// after another frame is chosen or its data change; the pictures themselves are not redrawn.
void Filmframedatensetzen(Bildrec* bild) {
    if (!FilmPaletteOffen(bild)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(bild->Filmfenster);
    Schrift();
    SInt32 verzoegerung = 0;
    Filmframeeintrag* f = Aktuellesframe(bild);
    if (Filmworkslikegif(bild) && f) {
        // The first frame is shown with the shared palette and both radio buttons disabled,
        // whatever its own flag says.
        const bool erstes = bild->Filmaktuellesframe == 0;
        Steuerung(bild->Filmpalettensteuerung1, !erstes, erstes || !f->Frameeigenefarbtabelle);
        Steuerung(bild->Filmpalettensteuerung2, !erstes, !erstes && f->Frameeigenefarbtabelle);
        Steuerung(bild->Filmtransparenzoptionen, true, 0);
        Steuerung(bild->Filmtransparenzbox, true, f->Frametransparenz);
        Steuerung(bild->Filmschleifenbox, true, bild->Filmschleife);
        verzoegerung = f->Frameverzoegerung;
    } else {
        // Without GIF-like frames the frame settings are cleared and dimmed, and the delay shown
        // is that of the whole image.
        for (ControlRef c : {bild->Filmpalettensteuerung1, bild->Filmpalettensteuerung2, bild->Filmtransparenzoptionen,
                             bild->Filmtransparenzbox, bild->Filmschleifenbox})
            Steuerung(c, false, 0);
        verzoegerung = bild->Filmverzoegerung;
    }
    if (bild->Filmallebox) SetControlValue(bild->Filmallebox, G_origingParameterPtr->Editapplytoallframes ? 1 : 0);
    Filmstatussetzen(bild);
    if (TEHandle te = bild->Filmverzoegerungsfeld) {
        Str255 t;
        // Stored milliseconds are shown as seconds, 250 as 0.25; Filmverzoegerungaustext converts
        // them back.
        Extendedinstring(verzoegerung / 1000.0, 3, t, false);
        // TextEdit takes text and length separately, so the length byte of the Pascal string is
        // skipped.
        TESetText(t.data + 1, t.length(), te);
        TESetSelect(0, t.length(), te);
        Rect v = (**te).viewRect;
        TEUpdate(&v, te);
    }
    SInt32 daumen = 0, schritt = 0, zellen = 0;
    // Worked out again here because this can run before the first redraw has stored a step, as it
    // does while the palette opens.
    pv::film::Filmzellen(bild->Bildbreite, bild->Bildhoehe, Breite(bild), daumen, schritt, zellen);
    bild->Filmzellenbreite = schritt;
    Rahmen(bild, Ersteszelle(bild), zellen);
    SetPort(alt);
}

// Inserting needs a picture on the clipboard and a GIF-like film. The stored flags tell what is on
// the screen, and only a button whose state differs is painted, so polling causes no needless
// drawing.
void Filmstatussetzen(Bildrec* bild) {
    if (!FilmPaletteOffen(bild)) return;
    // Only the length is asked: the loop polls this on every pass.
    const bool bild_da = Prvgetscraplength(FourCC("PICT")) > 0;
    const bool einfuegen = bild_da && Filmworkslikegif(bild);
    const bool loeschen = Filmloeschenmoeglich(bild);
    if (einfuegen == bild->Filmeinfuegenaktiv && loeschen == bild->Filmloeschenaktiv) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(bild->Filmfenster);
    if (einfuegen != bild->Filmeinfuegenaktiv) {
        bild->Filmeinfuegenaktiv = einfuegen;
        Knopfzeichnen(bild->Filmeinfuegerect, kEinfuegenicon, einfuegen);
    }
    if (loeschen != bild->Filmloeschenaktiv) {
        bild->Filmloeschenaktiv = loeschen;
        Knopfzeichnen(bild->Filmloeschrect, kLoeschenicon, loeschen);
    }
    SetPort(alt);
}

void Tasteinfilmfenster(Bildrec* bild, unsigned char zeichen) {
    if (!FilmPaletteOffen(bild) || !bild->Filmverzoegerungsfeld) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(bild->Filmfenster);
    Schrift();
    TEHandle te = bild->Filmverzoegerungsfeld;
    TEKey(SInt16(zeichen), te);
    Handle text = TEGetText(te);
    Str255 t;
    if (text) {
        // Longer text is cut to the 255 characters a Str255 can hold.
        const Size n = std::min<Size>(GetHandleSize(text), 255);
        t.assign(std::string(*text, std::size_t(std::max<Size>(n, 0))));
    }
    const SInt32 ms = pv::film::Filmverzoegerungaustext(t);
    Filmframeeintrag* f = Aktuellesframe(bild);
    if (Filmworkslikegif(bild) && f) f->Frameverzoegerung = ms;
    else bild->Filmverzoegerung = ms;
    Bildgeaendert(bild, true, false, false, false);
    SetPort(alt);
}

// The height passed in is ignored, as the palette has a fixed one; a width below the minimum is
// raised to it.
void Filmfenstergroessesetzen(Bildrec* bild, SInt32 width, SInt32) {
    if (!FilmPaletteOffen(bild)) return;
    const SInt32 w = std::max<SInt32>(width, pv::film::kFilmmindestbreite);
    Prvsizewindow(bild->Filmfenster, w, pv::film::kFilmhoehe, true);
    if (bild->Filmschieber) {
        MoveControl(bild->Filmschieber, 0, SInt16(kAbspielbereichunten));
        SizeControl(bild->Filmschieber, SInt16(w - 11), 11);
    }
    Redrawfilmfenster(bild);
}

void Filmfenstergroesseaendern(Bildrec* bild, Point where) {
    if (!FilmPaletteOffen(bild)) return;
    SInt32 w = 0, h = 0;
    // Equal lower and upper limits for the height mean that dragging changes only the width, up to
    // 16000.
    if (!Klickingrowbox(bild->Filmfenster, where, pv::film::kFilmmindestbreite, pv::film::kFilmhoehe, 16000,
                        pv::film::kFilmhoehe, w, h))
        return;
    if (w != Breite(bild)) Filmfenstergroessesetzen(bild, w, pv::film::kFilmhoehe);
}

namespace {

constexpr SInt16 kAlleverzoegerungalert = 2004;   // "give every frame this delay?"
constexpr SInt16 kTransparenzdialog = 4017;       // transparency of all frames
constexpr SInt16 kTransparenzallesaus = 3;        // its check box
// Handed to the dialog's opening and closing calls, so it is kept between uses while the program
// runs.
SInt32 g_transparenzdialogposition = 0;

// An icon button followed while the mouse is down: pressed while inside.
// True when released inside.
bool Knopfverfolgen(const Rect& r, SInt16 icon) {
    // The icon with the next higher number is the pressed picture. It is swapped only when the
    // mouse crosses the button's edge, and the normal picture is back before the result is
    // returned.
    bool innen = true;
    Knopfzeichnen(r, SInt16(icon + 1), true);
    while (StillDown()) {
        Point p{};
        GetMouse(&p);
        const bool jetzt = PtInRect(p, &r);
        if (jetzt != innen) Knopfzeichnen(r, jetzt ? SInt16(icon + 1) : icon, true);
        innen = jetzt;
    }
    Knopfzeichnen(r, icon, true);
    return innen;
}

void Verzoegerungfueralle(Bildrec* bild) {
    Filmframeeintrag* f = Aktuellesframe(bild);
    // Only answer 2 goes on. The current frame's delay is then copied to the other frames and to
    // the image, which uses its own value when there is no current frame.
    if (!f || Alrtausfuehrenmitrueckgabe(kAlleverzoegerungalert, 0, Str255(), Str255()) != 2) return;
    const SInt32 ms = f->Frameverzoegerung;
    Filmframeeintrag* alle = Frames(bild);
    for (SInt32 i = 0; i < bild->Filmframeanzahl; ++i) alle[i].Frameverzoegerung = ms;
    bild->Filmverzoegerung = ms;
    Bildgeaendert(bild, true, false, false, false);
}

void Transparenzoptionen(Bildrec* bild) {
    // Playback is held while the dialog is open and then returns to its former state, also after a
    // cancel or when the dialog could not be opened.
    const bool spielte = bild->Filmlaeuft;
    bild->Filmlaeuft = false;
    DialogRef d = ModalZeichnen(kTransparenzdialog, g_transparenzdialogposition);
    if (d) {
        SInt16 item = 0;
        do {
            Modalwartenauftastenormal(d, item);
            if (item == kTransparenzallesaus) Checkbox(d, kTransparenzallesaus);
        } while (item != 1 && item != 2);
        // Read before ModalLoeschen, because the check box goes away with the dialog.
        const bool aus = Controlstatusholen(d, kTransparenzallesaus);
        ModalLoeschen(d, g_transparenzdialogposition);
        if (item == 1) {
            if (aus) {
                Filmframeeintrag* alle = Frames(bild);
                for (SInt32 i = 0; alle && i < bild->Filmframeanzahl; ++i) alle[i].Frametransparenz = false;
                bild->Transparenzaktiv = false;
            }
            Bildgeaendert(bild, true, false, false, false);
            Redrawfilmthumbarea(bild, false);
        }
    }
    bild->Filmlaeuft = spielte;
}

// The radio buttons: the shared colours (the frame's picture kept in the
// image's palette) or a palette of the frame's own.
void Framepalettewaehlen(Bildrec* bild, bool eigene) {
    Filmframeeintrag* f = Aktuellesframe(bild);
    // Clicking the button that already applies changes nothing.
    if (!f || f->Frameeigenefarbtabelle == eigene) return;
    if (!eigene) {
        // The frame is displayed while its own palette is still in place, and only then is the
        // flag cleared and the picture copied back for the shared colours. The palette is freed
        // last, after Gifframekopieren.
        Bildnranspringen(bild, bild->Filmaktuellesframe, true, kMausformUhr, 0);
        // Fetched again, since a pointer into the handle's block should not be kept across a call
        // that may change the frames.
        f = Aktuellesframe(bild);
        f->Frameeigenefarbtabelle = false;
        Gifframekopieren(bild, f->Framerect);
        if (f->Framepalette) DisposePtr(reinterpret_cast<Ptr>(f->Framepalette));
        f->Framepalette = nullptr;
    } else {
        // The new palette starts as a copy of the image's 256 colours. When memory is short, the
        // frame keeps its old state, because nothing has been changed yet.
        auto* palette = reinterpret_cast<RGBColor*>(NewPtrClear(sizeof(RGBColor) * 256));
        if (!palette) return;
        std::copy(bild->Bildpalette, bild->Bildpalette + 256, palette);
        if (f->Framepalette) DisposePtr(reinterpret_cast<Ptr>(f->Framepalette));
        f->Framepalette = palette;
        f->Frameeigenefarbtabelle = true;
        Bildnranspringen(bild, bild->Filmaktuellesframe, true, kMausformUhr, 0);
    }
    Bildgeaendert(bild, true, false, false, false);
}

}  // namespace

// Hits are tested in the order text field, icon buttons, controls, thumbnails, and the first match
// ends the search. Button and control actions finish with Filmframedatensetzen, so the display
// follows the data; scrolling redraws only the strip.
void Klickinfilmfenster(Bildrec* bild, Point where, bool, const EventRecord& event) {
    if (!FilmPaletteOffen(bild)) return;
    SetPortWindowPort(bild->Filmfenster);
    Schrift();
    if (TEHandle te = bild->Filmverzoegerungsfeld) {
        const Rect v = (**te).viewRect;
        if (PtInRect(where, &v)) {
            TEClick(where, false, te);
            return;
        }
    }
    if (PtInRect(where, &bild->Filmeinfuegerect)) {
        // A disabled button swallows the click, as does releasing the mouse outside it.
        if (!bild->Filmeinfuegenaktiv || !Knopfverfolgen(bild->Filmeinfuegerect, kEinfuegenicon)) return;
        if (Frameeinfuegen(nullptr, bild)) {
            Bildnranspringen(bild, bild->Filmaktuellesframe, true, kMausformUhr, 0);
            Bildgeaendert(bild, true, false, false, false);
        }
        Redrawfilmthumbarea(bild, true);
        Filmframedatensetzen(bild);
        return;
    }
    if (PtInRect(where, &bild->Filmloeschrect)) {
        if (!Filmloeschenmoeglich(bild) || !Knopfverfolgen(bild->Filmloeschrect, kLoeschenicon)) return;
        Frameloeschen(bild);
        Bildgeaendert(bild, true, false, true, false);
        Redrawfilmthumbarea(bild, true);
        Filmframedatensetzen(bild);
        return;
    }
    ControlRef c = nullptr;
    const ControlPartCode teil = FindControl(where, bild->Filmfenster, &c);
    if (c && teil) {
        if (c == bild->Filmschieber) {
            // Without an action routine the arrows and page areas take effect once, on release.
            // After dragging the thumb, the control already holds the new value and it is used
            // unchanged.
            const ControlPartCode los = TrackControl(c, where, nullptr);
            SInt32 daumen = 0, schritt = 0, zellen = 0;
            pv::film::Filmzellen(bild->Bildbreite, bild->Bildhoehe, Breite(bild), daumen, schritt, zellen);
            SInt32 wert = GetControl32BitValue(c);
            if (los == kControlUpButtonPart) --wert;
            else if (los == kControlDownButtonPart) ++wert;
            else if (los == kControlPageUpPart) wert -= std::max<SInt32>(zellen, 1);
            else if (los == kControlPageDownPart) wert += std::max<SInt32>(zellen, 1);
            SetControl32BitValue(c, std::clamp<SInt32>(wert, 0, GetControl32BitMaximum(c)));
            Redrawfilmthumbarea(bild, false);
            return;
        }
        // A zero part means the mouse was released outside, so nothing changes.
        if (!TrackControl(c, where, nullptr)) return;
        Filmframeeintrag* f = Aktuellesframe(bild);
        if (c == bild->Filmschleifenbox) {
            bild->Filmschleife = !bild->Filmschleife;
            Bildgeaendert(bild, true, false, false, false);
        } else if (c == bild->Filmtransparenzbox && f) {
            f->Frametransparenz = !f->Frametransparenz;
            Bildgeaendert(bild, true, false, false, false);
            Redrawfilmthumbarea(bild, false);
        } else if (c == bild->Filmallebox) {
            G_origingParameterPtr->Editapplytoallframes = G_origingParameterPtr->Editapplytoallframes ? 0 : 1;
        } else if (c == bild->Filmverzoegerungalle) {
            Verzoegerungfueralle(bild);
        } else if (c == bild->Filmtransparenzoptionen) {
            Transparenzoptionen(bild);
        } else if ((c == bild->Filmpalettensteuerung1 || c == bild->Filmpalettensteuerung2) && f) {
            Framepalettewaehlen(bild, c == bild->Filmpalettensteuerung2);
        }
        Filmframedatensetzen(bild);
        return;
    }
    // A thumbnail: its frame is shown; held down past the double-click
    // time, the frame is dragged.
    if (where.v < kAbspielbereichoben || where.v >= kAbspielbereichunten || where.h < 3) return;
    const SInt32 schritt = std::max<SInt32>(bild->Filmzellenbreite, 7);
    // A click at 210 with a step of 102 gives (210 - 3) / 102 = 2, and with frame 5 leftmost this
    // is frame 7. The gap right of a thumbnail counts as part of it.
    const SInt32 index = Ersteszelle(bild) + (where.h - 3) / schritt;
    if (index < 0 || index >= bild->Filmframeanzahl) return;
    if (index != bild->Filmaktuellesframe) {
        Bildnranspringen(bild, index, true, 0, 0);
        Filmframedatensetzen(bild);
    }
    // The waiting loop below does not return to the event loop, so the newly chosen frame is
    // pushed to the screen now in both windows.
    QDFlushPortBuffer(GetWindowPort(bild->Filmfenster), nullptr);
    if (bild->Bildfenster) QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
    const UInt32 ende = TickCount() + GetDblTime();
    // Released within the double-click time, the press only selects; a longer hold starts a drag,
    // and only for GIF-like films.
    while (StillDown() && TickCount() < ende) {
    }
    if (StillDown() && Filmworkslikegif(bild)) Filmdropdragstarten(bild, event);
}
