// A PICT file as a one-page PDF for the batch: the picture is drawn at its
// own resolution into a 32-bit buffer on white, and the buffer becomes the
// page, as large in points as the picture's frame.
#include <span>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvPDF.h"
#include "bridges/PrvPdfPages.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

namespace {
constexpr SInt32 kPictPdfSeitemax = 8096;  // the largest side drawn, in pixels
}  // namespace

OSErr PrvPictFileToPDF(const FSSpec& quelle, const FSSpec& ziel) {
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    if (PrvReadFileData(quelle, daten, laenge) != noErr || !daten) {
        if (daten) DisposePtr(daten);
        return ioErr;
    }
    const std::span<const UInt8> alles(reinterpret_cast<const UInt8*>(daten), std::size_t(laenge));
    // The picture behind the file's 512-byte header; a bare picture as it is.
    PictInfo info;
    std::span<const UInt8> bild;
    if (alles.size() > 512 && pv::qd::PictureInfo(alles.subspan(512), info)) bild = alles.subspan(512);
    else if (pv::qd::PictureInfo(alles, info)) bild = alles;
    OSErr status = paramErr;
    const SInt32 breite = info.sourceRect.right - info.sourceRect.left;
    const SInt32 hoehe = info.sourceRect.bottom - info.sourceRect.top;
    GWorldPtr gw = nullptr;
    if (!bild.empty() && breite >= 1 && hoehe >= 1 && breite <= kPictPdfSeitemax && hoehe <= kPictPdfSeitemax) {
        status = OSErr(PrvNewGWorld(&gw, breite, hoehe, 32, nullptr));
        if (status == noErr && !gw) status = memFullErr;
    }
    if (status == noErr) {
        CGrafPtr alt = nullptr;
        GDHandle altgeraet = nullptr;
        GetGWorld(&alt, &altgeraet);
        SetGWorld(gw, nullptr);
        const Rect r{0, 0, SInt16(hoehe), SInt16(breite)};
        BackColor(whiteColor);
        EraseRect(&r);
        const bool gezeichnet = pv::qd::DrawPictureData(bild, r);
        SetGWorld(alt, altgeraet);
        if (!gezeichnet) status = paramErr;
    }
    if (status == noErr) {
        const double hres = info.hRes > 0 ? double(info.hRes) / 65536.0 : 72.0;
        const double vres = info.vRes > 0 ? double(info.vRes) / 65536.0 : 72.0;
        status = OSErr(PrvWritePDFFile(&hres, &vres, &gw, 1, ziel, nullptr, false, 0));
    }
    if (gw) PrvDisposeGWorld(&gw);
    DisposePtr(daten);
    return status;
}
