#include "tools/Slices.h"

#include <algorithm>
#include <string>

#include "foundation/NotAvailable.h"
#include "platform/memory/MacMemory.h"
#include "tools/ImageWindowSize.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

bool Klickinvorhandenenslice(Bildrec* bild, Point lokal, SInt16& teil, SInt32& index, bool nichtwaehlen) {
    teil = -1;
    index = -1;
    Record("Klickinvorhandenenslice", bild, {lokal.h, lokal.v, nichtwaehlen ? 1 : 0});
    if (!bild || !bild->Slices || bild->Sliceanzahl <= 0) return false;
    SInt32 x = 0, y = 0;
    Punktingrafikumrechnenxy(bild, lokal, x, y);
    const SInt32 anzahl = std::min<SInt32>(bild->Sliceanzahl, SInt32(GetHandleSize(bild->Slices) / Size(sizeof(Sliceeintrag))));
    const auto* slices = reinterpret_cast<const Sliceeintrag*>(*bild->Slices);
    for (SInt32 i = 0; i < anzahl; ++i) {
        const Rect& r = slices[i].rechteck;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            teil = 4;
            index = i;
            return true;
        }
    }
    return false;
}
void Savecurrentslices(Bildrec* bild) { NotBuilt("Savecurrentslices", "Save Slices", bild); }
void Opencurrentslices(Bildrec* bild) { NotBuilt("Opencurrentslices", "Open Slices", bild); }
void Createdslicedimage(Bildrec* bild) { NotBuilt("Createdslicedimage", "Create Slices", bild); }
void Deleteallslices(Bildrec* bild) { NotBuilt("Deleteallslices", "Delete All Slices", bild); }
void Copyslicesasmap(Bildrec* bild) { NotBuilt("Copyslicesasmap", "Copy Slices as Image Map", bild); }
