// Fuzz target for the preview store's record reader: the input's first 8
// bytes are the entry's offset and length (little-endian), the rest is the
// store file's content.

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "browser/PreviewStore.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzPreviewStore(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    SInt32 offset = 0, length = 0;
    std::memcpy(&offset, data, 4);
    std::memcpy(&length, data + 4, 4);
    const int fd = memfd_create("pv-previewstore", MFD_CLOEXEC);
    if (fd < 0) return 0;
    const std::size_t content = size - 8;
    if (content == 0 || write(fd, data + 8, content) == ssize_t(content)) {
        pv::browser::Vorschaubild image;
        if (pv::browser::Vorschaulesen(fd, offset, length, image)) {
            pv::fuzz::Check(image.pixel.size() == std::size_t(length));
            pv::fuzz::Check(image.breite > 0 && image.hoehe > 0 && image.zeilenbytes / 4 >= image.breite);
            pv::fuzz::Check(std::size_t(offset) + pv::browser::kVorschaukopf + std::size_t(length) <= content);
            pv::fuzz::Check(std::memcmp(image.pixel.data(), data + 8 + offset + pv::browser::kVorschaukopf,
                                        image.pixel.size()) == 0);
        } else {
            pv::fuzz::Check(image.pixel.empty());
        }
    }
    close(fd);
    return 0;
}
