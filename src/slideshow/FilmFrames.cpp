// Composing the frames of GIF-like animations: each frame is drawn over the
// picture of the frames before it, after the area of the previous frame was
// restored to the clear colour (disposal 2) or to the picture as it was
// before that frame was drawn (disposal 3) when that frame asked for it.
// Frame pixels are copied with their transparent index left out. Showing
// one frame (Bildnranspringen) copies it whole, as the reader made every
// frame a whole picture; deleting the current frame (Frameloeschen).
//
// Pixels are reached as raw rows: a frame's buffer may be smaller than its
// rectangle or the image (frames inserted from elsewhere), and every copy
// and fill is clipped to both buffers.

#include "slideshow/FilmFrames.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "formats/core/PixelRects.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"
#include "processing/ColourMode.h"
#include "foundation/FilmKinds.h"
#include "foundation/Utilities.h"
#include "platform/ui/MacWindows.h"
#include "tools/Navigator.h"
#include "tools/ToolHelpers.h"
#include "windows/ImageDrawing.h"

namespace {

constexpr SInt32 kFrameentsorgunghintergrund = 2;
constexpr SInt32 kFrameentsorgungvorher = 3;

UInt32 Maske(SInt32 tiefe) { return tiefe >= 32 ? 0xFFFFFFFFu : (UInt32(1) << tiefe) - 1; }

// The records a frame list handle holds.
SInt32 Plaetze(Handle frames) {
    return frames && *frames ? SInt32(GetHandleSize(frames) / Size(sizeof(Filmframeeintrag))) : 0;
}

struct Ziel {
    GWorldPtr gworld;
    SInt32 breite = 0, hoehe = 0, tiefe = 0, zeilenbytes = 0;
    UInt8* basis = nullptr;

    explicit Ziel(GWorldPtr gw) : gworld(gw) {
        PrvGetGWorldSize(gw, &breite, &hoehe);
        tiefe = PrvGetPixelDepth(gw);
        zeilenbytes = PrvGetRowBytes(gw);
        basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    }
};

// A 32-bit colour 0x00RRGGBB as the pixel copies and fills take it: the
// pixel's four bytes (alpha, red, green, blue) read as one native word.
UInt32 Speicherwert(UInt32 rgb) {
    const UInt8 bytes[4] = {0, UInt8(rgb >> 16), UInt8(rgb >> 8), UInt8(rgb)};
    UInt32 wert;
    std::memcpy(&wert, bytes, 4);
    return wert;
}

// The transparent value of frame f at the depth drawn: an index, or in
// direct colour the transparent colour's pixel.
UInt32 Transparentwert(const Filmframeeintrag& f, SInt32 tiefe) {
    return tiefe == 32 ? Speicherwert(UInt32(f.Frametransparenzindex) & 0xFFFFFFu)
                       : UInt32(f.Frametransparenzindex) & Maske(tiefe);
}

void Fuellen(const Ziel& z, const PrvLongRect& r, SInt32 wert) {
    PrvFillPixelRect(z.tiefe, r.left, r.top, PrvLongRectWidth(&r), PrvLongRectHeight(&r), z.breite, z.hoehe, z.basis,
                     z.zeilenbytes, UInt32(wert) & Maske(z.tiefe));
}

// Frame f's pixels at its rectangle, its transparent index left out when it
// has transparency; only what its buffer holds is read.
void Framezeichnen(const Ziel& z, const Filmframeeintrag& f) {
    if (!f.Framegworld) return;
    SInt32 fb = 0, fh = 0;
    PrvGetGWorldSize(f.Framegworld, &fb, &fh);
    const SInt32 breite = std::min(fb, std::max(PrvLongRectWidth(&f.Framerect), 0));
    const SInt32 hoehe = std::min(fh, std::max(PrvLongRectHeight(&f.Framerect), 0));
    if (breite <= 0 || hoehe <= 0) return;
    pv::bridges::GWorldLock sperre(f.Framegworld);
    if (PrvGetPixelDepth(f.Framegworld) == z.tiefe) {
        PrvCopyPixelsTransparent(z.tiefe, f.Framerect.left, f.Framerect.top, breite, hoehe,
                                 reinterpret_cast<const UInt8*>(PrvGetBaseAddr(f.Framegworld)),
                                 PrvGetRowBytes(f.Framegworld), z.breite, z.hoehe, z.basis, z.zeilenbytes,
                                 f.Frametransparenz, Transparentwert(f, z.tiefe));
    } else {
        // Another depth: the pixel copy converts the colours (without
        // transparency, which is an index of the frame's own depth).
        const PrvLongRect quelle{0, 0, breite, hoehe};
        const PrvLongRect ziel{f.Framerect.left, f.Framerect.top, f.Framerect.left + breite,
                               f.Framerect.top + hoehe};
        PrvCopyGWorldToGWorld(f.Framegworld, z.gworld, &quelle, &ziel, srcCopy, nullptr);
    }
}

// The value a frame's area is cleared to: the frame's transparent value when
// it has one, else the background. In direct colour (frames whose palettes
// did not fit into one) the background is the colour that frame 0's palette
// gives the background index.
UInt32 Loeschwert(const Bildrec* bild, const Filmframeeintrag* frames, const Filmframeeintrag& f, SInt32 tiefe) {
    if (f.Frametransparenz) return Transparentwert(f, tiefe);
    if (tiefe <= 8) return UInt32(bild->Hintergrundindex);
    const SInt32 index = bild->Hintergrundindex;
    if (!frames[0].Framepalette || index < 0 || index > 255) return 0;
    const RGBColor& c = frames[0].Framepalette[index];
    return Speicherwert((UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8));
}

bool Leer(const PrvLongRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Frame n's palette becomes the image's when frames bring their own.
void Framepalettesetzen(Bildrec* bild, const Filmframeeintrag* frames, SInt32 anzahl, SInt32 n) {
    const SInt32 tiefe = bild->Bildtiefe;
    if (tiefe < 1 || tiefe > 8 || !frames[n].Framepalette) return;
    bool eigene = false;
    for (SInt32 i = 0; i < anzahl && !eigene; ++i) eigene = frames[i].Frameeigenefarbtabelle;
    if (!eigene) return;
    const SInt32 eintraege = SInt32(1) << tiefe;
    std::copy(frames[n].Framepalette, frames[n].Framepalette + eintraege, bild->Bildpalette);
    Palettenachtabellen(bild, eintraege);
}

}  // namespace

namespace {

// The picture as it was before a frame that restores it afterwards
// (disposal 3): a copy of the whole canvas, made when such a frame is drawn.
class Vorherbild {
public:
    explicit Vorherbild(const Ziel& z) : z_(z), bytes_(Size(z.zeilenbytes) * std::max<SInt32>(z.hoehe, 0)) {}
    ~Vorherbild() {
        if (kopie_) DisposePtr(kopie_);
    }
    Vorherbild(const Vorherbild&) = delete;
    Vorherbild& operator=(const Vorherbild&) = delete;

    void Merken() {
        gueltig_ = false;
        if (!z_.basis || bytes_ <= 0) return;
        if (!kopie_) kopie_ = NewPtr(bytes_);
        if (!kopie_) return;  // out of memory: the frame then stays, as with disposal 1
        std::memcpy(kopie_, z_.basis, std::size_t(bytes_));
        gueltig_ = true;
    }
    void Zurueck() const {
        if (gueltig_) std::memcpy(z_.basis, kopie_, std::size_t(bytes_));
    }

private:
    const Ziel& z_;
    Size bytes_;
    Ptr kopie_ = nullptr;
    bool gueltig_ = false;
};

}  // namespace

void Gifbilderkomponieren(Bildrec* bild, SInt32 n, const std::function<bool(SInt32)>& nachframe) {
    if (!bild || !bild->Bildgworld) return;
    const SInt32 anzahl = std::min(bild->Filmframeanzahl, Plaetze(bild->Filmframes));
    if (n < 0 || n >= anzahl) return;
    const SInt8 zustand = HGetState(bild->Filmframes);
    HLock(bild->Filmframes);
    auto* frames = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
    if (!nachframe) Framepalettesetzen(bild, frames, anzahl, n);

    pv::bridges::GWorldLock sperre(bild->Bildgworld);
    const Ziel z(bild->Bildgworld);
    const PrvLongRect ganz{0, 0, z.breite, z.hoehe};
    const SInt32 aktuell = bild->Filmaktuellesframe;
    SInt32 start = aktuell >= 0 && aktuell < n && !nachframe ? aktuell + 1 : 0;
    // The picture before a frame of disposal 3 is kept only while one call
    // composes: continuing right behind such a frame composes from frame 0.
    if (start > 0 && frames[start - 1].Frameentsorgung == kFrameentsorgungvorher) start = 0;
    Vorherbild vorherbild(z);
    SInt32 gezeigt = n;
    for (SInt32 i = start; i <= n; ++i) {
        const Filmframeeintrag& f = frames[i];
        const SInt32 loeschfarbe = SInt32(Loeschwert(bild, frames, f, z.tiefe));
        if (i == 0) {
            // Starting again: the canvas is cleared first, so that nothing
            // of a later frame shows through frame 0's transparent pixels.
            Fuellen(z, ganz, loeschfarbe);
        } else {
            const Filmframeeintrag& vorher = frames[i == 1 ? 0 : i - 1];
            if (vorher.Frameentsorgung == kFrameentsorgunghintergrund) {
                PrvLongRect bereich = ganz;
                if (i > 1) bereich = Leer(vorher.Framewiederherstellbereich) ? vorher.Framerect
                                                                             : vorher.Framewiederherstellbereich;
                Fuellen(z, bereich, loeschfarbe);
            } else if (vorher.Frameentsorgung == kFrameentsorgungvorher) {
                vorherbild.Zurueck();
            }
        }
        if (f.Frameentsorgung == kFrameentsorgungvorher) vorherbild.Merken();
        if (nachframe) Framepalettesetzen(bild, frames, anzahl, i);
        Framezeichnen(z, f);
        if (nachframe && !nachframe(i)) {
            gezeigt = i;
            break;
        }
        // The callback may have replaced the frame's buffer.
        frames = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
    }
    HSetState(bild->Filmframes, zustand);
    bild->Filmaktuellesframe = SInt16(gezeigt);
}

void Gifbildrendern(Bildrec* bild, SInt32 n) { Gifbilderkomponieren(bild, n, {}); }

void Gifbildanspringen2(SInt32 n, Handle frames, GWorldPtr ziel) {
    if (!ziel || n < 1 || n >= Plaetze(frames)) return;
    const SInt8 zustand = HGetState(frames);
    HLock(frames);
    const auto* f = reinterpret_cast<const Filmframeeintrag*>(*frames);
    if (f[n].Framegworld) {
        pv::bridges::GWorldLock sperre(ziel);
        const Ziel z(ziel);
        if (f[n - 1].Frameentsorgung == kFrameentsorgunghintergrund)
            Fuellen(z, f[n - 1].Framerect, f[n].Frametransparenz ? f[n].Frametransparenzindex : 0);
        Framezeichnen(z, f[n]);
    }
    HSetState(frames, zustand);
}

void Bildnranspringen(Bildrec* bild, SInt32 index, bool redraw, SInt32 cursor, SInt32) {
    if (!bild) return;
    const SInt32 anzahl = bild->Filmframeanzahl;
    if (anzahl < 1) return;
    if (index < 0) index = anzahl - 1;
    if (index >= anzahl) index = 0;
    if (redraw) Mausformsetzen(SInt16(cursor));
    // Only frames kept in the frame list can be shown: no reader makes the
    // other animation kinds, and their current frame stays as it is.
    if (!Filmworkslikegif(bild) || !bild->Bildgworld) return;
    const SInt32 plaetze = std::min(anzahl, Plaetze(bild->Filmframes));
    if (index >= plaetze) return;
    // A change of the shown frame goes into its record before another is
    // shown (the effects mark it; a floating selection is stamped by them).
    if (bild->Framegeaendert && bild->Filmaktuellesframe >= 0 && bild->Filmaktuellesframe < plaetze) {
        const PrvLongRect rect = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes)[bild->Filmaktuellesframe]
                                     .Framerect;
        Gifframekopieren(bild, rect);
        bild->Framegeaendert = false;
    }
    {
        const SInt8 zustand = HGetState(bild->Filmframes);
        HLock(bild->Filmframes);
        const auto* frames = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
        Framepalettesetzen(bild, frames, plaetze, index);
        // The frame's pixels as they are (the reader made every frame a whole
        // picture); a frame smaller than the image covers only its part.
        Filmframeeintrag ganz = frames[index];
        ganz.Frametransparenz = false;
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        Framezeichnen(Ziel(bild->Bildgworld), ganz);
        HSetState(bild->Filmframes, zustand);
    }
    bild->Filmaktuellesframe = SInt16(index);
    if (!redraw) return;
    Fensterinhaltzeichnen(bild, false);
    Bildnummerausgeben(bild, true);
    Invaldetailuebersichtfenster(bild);
}

void Frameloeschen(Bildrec* bild) {
    if (!bild || !Filmworkslikegif(bild)) return;
    const SInt32 anzahl = std::min(bild->Filmframeanzahl, Plaetze(bild->Filmframes));
    const SInt32 n = bild->Filmaktuellesframe;
    // An animation keeps at least one picture: the only frame stays (the
    // menu offers deleting only from the second frame on).
    if (anzahl < 2 || n < 0 || n >= anzahl) return;
    auto* frames = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
    Filmframeeintrag& weg = frames[n];
    PrvDisposeGWorld(&weg.Framegworld);
    PrvDisposeCTab(&weg.Framefarbtabelle);
    if (weg.Framepalette) DisposePtr(reinterpret_cast<Ptr>(weg.Framepalette));
    std::memmove(&frames[n], &frames[n + 1], std::size_t(anzahl - 1 - n) * sizeof(Filmframeeintrag));
    frames[anzahl - 1] = Filmframeeintrag{};
    bild->Filmframeanzahl = anzahl - 1;
    bild->Framegeaendert = false;
    if (n == 0) {
        // The new first frame covers the whole image.
        Bildnranspringen(bild, 0, true, kMausformUhr, 0);
        PrvLongRect ganz;
        PrvSetLongRect(&ganz, 0, 0, bild->Bildbreite, bild->Bildhoehe);
        reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes)[0].Framerect = ganz;
        Gifframekopieren(bild, ganz);
    } else if (n >= bild->Filmframeanzahl) {
        bild->Filmaktuellesframe = SInt16(bild->Filmframeanzahl - 1);
    }
}
