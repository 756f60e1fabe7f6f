/*
 * Answers the help request of an image window: it finds the image belonging to the window, turns
 * the global mouse point into window coordinates and looks for the area under it. The tool panel
 * is tested first, then either the footer bar or the strip at the bottom edge, and the image
 * surface last. A non-zero item number means a hit, so the first area found wins over later ones.
 * The number picks the text, and the area's rectangle, turned back into global coordinates, tells
 * how long the tag stays valid. A movie window gets no tag.
 */
#include "windows/ImageHelpTags.h"

#include <cstdint>
#include <utility>

#include "foundation/Messages.h"
#include "foundation/WindowLookup.h"
#include "platform/ui/Controls.h"
#include "prefs/Parameterrec.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/ToolPanel.h"

namespace {

constexpr SInt16 kHilfeliste = 9994;
constexpr SInt16 kTextwerkzeug = 20;

// A missing preferences record counts as every setting being off, so no tag is supplied before the
// preferences exist.
bool Ein(SInt32 Parameterrec::*feld) { return G_origingParameterPtr && G_origingParameterPtr->*feld != 0; }

// A square around a point, for areas that have no rectangle of their own to report. Point (v 50, h
// 80) with d = 10 gives top 40, left 70, bottom 60, right 90.
Rect Um(Point p, short d) { return Rect{short(p.v - d), short(p.h - d), short(p.v + d), short(p.h + d)}; }

// The item of the panel's control at place `i` of Werkzeugleistencontrols,
// 0 for none. The sliders by their reference; the apply and trash buttons
// and the label squares have items of their own.
SInt16 Panelitem(SInt32 i) {
    using namespace pv::windows;
    // The numbers can't be computed from the place: gamma at place 6 is item 23, because 15
    // already belongs to the preview check box.
    switch (i) {
        case 0: return 9;    // brightness
        case 1: return 10;   // sharpness
        case 2: return 11;   // contrast
        case 3: return 12;   // midtone
        case 4: return 13;   // saturation
        case 5: return 14;   // rotation
        case 6: return 23;   // gamma
        case kPanelPreview: return 15;
        case kPanelNeutral: return 16;
        case kPanelSaveNext: return 22;
        case kPanelOptions: return 17;
        case kPanelRecall: return 20;
        case kPanelApply: return 24;
        case kPanelTrash: return 25;
        default: return 0;
    }
}
// Over the image: the selection that can be dragged, then the text tool's
// box; only while no field or button gave a text.
void Bildflaechenhilfe(Bildrec* bild, Point maus, SInt16& item, Rect& heiss) {
    // With the swap setting on, the selection gives no tag, but the text box below can still
    // match.
    if (!item && Punktinnerhalbmarkierung(bild, maus) && !Ein(&Parameterrec::Editswapmoveframeselection)) {
        item = 5;
        heiss = Um(maus, 10);
    }
    // Equal left and right edges mean that there is no text box. The box is kept in image
    // coordinates and has to be converted before it is compared with the mouse.
    if (!item && bild->Werkzeugcode == kTextwerkzeug && bild->Textboxrect.left != bild->Textboxrect.right) {
        SInt32 l = 0, t = 0, r = 0, b = 0;
        Grafikinbildschirmumrechnen(bild, bild->Textboxrect.left, bild->Textboxrect.top, l, t);
        Grafikinbildschirmumrechnen(bild, bild->Textboxrect.right, bild->Textboxrect.bottom, r, b);
        if (maus.h >= l && maus.h < r && maus.v >= t && maus.v < b) {
            item = 6;
            heiss = Um(maus, 10);
        }
    }
}

constexpr SInt16 kLabelitem = 26;
constexpr SInt16 kPanelitem = 21;

}  // namespace

OSStatus Bildhilfeinhalt(WindowRef window, Point where, HMContentRequest request,
                         HMContentProvidedType* outContentProvided, HMHelpContentPtr content) {
    // Supplying a tag allocates nothing, so releasing it just marks both texts as empty.
    if (request == kHMDisposeContent) {
        if (content) content->content[0].contentType = content->content[1].contentType = kHMNoContent;
        return noErr;
    }
    // Set before the first exit, so that an early return or a miss already carries a valid answer.
    if (outContentProvided) *outContentProvided = kHMContentNotProvided;
    Bildrec* bild = nullptr;
    if (!window || !Bildfenstersuchen(bild, window) || !bild) return noErr;

    // GlobalToLocal and LocalToGlobal work on the current port. From here on there must be no
    // return before SetPort(alt), or the caller would be left with the wrong port.
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(window);
    Point maus = where;
    GlobalToLocal(&maus);
    SInt16 item = 0;
    Rect heiss{};
    const bool film = bild->Bildfilm != nullptr && bild->Bildfilm != kVerstecktesbildfilm;

    if (film) {
        // A movie shows its controller, which explains itself.
    } else if (maus.v < bild->Werkzeugleistenhoehe) {
        using namespace pv::windows;
        // In the order of the tag table: sliders, check box, buttons, icons.
        constexpr SInt32 kReihe[] = {0, 1, 2, 3, 4, 5, kPanelPreview, kPanelNeutral, kPanelSaveNext,
                                     kPanelOptions, kPanelRecall, 6, kPanelApply, kPanelTrash};
        // Controls that are missing or hidden are skipped, so an area they leave free falls
        // through to the panel's general text.
        for (SInt32 i : kReihe) {
            ControlRef c = bild->Werkzeugleistencontrols[i];
            if (!c || !IsControlVisible(c)) continue;
            Rect r{};
            GetControlBounds(c, &r);
            if (!PtInRect(maus, &r)) continue;
            item = Panelitem(i);
            heiss = r;
            break;
        }
        for (SInt32 i = 0; i < 2 && !item; ++i)
            if (PtInRect(maus, &bild->Iconrechtecke[i])) {
                item = SInt16(18 + i);
                heiss = bild->Iconrechtecke[i];
            }
        for (SInt32 i = 0; i < 8 && !item; ++i)
            if (PtInRect(maus, &bild->Labelrechtecke[i])) {
                item = kLabelitem;
                heiss = bild->Labelrechtecke[i];
            }
        // The gaps of the panel get a general text. Its small square makes the tag expire after a
        // move of about 5 pixels, so a control close by is noticed.
        if (!item) {
            item = kPanelitem;
            heiss = Um(maus, 5);
        }
    } else if (bild->Fussleistevorhanden) {
        // The footer bar: its boxes as drawn last and its buttons where they
        // stand, the same texts as in the bar of the scroll bar's row.
        if (PtInRect(maus, &bild->Zoomfeldrect)) {
            item = 1;
            heiss = bild->Zoomfeldrect;
        } else if (bild->Seitenanzahl > 0 && PtInRect(maus, &bild->Seitenfeldrect)) {
            item = 2;
            heiss = bild->Seitenfeldrect;
        }
        const std::pair<ControlRef, SInt16> knoepfe[] = {
            {bild->Zoomrausknopf, 3}, {bild->Zoomreinknopf, 4}, {bild->Infoknopf, 7}, {bild->Farbabgleichknopf, 8}};
        for (const auto& [knopf, n] : knoepfe) {
            if (item || !knopf || !IsControlVisible(knopf)) continue;
            Rect r{};
            GetControlBounds(knopf, &r);
            if (PtInRect(maus, &r)) {
                item = n;
                heiss = r;
            }
        }
        Bildflaechenhilfe(bild, maus, item, heiss);
    } else {
        Rect w{};
        GetPortBounds(GetWindowPort(window), &w);
        // Without a footer bar the places are computed from the port: with left 0 and bottom 400
        // the zoom box covers columns 0 to 47 and rows 386 to 400.
        Rect feld{short(w.bottom - 14), w.left, w.bottom, short(w.left + 47)};
        if (bild->Filmtyp != FourCC("    ")) OffsetRect(&feld, 112, 0);
        if (PtInRect(maus, &feld)) {
            item = 1;
            heiss = feld;
        }
        if (bild->Seitenanzahl > 0) {
            const Rect seite{short(w.bottom - 14), short(w.left + 48), w.bottom, short(w.left + 95)};
            if (!item && PtInRect(maus, &seite)) {
                item = 2;
                heiss = seite;
            }
            // The buttons start at the right edge of the last box, so with pages they begin at
            // column 95 instead of 47.
            feld = seite;
        }
        Rect klein{feld.top, feld.right, short(feld.top + 14), short(feld.right + 16)};
        if (Ein(&Parameterrec::Displayshowdetailsinwindow)) OffsetRect(&klein, 132, 0);
        // Four places of 16 pixels each: starting at 47, item 3 covers 47 to 63, item 4 63 to 79,
        // item 7 79 to 95 and item 8 95 to 111.
        for (SInt16 n : {SInt16(3), SInt16(4), SInt16(7), SInt16(8)}) {
            if (!item && PtInRect(maus, &klein)) {
                item = n;
                heiss = klein;
            }
            OffsetRect(&klein, 16, 0);
        }
        Bildflaechenhilfe(bild, maus, item, heiss);
    }

    if (item && Ein(&Parameterrec::Displayshowtooltips) && content) {
        Str255 text;
        PVGetIndString(text, kHilfeliste, item);
        // Point takes v before h. The conversion needs the window's port, so it has to come before
        // the old port is restored.
        Point a{heiss.top, heiss.left}, b{heiss.bottom, heiss.right};
        LocalToGlobal(&a);
        LocalToGlobal(&b);
        content->version = kMacHelpVersion;
        content->absHotRect = Rect{a.v, a.h, b.v, b.h};
        content->tagSide = kHMDefaultSide;
        content->content[0].contentType = kHMPascalStrContent;
        content->content[0].tagString = text;
        content->content[1].contentType = kHMNoContent;
        if (outContentProvided) *outContentProvided = kHMContentProvided;
    }
    SetPort(alt);
    return noErr;
}
