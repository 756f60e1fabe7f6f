// Clipboard paste and copy. The scrap's flavours are read into a table of
// nine entries; the chosen one goes through its reader into a fresh record,
// which becomes a window or the target's floating selection.
#include "shell/Clipboard.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "browser/IconPreviews.h"
#include "effects/Undo.h"
#include "formats/core/CoreReaders.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Strings.h"
#include "foundation/FileHelpers.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/TempFiles.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/RegionData.h"
#include "platform/ui/Scrap.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/AlphaChannel.h"
#include "processing/PictHandles.h"
#include "shell/EventLoop.h"
#include "shell/ImageEditCommands.h"
#include "tools/Selection.h"
#include "tools/ToolBox.h"
#include "records/Bildrec.h"
#include "windows/NewImage.h"
#include "windows/PictureRendering.h"
#include "windows/SelectionEnd.h"

namespace {

// Stored as a flavour's size when it could not be read. Being negative, it stays distinct from 0,
// a flavour that is present but empty; Clipboardholen reports the two cases differently.
constexpr SInt32 kAbsent = noTypeErr;  // -102
constexpr SInt16 kMeldungleer = 3;     // message: the clipboard holds no picture
constexpr SInt16 kStrunbenannt = 66;
constexpr SInt16 kLassowerkzeug = 2, kRechteckwerkzeug = 3;
constexpr SInt16 kFlavourdialog = 4061;
constexpr SInt16 kFlavourposslot = 219;  // slot of G_dialogposptr

// The order carries meaning. The values index kFlavours, the flavour table and the extensions in
// Lesermitdatei, the first five map to dialog items by position, and the lowest present one is the
// default choice. A new kind must be fitted into all of these.
enum Eintrag { kPict, kPdf, kPng, kTiff, kIcns, kPixb, kRowb, kRect, kRgn, kEintraege };
constexpr OSType kFlavours[kEintraege] = {FourCC("PICT"), FourCC("PDF "), FourCC("PNGf"),
                                          FourCC("TIFF"), FourCC("icns"), FourCC("PixB"),
                                          FourCC("rowB"), FourCC("RECT"), FourCC("rgn ")};

// Can be null, so callers test the result before reading or writing a preference.
Parameterrec* ClipboardPrefs() { return G_origingParameterPtr; }

// One flavour of the scrap, read as it stands (no picture is made from a
// TIFF here: the paste reads the TIFF itself).
struct Flavour {
    std::vector<UInt8> daten;
    // Tells whether daten may be used: kAbsent until a read has fully succeeded, then the byte
    // count.
    SInt32 groesse = kAbsent;
};

// Resets the entry first and sets groesse last, so any early return leaves the flavour marked
// absent, whatever daten holds by then.
void Lesen(Flavour& f, OSType typ) {
    f.groesse = kAbsent;
    f.daten.clear();
    Size n = 0;
    if (GetScrapFlavorSize(kScrapRefNone, typ, &n) != noErr) return;
    try {
        // Too little memory for a large flavour counts as absent instead of ending the paste with
        // an exception.
        f.daten.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        return;
    }
    // The call takes n as the room available and gives back the bytes delivered, so the vector is
    // cut to n afterwards. An empty flavour skips the call and ends with size 0.
    if (n > 0 && GetScrapFlavorData(kScrapRefNone, typ, &n, f.daten.data()) != noErr) return;
    f.daten.resize(size_t(n));
    f.groesse = SInt32(n);
}

// False for absent and for empty flavours alike, so a true result also means daten has at least
// one byte.
bool Da(const Flavour& f) { return f.groesse > 0; }

// Dialog 4061: the user picks one of the present kinds; -1 for Cancel. The
// remembered choice is preselected when present, else the first present one.
SInt32 Flavourdialog(const Flavour (&t)[kEintraege], SInt32 letzte, SInt32 erster) {
    SInt32& position = G_dialogposptr->pos[kFlavourposslot];
    DialogRef dialog = Modalzeichnennoshow(kFlavourdialog, position);
    if (!dialog) return -1;
    // The remembered value comes from the preferences, or is -1 without them, so its range is
    // tested before it indexes the table.
    SInt32 wahl = (letzte >= kPict && letzte <= kIcns && Da(t[letzte])) ? letzte : erster;
    for (SInt32 i = kPict; i <= kIcns; ++i) {
        // Entry i owns two dialog items, the radio button 4 + 2i and the size text after it. The
        // PNG entry, 2, has button 8 and text 9.
        const SInt16 radio = SInt16(4 + 2 * i);
        Controlflagsetzen(dialog, radio, Da(t[i]));
        Str255 text;
        if (Da(t[i])) Bytesinstring(t[i].groesse, text, true);
        ItemTextSetzen(dialog, SInt16(radio + 1), text);
    }
    // Sets all five buttons on each call, which keeps exactly one of them on.
    auto waehlen = [&](SInt32 n) {
        for (SInt32 i = kPict; i <= kIcns; ++i) Controlstatussetzen(dialog, SInt16(4 + 2 * i), i == n);
    };
    waehlen(wahl);
    bool merken = G_uselastclipboardsettings;
    Controlstatussetzen(dialog, 14, merken);
    ShowWindow(GetDialogWindow(dialog));
    SInt16 item = 0;
    for (;;) {
        Modalwartenauftastenormal(dialog, item);
        if (item == 1 || item == 2) break;
        // Turns an item back into its entry: item 8 gives (8 - 4) / 2 = 2, the PNG. Odd items are
        // the size texts, and kinds that are not on the scrap are ignored.
        if (item >= 4 && item <= 12 && item % 2 == 0 && Da(t[(item - 4) / 2])) {
            wahl = (item - 4) / 2;
            waehlen(wahl);
            // Stored at the click, so the new choice is remembered even when the dialog is then
            // cancelled.
            if (ClipboardPrefs()) ClipboardPrefs()->Openclipboardtypelastselection = wahl;
        } else if (item == 14) {
            merken = !merken;
            Controlstatussetzen(dialog, 14, merken);
        }
    }
    // Written after the loop for OK and Cancel alike.
    G_uselastclipboardsettings = merken;
    ModalLoeschen(dialog, position);
    return item == 1 ? wahl : -1;
}

// The flavour choice over entries 0 to 4; -1 when nothing can be taken.
SInt32 Flavourwaehlen(const Flavour (&t)[kEintraege]) {
    SInt32 anzahl = 0, erster = -1;
    for (SInt32 i = kPict; i <= kIcns; ++i)
        if (Da(t[i])) {
            ++anzahl;
            if (erster < 0) erster = i;
        }
    const SInt32 letzte = ClipboardPrefs() ? ClipboardPrefs()->Openclipboardtypelastselection : -1;
    if (G_uselastclipboardsettings && letzte >= kPict && letzte <= kIcns && Da(t[letzte])) return letzte;
    // With nothing present erster is still -1, which Clipboardholen handles like a cancelled
    // dialog.
    if (anzahl <= 1) return erster;
    if (ClipboardPrefs() && ClipboardPrefs()->Clipboardusedefault) return erster;
    return Flavourdialog(t, letzte, erster);
}

// Premultiplied ARGB pixels with their size rectangle.
bool Argbauspacken(Bildrec* bild, const Flavour& pixb, const Flavour& rowb, const Rect& groesse) {
    const SInt32 breite = groesse.right - groesse.left, hoehe = groesse.bottom - groesse.top;
    if (breite < 1 || hoehe < 1) return false;
    SInt64 zeile = 0;
    // The row length is a 32-bit number in the machine's own byte order, copied out because the
    // byte vector promises no alignment for it. Without it the rows are taken as evenly spread:
    // 4800 bytes over 10 rows give 480 each.
    if (rowb.groesse == 4) {
        UInt32 v = 0;
        std::memcpy(&v, rowb.daten.data(), 4);
        zeile = v;
    } else {
        zeile = pixb.groesse / hoehe;
    }
    // Rows shorter than the width, or data shorter than its rows, are refused.
    if (zeile < SInt64(breite) * 4 || zeile * (hoehe - 1) + SInt64(breite) * 4 > pixb.groesse) return false;
    GWorldPtr gw = nullptr;
    if (const SInt32 status = PrvNewGWorld(&gw, breite, hoehe, 32, nullptr); status != 0 || !gw) {
        Systemalrtausfuehren(SInt16(status ? status : memFullErr), Str255(), 0);
        return false;
    }
    {
        // The base address is used only while this lock is held, and the inner block ends the lock
        // before the alpha step below.
        pv::bridges::GWorldLock lock(gw);
        UInt8* ziel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
        const SInt32 zielzeile = PrvGetRowBytes(gw);
        for (SInt32 y = 0; y < hoehe; ++y) {
            const UInt8* q = pixb.daten.data() + SInt64(y) * zeile;
            UInt8* z = ziel + SInt64(y) * zielzeile;
            for (SInt32 x = 0; x < breite; ++x, q += 4, z += 4) {
                const unsigned a = q[0];
                z[0] = UInt8(a);
                // Undoes the premultiplication, rounding down: alpha 128 with a stored 64 gives 64
                // * 255 / 128 = 127. Alpha 0 copies the colour as it is, which avoids dividing by
                // zero.
                for (int c = 1; c < 4; ++c) z[c] = a ? UInt8(unsigned(q[c]) * 255u / a) : q[c];
            }
        }
    }
    bild->Bildgworld = gw;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 32;
    // Has to come after the pixel loop, because it works from the alpha that the loop put into
    // byte 0 of each pixel.
    Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, 1, true);
    return true;
}

// Writes the data to a temporary file of the extension (for readers that
// want a file beside the bytes); false when it cannot be made (reported).
bool Temporaeredatei(const Flavour& f, OSType typ, const char* endung, FSSpec& datei) {
    if (Gettemporaryspecwithname(datei, Str255("Clipboard"), Str255(endung)) != noErr) return false;
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(datei, FourCC("PXVN"), typ, ref, false, 0)) return false;
    SInt32 n = f.groesse;
    const bool ok = Blockschreiben(ref, n, f.daten.data(), 0);
    // The close stands first in the condition so that it also runs after a failed write; either
    // failure gives false.
    return Dateischliessen(ref) == noErr && ok;
}

// Valid for the PDF, PNG and TIFF entries only, as the extension table ends at the TIFF. datei
// stays filled in after the file is gone, because Clipboardholen copies it into the new record.
bool Lesermitdatei(Bildrec* bild, Flavour& f, SInt32 eintrag, FSSpec& datei) {
    static const char* const endungen[] = {"", "pdf", "png", "tif"};
    if (!Temporaeredatei(f, kFlavours[eintrag], endungen[eintrag], datei)) return false;
    Ptr puffer = reinterpret_cast<Ptr>(f.daten.data());
    bool ok = false, abgebrochen = false;
    if (eintrag == kPng) {
        ok = Pngauspacken(bild, puffer, f.groesse, Str255("Clipboard.png"), 0, nullptr);
    } else if (eintrag == kTiff) {
        ok = Tiff_auspacken(bild, puffer, f.groesse, datei, 0, nullptr, false, 0, 0, nullptr, abgebrochen, nullptr);
    } else {
        ok = Pdfauspacken(bild, puffer, f.groesse, datei, 0, nullptr, nullptr, abgebrochen);
    }
    // The file is needed only while the reader runs, so it goes whether or not the reading worked.
    PrvDeleteFile(datei);
    // A reader's success alone is not enough: later steps rely on the record having pixels.
    return ok && bild->Bildgworld;
}

// The picture flavour, rendered at the given size (0: its own).
bool Pictauspacken(Bildrec* bild, Bildrec* quelle, Flavour& f, bool neuesbild, const Str255& titel, SInt32 breite,
                   SInt32 hoehe) {
    // The picture reader takes a Handle, so the bytes are copied into one that this function owns
    // and frees after the call, whatever the result.
    Handle h = NewHandle(f.groesse);
    if (!h) return false;
    std::memcpy(*h, f.daten.data(), size_t(f.groesse));
    // A local copy is passed, so the flavour's own size cannot be changed by the call.
    SInt32 groesse = f.groesse;
    bool komprimiert = false, gefragt = false;
    const bool ok = Picthdlauspacken(bild, quelle, h, groesse, neuesbild, titel, FourCC("    "), Str255(), false,
                                     false, neuesbild, &komprimiert, FSSpec(), breite, hoehe, 0, nullptr, neuesbild,
                                     &gefragt, nullptr);
    DisposeHandle(h);
    return ok;
}

// Moves the selection's rectangle inside the picture, starting from the origin where Alsauswahl
// put it. A negative code uses the point x, y; codes 0 to 4 use a fixed spot; any other code
// leaves it at the top left.
void Platzieren(Bildrec* z, SInt32 x, SInt32 y, bool zentriert, SInt32 code) {
    PrvLongRect& r = z->Markierungsrect;
    const SInt32 W = z->Bildbreite, H = z->Bildhoehe, w = PrvLongRectWidth(&r), h = PrvLongRectHeight(&r);
    auto um = [&](SInt32 dx, SInt32 dy) { PrvOffsetLongRect(&r, dx, dy); };
    if (code < 0) {
        um(x, y);
        if (zentriert) um(-w / 2, -h / 2);
        // Right and bottom are corrected before left and top, so an oversized selection ends with
        // its top left corner visible. Width 150 at x = 10 in a picture 100 wide: left goes from
        // 10 to -50, then to 0. Each test reads the rectangle as already moved.
        if (r.right > W) um(W - r.right, 0);
        if (r.bottom > H) um(0, H - r.bottom);
        if (r.left < 0) um(-r.left, 0);
        if (r.top < 0) um(0, -r.top);
        return;
    }
    switch (code) {
    // A width of 100 in a picture of 400 gets left = 150. These cases are not clamped: a selection
    // of 150 in a picture of 100 starts at -25.
    case 0: um((W - w) / 2, (H - h) / 2); break;
    case 1: um((W - w) / 2, 0); break;
    case 2: um((W - w) / 2, H - h); break;
    case 3: um(0, (H - h) / 2); break;
    case 4: um(W - w, (H - h) / 2); break;
    default: break;
    }
}

// The pasted record's pixels become the target's floating selection.
void Alsauswahl(Bildrec* neu, Bildrec* ziel, RgnHandle& region, SInt32 x, SInt32 y, bool zentriert, SInt32 code) {
    if (neu->Alphagworld) {
        // A target below 32 bits drops the pasted transparency. A 32-bit target without an alpha
        // channel is given one first, so that the selection's mask has a counterpart in the
        // picture.
        if (ziel->Bildtiefe <= 31) {
            PrvDisposeGWorld(&neu->Alphagworld);
        } else if (!ziel->Alphagworld && ziel->Bildtiefe == 32) {
            Alphakanalweghinzu(ziel);
        }
    }
    // The old floating selection must be freed before its pointers are overwritten, or its buffers
    // would be lost.
    PrvDisposeGWorld(&ziel->Markierungsgworld);
    PrvDisposeGWorld(&ziel->Markierungsmaske);
    ziel->Markierungsgworld = neu->Bildgworld;
    ziel->Markierungsmaske = neu->Alphagworld;
    neu->Bildgworld = nullptr;
    neu->Alphagworld = nullptr;
    PrvDisposeCTab(&neu->Alphafarbtabelle);
    ziel->Markierungsrect = PrvLongRect{0, 0, neu->Bildhoehe, neu->Bildbreite};
    ziel->Markierungsrect.left = 0;
    ziel->Markierungsrect.top = 0;
    ziel->Markierungsrect.right = neu->Bildbreite;
    ziel->Markierungsrect.bottom = neu->Bildhoehe;
    if (ziel->Markierungsregion) DisposeRgn(ziel->Markierungsregion);
    // Remembered before the tool changes, so that the end of the function can redraw the old icon
    // and the new one, and only when they differ.
    const SInt16 alt = ziel->Werkzeugcode;
    if (region) {
        ziel->Markierungsregion = region;
        region = nullptr;
        ziel->Markierungrechteckig = false;
        ziel->Werkzeugcode = kLassowerkzeug;
    } else {
        ziel->Markierungsregion = NewRgn();
        // Region coordinates have 16 bits. Without the limit a width of 40000 would turn into
        // -25536; Markierungsrect keeps the full size.
        SetRectRgn(ziel->Markierungsregion, 0, 0, short(std::min<SInt32>(neu->Bildbreite, 32767)),
                   short(std::min<SInt32>(neu->Bildhoehe, 32767)));
        ziel->Markierungrechteckig = true;
        ziel->Werkzeugcode = kRechteckwerkzeug;
    }
    ziel->Markierungvorhanden = 1;
    ziel->Markierungverschoben = false;
    if (ziel->Werkzeugcode != alt && ziel->Werkzeugfenster) {
        Werkzeugkisteiconmalen(ziel->Werkzeugfenster, alt, false);
        Werkzeugkisteiconmalen(ziel->Werkzeugfenster, ziel->Werkzeugcode, true);
    }
    // Comes last because it needs the final rectangle size. It moves only Markierungsrect; the
    // region stays in the selection's own coordinates, starting at 0, 0.
    Platzieren(ziel, x, y, zentriert, code);
}

// Copies all of `von` into `nach` (same size) as pixels.
void Kopieren(GWorldPtr von, GWorldPtr nach, SInt32 breite, SInt32 hoehe) {
    PrvLongRect r;
    PrvSetLongRect(&r, 0, 0, breite, hoehe);
    pv::bridges::GWorldLock l1(von), l2(nach);
    GWorldRetten();
    PrvSetGWorld(nach);
    // QuickDraw tints a srcCopy with the port's foreground and background colours, so black and
    // white are set to carry the pixels over unchanged. The caller's port is saved before and
    // restored after.
    ForeColor(blackColor);
    BackColor(whiteColor);
    PrvCopyGWorldToGWorld(von, nach, &r, &r, srcCopy, nullptr);
    GWorldRestaurieren();
}

// ---- Copy

// The selection as straight ARGB rows with its shape and transparency in the
// alpha bytes; false when its pixels cannot be had.
bool Auswahlpixel(Bildrec* bild, SInt32& breite, SInt32& hoehe, std::vector<UInt8>& argb) {
    GWorldPtr puffer = nullptr, alpha = nullptr;
    bool kopie = false;
    if (!Pvgetselectiondata(bild, puffer, alpha, kopie) || !puffer) return false;
    PrvGetGWorldSize(puffer, &breite, &hoehe);
    bool ok = breite > 0 && hoehe > 0;
    GWorldPtr farbe = nullptr, form = nullptr, maske = nullptr;
    // Copying into a 32-bit buffer first means the loop below handles one pixel layout, whatever
    // the depth of the selection.
    if (ok) ok = PrvNewGWorld(&farbe, breite, hoehe, 32, nullptr) == 0 && farbe;
    if (ok) {
        // A Rect holds 16-bit values, hence the limit. It serves only to erase the shape buffer;
        // the pixel copy uses the full size.
        const Rect r{0, 0, SInt16(std::min<SInt32>(hoehe, 32767)), SInt16(std::min<SInt32>(breite, 32767))};
        Kopieren(puffer, farbe, breite, hoehe);
        // The shape: painted black into a 1-bit buffer, spread to bytes (0 inside).
        if (bild->Markierungsregion && !bild->Markierungrechteckig &&
            PrvNewGWorld(&form, breite, hoehe, 1, nullptr) == 0 && form &&
            PrvNewGWorld(&maske, breite, hoehe, 8, nullptr) == 0 && maske) {
            pv::bridges::GWorldLock l(form);
            GWorldRetten();
            PrvSetGWorld(form);
            // The new buffer is cleared first, so that everything outside the painted region reads
            // as outside.
            EraseRect(&r);
            PaintRgn(bild->Markierungsregion);
            GWorldRestaurieren();
            PrvBitmapToByteMask(form, maske);
        }
        argb.assign(size_t(breite) * size_t(hoehe) * 4, 0);
        pv::bridges::GWorldLock l1(farbe);
        const UInt8* f = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(farbe));
        const SInt32 fz = PrvGetRowBytes(farbe);
        const UInt8* a = nullptr;
        SInt32 az = 0;
        // Alpha of any other depth is passed over, and the selection then counts as opaque.
        if (alpha && PrvGetPixelDepth(alpha) == 8) {
            PrvLockGWorld(alpha);
            a = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(alpha));
            az = PrvGetRowBytes(alpha);
        }
        const UInt8* m = nullptr;
        SInt32 mz = 0;
        if (maske) {
            PrvLockGWorld(maske);
            m = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(maske));
            mz = PrvGetRowBytes(maske);
        }
        for (SInt32 y = 0; y < hoehe; ++y)
            for (SInt32 x = 0; x < breite; ++x) {
                UInt8* z = &argb[(size_t(y) * size_t(breite) + size_t(x)) * 4];
                std::memcpy(z + 1, f + SInt64(y) * fz + x * 4 + 1, 3);
                // The alpha buffer stores transparency, so it is inverted: 0 becomes 255, opaque,
                // and 55 becomes 200. Without a buffer every pixel starts at 255.
                unsigned deckung = a ? 255u - a[SInt64(y) * az + x] : 255u;
                // The shape wins over the alpha: a pixel outside the region becomes fully
                // transparent, though its colour bytes stay in place.
                if (m && m[SInt64(y) * mz + x] != 0) deckung = 0;
                z[0] = UInt8(deckung);
            }
        if (a) PrvUnlockGWorld(alpha);
        if (m) PrvUnlockGWorld(maske);
    }
    PrvDisposeGWorld(&farbe);
    PrvDisposeGWorld(&form);
    PrvDisposeGWorld(&maske);
    Pvreturnselectiondata(bild, puffer, alpha, kopie, false);
    return ok;
}

// Expects argb packed as Auswahlpixel delivers it, since the encoder gets a row stride of 0,
// meaning rows without padding. Returns false when memory runs out or the encoder fails.
bool Pngerzeugen(SInt32 breite, SInt32 hoehe, const std::vector<UInt8>& argb, std::vector<UInt8>& png) {
    png_image bild{};
    bild.version = PNG_IMAGE_VERSION;
    bild.width = png_uint_32(breite);
    bild.height = png_uint_32(hoehe);
    // A wholly opaque selection goes without alpha, so that pasting it adds
    // no alpha channel to an image.
    bool deckend = true;
    // Stops at the first pixel that is not 255, so a single translucent pixel is enough to keep
    // the alpha.
    for (size_t i = 0; i < argb.size() && deckend; i += 4) deckend = argb[i] == 255;
    std::vector<UInt8> rgb;
    if (deckend) {
        try {
            rgb.resize(argb.size() / 4 * 3);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Drops the alpha byte of each pixel: i advances by four while j advances by three, so 400
        // bytes shrink to 300.
        for (size_t i = 0, j = 0; i < argb.size(); i += 4, j += 3) std::memcpy(&rgb[j], &argb[i + 1], 3);
    }
    bild.format = deckend ? PNG_FORMAT_RGB : PNG_FORMAT_ARGB;
    const void* pixel = deckend ? static_cast<const void*>(rgb.data()) : static_cast<const void*>(argb.data());
    png_alloc_size_t groesse = 0;
    // Called without a buffer, the encoder only reports the size it needs. The second call writes
    // the data, and the last resize cuts the vector to what was written.
    if (!png_image_write_to_memory(&bild, nullptr, &groesse, 0, pixel, 0, nullptr)) return false;
    try {
        png.resize(groesse);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!png_image_write_to_memory(&bild, png.data(), &groesse, 0, pixel, 0, nullptr)) return false;
    png.resize(groesse);
    return true;
}

// The selection's pixels (alpha, red, green, blue) as an uncompressed
// little-endian TIFF: RGB with unassociated alpha, one strip, the image's
// resolution.
bool Tifferzeugen(SInt32 breite, SInt32 hoehe, double aufloesungx, double aufloesungy,
                  const std::vector<UInt8>& argb, std::vector<UInt8>& tiff) {
    if (breite <= 0 || hoehe <= 0 || argb.size() != std::size_t(breite) * std::size_t(hoehe) * 4) return false;
    const UInt32 pixelbytes = UInt32(argb.size());
    // Hides the table constant of the same name inside this function. It must equal the number of
    // eintrag calls below, because the offsets are computed from it.
    constexpr UInt16 kEintraege = 14;
    // The directory takes 2 + 14 * 12 + 4 = 174 bytes from offset 8, so zusatz is 182. The four
    // bit depths lie there, the resolutions at 190 and 198, and the pixels start at 206. The
    // writes below must keep exactly this order.
    const UInt32 ifd = 8, zusatz = ifd + 2 + kEintraege * 12 + 4;  // bits, resolutions after the directory
    const UInt32 daten = zusatz + 8 + 16;
    pv::bytes::ByteWriter w;
    w.u8('I');
    w.u8('I');
    w.u16le(42);
    w.u32le(ifd);
    w.u16le(kEintraege);
    // Writes one 12-byte directory entry. A value of up to four bytes stands in the entry itself,
    // and a single short works as a 32-bit number because little-endian puts it in the first two
    // bytes. Larger values are given as an offset.
    auto eintrag = [&](UInt16 tag, UInt16 typ, UInt32 anzahl, UInt32 wert) {
        w.u16le(tag);
        w.u16le(typ);
        w.u32le(anzahl);
        w.u32le(wert);
    };
    // TIFF wants the entries in ascending tag order, so a new one has to be inserted at its place.
    eintrag(256, 4, 1, UInt32(breite));          // width
    eintrag(257, 4, 1, UInt32(hoehe));           // height
    eintrag(258, 3, 4, zusatz);                  // bits per sample: 8, 8, 8, 8
    eintrag(259, 3, 1, 1);                       // no compression
    eintrag(262, 3, 1, 2);                       // RGB
    eintrag(273, 4, 1, daten);                   // the strip
    eintrag(277, 3, 1, 4);                       // samples per pixel
    eintrag(278, 4, 1, UInt32(hoehe));           // rows per strip
    eintrag(279, 4, 1, pixelbytes);              // strip bytes
    eintrag(282, 5, 1, zusatz + 8);              // x resolution
    eintrag(283, 5, 1, zusatz + 16);             // y resolution
    eintrag(284, 3, 1, 1);                       // chunky
    eintrag(296, 3, 1, 2);                       // inches
    eintrag(338, 3, 1, 2);                       // unassociated alpha
    // No further directory follows.
    w.u32le(0);
    for (int i = 0; i < 4; ++i) w.u16le(8);
    for (double wert : {aufloesungx, aufloesungy}) {
        // Stored as a fraction over 100: 300 dpi becomes 30000 / 100, and a missing or negative
        // resolution becomes 7200 / 100. The upper limit of 65535 keeps the product within 32
        // bits.
        w.u32le(UInt32(std::lround(std::clamp(wert > 0 ? wert : 72.0, 1.0, 65535.0) * 100.0)));
        w.u32le(100);
    }
    for (std::size_t i = 0; i < argb.size(); i += 4) {
        // The alpha moves from first to last place, as the extra sample follows red, green and
        // blue.
        w.u8(argb[i + 1]);
        w.u8(argb[i + 2]);
        w.u8(argb[i + 3]);
        w.u8(argb[i]);
    }
    tiff = w.take();
    return true;
}

}  // namespace

// With neuesbild, true means that neu is a record with its window. Without it, true means that
// bild has a new floating selection and neu stays null. On false neu is null as well. bild may be
// null only when a new image is wanted.
bool Clipboardholen(Bildrec*& neu, bool neuesbild, SInt32 x, SInt32 y, SInt32 zentriert, SInt32 platzierung,
                    Bildrec* bild) {
    neu = nullptr;
    if (!neuesbild && !bild) return false;
    Flavour t[kEintraege];
    Lesen(t[kPict], kFlavours[kPict]);
    // With this preference set only the picture flavour is read, so the others stay absent and
    // drop out of every test below.
    if (!(ClipboardPrefs() && ClipboardPrefs()->Vectorizescale)) {
        for (SInt32 i : {kPixb, kRowb, kPdf, kTiff, kPng, kIcns}) Lesen(t[i], kFlavours[i]);
    }
    if ((ClipboardPrefs() && ClipboardPrefs()->Editstorerects) || Da(t[kPixb])) {
        Lesen(t[kRgn], kFlavours[kRgn]);
        Lesen(t[kRect], kFlavours[kRect]);
    }
    // JPEG and BMP images that other programs offer without a PNG.
    Flavour fremd[2];
    if (!(ClipboardPrefs() && ClipboardPrefs()->Vectorizescale)) {
        Lesen(fremd[0], FourCC("JPEG"));
        Lesen(fremd[1], FourCC("BMPf"));
    }
    const bool fremdda = Da(fremd[0]) || Da(fremd[1]);
    const bool bildart = Da(t[kPict]) || Da(t[kIcns]) || Da(t[kPdf]) || Da(t[kPng]) || Da(t[kTiff]);
    if (t[kPict].groesse == kAbsent && t[kIcns].groesse == kAbsent && t[kPdf].groesse == kAbsent &&
        t[kPng].groesse == kAbsent && t[kTiff].groesse == kAbsent && !Da(t[kPixb]) && !fremdda) {
        ALRTOK(kMeldungleer, Str255(), Str255(), 0);
        return false;
    }
    // Reached when the scrap has at least one of these flavours but no bytes in it, in contrast to
    // the message above for a scrap without any.
    if (!bildart && !Da(t[kPixb]) && !fremdda) {
        Systemalrtausfuehren(SInt16(t[kPict].groesse == kAbsent ? noTypeErr : t[kPict].groesse), Str255(), 0);
        return false;
    }
    // A 'rgn ' flavour becomes the pasted selection's shape.
    RgnHandle region = nullptr;
    if (Da(t[kRgn])) {
        region = NewRgn();
        // Region data that cannot be read is dropped, and the paste goes on with a rectangular
        // selection.
        if (region && !pv::qd::RegionFromData(t[kRgn].daten, region)) {
            DisposeRgn(region);
            region = nullptr;
        }
    }
    Rect groesse{0, 0, 0, 0};
    // Four big-endian 16-bit numbers: top, left, bottom, right. The bytes 0, 200, 1, 64 at the end
    // mean bottom 200 and right 320. Any other length leaves the rectangle at zero, which makes
    // the picture reader use the picture's own size.
    if (t[kRect].groesse == 8) {
        const UInt8* d = t[kRect].daten.data();
        groesse.top = SInt16((d[0] << 8) | d[1]);
        groesse.left = SInt16((d[2] << 8) | d[3]);
        groesse.bottom = SInt16((d[4] << 8) | d[5]);
        groesse.right = SInt16((d[6] << 8) | d[7]);
    }
    Str255 titel;
    Unbenutzenfensternamenholen(titel, kStrunbenannt);
    Bildrec* rec = nullptr;
    Initbildptr(rec);
    if (!rec) {
        if (region) DisposeRgn(region);
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return false;
    }
    Initfuerneuesbild(rec);
    bool ok = false, fenster = false;
    SInt32 eintrag = -1;
    // The order of the branches sets the priority. A picture with a stored rectangle is taken at
    // once, without a choice, then raw pixels with their row length and size, then JPEG or BMP
    // when nothing else is there. Everything else goes through Flavourwaehlen.
    if (t[kRect].groesse == 8 && Da(t[kPict])) {
        eintrag = kPict;
        ok = Pictauspacken(rec, bild, t[kPict], neuesbild, titel, groesse.right - groesse.left,
                           groesse.bottom - groesse.top);
        // No Neuesbild call here, unlike for the other kinds: neuesbild was passed on to the
        // picture reader, and its success counts as the window.
        fenster = ok && neuesbild;
    } else if (Da(t[kPixb]) && Da(t[kRowb]) && t[kRect].groesse == 8) {
        eintrag = kPixb;
        ok = Argbauspacken(rec, t[kPixb], t[kRowb], groesse);
        if (ok && neuesbild) {
            rec->Formatname = Str255("ARGB");
            rec->Dateispec.name = Str63("ARGB");
            rec->Dateivorhanden = false;
            rec->Formatcode = FourCC("PICT");
            rec->Dateityp = FourCC("    ");
            // The record is handed to the caller only if this succeeds; otherwise it is freed at
            // the end of the function.
            fenster = Neuesbild(rec, true, t[kPixb].groesse, false, false, 0, 0, 0, true, false);
        }
    } else if (!bildart && fremdda) {
        // The JPEG is preferred when both are present.
        const bool jpeg = Da(fremd[0]);
        Flavour& f = fremd[jpeg ? 0 : 1];
        Ptr puffer = reinterpret_cast<Ptr>(f.daten.data());
        ok = (jpeg ? Jfifauspacken(rec, puffer, f.groesse, FSSpec(), FourCC("JPEG"), false, false, 0, 0, nullptr,
                                   false, 0, 0)
                   : Bmpauspacken(rec, puffer, f.groesse, Str255("Clipboard.bmp"), true, 0, nullptr)) &&
             rec->Bildgworld;
        if (ok && neuesbild) {
            rec->Dateityp = FourCC("    ");
            rec->Dateivorhanden = false;
            rec->Dateispec.name = Str63(titel);
            fenster = Neuesbild(rec, true, f.groesse, false, false, 0, 0, 0, true, false);
        }
    } else {
        eintrag = Flavourwaehlen(t);
        FSSpec datei{};
        switch (eintrag) {
        case kPict:
            ok = Pictauspacken(rec, bild, t[kPict], neuesbild, titel, groesse.right - groesse.left,
                               groesse.bottom - groesse.top);
            fenster = ok && neuesbild;
            break;
        case kPdf:
        case kPng:
        case kTiff: ok = Lesermitdatei(rec, t[eintrag], eintrag, datei); break;
        case kIcns:
            ok = Icnsauspacken(rec, reinterpret_cast<Ptr>(t[kIcns].daten.data()), t[kIcns].groesse, true, 0) &&
                 rec->Bildgworld;
            break;
        default: break;  // cancelled
        }
        // The picture entry is left out because its case has already settled fenster.
        if (ok && neuesbild && eintrag != kPict) {
            rec->Dateityp = FourCC("    ");
            if (eintrag == kPng || eintrag == kTiff || eintrag == kPdf) {
                rec->Dateivorhanden = false;
                // The temporary file is already deleted. The record takes over its location, but
                // is marked as having no file and gets the untitled name instead of the temporary
                // one.
                rec->Dateispec = datei;
                rec->Dateispec.name = Str63(titel);
            } else {
                rec->Formatname = Str255("icns");
                rec->Dateispec.name = Str63("icns");
                rec->Formatcode = FourCC("PICT");
                rec->Dateivorhanden = false;
            }
            fenster = Neuesbild(rec, true, t[eintrag].groesse, false, false, 0, 0, 0, true, false);
        }
    }
    // Shared by all branches. Alsauswahl sets region to null when it takes it, so the disposal
    // below frees only a region that was not used.
    if (ok && !neuesbild && rec->Bildgworld) {
        Alsauswahl(rec, bild, region, x, y, zentriert != 0, platzierung);
    }
    if (region) DisposeRgn(region);
    if (fenster && rec) {
        neu = rec;
        return true;
    }
    // Also reached after a successful paste as a selection, where the record was only a carrier
    // and its pixel pointers are null by now.
    if (rec) {
        // What was not handed on is freed with the record.
        PrvDisposeGWorld(&rec->Bildgworld);
        PrvDisposeGWorld(&rec->Alphagworld);
        PrvDisposeCTab(&rec->Alphafarbtabelle);
        PrvDisposeCTab(&rec->Bildfarbtabelle);
        Disposebildptr(rec);
    }
    // For a new image the result here is false, since no window came of it.
    return ok && !neuesbild;
}

// Copies the selection, or cuts it when behalten is false. Does nothing without a selection.
void Clipboardsetzen(Bildrec* bild, SInt32 breite, SInt32 hoehe, bool behalten, bool jpeg, bool transfermodus) {
    if (!bild || !bild->Markierungvorhanden) return;
    Parameterrec* p = ClipboardPrefs();
    Handle bildhdl = nullptr;
    {
        const UInt8 dither = p ? p->Savedither : 0;
        // The picture routine is run with the clipboard's dither setting in place of the one for
        // saving, which is put back right after the call.
        if (p) p->Savedither = p->Clipboarddither;
        // JPEG data with the image's remembered compression, else the bits
        // (with the image's transfer mode when asked), masked by the shape.
        bildhdl = jpeg ? Picthandleerzeugen(bild, breite, hoehe, true, true, 72, 72, 2, false, false, nullptr, 0,
                                            nullptr)
                       : Picthandleerzeugen(bild, breite, hoehe, true, true, 72, 72, 1, false, transfermodus,
                                            bild->Markierungsregion, 0, nullptr);
        if (p) p->Savedither = dither;
    }
    // Clears the scrap once, ahead of the first Prvputscrap, because the calls below add their
    // flavours side by side.
    Prvzeroscrap();
    if (p) {
        // Keeps the selection's top left corner in the preferences, read before a cut can remove
        // the selection.
        p->Clipboardxinsert = bild->Markierungsrect.left;
        p->Clipboardyinsert = bild->Markierungsrect.top;
    }
    // The selection as PNG: what other programs take, and what a paste here
    // reads when no picture was made.
    SInt32 w = 0, h = 0;
    std::vector<UInt8> argb, png;
    // One pixel buffer feeds both the TIFF and the PNG; if it cannot be had, both are left out and
    // only the picture remains.
    const bool pixelda = Auswahlpixel(bild, w, h, argb);
    const bool pngda = pixelda && Pngerzeugen(w, h, argb, png);
    if (p && p->Editcopyimageaspictandtifftoclipboard != 0 && pixelda) {
        std::vector<UInt8> tiff;
        if (Tifferzeugen(w, h, bild->Aufloesungx, bild->Aufloesungy, argb, tiff))
            Prvputscrap(SInt32(tiff.size()), FourCC("TIFF"), tiff.data());
    }
    if (pngda) Prvputscrap(SInt32(png.size()), FourCC("PNGf"), png.data());
    if (!bildhdl && !pngda) return;  // a cut keeps its selection
    if (bildhdl) {
        // The block is locked because its dereferenced address is handed over, and it is freed
        // once the flavour has been put.
        HLock(bildhdl);
        Prvputscrap(SInt32(GetHandleSize(bildhdl)), FourCC("PICT"), *bildhdl);
        DisposeHandle(bildhdl);
    }
    if (p && p->Editstorerects) {
        // The shape of a selection that is not rectangular, in the
        // selection's own coordinates (the PNG's alpha carries it too).
        if (bild->Markierungsregion && !bild->Markierungrechteckig) {
            const std::vector<UInt8> rgn = pv::qd::RegionToData(bild->Markierungsregion);
            // An empty result means that there is no shape to store, so the flavour is left out.
            if (!rgn.empty()) Prvputscrap(SInt32(rgn.size()), FourCC("rgn "), rgn.data());
        }
        const SInt32 rb = PrvLongRectWidth(&bild->Markierungsrect), rh = PrvLongRectHeight(&bild->Markierungsrect);
        // Written in the layout that Clipboardholen reads, big-endian and starting at 0, 0. A
        // selection 320 wide and 200 high ends in the bytes 0, 200, 1, 64.
        const UInt8 rect[8] = {0, 0, 0, 0, UInt8(rh >> 8), UInt8(rh), UInt8(rb >> 8), UInt8(rb)};
        Prvputscrap(8, FourCC("RECT"), rect);
    }
    if (!behalten) {
        // A selection that does not float yet still has its pixels in the picture. They are lifted
        // out, the picture is saved for undo, and only then is the area deleted; saving later
        // would record the hole. A floating selection just needs to be removed.
        if (!bild->Markierungsgworld) {
            bool kopie = false;
            Pvgetselectiondata(bild, bild->Markierungsgworld, bild->Markierungsmaske, kopie);
            Bildretten(bild, kUndotextbearbeiten, kUndoinhaltpixel, true);
            Pvdeleteselectioninmasterbitmap(bild);
        }
        Markierungloeschen(bild, false, true);
    }
}

// Makes a new image from the selection's pixels, with the depth, palette, resolution and colour
// profile of the source. The selection's buffers are only borrowed, so each exit after that point
// gives them back.
void Bildfromselection(Bildrec* bild) {
    if (!bild || !bild->Markierungvorhanden) return;
    GWorldPtr puffer = nullptr, alpha = nullptr;
    bool kopie = false;
    if (!Pvgetselectiondata(bild, puffer, alpha, kopie) || !puffer) return;
    Bildrec* neu = nullptr;
    Initbildptr(neu);
    if (!neu) {
        Pvreturnselectiondata(bild, puffer, alpha, kopie, false);
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return;
    }
    Initfuerneuesbild(neu);
    PrvGetGWorldSize(puffer, &neu->Bildbreite, &neu->Bildhoehe);
    neu->Bildtiefe = bild->Bildtiefe;
    neu->Aufloesungx = bild->Aufloesungx;
    neu->Aufloesungy = bild->Aufloesungy;
    std::copy(std::begin(bild->Bildpalette), std::end(bild->Bildpalette), std::begin(neu->Bildpalette));
    neu->Dateivorhanden = false;
    // The colour table has to exist before the pixel buffer, which is created with it.
    SInt32 status = PrvNewCTab(neu->Bildpalette, &neu->Bildfarbtabelle, SInt16(neu->Bildtiefe));
    if (status == 0)
        status = PrvNewGWorld(&neu->Bildgworld, neu->Bildbreite, neu->Bildhoehe, SInt16(neu->Bildtiefe),
                              neu->Bildfarbtabelle);
    // Frees what was built, the colour table before the record that points to it, and returns the
    // borrowed buffers before the alert appears.
    if (status != 0 || !neu->Bildgworld) {
        PrvDisposeCTab(&neu->Bildfarbtabelle);
        Disposebildptr(neu);
        Pvreturnselectiondata(bild, puffer, alpha, kopie, false);
        Systemalrtausfuehren(SInt16(status ? status : memFullErr), Str255(), 0);
        return;
    }
    PrvEraseWhiteGWorld(neu->Bildgworld);
    // Copies the colour pixels only; the borrowed alpha buffer is not used for the new image.
    Kopieren(puffer, neu->Bildgworld, neu->Bildbreite, neu->Bildhoehe);
    neu->Formatcode = FourCC("PICT");
    neu->Dateispec.name = Str63();
    neu->Dateityp = FourCC("    ");
    neu->Farbprofilspec = bild->Farbprofilspec;
    neu->Farbprofilaktiv = bild->Farbprofilaktiv;
    Neuesbild(neu, true, 0, false, false, 0, 0, 0, true, false);
    Pvreturnselectiondata(bild, puffer, alpha, kopie, false);
}
