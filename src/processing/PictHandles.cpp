// Pictures made from images: the working pixels are copied onto their own
// port while a picture is open on it, so the picture records the buffer's
// bits (in vertical strips for very wide buffers), with the image's colour
// profile as picture comments when the settings ask for it.

#include "processing/PictHandles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvProfileFiles.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Offscreen.h"
#include "formats/core/Pixmaputil.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kMeldungleer = 1;
constexpr short kPictHandlesProfilkommentar = 224;
// PicComment takes its size as a short, so a piece plus the 4-byte selector must not exceed 32767;
// 32000 + 4 fits.
constexpr SInt32 kProfilstueck = 32000;

// Fixed-point resolution: whole values exactly, others to the nearest 1/65536.
Fixed Aufloesungfixed(double wert) {
    // A value that matches a whole number when rounded to one decimal snaps to it: 72.04 compares
    // 720 with 720 and becomes 72 << 16, while 72.5 compares 725 with 730 and keeps its fraction
    // as 4751360.
    if (std::lround(wert * 10) == std::lround(wert) * 10) return Fixed(std::lround(wert)) << 16;
    return Fixed(std::lround(wert * 65536.0));
}

// Writes the flattened profile as a run of picture comments, each led by a 4-byte selector: 0 on
// the first piece, 1 on the following ones, then a closing 2 without data. A 70000-byte profile
// gives pieces of 32000, 32000 and 6000 bytes and the closing comment. It needs an open picture on
// the current port, so Aufnahme calls it between OpenCPicture and ClosePicture. A failure here
// only leaves the picture without a profile.
void Profileinbetten(const Bildrec* bild) {
    if (pv::prefs::Settings().Editcopyicc == 0 || !bild->Farbprofilaktiv) return;
    SInt32 laenge = 0;
    Ptr daten = nullptr;
    const OSErr fehler = bild->Farbprofilart == 5
                             ? PrvFlattenProfile(bild->Farbprofilspec, Str255(), laenge, daten)
                             : PrvFlattenProfile(bild->Farbprofilspec, bild->Farbprofilname, laenge, daten);
    // A block that came back together with an error or a zero length is still released here.
    if (fehler != noErr || !daten || laenge <= 0) {
        if (daten) DisposePtr(daten);
        return;
    }
    Handle kommentar = NewHandle(kProfilstueck + 4);
    if (kommentar) {
        // The selector is stored high byte first whatever the host's byte order. *kommentar is
        // read afresh on each call because the handle is not locked and its block may move.
        auto selektor = [&](UInt32 s) {
            UInt8* p = reinterpret_cast<UInt8*>(*kommentar);
            p[0] = UInt8(s >> 24), p[1] = UInt8(s >> 16), p[2] = UInt8(s >> 8), p[3] = UInt8(s);
        };
        for (SInt32 pos = 0; pos < laenge; pos += kProfilstueck) {
            const SInt32 n = std::min(kProfilstueck, laenge - pos);
            selektor(pos == 0 ? 0 : 1);
            std::memcpy(*kommentar + 4, daten + pos, std::size_t(n));
            PicComment(kPictHandlesProfilkommentar, short(n + 4), kommentar);
        }
        selektor(2);
        PicComment(kPictHandlesProfilkommentar, 4, kommentar);
        DisposeHandle(kommentar);
    }
    DisposePtr(daten);
}

// Records `puffer` (bounds `grenzen`) onto `rahmen` of its own port; wide
// buffers drawn unscaled go in strips through a temporary buffer.
void Aufnehmen(GWorldPtr puffer, const Rect& grenzen, const Rect& rahmen, short modus, RgnHandle maske) {
    PixMapHandle pm = GetGWorldPixMap(puffer);
    const SInt32 tiefe = (*pm)->pixelSize;
    // k is the number of pixels in 65536 bits of a row: 2048 at 32 bits, 8192 at 8 bits. The cap
    // of 10240 matters at shallow depths, such as 4 bits, where k is 16384.
    const SInt32 k = 65536 / std::max<SInt32>(tiefe, 1);
    const SInt32 streifen = std::min<SInt32>(k, 10240);
    const SInt32 breite = grenzen.right - grenzen.left;
    // Strips need a frame equal to the bounds, because each one goes back to the very rectangle it
    // came from and so cannot be scaled.
    if (breite >= k && EqualRect(&rahmen, &grenzen)) {
        GWorldPtr temp = nullptr;
        const Rect tr{0, 0, short(grenzen.bottom - grenzen.top), short(streifen)};
        // If the strip buffer cannot be made, control falls through to the single CopyBits at the
        // end.
        if (NewGWorld(&temp, short(tiefe), &tr, (*pm)->pmTable, nullptr, 0) == noErr && temp) {
            PixMapHandle tpm = GetGWorldPixMap(temp);
            LockPixels(tpm);
            for (SInt32 x = 0; x < breite; x += streifen) {
                // At 32 bits a row of 5000 pixels splits into strips of 2048, 2048 and 904; the
                // narrower last one keeps the copy inside the right edge.
                const SInt32 w = std::min(streifen, breite - x);
                const Rect quelle{grenzen.top, short(grenzen.left + x), grenzen.bottom, short(grenzen.left + x + w)};
                const Rect zwischen{0, 0, tr.bottom, short(w)};
                CopyBits(*pm, *tpm, &quelle, &zwischen, modus, nullptr);
                // This second copy is the one the picture records, since pm belongs to the port it
                // is open on; the first only fills temp.
                CopyBits(*tpm, *pm, &zwischen, &quelle, modus, maske);
            }
            UnlockPixels(tpm);
            DisposeGWorld(temp);
            return;
        }
    }
    CopyBits(*pm, *pm, &grenzen, &rahmen, modus, maske);
}

// `jpeg` 0 to 100 records JPEG data of that quality instead of the bits.
Handle Aufnahme(GWorldPtr puffer, const OpenCPicParams& p, const Bildrec* bild, short modus, RgnHandle maske,
                int jpeg = -1) {
    PixMapHandle pm = GetGWorldPixMap(puffer);
    Rect grenzen;
    GetPixBounds(pm, &grenzen);
    // OpenCPicture records what is drawn in the current port, so `puffer` has to be made current
    // first. The caller's port is put back below whether or not a picture came about.
    GWorldRetten();
    SetGWorld(puffer, nullptr);
    PicHandle bild_ = OpenCPicture(&p);
    if (bild_) {
        // The profile goes in ahead of the pixels it describes; callers that pass no `bild` get a
        // picture without one.
        if (bild) Profileinbetten(bild);
        PenNormal();
        bool ok = true;
        if (jpeg >= 0)
            ok = pv::qd::RecordJpegImage(**pm, p.srcRect, jpeg) == noErr;
        else
            Aufnehmen(puffer, grenzen, p.srcRect, modus, maske);
        // Recording has to end before a failed picture can be disposed of, so it is closed even
        // when the JPEG data could not be recorded.
        ClosePicture();
        if (!ok) {
            KillPicture(bild_);
            bild_ = nullptr;
        }
    }
    GWorldRestaurieren();
    if (!bild_) return nullptr;
    Rect r;
    QDGetPictureBounds(bild_, &r);
    // A recording that ran out of memory can still leave a handle, so the result is checked. The
    // size and frame fields alone take 10 bytes, and empty bounds count as failure unless the
    // requested frame is no more than one pixel wide or high.
    if (GetHandleSize(Handle(bild_)) < 12 ||
        (EmptyRect(&r) && p.srcRect.right - p.srcRect.left > 1 && p.srcRect.bottom - p.srcRect.top > 1)) {
        KillPicture(bild_);
        return nullptr;
    }
    // The caller owns the handle and disposes of it as a picture, the way Pictdateischreiben does
    // with KillPicture.
    return Handle(bild_);
}

// The picture of working pixels already picked and locked (the selection's
// or the image's buffer with its alpha buffer).
Handle Picthandleauspuffer(Bildrec* bild, GWorldPtr puffer, GWorldPtr alpha, SInt32 breite, SInt32 hoehe,
                           bool auswahl, bool alert, SInt32 aufloesungx, SInt32 aufloesungy, SInt32 kompression,
                           bool bildmodus, RgnHandle maske, SInt32 art);

}  // namespace

Handle Picthandleerzeugen(Bildrec* bild, SInt32 breite, SInt32 hoehe, bool auswahl, bool alert, SInt32 aufloesungx,
                          SInt32 aufloesungy, SInt32 kompression, bool, bool bildmodus, RgnHandle maske, SInt32 art,
                          void*) {
    if (!bild || !bild->Bildgworld) return nullptr;
    GWorldPtr puffer = nullptr, alpha = nullptr;
    SInt32 w = 0, h = 0, bytes = 0;
    bool ausauswahl = false, kopie = false;
    // The buffers and the two flags set here go unchanged to Aktdatenfreigeben once the picture is
    // recorded, so no return may be added between the two calls after this null test.
    Aktdatensetzen(bild, puffer, alpha, w, h, bytes, auswahl, ausauswahl, kopie);
    if (!puffer) return nullptr;
    Handle ergebnis = Picthandleauspuffer(bild, puffer, alpha, breite, hoehe, auswahl, alert, aufloesungx, aufloesungy,
                                          kompression, bildmodus, maske, art);
    Aktdatenfreigeben(bild, puffer, alpha, ausauswahl, kopie, false);
    return ergebnis;
}

namespace {

Handle Picthandleauspuffer(Bildrec* bild, GWorldPtr puffer, GWorldPtr alpha, SInt32 breite, SInt32 hoehe,
                           bool auswahl, bool alert, SInt32 aufloesungx, SInt32 aufloesungy, SInt32 kompression,
                           bool bildmodus, RgnHandle maske, SInt32 art) {
    if (!bild || !puffer) return nullptr;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(puffer, &w, &h);
    // The alpha values have to be in the pixels before the recording, which reads `puffer` alone.
    if (auswahl && alpha) Alphakanalinbyte0(alpha, puffer);
    RgnHandle transparenz = nullptr;
    if (bild->Transparenzaktiv)
        transparenz = Regionaustransparenz(puffer, bild->Transparenzindex, bild->Transparenzfarbe, art);

    PixMapHandle pm = GetGWorldPixMap(puffer);
    const short komponenten = (*pm)->cmpCount;
    // This changes the buffer's own pixmap, for the recording only: four components when there is
    // alpha, otherwise three. The buffer belongs to the caller, so the old count in `komponenten`
    // is written back before returning.
    if ((*pm)->pixelSize == 32) (*pm)->cmpCount = alpha ? 4 : 3;

    OpenCPicParams p;
    GetPixBounds(pm, &p.srcRect);
    RgnHandle maskeneu = maske;
    // Nonzero target sizes win over the resolutions. Otherwise the frame is converted to points:
    // 600 pixels at 300 dpi give lround(600 * 72 / 300) = 144. An axis whose resolution is 0 or
    // below keeps its pixel extent.
    if (breite != 0 && hoehe != 0) {
        p.srcRect = Rect{0, 0, short(hoehe), short(breite)};
        maskeneu = nullptr;
    } else if (aufloesungx != 72 || aufloesungy != 72) {
        if (aufloesungx > 0) p.srcRect.right = short(std::lround(double(w) * 72.0 / aufloesungx));
        if (aufloesungy > 0) p.srcRect.bottom = short(std::lround(double(h) * 72.0 / aufloesungy));
    }
    if (aufloesungx == 72 && aufloesungy == 72) {
        p.hRes = Aufloesungfixed(bild->Aufloesungx);
        p.vRes = Aufloesungfixed(bild->Aufloesungy);
    }
    // One unusable resolution resets both axes to 72 dpi, and so does a frame without height.
    if (p.hRes <= 0 || p.vRes <= 0 || p.srcRect.bottom - p.srcRect.top <= 0) p.hRes = p.vRes = 72 << 16;

    short modus = bildmodus ? bild->Transfermodus : short(srcCopy);
    if (pv::prefs::Settings().Savedither) modus = short(modus + ditherCopy);
    RgnHandle r = maskeneu;
    RgnHandle schnitt = nullptr;
    // A transparency region takes the place of the caller's mask. With Editaddmaskregion set, the
    // recording is masked by that region cut with `maskeneu`; otherwise it is unmasked. The
    // intersection is built in a region of its own, so the caller's `maske` is never altered or
    // disposed of.
    if (transparenz) {
        r = nullptr;
        if (pv::prefs::Settings().Editaddmaskregion != 0) {
            schnitt = NewRgn();
            CopyRgn(transparenz, schnitt);
            if (maskeneu) SectRgn(schnitt, maskeneu, schnitt);
            r = schnitt;
        }
    }

    int jpeg = -1;
    if (kompression == 2) {
        // Codec quality 0 to 1023 when the image remembers one, else the
        // JPEG quality of the save settings.
        jpeg = bild->Kompressionvorhanden
                   ? int(std::lround(std::clamp<SInt32>(bild->Kompressionqualitaet, 0, 1023) * 100.0 / 1023.0))
                   : (G_saveprefsptr ? int(Speicherwort(*G_saveprefsptr, kSpJpegqualitaet)) : 75);
    }
    Handle ergebnis = Aufnahme(puffer, p, bild, modus, r, jpeg);
    // The size limit matches the one for empty bounds in Aufnahme; a failed frame only one pixel
    // wide or high stays silent.
    if (!ergebnis && alert && p.srcRect.right - p.srcRect.left > 1 &&
        p.srcRect.bottom - p.srcRect.top > 1)
        ALRTOK(kMeldungleer, Str255(), Str255(), art);

    (*pm)->cmpCount = komponenten;
    if (schnitt) DisposeRgn(schnitt);
    if (transparenz) DisposeRgn(transparenz);
    return ergebnis;
}

}  // namespace

// Runs the long form on the selection without an alert, a mask or compression, and with srcCopy as
// the base mode. Nonzero `breite` and `hoehe` fix the frame, so the resolutions then matter only
// for the header.
Handle Picthandleerzeugen(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt32 aufloesungx, SInt32 aufloesungy) {
    return Picthandleerzeugen(bild, breite, hoehe, true, false, aufloesungx, aufloesungy, 0, false, false, nullptr, 0,
                              nullptr);
}

Handle Picthandlejpegerzeugenpixmap(GWorldPtr puffer, SInt32 qualitaet, SInt32 art) {
    if (!puffer) return nullptr;
    OpenCPicParams p;
    PixMapHandle pm = GetGWorldPixMap(puffer);
    GetPixBounds(pm, &p.srcRect);
    // The buffer's resolution is taken only when both axes are positive; otherwise the initial
    // values of OpenCPicParams stand.
    if ((*pm)->hRes > 0 && (*pm)->vRes > 0) p.hRes = (*pm)->hRes, p.vRes = (*pm)->vRes;
    // The clamp also selects the JPEG branch: a negative quality passed on as it is would make
    // Aufnahme record plain bits.
    Handle h = Aufnahme(puffer, p, nullptr, srcCopy, nullptr, std::clamp<SInt32>(qualitaet, 0, 100));
    if (!h) ALRTOK(kMeldungleer, Str255(), Str255(), art);
    return h;
}

Handle Picthandleerzeugenpixmap(GWorldPtr puffer, SInt32 art) {
    if (!puffer) return nullptr;
    OpenCPicParams p;
    GetPixBounds(GetGWorldPixMap(puffer), &p.srcRect);
    Handle h = Aufnahme(puffer, p, nullptr, srcCopy, nullptr);
    if (!h) ALRTOK(kMeldungleer, Str255(), Str255(), art);
    return h;
}

Handle Startuphandleerzeugen(Bildrec* bild, bool auswahl, SInt32 art) {
    if (!bild || !bild->Bildgworld) return nullptr;
    GWorldPtr puffer = nullptr, alpha = nullptr;
    SInt32 w = 0, h = 0, bytes = 0;
    bool ausauswahl = false, kopie = false;
    Aktdatensetzen(bild, puffer, alpha, w, h, bytes, auswahl, ausauswahl, kopie);
    if (!puffer) return nullptr;
    // The screen: the picture's size, or at least the size the settings ask
    // for with the picture in its middle.
    const Parameterrec& p = pv::prefs::Settings();
    // With method 2, a 640 x 480 picture and a requested 1024 x 768 give a screen of 1024 x 768
    // and offsets dx = 192 and dy = 144. A picture larger than the request keeps its own size, so
    // the offsets are never negative.
    SInt32 sb = w, sh = h;
    if (p.Savestartupscreenmethod == 2) {
        sb = std::max(sb, p.Savestartupscreenwidth);
        sh = std::max(sh, p.Savestartupscreenheight);
    }
    Handle ergebnis = nullptr;
    PixMapHandle pm = GetGWorldPixMap(puffer);
    GWorldPtr schirm = nullptr;
    // Rect holds 16-bit coordinates, so a larger screen is refused before the casts to short.
    if (sb > 0 && sh > 0 && sb <= 32767 && sh <= 32767) {
        const Rect grenzen{0, 0, short(sh), short(sb)};
        if (NewGWorld(&schirm, (*pm)->pixelSize, &grenzen, (*pm)->pmTable, nullptr, 0) != noErr) schirm = nullptr;
    }
    if (schirm) {
        PixMapHandle spm = GetGWorldPixMap(schirm);
        LockPixels(spm);
        const short dx = short((sb - w) / 2), dy = short((sh - h) / 2);
        const Rect quelle{0, 0, short(h), short(w)};
        const Rect ziel{dy, dx, short(dy + h), short(dx + w)};
        RgnHandle maske = nullptr;
        // The mask has to move with the image to its place on the screen. A copy is shifted, which
        // leaves the image's own selection region where it is.
        if (ausauswahl && bild->Markierungsregion) {
            maske = NewRgn();
            if (maske) {
                CopyRgn(bild->Markierungsregion, maske);
                OffsetRgn(maske, dx, dy);
            }
        }
        GWorldRetten();
        SetGWorld(schirm, nullptr);
        const Rect alles{0, 0, short(sh), short(sb)};
        // PaintRect fills with the foreground colour, here black. CopyBits also applies the port's
        // two colours, and black on white leaves the copied pixels untinted.
        ForeColor(blackColor);
        BackColor(whiteColor);
        PaintRect(&alles);
        CopyBits(*pm, *spm, &quelle, &ziel, short(srcCopy + ditherCopy), maske);
        GWorldRestaurieren();
        if (maske) DisposeRgn(maske);
        OpenCPicParams params;
        params.srcRect = alles;
        ergebnis = Aufnahme(schirm, params, nullptr, srcCopy, nullptr);
        UnlockPixels(spm);
        DisposeGWorld(schirm);
    }
    Aktdatenfreigeben(bild, puffer, alpha, ausauswahl, kopie, false);
    if (!ergebnis) ALRTOK(kMeldungleer, Str255(), Str255(), art);
    return ergebnis;
}

bool Pictdateischreiben(Bildrec* bild, GWorldPtr quelle, const FSSpec& ziel, SInt32 art) {
    if (!bild || !quelle) return false;
    OpenCPicParams p;
    GetPixBounds(GetGWorldPixMap(quelle), &p.srcRect);
    p.hRes = Aufloesungfixed(bild->Aufloesungx);
    p.vRes = Aufloesungfixed(bild->Aufloesungy);
    if (p.hRes <= 0 || p.vRes <= 0) p.hRes = p.vRes = 72 << 16;
    Handle h = Aufnahme(quelle, p, bild, srcCopy, nullptr);
    if (!h) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name.view()), art);
        return false;
    }
    SInt16 ref = 0;
    bool ok = Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("PICT"), ref, false, art);
    if (ok) {
        const std::vector<UInt8> kopf(512, 0);
        // The raw pointer *h is handed to the file layer, so the block must not move during the
        // write.
        HLock(h);
        ok = Blockschreiben(ref, SInt32(kopf.size()), kopf.data(), art) &&
             Blockschreiben(ref, SInt32(GetHandleSize(h)), *h, art);
        // After a failed write the file is abandoned instead of closed normally. An error on
        // closing also makes the result false.
        if (!ok) pv::io::AbandonFile(ref);
        else ok = Dateischliessen(ref) == noErr;
    }
    // The picture is needed only for the write and is released whether or not the file could be
    // opened.
    KillPicture(PicHandle(h));
    return ok;
}
