/*
 * Keeps 16-bit grey samples attached to an 8-bit image record and runs tone curves over them, so
 * that rounding to 256 levels does not pile up. One linear mapping, built from the record's two
 * bounds, ties samples to pixels. The in-step test recomputes each pixel through it, and the apply
 * step runs that test first, then rewrites samples and pixels together. The curves at the end are
 * pure functions on grey levels 0 to 255.
 */
#include "processing/GreyCopy.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "bridges/PrvGWorld.h"
#include "foundation/Geometry.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

namespace pv::processing {

namespace {

struct Abbildung {
    double unten = 0, faktor = 1;
    UInt8 Pixel(double v) const {
        // Samples outside the bounds are clamped first. With unten 1000 and faktor 0.5 (upper
        // bound 1510), sample 1101 gives 50.5, rounded to 51, and 2000 gives 255.
        const double w = std::round(faktor * (std::clamp(v, unten, unten + 255.0 / faktor) - unten));
        return UInt8(std::clamp(w, 0.0, 255.0));
    }
};

bool Abbildungvon(const Bildrec* b, Abbildung& a) {
    // Written as a negation so that NaN bounds fail too; equal bounds would divide by zero below.
    if (!(b->Graukopieoben > b->Graukopieunten)) return false;
    a.unten = b->Graukopieunten;
    a.faktor = 255.0 / (b->Graukopieoben - b->Graukopieunten);
    return true;
}

}  // namespace

void Graukopiesetzen(Bildrec* bild, Handle samples, double unten, double oben) {
    if (!bild) {
        if (samples) DisposeHandle(samples);
        return;
    }
    // The old handle is disposed before the new one is stored, so `samples` must not be the handle
    // the record already holds.
    Graukopiefreigeben(bild);
    bild->Graukopie16 = samples;
    bild->Graukopieunten = unten;
    bild->Graukopieoben = oben;
}

void Graukopiefreigeben(Bildrec* bild) {
    if (!bild) return;
    if (bild->Graukopie16) DisposeHandle(bild->Graukopie16);
    bild->Graukopie16 = nullptr;
}

bool Graukopieimtakt(const Bildrec* b) {
    if (!b || !b->Graukopie16 || !*b->Graukopie16 || !b->Bildgworld || b->Bildtiefe != 8) return false;
    if (PrvGetPixelDepth(b->Bildgworld) != 8) return false;
    if (!Graustufenpalette(b->Bildpalette, 8, false) && !Graustufenpalette(b->Bildpalette, 8, true)) return false;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(b->Bildgworld, &w, &h);
    if (w != b->Bildbreite || h != b->Bildhoehe || w <= 0 || h <= 0) return false;
    // The loop below reads w * h samples without further checks, so the size has to match exactly.
    if (GetHandleSize(b->Graukopie16) != Size(SInt64(w) * h * 2)) return false;
    Abbildung a;
    if (!Abbildungvon(b, a)) return false;
    pv::bridges::GWorldLock sperre(b->Bildgworld);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld));
    const SInt32 zb = PrvGetRowBytes(b->Bildgworld);
    const auto* s = reinterpret_cast<const UInt16*>(*b->Graukopie16);
    if (!basis) return false;
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* z = basis + std::ptrdiff_t(zb) * y;
        const UInt16* q = s + std::size_t(y) * std::size_t(w);
        for (SInt32 x = 0; x < w; ++x)
            if (a.Pixel(q[x]) != z[x]) return false;
    }
    return true;
}

bool Graukopieanwenden(Bildrec* b, const std::function<double(double)>& f) {
    if (!Graukopieimtakt(b)) {
        Graukopiefreigeben(b);
        return false;
    }
    Abbildung a;
    Abbildungvon(b, a);
    // A non-black first entry means the ramp runs from white to black; `f` then gets 255 - d, and
    // its result is mirrored back.
    const bool umgekehrt = b->Bildpalette[0].red != 0;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(b->Bildgworld, &w, &h);
    pv::bridges::GWorldLock sperre(b->Bildgworld);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Bildgworld));
    const SInt32 zb = PrvGetRowBytes(b->Bildgworld);
    auto* s = reinterpret_cast<UInt16*>(*b->Graukopie16);
    const double oben = a.unten + 255.0 / a.faktor;
    for (SInt32 y = 0; y < h; ++y) {
        UInt8* z = basis + std::ptrdiff_t(zb) * y;
        UInt16* q = s + std::size_t(y) * std::size_t(w);
        for (SInt32 x = 0; x < w; ++x) {
            const double d = (std::clamp(double(q[x]), a.unten, oben) - a.unten) * a.faktor;
            double n = f(umgekehrt ? 255.0 - d : d);
            if (!std::isfinite(n)) n = 0;
            n = std::clamp(n, 0.0, 255.0);
            const double v = a.unten + (umgekehrt ? 255.0 - n : n) / a.faktor;
            q[x] = UInt16(std::clamp(std::lround(v), 0L, 65535L));
            // Derived from the rounded sample, not from n, or the next in-step test could fail:
            // with bounds 0 to 100, n = 129 stores sample 51, whose pixel is 130.
            z[x] = a.Pixel(q[x]);
        }
    }
    return true;
}

double Levelskurve(double x, SInt32 schwarz, double gamma, SInt32 weiss, SInt32 ausgabeschwarz, SInt32 ausgabeweiss) {
    schwarz = std::clamp<SInt32>(schwarz, 0, 254);
    // Keeps weiss above schwarz, so the division below never has a zero divisor.
    weiss = std::clamp<SInt32>(weiss, schwarz + 1, 255);
    ausgabeschwarz = std::clamp<SInt32>(ausgabeschwarz, 0, 255);
    ausgabeweiss = std::clamp<SInt32>(ausgabeweiss, 0, 255);
    if (!std::isfinite(gamma)) gamma = 1.0;
    if (gamma == 0.0) gamma = 0.0001;
    double e = std::clamp(x, 0.0, 255.0);
    if (gamma < 1.0) e = 255.0 * std::pow(e / 255.0, 1.0 / gamma);
    else if (gamma > 1.0) e = 255.0 * (1.0 - std::pow(1.0 - e / 255.0, gamma));
    if (!(e == e)) e = 0.0;
    const double g = std::clamp((std::clamp(e, double(schwarz), double(weiss)) - schwarz) * 255.0 / (weiss - schwarz),
                                0.0, 255.0);
    // Output black may exceed output white, which inverts the ramp. Input 50 to 200 and output 20
    // to 220 take e = 125 to g = 127.5, then to 120.
    return ausgabeschwarz + g * (ausgabeweiss - ausgabeschwarz) / 255.0;
}

double Gammakurve(double x, double aenderung) {
    // Zero stays black even at aenderung = -1, where pow(0, 0) would give 1 and so 255.
    if (x <= 0) return 0;
    return 255.0 * std::pow(std::min(x, 255.0) / 255.0, 1.0 + aenderung);
}

}  // namespace pv::processing
