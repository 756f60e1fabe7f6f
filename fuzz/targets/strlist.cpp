// Fuzz target for the strings of a string-list resource: every string read
// lies within the input, and no more are read than the count says.

#include <cstdlib>
#include <span>

#include "foundation/CommentEditor.h"
#include "targets/Targets.h"

int PvFuzzStrList(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const auto texte = pv::strlist::Stringliste(std::span<const UInt8>(data, size));
    std::size_t bytes = 2;
    for (const Str255& s : texte) bytes += 1 + std::size_t(s.length());
    if (!texte.empty() && bytes > size) std::abort();
    if (size >= 2 && texte.size() > std::size_t(data[0] << 8 | data[1])) std::abort();
    return 0;
}
