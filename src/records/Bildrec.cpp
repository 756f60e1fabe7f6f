#include "records/Bildrec.h"

#include <new>

#include "bridges/PrvMemory.h"

namespace {
// The list head exists from the start of the program, so that the list walks
// never meet nil; the shell's start-up may replace it by one of its own.
Bildrec g_bildlistenkopf;
}  // namespace

Bildrec* G_anfbildptr = &g_bildlistenkopf;

void Initbildptr(Bildrec*& bild) {
    bild = nullptr;
    Ptr block = PrvNewPtrClear(SInt32(sizeof(Bildrec)));
    if (!block) return;
    // The block is zero-filled; constructing the record in it gives the same
    // all-zero record as a typed object.
    bild = new (block) Bildrec{};
}

void Disposebildptr(Bildrec*& bild) {
    if (!bild) return;
    Ptr block = reinterpret_cast<Ptr>(bild);
    PrvDisposePtr(&block);
    bild = nullptr;
}
