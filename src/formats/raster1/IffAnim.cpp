// The frames an IFF file holds beside its first picture: the ILBM
// sub-forms of an ANIM, whose DLTA chunks (byte vertical delta, method 5)
// change the plane rows of the picture two frames back (store mode) or the
// last one (exclusive-or mode), and the colour-cycling steps of the CRNG
// ranges of a still picture. Both fill the image's frame list; the image
// itself keeps the first picture.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/FrameListBuild.h"
#include "formats/raster1/IffReading.h"
#include "foundation/Alerts.h"
#include "foundation/ProgressDialog.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

namespace {

using pv::bytes::ByteReader;
using pv::iff::Iffzustand;

// Grows one picture already read into a list of frames, by either of two entry points.
// Animframeslesen walks the sub-forms, lets Dltaanwenden patch one of two planar buffers, has
// Planarinpixel turn that buffer into pixels and copies them into a new frame. Farbzyklenerzeugen
// copies the finished pixels and renumbers their colours instead, and does nothing once a frame
// list exists. Both begin with Iffersterframe, ask Iffframeplatz before adding a frame and drop a
// list that ends with fewer than two. They return false only when a frame's buffer could not be
// made, and the image's own pixels are then gone too.
constexpr SInt32 kIffverzoegerung = 60;
constexpr SInt32 kIffentsorgung = 2;
constexpr SInt16 kMeldungdeltaart = 123;

// Drops the frame list with its frames (the image stays a still).
void Ifflisteaufgeben(Bildrec* bild) {
    if (Filmframeeintrag* f = pv::frames::FrameRecords(bild)) {
        // The buffers, colour tables and palettes hang on the records, so they must go before the
        // handle that holds those records.
        for (SInt32 i = 0; i < bild->Filmframeanzahl; ++i) {
            PrvDisposeGWorld(&f[i].Framegworld);
            PrvDisposeCTab(&f[i].Framefarbtabelle);
            if (f[i].Framepalette) DisposePtr(reinterpret_cast<Ptr>(f[i].Framepalette));
            f[i].Framepalette = nullptr;
        }
        DisposeHandle(bild->Filmframes);
    }
    bild->Filmframes = nullptr;
    bild->Filmframeanzahl = 0;
    bild->Filmtyp = FourCC("    ");
}

// A frame whose pixel buffer could not be made fails the whole read: the
// frames, the list and the image's pixel buffer go.
void Iffframesverwerfen(Bildrec* bild) {
    Ifflisteaufgeben(bild);
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
}

// Whether one more frame fits: the frames together hold no more pixels
// than one picture may (a small file of many tiny deltas must not claim
// gigabytes), and the list has a free slot.
bool Iffframeplatz(const Bildrec* bild) {
    const SInt64 pixel = SInt64(bild->Bildbreite) * bild->Bildhoehe;
    // The second limit of twice the picture lets frame 1 in even when the picture alone comes near
    // the maximum: with one frame present, (1 + 1) * pixel is exactly 2 * pixel.
    return bild->Filmframeanzahl < pv::frames::kFrameSlots &&
           (SInt64(bild->Filmframeanzahl) + 1) * pixel <= std::max(pv::graphics::MaxImagePixels(), 2 * pixel);
}

// Frame 0: the image's own picture.
bool Iffersterframe(Bildrec* bild, SInt32 modus) {
    if (!pv::frames::CreateFrameList(bild, FourCC("ILBM"), modus)) return false;
    if (!pv::frames::AddFirstFrame(bild, kIffverzoegerung)) {
        Ifflisteaufgeben(bild);
        return false;
    }
    Filmframeeintrag& f = pv::frames::FrameRecords(bild)[0];
    f.Frameentsorgung = kIffentsorgung;
    f.Frameeigenefarbtabelle = false;
    return true;
}

// Copies `zeilenbytes` per row of `pixel` into a frame's buffer.
void Iffzeilenkopieren(GWorldPtr gw, const UInt8* pixel, SInt32 zeilenbytes, SInt32 hoehe) {
    pv::bridges::GWorldLock sperre(gw);
    // The two row lengths can differ by padding, so the shorter one counts and neither buffer is
    // overrun.
    const std::size_t n = std::min<std::size_t>(std::size_t(zeilenbytes), std::size_t(PrvGetRowBytes(gw)));
    for (SInt32 y = 0; y < hoehe; ++y)
        std::memcpy(Zeilenanfang(gw, y), pixel + std::size_t(y) * std::size_t(zeilenbytes), n);
}

// Applies a DLTA of method 5 to the planar buffer (rows of `ebenen` plane
// rows of `eb` bytes). Writes below the last row are dropped.
void Dltaanwenden(ByteReader chunk, UInt8* puffer, SInt32 ebenen, SInt32 eb, SInt32 hoehe, bool exklusiv) {
    UInt32 versatz[16];
    // The chunk opens with 16 big-endian offsets, one for each plane, counted from the start of
    // the chunk.
    for (UInt32& v : versatz) v = chunk.u32be();
    if (!chunk.ok()) return;
    const std::size_t reihe = std::size_t(eb) * std::size_t(ebenen);
    for (SInt32 p = 0; p < std::min<SInt32>(ebenen, 16); ++p) {
        // An offset of 0 means the plane does not change; one past the end of the chunk is skipped
        // as well, and the other planes still get their changes.
        if (versatz[p] == 0 || versatz[p] >= chunk.size()) continue;
        ByteReader q = chunk.at(versatz[p]);
        for (SInt32 spalte = 0; spalte < eb && q.ok(); ++spalte) {
            const SInt32 ops = q.u8();
            // Each byte column starts again at the top row with its own count of operations. The
            // bytes 02 05 00 03 FF are two operations: skip rows 0 to 4, then write FF to rows 5,
            // 6 and 7.
            SInt64 zeile = 0;
            auto schreiben = [&](UInt8 wert) {
                if (zeile >= 0 && zeile < hoehe) {
                    // The plane rows of one picture row lie one after the other. With eb 40 and 5
                    // planes, row 2, plane 1, column 3 is byte 2 * 200 + 40 + 3 = 443.
                    UInt8& ziel = puffer[std::size_t(zeile) * reihe + std::size_t(p) * std::size_t(eb) + std::size_t(spalte)];
                    ziel = exklusiv ? UInt8(ziel ^ wert) : wert;
                }
                // The row advances even when the write was dropped, so the operation's data is
                // still read to its end and the next column starts at the right byte.
                ++zeile;
            };
            for (SInt32 op = 0; op < ops && q.ok(); ++op) {
                const UInt8 b = q.u8();
                if (!q.ok()) break;
                if (b == 0) {
                    const SInt32 anzahl = q.u8();
                    const UInt8 wert = q.u8();
                    if (!q.ok()) break;
                    for (SInt32 k = 0; k < anzahl; ++k) schreiben(wert);
                } else if (b & 0x80) {
                    for (SInt32 k = 0; k < (b & 127); ++k) {
                        const UInt8 wert = q.u8();
                        if (!q.ok()) break;
                        schreiben(wert);
                    }
                } else {
                    zeile += b;
                }
            }
        }
    }
}

// One planar frame as pixels of the image's depth (the colour modes as
// for the first picture).
void Planarinpixel(const Iffzustand& z, const UInt8* planar, SInt32 tiefe, const RGBColor* palette,
                   std::vector<UInt8>& werte, std::vector<UInt32>& werte32, std::vector<UInt8>& pixel,
                   SInt32& zeilenbytes) {
    // Plane rows are padded to whole 16-bit words: a width of 320 gives 40 bytes, 321 gives 42.
    // The stride follows bmhdbreite, while the pixels are counted by breite.
    const SInt32 eb = (z.bmhdbreite + 15) / 16 * 2;
    const std::size_t reihe = std::size_t(eb) * std::size_t(z.ebenen);
    // Up to 8 planes give one byte per pixel in werte, more give a 32-bit value in werte32; the
    // caller sizes only the one that is used.
    const bool tief = z.ebenen > 8;
    for (SInt32 y = 0; y < z.hoehe; ++y)
        pv::iff::Planarinchunkyzeile(planar + std::size_t(y) * reihe, z.ebenen, eb, z.breite,
                                     tief ? nullptr : werte.data() + std::size_t(y) * std::size_t(z.breite),
                                     tief ? werte32.data() + std::size_t(y) * std::size_t(z.breite) : nullptr);
    zeilenbytes = tiefe >= 16 ? z.breite * (tiefe / 8) : Bpsminimalbestimmen(tiefe, z.breite);
    pixel.assign(std::size_t(zeilenbytes) * std::size_t(z.hoehe), 0);
    if (tiefe == 32 && tief) {
        UInt8* p = pixel.data();
        for (UInt32 v : werte32) {
            // The lowest planes form the first colour byte after the empty one: a value of
            // 0x332211 is stored as 00 11 22 33.
            p[0] = 0, p[1] = UInt8(v), p[2] = UInt8(v >> 8), p[3] = UInt8(v >> 16);
            p += 4;
        }
    } else if (tiefe == 32) {
        pv::iff::Ham8wandeln(werte.data(), z.breite, z.hoehe, palette, pixel.data());
    } else if (tiefe == 16) {
        pv::iff::Farbmoduswandeln(z, werte.data(), z.breite, z.hoehe, palette, pixel.data());
    } else {
        for (SInt32 y = 0; y < z.hoehe; ++y)
            pv::iff::Chunkypacken(werte.data() + std::size_t(y) * std::size_t(z.breite), z.breite, tiefe,
                                  pixel.data() + std::size_t(y) * std::size_t(zeilenbytes));
    }
}

}  // namespace

namespace pv::iff {

// Returns true with the image left a still when there is nothing to animate or the list cannot be
// started. z is changed on the way: its planar buffer takes deltas, and colour chunks overwrite
// its settings for later frames.
bool Animframeslesen(Bildrec* bild, ByteReader daten, Iffzustand& z, SInt32 modus, Prozentdialogrec* prozent) {
    const SInt32 eb = (z.bmhdbreite + 15) / 16 * 2;
    const std::size_t groesse = std::size_t(eb) * std::size_t(z.ebenen) * std::size_t(z.hoehe);
    if (z.planar.size() != groesse || z.unterformen.empty()) return true;
    // The copy must be made before the first delta, since both buffers have to start from the
    // first picture.
    std::vector<UInt8> zweiter = z.planar;
    std::vector<UInt8>& erster = z.planar;
    const std::size_t pixelzahl = std::size_t(z.breite) * std::size_t(z.hoehe);
    std::vector<UInt8> werte(z.ebenen > 8 ? 0 : pixelzahl);
    std::vector<UInt32> werte32(z.ebenen > 8 ? pixelzahl : 0);
    std::vector<UInt8> pixel;
    if (!Iffersterframe(bild, modus)) return true;
    ProzentZahlSetzen(prozent, 0);

    RGBColor lauf[256];
    // The running palette starts as the image's and carries over from form to form, so a frame
    // without a CMAP keeps the colours last set.
    std::copy(bild->Bildpalette, bild->Bildpalette + 256, lauf);
    bool farbengeaendert = false, fremdeart = false;
    const SInt32 tiefe = bild->Bildtiefe;
    const std::size_t formen = z.unterformen.size() / 2;
    for (std::size_t i = 0; i < formen; ++i) {
        if (!Iffframeplatz(bild)) break;
        const SInt64 ende = z.unterformen[2 * i + 1];
        SInt32 art = 0;
        bool exklusiv = false;
        ByteReader delta;
        bool dlta = false;
        // unterformen holds pairs of start and end positions. The walk stops at the DLTA, so only
        // palette, mode and header chunks ahead of it affect this frame.
        for (SInt64 pos = z.unterformen[2 * i]; pos + 8 <= ende;) {
            ByteReader c = daten.at(UInt64(pos));
            const OSType id = c.fourcc();
            const SInt64 len = c.u32be();
            if (!c.ok()) break;
            const SInt64 anfang = pos + 8;
            // A length that runs past the sub-form is cut to what is left: 500 declared with 100
            // bytes remaining gives a slice of 100.
            const SInt64 da = std::max<SInt64>(0, std::min<SInt64>(len, ende - anfang));
            ByteReader k = daten.slice(std::size_t(anfang), std::size_t(da));
            if (id == FourCC("DLTA")) {
                delta = k;
                dlta = true;
                break;
            }
            if (id == FourCC("CMAP")) {
                SInt32 anzahl = 0;
                if (Cmaplesen(k, len, false, lauf, anzahl)) farbengeaendert = true;
            } else if (id == FourCC("CAMG")) {
                pv::iff::Camgsetzen(k.u32be(), z);
            } else if (id == FourCC("SHAM") || id == FourCC("CTBL")) {
                Shamlesen(k, len, id == FourCC("CTBL"), z);
            } else if (id == FourCC("ANHD")) {
                art = k.u8();
                // The method byte and these 19 bytes lead to offset 20, where the flag word
                // stands; its bit of value 2 selects exclusive-or.
                k.skip(19);
                exklusiv = (k.u32be() & 2) != 0;
            }
            // Chunks are padded to even length: one of 5 data bytes moves pos on by 8 + 5 + 1 =
            // 14.
            pos = anfang + len + (len & 1);
        }
        if (!dlta) continue;
        // In store mode the buffers alternate: frame 1 patches zweiter, frame 2 erster, and frame
        // 3 zweiter again, which then holds frame 1. Exclusive-or mode stays with zweiter, so each
        // change builds on the frame just made.
        std::vector<UInt8>& puffer = exklusiv || (bild->Filmframeanzahl & 1) ? zweiter : erster;
        if (art == 5) Dltaanwenden(delta, puffer.data(), z.ebenen, eb, z.hoehe, exklusiv);
        else fremdeart = true;
        SInt32 zeilenbytes = 0;
        Planarinpixel(z, puffer.data(), tiefe, tiefe <= 8 ? lauf : bild->Bildpalette, werte, werte32, pixel,
                      zeilenbytes);
        GWorldPtr gw = pv::frames::AddFrame(bild, 0, 0, z.breite, z.hoehe, tiefe, lauf, kIffverzoegerung, false);
        if (!gw) {
            Iffframesverwerfen(bild);
            return false;
        }
        Iffzeilenkopieren(gw, pixel.data(), zeilenbytes, z.hoehe);
        Filmframeeintrag& f = pv::frames::FrameRecords(bild)[bild->Filmframeanzahl - 1];
        f.Frameentsorgung = kIffentsorgung;
        // Once a CMAP has changed the palette, this stays set for all later frames.
        f.Frameeigenefarbtabelle = farbengeaendert;
        ProzentZahlSetzen(prozent, SInt32((i + 1) * 100 / formen));
    }
    if (bild->Filmframeanzahl < 2) Ifflisteaufgeben(bild);
    if (fremdeart) ALRTOK(kMeldungdeltaart, z.dateiname, Str255(), modus);
    return true;
}

// Each frame is a copy of the picture with the pixel values of one range rotated; the palette
// stays the same.
bool Farbzyklenerzeugen(Bildrec* bild, const Iffzustand& z, SInt32 modus, Prozentdialogrec* prozent) {
    if (z.bereiche.empty() || bild->Filmframes) return true;
    SInt32 schritte = 0;
    // This sum is also the number of frames aimed at, frame 0 included: ranges 4 to 7 and 10 to 12
    // give 4 + 3 = 7. It serves only the progress display.
    for (const Farbbereich& b : z.bereiche) schritte += b.oben - b.unten + 1;
    if (!Iffersterframe(bild, modus)) return true;
    const SInt32 breite = bild->Bildbreite, hoehe = bild->Bildhoehe, tiefe = bild->Bildtiefe;
    GWorldPtr quelle = bild->Bildgworld;
    pv::bridges::GWorldLock quellsperre(quelle);
    const SInt32 quellzeile = PrvGetRowBytes(quelle);
    SInt32 gemacht = 1;
    for (std::size_t n = 0; n < z.bereiche.size(); ++n) {
        const Farbbereich& b = z.bereiche[n];
        const SInt32 umfang = b.oben - b.unten + 1;
        // Step 0 shows the unchanged picture, which frame 0 already holds, so the first range
        // starts at 1. Later ranges include it.
        for (SInt32 s = n == 0 ? 1 : 0; s < umfang; ++s) {
            if (!Iffframeplatz(bild)) break;
            GWorldPtr gw = pv::frames::AddFrame(bild, 0, 0, breite, hoehe, tiefe, bild->Bildpalette,
                                                kIffverzoegerung, false);
            if (!gw) {
                Iffframesverwerfen(bild);
                return false;
            }
            UInt8 karte[256];
            for (int v = 0; v < 256; ++v) karte[v] = UInt8(v);
            // Values move up by s and wrap within the range: for 4 to 7 and s = 1, 4 becomes 5 and
            // 7 becomes 4. Values outside keep their number.
            for (SInt32 v = b.unten; v <= b.oben; ++v) karte[v] = UInt8(b.unten + (v - b.unten + s) % umfang);
            {
                pv::bridges::GWorldLock sperre(gw);
                const std::size_t k = std::size_t(std::min(quellzeile, PrvGetRowBytes(gw)));
                for (SInt32 y = 0; y < hoehe; ++y) {
                    UInt8* ziel = Zeilenanfang(gw, y);
                    std::memcpy(ziel, Zeilenanfang(quelle, y), k);
                    if (tiefe == 8)
                        for (SInt32 x = 0; x < breite; ++x) ziel[x] = karte[ziel[x]];
                }
            }
            pv::frames::FrameRecords(bild)[bild->Filmframeanzahl - 1].Frameentsorgung = kIffentsorgung;
            ++gemacht;
            if (schritte > 0) ProzentZahlSetzen(prozent, SInt32(SInt64(gemacht) * 100 / schritte));
        }
    }
    if (bild->Filmframeanzahl < 2) Ifflisteaufgeben(bild);
    return true;
}

}  // namespace pv::iff
