// Fuzz target for the cutting of printed filter attribute dictionaries into
// parameter blocks. The input's first byte picks the maximum (0 to 7 blocks)
// and its text holds the keys (the words before "=" signs) and the
// description; the blocks are guarded by canaries, and the count never
// exceeds the maximum or the keys.

#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvCoreImage.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzFilterDescription(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    using pv::fuzz::Check;
    const SInt32 maximum = data[0] % 8;
    std::u16string description;
    for (std::size_t i = 1; i < size; ++i) description += char16_t(data[i] | (data[i] >= 0xF0 ? 0x2500 : 0));
    std::vector<std::string> keys;
    std::string word;
    for (std::size_t i = 1; i < size && keys.size() < 12; ++i) {
        const char c = char(data[i]);
        if (c == '=') {
            if (!word.empty()) keys.push_back(word);
            word.clear();
        } else if (c == ' ' || c == ';' || c == '{' || c == '}') {
            if (!word.empty() && keys.size() % 3 == 2) keys.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // One block more than the maximum, filled with a canary byte.
    std::vector<PrvFilterParamInfo> blocks(std::size_t(maximum) + 1);
    std::memset(blocks.data(), 0xA5, blocks.size() * sizeof(PrvFilterParamInfo));
    const SInt32 count = pv::bridges::ParseFilterDescription(description, keys, maximum, blocks.data(), false);
    Check(count >= 0 && count <= maximum && std::size_t(count) <= keys.size());
    for (std::size_t i = 0; i < sizeof(PrvFilterParamInfo); ++i) Check(blocks[std::size_t(maximum)].bytes[i] == 0xA5);
    for (SInt32 b = 0; b < count; ++b) {
        // The key field ends within its 128 bytes; nothing lands between the
        // last entry and the key.
        Check(std::memchr(blocks[std::size_t(b)].bytes + kPrvFilterKeyOffset, 0, kPrvFilterFieldSize) != nullptr);
        for (std::size_t i = 256 * kPrvFilterEntries; i < kPrvFilterKeyOffset; ++i)
            Check(blocks[std::size_t(b)].bytes[i] == 0xA5);
    }
    return 0;
}
