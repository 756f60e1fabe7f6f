// Fuzz target for slice files: the bytes read into a 640 x 480 image that
// already holds one slice. Whatever the file says, the image never holds
// more than the limit of slices, every slice lies within the image, none
// overlaps another, and writing the slices back gives a well-formed file.
#include <vector>

#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"
#include "targets/Check.h"
#include "targets/Targets.h"
#include "tools/Slices.h"
#include "windows/CloseImage.h"

int PvFuzzSliceFile(const std::uint8_t* data, std::size_t size) {
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) return 0;
    bild->Bildbreite = 640;
    bild->Bildhoehe = 480;
    pv::slices::Sliceanhaengen(bild, Rect{100, 100, 200, 200}, "x", "y");
    pv::slices::Slicedateilesen(bild, data, size);
    const SInt32 n = pv::slices::Slicezahl(bild);
    pv::fuzz::Check(n >= 1 && n <= kSlicemaxanzahl);
    const auto* e = reinterpret_cast<const Sliceeintrag*>(*bild->Slices);
    for (SInt32 i = 0; i < n; ++i) {
        const Rect& r = e[i].rechteck;
        pv::fuzz::Check(r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= 640 &&
                        r.bottom <= 480);
        pv::fuzz::Check(!pv::slices::Sliceueberlappt(bild, r, i));
    }
    const std::vector<UInt8> datei = pv::slices::Slicedateischreiben(bild);
    pv::fuzz::Check(datei.size() == pv::slices::kSlicedateikopf + std::size_t(n) * pv::slices::kSlicesatzrev2);
    (void)pv::slices::Slicemaptext(bild);
    Slicesfreigeben(bild);
    Disposebildptr(bild);
    return 0;
}
