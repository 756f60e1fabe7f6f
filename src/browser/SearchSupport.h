// What the file search, the quick search and the duplicate search share:
// the three ignore lists, upper-cased texts without diacritical marks (UTF-8
// in, UTF-8 out), extensions, and a guard that walks every folder of a tree
// once, so that a link loop or a bind mount ends the walk instead of
// running it forever.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/MacTypes.h"
#include "records/Globals.h"

namespace pv::browser::search {

// Builds ignore lists 1, 2 and 3 from their preference strings.
void Ignorelistenbauen();

// True when the (upper-case) extension is a word of the list.
bool Inignoreliste(const Ignorelistrec& liste, std::string_view endung);

// The text upper-cased with diacritical marks removed: é becomes E. Letters
// outside Mac Roman stay as they are; bytes that are no UTF-8 are read as
// Mac Roman.
std::string Grossohneakzent(std::string_view utf8);

// The part after the last "." (empty without one), upper-cased as above.
std::string Grossendung(std::string_view name);

// The hiding rules of the file lists for an extension: ignore list 1 hides,
// and a non-empty ignore list 3 must hold it.
bool Endungerlaubt(std::string_view grossendung);

// The folders of one walk, by device and inode.
class Ordnerbesuche {
public:
    // False when the folder was entered before in this walk (or cannot be
    // looked up); true the first time.
    bool Betreten(const std::string& ordner);

private:
    std::set<std::pair<unsigned long long, unsigned long long>> besucht_;
};

}  // namespace pv::browser::search
