/*
 * Runs two modal dialogs with a live preview, one that smooths a 32-bit image with a median filter
 * and one that reduces an image to a chosen number of colours. Both keep their state in a local
 * record: the window's reference value points to its Reglerrec, and g_medianzustand points to the
 * whole record while the loop runs, so that slider actions and the event filter can reach it.
 * Sliders are tracked inside the filter, and typed values are handled in the loop. After OK the
 * dialog is removed, an undo level is saved, and only then is the image changed.
 */
#include "effects/MedianDialogs.h"

#include <algorithm>

#include "bridges/PrvGWorld.h"
#include "effects/SliderPreview.h"
#include "effects/Undo.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Utilities.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/ColourMode.h"
#include "processing/DepthChange.h"
#include "processing/MedianFilters.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"
#include "tools/Selection.h"
#include "windows/ImageDrawing.h"
#include "windows/WindowTitles.h"

namespace {

// Both dialogs share these item numbers, and some values mean different items in each: 6 is the
// reset button of the median dialog but the slider of the colour dialog, and 9 is the median
// slider but the swatch area. OK, Cancel and the number text (8) coincide, so the colour loop can
// test kMedianOk too.
enum : SInt16 {
    kMedianOk = 1,
    kMedianAbbrechen = 2,
    kMedianRadiustext = 8,
    kMedianRegleritem = 9,
    kMedianZuruecksetzen = 6,
    kMedianZoom = 13,
    kMedianFenster = 15,
    kAnzahlRegleritem = 6,
    kAnzahltext = 8,
    kFelderitem = 9,
    kDitheritem = 10,
    kAnzahlZoom = 14,
    kReserveitem = 16,
};
constexpr ControlPartCode kMedianReglerknopf = 129;
constexpr SInt16 kMedianundotext = 28;
constexpr SInt32 kMedianundoinhalt = 11;
constexpr SInt16 kMedianfortschritt = 642;
constexpr SInt16 kAnzahlundotext = 20;
constexpr SInt32 kAnzahlundoinhalt = 9;
constexpr SInt16 kAnzahlfortschritt = 169;

// Lives on the stack of the dialog function. regler stays null when the control could not be made,
// which is why it is tested before use.
struct MedianZustand {
    Reglerrec rec;
    ControlRef regler = nullptr;
};
// Non-null only while one of the two loops runs. It points to a local variable, so it must be
// cleared before that function returns.
MedianZustand* g_medianzustand = nullptr;

Reglerrec* MedianRec(DialogRef d) { return reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d))); }

void Felderneuzeichnen(DialogRef d);

// Runs repeatedly while the thumb is dragged. The text is updated along with the slider because
// the radius is finally read from the text, not from the slider.
void Medianreglerlive(ControlRef c, ControlPartCode) {
    if (!g_medianzustand || c != g_medianzustand->regler) return;
    DialogRef d = GetDialogFromWindow(GetControlOwner(c));
    Integersetzen(d, kMedianRadiustext, GetControl32BitValue(c));
    Itemtextselektieren(d, kMedianRadiustext);
    Nachherneuzeichnen(d);
}

void Farbanzahlreglerlive(ControlRef c, ControlPartCode) {
    if (!g_medianzustand || c != g_medianzustand->regler) return;
    DialogRef d = GetDialogFromWindow(GetControlOwner(c));
    const SInt32 v = GetControl32BitValue(c);
    // Tracking also calls this when the value has not moved; leaving here avoids recomputing the
    // preview and redrawing the swatches for the same count.
    if (v == Integerholen(d, kAnzahltext)) return;
    Integersetzen(d, kAnzahltext, v);
    Itemtextselektieren(d, kAnzahltext);
    Nachherneuzeichnen(d);
    // The swatches show the preview's palette, so they follow the preview redraw.
    Felderneuzeichnen(d);
}

// The swatches of the preview's palette: the first n colours as 9 x 9
// squares on a 10-pixel grid, 47 to a row, up to 6 rows.
void Palettenfelderzeichnen(DialogRef d, DialogItemIndex item) {
    Reglerrec* rec = MedianRec(d);
    DialogItemType typ = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &typ, &h, &r);
    EraseRect(&r);
    // The area is already erased here, so before the loop starts or without a slider it is simply
    // blank.
    if (!rec || !g_medianzustand || !g_medianzustand->regler) return;
    const SInt32 n = std::clamp<SInt32>(GetControl32BitValue(g_medianzustand->regler), 0, 47 * 6);
    RGBColor vorher{};
    GetForeColor(&vorher);
    for (SInt32 i = 0; i < n && i < 256; ++i) {
        // Entry 50, for example, lands in column 3 of row 1, 30 pixels right of and 10 below the
        // item's corner. With 256 colours the sixth row holds the last 21.
        const SInt16 x = SInt16(r.left + (i % 47) * 10), y = SInt16(r.top + (i / 47) * 10);
        Rect f{y, x, SInt16(y + 9), SInt16(x + 9)};
        RGBForeColor(&rec->palette[i]);
        PaintRect(&f);
    }
    // The port's foreground colour is put back so that later drawing in the dialog is not tinted
    // by the last swatch.
    RGBForeColor(&vorher);
}

// Draws outside an update event, so the dialog's port is made current first and the previous one
// restored afterwards.
void Felderneuzeichnen(DialogRef d) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    Palettenfelderzeichnen(d, kFelderitem);
    SetPort(alt);
}

// Handles a press on the thumb of the value slider or the zoom slider itself, choosing the action
// from the control hit and the dialog's art. Returning true ends the event with that slider's item
// number; the loops have no case for it, since the action has already done the work. Everything
// else goes on to Rahmenfilter.
Boolean MedianFilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    if (g_medianzustand && event && event->what == mouseDown) {
        MedianZustand& z = *g_medianzustand;
        Point p{};
        ControlPartCode teil = 0;
        ControlRef c = Dialogcontrolunter(d, *event, &p, &teil);
        if (c && teil == kMedianReglerknopf && (c == z.regler || c == z.rec.zoomregler)) {
            const bool zoom = c == z.rec.zoomregler;
            const bool median = z.rec.art == kReglermedian;
            Reglerverfolgen(c, p, teil, zoom ? Zoomaction : median ? Medianreglerlive : Farbanzahlreglerlive);
            *item = zoom ? (median ? kMedianZoom : kAnzahlZoom) : (median ? kMedianRegleritem : kAnzahlRegleritem);
            return true;
        }
    }
    return Rahmenfilter(d, event, item);
}

// Places a slider in the rectangle of a dialog item. NewControl takes only 16-bit values, so it
// gets zeros and the 32-bit calls follow. The range must be set before the value, which is
// otherwise pinned to the old range. May return null.
ControlRef MedianRegler(DialogRef d, SInt16 item, SInt32 min, SInt32 max, SInt32 wert, Reglerrec* rec) {
    DialogItemType typ = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &typ, &h, &r);
    ControlRef c = NewControl(GetDialogWindow(d), &r, Str255(), true, 0, 0, 0, Getslidercdefwith2ticks(),
                              reinterpret_cast<SRefCon>(rec));
    if (c) {
        SetControl32BitMinimum(c, min);
        SetControl32BitMaximum(c, max);
        SetControl32BitValue(c, wert);
    }
    return c;
}

}  // namespace

// Rounds up to the next indexed depth: 3 colours need 2 bits, 5 need 4, and 17 already need 8.
SInt32 Farbanzahltiefe(SInt32 n) { return n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8; }

// Counts an entry only if no earlier one has the same colour, so a 4-bit palette with black twice
// and otherwise distinct colours gives 15. A null image gives 256.
SInt32 Palettenfarbanzahl(const Bildrec* bild) {
    if (!bild || bild->Bildtiefe > 8) return 256;
    const SInt32 n = SInt32(1) << std::clamp<SInt32>(bild->Bildtiefe, 1, 8);
    SInt32 anzahl = 0;
    for (SInt32 i = 0; i < n; ++i) {
        bool neu = true;
        for (SInt32 j = 0; j < i && neu; ++j) neu = !Rgbrgbvergleich(bild->Bildpalette[i], bild->Bildpalette[j]);
        anzahl += neu ? 1 : 0;
    }
    return anzahl;
}

void Median(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe != 32 || !G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    // Paired with Freescreengworlds, which is therefore also called when the dialog cannot be
    // opened.
    if (bild->Bildfenster) Copyscreentogworld(bild, 0, true, false);
    SInt32& position = G_dialogposptr->pos[kMediandialogposslot];
    DialogRef d = Modalzeichnennoshow(kMediandialogid, position);
    if (!d) {
        Freescreengworlds(bild, false);
        return;
    }
    MedianZustand z;
    z.rec.art = kReglermedian;
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&z.rec));
    // The stored radius is forced into the slider's range before the text and slider take it.
    p.Editmedianradius = std::clamp<SInt32>(p.Editmedianradius, 1, 5);
    Integersetzen(d, kMedianRadiustext, p.Editmedianradius);
    Useritemsreglervorbereiten(bild, d, &z.rec, kMedianZoom);
    z.regler = MedianRegler(d, kMedianRegleritem, 1, 5, p.Editmedianradius, &z.rec);
    Controlstatussetzen(d, kMedianFenster, p.Editfullscreenpreview != 0);
    // The full-window preview can be chosen only when a Screengworld exists.
    Controlflagsetzen(d, kMedianFenster, bild->Screengworld != nullptr);
    Itemtextselektieren(d, kMedianRadiustext);
    ShowWindow(GetDialogWindow(d));

    g_medianzustand = &z;
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, MedianFilter, true, true);
        switch (item) {
        case kReglernavigatoritem: Ausschnittverschieben(d, &z.rec); break;
        case kMedianZuruecksetzen:
            // Setting the value from code does not run the slider's action, so text and preview
            // are updated here as well.
            if (z.regler) SetControl32BitValue(z.regler, 1);
            Integersetzen(d, kMedianRadiustext, 1);
            Nachherneuzeichnen(d);
            break;
        case kMedianRadiustext: {
            // Only the slider gets the limited value: typing 9 moves it to 5 and leaves the text
            // as typed. The comparison avoids a new preview when the result is the same.
            const SInt32 v = std::clamp<SInt32>(Integerholen(d, kMedianRadiustext), 1, 5);
            if (z.regler && GetControl32BitValue(z.regler) != v) {
                SetControl32BitValue(z.regler, v);
                Nachherneuzeichnen(d);
            }
            break;
        }
        case kMedianFenster:
            Checkbox(d, kMedianFenster);
            p.Editfullscreenpreview = Controlstatusholen(d, kMedianFenster) ? 1 : 0;
            Nachherneuzeichnen(d);
            if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
            break;
        default: break;
        }
    } while (item != kMedianOk && item != kMedianAbbrechen);
    g_medianzustand = nullptr;
    const bool ok = item == kMedianOk;
    // Must come before ModalLoeschen, because the text is gone with the dialog. It is limited
    // again since the text may hold a number outside 1 to 5.
    p.Editmedianradius = std::clamp<SInt32>(Integerholen(d, kMedianRadiustext), 1, 5);
    ModalLoeschen(d, position);
    Useritemsreglerfreigeben(&z.rec);
    Freescreengworlds(bild, !ok);

    if (ok) {
        // The undo level has to be saved before the filter overwrites the pixels.
        Bildretten(bild, kMedianundotext, kMedianundoinhalt, true);
        Str255 text;
        Stringholen(kMedianfortschritt, text);
        Prozentdialogrec* prozent = Infodialogzeichnen(2, text, Str255(), kProzentmodusnormal);
        // With a working buffer only its pixels are filtered; otherwise the image's own buffer is.
        GWorldPtr gw = z.rec.arbeitspixel ? z.rec.arbeitspixel : bild->Bildgworld;
        Truecolormedianregeln(gw, p.Editmedianradius, true, 0, prozent);
        Infodialogloeschen(prozent);
        if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
        Bildgeaendert(bild, true, true, false, false);
    }
    // Runs after OK and Cancel alike, with ok telling which it was. The filter above must have
    // finished by then, as the buffers are handed back here.
    if (z.rec.auswahlpuffer || z.rec.auswahlalpha)
        Pvreturnselectiondata(bild, z.rec.auswahlpuffer, z.rec.auswahlalpha, z.rec.auswahlkopie, ok);
}

void Farbtiefevariabel(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    SInt32& position = G_dialogposptr->pos[kFarbanzahldialogposslot];
    DialogRef d = Modalzeichnennoshow(kFarbanzahldialogid, position);
    if (!d) return;
    MedianZustand z;
    z.rec.art = kReglerfarbtiefe;
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&z.rec));
    // The slider starts at the number of colours in use: an image with one colour starts at 2, one
    // deeper than 8 bits at 256.
    const SInt32 anfang = std::clamp<SInt32>(Palettenfarbanzahl(bild), 2, 256);
    // The preview's palette follows the slider (regler[0]); it must exist
    // before the previews are first drawn.
    z.regler = MedianRegler(d, kAnzahlRegleritem, 2, 256, anfang, &z.rec);
    z.rec.regler[0] = z.regler;
    Integersetzen(d, kAnzahltext, anfang);
    Controlstatussetzen(d, kDitheritem, p.Editditherbydynamicchange != 0);
    Controlstatussetzen(d, kReserveitem, p.Editreserveforebackcolor != 0);
    Useritemsreglervorbereiten(bild, d, &z.rec, kAnzahlZoom);
    // The returned procedure pointer is freed only after the dialog that uses it has been removed.
    UserItemUPP felder = Useritemsetzen(d, kFelderitem, Palettenfelderzeichnen);
    Itemtextselektieren(d, kAnzahltext);
    ShowWindow(GetDialogWindow(d));

    g_medianzustand = &z;
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, MedianFilter, true, true);
        switch (item) {
        case kReglernavigatoritem: Ausschnittverschieben(d, &z.rec); break;
        case kAnzahltext: {
            const SInt32 v = std::clamp<SInt32>(Integerholen(d, kAnzahltext), 2, 256);
            if (z.regler && GetControl32BitValue(z.regler) != v) {
                SetControl32BitValue(z.regler, v);
                Nachherneuzeichnen(d);
                Felderneuzeichnen(d);
            }
            break;
        }
        case kDitheritem:
            Checkbox(d, kDitheritem);
            Nachherneuzeichnen(d);
            if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
            break;
        case kReserveitem:
            Checkbox(d, kReserveitem);
            p.Editreserveforebackcolor = Controlstatusholen(d, kReserveitem) ? 1 : 0;
            Nachherneuzeichnen(d);
            Felderneuzeichnen(d);
            if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
            break;
        default: break;
        }
    } while (item != kMedianOk && item != 2);
    g_medianzustand = nullptr;
    const bool ok = item == kMedianOk;
    // A count typed just before OK still counts.
    SInt32 n = z.regler ? GetControl32BitValue(z.regler) : anfang;
    if (ok) {
        n = std::clamp<SInt32>(Integerholen(d, kAnzahltext), 2, 256);
        if (z.regler && GetControl32BitValue(z.regler) != n) {
            // The redraw brings the preview's palette in line with the new count; that palette is
            // copied into the image below.
            SetControl32BitValue(z.regler, n);
            Nachherneuzeichnen(d);
        }
        p.Editditherbydynamicchange = Controlstatusholen(d, kDitheritem) ? 1 : 0;
    }
    ModalLoeschen(d, position);
    Useritemsreglerfreigeben(&z.rec);
    Useritemfreigeben(felder);

    bool geaendert = false;
    if (ok) {
        Bildretten(bild, kAnzahlundotext, kAnzahlundoinhalt, true);
        RGBColor vorher[256];
        // Kept so that a failed reduction can put the old palette back.
        std::copy(bild->Bildpalette, bild->Bildpalette + 256, vorher);
        // The image takes over the palette seen in the preview before dithering. It is an array
        // inside the local record, so it outlives the dialog.
        std::copy(z.rec.palette, z.rec.palette + 256, bild->Bildpalette);
        Str255 text;
        Stringholen(kAnzahlfortschritt, text);
        Prozentdialogrec* prozent = Infodialogzeichnen(2, text, Str255(bild->Dateispec.name), kProzentmodusnormal);
        Mausformsetzen(kMausformUhr);
        // The depth comes from the count, so 20 colours give an 8-bit image.
        geaendert = Farbdithern(bild, Farbanzahltiefe(n), false, true, false, 0, prozent,
                                p.Editditherbydynamicchange != 0 ? 1 : 0);
        Infodialogloeschen(prozent);
        Mausformsetzen(kMausformPfeil);
        if (geaendert) {
            Farbmodussetzen(bild);
            Bildgeaendert(bild, true, true, false, false);
            Invalakt(bild);
        } else {
            // The reduction failed: the image keeps its palette too.
            std::copy(vorher, vorher + 256, bild->Bildpalette);
        }
    }
    if (z.rec.auswahlpuffer || z.rec.auswahlalpha)
        Pvreturnselectiondata(bild, z.rec.auswahlpuffer, z.rec.auswahlalpha, z.rec.auswahlkopie, ok);
}
