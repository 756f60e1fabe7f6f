/*
 * Mirrors and inverts pixel buffers and images together with the records attached to them. The
 * image commands that honour a selection take working buffers through Arbeitsdaten, change them in
 * place, give them back with Freigeben and then report the change. Domirrorxgworld and
 * Domirrorygworld do the pixel work for one buffer and also serve the animation frames through
 * Framesspiegeln. Without a selection a command reaches further than the pixels, to the palette or
 * to the EXIF orientation and frames. Negativinvertieren and Filmorderinvertieren skip the working
 * buffers and act on the image's own buffer and frame list.
 */
#include "processing/MirrorInvert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/tiffjpeg/ExifOrientationRepair.h"
#include "foundation/FilmKinds.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/UpperCalls.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "records/FilmFrameRecords.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"
#include "processing/AlphaChannel.h"
#include "processing/ColourMode.h"

namespace pv::processing {

namespace {

// Builds the byte table by moving pixel k, counted from the low end, to the same place counted
// from the high end. At 2 bits, 0x1B (pixels 0, 1, 2, 3) becomes 0xE4 (3, 2, 1, 0).
constexpr std::array<UInt8, 256> Umkehrtabelle(int tiefe) {
    std::array<UInt8, 256> t{};
    const int proByte = 8 / tiefe;
    const unsigned maske = (1u << tiefe) - 1;
    for (unsigned b = 0; b < 256; ++b) {
        unsigned r = 0;
        for (int k = 0; k < proByte; ++k) {
            const unsigned pixel = (b >> (k * tiefe)) & maske;
            r |= pixel << ((proByte - 1 - k) * tiefe);
        }
        t[b] = UInt8(r);
    }
    return t;
}

// The pixel-order tables of the left-right mirror: the bytes with their bits,
// 2-bit pairs or nibbles in reverse order.
constexpr std::array<UInt8, 256> kUmkehr1 = Umkehrtabelle(1);
constexpr std::array<UInt8, 256> kUmkehr2 = Umkehrtabelle(2);
constexpr std::array<UInt8, 256> kUmkehr4 = Umkehrtabelle(4);

// Only depths with several pixels per byte have a table; for the others Pixelumkehr returns the
// byte unchanged.
const std::array<UInt8, 256>* Tabellefuer(int tiefe) {
    switch (tiefe) {
        case 1: return &kUmkehr1;
        case 2: return &kUmkehr2;
        case 4: return &kUmkehr4;
        default: return nullptr;
    }
}

// One curve into `tabelle`, walking its points in order with the previous
// point (p, q): the first point fills the entries up to its input, every
// further point interpolates from the previous one, the last point fills the
// entries from its input to 255.
bool Kurvelesen(pv::bytes::ByteReader& r, std::array<UInt8, 256>* tabelle) {
    const SInt32 punkte = r.s16be();
    if (r.failed()) return false;
    // A curve without points counts as read and leaves the table as the caller prepared it.
    if (punkte <= 0) return true;
    // Each point takes four bytes. Checking them all at once means the loop below cannot run out
    // of data with the table half filled.
    if (!r.has(std::size_t(punkte) * 4)) {
        r.fail();
        return false;
    }
    // Without a table the points are still consumed, so that the reader stands at the start of the
    // next curve.
    if (!tabelle) return r.skip(std::size_t(punkte) * 4);
    auto setzen = [&](SInt32 x, SInt32 wert) {
        // Inputs outside the table are dropped and outputs are clamped, so no point values in the
        // data can write past the 256 entries.
        if (x >= 0 && x <= 255) (*tabelle)[std::size_t(x)] = UInt8(std::clamp<SInt32>(wert, 0, 255));
    };
    SInt32 p = 0, q = 0;
    for (SInt32 k = 0; k < punkte; ++k) {
        // A point stores its output first and its input second.
        const SInt32 o = r.s16be();
        const SInt32 i = r.s16be();
        if (k == 0) {
            for (SInt32 x = 0; x <= std::min<SInt32>(i, 255); ++x) setzen(x, o);
        } else if (p <= i) {
            if (i == p) {
                // Two points on one input: the later one holds.
                setzen(i, o);
            } else {
                // The loop stays within the table while the slope uses the unclamped points. From
                // input 0, output 0 to input 100, output 50, entry 50 becomes 25.
                for (SInt32 x = std::max<SInt32>(p, 0); x <= std::min<SInt32>(i, 255); ++x)
                    setzen(x, q + SInt32(std::lround(double(x - p) * double(o - q) / double(i - p))));
            }
        }
        if (k == punkte - 1 && k > 0)
            for (SInt32 x = std::max<SInt32>(i, 0); x <= 255; ++x) setzen(x, o);
        p = i;
        q = o;
    }
    return r.ok();
}

}  // namespace

UInt8 Pixelumkehr(int tiefe, UInt8 b) {
    const std::array<UInt8, 256>* t = Tabellefuer(tiefe);
    return t ? (*t)[b] : b;
}

// Starts all three tables as identity, so entries that no curve point covers pass their value
// through. After a false return the tables may be partly filled, and Negativinvertieren then
// discards them.
bool Negativkurvenlesen(const UInt8* daten, std::size_t laenge, Negativtabellen& tabellen) {
    for (auto& kanal : tabellen.kanal)
        for (std::size_t x = 0; x < kanal.size(); ++x) kanal[x] = UInt8(x);
    if (!daten) return false;
    pv::bytes::ByteReader r(daten, laenge);
    r.s16be();  // version
    const SInt32 kurven = r.s16be();
    if (r.failed() || kurven < 4) return false;
    for (SInt32 k = 0; k < kurven; ++k) {
        // Curve 0 is parsed without a target just to get past it; curves 1 to 3 fill kanal[0] to
        // kanal[2].
        std::array<UInt8, 256>* ziel = (k >= 1 && k <= 3) ? &tabellen.kanal[std::size_t(k - 1)] : nullptr;
        if (!Kurvelesen(r, ziel)) return false;
        if (k == 3) break;  // later curves are not used
    }
    return r.ok();
}

void Slicesspiegeln(Rect* slices, SInt32 anzahl, SInt32 hoehe) {
    if (!slices) return;
    for (SInt32 i = 0; i < anzahl; ++i) {
        Rect& s = slices[i];
        // The old top is saved because it is overwritten before the new bottom needs it. At a
        // height of 100, top 10 and bottom 30 become 70 and 90.
        const short oben = s.top;
        s.top = short(hoehe - s.bottom);
        s.bottom = short(hoehe - oben);
    }
}

}  // namespace pv::processing

namespace {

using pv::bridges::GWorldLock;

UInt8* Basis(GWorldPtr gw) { return reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)); }

bool Hatmarkierung(const Bildrec* bild) { return bild->Markierungsregion != nullptr; }

// The working buffers of an image command, taken on construction and given
// back (marked as changed) by Freigeben.
struct Arbeitsdaten {
    Bildrec* bild;
    GWorldPtr puffer = nullptr;
    GWorldPtr alpha = nullptr;
    SInt32 breite = 0, hoehe = 0, bytes = 0;
    bool ausmarkierung = false, kopie = false;

    // Aktdatensetzen fills the members. No destructor gives the buffers back, so every path after
    // construction has to reach Freigeben.
    explicit Arbeitsdaten(Bildrec* b) : bild(b) {
        Aktdatensetzen(bild, puffer, alpha, breite, hoehe, bytes, Hatmarkierung(bild), ausmarkierung, kopie);
    }
    void Freigeben(bool geaendert) {
        Aktdatenfreigeben(bild, puffer, alpha, ausmarkierung, kopie, geaendert);
    }
};

// Mirrors the own pixels and the rectangles of every frame of an animation
// whose frames are composed like GIF frames, with the whole image (its
// width or height `seite`): top to bottom, or left to right.
void Framesspiegeln(Bildrec* bild, bool obenunten, SInt32 seite, SInt32 alertkontext) {
    if (!Filmworkslikegif(bild) || !bild->Filmframes || !*bild->Filmframes) return;
    // Takes the smaller of the stored count and the number of entries the handle holds, so the
    // loop stays inside the list.
    const SInt32 anzahl = std::min<SInt32>(bild->Filmframeanzahl,
                                           SInt32(GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag))));
    auto spiegeln = [&](PrvLongRect& r) {
        // Mirroring this marker would turn its zeros into `seite` and it would no longer be
        // recognised.
        if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return;  // "the frame rectangle"
        const PrvLongRect s = r;
        if (obenunten) {
            r.top = seite - s.bottom;
            r.bottom = seite - s.top;
        } else {
            r.left = seite - s.right;
            r.right = seite - s.left;
        }
    };
    for (SInt32 i = 0; i < anzahl; ++i) {
        Filmframeeintrag& f = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes)[i];
        if (f.Framegworld) {
            if (obenunten) {
                // A frame whose row buffer cannot be had keeps its rectangles too, so they still
                // match its unmirrored pixels.
                if (!Domirrorxgworld(f.Framegworld, alertkontext)) continue;
            } else {
                Domirrorygworld(f.Framegworld);
            }
        }
        spiegeln(f.Framerect);
        spiegeln(f.Framewiederherstellbereich);
    }
}

void Abschliessen(Bildrec* bild, bool geaendertmarkieren, bool neuzeichnen) {
    if (neuzeichnen && bild->Bildfenster) pv::services::Redraw(bild, false, bild->Bildfenster);
    if (geaendertmarkieren) pv::services::Bildgeaendert(bild, true, true, false, false);
}

// Applying it twice gives the colour back: 0x1234 becomes 0xEDCB and then 0x1234 again.
RGBColor Komplement(const RGBColor& c) {
    return RGBColor{UInt16(0xFFFF - c.red), UInt16(0xFFFF - c.green), UInt16(0xFFFF - c.blue)};
}

// For each index of a palette of `eintraege` colours: the index whose colour
// is nearest to the complement of its own (the complement itself when the
// palette holds it).
std::array<UInt8, 256> Komplementindizes(const RGBColor* palette, SInt32 eintraege) {
    // Entries from `eintraege` on stay 0. Indizesumsetzen does not reach them, because its indexes
    // are below 1 << tiefe and the palette size passed is the same number.
    std::array<UInt8, 256> neu{};
    for (SInt32 i = 0; i < eintraege; ++i) {
        const RGBColor k = Komplement(palette[i]);
        SInt64 beste = -1;
        for (SInt32 j = 0; j < eintraege; ++j) {
            // The distance needs 64 bits: a single squared difference can reach 65535 * 65535,
            // about 4.3 billion.
            const SInt64 dr = SInt64(palette[j].red) - k.red, dg = SInt64(palette[j].green) - k.green,
                         db = SInt64(palette[j].blue) - k.blue;
            const SInt64 d = dr * dr + dg * dg + db * db;
            // The strict comparison lets the lowest index win among equally near colours. In a
            // palette of black and white, index 0 maps to 1 and index 1 to 0.
            if (beste < 0 || d < beste) {
                beste = d;
                neu[std::size_t(i)] = UInt8(j);
            }
        }
    }
    return neu;
}

// Passes every pixel of an indexed buffer (1 to 8 bits) through the table.
void Indizesumsetzen(GWorldPtr gw, SInt32 tiefe, const std::array<UInt8, 256>& neu) {
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    const std::size_t rowbytes = std::size_t(PrvGetRowBytes(gw));
    UInt8* basis = Basis(gw);
    if (!basis) return;
    const UInt32 maske = (1u << tiefe) - 1;
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = basis + std::size_t(y) * rowbytes;
        for (SInt32 x = 0; x < breite; ++x) {
            const std::size_t bit = std::size_t(x) * std::size_t(tiefe);
            // The leftmost pixel sits in the high bits. At 4 bits, x = 3 starts at bit 12, which
            // is byte 1 with a shift of 0, its low nibble.
            const int schieben = 8 - tiefe - int(bit % 8);
            UInt8& b = z[bit / 8];
            const UInt32 index = (b >> schieben) & maske;
            // Only this pixel's bits are cleared and set, so the other pixels in the byte survive.
            b = UInt8((b & ~(maske << schieben)) | ((neu[index] & maske) << schieben));
        }
    }
}

}  // namespace

// Complements each byte in place, so 0 becomes 255, and a second call restores the data. Null data
// or a length of 0 or less does nothing.
void Invert8bit(void* daten, SInt32 laenge) {
    if (!daten || laenge <= 0) return;
    auto* p = static_cast<UInt8*>(daten);
    for (SInt32 i = 0; i < laenge; ++i) p[i] = UInt8(~p[i]);
}

// Swaps whole rows, padding included, from the outside in through one temporary row, which makes
// it independent of the depth. False means that this row could not be allocated and the buffer is
// unchanged; a null buffer counts as done.
bool Domirrorxgworld(GWorldPtr gw, SInt32 alertkontext) {
    if (!gw) return true;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    const SInt32 rowbytes = PrvGetRowBytes(gw);
    Ptr zeile = nullptr;
    if (!Speicherptrholen(zeile, rowbytes, 0, alertkontext)) return false;
    {
        GWorldLock sperre(gw);
        UInt8* basis = Basis(gw);
        // Each step settles two rows, so half the height is enough. Of 5 rows, 0 swaps with 4 and
        // 1 with 3, while row 2 stays.
        for (SInt32 y = 0; y < hoehe / 2; ++y) {
            UInt8* a = basis + std::size_t(y) * std::size_t(rowbytes);
            UInt8* b = basis + std::size_t(hoehe - 1 - y) * std::size_t(rowbytes);
            std::memcpy(zeile, a, std::size_t(rowbytes));
            std::memcpy(a, b, std::size_t(rowbytes));
            std::memcpy(b, zeile, std::size_t(rowbytes));
        }
    }
    DisposePtr(zeile);
    return true;
}

// Works in place and allocates nothing, so unlike Domirrorxgworld it has no failure to report. A
// null buffer or an unlisted depth changes nothing.
void Domirrorygworld(GWorldPtr gw) {
    if (!gw) return;
    const int tiefe = PrvGetPixelDepth(gw);
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    const std::size_t rowbytes = std::size_t(PrvGetRowBytes(gw));
    GWorldLock sperre(gw);
    UInt8* basis = Basis(gw);
    if (!basis || breite <= 0) return;

    switch (tiefe) {
        case 1:
        case 2:
        case 4: {
            const SInt32 proByte = 8 / tiefe;
            // A row is handled in whole bytes. Ten pixels at 1 bit give gerundet = 16, n = 2 and g
            // = 6.
            const SInt32 gerundet = (breite + proByte - 1) / proByte * proByte;
            const std::size_t n = std::size_t(gerundet) / std::size_t(proByte);
            const int g = int(gerundet - breite) * tiefe;  // padding bits now at the row's left
            const std::array<UInt8, 256>& t = *pv::processing::Tabellefuer(tiefe);
            for (SInt32 y = 0; y < hoehe; ++y) {
                UInt8* z = basis + std::size_t(y) * rowbytes;
                // Swapping puts the bytes in reverse order and the table reverses the pixels
                // inside each; both are needed for a true mirror.
                for (std::size_t k = 0; k < n / 2; ++k) {
                    const UInt8 a = z[k];
                    z[k] = t[z[n - 1 - k]];
                    z[n - 1 - k] = t[a];
                }
                // With an odd number of bytes the middle one has no partner, but its own pixels
                // still have to be reversed.
                if (n % 2) z[n / 2] = t[z[n / 2]];
                if (g > 0) {
                    // Shifts the row left by g bits so that the first real pixel is back at the
                    // left edge. Going upwards, z[k + 1] is read before it changes; the last byte
                    // is filled with zero bits.
                    for (std::size_t k = 0; k < n; ++k) {
                        const UInt8 naechstes = k + 1 < n ? z[k + 1] : 0;
                        z[k] = UInt8((z[k] << g) | (naechstes >> (8 - g)));
                    }
                }
            }
            break;
        }
        case 8:
            for (SInt32 y = 0; y < hoehe; ++y) {
                UInt8* z = basis + std::size_t(y) * rowbytes;
                // Stops at `breite`, so padding bytes at the row's end do not move into the
                // picture.
                std::reverse(z, z + breite);
            }
            break;
        case 16:
        case 32: {
            const std::size_t b = std::size_t(tiefe / 8);
            for (SInt32 y = 0; y < hoehe; ++y) {
                UInt8* z = basis + std::size_t(y) * rowbytes;
                for (SInt32 x = 0; x < breite / 2; ++x) {
                    UInt8* l = z + std::size_t(x) * b;
                    UInt8* r = z + std::size_t(breite - 1 - x) * b;
                    // Whole pixels trade places, so the bytes inside each keep their order. With
                    // an odd width the middle pixel stays.
                    std::swap_ranges(l, l + b, r);
                }
            }
            break;
        }
        default: break;
    }
}

void Bildinvertieren(Bildrec* bild, bool batch) {
    if (!bild || !bild->Bildgworld) return;
    const int bildtiefe = PrvGetPixelDepth(bild->Bildgworld);
    // The undo step is saved before the first change and covers just what will change: the palette
    // up to 8 bits, the pixels above. Batch runs save none, and with a selection none is saved at
    // this point.
    if (!Hatmarkierung(bild) && !batch)
        pv::services::Bildretten(bild, kUndotextinvertieren, bildtiefe <= 8 ? kUndoinhaltpalette : kUndoinhaltpixel,
                                 true);
    if (bildtiefe <= 8 && !Hatmarkierung(bild)) {
        // Indexed pixels: the colours are inverted, the indexes stay (an
        // index complement only inverts a grey ramp).
        const SInt32 eintraege = SInt32(1) << bildtiefe;
        for (SInt32 i = 0; i < eintraege; ++i) bild->Bildpalette[i] = Komplement(bild->Bildpalette[i]);
        if (bild->Transparenzaktiv) bild->Transparenzfarbe = Komplement(bild->Transparenzfarbe);
        Palettenachtabellen(bild, eintraege);
        pv::services::Bildgeaendert(bild, true, true, true, false);
        // Leaves before Arbeitsdaten is built, since this path changes no pixel and has no buffers
        // to give back.
        return;
    }
    Arbeitsdaten a(bild);
    if (a.puffer) {
        const int tiefe = PrvGetPixelDepth(a.puffer);
        UInt8* p = Basis(a.puffer);
        // A negative size would turn into a huge unsigned count, so it is raised to 0 and the
        // loops below do not run.
        const std::size_t n = std::size_t(std::max<SInt32>(a.bytes, 0));
        // The palette must stay as it is here, because pixels outside the selection use it too.
        if (p && tiefe <= 8) {
            // A selection of indexed pixels: each takes the palette's colour
            // nearest to the complement of its own.
            Indizesumsetzen(a.puffer, tiefe, Komplementindizes(bild->Bildpalette, SInt32(1) << tiefe));
        } else if (p && tiefe == 16) {
            // Big-endian words: the top bit is the high bit of the first byte.
            for (std::size_t i = 0; i + 1 < n; i += 2) {
                // 0x7F spares the top bit while all three 5-bit components flip: 0x0000 becomes
                // 0x7FFF.
                p[i] ^= 0x7F;
                p[i + 1] ^= 0xFF;
            }
        } else if (p && tiefe == 32) {
            for (std::size_t i = 0; i + 3 < n; i += 4) {
                // Byte 0 of each pixel keeps its value; just the three colour components flip.
                p[i + 1] = UInt8(~p[i + 1]);
                p[i + 2] = UInt8(~p[i + 2]);
                p[i + 3] = UInt8(~p[i + 3]);
            }
        }
    }
    a.Freigeben(true);
    pv::services::Bildgeaendert(bild, true, true, true, false);
}

// Runs the whole 32-bit image, whatever is selected, through the three curves of the resource
// chosen by `filmart`. Other depths, a missing resource or unreadable curves leave the image as it
// is.
void Negativinvertieren(Bildrec* bild, SInt32 filmart, bool batch) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe != 32 || PrvGetPixelDepth(bild->Bildgworld) != 32) return;
    Handle h = GetResource(kNegativkurventyp, ResID(kNegativkurvenbasisid + filmart));
    if (!h) return;
    pv::processing::Negativtabellen t;
    // The curves are worked into `t` here, so the resource can be released before any pixel is
    // touched.
    const bool gelesen = *h && pv::processing::Negativkurvenlesen(reinterpret_cast<const UInt8*>(*h),
                                                                  std::size_t(GetHandleSize(h)), t);
    ReleaseResource(h);
    if (!gelesen) return;
    // Saved only once the curves have been read, so a failed read leaves no undo step behind.
    if (!batch) pv::services::Bildretten(bild, kUndotextinvertieren, kUndoinhaltpixel, true);
    {
        GWorldLock sperre(bild->Bildgworld);
        UInt8* basis = Basis(bild->Bildgworld);
        SInt32 breite = 0, hoehe = 0;
        PrvGetGWorldSize(bild->Bildgworld, &breite, &hoehe);
        const std::size_t rowbytes = std::size_t(PrvGetRowBytes(bild->Bildgworld));
        for (SInt32 y = 0; basis && y < hoehe; ++y) {
            UInt8* z = basis + std::size_t(y) * rowbytes;
            for (SInt32 x = 0; x < breite; ++x) {
                UInt8* px = z + 4 * std::size_t(x);
                // Each component goes through its own table; px[0] is left alone.
                px[1] = t.kanal[0][px[1]];
                px[2] = t.kanal[1][px[2]];
                px[3] = t.kanal[2][px[3]];
            }
        }
    }
    if (!batch) pv::services::Bildgeaendert(bild, true, true, true, false);
}

void Filmorderinvertieren(Bildrec* bild, bool batch) {
    if (!bild) return;
    const SInt32 anzahl = bild->Filmframeanzahl;
    Handle liste = bild->Filmframes;
    // The order of the tests counts: anzahl > 0 is settled before the conversion to an unsigned
    // size, and it gives the clamp below a valid upper bound. A list that is too short stops the
    // command entirely.
    const bool listeok = liste && *liste && anzahl > 0 &&
                         std::size_t(GetHandleSize(liste)) >= std::size_t(anzahl) * sizeof(Filmframeeintrag);
    if (!listeok) return;
    auto* frames = reinterpret_cast<Filmframeeintrag*>(*liste);
    if (bild->Framegeaendert) {
        const SInt32 akt = std::clamp<SInt32>(bild->Filmaktuellesframe, 0, anzahl - 1);
        // Has to happen before the reversal, because `akt` is a position in the old order.
        pv::services::Gifframekopieren(bild, frames[akt].Framerect);
        frames = reinterpret_cast<Filmframeeintrag*>(*liste);  // the list may have moved
    }
    bild->Framegeaendert = false;
    // Swaps from both ends towards the middle: of 5 frames, 0 trades with 4 and 1 with 3, while
    // frame 2 stays.
    for (SInt32 j = 0; j < anzahl / 2; ++j) std::swap(frames[j], frames[anzahl - 1 - j]);
    pv::services::Bildnranspringen(bild, 0, !batch, batch ? 0 : 1, 0);
    pv::services::Bildgeaendert(bild, true, true, true, false);
}

void Spiegelnanderxachse(Bildrec* bild, bool geaendertmarkieren, SInt32 alertkontext, bool neuzeichnen) {
    if (!bild || !bild->Bildgworld) return;
    const bool markierung = Hatmarkierung(bild);
    Arbeitsdaten a(bild);
    // The whole image mirrored: its slices go with the pixels.
    if (!markierung && bild->Slices && *bild->Slices && bild->Sliceanzahl > 0) {
        const SInt32 n = std::min<SInt32>(bild->Sliceanzahl, SInt32(GetHandleSize(bild->Slices) / Size(sizeof(Sliceeintrag))));
        auto* slices = reinterpret_cast<Sliceeintrag*>(*bild->Slices);
        // One call per slice, because each rectangle sits inside a larger record and the
        // rectangles do not follow one another directly in memory.
        for (SInt32 i = 0; i < n; ++i) pv::processing::Slicesspiegeln(&slices[i].rechteck, 1, a.hoehe);
    }
    if (a.puffer) {
        Domirrorxgworld(a.puffer, alertkontext);
        // The alpha buffer has to turn with the pixels, or it would no longer lie over the places
        // it belongs to.
        if (a.alpha) Domirrorxgworld(a.alpha, alertkontext);
        // The whole image mirrored stands as the user turned it: EXIF
        // orientation 1 from now on.
        if (!markierung) {
            Exiforientationzuruecksetzen(bild);
            Framesspiegeln(bild, true, a.hoehe, alertkontext);
        }
    }
    a.Freigeben(true);
    Abschliessen(bild, geaendertmarkieren, neuzeichnen);
}

// The alert context stays unnamed because the left-right mirror allocates no memory.
// Framesspiegeln gets 0 for the same reason.
void Spiegelnanderyachse(Bildrec* bild, bool geaendertmarkieren, SInt32, bool neuzeichnen) {
    if (!bild || !bild->Bildgworld) return;
    const bool markierung = Hatmarkierung(bild);
    Arbeitsdaten a(bild);
    // Either buffer may be null; Domirrorygworld then returns at once.
    Domirrorygworld(a.puffer);
    Domirrorygworld(a.alpha);
    if (a.puffer && !markierung) {
        Exiforientationzuruecksetzen(bild);
        Framesspiegeln(bild, false, a.breite, 0);
    }
    a.Freigeben(true);
    Abschliessen(bild, geaendertmarkieren, neuzeichnen);
}

void Spiegeln_init() {
    static bool initialisiert = false;
    if (initialisiert) return;
    // Set before the call, so that a nested or later call returns at once.
    initialisiert = true;
    pv::services::Fensterutilities_init();
}
