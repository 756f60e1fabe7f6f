// The batch's file functions that work without the action list: re-coding
// the IPTC text of files (codes 19 to 21), the repair of one camera's TIFF
// files, the first-directory offset of TIFF headers, and the raw-to-PSD
// placeholder.
#include "batch/SpecialFunctions.h"

#include <cstring>
#include <string>

#include "batch/BatchFiles.h"
#include "batch/FileCopy.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "browser/ExifDates.h"
#include "codecs/Iptc.h"
#include "formats/core/Rampuffer.h"
#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "formats/tiffjpeg/TiffSurgery.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "foundation/Alerts.h"
#include "foundation/FileNames.h"
#include "foundation/NewImage.h"
#include "foundation/Strings.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/OutsideTools.h"
#include "metadata/XmpBridge.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

constexpr SInt32 kMeldung = 1;  // reports of a batch run

Str255 Grossendung(const Str255& name) {
    Str255 endung;
    Endunguppercaseholen(name, endung);
    return endung;
}

// The two conversion settings of the IPTC reader and writer, put back when
// the re-coding ends.
class Iptcumstellung {
public:
    // The initialisers save the old values before the body overwrites them; the destructor writes
    // them back on every way out of the scope.
    Iptcumstellung(Parameterrec& p, SInt32 einlesen, SInt32 ausgeben)
        : p_(p), einlesen_(p.Iptcimportconversion), ausgeben_(p.Iptcexportconversion) {
        p_.Iptcimportconversion = einlesen;
        p_.Iptcexportconversion = ausgeben;
    }
    ~Iptcumstellung() {
        p_.Iptcimportconversion = einlesen_;
        p_.Iptcexportconversion = ausgeben_;
    }
    Iptcumstellung(const Iptcumstellung&) = delete;
    Iptcumstellung& operator=(const Iptcumstellung&) = delete;

private:
    Parameterrec& p_;
    SInt32 einlesen_, ausgeben_;
};

}  // namespace

// Reads the metadata from the source, copies the file and rewrites the IPTC record in the copy
// only. The extension decides first, then the format found while reading. A file that fits no
// branch stays a plain copy, without an alert.
bool Convertiptc(Mfdateirec* eintrag, const FSSpec& ziel, SInt16 code) {
    Parameterrec* p = G_origingParameterPtr;
    if (!eintrag || !p) return false;
    // Has to exist before ReadFileMetadata and live until the writers are done, because the IPTC
    // reader and writer follow these settings. Import and export become 1 and 0 for code 19, 0 and
    // 2 for code 20, and 0 and 0 for code 21.
    const Iptcumstellung umstellung(*p, code == 19 ? 1 : 0, code == 20 ? 2 : 0);

    FSSpec quelle{};
    if (FSMakeFSSpec(eintrag->Vrefnum, eintrag->Parid, eintrag->Name, &quelle) != noErr) return false;
    Handle iptc = nullptr, paket = nullptr, kommentar = nullptr;
    void* xmp = nullptr;
    OSType format = 0;
    ReadFileMetadata(quelle, iptc, paket, xmp, kommentar, format);

    bool ergebnis = true;
    if (iptc) {
        // kopie starts as the target folder and stands for the copied file once Bildkopieren has
        // succeeded.
        FSSpec kopie = ziel;
        ergebnis = Bildkopieren(eintrag, kopie, true, false);
        // Only a copy this run made is rewritten: a target the user chose to
        // keep at the overwrite question stays as it was.
        if (ergebnis) {
            OSErr status = noErr;
            const Str255 endung = Grossendung(Str255(kopie.name));
            // Raw files go to the outside tool whatever format was found; DNG is excepted and is
            // handled by its format below.
            if (Extensionindicatesadcrawfile(endung) && endung != Str255("DNG")) {
                status = ExiftoolConvertIPTCToUTF8(kopie, p->Miscverboseconsole != 0,
                                                   p->Browserkeepfiledateaftermetadatachange != 0);
            } else if (format == FourCC("JPEG")) {
                Jpegmetadatenargumente a;
                a.datei = kopie;
                a.iptc = iptc;
                a.iptcersetzen = true;
                a.xmp = paket;
                a.xmpersetzen = paket != nullptr;
                a.modus = kMeldung;
                a.resourceforkkopieren = true;
                status = Metadateninjpegdateieinfuegen(a);
            } else if (format == FourCC("TIFF")) {
                status = Iptcintiffeinfuegen(kopie, iptc, paket, false);
            }
            // A failed rewrite is reported, but the result stays that of the copying.
            if (status != noErr) Systemalrtausfuehren(status, Str255(kopie.name), kMeldung);
        }
    }
    // What ReadFileMetadata handed out belongs to this function and is released whether or not a
    // copy was made.
    Exitiptchdl(iptc);
    if (paket) DisposeHandle(paket);
    if (kommentar) DisposeHandle(kommentar);
    XMPDispose(xmp);
    return ergebnis;
}

// Closes the gap in memory, decodes the result as a TIFF, puts the colour bytes in order and
// writes a new file. The original is only read.
bool Fixlumixfz20(const FSSpec& datei) {
    Parameterrec* p = G_origingParameterPtr;
    const std::string name = Str255(datei.name).str();
    const std::size_t punkt = name.rfind('.');
    if (punkt == std::string::npos) return true;
    const std::string endung = name.substr(punkt + 1);
    if (endung != "TIF" && endung != "tif") return true;  // not this camera's file: left alone

    Ptr daten = nullptr;
    SInt32 laenge = 0;
    if (PrvReadFileData(datei, daten, laenge) != noErr || !daten) return false;
    // The camera wrote 16,384 bytes too many at offset 16,384: the data from
    // 32,768 on moves down to 16,384.
    constexpr SInt32 kAnfang = 16384, kQuelle = 32768;
    // At 32,768 bytes or fewer there is nothing to move down, and the length below would be wrong.
    if (laenge <= kQuelle) {
        DisposePtr(daten);
        return false;
    }
    // Source and target overlap once more than 16,384 bytes move, hence memmove. Of 100,000 bytes,
    // 67,232 move down and 83,616 remain in use.
    std::memmove(daten + kAnfang, daten + kQuelle, std::size_t(laenge - kQuelle));
    SInt32 neulaenge = laenge - (kQuelle - kAnfang);

    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) {
        DisposePtr(daten);
        return false;
    }
    Initfuerneuesbild(bild);
    FSSpec quelle = datei;
    bool abgebrochen = false;
    bool geschrieben = false;
    const bool gelesen = Tiff_auspacken(bild, daten, neulaenge, quelle, 0, nullptr, false, 0, 0, nullptr, abgebrochen,
                                        nullptr);
    if (gelesen && bild->Bildgworld) {
        bild->Unicodenamevorhanden = 0;
        FSSpec ziel = datei;
        ziel.name = Str63(name.substr(0, punkt) + "_FIXED.TIF");
        const SInt16 methode = p ? p->Savetiffmethod : 0;
        // The setting is changed for the one Tiffeinpacken call and put back right after it, so no
        // return may come in between.
        if (p) p->Savetiffmethod = 1;
        if (bild->Bildtiefe == 32) {
            PrvLockGWorld(bild->Bildgworld);
            UInt8* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
            const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
            for (SInt32 y = 0; basis && y < bild->Bildhoehe; ++y) {
                // Rows are stepped by the row bytes, which can be more than four times the width.
                UInt8* px = basis + std::ptrdiff_t(y) * zeilenbytes;
                for (SInt32 x = 0; x < bild->Bildbreite; ++x, px += 4) {
                    // Byte 0 stays and the other three rotate by one place: 10, 20, 30 becomes 20,
                    // 30, 10. The first is kept aside because it is overwritten first.
                    const UInt8 b1 = px[1];
                    px[1] = px[2];
                    px[2] = px[3];
                    px[3] = b1;
                }
            }
        }
        geschrieben = Tiffeinpacken(bild, bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe, ziel,
                                               bild->Aufloesungx, bild->Aufloesungy, 0, nullptr);
        if (p) p->Savetiffmethod = methode;
        if (geschrieben) {
            FInfo info{};
            // The new file takes over the original's Finder info and dates; a failure here does
            // not alter the result.
            if (FSpGetFInfo(&datei, &info) == noErr) FSpSetFInfo(&ziel, &info);
            SInt64 erstellt = 0, geaendert = 0;
            if (Dogetfiledate(datei, erstellt, geaendert) == noErr) Dosetfiledatefromsecs(ziel, erstellt, geaendert, false);
        }
    }
    Fensterinhaltloeschen(bild);
    if (bild) Disposebildptr(bild);
    if (daten) DisposePtr(daten);
    return geschrieben;
}

// Makes the back-up first and changes the original in place afterwards; if the copying fails, the
// original is never opened for writing. The back-up stays even when the header then turns out not
// to be a TIFF one.
bool Tiffchangediroffset(Mfrec* mf, const FSSpec& datei, const SInt32 (&werte)[4]) {
    const Parameterrec* p = G_origingParameterPtr;
    if (!p) return false;
    const std::string name = Str255(datei.name).str();
    const std::size_t punkt = name.rfind('.');
    std::string basis = punkt == std::string::npos ? name : name.substr(0, punkt);
    std::string endung = punkt == std::string::npos ? std::string() : name.substr(punkt + 1);
    // "scan.tif" is backed up as "scan.ti~"; "scan" and "scan." both become "scan.~".
    if (endung.empty()) endung = "~";
    else endung.back() = '~';
    FSSpec sicherung = datei;
    sicherung.name = Str63(basis + "." + endung);
    // A back-up never takes the place of a file that is there.
    FSSpec vorhanden{};
    // noErr means that the name is taken. A second run on the same file is therefore refused as
    // long as the first back-up is still there.
    if (FSMakeFSSpec(sicherung.vRefNum, sicherung.parID, Str255(sicherung.name), &vorhanden) == noErr) {
        Systemalrtausfuehren(dupFNErr, Str255(sicherung.name), kMeldung);
        return false;
    }
    Dokopierenrec kopie;
    kopie.mf = mf;
    kopie.quelle = datei;
    kopie.ziel = &sicherung;
    kopie.datengroesse = werte[0];
    kopie.resourcegroesse = werte[1];
    kopie.creator = OSType(werte[2]);
    kopie.dateityp = OSType(werte[3]);
    kopie.ohnefragen = false;
    kopie.beidezweige = true;
    kopie.fortschritt = true;
    kopie.unicodenamen = false;
    if (!Dokopieren(kopie)) return false;

    SInt16 ref = 0;
    OSErr status = FSpOpenDF(&datei, fsRdWrPerm, &ref);
    bool ergebnis = false;
    if (status == noErr) {
        // A TIFF file starts with eight bytes: the byte order mark in bytes 0 and 1, and the
        // first-directory offset in bytes 4 to 7.
        char kopf[8] = {};
        SInt32 anzahl = 8;
        status = FSRead(ref, &anzahl, kopf);
        if (status == noErr && anzahl == 8) {
            const bool intel = kopf[0] == 'I' && kopf[1] == 'I';
            const bool motorola = kopf[0] == 'M' && kopf[1] == 'M';
            if (intel || motorola) {
                SInt32 pos = 4;
                // An offset of 8 is stored as 08 00 00 00 after "II" and as 00 00 00 08 after
                // "MM".
                if (intel) Ramintellongintschreiben(kopf, pos, p->Batchtiffoffset);
                else Ramlongintschreiben(kopf, pos, p->Batchtiffoffset);
                // Reading moved the file mark to 8, so it goes back to the start; the whole header
                // is rewritten with its first four bytes unchanged.
                status = SetFPos(ref, fsFromStart, 0);
                anzahl = 8;
                if (status == noErr) status = FSWrite(ref, &anzahl, kopf);
                ergebnis = status == noErr && anzahl == 8;
            }
        } else if (status == eofErr) {
            status = noErr;  // too short for a header: left unchanged
        }
        const OSErr schliessen = FSClose(ref);
        // An error on closing turns success into failure, since the change may not have reached
        // the file. An earlier error is kept and reported instead.
        if (status == noErr && schliessen != noErr) {
            status = schliessen;
            ergebnis = false;
        }
    }
    // A file with neither byte order mark arrives here with noErr: the result is false, but no
    // alert appears.
    if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), kMeldung);
    return ergebnis;
}

bool Crwtopsd(Mfdateirec* eintrag, const FSSpec&) {
    // A placeholder among the batch functions: it converts nothing.
    if (!eintrag) return false;
    return false;
}
