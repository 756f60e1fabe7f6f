/*
 * Lays a frame picture from a JPEG file over an image by turning it into the image's alpha
 * channel. Edgeandframefilter collects the frame files, runs a dialog with a scrolling thumbnail
 * list and a reduced preview, and afterwards scales the placement chosen there up to the real
 * image for Rahmenanwenden. List, chosen frame, mask and placement are shared by the callbacks
 * through a state record that a global pointer names during the dialog loop. Whenever the frame or
 * its place changes, the mask must be rebuilt before the preview is redrawn, because the preview
 * shows the image through that mask.
 */
#include "effects/EdgeAndFrame.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "bridges/PrvBundle.h"
#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Strings.h"
#include "foundation/HandlerInstallation.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SupportFolders.h"
#include "processing/AlphaChannel.h"
#include "processing/DepthChange.h"
#include "tools/RubberBand.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/WindowTitles.h"

namespace pv::effects {

// Loads through a temporary image record and takes just the pixels out of it; the caller owns the
// buffer. Rahmenladen passes a seite of 0 for the frame itself, Listezeichnen the side of the
// square for a thumbnail.
GWorldPtr Bildladen32(const FSSpec& datei, SInt32 seite, SInt32 kontext) {
    Bildrec* b = nullptr;
    if (!Bildladen(1, b, true, datei, false, kontext, false, seite > 0, seite, seite, false, nullptr, nullptr) || !b)
        return nullptr;
    GWorldPtr gw = nullptr;
    if (b->Bildgworld && Pixmapnach32bit(b, false, 0, 1)) {
        gw = b->Bildgworld;
        // Detached first, since closing the record would otherwise take the pixels along.
        // Fensterinhaltloeschen runs after a failed conversion too, so the record goes in both
        // cases.
        b->Bildgworld = nullptr;
    }
    Fensterinhaltloeschen(b);
    return gw;
}

}  // namespace pv::effects

namespace {

enum : SInt16 { kEdgeAndFrameOk = 1, kEdgeAndFrameAbbrechen = 2, kListe = 4, kEdgeAndFrameVorschau = 5, kText = 6, kWeissfuellen = 7 };
constexpr SInt16 kGriff = 10;         // side of the corner handles
constexpr SInt16 kScrollbreite = 16;

using pv::effects::Bildladen32;

// The callbacks' shared state. liste, vorschaubilder and versucht have one entry per frame file
// under the same index. platz and bildrect are in dialog coordinates, while maske and
// vorschaupixel begin at 0, 0 and have the size of bildrect.
struct EdgeAndFrameZustand {
    Bildrec* bild = nullptr;
    DialogRef dialog = nullptr;
    std::vector<pv::effects::Rahmendatei> liste;
    std::vector<GWorldPtr> vorschaubilder;  // thumbnails, made when first shown
    std::vector<bool> versucht;
    Rect listenrect{};
    SInt32 zellenbreite = 0, zeilenhoehe = 1, sichtbar = 1;
    ControlRef scrollbalken = nullptr;
    SInt32 gewaehlt = 0;
    GWorldPtr vorschaupixel = nullptr;
    Rect bildrect{};  // where the reduced image lies in the dialog
    GWorldPtr maske = nullptr;
    GWorldPtr rahmenpixel = nullptr;  // the chosen frame, complemented
    Rect platz{};  // the frame over the reduced image, dialog coordinates
    Rect vorschaurect{};

    // Frees the buffers on whichever way Edgeandframefilter returns, Cancel and the early exits
    // included.
    ~EdgeAndFrameZustand() {
        for (GWorldPtr& g : vorschaubilder) PrvDisposeGWorld(&g);
        PrvDisposeGWorld(&vorschaupixel);
        PrvDisposeGWorld(&maske);
        PrvDisposeGWorld(&rahmenpixel);
    }
};
EdgeAndFrameZustand* g_edgeAndFrameZustand = nullptr;

// a scaled (up or down, proportions kept) to fill b in one direction and
// centred in it: a frame always spans the picture it frames.
Rect Einpassen(const Rect& a, const Rect& b) {
    // The floors of 1 avoid a division by zero. A frame 400 wide and 300 high in a field 200 by
    // 200 gets f = min(0.5, 0.67) = 0.5, so it becomes 200 by 150 and lies 25 below the top.
    const double aw = std::max(1, a.right - a.left), ah = std::max(1, a.bottom - a.top);
    const double bw = b.right - b.left, bh = b.bottom - b.top;
    const double f = std::min(bw / aw, bh / ah);
    const SInt32 w = std::max<SInt32>(1, SInt32(std::lround(aw * f))), h = std::max<SInt32>(1, SInt32(std::lround(ah * f)));
    const SInt16 l = SInt16(b.left + (bw - w) / 2), t = SInt16(b.top + (bh - h) / 2);
    return Rect{t, l, SInt16(t + h), SInt16(l + w)};
}

SInt32 Scrollwert(const EdgeAndFrameZustand& z) { return z.scrollbalken ? GetControl32BitValue(z.scrollbalken) : 0; }

// Rebuilds the mask from nothing: white, with the complemented frame scaled into its place. Has to
// follow each change of platz or rahmenpixel. Without a frame the mask stays white.
void Maskebauen(EdgeAndFrameZustand& z) {
    if (!z.maske) return;
    PrvEraseWhiteGWorld(z.maske);
    if (!z.rahmenpixel) return;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(z.rahmenpixel, &w, &h);
    Rect ziel = z.platz;
    OffsetRect(&ziel, SInt16(-z.bildrect.left), SInt16(-z.bildrect.top));
    GWorldRetten();
    Prvcopybitsgworldtogworld(z.rahmenpixel, z.maske, Rect{0, 0, SInt16(h), SInt16(w)}, ziel, ditherCopy, nullptr);
    GWorldRestaurieren();
}

// Swaps the chosen frame. The old one goes first, so after a failed load there is none, OK is
// disabled and the mask is white. A new frame starts at the largest place that fits the reduced
// image, whatever the former placement was.
void Rahmenladen(EdgeAndFrameZustand& z) {
    PrvDisposeGWorld(&z.rahmenpixel);
    if (z.gewaehlt < 0 || z.gewaehlt >= SInt32(z.liste.size())) return;
    z.rahmenpixel = Bildladen32(z.liste[std::size_t(z.gewaehlt)].datei, 0);
    if (z.rahmenpixel) {
        // Held complemented from here on: both the preview's mask and the alpha channel in
        // Rahmenanwenden take it that way.
        PrvInvertGWorldBytes(z.rahmenpixel);
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(z.rahmenpixel, &w, &h);
        z.platz = Einpassen(Rect{0, 0, SInt16(h), SInt16(w)}, z.bildrect);
    }
    Maskebauen(z);
    Controlflagsetzen(z.dialog, kEdgeAndFrameOk, z.rahmenpixel != nullptr);
}

void Listezeichnen(DialogRef d, DialogItemIndex) {
    if (!g_edgeAndFrameZustand) return;
    EdgeAndFrameZustand& z = *g_edgeAndFrameZustand;
    const RGBColor grau{0x8888, 0x8888, 0x8888};
    RGBForeColor(&grau);
    FrameRect(&z.listenrect);
    ForeColor(blackColor);
    if (z.scrollbalken) Draw1Control(z.scrollbalken);
    Rect innen = z.listenrect;
    InsetRect(&innen, 1, 1);
    innen.right = SInt16(innen.right - kScrollbreite + 1);
    // The clip keeps partly visible rows and long names inside the list; the former one is put
    // back at the end.
    RgnHandle alt = NewRgn();
    if (alt) GetClip(alt);
    ClipRect(&innen);
    EraseRect(&innen);
    TextFont(kFontIDGeneva);
    TextSize(9);
    // One row more than fits in full, so that the cut-off row at the bottom is drawn as well.
    for (SInt32 i = 0; i <= z.sichtbar; ++i) {
        const SInt32 eintrag = Scrollwert(z) + i;
        if (eintrag >= SInt32(z.liste.size())) break;
        Rect zelle{SInt16(innen.top + i * z.zeilenhoehe), innen.left, 0, 0};
        zelle.bottom = SInt16(zelle.top + z.zeilenhoehe);
        zelle.right = SInt16(zelle.left + z.zellenbreite);
        if (eintrag == z.gewaehlt) {
            const RGBColor hervor{0x3333, 0x6666, 0xCCCC};  // the selection colour
            RGBForeColor(&hervor);
            PenSize(2, 2);
            FrameRect(&zelle);
            PenNormal();
            ForeColor(blackColor);
        }
        Rect quadrat = zelle;
        InsetRect(&quadrat, 2, 2);
        // The picture takes a square at the top of the cell and leaves the rest for the name. A
        // list 117 wide has cells 100 wide and 114 high: the square is 96, from 2 to 98, and the
        // name's baseline lies at 107.
        quadrat.bottom = SInt16(quadrat.top + (quadrat.right - quadrat.left));
        const std::size_t e = std::size_t(eintrag);
        // A thumbnail is loaded when its row first comes into view. The flag is set before the
        // attempt, so a file that cannot be read is not opened again at each redraw.
        if (!z.versucht[e]) {
            z.versucht[e] = true;
            z.vorschaubilder[e] = Bildladen32(z.liste[e].datei, quadrat.right - quadrat.left);
        }
        if (GWorldPtr v = z.vorschaubilder[e]) {
            SInt32 w = 0, h = 0;
            PrvGetGWorldSize(v, &w, &h);
            Rect ziel{0, 0, SInt16(h), SInt16(w)};
            AinBZentrierenMitScale(ziel, quadrat);
            Prvcopybitsgworldtowindowptr(v, GetDialogWindow(d), Rect{0, 0, SInt16(h), SInt16(w)}, ziel, ditherCopy,
                                         nullptr);
        }
        const Str255& name = z.liste[e].name;
        const SInt16 breite = StringWidth(name);
        MoveTo(SInt16(zelle.left + (z.zellenbreite - breite) / 2), SInt16(quadrat.bottom + 9));
        DrawString(name);
    }
    TextFont(0);
    TextSize(12);
    if (alt) {
        SetClip(alt);
        DisposeRgn(alt);
    }
}

void EdgeAndFrameVorschauzeichnen(DialogRef d, DialogItemIndex) {
    if (!g_edgeAndFrameZustand) return;
    EdgeAndFrameZustand& z = *g_edgeAndFrameZustand;
    const RGBColor grau{0x8888, 0x8888, 0x8888}, hell{200 * 257, 200 * 257, 200 * 257};
    RGBForeColor(&grau);
    FrameRect(&z.vorschaurect);
    ForeColor(blackColor);
    Rect innen = z.vorschaurect;
    InsetRect(&innen, 1, 1);
    EraseRect(&innen);
    if (z.vorschaupixel && z.maske) {
        const Rect quelle{0, 0, SInt16(z.bildrect.bottom - z.bildrect.top), SInt16(z.bildrect.right - z.bildrect.left)};
        Prvcopymaskgworldtowindowptr(z.vorschaupixel, z.maske, GetDialogWindow(d), quelle, z.bildrect, srcCopy, nullptr);
    }
    RGBForeColor(&hell);
    FrameRect(&z.bildrect);
    ForeColor(blackColor);
    if (z.rahmenpixel) {
        Grauesrechteck(z.platz);
        const Rect& p = z.platz;
        // The handles lie inside the placement and measure kGriff, the same distance
        // EdgeAndFrameFilter tests a click against.
        const Rect griffe[4] = {{p.top, p.left, SInt16(p.top + kGriff), SInt16(p.left + kGriff)},
                                {p.top, SInt16(p.right - kGriff), SInt16(p.top + kGriff), p.right},
                                {SInt16(p.bottom - kGriff), p.left, p.bottom, SInt16(p.left + kGriff)},
                                {SInt16(p.bottom - kGriff), SInt16(p.right - kGriff), p.bottom, p.right}};
        for (const Rect& g : griffe) Grauesrechteck(g);
    }
}

void Neuzeichnen(DialogRef d, SInt16 item) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    if (item == kListe) Listezeichnen(d, item);
    else EdgeAndFrameVorschauzeichnen(d, item);
    QDFlushPortBuffer(GetDialogPort(d), nullptr);
    SetPort(alt);
}

void Scrollen(SInt32 schritte) {
    if (!g_edgeAndFrameZustand || !g_edgeAndFrameZustand->scrollbalken) return;
    ControlRef c = g_edgeAndFrameZustand->scrollbalken;
    // Clamped, so paging past an end stops at the first or last position.
    SetControl32BitValue(c, std::clamp<SInt32>(GetControl32BitValue(c) + schritte, 0, GetControl32BitMaximum(c)));
    Neuzeichnen(g_edgeAndFrameZustand->dialog, kListe);
}

void Scrollaktion(ControlRef, ControlPartCode teil) {
    if (!g_edgeAndFrameZustand) return;
    switch (teil) {
    case kControlUpButtonPart: Scrollen(-1); break;
    case kControlDownButtonPart: Scrollen(1); break;
    case kControlPageUpPart: Scrollen(-g_edgeAndFrameZustand->sichtbar); break;
    case kControlPageDownPart: Scrollen(g_edgeAndFrameZustand->sichtbar); break;
    default: Neuzeichnen(g_edgeAndFrameZustand->dialog, kListe); break;
    }
}

// The wheel over the list scrolls it by rows: a delta of 0 or below down,
// above 0 up; both axes alike.
OSStatus Radhandler(EventHandlerCallRef, EventRef event, void*) {
    if (!g_edgeAndFrameZustand) return eventNotHandledErr;
    SInt32 delta = 0;
    Point ort{};
    if (!Mausradimdialog(event, g_edgeAndFrameZustand->dialog, delta, ort)) return eventNotHandledErr;
    if (!PtInRect(ort, &g_edgeAndFrameZustand->listenrect)) return eventNotHandledErr;
    Scrollen(-delta);
    return noErr;
}

void Verschieben(EdgeAndFrameZustand& z, Point start) {
    const Rect anfang = z.platz;
    Point maus = start;
    while (Naechstebewegung(z.dialog, maus)) {
        // Moves are measured from the mouse-down point and applied to the starting place, so a
        // limit reached on the way leaves no lasting offset. The room left caps them: with a right
        // edge at 120 and the image ending at 150, dx = 50 becomes 30.
        SInt32 dx = maus.h - start.h, dy = maus.v - start.v;
        dx = dx > 0 ? std::min<SInt32>(dx, z.bildrect.right - anfang.right) : std::max<SInt32>(dx, z.bildrect.left - anfang.left);
        dy = dy > 0 ? std::min<SInt32>(dy, z.bildrect.bottom - anfang.bottom) : std::max<SInt32>(dy, z.bildrect.top - anfang.top);
        z.platz = anfang;
        OffsetRect(&z.platz, SInt16(dx), SInt16(dy));
        Maskebauen(z);
        Neuzeichnen(z.dialog, kEdgeAndFrameVorschau);
    }
}

void Groesseaendern(EdgeAndFrameZustand& z, Point fest, Point bewegt, Point maus) {
    // Width over height with its sign: 200 by 150 dragged at the lower right gives 1.33. A height
    // of zero counts as 1.
    const double steigung = double(bewegt.h - fest.h) / double(bewegt.v - fest.v == 0 ? 1 : bewegt.v - fest.v);
    while (Naechstebewegung(z.dialog, maus)) {
        const Point ecke = pv::effects::Eckeziehen(fest, steigung, maus, z.bildrect);
        Rect r{std::min(fest.v, ecke.v), std::min(fest.h, ecke.h), std::max(fest.v, ecke.v), std::max(fest.h, ecke.h)};
        // A frame thinner than 2 pixels is refused and the last place kept, because the next drag
        // takes its ratio from that place.
        if (r.right - r.left < 2 || r.bottom - r.top < 2) continue;
        z.platz = r;
        Maskebauen(z);
        Neuzeichnen(z.dialog, kEdgeAndFrameVorschau);
    }
}

// Handles mouse-downs in the list, its scroll bar and the frame; the rest is left to Rahmenfilter.
// Returning true reports an item that does not close the dialog, so the loop goes round again.
Boolean EdgeAndFrameFilter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    if (!g_edgeAndFrameZustand || !e || e->what != mouseDown) return Rahmenfilter(d, e, item);
    EdgeAndFrameZustand& z = *g_edgeAndFrameZustand;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    Point p = e->where;
    GlobalToLocal(&p);
    SetPort(alt);
    ControlRef c = nullptr;
    const ControlPartCode teil = FindControl(p, GetDialogWindow(d), &c);
    // Tested before the list, because the bar lies inside listenrect and a click on it would
    // otherwise choose a row.
    if (c && c == z.scrollbalken && teil != 0) {
        TrackControl(c, p, Scrollaktion);
        Neuzeichnen(d, kListe);
        *item = kListe;
        return true;
    }
    if (PtInRect(p, &z.listenrect)) {
        // The scroll value is the first visible row: at 3, a click 150 below the top with rows 114
        // high is entry 3 + 1 = 4. A click below the last entry or on the chosen one changes
        // nothing, so the latter keeps its placement.
        const SInt32 eintrag = Scrollwert(z) + (p.v - z.listenrect.top) / std::max<SInt32>(z.zeilenhoehe, 1);
        if (eintrag >= 0 && eintrag < SInt32(z.liste.size()) && eintrag != z.gewaehlt) {
            z.gewaehlt = eintrag;
            Neuzeichnen(d, kListe);
            Rahmenladen(z);
            Neuzeichnen(d, kEdgeAndFrameVorschau);
        }
        *item = kListe;
        return true;
    }
    if (z.rahmenpixel && PtInRect(p, &z.platz)) {
        const Rect& r = z.platz;
        const bool links = p.h < r.left + kGriff, rechts = p.h >= r.right - kGriff;
        const bool oben = p.v < r.top + kGriff, unten = p.v >= r.bottom - kGriff;
        if ((links || rechts) && (oben || unten)) {
            // Points list v first. For the upper left handle the fixed corner is bottom, right and
            // the moving one top, left.
            const Point fest{oben ? r.bottom : r.top, links ? r.right : r.left};
            const Point bewegt{oben ? r.top : r.bottom, links ? r.left : r.right};
            Groesseaendern(z, fest, bewegt, p);
        } else {
            Verschieben(z, p);
        }
        *item = kEdgeAndFrameVorschau;
        return true;
    }
    return Rahmenfilter(d, e, item);
}

// The files of one folder that are JPEGs.
void Ordnerlesen(const FSSpec& ordner, std::vector<pv::effects::Rahmendatei>& liste) {
    std::string pfad;
    if (pv::files::SpecToPath(ordner, pfad) != noErr) return;
    std::error_code fehler;
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& eintrag : std::filesystem::directory_iterator(pfad, fehler)) {
        std::error_code f2;
        if (!eintrag.is_regular_file(f2)) continue;
        const std::string utf8 = eintrag.path().filename().string();
        Str255 name(pv::text::Utf8ToMacRoman(utf8));
        Str255 endung;
        Endunguppercaseholen(name, endung);
        if (endung.view() != "JPG" && endung.view() != "JPEG") continue;
        pv::effects::Rahmendatei r;
        if (pv::files::PathToSpec(eintrag.path().string(), r.datei) != noErr) continue;
        std::string gezeigt(name.view());
        if (!gezeigt.empty() && gezeigt[0] == ' ') gezeigt.erase(0, 1);
        r.name = Str255(gezeigt);
        // Before the first entry that is not less than it.
        auto stelle = std::find_if(liste.begin(), liste.end(), [&](const pv::effects::Rahmendatei& a) {
            return RelString(a.name, r.name, false, false) >= 0;
        });
        liste.insert(stelle, r);
    }
}

}  // namespace

namespace pv::effects {

std::vector<Rahmendatei> Rahmenliste(const std::vector<FSSpec>& ordner) {
    std::vector<Rahmendatei> liste;
    for (const FSSpec& o : ordner) Ordnerlesen(o, liste);
    return liste;
}

// rahmen must come in complemented, as Rahmenladen leaves it, and platz is in image pixels. On
// memFullErr the image may already have been converted to 32 bits.
OSErr Rahmenanwenden(Bildrec* bild, GWorldPtr rahmen, const Rect& platz, bool weissfuellen) {
    if (!bild || !bild->Bildgworld || !rahmen) return paramErr;
    if (bild->Bildtiefe != 32) {
        if (!Pixmapnach32bit(bild, false, 0, 0)) return memFullErr;
        Alphakanalentfernen(bild);
    }
    if (!bild->Alphagworld &&
        !Alphagworld32biterzeugen(bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, bild->Bildbreite,
                                  bild->Bildhoehe))
        return memFullErr;
    // A channel that was there before is erased as well, so the frame replaces former transparency
    // rather than adding to it. Outside platz the channel stays white.
    PrvEraseWhiteGWorld(bild->Alphagworld);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(rahmen, &w, &h);
    GWorldRetten();
    Prvcopybitsgworldtogworld(rahmen, bild->Alphagworld, Rect{0, 0, SInt16(h), SInt16(w)}, platz, ditherCopy, nullptr);
    GWorldRestaurieren();
    // Must follow the copy: the white fill below reads its alpha from byte 0 of the image, not
    // from the channel.
    Alphakanalinbyte0(bild->Alphagworld, bild->Bildgworld);
    if (weissfuellen) {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        const std::size_t rb = std::size_t(PrvGetRowBytes(bild->Bildgworld));
        for (SInt32 y = 0; y < bild->Bildhoehe; ++y) {
            UInt8* p = basis + rb * std::size_t(y);
            for (SInt32 x = 0; x < bild->Bildbreite; ++x, p += 4) {
                const int a = p[0];
                if (a >= 255) continue;
                // Mixes towards white by the missing alpha: colour 100 with a = 64 gives (255 *
                // 191 + 100 * 64) / 255 = 216. At 0 the pixel turns white, at 255 it is skipped as
                // unchanged. Byte 0 keeps its value, so the transparency remains.
                for (int c = 1; c < 4; ++c) p[c] = UInt8((255 * (255 - a) + p[c] * a) / 255);
            }
        }
    }
    return noErr;
}

// Puts the dragged corner on the line through fest that keeps the frame's proportions, s being
// width over height. The axis on which the mouse has gone farther leads. With fest at 0, 0, s = 2
// and the mouse at x = 100, y = 30 the result is x = 100, y = 100 / 2 = 50.
Point Eckeziehen(Point fest, double s, Point maus, const Rect& g) {
    auto runden = [](double v) { return SInt16(std::lround(v)); };
    double x = maus.h, y = maus.v;
    const double ax = fest.h, ay = fest.v;
    // A ratio of 0 or one not finite would put zero or infinity into the calculations below, so
    // the frame is treated as square.
    if (s == 0 || !std::isfinite(s)) s = 1;
    const double m = std::fabs(s);
    if (std::fabs(y - ay) < std::fabs(x - ax)) {
        const double dx = std::fabs(x - ax);
        y = ay < y ? ay + dx / m : ay - dx / m;
    } else {
        const double dy = std::fabs(y - ay);
        x = ax < x ? ax + dy * m : ax - dy * m;
    }
    // Kept inside, the slope kept.
    if (x > g.right) {
        // Past a limit the corner slides back along the line: with g.right = 80 and s = 2 a corner
        // at 100, 50 from fest 0, 0 becomes 80, 40. The four tests build on each other's result;
        // with fest inside g both distances shrink, so a later test does not undo an earlier one.
        x = g.right;
        y = ay + (y > ay ? 1 : -1) * std::fabs(x - ax) / m;
    }
    if (x < g.left) {
        x = g.left;
        y = ay + (y > ay ? 1 : -1) * std::fabs(x - ax) / m;
    }
    if (y > g.bottom) {
        y = g.bottom;
        x = ax + (x > ax ? 1 : -1) * std::fabs(y - ay) * m;
    }
    if (y < g.top) {
        y = g.top;
        x = ax + (x > ax ? 1 : -1) * std::fabs(y - ay) * m;
    }
    return Point{runden(y), runden(x)};
}

}  // namespace pv::effects

void Edgeandframefilter(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr || !G_dialogposptr || bild->Bildbreite < 1 ||
        bild->Bildhoehe < 1)
        return;
    Parameterrec& p = *G_origingParameterPtr;
    std::vector<FSSpec> ordner;
    FSSpec buendel{};
    // The bundle's folder is required, and failing to get it ends the call with an alert; the
    // user's own folder is added if it is there.
    const OSErr status = PrvGetEdgesAndFramesFolderSpec(buendel);
    if (status != noErr) {
        Systemalrtausfuehren(status, Str255(), 0);
        return;
    }
    ordner.push_back(buendel);
    FSSpec eigen{};
    if (Supportordnerda(kSupportUserDomain, eigen, kSupportEdgesAndFrames, false)) ordner.push_back(eigen);

    EdgeAndFrameZustand z;
    z.bild = bild;
    z.liste = pv::effects::Rahmenliste(ordner);
    if (z.liste.empty()) {
        Str255 text;
        Stringholen(kKeinerahmen, text);
        Mystandardalert(text, Str255(), Str255(), Str255(), Str255(), 1);
        return;
    }
    z.vorschaubilder.assign(z.liste.size(), nullptr);
    z.versucht.assign(z.liste.size(), false);

    SInt32& position = G_dialogposptr->pos[kRahmendialogposslot];
    DialogRef d = Modalzeichnennoshow(kRahmendialogid, position);
    if (!d) return;
    z.dialog = d;
    z.listenrect = Itemrechteck(d, kListe);
    // 17 is the scroll bar's width and the left outline, so cells end exactly where the clip does.
    z.zellenbreite = (z.listenrect.right - z.listenrect.left) - 17;
    z.zeilenhoehe = std::max<SInt32>(1, (z.listenrect.right - z.listenrect.left) - 3);
    z.sichtbar = std::max<SInt32>(1, (z.listenrect.bottom - z.listenrect.top - 2) / z.zeilenhoehe);
    const Rect balken{z.listenrect.top, SInt16(z.listenrect.right - kScrollbreite), z.listenrect.bottom,
                      z.listenrect.right};
    // The maximum leaves the last page full: 10 frames with 4 visible rows give 6. With fewer
    // frames than rows it is 0.
    z.scrollbalken = NewControl(GetDialogWindow(d), &balken, Str255(), true, 0, 0,
                                SInt16(std::clamp<SInt32>(SInt32(z.liste.size()) - z.sichtbar, 0, 0x7FFF)),
                                Scrollbarprocholen(true), 0);
    z.vorschaurect = Itemrechteck(d, kEdgeAndFrameVorschau);
    Rect innen = z.vorschaurect;
    InsetRect(&innen, 1, 1);
    z.bildrect = Rect{0, 0, SInt16(std::min<SInt32>(bild->Bildhoehe, 0x7FFF)), SInt16(std::min<SInt32>(bild->Bildbreite, 0x7FFF))};
    AinBZentrierenMitScale(z.bildrect, innen);
    const SInt32 vw = std::max(1, z.bildrect.right - z.bildrect.left), vh = std::max(1, z.bildrect.bottom - z.bildrect.top);
    if (PrvNewGWorld(&z.vorschaupixel, vw, vh, 32, nullptr) == noErr && z.vorschaupixel) {
        GWorldRetten();
        Prvcopybitsgworldtogworld(bild->Bildgworld, z.vorschaupixel,
                                  Rect{0, 0, SInt16(bild->Bildhoehe), SInt16(bild->Bildbreite)},
                                  Rect{0, 0, SInt16(vh), SInt16(vw)}, ditherCopy, nullptr);
        GWorldRestaurieren();
    }
    if (PrvNewGWorld(&z.maske, vw, vh, 32, nullptr) != noErr) z.maske = nullptr;
    // Needs bildrect, maske and the dialog, so it comes after them; entry 0 is the first choice.
    Rahmenladen(z);

    UserItemUPP procs[2] = {Useritemsetzen(d, kListe, Listezeichnen), Useritemsetzen(d, kEdgeAndFrameVorschau, EdgeAndFrameVorschauzeichnen)};
    EventHandlerUPP radupp = NewEventHandlerUPP(Radhandler);
    EventHandlerRef rad = nullptr;
    Prvinstallscrolleventhandler(GetDialogWindow(d), radupp, &rad, &z, kEventMouseWheelMoved);
    Controlstatussetzen(d, kWeissfuellen, p.Editfillinvisiblewhite != 0);
    ShowWindow(GetDialogWindow(d));
    g_edgeAndFrameZustand = &z;
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, EdgeAndFrameFilter, true, true);
        if (item == kWeissfuellen) Checkbox(d, kWeissfuellen);
        // The loop goes on instead, since Rahmenanwenden would get nil.
        if (item == kEdgeAndFrameOk && !z.rahmenpixel) item = 0;  // no frame to apply
    } while (item != kEdgeAndFrameOk && item != kEdgeAndFrameAbbrechen);
    g_edgeAndFrameZustand = nullptr;
    // The checkbox has to be read while the dialog exists. The wheel handler is removed before its
    // UPP is disposed of, and the drawing procedures are freed once the window that calls them is
    // gone.
    const bool weiss = Controlstatusholen(d, kWeissfuellen);
    if (rad) RemoveEventHandler(rad);
    DisposeEventHandlerUPP(radupp);
    ModalLoeschen(d, position);
    for (UserItemUPP& u : procs) Useritemfreigeben(u);
    if (item != kEdgeAndFrameOk) return;

    p.Editfillinvisiblewhite = weiss ? 1 : 0;
    // The placement from the reduced image onto the image.
    const double fx = double(bild->Bildbreite) / vw, fy = double(bild->Bildhoehe) / vh;
    const Rect platz{SInt16(std::lround((z.platz.top - z.bildrect.top) * fy)),
                     SInt16(std::lround((z.platz.left - z.bildrect.left) * fx)),
                     SInt16(std::lround((z.platz.bottom - z.bildrect.top) * fy)),
                     SInt16(std::lround((z.platz.right - z.bildrect.left) * fx))};
    // The undo copy has to be taken before Rahmenanwenden, which changes depth, alpha and possibly
    // colours in place.
    Bildretten(bild, kUndotextrahmen, 8 + kUndoinhaltpixel, true);
    if (pv::effects::Rahmenanwenden(bild, z.rahmenpixel, platz, weiss) != noErr) {
        Keinspeicher(SInt32(std::min<SInt64>(SInt64(bild->Bildbreite) * bild->Bildhoehe, 0x7FFFFFFF)), bild->Bildbreite,
                     bild->Bildhoehe, 8, 0);
        return;
    }
    Bildgeaendert(bild, true, true, false, false);
    if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
}
