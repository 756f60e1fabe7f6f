// Per-file text and metadata exports (batch codes 11, 14, 18 and 23): IPTC
// data or the JPEG comment as text, the EXIF data as a text file beside each
// file, the mean colour values of each image into "mean.txt", and the IPTC
// (and XMP) data carried over to the file of the same base name in the
// destination.
#include "batch/FileExports.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "batch/BatchFiles.h"
#include "batch/BatchFunctionFiles.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "codecs/Iptc.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/FileHelpers.h"
#include "foundation/UpperCalls.h"
#include "metadata/Exif.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/IptcText.h"
#include "metadata/XmpBridge.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "processing/DepthChange.h"
#include "records/BatchRecords.h"
#include "records/Bildrec.h"
#include "records/ExifInfo.h"
#include "records/Globals.h"
#include "tools/ImageInfoPalette.h"

namespace {

// The extensions a metadata target may have, in the order they are tried.
constexpr const char* kZielendungen[] = {"TIF", "TIFF", "JPG", "RAF", "CRW", "MRW", "X3F", "DCS",
                                         "ORF", "RDC",  "NEF", "SRF", "RAW", "DCR", "PEF", "CR2",
                                         "DNG", "KDC",  "FFF", "SR2", "ARW", "MOS"};

// FSWrite takes the byte count through a pointer and stores the number written there, so n has to
// be a variable. No line end is added; the text must bring its own.
OSErr Zeileschreiben(SInt16 ausgabe, const std::string& zeile) {
    SInt32 n = SInt32(zeile.size());
    return FSWrite(ausgabe, &n, zeile.data());
}

// The cast to UInt8 keeps bytes above 127 from reaching toupper as negative values, which it does
// not accept.
std::string Gross(std::string s) {
    for (char& c : s) c = char(std::toupper(UInt8(c)));
    return s;
}

}  // namespace

namespace pv::batch {

// Each pixel is four bytes: byte 0 is skipped, then come red, green and blue. Lightness is
// weighted and cut to a whole number per pixel, and the means are cut again: red 200, green 100,
// blue 50 give 12450 / 100 = 124. The weights add up to 100, so the result stays within 0 to 255.
std::string Mittelwertzeile(const std::string& name, Bildrec* bild) {
    std::string zeile = name + "\t";
    // This test also keeps the pixel count used as divisor below from being zero.
    if (!bild || !bild->Bildgworld || bild->Bildtiefe != 32 || bild->Bildbreite < 1 || bild->Bildhoehe < 1)
        return zeile + "not an image file\r";
    // 64-bit sums: exact for any image size.
    UInt64 rot = 0, gruen = 0, blau = 0, licht = 0;
    {
        // The lock has to span the whole loop, because the base address is read anew for every row
        // and used until the row ends.
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        for (SInt32 y = 0; y < bild->Bildhoehe; ++y) {
            // Rows are stepped by the row bytes and not by width times four, since a row may be
            // longer than its pixels.
            const UInt8* z = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld)) +
                             std::size_t(y) * PrvGetRowBytes(bild->Bildgworld);
            for (SInt32 x = 0; x < bild->Bildbreite; ++x, z += 4) {
                rot += z[1];
                gruen += z[2];
                blau += z[3];
                licht += (59u * z[2] + 30u * z[1] + 11u * z[3]) / 100u;
            }
        }
    }
    const UInt64 n = UInt64(bild->Bildbreite) * UInt64(bild->Bildhoehe);
    return zeile + "R" + std::to_string(rot / n) + "\tG" + std::to_string(gruen / n) + "\tB" +
           std::to_string(blau / n) + "\tL" + std::to_string(licht / n) + "\r";
}

// A leading dot does not count as the start of an extension: "foto.tar.jpg" gives "foto.tar.txt",
// "foto" gives "foto.txt" and ".foto" gives ".foto.txt". "a.jpg" and "a.tif" both give "a.txt", so
// callers have to deal with a name already in use.
std::string Exiftextname(const std::string& name) {
    const std::size_t punkt = name.rfind('.');
    if (punkt == std::string::npos || punkt == 0) return name + ".txt";
    return name.substr(0, punkt + 1) + "txt";
}

}  // namespace pv::batch

// Writes one line to the already open output file, even for an entry that cannot be loaded. The
// result is therefore false only for missing records or a failed write, not for an unreadable
// image.
bool Mittelwerteschreiben(Mfrec* mf, Mfdateirec* eintrag) {
    // 1.
    G_abbrechen = false;
    if (!mf || !eintrag) return false;
    const std::string name = eintrag->Anzeigename.empty() ? pv::batch::Eintragname(*eintrag) : eintrag->Anzeigename.str();
    // 2., 3.
    Bildrec* bild = nullptr;
    const bool geladen = Bildladen(1, bild, true, pv::batch::Eintragspec(*eintrag), false, kOeffnenmodusbatch, false,
                                   false, 0, 0, false, nullptr, &mf->Laufbereich) &&
                         bild && bild->Bildgworld;
    // The sums need four bytes per pixel. If the depth is still not 32 afterwards, Mittelwertzeile
    // writes its "not an image file" line instead of reading wrong bytes.
    if (geladen && bild->Bildtiefe != 32) Pixmapnach32bit(bild, false, 0, 1);
    const std::string zeile = pv::batch::Mittelwertzeile(name, geladen ? bild : nullptr);
    // Tested on the pointer and not on geladen, so that a record from a load that did not fully
    // succeed is given up too. The line is already built and no longer needs the image.
    if (bild) pv::services::Fensterinhaltloeschen(bild);
    // 4.
    return Zeileschreiben(mf->Ausgabedateinummer, zeile) == noErr;
}

// False without an alert means that there was no entry, no EXIF data or no text; only a failed
// write is reported to the user.
bool Exiftextexportieren(Mfrec*, Mfdateirec* eintrag) {
    if (!eintrag) return false;
    // 1.
    ExifInfo* exif = nullptr;
    ExifReadFromFile(pv::batch::Eintragspec(*eintrag), exif);
    if (!exif) return false;
    // 2.
    Handle text = Getexiftexthdl(exif, false, false);
    // From here on only the text handle is needed. Its length comes from the handle size, and the
    // content is copied into a string so that the handle can go before the early return below.
    ExifDisposeInfo(exif);
    if (!text) return false;
    const std::string inhalt(*text, std::size_t(GetHandleSize(text)));
    DisposeHandle(text);
    // 3., 4. Beside the image; an existing file of the name is kept and the
    // export takes the first free name beside it (name_2.txt, …).
    std::string pfad;
    if (!pv::batch::Eintragpfad(*eintrag, pfad)) return false;
    const std::string ordner = pfad.substr(0, pfad.rfind('/'));
    const OSErr status = pv::batch::Dateischreibenundbenennen(
        ordner, pv::batch::Exiftextname(pv::batch::Eintragname(*eintrag)), inhalt, false);
    if (status != noErr) Systemalrtausfuehren(status, Str255(eintrag->Name), 1);
    return status == noErr;
}

// Collects IPTC data, comment and EXIF data first, then writes either into the shared output file
// or into a text file of its own. Both ways, and the case of nothing to export, run through the
// same release at the end.
bool Iptcexportieren(Mfrec* mf, Mfdateirec* eintrag) {
    if (!mf || !eintrag || !G_origingParameterPtr) return false;
    const Parameterrec& p = *G_origingParameterPtr;
    // 1.
    FSSpec datei = pv::batch::Eintragspec(*eintrag);
    FSSpec aufgeloest;
    SInt32 istordner = 0;
    // An alias is replaced by its original only if that is not a folder. The metadata then comes
    // from the original and the text file lands beside it, while its name is still taken from the
    // list entry.
    if (PrvResolveAliasFile(datei, aufgeloest, istordner, 0) == noErr && istordner == 0) datei = aufgeloest;
    // 2.
    Handle iptc = nullptr, paket = nullptr, kommentar = nullptr;
    void* xmp = nullptr;
    OSType format = 0;
    ReadFileMetadata(datei, iptc, paket, xmp, kommentar, format);
    ExifInfo* exif = nullptr;
    ExifReadFromFile(datei, exif);
    // 3.
    const SInt32 art = p.Batchiptccomextractkind;
    // Kind 1 exports the comment and needs one; any other value needs IPTC data. Without it
    // nothing is written and the result is false.
    bool ok = (art == 1) ? kommentar != nullptr : iptc != nullptr;
    if (ok && p.Batchonefileforeachiptcexport == 0) {
        // 4.
        Iptcinfosichern(datei, iptc, kommentar, exif, mf->Ausgabedateinummer, art);
    } else if (ok) {
        // 5. One text file beside the image, under a unique temporary name
        // that then takes the image's name with "txt"; an existing file of
        // that name is kept, and the export takes the first free name
        // beside it.
        std::string pfad;
        ok = pv::batch::Dateipfad(datei, pfad);
        const std::string verzeichnis = ok ? pfad.substr(0, pfad.rfind('/')) : std::string();
        const std::string name = pv::batch::Exiftextname(pv::batch::Eintragname(*eintrag));
        FSSpec temporaer;
        SInt16 ref = 0;
        // The file must exist before its data fork can be opened. It is closed before the
        // renaming, so the final name is given only to a file that is already written.
        if (ok && pv::io::FreeSaveName(datei, "txt", temporaer) == noErr &&
            FSpCreate(&temporaer, FourCC("????"), FourCC("TEXT"), 0) == noErr) {
            if (FSpOpenDF(&temporaer, fsWrPerm, &ref) == noErr) {
                Iptcinfosichern(datei, iptc, kommentar, exif, ref, art);
                FSClose(ref);
                std::string temppfad;
                if (pv::batch::Dateipfad(temporaer, temppfad)) pv::batch::Freienamengeben(temppfad, verzeichnis, name);
            }
        }
    }
    // 6.
    if (exif) ExifDisposeInfo(exif);
    XMPDispose(xmp);
    if (paket) DisposeHandle(paket);
    if (kommentar) DisposeHandle(kommentar);
    Exitiptchdl(iptc);
    return ok;
}

// A missing counterpart in the destination is no failure: the result is true and nothing is
// changed. False means a missing entry or a failed update.
bool Metadatenuebertragen(Mfrec*, Mfdateirec* eintrag, const FSSpec& ziel) {
    if (!eintrag) return false;
    // 1.
    const std::string stamm = pv::batch::Namensstamm(pv::batch::Eintragname(*eintrag));
    std::string ordner;
    if (!pv::batch::Ordnerpfad(ziel, ordner)) return true;
    FSSpec zieldatei;
    std::string endung;
    bool gefunden = false;
    // The first hit wins, so with both "foto.tif" and "foto.jpg" present only the TIFF file is
    // updated. Each extension is tried in capitals, then in small letters.
    for (const char* e : kZielendungen) {
        // The extension is compared without regard to case.
        for (const std::string& versuch : {std::string(e), [&] {
                                               std::string k(e);
                                               for (char& c : k) c = char(std::tolower(UInt8(c)));
                                               return k;
                                           }()}) {
            if (pv::files::PathToSpec(ordner + "/" + stamm + "." + versuch, zieldatei) == noErr) {
                gefunden = true;
                // Keeps the capital spelling of the table even if the small one matched; the
                // comparisons that choose the file kind below rely on it.
                endung = e;
                break;
            }
        }
        if (gefunden) break;
    }
    if (!gefunden) return true;
    // 2.
    Handle iptc = nullptr, paket = nullptr, kommentar = nullptr;
    void* xmp = nullptr;
    OSType format = 0;
    ReadFileMetadata(pv::batch::Eintragspec(*eintrag), iptc, paket, xmp, kommentar, format);
    bool ok = true;
    // 3.
    if (iptc) {
        // The update hangs on IPTC data alone: a source with only XMP leaves the target untouched.
        // The new packet is made from both before the target is written, and belongs to this
        // block.
        Handle neuespaket = nullptr;
        IPTCToXMP(xmp, iptc, neuespaket, Str255(), 0, 0, 0);
        // "TIF" and "TIFF" share one kind, and every extension other than these and "JPG" counts
        // as raw, for example "NEF".
        const OSType art = (endung == "TIF" || endung == "TIFF") ? FourCC("TIFF")
                           : endung == "JPG"                     ? FourCC("JPEG")
                                                                 : FourCC("RAW ");
        const OSErr status =
            pv::services::Iptcmetadatenaktualisieren(zieldatei, art, Str255(Gross(endung)), iptc, neuespaket, true, false);
        if (neuespaket) DisposeHandle(neuespaket);
        // The alert names the source entry, not the target. There is no return here, so the
        // handles below are still released.
        if (status != noErr) {
            Systemalrtausfuehren(status, Str255(eintrag->Name), 1);
            ok = false;
        }
    }
    // 4.
    XMPDispose(xmp);
    if (paket) DisposeHandle(paket);
    if (kommentar) DisposeHandle(kommentar);
    Exitiptchdl(iptc);
    return ok;
}
