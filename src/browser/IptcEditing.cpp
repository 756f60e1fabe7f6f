#include "browser/IptcEditing.h"

#include <string>

#include "formats/core/PngExtras.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "formats/tiffjpeg/TiffSurgery.h"
#include "metadata/IptcStorage.h"
#include "platform/memory/MacMemory.h"

OSErr Iptcmetadatenaktualisieren(const FSSpec& datei, OSType format, const Str255& endung, Handle iptc, Handle paket,
                                 bool, bool exifaktualisieren) {
    // Camera raw files keep their metadata in an XMP sidecar.
    if (Extensionindicatesseparatexmpfile(endung)) {
        if (!paket || GetHandleSize(paket) <= 0) return noErr;
        std::string pfad;
        if (pv::files::SpecToPath(datei, pfad) != noErr) return -2;
        const std::string seitenwagen = pv::metadata::detail::Sidecarpfad(pfad);
        if (seitenwagen.empty()) return -2;
        const SInt8 zustand = HGetState(paket);
        HLock(paket);
        const OSErr status =
            pv::metadata::detail::Seitenwagenschreiben(seitenwagen, *paket, std::size_t(GetHandleSize(paket)));
        HSetState(paket, zustand);
        return status;
    }
    if (format == FourCC("JPEG")) {
        // The new record and packet take the place of the file's own.
        Jpegmetadatenargumente a;
        a.datei = datei;
        a.iptc = iptc;
        a.iptcersetzen = iptc != nullptr;
        a.xmp = paket;
        a.xmpersetzen = paket != nullptr;
        a.modus = 0;
        a.dateityp = format;
        a.exifabgleichen = exifaktualisieren;
        return Metadateninjpegdateieinfuegen(a);
    }
    if (format == FourCC("TIFF")) return Iptcintiffeinfuegen(datei, iptc, paket, true);
    if (format == FourCC("PNGf")) return Iptcinpngeinfuegen(datei, paket);
    Iptcaddanparesource(datei, iptc, false, true, 0);
    return noErr;
}
