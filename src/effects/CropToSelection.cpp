#include "effects/CropToSelection.h"

#include <algorithm>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/FilmKinds.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "slideshow/FilmFrames.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "windows/NewImage.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowFrame.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kUndotextabschneiden = 33;

// A new buffer of the rectangle `r` of `quelle` (its coordinates), at the
// source's depth with `tabelle`, the pixels copied as they are. Nil when it
// cannot be made (the status in `status`).
GWorldPtr Ausschnitt(GWorldPtr quelle, CTabHandle tabelle, const PrvLongRect& r, SInt32& status) {
    const SInt32 breite = r.right - r.left, hoehe = r.bottom - r.top;
    const int tiefe = PrvGetPixelDepth(quelle);
    GWorldPtr neu = nullptr;
    status = PrvNewGWorld(&neu, breite, hoehe, SInt16(tiefe), tiefe <= 8 ? tabelle : nullptr);
    if (status != noErr || !neu) {
        if (status == noErr) status = memFullErr;
        PrvDisposeGWorld(&neu);
        return nullptr;
    }
    pv::bridges::GWorldLock a(quelle), b(neu);
    const auto* q = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
    auto* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
    const std::size_t qrb = std::size_t(PrvGetRowBytes(quelle)), zrb = std::size_t(PrvGetRowBytes(neu));
    for (SInt32 y = 0; q && z && y < hoehe; ++y) {
        const UInt8* qz = q + qrb * std::size_t(r.top + y);
        UInt8* zz = z + zrb * std::size_t(y);
        if (tiefe >= 8) {
            const std::size_t bytes = std::size_t(tiefe / 8);
            std::copy(qz + bytes * std::size_t(r.left), qz + bytes * std::size_t(r.right), zz);
            continue;
        }
        const UInt32 maske = (1u << tiefe) - 1;
        for (SInt32 x = 0; x < breite; ++x) {
            const SInt64 qbit = SInt64(r.left + x) * tiefe, zbit = SInt64(x) * tiefe;
            const UInt32 v = UInt32(qz[qbit >> 3] >> (8 - tiefe - int(qbit & 7))) & maske;
            const int schieben = 8 - tiefe - int(zbit & 7);
            zz[zbit >> 3] = UInt8((zz[zbit >> 3] & ~(maske << schieben)) | (v << schieben));
        }
    }
    return neu;
}

bool Hatframes(const Bildrec* bild) {
    return Filmworkslikegif(bild) && bild->Filmframes && bild->Filmframeanzahl > 0;
}

// The window after the image changed its size.
void Fensteranpassen(Bildrec* bild) {
    Bildoffsetsueberpruefen(bild, false);
    if (bild->Bildfenster) {
        if (Doresizeafterscale(bild)) {
            Defaultfenstergroesseberechnen(bild);
            Fenstermax(bild, 0, 0, G_origingParameterPtr && G_origingParameterPtr->Displayrepositionafterresize != 0);
        } else {
            Redraw(bild, false, bild->Bildfenster);
        }
    }
    for (WindowRef w : {bild->Bildfenster, bild->Bildinfofenster, bild->Referenzfenster, bild->Detailfenster})
        if (w) Invalfenster(w);
}

// Every frame cut to the selection rectangle (the part of it in the image),
// then the image buffer itself. The frame list cannot be undone.
void Framesabschneiden(Bildrec* bild) {
    PrvLongRect auswahl;
    if (!pv::tools::Markierungimbild(bild, auswahl)) return;
    Aktbildundoaus(bild);
    Markierungloeschen(bild, false, false);
    Bildnranspringen(bild, 0, true, kMausformUhr, 0);
    const SInt32 anzahl = std::min<SInt32>(bild->Filmframeanzahl,
                                           SInt32(GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag))));
    for (SInt32 i = 0; i < anzahl; ++i) {
        // A copy of the entry: the list is a handle and may move while
        // buffers are made.
        const Filmframeeintrag frame = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes)[i];
        PrvLongRect schnitt;
        if (!frame.Framegworld || !PrvSectLongRect(&frame.Framerect, &auswahl, &schnitt)) continue;
        PrvLongRect imframe = schnitt;
        PrvOffsetLongRect(&imframe, -frame.Framerect.left, -frame.Framerect.top);
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(frame.Framegworld, &w, &h);
        PrvLongRect grenzen{0, 0, w, h};
        if (!PrvSectLongRect(&imframe, &grenzen, &imframe)) continue;
        SInt32 status = noErr;
        GWorldPtr neu = Ausschnitt(frame.Framegworld,
                                   frame.Framefarbtabelle ? frame.Framefarbtabelle : bild->Bildfarbtabelle, imframe, status);
        if (!neu) {
            // The frames done so far are cut, the others keep their pixels.
            Systemalrtausfuehren(SInt16(status), Str255(bild->Dateispec.name), 0);
            return;
        }
        auto& f = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes)[i];
        PrvDisposeGWorld(&f.Framegworld);
        f.Framegworld = neu;
        // The frame keeps its place relative to the selection's corner.
        const SInt32 links = imframe.left + frame.Framerect.left - auswahl.left;
        const SInt32 oben = imframe.top + frame.Framerect.top - auswahl.top;
        f.Framerect = PrvLongRect{links, oben, links + (imframe.right - imframe.left), oben + (imframe.bottom - imframe.top)};
    }
    SInt32 status = noErr;
    GWorldPtr neu = Ausschnitt(bild->Bildgworld, bild->Bildfarbtabelle, auswahl, status);
    if (!neu) {
        Systemalrtausfuehren(SInt16(status), Str255(bild->Dateispec.name), 0);
        return;
    }
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = neu;
    bild->Bildbreite = auswahl.right - auswahl.left;
    bild->Bildhoehe = auswahl.bottom - auswahl.top;
    Bildgeaendert(bild, true, true, false, false);
}

}  // namespace

void Abschneiden(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !bild->Markierungsregion) return;
    if (Hatframes(bild)) {
        Framesabschneiden(bild);
        Fensteranpassen(bild);
        return;
    }
    // Only the part of the selection that lies in the image is kept: a
    // selection moved partly off the image gives no white margins.
    PrvLongRect teil;
    if (!pv::tools::Markierungimbild(bild, teil)) return;
    Bildretten(bild, kUndotextabschneiden, kUndoinhaltpixel + kUndoinhaltpixelgeometrie, true);
    if (!bild->Markierungsgworld) {
        bool kopie = false;
        if (!Pvgetselectiondata(bild, bild->Markierungsgworld, bild->Markierungsmaske, kopie)) return;
    }
    if (!bild->Markierungsgworld) return;

    const PrvLongRect m = bild->Markierungsrect;
    PrvLongRect imauswahl = teil;
    PrvOffsetLongRect(&imauswahl, -m.left, -m.top);
    GWorldPtr pixel = bild->Markierungsgworld, alpha = bild->Markierungsmaske;
    SInt32 status = noErr;
    bool neupixel = false, neualpha = false;
    SInt32 sw = 0, sh = 0;
    PrvGetGWorldSize(pixel, &sw, &sh);
    if (imauswahl.left != 0 || imauswahl.top != 0 || imauswahl.right != sw || imauswahl.bottom != sh) {
        pixel = Ausschnitt(bild->Markierungsgworld, bild->Bildfarbtabelle, imauswahl, status);
        neupixel = pixel != nullptr;
        if (pixel && alpha) {
            alpha = Ausschnitt(bild->Markierungsmaske, bild->Alphafarbtabelle, imauswahl, status);
            neualpha = alpha != nullptr;
            if (!alpha) PrvDisposeGWorld(&pixel);
        }
    }
    // An alpha channel the selection does not carry (below 32 bits it is a
    // buffer of its own) is cut with the image, never dropped.
    if (pixel && !alpha && bild->Alphagworld) {
        alpha = Ausschnitt(bild->Alphagworld, bild->Alphafarbtabelle, teil, status);
        neualpha = alpha != nullptr;
        if (!alpha && neupixel) PrvDisposeGWorld(&pixel);
        if (!alpha) pixel = nullptr;
    }
    if (!pixel) {
        Systemalrtausfuehren(SInt16(status != noErr ? status : SInt32(memFullErr)), Str255(), 0);
        return;
    }
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = pixel;
    if (neupixel) PrvDisposeGWorld(&bild->Markierungsgworld);
    if (alpha != bild->Alphagworld) PrvDisposeGWorld(&bild->Alphagworld);
    bild->Alphagworld = alpha;
    if (neualpha || alpha != bild->Markierungsmaske) PrvDisposeGWorld(&bild->Markierungsmaske);
    bild->Markierungsgworld = nullptr;
    bild->Markierungsmaske = nullptr;
    bild->Bildbreite = teil.right - teil.left;
    bild->Bildhoehe = teil.bottom - teil.top;
    DisposeRgn(bild->Markierungsregion);
    bild->Markierungsregion = nullptr;
    bild->Markierungvorhanden = 0;
    Bildgeaendert(bild, true, true, false, false);
    Fensteranpassen(bild);
}
