// Fuzz target for the last-resort reader: the input becomes a file in the
// run's private folder, which the reader hands to the importer bridge, once
// with the input as the reader's data (so the refusal of JPEG data is
// reached) and once reached by the trial order as a QuickTime image file
// without data in memory.

#include <fstream>
#include <string>

#include "formats/core/LaterCoreReaders.h"
#include "platform/files/Files.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzLastResort(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-lastresort-XXXXXX");
    (void)setUp;
    if (pv::fuzz::detail::PrivateFolder().empty()) return 0;
    const std::string pfad = pv::fuzz::detail::PrivateFolder() + "/bild.img";
    std::ofstream(pfad, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    FSSpec spec{};
    if (pv::files::PathToSpec(pfad, spec) != noErr) return 0;
    pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = Mitquicktimeauspacken(bild, buffer, length, spec, FourCC("????"), false,
                                              pv::fuzz::kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr&, SInt32 length) {
        const bool ok = Mitquicktimeauspacken(bild, nullptr, length, spec, FourCC("qtif"), true,
                                              pv::fuzz::kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
