/*
 * Composes slides into pixel buffers and brings them to the show window. Slideinbufferzeichnen
 * scales and places an image with its logo and text in a buffer, and on request notes the result
 * in the Vorbereit fields of G_slideshowrec. Slideanzeigen then plays the transition, copies the
 * back buffer to the front one and moves those values to the Gezeigt fields. Redraws take the
 * picture from the front buffer, so the image is not composed again. The rest handles resizing,
 * preloaded images, the sound and the tool window's list.
 */
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowMovie.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvDisplayFade.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "bridges/PrvSound.h"
#include "bridges/PrvTextDrawing.h"
#include "effects/VideoEffects.h"
#include "fileio/FolderLists.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/Geometry.h"
#include "foundation/Stamps.h"
#include "prefs/FolderRecord.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Cursors.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideCommands.h"
#include "slideshow/SlideInfoLine.h"
#include "slideshow/SlideshowSettings.h"
#include "slideshow/SlideshowToolWindow.h"
#include "tools/ImageInformationTexts.h"
#include "windows/Screens.h"

namespace {

constexpr SInt16 kAnzeigeprotokolldatei = 2;  // the display log is the browser's error file

Slideshowrec& S() { return G_slideshowrec; }

SInt32 Breite(const Rect& r) { return r.right - r.left; }
SInt32 Hoehe(const Rect& r) { return r.bottom - r.top; }

Rect Puffergrenzen(GWorldPtr gw) {
    Rect r{};
    if (gw) PrvGetGWorldBounds(gw, &r);
    return r;
}

// The whole source into the whole destination.
void Ganzkopieren(GWorldPtr quelle, GWorldPtr ziel, SInt32 qualitaet) {
    const Rect q = Puffergrenzen(quelle), z = Puffergrenzen(ziel);
    PrvCopyGWorldScaled(quelle, ziel, &q, &z, qualitaet);
}

// Paints `r` of the current port in the colour.
void Malen(const Rect& r, const RGBColor& farbe) { RGBForeColorFillRect(&r, &farbe); }

void Fensterflush(WindowRef w) {
    if (w && IsValidWindowPtr(w)) QDFlushPortBuffer(GetWindowPort(w), nullptr);
}

// The leading byte gives the length of the sequence, and each further byte must have the form
// 10xxxxxx. 0xC3 0xA4 passes: 0xC3 >> 5 is 6, so two bytes. A lone 0x8A, a Mac Roman letter,
// matches no leading form and makes the text count as not UTF-8.
bool GueltigesUtf8(std::string_view t) {
    for (std::size_t i = 0; i < t.size();) {
        const auto c = static_cast<unsigned char>(t[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > t.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The text of a slide-text handle (UTF-8 lines ended by returns) in the
// drawing's encoding; a text that is not UTF-8 is taken as it is.
std::string Textvon(Handle text) {
    if (!text || !*text) return {};
    // The text in a handle has no terminating zero, so its length is the size of the handle.
    const std::string_view roh(*text, std::size_t(GetHandleSize(text)));
    return GueltigesUtf8(roh) ? pv::text::Utf8ToMacRoman(roh) : std::string(roh);
}

// The height of the text wrapped into `breite` pixels in the current port.
SInt32 Texthoehe(std::string_view text, SInt32 breite) {
    // The result depends on the font and size of the current port, which the caller must have set.
    // It is the line count times the line height: 3 lines of 15 pixels give 45.
    if (text.empty() || breite <= 0) return 0;
    SInt32 zeilenhoehe = 0;
    const Rect messbox{0, 0, 0, SInt16(breite)};
    const SInt32 zeilen = PrvDrawTextBox(text.data(), SInt32(text.size()), messbox, 1, 0, nullptr, &zeilenhoehe);
    return zeilen * zeilenhoehe;
}

// True when the shown and the prepared name share their first Gruppenlaenge characters: with 4,
// IMG_001 and IMG_002 belong together. An empty name never matches, so the first slide starts a
// new group.
bool Gleichegruppe(const Slideshowwerte& w) {
    if (!w.Gruppensprung) return false;
    const auto a = S().Gezeigtdatei.name.view().substr(0, std::size_t(w.Gruppenlaenge));
    const auto b = S().Vorbereitdatei.name.view().substr(0, std::size_t(w.Gruppenlaenge));
    return !a.empty() && a == b;
}

// Waits the ticks with the screen kept up to date (the black pause).
void Wartebisticks(UInt32 ticks) {
    const UInt32 bis = TickCount() + ticks;
    // The signed difference keeps the wait right when the tick counter wraps: with bis at 5 and
    // the counter at 0xFFFFFFFE it is still 7.
    while (SInt32(bis - TickCount()) > 0) {
        pv::ui::UpdateScreen();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

// Gives the place of a w by h image in bereich and, in quelle, the part of the image to show. That
// is the whole image unless it is cropped to fill the area. An unknown art leaves the image
// unscaled at 0, 0.
Rect Slidezielberechnen(SInt32 w, SInt32 h, const Rect& bereich, SInt32 art, SInt32 prozent, Rect& quelle) {
    quelle = Rect{0, 0, SInt16(h), SInt16(w)};
    Rect ziel = quelle;
    const SInt32 bw = Breite(bereich), bh = Hoehe(bereich);
    auto Beschneiden = [&] {
        if (bw <= 0 || bh <= 0 || w <= 0 || h <= 0) return;
        // The wider shape decides which side is cut. A 4000 by 3000 image in a 1600 by 900 area
        // keeps 4000 * 900 / 1600 = 2250 rows, from 375 to 2625. In a square area it loses columns
        // instead and keeps 3000 of them.
        if (double(bw) / bh > double(w) / h) {
            const SInt32 neu = SInt32(std::lround(double(w) * bh / bw));
            const SInt32 oben = (h - neu) / 2;
            quelle = Rect{SInt16(oben), 0, SInt16(oben + neu), SInt16(w)};
        } else {
            const SInt32 neu = SInt32(std::lround(double(h) * bw / bh));
            const SInt32 links = (w - neu) / 2;
            quelle = Rect{0, SInt16(links), SInt16(h), SInt16(links + neu)};
        }
        ziel = bereich;
    };
    switch (art) {
        case 0: AinBZentrierenMitScale(ziel, bereich); break;
        case 1:
            AinBZentrierenMitScale(ziel, bereich);
            Ainbvergroessern(ziel, bereich);
            break;
        case 2: Ainbfaktor2(ziel, bereich); break;
        case 3:
            // The product is formed in 64 bits before the division, so a large percentage cannot
            // overflow it. The scaled size then goes through the same placing as case 0.
            ziel = Rect{0, 0, SInt16(SInt64(h) * prozent / 100), SInt16(SInt64(w) * prozent / 100)};
            AinBZentrierenMitScale(ziel, bereich);
            break;
        case 4: ziel = bereich; break;
        case 5: Beschneiden(); break;
        // Wide and square images are cropped to fill the area; upright ones are placed whole as in
        // case 0.
        case 6:
            if (w >= h)
                Beschneiden();
            else
                AinBZentrierenMitScale(ziel, bereich);
            break;
        default: break;
    }
    return ziel;
}

// Fills the buffer with the background colour of the settings, which need not be black, and
// restores the caller's port.
void Slideshowschwaerzen(GWorldPtr puffer) {
    if (!puffer) return;
    CGrafPtr altport;
    GDHandle altgeraet;
    GetGWorld(&altport, &altgeraet);
    PrvSetGWorld(puffer);
    const Rect r = Puffergrenzen(puffer);
    Malen(r, Slideshowwerteholen().Hintergrund);
    SetGWorld(altport, altgeraet);
}

void Slideinbufferzeichnen(GWorldPtr quelle, GWorldPtr ziel, Handle text, bool textzeigen, Rect& bildrect,
                           const FSSpec& datei, OSType frametyp, SInt32 tiefe, Bildrec* bild, bool merken) {
    if (!ziel) return;
    const Slideshowwerte w = Slideshowwerteholen();
    const SInt32 qualitaet = w.Hochqualitaet ? 2 : -1;
    CGrafPtr altport;
    GDHandle altgeraet;
    GetGWorld(&altport, &altgeraet);
    PrvSetGWorld(ziel);
    const Rect grenzen = Puffergrenzen(ziel);
    // Font and size must be set before Texthoehe measures, or the strip reserved would not fit the
    // text drawn later.
    TextFont(SInt16(w.Schrift));
    TextSize(SInt16(w.Schriftgroesse));
    const std::string txt = textzeigen ? Textvon(text) : std::string();
    // The text gets at most half the buffer, so some room is left for the image: in a buffer 600
    // high a text of 400 is held to 300.
    const SInt32 texthoehe = std::min<SInt32>(Texthoehe(txt, Breite(grenzen)), Hoehe(grenzen) / 2);
    Slideshowschwaerzen(ziel);
    PrvSetGWorld(ziel);
    Rect bereich = grenzen;
    bereich.bottom = SInt16(bereich.bottom - texthoehe);

    SInt32 qw = 0, qh = 0;
    if (quelle) PrvGetGWorldSize(quelle, &qw, &qh);
    GWorldPtr flach = nullptr;  // the image over white when its transparency is not kept
    // The flattening goes into a copy, so the caller's image stays unchanged. If the copy cannot
    // be made, the source is drawn as it is.
    if (quelle && bild && bild->Alphagworld && !w.Transparenzbehalten &&
        PrvNewGWorld(&flach, qw, qh, 32, nullptr) == noErr) {
        Ganzkopieren(quelle, flach, -1);
        Doflattengworlds(flach, bild->Alphagworld, 255, 255, 255);
    }
    GWorldPtr src = flach ? flach : quelle;
    Rect qrect{};
    Rect zrect = Slidezielberechnen(qw, qh, bereich, w.Skalierungsart, w.Prozent, qrect);
    // Alignment 1 moves the image to the upper left of the area and 3 to the lower right. Other
    // values keep the place Slidezielberechnen chose.
    if (w.Ausrichtung == 1) OffsetRect(&zrect, bereich.left - zrect.left, bereich.top - zrect.top);
    if (w.Ausrichtung == 3) OffsetRect(&zrect, bereich.right - zrect.right, bereich.bottom - zrect.bottom);
    bildrect = zrect;

    if (src && qw > 0 && qh > 0) {
        // An enlarged image can reach beyond the area, and the clip keeps it out of the text
        // strip.
        ClipRect(&bereich);
        // The lock ends with this block, before flach, which it may hold, is disposed.
        pv::bridges::GWorldLock sperre(src);
        if (w.Kacheln && Breite(zrect) > 0 && Hoehe(zrect) > 0) {
            // The grid starts from the normal place of the image and steps back past the upper
            // left edge, so one tile lies exactly there. With left 300 and width 400 the columns
            // begin at -100, 300 and 700.
            SInt32 x0 = zrect.left, y0 = zrect.top;
            while (x0 > bereich.left) x0 -= Breite(zrect);
            while (y0 > bereich.top) y0 -= Hoehe(zrect);
            for (SInt32 y = y0; y < bereich.bottom; y += Hoehe(zrect))
                for (SInt32 x = x0; x < bereich.right; x += Breite(zrect)) {
                    Rect kachel{SInt16(y), SInt16(x), SInt16(y + Hoehe(zrect)), SInt16(x + Breite(zrect))};
                    Rect sicht{};
                    if (!SectRect(&kachel, &bereich, &sicht)) continue;
                    // The part of the tile inside the area, from the matching part of the source.
                    const double fx = double(Breite(qrect)) / Breite(kachel), fy = double(Hoehe(qrect)) / Hoehe(kachel);
                    // For the tile from -100 to 300 and a source 800 wide, fx is 2. The visible
                    // part from 0 to 300 then takes source columns 200 to 800.
                    Rect qteil{SInt16(qrect.top + std::lround((sicht.top - kachel.top) * fy)),
                               SInt16(qrect.left + std::lround((sicht.left - kachel.left) * fx)),
                               SInt16(qrect.top + std::lround((sicht.bottom - kachel.top) * fy)),
                               SInt16(qrect.left + std::lround((sicht.right - kachel.left) * fx))};
                    PrvCopyGWorldScaled(src, ziel, &qteil, &sicht, qualitaet);
                }
        } else {
            Rect sicht{};
            if (SectRect(&zrect, &bereich, &sicht)) {
                // An image that lies wholly inside is copied in one piece. Otherwise only the
                // visible part is copied, cut by the same proportion as for the tiles.
                if (EqualRect(&sicht, &zrect)) {
                    PrvCopyGWorldScaled(src, ziel, &qrect, &zrect, qualitaet);
                } else {
                    const double fx = double(Breite(qrect)) / Breite(zrect), fy = double(Hoehe(qrect)) / Hoehe(zrect);
                    Rect qteil{SInt16(qrect.top + std::lround((sicht.top - zrect.top) * fy)),
                               SInt16(qrect.left + std::lround((sicht.left - zrect.left) * fx)),
                               SInt16(qrect.top + std::lround((sicht.bottom - zrect.top) * fy)),
                               SInt16(qrect.left + std::lround((sicht.right - zrect.left) * fx))};
                    PrvCopyGWorldScaled(src, ziel, &qteil, &sicht, qualitaet);
                }
            }
        }
    }
    if (flach) PrvDisposeGWorld(&flach);

    // The logo at the chosen corner of the image; one that does not resolve
    // leaves the slide without.
    FSSpec logo;
    if (w.Logo && G_folderptr && G_folderptr->Slideshowlogoalias &&
        Getaliasspecrec(G_folderptr->Slideshowlogoalias, logo) == noErr) {
        Stempelplatz platz;
        platz.anker = w.Logoecke;
        // The corners count down the left side and then down the right: 0 upper left, 1 lower
        // left, 2 upper right, 3 lower right.
        const bool rechts = w.Logoecke >= 2, unten = w.Logoecke == 1 || w.Logoecke == 3;
        // The offset is the margin between the buffer edge and the image, so the logo follows the
        // image. With the buffer ending at 1000 and the image at 900 it is 100. An image past the
        // edge gives 0.
        platz.versatzx = std::max<SInt32>(0, rechts ? grenzen.right - zrect.right : zrect.left - grenzen.left);
        platz.versatzy = std::max<SInt32>(0, unten ? grenzen.bottom - zrect.bottom : zrect.top - grenzen.top);
        const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
        Pictlogoeinsetzen(bild, ziel, platz, logo, weiss, w.Logooption ? 1 : 0, w.Logodeckkraft);
        // The text below is drawn into the current port, so the buffer is selected again after the
        // logo call.
        PrvSetGWorld(ziel);
    }

    if (!txt.empty() && texthoehe > 0) {
        // The clip has to be widened first; it may still cover only the image area, which leaves
        // out the text strip.
        ClipRect(&grenzen);
        PenNormal();
        TextFont(SInt16(w.Schrift));
        TextSize(SInt16(w.Schriftgroesse));
        RGBForeColor(&w.Textfarbe);
        RGBBackColor(&w.Hintergrund);
        Rect box{bereich.bottom, bereich.left, SInt16(bereich.bottom + texthoehe), bereich.right};
        // When the image ends above the strip, the text moves up to follow it directly. With the
        // area ending at 550, the image at 400 and a text of 50, the box runs from 400 to 450.
        if (zrect.bottom < bereich.bottom) {
            box.top = zrect.bottom;
            box.bottom = SInt16(zrect.bottom + texthoehe);
        }
        PrvDrawTextBox(txt.data(), SInt32(txt.size()), box, 1, 0, nullptr, nullptr);
        ForeColor(blackColor);
        BackColor(whiteColor);
        TextFont(0);
        TextSize(12);
    }
    ClipRect(&grenzen);
    SetGWorld(altport, altgeraet);

    // Only a call with merken touches the show record, so other drawings do not disturb the slide
    // waiting to be shown.
    if (merken) {
        Slideshowrec& s = S();
        s.Vorbereitdatei = datei;
        s.Vorbereitframetyp = frametyp;
        s.Vorbereittiefe = tiefe;
        s.Vorbereitbildrect = zrect;
        // The scale is in percent of the source part used: 2000 source columns shown on 500 give
        // 25. An empty source counts as 100.
        s.Vorbereitskalierung = Breite(qrect) > 0 ? double(Breite(zrect)) / Breite(qrect) * 100.0 : 100.0;
    }
}

// The info line over the slide on screen (name, number, zoom, label, rating)
// when the settings ask for it.
void Infozeilezeichnen(const Slideshowwerte& werte) {
    const Slideshowrec& s = S();
    if (!werte.Infozeile || s.Gezeigtdatei.name.empty()) return;
    const Rect& a = s.Anzeigeflaeche;
    // Room for two lines of at least 12 points plus 8 pixels: size 14 gives 36 and size 9 gives
    // 32.
    const SInt16 hoehe = SInt16(std::max<SInt32>(werte.Schriftgroesse, 12) * 2 + 8);
    const Rect zeile{SInt16(a.top + 4), SInt16(a.left + 10), SInt16(std::min<SInt32>(a.bottom, a.top + 4 + hoehe)),
                     SInt16(a.right - 10)};
    if (zeile.right <= zeile.left || zeile.bottom <= zeile.top) return;
    // Both indexes count from 0, so each gets one added: index 0 of a list with last index 9 is
    // passed on as 1 of 10.
    Diashowdateinameausgeben(zeile, s.Gezeigtdatei, s.Aktindex + 1, G_dateianz + 1, s.Gezeigtframetyp,
                             s.Gezeigttiefe, G_slideshowsettingsptr->Nummeranzeigen != 0, s.Zoom, s.Labelanzeigen,
                             s.Gezeigtbewertung);
}

void Doredrawslideshow() {
    Slideshowrec& s = S();
    WindowRef w = s.Showfenster;
    if (!w || !IsValidWindowPtr(w)) return;
    const Slideshowwerte werte = Slideshowwerteholen();
    GrafPtr alt;
    GetPort(&alt);
    SetPort(GetWindowPort(w));
    Rect inhalt{};
    GetWindowPortBounds(w, &inhalt);
    ClipRect(&inhalt);
    // Around the display area in the background colour.
    const Rect& a = s.Anzeigeflaeche;
    // The upper and lower strips span the full width and the side strips only the height between
    // them, so they do not overlap. Empty ones are skipped below.
    const Rect streifen[4] = {
        Rect{inhalt.top, inhalt.left, a.top, inhalt.right},
        Rect{a.bottom, inhalt.left, inhalt.bottom, inhalt.right},
        Rect{a.top, inhalt.left, a.bottom, a.left},
        Rect{a.top, a.right, a.bottom, inhalt.right},
    };
    for (const Rect& r : streifen)
        if (r.right > r.left && r.bottom > r.top) Malen(r, werte.Hintergrund);
    if (s.Vorderpuffer) {
        const Rect q = Puffergrenzen(s.Vorderpuffer);
        // The target has the size of the buffer, not of the area, so the picture is not scaled
        // even when the two differ.
        Rect z{a.top, a.left, SInt16(a.top + Hoehe(q)), SInt16(a.left + Breite(q))};
        PrvDrawGWorldScaled(s.Vorderpuffer, w, q, z, ditherCopy, nullptr);
    } else {
        Malen(a, werte.Hintergrund);
    }
    Infozeilezeichnen(werte);
    s.Schwarz = false;
    if (werte.Zeitanzeige) Slideshowzeitzeichnen();
    ForeColor(blackColor);
    BackColor(whiteColor);
    SetPort(alt);
}

void Slideshowzeitzeichnen() {
    Slideshowrec& s = S();
    WindowRef w = s.Showfenster;
    if (!w || !IsValidWindowPtr(w)) return;
    const Slideshowwerte werte = Slideshowwerteholen();
    GrafPtr alt;
    GetPort(&alt);
    SetPort(GetWindowPort(w));
    TextFont(SInt16(werte.Schrift));
    TextSize(SInt16(werte.Schriftgroesse));
    TextFace(0);
    FontInfo fi{};
    GetFontInfo(&fi);
    // The width needs the font set above. With the area ending at 800 and a text of 50, the box
    // starts at 748 and the pen at 749, and filling the box first removes the previous time.
    const SInt32 breite = StringWidth(s.Zeittext.data);
    const Rect& a = s.Anzeigeflaeche;
    const Rect box{a.top, SInt16(a.right - breite - 2), SInt16(a.top + fi.ascent + fi.descent + fi.leading + 1), a.right};
    Malen(box, werte.Hintergrund);
    RGBForeColor(&werte.Textfarbe);
    MoveTo(SInt16(a.right - breite - 1), SInt16(a.top + fi.ascent + 1));
    DrawString(s.Zeittext.data);
    ForeColor(blackColor);
    BackColor(whiteColor);
    SetPort(alt);
}

void Slideanzeigen() {
    Slideshowrec& s = S();
    WindowRef w = s.Showfenster;
    if (!w || !IsValidWindowPtr(w)) return;
    const Slideshowwerte werte = Slideshowwerteholen();
    // Stored values outside 1 to 4 go to the nearest one, so 0 becomes 1. Kinds 1 and 3 redraw the
    // window from the front buffer, while 2 and 4 play an effect from one buffer to the other.
    const SInt32 art = std::clamp<SInt32>(werte.Uebergang, 1, 4);
    Handle effekt = art == 4 ? Geffekthdl : nullptr;
    ObscureCursor();
    GrafPtr alt;
    GetPort(&alt);
    SetPort(GetWindowPort(w));
    Rect inhalt{};
    GetWindowPortBounds(w, &inhalt);
    ClipRect(&inhalt);
    // The whole content is drawn below, so an update still pending for it is dropped and does not
    // draw the slide a second time.
    ValidWindowRect(w, &inhalt);

    // The tool window's list follows the slide: it stays among the nine
    // lines shown.
    if (ControlRef liste = Slideshowlistenschieber()) {
        SInt32 v = GetControl32BitValue(liste);
        if (s.Aktindex < v) v = s.Aktindex;
        if (s.Aktindex >= v + 9) v = s.Aktindex - 1;
        SetControl32BitValue(liste, std::clamp<SInt32>(v, 0, std::max<SInt32>(0, GetControl32BitMaximum(liste))));
    }

    // The group test compares the old slide with the new one, so it has to run before the Gezeigt
    // fields are overwritten below.
    if (art == 1 && werte.Schwarzpause && !Gleichegruppe(werte)) {
        const RGBColor schwarz{0, 0, 0};
        Malen(inhalt, schwarz);
        Fensterflush(w);
        // Milliseconds become ticks of a sixtieth of a second: 500 give 30.
        Wartebisticks(UInt32(SInt64(werte.Pausenms) * 60 / 1000));
    }
    // The effect needs the old picture in the front buffer and the new one in the back buffer, so
    // it must play before the copy that follows.
    if ((art == 2 || art == 4) && s.Vorderpuffer && s.Hinterpuffer)
        PrvPlayTransitionEffect(s.Vorderpuffer, s.Hinterpuffer, w, effekt, werte.Uebergangsschritte,
                                Point{s.Anzeigeflaeche.top, s.Anzeigeflaeche.left});
    if (s.Vorderpuffer && s.Hinterpuffer) Ganzkopieren(s.Hinterpuffer, s.Vorderpuffer, -1);
    s.Gezeigtskalierung = s.Vorbereitskalierung;
    s.Gezeigtdatei = s.Vorbereitdatei;
    s.Panx = s.Pany = 0;
    s.Gezeigtframetyp = s.Vorbereitframetyp;
    s.Gezeigttiefe = s.Vorbereittiefe;
    s.Zoom = s.Minimalzoom = s.Vorbereitskalierung;
    Slideshowmovieevent();
    UInt32 blende = 0;
    // For kind 3 the display goes dark before the new picture is drawn and comes back only after
    // the tool window is done, so none of the drawing is seen.
    if (art == 3) PrvFadeOutDisplay(&blende);
    // After an effect the picture is already on screen, so kinds 2 and 4 add only the info line
    // and the time.
    if (art == 1 || art == 3) {
        Doredrawslideshow();
        Fensterflush(w);
    } else {
        Infozeilezeichnen(werte);
        if (werte.Zeitanzeige) Slideshowzeitzeichnen();
        Fensterflush(w);
    }
    Slideshowmovieevent();
    Dodrawliste();
    Fensterflush(s.Toolfenster);
    if (art == 3) PrvFadeInDisplay(&blende);
    s.Schwarz = false;
    // The display log: each slide shown is an entry of the browser's error
    // file, with the file's path.
    if (werte.Anzeigeprotokoll && !s.Gezeigtdatei.name.empty()) {
        Str255 eintrag("Display file: ");
        eintrag.append(s.Gezeigtdatei.name.view());
        FehlerInDatei(eintrag, kAnzeigeprotokolldatei, &s.Gezeigtdatei);
    }
    if (werte.Zeitanzeige) Slideshowzeitzeichnen();
    s.Zweitgezeigt = false;
    SetPort(alt);
}

void Redrawslideshow(WindowRef window, bool inUpdate) {
    if (inUpdate) BeginUpdate(window);
    // Any window other than the show's, nil included, leads to the tool window being redrawn,
    // provided there is one.
    if (window && window == S().Showfenster)
        Doredrawslideshow();
    else if (S().Toolfenster)
        Doredrawtoolwindow();
    if (inUpdate) EndUpdate(window);
}

void Slideshowrecalculation() {
    Slideshowrec& s = S();
    WindowRef w = s.Showfenster;
    if (!w || !IsValidWindowPtr(w)) return;
    Rect inhalt{};
    GetWindowPortBounds(w, &inhalt);
    s.Anzeigeflaeche = inhalt;
    for (GWorldPtr* puffer : {&s.Vorderpuffer, &s.Hinterpuffer}) {
        if (!*puffer) continue;
        GWorldPtr neu = nullptr;
        // A buffer that cannot be made anew is kept at its old size. The minimum of 1 avoids
        // asking for an empty one.
        if (PrvNewGWorld(&neu, std::max<SInt32>(1, Breite(inhalt)), std::max<SInt32>(1, Hoehe(inhalt)), 32,
                         nullptr) != noErr)
            continue;
        // The old picture is stretched into the new buffer, so there is something to show until
        // the slide has been composed for the new size.
        Ganzkopieren(*puffer, neu, 0);
        PrvDisposeGWorld(puffer);
        *puffer = neu;
    }
    s.Vorbereitet = false;
    Redrawslideshow(w, true);
}

// The entry keeps its image and colour table; the caller only borrows them and must not dispose
// them. Both are nil when the index is outside the list or nothing was preloaded.
void Getaktbufferedimage(GWorldPtr& bild, CTabHandle& farbtabelle) {
    bild = nullptr;
    farbtabelle = nullptr;
    SInt32 i = 0;
    for (Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster, ++i)
        if (i == S().Aktindex) {
            bild = e->Vorladebild;
            farbtabelle = e->Vorladefarbtabelle;
            return;
        }
}

// Frees what was preloaded for the given entry and those after it. The entries themselves stay
// linked and can be loaded again.
void Bufferfreigeben(Dateinamenrec* erster) {
    for (Dateinamenrec* e = erster; e; e = e->Naechster) {
        PrvDisposeGWorld(&e->Vorladebild);
        PrvDisposeCTab(&e->Vorladefarbtabelle);
        PrvDisposeHandle(&e->Vorladebeschriftung);
        e->Vorladefilm = false;
    }
}

// The handle passed in is overwritten, not freed, so a caller that still owns a text must release
// it first.
void Slideshowcommenthdlerzeugen(Handle& text, Bildrec* bild) {
    text = nullptr;
    if (bild) Settexthdlfromsettings(bild, text, &Slideshowtextfelder().count);
}

void Slideshowmovieevent() {
    Slideshowrec& s = S();
    if (!s.Showfenster || !s.Tonfilm) return;
    // A true result ends the sound: it is disposed here, so this routine has to be called
    // regularly while a slide is up.
    if (PrvSoundTask(s.Tonfilm)) PrvDisposeSound(s.Tonfilm);
}

void Slideshowgroesseaendern(Point where) {
    WindowRef w = S().Showfenster;
    if (!w || !IsValidWindowPtr(w)) return;
    SInt32 breite = 0, hoehe = 0;
    // The user can drag between 400 and 4000 pixels each way. Without a new size the window and
    // buffers stay as they are.
    if (!Klickingrowbox(w, where, 400, 400, 4000, 4000, breite, hoehe)) return;
    Prvsizewindow(w, breite, hoehe, true);
    // This comes after the resizing because it reads the new bounds from the window.
    Slideshowrecalculation();
}

ControlRef Slideshowlistenschieber() { return S().Listenschieber; }

// The list takes the upper 120 pixels of the tool window without the 15 at the right edge. The
// rectangle is empty when there is no list or no window.
void Getslideshowlisterect(Rect& r) {
    r = Rect{};
    if (!Slideshowlistenschieber() || !S().Toolfenster) return;
    GetWindowPortBounds(S().Toolfenster, &r);
    r.left = 0;
    r.right = SInt16(r.right - 15);
    r.bottom = SInt16(r.top + 120);
}

namespace {
void Listerollen(SInt32 delta, bool zeichnen, WindowRef fenster) {
    ControlRef liste = Slideshowlistenschieber();
    if (!liste) return;
    // The outer limit has to be the lower one: with G_dateianz at 4 the upper bound is -5, and
    // only the maximum brings the value back to 0.
    const SInt32 neu = std::max<SInt32>(0, std::min<SInt32>(GetControl32BitValue(liste) + delta, G_dateianz - 9));
    SetControl32BitValue(liste, neu);
    if (!zeichnen) return;
    Dodrawliste();
    Fensterflush(fenster);
}
}  // namespace

// Up and down share one routine and differ only in the sign of the line count.
void Slideshowlistehoch(SInt32 zeilen, bool zeichnen, WindowRef fenster) { Listerollen(-zeilen, zeichnen, fenster); }
void Slideshowlisterunter(SInt32 zeilen, bool zeichnen, WindowRef fenster) { Listerollen(zeilen, zeichnen, fenster); }

void Doredrawtoolwindow() {
    WindowRef w = S().Toolfenster;
    if (!w) return;
    // The buttons draw into the current port: the tool window's, whichever
    // window was current before.
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(w);
    Dodrawliste();
    DrawControls(w);
    Toolbuttonsallezeichnen();
    // The flush comes once at the end, so the list, the controls and the buttons appear together.
    Fensterflush(w);
    SetPort(alt);
}
