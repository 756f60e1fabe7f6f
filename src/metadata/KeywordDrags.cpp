/*
 * Carries keywords from the palette's lists onto a category row as one drag of 'keyW' items.
 * Keyworddragstarten owns the drag, its region and its image, and has Keyworddragdatenerzeugen
 * fill them from the selection flags in G_keywordwindowrec. While the drag runs, the tracking
 * handler notes the row under the mouse in Zielzeile, and the receive handler reads that row to
 * find the target category. The drop takes its strings from the drag items but removes the old
 * entries by their selection flags, so the selection has to stay unchanged until the drop is done.
 */
#include "metadata/KeywordDrags.h"

#include <algorithm>
#include <cstring>

#include "records/BrowserRecords.h"
#include "records/WindowRecords.h"
#include "bridges/PrvMemory.h"
#include "bridges/PrvNames.h"
#include "foundation/Alerts.h"
#include "foundation/InternalFonts.h"
#include "foundation/Offscreen.h"
#include "metadata/KeywordPalette.h"
#include "platform/ui/MacWindows.h"
#include "prefs/SettingsSnapshot.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Istypeavailable;

namespace {

constexpr FlavorType kKeyW = FourCC("keyW");
// One length byte and up to 255 characters fill this size exactly.
constexpr Size kKeyWgroesse = 256;
constexpr SInt16 kZubielemeldung = 234;  // list 400: the category would hold too many keywords

// The row frame of visible row r of the category list, drawn with an
// exclusive-or pen: drawing it twice removes it.
void Zeilenrahmen(SInt32 zeile) {
    Keywordfensterrec& k = G_keywordwindowrec;
    Rect links;
    Keywordgetleftlist(links);
    Rect port;
    GetWindowPortBounds(k.Keywordfenster, &port);
    const SInt32 oben = k.Zeilenhoehe * zeile;
    // Local coordinates, counted from the first visible row: with a row height of 15, row 2 runs
    // from 30 to 45.
    Rect r{SInt16(oben), port.left, SInt16(oben + k.Zeilenhoehe), SInt16(port.left + (links.right - links.left))};
    PenState alt;
    GetPenState(&alt);
    PenMode(patXor);
    FrameRect(&r);
    SetPenState(&alt);
}

// Takes the frame away by drawing it a second time, so Zielzeile and the row height must still be
// those it was drawn with. A row of -1 means that no frame is on screen, which makes a repeated
// call harmless.
void Rahmenweg() {
    Keywordfensterrec& k = G_keywordwindowrec;
    if (k.Zielzeile >= 0) Zeilenrahmen(k.Zielzeile);
    k.Zielzeile = -1;
}

// `zeile` comes in the current port's local coordinates and is moved to global ones, which the
// Drag Manager expects for the region and the bounds. The first row replaces the empty bounds,
// later ones widen them.
void Hinzufuegen(RgnHandle region, Rect& bounds, Rect zeile) {
    Point ecke{zeile.top, zeile.left};
    LocalToGlobal(&ecke);
    OffsetRect(&zeile, SInt16(ecke.h - zeile.left), SInt16(ecke.v - zeile.top));
    RgnHandle r = NewRgn();
    RectRgn(r, &zeile);
    UnionRgn(region, r, region);
    DisposeRgn(r);
    if (EmptyRect(&bounds)) bounds = zeile;
    else UnionRect(&bounds, &zeile, &bounds);
}

}  // namespace

// The items get their data when they are added, so nothing is left to be delivered on demand and a
// request is refused.
OSErr Keywordsenddataproc(FlavorType, void*, DragItemRef, DragRef) { return badDragFlavorErr; }

void Keywordbildzeile(const UInt8* daten, SInt32 zeile) {
    if (!daten) return;
    // Keywords are kept as UTF-8; older sets may still hold Mac Roman bytes.
    CFStringRef text = PrvCreateCFStringWithBytes(daten + 1, daten[0], kCFStringEncodingUTF8);
    if (!text) text = PrvCreateCFStringWithBytes(daten + 1, daten[0], kCFStringEncodingMacRoman);
    if (!text) return;
    // A Mac Roman character takes at most three bytes in UTF-8, so 255 of them need 765 bytes and
    // fit.
    char utf8[4 * 256] = {};
    CFIndex laenge = 0;
    PrvCFStringToUTF8(text, utf8, CFIndex(sizeof utf8), &laenge);
    PrvCFRelease(&text);
    // Rows are 14 pixels high and the baseline lies 3 above the row's lower edge: row 1 is drawn
    // at 11, row 2 at 25.
    MoveTo(2, SInt16(14 * zeile - 3));
    pv::qd::DrawUtf8Text(std::string_view(utf8, std::size_t(laenge)));
}

// Works in two passes: the first adds the items from the selection and collects the row outlines,
// the second reads the items back from the drag and draws them into the image. The image belongs
// to the caller, who has to dispose it even when an error comes back after it was made.
OSErr Keyworddragdatenerzeugen(DragRef drag, DragItemRef& item, Rect& bounds, RgnHandle region, GWorldPtr& image) {
    Keywordfensterrec& k = G_keywordwindowrec;
    image = nullptr;
    bounds = Rect{};
    Rect links, rechts;
    Keywordgetleftlist(links);
    Keywordgetrightlist(rechts);
    SetPortWindowPort(k.Keywordfenster);
    Genevasetzen();
    TextSize(12);
    FontInfo fi{};
    GetFontInfo(&fi);
    const SInt32 zeile = fi.ascent + fi.descent;
    Rect port;
    GetWindowPortBounds(k.Keywordfenster, &port);
    const Parameterrec& p = pv::prefs::Settings();
    DragItemRef nummer = 0;
    OSErr status = noErr;
    // Copies the length byte and the characters into a zeroed block, so the rest of the 256 bytes
    // is defined. The first error is kept while the loop goes on; it is returned after the last
    // category.
    auto neu = [&](const Str255& text) {
        UInt8 daten[kKeyWgroesse] = {};
        std::memcpy(daten, text.data, size_t(text.length()) + 1);
        const OSErr e = AddDragItemFlavor(drag, ++nummer, kKeyW, daten, kKeyWgroesse, flavorSenderOnly | flavorNotSaved);
        if (e != noErr && status == noErr) status = e;
    };
    for (size_t i = 0; i < k.Kategorien.size(); ++i) {
        const Keywordkategorie& kat = k.Kategorien[i];
        const bool s = kat.Ausgewaehlt;
        const bool kw = std::any_of(kat.Woerter.begin(), kat.Woerter.end(), [](const Keywordeintrag& w) { return w.Ausgewaehlt; });
        // The category's name goes along when the category is selected without selected keywords,
        // or when keywords are selected and Browserkeywordsetgroup is on. Two selected keywords
        // with that setting on give three items, the name first.
        if ((s && !kw) || (kw && p.Browserkeywordsetgroup)) {
            neu(kat.Name);
            const SInt32 oben = zeile * (SInt32(i) - k.Erstekategorie);
            Hinzufuegen(region, bounds, Rect{SInt16(oben), port.left, SInt16(oben + zeile), SInt16(port.left + links.right - links.left)});
        }
        for (size_t j = 0; j < kat.Woerter.size(); ++j) {
            const Keywordeintrag& w = kat.Woerter[j];
            // A category selected without selected keywords brings all its keywords when
            // Browserkeyworddragsetgroup is on. These get no outline of their own, since the
            // category row stands for them.
            if ((s && !kw && p.Browserkeyworddragsetgroup) || w.Ausgewaehlt) neu(w.Wort);
            if (w.Ausgewaehlt) {
                const SInt32 oben = zeile * (SInt32(j) - k.Erstesstichwort);
                Hinzufuegen(region, bounds, Rect{SInt16(oben), rechts.left, SInt16(oben + zeile), SInt16(rechts.left + rechts.right - rechts.left)});
            }
        }
    }
    if (status != noErr) return status;
    UInt16 anzahl = 0;
    status = CountDragItems(drag, &anzahl);
    FlavorFlags flags = 0;
    if (anzahl == 0 || GetFlavorFlags(drag, 1, kKeyW, &flags) != noErr) return status;
    const SInt32 n = std::min<SInt32>(anzahl, kKeywordziehmax);
    // The largest image, for 39 items, is 14 * 39 + 2 = 548 pixels high.
    const Rect bildrect{0, 0, SInt16(14 * n + 2), 300};
    status = NewGWorld(&image, 32, &bildrect, nullptr, nullptr, 0);
    if (status != noErr || !image) {
        image = nullptr;
        return status ? status : memFullErr;
    }
    PixMapHandle pm = GetGWorldPixMap(image);
    LockPixels(pm);
    // The drawing port is switched from here to GWorldRestaurieren; the loop therefore skips a bad
    // item with continue and does not return.
    GWorldRetten();
    SetGWorld(image, nullptr);
    EraseRect(&bildrect);
    Genevasetzen();
    TextSize(12);
    TextFace(0);
    for (SInt32 i = 1; i <= n; ++i) {
        DragItemRef ref = 0;
        if (GetDragItemReferenceNumber(drag, UInt16(i), &ref) != noErr) continue;
        item = ref;
        UInt8 daten[kKeyWgroesse] = {};
        // GetFlavorData overwrites the size with the real one, so it is set afresh for every item.
        Size groesse = kKeyWgroesse;
        if (GetFlavorData(drag, ref, kKeyW, daten, &groesse, 0) != noErr) continue;
        Keywordbildzeile(daten, i);
    }
    GWorldRestaurieren();
    Point maus{};
    GetMouse(&maus);
    LocalToGlobal(&maus);
    // The image starts at the mouse's column and is centred on it vertically: 3 items with the
    // mouse at 200 give a top of 200 - 21 = 179.
    const Point versatz{SInt16(maus.v - (14 * n) / 2), maus.h};
    return SetDragImage(drag, pm, nullptr, versatz, kDragStandardTranslucency);
}

void Keyworddragstarten(const EventRecord& event) {
    Keywordfensterrec& k = G_keywordwindowrec;
    if (!k.Keywordfenster) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(k.Keywordfenster);
    DragSendDataUPP senden = NewDragSendDataUPP(Keywordsenddataproc);
    L_dragattributes = 4;
    RgnHandle region = NewRgn();
    DragRef drag = nullptr;
    GWorldPtr bild = nullptr;
    OSErr status = NewDrag(&drag);
    DragItemRef item = 0;
    Rect bounds{};
    // From here each step runs only if the one before succeeded, while the cleanup below runs in
    // either case.
    if (status == noErr) status = Keyworddragdatenerzeugen(drag, item, bounds, region, bild);
    if (status == noErr) status = SetDragItemBounds(drag, item, &bounds);
    if (status == noErr) status = SetDragSendProc(drag, senden, nullptr);
    if (status == noErr) status = TrackDrag(drag, &event, region);
    DisposeRgn(region);
    if (drag) DisposeDrag(drag);
    DisposeDragSendDataUPP(senden);
    SetPort(alt);
    if (status != noErr && status != userCanceledErr) Systemalrtausfuehren(status, Str255(), 0);
    // Released after DisposeDrag, because the drag uses the image's pixels until then.
    if (bild) DisposeGWorld(bild);
}

OSErr Keywordtrackingroutine(DragTrackingMessage message, WindowRef window, void*, DragRef drag) {
    Keywordfensterrec& k = G_keywordwindowrec;
    DragAttributes attribute = 0;
    GetDragAttributes(drag, &attribute);
    L_dragattributes = attribute;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(window);
    Rect ablage;
    Keywordgetleftlist(ablage);
    switch (message) {
        case kDragTrackingEnterWindow:
            // Decided once on entry; the messages that follow rely on the flag and do not look at
            // the drag's flavors again.
            k.Akzeptiert = Istypeavailable(drag, kKeyW);
            k.Hervorgehoben = false;
            k.Zielzeile = -1;
            break;
        case kDragTrackingInWindow: {
            if (!k.Akzeptiert) break;
            Point maus{};
            GetDragMouse(drag, &maus, nullptr);
            GlobalToLocal(&maus);
            if (PtInRect(maus, &ablage)) {
                if (!k.Hervorgehoben) {
                    if (pv::ui::drag::ShowHiliteRect(drag, ablage)) k.Hervorgehoben = true;
                }
                // A local mouse position of 37 with a row height of 15 gives row 2. The lower
                // bound of 1 guards the division before the height is measured.
                const SInt32 r = maus.v / std::max<SInt32>(1, k.Zeilenhoehe);
                if (k.Zielzeile >= 0 && k.Zielzeile != r) Rahmenweg();
                // Rows below the last category get no frame. The old one is already gone then, so
                // Zielzeile is -1 and a drop there has no target.
                if (r + k.Erstekategorie < SInt32(k.Kategorien.size()) && r != k.Zielzeile) {
                    k.Zielzeile = r;
                    Zeilenrahmen(r);
                }
            } else if (k.Hervorgehoben) {
                HideDragHilite(drag);
                k.Hervorgehoben = false;
                Rahmenweg();
            }
            break;
        }
        case kDragTrackingLeaveWindow:
            // The drop is delivered before this message: the target was used.
            if (k.Hervorgehoben && k.Akzeptiert) HideDragHilite(drag);
            k.Hervorgehoben = false;
            k.Akzeptiert = false;
            Rahmenweg();
            break;
        default:
            break;
    }
    SetPort(alt);
    return noErr;
}

OSErr Keywordreceiveroutine(WindowRef, void*, DragRef drag) {
    Keywordfensterrec& k = G_keywordwindowrec;
    UInt16 anzahl = 0;
    CountDragItems(drag, &anzahl);
    FlavorFlags flags = 0;
    std::vector<Str255> woerter;
    if (anzahl > 0 && GetFlavorFlags(drag, 1, kKeyW, &flags) == noErr) {
        for (UInt16 i = 1; i <= std::min<SInt32>(anzahl, kKeywordziehmax); ++i) {
            DragItemRef ref = 0;
            UInt8 daten[kKeyWgroesse] = {};
            Size groesse = kKeyWgroesse;
            if (GetDragItemReferenceNumber(drag, i, &ref) != noErr ||
                GetFlavorData(drag, ref, kKeyW, daten, &groesse, 0) != noErr || groesse < 1)
                continue;
            Str255 w;
            // The length byte may not reach beyond the bytes received: with 6 bytes and a length
            // of 9, 5 characters are taken.
            const size_t laenge = std::min<size_t>(daten[0], size_t(groesse - 1));
            w.assign(std::string_view(reinterpret_cast<const char*>(daten + 1), laenge));
            woerter.push_back(w);
        }
    }
    // Zielzeile counts visible rows, so the scroll offset is added to get the category's index.
    const SInt32 ziel = k.Zielzeile + k.Erstekategorie;
    const SInt32 kz = SInt32(woerter.size());
    if (kz > 0 && k.Zielzeile >= 0 && ziel >= 0 && ziel < SInt32(k.Kategorien.size())) {
        Keywordkategorie& zk = k.Kategorien[size_t(ziel)];
        // The drop is refused as a whole: 97 keywords and 3 dropped ones make 100, over the limit
        // of 99.
        if (SInt32(zk.Woerter.size()) + kz > kKeywordsprokategorie) {
            ALRTOK(kZubielemeldung, Str255(), Str255(), 0);
        } else {
            // The last category that is selected or holds a selected keyword counts as the source;
            // a drop back onto it changes nothing.
            SInt32 quelle = -1;
            for (size_t i = 0; i < k.Kategorien.size(); ++i) {
                const Keywordkategorie& c = k.Kategorien[i];
                if (c.Ausgewaehlt ||
                    std::any_of(c.Woerter.begin(), c.Woerter.end(), [](const Keywordeintrag& w) { return w.Ausgewaehlt; }))
                    quelle = SInt32(i);
            }
            // A drop reads at most 39 keywords while the move removes every
            // selected one: a larger drag is refused so that none is lost.
            if (quelle != ziel && anzahl <= kKeywordziehmax) {
                // The copies are added unselected, which keeps the removal below from taking them
                // out again along with the originals.
                for (const Str255& w : woerter) zk.Woerter.push_back(Keywordeintrag{w, false});
                for (Keywordkategorie& c : k.Kategorien)
                    c.Woerter.erase(std::remove_if(c.Woerter.begin(), c.Woerter.end(),
                                                   [](const Keywordeintrag& w) { return w.Ausgewaehlt; }),
                                    c.Woerter.end());
            }
        }
    }
    Redrawkeywords(false);
    return noErr;
}

void Keyworddragroutineninstallieren() {
    Keywordfensterrec& k = G_keywordwindowrec;
    if (!k.Keywordfenster) return;
    // The two handler references are kept in the record, where Keyworddragroutinenentfernen finds
    // them.
    pv::ui::drag::InstallHandlers(k.Keywordfenster, Keywordtrackingroutine, Keywordreceiveroutine, nullptr,
                                  k.Trackinghandler, k.Receivehandler);
}

void Keyworddragroutinenentfernen() {
    Keywordfensterrec& k = G_keywordwindowrec;
    pv::ui::drag::RemoveHandlers(k.Keywordfenster, k.Trackinghandler, k.Receivehandler);
}
