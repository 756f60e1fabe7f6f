// The keyword categories of the keyword palette, as far as the settings store
// loads and saves them. Until the keyword palette is built, the categories
// are the block last loaded, kept as it was stored, so that a save writes it
// back unchanged.
#pragma once

#include "platform/MacTypes.h"

// Takes the categories from a block stored under "keywords 3 levels".
void Keywordloadfromrecord(const UInt8* block, SInt32 length);
// Sets the built-in categories (none until the palette's string list exists).
void Initkeywordsfromresource();
// A new block holding the categories and its length in `length`; nil and 0
// when there are none or the block cannot be allocated. The caller frees it
// with DisposePtr.
Ptr Keywordcreatesaverecord(SInt32& length);
