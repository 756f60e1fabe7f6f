// Fuzz target: medical images through the DICOM reader, by load code and in
// the content trial, with the outside converter switched off (no input may
// start a program).

#include "formats/raster2/Dicom.h"
#include "formats/raster2/Raster2Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzDicom(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = [] {
        pv::dicom::SetConverterEnabled(false);
        return pv::fuzz::SetUpReaders(SInt64(1) << 20);
    }();
    (void)setUp;
    for (bool probe : {false, true}) {
        pv::fuzz::RunReader(data, size, [probe](Bildrec* bild, Ptr& buffer, SInt32 length) {
            FSSpec datei{};
            datei.name = Str63("fuzz.dcm");
            Prozentdialogrec* prozent = nullptr;
            bool abgebrochen = false;
            Ladeoptionen optionen{};
            optionen.Grauwertfenstereigenes = 1;
            const bool ok = Dicomauspacken(bild, buffer, length, probe, Str255(datei.name), pv::fuzz::kOpenModeBatch,
                                           prozent, datei, abgebrochen, &optionen);
            pv::fuzz::CheckImage(bild, ok);
        });
    }
    return 0;
}
