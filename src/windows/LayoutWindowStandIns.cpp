/*
 * Creates layout records with their windows, chains placed images behind each record's dummy head
 * block, and frees the lot again. The chains are Mac handles linked through Naechstes, so a block
 * is reached by dereferencing its handle. MadeHere remembers the records allocated here, and only
 * those are deleted on release.
 */
#include "windows/LayoutWindow.h"

#include <mutex>
#include <set>

#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "windows/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/WindowRecords.h"
#include "windows/WindowStandIns.h"

namespace {

std::set<Layoutrec*>& MadeHere() {
    static std::set<Layoutrec*> made;
    return made;
}

Layoutbildrec* Block(Handle h) { return h ? reinterpret_cast<Layoutbildrec*>(*h) : nullptr; }

}  // namespace

bool Neueslayoutfenster(const FSSpec& file, Layoutrec*& layout, bool visible) {
    pv::standins::RecordCall(pv::standins::Call{"Neueslayoutfenster", nullptr, &file, visible ? 1 : 0,
                                                file.name.str(), false});
    layout = nullptr;
    auto* neu = new Layoutrec{};
    neu->Layoutspec = file;
    neu->Bilderkopf = NewHandleClear(sizeof(Layoutbildrec));
    const Rect bounds{60, 40, 460, 600};
    neu->Layoutfenster = NewCWindow(nullptr, &bounds, Str255(ConstStringPtr(file.name)), visible, documentProc,
                                    kFirstWindowOfClass, true, 0);
    // Either allocation may fail on its own, so each is undone only if it succeeded; layout is
    // already nil then.
    if (!neu->Layoutfenster || !neu->Bilderkopf) {
        if (neu->Layoutfenster) DisposeWindow(neu->Layoutfenster);
        if (neu->Bilderkopf) DisposeHandle(neu->Bilderkopf);
        delete neu;
        return false;
    }
    neu->Ansichtbreite = bounds.right - bounds.left;
    neu->Ansichthoehe = bounds.bottom - bounds.top;
    Layoutrec* letzter = G_anflayoutptr;
    while (letzter && letzter->Naechstes) letzter = letzter->Naechstes;
    if (letzter) letzter->Naechstes = neu;
    MadeHere().insert(neu);
    layout = neu;
    return true;
}

void Layoutfreigeben(Layoutrec* layout) {
    if (!layout) return;
    if (layout->Bilderkopf) {
        Handle h = Block(layout->Bilderkopf)->Naechstes;
        while (h) {
            Layoutbildrec* b = Block(h);
            // Read before the block goes, because b points into it.
            Handle next = b->Naechstes;
            if (b->Bild) Fensterinhaltloeschen(b->Bild);
            DisposeHandle(h);
            h = next;
        }
        DisposeHandle(layout->Bilderkopf);
        layout->Bilderkopf = nullptr;
    }
    // Erasing yields 1 only for a record from Neueslayoutfenster; the caller's pointer to it is
    // invalid afterwards.
    if (MadeHere().erase(layout)) delete layout;
}

bool Layoutbildanhaengen(Layoutrec* layout, Bildrec* bild, const Rect& frame) {
    if (!layout) return false;
    if (!layout->Bilderkopf) layout->Bilderkopf = NewHandleClear(sizeof(Layoutbildrec));
    Handle h = NewHandleClear(sizeof(Layoutbildrec));
    // On failure the new block is released and bild stays untouched with the caller, while a head
    // just made remains with the layout.
    if (!layout->Bilderkopf || !h) {
        if (h) DisposeHandle(h);
        return false;
    }
    Layoutbildrec* b = Block(h);
    b->Bild = bild;
    b->Rahmen = frame;
    Handle letzter = layout->Bilderkopf;
    while (Block(letzter)->Naechstes) letzter = Block(letzter)->Naechstes;
    Block(letzter)->Naechstes = h;
    return true;
}
