// The pages of the file list as the window shows them and a printer prints
// them.
#include "foundation/FileListDrawing.h"

#include <cmath>
#include <string>

#include "bridges/PrvNames.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/RealNumbers.h"
#include "foundation/UpperServices.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "records/WindowRecords.h"

namespace {

constexpr SInt16 kDateienvon = 241;  // "Files of"
constexpr SInt16 kSeite = 154;       // "page"
constexpr SInt16 kVon = 155;         // "of"
constexpr SInt16 kStringnummer = 137;
constexpr SInt16 kStringtext = 1020;
constexpr double kPunkteprocm = 28.34645;
constexpr int kSpalten = 7;

// The columns of a file list: the heading's program string, its left edge
// and the width it must fit in, in "O" widths of the entry style (0: none).
struct Spalte {
    SInt16 ueberschrift;
    SInt32 links;
    SInt32 passbreite;
};
constexpr Spalte kDateispalten[kSpalten] = {{68, 0, 0},     {56, 22, 0},    {133, 35, 20}, {134, 55, 15},
                                            {399, 70, 15},  {136, 85, 15},  {135, 100, 30}};
constexpr SInt32 kNamenbreite = 22;  // the name column, in "O" widths
constexpr SInt32 kStringspalte2 = 5;

Str255 Programmstring(SInt16 n) {
    Str255 s;
    Stringholen(n, s);
    return s;
}

// A text of the list is Mac Roman, or UTF-8 where it names a file whose name
// Mac Roman cannot hold (the form the entries hand such names in); true and
// the UTF-8 text for the second kind.
bool AlsUtf8(const Str255& text, std::string& utf8) {
    utf8 = PrvPStringTextToUTF8(text.view());
    return utf8 != pv::text::MacRomanToUtf8(text.view());
}

SInt32 Breite(const Str255& text) {
    std::string utf8;
    return AlsUtf8(text, utf8) ? pv::qd::Utf8TextWidth(utf8) : StringWidth(text);
}

void Zeichnen(SInt32 x, SInt32 y, const Str255& text) {
    MoveTo(SInt16(x), SInt16(y));
    std::string utf8;
    if (AlsUtf8(text, utf8))
        pv::qd::DrawUtf8Text(utf8);
    else
        DrawString(text);
}

SInt32 Randpunkte(double a, double b) { return SInt32(std::lround((Incmholen(a) + Incmholen(b)) * kPunkteprocm)); }

}  // namespace

SInt32 Listenrandpunkte(double rand) { return SInt32(std::lround(Incmholen(rand) * kPunkteprocm)); }

void Textrecsetzen(Textrec& stil) {
    Textparametersetzen(stil.font, stil.size, stil.style);
    FontInfo fi{};
    GetFontInfo(&fi);
    stil.lineHeight = SInt16(fi.ascent + fi.descent + fi.leading);
    stil.ascent = fi.ascent;
    stil.widthO = CharWidth('O');
}

void Textparametersetzen(SInt16 font, SInt16 size, SInt16 style) {
    TextFont(font);
    TextSize(size);
    TextFace(Style(style));
}

void Listeninhaltzeichnen(SInt32 x, SInt32 y, SInt32 seite) {
    if (!G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    const Listefensterrec& l = G_listerec;
    const bool dateiliste = l.Listenart == 0;
    Textrec& titelstil = p.Listtextformatting[0];
    Textrec& eintragstil = p.Listtextformatting[1];
    Textrec& fussstil = p.Listtextformatting[2];
    const SInt32 innenbreite = l.Papierbreite - Randpunkte(p.Listmarginleft, p.Listmarginright);

    // The title line.
    Textrecsetzen(titelstil);
    Str255 titel;
    if (dateiliste) {
        titel = Programmstring(kDateienvon);
        titel.append(' ');
    }
    titel.append(l.Listentitel);
    Zeichnen(x, y + titelstil.ascent, titel);

    // The column headings; those of the value columns condensed when wider
    // than their column, their drawn widths kept for the entries.
    Textrecsetzen(eintragstil);
    const SInt32 u = eintragstil.widthO;
    const SInt32 yh = y + titelstil.lineHeight + eintragstil.ascent;
    SInt32 gezeichnet[kSpalten] = {};
    if (dateiliste) {
        for (int i = 0; i < kSpalten; ++i) {
            const Spalte& s = kDateispalten[i];
            const Str255 text = Programmstring(s.ueberschrift);
            if (s.passbreite > 0 && StringWidth(text) > s.passbreite * u) TextFace(condense);
            gezeichnet[i] = StringWidth(text);
            Zeichnen(x + s.links * u, yh, text);
            if (s.passbreite > 0) TextFace(normal);
        }
    } else {
        Zeichnen(x, yh, Programmstring(kStringnummer));
        Zeichnen(x + kStringspalte2 * u, yh, Programmstring(kStringtext));
    }

    // The separator under the headings.
    const SInt32 trenner = yh + (eintragstil.lineHeight - eintragstil.ascent) + 2;
    MoveTo(SInt16(x), SInt16(trenner));
    LineTo(SInt16(x + innenbreite), SInt16(trenner));

    // The entries of the page.
    auto& w = pv::services::Windows();
    if (l.Zeilenproseite > 0 && seite >= 1 && w.Listealsstrauslesen) {
        const SInt32 anzahl = w.Dateilisteanzahl ? w.Dateilisteanzahl() : 0;
        SInt32 grundlinie = yh + 4 + eintragstil.lineHeight;
        const SInt32 erster = (seite - 1) * l.Zeilenproseite + 1;
        for (SInt32 n = erster; n < erster + l.Zeilenproseite && n <= anzahl; ++n) {
            Str255 texte[kSpalten];
            if (!w.Listealsstrauslesen(texte, n)) break;
            if (dateiliste) {
                Str255 name = texte[0];
                const SInt32 namenbreite = kNamenbreite * u;
                std::string utf8;
                if (AlsUtf8(name, utf8)) {
                    // A name in any script: its own characters, cut in the
                    // middle by characters.
                    if (pv::qd::Utf8TextWidth(utf8) > namenbreite) {
                        TextFace(condense);
                        utf8 = pv::textout::TruncatedUtf8(utf8, namenbreite, truncMiddle);
                    }
                    MoveTo(SInt16(x), SInt16(grundlinie));
                    pv::qd::DrawUtf8Text(utf8);
                } else {
                    if (StringWidth(name) > namenbreite) {
                        TextFace(condense);
                        if (StringWidth(name) > namenbreite) TruncString(SInt16(namenbreite), name, truncMiddle);
                    }
                    Zeichnen(x, grundlinie, name);
                }
                TextFace(normal);
                Zeichnen(x + kDateispalten[1].links * u, grundlinie, texte[1]);
                for (int i = 2; i < kSpalten; ++i) {
                    const SInt32 ende = x + kDateispalten[i].links * u + gezeichnet[i];
                    Zeichnen(ende - Breite(texte[i]), grundlinie, texte[i]);
                }
            } else {
                Zeichnen(x, grundlinie, texte[0]);
                Zeichnen(x + kStringspalte2 * u, grundlinie, texte[1]);
            }
            grundlinie += eintragstil.lineHeight;
        }
    }

    // The footer: "page n of m", centred between the margins at the bottom.
    Textrecsetzen(fussstil);
    const std::string fuss = Programmstring(kSeite).str() + " " + std::to_string(seite) + " " +
                             Programmstring(kVon).str() + " " + std::to_string(l.Seitenanzahl);
    const Str255 fusstext(fuss);
    const SInt32 fusslinie = y + l.Papierhoehe - Randpunkte(p.Listmargintop, p.Listmarginbottom) -
                             (fussstil.lineHeight - fussstil.ascent);
    Zeichnen(x + (innenbreite - StringWidth(fusstext)) / 2, fusslinie, fusstext);
    Textparametersetzen(0, 12, normal);
}
