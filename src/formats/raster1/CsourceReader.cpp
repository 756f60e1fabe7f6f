// The C source image reader: a "gimp_image = {" structure whose first line
// holds width, height and bytes per pixel (3 RGB, 4 RGBA), followed by the
// samples, row after row: as C string text between double quotes (octal
// escapes, \" and \\), or as "0x" items as this program writes them. Four
// bytes a pixel give an alpha channel. Samples the text does not hold stay 0.

#include <algorithm>
#include <cctype>
#include <string_view>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/graphics/ImageFiles.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {
constexpr SInt16 kStrcsourcelesen = 796;  // progress title
constexpr SInt16 kStrcsourcename = 797;   // "C source"
// Matched exactly, including the single spaces around the equals sign.
constexpr std::string_view kCsourcemarke = "gimp_image = {";

// Moves past the end of the line at p.
std::size_t Csourcezeilenende(std::string_view t, std::size_t p) {
    while (p < t.size() && t[p] != '\r' && t[p] != '\n') ++p;
    // CR, LF and CR LF each count as one line end. At the end of the text the position stays
    // there, so callers can loop on it.
    if (p < t.size() && t[p] == '\r') ++p;
    if (p < t.size() && t[p] == '\n') ++p;
    return p;
}

// Returns -1 for anything but a hex digit, which ends the digit loop of the caller.
int Csourcehex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
}  // namespace

Boolean Csourceauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                         Prozentdialogrec* prozent) {
    (void)dateiname;
    if (!bild || !puffer || laenge < 1) return false;
    const std::string_view t(puffer, std::size_t(laenge));
    // Only the first 1,024 characters are searched, and the whole marker must lie within them;
    // other text is turned down quickly.
    const std::size_t marke = t.substr(0, std::min<std::size_t>(t.size(), 1024)).find(kCsourcemarke);
    if (marke == std::string_view::npos) return false;
    std::size_t p = Csourcezeilenende(t, marke);
    SInt64 zahlen[3] = {0, 0, 0};
    // Each number is capped at 1,048,576 while it is read, so a long run of digits cannot
    // overflow, and a capped size still fails the range check below. A number that is absent stays
    // 0 and is refused too.
    for (SInt64& z : zahlen) {
        while (p < t.size() && !std::isdigit(static_cast<unsigned char>(t[p]))) ++p;
        while (p < t.size() && std::isdigit(static_cast<unsigned char>(t[p]))) z = std::min<SInt64>(z * 10 + (t[p++] - '0'), 1 << 20);
    }
    // The rest of the size line is skipped, so that nothing on it is read as a sample.
    p = Csourcezeilenende(t, p);
    const SInt64 breite = zahlen[0], hoehe = zahlen[1], bpp = zahlen[2];
    if (breite < 1 || hoehe < 1 || breite > 0xFFFF || hoehe > 0xFFFF || (bpp != 3 && bpp != 4)) return false;
    // The product is formed in 64 bits, since 65,535 x 65,535 does not fit a signed 32-bit number.
    if (breite * hoehe > pv::graphics::MaxImagePixels()) return false;
    Infotitelausgebennr(prozent, kStrcsourcelesen);
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = 32;
    const bool ok = Leerbildpuffermachen(bild, SInt32(breite), SInt32(hoehe), 32, modus);
    if (ok) {
        Zaehler_starten(bild);
        GWorldPtr gw = bild->Bildgworld;
        const SInt64 zeilenbytes = bpp * breite, gesamt = zeilenbytes * hoehe;
        SInt64 n = 0;
        // Stores the next sample at the place given by the running count n. With width 2 and 3
        // bytes a pixel, n = 4 is row 0, x = 1, s = 1 and goes to byte 4 + 2, the green of the
        // second pixel. The fourth sample, alpha, goes to byte 0.
        auto ablegen = [&](UInt32 b) {
            // Surplus samples are dropped here, because a single line can hold more than the
            // picture still needs.
            if (n >= gesamt) return;
            const SInt64 zeile = n / zeilenbytes, k = n % zeilenbytes;
            UInt8* z = Zeilenanfang(gw, SInt32(zeile));
            const SInt64 x = k / bpp, s = k % bpp;
            // Limited to 255 because three octal digits can give up to 511.
            z[4 * x + (s == 3 ? 0 : s + 1)] = UInt8(std::min<UInt32>(b, 255));
            ++n;
        };
        while (n < gesamt && p < t.size()) {
            const std::size_t ende = Csourcezeilenende(t, p);
            std::string_view zeile = t.substr(p, ende - p);
            p = ende;
            // The first and last quote of a line decide how it is read: with text between them it
            // is a string, otherwise it is searched for "0x" items.
            const std::size_t erstes = zeile.find('"'), letztes = zeile.rfind('"');
            if (erstes != std::string_view::npos && letztes > erstes) {
                // String text: escapes as C writes them.
                const std::string_view s = zeile.substr(erstes + 1, letztes - erstes - 1);
                for (std::size_t i = 0; i < s.size(); ++i) {
                    const char c = s[i];
                    // Between two strings of a line nothing counts.
                    if (c == '"') {
                        const std::size_t weiter = s.find('"', i + 1);
                        // Jumps to the quote that opens the next string, which the loop then steps
                        // over. Without one, the line is finished.
                        i = weiter == std::string_view::npos ? s.size() : weiter;
                        continue;
                    }
                    // A backslash as the last character has nothing to escape and is stored as it
                    // is.
                    if (c != '\\' || i + 1 >= s.size()) {
                        ablegen(UInt8(c));
                        continue;
                    }
                    const char e = s[i + 1];
                    if (e == '"' || e == '\\') {
                        ablegen(UInt8(e));
                        ++i;
                    } else if (e >= '0' && e <= '7') {
                        UInt32 v = 0;
                        std::size_t j = i + 1;
                        // Takes at most three octal digits, as C does: \101 gives 65, and in \1014
                        // the 4 is a sample of its own. Afterwards i is set to the last digit,
                        // since the loop adds one.
                        for (; j < s.size() && j < i + 4 && s[j] >= '0' && s[j] <= '7'; ++j) v = v * 8 + UInt32(s[j] - '0');
                        ablegen(v);
                        i = j - 1;
                    } else {
                        ablegen('\\');
                    }
                }
            } else {
                // "0x" items.
                for (std::size_t i = 0; i + 2 < zeile.size(); ++i) {
                    if (zeile[i] != '0' || (zeile[i + 1] != 'x' && zeile[i + 1] != 'X')) continue;
                    UInt32 v = 0;
                    std::size_t j = i + 2;
                    // Reads at most two hex digits, one sample's worth.
                    for (int d; j < zeile.size() && j < i + 4 && (d = Csourcehex(zeile[j])) >= 0; ++j) v = v * 16 + UInt32(d);
                    // A "0x" without digits after it yields no sample.
                    if (j > i + 2) ablegen(v);
                    i = j - 1;
                }
            }
            bool gestoppt = false;
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(n / bpp * 100 / (breite * hoehe)), false, gestoppt);
        }
        PrvUnlockGWorld(gw);
        // Runs after all samples are stored, since it builds the alpha channel from byte 0 of the
        // pixels.
        if (bpp == 4) Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, false);
        Zaehler_stoppen(bild);
    }
    Stringholen(kStrcsourcename, bild->Formatname);
    bild->Formatcode = FourCC("TEXT");
    return ok;
}
