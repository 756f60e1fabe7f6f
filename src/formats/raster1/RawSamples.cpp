// The shared reader of plain sample data.
//
// The value range of the scaled grey kinds (4 to 9) is found in a pass of
// its own over the same samples the decoding reads, with the same reading
// of each kind (6 unsigned, 7 signed), so the two always agree. Constant
// data (no range) keeps the samples' own values, clamped to 0..255.
#include "formats/raster1/RawSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/RawScaleDialog.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "records/LoadOptions.h"

namespace pv::raster1 {

// Reads the two halves in file order and joins them by value, so the result does not depend on the
// host's own byte order. With le set, the bytes 01 00 00 00 00 00 00 00 give 1; without it the
// same bytes give 2 to the power of 56.
UInt64 RohU64(const UInt8* p, bool le) {
    const UInt64 a = RohU32(p, le), b = RohU32(p + 4, le);
    return le ? (b << 32) | a : (a << 32) | b;
}

// The byte order is settled on the integer first; only then are the finished bits copied into the
// float. memcpy is used because reading p through a float pointer would break the alignment and
// aliasing rules.
float RohF32(const UInt8* p, bool le) {
    const UInt32 u = RohU32(p, le);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

double RohF64(const UInt8* p, bool le) {
    const UInt64 u = RohU64(p, le);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

namespace {

// Upper limit of slots in a frame list, the copy of the image in slot 0 included. Rawdatenlesen
// caps its frame count at the same number, so change both together.
constexpr SInt32 kFramehoechstzahl = 4097;

// Fetched from the handle again at each use: the block of a Handle may move when memory is
// allocated, so the pointer must not be kept across an allocation.
Filmframeeintrag* Rohframes(Bildrec* bild) { return reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes); }

// The capacity is derived from the size of the handle and stored nowhere else; Filmframeanzahl
// counts only the slots in use.
SInt32 Rohframeplaetze(const Bildrec* bild) {
    return bild->Filmframes ? SInt32(GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag))) : 0;
}

// Disposes everything an entry owns and then blanks it, so that no stale pointers remain. It
// serves list slots as well as the local entry that Frameanhaengen could not store.
void Rohframefreigeben(Filmframeeintrag& f) {
    PrvDisposeGWorld(&f.Framegworld);
    PrvDisposeCTab(&f.Framefarbtabelle);
    if (f.Framepalette) DisposePtr(reinterpret_cast<Ptr>(f.Framepalette));
    f = Filmframeeintrag{};
}

}  // namespace

// Needs a decoded image and no existing list. On success the list holds exactly one frame, a clone
// of the image; on failure the new list is taken down again and the image itself stays untouched.
bool Framelisteanlegen(Bildrec* bild, OSType typ, SInt32 plaetze, SInt32 verzoegerung, SInt32 modus) {
    if (!bild || !bild->Bildgworld || bild->Filmframes) return false;
    plaetze = std::clamp<SInt32>(plaetze, 1, kFramehoechstzahl);
    Handle h = nullptr;
    if (!Speicherhdlholen(h, SInt32(sizeof(Filmframeeintrag)) * plaetze, 0, false, bild->Bildbreite, bild->Bildhoehe,
                          bild->Bildtiefe, modus))
        return false;
    // Slots not yet filled then hold null pointers instead of leftover memory.
    std::memset(*h, 0, sizeof(Filmframeeintrag) * std::size_t(plaetze));
    bild->Filmframes = h;
    bild->Filmframeanzahl = 0;
    bild->Filmtyp = typ;
    bild->Filmaktuellesframe = 0;
    // Frame 0 is a copy of the image itself.
    CTabHandle tabelle = nullptr;
    GWorldPtr kopie = nullptr;
    // Above 8 bits there is no colour table and tabelle stays null. At 8 bits or less the clone is
    // attempted only once its own table exists.
    if (bild->Bildtiefe > 8 || PrvNewCTab(bild->Bildpalette, &tabelle, SInt16(bild->Bildtiefe)) == noErr)
        kopie = Clonegworld(bild->Bildgworld, tabelle);
    if (!kopie || !Frameanhaengen(bild, kopie, tabelle, bild->Bildpalette, verzoegerung)) {
        // Without a clone Frameanhaengen never ran, so the table is still owned here. If it did
        // run and failed, it has already released both, and disposing the table again would free
        // it twice.
        if (!kopie) PrvDisposeCTab(&tabelle);
        DisposeHandle(bild->Filmframes);
        bild->Filmframes = nullptr;
        bild->Filmframeanzahl = 0;
        bild->Filmtyp = FourCC("    ");
        return false;
    }
    // Has to follow the append, because Frameanhaengen overwrites the whole slot with a fresh
    // entry.
    Rohframes(bild)[0].Frameerzeugt = true;
    return true;
}

// Takes over gw and tabelle in every case: they end up in the list or are disposed before false is
// returned, so callers must not release them afterwards. The palette is only copied and stays with
// the caller.
bool Frameanhaengen(Bildrec* bild, GWorldPtr gw, CTabHandle tabelle, const RGBColor* palette, SInt32 verzoegerung) {
    Filmframeeintrag f{};
    f.Framegworld = gw;
    f.Framefarbtabelle = tabelle;
    if (!bild || !bild->Filmframes || bild->Filmframeanzahl >= Rohframeplaetze(bild)) {
        Rohframefreigeben(f);
        return false;
    }
    if (palette) {
        f.Framepalette = reinterpret_cast<RGBColor*>(NewPtrClear(sizeof(RGBColor) * 256));
        if (!f.Framepalette) {
            Rohframefreigeben(f);
            return false;
        }
        // Copies 256 entries whatever the depth, so a palette that is passed in must have that
        // many.
        std::copy(palette, palette + 256, f.Framepalette);
    }
    PrvSetLongRect(&f.Framerect, 0, 0, bild->Bildbreite, bild->Bildhoehe);
    f.Frametiefe = bild->Bildtiefe;
    f.Frameverzoegerung = verzoegerung;
    // The list is addressed only now, after NewPtrClear, since that allocation may move the block.
    // The count goes up last and thus covers only complete entries.
    Rohframes(bild)[bild->Filmframeanzahl] = f;
    ++bild->Filmframeanzahl;
    return true;
}

// Call this once the last frame has been appended. A list that never got beyond the copy of the
// image is dissolved, so afterwards there are either at least two frames or no list.
void Framelisteabschliessen(Bildrec* bild) {
    if (!bild || !bild->Filmframes || bild->Filmframeanzahl > 1) return;
    for (SInt32 i = 0; i < bild->Filmframeanzahl; ++i) Rohframefreigeben(Rohframes(bild)[i]);
    DisposeHandle(bild->Filmframes);
    bild->Filmframes = nullptr;
    bild->Filmframeanzahl = 0;
    bild->Filmtyp = FourCC("    ");
}

}  // namespace pv::raster1

namespace {

using namespace pv::raster1;

// Bytes of one sample of the scaled grey kinds 4 to 9 (0 for others).
SInt32 Rohsamplebytes(SInt32 art) {
    switch (art) {
        case 4:
        case 5: return 2;
        case 6:
        case 7:
        case 8: return 4;
        case 9: return 8;
        // Rawpixelumsetzen also asks for kinds that are not scaled; its branches for those do not
        // use the size.
        default: return 0;
    }
}

// The sample at p as the range pass and the decoding both read it; false
// when it takes no part in the value range (-32,768 of the signed 16-bit
// kind, floats that are not normal).
bool Rohsample(const UInt8* p, SInt32 art, bool le, double& v) {
    switch (art) {
        case 4: v = RohU16(p, le); return true;
        case 5: {
            const SInt16 s = SInt16(RohU16(p, le));
            // v is set even when false is returned, because the decoding ignores the result and
            // draws the sample anyway.
            v = s;
            return s != -32768;
        }
        case 6: v = double(RohU32(p, le)); return true;
        case 7: v = double(SInt32(RohU32(p, le))); return true;
        case 8: {
            const float f = RohF32(p, le);
            v = f;
            // FP_NORMAL leaves out zero as well as NaN, infinities and denormals. Samples 0, 5 and
            // 10 therefore give the range 5 to 10, and the 0 is drawn as (0 - 5) * 51, clamped to
            // 0.
            return std::fpclassify(f) == FP_NORMAL;
        }
        case 9: v = RohF64(p, le); return std::fpclassify(v) == FP_NORMAL;
        default: v = 0; return false;
    }
}

// Maps tief to 0 and the upper limit to 255. For a range of 100 to 151 skala is 5, so 110 becomes
// 50, while 90 gives -50 and is clamped to 0.
UInt8 Rohpixel(double v, double tief, double skala) {
    const double w = std::round((v - tief) * skala);
    // Must come before the cast, as converting NaN to an integer is undefined. Infinite samples
    // become 0 too, not 255.
    if (!std::isfinite(w)) return 0;
    return UInt8(std::clamp(w, 0.0, 255.0));
}

// The two sizes differ where samples are converted: a signed 16-bit grey sample takes 16 bits in
// the file but 8 in the image.
struct Rohlayout {
    SInt32 bitsprosample{};  // bits per pixel in the file (frame size)
    SInt32 tiefe{};          // image depth
    bool alpha{};
};

// Rejects unknown combinations before anything in the image record is changed. Grey data
// (farbmodus 0) ignores untermodus; the 16-bit colour kind does so as well.
bool Layoutbestimmen(const Rawleseauftrag& a, Rohlayout& l) {
    if (a.farbmodus == 0) {
        static constexpr SInt32 kBits[] = {1, 2, 4, 8, 16, 16, 32, 32, 32, 64};
        if (a.sampleart < 0 || a.sampleart > 9) return false;
        l.bitsprosample = kBits[a.sampleart];
        // Kinds 0 to 3 are copied at their own depth, all higher ones are scaled down to 8 bits.
        l.tiefe = a.sampleart <= 3 ? l.bitsprosample : 8;
        return true;
    }
    if (a.sampleart == 0) {
        l.bitsprosample = 16;
        l.tiefe = 16;
        return true;
    }
    if (a.sampleart != 1 || a.untermodus < 0 || a.untermodus > 4) return false;
    l.tiefe = 32;
    l.bitsprosample = a.untermodus <= 1 ? 24 : a.untermodus <= 3 ? 32 : 16;
    l.alpha = a.untermodus == 2 || a.untermodus == 3;
    return true;
}

// The value range of the scaled grey kinds: low and high of the counted
// samples, or mean -/+ factors x deviation with the statistic on.
void Wertebereich(const Rawleseauftrag& a, SInt32 bildbreite, SInt32 hoehe, double& tief, double& hoch) {
    const SInt32 bytes = Rohsamplebytes(a.sampleart);
    const bool le = a.byteordnung != 0;
    // The sign of the offset is dropped, so -512 and 512 start at the same byte. It is widened
    // first because the magnitude of the smallest 32-bit number does not fit into 32 bits.
    const SInt64 start = std::abs(SInt64(a.offset));
    tief = std::numeric_limits<double>::infinity();
    hoch = -std::numeric_limits<double>::infinity();
    double summe = 0;
    SInt64 anzahl = 0;
    bool abgebrochen = false;
    Prozentbalkenzeichnen(a.prozent, false);
    SInt64 pos = start;
    for (SInt32 y = 0; y < hoehe && pos < a.laenge && !abgebrochen; ++y) {
        for (SInt32 x = 0; x < bildbreite; ++x, pos += bytes) {
            // With data that ends early, the range comes from the samples that are there.
            if (pos + bytes > a.laenge) break;
            double v;
            if (!Rohsample(a.daten + pos, a.sampleart, le, v)) continue;
            tief = std::min(tief, v);
            hoch = std::max(hoch, v);
            summe += v;
            ++anzahl;
        }
        // This pass counts only up to 50: with 200 rows, row 99 reports 25 and the last row 50.
        Prozentzahlsetzenmitabbrechen(a.prozent, SInt16((SInt64(y) * 50 + 50) / hoehe), true, abgebrochen);
    }
    const Parameterrec& p = pv::prefs::Settings();
    const bool statistik = (a.sampleart == 5 || a.sampleart == 8 || a.sampleart == 9) && p.Openfitsusesstatistic;
    // Leaving here keeps plain minimum and maximum, and also avoids dividing by a count of zero
    // below.
    if (!statistik || anzahl == 0) return;
    const double mittel = summe / double(anzahl);
    // The deviation needs the finished mean, hence a second walk. It must skip the same samples as
    // the first, since anzahl is its divisor.
    double quadrate = 0;
    pos = start;
    for (SInt32 y = 0; y < hoehe && pos < a.laenge; ++y) {
        for (SInt32 x = 0; x < bildbreite; ++x, pos += bytes) {
            if (pos + bytes > a.laenge) break;
            double v;
            if (Rohsample(a.daten + pos, a.sampleart, le, v)) quadrate += (v - mittel) * (v - mittel);
        }
    }
    const double abweichung = std::sqrt(quadrate / double(anzahl));
    // The settings are stored in units of 1/65536. With mean 100 and deviation 10, an Openfitsmax
    // of 131072 means factor 2 and a high of 120. The limits may lie outside the real sample
    // values.
    hoch = mittel + double(p.Openfitsmax) / 65536.0 * abweichung;
    tief = mittel - double(p.Openfitsmin) / 65536.0 * abweichung;
}

// Floats in host order for the scale dialog's histogram and preview.
std::vector<UInt8> Hostkopie(const Rawleseauftrag& a, SInt32 bildbreite, SInt32 hoehe) {
    const SInt32 bytes = Rohsamplebytes(a.sampleart);
    const SInt64 start = std::abs(SInt64(a.offset));
    // Called only for kinds 8 and 9, so bytes is 4 or 8 and never zero. The lower bound of 0
    // covers an offset beyond the end of the data.
    const SInt64 verfuegbar = std::max<SInt64>(0, a.laenge - start) / bytes;
    const SInt64 anzahl = std::min<SInt64>(SInt64(bildbreite) * hoehe, verfuegbar);
    std::vector<UInt8> kopie;
    try {
        kopie.resize(std::size_t(anzahl * bytes));
    } catch (...) {
        // Running out of memory yields the same empty vector as having no samples; the caller
        // passes the actual size on to the dialog.
        return {};
    }
    const bool le = a.byteordnung != 0;
    for (SInt64 i = 0; i < anzahl; ++i) {
        const UInt8* q = a.daten + start + i * bytes;
        if (bytes == 4) {
            const float f = RohF32(q, le);
            std::memcpy(kopie.data() + i * 4, &f, 4);
        } else {
            const double d = RohF64(q, le);
            std::memcpy(kopie.data() + i * 8, &d, 8);
        }
    }
    return kopie;
}

}  // namespace

// Decodes one frame that starts at offset; Rawdatenlesen calls it for the image and again for each
// further frame, with the same tief and skala. breite must be the widened image width, not the one
// requested. Pixels without data stay 0.
void Rawpixelumsetzen(const UInt8* daten, SInt32 offset, SInt32 laenge, GWorldPtr ziel, SInt32 breite, SInt32 hoehe,
                      SInt32 tiefe, bool& abgebrochen, SInt32 farbmodus, SInt32 sampleart, SInt32 untermodus,
                      SInt32 verschraenkt, double tief, double skala, SInt32 modus, Prozentdialogrec* prozent,
                      SInt32 byteordnung) {
    (void)modus;
    if (!ziel || !daten || breite <= 0 || hoehe <= 0) return;
    pv::bridges::GWorldLock sperre(ziel);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(ziel));
    const SInt32 zb = PrvGetRowBytes(ziel);
    // The reading below skips whatever lies past the end of the data, so the pixels must be zeroed
    // beforehand.
    std::memset(basis, 0, std::size_t(SInt64(zb) * hoehe));
    const SInt64 l = std::max<SInt32>(laenge, 0);
    const SInt64 start = std::abs(SInt64(offset));
    SInt64 pos = start;
    const bool le = byteordnung != 0;
    const SInt32 quellzeile = Bpsminimalbestimmen(tiefe, breite);
    // True if all n bytes from p on lie inside the data; the reads below depend on it. The sums
    // are 64-bit, so large offsets do not wrap.
    auto da = [&](SInt64 p, SInt64 n) { return p >= 0 && p + n <= l; };

    // Mosaic data: each 2 x 2 block of samples holds one red, one blue and two green values and
    // colours a 2 x 2 block of pixels.
    if (farbmodus == 1 && sampleart == 1 && untermodus == 4) {
        const SInt64 w = breite;
        // The sample width is inferred from the amount of data. 640 x 480 needs 614,400 bytes at
        // 16 bits per sample; if fewer remain after the offset, each sample is taken as one byte.
        const bool einzelbytes = l - start < 2 * w * hoehe;
        for (SInt32 y = 0; y < hoehe; y += 2) {
            UInt8* oben = basis + SInt64(y) * zb;
            UInt8* unten = y + 1 < hoehe ? basis + SInt64(y + 1) * zb : nullptr;
            // Two rows of 16-bit samples take 4 * w bytes, so at width 640 the pair at y = 2
            // starts 2,560 bytes after start.
            const SInt64 zeilenanfang = einzelbytes ? pos : start + 4 * w * (y / 2);
            for (SInt32 x = 0; x < breite; x += 2) {
                UInt8 ro = 0, go = 0, bo = 0, gu = 0, ru = 0, bu = 0;
                if (einzelbytes) {
                    const SInt64 p = zeilenanfang + x;
                    UInt8 va = 0, vb = 0, vc = 0, vd = 0;
                    // The w + 2 bytes reach to the last sample of the block in the second row. If
                    // any are missing, the whole block stays black.
                    if (da(p, w + 2)) va = daten[p], vb = daten[p + 1], vc = daten[p + w], vd = daten[p + w + 1];
                    // Single bytes have blue at the top left and red at the bottom right, the
                    // 16-bit form has them the other way round. Red and blue go to both rows,
                    // while each row keeps its own green.
                    ro = ru = vd, go = vb, gu = vc, bo = bu = va;
                } else {
                    const SInt64 p = zeilenanfang + 2 * SInt64(x);
                    const SInt64 q = p + 2 * w;
                    UInt8 va = 0, vb = 0, vc = 0, vd = 0;
                    if (da(p, 4) && da(q, 4)) {
                        // Keeps bits 4 to 11, the upper eight of a 12-bit sample: 0x0ABC becomes
                        // 0xAB. These samples are read as little-endian whatever byteordnung says.
                        va = UInt8(RohU16(daten + p, true) >> 4);
                        vb = UInt8(RohU16(daten + p + 2, true) >> 4);
                        vc = UInt8(RohU16(daten + q, true) >> 4);
                        vd = UInt8(RohU16(daten + q + 2, true) >> 4);
                    }
                    ro = ru = va, go = vb, gu = vc, bo = bu = vd;
                }
                // At an odd width the last block fills one column only, and at an odd height unten
                // is null for the last row.
                for (SInt32 k = 0; k < 2 && x + k < breite; ++k) {
                    UInt8* o = oben + 4 * SInt64(x + k);
                    o[1] = ro, o[2] = go, o[3] = bo;
                    if (unten) {
                        UInt8* u = unten + 4 * SInt64(x + k);
                        u[1] = ru, u[2] = gu, u[3] = bu;
                    }
                }
            }
            if (einzelbytes) pos += 2 * w;
        }
        return;
    }

    const SInt32 bytes = Rohsamplebytes(sampleart);
    const SInt64 ebene = SInt64(breite) * hoehe;
    for (SInt32 y = 0; y < hoehe && pos < l && !abgebrochen; ++y) {
        UInt8* z = basis + SInt64(y) * zb;
        if (farbmodus == 0 && sampleart <= 3) {
            // File and image pack these pixels alike, so whole bytes are copied. Inversion is not
            // done here; that flag goes only into the setting of the palette.
            for (SInt32 i = 0; i < quellzeile; ++i)
                if (da(pos + i, 1)) z[i] = daten[pos + i];
            pos += quellzeile;
        } else if (farbmodus == 0) {
            for (SInt32 x = 0; x < breite; ++x, pos += bytes) {
                if (!da(pos, bytes)) continue;
                double v;
                // The result is ignored on purpose of drawing every sample: one that was left out
                // of the range is still scaled and clamped like the rest.
                Rohsample(daten + pos, sampleart, le, v);
                z[x] = Rohpixel(v, tief, skala);
            }
        } else if (sampleart == 0) {
            for (SInt32 x = 0; x < breite; ++x, pos += 2) {
                if (!da(pos, 2)) continue;
                // The image keeps 16-bit pixels with the high byte first, so little-endian bytes
                // 34 12 are stored as 12 34.
                z[2 * x] = daten[pos + (le ? 1 : 0)];
                z[2 * x + 1] = daten[pos + (le ? 0 : 1)];
            }
        } else if (verschraenkt == 0) {
            // Planes of width x height bytes, one after another.
            static constexpr SInt32 kEbenen[4][4] = {
                {1, 2, 3, -1},  // RGB: red, green, blue
                {3, 2, 1, -1},  // BGR
                {0, 1, 2, 3},   // ARGB
                {3, 2, 1, 0},   // BGRA
            };
            // Gives the target byte within a pixel for each plane: 0 is alpha, 1 to 3 are red,
            // green and blue. The -1 ends the loop after three planes.
            const SInt32* ziele = kEbenen[untermodus];
            for (SInt32 x = 0; x < breite; ++x) {
                const SInt64 i = SInt64(y) * breite + x;
                for (SInt32 e = 0; e < 4 && ziele[e] >= 0; ++e) {
                    // Computed from start, as pos does not move in this branch. At 640 x 480,
                    // pixel x = 5, y = 2 of the second plane lies at start + 307,200 + 1,285.
                    const SInt64 p = start + e * ebene + i;
                    if (da(p, 1)) z[4 * x + ziele[e]] = daten[p];
                }
            }
        } else {
            const SInt32 n = untermodus <= 1 ? 3 : 4;
            for (SInt32 x = 0; x < breite; ++x) {
                // pos stays put when fewer than n bytes remain, so all later pixels fail the same
                // test and stay 0.
                if (!da(pos, n)) continue;
                const UInt8* q = daten + pos;
                UInt8* p = z + 4 * x;
                switch (untermodus) {
                    case 0: p[1] = q[0], p[2] = q[1], p[3] = q[2]; break;
                    case 1: p[3] = q[0], p[2] = q[1], p[1] = q[2]; break;
                    case 2: p[0] = q[0], p[1] = q[1], p[2] = q[2], p[3] = q[3]; break;
                    default: p[3] = q[0], p[2] = q[1], p[1] = q[2], p[0] = q[3]; break;
                }
                pos += n;
            }
        }
        // The cap is needed because of the added 100: with l = 50 and pos = 50 the quotient would
        // be 102.
        if (l > 0)
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(std::min<SInt64>(100, (pos * 100 + 100) / l)), true,
                                          abgebrochen);
    }
}

// Returns true once the image itself is decoded, even if further frames could not be added. On
// false, a.abgebrochen tells a cancel by the user from an error.
bool Rawdatenlesen(Rawleseauftrag& a) {
    Bildrec* bild = a.bild;
    a.abgebrochen = false;
    if (!bild || !a.daten || a.laenge < 0) return false;
    Rohlayout layout;
    if (!Layoutbestimmen(a, layout)) return false;
    Infotitelausgebennr(a.prozent, a.titel);
    SInt32 breite = a.breite, hoehe = a.hoehe;
    Bereichstest(breite, 1, 16384);
    Bereichstest(hoehe, 1, 16384);
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = layout.tiefe;
    if (a.farbmodus == 0) Graustufenpalettesetzen(bild->Bildpalette, SInt16(layout.tiefe), a.invertiert != 0);
    // Widens the image to the full row of bytes: a 2-byte row at depth 1 gives 16 pixels. Range,
    // decoding and frame size all use this width so that they step through the file alike.
    const SInt32 bildbreite = Bpsminimalbestimmen(layout.tiefe, breite) * 8 / layout.tiefe;
    bild->Bildbreite = bildbreite;
    // From here on each way out has to call Zaehler_stoppen.
    Zaehler_starten(bild);

    double tief = 0, skala = 1;
    const bool skaliert = a.farbmodus == 0 && a.sampleart >= 4;
    if (skaliert) {
        double hoch = 0;
        Wertebereich(a, bildbreite, hoehe, tief, hoch);
        // Only the float kinds ask the user. This happens before the image is allocated, so a
        // cancel has no pixels to release.
        if ((a.sampleart == 8 || a.sampleart == 9) && !a.ohneskalierungsdialog) {
            std::vector<UInt8> kopie = Hostkopie(a, bildbreite, hoehe);
            const double anfangtief = tief, anfanghoch = hoch;
            if (PasPVDoGetScaleValuesForRaw(kopie.data(), bildbreite, hoehe, a.sampleart == 8 ? 3 : 2, tief, hoch,
                                            anfangtief, anfanghoch, 0, a.ohneskalierungsdialog,
                                            SInt32(std::min<std::size_t>(kopie.size(), 0x7FFFFFFF)),
                                            a.vorgabe) != 0) {
                a.abgebrochen = true;
                Zaehler_stoppen(bild);
                return false;
            }
        }
        skala = 255.0 / (hoch - tief);
        // Written as a negation so that NaN limits are caught as well. Constant samples of 200 end
        // up as pixel value 200, constant samples of 300 as 255.
        if (!(hoch > tief) || !std::isfinite(skala) || !std::isfinite(tief)) {
            // Constant data, or no sample counted: the samples keep their values.
            tief = 0;
            skala = 1;
        }
    }

    if (pv::graphics::PictureTooLarge(bildbreite, hoehe)) {
        Zaehler_stoppen(bild);
        Systemalrtausfuehren(memFullErr, Str255(), a.modus);
        return false;
    }
    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, bildbreite, hoehe, SInt16(layout.tiefe),
                                           bild->Bildpalette, &bild->Bildfarbtabelle);
    if (err != noErr) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Zaehler_stoppen(bild);
        Systemalrtausfuehren(SInt16(err), Str255(), a.modus);
        return false;
    }
    Prozentbalkenzeichnen(a.prozent, false);
    bool abgebrochen = false;
    Rawpixelumsetzen(a.daten, a.offset, a.laenge, bild->Bildgworld, bildbreite, hoehe, layout.tiefe, abgebrochen,
                     a.farbmodus, a.sampleart, a.untermodus, a.verschraenkt, tief, skala, a.modus, a.prozent,
                     a.byteordnung);
    if (abgebrochen) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Zaehler_stoppen(bild);
        a.abgebrochen = true;
        return false;
    }

    // Further frames.
    const bool frames = a.frames >= 0 ? a.frames != 0 : pv::prefs::Settings().Openrawframes != 0;
    const SInt64 framegroesse = SInt64(layout.bitsprosample) * bildbreite * hoehe / 8;
    const SInt64 start = std::abs(SInt64(a.offset));
    // At least two whole frames must follow the offset. With frames of 307,200 bytes and an offset
    // of 512, that takes 614,912 bytes; a remainder shorter than a frame is ignored.
    if (frames && framegroesse > 0 && start + 2 * framegroesse <= a.laenge) {
        const SInt64 anzahl = std::min<SInt64>((a.laenge - start) / framegroesse, 4097);
        if (Framelisteanlegen(bild, FourCC("RAW "), SInt32(anzahl), 60, a.modus)) {
            // Starts at 1 because Framelisteanlegen has already stored the image as frame 0. A
            // cancel in this loop only stops adding frames; the image is kept.
            for (SInt64 k = 1; k < anzahl && !abgebrochen; ++k) {
                GWorldPtr gw = nullptr;
                CTabHandle tabelle = nullptr;
                const SInt32 e = Prvnewgworldandctab(&gw, bildbreite, hoehe, SInt16(layout.tiefe), bild->Bildpalette,
                                                     &tabelle);
                if (e != noErr) {
                    PrvDisposeGWorld(&gw);
                    PrvDisposeCTab(&tabelle);
                    Systemalrtausfuehren(SInt16(e), Str255(), a.modus);
                    break;
                }
                // Scaling is taken over from the first frame, so equal samples look equal in all
                // frames. For mosaic data at least one full 16-bit frame remains at each start, so
                // every frame is read with two bytes per sample.
                Rawpixelumsetzen(a.daten, SInt32(start + k * framegroesse), a.laenge, gw, bildbreite, hoehe,
                                 layout.tiefe, abgebrochen, a.farbmodus, a.sampleart, a.untermodus, a.verschraenkt,
                                 tief, skala, a.modus, nullptr, a.byteordnung);
                // No cleanup on failure, as Frameanhaengen has then already disposed gw and
                // tabelle.
                if (!Frameanhaengen(bild, gw, tabelle, a.farbmodus == 0 ? bild->Bildpalette : nullptr, 60)) break;
            }
            Framelisteabschliessen(bild);
        }
    }

    Zaehler_stoppen(bild);
    // Format name and code are set only after success, so a failed read leaves them as they were.
    Stringholen(a.formatname, bild->Formatname);
    bild->Formatcode = a.formatcode;
    // Only the ARGB and BGRA orders fill byte 0 of the pixels. The call is made for the main image
    // alone, after frame 0 was cloned from it.
    if (layout.alpha)
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, a.modus,
                           false);
    return true;
}
