// ECW images: the reader, the import-area dialog it shares with the MrSID
// reader, the preview that the dialog and the file previews draw, and the
// writer. The pixels are decoded and encoded by the ECW bridge, which reads
// and writes the file itself by its POSIX path; without an ECW framework
// on this system opening and saving say so in an alert.
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "bridges/PosixPath.h"
#include "bridges/PrvECW.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "bridges/PrvMrSID.h"
#include "formats/raster1/UnixWriters.h"
#include "formats/raster2/ImportArea.h"
#include "formats/raster2/Raster2Readers.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NewImage.h"
#include "foundation/NotAvailable.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RealNumbers.h"
#include "foundation/RunState.h"
#include "foundation/Strings.h"
#include "foundation/Utilities.h"
#include "foundation/ValueExchange.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrecw = 865;
constexpr SInt16 kStrecwlesen = 866;
constexpr SInt16 kStrecwtitel = 1058;
constexpr SInt16 kStrmrsidtitel = 1061;
// Own texts: 1 the name of opening ECW images, 2 of saving them.
constexpr SInt16 kEcwtexte = 31360;
constexpr SInt16 kImportdialog = 448;

enum : SInt16 {
    kIaok = 1,
    kIaabbrechen = 2,
    kIavorschau = 3,
    kIaganzesbild = 4,
    kIalinks = 5,
    kIaoben = 6,
    kIarechts = 7,
    kIaunten = 8,
    kIastufe = 10,
    kIagroesse = 12,
};

constexpr SInt16 kIaxormodus = 10;  // patXor
// QuickDraw's ditherCopy, for drawing deep pixels onto the screen.
constexpr SInt16 kIadithermodus = 64;

// Handed to ModalZeichnen on opening and to ModalLoeschen on closing. It outlives the dialog, so
// the ECW and MrSID dialogs share one value during a run.
SInt32 g_importposition = 0;

// Text 1 is passed when opening and text 2 when saving, each time after PrvECWAvailable has said
// no.
void Ecwnichtverfuegbar(SInt16 text, SInt32 modus) {
    Str255 befehl;
    PVGetIndString(befehl, kEcwtexte, text);
    ALRTOK(kNichtverfuegbarmeldung, befehl, Str255(), modus);
}

// What the dialog's nested routines reach through the window's reference
// constant.
struct Importkontext {
    OSType format = 0;
    FSSpec datei{};
    // Borrowed from the caller of the dialog, whose buffer has to stay valid until the dialog is
    // closed.
    const char* pfad = nullptr;
    Rect vorschau{};          // the whole image inside preview item 3
    PrvLongRect auswahl{};    // in full-resolution pixels
    SInt32 breite = 0, hoehe = 0;
    SInt32 farbraum = 0;
    // Filled by the MrSID query only; for ECW and for sizes handed in they stay 0.
    double kleinstevergroesserung = 0, groesstevergroesserung = 0;
    // One byte per pixel instead of four; Groessentext then quarters its estimate.
    bool einbyte = false;
};

// Null without a dialog, and also while the window's reference constant is null, which is the
// state before the dialog sets it and after it clears it. The callbacks test for this and do
// nothing then.
Importkontext* Iakontextvon(DialogRef dialog) {
    return dialog ? static_cast<Importkontext*>(GetWRefCon(GetDialogWindow(dialog))) : nullptr;
}

// A PrvLongRect is ordered left, top, right, bottom, while a Rect is ordered top, left, bottom,
// right. Initialisers can't be copied from one to the other.
PrvLongRect Iabildrahmen(const Importkontext& k) { return PrvLongRect{0, 0, k.breite, k.hoehe}; }

PrvLongRect Iavorschaurahmen(const Importkontext& k) {
    PrvLongRect r;
    PrvRectToLongRect(&k.vorschau, &r);
    return r;
}

// The selection frame in the preview, XOR-drawn: a second call erases it.
void Iaauswahlrahmen(DialogRef dialog, const Importkontext& k) {
    SetPortDialogPort(dialog);
    PrvLongRect r = k.auswahl;
    const PrvLongRect bild = Iabildrahmen(k), vorschau = Iavorschaurahmen(k);
    // Scales from image pixels to preview pixels. With an image of 10000 x 5000 and a preview of
    // 200 x 100 at left 10, top 20, the right half (5000, 0, 10000, 5000) becomes (110, 20, 210,
    // 120).
    PrvMapLongRect(&r, &bild, &vorschau);
    Rect q;
    PrvLongRectToRect(&r, &q);
    PenMode(kIaxormodus);
    PenSize(2, 2);
    FrameRect(&q);
    // The pen goes back to normal after each frame, so whoever draws next in this port has to set
    // XOR mode again.
    PenNormal();
}

void Iabereichsetzen(DialogRef dialog, SInt32 l, SInt32 t, SInt32 r, SInt32 b) {
    Integersetzen(dialog, kIalinks, l);
    Integersetzen(dialog, kIaoben, t);
    Integersetzen(dialog, kIarechts, r);
    Integersetzen(dialog, kIaunten, b);
}

// Draw routine of the preview item. It repaints the whole item, picture first and selection frame
// last, because the frame is XORed onto whatever lies beneath it.
void Importarea_drawpreview(DialogRef dialog, DialogItemIndex item) {
    Importkontext* k = Iakontextvon(dialog);
    if (!k) return;
    SetPortDialogPort(dialog);
    const Rect r = Itemrechteck(dialog, item);
    // EraseRect fills with the background colour, so white has to be set first.
    RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&weiss);
    EraseRect(&r);
    if (k->format == FourCC(".ECW")) {
        Displayecwpreview(k->pfad, r);
    } else {
        // The MrSID reader in its preview form, for the item's size.
        Bildrec* vorschau = nullptr;
        Initbildptr(vorschau);
        Initfuerneuesbild(vorschau);
        bool abgebrochen = false;
        if (vorschau && Mrsidauspacken(vorschau, nullptr, 0, k->datei, 0, nullptr, true, r.right - r.left,
                                       r.bottom - r.top, abgebrochen) &&
            vorschau->Bildgworld) {
            SInt32 w = 0, h = 0;
            PrvGetGWorldSize(vorschau->Bildgworld, &w, &h);
            // Rect fields are 16 bits wide, so the size is capped at 32000 before it is narrowed.
            Rect quelle{0, 0, SInt16(std::min<SInt32>(h, 32000)), SInt16(std::min<SInt32>(w, 32000))};
            Rect ziel = quelle;
            AinBZentrierenMitScale(ziel, r);
            Prvcopybitsgworldtowindowptr(vorschau->Bildgworld, GetDialogWindow(dialog), quelle, ziel, kIadithermodus,
                                         nullptr);
        }
        // Runs after a failed decode as well. The pixels and the colour table go before the record
        // that holds their pointers.
        if (vorschau) {
            PrvDisposeGWorld(&vorschau->Bildgworld);
            PrvDisposeCTab(&vorschau->Bildfarbtabelle);
            Disposebildptr(vorschau);
        }
    }
    // The repaint has wiped the old frame, so a single XOR draw makes it visible again and keeps
    // later calls in step: the next one erases it.
    Iaauswahlrahmen(dialog, *k);
}

// The rubber band in the preview while the button is down.
void Iagummiband(DialogRef dialog, Importkontext& k, Point anfang) {
    SetPortDialogPort(dialog);
    const PrvLongRect bild = Iabildrahmen(k), vorschau = Iavorschaurahmen(k);
    PenMode(kIaxormodus);
    PenSize(2, 2);
    // Starts empty, so the first FrameRect in the loop, meant to erase the previous band, draws
    // nothing.
    Rect band{anfang.v, anfang.h, anfang.v, anfang.h};
    PrvLongRect abgebildet{};
    Point p = anfang;
    while (StillDown()) {
        Point maus;
        GetMouse(&maus);
        // Holding the mouse inside the picture's frame keeps the mapped area inside the image,
        // even when the pointer leaves the preview or the dialog.
        maus.h = std::clamp(maus.h, k.vorschau.left, k.vorschau.right);
        maus.v = std::clamp(maus.v, k.vorschau.top, k.vorschau.bottom);
        // Without movement nothing is redrawn, which avoids flicker. As p starts at the anchor, a
        // plain click leaves p equal to it and the old selection stands.
        if (maus.h == p.h && maus.v == p.v) continue;
        p = maus;
        FrameRect(&band);
        band = Rect{anfang.v, anfang.h, p.v, p.h};
        // Dragging up or to the left gives a band with its edges reversed; it is put in order
        // before being framed and mapped.
        Rechtecktesten(band);
        FrameRect(&band);
        PrvRectToLongRect(&band, &abgebildet);
        PrvMapLongRect(&abgebildet, &vorschau, &bild);
        // The fields follow the drag, and they count in the end: the event hook derives its
        // selection from them once the button is up.
        Iabereichsetzen(dialog, abgebildet.left, abgebildet.top, abgebildet.right, abgebildet.bottom);
        QDFlushPortBuffer(GetDialogPort(dialog), nullptr);
    }
    // Erases the last band. This has to come before PenNormal, since outside XOR mode the same
    // call would paint the band instead of removing it.
    FrameRect(&band);
    PenNormal();
    if (p.h != anfang.h || p.v != anfang.v) {
        // The first call erases the frame at the old selection, so it must run before auswahl is
        // overwritten; the second draws the new one.
        Iaauswahlrahmen(dialog, k);
        k.auswahl = abgebildet;
        Iaauswahlrahmen(dialog, k);
    }
}

// Keeps the preview frame in step with the four edge fields. Typed numbers, the rubber band and
// the whole-image button all just change the fields, and this hook turns them into a selection. It
// returns false on every path.
Boolean Importarea_eventhook(DialogRef dialog, EventRecord* ereignis, DialogItemIndex*) {
    Importkontext* k = Iakontextvon(dialog);
    if (!k) return false;
    if (ereignis && ereignis->what == mouseDown) {
        SetPortDialogPort(dialog);
        Point p = ereignis->where;
        // The event carries screen coordinates, while the preview rectangle is in the dialog's
        // own.
        GlobalToLocal(&p);
        if (PtInRect(p, &k->vorschau) && StillDown()) Iagummiband(dialog, *k, p);
    }
    // Only the selection is clamped here. The fields keep what was typed, so a half-typed number
    // isn't changed under the user's hands.
    const PrvLongRect neu = pv::importarea::detail::Bereichklemmen(
        Integerholen(dialog, kIalinks), Integerholen(dialog, kIaoben), Integerholen(dialog, kIarechts),
        Integerholen(dialog, kIaunten), k->breite, k->hoehe);
    // Redraws only on a real change. The old frame is erased with the old auswahl before the new
    // one is stored, otherwise the XOR would leave it on screen.
    if (!PrvEqualLongRect(&neu, &k->auswahl)) {
        Iaauswahlrahmen(dialog, *k);
        k->auswahl = neu;
        Iaauswahlrahmen(dialog, *k);
    }
    return false;
}

// Runs on each pass of the dialog loop, so a level picked before Cancel is kept too.
void Iastufespeichern(SInt32 stufe) {
    if (G_origingParameterPtr) G_origingParameterPtr->Opendownsamplewavelet = stufe;
}

}  // namespace

namespace pv::importarea::detail {

Str255 Groessentext(SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten, SInt32 stufe, bool einbyte) {
    // Each level halves width and height: level 1 divides by 1, level 2 by 2, level 3 by 4. Levels
    // below 1 count as 1, and the shift stops at 30.
    const SInt64 d = SInt64(1) << std::clamp<SInt32>(stufe - 1, 0, 30);
    // Dividing both sides by 16 and the product by 1024 gives megabytes at four bytes per pixel.
    // 8192 x 4096 at level 1 gives 512 * 256 / 1024 = 128 MB, at level 2 it is 32 MB. Each
    // division rounds down, so 1000 x 1000 gives 62 * 62 / 1024 = 3 MB.
    const SInt64 w = (SInt64(rechts) - links) / (16 * d);
    const SInt64 h = (SInt64(unten) - oben) / (16 * d);
    SInt64 k = w * h / 1024;
    if (einbyte) k /= 4;
    Str255 text;
    // From 1024 MB on the text changes to gigabytes; 1536 becomes 1.5.
    if (k > 1023) {
        Extendedinstring(double(k) / 1024.0, 2, text, true);
        text.append(" GB");
    } else {
        Extendedinstring(double(k), 2, text, true);
        text.append(" MB");
    }
    return text;
}

PrvLongRect Bereichklemmen(SInt32 l, SInt32 t, SInt32 r, SInt32 b, SInt32 breite, SInt32 hoehe) {
    // Edges may arrive in either order. The swap comes first because klemmen takes its first
    // argument for the lower edge.
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    auto klemmen = [](SInt32& anfang, SInt32& ende, SInt32 groesse) {
        if (anfang < 0) anfang = 0;
        // Leaves two pixels at the far end: in a width of 1000, 1200 to 1500 becomes 998 to 1000.
        // At the near end, -50 to -10 becomes 0 to 2. Equal edges inside the image stay equal, 500
        // to 500 for instance, so a result can still be empty.
        if (anfang > groesse - 2) anfang = groesse - 2;
        if (ende <= 1) ende = 2;
        if (ende > groesse) ende = groesse;
    };
    klemmen(l, r, breite);
    klemmen(t, b, hoehe);
    return PrvLongRect{l, t, r, b};
}

}  // namespace pv::importarea::detail

// Returns true for OK only, and only then writes the four edges and the level. Cancel sets
// abgebrochen; a size that can't be read or a dialog that can't be opened returns false without
// setting it. The edges come back as typed, so the caller has to clamp them.
bool Importarea_importdialog(const char* pfad, const FSSpec& datei, SInt32& links, SInt32& oben, SInt32& rechts,
                             SInt32& unten, OSType format, bool& abgebrochen, SInt32* stufe, SInt32 breite,
                             SInt32 hoehe) {
    Importkontext k;
    k.format = format;
    k.datei = datei;
    k.pfad = pfad;
    // A size handed in spares the query to the bridge. The colour space then stays unknown and the
    // estimate assumes four bytes per pixel.
    if (breite > 0 && hoehe > 0) {
        k.breite = breite;
        k.hoehe = hoehe;
    } else if (format == FourCC(".ECW")) {
        if (!PrvGetECWSize(pfad, &k.breite, &k.hoehe)) return false;
    } else {
        if (PrvGetMrSIDInfo(pfad, k.breite, k.hoehe, k.farbraum, k.kleinstevergroesserung, k.groesstevergroesserung) !=
            0)
            return false;
        k.einbyte = k.farbraum == 4 || k.farbraum == 5;
    }
    if (k.breite <= 0 || k.hoehe <= 0) return false;
    Pfeilsetzen();
    DialogRef dialog = ModalZeichnen(kImportdialog, g_importposition);
    if (!dialog) return false;
    Str255 titel;
    Stringholen(format == FourCC(".ECW") ? kStrecwtitel : kStrmrsidtitel, titel);
    SetWTitle(GetDialogWindow(dialog), titel.data);
    // The context lives on this function's stack. It is attached before the draw routine is
    // installed, which finds its data through it.
    SetWRefCon(GetDialogWindow(dialog), &k);
    UserItemUPP zeichnen = Useritemsetzen(dialog, kIavorschau, Importarea_drawpreview);
    // Halving both sides together keeps the proportions while making them fit a 16-bit Rect:
    // 100000 x 40000 becomes 25000 x 10000. Only the shape matters, as the next step scales it
    // into the preview item.
    SInt32 w = k.breite, h = k.hoehe;
    while (w > 32000 || h > 32000) w /= 2, h /= 2;
    k.vorschau = Rect{0, 0, SInt16(h), SInt16(w)};
    AinBZentrierenMitScale(k.vorschau, Itemrechteck(dialog, kIavorschau));
    k.auswahl = Iabildrahmen(k);
    Iabereichsetzen(dialog, 0, 0, k.breite, k.hoehe);
    SInt32 gewaehlt = std::max<SInt32>(1, pv::prefs::Settings().Opendownsamplewavelet);
    Popcontrolwertsetzen(dialog, kIastufe, SInt16(std::min<SInt32>(gewaehlt, 32767)));
    DialogItemIndex item = 0;
    for (;;) {
        // The estimate is worked out anew on each turn, from the current fields and the level
        // chosen in the turn before.
        const SInt32 l = Integerholen(dialog, kIalinks), t = Integerholen(dialog, kIaoben);
        const SInt32 r = Integerholen(dialog, kIarechts), b = Integerholen(dialog, kIaunten);
        ItemTextSetzen(dialog, kIagroesse, pv::importarea::detail::Groessentext(l, t, r, b, gewaehlt, k.einbyte));
        Modalwartenauftaste(dialog, item, Importarea_eventhook, true, true);
        gewaehlt = std::max<SInt16>(1, Popupcontrolwertholen(dialog, kIastufe));
        Iastufespeichern(gewaehlt);
        // Setting the fields is enough; the event hook then moves the frame.
        if (item == kIaganzesbild) Iabereichsetzen(dialog, 0, 0, k.breite, k.hoehe);
        if (item == kIaok || item == kIaabbrechen) break;
    }
    if (item == kIaok) {
        links = Integerholen(dialog, kIalinks);
        oben = Integerholen(dialog, kIaoben);
        rechts = Integerholen(dialog, kIarechts);
        unten = Integerholen(dialog, kIaunten);
        if (G_origingParameterPtr) {
            G_origingParameterPtr->Openecwleft = links;
            G_origingParameterPtr->Openecwtop = oben;
            G_origingParameterPtr->Openecwright = rechts;
            G_origingParameterPtr->Openecwbottom = unten;
        }
        if (stufe) *stufe = gewaehlt;
    } else {
        abgebrochen = true;
    }
    // Detached before the window goes, so a late redraw finds null instead of a context about to
    // leave scope. The draw routine is released only once the dialog that refers to it has been
    // closed.
    SetWRefCon(GetDialogWindow(dialog), nullptr);
    ModalLoeschen(dialog, g_importposition);
    Mausformsetzen(kMausformUhr);
    Useritemfreigeben(zeichnen);
    return item == kIaok;
}

// Draws into the current port, which the caller must have set. On failure it returns false and
// leaves the rectangle erased.
bool Displayecwpreview(const char* pfad, const Rect& rechteck) {
    EraseRect(&rechteck);
    Bildpalette palette;
    Graustufenpalettesetzen(palette, 8, true);
    PrvInitECW();
    GWorldPtr puffer = nullptr;
    CTabHandle tabelle = nullptr;
    if (!pfad || !PrvReadECWPreview(pfad, &puffer, &tabelle, palette, rechteck) || !puffer) {
        PrvDisposeGWorld(&puffer);
        PrvDisposeCTab(&tabelle);
        Pfeilsetzen();
        return false;
    }
    // CopyBits tints the pixels with the port's foreground and background colours, so black on
    // white is set for the copy and the caller's colours are put back afterwards.
    RGBColor vorder, hinter;
    GetForeColor(&vorder);
    GetBackColor(&hinter);
    const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&schwarz);
    RGBBackColor(&weiss);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(puffer, &w, &h);
    const Rect quelle{0, 0, SInt16(std::min<SInt32>(h, 32000)), SInt16(std::min<SInt32>(w, 32000))};
    Rect ziel = quelle;
    AinBZentrierenMitScale(ziel, rechteck);
    GrafPtr port = nullptr;
    GetPort(&port);
    // Dithers only sources deeper than 8 bits; the others are copied with mode 0, srcCopy.
    Prvcopybitsgworldtografptr(puffer, port, quelle, ziel, PrvGetPixelDepth(puffer) > 8 ? kIadithermodus : 0, nullptr);
    PrvDisposeGWorld(&puffer);
    PrvDisposeCTab(&tabelle);
    RGBForeColor(&vorder);
    RGBBackColor(&hinter);
    Pfeilsetzen();
    return true;
}

Boolean Ecwauspacken(Bildrec* bild, const FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen) {
    (void)puffer;
    (void)laenge;
    // A file is taken for ECW by its extension alone. A different extension returns false without
    // an alert and without setting abgebrochen, unlike the absent framework below.
    if (!bild) return false;
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    if (!(endung == "ECW")) return false;
    if (!PrvECWAvailable()) {
        Ecwnichtverfuegbar(1, modus);
        abgebrochen = true;
        return false;
    }
    PrvInitECW();
    char pfad[kPosixPathBufferSize];
    if (FSSpecToPOSIXPath(datei, pfad) != noErr) return false;
    // These values go to the bridge unchanged when no dialog is shown: an empty area and level 1.
    SInt32 l = 0, t = 0, r = 0, b = 0, stufe = 1;
    if (pv::prefs::Settings().Openecwshowdialog != 0 && Modusnormal(modus)) {
        if (!Importarea_importdialog(pfad, datei, l, t, r, b, FourCC(".ECW"), abgebrochen, &stufe)) return false;
        // A typed area is brought inside the image, as its frame was drawn.
        SInt32 w = 0, h = 0;
        // Equal edges are not clamped and go on as they were typed.
        if (l != r && t != b && PrvGetECWSize(pfad, &w, &h) && w > 0 && h > 0) {
            const PrvLongRect a = pv::importarea::detail::Bereichklemmen(l, t, r, b, w, h);
            l = a.left, t = a.top, r = a.right, b = a.bottom;
        }
    }
    // Started after the dialog, so the time the user spends there isn't measured. The matching
    // stop runs whether or not the decode succeeds.
    Zaehler_starten(bild);
    Infotitelausgebennr(prozent, kStrecwlesen);
    Graustufenpalettesetzen(bild->Bildpalette, 8, true);
    SInt32 extra = 0;
    // The level's range of 1 to 31 matches the shift of 0 to 30 in Groessentext.
    const bool ok = PrvReadECW(pfad, &bild->Bildgworld, &bild->Bildfarbtabelle, &extra, bild->Bildpalette, prozent, l,
                               t, r, b, std::clamp<SInt32>(stufe, 1, 31)) != 0 &&
                    bild->Bildgworld;
    if (ok) {
        // Size and depth are taken from the decoded pixels, since a chosen area or level makes
        // them smaller than the file's image.
        PrvGetGWorldSize(bild->Bildgworld, &bild->Bildbreite, &bild->Bildhoehe);
        bild->Bildtiefe = SInt16(PrvGetPixelDepth(bild->Bildgworld));
        Stringholen(kStrecw, bild->Formatname);
        bild->Formatcode = FourCC(".ECW");
    }
    Zaehler_stoppen(bild);
    return ok;
}

// The bridge gets its pixels in one of two forms: a single 8-bit band for grey palettes, or 32-bit
// pixels for everything else. A 32-bit source is passed directly, other depths through a temporary
// copy.
bool Ecweinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1) return false;
    if (!PrvECWAvailable()) {
        Ecwnichtverfuegbar(2, modus);
        return false;
    }
    PrvInitECW();
    Prozentbalkenzeichnen(prozent, true);
    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    std::vector<UInt8> grau;
    GWorldPtr kopie = nullptr;
    const void* basis = nullptr;
    SInt32 zeilenbytes = 0, bandtiefe = 32;
    if (tiefe <= 8 && Istgraustufenpalette(bild->Bildpalette, SInt16(tiefe))) {
        // One band of brightness values.
        try {
            // A failed allocation is reported here, before a file has been touched.
            grau.resize(std::size_t(breite) * std::size_t(hoehe));
        } catch (...) {
            Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
            return false;
        }
        pv::bridges::GWorldLock sperre(quelle);
        const auto* q = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
        const SInt32 qz = PrvGetRowBytes(quelle);
        // Indexholen takes the index out of packed pixels of 8 bits or fewer. In a grey palette
        // red stands for all three components, and its upper byte is the brightness: 0x5555 gives
        // 0x55.
        for (SInt32 y = 0; y < hoehe; ++y)
            for (SInt32 x = 0; x < breite; ++x)
                grau[std::size_t(y) * breite + x] =
                    UInt8(bild->Bildpalette[pv::rasterout::Indexholen(q + SInt64(y) * qz, tiefe, x)].red >> 8);
        // The bridge reads straight from this vector, so it has to live until PrvWriteECW returns.
        // Its rows have no padding.
        basis = grau.data();
        zeilenbytes = breite;
        bandtiefe = 8;
    } else if (tiefe != 32) {
        kopie = pv::rasterout::Kopie32bit(quelle, breite, hoehe, bild->Bildpalette, modus);
        if (!kopie) return false;
    }
    // Null for the grey band, whose pixels are in the vector and need no lock.
    GWorldPtr pixel = bandtiefe == 8 ? nullptr : (kopie ? kopie : quelle);
    SInt32 status = noErr;
    {
        // The lock ends with this block, before the copy it may hold is disposed of below.
        std::optional<pv::bridges::GWorldLock> sperre;
        if (pixel) {
            sperre.emplace(pixel);
            basis = PrvGetBaseAddr(pixel);
            zeilenbytes = PrvGetRowBytes(pixel);
        }
        char pfad[kPosixPathBufferSize];
        status = FSSpecToPOSIXPath(ziel, pfad);
        if (status == noErr) status = PrvWriteECW(breite, hoehe, bandtiefe, basis, zeilenbytes, pfad, prozent);
    }
    // Only the copy belongs to this function; quelle stays with the caller.
    PrvDisposeGWorld(&kopie);
    return status == 0;
}
