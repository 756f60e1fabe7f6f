// Windows metafile to PDF for the batch: the reader's header reading, scan
// and replay drawing into one PDF page instead of a pixel buffer, so lines,
// shapes and text stay vectors and bitmaps are embedded as images.
#include "formats/vector/MetafileToPdf.h"

#include "bridges/PrvFiles.h"
#include "bridges/PrvPDF.h"
#include "formats/vector/Wmf.h"
#include "foundation/UpperCalls.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

OSErr Convertwmftopdf(const FSSpec& quelle, const FSSpec& ziel) {
    using namespace pv::wmf;
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    if (PrvReadFileData(quelle, daten, laenge) != noErr || !daten) {
        if (daten) DisposePtr(daten);
        return ioErr;
    }
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    OSErr status = memFullErr;
    if (bild) {
        status = paramErr;  // not a metafile drawn here
        const auto* d = reinterpret_cast<const UInt8*>(daten);
        Wmfrec rec;
        double aufloesung = 0;
        SInt32 breite = 0, hoehe = 0;
        if (Wmfkopflesen(rec, d, laenge, Str255(quelle.name), &aufloesung) && !rec.enhanced &&
            Wmfrahmenbestimmen(rec, bild, d, laenge) && Wmfgroessebestimmen(rec, kPdfgrenze, kPdfgrenze, breite, hoehe)) {
            if (aufloesung > 0) bild->Aufloesungx = bild->Aufloesungy = aufloesung;
            bild->Bildbreite = breite;
            bild->Bildhoehe = hoehe;
            bild->Bildtiefe = 32;
            rec.objekte.assign(std::size_t(rec.objektanzahl), std::nullopt);
            CGContextRef context = nullptr;
            status = OSErr(PrvCreatePDFFile(ziel, &context));
            if (status == noErr && !context) status = memFullErr;
            if (status == noErr) {
                const CGRect box = CGRectMake(0, 0, breite, hoehe);
                CGContextBeginPage(context, &box);
                Wmfabspielen(rec, bild, d, laenge, nullptr, context);
                CGContextEndPage(context);
                CGContextFlush(context);
                status = OSErr(PrvClosePDFContext(&context));
            }
        }
        pv::services::Fensterinhaltloeschen(bild);
    }
    DisposePtr(daten);
    return status;
}
