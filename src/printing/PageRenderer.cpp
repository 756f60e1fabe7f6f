/*
 * Draws an image onto printed pages or into a preview buffer, both through Bildseite_ausgeben.
 * That method takes the margins, the caption's band and the information block off the paper in
 * this order, sizes the picture by the print method and goes through the layout again for each
 * tile when the picture is spread over several pages. Getprintpreviewgworld makes a white buffer
 * of the paper's size and runs the same path on it. Druckerabgleich supplies a colour-matched
 * copy, which replaces the image's pixels as the source when printing and leaves them unchanged.
 */
#include "printing/PageRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIccConversions.h"
#include "bridges/PrvProfileFiles.h"
#include "bridges/PrvTextDrawing.h"
#include "codecs/Iptc.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/TextEdit.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "printing/PrintSession.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "records/PrintObjects.h"
#include "windows/TextLayers.h"

namespace {

Parameterrec& Druckeinst() { return *G_origingParameterPtr; }

// A length setting in the user unit as device dots.
SInt32 Punkte(double wert, SInt32 aufloesung) {
    // Goes by way of centimetres: 1 cm at 300 dots per inch gives 118.
    return SInt32(std::lround(Incmholen(wert) / 2.54 * aufloesung));
}

// Sets only the font of the current port; size and style are up to the caller. An empty name falls
// back to the font of Genevasetzen.
void Schriftsetzen(const Str255& fontname) {
    if (fontname.empty()) {
        Genevasetzen();
        return;
    }
    short nummer = 0;
    GetFNum(fontname, &nummer);
    TextFont(nummer);
}

// Diagnostic lines (with "misc verbose console") go to standard error, as
// every diagnostic of the application does.

// The caption text with line feeds as returns (a copy; the image keeps its
// own).
std::string Bildunterschrift(Bildrec* bild) {
    const Iptcrec* iptc = bild->Iptcdaten ? Iptcrecholen(bild->Iptcdaten) : nullptr;
    // An empty result means no caption, and the page then keeps no band free for one.
    if (!iptc || !iptc->Caption) return {};
    // The length comes from the size of the block, not from a closing zero; zeros at the end are
    // then dropped.
    std::string text(iptc->Caption, std::size_t(GetPtrSize(iptc->Caption)));
    while (!text.empty() && text.back() == 0) text.pop_back();
    std::replace(text.begin(), text.end(), '\n', '\r');
    return text;
}

// The caption wrapped and centred into the box: the record's texts are
// UTF-8; bytes that are not (an old file's own character set, kept as read)
// are drawn as they are.
void Unterschriftzeichnen(const std::string& text, const Rect& box, SInt32* grundlinie) {
    // The measuring call asks for the baseline through grundlinie, the drawing call passes nil.
    if (pv::iptc::detail::IstUtf8(text))
        PrvDrawUtf8TextBox(text, box, teCenter, 0, grundlinie, nullptr);
    else
        PrvDrawTextBox(text.data(), SInt32(text.size()), box, teCenter, 0, grundlinie, nullptr);
}

void Rechteckausgeben(const char* was, const Rect& r) {
    // The order is left, top, right, bottom, unlike the order of the fields in a Rect.
    std::fprintf(stderr, "%s%d %d %d %d\n", was, r.left, r.top, r.right, r.bottom);
}

// Copies the part q of the source into a new white buffer of b x h pixels
// and depth (parts beyond the source stay white), and that buffer onto the
// current port's rectangle ziel; nothing when the buffer cannot be made.
void Ueberpufferzeichnen(GWorldPtr quelle, const Rect& q, SInt32 b, SInt32 h, short tiefe, const Rect& ziel,
                         bool gespraechig) {
    CGrafPtr port = nullptr;
    GDHandle geraet = nullptr;
    GetGWorld(&port, &geraet);
    GWorldPtr puffer = nullptr;
    const Rect r{0, 0, short(h), short(b)};
    if (NewGWorld(&puffer, tiefe, &r, nullptr, nullptr, 0) != noErr || !puffer) return;
    LockPixels(GetGWorldPixMap(puffer));
    SetGWorld(puffer, nullptr);
    const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
    // EraseRect fills with the background colour, so white has to be set first.
    RGBBackColor(&weiss);
    EraseRect(&r);
    // The same size as q, so this copy does not scale; scaling happens only on the way to ziel. If
    // b is 500 and q is 480 wide, 20 white columns remain and the picture keeps its scale.
    const Rect z{0, 0, short(q.bottom - q.top), short(q.right - q.left)};
    if (q.right > q.left && q.bottom > q.top)
        CopyBits(GetPortBitMapForCopyBits(quelle), GetPortBitMapForCopyBits(puffer), &q, &z, srcCopy, nullptr);
    // The drawing port has to be current again before the buffer is copied to it.
    SetGWorld(port, geraet);
    if (gespraechig) {
        Rechteckausgeben("Source rect ", q);
        Rechteckausgeben("Dest rect ", ziel);
    }
    Prvcopybitsgworldtografptr(puffer, port, r, ziel, srcCopy, nullptr);
    DisposeGWorld(puffer);
}

// A profile file read whole; released with the block.
struct Profildaten {
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    explicit Profildaten(const FSSpec* spec) {
        // Without a spec nothing is read. After a failed read both fields are cleared, so ok()
        // answers false and the destructor has nothing to release.
        if (spec && PrvReadFileData(*spec, daten, laenge) != noErr) {
            daten = nullptr;
            laenge = 0;
        }
    }
    ~Profildaten() {
        if (daten) DisposePtr(daten);
    }
    bool ok() const { return daten && laenge > 0; }
    // Two objects holding the same block would dispose of it twice, so copying is ruled out.
    Profildaten(const Profildaten&) = delete;
    Profildaten& operator=(const Profildaten&) = delete;
};

// spec is meaningful only when the answer is true.
bool Arbeitsprofil(FSSpec& spec) {
    return G_folderptr && G_folderptr->RGBalias && Getaliasspecrec(G_folderptr->RGBalias, spec) == noErr;
}

}  // namespace

// Matches a copy of the pixels from the image's profile to the printer's. The caller owns the
// copy; nil means that the page is drawn from the unmatched pixels.
GWorldPtr Druckerabgleich(Bildrec* bild, Prozentdialogrec* fortschritt) {
    if (!bild || !bild->Bildgworld) return nullptr;
    PixMapHandle pm = GetGWorldPixMap(bild->Bildgworld);
    // Only pixels of 32 bits are matched; other depths are printed as they are.
    if (!pm || (*pm)->pixelSize != 32) return nullptr;
    FSSpec drucker{}, arbeit{};
    const bool arbeitda = Arbeitsprofil(arbeit);
    bool druckerda = false;
    // With no printer profile chosen, the working profile is the target. druckerda decides whether
    // drucker is used at all.
    if (Druckeinst().Printprofilindex <= 1)
        druckerda = arbeitda, drucker = arbeit;
    else
        druckerda = PrvFindProfileByName(Druckeinst().Printerprofile, drucker) == 0;
    // The image's own profile comes first if it is active, then the working profile. With neither,
    // the matching is given up below.
    const FSSpec* bildprofil = bild->Farbprofilaktiv ? &bild->Farbprofilspec : arbeitda ? &arbeit : nullptr;
    Profildaten ziel(druckerda ? &drucker : nullptr), quelle(bildprofil);
    if (!ziel.ok() || !quelle.ok()) return nullptr;
    GWorldPtr kopie = nullptr;
    Rect grenzen = (*pm)->bounds;
    if (NewGWorld(&kopie, 32, &grenzen, (*pm)->pmTable, nullptr, 0) != noErr || !kopie) return nullptr;
    LockPixels(GetGWorldPixMap(kopie));
    const bool gesperrt = PrvIsGWorldLocked(bild->Bildgworld) != 0;
    // Locks the source only if it was not locked before, and only that lock is undone after the
    // copy.
    if (!gesperrt) LockPixels(pm);
    CGrafPtr alt = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&alt, &altgeraet);
    // CopyBits takes the colours of the current port, so the copy is made current and set to black
    // on white; otherwise the pixels could be tinted.
    SetGWorld(kopie, nullptr);
    ForeColor(blackColor);
    BackColor(whiteColor);
    CopyBits(GetPortBitMapForCopyBits(bild->Bildgworld), GetPortBitMapForCopyBits(kopie), &grenzen, &grenzen, srcCopy,
             nullptr);
    SetGWorld(alt, altgeraet);
    if (!gesperrt) UnlockPixels(pm);
    constexpr SInt32 kStill = 99;  // no error reports of the engine
    // The conversion changes the copy in place. After a failure the copy may be half converted, so
    // it is thrown away.
    if (PrvConvertToProfile(kopie, quelle.daten, quelle.laenge, ziel.daten, ziel.laenge, fortschritt,
                            Druckeinst().Openiccconversion, kStill) != 0) {
        DisposeGWorld(kopie);
        return nullptr;
    }
    return kopie;
}

// A nil vorschau means printing. The caller then begins the first page and ends the last one, as
// this method ends and begins pages only between two tiles. seiten receives the number of pages
// the picture needs.
void Bildseite_ausgeben(const Str255& fontname, SInt16 fontsize, bool interaktiv, const Rect* vorschau, SInt32& seiten,
                        Bildrec* bild) {
    // Set before the first way out, so the caller has a valid count even if nothing is drawn.
    seiten = 1;
    if (!bild || !bild->Bildgworld || !G_pageformat) return;
    const bool drucken = vorschau == nullptr;
    if (drucken) PrintSetPort(G_printsession);
    // Text layers print with the picture: drawn into its pixels for the time
    // of the page, which get their own pixels back afterwards (the layers
    // stay editable).
    const pv::layers::Geflachtfuerspeichern flach(bild);
    const bool gespraechig = Druckeinst().Miscverboseconsole != 0;
    bool kacheln = false;
    SInt32 kachel = 0, spalten = 0, zeilen = 0, vollbreite = 0, vollhoehe = 0;
    // Taken once the text layers are in the pixels, so that both the direct source and the matched
    // copy below contain them.
    GWorldPtr quelle = bild->Bildgworld;
    // Colour matching for the printer, on a copy of the pixels.
    struct Abgleich {
        // Releases the matched copy on each way out, including a cancelled question and a page
        // that cannot begin.
        GWorldPtr welt = nullptr;
        ~Abgleich() {
            if (welt) DisposeGWorld(welt);
        }
    } abgleich;
    // The preview is drawn from the unmatched pixels. If the matching yields nothing, quelle stays
    // the image's own world.
    if (drucken && Druckeinst().Displayusecolormatching) {
        abgleich.welt = Druckerabgleich(bild, nullptr);
        if (abgleich.welt) quelle = abgleich.welt;
    }
    const SInt32 groesse = fontsize ? fontsize : 10;
    const std::string unterschrift = Druckeinst().Printiptccaption ? Bildunterschrift(bild) : std::string();
    Rect unterschriftbox{};
    SInt32 unterschrifthoehe = 0;
    SInt32 unterschriftgroesse = 0;

    // One turn draws one page. The caption's measures, the tile counter and the full size live
    // outside the loop and carry over; the rectangles are worked out again in each turn.
    for (;;) {
        // Page layout.
        Rect papier{}, seite{};
        if (drucken) {
            PrintGetPaperRect(G_printsession, G_pageformat, &papier);
            PrintGetPageRect(G_printsession, G_pageformat, &seite);
        } else {
            // The preview has no unprintable edge, so paper and page are the same rectangle.
            papier = seite = *vorschau;
        }
        SInt32 aufh = 72, aufv = 72;
        PrintGetResolution(G_pageformat, &aufh, &aufv);
        // A zero resolution would divide by zero everywhere below.
        if (aufh <= 0) aufh = 72;
        if (aufv <= 0) aufv = 72;
        if (gespraechig) {
            Rechteckausgeben("Paper rect ", papier);
            Rechteckausgeben("Page rect ", seite);
            std::fprintf(stderr, "Print mode %d\n", Druckeinst().Printmethod);
        }
        SInt32 ueberlappungh = Punkte(Druckeinst().Printoverlap, aufh), ueberlappungv = Punkte(Druckeinst().Printoverlap, aufv);
        Rect druckbar = papier;
        druckbar.left = short(druckbar.left + Punkte(Druckeinst().Catalogmarginleft, aufh));
        druckbar.right = short(druckbar.right - Punkte(Druckeinst().Catalogmarginright, aufh));
        druckbar.top = short(druckbar.top + Punkte(Druckeinst().Catalogmargintop, aufv));
        druckbar.bottom = short(druckbar.bottom - Punkte(Druckeinst().Catalogmarginbottom, aufv));
        // The margins count from the paper's edge, but nothing may lie outside the printable area.
        // With the paper's left at -18 and the page's at 0, a margin of 28 gives 10, while one of
        // 10 gives -8 and is cut to 0.
        SectRect(&druckbar, &seite, &druckbar);

        // The caption is measured in the first turn only, before the picture's size is known,
        // because its height reduces the room for the picture.
        if (!unterschrift.empty() && !kacheln && kachel == 0) {
            Schriftsetzen(fontname);
            unterschriftgroesse = drucken ? groesse * aufv / 72 : groesse;
            TextSize(short(unterschriftgroesse));
            TextFace(0);
            GWorldPtr mess = nullptr;
            // The caption is drawn into a buffer of one bit per pixel just to find its height.
            // Each side is at least 1, since an empty rectangle makes no world.
            Rect messrect{0, 0, short(std::max(1, druckbar.bottom - druckbar.top)),
                          short(std::max(1, druckbar.right - druckbar.left))};
            if (NewGWorld(&mess, 1, &messrect, nullptr, nullptr, 0) == noErr && mess) {
                CGrafPtr alt = nullptr;
                GDHandle altgeraet = nullptr;
                GetGWorld(&alt, &altgeraet);
                // A new world starts with its own text settings, so font and size have to be
                // carried over for the measure to fit the later drawing.
                const short schrift = alt->txFont;
                LockPixels(GetGWorldPixMap(mess));
                SetGWorld(mess, nullptr);
                TextFont(schrift);
                TextSize(short(unterschriftgroesse));
                SInt32 grundlinie = 0;
                Unterschriftzeichnen(unterschrift, messrect, &grundlinie);
                SetGWorld(alt, altgeraet);
                DisposeGWorld(mess);
                // The baseline reported plus 3 dots; a baseline of 40 keeps 43 free.
                unterschrifthoehe = grundlinie + 3;
                // Remembered before the area is shortened, so the box still reaches down to the
                // old lower edge. Its top is set once the picture's place is known.
                unterschriftbox = druckbar;
                druckbar.bottom = short(druckbar.bottom - unterschrifthoehe);
            }
        }
        // Moves druckbar.top below the block, so it has to come before the free size is taken.
        if (Druckeinst().Printadditionaldetails) Bildinfokopfdrucken(druckbar, aufh, aufv, fontname, fontsize, bild);
        // Wide margins can cross over; the room then counts as 0, not as negative.
        const SInt32 freibreite = std::max(0, druckbar.right - druckbar.left);
        const SInt32 freihoehe = std::max(0, druckbar.bottom - druckbar.top);

        // Source.
        Rect quellrect{0, 0, short(bild->Bildhoehe), short(bild->Bildbreite)};
        // With Printall off, only the part seen in the window is printed. An inner width of 415 at
        // zoom 2 gives (415 - 15) / 2 = 200 pixels, limited to what lies right of the scroll
        // offset.
        if (!Druckeinst().Printall && bild->Bildfenster && bild->Zoomfaktorx > 0 && bild->Zoomfaktory > 0) {
            Rect fenster{};
            GetWindowPortBounds(bild->Bildfenster, &fenster);
            const SInt32 sichtbreite = std::min<SInt32>(
                SInt32(std::lround((fenster.right - fenster.left - 15) / bild->Zoomfaktorx)),
                bild->Bildbreite - bild->Srcoffsetx);
            const SInt32 sichthoehe = std::min<SInt32>(
                SInt32(std::lround((fenster.bottom - fenster.top - 15) / bild->Zoomfaktory)),
                bild->Bildhoehe - bild->Srcoffsety);
            quellrect = Rect{short(bild->Srcoffsety), short(bild->Srcoffsetx), short(bild->Srcoffsety + std::max(1, sichthoehe)),
                             short(bild->Srcoffsetx + std::max(1, sichtbreite))};
        }
        // At least 1 each, because both sides serve as divisors below.
        const SInt32 qb = std::max(1, quellrect.right - quellrect.left), qh = std::max(1, quellrect.bottom - quellrect.top);
        // An image without a resolution counts as 72 pixels per inch.
        const double bildaufh = bild->Aufloesungx > 0 ? bild->Aufloesungx : 72.0;
        const double bildaufv = bild->Aufloesungy > 0 ? bild->Aufloesungy : 72.0;

        // Destination size.
        SInt32 zb = 0, zh = 0;
        // The size is chosen in the first turn only. In later turns the tile's share of vollbreite
        // and vollhoehe takes its place.
        if (kachel == 0) {
            // Fills the free width and lets the height follow: 400 x 300 pixels in a width of 500
            // give 500 x 375. The product is formed in 64 bits, as it can exceed 32.
            auto einpassen = [&] {
                zb = freibreite;
                zh = SInt32(SInt64(freibreite) * qh / qb);
            };
            // Only ever makes the picture smaller, first to the width and then to the height, and
            // keeps its proportions: 1000 x 800 in an area of 500 x 300 becomes 500 x 400 and then
            // 375 x 300.
            auto verkleinern = [&] {
                if (zb > freibreite && zb > 0) {
                    zh = SInt32(SInt64(zh) * freibreite / zb);
                    zb = freibreite;
                }
                if (zh > freihoehe && zh > 0) {
                    zb = SInt32(SInt64(zb) * freihoehe / zh);
                    zh = freihoehe;
                }
            };
            switch (Druckeinst().Printmethod) {
                // The whole picture as large as the area allows: 500 x 375 in an area of 500 x 300
                // is reduced to 400 x 300.
                case 1:
                    einpassen();
                    if (zh > freihoehe && zh > 0) {
                        zb = SInt32(SInt64(freibreite) * freihoehe / zh);
                        zh = freihoehe;
                    }
                    break;
                // The picture covers the whole area and may run over it: pixels of 1000 x 500 in
                // an area of 500 x 300 give 500 x 250 first and then 600 x 300.
                case 2:
                    einpassen();
                    if (zh < freihoehe && zh > 0) {
                        zb = SInt32(SInt64(freibreite) * freihoehe / zh);
                        zh = freihoehe;
                    }
                    break;
                // The natural size times the scale: 600 pixels at 300 per inch are 1200 dots on a
                // printer with 600, and 600 dots at a scale of 0.5.
                case 3:
                    zb = SInt32(std::lround(qb * aufh / bildaufh * Druckeinst().Printscale));
                    zh = SInt32(std::lround(qh * aufv / bildaufv * Druckeinst().Printscale));
                    break;
                // Natural size, kept if it fits. The behaviour setting matters only for a picture
                // that is too large.
                default: {
                    zb = SInt32(std::lround(qb * aufh / bildaufh));
                    zh = SInt32(std::lround(qh * aufv / bildaufv));
                    if (zb <= freibreite && zh <= freihoehe) break;
                    // 3 spreads the picture over tiles, 2 leaves it too large, 1 reduces it and 0
                    // asks. Where nobody can be asked, 0 reduces as well.
                    const SInt32 verhalten = Druckeinst().Printbehaviour;
                    if (verhalten == 3) {
                        kacheln = true;
                    } else if (verhalten == 2) {
                    } else if (!interaktiv || G_twainprint || verhalten == 1) {
                        verkleinern();
                    } else if (verhalten == 0) {
                        // Ask, unless the sizes agree to two decimals.
                        const bool metrisch = Druckeinst().Metricnumbers != 0;
                        const double f = metrisch ? 2.54 : 1.0;
                        Str255 einheit, t1, t2;
                        Stringholen(metrisch ? 258 : 259, einheit);
                        auto zahl = [](double v) {
                            Str255 s;
                            Extendedinstring(v, 2, s, false);
                            return s;
                        };
                        const double bw = qb / bildaufh * f, bh = qh / bildaufv * f;
                        const double fw = double(freibreite) / aufh * f, fh = double(freihoehe) / aufv * f;
                        const double rbw = std::round(bw * 100) / 100, rbh = std::round(bh * 100) / 100;
                        const double rfw = std::round(fw * 100) / 100, rfh = std::round(fh * 100) / 100;
                        // A picture of 21.004 cm on a free width of 21.00 would show two equal
                        // numbers in the question, so it is reduced without asking. In the preview
                        // no question appears and a larger picture keeps its size.
                        if (rfw >= rbw && rfh >= rbh) {
                            verkleinern();
                        } else if (drucken) {
                            t1 = zahl(bw);
                            t1.append(" x ");
                            t1.append(zahl(bh));
                            t1.append(" ");
                            t1.append(einheit);
                            t2 = zahl(fw);
                            t2.append(" x ");
                            t2.append(zahl(fh));
                            t2.append(" ");
                            t2.append(einheit);
                            // Answer 1 reduces the picture and 3 cancels; any other prints it at
                            // full size, running over the area.
                            const SInt16 antwort = Alrtausfuehrenmitrueckgabe(530, 0, t1, t2);
                            if (antwort == 1) {
                                verkleinern();
                            } else if (antwort == 3) {
                                // The session carries the cancelling to the caller, since this
                                // method returns no status. The page begun is left for the caller
                                // to end.
                                PrintSetError(G_printsession, kPrintCancelled);
                                return;
                            }
                        }
                    }
                    break;
                }
            }
        }
        // Tiles.
        if (kacheln && kachel == 0) {
            // Tiles not larger than their overlap would never end: the
            // overlap then counts as 0 in that direction.
            if (freibreite <= ueberlappungh) ueberlappungh = 0;
            if (freihoehe <= ueberlappungv) ueberlappungv = 0;
            if (freibreite <= 0 || freihoehe <= 0) {
                kacheln = false;
            } else {
                // Each tile advances by the free width less the overlap, and a remainder needs one
                // more tile. A width of 1100 with 500 free and an overlap of 20 gives steps of
                // 480, so 2 and a rest of 140, which makes 3 columns.
                spalten = zb / (freibreite - ueberlappungh) + (zb % (freibreite - ueberlappungh) ? 1 : 0);
                zeilen = zh / (freihoehe - ueberlappungv) + (zh % (freihoehe - ueberlappungv) ? 1 : 0);
                if (spalten == 0 && zeilen == 0) {
                    kacheln = false;
                } else {
                    spalten = std::max<SInt32>(1, spalten);
                    zeilen = std::max<SInt32>(1, zeilen);
                    // Kept for the later turns, as zb and zh become the size of a single tile
                    // below.
                    vollbreite = zb;
                    vollhoehe = zh;
                    seiten = spalten * zeilen;
                }
            }
        }
        SInt32 spalte = 0, zeile = 0;
        if (kacheln) {
            // The overlaps are calculated afresh in each turn, so the rule for small areas has to
            // be applied here too; otherwise the step could be 0 or negative.
            if (freibreite <= ueberlappungh) ueberlappungh = 0;
            if (freihoehe <= ueberlappungv) ueberlappungv = 0;
            // Tiles run from left to right and then down: with 3 columns, tile 4 is the second
            // column of the second row.
            spalte = kachel % spalten;
            zeile = kachel / spalten;
            // The last column and the last row take what is left, in the example above 1100 - 2 *
            // 480 = 140; the others fill the free area.
            zb = spalte == spalten - 1 ? vollbreite - spalte * (freibreite - ueberlappungh) : freibreite;
            zh = zeile == zeilen - 1 ? vollhoehe - zeile * (freihoehe - ueberlappungv) : freihoehe;
        }
        // Placement.
        Rect ziel{druckbar.top, druckbar.left, short(druckbar.top + zh), short(druckbar.left + zb)};
        // Nine places in a grid of three by three: the remainder by 3 is the column and the
        // quotient is the row, so 5 means right and middle. Values outside are held at 0 or 8.
        const SInt32 pos = std::clamp<SInt32>(Druckeinst().Printposition, 0, 8);
        // The offset turns negative for a picture larger than the area: 600 centred in 500 moves
        // by -50 and runs over equally on both sides.
        const SInt32 dx = pos % 3 == 1 ? (freibreite - zb) / 2 : pos % 3 == 2 ? freibreite - zb : 0;
        const SInt32 dy = pos / 3 == 1 ? (freihoehe - zh) / 2 : pos / 3 == 2 ? freihoehe - zh : 0;
        OffsetRect(&ziel, short(dx), short(dy));

        // Drawing.
        const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&schwarz);
        RGBBackColor(&weiss);
        // The caption goes right below the picture, wherever that was placed, and is left out when
        // the picture is tiled or no height remains for it.
        if (unterschrifthoehe > 0 && !kacheln) {
            Rect box = unterschriftbox;
            box.top = short(ziel.bottom + 3);
            Schriftsetzen(fontname);
            TextSize(short(unterschriftgroesse));
            TextFace(0);
            if (box.bottom > box.top)
                Unterschriftzeichnen(unterschrift, box, nullptr);
        }
        PixMapHandle pm = GetGWorldPixMap(quelle);
        LockPixels(pm);
        CGrafPtr port = nullptr;
        GDHandle geraet = nullptr;
        GetGWorld(&port, &geraet);
        const int tiefe = (*pm)->pixelSize;
        if (kacheln) {
            // Converts the tile's size and position from dots back to image pixels: 480 dots at
            // 600 per inch are 240 pixels of an image with 300 per inch.
            const SInt32 kb = SInt32(std::lround(zb * bildaufh / aufh)), kh = SInt32(std::lround(zh * bildaufv / aufv));
            const SInt32 kx = SInt32(std::lround(spalte * (freibreite - ueberlappungh) * bildaufh / aufh));
            const SInt32 ky = SInt32(std::lround(zeile * (freihoehe - ueberlappungv) * bildaufv / aufv));
            // Rounding can reach past the last pixel, so q ends at the image's edge. The buffer
            // keeps the full kb x kh and with it the scale of the tile.
            const Rect q{short(ky), short(kx), short(std::min<SInt32>(ky + kh, bild->Bildhoehe)),
                         short(std::min<SInt32>(kx + kb, bild->Bildbreite))};
            Ueberpufferzeichnen(quelle, q, std::max(1, kb), std::max(1, kh), tiefe == 1 ? 1 : 32, ziel, gespraechig);
        } else if (Druckeinst().Printcatalogforce32bit && tiefe < 32) {
            // Shallower pixels pass through a 32-bit buffer of the same pixel size when the
            // setting asks for it; only the copy from there to the page scales them.
            Ueberpufferzeichnen(quelle, quellrect, qb, qh, 32, ziel, gespraechig);
        } else {
            if (gespraechig) {
                Rechteckausgeben("Source rect ", quellrect);
                Rechteckausgeben("Dest rect ", ziel);
            }
            Prvcopybitsgworldtografptr(quelle, port, quellrect, ziel, srcCopy, nullptr);
        }
        UnlockPixels(pm);
        // The counter moves only while tiling. The preview stops after the first tile and tells
        // the total through seiten.
        if (kacheln && ++kachel < spalten * zeilen && drucken) {
            PrintEndPage(G_printsession);
            if (PrintBeginPage(G_printsession, G_pageformat) != 0) return;
            continue;
        }
        return;
    }
}

// On success the buffer belongs to the caller and its pixels stay locked. If it cannot be made,
// puffer is nil and seiten is left unchanged.
void Getprintpreviewgworld(GWorldPtr& puffer, SInt32& seiten, Bildrec* bild) {
    puffer = nullptr;
    if (!bild || !G_pageformat) return;
    Rect papier{};
    PrintGetPaperRect(G_printsession, G_pageformat, &papier);
    SInt32 breite = papier.right - papier.left, hoehe = papier.bottom - papier.top;
    // Turns the sheet when paper and picture lie differently: a paper of 595 x 842 and a picture
    // of 800 x 600 give a preview of 842 x 595. A square picture or paper never causes a turn.
    if (Druckeinst().Printsmartimagerotation &&
        ((breite > hoehe && bild->Bildbreite < bild->Bildhoehe) || (breite < hoehe && bild->Bildbreite > bild->Bildhoehe)))
        std::swap(breite, hoehe);
    const Rect r{0, 0, short(std::max(1, hoehe)), short(std::max(1, breite))};
    if (NewGWorld(&puffer, 32, &r, nullptr, nullptr, 0) != noErr || !puffer) {
        puffer = nullptr;
        return;
    }
    LockPixels(GetGWorldPixMap(puffer));
    Str255 fontname;
    // The setting holds a font number, while the drawing takes a name.
    GetFontName(short(Druckeinst().Printpicturefontnumber), fontname);
    CGrafPtr alt = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&alt, &altgeraet);
    SetGWorld(puffer, nullptr);
    const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
    // PaintRect uses the foreground colour, so it is white for the sheet and black again before
    // the page is drawn.
    RGBForeColor(&weiss);
    PaintRect(&r);
    RGBForeColor(&schwarz);
    RGBBackColor(&weiss);
    // Passing true for interaktiv keeps the undecided behaviour from reducing the picture, and the
    // rectangle keeps the question from appearing; the preview thus shows a large picture at full
    // size.
    Bildseite_ausgeben(fontname, SInt16(Druckeinst().Printpicturefontsize), true, &r, seiten, bild);
    SetGWorld(alt, altgeraet);
}
