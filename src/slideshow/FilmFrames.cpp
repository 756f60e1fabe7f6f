// The frames of multi-frame images. GIF-like animations keep a frame list
// (Bildrec::Filmframes): each frame is drawn over the picture of the frames
// before it, after the area of the previous frame was restored to the clear
// colour (disposal 2) or to the picture as it was before that frame was
// drawn (disposal 3) when that frame asked for it; frame pixels are copied
// with their transparent index left out. Showing one frame
// (Bildnranspringen) copies it whole, as the reader and the insertion make
// every frame a whole picture. FLI and FLC animations are decoded frame by
// frame from the file kept with the image, PICS frames drawn from the
// pictures of their file, DL frames copied from their screens. Also: making
// an image an animation, inserting and deleting frames, transparency
// removal and the frame number of the bottom bar.
//
// Pixels are reached as raw rows: a frame's buffer may be smaller than its
// rectangle or the image (frames made by older versions or by readers), and
// every copy and fill is clipped to both buffers.

#include "slideshow/FilmFrames.h"

#include <algorithm>
#include <cmath>
#include <string>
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
#include "bridges/PrvMovie.h"
#include "effects/ColourReplace.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/UpperCalls.h"
#include "formats/core/FormatOptionDialogs.h"
#include "formats/core/MovieFrames.h"
#include "formats/core/QuickTimeHelpers.h"
#include "formats/raster1/FliChunks.h"
#include "formats/raster1/FrameListBuild.h"
#include "formats/raster2/DlAnimation.h"
#include "foundation/ValueExchange.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "prefs/Parameterrec.h"
#include "tools/FilmPalette.h"
#include "windows/BottomBar.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt32 kPicserstesbild = 128;  // the picture resource of frame 0 of a PICS file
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

namespace {

// FLI and FLC: frames after the first are deltas on the one before, so a
// step forward decodes only the frames after the current one and a step
// back decodes again from frame 0 (onto a cleared buffer, as a player
// starting the file has it).
bool Flispringen(Bildrec* bild, SInt32 n) {
    Handle film = bild->Filmzusatzhandle;
    if (!film || !*film || !bild->Bildgworld) return false;
    const Size laenge = GetHandleSize(film);
    if (laenge <= 0 || laenge > 0x7FFFFFFF) return false;
    const SInt8 zustand = HGetState(film);
    HLock(film);
    const auto* daten = reinterpret_cast<const UInt8*>(*film);
    pv::fli::Flikopf kopf;
    bool ok = pv::fli::Kopflesen(daten, SInt32(laenge), kopf);
    if (ok) {
        SInt32 pos = kopf.erstesframe;
        SInt32 naechstes = 0;  // the first frame decoded
        const SInt32 aktuell = bild->Filmaktuellesframe;
        if (aktuell == n) {
            ok = false;  // shown already
        } else if (aktuell >= 0 && aktuell < n && aktuell < bild->Filmframeanzahl) {
            naechstes = aktuell + 1;
            for (SInt32 i = 0; i < naechstes && ok; ++i) ok = pv::fli::Frameueberspringen(daten, SInt32(laenge), pos);
        } else {
            pv::bridges::GWorldLock sperre(bild->Bildgworld);
            std::memset(PrvGetBaseAddr(bild->Bildgworld), 0, std::size_t(PrvGetGWorldByteCount(bild->Bildgworld)));
        }
        for (SInt32 i = naechstes; i <= n && ok; ++i) {
            pv::bridges::GWorldLock sperre(bild->Bildgworld);
            const SInt32 vorher = pos;
            pv::fli::Framedekodieren(daten, SInt32(laenge), pos, bild->Bildgworld, bild->Bildpalette,
                                     bild->Bildfarbtabelle);
            ok = pos > vorher;  // no further frame in the data
        }
    }
    HSetState(film, zustand);
    // A file that ends early shows what it holds; the frame counts as shown.
    return true;
}

// PICS: picture resource 128 + n of the file the document came from.
bool Picsspringen(Bildrec* bild, SInt32 n) {
    if (!bild->Bildgworld || bild->Picsdatei.name[0] == 0) return false;
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&bild->Picsdatei, fsRdPerm);
    if (fork == kResFileNotOpened) {
        UseResFile(vorher);
        return false;
    }
    UseResFile(fork);
    const SInt32 id = kPicserstesbild + n;
    Handle bildchen = id <= 32767 ? Get1Resource(FourCC("PICT"), ResID(id)) : nullptr;
    if (bildchen && GetHandleSize(bildchen) >= 10) {
        Rect rahmen{};
        Pvgetpictureframe(bildchen, rahmen);
        if (!EmptyRect(&rahmen)) {
            SInt32 b = 0, h = 0;
            PrvGetGWorldSize(bild->Bildgworld, &b, &h);
            const Rect ganz{0, 0, SInt16(std::min<SInt32>(h, 32767)), SInt16(std::min<SInt32>(b, 32767))};
            Rect schnitt{};
            const Rect ziel = SectRect(&rahmen, &ganz, &schnitt) ? rahmen : ganz;
            CGrafPtr altport = nullptr;
            GDHandle altgeraet = nullptr;
            GetGWorld(&altport, &altgeraet);
            pv::bridges::GWorldLock sperre(bild->Bildgworld);
            SetGWorld(bild->Bildgworld, nullptr);
            HLock(bildchen);
            DrawPicture(reinterpret_cast<PicHandle>(bildchen), &ziel);
            HUnlock(bildchen);
            SetGWorld(altport, altgeraet);
        }
    }
    if (bildchen) ReleaseResource(bildchen);
    CloseResFile(fork);
    UseResFile(vorher);
    return true;
}

// DL: the screen part frame n of the sequence names, when the image still
// has the animation's size and 8 bits.
void Dlspringen(Bildrec* bild, SInt32 n) {
    Dlanimation a;
    if (!bild->Bildgworld || !Dlanimationlesen(bild->Filmzusatzhandle, a)) return;
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(bild->Bildgworld, &b, &h);
    if (b != a.bildbreite || h != a.bildhoehe || PrvGetPixelDepth(bild->Bildgworld) != 8) return;
    pv::bridges::GWorldLock sperre(bild->Bildgworld);
    const SInt8 zustand = HGetState(bild->Filmzusatzhandle);
    HLock(bild->Filmzusatzhandle);
    Dlframekopieren(bild->Filmzusatzhandle, n, reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld)),
                    PrvGetRowBytes(bild->Bildgworld));
    HSetState(bild->Filmzusatzhandle, zustand);
}

// Frame n of a frame list into the image.
bool Listenframezeigen(Bildrec* bild, SInt32 index) {
    if (!bild->Bildgworld) return false;
    const SInt32 plaetze = std::min(bild->Filmframeanzahl, Plaetze(bild->Filmframes));
    if (index >= plaetze) return false;
    // A change of the shown frame goes into its record before another is
    // shown (the effects mark it; a floating selection is stamped by them).
    if (bild->Framegeaendert && bild->Filmaktuellesframe >= 0 && bild->Filmaktuellesframe < plaetze) {
        const PrvLongRect rect = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes)[bild->Filmaktuellesframe]
                                     .Framerect;
        Gifframekopieren(bild, rect);
        bild->Framegeaendert = false;
    }
    const SInt8 zustand = HGetState(bild->Filmframes);
    HLock(bild->Filmframes);
    const auto* frames = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
    Framepalettesetzen(bild, frames, plaetze, index);
    // The frame's pixels as they are (the reader and the insertion make every
    // frame a whole picture); a frame smaller than the image covers only its part.
    Filmframeeintrag ganz = frames[index];
    ganz.Frametransparenz = false;
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        Framezeichnen(Ziel(bild->Bildgworld), ganz);
    }
    HSetState(bild->Filmframes, zustand);
    return true;
}

}  // namespace

void Bildnranspringen(Bildrec* bild, SInt32 index, bool redraw, SInt32 cursor, SInt32) {
    if (!bild) return;
    const SInt32 anzahl = bild->Filmframeanzahl;
    if (anzahl < 1) return;
    if (index < 0) index = anzahl - 1;
    if (index >= anzahl) index = 0;
    if (redraw) Mausformsetzen(SInt16(cursor));
    bool gezeigt = false;
    if (Filmworkslikegif(bild)) gezeigt = Listenframezeigen(bild, index);
    else if (bild->Filmtyp == FourCC("FLI ")) gezeigt = Flispringen(bild, index);
    else if (bild->Filmtyp == FourCC("PICS")) gezeigt = Picsspringen(bild, index);
    else if (bild->Filmtyp == FourCC("DLdl")) {
        Dlspringen(bild, index);
        gezeigt = true;
    }
    if (!gezeigt) return;
    bild->Filmaktuellesframe = SInt16(index);
    if (!redraw) return;
    Fensterinhaltzeichnen(bild, false);
    Bildnummerausgeben(bild, true);
    if (bild->Bildfenster) {
        Rect inhalt{};
        GetWindowPortBounds(bild->Bildfenster, &inhalt);
        ValidWindowRect(bild->Bildfenster, &inhalt);
    }
    Filmframedatensetzen(bild);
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

// ---- Making an animation, inserting frames, transparency and the number

namespace {

constexpr SInt32 kNeueframeverzoegerung = 60;
constexpr SInt16 kFilmtexte = 31540;        // this module's texts
constexpr SInt16 kTextvolleliste = 1;       // "the table is full"
constexpr SInt16 kFilmknopfbildnummern[3] = {302, 303, 304};
constexpr UInt16 kFastweiss = 64000;

RGBColor* Palettenkopie(const RGBColor* palette) {
    auto* p = reinterpret_cast<RGBColor*>(NewPtrClear(sizeof(RGBColor) * 256));
    if (p) std::copy(palette, palette + 256, p);
    return p;
}

bool Eigenefarbtabellen(const Filmframeeintrag* frames, SInt32 anzahl) {
    for (SInt32 i = 0; i < anzahl; ++i)
        if (frames[i].Frameeigenefarbtabelle) return true;
    return false;
}

// The three frame buttons of the bottom bar (play, back, forward).
void Filmknoepfemachen(Bildrec* bild) {
    if (!bild->Bildfenster || bild->Filmknopf1) return;
    ControlRef* knoepfe[3] = {&bild->Filmknopf1, &bild->Filmknopf2, &bild->Filmknopf3};
    for (int i = 0; i < 3; ++i) {
        const Rect r{0, SInt16(i * 16), 16, SInt16(i * 16 + 16)};
        *knoepfe[i] = NewControl(bild->Bildfenster, &r, Str255(), true, 0, 0, 1, pushButProc,
                                 reinterpret_cast<SRefCon>(intptr_t(kFilmknopfbildnummern[i])));
        if (!*knoepfe[i]) continue;
        ControlButtonContentInfo inhalt;
        inhalt.contentType = kControlContentCIconRes;
        inhalt.u.resID = kFilmknopfbildnummern[i];
        SetControlData(*knoepfe[i], kControlEntireControl, kControlIconContentTag, sizeof inhalt, &inhalt);
    }
    Bildcontrolsverschieben(bild);
}

// Room for one more record in the image's table: false (after a message)
// when it holds the most frames an animation can have, or memory is short.
bool Platzfuereinframe(Bildrec* bild) {
    const SInt32 anzahl = bild->Filmframeanzahl;
    if (anzahl >= pv::frames::kFrameSlots) {
        Str255 text;
        PVGetIndString(text, kFilmtexte, kTextvolleliste);
        Mystandardalert(text, Str255(), Str255(), Str255(), Str255(), 1);
        return false;
    }
    if (Plaetze(bild->Filmframes) > anzahl) return true;
    const Size alt = GetHandleSize(bild->Filmframes);
    SetHandleSize(bild->Filmframes, Size(anzahl + 1) * Size(sizeof(Filmframeeintrag)));
    if (MemError() != noErr) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return false;
    }
    std::memset(*bild->Filmframes + alt, 0, std::size_t(GetHandleSize(bild->Filmframes) - alt));
    return true;
}

// A buffer of the image's size and depth holding the image with `pixel`
// drawn at `rect` over it: a frame that is a whole picture, as showing a
// frame expects. Nil when memory is short.
GWorldPtr Ganzesbild(Bildrec* bild, GWorldPtr pixel, const PrvLongRect& rect) {
    GWorldPtr ganz = Clonegworld(bild->Bildgworld, bild->Bildfarbtabelle);
    if (!ganz) return nullptr;
    Filmframeeintrag f{};
    f.Framerect = rect;
    f.Framegworld = pixel;
    pv::bridges::GWorldLock sperre(ganz);
    Framezeichnen(Ziel(ganz), f);
    return ganz;
}

// Inserts a record after the current frame from `pixel` (of the image's
// size, else made a whole picture; taken over in any case) and makes it
// the current frame. False when it could not be inserted (`pixel` is then
// disposed).
bool Framehinzufuegen(Bildrec* bild, GWorldPtr pixel, SInt32 tiefe, const RGBColor* palette) {
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(pixel, &b, &h);
    if (b != bild->Bildbreite || h != bild->Bildhoehe || PrvGetPixelDepth(pixel) != bild->Bildtiefe) {
        PrvLongRect rect;
        PrvSetLongRect(&rect, 0, 0, b, h);
        GWorldPtr ganz = Ganzesbild(bild, pixel, rect);
        PrvDisposeGWorld(&pixel);
        if (!ganz) {
            Systemalrtausfuehren(memFullErr, Str255(), 0);
            return false;
        }
        pixel = ganz;
        tiefe = bild->Bildtiefe;
    }
    if (!Platzfuereinframe(bild)) {
        PrvDisposeGWorld(&pixel);
        return false;
    }
    auto* frames = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
    const SInt32 anzahl = bild->Filmframeanzahl;
    const SInt32 n = std::clamp<SInt32>(bild->Filmaktuellesframe, 0, std::max(anzahl - 1, 0));
    const bool eigene = Eigenefarbtabellen(frames, anzahl);
    if (anzahl > 0)
        std::memmove(&frames[n + 1], &frames[n], std::size_t(anzahl - n) * sizeof(Filmframeeintrag));
    const SInt32 neu = anzahl > 0 ? n + 1 : 0;
    Filmframeeintrag& f = frames[neu];
    // The copy of the record before keeps its own-table flag, disposal and
    // restore area; the rest is the new frame's.
    PrvSetLongRect(&f.Framerect, 0, 0, bild->Bildbreite, bild->Bildhoehe);
    f.Frametiefe = tiefe;
    f.Framegworld = pixel;
    f.Framefarbtabelle = nullptr;
    f.Framepalette = nullptr;
    f.Frameerzeugt = true;
    f.Frameverzoegerung = anzahl > 0 ? frames[n].Frameverzoegerung : kNeueframeverzoegerung;
    f.Framebenutzereingabe = false;
    f.Frametransparenz = false;
    if (eigene && palette) f.Framepalette = Palettenkopie(palette);
    bild->Filmframeanzahl = anzahl + 1;
    bild->Filmaktuellesframe = SInt16(neu);
    return true;
}

}  // namespace

bool Bildingifanim(Bildrec* bild) {
    if (!bild || !bild->Bildgworld) return false;
    if (Filmworkslikegif(bild) && bild->Filmframes) return true;
    const bool mitfilm = bild->Bildfilm && bild->Bildfilm != kVerstecktesbildfilm;
    SInt32 nehmen = 1;
    Parameterrec& p = *G_origingParameterPtr;
    if (mitfilm) {
        if (p.Savequicktimekind == 0) p.Savequicktimekind = 2;
        if (!Quicktimeframeoptionen(Getmovieframes(bild->Bildfilm), false)) return false;
        SInt32 dauer = 0, skala = 0;
        Filmdauerholen(bild, dauer, skala);
        if (p.Savequicktimekind == 2) nehmen = Getmovieframes(bild->Bildfilm);
        else if (p.Savequicktimekind == 1 && skala > 0 && p.Savequicktimeinterval > 0)
            nehmen = SInt32(std::lround(double(dauer) * 1000.0 / skala / p.Savequicktimeinterval));
        nehmen = std::clamp<SInt32>(nehmen, 1, pv::frames::kFrameSlots - 1);
    }
    const OSType altertyp = bild->Filmtyp;
    if (!pv::frames::CreateFrameList(bild, FourCC("GIFf"), 0)) {
        bild->Filmtyp = altertyp;
        return false;
    }
    if (mitfilm) {
        TimeValue zeit = 0;
        for (SInt32 i = 0; i < nehmen; ++i) {
            Quicktimecopyframe(bild, zeit);
            if (!pv::frames::AddFirstFrame(bild, kNeueframeverzoegerung)) break;
            if (p.Savequicktimekind == 2) {
                const TimeValue weiter = Getnextframe(bild->Bildfilm, zeit);
                if (weiter <= zeit) break;
                zeit = weiter;
            } else {
                SInt32 dauer = 0, skala = 0;
                Filmdauerholen(bild, dauer, skala);
                zeit = TimeValue(std::lround(double(i + 1) * skala * p.Savequicktimeinterval / 1000.0));
            }
        }
        PrvDisposeMovieController(bild->Filmcontroller);
        PrvDisposeMovie(bild->Bildfilm);
        bild->Bildfilm = nullptr;
    } else {
        pv::frames::AddFirstFrame(bild, kNeueframeverzoegerung);
    }
    if (bild->Filmframeanzahl < 1) {
        DisposeHandle(bild->Filmframes);
        bild->Filmframes = nullptr;
        bild->Filmtyp = altertyp;
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return false;
    }
    bild->Filmaktuellesframe = 0;
    Filmknoepfemachen(bild);
    return true;
}

bool Frameeinfuegen(Bildrec* quelle, Bildrec* bild) {
    if (!bild || !bild->Bildgworld) return false;
    if (bild->Filmframeanzahl >= pv::frames::kFrameSlots) return Platzfuereinframe(bild);  // says why
    if (!quelle) {
        Bildrec* neu = nullptr;
        if (!pv::services::Clipboardholen(neu, false, 0, 0, 0, 0, bild) || !bild->Markierungsgworld) return false;
    }
    if (!Filmworkslikegif(bild) || !bild->Filmframes) {
        if (!Bildingifanim(bild)) return false;
    } else if (bild->Framegeaendert && !quelle) {
        const SInt32 n = bild->Filmaktuellesframe;
        if (n >= 0 && n < std::min(bild->Filmframeanzahl, Plaetze(bild->Filmframes)))
            Gifframekopieren(bild, reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes)[n].Framerect);
        bild->Framegeaendert = false;
    }
    GWorldPtr pixel = nullptr;
    SInt32 tiefe = bild->Bildtiefe;
    const RGBColor* palette = bild->Bildpalette;
    if (quelle) {
        if (!quelle->Bildgworld) return false;
        pixel = quelle->Bildgworld;
        quelle->Bildgworld = nullptr;
        tiefe = quelle->Bildtiefe;
        palette = quelle->Bildpalette;
    } else {
        // The pasted picture is the floating selection: placed where it
        // lies over the image, it becomes a whole picture.
        pixel = Ganzesbild(bild, bild->Markierungsgworld, bild->Markierungsrect);
        pv::services::Markierungloeschen(bild, false, false);
        if (!pixel) {
            Systemalrtausfuehren(memFullErr, Str255(), 0);
            return false;
        }
        Bildgeaendert(bild, true, false, false, false);
    }
    return Framehinzufuegen(bild, pixel, tiefe, palette);
}

bool Gworldeinfuegen(GWorldPtr pixel, Bildrec* bild) {
    if (!bild || !pixel || !bild->Bildgworld) return false;
    if (bild->Filmframeanzahl >= pv::frames::kFrameSlots) {
        Platzfuereinframe(bild);  // says why
        PrvDisposeGWorld(&pixel);
        return false;
    }
    if ((!Filmworkslikegif(bild) || !bild->Filmframes) && !Bildingifanim(bild)) {
        PrvDisposeGWorld(&pixel);
        return false;
    }
    return Framehinzufuegen(bild, pixel, bild->Bildtiefe, nullptr);
}

void Filmtransparenzentfernen(Bildrec* bild) {
    if (!bild || !bild->Filmframes) return;
    const SInt32 anzahl = std::min(bild->Filmframeanzahl, Plaetze(bild->Filmframes));
    auto* frames = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
    for (SInt32 i = 0; i < anzahl; ++i) {
        Filmframeeintrag& f = frames[i];
        if (!f.Frametransparenz) continue;
        f.Frametransparenz = false;
        const RGBColor* palette = f.Framepalette ? f.Framepalette : bild->Bildpalette;
        SInt32 weiss = -1;
        for (SInt32 j = 0; j < 256 && weiss < 0; ++j)
            if (palette[j].red >= kFastweiss && palette[j].green >= kFastweiss && palette[j].blue >= kFastweiss) weiss = j;
        if (weiss >= 0 && f.Framegworld && PrvGetPixelDepth(f.Framegworld) <= 8)
            Doersetzenindexed(f.Framegworld, SInt16(f.Frametransparenzindex), SInt16(weiss));
    }
}

bool Isonecolortablecustom(const Bildrec* bild) {
    if (!bild || bild->Bildtiefe > 8 || !bild->Filmframes) return false;
    const SInt32 anzahl = std::min(bild->Filmframeanzahl, Plaetze(bild->Filmframes));
    return Eigenefarbtabellen(reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes), anzahl);
}

void Bildnummerausgeben(Bildrec* bild, bool aktiv) {
    if (!bild || !bild->Bildfenster || bild->Filmframeanzahl < 1) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(bild->Bildfenster);
    Str255 text(std::to_string(bild->Filmaktuellesframe + 1) + "/" + std::to_string(bild->Filmframeanzahl));
    Genevasetzen();
    TextSize(9);
    const RGBColor schwarz{0, 0, 0}, grau{0x7777, 0x7777, 0x7777}, grau153{0x9999, 0x9999, 0x9999};
    Rect fenster{};
    GetWindowPortBounds(bild->Bildfenster, &fenster);
    Rect box{};
    SInt32 grundlinie = 0;
    if (bild->Fussleistevorhanden && !EmptyRect(&bild->Bildnummerfeldrect)) {
        box = bild->Bildnummerfeldrect;
        Grauenleerenkastenausgeben(box);
        grundlinie = box.bottom - 7;
    } else {
        box = Rect{SInt16(fenster.bottom - 14), SInt16(fenster.left + 45), fenster.bottom, SInt16(fenster.left + 111)};
        EraseRect(&box);
        RGBForeColor(&grau);
        MoveTo(box.right, box.top);
        LineTo(box.right, box.bottom);
        grundlinie = box.bottom - 3;
    }
    const SInt32 breite = box.right - box.left;
    TextFace(normal);
    SInt32 tw = StringWidth(text);
    if (tw > breite - 2) {
        TextFace(condense);
        tw = StringWidth(text);
    }
    RGBForeColor(aktiv ? &schwarz : &grau153);
    MoveTo(SInt16(box.left + (breite - tw) / 2), SInt16(grundlinie));
    DrawString(text);
    TextFace(normal);
    Systemfontsetzen();
    TextSize(12);
    ForeColor(blackColor);
    SetPort(alt);
}
