// Fuzz target for the file metadata readers: the input is a whole file
// (JPEG, PNG, Photoshop or TIFF by its first bytes) whose XMP packet, IPTC
// record and comment are read without decoding the image. An odd last byte
// switches the IPTC and comment off, so both kinds of walk are reached. The
// same bytes then give the browser's format description.

#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "metadata/FileMetadataReaders.h"
#include "codecs/Iptc.h"
#include "platform/memory/MacMemory.h"
#include "targets/Targets.h"

int PvFuzzFileMetadata(const std::uint8_t* data, std::size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    // An exact copy on the heap, so that any read past the input shows.
    Ptr kopie = NewPtr(Size(size ? size : 1));
    if (!kopie) return 0;
    if (size) std::memcpy(kopie, data, size);
    const std::span<const UInt8> bytes(reinterpret_cast<const UInt8*>(kopie), size);
    Handle iptc = nullptr;
    pv::metadata::detail::FoundMetadata found;
    pv::metadata::detail::ScanMetadata(bytes, iptc, found, size == 0 || (data[size - 1] & 1) == 0);
    // Deflated text chunks may inflate past the input, never past their cap.
    if (found.xmp.size() > size + (16u << 20) || found.comment.size() > size) std::abort();
    Exitiptchdl(iptc);
    std::string description, profile;
    SInt32 resolution = 0;
    pv::metadata::detail::FormatInfo(bytes, description, resolution, size & 2 ? &profile : nullptr);
    if (profile.size() > 31) std::abort();
    DisposePtr(kopie);
    return 0;
}
