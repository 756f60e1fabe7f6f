// The pages of the file list as the window shows them and a printer prints
// them.
#include "foundation/FileListDrawing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/Messages.h"
#include "foundation/RealNumbers.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "windows/FileListWindow.h"
#include "records/WindowRecords.h"

namespace {

constexpr SInt16 kDateienvon = 241;  // "Files of"
constexpr SInt16 kSeite = 154;
constexpr SInt16 kVon = 155;
constexpr double kPunkteprocm = 28.34645;

// Where each of the seven columns starts, in thousandths of the width
// between the margins; string lists use the first two only.
constexpr SInt32 kDateispalten[7] = {0, 210, 300, 460, 600, 770, 900};
constexpr SInt32 kStringspalten[7] = {0, 80, 1000, 1000, 1000, 1000, 1000};

const char* const kUeberschriften[7] = {"name", "format", "width*height", "mode", "resolution", "memorysize",
                                        "filesize"};

void Zeile(SInt32 x, SInt32 grundlinie, SInt32 breite, const SInt32 (&spalten)[7], const Str255 (&texte)[7]) {
    for (int i = 0; i < 7; ++i) {
        if (texte[i].empty()) continue;
        const SInt32 links = x + breite * spalten[i] / 1000;
        const SInt32 rechts = i < 6 ? x + breite * spalten[i + 1] / 1000 - 4 : x + breite;
        if (rechts <= links) continue;
        // A text longer than its column is cut at the column's end.
        Str255 t = texte[i];
        while (!t.empty() && StringWidth(t) > rechts - links) t = Str255(t.view().substr(0, t.view().size() - 1));
        MoveTo(SInt16(links), SInt16(grundlinie));
        DrawString(t);
    }
}

}  // namespace

SInt32 Listenrandpunkte(double rand) { return SInt32(std::lround(Incmholen(rand) * kPunkteprocm)); }

void Textrecsetzen(Textrec& stil) {
    TextFont(stil.font);
    TextSize(stil.size);
    TextFace(Style(stil.style));
    FontInfo fi{};
    GetFontInfo(&fi);
    stil.lineHeight = SInt16(fi.ascent + fi.descent + fi.leading);
    stil.ascent = fi.ascent;
    stil.widthO = CharWidth('O');
}

void Listeninhaltzeichnen(SInt32 x, SInt32 y, SInt32 seite) {
    if (!G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    const Listefensterrec& l = G_listerec;
    const bool dateiliste = l.Listenart == 0;
    const SInt32 breite = l.Papierbreite - Listenrandpunkte(p.Listmarginleft) - Listenrandpunkte(p.Listmarginright);
    const SInt32 hoehe = l.Papierhoehe - Listenrandpunkte(p.Listmargintop) - Listenrandpunkte(p.Listmarginbottom);

    // The title line.
    Textrecsetzen(p.Listtextformatting[0]);
    std::string titel;
    if (dateiliste) {
        Str255 s;
        Stringholen(kDateienvon, s);
        titel = std::string(s.view()) + " ";
    }
    titel += l.Listentitel.view();
    MoveTo(SInt16(x), SInt16(y + p.Listtextformatting[0].ascent));
    DrawString(Str255(titel));
    SInt32 oben = y + p.Listtextformatting[0].lineHeight;

    // The headings and the entries of the page.
    Textrec& eintragstil = p.Listtextformatting[1];
    Textrecsetzen(eintragstil);
    const SInt32 (&spalten)[7] = dateiliste ? kDateispalten : kStringspalten;
    if (dateiliste) {
        Str255 kopf[7];
        for (int i = 0; i < 7; ++i) kopf[i] = Str255(kUeberschriften[i]);
        Zeile(x, oben + eintragstil.ascent, breite, spalten, kopf);
    }
    oben += eintragstil.lineHeight;
    MoveTo(SInt16(x), SInt16(oben));
    LineTo(SInt16(x + breite), SInt16(oben));
    oben += 2;
    if (l.Zeilenproseite > 0 && seite >= 1) {
        const SInt32 erster = (seite - 1) * l.Zeilenproseite + 1;
        const SInt32 letzter = std::min<SInt32>(seite * l.Zeilenproseite, Dateilisteanzahl());
        for (SInt32 n = erster; n <= letzter; ++n) {
            Str255 texte[7];
            if (!Listealsstrauslesen(texte, n)) break;
            Zeile(x, oben + eintragstil.ascent, breite, spalten, texte);
            oben += eintragstil.lineHeight;
        }
    }

    // The footer at the bottom margin: the page and the page count.
    Textrec& fussstil = p.Listtextformatting[2];
    Textrecsetzen(fussstil);
    Str255 s1, s2;
    Stringholen(kSeite, s1);
    Stringholen(kVon, s2);
    const std::string fuss = std::string(s1.view()) + " " + std::to_string(seite) + " " + std::string(s2.view()) +
                             " " + std::to_string(l.Seitenanzahl);
    const Str255 fusstext(fuss);
    MoveTo(SInt16(x + breite - StringWidth(fusstext)), SInt16(y + hoehe - (fussstil.lineHeight - fussstil.ascent)));
    DrawString(fusstext);
    TextFont(0);
    TextSize(12);
    TextFace(0);
}
