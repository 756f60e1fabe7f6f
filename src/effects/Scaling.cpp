#include "effects/Scaling.h"

#include <algorithm>
#include <utility>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/FilmKinds.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/graphics/CoreGraphics.h"
#include "platform/memory/MacMemory.h"
#include "processing/PixelBands.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "bridges/Resampling.h"
#include "records/FilmFrameRecords.h"
#include "windows/FilmFrameCommands.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowFrame.h"
#include "windows/WindowTitles.h"
#include "effects/Undo.h"

namespace {

constexpr OSType kKeinFilm = 0x20202020;  // four blanks: no animation
// Undo level of a scaling: the pixels, then size and zoom on restore; the
// fixed-size command also keeps the alpha channel and palette with them.
constexpr SInt16 kUndoinhaltskalieren = 4;
constexpr SInt16 kUndoinhaltfestegroesse = 6;
constexpr SInt16 kToolboxmax = 32767;

const Parameterrec& Einstellungen() {
    static const Parameterrec leer{};
    return G_origingParameterPtr ? *G_origingParameterPtr : leer;
}

// Set by the scaling of an animation that saved its undo level before its
// frames were scaled; the scaling of its picture then saves none.
thread_local bool t_scalingLevelSaved = false;

bool Hatfilm(const Bildrec* bild) { return bild->Filmtyp != kKeinFilm && bild->Filmtyp != 0; }

// A side computed as a real, rounded to the nearest pixel (halves away from
// zero) and kept to a range that an integer holds; anything not a number
// becomes 0.
SInt32 ScalingSeite(double v) {
    if (!(v == v)) return 0;
    v = std::round(v);
    if (v < -1.0) return -1;
    if (v > double(kSkalierenmaxseite) + 1.0) return kSkalierenmaxseite + 1;
    return SInt32(v);
}

Rect Grenzen(GWorldPtr gw) {
    Rect r{};
    PrvGetGWorldBounds(gw, &r);
    return r;
}

void Buffererstellungmelden(SInt32 status, SInt32 alertkontext) {
    Systemalrtausfuehren(SInt16(status), Str255(), alertkontext);
}

std::atomic<bool> g_naechsterpixeleigen{true};

// The nearest-pixel copy of a 32-bit buffer into the new buffer: each target
// pixel is the source pixel the drawing service's draw samples (the same
// geometry, platform/graphics/CoreGraphics.h), with byte 0 cleared as the
// white that draw paints on leaves it; but straight from buffer to buffer,
// without the draw's two converted copies of the source and one of the
// target. False when that copy cannot be made (a side beyond the draw's
// reach); the caller then draws.
bool Naechsterpixelkopieren(GWorldPtr alt, GWorldPtr neu, bool dither) {
    SInt32 qb = 0, qh = 0, zb = 0, zh = 0;
    PrvGetGWorldSize(alt, &qb, &qh);
    PrvGetGWorldSize(neu, &zb, &zh);
    const auto* quelle = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(alt));
    auto* ziel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
    if (!quelle || !ziel) return false;
    const std::size_t zrb = std::size_t(PrvGetRowBytes(neu));
    if (!pv::graphics::NearestPixelsScaled(quelle, std::size_t(PrvGetRowBytes(alt)), qb, qh, ziel, zrb, zb, zh,
                                           dither))
        return false;
    pv::processing::detail::Zeilenbaender(
        zh, zb,
        [&](SInt32 y0, SInt32 y1) {
            for (SInt32 y = y0; y < y1; ++y) {
                UInt8* z = ziel + std::size_t(y) * zrb;
                for (SInt32 x = 0; x < zb; ++x) z[std::size_t(x) * 4] = 0;
            }
        },
        nullptr);
    return true;
}

// A new buffer of width x height at the depth with the old content scaled
// into it; the old buffer stays. Reports a buffer that cannot be made.
SInt16 Skaliertekopie(GWorldPtr alt, CTabHandle tabelle, SInt32 breite, SInt32 hoehe, SInt32 tiefe,
                      SInt32 alertkontext, SInt32 interpolation, SInt32 gammaaware, GWorldPtr& neu) {
    neu = nullptr;
    if (!alt) return paramErr;
    // These copies read the whole picture: rows still to come from the
    // decoder are decoded first.
    pv::bridges::CompletePendingRows(alt);
    SInt32 status = PrvNewGWorld(&neu, breite, hoehe, SInt16(tiefe), tabelle);
    if (status != noErr || !neu) {
        if (status == noErr) status = memFullErr;
        neu = nullptr;
        Buffererstellungmelden(status, alertkontext);
        return SInt16(status);
    }
    const bool dither = Einstellungen().Editscalewithdither != 0;
    // A 32-bit copy without smoothing: the drawing service's pixels, straight
    // from buffer to buffer.
    if (tiefe == 32 && PrvGetPixelDepth(alt) == 32 && interpolation == 1 && gammaaware == 0 &&
        g_naechsterpixeleigen.load(std::memory_order_relaxed)) {
        pv::bridges::GWorldLock sperrealt(alt);
        pv::bridges::GWorldLock sperreneu(neu);
        if (Naechsterpixelkopieren(alt, neu, dither)) return noErr;
    }
    bool gezeichnet = true;
    {
        pv::bridges::GWorldLock sperrealt(alt);
        pv::bridges::GWorldLock sperreneu(neu);
        PrvEraseWhiteGWorld(neu);
        const Rect ziel = Grenzen(neu);
        if (tiefe < 32 || PrvGetPixelDepth(alt) != 32) {
            // Nearest-pixel copy; colours are mapped to the new colour table.
            Prvcopybitsgworldtogworld(alt, neu, Grenzen(alt), ziel, SInt16(dither ? ditherCopy : srcCopy), nullptr);
        } else if (CGContextRef kontext = PrvCreateGWorldContext(neu, false, nullptr, false)) {
            PrvCGDrawGWorld(alt, kontext, neu, ziel, hoehe, gammaaware != 0, interpolation, dither);
            PrvReleaseContext(&kontext);
        } else {
            gezeichnet = false;
        }
    }
    if (!gezeichnet) {
        PrvDisposeGWorld(&neu);
        Buffererstellungmelden(memFullErr, alertkontext);
        return memFullErr;
    }
    return noErr;
}

// A new 32-bit buffer made by the filtered resampler; the old buffer stays.
SInt16 Weichekopie(GWorldPtr alt, CTabHandle tabelle, SInt32 breite, SInt32 hoehe, SInt32 kern, SInt32 fortschritt,
                   SInt32 alertkontext, Prozentdialogrec* prozent, GWorldPtr& neu) {
    neu = nullptr;
    if (!alt || PrvGetPixelDepth(alt) != 32) return paramErr;
    Mausformsetzen(kMausformUhr);
    SInt32 quellbreite = 0, quellhoehe = 0;
    PrvGetGWorldSize(alt, &quellbreite, &quellhoehe);

    SInt32 status = PrvNewGWorld(&neu, breite, hoehe, 32, tabelle);
    if (status != noErr || !neu) {
        if (status == noErr) status = memFullErr;
        neu = nullptr;
        Buffererstellungmelden(status, alertkontext);
        return SInt16(status);
    }
    // The two passes meet in a ring of rows of the resampler's own.
    SInt32 ergebnis = noErr;
    {
        pv::bridges::GWorldLock sperrealt(alt);
        pv::bridges::GWorldLock sperreneu(neu);
        if (fortschritt != 0) Prozentbalkenzeichnen(prozent, false);
        pv::processing::Resampleauftrag auftrag;
        auftrag.quelle = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(alt));
        auftrag.quellrowbytes = std::size_t(PrvGetRowBytes(alt));
        auftrag.quellbreite = quellbreite;
        auftrag.quellhoehe = quellhoehe;
        auftrag.ziel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
        auftrag.zielrowbytes = std::size_t(PrvGetRowBytes(neu));
        auftrag.zielbreite = breite;
        auftrag.zielhoehe = hoehe;
        auftrag.kern = kern;
        // Rows still to come from the decoder are taken as the bands reach
        // them.
        auftrag.zeilen = pv::bridges::PendingRowsOf(alt);
        ergebnis = kern < kResampleHermite || kern > kResampleMitchell ? -1 : pv::processing::Resample(auftrag);
    }
    if (ergebnis != noErr) {
        Buffererstellungmelden(ergebnis, alertkontext);
        PrvDisposeGWorld(&neu);
        return SInt16(ergebnis);
    }
    return noErr;
}

void Ersetzen(GWorldPtr& variable, GWorldPtr neu) {
    PrvDisposeGWorld(&variable);
    variable = neu;
}

// Fits w x h into W x H the way AinBZentrierenMitScale does (shrinking only,
// centred), for sizes beyond the toolbox's rectangles too.
PrvLongRect Eingepasst(SInt32 w, SInt32 h, SInt32 W, SInt32 H) {
    if (w <= kToolboxmax && h <= kToolboxmax && W <= kToolboxmax && H <= kToolboxmax) {
        Rect a{0, 0, SInt16(h), SInt16(w)};
        AinBZentrierenMitScale(a, Rect{0, 0, SInt16(H), SInt16(W)});
        return PrvLongRect{a.left, a.top, a.right, a.bottom};
    }
    double bw = w, bh = h;
    if (W < bw && bw > 0) {
        const double f = double(W) / bw;
        bw = std::round(bw * f);
        bh = std::round(bh * f);
    }
    if (H < bh && bh > 0) {
        const double g = double(H) / bh;
        bw = std::round(bw * g);
        bh = std::round(bh * g);
    }
    const SInt32 links = SInt32((W - SInt64(bw)) / 2);
    const SInt32 oben = SInt32((H - SInt64(bh)) / 2);
    return PrvLongRect{links, oben, links + SInt32(bw), oben + SInt32(bh)};
}

// Copies all of `quelle` scaled into `ziel` at the rectangle (pixel
// coordinates of `ziel`, which may reach outside it). A rectangle beyond the
// toolbox's coordinates is cut to the buffer first, with the source cut in
// proportion.
void Skaliertkopieren(GWorldPtr quelle, GWorldPtr ziel, PrvLongRect r, SInt16 modus) {
    SInt32 qb = 0, qh = 0, zb = 0, zh = 0;
    PrvGetGWorldSize(quelle, &qb, &qh);
    PrvGetGWorldSize(ziel, &zb, &zh);
    PrvLongRect q{0, 0, qb, qh};
    const SInt32 rb = r.right - r.left, rh = r.bottom - r.top;
    if (rb <= 0 || rh <= 0) return;
    const Rect ursprung = Grenzen(ziel);
    const auto imbereich = [](SInt64 v) { return v >= -32768 && v <= kToolboxmax; };
    const bool passt = imbereich(SInt64(r.left) + ursprung.left) && imbereich(SInt64(r.right) + ursprung.left) &&
                       imbereich(SInt64(r.top) + ursprung.top) && imbereich(SInt64(r.bottom) + ursprung.top);
    if (!passt) {
        PrvLongRect schnitt;
        const PrvLongRect ganz{0, 0, zb, zh};
        if (!PrvSectLongRect(&r, &ganz, &schnitt)) return;
        const double fx = double(qb) / rb, fy = double(qh) / rh;
        q = PrvLongRect{SInt32(std::floor((schnitt.left - r.left) * fx)), SInt32(std::floor((schnitt.top - r.top) * fy)),
                        SInt32(std::ceil((schnitt.right - r.left) * fx)), SInt32(std::ceil((schnitt.bottom - r.top) * fy))};
        q.left = std::clamp(q.left, 0, qb - 1);
        q.top = std::clamp(q.top, 0, qh - 1);
        q.right = std::clamp(q.right, q.left + 1, qb);
        q.bottom = std::clamp(q.bottom, q.top + 1, qh);
        r = schnitt;
    }
    PrvCopyGWorldToGWorld(quelle, ziel, &q, &r, modus, nullptr);
}

// Paints the whole buffer in the colour.
void Flaechefuellen(GWorldPtr gw, const RGBColor& farbe) {
    pv::bridges::GWorldLock sperre(gw);
    GWorldRetten();
    PrvSetGWorld(gw);
    RGBForeColor(&farbe);
    const Rect r = Grenzen(gw);
    PaintRect(&r);
    GWorldRestaurieren();
}

// An image rectangle small enough for the toolbox, proportions kept.
Rect Bildrechteck(SInt32 breite, SInt32 hoehe) {
    const SInt32 teiler = std::max<SInt32>(1, (std::max(breite, hoehe) + kToolboxmax - 1) / kToolboxmax);
    return Rect{0, 0, SInt16(std::max<SInt32>(1, hoehe / teiler)), SInt16(std::max<SInt32>(1, breite / teiler))};
}

}  // namespace

bool Breitehoehewertetesten(SInt32 width, SInt32 height, SInt32 alertContext) {
    if (width >= 1 && width <= kSkalierenmaxseite && height >= 1 && height <= kSkalierenmaxseite) return true;
    ALRTOK(kSkalierengroessemeldung, Str255(), Str255(), alertContext);
    return false;
}

SInt16 Gworldskalieren(GWorldPtr& gworld, CTabHandle colourTable, SInt32 width, SInt32 height, SInt32 depth,
                       SInt32 alertContext, SInt32 interpolation, SInt32 gammaAware) {
    GWorldPtr neu = nullptr;
    const SInt16 status =
        Skaliertekopie(gworld, colourTable, width, height, depth, alertContext, interpolation, gammaAware, neu);
    if (status != noErr) return status;
    Ersetzen(gworld, neu);
    return noErr;
}

SInt16 Gworldskalierensoft(GWorldPtr& gworld, CTabHandle colourTable, SInt32 width, SInt32 height, SInt32 kernel,
                           SInt32 showProgress, SInt32 alertContext, Prozentdialogrec* progress) {
    GWorldPtr neu = nullptr;
    const SInt16 status =
        Weichekopie(gworld, colourTable, width, height, kernel, showProgress, alertContext, progress, neu);
    if (status != noErr) return status;
    Ersetzen(gworld, neu);
    return noErr;
}

SInt16 Doskalieren(Bildrec* bild, double factorX, double factorY, SInt32 width, SInt32 height, bool bySize,
                   bool interactive, SInt32 alertContext, Prozentdialogrec* progress, SInt32 method,
                   SInt32 gammaAware) {
    if (!bild || !bild->Bildgworld) return paramErr;
    Markierungloeschen(bild, true, true);
    // An animation's scaling saved its level before its frames were scaled.
    const bool gerettet = std::exchange(t_scalingLevelSaved, false);
    if (interactive && !gerettet) Bildretten(bild, kUndotextskalieren, kUndoinhaltskalieren, true);
    if (Hatfilm(bild) && !Filmworkslikegif(bild)) return noErr;

    SInt32 breite = width, hoehe = height;
    if (!bySize) {
        breite = ScalingSeite(bild->Bildbreite * factorX);
        hoehe = ScalingSeite(bild->Bildhoehe * factorY);
    }
    if (!Breitehoehewertetesten(breite, hoehe, alertContext)) return noErr;

    // New pixels and a new alpha channel are made first; only when both
    // exist do they replace the old ones, so a failure leaves the image whole.
    GWorldPtr pixel = nullptr;
    SInt16 status;
    if (bild->Bildtiefe > 31 && method > 3 && breite >= kSkalierenfiltermin && hoehe >= kSkalierenfiltermin)
        status = Weichekopie(bild->Bildgworld, bild->Bildfarbtabelle, breite, hoehe, method - 2, 1, alertContext,
                             progress, pixel);
    else
        status = Skaliertekopie(bild->Bildgworld, bild->Bildfarbtabelle, breite, hoehe, bild->Bildtiefe,
                                alertContext, method, gammaAware, pixel);
    if (status != noErr) return status;
    GWorldPtr alpha = nullptr;
    if (bild->Alphagworld) {
        status = Skaliertekopie(bild->Alphagworld, bild->Alphafarbtabelle, breite, hoehe,
                                PrvGetPixelDepth(bild->Alphagworld), alertContext, 1, gammaAware, alpha);
        if (status != noErr) {
            PrvDisposeGWorld(&pixel);
            return status;
        }
        Ersetzen(bild->Alphagworld, alpha);
    }
    Ersetzen(bild->Bildgworld, pixel);
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Zoomfaktorx = 1.0;
    bild->Zoomfaktory = 1.0;
    bild->Srcoffsetx = 0;
    bild->Srcoffsety = 0;

    if (interactive) {
        if (Doresizeafterscale(bild)) {
            Bildaufmaximalegroesse(bild, true);
        } else {
            Bildoffsetsueberpruefen(bild, false);
            Invalfenster(bild->Bildfenster);
        }
    }
    return noErr;
}

SInt16 Doskalemovie(Bildrec* bild, double factorX, double factorY, SInt32 width, SInt32 height, bool bySize,
                    bool interactive, SInt32 framesFlag, SInt32 alertContext, Prozentdialogrec* progress) {
    if (!bild || !Filmworkslikegif(bild)) return noErr;
    const SInt32 gemerkt = bild->Filmaktuellesframe;
    Bildnranspringen(bild, 0, interactive, kMausformUhr, 0);

    const Parameterrec& p = Einstellungen();
    // The undo level keeps the frames as they are now (a geometry level
    // holds them), so it is saved before they change.
    if (interactive && framesFlag == 1 && bild->Filmframes && bild->Bildgworld) {
        Markierungloeschen(bild, true, true);
        Bildretten(bild, kUndotextskalieren, kUndoinhaltskalieren, true);
        t_scalingLevelSaved = true;
    }
    if (framesFlag == 1 && bild->Filmframes) {
        const Size platz = GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag));
        const Size anzahl = std::clamp<Size>(bild->Filmframeanzahl, 0, platz);
        const SInt8 zustand = HGetState(bild->Filmframes);
        HLock(bild->Filmframes);
        auto* frames = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
        for (Size i = 0; i < anzahl; ++i) {
            Filmframeeintrag& f = frames[i];
            if (!f.Framegworld) continue;
            SInt32 breite = width, hoehe = height;
            if (!bySize) {
                breite = ScalingSeite(PrvLongRectWidth(&f.Framerect) * factorX);
                hoehe = ScalingSeite(PrvLongRectHeight(&f.Framerect) * factorY);
            }
            breite = std::max<SInt32>(breite, 1);
            hoehe = std::max<SInt32>(hoehe, 1);
            CTabHandle tabelle = f.Framefarbtabelle ? f.Framefarbtabelle : bild->Bildfarbtabelle;
            if (Gworldskalieren(f.Framegworld, tabelle, breite, hoehe, bild->Bildtiefe, alertContext, 2,
                                p.Editscaleusegammaaware) != noErr)
                continue;
            f.Frametiefe = PrvGetPixelDepth(f.Framegworld);
            f.Framerect.left = SInt32(std::round(f.Framerect.left * factorX));
            f.Framerect.top = SInt32(std::round(f.Framerect.top * factorY));
            f.Framerect.right = f.Framerect.left + breite;
            f.Framerect.bottom = f.Framerect.top + hoehe;
        }
        HSetState(bild->Filmframes, zustand);
    }

    const SInt16 status = Doskalieren(bild, factorX, factorY, width, height, bySize, interactive, alertContext, progress,
                                      p.Editscalingalgorithm, p.Editscaleusegammaaware);
    Bildnranspringen(bild, gemerkt, interactive, kMausformUhr, 0);
    if (interactive) {
        Bildgeaendert(bild, true, true, false, true);
        Invalfenster(bild->Bildfenster);
    }
    return status;
}

void Markierungskalieren(Bildrec* bild, SInt32 width, SInt32 height) {
    if (!bild || !bild->Markierungsgworld || width < 1 || height < 1) return;
    Mausformsetzen(kMausformUhr);
    GWorldPtr neu = nullptr;
    SInt32 status = PrvNewGWorld(&neu, width, height, SInt16(bild->Bildtiefe), bild->Bildfarbtabelle);
    if (status != noErr || !neu) {
        Buffererstellungmelden(status != noErr ? status : memFullErr, 0);
        return;
    }
    GWorldPtr maske = nullptr;
    if (bild->Markierungsmaske &&
        (PrvNewGWorld(&maske, width, height, 8, bild->Alphafarbtabelle) != noErr || !maske))
        maske = nullptr;  // without room for it the mask is dropped

    PrvEraseWhiteGWorld(neu);
    {
        pv::bridges::GWorldLock a(bild->Markierungsgworld), b(neu);
        Prvcopybitsgworldtogworld(bild->Markierungsgworld, neu, Grenzen(bild->Markierungsgworld), Grenzen(neu),
                                  ditherCopy, nullptr);
    }
    if (maske) {
        PrvEraseWhiteGWorld(maske);
        pv::bridges::GWorldLock a(bild->Markierungsmaske), b(maske);
        Prvcopybitsgworldtogworld(bild->Markierungsmaske, maske, Grenzen(bild->Markierungsmaske), Grenzen(maske),
                                  ditherCopy, nullptr);
    }
    // The selection's buffers are replaced; its outline stays.
    PrvDisposeGWorld(&bild->Markierungsgworld);
    PrvDisposeGWorld(&bild->Markierungsmaske);
    bild->Markierungsgworld = neu;
    bild->Markierungsmaske = maske;
}

SInt16 Scaleimagetosize(Bildrec* bild, SInt32 width, SInt32 height, bool fit, bool redraw) {
    if (!bild || !bild->Bildgworld || bild->Bildbreite < 1 || bild->Bildhoehe < 1) return paramErr;
    if (bild->Bildbreite == width && bild->Bildhoehe == height) return noErr;
    GWorldPtr neu = nullptr;
    SInt32 status = PrvNewGWorld(&neu, width, height, SInt16(bild->Bildtiefe), bild->Bildfarbtabelle);
    if (status != noErr || !neu) return SInt16(status != noErr ? status : memFullErr);
    GWorldPtr alpha = nullptr;
    if (bild->Alphagworld) {
        status = PrvNewGWorld(&alpha, width, height, PrvGetPixelDepth(bild->Alphagworld), bild->Alphafarbtabelle);
        if (status != noErr || !alpha) {
            PrvDisposeGWorld(&neu);
            return SInt16(status != noErr ? status : memFullErr);
        }
    }
    Bildretten(bild, kUndotextskalieren, kUndoinhaltfestegroesse, true);

    const SInt32 sb = bild->Bildbreite, sh = bild->Bildhoehe;
    PrvLongRect ziel;
    if (fit) {
        Flaechefuellen(neu, bild->Hintergrundfarbe);
        ziel = Eingepasst(sb, sh, width, height);
    } else {
        // Cover the box: the side that falls short is brought to the box and
        // the other one cropped equally on both sides.
        const double r = double(sh) / double(sb);
        double w = width;
        double h = std::round(width * r);
        if (h < height) {
            w = std::round(height / r);
            h = height;
        }
        const SInt64 wl = SInt64(w), hl = SInt64(h);
        const SInt32 links = SInt32((width - wl) / 2), oben = SInt32((height - hl) / 2);
        ziel = PrvLongRect{links, oben, SInt32(std::min<SInt64>(links + wl, std::numeric_limits<SInt32>::max())),
                           SInt32(std::min<SInt64>(oben + hl, std::numeric_limits<SInt32>::max()))};
    }
    {
        pv::bridges::GWorldLock a(bild->Bildgworld), b(neu);
        Skaliertkopieren(bild->Bildgworld, neu, ziel, Srccopyanddithermode(bild->Bildgworld));
    }
    if (alpha) {
        // Around a fitted image the channel is opaque (black).
        Prvpaintblackgworld(alpha);
        {
            pv::bridges::GWorldLock a(bild->Alphagworld), b(alpha);
            Skaliertkopieren(bild->Alphagworld, alpha, ziel, srcCopy);
        }
        Ersetzen(bild->Alphagworld, alpha);
    }
    Ersetzen(bild->Bildgworld, neu);
    bild->Bildbreite = width;
    bild->Bildhoehe = height;
    if (redraw) {
        Neuegroesseauswerten(bild, 0, 0);
        Bildgeaendert(bild, true, true, false, true);
    }
    return noErr;
}

void Scaletodesktop(Bildrec* bild) {
    if (!bild || !bild->Bildgworld) return;
    Rect schirm{};
    Screenbitsholen(schirm);
    Rect r = Bildrechteck(bild->Bildbreite, bild->Bildhoehe);
    AinBZentrierenMitScale(r, schirm);
    Ainbvergroessern(r, schirm);
    const SInt32 breite = Rbreite(r), hoehe = Rhoehe(r);
    if (breite == bild->Bildbreite && hoehe == bild->Bildhoehe) return;

    const Parameterrec& p = Einstellungen();
    Prozentdialogrec* prozent = Infodialogzeichnen(0, Str255(), Str255(bild->Dateispec.name), kProzentmodusstill);
    if (Filmworkslikegif(bild))
        Doskalemovie(bild, 1.0, 1.0, breite, hoehe, true, true, p.Editscalemovie, 0, prozent);
    else
        Doskalieren(bild, 1.0, 1.0, breite, hoehe, true, true, 0, prozent, p.Editscalingalgorithm,
                    p.Editscaleusegammaaware);
    Infodialogloeschen(prozent);
    Bildgeaendert(bild, true, true, true, true);
    Invalfenster(bild->Bildinfofenster);
}

void Skalierenpixelcount(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    Bereichstest(p.Editscalingalgorithm, 1, 11);
    if (Hatfilm(bild) && !Filmworkslikegif(bild)) {
        ALRTOK(kSkalierenfilmmeldung, Str255(bild->Dateispec.name), Str255(), 0);
        return;
    }
    SInt32& position = G_dialogposptr->pos[kPixelzahldialogposslot];
    DialogRef dialog = ModalZeichnen(kPixelzahldialogid, position);
    if (!dialog) return;
    const bool tief = bild->Bildtiefe == 32;
    Popcontrolwertsetzen(dialog, kPixelzahlitemmethode, SInt16(tief ? p.Editscalingalgorithm : 1));
    Controlflagsetzen(dialog, kPixelzahlitemmethode, tief);
    Integersetzen(dialog, kPixelzahlitemanzahl, p.Editscalepixelcount);
    Itemtextselektieren(dialog, kPixelzahlitemanzahl);
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(dialog, item);
    } while (item != 1 && item != 2);
    if (item == 1) {
        if (tief) p.Editscalingalgorithm = std::clamp<SInt32>(Popupcontrolwertholen(dialog, kPixelzahlitemmethode), 1, 11);
        p.Editscalepixelcount = Integerholen(dialog, kPixelzahlitemanzahl);
        Bereichstest(p.Editscalepixelcount, kPixelzahlmin, kPixelzahlmax);
    }
    ModalLoeschen(dialog, position);
    if (item != 1) return;
    pv::effects::Pixelzahlanwenden(bild, p.Editscalepixelcount);
}

namespace pv::effects {

void Pixelzahlanwenden(Bildrec* bild, SInt32 count) {
    if (!bild || !bild->Bildgworld || bild->Bildbreite < 1 || bild->Bildhoehe < 1) return;
    const Parameterrec& p = Einstellungen();
    const double f = std::sqrt(double(count) / (double(bild->Bildbreite) * double(bild->Bildhoehe)));
    if (Filmworkslikegif(bild))
        Doskalemovie(bild, f, f, 0, 0, false, true, 1, 0, nullptr);
    else
        Doskalieren(bild, f, f, 0, 0, false, true, 0, nullptr, p.Editscalingalgorithm, 0);
    Bildgeaendert(bild, true, true, true, true);
    if (Doresizeafterscale(bild)) Fenstermax(bild, 0, 0, p.Displayrepositionafterresize != 0);
}

}  // namespace pv::effects

namespace pv::effects::detail {
void Naechsterpixeleigensetzen(bool eigen) { g_naechsterpixeleigen.store(eigen, std::memory_order_relaxed); }
}  // namespace pv::effects::detail
