// Lossless transformations of JPEG data (rotation, flips, cropping and a
// plain rewrite) through the TurboJPEG transform call: the coefficients are
// moved, never decoded, and every APPn and COM segment of the source is
// copied (except a JFIF APP0 or Adobe APP14 that the new frame writes itself).
//
// Partial edge blocks: a transform that would have to move a partial iMCU to
// the top or left edge drops it (trimming). Whether trimming is needed is
// decided by the real iMCU size of the file's chroma sampling (8, 16 or 32
// pixels), not by a fixed 8, so that partial blocks of subsampled files are
// dropped too.
//
// Cropping: the library can only start a crop at an iMCU boundary. An
// offset that is not a multiple of the iMCU size is moved back to the
// boundary before it and the crop grows by the same amount, so the requested
// bottom-right corner stays where it was asked for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <turbojpeg.h>

#include "bridges/JpegTransform.h"

namespace {

// Largest JPEG file the file transforms take into memory.
constexpr std::int64_t kMaxTransformInput = 1LL << 30;

struct Crop {
    bool on = false;
    SInt32 x = 0, y = 0, width = 0, height = 0;
};

// Runs one transform; on success `out` holds the new JPEG data. -1 on a
// library error.
SInt32 Transform(const UInt8* source, SInt32 sourceLength, SInt32 code, const Crop& crop, std::vector<UInt8>& out) {
    out.clear();
    if (!source || sourceLength <= 0) return -1;
    tjhandle handle = tjInitTransform();
    if (!handle) return -1;
    SInt32 result = -1;
    int width = 0, height = 0, subsamp = -1, colorspace = 0;
    if (tjDecompressHeader3(handle, source, static_cast<unsigned long>(sourceLength), &width, &height, &subsamp,
                            &colorspace) != 0 ||
        subsamp < 0 || subsamp >= TJ_NUMSAMP) {
        std::fprintf(stderr, "%s\n", tjGetErrorStr2(handle));
        tjDestroy(handle);
        return -1;
    }
    const int mcuW = tjMCUWidth[subsamp];
    const int mcuH = tjMCUHeight[subsamp];

    tjtransform t;
    std::memset(&t, 0, sizeof t);
    switch (code) {
        case 0: t.op = TJXOP_NONE; break;
        case 90: t.op = TJXOP_ROT90; break;
        case 180: t.op = TJXOP_ROT180; break;
        case 270: t.op = TJXOP_ROT270; break;
        case -1: t.op = TJXOP_HFLIP; break;
        case -2: t.op = TJXOP_VFLIP; break;
        case -3: t.op = TJXOP_TRANSPOSE; break;
        case -4: t.op = TJXOP_TRANSVERSE; break;
        default: tjDestroy(handle); return -1;
    }
    if (crop.on) {
        t.op = TJXOP_NONE;
        const int x0 = crop.x - crop.x % mcuW;
        const int y0 = crop.y - crop.y % mcuH;
        if (crop.x < 0 || crop.y < 0 || crop.width < 1 || crop.height < 1 || crop.x >= width || crop.y >= height) {
            std::fprintf(stderr, "Pixvane: The crop rectangle lies outside the JPEG image.\n");
            tjDestroy(handle);
            return -1;
        }
        t.r.x = x0;
        t.r.y = y0;
        t.r.w = std::min<int>(crop.width + (crop.x - x0), width - x0);
        t.r.h = std::min<int>(crop.height + (crop.y - y0), height - y0);
        t.options = TJXOPT_CROP;
    } else if (t.op != TJXOP_NONE && (width % mcuW != 0 || height % mcuH != 0)) {
        t.options = TJXOPT_TRIM;
    }

    unsigned char* dst = nullptr;
    unsigned long dstSize = 0;
    const int rc = tjTransform(handle, source, static_cast<unsigned long>(sourceLength), 1, &dst, &dstSize, &t, 0);
    // Corrupt but decodable data gives a warning, and the output is usable.
    const bool usable = dst && dstSize > 0 && (rc == 0 || tjGetErrorCode(handle) == TJERR_WARNING);
    if (rc != 0) std::fprintf(stderr, "%s\n", tjGetErrorStr2(handle));
    if (usable && dstSize <= 0x7FFFFFFFul) {
        out.assign(dst, dst + dstSize);
        result = 0;
    }
    if (dst) tjFree(dst);
    tjDestroy(handle);
    return result;
}

enum class ReadResult { ok, notOpened, failed };

ReadResult ReadWholeFile(const char* path, std::vector<UInt8>& data) {
    data.clear();
    if (!path) return ReadResult::notOpened;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ReadResult::notOpened;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxTransformInput) {
        close(fd);
        return ReadResult::failed;
    }
    data.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    close(fd);
    if (got != data.size()) return ReadResult::failed;
    return ReadResult::ok;
}

// Writes the data to a temporary file beside the target and renames it over
// the target, so a failed write leaves any earlier file alone. False when
// the file cannot be created or written.
bool WriteWholeFile(const char* path, const std::vector<UInt8>& data) {
    if (!path || !*path) return false;
    std::string temp = std::string(path) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += std::size_t(n);
    }
    fchmod(fd, 0644);
    if (close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path) != 0) ok = false;
    if (!ok) unlink(temp.c_str());
    return ok;
}

// Transforms a file into another. notOpenedIn / notOpenedOut are the results
// for files that cannot be opened; -1 for a library error.
SInt32 TransformFile(const char* inPath, const char* outPath, SInt32 code, const Crop& crop, SInt32 notOpenedIn,
                     SInt32 notOpenedOut) {
    std::vector<UInt8> in;
    switch (ReadWholeFile(inPath, in)) {
        case ReadResult::notOpened: return notOpenedIn;
        case ReadResult::failed: return -1;
        case ReadResult::ok: break;
    }
    if (in.size() > 0x7FFFFFFFu) return -1;
    std::vector<UInt8> out;
    const SInt32 rc = Transform(in.data(), SInt32(in.size()), code, crop, out);
    if (rc != 0) return rc;
    return WriteWholeFile(outPath, out) ? 0 : notOpenedOut;
}

}  // namespace

SInt32 PrvJpegLosslessTransform(const void* source, SInt32 sourceLength, void* output, SInt32& outLength, SInt32 code) {
    const SInt32 capacity = outLength;
    outLength = 0;
    std::vector<UInt8> out;
    if (Transform(static_cast<const UInt8*>(source), sourceLength, code, Crop{}, out) != 0) return -1;
    if (!output || capacity < 0 || out.size() > std::size_t(capacity)) {
        std::fprintf(stderr, "Pixvane: The output buffer of the JPEG transformation is too small.\n");
        return -1;
    }
    std::memcpy(output, out.data(), out.size());
    outLength = SInt32(out.size());
    return 0;
}

SInt32 PrvJpegMcuSize(const void* source, SInt32 sourceLength, SInt32& mcuWidth, SInt32& mcuHeight) {
    mcuWidth = mcuHeight = 0;
    if (!source || sourceLength <= 0) return -1;
    tjhandle handle = tjInitTransform();
    if (!handle) return -1;
    int width = 0, height = 0, subsamp = -1, colorspace = 0;
    const int rc = tjDecompressHeader3(handle, static_cast<const unsigned char*>(source),
                                       static_cast<unsigned long>(sourceLength), &width, &height, &subsamp,
                                       &colorspace);
    tjDestroy(handle);
    if (rc != 0 || subsamp < 0 || subsamp >= TJ_NUMSAMP) return -1;
    mcuWidth = tjMCUWidth[subsamp];
    mcuHeight = tjMCUHeight[subsamp];
    return 0;
}

SInt32 PrvJpegCropMemory(const void* source, SInt32 sourceLength, void* output, SInt32& outLength, SInt32 width,
                         SInt32 height, SInt32 x, SInt32 y) {
    const SInt32 capacity = outLength;
    outLength = 0;
    Crop crop;
    crop.on = true;
    crop.x = x;
    crop.y = y;
    crop.width = width;
    crop.height = height;
    std::vector<UInt8> out;
    if (Transform(static_cast<const UInt8*>(source), sourceLength, 0, crop, out) != 0) return -1;
    if (!output || capacity < 0 || out.size() > std::size_t(capacity)) return -1;
    std::memcpy(output, out.data(), out.size());
    outLength = SInt32(out.size());
    return 0;
}

SInt32 PrvJpegRotateFile(const char* inPath, const char* outPath, SInt32 code) {
    if (code != 90 && code != 180 && code != 270 && code != -1 && code != -2 && code != -3 && code != -4)
        return paramErr;
    return TransformFile(inPath, outPath, code, Crop{}, fnfErr, fnfErr);
}

SInt32 PrvJpegRotateOrFlipFile(const char* inPath, const char* outPath, SInt32 angle, bool horizontal,
                               bool vertical) {
    SInt32 code;
    if (angle == 180 || angle == 270 || angle == 90) code = angle;
    else if (horizontal && !vertical) code = -1;
    else if (vertical && !horizontal) code = -2;
    else return paramErr;
    return TransformFile(inPath, outPath, code, Crop{}, -1, -8);
}

SInt32 PrvJpegCropFile(const char* inPath, const char* outPath, SInt32 width, SInt32 height, SInt32 x, SInt32 y) {
    Crop crop;
    crop.on = true;
    crop.x = x;
    crop.y = y;
    crop.width = width;
    crop.height = height;
    return TransformFile(inPath, outPath, 0, crop, fnfErr, fnfErr);
}
