// Fuzz target for the 'mapp' records of the file-mapping registration: any
// bytes give at most the table's size of records, each extension with its
// dot, and the MIME types kept are well formed.
#include "foundation/FileMappings.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzMappRecords(const std::uint8_t* data, std::size_t size) {
    const auto records = pv::mappings::ReadMappings(data, size);
    pv::fuzz::Check(records.size() <= pv::mappings::kMostMappings);
    for (const auto& r : records) pv::fuzz::Check(!r.extension.empty() && r.extension[0] == '.');
    for (const std::string& t : pv::mappings::MimeTypes(records)) pv::fuzz::Check(pv::mappings::ValidMimeType(t));
    const std::string merged =
        pv::mappings::MergeMimeApps(std::string(reinterpret_cast<const char*>(data), size), pv::mappings::MimeTypes(records),
                                    "pixvane.desktop", size % 2 == 0);
    pv::fuzz::Check(merged.find("pixvane.desktop") != std::string::npos || pv::mappings::MimeTypes(records).empty());
    return 0;
}
