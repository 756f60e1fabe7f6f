// The writer dispatch: the save-code table and the frame of one write.
#include "fileio/WriterDispatch.h"

#include <sys/stat.h>

#include <cmath>
#include <iterator>
#include <string>

#include "bridges/PrvFiles.h"
#include "browser/SaveBrowserStandIns.h"
#include "fileio/FileReplacement.h"
#include "fileio/Save.h"
#include "fileio/SaveSeries.h"
#include "formats/core/CoreWriters.h"
#include "formats/core/Pixmaputil.h"
#include "formats/tiffjpeg/JpegLosslessCropStandIn.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Utilities.h"
#include "metadata/SaveMetadataStandIns.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "windows/Bildrec.h"
#include "windows/WindowTitles.h"

namespace {

constexpr Speicherformateintrag kFormate[] = {
    {0, nullptr, Schreiberform::keine, 0, 0, 0},
    {1, "Pictspeichern", Schreiberform::vorpixel, FourCC("PICT"), 694, kFormatalpha | kFormatvorpixel},
    {2, "Macpainteinpacken", Schreiberform::nurpuffer, FourCC("PNTG"), 131, 0},
    {3, "Tiffeinpacken", Schreiberform::standard, FourCC("TIFF"), 130,
     kFormatalpha | kFormatmehrseitig | kFormatmehrbild | kFormatxmp},
    {4, "Gifeinpacken", Schreiberform::standard, FourCC("GIFf"), 108, kFormatalpha | kFormatmehrbild},
    {5, "Iffeinpacken", Schreiberform::standard, FourCC("ILBM"), 107, 0},
    {6, "Pcxeinpacken", Schreiberform::standard, FourCC("PCXx"), 104, 0},
    {7, "Imgeinpacken", Schreiberform::standard, FourCC("IMGg"), 124, 0},
    {8, "Startupscreenspeichern", Schreiberform::vorpixel, FourCC("SCRN"), 693, kFormatvorpixel},
    {9, "Bmpeinpacken", Schreiberform::standard, FourCC("BMP "), 106, kFormatalpha},
    {10, "Tgaeinpacken", Schreiberform::standard, FourCC("TPIC"), 195, kFormatalpha},
    {11, "Jfifeinpacken", Schreiberform::spezial, FourCC("JPEG"), 265, kFormatxmp},
    {12, "_8bpseinpacken", Schreiberform::standard, FourCC("8BPS"), 305, kFormatalpha | kFormatxmp},
    {13, "Hpgleinpacken", Schreiberform::standard, FourCC("HPGL"), 271, 0},
    {14, "Epsfeinpacken", Schreiberform::standard, FourCC("EPSF"), 530, 0},
    {15, "Moviesichern", Schreiberform::vorpixel, FourCC("MooV"), 696,
     kFormatalpha | kFormaticon | kFormatmehrseitig | kFormatmehrbild | kFormatvorpixel},
    {16, "Suneinpacken", Schreiberform::standard, FourCC("SUNn"), 251, 0},
    {17, "Picssichern", Schreiberform::vorpixel, FourCC("PICS"), 695, kFormatvorpixel},
    {18, "Pictresourcespeichern", Schreiberform::vorpixel, FourCC("rsrc"), 694, kFormatvorpixel},
    {19, "Pbmpgmppmeinpacken", Schreiberform::standard, FourCC(".PBM"), 254, 0},
    {20, "Pbmpgmppmeinpacken", Schreiberform::standard, FourCC(".PNM"), 246, 0},
    {21, "Pbmpgmppmeinpacken", Schreiberform::standard, FourCC(".PPM"), 245, 0},
    {22, "Sgieinpacken", Schreiberform::standard, FourCC("SGI "), 328, kFormatalpha},
    {23, "Trs80einpacken", Schreiberform::ohnebild, FourCC("TR80"), 413, 0},
    {24, "Ppateinpacken", Schreiberform::ohnebild, FourCC("ppat"), 529, 0},
    {25, "Softimageeinpacken", Schreiberform::standard, FourCC("SOFT"), 438, kFormatalpha},
    {26, "Pngeinpacken", Schreiberform::standard, FourCC("PNGf"), 433, kFormatalpha | kFormatxmp},
    {27, "Palettesichern", Schreiberform::spezial, FourCC("PALl"), 243, kFormatohneextras},
    {28, "Raweinpacken", Schreiberform::standard, FourCC("RAW "), 458, kFormatalpha},
    {29, "Psioneinpacken", Schreiberform::standard, FourCC("PSIO"), 460, 0},
    {30, "Wmfeinpacken", Schreiberform::standard, FourCC("WMF "), 347, 0},
    {31, "Xwdeinpacken", Schreiberform::standard, FourCC("XWDd"), 343, 0},
    {32, "Xbmeinpacken", Schreiberform::standard, FourCC("XBM "), 284, 0},
    {33, "Xpmeinpacken", Schreiberform::standard, FourCC("XPM "), 290, 0},
    {34, "Pictresourcespeichern", Schreiberform::vorpixel, FourCC("rsrc"), 694, kFormatvorpixel},
    {35, "Asciieinpacken", Schreiberform::standard, FourCC("TEXT"), 543, 0},
    {36, "Paceinpacken", Schreiberform::nurpuffer, FourCC("STAD"), 117, 0},
    {37, "Icoeinpacken", Schreiberform::standard, FourCC("ICO "), 288, kFormatalpha | kFormaticon},
    {38, "Rtfeinpacken", Schreiberform::ohnebild, FourCC("RTF "), 554, 0},
    {39, "Vpbeinpacken", Schreiberform::standard, FourCC("VPB "), 542, 0},
    {40, "Iconwandeinpacken", Schreiberform::standard, 0, 0, kFormatnameunveraendert},
    {41, "Psion_mbm_einpacken", Schreiberform::standard, FourCC("MBM "), 602, 0},
    {42, "Xfaceeinpacken", Schreiberform::ohnebild, FourCC("TEXT"), 629, 0},
    {43, "Palmeinpacken", Schreiberform::spezial, 0, 0, 0},
    {44, "Sliceeinpacken", Schreiberform::standard, 0, 0, kFormatnameunveraendert | kFormatohneextras},
    {45, "Iss_einpacken", Schreiberform::ohnegroesse, FourCC("ISS "), 688, 0},
    {46, "Cel_einpacken", Schreiberform::standard, FourCC("CEL "), 512, 0},
    {47, "Wbmpeinpacken", Schreiberform::ohnebild, FourCC("WBMP"), 701, 0},
    {48, "Pgceinpacken", Schreiberform::nurpuffer, FourCC("PGCF"), 702, 0},
    {49, "Handyeinpacken", Schreiberform::standard, FourCC("NGGC"), 705, 0},
    {50, "Handyeinpacken", Schreiberform::standard, FourCC("NOL "), 705, 0},
    {51, "Gifeinpacken", Schreiberform::standard, FourCC("JIFf"), 713, kFormatalpha | kFormatmehrbild},
    {52, "Bldeinpacken", Schreiberform::nurpuffer, FourCC("BLD "), 567, 0},
    {53, "Tcleinpacken", Schreiberform::standard, FourCC("TCLl"), 728, 0},
    {54, "Pictresourcespeichern", Schreiberform::vorpixel, FourCC("PICT"), 694, kFormatvorpixel},
    {55, "Pictspeichern", Schreiberform::vorpixel, FourCC(".bMp"), 732, kFormatvorpixel},
    {56, "Electricimageeinpacken", Schreiberform::spezial, FourCC("EIDI"), 622, 0},
    {57, "Lwfeinpacken", Schreiberform::ohnebild, FourCC("lwfF"), 741, 0},
    {58, "Foldericoneinpacken", Schreiberform::spezial, FourCC("fool"), 753, kFormatohneextras},
    {59, "Icoeinpacken", Schreiberform::standard, FourCC("CUR "), 752, 0},
    {60, "Wbineinpacken", Schreiberform::ohnebild, FourCC("WBIN"), 768, 0},
    {61, "Swfeinpacken", Schreiberform::standard, FourCC("SWFL"), 783, 0},
    {62, "Csourceeinpacken", Schreiberform::standard, FourCC("TEXT"), 797, 0},
    {63, "Logoeinpacken", Schreiberform::ohnebild, FourCC("logo"), 799, 0},
    {64, "Cicnspeichern", Schreiberform::spezial, FourCC("cicn"), 802, kFormaticon},
    {65, "Yuveinpacken", Schreiberform::standard, FourCC(".YUV"), 804, 0},
    {66, "Pcdeinpacken", Schreiberform::standard, FourCC("PCDI"), 469, 0},
    {67, "Pgpfeinpacken", Schreiberform::spezial, FourCC("IMVS"), 800, 0},
    {68, "Imeinpacken", Schreiberform::ohnebild, FourCC(".IM "), 821, 0},
    {69, "Jpeg2000einpacken", Schreiberform::standard, FourCC("jp2 "), 807, kFormatalpha | kFormatxmp},
    {70, "Ciscoeinpacken", Schreiberform::ohnebild, FourCC("TEXT"), 837, 0},
    {71, "Otaeinpacken", Schreiberform::spezial, FourCC(".OTA"), 846, 0},
    {72, "Svgeinpacken", Schreiberform::spezial, FourCC("svg "), 857, 0},
    {73, "Pdfeinpacken", Schreiberform::standard, FourCC("PDF "), 838, kFormatmehrseitig | kFormatmehrbild},
    {74, "Ecweinpacken", Schreiberform::standard, FourCC(".ECW"), 865, 0},
    {75, "Rsbsichern", Schreiberform::ohnebild, FourCC(".RSB"), 989, 0},
    {76, "Fitseinpacken", Schreiberform::standard, FourCC("FITS"), 321, 0},
    {77, "Ddseinpacken", Schreiberform::standard, FourCC(".dds"), 893, kFormatalpha},
    {78, "Faviconeinpacken", Schreiberform::standard, FourCC("ICO "), 0,
     kFormatalpha | kFormaticon | kFormatnameunveraendert},
    {79, "Ndagbaeinpacken", Schreiberform::standard, FourCC(".h  "), 0, kFormatnameunveraendert},
    {80, "Foldericoneinpacken", Schreiberform::spezial, FourCC("icns"), 753,
     kFormatalpha | kFormaticon | kFormatohneextras},
    {81, "Ibl_qtl_einpacken", Schreiberform::standard, FourCC(".IBL"), 1216, kFormatalpha},
    {82, "Ibl_qtl_einpacken", Schreiberform::standard, FourCC(".QTL"), 1216, kFormatalpha},
    {83, "Webclipeinpacken", Schreiberform::standard, FourCC("ipho"), 1217, 0},
    {84, "T2beinpacken", Schreiberform::standard, FourCC(".T2B"), 1237, 0},
};
static_assert(std::size(kFormate) == kSpeicherformatmax + 1);

constexpr bool Tabellegeordnet() {
    for (SInt16 i = 0; i <= kSpeicherformatmax; ++i)
        if (kFormate[i].code != i) return false;
    return true;
}
static_assert(Tabellegeordnet(), "the save-code table is indexed by its codes");

constexpr SInt16 kStoptitel = 2;           // "Cancel" on the progress dialog
constexpr SInt16 kTitelbildspeichern = 19;  // progress title of a write
constexpr SInt16 kSchreibcursor = 4;       // the watch
constexpr SInt16 kPalettencode = 27;
constexpr SInt16 kSlicecode = 44;
constexpr SInt16 kPngcode = 26;
constexpr SInt16 kTiffcode = 3;
constexpr SInt16 kGifcode = 4;
constexpr SInt16 kJifcode = 51;  // GIF data under the JIF type
constexpr SInt16 kBmpcode = 9;
constexpr SInt16 kJpegcode = 11;
constexpr SInt16 kJpeg2000code = 69;
constexpr SInt32 kGeschwisterversuche = 1000;

const Parameterrec* Einstellungen() { return &pv::prefs::Settings(); }

// ---- The writers this program has, called with the extras of their row.

struct Schreibaufruf {
    Speicherauftrag& auftrag;
    GWorldPtr quelle;
    SInt32 breite;
    SInt32 hoehe;
    FSSpec ziel;
    Prozentdialogrec* prozent;
};
using Schreiber = bool (*)(const Schreibaufruf&);

// A JPEG whose pixels are still those of its file gives its selection by a
// lossless cut from that file; everything else is encoded. Afterwards, written
// or not, the pixels no longer count as those of a JPEG file.
bool Jpegschreiben(const Schreibaufruf& a) {
    Speicherauftrag& auftrag = a.auftrag;
    Bildrec* bild = auftrag.bild;
    bool ok = false;
    if (bild->Jpegunveraendert && auftrag.nurauswahl && !auftrag.kacheln)
        ok = Jpeglosslesscrop(bild, bild->Dateispec, a.ziel, auftrag.modus, a.prozent, 0, 0, 0, 0);
    else
        ok = Jfifeinpacken(bild, a.quelle, a.breite, a.hoehe, a.ziel, true, true, auftrag.modus, a.prozent,
                           auftrag.langername, *G_saveprefsptr);
    bild->Jpegunveraendert = false;
    return ok;
}

bool Gifschreiben(const Schreibaufruf& a) {
    return Gifeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.nurauswahl,
                        a.auftrag.unbeaufsichtigt, a.auftrag.code == kGifcode, a.auftrag.modus, a.prozent);
}

struct Schreiberzeile {
    SInt16 code;
    Schreiber schreiben;
};

// The save codes that have a writer, each called with the extras of its row.
constexpr Schreiberzeile kSchreiber[] = {
    {kTiffcode,
     [](const Schreibaufruf& a) {
         Bildrec* bild = a.auftrag.bild;
         return Tiffeinpacken(bild, a.quelle, a.breite, a.hoehe, a.ziel, bild->Aufloesungx, bild->Aufloesungy,
                              a.auftrag.modus, a.prozent);
     }},
    {kJpegcode, Jpegschreiben},
    {kGifcode, Gifschreiben},
    {kJifcode, Gifschreiben},
    {kBmpcode,
     [](const Schreibaufruf& a) {
         return Bmpeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, true, a.auftrag.modus, a.prozent);
     }},
    {kPngcode,
     [](const Schreibaufruf& a) {
         return Pngeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
};

Schreiber Schreiberholen(SInt16 code) {
    for (const Schreiberzeile& z : kSchreiber)
        if (z.code == code) return z.schreiben;
    return nullptr;
}

// The image's XMP object completed before a PNG write: EXIF and IPTC go into
// it, and its packet stays in the record, where the writer takes it.
void Pngxmpvorbereiten(Bildrec* bild, SInt32 breite, SInt32 hoehe) {
    if (bild->Exifdaten) XMPFromEXIF(bild->Xmpdaten, bild->Exifdaten, 0);
    Initiptchdl(bild->Iptcdaten);
    if (!bild->Xmpdaten) bild->Xmpdaten = XMPInitEmpty();
    IPTCToXMP(bild->Xmpdaten, bild->Iptcdaten, bild->Xmphdl, Str255("PNG"), breite, hoehe, 0);
}

// The same before a TIFF, JPEG or JPEG 2000 write: an XMP object is made
// only when there is something for it (EXIF data, for JPEG only when the save
// settings write XMP, or an IPTC record with "save add iptc" on); EXIF data
// is merged into it and the IPTC record written into it.
void Xmpvorbereiten(Bildrec* bild, SInt16 code, SInt32 breite, SInt32 hoehe) {
    const Parameterrec& p = pv::prefs::Settings();
    const bool exifzaehlt =
        bild->Exifdaten && (code != kJpegcode || Speicherwort(*G_saveprefsptr, kSpJpegxmp) != 0);
    if (!bild->Xmpdaten && (exifzaehlt || (bild->Iptcdaten && p.Saveaddiptc != 0))) bild->Xmpdaten = XMPInitEmpty();
    if (bild->Exifdaten) XMPFromEXIF(bild->Xmpdaten, bild->Exifdaten, 0);
    const char* name = code == kJpegcode ? "JPEG" : (code == kTiffcode ? "TIFF" : "JPEG2000");
    IPTCToXMP(bild->Xmpdaten, bild->Iptcdaten, bild->Xmphdl, Str255(name), breite, hoehe, 0);
}

bool Objektexistiert(const FSSpec& datei) {
    FSSpec geprueft;
    return FSMakeFSSpec(datei.vRefNum, datei.parID, datei.name, &geprueft) == noErr;
}

// Deletes a file that the write left; a file that is not there is fine.
void Wegraeumen(const FSSpec& datei) {
    if (Objektexistiert(datei)) PrvDeleteFile(datei);
}

SInt32 Angezeigt(SInt32 pixel, double zoom) {
    return static_cast<SInt32>(std::lround(pixel * (zoom > 0.0 ? zoom : 1.0)));
}

// What a successful write tells the image: its format name and the size of
// the written file (both forks), and a redraw of its info window.
void Formatnamesetzen(Bildrec* bild, SInt16 code, const FSSpec& geschrieben) {
    const Speicherformateintrag& e = Speicherformateintragholen(code);
    if (e.klassen & kFormatnameunveraendert) return;
    if (e.name > 0) Stringholen(e.name, bild->Formatname);
    SInt32 daten = 0, resourcen = 0;
    Getfilesizes(geschrieben, daten, resourcen);
    bild->Bilddateigroesse = daten + resourcen;
    if (bild->Bildinfofenster) Prvinvalfenster(bild->Bildinfofenster);
}

// After a whole write (not a tile, not a copy, not the selection): the
// image's file is the target, in the code's format, unchanged.
void Umzeigen(Speicherauftrag& a) {
    if (a.nurauswahl || a.kopie) return;
    Bildrec* bild = a.bild;
    bild->Dateispec = a.ziel;
    const OSType typ = Speicherformateintragholen(a.code).typ;
    if (typ != 0) bild->Formatcode = typ;
    bild->Dateivorhanden = true;
    Bildgeaendert(bild, false, false, false, false);
}

// The steps after the writer and the replacement: the resource-fork extras,
// "save creator kind" 4 and the dates. False when the extras failed.
bool Nachbereiten(Speicherauftrag& a, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                  Prozentdialogrec* prozent) {
    Bildrec* bild = a.bild;
    if (!Speicherformathatklasse(a.code, kFormatohneextras)) {
        const OSErr status =
            Resourceinfosichern(bild, ziel, quelle, Angezeigt(breite, bild->Zoomfaktorx),
                                Angezeigt(hoehe, bild->Zoomfaktory), true, FourCC("    "), a.modus, prozent, nullptr,
                                *a.einstellungen);
        if (status != noErr) {
            Systemalrtausfuehren(status, Str255(ziel.name), a.modus);
            return false;
        }
    }
    const Parameterrec* p = Einstellungen();
    if (p && p->Savecreatorkind == 4) {
        FInfo info{};
        if (FSpGetFInfo(&ziel, &info) == noErr) {
            info.fdType = 0;
            info.fdCreator = 0;
            FSpSetFInfo(&ziel, &info);
        }
    }
    if (a.datumgeholt)
        Setfilecreationmodificationdate(ziel, a.erstellungsdatum, a.aenderungsdatum);
    else if (bild->Erstellungsdatumgueltig)
        Setfilecreationdate(ziel, bild->Erstellungsdatum);
    return true;
}

}  // namespace

const Speicherformateintrag& Speicherformateintragholen(SInt16 code) {
    if (code < 0 || code > kSpeicherformatmax) code = 0;
    return kFormate[code];
}

bool Speicherformathatklasse(SInt16 code, UInt16 klasse) {
    return (Speicherformateintragholen(code).klassen & klasse) != 0;
}

bool Schreibervorhanden(SInt16 code) {
    return code >= 1 && code <= kSpeicherformatmax && Schreiberholen(code) != nullptr;
}

Str255 Speicherformatname(SInt16 code) {
    Str255 name;
    const Speicherformateintrag& e = Speicherformateintragholen(code);
    if (code == e.code && e.name > 0) Stringholen(e.name, name);
    if (name.empty()) name.assign("format " + std::to_string(code));
    return name;
}

bool Speicherformatpruefen(Bildrec* bild, SInt16 code, const FSSpec& ziel, SInt32 modus) {
    if (!bild) return false;
    const Str255 zielname(ziel.name);
    if (code == kPalettencode && bild->Bildtiefe > 8) {
        const bool still = modus == 1 || modus == 4;
        Alrtausfuehrenmitrueckgabe(still ? kAlertpalettezutiefbatch : kAlertpalettezutief, modus, zielname, Str255());
        return false;
    }
    if (code == kSlicecode && (bild->Sliceanzahl <= 0 || !bild->Slices)) {
        ALRTOK(kMeldungkeineslices, Str255(), Str255(), modus);
        return false;
    }
    if (!Schreibervorhanden(code)) {
        ALRTOK(kMeldungformatnichtschreibbar, zielname, Speicherformatname(code), modus);
        return false;
    }
    return true;
}

namespace pv::save::detail {

bool Dateiexistiert(const FSSpec& datei) {
    FSSpec kopie = datei;
    SInt16 ref = 0;
    if (FSpOpenDF(&kopie, fsRdPerm, &ref) != noErr) return false;
    FSClose(ref);
    return true;
}

// The file system (device) that holds an item's folder; -1 when unknown.
long long Dateisystem(const std::string& ordner) {
    struct stat st {};
    return stat(ordner.c_str(), &st) == 0 ? static_cast<long long>(st.st_dev) : -1;
}

// Secure save: with "save secure" on and the temporary folder on another file
// system than the file to write, the writer writes into the temporary folder
// (under the same name, an older file there deleted first) and the finished
// file is then copied to its place. True when that applies; `lokal` names
// the file in the temporary folder.
bool Sicherspeichernvorbereiten(const FSSpec& schreibziel, FSSpec& lokal) {
    const Parameterrec* p = Einstellungen();
    if (!p || p->Savesecure == 0) return false;
    SInt16 volume = 0;
    SInt32 ordner = 0;
    if (FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &volume, &ordner) != noErr) return false;
    FSSpec temporaerordner{};
    std::string temporaerpfad, zielpfad;
    if (FSMakeFSSpec(volume, ordner, Str255(), &temporaerordner) != noErr ||
        pv::files::SpecToPath(temporaerordner, temporaerpfad) != noErr ||
        pv::files::SpecToPath(schreibziel, zielpfad) != noErr)
        return false;
    const std::size_t schnitt = zielpfad.find_last_of('/');
    const std::string zielordner = schnitt == std::string::npos ? "." : (schnitt == 0 ? "/" : zielpfad.substr(0, schnitt));
    const long long hier = Dateisystem(temporaerpfad), dort = Dateisystem(zielordner);
    if (hier < 0 || dort < 0 || hier == dort) return false;
    const OSErr err = FSMakeFSSpec(volume, ordner, schreibziel.name, &lokal);
    if (err == noErr) PrvDeleteFile(lokal);
    return err == noErr || err == fnfErr;
}

// Copies the file written in the temporary folder (both forks, type and
// creator) to its real place, which does not exist yet, and deletes it.
OSErr Sicherkopieren(const FSSpec& lokal, const FSSpec& schreibziel) {
    std::string von, nach;
    OSErr err = pv::files::SpecToPath(lokal, von);
    if (err == noErr) err = pv::files::SpecToPath(schreibziel, nach);
    if (err == noErr) err = pv::files::CopyItem(von, nach);
    PrvDeleteFile(lokal);
    return err;
}

OSErr Geschwisterholen(const FSSpec& ziel, FSSpec& geschwister) {
    UInt32 nummer = TickCount();
    for (SInt32 versuch = 0; versuch < kGeschwisterversuche; ++versuch, ++nummer) {
        const Str63 name(std::to_string(nummer) + ".tmp");
        FSSpec frei;
        const OSErr err = FSMakeFSSpec(ziel.vRefNum, ziel.parID, name, &frei);
        if (err == fnfErr) {
            geschwister = frei;
            return noErr;
        }
        if (err != noErr) return err;
    }
    return dupFNErr;
}

}  // namespace pv::save::detail

bool Einzelschreiben(Speicherauftrag& a, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                     bool kachel) {
    using namespace pv::save::detail;
    Bildrec* bild = a.bild;
    Schreiber schreiber = Schreiberholen(a.code);
    if (!bild || !schreiber || !a.einstellungen) return false;

    Str255 titel;
    Stringholen(kTitelbildspeichern, titel);
    Prozentdialogrec* prozent = Infodialogzeichnen(kStoptitel, titel, Str255(ziel.name), a.modus);
    Mausformsetzen(kSchreibcursor);

    // Over an existing file the writer writes a sibling, which replaces the
    // file only once it is complete. A tile is written under its own name.
    const bool vorhanden = Objektexistiert(ziel);
    FSSpec schreibziel = ziel;
    bool geschwister = false;
    bool ok = true;
    if (!kachel && vorhanden && Dateiexistiert(ziel)) {
        const OSErr err = Geschwisterholen(ziel, schreibziel);
        if (err == noErr) {
            geschwister = true;
        } else {
            Systemalrtausfuehren(err, Str255(ziel.name), a.modus);
            schreibziel = ziel;
            ok = false;
        }
    }

    // The secure-save copy in the temporary folder, when it applies.
    FSSpec lokal{};
    const bool sicher = ok && Sicherspeichernvorbereiten(schreibziel, lokal);
    if (ok) {
        if (a.code == kPngcode) Pngxmpvorbereiten(bild, breite, hoehe);
        if (a.code == kTiffcode || a.code == kJpegcode || a.code == kJpeg2000code)
            Xmpvorbereiten(bild, a.code, breite, hoehe);
        ok = schreiber(Schreibaufruf{a, quelle, breite, hoehe, sicher ? lokal : schreibziel, prozent});
    }
    if (sicher) {
        if (ok) {
            const OSErr err = Sicherkopieren(lokal, schreibziel);
            if (err != noErr) {
                Systemalrtausfuehren(err, Str255(ziel.name), a.modus);
                ok = false;
            }
        } else {
            Wegraeumen(lokal);
        }
    }
    if (ok) Formatnamesetzen(bild, a.code, schreibziel);
    if (ok && a.code == kTiffcode) Tiffbemerkungsetzen(bild);
    if (ok) ok = Zieldateiersetzen(bild, ziel, schreibziel, !geschwister, a.modus, *a.einstellungen) == noErr;
    if (ok) ok = Nachbereiten(a, quelle, breite, hoehe, ziel, prozent);

    if (!ok) {
        // What the write left goes: the sibling, or the target when it is a
        // file this save created. A file that was there before the save is
        // never deleted; after a completed replacement it holds the new data.
        if (geschwister)
            Wegraeumen(schreibziel);
        else if (!vorhanden)
            Wegraeumen(ziel);
    }
    if (ok) {
        ++a.geschrieben;
        a.letztesziel = ziel;
        const Parameterrec* p = Einstellungen();
        if (p && p->Savecreatelowsrc != 0) Lowsrcspeichern(bild, quelle, breite, hoehe, ziel, a.modus, prozent);
    }
    Infodialogloeschen(prozent);
    return ok;
}

bool Speicherdispatch(Speicherauftrag& a) {
    Bildrec* bild = a.bild;
    if (!bild || !Speicherformatpruefen(bild, a.code, a.ziel, a.modus)) return false;
    // The writers see the settings as they are now, after the questions.
    const pv::prefs::SettingsSnapshot schreibeinstellungen;

    GWorldPtr puffer = nullptr;
    GWorldPtr alpha = nullptr;
    SInt32 breite = 0, hoehe = 0, bytes = 0;
    bool ausauswahl = false, kopie = false;
    Aktdatensetzen(bild, puffer, alpha, breite, hoehe, bytes, a.nurauswahl, ausauswahl, kopie);
    if (!puffer) {
        Aktdatenfreigeben(bild, puffer, alpha, ausauswahl, kopie, false);
        return false;
    }
    bool ok = false;
    a.kacheln = a.splitten && !Speicherformathatklasse(a.code, kFormatvorpixel);
    if (a.kacheln)
        ok = Kachelnschreiben(a, puffer, breite, hoehe);
    else
        ok = Einzelschreiben(a, puffer, breite, hoehe, a.ziel, false);
    Aktdatenfreigeben(bild, puffer, alpha, ausauswahl, kopie, false);
    if (ok && !a.kacheln) Umzeigen(a);
    return ok;
}
