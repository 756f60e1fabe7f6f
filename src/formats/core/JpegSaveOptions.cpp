// The JPEG and JPEG 2000 options dialogs with their live previews, and the
// options of a losslessly copied JPEG selection.
//
// The compressed preview is a real round trip: the visible part of the
// working pixels is written by the format's writer to a temporary file, read
// back by the format's reader and drawn. The size estimate writes the whole
// working pixels with the same settings and measures the file. Temporary
// files live only inside one such step.
#include "formats/core/JpegSaveOptions.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/JpegSaveOptionsDetail.h"
#include "formats/core/Pixmaputil.h"
#include "formats/tiffjpeg/Jpeg2000.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Strings.h"
#include "foundation/TempFiles.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/Icons.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextEdit.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Bildinhaltloeschen;
using pv::services::Naechstebewegung;

using pv::formats::detail::Jpegdialogereignis;

namespace {

// ---- Items of the JPEG dialog (4053)
enum : SInt16 {
    // Items 1 and 2 are shared by the three dialogs: each of their loops runs until one of them is
    // hit, and only OK stores the choices for good.
    kOk = 1,
    kAbbrechen = 2,
    kJQualitaetsregler = 3,
    // The three coding buttons must stay consecutive and in this order, because the stored coding
    // is the item number minus kJBaseline: item 4 gives 0, item 5 gives 1 and item 6 gives 2. The
    // same sum, run backwards, selects the button when the dialog opens.
    kJBaseline = 4,
    kJProgressiv = 5,
    kJVerlustlos = 6,
    kJGroesseberechnen = 7,
    kJQuellgroesse = 8,
    kJSchaetzung = 9,
    kJVorherfragen = 10,
    kJVorschau = 11,
    kJVorschauzeigen = 12,
    kJTitelvorschau = 20,
    kJQualitaet = 21,
    kJQuelle = 22,
    kJStatus = 25,
    kJVerkleinern = 27,
    kJVerkleinerngrenze = 28,
    kJIptc = 31,
    kJKommentar = 32,
    kJExif = 33,
    kJProfil = 34,
    kJOhnesrgb = 35,
    kJExifminiatur = 36,
    kJHerstellernotiz = 37,
    kJBenutzerkommentar = 38,
    kJTitelkodierung = 39,
    kJXmp = 40,
    kJQualitaetsenken = 41,
    kJQualitaetsgrenze = 42,
    kJGroessebegrenzen = 44,
    kJChroma = 45,
    kJVerborgen = 46,
    kJKleineminiatur = 47,
    kJJfif = 48,
    kJExifwiegelesen = 49,
    kJExiflayout = 50,
    kJMehroptionen = 51,
    kJPixelmasse = 53,
    // Items 55 to 59 are treated as one run by Abschnittstiteluseritem, which computes the text
    // resource from the distance to this first one. Renumbering one of them needs a matching
    // change there and in the list of titles in Jpegoptionen.
    kJTitelmetadaten = 55,
    kJTitel59 = 59,
    kJNachsichernabwaehlen = 60,
};

// ---- Items of the JPEG 2000 dialog (203)
enum : SInt16 {
    // The first of three consecutive radio buttons, 3 to 5. The stored kind is the item minus 3,
    // so the button between the two named ones is kind 1, the one for which the quality counts,
    // and k2Groessenart is kind 2, the one for which the size limit counts.
    k2Verlustlos = 3,
    k2Groessenart = 5,
    k2Qualitaet = 6,
    k2Qualitaetsregler = 7,
    k2Maxgroesse = 11,
    k2Groesseberechnen = 13,
    k2Quellgroesse = 15,
    k2Schaetzung = 17,
    k2Vorherfragen = 19,
    k2Quelle = 22,
    k2Vorschau = 23,
    k2Vorschauzeigen = 24,
    k2Status = 25,
};

// ---- Items of the lossless-copy dialog (221)
enum : SInt16 {
    // The check boxes occupy 3 to 11 without a gap; the loop of the lossless dialog toggles
    // whatever item lies in that range, so another kind of item must not be placed between them.
    kVIptc = 3,
    kVKommentar = 4,
    kVExif = 5,
    kVProfil = 6,
    kVOhnesrgb = 7,
    kVExifminiatur = 8,
    kVHerstellernotiz = 9,
    kVBenutzerkommentar = 10,
    kVXmp = 11,
    kVAllesbehalten = 13,
    kVAuswaehlen = 14,
};

constexpr SInt16 kTiteltexte = 1500;       // 'TEXT' of the section titles 20, 39, 55-59
constexpr SInt16 kIconklein = 553;         // disclosure triangle: compact layout
constexpr SInt16 kIcongross = 555;         // every option shown
constexpr SInt16 kHandcursor = 128;
constexpr SInt16 kVorschaufehlertext = 1;  // item of 'STR#' kJpegoptionentexte
constexpr SInt32 kKleinstegrenze = 10;     // size limits in KB
constexpr SInt32 kJpeggroesstegrenze = 8192;
constexpr SInt32 kJpeg2000groesstegrenze = 2048;
constexpr OSType kJpegtyp = FourCC("JPEG");
constexpr OSType kJpeg2000typ = FourCC("jp2 ");
constexpr SInt32 kRgbmodus = 4;            // Bildrec::Farbmodus of RGB pixels
constexpr unsigned char kReturn = 13, kEnter = 3;

Parameterrec* JpegSavePrefs() { return G_origingParameterPtr; }

// The observer is a static inside the function, so it exists from the first call on, whatever the
// order in which other globals are built. It is returned by reference because
// ScopedJpegdialogbeobachter replaces it and puts the previous one back.
pv::formats::detail::Jpegdialogbeobachter& Beobachter() {
    static pv::formats::detail::Jpegdialogbeobachter beobachter;
    return beobachter;
}

// Does nothing while no observer is installed, which lets the drawing and estimating routines
// report unconditionally at their end.
void Melden(DialogRef d, SInt16 id, Jpegdialogereignis e) {
    if (Beobachter()) Beobachter()(d, id, e);
}

// The state lives on the stack of the routine that runs the dialog, and the window's reference
// constant holds its address. The result is null for a null dialog, before the address is stored
// and after it is cleared on closing, so callbacks have to test it before use.
Jpegdialogzustand* Zustand(DialogRef d) {
    return d ? reinterpret_cast<Jpegdialogzustand*>(GetWRefCon(GetDialogWindow(d))) : nullptr;
}

// Converts the dialog's 0 to 100 into the 0 to 1023 scale kept in Bildrec::Quellqualitaet. For
// example 100 becomes 1023, and 75 becomes 767.25, which is rounded to 767.
SInt32 Codecqualitaet(SInt32 prozent) { return SInt32(std::lround(prozent * 10.23)); }

bool An(const Speichereinstellungen& s, SInt32 stelle) { return Speicherwort(s, stelle) != 0; }

// The port of the dialog with black on white, given back (and the drawing
// handed to the screen) when it ends: the items are also drawn outside
// update events.
class Zeichnen {
public:
    // The port is remembered before it is switched, and the colours after it, since they belong to
    // the dialog's port. Black on white matters for the pixel copies as well: QuickDraw tints a
    // copied picture with the foreground and background colours of the destination port.
    explicit Zeichnen(DialogRef d) : dialog_(d) {
        GetPort(&port_);
        SetPortDialogPort(d);
        GetForeColor(&vorne_);
        GetBackColor(&hinten_);
        ForeColor(blackColor);
        BackColor(whiteColor);
    }
    // The order mirrors the constructor: the colours are given back while the dialog's port is
    // still the current one, and only then does the earlier port return. Swapped, the colours
    // would land in the wrong port.
    ~Zeichnen() {
        QDFlushPortBuffer(GetDialogPort(dialog_), nullptr);
        RGBForeColor(&vorne_);
        RGBBackColor(&hinten_);
        SetPort(port_);
    }
    Zeichnen(const Zeichnen&) = delete;
    Zeichnen& operator=(const Zeichnen&) = delete;

private:
    DialogRef dialog_;
    GrafPtr port_ = nullptr;
    RGBColor vorne_{}, hinten_{};
};

// A 32-bit buffer disposed with its owner.
struct Puffer {
    GWorldPtr gw = nullptr;
    Puffer() = default;
    Puffer(const Puffer&) = delete;
    Puffer& operator=(const Puffer&) = delete;
    ~Puffer() { PrvDisposeGWorld(&gw); }
};

// The working pixels (the selection's with the selection flag, else the
// image's), locked while the object lives.
class Arbeitsdaten {
public:
    // Aktdatensetzen fills in the buffer, its size and two flags that tell how the buffer was
    // obtained. The flags are kept because the destructor has to hand the same values to
    // Aktdatenfreigeben. The buffer can stay null, so users test it before reading pixels.
    Arbeitsdaten(Bildrec* bild, bool nurauswahl) : bild_(bild) {
        SInt32 bytes = 0;
        Aktdatensetzen(bild, puffer, alpha_, breite, hoehe, bytes, nurauswahl, ausauswahl_, kopie_);
    }
    ~Arbeitsdaten() { Aktdatenfreigeben(bild_, puffer, alpha_, ausauswahl_, kopie_, false); }
    Arbeitsdaten(const Arbeitsdaten&) = delete;
    Arbeitsdaten& operator=(const Arbeitsdaten&) = delete;

    GWorldPtr puffer = nullptr;
    SInt32 breite = 0, hoehe = 0;

private:
    Bildrec* bild_;
    GWorldPtr alpha_ = nullptr;
    bool ausauswahl_ = false, kopie_ = false;
};

// The preview rectangle is already inset by one pixel for the frame, so these are the sizes of the
// drawable area and not of the dialog item.
SInt16 Vorschaubreite(const Jpegdialogzustand& z) { return SInt16(z.vorschaurect.right - z.vorschaurect.left); }
SInt16 Vorschauhoehe(const Jpegdialogzustand& z) { return SInt16(z.vorschaurect.bottom - z.vorschaurect.top); }

// The size of the pixels saved (the selection's rectangle with `nurauswahl`
// and a selection, else the image's), and the part shown in the previews
// in their middle.
void Ausschnittsetzen(Jpegdialogzustand& z, const Bildrec* bild, bool nurauswahl) {
    // Needs z.vorschaurect to be set first, since the scroll is derived from its size. An image
    // 1000 pixels wide in a preview 300 wide starts at scroll (1000 - 300) / 2 = 350; one that is
    // narrower than the preview starts at 0.
    z.breite = bild->Bildbreite;
    z.hoehe = bild->Bildhoehe;
    if (nurauswahl && (bild->Markierungsregion || bild->Markierungvorhanden || bild->Markierungsgworld)) {
        // The selection is cut to the image before it is measured: left -20 and right 100 give a
        // width of 100, not 120. When nothing remains inside the image, the whole image's size set
        // above stays in force.
        const SInt32 l = std::clamp<SInt32>(bild->Markierungsrect.left, 0, bild->Bildbreite);
        const SInt32 t = std::clamp<SInt32>(bild->Markierungsrect.top, 0, bild->Bildhoehe);
        const SInt32 r = std::clamp<SInt32>(bild->Markierungsrect.right, 0, bild->Bildbreite);
        const SInt32 b = std::clamp<SInt32>(bild->Markierungsrect.bottom, 0, bild->Bildhoehe);
        if (r > l && b > t) {
            z.breite = r - l;
            z.hoehe = b - t;
        }
    }
    z.scrollx = z.breite > Vorschaubreite(z) ? (z.breite - Vorschaubreite(z)) / 2 : 0;
    z.scrolly = z.hoehe > Vorschauhoehe(z) ? (z.hoehe - Vorschauhoehe(z)) / 2 : 0;
}

// The size of the visible part: the preview's size cut to the image's.
void Sichtbaregroesse(const Jpegdialogzustand& z, SInt32& w, SInt32& h) {
    w = std::min<SInt32>(Vorschaubreite(z), z.breite);
    h = std::min<SInt32>(Vorschauhoehe(z), z.hoehe);
}

// The visible part of the working pixels (at the scroll) copied into a new
// 32-bit buffer of its size; false when there are no pixels or no memory.
bool Sichtbarerteil(const Jpegdialogzustand& z, Puffer& ziel, SInt32& w, SInt32& h) {
    // The size is limited twice: first by the size noted in the state, then by the buffer really
    // obtained, which may be smaller. On success w and h hold the final size, and the caller owns
    // the new buffer through `ziel`. On failure w and h may already have been changed and are of
    // no use.
    Sichtbaregroesse(z, w, h);
    if (!z.bild || w < 1 || h < 1) return false;
    Arbeitsdaten daten(z.bild, z.nurauswahl);
    if (!daten.puffer) return false;
    w = std::min(w, daten.breite);
    h = std::min(h, daten.hoehe);
    if (w < 1 || h < 1) return false;
    if (PrvNewGWorld(&ziel.gw, w, h, 32, nullptr) != noErr || !ziel.gw) return false;
    // The scroll is limited again against the actual buffer, so that the copied rectangle cannot
    // reach past its right or lower edge even if the noted size was larger.
    const SInt32 x = std::clamp<SInt32>(z.scrollx, 0, std::max<SInt32>(0, daten.breite - w));
    const SInt32 y = std::clamp<SInt32>(z.scrolly, 0, std::max<SInt32>(0, daten.hoehe - h));
    Rect quelle{}, nach{0, 0, SInt16(h), SInt16(w)};
    // The source rectangle is built from the buffer's own bounds, because their top left corner
    // need not be 0, 0.
    PrvGetGWorldBounds(daten.puffer, &quelle);
    quelle = Rect{SInt16(quelle.top + y), SInt16(quelle.left + x), SInt16(quelle.top + y + h),
                  SInt16(quelle.left + x + w)};
    GWorldRetten();
    Prvcopybitsgworldtogworld(daten.puffer, ziel.gw, quelle, nach, srcCopy, nullptr);
    GWorldRestaurieren();
    return true;
}

// Where a w x h part is drawn in a rectangle: centred.
Rect Zentriert(const Rect& r, SInt32 w, SInt32 h) {
    // Half of the free space goes to the left and the top: a part 100 wide in a field from 10 to
    // 210 starts at 10 + (200 - 100) / 2 = 60. The result has exactly the size w x h, so the copy
    // into it does not scale.
    const SInt16 l = SInt16(r.left + ((r.right - r.left) - w) / 2);
    const SInt16 t = SInt16(r.top + ((r.bottom - r.top) - h) / 2);
    return Rect{t, l, SInt16(t + h), SInt16(l + w)};
}

// The buffer's picture is taken from 0, 0, which fits the buffers made by Sichtbarerteil. The
// current port and its colours are the caller's business, which is why the callers hold a Zeichnen
// object around this.
void Pufferzeichnen(DialogRef d, GWorldPtr gw, const Rect& feld, SInt32 w, SInt32 h) {
    const Rect quelle{0, 0, SInt16(h), SInt16(w)};
    Prvcopybitsgworldtowindowptr(gw, GetDialogWindow(d), quelle, Zentriert(feld, w, h), srcCopy, nullptr);
}

void Leeren(const Rect& item) { EraseRect(&item); }

void Rahmen(const Rect& item) { Grauesrechteck(item); }

// The uncompressed preview: the visible part of the working pixels.
void Quellezeichnen(DialogRef d, SInt16 item, bool zeigen) {
    // Both the missing state and a switched-off preview leave an empty framed field, so an old
    // picture does not remain. The picture goes into the inside of the frame, one pixel in from
    // each side, and the frame is drawn last.
    Jpegdialogzustand* z = Zustand(d);
    Zeichnen zeichnen(d);
    const Rect r = Itemrechteck(d, item);
    Leeren(r);
    if (z && z->bild && zeigen) {
        Puffer p;
        SInt32 w = 0, h = 0;
        Rect innen = r;
        InsetRect(&innen, 1, 1);
        if (Sichtbarerteil(*z, p, w, h)) Pufferzeichnen(d, p.gw, innen, w, h);
    }
    Rahmen(r);
}

// A `programmstring` of 0 leaves the text empty. The flush brings the message to the screen at
// once, since the writing and reading that follow do not return to the event loop in between.
void Statussetzen(DialogRef d, SInt16 item, SInt16 programmstring) {
    Str255 s;
    if (programmstring) Stringholen(programmstring, s);
    ItemTextSetzen(d, item, s);
    QDFlushPortBuffer(GetDialogPort(d), nullptr);
}

void Fehlerzeigen(DialogRef d, SInt16 item) {
    Str255 s;
    PVGetIndString(s, kJpegoptionentexte, kVorschaufehlertext);
    ItemTextSetzen(d, item, s);
}

// Reads a temporary file back with a reader into a temporary image record
// and copies its pixels into the buffer; false when the file could not be
// read.
template <typename Lesen>
bool Zuruecklesen(const FSSpec& datei, GWorldPtr ziel, SInt32 w, SInt32 h, Lesen lesen) {
    // The file's bytes belong to this function from here on and are released on both ways out,
    // even when reading reported an error but had already allocated memory.
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    if (PrvReadFileData(datei, daten, laenge) != noErr || !daten || laenge <= 0) {
        if (daten) DisposePtr(daten);
        return false;
    }
    Bildrec* temp = nullptr;
    Initbildptr(temp);
    bool ok = false;
    if (temp) {
        Initfuerneuesbild(temp);
        if (lesen(temp, daten, laenge) && temp->Bildgworld) {
            SInt32 tw = 0, th = 0;
            PrvGetGWorldSize(temp->Bildgworld, &tw, &th);
            // The picture is accepted only in exactly the size that was written. The copy is
            // therefore one to one, and a reader that delivers other dimensions counts as a
            // failure, which leaves the destination untouched.
            if (tw == w && th == h) {
                Rect quelle{}, nach{0, 0, SInt16(h), SInt16(w)};
                PrvGetGWorldBounds(temp->Bildgworld, &quelle);
                GWorldRetten();
                Prvcopybitsgworldtogworld(temp->Bildgworld, ziel, quelle, nach, srcCopy, nullptr);
                GWorldRestaurieren();
                ok = true;
            }
        }
        // The contents are released before the record that points to them; in the other order the
        // pointers would be gone. Both happen whether or not the reader succeeded, because a
        // failed reader can leave a partly filled record.
        Bildinhaltloeschen(temp);
        Disposebildptr(temp);
    }
    DisposePtr(daten);
    return ok;
}

// The compressed preview of either dialog: the visible part written by
// `schreiben` to a temporary file with the extension, read back by `lesen`
// and drawn; erased with a note in the status line when that fails, so that
// it never shows pixels that are not the round trip's.
template <typename Schreiben, typename Lesen>
void Vorschauzeichnen(DialogRef d, SInt16 dialogid, SInt16 item, SInt16 statusitem, bool zeigen, const char* endung,
                      Schreiben schreiben, Lesen lesen) {
    Jpegdialogzustand* z = Zustand(d);
    {
        // The block ends the drawing before the round trip starts, so the emptied field reaches
        // the screen at once and the previous picture is not left standing beside the changed
        // settings while the file is written.
        Zeichnen zeichnen(d);
        const Rect r = Itemrechteck(d, item);
        Leeren(r);
        Rahmen(r);
    }
    if (z && z->bild && zeigen) {
        Statussetzen(d, statusitem, kJpegvorschautext);
        Puffer p;
        SInt32 w = 0, h = 0;
        bool ok = false;
        if (Sichtbarerteil(*z, p, w, h)) {
            FSSpec temp;
            const OSErr err = Gettemporaryspec(temp, Str255(endung));
            // "File not found" is a good result here: on the Mac it means that the file
            // specification is valid and names a file that does not exist yet, just what a new
            // temporary file needs.
            if (err == noErr || err == fnfErr) {
                Bildrec& bild = *z->bild;
                // The writer receives the real image record, because it takes settings and
                // metadata from there. Its colour mode is changed just for the one call and given
                // back before the file is read, so the image keeps its own mode even when writing
                // fails.
                const SInt32 farbmodus = bild.Farbmodus;
                bild.Farbmodus = kRgbmodus;  // the preview buffer holds RGB pixels
                const bool geschrieben = schreiben(bild, p.gw, w, h, temp);
                bild.Farbmodus = farbmodus;
                // One buffer serves both directions: it is the source of the writer and afterwards
                // receives the pixels read back. Since a failed read gives false, the original
                // pixels still in it are not drawn as if they were the compressed ones.
                ok = geschrieben && Zuruecklesen(temp, p.gw, w, h, lesen);
                // Deleted after a failed write as well, because the writer may have created the
                // file before it failed.
                PrvDeleteFile(temp);
            }
        }
        Zeichnen zeichnen(d);
        if (ok) {
            Pufferzeichnen(d, p.gw, z->vorschaurect, w, h);
            ItemTextSetzen(d, statusitem, Str255());
        } else {
            Fehlerzeigen(d, statusitem);
        }
    }
    Melden(d, dialogid, Jpegdialogereignis::kVorschau);
}

// The size estimate of either dialog: the whole working pixels written by
// `schreiben` with the current settings; the items show the source size and
// the file's length (or "?" when it could not be written).
template <typename Schreiben>
void Groesseberechnen(DialogRef d, SInt16 dialogid, bool an, SInt16 quellitem, SInt16 schaetzitem, SInt16 statusitem,
                      const char* endung, Schreiben schreiben) {
    Jpegdialogzustand* z = Zustand(d);
    if (!z) return;
    // With the estimate switched off or no image, both size fields are emptied instead, so that no
    // number from earlier settings stays visible. The observer is told in either case.
    if (an && z->bild) {
        Statussetzen(d, statusitem, kJpegschaetzungtext);
        z->quellgroesse = std::max<SInt32>(0, z->bild->Bilddateigroesse);
        // Set to 0 before writing, since 0 stands for "not known" and is shown as a question mark.
        // A failure to get a name, to write or to measure therefore shows the same result and not
        // the previous estimate.
        z->geschaetzt = 0;
        FSSpec temp;
        const OSErr err = Gettemporaryspec(temp, Str255(endung));
        if (err == noErr || err == fnfErr) {
            bool ok = false;
            {
                // The block gives the working pixels back before the file is measured. Unlike the
                // preview, which copies a part into a buffer of its own, the writer works directly
                // on the whole locked buffer here, with the image's colour mode left as it is.
                Arbeitsdaten daten(z->bild, z->nurauswahl);
                ok = daten.puffer && schreiben(*z->bild, daten.puffer, daten.breite, daten.hoehe, temp);
            }
            SInt32 laenge = 0, resourcen = 0;
            if (ok && Getfilesizes(temp, laenge, resourcen) == noErr) z->geschaetzt = laenge;
            PrvDeleteFile(temp);
        }
        Mausformsetzen(kMausformPfeil);
        Str255 s;
        if (z->quellgroesse > 0) Bytesinstring(z->quellgroesse, s, true);
        else s = Str255("?");
        ItemTextSetzen(d, quellitem, s);
        if (z->geschaetzt > 0) Bytesinstring(z->geschaetzt, s, true);
        else s = Str255("?");
        ItemTextSetzen(d, schaetzitem, s);
        ItemTextSetzen(d, statusitem, Str255());
    } else {
        ItemTextSetzen(d, quellitem, Str255());
        ItemTextSetzen(d, schaetzitem, Str255());
    }
    Melden(d, dialogid, Jpegdialogereignis::kSchaetzung);
}

// Drag-scrolling in a preview: while the button is down only the
// uncompressed pixels follow the mouse in the clicked rectangle; the caller
// redraws both previews afterwards.
void Ziehen(DialogRef d, Jpegdialogzustand& z, const Rect& feld, Point druck) {
    // The scroll is computed from the press point and the scroll at that moment, not step by step,
    // so limiting it at an edge adds up no error. Pressing at 100 and moving left to 70 with a
    // starting scroll of 50 gives 50 + (100 - 70) = 80: the picture follows the hand.
    SInt32 w = 0, h = 0;
    Sichtbaregroesse(z, w, h);
    const SInt32 maxx = std::max<SInt32>(0, z.breite - (feld.right - feld.left));
    const SInt32 maxy = std::max<SInt32>(0, z.hoehe - (feld.bottom - feld.top));
    const SInt32 startx = z.scrollx, starty = z.scrolly;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    Point maus = druck;
    for (;;) {
        const SInt32 x = std::clamp<SInt32>(startx + (druck.h - maus.h), 0, maxx);
        const SInt32 y = std::clamp<SInt32>(starty + (druck.v - maus.v), 0, maxy);
        // Nothing is copied or drawn while the limited scroll stays the same, for example when the
        // mouse goes on past the edge of the image. The first pass, with the mouse still on the
        // press point, normally draws nothing either.
        if (x != z.scrollx || y != z.scrolly) {
            z.scrollx = x;
            z.scrolly = y;
            Puffer p;
            SInt32 pw = 0, ph = 0;
            if (Sichtbarerteil(z, p, pw, ph)) {
                Zeichnen zeichnen(d);
                Pufferzeichnen(d, p.gw, feld, pw, ph);
            }
            SetPortDialogPort(d);
        }
        // Waits for the mouse to move; the place where it was let go counts too.
        Point jetzt = maus;
        Naechstebewegung(d, jetzt);
        if (!StillDown()) GetMouse(&jetzt);
        // An unchanged position ends the drag. After the release the position is read once more
        // above, so a last movement still gets its own pass through the loop before it ends.
        if (jetzt.h == maus.h && jetzt.v == maus.v) break;
        maus = jetzt;
    }
    SetPort(alt);
}

// The typed number of an item: false when the text holds no digit yet
// (while the user types, an empty field is not a value).
bool Getippt(DialogRef d, SInt16 item, SInt32& wert) {
    // The text is checked before it is converted, because an empty field or a lone minus sign
    // would otherwise be taken for a number and the quality would jump while the user is still
    // typing. "-5" does pass; the callers limit the value.
    Str255 s;
    Itemtextholen(d, item, s);
    bool ziffer = false;
    for (int i = 1; i <= s.length(); ++i)
        if (s[i] >= '0' && s[i] <= '9') ziffer = true;
    if (!ziffer) return false;
    wert = Integerholen(d, item);
    return true;
}

// ======================================================================
// The JPEG dialog

bool Vorschauenan(DialogRef d, const Jpegdialogzustand& z) {
    return z.bild && Controlstatusholen(d, kJVorschauzeigen);
}

// The quality reaches the writer in two ways: on the codec scale in the image record and as a
// percentage in the settings. Setting the record here changes the user's image, so Jpegoptionen
// remembers the old value and gives it back on Cancel.
bool Jpegschreiben(Jpegdialogzustand& z, Bildrec& bild, GWorldPtr quelle, SInt32 w, SInt32 h, const FSSpec& ziel,
                   const Speichereinstellungen& einstellungen) {
    bild.Quellqualitaet = Codecqualitaet(z.qualitaet);
    return Jfifeinpacken(&bild, quelle, w, h, ziel, false, false, 0, nullptr, ziel.name, einstellungen);
}

bool Jpeglesen(Bildrec* temp, Ptr daten, SInt32 laenge) {
    return Jfifauspacken(temp, daten, laenge, FSSpec{}, kJpegtyp, false, false, 0, 0, nullptr, false, 0, 0);
}

}  // namespace

// Draw procedures and the estimate of the JPEG dialog.
void Jpegquellezeichnen(DialogRef d, DialogItemIndex item) {
    const Jpegdialogzustand* z = Zustand(d);
    Quellezeichnen(d, SInt16(item), z && Vorschauenan(d, *z));
}

void Jpegvorschauzeichnen(DialogRef d, DialogItemIndex) {
    Jpegdialogzustand* z = Zustand(d);
    if (!z) return;
    // The preview shows the pixels at the chosen quality and coding; the
    // file's metadata and size limits play no part in them (a size limit
    // applies to the whole file, not to the visible part).
    Speichereinstellungen s = z->kopie;
    for (SInt32 stelle : {kSpJpegverkleinern, kSpJpegqualitaetsenken, kSpJpegiptc, kSpJpegkommentar, kSpJpegexif,
                          kSpJpegxmp})
        Speicherwortsetzen(s, stelle, 0);
    Vorschauzeichnen(
        d, kJpegoptionendialog, kJVorschau, kJStatus, Vorschauenan(d, *z), "jpg",
        [&](Bildrec& bild, GWorldPtr q, SInt32 w, SInt32 h, const FSSpec& ziel) {
            return Jpegschreiben(*z, bild, q, w, h, ziel, s);
        },
        Jpeglesen);
}

void Jpeggroesseberechnen(DialogRef d) {
    Jpegdialogzustand* z = Zustand(d);
    if (!z) return;
    Groesseberechnen(d, kJpegoptionendialog, Controlstatusholen(d, kJGroesseberechnen), kJQuellgroesse, kJSchaetzung,
                     kJStatus, "jpg", [&](Bildrec& bild, GWorldPtr q, SInt32 w, SInt32 h, const FSSpec& ziel) {
                         return Jpegschreiben(*z, bild, q, w, h, ziel, z->kopie);
                     });
}

// Maps the item to its text: 20 gives 1500, 39 gives 1501, and 55 to 59 give 1502 to 1506. An item
// outside these or a missing resource draws nothing.
void Abschnittstiteluseritem(DialogRef d, DialogItemIndex item) {
    SInt16 text = 0;
    if (item == kJTitelvorschau) text = kTiteltexte;
    else if (item == kJTitelkodierung) text = kTiteltexte + 1;
    else if (item >= kJTitelmetadaten && item <= kJTitel59) text = SInt16(kTiteltexte + 2 + (item - kJTitelmetadaten));
    if (!text) return;
    Handle h = GetResource(FourCC("TEXT"), text);
    if (!h) return;
    Zeichnen zeichnen(d);
    Rect r = Itemrechteck(d, SInt16(item));
    EraseRect(&r);
    TextFont(kFontIDGeneva);
    TextSize(10);
    TextFace(bold);
    // TETextBox gets a pointer into the relocatable block, so the handle is locked while it draws.
    // The earlier state is restored instead of simply unlocking, since the resource may have been
    // locked before. The font settings afterwards go back to the system font in 12 points for the
    // other items.
    const SInt8 zustand = HGetState(h);
    HLock(h);
    TETextBox(*h, GetHandleSize(h), &r, teFlushLeft);
    HSetState(h, zustand);
    TextFace(normal);
    TextFont(systemFont);
    TextSize(12);
}

// The triangle is drawn from the stored setting, so a click needs no state of its own:
// Jpegoptionen flips the setting and redraws the dialog. The icon is loaded and disposed on each
// drawing.
void Mehroptionenuseritem(DialogRef d, DialogItemIndex item) {
    Zeichnen zeichnen(d);
    Rect r = Itemrechteck(d, SInt16(item));
    EraseRect(&r);
    const bool alle = JpegSavePrefs() && JpegSavePrefs()->Savejpegshowalloptions != 0;
    if (CIconHandle icon = GetCIcon(alle ? kIcongross : kIconklein)) {
        Rect ziel{SInt16(r.top + 2), SInt16(r.left + 2), SInt16(r.top + 13), SInt16(r.left + 13)};
        PlotCIcon(&ziel, icon);
        DisposeCIcon(icon);
    }
}

namespace {

// The one path of a new quality, from the slider, a typed number or a key:
// the field (always with `text`, so that a typed 150 shows 100), the
// slider, the settings copy, the compressed preview and the estimate.
void Jpegqualitaetanwenden(DialogRef d, Jpegdialogzustand& z, SInt32 q, bool text) {
    // The early return is what makes this cheap to call on nearly each event from the filter:
    // writing and reading files starts only when the limited value differs. It also ends the chain
    // when the field or slider set here is read again. A typed 150 at quality 100 corrects the
    // field and stops there.
    q = std::clamp<SInt32>(q, 0, 100);
    if (text) Integersetzen(d, kJQualitaet, q);
    if (q == z.qualitaet) return;
    z.qualitaet = q;
    if (ControlRef c = DialogControlHandleHolen(d, kJQualitaetsregler)) SetControl32BitValue(c, q);
    Integersetzen(d, kJQualitaet, q);
    // The copy is updated before the preview and the estimate, because both pass it to the writer;
    // later, they would show the previous quality.
    Speicherwortsetzen(z.kopie, kSpJpegqualitaet, q);
    Jpegvorschauzeichnen(d, kJVorschau);
    Jpeggroesseberechnen(d);
}

// The Control Manager calls this while the slider is being dragged and hands over just the
// control, so the dialog and its state are found through the owning window. The field needs no
// forced correction, as Jpegqualitaetanwenden writes it whenever the value changes.
void Jpegqualitaetaction(ControlRef c, ControlPartCode) {
    if (!c) return;
    DialogRef d = GetDialogFromWindow(GetControlOwner(c));
    Jpegdialogzustand* z = Zustand(d);
    if (z) Jpegqualitaetanwenden(d, *z, GetControl32BitValue(c), false);
}

bool Imbereich(const Rect& r, Point p) { return PtInRect(p, &r); }

// The mouse over the two previews of either dialog: the hand where they can
// be dragged, and a press there drags the picture and redraws both.
void Vorschaumaus(DialogRef d, Jpegdialogzustand& z, const EventRecord& event, bool ziehbar, SInt16 quelleitem,
                  SInt16 vorschauitem, void (*quellezeichnen)(DialogRef, DialogItemIndex),
                  void (*vorschauzeichnen)(DialogRef, DialogItemIndex)) {
    // Mouse position and item rectangles are compared in the dialog's local coordinates, so its
    // port is made current for the whole function and the previous one set back at the end. The
    // click position in the event is global and has to be converted first.
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    Rect quelle = Itemrechteck(d, quelleitem);
    InsetRect(&quelle, 1, 1);
    Point maus{};
    GetMouse(&maus);
    Mausformsetzen(ziehbar && (Imbereich(z.vorschaurect, maus) || Imbereich(quelle, maus)) ? kHandcursor
                                                                                         : SInt16(kMausformPfeil));
    if (event.what == mouseDown && ziehbar) {
        Point p = event.where;
        GlobalToLocal(&p);
        const bool links = Imbereich(quelle, p), rechts = Imbereich(z.vorschaurect, p);
        if (links || rechts) {
            // The limits of the drag depend on the rectangle that was hit, and during the drag
            // just that one is redrawn. Both are drawn anew afterwards, which is when the
            // compressed round trip runs, once per drag instead of once per movement.
            Ziehen(d, z, links ? quelle : z.vorschaurect, p);
            quellezeichnen(d, quelleitem);
            vorschauzeichnen(d, vorschauitem);
        }
    }
    SetPort(alt);
}

Boolean Jpegoptionenfilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    Jpegdialogzustand* z = Zustand(d);
    if (z && event) {
        Vorschaumaus(d, *z, *event, Vorschauenan(d, *z), kJQuelle, kJVorschau, Jpegquellezeichnen,
                     Jpegvorschauzeichnen);
        if (event->what == keyDown || event->what == autoKey) {
            const unsigned char ch = static_cast<unsigned char>(event->message & charCodeMask);
            // Plus and minus change the quality by one and are turned into a null event, so that
            // the sign is not typed into the field. Return and Enter take over the typed number at
            // once, as they can close the dialog before another event arrives.
            if (ch == '+' || ch == '-') {
                event->what = nullEvent;
                SInt32 q = Integerholen(d, kJQualitaet) + (ch == '+' ? 1 : -1);
                Jpegqualitaetanwenden(d, *z, q, false);
            } else if (ch == kReturn || ch == kEnter) {
                SInt32 q = 0;
                if (Getippt(d, kJQualitaet, q)) Jpegqualitaetanwenden(d, *z, q, q < 0 || q > 100);
            }
        } else {
            // Other keys are not evaluated at the key event itself, because the field does not
            // contain the new character yet. The next event that is not a key, often a null event,
            // finds the finished text and applies it.
            SInt32 q = 0;
            if (Getippt(d, kJQualitaet, q)) Jpegqualitaetanwenden(d, *z, q, q < 0 || q > 100);
        }
    }
    return Rahmenfilter(d, event, item);
}

SInt32 Grenzelesen(DialogRef d, SInt16 item, SInt32 groesste) {
    // Numbers outside the range are moved to its ends without a message: with the JPEG limit of
    // 8192 a typed 5 becomes 10 and 9000 becomes 8192.
    return std::clamp<SInt32>(Integerholen(d, item), kKleinstegrenze, groesste);
}

void Fenstergroesse(DialogRef d) {
    const bool alle = JpegSavePrefs() && JpegSavePrefs()->Savejpegshowalloptions != 0;
    SizeWindow(GetDialogWindow(d), alle ? kJpeggrossbreite : kJpegkleinbreite, alle ? kJpeggrosshoehe : kJpegkleinhoehe,
               true);
}

// The check boxes whose fields the settings copy takes while the dialog runs.
struct Jpegfeld {
    SInt16 item;
    SInt32 stelle;
};
// These boxes are copied into the settings at each click, since they change the file that the
// estimate writes. The same table sets the boxes when the dialog opens and is read again on OK, so
// a new metadata option needs a row here and its item in the switch of Jpegoptionen.
constexpr Jpegfeld kMetadatenfelder[] = {
    {kJIptc, kSpJpegiptc},           {kJKommentar, kSpJpegkommentar},
    {kJExif, kSpJpegexif},           {kJProfil, kSpJpegprofil},
    {kJOhnesrgb, kSpJpegohnesrgb},   {kJExifminiatur, kSpJpegexifminiatur},
    {kJHerstellernotiz, kSpJpegherstellernotiz}, {kJBenutzerkommentar, kSpJpegbenutzerkommentar},
    {kJXmp, kSpJpegxmp},             {kJJfif, kSpJpegjfif},
};
// These are read into the copy on OK alone; a click merely toggles the box and starts no new
// estimate.
constexpr Jpegfeld kOkfelder[] = {
    {kJKleineminiatur, kSpJpegkleineminiatur},
    {kJExifwiegelesen, kSpJpegexifwiegelesen},
    {kJExiflayout, kSpJpegexiflayout},
    {kJPixelmasse, kSpJpegpixelmassebehalten},
};

void Metadatenkopieren(DialogRef d, Jpegdialogzustand& z) {
    for (const Jpegfeld& f : kMetadatenfelder) Speicherwortsetzen(z.kopie, f.stelle, Controlstatusholen(d, f.item) ? 1 : 0);
}

// An empty handle counts as no comment, so the box is not offered when there would be nothing to
// write.
bool Hatkommentar(const Bildrec* b) { return b->Kommentarhdl && GetHandleSize(b->Kommentarhdl) > 0; }
bool Hatxmp(const Bildrec* b) { return b->Xmphdl || b->Xmpdaten; }

// Called before each wait for an item, so that a box depending on another follows it directly.
// This changes whether the boxes can be clicked, not whether they are checked: a box that is
// switched off keeps its mark and shows it again when it becomes available.
void Jpegfreigaben(DialogRef d) {
    const bool begrenzen = Controlstatusholen(d, kJGroessebegrenzen);
    Controlflagsetzen(d, kJVerkleinern, begrenzen);
    Controlflagsetzen(d, kJQualitaetsenken, begrenzen);
    const bool wiegelesen = Controlstatusholen(d, kJExifwiegelesen);
    const bool verborgen = Controlstatusholen(d, kJVerborgen);
    Controlflagsetzen(d, kJHerstellernotiz, !verborgen && !wiegelesen);
    Controlflagsetzen(d, kJBenutzerkommentar, !verborgen && !wiegelesen);
    Controlflagsetzen(d, kJKleineminiatur, Controlstatusholen(d, kJExifminiatur) && !wiegelesen);
    Controlflagsetzen(d, kJExifminiatur, !wiegelesen);
    Controlflagsetzen(d, kJExiflayout, !wiegelesen);
    Controlflagsetzen(d, kJPixelmasse, !wiegelesen);
}

}  // namespace

bool Jpegoptionen(Bildrec* bild, bool ohnebild, bool nurauswahl) {
    // The three global records are needed from here on without further tests, so the dialog does
    // not start without them, and the caller gets the same false as for Cancel.
    if (!JpegSavePrefs() || !G_saveprefsptr || !G_dialogposptr) return false;
    Parameterrec& p = *JpegSavePrefs();
    if (ohnebild) bild = nullptr;

    Jpegdialogzustand z;
    // The dialog works on a copy of the save settings and writes it back on OK, so Cancel has
    // nothing to undo there. The few options kept in the parameter record are read from the
    // controls on OK, apart from the layout switch and the preview box below.
    z.kopie = *G_saveprefsptr;
    z.ohnebild = ohnebild;
    z.nurauswahl = nurauswahl;
    z.bild = bild;

    // The image's own settings are off while the dialog runs, so that the
    // previews and the estimate use the dialog's.
    bool eigene = false;
    SInt32 alteprozent = 0, altecodec = 0;
    SInt32 q = Speicherwort(z.kopie, kSpJpegqualitaet);
    if (bild) {
        eigene = bild->Eigenejpegeinstellungen;
        alteprozent = bild->Quellqualitaetprozent;
        altecodec = bild->Quellqualitaet;
        // An image that already has its own quality opens with it; otherwise the stored setting
        // counts.
        if (eigene) q = bild->Quellqualitaetprozent;
        bild->Eigenejpegeinstellungen = false;
    }
    q = std::clamp<SInt32>(q, 0, 100);
    // At a quality of 20 or less the dialog opens with the preview switched on, whatever was
    // stored. This changes the setting itself, before the user has confirmed anything.
    if (q <= 20) p.Saveaddjpegpreview = 1;
    z.qualitaet = q;
    Speicherwortsetzen(z.kopie, kSpJpegqualitaet, q);

    SInt32& position = G_dialogposptr->pos[kJpegoptionenposslot];
    // The window is created invisible and shown after all controls have their values and the
    // layout its size, so the user does not see it being filled in. If it cannot be created, the
    // image's switched-off flag has to be given back here, as the code at the end is not reached.
    DialogRef d = Modalzeichnennoshow(kJpegoptionendialog, position);
    if (!d) {
        if (bild) bild->Eigenejpegeinstellungen = eigene;
        return false;
    }
    HideDialogItem(d, kJVerborgen);
    // Must come before the user items and the slider action can run, because they reach their data
    // through this address alone.
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&z));

    ControlRef regler = DialogControlHandleHolen(d, kJQualitaetsregler);
    if (regler) SetControl32BitValue(regler, q);
    // The stored chroma value counts from 0 and the menu from 1: 0 to 3 appear as entries 1 to 4.
    // The change handler below subtracts the 1 again.
    Popcontrolwertsetzen(d, kJChroma, SInt16(std::clamp<SInt32>(Speicherwort(z.kopie, kSpJpegchroma), 0, 3) + 1));
    Controlstatussetzen(d, kJVorschauzeigen, p.Saveaddjpegpreview != 0);
    Controlflagsetzen(d, kJVorschauzeigen, bild != nullptr);
    Integersetzen(d, kJQualitaet, q);
    Itemtextselektieren(d, kJQualitaet);
    ControlActionUPP aktion = NewControlActionUPP(Jpegqualitaetaction);
    if (regler) SetControlAction(regler, aktion);

    z.quellgroesse = z.geschaetzt = 0;
    z.vorschaurect = Itemrechteck(d, kJVorschau);
    InsetRect(&z.vorschaurect, 1, 1);

    // With this option the two limits begin unchecked in each new dialog, while the limit values
    // themselves keep their numbers and appear in the fields.
    if (p.Savejpeguncheckaftersave != 0) {
        Speicherwortsetzen(z.kopie, kSpJpegverkleinern, 0);
        Speicherwortsetzen(z.kopie, kSpJpegqualitaetsenken, 0);
    }
    const bool verkleinern = An(z.kopie, kSpJpegverkleinern), senken = An(z.kopie, kSpJpegqualitaetsenken);
    Controlstatussetzen(d, kJVerkleinern, verkleinern);
    Integersetzen(d, kJVerkleinerngrenze,
                  std::clamp<SInt32>(Speicherwort(z.kopie, kSpJpegverkleinerngrenze), kKleinstegrenze,
                                     kJpeggroesstegrenze));
    Controlstatussetzen(d, kJQualitaetsenken, senken);
    Integersetzen(d, kJQualitaetsgrenze,
                  std::clamp<SInt32>(Speicherwort(z.kopie, kSpJpegqualitaetsgrenze), kKleinstegrenze,
                                     kJpeggroesstegrenze));
    // The main box is not stored itself; it is derived on opening from whether one of the two
    // limits is on. On OK both are stored as off when it is unchecked.
    Controlstatussetzen(d, kJGroessebegrenzen, verkleinern || senken);
    Controlstatussetzen(d, kJNachsichernabwaehlen, p.Savejpeguncheckaftersave != 0);

    if (bild) Ausschnittsetzen(z, bild, nurauswahl);

    // Two previews, seven titles and the triangle fill ten of the places. The array starts as
    // null, so the release at the end skips a place that was not filled.
    UserItemUPP prozeduren[11] = {};
    int n = 0;
    prozeduren[n++] = Useritemsetzen(d, kJVorschau, Jpegvorschauzeichnen);
    prozeduren[n++] = Useritemsetzen(d, kJQuelle, Jpegquellezeichnen);
    for (SInt16 titel : {SInt16(20), SInt16(39), SInt16(55), SInt16(56), SInt16(57), SInt16(58), SInt16(59)})
        prozeduren[n++] = Useritemsetzen(d, titel, Abschnittstiteluseritem);
    prozeduren[n++] = Useritemsetzen(d, kJMehroptionen, Mehroptionenuseritem);

    Radiobuttons(d, kJBaseline, kJVerlustlos, SInt16(kJBaseline + Speicherwort(z.kopie, kSpJpegkodierung)));
    // Without image the estimate and the question before saving are not
    // offered; they keep their settings, which OK stores unchanged.
    Controlstatussetzen(d, kJGroesseberechnen, p.Savecalculatejpegsize != 0);
    Controlstatussetzen(d, kJVorherfragen, p.Savejpegaskbeforesave != 0);
    if (!bild) {
        Controlflagsetzen(d, kJGroesseberechnen, false);
        HideDialogItem(d, kJVorherfragen);
    }

    for (const Jpegfeld& f : kMetadatenfelder) Controlstatussetzen(d, f.item, An(z.kopie, f.stelle));
    for (const Jpegfeld& f : kOkfelder) Controlstatussetzen(d, f.item, An(z.kopie, f.stelle));
    // Each box is offered only when the image carries that kind of data. Without an image there is
    // nothing to compare with, so the boxes stay available and set general preferences.
    if (bild) {
        Controlflagsetzen(d, kJIptc, bild->Iptcdaten != nullptr);
        Controlflagsetzen(d, kJKommentar, Hatkommentar(bild));
        Controlflagsetzen(d, kJExif, bild->Exifdaten != nullptr);
        Controlflagsetzen(d, kJProfil, bild->Farbprofilaktiv);
        Controlflagsetzen(d, kJOhnesrgb, bild->Farbprofilaktiv);
        Controlflagsetzen(d, kJXmp, Hatxmp(bild));
    }

    Fenstergroesse(d);
    ShowWindow(GetDialogWindow(d));
    Jpeggroesseberechnen(d);
    Jpegfreigaben(d);
    Melden(d, kJpegoptionendialog, Jpegdialogereignis::kBereit);

    SInt16 item = 0;
    do {
        Jpegfreigaben(d);
        Modalwartenauftaste(d, item, Jpegoptionenfilter, true, true);
        switch (item) {
            case kJBaseline:
            case kJProgressiv:
            case kJVerlustlos:
                Radiobuttons(d, kJBaseline, kJVerlustlos, item);
                Speicherwortsetzen(z.kopie, kSpJpegkodierung, item - kJBaseline);
                Jpeggroesseberechnen(d);
                Jpegvorschauzeichnen(d, kJVorschau);
                break;
            case kJGroesseberechnen:
                Checkbox(d, item);
                Jpeggroesseberechnen(d);
                break;
            case kJVorherfragen:
            case kJGroessebegrenzen:
            case kJExifwiegelesen:
            case kJExiflayout:
            case kJPixelmasse:
            case kJNachsichernabwaehlen:
            case kJKleineminiatur:
                Checkbox(d, item);
                break;
            case kJVorschauzeigen:
                Checkbox(d, item);
                Jpegquellezeichnen(d, kJQuelle);
                Jpegvorschauzeichnen(d, kJVorschau);
                break;
            case kJVerkleinern:
                Checkbox(d, item);
                // The two ways of keeping to a size exclude each other, so checking one clears the
                // other. Unchecking also passes here, which leaves both off.
                Controlstatussetzen(d, kJQualitaetsenken, false);
                break;
            case kJQualitaetsenken:
                Checkbox(d, item);
                Controlstatussetzen(d, kJVerkleinern, false);
                break;
            case kJIptc:
            case kJKommentar:
            case kJExif:
            case kJProfil:
            case kJOhnesrgb:
            case kJExifminiatur:
            case kJHerstellernotiz:
            case kJBenutzerkommentar:
            case kJXmp:
            case kJJfif:
                Checkbox(d, item);
                Metadatenkopieren(d, z);
                Jpeggroesseberechnen(d);
                break;
            case kJChroma:
                Speicherwortsetzen(z.kopie, kSpJpegchroma,
                                   std::clamp<SInt32>(Popupcontrolwertholen(d, kJChroma) - 1, 0, 3));
                Jpeggroesseberechnen(d);
                Jpegvorschauzeichnen(d, kJVorschau);
                break;
            case kJMehroptionen:
                // The layout is a lasting preference that takes effect at once and is not undone
                // by Cancel. The dialog is redrawn in full because other items become visible when
                // the window grows, and the previews are then drawn explicitly.
                p.Savejpegshowalloptions = p.Savejpegshowalloptions != 0 ? 0 : 1;
                Fenstergroesse(d);
                DrawDialog(d);
                Jpegquellezeichnen(d, kJQuelle);
                Jpegvorschauzeichnen(d, kJVorschau);
                break;
            default:
                break;
        }
    } while (item != kOk && item != kAbbrechen);

    const bool ok = item == kOk;
    if (ok) {
        const bool begrenzen = Controlstatusholen(d, kJGroessebegrenzen);
        // The numbers are limited when they are stored, not while they are being typed, so a field
        // may hold a value out of range until OK.
        Speicherwortsetzen(z.kopie, kSpJpegverkleinern, begrenzen && Controlstatusholen(d, kJVerkleinern) ? 1 : 0);
        Speicherwortsetzen(z.kopie, kSpJpegqualitaetsenken,
                           begrenzen && Controlstatusholen(d, kJQualitaetsenken) ? 1 : 0);
        Speicherwortsetzen(z.kopie, kSpJpegverkleinerngrenze,
                           Grenzelesen(d, kJVerkleinerngrenze, kJpeggroesstegrenze));
        Speicherwortsetzen(z.kopie, kSpJpegqualitaetsgrenze, Grenzelesen(d, kJQualitaetsgrenze, kJpeggroesstegrenze));
        p.Savejpeguncheckaftersave = Controlstatusholen(d, kJNachsichernabwaehlen) ? 1 : 0;
        p.Savecalculatejpegsize = Controlstatusholen(d, kJGroesseberechnen) ? 1 : 0;
        p.Savejpegaskbeforesave = Controlstatusholen(d, kJVorherfragen) ? 1 : 0;
        p.Saveaddjpegpreview = Controlstatusholen(d, kJVorschauzeigen) ? 1 : 0;
        Metadatenkopieren(d, z);
        for (const Jpegfeld& f : kOkfelder) Speicherwortsetzen(z.kopie, f.stelle, Controlstatusholen(d, f.item) ? 1 : 0);
        Speicherwortsetzen(z.kopie, kSpJpegqualitaet, z.qualitaet);
        if (bild) {
            // The image now has settings of its own, which is why a later opening of this dialog
            // starts with its quality. Both scales are written together so that they describe the
            // same value.
            bild->Eigenejpegeinstellungen = true;
            bild->Quellqualitaet = Codecqualitaet(z.qualitaet);
            bild->Quellqualitaetprozent = z.qualitaet;
            bild->Quellcodectyp = FourCC("jpeg");
            bild->Quellcodec = 0;
            bild->Quelltiefe = 32;
            bild->Jpegkodierung = Speicherwort(z.kopie, kSpJpegkodierung);
        }
        *G_saveprefsptr = z.kopie;
    } else if (bild) {
        // The previews set the codec-scale quality: both quality fields are
        // given back whether or not the image had settings of its own.
        bild->Eigenejpegeinstellungen = eigene;
        bild->Quellqualitaetprozent = alteprozent;
        bild->Quellqualitaet = altecodec;
    }
    // The order matters: the slider loses its action and the window its address before the window
    // is removed, so that no callback finds the local state while it is being taken down. The
    // callback pointers are released after the window that uses them is gone.
    if (regler) SetControlAction(regler, nullptr);
    SetWRefCon(GetDialogWindow(d), 0);
    ModalLoeschen(d, position);
    for (UserItemUPP& u : prozeduren)
        if (u) Useritemfreigeben(u);
    DisposeControlActionUPP(aktion);
    Mausformsetzen(kMausformPfeil);
    return ok;
}

// ======================================================================
// The JPEG 2000 dialog

namespace {

bool J2Vorschauenan(DialogRef d, const Jpegdialogzustand& z) {
    return z.bild && Controlstatusholen(d, k2Vorschauzeigen);
}

bool Jpeg2000schreibenmit(Bildrec& bild, GWorldPtr quelle, SInt32 w, SInt32 h, const FSSpec& ziel) {
    // The writer takes the quality from the image record, while the dialog keeps the current one
    // in the preferences, so it is carried over before each writing. Jpeg2000optionen puts the
    // image's old value back on Cancel.
    bild.Jpeg2000qualitaet = JpegSavePrefs() ? JpegSavePrefs()->Savejpeg2000quality : bild.Jpeg2000qualitaet;
    return Jpeg2000schreiben(&bild, quelle, w, h, ziel, kJpeg2000typ, false, 0, nullptr);
}

// The reader takes data by the name's extension: the data in memory is named
// as the file it came from.
bool Jpeg2000lesen(Bildrec* temp, Ptr daten, SInt32 laenge) {
    FSSpec name;
    name.name = Str63("preview.jp2");
    return Jpeg2000auspacken(temp, daten, laenge, name, false, false, false, 0, nullptr);
}

}  // namespace

void Jpeg2000quellezeichnen(DialogRef d, DialogItemIndex item) {
    const Jpegdialogzustand* z = Zustand(d);
    Quellezeichnen(d, SInt16(item), z && J2Vorschauenan(d, *z));
}

void Jpeg2000vorschauzeichnen(DialogRef d, DialogItemIndex) {
    Jpegdialogzustand* z = Zustand(d);
    if (!z) return;
    Vorschauzeichnen(d, kJpeg2000optionendialog, k2Vorschau, k2Status, J2Vorschauenan(d, *z), "jp2",
                     Jpeg2000schreibenmit, Jpeg2000lesen);
}

void Jpeg2000groesseberechnen(DialogRef d) {
    Groesseberechnen(d, kJpeg2000optionendialog, Controlstatusholen(d, k2Groesseberechnen), k2Quellgroesse,
                     k2Schaetzung, k2Status, "jp2", Jpeg2000schreibenmit);
}

namespace {

void J2Neuzeichnen(DialogRef d) {
    Jpeg2000vorschauzeichnen(d, k2Vorschau);
    Jpeg2000groesseberechnen(d);
}

// The one path of a new quality: the slider, the setting and (with `neu`)
// the previews follow.
void J2Qualitaetanwenden(DialogRef d, Jpegdialogzustand& z, SInt32 q, bool text, bool neu) {
    // Follows the pattern of Jpegqualitaetanwenden, but the value goes straight into the
    // preferences, because the JPEG 2000 writer is fed from there and not from a settings copy. It
    // has to be stored before the redrawing. The preference pointer is not tested here; both
    // callers do that.
    q = std::clamp<SInt32>(q, 0, 100);
    if (text) Integersetzen(d, k2Qualitaet, q);
    if (q == z.qualitaet) return;
    z.qualitaet = q;
    JpegSavePrefs()->Savejpeg2000quality = q;
    if (ControlRef c = DialogControlHandleHolen(d, k2Qualitaetsregler)) SetControl32BitValue(c, q);
    Integersetzen(d, k2Qualitaet, q);
    if (neu) J2Neuzeichnen(d);
}

// The slider redraws the previews whatever the kind.
void Jpeg2000qualitaetaction(ControlRef c, ControlPartCode) {
    if (!c || !JpegSavePrefs()) return;
    DialogRef d = GetDialogFromWindow(GetControlOwner(c));
    if (Jpegdialogzustand* z = Zustand(d)) J2Qualitaetanwenden(d, *z, GetControl32BitValue(c), false, true);
}

Boolean Jpeg2000optionenfilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    Jpegdialogzustand* z = Zustand(d);
    if (z && event && JpegSavePrefs()) {
        Parameterrec& p = *JpegSavePrefs();
        Vorschaumaus(d, *z, *event, J2Vorschauenan(d, *z), k2Quelle, k2Vorschau, Jpeg2000quellezeichnen,
                     Jpeg2000vorschauzeichnen);
        // The quality matters for the result with kind 1 alone. With the other kinds a typed
        // number is still taken over, but no preview or estimate is started, and plus and minus
        // are passed on as ordinary keys.
        const bool nachqualitaet = p.Savejpeg2000kind == 1;
        if (event->what == keyDown || event->what == autoKey) {
            const unsigned char ch = static_cast<unsigned char>(event->message & charCodeMask);
            if ((ch == '+' || ch == '-') && nachqualitaet) {
                event->what = nullEvent;
                J2Qualitaetanwenden(d, *z, Integerholen(d, k2Qualitaet) + (ch == '+' ? 1 : -1), false, true);
            } else if (ch == kReturn || ch == kEnter) {
                SInt32 q = 0;
                if (Getippt(d, k2Qualitaet, q)) J2Qualitaetanwenden(d, *z, q, q < 0 || q > 100, nachqualitaet);
            }
        } else {
            SInt32 q = 0;
            if (Getippt(d, k2Qualitaet, q)) J2Qualitaetanwenden(d, *z, q, q < 0 || q > 100, nachqualitaet);
            SInt32 m = 0;
            if (Getippt(d, k2Maxgroesse, m)) {
                // The limited number goes into the setting while the field is left alone, so that
                // typing is not disturbed. Entering 500 slowly can give 10 for the first digit,
                // then 50, then 500, each with a redraw when kind 2 is chosen.
                m = std::clamp<SInt32>(m, kKleinstegrenze, kJpeg2000groesstegrenze);
                if (m != p.Savejpeg2000maxfilesize) {
                    p.Savejpeg2000maxfilesize = m;
                    if (p.Savejpeg2000kind == 2) J2Neuzeichnen(d);
                }
            }
        }
    }
    return Rahmenfilter(d, event, item);
}

}  // namespace

bool Jpeg2000optionen(Bildrec* bild, bool ohnebild, bool nurauswahl) {
    if (!JpegSavePrefs() || !G_dialogposptr) return false;
    Parameterrec& p = *JpegSavePrefs();
    if (ohnebild) bild = nullptr;
    // This dialog changes the preferences while it runs, because the preview and the estimate read
    // them from there. The three values it touches early and the image's quality are therefore
    // remembered for Cancel.
    const SInt32 alteart = p.Savejpeg2000kind, altequalitaet = p.Savejpeg2000quality,
                 altegroesse = p.Savejpeg2000maxfilesize;
    const SInt32 altebildqualitaet = bild ? bild->Jpeg2000qualitaet : 0;

    Jpegdialogzustand z;
    z.ohnebild = ohnebild;
    z.nurauswahl = nurauswahl;
    z.bild = bild;
    // The image's own quality comes before the stored one, and the result is written to the
    // preferences at once so that the first estimate uses it. When the window cannot be created,
    // this is taken back.
    z.qualitaet = std::clamp<SInt32>(bild ? bild->Jpeg2000qualitaet : p.Savejpeg2000quality, 0, 100);
    p.Savejpeg2000quality = z.qualitaet;

    SInt32& position = G_dialogposptr->pos[kJpeg2000optionenposslot];
    DialogRef d = Modalzeichnennoshow(kJpeg2000optionendialog, position);
    if (!d) {
        p.Savejpeg2000quality = altequalitaet;
        return false;
    }
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&z));
    ControlRef regler = DialogControlHandleHolen(d, k2Qualitaetsregler);
    if (regler) SetControl32BitValue(regler, z.qualitaet);
    Integersetzen(d, k2Qualitaet, z.qualitaet);
    Itemtextselektieren(d, k2Qualitaet);
    ControlActionUPP aktion = NewControlActionUPP(Jpeg2000qualitaetaction);
    if (regler) SetControlAction(regler, aktion);

    Radiobuttons(d, k2Verlustlos, k2Groessenart, SInt16(k2Verlustlos + p.Savejpeg2000kind));
    Integersetzen(d, k2Maxgroesse,
                  std::clamp<SInt32>(p.Savejpeg2000maxfilesize, kKleinstegrenze, kJpeg2000groesstegrenze));
    Controlstatussetzen(d, k2Groesseberechnen, p.Savejpeg2000size != 0);
    Controlstatussetzen(d, k2Vorherfragen, p.Savejpeg2000askbeforesave != 0);
    Controlstatussetzen(d, k2Vorschauzeigen, p.Savejpeg2000showpreview != 0);
    if (!bild) {
        Controlflagsetzen(d, k2Groesseberechnen, false);
        Controlflagsetzen(d, k2Vorschauzeigen, false);
    }
    z.vorschaurect = Itemrechteck(d, k2Vorschau);
    InsetRect(&z.vorschaurect, 1, 1);
    if (bild) Ausschnittsetzen(z, bild, nurauswahl);
    UserItemUPP vorschau = Useritemsetzen(d, k2Vorschau, Jpeg2000vorschauzeichnen);
    UserItemUPP quelle = Useritemsetzen(d, k2Quelle, Jpeg2000quellezeichnen);

    ShowWindow(GetDialogWindow(d));
    Jpeg2000groesseberechnen(d);
    Melden(d, kJpeg2000optionendialog, Jpegdialogereignis::kBereit);

    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Jpeg2000optionenfilter, true, true);
        // The three kinds lead to different files, so a change renews both the estimate and the
        // compressed preview. The kind is stored before they run, as item minus 3.
        if (item >= k2Verlustlos && item <= k2Groessenart) {
            Radiobuttons(d, k2Verlustlos, k2Groessenart, item);
            p.Savejpeg2000kind = item - k2Verlustlos;
            Jpeg2000groesseberechnen(d);
            Jpeg2000vorschauzeichnen(d, k2Vorschau);
        } else if (item == k2Groesseberechnen) {
            Checkbox(d, item);
            Jpeg2000groesseberechnen(d);
        } else if (item == k2Vorherfragen) {
            Checkbox(d, item);
        } else if (item == k2Vorschauzeigen) {
            Checkbox(d, item);
            Jpeg2000vorschauzeichnen(d, k2Vorschau);
            Jpeg2000quellezeichnen(d, k2Quelle);
        }
    } while (item != kOk && item != kAbbrechen);

    const bool ok = item == kOk;
    if (ok) {
        // Read once more from the field, since a number typed just before OK may not have passed
        // through the filter yet.
        p.Savejpeg2000maxfilesize = Grenzelesen(d, k2Maxgroesse, kJpeg2000groesstegrenze);
        p.Savejpeg2000size = Controlstatusholen(d, k2Groesseberechnen) ? 1 : 0;
        p.Savejpeg2000showpreview = Controlstatusholen(d, k2Vorschauzeigen) ? 1 : 0;
        p.Savejpeg2000askbeforesave = Controlstatusholen(d, k2Vorherfragen) ? 1 : 0;
        if (bild) bild->Jpeg2000qualitaet = p.Savejpeg2000quality;
    } else {
        // The kind, the quality and the size limit are put back because they were changed during
        // the dialog. The check boxes need no such step, as they are read on OK alone.
        p.Savejpeg2000kind = alteart;
        p.Savejpeg2000quality = altequalitaet;
        p.Savejpeg2000maxfilesize = altegroesse;
        if (bild) bild->Jpeg2000qualitaet = altebildqualitaet;  // the previews set it
    }
    if (regler) SetControlAction(regler, nullptr);
    SetWRefCon(GetDialogWindow(d), 0);
    ModalLoeschen(d, position);
    Useritemfreigeben(vorschau);
    Useritemfreigeben(quelle);
    DisposeControlActionUPP(aktion);
    Mausformsetzen(kMausformPfeil);
    return ok;
}

// ======================================================================
// The lossless-copy dialog

bool Jpegverlustlosoptionen(Bildrec* bild) {
    if (!JpegSavePrefs() || !G_saveprefsptr || !G_dialogposptr) return false;
    Parameterrec& p = *JpegSavePrefs();
    // A reference to the real settings, not a copy as in Jpegoptionen: no preview needs
    // intermediate values here, so the settings are written just once, after OK.
    Speichereinstellungen& s = *G_saveprefsptr;
    SInt32& position = G_dialogposptr->pos[kJpegoptionenposslot];
    DialogRef d = Modalzeichnennoshow(kJpegverlustlosdialog, position);
    if (!d) return false;

    constexpr Jpegfeld kFelder[] = {
        {kVIptc, kSpJpegiptc},
        {kVKommentar, kSpJpegkommentar},
        {kVExif, kSpJpegexif},
        {kVProfil, kSpJpegprofil},
        {kVOhnesrgb, kSpJpegohnesrgb},
        {kVExifminiatur, kSpJpegexifminiatur},
        {kVHerstellernotiz, kSpJpegherstellernotiz},
        {kVBenutzerkommentar, kSpJpegbenutzerkommentar},
        {kVXmp, kSpJpegxmp},
    };
    // The stored choice is 0 for keeping everything and 1 for selecting, limited to these two so
    // that one of the buttons 13 and 14 is chosen whatever the preference holds.
    Radiobuttons(d, kVAllesbehalten, kVAuswaehlen,
                 SInt16(kVAllesbehalten + std::clamp<SInt32>(p.Savejpeglosslesscopymetadata, 0, 1)));
    for (const Jpegfeld& f : kFelder) Controlstatussetzen(d, f.item, An(s, f.stelle));

    // A check box can be changed only while the metadata are chosen and the
    // image has that kind of metadata.
    const bool iptc = bild && bild->Iptcdaten, kommentar = bild && Hatkommentar(bild),
               exif = bild && bild->Exifdaten, profil = bild && bild->Farbprofilaktiv, xmp = bild && Hatxmp(bild);
    // Combines two conditions: selecting must be chosen, and the image must have the data. The
    // three options for parts of the Exif data also require the Exif box to be checked, so
    // unchecking it disables them on the next turn of the loop, without removing their marks.
    auto freigeben = [&]() {
        const bool waehlen = Controlstatusholen(d, kVAuswaehlen);
        const bool exifan = exif && Controlstatusholen(d, kVExif);
        Controlflagsetzen(d, kVIptc, waehlen && iptc);
        Controlflagsetzen(d, kVKommentar, waehlen && kommentar);
        Controlflagsetzen(d, kVExif, waehlen && exif);
        Controlflagsetzen(d, kVProfil, waehlen && profil);
        Controlflagsetzen(d, kVOhnesrgb, waehlen && profil);
        Controlflagsetzen(d, kVXmp, waehlen && xmp);
        for (SInt16 i : {kVExifminiatur, kVHerstellernotiz, kVBenutzerkommentar})
            Controlflagsetzen(d, i, waehlen && exifan);
    };
    freigeben();
    ShowWindow(GetDialogWindow(d));
    Melden(d, kJpegverlustlosdialog, Jpegdialogereignis::kBereit);

    SInt16 item = 0;
    do {
        freigeben();
        Modalwartenauftastenormal(d, item);
        if (item >= kVIptc && item <= kVXmp) Checkbox(d, item);
        else if (item == kVAllesbehalten || item == kVAuswaehlen) Radiobuttons(d, kVAllesbehalten, kVAuswaehlen, item);
    } while (item != kOk && item != kAbbrechen);

    const bool ok = item == kOk;
    if (ok) {
        p.Savejpeglosslesscopymetadata = Controlstatusholen(d, kVAuswaehlen) ? 1 : 0;
        // The marks are stored for each box, also for those that cannot be changed at the moment.
        // An option that this image did not offer thus keeps its setting for the next one.
        for (const Jpegfeld& f : kFelder) Speicherwortsetzen(s, f.stelle, Controlstatusholen(d, f.item) ? 1 : 0);
    }
    ModalLoeschen(d, position);
    return ok;
}

namespace pv::formats::detail {
// The previous observer is moved into the object before the new one takes its place, and the
// destructor returns it. Nested objects work as long as they end in the reverse order of their
// creation, as local variables do.
ScopedJpegdialogbeobachter::ScopedJpegdialogbeobachter(Jpegdialogbeobachter beobachter)
    : vorher_(std::move(Beobachter())) {
    Beobachter() = std::move(beobachter);
}
ScopedJpegdialogbeobachter::~ScopedJpegdialogbeobachter() { Beobachter() = std::move(vorher_); }
Jpegdialogzustand* Jpegzustand(DialogRef dialog) { return Zustand(dialog); }
}  // namespace pv::formats::detail
