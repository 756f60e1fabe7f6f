#include "windows/InfoPaletteDrags.h"

#include <utility>
#include <vector>

#include "bridges/PrvTextFields.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/TextObjects.h"
#include "records/Bildrec.h"
#include "windows/DragHandlers.h"

namespace {

constexpr SInt16 kRandrechts = 7;
constexpr Size kTextgrenze = 16 * 1024 * 1024;  // bytes of one dropped text

bool Ausserhalbdessenders(UInt32 attribute) {
    return (attribute & kDragHasLeftSenderWindow) || !(attribute & kDragInsideSenderApplication);
}

Rect Dropbereich(WindowRef window) {
    Rect r{};
    GetWindowPortBounds(window, &r);
    r.right = SInt16(r.right - kRandrechts);
    return r;
}

// The data of one flavour of an item; false when it is missing or unreadable.
bool Flavordaten(DragRef drag, DragItemRef item, FlavorType typ, std::vector<UInt8>& daten) {
    Size groesse = 0;
    if (GetFlavorDataSize(drag, item, typ, &groesse) != noErr || groesse < 0 || groesse > kTextgrenze) return false;
    daten.assign(static_cast<std::size_t>(groesse), 0);
    if (groesse == 0) return true;
    if (GetFlavorData(drag, item, typ, daten.data(), &groesse, 0) != noErr) return false;
    daten.resize(static_cast<std::size_t>(groesse));
    return true;
}

}  // namespace

void Textdragroutineninstallieren(Bildrec* bild, Bildrec* refcon) {
    if (!bild || !bild->Bildinfofenster) return;
    pv::ui::drag::InstallHandlers(bild->Bildinfofenster, Texttrackingroutine, Textreceiveroutine, refcon,
                                  bild->Texttrackinghandler, bild->Textreceivehandler);
}

void Textdragroutinenentfernen(Bildrec* bild) {
    if (!bild) return;
    pv::ui::drag::RemoveHandlers(bild->Bildinfofenster, bild->Texttrackinghandler, bild->Textreceivehandler);
}

OSErr Texttrackingroutine(DragTrackingMessage message, WindowRef window, void* refcon, DragRef drag) {
    auto* bild = static_cast<Bildrec*>(refcon);
    DragAttributes attribute = 0;
    GetDragAttributes(drag, &attribute);
    L_dragattributes = attribute;
    if (!bild) return noErr;
    switch (message) {
    case kDragTrackingEnterWindow:
        bild->Dragannehmbar = Istypeavailable(drag, FourCC("TEXT")) || Istypeavailable(drag, FourCC("utxt"));
        bild->Draghiliteaktiv = false;
        break;
    case kDragTrackingInWindow: {
        if (!bild->Dragannehmbar) break;
        Point maus{};
        GetDragMouse(drag, &maus, nullptr);
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(window);
        GlobalToLocal(&maus);
        SetPort(alt);
        if (Ausserhalbdessenders(attribute)) {
            const Rect bereich = Dropbereich(window);
            if (PtInRect(maus, &bereich)) {
                if (!bild->Draghiliteaktiv) {
                    if (pv::ui::drag::ShowHiliteRect(drag, bereich)) bild->Draghiliteaktiv = true;
                }
            } else if (bild->Draghiliteaktiv) {
                HideDragHilite(drag);
                bild->Draghiliteaktiv = false;
            }
        }
        // The caret keeps blinking while the drag is over the palette.
        if (bild->Bildinfotxnobjekt) PrvTXNIdle(bild->Bildinfotxnobjekt);
        break;
    }
    case kDragTrackingLeaveWindow:
        if (bild->Draghiliteaktiv && bild->Dragannehmbar) HideDragHilite(drag);
        bild->Dragannehmbar = false;
        break;
    default: break;
    }
    return noErr;
}

// The text of the first item that offers it goes into the palette's text
// field in place of its selection, as the text engine takes a drop: Unicode
// text ('utxt') when offered, else Mac Roman ('TEXT'). A read-only field
// takes nothing.
OSErr Textreceiveroutine(WindowRef, void* refcon, DragRef drag) {
    auto* bild = static_cast<Bildrec*>(refcon);
    if (!bild || !bild->Bildinfotxnobjekt) return noErr;
    TXNObject feld = bild->Bildinfotxnobjekt;
    if (!pv::ui::detail::IsTextObject(feld) || pv::ui::detail::TextObjectReadOnly(feld)) return noErr;
    UInt16 anzahl = 0;
    if (CountDragItems(drag, &anzahl) != noErr) return noErr;
    for (UInt16 i = 1; i <= anzahl; ++i) {
        DragItemRef item = 0;
        if (GetDragItemReferenceNumber(drag, i, &item) != noErr) continue;
        std::vector<UInt8> daten;
        TXNDataType typ = kTXNUnicodeTextData;
        if (!Flavordaten(drag, item, FourCC("utxt"), daten) || daten.size() % 2 != 0) {
            typ = kTXNTextData;
            if (!Flavordaten(drag, item, FourCC("TEXT"), daten)) continue;
        }
        if (daten.empty()) return noErr;
        // The text goes in at the caret, or in place of the selection when
        // it is let go on it (or outside the field). Let go beside selected
        // text, it goes in where it was let go: selected text is never
        // replaced by a drop that missed it.
        TXNOffset anfang = 0, ende = 0;
        TXNGetSelection(feld, &anfang, &ende);
        if (anfang > ende) std::swap(anfang, ende);
        Point maus{};
        TXNOffset stelle = 0;
        if (anfang != ende && GetDragMouse(drag, &maus, nullptr) == noErr &&
            pv::ui::detail::TextObjectOffsetAt(feld, maus, stelle) && (stelle < anfang || stelle > ende))
            anfang = ende = stelle;
        if (TXNSetData(feld, typ, daten.data(), daten.size(), anfang, ende) == noErr) TXNShowSelection(feld, true);
        return noErr;
    }
    return noErr;
}
