// Writing downloaded camera files. Each file fetched from a camera or card
// is stored under a free name in the target folder (an existing file is
// never replaced or truncated: "_2", "_3", … go before the extension), the
// number in its name moved by the offset setting, its bytes unchanged; a
// JPEG is then turned upright by its EXIF orientation when the settings ask
// for it (a lossless rotation that changes the file only when it
// succeeds), and the file joins the list of downloaded files.
#include "formats/tiffjpeg/CameraDownload.h"

#include <cctype>
#include <new>
#include <string>

#include "formats/tiffjpeg/ExifOrientationRepair.h"
#include "formats/tiffjpeg/JpegLossless.h"
#include "foundation/FileHelpers.h"
#include "foundation/Strings.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"

std::vector<FSSpec> G_filearr;

namespace pv::download {

std::string Kameraname(const std::string& name, SInt32 versatz) {
    std::string n = name;
    if (n.empty() || n.size() > 31) n = "untitled";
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

void PasFileWegschreiben(FSSpec& datei, const void* daten, SInt32 anzahl, OSErr& status) {
    status = -1;
    const Parameterrec& p = pv::prefs::Settings();
    std::string name = pv::download::Kameraname(Str255(datei.name).str(), p.Digitalcameraoffset);
    const OSType typ = pv::download::Kameradateityp(name);
    // A free name: base_2.ext, base_3.ext, … while the name is taken.
    const auto punkt = name.rfind('.');
    const std::string basis = punkt == std::string::npos ? name : name.substr(0, punkt);
    const std::string endung = punkt == std::string::npos ? std::string() : name.substr(punkt);
    FSSpec ziel{};
    OSErr frei = FSMakeFSSpec(datei.vRefNum, datei.parID, Str255(name), &ziel);
    for (int n = 2; frei == noErr && n < 100000; ++n)
        frei = FSMakeFSSpec(datei.vRefNum, datei.parID, Str255(basis + "_" + std::to_string(n) + endung), &ziel);
    if (frei != fnfErr) return;
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), typ, ref, false, 1)) return;
    const bool geschrieben = anzahl <= 0 || Blockschreiben(ref, anzahl, daten, 1);
    if (!geschrieben) {
        status = ioErr;
        pv::io::AbandonFile(ref);
        return;
    }
    status = Dateischliessen(ref);
    if (status != noErr) return;
    datei = ziel;
    if (typ == FourCC("JPEG") && p.Digitalcamerarotateafterdownload != 0) {
        SInt32 orientierung = 1;
        Jpegexiforientationholen(datei, orientierung);
        const SInt32 drehung = orientierung == 6 ? kJpegDrehen90 : (orientierung == 7 || orientierung == 8)
                                                                       ? kJpegDrehen270
                                                                       : 0;
        if (drehung != 0) {
            const pv::prefs::SettingsOverride exif([&](Parameterrec& q) {
                q.Browserrotatekeepexif = p.Digitalcamerarotatethumbnail != 0 ? 0 : 1;
            });
            Rotatejpeg(datei, drehung);
        }
    }
    try {
        if (G_filearr.size() == G_filearr.capacity()) G_filearr.reserve(G_filearr.size() + 2000);
        G_filearr.push_back(datei);
    } catch (const std::bad_alloc&) {
        // The file is written; only its post-processing is lost.
    }
}
