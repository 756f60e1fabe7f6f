// The clipboard window: what the scrap holds (a picture, a text or a sound)
// under a header line that names its kind and size.
#include "windows/ClipboardWindow.h"

#include <chrono>
#include <thread>
#include <vector>

#include "bridges/PrvSound.h"
#include "foundation/Alerts.h"

#include <string>

#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/NotAvailable.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "foundation/ValueExchange.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/UpperServices.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextEdit.h"
#include "prefs/Parameterrec.h"
#include "windows/ScrollBars.h"
#include "windows/Screens.h"
#include "records/WindowRecords.h"

namespace {

constexpr SInt16 kTitel = 38;
constexpr SInt16 kInhalt = 39;
constexpr SInt16 kLeer = 40;
constexpr SInt16 kAbspielen = 41;
constexpr SInt16 kBytes = 747;
constexpr SInt16 kRand = 15;  // scroll-bar band at the right and bottom
constexpr SInt16 kPfeil = 0;
constexpr SInt16 kUhr = 4;

// The order is the preference: Clipboardfuerfensterholen tries the types from left to right and
// stops at the first it can copy, so a scrap with both a text and a sound is shown as text.
const OSType kArten[] = {FourCC("PICT"), FourCC("TEXT"), FourCC("snd ")};

Clipboardfensterrec& R() { return G_clipboardrec; }

// The play button exists only for a sound, so it goes along with the content. Both fields are
// cleared, and a second call finds nothing left to dispose.
void Inhaltfreigeben() {
    if (R().Clipinhalt) {
        DisposeHandle(R().Clipinhalt);
        R().Clipinhalt = nullptr;
        if (R().Clipabspielknopf) {
            DisposeControl(R().Clipabspielknopf);
            R().Clipabspielknopf = nullptr;
        }
    }
}

Rect Portrect() {
    Rect r{};
    if (R().Clipfenster) GetWindowPortBounds(R().Clipfenster, &r);
    return r;
}

// The place of the window when the setting holds none it could use.
constexpr Rect kStandardplatz{60, 40, 300, 400};

}  // namespace

void Clipboardfensteroeffnen() {
    if (R().Clipfenster) return;
    // The services in Shell() may be unset, so the pointer is tested first. The old front window
    // is told before the new one takes its place.
    if (auto f = pv::services::Shell().Fensterdeaktivieren) f(FrontWindow());
    Rect platz = G_origingParameterPtr ? G_origingParameterPtr->Clipboardwindowposition : Rect{};
    // Without settings, platz is 0 by 0 and fails this test too. A stored place 47 wide and 300
    // high is replaced as a whole, by one 360 wide and 240 high.
    if (platz.right - platz.left < 48 || platz.bottom - platz.top < 48) platz = kStandardplatz;
    Str255 titel;
    Stringholen(kTitel, titel);
    WindowRef fenster = Prvfenstererzeugen(titel, platz, true, true);
    if (!fenster) return;
    // The record is reset only once the window exists, and Clipfenster is stored after the reset,
    // which would otherwise wipe it.
    R() = Clipboardfensterrec{};
    R().Clipfenster = fenster;
    R().Clipinhaltstyp = FourCC("????");
    R().Ereignisupp = NewEventHandlerUPP(pv::services::Shell().Clipboardeventhandler);
    Prvactivatewindowliveresizebit(fenster, true);
    Prvinstallextendedwindoweventhandler(fenster, R().Ereignisupp, &R().Ereignishandler, &G_clipboardrec);
    Prvfenstershow(fenster);
    R().Clipabspielknopf = nullptr;
    // Has to follow the storing of Clipfenster: with no window it loads nothing.
    Clipboardfuerfensterholen(true);
}

void Clipboardfensterschliessen() {
    if (!R().Clipfenster) {
        Inhaltfreigeben();
        return;
    }
    // LocalToGlobal below converts by the current port, so this window's port must be set first.
    SetPortWindowPort(R().Clipfenster);
    Inhaltfreigeben();
    if (R().Clipabspielknopf) {
        DisposeControl(R().Clipabspielknopf);
        R().Clipabspielknopf = nullptr;
    }
    Rect r = Portrect();
    Point oben{r.top, r.left}, unten{r.bottom, r.right};
    LocalToGlobal(&oben);
    LocalToGlobal(&unten);
    // Both corners are global by now, in the order top, left, bottom, right that
    // Clipboardfensteroeffnen reads back. This must happen while the window still exists.
    if (G_origingParameterPtr) G_origingParameterPtr->Clipboardwindowposition = Rect{oben.v, oben.h, unten.v, unten.h};
    // The handler goes before the UPP that it is called through.
    if (R().Ereignishandler) RemoveEventHandler(R().Ereignishandler);
    if (R().Ereignisupp) DisposeEventHandlerUPP(R().Ereignisupp);
    R().Ereignishandler = nullptr;
    R().Ereignisupp = nullptr;
    Prvfensterloeschen(R().Clipfenster);
    R().Clipinhaltsgroesse = 0;
    R().Clipinhaltstyp = FourCC("????");
    if (auto f = pv::services::Shell().Fensteraktivieren) f(FrontWindow());
}

void Clipboardfuerfensterholen(bool invalidate) {
    Inhaltfreigeben();
    if (!R().Clipfenster) return;
    // Narrowed to 16 bits: a count of 65537 is kept as 1, so a comparison has to narrow the other
    // side in the same way.
    R().Clipscrapzaehler = SInt16(Prvgetscrapcount());
    R().Clipinhaltstyp = FourCC("????");
    R().Clipinhaltsgroesse = 0;
    for (OSType art : kArten) {
        if (Prvgetscraplength(art) <= 0) continue;
        Handle h = NewHandle(0);
        if (!h) break;
        const SInt32 groesse = Prvgetscrap(&h, art);
        // A flavour that cannot be copied (a picture only as another
        // program's image data) counts as absent.
        if (groesse <= 0) {
            DisposeHandle(h);
            continue;
        }
        R().Clipinhalt = h;
        R().Clipinhaltsgroesse = groesse;
        R().Clipinhaltstyp = art;
        break;
    }
    if (R().Clipinhaltstyp == FourCC("snd ")) {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        // StringWidth measures with the font of the current port, so the window's port is set
        // before the button is sized. A title 60 pixels wide gives a button 80 wide and 45 high.
        SetPortWindowPort(R().Clipfenster);
        Str255 titel;
        Stringholen(kAbspielen, titel);
        const Rect p = Portrect();
        const Rect knopf{SInt16(p.top + 25), SInt16(p.left + 5), SInt16(p.top + 25 + 45),
                         SInt16(p.left + 5 + StringWidth(titel) + 20)};
        R().Clipabspielknopf = NewControl(R().Clipfenster, &knopf, titel, true, 0, 0, 0, pushButProc, 0);
        SetPort(alt);
    }
    if (invalidate) Invalfenster(R().Clipfenster);
}

void Redrawclipboardfenster(bool inUpdate) {
    WindowRef fenster = R().Clipfenster;
    if (!fenster || !IsValidWindowPtr(fenster)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(fenster);
    if (inUpdate) BeginUpdate(fenster);
    const Rect p = Portrect();
    // Erased before the clip is narrowed, so that the band at the right and bottom is cleared as
    // well.
    EraseRect(&p);
    RgnHandle clipalt = NewRgn();
    GetClip(clipalt);
    const Rect innen{p.top, p.left, SInt16(p.bottom - kRand), SInt16(p.right - kRand)};
    ClipRect(&innen);

    Genevasetzen();
    TextSize(9);
    FontInfo fi{};
    GetFontInfo(&fi);
    // The height of the header line. With ascent 9, descent 2 and leading 1 it is 12: the double
    // rule is drawn 12 and 14 below the top, and a picture or text starts at 15.
    const SInt16 zeile = SInt16(fi.ascent + fi.descent + fi.leading);

    Str255 kopf, s;
    Stringholen(kInhalt, kopf);
    std::string text(kopf.view());
    text += ": ";
    if (!R().Clipinhalt) {
        Stringholen(kLeer, s);
        text += s.view();
    } else {
        const OSType t = R().Clipinhaltstyp;
        text += char(t >> 24);
        text += char(t >> 16);
        text += char(t >> 8);
        text += char(t);
        Stringholen(kBytes, s);
        text += "(" + std::to_string(R().Clipinhaltsgroesse) + " " + std::string(s.view()) + ")";
    }
    MoveTo(8, fi.ascent);
    DrawString(Str255(text));
    MoveTo(p.left, SInt16(p.top + zeile));
    LineTo(p.right, SInt16(p.top + zeile));
    MoveTo(p.left, SInt16(p.top + zeile + 2));
    LineTo(p.right, SInt16(p.top + zeile + 2));

    Systemfontsetzen();
    TextSize(12);
    if (R().Clipinhalt) {
        if (R().Clipinhaltstyp == FourCC("PICT")) {
            Rect rahmen{};
            Pvgetpictureframe(R().Clipinhalt, rahmen);
            // Moves the frame without scaling it. With zeile 12, a frame of top 10, left 20,
            // bottom 110, right 220 becomes 15, 0, 115, 200; what reaches beyond the inner area is
            // clipped.
            OffsetRect(&rahmen, SInt16(-rahmen.left), SInt16(zeile + 3 - rahmen.top));
            DrawPicture(PicHandle(R().Clipinhalt), &rahmen);
        } else if (R().Clipinhaltstyp == FourCC("TEXT")) {
            const Rect box{SInt16(p.top + zeile + 3), p.left, SInt16(p.bottom - kRand), SInt16(p.right - kRand)};
            // TETextBox gets a bare pointer into the block, so the handle is locked meanwhile. The
            // saved state is put back instead of a plain unlock, in case the handle was locked
            // before.
            const SInt8 zustand = HGetState(R().Clipinhalt);
            HLock(R().Clipinhalt);
            TETextBox(*R().Clipinhalt, long(GetHandleSize(R().Clipinhalt)), &box, teFlushDefault);
            HSetState(R().Clipinhalt, zustand);
        } else if (R().Clipinhaltstyp == FourCC("snd ")) {
            DrawControls(fenster);
        }
    }
    SetClip(clipalt);
    DisposeRgn(clipalt);
    TextFont(0);
    TextSize(12);
    TextFace(0);
    // Without BeginUpdate nothing has emptied the update region, so the other branch validates the
    // drawn area to spare a second redraw.
    if (inUpdate)
        EndUpdate(fenster);
    else
        ValidWindowRect(fenster, &p);
    QDFlushPortBuffer(GetWindowPort(fenster), nullptr);
    SetPort(alt);
}

void Klickinclipboard(Point where) {
    if (!R().Clipfenster || !R().Clipabspielknopf || R().Clipinhaltstyp != FourCC("snd ")) return;
    ControlRef c = nullptr;
    FindControl(where, R().Clipfenster, &c);
    if (c != R().Clipabspielknopf) return;
    if (TrackControl(c, where, nullptr) == kControlNoPart) return;
    Handle snd = R().Clipinhalt;
    std::vector<SInt16> proben;
    SInt32 rate = 0, kanaele = 0;
    bool gelesen = false;
    if (snd && *snd) {
        // The samples are decoded into proben, a buffer of their own, so the block is locked only
        // while it is read and the playing does not depend on Clipinhalt.
        HLock(snd);
        gelesen = PrvDecodeSndResource(reinterpret_cast<const UInt8*>(*snd), std::size_t(GetHandleSize(snd)), proben,
                                       rate, kanaele);
        HUnlock(snd);
    }
    PrvSound* klang = nullptr;
    if (!gelesen || PrvOpenSoundSamples(std::move(proben), rate, kanaele, klang) != noErr) {
        // A compressed or damaged sound: said, not passed over.
        constexpr SInt16 kKlangnichtlesbar = 31804;
        ALRTOK(kKlangnichtlesbar, Str255(), Str255(), 0);
        return;
    }
    // Played to its end, as the sound command does; a click stops it.
    Mausformsetzen(kUhr);
    PrvSoundStart(klang);
    // Polls about every 10 ms until PrvSoundTask reports the end. GetNextEvent takes the mouse or
    // key press out of the queue, so the press that stops the sound triggers nothing else.
    while (!PrvSoundTask(klang)) {
        EventRecord e;
        if (GetNextEvent(mDownMask | keyDownMask, &e)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PrvDisposeSound(klang);
    Mausformsetzen(kPfeil);
}

void Clipboardgroesseaendern(Point where) {
    if (!R().Clipfenster) return;
    SInt32 breite = 0, hoehe = 0;
    if (!Klickingrowbox(R().Clipfenster, where, 48, 48, 1000, 1000, breite, hoehe)) return;
    Fenstergroessesetzen(nullptr, R().Clipfenster, breite, hoehe, false);
    Invalfenster(R().Clipfenster);
}

// Takes the size as it comes: the limits of 48 and 1000 are applied only in
// Clipboardgroesseaendern, so a caller has to pass a usable size.
void Clipboardgroessesetzen(SInt32 width, SInt32 height) {
    if (!R().Clipfenster) return;
    Fenstergroessesetzen(nullptr, R().Clipfenster, width, height, false);
    Invalfenster(R().Clipfenster);
}

void Clipboardfenster_init() {}

// The clipboard window has no scroll bars: its controls need nothing on
// activation.
void Clipboardcontrolszeichnen(bool) {}
