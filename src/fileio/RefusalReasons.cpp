#include "fileio/RefusalReasons.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "foundation/Alerts.h"
#include "platform/memory/MacMemory.h"

namespace pv::fileio {

namespace {

constexpr SInt16 kRefusalKeinFormat = 1920;   // "The file # is not in a format Pixvane reads."
constexpr SInt16 kRefusalBeschaedigt = 1921;  // "The file # is a # file, but it is damaged and cannot be read."
constexpr SInt16 kRefusalGrund = 1922;        // "The file # cannot be read: #"
constexpr std::string_view kRefusalGrundmitte = " cannot be read: ";
constexpr std::size_t kRefusalKopf = 259;  // as far as the TCL marker
constexpr SInt16 kRefusalDatenfehler = -8969;  // a decoder's "bad data" status (codecBadDataErr)

thread_local std::string t_refusalReason;
// The message that says the reason when nobody did (0: none is due), with its texts.
thread_local SInt16 t_refusalMeldung = 0;
thread_local Str255 t_refusalName, t_refusalFormat;

struct RefusalSignatur {
    std::size_t at;
    std::string_view bytes;
    const char* format;
};
constexpr RefusalSignatur kRefusalSignaturen[] = {
    {0, std::string_view("\x89PNG\r\n\x1a\n", 8), "PNG"},
    {0, std::string_view("\xFF\xD8\xFF", 3), "JPEG"},
    {0, "GIF87a", "GIF"},
    {0, "GIF89a", "GIF"},
    {0, std::string_view("II*\0", 4), "TIFF"},
    {0, std::string_view("MM\0*", 4), "TIFF"},
    {0, "BM", "BMP"},
    {0, "8BPS", "Photoshop"},
    {8, "WEBP", "WebP"},
    {8, "ILBM", "planar IFF (ILBM)"},
    {8, "PBM ", "chunky IFF (PBM)"},
    {4, "jP  ", "JPEG 2000"},
    {0, std::string_view("\xFF\x4F\xFF\x51", 4), "JPEG 2000"},
    {0, "%PDF", "PDF"},
    {0, std::string_view("\x76\x2F\x31\x01", 4), "OpenEXR"},
    {4, "ftypavif", "AVIF"},
    {4, "ftypheic", "HEIF"},
    {4, "ftypmif1", "HEIF"},
    {0, std::string_view("\x59\xA6\x6A\x95", 4), "Sun raster"},
    {0, "BLP1", "BLP"},
    {0, "BLP2", "BLP"},
    {0, "DDS ", "DDS"},
    {0, "icns", "Mac OS icon (ICNS)"},
    {0, "SDPX", "DPX"},
    {0, "XPDS", "DPX"},
    {0, "SIMPLE  =", "FITS"},
    {0, "#?RADIANCE", "Radiance HDR"},
    {0, "#?RGBE", "Radiance HDR"},
    {0, std::string_view("\x01\xDA", 2), "Silicon Graphics (SGI)"},
    {0, "8BIM", "Photoshop"},
    {128, "DICM", "DICOM"},
    {0, "gimp xcf", "GIMP (XCF)"},
    {0, "Paint Shop Pro Image File", "Paint Shop Pro"},
    {0, std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12), "JPEG XL"},
    {0, "/* XPM */", "XPM"},
    {0, "AT&TFORM", "DjVu"},
    {0, std::string_view("\xD7\xCD\xC6\x9A", 4), "Windows metafile (WMF)"},
    {0, std::string_view("\xC5\xD0\xD3\xC6", 4), "PostScript (EPS)"},
    {0, "%!PS-Adobe", "PostScript (EPS)"},
    {0, std::string_view("NOL\0\x01\0", 6), "mobile phone logo (NOL)"},
    {0, std::string_view("NGG\0\x01\0", 6), "mobile phone logo (NGG)"},
    {0, "3KCBIMSP", "ISS"},
    {0, std::string_view("\x37\0\0\x10\x42\0\0\x10", 8), "Symbian MBM"},
    {256, "TCL", "TCL"},
};

// Headers without a signature of their own, known by a few fields and, where
// they say little, by the file's extension: PCX (its marker byte, version,
// encoding and depth), Windows icons and cursors (reserved word, type and an
// image count), TGA (colour-map flag and image type, with its extension).
std::string Feldformat(std::string_view kopf, std::string_view endung) {
    const auto b = [&](std::size_t i) { return i < kopf.size() ? UInt8(kopf[i]) : UInt8(0xFF); };
    if (kopf.size() >= 4 && b(0) == 0x0A && (b(1) <= 5 && b(1) != 1) && b(2) <= 1 &&
        (b(3) == 1 || b(3) == 2 || b(3) == 4 || b(3) == 8))
        return "PCX";
    if (kopf.size() >= 4 && b(0) == 0 && b(1) == 0 && (b(2) == 1 || b(2) == 2) && b(3) == 0) {
        const bool cursor = b(2) == 2;
        const bool zahl = kopf.size() >= 6 && b(5) == 0 && b(4) != 0;
        if (zahl || endung == (cursor ? "cur" : "ico")) return cursor ? "Windows cursor (CUR)" : "Windows icon (ICO)";
    }
    if (kopf.size() >= 3 && b(1) <= 1 &&
        (b(2) == 1 || b(2) == 2 || b(2) == 3 || b(2) == 9 || b(2) == 10 || b(2) == 11) &&
        (endung == "tga" || endung == "icb" || endung == "vda" || endung == "vst"))
        return "TGA";
    return {};
}

// Why the file cannot be read at all (missing, no permission, a folder);
// empty when it can be opened for reading.
std::string Zugriffsgrund(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "it does not exist" : std::string("it cannot be read: ") + std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM) return "it cannot be read: you do not have permission to read it";
        return std::string("it cannot be read: ") + std::strerror(errno);
    }
    close(fd);
    if (UInt64(st.st_size) > 0x7FFFFFFFu) return "it is too large: files of 2 GB or more cannot be opened";
    if (st.st_size == 0) return "it is empty";
    return {};
}

std::string Kopfformat(const std::string& path) {
    UInt8 kopf[kRefusalKopf] = {};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const ssize_t n = read(fd, kopf, sizeof kopf);
    close(fd);
    if (n <= 0) return {};
    std::string format = SignatureFormat(kopf, std::size_t(n));
    if (!format.empty()) return format;
    std::string endung;
    if (const std::size_t punkt = path.rfind('.'); punkt != std::string::npos && path.find('/', punkt) == std::string::npos)
        for (char c : path.substr(punkt + 1)) endung += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return Feldformat(std::string_view(reinterpret_cast<const char*>(kopf), std::size_t(n)), endung);
}

// The reason an error status gives, reported while the file was read.
std::string Statusgrund(SInt16 status, const std::string& text) {
    switch (status) {
        case fnfErr:
        case dirNFErr: return "it does not exist";
        case permErr:
        case afpAccessDenied: return "it cannot be read: you do not have permission to read it";
        case eofErr: return "it is damaged: it ends before its data is complete";
        case kRefusalDatenfehler: return "it is damaged, or not of the kind its name says: no image could be read from it";
        case memFullErr:
            // The reported text names the limit that was met.
            return "it is too large: " + text;
        case paramErr:
            return "it is too large, or holds a value out of range: an image side may have at most 64,768 pixels";
        default: return "it cannot be read: " + text;
    }
}

}  // namespace

std::string SignatureFormat(const UInt8* head, std::size_t length) {
    const std::string_view kopf(reinterpret_cast<const char*>(head), length);
    for (const RefusalSignatur& s : kRefusalSignaturen)
        if (kopf.size() >= s.at + s.bytes.size() && kopf.substr(s.at, s.bytes.size()) == s.bytes) {
            // Containers: WebP in RIFF, the IFF pictures in FORM.
            if (s.at == 8 && kopf.substr(0, 4) != (s.bytes == "WEBP" ? "RIFF" : "FORM")) continue;
            return s.format;
        }
    return {};
}

const std::string& LastRefusalReason() { return t_refusalReason; }

RefusalState CurrentRefusal() { return RefusalState{t_refusalReason, t_refusalMeldung, t_refusalName, t_refusalFormat}; }

void AdoptRefusal(const RefusalState& state) {
    t_refusalReason = state.reason;
    t_refusalMeldung = state.message;
    t_refusalName = state.name;
    t_refusalFormat = state.format;
}

void ClearRefusalReason() {
    t_refusalReason.clear();
    t_refusalMeldung = 0;
}

void NoteRefusal(const FSSpec& file, UInt64 reportsBefore) {
    ClearRefusalReason();
    std::string path;
    if (pv::files::SpecToPath(file, path) != noErr) path.clear();
    if (pv::alerts::ReportCount() != reportsBefore) {
        // The open said why itself: its words, or those of its status.
        const pv::alerts::Report said = pv::alerts::LastReport();
        if (said.status != 0) t_refusalReason = Statusgrund(said.status, said.text);
        else if (!said.text.empty() && said.message == kRefusalGrund &&
                 said.text.find(kRefusalGrundmitte) != std::string::npos)
            // "The file # cannot be read: <reason>": the reason alone, as the
            // line "<name> was not converted: " names the file already.
            t_refusalReason = said.text.substr(said.text.find(kRefusalGrundmitte) + kRefusalGrundmitte.size());
        else if (!said.text.empty() && said.message != 0) t_refusalReason = said.text;
        else t_refusalReason = "it cannot be read (alert " + std::to_string(said.alert) + ")";
        return;
    }
    if (!path.empty()) t_refusalReason = Zugriffsgrund(path);
    if (!t_refusalReason.empty()) return;

    const std::string format = path.empty() ? std::string() : Kopfformat(path);
    t_refusalName = Str255(file.name);
    // A picture inside another file has no name of its own: the user's file.
    if (t_refusalName.empty())
        if (const Str255* laden = pv::alerts::ScopedLoadingFile::Current()) t_refusalName = *laden;
    const bool ueberdaten = pv::memory::TakeRefusal().limit == pv::memory::MemoryLimit::fileData;
    if (format.empty() && ueberdaten) {
        // A reader gave up without a word on a picture larger than the file
        // can code.
        t_refusalReason = "it is damaged: its header claims a picture far larger than its data can hold";
        t_refusalMeldung = kRefusalGrund;
        t_refusalFormat = Str255(t_refusalReason);
    } else if (format.empty()) {
        t_refusalReason = "it is not in a format Pixvane reads";
        t_refusalMeldung = kRefusalKeinFormat;
        t_refusalFormat = Str255();
    } else {
        t_refusalReason = "it is a " + format + " file, but damaged: no image could be read from it";
        t_refusalMeldung = kRefusalBeschaedigt;
        t_refusalFormat = Str255(format);
    }
}

bool ReportRefusal(SInt32 context, bool onlyDamaged) {
    if (t_refusalMeldung == 0 || (onlyDamaged && t_refusalMeldung != kRefusalBeschaedigt)) return false;
    const SInt16 meldung = t_refusalMeldung;
    t_refusalMeldung = 0;
    ALRTOK(meldung, t_refusalName, t_refusalFormat, context);
    return true;
}

}  // namespace pv::fileio
