// Writing downloaded camera files. Each file fetched from a camera or card
// is stored under a free name in the target folder (an existing file is
// never replaced or truncated: "_2", "_3", … go before the extension), the
// number in its name moved by the offset setting, its bytes unchanged; a
// JPEG is then turned upright by its EXIF orientation when the settings ask
// for it (a lossless rotation that changes the file only when it
// succeeds), and the file joins the list of downloaded files. Before the
// rotation the user's IPTC record goes into the file (a camera raw file's
// XMP side file, a JPEG's segments, another file's resource fork) and a
// JPEG gets the download profile; JPEG and TIFF files get a custom icon
// when the settings ask for one.
#include "formats/tiffjpeg/CameraDownload.h"

#include <cctype>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "formats/tiffjpeg/ExifOrientationRepair.h"
#include "formats/tiffjpeg/JpegLossless.h"
#include "bridges/PrvPackage.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "formats/tiffjpeg/TiffSurgery.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/UpperCalls.h"
#include "metadata/IptcStorage.h"
#include "metadata/XmpBridge.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/FolderRecord.h"
#include "foundation/Strings.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"

std::vector<FSSpec> G_filearr;
Handle G_iptchdl = nullptr;

namespace pv::download {

std::string Kameraname(const std::string& name, SInt32 versatz) {
    std::string n = name;
    // Characters, not bytes: a UTF-8 name's continuation bytes do not count.
    std::size_t zeichen = 0;
    for (unsigned char c : n) zeichen += (c & 0xC0) != 0x80 ? 1 : 0;
    if (n.empty() || zeichen > 31) n = "untitled";
    if (versatz == 0) return n;
    // The run of digits before any trailing non-digits.
    std::size_t ende = n.size();
    while (ende > 0 && !std::isdigit(static_cast<unsigned char>(n[ende - 1]))) --ende;
    std::size_t anfang = ende;
    while (anfang > 0 && std::isdigit(static_cast<unsigned char>(n[anfang - 1]))) --anfang;
    if (anfang == ende || ende - anfang > 15) return n;
    const long long wert = std::stoll(n.substr(anfang, ende - anfang)) + versatz;
    return n.substr(0, anfang) + std::to_string(wert) + n.substr(ende);
}

OSType Kameradateityp(const std::string& name) {
    Str255 endung;
    Endunguppercaseholen(Str255(name), endung);
    if (endung == "JPG") return FourCC("JPEG");
    if (endung == "TIF") return FourCC("TIFF");
    if (endung == "MOV") return FourCC("MooV");
    return FourCC("????");
}

}  // namespace pv::download

namespace {

// The ICC profile of the camera downloads ("icc alias") embedded into the
// JPEG file; a profile that cannot be found or read, or a rewrite that
// fails, is reported with the profile file's name. The JPEG changes only
// when the rewrite succeeds.
void Downloadprofileinfuegen(const FSSpec& datei) {
    FSSpec profilspec{};
    if (!G_folderptr || !G_folderptr->Iccalias) return;
    OSErr err = pv::aliases::ResolveAliasHandle(G_folderptr->Iccalias, profilspec);
    if (err != noErr) {
        // The name the alias recorded, for the report.
        Str255 name;
        const SInt8 zustand = HGetState(G_folderptr->Iccalias);
        HLock(G_folderptr->Iccalias);
        const auto satz = pv::aliases::ReadAliasRecord(std::span<const UInt8>(
            reinterpret_cast<const UInt8*>(*G_folderptr->Iccalias), std::size_t(GetHandleSize(G_folderptr->Iccalias))));
        HSetState(G_folderptr->Iccalias, zustand);
        if (satz) name = Str255(satz->name);
        Systemalrtausfuehren(err, name, 0);
        return;
    }
    const UInt8* profil = nullptr;
    SInt32 laenge = 0;
    const SInt32 abgebildet = PrvMapFileSpec(profilspec, profil, laenge);
    if (abgebildet != 0 || laenge < 128) {
        if (abgebildet == 0) PrvUnmapFile(profil, laenge);
        Systemalrtausfuehren(abgebildet != 0 ? ioErr : -1, Str255(profilspec.name), 0);
        return;
    }
    // The profile goes into the user's file from a copy, taken whole: a
    // profile file cut short meanwhile by another program is not written
    // in with zeros for its missing part.
    const std::vector<UInt8> kopie(profil, profil + laenge);
    if (PrvMappedFileStatus(profil) != 0) {
        PrvUnmapFile(profil, laenge);
        Systemalrtausfuehren(ioErr, Str255(profilspec.name), 0);
        return;
    }
    Jpegmetadatenargumente a;
    a.datei = datei;
    a.profil = kopie.data();
    a.profillaenge = laenge;
    a.profilersetzen = true;
    a.dateityp = FourCC("JPEG");
    a.resourceforkkopieren = true;
    err = Metadateninjpegdateieinfuegen(a);
    PrvUnmapFile(profil, laenge);
    if (err != noErr) Systemalrtausfuehren(err, Str255(profilspec.name), 0);
}

// The IPTC record the user prepared for the download, with its XMP packet,
// written where the file's kind keeps metadata.
void Downloadmetadatenschreiben(const FSSpec& datei, const Str255& endung, const Parameterrec& p) {
    if (!G_iptchdl) return;
    if (Extensionindicatesseparatexmpfile(endung)) {
        void* xmp = nullptr;
        Handle paket = nullptr;
        IPTCToXMP(xmp, G_iptchdl, paket, Str255(), 0, 0, 0);
        const OSErr err = pv::services::Iptcmetadatenaktualisieren(datei, FourCC("????"), endung, G_iptchdl, paket,
                                                                   true, false);
        if (err != noErr) Systemalrtausfuehren(err, Str255(datei.name), 0);
        if (endung == "NEF" && p.Iptcaddtonef != 0) {
            const OSErr nef = Iptcintiffeinfuegen(datei, G_iptchdl, nullptr, false);
            if (nef != noErr) Systemalrtausfuehren(nef, Str255(datei.name), 0);
        }
        if (paket) DisposeHandle(paket);
        XMPDispose(xmp);
        return;
    }
    if (endung == "JPG") {
        void* xmp = nullptr;
        Handle paket = nullptr;
        IPTCToXMP(xmp, G_iptchdl, paket, Str255(), 0, 0, 0);
        Jpegmetadatenargumente a;
        a.datei = datei;
        a.iptc = G_iptchdl;
        a.iptcersetzen = true;
        a.xmp = paket;
        a.xmpersetzen = paket != nullptr;
        a.dateityp = FourCC("JPEG");
        a.resourceforkkopieren = true;
        const OSErr err = Metadateninjpegdateieinfuegen(a);
        if (err != noErr) Systemalrtausfuehren(err, Str255(datei.name), 0);
        if (paket) DisposeHandle(paket);
        XMPDispose(xmp);
        return;
    }
    Iptcaddanparesource(datei, G_iptchdl, false, false, 0);
}

}  // namespace

void PasFileWegschreiben(FSSpec& datei, const void* daten, SInt32 anzahl, OSErr& status) {
    PasFileWegschreiben(datei, pv::text::MacRomanToUtf8(Str255(datei.name).str()), daten, anzahl, status);
}

void PasFileWegschreiben(FSSpec& datei, const std::string& dateiname, const void* daten, SInt32 anzahl, OSErr& status) {
    status = -1;
    const Parameterrec& p = pv::prefs::Settings();
    std::string name = pv::download::Kameraname(dateiname, p.Digitalcameraoffset);
    const OSType typ = pv::download::Kameradateityp(name);
    // A free name: base_2.ext, base_3.ext, … while the name is taken.
    const auto punkt = name.rfind('.');
    const std::string basis = punkt == std::string::npos ? name : name.substr(0, punkt);
    const std::string endung = punkt == std::string::npos ? std::string() : name.substr(punkt);
    // The name is claimed by creating the file exclusively, so that a file
    // made meanwhile by anyone else is never replaced.
    // The folder by reference, so that the name is made in UTF-8 whatever
    // its script and length.
    std::string ordner;
    FSRef eltern{};
    if (pv::files::DirIDToPath(datei.parID, ordner) != noErr || pv::files::PathToRef(ordner, eltern) != noErr) return;
    FSSpec ziel{};
    OSErr frei = dupFNErr;
    for (int n = 1; n < 100000; ++n) {
        const std::string versuch = n == 1 ? name : basis + "_" + std::to_string(n) + endung;
        const std::u16string einheiten = pv::files::DiskNameToUnicode(versuch);
        frei = FSCreateFileUnicode(&eltern, UniCharCount(einheiten.size()),
                                   reinterpret_cast<const UniChar*>(einheiten.data()), kFSCatInfoNone, nullptr, nullptr,
                                   &ziel);
        if (frei != dupFNErr) break;
    }
    if (frei != noErr) return;
    Str255 gross;
    Endunguppercaseholen(Str255(name), gross);
    const bool mitsymbol = p.Digitalcameraaddicon != 0 && (gross == "JPG" || gross == "TIF");
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), typ, ref, mitsymbol, 1)) {
        FSpDelete(&ziel);
        return;
    }
    const bool geschrieben = anzahl <= 0 || Blockschreiben(ref, anzahl, daten, 1);
    if (!geschrieben) {
        status = ioErr;
        pv::io::AbandonFile(ref);
        FSpDelete(&ziel);  // the empty file that claimed the name
        return;
    }
    status = Dateischliessen(ref);
    if (status != noErr) {
        FSpDelete(&ziel);
        return;
    }
    datei = ziel;
    Downloadmetadatenschreiben(datei, gross, p);
    if (typ == FourCC("JPEG") && p.Digitalcameraaddicc != 0) Downloadprofileinfuegen(datei);
    if (typ == FourCC("JPEG") && p.Digitalcamerarotateafterdownload != 0) {
        SInt32 orientierung = 1;
        Jpegexiforientationholen(datei, orientierung);
        // 7 is mirrored as well as turned: the transverse mirror shows it
        // upright (a turn by 270 alone would leave it mirrored).
        const SInt32 drehung = orientierung == 6   ? kJpegDrehen90
                               : orientierung == 8 ? kJpegDrehen270
                               : orientierung == 7 ? kJpegTransversal
                                                   : 0;
        if (drehung != 0) {
            const pv::prefs::SettingsOverride exif([&](Parameterrec& q) {
                q.Browserrotatekeepexif = p.Digitalcamerarotatethumbnail != 0 ? 0 : 1;
            });
            Rotatejpeg(datei, drehung);
        }
    }
    if (mitsymbol) pv::services::Bildiconerzeugen(datei, false);
    try {
        if (G_filearr.size() == G_filearr.capacity()) G_filearr.reserve(G_filearr.size() + 2000);
        G_filearr.push_back(datei);
    } catch (const std::bad_alloc&) {
        // The file is written; only its post-processing is lost.
    }
}
