/*
 * Builds one global list of images, either from mounted cards or a chosen folder, or from a
 * connected camera when those give no entry, then draws its rows and copies the selected entries
 * to a target. CameraBuildImageList replaces the list, and row drawing, thumbnail fetching and
 * CameraDownloadSelected work on it until CameraFreeImageList. An entry with a non-zero object
 * lives on the camera and is reached through the list's device index; an entry with object 0 is a
 * file reached by its path. Rows and the selection vector are matched to entries by position, so a
 * selection is valid only for the list it was made from.
 */
#include "effects/CameraAccess.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvImageIO.h"
#include "bridges/PrvFiles.h"
#include "formats/tiffjpeg/CameraDownload.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Prvgrafik.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/Screen.h"
#include "foundation/Strings.h"
#include "metadata/Exif.h"
#include "platform/acquire/Cameras.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"

namespace fs = std::filesystem;

// Null until CameraBuildImageList has run and again after CameraFreeImageList, so users test it
// first. It owns its entries and their thumbnail GWorlds.
Cameraliste* G_cameraliste = nullptr;

namespace {

bool g_cameralog = false;
// The kinds CameraKindWanted lets through. They keep the values of the last CameraBuildImageList
// call; before the first one everything passes.
bool g_kindJpeg = true, g_kindMovies = true, g_kindOthers = true;

__attribute__((format(printf, 1, 2))) void CameraLog(const char* format, ...) {
    if (!g_cameralog) return;
    std::fputs("[PV] ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

Str255 MacText(const std::string& utf8) { return Str255(pv::text::Utf8ToMacRoman(utf8, '_')); }

// Copies an EXIF date with its own length (at most the 19 characters of
// "YYYY:MM:DD HH:MM:SS", ending at a zero byte).
Str255 ExifDate(ExifInfo* exif) {
    // Order of preference: the date of taking, then of digitizing, in the Exif directory, then the
    // general date of IFD0, and last the first two tags when they were stored in IFD0 instead.
    static const std::pair<UInt16, UInt16> kDates[] = {{kExifIfdExif, 36867}, {kExifIfdExif, 36868}, {kExifIfd0, 306},
                                                       {kExifIfd0, 36867},    {kExifIfd0, 36868}};
    for (const auto& [ifd, tag] : kDates) {
        UInt32 length = 0;
        UInt8* data = nullptr;
        UInt16 type = 0;
        if (!ExifFindTag(exif, ifd, tag, length, data, type) || !data || length == 0) continue;
        std::size_t n = std::min<std::size_t>(length, 19);
        // Cuts at the terminating zero: a regular date field of 20 bytes is limited to 19
        // characters above and has no zero among them, while a field with a zero at offset 10
        // gives 10 characters.
        n = std::size_t(std::find(data, data + n, UInt8(0)) - data);
        return Str255(std::string(reinterpret_cast<const char*>(data), n));
    }
    return Str255();
}

// Looks in IFD0 first and in the Exif directory next, and limits the value to what SInt32 holds. 0
// means not found, and CameraListDrawRow then leaves the pixel size out.
SInt32 ExifSize(ExifInfo* exif, UInt16 tag) {
    UInt32 v = 0;
    if (ExifGetTagLong(exif, kExifIfd0, tag, v) || ExifGetTagLong(exif, kExifIfdExif, tag, v))
        return SInt32(std::min<UInt32>(v, 0x7FFFFFFF));
    return 0;
}

void AddCardFile(const fs::path& path) {
    Cameraliste& l = *G_cameraliste;
    const std::string name = path.filename().string();
    // The cheap tests on the name come first, so that dot files and unwanted kinds cost no access
    // to the card.
    if (name.empty() || name[0] == '.' || !CameraKindWanted(name)) return;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return;
    const auto size = fs::file_size(path, ec);
    if (ec || size == 0) return;
    if (l.count >= kCameraListCapacity) return;
    Cameralisteneintrag e;
    e.path = path.string();
    pv::files::PathToSpec(e.path, e.file);
    e.size = SInt32(UInt32(size & 0xFFFFFFFFu));
    e.name = MacText(name);
    e.fileName = name;
    ExifInfo* exif = nullptr;
    // Without a usable FSSpec exif stays null, and the entry is still listed, just without size in
    // pixels, date and thumbnail.
    if (e.file.parID != 0) ExifReadFromFile(e.file, exif);
    if (exif) {
        e.width = ExifSize(exif, 40962);
        e.height = ExifSize(exif, 40963);
        e.date = ExifDate(exif);
        UInt32 length = 0;
        UInt8* jpeg = nullptr;
        UInt16 type = 0;
        // The preview comes from the thumbnail directory IFD1, so the full image is not decoded
        // while the list is built. It is made before ExifDisposeInfo, as are the other values
        // taken from exif.
        if (!l.thumbnailsOff && ExifFindTag(exif, kExifIfd1, 513, length, jpeg, type) && jpeg && length > 0)
            e.thumbnail = PasGetJPEGGWorld(jpeg, SInt32(length));
        ExifDisposeInfo(exif);
    }
    l.entries.push_back(std::move(e));
    // count is kept by hand beside the vector. Drawing and downloading index entries by count, so
    // both must change together.
    ++l.count;
}

// The folder's files and those of its subfolders.
void WalkCardFolder(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> items;
    for (const auto& e : fs::directory_iterator(folder, fs::directory_options::skip_permission_denied, ec))
        items.push_back(e.path());
    // A directory iterator gives no defined order. Sorting by path makes the row order repeatable.
    std::sort(items.begin(), items.end());
    for (const fs::path& p : items) {
        const std::string name = p.filename().string();
        if (!name.empty() && name[0] == '.') continue;
        // Goes down one level only: in DCIM/100ABC/IMG_1.JPG the file is reached, but a folder
        // inside 100ABC is turned away by the regular file test in AddCardFile.
        if (fs::is_directory(p, ec)) {
            std::vector<fs::path> inner;
            for (const auto& e : fs::directory_iterator(p, fs::directory_options::skip_permission_denied, ec))
                inner.push_back(e.path());
            std::sort(inner.begin(), inner.end());
            for (const fs::path& q : inner) AddCardFile(q);
        } else {
            AddCardFile(p);
        }
    }
}

// Read anew at each CardVolumeRoots call, so a table set through SetCardMountTable takes effect at
// the next call.
std::string g_mountTable = "/proc/self/mounts";

// A mount table's path field: octal escapes (\040 for a blank) undone.
std::string MountPath(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A first digit of at most 3 keeps the value within one byte. For \040 the sum is 0 * 64 +
        // 4 * 8 + 0 = 32, a blank. A backslash without three such digits after it is copied as it
        // is.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            // Skips the three digits; the loop's own step takes care of the backslash.
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// File systems that never hold a card.
bool PseudoFileSystem(const std::string& type) {
    // Compared as whole names. tmpfs is not listed, so mounts of that type are still looked at.
    static const char* const kPseudo[] = {"proc",      "sysfs",   "devtmpfs", "devpts",   "cgroup", "cgroup2",
                                          "securityfs", "pstore", "debugfs",  "tracefs",  "mqueue", "hugetlbfs",
                                          "configfs",  "fusectl", "bpf",      "autofs",   "binfmt_misc", "efivarfs",
                                          "rpc_pipefs", "nsfs",   "ramfs"};
    for (const char* p : kPseudo)
        if (type == p) return true;
    return false;
}

void WalkMountedCards() {
    for (const std::string& root : CardVolumeRoots()) {
        std::error_code ec;
        // A volume counts as a card only if it has a DCIM folder at its root. The images of
        // several cards go into the same list, one card after the other, up to its capacity.
        const fs::path dcim = fs::path(root) / "DCIM";
        if (fs::is_directory(dcim, ec)) WalkCardFolder(dcim);
    }
}

// Inserts in name order, case and diacritical marks aside; an equal name
// goes before the entries already there.
void InsertByName(Cameralisteneintrag entry) {
    Cameraliste& l = *G_cameraliste;
    // Finds the first entry that is not before the new one, which requires a list already in this
    // order. With IMG_1 and IMG_3 present, IMG_2 goes before IMG_3. Camera entries are added to an
    // empty list, so the order holds; card entries are appended in path order instead.
    auto at = std::find_if(l.entries.begin(), l.entries.end(), [&](const Cameralisteneintrag& e) {
        return RelString(e.name, entry.name, false, false) >= 0;
    });
    l.entries.insert(at, std::move(entry));
    ++l.count;
}

void CameraReadObjectList(pv::acquire::CameraDevice& device) {
    std::vector<pv::acquire::CameraFile> files;
    if (device.Files(files) != pv::acquire::kCameraOK) return;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const pv::acquire::CameraFile& f = files[i];
        // Object 0 cannot be listed as a camera file, because the rest of the code reads it as
        // "file on a card".
        if (f.size == 0 || f.object == 0 || !CameraKindWanted(f.name)) continue;
        if (G_cameraliste->count >= kCameraListCapacity) break;
        Cameralisteneintrag e;
        e.name = MacText(f.name);
        e.fileName = f.name;
        e.date = Str255(f.date.substr(0, 19));
        e.size = SInt32(UInt32(f.size & 0xFFFFFFFFu));
        e.object = f.object;
        // The position in the camera's own file list, counted before the filter and the sorting,
        // so it differs from the row number as a rule.
        e.index = SInt32(i);
        InsertByName(std::move(e));
    }
}

// The camera the current list was read from. Null for a list from a card or folder, which has no
// device index set, so thumbnail and download requests then fail instead of going to some other
// camera.
pv::acquire::CameraDevice* ListDevice() {
    return G_cameraliste && G_cameraliste->device >= 0 ? pv::acquire::Cameras().Device(G_cameraliste->device) : nullptr;
}

}  // namespace

std::vector<std::string> CardVolumeRoots() {
    std::vector<std::string> roots;
    std::vector<std::string> seen;  // canonical paths of the roots kept
    // Keeps a folder once, even if it is reached through a symbolic link or named both by the
    // desktop folders and by the mount table. The canonical path serves for comparing only; the
    // path as first given is returned.
    auto add = [&](const std::string& path) {
        std::error_code ec;
        if (path.empty() || !fs::is_directory(path, ec)) return;
        const std::string canonical = fs::canonical(path, ec).string();
        if (ec || std::find(seen.begin(), seen.end(), canonical) != seen.end()) return;
        seen.push_back(canonical);
        roots.push_back(path);
    };
    // Where desktops mount removable volumes: one folder per volume.
    for (const std::string& p : pv::acquire::RemovableMediaFolders()) add(p);
    // Every other mount point of the mount table, the root included.
    std::ifstream table(g_mountTable);
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        // Takes the first three fields, device, mount point and type. A line with fewer is
        // skipped.
        if (!(fields >> device >> point >> type) || PseudoFileSystem(type)) continue;
        const std::string path = MountPath(point);
        // Drops what is mounted below the system folders whatever its type, such as /dev/shm with
        // a tmpfs.
        if (path.rfind("/proc", 0) == 0 || path.rfind("/sys", 0) == 0 || path.rfind("/dev", 0) == 0) continue;
        add(path);
    }
    // Covers a mount table that could not be opened or does not name the root; otherwise the
    // canonical comparison drops the repetition.
    add("/");
    return roots;
}

// Uses the same tag order as the list's dates. The result is empty when the path gives no FSSpec,
// the file has no EXIF data or no date is found.
std::string CameraCaptureDate(const std::string& path) {
    FSSpec spec{};
    if (pv::files::PathToSpec(path, spec) != noErr || spec.parID == 0) return {};
    ExifInfo* exif = nullptr;
    ExifReadFromFile(spec, exif);
    if (!exif) return {};
    const Str255 date = ExifDate(exif);
    ExifDisposeInfo(exif);
    // A Str255 holds its length in byte 0 and the text from byte 1 on.
    return std::string(reinterpret_cast<const char*>(&date[1]), date[0]);
}

void SetCardMountTable(const std::string& path) { g_mountTable = path.empty() ? "/proc/self/mounts" : path; }

SInt32 CameraCount() { return pv::acquire::Cameras().Count(); }

// Counts every named file, with no regard to the kind filter, so the number can be higher than
// that of the rows CameraBuildImageList produces. On an error count is 0.
OSErr CameraCountImages(SInt32 index, SInt32& count) {
    count = 0;
    pv::acquire::CameraDevice* d = pv::acquire::Cameras().Device(index);
    if (!d) return nsvErr;
    std::vector<pv::acquire::CameraFile> files;
    if (d->Files(files) != pv::acquire::kCameraOK) return ioErr;
    for (const auto& f : files)
        if (!f.name.empty()) ++count;
    return noErr;
}

// Gives the number of files on the camera, 0 for a negative index and -1 for an index without a
// camera. A camera whose files cannot be read still gets its name, with 0 as the number.
SInt32 CameraGetName(SInt32 index, Str255& name) {
    name = Str255();
    if (index < 0) return 0;
    if (index >= CameraCount()) return -1;
    pv::acquire::CameraDevice* d = pv::acquire::Cameras().Device(index);
    if (!d) return -1;
    name = MacText(d->Name());
    SInt32 count = 0;
    CameraCountImages(index, count);
    return count;
}

SInt32 CameraBuildImageList(SInt32 index, SInt32& count, const FSSpec* folder, bool toolboxDownload,
                            bool thumbnailsOff, bool jpeg, bool movies, bool others) {
    // Disposes the old list and its thumbnails first, so pointers to old entries and thumbnails
    // are invalid after this call, also when the new list stays empty.
    CameraFreeImageList();
    // Must be set before any walk, because both the card and the camera path ask CameraKindWanted
    // for each file.
    g_kindJpeg = jpeg;
    g_kindMovies = movies;
    g_kindOthers = others;
    count = 0;
    G_cameraliste = new Cameraliste;
    G_cameraliste->thumbnailsOff = thumbnailsOff ? 1 : 0;
    // With toolboxDownload and a camera index, cards and the folder are passed over and only the
    // camera is read. With toolboxDownload and index -1 a given folder is still walked, but
    // mounted cards are not.
    if (!(toolboxDownload && index != -1)) {
        if (folder) {
            // A card's own folder chosen: its images are in its DCIM folder,
            // walked as a mounted card's is.
            std::string path;
            std::error_code ec;
            if (pv::files::SpecToPath(*folder, path) == noErr)
                WalkCardFolder(fs::is_directory(fs::path(path) / "DCIM", ec) ? fs::path(path) / "DCIM" : fs::path(path));
        } else if (!toolboxDownload) {
            WalkMountedCards();
        }
    }
    // The camera is the fallback: it is read only if the steps above found nothing. Setting device
    // here is what lets ListDevice find it later for thumbnails, downloads and deleting.
    if (G_cameraliste->count == 0 && index >= 0) {
        if (pv::acquire::CameraDevice* d = pv::acquire::Cameras().Device(index)) {
            G_cameraliste->device = index;
            CameraReadObjectList(*d);
        }
    }
    count = G_cameraliste->count;
    return count;
}

// Asks the list's camera for the preview of one object. The caller owns the GWorld returned; null
// means no camera, no data or data that could not be decoded.
GWorldPtr CameraGetThumbnail(UInt32 object) {
    pv::acquire::CameraDevice* d = ListDevice();
    if (!d || object == 0) return nullptr;
    std::vector<UInt8> data;
    if (d->Thumbnail(object, data) != pv::acquire::kCameraOK || data.empty()) return nullptr;
    // Camera previews are JPEG as a rule; other kinds go to the importer.
    if (data.size() <= 0x7FFFFFFF)
        if (GWorldPtr jpeg = PasGetJPEGGWorld(data.data(), SInt32(data.size()))) return jpeg;
    GWorldPtr gw = nullptr;
    SInt16 depth = 0;
    SInt32 w = 0, h = 0;
    if (PrvImportImageData(data.data(), data.size(), &gw, &depth, &w, &h) != noErr) return nullptr;
    return gw;
}

void CameraDrawThumbnail(GWorldPtr buffer, const Rect& rect) {
    if (!buffer) return;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(buffer, &w, &h);
    if (w <= 0 || h <= 0) return;
    const double rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    // The smaller factor keeps the proportions and fits both sides. An image of 160 x 120 in a
    // square of 80 gets min(0.5, 0.67) = 0.5, so it is drawn 80 x 60 with 10 pixels free above and
    // below. Smaller images are enlarged.
    const double f = std::min(rw / double(w), rh / double(h));
    // At least one pixel each way, so that a very long, narrow image does not shrink to an empty
    // rectangle.
    const short dw = short(std::max(1.0, w * f)), dh = short(std::max(1.0, h * f));
    Rect to{short(rect.top + (rh - dh) / 2), short(rect.left + (rw - dw) / 2), 0, 0};
    to.bottom = short(to.top + dh);
    to.right = short(to.left + dw);
    const Rect from{0, 0, short(h), short(w)};
    // Holds the pixels locked until the function returns, which covers the CopyBits call.
    pv::bridges::GWorldLock lock(buffer);
    GrafPtr port = nullptr;
    GetPort(&port);
    CopyBits(GetPortBitMapForCopyBits(buffer), GetPortBitMapForCopyBits(port), &from, &to, srcCopy, nullptr);
}

void CameraListDrawRow(short message, Boolean selected, Rect* rect, Cell cell, short, short, ListHandle) {
    // Highlighting is handled like drawing: the whole row is painted again in its new state, so no
    // earlier inversion has to be undone.
    if ((message != lDrawMsg && message != lHiliteMsg) || !rect || !G_cameraliste) return;
    if (cell.v < 0 || cell.v >= G_cameraliste->count) return;
    Cameralisteneintrag& e = G_cameraliste->entries[std::size_t(cell.v)];
    RGBColor back{};
    GetBackColor(&back);
    // CopyBits tints its result with the port's foreground and background colours, so black on
    // white is also needed for the thumbnail to keep its colours.
    BackColor(whiteColor);
    EraseRect(rect);
    ForeColor(blackColor);
    FontInfo fi{};
    GetFontInfo(&fi);
    const short baseline = short(rect->top + fi.ascent + 33);
    MoveTo(short(rect->left + 100), baseline);
    // The name in its own characters, whatever its script.
    if (!e.fileName.empty()) pv::qd::DrawUtf8Text(e.fileName);
    else DrawString(e.name);
    // Camera previews are fetched when their row is first drawn, which keeps building the list
    // quick. e is a reference, so the thumbnail stays with the entry and the list disposes it.
    if (!e.thumbnail && e.object != 0) e.thumbnail = CameraGetThumbnail(e.object);
    // The columns for bytes and pixel size are filled only for entries with a thumbnail; name and
    // date appear for each row.
    if (e.thumbnail) {
        Str255 bytes;
        Bytesinstring(e.size, bytes, true);
        MoveTo(short(rect->left + 220), baseline);
        DrawString(bytes);
        if (e.width > 0 && e.height > 0) {
            MoveTo(short(rect->left + 320), baseline);
            DrawString(Str255(std::to_string(e.width) + " x " + std::to_string(e.height)));
        }
    }
    MoveTo(short(rect->left + 480), baseline);
    DrawString(e.date);
    const Rect square{short(rect->top + 1), short(rect->left + 12), short(rect->top + 81), short(rect->left + 92)};
    CameraDrawThumbnail(e.thumbnail, square);
    // Comes last, since it inverts what has been drawn so far, the thumbnail included.
    if (selected) InvertRect(rect);
    RGBBackColor(&back);
}

namespace {
// Dialog 468 and its items.
constexpr SInt16 kDldialog = 468;
constexpr SInt16 kDlitemabbrechen = 1, kDlitemvorschau = 2, kDlitemname = 5, kDlitemnummer = 6, kDlitembalken = 7,
                 kDlitemgroesse = 9, kDlitemkamera = 13, kDlitemanzahl = 14;
}  // namespace

// Fetches one object from the list's camera into memory. On failure the result is empty and length
// is 0, which CameraDownloadSelected takes as "skip this file".
std::vector<UInt8> CameraDownloadObject(UInt32 object, SInt32& length, Kameradownloadfortschritt* progress) {
    length = 0;
    std::vector<UInt8> data;
    pv::acquire::CameraDevice* d = ListDevice();
    const int status = d ? d->Download(object, data) : int(pv::acquire::kCameraNoDevice);
    CameraLog("  ICADownloadFile result: %d", status);
    if (status != pv::acquire::kCameraOK) return {};
    // An empty buffer also passes the all-zero test, so a transfer reported as good but without
    // content counts as failed. The size limit is that of the SInt32 length.
    if (std::all_of(data.begin(), data.end(), [](UInt8 b) { return b == 0; }) || data.size() > 0x7FFFFFFF) {
        CameraLog("  Download failed: %d", -1);
        return {};
    }
    length = SInt32(data.size());
    if (progress && progress->dialog) {
        ItemTextSetzen(progress->dialog, kDlitemgroesse, Str255(std::to_string(length)));
        QDFlushPortBuffer(GetDialogPort(progress->dialog), nullptr);
    }
    return data;
}

std::string CameraSafeFileName(const std::string& name) {
    std::string out;
    // c is unsigned so that the bytes of UTF-8 characters, 0x80 and up, are not taken for control
    // characters and stay as they are.
    for (unsigned char c : name) out += (c == '/' || c == ':' || c == '\\' || c < 0x20 || c == 0x7F) ? '_' : char(c);
    // Leading dots and blanks go after the replacement, so no hidden file and no parent folder can
    // result: "../a:b.jpg" becomes ".._a_b.jpg" and then "_a_b.jpg". A name of dots alone ends as
    // "untitled".
    const std::size_t first = out.find_first_not_of(". ");
    out = first == std::string::npos ? std::string() : out.substr(first);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out.empty() ? std::string("untitled") : out;
}

namespace {


// Up to 20 waiting events: true when one was a click on Cancel (or the
// Escape key, or Command-period).
bool Abbruchgeklickt(Kameradownloadfortschritt* f) {
    if (!f || !f->dialog) return false;
    EventRecord e;
    for (int k = 0; k < 20; ++k) {
        // The mask takes only mouse and key presses, leaving other events in the queue. Presses
        // that do not cancel are used up here. The limit of 20 keeps a flood of input from holding
        // up the download.
        if (!WaitNextEvent(mDownMask | keyDownMask, &e, 1, nullptr)) break;
        if (e.what == keyDown) {
            const char c = char(e.message & charCodeMask);
            if (c == 27 || (c == '.' && (e.modifiers & cmdKey))) return true;
            continue;
        }
        WindowRef w = nullptr;
        if (FindWindow(e.where, &w) != inContent || w != GetDialogWindow(f->dialog)) continue;
        // GlobalToLocal converts for the current port, so the dialog's port must be set before the
        // click can be compared with the button's rectangle.
        SetPortDialogPort(f->dialog);
        Point lokal = e.where;
        GlobalToLocal(&lokal);
        const Rect r = Itemrechteck(f->dialog, kDlitemabbrechen);
        if (PtInRect(lokal, &r)) return true;
    }
    return false;
}

}  // namespace

// Opens the progress dialog and puts a bar with the range 0 to 100 over its bar item. The result
// is null if the dialog cannot be made; the download functions accept that and run without display
// or cancelling. It is released with Kameradownloadfortschrittschliessen.
Kameradownloadfortschritt* Kameradownloadfortschrittoeffnen() {
    DialogRef d = ModalZeichnen(kDldialog, 0);
    if (!d) return nullptr;
    auto* f = new Kameradownloadfortschritt;
    f->dialog = d;
    const Rect r = Itemrechteck(d, kDlitembalken);
    f->balken = NewControl(GetDialogWindow(d), &r, Str255(), true, 0, 0, 100, kControlProgressBarProc, nullptr);
    SetPortDialogPort(d);
    DrawDialog(d);
    QDFlushPortBuffer(GetDialogPort(d), nullptr);
    return f;
}

// Takes the pointer by reference and sets it to null, so a second call does nothing.
void Kameradownloadfortschrittschliessen(Kameradownloadfortschritt*& f) {
    if (!f) return;
    SInt32 position = 0;
    if (f->dialog) ModalLoeschen(f->dialog, position);
    delete f;
    f = nullptr;
}

namespace pv::camera::detail {
namespace {
// Called by CameraDownloadSelected for each chosen file once the dialog shows it and before its
// data is read. An empty function switches it off.
std::function<void(DialogRef)>& Beobachter() {
    static std::function<void(DialogRef)> f;
    return f;
}
}  // namespace
void SetProgressObserver(std::function<void(DialogRef)> observer) { Beobachter() = std::move(observer); }
}  // namespace pv::camera::detail

// Copies the chosen entries one by one and returns how many were written. status is input as well:
// with an error already in it nothing happens. A file without data is skipped and leaves status
// alone, whereas a write error ends the run at once.
SInt32 CameraDownloadSelected(const FSSpec& target, SInt32 index, const std::vector<bool>& selected,
                              Kameradownloadfortschritt* progress, bool deleteAfter, OSErr& status) {
    if (status != noErr || !G_cameraliste) return 0;
    Cameraliste& l = *G_cameraliste;
    Str255 device;
    // The camera's name, also when the list came from its card.
    if (index >= 0) CameraGetName(index, device);
    SInt32 chosen = 0;
    // Counts only choices that have a row in the list, so the total shown and the bar's scale
    // match what the loop will visit.
    for (SInt32 i = 0; i < l.count && std::size_t(i) < selected.size(); ++i) chosen += selected[std::size_t(i)] ? 1 : 0;
    CameraLog("Download of selected files. Count: %ld", long(chosen));
    if (progress && progress->dialog) {
        ItemTextSetzen(progress->dialog, kDlitemkamera, device);
        ItemTextSetzen(progress->dialog, kDlitemanzahl, Str255(std::to_string(chosen)));
    }
    CameraLog("Length of list: %d", int(l.count));
    SInt32 done = 0;
    // Marks the entries whose copy was written without error. Deleting goes by these marks and not
    // by the selection, so a file that could not be read stays at its source.
    std::vector<bool> written(std::size_t(l.count), false);
    bool stopped = false;
    SInt32 i = 0;
    for (; i < l.count && !stopped; ++i) {
        CameraLog("Testing selection status of line: %ld of %ld", long(i), long(l.count));
        if (std::size_t(i) >= selected.size() || !selected[std::size_t(i)]) continue;
        Cameralisteneintrag& e = l.entries[std::size_t(i)];
        CameraLog("  Trying to get name and thumbnail of image: %ld", long(i));
        std::string shown;
        if (e.object != 0) {
            // The old GWorld must be disposed before the pointer is overwritten with the newly
            // fetched preview, or it would leak.
            if (e.thumbnail) PrvDisposeGWorld(&e.thumbnail);
            e.thumbnail = CameraGetThumbnail(e.object);
            shown = e.name.str();
        } else {
            shown = e.file.name.str();
        }
        CameraLog("File: %s", pv::text::MacRomanToUtf8(shown).c_str());
        if (progress && progress->dialog) {
            DialogRef d = progress->dialog;
            SetPortDialogPort(d);
            DrawDialog(d);
            ItemTextSetzen(d, kDlitemname, Str255(shown));
            // Numbered by files written, so after a skipped file the next one shows the same
            // number again.
            ItemTextSetzen(d, kDlitemnummer, Str255(std::to_string(done + 1)));
            ItemTextSetzen(d, kDlitemgroesse, Str255());
            const Rect vorschau = Itemrechteck(d, kDlitemvorschau);
            EraseRect(&vorschau);
            CameraDrawThumbnail(e.thumbnail, vorschau);
            // Shows the share including the current file: with 4 chosen, the first gives (0 + 100)
            // / 4 = 25 and the fourth (300 + 100) / 4 = 100.
            if (progress->balken)
                SetControl32BitValue(progress->balken, (done * 100 + 100) / std::max<SInt32>(chosen, 1));
            QDFlushPortBuffer(GetDialogPort(d), nullptr);
            if (auto& beobachter = pv::camera::detail::Beobachter()) beobachter(d);
        }
        std::vector<UInt8> data;
        SInt32 length = 0;
        if (e.object != 0) {
            data = CameraDownloadObject(e.object, length, progress);
        } else {
            std::ifstream in(e.path, std::ios::binary);
            if (in) data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof()) data.clear();
            if (data.size() > 0x7FFFFFFF) data.clear();
            length = SInt32(data.size());
        }
        CameraLog("  Image data size: %ld", long(length));
        if (!data.empty()) {
            // The copy takes the name in its own characters, made one safe
            // file name.
            FSSpec file = target;
            // The stored UTF-8 name is preferred because the Mac Roman one may have lost
            // characters.
            const std::string name = e.fileName.empty() ? pv::text::MacRomanToUtf8(shown) : e.fileName;
            PasFileWegschreiben(file, CameraSafeFileName(name), data.data(), SInt32(data.size()), status);
            if (status != noErr) {
                CameraLog("Write error -> cancel download.");
                // Leaves before the deleting step, so after a write error nothing is removed from
                // the source, not even the files already copied.
                return done;
            }
            CameraLog("file successful written");
            written[std::size_t(i)] = true;
            ++done;
        } else {
            CameraLog("no data returned");
        }
        // Asked between files only, so a cancel takes effect after the current file is done with.
        // The files written so far stay and are counted, but none is deleted from the source.
        if (Abbruchgeklickt(progress)) {
            CameraLog("Download was cancelled by user (click on cancel button).");
            stopped = true;
            break;
        }
    }
    CameraLog("Variables: i = %ld, listLen= %ld", long(i), long(l.count));
    if (deleteAfter && !stopped) {
        CameraLog("Deletings selected files");
        pv::acquire::CameraDevice* d = ListDevice();
        // Deleting waits until the whole loop has run. Failures are only reported on stderr; they
        // change neither status nor the returned number, and the entries stay in the list.
        for (SInt32 k = 0; k < l.count; ++k) {
            if (!written[std::size_t(k)]) continue;
            const Cameralisteneintrag& e = l.entries[std::size_t(k)];
            if (e.object != 0) {
                const int err = d ? d->Delete(e.object) : int(pv::acquire::kCameraNoDevice);
                CameraLog("ICAObjectSendMessage (DeleteImageFromCamera): (err: %d)", err);
            } else {
                std::error_code ec;
                // fs::remove also returns false without an error code when the file is no longer
                // there; -43, the Mac OS number for "file not found", is printed then.
                if (!fs::remove(e.path, ec)) std::fprintf(stderr, "%d error during deleting from card.\n", ec.value() ? -ec.value() : -43);
            }
        }
    }
    CameraLog("Finish job");
    return done;
}

// Disposes the thumbnails through the list before the list itself goes, as they are reachable only
// from its entries. Without a list it does nothing, so it may be called repeatedly.
void CameraFreeImageList() {
    if (!G_cameraliste) return;
    for (Cameralisteneintrag& e : G_cameraliste->entries)
        if (e.thumbnail) PrvDisposeGWorld(&e.thumbnail);
    delete G_cameraliste;
    G_cameraliste = nullptr;
}

void CameraSetWriteLog(bool on) { g_cameralog = on; }

bool CameraKindWanted(const std::string& name) {
    // Only the text after the last dot counts, in lower case: IMG_0001.JPG gives "jpg" and follows
    // the JPEG switch. A name without a dot or with an extension in neither table, such as a raw
    // image, follows the switch for other files.
    const std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kJpeg[] = {"jpg", "jpeg", "jpe", "jfif"};
    static const char* const kMovies[] = {"avi", "mov", "mp4", "m4v", "3gp", "mts", "m2ts", "mpg", "mpeg", "wmv", "mkv"};
    const auto in = [&ext](const auto& list) {
        return std::any_of(std::begin(list), std::end(list), [&ext](const char* e) { return ext == e; });
    };
    if (in(kJpeg)) return g_kindJpeg;
    if (in(kMovies)) return g_kindMovies;
    return g_kindOthers;
}

SInt32 CheckForCameraOnLaunch() { return 0; }
