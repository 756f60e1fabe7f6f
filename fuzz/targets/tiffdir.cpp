// Fuzz target for the TIFF tag directory reader: the input is a TIFF file in
// memory. Its chain of directories is walked as the reader walks it (each IFD
// read with clearing, sub-directories, the EXIF record and the unknown-tag
// list; a visited set ends loops), once more with the directory's own chain
// following, and the input also goes through the EXIF block reader. The
// input's size picks the preference switches the reader consults.

#include <cstdlib>
#include <vector>

#include "formats/tiffjpeg/TiffDirectory.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "targets/Targets.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "targets/Check.h"

namespace {

using pv::fuzz::Check;

UInt32 Lang(const std::uint8_t* d, std::size_t pos, bool le) {
    if (le) return UInt32(d[pos]) | UInt32(d[pos + 1]) << 8 | UInt32(d[pos + 2]) << 16 | UInt32(d[pos + 3]) << 24;
    return UInt32(d[pos]) << 24 | UInt32(d[pos + 1]) << 16 | UInt32(d[pos + 2]) << 8 | UInt32(d[pos + 3]);
}

void TiffdirPruefen(const Tiffinforec& info, SInt32 unbekannt, SInt32 laenge) {
    Check(info.Bitsprosampleanzahl >= 0 && info.Bitsprosampleanzahl <= kTiffbitsprosamplemax);
    Check(unbekannt >= 0 && unbekannt <= kTiffunbekanntmax);
    Check(info.Geokeyanzahl <= kTiffgeowertemax && info.Modeltiepointanzahl <= kTiffgeowertemax &&
          info.Modelpixelscaleanzahl <= kTiffgeowertemax);
    // Out-of-line tables lie inside the data.
    auto tabelle = [&](SInt16 typ, SInt32 ort, SInt32 anzahl) {
        if (anzahl <= 2) return;
        Check(SInt64(ort) + SInt64(anzahl) * (typ == 3 ? 2 : 4) <= laenge);
    };
    tabelle(info.Stripoffsetstyp, info.Stripoffsetsort, info.Stripoffsetsanzahl);
    tabelle(info.Stripbytecountstyp, info.Stripbytecountsort, info.Stripbytecountsanzahl);
    if (info.Colormap8bit) Check(info.Colormap8bitanzahl > 256);
}

}  // namespace

int PvFuzzTiffDirectory(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = (G_messagenormal = false, true);
    (void)setUp;
    if (size < 8 || size > (1u << 20)) return 0;
    const bool le = data[0] == 'I';
    const SInt32 laenge = SInt32(size);
    G_origingParameterPtr->Miscverboseconsole = 0;
    G_origingParameterPtr->Opentiffshowunknowntags = SInt32(size & 1);
    G_origingParameterPtr->Openexifusefirstorientationtag = SInt32((size >> 1) & 1);
    G_origingParameterPtr->Openexifscancolormode = 0;

    Bildrec* bild = nullptr;
    Initbildptr(bild);
    Tiffinforec info;
    info.Bild = bild;
    const Str255 name("fuzz.tif");
    UInt16 liste[kTiffunbekanntmax];
    std::vector<SInt64> besucht;
    SInt64 ifd = Lang(data, 4, le);
    while (ifd >= 8 && ifd < laenge && besucht.size() < 64) {
        bool gesehen = false;
        for (SInt64 b : besucht) gesehen = gesehen || b == ifd;
        if (gesehen) break;
        besucht.push_back(ifd);
        SInt32 position = SInt32(ifd);
        SInt32 unbekannt = 0, jl = 0, jo = 0;
        Tiffifdlesen(data, position, le, laenge, info, true, unbekannt, liste, true, 1, name, false, jl, jo, true, true,
                     true, false, true, false);
        TiffdirPruefen(info, unbekannt, laenge);
        Check(position >= 0 && position <= laenge);
        if (SInt64(position) + 4 > laenge) break;
        ifd = Lang(data, std::size_t(position), le);
    }

    // The directory's own chain following, without metadata.
    Tiffinforec kette;
    SInt32 position = SInt32(Lang(data, 4, le) & 0x7FFFFFFF);
    SInt32 unbekannt = 0, jl = 0, jo = 0;
    Tiffifdlesen(data, position, le, laenge, kette, true, unbekannt, liste, true, 1, name, true, jl, jo, false, true,
                 false, false, false, true);
    TiffdirPruefen(kette, unbekannt, laenge);

    SInt32 thumbnail = 0, thumbnaillaenge = 0, orientierung = 0;
    Tiff_exif_einlesen(bild, data, laenge, 1, thumbnail, thumbnaillaenge, orientierung);
    Check(thumbnail >= 0 && thumbnaillaenge >= 0 && SInt64(thumbnail) + thumbnaillaenge <= laenge);

    Tiffinforecfreigeben(info);
    Tiffinforecfreigeben(kette);
    Fensterinhaltloeschen(bild);
    return 0;
}
