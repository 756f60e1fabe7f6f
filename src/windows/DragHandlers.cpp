#include "windows/DragHandlers.h"

#include "windows/Bildrec.h"

UInt32 L_dragattributes = 0;

void Pictdragroutineninstallieren(Bildrec* bild, WindowRef window, Bildrec* userData) {
    if (!bild) return;
    DragTrackingHandlerUPP tracking = NewDragTrackingHandlerUPP(Picttrackingroutine);
    bild->Picttrackinghandler = reinterpret_cast<ProcPtr>(tracking);
    if (InstallTrackingHandler(tracking, window, userData) != noErr) return;
    DragReceiveHandlerUPP receive = NewDragReceiveHandlerUPP(Pictreceiveroutine);
    bild->Pictreceivehandler = reinterpret_cast<ProcPtr>(receive);
    if (InstallReceiveHandler(receive, window, userData) != noErr) RemoveTrackingHandler(tracking, window);
}

void Pictdragroutinenentfernen(Bildrec* bild, WindowRef window) {
    if (!bild) return;
    auto tracking = reinterpret_cast<DragTrackingHandlerUPP>(bild->Picttrackinghandler);
    auto receive = reinterpret_cast<DragReceiveHandlerUPP>(bild->Pictreceivehandler);
    if (tracking) RemoveTrackingHandler(tracking, window);
    if (receive) RemoveReceiveHandler(receive, window);
    if (tracking) DisposeDragTrackingHandlerUPP(tracking);
    if (receive) DisposeDragReceiveHandlerUPP(receive);
    bild->Picttrackinghandler = nullptr;
    bild->Pictreceivehandler = nullptr;
}

void Filmdragroutineninstallieren(Bildrec* bild) {
    if (!bild || !bild->Filmfenster) return;
    DragTrackingHandlerUPP tracking = NewDragTrackingHandlerUPP(Filmtrackingroutine);
    bild->Filmtrackinghandler = reinterpret_cast<ProcPtr>(tracking);
    if (InstallTrackingHandler(tracking, bild->Filmfenster, bild) != noErr) return;
    DragReceiveHandlerUPP receive = NewDragReceiveHandlerUPP(Filmreceiveroutine);
    bild->Filmreceivehandler = reinterpret_cast<ProcPtr>(receive);
    if (InstallReceiveHandler(receive, bild->Filmfenster, bild) != noErr)
        RemoveTrackingHandler(tracking, bild->Filmfenster);
}

void Filmdragroutinenentfernen(Bildrec* bild) {
    if (!bild) return;
    auto tracking = reinterpret_cast<DragTrackingHandlerUPP>(bild->Filmtrackinghandler);
    auto receive = reinterpret_cast<DragReceiveHandlerUPP>(bild->Filmreceivehandler);
    if (tracking) RemoveTrackingHandler(tracking, bild->Filmfenster);
    if (receive) RemoveReceiveHandler(receive, bild->Filmfenster);
    if (tracking) DisposeDragTrackingHandlerUPP(tracking);
    if (receive) DisposeDragReceiveHandlerUPP(receive);
    bild->Filmtrackinghandler = nullptr;
    bild->Filmreceivehandler = nullptr;
}

bool Istypeavailable(DragRef drag, FlavorType flavour) {
    UInt16 anzahl = 0;
    if (CountDragItems(drag, &anzahl) != noErr) return false;
    bool da = false;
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
