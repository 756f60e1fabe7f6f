/*
 * Changes the size of an image's selection and edits the link and file name of a slice, each
 * through its own modal dialog. The selection dialog keeps its amounts in the settings and passes
 * them to Auswahlgroesseaendern, which works on a copy of the region in image coordinates, ends
 * the old selection and sets the new one. The slice dialog hangs a small record on its window so
 * that its event filter can compare the typed file name with the other slices and switch OK on or
 * off. Both read their fields before the dialog is removed and change the image only after that.
 */
#include "effects/SelectionExpand.h"

#include <algorithm>
#include <string>

#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/SysBeep.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowTitles.h"

namespace {

// OK and Abbrechen have the same item numbers in both dialogs, so the slice dialog uses these two
// as well.
enum : SInt16 { kSelectionExpandOk = 1, kSelectionExpandAbbrechen = 2, kSelectionExpandBreite = 4, kSelectionExpandHoehe = 7 };
enum : SInt16 { kLink = 3, kDateiname = 5 };

// Region and rectangle coordinates are 16 bits wide. Clamping keeps the sign of large values:
// 40000 becomes 32767, where a plain cast would give -25536.
short Kurz(SInt64 v) { return short(std::clamp<SInt64>(v, -32767, 32767)); }

}  // namespace

namespace pv::effects {

void Auswahlgroesseaendern(Bildrec* bild, SInt32 dx, SInt32 dy) {
    if (!bild || !bild->Markierungsregion) return;
    // Both regions are allocated before the image is touched, so running out of memory leaves the
    // selection as it was.
    RgnHandle region = NewRgn();
    RgnHandle bildflaeche = NewRgn();
    if (!region || !bildflaeche) {
        if (region) DisposeRgn(region);
        if (bildflaeche) DisposeRgn(bildflaeche);
        return;
    }
    CopyRgn(bild->Markierungsregion, region);
    // The stored region is relative to the selection's rectangle. With left 100 and top 50 it is
    // moved by (100, 50) to lie where it belongs in the image, which the cut against the image
    // area needs.
    OffsetRgn(region, Kurz(bild->Markierungsrect.left), Kurz(bild->Markierungsrect.top));
    // InsetRgn shrinks for positive amounts, so the sign is turned: dx = 5 insets by -5 and grows
    // each side by 5. Widening to 64 bits first keeps the negation of the smallest SInt32 from
    // overflowing.
    InsetRgn(region, Kurz(-SInt64(dx)), Kurz(-SInt64(dy)));
    const Rect bildrect{0, 0, Kurz(bild->Bildhoehe), Kurz(bild->Bildbreite)};
    RectRgn(bildflaeche, &bildrect);
    SectRgn(region, bildflaeche, region);
    // Read before Markierungloeschen ends the selection this flag describes.
    const bool rechteckig = bild->Markierungrechteckig;
    Markierungloeschen(bild, true, true);
    if (!EmptyRgn(region)) {
        Rect box{};
        GetRegionBounds(region, &box);
        // Back to a region that starts at (0, 0), the form in which the image keeps it; its place
        // is passed separately as the box.
        OffsetRgn(region, SInt16(-box.left), SInt16(-box.top));
        Pvsetselection(bild, box.left, box.top, box.right, box.bottom, region, rechteckig);
    }
    DisposeRgn(region);
    DisposeRgn(bildflaeche);
}

}  // namespace pv::effects

void Expandcontractselection(Bildrec* bild) {
    if (!bild || !bild->Markierungsregion || !G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    SInt32& position = G_dialogposptr->pos[kAuswahlgroessedialogposslot];
    DialogRef d = Modalzeichnennoshow(kAuswahlgroessedialogid, position);
    if (!d) return;
    Integersetzen(d, kSelectionExpandBreite, p.Editexpandx);
    Integersetzen(d, kSelectionExpandHoehe, p.Editexpandy);
    Itemtextselektieren(d, kSelectionExpandBreite);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
    } while (item != kSelectionExpandOk && item != kSelectionExpandAbbrechen);
    if (item == kSelectionExpandOk) {
        // The clamped amounts are also what the dialog shows next time: a typed 250 is stored as
        // 100. Abbrechen leaves the settings alone.
        p.Editexpandx = std::clamp<SInt32>(Integerholen(d, kSelectionExpandBreite), -100, 100);
        p.Editexpandy = std::clamp<SInt32>(Integerholen(d, kSelectionExpandHoehe), -100, 100);
    }
    ModalLoeschen(d, position);
    // Runs once the dialog is gone, so the amounts come from the settings and no longer from its
    // fields.
    if (item == kSelectionExpandOk) pv::effects::Auswahlgroesseaendern(bild, p.Editexpandx, p.Editexpandy);
}

// ---- The link of a slice

namespace {

// Lives on the stack of Editsliceurl and is reached through the window's reference value, so it is
// valid only while that function runs.
struct Slicelinkrec {
    Bildrec* bild = nullptr;
    SInt32 index = 0;
};

Str255 Handletext(Handle h) {
    if (!h) return Str255();
    // A Str255 holds at most 255 characters, so longer text is cut. A null handle has already
    // given the empty string.
    const Size n = std::min<Size>(GetHandleSize(h), 255);
    return Str255(std::string(*h, std::size_t(std::max<Size>(n, 0))));
}

// The caller owns the result. Empty text gives a handle of size 0, so null means only that the
// allocation failed. Copying starts at data + 1 because the first byte is the length.
Handle Texthandle(const Str255& text) {
    Handle h = NewHandle(Size(text.length()));
    if (h && text.length() > 0) BlockMoveData(text.data + 1, *h, Size(text.length()));
    return h;
}

// The file name may be empty or must differ from every other slice's.
bool Dateinameerlaubt(const Bildrec* bild, SInt32 index, const Str255& name) {
    if (name.length() == 0 || !bild->Slices) return true;
    // The smaller of the stored count and the number of entries that fit in the handle, so the
    // loop cannot read past the block.
    const SInt32 anzahl = std::min<SInt32>(bild->Sliceanzahl, SInt32(GetHandleSize(bild->Slices) / Size(sizeof(Sliceeintrag))));
    for (SInt32 i = 0; i < anzahl; ++i) {
        if (i == index) continue;
        const Str255 andere = Handletext(reinterpret_cast<const Sliceeintrag*>(*bild->Slices)[i].text1);
        if (andere.length() > 0 && EqualString(andere.data, name.data, false, false)) return false;
    }
    return true;
}

bool Eingabeerlaubt(DialogRef d) {
    const auto* rec = reinterpret_cast<const Slicelinkrec*>(GetWRefCon(GetDialogWindow(d)));
    if (!rec) return true;
    Str255 name;
    Itemtextholen(d, kDateiname, name);
    return Dateinameerlaubt(rec->bild, rec->index, name);
}

Boolean Slicefilter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    // Runs for the events passed to the filter, so OK follows the typing; the event then goes on
    // to the usual handling.
    Controlflagsetzen(d, kSelectionExpandOk, Eingabeerlaubt(d));
    return Rahmenfilter(d, e, item);
}

}  // namespace

void Editsliceurl(Bildrec* bild, SInt32 index) {
    if (!bild || !bild->Slices || index < 0 || !G_dialogposptr) return;
    if (index >= std::min<SInt32>(bild->Sliceanzahl, SInt32(GetHandleSize(bild->Slices) / Size(sizeof(Sliceeintrag)))))
        return;
    SInt32& position = G_dialogposptr->pos[kSlicelinkdialogposslot];
    DialogRef d = Modalzeichnennoshow(kSlicelinkdialogid, position);
    if (!d) return;
    Slicelinkrec rec{bild, index};
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&rec));
    const Sliceeintrag& s = reinterpret_cast<const Sliceeintrag*>(*bild->Slices)[index];
    ItemTextSetzen(d, kLink, Handletext(s.text2));
    ItemTextSetzen(d, kDateiname, Handletext(s.text1));
    Itemtextselektieren(d, kLink);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Controlflagsetzen(d, kSelectionExpandOk, Eingabeerlaubt(d));
        Modalwartenauftaste(d, item, Slicefilter, true, true);
    } while (item != kSelectionExpandOk && item != kSelectionExpandAbbrechen);
    // OK answered while the name clashes (a key or a script) keeps the old
    // texts: two slices never share a file name.
    const bool erlaubt = Eingabeerlaubt(d);
    Str255 link, name;
    Itemtextholen(d, kLink, link);
    Itemtextholen(d, kDateiname, name);
    ModalLoeschen(d, position);
    if (item != kSelectionExpandOk) return;
    if (!erlaubt) {
        SysBeep(1);
        return;
    }
    // Both handles must exist before the old ones are disposed. If one fails, the other is
    // released and the slice keeps both old texts.
    Handle neulink = Texthandle(link), neuname = Texthandle(name);
    if (!neulink || !neuname) {
        if (neulink) DisposeHandle(neulink);
        if (neuname) DisposeHandle(neuname);
        return;
    }
    // The reference is taken only after the allocations, because allocating can move the block
    // behind bild->Slices and leave an earlier reference dangling.
    Sliceeintrag& e = reinterpret_cast<Sliceeintrag*>(*bild->Slices)[index];
    if (e.text2) DisposeHandle(e.text2);
    if (e.text1) DisposeHandle(e.text1);
    e.text2 = neulink;
    e.text1 = neuname;
    Bildgeaendert(bild, true, false, false, false);
}
