// Opening Photo CD images through the access kit (PhotoCdKit.h): a dialog
// offers the resolutions the image holds and a crop rectangle (the stored
// resolution first, else the base resolution, else the image's first), the
// chosen part is converted to 32-bit pixels, the image information put into
// comment lines, and the document made here.
#include <algorithm>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/PhotoCd.h"
#include "codecs/PcdDiscSerial.h"
#include "formats/photocd/PcdSettings.h"
#include "formats/photocd/PhotoCdKit.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ValueExchange.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/SmallUtilities.h"
#include "platform/files/Files.h"
#include "foundation/Geometry.h"
#include "foundation/UpperCalls.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/SettingsSnapshot.h"
#include "metadata/Comments.h"
#include "records/Bildrec.h"
#include "records/LoadOptions.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Dateieinlesen;
using pv::services::Neuesbild;
using pv::services::Formatholen;
using pv::services::Naechstebewegung;

namespace {

using namespace pv::photocd;

// These are resource numbers and must agree with the resources: an alert, a string list of error
// texts, and the two strings for the progress title and the format name.
constexpr SInt16 kMeldungpcd = 18;
constexpr SInt16 kListepcdfehler = 6501;
constexpr SInt16 kStringpcdlesen = 468;
constexpr SInt16 kStringpcdformat = 469;
constexpr OSType kPcdcode = (OSType('P') << 24) | (OSType('C') << 16) | (OSType('D') << 8) | OSType('I');

// The level to open: the stored one when the image has it, else Base, else
// the first the image holds.
int Aufloesungwaehlen(UInt32 stufen, SInt32 gespeichert) {
    // The range test comes before the shift because a stored value below 0 or beyond the last
    // level must not be used as a shift count. With levels 1 to 3 held (mask 14) and 4 stored, bit
    // 4 is clear, so Base is taken.
    if (gespeichert >= 0 && gespeichert < kLevels && (stufen & (1u << gespeichert))) return int(gespeichert);
    if (stufen & (1u << kBaseLevel)) return kBaseLevel;
    for (int i = 0; i < kLevels; ++i)
        if (stufen & (1u << i)) return i;
    // An empty mask ends here; Pcdauspacken checks for the negative level before it opens
    // anything.
    return -1;
}

// The level of a preview: the wanted one when the image has it, else the
// smallest it holds.
int Vorschaustufe(UInt32 stufen, int gewuenscht) {
    // A wanted level 0 with mask 14 (levels 1 to 3) fails this test, and the loop below returns 1.
    if (gewuenscht >= 0 && gewuenscht < kLevels && (stufen & (1u << gewuenscht))) return gewuenscht;
    for (int i = 0; i < kLevels; ++i)
        if (stufen & (1u << i)) return i;
    return -1;
}

// Appends one "key: value" line. The return goes before each line except the first, so the text
// neither starts nor ends with an empty line, and a field without a value leaves no trace.
void Zeile(std::string& kommentar, const char* schluessel, const std::string& wert) {
    if (wert.empty()) return;
    if (!kommentar.empty()) kommentar += '\r';
    kommentar += std::string(schluessel) + ": " + wert;
}

// A time of zero counts as not recorded and gives an empty string, which makes Zeile drop the
// whole line instead of showing the start of the epoch.
std::string Datum(UInt32 unixsekunden) {
    if (unixsekunden == 0) return {};
    Str255 text;
    Prvdatestring(pv::files::UnixToMacLocalSeconds(std::time_t(unixsekunden)), 0, text);
    return text.str();
}

// Collects the scan information in one string and hands it over in a single call, so an image
// without any filled field leaves the comment handle untouched.
void Kommentarschreiben(Bildrec* bild, const ImageInfo& info) {
    std::string k;
    Zeile(k, "SCANTIME", Datum(info.scanTime));
    Zeile(k, "MODTIME", Datum(info.modificationTime));
    Zeile(k, "MEDIATYPE", info.mediaType);
    Zeile(k, "SCANNERVENDOR", info.scannerVendor);
    Zeile(k, "SCANNERPRODID", info.scannerProduct);
    Zeile(k, "SCANNERFIRMREV", info.scannerFirmwareRevision);
    Zeile(k, "SCANNERFIRMDATE", info.scannerFirmwareDate);
    Zeile(k, "SCANNERSERIAL", info.scannerSerial);
    Zeile(k, "PIW", info.workstation);
    Zeile(k, "PHOTOFINISHER", info.photofinisher);
    Zeile(k, "COPYRIGHTFILE", info.copyrightFile);
    if (!k.empty()) Kommentarergaenzen(k.data(), SInt32(k.size()), true, bild->Kommentarhdl, false);
}

// Reads the whole image at `stufe` into 32-bit pixels 0, R, G, B.
SInt16 Pixellesen(const Image& bild, int stufe, GWorldPtr welt, SInt32 links, SInt32 oben, SInt32 breite,
                  SInt32 hoehe, Prozentdialogrec* prozent) {
    // The buffer's rows may be longer than 4 * width bytes, so rows are addressed through the real
    // row length and never through the width.
    const SInt32 zeilenbytes = PrvGetRowBytes(welt);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(welt));
    // The row must have room for four bytes per pixel, since the widening below writes that far.
    if (!basis || zeilenbytes < breite * 4) return kKitBadArgument;
    // Each row arrives as packed R, G, B and is widened in place from its
    // right end.
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* zeile = basis + std::size_t(y) * std::size_t(zeilenbytes);
        // The first row makes the kit decode the whole level; it keeps the planes, so the
        // following rows are just converted from them. An error leaves the buffer partly filled,
        // and both callers then dispose of it.
        if (const SInt16 err = bild.ReadRgb(stufe, links, oben + y, links + breite, oben + y + 1, zeile,
                                             std::size_t(zeilenbytes))) return err;
        // Going from right to left keeps unread pixels intact: pixel x is written at 4x and up,
        // while the pixels still to come end at 3x - 1. Pixel 2, for example, moves from bytes 6
        // to 8 to bytes 8 to 11.
        for (SInt32 x = breite - 1; x >= 0; --x) {
            // The three values are copied first because source and target overlap near the left
            // end: for pixel 0 the zero byte lands on its own red value.
            const UInt8 r = zeile[3 * x], g = zeile[3 * x + 1], b = zeile[3 * x + 2];
            zeile[4 * x] = 0;
            zeile[4 * x + 1] = r;
            zeile[4 * x + 2] = g;
            zeile[4 * x + 3] = b;
        }
        // Decoding and converting fill the last part of the bar: with 512 rows it goes from 60
        // after the first row to 100 after the last.
        ProzentZahlSetzen(prozent, 60 + 40 * (y + 1) / hoehe);
    }
    return kKitOk;
}

// ---- The resolution and crop dialog

enum : SInt16 {
    // Item numbers of the dialog resource. The code computes with them: a level is its item minus
    // kPcdstufe0, and the crop fields are tested as one range from kPcdlinks to kPcdunten, so both
    // groups must stay contiguous and in this order.
    kPcdok = 1,
    kPcdabbrechen = 2,
    kPcdvorschau = 3,
    kPcdstufe0 = 4,  // to 10, levels 0 to 6
    kPcdganz = 11,
    kPcdlinks = 12,
    kPcdoben = 13,
    kPcdrechts = 14,
    kPcdunten = 15,
    kPcdstapel = 16,
};
constexpr SInt16 kPcddialog = 188;
// One small level serves as the picture for each choice in the dialog; the crop is scaled between
// it and the chosen level, so changing the level needs no new decoding.
constexpr int kVorschaustufe = 1;

// What the drawing routine and the filter need, reached through the window's reference value. The
// crop is not kept here: the four number fields are its one home. The preview buffer and its
// colour table belong to Dialogausfuehren, which disposes of them.
struct Dialogzustand {
    const Image* bild = nullptr;
    int stufe = -1;
    GWorldPtr vorschau = nullptr;  // the image at the preview level
    CTabHandle vorschautabelle = nullptr;
};

// The image at `stufe` as a new 32-bit pixel buffer (nil when it cannot be
// read).
GWorldPtr Bildpuffer(const Image& bild, int stufe, CTabHandle& tabelle) {
    // Size already takes the image's rotation into account, so a turned picture gets a buffer with
    // width and height exchanged. The caller owns both the buffer and the table returned through
    // `tabelle`.
    SInt32 breite = 0, hoehe = 0;
    if (bild.Size(stufe, breite, hoehe) != kKitOk) return nullptr;
    GWorldPtr welt = nullptr;
    RGBColor palette[256]{};
    if (Prvnewgworldandctab(&welt, breite, hoehe, 32, palette, &tabelle) != noErr) {
        PrvDisposeGWorld(&welt);
        PrvDisposeCTab(&tabelle);
        return nullptr;
    }
    PrvLockGWorld(welt);
    const SInt16 fehler = Pixellesen(bild, stufe, welt, 0, 0, breite, hoehe, nullptr);
    PrvUnlockGWorld(welt);
    // The dispose call gets the address of the variable, and what it leaves there is the result
    // the caller tests.
    if (fehler != kKitOk) {
        PrvDisposeGWorld(&welt);
        PrvDisposeCTab(&tabelle);
    }
    return welt;
}

// The rectangle of the preview picture inside the item: centred, at most
// its own size.
Rect Vorschaurechteck(DialogRef dialog, const Dialogzustand& z) {
    DialogItemType art = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(dialog, kPcdvorschau, &art, &h, &box);
    SInt32 breite = 0, hoehe = 0;
    // Without a preview the whole item box is returned, so callers check the buffer before they
    // use the rectangle for drawing or dragging.
    if (!z.vorschau) return box;
    PrvGetGWorldSize(z.vorschau, &breite, &hoehe);
    // The smallest factor wins, and 1.0 keeps a small picture from being enlarged. A 192 x 128
    // picture in a 150 x 150 box gets 0.78125, which makes 150 x 100, with 25 pixels free above
    // and below.
    const double faktor = std::min({1.0, double(box.right - box.left) / std::max<SInt32>(1, breite),
                                    double(box.bottom - box.top) / std::max<SInt32>(1, hoehe)});
    const short w = short(breite * faktor), hh = short(hoehe * faktor);
    const short l = short((box.left + box.right - w) / 2), t = short((box.top + box.bottom - hh) / 2);
    return Rect{t, l, short(t + hh), short(l + w)};
}

// The item's drawing routine, called for each redraw of the preview. It reads the crop fields anew
// each time, so invalidating the item is enough to show a changed crop.
void Vorschauzeichnen(DialogRef dialog, DialogItemIndex) {
    const auto* z = reinterpret_cast<const Dialogzustand*>(GetWRefCon(GetDialogWindow(dialog)));
    DialogItemType art = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(dialog, kPcdvorschau, &art, &h, &box);
    // Erasing first removes the old XOR frame along with the picture; the new frame is then drawn
    // once on a fresh copy.
    EraseRect(&box);
    if (!z || !z->vorschau) return;
    const Rect ziel = Vorschaurechteck(dialog, *z);
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(z->vorschau, &breite, &hoehe);
    const Rect quelle{0, 0, short(hoehe), short(breite)};
    CopyBits(GetPortBitMapForCopyBits(z->vorschau), GetPortBitMapForCopyBits(GetDialogPort(dialog)), &quelle,
             &ziel, srcCopy, nullptr);
    // The crop rectangle, mapped from the chosen level to the preview.
    SInt32 w = 0, hh = 0;
    // The size is the divisor of the scale factors below, so a level without one ends the drawing
    // with the bare picture.
    if (z->bild->Size(z->stufe, w, hh) != kKitOk || w <= 0 || hh <= 0) return;
    // With a level 768 pixels wide and a preview of 192 the factor is 0.25, and a left edge of 400
    // is drawn 100 pixels into the picture.
    const double fx = double(ziel.right - ziel.left) / w, fy = double(ziel.bottom - ziel.top) / hh;
    Rect rahmen{short(ziel.top + Integerholen(dialog, kPcdoben) * fy), short(ziel.left + Integerholen(dialog, kPcdlinks) * fx),
                short(ziel.top + Integerholen(dialog, kPcdunten) * fy),
                short(ziel.left + Integerholen(dialog, kPcdrechts) * fx)};
    // The fields may be reversed while the user is still typing, so the corners are put in order
    // before framing.
    Rechtecktesten(rahmen);
    PenSize(2, 2);
    PenMode(patXor);
    FrameRect(&rahmen);
    PenNormal();
}

// The crop fields as a rectangle of the chosen level.
Rect Ausschnittfelder(DialogRef dialog) {
    // A Rect holds 16-bit coordinates. A typed 70000 becomes 32767 here; a plain cast would wrap
    // it to 4464, which looks like a valid edge.
    auto feld = [&](SInt16 item) { return short(std::clamp<SInt32>(Integerholen(dialog, item), -32768, 32767)); };
    return Rect{feld(kPcdoben), feld(kPcdlinks), feld(kPcdunten), feld(kPcdrechts)};
}

// Writes just the fields that differ, so the many small steps of a drag do not redraw numbers that
// stay the same.
void Ausschnittsetzen(DialogRef dialog, const Rect& r) {
    const Rect alt = Ausschnittfelder(dialog);
    if (alt.left != r.left) Integersetzen(dialog, kPcdlinks, r.left);
    if (alt.top != r.top) Integersetzen(dialog, kPcdoben, r.top);
    if (alt.right != r.right) Integersetzen(dialog, kPcdrechts, r.right);
    if (alt.bottom != r.bottom) Integersetzen(dialog, kPcdunten, r.bottom);
}

// Dragging a crop rectangle across the preview: from the press point to the
// mouse (both held inside the picture), drawn with the XOR pen and written
// into the crop fields in pixels of the chosen level while it changes. A
// release where the press was keeps the old crop.
void Pcdausschnittziehen(DialogRef dialog, const Dialogzustand& z, Point druck) {
    SInt32 w = 0, h = 0;
    if (!z.vorschau || z.bild->Size(z.stufe, w, h) != kKitOk || w <= 0 || h <= 0) return;
    const Rect ziel = Vorschaurechteck(dialog, z);
    const SInt32 zw = ziel.right - ziel.left, zh = ziel.bottom - ziel.top;
    // The mapping below divides by these two lengths.
    if (zw <= 0 || zh <= 0) return;
    // The right and bottom edges themselves are allowed, because a crop edge lies between pixels:
    // only a point on ziel.right maps to the full width of the level.
    auto halten = [&](Point p) {
        return Point{short(std::clamp<SInt32>(p.v, ziel.top, ziel.bottom)),
                     short(std::clamp<SInt32>(p.h, ziel.left, ziel.right))};
    };
    // Rounded to the nearest pixel by adding half the divisor, with the product in 64 bits. For a
    // 768 pixel level and a 192 pixel preview, 48 gives (48 * 768 + 96) / 192 = 192, and the right
    // edge at 192 gives exactly 768.
    auto bildx = [&](SInt32 x) { return SInt32((SInt64(x - ziel.left) * w + zw / 2) / zw); };
    auto bildy = [&](SInt32 y) { return SInt32((SInt64(y - ziel.top) * h + zh / 2) / zh); };
    // Kept so that a drag ending at its starting point can put the old numbers back.
    const Rect vorher = Ausschnittfelder(dialog);
    const Point start = halten(druck);
    Point maus = start;
    Rect rahmen{};
    // Nothing is on the screen yet at the first move, and framing an undrawn rectangle with XOR
    // would leave a stray frame behind.
    bool gezeichnet = false;
    GrafPtr altport = nullptr;
    GetPort(&altport);
    SetPortDialogPort(dialog);
    PenSize(2, 2);
    PenMode(patXor);
    for (;;) {
        Point jetzt = maus;
        const bool unten = Naechstebewegung(dialog, jetzt);
        // On release the final position is read once more, and the step below still applies it
        // before the loop ends.
        if (!unten) GetMouse(&jetzt);
        jetzt = halten(jetzt);
        if (jetzt.h != maus.h || jetzt.v != maus.v) {
            // The port is set again in each step, so that the frame lands in the dialog whatever
            // the calls in between have made current.
            SetPortDialogPort(dialog);
            // Drawing the same frame a second time with the XOR pen removes it.
            if (gezeichnet) FrameRect(&rahmen);
            // Pt2Rect sorts the two corners, so dragging up or to the left works as well.
            Pt2Rect(start, jetzt, &rahmen);
            FrameRect(&rahmen);
            gezeichnet = true;
            Ausschnittsetzen(dialog, Rect{short(bildy(rahmen.top)), short(bildx(rahmen.left)),
                                          short(bildy(rahmen.bottom)), short(bildx(rahmen.right))});
            maus = jetzt;
        }
        if (!unten) break;
    }
    PenNormal();
    SetPort(altport);
    // After moving away and back, the fields hold an empty crop by now; this restores the earlier
    // one. Without any movement the values are equal and nothing is written.
    if (maus.h == start.h && maus.v == start.v) Ausschnittsetzen(dialog, vorher);
    // The redraw clears the last XOR frame and draws the crop from the fields.
    Invalitem(dialog, kPcdvorschau);
}

// The dialog's filter: a press on the preview drags a crop rectangle; other
// events (key presses aside, while a number is typed) put the crop fields in
// order and inside the image.
Boolean Pcdfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item) {
    auto* z = reinterpret_cast<Dialogzustand*>(GetWRefCon(GetDialogWindow(dialog)));
    if (z && event) {
        if (event->what == mouseDown) {
            GrafPtr alt = nullptr;
            GetPort(&alt);
            SetPortDialogPort(dialog);
            // The event gives global coordinates, and GlobalToLocal converts for the current port,
            // hence the switch to the dialog's port around it.
            Point p = event->where;
            GlobalToLocal(&p);
            SetPort(alt);
            const Rect ziel = Vorschaurechteck(dialog, *z);
            if (z->vorschau && PtInRect(p, &ziel)) {
                Pcdausschnittziehen(dialog, *z, p);
                // The drag has used up the press; turned into a null event, it is not handled a
                // second time as a click on the item.
                event->what = nullEvent;
                return false;
            }
        }
        // Typing is left alone because a half-typed number would be mangled: with left at 100, the
        // first 5 of a right edge of 500 would be sorted to the left. Null events are left out for
        // the same reason, as they arrive between keys.
        if (event->what != keyDown && event->what != autoKey && event->what != keyUp && event->what != nullEvent) {
            SInt32 w = 0, h = 0;
            if (z->bild->Size(z->stufe, w, h) == kKitOk) {
                Rect r = Ausschnittfelder(dialog);
                Rechtecktesten(r);
                r.left = short(std::clamp<SInt32>(r.left, 0, w));
                r.right = short(std::clamp<SInt32>(r.right, 0, w));
                r.top = short(std::clamp<SInt32>(r.top, 0, h));
                r.bottom = short(std::clamp<SInt32>(r.bottom, 0, h));
                const Rect vorher = Ausschnittfelder(dialog);
                // Compared before writing, since invalidating on each pass could bring another
                // update event, which would come through here again.
                if (r.left != vorher.left || r.top != vorher.top || r.right != vorher.right ||
                    r.bottom != vorher.bottom) {
                    Ausschnittsetzen(dialog, r);
                    Invalitem(dialog, kPcdvorschau);
                }
            }
        }
    }
    return Rahmenfilter(dialog, event, item);
}

// Must follow each change of level, because the crop is counted in pixels of the chosen level and
// old numbers would mean another part of the picture.
void Ganzesbild(DialogRef dialog, const Dialogzustand& z) {
    SInt32 w = 0, h = 0;
    z.bild->Size(z.stufe, w, h);
    Integersetzen(dialog, kPcdlinks, 0);
    Integersetzen(dialog, kPcdoben, 0);
    Integersetzen(dialog, kPcdrechts, w);
    Integersetzen(dialog, kPcdunten, h);
    Invalitem(dialog, kPcdvorschau);
}

// Runs the dialog; true with OK (the level and crop stored in the settings),
// false with Cancel.
bool Dialogausfuehren(const Image& bild, int& stufe, Rect& ausschnitt, SInt32 modus, Ladeoptionen* optionen) {
    // Lives on the stack while the window points to it, so the dialog has to be gone before this
    // function returns.
    Dialogzustand z;
    z.bild = &bild;
    z.stufe = stufe;
    SInt32 position = 0;
    DialogRef dialog = Modalzeichnennoshow(kPcddialog, position);
    if (!dialog) return true;  // without its dialog the image opens whole
    SetWRefCon(GetDialogWindow(dialog), reinterpret_cast<SRefCon>(&z));
    // The batch box is offered when there is an options record to carry the answer on to the next
    // files.
    if (modus != 1 || !optionen) HideDialogItem(dialog, kPcdstapel);
    for (int i = 0; i < kLevels; ++i)
        if (!(bild.Levels() & (1u << i))) Controlflagsetzen(dialog, SInt16(kPcdstufe0 + i), false);
    Radiobuttons(dialog, kPcdstufe0, SInt16(kPcdstufe0 + kLevels - 1), SInt16(kPcdstufe0 + stufe));
    // If the small level is missing, the level to be opened serves as the preview. A failed read
    // leaves no picture, and the dialog then works with the number fields alone.
    z.vorschau = Bildpuffer(bild, (bild.Levels() & (1u << kVorschaustufe)) ? kVorschaustufe : stufe, z.vorschautabelle);
    UserItemUPP vorschau = Useritemsetzen(dialog, kPcdvorschau, Vorschauzeichnen);
    // Buttons, preview and fields are set up before ShowWindow, so the window appears complete.
    Ganzesbild(dialog, z);
    Itemtextselektieren(dialog, kPcdlinks);
    ShowWindow(GetDialogWindow(dialog));

    SInt16 item = 0;
    do {
        Modalwartenauftaste(dialog, item, Pcdfilter, true, true);
        // The last test ignores a hit on a level the image does not hold, so z.stufe stays one
        // that Size and ReadRgb accept.
        if (item >= kPcdstufe0 && item < kPcdstufe0 + kLevels && (bild.Levels() & (1u << (item - kPcdstufe0)))) {
            z.stufe = item - kPcdstufe0;
            Radiobuttons(dialog, kPcdstufe0, SInt16(kPcdstufe0 + kLevels - 1), item);
            Ganzesbild(dialog, z);
        } else if (item == kPcdganz) {
            Ganzesbild(dialog, z);
        } else if (item == kPcdstapel) {
            Checkbox(dialog, kPcdstapel);
        } else if (item >= kPcdlinks && item <= kPcdunten) {
            Invalitem(dialog, kPcdvorschau);
        }
    } while (item != kPcdok && item != kPcdabbrechen);

    // Level, crop, settings and options change with OK alone; Cancel leaves the caller's values as
    // they were.
    if (item == kPcdok) {
        ausschnitt = Ausschnittfelder(dialog);
        Pcdwahlmerken(z.stufe, ausschnitt);
        // Pcdauspacken looks at this flag, so later files opened with the same options record skip
        // the dialog.
        if (optionen && modus == 1 && Controlstatusholen(dialog, kPcdstapel)) optionen->Photocdohnedialog = 1;
        stufe = z.stufe;
    }
    // The dialog goes first: its drawing routine uses the preview buffer, which may be freed only
    // when nothing can call that routine any more.
    ModalLoeschen(dialog, position);
    Useritemfreigeben(vorschau);
    PrvDisposeGWorld(&z.vorschau);
    PrvDisposeCTab(&z.vorschautabelle);
    return item == kPcdok;
}

}  // namespace

// Returns false both for failure and for Cancel; `abgebrochen` tells the two apart. The file
// buffer is owned here and is disposed of on each way out, while the record itself is left to the
// caller when no document is made.
Boolean Pcdauspacken(Bildrec*& bild, SInt32 laenge, const FSSpec& datei, SInt32 modus, bool fenster, bool vorschau,
                     bool& abgebrochen, Ladeoptionen* optionen) {
    (void)optionen;
    abgebrochen = false;
    if (!bild || laenge <= 0) return false;
    Ptr puffer = nullptr;
    Prozentdialogrec* leseprozent = nullptr;
    if (Dateieinlesen(datei, puffer, laenge, modus, false, leseprozent) != noErr || !puffer) {
        Infodialogloeschen(leseprozent);
        PrvDisposePtr(&puffer);
        return false;
    }
    Infodialogloeschen(leseprozent);
    Image kit;
    // The kit keeps this view and makes no copy of the bytes, so the buffer must stay until the
    // pixels and the image information have been read.
    const std::span<const UInt8> daten(reinterpret_cast<const UInt8*>(puffer), std::size_t(laenge));
    if (kit.Open(daten) != kKitOk) {
        PrvDisposePtr(&puffer);
        return false;
    }
    int stufe = Aufloesungwaehlen(kit.Levels(), pv::prefs::Settings().Openpcdresolution);
    SInt32 breite = 0, hoehe = 0;
    // The level is checked first; a mask without any level gives -1.
    if (stufe < 0 || kit.Size(stufe, breite, hoehe) != kKitOk) {
        PrvDisposePtr(&puffer);
        return false;
    }
    // The whole image, or the crop chosen in the dialog.
    Rect ausschnitt{0, 0, short(hoehe), short(breite)};
    // A batch that nobody can answer (the command line) takes the settings
    // as they stand, as the dialog would have shown them.
    const bool fragen = pv::prefs::Settings().Openpcdask != 0 && (modus == 0 || modus == 1) &&
                        !(optionen && optionen->Photocdohnedialog) &&
                        !(modus != 0 && pv::ui::ModalAnswersAtOnce());
    if (fragen) {
        // Starts as the whole image, which is what remains if the dialog cannot be shown.
        Rect gewaehlt = ausschnitt;
        if (!Dialogausfuehren(kit, stufe, gewaehlt, modus, optionen)) {
            abgebrochen = true;
            PrvDisposePtr(&puffer);
            return false;
        }
        // The dialog may have changed the level, so the size has to be fetched again before the
        // crop is limited to it.
        kit.Size(stufe, breite, hoehe);
        // Key presses pass the filter without correction, so the crop can still be reversed, empty
        // or outside the image here.
        ausschnitt = Pcdausschnittbegrenzen(gewaehlt, breite, hoehe);
    }
    // From here on width and height are those of the crop: left 100 and right 500 make a document
    // 400 pixels wide.
    breite = ausschnitt.right - ausschnitt.left;
    hoehe = ausschnitt.bottom - ausschnitt.top;
    const Str255 dateiname(datei.name);
    Str255 titel;
    Stringholen(kStringpcdlesen, titel);
    Prozentdialogrec* prozent = Infodialogzeichnen(2, titel, dateiname, modus);
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 32;
    Stringholen(kStringpcdformat, bild->Formatname);
    bild->Formatcode = kPcdcode;
    Zaehler_starten(bild);
    ProzentZahlSetzen(prozent, 0);

    bool ok = false;
    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, 32, bild->Bildpalette,
                                           &bild->Bildfarbtabelle);
    if (err != noErr) {
        // Both are disposed of together, so the record does not go back with a half-made image.
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Systemalrtausfuehren(SInt16(err), dateiname, modus);
    } else {
        PrvLockGWorld(bild->Bildgworld);
        const SInt16 fehler = Pixellesen(kit, stufe, bild->Bildgworld, ausschnitt.left, ausschnitt.top, breite, hoehe, prozent);
        PrvUnlockGWorld(bild->Bildgworld);
        if (fehler == kKitOk) {
            Kommentarschreiben(bild, kit.Info());
            ok = true;
        } else {
            PrvDisposeGWorld(&bild->Bildgworld);
            PrvDisposeCTab(&bild->Bildfarbtabelle);
            Str255 text;
            // String lists count from 1, so an error number of 3000 takes the first text and 3001
            // the second.
            PVGetIndString(text, kListepcdfehler, SInt16(fehler - 2999));
            ALRTOK(kMeldungpcd, dateiname, text, modus);
        }
    }
    Zaehler_stoppen(bild);
    Infodialogloeschen(prozent);
    // Not earlier, since kit.Info() above still reads from these bytes.
    PrvDisposePtr(&puffer);
    if (!ok) return false;

    bild->Dateispec = datei;
    bild->Formatcode = kPcdcode;
    SInt16 speichercode = 0;
    // Reached with finished pixels only; the result of making the document is the result of the
    // whole opening.
    return Neuesbild(bild, fenster, laenge, pv::services::Formatholen(bild->Formatcode, speichercode), false, 0, 0,
                     modus, true, vorschau);
}

// Draws a small level into the current port and returns true only if something was drawn. There is
// a single way out, so the arrow cursor comes back after each failure too.
bool Displaypcdpreview(const FSSpec& datei, const Rect& rect) {
    SetThemeCursor(kThemeWatchCursor);
    // Only the pack's head up to the end of the Base/16 plane is read.
    constexpr SInt32 kKopf = 22 * SInt32(kSector);
    // Base/16 begins at sector 4 and takes 192 * 128 * 3 / 2 = 36864 bytes, which are 18 sectors
    // of 2048, so it ends at sector 22.
    std::vector<UInt8> kopf(std::size_t(kKopf), 0);
    SInt16 ref = 0;
    SInt32 gelesen = kKopf;
    bool ok = false;
    if (FSpOpenDF(&datei, fsRdPerm, &ref) == noErr) {
        const OSErr e = FSRead(ref, &gelesen, kopf.data());
        FSClose(ref);
        // A file shorter than the head ends with eofErr and is still tried with what it has.
        if (e == noErr || e == eofErr) {
            // Cut to the bytes really read; otherwise the kit would take the zero filling for
            // image data and report a level that is not there.
            kopf.resize(std::size_t(std::max<SInt32>(0, gelesen)));
            Image kit;
            CTabHandle tabelle = nullptr;
            GWorldPtr welt = nullptr;
            if (kit.Open(kopf) == kKitOk) {
                // Base/16 for a preview wider than 100 pixels, else the
                // smallest level; a level the pack lacks gives the smallest
                // it holds (Base/64 is never there).
                const int stufe = Vorschaustufe(kit.Levels(), rect.right - rect.left > 100 ? 1 : 0);
                if (stufe >= 0) welt = Bildpuffer(kit, stufe, tabelle);
            }
            if (welt) {
                SInt32 breite = 0, hoehe = 0;
                PrvGetGWorldSize(welt, &breite, &hoehe);
                const Rect quelle{0, 0, short(hoehe), short(breite)};
                // Starts with the picture's own proportions, which the fitting into `rect` then
                // keeps.
                Rect ziel = quelle;
                AinBZentrierenMitScale(ziel, rect);
                CGrafPtr port = nullptr;
                GDHandle geraet = nullptr;
                GetGWorld(&port, &geraet);
                RGBColor vorn{}, hinten{};
                GetForeColor(&vorn);
                GetBackColor(&hinten);
                const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
                // CopyBits tints the picture with the port's colours unless they are black and
                // white, so both are set for the copy and put back afterwards.
                RGBForeColor(&schwarz);
                RGBBackColor(&weiss);
                CopyBits(GetPortBitMapForCopyBits(welt), GetPortBitMapForCopyBits(port), &quelle, &ziel, ditherCopy,
                         nullptr);
                RGBForeColor(&vorn);
                RGBBackColor(&hinten);
                ok = true;
            }
            PrvDisposeGWorld(&welt);
            PrvDisposeCTab(&tabelle);
        }
    }
    SetThemeCursor(kThemeArrowCursor);
    return ok;
}

// A folder number leads to the disc through its path; without one, or when the path cannot be
// found, the volume number is used. An empty string means that no serial number could be read.
Str255 Pcdgetpcdserial(SInt16 vrefnum, SInt32 ordnerid) {
    Str255 serie;
    std::string pfad;
    // The disc that holds the folder: its mount point's information file.
    if (ordnerid != 0 && pv::files::DirIDToPath(ordnerid, pfad) == noErr) {
        // A failed read clears the string, and the function returns without trying the volume
        // number.
        if (PcdReadDiscSerialAt(serie, PcdMountPointOf(pfad).c_str()) != noErr) serie = Str255();
        return serie;
    }
    if (PcdReadDiscSerial(serie, vrefnum) != noErr) serie = Str255();
    return serie;
}
