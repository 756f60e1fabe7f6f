// Fuzz target for layout documents: whatever the bytes, the reader takes a
// head and the placed images it can make whole; each of those has pixels of
// its stated size, and the layout written from them reads back with as many
// images.

#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "fileio/LayoutDocuments.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"
#include "records/Bildrec.h"
#include "windows/LayoutWindow.h"
#include "records/WindowRecords.h"
#include "targets/Check.h"

namespace {
using pv::fuzz::Check;
SInt32 Count(const Layoutrec& l) {
    SInt32 n = 0;
    for (Handle h = l.Bilderkopf ? reinterpret_cast<Layoutbildrec*>(*l.Bilderkopf)->Naechstes : nullptr; h;
         h = reinterpret_cast<Layoutbildrec*>(*h)->Naechstes) {
        const Bildrec* b = reinterpret_cast<Layoutbildrec*>(*h)->Bild;
        Check(b && b->Bildgworld);
        SInt32 w = 0, hh = 0;
        PrvGetGWorldSize(b->Bildgworld, &w, &hh);
        Check(w == b->Bildbreite && hh == b->Bildhoehe);
        ++n;
    }
    return n;
}
}  // namespace

int PvFuzzLayout(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    Layoutrec layout;
    pv::fileio::detail::Layoutkopf kopf;
    const bool ok = pv::fileio::detail::LayoutDocumentParse(std::span<const UInt8>(data, size), layout, kopf);
    const SInt32 n = Count(layout);
    Check(ok || n == 0);
    Check(n <= kopf.anzahl);
    if (n > 0) {
        Parameterrec settings{};
        bool complete = false;
        const std::vector<UInt8> bytes = pv::fileio::detail::LayoutDocumentBytes(layout, settings, complete);
        Check(complete);
        Layoutrec again;
        pv::fileio::detail::Layoutkopf kopf2;
        Check(pv::fileio::detail::LayoutDocumentParse(bytes, again, kopf2));
        Check(Count(again) == n);
        Layoutfreigeben(&again);
    }
    Layoutfreigeben(&layout);
    return 0;
}
