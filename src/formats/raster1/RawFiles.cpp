// Headerless raw files: the import dialog (dialog 186) with its live
// preview, the reader, and the writer of raw samples with an optional small
// header (save code 28).

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RawSamples.h"
#include "formats/raster1/ScientificFormats.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NewImage.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "records/LoadOptions.h"

namespace {

constexpr SInt16 kRawdialogid = 186;
constexpr SInt16 kStrrawschreiben = 456;
constexpr SInt16 kStrrawlesen = 457;
constexpr SInt16 kStrrawformat = 458;
// Used both as the format code of a picture read here and as the type of the files written below.
constexpr OSType kRawcodetyp = FourCC("RAW ");

// Items of dialog 186.
enum : DialogItemIndex {
    // These numbers have to agree with the item order of the dialog resource; changing one side
    // alone would connect a control to the wrong setting.
    kRdok = 1,
    kRdabbrechen = 2,
    kRdbreite = 3,
    kRdhoehe = 4,
    kRdoffset = 5,
    kRdhoeheberechnen = 6,
    kRdgrau = 7,
    kRdfarbe = 8,
    kRdgrauart = 9,
    kRd16bit = 10,
    kRd8bitkanal = 11,
    kRdverschraenkt = 12,
    kRdbigendian = 13,
    kRdlittleendian = 14,
    kRdschwarznull = 19,
    kRdframes = 20,
    kRdfarbordnung = 21,
    kRdvorschau = 22,
    kRdvorschauzeigen = 23,
};

SInt32 g_rawdialogposition = 0;  // the dialog's remembered place (main thread only)

// The file's data, found by the preview through the window's reference value.
struct Rawdialogdaten {
    // Borrowed from the caller of Rawauspacken. The record itself lives on that function's stack,
    // so the window may refer to it only while the dialog is open.
    const UInt8* daten;
    SInt32 laenge;
};

// The settings of the dialog (or of the preferences).
struct Rawwahl {
    SInt32 breite{}, hoehe{}, offset{};
    // farbmodus 0 is grey and uses grauart (0 to 9); 1 is colour and uses direktart (0 for 16 bits
    // a pixel, 1 for 8 bits a channel) and untermodus (0 to 4).
    SInt32 farbmodus{}, grauart{}, direktart{}, untermodus{};
    SInt32 verschraenkt{}, littleendian{}, schwarznull{}, frames{};
};

// The stored values are copied without range checks; Wahlindialog limits the two menu choices when
// it shows them.
Rawwahl Wahlausprefs(const Parameterrec& p) {
    Rawwahl w;
    w.breite = p.Openrawwidth;
    w.hoehe = p.Openrawheight;
    w.offset = p.Openrawoffset;
    w.farbmodus = p.Openrawcolormode;
    w.grauart = p.Openrawgrayscalemode;
    w.direktart = p.Openrawdirectmode;
    w.untermodus = p.Openrawdirectsubmode;
    w.verschraenkt = p.Openrawdirectinterlaced;
    w.littleendian = p.Openrawnumberformat;
    w.schwarznull = p.Openrawblackiszero;
    w.frames = p.Openrawframes;
    return w;
}

Rawwahl Wahlausdialog(DialogRef d) {
    Rawwahl w;
    w.breite = Integerholen(d, kRdbreite);
    w.hoehe = Integerholen(d, kRdhoehe);
    w.offset = Integerholen(d, kRdoffset);
    w.farbmodus = Controlstatusholen(d, kRdfarbe) ? 1 : 0;
    // Menu entries count from 1 and the settings from 0, so entry 4 becomes 3. The clamp keeps a
    // menu without a valid choice inside the range.
    w.grauart = std::clamp<SInt32>(Popupcontrolwertholen(d, kRdgrauart) - 1, 0, 9);
    w.direktart = Controlstatusholen(d, kRd8bitkanal) ? 1 : 0;
    w.untermodus = std::clamp<SInt32>(Popupcontrolwertholen(d, kRdfarbordnung) - 1, 0, 4);
    w.verschraenkt = Controlstatusintholen(d, kRdverschraenkt);
    w.littleendian = Controlstatusholen(d, kRdlittleendian) ? 1 : 0;
    w.schwarznull = Controlstatusintholen(d, kRdschwarznull);
    w.frames = Controlstatusintholen(d, kRdframes);
    return w;
}

// The counterpart of Wahlausdialog: a field added to one must be added to the other, or the choice
// is lost between preferences, dialog and reader. The preview switch is passed separately because
// it does not affect how the data is read.
void Wahlindialog(DialogRef d, const Rawwahl& w, bool vorschau) {
    Integersetzen(d, kRdbreite, w.breite);
    Integersetzen(d, kRdhoehe, w.hoehe);
    Integersetzen(d, kRdoffset, w.offset);
    Radiobuttons(d, kRdgrau, kRdfarbe, w.farbmodus ? kRdfarbe : kRdgrau);
    Popcontrolwertsetzen(d, kRdgrauart, SInt16(std::clamp<SInt32>(w.grauart, 0, 9) + 1));
    Radiobuttons(d, kRd16bit, kRd8bitkanal, w.direktart ? kRd8bitkanal : kRd16bit);
    Popcontrolwertsetzen(d, kRdfarbordnung, SInt16(std::clamp<SInt32>(w.untermodus, 0, 4) + 1));
    Controlstatussetzen(d, kRdverschraenkt, w.verschraenkt != 0);
    Radiobuttons(d, kRdbigendian, kRdlittleendian, w.littleendian ? kRdlittleendian : kRdbigendian);
    Controlstatussetzen(d, kRdschwarznull, w.schwarznull != 0);
    Controlstatussetzen(d, kRdframes, w.frames != 0);
    Controlstatussetzen(d, kRdvorschauzeigen, vorschau);
}

// The dialog's preview, the read after OK and the read from stored settings all build their order
// here, so the preview interprets the bytes as the final read does.
Rawleseauftrag Auftragauswahl(Bildrec* bild, const UInt8* daten, SInt32 laenge, const Rawwahl& w) {
    Rawleseauftrag a;
    a.bild = bild;
    a.titel = kStrrawlesen;
    a.formatname = kStrrawformat;
    a.formatcode = kRawcodetyp;
    a.daten = daten;
    a.laenge = laenge;
    a.breite = w.breite;
    a.hoehe = w.hoehe;
    a.farbmodus = w.farbmodus;
    // One field serves both modes: the value 1 is the second grey depth when farbmodus is 0, but 8
    // bits a channel when it is 1.
    a.sampleart = w.farbmodus ? w.direktart : w.grauart;
    a.untermodus = w.untermodus;
    a.byteordnung = w.littleendian;
    a.offset = w.offset;
    a.verschraenkt = w.verschraenkt;
    // The reader's flag has the opposite sense: with black stored as zero nothing is inverted.
    a.invertiert = w.schwarznull ? 0 : 1;
    a.frames = w.frames;
    return a;
}

// Bytes per row of the width in the dialog, for the height button.
SInt32 Rawzeilenbytes(const Rawwahl& w) {
    // Widths under 8 count as 8, so the result is at least one byte and can serve as a divisor.
    // The 64-bit type keeps the multiplications by up to 8 from overflowing.
    const SInt64 b = std::max<SInt32>(w.breite, 8);
    SInt64 n = 0;
    if (w.farbmodus == 0) {
        // A width of 100 gives 13, 25, 50 and 100 bytes for kinds 0 to 3, 200 for 4 and 5, 400 for
        // 6 to 8 and 800 for kind 9.
        switch (w.grauart) {
            case 0: n = (b + 7) / 8; break;
            case 1: n = (b + 3) / 4; break;
            case 2: n = b / 2; break;
            case 3: n = b; break;
            case 4:
            case 5: n = 2 * b; break;
            case 6:
            case 7:
            case 8: n = 4 * b; break;
            default: n = 8 * b; break;
        }
    } else if (w.direktart == 0) {
        n = 2 * b;
    } else {
        // The first two channel orders have three bytes a pixel, the remaining ones four.
        n = w.untermodus <= 1 ? 3 * b : 4 * b;
    }
    return SInt32(std::min<SInt64>(n, 0x7FFFFFFF));
}

void Rawdialogschalten(DialogRef d) {
    // The state is taken from the radio button, not from a stored value. The dialog loop calls
    // this before each wait, so a click on grey or colour switches the dependent items at once.
    const bool grau = Controlstatusholen(d, kRdgrau);
    for (DialogItemIndex i : {kRdgrauart, kRdschwarznull, kRdbigendian, kRdlittleendian})
        Controlflagsetzen(d, i, grau);
    for (DialogItemIndex i : {kRd16bit, kRd8bitkanal, kRdfarbordnung, kRdverschraenkt}) Controlflagsetzen(d, i, !grau);
}

void Rawvorschauneu(DialogRef d) {
    // Drawing happens immediately instead of through an update event, so the dialog's port has to
    // be made current first.
    SetPortDialogPort(d);
    Rawvorschauzeichnen(d, kRdvorschau);
}

// Frees what a reader left in a record made for a preview.
void Vorschaubildfreigeben(Bildrec*& bild) {
    if (!bild) return;
    pv::services::Fensterinhaltloeschen(bild);
    if (bild) {
        // The buffers and colour tables hang on the record and must go before it, as their
        // pointers are lost with it.
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        PrvDisposeGWorld(&bild->Alphagworld);
        PrvDisposeCTab(&bild->Alphafarbtabelle);
        Disposebildptr(bild);
    }
}

// A header number of 16 or 32 bits in the header byte order.
void Rawkopfzahl(std::vector<UInt8>& kopf, SInt32 wert, bool lang, bool le) {
    const SInt32 n = lang ? 4 : 2;
    for (SInt32 i = 0; i < n; ++i) {
        // The width 640 is 0x0280: as 16 bits it is written 80 02 in little endian and 02 80 in
        // big endian. The short form keeps only the low 16 bits of the value. Shifting an unsigned
        // copy avoids sign extension.
        const SInt32 verschiebung = le ? 8 * i : 8 * (n - 1 - i);
        kopf.push_back(UInt8(UInt32(wert) >> verschiebung));
    }
}

// The bytes of a 32-bit pixel (byte 0 alpha, 1 red, 2 green, 3 blue) in the
// order of "save raw rgb format"; the number of bytes (0 for another value).
SInt32 Rawpixelbytes(const UInt8* p, SInt32 format, UInt8* z) {
    // Callers advance by the returned count, so a new order must return exactly the number of
    // bytes it sets. The orders of three bytes leave out alpha.
    switch (format) {
        case 0: z[0] = p[1], z[1] = p[2], z[2] = p[3]; return 3;
        case 1: z[0] = p[0], z[1] = p[1], z[2] = p[2], z[3] = p[3]; return 4;
        case 2: z[0] = p[1], z[1] = p[2], z[2] = p[3], z[3] = p[0]; return 4;
        case 3: z[0] = p[3], z[1] = p[2], z[2] = p[1]; return 3;
        case 4: z[0] = p[0], z[1] = p[3], z[2] = p[2], z[3] = p[1]; return 4;
        case 5: z[0] = p[3], z[1] = p[2], z[2] = p[1], z[3] = p[0]; return 4;
        default: return 0;
    }
}

// The record the raw dialog stores its choices in: the preferences
// themselves, which a snapshot taken before the dialog ran does not show.
const Parameterrec& Rawsettings() {
    return G_origingParameterPtr ? *G_origingParameterPtr : pv::prefs::Settings();
}

bool Rawdateilesen(Rawleseauftrag a, SInt32 modus, Prozentdialogrec* prozent, bool vorschau, Ladeoptionen* optionen,
                   bool& abgebrochen) {
    a.modus = modus;
    a.prozent = prozent;
    a.ohneskalierungsdialog = vorschau;
    a.vorgabe = optionen;
    const bool ok = Rawdatenlesen(a);
    // The caller's flag is only ever raised here, so an earlier cancellation is not wiped out by a
    // later success.
    if (a.abgebrochen) abgebrochen = true;
    return ok;
}

}  // namespace

// Runs in two ways: as the drawing procedure of the dialog item, when the window needs repainting,
// and directly from Rawvorschauneu after a change. It keeps no picture between calls; each one
// reads the data anew with the controls' present values.
void Rawvorschauzeichnen(DialogRef dialog, DialogItemIndex item) {
    DialogItemType art = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dialog, item, &art, &h, &r);
    Grauesrechteck(r);
    // The inset protects the frame just drawn from the erasing. Erasing comes before the tests
    // below, so switching the preview off or a failed read leaves an empty box, not a stale
    // picture.
    InsetRect(&r, 1, 1);
    EraseRect(&r);
    if (!Controlstatusholen(dialog, kRdvorschauzeigen)) return;
    const auto* quelle = reinterpret_cast<const Rawdialogdaten*>(GetWRefCon(GetDialogWindow(dialog)));
    // Rawauspacken clears this reference before it removes the dialog, so a late redraw finds no
    // data and stops here.
    if (!quelle) return;
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) return;
    Initfuerneuesbild(bild);
    Rawleseauftrag a = Auftragauswahl(bild, quelle->daten, quelle->laenge, Wahlausdialog(dialog));
    a.modus = 3;
    a.ohneskalierungsdialog = true;
    // The preview leaves frames out, which is why a click on the frames box in the dialog loop
    // triggers no redraw.
    a.frames = 0;
    if (Rawdatenlesen(a) && bild->Bildgworld) {
        // QuickDraw rectangles hold 16-bit coordinates, so larger sides are cut at 32767 before
        // the conversion.
        Rect q{0, 0, short(std::min(bild->Bildhoehe, 32767)), short(std::min(bild->Bildbreite, 32767))};
        Rect z = q;
        // The target starts as a copy of the source rectangle and is then fitted into the item's
        // box, so the proportions are kept.
        AinBZentrierenMitScale(z, r);
        // Set once more before drawing, because creating and reading the picture has come in
        // between.
        SetPortDialogPort(dialog);
        Prvcopybitsgworldtowindowptr(bild->Bildgworld, GetDialogWindow(dialog), q, z, 64, nullptr);
    }
    // Reached after a failed read as well, since the reader may have left buffers in the record.
    Vorschaubildfreigeben(bild);
}

Boolean Rawauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, bool probe, const Str255& dateiname,
                     Prozentdialogrec* prozent, bool vorschau, bool& abgebrochen, Ladeoptionen* optionen) {
    if (!bild || !puffer || laenge < 0) return false;
    if (probe) {
        Str255 endung;
        Endunguppercaseholen(dateiname, endung);
        // Headerless data has no signature to test, so a content trial goes by the name's
        // extension alone, compared in upper case.
        if (!(endung == "RAW")) return false;
    }
    const auto* daten = reinterpret_cast<const UInt8*>(puffer);
    // The dialog appears only in mode 0 and only until the request has been answered; otherwise
    // the stored settings are used further below.
    if (modus == 0 && !(optionen && optionen->Rohdatenbeantwortet)) {
        Mausformsetzen(0);
        DialogRef d = Modalzeichnennoshow(kRawdialogid, g_rawdialogposition);
        if (!d) return false;
        Rawdialogdaten quelle{daten, laenge};
        // Set before the window is shown and before the drawing procedure is installed, so the
        // first preview already finds the data.
        SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&quelle));
        const Parameterrec& p = Rawsettings();
        Wahlindialog(d, Wahlausprefs(p), p.Displayshowrawimportpreview != 0);
        Itemtextselektieren(d, kRdbreite);
        {
            DialogItemType art = 0;
            Handle h = nullptr;
            Rect r{};
            // The item's type and rectangle are fetched first because SetDialogItem replaces them
            // together with the procedure.
            GetDialogItem(d, kRdvorschau, &art, &h, &r);
            SetDialogItem(d, kRdvorschau, art, reinterpret_cast<Handle>(NewUserItemUPP(Rawvorschauzeichnen)), &r);
        }
        ShowWindow(GetDialogWindow(d));
        DialogItemIndex item = 0;
        do {
            Rawdialogschalten(d);
            Modalwartenauftastenormal(d, item);
            switch (item) {
                case kRdbreite:
                case kRdhoehe:
                case kRdoffset:
                case kRdgrauart:
                case kRdfarbordnung: Rawvorschauneu(d); break;
                case kRdhoeheberechnen: {
                    const Rawwahl w = Wahlausdialog(d);
                    // The rows that fit after the offset, with a partial last row dropped: 1000512
                    // bytes, offset 512 and 8-bit grey at width 1000 give a height of 1000.
                    Integersetzen(d, kRdhoehe, (laenge - w.offset) / std::max<SInt32>(1, Rawzeilenbytes(w)));
                    Rawvorschauneu(d);
                    break;
                }
                case kRdgrau:
                case kRdfarbe:
                    Radiobuttons(d, kRdgrau, kRdfarbe, item);
                    Rawvorschauneu(d);
                    break;
                case kRd16bit:
                case kRd8bitkanal:
                    Radiobuttons(d, kRd16bit, kRd8bitkanal, item);
                    Rawvorschauneu(d);
                    break;
                case kRdbigendian:
                case kRdlittleendian:
                    Radiobuttons(d, kRdbigendian, kRdlittleendian, item);
                    Rawvorschauneu(d);
                    break;
                case kRdverschraenkt:
                case kRdschwarznull:
                case kRdvorschauzeigen:
                    Checkbox(d, item);
                    Rawvorschauneu(d);
                    break;
                case kRdframes: Checkbox(d, item); break;
                default: break;
            }
        } while (item != kRdok && item != kRdabbrechen);
        // Settings, including the preview switch, are stored only after OK; cancelling leaves the
        // preferences as they were.
        if (item == kRdok && G_origingParameterPtr) {
            const Rawwahl w = Wahlausdialog(d);
            Parameterrec& q = *G_origingParameterPtr;
            q.Openrawwidth = w.breite;
            q.Openrawheight = w.hoehe;
            q.Openrawoffset = w.offset;
            q.Openrawcolormode = w.farbmodus;
            q.Openrawgrayscalemode = w.grauart;
            q.Openrawdirectmode = w.direktart;
            q.Openrawdirectsubmode = w.untermodus;
            q.Openrawdirectinterlaced = w.verschraenkt;
            q.Openrawnumberformat = w.littleendian;
            q.Openrawblackiszero = w.schwarznull;
            q.Openrawframes = w.frames;
            q.Displayshowrawimportpreview = Controlstatusintholen(d, kRdvorschauzeigen);
        }
        // The controls must be read before ModalLoeschen takes the dialog away.
        const Rawwahl gewaehlt = Wahlausdialog(d);
        SetWRefCon(GetDialogWindow(d), nullptr);
        ModalLoeschen(d, g_rawdialogposition);
        Mausformsetzen(4);
        // Marked as answered after Cancel too, so the same request does not open the dialog again.
        if (optionen) optionen->Rohdatenbeantwortet = 1;
        if (item != kRdok) {
            // Cancel is reported as a stop by the user; a bare false would look like data that is
            // not this format.
            abgebrochen = true;
            return false;
        }
        // The choices hold for this file also where the record of the
        // preferences is another one than the snapshot of this open.
        return Rawdateilesen(Auftragauswahl(bild, daten, laenge, gewaehlt), modus, prozent, vorschau, optionen,
                             abgebrochen);
    }
    // Where nobody can be asked, the content trial passes the file on; a
    // file named a raw file by its load code is read with the settings the
    // dialog stored (for an earlier file of this request, or before).
    if (probe && !(optionen && optionen->Rohdatenbeantwortet)) return false;
    // Reached without a dialog, so the choice comes from the stored settings as they now stand,
    // including those saved by an earlier dialog.
    return Rawdateilesen(Auftragauswahl(bild, daten, laenge, Wahlausprefs(Rawsettings())), modus, prozent, vorschau,
                         optionen, abgebrochen);
}

// Writes one picture or one frame. zeilenbytes is the distance between rows in memory, dateizeile
// the length of a row's useful bytes, so padding at the row ends never reaches the file.
bool Rawzeilenschreiben(const UInt8* basis, SInt32 zeilenbytes, SInt32 dateizeile, SInt32 tiefe, SInt32 zeilen,
                        UInt8* zeilenpuffer, SInt16 datei, bool& abgebrochen, bool prozentzeigen, SInt32 modus,
                        Prozentdialogrec* prozent) {
    const Parameterrec& p = pv::prefs::Settings();
    const SInt32 format = p.Saverawrgbformat;
    const bool verschraenkt = (G_saveprefsptr && Speicherwort(*G_saveprefsptr, kSpRawoption) != 0) || tiefe <= 31;
    bool ok = true;
    // Separate planes exist only for 32-bit pixels; shallower pictures take the interleaved path
    // whatever the option says.
    if (verschraenkt) {
        for (SInt32 y = 0; y < zeilen && ok && !abgebrochen; ++y) {
            const UInt8* q = basis + SInt64(y) * zeilenbytes;
            if (tiefe <= 16) {
                // Up to 16 bits a pixel the row goes out as it lies in memory, without the row
                // buffer.
                ok = Blockschreiben(datei, dateizeile, q, modus);
            } else {
                SInt32 n = 0;
                // At 4 bytes a pixel, dateizeile / 4 is the width. The row buffer must hold up to
                // 4 bytes for each of these pixels.
                for (SInt32 x = 0; x < dateizeile / 4; ++x) n += Rawpixelbytes(q + 4 * x, format, zeilenpuffer + n);
                if (n > 0) ok = Blockschreiben(datei, n, zeilenpuffer, modus);
            }
            if (prozentzeigen)
                Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / zeilen), true, abgebrochen);
        }
        return ok;
    }
    // Planes: the k-th byte of the order for every pixel, pass by pass.
    for (SInt32 k = 0; k < 4 && ok && !abgebrochen; ++k) {
        if (prozentzeigen) Prozentbalkenzeichnen(prozent, false);
        for (SInt32 y = 0; y < zeilen && ok && !abgebrochen; ++y) {
            const UInt8* q = basis + SInt64(y) * zeilenbytes;
            SInt32 n = 0;
            for (SInt32 x = 0; x < dateizeile / 4; ++x) {
                UInt8 b[4];
                // The count is compared before b[k] is read, so a byte the order did not set is
                // never used.
                if (Rawpixelbytes(q + 4 * x, format, b) > k) zeilenpuffer[n++] = b[k];
            }
            if (n > 0) ok = Blockschreiben(datei, n, zeilenpuffer, modus);
            if (prozentzeigen)
                Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / zeilen), true, abgebrochen);
        }
    }
    return ok;
}

bool Raweinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!quelle || breite <= 0 || hoehe <= 0) return false;
    Infotitelausgebennr(prozent, kStrrawschreiben);
    std::vector<UInt8> puffer;
    try {
        // Allocated before the file is created, so running out of memory leaves no file behind. A
        // width of 640 needs 3584 bytes and gets the minimum of 10240; a width of 5000 gets 21024.
        puffer.resize(std::max<std::size_t>(4 * std::size_t(breite) + 1024, 10240));
    } catch (...) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), kRawcodetyp, datei, false, modus)) return false;
    const Parameterrec& p = pv::prefs::Settings();
    const bool le = p.Saverawedianess != 0;
    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    std::vector<UInt8> kopf;
    // The order of the optional parts is fixed: width, height, depth, colour table. Each number
    // has its own switch for 16 or 32 bits, while one byte order serves them all.
    if (p.Saverawwidth == 1) Rawkopfzahl(kopf, breite, p.Saverawwidthword != 0, le);
    if (p.Saverawheight == 1) Rawkopfzahl(kopf, hoehe, p.Saverawheightword != 0, le);
    // Orders 0 and 3 drop alpha, so a 32-bit picture is announced as 24 bits, matching the three
    // bytes written for each pixel.
    if (p.Saverawdepth == 1)
        Rawkopfzahl(kopf, tiefe == 32 && (p.Saverawrgbformat == 0 || p.Saverawrgbformat == 3) ? 24 : tiefe,
                 p.Saverawdepthword != 0, le);
    // Three bytes an entry, the high byte of each 16-bit component: 768 bytes at depth 8 and 6 at
    // depth 1. Without a picture record there is no palette to write.
    if (p.Saverawcolortable == 1 && tiefe <= 8 && bild) {
        for (SInt32 i = 0; i < (1 << tiefe); ++i) {
            kopf.push_back(UInt8(bild->Bildpalette[i].red >> 8));
            kopf.push_back(UInt8(bild->Bildpalette[i].green >> 8));
            kopf.push_back(UInt8(bild->Bildpalette[i].blue >> 8));
        }
    }
    bool ok = kopf.empty() || Blockschreiben(datei, SInt32(kopf.size()), kopf.data(), modus);
    const SInt32 dateizeile = Bpsminimalbestimmen(tiefe, breite);
    bool abgebrochen = false;
    Prozentbalkenzeichnen(prozent, false);
    // Frames are written instead of the source buffer only if the record has a frame list, a film
    // type that is neither blank nor zero, and at least one frame.
    const bool mitframes = bild && bild->Filmframes && bild->Filmtyp != FourCC("    ") && bild->Filmtyp != 0 &&
                           bild->Filmframeanzahl > 0;
    if (ok && !mitframes) {
        // The lock is held to the end of this block, so the base address passed on stays valid
        // during the whole write.
        pv::bridges::GWorldLock sperre(quelle);
        ok = Rawzeilenschreiben(reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle)), PrvGetRowBytes(quelle),
                                dateizeile, tiefe, hoehe, puffer.data(), datei, abgebrochen, true, modus, prozent);
    } else if (ok) {
        const SInt8 zustand = HGetState(bild->Filmframes);
        // The frame list is used through a plain pointer while files are written, so its handle
        // must not move. The previous state is put back after the loop.
        HLock(bild->Filmframes);
        const auto* frames = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
        for (SInt32 i = 0; i < bild->Filmframeanzahl && ok && !abgebrochen; ++i) {
            GWorldPtr gw = frames[i].Framegworld;
            if (!gw) continue;
            pv::bridges::GWorldLock sperre(gw);
            const SInt32 t = PrvGetPixelDepth(gw);
            // Each frame is cut to the size given for the picture, so the row buffer suffices for
            // it. Smaller frames are not padded: they simply contribute fewer bytes.
            const SInt32 b = std::min(breite, SInt32(frames[i].Framerect.right - frames[i].Framerect.left));
            const SInt32 h = std::min(hoehe, SInt32(frames[i].Framerect.bottom - frames[i].Framerect.top));
            // Progress inside the frame is switched off because the bar counts finished frames
            // here; Stop is therefore noticed between frames.
            ok = Rawzeilenschreiben(reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)), PrvGetRowBytes(gw),
                                    Bpsminimalbestimmen(t, b), t, h, puffer.data(), datei, abgebrochen, false, modus,
                                    prozent);
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(i + 1) * 100 / bild->Filmframeanzahl), true,
                                          abgebrochen);
        }
        HSetState(bild->Filmframes, zustand);
    }
    // A stopped write is discarded just like a failed one, so no partly written file is kept as
    // the result.
    if (ok && !abgebrochen)
        ok = Dateischliessen(datei) == noErr;
    else
        pv::io::AbandonFile(datei);
    return ok && !abgebrochen;
}
