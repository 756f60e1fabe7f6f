// Fuzz target for folder description files: every line taken names one item
// of the folder (no path), and carries a description of valid UTF-8.

#include <span>
#include <string>

#include "browser/Captions.h"
#include "targets/Check.h"
#include "targets/Targets.h"

namespace {
using pv::fuzz::Check;

bool DescriptionIstutf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}
}  // namespace

int PvFuzzDescriptIon(const std::uint8_t* data, std::size_t size) {
    for (const pv::captions::Beschreibung& b : pv::captions::Beschreibungenlesen(std::span<const UInt8>(data, size))) {
        Check(!b.name.empty() && b.name.size() <= 255);
        Check(b.name != "." && b.name != ".." && b.name.find('/') == std::string::npos);
        Check(b.name.find_first_of("\r\n") == std::string::npos);
        Check(!b.text.empty() && DescriptionIstutf8(b.text));
    }
    return 0;
}
