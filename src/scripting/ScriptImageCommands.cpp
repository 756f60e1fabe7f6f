// Image commands from scripts: each one brings its window to the front, finds
// its image, runs one operation of the image subsystems with the values the
// script gave (where a menu command would have asked in a dialog) and answers
// a 16-bit status. Alerts raised on the way are not shown while the command
// runs; their text becomes the script's error text (ScriptFrame.h).
#include "scripting/ScriptImageCommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "windows/TextLayers.h"
#include "bridges/PrvDialogs.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvNames.h"
#include "effects/BrightnessContrast.h"
#include "effects/ColourReplace.h"
#include "effects/CropToSelection.h"
#include "effects/EffectCommands.h"
#include "effects/Levels.h"
#include "effects/Margins.h"
#include "effects/Undo.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Geometry.h"
#include "foundation/Offscreen.h"
#include "foundation/UpperServices.h"
#include "foundation/ValueExchange.h"
#include "foundation/WindowLookup.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "processing/ConvolutionFilters.h"
#include "processing/DepthChange.h"
#include "processing/Dithering.h"
#include "processing/FreeRotation.h"
#include "processing/GammaCorrection.h"
#include "processing/GaussianBlur.h"
#include "processing/MirrorInvert.h"
#include "processing/Rotate90.h"
#include "processing/SliderAdjustment.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "records/UndoContents.h"
#include "scripting/ScriptFrame.h"
#include "tools/Unskew.h"
#include "tools/WindowClick.h"
#include "windows/WindowFrame.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowNameMenu.h"
#include "windows/WindowTitles.h"
#include "windows/Zoom.h"

namespace {

// Follows the global pointer at each call without a null test, so the settings record must exist
// before a command runs.
Parameterrec& P() { return *G_origingParameterPtr; }

// Puts a setting back when the command ends, whichever way it ends.
template <typename T>
class Zuruecklegen {
public:
    // Keeps a reference and a copy of the value, so the field must outlive this object. Objects in
    // one scope restore in the reverse order of their making.
    explicit Zuruecklegen(T& feld) : feld_(feld), alt_(feld) {}
    ~Zuruecklegen() { feld_ = alt_; }
    // A copy would write the old value back a second time, perhaps over a newer one, so copying is
    // ruled out.
    Zuruecklegen(const Zuruecklegen&) = delete;
    Zuruecklegen& operator=(const Zuruecklegen&) = delete;

private:
    T& feld_;
    T alt_;
};

// Undo texts (string list 170) of the levels these commands save themselves.
constexpr SInt16 kUndotextdrehen = 11;
constexpr SInt16 kUndotexttext = 15;
constexpr SInt16 kUndotextunscharf = 40;

// Fixed has 16 fraction bits: 1.5 becomes 98304. Rounding keeps values such as 0.1 at the nearest
// step; the whole part must fit in 16 signed bits.
Fixed AlsFixed(double wert) { return static_cast<Fixed>(std::lround(wert * 65536.0)); }

// The image's palette index of the colour among the entries its depth uses;
// -1 when none has it.
SInt16 Palettenindex(const Bildrec* bild, const RGBColor& farbe) {
    // Depth 1 gives 2 entries, depth 4 gives 16 and depth 8 gives 256. The clamp holds the scan to
    // 256 entries for deeper images.
    const SInt32 anzahl = 1 << std::clamp<SInt32>(bild->Bildtiefe, 1, 8);
    // When a colour occurs twice in the palette, the lowest index is the answer.
    for (SInt32 i = 0; i < anzahl; ++i)
        if (Rgbrgbvergleich(bild->Bildpalette[i], farbe)) return SInt16(i);
    return -1;
}

// ---- Text drawing

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool GueltigesUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const UInt8 c = UInt8(s[i]);
        std::size_t n = 0;
        char32_t wert = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // Lead bytes begin at C2 because C0 and C1 could only spell values below 0x80, which
            // have a one-byte form. The mask leaves the lead byte's share of the value.
            n = 1, wert = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2, wert = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3, wert = c & 0x07;
        } else {
            return false;
        }
        // i + n is the position of the last byte the character needs. With E2 82 at the end of the
        // text, i is 0, n is 2 and the size is 2, so the cut-off character is refused before
        // anything past the end is read.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const UInt8 f = UInt8(s[i + k]);
            if ((f & 0xC0) != 0x80) return false;
            // Each following byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
            wert = (wert << 6) | (f & 0x3F);
        }
        // Three bytes must reach 0x800 and four bytes 0x10000, else a shorter form exists. The
        // upper bound is still needed for lead byte F4, whose following bytes could carry the
        // value past 0x10FFFF.
        if ((n == 2 && wert < 0x800) || (n == 3 && (wert < 0x10000 || wert > 0x10FFFF)) ||
            (wert >= 0xD800 && wert <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// The script's text bytes as UTF-8: taken as they are when they are UTF-8,
// else read as UTF-16 characters in this machine's order (as many whole
// characters as the bytes hold).
std::string AlsUtf8(const char* text, SInt32 laenge) {
    const std::string_view bytes(text, std::size_t(laenge));
    if (GueltigesUtf8(bytes)) return std::string(bytes);
    // An odd last byte is dropped: 7 bytes give 3 characters. The bytes are copied and not cast,
    // since `text` need not be aligned for 16-bit reads.
    std::u16string zeichen(std::size_t(laenge) / 2, u'\0');
    if (!zeichen.empty()) std::memcpy(zeichen.data(), text, zeichen.size() * 2);
    return pv::text::Utf16ToUtf8(zeichen);
}

// Reads the length from the lead byte alone. A stray following byte counts as 1, so a loop that
// steps by this value always moves on; callers still limit it to the bytes that are left.
std::size_t Zeichenlaenge(UInt8 c) {
    if (c < 0x80) return 1;
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

short Breite(std::string_view utf8) { return utf8.empty() ? 0 : pv::qd::Utf8TextWidth(utf8); }

// The text cut into the lines of the box: CR, LF and CR LF end lines, a line
// wider than the box breaks at its last blank that fits, a word wider than
// the box inside the word.
std::vector<std::string> Zeilenumbruch(const std::string& text, short maxbreite) {
    std::vector<std::string> zeilen;
    std::vector<std::string> absaetze;
    std::string absatz;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            absaetze.push_back(absatz);
            absatz.clear();
            // Skips the LF of a CR LF pair, so "a", CR, LF, "b" makes two paragraphs and not
            // three.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            absatz.push_back(text[i]);
        }
    }
    // The last paragraph is added even when empty, so a text that ends with CR yields an empty
    // last line.
    absaetze.push_back(absatz);

    for (const std::string& a : absaetze) {
        std::string_view rest(a);
        if (rest.empty()) {
            // An empty paragraph still takes a line, which keeps its vertical space when Textinbox
            // steps down.
            zeilen.emplace_back();
            continue;
        }
        while (!rest.empty()) {
            if (Breite(rest) <= maxbreite) {
                zeilen.emplace_back(rest);
                break;
            }
            // The longest head that fits, in whole characters (at least one).
            std::size_t passt = 0;
            for (std::size_t i = 0; i < rest.size();) {
                const std::size_t n = std::min(Zeichenlaenge(UInt8(rest[i])), rest.size() - i);
                // Measures the whole head each time and does not add up single characters, so the
                // test uses the width the head has when drawn in one piece.
                if (Breite(rest.substr(0, i + n)) > maxbreite) break;
                i += n;
                passt = i;
            }
            // In a box narrower than one character the line still takes that character; without
            // this, nothing would be removed from `rest` and the loop would not end.
            if (passt == 0) passt = std::min(Zeichenlaenge(UInt8(rest[0])), rest.size());
            std::size_t schnitt = passt;
            // Looks one byte past the fitting head, so that a blank right behind it counts. In "a
            // one two" with room for "a one", passt is 5 and the blank at 5 is found; without the
            // extra byte the break would fall at 1 and the line would be just "a".
            const std::size_t blank = rest.substr(0, passt + (passt < rest.size() ? 1 : 0)).find_last_of(' ');
            // A blank at position 0 is no break, because the line before it would be empty.
            if (blank != std::string_view::npos && blank > 0) schnitt = blank;
            zeilen.emplace_back(rest.substr(0, schnitt));
            // Blanks at the cut are dropped next, so a continued line starts with a word; blanks
            // that open a paragraph stay, as they are not at a cut.
            rest.remove_prefix(schnitt);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        }
    }
    return zeilen;
}

// Draws the text wrapped in the box (alignment 0 left, 1 centred, 2 right),
// clipped to it, in the current port's font, size, face and colour.
void Textinbox(const std::string& text, const Rect& box, SInt32 ausrichtung) {
    if (text.empty() || box.right <= box.left || box.bottom <= box.top) return;
    FontInfo info{};
    GetFontInfo(&info);
    // At least 1, so that `oben` grows with each line even if the font reports no height.
    const short zeilenhoehe = short(std::max(1, info.ascent + info.descent + info.leading));
    const short maxbreite = short(box.right - box.left);

    RgnHandle alt = NewRgn();
    RgnHandle clip = NewRgn();
    if (!alt || !clip) {
        if (alt) DisposeRgn(alt);
        if (clip) DisposeRgn(clip);
        return;
    }
    GetClip(alt);
    RectRgn(clip, &box);
    // Intersected with the clip found on entry, so the box can narrow the drawing area but not
    // widen it. The saved clip goes back after the last line.
    SectRgn(clip, alt, clip);
    SetClip(clip);
    SInt32 oben = box.top;
    for (const std::string& zeile : Zeilenumbruch(text, maxbreite)) {
        // Lines that would start below the box are left out; one that starts inside and runs over
        // the edge is drawn and clipped.
        if (oben >= box.bottom) break;
        const short breite = Breite(zeile);
        SInt32 links = box.left;
        if (ausrichtung == 1) links = box.left + (maxbreite - breite) / 2;
        if (ausrichtung == 2) links = box.right - breite;
        // MoveTo sets the baseline, so the ascent is added to the line's top. The limit keeps the
        // sum from wrapping when it is narrowed to 16 bits.
        MoveTo(short(links), short(std::min<SInt32>(oben + info.ascent, 32767)));
        if (!zeile.empty()) pv::qd::DrawUtf8Text(zeile);
        oben += zeilenhoehe;
    }
    SetClip(alt);
    DisposeRgn(clip);
    DisposeRgn(alt);
}

// What both text commands share: the undo level, the port on the image's
// pixels with the font, size, face and colour, the drawing, and the image
// marked changed afterwards.
template <typename Zeichnen>
SInt16 Textzeichnen(WindowRef fenster, const char* text, SInt32 laenge, const RGBColor& farbe,
                    const Str255& schriftname, SInt32 groesse, SInt32 stil, bool glatt, Zeichnen zeichnen) {
    // Opens the script frame even when it finds no image, so each return below goes through
    // PasScriptExit to keep the nesting count even.
    Bildrec* bild = ScriptImageBegin(fenster, true);
    if (!bild) return PasScriptExit(-1728);
    // The checks stand before Bildretten, so a refused text leaves no undo level and no changed
    // pixel. A null pointer is accepted with a length of 0, and AlsUtf8 is then not called.
    if (laenge < 0 || (laenge > 0 && !text) || laenge > kScriptTextMax) {
        G_ScriptResultStr = "the text must hold 0 to 1024 bytes";
        G_scriptfehler = -1;
        return PasScriptExit(-1);
    }
    if (groesse < 1 || groesse > kScriptTextSizeMax) {
        G_ScriptResultStr = "the text size must be 1 to 4096 points";
        G_scriptfehler = -1;
        return PasScriptExit(-1);
    }
    if (!bild->Bildgworld) return PasScriptExit(-1728);
    const std::string utf8 = laenge > 0 ? AlsUtf8(text, laenge) : std::string();

    // Must come before the drawing, as the level has to hold the pixels without the text.
    Bildretten(bild, kUndotexttext, kUndoinhaltpixel, true);
    {
        // The lock lives to the end of this block, so it covers the whole drawing and is gone
        // before the window is invalidated.
        const pv::bridges::GWorldLock sperre(bild->Bildgworld);
        GWorldRetten();
        PrvSetGWorld(bild->Bildgworld);
        UInt32 alteflags = 0;
        // The text flags are changed only for text without smoothing; alteflags carries the former
        // value to the matching call after the drawing.
        if (!glatt) PrvSwapQDTextFlags(0, &alteflags);
        TextSize(short(groesse));
        // Keeps the seven QuickDraw style bits, bold (1) to extend (64), and drops whatever else
        // the script sent.
        TextFace(Style(stil & 0x7F));
        short nummer = 0;
        // `nummer` starts at 0, the system font's number, so TextFont has a defined value if the
        // name sets none.
        GetFNum(schriftname, &nummer);
        TextFont(nummer);
        RGBForeColor(&farbe);
        zeichnen(utf8);
        // Pen and face belong to the image's own port and would last beyond this command, so they
        // are put back to plain before the port is left.
        PenNormal();
        TextFace(0);
        if (!glatt) PrvSwapQDTextFlags(2, &alteflags);
        GWorldRestaurieren();
    }
    Invalfenster(bild->Bildfenster);
    Bildgeaendert(bild, true, true, false, false);
    return PasScriptExit(0);
}

}  // namespace

// ---- The frame

void ScriptBringToFront(WindowRef window) {
    if (!window) return;
    // The Window menu's list when the shell keeps one, else a list of our own.
    Utilfensterrec eigene;
    // Bound once to either the shared list or the local one; filling it therefore also refreshes
    // the shared list when there is one.
    Utilfensterrec& liste = G_utilfensterhdl && *G_utilfensterhdl ? **G_utilfensterhdl : eigene;
    Fensternamenmenuebasteln(liste.windows, liste.count, nullptr, false);
    // Limits the scan to the array's capacity, whatever count the list holds.
    const SInt32 anzahl = std::clamp<SInt32>(liste.count, 0, kUtilfensterMax);
    // Answers the last matching position, or -1; a null window matches nothing.
    auto indexvon = [&](WindowRef w) {
        SInt32 gefunden = -1;
        for (SInt32 i = 0; i < anzahl; ++i)
            if (w && liste.windows[i] == w) gefunden = i;
        return gefunden;
    };
    const WindowRef vorne = FrontWindow();
    SInt32 index = indexvon(vorne);
    Bildrec* bild = nullptr;
    // The front window may be missing from the list yet lead to an image; then that image's own
    // window stands for it.
    if (index < 0 && vorne && Bildfenstersuchen(bild, vorne) && bild) index = indexvon(bild->Bildfenster);
    // Without a listed window in front there is nothing to deactivate, so the order stays as it
    // is; the same holds when the wanted window is in front already.
    if (index < 0 || liste.windows[index] == window) return;
    // The old window is deactivated before the new one is activated. Both services are optional,
    // and one that is not installed is passed over.
    if (auto aus = pv::services::Shell().Fensterdeaktivieren) aus(liste.windows[index]);
    if (auto ein = pv::services::Shell().Fensteraktivieren) ein(window);
}

Bildrec* ScriptImageBegin(WindowRef window, bool toFront) {
    // The frame is opened before the window is looked up, so a null answer still leaves it open
    // and the caller must close it with PasScriptExit.
    PasScriptInit();
    if (toFront) ScriptBringToFront(window);
    Bildrec* bild = nullptr;
    if (!window || !Bildfenstersuchen(bild, window)) return nullptr;
    return bild;
}

namespace {
// Runs `arbeit` on the window's image inside the frame; -1728 without one.
template <typename Arbeit>
SInt16 Bildbefehl(WindowRef fenster, bool nachvorne, Arbeit arbeit) {
    Bildrec* bild = ScriptImageBegin(fenster, nachvorne);
    if (!bild) return PasScriptExit(-1728);
    // The work runs before PasScriptExit is entered, so an error it records in G_scriptfehler
    // replaces the status it returns.
    return PasScriptExit(arbeit(bild));
}
}  // namespace

// ---- The commands

SInt16 AScale(WindowRef window, SInt32 xMilli, SInt32 yMilli, SInt32 algorithm) {
    // Made outside Bildbefehl, so the user's algorithm returns after the scaling is done, and also
    // when the window has no image.
    const Zuruecklegen<SInt32> algorithmus(P().Editscalingalgorithm);
    return Bildbefehl(window, true, [&](Bildrec* bild) -> SInt16 {
        if (xMilli <= 0 || yMilli <= 0) {
            // Setting the text alone is enough: MakeScriptResult uses it with any status other
            // than 0, and PasScriptExit passes the -1 on.
            G_ScriptResultStr = "the scale factors must be greater than 0";
            return -1;
        }
        P().Editscalingalgorithm = algorithm;
        // Factors come in thousandths: 1500 scales by 1.5, and x and y may differ.
        Bildskalieren(bild, xMilli / 1000.0, yMilli / 1000.0, 0, 0, 1, 0);  // by the factors
        return 0;
    });
}

SInt16 AInvert(WindowRef window) {
    return Bildbefehl(window, true, [](Bildrec* bild) -> SInt16 {
        Bildinvertieren(bild, false);
        return 0;
    });
}

SInt16 AMirror(WindowRef window, bool horizontal) {
    return Bildbefehl(window, true, [&](Bildrec* bild) -> SInt16 {
        // A level of its own, as the Mirror menu saves one.
        Bildretten(bild, kUndotextspiegeln, pv::layers::Geometrieundoinhalt(bild, kUndoinhaltpixel), true);
        // Comes after Bildretten, so that the undo level is taken before the layers and the
        // mirroring change the image.
        pv::layers::Layerfuerganzbildeinrechnen(bild);
        if (horizontal)
            Spiegelnanderyachse(bild, true, 0, true);
        else
            Spiegelnanderxachse(bild, true, 0, true);
        return 0;
    });
}

SInt16 AColorChange(WindowRef window, SInt32 depth, bool dither, bool grey) {
    return Bildbefehl(window, true, [&](Bildrec* bild) -> SInt16 {
        Parameterrec& p = P();
        p.Editditherduringcolordepthchange = dither ? 1 : 0;
        // Clamped before the narrowing: a depth of 65544 would wrap to 8 as a 16-bit value and
        // pass for a valid one, while the clamp hands on 32767.
        const bool ok = Farbtiefeaendern(bild, SInt16(std::clamp<SInt32>(depth, -32768, 32767)), grey, true, true,
                                         0, dither ? 1 : 0, p.Editcalcualateoptimalcolors, p.Editcolorsatbeginning,
                                         p.Colorreductionreserveindex);
        return ok ? 0 : -1;
    });
}

SInt16 ARotate(WindowRef window, SInt32 tenths, bool smooth, bool addAlpha) {
    // Whole turns are left out: -900 is 2700, 3600 no turn at all.
    tenths %= 3600;
    // The C++ remainder keeps the sign of the dividend, so -4500 gives -900 and only this step
    // brings it to 2700.
    if (tenths < 0) tenths += 3600;
    return Bildbefehl(window, true, [&](Bildrec* bild) -> SInt16 {
        if (tenths == 0) return 0;
        Parameterrec& p = P();
        p.Editrotationsmooth = smooth ? 1 : 0;
        p.Editrotateaddalpha = addAlpha ? 1 : 0;
        // Tenths of a degree become a Fixed angle: 450 is 45.0, stored as 2949120.
        p.Editrotationangle = AlsFixed(tenths / 10.0);
        auto undo = [&] {
            // A level is saved here only when there is no selection; either way the layers are
            // dealt with afterwards.
            if (bild->Markierungvorhanden == 0)
                Bildretten(bild, kUndotextdrehen, pv::layers::Geometrieundoinhalt(bild, kUndoinhaltpixelgeometrie), true);
            pv::layers::Layerfuerganzbildeinrechnen(bild);
        };
        // Mirroring about both axes equals a half turn: the top left pixel lands at the bottom
        // right.
        auto halbeDrehung = [&] {
            Spiegelnanderxachse(bild, true, 0, false);
            Spiegelnanderyachse(bild, true, 0, true);
        };
        // Angles are exact in tenths, so quarter turns are matched as whole numbers, with no
        // rounding. They ignore `smooth` and `addAlpha`; only the free rotation receives them, and
        // it is called without the undo step above.
        switch (tenths) {
            case 900:
                undo();
                Drehenum90grad(bild, true, true, 0, true);
                break;
            case 1800:
                undo();
                halbeDrehung();
                break;
            case 2700:
                undo();
                // 270 degrees are made of 90 and 180. The half turn follows only if the quarter
                // turn succeeded, else the image would end up turned by 180.
                if (Drehenum90grad(bild, true, true, 0, true)) halbeDrehung();
                break;
            default:
                Beliebigdrehenausfuehren(bild, false, tenths / 10.0, smooth, addAlpha);
                break;
        }
        return 0;
    });
}

SInt16 AMargins(WindowRef window, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
    return Bildbefehl(window, true, [&](Bildrec* bild) -> SInt16 {
        // Summed in 64 bits because a script may send any 32-bit margin. Negative margins cut: a
        // width of 100 with left -60 and right -39 leaves 1 and is refused, while 2 still passes.
        const SInt64 breite = SInt64(left) + bild->Bildbreite + right;
        const SInt64 hoehe = SInt64(top) + bild->Bildhoehe + bottom;
        if (breite < 2 || hoehe < 2) {
            G_ScriptResultStr = "the width or hight of the image would be 1 or less after the operation";
            return -1728;
        }
        // The callee takes top and bottom before left and right, unlike the command's own
        // parameters.
        return Randanfuegenausfuehren(bild, top, bottom, left, right, true, false, false, 0) ? 0 : -1728;
    });
}

SInt16 AGamma(WindowRef window, SInt32 gammaMilli) {
    return Bildbefehl(window, true, [&](Bildrec* bild) -> SInt16 {
        // Gamma comes in thousandths, so 2200 is 2.2 and 1000 is 1.0.
        Dogammakorrektur(bild, gammaMilli / 1000.0, bild->Bildgworld, 0);
        return 0;
    });
}

SInt16 ASharpen(WindowRef window, SInt32 amount, bool diagonal) {
    return Bildbefehl(window, true, [&](Bildrec* bild) -> SInt16 {
        Dokantenverstaerkung(bild, amount, diagonal ? 201 : 200, bild->Bildgworld, false);
        return 0;
    });
}

SInt16 ACompare(WindowRef window1, WindowRef window2, SInt32 factorMilli, bool& done, bool& same) {
    // Cleared before the first return, so a caller that gets an error does not read old answers.
    done = false;
    same = false;
    PasScriptInit();
    Bildrec* erstes = nullptr;
    Bildrec* zweites = nullptr;
    // Needs two images, so it opens the frame itself instead of using Bildbefehl, and neither
    // window is brought to the front.
    if (!window1 || !window2 || !Bildfenstersuchen(erstes, window1) || !Bildfenstersuchen(zweites, window2))
        return PasScriptExit(-1728);
    const Zuruecklegen<Fixed> faktor(P().Editcomparefactor);
    P().Editcomparefactor = AlsFixed(factorMilli / 1000.0);
    // Starts at -1, so a sum the comparison did not set cannot pass for 0, which means equal.
    SInt32 summe = -1;
    const SInt16 status = Dovergleichen(erstes, zweites, summe);
    if (status == 0) {
        done = true;
        same = summe == 0;
    }
    return PasScriptExit(status);
}

SInt16 AEvenField(WindowRef window) {
    return Bildbefehl(window, true, [](Bildrec* bild) -> SInt16 {
        Halbbild(bild, 0, true);
        return 0;
    });
}

SInt16 AOddField(WindowRef window) {
    return Bildbefehl(window, true, [](Bildrec* bild) -> SInt16 {
        Halbbild(bild, 1, true);
        return 0;
    });
}

SInt16 ASwapFields(WindowRef window) {
    return Bildbefehl(window, true, [](Bildrec* bild) -> SInt16 {
        Reverse(bild, true);
        return 0;
    });
}

SInt16 ATrim(WindowRef window, SInt32 tolerance) {
    return Bildbefehl(window, true, [&](Bildrec* bild) -> SInt16 {
        // An existing selection is used as it is, and the tolerance then plays no part; only
        // without one is a selection sought by the tolerance and the crop settings.
        if (bild->Markierungvorhanden == 0) {
            const Parameterrec& p = P();
            bool geaendert = false;
            Maxmarkierung(bild, true, tolerance, p.Editcropleft, p.Editcropright, p.Editcroptop, p.Editcropbottom,
                          geaendert, false);
        }
        // Asked again because the search may have found nothing; the image then stays whole and
        // the answer is still 0.
        if (bild->Markierungvorhanden != 0) Abschneiden(bild);
        return 0;
    });
}

SInt16 ASwapColors(WindowRef window, const RGBColor& colour1, const RGBColor& colour2, bool inPalette) {
    return Bildbefehl(window, true, [&](Bildrec* bild) -> SInt16 {
        // Only images of 1 to 8 bits have palette indices. For deeper ones both indices stay 0,
        // and a colour that does not occur is no error.
        const bool indiziert = bild->Bildtiefe >= 1 && bild->Bildtiefe <= 8;
        SInt16 index1 = 0, index2 = 0;
        if (indiziert) {
            index1 = Palettenindex(bild, colour1);
            index2 = Palettenindex(bild, colour2);
            // Both colours are looked up before anything is stored, so a missing one leaves image
            // and palette as they were, and the text can name the one or both that failed.
            if (index1 < 0 || index2 < 0) {
                G_ScriptResultStr = index1 < 0 && index2 < 0 ? "color 1 and color 2 not found"
                                    : index1 < 0             ? "color 1 not found"
                                                             : "color 2 not found";
                return -1;
            }
        }
        bild->Suchfarbe = colour1;
        bild->Suchindex = index1;
        bild->Ersatzfarbe = colour2;
        bild->Ersatzindex = index2;
        Doswapfarbe(bild, index1, colour1, index2, colour2);
        // Done after Doswapfarbe, which was given the indices as they stood. The two entries then
        // trade places, and Farbpalettesetzen follows because the palette has changed.
        if (indiziert && inPalette) {
            Swaprgb(bild->Bildpalette[index1], bild->Bildpalette[index2]);
            Farbpalettesetzen(bild);
        }
        return 0;
    });
}

SInt16 ALevels(WindowRef window, SInt32 inMinimum, SInt32 midtoneMilli, SInt32 inMaximum, SInt32 outMinimum,
               SInt32 outMaximum) {
    return Bildbefehl(window, true, [&](Bildrec* bild) -> SInt16 {
        // The midtone comes in thousandths, 1000 being 1.0; the four limits are passed on without
        // a range check.
        Dolevels(bild, inMinimum, midtoneMilli / 1000.0, inMaximum, outMinimum, outMaximum, 0);
        return 0;
    });
}

SInt16 AAutoLevels(WindowRef window) {
    return Bildbefehl(window, true, [](Bildrec* bild) -> SInt16 {
        Levels(bild, 1);
        return 0;
    });
}

namespace {
SInt16 Regeln(WindowRef fenster, SInt32 h, SInt32 k, SInt32 f, SInt32 s) {
    return Bildbefehl(fenster, true, [&](Bildrec* bild) -> SInt16 {
        // Each value is passed three times, so the three channels are adjusted alike. The neutral
        // values are 0 for h and f and 100 for k and s, which lets the four commands below change
        // one value each.
        Doregeln(bild, h, h, h, k, k, k, f, f, f, s, 0);
        return 0;
    });
}
}  // namespace

SInt16 ABrightness(WindowRef window, SInt32 value) { return Regeln(window, value, 100, 0, 100); }
// Scripts count contrast from 0, the adjustment from 100: -30 becomes 70 and 0 changes nothing.
// ASaturation shifts its value in the same way.
SInt16 AContrast(WindowRef window, SInt32 value) { return Regeln(window, 0, value + 100, 0, 100); }
SInt16 AHue(WindowRef window, SInt32 value) { return Regeln(window, 0, 100, value, 100); }
SInt16 ASaturation(WindowRef window, SInt32 value) { return Regeln(window, 0, 100, 0, value + 100); }

SInt16 AMinimize(WindowRef window) {
    return Bildbefehl(window, true, [](Bildrec* bild) -> SInt16 {
        Minimalepalette(bild, 0);
        return 0;
    });
}

SInt16 ShowHideTools(WindowRef window, SInt16 show) {
    return Bildbefehl(window, true, [&](Bildrec* bild) -> SInt16 {
        const bool versteckt = bild->Tabversteckt != 0;
        // The service toggles, so it is called only when the present state differs from the wanted
        // one. A `show` other than 0 or 1 does nothing and answers 0.
        if ((versteckt && show == 1) || (!versteckt && show == 0)) {
            auto tab = pv::services::Shell().Tabkeyinbild;
            if (!tab) return ScriptNotAvailable("Tabkeyinbild", "show tools");
            tab(bild);
        }
        return 0;
    });
}

SInt16 ViewAtMaxSize(WindowRef window) {
    return Bildbefehl(window, true, [](Bildrec* bild) -> SInt16 {
        Rect r{};
        if (bild->Bildfenster) GetWindowPortBounds(bild->Bildfenster, &r);
        // The zoom gets the middle of the window as its point, (400, 300) for a window of 800 by
        // 600. Without a window the rectangle stays zero and the point is (0, 0).
        Menueauswerten(bild, kZoombildschirm, Neuegroesseauswerten, Proportionalgroesseaendern,
                       Unproportionalgroesseaendern, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
        return 0;
    });
}

SInt16 AUnsharpMask(WindowRef window, SInt32 radiusMilli, SInt32 amount, SInt32 threshold) {
    return Bildbefehl(window, true, [&](Bildrec* bild) -> SInt16 {
        // A 32-bit image needs no conversion, so its level is saved here; for other depths the
        // undo text is handed to Pixmapnach32bit. The filter runs on 32-bit pixels only, hence the
        // return when the conversion fails.
        if (bild->Bildtiefe == 32) Bildretten(bild, kUndotextunscharf, kUndoinhaltpixel, true);
        if (!Pixmapnach32bit(bild, true, kUndotextunscharf, 0)) return 0;
        Truecolorunsharpmask(bild->Bildgworld, radiusMilli / 100.0, amount, threshold, true, 0);
        Bildgeaendert(bild, true, true, true, true);
        return 0;
    });
}

SInt16 APasDrawText(WindowRef window, const char* text, SInt32 byteCount, SInt32 alignment, const RGBColor& colour,
                    const Rect& box, const Str255& fontName, SInt32 size, SInt32 style, bool antiAliased) {
    return Textzeichnen(window, text, byteCount, colour, fontName, size, style, antiAliased,
                        [&](const std::string& utf8) { Textinbox(utf8, box, alignment); });
}

SInt16 APasDrawTextLine(WindowRef window, const char* text, SInt32 byteCount, SInt32 alignment, const RGBColor& colour,
                        Point position, const Str255& fontName, SInt32 size, SInt32 style, bool antiAliased) {
    return Textzeichnen(window, text, byteCount, colour, fontName, size, style, antiAliased,
                        [&](const std::string& utf8) {
                            const short breite = Breite(utf8);
                            // The codes differ from those of the box command: 1 ends the text at
                            // the position and 2 centres it there. With position.h at 200 and a
                            // width of 50, the text starts at 200, 150 or 175 for codes 0, 1 and
                            // 2. The line is not wrapped.
                            switch (alignment) {
                                case 0: MoveTo(position.h, position.v); break;
                                case 1: MoveTo(short(position.h - breite), position.v); break;
                                case 2: MoveTo(short(position.h - breite / 2), position.v); break;
                                default: break;  // from the pen's place
                            }
                            if (!utf8.empty()) pv::qd::DrawUtf8Text(utf8);
                        });
}

SInt16 AUnselect(WindowRef window) {
    return Bildbefehl(window, true, [](Bildrec* bild) -> SInt16 {
        Markierungloeschen(bild, true, true);
        return 0;
    });
}

SInt16 AThreshold(WindowRef window, SInt32 level) {
    return Bildbefehl(window, true, [&](Bildrec* bild) -> SInt16 {
        // An image of depth 1 has only two values already; it is left alone and the command still
        // answers 0.
        if (bild->Bildtiefe > 1) Doschwellwert(level, true, true, bild, bild->Bildgworld, true, 0);
        return 0;
    });
}

SInt16 ACropSelection(WindowRef window) {
    return Bildbefehl(window, true, [](Bildrec* bild) -> SInt16 {
        if (bild->Markierungvorhanden != 0) Abschneiden(bild);
        return 0;
    });
}

SInt16 ACountColor(WindowRef window, const RGBColor& colour, SInt32& count) {
    count = 0;
    // Counting changes nothing, so the window order is kept. `count` was set to 0 first and stays
    // so when no image is found.
    return Bildbefehl(window, false, [&](Bildrec* bild) -> SInt16 {
        count = Docountfarbe(bild, colour);
        return 0;
    });
}

bool PasUnskew(WindowRef window, SInt32 x1, SInt32 y1, SInt32 x2, SInt32 y2, SInt32 x3, SInt32 y3, SInt32 x4,
               SInt32 y4) {
    // Uses ScriptImageBegin directly because the answer is a bool; the frame must then be closed
    // by hand on both ways out.
    Bildrec* bild = ScriptImageBegin(window, true);
    if (!bild) {
        PasScriptExit(-1728);
        return false;
    }
    P().Editunskewkind = 0;
    const SInt32 punkte[4][2] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    // A QuickDraw Point holds v before h, so y goes first: the corner x 10, y 20 becomes Point{20,
    // 10}. The coordinates must fit in 16 bits.
    for (int i = 0; i < 4; ++i)
        bild->Sonderfunktionpunkte[i] = Point{SInt16(punkte[i][1]), SInt16(punkte[i][0])};
    bild->Sonderfunktionpunktanzahl = 4;
    const OSErr fehler = Sonderfunktionunskew(bild, false, true);
    // Compared after PasScriptExit, so an error recorded on the way gives false even when the
    // unskew itself returned noErr.
    return PasScriptExit(fehler == noErr ? 0 : -1) == 0;
}
