// The keyword set of the keyword palette (G_keywordwindowrec's categories) in
// its three stored forms: the block kept in the preferences under "keywords 3
// levels", the built-in defaults of string list 11000, and the tab-indented
// keyword text file that the palette exports and imports.
//
// Block: a big-endian 32-bit category count, then per category its name
// (length byte and bytes), a 32-bit keyword count and per keyword its text
// (length byte and bytes) and four reserved bytes (0). Text file: the line
// "Keywords", then per category a tab and its name, per keyword two tabs and
// the keyword; lines end with a carriage return.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/MacTypes.h"

// The palette's limits: categories an import may hold, keywords an import or
// a drop adds to one category.
inline constexpr std::size_t kKeywordkategorienmax = 199;
inline constexpr std::size_t kKeywordwoertermax = 100;
// The string list of the built-in categories ("category:keyword" items).
inline constexpr SInt16 kKeywordvorgaben = 11000;

// Takes the categories from a block stored under "keywords 3 levels" (the set
// is emptied first). The block is outside data: a count or length that runs
// past its end ends the reading there, keeping what was complete; no count
// allocates more than the block can hold.
void Keywordloadfromrecord(const UInt8* block, SInt32 length);
// Fills the set with the built-in categories of string list 11000.
void Initkeywordsfromresource();
// A new block holding the categories and its length in `length`; nil and 0
// when it cannot be allocated. The caller frees it with DisposePtr.
Ptr Keywordcreatesaverecord(SInt32& length);

// The keyword text file's bytes for the set.
std::vector<UInt8> Keywordtexterzeugen();
// Reads a keyword text file into the set: false (the set unchanged) when its
// first line is not "Keywords" (any case). Unless `mischen` the set is
// replaced; categories beyond kKeywordkategorienmax end the reading, keywords
// beyond kKeywordwoertermax of a category and keywords before any category
// are passed over. Texts longer than 255 bytes are cut.
bool Keywordtextlesen(std::span<const UInt8> text, bool mischen);
