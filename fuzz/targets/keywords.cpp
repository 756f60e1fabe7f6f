// Fuzz target for the keyword set's readers: the input is read as the
// preferences block of the keyword palette and as a keyword text file; the
// set never outgrows the palette's limits and every text fits its field.
#include "records/BrowserRecords.h"
#include "records/KeywordStore.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzKeywords(const std::uint8_t* data, std::size_t size) {
    Keywordloadfromrecord(data, SInt32(size));
    // Every category read took at least five bytes of the block.
    pv::fuzz::Check(G_keywordwindowrec.Kategorien.size() * 5 <= size);
    G_keywordwindowrec.Kategorien.clear();
    Keywordtextlesen({data, size}, false);
    pv::fuzz::Check(G_keywordwindowrec.Kategorien.size() <= kKeywordkategorienmax);
    for (const Keywordkategorie& k : G_keywordwindowrec.Kategorien)
        pv::fuzz::Check(k.Woerter.size() <= kKeywordwoertermax);
    G_keywordwindowrec.Kategorien.clear();
    return 0;
}
