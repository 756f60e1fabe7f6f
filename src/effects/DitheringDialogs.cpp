// The dialogs of the module Dithern: the threshold with its after-preview,
// the pattern dither's options and the choice of two images to compare.
#include "effects/DitheringDialogs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/BrightnessContrast.h"
#include "effects/SliderPreview.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Offscreen.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "foundation/UpperCalls.h"
#include "platform/corefoundation/CFString.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/DepthChange.h"
#include "processing/Dithering.h"
#include "records/Bildrec.h"
#include "windows/WindowTitles.h"

using pv::bridges::GWorldLock;

namespace {

// Dereferences without a test, so each command checks G_origingParameterPtr before calling it.
Parameterrec& DitheringDialogsP() { return *G_origingParameterPtr; }

// ---- Threshold dialog

enum : SInt16 {
    kSwok = 1,
    kSwabbrechen = 2,
    kSwregler = 9,
    kSwwert = 10,
    kSwzoom = 11,
    kSwvollbild = 13,
};
// Three seconds at 60 ticks a second.
constexpr UInt32 kSwpause = 180;             // ticks after the last change before a typed value applies
constexpr ControlPartCode kSwknopf = 129;    // a slider's thumb

// Lives on the stack of Swstich for one run of the dialog. The filter and the slider action have
// no parameter for it and reach it through g_schwell.
struct Schwellzustand {
    Reglerrec rec;                 // the previews' record (kind threshold)
    ControlRef regler = nullptr;   // the threshold slider
    SInt32 angewandt = 0;          // the threshold the previews show
    UInt32 gleichseit = 0;         // tick of the last event on which the text matched it
};
// Set only while the modal loop runs; both callbacks test it and do without the state when it is
// null.
Schwellzustand* g_schwell = nullptr;

// Rounds before limiting, so 127.6 reads as 128 and 300 as 255; a value that is not finite reads
// as 0.
SInt32 Schwellwertlesen(DialogRef d) {
    const double v = Holeitemtextalsextended(d, kSwwert);
    return std::isfinite(v) ? SInt32(std::clamp(std::lround(v), 0L, 255L)) : 0;
}

// Redraws the after item (and the window preview when it is on).
void Nachherneu(DialogRef d) {
    Nachherneuzeichnen(d);
    pv::effects::detail::Reglermelden(d, pv::effects::detail::Reglerereignis::kVorschau);
}

// The slider's live action: the number follows it, the previews show it.
void Schwellregleraction(ControlRef c, ControlPartCode) {
    if (!g_schwell || c != g_schwell->regler) return;
    DialogRef d = GetDialogFromWindow(GetControlOwner(c));
    const SInt32 wert = GetControl32BitValue(c);
    Integersetzen(d, kSwwert, wert);
    // Recording the value and the tick here makes the filter see number and preview in agreement,
    // so it does not apply the same threshold a second time.
    g_schwell->angewandt = wert;
    g_schwell->gleichseit = TickCount();
    Nachherneu(d);
}

// A typed threshold, limited to 0..255, once it has rested long enough
// (at once for OK).
void Getipptuebernehmen(DialogRef d, bool sofort) {
    Schwellzustand& z = *g_schwell;
    Str255 text;
    Itemtextholen(d, kSwwert, text);
    const SInt32 wert = Schwellwertlesen(d);
    // An empty field is kept out of this shortcut even if it reads as the applied value, so that a
    // number is written back into it after the pause.
    if (wert == z.angewandt && !text.empty()) {
        z.gleichseit = TickCount();
        return;
    }
    // The pause counts from the last event on which text and preview agreed, and further keys do
    // not restart it: with 128 applied, typing 6 and then 4 is timed from before the 6. The
    // unsigned difference stays right when the tick counter wraps.
    if (!sofort && TickCount() - z.gleichseit < kSwpause) return;
    // Writes the limited number back, so a typed 300 turns into 255, and selects it so that the
    // next key replaces it.
    Integersetzen(d, kSwwert, wert);
    Itemtextselektieren(d, kSwwert);
    if (z.regler) SetControl32BitValue(z.regler, wert);
    z.angewandt = wert;
    z.gleichseit = TickCount();
    Nachherneu(d);
}

// Handles thumb drags itself, to give them a live action, and passes everything else to the frame
// filter. Every event that is not a thumb drag also checks the typed number, which is what lets
// the pause run out without a further key.
Boolean Schwellfilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    if (g_schwell && event) {
        Schwellzustand& z = *g_schwell;
        if (event->what == mouseDown) {
            Point p{};
            ControlPartCode teil = 0;
            ControlRef c = Dialogcontrolunter(d, *event, &p, &teil);
            // Only the thumb of the threshold or zoom slider is taken; presses on other parts of a
            // slider go on to the frame filter.
            if (c && teil == kSwknopf && (c == z.regler || c == z.rec.zoomregler)) {
                const bool zoom = c == z.rec.zoomregler;
                Reglerverfolgen(c, p, teil, zoom ? Zoomaction : Schwellregleraction);
                *item = zoom ? kSwzoom : kSwregler;
                return true;
            }
        }
        // Return and Enter (0x03) confirm the dialog, so a number still waiting is applied at
        // once.
        const char zeichen = char(event->message & charCodeMask);
        const bool ok = (item && *item == kSwok) ||
                        (event->what == keyDown && (zeichen == '\r' || zeichen == 0x03));
        Getipptuebernehmen(d, ok);
    }
    return Rahmenfilter(d, event, item);
}

// ---- Pattern dither dialog

enum : SInt16 { kMuok = 1, kMuabbrechen = 2, kMuraster = 3, kMudiagonal = 4, kMudatei = 5, kMugroesse = 9 };

// ---- Comparison dialog

enum : SInt16 { kVgok = 1, kVgabbrechen = 2, kVgfaktor = 3 };

// A radio button's title: the image's whole name (its own characters, not
// the stand-in its FSSpec name may hold), its size and depth.
std::string Bildtitel(const Bildrec* b) {
    // Gives, for example, "Cat (640x480, 24)".
    return Bildanzeigename(b) + " (" + std::to_string(b->Bildbreite) + "x" + std::to_string(b->Bildhoehe) + ", " +
           std::to_string(b->Bildtiefe) + ")";
}

}  // namespace

// Runs the threshold dialog with live previews, then applies the threshold to the selection's
// pixels or the whole image. Images already 1 bit deep are turned away at the start.
void Swstich(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe <= 1 || !G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = DitheringDialogsP();
    p.Blackandwhitethreshold = std::clamp<SInt32>(p.Blackandwhitethreshold, 0, 255);
    // The window's screen copies for the preview in the window.
    if (bild->Bildfenster) pv::services::Copyscreentogworld(bild, 0, false, true);
    SInt32& position = G_dialogposptr->pos[kSchwellwertdialogposslot];
    DialogRef d = Modalzeichnennoshow(kSchwellwertdialog, position);
    if (!d) {
        // The screen copies were made before the dialog, so a dialog that fails to open has to
        // give them back.
        pv::services::Freescreengworlds(bild, false);
        return;
    }
    Schwellzustand z;
    z.rec.art = kReglerschwelle;
    // The window carries the previews' record, so it is attached before the previews are prepared
    // and the window is shown.
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&z.rec));
    // The working pixels (the selection's or the image's) come with the previews.
    Useritemsreglervorbereiten(bild, d, &z.rec, kSwzoom);
    {
        DialogItemType art = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, kSwregler, &art, &h, &r);
        z.regler = NewControl(GetDialogWindow(d), &r, Str255(), true, 0, 0, 0, Getslidercdefwithticks(),
                              reinterpret_cast<SRefCon>(&z.rec));
        if (z.regler) {
            // The range comes before the value, because a control limits its value to the range in
            // force.
            SetControl32BitMinimum(z.regler, 0);
            SetControl32BitMaximum(z.regler, 255);
            SetControl32BitValue(z.regler, p.Blackandwhitethreshold);
        }
    }
    Integersetzen(d, kSwwert, p.Blackandwhitethreshold);
    Itemtextselektieren(d, kSwwert);
    Controlstatussetzen(d, kSwvollbild, p.Editfullscreenpreview != 0);
    // Without a screen copy there is nothing to preview in the window, so the checkbox is
    // disabled.
    Controlflagsetzen(d, kSwvollbild, bild->Screengworld != nullptr);
    z.angewandt = p.Blackandwhitethreshold;
    z.gleichseit = TickCount();
    ShowWindow(GetDialogWindow(d));
    g_schwell = &z;
    Nachherneu(d);
    pv::effects::detail::Reglermelden(d, pv::effects::detail::Reglerereignis::kBereit);

    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Schwellfilter, true, true);
        if (item == kReglernavigatoritem) {
            Ausschnittverschieben(d, &z.rec);
        } else if (item == kSwvollbild) {
            Checkbox(d, kSwvollbild);
            // Stored at the click, so this choice outlasts Cancel, unlike the threshold.
            p.Editfullscreenpreview = Controlstatusholen(d, kSwvollbild) ? 1 : 0;
            Nachherneu(d);
            if (bild->Bildfenster) Prvinvalfenster(bild->Bildfenster);
        }
    } while (item != kSwok && item != kSwabbrechen);
    g_schwell = nullptr;
    const bool ok = item == kSwok;
    // Read while the dialog still exists; the next call disposes of it.
    if (ok) p.Blackandwhitethreshold = Schwellwertlesen(d);
    ModalLoeschen(d, position);
    Useritemsreglerfreigeben(&z.rec);
    // Cancel puts the window's own picture back.
    pv::services::Freescreengworlds(bild, !ok);

    // Noted before the buffers go back. It decides the last step: after a selection the rest of
    // the image still holds its colours, so only a whole image may drop to 1 bit.
    const bool auswahl = z.rec.auswahlpuffer != nullptr;
    GWorldPtr puffer = z.rec.arbeitspixel ? z.rec.arbeitspixel : bild->Bildgworld;
    // Stands for Cancel, so the steps below hand a selection back as unchanged and leave the depth
    // alone.
    OSErr status = userCanceledErr;
    if (ok) {
        pv::services::Bildretten(bild, kUndotextschwellwert, kUndoinhaltschwellwert, true);
        status = Doschwellwert(p.Blackandwhitethreshold, true, true, bild, puffer, false, 0);
        if (status != noErr) pv::services::Aktbildundoaus(bild);  // stopped: the pixels are back, so is the history
    }
    if (z.rec.auswahlpuffer || z.rec.auswahlalpha)
        pv::services::Pvreturnselectiondata(bild, z.rec.auswahlpuffer, z.rec.auswahlalpha, z.rec.auswahlkopie,
                                            status == noErr);
    // The whole image becomes 1 bit deep once its buffer is given back.
    if (status == noErr && !auswahl) pv::processing::detail::Schwellwertnacheinbit(bild, true, 0);
}

// Offers kind and size of the pattern matrix, stores them on OK and dithers after the dialog has
// gone.
void Ditherndialog(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe <= 1 || !G_origingParameterPtr) return;
    Parameterrec& p = DitheringDialogsP();
    SInt32& position = G_dialogposptr->pos[kMusterdialogposslot];
    DialogRef d = Modalzeichnennoshow(kMusterdialog, position);
    if (!d) return;
    const SInt16 art = SInt16(std::clamp<SInt32>(p.Dithermatrixkind, 1, 3));
    // Kinds 1 to 3 map to items 3 to 5, so kind 2 selects item 4.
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
    // The popup counts from 1 while the call takes one more: choice 3 passes 4, and the range 1..7
    // becomes 2..8.
    if (item == kMuok) Pdithern(bild, p.Dithermatrixsize + 1, false, p.Dithermatrixkind);
}

// Builds its list of radio buttons at run time, one pair for each image that has a window and a
// pixel buffer.
void Vergleichen() {
    if (!G_origingParameterPtr) return;
    std::vector<Bildrec*> bilder;
    // The walk starts behind the list's first record, which is never offered itself.
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes)
        if (b->Bildfenster && b->Bildgworld) bilder.push_back(b);
    if (bilder.empty()) return;
    Parameterrec& p = DitheringDialogsP();
    SInt32& position = G_dialogposptr->pos[kVergleichdialogposslot];
    DialogRef d = Modalzeichnennoshow(kVergleichdialog, position);
    if (!d) return;
    // Fixed is 16.16: 0x1999 is just under 0.1 and 0x10000 is 1.0, so an unset or tiny factor
    // becomes 1.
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
        CFStringRef titel = CFStringCreateWithCString(nullptr, Bildtitel(b).c_str(), kCFStringEncodingUTF8);
        // The pair just appended holds the last two item numbers, and both buttons get the same
        // title.
        for (SInt16 k : {SInt16(CountDITL(d) - 1), CountDITL(d)}) {
            ControlRef c = nullptr;
            if (titel && GetDialogItemAsControl(d, k, &c) == noErr && c) SetControlTitleWithCFString(c, titel);
        }
        if (titel) CFRelease(titel);
    }
    // Counted from the items really present, so buttons that could not be added are never
    // addressed: first item 6 and 11 items in all give 3 pairs.
    const SInt16 paare = SInt16((CountDITL(d) - erstespaar + 1) / 2);
    std::size_t erstes = 0, zweites = bilder.size() > 1 ? 1 : 0;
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
            // With the first pair at item 6, item 9 has offset 3: pair 1, and odd, so it sets the
            // second image.
            const std::size_t k = std::size_t((item - erstespaar) / 2);
            ((item - erstespaar) % 2 == 0 ? erstes : zweites) = k;
            zeigen();
        }
    } while (item != kVgok && item != kVgabbrechen);
    // Read before the dialog goes and stored for Cancel too; only the comparison itself depends on
    // OK.
    const double faktor = std::clamp(Holeitemtextalsextended(d, kVgfaktor), 0.1, 10.0);
    p.Editcomparefactor = Fixed(std::lround(faktor * 65536.0));
    ModalLoeschen(d, position);
    if (item == kVgok && erstes < bilder.size() && zweites < bilder.size()) {
        SInt32 summe = 0;
        Dovergleichen(bilder[erstes], bilder[zweites], summe);
    }
}
