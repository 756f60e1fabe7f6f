// The MAX codec's JPEG error manager: the library's fatal error prints its
// message on the codec's message stream and returns to the tile's setjmp.
#pragma once

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE first.
#include <jerror.h>
#include <jpeglib.h>

struct MaxJpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void MaxJpegErrorExit(j_common_ptr cinfo);
