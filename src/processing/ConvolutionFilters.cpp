/*
 * Applies square weight matrices to 8-bit grey and 32-bit images, for sharpening, the built-in and
 * user-defined 3 x 3 filters and matrices found by name. The commands prepare the image, open the
 * progress dialog and choose the path by depth; both paths meet in one routine that picks the
 * divisor and sum type and runs row by row through Nachbarschaftslauf. Grey images with a
 * descending palette are inverted before filtering and again after it. The 3 x 3 path can repeat
 * passes and be stopped, while the named matrices run once to the end.
 */
#include "processing/ConvolutionFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/UpperCalls.h"
#include "platform/bytes/ByteReader.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Cursors.h"
#include "prefs/Parameterrec.h"
#include "processing/DepthChange.h"
#include "processing/Neighbourhood.h"
#include "processing/PixelAccess.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"

namespace {

using pv::processing::detail::Nachbarergebnis;
using pv::processing::detail::Nachbarschaftslauf;

constexpr SInt16 kFaltungundotext = 25;
constexpr SInt16 kFaltunggewandeltnotiz = 26;
constexpr SInt16 kMatrixfehltalert = 60;
constexpr SInt16 kArbeitetext = 169;
constexpr SInt16 kSchaerfentitel = 170;
constexpr SInt16 kMatrixtitel = 211;
constexpr SInt16 kMatrixnametext = 475;

// One output row of an n x n matrix: the sums of all bytes of each pixel in
// `summe` (alpha included, never written back), then divided, limited and
// written. T is the sum's type: 32 bits when no sum can overflow it.
template <typename T>
void ConvolutionZeile(const UInt8* const* q, UInt8* ziel, SInt32 breite, int bpp, int n, const SInt32* w,
                      SInt32 teiler, bool nullenauslassen) {
    // Kept per thread, so rows worked on at the same time never share sums and the memory is
    // reused from row to row. The assign below resets every sum to 0.
    thread_local std::vector<T> summe;
    const std::size_t m = std::size_t(breite) * bpp;
    summe.assign(m, T(0));
    T* s = summe.data();
    const int r = n / 2;
    for (int ky = 0; ky < n; ++ky) {
        for (int kx = 0; kx < n; ++kx) {
            const T g = T(w[ky * n + kx]);
            // Skipping a zero weight only saves time, since it would add nothing to any sum.
            if (g == 0 && nullenauslassen) continue;
            // Shifts the whole source row by kx - r pixels. With n = 3 the reads start one pixel
            // before the row and end one pixel after it, so the rows in q must have r readable
            // pixels on both sides.
            const UInt8* p = q[ky] + std::ptrdiff_t(kx - r) * bpp;
            for (std::size_t i = 0; i < m; ++i) s[i] += g * T(p[i]);
        }
    }
    // In 4-byte pixels byte 0 is alpha and is left out of the output; a grey pixel has just byte
    // 0.
    const int erster = bpp == 4 ? 1 : 0;
    if (teiler == 1) {
        for (std::size_t i = 0; i < m; i += bpp)
            for (int c = erster; c < bpp; ++c) ziel[i + c] = UInt8(std::clamp<T>(s[i + c], 0, 255));
    } else {
        // A double holds every sum exactly, and its quotient truncated is the
        // integer quotient truncated toward zero.
        const double d = double(teiler);
        for (std::size_t i = 0; i < m; i += bpp)
            for (int c = erster; c < bpp; ++c) {
                // Limiting comes after the division because a negative divisor can turn a negative
                // sum into a valid byte: -1000 / -4 is 250. A sum of 1000 with divisor 3 gives 333
                // and is cut to 255.
                const double v = std::trunc(double(s[i + c]) / d);
                ziel[i + c] = UInt8(v < 0 ? 0 : v > 255 ? 255 : v);
            }
    }
}

// An 8-bit grey image whose ramp runs from white to black: its indexes are
// 255 minus the grey, so they are turned into greys for the filter and
// back after it (a matrix of sum 0 would otherwise give the opposite of
// what the eye expects).
bool ConvolutionAbsteigend(const Bildrec* bild, int bpp) {
    // The quick look at entry 0 separates a descending ramp from an ascending one; Graustufen256
    // then confirms the other entries. Only the high byte of a palette colour counts.
    return bpp == 1 && bild && bild->Bildtiefe == 8 && (bild->Bildpalette[0].red >> 8) == 255 && Graustufen256(bild);
}

// Its own inverse: 200 becomes 55, and a second call makes it 200 again. Callers must therefore
// run it exactly twice, or not at all.
void ConvolutionUmkehren(GWorldPtr gw) {
    pv::processing::detail::Pixel px(gw);
    for (SInt32 y = 0; y < px.hoehe; ++y) {
        UInt8* z = px.Zeile(y);
        for (SInt32 x = 0; x < px.breite; ++x) z[x] = UInt8(255 - z[x]);
    }
}

// Filters the whole buffer with an n x n matrix. fortschritt(rows done)
// after each step; false from it stops. Returns the loop's outcome.
Nachbarergebnis ConvolutionLauf(GWorldPtr gw, int bpp, int n, const SInt32* w, bool nullenauslassen,
                                const std::function<bool(SInt32)>& fortschritt) {
    pv::processing::detail::Pixel px(gw);
    // betrag adds the weights without their signs and bounds every partial sum; summe keeps the
    // signs and becomes the divisor.
    SInt64 betrag = 0, summe = 0;
    for (int i = 0; i < n * n; ++i) {
        betrag += std::llabs(SInt64(w[i]));
        summe += w[i];
    }
    // Matrices whose weights cancel out, such as edge filters, would divide by zero and use 1
    // instead.
    SInt64 teiler64 = summe == 0 ? 1 : summe;
    // A divisor beyond every possible sum gives 0 or -0: limited to 0.
    const SInt32 teiler = SInt32(std::clamp<SInt64>(teiler64, -0x7FFFFFFF, 0x7FFFFFFF));
    // No partial sum exceeds betrag * 255. Up to a betrag of 8421504 that stays below 2^31 and
    // 32-bit sums are enough; from 8421505 on the 64-bit version is used.
    const bool schmal = betrag * 255 < (SInt64(1) << 31);
    return Nachbarschaftslauf(
        px.basis, px.zeilenbytes, px.breite, px.hoehe, bpp, n / 2,
        [&](SInt32, const UInt8* const* q, UInt8* ziel) {
            if (schmal)
                ConvolutionZeile<SInt32>(q, ziel, px.breite, bpp, n, w, teiler, nullenauslassen);
            else
                ConvolutionZeile<SInt64>(q, ziel, px.breite, bpp, n, w, teiler, nullenauslassen);
        },
        fortschritt);
}

void ConvolutionKeinspeicher(GWorldPtr gw, int bpp, int r, SInt32 meldeart) {
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(gw, &b, &h);
    // An estimate for the alert: rows widened by r pixels on each side, a row count capped at the
    // image height, and all of it doubled. For 1000 x 1000 pixels of 4 bytes and r = 1 this is
    // 1002 * 4 * 1000 * 2 = 8016000 bytes.
    const SInt64 bytes = (SInt64(b) + 2 * r) * bpp * std::min<SInt64>(h, (SInt64(1) << 21) / std::max(1, b) + 2 * r) * 2;
    Keinspeicher(SInt32(std::min<SInt64>(bytes, 0x7FFFFFFF)), b, h, bpp * 8, meldeart);
}

// The result is false only when the run was stopped. A missing buffer, a depth that does not match
// bpp and a lack of memory all return true, the last after an alert.
bool ConvolutionEngine(Bildrec* bild, SInt16 art, SInt16 mitte, bool interaktiv, bool fortschritt, GWorldPtr gw,
                       SInt32 durchgaenge, SInt32 meldeart, Prozentdialogrec* prozent, int bpp) {
    if (!gw || PrvGetPixelDepth(gw) != bpp * 8) return true;
    if (fortschritt) ProzentZahlSetzen(prozent, 0);
    FSSpec sicherung{};
    // The copy must be taken before the inversion below, so that restoring it brings back the
    // original indexes and not the inverted ones.
    const bool gesichert = interaktiv && pv::services::Tempsavenow(sicherung, gw) == noErr;
    durchgaenge = std::max<SInt32>(durchgaenge, 1);
    SInt32 w1[9], w2[9], t = 0;
    Matrixholen(art, mitte, w1, t);
    Matrixholen(kMatrixnachlauf, 0, w2, t);
    SInt32 hoehe = 0, breite = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    bool abgebrochen = false;
    // Decided once and kept, so that the inversions before and after the passes always come as a
    // pair.
    const bool umkehren = ConvolutionAbsteigend(bild, bpp);
    {
        pv::bridges::GWorldLock sperre(gw);
        if (umkehren) ConvolutionUmkehren(gw);
        for (SInt32 d = 0; d < durchgaenge && !abgebrochen; ++d) {
            // The first pass uses the requested matrix, every later one the follow-up matrix w2.
            const Nachbarergebnis e = ConvolutionLauf(gw, bpp, 3, d == 0 ? w1 : w2, bpp == 4, [&](SInt32 fertig) {
                if (!fortschritt) return true;
                const SInt64 p = bpp == 4 ? SInt64(fertig) * 100 * (d + 1) / durchgaenge / std::max(1, hoehe)
                                          : SInt64(fertig) * 100 / std::max(1, hoehe);
                // The third argument is false only for an interactive run whose temporary copy
                // failed, where a stop could not be rolled back.
                Prozentzahlsetzenmitabbrechen(prozent, SInt16(p), !interaktiv || gesichert, abgebrochen);
                return !abgebrochen;
            });
            // The remaining passes are dropped, but control still reaches the second inversion
            // after the loop.
            if (e == Nachbarergebnis::keinspeicher) {
                ConvolutionKeinspeicher(gw, bpp, 1, meldeart);
                break;
            }
            if (e == Nachbarergebnis::gestoppt) abgebrochen = true;
        }
        if (umkehren) ConvolutionUmkehren(gw);
    }
    if (interaktiv && bild) pv::services::Bildgeaendert(bild, true, true, true, true);
    // Runs after the lock's block has ended and after the second inversion, so the restored pixels
    // are not changed again.
    if (gesichert) {
        if (abgebrochen) pv::services::Temprestorenow(sicherung, gw);
        pv::services::Tempdeletenow(sicherung);
    }
    return !abgebrochen;
}

void ConvolutionListe(Bildrec* bild, const Matrixeintrag& m, bool interaktiv, SInt32 meldeart,
                      Prozentdialogrec* prozent, int bpp) {
    // An even size has no centre weight. The count is compared with the size because the filter
    // reads groesse * groesse weights without further checks.
    if (!bild || !bild->Bildgworld || m.groesse < 1 || m.groesse % 2 == 0 ||
        m.gewichte.size() != std::size_t(m.groesse) * std::size_t(m.groesse))
        return;
    GWorldPtr gw = bild->Bildgworld;
    if (PrvGetPixelDepth(gw) != bpp * 8) return;
    ProzentZahlSetzen(prozent, 0);
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    // Weights reaching beyond the image see only repeated edge pixels, so
    // a radius larger than the image needs no more padding than the image.
    pv::bridges::GWorldLock sperre(gw);
    const bool umkehren = ConvolutionAbsteigend(bild, bpp);
    if (umkehren) ConvolutionUmkehren(gw);
    // The callback always returns true, so this run cannot be stopped and needs no temporary copy.
    // The undo level comes from ConvolutionVorbereiten, which the caller runs first.
    const Nachbarergebnis e =
        ConvolutionLauf(gw, bpp, int(m.groesse), m.gewichte.data(), false, [&](SInt32 fertig) {
            ProzentZahlSetzen(prozent, SInt32(SInt64(fertig) * 100 / std::max(1, hoehe)));
            return true;
        });
    if (umkehren) ConvolutionUmkehren(gw);
    // Checked after the second inversion, so the indexes are back in their own order; the image is
    // then not marked as changed.
    if (e == Nachbarergebnis::keinspeicher) {
        ConvolutionKeinspeicher(gw, bpp, int(m.groesse / 2), meldeart);
        return;
    }
    if (interaktiv) pv::services::Bildgeaendert(bild, true, true, true, true);
}

// The image prepared for a filter: an undo level for grey-ramp and 32-bit
// images, else the conversion to 32 bits with note 26. False when the
// conversion failed.
bool ConvolutionVorbereiten(Bildrec* bild, bool interaktiv, SInt32 meldeart) {
    if (Graustufen256(bild) || bild->Bildtiefe == 32) {
        if (interaktiv) pv::services::Bildretten(bild, kFaltungundotext, kUndoinhaltpixel, true);
        return true;
    }
    // After a successful return the image is either an 8-bit grey ramp or 32 bits deep, and the
    // callers choose their filter on that basis.
    if (!Pixmapnach32bit(bild, interaktiv, kFaltungundotext, interaktiv ? 0 : 1)) return false;
    if (interaktiv) pv::services::Notealrtausfuehren(kFaltunggewandeltnotiz, Str255(), meldeart);
    return bild->Bildtiefe == 32;
}

Prozentdialogrec* ConvolutionFortschritt(Bildrec* bild, const Str255& text) {
    return Infodialogzeichnen(0, text, bild ? Str255(bild->Dateispec.name) : Str255(), kProzentmodusstill);
}

}  // namespace

void Matrixholen(SInt16 art, SInt16 mitte, SInt32 gewichte[9], SInt32& teiler) {
    if (art == kMatrixbenutzer) {
        const Parameterrec* p = G_origingParameterPtr;
        // Without settings the weights are 1 in the centre and 0 elsewhere, which leaves an image
        // unchanged.
        for (int i = 0; i < 9; ++i) gewichte[i] = p ? p->Userdefinedfilter[i / 3][i % 3] : (i == 4 ? 1 : 0);
    } else {
        static const SInt32 vierer[9] = {0, -1, 0, -1, 0, -1, 0, -1, 0};
        static const SInt32 achter[9] = {-1, -1, -1, -1, 0, -1, -1, -1, -1};
        const SInt32* q = art == kMatrixvierer ? vierer : art == kMatrixachter ? achter : vierer;
        for (int i = 0; i < 9; ++i) gewichte[i] = q[i];
        // The tables hold 0 in the centre and get their weight here. An unknown kind uses the
        // four-neighbour table with centre 8.
        gewichte[4] = art == kMatrixvierer || art == kMatrixachter ? mitte : 8;
    }
    // Summed in 64 bits because nine large user weights could overflow 32. Centre 8 with four
    // neighbours gives divisor 4; with eight neighbours the sum is 0 and the divisor becomes 1.
    SInt64 summe = 0;
    for (int i = 0; i < 9; ++i) summe += gewichte[i];
    teiler = summe == 0 ? 1 : SInt32(std::clamp<SInt64>(summe, -0x7FFFFFFF, 0x7FFFFFFF));
}

bool Matrizenoperation24(Bildrec* bild, SInt16 art, SInt16 mitte, bool interaktiv, bool fortschritt, GWorldPtr gw,
                         SInt32 durchgaenge, SInt32 meldeart, Prozentdialogrec* prozent) {
    // The final 4 is bytes per pixel: only 32-bit buffers are filtered, any other depth returns at
    // once.
    return ConvolutionEngine(bild, art, mitte, interaktiv, fortschritt, gw, durchgaenge, meldeart, prozent, 4);
}

bool Matrizenoperation8(Bildrec* bild, SInt16 art, SInt16 mitte, bool interaktiv, bool fortschritt, GWorldPtr gw,
                        SInt32 durchgaenge, SInt32 meldeart, Prozentdialogrec* prozent) {
    return ConvolutionEngine(bild, art, mitte, interaktiv, fortschritt, gw, durchgaenge, meldeart, prozent, 1);
}

void Matrixlisteanwenden24(Bildrec* bild, const Matrixeintrag& m, bool interaktiv, SInt32 meldeart,
                           Prozentdialogrec* prozent) {
    ConvolutionListe(bild, m, interaktiv, meldeart, prozent, 4);
}

void Matrixlisteanwenden8(Bildrec* bild, const Matrixeintrag& m, bool interaktiv, SInt32 meldeart,
                          Prozentdialogrec* prozent) {
    ConvolutionListe(bild, m, interaktiv, meldeart, prozent, 1);
}

// Hundreds of the strength become extra passes, the rest sets the centre weight: a smaller centre
// sharpens more. Strength 250 gives 3 passes and 100 / 50 + 7 = 9, strength 1 gives one pass and
// 107. A rest of 0 is taken as 99, which avoids a division by zero, so 100 gives 2 passes and
// centre 8.
void Schaerfemitte(SInt32 staerke, SInt16& mitte, SInt32& durchgaenge) {
    staerke = std::max<SInt32>(staerke, 1);
    durchgaenge = staerke / 100 + 1;
    SInt32 m = staerke % 100;
    if (m == 0) m = 99;
    mitte = SInt16(100 / m + 7);
}

namespace {

// What the sharpen filter and the named matrices share (the image's earlier
// undo levels stay: the filter adds one like every other change): the progress dialog,
// the undo level, the buffer worked on (the image's, or `gw` when it is
// another) and `durchgaenge` passes of the matrix `art` with the centre
// weight `mitte`, titled by the string `titel`.
OSErr ConvolutionLauf(Bildrec* bild, GWorldPtr gw, bool batch, SInt16 titel, SInt16 art, SInt16 mitte,
                      SInt32 durchgaenge) {
    const bool interaktiv = !batch;
    const SInt32 meldeart = batch ? 1 : 0;
    Str255 text;
    Stringholen(kArbeitetext, text);
    Prozentdialogrec* prozent = interaktiv ? ConvolutionFortschritt(bild, text) : nullptr;
    // A null gw or the image's own buffer both mean the image itself, which may then be converted.
    // A separate buffer is filtered at the depth it has.
    const bool eigenerpuffer = gw && gw != bild->Bildgworld;
    if (!eigenerpuffer && !ConvolutionVorbereiten(bild, interaktiv, meldeart)) {
        // A failed preparation still returns noErr, and so does a stopped filter: the result does
        // not tell whether pixels changed.
        Infodialogloeschen(prozent);
        return noErr;
    }
    if (eigenerpuffer && interaktiv) pv::services::Bildretten(bild, kFaltungundotext, kUndoinhaltpixel, true);
    // Read after the preparation, because a conversion can give the image another buffer.
    GWorldPtr ziel = eigenerpuffer ? gw : bild->Bildgworld;
    Stringholen(titel, text);
    if (prozent) Infotitelausgeben(prozent, text);
    // An 8-bit image needs a grey ramp, as arithmetic on other palette indexes would mix unrelated
    // colours. A separate 8-bit buffer is taken as grey without that test.
    if (PrvGetPixelDepth(ziel) == 8 && (eigenerpuffer || Graustufen256(bild)))
        Matrizenoperation8(bild, art, mitte, interaktiv, interaktiv, ziel, durchgaenge, meldeart, prozent);
    else
        Matrizenoperation24(bild, art, mitte, interaktiv, interaktiv, ziel, durchgaenge, meldeart, prozent);
    Infodialogloeschen(prozent);
    return noErr;
}

}  // namespace

OSErr Dokantenverstaerkung(Bildrec* bild, SInt32 staerke, SInt32 matrix, GWorldPtr gw, bool batch) {
    if (!bild || !bild->Bildgworld) return paramErr;
    const SInt16 art = matrix == kMatrixachter ? kMatrixachter : kMatrixvierer;
    // With eight neighbours a strength of 51 to 99 would give centre 8 and a weight sum of 0,
    // turning even areas black. At 50 the centre is 9 and the sum 1. Four neighbours still sum to
    // 4 with centre 8, so they allow 1000, which means 11 passes.
    staerke = std::clamp<SInt32>(staerke, 1, art == kMatrixvierer ? 1000 : 50);
    SInt16 mitte = 0;
    SInt32 durchgaenge = 0;
    Schaerfemitte(staerke, mitte, durchgaenge);
    return ConvolutionLauf(bild, gw, batch, kSchaerfentitel, art, mitte, durchgaenge);
}

OSErr Matrixanwenden(Bildrec* bild, SInt32 matrix, GWorldPtr gw, bool batch) {
    if (!bild || !bild->Bildgworld) return paramErr;
    // One pass with centre 0. Only the four- and eight-neighbour kinds use that centre; the user
    // matrix brings its own and other kinds get 8.
    return ConvolutionLauf(bild, gw, batch, kMatrixtitel, SInt16(matrix), 0, 1);
}

OSErr Matrixnameanwenden(Bildrec* bild, const Str255& name, bool batch) {
    if (!bild || !bild->Bildgworld) return paramErr;
    const bool interaktiv = !batch;
    const SInt32 meldeart = batch ? 1 : 0;
    Str255 text;
    Stringholen(kMatrixnametext, text);
    text.append(name);
    text.append(char(0xC9));
    Prozentdialogrec* prozent = ConvolutionFortschritt(bild, text);
    const Matrixeintrag* gefunden = nullptr;
    // Names are compared without regard to case or accents, and the first match wins if several
    // entries agree.
    for (const Matrixeintrag& m : Matrixliste())
        if (EqualString(m.name, name, false, false)) {
            gefunden = &m;
            break;
        }
    OSErr status = noErr;
    if (!gefunden) {
        ALRTOK(kMatrixfehltalert, name, Str255(), meldeart);
        // Only an unknown name gives an error code; a failed preparation leaves status at noErr.
        status = fnfErr;
    } else if (ConvolutionVorbereiten(bild, interaktiv, meldeart)) {
        // Depth 8 can only be a grey ramp here, since ConvolutionVorbereiten has converted every
        // other palette.
        if (bild->Bildtiefe == 8)
            Matrixlisteanwenden8(bild, *gefunden, interaktiv, meldeart, prozent);
        else
            Matrixlisteanwenden24(bild, *gefunden, interaktiv, meldeart, prozent);
    }
    Infodialogloeschen(prozent);
    return status;
}

// True when entry i has the grey i throughout, or 255 - i throughout: entry 10 must be 10 in the
// first case and 245 in the second. One coloured entry ends the test at once. Both flags start
// true, but entry 0 already rules out at least one of them, being either 0 or 255.
bool Graustufen256(const Bildrec* bild) {
    if (!bild || bild->Bildtiefe != 8) return false;
    bool up = true, down = true;
    for (int i = 0; i < 256; ++i) {
        const RGBColor& c = bild->Bildpalette[i];
        const UInt8 r = UInt8(c.red >> 8), g = UInt8(c.green >> 8), b = UInt8(c.blue >> 8);
        if (r != g || g != b) return false;
        up = up && r == i;
        down = down && r == 255 - i;
    }
    return up || down;
}
