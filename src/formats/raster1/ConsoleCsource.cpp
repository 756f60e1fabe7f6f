// C source for handheld consoles whose screens use 15-bit colour: the size
// as two defines, the pixels as an array of 16-bit words (two 8-bit palette
// indexes per word, or one ABBBBBGGGGGRRRRR colour per word) and, for
// indexed pictures, the 15-bit palette. Lines end in a line feed.
#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/FormatOptionDialogs.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/IffFormats.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/FileNames.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrkonsoleschreiben = 1108;
constexpr SInt16 kMeldungkachel = 251;

// The array's name as a C identifier: letters, digits and '_' (anything
// else becomes '_'), never starting with a digit.
std::string Konsolenbezeichner(std::string_view text) {
    std::string s;
    for (char c : text) {
        const bool erlaubt = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        s.push_back(erlaubt ? c : '_');
    }
    if (s.empty()) s = "image";
    if (s[0] >= '0' && s[0] <= '9') s.insert(s.begin(), '_');
    return s;
}

std::string Konsolenhex(UInt32 w) {
    // Six characters and the closing zero need seven bytes. The mask keeps the value to four hex
    // digits, so the text fits whatever is passed in.
    char b[8];
    std::snprintf(b, sizeof b, "0x%04X", unsigned(w & 0xFFFF));
    return b;
}

UInt32 Konsolenfarbe(const RGBColor& c, bool bgr) {
    // The shift keeps the top five bits of each 16-bit component, 0 to 31. Pure red (65535, 0, 0)
    // becomes 0x001F with bgr and 0x7C00 without; the top bit of the word stays clear either way.
    const UInt32 r = c.red >> 11, g = c.green >> 11, b = c.blue >> 11;
    return bgr ? (b << 10 | g << 5 | r) : (r << 10 | g << 5 | b);
}

bool Konsolengleich(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The indexed picture: a byte per pixel, its palette and how many entries
// it has, and whether entry 0 stands for transparency.
struct Konsolenindex {
    std::vector<UInt8> pixel;
    std::array<RGBColor, 256> palette{};
    SInt32 eintraege = 0;
    bool transparent = false;
};

// Up to 8 bits: entry 0 is kept for the transparent colour (or a random
// colour), the colours the picture shows follow.
void Konsolenpalettebauen(const Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, Konsolenindex& k) {
    // The depth must be 8 or less here, because it divides 8 below; the caller checks this before
    // it calls.
    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    bool benutzt[256] = {};
    k.pixel.assign(std::size_t(breite) * std::size_t(hoehe), 0);
    {
        pv::bridges::GWorldLock sperre(quelle);
        const SInt32 proByte = 8 / tiefe;
        for (SInt32 y = 0; y < hoehe; ++y) {
            const UInt8* q = Zeilenanfang(quelle, y);
            for (SInt32 x = 0; x < breite; ++x) {
                // Pixels narrower than a byte are packed from the high bits down. At depth 4,
                // pixel 1 has the shift 8 - 4 - 1 * 4 = 0 and so takes the low four bits of byte
                // 0, while pixel 0 takes the high four.
                const UInt8 v = tiefe == 8 ? q[x] : UInt8((q[x / proByte] >> (8 - tiefe - (x % proByte) * tiefe)) &
                                                          ((1u << tiefe) - 1));
                k.pixel[std::size_t(y) * std::size_t(breite) + std::size_t(x)] = v;
                benutzt[v] = true;
            }
        }
    }
    k.transparent = true;
    if (bild->Transparenzaktiv) {
        k.palette[0] = bild->Transparenzfarbe;
    } else {
        std::random_device zufall;
        // The factor 257 repeats the byte in both halves of the 16-bit component, so 255 becomes
        // 65535 and 0 stays 0. Entry 0 can therefore differ from one save to the next when no
        // transparent colour is set.
        k.palette[0] = RGBColor{UInt16((zufall() & 255) * 257), UInt16((zufall() & 255) * 257),
                                UInt16((zufall() & 255) * 257)};
    }
    // Maps old indexes to new ones. Only indexes that occur in the picture are filled in, which is
    // enough because the final pass looks up nothing else.
    UInt8 karte[256] = {};
    SInt32 n = 1;
    for (SInt32 v = 0; v < 256; ++v) {
        if (!benutzt[v]) continue;
        const RGBColor& c = bild->Bildpalette[v];
        // Another index with the same colour as the transparent one is also folded into entry 0,
        // so it turns transparent as well.
        if (bild->Transparenzaktiv && (v == bild->Transparenzindex || Konsolengleich(c, bild->Transparenzfarbe))) {
            karte[v] = 0;
            continue;
        }
        SInt32 gefunden = -1;
        // The search starts at 1, so a picture colour that happens to equal the random entry 0
        // still gets an entry of its own and does not become transparent.
        for (SInt32 i = 1; i < n; ++i)
            if (Konsolengleich(k.palette[std::size_t(i)], c)) gefunden = i;
        // Equal colours share one entry. With entry 0 taken, 255 are left, so only an 8-bit
        // picture that shows 256 different colours can run out.
        if (gefunden < 0 && n < 256) {
            gefunden = n++;
            k.palette[std::size_t(gefunden)] = c;
        }
        if (gefunden < 0) {
            // More colours than entries: the nearest one.
            SInt64 best = -1;
            for (SInt32 i = 1; i < n; ++i) {
                // The differences are widened to 64 bits because the sum of three squares can
                // reach about 12.9 thousand million, too much for 32 bits.
                const SInt64 dr = c.red - k.palette[std::size_t(i)].red, dg = c.green - k.palette[std::size_t(i)].green,
                             db = c.blue - k.palette[std::size_t(i)].blue;
                const SInt64 d = dr * dr + dg * dg + db * db;
                // The strict comparison lets the lowest entry win a tie.
                if (best < 0 || d < best) best = d, gefunden = i;
            }
        }
        karte[v] = UInt8(gefunden);
    }
    for (UInt8& p : k.pixel) p = karte[p];
    // The palette never gets shorter than the depth implies, but can be longer: a 2-bit picture
    // using four opaque colours needs five entries with the reserved one. Entries that were not
    // filled stay black.
    k.eintraege = std::max<SInt32>(1 << tiefe, n);
}

// Deeper pictures: 8 bits with an optimal palette, no entry reserved.
bool Konsolenreduzieren(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, SInt32 modus,
                        Prozentdialogrec* prozent, Konsolenindex& k) {
    GWorldPtr acht = nullptr;
    CTabHandle tabelle = nullptr;
    RGBColor palette[256] = {};
    // The reduction can leave either output allocated when it fails, so both are released on this
    // path as well as after the copy.
    if (!Pixmaphandlenach8bit(bild, quelle, nullptr, acht, palette, tabelle, 0, 256, modus, prozent, nullptr) || !acht) {
        PrvDisposeGWorld(&acht);
        PrvDisposeCTab(&tabelle);
        return false;
    }
    std::copy(palette, palette + 256, k.palette.begin());
    k.pixel.assign(std::size_t(breite) * std::size_t(hoehe), 0);
    {
        pv::bridges::GWorldLock sperre(acht);
        // Copied row by row, since rows in the offscreen buffer may be longer than the picture is
        // wide, while k.pixel has no gaps between rows.
        for (SInt32 y = 0; y < hoehe; ++y)
            std::copy_n(Zeilenanfang(acht, y), breite, k.pixel.begin() + std::ptrdiff_t(y) * breite);
    }
    PrvDisposeGWorld(&acht);
    PrvDisposeCTab(&tabelle);
    k.eintraege = 256;
    k.transparent = false;
    return true;
}

}  // namespace

// Works in three stages: bring the picture to indexes and a palette if needed, choose the tile
// grid and index map, then write header, pixels and palette. The file is created only after the
// first two, so a failed reduction leaves no file behind.
Boolean Ndagbaeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                        SInt32 modus, Prozentdialogrec* prozent, const Str255& dateiname) {
    if (!bild || !quelle || breite < 1 || hoehe < 1) return false;
    const Parameterrec& p = pv::prefs::Settings();
    Str255 name = G_prefstrptr ? G_prefstrptr->str[kBytearraynameslot] : Str255();
    if (name.view().empty()) {
        // A name from the settings is used as it stands. Only the fallback, the given file name or
        // else the target's, loses its extension.
        name = dateiname.view().empty() ? Str255(ziel.name) : dateiname;
        Str255 endung;
        Nameextensionsplitten(name, endung);
    }
    const std::string bezeichner = Konsolenbezeichner(name.view());
    Infotitelausgebennr(prozent, kStrkonsoleschreiben);
    ProzentZahlSetzen(prozent, 0);

    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    // Pictures of 8 bits or less are always indexed; deeper ones only if the setting asks for it.
    // Otherwise they are written as direct colour without a palette.
    const bool indexiert = p.Saveimagelabonly8bit != 0 || tiefe <= 8;
    Konsolenindex k;
    if (indexiert) {
        if (tiefe <= 8) Konsolenpalettebauen(bild, quelle, breite, hoehe, k);
        else if (!Konsolenreduzieren(bild, quelle, breite, hoehe, modus, prozent, k)) return false;
    }
    // Indexed rows hold an even number of pixels (the last one padded with
    // index 0), so that every word holds two pixels of one row.
    const SInt32 breitegerade = indexiert ? breite + (breite & 1) : breite;
    // Two by one is the neutral grid for even widths: tiles of two pixels next to each other give
    // plain row order. An odd width, possible only with direct colour, takes 1 x 1, which has the
    // same effect.
    SInt32 kx = breitegerade % 2 == 0 ? 2 : 1, ky = 1;
    if (p.Savebytearraytile != 0) {
        kx = p.Savebytearrayxsize;
        ky = p.Savebytearrayysize;
        // A grid below 1 would stall the loops or divide by zero, so it is tested before the
        // remainders. An unsuitable grid brings up a message and the save goes on in plain row
        // order.
        if (kx < 1 || ky < 1 || breite % kx != 0 || hoehe % ky != 0) {
            ALRTOK(kMeldungkachel, Str255(), Str255(), modus);
            kx = breitegerade % 2 == 0 ? 2 : 1;
            ky = 1;
        }
    }
    // The index map of "write only used colors".
    UInt8 karte[256];
    // Starts as the identity, so that the pixel lookup needs no special case when all the entries
    // are written.
    for (int i = 0; i < 256; ++i) karte[i] = UInt8(i);
    SInt32 geschriebenefarben = k.eintraege;
    const bool nurbenutzte = indexiert && p.Savebytearraywriteonlyusedcolors != 0;
    std::vector<SInt32> farbliste;
    if (nurbenutzte) {
        bool benutzt[256] = {};
        for (UInt8 v : k.pixel) benutzt[v] = true;
        // Entry 0 must stay first even if no pixel uses it, or another colour would move to index
        // 0 and be taken for transparency.
        if (k.transparent) benutzt[0] = true;
        for (int i = 0; i < 256; ++i)
            if (benutzt[i]) {
                // The list size before the append is the new index. With 0, 3 and 7 in use, karte
                // maps 3 to 1 and 7 to 2, and farbliste holds 0, 3, 7 for the palette output. Both
                // must be built together to stay in step.
                karte[i] = UInt8(farbliste.size());
                farbliste.push_back(i);
            }
        geschriebenefarben = SInt32(farbliste.size());
    } else {
        for (SInt32 i = 0; i < k.eintraege; ++i) farbliste.push_back(i);
    }

    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("TEXT"), datei, false, modus)) return false;
    pv::raster::Schreibpuffer aus(datei, modus);
    std::string t;
    if (indexiert) {
        t += p.Savebytearraybyteorder != 0 ? "//byte order: little endian\n" : "//byte order: big endian\n";
        if (nurbenutzte) t += "//only used colors written (" + std::to_string(geschriebenefarben) + ")\n";
    }
    if (kx != 2 || ky != 1) t += "//tiling grid: " + std::to_string(kx) + "x" + std::to_string(ky) + "\n";
    if (indexiert) t += k.transparent ? "//color zero is transparent\n\n" : "\n";
    else t += "// 15 bit color + alpha ABBBBBGGGGGRRRRR\n";
    t += "//dimension data\n";
    // This is the padded width: an indexed picture 5 pixels wide is declared as 6, matching the
    // words that follow.
    t += "#define " + bezeichner + "_WIDTH\t" + std::to_string(breitegerade) + "\n";
    t += "#define " + bezeichner + "_HEIGHT\t" + std::to_string(hoehe) + "\n\n";
    t += "//byte array representing the picture\n";
    t += "const u16 " + bezeichner + "Data[] = {\n";
    aus.Text(t);
    t.clear();

    pv::bridges::GWorldLock sperre(quelle);
    // The value of one pixel: an index (0 for the padding column) or the
    // 15-bit colour with the alpha bit.
    auto wert = [&](SInt32 x, SInt32 y) -> UInt32 {
        // The padding test comes first, because x == breite would otherwise read the first pixel
        // of the next row, or past the end in the last one.
        if (indexiert) return x < breite ? karte[k.pixel[std::size_t(y) * std::size_t(breite) + std::size_t(x)]] : 0;
        const UInt8* q = Zeilenanfang(quelle, y);
        UInt32 r = 0, g = 0, b = 0, a = 0;
        if (tiefe == 16) {
            // The 16-bit pixel is put together high byte first and has red in the upper five bits.
            // The result has red in the lower ones, so 0x7C00 is written as 0x001F. The alpha bit
            // stays clear for this depth.
            const UInt32 w = UInt32(q[2 * x]) << 8 | q[2 * x + 1];
            r = (w >> 10) & 31, g = (w >> 5) & 31, b = w & 31;
        } else {
            // Byte 0 of a 32-bit pixel is its alpha; any value but 0 sets the top bit of the word.
            a = q[4 * x], r = q[4 * x + 1] >> 3, g = q[4 * x + 2] >> 3, b = q[4 * x + 3] >> 3;
        }
        return (a ? 0x8000u : 0u) | b << 10 | g << 5 | r;
    };
    bool erstes = true, stopp = false;
    auto wortschreiben = [&](UInt32 w) {
        if (!erstes) t += ", ";
        erstes = false;
        t += Konsolenhex(w);
        // Text is collected and handed over in blocks of about 20,000 characters. The remainder
        // stays in t and goes out together with the closing lines.
        if (t.size() > 19999) {
            aus.Text(t);
            t.clear();
        }
    };
    std::vector<UInt32> strom;
    for (SInt32 ty = 0; ty < hoehe && !stopp && aus.ok(); ty += ky) {
        for (SInt32 tx = 0; tx < breitegerade; tx += kx) {
            strom.clear();
            // Pixels are gathered tile by tile, row by row within a tile, and the limits are cut
            // at the picture's edge.
            for (SInt32 y = ty; y < std::min(hoehe, ty + ky); ++y)
                for (SInt32 x = tx; x < std::min(breitegerade, tx + kx); ++x) strom.push_back(wert(x, y));
            if (!indexiert) {
                for (UInt32 w : strom) wortschreiben(w);
                continue;
            }
            // A tile with an odd number of pixels, such as 3 x 3, is filled up with index 0, so
            // that no word spans two tiles.
            if (strom.size() & 1) strom.push_back(0);
            for (std::size_t i = 0; i < strom.size(); i += 2)
                wortschreiben(p.Savebytearraybyteorder != 0 ? strom[i] << 8 | strom[i + 1]
                                                            : strom[i + 1] << 8 | strom[i]);
        }
        // Progress counts whole bands of tiles, so a stop takes effect only after the current
        // band.
        stopp = pv::raster::Zeilefertig(prozent, std::min(hoehe, ty + ky) - 1, hoehe);
    }
    t += "};\n\n";
    if (indexiert) {
        const bool bgr = p.Savebytearraybgrorder != 0;
        t += "//palette information (all the colors used in the picture)\n";
        t += bgr ? "// BGR (xBBBBBGGGGGRRRRR)\n" : "// BGR (xRRRRRGGGGGBBBBB)\n";
        t += "const u16 " + bezeichner + "Palette[] = {\n";
        // Going through farbliste gives the palette in the same order as the new pixel indexes.
        for (std::size_t i = 0; i < farbliste.size(); ++i) {
            if (i) t += ", ";
            t += Konsolenhex(Konsolenfarbe(k.palette[std::size_t(farbliste[i])], bgr));
        }
        t += "};\n";
    }
    aus.Text(t);
    // After a stop the array and palette are still closed, but the file is finished as
    // unsuccessful.
    return pv::raster::Dateiabschliessen(datei, aus.Leeren() && !stopp, ziel, modus);
}
