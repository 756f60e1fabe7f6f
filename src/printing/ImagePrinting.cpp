// Printing the image of an image window: its selection, its frames, its
// pages or the image itself, each page drawn by the page renderer. What is
// printed is a copy: the selection is lifted into the copy only, smart trim
// trims the copy, the pages of a multi-page file that the window does not
// show are read into records of their own, and the image, its page, its
// selection and its caption stay as they are.

#include "printing/ImagePrinting.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "bridges/PrvFiles.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/Parameterrec.h"
#include "fileio/ReplaceContent.h"
#include "printing/PageRenderer.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintSession.h"
#include "records/Bildrec.h"
#include "records/PrintObjects.h"
#include "tools/TextTool.h"
#include "windows/CloseImage.h"
#include "windows/FilmFrameCommands.h"
#include "windows/TextLayers.h"

namespace {

Parameterrec& Bildeinst() { return *G_origingParameterPtr; }

// A copy of the image record that owns a pixel buffer of its own (the part
// `teil` of `quelle`, white where a mask region leaves it out).
struct Druckkopie {
    std::unique_ptr<Bildrec> bild;
    GWorldPtr welt = nullptr;
    ~Druckkopie() {
        if (welt) DisposeGWorld(welt);
    }
};

bool Kopieanlegen(Bildrec* original, GWorldPtr quelle, const Rect& teil, RgnHandle maske, Druckkopie& kopie) {
    const SInt32 b = teil.right - teil.left, h = teil.bottom - teil.top;
    if (b <= 0 || h <= 0 || !quelle) return false;
    const int tiefe = (*GetGWorldPixMap(quelle))->pixelSize;
    const Rect r{0, 0, short(h), short(b)};
    if (NewGWorld(&kopie.welt, short(tiefe), &r, (*GetGWorldPixMap(quelle))->pmTable, nullptr, 0) != noErr ||
        !kopie.welt) {
        kopie.welt = nullptr;
        return false;
    }
    LockPixels(GetGWorldPixMap(kopie.welt));
    LockPixels(GetGWorldPixMap(quelle));
    CGrafPtr alt = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&alt, &altgeraet);
    SetGWorld(kopie.welt, nullptr);
    const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&schwarz);
    RGBBackColor(&weiss);
    EraseRect(&r);
    RgnHandle verschoben = nullptr;
    if (maske) {
        verschoben = NewRgn();
        CopyRgn(maske, verschoben);
        OffsetRgn(verschoben, short(-teil.left), short(-teil.top));
    }
    CopyBits(GetPortBitMapForCopyBits(quelle), GetPortBitMapForCopyBits(kopie.welt), &teil, &r, srcCopy, verschoben);
    if (verschoben) DisposeRgn(verschoben);
    SetGWorld(alt, altgeraet);
    kopie.bild = std::make_unique<Bildrec>(*original);
    kopie.bild->Bildgworld = kopie.welt;
    kopie.bild->Bildbreite = b;
    kopie.bild->Bildhoehe = h;
    kopie.bild->Markierungsgworld = nullptr;
    kopie.bild->Markierungsmaske = nullptr;
    kopie.bild->Markierungsregion = nullptr;
    kopie.bild->Layeranzahl = 0;
    kopie.bild->Layerliste = nullptr;
    return true;
}

// The content rectangle of the image: pixels that differ from the top-left
// corner's colour by more than the crop tolerance, widened by the crop
// margins (pixels), inside the image.
Rect Inhaltsrechteck(Bildrec* bild) {
    Rect alles{0, 0, short(bild->Bildhoehe), short(bild->Bildbreite)};
    GWorldPtr welt = bild->Bildgworld;
    if (!welt) return alles;
    PixMapHandle pm = GetGWorldPixMap(welt);
    if ((*pm)->pixelSize != 32) return alles;
    LockPixels(pm);
    const UInt8* basis = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
    const SInt32 zeile = (*pm)->rowBytes & 0x3FFF;
    const int toleranz = std::clamp<SInt32>(Bildeinst().Editcroptolerance, 0, 255);
    const UInt8* ecke = basis;
    SInt32 links = bild->Bildbreite, rechts = -1, oben = bild->Bildhoehe, unten = -1;
    for (SInt32 y = 0; y < bild->Bildhoehe; ++y) {
        const UInt8* p = basis + std::size_t(y) * zeile;
        for (SInt32 x = 0; x < bild->Bildbreite; ++x, p += 4) {
            if (std::abs(p[1] - ecke[1]) > toleranz || std::abs(p[2] - ecke[2]) > toleranz ||
                std::abs(p[3] - ecke[3]) > toleranz) {
                links = std::min(links, x);
                rechts = std::max(rechts, x);
                oben = std::min(oben, y);
                unten = std::max(unten, y);
            }
        }
    }
    UnlockPixels(pm);
    if (rechts < 0) return alles;
    Rect r{short(oben - Bildeinst().Editcroptop), short(links - Bildeinst().Editcropleft),
           short(unten + 1 + Bildeinst().Editcropbottom), short(rechts + 1 + Bildeinst().Editcropright)};
    SectRect(&r, &alles, &r);
    return EmptyRect(&r) ? alles : r;
}

// Prints one page of `bild` (a copy when trimmed); false when the job is to
// stop.
bool Seitedrucken(Bildrec* bild, bool interaktiv, bool trimmen, const Str255& font, SInt16 groesse, SInt16& status) {
    Druckkopie getrimmt;
    Bildrec* druck = bild;
    if (trimmen) {
        const Rect r = Inhaltsrechteck(bild);
        if (Kopieanlegen(bild, bild->Bildgworld, r, nullptr, getrimmt)) druck = getrimmt.bild.get();
    }
    status = PrintBeginPage(G_printsession, G_pageformat);
    if (status != 0) return false;
    SInt32 seiten = 1;
    Bildseite_ausgeben(font, groesse, interaktiv, nullptr, seiten, druck);
    PrintEndPage(G_printsession);
    status = PrintGetError(G_printsession);
    return status == 0;
}

}  // namespace

void Bild_drucken(Bildrec* bild, bool dialog, const Str255& fontName, SInt16 fontSize, SInt32 copies) {
    if (!bild || !bild->Bildgworld) return;
    if (const SInt16 offen = PrintOpenSession(&G_printsession, &G_pageformat, &G_printsettings); offen != 0) {
        Druckfehlerauswerten(offen);
        return;
    }
    Parameterrec& p = Bildeinst();
    Texteinbrennen(bild);

    // What prints: the lifted selection, the selection lifted into a copy,
    // or the image.
    Druckkopie auswahl;
    bool mitauswahl = false;
    if (bild->Markierungsgworld) {
        PixMapHandle pm = GetGWorldPixMap(bild->Markierungsgworld);
        mitauswahl = Kopieanlegen(bild, bild->Markierungsgworld, (*pm)->bounds, nullptr, auswahl);
    } else if (bild->Markierungsregion && !EmptyRgn(bild->Markierungsregion)) {
        Rect grenzen{};
        GetRegionBounds(bild->Markierungsregion, &grenzen);
        const Rect alles{0, 0, short(bild->Bildhoehe), short(bild->Bildbreite)};
        SectRect(&grenzen, &alles, &grenzen);
        mitauswahl = Kopieanlegen(bild, bild->Bildgworld, grenzen, bild->Markierungsregion, auswahl);
    }
    // Text layers are drawn into a copy of the pixels.
    Druckkopie flach;
    if (!mitauswahl && bild->Layeranzahl > 1) {
        const Rect alles{0, 0, short(bild->Bildhoehe), short(bild->Bildbreite)};
        if (Kopieanlegen(bild, bild->Bildgworld, alles, nullptr, flach)) {
            flach.bild->Layeranzahl = bild->Layeranzahl;
            flach.bild->Layerliste = bild->Layerliste;
            Pvcreateflattenbackground(flach.bild.get());
            flach.bild->Layeranzahl = 0;
            flach.bild->Layerliste = nullptr;
        }
    }
    Bildrec* druckbild = mitauswahl ? auswahl.bild.get() : flach.bild ? flach.bild.get() : bild;

    Prvhidefloatingwindows();
    Mausformsetzen(kMausformPfeil);
    Standardaufloesungsetzen(false);
    PrintSetCopies(G_printsettings, UInt32(copies < 2 ? 1 : copies));
    const bool animation = bild->Filmtyp != '    ' && bild->Filmframeanzahl > 0;
    const SInt32 seitenzahl = std::max<SInt32>(1, bild->Seitenanzahl);
    PrintSetPageRange(G_printsettings, 1, UInt32(animation ? bild->Filmframeanzahl : seitenzahl));
    PrintValidate(G_printsession, G_pageformat, G_printsettings);

    // The job's name (the file name the print dialog proposes for a PDF file).
    Str255 jobname(bild->Dateispec.name);
    if (bild->Dateivorhanden) {
        HFSUniStr255 lang{};
        SInt32 da = 0;
        Str255 puffer;
        if (PrvGetLongName(bild->Dateispec, lang, da, puffer) == noErr && !puffer.empty()) jobname = puffer;
    }
    PrintSetJobName(G_printsettings, jobname);

    SInt16 status = 0;
    bool abgebrochen = false;
    UInt32 erste = 1, letzte = 1;
    SInt16 alteausrichtung = 0;
    bool gedreht = false;
    if (dialog) {
        status = Meinjobdialog(druckbild, G_pageformat, G_printsettings, 1200, !mitauswahl);
        abgebrochen = status != 0;
    }
    if (!abgebrochen) {
        Str255 font = fontName;
        if (font.empty()) GetFontName(short(p.Printpicturefontnumber), font);
        const SInt16 groesse = fontSize ? fontSize : SInt16(p.Printpicturefontsize);

        // Smart rotation, judged on what is printed.
        if (p.Printsmartimagerotation) {
            Rect papier{};
            PrintGetPaperRect(G_printsession, G_pageformat, &papier);
            const SInt32 pb = papier.right - papier.left, ph = papier.bottom - papier.top;
            const SInt32 bb = druckbild->Bildbreite, bh = druckbild->Bildhoehe;
            if ((pb > ph && bb < bh) || (pb < ph && bb > bh)) {
                if (PrintGetOrientation(G_pageformat, &alteausrichtung) == 0) {
                    PrintSetOrientation(G_pageformat, alteausrichtung == kPrintPortrait ? kPrintLandscape : kPrintPortrait,
                                        true);
                    gedreht = true;
                    PrintValidate(G_printsession, G_pageformat, G_printsettings);
                }
            }
        }
        PrintGetPageRange(G_printsettings, &erste, &letzte);
        PrintSetPageRange(G_printsettings, 1, 9999);
        Mausformsetzen(kMausformUhr);

        status = PrintSetJobName(G_printsettings, jobname);
        if (status == 0) status = PrintBeginDocument(G_printsession, G_pageformat, G_printsettings);
        if (status == 0) {
            if (mitauswahl) {
                Seitedrucken(druckbild, false, false, font, groesse, status);
            } else if (animation && erste < letzte) {
                const SInt16 gezeigt = bild->Filmaktuellesframe;
                for (UInt32 i = erste; i <= letzte && SInt32(i) <= bild->Filmframeanzahl; ++i) {
                    Bildnranspringen(bild, SInt32(i) - 1, false, 0, 0);
                    if (!Seitedrucken(bild, false, false, font, groesse, status)) break;
                }
                Bildnranspringen(bild, gezeigt, true, kMausformUhr, 0);
            } else if (bild->Seitenanzahl > 1 &&
                       !(erste == letzte && SInt32(erste) == bild->Seitenindex + 1)) {
                // The page the window shows prints as it is held, with its
                // unsaved changes and layers; every other page is read from
                // the file into a record of its own, so the window, its
                // page and its edits stay as they are.
                const bool trimmen = p.Printsmarttrim != 0;
                for (UInt32 i = erste; i <= letzte && SInt32(i) <= bild->Seitenanzahl; ++i) {
                    if (SInt32(i) == bild->Seitenindex + 1) {
                        if (!Seitedrucken(druckbild, false, trimmen, font, groesse, status)) break;
                        continue;
                    }
                    Bildrec* seite = Seiteeinlesen(bild, SInt32(i) - 1);
                    if (!seite) break;
                    const bool weiter = Seitedrucken(seite, false, trimmen, font, groesse, status);
                    Fensterinhaltloeschen(seite);
                    if (!weiter) break;
                }
            } else {
                const SInt16 gezeigt = bild->Filmaktuellesframe;
                if (animation) Bildnranspringen(bild, SInt32(erste) - 1, false, 0, 0);
                Seitedrucken(druckbild, dialog, !animation && p.Printsmarttrim != 0, font, groesse, status);
                if (animation && gezeigt != SInt16(erste) - 1) Bildnranspringen(bild, gezeigt, true, kMausformUhr, 0);
            }
            const SInt16 ende = PrintEndDocument(G_printsession);
            if (status == 0) status = PrintGetError(G_printsession);
            if (status == 0) status = ende;
        }
        Mausformsetzen(kMausformPfeil);
        Druckfehlerauswerten(status);
        PrintSetPageRange(G_printsettings, erste, letzte);
    }
    Prvshowfloatingwindows();
    Druckerschliessen();
    if (gedreht) PrintSetOrientation(G_pageformat, alteausrichtung, false);
}
