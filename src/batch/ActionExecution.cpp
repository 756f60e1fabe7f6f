// Carrying out one action of an action list on an image (Aktionausfuehren):
// the switch over the 68 kinds. Most kinds call an operation of the
// effects, processing, tools or foundation with its batch flag (no undo
// level, no redraw, no dialog); a few change the batch step itself (target
// name, target format, whether the file is saved, the condition).
//
// Outcomes: an operation that works sets the image's changed flag for the
// kinds that change the image. An operation that fails ends the step's
// actions (nothing more runs, the file is not saved) and, for the kinds
// whose result counts, makes the result false so that the run ends. An
// operation this version does not have, parameters out of range (an action
// file is outside data) and an operation that refused to run are reported
// for the file; the file is then not converted and the run goes on.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "batch/ActionExecution.h"
#include "records/BatchRecords.h"
#include "batch/BatchRun.h"
#include "fileio/FormatCodes.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIccConversions.h"
#include "effects/Curves.h"
#include "effects/BadPixels.h"
#include "effects/Channels.h"
#include "effects/ColourEffects.h"
#include "effects/ColourProfiles.h"
#include "effects/ColourReplace.h"
#include "effects/EffectCommands.h"
#include "effects/Levels.h"
#include "effects/PaletteOperations.h"
#include "effects/Resolution.h"
#include "effects/Fringe.h"
#include "effects/Margins.h"
#include "effects/Scaling.h"
#include "fileio/FileIO.h"
#include "fileio/SaveDialog.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/FileNames.h"
#include "foundation/FilmKinds.h"
#include "foundation/Stamps.h"
#include "foundation/Messages.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/AlphaChannel.h"
#include "processing/DepthChange.h"
#include "processing/MirrorInvert.h"
#include "processing/GaussianBlur.h"
#include "processing/ConvolutionFilters.h"
#include "processing/FreeRotation.h"
#include "processing/SliderAdjustment.h"
#include "processing/ColourModes.h"
#include "processing/Dithering.h"
#include "processing/Rotate90.h"
#include "processing/Trimming.h"
#include "tools/ImageInformationTexts.h"
#include "tools/Slices.h"
#include "tools/SpecialFunctions.h"
#include "tools/Unskew.h"
#include "records/Bildrec.h"
#include "windows/BottomBar.h"
#include "windows/CloseImage.h"
#include "processing/GammaCorrection.h"
#include "windows/ScrollBars.h"
#include "windows/SelectionMarquee.h"

namespace {

using pv::batch::detail::Haelften;

// How one action ended.
enum class Ausgang {
    kGeaendert,       // carried out; the image changed (for the kinds that mark it)
    kUnveraendert,    // carried out, nothing to change
    kFehlgeschlagen,  // the operation failed and has reported why
    kNichtverfuegbar, // the operation is not in this version
    kNichtausfuehrbar // parameters out of range, or the operation refused
};

// Kinds that mark the image changed when they are carried out.
constexpr bool Aendertbild(SInt16 art) {
    // The list counts only together with kGeaendert: a kind named here that ends as kUnveraendert,
    // such as kind 19 on an image already large enough, leaves the changed flag as it was.
    switch (art) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11:
        case 12: case 13: case 14: case 15: case 19: case 20: case 21: case 22: case 23: case 24: case 25:
        case 31: case 34: case 35: case 36: case 37: case 38: case 40: case 42: case 43: case 46: case 47:
        case 58:
            return true;
        default:
            return false;
    }
}

// Kinds whose operation's failure makes the result false (the run ends).
constexpr bool Ergebniszaehlt(SInt16 art) {
    // Consulted only for kFehlgeschlagen. A refused or unavailable operation gives a true result
    // whatever the kind, so one file with bad parameters does not end the run.
    switch (art) {
        case 0: case 2: case 3: case 4: case 6: case 9: case 12: case 19: case 20: case 31: case 47: case 51:
        case 52: case 58:
            return true;
        default:
            return false;
    }
}

// Translates an operation's error code. unimpErr stands apart because it has to be reported here,
// while any other error counts as a failure for which no further message is shown.
Ausgang Status(OSErr status) {
    if (status == noErr) return Ausgang::kGeaendert;
    if (status == unimpErr) return Ausgang::kNichtverfuegbar;
    return Ausgang::kFehlgeschlagen;
}

// For operations that answer with a bool. They cannot tell "not available" from "failed", so false
// always becomes a failure.
Ausgang Erfolg(bool ok) { return ok ? Ausgang::kGeaendert : Ausgang::kFehlgeschlagen; }

Parameterrec& Einstellungen() {
    // Stands in when no settings record exists, so that callers can read and write without testing
    // a pointer. It starts zeroed and is shared by later calls, so values written into it stay
    // there but do not reach the real settings.
    static Parameterrec leer{};
    return G_origingParameterPtr ? *G_origingParameterPtr : leer;
}

constexpr RGBColor kSchwarz{0, 0, 0};
constexpr RGBColor kWeiss{0xFFFF, 0xFFFF, 0xFFFF};

// One action being carried out, with everything the kinds read and change.
struct Schritt {
    // The pointers are borrowed for the length of one action. bild and mf may be null: Ausfuehren
    // refuses a null image, and mf is null when the action runs on an open image outside a batch.
    Bildrec* bild;
    Mfrec* mf;
    const Aktionrec* a;
    // The reference members are the caller's own variables. Writing to them inside a kind changes
    // the batch step at once, and there is no copying back at the end.
    UInt8& bedingung;
    const FSSpec& quelle;
    Str255& zielname;
    UInt8& weitermachen;
    UInt8 letztesbild;
    UInt8& eigenesformat;
    SInt16& zielposition;
    SInt32 meldeart;  // 1 batch, 0 an open image

    RGBColor farbe1() const { return a->Farbe1(); }
};

// Precondition of the kinds that touch pixels. It also keeps width and height above zero, which
// the divisions in Kindpixelzahl rely on.
bool Hatpixel(const Bildrec* bild) {
    return bild && bild->Bildgworld && bild->Bildbreite > 0 && bild->Bildhoehe > 0;
}

// ---- Margins and crops

// Margins (positive add, negative cut) in the image's background colour;
// false when the result leaves 1 .. 64,000 pixels a side (nothing is done)
// through `ungueltig`, else the operation's answer.
Ausgang Raender(Schritt& s, SInt64 oben, SInt64 unten, SInt64 links, SInt64 rechts) {
    Bildrec* b = s.bild;
    // The sums are formed in 64 bits because the margins come from the action file. A width of 100
    // plus a margin of 2,147,483,647 would overflow 32 bits; here it is simply too large and is
    // refused.
    const SInt64 breite = SInt64(b->Bildbreite) + links + rechts;
    const SInt64 hoehe = SInt64(b->Bildhoehe) + oben + unten;
    // The size check alone does not protect the narrowing casts below. A rectangle far out at left
    // = -2,147,483,648 can have a small width, yet its left margin of 2,147,483,648 does not fit
    // an SInt32.
    const auto passt = [](SInt64 v) { return v >= INT32_MIN && v <= INT32_MAX; };
    if (breite > kAktionmaxseite || hoehe > kAktionmaxseite || !passt(oben) || !passt(unten) || !passt(links) ||
        !passt(rechts))
        return Ausgang::kNichtausfuehrbar;
    // Four zero margins end here as unchanged, so the callers that compute margins need no test of
    // their own for "nothing to add or cut".
    if (oben == 0 && unten == 0 && links == 0 && rechts == 0) return Ausgang::kUnveraendert;
    return Erfolg(Randanfuegenausfuehren(b, SInt32(oben), SInt32(unten), SInt32(links), SInt32(rechts), false, true,
                                         false, s.meldeart));
}

// Cuts the image to a content rectangle (kinds 9 and 47); unchanged when the
// rectangle is the whole image or empty.
Ausgang Aufinhaltschneiden(Schritt& s, const Rect& inhalt) {
    Bildrec* b = s.bild;
    // An empty rectangle would cut the whole image away, so it is taken as "nothing to cut".
    if (inhalt.right <= inhalt.left || inhalt.bottom <= inhalt.top) return Ausgang::kUnveraendert;
    if (inhalt.left <= 0 && inhalt.top <= 0 && inhalt.right >= b->Bildbreite && inhalt.bottom >= b->Bildhoehe)
        return Ausgang::kUnveraendert;
    // Turns the edges into margins. For an image of 100 x 80 and a content of left 10, top 5,
    // right 90, bottom 70 the margins are top -5, bottom -10, left -10, right -10, which leaves 80
    // x 65.
    return Raender(s, -SInt64(inhalt.top), SInt64(inhalt.bottom) - b->Bildhoehe, -SInt64(inhalt.left),
                   SInt64(inhalt.right) - b->Bildbreite);
}

// ---- Scaling

SInt32 Methode(SInt32 wert) { return std::clamp<SInt32>(wert, 1, 11); }

Ausgang Skalieren(Schritt& s, double fx, double fy, SInt32 methode, SInt32 gammaaware) {
    Bildrec* b = s.bild;
    // The resulting size is tested before either scaling routine runs, so a refused factor leaves
    // the image untouched.
    if (!pv::batch::detail::Skaliertegroessegueltig(b->Bildbreite, b->Bildhoehe, fx, fy))
        return Ausgang::kNichtausfuehrbar;
    // Films that work like a GIF go through the film routine, which is not given the method or the
    // gamma setting; those two values have an effect only on the other path.
    const SInt16 status = Filmworkslikegif(b)
                              ? Doskalemovie(b, fx, fy, 0, 0, false, false, 1, s.meldeart, nullptr)
                              : Doskalieren(b, fx, fy, 0, 0, false, false, s.meldeart, nullptr, methode, gammaaware);
    return status == noErr ? Ausgang::kGeaendert : Ausgang::kFehlgeschlagen;
}

// ---- Pixels written directly

UInt8 Hoch(UInt16 v) { return UInt8(v >> 8); }

// The palette entry nearest to the colour among the depth's entries.
UInt32 Naechsterindex(const Bildrec* b, const RGBColor& farbe) {
    // A depth of 4 gives 16 entries and a depth of 8 gives 256. The clamp keeps the search within
    // 256 entries even for a deeper image.
    const int anzahl = 1 << std::clamp<SInt32>(b->Bildtiefe, 1, 8);
    UInt32 best = 0;
    SInt64 abstand = INT64_MAX;
    for (int i = 0; i < anzahl; ++i) {
        const RGBColor& p = b->Bildpalette[i];
        const SInt64 dr = SInt64(Hoch(p.red)) - Hoch(farbe.red), dg = SInt64(Hoch(p.green)) - Hoch(farbe.green),
                     db = SInt64(Hoch(p.blue)) - Hoch(farbe.blue);
        const SInt64 d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index when two entries are equally near, so the
        // result does not depend on duplicates later in the palette.
        if (d < abstand) abstand = d, best = UInt32(i);
    }
    return best;
}

// Fills the rectangle (clipped to the image) with the colour: red, green and
// blue of 32-bit pixels (byte 0 stays), 5-5-5 colour of 16-bit pixels, the
// nearest palette entry of indexed pixels.
void Rechteckfuellen(Bildrec* b, SInt64 links, SInt64 oben, SInt64 rechts, SInt64 unten, const RGBColor& farbe) {
    // Clipping happens in 64 bits before the narrowing, so edges far outside the image are
    // harmless and the pixel loop stays within the rows. A rectangle wholly outside collapses to l
    // == r or t == u and writes nothing.
    const SInt32 l = SInt32(std::clamp<SInt64>(links, 0, b->Bildbreite));
    const SInt32 r = SInt32(std::clamp<SInt64>(rechts, 0, b->Bildbreite));
    const SInt32 t = SInt32(std::clamp<SInt64>(oben, 0, b->Bildhoehe));
    const SInt32 u = SInt32(std::clamp<SInt64>(unten, 0, b->Bildhoehe));
    if (l >= r || t >= u) return;
    const int tiefe = PrvGetPixelDepth(b->Bildgworld);
    // The lock has to be taken before the base address is read and stays until the function
    // returns, because basis is used throughout the loops.
    pv::bridges::GWorldLock sperre(b->Bildgworld);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Bildgworld));
    const std::size_t zeilenbytes = std::size_t(PrvGetRowBytes(b->Bildgworld));
    // Each component keeps its top 5 bits: red in bits 10 to 14, green in 5 to 9, blue in 0 to 4.
    // White becomes 0x7FFF and pure red 0x7C00; bit 15 stays 0.
    const UInt16 wort = UInt16(((farbe.red >> 11) << 10) | ((farbe.green >> 11) << 5) | (farbe.blue >> 11));
    const UInt32 index = tiefe <= 8 ? Naechsterindex(b, farbe) : 0;
    for (SInt32 y = t; y < u; ++y) {
        UInt8* z = basis + zeilenbytes * std::size_t(y);
        for (SInt32 x = l; x < r; ++x) {
            if (tiefe == 32) {
                z[4 * x + 1] = Hoch(farbe.red), z[4 * x + 2] = Hoch(farbe.green), z[4 * x + 3] = Hoch(farbe.blue);
            } else if (tiefe == 16) {
                // The high byte is written first, so the pixel is big-endian in memory whatever
                // the byte order of the machine.
                z[2 * x] = UInt8(wort >> 8), z[2 * x + 1] = UInt8(wort);
            } else {
                // Pixels are packed from the high bits down. At depth 4, x = 2 starts at bit 8,
                // which is byte 1 with a shift of 4 and mask 0xF0; x = 3 starts at bit 12, the
                // same byte with shift 0 and mask 0x0F.
                const int bit = x * tiefe, schieben = 8 - tiefe - (bit & 7);
                const UInt8 maske = UInt8(((1u << tiefe) - 1) << schieben);
                // Reads, masks and writes back, because the byte also holds neighbouring pixels
                // that may lie outside the rectangle.
                z[bit >> 3] = UInt8((z[bit >> 3] & ~maske) | ((index << schieben) & maske));
            }
        }
    }
}

// Sets byte 0 (the alpha) of every pixel of a 32-bit image by a rule on the
// pixel and splits it off into the image's alpha channel.
template <typename Regel>
void Alphasetzen(Schritt& s, Regel regel) {
    // Steps by four bytes a pixel, so the caller must have made sure that the image has 32 bits.
    // The rule receives a pointer to byte 0 of the pixel, with red, green and blue at 1, 2 and 3,
    // and returns the new alpha.
    Bildrec* b = s.bild;
    {
        // The braces end the lock before the alpha channel is split off below; the split works on
        // the same GWorld and must see every row already written.
        pv::bridges::GWorldLock sperre(b->Bildgworld);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Bildgworld));
        const std::size_t zeilenbytes = std::size_t(PrvGetRowBytes(b->Bildgworld));
        for (SInt32 y = 0; y < b->Bildhoehe; ++y) {
            UInt8* z = basis + zeilenbytes * std::size_t(y);
            for (SInt32 x = 0; x < b->Bildbreite; ++x) z[4 * x] = regel(z + 4 * x);
        }
    }
    Alphakanalausbyte0(b->Bildgworld, b->Alphagworld, b->Alphafarbtabelle, b->Alphapalette, s.meldeart, false);
}

// ---- Data kept in the record's byte area

// The alias at 248 (its length the int32 at 120) resolved into a file; false
// when it is empty or does not resolve.
bool Aliasaufloesen(const Aktionrec* a, FSSpec& spec) {
    const std::span<const UInt8> daten = a->Aliasdaten();
    if (daten.empty()) return false;
    // The resolver takes the alias as a Handle, so the bytes are copied out of the record. The
    // copy belongs to this function and is disposed of whether or not the alias resolves.
    Handle alias = NewHandle(Size(daten.size()));
    if (!alias) return false;
    std::memcpy(*alias, daten.data(), daten.size());
    const bool ok = Getaliasspecrec(alias, spec) == noErr;
    DisposeHandle(alias);
    return ok;
}

// The 256 colours of the palette at 248 (six bytes each, in this machine's
// order).
void Palettelesen(const Aktionrec* a, RGBColor* palette) {
    // The target must have room for 256 colours. Both callers pass a full palette and have saved
    // its old contents beforehand.
    for (int i = 0; i < 256; ++i) palette[i] = a->Palettenfarbe(i);
}

// The pattern of kind 33 with its first "$" replaced by the folder's name
// and its first "#" by the file's name.
Str255 Musterersetzen(const Str255& muster, const Str255& ordner, const Str255& datei) {
    // Both marks are found in the pattern itself, so that a "#" in the
    // folder's name is never taken for the file's mark.
    const std::string_view m = muster.view();
    // A mark that is missing gives npos, which the index in the loop never reaches, so nothing is
    // replaced. With the pattern "$_#", the folder "Masks" and the file "a.tif" the result is
    // "Masks_a.tif"; later "$" and "#" signs are copied as they are.
    const std::size_t dollar = m.find('$'), raute = m.find('#');
    std::string text;
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (i == dollar)
            text.append(ordner.view());
        else if (i == raute)
            text.append(datei.view());
        else
            text.push_back(m[i]);
    }
    return Str255(std::string_view(text));
}

// ---- The kinds

Ausgang Kindfarbtiefe(Schritt& s) {
    const SInt16 wahl = s.a->Wahl[6];
    // The range is tested before the shift. Choices 0, 1 and 2 give depths of 2, 4 and 8.
    if (wahl < 0 || wahl > 2) return Ausgang::kNichtausfuehrbar;
    const Parameterrec& p = Einstellungen();
    return Erfolg(Farbtiefeaendern(s.bild, SInt16(2 << wahl), true, false, false, 1, s.a->Ganz[11],
                                   p.Editcalcualateoptimalcolors, p.Editcolorsatbeginning,
                                   p.Colorreductionreserveindex));
}

Ausgang Kindpalettentiefe(Schritt& s) {
    const SInt16 wahl = s.a->Wahl[7];
    // Choices 0 to 5 give depths of 1, 2, 4, 8, 16 and 32 through the shift below.
    if (wahl < 0 || wahl > 5) return Ausgang::kNichtausfuehrbar;
    RGBColor gemerkt[256];
    // The depth change finds the action's palette in the global G_palettearr. The old contents are
    // put back afterwards on success and on failure alike, so the palette of one action does not
    // show up in later work. No return may be added between the two copies.
    std::memcpy(gemerkt, G_palettearr, sizeof gemerkt);
    Palettelesen(s.a, G_palettearr);
    const bool ok = Farbtiefeaendern(s.bild, SInt16(1 << wahl), false, false, false, 1, s.a->Ganz[10], s.a->Wahl[8],
                                     s.a->Ganz[40], s.a->Wahl[9]);
    std::memcpy(G_palettearr, gemerkt, sizeof gemerkt);
    return Erfolg(ok);
}

Ausgang Kinddrehen(Schritt& s) {
    Bildrec* b = s.bild;
    switch (s.a->Wahl[10]) {
        case 0:  // a quarter turn clockwise: counter-clockwise, then a half turn
            // The mirrors must not run after a failed turn: the image would be left turned by 180
            // degrees, which nobody asked for.
            if (!Drehenum90grad(b, false, false, s.meldeart, false)) return Ausgang::kFehlgeschlagen;
            Spiegelnanderxachse(b, false, s.meldeart, false);
            Spiegelnanderyachse(b, false, s.meldeart, false);
            return Ausgang::kGeaendert;
        case 1:
            // Mirroring on both axes is a half turn: the pixel at (x, y) ends at (width - 1 - x,
            // height - 1 - y). The size stays the same, and the two mirrors could run in either
            // order.
            Spiegelnanderxachse(b, false, s.meldeart, false);
            Spiegelnanderyachse(b, false, s.meldeart, false);
            return Ausgang::kGeaendert;
        case 2:
            return Erfolg(Drehenum90grad(b, false, false, s.meldeart, false));
        case 3: {
            const double winkel = Fixalsreal(s.a->Ganz[35]);
            // The angle comes from the action file, and a value that is not a finite number is
            // refused before it reaches the rotation.
            if (!std::isfinite(winkel)) return Ausgang::kNichtausfuehrbar;
            return Status(Beliebigdrehenausfuehren(b, true, winkel, s.a->Ganz[34] != 0, s.a->Ganz[40] != 0));
        }
        default:
            return Ausgang::kNichtausfuehrbar;
    }
}

Ausgang Kindfarbregeln(Schritt& s) {
    Farbregelwerte w;
    // The record groups its values by setting, not by colour: 0 to 2 brightness, 3 to 5 contrast,
    // 6 saturation, 7 to 9 the further three, each group with one value per component.
    for (int i = 0; i < 3; ++i) {
        w.helligkeit[i] = s.a->Ganz[std::size_t(i)];
        // Percent offsets become factors: 0 gives 1.0 and changes nothing, 50 gives 1.5 and -100
        // gives 0.
        w.kontrast[i] = (double(s.a->Ganz[std::size_t(3 + i)]) + 100.0) / 100.0;
        w.weitere[i] = s.a->Ganz[std::size_t(7 + i)];
    }
    w.saettigung = (double(s.a->Ganz[6]) + 100.0) / 100.0;
    Bildrec* b = s.bild;
    // The depth decides what is edited: the pixels themselves at 32 and 16 bits, the palette for
    // indexed images. The 32-bit routine's answer is not read here, so that path counts as carried
    // out.
    if (b->Bildtiefe == 32) {
        Truecolorregeln(b->Bildgworld, w.helligkeit[0], w.helligkeit[1], w.helligkeit[2], w.kontrast[0],
                        w.kontrast[1], w.kontrast[2], w.saettigung, w.weitere[0], w.weitere[1], w.weitere[2]);
        return Ausgang::kGeaendert;
    }
    if (b->Bildtiefe == 16) return Status(Hicolorregeln(b->Bildgworld, w));
    return Status(Palettebearbeiten(b, w));
}

Ausgang Kindlevels(Schritt& s) {
    Levelwerte w;
    w.schwarz = s.a->Ganz[40];
    w.gamma = Fixalsreal(s.a->Ganz[41]);
    w.weiss = s.a->Ganz[42];
    w.ausgabeunten = s.a->Ganz[43];
    w.ausgabeoben = s.a->Ganz[44];
    Bildrec* b = s.bild;
    if (b->Bildtiefe == 32) {
        Truecolorlevelsregeln(b->Bildgworld, w.schwarz, w.weiss, w.gamma, w.ausgabeunten, w.ausgabeoben);
        return Ausgang::kGeaendert;
    }
    if (b->Bildtiefe == 16) return Status(Highcolorlevelsregeln(b->Bildgworld, w));
    const Ausgang a = Status(Palettelevelbearbeiten(b, w));
    // With an indexed image it is the palette that has changed, so the window's colour table is
    // brought up to date as well, but only after a success.
    if (a == Ausgang::kGeaendert) Updatefenstercontenttable(b);
    return a;
}

Ausgang Kindmatrix(Schritt& s) {
    // A nonzero value means the matrix is a named one and the text holds its name; otherwise the
    // nine numbers in the action are used.
    if (s.a->Ganz[30] != 0) return Status(Matrixnameanwenden(s.bild, s.a->Text(), true));
    Parameterrec& p = Einstellungen();
    SInt32 gemerkt[3][3];
    // The matrix routine takes a free filter from the settings, so the user's own filter is set
    // aside and put back after the call, even when it failed.
    std::memcpy(gemerkt, p.Userdefinedfilter, sizeof gemerkt);
    // The nine values are stored row by row: i = 5 goes to row 1, column 2 and comes from
    // Ganz[26].
    for (int i = 0; i < 9; ++i) p.Userdefinedfilter[i / 3][i % 3] = s.a->Ganz[std::size_t(21 + i)];
    const Ausgang a = Status(Matrixanwenden(s.bild, 0, s.bild->Bildgworld, true));
    std::memcpy(p.Userdefinedfilter, gemerkt, sizeof gemerkt);
    return a;
}

Ausgang Kindkommentar(Schritt& s) {
    const std::string utf8 = pv::text::MacRomanToUtf8(s.a->Text().view());
    Handle neu = NewHandle(Size(utf8.size()));
    // The new handle is made before the old one is given up, so a lack of memory leaves the image
    // with its old comment.
    if (!neu) return Ausgang::kFehlgeschlagen;
    if (!utf8.empty()) std::memcpy(*neu, utf8.data(), utf8.size());
    // The image owns its comment handle. The old one is disposed of here, and the new one passes
    // to the image.
    if (s.bild->Kommentarhdl) DisposeHandle(s.bild->Kommentarhdl);
    s.bild->Kommentarhdl = neu;
    // Only the comment differs, not the pixels, so the action does not ask for the changed flag.
    return Ausgang::kUnveraendert;
}

Ausgang Kindmindestgroesse(Schritt& s) {
    Bildrec* b = s.bild;
    const SInt32 mb = s.a->Ganz[40], mh = s.a->Ganz[41];
    if (mb > kAktionmaxseite || mh > kAktionmaxseite) return Ausgang::kNichtausfuehrbar;
    // Both sides must be long enough to stop here. A minimum of zero or less counts as met by any
    // image.
    if (b->Bildbreite >= mb && b->Bildhoehe >= mh) return Ausgang::kUnveraendert;
    // Has to precede Raender, which fills the added margins with the image's background colour.
    b->Hintergrundfarbe = s.farbe1();
    // Only what is missing is added: a side already long enough stays.
    const SInt32 zub = std::max<SInt32>(0, mb - b->Bildbreite), zuh = std::max<SInt32>(0, mh - b->Bildhoehe);
    SInt32 links = 0, rechts = 0, oben = 0, unten = 0;
    // Chooses where the missing width goes. For an image 600 wide and a minimum of 800, zub is
    // 200: value 0 puts 200 on the left, 1 shares it between both sides, anything else puts 200 on
    // the right. The height below follows the same scheme.
    switch (s.a->Ganz[42]) {
        case 0: rechts = 0, links = zub; break;
        case 1: Haelften(zub, links, rechts); break;
        default: rechts = zub; break;
    }
    switch (s.a->Ganz[43]) {
        case 0: oben = zuh; break;
        case 1: Haelften(zuh, oben, unten); break;
        default: unten = zuh; break;
    }
    return Raender(s, oben, unten, links, rechts);
}

Ausgang Kindhoechstgroesse(Schritt& s) {
    Bildrec* b = s.bild;
    const SInt32 mb = s.a->Ganz[12], mh = s.a->Ganz[13];
    if (mb < 1 || mh < 1) return Ausgang::kNichtausfuehrbar;
    SInt32 links = 0, rechts = 0, oben = 0, unten = 0;
    // A side already within the limit gives an excess of 0. If that holds for both sides, Raender
    // receives four zeros and answers unchanged. At 1000 wide with a limit of 800, the 200 to cut
    // are shared between left and right.
    Haelften(std::max<SInt32>(0, b->Bildbreite - mb), links, rechts);
    Haelften(std::max<SInt32>(0, b->Bildhoehe - mh), oben, unten);
    return Raender(s, -SInt64(oben), -SInt64(unten), -SInt64(links), -SInt64(rechts));
}

Ausgang Kindrechteck(Schritt& s) {
    Bildrec* b = s.bild;
    // Held in 64 bits, since differences such as r - l of two extreme 32-bit values would
    // overflow.
    const SInt64 l = s.a->Ganz[40], r = s.a->Ganz[41], t = s.a->Ganz[42], u = s.a->Ganz[43];
    if (r - l < 1 || u - t < 1 || r - l > kAktionmaxseite || u - t > kAktionmaxseite)
        return Ausgang::kNichtausfuehrbar;
    // The rectangle may reach beyond the image, in which case that side grows. With a width of
    // 200, l = -10 and r = 150 give a left margin of 10 and a right margin of -50, and the new
    // width is 160, exactly r - l.
    return Raender(s, -t, u - b->Bildhoehe, -l, r - b->Bildbreite);
}

Ausgang Kindquadrat(Schritt& s) {
    Bildrec* b = s.bild;
    b->Hintergrundfarbe = s.farbe1();
    // The difference is what the shorter side lacks or the longer side has too much of. An image
    // of 300 x 200 gives 100: growing adds it to the height for 300 x 300, cutting takes it from
    // the width for 200 x 200.
    const SInt32 d = std::abs(b->Bildbreite - b->Bildhoehe);
    if (d == 0) return Ausgang::kUnveraendert;
    SInt32 erste = 0, zweite = 0;
    Haelften(d, erste, zweite);
    const bool quer = b->Bildbreite > b->Bildhoehe;
    if (s.a->Ganz[40] != 0) {  // the shorter sides grow
        if (quer) return Raender(s, erste, zweite, 0, 0);
        return Raender(s, 0, 0, erste, zweite);
    }
    if (quer) return Raender(s, 0, 0, -SInt64(erste), -SInt64(zweite));  // the longer sides are cut
    return Raender(s, -SInt64(erste), -SInt64(zweite), 0, 0);
}

Ausgang Kindquellalpha(Schritt& s) {
    FSSpec ordner;
    // FSMakeFSSpec with an empty name describes the folder itself, which is how the folder's own
    // name for the "$" mark is obtained.
    if (FSMakeFSSpec(s.quelle.vRefNum, s.quelle.parID, Str255(), &ordner) != noErr) return Ausgang::kUnveraendert;
    const Str255 name = Musterersetzen(s.a->Text(), ordner.name, s.quelle.name);
    FSSpec datei;
    // A source without a matching mask file is a normal case: the image stays as it is and the
    // next actions still run. An empty name is excluded because it would stand for the folder.
    if (name.empty() || FSMakeFSSpec(s.quelle.vRefNum, s.quelle.parID, name, &datei) != noErr)
        return Ausgang::kUnveraendert;
    Bildrec* maske = nullptr;
    if (!Bildladen(1, maske, true, datei, false, 1, false, false, 0, 0, false, nullptr, nullptr) || !maske)
        return Ausgang::kUnveraendert;
    const Ausgang a = Status(Combinewithalpha(s.bild, maske, false, SInt16(s.meldeart)));
    // The mask image was loaded for this action alone and is released whatever the result of the
    // combination.
    Fensterinhaltloeschen(maske);
    // Success is passed on as unchanged, while a failure keeps its own outcome and so still ends
    // the step.
    return a == Ausgang::kGeaendert ? Ausgang::kUnveraendert : a;
}

Ausgang Kindpalette(Schritt& s) {
    Bildrec* b = s.bild;
    RGBColor gemerkt[256];
    // The palette is replaced in the image record before the call that applies it, so a copy is
    // needed to put the record back if that call does not succeed. Record and pixels would
    // otherwise disagree.
    std::memcpy(gemerkt, b->Bildpalette, sizeof gemerkt);
    Palettelesen(s.a, b->Bildpalette);
    const Ausgang a = Status(Farbpalettesetzen(b));
    if (a != Ausgang::kGeaendert) std::memcpy(b->Bildpalette, gemerkt, sizeof gemerkt);
    return a;
}

Ausgang Kindunscharf(Schritt& s) {
    Bildrec* b = s.bild;
    // The mask works on 32-bit pixels, so other depths are converted first. Bildgworld is read
    // only after the conversion.
    if (b->Bildtiefe != 32 && !Pixmapnach32bit(b, false, 0, s.meldeart)) return Ausgang::kFehlgeschlagen;
    // The action keeps its radius in pixels; the mask takes hundredths.
    return Status(Truecolorunsharpmask(b->Bildgworld, Fixalsreal(s.a->Ganz[40]) * 100.0, Fixalsreal(s.a->Ganz[41]),
                                       Fixalsreal(s.a->Ganz[42])));
}

Ausgang Kindpixelzahl(Schritt& s) {
    Bildrec* b = s.bild;
    const SInt32 anzahl = s.a->Ganz[40];
    if (anzahl < 1) return Ausgang::kNichtausfuehrbar;
    // Both sides take the same factor, so the proportions stay, and the root is needed because the
    // pixel count grows with the square of the factor. From 2000 x 2000 to 1,000,000 pixels the
    // factor is 0.5. The product is formed in double since 64,000 x 64,000 exceeds 32 bits.
    const double f = std::sqrt(double(anzahl) / (double(b->Bildbreite) * double(b->Bildhoehe)));
    return Skalieren(s, f, f, Methode(s.a->Ganz[41]), 0);
}

// The file's name without its extension, as a stamp's text. A name kept
// under a stand-in (long, or with characters Mac Roman lacks) is taken apart
// as the whole name it stands for: the stem in Mac Roman where it has that
// form, else as its own UTF-8, which the stamp draws in its characters.
Str255 Nameohneendung(const FSSpec& quelle) {
    Str255 endung;
    std::string ganz;
    // False means the name on disk is the name in the FSSpec, and the plain Mac Roman name can be
    // split directly.
    if (!pv::files::StandInDiskName(quelle.name.view(), ganz)) {
        Str255 text(quelle.name);
        Nameextensionsplitten(text, endung);
        return text;
    }
    Str255 stamm;
    // A Str255 holds at most 255 bytes, so the longer name is cut to that before it is split.
    stamm.assign(std::string_view(ganz).substr(0, 255));
    Nameextensionsplitten(stamm, endung);
    bool verlustfrei = false;
    const std::string roman = pv::text::Utf8ToMacRoman(stamm.view(), '?', &verlustfrei);
    // The Mac Roman form is taken only when every character survived the conversion; otherwise the
    // "?" replacements would end up in the stamp.
    if (verlustfrei) stamm.assign(roman);
    return stamm;
}

Ausgang Kindtext(Schritt& s) {
    Bildrec* b = s.bild;
    Str255 text;
    switch (s.a->Ganz[42]) {
        case 2: case 3: {
            text = s.a->Ganz[42] == 3 ? Nameohneendung(s.quelle) : Str255(s.quelle.name);
            break;
        }
        case 4: {
            const Ausgang a = Status(Getpictureinformation(b, s.a->Infofeld(0), text));
            // Anything but success is handed back at once, so that no stamp is set with a text
            // that could not be determined.
            if (a != Ausgang::kGeaendert) return a;
            break;
        }
        case 1: case 5:
            // The file's dates come with the text stamp itself, which this
            // version does not have (reported below).
            break;
        default:
            text = s.a->Text();
            break;
    }
    double groesse = s.a->Ganz[41];
    Stempelplatz platz{s.a->Ganz[31], s.a->Ganz[32], s.a->Ganz[33]};
    // In relative mode the size is a share of the shorter side, and the offsets count in steps of
    // that share of width and height. With a share of 0.1 on 2000 x 1000 pixels the text size is
    // 100, and a horizontal offset of 2 becomes 400 pixels.
    if (s.a->Ganz[43] == 1) {
        const double anteil = Fixalsreal(s.a->Reell[0]);
        groesse = anteil * double(std::min(b->Bildbreite, b->Bildhoehe));
        platz.versatzx = SInt32(std::lround(platz.versatzx * anteil * b->Bildbreite));
        platz.versatzy = SInt32(std::lround(platz.versatzy * anteil * b->Bildhoehe));
    }
    return Status(Texteinsetzen(b, platz, groesse, text, s.a->Infofeldliste(),
                                s.farbe1(), s.a->Farbe3()));
}

Ausgang Kindfuellen(Schritt& s) {
    Bildrec* b = s.bild;
    SInt64 l, t, r, u;
    if (s.a->Ganz[40] != 0) {
        // Turns a percentage of a side into an edge position, so 25 percent of 640 is 160. Values
        // that are not finite become 0 and very large ones are limited, because converting such a
        // double to an integer has no defined result. Rechteckfuellen does the clipping to the
        // image.
        const auto anteil = [](double prozent, SInt32 seite) -> SInt64 {
            const double v = std::round(prozent * double(seite) / 100.0);
            return std::isfinite(v) ? SInt64(std::clamp(v, -1.0e9, 1.0e9)) : 0;
        };
        // Edges are stored as left, top, right, bottom in both forms, here as percentages and in
        // the other branch as pixels.
        l = anteil(Fixalsreal(s.a->Ganz[41]), b->Bildbreite), t = anteil(Fixalsreal(s.a->Ganz[42]), b->Bildhoehe);
        r = anteil(Fixalsreal(s.a->Ganz[43]), b->Bildbreite), u = anteil(Fixalsreal(s.a->Ganz[44]), b->Bildhoehe);
    } else {
        l = s.a->Zahl[0], t = s.a->Zahl[1], r = s.a->Zahl[2], u = s.a->Zahl[3];
    }
    Rechteckfuellen(b, l, t, r, u, s.farbe1());
    return Ausgang::kGeaendert;
}

Ausgang Kindprofil(Schritt& s) {
    const FSSpec profil = s.a->Datei();
    FSSpec geprueft;
    const OSErr status = FSMakeFSSpec(profil.vRefNum, profil.parID, profil.name, &geprueft);
    // An empty name is tested separately because it can resolve without an error, namely to the
    // folder. It is then reported as a file not found.
    if (status != noErr || profil.name.empty()) {
        Systemalrtausfuehren(status != noErr ? status : OSErr(fnfErr), Str255(profil.name), s.meldeart);
        // A missing profile gets its alert but does not stop the file: later actions run and the
        // image can still be saved.
        return Ausgang::kUnveraendert;
    }
    const Ausgang a = Status(Changecolorprofile(s.bild, geprueft, true));
    return a == Ausgang::kGeaendert ? Ausgang::kUnveraendert : a;
}

Ausgang Kindleinwand(Schritt& s) {
    Bildrec* b = s.bild;
    const SInt32 breite = s.a->Ganz[40], hoehe = s.a->Ganz[41], position = s.a->Ganz[42];
    // All values are checked before the settings are touched, so a refused action leaves the
    // canvas colour and position there as they were.
    if (breite < 8 || breite > kAktionmaxseite || hoehe < 8 || hoehe > kAktionmaxseite || position < 0 ||
        position > 8)
        return Ausgang::kNichtausfuehrbar;
    Parameterrec& p = Einstellungen();
    // Colour and position are handed over through the settings record, so they must be set before
    // the call. They are not put back afterwards.
    p.Editcanvascolor = s.farbe1();
    p.Editcanvasposition = position;
    Changecanvasausfuehren(breite, hoehe, b, false, s.meldeart);
    // The canvas routine gives no answer: a canvas that did not take the new
    // size failed (its alert has been shown).
    return Erfolg(b->Bildbreite == breite && b->Bildhoehe == hoehe);
}

Ausgang Kindtrimmen(Schritt& s, SInt32 toleranz, const Minimumseiten& seiten) {
    Bildrec* b = s.bild;
    b->Hintergrundfarbe = s.farbe1();
    if (b->Bildtiefe <= 8) {
        const int anzahl = 1 << std::clamp<SInt32>(b->Bildtiefe, 1, 8);
        // Finds the palette index that goes with the background colour. The search runs downwards,
        // so the highest of several equal entries wins: with white at 0 and 255 the index becomes
        // 255. Without an exact match the index keeps its value.
        for (int i = anzahl - 1; i >= 0; --i) {
            const RGBColor& p = b->Bildpalette[i];
            if (p.red == b->Hintergrundfarbe.red && p.green == b->Hintergrundfarbe.green &&
                p.blue == b->Hintergrundfarbe.blue) {
                b->Hintergrundindex = SInt16(i);
                break;
            }
        }
    }
    Rect inhalt{};
    bool gefunden = false;
    const Ausgang a = Status(Minimum(b, inhalt, true, toleranz, seiten, gefunden));
    if (a != Ausgang::kGeaendert) return a;
    // No content found means there is no rectangle to cut to, and inhalt is not used.
    if (!gefunden) return Ausgang::kUnveraendert;
    return Aufinhaltschneiden(s, inhalt);
}

Ausgang Kindformat(Schritt& s) {
    const SInt32 code = s.a->Ganz[40];
    // The code is checked before it is narrowed to 16 bits and turned into a position in the
    // sorted format list. That position, not the code, is what the batch record, the caller and
    // the lookup of the name's extension use.
    if (code < 1 || code > kSaveformatCount) return Ausgang::kNichtausfuehrbar;
    const SInt16 position = Speicherindexsortiertermitteln(SInt16(code));
    if (s.mf) s.mf->Ziel.Formatwahl = position;
    s.zielposition = position;
    const bool ok = Speicherformatsetzen(s.bild, SInt16(code), s.bild->Formatcode);
    Str255 endung;
    Endungfuerformatholen(position, endung);
    // The extension in the target name has to follow the new format, or the file would be saved
    // under the ending of the old one.
    pv::batch::detail::Zielnameendungsetzen(s.zielname, endung);
    s.eigenesformat = 0;
    return ok ? Ausgang::kUnveraendert : Ausgang::kFehlgeschlagen;
}

Ausgang Kindunskew(Schritt& s) {
    Parameterrec& p = Einstellungen();
    p.Editunskewkind = s.a->Ganz[40];
    p.Editunskewall = s.a->Ganz[41];
    p.Editunskewwidth = s.a->Ganz[42];
    p.Editunskewheight = s.a->Ganz[43];
    // The corner points have 16-bit coordinates. Clamping keeps a stored 40,000 at 32,767, where a
    // plain cast would wrap it to a negative position.
    const auto k = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); };
    for (int i = 0; i < 4; ++i) {
        s.bild->Sonderfunktionpunkte[i].h = k(s.a->Unskewecke(i, 0));
        s.bild->Sonderfunktionpunkte[i].v = k(s.a->Unskewecke(i, 1));
    }
    // The four corners and their count replace the points kept in the image, and they must be in
    // place before the call below, which is given no points of its own.
    s.bild->Sonderfunktionpunktanzahl = 4;
    return Status(Sonderfunktionunskew(s.bild, false, false));
}

// The source noted by kind 32 for the convert step.
FSSpec g_vorgemerktequelle;
// Says whether the noted source is valid. There is room for one source: noting another replaces
// it.
bool g_quellevorgemerkt = false;

void Quelleloeschenvormerken(const FSSpec& quelle) {
    g_vorgemerktequelle = quelle;
    g_quellevorgemerkt = true;
}

// Kinds that work on the batch step or the record only, without pixels.
bool Ohnepixel(SInt16 art) {
    switch (art) {
        // These kinds may run on an image without a pixel buffer, but the image record itself must
        // exist, since several of them read or write its fields.
        case 16: case 17: case 18: case 26: case 27: case 28: case 29: case 30: case 32: case 41: case 44: case 49:
        case 50: case 52: case 54:
            return true;
        default:
            return false;
    }
}

Ausgang Ausfuehren(Schritt& s, SInt16 art) {
    Bildrec* b = s.bild;
    // Guards every case below: a null image is refused for all kinds, a missing or empty pixel
    // buffer for the kinds that need pixels.
    if (!b || (!Ohnepixel(art) && !Hatpixel(b))) return Ausgang::kNichtausfuehrbar;
    switch (art) {
        case 0:
            b->Hintergrundfarbe = s.farbe1();
            // The record keeps its margins as left, top, right, bottom, while Raender expects top,
            // bottom, left, right; hence the mixed indices.
            return Raender(s, s.a->Zahl[1], s.a->Zahl[3], s.a->Zahl[0], s.a->Zahl[2]);
        case 1: {
            // The dither choice reaches the scaling through the settings and not as an argument,
            // so it is stored before Skalieren runs.
            Einstellungen().Editscalewithdither = s.a->Ganz[41];
            double fx = 1, fy = 1;
            if (!pv::batch::detail::Skalierfaktoren(s.a, b->Bildbreite, b->Bildhoehe, b->Aufloesungx, fx, fy))
                return Ausgang::kNichtausfuehrbar;
            return Skalieren(s, fx, fy, Methode(s.a->Ganz[40]), s.a->Ganz[42]);
        }
        case 2: {
            const double x = Fixalsreal(s.a->Ganz[40]), y = Fixalsreal(s.a->Ganz[41]);
            // Written as a negated comparison so that a value that is not a number is refused
            // along with zero and negative ones.
            if (!(x > 0.0) || !(y > 0.0)) return Ausgang::kNichtausfuehrbar;
            if (s.a->Wahl[5] != 0) return Status(Umbrennen(b, x, y, true));
            // Without the option just the two resolution values are replaced; the pixels and the
            // size in pixels stay.
            b->Aufloesungx = x;
            b->Aufloesungy = y;
            return Ausgang::kGeaendert;
        }
        case 3: return Kindfarbtiefe(s);
        case 4: return Kindpalettentiefe(s);
        case 5: Bildinvertieren(b, true); return Ausgang::kGeaendert;
        case 6: return Kinddrehen(s);
        case 7:
            switch (s.a->Wahl[11]) {
                case 0: Spiegelnanderxachse(b, false, s.meldeart, false); return Ausgang::kGeaendert;
                case 1: Spiegelnanderyachse(b, false, s.meldeart, false); return Ausgang::kGeaendert;
                default: return Ausgang::kNichtausfuehrbar;
            }
        case 8: return Kindfarbregeln(s);
        case 9: {
            // Sides in the order left, top, right, bottom.
            const Minimumseiten seiten{s.a->Einzelbyte(2), s.a->Einzelbyte(1), s.a->Einzelbyte(4),
                                       s.a->Einzelbyte(3)};
            return Kindtrimmen(s, s.a->Einzelbyte(0), seiten);
        }
        case 10: {
            double fx = 1, fy = 1;
            bool skalieren = false;
            if (!pv::batch::detail::Boxfaktoren(b->Bildbreite, b->Bildhoehe, s.a->Ganz[12], s.a->Ganz[13],
                                                s.a->Ganz[14] != 0, s.a->Ganz[36] != 0, s.a->Ganz[40] != 0, fx, fy,
                                                skalieren))
                return Ausgang::kNichtausfuehrbar;
            // The image already suits the box, so it is not resampled and the changed flag is not
            // set.
            if (!skalieren) return Ausgang::kUnveraendert;
            return Skalieren(s, fx, fy, 3, 0);
        }
        case 11: return Status(Dominimalepalette(b, true));
        case 12: {
            const double gamma = Fixalsreal(s.a->Ganz[19]);
            if (!(gamma > 0.0)) return Ausgang::kNichtausfuehrbar;
            Gammakorrigieren(gamma, b, b->Bildgworld);
            return Ausgang::kGeaendert;
        }
        case 13: {
            const SInt32 feld = s.a->Ganz[20];
            // Fields 0 and 1 select the half image to work on; any other value calls Reverse.
            return Status(feld == 0 || feld == 1 ? Halbbild(b, feld, true) : Reverse(b, true));
        }
        case 14: return Kindmatrix(s);
        case 15: {
            const Stempelplatz platz{s.a->Ganz[31], s.a->Ganz[32], s.a->Ganz[33]};
            return Status(Pictlogoeinsetzen(b, b->Bildgworld, platz, s.a->Datei(), s.farbe1(), s.a->Ganz[39],
                                            s.a->Bytewert()));
        }
        case 16:
            b->Transparenzaktiv = s.a->Ganz[37] != 0;
            // A palette index has to lie between 0 and 255, so a value outside is moved to the
            // nearer end.
            b->Transparenzindex = std::clamp<SInt32>(s.a->Ganz[38], 0, 255);
            return Ausgang::kUnveraendert;
        case 17: return Kindkommentar(s);
        case 18:
            // Can only clear the condition, never set it, so it stays cleared once a test has
            // failed. A failed test is a regular result and not an error, hence unchanged.
            if (!pv::batch::detail::Bedingungerfuellt(s.a, b->Bildbreite, b->Bildhoehe, b->Bildtiefe, s.quelle))
                s.bedingung = 0;
            return Ausgang::kUnveraendert;
        case 19: return Kindmindestgroesse(s);
        case 20: return Kindhoechstgroesse(s);
        case 21: return Status(Palettesortieren(b, s.a->Ganz[40] == 0, true));
        case 22: Alphakanalalsbild(b, false); return Ausgang::kGeaendert;
        case 23: return Kindlevels(s);
        case 24:
            if (b->Bildtiefe <= 1) return Ausgang::kUnveraendert;
            return Status(Doschwellwert(s.a->Ganz[40], b, b->Bildgworld, true));
        case 25:
            return Status(Dokantenverstaerkung(b, s.a->Ganz[40], s.a->Ganz[41] != 0 ? 201 : 200, b->Bildgworld, true));
        // Nothing is done for these kinds at this point, but they must be listed: the default case
        // would refuse them, show a message and keep the file from being saved.
        case 26: case 27: case 28: case 29: case 30: return Ausgang::kUnveraendert;
        case 31: return Kindrechteck(s);
        case 32:
            // A source can hold several images, so it may go only with the last one. In a batch
            // the deletion is merely noted and picked up through Quelleloeschenvorgemerkt; on an
            // open image it takes place at once.
            if (s.letztesbild) {
                if (s.mf)
                    Quelleloeschenvormerken(s.quelle);
                else
                    PrvDeleteFile(s.quelle);
            }
            return Ausgang::kUnveraendert;
        case 33: return Kindquellalpha(s);
        case 34:
            b->Hintergrundfarbe = s.farbe1();
            Flattenalphakanal(b, false);
            return Ausgang::kGeaendert;
        case 35: return Status(Autolevel(b, 1, s.a->Ganz[40], true));
        case 36: return Kindpalette(s);
        case 37: return Kindunscharf(s);
        case 38: return Kindpixelzahl(s);
        case 39: Alphakanalentfernen(b); return Ausgang::kUnveraendert;
        case 40: return Kindtext(s);
        case 41: {
            Parameterrec& p = Einstellungen();
            p.Savecreatorkind = 2;
            p.Savecreator = s.a->Code();
            return Ausgang::kUnveraendert;
        }
        case 42: return Kindfuellen(s);
        case 43: {
            const SInt32 modus = s.a->Ganz[40];
            if (modus < 0 || modus > 4) return Ausgang::kNichtausfuehrbar;
            // The action counts modes from 0 to 4, the mode change from 1 to 5. A false answer is
            // treated as a refusal, so it is reported for the file and does not end the run.
            return Moduswechselausfuehren(b, modus + 1, s.meldeart) ? Ausgang::kGeaendert
                                                                    : Ausgang::kNichtausfuehrbar;
        }
        case 44: return Kindprofil(s);
        case 45: {
            b->Suchfarbe = s.farbe1();
            b->Ersatzfarbe = s.a->Farbe2();
            Dofarbeersetzen(b, -1, b->Suchfarbe, -1, b->Ersatzfarbe, s.a->Ganz[40]);
            return Ausgang::kUnveraendert;
        }
        case 46: return Kindleinwand(s);
        case 47: return Kindtrimmen(s, s.a->Ganz[40], Minimumseiten{});
        case 48: {
            FSSpec datei;
            // An alias that does not resolve skips the action without a message and lets the file
            // go on.
            if (!Aliasaufloesen(s.a, datei)) return Ausgang::kUnveraendert;
            const Ausgang a = Status(Openslicefile(datei, b));
            return a == Ausgang::kGeaendert ? Ausgang::kUnveraendert : a;
        }
        case 49:
            pv::batch::detail::Zielnametextergaenzen(s.zielname, s.a->Text(), s.a->Ganz[40] != 0);
            return Ausgang::kUnveraendert;
        case 50: {
            // An empty text would stop every file: it tests nothing.
            const Str255 text = s.a->Text();
            // A match anywhere in the target name ends the actions for this file without an error:
            // the result stays true and no message appears. The comparison is exact, so upper and
            // lower case differ.
            if (!text.empty() && s.zielname.view().find(text.view()) != std::string_view::npos) s.weitermachen = 0;
            return Ausgang::kUnveraendert;
        }
        case 51: {
            FSSpec datei;
            // The file is optional. When the alias is empty or does not resolve, the reading is
            // skipped and the removal still runs; a file that resolves but cannot be read ends the
            // action.
            if (Aliasaufloesen(s.a, datei)) {
                const Ausgang gelesen = Status(Doopenbadpixelfile(datei));
                if (gelesen != Ausgang::kGeaendert) return gelesen;
            }
            const Ausgang a = Status(Removebadpixels(b, true));
            return a == Ausgang::kGeaendert ? Ausgang::kUnveraendert : a;
        }
        case 52: return Kindformat(s);
        case 53: {
            b->Hintergrundfarbe = s.farbe1();
            const Ausgang a = Status(Shadoweffekt(b, false, s.a->Ganz[40]));
            return a == Ausgang::kGeaendert ? Ausgang::kUnveraendert : a;
        }
        case 54:
            // In an image of several pages the odd page indices are stopped, so 0, 2 and 4 go on
            // while 1 and 3 do not. A single page always goes on.
            if (b->Seitenanzahl > 1 && (b->Seitenindex & 1) != 0) s.weitermachen = 0;
            return Ausgang::kUnveraendert;
        case 55:
            if (b->Bildtiefe <= 1) return Ausgang::kUnveraendert;
            return Status(Pdithern(b, s.a->Ganz[41] + 2, true, s.a->Ganz[40] + 1));
        case 56:
            if (b->Bildtiefe <= 1) return Ausgang::kUnveraendert;
            return Status(Ordereddithern(b, s.a->Ganz[40] * 2 + 2, true));
        case 57:
            if (b->Alphagworld) PrvInvertGWorldBytes(b->Alphagworld);
            return Ausgang::kUnveraendert;
        case 58: return Kindquadrat(s);
        case 59: {
            b->Hintergrundfarbe = s.farbe1();
            const Ausgang a = Status(Ausfransenfilter(b, true, s.a->Ganz[41], s.a->Ganz[40], b->Hintergrundfarbe));
            // Puts back the white that Aktionausfuehren set before the action, so the action's
            // colour does not stay in the image.
            b->Hintergrundfarbe = kWeiss;
            return a;
        }
        case 60: {
            if (!b->Farbprofilaktiv) return Ausgang::kUnveraendert;
            const Ausgang a =
                Status(PrvMatchGWorldToDisplay(b->Bildgworld, b->Bildfarbtabelle, b->Farbprofilspec));
            // The pixels now have the display's colours. Clearing the flag keeps a second action
            // of this kind from converting them again.
            if (a == Ausgang::kGeaendert) b->Farbprofilaktiv = false;
            return a;
        }
        case 61: {
            if (b->Bildtiefe != 32) return Ausgang::kUnveraendert;
            // Keeps the low byte, so 255 stays 255, 256 becomes 0 and -1 becomes 255.
            const UInt8 wert = UInt8(s.a->Ganz[40] & 0xFF);
            Alphasetzen(s, [wert](const UInt8*) { return wert; });
            return Ausgang::kUnveraendert;
        }
        case 62: {
            if (b->Bildtiefe != 32) return Ausgang::kUnveraendert;
            const bool weissdeckend = s.a->Ganz[40] == 0;
            Alphasetzen(s, [weissdeckend](const UInt8* p) {
                const bool weiss = p[1] == 255 && p[2] == 255 && p[3] == 255;
                // Equality covers both directions of the rule. With weissdeckend true, white gets
                // 255 and the rest 0; with false, white gets 0 and the rest 255. Only exact white
                // counts, so 254 in one component is already "not white".
                return UInt8(weiss == weissdeckend ? 255 : 0);
            });
            return Ausgang::kUnveraendert;
        }
        case 63: {
            FSSpec datei;
            if (!Aliasaufloesen(s.a, datei)) return Ausgang::kUnveraendert;
            // A file that is no curves file leaves the image as it is (the
            // set is not read, and the curves left from before are not
            // applied).
            bool gelesen = false;
            Ausgang a = Status(Doloadcurve(datei, false, &gelesen));
            if (a == Ausgang::kGeaendert && !gelesen) return Ausgang::kUnveraendert;
            // The curves are applied only after a set was really read, since loading without an
            // error does not by itself mean that there is a new set.
            if (a == Ausgang::kGeaendert) a = Status(Applycurves(b, true));
            return a;
        }
        case 64: return Kindunskew(s);
        case 65: Invertalphachannel(b, true); return Ausgang::kUnveraendert;
        case 66: return Status(Sonderfunktionweissabgleich(b, false, s.a->Ganz[40], s.a->Ganz[41], s.a->Ganz[42]));
        case 67: return Status(Dosepia(b, true));
        // A kind number outside the known ones, as an action file may contain, is refused and
        // reported, not passed over in silence.
        default: return Ausgang::kNichtausfuehrbar;
    }
}

// Message 442 or 443 with the action's name (its entry of the names list,
// or its kind number) and the file's name.
void Melden(const Schritt& s, SInt16 art, SInt16 meldung) {
    Str255 name;
    // String lists count from 1, so kind 0 has entry 1. The range test also covers -1, the number
    // used for a missing action, which then appears as "kind -1".
    if (art >= 0 && art < kAktionartanzahl) PVGetIndString(name, kAktionnamenliste, SInt16(art + 1));
    if (name.empty()) name = Str255(std::string_view("kind " + std::to_string(art)));
    Str255 datei;
    // In a batch the file is known by its source; for an open image the name comes from the image
    // record. With neither, the name stays empty.
    if (s.mf)
        datei = Str255(s.quelle.name);
    else if (s.bild)
        datei = Str255(s.bild->Dateispec.name);
    ALRTOK(meldung, name, datei, s.meldeart);
}

}  // namespace

namespace pv::batch {

bool Quelleloeschenvorgemerkt(FSSpec& quelle) {
    if (!g_quellevorgemerkt) return false;
    quelle = g_vorgemerktequelle;
    // Taking the note also clears it, so a source is handed out once and a second call returns
    // false, leaving the caller's FSSpec as it was.
    g_quellevorgemerkt = false;
    return true;
}

// Drops the note so that the source is kept. The stored FSSpec may remain because it is not read
// while the flag is false.
void Quelleloeschenverwerfen() { g_quellevorgemerkt = false; }

}  // namespace pv::batch

bool Aktionausfuehren(Bildrec* bild, Mfrec* mf, const Aktionrec* aktion, UInt8& bedingung, const FSSpec& quelle,
                      Str255& zielname, UInt8& weitermachen, UInt8 letztesbild, UInt8& eigenesformat,
                      SInt16& zielposition) {
    Schritt s{bild, mf, aktion, bedingung, quelle, zielname, weitermachen, letztesbild, eigenesformat,
              zielposition, mf ? 1 : 0};
    if (bild) {
        // Each action starts with black on white. Without this, a background colour set by an
        // earlier action would appear in the margins or shadows of a later one that sets none.
        bild->Vordergrundfarbe = kSchwarz;
        bild->Hintergrundfarbe = kWeiss;
    }
    const bool gueltig = aktion != nullptr;
    // A missing action gets the kind -1, which is in neither of the kind lists, and ends as
    // "cannot be carried out" without Ausfuehren being called.
    const SInt16 art = gueltig ? aktion->Art : SInt16(-1);
    const Ausgang ausgang = gueltig ? Ausfuehren(s, art) : Ausgang::kNichtausfuehrbar;

    switch (ausgang) {
        case Ausgang::kGeaendert:
            if (Aendertbild(art)) bild->Bildveraendert = true;
            // True does not mean that something changed, only that the run may go on.
            return true;
        case Ausgang::kUnveraendert:
            return true;
        case Ausgang::kNichtverfuegbar:
        case Ausgang::kNichtausfuehrbar:
            Melden(s, art, ausgang == Ausgang::kNichtverfuegbar ? kAktionnichtverfuegbarmeldung
                                                                : kAktionfehlgeschlagenmeldung);
            break;
        case Ausgang::kFehlgeschlagen:
            // No message here, because the operation has already shown its own; a second one would
            // repeat it.
            break;
    }
    // The action could not be carried out: no further action and no save
    // for this file.
    weitermachen = 0;
    // Marks the batch step as faulty, which the caller cannot see from the result alone, since
    // that is often true after an error. An open image has no such record.
    if (mf) mf->Laufschrittfehler = 1;
    // False needs both a real failure and a kind whose result counts. Kind 0 failing gives false
    // and ends the run; kind 8 failing, or kind 0 refused for its parameters, gives true and only
    // this file is dropped.
    return !(ausgang == Ausgang::kFehlgeschlagen && Ergebniszaehlt(art));
}
