// Fuzz target for the STF and FAXexpress readers, which take their page
// tables from the file's resource fork: the input's first two bytes
// (big-endian) give the length of the part that follows them, which becomes
// the resources of a file in the run's private folder ('PIDX' whole; 'FAXI'
// its first 18 bytes, then 'PAGI' as long as its page count says, 'PAGL' the
// rest); the bytes after that part are the data fork, read in the shared
// reader frame.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/core/LaterCoreReaders.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzFaxForks(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-fax-XXXXXX");
    (void)setUp;
    using pv::fuzz::kOpenModeBatch;
    if (size >= 2 && !pv::fuzz::detail::PrivateFolder().empty()) {
        const std::size_t n = std::min<std::size_t>((std::size_t(data[0]) << 8) | data[1], size - 2);
        const std::uint8_t* teil = data + 2;
        const std::string pfad = pv::fuzz::detail::PrivateFolder() + "/seite.stf";
        std::ofstream(pfad, std::ios::binary).write(reinterpret_cast<const char*>(data + 2 + n),
                                                    std::streamsize(size - 2 - n));
        FSSpec spec{};
        if (pv::files::PathToSpec(pfad, spec) == noErr) {
            FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("SFAX"), 0);
            const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdWrPerm);
            if (fork != kResFileNotOpened) {
                auto hinzu = [](const std::uint8_t* p, std::size_t laenge, ResType typ, SInt16 id) {
                    Handle h = NewHandle(Size(laenge));
                    if (!h) return;
                    if (laenge) std::memcpy(*h, p, laenge);
                    AddResource(h, typ, id, Str255(""));
                };
                hinzu(teil, n, FourCC("PIDX"), 128);
                const std::size_t faxi = std::min<std::size_t>(n, 18);
                hinzu(teil, faxi, FourCC("FAXI"), 0);
                const std::size_t rest = n - faxi;
                const std::size_t seiten = rest >= 2 ? (std::size_t(teil[faxi]) << 8) | teil[faxi + 1] : 0;
                const std::size_t pagi = std::min(rest, 2 + 4 * seiten);
                hinzu(teil + faxi, pagi, FourCC("PAGI"), 0);
                hinzu(teil + faxi + pagi, rest - pagi, FourCC("PAGL"), 0);
                CloseResFile(fork);
            }
            pv::fuzz::RunReader(data + 2 + n, size - 2 - n, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
                Seitenanforderung seite;
                const bool ok =
                    Faxstf_auspacken(bild, buffer, length, spec, FourCC("SFAX"), kOpenModeBatch, nullptr, &seite);
                pv::fuzz::CheckImage(bild, ok);
            });
            pv::fuzz::RunReader(data + 2 + n, size - 2 - n, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
                const bool ok =
                    Faxexpressauspacken(bild, buffer, length, spec, FourCC("RHUF"), kOpenModeBatch, nullptr, nullptr);
                pv::fuzz::CheckImage(bild, ok);
            });
        }
        std::error_code ec;
        std::filesystem::remove(pfad, ec);
        std::filesystem::remove(pv::fuzz::detail::PrivateFolder() + "/._seite.stf", ec);
    }
    return 0;
}
