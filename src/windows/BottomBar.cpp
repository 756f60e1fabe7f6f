#include "windows/BottomBar.h"

#include <algorithm>
#include <string>

#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/TextEdit.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "bridges/PrvAppIcons.h"
#include "browser/BrowserDrawing.h"
#include "foundation/InternalFonts.h"
#include "slideshow/FilmFrames.h"
#include "windows/ScrollBars.h"
#include "windows/SelectionMarquee.h"
#include "windows/ToolPanel.h"
#include "windows/ImageScrolling.h"
#include "windows/Zoom.h"
#include "tools/WindowDrawingHelpers.h"

namespace {

constexpr SInt16 kNichtproportionaltext = 521;  // program string shown for a non-proportional zoom
constexpr SInt16 kReglertextlinks = 1195;       // the texts left and right of the tool-size slider
constexpr SInt16 kReglertextrechts = 1196;
constexpr SInt16 kFeldwerkzeugicon = 31;        // tool icon of the footer's zoom and page boxes
constexpr SInt16 kFeldicon = 129;               // small icon of the classic bar's zoom and page fields
constexpr SInt16 kLeistentextgroesse = 9;
constexpr SInt16 kSystemtextgroesse = 12;
constexpr SInt32 kSchieberbreite = 15;    // the vertical scroll bar's column (and the grow box)
constexpr SInt32 kKleinsterschieber = 16; // a scroll bar shorter than this is not shown

// Rectangles are written (left, top, right, bottom) here, as the layout of
// the bar is given.
Rect Rechteck(SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

Rect Iconquadrat(SInt32 left, SInt32 top) { return Rechteck(left, top, left + 16, top + 16); }

RGBColor Grau(UInt8 wert) {
    RGBColor c{};
    Rgb8bitsetzen(c, wert, wert, wert);
    return c;
}

void Linie(SInt32 h1, SInt32 v1, SInt32 h2, SInt32 v2) {
    MoveTo(SInt16(h1), SInt16(v1));
    LineTo(SInt16(h2), SInt16(v2));
}

bool IstAnimation(const Bildrec* bild) { return bild->Filmtyp != FourCC("    ") && bild->Filmtyp != 0; }

bool IstFilm(const Bildrec* bild) { return bild->Bildfilm != nullptr && bild->Bildfilm != kVerstecktesbildfilm; }

// Draws one of the bar's texts with its baseline at `grundlinie`. A text
// wider than `grenze` is drawn condensed, and its width then measured
// condensed; `links` gives the left edge for the width. The face is plain
// again afterwards.
template <typename Links>
void Leistentext(const Str255& text, SInt32 grenze, SInt32 grundlinie, Links links) {
    TextFace(normal);
    SInt32 breite = StringWidth(text);
    if (breite > grenze) {
        TextFace(condense);
        breite = StringWidth(text);
    }
    MoveTo(SInt16(links(breite)), SInt16(grundlinie));
    DrawString(text);
    TextFace(normal);
}

// The zoom entry field drawn over its view rectangle in place of the text.
void Zoomeingabezeichnen(TEHandle te) {
    if (!te || !*te) return;
    const Rect sicht = (**te).viewRect;
    TEUpdate(&sicht, te);
}

void Zeichnen(ControlRef control) {
    if (control) Draw1Control(control);
}

void Fusszeilezeichnen(Bildrec* bild, const Rect& fenster) {
    const SInt32 left = fenster.left;
    const SInt32 right = fenster.right;
    const SInt32 bottom = fenster.bottom;
    const RGBColor grau153 = Grau(153);
    const Parameterrec* p = G_origingParameterPtr;

    // 1. The whole bar with the scroll bar's row.
    if (p && p->Texturiertefenster) {
        ForeColor(blackColor);
        BackColor(whiteColor);
    } else {
        Browserhintergrundundtextfarbesetzen();
    }
    const Rect flaeche = Rechteck(left, bottom - 47, right, bottom);
    EraseRect(&flaeche);

    // 2. The separating line.
    RGBForeColor(&grau153);
    Linie(left, bottom - 31, right, bottom - 31);
    ForeColor(blackColor);

    // 3. The scroll bar and the buttons.
    Zeichnen(bild->Horizontalschieber);
    Zeichnen(bild->Zoomrausknopf);
    Zeichnen(bild->Zoomreinknopf);
    Zeichnen(bild->Infoknopf);
    Zeichnen(bild->Farbabgleichknopf);
    Zeichnen(bild->Linealknopf);
    Zeichnen(bild->Filmknopf1);
    Zeichnen(bild->Filmknopf2);
    Zeichnen(bild->Filmknopf3);

    Genevasetzen();
    TextSize(kLeistentextgroesse);

    // 4. The zoom box.
    const Rect zoombox = Rechteck(left + 2, bottom - 25, left + 48, bottom - 5);
    Grauenleerenkastenausgeben(zoombox);
    if (bild->Zoomeingabe) {
        Zoomeingabezeichnen(bild->Zoomeingabe);
    } else {
        Str255 text;
        pv::windows::Zoomtextholen(bild, text);
        const SInt32 bw = SInt32(zoombox.right) - zoombox.left;
        Leistentext(text, bw - 4, zoombox.bottom - 7, [&](SInt32 tw) { return zoombox.left + (bw - tw) / 2 - 4; });
    }
    PrvPlotToolIcon(kFeldwerkzeugicon, Iconquadrat(zoombox.right - 16, zoombox.top + 2), 0);
    bild->Zoomfeldrect = zoombox;

    // 5. The page box; a single image shows "1/1" with a disabled icon.
    const Rect seitenbox = Rechteck(left + 92, bottom - 25, left + 140, bottom - 5);
    Grauenleerenkastenausgeben(seitenbox);
    {
        Str255 text;
        if (bild->Seitenanzahl <= 0) text.assign("1/1");
        else pv::windows::Seitentextholen(bild, text);
        const SInt32 bw = SInt32(seitenbox.right) - seitenbox.left;
        Leistentext(text, bw - 2, seitenbox.bottom - 7, [&](SInt32 tw) { return seitenbox.left + (bw - tw) / 2 + 2; });
    }
    PrvPlotToolIcon(kFeldwerkzeugicon, Iconquadrat(seitenbox.right - 16, seitenbox.top + 2),
                    bild->Seitenanzahl <= 1 ? 1 : 0);
    bild->Seitenfeldrect = seitenbox;

    // 6. The frame number of an animation.
    SInt32 infolinks = left + 220;
    if (IstAnimation(bild)) {
        bild->Bildnummerfeldrect = Rechteck(left + 274, bottom - 25, left + 341, bottom - 5);
        Bildnummerausgeben(bild, true);
        infolinks = left + 351;
    }

    // 7. The information box (its contents belong to the tools).
    const Rect infobox = Rechteck(infolinks, bottom - 25, right - 18, bottom - 5);
    if (p && p->Displayshowdetailsinwindow) Grauenleerenkastenausgeben(infobox);
    bild->Infofeldrect = infobox;

    // 8. The tool-size slider with its two texts.
    if (bild->Werkzeuggroesseregler && IsControlVisible(bild->Werkzeuggroesseregler)) {
        Genevasetzen();
        TextSize(kLeistentextgroesse);
        ForeColor(blackColor);
        const SInt32 grundlinie = infobox.bottom - 7;
        Str255 text;
        Stringholen(kReglertextlinks, text);
        MoveTo(272, SInt16(grundlinie));
        DrawString(text);
        Draw1Control(bild->Werkzeuggroesseregler);
        Stringholen(kReglertextrechts, text);
        if (422 + StringWidth(text) <= right - kSchieberbreite) {
            MoveTo(422, SInt16(grundlinie));
            DrawString(text);
        }
    }

    // 9. Leave black on white and a normal pen behind.
    ForeColor(blackColor);
    BackColor(whiteColor);
    PenNormal();
}

void Klassischzeichnen(Bildrec* bild, const Rect& fenster) {
    const SInt32 left = fenster.left;
    const SInt32 bottom = fenster.bottom;
    const SInt32 w = Bildbottominfobreitebestimmen(bild);
    const bool aktiv = Prvwindowhilited(bild->Bildfenster);
    const RGBColor grau119 = Grau(119);
    const RGBColor grau153 = Grau(153);
    const bool details = G_origingParameterPtr && G_origingParameterPtr->Displayshowdetailsinwindow;

    Genevasetzen();
    TextSize(kLeistentextgroesse);

    // 1. The zoom field.
    Rect z = Rechteck(left, bottom - 14, left + 31, bottom);
    RGBForeColor(&grau119);

    // 2. The frame number and the separators of the frame buttons.
    if (IstAnimation(bild)) {
        Bildnummerausgeben(bild, aktiv);
        OffsetRect(&z, 112, 0);
        RGBForeColor(&grau119);
        for (SInt32 x : {111, 14, 29, 44}) Linie(x, z.top, x, z.bottom);
    }

    // 3. The zoom text and its icon.
    const RGBColor textfarbe = aktiv ? RGBColor{0, 0, 0} : grau153;
    RGBForeColor(&textfarbe);
    Rect loeschen = z;
    loeschen.right = SInt16(loeschen.right + 17);
    EraseRect(&loeschen);
    if (bild->Zoomeingabe) {
        Zoomeingabezeichnen(bild->Zoomeingabe);
    } else {
        Str255 text;
        pv::windows::Zoomtextholen(bild, text);
        const SInt32 zw = SInt32(z.right) - z.left;
        Leistentext(text, zw, z.bottom - 3, [&](SInt32 tw) { return z.left + (zw - tw) / 2; });
    }
    PlotSICN(kFeldicon, Iconquadrat(z.right, z.top));
    SInt32 ende = z.right + 16;

    // 4. The page field of a multi-page file.
    if (bild->Seitenanzahl > 0) {
        z = Rechteck(left + 48, bottom - 14, left + 79, bottom);
        loeschen = z;
        loeschen.right = SInt16(loeschen.right + 16);
        EraseRect(&loeschen);
        RGBForeColor(&grau119);
        Linie(z.left, z.top, z.left, z.bottom);
        RGBForeColor(&textfarbe);
        Str255 text;
        pv::windows::Seitentextholen(bild, text);
        const SInt32 zw = SInt32(z.right) - z.left;
        Leistentext(text, zw - 2, z.bottom - 3, [&](SInt32 tw) { return z.left + (zw - tw) / 2 + 2; });
        PlotSICN(kFeldicon, Iconquadrat(z.right, z.top));
        ende = z.right + 16;
    }

    // 5. The details area left of the buttons.
    if (details) {
        const Rect bereich = Rechteck(w - 193, z.top, w - 61, z.bottom);
        EraseRect(&bereich);
    }

    // 6. The bar's edges.
    RGBForeColor(&grau119);
    Linie(ende, z.top, ende, z.bottom);
    Linie(0, z.top - 1, ende, z.top - 1);
    if (details) {
        Linie(w - 130, z.top, w - 130, z.bottom);
        Linie(w - 194, z.top - 1, w - 62, z.top - 1);
    }

    // 7. Leave the pen black.
    ForeColor(blackColor);
}

}  // namespace

void Grauenleerenkastenausgeben(const Rect& rect) {
    const RGBColor grau119 = Grau(119);
    RGBForeColor(&grau119);
    FrameRect(&rect);
    Rect innen = rect;
    InsetRect(&innen, 1, 1);
    ForeColor(whiteColor);
    PaintRect(&innen);
    ForeColor(blackColor);
}

void Bildcontrolsverschieben(Bildrec* bild) {
    if (!bild || !bild->Bildfenster || !IsValidWindowPtr(bild->Bildfenster)) return;
    Rect r{};
    Getbildrectohnefusszeile(bild, &r);
    const SInt32 w = Bildbottominfobreitebestimmen(bild);
    const SInt32 werkzeug = bild->Werkzeugleistenhoehe;

    // A control is shown only where it fits into the window left of the
    // scroll bar's column (the grow box's corner in the footer); in a window
    // too narrow for it, it stays hidden until the window is wide enough.
    Rect port{};
    GetWindowPortBounds(bild->Bildfenster, &port);
    const SInt32 grenze = SInt32(port.right) - kSchieberbreite;
    auto versetzen = [grenze, &port](ControlRef c, SInt32 h, SInt32 v) {
        if (!c) return;
        HideControl(c);
        MoveControl(c, SInt16(h), SInt16(v));
        Rect b{};
        GetControlBounds(c, &b);
        if (b.left >= port.left - 1 && b.right <= grenze) ShowControl(c);
    };
    auto versetzenundgroesse = [](ControlRef c, SInt32 h, SInt32 v, SInt32 breite, SInt32 hoehe) {
        if (!c) return;
        HideControl(c);
        MoveControl(c, SInt16(h), SInt16(v));
        SizeControl(c, SInt16(std::max<SInt32>(breite, 0)), SInt16(std::max<SInt32>(hoehe, 0)));
        // A scroll bar shorter than its two arrows has no room to work.
        if (breite >= kKleinsterschieber && hoehe >= kKleinsterschieber) ShowControl(c);
    };

    versetzenundgroesse(bild->Vertikalschieber, r.right - 15, r.top + werkzeug - 1, 16,
                        SInt32(r.bottom) - r.top - werkzeug - 13);
    versetzenundgroesse(bild->Horizontalschieber, r.left + w - 1, r.bottom - 15, SInt32(r.right) - r.left - w - 13,
                        16);

    if (bild->Fussleistevorhanden) {
        const SInt32 oben = r.bottom + 7;
        versetzen(bild->Zoomrausknopf, 47, oben);
        versetzen(bild->Zoomreinknopf, 66, oben);
        versetzen(bild->Infoknopf, 145, oben);
        versetzen(bild->Farbabgleichknopf, 169, oben);
        versetzen(bild->Linealknopf, 193, oben);
        versetzen(bild->Filmknopf1, 217, oben);
        versetzen(bild->Filmknopf2, 236, oben);
        versetzen(bild->Filmknopf3, 255, oben);
        versetzen(bild->Werkzeuggroesseregler, 302, r.bottom + 10);
    } else {
        const SInt32 oben = r.bottom - 15;
        versetzen(bild->Zoomrausknopf, w - 61, oben);
        versetzen(bild->Zoomreinknopf, w - 46, oben);
        versetzen(bild->Infoknopf, w - 31, oben);
        versetzen(bild->Farbabgleichknopf, w - 16, oben);
        if (IstAnimation(bild)) {
            versetzen(bild->Filmknopf1, r.left - 1, oben);
            versetzen(bild->Filmknopf2, r.left + 14, oben);
            versetzen(bild->Filmknopf3, r.left + 29, oben);
        }
    }

    // A movie fills the window but for the scroll bars' width; its controller
    // reaches down to the bottom edge.
    if (IstFilm(bild)) bild->Filmrechteck = Rechteck(0, 0, r.right - 15, r.bottom - 15);
}

namespace pv::windows {

void Zoomtextholen(const Bildrec* bild, Str255& text) {
    if (!bild) {
        text.assign("");
        return;
    }
    if (Proportional(bild)) {
        text.assign(std::to_string(Zoomprozent(bild)));
        text.append("%");
    } else {
        Stringholen(kNichtproportionaltext, text);
    }
}

void Seitentextholen(const Bildrec* bild, Str255& text) {
    if (!bild) {
        text.assign("");
        return;
    }
    text.assign(std::to_string(SInt64(bild->Seitenindex) + 1));
    text.append("/");
    text.append(std::to_string(bild->Seitenanzahl));
}

void Bildbuttonszeichnen(Bildrec* bild) {
    if (!bild || !bild->Bildfenster || !IsValidWindowPtr(bild->Bildfenster)) return;
    if (bild->Bildfilm) return;
    GrafPtr vorher = nullptr;
    GetPort(&vorher);
    SetPortWindowPort(bild->Bildfenster);
    Rect fenster{};
    GetWindowPortBounds(bild->Bildfenster, &fenster);
    // The image's drawing leaves the clip on the image area; the bar lies
    // outside it and must be drawn whole.
    RgnHandle clip = NewRgn();
    if (clip) GetClip(clip);
    ClipRect(&fenster);

    if (bild->Fussleistevorhanden) Fusszeilezeichnen(bild, fenster);
    else Klassischzeichnen(bild, fenster);

    Systemfontsetzen();
    TextFace(normal);
    TextSize(kSystemtextgroesse);
    if (bild->Werkzeugleistenhoehe > 0) Werkzeugleistezeichnen(bild);
    if (clip) {
        SetClip(clip);
        DisposeRgn(clip);
    }
    SetPort(vorher);
}

}  // namespace pv::windows

void Bildbuttonszeichnen(Bildrec* bild) { pv::windows::Bildbuttonszeichnen(bild); }
