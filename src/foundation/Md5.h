// The MD5 digest (RFC 1321) of a byte run, as 32 upper-case hexadecimal
// digits (the GUID that names the extended part of a JPEG's XMP; in lower
// case, the names of the thumbnail cache).
#pragma once

#include <cstddef>
#include <string>

namespace pv::foundation {
std::string Md5Hex(const void* data, std::size_t length);
}  // namespace pv::foundation
