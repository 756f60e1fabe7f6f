// Printing the file-list window's pages and a browser window's thumbnails
// as pages of a grid. Both work in points (72 dots per inch).
#include <algorithm>
#include <cmath>
#include <string>

#include "browser/BrowserRedraw.h"
#include "foundation/Alerts.h"
#include "foundation/FileListDrawing.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "foundation/Utilities.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "printing/LayoutPrinting.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintSession.h"
#include "records/BrowserRecords.h"
#include "records/PrintObjects.h"
#include "records/WindowRecords.h"

namespace {

constexpr SInt16 kListentext = 44;     // the file list's status text and job name
constexpr SInt16 kBrowsertext = 634;   // the browser's status text
constexpr SInt16 kDrucktexte = 31760;  // 1, 2: the cells do not fit the paper
// Points per centimetre, about 28.35.
constexpr double kPunkteprocm = 72 / 2.54;

// Turns a margin from the settings into whole points by way of centimetres: 2 cm give 56.69,
// rounded to 57.
SInt32 Randpunkte(double rand) { return SInt32(std::lround(Incmholen(rand) * kPunkteprocm)); }

// Measures a plain font and leaves it set in the current port. The page loop of Browserdrucken
// calls it for that effect alone, so the restoring of text settings is up to the caller.
FontInfo Schriftmasse(SInt16 font, SInt16 groesse) {
    TextFont(font);
    TextSize(groesse);
    TextFace(0);
    FontInfo fi{};
    GetFontInfo(&fi);
    return fi;
}

// Draws the text centred over left to left + width with its baseline at y.
void Zentriert(const Str255& text, SInt32 links, SInt32 breite, SInt32 y) {
    // Text of 50 dots centred over 200 from 100 starts at 175. Text wider than the space begins
    // left of it and sticks out on both sides.
    MoveTo(SInt16(links + (breite - StringWidth(text)) / 2), SInt16(y));
    DrawString(text);
}

}  // namespace

namespace pv::print {

// Fits as many whole cells as possible and spreads the rest over one gap more than there are
// cells, the edges included. A width of 500 with cells of 120 gives 4 columns, 20 dots left and 5
// gaps of 4. What the division leaves over stays at the right and the bottom.
Raster Browserraster(SInt32 breite, SInt32 hoehe, SInt32 zellbreite, SInt32 zellhoehe) {
    Raster r;
    // Also keeps the divisions below from a cell size of 0.
    if (breite <= 0 || hoehe <= 0 || zellbreite <= 0 || zellhoehe <= 0) return r;
    r.spalten = breite / zellbreite;
    r.reihen = hoehe / zellhoehe;
    // If one direction has no room, both counts become 0, so that callers need to test only one of
    // them.
    if (r.spalten == 0 || r.reihen == 0) return Raster{};
    r.lueckeh = (breite - r.spalten * zellbreite) / (r.spalten + 1);
    r.lueckev = (hoehe - r.reihen * zellhoehe) / (r.reihen + 1);
    return r;
}

}  // namespace pv::print

void Dateilistedrucken() {
    // An empty list has no page to print: no dialog, no empty document.
    if (!G_listerec.Listefenster || !G_origingParameterPtr || G_listerec.Seitenanzahl <= 0) return;
    const Parameterrec& p = *G_origingParameterPtr;
    if (!Druckeroeffnen()) return;
    // With 72 dots per inch a point is a dot, which the drawing below relies on. The session is
    // already open, hence false.
    Standardaufloesungsetzen(false);
    Str255 jobname;
    Stringholen(kListentext, jobname);
    PrintSetJobName(G_printsettings, jobname);
    if (PrintJobDialog(G_printsession, G_pageformat, G_printsettings) != 0) {
        Druckerschliessen();
        return;
    }
    Mausformsetzen(kMausformUhr);
    DialogRef statusfenster = Druckstatuszeigen(kListentext);
    SInt16 status = PrintSetJobName(G_printsettings, jobname);
    if (status == 0) status = PrintBeginDocument(G_printsession, G_pageformat, G_printsettings);
    if (status == 0) {
        const Listefensterrec& l = G_listerec;
        // The margins count from the paper's edge. Taking off Seitenlinks and Seitenoben turns
        // them into page coordinates, as the middle mark below does: a margin of 57 with an offset
        // of 18 gives 39.
        const SInt32 x = Randpunkte(p.Listmarginleft) - l.Seitenlinks;
        const SInt32 y = Randpunkte(p.Listmargintop) - l.Seitenoben;
        for (SInt32 seite = 1; seite <= l.Seitenanzahl && status == 0; ++seite) {
            if (PrintBeginPage(G_printsession, G_pageformat) != 0) continue;
            Listeninhaltzeichnen(x, y, seite);
            if (p.Listmarkmiddle) {
                ForeColor(blackColor);
                if (l.Papierhoehe > l.Papierbreite) {
                    MoveTo(0, SInt16(l.Papierhoehe / 2 - l.Seitenoben));
                    // Line moves relative to the pen, so the mark is 14 points long from wherever
                    // MoveTo put it.
                    Line(14, 0);
                } else {
                    MoveTo(SInt16(l.Papierbreite / 2 - l.Seitenlinks), 0);
                    Line(0, 14);
                }
            }
            status = PrintEndPage(G_printsession);
        }
        PrintEndDocument(G_printsession);
        if (status == 0) status = PrintGetError(G_printsession);
    }
    Druckstatusschliessen(statusfenster);
    Mausformsetzen(kMausformPfeil);
    Druckfehlerauswerten(status);
    Druckerschliessen();
}

// Calculates the grid, asks the user, calculates the grid again and then deals the entries out
// over the pages, row by row. The job is named after the window's title.
void Browserdrucken(Browserrec* browser) {
    if (!browser || !browser->Browserfenster || !G_origingParameterPtr) return;
    // Nothing to print: no dialog, no empty document.
    if (!browser->Dateieintraege || browser->Eintraganzahl <= 0) return;
    const Parameterrec& p = *G_origingParameterPtr;
    Prvhidefloatingwindows();
    if (!Druckeroeffnen()) {
        Prvshowfloatingwindows();
        return;
    }
    PrintSetCopies(G_printsettings, 1);
    Standardaufloesungsetzen(false);
    Str255 titel;
    GetWTitle(browser->Browserfenster, titel);
    PrintSetJobName(G_printsettings, titel);

    // The grid on the sheet: the margins, the title band above and the
    // page-number band below.
    const SInt16 schrift = SInt16(p.Browserthumbfont);
    CGrafPtr altport = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&altport, &altgeraet);
    // Measured in the current port, whose text settings come back after.
    const short altfont = altport ? GetPortTextFont(altport) : 0, altgroesse = altport ? GetPortTextSize(altport) : 0;
    const Style altstil = altport ? GetPortTextFace(altport) : Style(0);
    // The title is set in 13 points and the page number in 9; their heights decide the bands that
    // gitter keeps free.
    const FontInfo f9 = Schriftmasse(schrift, 9), f13 = Schriftmasse(schrift, 13);
    if (altport) {
        TextFont(altfont);
        TextSize(altgroesse);
        TextFace(altstil);
    }
    Rect raster{};
    pv::print::Raster g;
    // Works out raster and g from the paper alone, so it can be called repeatedly. When it answers
    // false it has already closed the printer, shown the floating windows and told the user, and
    // the caller only has to return.
    auto gitter = [&] {
        PrintGetPaperRect(G_printsession, G_pageformat, &raster);
        raster.left = SInt16(raster.left + Randpunkte(p.Catalogmarginleft));
        raster.right = SInt16(raster.right - Randpunkte(p.Catalogmarginright));
        // With a margin of 28, an ascent of 12 and a descent of 3, the grid begins 43 points below
        // the paper's top.
        raster.top = SInt16(raster.top + Randpunkte(p.Catalogmargintop) + f13.ascent + f13.descent);
        raster.bottom = SInt16(raster.bottom - Randpunkte(p.Catalogmarginbottom) - f9.descent - f9.ascent);
        g = pv::print::Browserraster(raster.right - raster.left, raster.bottom - raster.top, browser->Zellenbreite,
                                     browser->Zellenhoehe);
        if (g.spalten > 0) return true;
        // A cell that does not fit would never leave the page loop.
        Druckerschliessen();
        Prvshowfloatingwindows();
        Str255 meldung, erklaerung;
        PVGetIndString(meldung, kDrucktexte, 1);
        PVGetIndString(erklaerung, kDrucktexte, 2);
        Mystandardalert(meldung, erklaerung, Str255("OK"), Str255(), Str255(), 1);
        return false;
    };
    // Before the print dialog (which may name a file to write) and again
    // after it (which may choose another printer and paper).
    if (!gitter()) return;
    if (PrintJobDialog(G_printsession, G_pageformat, G_printsettings) != 0) {
        Druckerschliessen();
        Prvshowfloatingwindows();
        return;
    }
    UInt32 erste = 1, letzte = 1;
    // The chosen range is kept here and the settings are opened to 1 to 999, because the loop
    // below leaves out the unwanted pages itself and the range should not be applied to the
    // remaining ones a second time.
    PrintGetPageRange(G_printsettings, &erste, &letzte);
    PrintSetPageRange(G_printsettings, 1, 999);
    if (!gitter()) return;
    // Has to follow the second call of gitter, which may have changed raster for another paper.
    const SInt32 breite = raster.right - raster.left;

    Mausformsetzen(kMausformUhr);
    DialogRef statusfenster = Druckstatuszeigen(kBrowsertext);
    SInt16 status = PrintSetJobName(G_printsettings, titel);
    if (status == 0) status = PrintBeginDocument(G_printsession, G_pageformat, G_printsettings);
    if (status == 0) {
        // At least 1, since gitter has refused an empty grid; so each turn of the page loop moves
        // on in the list.
        const SInt32 jeseite = g.spalten * g.reihen;
        Browserdateirec* e = browser->Dateieintraege;
        for (UInt32 seite = 1; e && status == 0; ++seite) {
            if (seite < erste || seite > letzte) {
                // A page outside the range still uses up its entries, so the others keep their
                // contents: with 20 cells a page, a range from 2 begins with entry 21.
                for (SInt32 k = 0; k < jeseite && e; ++k) e = e->Naechster;
                continue;
            }
            status = PrintBeginPage(G_printsession, G_pageformat);
            if (status != 0) break;
            CGrafPtr port = PrintGetPort(G_printsession);
            SetGWorld(port, nullptr);
            ForeColor(blackColor);
            BackColor(whiteColor);
            Schriftmasse(schrift, 13);
            // The baseline lies one descent above the grid, so that letters reaching down do not
            // touch the cells.
            Zentriert(titel, raster.left, breite, raster.top - f13.descent);
            for (SInt32 r = 0; r < g.reihen && e; ++r) {
                for (SInt32 c = 0; c < g.spalten && e; ++c) {
                    // One gap stands before each column. With left 28, gaps of 4 and cells of 120,
                    // the second column begins at 28 + 8 + 120 = 156.
                    const SInt32 x = raster.left + (c + 1) * g.lueckeh + c * browser->Zellenbreite;
                    const SInt32 y = raster.top + (r + 1) * g.lueckev + r * browser->Zellenhoehe;
                    const Rect zelle{SInt16(y), SInt16(x), SInt16(y + browser->Zellenhoehe),
                                     SInt16(x + browser->Zellenbreite)};
                    Browsereininrectausgeben(browser, e, zelle, false);
                    // Makes the page's port current again whatever port the cell's drawing has
                    // left, for the next cell and the page number.
                    SetGWorld(port, nullptr);
                    e = e->Naechster;
                }
            }
            // The page number in the band below the grid.
            Schriftmasse(schrift, 9);
            ForeColor(blackColor);
            // seite also counts the pages left out, so a sheet has the same number as in a full
            // print.
            Zentriert(Str255(std::to_string(seite)), raster.left, breite, raster.bottom + f9.ascent);
            status = PrintEndPage(G_printsession);
        }
        PrintEndDocument(G_printsession);
        if (status == 0) status = PrintGetError(G_printsession);
    }
    // Back to the port found on entry, before the printer is closed and the page's port is out of
    // use.
    SetGWorld(altport, altgeraet);
    Druckstatusschliessen(statusfenster);
    Mausformsetzen(kMausformPfeil);
    Druckfehlerauswerten(status);
    Druckerschliessen();
    Prvshowfloatingwindows();
}
