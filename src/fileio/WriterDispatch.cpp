// The writer dispatch: the save-code table and the frame of one write.
#include "fileio/WriterDispatch.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "fileio/FileReplacement.h"
#include "fileio/Save.h"
#include "fileio/SaveSeries.h"
#include "formats/core/CoreWriters.h"
#include "formats/core/MovieOutput.h"
#include "formats/core/Pixmaputil.h"
#include "formats/core/PngExtras.h"
#include "formats/core/ResourceWriters.h"
#include "formats/psd/PsdWriter.h"
#include "formats/vector/ConvertedFormats.h"
#include "formats/vector/EpsWriter.h"
#include "formats/vector/HpglWriter.h"
#include "formats/vector/WmfWriter.h"
#include "formats/raster1/UnixFormats.h"
#include "formats/raster1/Atari.h"
#include "formats/raster1/IffFormats.h"
#include "formats/core/Psion.h"
#include "formats/core/Tga.h"
#include "formats/tiffjpeg/DetectorReaders.h"
#include "formats/tiffjpeg/Jpeg2000.h"
#include "formats/tiffjpeg/JpegLossless.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "formats/tiffjpeg/MultiPageTiff.h"
#include "formats/tiffjpeg/PdfPages.h"
#include "formats/rare/SmallFormatWriters.h"
#include "formats/raster1/UnixWriters.h"
#include "formats/raster1/PcMacFormats.h"
#include "formats/raster2/IconWriters.h"
#include "formats/raster2/PalmWriters.h"
#include "formats/raster2/LegacyWriters.h"
#include "formats/raster2/Electricimage.h"
#include "formats/raster2/DocumentWriters.h"
#include "formats/raster2/ImportArea.h"
#include "formats/raster2/VideoStills.h"
#include "formats/raster1/ScientificFormats.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Utilities.h"
#include "foundation/UpperCalls.h"
#include "codecs/Iptc.h"
#include "metadata/IptcDialog.h"
#include "metadata/IptcFields.h"
#include "metadata/XmpBridge.h"
#include "platform/memory/MacMemory.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/PaletteFiles.h"
#include "processing/PictHandles.h"
#include "records/Bildrec.h"
#include "windows/PictFile.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kSchreiberStoptitel = 2;           // "Cancel" on the progress dialog
constexpr SInt16 kTitelbildspeichern = 19;  // progress title of a write
constexpr SInt16 kSchreibcursor = 4;       // the watch

const Parameterrec* Einstellungen() { return &pv::prefs::Settings(); }

// ---- The writers this program has, called with the extras of their row.

struct Schreibaufruf {
    Speicherauftrag& auftrag;
    GWorldPtr quelle;
    SInt32 breite;
    SInt32 hoehe;
    FSSpec ziel;
    Prozentdialogrec* prozent;
    // The file the user saves to (a tile's own file), for writers that name
    // something after it: `ziel` is a temporary sibling over an existing file.
    Str255 name;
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

// Phone logos: a group graphic (NGG) or an operator logo (NOL).
template <SInt16 code>
bool Handyschreiben(const Schreibaufruf& a) {
    return Handyeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, code, a.auftrag.modus, a.prozent);
}

bool Gifschreiben(const Schreibaufruf& a) {
    return Gifeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.nurauswahl,
                        a.auftrag.unbeaufsichtigt, a.auftrag.code == kGifcode, a.auftrag.modus, a.prozent);
}

// A document of several pages saved as TIFF keeps them all (never with
// tiles or only the selection): a document of another format first becomes
// a multi-page TIFF page by page; a TIFF chosen in the save dialog starts as
// a copy of the document's own file; a TIFF saved in place without the
// dialog is rewritten as it is. Then the edited page goes in. Outside the
// interactive mode a TIFF document is written as one page.
//
// The page routines take the other pages from the document's own file and
// assemble their result beside the file they are given, which it replaces
// only when complete. They are given the dispatch's write target like any
// writer: over an existing file that is the temporary sibling, which takes
// the target's place after the whole write succeeded, so a failure leaves
// the old file exactly as it was.
bool Tiffschreiben(const Schreibaufruf& a) {
    const Speicherauftrag& auftrag = a.auftrag;
    Bildrec* bild = auftrag.bild;
    const bool eigenestiff = bild->Formatcode == FourCC("TIFF");
    // A document of a format this program cannot write has no file of its
    // own to save to, but its pages are still read from the file it came from.
    // A file that has gone since it was opened leaves only the page shown.
    const bool seitenda =
        (bild->Dateivorhanden || !eigenestiff) && pv::save::detail::Dateiexistiert(bild->Dateispec);
    const bool mehrseitig = bild->Seitenanzahl >= 2 && seitenda && !auftrag.kacheln && !auftrag.nurauswahl;
    if (!mehrseitig || (eigenestiff && auftrag.modus != 0))
        return Tiffeinpacken(bild, a.quelle, a.breite, a.hoehe, a.ziel, bild->Aufloesungx, bild->Aufloesungy,
                             auftrag.modus, a.prozent);
    if (!eigenestiff) {
        if (!Converttotiff(bild->Dateispec, a.ziel, bild->Seitenanzahl, auftrag.modus)) return false;
    } else if (auftrag.dialoggezeigt) {
        // The write target does not exist yet: a new file or the fresh sibling.
        std::string von, nach;
        OSErr err = pv::files::SpecToPath(bild->Dateispec, von);
        if (err == noErr) err = pv::files::SpecToPath(a.ziel, nach);
        if (err == noErr && von != nach) err = pv::files::CopyItem(von, nach);
        if (err != noErr) {
            Systemalrtausfuehren(err, Str255(auftrag.ziel.name), auftrag.modus);
            return false;
        }
    }
    return Tiffmultipageaendern(bild, a.quelle, a.breite, a.hoehe, a.ziel, auftrag.modus, a.prozent);
}

// The portable maps: `art` 0 PBM, 1 PGM, 2 PPM.
template <SInt32 art>
bool Pnmschreiben(const Schreibaufruf& a) {
    return Pbmpgmppmeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, art, a.prozent);
}

// The mask an icon is written with: the image's alpha channel when it
// covers the pixels written.
GWorldPtr Iconmaske(const Schreibaufruf& a) {
    GWorldPtr alpha = a.auftrag.bild->Alphagworld;
    if (!alpha) return nullptr;
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(alpha, &b, &h);
    return b >= a.breite && h >= a.hoehe ? alpha : nullptr;
}

bool Iconschreiben(const Schreibaufruf& a, SInt16 art) {
    return Icoeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, Iconmaske(a), art, a.auftrag.modus,
                        a.prozent);
}

struct Schreiberzeile {
    SInt16 code;
    Schreiber schreiben;
};

// The save codes that have a writer, each called with the extras of its row.
constexpr Schreiberzeile kSchreiber[] = {
    {kTiffcode, Tiffschreiben},
    {kJpegcode, Jpegschreiben},
    // The resource-fork extras follow for every format below (Nachbereiten).
    {kPictcode,
     [](const Schreibaufruf& a) {
         return Pictspeichern(a.auftrag.bild, a.ziel, a.auftrag.nurauswahl, false, a.auftrag.modus, a.prozent);
     }},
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
    {kIcnscode,
     [](const Schreibaufruf& a) {
         return pv::services::Foldericoneinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus,
                                                  true);
     }},
    {kIconwandcode,
     [](const Schreibaufruf& a) {
         return pv::services::Iconwandeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus,
                                                a.prozent);
     }},
    {kOrdnersymbolcode,
     [](const Schreibaufruf& a) {
         return pv::services::Foldericoneinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus,
                                                  false);
     }},
    {kPhotoshopcode,
     [](const Schreibaufruf& a) {
         const Speichereinstellungen& e = a.auftrag.einstellungen ? *a.auftrag.einstellungen : *G_saveprefsptr;
         return _8bpseinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent, e);
     }},
    {kWebclipcode,
     [](const Schreibaufruf& a) {
         return Webclipeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kTgacode,
     [](const Schreibaufruf& a) {
         return Tgaeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kSoftimagecode,
     [](const Schreibaufruf& a) {
         return Softimageeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kCelcode,
     [](const Schreibaufruf& a) {
         return Cel_einpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    // The Unix and workstation formats, the icons and the C source images.
    {kSgicode,
     [](const Schreibaufruf& a) {
         return Sgieinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kXwdcode,
     [](const Schreibaufruf& a) {
         return Xwdeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kXbmcode,
     [](const Schreibaufruf& a) {
         return Xbmeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kXpmcode,
     [](const Schreibaufruf& a) {
         return Xpmeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kCsourcecode,
     [](const Schreibaufruf& a) {
         return Csourceeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kIcocode, [](const Schreibaufruf& a) { return Iconschreiben(a, 0); }},
    {kCurcode, [](const Schreibaufruf& a) { return Iconschreiben(a, 1); }},
    {kFaviconcode,
     [](const Schreibaufruf& a) {
         return Faviconeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, Iconmaske(a),
                                 a.auftrag.modus, a.prozent);
     }},
    {kDdscode,
     [](const Schreibaufruf& a) {
         return Ddseinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kSlicecode,
     [](const Schreibaufruf& a) {
         return Sliceeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kFilmcode,
     [](const Schreibaufruf& a) {
         return Moviesichern(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kEpsfcode,
     [](const Schreibaufruf& a) {
         return Epsfeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent,
                              a.name);
     }},
    {kHpglcode,
     [](const Schreibaufruf& a) {
         return Hpgleinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kWmfcode,
     [](const Schreibaufruf& a) {
         return Wmfeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kSwfcode,
     [](const Schreibaufruf& a) {
         return Swfeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kPcdcode,
     [](const Schreibaufruf& a) {
         return Pcdeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kPicscode,
     [](const Schreibaufruf& a) { return Picssichern(a.auftrag.bild, a.ziel, 0, 128, a.auftrag.modus, a.prozent); }},
    {kPdfcode,
     [](const Schreibaufruf& a) {
         Prozentdialogrec* prozent = a.prozent;
         return Pdfeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus,
                             !a.auftrag.nurauswahl, prozent);
     }},
    // The scientific sample formats.
    {kFitscode,
     [](const Schreibaufruf& a) {
         return Fitseinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kRawcode,
     [](const Schreibaufruf& a) {
         return Raweinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kWbincode,
     [](const Schreibaufruf& a) {
         return Wbineinpacken(a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kRsbcode,
     [](const Schreibaufruf& a) {
         return Rsbsichern(a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kTclcode,
     [](const Schreibaufruf& a) {
         return Tcleinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kPsioncode,
     [](const Schreibaufruf& a) {
         return Psioneinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kMbmcode,
     [](const Schreibaufruf& a) {
         return Psion_mbm_einpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus,
                                    a.prozent);
     }},
    // The portable maps, Sun raster, MacPaint and PCX.
    {kPbmcode, Pnmschreiben<0>},
    {kPnmcode, Pnmschreiben<1>},
    {kPpmcode, Pnmschreiben<2>},
    {kSuncode,
     [](const Schreibaufruf& a) {
         return bool(Suneinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent));
     }},
    {kMacpaintcode,
     [](const Schreibaufruf& a) { return bool(Macpainteinpacken(a.quelle, a.ziel, a.auftrag.modus, a.prozent)); }},
    {kPcxcode,
     [](const Schreibaufruf& a) {
         return bool(Pcxeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent));
     }},
    // No LWF writer: the format is offered with the others, and a save in it
    // says that this version cannot write it (Speicherformatpruefen), where
    // the stub would fail without a word.
    // The Atari STAD, BLD and ISS pictures.
    {kPaccode, [](const Schreibaufruf& a) { return bool(Paceinpacken(a.quelle, a.ziel, a.auftrag.modus, a.prozent)); }},
    {kBldcode, [](const Schreibaufruf& a) { return bool(Bldeinpacken(a.quelle, a.ziel, a.auftrag.modus, a.prozent)); }},
    {kIsscode,
     [](const Schreibaufruf& a) {
         return bool(Iss_einpacken(a.auftrag.bild, a.quelle, a.ziel, a.auftrag.modus, a.prozent));
     }},
    // IFF ILBM, GEM IMG and the console C source.
    {kIffcode,
     [](const Schreibaufruf& a) {
         return bool(Iffeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent));
     }},
    {kImgcode,
     [](const Schreibaufruf& a) {
         return bool(Imgeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent));
     }},
    {kBytearraycode,
     [](const Schreibaufruf& a) {
         return bool(Ndagbaeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent,
                                     a.name));
     }},
    {kCicncode,
     [](const Schreibaufruf& a) {
         return pv::resimages::Cicnschreiben(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.name,
                                             a.auftrag.modus);
     }},
    // The colour table of an indexed image (deeper ones are refused before).
    {kPalettencode,
     [](const Schreibaufruf& a) {
         const Bildrec* bild = a.auftrag.bild;
         const SInt32 farben = SInt32(1) << std::clamp<SInt32>(bild->Bildtiefe, 1, 8);
         return Palettesichern(a.ziel, bild->Bildpalette, farben, a.auftrag.modus);
     }},
    {kVpbcode,
     [](const Schreibaufruf& a) {
         return Vpbeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kElectricimagecode,
     [](const Schreibaufruf& a) {
         return Electricimageeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.auftrag.nurauswahl, a.ziel,
                                       a.auftrag.modus, a.prozent);
     }},
    {kYuvcode,
     [](const Schreibaufruf& a) {
         return Yuveinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kJpeg2000code,
     [](const Schreibaufruf& a) {
         return Jpeg2000einpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, true, true, a.auftrag.modus,
                                  a.prozent);
     }},
    // The Palm databases: the kind "save palm method" chooses, and PGPF.
    {kPalmcode,
     [](const Schreibaufruf& a) {
         Bildrec* bild = a.auftrag.bild;
         OSType code = 0;
         SInt16 name = 0;
         const bool ok = Palmeinpacken(bild, a.quelle, a.breite, a.hoehe, a.ziel, a.name, a.auftrag.modus,
                                       a.prozent, code, name);
         if (ok && !a.auftrag.nurauswahl && !a.auftrag.kopie) {
             bild->Formatcode = code;
             Stringholen(name, bild->Formatname);
         }
         return bool(ok);
     }},
    {kPgpfcode,
     [](const Schreibaufruf& a) {
         return bool(Pgpfeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.name, a.auftrag.modus,
                                   a.prozent));
     }},
    // Pictures in resource files build their picture from the image record.
    {kStartscreencode,
     [](const Schreibaufruf& a) {
         return pv::resimages::Ohnesperre(a.auftrag.bild, a.quelle, [](Bildrec* bild, void* d) {
             const Schreibaufruf& x = *static_cast<const Schreibaufruf*>(d);
             return pv::resimages::Startupscreenschreiben(bild, x.ziel, x.name, x.auftrag.nurauswahl, x.auftrag.modus,
                                                          x.prozent);
         }, const_cast<Schreibaufruf*>(&a));
     }},
    {kPictresourcecode,
     [](const Schreibaufruf& a) {
         return pv::resimages::Ohnesperre(a.auftrag.bild, a.quelle, [](Bildrec* bild, void* d) {
             const Schreibaufruf& x = *static_cast<const Schreibaufruf*>(d);
             Str255 name;
             Stringholen(333, name);
             return pv::resimages::Pictresourcesichern(bild, x.auftrag.ziel, x.ziel, x.auftrag.nurauswahl, name,
                                                       x.auftrag.modus, x.prozent);
         }, const_cast<Schreibaufruf*>(&a));
     }},
    {kClippingcode,
     [](const Schreibaufruf& a) {
         return pv::resimages::Ohnesperre(a.auftrag.bild, a.quelle, [](Bildrec* bild, void* d) {
             const Schreibaufruf& x = *static_cast<const Schreibaufruf*>(d);
             Str255 name;
             Stringholen(532, name);
             return Pictresourcespeichern(bild, x.ziel, x.auftrag.nurauswahl, false, false, 0, name, x.auftrag.modus,
                                          x.prozent);
         }, const_cast<Schreibaufruf*>(&a));
     }},
    {kPictdateiresourcecode,
     [](const Schreibaufruf& a) {
         return pv::resimages::Ohnesperre(a.auftrag.bild, a.quelle, [](Bildrec* bild, void* d) {
             const Schreibaufruf& x = *static_cast<const Schreibaufruf*>(d);
             return pv::resimages::Pictresourcezurueckschreiben(bild, x.auftrag.ziel, x.ziel, x.auftrag.nurauswahl,
                                                                x.auftrag.modus, x.prozent);
         }, const_cast<Schreibaufruf*>(&a));
     }},
    // The document wrappers, the wavelet format and the small 32-bit pictures.
    {kRtfcode,
     [](const Schreibaufruf& a) {
         return Rtfeinpacken(a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kSvgcode,
     [](const Schreibaufruf& a) {
         return Svgeinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.name, a.auftrag.modus, a.prozent);
     }},
    {kEcwcode,
     [](const Schreibaufruf& a) {
         return Ecweinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kImcode,
     [](const Schreibaufruf& a) {
         return Imeinpacken(a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kIblcode,
     [](const Schreibaufruf& a) {
         return Ibl_qtl_einpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent, 1);
     }},
    {kQtlcode,
     [](const Schreibaufruf& a) {
         return Ibl_qtl_einpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent, 0);
     }},
    // Phone, WAP, Portfolio and e-book formats.
    {kNggcode, Handyschreiben<kNggcode>},
    {kNolcode, Handyschreiben<kNolcode>},
    {kOtacode,
     [](const Schreibaufruf& a) {
         return Otaeinpacken(a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kLogocode,
     [](const Schreibaufruf& a) {
         return Logoeinpacken(a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    {kWbmpcode,
     [](const Schreibaufruf& a) { return Wbmpeinpacken(a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus); }},
    {kPgccode, [](const Schreibaufruf& a) { return Pgceinpacken(a.quelle, a.ziel, a.auftrag.modus); }},
    {kT2bcode,
     [](const Schreibaufruf& a) {
         return T2beinpacken(a.auftrag.bild, a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent);
     }},
    // Small PC, Mac and text formats.
    {kTrs80code,
     [](const Schreibaufruf& a) { return bool(Trs80einpacken(a.quelle, a.ziel, a.auftrag.modus, a.prozent)); }},
    {kPpatcode,
     [](const Schreibaufruf& a) {
         return bool(Ppateinpacken(a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus, a.prozent));
     }},
    {kAsciicode,
     [](const Schreibaufruf& a) {
         const FSSpec& benannt = a.auftrag.kacheln ? a.ziel : a.auftrag.ziel;
         return bool(Asciieinpacken(a.auftrag.bild, a.quelle, a.ziel, benannt, a.auftrag.modus, a.prozent));
     }},
    {kXfacecode, [](const Schreibaufruf& a) { return bool(Xfaceeinpacken(a.quelle, a.ziel, a.auftrag.modus)); }},
    {kCiscocode,
     [](const Schreibaufruf& a) {
         return bool(Ciscoeinpacken(a.quelle, a.breite, a.hoehe, a.ziel, a.auftrag.modus));
     }},
};

std::atomic<SInt16> g_schreiberluecke{-1};

Schreiber Schreiberholen(SInt16 code) {
    if (code == g_schreiberluecke.load()) return nullptr;
    for (const Schreiberzeile& z : kSchreiber)
        if (z.code == code) return z.schreiben;
    return nullptr;
}

// The image's XMP object completed before a PNG write: EXIF and IPTC go into
// it, and its packet stays in the record, where the writer takes it.
// An image opened with "open xmp" off carries its file's packet unread: the
// packet written anew is built on it, so that its properties without an IPTC
// or EXIF counterpart stay. The record's fields that no IIM dataset holds
// (web statement, rating, label) could only have come from that packet: an
// empty one takes the packet's value, which writing the record into the
// object would otherwise delete.
void Xmpauspaketlesen(Bildrec* bild) {
    if (bild->Xmpdaten || !bild->Xmphdl || GetHandleSize(bild->Xmphdl) <= 0) return;
    const SInt8 zustand = HGetState(bild->Xmphdl);
    HLock(bild->Xmphdl);
    bild->Xmpdaten = XMPInit(*bild->Xmphdl, SInt32(GetHandleSize(bild->Xmphdl)));
    HSetState(bild->Xmphdl, zustand);
    if (!bild->Xmpdaten || !bild->Iptcdaten) return;
    Handle auspaket = nullptr;
    XMPToIPTC(bild->Xmpdaten, auspaket, 2, 1);
    std::vector<char> wert(40000), vorhanden(40000);
    for (SInt32 feld : {19, 20, 21})
        if (!PasGetIPTCVal(bild->Iptcdaten, feld, vorhanden.data(), vorhanden.size()) &&
            PasGetIPTCVal(auspaket, feld, wert.data(), wert.size()))
            PasSetIPTCVal(bild->Iptcdaten, feld, wert.data(), SInt32(std::strlen(wert.data())), true, 1);
    Exitiptchdl(auspaket);
}

// A packet the toolkit cannot parse is written on as it is: a packet made
// anew would lose every property it holds.
bool Xmpunlesbar(const Bildrec* bild) {
    return !bild->Xmpdaten && bild->Xmphdl && GetHandleSize(bild->Xmphdl) > 0;
}

// Whether the image carries no metadata an XMP packet could hold: no object,
// no packet, no EXIF data, and an IPTC record that is absent or has every
// field empty. The packet such an image would get has not one property, and
// none is written, so the XMP toolkit is neither needed nor opened; a
// zero-length packet handle goes, as the serialiser would drop it.
bool Ohnexmpinhalt(Bildrec* bild) {
    if (bild->Xmpdaten || bild->Exifdaten) return false;
    if (bild->Xmphdl && GetHandleSize(bild->Xmphdl) > 0) return false;
    if (!Iptcgleich(bild->Iptcdaten, nullptr)) return false;
    if (bild->Xmphdl) {
        DisposeHandle(bild->Xmphdl);
        bild->Xmphdl = nullptr;
    }
    return true;
}

// Whether the writer of `code` puts the image's XMP packet into the file, as
// the settings say when it runs (after the save's questions): PNG with "save
// png store xmp", TIFF with "save tiff embed xmp", JPEG with the XMP box of
// the JPEG options; JPEG 2000 always. The packet is completed for such a
// write only: for any other it would be merged and serialised for nothing
// (the image keeps its object, its packet and its records as they are, and
// a later save that writes XMP completes them then).
bool Xmpwirdgeschrieben(SInt16 code) {
    const Parameterrec& p = pv::prefs::Settings();
    switch (code) {
        case kPngcode: return p.Savepngstorexmp != 0;
        case kTiffcode: return p.Savetiffembedxmp != 0;
        case kJpegcode: return G_saveprefsptr && Speicherwort(*G_saveprefsptr, kSpJpegxmp) != 0;
        default: return true;
    }
}

// The picture's size as written in the object's EXIF pixel dimensions,
// where it has them: they come from the EXIF record, which keeps the size the
// image was read at, before any scaling, rotation or crop. A JPEG whose
// options keep the EXIF pixel dimensions keeps them in XMP as well.
void Xmppixelmassesetzen(Bildrec* bild, SInt16 code, SInt32 breite, SInt32 hoehe) {
    if (!bild->Xmpdaten || breite <= 0 || hoehe <= 0) return;
    if (code == kJpegcode && G_saveprefsptr && Speicherwort(*G_saveprefsptr, kSpJpegpixelmassebehalten) != 0) return;
    static constexpr char kExifschema[] = "http://ns.adobe.com/exif/1.0/";
    const std::pair<const char*, SInt32> masse[] = {{"exif:PixelXDimension", breite}, {"exif:PixelYDimension", hoehe}};
    for (const auto& [name, wert] : masse) {
        char alt[64];
        if (XMPGetValAsCString(bild->Xmpdaten, kExifschema, name, alt, sizeof alt))
            XMPSetValAsCString(bild->Xmpdaten, kExifschema, name, std::to_string(wert).c_str());
    }
}

void Pngxmpvorbereiten(Bildrec* bild, SInt32 breite, SInt32 hoehe) {
    if (!bild->Iptcdaten) Initiptchdl(bild->Iptcdaten);  // an existing record keeps its urgency
    if (!Xmpwirdgeschrieben(kPngcode) || Ohnexmpinhalt(bild)) return;
    Xmpauspaketlesen(bild);
    if (Xmpunlesbar(bild)) return;
    if (bild->Exifdaten) XMPFromEXIF(bild->Xmpdaten, bild->Exifdaten, 0);
    if (!bild->Xmpdaten) bild->Xmpdaten = XMPInitEmpty();
    Xmppixelmassesetzen(bild, kPngcode, breite, hoehe);
    IPTCToXMP(bild->Xmpdaten, bild->Iptcdaten, bild->Xmphdl, Str255("PNG"), breite, hoehe, 0);
}

// The same before a TIFF, JPEG or JPEG 2000 write that writes XMP: an XMP
// object is made only when there is something for it (EXIF data, or an IPTC
// record with "save add iptc" on); EXIF data is merged into it and the IPTC
// record written into it.
void Xmpvorbereiten(Bildrec* bild, SInt16 code, SInt32 breite, SInt32 hoehe) {
    if (!Xmpwirdgeschrieben(code) || Ohnexmpinhalt(bild)) return;
    Xmpauspaketlesen(bild);
    if (Xmpunlesbar(bild)) return;
    const Parameterrec& p = pv::prefs::Settings();
    if (!bild->Xmpdaten && (bild->Exifdaten || (bild->Iptcdaten && p.Saveaddiptc != 0))) bild->Xmpdaten = XMPInitEmpty();
    if (bild->Exifdaten) XMPFromEXIF(bild->Xmpdaten, bild->Exifdaten, 0);
    Xmppixelmassesetzen(bild, code, breite, hoehe);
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
        const OSErr status = pv::services::Resourceinfosichern(
            bild, ziel, quelle, Angezeigt(breite, bild->Zoomfaktorx), Angezeigt(hoehe, bild->Zoomfaktory), true,
            FourCC("    "), a.modus, prozent, nullptr, *a.einstellungen);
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
// (under a free name of this program's own) and the finished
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
    // A name of this program's own in the temporary folder: no file there
    // is ever removed or replaced by the save.
    FSSpec darin{};
    darin.vRefNum = volume;
    darin.parID = ordner;
    return pv::io::FreeSaveName(darin, "tmp", lokal) == noErr;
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

// The sibling gets a hidden name of this program's own (never the name of a
// file of the user's; a killed run's sibling is removed by a later save into
// the folder).
OSErr Geschwisterholen(const FSSpec& ziel, FSSpec& geschwister) {
    return pv::io::FreeSaveName(ziel, "tmp", geschwister);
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
    Prozentdialogrec* prozent = Infodialogzeichnen(kSchreiberStoptitel, titel, Str255(ziel.name), a.modus);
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
    // What the writer and the replacement report names the user's file, not
    // the sibling or the copy in the temporary folder that stand in for it.
    std::optional<pv::alerts::ScopedShownFile> geschwistername, lokalname;
    if (geschwister) geschwistername.emplace(schreibziel, ziel);
    if (sicher) lokalname.emplace(lokal, ziel);
    if (ok) {
        if (a.code == kPngcode) Pngxmpvorbereiten(bild, breite, hoehe);
        if (a.code == kTiffcode || a.code == kJpegcode || a.code == kJpeg2000code)
            Xmpvorbereiten(bild, a.code, breite, hoehe);
        // The name the file gets, for writers that store it inside: a
        // tile's own, else the target's whole name (the FSSpec
        // may name the hidden file a save writes first).
        const Str255 zielname = kachel || a.langername.empty() ? Str255(ziel.name.view()) : a.langername;
        const pv::io::ScopedWriterName schreibername(zielname);
        ok = schreiber(Schreibaufruf{a, quelle, breite, hoehe, sicher ? lokal : schreibziel, prozent, zielname});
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
        // The companion is named after the whole name of the file: a tile's
        // own, else the target's (its FSSpec may name the file that
        // is renamed to that name afterwards).
        if (p && p->Savecreatelowsrc != 0)
            Lowsrcspeichern(bild, quelle, breite, hoehe,
                            kachel || a.ganzername.empty() ? ziel : Nachbarspec(ziel, a.ganzername), a.modus, prozent);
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

namespace pv::save::detail {

ScopedWriterGap::ScopedWriterGap(SInt16 code) : outer_(g_schreiberluecke.exchange(code)) {}
ScopedWriterGap::~ScopedWriterGap() { g_schreiberluecke.store(outer_); }

}  // namespace pv::save::detail
