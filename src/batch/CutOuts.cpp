// Cut-out pictures on backgrounds (batch code -1).
#include "batch/CutOuts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "batch/BatchFunctionFiles.h"
#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/NewImage.h"
#include "foundation/UpperCalls.h"
#include "platform/text/TextEncoding.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/AlphaChannel.h"
#include "processing/DepthChange.h"
#include "records/BatchRecords.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "records/LoadOptions.h"

namespace {

constexpr SInt16 kFehlerdatei = 7;           // the batch error file (item of list 181)
constexpr SInt32 kZielgroessen = 4;          // target sizes 0 to 3
constexpr SInt16 kPrefstrNamenszusatz = 116;  // name additions of sizes 0 to 3: strings 116 to 119

// The error file's texts.
constexpr const char* kNichtgelesen = "Dokument konnte nicht gelesen werden.";
constexpr const char* kKeinpfad =
    "Dokument enthält keinen Pfad \"frei\" oder zugehöriges Illustrator-Dokument \"_01\", \"_frei01\" oder \" frei01\".";
constexpr const char* kKeinspeicher = "Allocieren des Speichers für die Erzeugung der Bilder schlug fehl.";
constexpr const char* kJpegfehler = "Sichern des Zielbildes als JPEG schlug fehl.";
constexpr const char* kUmbenennfehler = "Umbenennen des Zielbildes schlug fehl.";

// The texts are UTF-8 here; the error file takes them in the system encoding.
void Melden(const char* text, const FSSpec* datei) {
    // Conversion comes before the cut because the limit of 255 counts bytes of the converted text,
    // which is what a Str255 can hold.
    FehlerInDatei(Str255(pv::text::Utf8ToMacRoman(text).substr(0, 255)), kFehlerdatei, datei);
}

// A 32-bit buffer's pixels (byte 0 unused, then red, green, blue).
struct Raster {
    // Borrowed, not owned: the address is valid only while the GWorld stays locked, so callers
    // take a GWorldLock first and build the Raster after it. A null GWorld leaves the pointer null
    // and all sizes zero, so loops over the rows do nothing.
    UInt8* basis = nullptr;
    SInt32 zeilenbytes = 0, breite = 0, hoehe = 0;
    explicit Raster(GWorldPtr g) {
        if (!g) return;
        basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(g));
        zeilenbytes = PrvGetRowBytes(g);
        PrvGetGWorldSize(g, &breite, &hoehe);
    }
    // Does no bounds check; callers clamp x and y beforehand. Rows are stepped by zeilenbytes and
    // not by breite * 4, as a row may be padded at its end.
    UInt8* Punkt(SInt32 x, SInt32 y) const { return basis + std::size_t(y) * zeilenbytes + std::size_t(x) * 4; }
};

// Opacity 0 to 255 per document pixel.
using Maske = std::vector<UInt8>;

// The image's channel as opacities: 8 bits (0 opaque) or 1 bit (set opaque).
bool Kanalalsmaske(GWorldPtr kanal, SInt32 breite, SInt32 hoehe, Maske& maske) {
    if (!kanal) return false;
    const int tiefe = PrvGetPixelDepth(kanal);
    if (tiefe != 8 && tiefe != 1) return false;
    SInt32 kb = 0, kh = 0;
    PrvGetGWorldSize(kanal, &kb, &kh);
    // Starts fully transparent, so document pixels beyond a smaller channel count as cut away.
    // When the function returns false before this point, the caller's mask is left as it was.
    maske.assign(std::size_t(breite) * hoehe, 0);
    pv::bridges::GWorldLock sperre(kanal);
    const UInt8* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(kanal));
    const SInt32 zb = PrvGetRowBytes(kanal);
    for (SInt32 y = 0; y < std::min(hoehe, kh); ++y) {
        const UInt8* z = basis + std::size_t(y) * zb;
        // In 8 bits the value is inverted: 0 becomes 255 and 255 becomes 0. In 1 bit the leftmost
        // pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
        for (SInt32 x = 0; x < std::min(breite, kb); ++x)
            maske[std::size_t(y) * breite + x] =
                tiefe == 8 ? UInt8(255 - z[x]) : (((z[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0);
    }
    return true;
}

// Box-filtered copy of `quelle` (rectangle q of the source, document pixels)
// into rectangle z of the target, clipped to the target. With a mask, the
// source is laid over what the target holds by its opacity (colours weighted
// by opacity, so no fringe of the cut-away colour shows).
void Skaliertkopieren(const Raster& quelle, const pv::batch::Freistellerrechteck& q, const Raster& ziel,
                      const pv::batch::Freistellerrechteck& z, const Maske* maske) {
    const SInt32 qb = q.right - q.left, qh = q.bottom - q.top;
    const SInt32 zb = z.right - z.left, zh = z.bottom - z.top;
    if (qb <= 0 || qh <= 0 || zb <= 0 || zh <= 0) return;
    // Source pixels per target pixel. With 100 source columns on 40 target columns fx is 2.5, so
    // target column 1 covers source 2.5 to 5.0: half of column 2 and all of columns 3 and 4. When
    // enlarging, the factor is below 1 and a target pixel covers a fraction of one source pixel.
    const double fx = double(qb) / zb, fy = double(qh) / zh;
    // Only the loop range is clipped. The source position is still computed from the unclipped z,
    // so a rectangle that hangs over the target's edge keeps its scale and position.
    const SInt32 y0 = std::max<SInt32>(z.top, 0), y1 = std::min<SInt32>(z.bottom, ziel.hoehe);
    const SInt32 x0 = std::max<SInt32>(z.left, 0), x1 = std::min<SInt32>(z.right, ziel.breite);
    for (SInt32 y = y0; y < y1; ++y) {
        const double sy0 = q.top + (y - z.top) * fy, sy1 = sy0 + fy;
        const SInt32 iy0 = std::clamp<SInt32>(SInt32(std::floor(sy0)), 0, quelle.hoehe - 1);
        // The lower limit iy0 + 1 guarantees at least one row. It cannot exceed the upper limit,
        // since iy0 is at most hoehe - 1; std::clamp needs that order.
        const SInt32 iy1 = std::clamp<SInt32>(SInt32(std::ceil(sy1)), iy0 + 1, quelle.hoehe);
        for (SInt32 x = x0; x < x1; ++x) {
            const double sx0 = q.left + (x - z.left) * fx, sx1 = sx0 + fx;
            const SInt32 ix0 = std::clamp<SInt32>(SInt32(std::floor(sx0)), 0, quelle.breite - 1);
            const SInt32 ix1 = std::clamp<SInt32>(SInt32(std::ceil(sx1)), ix0 + 1, quelle.breite);
            double summe[3] = {0, 0, 0}, deckung = 0, flaeche = 0;
            for (SInt32 sy = iy0; sy < iy1; ++sy) {
                // Length of the overlap between source row sy and the covered span. It can be zero
                // or negative where clamping moved the row outside the span, and such rows must
                // not count.
                const double wy = std::min<double>(sy + 1, sy1) - std::max<double>(sy, sy0);
                if (wy <= 0) continue;
                for (SInt32 sx = ix0; sx < ix1; ++sx) {
                    const double wx = std::min<double>(sx + 1, sx1) - std::max<double>(sx, sx0);
                    if (wx <= 0) continue;
                    const double w = wx * wy;
                    // The mask is indexed with the source's width, so it must have exactly the
                    // source's size. Freistellerzeichnen checks this before it passes one.
                    const double a = maske ? (*maske)[std::size_t(sy) * quelle.breite + sx] / 255.0 : 1.0;
                    const UInt8* p = quelle.Punkt(sx, sy);
                    for (int i = 0; i < 3; ++i) summe[i] += w * a * p[i + 1];
                    deckung += w * a;
                    flaeche += w;
                }
            }
            // No source pixel overlaps this target pixel: it keeps what it holds, and the division
            // below is avoided.
            if (flaeche <= 0) continue;
            UInt8* t = ziel.Punkt(x, y);
            // Share of the covered area that is opaque. Example: one opaque pixel with red 200 and
            // one transparent pixel with red 0, equally weighted, give alpha 0.5 and farbe 200.
            // Over white this makes 0.5 * 200 + 0.5 * 255 = 227.5, rounded to 228. A plain average
            // would have mixed in the cut-away 0 and darkened the edge.
            const double alpha = deckung / flaeche;
            for (int i = 0; i < 3; ++i) {
                // With no opacity at all there is no colour to divide out; alpha is then 0 and the
                // target's own value remains.
                const double farbe = deckung > 0 ? summe[i] / deckung : 0.0;
                t[i + 1] = UInt8(std::clamp(std::lround(alpha * farbe + (1.0 - alpha) * t[i + 1]), 0L, 255L));
            }
            t[0] = 0;
        }
    }
}

void Weissfuellen(const Raster& r) {
    // Filled row by row over the visible width only, leaving any padding at the row ends
    // untouched.
    for (SInt32 y = 0; y < r.hoehe; ++y) std::memset(r.basis + std::size_t(y) * r.zeilenbytes, 0xFF, std::size_t(r.breite) * 4);
}

// The document's long name (UTF-8) as the disk has it.
std::string Langername(const FSSpec& datei) {
    std::string pfad;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is returned.
    // If no path can be had, the name in the FSSpec serves instead.
    if (pv::batch::Dateipfad(datei, pfad)) return pfad.substr(pfad.rfind('/') + 1);
    return pv::text::MacRomanToUtf8(datei.name.view());
}

std::string Pfadname(const Pfadeintrag& p) {
    // The handle holds a length byte followed by the text. The length is limited to the bytes
    // really there: a length byte of 9 in a handle of 5 bytes yields 4 characters. A missing or
    // empty handle gives an empty name, which matches no cutting rule.
    if (!p.name || GetHandleSize(p.name) < 1) return {};
    const UInt8* t = reinterpret_cast<const UInt8*>(*p.name);
    const std::size_t n = std::min<std::size_t>(t[0], std::size_t(GetHandleSize(p.name)) - 1);
    return pv::text::MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(t + 1), n));
}

void Bildfreigeben(Bildrec*& bild) {
    // Takes the pointer by reference and clears it, so calling this again on the same variable, or
    // after a failed Laden, does nothing.
    if (bild) pv::services::Fensterinhaltloeschen(bild);
    bild = nullptr;
}

bool Laden(const FSSpec& datei, Bildrec*& bild) {
    // On success the caller owns the record and must pass it to Bildfreigeben. Success also
    // promises a pixel buffer and at least 1 x 1 pixels, which later divisions and index limits
    // rely on. A partly loaded record is released here, so a failure leaves nothing to clean up.
    bild = nullptr;
    if (!Bildladen(1, bild, true, datei, false, kOeffnenmodusbatch, false, false, 0, 0, false, nullptr, nullptr) ||
        !bild || !bild->Bildgworld || bild->Bildbreite < 1 || bild->Bildhoehe < 1) {
        Bildfreigeben(bild);
        return false;
    }
    return true;
}

// The companion document's outline as a mask of the document's size: its
// white (and, with a channel, its transparent) pixels are outside.
bool Begleitmaske(const FSSpec& quelle, SInt32 breite, SInt32 hoehe, Maske& maske) {
    std::string ordner;
    if (!pv::batch::Dateipfad(quelle, ordner)) return false;
    const std::string name = ordner.substr(ordner.rfind('/') + 1);
    ordner.erase(ordner.rfind('/'));
    // For "Stuhl" this tries "Stuhl_01", "Stuhl_frei01" and "Stuhl frei01" in the document's own
    // folder. The first one found decides: if it cannot be loaded or converted, the function fails
    // without trying the others.
    for (const char* anhang : {"_01", "_frei01", " frei01"}) {
        FSSpec begleiter;
        if (pv::files::PathToSpec(ordner + "/" + name + anhang, begleiter) != noErr) continue;
        Bildrec* b = nullptr;
        if (!Laden(begleiter, b)) return false;
        Maske kanal;
        // Copied out before the conversion to 32 bits, so the opacities are those of the channel
        // as loaded.
        const bool mitkanal = Kanalalsmaske(b->Alphagworld, b->Bildbreite, b->Bildhoehe, kanal);
        if (b->Bildtiefe != 32) Pixmapnach32bit(b, false, 0, 1);
        if (b->Bildtiefe != 32 || !b->Bildgworld) {
            Bildfreigeben(b);
            return false;
        }
        const SInt32 bb = b->Bildbreite, bh = b->Bildhoehe;
        // Zero-filled, so pixels the buffer does not cover count as outside.
        Maske eigene(std::size_t(bb) * bh);
        {
            // The inner block ends the lock before Bildfreigeben gives up the record that holds
            // the buffer.
            pv::bridges::GWorldLock sperre(b->Bildgworld);
            const Raster r(b->Bildgworld);
            for (SInt32 y = 0; y < std::min(bh, r.hoehe); ++y)
                for (SInt32 x = 0; x < std::min(bb, r.breite); ++x) {
                    const UInt8* p = r.Punkt(x, y);
                    // Only pure white is outside; a pixel of 254, 255, 255 already belongs to the
                    // object.
                    const bool weiss = p[1] == 255 && p[2] == 255 && p[3] == 255;
                    const std::size_t i = std::size_t(y) * bb + x;
                    eigene[i] = weiss ? 0 : (mitkanal ? kanal[i] : 255);
                }
        }
        Bildfreigeben(b);
        // Scaled to the document's size (nearest pixel).
        maske.assign(std::size_t(breite) * hoehe, 0);
        for (SInt32 y = 0; y < hoehe; ++y) {
            // Example: a companion 500 high for a document 1000 high maps row 999 to 499. The
            // product is formed in 64 bits because two large sides can exceed 32 bits.
            const SInt32 sy = std::min<SInt32>(bh - 1, SInt32(SInt64(y) * bh / hoehe));
            for (SInt32 x = 0; x < breite; ++x)
                maske[std::size_t(y) * breite + x] = eigene[std::size_t(sy) * bb + std::min<SInt32>(bb - 1, SInt32(SInt64(x) * bb / breite))];
        }
        return true;
    }
    return false;
}

GWorldPtr Hintergrundlesen(AliasHandle alias) {
    FSSpec datei;
    // The steps below form a chain: each runs only while status is still noErr, so the first
    // failure is the one shown in the alert. A null alias counts as file not found.
    OSErr status = alias ? pv::aliases::ResolveAliasHandle(alias, datei) : OSErr(fnfErr);
    Bildrec* bild = nullptr;
    if (status == noErr && !Laden(datei, bild)) status = OSErr(ioErr);
    if (status == noErr && bild->Bildtiefe != 32) Pixmapnach32bit(bild, false, 0, 1);
    if (status == noErr && (bild->Bildtiefe != 32 || !bild->Bildgworld)) status = OSErr(memFullErr);
    if (status != noErr) {
        Bildfreigeben(bild);
        Systemalrtausfuehren(status, Str255(), 1);
        return nullptr;
    }
    if (bild->Alphagworld) Flattenalphakanal(bild, false);
    // The buffer is detached from the record before the record is released, so the release no
    // longer reaches it. From here on the caller owns it and must dispose of it.
    GWorldPtr puffer = bild->Bildgworld;
    bild->Bildgworld = nullptr;
    Bildfreigeben(bild);
    return puffer;
}

}  // namespace

namespace pv::batch {

Freistellerrechteck Freistellerplatz(const Freistellerrechteck& a, const Freistellerseiten& seiten, SInt32 breite,
                                     SInt32 hoehe) {
    // At least 1, so that an empty rectangle cannot cause a division by zero.
    const double ab = std::max<SInt32>(1, a.Breite()), ah = std::max<SInt32>(1, a.Hoehe());
    Freistellerrechteck c;
    if (seiten.Anzahl() >= 3) {
        // Covers the target: the smaller relative side fits.
        const double f = std::max(breite / ab, hoehe / ah);
        // Example: 400 x 200 on a 300 x 300 target gives f = max(0.75, 1.5) = 1.5, so 600 x 300
        // with left -150 and right 450. The overhang is intended; Skaliertkopieren clips it.
        const SInt32 cb = SInt32(std::lround(ab * f)), ch = SInt32(std::lround(ah * f));
        c.left = (breite - cb) / 2;
        c.top = (hoehe - ch) / 2;
        c.right = c.left + cb;
        c.bottom = c.top + ch;
        return c;
    }
    // The 1.0 keeps the object from being enlarged. Example: 200 x 100 on 300 x 300 stays as it is
    // and is centred at left 50, top 100. The lower limit of 1 keeps very thin objects from
    // rounding away.
    const double f = std::min({1.0, breite / ab, hoehe / ah});
    const SInt32 cb = std::max<SInt32>(1, SInt32(std::lround(ab * f))), ch = std::max<SInt32>(1, SInt32(std::lround(ah * f)));
    SInt32 links = (breite - cb) / 2, oben = (hoehe - ch) / 2;
    // An object cut off by a document edge is pushed to the same edge of the target, so the cut
    // does not float in the picture. With opposite sides set the later line wins: bottom over top,
    // right over left.
    if (seiten.oben) oben = 0;
    if (seiten.links) links = 0;
    if (seiten.unten) oben = hoehe - ch;
    if (seiten.rechts) links = breite - cb;
    c.left = links;
    c.top = oben;
    c.right = links + cb;
    c.bottom = oben + ch;
    return c;
}

Freistellerrechteck Hintergrundausschnitt(SInt32 bildbreite, SInt32 bildhoehe, SInt32 breite, SInt32 hoehe) {
    Freistellerrechteck r;
    if (bildbreite < 1 || bildhoehe < 1 || breite < 1 || hoehe < 1) return r;
    // Largest centred part with the target's proportions, trying the full width first. Example: an
    // image of 1000 x 800 for a target of 300 x 400 would need a height of 1333, so the height
    // becomes 800 and the width 600, from 200 to 800.
    SInt32 b = bildbreite, h = SInt32(std::lround(double(bildbreite) * hoehe / breite));
    if (h > bildhoehe) {
        h = bildhoehe;
        b = SInt32(std::lround(double(bildhoehe) * breite / hoehe));
    }
    // With extreme proportions the rounding can give 0; the part must keep at least one pixel.
    b = std::clamp<SInt32>(b, 1, bildbreite);
    h = std::clamp<SInt32>(h, 1, bildhoehe);
    r.left = (bildbreite - b) / 2;
    r.top = (bildhoehe - h) / 2;
    r.right = r.left + b;
    r.bottom = r.top + h;
    return r;
}

bool Freistellerschnitt(Bildrec* dokument, SInt32 pfad, std::vector<UInt8>& maske, Freistellerrechteck& a,
                        Freistellerseiten& seiten) {
    if (!dokument || !dokument->Bildgworld) return false;
    SInt32 db = 0, dh = 0;
    PrvGetGWorldSize(dokument->Bildgworld, &db, &dh);
    Pfadausdehnung aus;
    // Must run before the channel is read: the mask below is taken from the document's Alphagworld
    // after this call, and the extent and touched sides come from aus. The mask is a copy, so the
    // next path can go through the same channel.
    Pfadinalpha(dokument, pfad, true, aus);
    if (!Kanalalsmaske(dokument->Alphagworld, db, dh, maske) || aus.minx > aus.maxx || aus.miny > aus.maxy)
        return false;
    // The margin is a tenth of the document's width, on all four sides. In a document 2000 wide it
    // is 200: a path from 150 to 900 gives left -50, clamped to 0, and right 1100.
    const SInt32 rand = SInt32(std::lround(0.1 * db));
    a.left = std::clamp<SInt32>(aus.minx - rand, 0, db);
    a.top = std::clamp<SInt32>(aus.miny - rand, 0, dh);
    a.right = std::clamp<SInt32>(aus.maxx + rand, 0, db);
    a.bottom = std::clamp<SInt32>(aus.maxy + rand, 0, dh);
    seiten = {aus.oben, aus.links, aus.unten, aus.rechts};
    return a.right > a.left && a.bottom > a.top;
}

void Freistellerzeichnen(GWorldPtr ziel, GWorldPtr dokument, const Freistellerrechteck& a,
                         const Freistellerseiten& seiten, const std::vector<UInt8>& maske, GWorldPtr hintergrund,
                         bool moebelmodus) {
    // Raster steps four bytes per pixel, so buffers of another depth must not get any further.
    if (!ziel || !dokument || PrvGetPixelDepth(ziel) != 32 || PrvGetPixelDepth(dokument) != 32) return;
    pv::bridges::GWorldLock sperre(ziel), dsperre(dokument);
    const Raster t(ziel), d(dokument);
    const SInt32 w = t.breite, h = t.hoehe;
    // White is the ground for everything that follows, and it stays visible where neither
    // background nor object is drawn.
    Weissfuellen(t);
    // 2. (The furniture mode erases it again.)
    if (hintergrund && !moebelmodus && PrvGetPixelDepth(hintergrund) == 32) {
        pv::bridges::GWorldLock hsperre(hintergrund);
        const Raster hg(hintergrund);
        Skaliertkopieren(hg, Hintergrundausschnitt(hg.breite, hg.hoehe, w, h), t, Freistellerrechteck{0, 0, h, w},
                         nullptr);
    }
    // The object rectangle within the document.
    const Freistellerrechteck o{std::clamp<SInt32>(a.top, 0, d.hoehe), std::clamp<SInt32>(a.left, 0, d.breite),
                                std::clamp<SInt32>(a.bottom, 0, d.hoehe), std::clamp<SInt32>(a.right, 0, d.breite)};
    // Without an object the target keeps its ground and background.
    if (o.Breite() < 1 || o.Hoehe() < 1) return;
    // 4.
    const Freistellerrechteck c = Freistellerplatz(o, seiten, w, h);
    // 5.
    if (moebelmodus) {
        // Scales the whole document so that the object rectangle lands exactly on c. Example:
        // object from 200 to 600 in a document 1000 wide, placed at 0 to 200: s is 0.5, and the
        // document spans -100 to 400. The factor from the width serves both axes, since c keeps
        // the object's proportions apart from rounding.
        const double s = double(c.Breite()) / o.Breite();
        const Freistellerrechteck weit{c.top - SInt32(std::lround(o.top * s)), c.left - SInt32(std::lround(o.left * s)),
                                       c.bottom + SInt32(std::lround((d.hoehe - o.bottom) * s)),
                                       c.right + SInt32(std::lround((d.breite - o.right) * s))};
        // No mask here: the document's own surroundings are copied opaquely. The rectangle's
        // fields run top, left, bottom, right, so the height stands before the width.
        Skaliertkopieren(d, Freistellerrechteck{0, 0, d.hoehe, d.breite}, t, weit, nullptr);
    } else if (maske.size() == std::size_t(d.breite) * std::size_t(d.hoehe)) {
        Skaliertkopieren(d, o, t, c, &maske);
    }
}

// Compares the end of the full name, extension included: "Stuhl_01" and "Regal2001" match,
// "Stuhl_01.tif" does not.
bool Istbegleitname(const std::string& name) { return name.size() >= 2 && name.compare(name.size() - 2, 2, "01") == 0; }

std::string Freistellerendung(const std::string& name) {
    const std::size_t punkt = name.rfind('.');
    // A dot at the very start belongs to the name and is no extension; Freistellername follows the
    // same rule.
    if (punkt == std::string::npos || punkt == 0) return {};
    std::string e = name.substr(punkt + 1);
    // The cast matters for UTF-8 bytes above 127, as toupper is undefined for negative values.
    for (char& c : e) c = char(std::toupper(static_cast<unsigned char>(c)));
    return e;
}

std::string Freistellername(const std::string& quellname, const std::string& pfadname, const std::string& zusatz) {
    const std::size_t punkt = quellname.rfind('.');
    const std::string stamm = punkt == std::string::npos || punkt == 0 ? quellname : quellname.substr(0, punkt);
    // Example: "Stuhl.tif" with path "frei" and addition "_gross" becomes "Stuhl_frei_gross.jpg".
    return stamm + "_" + pfadname + zusatz + ".jpg";
}

}  // namespace pv::batch

bool Hintergruendeladen(Mfrec* mf) {
    if (!mf || !G_folderptr) return false;
    // Buffers of an earlier call are disposed of first, so backgrounds can be loaded repeatedly.
    if (mf->Sonderbild1) PrvDisposeGWorld(&mf->Sonderbild1);
    if (mf->Sonderbild2) PrvDisposeGWorld(&mf->Sonderbild2);
    // Both are attempted even if the first fails, so each failure gets its own alert. Sonderbild1
    // later serves targets wider than high, Sonderbild2 all others, square ones included.
    mf->Sonderbild1 = Hintergrundlesen(G_folderptr->Backgroundlandscape);
    mf->Sonderbild2 = Hintergrundlesen(G_folderptr->Backgroundportrait);
    return mf->Sonderbild1 && mf->Sonderbild2;
}

void Freistellermontage(Mfrec* mf, const FSSpec& quelle, const FSSpec& ziel) {
    if (!mf || !G_origingParameterPtr || !G_saveprefsptr || !G_prefstrptr) return;
    const Parameterrec& p = *G_origingParameterPtr;
    // 1.
    const std::string quellname = Langername(quelle);
    const std::string endung = pv::batch::Freistellerendung(quellname);
    // Companions are skipped without an error entry; they are used when their main document's turn
    // comes.
    if (pv::batch::Istbegleitname(quellname)) return;
    std::string ordner;
    if (!pv::batch::Ordnerpfad(ziel, ordner)) return;
    // 2.
    Bildrec* bild = nullptr;
    if (!Laden(quelle, bild)) {
        Melden(kNichtgelesen, &quelle);
        return;
    }
    // 3. The paths to cut along: "frei" and those whose name begins with a digit.
    struct Schnitt {
        SInt32 pfad;  // -1: the companion's outline
        std::string name;
    };
    std::vector<Schnitt> schnitte;
    bool frei = false;
    for (SInt32 i = 0; i < std::min<SInt32>(bild->Pfadanzahl, kPfademaxanzahl); ++i) {
        const std::string n = Pfadname(bild->Pfade[i]);
        if (n == "frei") frei = true;
        if (n == "frei" || (!n.empty() && n[0] >= '0' && n[0] <= '9')) schnitte.push_back({i, n});
    }
    Maske begleitmaske;
    // Paths with a digit are not enough on their own. Without "frei" the companion's outline
    // replaces the whole list, and it is sought only for documents whose name has no extension.
    if (!frei) {
        if (!endung.empty() || !Begleitmaske(quelle, bild->Bildbreite, bild->Bildhoehe, begleitmaske)) {
            Melden(kKeinpfad, &quelle);
            Bildfreigeben(bild);
            return;
        }
        schnitte = {{-1, "frei"}};
    }
    // 4.
    if (bild->Farbmodus == 5) bild->Farbmodus = 4;
    // Freistellerzeichnen silently draws nothing from other depths, so a failed conversion has to
    // be caught and reported here.
    if (bild->Bildtiefe != 32) Pixmapnach32bit(bild, false, 0, 1);
    if (bild->Bildtiefe != 32 || !bild->Bildgworld) {
        Melden(kNichtgelesen, &quelle);
        Bildfreigeben(bild);
        return;
    }
    const SInt32 db = bild->Bildbreite, dh = bild->Bildhoehe;
    // A copy, so the quality and thumbnail set below do not change the user's global settings. The
    // quality is forced into 1 to 100.
    Speichereinstellungen einstellungen = *G_saveprefsptr;
    Speicherwortsetzen(einstellungen, kSpJpegqualitaet, std::clamp<SInt32>(p.Bscalequality, 1, 100));
    Speicherwortsetzen(einstellungen, kSpJpegexifminiatur, 0);
    const SInt32 groessen[kZielgroessen][2] = {
        {p.Bscale0, p.Bscale1}, {p.Bscale2, p.Bscale3}, {p.Bscale4, p.Bscale5}, {p.Bscale6, p.Bscale7}};
    // 5.
    for (const Schnitt& schnitt : schnitte) {
        Maske pfadmaske;
        // Starts as the whole document. A path narrows it in Freistellerschnitt; the companion's
        // outline keeps it, as that call is skipped for it.
        pv::batch::Freistellerrechteck a{0, 0, dh, db};
        pv::batch::Freistellerseiten seiten;
        // 5.3.
        if (schnitt.pfad >= 0 && !pv::batch::Freistellerschnitt(bild, schnitt.pfad, pfadmaske, a, seiten)) continue;
        const Maske& maske = schnitt.pfad >= 0 ? pfadmaske : begleitmaske;
        for (SInt32 k = 0; k < kZielgroessen; ++k) {
            const SInt32 w = groessen[k][0], h = groessen[k][1];
            // A size without width or height is left out, as is one above 30000 on a side. Errors
            // further down likewise end only this size, and the others are still made.
            if (w < 1 || h < 1 || w > 30000 || h > 30000) continue;
            // 5.1.
            GWorldPtr zielpuffer = nullptr;
            const OSErr status = OSErr(PrvNewGWorld(&zielpuffer, w, h, 32, nullptr));
            if (status != noErr || !zielpuffer) {
                Melden(kKeinspeicher, &quelle);
                Systemalrtausfuehren(status != noErr ? status : OSErr(memFullErr), Str255(), 1);
                continue;
            }
            // 5.2. to 5.5.
            pv::batch::Freistellerzeichnen(zielpuffer, bild->Bildgworld, a, seiten, maske,
                                           w > h ? mf->Sonderbild1 : mf->Sonderbild2, p.Bscalemoebelmodus != 0);
            // 5.6.
            Bildrec* zielbild = nullptr;
            Initbildptr(zielbild);
            if (!zielbild) {
                // No record holds the buffer yet, so it must be disposed of directly.
                PrvDisposeGWorld(&zielpuffer);
                Melden(kKeinspeicher, &quelle);
                continue;
            }
            Initfuerneuesbild(zielbild);
            zielbild->Bildbreite = w;
            zielbild->Bildhoehe = h;
            zielbild->Bildtiefe = 32;
            zielbild->Farbmodus = 4;
            zielbild->Aufloesungx = bild->Aufloesungx;
            zielbild->Aufloesungy = bild->Aufloesungy;
            // From here on the buffer belongs to zielbild and is released with it at the end of
            // the loop. Later errors must therefore fall through to that cleanup and not leave the
            // loop early.
            zielbild->Bildgworld = zielpuffer;
            const std::string name =
                pv::batch::Freistellername(quellname, schnitt.name, G_prefstrptr->str[kPrefstrNamenszusatz + k].str());
            // 5.7. Written under a unique temporary name, then given its name
            // (replacing a file of that name in one step).
            FSSpec temporaer;
            std::string geschrieben;
            if (pv::io::FreeSaveName(ziel, "jpg", temporaer) == noErr) {
                temporaer.vRefNum = ziel.vRefNum;
                // The order of the conditions counts: the path of the temporary file is asked for
                // only after the file has been written.
                if (!Jfifeinpacken(zielbild, zielpuffer, w, h, temporaer, false, false, 1, nullptr,
                                   Str255(name.substr(0, 255)), einstellungen) ||
                    !pv::batch::Dateipfad(temporaer, geschrieben)) {
                    Melden(kJpegfehler, &temporaer);
                    pv::io::RemoveSaveName(temporaer);
                } else if (!pv::batch::Einzelname(name) ||
                           pv::batch::Endgueltigbenennen(geschrieben, ordner + "/" + name, true) != noErr) {
                    // The picture itself was written, but without its final name it is of no use,
                    // so the temporary file is removed too.
                    Melden(kUmbenennfehler, &quelle);
                    pv::io::RemoveSaveName(temporaer);
                }
            } else {
                Melden(kJpegfehler, &quelle);
            }
            // 5.8.
            if (zielbild->Bildgworld) PrvDisposeGWorld(&zielbild->Bildgworld);
            if (zielbild->Bildfarbtabelle) DisposeCTable(zielbild->Bildfarbtabelle);
            // Comes last, because the buffer and the colour table are reached through the record.
            Disposebildptr(zielbild);
        }
    }
    // 6.
    Bildfreigeben(bild);
}
