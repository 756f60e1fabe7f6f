#include "records/BatchRecords.h"
#include "foundation/RecordLink.h"

namespace {
// Present from the start of the program, so that list walks never meet nil.
Mfrec g_mflistenkopf;
}  // namespace

Mfrec* G_anfmfptr = &g_mflistenkopf;

Mfrec*& Naechsterverweis(Mfrec& rec) { return rec.Mfnaechster; }
