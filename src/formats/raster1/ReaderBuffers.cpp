/*
 * Makes an image's pixel buffer and colour table and releases the two together; a failed creation
 * runs the release itself, yet the size fields written at its start keep the new values.
 */
#include "formats/raster1/ReaderBuffers.h"

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/Offscreen.h"
#include "platform/graphics/ImageFiles.h"
#include "records/Bildrec.h"

bool Bildpuffermachen(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt16 tiefe, SInt32 modus) {
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    // An oversized picture becomes an ordinary memory error here, so it skips the allocation but
    // shares its alert.
    SInt32 err = pv::graphics::PictureTooLarge(breite, hoehe) ? memFullErr : noErr;
    if (err == noErr)
        err = Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, tiefe, bild->Bildpalette, &bild->Bildfarbtabelle);
    if (err == noErr) return true;
    Systemalrtausfuehren(SInt16(err), Str255(), modus);
    Bildpufferfreigeben(bild);
    return false;
}

void Bildpufferfreigeben(Bildrec* bild) {
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
}
