/*
 * Draws and drives the previews shared by the effect dialogs: a before item, an after item and a
 * small navigator with a frame around the visible part. A dialog puts its Reglerrec into the
 * window's reference value and calls Useritemsreglervorbereiten, which chooses the working pixels
 * and installs the drawing procedures. The after item copies the visible cutout into a temporary
 * buffer, applies the effect with the values now in the dialog and, if wanted, does the same to
 * the image window's screen copy. Zooming and dragging change only the cutout and the stored zoom,
 * then redraw. The caller releases the procedures and the selection's buffers at the end.
 */
#include "effects/SliderPreview.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvGWorld.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Offscreen.h"
#include "foundation/OptimalPalette.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "foundation/ScreenCopyDrawing.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "processing/Dithering.h"
#include "processing/GaussianBlur.h"
#include "processing/MedianFilters.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "processing/ConvolutionFilters.h"
#include "processing/GammaCorrection.h"
#include "processing/SliderAdjustment.h"
#include "windows/BottomBar.h"
#include "windows/ImageDrawing.h"
#include "windows/ScrollBars.h"
#include "windows/SelectionMarquee.h"

namespace {

constexpr SInt16 kHistogrammbits = 6;    // bits per component of kind 2's histogram

Parameterrec* SliderPreviewP() { return G_origingParameterPtr; }

// Between 1 and 5 whatever the settings hold, and 1 without settings, so it can be used as a
// divisor.
SInt32 Zoom() { return SliderPreviewP() ? std::clamp<SInt32>(SliderPreviewP()->Editzoomvalue, 1, 5) : 1; }

// Casts the window's reference value unchecked, so it may be used only with dialogs that store a
// Reglerrec there. The drawing procedures do nothing if it is null.
Reglerrec* Record(DialogRef d) {
    return d ? reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d))) : nullptr;
}

// The fore and back colours and the port, restored when it ends; what was
// drawn is handed to the screen then (the items are also drawn outside
// update events).
class Zeichenzustand {
public:
    explicit Zeichenzustand(DialogRef d) : dialog_(d) {
        GetPort(&port_);
        // The old port is saved first. Colours and clip belong to the current port, so they are
        // read only after switching to the dialog's.
        SetPortDialogPort(d);
        GetForeColor(&vorne_);
        GetBackColor(&hinten_);
        clip_ = NewRgn();
        if (clip_) GetClip(clip_);
        ForeColor(blackColor);
        BackColor(whiteColor);
    }
    ~Zeichenzustand() {
        QDFlushPortBuffer(GetDialogPort(dialog_), nullptr);
        if (clip_) {
            SetClip(clip_);
            DisposeRgn(clip_);
        }
        RGBForeColor(&vorne_);
        RGBBackColor(&hinten_);
        // The port comes last: clip and colours must go back into the dialog's port while it is
        // still current.
        SetPort(port_);
    }
    // A copy would restore the state twice and dispose the clip region twice.
    Zeichenzustand(const Zeichenzustand&) = delete;
    Zeichenzustand& operator=(const Zeichenzustand&) = delete;

private:
    DialogRef dialog_;
    GrafPtr port_ = nullptr;
    RGBColor vorne_{}, hinten_{};
    RgnHandle clip_ = nullptr;
};

// Erases the 130 x 130 area of the item with a margin of 2 and clips to it.
void Flaechevorbereiten(const Rect& item) {
    Rect r{item.top, item.left, SInt16(item.top + kReglerfeld), SInt16(item.left + kReglerfeld)};
    InsetRect(&r, -2, -2);
    // The clip stays set after the return, so a Zeichenzustand must be alive in the caller to put
    // the old one back. It also cuts off the parts of an enlarged picture that reach beyond the
    // field.
    ClipRect(&r);
    EraseRect(&r);
}

// Needs breite and hoehe to be set. For 650 x 390 pixels the cutout is 130 x 130 at left 260, top
// 130, and the navigator scale is 130 / 650 = 0.2. Smaller pictures are taken whole and the scale
// stays at 1, so the navigator does not enlarge them.
void Ausschnittzentrieren(Reglerrec* rec) {
    const SInt32 w = std::clamp<SInt32>(kReglerfeld, 1, std::max<SInt32>(rec->breite, 1));
    const SInt32 h = std::clamp<SInt32>(kReglerfeld, 1, std::max<SInt32>(rec->hoehe, 1));
    const SInt32 x = (rec->breite - w) / 2, y = (rec->hoehe - h) / 2;
    rec->ausschnitt = Rect{SInt16(y), SInt16(x), SInt16(y + h), SInt16(x + w)};
    rec->navigatorskala =
        std::min(1.0, double(kReglerfeld) / double(std::max<SInt32>(1, std::max(rec->breite, rec->hoehe))));
}

SInt16 Kopiermodus(GWorldPtr quelle) { return PrvGetPixelDepth(quelle) == 32 ? SInt16(ditherCopy) : SInt16(srcCopy); }

// The effect is also shown in the image's window only if the window, both screen copies and the
// setting are there.
bool Fenstervorschau(const Bildrec* bild) {
    return bild && bild->Bildfenster && bild->Screengworld && bild->Screenoriginalgworld && SliderPreviewP() &&
           SliderPreviewP()->Editfullscreenpreview != 0;
}

// Puts the untouched picture back into the screen copy. Without this step each preview would apply
// the effect on top of the one before.
void Screenzuruecksetzen(Bildrec* bild) {
    Rect r{};
    PrvGetGWorldBounds(bild->Screenoriginalgworld, &r);
    GWorldRetten();
    Prvcopybitsgworldtogworld(bild->Screenoriginalgworld, bild->Screengworld, r, r, srcCopy, nullptr);
    GWorldRestaurieren();
}

}  // namespace

namespace {

void Screenzeichnen(Bildrec* bild) { pv::foundation::Screenkopiezeichnen(bild); }

// The dialog's current settings applied to a buffer (kinds other than 2).
void SliderPreviewAnwenden(DialogRef d, Reglerrec* rec, GWorldPtr gw) {
    // The values are read from the dialog's items at each call, so a dialog has to write its
    // fields before it asks for a new preview.
    Bildrec* bild = rec->bild;
    switch (rec->art) {
    case kReglerhelligkeit: {
        SInt32 w[10];
        Reglerauslesen(rec, w);
        Truecolorregeln(gw, w[0], w[1], w[2], w[3] / 100.0, w[4] / 100.0, w[5] / 100.0, w[6] / 100.0, w[7], w[8],
                        w[9]);
        break;
    }
    case kReglerlevels:
        // The record keeps the numbers as they were typed; only the gamma passed on is limited to
        // 0.01 to 1.9.
        rec->levelsschwarz = Integerholen(d, 8);
        rec->levelsgamma = Holeitemtextalsextended(d, 9);
        rec->levelsweiss = Integerholen(d, 10);
        Truecolorlevelsregeln(gw, rec->levelsschwarz, rec->levelsweiss, std::clamp(rec->levelsgamma, 0.01, 1.9),
                              Integerholen(d, 13), Integerholen(d, 14));
        break;
    case kReglermedian:
        Truecolormedianregeln(gw, std::clamp<SInt32>(Integerholen(d, 8), 1, 5));
        break;
    case kReglerschwelle:
        // Only the preview's buffer: no progress, and the image keeps its depth.
        // The dialog's whole range, so that 0 and 255 preview what OK makes.
        Doschwellwert(std::clamp<SInt32>(Integerholen(d, 10), 0, 255), false, false, bild, gw, false, 1);
        break;
    case kReglergamma:
        Gammakorrigieren(std::clamp(Holeitemtextalsextended(d, 10), -1.5, 1.5), bild, gw);
        break;
    case kReglerschaerfen: {
        // Items 12 and 9 are the four-neighbour button and the strength field of the sharpen
        // dialog, and the limits are the same as there.
        const bool stark = Controlstatusholen(d, 12);
        const SInt32 a = std::clamp<SInt32>(Integerholen(d, 9), 1, stark ? 1000 : 50);
        SInt16 mitte = 0;
        SInt32 durchgaenge = 0;
        Schaerfemitte(a, mitte, durchgaenge);
        Matrizenoperation24(bild, stark ? 200 : 201, mitte, gw, durchgaenge);
        break;
    }
    case kReglerbenutzerfilter: {
        if (!SliderPreviewP()) break;
        // The typed weights pass through the settings, since the call takes none as arguments. The
        // stored ones are put back right after it, so previewing and then cancelling leaves the
        // user's filter unchanged.
        SInt32 vorher[3][3];
        std::copy(&SliderPreviewP()->Userdefinedfilter[0][0], &SliderPreviewP()->Userdefinedfilter[0][0] + 9, &vorher[0][0]);
        for (int i = 0; i < 9; ++i) SliderPreviewP()->Userdefinedfilter[i / 3][i % 3] = Integerholen(d, SInt16(9 + i));
        Matrizenoperation24(bild, 0, 0, gw, 1);
        std::copy(&vorher[0][0], &vorher[0][0] + 9, &SliderPreviewP()->Userdefinedfilter[0][0]);
        break;
    }
    case kReglerunscharf:
        // The first field is multiplied by 100 and rounded to a whole number: 1.5 becomes 150.
        Truecolorunsharpmask(gw, std::round(Holeitemtextalsextended(d, 13) * 100), Holeitemtextalsextended(d, 16),
                             Holeitemtextalsextended(d, 19));
        break;
    case kReglerlokalkontrast:
        Truecolorenhancelocalcontrast(gw, std::round(Holeitemtextalsextended(d, 13) * 100),
                                      Holeitemtextalsextended(d, 16));
        break;
    default: break;
    }
}

// Kind 2: the palette of the wanted number of colours for the working pixels.
bool Vorschaupalette(DialogRef d, Reglerrec* rec) {
    const SInt32 v = rec->regler[0] ? GetControl32BitValue(rec->regler[0]) : 256;
    Handle histogramm = nullptr;
    // One 32-bit counter for each cell of a colour cube with 64 steps per component: 4 bytes << 18
    // is 1 MB. The same bit count must go to the histogram and to the palette search, or they
    // would index the cells differently.
    if (!Speicherhdlholen(histogramm, SInt32(sizeof(UInt32)) << (3 * kHistogrammbits), 0, false, 0, 0, 0, 0))
        return false;
    bool ok = false;
    {
        pv::bridges::GWorldLock sperre(rec->arbeitspixel);
        HLock(histogramm);
        Histogramm3dberechnen(histogramm, SInt16(PrvGetPixelDepth(rec->arbeitspixel)), rec->breite, rec->hoehe,
                              PrvGetBaseAddr(rec->arbeitspixel), rec->bild ? rec->bild->Bildpalette : nullptr, true,
                              PrvGetRowBytes(rec->arbeitspixel), kHistogrammbits);
        HUnlock(histogramm);
        // The number passed on is the slider's value less 2, kept within 1 to 254: 256 gives 254,
        // and 2 gives 1.
        ok = Optimalepalettebestimmen(rec->bild, histogramm, 8, SInt16(std::clamp<SInt32>(v - 2, 1, 254)),
                                      rec->palette, SliderPreviewP() && SliderPreviewP()->Editreserveforebackcolor != 0, kHistogrammbits);
    }
    // Released whether or not a palette was found; the palette itself stays in the record.
    DisposeHandle(histogramm);
    (void)d;
    return ok;
}

}  // namespace

namespace pv::processing {
// Centres the enlarged cutout in the field. 50 pixels at zoom 2 are 100 wide and start 15 from the
// left edge. 130 pixels at zoom 3 are 390 wide and start 130 to the left of the field, where the
// clip cuts them off.
Rect Reglerplatzierung(SInt16 links, SInt16 oben, SInt32 w, SInt32 h, SInt32 zoom) {
    const SInt32 l = links + (kReglerfeld - w * zoom) / 2, t = oben + (kReglerfeld - h * zoom) / 2;
    return Rect{SInt16(t), SInt16(l), SInt16(t + h * zoom), SInt16(l + w * zoom)};
}

// The part of the cutout that is still visible after enlarging, in image coordinates. For a cutout
// from 0 to 130 at zoom 2, dx is -65, so 65 / 2 = 32 columns drop out on the left and 32 on the
// right, leaving 32 to 98. A direction that fits in the field is left alone.
Rect Gezeigterteil(const Rect& a, SInt32 zoom) {
    Rect r = a;
    const SInt32 w = a.right - a.left, h = a.bottom - a.top;
    const SInt32 dx = (kReglerfeld - w * zoom) / 2, dy = (kReglerfeld - h * zoom) / 2;
    if (dx < 0) {
        r.left = SInt16(r.left + (-dx) / zoom);
        const SInt32 rechts = dx + w * zoom;
        if (rechts > kReglerfeld) r.right = SInt16(r.right - (rechts - kReglerfeld) / zoom);
    }
    if (dy < 0) {
        r.top = SInt16(r.top + (-dy) / zoom);
        const SInt32 unten = dy + h * zoom;
        if (unten > kReglerfeld) r.bottom = SInt16(r.bottom - (unten - kReglerfeld) / zoom);
    }
    return r;
}
}  // namespace pv::processing

void Useritemsreglervorbereiten(Bildrec* bild, DialogRef dialog, Reglerrec* rec, SInt32 zoomitem) {
    if (!bild || !dialog || !rec) return;
    rec->bild = bild;
    rec->tiefe = bild->Bildtiefe;
    rec->arbeitspixel = bild->Bildgworld;
    rec->breite = bild->Bildbreite;
    rec->hoehe = bild->Bildhoehe;
    // With a selection its pixels replace the image as the working pixels, and size and depth must
    // then come from that buffer. If none is supplied, the values set above for the whole image
    // stay.
    if (bild->Markierungsregion &&
        Pvgetselectiondata(bild, rec->auswahlpuffer, rec->auswahlalpha, rec->auswahlkopie) && rec->auswahlpuffer) {
        rec->arbeitspixel = rec->auswahlpuffer;
        PrvGetGWorldSize(rec->auswahlpuffer, &rec->breite, &rec->hoehe);
        rec->tiefe = PrvGetPixelDepth(rec->auswahlpuffer);
    }
    rec->zoomitem = zoomitem;
    rec->zoomregler = nullptr;
    // An item number of 0 means a dialog without a zoom slider. The control's reference value
    // carries the record to Zoomaction.
    if (zoomitem != 0) {
        const Rect r = Itemrechteck(dialog, SInt16(zoomitem));
        rec->zoomregler = NewControl(GetDialogWindow(dialog), &r, Str255(), true, SInt16(Zoom()), 1, 5,
                                     kReglerslidercdef, reinterpret_cast<SRefCon>(rec));
    }
    // Comes after the size is final, because cutout and navigator scale are worked out from it.
    Ausschnittzentrieren(rec);
    rec->vorherrect = Itemrechteck(dialog, kReglervorheritem);
    rec->nachherrect = Itemrechteck(dialog, kReglernachheritem);
    rec->itemprozeduren[0] = Useritemsetzen(dialog, kReglervorheritem, Vorheruseritem);
    rec->itemprozeduren[1] = Useritemsetzen(dialog, kReglernachheritem, Nachheruseritem);
    rec->itemprozeduren[2] = Useritemsetzen(dialog, kReglernavigatoritem, Vollbilduseritem);
}

void Useritemsreglerfreigeben(Reglerrec* rec) {
    if (!rec) return;
    // Releases only the drawing procedures. The selection's buffers stay in the record for the
    // caller to return.
    for (UserItemUPP& p : rec->itemprozeduren) Useritemfreigeben(p);
}

void Vorheruseritem(DialogRef dialog, DialogItemIndex) {
    Reglerrec* rec = Record(dialog);
    if (!rec || !rec->arbeitspixel) return;
    Zeichenzustand zustand(dialog);
    Flaechevorbereiten(rec->vorherrect);
    const Rect& a = rec->ausschnitt;
    // The before item shows the same cutout at the same zoom as the after item, so the two can be
    // compared point by point.
    const Rect ziel = pv::processing::Reglerplatzierung(rec->vorherrect.left, rec->vorherrect.top, a.right - a.left,
                                                        a.bottom - a.top, Zoom());
    Prvcopybitsgworldtowindowptr(rec->arbeitspixel, GetDialogWindow(dialog), a, ziel,
                                 Kopiermodus(rec->arbeitspixel), nullptr);
}

void Nachheruseritem(DialogRef dialog, DialogItemIndex) {
    Reglerrec* rec = Record(dialog);
    if (!rec || !rec->arbeitspixel) return;
    const Rect& a = rec->ausschnitt;
    const SInt32 w = a.right - a.left, h = a.bottom - a.top;
    const bool farbtiefe = rec->art == kReglerfarbtiefe;
    GWorldPtr vorschau = nullptr;
    CTabHandle tabelle = nullptr;
    // Dithers from 32-bit pixels by default. For the colour-depth kind, the switch in item 10 can
    // turn that off below.
    SInt16 modus = Kopiermodus(rec->arbeitspixel);
    if (farbtiefe) {
        // No after picture when the palette cannot be found.
        if (!Vorschaupalette(dialog, rec)) return;
        if (PrvNewCTab(rec->palette, &tabelle, 8) != 0) return;
        if (PrvNewGWorld(&vorschau, w, h, 8, tabelle) != 0) vorschau = nullptr;
        if (!Controlstatusholen(dialog, 10)) modus = srcCopy;
    } else if (PrvNewGWorld(&vorschau, w, h, 32, nullptr) != 0) {
        vorschau = nullptr;
    }
    if (!vorschau) {  // the after item keeps what it shows
        PrvDisposeCTab(&tabelle);
        return;
    }
    // The buffer has the size of the cutout and starts at (0, 0), so the effect is computed for at
    // most 130 x 130 pixels here, whatever the size of the image.
    const Rect ganz{0, 0, SInt16(h), SInt16(w)};
    GWorldRetten();
    Prvcopybitsgworldtogworld(rec->arbeitspixel, vorschau, a, ganz, modus, nullptr);
    GWorldRestaurieren();

    Bildrec* bild = rec->bild;
    const bool fenster = !farbtiefe && Fenstervorschau(bild);
    // The screen copy is reset before the effect is applied to it; the buffer above is fresh each
    // time and needs no reset.
    if (fenster) Screenzuruecksetzen(bild);
    if (!farbtiefe) {
        SliderPreviewAnwenden(dialog, rec, vorschau);
        if (fenster) SliderPreviewAnwenden(dialog, rec, bild->Screengworld);
    }
    {
        // The block ends before the window is drawn, so the dialog's port, clip and colours have
        // been put back by then.
        Zeichenzustand zustand(dialog);
        Flaechevorbereiten(rec->nachherrect);
        const Rect ziel = pv::processing::Reglerplatzierung(rec->nachherrect.left, rec->nachherrect.top, w, h, Zoom());
        Prvcopybitsgworldtowindowptr(vorschau, GetDialogWindow(dialog), ganz, ziel, Kopiermodus(vorschau), nullptr);
    }
    if (fenster) Screenzeichnen(bild);
    // Buffer and colour table belong to this call and are released on each path that created them.
    PrvDisposeGWorld(&vorschau);
    PrvDisposeCTab(&tabelle);
}

void Vollbilduseritem(DialogRef dialog, DialogItemIndex item) {
    Reglerrec* rec = Record(dialog);
    if (!rec || !rec->arbeitspixel) return;
    Zeichenzustand zustand(dialog);
    const Rect feld = Itemrechteck(dialog, SInt16(item));
    Rect flaeche{feld.top, feld.left, SInt16(feld.top + kReglerfeld), SInt16(feld.left + kReglerfeld)};
    ClipRect(&feld);
    EraseRect(&feld);
    // At least one pixel, so that very flat pictures still show: 650 x 2 at scale 0.2 gives a
    // height of 0.4, which would round to 0.
    const SInt32 w = std::max<SInt32>(1, SInt32(std::lround(rec->breite * rec->navigatorskala)));
    const SInt32 h = std::max<SInt32>(1, SInt32(std::lround(rec->hoehe * rec->navigatorskala)));
    const SInt16 l = SInt16(flaeche.left + (kReglerfeld - w) / 2), t = SInt16(flaeche.top + (kReglerfeld - h) / 2);
    const Rect ziel{t, l, SInt16(t + h), SInt16(l + w)};
    const Rect quelle{0, 0, SInt16(rec->hoehe), SInt16(rec->breite)};
    Prvcopybitsgworldtowindowptr(rec->arbeitspixel, GetDialogWindow(dialog), quelle, ziel,
                                 Kopiermodus(rec->arbeitspixel), nullptr);
    // The frame surrounds only what the zoomed items show, not the whole cutout. At scale 0.2 a
    // visible part from 292 to 358 becomes a frame from 58 to 72 within the small picture.
    const Rect teil = pv::processing::Gezeigterteil(rec->ausschnitt, Zoom());
    const double s = rec->navigatorskala;
    Rect rahmen{SInt16(t + std::lround(teil.top * s)), SInt16(l + std::lround(teil.left * s)),
                SInt16(t + std::lround(teil.bottom * s)), SInt16(l + std::lround(teil.right * s))};
    PenSize(2, 2);
    PenMode(patXor);
    FrameRect(&rahmen);
    PenNormal();
}

void Zoomaction(ControlRef regler, ControlPartCode) {
    if (!regler || !SliderPreviewP()) return;
    auto* rec = reinterpret_cast<Reglerrec*>(GetControlReference(regler));
    const SInt32 wert = std::clamp<SInt32>(GetControl32BitValue(regler), 1, 5);
    // Tracking calls this again and again; an unchanged zoom returns here without redrawing.
    if (!rec || wert == SliderPreviewP()->Editzoomvalue) return;
    // Written to the settings at once, so the zoom remains even if the dialog is cancelled.
    SliderPreviewP()->Editzoomvalue = wert;
    // Changing the zoom also moves the cutout back to the middle, so a position chosen in the
    // navigator is lost.
    Ausschnittzentrieren(rec);
    DialogRef d = GetDialogFromWindow(GetControlOwner(regler));
    if (!d) return;
    Vorheruseritem(d, kReglervorheritem);
    Nachheruseritem(d, kReglernachheritem);
    Vollbilduseritem(d, kReglernavigatoritem);
}

void Ausschnittverschieben(DialogRef dialog, Reglerrec* rec) {
    if (!dialog || !rec || !rec->arbeitspixel) return;
    InitCursor();
    if (CursHandle c = GetCursor(128)) SetCursor(*c);
    const Rect feld = Itemrechteck(dialog, kReglernavigatoritem);
    const double s = rec->navigatorskala;
    // Size and position must be worked out just as in Vollbilduseritem, or the dragged frame would
    // not match the picture drawn there.
    const SInt32 w = std::max<SInt32>(1, SInt32(std::lround(rec->breite * s)));
    const SInt32 h = std::max<SInt32>(1, SInt32(std::lround(rec->hoehe * s)));
    const SInt16 l = SInt16(feld.left + (kReglerfeld - w) / 2), t = SInt16(feld.top + (kReglerfeld - h) / 2);
    const Rect bildrect{t, l, SInt16(t + h), SInt16(l + w)};
    auto Rahmenvon = [&]() {
        const Rect teil = pv::processing::Gezeigterteil(rec->ausschnitt, Zoom());
        return Rect{SInt16(t + std::lround(teil.top * s)), SInt16(l + std::lround(teil.left * s)),
                    SInt16(t + std::lround(teil.bottom * s)), SInt16(l + std::lround(teil.right * s))};
    };
    auto Invertieren = [&](const Rect& r) {
        Zeichenzustand zustand(dialog);
        ClipRect(&feld);
        PenSize(2, 2);
        PenMode(patXor);
        FrameRect(&r);
        PenNormal();
    };
    Rect rahmen = Rahmenvon();
    Invertieren(rahmen);
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(dialog);
    Point maus{};
    GetMouse(&maus);
    while (StillDown()) {
        const SInt16 rw = SInt16(rahmen.right - rahmen.left), rh = SInt16(rahmen.bottom - rahmen.top);
        // Centres the frame on the mouse: with the mouse at 80 and a frame 26 wide, it starts at
        // 67. The next four lines push it back into the small picture, with left and top tested
        // last so that they win if it does not fit.
        Rect neu{SInt16(maus.v - rh / 2), SInt16(maus.h - rw / 2), 0, 0};
        neu.right = SInt16(neu.left + rw);
        neu.bottom = SInt16(neu.top + rh);
        if (neu.right > bildrect.right) OffsetRect(&neu, SInt16(bildrect.right - neu.right), 0);
        if (neu.left < bildrect.left) OffsetRect(&neu, SInt16(bildrect.left - neu.left), 0);
        if (neu.bottom > bildrect.bottom) OffsetRect(&neu, 0, SInt16(bildrect.bottom - neu.bottom));
        if (neu.top < bildrect.top) OffsetRect(&neu, 0, SInt16(bildrect.top - neu.top));
        // The visible part follows the frame, keeping its size.
        Rect& a = rec->ausschnitt;
        const SInt16 aw = SInt16(a.right - a.left), ah = SInt16(a.bottom - a.top);
        const Rect teil = pv::processing::Gezeigterteil(a, Zoom());
        // Turns the frame's corner into image pixels and takes off the distance between cutout and
        // visible part. At scale 0.2 and zoom 2, a frame 20 pixels from the left means column 100;
        // the visible part starts 32 columns into the cutout, so the cutout starts at 68.
        const SInt32 x = SInt32(std::lround((neu.left - bildrect.left) / s)) - (teil.left - a.left);
        const SInt32 y = SInt32(std::lround((neu.top - bildrect.top) / s)) - (teil.top - a.top);
        // Keeps the cutout inside the picture; the inner maximum keeps the upper limit from going
        // below 0.
        a.left = SInt16(std::clamp<SInt32>(x, 0, std::max<SInt32>(0, rec->breite - aw)));
        a.top = SInt16(std::clamp<SInt32>(y, 0, std::max<SInt32>(0, rec->hoehe - ah)));
        a.right = SInt16(a.left + aw);
        a.bottom = SInt16(a.top + ah);
        Invertieren(rahmen);
        rahmen = Rahmenvon();
        Invertieren(rahmen);
        Vorheruseritem(dialog, kReglervorheritem);
        QDFlushPortBuffer(GetDialogPort(dialog), nullptr);
        SetPortDialogPort(dialog);
        Naechstebewegung(dialog, maus);
    }
    SetPort(alt);
    Invertieren(rahmen);
    Vollbilduseritem(dialog, kReglernavigatoritem);
    // Drawn once after the mouse is released, since each drawing applies the effect anew. The
    // before item, a plain copy, follows the mouse during the drag.
    Nachheruseritem(dialog, kReglernachheritem);
    InitCursor();
}

void Nachherneuzeichnen(DialogRef dialog) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(dialog);
    // Draws directly, without waiting for an update event, and leaves the caller's port current.
    Nachheruseritem(dialog, kReglernachheritem);
    SetPort(alt);
}

ControlRef Dialogcontrolunter(DialogRef dialog, const EventRecord& event, Point* ort, ControlPartCode* teil) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    // GlobalToLocal converts for the current port, so the dialog's must be set first. The local
    // point is what TrackControl needs later.
    SetPortDialogPort(dialog);
    Point p = event.where;
    GlobalToLocal(&p);
    ControlRef c = nullptr;
    const ControlPartCode gefunden = FindControl(p, GetDialogWindow(dialog), &c);
    SetPort(alt);
    if (ort) *ort = p;
    if (teil) *teil = gefunden;
    // Null when no control was found, so callers have to test it before using the part code.
    return c;
}

void Reglerverfolgen(ControlRef regler, Point ort, ControlPartCode teil, ControlActionUPP action) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    if (DialogRef d = GetDialogFromWindow(GetControlOwner(regler))) SetPortDialogPort(d);
    TrackControl(regler, ort, action);
    // Called once more after tracking, so that the slider's final value takes effect whatever was
    // last reported during the drag.
    action(regler, teil);
    SetPort(alt);
}

void Helligkeitfullscreenchange(DialogRef dialog) {
    Reglerrec* rec = Record(dialog);
    if (!rec || !Fenstervorschau(rec->bild)) return;
    Bildrec* bild = rec->bild;
    // Starts from the untouched copy. Kinds other than brightness get no adjustment here, so for
    // them the window simply shows the original again.
    Screenzuruecksetzen(bild);
    if (rec->art == kReglerhelligkeit) {
        auto wert = [&](int i) { return rec->regler[i] ? GetControl32BitValue(rec->regler[i]) : 0; };
        const SInt32 h = wert(0);
        const double k = wert(1) / 100.0;
        Truecolorregeln(bild->Screengworld, h, h, h, k, k, k, wert(2) / 100.0);
    }
    Screenzeichnen(bild);
}

void Reglerauslesen(const Reglerrec* rec, SInt32 werte[10]) {
    // A slider that does not exist counts as 0, so dialogs need not create all ten.
    auto wert = [&](int i) { return rec && rec->regler[i] ? GetControl32BitValue(rec->regler[i]) : 0; };
    if (rec && rec->erweitert) {
        for (int i = 0; i < 10; ++i) werte[i] = wert(i);
        return;
    }
    // In the simple form one slider serves all three components: slider 0 fills values 0 to 2 and
    // slider 3 fills values 3 to 5. The fixed 100 becomes a factor of 1.0 when the preview divides
    // by 100.
    werte[0] = werte[1] = werte[2] = wert(0);
    werte[3] = werte[4] = werte[5] = wert(3);
    werte[6] = 100;
    werte[7] = werte[8] = werte[9] = 0;
}

// All three return the same slider definition, so the choice between them makes no difference to
// the control.
SInt16 Getslidercdefwithticks() { return kReglerslidercdef; }
SInt16 Getslidercdefwith2ticks() { return kReglerslidercdef; }
SInt16 Getslidercdefwithticksvalues() { return kReglerslidercdef; }
