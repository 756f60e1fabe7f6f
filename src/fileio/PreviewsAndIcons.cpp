// Previews of image files. On this system a file's preview lives in the
// desktop's shared thumbnail cache ($XDG_CACHE_HOME/thumbnails, else
// ~/.cache/thumbnails, as the freedesktop thumbnail standard lays it out): a
// PNG of at most 256 pixels a side in "large", named by the MD5 of the file's
// URI, carrying the URI and the file's modification time, written under a
// temporary name and renamed. The image file itself is never written: its
// contents, dates and name stay as they are. Only a file that has a resource
// fork already gets its preview resources there as well.
#include "fileio/PreviewsAndIcons.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "browser/ResourceExtras.h"
#include "fileio/FileIO.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/RunState.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "prefs/SettingsRecords.h"
#include "windows/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

constexpr SInt32 kLargeSide = 256;

// ---- MD5 (RFC 1321), for the cache's file names.
std::string Md5Hex(const std::string& text) {
    static const UInt32 k[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static const int r[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                              5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                              4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                              6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    std::vector<UInt8> m(text.begin(), text.end());
    const UInt64 bits = UInt64(m.size()) * 8;
    m.push_back(0x80);
    while (m.size() % 64 != 56) m.push_back(0);
    for (int i = 0; i < 8; ++i) m.push_back(UInt8(bits >> (8 * i)));
    UInt32 h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    for (std::size_t off = 0; off < m.size(); off += 64) {
        UInt32 w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = UInt32(m[off + 4 * i]) | UInt32(m[off + 4 * i + 1]) << 8 | UInt32(m[off + 4 * i + 2]) << 16 |
                   UInt32(m[off + 4 * i + 3]) << 24;
        UInt32 a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i) {
            UInt32 f;
            int g;
            if (i < 16) f = (b & c) | (~b & d), g = i;
            else if (i < 32) f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
            else if (i < 48) f = b ^ c ^ d, g = (3 * i + 5) % 16;
            else f = c ^ (b | ~d), g = (7 * i) % 16;
            const UInt32 t = d;
            d = c;
            c = b;
            const UInt32 x = a + f + k[i] + w[g];
            b = b + ((x << r[i]) | (x >> (32 - r[i])));
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
    }
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (UInt32 v : h)
        for (int i = 0; i < 4; ++i) {
            const UInt8 byte = UInt8(v >> (8 * i));
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    return out;
}

// ---- A PNG of 8-bit RGBA rows with text chunks.
void Chunk(std::string& png, const char* type, const std::string& data) {
    const UInt32 n = UInt32(data.size());
    for (int s = 24; s >= 0; s -= 8) png += char((n >> s) & 0xFF);
    std::string body = std::string(type, 4) + data;
    png += body;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    for (int s = 24; s >= 0; s -= 8) png += char((crc >> s) & 0xFF);
}

bool EncodePng(const std::vector<UInt8>& rgba, SInt32 w, SInt32 h,
               const std::vector<std::pair<std::string, std::string>>& texts, std::string& png) {
    std::string raw;
    raw.reserve(std::size_t(h) * (std::size_t(w) * 4 + 1));
    for (SInt32 y = 0; y < h; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(rgba.data()) + std::size_t(y) * std::size_t(w) * 4,
                   std::size_t(w) * 4);
    }
    uLongf packedLen = compressBound(uLong(raw.size()));
    std::string packed(packedLen, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLen, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(packedLen);
    png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    for (UInt32 v : {UInt32(w), UInt32(h)})
        for (int s = 24; s >= 0; s -= 8) ihdr += char((v >> s) & 0xFF);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
    Chunk(png, "IHDR", ihdr);
    for (const auto& [key, value] : texts) Chunk(png, "tEXt", key + std::string(1, '\0') + value);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return true;
}

// The file URI of an absolute path: every byte but the unreserved ones and
// "/" percent-encoded.
std::string FileUri(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') uri += char(c);
        else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

std::string CacheRoot() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') return std::string(cache) + "/thumbnails";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.cache/thumbnails";
    return {};
}

bool MakeFolders(const std::string& path) {
    std::string partial;
    for (std::size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') {
            partial = path.substr(0, i);
            if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The loaded image reduced into RGBA rows of at most `side` pixels a side.
bool PreviewPixels(Bildrec* bild, SInt32 side, std::vector<UInt8>& rgba, SInt32& w, SInt32& h) {
    GWorldPtr gw = bild->Bildgworld;
    if (!gw) return false;
    SInt32 sw = 0, sh = 0;
    PrvGetGWorldSize(gw, &sw, &sh);
    const SInt16 depth = PrvGetPixelDepth(gw);
    if (sw < 1 || sh < 1 || !(depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 32)) return false;
    const double scale = std::min(1.0, double(side) / double(std::max(sw, sh)));
    w = std::max<SInt32>(1, SInt32(sw * scale + 0.5));
    h = std::max<SInt32>(1, SInt32(sh * scale + 0.5));
    rgba.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    GWorldPtr alpha = bild->Alphagworld && PrvGetPixelDepth(bild->Alphagworld) == 8 ? bild->Alphagworld : nullptr;
    PrvLockGWorld(gw);
    if (alpha) PrvLockGWorld(alpha);
    const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 rb = PrvGetRowBytes(gw);
    const auto* abase = alpha ? reinterpret_cast<const UInt8*>(PrvGetBaseAddr(alpha)) : nullptr;
    const SInt32 arb = alpha ? PrvGetRowBytes(alpha) : 0;
    // Each preview pixel is the mean of the source pixels it covers.
    for (SInt32 y = 0; y < h && base; ++y) {
        const SInt32 y0 = SInt32(SInt64(y) * sh / h), y1 = std::max<SInt32>(y0 + 1, SInt32(SInt64(y + 1) * sh / h));
        for (SInt32 x = 0; x < w; ++x) {
            const SInt32 x0 = SInt32(SInt64(x) * sw / w), x1 = std::max<SInt32>(x0 + 1, SInt32(SInt64(x + 1) * sw / w));
            UInt64 sum[4] = {0, 0, 0, 0}, n = 0;
            for (SInt32 sy = y0; sy < y1; ++sy) {
                const UInt8* row = base + std::size_t(sy) * std::size_t(rb);
                for (SInt32 sx = x0; sx < x1; ++sx, ++n) {
                    UInt8 r, g, b;
                    if (depth == 32) {
                        r = row[sx * 4 + 1];
                        g = row[sx * 4 + 2];
                        b = row[sx * 4 + 3];
                    } else {
                        const SInt32 bit = sx * depth;
                        const UInt8 index = UInt8((row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1));
                        r = UInt8(bild->Bildpalette[index].red >> 8);
                        g = UInt8(bild->Bildpalette[index].green >> 8);
                        b = UInt8(bild->Bildpalette[index].blue >> 8);
                    }
                    // The alpha channel is grey with black opaque.
                    const UInt8 a = abase ? UInt8(255 - abase[std::size_t(sy) * std::size_t(arb) + std::size_t(sx)]) : 255;
                    sum[0] += r;
                    sum[1] += g;
                    sum[2] += b;
                    sum[3] += a;
                }
            }
            UInt8* out = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            for (int c = 0; c < 4; ++c) out[c] = UInt8((sum[c] + n / 2) / n);
        }
    }
    if (alpha) PrvUnlockGWorld(alpha);
    PrvUnlockGWorld(gw);
    return base != nullptr;
}

}  // namespace

namespace pv::fileio::detail {

std::string ThumbnailPath(const std::string& filePath) {
    const std::string root = CacheRoot();
    if (root.empty()) return {};
    return root + "/large/" + Md5Hex(FileUri(filePath)) + ".png";
}

std::string ThumbnailUri(const std::string& filePath) { return FileUri(filePath); }

}  // namespace pv::fileio::detail

bool Bildiconerzeugen(const FSSpec& datei, bool leise) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    struct stat st{};
    if (::stat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    char aufgeloest[PATH_MAX];
    if (::realpath(pfad.c_str(), aufgeloest)) pfad = aufgeloest;

    // The picture, read small where the reader can.
    G_abbrechen = false;
    Bildrec* bild = nullptr;
    if (!Bildladen(1, bild, true, datei, false, 1, false, true, kLargeSide, kLargeSide, false, nullptr, nullptr) ||
        !bild) {
        if (bild) Fensterinhaltloeschen(bild);
        return !G_abbrechen;  // a file that does not load is skipped; a cancel stops the caller
    }
    std::vector<UInt8> rgba;
    SInt32 w = 0, h = 0;
    const bool pixels = PreviewPixels(bild, kLargeSide, rgba, w, h);

    // A file that has a resource fork already gets its preview resources too.
    SInt32 datenlaenge = 0, resourcelaenge = 0;
    if (pixels && Getfilesizes(datei, datenlaenge, resourcelaenge) == noErr && resourcelaenge > 0 && G_saveprefsptr) {
        Speichereinstellungen einstellungen = *G_saveprefsptr;
        Resourceinfosichern(bild, datei, bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe, false, FourCC("****"),
                            1, nullptr, nullptr, einstellungen);
    }
    Fensterinhaltloeschen(bild);
    if (!pixels) return false;

    const std::string ziel = pv::fileio::detail::ThumbnailPath(pfad);
    const std::string ordner = ziel.substr(0, ziel.rfind('/'));
    std::string png;
    const bool kodiert =
        EncodePng(rgba, w, h,
                  {{"Thumb::URI", FileUri(pfad)},
                   {"Thumb::MTime", std::to_string(static_cast<long long>(st.st_mtime))},
                   {"Thumb::Size", std::to_string(static_cast<long long>(st.st_size))},
                   {"Software", "Pixvane"}},
                  png);
    OSErr fehler = noErr;
    if (ziel.empty() || !MakeFolders(ordner) || !kodiert) fehler = ioErr;
    std::string temp = ordner + "/.pixvane-XXXXXX";
    if (fehler == noErr) {
        const int fd = ::mkstemp(temp.data());
        if (fd < 0) fehler = pv::files::ErrnoToOSErr(errno);
        else {
            std::size_t done = 0;
            while (done < png.size()) {
                const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                done += std::size_t(n);
            }
            ::fchmod(fd, 0600);
            if (::close(fd) != 0 || done != png.size()) fehler = ioErr;
            if (fehler == noErr && ::rename(temp.c_str(), ziel.c_str()) != 0) fehler = pv::files::ErrnoToOSErr(errno);
            if (fehler != noErr) ::unlink(temp.c_str());
        }
    }
    if (fehler != noErr) {
        if (!leise) Systemalrtausfuehren(fehler, Str255(datei.name), 1);
        else Diagnosezeileausgeben("Pixvane preview creation of file " + pv::text::MacRomanToUtf8(datei.name.str()) +
                                   " failed with error: " + std::to_string(fehler));
        return false;
    }
    return true;
}
