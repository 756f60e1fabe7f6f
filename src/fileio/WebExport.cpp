/*
 * Exports an image as a JPEG through a modal dialog with a live preview. Savewww copies the stored
 * settings into a Webzustand and builds a 32-bit working copy with Wwwarbeitsbilderzeugen. After a
 * change it writes that copy as a temporary JPEG, measures the file and decodes it again as the
 * preview. The final file comes from the same working copy through the same Wwwjpegschreiben, so
 * preview and result share one path. The dialog's callbacks reach the current run through g_web,
 * which is set only while the dialog is in use.
 */
#include "fileio/WebExport.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIccConversions.h"
#include "effects/PaletteOperations.h"
#include "effects/Scaling.h"
#include "effects/SliderPreview.h"
#include "fileio/FileIO.h"
#include "fileio/Save.h"
#include "fileio/SaveDialog.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/Strings.h"
#include "foundation/TempFiles.h"
#include "foundation/Utilities.h"
#include "metadata/Exif.h"
#include "platform/memory/MacMemory.h"
#include "platform/files/Files.h"
#include "platform/ui/Events.h"
#include "platform/ui/Screen.h"
#include "processing/DepthChange.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/ConvolutionFilters.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

// The item numbers below must agree with the layout of dialog 4032; Dialogsetzen, Dialoglesen and
// the loop in Savewww all address the items by them.
constexpr SInt16 kDialog = 4032;
constexpr SInt16 kDialogPosSlot = 216;
constexpr SInt16 kInfoItem = 10;
constexpr SInt16 kQualityItem = 11;
constexpr SInt16 kXmpIptcItem = 6;
constexpr SInt16 kExifItem = 7;
constexpr SInt16 kForWebItem = 8;
constexpr SInt16 kResampleItem = 9;
constexpr SInt16 kLimitItem = 13;
constexpr SInt16 kLimitSizeItem = 14;
constexpr SInt16 kSharpenItem = 16;
constexpr SInt16 kSharpenAmountItem = 17;
constexpr SInt16 kProgressiveItem = 19;
constexpr SInt32 kSharpenMatrix = 200;
constexpr SInt16 kSeconds = 1181, kMinutes = 1182;
constexpr SInt16 kSpeedLabels[3] = {1183, 1184, 1185};
// Bytes per second for the three transfer times of Wwwinfotext; entry i belongs to the label
// kSpeedLabels[i], so both arrays must keep the same order.
constexpr SInt32 kRates[3] = {3686, 8000, 128000};
constexpr SInt16 kSliderItem = 4;
constexpr SInt16 kPreviewItem = 5;
constexpr SInt16 kHandcursor = 128;

// Where the save settings keep the dialog's choices (32-bit words).
constexpr SInt32 kWebQualitaet = 24;
// Webeinstellungenlesen and Webeinstellungenschreiben share these positions. Moving one makes
// settings that are already saved come back as another choice.
constexpr SInt32 kWebXmpIptc = 28;
constexpr SInt32 kWebExif = 32;
constexpr SInt32 kWebFuerweb = 36;
constexpr SInt32 kWeb72dpi = 40;
constexpr SInt32 kWebHoechstgroesse = 200;
constexpr SInt32 kWebBegrenzen = 204;
constexpr SInt32 kWebSchaerfe = 208;
constexpr SInt32 kWebSchaerfen = 212;
constexpr SInt32 kWebProgressiv = 216;
constexpr SInt32 kWebStandardgroesse = 800;  // a record that holds no largest side yet

// Empty unless a ScopedWebvorschaubeobachter is alive; Melden tests it before each call.
std::function<void(const pv::fileio::detail::Webvorschau&)> g_beobachter;

// Program strings are MacRoman. They are joined as UTF-8 here, and Vorschauneuzeichnen turns the
// finished line back to MacRoman for the dialog item.
std::string Program(SInt16 n) {
    Str255 s;
    Stringholen(n, s);
    return pv::text::MacRomanToUtf8(s.view());
}

// A temporary record that borrows the working buffer (never frees it).
// Given the dialog's choices it also carries what the copy keeps of the
// image: copies of its XMP packet and EXIF data, its IPTC record (borrowed)
// and, unless the copy is converted for the web, its embedded profile.
struct Leihbild {
    // Stays null when no record could be made, so users of a Leihbild test it before going on.
    Bildrec* bild = nullptr;
    bool iptcgeliehen = false;
    Leihbild(Bildrec* quelle, GWorldPtr arbeit, SInt32 breite, SInt32 hoehe,
             const Webexporteinstellungen* metadaten = nullptr) {
        // The resolution is copied by value, so Wwwjpegschreiben can set 72 on this record without
        // changing the source image.
        Initbildptr(bild);
        if (!bild) return;
        Initfuerneuesbild(bild);
        bild->Bildgworld = arbeit;
        bild->Bildbreite = breite;
        bild->Bildhoehe = hoehe;
        bild->Bildtiefe = 32;
        bild->Aufloesungx = quelle->Aufloesungx;
        bild->Aufloesungy = quelle->Aufloesungy;
        bild->Dateispec = quelle->Dateispec;
        if (!metadaten) return;
        if (metadaten->xmpiptc) {
            if (quelle->Xmphdl) {
                // HandToHand replaces the handle it is given by a copy, hence the local variable:
                // the source's own handle stays as it is. When the copy fails, the export simply
                // has no XMP packet.
                Handle kopie = quelle->Xmphdl;
                if (HandToHand(&kopie) == noErr) bild->Xmphdl = kopie;
            }
            // Shared with the source instead of copied; iptcgeliehen tells the destructor to
            // detach it.
            bild->Iptcdaten = quelle->Iptcdaten;
            iptcgeliehen = true;
        }
        if (metadaten->exif && quelle->Exifdaten) bild->Exifdaten = ExifCopyInfo(quelle->Exifdaten);
        if (!metadaten->fuerweb && quelle->Farbprofilaktiv) {
            bild->Farbprofilaktiv = true;
            bild->Farbprofilspec = quelle->Farbprofilspec;
            bild->Farbprofilname = quelle->Farbprofilname;
            bild->Cmykkonvertiert = quelle->Cmykkonvertiert;
            bild->Labkonvertiert = quelle->Labkonvertiert;
        }
    }
    ~Leihbild() {
        if (!bild) return;
        // The borrowed pixels and IPTC record are detached before Fensterinhaltloeschen clears the
        // record. Otherwise the working copy would go after the first preview, and the source
        // image would lose its IPTC data.
        bild->Bildgworld = nullptr;
        if (iptcgeliehen) bild->Iptcdaten = nullptr;
        Fensterinhaltloeschen(bild);
    }
};

void Dialogsetzen(DialogRef d, const Webexporteinstellungen& e) {
    auto box = [d](SInt16 item, bool on) {
        if (ControlRef c = DialogControlHandleHolen(d, item)) SetControlValue(c, on ? 1 : 0);
    };
    box(kXmpIptcItem, e.xmpiptc);
    box(kExifItem, e.exif);
    box(kForWebItem, e.fuerweb);
    box(kResampleItem, e.auf72dpi);
    box(kLimitItem, e.groessebegrenzen);
    box(kSharpenItem, e.schaerfen);
    box(kProgressiveItem, e.progressiv);
    Integersetzen(d, kQualityItem, e.qualitaet);
    Integersetzen(d, kLimitSizeItem, e.hoechstgroesse);
    Integersetzen(d, kSharpenAmountItem, e.schaerfe);
}

// A missing control reads as off.
bool Box(DialogRef d, SInt16 item) {
    ControlRef c = DialogControlHandleHolen(d, item);
    return c && GetControlValue(c) != 0;
}

// Reads the items into `e`. The largest side and the sharpening amount are taken as typed;
// Wwwarbeitsbilderzeugen brings them into range when it uses them, so the text being typed is not
// corrected under the user's hands.
void Dialoglesen(DialogRef d, Webexporteinstellungen& e) {
    e.xmpiptc = Box(d, kXmpIptcItem);
    e.exif = Box(d, kExifItem);
    e.fuerweb = Box(d, kForWebItem);
    e.auf72dpi = Box(d, kResampleItem);
    e.groessebegrenzen = Box(d, kLimitItem);
    e.schaerfen = Box(d, kSharpenItem);
    e.progressiv = Box(d, kProgressiveItem);
    // A quality outside 1 to 100 is not taken.
    if (const SInt32 q = Integerholen(d, kQualityItem); q >= 1 && q <= 100) e.qualitaet = q;
    e.hoechstgroesse = Integerholen(d, kLimitSizeItem);
    e.schaerfe = Integerholen(d, kSharpenAmountItem);
}

// One run of the dialog.
struct Webzustand {
    // Borrowed from the caller of Savewww; `arbeit` and `vorschau` belong to the run and are
    // disposed at its end.
    Bildrec* bild = nullptr;
    DialogRef dialog = nullptr;
    Webexporteinstellungen e;
    GWorldPtr arbeit = nullptr;   // the working copy
    SInt32 breite = 0, hoehe = 0;
    GWorldPtr vorschau = nullptr;  // the decoded JPEG
    // -1 means that no size is known, and the info line then shows "?".
    SInt64 groesse = -1;           // the JPEG's size in bytes
    SInt32 dx = 0, dy = 0;         // the preview's offset (panning), 0 or less
    // Not disposed here: a control goes with its window.
    ControlRef regler = nullptr;
};
// Points to the Webzustand on the stack of Savewww. The draw, tracking and filter callbacks have
// no parameter for it, so they use this pointer and do nothing of their own while it is null.
Webzustand* g_web = nullptr;

void Melden(const Webzustand& z, bool bereit) {
    if (g_beobachter)
        g_beobachter({z.dialog, z.regler, z.vorschau, z.e.qualitaet, z.groesse, z.dx, z.dy, bereit});
}

// Compresses the working copy to a temporary file, measures it and decodes
// it as the preview. A failed write keeps the previous preview and size; the
// temporary file goes in every case.
void Wwwvorschauerzeugen(Webzustand& z) {
    if (!z.arbeit) return;
    FSSpec temp;
    const OSErr f = Gettemporaryspec(temp, Str255("www.jpg"));
    // fnfErr is the normal answer for a name that does not exist yet, so it counts as success.
    if (f != noErr && f != fnfErr) return;
    const SInt64 groesse = Wwwjpegschreiben(z.bild, z.arbeit, z.breite, z.hoehe, z.e, temp);
    if (groesse >= 0) {
        // Bildladen may leave a record even when it or the change to 32 bits fails, so the record
        // is cleared below in either case.
        Bildrec* dekodiert = nullptr;
        if (Bildladen(1, dekodiert, true, temp, false, 1, false, false, 0, 0, false, nullptr, nullptr) && dekodiert &&
            dekodiert->Bildgworld && Pixmapnach32bit(dekodiert, false, 0, 1)) {
            // The old preview is given up only now that the new one is decoded. The pixels then
            // move to `z`, and the record's pointer is cleared so that Fensterinhaltloeschen does
            // not take them along.
            if (z.vorschau) PrvDisposeGWorld(&z.vorschau);
            z.vorschau = dekodiert->Bildgworld;
            dekodiert->Bildgworld = nullptr;
            z.groesse = groesse;
        }
        if (dekodiert) Fensterinhaltloeschen(dekodiert);
    }
    FSpDelete(&temp);
}

// Item 5: the preview at actual size inside a grey frame, moved by the
// panning offsets.
void Wwwvorschauzeichnen(DialogRef d, DialogItemIndex) {
    const Rect box = Itemrechteck(d, kPreviewItem);
    EraseRect(&box);
    const RGBColor grau{0x8888, 0x8888, 0x8888}, schwarz{0, 0, 0};
    RGBForeColor(&grau);
    FrameRect(&box);
    // CopyBits colours its result with the port's foreground colour, so black has to be back
    // before the preview is drawn.
    RGBForeColor(&schwarz);
    // Without a run or a decoded preview only the empty grey frame is drawn.
    if (!g_web || !g_web->vorschau) return;
    Rect innen = box;
    InsetRect(&innen, 1, 1);
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(g_web->vorschau, &breite, &hoehe);
    const Rect quelle{0, 0, SInt16(hoehe), SInt16(breite)};
    // The target has the preview's full size, so nothing is scaled. With dx = -40 it starts 40
    // pixels left of the frame's inside, and the clip below cuts off what sticks out.
    const Rect ziel{SInt16(innen.top + g_web->dy), SInt16(innen.left + g_web->dx),
                    SInt16(innen.top + g_web->dy + hoehe), SInt16(innen.left + g_web->dx + breite)};
    RgnHandle alt = NewRgn();
    GetClip(alt);
    ClipRect(&innen);
    {
        // The lock holds the pixels in place for the length of the copy only.
        pv::bridges::GWorldLock sperre(g_web->vorschau);
        CopyBits(GetPortBitMapForCopyBits(g_web->vorschau), GetPortBitMapForCopyBits(GetDialogPort(d)), &quelle,
                 &ziel, srcCopy, nullptr);
    }
    SetClip(alt);
    DisposeRgn(alt);
    // Brings the drawing to the screen at once; Verschieben and the slider's tracking redraw while
    // the button is still held.
    QDFlushPortBuffer(GetDialogPort(d), nullptr);
}

// Redraws the preview and sets the info line.
void Vorschauneuzeichnen(Webzustand& z) {
    ItemTextSetzen(z.dialog, kInfoItem,
                   Str255(pv::text::Utf8ToMacRoman(z.groesse >= 0 ? Wwwinfotext(z.breite, z.hoehe, z.groesse)
                                                                  : std::string("?"))));
    // Wwwvorschauzeichnen draws into the current port, which need not be the dialog's when this is
    // called, so the port is switched and then put back.
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(z.dialog);
    Wwwvorschauzeichnen(z.dialog, kPreviewItem);
    SetPort(alt);
}

// The slider moved: its value into item 11, a new preview.
void Wwwreglerverfolgen(ControlRef c, ControlPartCode) {
    // Serves as the action of TrackControl, so it runs repeatedly while the button is held. It
    // ignores any control but the slider.
    if (!g_web || c != g_web->regler) return;
    Webzustand& z = *g_web;
    const SInt32 wert = std::clamp<SInt32>(GetControl32BitValue(c), 1, 100);
    // An unchanged value ends here; without this test each call during a still hold would compress
    // and decode the image again.
    if (wert == z.e.qualitaet) return;
    z.e.qualitaet = wert;
    Integersetzen(z.dialog, kQualityItem, wert);
    Wwwvorschauerzeugen(z);
    Vorschauneuzeichnen(z);
    Melden(z, false);
}

// The preview follows the mouse while the button is held.
void Verschieben(Webzustand& z, Point start) {
    if (!z.vorschau) return;
    Rect innen = Itemrechteck(z.dialog, kPreviewItem);
    InsetRect(&innen, 1, 1);
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(z.vorschau, &breite, &hoehe);
    // The smallest offset that still fills the frame. An 800 pixel wide preview in a 300 pixel
    // inside gives -500; a preview smaller than the inside gives 0 and cannot be moved.
    const SInt32 minx = std::min<SInt32>(0, (innen.right - innen.left) - breite);
    const SInt32 miny = std::min<SInt32>(0, (innen.bottom - innen.top) - hoehe);
    // Each position is worked out from the offsets at the start of the drag, not from the last
    // step, so after running against an edge the image meets the mouse again at the point where it
    // was grabbed.
    const SInt32 dx0 = z.dx, dy0 = z.dy;
    while (StillDown()) {
        Point p{};
        GetMouse(&p);
        const SInt32 dx = std::clamp<SInt32>(dx0 + p.h - start.h, minx, 0);
        const SInt32 dy = std::clamp<SInt32>(dy0 + p.v - start.v, miny, 0);
        // Redraws only when the clamped offset has changed.
        if (dx == z.dx && dy == z.dy) continue;
        z.dx = dx;
        z.dy = dy;
        Wwwvorschauzeichnen(z.dialog, kPreviewItem);
    }
    Melden(z, false);
}

// Handles clicks on the slider and the preview itself and returns true with the item number, which
// the loop in Savewww passes over. Everything else goes on to Rahmenfilter.
Boolean Wwwdialogfilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    if (g_web && event) {
        // The hand over the preview, the arrow elsewhere.
        GrafPtr alt = nullptr;
        // GlobalToLocal works in the current port, so the dialog's port must be set before the
        // mouse position is converted.
        GetPort(&alt);
        SetPortDialogPort(d);
        Point p = event->where;
        GlobalToLocal(&p);
        SetPort(alt);
        Rect innen = Itemrechteck(d, kPreviewItem);
        InsetRect(&innen, 1, 1);
        Mausformsetzen(PtInRect(p, &innen) ? kHandcursor : SInt16(kMausformPfeil));
    }
    if (g_web && event && event->what == mouseDown) {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(d);
        Point p = event->where;
        GlobalToLocal(&p);
        ControlRef c = nullptr;
        const ControlPartCode teil = FindControl(p, GetDialogWindow(d), &c);
        Rect innen = Itemrechteck(d, kPreviewItem);
        InsetRect(&innen, 1, 1);
        bool genommen = false;
        if (c && c == g_web->regler && teil != 0) {
            TrackControl(c, p, Wwwreglerverfolgen);
            // Once more after tracking, for a value that settled only when the button was
            // released; if the action has already handled it, the call returns early.
            Wwwreglerverfolgen(c, teil);
            *item = kSliderItem;
            genommen = true;
        } else if (PtInRect(p, &innen)) {
            Verschieben(*g_web, p);
            *item = kPreviewItem;
            genommen = true;
        }
        SetPort(alt);
        if (genommen) return true;
    }
    return Rahmenfilter(d, event, item);
}

}  // namespace

// Makes the pixels to be compressed, in a fixed order: clone, 32 bits, colour, scaling,
// sharpening. The caller owns the result and must dispose of it. Null means failure, though
// `breite` and `hoehe` have been set by then.
GWorldPtr Wwwarbeitsbilderzeugen(Bildrec* bild, const Webexporteinstellungen& e, SInt32& breite, SInt32& hoehe) {
    breite = bild->Bildbreite;
    hoehe = bild->Bildhoehe;
    // A largest side takes the place of the 72 dpi size. Without one, 3000 pixels at 300 dpi
    // become 3000 * 72 / 300 = 720. An axis whose resolution is not positive keeps its size, and
    // no side falls below 1.
    if (e.auf72dpi && !e.groessebegrenzen) {
        if (bild->Aufloesungx > 0) breite = std::max<SInt32>(1, SInt32(std::lround(breite * 72.0 / bild->Aufloesungx)));
        if (bild->Aufloesungy > 0) hoehe = std::max<SInt32>(1, SInt32(std::lround(hoehe * 72.0 / bild->Aufloesungy)));
    }
    GWorldPtr arbeit = Clonegworld(bild->Bildgworld, bild->Bildfarbtabelle);
    if (!arbeit) return nullptr;
    if (PrvGetPixelDepth(arbeit) != 32) Convertgworldto32bit(arbeit, bild->Bildpalette);
    // Checked again because the conversion may not have given 32 bits, and the steps after it
    // count on that depth.
    if (!arbeit || PrvGetPixelDepth(arbeit) != 32) {
        if (arbeit) PrvDisposeGWorld(&arbeit);
        return nullptr;
    }
    // Converted for the web: the pixels go from the image's profile to sRGB
    // (what browsers assume of a JPEG without a profile). Pixels already
    // matched to the display are sRGB.
    if (e.fuerweb && bild->Farbprofilaktiv && !bild->Cmykkonvertiert && !bild->Labkonvertiert)
        PrvMatchGWorldToDisplay(arbeit, nullptr, bild->Farbprofilspec);
    if (e.groessebegrenzen) {
        // The limit is kept between 20 and 2000 and only ever shrinks. For 3000 x 2000 and a limit
        // of 800 the width becomes 800 and the height 2000 * 800 / 3000, rounded to 533.
        const SInt32 m = std::clamp<SInt32>(e.hoechstgroesse, 20, 2000);
        if (std::max(breite, hoehe) > m) {
            if (breite >= hoehe) {
                hoehe = std::max<SInt32>(1, SInt32(std::lround(double(hoehe) * m / breite)));
                breite = m;
            } else {
                breite = std::max<SInt32>(1, SInt32(std::lround(double(breite) * m / hoehe)));
                hoehe = m;
            }
        }
    }
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(arbeit, &w, &h);
    // Compared with the clone's real size, so pixels that already fit are not resampled.
    if (w != breite || h != hoehe) {
        const SInt32 gamma = G_origingParameterPtr ? G_origingParameterPtr->Editscaleusegammaaware : 0;
        if (Gworldskalieren(arbeit, nullptr, breite, hoehe, 32, 0, 3, gamma) != 0) {
            PrvDisposeGWorld(&arbeit);
            return nullptr;
        }
    }
    if (e.schaerfen) {
        // An amount of 0 leaves the pixels alone and also keeps the division below from dividing
        // by zero. The amount goes in inverted: 25 gives 100 / 25 + 7 = 11, while 50 gives 9.
        SInt32 a = e.schaerfe % 100;
        if (a < 0) a += 100;
        if (a != 0) {
            // Matrizenoperation24 wants an image record, so the working copy is wrapped in one
            // without metadata.
            Leihbild leih(bild, arbeit, breite, hoehe);
            if (leih.bild) Matrizenoperation24(leih.bild, kSharpenMatrix, 100 / a + 7, arbeit, 1);
        }
    }
    return arbeit;
}

// Writes `arbeit` as a JPEG to `ziel` and returns the length of its data fork, or -1 on failure.
// It serves both the preview and the final file.
SInt64 Wwwjpegschreiben(Bildrec* bild, GWorldPtr arbeit, SInt32 breite, SInt32 hoehe, const Webexporteinstellungen& e,
                        const FSSpec& ziel) {
    Leihbild leih(bild, arbeit, breite, hoehe, &e);
    if (!leih.bild) return -1;
    // Changes only the resolution noted in the file; the pixel count was settled when the working
    // copy was made.
    if (e.auf72dpi || e.fuerweb) leih.bild->Aufloesungx = leih.bild->Aufloesungy = 72;
    Speichereinstellungen einstellungen{};
    // Starts from the defaults and not from the user's save settings, so options chosen for
    // ordinary JPEG saves do not reach the web export.
    Setdefaultsaveprefs(einstellungen);
    Speicherwortsetzen(einstellungen, kSpJpegqualitaet, std::clamp<SInt32>(e.qualitaet, 1, 100));
    Speicherwortsetzen(einstellungen, kSpJpegkodierung, e.progressiv ? 1 : 0);
    Speicherwortsetzen(einstellungen, kSpJpegverkleinern, 0);
    Speicherwortsetzen(einstellungen, kSpJpegqualitaetsenken, 0);
    Speicherwortsetzen(einstellungen, kSpJpegxmp, e.xmpiptc ? 1 : 0);
    Speicherwortsetzen(einstellungen, kSpJpegiptc, e.xmpiptc ? 1 : 0);
    Speicherwortsetzen(einstellungen, kSpJpegexif, e.exif ? 1 : 0);
    // A copy converted for the web goes without a profile; Leihbild likewise hands none over in
    // that case.
    Speicherwortsetzen(einstellungen, kSpJpegprofil, e.fuerweb ? 0 : 1);
    if (!Jfifeinpacken(leih.bild, arbeit, breite, hoehe, ziel, false, false, 1, nullptr, Str255(ziel.name),
                       einstellungen))
        return -1;
    SInt32 daten = 0, resource = 0;
    if (Getfilesizes(ziel, daten, resource) != noErr) return -1;
    return daten;
}

std::string Wwwinfotext(SInt32 breite, SInt32 hoehe, SInt64 jpeggroesse) {
    Str255 groesse;
    // Bytesinstring gets a 32-bit count, so a larger size is shown as the greatest one that fits.
    Bytesinstring(SInt32(std::min<SInt64>(jpeggroesse, 0x7FFFFFFF)), groesse, true);
    std::string text = std::to_string(breite) + "x" + std::to_string(hoehe) + " / " +
                       pv::text::MacRomanToUtf8(groesse.view());
    for (int i = 0; i < 3; ++i) {
        // Whole seconds, rounded down. 500000 bytes give 135 s, 62 s and 3 s at the three rates,
        // shown as 2 min 15 s, 1 min 2 s and 3 s in the program's own labels.
        const SInt64 t = jpeggroesse / kRates[i];
        text += " / " + Program(kSpeedLabels[i]) + ": ";
        if (t <= 59) text += std::to_string(t) + Program(kSeconds);
        else text += std::to_string(t / 60) + Program(kMinutes) + " " + std::to_string(t % 60) + Program(kSeconds);
    }
    return text;
}

namespace {
std::u16string Langname(const HFSUniStr255& n) {
    // The name carries its length and no end mark; the bound keeps the read inside its 255 units.
    return std::u16string(reinterpret_cast<const char16_t*>(n.unicode), std::min<std::size_t>(n.length, 255));
}
}  // namespace

// Proposes a name and lets the user choose the file. The name on disk comes first, then the one
// kept in the record, and last the FSSpec's short name.
bool Wwwdateinameeingeben(const Bildrec* bild, FSSpec& ziel, HFSUniStr255& unicodename, SInt32& unicodeflag) {
    // The image's whole name (the file's Unicode name, not the stand-in of
    // its FSSpec); "unnamed" without a file.
    std::u16string name = u"unnamed";
    if (bild && bild->Dateivorhanden) {
        HFSUniStr255 lang{};
        SInt32 vorhanden = 0;
        if (PrvGetLongName(bild->Dateispec, lang, vorhanden, nullptr) == noErr && vorhanden != 0 && lang.length > 0)
            name = Langname(lang);
        else if (bild->Unicodenamevorhanden != 0 && bild->Unicodename.length > 0)
            name = Langname(bild->Unicodename);
        else
            name = pv::text::Utf8ToUtf16(pv::text::MacRomanToUtf8(bild->Dateispec.name.view()));
    }
    // Only the text from the last dot on is replaced: "photo.v2.tif" becomes "photo.v2.jpg".
    if (const std::size_t punkt = name.rfind(u'.'); punkt != std::u16string::npos) name.resize(punkt);
    name += u".jpg";
    unicodename.length = UInt16(std::min<std::size_t>(name.size(), 255));
    std::copy_n(name.begin(), unicodename.length, reinterpret_cast<char16_t*>(unicodename.unicode));
    unicodeflag = 1;
    ziel = FSSpec{};
    ziel.name = pv::savedialog::Kurzname(unicodename);
    bool nurauswahl = false;
    return Dateinameeingeben(nullptr, ziel, unicodename, unicodeflag, kWebexportSaveKind, nurauswahl, nullptr, false);
}

void Savewww(Bildrec* bild) {
    if (!bild || !bild->Bildgworld) return;
    const double aufloesungx = bild->Aufloesungx, aufloesungy = bild->Aufloesungy;
    SInt32 dummy = 0;
    // A reference into the stored dialog positions, so what Modalzeichnennoshow and ModalLoeschen
    // do with it reaches the settings directly; without settings a local value takes its place.
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kDialogPosSlot] : dummy;
    DialogRef d = Modalzeichnennoshow(kDialog, position);
    if (!d) return;
    Webzustand z;
    z.bild = bild;
    z.dialog = d;
    // A copy, so cancelling leaves the stored settings as they were.
    z.e = G_saveprefsptr ? Webeinstellungenlesen(*G_saveprefsptr) : Webexporteinstellungen{};
    z.e.qualitaet = std::clamp<SInt32>(z.e.qualitaet, 1, 100);
    Webexporteinstellungen& e = z.e;
    Dialogsetzen(d, e);
    const Rect platz = Itemrechteck(d, kSliderItem);
    z.regler = NewControl(GetDialogWindow(d), &platz, Str255(), true, 0, 0, 0, Getslidercdefwithticks(), 0);
    if (z.regler) {
        SetControl32BitMinimum(z.regler, 1);
        SetControl32BitMaximum(z.regler, 100);
        SetControl32BitValue(z.regler, e.qualitaet);
    }
    UserItemUPP zeichnen = Useritemsetzen(d, kPreviewItem, Wwwvorschauzeichnen);
    // Set before the window is shown, since the draw and filter callbacks look for the run there.
    g_web = &z;
    // Rebuilds everything from the source image. Panning returns to the corner because the new
    // copy may have another size, and the size is reset so that a failed write shows "?" and not
    // the size of an earlier setting.
    auto neu = [&] {
        if (z.arbeit) PrvDisposeGWorld(&z.arbeit);
        z.arbeit = Wwwarbeitsbilderzeugen(bild, e, z.breite, z.hoehe);
        z.dx = z.dy = 0;
        z.groesse = -1;
        Wwwvorschauerzeugen(z);
        Vorschauneuzeichnen(z);
    };
    ShowWindow(GetDialogWindow(d));
    neu();
    Melden(z, true);
    SInt16 item = 0;
    for (;;) {
        Modalwartenauftaste(d, item, Wwwdialogfilter, true, true);
        if (item == 1 || item == 2) break;
        if (item == kSliderItem || item == kPreviewItem) continue;  // done while tracking
        // The dialog only reports the click on a checkbox; its value has to be switched here
        // before Dialoglesen reads it.
        if (item == kXmpIptcItem || item == kExifItem || item == kForWebItem || item == kResampleItem ||
            item == kLimitItem || item == kSharpenItem || item == kProgressiveItem)
            if (ControlRef c = DialogControlHandleHolen(d, item)) SetControlValue(c, GetControlValue(c) ? 0 : 1);
        if (item == kXmpIptcItem || item == kExifItem) {
            // The metadata changes the file, not the working copy.
            Dialoglesen(d, e);
            Wwwvorschauerzeugen(z);
            Vorschauneuzeichnen(z);
            continue;
        }
        if (item > 0) {
            const SInt32 vorher = e.qualitaet;
            Dialoglesen(d, e);
            // Dialoglesen keeps the old quality when the typed one is out of range, so an
            // unchanged value needs no new preview.
            if (item == kQualityItem && e.qualitaet == vorher) continue;  // 0 or 101 moves nothing
            if (z.regler) SetControl32BitValue(z.regler, e.qualitaet);
            neu();
        }
    }
    Dialoglesen(d, e);
    // Cleared before the dialog goes, so that a late callback does not find a run that is being
    // taken down.
    g_web = nullptr;
    Mausformsetzen(kMausformPfeil);
    ModalLoeschen(d, position);
    // Freed only after the dialog, which may call the draw routine for as long as it exists.
    Useritemfreigeben(zeichnen);
    if (z.vorschau) PrvDisposeGWorld(&z.vorschau);
    if (item == 1) {
        // The choices are stored once the dialog is confirmed, even if the user then cancels the
        // file name.
        if (G_saveprefsptr) Webeinstellungenschreiben(*G_saveprefsptr, e);
        // A second attempt when the last rebuild failed; if this fails too, no name is asked for
        // and nothing is written.
        if (!z.arbeit) z.arbeit = Wwwarbeitsbilderzeugen(bild, e, z.breite, z.hoehe);
        FSSpec ziel;
        HFSUniStr255 unicodename{};
        SInt32 unicodeflag = 0;
        if (z.arbeit && Wwwdateinameeingeben(bild, ziel, unicodename, unicodeflag)) {
            // Written under the short form of the chosen name, then given the
            // whole name.
            Langennamenutzen(ziel, unicodename, unicodeflag);
            // The rename to the whole name comes only after a successful write, as it needs the
            // finished file.
            if (Wwwjpegschreiben(bild, z.arbeit, z.breite, z.hoehe, e, ziel) < 0)
                Systemalrtausfuehren(ioErr, Str255(ziel.name), 0);
            else if (unicodeflag != 0)
                PrvRenameUnicode(ziel, unicodename, 1);
        }
    }
    if (z.arbeit) PrvDisposeGWorld(&z.arbeit);
    // Puts back the resolution noted on entry, whatever the steps in between did to the record.
    bild->Aufloesungx = aufloesungx;
    bild->Aufloesungy = aufloesungy;
}

// In a record whose words are all 0 every checkbox is off, the largest side is 800 and the quality
// is the JPEG quality, raised to at least 1.
Webexporteinstellungen Webeinstellungenlesen(const Speichereinstellungen& s) {
    Webexporteinstellungen e;
    const SInt32 q = Speicherwort(s, kWebQualitaet);
    // A record without a quality of its own starts at the JPEG quality.
    e.qualitaet = std::clamp<SInt32>(q >= 1 && q <= 100 ? q : Speicherwort(s, kSpJpegqualitaet), 1, 100);
    e.xmpiptc = Speicherwort(s, kWebXmpIptc) != 0;
    e.exif = Speicherwort(s, kWebExif) != 0;
    e.fuerweb = Speicherwort(s, kWebFuerweb) != 0;
    e.auf72dpi = Speicherwort(s, kWeb72dpi) != 0;
    const SInt32 m = Speicherwort(s, kWebHoechstgroesse);
    e.hoechstgroesse = m > 0 ? m : kWebStandardgroesse;
    e.groessebegrenzen = Speicherwort(s, kWebBegrenzen) != 0;
    e.schaerfe = Speicherwort(s, kWebSchaerfe);
    e.schaerfen = Speicherwort(s, kWebSchaerfen) != 0;
    e.progressiv = Speicherwort(s, kWebProgressiv) != 0;
    return e;
}

// The counterpart of Webeinstellungenlesen. The largest side is stored as typed, so a stored 0
// comes back as 800.
void Webeinstellungenschreiben(Speichereinstellungen& s, const Webexporteinstellungen& e) {
    Speicherwortsetzen(s, kWebQualitaet, std::clamp<SInt32>(e.qualitaet, 1, 100));
    Speicherwortsetzen(s, kWebXmpIptc, e.xmpiptc ? 1 : 0);
    Speicherwortsetzen(s, kWebExif, e.exif ? 1 : 0);
    Speicherwortsetzen(s, kWebFuerweb, e.fuerweb ? 1 : 0);
    Speicherwortsetzen(s, kWeb72dpi, e.auf72dpi ? 1 : 0);
    Speicherwortsetzen(s, kWebHoechstgroesse, e.hoechstgroesse);
    Speicherwortsetzen(s, kWebBegrenzen, e.groessebegrenzen ? 1 : 0);
    Speicherwortsetzen(s, kWebSchaerfe, e.schaerfe);
    Speicherwortsetzen(s, kWebSchaerfen, e.schaerfen ? 1 : 0);
    Speicherwortsetzen(s, kWebProgressiv, e.progressiv ? 1 : 0);
}

namespace pv::fileio::detail {
// Does nothing when no save settings are loaded.
void SetWebExportSettings(const Webexporteinstellungen& e) {
    if (G_saveprefsptr) Webeinstellungenschreiben(*G_saveprefsptr, e);
}

// The earlier observer is moved aside before the new one takes its place, so observers can be
// nested as long as they end in reverse order.
ScopedWebvorschaubeobachter::ScopedWebvorschaubeobachter(std::function<void(const Webvorschau&)> beobachter)
    : vorher_(std::move(g_beobachter)) {
    g_beobachter = std::move(beobachter);
}
ScopedWebvorschaubeobachter::~ScopedWebvorschaubeobachter() { g_beobachter = std::move(vorher_); }
}  // namespace pv::fileio::detail
