// Finding entries of a browser by a part of their names.
#include "browser/NameSearch.h"

#include <cctype>

#include "browser/BrowserSelection.h"
#include "records/BrowserRecords.h"

namespace {

// Lower case for ASCII letters; the bytes of other characters (UTF-8 or
// Mac Roman) are compared as they are.
std::string Klein(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

SInt32 Browsernamensuchen(Browserrec* browser, const Str255& text, std::vector<std::string>& namen) {
    namen.clear();
    if (!browser || text.empty()) return 0;
    const std::string muster = Klein(text.str());
    SInt32 index = 0;
    std::vector<SInt32> treffer;
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++index) {
        if (Klein(e->Dateiname.str()).find(muster) == std::string::npos) continue;
        treffer.push_back(index);
        namen.push_back(e->Dateiname.str());
    }
    if (treffer.empty()) return 0;
    // The first is selected alone, the others join it, and the view comes
    // back to the first.
    Browsermarkierenundanspringen(browser, treffer.front(), true, false);
    for (std::size_t k = 1; k < treffer.size(); ++k) Browsermarkierenundanspringen(browser, treffer[k], false, false);
    Browsermarkierenundanspringen(browser, treffer.front(), false, true);
    return SInt32(treffer.size());
}
