// The browser's resolution, type-and-creator and profile commands (see
// ResolutionCommands.h).
#include "browser/ResolutionCommands.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bridges/PrvJpegSurgery.h"
#include "browser/CommandDialogs.h"
#include "browser/ExifCommands.h"
#include "browser/ExifDates.h"
#include "codecs/Iptc.h"
#include "fileio/PreviewsAndIcons.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "foundation/RealNumbers.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/Strings.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "formats/tiffjpeg/TiffSurgery.h"
#include "metadata/Exif.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/XmpBridge.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"

namespace {

// Runs the dialogs for JPEG resolution and for type and creator, and does the work on single files
// that follows from them. The dialogs leave their choices in the record from Befehlseinstellungen,
// and Dochangejpegresolutionspec and Typcreatorsetzen read them there, so a dialog comes before
// the files it applies to. Only the resolution itself is passed as an argument. Profileinbetten
// uses none of these settings and works from its arguments alone.
constexpr SInt16 kAufloesungdialog = 461;
constexpr SInt16 kTypcreatordialog = 489;
constexpr SInt16 kPosAufloesung = 180;
constexpr SInt16 kPosTypcreator = 183;
constexpr double kMindpi = 10, kMaxdpi = 4800;

// Fixed carries 16 fraction bits: 300 dpi is stored as 19660800, and 4800 dpi as 314572800, which
// still fits 32 bits.
double ResFixedToDouble(Fixed f) { return double(f) / 65536.0; }
Fixed ResDoubleToFixed(double d) { return Fixed(std::lround(d * 65536.0)); }

// The selected plain files: the first one and how many there are.
SInt32 ResSelectedFiles(Browserrec* browser, FSSpec& erste, OSType* typ = nullptr, OSType* creator = nullptr) {
    SInt32 anzahl = 0, markiert = 0;
    for (Browserdateirec* e = browser ? browser->Dateieintraege : nullptr; e; e = e->Naechster) {
        if (!e->Markiert) continue;
        ++markiert;
        if (e->Eintragsart != 0) continue;
        // The first plain file in list order supplies the spec, type and creator; later ones are
        // only counted.
        if (anzahl++ == 0) {
            erste = FSSpec{};
            erste.vRefNum = e->Volumenummer;
            erste.parID = e->Elternordnerid;
            std::memcpy(erste.name, e->Dateiname.data, sizeof erste.name);
            if (typ) *typ = e->Dateityp;
            if (creator) *creator = e->Erzeuger;
        }
    }
    // The result is a class, not a count. 1 means exactly one entry is marked and it is a plain
    // file; 2 means plain files within a larger selection, so one file plus one folder also gives
    // 2; 0 means no plain file.
    return markiert == 1 ? anzahl : (anzahl > 0 ? 2 : 0);
}

// Takes the highest byte first, so 0x4A504547 becomes "JPEG".
std::string ResCode(OSType code) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[std::size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
    return s;
}

// The reverse of ResCode. Short text is filled up with spaces, so "abc" gives the code 'abc ', and
// characters after the fourth are ignored.
OSType ResCodeOf(const Str255& text) {
    OSType c = 0;
    for (int i = 0; i < 4; ++i) c = (c << 8) | UInt8(i < int(text.view().size()) ? text.view()[std::size_t(i)] : ' ');
    return c;
}

std::string ResTwoDecimals(double x) {
    Str255 s;
    Extendedinstring(x, 2, s, true);
    return s.str();
}

// Goes by extension or file type without opening the file; either one is enough.
bool ResIstjpeg(const FSSpec& datei, OSType typ) {
    Str255 e;
    Endunguppercaseholen(Str255(datei.name), e);
    return e.view() == "JPG" || e.view() == "JPEG" || typ == FourCC("JPEG");
}

bool ResIsttiff(const FSSpec& datei, OSType typ) {
    Str255 e;
    Endunguppercaseholen(Str255(datei.name), e);
    return e.view() == "TIF" || e.view() == "TIFF" || typ == FourCC("TIFF");
}

}  // namespace

// True means the user confirmed and the resolution and kind are in the settings. The pixel size
// and the file's own density are looked up only when a single plain file is selected.
bool Jpegaufloesungdialog(Browserrec* browser) {
    Parameterrec& p = Befehlseinstellungen();
    FSSpec erste{};
    SInt32 breite = 0, hoehe = 0;
    if (ResSelectedFiles(browser, erste) == 1) {
        GetJPEGFrameSize(erste, breite, hoehe);
        // A second reader is tried when the first finds no size. If that fails too, both values go
        // back to 0 and the dialog shows no dimensions.
        if (breite == 0 || hoehe == 0) {
            SInt32 komponenten = 0, frei = 0;
            if (!Getjpegdetails(erste, breite, hoehe, komponenten, frei)) breite = hoehe = 0;
        }
        SInt32 dichte = 0;
        GetJFIFDensity(erste, dichte);
        if (dichte > 0) p.Browserjpegresolution = ResDoubleToFixed(double(dichte));
    }
    SInt32& position = G_dialogposptr->pos[kPosAufloesung];
    DialogRef d = ModalZeichnen(kAufloesungdialog, position);
    if (!d) return false;
    Radiobuttons(d, 13, 14, SInt16(13 + (p.Browserjpegresolutionchangekind == 1 ? 1 : 0)));
    const bool mitgroesse = breite > 0 && hoehe > 0;
    if (mitgroesse) ItemTextSetzen(d, 10, Str255(std::to_string(breite) + " x " + std::to_string(hoehe)));
    Setzeitemtextausextended(d, 5, ResFixedToDouble(p.Browserjpegresolution), 2, false);
    Itemtextselektieren(d, 5);
    SInt16 item = 0;
    for (;;) {
        // Worked out again on every pass, so the print size follows the typing. 3000 x 2000 pixels
        // at 300 dpi show 10.00 x 6.67 inches and, times 2.54, 25.40 x 16.93 cm.
        const double r = Holeitemtextalsextended(d, 5);
        // Keeps a zero or negative entry out of the division; the two size lines are then cleared.
        if (mitgroesse && r > 0) {
            ItemTextSetzen(d, 11, Str255(ResTwoDecimals(breite / r) + " x " + ResTwoDecimals(hoehe / r)));
            ItemTextSetzen(d, 12, Str255(ResTwoDecimals(breite / r * 2.54) + " x " + ResTwoDecimals(hoehe / r * 2.54)));
        } else if (mitgroesse) {
            ItemTextSetzen(d, 11, Str255());
            ItemTextSetzen(d, 12, Str255());
        }
        const bool sofort = pv::ui::ModalAnswersAtOnce();
        Modalwartenauftastenormal(d, item);
        if (item == 2) break;
        if (item == 13 || item == 14) Radiobuttons(d, 13, 14, item);
        if (item != 1) continue;
        const double jetzt = Holeitemtextalsextended(d, 5);
        // A number outside 10 to 4800 keeps the dialog open with the field selected for
        // correction.
        if (jetzt >= kMindpi && jetzt <= kMaxdpi) break;
        Itemtextselektieren(d, 5);
        pv::foundation::ModalBeep();
        // Without a person to correct the number the dialog would never end.
        if (sofort || pv::ui::ModalAnswersAtOnce()) {
            // Turned into a cancel, so the number is not stored and the function returns false.
            item = 2;
            break;
        }
    }
    if (item == 1) {
        double r = Holeitemtextalsextended(d, 5);
        r = r < kMindpi ? kMindpi : r > kMaxdpi ? kMaxdpi : r;
        p.Browserjpegresolution = ResDoubleToFixed(r);
        p.Browserjpegresolutionchangekind = Controlstatusholen(d, 14) ? 1 : 0;
    }
    ModalLoeschen(d, position);
    return item == 1;
}

OSErr Dochangejpegresolutionspec(const FSSpec& datei, Fixed aufloesung) {
    const double dpi = ResFixedToDouble(aufloesung);
    std::string pfad;
    const OSErr gefunden = pv::files::SpecToPath(datei, pfad);
    if (gefunden != noErr) return gefunden;
    // JFIF gets a whole number, so 299.7 dpi is written as 300. This step comes first, and if it
    // fails the metadata is left alone.
    const SInt32 jfif = PrvSetJPEGFileDPI(pfad.c_str(), SInt32(std::lround(dpi)));
    // The JFIF step's codes as file errors: no memory, a density out of
    // range, else (unreadable, broken markers, not rewritable) an I/O error.
    OSErr status = jfif == 0 ? OSErr(noErr) : jfif == -108 ? OSErr(memFullErr) : jfif == -50 ? OSErr(paramErr) : OSErr(ioErr);
    // The EXIF and XMP values are brought into line only with kind 1; any other kind ends with the
    // JFIF density.
    if (status != noErr || Befehlseinstellungen().Browserjpegresolutionchangekind != 1) return status;
    // The EXIF resolution tags the file has, and the XMP resolution when
    // the file has XMP, written in one rewrite.
    ExifInfo* exif = nullptr;
    ExifReadFromFile(datei, exif);
    bool exifgeaendert = false;
    if (exif) {
        // Tags are changed only where they exist, never added. The value 2 in tag 296 declares
        // inches, which the dpi figures below rely on.
        if (ExifHasTag(exif, kExifIfd0, 296)) {
            ExifSetTagValue(exif, kExifIfd0, 296, 2);
            exifgeaendert = true;
        }
        // Kept to two decimals as a fraction over 100: 72 dpi becomes 7200/100 and 299.97 becomes
        // 29997/100. A value that rounds to 0 is not written.
        const UInt32 r = UInt32(std::lround(dpi * 100));
        if (r != 0)
            for (const UInt16 tag : {UInt16(282), UInt16(283)})
                if (ExifHasTag(exif, kExifIfd0, tag)) {
                    ExifSetRational(exif, kExifIfd0, tag, r, 100);
                    exifgeaendert = true;
                }
    }
    Handle iptc = nullptr, paket = nullptr, kommentar = nullptr;
    void* xmp = nullptr;
    OSType format = 0;
    ReadFileMetadata(datei, iptc, paket, xmp, kommentar, format);
    // XMP is changed only when both the parsed form and its packet were read and the file was
    // recognised as a JPEG.
    const bool mitxmp = xmp && paket && format == FourCC("JPEG");
    if (mitxmp) ChangeXMPResolution(xmp, paket, SInt32(std::lround(dpi)));
    // Without a changed EXIF tag or usable XMP the file is not written a second time. A part that
    // did not change is passed as nil.
    if (exifgeaendert || mitxmp)
        status = Exifinjpegschreiben(datei, exifgeaendert ? exif : nullptr, true, mitxmp ? paket : nullptr);
    if (exif) ExifDisposeInfo(exif);
    Exitiptchdl(iptc);
    if (paket) DisposeHandle(paket);
    if (kommentar) DisposeHandle(kommentar);
    XMPDispose(xmp);
    return status;
}

bool Typcreatordialog(Browserrec* browser) {
    Parameterrec& p = Befehlseinstellungen();
    SInt32& position = G_dialogposptr->pos[kPosTypcreator];
    DialogRef d = ModalZeichnen(kTypcreatordialog, position);
    if (!d) return false;
    Controlstatussetzen(d, 5, p.Browserchangetype != 0);
    Controlstatussetzen(d, 6, p.Browserchangecreator != 0);
    ItemTextSetzen(d, 3, Str255(ResCode(p.Browserchangetypeval)));
    ItemTextSetzen(d, 4, Str255(ResCode(p.Browserchangecreatorval)));
    FSSpec erste{};
    OSType typ = 0, creator = 0;
    ItemTextSetzen(d, 8, Str255("????"));
    ItemTextSetzen(d, 9, Str255("????"));
    if (ResSelectedFiles(browser, erste, &typ, &creator) > 0) {
        FInfo fi{};
        // The codes on disk take precedence over those in the browser's list, which serve only
        // when the file cannot be read.
        if (FSpGetFInfo(&erste, &fi) == noErr) {
            typ = fi.fdType;
            creator = fi.fdCreator;
        }
        ItemTextSetzen(d, 8, Str255(ResCode(typ)));
        ItemTextSetzen(d, 9, Str255(ResCode(creator)));
    }
    Itemtextselektieren(d, 3);
    SInt16 item = 0;
    auto text = [d](SInt16 i) {
        Str255 s;
        Itemtextholen(d, i, s);
        return s;
    };
    for (;;) {
        // OK needs at least one ticked box and four characters in both fields, even in the field
        // whose box is off.
        const bool gueltig = (Controlstatusholen(d, 5) || Controlstatusholen(d, 6)) && text(3).view().size() == 4 &&
                             text(4).view().size() == 4;
        Controlflagsetzen(d, 1, gueltig);
        const bool sofort = pv::ui::ModalAnswersAtOnce();
        Modalwartenauftastenormal(d, item);
        if (item == 2) break;
        if (item == 1) {
            if (gueltig) break;
            if (sofort || pv::ui::ModalAnswersAtOnce()) {
                item = 2;
                break;
            }
        }
        if (item == 5 || item == 6) Checkbox(d, item);
        // Item 11 takes over the codes shown for the selected file, while item 12 takes them from
        // a file the user picks. Cancelling that choice leaves the fields as they were.
        if (item == 11) {
            ItemTextSetzen(d, 3, text(8));
            ItemTextSetzen(d, 4, text(9));
            Itemtextselektieren(d, 3);
        }
        if (item == 12) {
            FSSpec wahl{};
            const OSType alle = 0;
            if (Pv_standardgetfiledialog(&alle, -1, wahl)) {
                FInfo fi{};
                const OSErr err = FSpGetFInfo(&wahl, &fi);
                if (err == noErr) {
                    ItemTextSetzen(d, 3, Str255(ResCode(fi.fdType)));
                    ItemTextSetzen(d, 4, Str255(ResCode(fi.fdCreator)));
                } else {
                    Systemalrtausfuehren(err, Str255(wahl.name), 0);
                }
            }
        }
    }
    // Both codes are stored even when a box is off; the two switches decide later which code is
    // applied. The items have to be read before the dialog is deleted below.
    if (item == 1) {
        p.Browserchangetype = Controlstatusholen(d, 5) ? 1 : 0;
        p.Browserchangecreator = Controlstatusholen(d, 6) ? 1 : 0;
        p.Browserchangetypeval = ResCodeOf(text(3));
        p.Browserchangecreatorval = ResCodeOf(text(4));
    }
    ModalLoeschen(d, position);
    return item == 1;
}

// Reads the whole Finder record, changes only what is switched on and writes it back, so the
// Finder flags and the code not chosen keep their values. A file that cannot be read is skipped.
void Typcreatorsetzen(const FSSpec& datei) {
    const Parameterrec& p = Befehlseinstellungen();
    FInfo fi{};
    if (FSpGetFInfo(&datei, &fi) != noErr) return;
    if (p.Browserchangetype) fi.fdType = p.Browserchangetypeval;
    if (p.Browserchangecreator) fi.fdCreator = p.Browserchangecreatorval;
    FSpSetFInfo(&datei, &fi);
}

// Returns true only when the profile went in and the icon was made afterwards. False can therefore
// also mean that the profile is in the file but the icon failed.
bool Profileinbetten(const FSSpec& datei, const void* profil, SInt32 laenge) {
    if (!profil || laenge <= 0) return false;
    FInfo fi{};
    // With an empty record the type matches nothing, and the extension alone decides between JPEG
    // and TIFF.
    if (FSpGetFInfo(&datei, &fi) != noErr) fi = FInfo{};
    SInt64 erstellt = 0, geaendert = 0;
    // The dates are read before the insertion, because rewriting the file would change them.
    const bool datiert = Dogetfiledate(datei, erstellt, geaendert) == noErr;
    OSErr status = noErr;
    if (ResIstjpeg(datei, fi.fdType))
        status = Insertprofilintojpeg(datei, profil, laenge, false);
    else if (ResIsttiff(datei, fi.fdType))
        status = Insertprofilintotif(datei, profil, laenge, 0, fi.fdType, fi.fdCreator);
    else
        return false;
    // The dates are put back even after a failed insertion, but only if they could be read;
    // otherwise zeros would be written.
    if (datiert) Dosetfiledatefromsecs(datei, erstellt, geaendert, false);
    if (status != noErr) return false;
    return Bildiconerzeugen(datei, true);
}
