#include "records/KeywordStore.h"

#include <cstring>
#include <vector>

#include "platform/memory/MacMemory.h"

namespace {
std::vector<UInt8>& Categories() {
    static std::vector<UInt8> block;
    return block;
}
}  // namespace

void Keywordloadfromrecord(const UInt8* block, SInt32 length) {
    if (!block || length <= 0) {
        Categories().clear();
        return;
    }
    Categories().assign(block, block + length);
}

void Initkeywordsfromresource() { Categories().clear(); }

Ptr Keywordcreatesaverecord(SInt32& length) {
    length = 0;
    const std::vector<UInt8>& block = Categories();
    if (block.empty()) return nullptr;
    Ptr p = NewPtrClear(Size(block.size()));
    if (!p) return nullptr;
    std::memcpy(p, block.data(), block.size());
    length = SInt32(block.size());
    return p;
}
