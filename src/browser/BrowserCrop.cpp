// Cropping browser files (see BrowserCrop.h).
#include "browser/BrowserCrop.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bridges/PrvGWorld.h"
#include "browser/BrowserRefresh.h"
#include "browser/ExportSupport.h"
#include "browser/FolderMirror.h"
#include "browser/FolderTree.h"
#include "fileio/FormatCodes.h"
#include "fileio/Save.h"
#include "formats/tiffjpeg/JpegLossless.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NewImage.h"
#include "effects/Margins.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/FolderChoosers.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "tools/RubberBand.h"

namespace {

namespace fs = std::filesystem;
using namespace pv::browserexport;

constexpr SInt16 kCropoptionen = 132;
constexpr SInt16 kCropdialog = 131;
constexpr SInt16 kCropverhaeltnis = 4008;
constexpr SInt16 kCropposslot = 138;
constexpr SInt16 kCropbild = 895, kCropvon = 896, kCropordner = 897, kCrophilfe = 1138;
constexpr SInt16 kCroplistevoll = 1430;
// Upper limit on source and target pairs in one run; Browsercrop hands it to Croplisteerstellen
// and shows the text kCroplistevoll when the list was cut there.
constexpr SInt32 kCroplistengrenze = 10000;

// G_origingParameterPtr must be set before this is called; Browsercrop tests it before it opens
// the options dialog.
Parameterrec& Cropprefs() { return *G_origingParameterPtr; }

// Whether the options dialog's unreadable-file switch is on (kept for the
// session, not stored).
bool g_cropunlesbarkopieren = false;

// Returned by reference because opening and closing a dialog both get the slot itself. The three
// dialogs here share one slot; without G_dialogposptr a static takes its place, so the reference
// stays valid.
SInt32& Cropposition() {
    static SInt32 dummy = 0;
    return G_dialogposptr ? G_dialogposptr->pos[kCropposslot] : dummy;
}

// The path of the folder behind the stored alias, in UTF-8. Having no alias and failing to resolve
// it both give an empty string, which Croppfadzeichnen shows as "-".
std::string Cropzielordnerpfad() {
    if (!G_folderptr || !G_folderptr->Cropfolder) return {};
    SInt16 vol = 0;
    SInt32 id = 0;
    Str255 name;
    std::string pfad;
    if (Getdirid(G_folderptr->Cropfolder, vol, id, name) != noErr || pv::files::DirIDToPath(id, pfad) != noErr)
        return {};
    return pfad;
}

// Draw routine of item 23. It erases first because a shorter path may replace a longer one, and
// leaves 4 pixels free at each side: an item 300 wide gets text cut to 292.
void Croppfadzeichnen(DialogRef d, DialogItemIndex item) {
    Rect r = Itemrechteck(d, item);
    EraseRect(&r);
    FrameRect(&r);
    const std::string pfad = Cropzielordnerpfad();
    MoveTo(SInt16(r.left + 4), SInt16(r.bottom - 10));
    Str255 text(pv::text::Utf8ToMacRoman(pfad.empty() ? std::string("-") : pfad, '?'));
    DrawString(pv::dialogitems::detail::TruncateMiddle(text, SInt16(r.right - r.left - 8)).data);
}

// Reads a number typed with a comma or a point, so "72,5" and "72.5" both give 72.5. Text that
// doesn't start with a number gives 0.
double Dezimal(DialogRef d, SInt16 item) {
    Str255 t;
    Itemtextholen(d, item, t);
    std::string s = t.str();
    std::replace(s.begin(), s.end(), ',', '.');
    return std::atof(s.c_str());
}

// Options dialog 132; false on Cancel.
bool Cropoptionen() {
    Parameterrec& p = Cropprefs();
    DialogRef d = Modalzeichnennoshow(kCropoptionen, Cropposition());
    if (!d) return false;
    // A stored 0 counts as not yet set and shows the defaults 3, 2 and 90. The shrink value in
    // item 10 has no such default, since 0 is a valid choice there.
    Integersetzen(d, 4, p.Editcropa ? p.Editcropa : 3);
    Integersetzen(d, 6, p.Editcropb ? p.Editcropb : 2);
    Integersetzen(d, 10, p.Editshrinkaftercrop);
    Integersetzen(d, 12, p.Editcroppercent ? p.Editcroppercent : 90);
    Radiobuttons(d, 13, 14, p.Editcropformat == 1 ? 14 : 13);
    Controlstatussetzen(d, 15, p.Editcropwithsubfolders != 0);
    Controlstatussetzen(d, 16, g_cropunlesbarkopieren);
    Controlstatussetzen(d, 17, p.Editcropchangeresolution != 0);
    char text[32];
    // The resolution is 16.16 fixed point: 19660800 / 65536 shows as "300.0". The field holds one
    // decimal, so OK stores what is shown there, not the finer value held before.
    std::snprintf(text, sizeof text, "%.1f", double(p.Editcropresolution) / 65536.0);
    ItemTextSetzen(d, 18, Str255(text));
    Controlstatussetzen(d, 20, p.Editcropnometadata != 0);
    Radiobuttons(d, 21, 22, p.Editcropfolderkind == 1 ? 22 : 21);
    Controlstatussetzen(d, 25, p.Cropjpeglossless != 0);
    UserItemUPP pfad = Useritemsetzen(d, 23, Croppfadzeichnen);
    Itemtextselektieren(d, 4);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    for (;;) {
        Modalwartenauftastenormal(d, item);
        // The wait loop just reports the item hit; radio pairs and checkboxes have to be switched
        // here. Their state is read back into the preferences after OK.
        if (item == 13 || item == 14) Radiobuttons(d, 13, 14, item);
        if (item == 21 || item == 22) Radiobuttons(d, 21, 22, item);
        if (item == 15 || item == 16 || item == 17 || item == 20 || item == 25) Checkbox(d, item);
        if (item == 23) {
            SInt16 vol = 0;
            SInt32 id = 0;
            Str255 name;
            // The folder picked goes into G_folderptr at once, not on OK, so it stays even if the
            // dialog is then cancelled.
            if (Pfadholen(vol, id, name, nullptr, 0) && G_folderptr) {
                std::string pfad;
                FSSpec spec{};
                if (pv::files::DirIDToPath(id, pfad) == noErr && pv::files::PathToSpec(pfad, spec) == noErr) {
                    AliasHandle alias = nullptr;
                    if (Newaliasfuerordner(spec, alias) == noErr && alias) {
                        // The folder record owns its alias handle. The old one is released just
                        // when a new alias exists, so a failure on the way keeps the former
                        // folder.
                        if (G_folderptr->Cropfolder) DisposeHandle(reinterpret_cast<Handle>(G_folderptr->Cropfolder));
                        G_folderptr->Cropfolder = alias;
                    }
                }
                // Picking a folder also selects radio button 22, which makes Editcropfolderkind 1
                // on OK.
                Radiobuttons(d, 21, 22, 22);
            }
            Invalitem(d, 23);
        }
        if (item == 1 || item == 2) break;
    }
    // The fields must be read before ModalLoeschen takes the dialog away. Cancel skips this block
    // and leaves these preferences as they were.
    if (item == 1) {
        // At least 1, so the ratio can't be divided by zero later.
        p.Editcropa = std::clamp<SInt32>(Integerholen(d, 4), 1, 4096);
        p.Editcropb = std::clamp<SInt32>(Integerholen(d, 6), 1, 4096);
        // Percent taken off each of the two opposite sides: at the limit of 40 a fifth of the
        // width and height is still left.
        p.Editshrinkaftercrop = std::clamp<SInt32>(Integerholen(d, 10), 0, 40);
        p.Editcroppercent = std::clamp<SInt32>(Integerholen(d, 12), 60, 100);
        p.Editcropformat = Controlstatusholen(d, 14) ? 1 : 0;
        p.Editcropwithsubfolders = Controlstatusholen(d, 15) ? 1 : 0;
        g_cropunlesbarkopieren = Controlstatusholen(d, 16);
        p.Editcropchangeresolution = Controlstatusholen(d, 17) ? 1 : 0;
        // The cap keeps the fixed-point value within 32 bits: 30000 * 65536 = 1966080000, below
        // 2147483647.
        p.Editcropresolution = Fixed(std::lround(std::clamp(Dezimal(d, 18), 0.0, 30000.0) * 65536.0));
        p.Editcropnometadata = Controlstatusholen(d, 20) ? 1 : 0;
        p.Editcropfolderkind = Controlstatusholen(d, 22) ? 1 : 0;
        p.Cropjpeglossless = Controlstatusholen(d, 25) ? 1 : 0;
    }
    ModalLoeschen(d, Cropposition());
    // The draw routine may be called as long as the dialog exists, so it is freed after the dialog
    // is gone.
    Useritemfreigeben(pfad);
    return item == 1;
}

// Dialog 4008: the ratio's sides; false on Cancel.
bool Cropverhaeltnisdialog() {
    // The new ratio goes into the same preferences as in the options dialog, so it also holds for
    // the images that follow. Here the old values need no default: Cropoptionen has already
    // brought them to 1 or more.
    Parameterrec& p = Cropprefs();
    DialogRef d = Modalzeichnennoshow(kCropverhaeltnis, Cropposition());
    if (!d) return false;
    Integersetzen(d, 4, p.Editcropa);
    Integersetzen(d, 6, p.Editcropb);
    Itemtextselektieren(d, 4);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    while (item != 1 && item != 2) Modalwartenauftastenormal(d, item);
    if (item == 1) {
        p.Editcropa = std::clamp<SInt32>(Integerholen(d, 4), 1, 4096);
        p.Editcropb = std::clamp<SInt32>(Integerholen(d, 6), 1, 4096);
    }
    ModalLoeschen(d, Cropposition());
    return item == 1;
}

// ---- The crop dialog's state (its reference record).
struct Cropzustand {
    Rect anzeige{};        // the image fitted and centred into the preview area
    Rect rahmen{};         // the crop frame in preview pixels
    Rect vordrehung{};     // the frame before item 7 turned it
    // True while the frame is the one item 7 turned; the next click on item 7 then brings back
    // `vordrehung`.
    bool gedreht = false;
    // Longer side over shorter side, so 1 or more. Whether the frame is upright or wide is read
    // from the frame itself, not from this value.
    double verhaeltnis = 1.5;
    // The image that gets cropped and saved, apart from the preview copy. Cropfilter passes on all
    // events while it is null.
    Bildrec* bild = nullptr;
    bool verlustfrei = false;  // JPEG cropped on the block grid
    GWorldPtr ansicht = nullptr;  // the scaled image
    GWorldPtr maske = nullptr;    // the composed preview
};
// One state for the dialog, shared by the event filter, the draw routine and the loop over the
// images, since the callbacks get no more than the dialog as their context.
Cropzustand g_crop;

SInt32 Breite(const Rect& r) { return r.right - r.left; }
SInt32 Hoehe(const Rect& r) { return r.bottom - r.top; }

// Preview point <-> image pixel.
SInt32 Bildx(SInt32 x) {
    // Frame and image area are in the dialog's coordinates, so the area's origin comes off first.
    // With an image 3000 wide shown 600 wide from x = 10, point 130 gives 120 * 3000 / 600 = 600.
    // The divisor is at least 1 in case the area is empty.
    return SInt32(std::lround(double(x - g_crop.anzeige.left) * g_crop.bild->Bildbreite / std::max<SInt32>(1, Breite(g_crop.anzeige))));
}
SInt32 Bildy(SInt32 y) {
    return SInt32(std::lround(double(y - g_crop.anzeige.top) * g_crop.bild->Bildhoehe / std::max<SInt32>(1, Hoehe(g_crop.anzeige))));
}
// The way back from Bildx, rounded to whole preview pixels. With the same sizes pixel 603 lands on
// 131, and Bildx(131) gives 605: a round trip through a reduced preview isn't exact.
SInt32 Ansichtx(SInt32 x) {
    return g_crop.anzeige.left + SInt32(std::lround(double(x) * Breite(g_crop.anzeige) / std::max<SInt32>(1, g_crop.bild->Bildbreite)));
}
SInt32 Ansichty(SInt32 y) {
    return g_crop.anzeige.top + SInt32(std::lround(double(y) * Hoehe(g_crop.anzeige) / std::max<SInt32>(1, g_crop.bild->Bildhoehe)));
}

// Snaps both corners of the frame to the JPEG block grid (through the image
// pixels) with the block-grid switch forced on, restored afterwards.
void Cropeinrasten(Rect& r) {
    // Does nothing unless the image is to be cropped losslessly, so callers need not test for that
    // themselves.
    if (!g_crop.verlustfrei || !g_crop.bild) return;
    Parameterrec& p = Cropprefs();
    const SInt32 vorher = p.Losslessjpegcropping;
    p.Losslessjpegcropping = 1;
    SInt32 x0 = Bildx(r.left), y0 = Bildy(r.top), x1 = Bildx(r.right), y1 = Bildy(r.bottom);
    // Each corner is snapped by itself, changing x and y in place. The frame may thus leave the
    // chosen ratio by a little.
    Snapaufmcu(x0, y0, g_crop.bild);
    Snapaufmcu(x1, y1, g_crop.bild);
    p.Losslessjpegcropping = vorher;
    r = Rect{SInt16(Ansichty(y0)), SInt16(Ansichtx(x0)), SInt16(Ansichty(y1)), SInt16(Ansichtx(x1))};
}

// Draws the whole preview: the picture with the part outside `rahmen` greyed, then the frame and
// its corner marks. The picture is put together in `maske` and copied in one step, so no
// half-drawn state shows while dragging.
void Drawselrectinnen(DialogRef d, const Rect& rahmen) {
    SetPortDialogPort(d);
    Rect feld = Itemrechteck(d, 4);
    EraseRect(&feld);
    // Without both buffers the preview stays blank; the erase above has already cleared the item.
    if (!g_crop.ansicht || !g_crop.maske) return;
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(g_crop.ansicht, &b, &h);
    {
        // Both pixel buffers must stay locked while their addresses are in use and through
        // CopyBits; the end of the block releases them.
        pv::bridges::GWorldLock l1(g_crop.ansicht), l2(g_crop.maske);
        const UInt8* q = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(g_crop.ansicht));
        UInt8* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(g_crop.maske));
        const std::size_t qzb = std::size_t(PrvGetRowBytes(g_crop.ansicht)), zzb = std::size_t(PrvGetRowBytes(g_crop.maske));
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < b; ++x) {
                const UInt8* s = q + qzb * std::size_t(y) + std::size_t(x) * 4;
                UInt8* t = z + zzb * std::size_t(y) + std::size_t(x) * 4;
                // The buffers start at 0,0 but the frame is in dialog coordinates, so the origin
                // of the image area is added before comparing.
                const SInt32 px = x + g_crop.anzeige.left, py = y + g_crop.anzeige.top;
                const bool innen = px >= rahmen.left && px < rahmen.right && py >= rahmen.top && py < rahmen.bottom;
                t[0] = 0;
                // Outside the frame a quarter of the pixel is mixed with three quarters of mid
                // grey: 255 becomes 159 and 0 becomes 96. Byte 0 of the four is no colour and
                // stays 0.
                for (int k = 1; k < 4; ++k) t[k] = innen ? s[k] : UInt8((s[k] + 128 * 3) / 4);
            }
        Rect quelle{0, 0, SInt16(h), SInt16(b)};
        CopyBits(GetPortBitMapForCopyBits(g_crop.maske), GetPortBitMapForCopyBits(GetDialogPort(d)), &quelle,
                 &g_crop.anzeige, srcCopy, nullptr);
    }
    Rect r = rahmen;
    // The line is drawn one pixel outside the frame, so it doesn't cover pixels that will be kept.
    InsetRect(&r, -1, -1);
    RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF}, schwarz{0, 0, 0};
    RGBForeColor(&weiss);
    FrameRect(&r);
    const Rect ecken[4] = {{r.top, r.left, SInt16(r.top + 8), SInt16(r.left + 8)},
                           {r.top, SInt16(r.right - 8), SInt16(r.top + 8), r.right},
                           {SInt16(r.bottom - 8), r.left, r.bottom, SInt16(r.left + 8)},
                           {SInt16(r.bottom - 8), SInt16(r.right - 8), r.bottom, r.right}};
    for (const Rect& e : ecken) PaintRect(&e);
    // Black has to be set again: the port keeps its foreground colour, and CopyBits would tint the
    // next preview with it.
    RGBForeColor(&schwarz);
}

void Cropstatus(DialogRef d, const Rect& rahmen) {
    if (!g_crop.bild) return;
    // The size is the difference of the converted edges, the same sum Cropdurchgang uses for the
    // crop. It replaces the image count in item 3 until the next image is set up.
    const std::string t = std::to_string(Bildx(rahmen.right) - Bildx(rahmen.left)) + "x" +
                          std::to_string(Bildy(rahmen.bottom) - Bildy(rahmen.top));
    ItemTextSetzen(d, 3, Str255(t));
}

// Left and top edges belong to the rectangle, right and bottom don't, as in QuickDraw.
bool Imrect(Point p, const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

// Drags a corner: the opposite corner stays, the ratio holds, the frame
// stays inside the displayed image and spans from the fixed corner towards
// the pointer, on whichever side of it the pointer is.
void Eckeziehen(DialogRef d, bool links, bool oben) {
    const Rect start = g_crop.rahmen;
    // Point takes the vertical value first. Dragging the top left corner fixes the bottom right
    // one, and so on for the others.
    const Point fest{oben ? start.bottom : start.top, links ? start.right : start.left};
    // The frame keeps the orientation it has at the start of the drag; a square counts as wide.
    // With 3:2 an upright frame gets 1 / 1.5 = 0.667 as width over height.
    const bool hoch = Hoehe(start) > Breite(start);
    const double rw = hoch ? 1.0 / g_crop.verhaeltnis : g_crop.verhaeltnis;  // width / height of the frame
    while (StillDown()) {
        Point m{};
        GetMouse(&m);
        // Worked out anew from the fixed corner and the pointer each time, so rounding can't add
        // up during the drag.
        const Rect n = pv::browserexport::Cropeckenrahmen(g_crop.anzeige, fest, m, rw, links, oben);
        g_crop.rahmen = n;
        Cropstatus(d, n);
        Drawselrectinnen(d, n);
    }
    // Snapping waits for the release; until then the frame and the size shown are the unsnapped
    // ones.
    Cropeinrasten(g_crop.rahmen);
    Drawselrectinnen(d, g_crop.rahmen);
}

// Moves the frame with the pointer without changing its size until the button is released. `start`
// is the point of the click in the dialog's coordinates.
void Rahmenverschieben(DialogRef d, Point start) {
    const Rect a = g_crop.rahmen;
    while (StillDown()) {
        Point m{};
        GetMouse(&m);
        SInt32 dx = m.h - start.h, dy = m.v - start.v;
        // The limits are measured from the frame at the start of the drag. With the image from 10
        // to 610 and the frame from 100 to 300, dx may run from -90 to 310. Each axis is limited
        // by itself, so the frame can slide along an edge.
        dx = std::clamp<SInt32>(dx, g_crop.anzeige.left - a.left, g_crop.anzeige.right - a.right);
        dy = std::clamp<SInt32>(dy, g_crop.anzeige.top - a.top, g_crop.anzeige.bottom - a.bottom);
        Rect n = a;
        OffsetRect(&n, SInt16(dx), SInt16(dy));
        g_crop.rahmen = n;
        Drawselrectinnen(d, n);
    }
    Cropeinrasten(g_crop.rahmen);
    Drawselrectinnen(d, g_crop.rahmen);
}

void Cropcursor(Point p) {
    const Rect& r = g_crop.rahmen;
    // The corner zones are 10 pixels wide like those in Cropfilter; both must change together, or
    // the cursor would promise a different action than the click performs.
    const Rect tl{r.top, r.left, SInt16(r.top + 10), SInt16(r.left + 10)};
    const Rect br{SInt16(r.bottom - 10), SInt16(r.right - 10), r.bottom, r.right};
    const Rect tr{r.top, SInt16(r.right - 10), SInt16(r.top + 10), r.right};
    const Rect bl{SInt16(r.bottom - 10), r.left, r.bottom, SInt16(r.left + 10)};
    SInt16 id = 0;
    // Corners are tested before the whole frame, because they lie inside it.
    if (Imrect(p, tl) || Imrect(p, br)) id = 131;
    else if (Imrect(p, tr) || Imrect(p, bl)) id = 132;
    else if (Imrect(p, r)) id = 128;
    CursHandle c = id ? GetCursor(id) : nullptr;
    // A missing cursor 132 is replaced by 160. If no cursor can be had at all, the arrow is shown.
    if (!c && id == 132) c = GetCursor(160);
    if (c && *c) SetCursor(*c);
    else InitCursor();
}

}  // namespace

// Event filter of the crop dialog: true means the event was dealt with here, false leaves it to
// the normal dialog handling. It changes the frame in g_crop and redraws the preview itself.
Boolean Cropfilter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    if (!e || !g_crop.bild) return false;
    SetPortDialogPort(d);
    Point p = e->where;
    // The event carries a global point while the frame is in the dialog's coordinates; the port
    // must be set first, as GlobalToLocal works on the current one.
    GlobalToLocal(&p);
    if (e->what == nullEvent || e->what == osEvt) {
        Cropcursor(p);
        return false;
    }
    if (e->what == mouseDown) {
        const Rect& r = g_crop.rahmen;
        const bool links = p.h < r.left + 10, rechts = p.h >= r.right - 10;
        const bool oben = p.v < r.top + 10, unten = p.v >= r.bottom - 10;
        // A corner needs a side edge and a top or bottom edge together; a click near one edge
        // alone moves the frame. In a frame under 20 pixels wide both side tests can hold, and the
        // left one wins.
        if (Imrect(p, r) && (links || rechts) && (oben || unten)) {
            Eckeziehen(d, links, oben);
            return true;
        }
        if (Imrect(p, r)) {
            const UInt32 beginn = TickCount();
            while (StillDown() && TickCount() - beginn < GetDblTime()) {
            }
            EventRecord naechstes{};
            if (!StillDown() && EventAvail(mDownMask, &naechstes)) {
                // EventAvail leaves the second click in the queue, so it is taken out here;
                // otherwise it would be handled once more later. Item 1 then stands for the button
                // that crops.
                GetNextEvent(mDownMask, &naechstes);
                *item = 1;
                return true;
            }
            Rahmenverschieben(d, p);
            return true;
        }
        return false;
    }
    if (e->what == keyDown || e->what == autoKey) {
        // The virtual key code is in bits 8 to 15 of the message; the arrow keys are told by it
        // rather than by their character.
        const UInt8 code = UInt8((e->message & keyCodeMask) >> 8);
        SInt16 dx = 0, dy = 0;
        switch (code) {
            case 0x7B: dx = -1; break;
            case 0x7C: dx = 1; break;
            case 0x7E: dy = -1; break;
            case 0x7D: dy = 1; break;
            default: return false;
        }
        Rect n = g_crop.rahmen;
        OffsetRect(&n, dx, dy);
        // A step that would leave the image is dropped, yet the key still counts as handled. The
        // frame moves by preview pixels and isn't snapped here; Cropdurchgang does that before it
        // crops.
        if (n.left >= g_crop.anzeige.left && n.right <= g_crop.anzeige.right && n.top >= g_crop.anzeige.top &&
            n.bottom <= g_crop.anzeige.bottom) {
            g_crop.rahmen = n;
            Drawselrectinnen(d, n);
        }
        return true;
    }
    return false;
}

void Drawselrect(DialogRef dialog, const Rect& frame) { Drawselrectinnen(dialog, frame); }

namespace pv::browserexport {

// The largest frame of the ratio that fits the image area, centred, then shrunk. The order of `a`
// and `b` doesn't matter: an upright or square area gets an upright frame, a wide one a wide
// frame.
Rect Cropanfangsrahmen(const Rect& anzeige, SInt32 a, SInt32 b, SInt32 schrumpfen) {
    a = std::max<SInt32>(a, 1);
    b = std::max<SInt32>(b, 1);
    const double r = double(std::max(a, b)) / double(std::min(a, b));
    const SInt32 dw = Breite(anzeige), dh = Hoehe(anzeige);
    double w = 0, h = 0;
    if (dh >= dw) {
        h = dh;
        w = std::round(dh / r);
    } else {
        w = dw;
        h = std::round(dw / r);
    }
    // The long side was fitted first, so the short one may stick out. An area of 600x300 with 3:2
    // gives 600x400, is scaled by 0.75 to 450x300 and starts 75 pixels in from the left.
    if (w > dw || h > dh) {
        const double f = std::min(dw / w, dh / h);
        w = std::round(w * f);
        h = std::round(h * f);
    }
    Rect f{};
    f.left = SInt16(anzeige.left + SInt32(dw - w) / 2);
    f.top = SInt16(anzeige.top + SInt32(dh - h) / 2);
    f.right = SInt16(f.left + SInt32(w));
    f.bottom = SInt16(f.top + SInt32(h));
    if (schrumpfen > 0) {
        // Taken off at both sides, so the frame loses twice the percentage: 450x300 with 10 loses
        // 45 and 30 at each side and becomes 360x240.
        const SInt32 sx = SInt32(std::lround(w * schrumpfen / 100.0)), sy = SInt32(std::lround(h * schrumpfen / 100.0));
        f.left = SInt16(f.left + sx);
        f.right = SInt16(f.right - sx);
        f.top = SInt16(f.top + sy);
        f.bottom = SInt16(f.bottom - sy);
    }
    return f;
}

// The frame from the fixed corner to the pointer, with `seitenverhaeltnis` as width over height.
// It uses no shared state. A ratio that is zero, negative or not finite counts as 1.
Rect Cropeckenrahmen(const Rect& anzeige, Point fest, Point maus, double seitenverhaeltnis, bool links, bool oben) {
    const double rw = seitenverhaeltnis > 0 && std::isfinite(seitenverhaeltnis) ? seitenverhaeltnis : 1.0;
    // The side of the fixed corner the pointer is on; on the corner's own
    // line the side the drag started on.
    if (maus.h != fest.h) links = maus.h < fest.h;
    if (maus.v != fest.v) oben = maus.v < fest.v;
    const SInt32 dx = std::abs(maus.h - fest.h), dy = std::abs(maus.v - fest.v);
    // The larger distance decides, the other follows from the ratio.
    SInt32 w = 0, h = 0;
    // With ratio 1.5, dx = 300 and dy = 150, 300 is above 225, so the width leads and the frame is
    // 300x200.
    if (dx >= dy * rw) {
        w = dx;
        h = SInt32(std::lround(dx / rw));
    } else {
        h = dy;
        w = SInt32(std::lround(dy * rw));
    }
    // The room between the fixed corner and the image's edge on the pointer's side. No room gives
    // an empty frame, which Cropdurchgang doesn't save.
    const SInt32 maxw = std::max<SInt32>(0, links ? fest.h - anzeige.left : anzeige.right - fest.h);
    const SInt32 maxh = std::max<SInt32>(0, oben ? fest.v - anzeige.top : anzeige.bottom - fest.v);
    if (w > maxw) {
        w = maxw;
        h = SInt32(std::lround(w / rw));
    }
    // Tested after the width, since this step can just make the width smaller and so can't undo
    // the limit above. With room for 150 in height, 300x200 becomes 225x150.
    if (h > maxh) {
        h = maxh;
        w = SInt32(std::lround(h * rw));
    }
    Rect n{};
    n.left = SInt16(links ? fest.h - w : fest.h);
    n.right = SInt16(links ? fest.h : fest.h + w);
    n.top = SInt16(oben ? fest.v - h : fest.v);
    n.bottom = SInt16(oben ? fest.v : fest.v + h);
    return n;
}

// Fills `quellen` and `ziele` in step: entry i of one belongs to entry i of the other. False means
// the limit cut the list and `voll` is set; the pairs gathered so far stay in it and are usable.
bool Croplisteerstellen(const std::vector<Gewaehlt>& auswahl, const std::string& ziel, bool unterordner,
                        Cropliste& liste, std::size_t grenze) {
    auto hinzu = [&](const std::string& q, const std::string& z) {
        if (liste.quellen.size() >= grenze) {
            liste.voll = true;
            return false;
        }
        liste.quellen.push_back(q);
        liste.ziele.push_back(z);
        return true;
    };
    // A selected folder's tree: mirrored into `z` by the folder walk, every
    // file a pair. One spare slot tells a tree the limit cut from one that
    // just filled the lists (hidden files take slots too: a walk that fills
    // them all is told as cut).
    auto ordner = [&](const std::string& q, const std::string& z) {
        SInt32 quellid = 0, zielid = 0;
        // A folder that can't be resolved is passed over; true lets the rest of the selection go
        // on.
        if (pv::files::PathToDirID(q, quellid) != noErr || pv::files::PathToDirID(z, zielid) != noErr) return true;
        // With a limit of 10000 and 9990 pairs present, 10 are free and the walk gets 11 slots. If
        // all 11 come back filled, the tree was cut.
        const SInt32 frei = SInt32(grenze - std::min(grenze, liste.quellen.size()));
        std::vector<FSSpec> quellen(std::size_t(frei) + 1), ziele(std::size_t(frei) + 1);
        SInt32 anzahl = 0;
        Prvenumerate(kPVVolumeRefNum, quellid, quellen.data(), ziele.data(), anzahl, zielid, kPVVolumeRefNum, frei + 1);
        for (SInt32 i = 0; i < anzahl; ++i) {
            // The result keeps the source's full name: the destination's
            // path is built from it, not from the FSSpec's stand-in name.
            std::string quelle, zielordner;
            if (pv::files::SpecToPath(quellen[std::size_t(i)], quelle) != noErr ||
                pv::files::DirIDToPath(ziele[std::size_t(i)].parID, zielordner) != noErr)
                continue;
            const std::string name = Dateiname(quelle);
            // Hidden files are left out here, after the walk has already counted them.
            if (name.empty() || name[0] == '.') continue;
            if (!hinzu(quelle, zielordner + "/" + name)) return false;
        }
        if (anzahl > frei) {  // the walk filled the spare slot too: it was cut
            liste.voll = true;
            return false;
        }
        return true;
    };
    for (const Gewaehlt& g : auswahl) {
        const std::string name = Dateiname(g.pfad);
        if (!g.ordner) {
            if (!hinzu(g.pfad, ziel + "/" + name)) return false;
        } else if (unterordner) {
            const std::string neu = ziel + "/" + name;
            // A target folder that already exists is used as it is. Other errors skip this one
            // folder, and the selection goes on.
            if (::mkdir(neu.c_str(), 0777) != 0 && errno != EEXIST) continue;
            if (!ordner(g.pfad, neu)) return false;
        }
    }
    return true;
}

// Makes the target folder inside `eltern` and returns its path, empty on failure. With
// `unterordner` each run gets a fresh folder, numbered " (1)", " (2)" and so on; without it an
// existing folder is used again.
std::string Cropneuerordner(const std::string& eltern, bool unterordner) {
    if (eltern.empty()) return {};
    Str255 s;
    Stringholen(kCropordner, s);
    const std::string basis = eltern + "/" + pv::text::MacRomanToUtf8(s.view());
    // Creating and testing are one call, so no other process can take the name between a test and
    // the creation.
    if (::mkdir(basis.c_str(), 0777) == 0) return basis;
    if (errno != EEXIST) return {};
    // EEXIST also comes when a plain file bears the name; that can't serve as the target.
    if (!unterordner) return Istordner(basis) ? basis : std::string();
    for (int n = 1; n <= 1000; ++n) {
        const std::string k = basis + " (" + std::to_string(n) + ")";
        if (::mkdir(k.c_str(), 0777) == 0) return k;
    }
    return {};
}

// Builds the target name: "/c/foto.tif" with repeat 2 as JPEG gives "/c/foto_2.jpg", with repeat 0
// in its own format "/c/foto.tif". `ziel` must hold a slash, as the paths from Croplisteerstellen
// do.
std::string Cropzielname(const std::string& ziel, SInt32 wiederholung, bool alsjpeg) {
    const std::size_t s = ziel.find_last_of('/');
    const std::string ordner = ziel.substr(0, s), name = ziel.substr(s + 1);
    std::string n = Ohneendung(name);
    const std::string e = Endung(name);
    std::string rest = wiederholung > 0 ? "_" + std::to_string(wiederholung) : std::string();
    rest += alsjpeg ? std::string(".jpg") : (e.empty() ? std::string() : "." + e);
    // A long name gives up the end of its stem (between characters) so that
    // the number and extension still fit the file system's 255 bytes.
    if (n.size() + rest.size() > 255) {
        // The cut moves back while it would fall on a UTF-8 continuation byte (binary 10xxxxxx).
        // With "_1.jpg" the stem may keep 249 bytes, or a few less where a character would be
        // split.
        std::size_t laenge = rest.size() < 255 ? 255 - rest.size() : 0;
        while (laenge > 0 && (static_cast<unsigned char>(n[laenge]) & 0xC0) == 0x80) --laenge;
        n.resize(laenge);
    }
    return ordner + "/" + n + rest;
}

// Keeps a crop from landing on its own source or a neighbour: if target and source share a folder,
// the number rises until the name is free, so "foto.jpg" leads to "foto_1.jpg". In another folder
// the plain name is returned even when it is taken.
std::string Cropfreiername(const std::string& quelle, const std::string& ziel, SInt32 wiederholung, bool alsjpeg) {
    std::string name = Cropzielname(ziel, wiederholung, alsjpeg);
    const auto ordner = [](const std::string& pfad) { return std::filesystem::path(pfad).parent_path(); };
    std::error_code fehler;
    // Compares the folders themselves, not their spelling, so a symbolic link to the same folder
    // is recognised. An error counts as different folders.
    if (!std::filesystem::equivalent(ordner(quelle), ordner(name), fehler)) return name;
    for (SInt32 n = std::max<SInt32>(wiederholung, 1); Existiert(name) && n < 100000; ++n)
        name = Cropzielname(ziel, n, alsjpeg);
    return name;
}

// Tells whether the lossless way is open: the image needs known sampling factors and a
// Jpegkodierung other than 2, and the file itself must begin with FF D8 FF, whatever its extension
// says.
bool Cropverlustfreimoeglich(const Bildrec* bild, const std::string& quelle) {
    if (!bild || bild->Jpegsamplingh <= 0 || bild->Jpegsamplingv <= 0 || bild->Jpegkodierung == 2) return false;
    std::FILE* f = std::fopen(quelle.c_str(), "rb");
    if (!f) return false;
    unsigned char k[3] = {0, 0, 0};
    const bool jpeg = std::fread(k, 1, 3, f) == 3 && k[0] == 0xFF && k[1] == 0xD8 && k[2] == 0xFF;
    std::fclose(f);
    return jpeg;
}

// Crops to the given image pixels and writes the result. The way without loss works on the source
// file; the other way cuts `bild` in place, so the image must be loaded again before another crop.
bool Cropausfuehren(Bildrec* bild, const std::string& quelle, const std::string& ziel, SInt32 x, SInt32 y,
                    SInt32 breite, SInt32 hoehe, SInt32 wiederholung) {
    const Parameterrec& p = Cropprefs();
    // The corner is brought into the image first, then the size is limited to what is left: width
    // 3000 with x = 2990 and breite = 50 leaves 10. The size limits depend on this order.
    x = std::clamp<SInt32>(x, 0, bild->Bildbreite - 1);
    y = std::clamp<SInt32>(y, 0, bild->Bildhoehe - 1);
    breite = std::clamp<SInt32>(breite, 1, bild->Bildbreite - x);
    hoehe = std::clamp<SInt32>(hoehe, 1, bild->Bildhoehe - y);
    // The same test that set `verlustfrei` for the dialog, so a frame snapped to the grid also
    // takes this way. Quality, format and metadata settings aren't used here.
    if (p.Cropjpeglossless && Cropverlustfreimoeglich(bild, quelle)) {
        FSSpec q{}, z{};
        const std::string name = Cropfreiername(quelle, ziel, wiederholung, false);
        if (pv::files::PathToSpec(quelle, q) != noErr) return false;
        const OSErr e = pv::files::PathToSpec(name, z);
        // fnfErr is expected, as the target usually doesn't exist yet.
        if (e != noErr && e != fnfErr) return false;
        return Jpeglosslesscrop(nullptr, q, z, 0, nullptr, x, y, breite, hoehe);
    }
    // Cropping is done as adding negative margins: in an image 3000 wide, x = 600 and breite =
    // 1500 give -600 at the left and -900 at the right.
    if (!Randanfuegenausfuehren(bild, -y, y + hoehe - bild->Bildhoehe, -x, x + breite - bild->Bildbreite, false, true,
                                false, 1))
        return false;
    const SInt32 qualitaet = std::clamp<SInt32>(p.Editcroppercent ? p.Editcroppercent : 90, 60, 100);
    bild->Eigenejpegeinstellungen = true;
    bild->Quellqualitaetprozent = qualitaet;
    SInt16 code = 0;
    // Format choice 1 keeps the image's own format. JPEG images, and formats that Formatholen
    // doesn't know, go on to the JPEG writer at the end.
    if (p.Editcropformat == 1 && bild->Formatcode != FourCC("JPEG") && Formatholen(bild->Formatcode, code)) {
        Speichereinstellungen e{};
        Setdefaultsaveprefs(e);
        Speicherwortsetzen(e, kSpJpegqualitaet, qualitaet);
        if (p.Editcropnometadata)
            for (SInt32 teil : {kSpJpegexif, kSpJpegiptc, kSpJpegxmp, kSpJpegprofil, kSpJpegkommentar})
                Speicherwortsetzen(e, teil, 0);
        FSSpec z{};
        const std::string name = Cropfreiername(quelle, ziel, wiederholung, false);
        const OSErr err = pv::files::PathToSpec(name, z);
        if (err != noErr && err != fnfErr) return false;
        OSType typ = bild->Formatcode;
        Speicherformatsetzen(bild, code, typ);
        HFSUniStr255 uni{};
        const std::u16string u = pv::files::DiskNameToUnicode(Dateiname(name));
        // HFSUniStr255 holds at most 255 UTF-16 units; the length is limited before copying, so
        // the array can't overflow.
        uni.length = UInt16(std::min<std::size_t>(u.size(), 255));
        std::copy_n(u.begin(), uni.length, uni.unicode);
        SInt32 flag = 1;
        return Bildspeichern(bild, z, uni, flag, false, true, false, false, 1, false, e);
    }
    return Jpegschreiben(bild, Cropfreiername(quelle, ziel, wiederholung, true), qualitaet, !p.Editcropnometadata, true);
}

}  // namespace pv::browserexport

namespace {

// Loads the image into the crop state and makes its preview buffers for
// the preview area; false when it cannot be loaded.
bool Cropbildvorbereiten(DialogRef d, const std::string& quelle) {
    // Must succeed before Cropanfang, which needs the image area and the lossless flag set here.
    // After true, Cropbildfreigeben has to follow; after false no image is held.
    g_crop.bild = Leiseladen(quelle);
    if (!g_crop.bild) return false;
    const Parameterrec& p = Cropprefs();
    if (p.Editcropresolution != 0)
        g_crop.bild->Aufloesungx = g_crop.bild->Aufloesungy = double(p.Editcropresolution) / 65536.0;
    g_crop.verlustfrei = p.Cropjpeglossless != 0 && Cropverlustfreimoeglich(g_crop.bild, quelle);
    const Rect feld = Itemrechteck(d, 4);
    // Rect sides have 16 bits, so large images are limited to 32000 before they are fitted into
    // the preview item.
    Rect a{0, 0, SInt16(std::min<SInt32>(g_crop.bild->Bildhoehe, 32000)), SInt16(std::min<SInt32>(g_crop.bild->Bildbreite, 32000))};
    AinBZentrierenMitScale(a, feld);
    g_crop.anzeige = a;
    // A copy of the pixels at 32 bits for the preview.
    Bildrec* kopie = Leiseladen(quelle);
    // The conversion changes the image, so it is done on a second load; the one in g_crop keeps
    // its own depth for saving.
    if (kopie && Auf32bitohnealpha(kopie)) {
        g_crop.ansicht = Neuerpuffer(std::max<SInt32>(1, Breite(a)), std::max<SInt32>(1, Hoehe(a)), 0, 0, 0);
        g_crop.maske = Neuerpuffer(std::max<SInt32>(1, Breite(a)), std::max<SInt32>(1, Hoehe(a)), 128, 128, 128);
        if (g_crop.ansicht)
            Teilzeichnen(kopie->Bildgworld, Rect{0, 0, SInt16(std::min<SInt32>(kopie->Bildhoehe, 32767)), SInt16(std::min<SInt32>(kopie->Bildbreite, 32767))},
                         g_crop.ansicht, Rect{0, 0, SInt16(Hoehe(a)), SInt16(Breite(a))});
    }
    Bildfreigeben(kopie);
    // Missing buffers cost the preview but not the image: after the alert it can still be cropped.
    if (!g_crop.ansicht || !g_crop.maske) Systemalrtausfuehren(SInt16(memFullErr), Str255(), 0);
    return true;
}

// Has to run before the next image is prepared, since Cropbildvorbereiten overwrites these
// pointers without releasing what they held.
void Cropbildfreigeben() {
    Bildfreigeben(g_crop.bild);
    if (g_crop.ansicht) PrvDisposeGWorld(&g_crop.ansicht);
    if (g_crop.maske) PrvDisposeGWorld(&g_crop.maske);
    g_crop.gedreht = false;
}

// Sets the starting frame from the preferences, for each new image and after a change of ratio. A
// frame the user has moved or turned is given up.
void Cropanfang() {
    const Parameterrec& p = Cropprefs();
    g_crop.verhaeltnis = double(std::max(std::max(p.Editcropa, p.Editcropb), 1)) /
                         double(std::max(std::min(p.Editcropa, p.Editcropb), 1));
    g_crop.rahmen = Cropanfangsrahmen(g_crop.anzeige, p.Editcropa, p.Editcropb, p.Editshrinkaftercrop);
    Cropeinrasten(g_crop.rahmen);
    g_crop.gedreht = false;
}

// Turns the frame a quarter about its centre, or takes the last turn back.
void Cropdrehen() {
    if (g_crop.gedreht) {
        // The saved frame is restored instead of being turned again, because the turn may have
        // made it smaller. Moves made since the turn are lost with it.
        g_crop.rahmen = g_crop.vordrehung;
        g_crop.gedreht = false;
    } else {
        g_crop.vordrehung = g_crop.rahmen;
        const Rect& r = g_crop.rahmen;
        double w = Hoehe(r), h = Breite(r);
        // The sides are swapped and then scaled down where needed, not up. In an image area of
        // 600x400 a frame of 450x300 becomes 300x450, is scaled by 0.889 and ends as 267x400.
        const double f = std::min({1.0, Breite(g_crop.anzeige) / std::max(w, 1.0), Hoehe(g_crop.anzeige) / std::max(h, 1.0)});
        w = std::round(w * f);
        h = std::round(h * f);
        const SInt32 mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
        Rect n{SInt16(my - SInt32(h) / 2), SInt16(mx - SInt32(w) / 2), 0, 0};
        n.bottom = SInt16(n.top + SInt32(h));
        n.right = SInt16(n.left + SInt32(w));
        // Kept inside the displayed image.
        OffsetRect(&n, SInt16(std::max<SInt32>(0, g_crop.anzeige.left - n.left) - std::max<SInt32>(0, n.right - g_crop.anzeige.right)),
                   SInt16(std::max<SInt32>(0, g_crop.anzeige.top - n.top) - std::max<SInt32>(0, n.bottom - g_crop.anzeige.bottom)));
        g_crop.rahmen = n;
        g_crop.gedreht = true;
    }
    Cropeinrasten(g_crop.rahmen);
}

void Cropvorschauzeichnen(DialogRef d, DialogItemIndex) { Drawselrectinnen(d, g_crop.rahmen); }

// Draws the help line centred in its item. Font and size must be set before StringWidth measures
// the text, and are put back afterwards for the dialog's other text.
void Crophilfezeichnen(DialogRef d, DialogItemIndex item) {
    Rect r = Itemrechteck(d, item);
    EraseRect(&r);
    Str255 text;
    Stringholen(kCrophilfe, text);
    TextFont(3);
    TextSize(9);
    MoveTo(SInt16((r.left + r.right - StringWidth(text.data)) / 2), SInt16(r.top + 11));
    DrawString(text.data);
    TextFont(0);
    TextSize(12);
}

// Takes the pairs one after the other through a single dialog: load, set the starting frame, let
// the user adjust it, crop, release. The window stays open between images.
void Cropdurchgang(const Cropliste& liste) {
    DialogRef d = Modalzeichnennoshow(kCropdialog, Cropposition());
    if (!d) return;
    WindowRef fenster = GetDialogWindow(d);
    const Rect schirm = pv::ui::ScreenBounds();
    const SInt16 oben = SInt16(schirm.top + GetMBarHeight());
    MoveWindow(fenster, schirm.left, oben, false);
    const SInt16 b = SInt16(schirm.right - schirm.left), h = SInt16(schirm.bottom - oben);
    SizeWindow(fenster, b, h, true);
    // The preview area and the buttons follow the window's size.
    Rect vorschau = Itemrechteck(d, 4);
    vorschau.right = SInt16(b - 10);
    vorschau.bottom = SInt16(h - 40);
    // The item must have its final size before the first image is loaded, because
    // Cropbildvorbereiten fits the image into it.
    Rechtecksetzen(d, 4, vorschau);
    Rect hilfe = Itemrechteck(d, 10);
    hilfe.right = SInt16(b - 10);
    Rechtecksetzen(d, 10, hilfe);
    for (SInt16 i : {1, 2, 3, 5, 6, 7, 8, 9}) {
        Rect r = Itemrechteck(d, i);
        // In a window 1440 wide and 875 high the eight items move down by 315, and items 1 and 3
        // also to the right by 640.
        OffsetRect(&r, i == 1 || i == 3 ? SInt16(b - 800) : 0, SInt16(h - 560));
        Rechtecksetzen(d, i, r);
    }
    UserItemUPP hilfezeichner = Useritemsetzen(d, 10, Crophilfezeichnen);
    // The preview is drawn again by every update of the dialog, the first
    // one after it is shown among them.
    UserItemUPP vorschauzeichner = Useritemsetzen(d, 4, Cropvorschauzeichnen);
    InitCursor();
    ShowWindow(fenster);
    bool allesofort = false;
    SInt32 wiederholung = 0;
    const SInt32 anzahl = SInt32(liste.quellen.size());
    // The index isn't advanced in the loop header, as item 8 stays on the same image; each way
    // through the loop sets it and the repeat number itself.
    for (SInt32 i = 0; i < anzahl;) {
        const std::string& quelle = liste.quellen[std::size_t(i)];
        const std::string& ziel = liste.ziele[std::size_t(i)];
        Str255 t1, t2;
        Stringholen(kCropbild, t1);
        Stringholen(kCropvon, t2);
        ItemTextSetzen(d, 3, Str255(t1.str() + std::to_string(i + 1) + t2.str() + std::to_string(anzahl)));
        if (!Cropbildvorbereiten(d, quelle)) {
            if (g_cropunlesbarkopieren && Existiert(quelle)) {
                const std::size_t s = ziel.find_last_of('/');
                // An image that can't be loaded is copied whole into the target folder if the
                // switch was set, and the pass goes on without a dialog step for it.
                Dateikopieren(quelle, ziel.substr(0, s));
            }
            ++i;
            wiederholung = 0;
            continue;
        }
        Cropanfang();
        // Once item 6 was chosen the loop below is skipped, and this value makes the remaining
        // images crop with their starting frames.
        SInt16 item = 1;
        if (!allesofort) {
            Drawselrectinnen(d, g_crop.rahmen);
            for (;;) {
                Modalwartenauftaste(d, item, Cropfilter, false, false);
                if (item == 7) {
                    Cropdrehen();
                    Drawselrectinnen(d, g_crop.rahmen);
                } else if (item == 9) {
                    // Cancel keeps the present frame. The preview is drawn again either way, since
                    // the ratio dialog was in front of it.
                    if (Cropverhaeltnisdialog()) Cropanfang();
                    Drawselrectinnen(d, g_crop.rahmen);
                }
                // Items 1, 6 and 8 crop: 1 goes on to the next image, 6 crops the rest without
                // asking and 8 offers the same image again. Item 5 passes over the image, and 2
                // ends the whole pass, both without saving.
                if (item == 1 || item == 2 || item == 5 || item == 6 || item == 8) break;
            }
            if (item == 6) allesofort = true;
        }
        const Rect& r = g_crop.rahmen;
        if ((item == 1 || item == 6 || item == 8) && r.right > r.left && r.bottom > r.top) {
            Rect f = r;
            // Arrow keys move the frame without snapping it, so a lossless crop is snapped once
            // more on a copy.
            if (g_crop.verlustfrei) Cropeinrasten(f);
            const SInt32 x0 = Bildx(f.left), y0 = Bildy(f.top), x1 = Bildx(f.right), y1 = Bildy(f.bottom);
            Cropausfuehren(g_crop.bild, quelle, ziel, x0, y0, x1 - x0, y1 - y0, wiederholung);
        }
        Cropbildfreigeben();
        if (item == 2) break;
        if (item == 8) {
            // The number becomes part of the file name, so further crops of one image are told
            // apart: "foto.jpg", then "foto_1.jpg".
            ++wiederholung;
        } else {
            ++i;
            wiederholung = 0;
        }
    }
    ModalLoeschen(d, Cropposition());
    Useritemfreigeben(hilfezeichner);
    Useritemfreigeben(vorschauzeichner);
}

}  // namespace

// Runs the whole command: selection, options, target folder, list of pairs, crop pass, refresh. An
// empty selection or Cancel ends it before a folder is made.
void Browsercrop(Browserrec* browser) {
    pv::browserexport::detail::Laufmerken("Browsercrop", 0);
    if (!browser || !G_origingParameterPtr) return;
    const std::vector<Gewaehlt> auswahl = Auswahl(browser, true);
    if (auswahl.empty()) return;
    if (!Cropoptionen()) return;
    const Parameterrec& p = Cropprefs();
    std::string ziel;
    // If the fixed folder is chosen but no alias is stored, a new folder in the browser's folder
    // is used instead.
    if (p.Editcropfolderkind == 1 && G_folderptr && G_folderptr->Cropfolder) {
        SInt16 vol = 0;
        SInt32 id = 0;
        Str255 name;
        const OSErr err = Getdirid(G_folderptr->Cropfolder, vol, id, name);
        if (err != noErr || pv::files::DirIDToPath(id, ziel) != noErr) {
            // Shows the alias error if there is one, otherwise dirNFErr for a folder whose path
            // can't be found.
            Systemalrtausfuehren(err != noErr ? err : SInt16(dirNFErr), Str255(), 0);
            return;
        }
    } else {
        ziel = Cropneuerordner(Browserordnerpfad(browser), p.Editcropwithsubfolders != 0);
        if (ziel.empty()) {
            Systemalrtausfuehren(SInt16(dirNFErr), Str255(), 0);
            return;
        }
    }
    Cropliste liste;
    Croplisteerstellen(auswahl, ziel, p.Editcropwithsubfolders != 0, liste, kCroplistengrenze);
    // A full list is announced but doesn't stop the run: the pairs up to the limit are still
    // cropped.
    if (liste.voll) {
        Str255 text;
        Stringholen(kCroplistevoll, text);
        Mystandardalert(text, Str255(), Str255("OK"), Str255(), Str255(), 1);
    }
    if (!liste.quellen.empty()) Cropdurchgang(liste);
    bool geschlossen = false;
    const SInt32 vorher = browser->Eintraganzahl;
    Refreshbrowser(browser, true, true, geschlossen);
    // `geschlossen` is tested first, so the record isn't read once the refresh reports the browser
    // closed. With an unchanged number of entries the folder list gets a refresh of its own.
    if (!geschlossen && browser->Eintraganzahl == vorher) Browserrefreshfolderliste(browser);
}
