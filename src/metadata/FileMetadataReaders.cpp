#include "metadata/FileMetadataReaders.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvIccConversions.h"
#include "formats/core/IfdWalker.h"
#include "formats/core/PhotoshopResources.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "foundation/Messages.h"
#include "metadata/Exif.h"
#include "metadata/ExifToIptc.h"
#include "codecs/Iptc.h"
#include "metadata/IptcStorage.h"
#include "metadata/XmpBridge.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"

namespace {

using pv::bytes::ByteReader;
using pv::metadata::detail::FoundMetadata;

// The XMP identifier of a JPEG APP1 segment, and the keyword of a PNG iTXt
// chunk holding XMP.
constexpr std::string_view kXmpId = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view kPngXmpKeyword = "XML:com.adobe.xmp";
// The largest inflated XMP packet taken from a compressed PNG chunk.
constexpr uLong kMaxInflatedPacket = 16u << 20;

// A file's bytes, mapped read-only for the length of a call.
class MappedFile {
public:
    explicit MappedFile(const FSSpec& spec) {
        FSSpec target = spec;
        SInt32 folder = 0;
        if (PrvResolveAliasFile(spec, target, folder, 0) != noErr) target = spec;
        std::string path;
        if (pv::files::SpecToPath(target, path) != noErr) return;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            size_ = std::size_t(st.st_size);
            opened_ = true;
            if (size_ > 0) {
                void* m = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
                if (m == MAP_FAILED) {
                    opened_ = false;
                    size_ = 0;
                } else {
                    data_ = static_cast<const UInt8*>(m);
                }
            }
        }
        close(fd);
    }
    ~MappedFile() {
        if (data_) munmap(const_cast<UInt8*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool Opened() const { return opened_; }
    std::span<const UInt8> Bytes() const { return {data_, data_ ? size_ : 0}; }

private:
    const UInt8* data_ = nullptr;
    std::size_t size_ = 0;
    bool opened_ = false;
};

enum class Kind { none, tiff, jpeg, png, psd };

Kind KindOf(std::span<const UInt8> d) {
    if (d.size() < 8) return Kind::none;
    if ((d[0] == 'M' && d[1] == 'M') || (d[0] == 'I' && d[1] == 'I')) return Kind::tiff;
    if (d[0] == 0xFF && d[1] == 0xD8) return Kind::jpeg;
    static const UInt8 kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(d.data(), kPng, 8) == 0) return Kind::png;
    if (std::memcmp(d.data(), "8BPS", 4) == 0 && d[4] == 0 && d[5] == 1) return Kind::psd;
    return Kind::none;
}

std::string_view FileMetadataReadersText(std::span<const UInt8> s) { return {reinterpret_cast<const char*>(s.data()), s.size()}; }

// The JPEG segment walk: from offset 2, each segment is 0xFF, a marker byte
// and a big-endian length that counts itself; `visit(marker, payload)`
// returns false to end the walk. Fill bytes (0xFF runs) before a marker
// are skipped as decoders do; markers without a length (TEM, RSTn) are
// passed over; the walk ends at the scan (SOS), at EOI, at a length below 2
// and where a segment does not lie in the data.
template <typename Visit>
void WalkJpeg(std::span<const UInt8> data, Visit&& visit) {
    ByteReader r(data);
    r.seek(2);
    while (r.ok()) {
        if (r.u8() != 0xFF || r.failed()) return;
        UInt8 marker = r.u8();
        while (r.ok() && marker == 0xFF) marker = r.u8();
        if (r.failed()) return;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9 || marker == 0xDA) return;
        const UInt16 length = r.u16be();
        if (r.failed() || length < 2) return;
        const std::span<const UInt8> payload = r.view(length - 2u);
        if (r.failed()) return;
        if (!visit(marker, payload)) return;
    }
}

// The packet of an APP1 XMP segment; empty when the segment is no XMP
// segment. A segment whose identifier starts "XMP" in place of the first
// four characters of the namespace (written so by some programs) counts.
std::string_view JpegXmpPacket(std::span<const UInt8> payload) {
    const std::size_t idLength = kXmpId.size() + 1;
    if (payload.size() < idLength) return {};
    const std::string_view p = FileMetadataReadersText(payload);
    const bool repaired = p.substr(0, 3) == "XMP";
    const std::string_view id = p.substr(0, kXmpId.size());
    if (!(id == kXmpId || (repaired && id.substr(4) == kXmpId.substr(4)))) return {};
    if (p[kXmpId.size()] != 0) return {};
    return p.substr(idLength);
}

void ScanJpeg(std::span<const UInt8> data, Handle& iptc, FoundMetadata& found, bool withIptc) {
    WalkJpeg(data, [&](UInt8 marker, std::span<const UInt8> payload) {
        if (marker == 0xE1) {
            // Packets of 70 bytes or fewer hold no properties.
            const std::string_view packet = JpegXmpPacket(payload);
            if (packet.size() > 70) found.xmp.assign(packet);
        } else if (marker == 0xED && withIptc) {
            const std::string_view p = FileMetadataReadersText(payload);
            const std::size_t start = p.size() > 9 ? p.find('8', 9) : std::string_view::npos;
            if (start != std::string_view::npos)
                PasPSAuswerten(payload.data() + start, SInt32(payload.size() - start), iptc);
        } else if (marker == 0xFE && withIptc && !found.hasComment) {
            found.comment.assign(FileMetadataReadersText(payload));
            found.hasComment = true;
        }
        return true;
    });
}

// The iTXt chunk's text when its keyword is the XMP keyword: the keyword,
// the compression flag and method, language and translated keyword (both
// zero-terminated), then the text, deflated when the flag says so.
// A zlib stream inflated, up to the cap; false when it is damaged or cut.
bool Inflate(std::span<const UInt8> body, std::string& text) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(body.data());
    z.avail_in = uInt(std::min<std::size_t>(body.size(), 0x7fffffff));
    std::string out;
    int status = Z_OK;
    char buffer[16384];
    while (status == Z_OK && out.size() < kMaxInflatedPacket) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) return false;
    text = std::move(out);
    return true;
}

// A text chunk's keyword and text: tEXt (keyword, zero, text), zTXt
// (keyword, zero, method, deflated text) and iTXt (keyword, zero,
// compression flag and method, language and translated keyword, both
// zero-terminated, then the text, deflated when the flag says so).
bool PngText(OSType type, std::span<const UInt8> chunk, std::string& keyword, std::string& text) {
    ByteReader r(chunk);
    const std::string_view all = FileMetadataReadersText(chunk);
    const std::size_t keywordEnd = all.find('\0');
    if (keywordEnd == std::string_view::npos) return false;
    keyword.assign(all.substr(0, keywordEnd));
    r.seek(keywordEnd + 1);
    bool compressed = type == FourCC("zTXt");
    UInt8 method = 0;
    if (type == FourCC("zTXt")) {
        method = r.u8();
    } else if (type == FourCC("iTXt")) {
        compressed = r.u8() != 0;
        method = r.u8();
        for (int field = 0; field < 2 && r.ok(); ++field) {
            const std::size_t end = all.find('\0', r.position());
            if (end == std::string_view::npos) return false;
            r.seek(end + 1);
        }
    }
    const std::span<const UInt8> body = r.view(r.remaining());
    if (r.failed()) return false;
    if (!compressed) {
        text.assign(FileMetadataReadersText(body));
        return true;
    }
    return method == 0 && Inflate(body, text);
}

// The bytes of a raw profile as other programs keep them in PNG text
// chunks: a line feed, the profile's name, a line with its length in
// decimal, then the bytes as hexadecimal digits over several lines.
bool RawProfile(const std::string& text, std::string& bytes) {
    std::size_t at = text.find('\n', 1);
    if (text.empty() || text[0] != '\n' || at == std::string::npos) return false;
    char* end = nullptr;
    const unsigned long length = std::strtoul(text.c_str() + at + 1, &end, 10);
    if (end == text.c_str() + at + 1 || length > text.size() / 2) return false;
    at = std::size_t(end - text.c_str());
    bytes.clear();
    bytes.reserve(length);
    int high = -1;
    for (; at < text.size() && bytes.size() < length; ++at) {
        const char c = text[at];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c == '\n' || c == '\r' || c == ' ') continue;
        else return false;
        if (high < 0) {
            high = digit;
        } else {
            bytes += char(high << 4 | digit);
            high = -1;
        }
    }
    return bytes.size() == length;
}

// The XMP packet of a PNG file: an iTXt chunk with the XMP keyword, or a
// raw XMP profile in a text chunk (as ImageMagick writes it). Raw IPTC
// and Photoshop profiles (an IIM block, or Photoshop resources holding
// one) fill the IPTC record.
void ScanPng(std::span<const UInt8> data, Handle& iptc, FoundMetadata& found, bool withIptc) {
    ByteReader r(data);
    r.seek(8);
    while (r.ok() && !r.atEnd()) {
        const UInt32 length = r.u32be();
        const OSType type = r.fourcc();
        const std::span<const UInt8> chunk = r.view(length);
        r.skip(4);  // the CRC (not checked; a missing one at the end is tolerated)
        if (type == FourCC("IEND") || (r.failed() && chunk.size() != length)) return;
        if (type != FourCC("iTXt") && type != FourCC("zTXt") && type != FourCC("tEXt")) continue;
        std::string keyword, text, bytes;
        if (!PngText(type, chunk, keyword, text)) continue;
        if (keyword == kPngXmpKeyword && found.xmp.empty() && text.size() > 100) {
            found.xmp = std::move(text);
        } else if (keyword == "Raw profile type xmp" && found.xmp.empty()) {
            if (RawProfile(text, bytes) && bytes.size() > 100) found.xmp = std::move(bytes);
        } else if ((keyword == "Raw profile type iptc" || keyword == "Raw profile type 8bim") && withIptc &&
                   RawProfile(text, bytes)) {
            const auto* b = reinterpret_cast<const UInt8*>(bytes.data());
            if (bytes.rfind("8BIM", 0) == 0)
                PasPSAuswerten(b, SInt32(bytes.size()), iptc);
            else
                PasANPAAuswerten(b, SInt32(bytes.size()), iptc);
        }
    }
}

void ScanPsd(std::span<const UInt8> data, Handle& iptc, FoundMetadata& found, bool withIptc) {
    ByteReader r(data);
    r.seek(26);
    r.skip(r.u32be());  // colour mode data
    const UInt32 resourcesLength = r.u32be();
    ByteReader res(r.view(resourcesLength));
    if (r.failed()) return;
    while (res.ok() && res.remaining() >= 12) {
        res.skip(4);  // signature, "8BIM" and a few others
        const UInt16 id = res.u16be();
        const UInt8 nameLength = res.u8();
        res.skip(nameLength + ((nameLength + 1) & 1));
        const UInt32 size = res.u32be();
        const std::span<const UInt8> body = res.view(size);
        if (res.failed()) return;
        if (size & 1) res.skip(1);
        if (id == 1028 && withIptc)
            PasANPAAuswerten(body.data(), SInt32(body.size()), iptc);
        else if (id == 1060)
            found.xmp.assign(FileMetadataReadersText(body));
    }
}

void ScanTiff(std::span<const UInt8> data, Handle& iptc, FoundMetadata& found, bool withIptc) {
    namespace ifd = pv::formats::ifd;
    ByteReader r(data.data(), data.size(), data[0] == 'I');
    r.seek(4);
    const UInt32 first = r.u32();
    ifd::Directory dir;
    if (r.failed() || !ifd::ReadDirectory(r, first, dir) || dir.count == 0) return;
    ifd::ForEachEntry(r, dir, [&](const ifd::Entry& e) {
        if (e.tag != 700 && e.tag != 33723 && e.tag != 34377) return true;
        ByteReader v = ifd::Values(r, e);
        if (v.failed()) return true;
        const std::span<const UInt8> bytes = v.view(v.remaining());
        if (e.tag == 700)
            found.xmp.assign(FileMetadataReadersText(bytes));
        else if (!withIptc)
            return true;
        else if (e.tag == 33723)
            PasANPAAuswerten(bytes.data(), SInt32(bytes.size()), iptc);
        else
            PasPSAuswerten(bytes.data(), SInt32(bytes.size()), iptc);
        return true;
    });
}

Handle NewHandleWith(std::string_view bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

std::string HandleText(Handle h) {
    if (!h || !*h) return {};
    return std::string(*h, std::size_t(GetHandleSize(h)));
}

}  // namespace

namespace pv::metadata::detail {

void ScanMetadata(std::span<const UInt8> data, Handle& iptc, FoundMetadata& found, bool withIptc) {
    switch (KindOf(data)) {
        case Kind::jpeg:
            found.format = FourCC("JPEG");
            ScanJpeg(data, iptc, found, withIptc);
            break;
        case Kind::png:
            found.format = FourCC("PNGf");
            ScanPng(data, iptc, found, withIptc);
            break;
        case Kind::psd:
            found.format = FourCC("8BPS");
            ScanPsd(data, iptc, found, withIptc);
            break;
        case Kind::tiff:
            found.format = FourCC("TIFF");
            ScanTiff(data, iptc, found, withIptc);
            break;
        case Kind::none:
            break;
    }
}

}  // namespace pv::metadata::detail

void ReadFileMetadata(const FSSpec& datei, Handle& iptc, Handle& xmpPacket, void*& xmpObject, Handle& comment,
                      OSType& format) {
    iptc = xmpPacket = comment = nullptr;
    xmpObject = nullptr;
    format = 0;
    FoundMetadata found;
    {
        MappedFile file(datei);
        if (!file.Opened()) return;
        pv::metadata::detail::ScanMetadata(file.Bytes(), iptc, found);
    }
    format = found.format;
    if (found.hasComment) comment = NewHandleWith(found.comment);
    if (!found.xmp.empty()) xmpPacket = NewHandleWith(found.xmp);

    ExifInfo* exif = nullptr;
    ExifReadFromFile(datei, exif);
    if (exif) {
        EXIFtoANPAAuswerten(exif, iptc, 0, false, false, Str255());
        ExifDisposeInfo(exif);
    }
    if (!xmpPacket && XMPFileOeffnen(datei, xmpPacket, 0) == noErr && xmpPacket) format = FourCC("RAW ");
    if (!xmpPacket) return;
    const std::string packet = HandleText(xmpPacket);
    if (packet.size() <= 99) {
        DisposeHandle(xmpPacket);
        xmpPacket = nullptr;
        return;
    }
    xmpObject = XMPInit(packet.data(), SInt32(packet.size()));
    // The file's XMP is the newer description: its values replace the IIM's.
    if (xmpObject) XMPToIPTC(xmpObject, iptc, 1, 1);
}

bool ReadFileMetadata(const FSSpec& datei, bool& hatiptc, bool& hatxmp) {
    hatiptc = hatxmp = false;
    {
        MappedFile file(datei);
        if (!file.Opened()) return false;
    }
    Handle iptc = nullptr, packet = nullptr, comment = nullptr;
    void* xmp = nullptr;
    OSType format = 0;
    ReadFileMetadata(datei, iptc, packet, xmp, comment, format);
    hatiptc = iptc != nullptr;
    hatxmp = packet != nullptr;
    Exitiptchdl(iptc);
    if (packet) DisposeHandle(packet);
    if (comment) DisposeHandle(comment);
    XMPDispose(xmp);
    return true;
}

FileMetadata::FileMetadata(const FSSpec& datei) {
    ReadFileMetadata(datei, iptc, xmpPacket, xmpObject, comment, format);
}

FileMetadata::~FileMetadata() {
    Exitiptchdl(iptc);
    if (xmpPacket) DisposeHandle(xmpPacket);
    if (comment) DisposeHandle(comment);
    XMPDispose(xmpObject);
}

void ReadXMPRatingAndLabel(const FSSpec& datei, SInt32& rating, SInt32& label) {
    rating = label = 0;
    FoundMetadata found;
    {
        MappedFile file(datei);
        if (!file.Opened()) return;
        Handle none = nullptr;
        pv::metadata::detail::ScanMetadata(file.Bytes(), none, found, false);
        Exitiptchdl(none);
    }
    if (found.xmp.empty()) {
        Handle sidecar = nullptr;
        if (XMPFileOeffnen(datei, sidecar, 0) == noErr) found.xmp = HandleText(sidecar);
        if (sidecar) DisposeHandle(sidecar);
    }
    if (found.xmp.size() > 100) XMPRatingAndLabelOfPacket(found.xmp.data(), found.xmp.size(), rating, label);
}

void ReadEXIFSegmentHandle(const FSSpec& datei, Handle& segment) {
    segment = nullptr;
    MappedFile file(datei);
    if (!file.Opened() || KindOf(file.Bytes()) != Kind::jpeg) return;
    WalkJpeg(file.Bytes(), [&](UInt8 marker, std::span<const UInt8> payload) {
        if (marker == 0xC0) return false;
        if (marker != 0xE1 || FileMetadataReadersText(payload).substr(0, 4) != "Exif") return true;
        segment = NewHandleWith(FileMetadataReadersText(payload));
        return false;
    });
}

void GetJFIFDensity(const FSSpec& datei, SInt32& density) {
    density = 0;
    MappedFile file(datei);
    if (!file.Opened() || KindOf(file.Bytes()) != Kind::jpeg) return;
    WalkJpeg(file.Bytes(), [&](UInt8 marker, std::span<const UInt8> payload) {
        if (marker != 0xE0) return true;
        ByteReader r(payload);
        r.skip(8);  // identifier, version, units
        const UInt16 x = r.u16be();
        r.u16be();
        if (r.ok()) density = x;
        return false;
    });
}

void GetJPEGFrameSize(const FSSpec& datei, SInt32& width, SInt32& height) {
    width = height = 0;
    MappedFile file(datei);
    if (!file.Opened() || KindOf(file.Bytes()) != Kind::jpeg) return;
    WalkJpeg(file.Bytes(), [&](UInt8 marker, std::span<const UInt8> payload) {
        if (marker != 0xC0) return true;
        ByteReader r(payload);
        r.skip(1);  // precision
        const UInt16 h = r.u16be();
        const UInt16 w = r.u16be();
        if (r.ok()) {
            width = w;
            height = h;
        }
        return false;
    });
}

namespace {

// Item numbers of the format descriptions (string list 151).
constexpr SInt16 kDescriptionList = 151;
constexpr SInt16 kOtherColours = 16;

std::string DescriptionItem(SInt16 item) {
    Str255 text;
    PVGetIndString(text, kDescriptionList, item);
    return text.str();
}

SInt16 ComponentsItem(SInt32 components) {
    switch (components) {
        case 1:
            return 2;
        case 3:
            return 4;
        case 4:
            return 5;
        default:
            return kOtherColours;
    }
}

std::string ProfileName(std::span<const UInt8> profile) {
    if (profile.empty() || profile.size() > 0x7fffffff) return {};
    Str31 name;
    PrvGetProfileDataName(profile.data(), SInt32(profile.size()), name);
    return name.str();
}

void JpegFormatInfo(std::span<const UInt8> data, std::string& description, SInt32& xResolution,
                    std::string* profileName) {
    std::vector<UInt8> profile;
    SInt16 colours = 0;
    WalkJpeg(data, [&](UInt8 marker, std::span<const UInt8> payload) {
        if (marker == 0xE0) {
            // A density in dots per inch or per centimetre; units 0 state only
            // the pixels' aspect ratio, which is no resolution.
            ByteReader r(payload);
            r.skip(7);  // identifier, version
            const UInt8 units = r.u8();
            const UInt16 x = r.u16be();
            if (r.ok() && x != 0 && units == 1) xResolution = x;
            if (r.ok() && x != 0 && units == 2) xResolution = SInt32(x * 2.54 + 0.5);
        } else if (marker == 0xE2 && profileName && payload.size() > 14 && FileMetadataReadersText(payload).substr(0, 3) == "ICC") {
            // The profile's chunks in file order, after their 14-byte headers.
            profile.insert(profile.end(), payload.begin() + 14, payload.end());
        } else if (marker == 0xC0) {
            ByteReader r(payload);
            r.skip(5);  // precision, height, width
            const UInt8 components = r.u8();
            if (r.ok()) colours = ComponentsItem(components);
            return false;
        }
        return true;
    });
    if (colours == 0 && data.size() <= 0x7fffffff) {
        // No baseline frame (a progressive file): the decoder's header reader.
        SInt32 w = 0, h = 0, components = 0, reserved = 0;
        if (PrvGetJpegInfo(data.data(), SInt32(data.size()), w, h, components, reserved) == 1)
            colours = ComponentsItem(components);
    }
    if (colours == 0) return;
    description = "JPEG (" + DescriptionItem(colours) + ")";
    if (profileName) *profileName = ProfileName(profile);
}

void TiffFormatInfo(std::span<const UInt8> data, std::string& description, SInt32& xResolution,
                    std::string* profileName) {
    namespace ifd = pv::formats::ifd;
    const bool intel = data[0] == 'I';
    ByteReader r(data.data(), data.size(), intel);
    r.seek(4);
    const UInt32 first = r.u32();
    ifd::Directory dir;
    if (r.failed() || !ifd::ReadDirectory(r, first, dir) || dir.count == 0) return;
    std::string colour, compression;
    ifd::ForEachEntry(r, dir, [&](const ifd::Entry& e) {
        ByteReader v = ifd::Values(r, e);
        if (v.failed()) return true;
        const UInt32 value = e.type == ifd::kShort ? v.u16() : v.u32();
        switch (e.tag) {
            case 34675:
                if (profileName) *profileName = ProfileName(v.view(v.remaining()));
                break;
            case 282: {
                ByteReader q = ifd::Values(r, e);
                const UInt32 numerator = q.u32(), denominator = q.u32();
                if (q.ok() && e.type == ifd::kRational)
                    xResolution = denominator ? SInt32(std::min<UInt32>(numerator / denominator, 0x7fffffff)) : 72;
                break;
            }
            case 253:
                colour = DescriptionItem(value >= 1 && value <= 6 ? SInt16(value) : value == 8 ? 7 : kOtherColours);
                break;
            case 262: {
                static const SInt16 kItems[9] = {2, 2, 4, 3, kOtherColours, 5, 6, kOtherColours, 7};
                colour = DescriptionItem(value <= 8 ? kItems[value] : kOtherColours);
                break;
            }
            case 259: {
                static const SInt16 kItems[9] = {15, 8, 9, 10, 11, 12, 13, 13, 14};
                compression = DescriptionItem(value <= 8 ? kItems[value] : 15);
                break;
            }
            default:
                break;
        }
        return true;
    });
    // The byte order tells the platform the file came from: Intel order from
    // a PC, Motorola order from a Mac.
    description = "TIFF (" + colour + (colour.empty() || compression.empty() ? "" : " ") + compression +
                  (intel ? " PC" : " MAC") + ")";
}

}  // namespace

void pv::metadata::detail::FormatInfo(std::span<const UInt8> data, std::string& description, SInt32& xResolution,
                                      std::string* profileName) {
    switch (KindOf(data)) {
        case Kind::jpeg:
            JpegFormatInfo(data, description, xResolution, profileName);
            break;
        case Kind::tiff:
            TiffFormatInfo(data, description, xResolution, profileName);
            break;
        default:
            break;
    }
}

void GetFileFormatInfo(const FSSpec& datei, Str255& description, SInt32& xResolution, Str255* profileName) {
    description = Str255();
    if (profileName) *profileName = Str255();
    MappedFile file(datei);
    if (!file.Opened()) return;
    std::string text, profile;
    pv::metadata::detail::FormatInfo(file.Bytes(), text, xResolution, profileName ? &profile : nullptr);
    description = Str255(text);
    if (profileName) *profileName = Str255(profile);
}
