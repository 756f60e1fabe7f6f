/*
 * Connects the image and film windows to the drag service and answers questions about a drag's
 * contents. Installation stores the handler references in the image record, and removal passes the
 * same fields back, so they must stay untouched in between.
 */
#include "windows/DragHandlers.h"

#include "records/Bildrec.h"

UInt32 L_dragattributes = 0;

void Pictdragroutineninstallieren(Bildrec* bild, WindowRef window, Bildrec* userData) {
    // The record that keeps the handler references and the one handed to the handlers are separate
    // arguments and may differ.
    if (!bild) return;
    pv::ui::drag::InstallHandlers(window, Picttrackingroutine, Pictreceiveroutine, userData, bild->Picttrackinghandler,
                                  bild->Pictreceivehandler);
}

void Pictdragroutinenentfernen(Bildrec* bild, WindowRef window) {
    if (!bild) return;
    pv::ui::drag::RemoveHandlers(window, bild->Picttrackinghandler, bild->Pictreceivehandler);
}

void Filmdragroutineninstallieren(Bildrec* bild) {
    if (!bild || !bild->Filmfenster) return;
    pv::ui::drag::InstallHandlers(bild->Filmfenster, Filmtrackingroutine, Filmreceiveroutine, bild,
                                  bild->Filmtrackinghandler, bild->Filmreceivehandler);
}

void Filmdragroutinenentfernen(Bildrec* bild) {
    if (!bild) return;
    pv::ui::drag::RemoveHandlers(bild->Filmfenster, bild->Filmtrackinghandler, bild->Filmreceivehandler);
}

bool Istypeavailable(DragRef drag, FlavorType flavour) {
    UInt16 anzahl = 0;
    if (CountDragItems(drag, &anzahl) != noErr) return false;
    bool da = false;
    // Drag items are numbered from 1. An item that cannot be read or lacks the flavour is passed
    // over.
    for (UInt16 i = 1; i <= anzahl; ++i) {
        DragItemRef item = 0;
        FlavorFlags flags = 0;
        if (GetDragItemReferenceNumber(drag, i, &item) == noErr && GetFlavorFlags(drag, item, flavour, &flags) == noErr)
            da = true;
    }
    return da;
}

OSErr Mysenddataproc(FlavorType, void*, DragItemRef, DragRef) { return badDragFlavorErr; }
OSErr Filmsenddataproc(FlavorType, void*, DragItemRef, DragRef) { return badDragFlavorErr; }
