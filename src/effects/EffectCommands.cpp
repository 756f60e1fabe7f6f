/*
 * Carries out commands on an open image's pixels, alpha channel, palette and size, and serves the
 * dialogs around them with item drawing, list transfer and popup access. A pixel command typically
 * checks that there is a buffer, saves the undo level, changes rows in place while a GWorldLock is
 * held, and reports through Bildgeaendert once the lock is gone. The channel commands share one
 * path that first ends the selection and brings the image to 32 bits. Clipboard pastes use the
 * selection buffer of the image as their source and drop it afterwards. Batch or interactive flags
 * decide whether undo, cursor and redraw take part.
 */
#include "effects/EffectCommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvPixelLoops.h"
#include "effects/CameraDownload.h"
#include "effects/MergeFiles.h"
#include "effects/PaletteOperations.h"
#include "effects/Scaling.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/FilmKinds.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Offscreen.h"
#include "foundation/UpperCalls.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/TextUtils.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "processing/DepthChange.h"
#include "processing/SliderAdjustment.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kUndohalbbild = 12, kUndoreverse = 29, kUndoshift = 44, kUndofarbenblind = 50, kUndoblau = 51,
                 kUndokanaltausch = 48, kUndogruen = 59, kUndorot = 58, kUndonach32bit = 24;
constexpr SInt16 kMeldungalphaachtbit = 252;  // string list 400: not with an 8-bit alpha channel
constexpr SInt16 kMeldungkeinekleinerepalette = 31810;  // string list 400: the colours need the depth the image has
constexpr SInt16 kMeldungkeinclipboard = 3;     // string list 400: the clipboard holds no picture

// A row of the image buffer.
UInt8* EffektZeile(GWorldPtr gw, SInt32 y) {
    // Both factors are widened before multiplying, so the offset of a late row in a big buffer is
    // not cut to 32 bits. The address is meant for use while the caller holds the GWorldLock.
    return reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * std::size_t(PrvGetRowBytes(gw));
}

bool EffektBildda(const Bildrec* bild) { return bild && bild->Bildgworld; }

// Ends the selection (a floating one is stamped into the image first).
void EffektMarkierungbeenden(Bildrec* bild) {
    // Either sign is enough: a selection may be marked without a floating buffer, and a floating
    // buffer has to be ended too.
    if (bild->Markierungvorhanden || bild->Markierungsgworld) Markierungloeschen(bild, true, true);
}

// Ends the selection and saves the undo level: with the conversion to 32
// bits when the image is not 32 bits deep. False when that failed.
bool EffektVorbereiten(Bildrec* bild, SInt16 undotext) {
    // The selection must end before the undo level is saved or the depth changes, because stamping
    // a floating part alters the very pixels that those steps work on.
    EffektMarkierungbeenden(bild);
    if (bild->Bildtiefe != 32) return Pixmapnach32bit(bild, true, undotext, 0);
    Bildretten(bild, undotext, kUndoinhaltpixel, true);
    return true;
}

// Runs a pixel routine of the bridges on the whole 32-bit buffer with undo.
template <typename Routine>
void EffektKanalroutine(Bildrec* bild, SInt16 undotext, Routine routine) {
    // The order of the two tests matters: the preparation dereferences the record, so a nil image
    // has to be caught first. When the preparation fails, the routine never runs and no change is
    // reported.
    if (!EffektBildda(bild) || !EffektVorbereiten(bild, undotext)) return;
    Mausformsetzen(kMausformUhr);
    {
        // The buffer is read from the record only now, after the preparation, so that a buffer
        // exchanged by the conversion to 32 bits is the one locked and changed.
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        routine(bild->Bildgworld);
    }
    Mausformsetzen(kMausformPfeil);
    Bildgeaendert(bild, true, true, true, true);
}

}  // namespace

void Effekte_init() {
    static bool initialisiert = false;
    if (initialisiert) return;
    initialisiert = true;
}

void Paletteuseritemzeichnen(DialogRef dialog, DialogItemIndex item, SInt16 index) {
    constexpr SInt16 kPaletteicon = 512;
    // The index is an offset from icon 512, so index 2 draws icon 514. GetCIcon hands over a new
    // handle, which is why it is disposed after plotting; a missing icon leaves the item undrawn.
    CIconHandle icon = GetCIcon(SInt16(kPaletteicon + index));
    if (!icon) return;
    const Rect r = Itemrechteck(dialog, SInt16(item));
    PlotCIcon(&r, icon);
    DisposeCIcon(icon);
}

void Paletteuseritem(DialogRef dialog, DialogItemIndex item) { Paletteuseritemzeichnen(dialog, item, 0); }

void Rahmenuseritem(DialogRef dialog, DialogItemIndex item) {
    constexpr SInt16 kRahmencheckbox = 3;
    const Rect r = Itemrechteck(dialog, SInt16(item));
    // Erasing comes before the checkbox is asked, so that switching it off also removes a frame
    // drawn earlier.
    EraseRect(&r);
    if (!Controlstatusholen(dialog, kRahmencheckbox)) return;
    // The pen hangs below and to the right of its position, hence the 2 taken off the right and
    // bottom: with a right edge of 100 the line covers columns 98 and 99 and stays inside the
    // item. The path runs up, across and down, leaving the bottom side open. The pen goes back to
    // 1 by 1 for later drawing.
    PenSize(2, 2);
    MoveTo(r.left, short(r.bottom - 2));
    LineTo(r.left, r.top);
    LineTo(short(r.right - 2), r.top);
    LineTo(short(r.right - 2), short(r.bottom - 2));
    PenSize(1, 1);
}

void Listenuseritem(DialogRef dialog, DialogItemIndex item) {
    constexpr DialogItemIndex kErsteliste = 3;
    // The window's reference constant must hold the Listendialogrec; until it is set, nothing is
    // drawn. Item 3 stands for the first list, and any other item number for the second.
    auto* listen = reinterpret_cast<Listendialogrec*>(GetWRefCon(GetDialogWindow(dialog)));
    if (!listen) return;
    ListHandle l = listen->liste[item == kErsteliste ? 0 : 1];
    if (l) {
        RgnHandle sichtbar = NewRgn();
        GetPortVisibleRegion(GetDialogPort(dialog), sichtbar);
        LUpdate(sichtbar, l);
        DisposeRgn(sichtbar);
    }
    Rect r = Itemrechteck(dialog, SInt16(item));
    // The border lies one pixel outside the item so that it does not cover list cells; it is drawn
    // even when the list itself is nil.
    InsetRect(&r, -1, -1);
    FrameRect(&r);
}

OSErr Halbbild(Bildrec* bild, SInt32 ungeradesfeld, bool batch) {
    if (!EffektBildda(bild)) return paramErr;
    if (!batch) Bildretten(bild, kUndohalbbild, kUndoinhaltpixel, true);
    if (!batch) Mausformsetzen(kMausformUhr);
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        const std::size_t zeilenbytes = std::size_t(PrvGetRowBytes(bild->Bildgworld));
        // Rows are handled in pairs, the kept one copied over its neighbour, so the image height
        // stays the same. With 5 rows, k takes 0 and 1 and rows 0 to 3 are treated; row 4 has no
        // partner and stays as it is. Copying whole rows makes this independent of the pixel
        // depth.
        for (SInt32 k = 0; k < bild->Bildhoehe / 2; ++k) {
            UInt8* gerade = EffektZeile(bild->Bildgworld, 2 * k);
            UInt8* ungerade = EffektZeile(bild->Bildgworld, 2 * k + 1);
            if (ungeradesfeld) std::memcpy(gerade, ungerade, zeilenbytes);
            else std::memcpy(ungerade, gerade, zeilenbytes);
        }
    }
    if (!batch) {
        Mausformsetzen(kMausformPfeil);
        Bildgeaendert(bild, true, true, true, true);
    }
    return noErr;
}

OSErr Reverse(Bildrec* bild, bool batch) {
    if (!EffektBildda(bild)) return paramErr;
    const std::size_t zeilenbytes = std::size_t(PrvGetRowBytes(bild->Bildgworld));
    Ptr puffer = nullptr;
    // The row buffer is obtained before the undo level is saved, so that running out of memory
    // leaves both the image and the undo state alone.
    if (!Speicherptrholen(puffer, SInt32(zeilenbytes), 0, 0)) return memFullErr;
    if (!batch) {
        Bildretten(bild, kUndoreverse, kUndoinhaltpixel, true);
        Mausformsetzen(kMausformUhr);
    }
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        // Exchanges rows 0 and 1, 2 and 3 and so on by way of the buffer; a last row without
        // partner keeps its place. Running it twice restores the image.
        for (SInt32 k = 0; k < bild->Bildhoehe / 2; ++k) {
            UInt8* a = EffektZeile(bild->Bildgworld, 2 * k);
            UInt8* b = EffektZeile(bild->Bildgworld, 2 * k + 1);
            std::memcpy(puffer, a, zeilenbytes);
            std::memcpy(a, b, zeilenbytes);
            std::memcpy(b, puffer, zeilenbytes);
        }
    }
    DisposePtr(puffer);
    if (!batch) {
        Mausformsetzen(kMausformPfeil);
        Bildgeaendert(bild, true, true, true, true);
    }
    return noErr;
}

void Bildshift(Bildrec* bild, SInt16 richtung) {
    if (!EffektBildda(bild) || richtung < 1 || richtung > 4) return;
    Bildretten(bild, kUndoshift, kUndoinhaltpixel, true);
    Gworldzyklischverschieben(richtung, bild->Bildgworld, bild->Bildfarbtabelle);
    // The alpha channel is moved by the same direction, otherwise its values would no longer lie
    // over the pixels they belong to.
    if (bild->Alphagworld) Gworldzyklischverschieben(richtung, bild->Alphagworld, bild->Alphafarbtabelle);
    Bildgeaendert(bild, true, true, true, true);
}

void Simulatecolorblindness(Bildrec* bild, SInt32 art) {
    if (!EffektBildda(bild)) return;
    Bildretten(bild, kUndofarbenblind, 11, true);
    if (bild->Bildtiefe != 32) Pixmapnach32bit(bild, true, kUndonach32bit, 0);
    // The depth is tested again because the conversion may have failed; four-byte steps through
    // shallower rows would run past their end.
    if (bild->Bildtiefe == 32 && (art == 0 || art == 1)) {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        for (SInt32 y = 0; y < bild->Bildhoehe; ++y) {
            UInt8* p = EffektZeile(bild->Bildgworld, y);
            for (SInt32 x = 0; x < bild->Bildbreite; ++x, p += 4) {
                // Makes bytes 1 and 2 of the pixel equal, so the difference between them
                // disappears: bytes 0, 200, 50, 30 become 0, 50, 50, 30 with `art` 0 and 0, 200,
                // 200, 30 with `art` 1.
                if (art == 0) p[1] = p[2];
                else p[2] = p[1];
            }
        }
    }
    Bildgeaendert(bild, true, true, true, true);
}

void Optimizeblue(Bildrec* bild) {
    EffektKanalroutine(bild, kUndoblau, [](GWorldPtr gw) { PrvOptimizeBlue(gw); });
}

void Swapchannels(Bildrec* bild, SInt32 art) {
    EffektKanalroutine(bild, kUndokanaltausch, [art](GWorldPtr gw) { PrvSwapChannels(gw, art); });
}

void Moveintored(Bildrec* bild) {
    EffektKanalroutine(bild, kUndorot, [](GWorldPtr gw) { PrvMoveIntoRed(gw); });
}

void Pasteclipboardintogreen(Bildrec* bild) {
    if (!EffektBildda(bild) || !EffektVorbereiten(bild, kUndogruen)) return;
    Mausformsetzen(kMausformUhr);
    // Clears the selection fields before the clipboard picture is fetched, because that picture
    // arrives in Markierungsgworld and is read from there.
    Markierungloeschen(bild, false, false);
    Bildrec* neu = nullptr;
    // Placed at the top left, so that pixel (x, y) of the clipboard lands on
    // pixel (x, y) of the image.
    const bool eingefuegt = pv::services::Clipboardholen(neu, false, 0, 0, 0, 5, bild);
    if (eingefuegt && bild->Markierungsgworld) {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        pv::bridges::GWorldLock sperre2(bild->Markierungsgworld);
        PrvPasteIntoGreen(bild->Bildgworld, bild->Markierungsgworld);
    }
    // The pasted picture was only a source for the green channel; it is dropped here with both
    // flags false, unlike in EffektMarkierungbeenden, where a floating part is stamped into the
    // image.
    Markierungloeschen(bild, false, false);
    Mausformsetzen(kMausformPfeil);
    if (!eingefuegt) ALRTOK(kMeldungkeinclipboard, Str255(), Str255(), 0);
    Bildgeaendert(bild, true, true, true, true);
}

void Pasteclipboardintoalpha(Bildrec* bild) {
    if (!EffektBildda(bild)) return;
    EffektMarkierungbeenden(bild);
    // Called only when there is no channel yet, and the result is checked again since it may not
    // have been made.
    if (!bild->Alphagworld) Alphakanalweghinzu(bild);
    if (!bild->Alphagworld) return;
    Bildrec* neu = nullptr;
    if (!pv::services::Clipboardholen(neu, false, 0, 0, 0, 5, bild) || !bild->Markierungsgworld) {
        Markierungloeschen(bild, false, false);
        ALRTOK(kMeldungkeinclipboard, Str255(), Str255(), 0);
        return;
    }
    {
        pv::bridges::GWorldLock sperre(bild->Alphagworld);
        pv::bridges::GWorldLock sperre2(bild->Markierungsgworld);
        Rect quelle{};
        PrvGetGWorldBounds(bild->Markierungsgworld, &quelle);
        const PrvLongRect& m = bild->Markierungsrect;
        // The picture goes where the selection rectangle lies, and CopyBits scales if the two
        // sizes differ. The long coordinates are narrowed to short for QuickDraw, so they have to
        // fit into 16 bits.
        Rect ziel{short(m.top), short(m.left), short(m.bottom), short(m.right)};
        // The current port is saved around the copy, because SetGWorld would otherwise leave later
        // drawing directed at the selection buffer, which is about to be dropped.
        GWorldRetten();
        SetGWorld(bild->Markierungsgworld, nullptr);
        CopyBits(GetPortBitMapForCopyBits(bild->Markierungsgworld), GetPortBitMapForCopyBits(bild->Alphagworld),
                 &quelle, &ziel, srcCopy, nullptr);
        GWorldRestaurieren();
    }
    Markierungloeschen(bild, false, false);
    Bildgeaendert(bild, true, true, true, true);
}

void Invertcolortable(Bildrec* bild, bool keinneuzeichnen) {
    if (!EffektBildda(bild)) return;
    for (RGBColor& c : bild->Bildpalette) {
        // Only the high byte counts; multiplying by 257 repeats the result in both bytes, so the
        // full range is reached. 0x1234 gives 255 - 18 = 237 and thus 0xEDED, and 0 gives 0xFFFF.
        c.red = UInt16((255 - (c.red >> 8)) * 257);
        c.green = UInt16((255 - (c.green >> 8)) * 257);
        c.blue = UInt16((255 - (c.blue >> 8)) * 257);
    }
    Farbpalettesetzen(bild);
    if (!keinneuzeichnen) Bildgeaendert(bild, true, true, false, true);
}

void Minimalepalette(Bildrec* bild, SInt32 menue) {
    if (!EffektBildda(bild)) return;
    if (bild->Alphagworld && PrvGetPixelDepth(bild->Alphagworld) == 8) {
        ALRTOK(kMeldungalphaachtbit, Str255(), Str255(), 0);
        return;
    }
    // Kept from before the reduction, since a success code alone does not tell whether the image
    // became shallower.
    const SInt32 tiefe = bild->Bildtiefe;
    if (Dominimalepalette(bild, false) != noErr) return;
    if (bild->Bildtiefe == tiefe) {
        // Nothing smaller holds the colours: the menu command says so
        // rather than doing nothing.
        if (menue != 0) {
            RGBColor farben[256];
            SInt32 anzahl = 0;
            Str255 zahl;
            if (MyGetPixMapInfo(bild, bild->Bildgworld, farben, anzahl, false, false, 0) == noErr)
                NumToString(anzahl, zahl);
            ALRTOK(kMeldungkeinekleinerepalette, zahl, Str255(), 0);
        }
        return;
    }
    if (bild->Bildtiefe <= 8) {
        // Indices from the old depth may lie beyond the new palette, so both colours are set anew:
        // at 4 bits the foreground becomes entry 15 and the background entry 0. Index and colour
        // are set together to keep them in agreement.
        const SInt16 letzter = SInt16((1 << bild->Bildtiefe) - 1);
        bild->Vordergrundindex = letzter;
        bild->Vordergrundfarbe = bild->Bildpalette[letzter];
        bild->Hintergrundindex = 0;
        bild->Hintergrundfarbe = bild->Bildpalette[0];
    }
    Bildgeaendert(bild, true, true, false, true);
}

void Doskalierenpixelcount(Bildrec* bild, SInt32 pixelanzahl, bool interaktiv, SInt32 methode) {
    if (!EffektBildda(bild) || pixelanzahl <= 0 || bild->Bildbreite <= 0 || bild->Bildhoehe <= 0) return;
    // The square root spreads the change of area evenly over both sides, keeping the proportions:
    // 4000 by 3000 pixels brought to 3,000,000 gives 0.5, so 2000 by 1500. Multiplying as double
    // avoids an overflow of the 32-bit product.
    const double faktor = std::sqrt(double(pixelanzahl) / (double(bild->Bildbreite) * double(bild->Bildhoehe)));
    const SInt32 kontext = interaktiv ? 0 : 1;
    // `methode` reaches only the still-image branch; the film branch scales without it.
    if (Filmworkslikegif(bild)) Doskalemovie(bild, faktor, faktor, 0, 0, false, interaktiv, 1, kontext, nullptr);
    else Doskalieren(bild, faktor, faktor, 0, 0, false, interaktiv, kontext, nullptr, methode, 0);
    if (interaktiv) Bildgeaendert(bild, true, true, true, true);
}

SInt32 Moveselecteditems(ListHandle quelle, ListHandle ziel, SInt32 hoechstens) {
    if (!quelle || !ziel) return 0;
    SInt32 bewegt = 0;
    Cell c{0, 0};
    // Stops at the row limit or when no selected cell follows. With a limit of 10, 8 rows present
    // and 3 cells selected, two are copied and 2 is returned; the third stays selected. The source
    // keeps its rows, only the selection of the copied ones is cleared.
    while ((**ziel).dataBounds.bottom < hoechstens && LGetSelect(true, &c, quelle)) {
        LSetSelect(false, c, quelle);
        Str255 text;
        // Goes in as the room available and comes back as the length of the cell; the text is read
        // behind the length byte, which is then set separately.
        short laenge = 255;
        LGetCell(text.data + 1, &laenge, c, quelle);
        text.setLength(laenge);
        const short zeile = LAddRow(1, (**ziel).dataBounds.bottom, ziel);
        LSetCell(text.data + 1, short(text.length()), Cell{zeile, 0}, ziel);
        ++bewegt;
        ++c.v;
    }
    return bewegt;
}

SInt16 Setpopup(DialogRef dialog, SInt16 item, SInt16 menuid, const Str255& text, SInt16& wert) {
    wert = 1;
    ControlRef control = nullptr;
    if (!dialog || GetDialogItemAsControl(dialog, item, &control) != noErr || !control) return wert;
    SetControlValue(control, 1);
    MenuRef menu = GetMenuHandle(menuid);
    // GetMenuHandle finds just the menus in the current menu list; a popup that owns its menu is
    // reached through the control instead.
    if (!menu) menu = GetControlPopupMenuHandle(control);
    if (!menu) return wert;
    const SInt16 anzahl = SInt16(CountMenuItems(menu));
    for (SInt16 i = 1; i <= anzahl; ++i) {
        Str255 eintrag;
        GetMenuItemText(menu, MenuItemIndex(i), eintrag);
        // Case and diacritics are ignored. The loop runs on after a hit, so among equal entries
        // the last is chosen; without a hit, entry 1 set above remains.
        if (EqualString(eintrag, text, false, false)) {
            SetControlValue(control, i);
            wert = i;
        }
    }
    return wert;
}

SInt16 Getpopup(DialogRef dialog, SInt16 item, SInt16 menuid, Str255& text, SInt16& wert) {
    // Result and text are cleared first, so a missing control yields 0 and no text from an earlier
    // call remains.
    wert = 0;
    text = Str255();
    ControlRef control = nullptr;
    if (!dialog || GetDialogItemAsControl(dialog, item, &control) != noErr || !control) return wert;
    wert = SInt16(GetControlValue(control));
    MenuRef menu = GetMenuHandle(menuid);
    if (!menu) menu = GetControlPopupMenuHandle(control);
    // The range check keeps the menu from being asked for an item it does not have; the control's
    // value is returned even then, with the text left empty.
    if (menu && wert >= 1 && wert <= CountMenuItems(menu)) GetMenuItemText(menu, MenuItemIndex(wert), text);
    return wert;
}

void Downloadallimage(SInt32 geraet, bool fragen) {
    FSSpec ordner{};
    Getunusedfoldername(ordner);
    // With `fragen`, any answer other than 1 ends the command before a download starts. The folder
    // is passed to the dialog first and then on to the download; without the question the proposed
    // folder is used directly.
    if (fragen && Downloadoptionen(ordner, false) != 1) return;
    Downloadsomeimage(geraet, ordner, true, nullptr);
}
