// Playing animations: the idle work advances each playing image window by
// its frame delays; full-screen playing runs its own loop in the slide show
// window until the last frame (without the loop flag) or a stop key.

#include "slideshow/FramePlayback.h"

#include "foundation/Alerts.h"
#include "foundation/FilmKinds.h"
#include "foundation/Utilities.h"
#include "effects/FullScreenDrawing.h"
#include <algorithm>

#include "platform/ui/Events.h"
#include "platform/memory/MacMemory.h"
#include "records/FilmFrameRecords.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowControl.h"
#include "tools/FilmPalette.h"
#include "windows/FilmFrameCommands.h"

namespace {

constexpr SInt16 kMeldungmarkierung = 34;  // "remove the selection before playing"
constexpr SInt16 kAbspielcursor = 140;

bool Ohneframes(OSType art) { return art == 0 || art == FourCC("    "); }

void Abspielknopfsetzen(Bildrec* bild, SInt16 wert) {
    if (bild->Filmknopf1) SetControlValue(bild->Filmknopf1, wert);
}

bool Spieltvollbild(Bildrec* bild, bool& gestoppt) {
    gestoppt = false;
    G_slideshowrec = Slideshowrec{};
    if (Slideshowoeffnen(false, false) != noErr || !G_slideshowrec.Showfenster) return false;
    WindowRef fenster = G_slideshowrec.Showfenster;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(fenster);
    Rect schirm{};
    GetWindowPortBounds(fenster, &schirm);
    ForeColor(blackColor);
    PaintRect(&schirm);
    const SInt32 anfang = pv::film::Schleifenanfang(bild);
    SInt32 frame = bild->Filmaktuellesframe;
    while (!gestoppt) {
        const UInt32 t0 = TickCount();
        Bildnranspringen(bild, frame, false, kAbspielcursor, 0);
        SetPortWindowPort(fenster);
        Dovollbildausgeben(bild, schirm, false, kVollbildverkleinern, 100);
        QDFlushPortBuffer(GetWindowPort(fenster), nullptr);
        const UInt32 warten = UInt32(pv::film::Verzoegerungticks(pv::film::Aktuelleverzoegerung(bild)));
        Boolean stopp = false;
        while (!stopp && TickCount() - t0 < warten) Schleifchenpunkt(stopp);
        if (!stopp) Schleifchenpunkt(stopp);
        gestoppt = stopp;
        if (++frame >= bild->Filmframeanzahl) {
            frame = anfang;
            if (!bild->Filmschleife) break;
        }
    }
    Slideshowschliessen();
    SetPort(alt);
    return true;
}

}  // namespace

namespace pv::film {

SInt32 Schleifenanfang(const Bildrec* bild) {
    if (bild->Filmtyp == FourCC("FLI ")) return std::min<SInt32>(1, bild->Filmframeanzahl - 1);
    if (bild->Filmtyp == FourCC("ILBM") && bild->Filmframeanzahl > 2) return 2;
    return 0;
}

SInt32 Aktuelleverzoegerung(const Bildrec* bild) {
    if (Filmworkslikegif(bild) && bild->Filmframes) {
        const SInt32 n = bild->Filmaktuellesframe;
        const Size plaetze = GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag));
        if (n >= 0 && n < bild->Filmframeanzahl && n < plaetze)
            return reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes)[n].Frameverzoegerung;
    }
    return bild->Filmverzoegerung;
}

void Filmschritt(Bildrec* bild, UInt32 jetzt) {
    if (!bild || !bild->Filmlaeuft || bild->Filmbeschaeftigt || Ohneframes(bild->Filmtyp) ||
        bild->Filmframeanzahl < 1)
        return;
    if (bild->Filmnaechsteszeit >= 0 && SInt32(jetzt - UInt32(bild->Filmnaechsteszeit)) < 0) return;
    SInt32 naechstes = bild->Filmaktuellesframe + 1;
    if (naechstes >= bild->Filmframeanzahl) naechstes = Schleifenanfang(bild);
    Bildnranspringen(bild, naechstes, bild->Bildfenster != nullptr, kMausformPfeil, 0);
    if (bild->Bildfenster) QDFlushPortBuffer(GetWindowPort(bild->Bildfenster), nullptr);
    if (bild->Filmaktuellesframe >= bild->Filmframeanzahl - 1 && Filmworkslikegif(bild) && !bild->Filmschleife) {
        bild->Filmlaeuft = false;
        Abspielknopfsetzen(bild, 0);
    }
    bild->Filmnaechsteszeit = SInt32(jetzt + UInt32(Verzoegerungticks(Aktuelleverzoegerung(bild))));
}

}  // namespace pv::film

bool Abspielen(Bildrec* bild, bool vollbild) {
    if (!bild) return true;
    if (bild->Markierungsregion || bild->Markierungsgworld) {
        ALRTOK(kMeldungmarkierung, Str255(), Str255(), 0);
        return true;
    }
    Mausformsetzen(kAbspielcursor);
    if (!vollbild) {
        bild->Filmlaeuft = !bild->Filmlaeuft;
        if (bild->Filmlaeuft) {
            bild->Filmnaechsteszeit = SInt32(TickCount());
            Abspielknopfsetzen(bild, 1);
        } else {
            Abspielknopfsetzen(bild, 0);
            Filmframedatensetzen(bild);
        }
        return false;
    }
    bool gestoppt = false;
    if (!Spieltvollbild(bild, gestoppt)) return true;  // the show window did not open (it said why)
    return gestoppt;
}

void Filmidle() {
    const UInt32 jetzt = TickCount();
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes)
        if (b->Bildfenster && b->Filmlaeuft && !Ohneframes(b->Filmtyp)) pv::film::Filmschritt(b, jetzt);
}

bool Filmwirdabgespielt() {
    bool spielt = false;
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) {
        if (!b->Filmlaeuft) continue;
        if (b->Bildfilm) spielt = true;
        if (b->Filmlaeuft && !Ohneframes(b->Filmtyp)) spielt = true;
    }
    if (spielt) Filmidle();
    return spielt;
}
