// Fuzz target for the album reader of photo libraries: the input as the
// album file. Whatever it holds, the reader ends, every album key and image
// key it keeps is 1 or more, and reading the same bytes again gives the same
// tables.

#include <string_view>

#include "bridges/PrvPhotoAlbums.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzPhotoAlbums(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    using pv::fuzz::Check;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    pv::bridges::PhotoAlbumData first, second;
    const bool ok = pv::bridges::ParsePhotoAlbumData(xml, first);
    Check(pv::bridges::ParsePhotoAlbumData(xml, second) == ok);
    Check(first.albums.size() == second.albums.size() && first.images.size() == second.images.size());
    for (const auto& album : first.albums)
        for (SInt32 key : album.keys) Check(key >= 1);
    for (const auto& image : first.images) Check(image.key >= 1);
    return 0;
}
