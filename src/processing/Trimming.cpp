/*
 * Shrinks a rectangle around an image's content by moving its sides inward over rows and columns
 * that hold nothing but background. The scanning Minimum locks the pixels, builds one Hintergrund
 * from the image's background colour and the preferences, and asks its Gilt about pixel after
 * pixel; the rectangle parameters carry both the start and the result. The second Minimum feeds it
 * the whole image and narrows the answer to a Rect. Depths 2 to 8 look up a flag table filled
 * beforehand, while deeper pixels go through Tol16 or Tol32byte.
 */
#include "processing/Trimming.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/Utilities.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "processing/PixelAccess.h"
#include "records/Globals.h"
#include "records/Bildrec.h"

namespace {

// Sums the differences of three channels, which is why the callers compare it with three times the
// tolerance.
inline int Abstand(int r1, int g1, int b1, int r2, int g2, int b2) {
    return std::abs(r1 - r2) + std::abs(g1 - g2) + std::abs(b1 - b2);
}

// Decides per pixel whether it is background, for one image.
class Hintergrund {
public:
    Hintergrund(const Bildrec* bild, SInt32 tiefe, SInt32 toleranz, bool alpha) : tiefe_(tiefe), tol_(toleranz) {
        const RGBColor& h = bild->Hintergrundfarbe;
        r_ = h.red >> 8, g_ = h.green >> 8, b_ = h.blue >> 8;
        index_ = bild->Hintergrundindex;
        // Packs the high bytes into 5-5-5 form by dropping their low three bits: 255, 128, 0
        // becomes 31, 16, 0 and so 0x7E00.
        farbe15_ = UInt16(((r_ >> 3) << 10) | ((g_ >> 3) << 5) | (b_ >> 3));
        if (tiefe <= 8) Toleranzarraysetzen(toleranz, flags_.data(), bild->Hintergrundindex, tiefe, bild->Bildpalette);
        const Parameterrec* p = G_origingParameterPtr;
        // Enabled trim colours are packed from the front, so extras_ can bound the loop in Gilt:
        // with just the second one switched on, it lands in extra_[0].
        if (p && p->Edittrimcolor1) extra_[extras_++] = p->Edittrimcolorrec1;
        if (p && p->Edittrimcolor2) extra_[extras_++] = p->Edittrimcolorrec2;
        alpha_ = alpha;
        halbtransparent_ = alpha && p && p->Editcroptransparentparts;
    }

    bool Gilt(const UInt8* zeile, SInt32 x) const {
        switch (tiefe_) {
            // One-bit images ignore the tolerance: the pixel must equal the background bit, where
            // an index other than 1 counts as 0.
            case 1: return pv::processing::detail::Indexlesen(zeile, 1, x) == (index_ == 1 ? 1u : 0u);
            case 2:
            case 4:
            case 8: return flags_[pv::processing::detail::Indexlesen(zeile, int(tiefe_), x)] == 1;
            case 16: {
                const UInt16 v = UInt16(((zeile[2 * x] << 8) | zeile[2 * x + 1]) & 0x7FFF);
                return v == farbe15_ || Tol16(v, farbe15_, tol_);
            }
            case 32: {
                const UInt8* p = zeile + 4 * x;
                if (tol_ == 0 && p[1] == r_ && p[2] == g_ && p[3] == b_) return true;
                if (Tol32byte(zeile, 4 * x, UInt8(r_), UInt8(g_), UInt8(b_), tol_)) return true;
                for (int i = 0; i < extras_; ++i)
                    if (Tol32byte(zeile, 4 * x, UInt8(extra_[i].red >> 8), UInt8(extra_[i].green >> 8),
                                  UInt8(extra_[i].blue >> 8), tol_))
                        return true;
                // With an alpha channel, byte 0 holds the alpha value, so a fully transparent
                // pixel is background whatever its colour.
                if (alpha_ && p[0] == 0) return true;
                return halbtransparent_ && p[0] < 255;
            }
            default: return false;
        }
    }

private:
    SInt32 tiefe_;
    SInt32 tol_;
    int r_ = 0, g_ = 0, b_ = 0;
    SInt16 index_ = 0;
    UInt16 farbe15_ = 0;
    std::array<SInt32, 256> flags_{};
    RGBColor extra_[2]{};
    int extras_ = 0;
    bool alpha_ = false;
    bool halbtransparent_ = false;
};

}  // namespace

void Toleranzarraysetzen(SInt32 toleranz, SInt32* flags, SInt16 index, SInt32 tiefe, const RGBColor* palette) {
    if (!flags || !palette || tiefe < 1 || tiefe > 8) return;
    const int anzahl = 1 << tiefe;
    const int i0 = std::clamp<int>(index, 0, 255);
    const RGBColor& h = palette[i0];
    for (int i = 0; i < anzahl; ++i) {
        if (toleranz == 0) {
            flags[i] = i == index ? 1 : 0;
            continue;
        }
        const RGBColor& c = palette[i];
        const int d = Abstand(c.red >> 8, c.green >> 8, c.blue >> 8, h.red >> 8, h.green >> 8, h.blue >> 8);
        // The limit itself is excluded here: at tolerance 10 a distance of 29 sets the flag and 30
        // does not, whereas Tol16 and Tol32byte include their limit.
        flags[i] = d < 3 * toleranz ? 1 : 0;
    }
}

bool Tol16(UInt16 a, UInt16 b, SInt32 toleranz) {
    const int d = Abstand((a >> 10) & 31, (a >> 5) & 31, a & 31, (b >> 10) & 31, (b >> 5) & 31, b & 31);
    // One 5-bit step stands for 8 steps of a byte, hence the division. It truncates: tolerance 10
    // allows a distance of 3, tolerance 2 allows 0 and so demands equality.
    return d <= 3 * toleranz / 8;
}

bool Tol32byte(const UInt8* zeile, SInt32 offset, UInt8 rot, UInt8 gruen, UInt8 blau, SInt32 toleranz) {
    const UInt8* p = zeile + offset;
    return Abstand(p[1], p[2], p[3], rot, gruen, blau) <= 3 * toleranz;
}

bool Minimum(Bildrec* bild, SInt32& links, SInt32& oben, SInt32& rechts, SInt32& unten, bool alert,
             SInt32 toleranz, SInt32 trimlinks, SInt32 trimrechts, SInt32 trimoben, SInt32 trimunten) {
    if (rechts < links) std::swap(links, rechts);
    if (unten < oben) std::swap(oben, unten);
    // Taken after the swap, as the limits the margin may not pass at the end.
    const SInt32 aussenlinks = links, aussenoben = oben, aussenrechts = rechts, aussenunten = unten;
    GWorldPtr gw = bild ? bild->Bildgworld : nullptr;

    if (gw) {
        Mausformsetzen(kMausformUhr);
        // Must come before the scan, because Gilt reads the alpha value from byte 0 of the 32-bit
        // pixels.
        if (bild->Alphagworld && PrvGetPixelDepth(gw) == 32) Alphakanalinbyte0(bild->Alphagworld, gw);
        pv::bridges::GWorldLock sperre(gw);
        const pv::processing::detail::Pixel px(gw);
        // Only pixels of the image are looked at: a rectangle reaching
        // beyond it is scanned where it overlaps the image.
        SInt32 l = std::clamp(links, SInt32(0), px.breite), r = std::clamp(rechts, SInt32(0), px.breite);
        SInt32 o = std::clamp(oben, SInt32(0), px.hoehe), u = std::clamp(unten, SInt32(0), px.hoehe);
        const Hintergrund hg(bild, px.tiefe, toleranz, bild->Alphagworld != nullptr);
        auto zeileleer = [&](SInt32 y) {
            const UInt8* z = px.Zeile(y);
            for (SInt32 x = l; x < r; ++x)
                if (!hg.Gilt(z, x)) return false;
            return true;
        };
        auto spalteleer = [&](SInt32 x) {
            for (SInt32 y = o; y < u; ++y)
                if (!hg.Gilt(px.Zeile(y), x)) return false;
            return true;
        };
        if (px.tiefe == 1 || px.tiefe == 2 || px.tiefe == 4 || px.tiefe == 8 || px.tiefe == 16 || px.tiefe == 32) {
            // Rows go first, so the column scans below cover just the rows that are left.
            if (trimoben == 1)
                while (o < u && zeileleer(o)) ++o;
            if (trimunten == 1)
                while (o < u && zeileleer(u - 1)) --u;
            if (o < u) {
                if (trimlinks == 1)
                    while (l < r && spalteleer(l)) ++l;
                if (trimrechts == 1)
                    while (l < r && spalteleer(r - 1)) --r;
            }
            // Sides not trimmed keep their given place.
            links = trimlinks == 1 ? l : links;
            rechts = trimrechts == 1 ? r : rechts;
            oben = trimoben == 1 ? o : oben;
            unten = trimunten == 1 ? u : unten;
            // An axis without content must end up empty even if one of its sides is not trimmed.
            // With a blank image 100 rows high, a given bottom of 120 and trimming at the top
            // alone, oben becomes 100; unless unten is pulled back to 100 too, the test below
            // would report content.
            if (o >= u) oben = o, unten = u;
            if (l >= r) links = l, rechts = r;
        }
        Mausformsetzen(kMausformPfeil);
    }

    if (links < rechts && oben < unten) {
        const SInt32 rand = G_origingParameterPtr ? std::max<SInt32>(0, G_origingParameterPtr->Addmarginafterminimum) : 0;
        // The margin stops at the given rectangle: content starting at 12 with a margin of 20
        // gives max(0, -8) = 0 when the given left was 0.
        links = std::max(aussenlinks, links - rand);
        oben = std::max(aussenoben, oben - rand);
        rechts = std::min(aussenrechts, rechts + rand);
        unten = std::min(aussenunten, unten + rand);
        return true;
    }
    if (alert && bild) ALRTOK(15, Str255(bild->Dateispec.name), Str255(), 0);
    return false;
}

OSErr Minimum(Bildrec* bild, Rect& inhalt, bool, SInt32 toleranz, const Minimumseiten& seiten, bool& gefunden) {
    gefunden = false;
    inhalt = Rect{};
    // Checked here because the other Minimum skips the scan when there are no pixels and would
    // report the untouched rectangle as content.
    if (!bild || !bild->Bildgworld) return paramErr;
    SInt32 l = 0, o = 0, r = bild->Bildbreite, u = bild->Bildhoehe;
    gefunden = Minimum(bild, l, o, r, u, false, toleranz, seiten.links, seiten.rechts, seiten.oben, seiten.unten);
    auto k = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); };
    inhalt.left = k(l), inhalt.top = k(o), inhalt.right = k(r), inhalt.bottom = k(u);
    return noErr;
}
