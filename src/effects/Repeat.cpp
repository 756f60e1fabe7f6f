/*
 * Tiles an image by building the enlarged buffers first and swapping them in once all of them
 * exist. Funktionrepeat asks for the counts and reports a failure; Kachelnundersetzen has
 * Gekachelt make the pixels and the alpha channel, saves an undo level if asked, and replaces
 * buffers and sizes. Kacheln enters at that second step, so its caller takes care of undo and
 * redraw.
 */
#include "effects/Repeat.h"

#include <algorithm>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "windows/WindowTitles.h"

namespace {

// Items 4 and 6 are the text fields for the copies across and down.
enum : SInt16 { kOk = 1, kAbbrechen = 2, kQuer = 4, kHoch = 6 };

// A buffer of quer x hoch copies of `quelle`, of its depth and colour table.
OSErr Gekachelt(GWorldPtr quelle, CTabHandle tabelle, SInt32 quer, SInt32 hoch, GWorldPtr& ziel) {
    ziel = nullptr;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(quelle, &w, &h);
    const SInt64 nb = SInt64(w) * quer, nh = SInt64(h) * hoch;
    // Rectangles hold signed 16-bit coordinates, so 32767 is the longest side. A width of 2000
    // fits 16 times (32000), but 17 times (34000) ends in memFullErr. The 64-bit products cannot
    // wrap before this test.
    if (nb > 0x7FFF || nh > 0x7FFF) return memFullErr;
    const SInt32 status = PrvNewGWorld(&ziel, SInt32(nb), SInt32(nh), SInt16(PrvGetPixelDepth(quelle)), tabelle);
    if (status != noErr || !ziel) {
        // A missing buffer counts as a failure even if the status was noErr, so the caller never
        // gets noErr with nil.
        ziel = nullptr;
        return OSErr(status != noErr ? status : memFullErr);
    }
    const Rect q{0, 0, SInt16(h), SInt16(w)};
    GWorldRetten();
    for (SInt32 r = 0; r < hoch; ++r)
        for (SInt32 c = 0; c < quer; ++c) {
            Rect z = q;
            // With tiles of 100 x 50, column 2 of row 1 lands at 200, 50.
            OffsetRect(&z, SInt16(c * w), SInt16(r * h));
            Prvcopybitsgworldtogworld(quelle, ziel, q, z, srcCopy, nullptr);
        }
    GWorldRestaurieren();
    return noErr;
}

}  // namespace

namespace {

// The tiled pixels and channel made, then handed to the image (with the
// undo level in between when asked): a failure leaves everything as it was.
OSErr Kachelnundersetzen(Bildrec* bild, SInt32 quer, SInt32 hoch, bool mitundo) {
    // A count of 1 is accepted here; the range 2 to 20 belongs to the dialog.
    if (!bild || !bild->Bildgworld || quer < 1 || hoch < 1) return paramErr;
    GWorldPtr pixel = nullptr, alpha = nullptr;
    OSErr status = Gekachelt(bild->Bildgworld, bild->Bildfarbtabelle, quer, hoch, pixel);
    // The channel is tiled as it is, at its own depth, so every tile keeps
    // its transparency whatever the image's depth.
    if (status == noErr && bild->Alphagworld)
        status = Gekachelt(bild->Alphagworld, bild->Alphafarbtabelle, quer, hoch, alpha);
    if (status != noErr) {
        // Reached also when the pixels were made but the channel was not, so the finished buffer
        // is released as well.
        PrvDisposeGWorld(&pixel);
        PrvDisposeGWorld(&alpha);
        return status;
    }
    // Saved after the new buffers exist, so a failure leaves no needless level, and before the old
    // pixels are disposed of, while they can still be kept.
    if (mitundo) Bildretten(bild, kUndotextrepeat, kUndoinhaltpixelgeometrie + kUndoinhaltpixel, true);
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = pixel;
    if (alpha) {
        PrvDisposeGWorld(&bild->Alphagworld);
        bild->Alphagworld = alpha;
    }
    // The recorded sides must grow together with the buffer that was just installed.
    bild->Bildbreite *= quer;
    bild->Bildhoehe *= hoch;
    return noErr;
}

}  // namespace

namespace pv::effects {
OSErr Kacheln(Bildrec* bild, SInt32 quer, SInt32 hoch) { return Kachelnundersetzen(bild, quer, hoch, false); }
}  // namespace pv::effects

OSErr Funktionrepeat(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr || !G_dialogposptr) return paramErr;
    Parameterrec& p = *G_origingParameterPtr;
    // Checked before display because the stored numbers may be out of range, and again after OK
    // because the typed ones may be.
    Bereichstest(p.Editrepeatx, 2, 20);
    Bereichstest(p.Editrepeaty, 2, 20);
    SInt32& position = G_dialogposptr->pos[kRepeatdialogposslot];
    DialogRef d = Modalzeichnennoshow(kRepeatdialogid, position);
    if (!d) return noErr;
    Integersetzen(d, kQuer, p.Editrepeatx);
    Integersetzen(d, kHoch, p.Editrepeaty);
    Itemtextselektieren(d, kQuer);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
    } while (item != kOk && item != kAbbrechen);
    if (item == kOk) {
        p.Editrepeatx = Integerholen(d, kQuer);
        p.Editrepeaty = Integerholen(d, kHoch);
        Bereichstest(p.Editrepeatx, 2, 20);
        Bereichstest(p.Editrepeaty, 2, 20);
    }
    ModalLoeschen(d, position);
    if (item != kOk) return noErr;

    const OSErr status = Kachelnundersetzen(bild, p.Editrepeatx, p.Editrepeaty, true);
    if (status != noErr) {
        // The image still has its old size after a failure, so the products give the size that was
        // attempted. They are formed in 64 bits and capped: 100000 x 100000 pixels at 4 bytes
        // exceed what SInt32 holds, so 0x7FFFFFFF is reported.
        const SInt64 breite = SInt64(bild->Bildbreite) * p.Editrepeatx, hoehe = SInt64(bild->Bildhoehe) * p.Editrepeaty;
        Keinspeicher(SInt32(std::min<SInt64>(breite * hoehe * 4, 0x7FFFFFFF)), SInt32(std::min<SInt64>(breite, 0x7FFFFFFF)),
                     SInt32(std::min<SInt64>(hoehe, 0x7FFFFFFF)), bild->Bildtiefe, 0);
        return status;
    }
    Bildgeaendert(bild, true, true, true, true);
    if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    if (bild->Bildinfofenster) Invalfenster(bild->Bildinfofenster);
    return noErr;
}
