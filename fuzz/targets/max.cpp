// Fuzz target: PaperPort MAX documents through the PaperPort reader and the
// MAX codec (every page decoded, with its preview and name). The codec reads
// the file itself, so the input is written to a file of a private folder.

#include <cstdlib>

#include "codecs/MaxCodec.h"
#include "formats/raster1/Raster1Readers.h"
#include "platform/files/Files.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzMax(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-max-XXXXXX");
    static std::FILE* quiet = std::fopen("/dev/null", "w");
    (void)setUp;
    max_set_message_stream(quiet);
    FSSpec datei{};
    if (!pv::fuzz::WriteInputFile(data, size, "fuzz.max", datei)) return 0;
    pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr&, SInt32 length) {
        const bool ok = Paperportauspacken(bild, length, datei, 0, pv::fuzz::kOpenModeBatch, nullptr, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    const std::string path = pv::fuzz::detail::PrivateFolder() + "/fuzz.max";
    max_info* f = nullptr;
    if (max_open(path.c_str(), &f)) {
        pv::fuzz::Check(f == nullptr);
        return 0;
    }
    max_default_debug()->log = quiet;
    for (SInt32 i = 0; i < max_page_count(f) && i < 4; ++i) {
        max_buffer page{nullptr, 0};
        SInt32 bytes = 0, dpi = 0;
        cpoint sizes{};
        if (!max_decode_page(f, i, &sizes, nullptr, nullptr, &page, &bytes, &dpi))
            pv::fuzz::Check(page.data != nullptr && bytes == page.size);
        std::free(page.data);
        max_buffer preview{nullptr, 0};
        max_page_preview(f, i, nullptr, nullptr, nullptr, &preview);
        std::free(preview.data);
    }
    max_close(f);
    return 0;
}
