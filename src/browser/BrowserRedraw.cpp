// Drawing the browser window: the whole window, the grid of cells with their
// previews, texts and marks, the tool bar strip, the status line, scrolling
// the grid by rows and the live actions of the window's scroll bars.
#include "browser/BrowserRedraw.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "bridges/PrvAppIcons.h"
#include "bridges/PrvControls.h"
#include "bridges/PrvNames.h"
#include "bridges/PrvTextDrawing.h"
#include "browser/BigPreview.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/DropList.h"
#include "browser/Favourites.h"
#include "browser/FilePreviews.h"
#include "browser/FolderHistory.h"
#include "browser/FolderTree.h"
#include "browser/IconPreviews.h"
#include "browser/PreviewStore.h"
#include "fileio/FileIO.h"
#include "fileio/SaveDialog.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "foundation/Geometry.h"
#include "foundation/InternalFonts.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "foundation/WindowLookup.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/resources/Resources.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TextEdit.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "browser/IptcPanel.h"
#include "metadata/KeywordPalette.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "foundation/Messages.h"
#include "browser/InPlaceField.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/ScrollBars.h"

namespace {
// Paints a browser window from its Browserrec and keeps the scroll bars in step with it.
// Redrawbrowser chooses the drawing by window; for the main window Hauptfensterzeichnen sets the
// controls first, then draws the side panes, the grid, the status line, the preview, the drop area
// and the tool bar. Grid cells go through Zelleausgeben, which clips and erases, lets
// Browsereininrectausgeben draw the entry and puts the selection on top. Scroll bar actions write
// the new value into a field of the record and redraw just that pane. Colours, font and clip are
// state of the current port, so a routine that changes them must set back what the next drawing
// expects.
constexpr SInt16 kBrowsersortnamen = 30961;  // STR# of the sort keys' names, 1 to 11
}  // namespace

namespace {

// A nil window gives an empty rectangle.
Rect RedrawPort(WindowRef w) {
    Rect r{};
    if (w) GetWindowPortBounds(w, &r);
    return r;
}

// Takes left, top, right, bottom, while Rect stores top and left first. The values are cut to 16
// bits, so callers must stay within that range.
Rect RedrawBox(SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// Without a preferences record each switch counts as off. A true result also proves
// G_origingParameterPtr is set, which later code relies on.
bool RedrawPref(SInt32 Parameterrec::*field) { return G_origingParameterPtr && G_origingParameterPtr->*field != 0; }

// Draws a stored preview's pixels (alpha, red, green, blue) scaled to fit and
// centred in the box.
void Pixelzeichnen(const pv::browser::Vorschaubild& bild, const Rect& box, bool vergroessern) {
    Rect quelle{0, 0, SInt16(bild.hoehe), SInt16(bild.breite)};
    GWorldPtr welt = nullptr;
    // The offscreen world is laid directly over the preview's own pixels without a copy. bild must
    // therefore stay alive until DisposeGWorld. The const_cast only satisfies the call's
    // signature; the pixels are just read here.
    if (NewGWorldFromPtr(&welt, 32, &quelle, nullptr, nullptr, 0,
                         reinterpret_cast<Ptr>(const_cast<UInt8*>(bild.pixel.data())), bild.zeilenbytes) != noErr ||
        !welt)
        return;
    Rect ziel = quelle;
    // Enlarging is a separate step in front of the centring, taken only on request.
    if (vergroessern) Ainbvergroessern(ziel, box);
    AinBZentrierenMitScale(ziel, box);
    CGrafPtr port = nullptr;
    GetPort(&port);
    // CopyBits tints the picture with the port's foreground and background colours. Only black on
    // white leaves the pixels as they are, and the port may still hold the list's text colours.
    const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&schwarz);
    RGBBackColor(&weiss);
    CopyBits(GetPortBitMapForCopyBits(welt), GetPortBitMapForCopyBits(port), &quelle, &ziel, srcCopy, nullptr);
    DisposeGWorld(welt);
}

// One text line centred in the box, shortened in the middle when too long.
void Zeileausgeben(const Str255& text, const Rect& box) { PrvDrawUTF8StringTruncated(text, &box, 1); }

// The date is always there; the time follows after a space only when the preference asks for it.
Str255 Datumszeile(SInt64 sekunden) {
    Str255 datum, zeit;
    Prvdatestring(UInt32(sekunden), 0, datum);
    if (RedrawPref(&Parameterrec::Browserwithdatetime)) {
        Prvtimestring(UInt32(sekunden), false, zeit);
        datum.append(' ');
        datum.append(zeit);
    }
    return datum;
}

void Markeausgeben(SInt16 icon, SInt32 links, SInt32 oben, SInt32 m) {
    // The mark size is a tenth of the cell width, so cells narrower than 10 pixels end up here
    // with 0 and show no marks.
    if (m <= 0) return;
    PrvPlotToolIcon(icon, RedrawBox(links, oben, links + m, oben + m), 0);
}

// The alias badge (picture 1010) at the bottom left of the preview area:
// drawn offscreen and copied transparently, so that the preview shows
// around its arrow.
constexpr SInt16 kAliasmarke = 1010;
void Aliasmarkeausgeben(const Rect& P) {
    Handle bild = GetResource(FourCC("PICT"), kAliasmarke);
    if (!bild) return;
    const Rect box{0, 0, 22, 18};
    GWorldPtr welt = nullptr;
    if (NewGWorld(&welt, 32, &box, nullptr, nullptr, 0) == noErr && welt) {
        CGrafPtr port = nullptr;
        GDHandle geraet = nullptr;
        // SetGWorld replaces port and device together, so both are kept and set back.
        GetGWorld(&port, &geraet);
        SetGWorld(welt, nullptr);
        const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&schwarz);
        RGBBackColor(&weiss);
        // The white ground is what the transparent copy below leaves out: pixels in the background
        // colour are not transferred.
        EraseRect(&box);
        DrawPicture(reinterpret_cast<PicHandle>(bild), &box);
        SetGWorld(port, geraet);
        // 18 wide and 22 high, standing on the lower edge: for a P.bottom of 100 it covers 78 to
        // 100.
        const Rect ziel = RedrawBox(P.left, P.bottom - 22, P.left + 18, P.bottom);
        // Set a second time because colours belong to a port: the first pair went to the offscreen
        // world, this one to the window.
        RGBForeColor(&schwarz);
        RGBBackColor(&weiss);
        CopyBits(GetPortBitMapForCopyBits(welt), GetPortBitMapForCopyBits(port), &box, &ziel, transparent, nullptr);
        DisposeGWorld(welt);
        // Puts back the list colours that the cell's later texts and marks are drawn with.
        Browserlisteundtextfarbesetzen();
    }
    ReleaseResource(bild);
}

struct RedrawGrid {
    SInt32 spalten = 1, zeilen = 1, zw = 1, zh = 1;
};

// Raises each measure to at least 1, so that callers can divide and take remainders by it even
// before a layout exists.
RedrawGrid RedrawGitter(const Browserrec& b) {
    return RedrawGrid{std::max<SInt32>(1, b.Spalten), std::max<SInt32>(1, b.Sichtbarezeilen), std::max<SInt32>(1, b.Zellenbreite),
                std::max<SInt32>(1, b.Zellenhoehe)};
}

// Draws the cell of an entry (nil: the empty cell) at h, v from the item
// area's top-left.
void Zelleausgeben(Browserrec* b, Browserdateirec* eintrag, SInt32 h, SInt32 v) {
    Rect items{};
    Itemrectholen(b, items);
    const Rect zelle = RedrawBox(items.left + h, items.top + v, items.left + h + b->Zellenbreite,
                                 items.top + v + b->Zellenhoehe);
    Rect sichtbar{};
    // A cell wholly outside the item area needs no drawing. For a partly visible one, sichtbar
    // becomes the clip below.
    if (!SectRect(&zelle, &items, &sichtbar)) return;
    RgnHandle alt = NewRgn();
    if (alt) GetClip(alt);
    RgnHandle neu = NewRgn();
    if (neu && alt) {
        RectRgn(neu, &sichtbar);
        // Cuts the cell's clip with the one already set instead of replacing it, so that a
        // caller's narrower clip keeps its effect.
        SectRgn(neu, alt, neu);
        SetClip(neu);
    } else {
        // Fallback when a region could not be allocated: the cell still stays inside the item
        // area.
        ClipRect(&sichtbar);
    }
    Browserlisteundtextfarbesetzen();
    Browserlisteeraserect(zelle, false);
    // One pixel on the right and one at the bottom belong to the separators; neighbouring cells
    // thus share a single line.
    Browserseparatoreraserect(RedrawBox(zelle.right - 1, zelle.top, zelle.right, zelle.bottom));
    Browserseparatoreraserect(RedrawBox(zelle.left, zelle.bottom - 1, zelle.right, zelle.bottom));
    Browserlisteundtextfarbesetzen();
    if (eintrag) {
        Browsereininrectausgeben(b, eintrag, zelle, true);
        // The mark is drawn in XOR and so needs the freshly erased cell beneath it; over a cell
        // already marked it would cancel itself. The pixel offsets are turned back into column and
        // row: h 240 with cells 80 wide is column 3.
        if (eintrag->Markiert) Browsermarkierung(b, h / std::max<SInt32>(1, b->Zellenbreite), v / std::max<SInt32>(1, b->Zellenhoehe), patXor);
    }
    if (alt) {
        // The old clip comes back before its region is disposed of.
        SetClip(alt);
        DisposeRgn(alt);
    }
    if (neu) DisposeRgn(neu);
}

void Scrollwertsetzen(Browserrec* b) {
    // Checked here because Browserthumbscrollbarsetzen hands its argument on unchecked.
    if (!b || !b->Browserfenster) return;
    const Rect r = RedrawPort(b->Browserfenster);
    pv::windows::Thumbnailgitter g;
    g.eintraege = b->Eintraganzahl;
    g.proZeile = std::max<SInt32>(1, b->Spalten);
    g.sichtbareZeilen = b->Sichtbarezeilen;
    g.zellenhoehe = b->Zellenhoehe;
    g.fensterhoehe = r.bottom - r.top;
    g.abzug1 = b->Drophoehe;
    g.abzug2 = b->Toolbarhoehe;
    g.streifen = b->Statuszeilen;
    // The maximum is worked out from the entry count and the height left after the drop area, the
    // tool bar and the status line, and only then handed to the bar together with the first row.
    const SInt32 maximum = pv::windows::Thumbscrollmaximum(g, b->Erstezeile);
    pv::windows::Thumbschiebersetzen(b->Thumbscrollbar, maximum, b->Erstezeile, b->Sichtbarezeilen);
}

}  // namespace

// ---- Cells

void Browsereininrectausgeben(Browserrec* b, Browserdateirec* e, const Rect& r, bool insfenster) {
    // Draws from back to front: label colour, text lines, preview, marks. The cell must have been
    // erased before. insfenster only decides whether Vorschauausgeben is given the window.
    if (!b || !e) return;
    Browsersetfontandsize();
    const SInt32 ls = Browsergetlinesize();
    // Side length of the small marks, a tenth of the cell: 120 gives 12.
    const SInt32 m = b->Zellenbreite / 10;
    const bool kleinerbalken = RedrawPref(&Parameterrec::Browsershowlabelaslittlebar);
    RGBColor etikettfarbe{};
    Str255 etikettname;
    if (e->Etikett > 0) PrvGetLabelColor(e->Etikett, &etikettfarbe, etikettname);
    // The label colour fills the cell before text and preview go over it. The 2 pixels of inset
    // keep the separators visible.
    if (e->Etikett > 0 && !kleinerbalken) {
        Rect innen = r;
        InsetRect(&innen, 2, 2);
        RGBForeColor(&etikettfarbe);
        PaintRect(&innen);
        Browserlisteundtextfarbesetzen();
    }
    // Text lines from the bottom up: modification date, date, size, EXIF, name.
    const bool zeilen[5] = {b->Zeigename != 0, b->Zeigeexif != 0, b->Zeigegroesse != 0, b->Zeigedatum != 0,
                            b->Zeigemoddatum != 0};
    for (int i = 0; i < 5; ++i) {
        if (!zeilen[i]) continue;
        SInt32 darunter = 0;
        // Counts the shown lines beneath this one, so that hidden lines leave no gap. With name,
        // size and date shown and a line height of 12, the name has two below it: its box runs
        // from r.bottom - 39 to r.bottom - 24.
        for (int k = i + 1; k < 5; ++k) darunter += zeilen[k] ? 1 : 0;
        const Rect box = RedrawBox(r.left + 2, r.bottom - ls - 3 - ls * darunter, r.right - 3, r.bottom - ls * darunter);
        Str255 text;
        const SInt16 art = e->Eintragsart;
        switch (i) {
            case 0:
                // The Unicode name wins when it is valid. Both name branches draw for themselves
                // and continue past the common output below.
                if (e->Unicodenamegueltig) {
                    // A folder's file count follows its name on the same line.
                    HFSUniStr255 name = e->Unicodename;
                    if (RedrawPref(&Parameterrec::Browsershowfilesindirectory) && art == 1 && e->Dateianzahl >= 0) {
                        const std::string anzahl = " (" + std::to_string(e->Dateianzahl) + ")";
                        // Makes room for the count in the 255 units of the name: " (12)" takes 5,
                        // so at most 250 units of the name remain. Without this the loop would
                        // write past the array.
                        name.length = std::min<UInt16>(name.length, UInt16(255 - anzahl.size()));
                        for (char c : anzahl) name.unicode[name.length++] = UniChar(UInt8(c));
                    }
                    PrvDrawUniStringTruncatedInside(&name, &box, 1);
                    continue;
                }
                text = e->Dateiname;
                if (RedrawPref(&Parameterrec::Browsershowfilesindirectory) && art == 1 && e->Dateianzahl >= 0)
                    text.append(" (" + std::to_string(e->Dateianzahl) + ")");
                // Italic marks an alias; the face is set back right after the name, or the lines
                // below would be italic too.
                if (e->Aliasflag) TextFace(italic);
                PrvDrawUTF8StringTruncatedInside(text, &box, 1);
                TextFace(normal);
                continue;
            case 1:
                // Entries of kind 1 and 5 have no such line. Their space stays empty, because
                // darunter counts by the window's settings and not by the entry.
                if (art == 1 || art == 5 || e->Exifzeile.empty()) continue;
                text = e->Exifzeile;
                break;
            case 2: {
                if (art == 1 || art == 5) continue;
                const UInt64 gesamt = e->Datengroesse + e->Ressourcengroesse;
                // Both forks are added in 64 bits and then capped, since Bytesinstring takes a
                // signed 32-bit number: 3 GB would otherwise turn negative.
                Bytesinstring(SInt32(std::min<UInt64>(gesamt, 0x7FFFFFFF)), text, true);
                if (b->Zeigeforks == 1)
                    text.append(" (" + std::to_string(e->Datengroesse) + "+" + std::to_string(e->Ressourcengroesse) + ")");
                break;
            }
            case 3:
                if (art == 5) continue;
                text = Datumszeile(e->Erstelldatum);
                break;
            default:
                if (art == 5) continue;
                text = Datumszeile(e->Aenderungsdatum);
                break;
        }
        Zeileausgeben(text, box);
    }

    const SInt32 seite = b->Zellenbreite - 3;
    // The preview is a square of the cell width less 3. A cell 103 wide gives 100 by 100, set 2
    // pixels in from the left and 1 from the top.
    const Rect P = RedrawBox(r.left + 2, r.top + 1, r.left + 2 + seite, r.top + 1 + seite);
    pv::browser::Vorschaubild bild;
    if (e->Vorschaulaenge > 0) {
        // The choices are tried in order and a stored preview comes first. If it can't be read,
        // the square stays empty; none of the icons below steps in.
        if (pv::browser::Eintragsvorschaulesen(b, *e, bild)) Pixelzeichnen(bild, P, b->Vergroessern != 0);
    } else if (e->Aliasflag && e->Aliasname.empty()) {
        // An alias whose target name is empty gets this picture in place of any icon for its kind,
        // which is why the test stands before the kinds.
        Pictthumbausgeben(P, 3500);
    } else if (e->Eintragsart == 1) {
        Browserordnericonausgeben(b, e->Volumenummer, e->Eigeneordnerid, P);
    } else if (e->Eintragsart == 5) {
        Browsericonausgeben(-3993, P, false);
    } else if (e->Eintragsart == 2) {
        Browserprogrammiconausgeben(b, e->Dateiname, e->Volumenummer, e->Elternordnerid, P);
    } else if (!e->Keinbild) {
        // Reached only when no earlier branch fits and the entry isn't marked Keinbild; the
        // preview is then made from the file itself.
        Handle keins = nullptr;
        Vorschauausgeben(e->Dateiname, e->Volumenummer, e->Elternordnerid, e->Dateityp, SInt32(e->Datengroesse),
                         SInt32(e->Ressourcengroesse), P, false, keins, b->Vergroessern != 0, true,
                         insfenster ? b->Browserfenster : nullptr, false, true);
    }

    // Marks over the preview.
    const bool gps = e->Hatgps != 0;
    // Numbers appear only while the drop area is shown, even if the entry still has an index.
    if (e->Dropindex > 0 && b->Drophoehe > 0) Dropnummerausgeben(e->Dropindex, P);
    // Moves one mark to the left when the GPS mark takes the corner. With P.right 200 and m 12 the
    // GPS mark covers 185 to 197 and the lock 173 to 185.
    if (e->Gesperrt) Markeausgeben(29, P.right - m - 3 - (gps ? m : 0), P.top + 2, m);
    if (e->Etikett > 0 && !kleinerbalken) {
        // Set before StringWidth, which measures in the current font and size; the right alignment
        // depends on it. The 18 pixels leave room for the lock.
        TextSize(9);
        MoveTo(SInt16(P.right - StringWidth(etikettname) - (e->Gesperrt ? 18 : 0)), SInt16(P.top + 12));
        DrawString(etikettname);
        Browsersetfontandsize();
    }
    if (e->Etikett > 0 && kleinerbalken && m > 0) {
        Rect oval = RedrawBox(P.right - m - 3 - (gps ? m : 0), P.top + 2, P.right - 3 - (gps ? m : 0), P.top + 2 + m);
        // Shrinks the dot by a sixth on each side: for m 12 it becomes 8 pixels across.
        InsetRect(&oval, SInt16(m / 6), SInt16(m / 6));
        RGBForeColor(&etikettfarbe);
        PaintOval(&oval);
        Browserlisteundtextfarbesetzen();
    }
    if (!e->Formatzeile.empty() || !e->Profilzeile.empty()) {
        TextFont(kFontIDGeneva);
        TextSize(9);
        const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF}, schwarz{0, 0, 0};
        // Each text is drawn twice, first in white, then in black one pixel up and to the left, so
        // that it can be read over light and dark pictures.
        for (int lage = 0; lage < 2; ++lage) {
            RGBForeColor(lage == 0 ? &weiss : &schwarz);
            const SInt16 d = SInt16(lage);
            if (!e->Formatzeile.empty()) {
                MoveTo(SInt16(P.right - StringWidth(e->Formatzeile) - d), SInt16(P.bottom - 4 - d));
                DrawString(e->Formatzeile);
            }
            if (!e->Profilzeile.empty()) {
                MoveTo(SInt16(P.left + 1 - d), SInt16(P.top + 8 - d));
                DrawString(e->Profilzeile);
            }
        }
        Browsersetfontandsize();
        Browserlisteundtextfarbesetzen();
    }
    if (e->Aliasflag) Aliasmarkeausgeben(P);
    // The flash mark is tied to the EXIF line: with that line switched off it isn't drawn, and the
    // stars move back into its place.
    if (e->Blitzausgeloest && b->Zeigeexif) Markeausgeben(27, P.left, P.top + 2, m);
    if (gps) Markeausgeben(67, P.right - m - 3, P.top + 2, m);
    if (e->Bewertung > 0 && m > 0) {
        // Caps the stars at five, whatever the entry holds.
        const SInt32 sterne = std::min<SInt32>(e->Bewertung, 5);
        const SInt32 start = P.left + 4 + (e->Blitzausgeloest && b->Zeigeexif ? m : 0);
        // Ground behind the stars, 5 pixels wider on both sides: three stars with m 12 span 36,
        // the ground 46.
        const Rect grund = RedrawBox(start - 5, P.top + 3, start + sterne * m + 5, P.top + 5 + m);
        RGBColor farbe{0xFFFF, 0xFFFF, 0xFFFF};
        if (RedrawPref(&Parameterrec::Browserusecustomcolor)) farbe = G_origingParameterPtr->Browseruseotherbackground;
        RGBForeColor(&farbe);
        PaintRoundRect(&grund, 10, 10);
        Browserlisteundtextfarbesetzen();
        for (SInt32 s = 0; s < sterne; ++s) Markeausgeben(30, start + s * m, P.top + 4, m);
    }
    // Leaves the system font at 12 points, as the other drawing routines here do when they finish.
    TextFont(0);
    TextSize(12);
}

// h and v are pixel offsets from the item area's corner, not column and row. A negative eintrag
// draws the empty cell, which erases what stood there.
void Browsereinausgeben(Browserrec* browser, SInt32 eintrag, SInt16 h, SInt16 v) {
    if (!browser || !browser->Browserfenster) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(browser->Browserfenster);
    Zelleausgeben(browser, eintrag >= 0 ? Browserdateiptrmitindexholen(browser, eintrag) : nullptr, h, v);
    SetPort(alt);
}

void Browserdateimitindexausgeben(Browserrec* browser, Browserdateirec* eintrag, SInt32 index) {
    if (!browser || !browser->Browserfenster || index < 0) return;
    // Uses the same raised measures as Redrawthumbs, so a single redrawn cell lands exactly on its
    // place in the grid.
    const RedrawGrid g = RedrawGitter(*browser);
    const SInt32 erste = browser->Erstezeile * g.spalten;
    // Entries scrolled out of sight are skipped. With 4 columns, 3 rows and first row 2, indexes 8
    // to 19 are visible; index 13 lies at column 1, row 1.
    if (index < erste || index >= erste + g.spalten * g.zeilen) return;
    const SInt32 spalte = (index - erste) % g.spalten, zeile = (index - erste) / g.spalten;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(browser->Browserfenster);
    // The entry is taken as given: the caller must pass the one that belongs to index, as nothing
    // here compares them.
    Zelleausgeben(browser, eintrag, spalte * g.zw, zeile * g.zh);
    SetPort(alt);
}

void Dropnummerausgeben(SInt32 nummer, const Rect& r) {
    const SInt32 mh = (r.left + r.right) / 2, mv = (r.top + r.bottom) / 2;
    // 24 pixels and 12 points on a thumbnail; in the drop strip's 16-pixel
    // box 16 pixels and 9 points, so that the badge stays inside the strip.
    const bool klein = r.right - r.left < 24 || r.bottom - r.top < 24;
    const SInt32 halb = klein ? 8 : 12;
    const Rect kreis = RedrawBox(mh - halb, mv - halb, mh + halb, mv + halb);
    const RGBColor rot{0xFFFF, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&rot);
    PaintOval(&kreis);
    RGBForeColor(&weiss);
    TextFont(kFontIDGeneva);
    TextSize(klein ? 9 : 12);
    const Str255 text(std::to_string(nummer));
    // Centred by the measured width, so font and size have to be set first. The added 3 or 5
    // pixels bring the baseline below the middle, so that the digits look centred.
    MoveTo(SInt16(mh - StringWidth(text) / 2), SInt16(r.top + (r.bottom - r.top) / 2 + (klein ? 3 : 5)));
    DrawString(text);
    // Black is set back because the foreground colour would otherwise stay white for the next
    // drawing.
    const RGBColor schwarz{0, 0, 0};
    RGBForeColor(&schwarz);
}

// ---- A file's information in a dialog

void Browseruseriteminfoausgeben(const Rect& U, const FSSpec& datei, SInt32 groesse, UInt32 erstellt, UInt32 geaendert,
                                 bool mitpfad, bool mitmassen) {
    constexpr SInt16 kEtiketten = 3003;
    Genevasetzen();
    TextSize(9);
    TextFace(normal);
    // Filled from 1 to 5 to match the numbering of the string list; element 0 stays unused.
    Str255 etikett[6];
    SInt32 spalte = 0;
    for (SInt16 i = 1; i <= (mitpfad ? 5 : 4); ++i) {
        PVGetIndString(etikett[i], kEtiketten, i);
        // The widest label sets the column for the values, so translated labels of other lengths
        // still line up.
        spalte = std::max<SInt32>(spalte, StringWidth(etikett[i]));
    }
    spalte += 4;
    // The path may run over several lines, so the four rows below start 60 pixels lower when it is
    // shown.
    const SInt32 o = mitpfad ? 60 : 0;
    if (mitpfad) {
        const Rect box = RedrawBox(U.left, U.top - 2, U.left + spalte, U.top + 14);
        PrvDrawUTF8StringTruncated(etikett[5], &box, 2);
        std::string pfad;
        if (pv::files::SpecToPath(datei, pfad) == noErr) {
            // TETextBox draws Mac Roman bytes; the path comes as UTF-8 and is converted first. If
            // no path can be made, the field stays empty.
            const std::string roman = pv::text::Utf8ToMacRoman(pfad);
            const Rect textbox = RedrawBox(U.left + spalte, U.top - 2, U.right, U.top + 68);
            TETextBox(roman.data(), long(roman.size()), &textbox, teFlushLeft);
        }
    }
    for (SInt16 i = 1; i <= 4; ++i) {
        // Label box and value baseline belong together: with U.top 100 and no path, the first box
        // runs from 98 to 114 and its value sits at 108.
        const Rect box = RedrawBox(U.left, U.top + o + 12 * i - 14, U.left + spalte - 4, U.top + o + 12 * i + 2);
        PrvDrawUTF8StringTruncated(etikett[i], &box, 2);
    }
    // Stays as it is when the dimensions are not wanted or can't be found out.
    std::string massen = "?x?";
    if (mitmassen) {
        std::string name = datei.name.str();
        const auto punkt = name.rfind('.');
        std::string endung = punkt == std::string::npos ? std::string() : name.substr(punkt + 1);
        // The cast to unsigned char is needed: toupper is undefined for negative values, which
        // bytes above 127 would give where char is signed.
        for (char& c : endung) c = char(std::toupper(static_cast<unsigned char>(c)));
        SInt32 breite = 0, hoehe = 0, komponenten = 0, reserviert = 0;
        if (endung == "JPG") {
            // For this ending the details are read without building a Bildrec. Other files are
            // loaded into one, which costs more time and memory.
            if (Getjpegdetails(datei, breite, hoehe, komponenten, reserviert))
                massen = std::to_string(breite) + "x" + std::to_string(hoehe);
        } else {
            Bildrec* bild = nullptr;
            if (Bildladen(1, bild, true, datei, false, 1, false, false, 0, 0, false, nullptr, nullptr) && bild)
                massen = std::to_string(bild->Bildbreite) + "x" + std::to_string(bild->Bildhoehe);
            // Tested on its own, apart from the success of the loading, so that a record left by a
            // failed load is released too.
            if (bild) Fensterinhaltloeschen(bild);
        }
        // Set once more after the loading, because the value rows below count on this font and
        // size.
        Genevasetzen();
        TextSize(9);
    }
    Str255 werte[4];
    werte[0].assign(massen);
    Bytesinstring(groesse, werte[1], true);
    Prvdatestring(erstellt, 0, werte[2]);
    Prvdatestring(geaendert, 0, werte[3]);
    for (SInt32 i = 0; i < 4; ++i) {
        MoveTo(SInt16(U.left + spalte), SInt16(U.top + o + 8 + 12 * i));
        DrawString(werte[i]);
    }
    Systemfontsetzen();
    TextSize(12);
}

// ---- The grid

void Redrawthumbs(Browserrec* b) {
    if (!b || !b->Browserfenster) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(b->Browserfenster);
    const RedrawGrid g = RedrawGitter(*b);
    Browserdateirec* e = b->Dateieintraege;
    // Entries form a linked list, so the first visible one is reached by stepping. The product is
    // taken in 64 bits; if the list ends early, e is nil and the grid is drawn empty.
    for (SInt64 i = 0, n = SInt64(b->Erstezeile) * g.spalten; e && i < n; ++i) e = e->Naechster;
    UInt32 zeit = TickCount();
    for (SInt32 zeile = 0; zeile < g.zeilen; ++zeile) {
        for (SInt32 spalte = 0; spalte < g.spalten; ++spalte) {
            // Goes on with nil behind the last entry, so that cells left over from an earlier,
            // fuller view are erased.
            Zelleausgeben(b, e, spalte * g.zw, zeile * g.zh);
            if (e) e = e->Naechster;
        }
        // Slow previews can make a pass take long; at least 30 ticks, half a second, after the
        // last flush the finished rows are brought to the screen.
        if (TickCount() - zeit >= 30) {
            PrvFlushWindow(b->Browserfenster);
            zeit = TickCount();
        }
    }
    // Remembers first row and column count for the folder. Search results and albums are left out,
    // since their position would overwrite that of the folder itself.
    if (!b->Suchergebnisanzeige && !b->Albumanzeige) Setfolderposition(b->Ordnervol, b->Ordnerid, b->Erstezeile, b->Spalten);
    SetPort(alt);
}

void Browserscrollen(Browserrec* b, SInt32 delta) {
    if (!b || !b->Browserfenster || delta == 0) return;
    // Without a scroll bar the maximum is 0, so scrolling down is refused and only a return
    // towards the top remains possible.
    const SInt32 maximum = b->Thumbscrollbar ? GetControl32BitMaximum(b->Thumbscrollbar) : 0;
    // At either end nothing happens, and an open edit field stays open.
    if ((delta < 0 && b->Erstezeile <= 0) || (delta > 0 && b->Erstezeile >= maximum)) return;
    Browserremoveeditfield(b, true);
    const SInt32 vorher = b->Erstezeile;
    // Overshooting is cut off: from row 8 with delta 5 and maximum 10 the view goes to row 10.
    b->Erstezeile = std::clamp<SInt32>(vorher + delta, 0, std::max<SInt32>(0, maximum));
    if (b->Thumbscrollbar) SetControl32BitValue(b->Thumbscrollbar, b->Erstezeile);
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(b->Browserfenster);
    Rect items{};
    Itemrectholen(b, items);
    // Counts the rows really moved, not delta. From row 8 to 10 with cells 90 high it is -180: the
    // picture moves up.
    const SInt64 weg = SInt64(b->Zellenhoehe) * (vorher - b->Erstezeile);
    // A move by the whole pane or more leaves nothing worth keeping. The test also keeps weg small
    // enough for the 16-bit argument.
    if (weg > -(items.bottom - items.top) && weg < items.bottom - items.top) {
        RgnHandle frei = NewRgn();
        ScrollRect(&items, 0, SInt16(weg), frei);
        // The uncovered region is not used, because Redrawthumbs draws the whole grid again
        // anyway.
        if (frei) DisposeRgn(frei);
    }
    // Confines the redraw to the item area; Zelleausgeben cuts its own clip with this one. The
    // full port is set again afterwards.
    ClipRect(&items);
    Redrawthumbs(b);
    const Rect ganz = RedrawPort(b->Browserfenster);
    ClipRect(&ganz);
    Itemsausgeben(b);
    PrvFlushWindow(b->Browserfenster);
    SetPort(alt);
}

// ---- Status line and tool bar

void Browserzeileausgeben(Browserrec* b) {
    if (!b || !b->Browserfenster || b->Statuszeilen == 0) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(b->Browserfenster);
    const Rect r = RedrawPort(b->Browserfenster);
    const SInt32 u = r.bottom;
    // Erases only as far as the last divider at 283; what lies to the right of it is left alone.
    Browserhintergrunderaserect(RedrawBox(r.left, u - 14, 283, u));
    const RGBColor linie{0x6666, 0x6666, 0x6666};
    RGBForeColor(&linie);
    MoveTo(r.left, SInt16(u - 15));
    LineTo(r.right, SInt16(u - 15));
    for (SInt32 x : {70, 220, 238, 253, 268, 283}) {
        MoveTo(SInt16(x), SInt16(u - 15));
        LineTo(SInt16(x), SInt16(u));
    }
    Browserhintergrundundtextfarbesetzen();
    TextFont(kFontIDGeneva);
    TextSize(9);
    TextFace(normal);
    // The same side length Browsereininrectausgeben uses for its preview square: a cell of 103
    // shows 100x100.
    const Str255 groesse(std::to_string(b->Zellenbreite - 3) + "x" + std::to_string(b->Zellenbreite - 3));
    // Right-aligned at 54, so the measured width needs the font set above.
    MoveTo(SInt16(54 - StringWidth(groesse)), SInt16(u - 3));
    DrawString(groesse);
    Str255 sortierung;
    Stringholen(589, sortierung);
    MoveTo(72, SInt16(u - 3));
    DrawString(sortierung);
    // The sort key's name (its own list: the program strings after 1236 name
    // other things).
    Str255 schluessel;
    PVGetIndString(schluessel, kBrowsersortnamen, SInt16(b->Sortierart));
    // Label and key share the 100 pixels from 72 to 172. A label 40 wide leaves 60, so the key's
    // box runs from 112 to 172.
    const SInt32 platz = 100 - StringWidth(sortierung);
    // A key that is too long is first set condensed; what still doesn't fit is shortened by the
    // drawing call. The box keeps at least 10 pixels even for a very long label.
    if (StringWidth(schluessel) > platz) TextFace(condense);
    const Rect kasten = RedrawBox(172 - std::max<SInt32>(platz, 10), u - 14, 172, u - 1);
    PrvDrawUTF8StringTruncated(schluessel, &kasten, 2);
    TextFace(normal);
    // Sort direction, folders apart, locked volume and the pane switches as
    // small marks: filled when on.
    auto schalter = [&](SInt32 x, bool an) {
        Rect q = RedrawBox(x + 3, u - 12, x + 12, u - 3);
        if (an) PaintRect(&q);
        else FrameRect(&q);
    };
    schalter(188, b->Absteigend != 0);
    schalter(204, b->Ordnerzuerst != 0);
    schalter(222, b->Volumegesperrt);
    schalter(238, b->Listebreite > 0);
    // On also while the preview stands in its own window, when the pane in this window needs no
    // width.
    schalter(253, b->Previewfenster != nullptr || b->Previewbreite > 0);
    schalter(268, b->Drophoehe > 0);
    Itemsausgeben(b);
    TextFont(0);
    TextSize(12);
    SetPort(alt);
}

bool Toolsymbolaktiv(Browserrec* b, SInt32 slot, SInt32 n) {
    // n is the number of marked entries, counted once by the caller instead of anew for each
    // symbol. A slot outside the list of 19 counts as inactive.
    if (!b || !G_origingParameterPtr || slot < 0 || slot >= 19) return false;
    const SInt32 art = G_origingParameterPtr->Browsericonlist[slot];
    const bool eintraege = b->Eintraganzahl > 0;
    switch (art) {
        // These kinds work on the selection and need at least one marked entry.
        case 0: case 1: case 2: case 4: case 5: case 7: case 9: case 15: case 17: case 18: case 20: return n > 0;
        case 3: case 23: return eintraege;
        case 6:
            // Not any selection will do: at least one marked entry must be of kind 0, so a
            // selection made up of folders leaves the symbol inactive.
            for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster)
                if (e->Markiert && e->Eintragsart == 0) return true;
            return false;
        // Together with kind 14 this walks the folder history. With four entries and index 3, this
        // one is active and 14 is not, since 3 < 3 fails.
        case 8: return b->Verlaufindex > 0;
        case 10: case 11: return eintraege && !b->Suchergebnisanzeige && !b->Albumanzeige;
        case 12: return !b->Volumegesperrt;
        case 13: return !b->Volumegesperrt && n > 0;
        case 14: return b->Verlaufindex < b->Verlaufanzahl - 1;
        // Directory id 2 is the root of a volume, above which there is no folder.
        case 16: return b->Ordnerid != 2;
        case 19: case 21: case 22: return true;
        default: return false;
    }
}

void Toolpopuprect(SInt32 slot, Rect& r) {
    Rect box{};
    Gettooliconrect(slot, box);
    // An 11 by 11 box over the lower right corner of the symbol, reaching 9 pixels beyond it to
    // the right and 8 below.
    r = RedrawBox(box.right - 2, box.bottom - 3, box.right + 9, box.bottom + 8);
}

void Toolsymbolzeichnen(Browserrec* b, SInt32 slot, bool aktiv, bool gedrueckt) {
    // A window without its tool bar has no symbols: their boxes lie over
    // its thumbnails.
    if (!b || !G_origingParameterPtr || slot < 0 || slot >= 19 || b->Toolbarhoehe <= 0) return;
    Rect box{};
    Gettooliconrect(slot, box);
    Browserstandardfarbesetzen();
    EraseRect(&box);
    const SInt32 art = G_origingParameterPtr->Browsericonlist[slot];
    // Pressed is tested first, so a pressed symbol looks pressed whatever aktiv says.
    PrvPlotToolIcon(SInt16(art), box, SInt16(gedrueckt ? 0x4000 : aktiv ? 0 : 1));
    if (G_origingParameterPtr->Browsertoolicondisplaykind == 0) {
        Str255 titel;
        // Kinds count from 0, string lists from 1, hence the added 1.
        PVGetIndString(titel, 1900, SInt16(art + 1));
        TextFont(0);
        TextSize(11);
        // A label wider than its slot (64 pixels, two kept free) ends in an
        // ellipsis instead of running into its neighbour's.
        if (StringWidth(titel) > 62) TruncString(62, titel, truncEnd);
        const SInt32 w = StringWidth(titel);
        const Rect etikett = RedrawBox(box.left + 16 - w / 2 - 1, box.bottom + 4, box.left + 16 + w / 2 + 1, box.bottom + 16);
        Browserhintergrunderaserect(etikett);
        MoveTo(SInt16(box.left + 16 - w / 2), SInt16(box.bottom + 14));
        DrawString(titel);
        // The label's box is kept in the record. Without labels it is emptied below, so that no
        // old box stays behind after the display kind changes.
        b->Toolsymbolrects[slot] = etikett;
    } else {
        b->Toolsymbolrects[slot] = Rect{};
    }
    if (art == 3 || art == 5 || art == 7 || art == 22) {
        Rect pfeil{};
        Toolpopuprect(slot, pfeil);
        // Drawn last, because it overlaps the symbol's corner and would otherwise be covered.
        PaintOval(&pfeil);
    }
}

void Toolsymbolezeichnen(Browserrec* b) {
    if (!b || !G_origingParameterPtr) return;
    // Into this browser's window, whichever port is current (the symbols
    // of a drag's source window are redrawn while the target's is).
    GrafPtr alt = nullptr;
    GetPort(&alt);
    if (b->Browserfenster) SetPortWindowPort(b->Browserfenster);
    // Sets the old port back at the end of the routine, whichever way it is left.
    struct Zurueck {
        GrafPtr port;
        ~Zurueck() { SetPort(port); }
    } zurueck{alt};
    SInt32 n = 0;
    // Counted by walking the list, so the symbols follow the marks as they are now and depend on
    // no stored count.
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) n += e->Markiert ? 1 : 0;
    // Keeps the loop inside the 19 slots of the icon list, the same limit Toolsymbolzeichnen
    // checks.
    const SInt32 anzahl = std::clamp<SInt32>(G_origingParameterPtr->Browsericoncount, 0, 19);
    for (SInt32 i = 0; i < anzahl; ++i) Toolsymbolzeichnen(b, i, Toolsymbolaktiv(b, i, n), false);
    Itemsausgeben(b);
    // The conversion buttons: Convert with a selection, Options for a format
    // that has options.
    if (b->Konvertierenknopf) {
        const bool aktiv = n > 0;
        // Touches the button only when its state really changes, which spares needless redrawing;
        // 255 makes a control inactive.
        if (aktiv != bool(IsControlActive(b->Konvertierenknopf))) HiliteControl(b->Konvertierenknopf, aktiv ? 0 : 255);
    }
    if (b->Optionenknopf && b->Formatpopup) {
        const bool aktiv = Saveoptionenavailable(SInt16(GetControlValue(b->Formatpopup)));
        if (aktiv != bool(IsControlActive(b->Optionenknopf))) HiliteControl(b->Optionenknopf, aktiv ? 0 : 255);
    }
}

void Redrawiconleiste(Browserrec* b) {
    if (!b || !b->Browserfenster || b->Toolbarhoehe == 0 || !G_origingParameterPtr) return;
    Rect strip{};
    Iconrectholen(b, strip);
    // Erases the whole strip, so symbols, search field and conversion controls have to be drawn
    // after it.
    Browserhintergrunderaserect(strip);
    const RGBColor linie{0x6666, 0x6666, 0x6666};
    RGBForeColor(&linie);
    MoveTo(strip.left, strip.bottom);
    LineTo(strip.right, strip.bottom);
    Toolsymbolezeichnen(b);
    const SInt32 art = G_origingParameterPtr->Browsertoolicondisplaykind;
    const SInt32 anzahl = std::clamp<SInt32>(G_origingParameterPtr->Browsericoncount, 0, 19);
    Rect such{};
    if (art == 2) {
        // The search field starts behind the last symbol. Ten small symbols put it at 248 to 498.
        such = RedrawBox(anzahl * 24 + 8, 4, anzahl * 24 + 258, 26);
    } else {
        // Right of the conversion controls when they are shown.
        const SInt32 x1 = anzahl * (art == 0 ? 64 : 48) + 16 + (b->Actionpopup ? 430 : 0);
        such = RedrawBox(x1, 10, x1 + 250, 32);
    }
    Browserstandardfarbesetzen();
    EraseRoundRect(&such, 22, 22);
    FrameRoundRect(&such, 22, 22);
    // The inner box for the text, clear of the round ends. It is kept in the record and has to be
    // set before the text and the GPS line, which are placed by it.
    b->Suchfeldrect = RedrawBox(such.left + 22, such.top + 2, such.right - 15, such.bottom - 2);
    if (!b->Suchtext.empty()) {
        TextFont(0);
        TextSize(12);
        MoveTo(b->Suchfeldrect.left, SInt16(b->Suchfeldrect.top + 13));
        pv::qd::DrawUtf8Text(PrvPStringTextToUTF8(b->Suchtext.view()));
    }
    // The span of a loaded GPS track under the search field.
    if (art == 0 && G_gpxptr && G_gpxcount > 0) {
        TextFont(0);
        TextSize(9);
        MoveTo(SInt16(b->Suchfeldrect.left - 20), SInt16(b->Suchfeldrect.bottom + 20));
        // Takes the first and the last point as they stand in the array; no search for the
        // earliest or latest time is made.
        DrawString(pv::browser::Gpxspanne(G_gpxptr[0].Zeit, G_gpxptr[G_gpxcount - 1].Zeit));
        TextSize(12);
    }
    // The conversion controls stand on the strip just erased: drawn again
    // over it, or every full redraw (a resize, the drop area shown or
    // hidden) would wipe them off.
    for (ControlRef c : {b->Actionpopup, b->Formatpopup, b->Konvertierenknopf, b->Optionenknopf})
        if (c) Draw1Control(c);
}

namespace pv::browser {
bool Thumbnailzeichnen(const FSSpec& datei, const Rect& box) {
    // Looks through the entries of the open browser windows for the same file, known by parent
    // folder, volume and name, and reuses a preview already stored. The false at the end tells the
    // caller that nothing was drawn.
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes)
        for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) {
            if (e->Vorschaulaenge <= 0 || e->Elternordnerid != datei.parID || e->Volumenummer != datei.vRefNum ||
                Str255(e->Dateiname) != Str255(datei.name))
                continue;
            Vorschaubild bild;
            // An unreadable preview doesn't end the search; another window may hold the same file
            // with a good one.
            if (!Eintragsvorschaulesen(b, *e, bild)) continue;
            Pixelzeichnen(bild, box, false);
            return true;
        }
    return false;
}

Str255 Gpxspanne(SInt64 anfang, SInt64 ende) {
    Str255 text("GPX: "), teil;
    for (int k = 0; k < 2; ++k) {
        const SInt64 zeit = k == 0 ? anfang : ende;
        if (k == 1) text.append(" - ");
        // The time of day does not depend on the date; the date in 64 bits.
        Prvtimestring(UInt32((zeit % 86400 + 86400) % 86400), false, teil);
        text.append(teil);
        text.append(' ');
        Prvlongdatestring(zeit, 0, teil);
        text.append(teil);
    }
    return text;
}
}  // namespace pv::browser

void Browsertrennerzeichnen(SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten) {
    // With a divider width of 0 there is nothing to draw.
    if (Browsermoveoff() == 0) return;
    const Rect r = RedrawBox(links, oben, rechts, unten);
    const RGBColor dunkel{0x6666, 0x6666, 0x6666}, hell{0xE0E0, 0xE0E0, 0xE0E0}, fuellung{0xD0D0, 0xD0D0, 0xD0D0};
    RGBForeColor(&fuellung);
    PaintRect(&r);
    // The direction follows from the shape: 6 wide and 400 high is a vertical divider. A square
    // counts as horizontal.
    const bool hoch = unten - oben > rechts - links;
    RGBForeColor(&dunkel);
    if (hoch) {
        MoveTo(SInt16(links), SInt16(oben));
        LineTo(SInt16(links), SInt16(unten - 1));
        MoveTo(SInt16(rechts - 1), SInt16(oben));
        LineTo(SInt16(rechts - 1), SInt16(unten - 1));
    } else {
        MoveTo(SInt16(links), SInt16(oben));
        LineTo(SInt16(rechts - 1), SInt16(oben));
        MoveTo(SInt16(links), SInt16(unten - 1));
        LineTo(SInt16(rechts - 1), SInt16(unten - 1));
    }
    // The light line is drawn last, just inside the first dark one, and gives the bar its raised
    // look.
    RGBForeColor(&hell);
    if (hoch) {
        MoveTo(SInt16(links + 1), SInt16(oben));
        LineTo(SInt16(links + 1), SInt16(unten - 1));
    } else {
        MoveTo(SInt16(links), SInt16(oben + 1));
        LineTo(SInt16(rechts - 1), SInt16(oben + 1));
    }
    Browserstandardfarbesetzen();
}

// ---- The whole window

namespace {

void Hauptfensterzeichnen(Browserrec* b) {
    const Rect r = RedrawPort(b->Browserfenster);
    // Measures shared by the dividers below; a status line takes 15 pixels. The upright ones end
    // above status line and drop area.
    const SInt32 m = Browsermoveoff(), L = b->Statuszeilen * 15, D = b->Drophoehe, T = b->Toolbarhoehe;
    const SInt32 F = b->Favoritenhoehe, P = b->Previewbreite;
    Rect liste{}, items{}, fav{};
    Listerectholen(b, liste);
    Itemrectholen(b, items);
    Favoriterectholen(b, fav);
    if (b->Listebreite > 0 && !EmptyRect(&liste)) {
        // The 16 pixel corner right of and below the list, which the list's own drawing doesn't
        // reach.
        const Rect ecke = RedrawBox(liste.right, liste.bottom, liste.right + 16, liste.bottom + 16);
        Browserhintergrunderaserect(ecke);
    }
    // Comes before the panes because it places the controls and may correct the first visible
    // favourite, which Redrawfavorites then reads.
    Browsercontrolszeichnen(b, IsWindowActive(b->Browserfenster), liste, items, fav);
    Redrawbliste(b);
    if (F > 0) Redrawfavorites(b);
    if (b->Listebreite > 0) {
        Browsertrennerzeichnen(b->Listebreite - m, T - 1, b->Listebreite, r.bottom - L - D);
        if (F > 0) {
            const SInt32 y = r.bottom - L - D - F - 2;
            const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
            RGBForeColor(&weiss);
            MoveTo(0, SInt16(y));
            LineTo(SInt16(b->Listebreite - 12), SInt16(y));
            Browsertrennerzeichnen(0, y + 1, b->Listebreite - m, r.bottom + m - L - D - F - 2);
        }
    }
    Redrawthumbs(b);
    Browserzeileausgeben(b);
    // With a preview window of its own, the main window has no preview pane to draw, whatever
    // width is stored.
    if (!b->Previewfenster && P > 0) {
        Redrawbpreview(b);
        const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&weiss);
        MoveTo(SInt16(r.right - P), SInt16(T - 1));
        LineTo(SInt16(r.right - P), SInt16(r.bottom - L - D - 1));
        Browsertrennerzeichnen(r.right - P + 1, T - 1, r.right + m - P + 1, r.bottom - L - D);
    }
    if (D > 0) Redrawdrop(b);
    // Redraws the conversion controls as well, since erasing the strip removes what DrawControls
    // put there before.
    Redrawiconleiste(b);
    Browserstandardfarbesetzen();
}

}  // namespace

void Redrawbrowser(Browserrec* browser, WindowRef window, bool uhr, bool inUpdate) {
    // While the big preview is being drawn no second drawing starts. This return lies before
    // BeginUpdate, so the pair with EndUpdate is never left half done.
    if (!browser || !window || browser->Zeichnetbpreview) return;
    if (inUpdate) BeginUpdate(window);
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(window);
    const Rect ganz = RedrawPort(window);
    // A clip left behind by earlier drawing would hide parts of the window, so it is opened to the
    // whole port first.
    ClipRect(&ganz);
    if (window == browser->Browserfenster) Hauptfensterzeichnen(browser);
    else if (window == browser->Previewfenster) Redrawbpreview(browser);
    else if (window == browser->Iptcfenster) Redrawiptc(browser);
    else if (window == G_keywordwindowrec.Keywordfenster) Redrawkeywords(false);
    if (inUpdate) EndUpdate(window);
    SetPort(alt);
    (void)uhr;
}

void Refreshbrowsercontent(Browserrec* browser) {
    if (!browser || !browser->Browserfenster) return;
    // Draws as an update, so BeginUpdate limits the output to the window's invalid region.
    Redrawbrowser(browser, browser->Browserfenster, false, true);
}

// ---- Scroll bar actions

namespace {

// The control itself doesn't know its browser; the record is found through the window that owns
// it. The nil test has to come before GetControlOwner.
Browserrec* Schieberbrowser(ControlRef c) {
    Browserrec* b = nullptr;
    if (!c || !Browsersuchen(b, GetControlOwner(c))) return nullptr;
    return b;
}

// The new value of a scroll bar for a part code; the old one when unchanged.
SInt32 Schieberschritt(ControlRef c, ControlPartCode teil) {
    const SInt32 wert = GetControl32BitValue(c), ansicht = GetControlViewSize(c);
    // A page keeps one row of the old view in sight: with 8 visible it moves by 7. For a view of 0
    // or 1 it still moves by 1.
    const SInt32 seite = ansicht > 1 ? ansicht - 1 : 1;
    SInt32 neu = wert;
    switch (teil) {
        case kControlUpButtonPart: neu = wert - 1; break;
        case kControlDownButtonPart: neu = wert + 1; break;
        case kControlPageUpPart: neu = wert - seite; break;
        case kControlPageDownPart: neu = wert + seite; break;
        // Other parts, such as a dragged thumb, add no step: the control's present value is taken
        // over as it is.
        default: break;
    }
    neu = std::clamp(neu, GetControl32BitMinimum(c), GetControl32BitMaximum(c));
    SetControl32BitValue(c, neu);
    return neu;
}

bool Schiebergeaendert(ControlRef c, SInt32 neu) {
    // The reference holds the value last drawn. Browserschieberklick sets it before tracking
    // starts, so repeated calls without movement cause no redraw.
    if (SInt32(reinterpret_cast<intptr_t>(GetControlReference(c))) == neu) return false;
    SetControlReference(c, reinterpret_cast<SRefCon>(intptr_t(neu)));
    return true;
}

}  // namespace

namespace {

// One live action: the control's new value goes into the pane's field when
// it changed, and the pane is drawn anew.
void Schieberaktion(ControlRef c, ControlPartCode teil, SInt32 Browserrec::*feld, void (*zeichnen)(Browserrec*)) {
    Browserrec* b = Schieberbrowser(c);
    if (!b) return;
    const SInt32 neu = Schieberschritt(c, teil);
    // Skips only when both agree: the control hasn't moved and the field already holds the value.
    // If the field was changed elsewhere, the pane is still brought into line.
    if (!Schiebergeaendert(c, neu) && neu == b->*feld) return;
    b->*feld = neu;
    zeichnen(b);
    // Tracking holds up the event loop, so the new picture is sent to the screen at once.
    PrvFlushWindow(b->Browserfenster);
}

}  // namespace

// The live actions differ only in the field they fill and the routine that draws it.
// Browserschieberklick hands them to the control for the time of one press.
void Thumbscrollaktion(ControlRef c, ControlPartCode teil) {
    Schieberaktion(c, teil, &Browserrec::Erstezeile, Redrawthumbs);
}
void Ordnerscrollaktion(ControlRef c, ControlPartCode teil) {
    Schieberaktion(c, teil, &Browserrec::Ersteordnerzeile, Redrawbliste);
}
void Ordnerhscrollaktion(ControlRef c, ControlPartCode teil) {
    // Both bars of the folder list redraw the same pane; this one fills the sideways offset
    // instead of the first row.
    Schieberaktion(c, teil, &Browserrec::Listeoffset, Redrawbliste);
}
void Favoritenscrollaktion(ControlRef c, ControlPartCode teil) {
    Schieberaktion(c, teil, &Browserrec::Erstesfavorit, Redrawfavorites);
}
void Dropscrollaktion(ControlRef c, ControlPartCode teil) {
    Schieberaktion(c, teil, &Browserrec::Dropscrollwert, Redrawdrop);
}

// ---- Controls for the current layout (the window services' part)

void Browsercontrolszeichnen(Browserrec* b, bool aktiv, Rect liste, Rect, Rect favoriten) {
    if (!b || !b->Browserfenster) return;
    // The controls are moved first, then given their values and states, and drawn together at the
    // end, so that no half-set state is painted.
    Browsercontrolsverschieben(b);
    Scrollwertsetzen(b);
    SInt32 grundlinie = 0;
    // At least 1, because the visible rows are found by dividing by it.
    const SInt32 zeilenhoehe = std::max<SInt32>(1, Blistehoehe(b, grundlinie));
    if (b->Listeschieber) {
        if (b->Listebreite > 0) {
            ShowControl(b->Listeschieber);
            // Only whole rows count as visible: a list 330 high with rows of 16 gives 20.
            pv::windows::Zeilenschiebersetzen(b->Listeschieber, (liste.bottom - liste.top) / zeilenhoehe,
                                              SInt32(b->Ordnerzeilen.size()), b->Ersteordnerzeile);
        } else {
            // With the list pane closed both of its bars are hidden, or they would stand over the
            // grid.
            HideControl(b->Listeschieber);
        }
    }
    if (b->Listehschieber) {
        if (b->Listebreite > 0) {
            ShowControl(b->Listehschieber);
            SInt32 sichtbar = 0, breiteste = 0;
            Blistegetcurandmaxwidth(b, sichtbar, breiteste);
            pv::windows::Breitenschiebersetzen(b->Listehschieber, sichtbar, breiteste, b->Listeoffset);
        } else {
            HideControl(b->Listehschieber);
        }
    }
    if (b->Favoritenscrollbar && b->Favoritenhoehe > 0) {
        SInt32 erste = b->Erstesfavorit;
        pv::windows::Zeilenschiebersetzen(b->Favoritenscrollbar, (favoriten.bottom - favoriten.top) / zeilenhoehe,
                                          G_folderptr ? G_folderptr->Favoritecount : 0, erste);
        // The first favourite goes through a local copy, and what Zeilenschiebersetzen leaves in
        // it is written back to the record.
        b->Erstesfavorit = erste;
    }
    for (ControlRef c : {b->Thumbscrollbar, b->Listeschieber, b->Listehschieber, b->Favoritenscrollbar, b->Dropscrollbar})
        if (c) {
            // The bars follow the window: active in front, greyed behind. Bars that don't exist
            // are passed over.
            if (aktiv) ActivateControl(c);
            else DeactivateControl(c);
        }
    DrawControls(b->Browserfenster);
}

void Browserthumbscrollbarsetzen(Browserrec* browser) { Scrollwertsetzen(browser); }

void Printstr(const Str255& text, const Rect& rechteck) {
    // Byte 0 of a Str255 is its length, so the characters start at data + 1; the length is passed
    // separately because no zero byte ends them.
    PrvDrawTextBox(text.data + 1, text.length(), rechteck, teFlushLeft, 0, nullptr, nullptr);
}

void Printstrcentered(const Str255& text, const Rect& rechteck) {
    PrvDrawTextBox(text.data + 1, text.length(), rechteck, teCenter, 0, nullptr, nullptr);
}
