// The dialogs of the module Dithern: the threshold with its after-preview,
// the pattern dither's options and the choice of two images to compare.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Offscreen.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/DepthChange.h"
#include "processing/Dithering.h"
#include "windows/Bildrec.h"

using pv::bridges::GWorldLock;

namespace {

Parameterrec& P() { return *G_origingParameterPtr; }

// ---- Threshold dialog

enum : SInt16 {
    kSwok = 1,
    kSwabbrechen = 2,
    kSwnachher = 4,
    kSwausschnitt = 5,
    kSwregler = 9,
    kSwwert = 10,
    kSwzoom = 11,
    kSwvollbild = 13,
};
// Three seconds at 60 ticks a second, counted from the last event on which text and preview
// agreed; further typing does not restart it.
constexpr UInt32 kSwpause = 180;  // ticks after the last change before a typed value applies

// Lives on the stack of Swstich, so it is valid only while that dialog runs.
struct Schwellzustand {
    GWorldPtr vorschau = nullptr;  // the working pixels scaled into the after-preview, 32 bits
    SInt32 angewandt = 0;          // the threshold the preview shows
    UInt32 gleichseit = 0;         // tick of the last event on which the text matched it
};
// The callbacks have no parameter for the state and reach it here. Nachherzeichnen and
// Schwellfilter test for null; Anwenden relies on it being set.
Schwellzustand* g_schwell = nullptr;

// The working pixels scaled into a 32-bit buffer that fits the rectangle,
// keeping their proportions.
GWorldPtr Vorschaumachen(GWorldPtr puffer, const Rect& item) {
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(puffer, &breite, &hoehe);
    const SInt32 rb = std::max(1, item.right - item.left), rh = std::max(1, item.bottom - item.top);
    if (breite < 1 || hoehe < 1) return nullptr;
    // The tighter side decides, and 1.0 keeps a small picture from being enlarged: 4000 x 3000
    // into 200 x 200 gives min(1, 0.05, 0.067) = 0.05, so 200 x 150.
    const double f = std::min({1.0, double(rb) / breite, double(rh) / hoehe});
    const SInt32 vb = std::max<SInt32>(1, SInt32(std::lround(breite * f)));
    const SInt32 vh = std::max<SInt32>(1, SInt32(std::lround(hoehe * f)));
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, vb, vh, 32, nullptr) != noErr) return nullptr;
    GWorldLock a(puffer), b(gw);
    Rect q{}, z{};
    PrvGetGWorldBounds(puffer, &q);
    PrvGetGWorldBounds(gw, &z);
    Prvcopybitsgworldtogworld(puffer, gw, q, z, srcCopy, nullptr);
    return gw;
}

// Draws from the untouched pixels in vorschau and thresholds a clone. Done on vorschau itself, the
// next value would find only 0 and 255 to work on.
void Nachherzeichnen(DialogRef d, DialogItemIndex item) {
    DialogItemType art = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &art, &h, &r);
    EraseRect(&r);
    FrameRect(&r);
    if (!g_schwell || !g_schwell->vorschau) return;
    GWorldPtr bild = Clonegworld(g_schwell->vorschau, nullptr);
    if (!bild) return;
    {
        GWorldLock sperre(bild);
        const SInt32 t = g_schwell->angewandt;
        SInt32 breite = 0, hoehe = 0;
        PrvGetGWorldSize(bild, &breite, &hoehe);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild));
        const std::size_t zeile = std::size_t(PrvGetRowBytes(bild));
        for (SInt32 y = 0; y < hoehe; ++y)
            for (SInt32 x = 0; x < breite; ++x) {
                UInt8* p = basis + zeile * std::size_t(y) + 4 * std::size_t(x);
                // Strictly below is black: at threshold 128 a grey of 127 turns black and 128
                // turns white.
                const bool dunkel = pv::processing::detail::Grauwert(p[1], p[2], p[3]) < t;
                p[1] = p[2] = p[3] = dunkel ? 0 : 255;
            }
        Rect q{};
        PrvGetGWorldBounds(bild, &q);
        Rect z{r.top, r.left, SInt16(r.top + (q.bottom - q.top)), SInt16(r.left + (q.right - q.left))};
        // Centres the picture by half the space left over: 150 pixels in an item 200 wide shift by
        // 25.
        OffsetRect(&z, SInt16((r.right - z.right) / 2), SInt16((r.bottom - z.bottom) / 2));
        CopyBits(GetPortBitMapForCopyBits(bild), GetPortBitMapForCopyBits(GetDialogPort(d)), &q, &z,
                 srcCopy, nullptr);
    }
    PrvDisposeGWorld(&bild);
}

// Typed text becomes a whole number in 0..255: 127.6 reads as 128 and 300 as 255.
SInt32 Schwellwertlesen(DialogRef d) {
    return SInt32(std::clamp(std::lround(Holeitemtextalsextended(d, kSwwert)), 0L, 255L));
}

// Brings text, slider and preview to one value, whichever of them changed. The item is only
// invalidated here; Nachherzeichnen reads angewandt when the update comes.
void Anwenden(DialogRef d, SInt32 wert) {
    Integersetzen(d, kSwwert, wert);
    ControlRef regler = nullptr;
    if (GetDialogItemAsControl(d, kSwregler, &regler) == noErr && regler) SetControl32BitValue(regler, wert);
    g_schwell->angewandt = wert;
    Invalitem(d, kSwnachher);
}

// Carries a typed number over to slider and preview after a pause, so that a half-typed one is not
// applied at once, then passes the event to Rahmenfilter.
Boolean Schwellfilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    if (g_schwell) {
        const SInt32 wert = Schwellwertlesen(d);
        Str255 text;
        Itemtextholen(d, kSwwert, text);
        // An empty field counts as different whatever it reads as, so after the pause Anwenden
        // puts a number in.
        const bool gleich = wert == g_schwell->angewandt && !text.empty();
        if (gleich) {
            // Moves the start of the pause along while nothing is pending. The unsigned difference
            // below also holds when the tick counter wraps.
            g_schwell->gleichseit = TickCount();
        } else if (TickCount() - g_schwell->gleichseit >= kSwpause || (item && *item == kSwok)) {
            Anwenden(d, wert);
            Itemtextselektieren(d, kSwwert);
        }
    }
    return Rahmenfilter(d, event, item);
}

// ---- Pattern dither dialog

enum : SInt16 { kMuok = 1, kMuabbrechen = 2, kMuraster = 3, kMudiagonal = 4, kMudatei = 5, kMugroesse = 9 };

// ---- Comparison dialog

enum : SInt16 { kVgok = 1, kVgabbrechen = 2, kVgfaktor = 3 };

// Gives a title like "Name (640x480, 32)", with width, height and depth.
Str255 Bildtitel(const Bildrec* b) {
    Str255 t(b->Dateispec.name);
    t.append(" (");
    t.append(std::to_string(b->Bildbreite).c_str());
    t.append('x');
    t.append(std::to_string(b->Bildhoehe).c_str());
    t.append(", ");
    t.append(std::to_string(b->Bildtiefe).c_str());
    t.append(')');
    return t;
}

}  // namespace

// Fetches the working pixels before the dialog opens, since the preview is made from them, and
// gives them back after OK and Cancel alike. An image of 1 bit is refused.
void Swstich(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe <= 1 || !G_origingParameterPtr) return;
    Parameterrec& p = P();
    p.Blackandwhitethreshold = std::clamp<SInt32>(p.Blackandwhitethreshold, 0, 255);
    SInt32& position = G_dialogposptr->pos[kSchwellwertdialogposslot];
    DialogRef d = Modalzeichnennoshow(kSchwellwertdialog, position);
    if (!d) return;

    GWorldPtr puffer = nullptr, alpha = nullptr;
    SInt32 breite = 0, hoehe = 0, bytes = 0;
    bool ausauswahl = false, kopie = false;
    Aktdatensetzen(bild, puffer, alpha, breite, hoehe, bytes, true, ausauswahl, kopie);

    Schwellzustand zustand;
    zustand.angewandt = p.Blackandwhitethreshold;
    zustand.gleichseit = TickCount();
    {
        DialogItemType art = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, kSwnachher, &art, &h, &r);
        if (puffer) zustand.vorschau = Vorschaumachen(puffer, r);
    }
    // Must come before Anwenden, which writes through this pointer, and before the item is drawn,
    // as without it only the frame appears.
    g_schwell = &zustand;
    UserItemUPP nachher = Useritemsetzen(d, kSwnachher, Nachherzeichnen);
    ControlRef regler = nullptr;
    if (GetDialogItemAsControl(d, kSwregler, &regler) == noErr && regler) {
        // The range has to stand before Anwenden sets the slider, since a control limits its value
        // to it.
        SetControl32BitMaximum(regler, 255);
        SetControl32BitMinimum(regler, 0);
    }
    Anwenden(d, p.Blackandwhitethreshold);
    Itemtextselektieren(d, kSwwert);
    // Whole-window previews need the window's screen copy, which this
    // version does not keep.
    Controlstatussetzen(d, kSwvollbild, p.Editfullscreenpreview != 0);
    Controlflagsetzen(d, kSwvollbild, false);
    ShowWindow(GetDialogWindow(d));

    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Schwellfilter, true, true);
        if (item == kSwregler && regler) {
            Anwenden(d, GetControl32BitValue(regler));
        } else if (item == kSwvollbild) {
            Checkbox(d, kSwvollbild);
            p.Editfullscreenpreview = Controlstatusholen(d, kSwvollbild) ? 1 : 0;
        }
    } while (item != kSwok && item != kSwabbrechen);
    // Read while the text field still exists. Taking the field rather than angewandt also catches
    // a number still waiting for its pause. Cancel leaves the stored threshold alone.
    if (item == kSwok) p.Blackandwhitethreshold = Schwellwertlesen(d);
    // Cleared before the teardown, so that a late callback finds null and not a state whose
    // preview is about to be freed.
    g_schwell = nullptr;
    ModalLoeschen(d, position);
    Useritemfreigeben(nachher);
    PrvDisposeGWorld(&zustand.vorschau);

    // Stays like this on Cancel or without a working buffer, so the release below gets false and
    // the 1-bit step is skipped.
    OSErr status = userCanceledErr;
    if (item == kSwok && puffer) {
        // The undo level has to be taken before Doschwellwert changes the pixels.
        Bildretten(bild, kUndotextschwellwert, kUndoinhaltschwellwert, true);
        status = Doschwellwert(p.Blackandwhitethreshold, true, true, bild, puffer, false, 0);
    }
    Aktdatenfreigeben(bild, puffer, alpha, ausauswahl, kopie, status == noErr);
    // The whole image becomes 1 bit deep once its buffer is given back.
    if (status == noErr && !ausauswahl) pv::processing::detail::Schwellwertnacheinbit(bild, true, 0);
}

void Ditherndialog(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe <= 1 || !G_origingParameterPtr) return;
    Parameterrec& p = P();
    SInt32& position = G_dialogposptr->pos[kMusterdialogposslot];
    DialogRef d = Modalzeichnennoshow(kMusterdialog, position);
    if (!d) return;
    const SInt16 art = SInt16(std::clamp<SInt32>(p.Dithermatrixkind, 1, 3));
    // Items 3, 4 and 5 stand for the kinds 1, 2 and 3, so kind 2 selects item 4.
    Radiobuttons(d, kMuraster, kMudatei, SInt16(kMuraster + art - 1));
    Popcontrolwertsetzen(d, kMugroesse, SInt16(std::clamp<SInt32>(p.Dithermatrixsize, 1, 7)));
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        if (item >= kMuraster && item <= kMudatei) Radiobuttons(d, kMuraster, kMudatei, item);
    } while (item != kMuok && item != kMuabbrechen);
    if (item == kMuok) {
        p.Dithermatrixkind = Controlstatusholen(d, kMudatei) ? 3 : Controlstatusholen(d, kMudiagonal) ? 2 : 1;
        p.Dithermatrixsize = SInt16(std::clamp<SInt16>(Popupcontrolwertholen(d, kMugroesse), 1, 7));
    }
    ModalLoeschen(d, position);
    // The sizes 1 to 7 of the popup are passed on as 2 to 8: entry 3 gives 4.
    if (item == kMuok) Pdithern(bild, p.Dithermatrixsize + 1, false, p.Dithermatrixkind);
}

void Vergleichen() {
    if (!G_origingParameterPtr) return;
    std::vector<Bildrec*> bilder;
    // The walk starts behind G_anfbildptr, so that record itself is not offered.
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes)
        if (b->Bildfenster && b->Bildgworld) bilder.push_back(b);
    if (bilder.empty()) return;
    Parameterrec& p = P();
    SInt32& position = G_dialogposptr->pos[kVergleichdialogposslot];
    DialogRef d = Modalzeichnennoshow(kVergleichdialog, position);
    if (!d) return;
    // The factor is 16.16 fixed point: 0x1999 lies just under 0.1 and 0x10000 is 1.0. A smaller
    // value, such as 0, opens as 1.0.
    if (p.Editcomparefactor < Fixed(0x1999)) p.Editcomparefactor = Fixed(0x10000);
    Str255 text;
    Extendedinstring(double(p.Editcomparefactor) / 65536.0, 2, text, false);
    ItemTextSetzen(d, kVgfaktor, text);
    Itemtextselektieren(d, kVgfaktor);

    // Two radio buttons for every image: the first column chooses the first
    // image, the second column the second. With one image it is both.
    const SInt16 erstespaar = SInt16(CountDITL(d) + 1);
    Handle knoepfe = GetResource(FourCC("DITL"), kVergleichknoepfe);
    for (Bildrec* b : bilder) {
        if (!knoepfe) break;
        AppendDITL(d, knoepfe, appendDITLBottom);
        const Str255 titel = Bildtitel(b);
        for (SInt16 k : {SInt16(CountDITL(d) - 1), CountDITL(d)}) {
            ControlRef c = nullptr;
            if (GetDialogItemAsControl(d, k, &c) == noErr && c) SetControlTitle(c, titel);
        }
    }
    // Counted from the items really added. Without the DITL resource it is 0, no click matches a
    // pair and the defaults below stand.
    const SInt16 paare = SInt16((CountDITL(d) - erstespaar + 1) / 2);
    std::size_t erstes = 0, zweites = bilder.size() > 1 ? 1 : 0;
    // Sets both columns from the two indices, which keeps at most one button on in each.
    auto zeigen = [&] {
        for (SInt16 k = 0; k < paare; ++k) {
            Controlstatussetzen(d, SInt16(erstespaar + 2 * k), std::size_t(k) == erstes);
            Controlstatussetzen(d, SInt16(erstespaar + 2 * k + 1), std::size_t(k) == zweites);
        }
    };
    zeigen();
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        if (item >= erstespaar && item < erstespaar + 2 * paare) {
            // With erstespaar 6, item 11 gives k = 5 / 2 = 2 and remainder 1, so the third image
            // becomes the second choice.
            const std::size_t k = std::size_t((item - erstespaar) / 2);
            ((item - erstespaar) % 2 == 0 ? erstes : zweites) = k;
            zeigen();
        }
    } while (item != kVgok && item != kVgabbrechen);
    // The factor is kept on Cancel too. The lower limit 0.1 is stored as 6554, above the 6553
    // tested on opening, so it survives.
    const double faktor = std::clamp(Holeitemtextalsextended(d, kVgfaktor), 0.1, 10.0);
    p.Editcomparefactor = Fixed(std::lround(faktor * 65536.0));
    ModalLoeschen(d, position);
    if (item == kVgok && erstes < bilder.size() && zweites < bilder.size()) {
        SInt32 summe = 0;
        Dovergleichen(bilder[erstes], bilder[zweites], summe);
    }
}
