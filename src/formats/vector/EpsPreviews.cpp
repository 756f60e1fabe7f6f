// EPS previews (see EpsPreviews.h).
#include "formats/vector/EpsPreviews.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Geometry.h"
#include "foundation/NewImage.h"
#include "foundation/UpperCalls.h"
#include "foundation/ValueExchange.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/resources/Resources.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kEpsPreviewsPictid = 256;
// A TIFF preview is a small picture: larger sections are not read.
constexpr std::size_t kEpsPreviewsHoechstens = std::size_t(64) << 20;

// Builds the value from four bytes, lowest first, so the bytes C5 D0 D3 C6 give 0xC6D3D0C5. The
// cast before the shift keeps a top byte of 0x80 or more out of signed arithmetic. The caller must
// make sure that i + 3 is still inside the span.
UInt32 EpsPreviewsLE32(std::span<const UInt8> d, std::size_t i) {
    return UInt32(d[i]) | UInt32(d[i + 1]) << 8 | UInt32(d[i + 2]) << 16 | UInt32(d[i + 3]) << 24;
}

// 'PICT' 256 of the resource fork (a copy), nil without.
Handle EpsPreviewsPict(const std::string& pfad) {
    std::vector<UInt8> fork;
    if (pv::files::ReadResourceFork(pfad, fork) != noErr || fork.empty()) return nullptr;
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = pv::res::OpenResourceBytes(fork, fsRdPerm);
    Handle bild = nullptr;
    if (ref != -1) {
        UseResFile(ref);
        if (Handle h = Get1Resource(FourCC("PICT"), kEpsPreviewsPictid)) {
            bild = h;
            // Detached before CloseResFile, because closing a resource file releases the resources
            // that still belong to it. From here on the handle belongs to the caller, who has to
            // dispose of it.
            DetachResource(h);
        }
        CloseResFile(ref);
    }
    // Restores the current resource file on the path where the fork could not be opened as well.
    UseResFile(vorher);
    return bild;
}

// The inner rectangle that a framed preview fills.
Rect EpsPreviewsInnen(const Rect& rechteck) {
    Rect innen = rechteck;
    InsetRect(&innen, 1, 1);
    return innen;
}

bool EpsPreviewsTiffzeichnen(std::vector<UInt8>& tiff, const Rect& rechteck) {
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) return false;
    Initfuerneuesbild(bild);
    Ptr puffer = NewPtr(Size(tiff.size()));
    bool gezeichnet = false;
    if (puffer) {
        std::memcpy(puffer, tiff.data(), tiff.size());
        FSSpec leer{};
        bool abgebrochen = false;
        const Rect innen = EpsPreviewsInnen(rechteck);
        const bool gelesen = Tiff_auspacken(bild, puffer, SInt32(tiff.size()), leer, 1, nullptr, false, 0, 0, nullptr,
                                            abgebrochen, nullptr);
        if (puffer) DisposePtr(puffer);
        if (gelesen && bild->Bildgworld && bild->Bildbreite > 0 && bild->Bildhoehe > 0) {
            // Rect coordinates are 16-bit, so larger sides are cut: a picture 40000 pixels wide is
            // drawn from its first 32767 columns.
            const Rect quelle{0, 0, SInt16(std::min<SInt32>(bild->Bildhoehe, 32767)),
                              SInt16(std::min<SInt32>(bild->Bildbreite, 32767))};
            Rect r = quelle;
            AinBZentrierenMitScale(r, innen);
            GrafPtr port = nullptr;
            GetPort(&port);
            {
                pv::bridges::GWorldLock sperre(bild->Bildgworld);
                CopyBits(GetPortBitMapForCopyBits(bild->Bildgworld), GetPortBitMapForCopyBits(port), &quelle, &r,
                         ditherCopy, nullptr);
            }
            // Grown by one pixel, the frame lies around the picture instead of over its edge. It
            // still falls inside rechteck, because the picture was fitted into a rectangle one
            // pixel smaller on each side.
            InsetRect(&r, -1, -1);
            FrameRect(&r);
            gezeichnet = true;
        }
    }
    // The whole record goes (its EXIF data, colour table and buffers with it).
    pv::services::Fensterinhaltloeschen(bild);
    if (bild) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeGWorld(&bild->Alphagworld);
        Disposebildptr(bild);
    }
    return gezeichnet;
}

}  // namespace

bool Displayepspreview(const FSSpec& datei, SInt32 datenlaenge, const Rect& rechteck) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    // The resource fork comes first: once it yields a picture, the data fork is not opened and the
    // result is true.
    if (Handle bild = EpsPreviewsPict(pfad)) {
        Rect r{};
        Pvgetpictureframe(bild, r);
        OffsetRect(&r, SInt16(-r.left), SInt16(-r.top));
        AinBZentrierenMitScale(r, EpsPreviewsInnen(rechteck));
        DrawPicture(reinterpret_cast<PicHandle>(bild), &r);
        InsetRect(&r, -1, -1);
        FrameRect(&r);
        DisposeHandle(bild);
        return true;
    }
    // The DOS EPS header: 30 bytes, then the TIFF section where it says.
    std::ifstream f(pfad, std::ios::binary);
    if (!f) return false;
    std::vector<UInt8> kopf(30);
    f.read(reinterpret_cast<char*>(kopf.data()), 30);
    if (f.gcount() != 30) return false;
    f.seekg(0, std::ios::end);
    const std::streamoff groesse = f.tellg();
    if (groesse < 30) return false;
    std::size_t ende = std::size_t(groesse);
    // A datenlaenge of 0 or less sets no limit of its own, and one beyond the file is ignored, so
    // ende stays at or below the real file size.
    if (datenlaenge > 0 && std::size_t(datenlaenge) < ende) ende = std::size_t(datenlaenge);
    if (EpsPreviewsLE32(kopf, 0) != 0xC6D3D0C5u) return false;
    const std::size_t a = EpsPreviewsLE32(kopf, 20), n = EpsPreviewsLE32(kopf, 24);
    // The start is compared with ende before it is subtracted, so ende - a cannot wrap around.
    // With ende 1000 and a 30, a length of 970 passes and 971 is refused. The size limit also
    // holds before the vector is allocated.
    if (a == 0 || n == 0 || n > kEpsPreviewsHoechstens || a > ende || n > ende - a) return false;
    std::vector<UInt8> tiff(n);
    f.seekg(std::streamoff(a));
    f.read(reinterpret_cast<char*>(tiff.data()), std::streamsize(n));
    if (std::size_t(f.gcount()) != n) return false;
    return EpsPreviewsTiffzeichnen(tiff, rechteck);
}
