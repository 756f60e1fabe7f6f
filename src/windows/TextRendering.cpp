/*
 * Breaks UTF-8 text into lines, renders it through a coverage mask into 32-bit offscreen buffers
 * and blends it over the image or a plain colour. For the text box in a window the path runs from
 * Textboxausgeben through Textinaktportausgeben, Textrendern and Textmaskerendern down to
 * Textboxzeichnen, unless the Unicode text object draws itself. Measuring and drawing both use the
 * font, size and face of the current port, so these must be set before any line is broken.
 * Toolcursorerzeugen stands apart: it draws the outline of a brush and leaves it as a cursor image
 * in G_largecursorrec.
 */
#include "windows/TextRendering.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvTextFields.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "tools/Selection.h"
#include "tools/ToolBox.h"
#include "records/Bildrec.h"
#include "windows/WindowTitles.h"

using pv::tools::Naechste;
using namespace pv::tools;

namespace {

// The seven QuickDraw face bits, bold (1) to extend (64). Higher flags are cut off, so 0x101 sets
// bold only.
constexpr Style kStilbits = 0x7F;

// Rows of a 32-bit buffer (alpha, red, green, blue bytes).
struct Pixel32 {
    // Stays nil for a nil buffer, which ok() reports. The view owns nothing and must not outlive
    // the buffer it was made from.
    UInt8* basis = nullptr;
    SInt32 zeilenbytes = 0;
    SInt32 breite = 0;
    SInt32 hoehe = 0;
    explicit Pixel32(GWorldPtr gw) {
        if (!gw) return;
        PixMapHandle pm = GetGWorldPixMap(gw);
        basis = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
        zeilenbytes = PrvGetRowBytes(gw);
        Rect r;
        PrvGetGWorldBounds(gw, &r);
        breite = r.right - r.left;
        hoehe = r.bottom - r.top;
    }
    // No range check: x and y must lie inside breite and hoehe. Rows may be longer than breite *
    // 4, hence zeilenbytes: with 416 bytes a row, pixel (3, 2) starts at 2 * 416 + 3 * 4 = 844.
    UInt8* at(SInt32 x, SInt32 y) const { return basis + std::size_t(y) * std::size_t(zeilenbytes) + std::size_t(x) * 4; }
    bool ok() const { return basis && breite > 0 && hoehe > 0; }
};

// A 32-bit scratch buffer of the given size; nil when it cannot be made.
GWorldPtr Neuerpuffer(SInt32 breite, SInt32 hoehe) {
    GWorldPtr gw = nullptr;
    // Empty sizes fail here, before an allocation is tried. A buffer that is returned belongs to
    // the caller.
    if (breite < 1 || hoehe < 1) return nullptr;
    if (PrvNewGWorld(&gw, breite, hoehe, 32, nullptr) != noErr) return nullptr;
    return gw;
}

void Fuellen(GWorldPtr gw, const RGBColor& farbe) {
    Pixel32 p(gw);
    if (!p.ok()) return;
    for (SInt32 y = 0; y < p.hoehe; ++y)
        for (SInt32 x = 0; x < p.breite; ++x) {
            UInt8* px = p.at(x, y);
            px[0] = 0xFF;
            // The high byte of a 16-bit QuickDraw component is its 8-bit value: 0x8080 becomes
            // 0x80.
            px[1] = UInt8(farbe.red >> 8);
            px[2] = UInt8(farbe.green >> 8);
            px[3] = UInt8(farbe.blue >> 8);
        }
}

// One decoded character of UTF-8 text: its bytes in the text.
struct Zeichen {
    std::size_t anfang;
    std::size_t laenge;
    char32_t code;
};

// Covers each byte of the text exactly once and in order. A byte that starts no well-formed
// sequence becomes a character of its own, with the byte as its code, so broken input neither
// stops the loop nor loses text.
std::vector<Zeichen> Zeichenzerlegen(std::string_view s) {
    std::vector<Zeichen> z;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The leading bits give the length: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx three,
        // 11110xxx four. A stray continuation byte counts as one.
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the text falls back to one byte, which also keeps the
        // loop below from reading past the end.
        if (i + n > s.size()) n = 1;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                n = 1;
                break;
            }
        // The mask removes the length bits of the first byte. For E2 80 A8, n is 3 and the mask
        // 0x0F: 2, then 0x80, then 0x2028.
        char32_t c = n == 1 ? char32_t(b) : char32_t(b & (0xFF >> (n + 1)));
        for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        z.push_back(Zeichen{i, n, c});
        i += n;
    }
    return z;
}

// CR, LF and the Unicode line separator. Each counts singly here; Zeilenumbruch joins a CR LF
// pair.
bool Zeilenende(char32_t c) { return c == 13 || c == 10 || c == 0x2028; }

// Splits the text into the lines it occupies at `breite` pixels.
std::vector<std::string> Zeilenumbruch(std::string_view text, SInt32 breite) {
    // The result has at least one line: empty text gives one empty line.
    std::vector<std::string> zeilen;
    const std::vector<Zeichen> z = Zeichenzerlegen(text);
    std::size_t i = 0;
    // Indexes count characters, not bytes, and `bis` is exclusive, so a piece never cuts through a
    // multi-byte character.
    auto stueck = [&](std::size_t von, std::size_t bis) {
        if (von >= bis) return std::string();
        const std::size_t a = z[von].anfang, e = z[bis - 1].anfang + z[bis - 1].laenge;
        return std::string(text.substr(a, e - a));
    };
    // Measures with the current port's font, size and face, so the port must already be set up as
    // it will be for drawing.
    auto weite = [&](std::size_t von, std::size_t bis) { return SInt32(pv::qd::Utf8TextWidth(stueck(von, bis))); };
    while (i <= z.size()) {
        // The paragraph up to the next line end.
        std::size_t ende = i;
        while (ende < z.size() && !Zeilenende(z[ende].code)) ++ende;
        std::size_t anfang = i;
        // An empty paragraph keeps its line: "a", CR, CR, "b" gives "a", "" and "b".
        if (anfang == ende) zeilen.emplace_back();
        while (anfang < ende) {
            // The longest run that fits, broken after the last blank in it.
            std::size_t passt = anfang;
            while (passt < ende && weite(anfang, passt + 1) <= breite) ++passt;
            // The rest of the paragraph fits, so it is taken whole, trailing blanks included.
            if (passt == ende) {
                zeilen.push_back(stueck(anfang, ende));
                anfang = ende;
                break;
            }
            // The search starts at the first character that did not fit, so a blank just past the
            // edge still counts. With room for two characters, "ab cd" stops at index 2, the
            // blank: the line is "ab" and the next begins at "c", as the blanks at the break are
            // skipped.
            std::size_t bruch = passt;
            while (bruch > anfang && z[bruch].code != ' ') --bruch;
            if (bruch > anfang) {
                zeilen.push_back(stueck(anfang, bruch));
                anfang = bruch;
                while (anfang < ende && z[anfang].code == ' ') ++anfang;
            } else {
                // Without a blank the word is split where the room ends. If not even one character
                // fits, passt equals anfang, and only the forced step of one keeps the loop from
                // running forever.
                const std::size_t n = std::max(passt, anfang + 1);  // at least one character a line
                zeilen.push_back(stueck(anfang, n));
                anfang = n;
            }
        }
        if (ende >= z.size()) break;
        // CR LF ends one line.
        i = ende + 1;
        if (z[ende].code == 13 && i < z.size() && z[i].code == 10) ++i;
        // A line end that closes the text opens one more empty line: "a", CR gives "a" and "". The
        // break is needed because the outer loop also runs for i == z.size() and would add a
        // second one.
        if (i == z.size()) {
            zeilen.emplace_back();
            break;
        }
    }
    return zeilen;
}

// The part of `r` that lies in `bereich`.
bool Ueberlappung(const PrvLongRect& bereich, const PrvLongRect& r, PrvLongRect& teil) {
    // `teil` is written in either case and is only meaningful when the result is true. Edges that
    // merely touch do not overlap: 0 to 100 and 100 to 150 give left = right = 100, hence false.
    teil.left = std::max<SInt32>(r.left, bereich.left);
    teil.top = std::max<SInt32>(r.top, bereich.top);
    teil.right = std::min<SInt32>(r.right, bereich.right);
    teil.bottom = std::min<SInt32>(r.bottom, bereich.bottom);
    return teil.left < teil.right && teil.top < teil.bottom;
}

// QuickDraw coordinates have 16 bits. A plain cast would wrap 40000 to -25536; this stops at
// 32767.
SInt16 TextRenderingKurz(SInt64 v) { return SInt16(std::clamp<SInt64>(v, -32768, 32767)); }

// Reads as off while there is no parameter record.
bool TextRenderingEinstellung(SInt32 Parameterrec::*feld) { return G_origingParameterPtr && G_origingParameterPtr->*feld != 0; }

}  // namespace

// ---- Font helpers

SInt32 Getrealfontsize(const Bildrec* bild, double groesse) {
    // One point is one pixel with the 72 ppi setting on, without an image, or when the resolution
    // is not above zero. The negated comparison also catches a NaN.
    if (TextRenderingEinstellung(&Parameterrec::Edittextsizebase72ppi) || !bild || !(bild->Aufloesungx > 0))
        return Naechste(groesse);
    // 12 points at 144 ppi come to 12 * 144 / 72 = 24 pixels. The horizontal resolution alone
    // decides.
    return Naechste(groesse * bild->Aufloesungx / 72.0);
}

SInt32 Getfonthoehe(SInt32 schrift, SInt32 groesse) {
    // Font and size stay set on the current port afterwards. The face is not touched, so the
    // height is that of whatever face the port has.
    TextFont(SInt16(schrift & 0xFFFF));
    TextSize(TextRenderingKurz(groesse));
    FontInfo info{};
    GetFontInfo(&info);
    return SInt32(info.ascent) + info.descent + info.leading;
}

// Changes the current port, whereas Textstilholen only hands the masked flags back.
void Textstilsetzen(SInt32 flags) { TextFace(Style(flags & kStilbits)); }

void Textstilholen(SInt32 flags, Style& stil) { stil = Style(flags & kStilbits); }

// ---- Rendering

namespace pv::textrender {

// Needs font, size, face and text mode set on the current port. Sets no clip: a line cut by the
// bottom edge is drawn whole, and the port has to trim it.
void Textboxzeichnen(std::string_view utf8, const Rect& box, SInt32 ausrichtung) {
    if (utf8.empty() || box.right <= box.left) return;
    FontInfo info{};
    GetFontInfo(&info);
    const SInt32 zeilenhoehe = std::max<SInt32>(1, SInt32(info.ascent) + info.descent + info.leading);
    const SInt32 breite = box.right - box.left;
    // With ascent 12, descent 3, leading 1 and top 0 the baselines lie at 12, 28 and 44. In a box
    // 30 high the third line, whose top would be 32, is left out, while the second is drawn.
    SInt32 grundlinie = box.top + info.ascent;
    for (const std::string& zeile : Zeilenumbruch(utf8, breite)) {
        if (grundlinie - info.ascent >= box.bottom) break;
        const SInt32 w = pv::qd::Utf8TextWidth(zeile);
        SInt32 x = box.left;
        // A 40 pixel line in a 100 pixel box starts 30 pixels in. Right alignment is accepted as
        // -1 or 2; any other value draws from the left.
        if (ausrichtung == 1) x = box.left + (breite - w) / 2;
        else if (ausrichtung == -1 || ausrichtung == 2) x = box.right - w;
        MoveTo(TextRenderingKurz(x), TextRenderingKurz(grundlinie));
        pv::qd::DrawUtf8Text(zeile);
        grundlinie += zeilenhoehe;
    }
}

// Black marks full ink, white none. Empty text gives an all-white mask, not nil; nil means the
// buffer could not be made. The caller disposes of the mask.
GWorldPtr Textmaskerendern(std::string_view utf8, SInt32 breite, SInt32 hoehe, SInt32 schrift, SInt32 ausrichtung,
                           SInt32 stil, SInt32 pixelgroesse, bool glaettung) {
    GWorldPtr maske = Neuerpuffer(breite, hoehe);
    if (!maske) return nullptr;
    Fuellen(maske, RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    if (!utf8.empty()) {
        GWorldRetten();
        PrvSetGWorld(maske);
        ForeColor(blackColor);
        BackColor(whiteColor);
        TextFont(SInt16(schrift & 0xFFFF));
        // At least 1, because QuickDraw takes size 0 as a request for a default size.
        TextSize(TextRenderingKurz(std::max<SInt32>(pixelgroesse, 1)));
        Textstilsetzen(stil);
        // srcOr only adds ink, so the buffer has to be white beforehand.
        TextMode(srcOr);
        // Rect is ordered top, left, bottom, right, so the height comes before the width.
        const Rect box{0, 0, TextRenderingKurz(hoehe), TextRenderingKurz(breite)};
        Textboxzeichnen(utf8, box, ausrichtung);
        TextFont(0);
        TextSize(0);
        TextFace(normal);
        GWorldRestaurieren();
    }
    Pixel32 m(maske);
    for (SInt32 y = 0; m.ok() && y < m.hoehe; ++y)
        for (SInt32 x = 0; x < m.breite; ++x) {
            UInt8* px = m.at(x, y);
            // Every channel carries the coverage; without smoothing a pixel
            // is ink when it is at least half covered.
            UInt8 v = px[1];
            // 127 becomes ink (0), 128 becomes paper (255).
            if (!glaettung) v = v < 128 ? 0 : 255;
            px[0] = 0xFF;
            px[1] = px[2] = px[3] = v;
        }
    return maske;
}

GWorldPtr Textrendern(GWorldPtr unterlage, const PrvLongRect& unterlagebereich, const PrvLongRect& bildrect,
                      std::string_view utf8, SInt32 schrift, SInt32 ausrichtung, SInt32 stil, SInt32 pixelgroesse,
                      bool glaettung, const RGBColor& textfarbe, const RGBColor& hintergrundfarbe,
                      bool hintergrundfuellen) {
    // The result has the size of `bildrect`, one buffer pixel to each image pixel, and belongs to
    // the caller.
    const SInt32 breite = bildrect.right - bildrect.left, hoehe = bildrect.bottom - bildrect.top;
    if (breite < 1 || hoehe < 1) return nullptr;
    GWorldPtr farbe = Neuerpuffer(breite, hoehe);
    GWorldPtr hintergrund = Neuerpuffer(breite, hoehe);
    GWorldPtr maske = farbe && hintergrund
                          ? Textmaskerendern(utf8, breite, hoehe, schrift, ausrichtung, stil, pixelgroesse, glaettung)
                          : nullptr;
    if (!farbe || !hintergrund || !maske) {
        // On any failure all three are given up together, so no partly made result gets out.
        PrvDisposeGWorld(&farbe);
        PrvDisposeGWorld(&hintergrund);
        PrvDisposeGWorld(&maske);
        return nullptr;
    }
    Fuellen(farbe, textfarbe);
    // Filled even when the image will show through, since the copy below covers only the part of
    // the box that lies over `unterlage`.
    Fuellen(hintergrund, hintergrundfarbe);
    PrvLongRect teil;
    const bool ueberlappt = Ueberlappung(unterlagebereich, bildrect, teil);
    if (ueberlappt && !hintergrundfuellen && unterlage) {
        pv::bridges::GWorldLock sperre(unterlage);
        Rect bounds;
        PrvGetGWorldBounds(unterlage, &bounds);
        // Turns image coordinates into buffer coordinates. If the buffer starts at 0 but holds the
        // image from column 200 on, dx is -200 and image column 250 is read from buffer column 50.
        const SInt32 dx = bounds.left - unterlagebereich.left, dy = bounds.top - unterlagebereich.top;
        const Rect quelle{TextRenderingKurz(teil.top + dy), TextRenderingKurz(teil.left + dx), TextRenderingKurz(teil.bottom + dy), TextRenderingKurz(teil.right + dx)};
        const Rect ziel{TextRenderingKurz(teil.top - bildrect.top), TextRenderingKurz(teil.left - bildrect.left),
                        TextRenderingKurz(teil.bottom - bildrect.top), TextRenderingKurz(teil.right - bildrect.left)};
        Prvcopybitsgworldtogworld(unterlage, hintergrund, quelle, ziel, srcCopy, nullptr);
    }
    // The text colour over the background through the mask: black takes the
    // colour, white keeps the background, greys blend. (A box wholly outside
    // the image is still drawn, on its background colour.)
    Pixel32 f(farbe), h(hintergrund), m(maske);
    for (SInt32 y = 0; y < f.hoehe; ++y)
        for (SInt32 x = 0; x < f.breite; ++x) {
            UInt8* fp = f.at(x, y);
            const UInt8* hp = h.at(x, y);
            const unsigned deckung = 255u - m.at(x, y)[1];
            // The result is opaque throughout; transparency of the image beneath is not carried
            // over.
            fp[0] = 0xFF;
            for (int k = 1; k < 4; ++k)
                fp[k] = UInt8((unsigned(hp[k]) * (255u - deckung) + unsigned(fp[k]) * deckung + 127u) / 255u);
        }
    PrvDisposeGWorld(&hintergrund);
    PrvDisposeGWorld(&maske);
    return farbe;
}

}  // namespace pv::textrender

void Textinaktportausgeben(Bildrec* bild, const PrvLongRect& bildrect, const Rect& portrect, const char* text,
                           SInt32 laenge, SInt32 schrift, SInt32 ausrichtung, SInt32 stil, double groesse,
                           const RGBColor& textfarbe, const RGBColor& hintergrundfarbe, bool hintergrundfuellen) {
    if (!bild) return;
    // Textboxzeichnen places 2 and -1 alike.
    if (ausrichtung == 2) ausrichtung = -1;
    // Smoothing is no use at four colours or fewer; it stays off for the image.
    if (bild->Bildtiefe <= 3) bild->Textglaettung = 0;
    const std::string utf8 =
        text && laenge > 0 ? pv::text::MacRomanToUtf8(std::string_view(text, std::size_t(laenge))) : std::string();
    CGrafPtr port = nullptr;
    GDHandle geraet = nullptr;
    // Rendering works in offscreen ports, so the caller's port is remembered here and set again
    // before the copy.
    GetGWorld(&port, &geraet);
    const PrvLongRect bildbereich{0, 0, bild->Bildbreite, bild->Bildhoehe};
    GWorldPtr farbe = pv::textrender::Textrendern(bild->Bildgworld, bildbereich, bildrect, utf8, schrift, ausrichtung, stil,
                                                  Getrealfontsize(bild, groesse), bild->Textglaettung != 0, textfarbe,
                                                  hintergrundfarbe, hintergrundfuellen);
    SetGWorld(port, geraet);
    if (!farbe || !port) {
        PrvDisposeGWorld(&farbe);
        return;
    }
    Rect quelle;
    PrvGetGWorldBounds(farbe, &quelle);
    // QuickDraw copies are tinted by the port's colours; black on white leaves the pixels as they
    // are.
    ForeColor(blackColor);
    BackColor(whiteColor);
    // The zoom happens here: the text is rendered at image size and stretched into `portrect`, so
    // a 100 by 40 box shown at factor 2 fills 200 by 80 screen pixels.
    Prvcopybitsgworldtografptr(farbe, port, quelle, portrect, srcCopy, nullptr);
    PrvDisposeGWorld(&farbe);
}

// Without `mittext` only the frame is drawn. A box of zero width counts as no box.
void Textboxausgeben(Bildrec* bild, bool mittext) {
    if (!bild || !bild->Bildfenster || bild->Textboxrect.left == bild->Textboxrect.right) return;
    WindowRef fenster = bild->Bildfenster;
    Prvsetportvonwindow(fenster);
    RgnHandle alt = NewRgn();
    if (alt) GetClip(alt);
    Rect portrect;
    Prvgetwindowrect(fenster, &portrect);
    Rect clip = portrect;
    // Keeps a 15 pixel strip at the right and bottom edges undrawn.
    clip.right = TextRenderingKurz(clip.right - 15);
    clip.bottom = TextRenderingKurz(clip.bottom - 15);
    ClipRect(&clip);

    // Sorts the converted corners, so the Rect is well formed even if the box was dragged up or to
    // the left.
    auto fensterbox = [&] {
        SInt32 l = 0, t = 0, r = 0, b = 0;
        Grafikinbildschirmumrechnen(bild, bild->Textboxrect.left, bild->Textboxrect.top, l, t);
        Grafikinbildschirmumrechnen(bild, bild->Textboxrect.right, bild->Textboxrect.bottom, r, b);
        return Rect{TextRenderingKurz(std::min(t, b)), TextRenderingKurz(std::min(l, r)), TextRenderingKurz(std::max(t, b)), TextRenderingKurz(std::max(l, r))};
    };
    Rect box = fensterbox();
    if (mittext) {
        if (TextRenderingEinstellung(&Parameterrec::Editunicodeinput) && bild->Texttxnobjekt) {
            Rect sicht;
            PrvTXNGetViewRect(bild->Texttxnobjekt, bild->Texttxnframe, sicht);
            if (!EqualRect(&sicht, &box)) PrvTXNSetBounds(bild->Texttxnobjekt, bild->Texttxnframe, box);
            // The text object draws straight at screen size, so the zoom goes into the font size:
            // 24 image pixels at factor 0.5 are set as 12.
            const double pixel = double(Getrealfontsize(bild, bild->Textgroesse)) * bild->Zoomfaktory;
            // Fixed has 16 fraction bits: 12.5 pixels become 819200.
            PrvTXNSetSize(bild->Texttxnobjekt, Fixed(std::lround(pixel * 65536.0)));
            PrvTXNSetColor(bild->Texttxnobjekt, bild->Vordergrundfarbe);
            PrvTXNSetBackgroundColor(bild->Texttxnobjekt, bild->Hintergrundfarbe);
            PrvTXNDraw(bild->Texttxnobjekt, bild->Texttxnframe);
            // The text object's calls may leave another port or clip, and the frame below relies
            // on both.
            Prvsetportvonwindow(fenster);
            ClipRect(&clip);
        } else {
            // The text has no terminator; the handle's size is its length. The dereferenced
            // pointer holds only while the block stays put, and Textinaktportausgeben copies the
            // bytes into a string before it touches any port or buffer.
            const char* text = bild->Textinhalt ? *bild->Textinhalt : nullptr;
            SInt32 laenge = bild->Textinhalt ? SInt32(GetHandleSize(bild->Textinhalt)) : 0;
            Textinaktportausgeben(bild, bild->Textboxrect, box, text, laenge, bild->Textschriftindex,
                                  bild->Textausrichtung, bild->Textstil, bild->Textgroesse, bild->Vordergrundfarbe,
                                  bild->Hintergrundfarbe, TextRenderingEinstellung(&Parameterrec::Edittexttoolfillbackground));
        }
    }

    // Taken again after the text step, so that the frame follows Textboxrect as it stands now.
    box = fensterbox();
    if (Fensteraktiv(fenster)) {
        Rect rahmen = box;
        // One pixel outside the box, so the frame hides none of the text. The corner squares lie
        // inside it.
        InsetRect(&rahmen, -1, -1);
        const RGBColor grau{0x8080, 0x8080, 0x8080};
        RGBForeColor(&grau);
        FrameRect(&rahmen);
        const Rect ecken[4] = {
            {box.top, box.left, TextRenderingKurz(box.top + 4), TextRenderingKurz(box.left + 4)},
            {TextRenderingKurz(box.bottom - 4), box.left, box.bottom, TextRenderingKurz(box.left + 4)},
            {box.top, TextRenderingKurz(box.right - 4), TextRenderingKurz(box.top + 4), box.right},
            {TextRenderingKurz(box.bottom - 4), TextRenderingKurz(box.right - 4), box.bottom, box.right},
        };
        for (const Rect& e : ecken) PaintRect(&e);
    }
    ForeColor(blackColor);
    BackColor(whiteColor);
    PenNormal();
    if (alt) {
        SetClip(alt);
        DisposeRgn(alt);
    }
    // Drawn between updates: the screen shows the box and its frame only
    // when told.
    Rect gezeichnet = box, sichtbar{};
    // Grown by one pixel to take in the frame. When nothing of it lies within the clip, nothing is
    // flushed.
    InsetRect(&gezeichnet, -1, -1);
    if (SectRect(&gezeichnet, &clip, &sichtbar)) {
        if (RgnHandle flush = NewRgn()) {
            RectRgn(flush, &sichtbar);
            QDFlushPortBuffer(GetWindowPort(fenster), flush);
            DisposeRgn(flush);
        }
    }
}

// ---- The large cursor

void Toolcursorerzeugen(SInt16 werkzeug, Bildrec* bild, bool quelle, SInt32 dh, SInt32 dv) {
    // The old cursor goes first, so each early return below leaves the record without an image.
    if (G_largecursorrec.image) {
        CGImageRelease(G_largecursorrec.image);
        G_largecursorrec.image = nullptr;
    }
    PrvDisposeGWorld(&G_largecursorrec.gworld);
    if (!bild || !G_origingParameterPtr) return;
    const Parameterrec& p = *G_origingParameterPtr;
    const double zx = bild->Zoomfaktorx > 0 ? bild->Zoomfaktorx : 1.0, zy = bild->Zoomfaktory > 0 ? bild->Zoomfaktory : 1.0;

    Rect o{}, kreis{}, kreuz{};
    bool oval = true;
    switch (werkzeug) {
    case kWerkzeugradierer: {
        SInt32 w = p.Edittoolwidth, h = p.Edittoolheight;
        // With the setting off, the eraser size is in image pixels and follows the zoom: 20 at
        // factor 2 gives an outline of 40. Otherwise it is already in screen pixels.
        if (p.Editusescreenresolutionforeraser == 0) {
            w = Naechste(p.Edittoolwidth * zx);
            h = Naechste(p.Edittoolheight * zy);
        }
        w = std::clamp<SInt32>(w, 1, 2000);
        h = std::clamp<SInt32>(h, 1, 2000);
        o = Rect{0, 0, TextRenderingKurz(h), TextRenderingKurz(w)};
        G_largecursorrec.brushwidth = w;
        G_largecursorrec.brushheight = h;
        oval = bild->Pinselrund != 0;
        break;
    }
    case kWerkzeugstempel: {
        const SInt32 hx = std::clamp<SInt32>(Naechste(p.Editstampsize * zx + 1), 1, 1000);
        const SInt32 hy = std::clamp<SInt32>(Naechste(p.Editstampsize * zy + 1), 1, 1000);
        kreis = o = Rect{TextRenderingKurz(-hy), TextRenderingKurz(-hx), TextRenderingKurz(hy), TextRenderingKurz(hx)};
        kreuz = Rect{-10, -10, 10, 10};
        // The limit also bounds the buffer, which has to span circle and cross together.
        OffsetRect(&kreuz, TextRenderingKurz(std::clamp<SInt32>(dh, -2000, 2000)), TextRenderingKurz(std::clamp<SInt32>(dv, -2000, 2000)));
        if (quelle) UnionRect(&o, &kreuz, &o);
        // Moves everything so that the buffer starts at 0, 0. Size 10 at zoom 1 gives a circle
        // from -11 to 11; with dh 30 the cross spans 20 to 40 and the union -11 to 40. After the
        // shift by 11 the circle lies at 0 to 22 and the cross at 31 to 51.
        const SInt16 ox = SInt16(-o.left), oy = SInt16(-o.top);
        OffsetRect(&o, ox, oy);
        OffsetRect(&kreis, ox, oy);
        OffsetRect(&kreuz, ox, oy);
        break;
    }
    case kWerkzeugwischen: {
        const double s = 2.0 * p.Editsmudgesize;
        o = Rect{0, 0, TextRenderingKurz(std::clamp<SInt32>(Naechste(s * zy + 1), 1, 2000)),
                 TextRenderingKurz(std::clamp<SInt32>(Naechste(s * zx + 1), 1, 2000))};
        break;
    }
    case kWerkzeugroteaugen: {
        // Making this cursor also stores the slider's value in the parameters. The size ignores
        // the zoom: 5 gives a square of 11.
        if (bild->Werkzeuggroesseregler)
            G_origingParameterPtr->Editredeyesize = GetControl32BitValue(bild->Werkzeuggroesseregler);
        const SInt32 seite = std::clamp<SInt32>(2 * G_origingParameterPtr->Editredeyesize + 1, 1, 2001);
        o = Rect{0, 0, TextRenderingKurz(seite), TextRenderingKurz(seite)};
        break;
    }
    default:
        // Other tools get no large cursor, and G_mausform stays as it was.
        return;
    }
    const SInt32 breite = o.right - o.left, hoehe = o.bottom - o.top;
    GWorldPtr gw = Neuerpuffer(breite, hoehe);
    if (!gw) return;
    // The inner outline goes into a second buffer first, so that it can be
    // made opaque white after the transparent pixels are chosen.
    GWorldPtr innen = Neuerpuffer(breite, hoehe);
    if (!innen) {
        PrvDisposeGWorld(&gw);
        return;
    }
    // Called once for each buffer, with the same black on white; only the pixel loop below turns
    // the inner drawing white.
    auto zeichnen = [&](GWorldPtr ziel, bool aussen) {
        GWorldRetten();
        PrvSetGWorld(ziel);
        ForeColor(blackColor);
        BackColor(whiteColor);
        PenNormal();
        Rect alles = o;
        EraseRect(&alles);
        if (werkzeug == kWerkzeugstempel) {
            Rect r = kreis;
            if (aussen) {
                // The second ring coincides with the one in the inner buffer and so ends up white,
                // leaving a black circle with a white one inside it. The cross is in the outer
                // buffer only and stays black.
                FrameOval(&r);
                InsetRect(&r, 1, 1);
                FrameOval(&r);
                if (quelle) {
                    const SInt16 mx = SInt16((kreuz.left + kreuz.right) / 2), my = SInt16((kreuz.top + kreuz.bottom) / 2);
                    MoveTo(kreuz.left, my);
                    // The pen hangs to the right of and below its point, so the line ends one
                    // short of the exclusive edge.
                    LineTo(SInt16(kreuz.right - 1), my);
                    MoveTo(mx, kreuz.top);
                    LineTo(mx, SInt16(kreuz.bottom - 1));
                }
            } else {
                InsetRect(&r, 1, 1);
                FrameOval(&r);
            }
        } else if (werkzeug == kWerkzeugroteaugen) {
            // Nothing goes into the inner buffer here, so this cursor has no white ring.
            if (aussen) FrameOval(&alles);
        } else {
            Rect r = o;
            if (!aussen) InsetRect(&r, 1, 1);
            if (oval) FrameOval(&r);
            else FrameRect(&r);
        }
        GWorldRestaurieren();
    };
    zeichnen(gw, true);
    zeichnen(innen, false);
    Pixel32 c(gw), i(innen);
    for (SInt32 y = 0; y < c.hoehe; ++y)
        for (SInt32 x = 0; x < c.breite; ++x) {
            UInt8* px = c.at(x, y);
            // Only pure white becomes transparent; a grey edge pixel stays opaque. The order
            // matters: tested after the next step, the white ring would vanish too.
            px[0] = (px[1] == 255 && px[2] == 255 && px[3] == 255) ? 0 : 255;
            if (i.at(x, y)[1] != 255) px[0] = px[1] = px[2] = px[3] = 255;
        }
    PrvDisposeGWorld(&innen);
    G_largecursorrec.image = PrvCreateImageFromGWorld(gw, true);
    // Image and buffer now belong to the record; the next call releases the image first, then the
    // buffer.
    G_largecursorrec.gworld = gw;
    if (werkzeug == kWerkzeugstempel) {
        // The hot spot is the centre of the circle, not of the buffer, which the cross may have
        // widened. In the example above the circle at 0 to 22 gives 12, although the buffer is 51
        // wide.
        G_largecursorrec.hotx = kreis.left + (kreis.right - kreis.left) / 2 + 1;
        G_largecursorrec.hoty = kreis.top + (kreis.bottom - kreis.top) / 2 + 1;
    } else {
        G_largecursorrec.hotx = breite / 2 + 1;
        G_largecursorrec.hoty = hoehe / 2 + 1;
    }
    // The shape in use must be made again from the new image.
    G_mausform = -1;
}
