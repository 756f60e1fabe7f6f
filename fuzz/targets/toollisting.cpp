// Fuzz target for the cutting of the metadata tool's tag listing into label
// and value lines: bounded counts and lengths, whatever the bytes.
#include "browser/ToolListing.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzToolListing(const std::uint8_t* data, std::size_t size) {
    const auto zeilen = pv::browser::Werkzeuglistezerlegen(reinterpret_cast<const char*>(data), size);
    pv::fuzz::Check(zeilen.size() <= pv::browser::kWerkzeugzeilenmax);
    for (const auto& z : zeilen) {
        const std::string_view l = z.label.view(), w = z.wert.view();
        pv::fuzz::Check(l.find_first_of("\r\n") == std::string_view::npos);
        pv::fuzz::Check(w.find_first_of("\r\n") == std::string_view::npos);
        pv::fuzz::Check(l.empty() || (l.back() != ' ' && l.back() != '\t'));
        pv::fuzz::Check(l.find(':') == std::string_view::npos);
        pv::fuzz::Check(z.hatwert || w.empty());
    }
    return 0;
}
