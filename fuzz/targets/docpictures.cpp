// Fuzz target: the readers of pictures inside documents and of small
// picture formats that read the file's bytes in memory. The first byte
// chooses the reader (and the file name it sees); the rest is the file.
#include <cstdint>
#include <iterator>

#include "formats/raster1/Raster1Readers.h"
#include "formats/raster2/Raster2Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

namespace {

using DocpicturesLeser = bool (*)(Bildrec*, Ptr, SInt32, FSSpec&, SInt32);

// Pairs the file name a reader is to see with a function of one common signature, so that readers
// with different parameter lists can share a table. The lambdas below capture nothing, which is
// what lets them convert to the plain function pointer.
struct DocpicturesZiel {
    const char* name;
    DocpicturesLeser lesen;
};

// The position in this table is what the input's first byte selects. Inserting, removing or
// reordering entries makes existing inputs reach other readers, and a new entry at the end changes
// the divisor too.
const DocpicturesZiel kDocpicturesZiele[] = {
    {"chart.kap",
     [](Bildrec* b, Ptr p, SInt32 l, FSSpec& d, SInt32 m) -> bool {
         return Kapauspacken(b, p, l, Str255(d.name), m, nullptr);
     }},
    {"texture.blp", [](Bildrec* b, Ptr p, SInt32 l, FSSpec& d, SInt32 m) -> bool { return Blpauspacken(b, p, l, d, m, nullptr); }},
    {"archive.wbz",
     [](Bildrec* b, Ptr p, SInt32 l, FSSpec& d, SInt32 m) -> bool {
         return Wbzauspacken(b, p, l, Str255(d.name), 0, m, nullptr, nullptr);
     }},
    {"page.mht",
     [](Bildrec* b, Ptr p, SInt32 l, FSSpec& d, SInt32 m) -> bool {
         return Mhtauspacken(b, p, l, d, m, nullptr, nullptr);
     }},
    {"paint.pdn",
     [](Bildrec* b, Ptr p, SInt32 l, FSSpec& d, SInt32 m) -> bool { return Pdn3auspacken(b, p, l, d, m, nullptr); }},
    {"letter.doc",
     [](Bildrec* b, Ptr p, SInt32 l, FSSpec& d, SInt32 m) -> bool {
         // This reader takes the mode in two neighbouring parameters, and both get the same value.
         return Pptauspacken(b, p, l, d, m, m, nullptr, nullptr);
     }},
    {"pictures.4d",
     [](Bildrec* b, Ptr p, SInt32 l, FSSpec&, SInt32 m) -> bool { return _4dauspacken(b, p, l, m, nullptr, nullptr); }},
    {"tiles.bayo", [](Bildrec* b, Ptr p, SInt32 l, FSSpec&, SInt32 m) -> bool { return Bayoauspacken(b, p, l, m, nullptr); }},
    {"page.dnt", [](Bildrec* b, Ptr p, SInt32 l, FSSpec&, SInt32 m) -> bool { return Dntauspacken(b, p, l, m); }},
    {"picture.ibl",
     [](Bildrec* b, Ptr p, SInt32 l, FSSpec& d, SInt32 m) -> bool {
         return Ibl_qtl_auspacken(b, p, l, Str255(d.name), m, nullptr);
     }},
    {"picture.im",
     [](Bildrec* b, Ptr p, SInt32 l, FSSpec& d, SInt32 m) -> bool {
         return Imauspacken(b, p, l, m, Str255(d.name), nullptr);
     }},
    {"painting.ptg",
     [](Bildrec* b, Ptr p, SInt32 l, FSSpec& d, SInt32 m) -> bool {
         return Artrageauspacken(b, p, l, m, nullptr, d);
     }},
    {"mail.dat", [](Bildrec* b, Ptr p, SInt32 l, FSSpec&, SInt32 m) -> bool { return Tnefauspacken(b, p, l, m, nullptr); }},
};

}  // namespace

int PvFuzzDocpictures(const std::uint8_t* data, std::size_t size) {
    // An empty input has no byte to choose with, and size - 1 below would wrap around to a huge
    // length.
    if (size < 1) return 0;
    // The remainder keeps any byte value inside the table. With 13 entries, a first byte of 16
    // gives index 3, the "page.mht" entry.
    const DocpicturesZiel& ziel = kDocpicturesZiele[data[0] % std::size(kDocpicturesZiele)];
    // The choosing byte is cut off, so a one-byte input runs its reader on a file of length zero.
    pv::fuzz::RunNamedReader(data + 1, size - 1, ziel.name,
                             [&](Bildrec* bild, Ptr& puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec*) {
                                 // The progress record is dropped here; the table's functions pass
                                 // null pointers of their own where a reader wants one.
                                 return ziel.lesen(bild, puffer, laenge, datei, modus);
                             });
    return 0;
}
