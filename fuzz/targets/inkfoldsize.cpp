// Fuzz target for the converter's reading of an SVG drawing's size: the
// root element through expat, and the length parser on the first bytes as
// text. Whatever comes in, a page read has sides from 0 to the largest.
#include <string_view>

#include "codecs/InkfoldSize.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzInkfoldSize(const std::uint8_t* data, std::size_t size) {
    pv::inkfold::PageSize page;
    if (pv::inkfold::ReadPageSize(data, size, 500, 500, page)) {
        pv::fuzz::Check(page.width >= 0 && page.width <= pv::inkfold::kLargestSide);
        pv::fuzz::Check(page.height >= 0 && page.height <= pv::inkfold::kLargestSide);
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
    double length = 0;
    pv::inkfold::ParseLength(text, 500, length);
    pv::inkfold::ParseOptionNumber(text, length);
    return 0;
}
