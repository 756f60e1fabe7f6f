#include "processing/Rotate90.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "platform/memory/MacMemory.h"
#include "formats/core/Pixmaputil.h"
#include "formats/tiffjpeg/ExifOrientationRepair.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/FilmKinds.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Utilities.h"
#include "foundation/UpperCalls.h"
#include "processing/AlphaChannel.h"
#include "processing/MirrorInvert.h"
#include "processing/PixelBands.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "records/UndoContents.h"

namespace pv::processing {

namespace {

// Side of the square tiles, in pixels: a multiple of 8 so that tiles of
// packed pixels start on byte boundaries in both buffers.
constexpr SInt32 kKachel = 64;

template <typename T>
void KachelDirekt(const UInt8* quelle, std::size_t qrb, SInt32 breite, SInt32 y0, SInt32 y1, SInt32 x0, SInt32 x1,
                  UInt8* ziel, std::size_t zrb) {
    for (SInt32 x = x0; x < x1; ++x) {
        auto* d = reinterpret_cast<T*>(ziel + std::size_t(breite - 1 - x) * zrb);
        const UInt8* s = quelle + std::size_t(x) * sizeof(T);
        for (SInt32 y = y0; y < y1; ++y) {
            T v;
            std::memcpy(&v, s + std::size_t(y) * qrb, sizeof(T));
            d[y] = v;
        }
    }
}

void KachelGepackt(const UInt8* quelle, std::size_t qrb, SInt32 breite, SInt32 y0, SInt32 y1, SInt32 x0, SInt32 x1,
                   int tiefe, UInt8* ziel, std::size_t zrb) {
    const unsigned maske = (1u << tiefe) - 1;
    for (SInt32 x = x0; x < x1; ++x) {
        UInt8* d = ziel + std::size_t(breite - 1 - x) * zrb;
        const std::size_t qbit = std::size_t(x) * std::size_t(tiefe);
        const std::size_t qbyte = qbit >> 3;
        const int qshift = 8 - tiefe - int(qbit & 7);
        for (SInt32 y = y0; y < y1; ++y) {
            const unsigned v = (quelle[std::size_t(y) * qrb + qbyte] >> qshift) & maske;
            const std::size_t zbit = std::size_t(y) * std::size_t(tiefe);
            d[zbit >> 3] = UInt8(d[zbit >> 3] | (v << (8 - tiefe - int(zbit & 7))));
        }
    }
}

}  // namespace

bool Pixeldrehen(const UInt8* quelle, std::size_t quellrowbytes, SInt32 breite, SInt32 hoehe, int tiefe, UInt8* ziel,
                 std::size_t zielrowbytes, Prozentdialogrec* fortschritt) {
    if (!quelle || !ziel || breite <= 0 || hoehe <= 0) return true;
    const bool gepackt = tiefe == 1 || tiefe == 2 || tiefe == 4;
    if (!gepackt && tiefe != 8 && tiefe != 16 && tiefe != 32) return true;
    if (gepackt) {
        // The pixels are merged into cleared bytes; what follows the last
        // pixel in a row's last byte stays 0.
        const std::size_t benutzt = (std::size_t(hoehe) * std::size_t(tiefe) + 7) / 8;
        for (SInt32 r = 0; r < breite; ++r) std::memset(ziel + std::size_t(r) * zielrowbytes, 0, benutzt);
    }
    // Bands of whole tile rows (64 source rows, whole bytes of packed pixels
    // in the target) on the threads the process may use: every band writes
    // target columns of its own.
    const SInt32 kachelzeilen = (hoehe + kKachel - 1) / kKachel;
    return detail::Zeilenbaender(
        kachelzeilen, SInt32(std::min<SInt64>(SInt64(breite) * kKachel, 0x7FFFFFFF)),
        [&](SInt32 k0, SInt32 k1) {
            for (SInt32 y0 = k0 * kKachel; y0 < std::min(hoehe, k1 * kKachel); y0 += kKachel) {
                const SInt32 y1 = std::min(hoehe, y0 + kKachel);
                for (SInt32 x0 = 0; x0 < breite; x0 += kKachel) {
                    const SInt32 x1 = std::min(breite, x0 + kKachel);
                    switch (tiefe) {
                        case 8:
                            KachelDirekt<UInt8>(quelle, quellrowbytes, breite, y0, y1, x0, x1, ziel, zielrowbytes);
                            break;
                        case 16:
                            KachelDirekt<UInt16>(quelle, quellrowbytes, breite, y0, y1, x0, x1, ziel, zielrowbytes);
                            break;
                        case 32:
                            KachelDirekt<UInt32>(quelle, quellrowbytes, breite, y0, y1, x0, x1, ziel, zielrowbytes);
                            break;
                        default:
                            KachelGepackt(quelle, quellrowbytes, breite, y0, y1, x0, x1, tiefe, ziel, zielrowbytes);
                            break;
                    }
                }
            }
        },
        [&](SInt32 fertig) {
            if (!fortschritt) return true;
            bool abgebrochen = false;
            const SInt64 zeilen = std::min<SInt64>(hoehe, SInt64(fertig) * kKachel);
            Prozentzahlsetzenmitabbrechen(fortschritt, SInt16(100 * zeilen / hoehe), true, abgebrochen);
            return !abgebrochen;
        });
}

void Slicesdrehen(Rect* slices, SInt32 anzahl, SInt32 breite) {
    if (!slices) return;
    for (SInt32 i = 0; i < anzahl; ++i) {
        const Rect s = slices[i];
        slices[i].top = short(breite - s.right);
        slices[i].left = s.top;
        slices[i].bottom = short(breite - s.left);
        slices[i].right = s.bottom;
    }
}

}  // namespace pv::processing

namespace {

constexpr SInt16 kPfeil = 0;
constexpr SInt16 kUhr = 4;

Prozentdialogrec* Fortschrittoeffnen(const Str255& name) {
    Str255 text;
    Stringholen(kDrehenfortschrittstring, text);
    Prozentdialogrec* rec = Infodialogzeichnen(0, text, name, kProzentmodusstill);
    Prozentbalkenzeichnen(rec, false);
    return rec;
}

// Turns a whole buffer into a new one of the exchanged size; nil when the
// buffer cannot be made (reported) or the user stopped it (abgebrochen).
GWorldPtr Pufferdrehen(GWorldPtr quelle, CTabHandle farbtabelle, Prozentdialogrec* fortschritt, SInt32 alertkontext,
                       bool& abgebrochen) {
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(quelle, &breite, &hoehe);
    const SInt16 tiefe = PrvGetPixelDepth(quelle);
    GWorldPtr neu = nullptr;
    const SInt32 status = PrvNewGWorld(&neu, hoehe, breite, tiefe, farbtabelle);
    if (status != noErr) {
        Systemalrtausfuehren(SInt16(status), Str255(), alertkontext);
        return nullptr;
    }
    pv::bridges::GWorldLock a(quelle), b(neu);
    Prozentbalkenzeichnen(fortschritt, false);
    if (!pv::processing::Pixeldrehen(reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle)),
                                     std::size_t(PrvGetRowBytes(quelle)), breite, hoehe, tiefe,
                                     reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu)), std::size_t(PrvGetRowBytes(neu)),
                                     fortschritt)) {
        abgebrochen = true;
        PrvDisposeGWorld(&neu);
        return nullptr;
    }
    return neu;
}

// The frames of an animation whose frames are composed like GIF frames
// (the shown picture is only the current one): each frame's own pixels
// turned into a new buffer, in the order of the list (nil for a frame
// without pixels). False, with nothing made, when one cannot be turned.
bool Framesdrehen(Bildrec* bild, Prozentdialogrec* rec, SInt32 alertkontext, bool& abgebrochen,
                  std::vector<GWorldPtr>& neu) {
    neu.clear();
    if (!Filmworkslikegif(bild) || !bild->Filmframes || !*bild->Filmframes) return true;
    const SInt32 anzahl = std::min<SInt32>(bild->Filmframeanzahl,
                                           SInt32(GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag))));
    for (SInt32 i = 0; i < anzahl; ++i) {
        const Filmframeeintrag& f = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes)[i];
        GWorldPtr gedreht = nullptr;
        if (f.Framegworld) {
            CTabHandle tabelle = f.Framefarbtabelle ? f.Framefarbtabelle : bild->Bildfarbtabelle;
            gedreht = Pufferdrehen(f.Framegworld, tabelle, rec, alertkontext, abgebrochen);
            if (!gedreht) {
                for (GWorldPtr& g : neu) PrvDisposeGWorld(&g);
                neu.clear();
                return false;
            }
        }
        neu.push_back(gedreht);
    }
    return true;
}

// A frame's rectangle in an image `breite` wide, turned with the image.
void Framerechteckdrehen(PrvLongRect& r, SInt32 breite) {
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return;  // "the frame rectangle"
    const PrvLongRect s = r;
    r.left = s.top;
    r.top = breite - s.right;
    r.right = s.bottom;
    r.bottom = breite - s.left;
}

// Puts the turned frame buffers (Framesdrehen) in place of the old ones.
void Framesuebernehmen(Bildrec* bild, std::vector<GWorldPtr>& neu, SInt32 breite) {
    if (neu.empty()) return;
    auto* frames = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
    for (std::size_t i = 0; i < neu.size(); ++i) {
        Filmframeeintrag& f = frames[i];
        if (neu[i]) {
            PrvDisposeGWorld(&f.Framegworld);
            f.Framegworld = neu[i];
        }
        Framerechteckdrehen(f.Framerect, breite);
        Framerechteckdrehen(f.Framewiederherstellbereich, breite);
    }
    neu.clear();
}

}  // namespace

bool Gworlddrehenum90grad(GWorldPtr& neu, const void* quelle, SInt32 quellrowbytes, SInt32 neuhoehe,
                          SInt32 neubreite, SInt16 tiefe, CTabHandle farbtabelle, bool fortschritt,
                          bool& abgebrochen, SInt32 alertkontext) {
    neu = nullptr;
    abgebrochen = false;
    if (!pv::services::Breitehoehewertetesten(neubreite, neuhoehe, alertkontext)) return false;
    const SInt32 status = PrvNewGWorld(&neu, neubreite, neuhoehe, tiefe, farbtabelle);
    if (status != noErr) {
        neu = nullptr;
        Systemalrtausfuehren(SInt16(status), Str255(), alertkontext);
        return false;
    }
    Prozentdialogrec* rec = fortschritt ? Fortschrittoeffnen(Str255()) : nullptr;
    bool fertig = false;
    {
        pv::bridges::GWorldLock sperre(neu);
        // The source is neuhoehe pixels wide and neubreite rows high.
        fertig = pv::processing::Pixeldrehen(static_cast<const UInt8*>(quelle), std::size_t(quellrowbytes), neuhoehe,
                                             neubreite, tiefe, reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu)),
                                             std::size_t(PrvGetRowBytes(neu)), rec);
    }
    Infodialogloeschen(rec);
    if (!fertig) {
        abgebrochen = true;
        PrvDisposeGWorld(&neu);
        return false;
    }
    return true;
}

bool Drehenum90grad(Bildrec* bild, bool vergroessernfragen, bool geaendertmarkieren, SInt32 stapelmodus,
                    bool fensteranpassen) {
    if (!bild || !bild->Bildgworld) return false;
    const bool batch = stapelmodus != 0;
    if (bild->Alphagworld && bild->Bildtiefe == 32) Alphakanalinbyte0(bild->Alphagworld, bild->Bildgworld);
    if (!batch) Mausformsetzen(kUhr);
    auto ende = [&](bool ergebnis) {
        if (!batch) Mausformsetzen(kPfeil);
        return ergebnis;
    };

    const bool markierung = bild->Markierungsregion != nullptr;
    if (markierung && !bild->Markierungsgworld) {
        bool kopie = false;
        if (!pv::services::Pvgetselectiondata(bild, bild->Markierungsgworld, bild->Markierungsmaske, kopie) ||
            !bild->Markierungsgworld)
            return ende(false);
        pv::services::Bildretten(bild, kUndotextauswahldrehen, kUndoinhaltpixel, true);
        pv::services::Pvdeleteselectioninmasterbitmap(bild);
    }

    GWorldPtr puffer = nullptr, alpha = nullptr;
    SInt32 breite = 0, hoehe = 0, bytes = 0;
    bool ausmarkierung = false, kopie = false;
    Aktdatensetzen(bild, puffer, alpha, breite, hoehe, bytes, markierung, ausmarkierung, kopie);
    auto zurueckgeben = [&] { Aktdatenfreigeben(bild, puffer, alpha, ausmarkierung, kopie, false); };
    if (!puffer) {
        zurueckgeben();
        return ende(false);
    }
    // The alpha channel of an image below 32 bits is a buffer of its own and
    // turns in a second pass; at 32 bits it travels in byte 0.
    const bool alphapass = !ausmarkierung && alpha && PrvGetPixelDepth(puffer) < 32;
    if (!pv::services::Breitehoehewertetesten(hoehe, breite, stapelmodus)) {
        zurueckgeben();
        return ende(false);
    }

    // Every pass turns into a new buffer first; the image changes only when
    // all passes are done, so a stop or a failure leaves it whole.
    Prozentdialogrec* rec = Fortschrittoeffnen(Str255(bild->Dateispec.name));
    bool abgebrochen = false;
    GWorldPtr neu = Pufferdrehen(puffer, bild->Bildfarbtabelle, rec, stapelmodus, abgebrochen);
    GWorldPtr neualpha = nullptr;
    if (neu && alphapass) {
        neualpha = Pufferdrehen(alpha, bild->Alphafarbtabelle, rec, stapelmodus, abgebrochen);
        if (!neualpha) PrvDisposeGWorld(&neu);
    }
    // The whole image of an animation: every frame turns with it, or the
    // frames outside the shown one would keep the old shape.
    std::vector<GWorldPtr> neueframes;
    if (neu && !ausmarkierung && !Framesdrehen(bild, rec, stapelmodus, abgebrochen, neueframes)) {
        PrvDisposeGWorld(&neu);
        PrvDisposeGWorld(&neualpha);
    }
    Infodialogloeschen(rec);
    zurueckgeben();
    if (!neu) return ende(false);

    const SInt32 neubreite = hoehe, neuhoehe = breite;
    if (ausmarkierung) {
        PrvDisposeGWorld(&bild->Markierungsgworld);
        bild->Markierungsgworld = neu;
        PrvDisposeGWorld(&bild->Markierungsmaske);
        PrvLongRect& r = bild->Markierungsrect;
        r.right = r.left + neubreite;
        r.bottom = r.top + neuhoehe;
        const PrvLongRect region{0, 0, neubreite, neuhoehe};
        if (bild->Markierungsregion) PrvRectRgnLong(bild->Markierungsregion, &region);
        bild->Markierungrechteckig = true;
        if (!batch) Invalfenster(bild->Bildfenster);
    } else {
        // The whole image turned: its slices turn with the pixels.
        if (bild->Slices && *bild->Slices && bild->Sliceanzahl > 0) {
            const SInt32 n =
                std::min<SInt32>(bild->Sliceanzahl, SInt32(GetHandleSize(bild->Slices) / Size(sizeof(Sliceeintrag))));
            auto* slices = reinterpret_cast<Sliceeintrag*>(*bild->Slices);
            for (SInt32 i = 0; i < n; ++i) pv::processing::Slicesdrehen(&slices[i].rechteck, 1, breite);
        }
        Framesuebernehmen(bild, neueframes, breite);
        PrvDisposeGWorld(&bild->Bildgworld);
        bild->Bildgworld = neu;
        bild->Bildbreite = neubreite;
        bild->Bildhoehe = neuhoehe;
        std::swap(bild->Aufloesungx, bild->Aufloesungy);
        // The turned pixels stand as the user turned them: EXIF orientation 1.
        Exiforientationzuruecksetzen(bild);
        bild->Srcoffsetx = 0;
        bild->Srcoffsety = 0;
        if (neualpha) {
            PrvDisposeGWorld(&bild->Alphagworld);
            bild->Alphagworld = neualpha;
        } else if (bild->Alphagworld) {
            Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, 1,
                               false);
        }
    }

    if (!batch && fensteranpassen && !ausmarkierung) pv::services::Bildaufmaximalegroesse(bild, false);
    if (!batch && geaendertmarkieren) pv::services::Bildgeaendert(bild, true, true, true, true);

    if (ausmarkierung && vergroessernfragen && (neubreite > bild->Bildbreite || neuhoehe > bild->Bildhoehe) &&
        Alrtausfuehrenmitrueckgabe(kDrehenvergroessernalert, stapelmodus, Str255(), Str255()) == 1) {
        const SInt32 sx = std::max<SInt32>(0, neubreite - bild->Bildbreite);
        const SInt32 sy = std::max<SInt32>(0, neuhoehe - bild->Bildhoehe);
        pv::services::Randanfuegenausfuehren(bild, sy / 2, sy - sy / 2, sx / 2, sx - sx / 2, true, true, false,
                                             stapelmodus);
    }
    return ende(true);
}

void Drehen_init() {
    static bool initialisiert = false;
    if (initialisiert) return;
    initialisiert = true;
    Spiegeln_init();
}
