// Printing a layout document: its placed images at their places on the
// sheet, their names and the centre mark.
#include "printing/LayoutPrinting.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvIccConversions.h"
#include "fileio/SaveSeries.h"
#include "foundation/FileListDrawing.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintSession.h"
#include "records/Bildrec.h"
#include "records/PrintObjects.h"
#include "records/WindowRecords.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kLayouttext = 260;  // the status window's text and the job's name

// Rounds to the nearest whole dot and holds the result within the 16-bit range of QuickDraw
// coordinates, so that a far point sticks to the edge (40000 becomes 32767) where a bare cast
// would wrap to a negative number.
SInt16 Rund(double v) { return SInt16(std::clamp<long>(std::lround(v), -32768, 32767)); }

// A copy of the pixels matched from the display into the printer profile
// (nil when none is chosen or the matching fails).
GWorldPtr Druckerkopie(Bildrec* bild) {
    const Parameterrec& p = *G_origingParameterPtr;
    // An index of 1 or lower counts as no printer profile, and the caller then draws the image's
    // own pixels.
    if (p.Printprofilindex <= 1 || !bild->Bildgworld) return nullptr;
    PixMapHandle pm = GetGWorldPixMap(bild->Bildgworld);
    if (!pm || (*pm)->pixelSize < 16) return nullptr;
    GWorldPtr kopie = nullptr;
    Rect r = (*pm)->bounds;
    // The copy keeps the bounds of the source but is 32 bits deep. The caller owns it and has to
    // dispose of it.
    if (NewGWorld(&kopie, 32, &r, nullptr, nullptr, 0) != noErr || !kopie) return nullptr;
    LockPixels(GetGWorldPixMap(kopie));
    if (PrvMatchDisplayToProfile(bild->Bildgworld, kopie, p.Printerprofile) != 0) {
        DisposeGWorld(kopie);
        return nullptr;
    }
    return kopie;
}

}  // namespace

// Walks the chain of placed images and draws each into the port that is current on entry.
// Resolutions of 0 or less draw nothing.
void Layout_ausgeben(Layoutrec* layout, bool drucken, SInt32 aufloesungh, SInt32 aufloesungv, SInt32 x, SInt32 y) {
    if (!layout || !G_origingParameterPtr || aufloesungh <= 0 || aufloesungv <= 0) return;
    const Parameterrec& p = *G_origingParameterPtr;
    CGrafPtr port = nullptr;
    GDHandle geraet = nullptr;
    GetGWorld(&port, &geraet);
    // Calculated in floating point and rounded once at the end: with x = 0 and 300 dots per inch,
    // a position of 36 points lands on 150.
    auto punkth = [&](SInt32 wert) { return Rund(x + double(aufloesungh) * wert / 72); };
    auto punktv = [&](SInt32 wert) { return Rund(y + double(aufloesungv) * wert / 72); };
    // The head record is only the anchor of the chain; drawing begins with its successor.
    Handle h = layout->Bilderkopf ? reinterpret_cast<Layoutbildrec*>(*layout->Bilderkopf)->Naechstes : nullptr;
    while (h) {
        // e refers into the handle's block, so the block has to stay locked while e is in use. The
        // saved state is put back afterwards.
        const SInt8 zustand = HGetState(h);
        HLock(h);
        const Layoutbildrec& e = *reinterpret_cast<Layoutbildrec*>(*h);
        Bildrec* bild = e.Bild;
        const Rect ziel{punktv(e.Rahmen.top), punkth(e.Rahmen.left), punktv(e.Rahmen.bottom), punkth(e.Rahmen.right)};
        if (bild && bild->Bildgworld) {
            GWorldPtr quelle = bild->Bildgworld;
            // A world that was already locked stays locked after drawing; only a lock set here is
            // released.
            const bool gesperrt = PrvIsGWorldLocked(quelle) != 0;
            if (!gesperrt) PrvLockGWorld(quelle);
            GWorldPtr kopie = Druckerkopie(bild);
            Rect q{0, 0, SInt16(bild->Bildhoehe), SInt16(bild->Bildbreite)};
            if (kopie) {
                quelle = kopie;
            } else {
                // The bounds of the image's world need not begin at 0, 0, so the source rectangle
                // is moved to their top left.
                Rect grenzen{};
                PrvGetGWorldBounds(quelle, &grenzen);
                OffsetRect(&q, grenzen.left, grenzen.top);
            }
            // QuickDraw tints a srcCopy with the port's colours. Black on white leaves the
            // picture's colours as they are.
            ForeColor(blackColor);
            BackColor(whiteColor);
            Prvcopybitsgworldtografptr(quelle, port, q, ziel, srcCopy, nullptr);
            if (kopie) DisposeGWorld(kopie);
            // Releases the image's own world by name, since quelle may point to the copy just
            // disposed of.
            if (!gesperrt) PrvUnlockGWorld(bild->Bildgworld);
        }
        // Needs the image record but not its pixels, so a picture without a world still gets its
        // name.
        if (p.Layouttextvisible && bild) {
            const Textrec& t = p.Layouttextformatting;
            Textparametersetzen(t.font, Rund(double(aufloesungv) * t.size / 72), t.style);
            // The file's whole name (any script, any length), not the
            // stand-in its FSSpec may carry.
            const std::string name = Bildanzeigename(bild);
            FontInfo fi{};
            GetFontInfo(&fi);
            const SInt32 breite = ziel.right - ziel.left;
            // Centres the name under the frame: a frame from 100 to 300 and a name 80 wide start
            // the pen at 160. Adding the ascent puts the letters below the frame's lower edge.
            MoveTo(SInt16(ziel.left + breite / 2 - pv::qd::Utf8TextWidth(name) / 2), SInt16(ziel.bottom + fi.ascent));
            ForeColor(blackColor);
            pv::qd::DrawUtf8Text(name);
        }
        const Handle naechstes = reinterpret_cast<Layoutbildrec*>(*h)->Naechstes;
        HSetState(h, zustand);
        h = naechstes;
    }
    if (drucken && p.Layoutmarkcenter && G_pageformat) {
        Rect papier{};
        PrintGetPaperRect(G_printsession, G_pageformat, &papier);
        ForeColor(blackColor);
        if (layout->Papierhoehe > layout->Papierbreite) {
            const SInt16 my = SInt16(y + (papier.bottom - papier.top) / 2);
            MoveTo(0, my);
            LineTo(Rund(aufloesungh * 14.0 / 72), my);
        } else {
            const SInt16 mx = SInt16(x + (papier.right - papier.left) / 2);
            MoveTo(mx, 0);
            LineTo(mx, Rund(aufloesungv * 14.0 / 72));
        }
    }
}

// The floating windows stay hidden for the whole job, and each way out after hiding them has to
// show them again.
void Layout_drucken(Layoutrec* layout) {
    if (!layout) return;
    Prvhidefloatingwindows();
    if (!Druckeroeffnen()) {
        Prvshowfloatingwindows();
        return;
    }
    PrintSetCopies(G_printsettings, 1);
    PrintSetPageRange(G_printsettings, 1, 1);
    Str255 jobname;
    Stringholen(kLayouttext, jobname);
    PrintSetJobName(G_printsettings, jobname);
    if (PrintJobDialog(G_printsession, G_pageformat, G_printsettings) != 0) {
        Druckerschliessen();
        Prvshowfloatingwindows();
        return;
    }
    SInt32 h = 72, v = 72;
    PrintGetResolution(G_pageformat, &h, &v);
    Mausformsetzen(kMausformUhr);
    DialogRef statusfenster = Druckstatuszeigen(kLayouttext);
    SInt16 status = PrintSetJobName(G_printsettings, jobname);
    if (status == 0) status = PrintBeginDocument(G_printsession, G_pageformat, G_printsettings);
    if (status == 0) {
        Rect papier{};
        PrintGetPaperRect(G_printsession, G_pageformat, &papier);
        status = PrintBeginPage(G_printsession, G_pageformat);
        if (status == 0) {
            Layout_ausgeben(layout, true, h, v, papier.left, papier.top);
            status = PrintEndPage(G_printsession);
        }
        // A document that was begun is ended even if its page failed. The session's error is asked
        // for only while status is 0, so the first failure is the one reported.
        PrintEndDocument(G_printsession);
        if (status == 0) status = PrintGetError(G_printsession);
    }
    Druckstatusschliessen(statusfenster);
    Mausformsetzen(kMausformPfeil);
    Druckfehlerauswerten(status);
    Druckerschliessen();
    Prvshowfloatingwindows();
}
