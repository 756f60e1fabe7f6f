#include "foundation/FilmKinds.h"

#include "records/Bildrec.h"

bool Filmworkslikegif(const Bildrec* bild) {
    if (!bild) return false;
    for (OSType kind : {FourCC("GIFf"), FourCC("EIDI"), FourCC("BioR"), FourCC(".RM "), FourCC("ILBM"),
                        FourCC("FITS"), FourCC(".MRC")}) {
        if (bild->Filmtyp == kind) return true;
    }
    return false;
}
