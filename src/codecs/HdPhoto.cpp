#include "codecs/HdPhoto.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

#include "bridges/PrvGWorld.h"
#include "platform/detail/PosixIO.h"
#include "platform/graphics/ImageFiles.h"

// gcc says __SANITIZE_ADDRESS__, clang answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define PV_HDPHOTO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_HDPHOTO_SANITIZED 1
#endif
#endif

// jxrlib's headers are C; they also define min and max as macros.
extern "C" {
#include <JXRGlue.h>
}
#undef min
#undef max

namespace {

constexpr U32 kHdPhotoSdk = 0x101;

// The two subsampled pixel formats, by value: the library is opened on first
// use, so its own constants (variables) are not linked.
constexpr PKPixelFormatGUID kPixelFormat12bppYCC420 = {
    0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x44}};
constexpr PKPixelFormatGUID kPixelFormat16bppYCC422 = {
    0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x45}};

struct HdPhotoSession {
    PKFactory* factory = nullptr;
    PKCodecFactory* codecs = nullptr;
    PKImageDecode* decoder = nullptr;
    U8* source = nullptr;
    ~HdPhotoSession() {
        if (source) PKFreeAligned(reinterpret_cast<void**>(&source));
        if (decoder) decoder->Release(&decoder);
        if (codecs) codecs->Release(&codecs);
        if (factory) factory->Release(&factory);
    }
};

bool HdPhotoSame(const PKPixelFormatGUID& a, const PKPixelFormatGUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Bytes of one row of `width` pixels in the format.
bool HdPhotoStride(const PKPixelFormatGUID& format, SInt32 width, std::size_t& stride) {
    PKPixelInfo info{};
    info.pGUIDPixFmt = &format;
    if (PixelFormatLookup(&info, LOOKUP_FORWARD) != WMP_errSuccess) return false;
    stride = info.bdBitDepth == BD_1 ? (std::size_t(info.cbitUnit) * std::size_t(width) + 7) / 8
                                     : std::size_t((info.cbitUnit + 7) / 8) * std::size_t(width);
    if (HdPhotoSame(format, kPixelFormat12bppYCC420) || HdPhotoSame(format, kPixelFormat16bppYCC422))
        stride /= 2;
    return stride > 0;
}

SInt32 HdPhotoResolution(Float r) {
    if (!(r > 0) || r > 1e6f) return 0;
    return SInt32(double(r) * 100.0);
}

}  // namespace

namespace {

// The decoding itself, in the process that calls it.
bool HdPhotoDecodeHere(const char* path, UInt8** block, SInt32& width, SInt32& height, SInt32& depth,
                       SInt32& rowBytes, SInt32& resolutionX100, SInt32& resolutionY100) {
    HdPhotoSession s;
    if (PKCreateFactory(&s.factory, kHdPhotoSdk) != WMP_errSuccess) return false;
    if (PKCreateCodecFactory(&s.codecs, kHdPhotoSdk) != WMP_errSuccess) return false;
    // The decoder over a file stream of our own: jxrlib's one-call opening
    // keeps its stream when the file is no HD Photo.
    if (std::FILE* probe = std::fopen(path, "rb")) {
        std::fclose(probe);
    } else {
        return false;
    }
    struct WMPStream* stream = nullptr;
    const PKIID* iid = nullptr;
    char extension[] = ".jxr";
    if (s.factory->CreateStreamFromFilename(&stream, path, "rb") != WMP_errSuccess || !stream) return false;
    if (GetImageDecodeIID(extension, &iid) != WMP_errSuccess ||
        PKCodecFactory_CreateCodec(iid, reinterpret_cast<void**>(&s.decoder)) != WMP_errSuccess || !s.decoder ||
        s.decoder->Initialize(s.decoder, stream) != WMP_errSuccess) {
        stream->Close(&stream);
        return false;
    }
    s.decoder->fStreamOwner = !0;
    Float rx = 0, ry = 0;
    I32 w = 0, h = 0;
    PKPixelFormatGUID format{};
    if (s.decoder->GetResolution(s.decoder, &rx, &ry) != WMP_errSuccess ||
        s.decoder->GetSize(s.decoder, &w, &h) != WMP_errSuccess ||
        s.decoder->GetPixelFormat(s.decoder, &format) != WMP_errSuccess)
        return false;
    if (w <= 0 || h <= 0 || w > 0x3FFFFF) return false;
    if (pv::graphics::PictureTooLarge(w, h)) {
        // The size the header claims, for the refusal's words.
        width = w;
        height = h;
        return false;
    }

    // Grey and RGB with 8- or 16-bit samples (with or without a fourth,
    // alpha or padding sample) are read directly, the high byte of a 16-bit
    // sample, the opacity into the first byte of each pixel (255 where the
    // format has none); every other format is refused (jxrlib's converters here give
    // wrong pixels for 32- and 48-bit sources).
    PKPixelInfo info{};
    info.pGUIDPixFmt = &format;
    if (PixelFormatLookup(&info, LOOKUP_FORWARD) != WMP_errSuccess) return false;
    const bool grey = info.cfColorFormat == Y_ONLY && info.cChannel == 1;
    const bool rgb = info.cfColorFormat == CF_RGB && !(info.grBit & PK_pixfmtPreMul);
    const std::size_t sampleBytes = info.bdBitDepth == BD_8 ? 1 : info.bdBitDepth == BD_16 ? 2 : 0;
    const std::size_t pixelBytes = info.cbitUnit / 8;
    if ((!grey && !rgb) || sampleBytes == 0 || info.cbitUnit % 8 != 0 || pixelBytes < (grey ? 1 : 3) * sampleBytes) {
        std::fprintf(stderr, "[PV] HD Photo: pixel format not supported (%u bits per pixel)\n", unsigned(info.cbitUnit));
        return false;
    }
    const bool bgr = info.grBit & PK_pixfmtBGR;
    // RGBA and BGRA carry their (straight) opacity as the fourth sample.
    const bool alpha = rgb && (info.grBit & PK_pixfmtHasAlpha) && info.cChannel == 4 && pixelBytes >= 4 * sampleBytes;
    // The decoder leaves a file's alpha plane out unless asked for it.
    if (alpha && s.decoder->WMP.bHasAlpha) s.decoder->WMP.wmiSCP.uAlphaMode = 2;
    std::size_t stride = 0;
    if (!HdPhotoStride(format, w, stride)) return false;
    if (PKAllocAligned(reinterpret_cast<void**>(&s.source), stride * std::size_t(h), 128) != WMP_errSuccess)
        return false;
    const PKRect rect{0, 0, w, h};
    if (s.decoder->Copy(s.decoder, &rect, s.source, U32(stride)) != WMP_errSuccess) return false;

    const SInt32 zeilenbytes = 64 * (w / 16 + 1);
    auto* pixels = static_cast<UInt8*>(std::calloc(std::size_t(zeilenbytes) * std::size_t(h), 1));
    if (!pixels) return false;
    for (I32 y = 0; y < h; ++y) {
        const U8* q = s.source + std::size_t(y) * stride;
        UInt8* z = pixels + std::size_t(y) * std::size_t(zeilenbytes);
        for (I32 x = 0; x < w; ++x, z += 4) {
            // The high byte of each sample (the only byte of an 8-bit one).
            const U8* p = q + std::size_t(x) * pixelBytes + (sampleBytes - 1);
            z[0] = alpha ? p[3 * sampleBytes] : 255;
            if (grey) {
                z[1] = z[2] = z[3] = p[0];
            } else {
                z[1] = p[(bgr ? 2 : 0) * sampleBytes];
                z[2] = p[sampleBytes];
                z[3] = p[(bgr ? 0 : 2) * sampleBytes];
            }
        }
    }
    *block = pixels;
    width = w;
    height = h;
    depth = 32;
    rowBytes = zeilenbytes;
    resolutionX100 = HdPhotoResolution(rx);
    resolutionY100 = HdPhotoResolution(ry);
    return true;
}

// What the decoding process hands back before the pixels.
struct HdPhotoResult {
    SInt32 ok, width, height, rowBytes, resolutionX100, resolutionY100;
};

}  // namespace

// jxrlib reads damaged files past its buffers: the decoding runs in a child
// process, which hands the pixels back through a pipe, so that such a file
// ends in a refusal instead of taking the program down.
bool MyWMPDecode(const char* path, UInt8** block, SInt32& width, SInt32& height, SInt32& depth, SInt32& rowBytes,
                 SInt32& resolutionX100, SInt32& resolutionY100) {
    if (block) *block = nullptr;
    width = height = depth = rowBytes = resolutionX100 = resolutionY100 = 0;
    if (!path || !block) return false;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        close(pipeFds[0]);
        // A fault inside the library ends this process quietly; the caller
        // sees a refused file (no crash handler of the parent's runs here).
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, SIG_DFL);
        // The decoding child runs under the data limit of the outside
        // programs (a quarter of the machine's memory, at least 2 GB): a
        // header claiming a huge picture fails here, not in the machine.
        // (Not in a build with the address sanitizer, whose shadow memory
        // counts as data: the child could not load the library.)
#if !defined(PV_HDPHOTO_SANITIZED)
        {
            const long seiten = sysconf(_SC_PHYS_PAGES), seite = sysconf(_SC_PAGESIZE);
            const UInt64 physisch = seiten > 0 && seite > 0 ? UInt64(seiten) * UInt64(seite) : 0;
            rlimit grenze {};
            if (getrlimit(RLIMIT_DATA, &grenze) == 0) {
                const rlim_t gewuenscht = rlim_t(std::max<UInt64>(UInt64(2) << 30, physisch / 4));
                if (grenze.rlim_cur == RLIM_INFINITY || grenze.rlim_cur > gewuenscht) grenze.rlim_cur = gewuenscht;
                setrlimit(RLIMIT_DATA, &grenze);
            }
        }
#endif
        UInt8* pixels = nullptr;
        HdPhotoResult r{};
        SInt32 d = 0;
        r.ok = HdPhotoDecodeHere(path, &pixels, r.width, r.height, d, r.rowBytes, r.resolutionX100,
                                 r.resolutionY100);
        if (!r.ok) r.rowBytes = 0;
        const bool sent = pv::posix::WriteAll(pipeFds[1], &r, sizeof r) &&
                          (!r.ok || pv::posix::WriteAll(pipeFds[1], pixels, std::size_t(r.rowBytes) * std::size_t(r.height)));
        _exit(sent ? 0 : 1);
    }
    close(pipeFds[1]);
    HdPhotoResult r{};
    UInt8* pixels = nullptr;
    bool ok = pv::posix::ReadAll(pipeFds[0], &r, sizeof r) && r.ok && r.width > 0 && r.height > 0 &&
              r.width <= 0x3FFFFF && SInt64(r.width) * r.height <= pv::graphics::MaxImagePixels() &&
              r.rowBytes == 64 * (r.width / 16 + 1);
    if (ok) {
        const std::size_t n = std::size_t(r.rowBytes) * std::size_t(r.height);
        pixels = static_cast<UInt8*>(std::malloc(n));
        ok = pixels && pv::posix::ReadAll(pipeFds[0], pixels, n);
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // A picture the child found too large is refused here too, so that
        // its size and why reach the refusal's words.
        if (!r.ok && r.width > 0 && r.height > 0) pv::graphics::PictureTooLarge(r.width, r.height);
        std::free(pixels);
        return false;
    }
    *block = pixels;
    width = r.width;
    height = r.height;
    depth = 32;
    rowBytes = r.rowBytes;
    resolutionX100 = r.resolutionX100;
    resolutionY100 = r.resolutionY100;
    return true;
}

bool WmpDecodeToGWorld(const char* path, GWorldPtr* buffer, SInt32& width, SInt32& height, SInt32& depth,
                       SInt32& resolutionX100, SInt32& resolutionY100) {
    if (buffer) *buffer = nullptr;
    UInt8* block = nullptr;
    SInt32 rowBytes = 0;
    if (!buffer || !MyWMPDecode(path, &block, width, height, depth, rowBytes, resolutionX100, resolutionY100))
        return false;
    // A buffer with pixels of its own, so that disposing of it frees them.
    bool ok = PrvNewGWorld(buffer, width, height, 32, nullptr) == noErr && *buffer;
    if (ok) {
        PrvLockGWorld(*buffer);
        auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(*buffer));
        const std::size_t to = std::size_t(PrvGetRowBytes(*buffer));
        for (SInt32 y = 0; y < height; ++y)
            std::memcpy(base + std::size_t(y) * to, block + std::size_t(y) * std::size_t(rowBytes), std::size_t(width) * 4);
        PrvUnlockGWorld(*buffer);
    }
    std::free(block);
    return ok;
}
